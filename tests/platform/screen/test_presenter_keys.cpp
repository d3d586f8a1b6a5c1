// Keys typed faster than the program takes them, as the X display reports
// them through SDL: a modifier's release that SDL lost on the way does not
// change what the next key types.
#include <SDL.h>

#include <string>
#include <vector>

#include "framework/CWnd.h"
#include "screen/Presenter.h"
#include "screen_fixture.h"

// Xlib's macros (None, Bool, Status, ...) would collide with the headers above.
#include <SDL_syswm.h>

using namespace screen_test;

namespace {

// One key as the display reports it: X's record of the event (its state,
// the modifiers held before it) as SDL's system event, then what SDL makes
// of it (a key press or release, the text it types), or nothing where SDL
// took a release for the keyboard's repeat.
struct Key {
    bool press;
    unsigned state;        // X's modifier mask before the key
    SDL_Keycode sdl;       // 0: SDL reports nothing
    const char* text;      // typed by a press, or null
};

void push(const Key& k) {
    SDL_SysWMmsg msg{};
    SDL_VERSION(&msg.version);
    msg.subsystem = SDL_SYSWM_X11;
    msg.msg.x11.event.xkey.type = k.press ? KeyPress : KeyRelease;
    msg.msg.x11.event.xkey.state = k.state;
    SDL_Event e{};
    e.type = SDL_SYSWMEVENT;
    e.syswm.msg = &msg;  // copied into the queue
    SDL_PushEvent(&e);
    if (k.sdl) {
        SDL_Event key{};
        key.type = k.press ? SDL_KEYDOWN : SDL_KEYUP;
        key.key.keysym.sym = k.sdl;
        SDL_PushEvent(&key);
    }
    if (k.text) {
        SDL_Event t{};
        t.type = SDL_TEXTINPUT;
        SDL_strlcpy(t.text.text, k.text, sizeof(t.text.text));
        SDL_PushEvent(&t);
    }
}

struct PresenterKeysTest : ScreenFixture {
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ScreenFixture::SetUp();
    }
};

// The keys of each case come at once, after the field took the focus, and
// are pumped and handled as the program's loop handles them.
TEST_F(PresenterKeysTest, AModifierReleaseLostOnTheWayDoesNotChangeWhatTheNextKeyTypes) {
    constexpr unsigned kShift = ShiftMask, kControl = ControlMask, kAlt = Mod1Mask;
    const struct {
        const char* what;
        std::vector<Key> keys;
        const wchar_t* typed;
        unsigned held;  // the modifiers down after the keys
    } cases[] = {
        {"Shift let go, its release lost: G then 1",
         {{true, 0, SDLK_LSHIFT, nullptr},
          {true, kShift, SDLK_g, "G"},
          {false, kShift, SDLK_g, nullptr},
          {false, kShift, 0, nullptr},
          {true, 0, SDLK_1, "1"},
          {false, 0, SDLK_1, nullptr}},
         L"G1", 0},
        {"Shift let go and pressed again, its first release lost: G then H",
         {{true, 0, SDLK_LSHIFT, nullptr},
          {true, kShift, SDLK_g, "G"},
          {false, kShift, SDLK_g, nullptr},
          {false, kShift, 0, nullptr},
          {true, 0, SDLK_LSHIFT, nullptr},
          {true, kShift, SDLK_h, "H"}},
         L"GH", kShift},
        {"Shift still held: G then H",
         {{true, 0, SDLK_LSHIFT, nullptr},
          {true, kShift, SDLK_g, "G"},
          {false, kShift, SDLK_g, nullptr},
          {true, kShift, SDLK_h, "H"}},
         L"GH", kShift},
        {"Control let go, its release lost: a",
         {{true, 0, SDLK_LCTRL, nullptr}, {false, kControl, 0, nullptr}, {true, 0, SDLK_a, "a"}},
         L"a", 0},
        {"Alt let go, its release lost: 5",
         {{true, 0, SDLK_LALT, nullptr}, {false, kAlt, 0, nullptr}, {true, 0, SDLK_5, "5"}},
         L"5", 0},
        {"Nothing lost: 1+0 with Shift let go in time",
         {{true, 0, SDLK_1, "1"},
          {false, 0, SDLK_1, nullptr},
          {true, 0, SDLK_LSHIFT, nullptr},
          {true, kShift, SDLK_EQUALS, "+"},
          {false, kShift, SDLK_EQUALS, nullptr},
          {false, kShift, SDLK_LSHIFT, nullptr},
          {true, 0, SDLK_0, "0"}},
         L"1+0", 0},
    };
    kv::screen::Presenter presenter(surfaces);
    ASSERT_TRUE(presenter.open("test")) << SDL_GetError();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const HWND field = CreateWindowEx(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 0, 0, 80, 20, top, 9, nullptr, nullptr);
        ASSERT_NE(field, nullptr);
        SetFocus(field);
        for (const Key& k : c.keys) push(k);
        ASSERT_TRUE(presenter.pump());
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        wchar_t text[32] = {};
        GetWindowText(field, text, 32);
        EXPECT_EQ(std::wstring(text), std::wstring(c.typed));
        EXPECT_EQ(GetKeyState(VK_SHIFT) < 0, (c.held & kShift) != 0);
        EXPECT_EQ(GetKeyState(VK_CONTROL) < 0, (c.held & kControl) != 0);
        EXPECT_EQ(GetKeyState(VK_MENU) < 0, (c.held & kAlt) != 0);
        // The next case starts with every modifier up.
        for (SDL_Keycode up : {SDLK_LSHIFT, SDLK_LCTRL, SDLK_LALT}) push({false, 0, up, nullptr});
        ASSERT_TRUE(presenter.pump());
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
        DestroyWindow(field);
    }
    presenter.close();
}

}  // namespace
