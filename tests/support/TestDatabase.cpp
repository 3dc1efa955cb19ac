#include "TestDatabase.h"

#include "DatabaseError.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <stdexcept>

namespace {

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
    exec(QStringLiteral("SET NAMES utf8mb4"));
}

bool TestDatabase::available()
{
    return QFile::exists(optionFile());
}

QString TestDatabase::optionFile()
{
    const QString home = qEnvironmentVariable("MARIADB_HOME");
    return home.isEmpty() ? QString() : QDir(home).filePath(QStringLiteral("my.cnf"));
}

ConnectionSettings TestDatabase::boardSettings()
{
    ConnectionSettings settings;
    settings.optionFile = optionFile();
    return settings;
}

void TestDatabase::exec(const QString& sql)
{
    const QByteArray statement = sql.toUtf8();
    MYSQL* mysql = m_admin.handle();
    if (mysql_real_query(mysql, statement.constData(), statement.size()) != 0) {
        throw std::runtime_error(QStringLiteral("test SQL failed: %1\n%2")
                                     .arg(QString::fromUtf8(mysql_error(mysql)), sql)
                                     .toStdString());
    }
    MysqlResult result{mysql_store_result(mysql)};
}

void TestDatabase::execAll(const QStringList& statements)
{
    for (const QString& statement : statements)
        exec(statement);
}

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
    return QString::fromUtf8(row[0], qsizetype(mysql_fetch_lengths(result.get())[0]));
}

void TestDatabase::createOrderDatabase(const QString& name)
{
    exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name));
    exec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(name));
    exec(QStringLiteral("USE `%1`").arg(name));
    execAll(sqlStatements(QStringLiteral(SARTELO_FIXTURES_DIR "/schema.sql")));
}

void TestDatabase::clearOrders(const QString& name)
{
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
    text.remove(QRegularExpression(QStringLiteral("^\\s*--[^\\n]*$"), QRegularExpression::MultilineOption));
    QStringList statements;
    for (const QString& part : text.split(QRegularExpression(QStringLiteral(";\\s*\\n")))) {
        if (!part.trimmed().isEmpty())
            statements << part.trimmed();
    }
    return statements;
}
