#pragma once

#include "ConnectionSettings.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A misbehaving server between the board and the test server: fault-proxy.py on a free
// port of 127.0.0.1, told what to do through its commands ("trickle", "corrupt", "cut",
// "stall N", "error CODE TEXT", "refuse CODE TEXT", "silent", "hold", "pass"). It forwards
// faithfully until told otherwise, and it is stopped with this object, pass or fail.
class FaultProxy
{
public:
    FaultProxy();
    // A round-robin balancer over these servers of 127.0.0.1: each new connection goes to the
    // next of them in turn, the first to the first. The faults are told to it the same way.
    explicit FaultProxy(const QStringList& upstreamPorts);
    ~FaultProxy();

    FaultProxy(const FaultProxy&) = delete;
    FaultProxy& operator=(const FaultProxy&) = delete;

    // True once the proxy runs and listens.
    bool isRunning() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    // Sends one command and waits until the proxy holds it; false if it did not answer.
    bool command(const QString& line);

    // The settings the board would use to reach the test server through the proxy.
    ConnectionSettings boardSettings() const;

private:
    QString readLine(int timeoutMs);

    QProcess m_process;
    QTemporaryDir m_home;
    quint16 m_port = 0;
};
