#include "DatabaseError.h"

#include <errmsg.h>

QString DatabaseError::kindName() const
{
    switch (m_kind) {
    case Kind::Connection:
        return QStringLiteral("Connection error");
    case Kind::Statement:
        return QStringLiteral("Query error");
    case Kind::Field:
        return QStringLiteral("Field error");
    }
    return QStringLiteral("Database error");
}

bool DatabaseError::connectionLost() const
{
    if (m_kind == Kind::Connection)
        return true;
    switch (m_code) {
    case CR_SERVER_GONE_ERROR:
    case CR_SERVER_LOST:
    case CR_CONNECTION_ERROR:
    case CR_CONN_HOST_ERROR:
    case CR_SERVER_LOST_EXTENDED:
    case CR_COMMANDS_OUT_OF_SYNC:
        return true;
    default:
        return false;
    }
}
