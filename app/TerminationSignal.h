#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM (a service manager stopping the board) and SIGINT (Ctrl+C) end the event loop as
// closing the window does, so that the board ends cleanly: its statement under way ended on
// the server, the screen saver let go. Without this, either signal ends the process on the
// spot. Only one may exist at a time; on Windows it does nothing.
class TerminationSignal : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignal(QObject* parent = nullptr);
    ~TerminationSignal() override;

private:
    QSocketNotifier* m_notifier = nullptr;
};
