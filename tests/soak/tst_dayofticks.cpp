// A day on the wall: 17,280 refreshes (one every 5 s for 24 hours) of a real, shown
// TForm1 against the test server, back to back instead of 5 s apart. Before each one a
// few orders change (a status, an amount, a plate; now and then a car is invoiced and
// another arrives, so that the yard keeps its 120 orders), and after each one the board
// must show exactly the yard. Every 1,000 refreshes something goes wrong (the table
// disappears, the board's connection is killed, the server dies and comes back) and the
// board must ride it out and recover; one of each kind also comes in the first 300. At
// the end the process must be no bigger than it was after the first 500 refreshes
// (within 1 MB resident, 512 KB of heap in use).
//
// SARTELO_SOAK_TICKS=N runs N refreshes instead; SARTELO_SOAK_OUTAGE_EVERY=M puts an
// outage every M refreshes (the valgrind run uses 500 and 100).

#include "BoardTick.h"
#include "NumberPatterns.h"
#include "OpenBoard.h"
#include "OrderFixture.h"
#include "ProcessFigures.h"
#include "TForm1.h"
#include "TSlotButton.h"
#include "TahomaFont.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <cerrno>
#include <malloc.h>
#include <memory>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define SARTELO_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SARTELO_UNDER_ASAN 1
#endif
#endif

