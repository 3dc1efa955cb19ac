#pragma once

#include "ConnectionSettings.h"
#include "MysqlHandles.h"

#include <exception>
#include <functional>

class NonBlockingCall;

// The board's one connection to the order database (`UniConnection1`).
class OrderConnection
{
public:
    explicit OrderConnection(ConnectionSettings settings = {});

    OrderConnection(const OrderConnection&) = delete;
    OrderConnection& operator=(const OrderConnection&) = delete;

    // Connects anew from the settings and the option files; throws DatabaseError.
    void open();
    // The same without blocking: `done` runs from the event loop with the error, if any.
    void openAsync(NonBlockingCall& call, std::function<void(std::exception_ptr)> done);
    // Closes the connection; harmless when already closed.
    void close();
    bool isOpen() const { return m_mysql != nullptr; }

    // The open connection's handle; null when closed.
    MYSQL* handle() const { return m_mysql.get(); }
    const ConnectionSettings& settings() const { return m_settings; }

private:
    MysqlHandle newHandle() const;

    ConnectionSettings m_settings;
    MysqlHandle m_mysql;
    MysqlHandle m_connecting;
};
