#include "DatabaseError.h"
#include "FetchWait.h"
#include "OrderConnection.h"
#include "OrderFetch.h"
#include "OrderFixture.h"
#include "PrivateServer.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTest>
#include <mysql.h>
#include <optional>

namespace {

// The statement time limit and the id of the session behind the board's own handle, as
// that session tells them: "limit id".
QString limitAndId(OrderConnection& connection)
{
    MYSQL* mysql = connection.handle();
    if (!mysql)
        return QStringLiteral("closed");
    if (mysql_query(mysql, "SELECT @@SESSION.max_statement_time, CONNECTION_ID()") != 0)
        return QStringLiteral("error: ") + QString::fromUtf8(mysql_error(mysql));
    const MysqlResult result{mysql_store_result(mysql)};
    const MYSQL_ROW row = result ? mysql_fetch_row(result.get()) : nullptr;
    return row && row[0] && row[1] ? QStringLiteral("%1 %2").arg(QString::fromUtf8(row[0]), QString::fromUtf8(row[1]))
                                   : QString();
}

// The board's statements running on the server, by their first words; -1 when it cannot tell.
int boardStatements(const PrivateServer& server)
{
    bool ok = false;
    const int count = server
                          .query(QStringLiteral("SELECT COUNT(*) FROM information_schema.processlist "
                                                "WHERE info LIKE 'select pedido.vlliquido,%' AND command = 'Query'"))
                          .toInt(&ok);
    return ok ? count : -1;
}

// `pedido` as a view that takes 6 s for its one row, longer than any deadline here, and back.
const QString slowPedido = QStringLiteral("USE tolmara;\nRENAME TABLE pedido TO pedido_rows;\n"
                                          "CREATE VIEW pedido AS SELECT * FROM pedido_rows WHERE SLEEP(6) = 0;\n");
const QString fastPedido = QStringLiteral("USE tolmara;\nDROP VIEW pedido;\nRENAME TABLE pedido_rows TO pedido;\n");

} // namespace

// The board's session on a server of the test's own: every session the board runs its
// statement on is one it set up itself, whatever an option file says of reconnecting; and
// a statement that is only slow is told apart from a link that broke.
class TestLiveSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everySessionSetUp_data();
    void everySessionSetUp();
    void slowOrBroken_data();
    void slowOrBroken();

private:
    PrivateServer m_server;
};

void TestLiveSession::initTestCase()
{
    QVERIFY(m_server.start({}));
    QVERIFY(m_server.createOrderDatabase());
    QVERIFY(m_server.sql(QStringLiteral("USE tolmara;\n") + orderInsert({.numped = 701, .sequencia = 1}) +
                         QStringLiteral(";\n")));
}

void TestLiveSession::everySessionSetUp_data()
{
    QTest::addColumn<QString>("loss"); // how the server loses the board's session between two fetches
    QTest::addRow("the server closes the idle session (wait_timeout = 3)") << "wait_timeout";
    QTest::addRow("the server restarted") << "restart";
}

void TestLiveSession::everySessionSetUp()
{
    // The option file asks the client library to reconnect by itself. A session it opened so
    // would run the board's statement without the time limit, under another id than the one
    // a kill names.
    QFETCH(QString, loss);
    if (loss == QLatin1String("wait_timeout"))
        QVERIFY(m_server.sql(QStringLiteral("SET GLOBAL wait_timeout = 3")));
    const auto restore = qScopeGuard([&] { m_server.sql(QStringLiteral("SET GLOBAL wait_timeout = DEFAULT")); });
    OrderConnection connection(PrivateServer::boardSettings(
        m_server.writeOptionFile(QStringLiteral("reconnect.cnf"), QStringLiteral("reconnect=1\n"))));
    OrderFetch fetch(connection);
    std::optional<DatabaseError> failure = runFetch(fetch);
    QVERIFY2(!failure, failure ? qPrintable(failure->message()) : "");
    const unsigned long first = connection.sessionId();
    QCOMPARE(limitAndId(connection), QStringLiteral("10.000000 %1").arg(first));

    if (loss == QLatin1String("wait_timeout")) {
        const QString listed =
            QStringLiteral("SELECT COUNT(*) FROM information_schema.processlist WHERE id = %1").arg(first);
        QVERIFY(QTest::qWaitFor([&] { return m_server.query(listed) == QLatin1String("0"); }, 10000));
    } else {
        QVERIFY(m_server.command(QStringLiteral("halt")));
        QVERIFY(m_server.command(QStringLiteral("restart")));
    }

    failure = runFetch(fetch);
    QVERIFY2(!failure, failure ? qPrintable(failure->message()) : "");
    QCOMPARE(fetch.result().recordCount(), 1);
    // The session the statement ran on has the board's whole set-up, and is the one a kill names.
    QCOMPARE(limitAndId(connection), QStringLiteral("10.000000 %1").arg(connection.sessionId()));
    if (loss == QLatin1String("wait_timeout"))
        QVERIFY(connection.sessionId() != first);
}

