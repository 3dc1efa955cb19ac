#pragma once

#include <QWidget>

// A rectangle in the button-face colour with a one-pixel black frame.
class ShapeFrame : public QWidget
{
    Q_OBJECT

public:
    explicit ShapeFrame(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
