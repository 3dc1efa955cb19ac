/*
 * Checks how BoardModel turns the rows of an open cursor into 120 slot states (order number,
 * plate, picture, balloon, font) and a set of counter texts. A test builds rows with orderRow or
 * datedRow, hands them to a MemoryCursor, and runs applyOpened once per simulated tick; it then
 * reads the slots and counters back. The model carries state from one tick to the next, so many
 * tests apply two or more results and look at what the earlier one left behind. Models here come
 * from startedModel or overdueModel, except where the untouched design state or the caption mode
 * is the subject.
 */
#include "BoardModel.h"
#include "MemoryCursor.h"
#include "NumberPatterns.h"
#include "OverdueCases.h"
#include "SlotNumbers.h"

#include <QTest>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// What a tick does to the model once its cursor is open: the rows laid on the board.
void applyOpened(BoardModel& model, MemoryCursor& cursor)
{
    // The same cursor serves several ticks, so it is closed and opened again before its rows are
    // applied; this also follows a setRows() between two ticks.
    cursor.close();
    cursor.open();
    model.applyRows(cursor);
}

// A fixed locale keeps the expected amounts, such as 1.234,50, independent of the machine the
// tests run on.
const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);

// A model as the window has it right after start-up, showing amounts as in Brazil.
BoardModel startedModel()
{
    BoardModel model;
    model.setLocale(brazil);
    // Takes the slots from their designed look (12 point bold) to the free look (8 point, plain)
    // and leaves their captions alone; startUpResetsEverySlot checks exactly this step.
    model.resetNumberedSlots();
    return model;
}

// Makes orders numbered from 1000 upwards, all with one status and with plates PLC0, PLC1 and so
// on. Row i therefore lands on slot i with Tag 1000 + i, which the tests rely on to compute what
// they expect.
std::vector<MemoryCursor::Row> ordersAbove120(int count, const QString& status)
{
    std::vector<MemoryCursor::Row> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(orderRow(1000 + i, status, QStringLiteral("PLC%1").arg(i)));
    return rows;
}

// The slots whose state differs between two boards.
QList<int> changedSlots(const BoardModel::Slots& before, const BoardModel::Slots& after)
{
    // Compares whole slot states by position and gives the indices in ascending order, so a test
    // can name exactly which slots were allowed to change.
    QList<int> changed;
    for (int i = 0; i < BoardModel::SlotCount; ++i) {
        if (before[i] != after[i])
            changed << i;
    }
    return changed;
}

// Finds the slots that hold this number and also have a balloon to show. The Tag alone would not
// do: free slots hold 0, and a real order can have Tag 0 too.
QList<int> slotsShowing(const BoardModel& model, qint32 tag)
{
    QList<int> found;
    for (int i = 0; i < BoardModel::SlotCount; ++i) {
        if (model.slot(i).Tag == tag && model.slot(i).ShowHint && !model.slot(i).Hint.isEmpty())
            found << i;
    }
    return found;
}

// An order row with its promised day and the day it was opened, as the server sends them.
MemoryCursor::Row datedRow(qint64 numped, const QString& status, const std::optional<QString>& dtprevisao,
                           const std::optional<QString>& dtpedido = std::nullopt)
{
    // A date that is not given leaves its column out of the row, which is how these tests express
    // NULL; a date that is given is passed on as text, valid or not.
    MemoryCursor::Row row = orderRow(numped, status);
    if (dtprevisao)
        row.insert(QStringLiteral("dtprevisao"), *dtprevisao);
    if (dtpedido)
        row.insert(QStringLiteral("dtpedido"), *dtpedido);
    return row;
}

// A started model with the late marks on, its today given by `today`.
BoardModel overdueModel(const QDate* today)
{
    BoardModel model = startedModel();
    // The lambda copies the pointer, not the date, and reads the date when the model asks. The
    // caller's QDate must therefore outlive the returned model, and changing it changes the
    // model's today.
    model.setOverdueMarks(true, [today] { return *today; });
    return model;
}

// The balloon's lines, one per CR.
QStringList hintLines(const SlotState& slot)
{
    // Empty lines are kept, so positions hold even when a field is missing, and an empty balloon
    // gives a list of one empty line.
    return slot.Hint.split(QLatin1Char('\r'));
}

// Checks the look of a slot without an order. The caption is left to the callers, because it
// depends on the caption mode and on the slot's past. A failed check returns from this helper
// alone: the test is marked as failed, but its caller runs on.
void verifyFree(const SlotState& slot)
{
    QCOMPARE(slot.Picture, SlotPicture::Free);
    QVERIFY(slot.Hint.isEmpty());
    QCOMPARE(slot.FontSize, 8);
    QVERIFY(!slot.FontBold && !slot.FontItalic && !slot.FontUnderline && !slot.FontStrikeOut);
}

} // namespace

// These enums are used as column types in the test tables, which store their values through Qt's
// meta-type system. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(SlotPicture)
Q_DECLARE_METATYPE(BoardModel::FreedCaption)

class TestBoardModel : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in the order declared here. A slot whose name ends in _data
    // fills the table for its namesake, which then runs once for each row of it.
    void initialSlots();
    void startUpResetsEverySlot();
    void emptyResult();
    void statusesPaintAndCount_data();
    void statusesPaintAndCount();
    void threeOrdersAbove120();
    void missingPlateShowsSemPlaca_data();
    void missingPlateShowsSemPlaca();
    void hintTextByteForByte();
    void storedTextsShowOnOneLine_data();
    void storedTextsShowOnOneLine();
    void nullAmountShowsZero();
    void moreOrdersThanBaysGoesNegative();
    void ordersBeyondTheBoardGetNoSlot();
    void fewerOrdersFreeTheRest();
    void freedSlotCaptions_data();
    void freedSlotCaptions();
    void orderNumbersSharingLow32Bits();
    void orderNumberedZeroInLow32Bits_data();
    void orderNumberedZeroInLow32Bits();
    void oneFieldOfOneRowChanges_data();
    void oneFieldOfOneRowChanges();
    void rowsMoveToOtherSlots_data();
    void rowsMoveToOtherSlots();
    void orderNumberTwiceInTheResult();
    void localeChangeRewritesAmounts();
    void lateOrders_data();
    void lateOrders();
    void lateOrdersCountedTogether();
    void midnightBetweenTwoRefreshes();
    void balloonGivesTheDates_data();
    void balloonGivesTheDates();
    void withoutTheOptionNothingIsLate();
};

// Looks at a model nothing has been done to: captions are the design numbers padded to three
// digits, and the font is still the 12 point bold of the design.
void TestBoardModel::initialSlots()
{
    const BoardModel model;
    for (int i = 0; i < BoardModel::SlotCount; ++i) {
        const SlotState& slot = model.slot(i);
        const int number = designNumbers[std::size_t(i)];
        QCOMPARE(slot.Tag, number);
        QCOMPARE(slot.Caption, QString::number(number).rightJustified(3, QLatin1Char('0')));
        QVERIFY(slot.Hint.isEmpty());
        QVERIFY(!slot.ShowHint);
        QCOMPARE(slot.FontName, QStringLiteral("Tahoma"));
        QCOMPARE(slot.FontSize, 12);
        QVERIFY(slot.FontBold);
    }
    // The loop takes its expectations from designNumbers itself, so this literal ties the table's
    // first entry to 15.
    QCOMPARE(model.slot(0).Caption, QStringLiteral("015"));
    QCOMPARE(model.counters(), BoardCounters{});
    // Before the first result the free counter reads 000, not 105: the subtraction from 105 shows
    // up only once rows have been applied.
    QCOMPARE(model.counters().lblQtLivre, QStringLiteral("000"));
}

