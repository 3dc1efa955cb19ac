// Changes the display's mode through Windows' own call, as a screen renegotiating its mode
// shows itself to the programs that run: every top-level window is told (WM_DISPLAYCHANGE).
// Under Wine a mode changed behind its back (xrandr) tells no window.
//   set-display-mode WIDTH HEIGHT     exit code 0 once the mode is changed
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: set-display-mode WIDTH HEIGHT\n");
        return 2;
    }
    DEVMODEW mode = {};
    mode.dmSize = sizeof mode;
    mode.dmPelsWidth = DWORD(std::atoi(argv[1]));
    mode.dmPelsHeight = DWORD(std::atoi(argv[2]));
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    const LONG result = ChangeDisplaySettingsExW(nullptr, &mode, nullptr, CDS_FULLSCREEN, nullptr);
    if (result != DISP_CHANGE_SUCCESSFUL) {
        std::fprintf(stderr, "set-display-mode: %ldx%ld refused (%ld)\n", long(mode.dmPelsWidth),
                     long(mode.dmPelsHeight), long(result));
        return 1;
    }
    return 0;
}
