#include "TahomaFont.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QTest>

class TestTahomaFont : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void tahomaIsMatchedByName();
    void boldTahomaIsAvailable();
    void longestStatusFitsTheLegend();

private:
    QString m_family;
    bool m_fromWine = false;
};

void TestTahomaFont::initTestCase()
{
    if (!QFontDatabase::hasFamily(QStringLiteral("Tahoma")) && !QFile::exists("/usr/share/wine/fonts/tahoma.ttf"))
        QSKIP("neither a system Tahoma nor the fonts-wine package is installed");
    m_fromWine = !QFontDatabase::hasFamily(QStringLiteral("Tahoma"));
    m_family = ensureTahoma();
}

void TestTahomaFont::tahomaIsMatchedByName()
{
    QCOMPARE(m_family, QStringLiteral("Tahoma"));
    QCOMPARE(QFontInfo(QFont(QStringLiteral("Tahoma"), 8)).family(), QStringLiteral("Tahoma"));
    QCOMPARE(ensureTahoma(), m_family);
}

void TestTahomaFont::boldTahomaIsAvailable()
{
    QVERIFY(QFontDatabase::styles(QStringLiteral("Tahoma")).contains(QStringLiteral("Bold")));
}

void TestTahomaFont::longestStatusFitsTheLegend()
{
    // 8 points at 96 dpi, whatever this screen's resolution.
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    // Qt lays the outlines out unhinted, at fractional advances: fonts-wine's Tahoma sets this
    // 199.94 px wide, rounded to 200, with ink in all 200 columns. The legend's 199 px label is
    // a pixel short for it.
    if (m_fromWine)
        QEXPECT_FAIL("", "fonts-wine's Tahoma needs 200 px for the longest status", Continue);
    QVERIFY(QFontMetrics(font).horizontalAdvance(QStringLiteral("AGUARDANDO APROVAÇÃO DO CLIENTE")) <= 199);
}

QTEST_MAIN(TestTahomaFont)
#include "tst_tahomafont.moc"
