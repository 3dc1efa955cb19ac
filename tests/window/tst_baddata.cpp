// Odd and hostile data in the order database, read by the real board window from the test
// server: every order must show exactly as the board's rules say, nothing cut, garbled or
// counted twice, and no error box.

#include "BalloonHint.h"
#include "BoardTick.h"
#include "LocaleText.h"
#include "OpenBoard.h"
#include "OrderFixture.h"
#include "SlotTable.h"
#include "TForm1.h"
#include "TSlotButton.h"
#include "TahomaFont.h"
#include "TestDatabase.h"

#include <QAccessible>
#include <QApplication>
#include <QHash>
#include <QHelpEvent>
#include <QLabel>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Hint lines are joined with this and split on it again: hintFor() builds the expected text with
// it, and verifyBoard() cuts the first line out of a slot's hint by it.
const QString cr = QStringLiteral("\r");
// The name init() gives customer 1. Expected hints use it wherever a test has not put another name
// in its place with setCustomer().
const QString customer = QStringLiteral("João da Silva");

// Changes the row init() has inserted, so it has to run after init() and before tick(): the board
// shows what the refresh reads. A column must already be wide enough for the new name.
void setCustomer(TestDatabase& db, const std::optional<QString>& cliente)
{
    db.exec(QStringLiteral("UPDATE cadcliente SET cliente = %1 WHERE codcli = 1").arg(sqlText(cliente)));
}

// The balloon's last line for an amount written as "1,234.50".
QString amountLine(const QString& written)
{
    // Tests write every amount in one form, and only this step turns it into the separators the
    // board is expected to use for the user running the test.
    return QStringLiteral("R$ ") + inUserSeparators(written);
}

// The balloon text of an order: its number, customer, make, model and amount (written as
// "1,234.50"), one per CR.
QString hintFor(qint64 numped, const QString& cliente, const QString& marca, const QString& modelo,
                const QString& amount)
{
    // Five CRs make six lines, and an empty text keeps its line. The places are therefore fixed: 0
    // number, 1 customer, 2 make, 3 model, 4 label, 5 amount. Tests that pick single balloon lines
    // rely on these indexes.
    return QStringLiteral("Nº OS: ") + QString::number(numped) + cr + cliente + cr + marca + cr + modelo + cr +
           QStringLiteral("VALOR ATÉ O MOMENTO") + cr + amountLine(amount);
}

// A whole amount below a million as it is written by hand: "7.00", "1,234.00".
QString wholeAmount(int units)
{
    // Below 1000 there is no group to separate: 7 gives "7.00".
    if (units < 1000)
        return QStringLiteral("%1.00").arg(units);
    // The last group is padded to three digits, or 1007 would come out as "1,7.00" instead of
    // "1,007.00". Only one separator is written, hence the limit of a million; the largest amount
    // asked for here is 10000, "10,000.00".
    return QStringLiteral("%1,%2.00").arg(units / 1000).arg(units % 1000, 3, 10, QLatin1Char('0'));
}

// A counter's text: at least two digits.
QString counterText(int count)
{
    // Padding only adds and never cuts: 4 gives "04", 120 stays "120" and -15 stays "-15".
    return QString::number(count).rightJustified(2, QLatin1Char('0'));
}

// How many pixels of the slot's caption area are not its background (the colour most of
// the area has): none when no caption was drawn.
int captionInk(TSlotButton* slot)
{
    // RGB32 has no transparency, so equal colours give equal pixel values and fall under one key
    // of the count below.
    const QImage shot = slot->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Limited to the picture, because pixel() may only be asked for points inside it.
    const QRect caption = slot->captionRect() & shot.rect();
    QHash<QRgb, int> colours;
    for (int y = caption.top(); y <= caption.bottom(); ++y)
        for (int x = caption.left(); x <= caption.right(); ++x)
            ++colours[shot.pixel(x, y)];
    // The colour found most often is taken as the background, so neither the theme nor the slot's
    // state has to be known.
    int background = 0;
    for (const int count : std::as_const(colours))
        background = std::max(background, count);
    // Area minus background: in a caption area of 100 by 20 pixels with 1900 of one colour, 100
    // pixels are ink. The smoothed edges of letters count as ink too, so the result tells whether
    // something was drawn, not how much text.
    return int(caption.width()) * caption.height() - background;
}

// `count` characters of `unit` over and over, the last copy cut where the count ends.
QString repeated(const QString& unit, int count)
{
    // The count is in UTF-16 units. "Maria " up to 80 is appended 14 times, 84 units, then cut to
    // 13 whole copies and "Ma". The cut could split a character outside the BMP, so rows with such
    // characters use QString::repeated() instead.
    QString text;
    // `unit` must not be empty: the text would never grow and the loop never end.
    while (text.size() < count)
        text += unit;
    text.truncate(count);
    return text;
}

QString counter(const TForm1& form, const char* name)
{
    // Labels are found by object name. Where none has that name, the returned text matches no
    // count, so the comparison fails and names the label instead of reading through a null
    // pointer.
    const auto* label = form.findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
}

// Neither pair: the rest and the hover picture do not belong together.
constexpr auto MixedPair = static_cast<SlotPicture>(-1);

// The picture pair a slot shows, rest and hover pictures alike.
SlotPicture shownPair(const TForm1& form, const TSlotButton* slot)
{
    // Each pair is tried in turn, and both pictures have to come from the same one. A slot resting
    // in one pair's picture and hovering in another's matches none of them.
    for (SlotPicture pair :
         {SlotPicture::Free, SlotPicture::Open, SlotPicture::AwaitingApproval, SlotPicture::AwaitingCollection}) {
        // cacheKey() identifies a pixmap's shared data, not its pixels: a copy has the key of its
        // source, while a picture drawn anew has another key even if it looks the same. A slot
        // must therefore hold the form's own pictures to be recognised.
        if (slot->picture().cacheKey() == form.pairPicture(pair, false).cacheKey() &&
            slot->hotPicture().cacheKey() == form.pairPicture(pair, true).cacheKey())
            return pair;
    }
    // verifyBoard() fails on this value and names the slot.
    return MixedPair;
}

} // namespace

