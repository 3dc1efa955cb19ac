#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// Starts a program of this build (the board, a test's helper): directly, or where the build's
// programs are another machine's (the arm64 build's, under qemu-user) through its emulator,
// which SARTELO_TEST_EMULATOR names with its first arguments (tests/CMakeLists.txt sets it).
// The process is the program's own either way: its id, its signals and its exit status.
inline void startBuildProgram(QProcess& process, const QString& program, const QStringList& arguments)
{
    QStringList command = qEnvironmentVariable("SARTELO_TEST_EMULATOR").split(u' ', Qt::SkipEmptyParts);
    if (command.isEmpty()) {
        process.start(program, arguments);
        return;
    }
    command << program << arguments;
    const QString emulator = command.takeFirst();
    process.start(emulator, command);
}
