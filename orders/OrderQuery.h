#pragma once

#include "MysqlHandles.h"
#include "NonBlockingCall.h"
#include "OrderCursor.h"
#include "OrderFields.h"

#include <QStringList>
#include <array>
#include <exception>
#include <functional>
#include <mysql.h>
#include <span>
#include <vector>

class DatabaseError;
class OrderConnection;

// One row of the open-order query: the 19 fields in the field list's order.
using OrderRow = std::array<FieldValue, OrderFieldCount>;

// A result of the open-order query with the field list bound to its columns. The rows
// stay as the client library received them; a value is decoded when it is read, so a
// refresh pays only for the columns it uses.
class OrderResult
{
public:
    OrderResult() = default;
    // Binds the field list to the result's columns by name. Throws DatabaseError naming
    // the column that is missing or of an incompatible type.
    explicit OrderResult(MysqlResult result);

    std::size_t size() const { return m_rows.size(); }
    // Field `field` (an index into the field list) of row `row`.
    FieldValue value(std::size_t row, int field) const;
    OrderRow row(std::size_t row) const;
    // Appends these fields of row `row` to `key` as the server sent them, with whether each
    // column is UNSIGNED: the same bytes from the same kind of column decode the same.
    void appendRawKey(std::size_t row, std::span<const int> fields, QByteArray& key) const;

private:
    struct Binding
    {
        unsigned int column = 0;
        bool isUnsigned = false;
    };
    // A row as the library holds it, and the length of each field's value: the lengths the
    // library gives are those of the row just fetched. 88 bytes a row, next to the
    // library's own copy of it.
    struct RawRow
    {
        MYSQL_ROW values;                             // by column; null for SQL NULL
        std::array<quint32, OrderFieldCount> lengths; // by field
    };

    MysqlResult m_result;
    std::array<Binding, OrderFieldCount> m_bindings{};
    std::vector<RawRow> m_rows;
};

// The open-order query `qryOS`: sends its text over the connection and holds the
// whole result until it is closed or opened again.
class OrderQuery : public OrderCursor
{
public:
    explicit OrderQuery(OrderConnection& connection);

    void close() override;
    void replaceText(const QStringList& lines) override;
    // Sends the text, receives the whole result and binds the field list by name: openAsync()
    // waited for in an event loop of its own. A connection that is closed, or that the server
    // dropped since the last use, is opened anew and the statement sent once more before
    // anything fails.
    void open() override;
    bool isOpen() const { return m_open; }
    // The same as open() without blocking the thread: `done` runs from the event loop
    // once the result is in (with no error) or the open failed (with its DatabaseError).
    // An open that has not ended within the settings' answer deadline, connect and retry
    // included, is abandoned with its connection and fails with DatabaseError::noAnswer.
    // A connect that has not ended after the settings' connectRetrySeconds is replaced by a
    // fresh one. With `unreached` given, an open still connecting at its deadline is not
    // abandoned: `unreached` runs with DatabaseError::noAnswer, the open goes on connecting,
    // and once connected its statement has a whole deadline of its own.
    void openAsync(std::function<void(std::exception_ptr)> done,
                   std::function<void(std::exception_ptr)> unreached = {}) override;
    // True while an openAsync() has not finished.
    bool isBusy() const override { return static_cast<bool>(m_done); }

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
    FieldValue fieldValue(int field) const override;
    void appendRowKey(std::span<const int> fields, QByteArray& key) const override;

    // The rows of the current result, in the server's order, every field decoded.
    std::vector<OrderRow> rows() const;

private:
    void connectAsync();
    void sendAsync();
    void storeAsync();
    void failAsync(const DatabaseError& error);
    void finishAsync(std::exception_ptr error);
    void startDeadline();
    void deadlinePassed();
    void abandonAsync();
    FieldValue value(const QString& column) const;

    OrderConnection& m_connection;
    QStringList m_lines;
    OrderResult m_rows;
    std::size_t m_cursor = 0;
    bool m_open = false;

    // The state of an openAsync() under way.
    NonBlockingCall m_call;
    QTimer m_deadline;
    QTimer m_connectRetry;
    std::function<void(std::exception_ptr)> m_done;
    std::function<void(std::exception_ptr)> m_unreached;
    bool m_deadlinePassed = false; // while connecting, with `unreached` told
    QByteArray m_statement;
    int m_queryError = 0;
    MYSQL_RES* m_result = nullptr;
    bool m_reused = false;
};
