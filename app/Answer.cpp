#include "Answer.h"

#ifdef Q_OS_WIN
#include "ApplicationTitle.h"

#include <string>
#include <windows.h>
#else
#include <cstdio>
#endif

#ifdef Q_OS_WIN
namespace {

// What the program was started with as the handle: nothing (FILE_TYPE_UNKNOWN, as a GUI
// program started by Explorer has), a file or a pipe (redirected), or a character device
// (a console, or NUL).
DWORD handleType(HANDLE handle)
{
    return handle && handle != INVALID_HANDLE_VALUE ? GetFileType(handle) : FILE_TYPE_UNKNOWN;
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
    const DWORD type = handleType(handle);
    if (type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE) {
        write(handle, text);
        return;
    }
    // Started from a command prompt: a GUI program is attached to no console, but may
    // write into the one of the prompt that started it.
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
    if (type == FILE_TYPE_CHAR) {
        write(handle, text);
        return;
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
