#pragma once

// Private servers that the board reaches in more than one way (a host list, a balancer), for
// the tests of whom its kill ends: each has the order database, read through a slow view, and
// the same accounts with the same password, so that one option file serves them all.

#include "MysqlHandles.h"
#include "PrivateServer.h"

#include <QByteArray>
#include <QString>
#include <mysql.h>

// The accounts on every such server, of 127.0.0.1. `board_all` may do anything, as the board's
// default account, root, may; `board_read` may only read the order database; `other` is
// someone else, whose statements the board must never end.
inline const char* boardServerPassword()
{
    return "board-servers-secret";
}

// Sets up `server`, started, for the board: the order database with 40 open orders in a view
// that sleeps a quarter of a second for each row while tolmara.knob.slow is 1 (at the start
// of a statement), so that the board's statement runs for 10 s; and the three accounts.
inline bool setUpBoardServer(const PrivateServer& server)
{
    const QString password = QString::fromLatin1(boardServerPassword());
    return server.isRunning() && server.createOrderDatabase() &&
           server.sql(QStringLiteral(
                          "USE tolmara;\n"
                          "CREATE TABLE knob (slow INT NOT NULL) ENGINE=MEMORY;\n"
                          "INSERT INTO knob VALUES (1);\n"
                          "INSERT INTO pedido (numped, sequencia, codcli, codmoeda, status, tipoos, tipopedido, placa) "
                          "SELECT seq, seq, 1, 1, 'A', 'S', 'I', CONCAT('ABC', seq) FROM seq_1_to_40;\n"
                          "RENAME TABLE pedido TO pedido_rows;\n"
                          "CREATE VIEW pedido AS SELECT * FROM pedido_rows "
                          "WHERE SLEEP(IF((SELECT slow FROM knob), 0.25, 0)) = 0;\n"
                          "CREATE USER 'board_all'@'127.0.0.1' IDENTIFIED BY '%1';\n"
                          "GRANT ALL PRIVILEGES ON *.* TO 'board_all'@'127.0.0.1';\n"
                          "CREATE USER 'board_read'@'127.0.0.1' IDENTIFIED BY '%1';\n"
                          "GRANT SELECT ON tolmara.* TO 'board_read'@'127.0.0.1';\n"
                          "CREATE USER 'other'@'127.0.0.1' IDENTIFIED BY '%1';\n")
                          .arg(password));
}

// A session of account `other` on `server` that the test holds: connected, or null.
inline MysqlHandle otherSession(const PrivateServer& server)
{
    MysqlHandle mysql{mysql_init(nullptr)};
    const unsigned int protocol = MYSQL_PROTOCOL_TCP;
    const unsigned int port = server.port().toUInt();
    mysql_optionsv(mysql.get(), MYSQL_OPT_PROTOCOL, &protocol);
    if (!mysql_real_connect(mysql.get(), "127.0.0.1", "other", boardServerPassword(), nullptr, port, nullptr, 0))
        return {};
    return mysql;
}

// Uses up connection ids of `server` until its next one is well past the next of `other`'s,
// so that `other` can give out, later, any id that `server` gives the board.
inline bool useUpIdsPast(const PrivateServer& server, const PrivateServer& other)
{
    const MysqlHandle there = otherSession(other);
    if (!there)
        return false;
    const unsigned long past = mysql_thread_id(there.get()) + 5;
    for (;;) {
        const MysqlHandle here = otherSession(server);
        if (!here)
            return false;
        if (mysql_thread_id(here.get()) > past)
            return true;
    }
}

// Opens sessions of `other` on `server` until one has connection id `id`, and starts a long
// SELECT SLEEP(60) on it: that session, its statement running, or null where the server's ids
// are past `id` already.
inline MysqlHandle otherStatementAt(const PrivateServer& server, unsigned long id)
{
    for (;;) {
        MysqlHandle mysql = otherSession(server);
        if (!mysql || mysql_thread_id(mysql.get()) > id)
            return {};
        if (mysql_thread_id(mysql.get()) < id)
            continue;
        const QByteArray sleep = "SELECT SLEEP(60)";
        if (mysql_send_query(mysql.get(), sleep.constData(), static_cast<unsigned long>(sleep.size())) != 0)
            return {};
        return mysql;
    }
}

// What `server`'s process list shows for connection `id`: its command and statement, as
// "Query SELECT SLEEP(60)"; empty where there is no such session.
inline QString sessionAt(const PrivateServer& server, unsigned long id)
{
    return server.query(
        QStringLiteral(
            "SELECT CONCAT(command, ' ', COALESCE(info, '')) FROM information_schema.processlist WHERE id = %1")
            .arg(id));
}
