// The script's style names have the values the window layer gives them
// (those it defines so far).
#include <gtest/gtest.h>

#include "framework/winctrl.h"
#include "framework/winuser.h"
#include "resources/ResScript.h"

namespace {

// The script parser and the window layer each have their own values for the style names, and a
// dialog built from a script is right only when the two agree. The test goes from the window layer
// to the parser: a name that only the parser knows is not covered here. Window, extended and
// control styles go through one lookup by name, so the table can mix them freely.
TEST(StyleNames, MatchTheWindowLayer) {
// The # operator takes the argument as it is spelled, before macro expansion, while the cast uses
// the expanded value. KV_STYLE(WS_POPUP) therefore gives the text "WS_POPUP" together with the
// number behind it. The cast brings constants of differing integer types to the unsigned type that
// style_value fills in.
#define KV_STYLE(name) {#name, static_cast<uint32_t>(name)}
    // Each entry has its own guard, so the file still compiles while a style is undefined, and the
    // style joins the test once it is defined. #ifdef sees macros only: a style turned into an
    // enum or constexpr constant would drop out of the table without a failure.
    const std::pair<const char*, uint32_t> names[] = {
#ifdef BS_3STATE
        KV_STYLE(BS_3STATE),
#endif
#ifdef BS_AUTO3STATE
        KV_STYLE(BS_AUTO3STATE),
#endif
#ifdef BS_AUTOCHECKBOX
        KV_STYLE(BS_AUTOCHECKBOX),
#endif
#ifdef BS_AUTORADIOBUTTON
        KV_STYLE(BS_AUTORADIOBUTTON),
#endif
#ifdef BS_CHECKBOX
        KV_STYLE(BS_CHECKBOX),
#endif
#ifdef BS_DEFPUSHBUTTON
        KV_STYLE(BS_DEFPUSHBUTTON),
#endif
#ifdef BS_GROUPBOX
        KV_STYLE(BS_GROUPBOX),
#endif
#ifdef BS_NOTIFY
        KV_STYLE(BS_NOTIFY),
#endif
#ifdef BS_OWNERDRAW
        KV_STYLE(BS_OWNERDRAW),
#endif
#ifdef BS_PUSHBUTTON
        KV_STYLE(BS_PUSHBUTTON),
#endif
#ifdef BS_RADIOBUTTON
        KV_STYLE(BS_RADIOBUTTON),
#endif
#ifdef CBS_AUTOHSCROLL
        KV_STYLE(CBS_AUTOHSCROLL),
#endif
#ifdef CBS_DISABLENOSCROLL
        KV_STYLE(CBS_DISABLENOSCROLL),
#endif
#ifdef CBS_DROPDOWN
        KV_STYLE(CBS_DROPDOWN),
#endif
#ifdef CBS_DROPDOWNLIST
        KV_STYLE(CBS_DROPDOWNLIST),
#endif
#ifdef CBS_HASSTRINGS
        KV_STYLE(CBS_HASSTRINGS),
#endif
#ifdef CBS_LOWERCASE
        KV_STYLE(CBS_LOWERCASE),
#endif
#ifdef CBS_NOINTEGRALHEIGHT
        KV_STYLE(CBS_NOINTEGRALHEIGHT),
#endif
#ifdef CBS_OWNERDRAWFIXED
        KV_STYLE(CBS_OWNERDRAWFIXED),
#endif
#ifdef CBS_OWNERDRAWVARIABLE
        KV_STYLE(CBS_OWNERDRAWVARIABLE),
#endif
#ifdef CBS_SIMPLE
        KV_STYLE(CBS_SIMPLE),
#endif
#ifdef CBS_SORT
        KV_STYLE(CBS_SORT),
#endif
#ifdef CBS_UPPERCASE
        KV_STYLE(CBS_UPPERCASE),
#endif
#ifdef DS_CENTER
        KV_STYLE(DS_CENTER),
#endif
#ifdef DS_CONTROL
        KV_STYLE(DS_CONTROL),
#endif
#ifdef DS_MODALFRAME
        KV_STYLE(DS_MODALFRAME),
#endif
#ifdef DS_SETFONT
        KV_STYLE(DS_SETFONT),
#endif
#ifdef ES_AUTOHSCROLL
        KV_STYLE(ES_AUTOHSCROLL),
#endif
#ifdef ES_AUTOVSCROLL
        KV_STYLE(ES_AUTOVSCROLL),
#endif
#ifdef ES_CENTER
        KV_STYLE(ES_CENTER),
#endif
#ifdef ES_LEFT
        KV_STYLE(ES_LEFT),
#endif
#ifdef ES_LOWERCASE
        KV_STYLE(ES_LOWERCASE),
#endif
#ifdef ES_MULTILINE
        KV_STYLE(ES_MULTILINE),
#endif
#ifdef ES_NOHIDESEL
        KV_STYLE(ES_NOHIDESEL),
#endif
#ifdef ES_NUMBER
        KV_STYLE(ES_NUMBER),
#endif
#ifdef ES_PASSWORD
        KV_STYLE(ES_PASSWORD),
#endif
#ifdef ES_READONLY
        KV_STYLE(ES_READONLY),
#endif
#ifdef ES_RIGHT
        KV_STYLE(ES_RIGHT),
#endif
#ifdef ES_UPPERCASE
        KV_STYLE(ES_UPPERCASE),
#endif
#ifdef ES_WANTRETURN
        KV_STYLE(ES_WANTRETURN),
#endif
#ifdef LBS_EXTENDEDSEL
        KV_STYLE(LBS_EXTENDEDSEL),
#endif
#ifdef LBS_HASSTRINGS
        KV_STYLE(LBS_HASSTRINGS),
#endif
#ifdef LBS_MULTIPLESEL
        KV_STYLE(LBS_MULTIPLESEL),
#endif
#ifdef LBS_NOINTEGRALHEIGHT
        KV_STYLE(LBS_NOINTEGRALHEIGHT),
#endif
#ifdef LBS_NOREDRAW
        KV_STYLE(LBS_NOREDRAW),
#endif
#ifdef LBS_NOSEL
        KV_STYLE(LBS_NOSEL),
#endif
#ifdef LBS_NOTIFY
        KV_STYLE(LBS_NOTIFY),
#endif
#ifdef LBS_OWNERDRAWFIXED
        KV_STYLE(LBS_OWNERDRAWFIXED),
#endif
#ifdef LBS_SORT
        KV_STYLE(LBS_SORT),
#endif
#ifdef LBS_STANDARD
        KV_STYLE(LBS_STANDARD),
#endif
#ifdef SBS_HORZ
        KV_STYLE(SBS_HORZ),
#endif
#ifdef SBS_VERT
        KV_STYLE(SBS_VERT),
#endif
#ifdef SS_BITMAP
        KV_STYLE(SS_BITMAP),
#endif
#ifdef SS_CENTER
        KV_STYLE(SS_CENTER),
#endif
#ifdef SS_CENTERIMAGE
        KV_STYLE(SS_CENTERIMAGE),
#endif
#ifdef SS_ICON
        KV_STYLE(SS_ICON),
#endif
#ifdef SS_LEFT
        KV_STYLE(SS_LEFT),
#endif
#ifdef SS_NOTIFY
        KV_STYLE(SS_NOTIFY),
#endif
#ifdef SS_RIGHT
        KV_STYLE(SS_RIGHT),
#endif
#ifdef WS_BORDER
        KV_STYLE(WS_BORDER),
#endif
#ifdef WS_CAPTION
        KV_STYLE(WS_CAPTION),
#endif
#ifdef WS_CHILD
        KV_STYLE(WS_CHILD),
#endif
#ifdef WS_CLIPCHILDREN
        KV_STYLE(WS_CLIPCHILDREN),
#endif
#ifdef WS_CLIPSIBLINGS
        KV_STYLE(WS_CLIPSIBLINGS),
#endif
#ifdef WS_DISABLED
        KV_STYLE(WS_DISABLED),
#endif
#ifdef WS_DLGFRAME
        KV_STYLE(WS_DLGFRAME),
#endif
#ifdef WS_EX_CLIENTEDGE
        KV_STYLE(WS_EX_CLIENTEDGE),
#endif
#ifdef WS_EX_CONTROLPARENT
        KV_STYLE(WS_EX_CONTROLPARENT),
#endif
#ifdef WS_EX_NOPARENTNOTIFY
        KV_STYLE(WS_EX_NOPARENTNOTIFY),
#endif
#ifdef WS_EX_TOPMOST
        KV_STYLE(WS_EX_TOPMOST),
#endif
#ifdef WS_GROUP
        KV_STYLE(WS_GROUP),
#endif
#ifdef WS_HSCROLL
        KV_STYLE(WS_HSCROLL),
#endif
#ifdef WS_OVERLAPPED
        KV_STYLE(WS_OVERLAPPED),
#endif
#ifdef WS_POPUP
        KV_STYLE(WS_POPUP),
#endif
#ifdef WS_SYSMENU
        KV_STYLE(WS_SYSMENU),
#endif
#ifdef WS_TABSTOP
        KV_STYLE(WS_TABSTOP),
#endif
#ifdef WS_THICKFRAME
        KV_STYLE(WS_THICKFRAME),
#endif
#ifdef WS_VISIBLE
        KV_STYLE(WS_VISIBLE),
#endif
#ifdef WS_VSCROLL
        KV_STYLE(WS_VSCROLL),
#endif
    };
#undef KV_STYLE
    // The checks do not stop the loop, so one run reports all the names that disagree.
    for (const auto& [name, value] : names) {
        // Set anew for each name, so a value from the name before cannot pass for this one. A
        // start of 0 would hide a lookup that succeeds without writing, because some styles, such
        // as ES_LEFT, are 0.
        uint32_t scripted = 0xDEADBEEF;
        // Success is reported apart from the value, since 0 is a valid style.
        EXPECT_TRUE(kv::res::style_value(name, scripted)) << name;
        EXPECT_EQ(scripted, value) << name;
    }
}

}  // namespace
