#pragma once

#include "CommandLine.h"

#include <QString>
#include <optional>

// Where the board would run on X11 and there is no X display to open, the display it
// would have opened (empty where DISPLAY is not set); else nothing. Qt itself would abort
// there. Other platforms are left to Qt: Windows always has a display, and Wayland or
// offscreen report for themselves.
std::optional<QString> missingDisplay(const CommandLine& options);

// The one line that says so, in the user's language, naming DISPLAY.
QString missingDisplayText(const QString& display);
