#include "CommandLine.h"
#include "ConnectionSettings.h"
#include "DatabaseError.h"
#include "StartupWatch.h"
#include "Translations.h"

#include <QAbstractButton>
#include <QTemporaryDir>
#include <QTest>

// The board's texts in the user's language. ctest runs this twice, under LANG=pt_BR.UTF-8
// and LANG=C.UTF-8 (the system locale is read once per process): each run checks its row.
class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void texts_data();
    void texts();

private:
    QTemporaryDir m_dir;
};

void TestTranslations::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestTranslations::texts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("usage");
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<QString>("noAnswer");
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<QString>("byteOrderMark");

    // The box's one button reads "OK" in both languages, Qt's Portuguese included; Qt's
    // "Cancel" shows that its translation of the standard buttons is the one in place.
    QTest::addRow("Brazilian Portuguese") << "pt_BR.UTF-8"
                                          << "Uso: Sartelo [--wall]\n"
                                          << "Erro de conexão: "
                                          << "O servidor não respondeu em 10 segundos."
                                          << "Cancelar"
                                          << " começa com uma marca de ordem de bytes (BOM), e a biblioteca cliente "
                                             "não leu nada dele: salve-o como UTF-8 sem BOM, ou como ANSI.";
    QTest::addRow("C: English") << "C.UTF-8"
                                << "Usage: Sartelo [--wall]\n"
                                << "Connection error: "
                                << "The server did not answer within 10 seconds."
                                << "Cancel"
                                << " begins with a byte-order mark, and the client library read none of it: save it "
                                   "as UTF-8 without BOM, or as ANSI.";
}

void TestTranslations::texts()
{
    QFETCH(QString, language);
    QFETCH(QString, usage);
    QFETCH(QString, boxText);
    QFETCH(QString, noAnswer);
    QFETCH(QString, cancel);
    QFETCH(QString, byteOrderMark);
    if (qEnvironmentVariable("LANG") != language)
        QSKIP("the other run's language");

    const Translations translations;
    QCOMPARE(translations.programTranslated(), language.startsWith(QLatin1String("pt_BR")));
    QCOMPARE(translations.qtTranslated(), language.startsWith(QLatin1String("pt_BR")));
    QVERIFY2(commandLineUsage().startsWith(usage), qPrintable(commandLineUsage()));
    QCOMPARE(DatabaseError::noAnswer(10).message(), noAnswer);
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), cancel);

    // A start-up that fails: no server on the port, and no option file but an empty one.
    const QString optionFile = m_dir.filePath(QStringLiteral("my.cnf"));
    QFile file(optionFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    ConnectionSettings settings;
    settings.port = 1;
    settings.optionFile = optionFile;
    QString text;
    QStringList buttons;
    const auto onBox = [&](QMessageBox* box) {
        if (box->objectName() != QLatin1String("StartupErrorBox"))
            return;
        text = box->text();
        for (QAbstractButton* button : box->buttons())
            buttons << button->text();
    };
    QCOMPARE(runBoardWatchingBoxes(settings, onBox), 1);
    QVERIFY2(text.startsWith(boxText), qPrintable(text));
    // The client library's own message follows as it came.
    QVERIFY2(text.contains(QLatin1String("Can't connect to server on '127.0.0.1'")), qPrintable(text));
    QCOMPARE(buttons, QStringList{QStringLiteral("OK")});

    // An option file saved with a byte-order mark: the box says so, and how to save it.
    const QString marked = m_dir.filePath(QStringLiteral("marked.cnf"));
    QFile markedFile(marked);
    QVERIFY(markedFile.open(QIODevice::WriteOnly));
    markedFile.write("\xEF\xBB\xBF[client]\nport=1\n");
    markedFile.close();
    settings.optionFile = marked;
    text.clear();
    QCOMPARE(runBoardWatchingBoxes(settings, onBox), 1);
    QVERIFY2(text.endsWith(QLatin1Char('\n') + marked + byteOrderMark), qPrintable(text));
}

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
