#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// What the command line asks for. The board's own options are --wall, --overdue, --help and --version;
// Qt's own (-platform, -display…) are left to Qt.
struct CommandLine
{
    Q_DECLARE_TR_FUNCTIONS(CommandLine)

public:
    enum class Error
    {
        None,
        UnknownOption,      // an option that is neither the board's nor Qt's
        UnexpectedArgument, // the board takes no argument that is not an option
        MissingValue,       // one of Qt's options, with no value after it
    };

    bool wall = false;
    // Mark the late orders (--overdue).
    bool overdue = false;
    bool help = false;
    bool version = false;
    // The X display named with Qt's -display, empty where DISPLAY names it.
    QString display;
    // The platform named with Qt's -platform, empty where QT_QPA_PLATFORM or Qt's default names it.
    QString platform;
    Error error = Error::None;
    // The argument that is wrong, where one is.
    QString wrongArgument;

    // Whether the board is to be shown: nothing was asked that is answered without it.
    bool showsBoard() const { return !help && !version && error == Error::None; }
    // What is wrong with the command line, in one line, in the user's language; empty when nothing is.
    QString errorText() const;
};

// Reads the arguments, the program's name first, before any application object exists
// (QCoreApplication::arguments() gives the same list, less the options Qt has taken).
CommandLine parseCommandLine(const QStringList& arguments);

// The same, from main()'s arguments.
CommandLine parseCommandLine(int argc, const char* const* argv);

// The usage text, in the user's language, ending with a line break.
QString commandLineUsage();

// "Sartelo VERSION", the project's version, ending with a line break.
QString versionText();
