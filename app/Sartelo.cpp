#include "Answer.h"
#include "CommandLine.h"
#include "DisplayCheck.h"
#include "SessionBus.h"
#include "Startup.h"
#include "TerminationSignal.h"
#include "Translations.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Ends the process with `code` once the board is gone. Under Qt's Wayland platform (6.4) the
// application's teardown can hang for ever: closing its connection waits for its event
// thread, which can be left waiting for a read that no other thread will make (seen now
// and then on two cores). Everything of the board's own has been destroyed by then, and
// the compositor lets go of all that the connection held as the process ends, so there it
// ends without that teardown; elsewhere the application is torn down as usual.
int ended(int code)
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return code;
    std::fflush(nullptr);
#ifdef __SANITIZE_ADDRESS__
    // The sanitizer build's leak check, which runs at a normal exit only.
    __lsan_do_leak_check();
#endif
    std::_Exit(code);
}

// What the command line asks for that needs no board (the help, the version, a wrong
// argument), or the board without a display: answered with a core application alone,
// which opens no display; on Windows, where the program may have no console, in a message
// box (Answer.h). Returns the exit code.
int answerWithoutBoard(const CommandLine& options, const std::optional<QString>& noDisplay)
{
    if (options.error != CommandLine::Error::None) {
        answer(AnswerStream::Error, options.errorText() + QLatin1Char('\n') + commandLineUsage());
        return 2;
    }
    if (options.help) {
        answer(AnswerStream::Output, commandLineUsage());
        return 0;
    }
    if (options.version) {
        answer(AnswerStream::Output, versionText());
        return 0;
    }
    answer(AnswerStream::Error, missingDisplayText(noDisplay.value_or(QString())) + QLatin1Char('\n'));
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    keepOffUnnamedSessionBus();
    // The arguments are read before anything opens a display.
    const CommandLine options = parseCommandLine(argc, argv);
    const std::optional<QString> noDisplay = options.showsBoard() ? missingDisplay(options) : std::nullopt;
    if (!options.showsBoard() || noDisplay) {
        const QCoreApplication application(argc, argv);
        const Translations translations;
        return answerWithoutBoard(options, noDisplay);
    }

    // Heard from here on, through the start-up connect and its box to the end.
    TerminationSignal termination;
    QApplication application(argc, argv);
    termination.watchSessionEnd();
    const Translations translations;
    // So that docks and window managers match the window to its menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("sartelo"));
    ConnectionSettings settings;
    settings.stop = termination.token();
    return ended(runBoard(options.wall ? TForm1::Mode::Wall : TForm1::Mode::Design, settings, options.overdue));
}
