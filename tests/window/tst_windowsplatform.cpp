#include "ScreenAwake.h"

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
    SetThreadExecutionState(ES_CONTINUOUS);
    QCOMPARE(executionState() & ES_DISPLAY_REQUIRED, EXECUTION_STATE(0));
    {
        ScreenAwake awake;
        QVERIFY(awake.isActive());
        QCOMPARE(executionState() & (ES_CONTINUOUS | ES_DISPLAY_REQUIRED),
                 EXECUTION_STATE(ES_CONTINUOUS | ES_DISPLAY_REQUIRED));
    }
    QCOMPARE(executionState() & ES_DISPLAY_REQUIRED, EXECUTION_STATE(0));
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

QTEST_MAIN(TestWindowsPlatform)
#include "tst_windowsplatform.moc"
