#include "Answer.h"

#include "ApplicationTitle.h"

#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>

namespace {

// Whether the handle leads somewhere: a console, a file or a pipe that the program was
// started with. A GUI program started by Explorer has none.
bool leadsSomewhere(HANDLE handle)
{
    return handle && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// A console takes the text as UTF-16, whatever its code page; a file or a pipe in UTF-8.
void write(HANDLE handle, const QString& text)
{
    DWORD written = 0;
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode)) {
        const std::wstring wide = text.toStdWString();
        WriteConsoleW(handle, wide.c_str(), DWORD(wide.size()), &written, nullptr);
        return;
    }
    const QByteArray bytes = text.toUtf8();
    WriteFile(handle, bytes.constData(), DWORD(bytes.size()), &written, nullptr);
}

} // namespace

void answer(AnswerStream stream, const QString& text)
{
    const HANDLE handle = GetStdHandle(stream == AnswerStream::Error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (leadsSomewhere(handle)) {
        write(handle, text);
        return;
    }
    // Started from a command prompt: a GUI program gets no handles of its own, but may
    // write into the console of the prompt that started it.
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           nullptr, OPEN_EXISTING, 0, nullptr);
        if (console != INVALID_HANDLE_VALUE) {
            // The prompt has already been written: the answer starts on a line of its own.
            write(console, QLatin1Char('\n') + text);
            CloseHandle(console);
            FreeConsole();
            return;
        }
        FreeConsole();
    }
    const std::wstring wide = text.trimmed().toStdWString();
    const std::wstring title = applicationTitle().toStdWString();
    MessageBoxW(nullptr, wide.c_str(), title.c_str(),
                MB_OK | MB_SETFOREGROUND | (stream == AnswerStream::Error ? MB_ICONERROR : MB_ICONINFORMATION));
}

#else

void answer(AnswerStream stream, const QString& text)
{
    std::fputs(qPrintable(text), stream == AnswerStream::Error ? stderr : stdout);
}

#endif
