#include "TForm1.h"

#include "AnalogClock.h"
#include "ApplicationTitle.h"
#include "BalloonHint.h"
#include "BevelPanel.h"
#include "CarPictures.h"
#include "DatabaseError.h"
#include "OrderStatement.h"
#include "PictureBox.h"
#include "ShapeFrame.h"
#include "SlotTable.h"
#include "TSlotButton.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTime>
#include <QTimer>

namespace {

constexpr int Panel1Width = 962;
constexpr int RowPanelHeight = 67;
constexpr int SlotHeight = 65;

// The row panels' names, row 1 at the top.
constexpr std::array<const char*, SlotTable::RowCount> rowPanelNames = {"Panel2", "Panel3", "Panel6",  "Panel7",
                                                                        "Panel8", "Panel9", "Panel11", "Panel10"};

int slotWidth(int row, int column)
{
    return (row == 2 && column == 15) || (row == 3 && column == 6) ? 66 : 64;
}

QFont tahoma(int pointSize, bool bold = false)
{
    QFont font(QStringLiteral("Tahoma"), pointSize);
    font.setBold(bold);
    return font;
}

} // namespace

TForm1::TForm1(const ConnectionSettings& settings, QWidget* parent)
    : QWidget(parent)
    , UniConnection1(settings)
    , qryOS(UniConnection1)
{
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

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(5000);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(1000);
    connect(Timer2, &QTimer::timeout, this, &TForm1::Timer2Timer);

    // The connection is part of the window: no connection, no board.
    UniConnection1.open();

    Timer1->start();
    Timer2->start();
    FormCreate();
}

TForm1::~TForm1()
{
    Timer1->stop();
    Timer2->stop();
    qryOS.close();
    UniConnection1.close();
}

void TForm1::createLegend()
{
    auto label = [this](const char* name, const QString& text, QRect geometry, bool bold, Qt::Alignment alignment) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setFont(tahoma(8, bold));
        // The text sits on the label's bottom: with a font whose line is shorter than the
        // label, the accents on capitals (VISÃO, PÁTIO) then stay inside it.
        l->setAlignment(alignment | Qt::AlignBottom);
        l->setGeometry(geometry);
        fitLabel(l);
        return l;
    };
    auto pictureBox = [this](const char* name, const QPixmap& pixmap, QRect geometry) {
        auto* box = new PictureBox(this);
        box->setObjectName(QLatin1String(name));
        box->setPixmap(pixmap);
        box->setGeometry(geometry);
        return box;
    };
    const qreal ratio = devicePixelRatioF();
    const Qt::Alignment left = Qt::AlignLeft;
    const Qt::Alignment right = Qt::AlignRight;

    Shape1 = new ShapeFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(2, 3, 268, 146);
    Label1 = label("Label1", QStringLiteral("VISÃO GERAL DO PÁTIO"), {8, 8, 131, 13}, true, left);
    red = pictureBox("red", loadCarPicture(QStringLiteral("red"), false, ratio), {3, 28, 35, 35});
    lblQtAberto = label("lblQtAberto", QStringLiteral("000"), {39, 39, 21, 13}, true, right);
    lblAberto = label("lblAberto", QStringLiteral("EM ABERTO"), {63, 39, 57, 13}, false, left);
    yellow = pictureBox("yellow", loadCarPicture(QStringLiteral("yellow"), false, ratio), {3, 58, 35, 35});
    lblQtAprovacao = label("lblQtAprovacao", QStringLiteral("000"), {39, 69, 21, 13}, true, right);
    lblAprovacao =
        label("lblAprovacao", QStringLiteral("AGUARDANDO APROVAÇÃO DO CLIENTE"), {63, 69, 199, 13}, false, left);
    green = pictureBox("green", loadCarPicture(QStringLiteral("green"), false, ratio), {3, 88, 35, 35});
    lblQtAguardando = label("lblQtAguardando", QStringLiteral("000"), {39, 97, 21, 13}, true, right);
    lblRetirada = label("lblRetirada", QStringLiteral("AGUARDANDO RETIRADA"), {63, 97, 125, 13}, false, left);
    Grey = pictureBox("Grey", loadCarPicture(QStringLiteral("Grey"), false, ratio), {3, 116, 35, 35});
    lblQtLivre = label("lblQtLivre", QStringLiteral("000"), {39, 126, 21, 13}, true, right);
    lblLivre = label("lblLivre", QStringLiteral("LIVRE"), {63, 126, 28, 13}, false, left);

    cxClock1 = new AnalogClock(this);
    cxClock1->setObjectName(QStringLiteral("cxClock1"));
    cxClock1->setGeometry(272, 8, 130, 130);

    // The hover pictures' holders are never shown; the slots copy their pictures.
    redP = pictureBox("redP", loadCarPicture(QStringLiteral("red"), true, ratio), {0, 0, 35, 35});
    yellowP = pictureBox("yellowP", loadCarPicture(QStringLiteral("yellow"), true, ratio), {0, 0, 35, 35});
    greenP = pictureBox("greenP", loadCarPicture(QStringLiteral("green"), true, ratio), {0, 0, 35, 35});
    GreyP = pictureBox("GreyP", loadCarPicture(QStringLiteral("Grey"), true, ratio), {0, 0, 35, 35});
    for (PictureBox* holder : {redP, yellowP, greenP, GreyP})
        holder->setVisible(false);
}

