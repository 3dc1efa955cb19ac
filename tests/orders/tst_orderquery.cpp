/*
 * Checks the blocking and event-loop reads of the board's orders against a real test server: which
 * rows come back, how column types and NULLs are read, how lost connections and errors end, and
 * how row keys compare. A test writes rows through `m_db`, fetches them with an OrderFetch over an
 * OrderConnection, and reads them through the OrderQuery which that fetch holds. Many tests share
 * the one connection opened in initTestCase(), while init() puts the tables back to a known start
 * before each. The replaced global operator new lets one test play a machine short of memory.
 * Tests that need their own deadline, proxy or session mode build a connection of their own.
 */
#include "BoardStatement.h"
#include "DatabaseError.h"
#include "FaultProxy.h"
#include "FetchWait.h"
#include "OrderConnection.h"
#include "OrderFetch.h"
#include "OrderFixture.h"
#include "OrderStatement.h"
#include "TestDatabase.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mysql.h>
#include <new>

// Once these replacements are inlined, GCC for Windows takes the free() of the replaced
// operator delete for a mismatch with the replaced operator new, which it cannot see calls malloc().
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {

// While set, every allocation through operator new larger than this fails, as it would on a
// machine out of memory; the client library's own buffers (malloc) are untouched.
std::atomic<std::size_t> failAllocationsAbove{0};

} // namespace

void* operator new(std::size_t size)
{
    // Read once, so that the test for zero and the comparison use the same value even if another
    // thread changes the limit in between. Zero means no limit, and a request of exactly the limit
    // still passes.
    const std::size_t limit = failAllocationsAbove.load();
    if (limit != 0 && size > limit)
        throw std::bad_alloc();
    // malloc(0) may return null, which would look like a failure here, while operator new has to
    // give a valid pointer even for size 0. Hence the one byte.
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

// Every other form goes through the one above and ends in free(), so that each pair matches.
void* operator new[](std::size_t size)
{
    return ::operator new(size);
}

// The nothrow form has to go through the throwing one to obey the same limit. It is noexcept, so a
// bad_alloc that left it would end the program; it is turned into the null pointer that callers of
// this form test for.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return ::operator new(size, tag);
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

// The sized forms ignore the size, since free() needs the pointer alone. They are replaced along
// with the rest so that no memory from malloc() above reaches a library's own operator delete.
void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

namespace {

// An order of the yard as these checks read it: a Fiat Uno of 10.50, plate ABC1D23.
Order yardOrder(qint64 numped, int sequencia)
{
    // The text fields hold SQL literals with their own quotes, not bare values. That is what lets
    // a test put NULL or '' in their place without any special case.
    return {.numped = numped,
            .sequencia = sequencia,
            .placa = QStringLiteral("'ABC1D23'"),
            .modelo = QStringLiteral("'Uno'"),
            .vlliquido = QStringLiteral("10.5")};
}

QString insert(qint64 numped, int sequencia)
{
    return orderInsert(yardOrder(numped, sequencia));
}

// The fields a slot shows, by their index in the field list.
QList<int> shownFields()
{
    // The indexes are looked up by column name, so the tests that use them do not depend on where
    // a column stands in the field list.
    QList<int> fields;
    for (const char* column : {"numped", "placa", "status", "cliente", "marca", "modelo", "vlliquido"})
        fields << orderFieldIndex(QLatin1String(column));
    return fields;
}

// Every row of the result, every field decoded, in the server's order.
using OrderRow = std::array<FieldValue, OrderFieldCount>;
std::vector<OrderRow> decodedRows(OrderQuery& query)
{
    std::vector<OrderRow> rows;
    // Starts with first(), so the cursor's position before the call does not matter. Afterwards it
    // stands past the last row, and a caller who wants to read on has to call first() again.
    for (query.first(); !query.eof(); query.next()) {
        OrderRow& row = rows.emplace_back();
        for (int field = 0; field < OrderFieldCount; ++field)
            row[field] = query.fieldValue(field);
    }
    return rows;
}

// Starts from an empty array because appendRowKey() adds to what is already there. The key covers
// the cursor's current row, so moving the cursor changes what the next call returns.
QByteArray rowKey(const OrderCursor& cursor, const QList<int>& fields)
{
    QByteArray key;
    cursor.appendRowKey(std::span<const int>(fields.constData(), std::size_t(fields.size())), key);
    return key;
}

// The 19 columns as literals, with one of them replaced by `column` taken from table `typed`.
QString statementWithTypedColumn(const QString& column)
{
    // Each literal has a type the fetch accepts for its column, so if a statement is refused, the
    // replaced column is the cause. The empty dtfatura is cast because a bare NULL would carry no
    // date type.
    const QStringList literals = {"1 AS codcli",
                                  "'c' AS cliente",
                                  "2 AS numped",
                                  "DATE '2026-01-01' AS dtprevisao",
                                  "'A' AS status",
                                  "'f' AS funcfechaos",
                                  "CAST(NULL AS DATE) AS dtfatura",
                                  "'r' AS funcreabreos",
                                  "'N' AS osgarantia",
                                  "'o' AS obsinterna",
                                  "'m' AS marca",
                                  "'x' AS modelo",
                                  "'u' AS usuarioaguardaretirada",
                                  "3 AS codusuarioaguadaretirarada",
                                  "'P' AS placa",
                                  "DATE '2026-01-02' AS dtpedido",
                                  "'Real' AS moeda",
                                  "'I' AS tipopedido",
                                  "1.5 AS vlliquido"};
    QStringList columns;
    for (const QString& literal : literals) {
        // Matching on " AS " plus the name compares the whole alias, not merely the end of a
        // longer one. For "placa", the entry "'P' AS placa" becomes "typed.v AS placa" and the
        // other 18 stay literals. The result has as many rows as the table `typed`.
        if (literal.endsWith(QStringLiteral(" AS ") + column))
            columns << QStringLiteral("typed.v AS %1").arg(column);
        else
            columns << literal;
    }
    return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM typed");
}

} // namespace

// Qt Test runs the private slots in the order of their declaration; a slot ending in _data
// supplies the rows for the slot of the same name. The server's tables and `m_connection` outlive
// a single test, so a test that changes the server's settings or the allocation limit has to put
// them back itself.
class TestOrderQuery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void returnsOnlyOrdersInTheYard_data();
    void returnsOnlyOrdersInTheYard();
    void orderWithoutCurrencyIsReturned();
    void rowsComeInSequenceOrder();
    void statementRunsWithCaseSensitiveTableNames();
    void cursorOperations();
    void closeIsHarmlessTwice();
    void nullsReadAsEmptyAndZero();
    void largeOrderNumbersKeepTheirText();
    void accentsAndEmojiRoundTrip();
    void longTextsAreKeptWhole();
    void columnTypes_data();
    void columnTypes();
    void missingColumnIsNamed();
    void droppedConnectionIsReopened();
    void asyncOpenReadsTheSameRows();
    void asyncOpenKeepsTheEventLoopTurning();
    void asyncOpenReportsErrors();
    void asyncDroppedConnectionIsReopened();
    void asyncOpenConnectsAClosedConnection();
    void asyncOpenPastItsDeadlineWhileConnecting_data();
    void asyncOpenPastItsDeadlineWhileConnecting();
    void asyncOpenOutOfMemoryEndsWithAnError();
    void strictServerSqlMode_data();
    void strictServerSqlMode();
    void fieldsReadByIndexAsByName();
    void rowKeyTellsAChangedValue_data();
    void rowKeyTellsAChangedValue();
    void fieldKeysTellValuesApart_data();
    void fieldKeysTellValuesApart();

private:
    std::unique_ptr<TestDatabase> m_db;
    // Stands before `m_fetch`, which works on this connection: members are destroyed in reverse
    // order, so the fetch is gone before the connection is.
    std::unique_ptr<OrderConnection> m_connection;
    std::unique_ptr<OrderFetch> m_fetch; // the board's statement's, as openBoardQuery() left it

    // The board's statement fetched, blocking, on the shared connection: its rows.
    OrderQuery* openBoardQuery();
};

