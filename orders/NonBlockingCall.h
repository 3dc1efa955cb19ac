#pragma once

#include "MysqlHandles.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <functional>
#include <memory>

// Drives one of the client library's non-blocking calls (the *_start / *_cont pairs)
// from Qt's event loop: it waits for what the library asks for (the connection's socket
// to become readable or writable, or the library's own time-out) and continues the call
// until it is complete. Nothing blocks the thread in between.
class NonBlockingCall : public QObject
{
    Q_OBJECT

public:
    // Continues the call with the events that happened; returns what *_cont returned.
    using Continue = std::function<int(int readyEvents)>;

    explicit NonBlockingCall(QObject* parent = nullptr);
    ~NonBlockingCall() override;

    // Goes on with a call whose *_start returned `status` on `mysql`; `done` runs once, from
    // the event loop, never inside run(): when `status` is already 0, at the loop's next turn.
    void run(MYSQL* mysql, int status, Continue next, std::function<void()> done);
    // Stops waiting; `done` will not run.
    void cancel();
    // cancel(), and no more watching of the socket: before the connection is closed. Otherwise
    // the socket's read notifier stays on from one call to the next, since switching it off
    // and on again costs the event loop a wake-up each time; a socket readable between two
    // calls (the server closed it) switches it off.
    void forgetSocket();
    bool isRunning() const { return static_cast<bool>(m_next); }
    // True when the last call came to its end through the library's time-out: the server
    // stopped answering, rather than answered or closed the connection.
    bool timedOut() const { return m_timedOut; }

private:
    void wait(int status);
    void watch(std::unique_ptr<QSocketNotifier>& notifier, qintptr socket, QSocketNotifier::Type type, int event,
               bool on);
    void wake(int readyEvents);
    void finish();

    MYSQL* m_mysql = nullptr;
    Continue m_next;
    std::function<void()> m_done;
    std::unique_ptr<QSocketNotifier> m_read;
    std::unique_ptr<QSocketNotifier> m_write;
    std::unique_ptr<QSocketNotifier> m_except;
    QTimer m_timeout;
    // The end of a call that was complete as it started, told at the event loop's next turn.
    QTimer m_finish;
    bool m_timedOut = false;
    // A call's `done` is running, from its notifier's signal.
    bool m_waking = false;
};
