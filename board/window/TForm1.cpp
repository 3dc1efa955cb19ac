#include "TForm1.h"

#include "AnalogClock.h"
#include "ApplicationTitle.h"
#include "BalloonHint.h"
#include "BevelPanel.h"
#include "BoardRefresh.h"
#include "BoardTexts.h"
#include "CarPictures.h"
#include "DatabaseError.h"
#include "ErrorLog.h"
#include "LegendLabel.h"
#include "PictureBox.h"
#include "ShapeFrame.h"
#include "SlotTable.h"
#include "TSlotButton.h"
#include "TahomaFont.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTime>
#include <QTimer>
#include <cmath>

namespace {

// The row panels' names, row 1 at the top.
constexpr std::array<const char*, SlotTable::RowCount> rowPanelNames = {"Panel2", "Panel3", "Panel6",  "Panel7",
                                                                        "Panel8", "Panel9", "Panel11", "Panel10"};

// The legend's counter and text labels, by row of slotStatuses; their texts are BoardTexts'.
struct LegendLabels
{
    const char* counter;
    const char* name;
};
constexpr std::array<LegendLabels, slotStatuses.size()> legendLabels = {{
    {"lblQtAberto", "lblAberto"},
    {"lblQtAprovacao", "lblAprovacao"},
    {"lblQtAguardando", "lblRetirada"},
    {"lblQtLivre", "lblLivre"},
}};
static_assert(BoardLayout::LegendDesignRows.size() == slotStatuses.size(), "a legend row for each status");

QFont tahoma(int pointSize, bool bold = false)
{
    QFont font(QStringLiteral("Tahoma"), pointSize);
    font.setBold(bold);
    return font;
}

} // namespace

TForm1::TForm1(BoardRefresh& refresh, Mode mode, QWidget* parent)
    : QWidget(parent)
    , m_refresh(refresh)
    , m_mode(mode)
    , m_layout(BoardLayout::design(DesignClientSize))
{
    Q_ASSERT_X(refresh.model().freedCaption() == freedCaption(mode), "TForm1", "a refresh built for another mode");
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Varvel Sistemas"));
    setWindowIcon(applicationWindowIcon());
    setFont(tahoma(8));
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);
    resize(DesignClientSize);

    // Every tool tip of the application is a balloon from here on.
    RzBalloonHints1 = new BalloonHint(this);
    RzBalloonHints1->setObjectName(QStringLiteral("RzBalloonHints1"));

    createLegend();
    createSlotArea();
    layOut();

    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(1000);
    connect(Timer2, &QTimer::timeout, this, &TForm1::Timer2Timer);

    connect(&m_refresh, &BoardRefresh::yardChanged, this, &TForm1::showModel);
    connect(&m_refresh, &BoardRefresh::refreshFailed, this, &TForm1::showRefreshFailed);
    connect(&m_refresh, &BoardRefresh::recovered, this, &TForm1::showRecovered);
    // Not worth a box: the board's own deadline still holds. For whoever keeps the log.
    connect(&m_refresh, &BoardRefresh::warned, this, [](const QString& text) { logWarningLine(text); });
    connect(&m_refresh, &BoardRefresh::refreshed, this, [this](bool succeeded) {
        showMark();
        emit refreshed(succeeded);
    });

    Timer2->start();
    FormCreate();
}

TForm1::~TForm1()
{
    Timer2->stop();
}

BoardModel::FreedCaption TForm1::freedCaption(Mode mode)
{
    return mode == Mode::Wall ? BoardModel::FreedCaption::SlotNumber : BoardModel::FreedCaption::LastPlate;
}

const BoardModel& TForm1::model() const
{
    return m_refresh.model();
}

QTimer* TForm1::timer1() const
{
    return m_refresh.timer1();
}

