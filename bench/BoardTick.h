#pragma once

#include "TForm1.h"

#include <QEventLoop>
#include <QObject>

// Starts one refresh of the window (Timer1Timer()) and runs the event loop until it has
// ended, with `refreshed`. True when it refreshed, false when it failed. What the tick
// left posted (repaints, notifiers let go) is the caller's to run.
inline bool runBoardTick(TForm1& form)
{
    bool done = false;
    bool succeeded = false;
    QEventLoop loop;
    const auto connection = QObject::connect(&form, &TForm1::refreshed, &loop, [&](bool ok) {
        done = true;
        succeeded = ok;
        loop.quit();
    });
    form.Timer1Timer();
    if (!done)
        loop.exec();
    QObject::disconnect(connection);
    return succeeded;
}