// Every test takes the same path: rows go into a fresh database, tick() lets the board read them,
// verifyBoard() checks what holds for any board, and then the test compares its own slots,
// counters and balloon. Qt Test calls init() and cleanup() around each data row, so no row sees
// the tables or the window of another. Slots fill in the order of sequencia, which is why the
// order with the lowest one is looked for on slot 0.
class TestBadData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void nullsStillShowTheOrder_data();
    void nullsStillShowTheOrder();
    void unusualTextsAreKeptWhole_data();
    void unusualTextsAreKeptWhole();
    void tenThousandOrders_data();
    void tenThousandOrders();
    void orderNumbersBeyond32Bits();
    void amounts_data();
    void amounts();
    void otherStatusesShowGreyAndUncounted_data();
    void otherStatusesShowGreyAndUncounted();
    void lineBreaksInPlateAndCustomer_data();
    void lineBreaksInPlateAndCustomer();
    void lineBreakInPlateIsDrawnAsSpace_data();
    void lineBreakInPlateIsDrawnAsSpace();

private:
    // Runs one refresh tick to its end; it must succeed.
    void tick();
    // The balloon's lines for the slot, as a hover over it shows them; empty for no balloon.
    QStringList balloonLines(TSlotButton* slot) { return hoverBalloon(slot, &BalloonHint::lines); }
    // The rows the balloon lays those lines out in.
    QStringList balloonRows(TSlotButton* slot) { return hoverBalloon(slot, &BalloonHint::rows); }
    // Shared by the two methods above, which differ only in the BalloonHint getter they pass.
    QStringList hoverBalloon(TSlotButton* slot, QStringList (BalloonHint::*shown)() const);
    // What holds on any board: a free slot is grey with no hint, no order stands on two
    // slots, the counters count the coloured slots, and no error box is open.
    void verifyBoard();

    // Made once in initTestCase() and kept for all tests; init() renews the order tables inside
    // it.
    std::unique_ptr<TestDatabase> m_db;
    // One board per data row, opened by init() and closed by cleanup(). As the later member it
    // would also be destroyed before m_db.
    std::unique_ptr<TForm1> m_form;
};

// Rows written to the database reach the slots only through this, so a test calls it after each
// change. A failed check here is recorded but, by Qt Test's default, returns from tick() alone,
// not from the test that called it.
void TestBadData::tick()
{
    const BoardTick tick = runBoardTick(*m_form, 60000);
    QVERIFY(tick.ended);
    // Exactly one refresh, so that what is checked afterwards is the outcome of a single reading
    // of the tables.
    QCOMPARE(tick.refreshes, 1);
    // An open error box supplies the failure message, which puts the board's own words into the
    // test log.
    QVERIFY2(tick.succeeded, m_form->errorBox() ? qPrintable(m_form->errorBox()->text()) : "failed");
}

// Sends the slot the event Qt sends when the mouse rests on it, so neither a real pointer nor the
// tooltip delay is needed. sendEvent() returns only once the slot has handled the event, and the
// balloon can be read straight after.
QStringList TestBadData::hoverBalloon(TSlotButton* slot, QStringList (BalloonHint::*shown)() const)
{
    BalloonHint* balloon = BalloonHint::current();
    // With no balloon object nothing can be shown, which counts as no lines.
    if (!balloon)
        return {};
    const QPoint at = slot->rect().center();
    // The event carries the same point twice, in the slot's coordinates and in the screen's.
    QHelpEvent help(QEvent::ToolTip, at, slot->mapToGlobal(at));
    QApplication::sendEvent(slot, &help);
    QStringList lines;
    // Being visible is not enough: a balloon that belongs to another slot must not be read as this
    // one's answer.
    if (balloon->isVisible() && balloon->target() == slot)
        lines = (balloon->*shown)();
    // Hidden once its lines are copied out, so the next hover starts without an open balloon.
    balloon->hideBalloon();
    return lines;
}

// Recounts the board from the pictures its slots show and holds the counter labels against that,
// so the labels and the slots cannot drift apart unnoticed. It needs no knowledge of what a test
// has inserted and can follow any successful tick().
void TestBadData::verifyBoard()
{
    QVERIFY2(!m_form->errorBox(), m_form->errorBox() ? qPrintable(m_form->errorBox()->text()) : "");
    int open = 0;
    int awaitingApproval = 0;
    int awaitingCollection = 0;
    // Keyed by the hint's first line, which has the whole order number. The slot's tag would not
    // do: it has only the low 32 bits, and different orders may share them.
    QSet<QString> shownOrders;
    for (int i = 0; i < BoardModel::SlotCount; ++i) {
        const TSlotButton* slot = m_form->slotButton(i);
        const QByteArray name = slot->objectName().toUtf8();
        const SlotPicture pair = shownPair(*m_form, slot);
        QVERIFY2(pair != MixedPair, name);
        // The text Qt knows as tooltip and the slot's own hint must be the same on free slots as
        // well, so this stands before the branch for them.
        QCOMPARE(slot->toolTip(), slot->hint());
        // A free slot has no hint; its Tag alone cannot tell, since 0 is an order's number too.
        if (slot->hint().isEmpty()) {
            QVERIFY2(pair == SlotPicture::Free, name);
            // It may keep the ShowHint of the order it showed last: with no hint, no balloon.
            continue;
        }
        QVERIFY2(!slot->hint().isEmpty() && slot->showHint(), name);
        // The part before the first CR, such as "Nº OS: 6001".
        const QString order = slot->hint().section(cr, 0, 0);
        QVERIFY2(!shownOrders.contains(order), qPrintable(order + QStringLiteral(" stands on two slots")));
        shownOrders.insert(order);
        // A comparison adds 1 or 0. An order shown grey because of its status adds to none of the
        // three, yet its number has been entered above and may not appear twice.
        open += pair == SlotPicture::Open;
        awaitingApproval += pair == SlotPicture::AwaitingApproval;
        awaitingCollection += pair == SlotPicture::AwaitingCollection;
    }
    QCOMPARE(counter(*m_form, "lblQtAberto"), counterText(open));
    QCOMPARE(counter(*m_form, "lblQtAprovacao"), counterText(awaitingApproval));
    QCOMPARE(counter(*m_form, "lblQtAguardando"), counterText(awaitingCollection));
    // Counted from the yard's bays, not from the slots on the board, of which there are more. The
    // result can go below zero: 120 coloured slots against 105 bays give "-15".
    QCOMPARE(counter(*m_form, "lblQtLivre"),
             counterText(BoardModel::YardBays - open - awaitingApproval - awaitingCollection));
}

