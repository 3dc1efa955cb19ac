// The board's statement on a real-sized database: --invoiced=100000 orders already
// invoiced (the workshop's history) and --open=120 in the yard, with customers and
// currencies; --never-invoiced=N adds budgets nobody took up and cancelled orders, which
// keep an empty invoice date for ever. The same data is copied into one database per
// indexing of `pedido`, and the statement runs in each, round after round in a rotating
// order, so that the variants are timed side by side. Reports each variant's median, its
// ratio to no index (the median of the rounds' ratios), what the server did for one run
// (rows read, by its Handler_read_* counters, and temporary tables, in memory and on
// disk) and its plan.
//
//   DB_SERVER_EXTRA_ARGS=--innodb-buffer-pool-size=512M bench/with-server.sh build/bench/bench_query
//       [--invoiced=100000] [--open=120] [--never-invoiced=0] [--rounds=31]

#include "BareClient.h"
#include "BenchApp.h"
#include "OrderStatement.h"
#include "SideBySide.h"
#include "TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <map>
#include <mysql.h>
#include <vector>

namespace {

struct Variant
{
    const char* database;
    const char* index; // the ALTER TABLE's index definition, or null for none
};

const Variant variants[] = {
    {"ix_none", nullptr},
    {"ix_dtfatura", "KEY ix_pedido_aberto (dtfatura)"},
    {"ix_dtfatura_tipoos_tipopedido", "KEY ix_pedido_aberto (dtfatura, tipoos, tipopedido)"},
    {"ix_tipoos_tipopedido_dtfatura", "KEY ix_pedido_aberto (tipoos, tipopedido, dtfatura)"},
    {"ix_dtfatura_tipoos_tipopedido_status", "KEY ix_pedido_aberto (dtfatura, tipoos, tipopedido, status)"},
    {"ix_dtfatura_tipoos_tipopedido_sequencia", "KEY ix_pedido_aberto (dtfatura, tipoos, tipopedido, sequencia)"},
};

std::map<QString, qlonglong> statusCounters(MYSQL* mysql)
{
    std::map<QString, qlonglong> counters;
    const QByteArray sql = "SHOW SESSION STATUS WHERE Variable_name LIKE 'Handler_read%' "
                           "OR Variable_name LIKE 'Created_tmp%'";
    if (mysql_real_query(mysql, sql.constData(), sql.size()) != 0)
        return counters;
    MysqlResult result{mysql_store_result(mysql)};
    while (MYSQL_ROW row = mysql_fetch_row(result.get()))
        counters[QString::fromUtf8(row[0])] = QByteArray(row[1]).toLongLong();
    return counters;
}

// What one run of the statement made the server do, by its session counters.
QString serverWork(MYSQL* mysql, const QByteArray& statement)
{
    // SHOW STATUS reads rows (and makes a temporary table) of its own: take off what one
    // reading of the counters adds.
    const auto idle = statusCounters(mysql);
    const auto before = statusCounters(mysql);
    runBareQuery(mysql, statement);
    const auto after = statusCounters(mysql);
    auto delta = [&](const char* name) {
        const QString key = QLatin1String(name);
        return (after.at(key) - before.at(key)) - (before.at(key) - idle.at(key));
    };
    return QStringLiteral("%1 / %2 / %3   %4 / %5")
        .arg(delta("Handler_read_rnd_next"))
        .arg(delta("Handler_read_key"))
        .arg(delta("Handler_read_next"))
        .arg(delta("Created_tmp_tables"))
        .arg(delta("Created_tmp_disk_tables"));
}

QStringList explain(MYSQL* mysql, const QByteArray& statement)
{
    QStringList lines;
    const QByteArray sql = "EXPLAIN " + statement;
    if (mysql_real_query(mysql, sql.constData(), sql.size()) != 0)
        return {QString::fromUtf8(mysql_error(mysql))};
    MysqlResult result{mysql_store_result(mysql)};
    const unsigned int columns = mysql_num_fields(result.get());
    const MYSQL_FIELD* fields = mysql_fetch_fields(result.get());
    while (MYSQL_ROW row = mysql_fetch_row(result.get())) {
        QStringList parts;
        for (unsigned int c = 0; c < columns; ++c) {
            const QByteArray name(fields[c].name);
            if (name == "table" || name == "type" || name == "key" || name == "rows" || name == "Extra")
                parts << QStringLiteral("%1=%2").arg(QString::fromUtf8(name),
                                                     row[c] ? QString::fromUtf8(row[c]) : QStringLiteral("NULL"));
        }
        lines << parts.join(QLatin1Char(' '));
    }
    return lines;
}

// Times the statements side by side: in each round every one runs a batch, in a rotating
// order. Returns microseconds per run, one per round, for each.
std::vector<std::vector<double>> sideBySide(const std::vector<MYSQL*>& connections,
                                            const std::vector<QByteArray>& statements, int rounds, double seconds)
{
    const std::size_t count = connections.size();
    std::vector<int> batches;
    for (std::size_t v = 0; v < count; ++v) {
        const double once = SideBySide::timeBatch([&] { runBareQuery(connections[v], statements[v]); }, 3);
        batches.push_back(std::clamp(int(seconds / std::max(once, 1e-9)), 1, 100000));
    }
    std::vector<std::vector<double>> times(count);
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t v = (k + std::size_t(round)) % count;
            times[v].push_back(SideBySide::timeBatch([&] { runBareQuery(connections[v], statements[v]); }, batches[v]) *
                               1e6);
        }
    }
    return times;
}

