// How much of the window repaints when the yard does not change: a real TForm1, shown
// (on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise), on a yard of
// orders that stays as it is. Every paint event is counted by the widget it goes to.
//
//   1. --ticks=N refreshes driven back to back (Timer1Timer(), to `refreshed`, and the
//      events they leave behind): paints per refresh, slots and everything else.
//   2. --seconds=S of the window running on its own timers, the refresh every 5 s and the
//      clock every second: paints per refresh and per second, by widget.
//   3. One order changes and one more refresh runs: the slots it touches repaint, which
//      shows that the count sees slot paints at all.
//   4. The cost of one repaint of the clock and of the whole window, painted and flushed.
//   5. With --cpu-seconds=S: the process's CPU time over S seconds each with nothing
//      running, the clock only, the refresh only, and both.
//
//   bench/with-server.sh build/bench/bench_paints [--orders=120] [--ticks=200] [--seconds=30]
//                                                [--cpu-seconds=0] [--wall=WIDTHxHEIGHT]

#include "AnalogClock.h"
#include "BenchApp.h"
#include "BoardTick.h"
#include "OpenBoard.h"
#include "TForm1.h"
#include "TSlotButton.h"
#include "TahomaFont.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <vector>

namespace {

[[noreturn]] void fail(const char* message)
{
    std::fprintf(stderr, "bench_paints: %s\n", message);
    std::exit(1);
}

class PaintCounter : public QObject
{
public:
    std::map<QString, int> byWidget;
    int slotPaints = 0;
    int otherPaints = 0;

    void reset()
    {
        byWidget.clear();
        slotPaints = 0;
        otherPaints = 0;
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            const bool slot = qobject_cast<TSlotButton*>(watched) != nullptr;
            (slot ? slotPaints : otherPaints) += 1;
            ++byWidget[slot ? QStringLiteral("(slots)")
                            : QStringLiteral("%1 %2").arg(QLatin1String(watched->metaObject()->className()),
                                                          watched->objectName())];
        }
        return false;
    }

    void print(const char* per, double divisor) const
    {
        for (const auto& [widget, paints] : byWidget)
            std::printf("    %-34s %8d paints, %8.3f per %s\n", qPrintable(widget), paints, paints / divisor, per);
        if (byWidget.empty())
            std::printf("    (no paint at all)\n");
    }
};