// Start-up changes the size and weight of the font but not its family, and every slot still says
// its own design number.
void TestBoardModel::startUpResetsEverySlot()
{
    const BoardModel model = startedModel();
    for (int i = 0; i < BoardModel::SlotCount; ++i) {
        verifyFree(model.slot(i));
        QCOMPARE(model.slot(i).Caption,
                 QString::number(designNumbers[std::size_t(i)]).rightJustified(3, QLatin1Char('0')));
        QCOMPARE(model.slot(i).FontName, QStringLiteral("Tahoma"));
    }
}

// Three orders come and then all leave at once. The result without rows must still be applied in
// full, or the three cars would stay on the board.
void TestBoardModel::emptyResult()
{
    BoardModel model = startedModel();
    MemoryCursor cursor(ordersAbove120(3, QStringLiteral("A")));
    applyOpened(model, cursor);
    cursor.setRows({});
    applyOpened(model, cursor);

    for (int i = 0; i < BoardModel::SlotCount; ++i)
        verifyFree(model.slot(i));
    // A reset slot keeps the caption of the order it showed last.
    QCOMPARE(model.slot(0).Caption, QStringLiteral("PLC0"));
    // Slot 3 had no order on either tick, so it still says its design number; the numbers run down
    // from 15, which makes the fourth one 12.
    QCOMPARE(model.slot(3).Caption, QStringLiteral("012"));
    // With nothing painted the whole 105 is free. The other counters are padded to two digits,
    // hence 00 next to 105.
    QCOMPARE(model.counters().lblQtLivre, QStringLiteral("105"));
    QCOMPARE(model.counters().lblQtAberto, QStringLiteral("00"));
    QCOMPARE(model.counters().lblQtAguardando, QStringLiteral("00"));
    QCOMPARE(model.counters().lblQtAprovacao, QStringLiteral("00"));
}

// Three letters paint and count; whatever else the status holds leaves the slot grey and the three
// counters at 00. The values given as plain C strings are stored as QString, read as UTF-8, and so
// match the column types.
void TestBoardModel::statusesPaintAndCount_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<SlotPicture>("picture");
    QTest::addColumn<QString>("aberto");
    QTest::addColumn<QString>("aprovacao");
    QTest::addColumn<QString>("aguardando");

    QTest::addRow("A is open, purple") << "A" << SlotPicture::Open << "01"
                                       << "00"
                                       << "00";
    QTest::addRow("O awaits approval, navy") << "O" << SlotPicture::AwaitingApproval << "00"
                                             << "01"
                                             << "00";
    QTest::addRow("R awaits collection, green") << "R" << SlotPicture::AwaitingCollection << "00"
                                                << "00"
                                                << "01";
    // Guards against a comparison that ignores case, as many database collations do.
    QTest::addRow("lower-case a is neither painted nor counted") << "a" << SlotPicture::Free << "00"
                                                                 << "00"
                                                                 << "00";
    QTest::addRow("empty status stays grey") << "" << SlotPicture::Free << "00"
                                             << "00"
                                             << "00";
    QTest::addRow("another letter stays grey") << "X" << SlotPicture::Free << "00"
                                               << "00"
                                               << "00";
    // SQL collations that pad with spaces take this value for a plain A; the model compares the
    // text as it is.
    QTest::addRow("A with a trailing space is another value") << "A " << SlotPicture::Free << "00"
                                                              << "00"
                                                              << "00";
    // U+0410 is drawn like the Latin A but is a different character, so nothing may be decided by
    // appearance.
    QTest::addRow("Cyrillic A that looks like A stays grey") << "\u0410" << SlotPicture::Free << "00"
                                                             << "00"
                                                             << "00";
    // Compatibility normalization would turn this character into a plain O; the row fails if such
    // a step is put before the comparison.
    QTest::addRow("full-width O stays grey") << "\uFF2F" << SlotPicture::Free << "00"
                                             << "00"
                                             << "00";
    // The text begins with a plain R followed by a separate accent, so looking at the first
    // character alone would wrongly paint it green.
    QTest::addRow("R with a combining accent stays grey") << "R\u0301" << SlotPicture::Free << "00"
                                                          << "00"
                                                          << "00";
    // This character lies beyond U+FFFF and takes two UTF-16 units in a QString; it too would
    // become a plain A under compatibility normalization.
    QTest::addRow("mathematical bold A stays grey") << "\U0001D400" << SlotPicture::Free << "00"
                                                    << "00"
                                                    << "00";
}

// Puts one order on the board with the row's status. Slot, plate and balloon are given whatever
// the status says; only the picture and the counters depend on it.
void TestBoardModel::statusesPaintAndCount()
{
    QFETCH(QString, status);
    QFETCH(SlotPicture, picture);
    QFETCH(QString, aberto);
    QFETCH(QString, aprovacao);
    QFETCH(QString, aguardando);

    BoardModel model = startedModel();
    MemoryCursor cursor({orderRow(5000, status, QStringLiteral("QWE4R56"))});
    applyOpened(model, cursor);

    const SlotState& slot = model.slot(0);
    QCOMPARE(slot.Tag, 5000);
    QCOMPARE(slot.Picture, picture);
    QCOMPARE(slot.Caption, QStringLiteral("QWE4R56"));
    QVERIFY(slot.ShowHint);
    QVERIFY(slot.Hint.startsWith(QStringLiteral("Nº OS: 5000\r")));
    QCOMPARE(model.counters().lblQtAberto, aberto);
    QCOMPARE(model.counters().lblQtAprovacao, aprovacao);
    QCOMPARE(model.counters().lblQtAguardando, aguardando);
    // Deriving the free count from the other three states the rule: A gives 105 - 1 = 104, while X
    // gives 105 - 0 = 105 although a car stands on slot 0.
    const int painted = aberto.toInt() + aprovacao.toInt() + aguardando.toInt();
    QCOMPARE(model.counters().lblQtLivre, NumberPatterns::count(105 - painted));
}

// Orders fill the slots in the order of the result, not by number or status. The third one has a
// status that paints nothing, which shows that holding an order and being counted are separate
// things.
void TestBoardModel::threeOrdersAbove120()
{
    BoardModel model = startedModel();
    MemoryCursor cursor({orderRow(500, QStringLiteral("A"), QStringLiteral("AAA1A11")),
                         orderRow(600, QStringLiteral("O"), QStringLiteral("BBB2B22")),
                         orderRow(700, QStringLiteral("X"), QStringLiteral("CCC3C33"))});
    applyOpened(model, cursor);

    QCOMPARE(model.slot(0).Tag, 500);
    QCOMPARE(model.slot(1).Tag, 600);
    QCOMPARE(model.slot(2).Tag, 700);
    QCOMPARE(model.slot(0).Picture, SlotPicture::Open);
    QCOMPARE(model.slot(1).Picture, SlotPicture::AwaitingApproval);
    // Grey like a free slot, yet with the plate and balloon of order 700, as the next checks show.
    // A grey picture therefore does not mean that the slot is without an order.
    QCOMPARE(model.slot(2).Picture, SlotPicture::Free);
    QCOMPARE(model.slot(2).Caption, QStringLiteral("CCC3C33"));
    QVERIFY(model.slot(2).Hint.startsWith(QStringLiteral("Nº OS: 700\r")));
    QVERIFY(model.slot(2).ShowHint);
    for (int i = 3; i < BoardModel::SlotCount; ++i) {
        QCOMPARE(model.slot(i).Tag, 0);
        verifyFree(model.slot(i));
    }
    // 105 - 2, not 105 - 3: the order with status X takes a slot but is not subtracted.
    QCOMPARE(model.counters().lblQtLivre, QStringLiteral("103"));
    QCOMPARE(model.counters().lblQtAberto, QStringLiteral("01"));
    QCOMPARE(model.counters().lblQtAprovacao, QStringLiteral("01"));
    QCOMPARE(model.counters().lblQtAguardando, QStringLiteral("00"));
}

