#pragma once

#include "ConnectionSettings.h"
#include "OptionFiles.h"
#include "TForm1.h"

#include <QString>
#include <exception>

// How long the error box of a failed start stays up when no one dismisses it.
inline constexpr int StartupErrorBoxSeconds = 30;

// The text of the error box shown when the board cannot start: the error's kind and
// its message.
QString startupErrorText(const std::exception& error);
// How many option files the start-up box names at most; a longer list is cut, with its count.
inline constexpr int MaxListedOptionFiles = 8;

// What a failed connect tried, after the error's text in the box: the servers, port, user
// and database the option files left as the client library uses them, the files and groups
// read (the first `listedFiles` of the files, and their count where there are more), and
// why the library read a file only in part. Never the password.
QString connectionTriedText(const OptionFilesRead& read, int listedFiles = MaxListedOptionFiles);
// The box's whole text: the error's, and for an error of the database what was tried.
QString startupErrorText(const std::exception& error, const OptionFilesRead& read,
                         int listedFiles = MaxListedOptionFiles);
// The warning when the file the password comes from may be read by other accounts than its
// owner's, naming the file and the cure (chmod 600 on Linux, the README's icacls line on
// Windows); empty when there is nothing to warn of.
QString readablePasswordWarning(const OptionFilesRead& read);
// That warning, where there is one, as one line on standard error.
void warnOfReadablePassword(const OptionFilesRead& read);
// One line on standard error for each option file the client library read only in part,
// saying why and how to mend it; the box of a failed start says the same.
void warnOfUnreadOptionFiles(const OptionFilesRead& read);

// Runs the board: connects its refresh to the database, creates the window on it, shows it
// maximized (full screen, with the screen kept awake, in wall mode) and runs the event
// loop until it is closed. Returns the exit code: 0 after the window was closed, 1 after
// the error box when the window could not be created. `settings` are the defaults the
// option files override; tests point them elsewhere. The box's text, and the warning of a
// password file that others may read, go to standard error as well. With `overdue` the board
// marks the late orders (TForm1::setOverdueMarks).
int runBoard(TForm1::Mode mode = TForm1::Mode::Design, const ConnectionSettings& settings = {}, bool overdue = false);
