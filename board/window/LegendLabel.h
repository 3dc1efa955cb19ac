#pragma once

#include <QLabel>

// A label of the legend. It draws as a QLabel does, but for a bold font whose bold face has the
// regular's strokes (see boldOverstrike): there it draws its text again a pixel further right,
// once per pixel of the overstrike, so that the text comes out bold.
class LegendLabel : public QLabel
{
    Q_OBJECT

public:
    explicit LegendLabel(const QString& text, QWidget* parent = nullptr);

    // How many pixels the text is drawn again; 0 where the font draws bold by itself.
    int overstrike() const { return m_overstrike; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void updateOverstrike();

    int m_overstrike = 0;
};
