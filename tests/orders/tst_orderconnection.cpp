/*
 * Opens the board's connection against a live test server and checks which settings take effect,
 * how failed logins are reported and that a connection can be opened again. The tests write an
 * option file into a temporary directory, point the settings at it, open, and then ask the server
 * through queryText() which user, database and character set it sees. initTestCase() has to
 * succeed first, since it fetches the server's port and password and creates the database the
 * others use. Failures arrive as DatabaseError, and its texts are searched for the passwords.
 */
#include "DatabaseError.h"
#include "OrderConnection.h"
#include "TestDatabase.h"

#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <mysql.h>
#include <optional>

namespace {

// Writes to the same name in the directory each time and replaces what was there, so a second call
// changes the settings behind a path already handed to a connection. The directory must live as
// long as that connection may still open, because the file is read at each open.
QString writeOptionFile(const QTemporaryDir& dir, const QString& text)
{
    const QString path = dir.filePath(QStringLiteral("my.cnf"));
    QFile file(path);
    // Ends the program because QFAIL returns without a value and so cannot be used in a function
    // that returns a string.
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(text.toUtf8());
    return path;
}

// Gives the first column of the first row. A failed statement comes back as text starting with
// "error: ", so the comparison in the test shows the server's message; NULL and an empty result
// both give an empty string.
QString queryText(OrderConnection& connection, const char* sql)
{
    MYSQL* mysql = connection.handle();
    if (mysql_query(mysql, sql) != 0)
        return QStringLiteral("error: ") + QString::fromUtf8(mysql_error(mysql));
    // The row points into this result, so its text is copied while the result is still held.
    MysqlResult result{mysql_store_result(mysql)};
    MYSQL_ROW row = mysql_fetch_row(result.get());
    return row && row[0] ? QString::fromUtf8(row[0]) : QString();
}

} // namespace

class TestOrderConnection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void defaults();
    void optionFileSettingsAreUsed();
    void optionGroupOfTheBoard();
    void unreachableServerFails();
    void refusedPasswordIsNeverShown();
    void missingDatabaseFails();
    void reopenAfterFailure();
    void closeIsHarmlessTwice();
    void loginPlugins_data();
    void loginPlugins();

private:
    QString m_password;
    QString m_port;
};

// When this fails, Qt Test runs none of the tests that follow.
void TestOrderConnection::initTestCase()
{
    if (!TestDatabase::available())
        QFAIL("no test server: run the tests through scripts/test.sh");
    m_password = TestDatabase::password();
    m_port = TestDatabase::port();
    // An empty password would be found in any message, and the checks that no message contains it
    // would fail for the wrong reason.
    QVERIFY(!m_password.isEmpty());
    QVERIFY(!m_port.isEmpty());
    TestDatabase db;
    db.createOrderDatabase();
}

// The other tests lean on these values wherever their option file is silent, for example tolmara
// as the database and root as the user.
void TestOrderConnection::defaults()
{
    const ConnectionSettings settings;
    QCOMPARE(settings.host, QStringLiteral("127.0.0.1"));
    QCOMPARE(settings.port, 3306u);
    QCOMPARE(settings.database, QStringLiteral("tolmara"));
    QCOMPARE(settings.user, QStringLiteral("root"));
    QCOMPARE(settings.connectTimeoutSeconds, 15u);
    QCOMPARE(settings.readTimeoutSeconds, 10u);
    QCOMPARE(settings.writeTimeoutSeconds, 10u);
    QCOMPARE(settings.characterSet, QStringLiteral("utf8mb4"));
    QCOMPARE(settings.optionGroup, QStringLiteral("sartelo"));
    QVERIFY(settings.optionFile.isEmpty());
}

void TestOrderConnection::optionFileSettingsAreUsed()
{
    // The file names only the port and the password: everything else is the board's default.
    QTemporaryDir dir;
    ConnectionSettings settings;
    // Both values go in with one call of arg(), so a percent sign in the password is not taken for
    // a place marker.
    settings.optionFile =
        writeOptionFile(dir, QStringLiteral("[client]\nport=%1\npassword=%2\n").arg(m_port, m_password));
    OrderConnection connection(settings);
    connection.open();
    QVERIFY(connection.isOpen());
    // The server answers with the account it matched, which shows that the user and host really
    // arrived there.
    QCOMPARE(queryText(connection, "SELECT CURRENT_USER()"), QStringLiteral("root@127.0.0.1"));
    QCOMPARE(queryText(connection, "SELECT DATABASE()"), QStringLiteral("tolmara"));
    QCOMPARE(queryText(connection, "SELECT @@character_set_client"), QStringLiteral("utf8mb4"));
    QCOMPARE(queryText(connection, "SELECT @@character_set_results"), QStringLiteral("utf8mb4"));
    // The library's description of the link shows that TCP was used, not a local socket.
    QVERIFY(
        QString::fromUtf8(mysql_get_host_info(connection.handle())).contains(QStringLiteral("127.0.0.1 via TCP/IP")));
    unsigned int port = 0;
    QVERIFY(mariadb_get_infov(connection.handle(), MARIADB_CONNECTION_PORT, &port) == 0);
    QCOMPARE(QString::number(port), m_port);
}

