#pragma once

// The server of the tests that run the board in a network namespace of its own, joined to
// the server's by netns-pair.sh: what the dead-link and name-lookup tests share.

#include "BoardWatch.h"
#include "PrivateServer.h"
#include "TForm1.h"

#include <QElapsedTimer>
#include <QString>
#include <QTest>
#include <functional>

// The two namespaces, as netns-pair.sh names them in the environment.
struct NamespacePair
{
    QString serverNamespace = qEnvironmentVariable("SARTELO_NETNS_SERVER");
    QString serverAddress = qEnvironmentVariable("SARTELO_NETNS_SERVER_ADDRESS");
    QString boardAddress = qEnvironmentVariable("SARTELO_NETNS_BOARD_ADDRESS");

    bool isSet() const { return !serverNamespace.isEmpty() && !serverAddress.isEmpty(); }
};

// Starts `server` in the server's namespace, bound to its address, with the order database
// and the board's account, which may only read it, for the board's address.
inline bool startPairedServer(PrivateServer& server, const NamespacePair& pair, const QString& boardPassword)
{
    return server.start(
               {QStringLiteral("--bind-address=") + pair.serverAddress},
               {QStringLiteral("ip"), QStringLiteral("netns"), QStringLiteral("exec"), pair.serverNamespace}) &&
           server.createOrderDatabase() &&
           server.sql(QStringLiteral("CREATE USER 'sartelo_board'@'%1' IDENTIFIED BY '%2';"
                                     "GRANT SELECT ON tolmara.* TO 'sartelo_board'@'%1';")
                          .arg(pair.boardAddress, boardPassword));
}

// The plate of order 5000, the one on the first slot that the tests watch.
inline bool setWatchedPlate(const PrivateServer& server, const QString& plate)
{
    return server.sql(QStringLiteral("UPDATE tolmara.pedido SET placa = '%1' WHERE numped = 5000").arg(plate));
}

// How a fault the board rode out ended: when it was ended, counted from its start, and how
// long after that the board was current again.
struct FaultEnd
{
    qint64 endedAfter = 0;
    qint64 recovery = -1;
};

// Ends a fault that began at `since` late in a reconnect of a board whose first box came
// `boxAfter` into it (`endFault`), and waits for the board to be current again: `current`
// true and no box open. Fails the test unless it was within a tick, and unless, all the while
// `watch` looked, the board showed one box at most and its event loop never stood still for
// more than 100 ms.
inline void endFaultLateInReconnect(TForm1& form, const QElapsedTimer& since, qint64 boxAfter, const LoopWatch& watch,
                                    const std::function<bool()>& endFault, const std::function<bool()>& current,
                                    FaultEnd& end)
{
    end.endedAfter = lateInReconnect(boxAfter, since.elapsed());
    QTest::qWait(int(end.endedAfter - since.elapsed()));
    QVERIFY(endFault());
    QElapsedTimer back;
    back.start();
    QVERIFY2(QTest::qWaitFor([&] { return current() && !form.errorBox(); }, 30000),
             "not current again after the fault ended");
    end.recovery = back.elapsed();
    QVERIFY2(end.recovery <= recoveryBound(), qPrintable(QString::number(end.recovery)));
    QCOMPARE(watch.mostBoxes(), 1);
    QVERIFY2(watch.largestGap() <= 100, qPrintable(QStringLiteral("gap %1 ms").arg(watch.largestGap())));
}
