// Shows the program's windows on a real screen: one window of the screen's
// size, redrawn from the window surfaces when they change, whose mouse,
// touch and key input becomes the framework's input messages.
#pragma once

#include <utility>

#include "screen/WindowSurfaces.h"

struct SDL_Window;

namespace kv::screen {

struct HeldModifiers;

// Why the session ends under the program.
enum class EndReason { Terminated, DisplayLost, DisplayHung };

class Presenter {
public:
    explicit Presenter(WindowSurfaces& surfaces);
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // Opens the screen window; false when no display is available, and the
    // program then runs headless.
    bool open(const char* title);
    bool is_open() const { return m_window != nullptr; }
    void close();

    // The window shows nothing anyone can see (SDL's "dummy" or
    // "offscreen" driver, asked for in $SDL_VIDEODRIVER).
    bool shows_nothing() const;
    // Turns the input waiting on the screen into posted messages and redraws
    // the screen when a window painted since the last time. Returns false
    // once the screen window was closed by the user (WM_CLOSE was posted to
    // the program's main window). SIGTERM or SIGINT, and a screen window or
    // display lost, end the session here (the application's EndSession)
    // and the process with it.
    bool pump();
    // Draws the windows now.
    void present();
    // Makes the screen the calling thread's input source: the message loop
    // pumps it while busy and, idle, sleeps until the screen, a post from
    // another thread or a timer wakes it. One presenter at a time.
    bool start();
    void stop();

private:
    void post_mouse(UINT message, WPARAM keys, int x, int y);
    void post_key(UINT message, int sdlKey, bool keypad);
    void post_text(const char* utf8);
    void release_modifiers(const HeldModifiers& held);

    WindowSurfaces& m_surfaces;
    SDL_Window* m_window = nullptr;
    unsigned long m_shown = ~0ul;
    DWORD m_thread = 0;  // the thread start() was called on
    WPARAM m_buttons = 0;
    // The modifier keys as the program was last told of them (pressed or not).
    std::pair<UINT, bool> m_modifiers[3] = {{VK_SHIFT, false}, {VK_CONTROL, false}, {VK_MENU, false}};
    // The composed screen, kept from one picture to the next: a fresh one
    // each time would cost the allocation and a clearing pass.
    kv::draw::OwnedImage m_screen;
};

}  // namespace kv::screen
