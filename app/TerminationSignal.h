#pragma once

#include <stop_token>
#include <thread>

// Being told to end from outside ends the board as closing its window does, at any moment
// of its life, with exit code 0: its statement under way ended on the server, the screen
// saver let go. On Linux that is SIGTERM (a service manager stopping the board), SIGINT
// (Ctrl+C) and SIGHUP (its terminal or session gone); on Windows the console's Ctrl+C,
// Ctrl+Break and close, and the end of the session (a log-off or a shutdown). Without this,
// each of them ends the process on the spot.
//
// The request is made on a thread of its own, never in a signal handler: whatever waits for
// it (the start-up connect, the start-up box, the event loop) takes token() and registers a
// std::stop_callback, which runs on that thread, or at once where the request came before.
// Made before the application object, so that no moment of the start-up is left out; only
// one may exist at a time.
class TerminationSignal
{
public:
    TerminationSignal();
    ~TerminationSignal();

    TerminationSignal(const TerminationSignal&) = delete;
    TerminationSignal& operator=(const TerminationSignal&) = delete;

    std::stop_token token() const { return m_source.get_token(); }
    // Windows only, once the application object exists: the end of the session is heard as
    // well. Windows may end the process as soon as the board has answered WM_ENDSESSION, so
    // the board is ended before it answers: the application's aboutToQuit() is emitted there
    // and then, and the process ends with exit code 0 right after.
    void watchSessionEnd();

private:
    std::stop_source m_source;
#ifndef _WIN32
    std::thread m_listener; // reads what the signal handler writes, and asks the board to end
#endif
};
