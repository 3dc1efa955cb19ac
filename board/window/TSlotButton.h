#pragma once

#include <QAbstractButton>
#include <QPixmap>
#include <QString>
#include <utility>

// One slot of the yard board: a car picture above the plate, transparent at rest, with a
// warm gradient while the pointer is over it and a darker one while it is pressed.
// The hint is the button's tool tip; BalloonHint shows it only while showHint is true.
class TSlotButton : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(qint32 tag READ tag WRITE setTag)
    Q_PROPERTY(QString hint READ hint WRITE setHint)
    Q_PROPERTY(bool showHint READ showHint WRITE setShowHint)
    // The hint's lines are the order's fields, each one row of the balloon however long:
    // wrapped, a customer's name could push rows of its own making above the real ones.
    Q_PROPERTY(bool hintLinesWhole READ hintLinesWhole CONSTANT)
    Q_PROPERTY(QPixmap picture READ picture WRITE setPicture)
    Q_PROPERTY(QPixmap hotPicture READ hotPicture WRITE setHotPicture)

public:
    // The picture area above the caption is as tall as the rest picture.
    static constexpr int PictureAreaTop = 1;
    static constexpr int PictureAreaHeight = 48;

    explicit TSlotButton(QWidget* parent = nullptr);

    // The number of the order the slot stands for; never shown.
    qint32 tag() const { return m_tag; }
    // Sets the order number; repaints nothing.
    void setTag(qint32 tag) { m_tag = tag; }

    // The order's details shown in the balloon, one line per CR; also the tool tip and the
    // accessible description.
    QString hint() const { return m_hint; }
    // Sets the hint; does nothing when it is unchanged.
    void setHint(const QString& hint);

    // Whether the balloon shows the hint at all.
    bool showHint() const { return m_showHint; }
    // Sets whether the balloon shows the hint; does nothing when it is unchanged.
    void setShowHint(bool show);

    // Always true: BalloonHint never wraps a slot's hint lines.
    bool hintLinesWhole() const { return true; }

    // The picture shown at rest.
    QPixmap picture() const { return m_picture; }
    // Sets the rest picture; repaints only when it is a different pixmap.
    void setPicture(const QPixmap& picture);

    // The picture shown while the pointer is over the button or it is pressed.
    QPixmap hotPicture() const { return m_hotPicture; }
    // Sets the hover picture; repaints only when it is a different pixmap.
    void setHotPicture(const QPixmap& picture);

    // Whether the order on the slot is late: a clock badge on the car's upper right corner and
    // the caption framed in red, and the screen reader's name says so. Call it after setText().
    bool overdue() const { return m_overdue; }
    // Sets the late marks; repaints only when they changed.
    void setOverdue(bool overdue);
    // Where the clock badge is drawn: on the rest picture's upper right corner, at least as
    // high as the caption's capitals on a wall screen.
    QRect overdueBadgeRect() const;
    // Where the caption's red frame is drawn, round the caption's capitals.
    QRect overdueFrameRect() const;
    // How far a late order's caption is drawn above its area, so that its frame stays inside
    // the slot: 0 unless the caption reaches the slot's lower edge, as on a wall screen.
    int overdueCaptionLift() const;
    // The clock badge, filling the square `area`: a red disc in a white ring, with white hands.
    static void paintOverdueBadge(QPainter& painter, const QRectF& area);
    // The badge as a picture `side` pixels square, for the legend.
    static QPixmap overdueBadgePicture(int side, qreal devicePixelRatio);

    // Sets the caption's font; does nothing when the font already matches.
    void setCaptionFont(const QString& family, int pointSize, bool bold, bool italic, bool underline, bool strikeOut);

    // How many window pixels one design pixel of the slot's content is: its pictures are
    // drawn for that size by the window, and its caption's font, the picture area and the
    // margins follow it; the content stands centred in a slot taller than it. 1 as designed.
    qreal contentScale() const { return m_contentScale; }
    // Sets the content scale; repaints only when it changed.
    void setContentScale(qreal scale);

    // The caption font's pixel size on a wall screen, whatever its designed points; the caption
    // area is as high as its line and its margins follow the slot's width. 0 (as designed):
    // the designed points at the content scale.
    int captionPixels() const { return m_captionPixels; }
    // Sets the caption's pixel size; repaints only when it changed.
    void setCaptionPixels(int pixels);
    // The font the caption is drawn in: the caption font, and on a wall screen as much
    // smaller as a caption needs to fit its area whole.
    QFont shownCaptionFont() const;

    // Where the current picture is drawn: its natural size in device-independent pixels,
    // centred in the picture area.
    QRect pictureRect() const;
    // Where the caption is drawn, under the picture area.
    QRect captionRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // Whether the button shows its hot look: pointer over it or pressed.
    bool isHot() const { return isEnabled() && (m_hovered || isDown()); }
    const QPixmap& shownPicture() const { return isHot() && !m_hotPicture.isNull() ? m_hotPicture : m_picture; }
    void paintHotBackground(QPainter& painter) const;
    void setHovered(bool hovered);
    // The caption's red frame and how far the caption is lifted, for these metrics of its font.
    std::pair<QRect, int> overdueFrame(const QFontMetrics& metrics) const;
    void applyCaptionFont();
    int scaled(qreal designPixels) const;
    int contentHeight() const;
    int contentTop() const;

    qint32 m_tag = 0;
    QString m_hint;
    bool m_showHint = false;
    QPixmap m_picture;
    QPixmap m_hotPicture;
    bool m_hovered = false;
    bool m_overdue = false;
    qreal m_contentScale = 1.0;
    int m_captionPixels = 0;
    // The caption font as it was set, in design points.
    QString m_fontFamily;
    int m_fontPointSize = 0;
    bool m_fontBold = false;
    bool m_fontItalic = false;
    bool m_fontUnderline = false;
    bool m_fontStrikeOut = false;
};