namespace {

int environmentNumber(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

// The heap's bytes in use, which fragmentation does not blur.
qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// A text as SQL, NULL for a null one.
QString nullableText(const QString& text)
{
    return text.isNull() ? QStringLiteral("NULL") : sqlText(text);
}

QString amountText(qint64 cents)
{
    return QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
}

// Runs one of the test server's scripts (db-server.sh kill|restart) on it, and waits for it.
// (posix_spawn rather than QProcess: valgrind takes the waitid() QProcess uses for an error.)
bool serverCommand(const QString& command)
{
    const QByteArray script =
        QDir(qEnvironmentVariable("SARTELO_SCRIPTS_DIR")).filePath(QStringLiteral("db-server.sh")).toLocal8Bit();
    const QByteArray server = qEnvironmentVariable("SARTELO_TEST_SERVER_DIR").toLocal8Bit();
    const QByteArray verb = command.toLocal8Bit();
    char bash[] = "bash";
    char* argv[] = {bash, const_cast<char*>(script.constData()), const_cast<char*>(verb.constData()),
                    const_cast<char*>(server.constData()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "bash", nullptr, nullptr, argv, environ) != 0)
        return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool canRestartServer()
{
    return !qEnvironmentVariableIsEmpty("SARTELO_SCRIPTS_DIR") &&
           !qEnvironmentVariableIsEmpty("SARTELO_TEST_SERVER_DIR");
}

} // namespace

// Stops the test function when a helper failed.
#define SOAK_STEP(call)                                                                                                \
    do {                                                                                                               \
        call;                                                                                                          \
        if (QTest::currentTestFailed())                                                                                \
            return;                                                                                                    \
    } while (false)

class TestDayOfTicks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void aDayOfTicks();

private:
    struct Order
    {
        qint64 numped;
        int sequencia;
        QString status;
        QString placa; // null for NULL
        qint64 cents;
    };

    void fillYard();
    void insertOrder(const Order& order);
    // One refresh, to its end; `succeeded` says how it ended.
    void tick(bool& succeeded);
    void tickSucceeds();
    void tickFails();
    // A few orders change; now and then one is invoiced and a new one arrives.
    void changeSomeOrders();
    // The board shows exactly m_orders, in their order, and the counters match.
    void checkBoard();
    void outage(int number);
    void connectAdmin();
    QString newPlate();

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TForm1> m_form;
    std::vector<Order> m_orders; // the yard, in `sequencia` order
    std::mt19937 m_random{17280};
    qint64 m_nextNumber = 70001;
    int m_nextSequence = 1;
    int m_tick = 0;
    QLabel* m_open = nullptr;
    QLabel* m_approval = nullptr;
    QLabel* m_collection = nullptr;
    QLabel* m_free = nullptr;
};

void TestDayOfTicks::initTestCase()
{
    if (!TestDatabase::available())
        QFAIL("no test server: run the tests through scripts/test.sh");
    ensureTahoma();
    connectAdmin();
    m_db->createOrderDatabase();
    fillYard();

    m_form = std::make_unique<OpenBoard>(TestDatabase::boardSettings());
    m_form->resize(TForm1::DesignClientSize);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    // The refreshes are driven here; the window's own timer must not add any.
    m_form->timer1()->stop();
    m_open = m_form->findChild<QLabel*>(QStringLiteral("lblQtAberto"));
    m_approval = m_form->findChild<QLabel*>(QStringLiteral("lblQtAprovacao"));
    m_collection = m_form->findChild<QLabel*>(QStringLiteral("lblQtAguardando"));
    m_free = m_form->findChild<QLabel*>(QStringLiteral("lblQtLivre"));
    QVERIFY(m_open && m_approval && m_collection && m_free);
}

void TestDayOfTicks::cleanupTestCase()
{
    m_form.reset();
    // Whatever happened, the other tests find the server up and the table where it belongs.
    if (canRestartServer() && !m_db) {
        serverCommand(QStringLiteral("restart"));
    }
    if (TestDatabase::available()) {
        TestDatabase db;
        db.exec(QStringLiteral("CREATE DATABASE IF NOT EXISTS tolmara"));
        db.exec(QStringLiteral("USE tolmara"));
        if (!db.scalar(QStringLiteral("SHOW TABLES LIKE 'pedido_away'")).isEmpty())
            db.exec(QStringLiteral("DROP TABLE IF EXISTS pedido"));
        if (!db.scalar(QStringLiteral("SHOW TABLES LIKE 'pedido_away'")).isEmpty())
            db.exec(QStringLiteral("RENAME TABLE pedido_away TO pedido"));
    }
    m_db.reset();
}

void TestDayOfTicks::connectAdmin()
{
    m_db = std::make_unique<TestDatabase>();
    m_db->exec(QStringLiteral("CREATE DATABASE IF NOT EXISTS tolmara"));
    m_db->exec(QStringLiteral("USE tolmara"));
}

QString TestDayOfTicks::newPlate()
{
    // Mostly the Mercosul format, now and then the old one, rarely none at all.
    const int kind = int(m_random() % 100);
    if (kind < 2)
        return kind == 0 ? QString() : QStringLiteral("");
    auto letter = [this] {
        return QChar(u'A' + char16_t(m_random() % 26));
    };
    auto digit = [this] {
        return QChar(u'0' + char16_t(m_random() % 10));
    };
    QString plate = QString(letter()) + letter() + letter();
    if (kind < 12)
        return plate + QLatin1Char('-') + digit() + digit() + digit() + digit();
    return plate + digit() + QChar(u'A' + char16_t(m_random() % 10)) + digit() + digit();
}

void TestDayOfTicks::insertOrder(const Order& order)
{
    ::insertOrder(*m_db, {.numped = order.numped,
                          .sequencia = order.sequencia,
                          .status = sqlText(order.status),
                          .placa = nullableText(order.placa),
                          .marca = QStringLiteral("'Volkswagen'"),
                          .modelo = QStringLiteral("'Gol 1.0 MPI'"),
                          .vlliquido = amountText(order.cents),
                          .codcli = QString::number(1 + order.numped % 40),
                          .dtpedido = QStringLiteral("CURDATE()"),
                          .osgarantia = QStringLiteral("'N'"),
                          .obsinterna = QStringLiteral("'Troca de óleo e filtros.'")});
}

void TestDayOfTicks::fillYard()
{
    QStringList customers;
    for (int c = 1; c <= 40; ++c)
        customers << QStringLiteral("(%1, 'Cliente %1 da Conceição')").arg(c);
    m_db->exec(QStringLiteral("INSERT INTO cadcliente VALUES ") + customers.join(QLatin1Char(',')));
    m_db->exec(QStringLiteral("INSERT INTO cadmoeda VALUES (1, 'Real')"));
    static const QString statuses[] = {QStringLiteral("A"), QStringLiteral("O"), QStringLiteral("R")};
    for (int i = 0; i < BoardModel::SlotCount; ++i) {
        const Order order{m_nextNumber++, m_nextSequence++, statuses[m_random() % 3], newPlate(),
                          qint64(4000 + m_random() % 200000)};
        insertOrder(order);
        m_orders.push_back(order);
    }
}

void TestDayOfTicks::tick(bool& succeeded)
{
    const BoardTick tick = runBoardTick(*m_form, 30000);
    QVERIFY2(tick.ended, qPrintable(QStringLiteral("refresh %1 never ended").arg(m_tick)));
    QCOMPARE(tick.refreshes, 1);
    QVERIFY(m_form->timer1()->isActive());
    m_form->timer1()->stop();
    succeeded = tick.succeeded;
    // Let the slots that changed repaint, as they would on the wall.
    QCoreApplication::processEvents();
}

void TestDayOfTicks::tickSucceeds()
{
    bool succeeded = false;
    SOAK_STEP(tick(succeeded));
    QVERIFY2(succeeded, qPrintable(QStringLiteral("refresh %1 failed: %2")
                                       .arg(m_tick)
                                       .arg(m_form->errorBox() ? m_form->errorBox()->text() : QString())));
}

void TestDayOfTicks::tickFails()
{
    bool succeeded = true;
    SOAK_STEP(tick(succeeded));
    QVERIFY2(!succeeded, qPrintable(QStringLiteral("refresh %1 succeeded during an outage").arg(m_tick)));
}

void TestDayOfTicks::changeSomeOrders()
{
    static const QString nextStatus[][2] = {{QStringLiteral("A"), QStringLiteral("O")},
                                            {QStringLiteral("O"), QStringLiteral("R")},
                                            {QStringLiteral("R"), QStringLiteral("A")}};
    QStringList statusCases, amountCases, plateCases, numbers;
    for (int change = 0; change < 3; ++change) {
        Order& order = m_orders[m_random() % m_orders.size()];
        numbers << QString::number(order.numped);
        switch (change) {
        case 0:
            for (const auto& [from, to] : nextStatus) {
                if (order.status == from) {
                    order.status = to;
                    break;
                }
            }
            statusCases << QStringLiteral("WHEN %1 THEN '%2'").arg(order.numped).arg(order.status);
            break;
        case 1:
            order.cents += 1 + m_random() % 40000;
            amountCases << QStringLiteral("WHEN %1 THEN %2").arg(order.numped).arg(amountText(order.cents));
            break;
        default:
            order.placa = newPlate();
            plateCases << QStringLiteral("WHEN %1 THEN %2").arg(order.numped).arg(nullableText(order.placa));
            break;
        }
    }
    // Later changes to the same order win, as they do in m_orders.
    m_db->exec(QStringLiteral("UPDATE pedido SET status = CASE numped %1 ELSE status END, "
                              "vlliquido = CASE numped %2 ELSE vlliquido END, "
                              "placa = CASE numped %3 ELSE placa END WHERE numped IN (%4)")
                   .arg(statusCases.join(QLatin1Char(' ')), amountCases.join(QLatin1Char(' ')),
                        plateCases.join(QLatin1Char(' ')), numbers.join(QLatin1Char(','))));

    if (m_tick % 20 == 0) {
        // One car is collected and leaves the board; another arrives at the end of the yard.
        const std::size_t gone = m_random() % m_orders.size();
        m_db->exec(QStringLiteral("UPDATE pedido SET dtfatura = NOW() WHERE numped = %1").arg(m_orders[gone].numped));
        m_orders.erase(m_orders.begin() + std::ptrdiff_t(gone));
        const Order arrival{m_nextNumber++, m_nextSequence++, QStringLiteral("A"), newPlate(),
                            qint64(4000 + m_random() % 200000)};
        insertOrder(arrival);
        m_orders.push_back(arrival);
    }
}

void TestDayOfTicks::checkBoard()
{
    QCOMPARE(int(m_orders.size()), BoardModel::SlotCount);
    int open = 0, approval = 0, collection = 0;
    for (int i = 0; i < BoardModel::SlotCount; ++i) {
        const Order& order = m_orders[std::size_t(i)];
        const TSlotButton* slot = m_form->slotButton(i);
        SlotPicture picture = SlotPicture::Free;
        if (order.status == QLatin1String("A")) {
            picture = SlotPicture::Open;
            ++open;
        } else if (order.status == QLatin1String("O")) {
            picture = SlotPicture::AwaitingApproval;
            ++approval;
        } else if (order.status == QLatin1String("R")) {
            picture = SlotPicture::AwaitingCollection;
            ++collection;
        }
        const QString where = QStringLiteral("refresh %1, slot %2, order %3").arg(m_tick).arg(i).arg(order.numped);
        QVERIFY2(slot->tag() == qint32(order.numped), qPrintable(where));
        QVERIFY2(slot->text() == (order.placa.isEmpty() ? QStringLiteral("SEM PLACA") : order.placa),
                 qPrintable(where + QStringLiteral(": caption ") + slot->text()));
        QVERIFY2(slot->picture().cacheKey() == m_form->pairPicture(picture, false).cacheKey(),
                 qPrintable(where + QStringLiteral(": picture")));
        QVERIFY2(slot->hint().startsWith(QStringLiteral("Nº OS: %1\r").arg(order.numped)) &&
                     slot->hint().endsWith(QStringLiteral("R$ ") + NumberPatterns::amount(order.cents / 100.0)),
                 qPrintable(where + QStringLiteral(": hint ") + slot->hint()));
    }
    QCOMPARE(m_open->text(), NumberPatterns::count(open));
    QCOMPARE(m_approval->text(), NumberPatterns::count(approval));
    QCOMPARE(m_collection->text(), NumberPatterns::count(collection));
    QCOMPARE(m_free->text(), NumberPatterns::count(BoardModel::YardBays - open - approval - collection));
}

void TestDayOfTicks::outage(int number)
{
    enum Kind
    {
        TableGone,
        ConnectionKilled,
        ServerDied
    };
    Kind kind = Kind(number % 3);
    if (kind == ServerDied && !canRestartServer())
        kind = TableGone;

    switch (kind) {
    case TableGone: {
        m_db->exec(QStringLiteral("RENAME TABLE pedido TO pedido_away"));
        SOAK_STEP(tickFails());
        QPointer<QMessageBox> box = m_form->errorBox();
        QVERIFY(box && box->isVisible());
        QVERIFY2(box->text().contains(QStringLiteral("pedido")), qPrintable(box->text()));
        // A second failed refresh keeps the one box, and the board keeps the last yard.
        SOAK_STEP(tickFails());
        QCOMPARE(m_form->errorBox(), box.data());
        SOAK_STEP(checkBoard());
        m_db->exec(QStringLiteral("RENAME TABLE pedido_away TO pedido"));
        break;
    }
    case ConnectionKilled: {
        QVERIFY2(m_db->killSessions(QStringLiteral("db = 'tolmara'")) > 0, "the board has no connection to kill");
        break;
    }
    case ServerDied:
        m_db.reset();
        QVERIFY(serverCommand(QStringLiteral("kill")));
        SOAK_STEP(tickFails());
        QVERIFY(m_form->errorBox() && m_form->errorBox()->isVisible());
        SOAK_STEP(tickFails());
        SOAK_STEP(checkBoard());
        QVERIFY(serverCommand(QStringLiteral("restart")));
        connectAdmin();
        break;
    }

    // Back to normal: the next refresh shows the yard as it is now, and the box goes by itself.
    SOAK_STEP(changeSomeOrders());
    SOAK_STEP(tickSucceeds());
    SOAK_STEP(checkBoard());
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->errorBox(), 10000);
}

