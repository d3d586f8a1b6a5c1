// Message boxes and beeps as the framework and the operating system offer
// them, routed through one replaceable handler: the window layer installs one
// that shows real boxes; without it (tests, no display) boxes are recorded
// and answered with their default button.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/wintypes.h"

// Buttons (low four bits of the type).
#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
#define MB_TYPEMASK 0x0000000Fu

// Symbols; the same values name the sound MessageBeep plays.
#define MB_ICONHAND 0x00000010u
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONASTERISK 0x00000040u
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONMASK 0x000000F0u

#define MB_DEFBUTTON1 0x00000000u
#define MB_DEFBUTTON2 0x00000100u
#define MB_DEFBUTTON3 0x00000200u
#define MB_DEFBUTTON4 0x00000300u
#define MB_DEFMASK 0x00000F00u

#define MB_APPLMODAL 0x00000000u
#define MB_SETFOREGROUND 0x00010000u
#define MB_TOPMOST 0x00040000u

// Answers (also the ids of the standard dialog buttons).
#ifndef IDOK
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#endif

// text: the message; type: MB_ flags; helpId: the help topic, 0 for none.
// The caption is the program's name, which the window layer's handler
// supplies (recorded empty here). 0 when the type names no known button set.
int AfxMessageBox(LPCTSTR text, UINT type = MB_OK, UINT helpId = 0);
// A NULL caption reads "Error". 0 when the type names no known button set.
int MessageBox(HWND owner, LPCTSTR text, LPCTSTR caption, UINT type);
// type: an MB_ICON symbol value for its sound, MB_OK or 0xFFFFFFFF for the
// simple beep.
BOOL MessageBeep(UINT type);

namespace kv::msgbox {

struct Request {
    enum class Kind { Box, Beep };
    Kind kind = Kind::Box;
    HWND owner = nullptr;
    std::wstring text;
    std::wstring caption;
    UINT type = MB_OK;
    UINT helpId = 0;
};

// Returns the button id the user chose (a box) or nonzero when it sounded (a
// beep). It is called on the thread that asked, outside any lock of this
// layer.
using Handler = std::function<int(const Request&)>;

// Installs the handler and returns the previous one; an empty handler puts
// back the headless one.
Handler set_handler(Handler handler);

// Button ids of a type's button set, in the order they appear; empty for an
// unknown set.
std::vector<int> buttons(UINT type);
// The button MB_DEFBUTTONn selects, the first when the set has no such button.
int default_button(UINT type);

// What the headless handler did, in order.
struct Shown {
    std::wstring text;
    std::wstring caption;
    UINT type = MB_OK;
    UINT helpId = 0;
    int answer = 0;
};

// The next headless box answers this instead of its default button; answers
// are used in the order queued, one per box. An answer the box does not offer
// is used up and the box answers its default (Shown::answer tells).
void queue_answer(int id);
std::vector<Shown> shown();
// The beep types sounded, in order.
std::vector<UINT> beeps();
// Forgets what was shown and sounded, and any queued answers.
void clear();

}  // namespace kv::msgbox
