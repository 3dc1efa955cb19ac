#include "Startup.h"

#include "ApplicationTitle.h"
#include "BoardRefresh.h"
#include "DatabaseError.h"
#include "ErrorLog.h"
#include "OptionFiles.h"
#include "OrderConnection.h"
#include "RestingPointer.h"
#include "ScreenAwake.h"
#include "TForm1.h"
#include "TahomaFont.h"
#include "WallScreen.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <stop_token>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

QString startupErrorText(const std::exception& error)
{
    if (const auto* database = dynamic_cast<const DatabaseError*>(&error))
        return database->kindName() + QStringLiteral(": ") + database->message();
    return QCoreApplication::translate("Startup", "Error: ") + QString::fromLocal8Bit(error.what());
}

namespace {

QString serverText(const OptionFilesRead::Server& server)
{
    return (server.host.contains(QLatin1Char(':')) ? QLatin1Char('[') + server.host + QLatin1Char(']') : server.host) +
           QLatin1Char(':') + QString::number(server.port);
}

// Why the client library read a file only in part, and what mends it.
QString stoppedText(const OptionFilesRead::File& file)
{
    switch (file.stop) {
    case OptionFilesRead::Stop::None:
        break;
    case OptionFilesRead::Stop::ByteOrderMark:
        return QCoreApplication::translate("Startup", "%1 begins with a byte-order mark, and the client library read "
                                                      "none of it: save it as UTF-8 without BOM, or as ANSI.")
            .arg(file.path);
    case OptionFilesRead::Stop::Utf16:
        return QCoreApplication::translate("Startup", "%1 is saved as Unicode (UTF-16), and the client library read "
                                                      "none of it: save it as UTF-8 without BOM, or as ANSI.")
            .arg(file.path);
    case OptionFilesRead::Stop::GroupHeaderOpen:
        return QCoreApplication::translate("Startup", "%1: the client library stopped at line %2, a group header "
                                                      "without its \"]\": end it with \"]\" and save the file.")
            .arg(file.path)
            .arg(file.stoppedAtLine);
    case OptionFilesRead::Stop::OptionBeforeGroup:
        return QCoreApplication::translate("Startup", "%1: the client library stopped at line %2, an option before "
                                                      "any group: put a group such as [sartelo] above it and save "
                                                      "the file.")
            .arg(file.path)
            .arg(file.stoppedAtLine);
    }
    return {};
}

// The first `listed` of these, and how many there are in all where that cuts the list.
QString cutList(const QStringList& items, int listed, const QString& separator)
{
    if (items.size() <= listed)
        return items.join(separator);
    return QStringList(items.mid(0, listed)).join(separator) + separator +
           QCoreApplication::translate("Startup", "… (%1 in all)").arg(items.size());
}

} // namespace

QString connectionTriedText(const OptionFilesRead& read, int listedFiles)
{
    // The user and the database as the server is told them: none is the anonymous user and
    // no default database.
    const QString user = read.user.isEmpty() ? QStringLiteral("''") : read.user;
    const QString database = read.database.isEmpty() ? QCoreApplication::translate("Startup", "(none)") : read.database;
    const QList<OptionFilesRead::Server> servers = read.servers();
    QString tried;
    const QString localSocket = read.localSocket();
    if (!localSocket.isEmpty()) {
        tried = QCoreApplication::translate("Startup", "Local socket %1, user %2, database %3.")
                    .arg(localSocket, user, database);
    } else if (servers.size() == 1) {
        tried = QCoreApplication::translate("Startup", "Server %1, port %2, user %3, database %4.")
                    .arg(servers.first().host, QString::number(servers.first().port), user, database);
    } else {
        QStringList list;
        for (const OptionFilesRead::Server& server : servers)
            list << serverText(server);
        tried = QCoreApplication::translate("Startup", "Servers %1, in this order; user %2, database %3.")
                    .arg(list.join(QStringLiteral(", ")), user, database);
    }
    if (read.files.isEmpty()) {
        return tried + QLatin1Char('\n') +
               QCoreApplication::translate("Startup", "No option file was read; looked for %1.")
                   .arg(read.lookedFor.join(QStringLiteral(", ")));
    }
    QStringList files;
    QStringList stopped;
    for (const OptionFilesRead::File& file : read.files) {
        files << (file.stoppedAtLine == 0 ? file.path
                                          : QCoreApplication::translate("Startup", "%1 (read up to line %2)")
                                                .arg(file.path)
                                                .arg(file.stoppedAtLine));
        if (file.stop != OptionFilesRead::Stop::None)
            stopped << stoppedText(file);
    }
    // The board's own group and [client] always, the library's other two where a file has them.
    QStringList groups{read.groups.last(), QStringLiteral("client")};
    for (const QString& group : read.groupsFound) {
        if (!groups.contains(group))
            groups << group;
    }
    for (QString& group : groups)
        group = QLatin1Char('[') + group + QLatin1Char(']');
    QString text = tried + QLatin1Char('\n') +
                   QCoreApplication::translate("Startup", "Option files read, groups %1: %2.")
                       .arg(groups.join(QStringLiteral(", ")), cutList(files, listedFiles, QStringLiteral(", ")));
    if (!stopped.isEmpty())
        text += QLatin1Char('\n') + cutList(stopped, listedFiles, QStringLiteral("\n"));
    return text;
}