void TForm1::createSlotArea()
{
    Panel1 = new BevelPanel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setBevel(BevelPanel::Bevel::Raised);
    Panel1->setColor(palette().color(QPalette::Button));
    alignPanel1();

    for (int row = 1; row <= SlotTable::RowCount; ++row) {
        auto* panel = new BevelPanel(Panel1);
        panel->setObjectName(QLatin1String(rowPanelNames[row - 1]));
        panel->setBevel(BevelPanel::Bevel::Lowered);
        panel->setColor(Qt::white);
        panel->setGeometry(1, 1 + (row - 1) * RowPanelHeight, Panel1Width - 2, RowPanelHeight);
        m_rowPanels[row - 1] = panel;

        // Aligned to the panel's left edge, column 1 first.
        std::array<int, SlotTable::ColumnCount + 1> left{};
        left[1] = 1;
        for (int column = 2; column <= SlotTable::ColumnCount; ++column)
            left[column] = left[column - 1] + slotWidth(row, column - 1);

        for (int i = (row - 1) * SlotTable::ColumnCount; i < row * SlotTable::ColumnCount; ++i) {
            const int column = SlotTable::column(i);
            auto* slot = new TSlotButton(panel);
            slot->setObjectName(QStringLiteral("Slot%1").arg(SlotTable::designNumber(i), 3, 10, QLatin1Char('0')));
            slot->setGeometry(left[column], 1, slotWidth(row, column), SlotHeight);
            m_slots[i] = slot;
            showSlot(i);
        }
    }
}

QPixmap TForm1::pairPicture(SlotPicture pair, bool hover) const
{
    switch (pair) {
    case SlotPicture::Red:
        return (hover ? redP : red)->pixmap();
    case SlotPicture::Yellow:
        return (hover ? yellowP : yellow)->pixmap();
    case SlotPicture::Green:
        return (hover ? greenP : green)->pixmap();
    case SlotPicture::Grey:
        break;
    }
    return (hover ? GreyP : Grey)->pixmap();
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    alignPanel1();
}

void TForm1::alignPanel1()
{
    // Aligned to the right edge, as high as the client area.
    Panel1->setGeometry(width() - Panel1Width, 0, Panel1Width, height());
}

void TForm1::FormCreate()
{
    m_model.resetNumberedSlots();
    showModel();
}

void TForm1::Timer1Timer()
{
    if (qryOS.isBusy())
        return;
    // Off for the whole tick, so that ticks never overlap and the passes see the whole result.
    Timer1->stop();
    qryOS.close();
    qryOS.replaceText(orderStatementLines());
    // The server is asked without blocking: the clock and the balloons go on meanwhile.
    qryOS.openAsync([this](std::exception_ptr error) { finishTick(error); });
}

void TForm1::finishTick(std::exception_ptr error)
{
    bool succeeded = false;
    try {
        if (error)
            std::rethrow_exception(error);
        m_model.applyRows(qryOS);
        showModel();
        closeErrorBox();
        succeeded = true;
    } catch (const DatabaseError& e) {
        reportTickError(e.message());
    } catch (const std::exception& e) {
        reportTickError(QString::fromLocal8Bit(e.what()));
    }
    // On again whatever happened, so that the board can never stop refreshing silently.
    Timer1->start();
    emit refreshed(succeeded);
}

void TForm1::Timer2Timer()
{
    cxClock1->setTime(QTime::currentTime());
}

void TForm1::showModel()
{
    // Only the slots whose state changed since they were last shown are touched at all.
    for (int i = 0; i < BoardModel::SlotCount; ++i) {
        if (!m_shown[i] || *m_shown[i] != m_model.slot(i))
            showSlot(i);
    }
    const BoardCounters& counters = m_model.counters();
    setLabelText(lblQtLivre, counters.lblQtLivre);
    setLabelText(lblQtAberto, counters.lblQtAberto);
    setLabelText(lblQtAguardando, counters.lblQtAguardando);
    setLabelText(lblQtAprovacao, counters.lblQtAprovacao);
}

void TForm1::showSlot(int slotIndex)
{
    // Each setter returns early when nothing changed, so an unchanged yard repaints nothing.
    const SlotState& state = m_model.slot(slotIndex);
    TSlotButton* slot = m_slots[slotIndex];
    slot->setTag(state.Tag);
    slot->setText(state.Caption);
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
    const int needed = label->fontMetrics().horizontalAdvance(label->text()) + 1;
    QRect geometry = label->geometry();
    if (needed <= geometry.width())
        return;
    if (label->alignment() & Qt::AlignRight)
        geometry.setLeft(geometry.right() - needed + 1);
    else
        geometry.setWidth(needed);
    label->setGeometry(geometry);
}

void TForm1::reportTickError(const QString& message)
{
    // One box at a time: later ticks go on refreshing while it is open, and only update it.
    if (m_errorBox) {
        if (m_errorBox->text() != message)
            m_errorBox->setText(message);
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Critical, applicationTitle(), message, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("ErrorBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    m_errorBox = box;
    box->show();
}

void TForm1::closeErrorBox()
{
    if (m_errorBox)
        m_errorBox->close();
}