void TestBoardModel::missingPlateShowsSemPlaca_data()
{
    QTest::addColumn<bool>("isNull");
    QTest::addRow("empty plate") << false;
    QTest::addRow("NULL plate") << true;
}

// Both ways of having no plate must lead to the same caption. The NULL row drops the key from the
// row altogether, the other keeps the key with a text of no length.
void TestBoardModel::missingPlateShowsSemPlaca()
{
    QFETCH(bool, isNull);
    MemoryCursor::Row row = orderRow(800, QStringLiteral("A"), QString());
    if (isNull)
        row.remove(QStringLiteral("placa"));
    else
        row[QStringLiteral("placa")] = QString(QLatin1String(""));

    BoardModel model = startedModel();
    MemoryCursor cursor({row});
    applyOpened(model, cursor);
    QCOMPARE(model.slot(0).Caption, QStringLiteral("SEM PLACA"));
}

// Pins the whole balloon of one order: number, customer, make, model, the amount's heading and the
// amount, separated by CR and with no break at the end.
void TestBoardModel::hintTextByteForByte()
{
    MemoryCursor::Row row = orderRow(48213, QStringLiteral("O"), QStringLiteral("BRA2E19"));
    row[QStringLiteral("cliente")] = QStringLiteral("João da Conceição");
    row[QStringLiteral("marca")] = QStringLiteral("Volkswagen");
    row[QStringLiteral("modelo")] = QStringLiteral("Gol 1.6");
    row[QStringLiteral("vlliquido")] = 1234.5;

    BoardModel model = startedModel();
    MemoryCursor cursor({row});
    applyOpened(model, cursor);

    // Written as UTF-8 bytes so that a look-alike or a decomposed accent cannot slip through: C2
    // BA is the ordinal sign, C3 A3 the a with tilde. A hex escape in C++ takes in all hex digits
    // that follow it, so when editing keep a non-hex character or another escape right after each
    // one.
    const QByteArray expected = "N\xC2\xBA OS: 48213\rJo\xC3\xA3o da Concei\xC3\xA7\xC3\xA3o\rVolkswagen\rGol 1.6\r"
                                "VALOR AT\xC3\x89 O MOMENTO\rR$ 1.234,50";
    QCOMPARE(model.slot(0).Hint.toUtf8(), expected);
    QVERIFY(!model.slot(0).Hint.contains(QLatin1Char('\n')));
}

// The rows spell out the cleaning of stored texts. Control characters and the Unicode line and
// paragraph separators turn into a space one by one, CR LF as a pair; characters that embed,
// override or isolate text direction vanish without a space; the rest passes unchanged.
void TestBoardModel::storedTextsShowOnOneLine_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");

    const QString nul(QChar(0));
    QTest::addRow("CR") << u"João\rda Silva"_s << u"João da Silva"_s;
    QTest::addRow("LF") << u"João\nda Silva"_s << u"João da Silva"_s;
    QTest::addRow("CR LF is one break") << u"João\r\nda Silva"_s << u"João da Silva"_s;
    // Only CR followed by LF counts as a pair. In the reverse order each character gives its own
    // space, hence the two spaces expected here.
    QTest::addRow("LF CR is two") << u"João\n\rda Silva"_s << u"João  da Silva"_s;
    QTest::addRow("tab") << u"ABC\t1D23"_s << u"ABC 1D23"_s;
    // Texts are not trimmed: the CR LF in front and the CR at the end each leave one space in the
    // result.
    QTest::addRow("breaks at both ends") << u"\r\nABC1D23\r"_s << u" ABC1D23 "_s;
    QTest::addRow("other C0") << (u"A"_s + nul + u"B\u0001C\u0007D\u000BE\u000CF\u001BG\u001FH"_s)
                              << u"A B C D E F G H"_s;
    QTest::addRow("DEL") << u"ABC\u007F1D23"_s << u"ABC 1D23"_s;
    // Each of the four C1 characters gives a space of its own, so neighbours leave two; runs of
    // spaces are not collapsed.
    QTest::addRow("C1, next line among them") << u"ABC\u0080\u00851D\u009B\u009F23"_s << u"ABC  1D  23"_s;
    QTest::addRow("line and paragraph separators") << u"ABC\u20281D\u202923"_s << u"ABC 1D 23"_s;
    // Removed rather than replaced: left in place, U+202E would make the characters after it
    // display in reverse order.
    QTest::addRow("right-to-left override") << u"\u202EABC1234"_s << u"ABC1234"_s;
    QTest::addRow("override closed inside") << u"ABC\u202E1234\u202C-X"_s << u"ABC1234-X"_s;
    QTest::addRow("left-to-right override") << u"\u202Dשלום עולם"_s << u"שלום עולם"_s;
    QTest::addRow("embeddings") << u"\u202AAB\u202BC1\u202C23"_s << u"ABC123"_s;
    QTest::addRow("unterminated isolate") << u"ABC\u20671D23"_s << u"ABC1D23"_s;
    QTest::addRow("every isolate") << u"\u2066A\u2069\u2068B\u2069\u2067C"_s << u"ABC"_s;
    // A closing character goes even when nothing was opened before it, so the cleaning needs no
    // matching of pairs.
    QTest::addRow("lone closers") << u"\u202C\u2069ABC1D23"_s << u"ABC1D23"_s;
    QTest::addRow("override and break together") << u"Jo\u202Eão\rda Silva"_s << u"João da Silva"_s;
    QTest::addRow("plain text unchanged") << u"BRA2E19"_s << u"BRA2E19"_s;
    QTest::addRow("accents unchanged") << u"Conceição ÀÉÎÕÜ ñ"_s << u"Conceição ÀÉÎÕÜ ñ"_s;
    // The marks U+200F and U+200E stay, unlike the overrides: they have a direction of their own
    // but do not force one on the letters after them.
    QTest::addRow("right-to-left letters and marks unchanged")
        << u"עברית \u200Fعربي\u200E 12"_s << u"עברית \u200Fعربي\u200E 12"_s;
    // U+200D joins several emoji into one picture and the no-break space is no line break, so a
    // filter that dropped all invisible characters would damage these texts.
    QTest::addRow("emoji joiners and no-break space unchanged")
        << u"👨\u200D👩\u00A0🏳️\u200D🌈"_s << u"👨\u200D👩\u00A0🏳️\u200D🌈"_s;
}

// Stores the same text in plate, customer, make and model at once, so one row of the table proves
// the cleaning for the caption and for three lines of the balloon.
void TestBoardModel::storedTextsShowOnOneLine()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);

    MemoryCursor::Row row = orderRow(700, QStringLiteral("A"), stored);
    row[QStringLiteral("cliente")] = stored;
    row[QStringLiteral("marca")] = stored;
    row[QStringLiteral("modelo")] = stored;
    BoardModel model = startedModel();
    MemoryCursor cursor({row});
    applyOpened(model, cursor);

    QCOMPARE(model.slot(0).Caption, shown);
    // Six lines, each field on its own: the customer's, make's and model's texts never add one.
    const QString hint =
        u"Nº OS: 700\r"_s + shown + u"\r"_s + shown + u"\r"_s + shown + u"\rVALOR ATÉ O MOMENTO\rR$ 100,00"_s;
    QCOMPARE(model.slot(0).Hint, hint);
}

