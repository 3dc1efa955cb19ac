#include "NonBlockingCall.h"

#include <QPointer>
#include <QSocketNotifier>
#include <mysql.h>

NonBlockingCall::NonBlockingCall(QObject* parent)
    : QObject(parent)
{
    m_timeout.setSingleShot(true);
    // Precise: the library takes the wake-up for its time-out as the whole of it gone, and a
    // coarse timer may come as much as 5% early, before the board's own deadline of the same length.
    m_timeout.setTimerType(Qt::PreciseTimer);
    connect(&m_timeout, &QTimer::timeout, this, [this] { wake(MYSQL_WAIT_TIMEOUT); });
    // A zero timer rather than a posted event: the loop's next poll only stops waiting, and
    // nothing has to wake it up.
    m_finish.setSingleShot(true);
    m_finish.setInterval(0);
    connect(&m_finish, &QTimer::timeout, this, &NonBlockingCall::finish);
}

namespace {

// A notifier may be the one whose signal is being delivered: switch it off now, delete it later.
void release(std::unique_ptr<QSocketNotifier>& notifier)
{
    if (notifier) {
        notifier->setEnabled(false);
        notifier.release()->deleteLater();
    }
}

void pause(const std::unique_ptr<QSocketNotifier>& notifier)
{
    if (notifier)
        notifier->setEnabled(false);
}

} // namespace

NonBlockingCall::~NonBlockingCall()
{
    // Ended from the end of a call: its notifier's signal is still being delivered.
    if (m_waking) {
        release(m_read);
        release(m_write);
        release(m_except);
    }
}

void NonBlockingCall::run(MYSQL* mysql, int status, Continue next, std::function<void()> done)
{
    cancel();
    m_mysql = mysql;
    m_timedOut = false;
    m_done = std::move(done);
    // Whoever started the call hears of its end as it would of any other: from the event
    // loop, once what it was doing when it started the call is done. Meanwhile the call has
    // nothing to go on with: the socket readable before then is as between two calls.
    if (status == 0) {
        m_finish.start();
        return;
    }
    m_next = std::move(next);
    wait(status);
}

void NonBlockingCall::cancel()
{
    m_finish.stop();
    // The socket's read notifier stays on from one call to the next (forgetSocket()).
    m_timeout.stop();
    pause(m_write);
    pause(m_except);
    m_next = nullptr;
    m_done = nullptr;
}

void NonBlockingCall::forgetSocket()
{
    cancel();
    pause(m_read);
}

void NonBlockingCall::watch(std::unique_ptr<QSocketNotifier>& notifier, qintptr socket, QSocketNotifier::Type type,
                            int event, bool on)
{
    if (!on) {
        pause(notifier);
        return;
    }
    // Kept from one wait to the next, and from one call to the next on the same socket: each
    // notifier switched on or off, made or deleted costs the event loop a wake-up of its own.
    if (notifier && notifier->socket() != socket)
        release(notifier);
    if (!notifier) {
        notifier = std::make_unique<QSocketNotifier>(socket, type);
        connect(notifier.get(), &QSocketNotifier::activated, this, [this, event] { wake(event); });
    }
    notifier->setEnabled(true);
}

void NonBlockingCall::wait(int status)
{
    const qintptr socket = static_cast<qintptr>(mysql_get_socket(m_mysql));
    watch(m_read, socket, QSocketNotifier::Read, MYSQL_WAIT_READ, status & MYSQL_WAIT_READ);
    watch(m_write, socket, QSocketNotifier::Write, MYSQL_WAIT_WRITE, status & MYSQL_WAIT_WRITE);
    watch(m_except, socket, QSocketNotifier::Exception, MYSQL_WAIT_EXCEPT, status & MYSQL_WAIT_EXCEPT);
    if (status & MYSQL_WAIT_TIMEOUT)
        m_timeout.start(int(mysql_get_timeout_value_ms(m_mysql)));
    else
        m_timeout.stop();
}

void NonBlockingCall::wake(int readyEvents)
{
    if (!m_next) {
        // Readable between two calls: the server closed the connection, which the next call
        // finds out. Until then nothing is waited for on it.
        pause(m_read);
        return;
    }
    // The notifiers stay on while the library runs again: no event is delivered meanwhile,
    // and it mostly asks for the same again. wait() follows the socket where it closed it or
    // opened another.
    m_timeout.stop();
    m_timedOut = readyEvents == MYSQL_WAIT_TIMEOUT;
    const int status = m_next(readyEvents);
    if (status != 0) {
        wait(status);
        return;
    }
    pause(m_write);
    pause(m_except);
    finish();
}

void NonBlockingCall::finish()
{
    auto done = std::move(m_done);
    m_next = nullptr;
    m_done = nullptr;
    // `done` may end this object's owner, and this object with it.
    const QPointer<NonBlockingCall> self(this);
    m_waking = true;
    done();
    if (self)
        m_waking = false;
}
