// A sample dialog with every kind of built-in control, painted headless and
// compared with its reference picture (tests/data/draw/sample_dialog.png;
// KV_UPDATE_PICTURES=1 writes it anew, to be looked at before committing).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "draw/Png.h"
#include "framework/DialogTemplate.h"
#include "framework/winctrl.h"
#include "screen/WindowSurfaces.h"

namespace {

// Each test builds a dialog from an in-memory template, drains the message queue so that its
// windows paint, and reads the result back from WindowSurfaces. The first compares a whole dialog
// with a stored PNG and then probes single pixels; the second watches one pixel as the control
// over it is hidden. In both, the surfaces are constructed before the dialog and the dialog is
// destroyed first. After any change of state, paint_all has to run before the next capture, or the
// old pixels are read.
INT_PTR CALLBACK sample_proc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG ? TRUE : FALSE; }

// The picture test probes fixed pixels of the Store and Cancel buttons and derives its tolerance
// from 480 by 400, so moving those buttons or resizing the dialog means changing the checks and
// the reference picture too.
kv::ui::DialogTemplate sample_template() {
    kv::ui::DialogTemplate t;
    t.style = WS_POPUP | WS_VISIBLE;
    t.cx = 480;
    t.cy = 400;
    t.caption = L"Sample";
    auto add = [&](const wchar_t* cls, int id, const wchar_t* text, DWORD style, int x, int y, int cx, int cy) {
        kv::ui::DialogItem i;
        i.className = cls;
        i.id = id;
        i.text = text;
        i.style = style | WS_VISIBLE;
        i.x = x;
        i.y = y;
        i.cx = cx;
        i.cy = cy;
        t.items.push_back(i);
    };
    add(L"STATIC", -1, L"Point name:", SS_LEFT, 10, 14, 140, 24);
    add(L"EDIT", 101, L"PT-1002", ES_LEFT | WS_TABSTOP, 160, 8, 300, 36);
    add(L"STATIC", -1, L"Height (m):", SS_LEFT, 10, 58, 140, 24);
    add(L"EDIT", 102, L"1.850", ES_RIGHT | ES_READONLY | WS_TABSTOP, 160, 52, 140, 36);
    add(L"EDIT", 103, L"secret", ES_PASSWORD | WS_TABSTOP, 310, 52, 150, 36);
    add(L"BUTTON", -1, L"Options", BS_GROUPBOX, 10, 100, 460, 140);
    add(L"BUTTON", 104, L"Store with code", BS_AUTOCHECKBOX | WS_TABSTOP, 20, 124, 220, 40);
    add(L"BUTTON", 105, L"Check distance", BS_AUTOCHECKBOX | WS_TABSTOP, 250, 124, 210, 40);
    // WS_GROUP starts the radio group that 107 belongs to, so checking one of the two clears the
    // other.
    add(L"BUTTON", 106, L"Prism", BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, 20, 176, 140, 40);
    add(L"BUTTON", 107, L"Reflectorless", BS_AUTORADIOBUTTON, 170, 176, 180, 40);
    add(L"BUTTON", 108, L"Mixed", BS_AUTO3STATE | WS_TABSTOP, 360, 176, 100, 40);
    add(L"STATIC", -1, L"A long note that wraps onto a second line inside its box.", SS_CENTER, 10, 250, 460, 48);
    add(L"BUTTON", IDOK, L"Store", BS_DEFPUSHBUTTON | WS_TABSTOP, 10, 320, 140, 60);
    add(L"BUTTON", IDCANCEL, L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 170, 320, 140, 60);
    add(L"BUTTON", 109, L"Disabled", BS_PUSHBUTTON | WS_DISABLED, 330, 320, 140, 60);
    return t;
}

// WM_PAINT is handed out only when nothing posted is waiting, so posted messages are handled
// before the painting. A window that never validated itself would yield WM_PAINT for ever; the
// count ends the loop then.
void paint_all() {
    MSG m;
    // Bounded: every window paints once per invalidation.
    for (int i = 0; i < 1000 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++i) DispatchMessage(&m);
}