// A failure here keeps Qt Test from running the test functions at all, so they can take `m_db` and
// `m_connection` as set. The database is created before the board's connection is opened on it.
void TestOrderQuery::initTestCase()
{
    if (!TestDatabase::available())
        QFAIL("no test server: run the tests through scripts/test.sh");
    m_db = std::make_unique<TestDatabase>();
    m_db->createOrderDatabase();
    m_connection = std::make_unique<OrderConnection>(TestDatabase::boardSettings());
    m_connection->open();
}

// Runs before each test function and also before each row of a data-driven one. Customers 1 and 2
// and currency 1 are the codes it provides; tests use 99 and 77 as codes that lead nowhere.
void TestOrderQuery::init()
{
    m_db->clearOrders();
    m_db->execAll({QStringLiteral("INSERT INTO cadcliente VALUES (1, 'Maria Aparecida'), (2, 'José Antônio')"),
                   QStringLiteral("INSERT INTO cadmoeda VALUES (1, 'Real')")});
}

// The returned query belongs to `m_fetch`. It stays the same object when `m_fetch->open()` is
// called again, which several tests use to read a second result through the same pointer. Calling
// this method again replaces the fetch, and a pointer from the earlier call must not be used any
// more.
OrderQuery* TestOrderQuery::openBoardQuery()
{
    m_fetch = std::make_unique<OrderFetch>(*m_connection);
    OrderQuery& query = m_fetch->open();
    query.first();
    return &query;
}

// The first two columns say what to change in an otherwise ordinary order of the yard. An empty
// column name changes nothing, and "dtfatura+R" is no column but a tag for setting the invoice
// date and status 'R' together.
void TestOrderQuery::returnsOnlyOrdersInTheYard_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("returned");

    QTest::addRow("an order in the yard") << ""
                                          << "" << true;
    QTest::addRow("an invoiced order is never returned") << "dtfatura"
                                                         << "'2026-12-01 10:00:00'" << false;
    QTest::addRow("an invoiced order awaiting collection") << "dtfatura+R"
                                                           << "'2026-12-01'" << false;
    QTest::addRow("a NULL status is never returned") << "status"
                                                     << "NULL" << false;
    QTest::addRow("an empty status is returned") << "status"
                                                 << "''" << true;
    QTest::addRow("another kind of order") << "tipoos"
                                           << "'V'" << false;
    QTest::addRow("another kind of request") << "tipopedido"
                                             << "'O'" << false;
    QTest::addRow("an order without a customer is not returned") << "codcli"
                                                                 << "99" << false;
}

void TestOrderQuery::returnsOnlyOrdersInTheYard()
{
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(bool, returned);

    // One order that would be returned, with the one or two fields of the data row altered.
    // Whether it comes back therefore depends on that change alone.
    Order order = yardOrder(4321, 1);
    if (column == QLatin1String("dtfatura"))
        order.dtfatura = value;
    if (column == QLatin1String("dtfatura+R")) {
        order.dtfatura = value;
        order.status = QStringLiteral("'R'");
    }
    if (column == QLatin1String("status"))
        order.status = value;
    if (column == QLatin1String("tipoos"))
        order.tipoos = value;
    if (column == QLatin1String("tipopedido"))
        order.tipopedido = value;
    if (column == QLatin1String("codcli"))
        order.codcli = value;
    m_db->exec(orderInsert(order));

    auto query = openBoardQuery();
    QCOMPARE(query->recordCount(), returned ? 1 : 0);
    QCOMPARE(query->eof(), !returned);
    // The field is read only when a row is expected, since otherwise the cursor stands at the end
    // and there is no order to read.
    if (returned)
        QCOMPARE(query->asInteger(QStringLiteral("numped")), 4321);
}

// Three orders with a known currency, with code 77 that has no row in cadmoeda, and with no code
// at all. A plain inner join to cadmoeda would drop the last two; here they have to stay, with an
// empty currency name. The sequences 1 to 3 fix the order in which they are read.
void TestOrderQuery::orderWithoutCurrencyIsReturned()
{
    Order withCurrency = yardOrder(10, 1);
    Order unknownCurrency = yardOrder(11, 2);
    unknownCurrency.codmoeda = QStringLiteral("77");
    Order noCurrency = yardOrder(12, 3);
    noCurrency.codmoeda = QStringLiteral("NULL");
    m_db->execAll({orderInsert(withCurrency), orderInsert(unknownCurrency), orderInsert(noCurrency)});

    auto query = openBoardQuery();
    QCOMPARE(query->recordCount(), 3);
    QCOMPARE(query->asString(QStringLiteral("moeda")), QStringLiteral("Real"));
    query->next();
    QCOMPARE(query->asString(QStringLiteral("moeda")), QString());
    query->next();
    QCOMPARE(query->asString(QStringLiteral("moeda")), QString());
}