// Columns that are NULL leave their lines empty instead of dropping them.
void TestBoardModel::nullAmountShowsZero()
{
    MemoryCursor::Row row = orderRow(900, QStringLiteral("R"));
    row.remove(QStringLiteral("vlliquido"));
    row.remove(QStringLiteral("cliente"));
    row.remove(QStringLiteral("marca"));
    row.remove(QStringLiteral("modelo"));

    BoardModel model = startedModel();
    MemoryCursor cursor({row});
    applyOpened(model, cursor);
    // Four CRs in a row: one ends the order number's line, three end the empty lines of customer,
    // make and model. The balloon keeps its six lines, and a missing amount reads as zero.
    QCOMPARE(model.slot(0).Hint, QStringLiteral("Nº OS: 900\r\r\r\rVALOR ATÉ O MOMENTO\rR$ 0,00"));
}

// The free counter starts from 105 while the board has 120 slots, so it can fall below zero and is
// shown that way rather than held at 00.
void TestBoardModel::moreOrdersThanBaysGoesNegative()
{
    BoardModel model = startedModel();
    MemoryCursor cursor(ordersAbove120(110, QStringLiteral("A")));
    applyOpened(model, cursor);
    QCOMPARE(model.counters().lblQtAberto, QStringLiteral("110"));
    // 105 - 110 = -5, with the digits padded to two behind the sign.
    QCOMPARE(model.counters().lblQtLivre, QStringLiteral("-05"));
}

// Sends ten orders more than there are slots. The surplus must be passed over without writing past
// the last slot.
void TestBoardModel::ordersBeyondTheBoardGetNoSlot()
{
    BoardModel model = startedModel();
    MemoryCursor cursor(ordersAbove120(130, QStringLiteral("O")));
    applyOpened(model, cursor);
    for (int i = 0; i < BoardModel::SlotCount; ++i)
        QCOMPARE(model.slot(i).Tag, 1000 + i);
    // Slots 0 to 119 took the orders 1000 to 1119, so the numbers 1120 to 1129 may not turn up on
    // any slot.
    for (int i = 120; i < 130; ++i)
        QVERIFY(slotsShowing(model, 1000 + i).isEmpty());
    // Orders without a slot are not counted either: 120 rather than 130, and so 105 - 120 = -15
    // rather than -25.
    QCOMPARE(model.counters().lblQtAprovacao, QStringLiteral("120"));
    QCOMPARE(model.counters().lblQtLivre, QStringLiteral("-15"));
}

// Follows one board over three ticks with 10, then 9, then 12 orders, to show that slots are freed
// and taken again without leftovers.
void TestBoardModel::fewerOrdersFreeTheRest()
{
    BoardModel model = startedModel();
    MemoryCursor cursor(ordersAbove120(10, QStringLiteral("A")));
    applyOpened(model, cursor);
    QCOMPARE(model.counters().lblQtAberto, QStringLiteral("10"));

    // Next tick: the first order left the yard, the others move up one slot.
    auto rows = ordersAbove120(10, QStringLiteral("A"));
    rows.erase(rows.begin());
    cursor.setRows(rows);
    applyOpened(model, cursor);

    // Order 1009 moves from slot 9 to slot 8, so the list must be just {8}; if slot 9 kept its old
    // balloon and number, it would be {8, 9}.
    for (int n = 1001; n < 1010; ++n)
        QCOMPARE(slotsShowing(model, n), QList<int>{n - 1001});
    QVERIFY(slotsShowing(model, 1000).isEmpty());
    QCOMPARE(model.slot(9).Tag, 0);
    verifyFree(model.slot(9));
    // In the caption mode that startedModel uses, a freed slot keeps its last plate, even though
    // order 1009 with the same plate now stands on slot 8.
    QCOMPARE(model.slot(9).Caption, QStringLiteral("PLC9"));
    QCOMPARE(model.counters().lblQtAberto, QStringLiteral("09"));
    QCOMPARE(model.counters().lblQtLivre, QStringLiteral("96"));

    // A slot that gave up its number is numbered again when orders come back.
    cursor.setRows(ordersAbove120(12, QStringLiteral("R")));
    applyOpened(model, cursor);
    // Slot 9 had been freed, and slots 10 and 11 had held no order before this tick; with twelve
    // orders from 1000 on, the last of them gets number 1011.
    QCOMPARE(model.slot(11).Tag, 1011);
    QCOMPARE(model.slot(11).Picture, SlotPicture::AwaitingCollection);
    QCOMPARE(model.counters().lblQtAguardando, QStringLiteral("12"));
    QCOMPARE(model.counters().lblQtAberto, QStringLiteral("00"));
}

void TestBoardModel::freedSlotCaptions_data()
{
    // Each tick's yard, one letter per order in the query's order: K, B, R and A are the cars
    // KKL6E83, BRA2E19, RIO4F23 and ABC1D23. The captions are those of the first five slots,
    // whose design numbers are 15 to 11.
    QTest::addColumn<BoardModel::FreedCaption>("mode");
    // One string per tick, holding the complete yard at that moment and not a change to the one
    // before.
    QTest::addColumn<QStringList>("ticks");
    QTest::addColumn<QStringList>("captions");
    const auto wall = BoardModel::FreedCaption::SlotNumber;
    const auto design = BoardModel::FreedCaption::LastPlate;
    QTest::addRow("wall: an order leaves") << wall << QStringList{u"KBR"_s, u"KB"_s}
                                           << QStringList{u"KKL6E83"_s, u"BRA2E19"_s, u"013"_s, u"012"_s, u"011"_s};
    // The car ABC1D23 moves from slot 3 to slot 1, so two slots become free at once, and both go
    // back to their own numbers, 013 and 012.
    QTest::addRow("wall: two orders leave") << wall << QStringList{u"KBRA"_s, u"KA"_s}
                                            << QStringList{u"KKL6E83"_s, u"ABC1D23"_s, u"013"_s, u"012"_s, u"011"_s};
    QTest::addRow("wall: the yard empties")
        << wall << QStringList{u"KBR"_s, u""_s} << QStringList{u"015"_s, u"014"_s, u"013"_s, u"012"_s, u"011"_s};
    QTest::addRow("wall: the first leaves, the others move up a slot")
        << wall << QStringList{u"KBR"_s, u"BR"_s}
        << QStringList{u"BRA2E19"_s, u"RIO4F23"_s, u"013"_s, u"012"_s, u"011"_s};
    // On the second tick slots 1 and 2 go back to their numbers; on the third, slot 1 must give
    // its number up again for the new plate.
    QTest::addRow("wall: a freed slot takes the next car")
        << wall << QStringList{u"KBR"_s, u"K"_s, u"KA"_s}
        << QStringList{u"KKL6E83"_s, u"ABC1D23"_s, u"013"_s, u"012"_s, u"011"_s};
    QTest::addRow("design: an order leaves")
        << design << QStringList{u"KBR"_s, u"KB"_s}
        << QStringList{u"KKL6E83"_s, u"BRA2E19"_s, u"RIO4F23"_s, u"012"_s, u"011"_s};
    QTest::addRow("design: the yard empties")
        << design << QStringList{u"KBR"_s, u""_s}
        << QStringList{u"KKL6E83"_s, u"BRA2E19"_s, u"RIO4F23"_s, u"012"_s, u"011"_s};
    // RIO4F23 moves to slot 1 while the freed slot 2 keeps the plate it showed last, so the plate
    // is seen twice although only slot 1 holds the order.
    QTest::addRow("design: the first leaves, the others move up a slot")
        << design << QStringList{u"KBR"_s, u"BR"_s}
        << QStringList{u"BRA2E19"_s, u"RIO4F23"_s, u"RIO4F23"_s, u"012"_s, u"011"_s};
}

