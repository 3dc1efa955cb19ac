#pragma once

#include <QString>

class QFont;

// Makes "Tahoma" available to the application and returns the family name to ask for.
// A Tahoma the system already has is used as is; otherwise the metric-compatible Tahoma of
// Debian's fonts-wine package is registered when installed; failing both, fontconfig's
// substitute for "Tahoma" answers. Call it once at start-up, after the QGuiApplication.
QString ensureTahoma();

// How many pixels a text in `font` is drawn again to the right (each pixel once) so that its
// strokes come out bold: 0 for a font that is not bold, or whose bold face has strokes of its
// own. The bold Tahoma of fonts-wine is bold only in the bitmaps it carries for 9 to 16 pixels,
// which only a renderer without anti-aliasing uses: its outlines, from which Qt draws, have the
// regular's strokes on the bold's wider advances. For it the regular stroke's width, at least 1,
// so that the strokes come out about twice as wide, as in the bitmaps.
int boldOverstrike(const QFont& font);
// The same in fractions of a pixel, for drawing it in device pixels: 0 where the font draws
// bold by itself.
qreal boldOverstrikeF(const QFont& font);

// How far over the baseline a line of `font` reaches as the window system lays it out: the
// ascent of the font's OS/2 table (usWinAscent) in whole pixels, which reaches over every
// glyph, the accents on capitals included, where the font's typographic ascent stops short of
// them (Windows' hinting draws Tahoma's accents on capitals higher still). Never less than
// Qt's own ascent.
int windowsAscent(const QFont& font);