void TestOrderQuery::rowsComeInSequenceOrder()
{
    // The sequences are chosen so that no other order gives the same list. By sequence the numbers
    // are 200, 50, 300, 400, 100; by number they would start with 50, and in the order of
    // insertion with 300.
    m_db->execAll({insert(300, 3), insert(100, 5), insert(200, 1), insert(400, 4), insert(50, 2)});
    auto query = openBoardQuery();
    QList<int> numbers;
    for (query->first(); !query->eof(); query->next())
        numbers << query->asInteger(QStringLiteral("numped"));
    QCOMPARE(numbers, (QList<int>{200, 50, 300, 400, 100}));
}

void TestOrderQuery::statementRunsWithCaseSensitiveTableNames()
{
    // A precondition for the rest: 0 means that the server compares table names with their case.
    // With another setting, upper-case names could be accepted and the check below would say
    // nothing about the statement.
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT @@lower_case_table_names")), QStringLiteral("0"));
    m_db->exec(insert(1, 1));
    auto query = openBoardQuery();
    QCOMPARE(query->recordCount(), 1);

    // The statement with the table named in upper case would fail on this server.
    QStringList upper = orderStatementLines();
    // Replaces the GROUP BY line by its position, so this index has to follow if lines are added
    // to or removed from the statement. The same goes for the indexes used in the other tests that
    // alter it.
    upper[10] = QStringLiteral(" GROUP BY PEDIDO.NUMPED");
    OrderFetch failing(*m_connection);
    failing.setStatement(upper);
    try {
        failing.open();
        QFAIL("the upper-case table name was accepted");
    } catch (const DatabaseError& error) {
        // Statement is the kind for a refusal by the server itself, as opposed to Field, which the
        // column checks below expect when the answer comes but does not fit.
        QCOMPARE(error.kind(), DatabaseError::Kind::Statement);
        QVERIFY2(error.message().contains(QStringLiteral("PEDIDO.NUMPED")), qPrintable(error.message()));
    }
}

void TestOrderQuery::cursorOperations()
{
    m_db->execAll({insert(1, 1), insert(2, 2)});
    auto query = openBoardQuery();
    QCOMPARE(m_fetch->text(), boardStatementLines.join(QStringLiteral("\r\n")));
    QCOMPARE(query->recordCount(), 2);
    QVERIFY(!query->eof());
    QCOMPARE(query->asInteger(QStringLiteral("numped")), 1);
    query->next();
    QVERIFY(!query->eof());
    // The name is given in upper case on purpose: fields are found whatever the case of their
    // name.
    QCOMPARE(query->asInteger(QStringLiteral("NUMPED")), 2);
    query->next();
    QVERIFY(query->eof());
    // A step past the end has to leave the cursor at the end, and first() has to bring it back to
    // the first row from there.
    query->next();
    QVERIFY(query->eof());
    query->first();
    QCOMPARE(query->asInteger(QStringLiteral("numped")), 1);

    // The rows on the server are gone, but the query shows that only after it is closed and the
    // fetch opened again. The pointer taken before still serves, because the fetch fills the same
    // query object. On an empty result first() leaves the cursor at the end.
    m_db->exec(QStringLiteral("DELETE FROM pedido"));
    query->close();
    m_fetch->open();
    query->first();
    QCOMPARE(query->recordCount(), 0);
    QVERIFY(query->eof());
}

// The query is never opened here, so this covers closing without a result as well as closing
// twice. In that state it has to answer 0 rows and be at its end.
void TestOrderQuery::closeIsHarmlessTwice()
{
    OrderQuery query;
    query.close();
    query.close();
    QVERIFY(!query.isOpen());
    QCOMPARE(query.recordCount(), 0);
    QVERIFY(query.eof());
}

void TestOrderQuery::nullsReadAsEmptyAndZero()
{
    // Names just the columns that the order needs to be returned, so the remaining ones take their
    // NULL default. The currency name is NULL too, for want of a currency code to look up.
    m_db->exec(QStringLiteral("INSERT INTO pedido (numped, sequencia, codcli, status, tipoos, tipopedido) "
                              "VALUES (55, 1, 1, 'A', 'S', 'I')"));
    auto query = openBoardQuery();
    QCOMPARE(query->recordCount(), 1);
    const QStringList nullable = {"dtprevisao",
                                  "funcfechaos",
                                  "dtfatura",
                                  "funcreabreos",
                                  "osgarantia",
                                  "obsinterna",
                                  "marca",
                                  "modelo",
                                  "usuarioaguardaretirada",
                                  "codusuarioaguadaretirarada",
                                  "placa",
                                  "dtpedido",
                                  "moeda",
                                  "vlliquido"};
    // The 14 nullable columns of the 19 are read in all three ways, whatever their own type: a
    // NULL date gives 0 as an integer, and a NULL text gives 0.0 as a number. QCOMPARE holds a
    // null QString and an empty one to be equal, so the text check accepts both.
    for (const QString& column : nullable) {
        QCOMPARE(query->asString(column), QString());
        QCOMPARE(query->asInteger(column), 0);
        QCOMPARE(query->asFloat(column), 0.0);
    }
    QCOMPARE(query->asString(QStringLiteral("numped")), QStringLiteral("55"));
    QCOMPARE(query->asString(QStringLiteral("cliente")), QStringLiteral("Maria Aparecida"));
}

void TestOrderQuery::largeOrderNumbersKeepTheirText()
{
    // Three numbers around the limits of 32 bits. asInteger() keeps the low 32 bits as a signed
    // value: 3000000000 - 4294967296 = -1294967296, and 2^32 + 9 becomes 9. The text and
    // asLargeInt() must not go through that cut, or two different orders could show the same
    // number.
    m_db->execAll({insert(3000000000LL, 1), insert(-5, 2), insert((qint64(1) << 32) + 9, 3)});
    auto query = openBoardQuery();
    QCOMPARE(query->asString(QStringLiteral("numped")), QStringLiteral("3000000000"));
    QCOMPARE(query->asInteger(QStringLiteral("numped")), qint32(-1294967296));
    QCOMPARE(query->asLargeInt(QStringLiteral("numped")), 3000000000LL);
    query->next();
    QCOMPARE(query->asString(QStringLiteral("numped")), QStringLiteral("-5"));
    QCOMPARE(query->asInteger(QStringLiteral("numped")), -5);
    query->next();
    QCOMPARE(query->asString(QStringLiteral("numped")), QStringLiteral("4294967305"));
    QCOMPARE(query->asInteger(QStringLiteral("numped")), 9);
}

