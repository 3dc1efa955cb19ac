// TLS set in the option file alone, against a server of the test's own that takes
// encrypted connections only: the board connects and its session is encrypted; a server
// certificate that does not check out is refused with one box that names the TLS failure.

#include "BoardWatch.h"
#include "DatabaseError.h"
#include "OpenBoard.h"
#include "OrderConnection.h"
#include "PrivateServer.h"
#include "Startup.h"
#include "TForm1.h"
#include "TahomaFont.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <memory>
#include <mysql.h>

class TestTls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void encryptedSession();
    void refusedAtStart_data();
    void refusedAtStart();
    void refusedWhileRunning();

private:
    QString certificate(const QString& name) const { return QDir(m_server->folder()).filePath(name); }
    // The [sartelo] group that turns TLS on, trusting `authority`, with the server's certificate checked.
    QString tlsOptionFile(const QString& authority) const;
    // The server presents `name`.pem from now on (FLUSH SSL reads its certificate files again).
    bool presentCertificate(const QString& name) const;
    bool setPlate(const QString& plate) const;

    std::unique_ptr<PrivateServer> m_server;
};

void TestTls::initTestCase()
{
    ensureTahoma();
    // The certificates go in the server's folder, which is the test's and goes with it.
    m_server = std::make_unique<PrivateServer>();
    const QString folder = m_server->folder();
    QCOMPARE(QProcess::execute(QStringLiteral("bash"), {QStringLiteral(SARTELO_TOOLS_DIR "/make-certs.sh"), folder}),
             0);
    QVERIFY(QFile::copy(certificate(QStringLiteral("server.pem")), certificate(QStringLiteral("presented.pem"))));
    QVERIFY(QFile::copy(certificate(QStringLiteral("server.key")), certificate(QStringLiteral("presented.key"))));
    QVERIFY2(m_server->start({QStringLiteral("--ssl-ca=%1/ca.pem").arg(folder),
                              QStringLiteral("--ssl-cert=%1/presented.pem").arg(folder),
                              QStringLiteral("--ssl-key=%1/presented.key").arg(folder),
                              QStringLiteral("--require-secure-transport=ON")}),
             "the TLS server did not start");
    QVERIFY(m_server->createOrderDatabase());
    QVERIFY(m_server->sql(QStringLiteral("INSERT INTO tolmara.pedido (numped, sequencia, codcli, codmoeda, status, "
                                         "tipoos, tipopedido, placa, vlliquido) "
                                         "VALUES (5000, 1, 1, 1, 'A', 'S', 'I', 'TLS0001', 10)")));
}

void TestTls::init()
{
    QVERIFY(presentCertificate(QStringLiteral("server")));
}

void TestTls::cleanup()
{
    QCOMPARE(LoopWatch::openBoxes(), 0);
}

QString TestTls::tlsOptionFile(const QString& authority) const
{
    // ssl-verify-server-cert takes a value: Connector/C 3.3 ignores the bare key.
    return m_server->writeOptionFile(QStringLiteral("my.cnf"),
                                     QStringLiteral("[sartelo]\nssl-ca=%1\nssl-verify-server-cert=1\n")
                                         .arg(certificate(authority + QStringLiteral(".pem"))));
}

bool TestTls::presentCertificate(const QString& name) const
{
    for (const char* extension : {".pem", ".key"}) {
        const QString target = certificate(QStringLiteral("presented") + QLatin1String(extension));
        QFile::remove(target);
        if (!QFile::copy(certificate(name + QLatin1String(extension)), target))
            return false;
    }
    return m_server->sql(QStringLiteral("FLUSH SSL"));
}

bool TestTls::setPlate(const QString& plate) const
{
    return m_server->sql(QStringLiteral("UPDATE tolmara.pedido SET placa = '%1' WHERE numped = 5000").arg(plate));
}

void TestTls::encryptedSession()
{
    const ConnectionSettings settings = PrivateServer::boardSettings(tlsOptionFile(QStringLiteral("ca")));

    // The board's own connection: the server's status for its session names a cipher.
    OrderConnection connection(settings);
    connection.open();
    MYSQL* mysql = connection.handle();
    QCOMPARE(mysql_query(mysql, "SHOW SESSION STATUS LIKE 'Ssl_cipher'"), 0);
    MysqlResult result{mysql_store_result(mysql)};
    MYSQL_ROW row = mysql_fetch_row(result.get());
    QVERIFY(row && row[1]);
    QVERIFY2(qstrlen(row[1]) > 0, "the session is not encrypted");
    qInfo("FIGURE TLS: the board's session uses %s", row[1]);

    // And the board reads the yard over it.
    OpenBoard form(settings);
    QSignalSpy refreshed(&form, &TForm1::refreshed);
    form.Timer1Timer();
    QVERIFY(refreshed.wait(10000));
    QCOMPARE(form.slotButton(0)->text(), QStringLiteral("TLS0001"));
    QVERIFY(!form.errorBox());
}

