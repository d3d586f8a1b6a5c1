// The controls paint themselves plainly: selections in the highlight colour,
// filled bars and thumbs where their values put them, painted through the
// drawing layer into real pixels.
#include <gtest/gtest.h>

#include "draw/Canvas.h"
#include "framework/DialogTemplate.h"
#include "framework/commctrl.h"
#include "framework/winctrl.h"
#include "screen/WindowSurfaces.h"

namespace {

// TRUE on WM_INITDIALOG leaves the initial focus to the dialog code; FALSE marks every other
// message as unhandled.
INT_PTR CALLBACK plain_proc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG ? TRUE : FALSE; }

void paint_all() {
    MSG m;
    // Stops as soon as the queue is empty. The cap of 1000 keeps a window that asks for painting
    // again and again from hanging the test.
    for (int i = 0; i < 1000 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++i) DispatchMessage(&m);
}

TEST(ControlPictures, SelectionsValuesAndTabsShow) {
    kv::screen::WindowSurfaces surfaces;
    kv::ui::DialogTemplate t;
    t.style = WS_POPUP | WS_VISIBLE;
    t.cx = 480;
    t.cy = 480;
    // The pixel checks below reuse these positions directly, so they hold only while one template
    // unit equals one pixel.
    auto add = [&](const wchar_t* cls, int id, DWORD style, int x, int y, int cx, int cy) {
        kv::ui::DialogItem i;
        i.className = cls;
        i.id = id;
        i.style = style | WS_VISIBLE;
        i.x = x;
        i.y = y;
        i.cx = cx;
        i.cy = cy;
        t.items.push_back(i);
    };
    add(L"LISTBOX", 10, 0, 10, 10, 200, 100);
    add(L"COMBOBOX", 11, CBS_DROPDOWNLIST, 250, 10, 200, 150);
    add(PROGRESS_CLASS, 12, 0, 10, 130, 400, 30);
    add(TRACKBAR_CLASS, 13, 0, 10, 180, 400, 40);
    add(WC_TABCONTROL, 14, 0, 10, 240, 400, 80);
    add(WC_LISTVIEW, 15, LVS_REPORT | LVS_SHOWSELALWAYS, 10, 340, 220, 120);
    add(WC_TREEVIEW, 16, TVS_SHOWSELALWAYS, 250, 340, 220, 120);
    HWND dlg = kv::ui::create_dialog(nullptr, t, nullptr, plain_proc, 0);
    ASSERT_NE(dlg, nullptr);

    for (const wchar_t* s : {L"one", L"two", L"three"}) SendDlgItemMessage(dlg, 10, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendDlgItemMessage(dlg, 10, LB_SETCURSEL, 1, 0);
    SendDlgItemMessage(dlg, 11, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Metres"));
    // No range is set, so 50 falls in the default 0 to 100: the fill ends near 10 + 200 = 210,
    // between the samples at x 100 and x 300.
    SendDlgItemMessage(dlg, 12, PBM_SETPOS, 50, 0);
    SendDlgItemMessage(dlg, 13, TBM_SETPOS, TRUE, 100);
    TCITEM tab{};
    tab.mask = TCIF_TEXT;
    tab.pszText = const_cast<LPWSTR>(L"A");
    // Nothing selects a tab explicitly; the check for a white tab relies on the first one inserted
    // becoming the selected one.
    SendDlgItemMessage(dlg, 14, TCM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&tab));
    tab.pszText = const_cast<LPWSTR>(L"B");
    SendDlgItemMessage(dlg, 14, TCM_INSERTITEM, 1, reinterpret_cast<LPARAM>(&tab));
    LVCOLUMN col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.cx = 200;
    col.pszText = const_cast<LPWSTR>(L"Name");
    SendDlgItemMessage(dlg, 15, LVM_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&col));
    LVITEM row{};
    row.mask = LVIF_TEXT | LVIF_STATE;
    row.pszText = const_cast<LPWSTR>(L"P1");
    // With LVIF_STATE in the mask the row arrives already selected, so no later message is needed.
    row.state = row.stateMask = LVIS_SELECTED;
    SendDlgItemMessage(dlg, 15, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&row));
    TVINSERTSTRUCT ins{};
    ins.hParent = TVI_ROOT;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT;
    ins.item.pszText = const_cast<LPWSTR>(L"Job");
    // The result is the new item's handle, which the caret selection takes as its lParam.
    const LRESULT job = SendDlgItemMessage(dlg, 16, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins));
    SendDlgItemMessage(dlg, 16, TVM_SELECTITEM, TVGN_CARET, job);
    // Must follow the last change and precede the capture, which reads pixels already painted.
    paint_all();

    const kv::draw::OwnedImage shot = surfaces.capture(dlg);
    // Refers into shot, which has to stay alive while pixels are read.
    const kv::draw::Image& v = shot.view();
    auto at = [&](int x, int y) { return kv::draw::colorref_of(v.at(x, y)); };
    const COLORREF hi = GetSysColor(COLOR_HIGHLIGHT), paper = GetSysColor(COLOR_WINDOW);
    // List top 10, one 28-pixel row, then half a row: y 52 is the middle of index 1. At x 180 the
    // sample lies right of the short text, on bare background.
    EXPECT_EQ(at(180, 10 + 28 + 14), hi) << "list box: the second row is selected";
    EXPECT_EQ(at(180, 10 + 14), paper);
    EXPECT_EQ(at(446, 24), GetSysColor(COLOR_3DLIGHT)) << "combo box: the drop button";
    EXPECT_EQ(at(100, 145), hi) << "progress: half filled";
    EXPECT_EQ(at(300, 145), paper);
    EXPECT_EQ(at(400, 200), hi) << "slider: the thumb at the end";
    EXPECT_EQ(at(100, 262), paper) << "tabs: the selected one is white";
    EXPECT_EQ(at(300, 262), GetSysColor(COLOR_3DLIGHT));
    // Here the 28 skips the header, not a row, giving y 382.
    EXPECT_EQ(at(150, 340 + 28 + 14), hi) << "list view: the selected row under the header";
    EXPECT_EQ(at(400, 340 + 14), hi) << "tree: the selected item";
    DestroyWindow(dlg);
}

// After every surface is gone.
struct FontCaches : ::testing::Environment {
    void TearDown() override { kv::draw::release_font_caches(); }
};
// Initialised before main runs the tests, which registers the teardown in time. GoogleTest owns
// the object, so it must not be deleted here.
const auto* const g_fontCaches = ::testing::AddGlobalTestEnvironment(new FontCaches);

}  // namespace