// Plays the ticks on one model and then looks at the state after the last of them. First the five
// captions of the row are compared, then the slots beyond the yard.
void TestBoardModel::freedSlotCaptions()
{
    QFETCH(BoardModel::FreedCaption, mode);
    QFETCH(QStringList, ticks);
    QFETCH(QStringList, captions);
    // The table's letters must be keys here: reading a missing key from a const QHash gives a
    // default value, which would put an order numbered 0 on the board instead of failing.
    const QHash<QChar, std::pair<int, QString>> cars = {{u'K', {2001, u"KKL6E83"_s}},
                                                        {u'B', {2002, u"BRA2E19"_s}},
                                                        {u'R', {2003, u"RIO4F23"_s}},
                                                        {u'A', {2004, u"ABC1D23"_s}}};
    BoardModel model(mode);
    model.resetNumberedSlots();
    // A reference board that receives no orders, so its captions are the design numbers whatever
    // its caption mode.
    const BoardModel neverUsed = startedModel();
    MemoryCursor cursor;
    for (const QString& tick : ticks) {
        std::vector<MemoryCursor::Row> rows;
        for (QChar car : tick)
            rows.push_back(orderRow(cars[car].first, u"A"_s, cars[car].second));
        cursor.setRows(rows);
        applyOpened(model, cursor);
    }
    // One letter is one order, so the length of the last tick is the number of occupied slots, and
    // also the index of the first free one.
    const qsizetype inYard = ticks.last().size();
    for (int i = 0; i < captions.size(); ++i) {
        QCOMPARE(model.slot(i).Caption, captions[i]);
        if (i < inYard)
            continue;
        // A slot without an order looks free, whatever it says.
        verifyFree(model.slot(i));
        QCOMPARE(model.slot(i).FontName, neverUsed.slot(i).FontName);
    }
    // Every slot past those in the yard is free; in wall mode each says its own number.
    for (int i = int(inYard); i < BoardModel::SlotCount; ++i) {
        QCOMPARE(model.slot(i).Picture, SlotPicture::Free);
        if (mode == BoardModel::FreedCaption::SlotNumber)
            QCOMPARE(model.slot(i).Caption, neverUsed.slot(i).Caption);
    }
    // All the cars have status A, so the open counter equals the number in the yard: two cars give
    // 02.
    QCOMPARE(model.counters().lblQtAberto, QStringLiteral("%1").arg(inYard, 2, 10, QLatin1Char('0')));
}

// Two different orders get the same Tag, because a Tag holds only the low 32 bits of the order
// number. Each must still paint its own slot.
void TestBoardModel::orderNumbersSharingLow32Bits()
{
    const qint64 first = 7;
    // 2^32 + 7 = 4294967303; cut to 32 bits this is 7 again. The balloon has to show the full
    // number, as checked below.
    const qint64 second = 7 + (qint64(1) << 32);
    BoardModel model = startedModel();
    MemoryCursor cursor({orderRow(first, QStringLiteral("A"), QStringLiteral("FIRST01")),
                         orderRow(second, QStringLiteral("R"), QStringLiteral("SECOND2"))});
    applyOpened(model, cursor);

    QCOMPARE(model.slot(0).Tag, 7);
    QCOMPARE(model.slot(1).Tag, 7);
    QCOMPARE(model.slot(0).Caption, QStringLiteral("FIRST01"));
    QCOMPARE(model.slot(0).Picture, SlotPicture::Open);
    QCOMPARE(model.slot(1).Caption, QStringLiteral("SECOND2"));
    QCOMPARE(model.slot(1).Picture, SlotPicture::AwaitingCollection);
    QVERIFY(model.slot(1).Hint.startsWith(QStringLiteral("Nº OS: 4294967303\r")));
    // If rows were matched to slots by Tag, each row would paint both slots, as in
    // orderNumberTwiceInTheResult, and the counters would read 02, 02 and 101 instead of 01, 01
    // and 103.
    QCOMPARE(model.counters().lblQtAberto, QStringLiteral("01"));
    QCOMPARE(model.counters().lblQtAguardando, QStringLiteral("01"));
    QCOMPARE(model.counters().lblQtLivre, QStringLiteral("103"));
}

// All four numbers end in 32 zero bits, so their Tag is 0, while the 64-bit values differ in size
// and sign.
void TestBoardModel::orderNumberedZeroInLow32Bits_data()
{
    QTest::addColumn<qint64>("numped");
    QTest::addColumn<QString>("digits");

    QTest::addRow("0") << qint64(0) << "0";
    QTest::addRow("2^32") << (qint64(1) << 32) << "4294967296";
    QTest::addRow("-2^32") << -(qint64(1) << 32) << "-4294967296";
    // The lowest 64-bit number has no positive counterpart, so writing it out by negating it first
    // would overflow.
    QTest::addRow("INT64_MIN") << std::numeric_limits<qint64>::min() << "-9223372036854775808";
}

void TestBoardModel::orderNumberedZeroInLow32Bits()
{
    // Its Tag is 0, like a free slot's; it shows and counts like any other order all the same.
    QFETCH(qint64, numped);
    QFETCH(QString, digits);
    BoardModel model = startedModel();
    // The second, ordinary order shows that the slots after the zero one are still filled as
    // usual.
    MemoryCursor cursor({orderRow(numped, QStringLiteral("O"), QStringLiteral("ZERO001")),
                         orderRow(321, QStringLiteral("A"), QStringLiteral("NEXT321"))});
    applyOpened(model, cursor);

    QCOMPARE(model.slot(0).Tag, 0);
    QCOMPARE(model.slot(0).Caption, QStringLiteral("ZERO001"));
    QCOMPARE(model.slot(0).Picture, SlotPicture::AwaitingApproval);
    QVERIFY(model.slot(0).ShowHint);
    QVERIFY(model.slot(0).Hint.startsWith(QStringLiteral("Nº OS: ") + digits + QLatin1Char('\r')));
    QCOMPARE(model.slot(1).Picture, SlotPicture::Open);
    // The free slots hold 0 as well: the order paints none of them.
    for (int i = 2; i < BoardModel::SlotCount; ++i) {
        QCOMPARE(model.slot(i).Tag, 0);
        verifyFree(model.slot(i));
    }
    QCOMPARE(model.counters().lblQtAprovacao, QStringLiteral("01"));
    QCOMPARE(model.counters().lblQtAberto, QStringLiteral("01"));
    QCOMPARE(model.counters().lblQtLivre, QStringLiteral("103"));

    // Next tick it has left: its slot turns free like any other.
    cursor.setRows({orderRow(321, QStringLiteral("A"), QStringLiteral("NEXT321"))});
    applyOpened(model, cursor);
    // Order 321 moves up from slot 1 to slot 0, so the slot that turns free is 1, not the one
    // where the departed order stood.
    QCOMPARE(model.slot(0).Caption, QStringLiteral("NEXT321"));
    verifyFree(model.slot(1));
    QCOMPARE(model.counters().lblQtAprovacao, QStringLiteral("00"));
    // One order fewer is painted: 103 becomes 105 - 1 = 104.
    QCOMPARE(model.counters().lblQtLivre, QStringLiteral("104"));
}

