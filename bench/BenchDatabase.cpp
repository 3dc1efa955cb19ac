/*
 * Builds a repeatable set of orders on a benchmark server and gives plain connections to query it
 * with. The server is found through the option file under MARIADB_HOME, and both the class and
 * bareConnection() connect through the same helper. createOrderDatabase() has to run before
 * fillYard(), because it makes the new database current on the object's one connection and the
 * fill names its tables without a schema. Any failed statement or connection ends the process with
 * status 2.
 */
#include "BenchDatabase.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void die(const QString& message)
{
    std::fprintf(stderr, "bench: %s\n", qPrintable(message));
    std::exit(2);
}

// Empty when MARIADB_HOME is unset or empty, which available() takes as no server.
QString optionFile()
{
    const QString home = qEnvironmentVariable("MARIADB_HOME");
    return home.isEmpty() ? QString() : QDir(home).filePath(QStringLiteral("my.cnf"));
}

MysqlHandle connect(const QString& database)
{
    if (!BenchDatabase::available())
        die(QStringLiteral("no server: run it through bench/with-server.sh (MARIADB_HOME/my.cnf is missing)"));
    const ConnectionSettings settings = BenchDatabase::boardSettings(database);
    MysqlHandle mysql{mysql_init(nullptr)};
    const QByteArray host = settings.host.toUtf8();
    const QByteArray user = settings.user.toUtf8();
    const QByteArray schema = settings.database.toUtf8();
    const QByteArray charset = settings.characterSet.toUtf8();
    const QByteArray group = settings.optionGroup.toUtf8();
    const QByteArray file = settings.optionFile.toLocal8Bit();
    const unsigned int protocol = MYSQL_PROTOCOL_TCP;
    const unsigned int port = settings.port;
    mysql_optionsv(mysql.get(), MYSQL_OPT_PROTOCOL, &protocol);
    mysql_optionsv(mysql.get(), MARIADB_OPT_HOST, host.constData());
    mysql_optionsv(mysql.get(), MARIADB_OPT_PORT, &port);
    mysql_optionsv(mysql.get(), MARIADB_OPT_USER, user.constData());
    // With no schema named, the connection has no current database. The constructor relies on
    // this, as the database may not exist until createOrderDatabase() makes it.
    if (!schema.isEmpty())
        mysql_optionsv(mysql.get(), MARIADB_OPT_SCHEMA, schema.constData());
    mysql_optionsv(mysql.get(), MYSQL_SET_CHARSET_NAME, charset.constData());
    mysql_optionsv(mysql.get(), MYSQL_READ_DEFAULT_GROUP, group.constData());
    mysql_optionsv(mysql.get(), MYSQL_READ_DEFAULT_FILE, file.constData());
    if (!mysql_real_connect(mysql.get(), nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0))
        die(QStringLiteral("cannot connect: %1").arg(QString::fromUtf8(mysql_error(mysql.get()))));
    return mysql;
}

// The source directory is a string literal fixed at build time, so the path does not depend on the
// working directory.
QString schemaFile()
{
    return QStringLiteral(SARTELO_SOURCE_DIR "/tests/fixtures/schema.sql");
}

// Splits a script into single statements, since the connection is not set up to take several in
// one call. A semicolon ends a statement only when nothing but white space follows it on its line,
// so "a; b" on one line stays whole.
QStringList sqlStatements(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        die(QStringLiteral("cannot read %1").arg(path));
    QString text = QString::fromUtf8(file.readAll());
    // Comment lines go before the split, or a comment ending in a semicolon would cut the text
    // there. Comments after code on the same line stay in.
    text.remove(QRegularExpression(QStringLiteral("^\\s*--[^\\n]*$"), QRegularExpression::MultilineOption));
    QStringList statements;
    for (const QString& part : text.split(QRegularExpression(QStringLiteral(";\\s*\\n")))) {
        if (!part.trimmed().isEmpty())
            statements << part.trimmed();
    }
    return statements;
}

// A small deterministic generator, so that every run builds the same yard.
struct Generator
{
    // Must not start at zero: the shifts and XORs would then give zero for ever.
    quint32 state;
    quint32 next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Gives 0 to n - 1; n must be above zero.
    int below(int n) { return int(next() % quint32(n)); }
};

