#pragma once

#include "DatabaseError.h"
#include "OrderFetch.h"
#include "TimeScale.h"

#include <QEventLoop>
#include <QTimer>
#include <optional>

// Starts `fetch` and runs the event loop until it has ended, or `timeoutMs` (scaledMs) have gone by:
// the error it failed with, if any. A fetch still running then reads as an error saying so.
inline std::optional<DatabaseError> runFetch(OrderFetch& fetch, int timeoutMs = 30000)
{
    QEventLoop loop;
    std::optional<DatabaseError> failure;
    QObject::connect(&fetch, &OrderSource::fetched, &loop, &QEventLoop::quit);
    QObject::connect(&fetch, &OrderSource::failed, &loop, [&](const DatabaseError& error) {
        failure = error;
        loop.quit();
    });
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, [&] {
        failure = DatabaseError(DatabaseError::Kind::Connection, QStringLiteral("The fetch never ended."));
        loop.quit();
    });
    fetch.start();
    if (fetch.isBusy()) {
        timeout.start(scaledMs(timeoutMs));
        loop.exec();
    }
    return failure;
}