void TestTls::refusedAtStart_data()
{
    QTest::addColumn<QString>("authority"); // the CA the option file trusts
    QTest::addColumn<QString>("presented"); // the certificate the server shows
    QTest::addColumn<QString>("named");     // what the library's message says
    QTest::addColumn<bool>("plainServer");  // a server of its own that offers no TLS at all

    struct Row
    {
        const char* tag;
        const char* authority;
        const char* presented;
        const char* named;
        bool plainServer;
    };
    const Row rows[] = {
        {"signed by another authority", "other-ca", "server", "certificate", false},
        {"certificate for another name", "ca", "elsewhere", "Validation of SSL server certificate", false},
        // No quiet fall-back to an unencrypted connection.
        {"server without TLS", "ca", "server", "the server does not support it", true},
    };
    for (const Row& row : rows) {
        QTest::addRow("%s", row.tag) << QString::fromLatin1(row.authority) << QString::fromLatin1(row.presented)
                                     << QString::fromLatin1(row.named) << row.plainServer;
    }
}

void TestTls::refusedAtStart()
{
    QFETCH(QString, authority);
    QFETCH(QString, presented);
    QFETCH(QString, named);
    QFETCH(bool, plainServer);
    QVERIFY(presentCertificate(presented));
    ConnectionSettings settings = PrivateServer::boardSettings(tlsOptionFile(authority));
    PrivateServer plain;
    if (plainServer) {
        QVERIFY2(plain.start({}), "the server without TLS did not start");
        QVERIFY(plain.createOrderDatabase());
        settings = PrivateServer::boardSettings(plain.writeOptionFile(
            QStringLiteral("my.cnf"), QStringLiteral("[sartelo]\nssl-ca=%1\nssl-verify-server-cert=1\n")
                                          .arg(certificate(authority + QStringLiteral(".pem")))));
    }

    QStringList texts;
    QTimer look;
    look.setInterval(20);
    connect(&look, &QTimer::timeout, this, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box && box->isVisible()) {
                texts << box->text();
                box->accept();
            }
        }
    });
    look.start();
    QTimer::singleShot(30000, qApp, &QApplication::closeAllWindows);
    QCOMPARE(runBoard(TForm1::Mode::Design, settings), 1);
    QCOMPARE(texts.size(), 1);
    QVERIFY2(texts.first().contains(QStringLiteral("TLS/SSL error")), qPrintable(texts.first()));
    QVERIFY2(texts.first().contains(named), qPrintable(texts.first()));
    QVERIFY(!texts.first().contains(m_server->password()));
    QVERIFY(!texts.first().contains(plain.password()));
    qInfo("FIGURE TLS refused (%s): box \"%s\"", QTest::currentDataTag(), qPrintable(texts.first()));
}

void TestTls::refusedWhileRunning()
{
    // The board runs encrypted; then the server shows a certificate for another name and
    // the board's session ends, so the next tick connects anew: one box, the board kept.
    OpenBoard form(PrivateServer::boardSettings(tlsOptionFile(QStringLiteral("ca"))));
    form.timer1()->setInterval(1000);
    QVERIFY(setPlate(QStringLiteral("TLS0002")));
    QSignalSpy refreshed(&form, &TForm1::refreshed);
    form.Timer1Timer();
    QVERIFY(refreshed.wait(10000));
    QCOMPARE(form.slotButton(0)->text(), QStringLiteral("TLS0002"));
    const QStringList before = boardState(form);

    LoopWatch watch;
    QVERIFY(presentCertificate(QStringLiteral("elsewhere")));
    QVERIFY(m_server->killBoardSessions());
    QVERIFY(setPlate(QStringLiteral("TLS0003")));
    QVERIFY2(QTest::qWaitFor([&] { return form.errorBox() != nullptr; }, 5000), "no box for the refused TLS");
    QTest::qWait(2500); // more failing ticks: still the one box
    QCOMPARE(LoopWatch::openBoxes(), 1);
    const QString text = form.errorBox()->text();
    QVERIFY2(text.contains(QStringLiteral("TLS/SSL error")), qPrintable(text));
    QCOMPARE(boardState(form), before);

    QVERIFY(presentCertificate(QStringLiteral("server")));
    QVERIFY2(QTest::qWaitFor([&] { return form.slotButton(0)->text() == QLatin1String("TLS0003"); }, 2000),
             "not current within a tick of the repair");
    QVERIFY(!form.errorBox());
    QCOMPARE(watch.mostBoxes(), 1);
    qInfo("FIGURE TLS refused while running: box \"%s\", largest gap %lld ms", qPrintable(text), watch.largestGap());
}

QTEST_MAIN(TestTls)
#include "tst_tls.moc"