// Make and model, for marca and modelo. Like the notes, they go into the SQL between single quotes
// without escaping, so an entry must not contain an apostrophe.
const char* const makes[][2] = {
    {"Volkswagen", "Gol 1.0 MPI"},   {"Fiat", "Strada Freedom 1.3"}, {"Chevrolet", "Onix LT 1.0"},
    {"Hyundai", "HB20 Comfort 1.0"}, {"Toyota", "Corolla XEi 2.0"},  {"Honda", "Civic EXL 2.0"},
    {"Renault", "Sandero Stepway"},  {"Jeep", "Compass Longitude"},  {"Ford", "Ranger XLS 2.2"},
    {"Citroën", "C3 Live 1.0"},
};
const char* const statuses[] = {"A", "O", "R"};
const char* const notes[] = {"Revisão dos 10.000 km.", "Troca de óleo e filtros.", "Alinhamento e balanceamento.",
                             "Luz da injeção acesa.", ""};

// Three letters, a digit, a letter from A to J and two digits, as in ABC1D23.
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

BenchDatabase::BenchDatabase()
    : m_mysql(connect(QString()))
{}

bool BenchDatabase::available()
{
    // Checks only that the file exists; whether the server answers shows when connecting.
    return !optionFile().isEmpty() && QFile::exists(optionFile());
}

ConnectionSettings BenchDatabase::boardSettings(const QString& database)
{
    // Fields not set here keep the defaults of ConnectionSettings.
    ConnectionSettings settings;
    settings.optionFile = optionFile();
    settings.database = database;
    return settings;
}

void BenchDatabase::exec(const QByteArray& sql)
{
    // The message quotes just the first 300 bytes, because a batched INSERT can hold a thousand
    // rows.
    if (mysql_real_query(m_mysql.get(), sql.constData(), sql.size()) != 0)
        die(QStringLiteral("SQL failed: %1\n%2")
                .arg(QString::fromUtf8(mysql_error(m_mysql.get())), QString::fromUtf8(sql.left(300))));
    // Statements such as ANALYZE TABLE return rows; left unread, they would make the next query
    // fail as out of sync.
    MysqlResult result{mysql_store_result(m_mysql.get())};
}

QString BenchDatabase::scalar(const QString& sql)
{
    const QByteArray statement = sql.toUtf8();
    if (mysql_real_query(m_mysql.get(), statement.constData(), statement.size()) != 0)
        die(QStringLiteral("SQL failed: %1\n%2").arg(QString::fromUtf8(mysql_error(m_mysql.get())), sql));
    MysqlResult result{mysql_store_result(m_mysql.get())};
    MYSQL_ROW row = result ? mysql_fetch_row(result.get()) : nullptr;
    if (!row || !row[0])
        return {};
    // The length comes from the server, so a value with a zero byte in it is not cut short.
    return QString::fromUtf8(row[0], qsizetype(mysql_fetch_lengths(result.get())[0]));
}

void BenchDatabase::createOrderDatabase(const QString& name)
{
    exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name));
    exec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci").arg(name));
    // The schema statements and later fills act on this connection's current database.
    exec(QStringLiteral("USE `%1`").arg(name));
    for (const QString& statement : sqlStatements(schemaFile()))
        exec(statement);
}

