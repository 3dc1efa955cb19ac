#pragma once

#include <QColor>
#include <QWidget>

// A flat panel with a one-pixel bevel around it: raised (light top and left, dark bottom and
// right), lowered (the other way round) or none. Its contents sit inside the bevel.
class BevelPanel : public QWidget
{
    Q_OBJECT

public:
    enum class Bevel
    {
        None,
        Raised,
        Lowered,
    };
    Q_ENUM(Bevel)

    explicit BevelPanel(QWidget* parent = nullptr);

    // How the edge is drawn; raised by default.
    Bevel bevel() const { return m_bevel; }
    // Sets the edge; repaints only on change.
    void setBevel(Bevel bevel);

    // The fill inside the bevel; white by default.
    QColor color() const { return m_color; }
    // Sets the fill; repaints only on change.
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateMargins();

    Bevel m_bevel = Bevel::Raised;
    QColor m_color = Qt::white;
};
