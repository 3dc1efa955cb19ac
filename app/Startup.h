#pragma once

#include "ConnectionSettings.h"
#include "TForm1.h"

#include <QString>
#include <exception>

// How long the error box of a failed start stays up when no one dismisses it.
inline constexpr int StartupErrorBoxSeconds = 30;

// The text of the error box shown when the board cannot start: the error's kind and
// its message.
QString startupErrorText(const std::exception& error);

// Runs the board: creates the window (which connects to the database), shows it
// maximized (full screen, with the screen kept awake, in wall mode) and runs the event
// loop until it is closed. Returns the exit code: 0 after the window was closed, 1 after
// the error box when the window could not be created. `settings` are the defaults the
// option files override; tests point them elsewhere.
int runBoard(TForm1::Mode mode = TForm1::Mode::Design, const ConnectionSettings& settings = {});