void BenchDatabase::fillYard(int openOrders, int invoicedOrders, int neverInvoiced)
{
    exec(QByteArrayLiteral("DELETE FROM pedido"));
    exec(QByteArrayLiteral("DELETE FROM cadcliente"));
    exec(QByteArrayLiteral("DELETE FROM cadmoeda"));
    exec(QByteArrayLiteral("INSERT INTO cadmoeda VALUES (1, 'Real'), (2, 'Dólar americano'), (3, 'Euro')"));

    // About one customer for every five orders, as in a workshop with regulars.
    const int history = invoicedOrders + neverInvoiced;
    const int total = history + openOrders;
    // At least one, so that orders have a customer to refer to: 3 orders give 3 / 5 = 0, raised to
    // 1, while 120 give 24.
    const int customers = std::max(1, total / 5);
    // Seeded afresh in each call, so a second fill with the same counts draws the same values.
    Generator g{0x5a17e10u};
    // Rows per INSERT: many rows share a round trip, yet no statement grows with the whole yard.
    const int batch = 1000;
    for (int first = 1; first <= customers; first += batch) {
        QByteArray sql = "INSERT INTO cadcliente (codcli, cliente) VALUES ";
        for (int c = first; c < std::min(customers + 1, first + batch); ++c) {
            if (c != first)
                sql += ',';
            sql += "(" + QByteArray::number(c) + ", 'Cliente " + QByteArray::number(c) + " da Silva')";
        }
        exec(sql);
    }

    // The history comes first, by number and by arrival; the never invoiced are spread over it.
    const int spread = neverInvoiced > 0 ? std::max(1, history / neverInvoiced) : 0;
    for (int first = 0; first < total; first += batch) {
        QByteArray sql = "INSERT INTO pedido (numped, sequencia, codcli, codmoeda, dtpedido, dtprevisao, dtfatura, "
                         "status, tipoos, tipopedido, funcfechaos, osgarantia, obsinterna, marca, modelo, placa, "
                         "vlliquido) VALUES ";
        for (int i = first; i < std::min(total, first + batch); ++i) {
            const bool past = i < history;
            // The last test stops at the requested count: in that example 110 is also a multiple
            // of 11, but 110 / 11 = 10 is not below 10. Testing spread first avoids a remainder by
            // zero.
            const bool neverDone = past && spread > 0 && i % spread == 0 && i / spread < neverInvoiced;
            const bool invoiced = past && !neverDone;
            const auto& car = makes[g.below(int(std::size(makes)))];
            const char* status = invoiced ? "R" : statuses[g.below(3)];
            // A few of the history's orders are counter sales or budgets, as in the real table.
            const char* tipoos = invoiced && g.below(20) == 0 ? "V" : "S";
            const char* tipopedido = invoiced && g.below(25) == 0 ? "O" : "I";
            // Never invoiced: mostly budgets nobody took up, some cancelled orders (no status).
            QByteArray statusValue = QByteArray("'") + status + "'";
            // statusValue carries its own quotes so that NULL can go in bare. About one in four of
            // these orders becomes a cancelled one.
            if (neverDone) {
                tipopedido = "O";
                if (g.below(4) == 0) {
                    tipopedido = "I";
                    statusValue = "NULL";
                }
            }
            if (i != first)
                sql += ',';
            // Forty orders share a day, counted back from the day of the run: of 120, the first is
            // 3 days old and the last 39 are from today. An invoice date has the same age as its
            // order. Amounts run from 40.00 to 3039.99.
            sql += "(" + QByteArray::number(10001 + i) + "," + QByteArray::number(i + 1) + "," +
                   QByteArray::number(1 + g.below(customers)) + ",1,CURDATE() - INTERVAL " +
                   QByteArray::number((total - i) / 40) + " DAY,NULL," +
                   (invoiced ? QByteArray("NOW() - INTERVAL ") + QByteArray::number((total - i) / 40) + " DAY"
                             : QByteArray("NULL")) +
                   "," + statusValue + ",'" + tipoos + "','" + tipopedido + "','Reginaldo Alves','N','" +
                   notes[g.below(int(std::size(notes)))] + "','" + car[0] + "','" + car[1] + "','" + plate(g) + "'," +
                   QByteArray::number(40 + g.below(300000) / 100.0, 'f', 2) + ")";
        }
        exec(sql);
    }
    // Refreshes the table statistics, so that the optimizer plans for the new rows and not for
    // those just deleted.
    exec(QByteArrayLiteral("ANALYZE TABLE pedido, cadcliente, cadmoeda"));
}

// Separate from the connection a BenchDatabase holds, so the named database must already exist on
// the server.
MysqlHandle bareConnection(const QString& database)
{
    return connect(database);
}

qulonglong runBareQuery(MYSQL* mysql, const QByteArray& statement)
{
    if (mysql_real_query(mysql, statement.constData(), statement.size()) != 0)
        die(QStringLiteral("the statement failed: %1").arg(QString::fromUtf8(mysql_error(mysql))));
    MYSQL_RES* result = mysql_store_result(mysql);
    if (!result)
        die(QStringLiteral("no result: %1").arg(QString::fromUtf8(mysql_error(mysql))));
    // The count is complete because the whole result has been stored; it has to be read before the
    // result is freed.
    const qulonglong rows = mysql_num_rows(result);
    mysql_free_result(result);
    return rows;
}
