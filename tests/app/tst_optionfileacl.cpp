// On Windows an option file's readers are its access list's: a file that gives the board
// its password and that Users, Authenticated Users or Everyone may read is warned of, with
// the README's icacls line, in the user's language. ctest runs this twice, under
// LANG=pt_BR.UTF-8 and LANG=C.UTF-8, as it runs the translations' test.

#include "OptionFiles.h"
#include "Startup.h"
#include "Translations.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>

namespace {

// The account this runs as, in the string form of its security identifier.
QString ownAccountSid()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    QByteArray buffer(512, '\0');
    DWORD size = DWORD(buffer.size());
    QString text;
    if (GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        wchar_t* sid = nullptr;
        if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid)) {
            text = QString::fromWCharArray(sid);
            LocalFree(sid);
        }
    }
    CloseHandle(token);
    return text;
}

// Gives the file this access list, written in SDDL, as its own (none inherited). Returns
// the number of entries the file then has, as Windows reads it back, or -1.
int setAccessList(const QString& path, const QString& sddl)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.toStdWString().c_str(), SDDL_REVISION_1, &descriptor,
                                                              nullptr))
        return -1;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
    std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    const DWORD set = SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                                            DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                            nullptr, dacl, nullptr);
    LocalFree(descriptor);
    if (set != ERROR_SUCCESS)
        return -1;
    PACL back = nullptr;
    PSECURITY_DESCRIPTOR backDescriptor = nullptr;
    if (GetNamedSecurityInfoW(name.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &back, nullptr,
                              &backDescriptor) != ERROR_SUCCESS)
        return -1;
    const int entries = back ? int(back->AceCount) : 0;
    LocalFree(backDescriptor);
    return entries;
}

// The file's access list as Windows reads it back, in SDDL.
QString accessList(const QString& path)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    if (GetNamedSecurityInfoW(name.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr,
                              nullptr, &descriptor) != ERROR_SUCCESS)
        return {};
    wchar_t* text = nullptr;
    QString sddl;
    if (ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                             &text, nullptr)) {
        sddl = QString::fromWCharArray(text);
        LocalFree(text);
    }
    LocalFree(descriptor);
    return sddl;
}

// Whether the file kept what was asked of its access list for the groups that matter here:
// an entry for each of Users, Authenticated Users and Everyone that was asked for, and no
// list at all where none was. Wine keeps only the owner's and Everyone's, as the Unix
// file's permission bits.
bool keptGroups(const QString& asked, const QString& kept)
{
    if (asked.contains(QLatin1String("NO_ACCESS_CONTROL")) != kept.contains(QLatin1String("NO_ACCESS_CONTROL")))
        return false;
    for (const QLatin1String group : {QLatin1String(";;;BU)"), QLatin1String(";;;AU)"), QLatin1String(";;;WD)")}) {
        if (asked.contains(group) && !kept.contains(group))
            return false;
    }
    return true;
}

} // namespace

class TestOptionFileAcl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readers_data();
    void readers();
    void warning_data();
    void warning();

private:
    QString m_path;
    QTemporaryDir m_dir;
};

void TestOptionFileAcl::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_path = m_dir.filePath(QStringLiteral("my.ini"));
    QFile file(m_path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[sartelo]\r\npassword=x\r\n");
    file.close();
    QVERIFY(setAccessList(m_path, QStringLiteral("D:P(A;;FA;;;SY)(A;;FA;;;BA)")) >= 0);
}

void TestOptionFileAcl::readers_data()
{
    // The access list (SDDL: SY SYSTEM, BA Administrators, BU Users, AU Authenticated Users,
    // WD Everyone, ME the account running this), and whether others may read the file.
    QTest::addColumn<QString>("sddl");
    QTest::addColumn<bool>("others");

    QTest::addRow("SYSTEM, administrators and the board's account")
        << "D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;FR;;;ME)" << false;
    QTest::addRow("Users read and run, as in Program Files") << "D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x1200a9;;;BU)" << true;
    QTest::addRow("Authenticated Users read") << "D:P(A;;FA;;;BA)(A;;FR;;;AU)" << true;
    QTest::addRow("Everyone's generic read") << "D:P(A;;FA;;;BA)(A;;GR;;;WD)" << true;
    QTest::addRow("Everyone's full control") << "D:P(A;;FA;;;WD)" << true;
    QTest::addRow("Users write but do not read") << "D:P(A;;FA;;;BA)(A;;0x120116;;;BU)" << false;
    QTest::addRow("Users denied reading") << "D:P(A;;FA;;;BA)(D;;FR;;;BU)" << false;
    QTest::addRow("no access list at all") << "D:NO_ACCESS_CONTROL" << true;
}

void TestOptionFileAcl::readers()
{
    QFETCH(QString, sddl);
    sddl.replace(QLatin1String("ME"), ownAccountSid());
    QVERIFY(setAccessList(m_path, sddl) >= 0);
    const QString kept = accessList(m_path);
    if (!keptGroups(sddl, kept))
        QSKIP(qPrintable(QStringLiteral("the file system kept %1 of it").arg(kept)));
    QTEST(readableByOthers(m_path), "others");
}

void TestOptionFileAcl::warning_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");

    // FILE is the file's path, ACCOUNT the account's name.
    QTest::addRow("Brazilian Portuguese")
        << "pt_BR.UTF-8"
        << "O arquivo de opções FILE contém a senha do painel e outras contas podem lê-lo: icacls \"FILE\" "
           "/inheritance:r /grant:r SYSTEM:F Administrators:F ACCOUNT:R";
    QTest::addRow("C: English") << "C.UTF-8"
                                << "The option file FILE holds the board's password and other accounts may read it: "
                                   "icacls \"FILE\" /inheritance:r /grant:r SYSTEM:F Administrators:F ACCOUNT:R";
}

void TestOptionFileAcl::warning()
{
    QFETCH(QString, language);
    QFETCH(QString, text);
    if (qEnvironmentVariable("LANG") != language)
        QSKIP("the other run's language");

    const Translations translations;
    ConnectionSettings settings;
    settings.optionFile = m_path;
    const OptionFilesRead read = readOptionFiles(settings);
    QCOMPARE(read.passwordFile, m_path);

    QVERIFY(setAccessList(m_path, QStringLiteral("D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;FR;;;%1)").arg(ownAccountSid())) >= 0);
    QCOMPARE(readablePasswordWarning(read), QString());
    // Users may read it, as in Program Files; where the file system keeps no entry for Users
    // (Wine's), Everyone may.
    QString readers = QStringLiteral("D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x1200a9;;;BU)");
    QVERIFY(setAccessList(m_path, readers) >= 0);
    if (!keptGroups(readers, accessList(m_path))) {
        readers = QStringLiteral("D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x1200a9;;;WD)");
        QVERIFY(setAccessList(m_path, readers) >= 0);
        QVERIFY2(keptGroups(readers, accessList(m_path)), qPrintable(accessList(m_path)));
    }
    QCOMPARE(readablePasswordWarning(read), text.replace(QLatin1String("FILE"), QDir::toNativeSeparators(m_path))
                                                .replace(QLatin1String("ACCOUNT"), qEnvironmentVariable("USERNAME")));
}

QTEST_GUILESS_MAIN(TestOptionFileAcl)
#include "tst_optionfileacl.moc"