void TestOrderQuery::accentsAndEmojiRoundTrip()
{
    // The two emoji lie outside Unicode's basic plane and take four bytes each in UTF-8. MySQL's
    // three-byte utf8 cannot hold them, so the text survives only if the tables and both sessions
    // use utf8mb4.
    const QString name = QStringLiteral("Conceição Antônia 🚗 Ñandú — 漢字");
    const QString plate = QStringLiteral("ÇÃO1🔧23");
    m_db->exec(QStringLiteral("UPDATE cadcliente SET cliente = '%1' WHERE codcli = 1").arg(name));
    Order order = yardOrder(77, 1);
    order.placa = QStringLiteral("'%1'").arg(plate);
    m_db->exec(orderInsert(order));
    auto query = openBoardQuery();
    QCOMPARE(query->asString(QStringLiteral("cliente")), name);
    QCOMPARE(query->asString(QStringLiteral("placa")), plate);
}

void TestOrderQuery::longTextsAreKeptWhole()
{
    // 15 + 500 + 1 = 516 characters, more than a buffer of 255 would hold. The closing "!" makes a
    // cut visible even if only the last character is lost.
    const QString longName = QStringLiteral("Transportadora ") + QString(500, QLatin1Char('x')) + QStringLiteral("!");
    // The DROP first clears a table that another test left behind: a failed check returns from its
    // test before reaching its own DROP.
    m_db->execAll({QStringLiteral("DROP TABLE IF EXISTS typed"), QStringLiteral("CREATE TABLE typed (v TEXT)"),
                   QStringLiteral("INSERT INTO typed VALUES ('%1')").arg(longName)});
    OrderFetch fetch(*m_connection);
    fetch.setStatement({statementWithTypedColumn(QStringLiteral("cliente"))});
    const OrderQuery& query = fetch.open();
    // Read without calling first(): a fresh result already stands on its first row.
    QCOMPARE(query.asString(QStringLiteral("cliente")), longName);
    m_db->exec(QStringLiteral("DROP TABLE typed"));
}

// Each row gives the type of one column and a value for it. An expected text that starts with
// "error:" means the type has to be refused, and what follows is a part of the message, so it need
// not be the whole wording.
void TestOrderQuery::columnTypes_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("sqlType");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected"); // the value read as text, or the error's type words

    QTest::addRow("numped TINYINT") << "numped"
                                    << "TINYINT"
                                    << "12"
                                    << "12";
    QTest::addRow("numped INT UNSIGNED") << "numped"
                                         << "INT UNSIGNED"
                                         << "4000000000"
                                         << "4000000000";
    QTest::addRow("numped BIGINT") << "numped"
                                   << "BIGINT"
                                   << "9000000000"
                                   << "9000000000";
    // 2^64 - 1, the largest value of the type. Read as a signed 64-bit number it would turn into
    // -1, so the column's UNSIGNED flag has to be kept.
    QTest::addRow("numped BIGINT UNSIGNED above 2^63") << "numped"
                                                       << "BIGINT UNSIGNED"
                                                       << "18446744073709551615"
                                                       << "18446744073709551615";
    QTest::addRow("numped VARCHAR is refused") << "numped"
                                               << "VARCHAR(10)"
                                               << "'12'"
                                               << "error:expected an integer type, got VARCHAR";
    QTest::addRow("numped DOUBLE is refused") << "numped"
                                              << "DOUBLE"
                                              << "12"
                                              << "error:got DOUBLE";
    QTest::addRow("vlliquido DOUBLE") << "vlliquido"
                                      << "DOUBLE"
                                      << "12.25"
                                      << "12.25";
    QTest::addRow("vlliquido FLOAT") << "vlliquido"
                                     << "FLOAT"
                                     << "0.5"
                                     << "0.5";
    // The amount is decoded as a number and not kept as the server's text, so the trailing zero of
    // -1234.50 is gone when it is read back as text.
    QTest::addRow("vlliquido DECIMAL") << "vlliquido"
                                       << "DECIMAL(15,2)"
                                       << "-1234.50"
                                       << "-1234.5";
    QTest::addRow("vlliquido INT is refused") << "vlliquido"
                                              << "INT"
                                              << "12"
                                              << "error:expected DOUBLE, FLOAT or DECIMAL, got INT";
    QTest::addRow("vlliquido VARCHAR is refused") << "vlliquido"
                                                  << "VARCHAR(10)"
                                                  << "'1'"
                                                  << "error:got VARCHAR";
    QTest::addRow("dtpedido DATE") << "dtpedido"
                                   << "DATE"
                                   << "'2026-12-18'"
                                   << "2026-12-18";
    QTest::addRow("dtpedido DATETIME") << "dtpedido"
                                       << "DATETIME"
                                       << "'2026-12-18 08:30:00'"
                                       << "2026-12-18 08:30:00";
    // The server converts a TIMESTAMP to and from the session's time zone. The value is written by
    // one session and read by another, so it comes back unchanged only if both have the same zone.
    QTest::addRow("dtpedido TIMESTAMP") << "dtpedido"
                                        << "TIMESTAMP"
                                        << "'2026-12-18 08:30:00'"
                                        << "2026-12-18 08:30:00";
    QTest::addRow("dtpedido TIME is refused") << "dtpedido"
                                              << "TIME"
                                              << "'08:30'"
                                              << "error:expected DATE, DATETIME or TIMESTAMP, got TIME";
    QTest::addRow("placa CHAR") << "placa"
                                << "CHAR(7)"
                                << "'BRA2E19'"
                                << "BRA2E19";
    QTest::addRow("placa TEXT") << "placa"
                                << "TEXT"
                                << "'BRA2E19'"
                                << "BRA2E19";
    QTest::addRow("placa ENUM") << "placa"
                                << "ENUM('BRA2E19')"
                                << "'BRA2E19'"
                                << "BRA2E19";
    QTest::addRow("placa INT is refused") << "placa"
                                          << "INT"
                                          << "5"
                                          << "error:expected a character type, got INT";
    // In the client library's column types, VARBINARY looks like VARCHAR and BLOB looks like TEXT;
    // the binary character set tells them apart. This row and the next fail if the check goes by
    // the type code alone.
    QTest::addRow("placa VARBINARY is refused") << "placa"
                                                << "VARBINARY(10)"
                                                << "'x'"
                                                << "error:got VARBINARY";
    QTest::addRow("placa BLOB is refused") << "placa"
                                           << "BLOB"
                                           << "'x'"
                                           << "error:got BLOB";
    QTest::addRow("obsinterna LONGTEXT") << "obsinterna"
                                         << "LONGTEXT"
                                         << "'nota'"
                                         << "nota";
    QTest::addRow("codusuarioaguadaretirarada SMALLINT") << "codusuarioaguadaretirarada"
                                                         << "SMALLINT"
                                                         << "-7"
                                                         << "-7";
}

