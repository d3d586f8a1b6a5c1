// The main function of a program on the screen, shared by the program and its
// launcher.
#pragma once

namespace kv::screen {

// Lays out for the handheld's landscape 640 x 480 screen unless $KV_SCREEN
// names another, opens the screen window titled `title` and runs the current
// application (AfxWinMain), returning its exit code. Without a display (or
// on a video driver that shows nothing, $SDL_VIDEODRIVER dummy or offscreen)
// it says so on the standard error, naming `program`, and returns 1: a
// program would otherwise wait behind a dialog no one can see.
int RunOnScreen(const char* program, const char* title);

}  // namespace kv::screen
