#pragma once

struct xcb_connection_t;

// Keeps the screen from blanking while it lives: on X11 it suspends the screen saver and
// the display's power saving through the MIT-SCREEN-SAVER extension, on the application's
// own X connection. The X server lifts the suspension when the program ends, however it
// ends; the destructor lifts it at once. Elsewhere, or without the extension, it does
// nothing.
class ScreenAwake
{
public:
    ScreenAwake();
    ~ScreenAwake();
    ScreenAwake(const ScreenAwake&) = delete;
    ScreenAwake& operator=(const ScreenAwake&) = delete;

    // Whether the screen saver is suspended.
    bool isActive() const { return m_connection != nullptr; }

private:
    xcb_connection_t* m_connection = nullptr;
};
