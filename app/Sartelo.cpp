#include "Startup.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    // So that docks and window managers match the window to its menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("sartelo"));
    return runBoard();
}
