// Ends the session for one program as Windows does at a log-off: every top-level window of
// the program whose window is titled TITLE is asked WM_QUERYENDSESSION and, once all have
// agreed, told WM_ENDSESSION, one after the other. Windows may end the program as soon as
// it has answered the last; a program that ends itself meanwhile has done its part.
//   end-session TITLE     exit code 0 once every window has been told, 1 when one refused,
//                         2 when there is no such window
#include <cstdio>
#include <string>
#include <vector>
#include <windows.h>

namespace {

struct Windows
{
    DWORD process = 0;
    std::vector<HWND> found;
};

BOOL CALLBACK collect(HWND window, LPARAM into)
{
    auto* windows = reinterpret_cast<Windows*>(into);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == windows->process)
        windows->found.push_back(window);
    return TRUE;
}

// The answer, or 0 where the window or its program has gone meanwhile.
LRESULT ask(HWND window, UINT message, WPARAM wParam)
{
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(window, message, wParam, ENDSESSION_LOGOFF, SMTO_NORMAL, 10000, &answer))
        return 0;
    return LRESULT(answer);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: end-session TITLE\n");
        return 2;
    }
    const std::string title = argv[1];
    const HWND window = FindWindowW(nullptr, std::wstring(title.begin(), title.end()).c_str());
    if (!window) {
        std::fprintf(stderr, "end-session: no window \"%s\"\n", argv[1]);
        return 2;
    }
    Windows windows;
    GetWindowThreadProcessId(window, &windows.process);
    EnumWindows(collect, reinterpret_cast<LPARAM>(&windows));
    for (const HWND each : windows.found) {
        if (IsWindow(each) && !ask(each, WM_QUERYENDSESSION, 0)) {
            std::fprintf(stderr, "end-session: a window refused to end the session\n");
            return 1;
        }
    }
    for (const HWND each : windows.found) {
        if (IsWindow(each))
            ask(each, WM_ENDSESSION, TRUE);
    }
    return 0;
}