void TestOrderQuery::columnTypes()
{
    QFETCH(QString, column);
    QFETCH(QString, sqlType);
    QFETCH(QString, value);
    QFETCH(QString, expected);

    m_db->execAll({QStringLiteral("DROP TABLE IF EXISTS typed"),
                   QStringLiteral("CREATE TABLE typed (v %1)").arg(sqlType),
                   QStringLiteral("INSERT INTO typed VALUES (%1)").arg(value)});
    OrderFetch fetch(*m_connection);
    fetch.setStatement({statementWithTypedColumn(column)});
    // Taken before the open, so that it can be checked after a failure as well: when open()
    // throws, it returns no query to look at.
    const OrderQuery& query = fetch.result();
    if (expected.startsWith(QStringLiteral("error:"))) {
        try {
            fetch.open();
            QFAIL("an incompatible column type was accepted");
        } catch (const DatabaseError& error) {
            QCOMPARE(error.kind(), DatabaseError::Kind::Field);
            QVERIFY2(error.message().contains(QStringLiteral("'%1'").arg(column)), qPrintable(error.message()));
            // mid(6) cuts off the six characters of "error:". For a VARCHAR numped, the message
            // has to contain "expected an integer type, got VARCHAR" besides the column's name in
            // quotes.
            QVERIFY2(error.message().contains(expected.mid(6)), qPrintable(error.message()));
            QVERIFY(!query.isOpen());
        }
    } else {
        fetch.open();
        QCOMPARE(query.asString(column), expected);
    }
}

// A statement can run without error and still lack a column the board needs. That has to be found
// when the result is opened and told with the column's name, not later when the field is read.
void TestOrderQuery::missingColumnIsNamed()
{
    QStringList lines = orderStatementLines();
    lines[4] = QStringLiteral(",pedido.marca,pedido.modelo,pedido.placa from cadcliente,pedido");
    OrderFetch query(*m_connection);
    query.setStatement(lines);
    try {
        query.open();
        QFAIL("a result without moeda was accepted");
    } catch (const DatabaseError& error) {
        QCOMPARE(error.kind(), DatabaseError::Kind::Field);
        QVERIFY2(error.message().contains(QStringLiteral("'moeda'")), qPrintable(error.message()));
        QVERIFY2(error.message().contains(QStringLiteral("qryOSmoeda")), qPrintable(error.message()));
    }
    // A renamed column is missing too.
    lines = orderStatementLines();
    // The value is still selected, but under the name valor. Columns are therefore matched by
    // their name in the result; the position and the source column do not count.
    lines[0].replace(QStringLiteral("pedido.vlliquido,"), QStringLiteral("pedido.vlliquido AS valor,"));
    query.setStatement(lines);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, query.open());
}

void TestOrderQuery::droppedConnectionIsReopened()
{
    m_db->exec(insert(61, 1));
    auto query = openBoardQuery();
    // The id of the server session. As a reconnect gets another one, comparing it before and after
    // shows whether the connection was really replaced. The handle is asked for again at the end
    // and not kept, since a new connection may come with a new one.
    const unsigned long before = mysql_thread_id(m_connection->handle());
    m_db->exec(QStringLiteral("KILL CONNECTION %1").arg(before));
    query->close();
    m_fetch->open();
    QCOMPARE(query->recordCount(), 1);
    QVERIFY(mysql_thread_id(m_connection->handle()) != before);
}

void TestOrderQuery::asyncOpenReadsTheSameRows()
{
    m_db->execAll({insert(300, 3), insert(100, 1), insert(3000000000LL, 2)});
    // The blocking read is decoded into values of its own first, so the comparison below does not
    // depend on the first query any longer. Rows are equal only if each field has the same type
    // and value in the same order.
    const std::vector<OrderRow> sync = decodedRows(*openBoardQuery());
    OrderFetch async(*m_connection);
    // runFetch() gives back the error if there was one, so an empty result means that the fetch
    // ended with its rows.
    QVERIFY(!runFetch(async));
    QVERIFY(async.result().isOpen());
    QVERIFY(!async.isBusy());
    QCOMPARE(async.result().recordCount(), 3);
    QVERIFY(decodedRows(async.result()) == sync);
}

void TestOrderQuery::asyncOpenKeepsTheEventLoopTurning()
{
    // A statement the server takes a second over: the event loop must go on all the while.
    m_db->exec(insert(1, 1));
    QStringList lines = orderStatementLines();
    // SLEEP() gives 0 when it ends undisturbed, so the condition lets the order through. It runs
    // once for each row it is applied to; the single order inserted above makes that about one
    // second, and more orders would make the test longer.
    lines[9] = QStringLiteral(" and pedido.tipopedido='I' and SLEEP(1) = 0");
    OrderFetch query(*m_connection);
    query.setStatement(lines);

    QElapsedTimer clock;
    qint64 last = 0;
    qint64 largestGap = 0;
    QTimer beat;
    beat.setInterval(20);
    // Each tick measures the time since the one before. Ticks are due every 20 ms, so a gap of 100
    // ms or more means that something kept the event loop from running while the server worked.
    connect(&beat, &QTimer::timeout, this, [&] {
        largestGap = std::max(largestGap, clock.elapsed() - last);
        last = clock.elapsed();
    });
    clock.start();
    beat.start();
    QVERIFY(!runFetch(query));
    beat.stop();
    QVERIFY2(clock.elapsed() >= 900, "the statement did not take its second");
    QVERIFY2(largestGap < 100, qPrintable(QStringLiteral("event loop stood still for %1 ms").arg(largestGap)));
    QCOMPARE(query.result().recordCount(), 1);
}

