#include "EventLogMessages.h"
#include "ScreenAwake.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <windows.h>

// What the board asks of Windows itself, read back from Windows.
class TestWindowsPlatform : public QObject
{
    Q_OBJECT

private slots:
    void displayRequiredWhileAwake();
    void perMonitorDpiAware();
    void eventLogMessages_data();
    void eventLogMessages();
};

// The thread's execution state: setting a state answers with the one before, so the state
// is read by setting it again as it was.
static EXECUTION_STATE executionState()
{
    const EXECUTION_STATE state = SetThreadExecutionState(ES_CONTINUOUS);
    SetThreadExecutionState(state);
    return state;
}

void TestWindowsPlatform::displayRequiredWhileAwake()
{
    // The display required wakes a display gone dark; the system required keeps the machine
    // from sleeping under the board.
    const EXECUTION_STATE required = ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED;
    SetThreadExecutionState(ES_CONTINUOUS);
    QCOMPARE(executionState() & required, EXECUTION_STATE(0));
    {
        ScreenAwake awake;
        QVERIFY(awake.isActive());
        QCOMPARE(executionState() & (ES_CONTINUOUS | required), EXECUTION_STATE(ES_CONTINUOUS | required));
    }
    QCOMPARE(executionState() & required, EXECUTION_STATE(0));
}

// Wine, which says so through an export of its ntdll that Windows' has not.
static bool runsUnderWine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

void TestWindowsPlatform::perMonitorDpiAware()
{
    // Wine 8 knows no per-monitor awareness v2: it takes the context for an invalid one
    // (SetProcessDpiAwarenessContext fails with ERROR_INVALID_PARAMETER), so Qt falls back to
    // version 1, and its EnableNonClientDpiScaling() for that is not implemented either.
    if (runsUnderWine())
        QSKIP("Wine has no per-monitor DPI awareness v2");
    // Each screen's own scale: the board's pixels stay sharp when it moves to another screen.
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const DPI_AWARENESS_CONTEXT context = GetWindowDpiAwarenessContext(HWND(window.winId()));
    QVERIFY(AreDpiAwarenessContextsEqual(context, DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2));
}

void TestWindowsPlatform::eventLogMessages_data()
{
    QTest::addColumn<quint32>("id");
    QTest::addColumn<QString>("line");
    const QString line = QStringLiteral("Connection error: Can't connect to server on '127.0.0.1' (10061) — Server "
                                        "127.0.0.1, port 1, 100% of 5 %1 %%2");
    QTest::addRow("error") << quint32(SARTELO_EVENT_ERROR) << line;
    QTest::addRow("warning") << quint32(SARTELO_EVENT_WARNING) << QStringLiteral("The option file C:\\my.ini holds");
    QTest::addRow("information") << quint32(SARTELO_EVENT_INFORMATION)
                                 << QStringLiteral("The refresh succeeded again.");
}

// What Event Viewer shows of a line the board reported: the message of its identifier in
// Sartelo.exe's message table (the source's EventMessageFile), with the line inserted as it is.
void TestWindowsPlatform::eventLogMessages()
{
    QFETCH(quint32, id);
    QFETCH(QString, line);
    // The build puts the program beside its tests.
    const std::wstring program =
        (QCoreApplication::applicationDirPath() + QStringLiteral("/Sartelo.exe")).toStdWString();
    const HMODULE messages = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    QVERIFY2(messages, "Sartelo.exe cannot be loaded");
    const std::wstring insert = line.toStdWString();
    const DWORD_PTR arguments[] = {DWORD_PTR(insert.c_str())};
    wchar_t shown[1024] = {};
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ARGUMENT_ARRAY, messages, id, 0, shown,
                       DWORD(std::size(shown)), reinterpret_cast<va_list*>(const_cast<DWORD_PTR*>(arguments)));
    const DWORD error = GetLastError();
    FreeLibrary(messages);
    QVERIFY2(length > 0, qPrintable(QStringLiteral("FormatMessage failed with %1").arg(error)));
    QCOMPARE(QString::fromWCharArray(shown, int(length)), line + QStringLiteral("\r\n"));
}
QTEST_MAIN(TestWindowsPlatform)
#include "tst_windowsplatform.moc"
