#include "OrderQuery.h"

#include "DatabaseError.h"
#include "MysqlHandles.h"
#include "OrderConnection.h"

#include <QEventLoop>
#include <cstring>
#include <new>
#include <utility>

namespace {

DatabaseError statementError(MYSQL* mysql)
{
    const unsigned int code = mysql_errno(mysql);
    return DatabaseError(DatabaseError::Kind::Statement, QString::fromUtf8(mysql_error(mysql)), code);
}

} // namespace

OrderResult::OrderResult(MysqlResult result)
    : m_result(std::move(result))
{
    MYSQL_RES* res = m_result.get();
    const unsigned int columnCount = mysql_num_fields(res);
    const MYSQL_FIELD* columns = mysql_fetch_fields(res);

    for (int f = 0; f < OrderFieldCount; ++f) {
        const FieldDefinition& field = orderFields[f];
        unsigned int found = columnCount;
        for (unsigned int c = 0; c < columnCount; ++c) {
            if (qstricmp(columns[c].name, field.column) == 0) {
                found = c;
                break;
            }
        }
        if (found == columnCount) {
            throw DatabaseError(DatabaseError::Kind::Field,
                                QStringLiteral("Field '%1' not found: the result has no column '%2'")
                                    .arg(QLatin1String(field.component), QLatin1String(field.column)));
        }
        const MYSQL_FIELD& column = columns[found];
        const QString mismatch = fieldTypeMismatch(field.kind, column.type, column.charsetnr);
        if (!mismatch.isEmpty()) {
            throw DatabaseError(DatabaseError::Kind::Field,
                                QStringLiteral("Field '%1': column '%2' is of an incompatible type (%3)")
                                    .arg(QLatin1String(field.component), QLatin1String(field.column), mismatch));
        }
        m_bindings[f] = {found, (column.flags & UNSIGNED_FLAG) != 0};
    }

    // The values themselves stay in the result's memory until it is freed; each row keeps
    // its lengths, since the library gives those of the row just fetched only. No value is
    // longer than the largest packet the protocol allows (1 GB), so 32 bits hold its length.
    m_rows.reserve(mysql_num_rows(res));
    while (MYSQL_ROW row = mysql_fetch_row(res)) {
        const unsigned long* lengths = mysql_fetch_lengths(res);
        RawRow& raw = m_rows.emplace_back();
        raw.values = row;
        for (int f = 0; f < OrderFieldCount; ++f)
            raw.lengths[f] = quint32(lengths[m_bindings[f].column]);
    }
}

FieldValue OrderResult::value(std::size_t row, int field) const
{
    const RawRow& raw = m_rows[row];
    return decodeField(orderFields[field].kind, raw.values[m_bindings[field].column], raw.lengths[field],
                       m_bindings[field].isUnsigned);
}

OrderRow OrderResult::row(std::size_t row) const
{
    OrderRow decoded;
    for (int f = 0; f < OrderFieldCount; ++f)
        decoded[f] = value(row, f);
    return decoded;
}

void OrderResult::appendRawKey(std::size_t row, std::span<const int> fields, QByteArray& key) const
{
    // Each value as a tag, its length and its bytes. The tags are letters, never the bytes 0
    // to 4 that start a decoded value's key (appendFieldKey), so that the two never meet.
    const RawRow& raw = m_rows[row];
    const qsizetype start = key.size();
    qsizetype size = start;
    for (const int field : fields)
        size += 1 + (raw.values[m_bindings[field].column] ? qsizetype(sizeof(quint64) + raw.lengths[field]) : 0);
    key.resize(size);
    char* out = key.data() + start;
    for (const int field : fields) {
        const char* data = raw.values[m_bindings[field].column];
        if (!data) {
            *out++ = 'n';
            continue;
        }
        *out++ = m_bindings[field].isUnsigned ? 'u' : 's';
        const quint64 length = raw.lengths[field];
        std::memcpy(out, &length, sizeof length);
        out += sizeof length;
        std::memcpy(out, data, raw.lengths[field]);
        out += raw.lengths[field];
    }
}

OrderQuery::OrderQuery(OrderConnection& connection)
    : m_connection(connection)
{
    // Precise: a coarse timer may give an open up as much as 5% before its deadline.
    m_deadline.setSingleShot(true);
    m_deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_deadline, &QTimer::timeout, &m_deadline, [this] { deadlinePassed(); });
    // Precise: the board is current within a tick of the server being reachable again only
    // if each fresh attempt starts on time, not up to 5% late.
    m_connectRetry.setSingleShot(true);
    m_connectRetry.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_connectRetry, &QTimer::timeout, &m_connectRetry, [this] { connectAsync(); });
}

void OrderQuery::close()
{
    m_rows = OrderResult();
    m_cursor = 0;
    m_open = false;
}

void OrderQuery::replaceText(const QStringList& lines)
{
    m_lines = lines;
}

void OrderQuery::open()
{
    // The asynchronous open, waited for: one way to the server, one rule for sending again.
    std::exception_ptr failure;
    bool done = false;
    QEventLoop loop;
    openAsync([&](std::exception_ptr error) {
        failure = error;
        done = true;
        loop.quit();
    });
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (failure)
        std::rethrow_exception(failure);
}

void OrderQuery::openAsync(std::function<void(std::exception_ptr)> done,
                           std::function<void(std::exception_ptr)> unreached)
{
    close();
    m_call.cancel();
    m_connectRetry.stop();
    m_done = std::move(done);
    m_unreached = std::move(unreached);
    m_deadlinePassed = false;
    startDeadline();
    m_reused = m_connection.isOpen();
    if (m_reused)
        sendAsync();
    else
        connectAsync();
}