void TestOrderConnection::optionGroupOfTheBoard()
{
    // The [sartelo] group can point the board elsewhere and overrides [client].
    QTemporaryDir dir;
    ConnectionSettings settings;
    // Port 1 and the wrong password would each make the open fail, so its success shows that both
    // were overridden. The database mysql replaces the default set in the code.
    settings.optionFile = writeOptionFile(
        dir, QStringLiteral("[client]\nport=1\npassword=wrong\n[sartelo]\nport=%1\npassword=%2\ndatabase=mysql\n")
                 .arg(m_port, m_password));
    OrderConnection connection(settings);
    connection.open();
    QCOMPARE(queryText(connection, "SELECT DATABASE()"), QStringLiteral("mysql"));
}

void TestOrderConnection::unreachableServerFails()
{
    // A port nobody listens on: find one, then let it go.
    QTcpServer probe;
    // No port is asked for, so the system picks a free one; closing the probe then leaves a port
    // that refuses connections.
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 closedPort = probe.serverPort();
    probe.close();

    QTemporaryDir dir;
    ConnectionSettings settings;
    settings.optionFile =
        writeOptionFile(dir, QStringLiteral("[client]\nport=%1\npassword=%2\n").arg(closedPort).arg(m_password));
    OrderConnection connection(settings);
    try {
        connection.open();
        QFAIL("connected to a closed port");
    } catch (const DatabaseError& error) {
        QCOMPARE(error.kind(), DatabaseError::Kind::Connection);
        // 2002 is the client library's own code for a connection that could not be made; the
        // server had no part in it.
        QCOMPARE(error.code(), 2002u);
        QVERIFY2(error.message().contains(QStringLiteral("127.0.0.1")), qPrintable(error.message()));
        QVERIFY(!error.message().contains(m_password));
        QVERIFY(!QString::fromUtf8(error.what()).contains(m_password));
    }
    QVERIFY(!connection.isOpen());
}

void TestOrderConnection::refusedPasswordIsNeverShown()
{
    // The wrong password ends with the real one, so a message that repeated even its tail would be
    // caught.
    const QString wrong = QStringLiteral("Wr0ng-%1").arg(m_password);
    QTemporaryDir dir;
    ConnectionSettings settings;
    settings.optionFile = writeOptionFile(dir, QStringLiteral("[client]\nport=%1\npassword=%2\n").arg(m_port, wrong));
    OrderConnection connection(settings);
    try {
        connection.open();
        QFAIL("a wrong password was accepted");
    } catch (const DatabaseError& error) {
        // 1045 comes from the server, which was reached and denied the login.
        QCOMPARE(error.code(), 1045u);
        QVERIFY2(error.message().contains(QStringLiteral("Access denied")), qPrintable(error.message()));
        QVERIFY(!error.message().contains(wrong));
        QVERIFY(!error.message().contains(m_password));
        QVERIFY(!QString::fromUtf8(error.what()).contains(m_password));
        QVERIFY(!error.kindName().contains(m_password));
    }
}

void TestOrderConnection::missingDatabaseFails()
{
    QTemporaryDir dir;
    ConnectionSettings settings;
    // Set in the code, and it holds because the option file names no database.
    settings.database = QStringLiteral("no_such_yard");
    settings.optionFile =
        writeOptionFile(dir, QStringLiteral("[client]\nport=%1\npassword=%2\n").arg(m_port, m_password));
    OrderConnection connection(settings);
    try {
        connection.open();
        QFAIL("connected to a missing database");
    } catch (const DatabaseError& error) {
        // 1049 is the server's code for an unknown database; the login itself went through.
        QCOMPARE(error.code(), 1049u);
        QVERIFY2(error.message().contains(QStringLiteral("no_such_yard")), qPrintable(error.message()));
    }
}

void TestOrderConnection::reopenAfterFailure()
{
    // A failed connect must not leave the next attempt without its options.
    QTemporaryDir dir;
    ConnectionSettings settings;
    settings.optionFile = writeOptionFile(dir, QStringLiteral("[client]\nport=%1\npassword=bad\n").arg(m_port));
    OrderConnection failing(settings);
    // The same object is used for both attempts, so anything the failed one left behind would show
    // in the second.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, failing.open());
    writeOptionFile(dir, QStringLiteral("[client]\nport=%1\npassword=%2\n").arg(m_port, m_password));
    // The file was rewritten in between under the same path, so this also shows that open() reads
    // it afresh.
    failing.open();
    QCOMPARE(queryText(failing, "SELECT DATABASE()"), QStringLiteral("tolmara"));
}

