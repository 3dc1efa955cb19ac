#pragma once

#include "TimeScale.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <algorithm>

// The next whole line a helper process prints within `timeoutMs` (scaledMs), without its end and the
// blanks around it; empty when none came in time or the process ended. A whole line only:
// its text and its end may come in writes of their own (they do where Python's output is
// unbuffered), and a line read before its end has come would leave the end to be read as
// a line of its own, one out of step with what was asked.
inline QByteArray readWholeLine(QProcess& process, int timeoutMs)
{
    QDeadlineTimer deadline(scaledMs(timeoutMs));
    while (!process.canReadLine()) {
        if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
            return {};
        process.waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 50)));
    }
    return process.readLine().trimmed();
}
