#pragma once

#include "BoardLayout.h"
#include "BoardModel.h"

#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QTime>
#include <QWidget>
#include <array>
#include <optional>
#include <vector>

class AnalogClock;
class BalloonHint;
class BevelPanel;
class BoardRefresh;
class DatabaseError;
class PictureBox;
class QLabel;
class QTimer;
class ShapeFrame;
class TSlotButton;

// The board's only window: the legend with its counters and clock on the left, the 120
// slots in eight rows on the right (on a wall screen: the legend, a live-or-stale mark and
// the clock in a band along the top, the slots under it). It owns every component it shows,
// and is the view of a BoardRefresh: it shows that refresh's model and presents its errors.
class TForm1 : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize DesignClientSize = BoardLayout::DesignClientSize;

    // As designed, in pixels; or filling the window, for a wall screen.
    enum class Mode
    {
        Design,
        Wall,
    };

    // Creates every component in the layout's order, arms Timer2 and runs FormCreate: the
    // view of `refresh`, which it does not own and which outlives it. Its model frees slots
    // as freedCaption(mode) says.
    explicit TForm1(BoardRefresh& refresh, Mode mode = Mode::Design, QWidget* parent = nullptr);
    ~TForm1() override;

    // What a freed slot shows in this mode: the refresh a window of it views is built with it.
    static BoardModel::FreedCaption freedCaption(Mode mode);

    // The slot at this place in slot order (0..119).
    TSlotButton* slotButton(int slotIndex) const { return m_slots[slotIndex]; }
    BoardRefresh& refresh() const { return m_refresh; }
    const BoardModel& model() const;
    // The board's refresh timer, the refresh's own.
    QTimer* timer1() const;
    QTimer* timer2() const { return Timer2; }
    AnalogClock* clock() const { return cxClock1; }
    // The error box of the last failed refresh, while it is open.
    QMessageBox* errorBox() const { return m_errorBox; }

    Mode mode() const { return m_mode; }
    // The layout the window stands in now.
    const BoardLayout& layout() const { return m_layout; }

    // The font of an error box on a wall screen laid out as `layout`: the balloon's size, so
    // that a board whose server is gone says so across the room.
    static QFont errorBoxFont(const BoardLayout& layout);

    // Marks the late orders on their slots and counts them in the legend ("ATRASADOS nn"),
    // and adds their dates to the balloon, from the next refresh on. Off as designed.
    void setOverdueMarks(bool on);
    bool overdueMarks() const { return m_overdue; }

    // The rest (or hover) picture of a picture pair, as the slots show it.
    QPixmap pairPicture(SlotPicture pair, bool hover) const;

public slots:
    // Resets every slot whose order number is not 0.
    void FormCreate();
    // Timer1's handler, the refresh's (BoardRefresh::Timer1Timer()): one refresh now. It
    // ends, from the event loop, with the board repainted or the error box shown, and
    // `refreshed`.
    void Timer1Timer();
    // Sets the clock to the current local time.
    void Timer2Timer();

signals:
    // After every refresh tick, with whether it succeeded, once the window shows its outcome.
    void refreshed(bool succeeded);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void createLegend();
    void createSlotArea();
    void createOverdueRow();
    void layOut();
    void drawPictures();
    static void setLabelText(QLabel* label, const QString& text);
    static void fitLabel(QLabel* label);
    void showModel();
    void showSlot(int slotIndex);
    void showRefreshFailed(const DatabaseError& error);
    void showRecovered();
    void reportTickError(const QString& message);
    // What the box says of a failed refresh: the message, as designed; on a wall screen the
    // error's kind in the user's language first, as the start-up box has it.
    QString tickErrorText(const DatabaseError& error) const;
    void closeErrorBox();
    QFont errorBoxFont() const { return errorBoxFont(m_layout); }
    void showMark();

    ShapeFrame* Shape1 = nullptr;
    QLabel* Label1 = nullptr;
    // By row of slotStatuses: the legend's pictures (`red`, `yellow`, `green`, `Grey`) and its
    // counters (`lblQtAberto`, `lblQtAprovacao`, `lblQtAguardando`, `lblQtLivre`).
    std::array<PictureBox*, slotStatuses.size()> m_legendPictures{};
    std::array<QLabel*, slotStatuses.size()> m_counterLabels{};
    AnalogClock* cxClock1 = nullptr;
    // The hover pictures' holders, `redP` to `GreyP`, by row of slotStatuses.
    std::array<PictureBox*, slotStatuses.size()> m_hoverPictures{};
    BevelPanel* Panel1 = nullptr;
    std::array<BevelPanel*, 8> m_rowPanels{};
    // The legend's components with their designed geometry and font, for the wall layout.
    struct LegendItem
    {
        QWidget* widget;
        BoardLayout::LegendPart part;
        int row; // of slotStatuses, for a row's parts
        bool bold;
    };
    std::vector<LegendItem> m_legend;
    // The late orders' row of the legend, with the late marks on: its badge and count.
    PictureBox* imgAtrasado = nullptr;
    QLabel* lblQtAtrasado = nullptr;
    bool m_overdue = false;
    // The live-or-stale mark, on a wall screen only.
    QLabel* lblAtualizado = nullptr;
    // The slots' pictures, [row of slotStatuses][hover], at the size the slots show them.
    std::array<std::array<QPixmap, 2>, slotStatuses.size()> m_pictures{};
    qreal m_picturesScale = 0;
    qreal m_picturesRatio = 0;
    std::array<TSlotButton*, BoardModel::SlotCount> m_slots{};
    // What each slot button was last given, so that a refresh touches only the slots that changed.
    std::array<std::optional<SlotState>, BoardModel::SlotCount> m_shown{};
    BalloonHint* RzBalloonHints1 = nullptr;
    QTimer* Timer2 = nullptr;

    BoardRefresh& m_refresh;
    Mode m_mode = Mode::Design;
    BoardLayout m_layout;
    QPointer<QMessageBox> m_errorBox;
};
