#pragma once

#include "BoardModel.h"
#include "ConnectionSettings.h"
#include "OrderConnection.h"
#include "OrderFetch.h"

#include <QDateTime>
#include <QObject>
#include <optional>

class DatabaseError;
class OrderCursor;
class OrderSource;
class QTimer;

// The board's refresh: on every tick of `Timer1` it fetches the open orders and lays them on
// the board model. It owns the connection, the fetch, the model, `Timer1` with the refresh
// interval, and whether what the model shows is live or stale. It knows nothing of widgets:
// the window shows the model and presents the errors it signals.
class BoardRefresh : public QObject
{
    Q_OBJECT

public:
    // How often the board asks for the orders: `Timer1`'s interval, as designed.
    static constexpr int DesignIntervalMs = 5000;

    // Refreshes from the database of `settings` through a connection of its own, which is
    // not opened yet (open()). Timer1 is off until start().
    explicit BoardRefresh(const ConnectionSettings& settings = {},
                          BoardModel::FreedCaption freedCaption = BoardModel::FreedCaption::LastPlate,
                          QObject* parent = nullptr);
    // Refreshes from `source`, which it does not own, in place of a fetch of its own; it
    // has no connection to open.
    explicit BoardRefresh(OrderSource& source,
                          BoardModel::FreedCaption freedCaption = BoardModel::FreedCaption::LastPlate,
                          QObject* parent = nullptr);
    ~BoardRefresh() override;

    // Connects to the database, the thread waiting: the start-up's step. Throws DatabaseError
    // when the connection cannot be opened, ConnectStopped when the board is ended meanwhile.
    // Does nothing for a refresh on another source.
    void open();
    // Switches Timer1 on: the first refresh comes an interval from now.
    void start();

    const BoardModel& model() const { return m_model; }
    // The late orders marked and counted on the model, from the next refresh on (--overdue).
    void setOverdueMarks(bool on) { m_model.setOverdueMarks(on); }
    // The refresh timer; its interval is the refresh interval.
    QTimer* timer1() const { return Timer1; }
    int interval() const;
    void setInterval(int milliseconds);

    // Whether a refresh has failed since the last one that succeeded.
    bool isStale() const { return m_stale; }
    // When the last refresh that succeeded ended, in UTC; none before the first.
    const std::optional<QDateTime>& lastRefresh() const { return m_lastRefresh; }
    // The window's creation step (FormCreate): resets every slot whose order number is not 0.
    void resetNumberedSlots();

public slots:
    // Starts one refresh of the board from the database; it ends, from the event loop, with
    // the model laid anew or `refreshFailed`, and `refreshed`. A refresh asked for while one
    // runs does not start.
    void Timer1Timer();

signals:
    // A refresh laid the yard's rows on the model: what it shows may have changed.
    void yardChanged();
    // A refresh failed, or has not reached the server by its deadline and goes on trying:
    // the model keeps what it showed, which is stale from now on.
    void refreshFailed(const DatabaseError& error);
    // A refresh succeeded after one that failed: the board is live again.
    void recovered();
    // Something to tell whoever runs the board that is no failure (OrderFetch::warned).
    void warned(const QString& text);
    // After every refresh, with whether it succeeded.
    void refreshed(bool succeeded);

private:
    BoardRefresh(const ConnectionSettings& settings, OrderSource* source, BoardModel::FreedCaption freedCaption,
                 QObject* parent);
    void finishTick(OrderCursor& rows);
    void failTick(const DatabaseError& error);
    void endTick(bool succeeded);

    // Before the fetch that uses it, and so destroyed after it.
    OrderConnection UniConnection1;
    OrderFetch m_fetch;
    // What each tick starts: m_fetch, unless the refresh was built on another source.
    OrderSource& m_source;
    BoardModel m_model;
    QTimer* Timer1 = nullptr;
    std::optional<QDateTime> m_lastRefresh;
    bool m_stale = false;
};