std::vector<double> ratios(const std::vector<double>& a, const std::vector<double>& b)
{
    std::vector<double> r;
    for (std::size_t i = 0; i < a.size(); ++i)
        r.push_back(a[i] / b[i]);
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int invoiced = BenchApp::intOption(argc, argv, "invoiced", 100000);
    const int open = BenchApp::intOption(argc, argv, "open", 120);
    const int neverInvoiced = BenchApp::intOption(argc, argv, "never-invoiced", 0);
    const int rounds = BenchApp::intOption(argc, argv, "rounds", 31);
    const double batchSeconds = BenchApp::doubleOption(argc, argv, "batch-seconds", 0.05);

    QElapsedTimer loading;
    loading.start();
    BenchApp::requireServer();
    TestDatabase db;
    db.createOrderDatabase(QStringLiteral("tolmara"));
    db.fillYard(open, invoiced, neverInvoiced);
    for (const Variant& variant : variants) {
        const QString name = QLatin1String(variant.database);
        db.copyOrderDatabase(QStringLiteral("tolmara"), name, QLatin1String(variant.index));
    }
    std::fprintf(stderr, "bench_query: loaded in %.1f s\n", loading.elapsed() / 1000.0);
    auto scalar = [&](const char* sql) {
        return db.scalar(QLatin1String(sql));
    };
    std::printf("pedido: %s rows (%s invoiced, %s with no invoice date of which %d on the board), %s MB of data, "
                "%s MB of indexes without the new one; buffer pool %s MB\n\n",
                qPrintable(scalar("SELECT COUNT(*) FROM ix_none.pedido")),
                qPrintable(scalar("SELECT COUNT(*) FROM ix_none.pedido WHERE dtfatura IS NOT NULL")),
                qPrintable(scalar("SELECT COUNT(*) FROM ix_none.pedido WHERE dtfatura IS NULL")), open,
                qPrintable(scalar("SELECT ROUND(data_length / 1048576, 1) FROM information_schema.tables "
                                  "WHERE table_schema = 'ix_none' AND table_name = 'pedido'")),
                qPrintable(scalar("SELECT ROUND(index_length / 1048576, 1) FROM information_schema.tables "
                                  "WHERE table_schema = 'ix_none' AND table_name = 'pedido'")),
                qPrintable(scalar("SELECT @@innodb_buffer_pool_size DIV 1048576")));

    const QByteArray statement = orderStatementLines().join(QStringLiteral("\r\n")).toUtf8();
    const std::size_t count = std::size(variants);
    std::vector<MysqlHandle> handles;
    std::vector<MYSQL*> connections;
    for (const Variant& variant : variants) {
        handles.push_back(bareConnection(QLatin1String(variant.database)));
        connections.push_back(handles.back().get());
        // Warm: the pages in the buffer pool, the statistics read.
        for (int i = 0; i < 3; ++i) {
            if (runBareQuery(connections.back(), statement) != qulonglong(open)) {
                std::fprintf(stderr, "bench_query: %s does not give the %d open orders\n", variant.database, open);
                return 1;
            }
        }
    }

    const auto times = sideBySide(connections, std::vector<QByteArray>(count, statement), rounds, batchSeconds);
    std::printf("The board's statement, medians of %d rounds run side by side (ratio: to no index, same round)\n",
                rounds);
    std::printf("%-40s %12s %9s %20s   %-24s %s\n", "pedido's index", "median", "ratio", "ratio quartiles",
                "rows read rnd/key/next", "temporary tables / on disk");
    for (std::size_t v = 0; v < count; ++v) {
        const auto r = ratios(times[v], times[0]);
        std::printf("%-40s %9.1f us %9.4f   [%.4f, %.4f]   %s\n",
                    variants[v].index ? variants[v].database + 3 : "none (primary key and sequencia only)",
                    SideBySide::median(times[v]), SideBySide::median(r), SideBySide::quantile(r, 0.25),
                    SideBySide::quantile(r, 0.75), qPrintable(serverWork(connections[v], statement)));
    }

    // What is left with the index: the temporary table that GROUP BY and ORDER BY need, on
    // disk because a TEXT column (obsinterna) is in the select list. Not something the board
    // can change (its statement is fixed); shown to say where the rest of the time goes.
    QByteArray withoutText = statement;
    withoutText.replace(",pedido.obsinterna", "");
    MYSQL* indexed = connections[2];
    const auto diagnostic = sideBySide({indexed, indexed}, {statement, withoutText}, rounds, batchSeconds);
    const auto r = ratios(diagnostic[1], diagnostic[0]);
    std::printf("\nWith the index on (dtfatura, tipoos, tipopedido), side by side:\n"
                "  the board's statement                     %9.1f us   %s\n"
                "  the same without pedido.obsinterna (TEXT) %9.1f us   %s   ratio %.3f [%.3f, %.3f]\n",
                SideBySide::median(diagnostic[0]), qPrintable(serverWork(indexed, statement)),
                SideBySide::median(diagnostic[1]), qPrintable(serverWork(indexed, withoutText)), SideBySide::median(r),
                SideBySide::quantile(r, 0.25), SideBySide::quantile(r, 0.75));

    std::printf("\nPlans\n");
    for (std::size_t v = 0; v < count; ++v) {
        std::printf("%s\n", variants[v].database);
        for (const QString& line : explain(connections[v], statement))
            std::printf("    %s\n", qPrintable(line));
    }
    return 0;
}
