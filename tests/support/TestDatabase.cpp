/*
 * Builds and controls test fixtures over one root session, and finds the test server through
 * environment variables and its option file. SQL goes through exec(), which reconnects when the
 * server has been restarted and then restores the session's settings and current database;
 * scalar() reads single values without that recovery. Server commands and signals go through
 * outside processes instead of the session.
 */
#include "TestDatabase.h"

#include "DatabaseError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <errmsg.h>
#include <mysql.h>
#include <stdexcept>

namespace {

// The mysql database exists on a MariaDB server from the start, so the session can open before an
// order database has been created.
ConnectionSettings adminSettings()
{
    ConnectionSettings settings = TestDatabase::boardSettings();
    settings.database = QStringLiteral("mysql");
    return settings;
}

} // namespace

TestDatabase::TestDatabase()
    : m_admin(adminSettings())
{
    m_admin.open();
    setUpSession();
}

// These settings belong to the session and are lost with it, so reconnect() calls this again after
// each new open.
void TestDatabase::setUpSession()
{
    exec(QStringLiteral("SET NAMES utf8mb4"));
    // A fixture may take longer than the board's deadline, which its connection also sets as
    // the session's statement time limit: the fixtures' session has none.
    exec(QStringLiteral("SET SESSION max_statement_time = 0"));
}

bool TestDatabase::available()
{
    // Looks for the file alone; whether the server still answers is not asked.
    return QFile::exists(optionFile());
}

QString TestDatabase::optionFile()
{
    const QString home = qEnvironmentVariable("MARIADB_HOME");
    return home.isEmpty() ? QString() : QDir(home).filePath(QStringLiteral("my.cnf"));
}

namespace {

QString optionValue(const QByteArray& key)
{
    QFile file(TestDatabase::optionFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : file.readAll().split('\n')) {
        // The "=" belongs to the match, so that "port" does not find a longer key that begins with
        // it. The first such line counts, whatever its group, and "port = 3307" with blanks is not
        // matched.
        if (line.startsWith(key + '='))
            return QString::fromUtf8(line.mid(key.size() + 1).trimmed());
    }
    return {};
}

} // namespace

QString TestDatabase::password()
{
    return optionValue("password");
}

QString TestDatabase::port()
{
    return optionValue("port");
}