// Runs the event loop for a while: on some platforms (xcb) a repaint asked for waits for
// the next frame's timer.
void settle(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Microseconds one synchronous repaint of `widget` takes, painted and flushed: the median of `count`.
double repaintCost(QWidget* widget, int count)
{
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer clock;
        clock.start();
        widget->repaint();
        times.push_back(double(clock.nsecsElapsed()) / 1000);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Whether a refresh that the window's own timer started is still under way: the timer's
// timeout starts one, and every refresh ends with `refreshed`.
class TimerRefreshes : public QObject
{
public:
    explicit TimerRefreshes(TForm1& form)
        : m_form(form)
    {
        connect(form.timer1(), &QTimer::timeout, this, [this] { m_underWay = true; });
        connect(&form, &TForm1::refreshed, this, [this] { m_underWay = false; });
    }

    // Stops both timers. A refresh still under way would start the refresh timer again as
    // it ends, and its `refreshed` would be taken for the next tick's: it is let end first.
    void stopTimers()
    {
        m_form.timer2()->stop();
        m_form.timer1()->stop();
        if (m_underWay) {
            QEventLoop loop;
            connect(&m_form, &TForm1::refreshed, &loop, &QEventLoop::quit);
            QTimer::singleShot(60000, &loop, &QEventLoop::quit);
            loop.exec();
            if (m_underWay)
                fail("a refresh did not end");
            m_form.timer1()->stop();
        }
    }

private:
    TForm1& m_form;
    bool m_underWay = false;
};

void tick(TForm1& form)
{
    const bool succeeded = runBoardTick(form).succeeded;
    // Let every repaint the refresh asked for happen.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    if (!succeeded)
        fail("a refresh failed");
}

} // namespace

int main(int argc, char** argv)
{
    BenchApp::defaultToOffscreen();
    QApplication application(argc, argv);
    ensureTahoma();
    const int orders = BenchApp::intOption(argc, argv, "orders", 120);
    const int ticks = BenchApp::intOption(argc, argv, "ticks", 200);
    const int seconds = BenchApp::intOption(argc, argv, "seconds", 30);
    const int cpuSeconds = BenchApp::intOption(argc, argv, "cpu-seconds", 0);

    BenchApp::requireServer();
    TestDatabase db;
    db.createOrderDatabase(QStringLiteral("tolmara"));
    db.fillYard(orders);

    // --wall=WIDTHxHEIGHT: the wall-screen board at that size.
    const QStringList wallSize = BenchApp::option(argc, argv, "wall", QString()).split(QLatin1Char('x'));
    const bool wallMode = wallSize.size() == 2;
    OpenBoard form(TestDatabase::boardSettings(), wallMode ? TForm1::Mode::Wall : TForm1::Mode::Design);
    form.resize(wallMode ? QSize(wallSize.value(0).toInt(), wallSize.value(1).toInt()) : TForm1::DesignClientSize);
    form.show();
    // The yard's first refresh, and whatever it repaints, before anything is counted.
    tick(form);
    settle(300);
    if (orders > 0 && form.slotButton(0)->tag() != 10001)
        fail("the board does not show the yard");

    TimerRefreshes timerRefreshes(form);
    PaintCounter counter;
    application.installEventFilter(&counter);
    std::printf("Yard of %d orders that does not change, platform %s\n\n", orders,
                qPrintable(QGuiApplication::platformName()));

    // 1. Refreshes back to back. The clock's timer is off: it would repaint on its own.
    form.timer2()->stop();
    for (int i = 0; i < ticks; ++i)
        tick(form);
    settle(300);
    std::printf("1. %d refreshes back to back: %d slot paints (%.3f per refresh), %d other paints\n", ticks,
                counter.slotPaints, double(counter.slotPaints) / ticks, counter.otherPaints);
    counter.print("refresh", ticks);

    // 2. The window on its own timers, as the program runs it.
    counter.reset();
    int refreshes = 0;
    QObject::connect(&form, &TForm1::refreshed, &form, [&](bool ok) {
        if (!ok)
            fail("a refresh failed");
        ++refreshes;
    });
    form.timer1()->start();
    form.timer2()->start();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    std::printf("\n2. %d s on the window's own timers: %d refreshes, %d slot paints (%.3f per refresh), "
                "%d other paints (%.3f per second)\n",
                seconds, refreshes, counter.slotPaints, refreshes ? double(counter.slotPaints) / refreshes : 0.0,
                counter.otherPaints, double(counter.otherPaints) / seconds);
    counter.print("second", seconds);

    // 3. A change: one order moves on.
    timerRefreshes.stopTimers();
    counter.reset();
    if (orders > 0) {
        db.exec(QStringLiteral("UPDATE pedido SET status = IF(status = 'R', 'A', 'R') WHERE numped = 10001"));
        tick(form);
        settle(300);
        std::printf("\n3. One order's status changed, one refresh: %d slot paints\n", counter.slotPaints);
        counter.print("refresh", 1);
    }

    // 4. What the regular paints cost: the clock's, once a second, and the whole window's.
    application.removeEventFilter(&counter);
    const double clock = repaintCost(form.clock(), 200);
    const double window = repaintCost(&form, 50);
    std::printf("\n4. One synchronous repaint, painted and flushed (median): the clock %.1f us, the whole window "
                "%.1f us\n   The clock once a second: %.3f s of CPU per minute, %.4f%% of one core\n",
                clock, window, clock * 60 / 1e6, clock / 1e6 * 100);

    // 5. Where the CPU time of the window at rest goes: its timers one at a time, then both.
    if (cpuSeconds > 0) {
        std::printf("\n5. CPU time of this process at rest, %d s each, yard unchanged (CLOCK_PROCESS_CPUTIME_ID)\n",
                    cpuSeconds);
        struct Phase
        {
            const char* name;
            bool refresh;
            bool clock;
        };
        for (const Phase& phase : {Phase{"nothing running", false, false}, Phase{"the clock only", false, true},
                                   Phase{"the refresh only", true, false}, Phase{"both, as it runs", true, true}}) {
            timerRefreshes.stopTimers();
            if (phase.refresh)
                form.timer1()->start();
            if (phase.clock)
                form.timer2()->start();
            const double before = processCpuSeconds();
            QEventLoop rest;
            QTimer::singleShot(cpuSeconds * 1000, &rest, &QEventLoop::quit);
            rest.exec();
            const double used = processCpuSeconds() - before;
            std::printf("   %-18s %8.3f s of CPU per minute, %7.3f%% of one core\n", phase.name, used * 60 / cpuSeconds,
                        used / cpuSeconds * 100);
        }
    }
    return 0;
}
