// The launcher SplashLumoTS: shows the splash on the screen and starts the
// main program from its own folder.
#include <cstdio>
#include <cstdlib>

#include "Splash/SplashApp.h"
#include "core/screen.h"
#include "screen/Presenter.h"
#include "screen/WindowSurfaces.h"

// The one application object, made before main runs.
static CSplashApp theApp;

namespace {
bool display_named()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}
}  // namespace

int main()
{
    // The screen the main program lays out for: landscape 640 x 480 unless
    // $KV_SCREEN names another.
    kv::ScreenGeometry screen;
    screen.width = 640;
    screen.height = 480;
    kv::parse_screen_size(std::getenv("KV_SCREEN"), screen);
    kv::set_screen_geometry(screen);
    kv::screen::WindowSurfaces surfaces;
    kv::screen::Presenter presenter(surfaces);
    if (!display_named() || !presenter.open("Kestrova")) {
        std::fputs("SplashLumoTS: no display is available (DISPLAY or WAYLAND_DISPLAY unset or unreachable).\n",
                   stderr);
        return 1;
    }
    presenter.start();
    const int code = AfxWinMain();
    presenter.stop();
    return code;
}
