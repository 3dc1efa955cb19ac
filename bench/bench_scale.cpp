// What the board costs as the work grows, headless: the model and the board's query
// without a window, as a board's tick runs them (an OrderFetch opened, its rows applied to the model).
//
// 1. One tick at 0, 120, 1,000, 10,000 and 100,000 open orders (--rows), side by side with
//    the bare query (mysql_real_query + store + free): its time, and its memory: the heap
//    the query's result takes while the tick runs (glibc's mallinfo2, with the result against
//    after it is freed), the heap the model keeps from one tick to the next, and the process's
//    resident size after the ticks. Then the memory given back (--runs, 5): in each of that
//    many fresh processes, the resident size at rest (after ticks of 120 orders) and after
//    ticks of 100,000.
// 2. The server's CPU time while 1, 10 and 50 headless boards (--boards) poll it every 5 s,
//    on 100,000 invoiced orders (--invoiced) and the 120 open ones, without an index on
//    `pedido` and with the one the README advises. Each board is a thread with its own
//    connection and model, the boards' ticks spread evenly over the 5 s; the server's CPU
//    is its user and system time (/proc/PID/stat) over --seconds, less what it takes with no
//    board at all, measured the same way first.
//
//   bench/with-server.sh build/bench/bench_scale [--part=ticks|server|both] [--rows=...]
//       [--rounds=15] [--runs=5] [--boards=1,10,50] [--invoiced=100000] [--seconds=30] [--period-ms=5000]
// For part 2 give the server room for the data: DB_SERVER_EXTRA_ARGS=--innodb-buffer-pool-size=512M.

#include "BareClient.h"
#include "BenchApp.h"
#include "BoardModel.h"
#include "OrderConnection.h"
#include "OrderFetch.h"
#include "OrderStatement.h"
#include "SideBySide.h"
#include "TestDatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

[[noreturn]] void fail(const char* message)
{
    std::fprintf(stderr, "bench_scale: %s\n", message);
    std::exit(1);
}

// Bytes of heap in use: the arena's and the blocks glibc maps on their own.
double heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

double residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) : 0;
}

// A tick of the board without its window up to its end: the query opened anew and its
// rows laid on the board, the result still held.
void openAndApply(BoardModel& model, OrderFetch& fetch)
{
    model.applyRows(fetch.open());
}

// One whole tick: the result freed at the end, as the window's tick does.
void tickOnce(BoardModel& model, OrderFetch& fetch)
{
    openAndApply(model, fetch);
    fetch.release();
}

void ticks(TestDatabase& db, const QList<int>& sizes, int rounds, double batchSeconds)
{
    db.createOrderDatabase(QStringLiteral("tolmara"));
    OrderConnection connection(TestDatabase::boardSettings());
    connection.open();
    OrderFetch query(connection);
    BoardModel model;
    MysqlHandle bare = bareConnection();
    const QByteArray statement = orderStatementLines().join(QStringLiteral("\r\n")).toUtf8();

    std::printf("One headless tick (the query opened, its rows applied) next to the bare query; medians of %d "
                "rounds side by side.\nMemory: the heap the query's result takes during a tick (with the result, "
                "less with it freed), the heap the model keeps between ticks, and the process's resident size "
                "after the ticks.\n\n",
                rounds);
    std::printf("%8s %12s %12s %7s %17s %13s %13s %12s\n", "rows", "A tick", "B bare", "A/B", "A/B quartiles", "result",
                "model held", "resident");
    const double baseHeap = heapInUse();
    for (const int rows : sizes) {
        db.fillYard(rows);
        if (runBareQuery(bare.get(), statement) != qulonglong(rows))
            fail("the bare query does not see the yard");
        openAndApply(model, query);
        if (query.result().recordCount() != rows)
            fail("the board's query does not see the yard");
        query.release();

        auto tick = [&] {
            tickOnce(model, query);
        };
        auto bareQuery = [&] {
            runBareQuery(bare.get(), statement);
        };
        const int iterations = SideBySide::batchFor(tick, bareQuery, batchSeconds);
        const SideBySide::Result result = SideBySide::run(tick, bareQuery, rounds, iterations);

        // The same tick once more, its result weighed before it is freed; the process's size
        // after it, the board's tick being the last thing it did.
        openAndApply(model, query);
        const double withResult = heapInUse();
        query.release();
        const double withoutResult = heapInUse();
        const double resident = residentBytes();
        std::printf("%8d %9.1f us %9.1f us %7.3f    [%.3f, %.3f] %10.1f kB %10.1f kB %9.1f MB\n", rows,
                    SideBySide::median(result.a), SideBySide::median(result.b), SideBySide::median(result.ratio),
                    SideBySide::quantile(result.ratio, 0.25), SideBySide::quantile(result.ratio, 0.75),
                    (withResult - withoutResult) / 1024, (withoutResult - baseHeap) / 1024, resident / 1048576);
        std::fflush(stdout);
    }
    std::printf("\n");
}

