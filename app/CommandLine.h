#pragma once

#include <QString>
#include <QStringList>

// What the command line asks for. The board's one option is --wall.
struct CommandLine
{
    bool wall = false;
    bool help = false;
    // Empty when the command line is understood; else what is wrong with it.
    QString error;
};

// Reads the arguments, the program's name first, as QCoreApplication::arguments() gives them.
CommandLine parseCommandLine(const QStringList& arguments);

// The usage text, ending with a line break.
QString commandLineUsage();