void TForm1::createLegend()
{
    using Part = BoardLayout::LegendPart;
    auto label = [this](const QString& name, const QString& text, QRect geometry, bool bold, Qt::Alignment alignment,
                        Part part, int row) {
        auto* l = new LegendLabel(text, this);
        l->setObjectName(name);
        l->setFont(tahoma(8, bold));
        // The text sits on the label's bottom: with a font whose line is shorter than the
        // label, the accents on capitals (VISÃO, PÁTIO) then stay inside it.
        l->setAlignment(alignment | Qt::AlignBottom);
        l->setGeometry(geometry);
        fitLabel(l);
        m_legend.push_back({l, part, row, bold});
        return l;
    };
    auto pictureBox = [this](const QString& name, QRect geometry, int row = -1) {
        auto* box = new PictureBox(this);
        box->setObjectName(name);
        box->setGeometry(geometry);
        if (row >= 0)
            m_legend.push_back({box, Part::Picture, row, false});
        else
            box->setVisible(false);
        return box;
    };
    const Qt::Alignment left = Qt::AlignLeft;
    const Qt::Alignment right = Qt::AlignRight;

    Shape1 = new ShapeFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(BoardLayout::Shape1DesignRect);
    m_legend.push_back({Shape1, Part::Frame, 0, false});
    Label1 = label(QStringLiteral("Label1"), QString::fromUtf8(BoardTexts::Title), BoardLayout::Label1DesignRect, true,
                   left, Part::Title, 0);
    // Each row: its picture, its counter and its text, the free bays last.
    for (std::size_t i = 0; i < slotStatuses.size(); ++i) {
        const BoardLayout::LegendRow& row = BoardLayout::LegendDesignRows[i];
        const int r = int(i);
        m_legendPictures[i] = pictureBox(QLatin1String(slotStatuses[i].pairName), row.picture, r);
        m_counterLabels[i] = label(QLatin1String(legendLabels[i].counter), model().counters().*slotStatuses[i].counter,
                                   row.counter, true, right, Part::Counter, r);
        label(QLatin1String(legendLabels[i].name), QString::fromUtf8(BoardTexts::Legend[i]), row.text, false, left,
              Part::Text, r);
    }
    // Whether the board is live, readable from across the room; a wall screen's alone.
    if (m_mode == Mode::Wall) {
        lblAtualizado = label(QStringLiteral("lblAtualizado"), QString(), QRect(), false, right, Part::Mark, 0);
        showMark();
    }

    cxClock1 = new AnalogClock(this);
    cxClock1->setObjectName(QStringLiteral("cxClock1"));
    cxClock1->setGeometry(m_layout.clock());

    // The hover pictures' holders are never shown; the slots copy their pictures.
    for (std::size_t i = 0; i < slotStatuses.size(); ++i)
        m_hoverPictures[i] =
            pictureBox(QLatin1String(slotStatuses[i].pairName) + QLatin1Char('P'), BoardLayout::HoverPictureDesignRect);
}

void TForm1::createOverdueRow()
{
    using Part = BoardLayout::LegendPart;
    const int row = BoardLayout::OverdueRow;
    imgAtrasado = new PictureBox(this);
    imgAtrasado->setObjectName(QStringLiteral("imgAtrasado"));
    m_legend.push_back({imgAtrasado, Part::Picture, row, false});
    auto label = [this, row](const QString& name, const QString& text, bool bold, Qt::Alignment alignment, Part part) {
        auto* l = new LegendLabel(text, this);
        l->setObjectName(name);
        l->setFont(tahoma(8, bold));
        l->setAlignment(alignment | Qt::AlignBottom);
        m_legend.push_back({l, part, row, bold});
        return l;
    };
    lblQtAtrasado =
        label(QStringLiteral("lblQtAtrasado"), model().counters().lblQtAtrasado, true, Qt::AlignRight, Part::Counter);
    label(QStringLiteral("lblAtrasado"), QString::fromUtf8(BoardTexts::Overdue), false, Qt::AlignLeft, Part::Text);
    for (QWidget* widget :
         {static_cast<QWidget*>(imgAtrasado), static_cast<QWidget*>(lblQtAtrasado), m_legend.back().widget})
        widget->show();
}

