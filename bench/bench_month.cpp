// A month on the wall: 535,680 refreshes (one every 5 s for 31 days) of a real, shown
// TForm1 in wall mode on a real X server, against the test server, time-compressed: the
// benchmark sets Timer1's interval to a millisecond, and the window's own timer, fetch,
// passes and repaints do the rest. The yard changes after every refresh: one order's
// status, amount and plate change, and a car arrives (20 ticks running) or the oldest car
// leaves (the next 20), so that the yard swings between 100 and 120 orders, every order
// moves to another slot on every tick and slots are freed and taken again. The cars that
// leave are deleted, so that the table stays the yard's size.
//
// Over the run it reports:
// - the resident set after the first hour's worth of ticks (720) and at the end, and the
//   largest between;
// - the open file descriptors and the X resources the X server counts for this client
//   (X-Resource: windows, pixmaps, GCs, ...) after the first tick, after 720 and at the end;
// - the longest time the event loop stood still: a 10-ms timer of its own notes every gap.
// It fails (exit code 1) where a refresh fails, where the board does not show the yard,
// or where a goal is missed.
//
//   bench/with-server.sh tests/support/tools/on-x.sh build/bench/bench_month
//       [--ticks=535680] [--interval-ms=1] [--report-every=7200]

#include "BenchApp.h"
#include "OpenBoard.h"
#include "ProcessFigures.h"
#include "SlotTable.h"
#include "TForm1.h"
#include "TahomaFont.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <xcb/res.h>
#include <xcb/xcb.h>

namespace {

[[noreturn]] void fail(const QString& message)
{
    std::fprintf(stderr, "bench_month: %s\n", qPrintable(message));
    std::exit(1);
}

// What the X server holds for this client, by resource type (WINDOW, PIXMAP, GC, ...), as
// X-Resource's QueryClientResources counts it for the client that owns `ownedResource`.
QMap<QString, int> xResources(xcb_connection_t* connection, xcb_window_t ownedResource)
{
    QMap<QString, int> counts;
    xcb_res_query_client_resources_reply_t* reply = xcb_res_query_client_resources_reply(
        connection, xcb_res_query_client_resources(connection, ownedResource), nullptr);
    if (!reply)
        fail(QStringLiteral("the X server does not answer X-Resource's QueryClientResources"));
    xcb_res_type_iterator_t it = xcb_res_query_client_resources_types_iterator(reply);
    for (; it.rem; xcb_res_type_next(&it)) {
        xcb_get_atom_name_reply_t* name =
            xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, it.data->resource_type), nullptr);
        const QString type =
            name ? QString::fromLatin1(xcb_get_atom_name_name(name), xcb_get_atom_name_name_length(name))
                 : QString::number(it.data->resource_type);
        free(name);
        counts[type] = int(it.data->count);
    }
    free(reply);
    return counts;
}

QString resourcesText(const QMap<QString, int>& counts)
{
    QStringList parts;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        parts << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
    return parts.join(QStringLiteral(", "));
}

QString orderValues(int numped, int tick)
{
    static const char* const statuses[] = {"A", "O", "R"};
    return QStringLiteral("(%1, %1, 1, 1, '%2', 'S', 'I', 'M%3', 'Fiat', 'Uno', %4)")
        .arg(numped)
        .arg(QLatin1String(statuses[tick % 3]))
        .arg(tick % 1000000, 6, 10, QLatin1Char('0'))
        .arg(tick % 100000);
}

QString designCaption(int slotIndex)
{
    return QStringLiteral("%1").arg(SlotTable::designNumber(slotIndex), 3, 10, QLatin1Char('0'));
}

struct Snapshot
{
    qint64 rss = 0;
    int descriptors = 0;
    QMap<QString, int> x;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    ensureTahoma();
    const int ticks = BenchApp::intOption(argc, argv, "ticks", 535680);
    const int intervalMs = BenchApp::intOption(argc, argv, "interval-ms", 1);
    const int reportEvery = BenchApp::intOption(argc, argv, "report-every", 7200);
    constexpr int hourOfTicks = 720;

    auto* x11 = application.nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        fail(QStringLiteral("not on X11: run it under an X server (tests/support/tools/on-x.sh)"));
    xcb_connection_t* connection = x11->connection();

    BenchApp::requireServer();
    TestDatabase db;
    db.createOrderDatabase(QStringLiteral("tolmara"));
    db.fillYard(100);
    int oldest = 10001;
    int newest = 10100;

    OpenBoard form(TestDatabase::boardSettings(), TForm1::Mode::Wall);
    form.resize(1366, 600);
    form.show();
    QCoreApplication::processEvents();
    // The month compressed: the board's own timer, a millisecond apart instead of 5 s.
    form.timer1()->setInterval(intervalMs);