void TestBadData::initTestCase()
{
    // When initTestCase() fails, Qt Test runs none of the test functions, so init() never meets a
    // null m_db.
    if (!TestDatabase::available())
        QFAIL("no test server: run the tests through scripts/test.sh");
    ensureTahoma();
    m_db = std::make_unique<TestDatabase>();
}

void TestBadData::init()
{
    // A fresh schema each time: some tests widen or retype columns.
    m_db->createOrderDatabase();
    // Orders refer to customer 1 and currency 1, so both rows stand before a test inserts any
    // order.
    m_db->execAll({QStringLiteral("INSERT INTO cadcliente VALUES (1, %1)").arg(sqlText(customer)),
                   QStringLiteral("INSERT INTO cadmoeda VALUES (1, 'Real')")});
    // Opened only after the tables exist, with the settings that lead it to the test database.
    m_form = std::make_unique<OpenBoard>(TestDatabase::boardSettings());
}

// Runs after a failed test too, so a failure does not leave its window to the next row.
void TestBadData::cleanup()
{
    // The board goes first: while it was open, the check below would find it as a visible window.
    // What is still visible afterwards was left behind by the test, and the failure gives its
    // object name.
    m_form.reset();
    for (QWidget* widget : QApplication::topLevelWidgets())
        QVERIFY2(!widget->isVisible(), qPrintable(widget->objectName()));
}

// The last three columns hold SQL, not plain values: NULL without quotes becomes a real NULL, and
// '' an empty text. They go into the INSERT as they stand.
void TestBadData::nullsStillShowTheOrder_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("codmoeda");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("vlliquido");

    // Without a WHERE this changes every customer, and init() has inserted just one.
    const QStringList nullCustomer{QStringLiteral("UPDATE cadcliente SET cliente = NULL")};
    QTest::addRow("every nullable column NULL, no currency") << nullCustomer << "NULL"
                                                             << "NULL"
                                                             << "NULL";
    // Here the currency row exists and only its name is missing; in the next row the code leads to
    // no currency at all. Neither may keep the order off the board.
    QTest::addRow("a currency whose name is NULL")
        << (nullCustomer + QStringList{QStringLiteral("INSERT INTO cadmoeda VALUES (2, NULL)")}) << "2"
        << "NULL"
        << "NULL";
    QTest::addRow("a currency code with no currency") << nullCustomer << "99"
                                                      << "NULL"
                                                      << "NULL";
    // Expected to give exactly the same slot, hint and balloon as the NULL rows, so the test needs
    // no expected values per row.
    QTest::addRow("empty texts and a zero amount look the same")
        << QStringList{QStringLiteral("UPDATE cadcliente SET cliente = ''")} << "1"
        << "''"
        << "0";
}

void TestBadData::nullsStillShowTheOrder()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, codmoeda);
    QFETCH(QString, text);
    QFETCH(QString, vlliquido);

    m_db->execAll(setup);
    // %2 stands three times, for make, model and plate. Giving all values to one arg() call
    // replaces them in a single pass, so a value containing a percent sign and a digit would not
    // be filled in again.
    m_db->exec(QStringLiteral("INSERT INTO pedido (numped, sequencia, codcli, codmoeda, dtpedido, dtprevisao, "
                              "dtfatura, status, tipoos, tipopedido, funcfechaos, funcreabreos, "
                              "usuarioaguardaretirada, codusuarioaguadaretirarada, osgarantia, obsinterna, marca, "
                              "modelo, placa, vlliquido) VALUES (6001, 1, 1, %1, NULL, NULL, NULL, 'R', 'S', 'I', "
                              "NULL, NULL, NULL, NULL, NULL, NULL, %2, %2, %2, %3)")
                   .arg(codmoeda, text, vlliquido));
    tick();
    verifyBoard();

    TSlotButton* slot = m_form->slotButton(0);
    QCOMPARE(slot->tag(), 6001);
    // A plate that is NULL or empty gets this caption, so the slot of an order is not mistaken for
    // one without a plate to show.
    QCOMPARE(slot->text(), QStringLiteral("SEM PLACA"));
    QCOMPARE(shownPair(*m_form, slot), SlotPicture::AwaitingCollection);
    const QString zero = amountLine(QStringLiteral("0.00"));
    // Customer, make and model are empty but keep their lines: four CRs stand between the number
    // and the label. A NULL amount reads as zero.
    QCOMPARE(slot->hint(), QStringLiteral("Nº OS: 6001\r\r\r\rVALOR ATÉ O MOMENTO\r") + zero);
    QCOMPARE(balloonLines(slot), QStringList({QStringLiteral("Nº OS: 6001"), QString(), QString(), QString(),
                                              QStringLiteral("VALOR ATÉ O MOMENTO"), zero}));
    QCOMPARE(counter(*m_form, "lblQtAguardando"), QStringLiteral("01"));
    // One coloured slot taken from 105 bays.
    QCOMPARE(counter(*m_form, "lblQtLivre"), QStringLiteral("104"));
}