void TestOrderConnection::closeIsHarmlessTwice()
{
    OrderConnection connection(TestDatabase::boardSettings());
    connection.open();
    connection.close();
    // The second call finds nothing open and must leave it at that.
    connection.close();
    QVERIFY(!connection.isOpen());
}

void TestOrderConnection::loginPlugins_data()
{
    QTest::addColumn<QString>("plugin");  // the account's authentication plugin on the server
    QTest::addColumn<QString>("created"); // how the account is created, its password given as %1
    QTest::addColumn<QString>("soname");  // the server plugin to install first, if any

    QTest::addRow("ed25519") << "ed25519"
                             << "IDENTIFIED VIA ed25519 USING PASSWORD('%1')"
                             << "auth_ed25519";
    QTest::addRow("native password") << "mysql_native_password"
                                     << "IDENTIFIED VIA mysql_native_password USING PASSWORD('%1')"
                                     << "";
}

void TestOrderConnection::loginPlugins()
{
    QFETCH(QString, plugin);
    QFETCH(QString, created);
    QFETCH(QString, soname);
    TestDatabase db;
    // Installing a plugin that is already there is an error, so the server is asked first; a
    // former run may have left it installed.
    if (!soname.isEmpty() &&
        db.scalar(
            QStringLiteral("SELECT COUNT(*) FROM information_schema.plugins WHERE plugin_name = '%1'").arg(plugin)) ==
            QLatin1String("0"))
        db.exec(QStringLiteral("INSTALL SONAME '%1'").arg(soname));
    const QString user = QStringLiteral("sartelo_login");
    const QString password = QStringLiteral("Pl-%1").arg(m_password);
    // The user is filled in before the two parts are joined, as both have a %1 and the second is
    // meant for the password.
    db.exec(QStringLiteral("CREATE OR REPLACE USER '%1'@'127.0.0.1' ").arg(user) + created.arg(password));
    // Drops the account however the test ends, since a failed check returns early. It is declared
    // after db and so runs while db still exists.
    auto dropUser = qScopeGuard([&] { db.exec(QStringLiteral("DROP USER IF EXISTS '%1'@'127.0.0.1'").arg(user)); });
    db.exec(QStringLiteral("GRANT SELECT ON tolmara.* TO '%1'@'127.0.0.1'").arg(user));
    // Confirms that the server stored the intended plugin; otherwise the logins below would prove
    // nothing about it.
    QCOMPARE(db.scalar(QStringLiteral("SELECT JSON_VALUE(priv, '$.plugin') FROM mysql.global_priv "
                                      "WHERE user = '%1' AND host = '127.0.0.1'")
                           .arg(user)),
             plugin);

    QTemporaryDir dir;
    ConnectionSettings settings;
    settings.optionFile =
        writeOptionFile(dir, QStringLiteral("[sartelo]\nport=%1\nuser=%2\npassword=%3\n").arg(m_port, user, password));
    OrderConnection connection(settings);
    connection.open();
    QCOMPARE(queryText(connection, "SELECT CURRENT_USER()"), user + QStringLiteral("@127.0.0.1"));

    // The board's reconnects go through the non-blocking connect: the same plugin there.
    QObject context;
    // Stays empty when the connect succeeds, so finished is needed to tell success from still
    // waiting.
    std::optional<DatabaseError> failure;
    bool finished = false;
    // The connection is still open from the blocking login. The callback writes to the locals
    // above, which live on while the wait below runs the event loop.
    connection.openAsync(&context, [&](const std::optional<DatabaseError>& error) {
        failure = error;
        finished = true;
    });
    QVERIFY(QTest::qWaitFor([&] { return finished; }, 10000));
    QVERIFY(!failure);
    QCOMPARE(queryText(connection, "SELECT CURRENT_USER()"), user + QStringLiteral("@127.0.0.1"));

    // A wrong password is refused by the same plugin, and named nowhere.
    const QString wrong = QStringLiteral("Wr0ng-%1").arg(password);
    writeOptionFile(dir, QStringLiteral("[sartelo]\nport=%1\nuser=%2\npassword=%3\n").arg(m_port, user, wrong));
    try {
        // Called on an open connection, it must log in anew with the rewritten file; staying on
        // the old session would let the wrong password pass.
        connection.open();
        QFAIL("a wrong password was accepted");
    } catch (const DatabaseError& error) {
        QCOMPARE(error.code(), 1045u);
        QVERIFY(!error.message().contains(wrong));
        QVERIFY(!error.message().contains(password));
    }
}

QTEST_GUILESS_MAIN(TestOrderConnection)
#include "tst_orderconnection.moc"
