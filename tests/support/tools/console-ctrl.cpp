// Starts a program in a console of its own and, when told, presses Ctrl+C or Ctrl+Break
// there, as someone at that console would; then waits for the program to end.
//   console-ctrl GO_FILE c|break RESULT_FILE PROGRAM [ARGUMENT...]
// The key goes once GO_FILE exists. RESULT_FILE then gets the program's exit code and the
// milliseconds from the key to its end, "CODE MS". Exit code 0 once the program has ended
// within 10 s of the key; 1 when it had not (it is then ended), or the key could not be sent.
#include <cstdio>
#include <cstring>
#include <string>
#include <windows.h>

namespace {

std::string quoted(const char* argument)
{
    std::string text = "\"";
    for (const char* c = argument; *c; ++c) {
        if (*c == '"')
            text += '\\';
        text += *c;
    }
    return text + "\"";
}

// The key goes to every program of the console, this one included: it lets it pass.
BOOL WINAPI letPass(DWORD)
{
    return TRUE;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5 || (std::strcmp(argv[2], "c") != 0 && std::strcmp(argv[2], "break") != 0)) {
        std::fprintf(stderr, "usage: console-ctrl GO_FILE c|break RESULT_FILE PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    const char* goFile = argv[1];
    const DWORD key = std::strcmp(argv[2], "c") == 0 ? CTRL_C_EVENT : CTRL_BREAK_EVENT;
    const char* resultFile = argv[3];
    std::string commandLine;
    for (int i = 4; i < argc; ++i) {
        if (!commandLine.empty())
            commandLine += ' ';
        commandLine += quoted(argv[i]);
    }

    // A console of this program's own, which the program it starts shares.
    FreeConsole();
    if (!AllocConsole()) {
        std::fprintf(stderr, "console-ctrl: no console (%lu)\n", GetLastError());
        return 1;
    }
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        std::fprintf(stderr, "console-ctrl: could not start %s (%lu)\n", argv[4], GetLastError());
        return 1;
    }
    auto giveUp = [&](const char* why) {
        std::fprintf(stderr, "console-ctrl: %s (%lu)\n", why, GetLastError());
        TerminateProcess(process.hProcess, 255);
        return 1;
    };
    while (GetFileAttributesA(goFile) == INVALID_FILE_ATTRIBUTES) {
        if (WaitForSingleObject(process.hProcess, 20) == WAIT_OBJECT_0)
            return giveUp("the program ended before the key");
    }
    SetConsoleCtrlHandler(letPass, TRUE);
    const ULONGLONG pressed = GetTickCount64();
    if (!GenerateConsoleCtrlEvent(key, 0))
        return giveUp("could not press the key");
    if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0)
        return giveUp("the program did not end within 10 s");
    const ULONGLONG took = GetTickCount64() - pressed;
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    if (FILE* result = std::fopen(resultFile, "w")) {
        std::fprintf(result, "%lu %llu\n", code, took);
        std::fclose(result);
    }
    return 0;
}