void TForm1::setOverdueMarks(bool on)
{
    if (on == m_overdue)
        return;
    m_overdue = on;
    m_refresh.setOverdueMarks(on);
    if (on && !lblQtAtrasado)
        createOverdueRow();
    for (const LegendItem& item : m_legend)
        if (item.row == BoardLayout::OverdueRow)
            item.widget->setVisible(on);
    // The legend is laid out anew, its badge drawn and every slot shown again.
    m_picturesScale = 0;
    m_shown.fill(std::nullopt);
    layOut();
}

void TForm1::createSlotArea()
{
    Panel1 = new BevelPanel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setBevel(BevelPanel::Bevel::Raised);
    Panel1->setColor(palette().color(QPalette::Button));

    for (int row = 1; row <= SlotTable::RowCount; ++row) {
        auto* panel = new BevelPanel(Panel1);
        panel->setObjectName(QLatin1String(rowPanelNames[row - 1]));
        panel->setBevel(BevelPanel::Bevel::Lowered);
        panel->setColor(Qt::white);
        m_rowPanels[row - 1] = panel;

        // Aligned to the panel's left edge, column 1 first.
        for (int i = (row - 1) * SlotTable::ColumnCount; i < row * SlotTable::ColumnCount; ++i) {
            auto* slot = new TSlotButton(panel);
            slot->setObjectName(QStringLiteral("Slot%1").arg(SlotTable::designNumber(i), 3, 10, QLatin1Char('0')));
            m_slots[i] = slot;
        }
    }
}

void TForm1::layOut()
{
    const qreal laidOutScale = m_layout.scale();
    m_layout = m_mode == Mode::Wall ? BoardLayout::wall(size(), m_overdue) : BoardLayout::design(size(), m_overdue);
    Panel1->setGeometry(m_layout.panel1());
    // As designed, only Panel1 follows the window, unless the design no longer fits it at the
    // scale it is drawn at.
    if (m_mode == Mode::Design && m_shown[0] && m_layout.scale() == laidOutScale)
        return;

    if (m_mode == Mode::Wall) {
        QFont formFont = font();
        formFont.setPixelSize(m_layout.fontPixels(BoardLayout::designPixelHeight(8)));
        setFont(formFont);
    }
    for (const LegendItem& item : m_legend) {
        item.widget->setGeometry(m_layout.legendRect(item.part, item.row));
        if (m_layout.legendPixels(item.part) <= 0)
            continue;
        QFont labelFont = tahoma(8, item.bold);
        auto* label = static_cast<QLabel*>(item.widget);
        if (m_mode == Mode::Wall) {
            labelFont.setPixelSize(m_layout.legendPixels(item.part));
        } else if (m_layout.scale() < 1.0) {
            // Drawn smaller than designed, a text's advances do not shrink quite in proportion
            // (they are hinted at their size): its font shrinks on until it fits the width its
            // label has, counts with three digits.
            labelFont.setPointSizeF(m_layout.designPoints(8));
            const QString widest = item.part == BoardLayout::LegendPart::Counter
                                       ? QString(BoardTexts::CounterDigits, QLatin1Char('0'))
                                       : label->text();
            while (labelFont.pointSizeF() > 1.0 &&
                   QFontMetrics(labelFont, label).horizontalAdvance(widest) + 1 > label->width())
                labelFont.setPointSizeF(labelFont.pointSizeF() * 0.96);
        }
        label->setFont(labelFont);
        fitLabel(label);
    }
    if (m_mode == Mode::Wall && m_errorBox)
        m_errorBox->setFont(errorBoxFont());
    cxClock1->setGeometry(m_layout.clock());
    for (int row = 1; row <= SlotTable::RowCount; ++row)
        m_rowPanels[row - 1]->setGeometry(m_layout.rowPanel(row));
    for (int i = 0; i < BoardModel::SlotCount; ++i) {
        m_slots[i]->setGeometry(m_layout.slot(i));
        m_slots[i]->setContentScale(m_layout.slotScale());
        m_slots[i]->setCaptionPixels(m_layout.captionPixels());
    }
    RzBalloonHints1->setScale(m_layout.balloonScale());

    const qreal ratio = devicePixelRatioF();
    if (m_layout.slotScale() != m_picturesScale || ratio != m_picturesRatio) {
        drawPictures();
        // Every slot takes the new pictures; the rest of what it shows is unchanged.
        m_shown.fill(std::nullopt);
    }
    showModel();
}

