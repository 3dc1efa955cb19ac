#include "ScreenAwake.h"

#include <QGuiApplication>

#ifdef SARTELO_HAVE_XCB_SCREENSAVER
#include <cstdlib>
#include <xcb/screensaver.h>
#include <xcb/xcb.h>

namespace {

xcb_connection_t* applicationConnection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

bool suspend(xcb_connection_t* connection, bool suspended)
{
    xcb_generic_error_t* error =
        xcb_request_check(connection, xcb_screensaver_suspend_checked(connection, suspended ? 1 : 0));
    std::free(error);
    return error == nullptr;
}

} // namespace

ScreenAwake::ScreenAwake()
{
    xcb_connection_t* connection = applicationConnection();
    if (!connection)
        return;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_screensaver_id);
    if (!extension || !extension->present)
        return;
    if (suspend(connection, true))
        m_connection = connection;
}

ScreenAwake::~ScreenAwake()
{
    if (m_connection && applicationConnection() == m_connection)
        suspend(m_connection, false);
}

#else

ScreenAwake::ScreenAwake() = default;
ScreenAwake::~ScreenAwake() = default;

#endif
