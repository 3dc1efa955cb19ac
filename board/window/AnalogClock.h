#pragma once

#include <QPixmap>
#include <QRegion>
#include <QTime>
#include <QWidget>

// A round wall clock face with hour, minute and second hands. It keeps no time itself:
// the window sets the time of day, once a second. The face, with the window's colour
// around it, is drawn once per size into a pixmap; a new second paints that pixmap and the
// hands, and the clock is opaque, so nothing behind it is painted again.
class AnalogClock : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QTime time READ time WRITE setTime)

public:
    // Hand directions in degrees clockwise from 12 o'clock.
    struct HandAngles
    {
        qreal hour = 0;
        qreal minute = 0;
        qreal second = 0;
    };

    explicit AnalogClock(QWidget* parent = nullptr);

    // The time shown, to the second; midnight until one is set.
    QTime time() const { return m_time; }
    // Shows `time` (its milliseconds dropped; an invalid time shows midnight); repaints only
    // when the shown second changes.
    void setTime(QTime time);

    // Where the hands point at `time`: the hour and minute hands move on smoothly between
    // the marks, the second hand jumps from second to second.
    static HandAngles handAngles(QTime time);

    QSize sizeHint() const override;

    // How many times the face has been drawn, for the checks that it is drawn only when
    // the clock's size or the screen changes.
    int faceDrawCount() const { return m_faceDraws; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // A hand on the logical 200 x 200 face: its reach behind the centre and in front of it,
    // and its width.
    struct HandShape
    {
        qreal tail, length, width;
    };
    static constexpr HandShape HourHand{10, 50, 8};
    static constexpr HandShape MinuteHand{12, 74, 5};
    static constexpr HandShape SecondHand{18, 82, 2};
    // The angles the hands are drawn at.
    struct Hands
    {
        qreal hour = 0;
        qreal minute = 0;
        qreal second = 0;
    };

    Hands hands(QTime time) const;
    // The face, and with it the cap over the hands' axis.
    const QPixmap& face();
    void drawCap(qreal ratio);
    // The face with the hour and minute hands at these angles.
    const QPixmap& layer(const Hands& shown);
    // Copies `parts` (in the clock's coordinates) of `source` to the same places.
    static void copyParts(QPainter& painter, const QPixmap& source, const QRegion& parts);
    // The clock's pixels per unit of the logical 200 x 200 face, and the face's centre.
    qreal unit() const;
    QPointF centre() const;
    void drawHand(QPainter& painter, qreal angle, const HandShape& hand, const QColor& color) const;
    // Where a hand at `angle` is drawn, with a margin for its antialiased edges.
    QRegion handRegion(qreal angle, const HandShape& hand) const;

    QTime m_time{0, 0};
    QPixmap m_face;
    QPixmap m_cap;
    QPointF m_capAt;
    QPixmap m_layer;
    qreal m_layerHour = -1;
    qreal m_layerMinute = -1;
    int m_faceDraws = 0;
};
