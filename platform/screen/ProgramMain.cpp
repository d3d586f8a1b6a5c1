#include "screen/ProgramMain.h"

#include <cstdio>
#include <cstdlib>

#include "core/screen.h"
#include "framework/CWinApp.h"
#include "screen/Presenter.h"
#include "screen/WindowSurfaces.h"

namespace kv::screen {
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

int RunOnScreen(const char* program, const char* title)
{
    // Every layer lays out for this one size, and the screen window has it.
    kv::ScreenGeometry screen;
    screen.width = 640;
    screen.height = 480;
    kv::parse_screen_size(std::getenv("KV_SCREEN"), screen);
    kv::set_screen_geometry(screen);
    WindowSurfaces surfaces;
    Presenter presenter(surfaces);
    if (!display_named() || !presenter.open(title)) {
        std::fprintf(stderr, "%s: no display is available (DISPLAY or WAYLAND_DISPLAY unset or unreachable).\n",
                     program);
        return 1;
    }
    // A window no one sees would run the program on behind questions no one
    // can answer, holding its lock and its project.
    if (presenter.shows_nothing()) {
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        std::fprintf(stderr, "%s: no display is available (SDL_VIDEODRIVER=%s shows no window).\n", program,
                     driver ? driver : "");
        return 1;
    }
    presenter.start();
    const int code = AfxWinMain();
    presenter.stop();
    return code;
}

}  // namespace kv::screen
