#pragma once

#include <QColor>
#include <QImage>

// The white sign a status car carries on its bonnet, so the status reads without colour.
enum class CarMark
{
    None,
    Spanner,
    QuestionMark,
    Tick,
};

// Draws the front view of a car, `pixels` square, in `colour` with `mark` on the bonnet,
// on a transparent background.
QImage drawCar(int pixels, const QColor& colour, CarMark mark);

// Draws the application icon, `pixels` square: the open-order car on a rounded tile.
QImage drawIcon(int pixels);
