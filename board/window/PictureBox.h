#pragma once

#include <QPixmap>
#include <QWidget>

// A box that draws a picture at its natural size, centred and cut to the box; a legend
// entry shows a 48 x 48 car in a 35 x 35 box this way.
class PictureBox : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QPixmap pixmap READ pixmap WRITE setPixmap)

public:
    explicit PictureBox(QWidget* parent = nullptr);

    // The picture drawn.
    QPixmap pixmap() const { return m_pixmap; }
    // Sets the picture; repaints only when it is a different pixmap.
    void setPixmap(const QPixmap& pixmap);

    // Where the picture is drawn: its size in device-independent pixels, centred in the box
    // (it may reach outside the box, which cuts it).
    QRect pictureRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_pixmap;
};
