// What one refresh of the board costs next to the bare query it is built on.
//
// A: one real tick of a shown TForm1: Timer1Timer() sends the open-order query without
//    blocking, the event loop (run as the board's own runs, not a nested loop quit at the
//    end) brings the result in, the model's numbering and painting passes and the counters
//    run, and the 120 slots and the legend are brought up to date; ends with `refreshed`
//    and the events it left behind.
// B: the same statement through the client library alone, blocking:
//    mysql_real_query + mysql_store_result + mysql_free_result.
// Both against the same private server, on the same rows, which do not change between
// ticks (an unchanged yard: no slot repaints). The clock's once-a-second timer is
// stopped: it is no part of a refresh.
//
// Breakdown, each against B as well: an OrderFetch alone (the board's statement, from the
// event loop, its rows bound and held as received) and OrderFetch::open() (the same,
// blocking).
//
//   bench/with-server.sh build/bench/bench_refresh [--rows=0,120,1000,10000] [--rounds=31]
//                                                  [--batch-seconds=0.05]

#include "BareClient.h"
#include "BenchApp.h"
#include "OpenBoard.h"
#include "OrderConnection.h"
#include "OrderFetch.h"
#include "OrderStatement.h"
#include "SideBySide.h"
#include "TForm1.h"
#include "TahomaFont.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char* message)
{
    std::fprintf(stderr, "bench_refresh: %s\n", message);
    std::exit(1);
}

// Runs the event loop, as the board's own runs, until `ended`: no loop of the benchmark's own
// is started and quit for it (a nested loop's quit wakes the event loop once more, on top of
// what the work itself costs).
void runUntil(const bool& ended)
{
    QElapsedTimer waited;
    waited.start();
    while (!ended) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (waited.elapsed() > 60000)
            fail("a refresh never ended");
    }
}

// One whole tick of the window, to its end, as Timer1 would start it.
void tick(TForm1& form)
{
    bool ended = false;
    bool succeeded = false;
    const auto connection = QObject::connect(&form, &TForm1::refreshed, [&](bool ok) {
        ended = true;
        succeeded = ok;
    });
    form.Timer1Timer();
    runUntil(ended);
    QObject::disconnect(connection);
    // What the tick posted (the repaints it asked for, the notifiers it let go) is part of it.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!succeeded)
        fail("a refresh failed");
}

} // namespace

int main(int argc, char** argv)
{
    BenchApp::defaultToOffscreen();
    QApplication application(argc, argv);
    ensureTahoma();
    const QList<int> sizes = BenchApp::intsOption(argc, argv, "rows", QStringLiteral("0,120,1000,10000"));
    const int rounds = BenchApp::intOption(argc, argv, "rounds", 31);
    const double batchSeconds = BenchApp::doubleOption(argc, argv, "batch-seconds", 0.05);

    BenchApp::requireServer();
    TestDatabase db;
    db.createOrderDatabase(QStringLiteral("tolmara"));

    OpenBoard form(TestDatabase::boardSettings());
    form.resize(TForm1::DesignClientSize);
    form.show();
    QCoreApplication::processEvents();
    form.timer2()->stop();

    OrderConnection connection(TestDatabase::boardSettings());
    connection.open();
    OrderFetch query(connection);

    MysqlHandle bare = bareConnection();
    const QByteArray statement = orderStatementLines().join(QStringLiteral("\r\n")).toUtf8();
    auto bareQuery = [&] {
        runBareQuery(bare.get(), statement);
    };

    struct Line
    {
        int rows;
        SideBySide::Result result;
        int iterations;
    };
    QList<Line> ticks, asyncQueries, syncQueries;
    for (const int rows : sizes) {
        db.fillYard(rows);
        if (runBareQuery(bare.get(), statement) != qulonglong(rows))
            fail("the bare query does not see the yard");
        // The first tick after a change lays the new yard on the board; the timed ones change nothing.
        tick(form);
        QCoreApplication::processEvents();
        if (rows > 0 && form.model().slot(0).Tag != 10001)
            fail("the board does not show the yard");

        auto oneTick = [&] {
            tick(form);
        };
        int iterations = SideBySide::batchFor(oneTick, bareQuery, batchSeconds);
        ticks.append({rows, SideBySide::run(oneTick, bareQuery, rounds, iterations), iterations});

        auto oneAsync = [&] {
            bool ended = false;
            bool failed = false;
            const auto fetched = QObject::connect(&query, &OrderSource::fetched, [&] { ended = true; });
            const auto failure = QObject::connect(&query, &OrderSource::failed, [&] { ended = failed = true; });
            query.start();
            runUntil(ended);
            QObject::disconnect(fetched);
            QObject::disconnect(failure);
            if (failed)
                fail("the board's query failed");
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        iterations = SideBySide::batchFor(oneAsync, bareQuery, batchSeconds);
        asyncQueries.append({rows, SideBySide::run(oneAsync, bareQuery, rounds, iterations), iterations});

        auto oneSync = [&] {
            query.open();
        };
        iterations = SideBySide::batchFor(oneSync, bareQuery, batchSeconds);
        syncQueries.append({rows, SideBySide::run(oneSync, bareQuery, rounds, iterations), iterations});
        std::fprintf(stderr, "bench_refresh: %d rows done\n", rows);
    }

    std::printf("Medians over %d rounds; A/B is the median of the rounds' ratios, run side by side.\n\n", rounds);
    SideBySide::printHeader("A: a whole TForm1 tick; B: the bare query (mysql_real_query + store + free)", "A tick",
                            "B bare");
    for (const Line& line : ticks)
        SideBySide::printRow(QString::number(line.rows), line.result, line.iterations);
    std::printf("\n");
    SideBySide::printHeader("A: an OrderFetch alone, from the event loop; B: the bare query", "A fetch", "B bare");
    for (const Line& line : asyncQueries)
        SideBySide::printRow(QString::number(line.rows), line.result, line.iterations);
    std::printf("\n");
    SideBySide::printHeader("A: OrderFetch::open(), blocking; B: the bare query", "A open", "B bare");
    for (const Line& line : syncQueries)
        SideBySide::printRow(QString::number(line.rows), line.result, line.iterations);
    return 0;
}
