// The main program: the application object and the screen it runs on.
#include <cstdio>
#include <cstdlib>

#include "app/core/KestrovaApp.h"
#include "core/screen.h"
#include "screen/Presenter.h"
#include "screen/WindowSurfaces.h"

// The one application object, made before main runs.
static CKestrovaApp theApp;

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
    // The handheld's landscape screen unless $KV_SCREEN names another; every
    // layer lays out for this one size, and the screen window has it.
    kv::ScreenGeometry screen;
    screen.width = 640;
    screen.height = 480;
    kv::parse_screen_size(std::getenv("KV_SCREEN"), screen);
    kv::set_screen_geometry(screen);
    kv::screen::WindowSurfaces surfaces;
    kv::screen::Presenter presenter(surfaces);
    // A screen window is what the program is for: without a display it
    // would wait behind a dialog no one can see.
    if (!display_named() || !presenter.open("Kestrova")) {
        std::fputs("KVLumoTS: no display is available (DISPLAY or WAYLAND_DISPLAY unset or unreachable).\n",
                   stderr);
        return 1;
    }
    presenter.start();
    const int code = AfxWinMain();
    presenter.stop();
    return code;
}
