// The board model's passes alone: BoardModel::applyRows(), the numbering pass, the
// painting pass (each row against the 120 slots) and the counters, with no server round
// trip. On the real cursor, an OrderQuery fetched once on a private server (when
// MARIADB_HOME points at one, as bench/with-server.sh does), and on the tests' in-memory
// cursor, which needs none. They should grow with rows x 120 and no faster: the summary
// gives the time per row x slot at each size. Also: what finding the columns by name costs
// the painting pass for one row.
//
//   bench/with-server.sh build/bench/bench_passes [Google Benchmark options]
//   build/bench/bench_passes                       (in-memory cursor only)

#include "BenchApp.h"
#include "BoardModel.h"
#include "MemoryCursor.h"
#include "OrderConnection.h"
#include "OrderFetch.h"
#include "OrderFields.h"
#include "TestDatabase.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

const std::vector<int> sizes = {0, 120, 1000, 10000};

std::vector<MemoryCursor::Row> memoryRows(int count)
{
    static const QString statuses[] = {QStringLiteral("A"), QStringLiteral("O"), QStringLiteral("R")};
    std::vector<MemoryCursor::Row> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(orderRow(10001 + i, statuses[i % 3], QStringLiteral("ABC%1").arg(1000 + i % 9000)));
    return rows;
}

void passesOnMemoryCursor(benchmark::State& state)
{
    const int rows = int(state.range(0));
    MemoryCursor cursor(memoryRows(rows));
    cursor.open();
    BoardModel model;
    for (auto _ : state) {
        model.applyRows(cursor);
        benchmark::DoNotOptimize(model.counters());
    }
    state.counters["rows"] = rows;
}

// One server yard and one opened query for all the runs of one size.
struct OpenedYard
{
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<OrderConnection> connection;
    std::unique_ptr<OrderFetch> fetch;
    int rows = -1;

    OrderQuery& at(int count)
    {
        if (!db) {
            BenchApp::requireServer();
            db = std::make_unique<TestDatabase>();
            db->createOrderDatabase(QStringLiteral("tolmara"));
            connection = std::make_unique<OrderConnection>(TestDatabase::boardSettings());
            connection->open();
            fetch = std::make_unique<OrderFetch>(*connection);
        }
        if (count != rows) {
            db->fillYard(count);
            fetch->open();
            rows = count;
        }
        return fetch->result();
    }
};

OpenedYard& openedYard()
{
    static OpenedYard yard;
    return yard;
}

void passesOnOpenedQuery(benchmark::State& state)
{
    const int rows = int(state.range(0));
    OrderQuery& query = openedYard().at(rows);
    if (query.recordCount() != rows) {
        state.SkipWithError("the query does not see the yard");
        return;
    }
    BoardModel model;
    for (auto _ : state) {
        model.applyRows(query);
        benchmark::DoNotOptimize(model.counters());
    }
    state.counters["rows"] = rows;
}

// What the painting pass spends finding its columns by name, for one row: it reads numped
// three times, then placa, status, cliente, marca, modelo and vlliquido, and each read looks
// the name up among the 19 of the field list.
void columnLookupsOfOneRow(benchmark::State& state)
{
    static const QString names[] = {QStringLiteral("numped"), QStringLiteral("numped"), QStringLiteral("placa"),
                                    QStringLiteral("status"), QStringLiteral("numped"), QStringLiteral("cliente"),
                                    QStringLiteral("marca"),  QStringLiteral("modelo"), QStringLiteral("vlliquido")};
    for (auto _ : state) {
        int sum = 0;
        for (const QString& name : names)
            sum += orderFieldIndex(name);
        benchmark::DoNotOptimize(sum);
    }
}

// Keeps the medians of the repetitions for the summary, and prints as usual.
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, std::map<int, double>> medians; // family -> rows -> ns per run

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.aggregate_name != "median" || run.counters.count("rows") == 0)
                continue;
            const std::string name = run.run_name.function_name;
            medians[name][int(run.counters.at("rows").value)] =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    for (const int rows : sizes)
        benchmark::RegisterBenchmark("passes/memory", passesOnMemoryCursor)->Arg(rows)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("lookups/one painted row", columnLookupsOfOneRow);
    if (TestDatabase::available()) {
        for (const int rows : sizes)
            benchmark::RegisterBenchmark("passes/query", passesOnOpenedQuery)->Arg(rows)->Unit(benchmark::kMicrosecond);
    } else {
        std::fprintf(stderr, "bench_passes: no server (MARIADB_HOME), so the in-memory cursor only\n");
    }

    // Medians of ten repetitions unless told otherwise.
    std::vector<char*> arguments(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=10";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    arguments.insert(arguments.begin() + 1, {repetitions.data(), aggregates.data()});
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nGrowth (medians; ns per row x slot = time / (rows x 120); the last column relative to 120 rows)\n");
    for (const auto& [family, byRows] : reporter.medians) {
        std::printf("%s\n", family.c_str());
        const double at120 = byRows.count(120) ? byRows.at(120) / (120.0 * 120) : 0;
        for (const auto& [rows, nanoseconds] : byRows) {
            if (rows == 0) {
                std::printf("%10d rows %12.2f us\n", rows, nanoseconds / 1000);
                continue;
            }
            const double perRowSlot = nanoseconds / (double(rows) * 120);
            std::printf("%10d rows %12.2f us %10.3f ns per row x slot %8.2f\n", rows, nanoseconds / 1000, perRowSlot,
                        at120 > 0 ? perRowSlot / at120 : 0);
        }
    }
    return 0;
}
