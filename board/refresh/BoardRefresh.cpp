#include "BoardRefresh.h"

#include "DatabaseError.h"
#include "OrderCursor.h"

#include <QCoreApplication>
#include <QTimer>
#include <exception>

BoardRefresh::BoardRefresh(const ConnectionSettings& settings, BoardModel::FreedCaption freedCaption, QObject* parent)
    : BoardRefresh(settings, nullptr, freedCaption, parent)
{}

BoardRefresh::BoardRefresh(OrderSource& source, BoardModel::FreedCaption freedCaption, QObject* parent)
    : BoardRefresh(ConnectionSettings(), &source, freedCaption, parent)
{}

BoardRefresh::BoardRefresh(const ConnectionSettings& settings, OrderSource* source,
                           BoardModel::FreedCaption freedCaption, QObject* parent)
    : QObject(parent)
    , UniConnection1(settings)
    , m_fetch(UniConnection1)
    , m_source(source ? *source : m_fetch)
    , m_model(freedCaption)
{
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(DesignIntervalMs);
    connect(Timer1, &QTimer::timeout, this, &BoardRefresh::Timer1Timer);

    // A server that cannot be reached is told of at the deadline, and the tick goes on
    // connecting: the board is current a tick after the link or the name server is back,
    // rather than a tick after the next deadline.
    m_fetch.setConnectPastDeadline(true);
    connect(&m_source, &OrderSource::fetched, this, &BoardRefresh::finishTick);
    connect(&m_source, &OrderSource::failed, this, &BoardRefresh::failTick);
    connect(&m_source, &OrderSource::unreached, this, [this](const DatabaseError& error) {
        m_stale = true;
        emit refreshFailed(error);
    });
    connect(&m_fetch, &OrderFetch::warned, this, &BoardRefresh::warned);
}

BoardRefresh::~BoardRefresh()
{
    Timer1->stop();
    m_source.release();
    // The connection is closed by its own destructor, after the fetch's: a statement under
    // way is then ended on the server too, rather than left to run there.
}

void BoardRefresh::open()
{
    if (&m_source == &m_fetch)
        UniConnection1.open();
}

void BoardRefresh::start()
{
    Timer1->start();
}

int BoardRefresh::interval() const
{
    return Timer1->interval();
}

void BoardRefresh::setInterval(int milliseconds)
{
    Timer1->setInterval(milliseconds);
}

void BoardRefresh::resetNumberedSlots()
{
    m_model.resetNumberedSlots();
    emit yardChanged();
}

void BoardRefresh::Timer1Timer()
{
    if (m_source.isBusy())
        return;
    // Off for the whole tick, so that ticks never overlap and the passes see the whole result.
    // The server is asked without blocking: the clock and the balloons go on meanwhile.
    Timer1->stop();
    m_source.start();
}

void BoardRefresh::finishTick(OrderCursor& rows)
{
    try {
        m_model.applyRows(rows);
    } catch (const std::exception&) {
        // Out of memory, at worst: nothing may reach the event loop.
        failTick(
            DatabaseError(DatabaseError::Kind::Statement,
                          QCoreApplication::translate("DatabaseError", "Out of memory while reading the orders.")));
        return;
    }
    // UTC: the moment is kept, not shown, and reading the local time would look the time
    // zone up on every tick.
    m_lastRefresh = QDateTime::currentDateTimeUtc();
    const bool recovering = m_stale;
    m_stale = false;
    emit yardChanged();
    if (recovering)
        emit recovered();
    endTick(true);
}

void BoardRefresh::failTick(const DatabaseError& error)
{
    m_stale = true;
    emit refreshFailed(error);
    endTick(false);
}

void BoardRefresh::endTick(bool succeeded)
{
    // The model has taken from the rows all it shows and all the next tick is compared
    // with: the result is not kept until then next to it.
    m_source.release();
    // On again whatever happened, so that the board can never stop refreshing silently.
    Timer1->start();
    emit refreshed(succeeded);
}
