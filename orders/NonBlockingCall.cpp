#include "NonBlockingCall.h"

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

NonBlockingCall::~NonBlockingCall() = default;

namespace {

// A notifier may be the one whose signal is being delivered: switch it off now, delete it later.
void release(std::unique_ptr<QSocketNotifier>& notifier)
{
    if (notifier) {
        notifier->setEnabled(false);
        notifier.release()->deleteLater();
    }
}

} // namespace

void NonBlockingCall::run(MYSQL* mysql, int status, Continue next, std::function<void()> done)
{
    cancel();
    m_mysql = mysql;
    m_timedOut = false;
    m_next = std::move(next);
    m_done = std::move(done);
    // Whoever started the call hears of its end as it would of any other: from the event
    // loop, once what it was doing when it started the call is done.
    if (status == 0)
        m_finish.start();
    else
        wait(status);
}

void NonBlockingCall::cancel()
{
    m_finish.stop();
    m_timeout.stop();
    release(m_read);
    release(m_write);
    release(m_except);
    m_next = nullptr;
    m_done = nullptr;
}

void NonBlockingCall::wait(int status)
{
    const qintptr socket = static_cast<qintptr>(mysql_get_socket(m_mysql));
    auto notifier = [this, socket](QSocketNotifier::Type type, int event) {
        auto n = std::make_unique<QSocketNotifier>(socket, type);
        connect(n.get(), &QSocketNotifier::activated, this, [this, event] { wake(event); });
        return n;
    };
    m_read = status & MYSQL_WAIT_READ ? notifier(QSocketNotifier::Read, MYSQL_WAIT_READ) : nullptr;
    m_write = status & MYSQL_WAIT_WRITE ? notifier(QSocketNotifier::Write, MYSQL_WAIT_WRITE) : nullptr;
    m_except = status & MYSQL_WAIT_EXCEPT ? notifier(QSocketNotifier::Exception, MYSQL_WAIT_EXCEPT) : nullptr;
    if (status & MYSQL_WAIT_TIMEOUT)
        m_timeout.start(int(mysql_get_timeout_value_ms(m_mysql)));
    else
        m_timeout.stop();
}

void NonBlockingCall::wake(int readyEvents)
{
    // The notifiers go before the library runs again: it may close the socket or open another.
    m_timeout.stop();
    release(m_read);
    release(m_write);
    release(m_except);
    m_timedOut = readyEvents == MYSQL_WAIT_TIMEOUT;
    const int status = m_next(readyEvents);
    if (status != 0) {
        wait(status);
        return;
    }
    finish();
}

void NonBlockingCall::finish()
{
    auto done = std::move(m_done);
    m_next = nullptr;
    m_done = nullptr;
    done();
}
