#pragma once

#include <QColor>
#include <QImage>
#include <array>

// The white sign a status car carries on its bonnet, so the status reads without colour.
enum class CarMark
{
    None,
    Spanner,
    QuestionMark,
    Tick,
};

// One pair of status pictures: the car at rest and under the pointer, with its mark.
struct CarPair
{
    const char* name; // "red", "yellow", "green" or "Grey"
    QColor rest;
    QColor hover;
    CarMark mark;
};

// The four pairs, in the order red, yellow, green, Grey.
const std::array<CarPair, 4>& carPairs();

// Draws the front view of a car, `pixels` square, in `colour` with `mark` on the bonnet,
// on a transparent background.
QImage drawCar(int pixels, const QColor& colour, CarMark mark);

// Draws the application icon, `pixels` square: the open-order car on a rounded tile.
QImage drawIcon(int pixels);
