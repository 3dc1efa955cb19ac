#include "DatabaseError.h"

#include <QCoreApplication>
#include <errmsg.h>

QString DatabaseError::kindName() const
{
    switch (m_kind) {
    case Kind::Connection:
        return QCoreApplication::translate("DatabaseError", "Connection error");
    case Kind::Statement:
        return QCoreApplication::translate("DatabaseError", "Query error");
    case Kind::Field:
        return QCoreApplication::translate("DatabaseError", "Field error");
    }
    return QCoreApplication::translate("DatabaseError", "Database error");
}

bool DatabaseError::connectionLost() const
{
    if (m_kind == Kind::Connection)
        return true;
    // The server's own errors (below 2000) leave the connection in step. The client library's
    // errors mean a lost connection, a malformed packet or a protocol out of step: after any
    // of them the next command on the same connection may read the rest of the old answer.
    return (m_code >= CR_MIN_ERROR && m_code <= CR_MAX_ERROR) || (m_code >= CER_MIN_ERROR && m_code <= CER_MAX_ERROR);
}

DatabaseError DatabaseError::noAnswer(unsigned int seconds)
{
    return DatabaseError(
        Kind::Connection,
        QCoreApplication::translate("DatabaseError", "The server did not answer within %1 seconds.").arg(seconds));
}

QString DatabaseError::describe(const QString& message, unsigned int code)
{
    if (!message.trimmed().isEmpty())
        return message;
    if (code == 0)
        return QCoreApplication::translate("DatabaseError",
                                           "The database reported an error without a message or an error number.");
    return QCoreApplication::translate("DatabaseError", "The database reported error %1 without a message.").arg(code);
}
