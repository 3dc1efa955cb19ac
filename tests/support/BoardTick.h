#pragma once

#include "TForm1.h"
#include "TimeScale.h"

#include <QEventLoop>
#include <QObject>
#include <QTimer>

// How one refresh of the window went.
struct BoardTick
{
    bool ended = false;     // `refreshed` came within the time
    bool succeeded = false; // and said the refresh succeeded
    int refreshes = 0;      // how many times `refreshed` came
    // Timer1 was off while the refresh ran (or it had already ended when Timer1Timer() returned).
    bool timerOffMeanwhile = false;
};

// Starts one refresh of the window (Timer1Timer()) and runs the event loop until it has
// ended, with `refreshed`, or `timeoutMs` (scaledMs) have gone by. What the tick left posted
// (repaints, notifiers let go) is the caller's to run.
inline BoardTick runBoardTick(TForm1& form, int timeoutMs = 60000)
{
    BoardTick tick;
    QEventLoop loop;
    const auto connection = QObject::connect(&form, &TForm1::refreshed, &loop, [&](bool ok) {
        ++tick.refreshes;
        if (!tick.ended)
            tick.succeeded = ok;
        tick.ended = true;
        loop.quit();
    });
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    form.Timer1Timer();
    tick.timerOffMeanwhile = tick.ended || !form.timer1()->isActive();
    if (!tick.ended) {
        timeout.start(scaledMs(timeoutMs));
        loop.exec();
    }
    QObject::disconnect(connection);
    return tick;
}
