#include "TerminationSignal.h"

#ifndef _WIN32
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace {

constexpr int handledSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The signal handler's end of the pipe, and the listener's.
int signalPipe[2] = {-1, -1};

void onTermination(int)
{
    // All a signal handler may do: one byte, for the listener to read. The code it
    // interrupted finds errno as it was.
    const int interrupted = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = interrupted;
}

} // namespace

TerminationSignal::TerminationSignal()
{
    if (::pipe2(signalPipe, O_CLOEXEC) != 0)
        return;
    // A flood of signals must never block the handler.
    ::fcntl(signalPipe[1], F_SETFL, O_NONBLOCK);
    // A thread that sleeps in read() until a byte comes: it wakes for nothing else, and it
    // may do what a signal handler may not (lock, post an event to the event loop).
    try {
        m_listener = std::thread([source = m_source, fd = signalPipe[0]]() mutable {
            // Until the pipe's other end is closed, as this ends.
            for (;;) {
                char byte = 0;
                const ssize_t got = ::read(fd, &byte, 1);
                if (got == 1)
                    source.request_stop();
                else if (got == 0 || errno != EINTR)
                    return;
            }
        });
    } catch (const std::system_error&) {
        // No thread for it: the signals end the process on the spot, as they would anyway.
        ::close(signalPipe[0]);
        ::close(signalPipe[1]);
        signalPipe[0] = signalPipe[1] = -1;
        return;
    }
    struct sigaction action = {};
    action.sa_handler = onTermination;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : handledSignals) {
        // Started to outlive its terminal (nohup), the board keeps ignoring the hang-up.
        struct sigaction before = {};
        if (signal == SIGHUP && ::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &action, nullptr);
    }
}

TerminationSignal::~TerminationSignal()
{
    if (!m_listener.joinable())
        return;
    for (const int signal : handledSignals) {
        struct sigaction now = {};
        if (::sigaction(signal, nullptr, &now) == 0 && now.sa_handler == onTermination)
            std::signal(signal, SIG_DFL);
    }
    const int writeEnd = std::exchange(signalPipe[1], -1);
    ::close(writeEnd);
    m_listener.join();
    ::close(std::exchange(signalPipe[0], -1));
}

void TerminationSignal::watchSessionEnd() {}

#else

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <cstdio>
#include <windows.h>

namespace {

// The console handler is a plain function: the request it makes goes to this source.
std::stop_source* consoleSource = nullptr;
// Set once the board has ended, for a handler that waits for that.
HANDLE boardEnded = nullptr;

BOOL WINAPI onConsoleEvent(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        consoleSource->request_stop();
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // Windows ends the process as soon as this handler returns (and a few seconds later
        // if it does not). It waits here while the board ends, and then ends the process
        // itself, with the exit code of a board that has ended.
        consoleSource->request_stop();
        if (boardEnded)
            ::WaitForSingleObject(boardEnded, INFINITE);
        ::TerminateProcess(::GetCurrentProcess(), 0);
        return TRUE;
    default:
        return FALSE;
    }
}

// WM_ENDSESSION comes to every top-level window of the board, in turn; the first ends it.
class SessionEndFilter : public QAbstractNativeEventFilter
{
public:
    explicit SessionEndFilter(std::stop_source source)
        : m_source(std::move(source))
    {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        const MSG* msg = static_cast<const MSG*>(message);
        if (eventType != "windows_generic_MSG" || msg->message != WM_ENDSESSION || msg->wParam == FALSE)
            return false;
        m_source.request_stop();
        // What Qt would do itself here, and what the board listens to: its window and its
        // connection go, the statement under way ended on the server. The event loop is not
        // returned to, since Windows may end the process any time after this message.
        QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
        std::fflush(nullptr);
        ::TerminateProcess(::GetCurrentProcess(), 0);
        return true;
    }

private:
    std::stop_source m_source;
};

} // namespace

TerminationSignal::TerminationSignal()
{
    boardEnded = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    consoleSource = &m_source;
    ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

TerminationSignal::~TerminationSignal()
{
    // First the handler that may be waiting (it ends the process), then the handler itself.
    if (boardEnded)
        ::SetEvent(boardEnded);
    ::SetConsoleCtrlHandler(onConsoleEvent, FALSE);
}

void TerminationSignal::watchSessionEnd()
{
    // Lives as long as the process: Windows may end the session until the very end.
    static SessionEndFilter filter(m_source);
    QCoreApplication::instance()->installNativeEventFilter(&filter);
}

#endif
