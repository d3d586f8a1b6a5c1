// The script's style names have the values the window layer gives them.
#include <gtest/gtest.h>

#include "framework/winctrl.h"
#include "framework/winuser.h"
#include "resources/ResScript.h"

namespace {

TEST(StyleNames, MatchTheWindowLayer) {
#define KV_STYLE(name) {#name, static_cast<uint32_t>(name)}
    const std::pair<const char*, uint32_t> names[] = {
        KV_STYLE(BS_3STATE),
        KV_STYLE(BS_AUTO3STATE),
        KV_STYLE(BS_AUTOCHECKBOX),
        KV_STYLE(BS_AUTORADIOBUTTON),
        KV_STYLE(BS_CHECKBOX),
        KV_STYLE(BS_DEFPUSHBUTTON),
        KV_STYLE(BS_GROUPBOX),
        KV_STYLE(BS_NOTIFY),
        KV_STYLE(BS_OWNERDRAW),
        KV_STYLE(BS_PUSHBUTTON),
        KV_STYLE(BS_RADIOBUTTON),
        KV_STYLE(CBS_AUTOHSCROLL),
        KV_STYLE(CBS_DISABLENOSCROLL),
        KV_STYLE(CBS_DROPDOWN),
        KV_STYLE(CBS_DROPDOWNLIST),
        KV_STYLE(CBS_HASSTRINGS),
        KV_STYLE(CBS_LOWERCASE),
        KV_STYLE(CBS_NOINTEGRALHEIGHT),
        KV_STYLE(CBS_OWNERDRAWFIXED),
        KV_STYLE(CBS_OWNERDRAWVARIABLE),
        KV_STYLE(CBS_SIMPLE),
        KV_STYLE(CBS_SORT),
        KV_STYLE(CBS_UPPERCASE),
        KV_STYLE(DS_CENTER),
        KV_STYLE(DS_CONTROL),
        KV_STYLE(DS_MODALFRAME),
        KV_STYLE(DS_SETFONT),
        KV_STYLE(ES_AUTOHSCROLL),
        KV_STYLE(ES_AUTOVSCROLL),
        KV_STYLE(ES_CENTER),
        KV_STYLE(ES_LEFT),
        KV_STYLE(ES_LOWERCASE),
        KV_STYLE(ES_MULTILINE),
        KV_STYLE(ES_NOHIDESEL),
        KV_STYLE(ES_NUMBER),
        KV_STYLE(ES_PASSWORD),
        KV_STYLE(ES_READONLY),
        KV_STYLE(ES_RIGHT),
        KV_STYLE(ES_UPPERCASE),
        KV_STYLE(ES_WANTRETURN),
        KV_STYLE(LBS_EXTENDEDSEL),
        KV_STYLE(LBS_HASSTRINGS),
        KV_STYLE(LBS_MULTIPLESEL),
        KV_STYLE(LBS_NOINTEGRALHEIGHT),
        KV_STYLE(LBS_NOREDRAW),
        KV_STYLE(LBS_NOSEL),
        KV_STYLE(LBS_NOTIFY),
        KV_STYLE(LBS_OWNERDRAWFIXED),
        KV_STYLE(LBS_SORT),
        KV_STYLE(LBS_STANDARD),
        KV_STYLE(SBS_HORZ),
        KV_STYLE(SBS_VERT),
        KV_STYLE(SS_BITMAP),
        KV_STYLE(SS_CENTER),
        KV_STYLE(SS_CENTERIMAGE),
        KV_STYLE(SS_ICON),
        KV_STYLE(SS_LEFT),
        KV_STYLE(SS_NOTIFY),
        KV_STYLE(SS_RIGHT),
        KV_STYLE(WS_BORDER),
        KV_STYLE(WS_CAPTION),
        KV_STYLE(WS_CHILD),
        KV_STYLE(WS_CLIPCHILDREN),
        KV_STYLE(WS_CLIPSIBLINGS),
        KV_STYLE(WS_DISABLED),
        KV_STYLE(WS_DLGFRAME),
        KV_STYLE(WS_EX_CLIENTEDGE),
        KV_STYLE(WS_EX_CONTROLPARENT),
        KV_STYLE(WS_EX_NOPARENTNOTIFY),
        KV_STYLE(WS_EX_TOPMOST),
        KV_STYLE(WS_GROUP),
        KV_STYLE(WS_HSCROLL),
        KV_STYLE(WS_OVERLAPPED),
        KV_STYLE(WS_POPUP),
        KV_STYLE(WS_SYSMENU),
        KV_STYLE(WS_TABSTOP),
        KV_STYLE(WS_THICKFRAME),
        KV_STYLE(WS_VISIBLE),
        KV_STYLE(WS_VSCROLL),
    };
#undef KV_STYLE
    for (const auto& [name, value] : names) {
        uint32_t scripted = 0xDEADBEEF;
        EXPECT_TRUE(kv::res::style_value(name, scripted)) << name;
        EXPECT_EQ(scripted, value) << name;
    }
}

}  // namespace
