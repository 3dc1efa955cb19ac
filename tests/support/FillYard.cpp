// The yard the benchmarks and the long-running checks fill the test server with.

#include "TestDatabase.h"

#include <QByteArray>
#include <algorithm>
#include <iterator>

namespace {

// A small deterministic generator, so that every run builds the same yard.
struct Generator
{
    // Must start at a value other than 0: shifts and XORs turn 0 into 0 again, and every draw
    // would be the same.
    quint32 state;
    quint32 next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Gives 0 to n - 1; n must be above 0, since it is the divisor.
    int below(int n) { return int(next() % quint32(n)); }
};

const char* const makes[][2] = {
    {"Volkswagen", "Gol 1.0 MPI"},   {"Fiat", "Strada Freedom 1.3"}, {"Chevrolet", "Onix LT 1.0"},
    {"Hyundai", "HB20 Comfort 1.0"}, {"Toyota", "Corolla XEi 2.0"},  {"Honda", "Civic EXL 2.0"},
    {"Renault", "Sandero Stepway"},  {"Jeep", "Compass Longitude"},  {"Ford", "Ranger XLS 2.2"},
    {"Citroën", "C3 Live 1.0"},
};
const char* const statuses[] = {"A", "O", "R"};
const char* const notes[] = {"Revisão dos 10.000 km.", "Troca de óleo e filtros.", "Alinhamento e balanceamento.",
                             "Luz da injeção acesa.", ""};

QByteArray plate(Generator& g)
{
    QByteArray p;
    for (int i = 0; i < 3; ++i)
        p += char('A' + g.below(26));
    p += char('0' + g.below(10));
    p += char('A' + g.below(10));
    p += char('0' + g.below(10));
    p += char('0' + g.below(10));
    return p;
}

} // namespace

// Replaces whatever the three tables held. Exactly `openOrders` of the new rows meet the
// conditions of the board's statement: the invoiced ones have a dtfatura, and the never invoiced
// have either tipopedido 'O' or no status.
void TestDatabase::fillYard(int openOrders, int invoicedOrders, int neverInvoiced)
{
    exec(QStringLiteral("DELETE FROM pedido"));
    exec(QStringLiteral("DELETE FROM cadcliente"));
    exec(QStringLiteral("DELETE FROM cadmoeda"));
    exec(QStringLiteral("INSERT INTO cadmoeda VALUES (1, 'Real'), (2, 'Dólar americano'), (3, 'Euro')"));

    // About one customer for every five orders, as in a workshop with regulars.
    const int history = invoicedOrders + neverInvoiced;
    const int total = history + openOrders;
    // At least 1 even for a tiny yard, because each order draws its codcli with below(customers).
    const int customers = std::max(1, total / 5);
    Generator g{0x5a17e10u};
    const int batch = 1000;
    for (int first = 1; first <= customers; first += batch) {
        QByteArray sql = "INSERT INTO cadcliente (codcli, cliente) VALUES ";
        // Customer numbers start at 1 and include `customers`, hence the + 1: 2500 customers go
        // out as 1 to 1000, 1001 to 2000 and 2001 to 2500.
        for (int c = first; c < std::min(customers + 1, first + batch); ++c) {
            if (c != first)
                sql += ',';
            sql += "(" + QByteArray::number(c) + ", 'Cliente " + QByteArray::number(c) + " da Silva')";
        }
        exec(QString::fromUtf8(sql));
    }

    // The history comes first, by number and by arrival; the never invoiced are spread over it.
    const int spread = neverInvoiced > 0 ? std::max(1, history / neverInvoiced) : 0;
    for (int first = 0; first < total; first += batch) {
        QByteArray sql = "INSERT INTO pedido (numped, sequencia, codcli, codmoeda, dtpedido, dtprevisao, dtfatura, "
                         "status, tipoos, tipopedido, funcfechaos, osgarantia, obsinterna, marca, modelo, placa, "
                         "vlliquido) VALUES ";
        for (int i = first; i < std::min(total, first + batch); ++i) {
            const bool past = i < history;
            // With 95 invoiced and 10 never invoiced, history is 105 and spread 10: the multiples
            // of 10 from 0 to 100 are eleven, and the last test drops i = 100 (100 / 10 is not
            // below 10), leaving the ten asked for.
            const bool neverDone = past && spread > 0 && i % spread == 0 && i / spread < neverInvoiced;
            const bool invoiced = past && !neverDone;
            const auto& car = makes[g.below(int(std::size(makes)))];
            const char* status = invoiced ? "R" : statuses[g.below(3)];
            // A few of the history's orders are counter sales or budgets, as in the real table.
            const char* tipoos = invoiced && g.below(20) == 0 ? "V" : "S";
            // Only invoiced orders may draw another type here; an open order keeps 'S' and 'I',
            // without which the board would not select it.
            const char* tipopedido = invoiced && g.below(25) == 0 ? "O" : "I";
            // Never invoiced: mostly budgets nobody took up, some cancelled orders (no status).
            QByteArray statusValue = QByteArray("'") + status + "'";
            // One in four gets NULL as its status and keeps 'I'; the missing status alone then
            // keeps it off the board.
            if (neverDone) {
                tipopedido = "O";
                if (g.below(4) == 0) {
                    tipopedido = "I";
                    statusValue = "NULL";
                }
            }
            if (i != first)
                sql += ',';
            // Forty orders share a day, counted back from the end: of 400 orders, i = 0 is dated
            // 10 days ago and the last 39 today. Prices run from 40.00 to 3039.99.
            sql += "(" + QByteArray::number(10001 + i) + "," + QByteArray::number(i + 1) + "," +
                   QByteArray::number(1 + g.below(customers)) + ",1,CURDATE() - INTERVAL " +
                   QByteArray::number((total - i) / 40) + " DAY,NULL," +
                   (invoiced ? QByteArray("NOW() - INTERVAL ") + QByteArray::number((total - i) / 40) + " DAY"
                             : QByteArray("NULL")) +
                   "," + statusValue + ",'" + tipoos + "','" + tipopedido + "','Reginaldo Alves','N','" +
                   notes[g.below(int(std::size(notes)))] + "','" + car[0] + "','" + car[1] + "','" + plate(g) + "'," +
                   QByteArray::number(40 + g.below(300000) / 100.0, 'f', 2) + ")";
        }
        exec(QString::fromUtf8(sql));
    }
    // Refreshes the statistics the server plans its joins with, which the bulk load has left out
    // of date.
    exec(QStringLiteral("ANALYZE TABLE pedido, cadcliente, cadmoeda"));
}
