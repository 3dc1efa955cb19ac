#include "SessionBus.h"

#include <QFileInfo>
#include <QtGlobal>

void keepOffUnnamedSessionBus()
{
#ifndef Q_OS_WIN
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus")))
        return;
    // An address of no transport: every connect to it fails at once, and nothing is launched.
    // The board's screen saver request reads it as "no bus" too.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
#endif
}
