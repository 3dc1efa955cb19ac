#pragma once

#include <QElapsedTimer>
#include <QString>
#include <atomic>
#include <mutex>
#include <thread>

// Counts, from a connection and a thread of its own, the board's statements running on the
// test server: the sessions of information_schema.processlist whose statement is the
// board's, every `intervalMs`, for as long as it lives. It keeps the most it saw at once and
// the longest any of them had run.
class ProcessListWatch
{
public:
    explicit ProcessListWatch(int intervalMs = 100);
    // The same on another server: root there, as the option file `optionFile` tells (its port
    // and password; PrivateServer::writeOptionFile() writes one).
    explicit ProcessListWatch(const QString& optionFile, int intervalMs = 100);
    ~ProcessListWatch();

    ProcessListWatch(const ProcessListWatch&) = delete;
    ProcessListWatch& operator=(const ProcessListWatch&) = delete;

    // False when its connection failed: nothing is counted then.
    bool isWatching() const { return m_connected.load(); }
    // The board's statements running at the last look, and the most at any look.
    int running() const;
    int mostRunning() const;
    // The longest time, in milliseconds, that the server had been running one of them.
    qint64 longestMs() const;
    // The looks taken so far.
    int looks() const;
    // Forgets what was seen so far.
    void reset();
    // Runs the event loop until a fresh look finds `count` of them running (at most `timeoutMs`).
    bool waitForRunning(int count, int timeoutMs) const;

private:
    void watch(const QString& optionFile, int intervalMs);

    mutable std::mutex m_mutex;
    int m_running = 0;
    int m_mostRunning = 0;
    qint64 m_longestMs = 0;
    int m_looks = 0;
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_started{false};
    std::thread m_thread;
};
