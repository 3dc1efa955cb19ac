#pragma once

#include <QString>

// Where the program's answers that need no board go (the help, the version, a wrong
// option). On Linux, and on Windows where the program was started with its output
// redirected or from a console, to standard output or standard error. A Windows program
// started from Explorer, a shortcut or the Run entry has neither: there the text is shown
// in a message box, and the call returns once it is dismissed.

enum class AnswerStream
{
    Output, // the help and the version
    Error,  // what is wrong with the command line
};

void answer(AnswerStream stream, const QString& text);