// Each row changes one column of order 1004, the fifth of ten, and gives what slot 4 must show
// afterwards. The open counter starts at 10 and drops to 09 only when the status is no longer A.
void TestBoardModel::oneFieldOfOneRowChanges_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value"); // invalid for NULL
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<SlotPicture>("picture");
    QTest::addColumn<QString>("aberto");

    // The balloon of order 1004 before the change. Rows that alter the plate or the status expect
    // it unaltered, since neither appears in it.
    const QString before = QStringLiteral("Nº OS: 1004\rCliente 1004\rFiat\rStrada\rVALOR ATÉ O MOMENTO\rR$ 100,00");
    QTest::addRow("plate") << "placa" << QVariant(QStringLiteral("XYZ9Z99")) << "XYZ9Z99" << before << SlotPicture::Open
                           << "10";
    QTest::addRow("plate to NULL") << "placa" << QVariant() << "SEM PLACA" << before << SlotPicture::Open << "10";
    QTest::addRow("status A to R") << "status" << QVariant(QStringLiteral("R")) << "PLC4" << before
                                   << SlotPicture::AwaitingCollection << "09";
    // The order stays on its slot with plate and balloon; it merely turns grey and leaves the
    // count.
    QTest::addRow("status A to a letter that paints nothing")
        << "status" << QVariant(QStringLiteral("X")) << "PLC4" << before << SlotPicture::Free << "09";
    QTest::addRow("customer") << "cliente" << QVariant(QStringLiteral("Maria Souza")) << "PLC4"
                              << "Nº OS: 1004\rMaria Souza\rFiat\rStrada\rVALOR ATÉ O MOMENTO\rR$ 100,00"
                              << SlotPicture::Open << "10";
    // The new text differs from the old by one combining character at its end. The change must be
    // noticed even though no visible letter was replaced.
    QTest::addRow("customer, one letter's accent")
        << "cliente" << QVariant(QStringLiteral("Cliente 1004\u0301")) << "PLC4"
        << "Nº OS: 1004\rCliente 1004\u0301\rFiat\rStrada\rVALOR ATÉ O "
           "MOMENTO\rR$ 100,00"
        << SlotPicture::Open << "10";
    QTest::addRow("make") << "marca" << QVariant(QStringLiteral("Volkswagen")) << "PLC4"
                          << "Nº OS: 1004\rCliente 1004\rVolkswagen\rStrada\rVALOR ATÉ O MOMENTO\rR$ 100,00"
                          << SlotPicture::Open << "10";
    QTest::addRow("model") << "modelo" << QVariant(QStringLiteral("Toro")) << "PLC4"
                           << "Nº OS: 1004\rCliente 1004\rFiat\rToro\rVALOR ATÉ O MOMENTO\rR$ 100,00"
                           << SlotPicture::Open << "10";
    QTest::addRow("amount") << "vlliquido" << QVariant(1234.5) << "PLC4"
                            << "Nº OS: 1004\rCliente 1004\rFiat\rStrada\rVALOR ATÉ O MOMENTO\rR$ 1.234,50"
                            << SlotPicture::Open << "10";
    // The smallest change the balloon can show: a comparison of amounts with too much tolerance
    // would miss it and leave 100,00 standing.
    QTest::addRow("amount by a cent") << "vlliquido" << QVariant(100.01) << "PLC4"
                                      << "Nº OS: 1004\rCliente 1004\rFiat\rStrada\rVALOR ATÉ O MOMENTO\rR$ 100,01"
                                      << SlotPicture::Open << "10";
    QTest::addRow("amount to NULL") << "vlliquido" << QVariant() << "PLC4"
                                    << "Nº OS: 1004\rCliente 1004\rFiat\rStrada\rVALOR ATÉ O MOMENTO\rR$ 0,00"
                                    << SlotPicture::Open << "10";
    // An amount that arrives as text is read with a decimal point, although the Brazilian locale
    // uses the point for grouping; only the output follows the locale.
    QTest::addRow("amount as text") << "vlliquido" << QVariant(QStringLiteral("250.5")) << "PLC4"
                                    << "Nº OS: 1004\rCliente 1004\rFiat\rStrada\rVALOR ATÉ O MOMENTO\rR$ 250,50"
                                    << SlotPicture::Open << "10";
}

// Checks that one changed field reaches its slot and that no other slot is touched, first on the
// way to the new value and then on the way back.
void TestBoardModel::oneFieldOfOneRowChanges()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    QFETCH(SlotPicture, picture);
    QFETCH(QString, aberto);

    BoardModel model = startedModel();
    auto rows = ordersAbove120(10, QStringLiteral("A"));
    MemoryCursor cursor(rows);
    applyOpened(model, cursor);
    // The same rows are applied a second time, so the state kept as the reference is that of a
    // board already refreshed with unchanged data.
    applyOpened(model, cursor);
    const BoardModel::Slots before = model.slotStates();

    // Index 4 is order 1000 + 4 = 1004 on slot 4, the one the table's balloons are written for.
    MemoryCursor::Row& changed = rows[4];
    if (!value.isValid())
        changed.remove(column);
    else if (value.typeId() == QMetaType::Double)
        changed[column] = value.toDouble();
    else
        changed[column] = value.toString();
    cursor.setRows(rows);
    applyOpened(model, cursor);

    // The whole board is compared: an empty list would mean that the change was missed, a longer
    // one that a neighbour was altered as well.
    QCOMPARE(changedSlots(before, model.slotStates()), QList<int>{4});
    const SlotState& slot = model.slot(4);
    QCOMPARE(slot.Tag, 1004);
    QCOMPARE(slot.Caption, caption);
    QCOMPARE(slot.Hint, hint);
    QCOMPARE(slot.Picture, picture);
    QCOMPARE(model.counters().lblQtAberto, aberto);

    // And back: the slot shows the row as it was, and nothing else changed.
    cursor.setRows(ordersAbove120(10, QStringLiteral("A")));
    applyOpened(model, cursor);
    // Covers every slot in full, so nothing of the changed value may stay behind in any field of a
    // slot.
    QVERIFY(model.slotStates() == before);
    QCOMPARE(model.counters().lblQtAberto, QStringLiteral("10"));
}

void TestBoardModel::rowsMoveToOtherSlots_data()
{
    // The orders 1000 to 1009 (plates PLC0 to PLC9) on slots 0 to 9; then in this order.
    QTest::addColumn<QList<int>>("orders");
    QTest::addRow("reversed") << QList<int>{1009, 1008, 1007, 1006, 1005, 1004, 1003, 1002, 1001, 1000};
    QTest::addRow("two swap places") << QList<int>{1000, 1001, 1007, 1003, 1004, 1005, 1006, 1002, 1008, 1009};
    // Order 2000 pushes the orders 1000 to 1008 down one slot, and 1009 drops out; the board stays
    // at ten orders.
    QTest::addRow("one new in front, the last gone")
        << QList<int>{2000, 1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008};
    QTest::addRow("the first three gone") << QList<int>{1003, 1004, 1005, 1006, 1007, 1008, 1009};
}

