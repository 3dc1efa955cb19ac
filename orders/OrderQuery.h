#pragma once

#include "NonBlockingCall.h"
#include "OrderCursor.h"
#include "OrderFields.h"

#include <QStringList>
#include <array>
#include <exception>
#include <functional>
#include <mysql.h>
#include <vector>

class DatabaseError;
class OrderConnection;

// One row of the open-order query: the 19 fields in the field list's order.
using OrderRow = std::array<FieldValue, OrderFieldCount>;

// The open-order query `qryOS`: sends its text over the connection and holds the
// whole result, read into typed rows, until it is closed or opened again.
class OrderQuery : public OrderCursor
{
public:
    explicit OrderQuery(OrderConnection& connection);

    void close() override;
    void replaceText(const QStringList& lines) override;
    // Sends the text, receives the whole result and binds the field list by name.
    // A connection that is closed, or that the server dropped since the last use,
    // is opened anew and the statement sent once more before anything fails.
    void open() override;
    bool isOpen() const { return m_open; }
    // The same as open() without blocking the thread: `done` runs from the event loop
    // once the result is in (with no error) or the open failed (with its DatabaseError).
    void openAsync(std::function<void(std::exception_ptr)> done);
    // True while an openAsync() has not finished.
    bool isBusy() const { return static_cast<bool>(m_done); }

    // The statement as it goes to the server: the lines joined by CR LF.
    QString text() const { return m_lines.join(QStringLiteral("\r\n")); }

    void first() override;
    void next() override;
    bool eof() const override;
    int recordCount() const override;

    QString asString(const QString& column) const override;
    qint32 asInteger(const QString& column) const override;
    qint64 asLargeInt(const QString& column) const override;
    double asFloat(const QString& column) const override;

    // The rows of the current result, in the server's order.
    const std::vector<OrderRow>& rows() const { return m_rows; }

private:
    void execute();
    void connectAsync();
    void sendAsync();
    void storeAsync();
    void failAsync(const DatabaseError& error);
    void finishAsync(std::exception_ptr error);
    const FieldValue& value(const QString& column) const;

    OrderConnection& m_connection;
    QStringList m_lines;
    std::vector<OrderRow> m_rows;
    std::size_t m_cursor = 0;
    bool m_open = false;

    // The state of an openAsync() under way.
    NonBlockingCall m_call;
    std::function<void(std::exception_ptr)> m_done;
    QByteArray m_statement;
    int m_queryError = 0;
    MYSQL_RES* m_result = nullptr;
    bool m_reused = false;
};

// Binds the field list to a result's columns by name and reads all its rows.
// Throws DatabaseError naming the column that is missing or of the wrong type.
std::vector<OrderRow> readOrderRows(MYSQL_RES* result);
