#include "CommandLine.h"
#include "Startup.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    // So that docks and window managers match the window to its menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("sartelo"));

    // Qt has taken its own options (-platform, -display…) out of the arguments by now.
    const CommandLine options = parseCommandLine(QCoreApplication::arguments());
    if (!options.error.isEmpty() || options.help) {
        std::FILE* out = options.help ? stdout : stderr;
        if (!options.error.isEmpty())
            std::fprintf(out, "%s\n", qPrintable(options.error));
        std::fprintf(out, "%s", qPrintable(commandLineUsage()));
        return options.help ? 0 : 2;
    }
    return runBoard(options.wall ? TForm1::Mode::Wall : TForm1::Mode::Design);
}
