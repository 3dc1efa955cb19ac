#pragma once

#include <QObject>
#include <QTimer>

// Hides the pointer of a board that nobody uses at its keyboard: once the pointer has rested
// for a while it goes, and with it the hover look and the balloon of the widget it rested on,
// so that no slot stays highlighted; it comes back, and the widget under it takes its hover
// again, as soon as it moves. It watches the application's input, whatever window it goes to.
class RestingPointer : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultRestMilliseconds = 3000;

    // Hides the pointer after `restMilliseconds` without a move, from now on; `parent` owns it.
    explicit RestingPointer(QObject* parent, int restMilliseconds = DefaultRestMilliseconds);
    ~RestingPointer() override;

    // Whether the pointer is hidden now.
    bool isHidden() const { return m_hidden; }

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hide();
    void show();

    QTimer m_rest;
    bool m_hidden = false;
};