void TestOrderQuery::asyncOpenReportsErrors()
{
    OrderFetch query(*m_connection);
    // The statement is well formed but names a table that does not exist, so it is the server that
    // refuses it, and its message has to reach the caller with the table's name.
    query.setStatement({QStringLiteral("select nothing from nowhere")});
    const std::optional<DatabaseError> error = runFetch(query);
    QVERIFY(error);
    QCOMPARE(error->kind(), DatabaseError::Kind::Statement);
    QVERIFY2(error->message().contains(QStringLiteral("nowhere")), qPrintable(error->message()));
    QVERIFY(!query.result().isOpen());
    // The connection stays usable.
    query.setStatement(orderStatementLines());
    // The same fetch object is started again after its failure. An empty table is no error, so it
    // has to end without one although no order was inserted.
    QVERIFY(!runFetch(query));
}

void TestOrderQuery::asyncDroppedConnectionIsReopened()
{
    m_db->exec(insert(62, 1));
    OrderFetch query(*m_connection);
    QVERIFY(!runFetch(query));
    const unsigned long before = mysql_thread_id(m_connection->handle());
    // Unlike the blocking test above, the query is not closed first: the fetch is started while
    // its old result is still open. The loss must not come out as an error, and the rows have to
    // come from a new session.
    m_db->exec(QStringLiteral("KILL CONNECTION %1").arg(before));
    QVERIFY(!runFetch(query));
    QCOMPARE(query.result().recordCount(), 1);
    QVERIFY(mysql_thread_id(m_connection->handle()) != before);
}

void TestOrderQuery::asyncOpenConnectsAClosedConnection()
{
    m_db->exec(insert(63, 1));
    // This connection is never opened by the test. start() has to connect by itself, and the rows
    // then stand ready with the cursor on the first one.
    OrderConnection connection(TestDatabase::boardSettings());
    OrderFetch query(connection);
    QVERIFY(!runFetch(query));
    QVERIFY(connection.isOpen());
    QCOMPARE(query.result().asInteger(QStringLiteral("numped")), 63);
}

void TestOrderQuery::asyncOpenPastItsDeadlineWhileConnecting_data()
{
    QTest::addColumn<bool>("toldWhenUnreached");
    // With true the fetch reports at its deadline that the server is not reached and goes on
    // connecting; with false the same deadline ends it with an error.
    QTest::addRow("told when unreached: goes on") << true;
    QTest::addRow("not told: fails at the deadline") << false;
}