// The first tick has status A throughout and the second R or O, so a slot that was not repainted
// after the move would show the wrong picture.
void TestBoardModel::rowsMoveToOtherSlots()
{
    QFETCH(QList<int>, orders);

    BoardModel model = startedModel();
    MemoryCursor cursor(ordersAbove120(10, QStringLiteral("A")));
    applyOpened(model, cursor);

    std::vector<MemoryCursor::Row> rows;
    for (const int order : orders)
        rows.push_back(orderRow(order, QStringLiteral("R"), QStringLiteral("PLC%1").arg(order - 1000)));
    // One order both moves and changes: its plate and its status, which is all the slot shows of it.
    rows[1][QStringLiteral("placa")] = QStringLiteral("MOVED01");
    // In the row where two orders swap places, index 1 is order 1001, which stays on its slot and
    // just changes; in the other rows the order at index 1 has moved as well.
    rows[1][QStringLiteral("status")] = QStringLiteral("O");
    cursor.setRows(rows);
    applyOpened(model, cursor);

    for (int i = 0; i < int(orders.size()); ++i) {
        const SlotState& slot = model.slot(i);
        QCOMPARE(slot.Tag, orders[i]);
        QCOMPARE(slot.Caption, i == 1 ? QStringLiteral("MOVED01") : QStringLiteral("PLC%1").arg(orders[i] - 1000));
        QCOMPARE(slot.Picture, i == 1 ? SlotPicture::AwaitingApproval : SlotPicture::AwaitingCollection);
        // The number occurs twice in this text, and arg() replaces both occurrences of %1, since
        // the customer's name carries the order number too.
        QCOMPARE(slot.Hint,
                 QStringLiteral("Nº OS: %1\rCliente %1\rFiat\rStrada\rVALOR ATÉ O MOMENTO\rR$ 100,00").arg(orders[i]));
    }
    for (int i = int(orders.size()); i < BoardModel::SlotCount; ++i)
        verifyFree(model.slot(i));
    const auto count = int(orders.size());
    // All orders have status R but the one that was set to O: ten orders give 09, seven give 06.
    QCOMPARE(model.counters().lblQtAguardando, NumberPatterns::count(count - 1));
    QCOMPARE(model.counters().lblQtAprovacao, QStringLiteral("01"));
    QCOMPARE(model.counters().lblQtAberto, QStringLiteral("00"));
}

void TestBoardModel::orderNumberTwiceInTheResult()
{
    // Each of the two rows paints both slots numbered 42, the second last.
    BoardModel model = startedModel();
    MemoryCursor cursor({orderRow(42, QStringLiteral("A"), QStringLiteral("FIRST01")),
                         orderRow(42, QStringLiteral("R"), QStringLiteral("SECOND2"))});
    // Repeating the tick with the same rows shows that the counters are worked out afresh and do
    // not add up from one tick to the next.
    for (int tick = 0; tick < 3; ++tick) {
        applyOpened(model, cursor);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(model.slot(i).Tag, 42);
            QCOMPARE(model.slot(i).Caption, QStringLiteral("SECOND2"));
            QCOMPARE(model.slot(i).Picture, SlotPicture::AwaitingCollection);
        }
        // Every painting of a slot counts: two rows times two slots make four, so 02 and 02
        // although just two slots are in use, and 105 - 4 = 101 free.
        QCOMPARE(model.counters().lblQtAberto, QStringLiteral("02"));
        QCOMPARE(model.counters().lblQtAguardando, QStringLiteral("02"));
        QCOMPARE(model.counters().lblQtLivre, QStringLiteral("101"));
    }
}

// The rows stay the same between the two ticks, so the amount must be written anew because the
// locale changed, even though no data did.
void TestBoardModel::localeChangeRewritesAmounts()
{
    MemoryCursor::Row row = orderRow(77, QStringLiteral("A"));
    row[QStringLiteral("vlliquido")] = 1234.5;
    BoardModel model = startedModel();
    MemoryCursor cursor({row});
    applyOpened(model, cursor);
    QVERIFY(model.slot(0).Hint.endsWith(QStringLiteral("\rR$ 1.234,50")));

    // The new locale shows after the next applied result, where point and comma trade places; the
    // currency sign does not depend on it.
    model.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    applyOpened(model, cursor);
    QVERIFY(model.slot(0).Hint.endsWith(QStringLiteral("\rR$ 1,234.50")));
}

void TestBoardModel::lateOrders_data()
{
    QTest::addColumn<int>("index");
    // The table carries the index of a case, so the case's own type need not be known to Qt's
    // meta-type system. The name is passed as an argument, not as the format, so a percent sign in
    // it would do no harm.
    for (std::size_t i = 0; i < overdueCases.size(); ++i)
        QTest::addRow("%s", overdueCases[i].name) << int(i);
}

// Each case of the table alone on the board, on an ordinary day and on the first of a year.
void TestBoardModel::lateOrders()
{
    QFETCH(int, index);
    const OverdueCase& order = overdueCases[index];
    // On 1 January the day before lies in another year and month, so a comparison by day or month
    // numbers alone would go wrong there.
    for (const QDate today : {QDate(2027, 6, 15), QDate(2027, 1, 1)}) {
        // The model keeps a pointer to the loop variable; that holds because both end with the
        // same pass of the loop.
        BoardModel model = overdueModel(&today);
        MemoryCursor cursor({datedRow(7000, QLatin1String(order.status), order.storedPromise(today))});
        applyOpened(model, cursor);
        QCOMPARE(model.slot(0).Overdue, order.late);
        // With the marks on, the late counter has two digits, so no late order reads 00.
        QCOMPARE(model.counters().lblQtAtrasado, order.late ? QStringLiteral("01") : QStringLiteral("00"));
        // Late or not, the status's colour and count are the status's.
        QCOMPARE(model.slot(0).Picture, pictureOfStatus(QLatin1String(order.status)));
    }
}

// The whole table on one board: the late ones, and only they, marked and counted.
void TestBoardModel::lateOrdersCountedTogether()
{
    const QDate today(2027, 1, 4);
    BoardModel model = overdueModel(&today);
    std::vector<MemoryCursor::Row> rows;
    for (std::size_t i = 0; i < overdueCases.size(); ++i)
        rows.push_back(
            datedRow(7000 + qint64(i), QLatin1String(overdueCases[i].status), overdueCases[i].storedPromise(today)));
    MemoryCursor cursor(rows);
    applyOpened(model, cursor);
    for (std::size_t i = 0; i < overdueCases.size(); ++i)
        QVERIFY2(model.slot(int(i)).Overdue == overdueCases[i].late, overdueCases[i].name);
    // These totals belong to the table in OverdueCases.h: three late cases, six with status A,
    // three with O. Adding or altering a case there means adjusting them here.
    QCOMPARE(model.counters().lblQtAtrasado, QStringLiteral("03"));
    QCOMPARE(model.counters().lblQtAberto, QStringLiteral("06"));
    QCOMPARE(model.counters().lblQtAprovacao, QStringLiteral("03"));
    // The first order leaves: the others move up a slot with their marks, the freed slot has none.
    rows.erase(rows.begin());
    cursor.setRows(rows);
    applyOpened(model, cursor);
    // After the first row is gone, case i stands on slot i - 1, and its mark has to come along
    // with it.
    for (std::size_t i = 1; i < overdueCases.size(); ++i)
        QVERIFY2(model.slot(int(i) - 1).Overdue == overdueCases[i].late, overdueCases[i].name);
    QVERIFY(!model.slot(int(overdueCases.size()) - 1).Overdue);
    // One fewer than before, which holds as long as the first case of the table is a late one.
    QCOMPARE(model.counters().lblQtAtrasado, QStringLiteral("02"));
}