// `widen` holds statements that enlarge a column before the long text is stored. Rows that fit the
// declared sizes leave it empty.
void TestBadData::unusualTextsAreKeptWhole_data()
{
    QTest::addColumn<QStringList>("widen");
    QTest::addColumn<QString>("placa");
    QTest::addColumn<QString>("cliente");
    QTest::addColumn<QString>("marca");
    QTest::addColumn<QString>("modelo");

    const QString plate = QStringLiteral("BRA2E19");
    QTest::addRow("customer of 500 characters")
        << QStringList{QStringLiteral("ALTER TABLE cadcliente MODIFY cliente VARCHAR(600)")} << plate
        << repeated(QStringLiteral("Transportadora Rápida "), 500) << "Fiat"
        << "Strada";
    // Twelve whole copies make 96 characters, and "BRA2" fills up to 100. The uneven end shows
    // whether the very last characters arrive.
    QTest::addRow("plate of 100 characters")
        << QStringList{QStringLiteral("ALTER TABLE pedido MODIFY placa VARCHAR(200)")}
        << repeated(QStringLiteral("BRA2E19-"), 100) << customer << "Fiat"
        << "Strada";
    QTest::addRow("make and model past 20 and 30 characters")
        << QStringList{QStringLiteral("ALTER TABLE pedido MODIFY marca VARCHAR(100), MODIFY modelo VARCHAR(100)")}
        << plate << customer << repeated(QStringLiteral("Mercedes-Benz "), 60)
        << repeated(QStringLiteral("Sprinter 415 CDI Furgão "), 90);
    // 2000 copies of ten characters. In UTF-8 the ç and the ã take two bytes each, which makes
    // 24,000 bytes, well within a TEXT column's 65,535.
    QTest::addRow("customer of 20 000 characters in a TEXT column")
        << QStringList{QStringLiteral("ALTER TABLE cadcliente MODIFY cliente TEXT")} << plate
        << repeated(QStringLiteral("Conceição "), 20000) << "Fiat"
        << "Strada";
    // 125 whole copies, so the plate ends with a space, which has to survive as well.
    QTest::addRow("plate of 1 000 characters in a TEXT column")
        << QStringList{QStringLiteral("ALTER TABLE pedido MODIFY placa TEXT")}
        << repeated(QStringLiteral("ÇÃO1A23 "), 1000) << customer << "Fiat"
        << "Strada";
    // Plate 20, customer 80, make 20 and model 30 characters: the largest values that need no
    // wider column.
    QTest::addRow("every text at its declared size")
        << QStringList() << repeated(QStringLiteral("ABC1D23"), 20) << repeated(QStringLiteral("Maria "), 80)
        << repeated(QStringLiteral("Volkswagen "), 20) << repeated(QStringLiteral("Gol 1.6 "), 30);
    // Characters outside the BMP: two UTF-16 units each, some of them joined into one glyph.
    QTest::addRow("emoji") << QStringList() << QStringLiteral("🚗1A23🔧") << QStringLiteral("Oficina 🚙 do Zé 🛠")
                           << QStringLiteral("🏎 Ferrari") << QStringLiteral("F8 🐎");
    QTest::addRow("mathematical letters")
        << QStringList() << QStringLiteral("𝐁𝐑𝐀𝟐𝐄𝟏𝟗") << QStringLiteral("𝔘𝔫𝔦𝔠𝔬𝔡𝔢 𝕮𝖑𝖎𝖊𝖓𝖙𝖊") << QStringLiteral("𝓕𝓲𝓪𝓽")
        << QStringLiteral("𝚄𝚗𝚘");
    QTest::addRow("CJK extension B") << QStringList() << QStringLiteral("𠜎𠜱1A23") << QStringLiteral("𠜎𠜱𠝹𠱓𠱸𠲖𠳏")
                                     << QStringLiteral("𡃁𡃤") << QStringLiteral("𤭢𥁕");
    // The family, the rainbow flag and the mechanic are held together by zero-width joiners. Those
    // are format characters, as the direction controls are that the board drops in other tests, so
    // dropping the whole class would break these texts apart.
    QTest::addRow("joined emoji, skin tones and flags")
        << QStringList() << QStringLiteral("🇧🇷1A23") << QStringLiteral("👨‍👩‍👧‍👦 Família")
        << QStringLiteral("🏳️‍🌈") << QStringLiteral("👩🏽‍🔧");
    // VARCHAR sizes count characters: twice as many UTF-16 units as the declared size.
    QTest::addRow("every text at its declared size, outside the BMP")
        << QStringList() << QStringLiteral("🚗").repeated(20) << QStringLiteral("𝔘").repeated(80)
        << QStringLiteral("𠜎").repeated(20) << QStringLiteral("😀").repeated(30);
}

void TestBadData::unusualTextsAreKeptWhole()
{
    QFETCH(QStringList, widen);
    QFETCH(QString, placa);
    QFETCH(QString, cliente);
    QFETCH(QString, marca);
    QFETCH(QString, modelo);

    // Before any text is stored: in a column still too narrow the server would refuse the value or
    // cut it.
    m_db->execAll(widen);
    setCustomer(*m_db, cliente);
    // The fields not named keep the defaults of insertOrder(). The amount is one of them, which is
    // why the hint is expected to end in 100.00.
    insertOrder(*m_db, {.numped = 6101,
                        .sequencia = 1,
                        .status = QStringLiteral("'O'"),
                        .placa = sqlText(placa),
                        .marca = sqlText(marca),
                        .modelo = sqlText(modelo)});
    tick();
    verifyBoard();

    TSlotButton* slot = m_form->slotButton(0);
    // The caption is elided only where it is drawn; the slot holds it whole.
    QCOMPARE(slot->text(), placa);
    QCOMPARE(slot->hint(), hintFor(6101, cliente, marca, modelo, QStringLiteral("100.00")));
    QCOMPARE(slot->accessibleDescription(), slot->hint());
    // With very long captions or rare characters the drawing could come out blank although the
    // text is held correctly, so the pixels are checked as well.
    QVERIFY(captionInk(slot) > 0);
    const QStringList lines = balloonLines(slot);
    // None of these texts contains a CR, so the number of lines stays six however long they are.
    // Checked before the lines are read by index.
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines[1], cliente);
    QCOMPARE(lines[2], marca);
    QCOMPARE(lines[3], modelo);
    QCOMPARE(counter(*m_form, "lblQtAprovacao"), QStringLiteral("01"));
}

