/*
 * Opens one plain MariaDB connection and runs statements over it, blocking until each result is
 * complete. A caller takes a handle from bareConnection() and passes it to runBareQuery() for each
 * statement. A failure on either path prints to stderr and ends the process with status 2, so
 * callers have no error to check.
 */
#include "BareClient.h"

#include "TestDatabase.h"

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void die(const QString& message)
{
    std::fprintf(stderr, "bench: %s\n", qPrintable(message));
    std::exit(2);
}

MysqlHandle connect(const QString& database)
{
    if (!TestDatabase::available())
        die(QStringLiteral("no server: run it through bench/with-server.sh (MARIADB_HOME/my.cnf is missing)"));
    const ConnectionSettings settings = TestDatabase::boardSettings(database);
    MysqlHandle mysql{mysql_init(nullptr)};
    const QByteArray host = settings.host.toUtf8();
    const QByteArray user = settings.user.toUtf8();
    const QByteArray schema = settings.database.toUtf8();
    const QByteArray charset = settings.characterSet.toUtf8();
    const QByteArray group = settings.optionGroup.toUtf8();
    const QByteArray file = settings.optionFile.toLocal8Bit();
    const unsigned int protocol = MYSQL_PROTOCOL_TCP;
    const unsigned int port = settings.port;
    // Without forced TCP, a host of localhost would go through the Unix socket. Protocol and port
    // go by address because these options read an unsigned int.
    mysql_optionsv(mysql.get(), MYSQL_OPT_PROTOCOL, &protocol);
    mysql_optionsv(mysql.get(), MARIADB_OPT_HOST, host.constData());
    mysql_optionsv(mysql.get(), MARIADB_OPT_PORT, &port);
    mysql_optionsv(mysql.get(), MARIADB_OPT_USER, user.constData());
    if (!schema.isEmpty())
        mysql_optionsv(mysql.get(), MARIADB_OPT_SCHEMA, schema.constData());
    mysql_optionsv(mysql.get(), MYSQL_SET_CHARSET_NAME, charset.constData());
    mysql_optionsv(mysql.get(), MYSQL_READ_DEFAULT_GROUP, group.constData());
    mysql_optionsv(mysql.get(), MYSQL_READ_DEFAULT_FILE, file.constData());
    // The null and zero arguments leave host, user, password, schema and port to the options above
    // and the option file.
    if (!mysql_real_connect(mysql.get(), nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0))
        die(QStringLiteral("cannot connect: %1").arg(QString::fromUtf8(mysql_error(mysql.get()))));
    return mysql;
}

} // namespace

MysqlHandle bareConnection(const QString& database)
{
    return connect(database);
}

qulonglong runBareQuery(MYSQL* mysql, const QByteArray& statement)
{
    if (mysql_real_query(mysql, statement.constData(), statement.size()) != 0)
        die(QStringLiteral("the statement failed: %1").arg(QString::fromUtf8(mysql_error(mysql))));
    // The result is also null for a statement that yields no result set, such as an UPDATE, so
    // only row-returning statements fit here.
    MYSQL_RES* result = mysql_store_result(mysql);
    if (!result)
        die(QStringLiteral("no result: %1").arg(QString::fromUtf8(mysql_error(mysql))));
    const qulonglong rows = mysql_num_rows(result);
    mysql_free_result(result);
    return rows;
}
