#pragma once

// Watching the board from outside, for the tests of faults and hostile servers.

#include "AnalogClock.h"
#include "BalloonHint.h"
#include "ConnectionSettings.h"
#include "OpenBoard.h"
#include "TForm1.h"
#include "TSlotButton.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QLabel>
#include <QMessageBox>
#include <QSet>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>

// Measures, from outside the board, how long the event loop ever stood still: the largest
// gap between the turns of a 50 ms timer of our own. It also counts the error boxes open
// at each turn, so that a pile of boxes is seen even if it is gone again by the end.
class LoopWatch : public QObject
{
public:
    LoopWatch()
    {
        m_beat.setInterval(50);
        connect(&m_beat, &QTimer::timeout, this, [this] {
            m_largestGap = std::max(m_largestGap, m_clock.restart());
            m_mostBoxes = std::max(m_mostBoxes, openBoxes());
        });
        m_clock.start();
        m_beat.start();
    }

    qint64 largestGap() const { return m_largestGap - 50; }
    // Runs `work`, a blocking call of the test's own (a command to a helper process, a
    // statement of its own), and gives back what it returns. The loop stands still for it
    // on the test's behalf, not the board's: on a busy machine such a call alone may take
    // longer than the board may ever stand still, and it is not counted.
    template <typename Work> auto aside(Work&& work)
    {
        struct RestartAfter
        {
            QElapsedTimer& clock;
            ~RestartAfter() { clock.restart(); }
        } restartAfter{m_clock};
        return work();
    }
    int mostBoxes() const { return m_mostBoxes; }
    void reset()
    {
        m_largestGap = 0;
        m_mostBoxes = 0;
        m_clock.restart();
    }

    static int openBoxes()
    {
        int boxes = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            boxes += qobject_cast<QMessageBox*>(widget) && widget->isVisible() ? 1 : 0;
        return boxes;
    }

private:
    QTimer m_beat;
    QElapsedTimer m_clock;
    qint64 m_largestGap = 0;
    int m_mostBoxes = 0;
};

// What the board shows: every slot's caption, picture and hint, and the counters.
inline QStringList boardState(const TForm1& form)
{
    QStringList state;
    for (int i = 0; i < 120; ++i) {
        const TSlotButton* slot = form.slotButton(i);
        state << slot->text() + QLatin1Char('|') + QString::number(slot->picture().cacheKey()) + QLatin1Char('|') +
                     slot->hint();
    }
    for (const char* name : {"lblQtLivre", "lblQtAberto", "lblQtAguardando", "lblQtAprovacao"})
        state << form.findChild<QLabel*>(QLatin1String(name))->text();
    return state;
}

inline void figure(const char* scenario, const QString& what)
{
    // Picked up for the reliability notes.
    qInfo("FIGURE %s: %s", scenario, qPrintable(what));
}

// How long after a fault has ended the board may take to be current again: one tick (the
// longest a connect under way waits before a fresh one starts), plus `refreshesMs` for
// refreshes that must run in that time beyond a small one, plus 1 s for the refresh itself
// (connect, log-in and a few dozen rows take some 20 ms here, a few hundred in a sanitizer
// build on a busy machine) and the timers' slack.
inline qint64 recoveryBound(qint64 refreshesMs = 0)
{
    return 5000 + refreshesMs + 1000;
}

// When a fault should end, counted from its start, to tell a board that waits on the
// connect under way from one that does not: late in a reconnect, 7.5 s into it. A connect
// left to TCP's back-off has sent its last SYN before its 10 s deadline by then (at 7 s,
// the next at 11 or 15 s), and a name lookup left to the resolver has asked for the last
// time (at 5 s, the next at 15 s): a board that waited on them would be current only a
// tick after that deadline, 7.5 s later. Its reconnects start a tick after each failed
// refresh: a tick after the first box (`boxAfter`), then every deadline and tick. The
// first such moment not before `notBefore`.
inline qint64 lateInReconnect(qint64 boxAfter, qint64 notBefore)
{
    const ConnectionSettings settings;
    const qint64 cycle = qint64(settings.answerDeadlineSeconds) * 1000 + 5000;
    qint64 moment = boxAfter + 5000 + 7500;
    while (moment < notBefore)
        moment += cycle;
    return moment;
}

// The board as the fault tests start it: at its designed size, shown, after one refresh.
// False when it was not shown or the refresh did not end in time.
inline bool showBoardAfterFirstTick(std::unique_ptr<TForm1>& form, const ConnectionSettings& settings)
{
    form = std::make_unique<OpenBoard>(settings);
    form->resize(TForm1::DesignClientSize);
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        return false;
    QSignalSpy refreshed(form.get(), &TForm1::refreshed);
    form->Timer1Timer();
    return refreshed.wait(10000);
}

// What someone in front of the board sees of it until `milliseconds` after the fault began
// (`since`), looking four times a second: the distinct times the clock showed, when the
// first error box appeared (-1: none), and whether a balloon opened over `slot` when pointed
// at after `balloonAfterMs`.
struct FaultView
{
    QSet<QTime> clockTimes;
    qint64 boxAfter = -1;
    bool balloonShown = false;
};

inline FaultView watchBoard(TForm1& form, TSlotButton* slot, const QElapsedTimer& since, qint64 milliseconds,
                            qint64 balloonAfterMs = 7000)
{
    FaultView view;
    while (since.elapsed() < milliseconds) {
        QTest::qWait(250);
        view.clockTimes.insert(form.clock()->time());
        if (view.boxAfter < 0 && form.errorBox())
            view.boxAfter = since.elapsed();
        if (!view.balloonShown && since.elapsed() > balloonAfterMs) {
            QTest::mouseMove(slot, slot->rect().center());
            QHelpEvent help(QEvent::ToolTip, slot->rect().center(), slot->mapToGlobal(slot->rect().center()));
            QApplication::sendEvent(slot, &help);
            view.balloonShown = BalloonHint::current() && BalloonHint::current()->isVisible();
        }
    }
    return view;
}
