#include "screen/Presenter.h"

#include <SDL.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/msgbox.h"
#include "core/sync.h"
#include "draw/Image.h"
#include "framework/CWinApp.h"
#include "framework/CWnd.h"
#include "framework/input.h"
#include "framework/mouse_wheel.h"
#include "framework/session.h"
#include "screen/DisplayLoss.h"
#include "screen/XKeyboard.h"

namespace kv::screen {

namespace {

std::atomic<Presenter*> g_running{nullptr};

// The window that closing the screen closes. A modeless dialog hidden after
// use can end up below the main window in the stacking order, and closing it
// instead would leave the program running with no way out.
HWND main_window() {
    if (CWnd* main = AfxGetMainWnd(); main && IsWindow(main->m_hWnd)) return main->m_hWnd;
    // Without an application object: the lowest shown top-level window that
    // no other window owns.
    HWND found = nullptr;
    for (HWND h = FindWindow(nullptr, nullptr); h; h = GetWindow(h, GW_HWNDNEXT))
        if (IsWindowVisible(h) && !GetWindow(h, GW_OWNER)) found = h;
    return found;
}

// Where the desktop's close goes. While a dialog or a long operation holds
// the main window (it is disabled), the close is the top window's Escape or
// Cancel, as a close box over it would be: the program is never torn down
// under the code that runs it, and an operation stops where it stands. A
// window on its way off the screen takes no close: it would be lost with
// it. Null while no window can take it yet (the one that holds the main
// window is going and the main window is not yet given back).
HWND close_target(HWND main) {
    if (IsWindowEnabled(main)) return main;
    for (HWND h = FindWindow(nullptr, nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) {
        if (h == main || !IsWindowVisible(h) || !IsWindowEnabled(h) || kv::ui::window_leaving(h)) continue;
        HWND owner = h;
        while (owner && owner != main) owner = GetWindow(owner, GW_OWNER);
        if (owner == main) return h;
    }
    return nullptr;
}

// A desktop close not yet given to a window: it waits for one that can take
// it, at the next look at the screen.
bool g_closeAsked = false;

void deliver_close() {
    const HWND main = main_window();
    if (!main) {
        g_closeAsked = false;
        return;
    }
    if (const HWND target = close_target(main)) {
        g_closeAsked = false;
        PostMessage(target, WM_CLOSE, 0, 0);
    }
}

std::atomic<bool> g_ending{false};

// The end of the session under the program: its screen window or display
// went away, the display stopped answering, or the system asked the program
// to end (SIGTERM, SIGINT: a shutdown, a logout, a time-out). No one can be
// asked any more, so every box and dialog takes its Cancel; the application
// writes what it holds as an orderly end would (kv::ui::end_session), and the
// process ends at once, before anything else can reach for the screen or
// run on under windows that are gone. The code is 0 only for an end that
// was asked for and kept everything.
[[noreturn]] void end_session(EndReason reason, bool onScreenThread) {
    int code = 1;
    if (!g_ending.exchange(true)) {
        const char* what = reason == EndReason::Terminated ? "the program was asked to end"
                           : reason == EndReason::DisplayHung ? "the display stopped answering"
                                                               : "the display was lost";
        std::fprintf(stderr, "%s: %s; the project's files are written and closed and the program ends.\n",
                     program_invocation_short_name, what);
        kv::msgbox::set_handler(nullptr);
        const bool kept = kv::ui::end_session(onScreenThread);
        if (reason == EndReason::Terminated && kept) code = 0;
    } else {
        // Another thread ends the session already (the screen's thread, or
        // the hang watch while the display did not answer): this one waits
        // for that end.
        for (;;) pause();
    }
    std::fflush(nullptr);
    std::_Exit(code);
}

void end_session_display_lost() { end_session(EndReason::DisplayLost, true); }

// The event that ends a wait for the screen when a message is posted from
// another thread. The loop asks for one only when it sleeps, once a sleep,
// and the pump after the wait takes it: nothing else keeps count of them,
// so no count outlives a screen whose queue went away.
Uint32 g_wakeEvent = 0;

void wake_screen_thread() {
    if (!g_wakeEvent) return;
    SDL_Event e{};
    e.type = g_wakeEvent;
    SDL_PushEvent(&e);
}

void end_session_display_hung() { end_session(EndReason::DisplayHung, false); }

// How long one call to the display may take before the display is taken as
// hung: far beyond any answer of a loaded X server.
constexpr std::chrono::seconds kDisplayTimeout{30};

// The virtual key of an SDL key; 0 for keys the program does not use.
UINT virtual_key(SDL_Keycode k, bool& keypad) {
    keypad = false;
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<UINT>('A' + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<UINT>('0' + (k - SDLK_0));
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) {
        keypad = true;
        return static_cast<UINT>('1' + (k - SDLK_KP_1));
    }
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<UINT>(VK_F1 + (k - SDLK_F1));
    // The handheld's own keys: F13-F17 stand for codes 193-197, F18-F21
    // for 203-206, where desktop keyboards can reach them.
    if (k >= SDLK_F13 && k <= SDLK_F17) return static_cast<UINT>(193 + (k - SDLK_F13));
    if (k >= SDLK_F18 && k <= SDLK_F21) return static_cast<UINT>(203 + (k - SDLK_F18));
    switch (k) {
    case SDLK_KP_0:
        keypad = true;
        return '0';
    case SDLK_BACKSPACE:
        return VK_BACK;
    case SDLK_TAB:
        return VK_TAB;
    case SDLK_RETURN:
        return VK_RETURN;
    case SDLK_KP_ENTER:
        keypad = true;
        return VK_RETURN;
    // The rest of the number pad and the main keyboard's punctuation: the
    // characters themselves arrive as text input.
    case SDLK_KP_PERIOD:
        keypad = true;
        return VK_DECIMAL;
    case SDLK_KP_PLUS:
        keypad = true;
        return VK_ADD;
    case SDLK_KP_MINUS:
        keypad = true;
        return VK_SUBTRACT;
    case SDLK_KP_MULTIPLY:
        keypad = true;
        return VK_MULTIPLY;
    case SDLK_KP_DIVIDE:
        keypad = true;
        return VK_DIVIDE;
    case SDLK_PERIOD:
        return VK_OEM_PERIOD;
    case SDLK_MINUS:
        return VK_OEM_MINUS;
    case SDLK_COMMA:
        return VK_OEM_COMMA;
    case SDLK_PLUS:
    case SDLK_EQUALS:
        return VK_OEM_PLUS;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
        return VK_MENU;
    case SDLK_ESCAPE:
        return VK_ESCAPE;
    case SDLK_SPACE:
        return VK_SPACE;
    case SDLK_PAGEUP:
        return VK_PRIOR;
    case SDLK_PAGEDOWN:
        return VK_NEXT;
    case SDLK_END:
        return VK_END;
    case SDLK_HOME:
        return VK_HOME;
    case SDLK_LEFT:
        return VK_LEFT;
    case SDLK_UP:
        return VK_UP;
    case SDLK_RIGHT:
        return VK_RIGHT;
    case SDLK_DOWN:
        return VK_DOWN;
    case SDLK_INSERT:
        return VK_INSERT;
    case SDLK_DELETE:
        return VK_DELETE;
    default:
        return 0;
    }
}

// Characters that the message loop's key translation already makes from
// the key-down message; text input sends only the others.
bool typed_by_translation(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') || c == U' ';
}

}  // namespace

Presenter::Presenter(WindowSurfaces& surfaces) : m_surfaces(surfaces) {}

Presenter::~Presenter() {
    stop();
    close();
}

bool Presenter::open(const char* title) {
    if (m_window) return true;
    // The screen is a picture the program composes itself: plain window
    // memory shows it, with no graphics driver (and its threads and caches)
    // behind the window.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Left to itself, SDL falls back to a driver that shows nothing (an
    // off-screen window) when the display cannot be reached: the program
    // would run on with no window and hold its one-instance lock. Only the
    // desktop drivers are tried unless a driver is named in the environment
    // ($SDL_VIDEODRIVER, which overrides this hint).
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
    // The desktop's close box is a window event of its own, answered as the
    // program's Exit is; SDL_QUIT then comes only from SIGTERM or SIGINT,
    // which end the program without a question.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    // A hang-up (the terminal or session that started the program gone)
    // ends the program as SIGTERM does, rather than at once with nothing
    // written.
    if (std::signal(SIGHUP, SIG_IGN) != SIG_IGN) std::signal(SIGHUP, [](int) { std::raise(SIGTERM); });
    const SIZE size = m_surfaces.screen_size();
    m_window = SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.cx, size.cy,
                                SDL_WINDOW_SHOWN);
    if (!m_window) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    SDL_StartTextInput();
    watch_x_display(m_window, end_session_display_lost);
    m_shown = ~0ul;
    return true;
}

bool Presenter::shows_nothing() const {
    if (!m_window) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && (SDL_strcasecmp(driver, "dummy") == 0 || SDL_strcasecmp(driver, "offscreen") == 0 ||
                      SDL_strcasecmp(driver, "evdev") == 0);
}

void Presenter::close() {
    if (!m_window) return;
    SDL_StopTextInput();
    SDL_DestroyWindow(m_window);
    m_window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Presenter::start() {
    Presenter* expected = nullptr;
    if (!g_running.compare_exchange_strong(expected, this)) return expected == this;
    if (!g_wakeEvent) {
        const Uint32 first = SDL_RegisterEvents(1);
        g_wakeEvent = first == static_cast<Uint32>(-1) ? 0 : first;
    }
    kv::ui::InputSource source;
    source.poll = [this] { pump(); };
    source.wait = [this](unsigned ms) {
        // Waits for the screen's next event without taking it; pump takes it.
        if (m_window) SDL_WaitEventTimeout(nullptr, ms == kv::ui::kWaitForever ? -1 : static_cast<int>(std::min(ms, 1u << 30)));
        pump();
    };
    source.wake = wake_screen_thread;
    kv::ui::set_input_source(std::move(source));
    m_thread = GetCurrentThreadId();
    if (m_window) start_hang_watch(kDisplayTimeout, end_session_display_hung, wake_screen_thread);
    return true;
}

void Presenter::stop() {
    if (g_running.load() != this) return;
    stop_hang_watch();
    if (m_thread == GetCurrentThreadId()) kv::ui::set_input_source({});
    m_thread = 0;
    g_running.store(nullptr);
}

// Input goes to the window that has the focus, or lies under the point, once
// what came before it has run: one pump takes many events at once, and a Tab
// or a tap among them moves the focus or opens a dialog only when handled.
void Presenter::post_mouse(UINT message, WPARAM keys, int x, int y) {
    kv::ui::post_mouse_input(message, keys, POINT{x, y});
}

void Presenter::post_key(UINT message, int sdlKey, bool) {
    bool keypad = false;
    const UINT vk = virtual_key(static_cast<SDL_Keycode>(sdlKey), keypad);
    if (!vk) return;
    for (auto& [modifier, down] : m_modifiers)
        if (modifier == vk) down = message == WM_KEYDOWN;
    kv::ui::post_key_input(message, vk, keypad ? (1 << 24) : 0);
}

// A modifier the program was told of as pressed, that the display shows let
// go at this key, is released before the key: its release was lost on the
// way (see XKeyboard.h), and the key is read as it was typed.
void Presenter::release_modifiers(const HeldModifiers& held) {
    for (auto& [vk, down] : m_modifiers) {
        const bool stillHeld = vk == VK_SHIFT ? held.shift : vk == VK_CONTROL ? held.control : held.alt;
        if (down && !stillHeld) {
            down = false;
            kv::ui::post_key_input(WM_KEYUP, vk, 0);
        }
    }
}

void Presenter::post_text(const char* utf8) {
    if (!utf8) return;
    // SDL hands over at most one event's worth of well-formed UTF-8; a
    // malformed byte is skipped.
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    for (size_t i = 0; s[i] && i < SDL_TEXTINPUTEVENT_TEXT_SIZE;) {
        char32_t c = s[i];
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        if (extra < 0) {
            ++i;
            continue;
        }
        c &= extra == 0 ? 0x7F : extra == 1 ? 0x1F : extra == 2 ? 0x0F : 0x07;
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (s[i + k] & 0x3F);
        }
        i += ok ? extra + 1 : 1;
        if (ok && !typed_by_translation(c)) kv::ui::post_key_input(WM_CHAR, static_cast<WPARAM>(c), 1);
    }
}

bool Presenter::pump() {
    if (!m_window || g_ending) return false;
    const DisplayCall call;
    answer_hang_watch();
    bool open = true;
    SDL_Event e;
    // Bounded, so a flood of input cannot keep the program from its own messages.
    for (int n = 0; n < 256 && SDL_PollEvent(&e); ++n) {
        switch (e.type) {
        case SDL_QUIT:
            // An export or reading the surveyor could stop is stopped first,
            // so that it leaves no half-written file; the end follows as soon
            // as it has put its work away.
            if (!kv::ui::defer_session_end([] { end_session(EndReason::Terminated, true); }))
                end_session(EndReason::Terminated, true);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            const bool left = e.button.button == SDL_BUTTON_LEFT;
            if (!left && e.button.button != SDL_BUTTON_RIGHT) break;
            const WPARAM bit = left ? MK_LBUTTON : MK_RBUTTON;
            m_buttons = down ? (m_buttons | bit) : (m_buttons & ~bit);
            const UINT msg = left ? (down ? WM_LBUTTONDOWN : WM_LBUTTONUP) : (down ? WM_RBUTTONDOWN : WM_RBUTTONUP);
            post_mouse(msg, m_buttons, e.button.x, e.button.y);
            break;
        }
        case SDL_MOUSEMOTION:
            post_mouse(WM_MOUSEMOVE, m_buttons, e.motion.x, e.motion.y);
            break;
        case SDL_MOUSEWHEEL: {
            // The window under the pointer scrolls (or hands the turn to
            // what holds it); lParam is the pointer in screen pixels.
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            const int turn = std::clamp(e.wheel.y, -100, 100) * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1);
            const POINT p{x, y};
            HWND target = GetCapture();
            if (!target) target = WindowFromPoint(p);
            if (target && turn != 0)
                PostMessage(target, WM_MOUSEWHEEL, MAKEWPARAM(m_buttons, static_cast<WORD>(static_cast<short>(turn * WHEEL_DELTA))),
                            MAKELPARAM(x, y));
            break;
        }
        case SDL_KEYDOWN:
            post_key(WM_KEYDOWN, e.key.keysym.sym, false);
            break;
        case SDL_KEYUP:
            post_key(WM_KEYUP, e.key.keysym.sym, false);
            break;
        case SDL_TEXTINPUT:
            post_text(e.text.text);
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED) m_shown = ~0ul;
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                // An export or a reading under way is stopped first, as its
                // Cancel stops it; the close then comes to the main window
                // as it would at idle, and asks there.
                if (!kv::ui::defer_close([] {
                        g_closeAsked = true;
                        deliver_close();
                    }))
                    g_closeAsked = true;
                open = false;
            }
            break;
        case SDL_SYSWMEVENT: {
            note_x_event(e);
            HeldModifiers held;
            if (x_key_modifiers(e, held)) release_modifiers(held);
            break;
        }
        default:
            if (g_wakeEvent && e.type == g_wakeEvent) break;
            // Touch arrives as mouse events too (SDL's default), so the
            // finger events themselves are not needed.
            break;
        }
    }
    if (g_closeAsked) deliver_close();
    if (kv::ui::session_end_overdue()) end_session(EndReason::Terminated, true);
    if (x_window_lost()) end_session(EndReason::DisplayLost, true);
    if (m_surfaces.generation() != m_shown) present();
    return open;
}

void Presenter::present() {
    if (!m_window) return;
    SDL_Surface* target = SDL_GetWindowSurface(m_window);
    if (!target) return;
    const SIZE size = m_surfaces.screen_size();
    if (m_screen.view().width != size.cx || m_screen.view().height != size.cy)
        m_screen = kv::draw::OwnedImage(size.cx, size.cy);
    kv::draw::Image& screen = m_screen.view();
    m_shown = m_surfaces.generation();
    m_surfaces.compose(screen);
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(screen.data, size.cx, size.cy, 32, screen.stride,
                                                          SDL_PIXELFORMAT_RGB888);
    if (!src) return;
    SDL_BlitSurface(src, nullptr, target, nullptr);
    SDL_FreeSurface(src);
    SDL_UpdateWindowSurface(m_window);
}

}  // namespace kv::screen
