#include "DisplayCheck.h"

#include <QtGlobal>

#ifdef SARTELO_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace {

// Whether Qt will take the xcb platform: named so (-platform, QT_QPA_PLATFORM), or by
// default outside a Wayland session. A list of platforms to try is Qt's to go through.
bool runsOnX11(const CommandLine& options)
{
#ifdef Q_OS_WIN
    Q_UNUSED(options);
    return false;
#else
    QString platform = options.platform;
    if (platform.isEmpty())
        platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (platform.isEmpty())
        return qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
               qEnvironmentVariable("XDG_SESSION_TYPE") != QLatin1String("wayland");
    return platform.section(QLatin1Char(':'), 0, 0) == QLatin1String("xcb");
#endif
}

} // namespace

std::optional<QString> missingDisplay(const CommandLine& options)
{
    if (!runsOnX11(options))
        return std::nullopt;
    const QString display = options.display.isEmpty() ? qEnvironmentVariable("DISPLAY") : options.display;
    if (display.isEmpty())
        return display;
#ifdef SARTELO_HAVE_XCB
    xcb_connection_t* connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    const bool reached = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    if (!reached)
        return display;
#endif
    return std::nullopt;
}

QString missingDisplayText(const QString& display)
{
    if (display.isEmpty())
        return CommandLine::tr("Sartelo: no display to open: DISPLAY is not set");
    return CommandLine::tr("Sartelo: cannot open the display '%1' (DISPLAY)").arg(display);
}