void OrderQuery::connectAsync()
{
    // Each call starts a fresh attempt and drops the one under way, if any.
    if (const unsigned int seconds = m_connection.settings().connectRetrySeconds)
        m_connectRetry.start(int(seconds) * 1000);
    m_connection.openAsync(m_call, [this](std::exception_ptr error) {
        m_connectRetry.stop();
        if (error) {
            finishAsync(error);
            return;
        }
        if (std::exchange(m_deadlinePassed, false))
            startDeadline();
        sendAsync();
    });
}

void OrderQuery::sendAsync()
{
    MYSQL* mysql = m_connection.handle();
    m_statement = text().toUtf8();
    m_queryError = 0;
    const int status = mysql_real_query_start(&m_queryError, mysql, m_statement.constData(), m_statement.size());
    m_call.run(
        mysql, status, [this, mysql](int ready) { return mysql_real_query_cont(&m_queryError, mysql, ready); },
        [this, mysql] {
            if (m_queryError != 0)
                failAsync(statementError(mysql));
            else
                storeAsync();
        });
}

void OrderQuery::storeAsync()
{
    MYSQL* mysql = m_connection.handle();
    m_result = nullptr;
    const int status = mysql_store_result_start(&m_result, mysql);
    m_call.run(
        mysql, status, [this, mysql](int ready) { return mysql_store_result_cont(&m_result, mysql, ready); },
        [this, mysql] {
            MysqlResult result{std::exchange(m_result, nullptr)};
            if (!result) {
                if (mysql_errno(mysql) != 0)
                    failAsync(statementError(mysql));
                else
                    failAsync(DatabaseError(DatabaseError::Kind::Field,
                                            QStringLiteral("The statement returned no result set")));
                return;
            }
            try {
                m_rows = OrderResult(std::move(result));
            } catch (const DatabaseError& error) {
                failAsync(error);
                return;
            } catch (const std::bad_alloc&) {
                // From the event loop nothing may escape: the tick ends with its box instead.
                // The whole answer was read, so the connection stays in step.
                failAsync(DatabaseError(DatabaseError::Kind::Statement,
                                        QStringLiteral("Out of memory while reading the orders.")));
                return;
            }
            finishAsync(nullptr);
        });
}

void OrderQuery::failAsync(const DatabaseError& error)
{
    if (error.connectionLost()) {
        m_connection.close();
        if (m_reused && !m_call.timedOut()) {
            // A connection the server dropped since the last tick: connect again and send once more.
            // A server that stopped answering is another matter: that is reported at once.
            m_reused = false;
            connectAsync();
            return;
        }
    }
    finishAsync(std::make_exception_ptr(error));
}

void OrderQuery::startDeadline()
{
    if (const unsigned int seconds = m_connection.settings().answerDeadlineSeconds)
        m_deadline.start(int(seconds) * 1000);
}

void OrderQuery::deadlinePassed()
{
    if (!m_unreached || !m_connection.isConnecting()) {
        abandonAsync();
        return;
    }
    // The statement has not been sent, so nothing of it is under way on the server: the
    // caller hears of the deadline, and the connect goes on, a fresh attempt each retry
    // interval, so that the open ends soon after the server can be reached again.
    m_deadlinePassed = true;
    m_unreached(std::make_exception_ptr(DatabaseError::noAnswer(m_connection.settings().answerDeadlineSeconds)));
}

void OrderQuery::abandonAsync()
{
    // Whatever the library was waiting for, the connection is out of step: it goes.
    m_call.cancel();
    if (m_result)
        mysql_free_result(std::exchange(m_result, nullptr));
    m_connection.close();
    finishAsync(std::make_exception_ptr(DatabaseError::noAnswer(m_connection.settings().answerDeadlineSeconds)));
}

void OrderQuery::finishAsync(std::exception_ptr error)
{
    m_deadline.stop();
    m_connectRetry.stop();
    m_unreached = nullptr;
    m_deadlinePassed = false;
    if (!error) {
        m_cursor = 0;
        m_open = true;
    }
    auto done = std::move(m_done);
    m_done = nullptr;
    done(error);
}

void OrderQuery::first()
{
    m_cursor = 0;
}

void OrderQuery::next()
{
    if (m_cursor < m_rows.size())
        ++m_cursor;
}

bool OrderQuery::eof() const
{
    return m_cursor >= m_rows.size();
}

int OrderQuery::recordCount() const
{
    return int(m_rows.size());
}

FieldValue OrderQuery::value(const QString& column) const
{
    const int index = orderFieldIndex(column);
    if (index < 0 || m_cursor >= m_rows.size())
        return {};
    return m_rows.value(m_cursor, index);
}

FieldValue OrderQuery::fieldValue(int field) const
{
    if (field < 0 || field >= OrderFieldCount || m_cursor >= m_rows.size())
        return {};
    return m_rows.value(m_cursor, field);
}

void OrderQuery::appendRowKey(std::span<const int> fields, QByteArray& key) const
{
    if (m_cursor >= m_rows.size())
        return;
    m_rows.appendRawKey(m_cursor, fields, key);
}

std::vector<OrderRow> OrderQuery::rows() const
{
    std::vector<OrderRow> decoded;
    decoded.reserve(m_rows.size());
    for (std::size_t r = 0; r < m_rows.size(); ++r)
        decoded.push_back(m_rows.row(r));
    return decoded;
}

QString OrderQuery::asString(const QString& column) const
{
    return fieldAsString(value(column));
}

qint32 OrderQuery::asInteger(const QString& column) const
{
    return fieldAsInteger(value(column));
}

qint64 OrderQuery::asLargeInt(const QString& column) const
{
    return fieldAsLargeInt(value(column));
}

double OrderQuery::asFloat(const QString& column) const
{
    return fieldAsFloat(value(column));
}