TEST(DialogPicture, EveryControlKindRendersLegibly) {
    kv::screen::WindowSurfaces surfaces;
    HWND dlg = kv::ui::create_dialog(nullptr, sample_template(), nullptr, sample_proc, 0);
    ASSERT_NE(dlg, nullptr);
    // 105 and 107 stay unchecked, so the picture holds both states of the check box and the radio
    // button.
    SendDlgItemMessage(dlg, 104, BM_SETCHECK, BST_CHECKED, 0);
    SendDlgItemMessage(dlg, 106, BM_SETCHECK, BST_CHECKED, 0);
    SendDlgItemMessage(dlg, 108, BM_SETCHECK, BST_INDETERMINATE, 0);
    SetFocus(GetDlgItem(dlg, 101));
    // The end is exclusive: 3 to 7 of "PT-1002" selects "1002" and leaves "PT-" plain.
    SendDlgItemMessage(dlg, 101, EM_SETSEL, 3, 7);
    paint_all();

    const std::string reference = std::string(KV_TEST_DATA_DIR) + "/draw/sample_dialog.png";
    // Named for this process: another test run may be writing its own.
    const std::string written =
        (std::filesystem::temp_directory_path() / ("kv_sample_dialog_" + std::to_string(getpid()) + ".png")).string();
    ASSERT_TRUE(surfaces.savePng(dlg, written));
    // The reference is written before it is loaded below, so an updating run compares the dialog
    // with its own fresh picture.
    if (std::getenv("KV_UPDATE_PICTURES")) {
        ASSERT_TRUE(surfaces.savePng(dlg, reference));
    }
    kv::draw::OwnedImage got, ref;
    ASSERT_TRUE(kv::draw::loadPng(written, got));
    ASSERT_TRUE(kv::draw::loadPng(reference, ref)) << "missing " << reference;
    // Up to 480 * 400 / 100 = 1920 of the 192000 pixels may differ, one in a hundred.
    const kv::draw::PictureDifference d = kv::draw::comparePictures(got.view(), ref.view(), 40);
    EXPECT_TRUE(d.sameSize);
    // Text rasterising may differ a little between font library versions.
    EXPECT_LE(d.differing, 480 * 400 / 100) << "max channel delta " << d.maxChannelDelta;
    std::filesystem::remove(written);

    // The default button's frame is dark and thick; the pushed state shows.
    const kv::draw::Image& v = got.view();
    // Store's corner is at (10, 320), so this is the second pixel in from both edges: a frame one
    // pixel thick would miss it.
    EXPECT_EQ(kv::draw::colorref_of(v.at(11, 321)), GetSysColor(COLOR_WINDOWFRAME));
    // BM_SETSTATE changes only the pushed look and sends no click, so the dialog gets no IDCANCEL
    // command.
    SendDlgItemMessage(dlg, IDCANCEL, BM_SETSTATE, TRUE, 0);
    paint_all();
    EXPECT_EQ(kv::draw::colorref_of(surfaces.capture(dlg).view().at(180, 330)), GetSysColor(COLOR_HIGHLIGHT));
    DestroyWindow(dlg);
}

TEST(DialogPicture, DialogsEraseToTheirFaceWhenRepainted) {
    kv::screen::WindowSurfaces surfaces;
    kv::ui::DialogTemplate t;
    t.style = WS_POPUP | WS_VISIBLE;
    t.cx = 200;
    t.cy = 100;
    kv::ui::DialogItem edit;
    edit.className = L"EDIT";
    edit.id = 100;
    // No border and no text, so the probe at (50, 25) meets plain background.
    edit.style = WS_VISIBLE;
    edit.x = 10;
    edit.y = 10;
    edit.cx = 100;
    edit.cy = 30;
    t.items.push_back(edit);
    HWND dlg = kv::ui::create_dialog(nullptr, t, nullptr, sample_proc, 0);
    ASSERT_NE(dlg, nullptr);
    paint_all();
    // Shows that the edit, covering x 10 to 109 and y 10 to 39, really painted here; without this
    // the last check could pass with no edit drawn at all.
    EXPECT_EQ(kv::draw::colorref_of(surfaces.capture(dlg).view().at(50, 25)), GetSysColor(COLOR_WINDOW));
    ShowWindow(GetDlgItem(dlg, 100), SW_HIDE);
    InvalidateRect(dlg, nullptr, TRUE);
    paint_all();
    EXPECT_EQ(kv::draw::colorref_of(surfaces.capture(dlg).view().at(50, 25)), GetSysColor(COLOR_BTNFACE));
    DestroyWindow(dlg);
}

}  // namespace

namespace {
// TearDown runs once, after every test in the program, when no test needs the fonts any more.
struct FontCaches : ::testing::Environment {
    void TearDown() override { kv::draw::release_font_caches(); }
};
// Initialising this variable registers the environment before main runs the tests. GoogleTest owns
// the object and deletes it, so nothing here may.
const auto* const g_fontCaches = ::testing::AddGlobalTestEnvironment(new FontCaches);
}  // namespace
