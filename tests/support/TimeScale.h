#pragma once

#include <QString>
#include <QtGlobal>
#include <limits>

// How many times longer the tests' waits for a result may be on this machine: 1, or
// SARTELO_TEST_TIME_SCALE where the tests run slower than the board itself would. The arm64
// build's tests run under qemu-user, an emulator that runs a program some times slower than
// the machine it is on (scripts/arm64/test.sh sets it). Only the waits for something to
// happen stretch; what a test measures of the board (its deadlines, its intervals) does not.
inline double testTimeScale()
{
    bool ok = false;
    const double scale = qEnvironmentVariable("SARTELO_TEST_TIME_SCALE").toDouble(&ok);
    return ok && scale >= 1 ? scale : 1;
}

// A wait of `ms` on this machine.
inline int scaledMs(qint64 ms)
{
    return int(qMin<qint64>(qint64(double(ms) * testTimeScale()), std::numeric_limits<int>::max()));
}
