// x-saver-state: prints the X server's screen saver state ("on", "off", "cycle" or
// "disabled"), as the MIT-SCREEN-SAVER extension reports it for the default screen.
// Exit code 1 when there is no display or no extension.
#include <cstdio>
#include <cstdlib>
#include <xcb/screensaver.h>
#include <xcb/xcb.h>

int main()
{
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "x-saver-state: cannot connect to the display\n");
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    xcb_screensaver_query_info_reply_t* info = xcb_screensaver_query_info_reply(
        connection, xcb_screensaver_query_info(connection, screens.data->root), nullptr);
    if (!info) {
        std::fprintf(stderr, "x-saver-state: no MIT-SCREEN-SAVER extension\n");
        xcb_disconnect(connection);
        return 1;
    }
    const char* state = "off";
    switch (info->state) {
    case XCB_SCREENSAVER_STATE_ON:
        state = "on";
        break;
    case XCB_SCREENSAVER_STATE_CYCLE:
        state = "cycle";
        break;
    case XCB_SCREENSAVER_STATE_DISABLED:
        state = "disabled";
        break;
    default:
        break;
    }
    std::printf("%s\n", state);
    std::free(info);
    xcb_disconnect(connection);
    return 0;
}