constexpr int largeYard = 100000;
constexpr int restingYard = 120;
constexpr int memoryTicks = 3;

// One run of the memory check, in a process of its own (--part=memory-run): the board's
// connection and model, ticks of 120 orders, then of 100,000 (the database changed under
// the same connection), then 120 again. Prints the resident sizes at rest, after the large
// ticks and after the small ones that follow, in bytes.
void memoryRun()
{
    OrderConnection connection(TestDatabase::boardSettings(QStringLiteral("scale_rest")));
    connection.open();
    OrderFetch fetch(connection);
    BoardModel model;
    std::vector<std::pair<QString, QString>> shown(BoardModel::SlotCount);
    auto ticksOn = [&](const char* database, int rows) {
        if (mysql_select_db(connection.handle(), database) != 0)
            fail("cannot change the database");
        for (int i = 0; i < memoryTicks; ++i) {
            openAndApply(model, fetch);
            if (fetch.result().recordCount() != rows)
                fail("the board's query does not see the yard");
            // The window's share of the tick, done while the result is still held: each slot
            // takes its caption and hint (copies of its own, as a widget's text and tool tip
            // end up), kept until the next tick shows the slot again.
            for (int slot = 0; slot < BoardModel::SlotCount; ++slot) {
                const SlotState& state = model.slot(slot);
                shown[std::size_t(slot)] = {QString(state.Caption.constData(), state.Caption.size()),
                                            QString(state.Hint.constData(), state.Hint.size())};
            }
            fetch.release();
        }
        return residentBytes();
    };
    const double resting = ticksOn("scale_rest", restingYard);
    const double afterLarge = ticksOn("scale_large", largeYard);
    const double afterRest = ticksOn("scale_rest", restingYard);
    std::printf("%.0f %.0f %.0f\n", resting, afterLarge, afterRest);
}