void TestLiveSession::slowOrBroken_data()
{
    QTest::addColumn<QString>("fault");    // what holds up or breaks the board's statement
    QTest::addColumn<bool>("kept");        // whether the fetch starts on a connection kept from before
    QTest::addColumn<uint>("readTimeout"); // the client library's, in seconds
    QTest::addColumn<uint>("deadline");    // the board's, in seconds
    QTest::addColumn<QString>("message");  // what the board reports

    const QString noAnswer = QStringLiteral("The server did not answer within 2 seconds.");
    // The read time-out equal to the deadline, as in the board's own settings (10 s each):
    // either may come first, and the server's own limit at the same moment.
    QTest::addRow("a slow statement") << "slow" << true << 2u << 2u << noAnswer;
    QTest::addRow("a wait on LOCK TABLES pedido WRITE") << "lock" << true << 2u << 2u << noAnswer;
    QTest::addRow("a wait on LOCK TABLES, on a new connection") << "lock" << false << 2u << 2u << noAnswer;
    // The read time-out first, always.
    QTest::addRow("a wait on LOCK TABLES, a deadline of 3 s") << "lock" << true << 2u << 3u << noAnswer;
    // Killed long before either time-out.
    QTest::addRow("the server killed during the statement")
        << "killed" << false << 5u << 5u << QStringLiteral("Lost connection to server during query");
}

void TestLiveSession::slowOrBroken()
{
    QFETCH(QString, fault);
    QFETCH(bool, kept);
    QFETCH(uint, readTimeout);
    QFETCH(uint, deadline);
    QFETCH(QString, message);
    ConnectionSettings settings = PrivateServer::boardSettings(m_server.writeOptionFile(QStringLiteral("board.cnf")));
    settings.readTimeoutSeconds = readTimeout;
    settings.answerDeadlineSeconds = deadline;

    const bool slow = fault != QLatin1String("lock");
    if (slow)
        QVERIFY(m_server.sql(slowPedido));
    const auto fast = qScopeGuard([&] {
        if (slow)
            m_server.sql(fastPedido);
    });
    // Another session's lock, held until the end of the row.
    OrderConnection holder(settings);
    if (fault == QLatin1String("lock")) {
        holder.open();
        QCOMPARE(mysql_query(holder.handle(), "LOCK TABLES pedido WRITE"), 0);
    }
    const auto restart = qScopeGuard([&] {
        if (fault == QLatin1String("killed"))
            m_server.command(QStringLiteral("restart"));
    });

    OrderConnection connection(settings);
    if (kept)
        connection.open();
    OrderFetch fetch(connection);
    std::optional<DatabaseError> failure;
    qint64 reportedMs = 0;
    QElapsedTimer clock;
    connect(&fetch, &OrderSource::failed, this, [&](const DatabaseError& error) {
        failure = error;
        reportedMs = clock.elapsed();
    });
    clock.start();
    fetch.start();
    if (fault == QLatin1String("killed")) {
        QVERIFY(QTest::qWaitFor([&] { return boardStatements(m_server) == 1; }, 2000));
        QVERIFY(m_server.command(QStringLiteral("kill")));
    }
    QVERIFY(QTest::qWaitFor([&] { return !fetch.isBusy(); }, int(deadline) * 1000 + 3000));
    QVERIFY(failure);
    QCOMPARE(failure->message(), message);
    if (fault == QLatin1String("killed")) {
        qInfo("reported %lld ms after the start", reportedMs);
        return;
    }
    // Given up, the statement is not left to run on the server, the lock still held.
    QVERIFY(QTest::qWaitFor([&] { return boardStatements(m_server) == 0; }, 1500));
    qInfo("reported %lld ms after the start; the statement gone from the server %lld ms after it", reportedMs,
          clock.elapsed());
}

QTEST_GUILESS_MAIN(TestLiveSession)
#include "tst_livesession.moc"