void TForm1::drawPictures()
{
    const qreal ratio = devicePixelRatioF();
    const qreal scale = m_layout.slotScale();
    for (std::size_t pair = 0; pair < slotStatuses.size(); ++pair) {
        const QString name = QLatin1String(slotStatuses[pair].pairName);
        for (bool hover : {false, true}) {
            // The committed pictures where they are drawn at their own size, for a ratio they
            // were drawn for; otherwise drawn for the size shown, never a stretched bitmap.
            m_pictures[pair][hover] = m_mode == Mode::Design && scale == 1.0 && (ratio == 1.0 || ratio == 2.0)
                                          ? loadCarPicture(name, hover, ratio)
                                          : drawCarPicture(name, hover, (hover ? 32 : 48) * scale, ratio);
        }
    }
    m_picturesScale = scale;
    m_picturesRatio = ratio;
    if (!m_legendPictures[0])
        return;
    const qreal legendPixels = m_layout.legendCarPixels();
    for (std::size_t pair = 0; pair < slotStatuses.size(); ++pair) {
        const QString name = QLatin1String(slotStatuses[pair].pairName);
        m_legendPictures[pair]->setPixmap(drawCarPicture(name, false, legendPixels, ratio));
        m_hoverPictures[pair]->setPixmap(m_pictures[pair][1]);
    }
    if (imgAtrasado)
        imgAtrasado->setPixmap(TSlotButton::overdueBadgePicture(int(legendPixels), ratio));
}