// The memory given back after a large tick, in `runs` fresh processes: each process's
// heap starts as the board's would, so that one layout that happens to keep the pages
// shows among them.
void memory(TestDatabase& db, int runs)
{
    db.createOrderDatabase(QStringLiteral("scale_large"));
    db.fillYard(largeYard);
    db.createOrderDatabase(QStringLiteral("scale_rest"));
    db.fillYard(restingYard);

    std::printf("Memory given back: the resident size at rest (after %d ticks of %d orders), after %d ticks of "
                "%d orders, and after %d of %d again; %d runs, each a process of its own.\n\n",
                memoryTicks, restingYard, memoryTicks, largeYard, memoryTicks, restingYard, runs);
    std::printf("%5s %12s %18s %12s %16s %12s\n", "run", "at rest", "after 100,000", "above rest", "after 120 again",
                "above rest");
    int within = 0;
    double worst = 0;
    for (int run = 1; run <= runs; ++run) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--part=memory-run")});
        if (!child.waitForFinished(300000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
            fail("a memory run failed");
        const QList<QByteArray> sizes = child.readAllStandardOutput().trimmed().split(' ');
        if (sizes.size() != 3)
            fail("a memory run gave no sizes");
        const double resting = sizes[0].toDouble();
        const double afterLarge = sizes[1].toDouble();
        const double afterRest = sizes[2].toDouble();
        const double above = std::max(afterLarge, afterRest) - resting;
        worst = std::max(worst, above);
        within += above <= 5.0 * 1048576 ? 1 : 0;
        std::printf("%5d %9.1f MB %15.1f MB %9.1f MB %13.1f MB %9.1f MB\n", run, resting / 1048576,
                    afterLarge / 1048576, (afterLarge - resting) / 1048576, afterRest / 1048576,
                    (afterRest - resting) / 1048576);
        std::fflush(stdout);
    }
    std::printf("\nwithin 5 MB of the resting size after the large ticks: %d of %d runs (at most %.1f MB above)\n\n",
                within, runs, worst / 1048576);
    db.exec(QStringLiteral("DROP DATABASE scale_large"));
    db.exec(QStringLiteral("DROP DATABASE scale_rest"));
}

// The server process's CPU time so far, in seconds: user and system time from its stat,
// which keeps the time of threads that have ended (a connection's thread may end, or
// be handed back, at any time), in clock ticks.
double serverCpuSeconds(const QString& pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        fail("cannot read the server's /proc stat");
    const QByteArray line = stat.readAll();
    // The fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();
    return ticks / double(sysconf(_SC_CLK_TCK));
}

struct Polling
{
    double serverSeconds = 0; // of CPU, over the measured time
    double wallSeconds = 0;
    int ticks = 0;
    double medianTickMs = 0;
};

// `boards` headless boards polling database `database` every `period`, each on its own
// thread and connection, measured for `seconds` after one period of warming up.
Polling poll(const QString& serverPid, const QString& database, int boards, std::chrono::milliseconds period,
             double seconds)
{
    using Clock = std::chrono::steady_clock;
    std::atomic<bool> measuring{false};
    std::atomic<bool> stop{false};
    std::vector<std::vector<double>> tickMs(static_cast<std::size_t>(boards));
    std::vector<std::thread> threads;
    const Clock::time_point start = Clock::now();
    for (int b = 0; b < boards; ++b) {
        threads.emplace_back([&, b] {
            OrderConnection connection(TestDatabase::boardSettings(database));
            connection.open();
            OrderFetch query(connection);
            BoardModel model;
            Clock::time_point due = start + period * b / boards;
            while (!stop) {
                std::this_thread::sleep_until(due);
                if (stop)
                    break;
                const Clock::time_point began = Clock::now();
                tickOnce(model, query);
                if (measuring)
                    tickMs[std::size_t(b)].push_back(
                        std::chrono::duration<double, std::milli>(Clock::now() - began).count());
                due += period;
            }
        });
    }
    std::this_thread::sleep_until(start + period);
    measuring = true;
    const double cpu0 = serverCpuSeconds(serverPid);
    const Clock::time_point from = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double cpu1 = serverCpuSeconds(serverPid);
    const Clock::time_point to = Clock::now();
    measuring = false;
    stop = true;
    for (std::thread& thread : threads)
        thread.join();

    Polling result;
    result.serverSeconds = cpu1 - cpu0;
    result.wallSeconds = std::chrono::duration<double>(to - from).count();
    std::vector<double> all;
    for (const auto& times : tickMs)
        all.insert(all.end(), times.begin(), times.end());
    result.ticks = int(all.size());
    result.medianTickMs = SideBySide::median(all);
    return result;
}

void server(TestDatabase& db, const QList<int>& boardCounts, int invoiced, double seconds,
            std::chrono::milliseconds period)
{
    const QString home = qEnvironmentVariable("MARIADB_HOME");
    QFile pidFile(home + QStringLiteral("/pid"));
    if (home.isEmpty() || !pidFile.open(QIODevice::ReadOnly))
        fail("no server's pid file: run through bench/with-server.sh");
    const QString pid = QString::fromLatin1(pidFile.readAll().trimmed());

    struct Variant
    {
        const char* database;
        const char* index;
    };
    const Variant variants[] = {
        {"scale_none", nullptr},
        {"scale_advised", "INDEX ix_pedido_patio (dtfatura, tipoos, tipopedido, status)"},
    };
    db.createOrderDatabase(QStringLiteral("tolmara"));
    db.fillYard(120, invoiced);
    for (const Variant& variant : variants) {
        const QString name = QLatin1String(variant.database);
        db.copyOrderDatabase(QStringLiteral("tolmara"), name, QLatin1String(variant.index));
        // Warm: the pages in the buffer pool.
        MysqlHandle warm = bareConnection(name);
        const QByteArray statement = orderStatementLines().join(QStringLiteral("\r\n")).toUtf8();
        for (int i = 0; i < 3; ++i)
            runBareQuery(warm.get(), statement);
    }
    db.exec(QStringLiteral("DROP DATABASE tolmara"));

    std::printf("The server's CPU with headless boards polling every %lld ms, on %d invoiced orders and 120 open "
                "ones; each figure over %.0f s, less the idle server's.\n\n",
                qlonglong(period.count()), invoiced, seconds);
    const Polling idle = poll(pid, QLatin1String(variants[0].database), 0, period, seconds);
    const double idlePerSecond = idle.serverSeconds / idle.wallSeconds;
    std::printf("idle server: %.3f s of CPU per minute (%.3f%% of one core)\n\n", idlePerSecond * 60,
                idlePerSecond * 100);
    std::printf("%-40s %7s %14s %13s %14s %7s %15s\n", "index on pedido", "boards", "CPU per minute", "of one core",
                "per refresh", "ticks", "median tick");
    for (const int boards : boardCounts) {
        for (const Variant& variant : variants) {
            const Polling p = poll(pid, QLatin1String(variant.database), boards, period, seconds);
            const double perSecond = p.serverSeconds / p.wallSeconds - idlePerSecond;
            std::printf("%-40s %7d %12.3f s %12.3f%% %11.2f ms %7d %12.2f ms\n",
                        variant.index ? "(dtfatura, tipoos, tipopedido, status)" : "none", boards, perSecond * 60,
                        perSecond * 100, p.ticks > 0 ? perSecond * p.wallSeconds / p.ticks * 1000 : 0.0, p.ticks,
                        p.medianTickMs);
            std::fflush(stdout);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QString part = BenchApp::option(argc, argv, "part", QStringLiteral("both"));
    const QList<int> sizes = BenchApp::intsOption(argc, argv, "rows", QStringLiteral("0,120,1000,10000,100000"));
    const int rounds = BenchApp::intOption(argc, argv, "rounds", 15);
    const int runs = BenchApp::intOption(argc, argv, "runs", 5);
    const double batchSeconds = BenchApp::doubleOption(argc, argv, "batch-seconds", 0.05);
    const QList<int> boards = BenchApp::intsOption(argc, argv, "boards", QStringLiteral("1,10,50"));
    const int invoiced = BenchApp::intOption(argc, argv, "invoiced", 100000);
    const double seconds = BenchApp::doubleOption(argc, argv, "seconds", 30);
    const std::chrono::milliseconds period(BenchApp::intOption(argc, argv, "period-ms", 5000));

    BenchApp::requireServer();
    if (part == QLatin1String("memory-run")) {
        memoryRun();
        return 0;
    }
    TestDatabase db;
    if (part == QLatin1String("ticks") || part == QLatin1String("both")) {
        ticks(db, sizes, rounds, batchSeconds);
        memory(db, runs);
    }
    if (part == QLatin1String("server") || part == QLatin1String("both"))
        server(db, boards, invoiced, seconds, period);
    return 0;
}