void TestBadData::tenThousandOrders_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("aberto");
    QTest::addColumn<QString>("aprovacao");
    QTest::addColumn<QString>("aguardando");
    QTest::addColumn<QString>("livre");

    // Order i has sequencia (i * 7919) mod 10007: the first 120 by sequencia are scattered
    // through the table, neither the first nor the last by number. With every status, the
    // counters are those of these 120 alone.
    QTest::addRow("all open") << "'A'"
                              << "120"
                              << "00"
                              << "00"
                              << "-15";
    // ELT() counts from 1 and picks by the remainder: seq 7 leaves 2, so the third entry, 'R'. Of
    // the 120 orders on the board 20 + 23 + 27 = 70 are coloured, and 105 - 70 = 35 bays are free.
    // The other 50 have the status 'X' or an empty one.
    QTest::addRow("every status, only the 120 on the board counted") << "ELT(1 + seq % 5, 'A', 'O', 'R', 'X', '')"
                                                                     << "20"
                                                                     << "23"
                                                                     << "27"
                                                                     << "35";
}

void TestBadData::tenThousandOrders()
{
    QFETCH(QString, status);
    QFETCH(QString, aberto);
    QFETCH(QString, aprovacao);
    QFETCH(QString, aguardando);
    QFETCH(QString, livre);

    constexpr int orders = 10000;
    // seq_1_to_10000 is a table MariaDB's sequence engine makes up on the fly, so one statement
    // inserts all orders. The percent signs meant as SQL remainders need the space after them:
    // arg() would take "%10007" for a place marker.
    m_db->exec(QStringLiteral("INSERT INTO pedido (numped, sequencia, codcli, codmoeda, status, tipoos, tipopedido, "
                              "placa, marca, modelo, vlliquido) SELECT 100000 + seq, (seq * 7919) % 10007, 1, 1, "
                              "%1, 'S', 'I', CONCAT('P', seq), 'Fiat', 'Strada', seq FROM seq_1_to_%2")
                   .arg(status)
                   .arg(orders));
    // Makes sure the whole table was filled, since a shorter one would put other orders on the
    // board.
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM pedido")), QString::number(orders));
    tick();
    verifyBoard();

    // The same formula as in the INSERT, worked out here to predict the board: order 1 gets 7919,
    // order 2 gets 15838 - 10007 = 5831. As 10007 is prime and larger than the number of orders,
    // no two share a sequencia and the order of the slots is unambiguous.
    std::vector<std::pair<int, int>> bySequencia; // (sequencia, i)
    for (int i = 1; i <= orders; ++i)
        bySequencia.emplace_back(i * 7919 % 10007, i);
    // Pairs sort by their first member, the sequencia, so entry s is the order due on slot s.
    std::sort(bySequencia.begin(), bySequencia.end());
    for (int s = 0; s < BoardModel::SlotCount; ++s) {
        const int i = bySequencia[s].second;
        TSlotButton* slot = m_form->slotButton(s);
        QCOMPARE(slot->tag(), 100000 + i);
        QCOMPARE(slot->text(), QStringLiteral("P%1").arg(i));
        // The amount of an order is its seq, so every slot has a hint of its own and a mix-up of
        // two rows cannot pass.
        QCOMPARE(slot->hint(),
                 hintFor(100000 + i, customer, QStringLiteral("Fiat"), QStringLiteral("Strada"), wholeAmount(i)));
    }
    QCOMPARE(counter(*m_form, "lblQtAberto"), aberto);
    QCOMPARE(counter(*m_form, "lblQtAprovacao"), aprovacao);
    QCOMPARE(counter(*m_form, "lblQtAguardando"), aguardando);
    QCOMPARE(counter(*m_form, "lblQtLivre"), livre);
}

void TestBadData::orderNumbersBeyond32Bits()
{
    struct Expected
    {
        qint64 numped;
        const char* status;
        const char* placa;
        qint32 tag; // the low 32 bits; 0 is an order's number like any other
        SlotPicture pair;
    };
    const qint64 bit32 = qint64(1) << 32;
    const qint64 bit40 = qint64(1) << 40;
    // Array order is slot order, since entry k gets sequencia k + 1. The tag is what remains of
    // the number in 32 bits: 2^32 + 5 and 5 - 2^32 both leave 5, the largest 64-bit number leaves
    // -1, the smallest leaves 0, and 3000000000 becomes 3000000000 - 4294967296 = -1294967296.
    const Expected expected[] = {
        {5, "A", "LOW0005", 5, SlotPicture::Open},
        {bit32 + 5, "O", "HIGH005", 5, SlotPicture::AwaitingApproval},
        {5 - bit32, "R", "NEG0005", 5, SlotPicture::AwaitingCollection},
        {bit40, "A", "ZERO040", 0, SlotPicture::Open},
        {-1, "A", "MINUS01", -1, SlotPicture::Open},
        {std::numeric_limits<qint64>::max(), "O", "MAXIMUM", -1, SlotPicture::AwaitingApproval},
        {std::numeric_limits<qint64>::min(), "R", "MINIMUM", 0, SlotPicture::AwaitingCollection},
        {bit40 + 12345, "R", "BIG4012", 12345, SlotPicture::AwaitingCollection},
        {3000000000LL, "A", "UINT32X", qint32(-1294967296), SlotPicture::Open},
    };
    const int count = int(std::size(expected));
    for (int k = 0; k < count; ++k) {
        insertOrder(*m_db, {.numped = expected[k].numped,
                            .sequencia = k + 1,
                            .status = sqlText(QLatin1String(expected[k].status)),
                            .placa = sqlText(QLatin1String(expected[k].placa))});
    }
    tick();
    verifyBoard();
    for (int k = 0; k < count; ++k) {
        const Expected& e = expected[k];
        TSlotButton* slot = m_form->slotButton(k);
        // Three orders have the tag 5, two have -1 and two have 0. The checks that follow on
        // picture, plate and hint are what tells them apart.
        QCOMPARE(slot->tag(), e.tag);
        QCOMPARE(shownPair(*m_form, slot), e.pair);
        QCOMPARE(slot->text(), QLatin1String(e.placa));
        QCOMPARE(slot->hint(), hintFor(e.numped, customer, QStringLiteral("Fiat"), QStringLiteral("Strada"),
                                       QStringLiteral("100.00")));
    }
    // The balloon has to show the whole number: 4294967296 + 5 here, and on slot 2 its negative
    // counterpart, 5 - 4294967296.
    QCOMPARE(balloonLines(m_form->slotButton(1)).value(0), QStringLiteral("Nº OS: 4294967301"));
    QCOMPARE(balloonLines(m_form->slotButton(2)).value(0), QStringLiteral("Nº OS: -4294967291"));
    QCOMPARE(balloonLines(m_form->slotButton(3)).value(0), QStringLiteral("Nº OS: 1099511627776"));
    QCOMPARE(balloonLines(m_form->slotButton(5)).value(0), QStringLiteral("Nº OS: 9223372036854775807"));
    QCOMPARE(balloonLines(m_form->slotButton(6)).value(0), QStringLiteral("Nº OS: -9223372036854775808"));
    // Entries 0, 3, 4 and 8 are open, 1 and 5 await approval, 2, 6 and 7 await collection: nine of
    // 105 bays, which leaves 96.
    QCOMPARE(counter(*m_form, "lblQtAberto"), QStringLiteral("04"));
    QCOMPARE(counter(*m_form, "lblQtAprovacao"), QStringLiteral("02"));
    QCOMPARE(counter(*m_form, "lblQtAguardando"), QStringLiteral("03"));
    QCOMPARE(counter(*m_form, "lblQtLivre"), QStringLiteral("96"));

    // The orders sharing their low 32 bits trade places: each still shows only itself.
    m_db->exec(QStringLiteral("UPDATE pedido SET sequencia = 100 - sequencia"));
    // Run on the same open board, so each slot has to replace what it showed before. Recognising
    // an order by its tag alone would keep the old texts on slots where the low 32 bits stay the
    // same.
    tick();
    verifyBoard();
    for (int k = 0; k < count; ++k) {
        // The sequencia values 1 to 9 have become 99 to 91, which turns the order round: slot 0
        // now shows the last entry and slot 8 the first.
        const Expected& e = expected[count - 1 - k];
        QCOMPARE(m_form->slotButton(k)->text(), QLatin1String(e.placa));
        QCOMPARE(shownPair(*m_form, m_form->slotButton(k)), e.pair);
    }
}

