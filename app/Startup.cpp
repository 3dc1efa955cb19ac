#include "Startup.h"

#include "ApplicationTitle.h"
#include "DatabaseError.h"
#include "ScreenAwake.h"
#include "TForm1.h"
#include "TahomaFont.h"
#include "WallScreen.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <memory>

QString startupErrorText(const std::exception& error)
{
    if (const auto* database = dynamic_cast<const DatabaseError*>(&error))
        return database->kindName() + QStringLiteral(": ") + database->message();
    return QCoreApplication::translate("Startup", "Error: ") + QString::fromLocal8Bit(error.what());
}

int runBoard(TForm1::Mode mode, const ConnectionSettings& settings)
{
    ensureTahoma();
    // A top-level window has its own taskbar button here; nothing to set up for it.
    std::unique_ptr<TForm1> Form1;
    try {
        Form1 = std::make_unique<TForm1>(settings, mode);
    } catch (const std::exception& error) {
        QMessageBox box(QMessageBox::Critical, applicationTitle(), startupErrorText(error), QMessageBox::Ok);
        box.setObjectName(QStringLiteral("StartupErrorBox"));
        // The message comes from the server or the option files: shown as it is, never read as markup.
        box.setTextFormat(Qt::PlainText);
        // A wall screen has no one at the keyboard: the box goes by itself after a while, so
        // that whatever restarts the board (a service manager, an autostart loop) can do so.
        QTimer::singleShot(StartupErrorBoxSeconds * 1000, &box, &QMessageBox::accept);
        box.exec();
        return 1;
    }

    // Centred on the desktop when restored, maximized as it starts.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect restored(QPoint(), TForm1::DesignClientSize);
        restored.moveCenter(screen->availableGeometry().center());
        Form1->setGeometry(restored);
    }
    if (mode == TForm1::Mode::Wall) {
        // A kiosk board: no title bar, over any panel or taskbar, and the screen never blanks.
        // Without a window manager to honour "full screen", the window takes the geometry of
        // its screen itself, and follows it however often it changes.
        new WallScreen(Form1.get());
        ScreenAwake awake;
        Form1->showFullScreen();
        QApplication::exec();
        return 0;
    }
    Form1->showMaximized();
    QApplication::exec();
    return 0;
}