// The same rows on two refreshes, midnight between them: the order promised for the first
// day turns late on the second, and has been open a day longer.
void TestBoardModel::midnightBetweenTwoRefreshes()
{
    QDate today(2027, 1, 4);
    int asked = 0;
    BoardModel model = startedModel();
    // The lambda refers to the local date and counter, so moving the date on later in the test
    // reaches the model without another call to setOverdueMarks.
    model.setOverdueMarks(true, [&] {
        ++asked;
        return today;
    });
    MemoryCursor cursor({datedRow(7000, QLatin1String(overdueAtMidnight.status), overdueAtMidnight.storedPromise(today),
                                  QStringLiteral("2027-01-02"))});
    applyOpened(model, cursor);
    QCOMPARE(model.slot(0).Overdue, overdueAtMidnight.late);
    QCOMPARE(model.counters().lblQtAtrasado, QStringLiteral("00"));
    // Opened on 2 January and seen on the 4th: two days. After midnight the 5th makes it three.
    QCOMPARE(hintLines(model.slot(0)).last(), QStringLiteral("ABERTA HÁ 2 DIAS"));
    // Still the same day: nothing changes.
    applyOpened(model, cursor);
    QCOMPARE(model.slot(0).Overdue, false);

    today = today.addDays(1);
    applyOpened(model, cursor);
    QVERIFY(model.slot(0).Overdue);
    QCOMPARE(model.counters().lblQtAtrasado, QStringLiteral("01"));
    QCOMPARE(hintLines(model.slot(0)).last(), QStringLiteral("ABERTA HÁ 3 DIAS"));
    // Today is asked once a refresh, not once a row.
    QCOMPARE(asked, 3);
}

// The promised day has a line in any case, with a text of its own when there is none; the line
// about days open is left out when the opening day is missing, unusable or in the future.
void TestBoardModel::balloonGivesTheDates_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QVariant>("dtprevisao");
    QTest::addColumn<QVariant>("dtpedido");
    QTest::addColumn<QStringList>("lines");

    // This locale puts the month before the day, so 3 January reads 1/3/2027; the expected text
    // has the year in full, where US short dates often cut it to two digits.
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QVariant null;
    // Today is 4 January 2027 in every row.
    QTest::addRow("Brazil") << brazil << QVariant("2027-01-03") << QVariant("2026-12-30")
                            << QStringList{"PREVISÃO 03/01/2027", "ABERTA HÁ 5 DIAS"};
    QTest::addRow("United States: its own order, the whole year")
        << us << QVariant("2027-01-03") << QVariant("2026-12-30")
        << QStringList{"PREVISÃO 1/3/2027", "ABERTA HÁ 5 DIAS"};
    // Zero days has its own wording, and one day, in the next row, needs the singular DIA.
    QTest::addRow("opened today") << brazil << QVariant("2027-01-10") << QVariant("2027-01-04")
                                  << QStringList{"PREVISÃO 10/01/2027", "ABERTA HOJE"};
    QTest::addRow("opened yesterday") << brazil << QVariant("2027-01-10") << QVariant("2027-01-03")
                                      << QStringList{"PREVISÃO 10/01/2027", "ABERTA HÁ 1 DIA"};
    // From 9 April 2024 to 4 January 2027 it is exactly 1000 days, the smallest number that gets a
    // grouping sign.
    QTest::addRow("a thousand days, grouped as the locale groups")
        << brazil << QVariant("2027-01-10") << QVariant("2024-04-09")
        << QStringList{"PREVISÃO 10/01/2027", "ABERTA HÁ 1.000 DIAS"};
    // Only the day part counts: from 1 January at 08:00 to the 4th it is three days, whatever the
    // time of day.
    QTest::addRow("a DATETIME's day") << brazil << QVariant("2027-01-03 17:30:00") << QVariant("2027-01-01 08:00:00")
                                      << QStringList{"PREVISÃO 03/01/2027", "ABERTA HÁ 3 DIAS"};
    QTest::addRow("no promised day") << brazil << null << QVariant("2027-01-01")
                                     << QStringList{"SEM PREVISÃO", "ABERTA HÁ 3 DIAS"};
    // MySQL can store 0000-00-00 as a date; here it counts as no date, both for the promise and
    // for the opening.
    QTest::addRow("zero dates") << brazil << QVariant("0000-00-00") << QVariant("0000-00-00")
                                << QStringList{"SEM PREVISÃO"};
    // The text has the form of a date but February has no 30th, so it is handled like a missing
    // promise instead of rolling over into March.
    QTest::addRow("a day that is none") << brazil << QVariant("2027-02-30") << null << QStringList{"SEM PREVISÃO"};
    // The difference would be -1 day; the line is dropped rather than showing a negative number.
    QTest::addRow("opened after today: no days")
        << brazil << QVariant("2027-01-10") << QVariant("2027-01-05") << QStringList{"PREVISÃO 10/01/2027"};
}

// With the late marks, the balloon's six lines are followed by the promised day and the days open.
void TestBoardModel::balloonGivesTheDates()
{
    QFETCH(QLocale, locale);
    QFETCH(QVariant, dtprevisao);
    QFETCH(QVariant, dtpedido);
    QFETCH(QStringList, lines);

    const QDate today(2027, 1, 4);
    BoardModel model = overdueModel(&today);
    model.setLocale(locale);
    // Turns the table's null values into a missing column, as datedRow expects; the others go into
    // the row as the text that was written in the table.
    const auto text = [](const QVariant& value) {
        return value.isNull() ? std::nullopt : std::optional<QString>(value.toString());
    };
    MemoryCursor cursor({datedRow(7000, QStringLiteral("A"), text(dtprevisao), text(dtpedido))});
    applyOpened(model, cursor);
    const QStringList shown = hintLines(model.slot(0));
    // The first six lines must be the same as without the dates, the amount in the row's locale:
    // 100,00 for Brazil and 100.00 for the United States.
    QCOMPARE(shown.mid(0, 6), QStringList({"Nº OS: 7000", "Cliente 7000", "Fiat", "Strada", "VALOR ATÉ O MOMENTO",
                                           "R$ " + locale.toString(100.0, 'f', 2)}));
    // Takes everything after the sixth line, so a surplus line fails the test just as a missing
    // one does.
    QCOMPARE(shown.mid(6), lines);
}

// As designed: no order is late, nothing is counted, the balloon has its six lines, and
// today's date is never asked.
void TestBoardModel::withoutTheOptionNothingIsLate()
{
    BoardModel model = startedModel();
    int asked = 0;
    // A source for today's date is given although the marks are off, so that any call to it would
    // be noticed.
    model.setOverdueMarks(false, [&asked] {
        ++asked;
        return QDate(2027, 1, 4);
    });
    // Promised and opened years before the date the lambda would give, so the order would have
    // every reason to be marked if the option were looked at wrongly.
    MemoryCursor cursor(
        {datedRow(7000, QStringLiteral("A"), QStringLiteral("2020-01-01"), QStringLiteral("2019-01-01"))});
    applyOpened(model, cursor);
    QVERIFY(!model.slot(0).Overdue);
    // The counter keeps its initial 000; 00 would mean that late orders had been counted and none
    // found.
    QCOMPARE(model.counters().lblQtAtrasado, QStringLiteral("000"));
    QCOMPARE(hintLines(model.slot(0)).size(), 6);
    QCOMPARE(asked, 0);
}

// Runs the tests with a QCoreApplication, so no display is needed: the model is checked without
// any window.
QTEST_GUILESS_MAIN(TestBoardModel)
#include "tst_boardmodel.moc"