QString startupErrorText(const std::exception& error, const OptionFilesRead& read, int listedFiles)
{
    QString text = startupErrorText(error);
    if (dynamic_cast<const DatabaseError*>(&error))
        text += QStringLiteral("\n\n") + connectionTriedText(read, listedFiles);
    return text;
}

QString readablePasswordWarning(const OptionFilesRead& read)
{
    if (read.passwordFile.isEmpty() || !readableByOthers(read.passwordFile))
        return {};
#ifdef Q_OS_WIN
    // The README's line, for this file and the account the board runs as.
    wchar_t account[256 + 1];
    DWORD size = DWORD(std::size(account));
    const QString name = GetUserNameW(account, &size) ? QString::fromWCharArray(account) : QStringLiteral("painel");
    return QCoreApplication::translate("Startup", "The option file %1 holds the board's password and other "
                                                  "accounts may read it: icacls \"%1\" /inheritance:r /grant:r "
                                                  "SYSTEM:F Administrators:F %2:R")
        .arg(QDir::toNativeSeparators(read.passwordFile), name);
#else
    return QCoreApplication::translate("Startup", "The option file %1 holds the board's password and other "
                                                  "accounts may read it: chmod 600 %1")
        .arg(read.passwordFile);
#endif
}

void warnOfReadablePassword(const OptionFilesRead& read)
{
    if (const QString warning = readablePasswordWarning(read); !warning.isEmpty())
        logWarningLine(warning);
}

void warnOfUnreadOptionFiles(const OptionFilesRead& read)
{
    for (const OptionFilesRead::File& file : read.files) {
        if (file.stop != OptionFilesRead::Stop::None)
            logWarningLine(stoppedText(file));
    }
}