void TestDayOfTicks::aDayOfTicks()
{
    const int ticks = environmentNumber("SARTELO_SOAK_TICKS", 17280);
    const int outageEvery = environmentNumber("SARTELO_SOAK_OUTAGE_EVERY", 1000);
    const int baselineTick = 500;
    qint64 baselineResident = -1;
    qint64 baselineHeap = -1;
    int outages = 0;
    QElapsedTimer clock;
    clock.start();

    for (m_tick = 1; m_tick <= ticks; ++m_tick) {
        // One outage of each kind comes early as well, so that every path (the error box
        // among them) has run once before the memory is first taken, at refresh 500.
        const bool rehearsal = m_tick < baselineTick && m_tick % 100 == 0 && m_tick <= 300;
        if (m_tick % outageEvery == 0 || rehearsal) {
            SOAK_STEP(outage(outages++));
        } else {
            SOAK_STEP(changeSomeOrders());
            SOAK_STEP(tickSucceeds());
            SOAK_STEP(checkBoard());
        }
        if (m_tick == baselineTick) {
            baselineResident = residentBytes();
            baselineHeap = heapInUse();
        }
        if (m_tick % 1000 == 0)
            qInfo("refresh %d: %.2f ms a refresh so far, resident %lld bytes, heap in use %lld bytes", m_tick,
                  double(clock.elapsed()) / m_tick, residentBytes(), heapInUse());
    }
    const qint64 resident = residentBytes();
    const qint64 heap = heapInUse();
    qInfo("%d refreshes and %d outages in %.1f s (%.2f ms a refresh)", ticks, outages, clock.elapsed() / 1000.0,
          double(clock.elapsed()) / ticks);
    if (baselineResident < 0 || ticks < 2 * baselineTick) {
        qInfo("too few refreshes to compare the memory after refresh %d with the end", baselineTick);
        return;
    }
    qInfo("resident after refresh %d: %lld bytes; after refresh %d: %lld bytes (%+lld); heap in use %+lld bytes",
          baselineTick, baselineResident, ticks, resident, resident - baselineResident, heap - baselineHeap);
#ifdef SARTELO_UNDER_ASAN
    qInfo("under AddressSanitizer the sizes say nothing (freed memory is held back); LeakSanitizer checks "
          "for leaks at exit instead");
#else
    QVERIFY2(resident - baselineResident <= 1024 * 1024,
             qPrintable(QStringLiteral("the process grew by %1 bytes between refresh %2 and refresh %3")
                            .arg(resident - baselineResident)
                            .arg(baselineTick)
                            .arg(ticks)));
    // The heap is the finer measure: 512 KB over a day is some 30 bytes a refresh.
    QVERIFY2(heap - baselineHeap <= 512 * 1024,
             qPrintable(QStringLiteral("the heap grew by %1 bytes between refresh %2 and refresh %3")
                            .arg(heap - baselineHeap)
                            .arg(baselineTick)
                            .arg(ticks)));
#endif
}

QTEST_MAIN(TestDayOfTicks)
#include "tst_dayofticks.moc"