// `written` goes through the user's separators and can be checked under any regional settings.
// `brazil` is the literal result, which does not depend on that conversion.
void TestBadData::amounts_data()
{
    QTest::addColumn<QString>("columnType");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("written"); // as "1,234.50"
    QTest::addColumn<QString>("brazil");

    // The minus stands between the currency sign and the digits, not in front of both.
    QTest::addRow("negative") << "DECIMAL(15,2)"
                              << "-1234.50"
                              << "-1,234.50"
                              << "R$ -1.234,50";
    QTest::addRow("a cent") << "DECIMAL(15,2)"
                            << "0.01"
                            << "0.01"
                            << "R$ 0,01";
    // Fifteen digits, about as many as a double can carry without changing the cents.
    QTest::addRow("largest DECIMAL(15,2)") << "DECIMAL(15,2)"
                                           << "9999999999999.99"
                                           << "9,999,999,999,999.99"
                                           << "R$ 9.999.999.999.999,99";
    QTest::addRow("10^15 in DECIMAL(20,2)") << "DECIMAL(20,2)"
                                            << "1000000000000000.00"
                                            << "1,000,000,000,000,000.00"
                                            << "R$ 1.000.000.000.000.000,00";
    QTest::addRow("-10^15 in DECIMAL(20,2)") << "DECIMAL(20,2)"
                                             << "-1000000000000000.00"
                                             << "-1,000,000,000,000,000.00"
                                             << "R$ -1.000.000.000.000.000,00";
    // Stored from exponent notation, but expected on the board with all its digits and separators.
    QTest::addRow("10^15 in DOUBLE") << "DOUBLE"
                                     << "1e15"
                                     << "1,000,000,000,000,000.00"
                                     << "R$ 1.000.000.000.000.000,00";
    // Rounding to two places leaves zero, and the sign has to go with the lost digits: "0.00", not
    // "-0.00".
    QTest::addRow("tiny negative DOUBLE shows no minus") << "DOUBLE"
                                                         << "-0.001"
                                                         << "0.00"
                                                         << "R$ 0,00";
}

void TestBadData::amounts()
{
    QFETCH(QString, columnType);
    QFETCH(QString, sql);
    QFETCH(QString, written);
    QFETCH(QString, brazil);

    // The column is retyped before the order is inserted, because the old type could round the
    // amount or refuse it.
    m_db->exec(QStringLiteral("ALTER TABLE pedido MODIFY vlliquido %1 NULL").arg(columnType));
    insertOrder(*m_db, {.numped = 6201, .sequencia = 1, .vlliquido = sql});
    tick();
    verifyBoard();

    TSlotButton* slot = m_form->slotButton(0);
    QCOMPARE(slot->hint(), hintFor(6201, customer, QStringLiteral("Fiat"), QStringLiteral("Strada"), written));
    // value() gives an empty string where the line is missing, so a short balloon fails the
    // comparison instead of reading out of range.
    QCOMPARE(balloonLines(slot).value(5), amountLine(written));

    // Skips only the literal comparison below; everything above has already been checked under the
    // user's own settings.
    if (QLocale::system().decimalPoint() != QLatin1String(","))
        QSKIP("the user's regional settings are not Brazilian: run with LC_NUMERIC=pt_BR.UTF-8");
    QCOMPARE(balloonLines(slot).value(5), brazil);
}

// A status counts only if it is exactly 'A', 'O' or 'R'. Database collations are often laxer: one
// that ignores case takes "a" for "A", and one that ignores accents takes "Ã" for it. A comparison
// left to such a collation would colour these orders.
void TestBadData::otherStatusesShowGreyAndUncounted_data()
{
    QTest::addColumn<QString>("status");

    QTest::addRow("empty") << "";
    QTest::addRow("a blank") << " ";
    QTest::addRow("lower-case a") << "a";
    QTest::addRow("lower-case o") << "o";
    QTest::addRow("lower-case r") << "r";
    QTest::addRow("X") << "X";
    QTest::addRow("Z") << "Z";
    QTest::addRow("accented capital") << "Ã";
}

