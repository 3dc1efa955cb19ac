#include "BoardModel.h"
#include "DatabaseError.h"
#include "OrderConnection.h"
#include "OrderFetch.h"
#include "OrderFixture.h"
#include "PrivateServer.h"

#include <QTest>
#include <map>
#include <memory>

namespace {

// What the balloon of the one order shows on its first four lines, and the slot's caption.
struct Shown
{
    QString caption;
    QStringList lines;
};

Shown shownBy(const QString& optionFile, const QString& database)
{
    ConnectionSettings settings = PrivateServer::boardSettings(optionFile);
    settings.database = database;
    OrderConnection connection(settings);
    OrderFetch fetch(connection);
    BoardModel model;
    model.resetNumberedSlots();
    model.applyRows(fetch.open());
    for (const SlotState& slot : model.slotStates()) {
        if (slot.ShowHint)
            return {slot.Caption, slot.Hint.split(QLatin1Char('\r')).mid(0, 4)};
    }
    return {};
}

} // namespace

// Texts with accents, "Ç", "Ñ" and an emoji, stored in a latin1 table and in a utf8mb4 one,
// read by the board whatever character set its option file names and whatever the
// server's own default is: the board shows them as they are stored.
class TestTextAsStored : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void textAsStored_data();
    void textAsStored();

private:
    // By the server's own default character set.
    std::map<QString, std::unique_ptr<PrivateServer>> m_servers;
};

void TestTextAsStored::initTestCase()
{
    for (const QString& charset : {QStringLiteral("latin1"), QStringLiteral("utf8mb4")}) {
        auto server = std::make_unique<PrivateServer>();
        const QString collation = charset == QLatin1String("latin1") ? QStringLiteral("latin1_swedish_ci")
                                                                     : QStringLiteral("utf8mb4_general_ci");
        QVERIFY(server->start(
            {QStringLiteral("--character-set-server=") + charset, QStringLiteral("--collation-server=") + collation}));
        QCOMPARE(server->query(QStringLiteral("SELECT @@GLOBAL.character_set_server")), charset);
        QVERIFY(server->createOrderDatabase());
        // The fixtures go in over a utf8mb4 client: the server converts them into each table's
        // own set. The emoji, which latin1 has not, is in the utf8mb4 table only.
        const auto order = [](const QString& modelo) {
            return orderInsert({.numped = 15,
                                .sequencia = 1,
                                .placa = sqlText(QStringLiteral("ÇÃO1É23")),
                                .marca = sqlText(QStringLiteral("Citroën")),
                                .modelo = sqlText(modelo)}) +
                   QStringLiteral(";\n");
        };
        QVERIFY(server->sql(QStringLiteral("USE tolmara;\nUPDATE cadcliente SET cliente = 'JOÃO ÇÉSAR Ñ';\n") +
                            order(QStringLiteral("C3 Ônix 🚗"))));
        QVERIFY(server->sql(QStringLiteral("CREATE DATABASE tolmara_latin1 CHARACTER SET latin1;\n"
                                           "USE tolmara_latin1;\n"
                                           "CREATE TABLE pedido LIKE tolmara.pedido;\n"
                                           "CREATE TABLE cadcliente LIKE tolmara.cadcliente;\n"
                                           "CREATE TABLE cadmoeda LIKE tolmara.cadmoeda;\n"
                                           "ALTER TABLE pedido CONVERT TO CHARACTER SET latin1;\n"
                                           "ALTER TABLE cadcliente CONVERT TO CHARACTER SET latin1;\n"
                                           "ALTER TABLE cadmoeda CONVERT TO CHARACTER SET latin1;\n"
                                           "INSERT INTO cadcliente SELECT * FROM tolmara.cadcliente;\n"
                                           "INSERT INTO cadmoeda SELECT * FROM tolmara.cadmoeda;\n") +
                            order(QStringLiteral("C3 Ônix"))));
        QCOMPARE(server->query(QStringLiteral("SELECT CHARACTER_SET_NAME FROM information_schema.COLUMNS WHERE "
                                              "TABLE_SCHEMA = 'tolmara_latin1' AND COLUMN_NAME = 'cliente'")),
                 QStringLiteral("latin1"));
        m_servers[charset] = std::move(server);
    }
}

void TestTextAsStored::textAsStored_data()
{
    QTest::addColumn<QString>("server");     // the server's own default character set
    QTest::addColumn<QString>("optionFile"); // the [client] group's default-character-set, if any
    QTest::addColumn<QString>("database");   // whose tables are in this character set
    QTest::addColumn<QString>("modelo");

    for (const char* server : {"latin1", "utf8mb4"}) {
        for (const char* file : {"latin1", "utf8", "utf8mb4", ""}) {
            const QString named = *file ? QLatin1String(file) : QStringLiteral("none");
            QTest::addRow("server %s, option file %s, latin1 table", server, qPrintable(named))
                << server << file << "tolmara_latin1"
                << "C3 Ônix";
            QTest::addRow("server %s, option file %s, utf8mb4 table", server, qPrintable(named))
                << server << file << "tolmara"
                << "C3 Ônix 🚗";
        }
    }
}

void TestTextAsStored::textAsStored()
{
    QFETCH(QString, server);
    QFETCH(QString, optionFile);
    QFETCH(QString, database);
    QFETCH(QString, modelo);

    const PrivateServer& running = *m_servers.at(server);
    const QString file = running.writeOptionFile(
        QStringLiteral("my.cnf"),
        optionFile.isEmpty() ? QString() : QStringLiteral("default-character-set=%1\n").arg(optionFile));
    Shown shown;
    try {
        shown = shownBy(file, database);
    } catch (const DatabaseError& error) {
        QFAIL(qPrintable(error.message()));
    }
    QCOMPARE(shown.caption, QStringLiteral("ÇÃO1É23"));
    QCOMPARE(shown.lines, (QStringList{QStringLiteral("Nº OS: 15"), QStringLiteral("JOÃO ÇÉSAR Ñ"),
                                       QStringLiteral("Citroën"), modelo}));
}

QTEST_GUILESS_MAIN(TestTextAsStored)
#include "tst_textasstored.moc"
