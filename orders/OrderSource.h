#pragma once

#include "DatabaseError.h"
#include "OrderCursor.h"

#include <QObject>
#include <QStringList>

// Where a refresh gets the open orders from. A fetch is started, and it ends from the event
// loop with one signal: fetched() with the rows or failed() with the error, never by
// throwing. OrderFetch asks the database; tests hold rows in memory behind the same
// interface.
class OrderSource : public QObject
{
    Q_OBJECT

public:
    explicit OrderSource(QObject* parent = nullptr);

    // The statement each fetch sends: the board's twelve lines unless set otherwise.
    void setStatement(const QStringList& lines) { m_statement = lines; }
    const QStringList& statement() const { return m_statement; }

    // Starts one fetch. A start while a fetch runs does nothing: that one ends as it would.
    virtual void start() = 0;
    // True from start() until its fetched() or failed().
    virtual bool isBusy() const = 0;
    // Lets the rows of the last fetch go.
    virtual void release() = 0;

signals:
    // The rows of the fetch, valid until release() or the next start().
    void fetched(OrderCursor& rows);
    void failed(const DatabaseError& error);
    // A fetch that has not reached the server by its deadline, where it goes on trying:
    // the error it would have failed with. It still ends with fetched() or failed().
    void unreached(const DatabaseError& error);

private:
    QStringList m_statement;
};