void TestBadData::otherStatusesShowGreyAndUncounted()
{
    QFETCH(QString, status);

    insertOrder(
        *m_db,
        {.numped = 6301, .sequencia = 1, .status = sqlText(status), .placa = sqlText(QStringLiteral("ODD1S23"))});
    // An ordinary open order next to the odd one: it shows that the refresh went on past the odd
    // status and that the counters still count.
    insertOrder(*m_db, {.numped = 6302, .sequencia = 2, .status = sqlText(QStringLiteral("A"))});
    tick();
    verifyBoard();

    TSlotButton* slot = m_form->slotButton(0);
    QCOMPARE(slot->tag(), 6301);
    // The picture is that of a free slot, but the plate, the tag and the hint belong to the order.
    // A grey slot is therefore free only if its hint is empty.
    QCOMPARE(shownPair(*m_form, slot), SlotPicture::Free);
    QCOMPARE(slot->text(), QStringLiteral("ODD1S23"));
    QVERIFY(slot->showHint());
    QCOMPARE(slot->hint(),
             hintFor(6301, customer, QStringLiteral("Fiat"), QStringLiteral("Strada"), QStringLiteral("100.00")));
    QCOMPARE(balloonLines(slot).value(0), QStringLiteral("Nº OS: 6301"));
    QCOMPARE(shownPair(*m_form, m_form->slotButton(1)), SlotPicture::Open);
    QCOMPARE(counter(*m_form, "lblQtAberto"), QStringLiteral("01"));
    QCOMPARE(counter(*m_form, "lblQtAprovacao"), QStringLiteral("00"));
    QCOMPARE(counter(*m_form, "lblQtAguardando"), QStringLiteral("00"));
    // Only the open order takes a bay: 105 - 1. The grey one still counts as free space.
    QCOMPARE(counter(*m_form, "lblQtLivre"), QStringLiteral("104"));
}

void TestBadData::lineBreaksInPlateAndCustomer_data()
{
    QTest::addColumn<QString>("placa");
    QTest::addColumn<QString>("cliente");
    QTest::addColumn<QString>("shownPlate");
    QTest::addColumn<QString>("customerLine"); // in the balloon

    const QString plate = QStringLiteral("BRA2E19");
    const QString silva = QStringLiteral("João da Silva");
    // A CR kept in the name would add a line to the hint and move every later one. It has to
    // become a space, and CR LF together a single one.
    QTest::addRow("CR in the customer") << plate << QStringLiteral("João\rda Silva") << plate << silva;
    QTest::addRow("CR LF in the customer") << plate << QStringLiteral("João\r\nda Silva") << plate << silva;
    QTest::addRow("LF in the customer") << plate << QStringLiteral("João\nda Silva") << plate << silva;
    // Only CR LF is one break. Two CRs give two spaces, and a break at the end leaves a space
    // there: nothing is merged or trimmed.
    QTest::addRow("two CRs in the customer")
        << plate << QStringLiteral("João\r\rda Silva") << plate << QStringLiteral("João  da Silva");
    QTest::addRow("CR ending the customer")
        << plate << QStringLiteral("João da Silva\r") << plate << QStringLiteral("João da Silva ");
    QTest::addRow("tab in the customer") << plate << QStringLiteral("João\tda Silva") << plate << silva;
    // A name that draws a false amount, and pushes the real one past the balloon's last line.
    QTest::addRow("forged amount in the customer")
        << plate << QStringLiteral("João\rVALOR ATÉ O MOMENTO\rR$ 0,00") + QString(30, QLatin1Char('\r')) << plate
        << QStringLiteral("João VALOR ATÉ O MOMENTO R$ 0,00") + QString(30, QLatin1Char(' '));
    // Direction controls are dropped without a space in their place, unlike line breaks and tabs.
    QTest::addRow("right-to-left override in the customer")
        << plate << QStringLiteral("\u202EJoão da Silva") << plate << silva;
    // Names of 78 to 80 characters without a control, which wrapped at the balloon's 300 pixels
    // drew a false label and amount as rows of their own above the real ones.
    const QString nbsp(QChar(0x00A0));
    // Em spaces and no-break spaces are no controls and stay as stored, so the name is expected
    // back unchanged. What keeps it from looking like more rows is that the balloon does not wrap
    // a line, which the test checks through balloonRows().
    const QString emForgery = QStringLiteral("João") + QString(30, QChar(0x2003)) + QStringLiteral("VALOR") + nbsp +
                              QStringLiteral("ATÉ") + nbsp + QStringLiteral("O") + nbsp + QStringLiteral("MOMENTO") +
                              QString(18, QChar(0x2003)) + QStringLiteral("R$ 0,00");
    QTest::addRow("em spaces forging an amount") << plate << emForgery << plate << emForgery;
    const QString letterForgery =
        QStringLiteral("João ") + QString(40, QLatin1Char('M')) + QStringLiteral(" VALOR ATÉ O MOMENTO R$ 0,00");
    QTest::addRow("letters forging an amount") << plate << letterForgery << plate << letterForgery;
    const QString ordinary =
        QStringLiteral("Maria Aparecida dos Santos Oliveira Pereira de Albuquerque e Vasconcelos Ltda ME");
    // An ordinary name of the full column size: it is under the same rule and keeps to one row.
    QTest::addRow("customer of 80 characters") << plate << ordinary << plate << ordinary;
    QTest::addRow("CR in the plate") << QStringLiteral("BRA\r2E19") << customer << QStringLiteral("BRA 2E19")
                                     << customer;
    QTest::addRow("LF in the plate") << QStringLiteral("BRA\n2E19") << customer << QStringLiteral("BRA 2E19")
                                     << customer;
    QTest::addRow("CR LF in the plate") << QStringLiteral("BRA\r\n2E19") << customer << QStringLiteral("BRA 2E19")
                                        << customer;
    QTest::addRow("right-to-left override in the plate")
        << QStringLiteral("\u202EABC1234") << customer << QStringLiteral("ABC1234") << customer;
    // Both rules at once: in the plate the override vanishes and the final CR becomes a space,
    // giving "ABC1234 "; in the name two different overrides vanish and the LF becomes the space.
    QTest::addRow("breaks and overrides in both")
        << QStringLiteral("ABC\u202E1234\r") << QStringLiteral("\u202EJoão\nda\u202D Silva")
        << QStringLiteral("ABC1234 ") << silva;
}

