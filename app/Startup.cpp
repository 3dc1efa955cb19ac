#include "Startup.h"

#include "ApplicationTitle.h"
#include "DatabaseError.h"
#include "ErrorLog.h"
#include "OptionFiles.h"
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
#include <algorithm>
#include <memory>

QString startupErrorText(const std::exception& error)
{
    if (const auto* database = dynamic_cast<const DatabaseError*>(&error))
        return database->kindName() + QStringLiteral(": ") + database->message();
    return QCoreApplication::translate("Startup", "Error: ") + QString::fromLocal8Bit(error.what());
}

QString connectionTriedText(const OptionFilesRead& read)
{
    const QString tried = QCoreApplication::translate("Startup", "Server %1, port %2, user %3, database %4.")
                              .arg(read.host, QString::number(read.connectPort()), read.user, read.database);
    if (read.files.isEmpty()) {
        return tried + QLatin1Char('\n')
               + QCoreApplication::translate("Startup", "No option file was read; looked for %1.")
                     .arg(read.lookedFor.join(QStringLiteral(", ")));
    }
    QStringList files;
    for (const OptionFilesRead::File& file : read.files) {
        files << (file.stoppedAtLine == 0
                      ? file.path
                      : QCoreApplication::translate("Startup", "%1 (read up to line %2)")
                            .arg(file.path)
                            .arg(file.stoppedAtLine));
    }
    // The board's own group and [client] always, the library's other two where a file has them.
    QStringList groups{read.groups.last(), QStringLiteral("client")};
    for (const QString& group : read.groupsFound) {
        if (!groups.contains(group))
            groups << group;
    }
    for (QString& group : groups)
        group = QLatin1Char('[') + group + QLatin1Char(']');
    return tried + QLatin1Char('\n')
           + QCoreApplication::translate("Startup", "Option files read, groups %1: %2.")
                 .arg(groups.join(QStringLiteral(", ")), files.join(QStringLiteral(", ")));
}

QString startupErrorText(const std::exception& error, const OptionFilesRead& read)
{
    QString text = startupErrorText(error);
    if (dynamic_cast<const DatabaseError*>(&error))
        text += QStringLiteral("\n\n") + connectionTriedText(read);
    return text;
}

void warnOfReadablePassword(const OptionFilesRead& read)
{
    if (read.passwordFile.isEmpty() || !readableByOthers(read.passwordFile))
        return;
    logErrorLine(QCoreApplication::translate("Startup", "The option file %1 holds the board's password and other "
                                                        "accounts may read it: chmod 600 %1")
                     .arg(read.passwordFile));
}

int runBoard(TForm1::Mode mode, const ConnectionSettings& settings)
{
    ensureTahoma();
    // The option files as the client library reads them a moment later, for the warning and
    // for what a failed start names.
    const OptionFilesRead optionFiles = readOptionFiles(settings);
    warnOfReadablePassword(optionFiles);
    // A top-level window has its own taskbar button here; nothing to set up for it.
    std::unique_ptr<TForm1> Form1;
    try {
        Form1 = std::make_unique<TForm1>(settings, mode);
    } catch (const std::exception& error) {
        const QString text = startupErrorText(error, optionFiles);
        QMessageBox box(QMessageBox::Critical, applicationTitle(), text, QMessageBox::Ok);
        box.setObjectName(QStringLiteral("StartupErrorBox"));
        // The message comes from the server or the option files: shown as it is, never read as markup.
        box.setTextFormat(Qt::PlainText);
        // On a wall screen, as large as the board's own error box would be there: a board
        // started before its server is seen to be down from across the room.
        if (mode == TForm1::Mode::Wall) {
            if (QScreen* screen = QGuiApplication::primaryScreen())
                box.setFont(TForm1::errorBoxFont(BoardLayout::wall(screen->size())));
        }
        // A wall screen has no one at the keyboard: the box goes by itself after a while, so
        // that whatever restarts the board (a service manager, an autostart loop) can do so.
        QTimer::singleShot(StartupErrorBoxSeconds * 1000, &box, &QMessageBox::accept);
        logErrorLine(text);
        box.exec();
        return 1;
    }

    // Centred on the desktop when restored, maximized as it starts. Restored, it shows every
    // row whole, at the largest scale of the design that fits the screen's available area,
    // as the board then draws it: a screen's scale can leave fewer pixels than the design has.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        const QSize whole(TForm1::DesignClientSize.width(), BoardLayout::SlotAreaDesignHeight);
        // Two pixels spare: at a fractional scale the available area and its centre are rounded.
        const qreal fit = std::min({1.0, qreal(available.width() - 2) / whole.width(),
                                    qreal(available.height() - 2) / whole.height()});
        QRect restored(QPoint(), QSize(int(whole.width() * fit), int(whole.height() * fit)));
        restored.moveCenter(available.center());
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