int runBoard(TForm1::Mode mode, const ConnectionSettings& settings, bool overdue)
{
    ensureTahoma();
    // The option files as the client library reads them a moment later, for the warning and
    // for what a failed start names.
    const OptionFilesRead optionFiles = readOptionFiles(settings);
    warnOfReadablePassword(optionFiles);
    // A wall screen is woken and kept awake, and its pointer goes once it rests, from the
    // first moment to the last: the start-up box, shown while the server is not yet there
    // after a power cut, is to be seen from across the room as well.
    std::optional<ScreenAwake> awake;
    std::optional<RestingPointer> pointer;
    if (mode == TForm1::Mode::Wall) {
        awake.emplace();
        pointer.emplace(nullptr);
    }
    // The refresh outlives its window. A top-level window has its own taskbar button here;
    // nothing to set up for it.
    auto refresh = std::make_unique<BoardRefresh>(settings, TForm1::freedCaption(mode));
    std::unique_ptr<TForm1> Form1;
    try {
        // No connection, no board: connected first, then the window is created on it.
        refresh->open();
        Form1 = std::make_unique<TForm1>(*refresh, mode);
    } catch (const ConnectStopped&) {
        return 0; // ended from outside during the connect: as if its window had been closed
    } catch (const std::exception& error) {
        // Standard error has the whole text; the box, fewer files where all of them would
        // make it taller than its screen.
        const QString text = startupErrorText(error, optionFiles, std::numeric_limits<int>::max());
        int listed = MaxListedOptionFiles;
        QMessageBox box(QMessageBox::Critical, applicationTitle(), startupErrorText(error, optionFiles, listed),
                        QMessageBox::Ok);
        box.setObjectName(QStringLiteral("StartupErrorBox"));
        // The message comes from the server or the option files: shown as it is, never read as markup.
        box.setTextFormat(Qt::PlainText);
        // On a wall screen, as large as the board's own error box would be there: a board
        // started before its server is seen to be down from across the room.
        if (mode == TForm1::Mode::Wall) {
            if (QScreen* screen = QGuiApplication::primaryScreen())
                box.setFont(TForm1::errorBoxFont(BoardLayout::wall(screen->size())));
        }
        // On Wayland the compositor holds off its idleness for a window that is shown.
        if (awake)
            awake->keepAwakeWhileShown(&box);
        // A wall screen has no one at the keyboard: the box goes by itself after a while, so
        // that whatever restarts the board (a service manager, an autostart loop) can do so.
        QTimer::singleShot(StartupErrorBoxSeconds * 1000, &box, &QMessageBox::accept);
        // The box takes its size as it is shown, from its text, font and screen.
        QTimer::singleShot(0, &box, [&] {
            const QRect room = box.screen()->availableGeometry();
            if (box.frameGeometry().height() <= room.height())
                return;
            while (box.frameGeometry().height() > room.height() && listed > 1) {
                listed /= 2;
                box.setText(startupErrorText(error, optionFiles, listed));
            }
            QRect frame = box.frameGeometry();
            frame.moveCenter(room.center());
            box.move(frame.topLeft());
        });
        // Ended from outside while the box is up: the box goes, and the board ends as on close.
        const std::stop_callback ended(settings.stop, [&box] {
            QMetaObject::invokeMethod(
                &box, [&box] { box.reject(); }, Qt::QueuedConnection);
        });
        logErrorLine(text);
        box.exec();
        return settings.stop.stop_requested() ? 0 : 1;
    }
    warnOfUnreadOptionFiles(optionFiles);
    Form1->setOverdueMarks(overdue);
    refresh->start();

    // Ended from outside, the event loop ends as when the window is closed. On Windows the
    // end of the session gives no time to return to it: the window goes there and then.
    const std::stop_callback ended(settings.stop, [] {
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    });
    // The window goes, then the refresh and its connection, closed as on close: on Windows the
    // end of the session may end the process right after.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, Form1.get(), [&Form1, &refresh] {
        Form1.reset();
        refresh.reset();
    });

    // Centred on the desktop when restored, maximized as it starts. Restored, it shows every
    // row whole, at the largest scale of the design that fits the screen's available area,
    // as the board then draws it: a screen's scale can leave fewer pixels than the design has.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        const QSize whole(TForm1::DesignClientSize.width(), BoardLayout::SlotAreaDesignHeight);
        // Two pixels spare: at a fractional scale the available area and its centre are rounded.
        const qreal fit = std::min(
            {1.0, qreal(available.width() - 2) / whole.width(), qreal(available.height() - 2) / whole.height()});
        QRect restored(QPoint(), QSize(int(whole.width() * fit), int(whole.height() * fit)));
        restored.moveCenter(available.center());
        Form1->setGeometry(restored);
    }
    if (mode == TForm1::Mode::Wall) {
        // A kiosk board: no title bar, over any panel or taskbar. Without a window manager to
        // honour "full screen", the window takes the geometry of its screen itself, and
        // follows it however often it changes.
        new WallScreen(Form1.get());
        awake->keepAwakeWhileShown(Form1.get());
        Form1->showFullScreen();
        QApplication::exec();
        return 0;
    }
    Form1->showMaximized();
    QApplication::exec();
    return 0;
}
