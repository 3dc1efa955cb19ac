// The yardstick for the running board's memory and CPU: an empty Qt window, shown
// maximized, and nothing else.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Empty window"));
    window.showMaximized();
    return QApplication::exec();
}
