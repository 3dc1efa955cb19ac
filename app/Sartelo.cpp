#include "CommandLine.h"
#include "Startup.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    // The help needs no display.
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--help") == 0 || qstrcmp(argv[i], "-h") == 0) {
            std::fputs(qPrintable(commandLineUsage()), stdout);
            return 0;
        }
    }
    QApplication application(argc, argv);
    // So that docks and window managers match the window to its menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("sartelo"));

    // Qt has taken its own options (-platform, -display…) out of the arguments by now.
    const CommandLine options = parseCommandLine(QCoreApplication::arguments());
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "%s\n%s", qPrintable(options.error), qPrintable(commandLineUsage()));
        return 2;
    }
    return runBoard(options.wall ? TForm1::Mode::Wall : TForm1::Mode::Design);
}