bool TestDatabase::serverCommand(const QString& command)
{
    const QString scripts = qEnvironmentVariable("SARTELO_SCRIPTS_DIR");
    const QString dir = qEnvironmentVariable("SARTELO_TEST_SERVER_DIR");
    if (scripts.isEmpty() || dir.isEmpty())
        return false;
    // The event loop goes on meanwhile: a board under test keeps ticking, as it would for real.
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral("bash"), {scripts + QStringLiteral("/db-server.sh"), command, dir});
    // A process that never started is also NotRunning, with exit code 0, and would pass for a
    // success below.
    if (!process.waitForStarted())
        return false;
    // processEvents() may itself take in the end of the process, after which waitForFinished()
    // returns false for ever: so ask the state, not waitForFinished().
    while (process.state() != QProcess::NotRunning) {
        // Waits at most 5 ms at a time, without an overall limit: a script that hangs holds the
        // test here.
        if (!process.waitForFinished(5))
            QCoreApplication::processEvents();
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool TestDatabase::signalServer(const QString& signal)
{
    QFile pidFile(qEnvironmentVariable("SARTELO_TEST_SERVER_DIR") + QStringLiteral("/pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return false;
    const QString pid = QString::fromLatin1(pidFile.readAll().trimmed());
    // The signal comes without its dash: "STOP" runs kill -STOP with the server's pid. A stopped
    // server keeps its connections open but answers nothing until CONT.
    return QProcess::execute(QStringLiteral("kill"), {QStringLiteral("-") + signal, pid}) == 0;
}

ConnectionSettings TestDatabase::boardSettings()
{
    ConnectionSettings settings;
    settings.optionFile = optionFile();
    return settings;
}

std::optional<ConnectionSettings> TestDatabase::unreachableSettings(const QString& folder)
{
    const QString path = folder + QStringLiteral("/unreachable.cnf");
    QFile file(path);
    // The file object closes on return, so the text is written out before a caller can connect
    // with these settings.
    if (!file.open(QIODevice::WriteOnly) || file.write("[client]\nport=1\n") < 0)
        return std::nullopt;
    ConnectionSettings settings;
    settings.optionFile = path;
    return settings;
}

ConnectionSettings TestDatabase::boardSettings(const QString& database)
{
    ConnectionSettings settings = boardSettings();
    settings.database = database;
    return settings;
}

void TestDatabase::exec(const QString& sql)
{
    const QByteArray statement = sql.toUtf8();
    MYSQL* mysql = m_admin.handle();
    if (mysql_real_query(mysql, statement.constData(), statement.size()) != 0) {
        const unsigned int code = mysql_errno(mysql);
        // Only these two codes mean that the connection is gone; any other error throws at once.
        // The repeated call fetches the handle anew, as open() may have changed it.
        if ((code == CR_SERVER_GONE_ERROR || code == CR_SERVER_LOST) && reconnect())
            return exec(sql);
        throw std::runtime_error(
            QStringLiteral("test SQL failed: %1\n%2").arg(QString::fromUtf8(mysql_error(mysql)), sql).toStdString());
    }
    // The result is taken and freed even though nobody reads it: while one is pending, the
    // connection refuses the next statement.
    MysqlResult result{mysql_store_result(mysql)};
    // Kept for reconnect(), as it was written: "USE `tolmara`" leaves "`tolmara`", backquotes
    // included, ready to go into another USE.
    if (sql.startsWith(QStringLiteral("USE "), Qt::CaseInsensitive))
        m_database = sql.mid(4).trimmed();
}

bool TestDatabase::reconnect()
{
    // After a restart of the server, once: the statement that found the connection gone is sent again.
    try {
        m_admin.open();
    } catch (const DatabaseError&) {
        return false;
    }
    setUpSession();
    // A new session starts in the mysql database, so unqualified table names would miss the
    // fixture's tables without this.
    if (!m_database.isEmpty())
        exec(QStringLiteral("USE ") + m_database);
    return true;
}

void TestDatabase::execAll(const QStringList& statements)
{
    for (const QString& statement : statements)
        exec(statement);
}

// No row and an SQL NULL both give a null string. A lost connection throws here, so after a
// restart an exec() has to come first.
QString TestDatabase::scalar(const QString& sql)
{
    const QByteArray statement = sql.toUtf8();
    MYSQL* mysql = m_admin.handle();
    if (mysql_real_query(mysql, statement.constData(), statement.size()) != 0)
        throw std::runtime_error(mysql_error(mysql));
    MysqlResult result{mysql_store_result(mysql)};
    MYSQL_ROW row = result ? mysql_fetch_row(result.get()) : nullptr;
    if (!row || !row[0])
        return {};
    // The length comes from the result, so a value with a zero byte inside is not cut short.
    return QString::fromUtf8(row[0], qsizetype(mysql_fetch_lengths(result.get())[0]));
}

int TestDatabase::killSessions(const QString& condition)
{
    const QString mine = scalar(QStringLiteral("SELECT CONNECTION_ID()"));
    // The parentheses keep an OR in the condition from getting round the id test, which would end
    // this session too. GROUP_CONCAT packs the ids into one value for scalar(), such as "12,15",
    // or NULL when none match, which makes the count 0.
    const QString others = scalar(QStringLiteral("SELECT GROUP_CONCAT(id) FROM information_schema.processlist "
                                                 "WHERE (%1) AND id <> %2")
                                      .arg(condition, mine));
    int killed = 0;
    for (const QString& id : others.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // A session that ended since the list was read makes KILL fail, and exec() throws.
        exec(QStringLiteral("KILL CONNECTION %1").arg(id));
        ++killed;
    }
    return killed;
}

void TestDatabase::createOrderDatabase(const QString& name)
{
    exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name));
    exec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci").arg(name));
    // The schema names no database of its own choosing here: its unqualified tables go to the
    // current one, which `name` stays afterwards.
    exec(QStringLiteral("USE `%1`").arg(name));
    execAll(sqlStatements(QStringLiteral(SARTELO_FIXTURES_DIR "/schema.sql")));
}

// Every name is qualified, so the session's current database stays as it was.
void TestDatabase::copyOrderDatabase(const QString& from, const QString& to, const QString& extraIndex)
{
    exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(to));
    exec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci").arg(to));
    for (const char* table : {"pedido", "cadcliente", "cadmoeda"}) {
        // LIKE brings the columns and indexes but no rows; those follow in the next statement.
        exec(QStringLiteral("CREATE TABLE `%1`.%3 LIKE `%2`.%3").arg(to, from, QLatin1String(table)));
        exec(QStringLiteral("INSERT INTO `%1`.%3 SELECT * FROM `%2`.%3").arg(to, from, QLatin1String(table)));
    }
    if (!extraIndex.isEmpty())
        exec(QStringLiteral("ALTER TABLE `%1`.pedido ADD %2").arg(to, extraIndex));
    // Fresh statistics let the server choose its plans by the copied rows and the added index.
    exec(QStringLiteral("ANALYZE TABLE `%1`.pedido, `%1`.cadcliente, `%1`.cadmoeda").arg(to));
}

void TestDatabase::clearOrders(const QString& name)
{
    // Makes `name` the current database, and it stays so after the call.
    exec(QStringLiteral("USE `%1`").arg(name));
    execAll({QStringLiteral("DELETE FROM pedido"), QStringLiteral("DELETE FROM cadcliente"),
             QStringLiteral("DELETE FROM cadmoeda")});
}

QStringList sqlStatements(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("cannot read " + path).toStdString());
    QString text = QString::fromUtf8(file.readAll());
    // Comment lines go first, so that a semicolon ending one does not split a statement. A comment
    // after code on the same line stays.
    text.remove(QRegularExpression(QStringLiteral("^\\s*--[^\\n]*$"), QRegularExpression::MultilineOption));
    QStringList statements;
    // "a; b;" on one line stays one piece, since only a semicolon at a line's end splits. Without
    // a line break after it, the file's last semicolon stays in its statement.
    for (const QString& part : text.split(QRegularExpression(QStringLiteral(";\\s*\\n")))) {
        if (!part.trimmed().isEmpty())
            statements << part.trimmed();
    }
    return statements;
}