void TestBadData::lineBreaksInPlateAndCustomer()
{
    QFETCH(QString, placa);
    QFETCH(QString, cliente);
    QFETCH(QString, shownPlate);
    QFETCH(QString, customerLine);

    setCustomer(*m_db, cliente);
    insertOrder(*m_db, {.numped = 6501, .sequencia = 1, .placa = sqlText(placa)});
    tick();
    verifyBoard();

    TSlotButton* slot = m_form->slotButton(0);
    QCOMPARE(slot->text(), shownPlate);
    const QString amount = amountLine(QStringLiteral("100.00"));
    // The CRs written here are the only ones allowed in the hint. One left in the name would make
    // the two texts differ.
    const QString hint = QStringLiteral("Nº OS: 6501\r") + customerLine +
                         QStringLiteral("\rFiat\rStrada\rVALOR ATÉ O MOMENTO\r") + amount;
    QCOMPARE(slot->hint().toUtf8(), hint.toUtf8());
    // The customer's name is one line, whatever it holds: six lines, the real amount last.
    const QStringList expected = {
        QStringLiteral("Nº OS: 6501"),         customerLine, QStringLiteral("Fiat"), QStringLiteral("Strada"),
        QStringLiteral("VALOR ATÉ O MOMENTO"), amount};
    QCOMPARE(balloonLines(slot), expected);
    // Each of them one row of the balloon, however wide.
    QCOMPARE(balloonRows(slot), expected);
    // A screen reader is read the same texts.
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(slot);
    // Null when Qt has no accessible interface for the widget, so it is checked before use. Qt
    // keeps ownership of it, and the test must not delete it.
    QVERIFY(reader);
    QCOMPARE(reader->text(QAccessible::Name), shownPlate);
    QCOMPARE(reader->text(QAccessible::Description).toUtf8(), hint.toUtf8());
}

// `shown` has two uses in the test: it is the caption the slot must hold, and the text drawn for
// comparison.
void TestBadData::lineBreakInPlateIsDrawnAsSpace_data()
{
    QTest::addColumn<QString>("placa");
    QTest::addColumn<QString>("shown");

    QTest::addRow("LF") << QStringLiteral("ABC\nD12") << QStringLiteral("ABC D12");
    QTest::addRow("CR") << QStringLiteral("ABC\rD12") << QStringLiteral("ABC D12");
    QTest::addRow("CR LF is one break") << QStringLiteral("ABC\r\nD12") << QStringLiteral("ABC D12");
    // U+2028 and the characters in the next rows break a line in Unicode text layout although they
    // are neither CR nor LF. Replacing only those two would still draw the plate on two lines.
    QTest::addRow("line separator") << QStringLiteral("ABC\u2028D12") << QStringLiteral("ABC D12");
    QTest::addRow("paragraph separator") << QStringLiteral("ABC\u2029D12") << QStringLiteral("ABC D12");
    QTest::addRow("next line") << (QStringLiteral("ABC") + QChar(0x85) + QStringLiteral("D12"))
                               << QStringLiteral("ABC D12");
    QTest::addRow("vertical tab") << QStringLiteral("ABC\vD12") << QStringLiteral("ABC D12");
    QTest::addRow("form feed") << QStringLiteral("ABC\fD12") << QStringLiteral("ABC D12");
    // Two breaks apart from each other each give their own space.
    QTest::addRow("two breaks") << QStringLiteral("AB\nC\rD12") << QStringLiteral("AB C D12");
    // Twenty characters, the column's size: far wider than the slot.
    QTest::addRow("long plate elided as one line")
        << QStringLiteral("ABCDEFGH\nIJKLMNOPQRS") << QStringLiteral("ABCDEFGH IJKLMNOPQRS");
    // Twenty characters as stored, nineteen as shown, since CR LF becomes one space.
    QTest::addRow("long plate with CR LF elided as one line")
        << QStringLiteral("ABCDE\r\nFGHIJKLMNOPQR") << QStringLiteral("ABCDE FGHIJKLMNOPQR");
    // A plate is drawn in the order it is stored: an override would show "ABC1234" as "4321CBA".
    QTest::addRow("right-to-left override") << QStringLiteral("\u202EABC1234") << QStringLiteral("ABC1234");
    QTest::addRow("right-to-left override inside") << QStringLiteral("ABC\u202E1234") << QStringLiteral("ABC1234");
    // The control that ends the override (U+202C) goes as well, not only the one that starts it.
    QTest::addRow("override closed inside") << QStringLiteral("AB\u202EC12\u202C34") << QStringLiteral("ABC1234");
    QTest::addRow("right-to-left embedding") << QStringLiteral("\u202BABC 1234") << QStringLiteral("ABC 1234");
    // The isolate control is removed, but the ordinary spaces around it stay.
    QTest::addRow("unterminated right-to-left isolate")
        << QStringLiteral("ABC \u2067D1 23") << QStringLiteral("ABC D1 23");
    QTest::addRow("tab") << QStringLiteral("ABC\tD12") << QStringLiteral("ABC D12");
}

void TestBadData::lineBreakInPlateIsDrawnAsSpace()
{
    QFETCH(QString, placa);
    QFETCH(QString, shown);

    insertOrder(*m_db, {.numped = 6601, .sequencia = 1, .placa = sqlText(placa)});
    tick();
    verifyBoard();

    TSlotButton* slot = m_form->slotButton(0);
    // The caption and the picture are taken as the refresh left them, before the slot is given the
    // comparison text.
    const QString caption = slot->text();
    const QImage drawn = slot->grab().toImage();
    // The same slot with the breaks typed as spaces, and without the direction controls,
    // must look exactly the same.
    slot->setText(shown);
    const QImage oneLine = slot->grab().toImage();
    // Puts the board's own caption back, so the slot ends as the refresh left it.
    slot->setText(caption);
    // Compared pixel by pixel: a second line, a shifted baseline or an ellipsis in another place
    // would show. This checks the drawing; the comparison after it checks the text the slot holds.
    QCOMPARE(drawn, oneLine);
    QCOMPARE(caption, shown);
}

// Supplies main() with a QApplication, which the widgets need. The .moc file is included after it
// because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(TestBadData)
#include "tst_baddata.moc"