QPixmap TForm1::pairPicture(SlotPicture pair, bool hover) const
{
    return m_pictures[slotStatusIndex(pair)][hover];
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void TForm1::FormCreate()
{
    m_refresh.resetNumberedSlots();
}

void TForm1::Timer1Timer()
{
    m_refresh.Timer1Timer();
}

void TForm1::showRefreshFailed(const DatabaseError& error)
{
    reportTickError(tickErrorText(error));
}

void TForm1::showRecovered()
{
    closeErrorBox();
    // After a failure, the journal (on Windows the event log) is told as well that the
    // board is current again.
    logInformationLine(refreshRecoveredText());
}

void TForm1::Timer2Timer()
{
    cxClock1->setTime(QTime::currentTime());
}

void TForm1::showModel()
{
    // Only the slots whose state changed since they were last shown are touched at all.
    const BoardModel& shown = model();
    for (int i = 0; i < BoardModel::SlotCount; ++i) {
        if (!m_shown[i] || *m_shown[i] != shown.slot(i))
            showSlot(i);
    }
    for (std::size_t i = 0; i < slotStatuses.size(); ++i)
        setLabelText(m_counterLabels[i], shown.counters().*slotStatuses[i].counter);
    if (lblQtAtrasado)
        setLabelText(lblQtAtrasado, shown.counters().lblQtAtrasado);
}

void TForm1::showSlot(int slotIndex)
{
    // Each setter returns early when nothing changed, so an unchanged yard repaints nothing.
    const SlotState& state = model().slot(slotIndex);
    TSlotButton* slot = m_slots[slotIndex];
    slot->setTag(state.Tag);
    slot->setText(state.Caption);
    slot->setOverdue(state.Overdue);
    slot->setHint(state.Hint);
    slot->setShowHint(state.ShowHint);
    slot->setPicture(pairPicture(state.Picture, false));
    slot->setHotPicture(pairPicture(state.Picture, true));
    slot->setCaptionFont(state.FontName, state.FontSize, state.FontBold, state.FontItalic, state.FontUnderline,
                         state.FontStrikeOut);
    m_shown[slotIndex] = state;
}

void TForm1::setLabelText(QLabel* label, const QString& text)
{
    if (label->text() == text)
        return;
    label->setText(text);
    fitLabel(label);
}

void TForm1::fitLabel(QLabel* label)
{
    // Labels size themselves to their text, so that nothing is ever cut: wider only, never
    // narrower than designed, and a right-aligned label keeps its right edge.
    // Higher too, upwards, where its line or the accents on its capitals need it. At a
    // fractional device pixel ratio the metrics are the device's rounded to whole pixels of the
    // window, and the label's edge is rounded to the device's: a pixel more keeps the accents.
    const QFontMetrics metrics = label->fontMetrics();
    const int needed = metrics.horizontalAdvance(label->text()) + 1;
    const qreal ratio = label->devicePixelRatioF();
    const int rounding = ratio == std::floor(ratio) ? 0 : 1;
    // The accents rise as high as the window system's ascent, which Windows' hinted Tahoma
    // reaches over its capitals, above the font's own.
    const int neededHeight = std::max({metrics.height(), metrics.descent() - metrics.boundingRect(label->text()).top(),
                                       metrics.descent() + windowsAscent(label->font())}) +
                             rounding;
    QRect geometry = label->geometry();
    if (needed <= geometry.width() && neededHeight <= geometry.height())
        return;
    if (needed > geometry.width()) {
        if (label->alignment() & Qt::AlignRight)
            geometry.setLeft(geometry.right() - needed + 1);
        else
            geometry.setWidth(needed);
    }
    if (neededHeight > geometry.height())
        geometry.setTop(geometry.bottom() - neededHeight + 1);
    label->setGeometry(geometry);
}

void TForm1::reportTickError(const QString& message)
{
    showMark();
    // One box at a time: later ticks go on refreshing while it is open, and only update it.
    // Each text it shows goes to standard error as well, once.
    if (m_errorBox) {
        if (m_errorBox->text() != message) {
            m_errorBox->setText(message);
            logErrorLine(message);
        }
        return;
    }
    logErrorLine(message);
    auto* box = new QMessageBox(QMessageBox::Critical, applicationTitle(), message, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("ErrorBox"));
    // The message comes from the server: shown as it is, never read as markup.
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    if (m_mode == Mode::Wall)
        box->setFont(errorBoxFont());
    m_errorBox = box;
    box->show();
}

QString TForm1::tickErrorText(const DatabaseError& error) const
{
    if (m_mode == Mode::Wall)
        return error.kindName() + QStringLiteral(": ") + error.message();
    return error.message();
}

QFont TForm1::errorBoxFont(const BoardLayout& layout)
{
    QFont boxFont = tahoma(8);
    // Read from as far as the plates: its capitals at least as high as theirs, at the
    // captions' size (0 as designed).
    const int byBalloon = int(std::lround(BoardLayout::designPixelHeight(8) * layout.balloonScale()));
    boxFont.setPixelSize(std::max({1, byBalloon, layout.captionPixels()}));
    return boxFont;
}

void TForm1::showMark()
{
    if (!lblAtualizado)
        return;
    // Red for as long as what the board shows may be out of date: until its first refresh,
    // and from a failed refresh to the next one that succeeds.
    const std::optional<QDateTime>& last = m_refresh.lastRefresh();
    const bool stale = m_refresh.isStale();
    const bool red = stale || !last;
    const QColor colour = red ? QColor(Qt::red) : palette().color(QPalette::WindowText);
    if (lblAtualizado->palette().color(QPalette::WindowText) != colour) {
        QPalette markPalette = lblAtualizado->palette();
        markPalette.setColor(QPalette::WindowText, colour);
        lblAtualizado->setPalette(markPalette);
    }
    // Shown in the local time of now, whatever the time zone was when it was taken.
    setLabelText(lblAtualizado,
                 BoardTexts::markText(last ? std::optional<QTime>(last->toLocalTime().time()) : std::nullopt, stale));
}

void TForm1::closeErrorBox()
{
    if (m_errorBox)
        m_errorBox->close();
}