    // The event loop's heartbeat: the longest gap between two of its 10-ms beats.
    QElapsedTimer sinceBeat;
    qint64 longestGapMs = 0;
    int gapsOver100 = 0;
    // The benchmark's own statements that change the yard run in the same loop: a gap less
    // the time they took is what the board's own work and the machine made of it.
    qint64 ownSinceBeatMs = 0;
    qint64 longestOwnMs = 0;
    qint64 longestBoardGapMs = 0;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(10);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 gap = sinceBeat.restart();
        longestGapMs = std::max(longestGapMs, gap);
        longestBoardGapMs = std::max(longestBoardGapMs, gap - ownSinceBeatMs);
        ownSinceBeatMs = 0;
        if (gap > 100)
            ++gapsOver100;
    });

    int done = 0;
    Snapshot first, hour, end;
    qint64 largestRss = 0;
    QElapsedTimer elapsed;
    auto snapshot = [&] {
        QCoreApplication::sendPostedEvents();
        return Snapshot{residentBytes(), openDescriptors(), xResources(connection, xcb_window_t(form.winId()))};
    };
    QObject::connect(&form, &TForm1::refreshed, [&](bool succeeded) {
        if (!succeeded)
            fail(QStringLiteral("refresh %1 failed").arg(done + 1));
        ++done;
        // The board shows the yard it was given: the first slots hold its orders, in order,
        // and the rest are free and say their own numbers.
        const int inYard = newest - oldest + 1;
        if (done % 97 == 0) {
            for (int i = 0; i < BoardModel::SlotCount; ++i) {
                const SlotState& slot = form.model().slot(i);
                if (i < inYard ? slot.Tag != oldest + i : slot.Occupied || slot.Caption != designCaption(i))
                    fail(QStringLiteral("refresh %1: slot %2 does not show the yard").arg(done).arg(i));
            }
        }
        if (done == 1) {
            first = snapshot();
            heartbeat.start();
            sinceBeat.start();
            elapsed.start();
        }
        if (done == hourOfTicks)
            hour = snapshot();
        if (done % reportEvery == 0 || done == ticks) {
            const qint64 rss = residentBytes();
            largestRss = std::max(largestRss, rss);
            std::fprintf(stderr, "bench_month: %d ticks, %.1f s, RSS %.2f MB, %d fds, longest gap %lld ms\n", done,
                         elapsed.elapsed() / 1000.0, rss / 1048576.0, openDescriptors(), longestGapMs);
        }
        if (done == ticks) {
            form.timer1()->stop();
            heartbeat.stop();
            end = snapshot();
            QCoreApplication::quit();
            return;
        }
        // The yard of the next tick.
        QElapsedTimer own;
        own.start();
        db.exec(QStringLiteral("UPDATE pedido SET status = '%1', vlliquido = vlliquido + 1, placa = 'P%2' "
                               "WHERE numped = %3")
                    .arg(QLatin1String(done % 2 ? "O" : "R"))
                    .arg(done % 1000000, 6, 10, QLatin1Char('0'))
                    .arg(oldest + (done * 37) % inYard));
        if (done % 40 < 20) {
            ++newest;
            db.exec(QStringLiteral("INSERT INTO pedido (numped, sequencia, codcli, codmoeda, status, tipoos, "
                                   "tipopedido, placa, marca, modelo, vlliquido) VALUES ") +
                    orderValues(newest, done));
        } else {
            db.exec(QStringLiteral("DELETE FROM pedido WHERE numped = %1").arg(oldest));
            ++oldest;
        }
        const qint64 ownMs = own.elapsed();
        ownSinceBeatMs += ownMs;
        longestOwnMs = std::max(longestOwnMs, ownMs);
    });

    application.exec();
    const double seconds = elapsed.elapsed() / 1000.0;
    largestRss = std::max(largestRss, end.rss);

    const double growthMb = (end.rss - hour.rss) / 1048576.0;
    std::printf("%d refreshes in %.0f s (%.2f ms each), Timer1 every %d ms, wall mode at 1366 x 600\n", done, seconds,
                seconds * 1000 / done, intervalMs);
    std::printf("RSS after tick 1: %.2f MB; after %d: %.2f MB; at the end: %.2f MB (%+.2f MB); largest: %.2f MB\n",
                first.rss / 1048576.0, hourOfTicks, hour.rss / 1048576.0, end.rss / 1048576.0, growthMb,
                largestRss / 1048576.0);
    std::printf("open file descriptors: %d after tick 1, %d after %d, %d at the end\n", first.descriptors,
                hour.descriptors, hourOfTicks, end.descriptors);
    std::printf("X resources after tick 1: %s\n", qPrintable(resourcesText(first.x)));
    std::printf("X resources after %d:    %s\n", hourOfTicks, qPrintable(resourcesText(hour.x)));
    std::printf("X resources at the end:  %s\n", qPrintable(resourcesText(end.x)));
    std::printf("the event loop's longest stand-still: %lld ms (gaps over 100 ms: %d); less the benchmark's own "
                "statements: %lld ms; the longest of those statements' turns: %lld ms\n",
                longestGapMs, gapsOver100, longestBoardGapMs, longestOwnMs);

    bool met = true;
    if (done >= hourOfTicks && (growthMb > 1.0 || growthMb < -1.0)) {
        std::printf("MISSED: RSS moved %.2f MB after the first hour\n", growthMb);
        met = false;
    }
    if (end.descriptors != first.descriptors || end.x != first.x) {
        std::printf("MISSED: descriptors or X resources differ between the start and the end\n");
        met = false;
    }
    if (longestGapMs > 100) {
        std::printf("MISSED: the event loop stood still for %lld ms\n", longestGapMs);
        met = false;
    }
    return met ? 0 : 1;
}