void TestOrderQuery::asyncOpenPastItsDeadlineWhileConnecting()
{
    // Connects that never end, as over a dead link: the proxy takes each connection and
    // never answers it, not even once it serves new ones again.
    QFETCH(bool, toldWhenUnreached);
#ifdef Q_OS_WIN
    QSKIP("the fault proxy is a python3 script, and the Windows build's tests run without python3");
#endif
    m_db->exec(insert(64, 1));
    FaultProxy proxy;
    QVERIFY(proxy.isRunning());
    ConnectionSettings settings = proxy.boardSettings();
    // The two times work together: at 2 seconds the deadline passes, while a fresh connect is
    // tried every second. The interval is the shorter one, so several attempts fit into the waits
    // below.
    settings.answerDeadlineSeconds = 2;
    settings.connectRetrySeconds = 1;
    OrderConnection connection(settings);
    OrderFetch query(connection);
    // Has to come before start(), or the first connect could get through before the proxy begins
    // to hold connections back.
    QVERIFY(proxy.command(QStringLiteral("hold")));

    bool finished = false;
    std::optional<DatabaseError> result;
    QList<qint64> unreachedAt;
    QElapsedTimer clock;
    clock.start();
    connect(&query, &OrderSource::fetched, this, [&] { finished = true; });
    connect(&query, &OrderSource::failed, this, [&](const DatabaseError& error) {
        finished = true;
        result = error;
    });
    connect(&query, &OrderSource::unreached, this, [&](const DatabaseError& error) {
        unreachedAt << clock.elapsed();
        // A QVERIFY in a lambda marks the test as failed but returns from the lambda alone, not
        // from the test. The check itself demands that being unreached is told while the fetch is
        // still running.
        QVERIFY(!finished);
        QVERIFY2(error.message().contains(QStringLiteral("did not answer")), qPrintable(error.message()));
    });
    // Set before start(), so that the fetch already knows at its deadline whether to give up or go
    // on.
    query.setConnectPastDeadline(toldWhenUnreached);
    query.start();

    if (!toldWhenUnreached) {
        QVERIFY(QTest::qWaitFor([&] { return finished; }, 2000 + 2000));
        // The lower bound shows that the fetch really waited for its deadline. It lies 100 ms
        // under the 2 seconds, the 5 percent by which a coarse Qt timer may fire early.
        QVERIFY2(clock.elapsed() >= 1900, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(result);
        QVERIFY(!connection.isConnecting());
        return;
    }
    // Told once, at the deadline, and still connecting a while after.
    QVERIFY(QTest::qWaitFor([&] { return !unreachedAt.isEmpty(); }, 2000 + 2000));
    QVERIFY2(unreachedAt.first() >= 1900, qPrintable(QString::number(unreachedAt.first())));
    // Long enough for two more retry intervals of one second. A fetch that told its state at each
    // attempt would have done so more than once by then.
    QTest::qWait(2500);
    QCOMPARE(unreachedAt.size(), 1);
    QVERIFY(!finished);
    QVERIFY(query.isBusy());

    // The connections so far stay unanswered: only a fresh attempt, a retry interval later
    // at most, gets through, and the open ends with the rows.
    QVERIFY(proxy.command(QStringLiteral("pass")));
    QElapsedTimer passing;
    passing.start();
    QVERIFY(QTest::qWaitFor([&] { return finished; }, 5000));
    // One retry interval of 1000 ms and 500 ms for the connect and the statement themselves. A
    // fetch that waited on one of the held connections would not end in this time.
    QVERIFY2(passing.elapsed() <= 1000 + 500, qPrintable(QString::number(passing.elapsed())));
    QVERIFY(!result);
    QCOMPARE(query.result().recordCount(), 1);
    QCOMPARE(query.result().asInteger(QStringLiteral("numped")), 64);
}

void TestOrderQuery::asyncOpenOutOfMemoryEndsWithAnError()
{
    // 10,000 rows: their index alone needs some 900 KB, which the "machine" has not got.
    m_db->exec(QStringLiteral("INSERT INTO pedido (numped, sequencia, codcli, codmoeda, status, tipoos, tipopedido, "
                              "placa, vlliquido) SELECT 9000 + seq, seq, 1, 1, 'A', 'S', 'I', 'OOM', 1 "
                              "FROM seq_1_to_10000"));
    OrderFetch query(*m_connection);
    // 262,144 bytes: well under what the index of the rows needs, and enough for the small
    // allocations that go on during the fetch, such as those for building the error.
    failAllocationsAbove = 256 * 1024;
    const std::optional<DatabaseError> error = runFetch(query);
    // Lifted before the first check, because a QVERIFY that fails returns at once. The limit would
    // then stay in force for the tests after this one and make them fail without a reason of their
    // own.
    failAllocationsAbove = 0;
    QVERIFY(error);
    QCOMPARE(error->message(), QStringLiteral("Out of memory while reading the orders."));
    QVERIFY(!query.result().isOpen());
    // The whole answer had been read: the same connection serves the next open.
    const unsigned long before = mysql_thread_id(m_connection->handle());
    QVERIFY(!runFetch(query));
    QCOMPARE(query.result().recordCount(), 10000);
    // The same session id shows that the fetch did not reconnect. That is possible only because no
    // part of the earlier answer was left unread on the connection, where it would block the next
    // statement.
    QCOMPARE(mysql_thread_id(m_connection->handle()), before);
}

// ONLY_FULL_GROUP_BY stands first, in the middle and alone, so that taking it out has to deal with
// the comma on either side and with no comma at all. The lists are later compared as text, so
// their names have to stand in the order in which the server gives them back.
void TestOrderQuery::strictServerSqlMode_data()
{
    QTest::addColumn<QString>("serverMode");
    QTest::addColumn<QString>("sessionMode"); // what the board's session runs with

    QTest::addRow("full group by and strict") << "ONLY_FULL_GROUP_BY,STRICT_ALL_TABLES"
                                              << "STRICT_ALL_TABLES";
    QTest::addRow("full group by between others") << "IGNORE_SPACE,ONLY_FULL_GROUP_BY,STRICT_ALL_TABLES"
                                                  << "IGNORE_SPACE,STRICT_ALL_TABLES";
    QTest::addRow("full group by alone") << "ONLY_FULL_GROUP_BY"
                                         << "";
    QTest::addRow("MySQL 5.7's default")
        << "ONLY_FULL_GROUP_BY,STRICT_TRANS_TABLES,NO_ZERO_IN_DATE,NO_ZERO_DATE,ERROR_FOR_DIVISION_BY_ZERO,"
           "NO_ENGINE_SUBSTITUTION"
        << "STRICT_TRANS_TABLES,NO_ZERO_IN_DATE,NO_ZERO_DATE,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION";
}

void TestOrderQuery::strictServerSqlMode()
{
    // The server's own mode, as an administrator might set it; put back whatever happens.
    QFETCH(QString, serverMode);
    QFETCH(QString, sessionMode);
    m_db->execAll({insert(71, 1), insert(72, 2)});
    const QString before = m_db->scalar(QStringLiteral("SELECT @@GLOBAL.sql_mode"));
    m_db->exec(QStringLiteral("SET GLOBAL sql_mode = '%1'").arg(serverMode));
    // The guard runs on every way out of the test, a failed check included. The global mode has to
    // be put back first, since the second statement copies it into the session of `m_db`, which
    // SET GLOBAL does not touch.
    auto restore = qScopeGuard([&] {
        m_db->exec(QStringLiteral("SET GLOBAL sql_mode = '%1'").arg(before));
        m_db->exec(QStringLiteral("SET SESSION sql_mode = @@GLOBAL.sql_mode"));
    });

    // A session in the server's mode cannot run the board's statement at all.
    m_db->exec(QStringLiteral("SET SESSION sql_mode = @@GLOBAL.sql_mode"));
    QString plainError;
    try {
        m_db->scalar(orderStatementLines().join(QStringLiteral("\r\n")));
    } catch (const std::runtime_error& error) {
        plainError = QString::fromUtf8(error.what());
    }
    // If the statement had run without an error, the text would still be empty and this check
    // would fail too.
    QVERIFY2(plainError.contains(QStringLiteral("GROUP BY")), qPrintable(plainError));

    // The board's own session runs it, the blocking way and from the event loop.
    OrderConnection connection(TestDatabase::boardSettings());
    connection.open();
    OrderFetch query(connection);
    QCOMPARE(query.open().recordCount(), 2);
    QVERIFY(!runFetch(query));
    QCOMPARE(query.result().recordCount(), 2);
    QCOMPARE(query.result().asInteger(QStringLiteral("numped")), 71);

    // Its session keeps every other mode of the server's.
    QCOMPARE(mysql_query(connection.handle(), "SELECT @@SESSION.sql_mode"), 0);
    MysqlResult result{mysql_store_result(connection.handle())};
    QVERIFY(result);
    MYSQL_ROW row = mysql_fetch_row(result.get());
    QVERIFY(row && row[0]);
    QCOMPARE(QString::fromUtf8(row[0]), sessionMode);
    // And the server's own mode is as it was set.
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT @@GLOBAL.sql_mode")), serverMode);
}

void TestOrderQuery::fieldsReadByIndexAsByName()
{
    // The second order leaves most columns NULL and the first has a number above 32 bits, so both
    // ways of reading are compared on NULLs and on large values too.
    m_db->execAll({insert(3000000000LL, 1),
                   QStringLiteral("INSERT INTO pedido (numped, sequencia, codcli, status, tipoos, tipopedido) "
                                  "VALUES (55, 2, 2, 'A', 'S', 'I')")});
    auto query = openBoardQuery();
    QCOMPARE(query->recordCount(), 2);
    for (; !query->eof(); query->next()) {
        for (int field = 0; field < OrderFieldCount; ++field) {
            const QString column = QLatin1String(orderFields[field].column);
            const FieldValue value = query->fieldValue(field);
            QCOMPARE(fieldAsString(value), query->asString(column));
            QCOMPARE(fieldAsLargeInt(value), query->asLargeInt(column));
            QCOMPARE(fieldAsFloat(value), query->asFloat(column));
        }
    }
    // index() tells which type the value holds, not which field was read. 0 is std::monostate,
    // which stands for NULL, so reading past the end gives a NULL and no value of an old row.
    QCOMPARE(query->fieldValue(0).index(), std::size_t(0)); // past the last row: NULL
}

// Each change is applied to order 100 and says whether its key has to differ afterwards. The
// customer's code is itself not shown, but code 2 brings another name, which is. The trailing
// space matters because many MySQL collations ignore it when they compare, while the key must not.
void TestOrderQuery::rowKeyTellsAChangedValue_data()
{
    QTest::addColumn<QString>("change"); // to the order's row in pedido
    QTest::addColumn<bool>("changed");

    QTest::addRow("nothing") << "" << false;
    QTest::addRow("the same plate written again") << "placa = 'ABC1D23'" << false;
    QTest::addRow("the plate") << "placa = 'ABC1D24'" << true;
    QTest::addRow("the plate with a trailing space") << "placa = 'ABC1D23 '" << true;
    QTest::addRow("the plate to NULL") << "placa = NULL" << true;
    QTest::addRow("the plate to empty") << "placa = ''" << true;
    QTest::addRow("the status") << "status = 'O'" << true;
    QTest::addRow("the customer, through another code") << "codcli = 2" << true;
    QTest::addRow("the make") << "marca = 'FIAT'" << true;
    QTest::addRow("the model to NULL") << "modelo = NULL" << true;
    QTest::addRow("the amount by a cent") << "vlliquido = 10.51" << true;
    QTest::addRow("a column no slot shows") << "obsinterna = 'ligar antes'" << false;
}

void TestOrderQuery::rowKeyTellsAChangedValue()
{
    QFETCH(QString, change);
    QFETCH(bool, changed);

    // Two orders alike in all the shown fields but the number, so the number alone already has to
    // give different keys.
    m_db->execAll({insert(100, 1), insert(200, 2)});
    const QList<int> fields = shownFields();
    auto query = openBoardQuery();
    const QByteArray before = rowKey(*query, fields);
    query->next();
    const QByteArray other = rowKey(*query, fields);
    QVERIFY(before != other);

    if (!change.isEmpty())
        m_db->exec(QStringLiteral("UPDATE pedido SET %1 WHERE numped = 100").arg(change));
    // The UPDATE reaches the query only with a new fetch, done even when there is no change: an
    // untouched row must give the same key from one fetch to the next.
    query->close();
    m_fetch->open();
    QCOMPARE(rowKey(*query, fields) != before, changed);
    // Read in place, the row tells the same.
    const std::span<const int> shown(fields.constData(), std::size_t(fields.size()));
    // rowKeyEquals() has to agree with building the key and comparing it, for a match as well as
    // for a difference.
    QCOMPARE(query->rowKeyEquals(shown, before), !changed);
    QVERIFY(!query->rowKeyEquals(shown, other));
    query->next();
    // The second order was not updated, so its key from the first fetch has to fit still.
    QCOMPARE(rowKey(*query, fields), other);
    QVERIFY(query->rowKeyEquals(shown, other));
    // One byte less, one byte more and nothing at all: a key that merely begins like the row's
    // must not pass as equal, so the comparison has to reach the end of both.
    QVERIFY(!query->rowKeyEquals(shown, other.chopped(1)));
    QVERIFY(!query->rowKeyEquals(shown, other + 'n'));
    QVERIFY(!query->rowKeyEquals(shown, QByteArray()));
}

using FieldValues = std::vector<FieldValue>;
// The test data's columns are handled through Qt's meta types, so the vector is declared as one.
// The macro specializes a template of the global namespace and has to stand outside the class and
// the unnamed namespace.
Q_DECLARE_METATYPE(FieldValues)

void TestOrderQuery::fieldKeysTellValuesApart_data()
{
    QTest::addColumn<FieldValues>("a");
    QTest::addColumn<FieldValues>("b");
    QTest::addColumn<bool>("same");

    const QString ab = QStringLiteral("ab");
    // The second text is put together from two parts, so the keys have to agree by content and not
    // because both strings share the same data.
    QTest::addRow("the same text") << FieldValues{ab} << FieldValues{QStringLiteral("a") + QStringLiteral("b")} << true;
    QTest::addRow("the same number") << FieldValues{qint64(42)} << FieldValues{qint64(42)} << true;
    QTest::addRow("NULL and NULL") << FieldValues{std::monostate{}} << FieldValues{std::monostate{}} << true;
    // An empty QString is still a text. NULL is the std::monostate alternative, and a column that
    // goes from NULL to '' has changed.
    QTest::addRow("NULL and empty text") << FieldValues{std::monostate{}} << FieldValues{QString()} << false;
    QTest::addRow("NULL and 0") << FieldValues{std::monostate{}} << FieldValues{qint64(0)} << false;
    // The type counts as well as the value: 1 as an integer and 1.0 as a double give different
    // keys, and so do the signed and the unsigned 5 in the next row.
    QTest::addRow("1 and 1.0") << FieldValues{qint64(1)} << FieldValues{1.0} << false;
    QTest::addRow("5 and UNSIGNED 5") << FieldValues{qint64(5)} << FieldValues{quint64(5)} << false;
    // The two are equal under ==, so a key that followed the comparison of doubles would not tell
    // them apart.
    QTest::addRow("0.0 and -0.0") << FieldValues{0.0} << FieldValues{-0.0} << false;
    QTest::addRow("a number and its text") << FieldValues{qint64(7)} << FieldValues{QStringLiteral("7")} << false;
    // Written one after the other, both rows would read "abc". The key therefore has to record
    // where a text ends, or a change that moves characters from one field to the next would be
    // missed.
    QTest::addRow("texts that run together")
        << FieldValues{ab, QStringLiteral("c")} << FieldValues{QStringLiteral("a"), QStringLiteral("bc")} << false;
    QTest::addRow("a trailing space") << FieldValues{QStringLiteral("ABC1D23")}
                                      << FieldValues{QStringLiteral("ABC1D23 ")} << false;
}

void TestOrderQuery::fieldKeysTellValuesApart()
{
    QFETCH(FieldValues, a);
    QFETCH(FieldValues, b);
    QFETCH(bool, same);

    // The keys of several values are appended to one array, just as a row's key is made from its
    // fields; the tests on neighbouring texts depend on that.
    QByteArray keyA;
    QByteArray keyB;
    for (const FieldValue& value : a)
        appendFieldKey(value, keyA);
    for (const FieldValue& value : b)
        appendFieldKey(value, keyB);
    QCOMPARE(keyA == keyB, same);
}

// Creates a QCoreApplication without a window system. Its event loop drives the timers, signals
// and asynchronous fetches in the tests above.
QTEST_GUILESS_MAIN(TestOrderQuery)
#include "tst_orderquery.moc"
