#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The slot pictures come in pairs: "red", "yellow", "green" and "Grey". Each pair has a
// rest picture (48 x 48) and a hover picture (32 x 32), each also drawn at twice the size.

// The resource path of a pair's picture, e.g. ":/cars/red.png", ":/cars/redP.png" when
// `hover`, with "@2x" before the extension when `devicePixelRatio` > 1; empty for an
// unknown pair name.
QString carPicturePath(const QString& pairName, bool hover, qreal devicePixelRatio = 1.0);

// The pair's picture for a screen of `devicePixelRatio`: the @2x picture, marked with a
// device pixel ratio of 2, when the ratio > 1, else the plain one; null for an unknown pair.
QPixmap loadCarPicture(const QString& pairName, bool hover, qreal devicePixelRatio);

// The pair's picture drawn afresh, `logicalPixels` square on a screen of `devicePixelRatio`
// (the pixmap has that many device pixels per logical one); null for an unknown pair or a
// size below one pixel. At 48 (rest) and 32 (hover) logical pixels it is the drawing that
// the loaded pictures hold.
QPixmap drawCarPicture(const QString& pairName, bool hover, qreal logicalPixels, qreal devicePixelRatio);

// The application icon, with every drawn size (16 to 256 pixels) added.
QIcon applicationIcon();
// The sizes of it that a window's title bar and a task bar show (16 to 64 pixels): a
// window keeps its icon's pictures for as long as it lives, and launchers and menus take
// the larger ones from the installed icon files instead.
QIcon applicationWindowIcon();
