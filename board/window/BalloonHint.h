#pragma once

#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <vector>

class QHelpEvent;
class QPainterPath;
class QTextLayout;

// The application's tool tips, shown as a speech balloon whose tail points at the mouse.
// While it exists it answers every widget's tool tip request: a widget with a tool tip gets
// the balloon unless its "showHint" property (TSlotButton's, or a dynamic one) is false, and
// Qt's own tool tip never appears. The pointer resting on a widget brings its balloon whether
// or not the widget's window is active (has the keyboard focus). Lines longer than WrapWidth
// wrap, unless the widget's "hintLinesWhole" property (TSlotButton's, or a dynamic one) is
// true: then each line is one row, the balloon as wide as the longest up to the work area,
// and a line wider than that cut to end in "…". Create one per application,
// e.g. as a child of the main window. Where a second window makes one of its own (a board
// made beside another), the newest answers, and the one before answers again once it goes.
class BalloonHint : public QWidget
{
    Q_OBJECT

public:
    // The edge the tail leaves from: Bottom when the balloon sits above the point.
    enum class TailEdge
    {
        Bottom,
        Top,
    };
    // The corner the tail sits near: Left when the balloon reaches out to the right.
    enum class TailCorner
    {
        Left,
        Right,
    };
    struct Placement
    {
        QRect rect; // the window, tail included, in global coordinates
        TailEdge edge = TailEdge::Bottom;
        TailCorner corner = TailCorner::Left;
        bool operator==(const Placement&) const = default;
    };

    static constexpr int WrapWidth = 300;   // lines longer than this wrap, unless held whole
    static constexpr int MinimumWidth = 55; // the narrowest balloon
    static constexpr int TipInset = 10;     // the tail's tip from the balloon's near side
    static constexpr int TailHeight = 12;   // from the body's edge to the tip
    static constexpr int DefaultTimeout = 10000;
    // Text layout is slow on long lines without break points, and a window taller than the
    // window system allows loses its shape: what the balloon lays out is bounded.
    static constexpr int MaxLineLength = 500; // characters a line shows, its ellipsis included
    static constexpr int MaxLines = 20;       // lines shown, an ellipsis line for the rest included

    explicit BalloonHint(QWidget* parent = nullptr);
    ~BalloonHint() override;

    // The balloon answering the application's tool tips, the newest there is, or null when
    // there is none.
    static BalloonHint* current();

    // The text shown, as the widget's tool tip has it; empty while hidden.
    QString text() const { return m_text; }
    // The text's lines, one per line break (CR, CR LF or LF), trailing empty lines dropped.
    QStringList lines() const { return m_lines; }
    // How many rows the balloon shows, wrapped lines counted.
    int lineCount() const { return m_lineCount; }
    // The text of each row as laid out, top to bottom, cut lines with their "…".
    QStringList rows() const;
    // The widget whose tool tip is shown, or null while hidden.
    QWidget* target() const { return m_target; }
    // Where the balloon was placed when last shown.
    Placement placement() const { return m_placement; }

    // How long the balloon stays up without being hidden otherwise, in milliseconds.
    int timeout() const { return m_timeout; }
    // Sets the time-out for the balloons shown from now on.
    void setTimeout(int milliseconds);

    // How many screen pixels one design pixel of the balloon is: its font, wrap width,
    // padding and tail grow with it. 1 as designed.
    qreal scale() const { return m_scale; }
    // Sets the scale for the balloons shown from now on.
    void setScale(qreal scale);

    // Shows `text` for `target` with the tail at `globalPos`.
    void showBalloon(QWidget* target, const QString& text, const QPoint& globalPos);
    // Hides the balloon, if shown.
    void hideBalloon();

    // Where a balloon of `balloonSize` goes to point at `point`: above it (its lower edge on the
    // point's upper side) with its left edge TipInset left of the point; below it where there is
    // no room above in `workArea`, reaching out leftwards (right edge TipInset right of the
    // point) where there is no room on the right; where neither side fits, on the roomier one,
    // pushed back into the work area. `tipInset` is TipInset at the balloon's scale.
    static Placement place(const QSize& balloonSize, const QPoint& point, const QRect& workArea,
                           int tipInset = TipInset);
    // `text` split into the lines the balloon shows.
    static QStringList splitLines(const QString& text);
    // The lines as the balloon lays them out: a line longer than MaxLineLength cut to end in
    // "…", never inside a character, and past MaxLines - 1 lines one line "…" for the rest.
    static QStringList shownLines(const QStringList& lines);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showToolTipsWhenInactive(QWidget* window);
    bool answerToolTip(QWidget* widget, QHelpEvent* event);
    void rereadTarget();
    void layOutText();
    void placeAt(const QPoint& globalPos);
    QRect workAreaAt(const QPoint& globalPos) const;
    int scaled(int designPixels) const;
    QRectF bodyRect() const;
    QPainterPath outlinePath() const;
    void updateMask();

    QPointer<QWidget> m_target;
    QString m_text;
    QStringList m_lines;
    std::vector<std::unique_ptr<QTextLayout>> m_layouts;
    int m_lineCount = 0;
    QSize m_textSize;
    QPoint m_point;
    Placement m_placement;
    int m_timeout = DefaultTimeout;
    qreal m_scale = 1.0;
    QTimer m_hideTimer;
};
