// Lists, drop-downs, list views, trees and multi-line edits that hold more
// than they show draw a scroll bar inside themselves: it shows only when the
// content does not fit, a finger works its arrows, track and thumb, the keys
// bring the selection into view, GetScrollInfo reads what it shows, and it
// paints through the screen's window surfaces.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../../support/PictureReference.h"
#include "draw/Canvas.h"
#include "framework/CWinApp.h"
#include "framework/DialogTemplate.h"
#include "framework/TestDriver.h"
#include "framework/commctrl.h"
#include "framework/mouse_wheel.h"
#include "framework/winctrl.h"
#include "framework/window_internal.h"
#include "os/system.h"
#include "screen/WindowSurfaces.h"

#include "TemplateItem.h"

namespace {

using kv::ui::DialogTemplate;
using kv::ui::test::Session;
using kv::ui::test::WindowDriver;
using kvtest::item;

// Checks the scroll bars that lists, trees, combo boxes and multi-line edits draw inside
// themselves. One template holds a control of every sort; a table of Kind entries runs the same
// tests on the five that scroll by rows or lines, and separate cases cover what only one control
// does. Positions are read twice, from the control's own messages and from GetScrollInfo, and the
// two have to agree. Sent messages take effect at once, but tests pump the session before reading
// a layout or a picture. The last group scrolls each control by two lines, captures its window
// surface and compares it with a stored image.
enum : int {
    IDC_READER = 4001,  // read-only multi-line edit
    IDC_NOTES = 4002,   // editable multi-line edit that follows its caret
    IDC_LIST = 4003,
    IDC_REPORT = 4004,
    IDC_TREE = 4005,
    IDC_COMBO = 4006,
    IDC_LISTMODE = 4007,
    IDC_KEEPBAR = 4008,  // a list box whose style keeps its bar
};

constexpr int kRow = 28;         // the rows of lists, list views and trees, pixels
constexpr int kSide = 120;       // every control is kSide pixels high
constexpr int kWidth = 220;      // and this wide
constexpr int kColumnWidth = 150;  // the report's one column fits beside a bar

// The controls do not overlap while the drop-down is closed, so a tap or drag inside one rectangle
// reaches that control only.
DialogTemplate bars_template() {
    DialogTemplate t;
    t.style = WS_POPUP | WS_VISIBLE;
    t.cx = 480;
    t.cy = 640;
    t.items = {
        item(L"EDIT", IDC_READER, L"", ES_MULTILINE | ES_READONLY | WS_VSCROLL, 10, 10, kWidth, kSide),
        item(L"EDIT", IDC_NOTES, L"", WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL, 250, 10,
             kWidth, kSide),
        item(L"LISTBOX", IDC_LIST, L"", WS_TABSTOP | LBS_NOTIFY | WS_VSCROLL, 10, 140, kWidth, kSide),
        item(WC_LISTVIEW, IDC_REPORT, L"", WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, 250, 140, kWidth, kSide),
        item(WC_TREEVIEW, IDC_TREE, L"", WS_TABSTOP | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS, 10, 270,
             kWidth, kSide),
        // The template's height is the dropped height: four rows under the field.
        item(L"COMBOBOX", IDC_COMBO, L"", WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 250, 270, kWidth, 30 + 4 * kRow),
        item(WC_LISTVIEW, IDC_LISTMODE, L"", WS_TABSTOP | LVS_LIST | LVS_SHOWSELALWAYS, 10, 400, kWidth, kSide),
        item(L"LISTBOX", IDC_KEEPBAR, L"", WS_TABSTOP | WS_VSCROLL | LBS_DISABLENOSCROLL, 250, 430, kWidth, kSide),
    };
    return t;
}

// TRUE for WM_INITDIALOG accepts the default focus; FALSE for the rest leaves the message to the
// dialog's own handling.
INT_PTR CALLBACK plain_proc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG ? TRUE : FALSE; }

// Adds 100 and cuts off the first digit to get two digits: 7 becomes "107" and then "07". This
// holds for 0 to 99; 100 would come out as "00" again.
std::wstring numbered(const wchar_t* what, int i) { return what + std::to_wstring(100 + i).substr(1); }

// Replaces the contents instead of adding to them, so one test can refill the same list with 2, 30
// and then 1 row.
void fill_list_box(HWND h, int n) {
    SendMessage(h, LB_RESETCONTENT, 0, 0);
    for (int i = 0; i < n; ++i) SendMessage(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(numbered(L"Point ", i).c_str()));
}

void fill_list_view(HWND h, int n) {
    SendMessage(h, LVM_DELETEALLITEMS, 0, 0);
    for (int i = 0; i < n; ++i) {
        // Held in a variable because the item carries only a pointer to it, which must stay valid
        // until SendMessage returns.
        const std::wstring text = numbered(L"Job ", i);
        LVITEM it{};
        it.mask = LVIF_TEXT;
        it.iItem = i;
        it.pszText = const_cast<LPWSTR>(text.c_str());
        SendMessage(h, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it));
    }
}

// Appends after the last sibling, so items appear in the order of the calls, and returns the
// handle needed to hang children under the new item.
HTREEITEM add_tree_item(HWND h, HTREEITEM parent, const std::wstring& text) {
    TVINSERTSTRUCT ins{};
    ins.hParent = parent;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT;
    ins.item.pszText = const_cast<LPWSTR>(text.c_str());
    return reinterpret_cast<HTREEITEM>(SendMessage(h, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins)));
}

void fill_tree(HWND h, int n) {
    // Deleting TVI_ROOT empties the whole tree.
    SendMessage(h, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    for (int i = 0; i < n; ++i) add_tree_item(h, TVI_ROOT, numbered(L"Folder ", i));
}

// The root items' index of a tree item, -1 for none.
int tree_index(HWND h, LPARAM item) {
    int i = 0;
    // Follows the siblings at the top level only, so a child item also gives -1. A null item gives
    // -1 too, since the loop ends before it could compare equal.
    for (LRESULT c = SendMessage(h, TVM_GETNEXTITEM, TVGN_ROOT, 0); c; c = SendMessage(h, TVM_GETNEXTITEM, TVGN_NEXT, c), ++i)
        if (c == item) return i;
    return -1;
}

void fill_edit(HWND h, int n) {
    std::wstring text;
    // The line break goes before every line but the first. With none after the last, n lines of
    // text are exactly n lines in the edit.
    for (int i = 0; i < n; ++i) text += (i ? L"\r\n" : L"") + numbered(L"Line ", i);
    SetWindowText(h, text.c_str());
}

SCROLLINFO scroll_info(HWND h, int bar) {
    // The structure's size has to be filled in before the call. SIF_ALL also asks for nTrackPos,
    // which the drag test reads.
    SCROLLINFO si{sizeof(si), SIF_ALL, 0, 0, 0, 0, 0};
    EXPECT_TRUE(GetScrollInfo(h, bar, &si));
    return si;
}

// One kind of control that scrolls by rows or lines: how to fill it, how
// many it shows whole, and what it says is shown first and selected.
struct Kind {
    // Used as the suffix of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    int id;
    // Replaces the control's contents with the given number of rows or lines.
    std::function<void(HWND, int)> fill;
    int page;  // rows (lines) shown whole beside the bar; 0: as the edit measures its lines
    // The index of the first row shown, asked of the control itself where it has a message for
    // that, so it can be held against the bar's position.
    std::function<int(HWND)> first;
    std::function<int(HWND)> selection;  // null: the keys scroll without a selection
};

// With rows of 28 in a height of 120, a list shows 120 / 28 = 4 whole rows. The report loses one
// row's height to its header and shows 92 / 28 = 3. The read-only edit has its position read from
// the bar itself.
std::vector<Kind> kinds() {
    return {
        {"ReadOnlyEdit", IDC_READER, fill_edit, 0, [](HWND h) { return scroll_info(h, SB_VERT).nPos; }, nullptr},
        {"ListBox", IDC_LIST, fill_list_box, kSide / kRow,
         [](HWND h) { return static_cast<int>(SendMessage(h, LB_GETTOPINDEX, 0, 0)); },
         [](HWND h) { return static_cast<int>(SendMessage(h, LB_GETCURSEL, 0, 0)); }},
        // Under the header; the one column fits beside the bar.
        {"ReportView", IDC_REPORT, fill_list_view, (kSide - kRow) / kRow,
         [](HWND h) { return static_cast<int>(SendMessage(h, LVM_GETTOPINDEX, 0, 0)); },
         [](HWND h) { return static_cast<int>(SendMessage(h, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)); }},
        {"ListModeView", IDC_LISTMODE, fill_list_view, kSide / kRow,
         [](HWND h) { return static_cast<int>(SendMessage(h, LVM_GETTOPINDEX, 0, 0)); },
         [](HWND h) { return static_cast<int>(SendMessage(h, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)); }},
        {"TreeView", IDC_TREE, fill_tree, kSide / kRow,
         [](HWND h) { return tree_index(h, SendMessage(h, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0)); },
         [](HWND h) { return tree_index(h, SendMessage(h, TVM_GETNEXTITEM, TVGN_CARET, 0)); }},
    };
}

// Creates the dialog anew for each test. The parameter is read only by the TEST_P tests; the
// derived class for single cases uses the same set-up without one.
class ControlBars : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        dlg = kv::ui::create_dialog(nullptr, bars_template(), nullptr, plain_proc, 0);
        ASSERT_NE(dlg, nullptr);
        // The report needs a column before its rows have anything to show. At 150 pixels it fits
        // in the 220 of the control beside a vertical bar, so no horizontal bar appears unless a
        // test adds width.
        LVCOLUMN col{};
        col.mask = LVCF_TEXT | LVCF_WIDTH;
        col.cx = kColumnWidth;
        col.pszText = const_cast<LPWSTR>(L"Name");
        SendDlgItemMessage(dlg, IDC_REPORT, LVM_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&col));
        session.pump();
    }
    void TearDown() override {
        // The dialog may not exist, if creating it failed or it is already gone. It has to go
        // before the font caches are released.
        if (IsWindow(dlg)) DestroyWindow(dlg);
        kv::draw::release_font_caches();
    }
    HWND control(int id) const { return GetDlgItem(dlg, id); }
    // Shown whole: what the bar's page says, checked against the rows
    // counted from the control's height where there are rows.
    int page_of(const Kind& k) {
        const int page = static_cast<int>(scroll_info(control(k.id), SB_VERT).nPage);
        // The edit has a page of 0 in the table, because its line height depends on the font; for
        // it only the minimum below is checked.
        if (k.page) { EXPECT_EQ(page, k.page); }
        // The tests treat two rows as a content that fits, so a page must hold at least two.
        EXPECT_GE(page, 2);
        return page;
    }

    // Declared first, so it is built before the session and outlives it.
    CWinApp app;
    Session session;
    HWND dlg = nullptr;
};

TEST_P(ControlBars, ABarShowsOnlyWhenTheContentDoesNotFit) {
    const Kind& k = GetParam();
    WindowDriver d = session.window(dlg);
    HWND h = control(k.id);
    // Two rows are within the smallest page that page_of accepts, so no kind should show a bar.
    k.fill(h, 2);
    session.pump();
    EXPECT_TRUE(d.scroll_bar(k.id, SB_VERT).IsRectEmpty()) << "two fit";
    EXPECT_TRUE(d.scroll_bar(k.id, SB_HORZ).IsRectEmpty());

    k.fill(h, 30);
    session.pump();
    const CRect bar = d.scroll_bar(k.id, SB_VERT);
    ASSERT_FALSE(bar.IsRectEmpty()) << "thirty do not";
    const CRect r = d.rect(k.id);
    EXPECT_EQ(bar.Width(), GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_TRUE(bar.left > r.left && bar.top >= r.top && bar.right <= r.right && bar.bottom <= r.bottom)
        << "inside the control";
    // The 2 pixels leave room for a frame round the control; the height check below allows the
    // same at top and bottom.
    EXPECT_LE(r.right - bar.right, 2) << "at its right edge, inside its frame";
    EXPECT_GE(bar.Height(), r.Height() - 4) << "down its whole height";
    EXPECT_TRUE(d.scroll_bar(k.id, SB_HORZ).IsRectEmpty()) << "the rows are narrow";
    const SCROLLINFO si = scroll_info(h, SB_VERT);
    EXPECT_EQ(si.nMin, 0);
    // The range is counted in row indices with both ends included, so thirty rows end at 29, not
    // 30.
    EXPECT_EQ(si.nMax, 29);
    EXPECT_EQ(si.nPos, 0);
    page_of(k);

    // Emptied, it fits again and the bar goes.
    k.fill(h, 1);
    session.pump();
    EXPECT_TRUE(d.scroll_bar(k.id, SB_VERT).IsRectEmpty());
}

TEST_P(ControlBars, ArrowsTrackAndThumbScrollByLinePageAndDrag) {
    const Kind& k = GetParam();
    WindowDriver d = session.window(dlg);
    HWND h = control(k.id);
    k.fill(h, 30);
    session.pump();
    const int page = page_of(k);
    // The highest first row that still fills the view: with a page of 4 it is 26, and rows 26 to
    // 29 are shown.
    const int last = 30 - page;
    const CRect bar = d.scroll_bar(k.id, SB_VERT);
    ASSERT_FALSE(bar.IsRectEmpty());
    const int x = bar.CenterPoint().x;
    const int arrow = bar.Width();  // the arrow buttons are square

    struct Step {
        const char* what;
        std::function<void()> act;
        int first;
    };
    // The steps run in order and each starts where the one before left off. With a page of 4 the
    // first five give 1, 2, 1, 5 and 1, so a step put in or moved changes the numbers after it.
    const std::vector<Step> steps = {
        {"the down arrow: a line", [&] { d.tap(x, bar.bottom - 3); }, 1},
        {"again", [&] { d.tap(x, bar.bottom - 3); }, 2},
        {"the up arrow", [&] { d.tap(x, bar.top + 3); }, 1},
        {"the track under the thumb: a page", [&] { d.tap(x, bar.bottom - arrow - 2); }, 1 + page},
        {"the track above it: a page back", [&] { d.tap(x, bar.top + arrow + 1); }, 1},
        // At the top the thumb starts under the up arrow, at the end it
        // stops over the down arrow.
        {"the thumb dragged to the end", [&] {
             // Back to the top first, so that the point just under the up arrow lies on the thumb
             // and the drag takes hold of it instead of paging.
             SendMessage(h, WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
             d.drag(x, bar.top + arrow + 2, x, bar.bottom);
         }, last},
        {"dragged back to the top", [&] { d.drag(x, bar.bottom - arrow - 2, x, bar.top); }, 0},
        {"the down arrow at the end stays", [&] {
             // Sent to the end in code, so the tap that follows has nowhere further to go and must
             // leave the position alone.
             SendMessage(h, WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
             d.tap(x, bar.bottom - 3);
         }, last},
        {"WM_VSCROLL to the top", [&] { SendMessage(h, WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0); }, 0},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(k.first(h), s.first) << s.what;
        // The bar must report the same position as the control, whichever way the scrolling came
        // about.
        EXPECT_EQ(scroll_info(h, SB_VERT).nPos, s.first) << s.what << ": GetScrollInfo reads what shows";
    }

    // The content follows the thumb while the finger moves it, before it
    // lets go.
    const CRect r = d.rect(k.id);
    // Posts a single mouse message, so the state can be read in the middle of a drag, which d.drag
    // would run to its end. The bar's rectangle is in dialog coordinates and the message needs the
    // control's own, hence the subtraction.
    auto finger = [&](UINT message, int y) {
        PostMessage(h, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(x - r.left, y - r.top));
        session.pump();
    };
    // Two pixels below the up arrow, which is on the thumb because the last step left the content
    // at the top.
    const int grab = bar.top + arrow + 2;
    finger(WM_LBUTTONDOWN, grab);
    finger(WM_MOUSEMOVE, grab + (bar.Height() - 2 * arrow) / 2);
    const int halfWay = k.first(h);
    // The thumb's length takes up part of the track, so half the track is not exactly half the
    // rows. For a last position of 26 the two checks accept 7 to 18.
    EXPECT_GT(halfWay, last / 4);
    EXPECT_LT(halfWay, last * 3 / 4);
    // The tracking position is already up to date while the button is still down.
    EXPECT_EQ(scroll_info(h, SB_VERT).nTrackPos, halfWay);
    finger(WM_MOUSEMOVE, grab);
    EXPECT_EQ(k.first(h), 0) << "and back";
    finger(WM_LBUTTONUP, grab);
    EXPECT_EQ(k.first(h), 0);

    // Held, the arrow repeats on the control's timer; let go, it stops.
    d.hold(x, bar.bottom - 3, 1000);
    const int held = k.first(h);
    EXPECT_GE(held, 5) << "a second's hold goes further than a tap";
    // Stopping short of the end matters: it shows that the release stopped the repeat and not the
    // end of the list.
    EXPECT_LT(held, last);
    // Two more seconds for the timer with no finger down must not scroll any further.
    session.advance(2000);
    EXPECT_EQ(k.first(h), held);
}

TEST_P(ControlBars, KeysBringTheSelectionIntoView) {
    const Kind& k = GetParam();
    WindowDriver d = session.window(dlg);
    HWND h = control(k.id);
    k.fill(h, 30);
    session.pump();
    const int page = page_of(k);
    const int last = 30 - page;
    // Keys go to the control with the focus, so it is set before the first press.
    SetFocus(h);
    session.pump();

    d.press(VK_END);
    if (k.selection) { EXPECT_EQ(k.selection(h), 29); }
    // With thirty rows and a page of 4, row 29 is the last one shown when row 26 is the first.
    EXPECT_EQ(k.first(h), last) << "the last item at the bottom";
    d.press(VK_HOME);
    if (k.selection) { EXPECT_EQ(k.selection(h), 0); }
    EXPECT_EQ(k.first(h), 0);
    d.press(VK_NEXT);
    if (k.selection) {
        // A page down from row 0 selects row 4 when the page is 4. Row 4 was just out of sight, so
        // the list has to scroll to show it; by how much is left open as long as the row is
        // visible.
        const int sel = k.selection(h);
        EXPECT_EQ(sel, page) << "a page on";
        EXPECT_TRUE(k.first(h) <= sel && sel < k.first(h) + page) << "and shown";
    } else {
        EXPECT_EQ(k.first(h), page) << "a read-only text pages";
    }
    d.press(VK_HOME);
    // Presses Down once per row of the page. With a page of 4 the selection goes from 0 to 4, one
    // below the last row shown, and the list scrolls by one. Without a selection every press
    // scrolls a line, so the first line is 4.
    for (int i = 0; i < page; ++i) d.press(VK_DOWN);
    if (k.selection) {
        EXPECT_EQ(k.selection(h), page);
        EXPECT_EQ(k.first(h), 1) << "the row below the last shown scrolls in";
    } else {
        EXPECT_EQ(k.first(h), page) << "each Down a line";
    }
    EXPECT_EQ(scroll_info(h, SB_VERT).nPos, k.first(h));
}

// The wheel scrolls three lines a notch through the bar, so the thumb goes
// with what shows; turns of less than a notch add up, and a long turn stops
// at the end.
TEST_P(ControlBars, TheWheelScrollsThreeLinesANotchAndTheThumbFollows) {
    const Kind& k = GetParam();
    HWND h = control(k.id);
    k.fill(h, 30);
    session.pump();
    const int last = 30 - page_of(k);
    // The turn travels as a signed 16-bit number in the high word of wParam. A negative delta,
    // towards the user, scrolls down.
    auto turn = [&](int delta) {
        SendMessage(h, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(delta))), 0);
        session.pump();
    };
    // Each turn starts where the last one ended: 2 notches make 6 lines, one back leaves 3. The
    // first half notch moves nothing, and the second completes a notch and gives 6. Twenty notches
    // would be 60 lines and stop at the last position.
    const struct {
        const char* what;
        int delta;
        int first;
    } steps[] = {
        {"two notches towards the user", -2 * WHEEL_DELTA, 6},
        {"one back", WHEEL_DELTA, 3},
        {"half a notch", -WHEEL_DELTA / 2, 3},
        {"and another half", -WHEEL_DELTA / 2, 6},
        {"a long turn", -20 * WHEEL_DELTA, last},
        {"a long turn back", 20 * WHEEL_DELTA, 0},
    };
    for (const auto& s : steps) {
        turn(s.delta);
        EXPECT_EQ(k.first(h), s.first) << s.what;
        EXPECT_EQ(scroll_info(h, SB_VERT).nPos, s.first) << s.what << ": the thumb goes with it";
    }
}

// Runs every TEST_P of the fixture once per kind and names each run after it, so a failure tells
// which control it was.
INSTANTIATE_TEST_SUITE_P(Kinds, ControlBars, ::testing::ValuesIn(kinds()),
                         [](const ::testing::TestParamInfo<Kind>& p) { return std::string(p.param.name); });

// The same dialog for the cases of one control kind.
class ControlBarCases : public ControlBars {};

TEST_F(ControlBarCases, ListBoxTopIndexIsKeptWithinTheList) {
    HWND h = control(IDC_LIST);
    fill_list_box(h, 30);
    session.pump();
    // 0 means success for LB_SETTOPINDEX, not the old position.
    EXPECT_EQ(SendMessage(h, LB_SETTOPINDEX, 12, 0), 0);
    EXPECT_EQ(SendMessage(h, LB_GETTOPINDEX, 0, 0), 12);
    EXPECT_EQ(scroll_info(h, SB_VERT).nPos, 12);
    // Row 29 exists but cannot be the first one shown without a gap below it, so the list stops at
    // 30 - 4 = 26.
    SendMessage(h, LB_SETTOPINDEX, 29, 0);
    EXPECT_EQ(SendMessage(h, LB_GETTOPINDEX, 0, 0), 30 - kSide / kRow) << "no empty rows under the last";
    // Rows end at 29. An index outside the list is an error and is not clamped as 29 was.
    EXPECT_EQ(SendMessage(h, LB_SETTOPINDEX, 30, 0), LB_ERR);
    // The row under a tap is the scrolled one; the bar is not a row.
    RECT row{};
    SendMessage(h, LB_GETITEMRECT, 27, reinterpret_cast<LPARAM>(&row));
    WindowDriver d = session.window(dlg);
    // The row's rectangle is in the list's coordinates and the bar's in the dialog's, so the
    // list's left edge is taken off before the two are compared.
    EXPECT_LE(row.right, d.scroll_bar(IDC_LIST, SB_VERT).left - d.rect(IDC_LIST).left);
    d.select(IDC_LIST, L"Point 27");
    EXPECT_EQ(SendMessage(h, LB_GETCURSEL, 0, 0), 27);
}

TEST_F(ControlBarCases, AListBoxThatKeepsItsBarGreysItWhileEverythingFits) {
    WindowDriver d = session.window(dlg);
    HWND h = control(IDC_KEEPBAR);
    fill_list_box(h, 2);
    session.pump();
    const CRect bar = d.scroll_bar(IDC_KEEPBAR, SB_VERT);
    ASSERT_FALSE(bar.IsRectEmpty()) << "LBS_DISABLENOSCROLL keeps the bar";
    // A tap where the down arrow is: the list must neither scroll nor take it as a tap on a row.
    d.tap(bar.CenterPoint().x, bar.bottom - 3);
    EXPECT_EQ(SendMessage(h, LB_GETTOPINDEX, 0, 0), 0);
    EXPECT_EQ(SendMessage(h, LB_GETCURSEL, 0, 0), LB_ERR) << "a tap on the bar picks nothing";
}

TEST_F(ControlBarCases, EnsureVisibleScrollsListViewsAndTrees) {
    HWND report = control(IDC_REPORT), tree = control(IDC_TREE);
    fill_list_view(report, 30);
    fill_tree(tree, 30);
    session.pump();
    EXPECT_TRUE(SendMessage(report, LVM_ENSUREVISIBLE, 20, FALSE));
    // The view scrolls only as far as it must, so row 20 becomes the last of the three shown: 20 -
    // 3 + 1 = 18 is the first.
    EXPECT_EQ(SendMessage(report, LVM_GETTOPINDEX, 0, 0), 20 - (kSide - kRow) / kRow + 1);
    EXPECT_EQ(scroll_info(report, SB_VERT).nPos, SendMessage(report, LVM_GETTOPINDEX, 0, 0));

    HTREEITEM child = nullptr;
    LRESULT item = SendMessage(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0);
    // Goes on 25 siblings from the first root item and so ends on "Folder 25".
    for (int i = 0; i < 25; ++i) item = SendMessage(tree, TVM_GETNEXTITEM, TVGN_NEXT, item);
    // The parent is still closed, so the new child takes up no row until the next message opens
    // the branch.
    child = add_tree_item(tree, reinterpret_cast<HTREEITEM>(item), L"Data");
    EXPECT_TRUE(SendMessage(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(child)));
    // The branch opened: the child is row 26 of 31, the last one shown.
    EXPECT_EQ(scroll_info(tree, SB_VERT).nMax, 30);
    // 26 - 4 + 1 = 23. tree_index counts root items only, which equals the row number here because
    // the one child comes after Folder 25.
    EXPECT_EQ(tree_index(tree, SendMessage(tree, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0)), 26 - kSide / kRow + 1);
}

TEST_F(ControlBarCases, ColumnsAndLabelsWiderThanTheControlScrollSideways) {
    WindowDriver d = session.window(dlg);
    HWND report = control(IDC_REPORT), tree = control(IDC_TREE);
    LVCOLUMN col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    // With the first column's 150 this makes 350 pixels, more than the control's 220, so the
    // report has to scroll sideways.
    col.cx = 200;
    col.pszText = const_cast<LPWSTR>(L"Date");
    SendMessage(report, LVM_INSERTCOLUMN, 1, reinterpret_cast<LPARAM>(&col));
    // Few rows on purpose: the vertical bar must stay away although a horizontal one takes some of
    // the height.
    fill_list_view(report, 2);
    fill_tree(tree, 2);
    add_tree_item(tree, TVI_ROOT, L"A folder whose name is far wider than the tree that shows it");
    session.pump();

    for (int id : {IDC_REPORT, IDC_TREE}) {
        SCOPED_TRACE(id == IDC_REPORT ? "report" : "tree");
        HWND h = control(id);
        EXPECT_TRUE(d.scroll_bar(id, SB_VERT).IsRectEmpty()) << "the rows fit";
        const CRect bar = d.scroll_bar(id, SB_HORZ);
        ASSERT_FALSE(bar.IsRectEmpty());
        EXPECT_EQ(bar.Height(), GetSystemMetrics(SM_CYHSCROLL));
        const CRect r = d.rect(id);
        EXPECT_LE(r.bottom - bar.bottom, 2) << "along the bottom edge";
        const SCROLLINFO si = scroll_info(h, SB_HORZ);
        EXPECT_EQ(static_cast<int>(si.nPage), r.Width()) << "a page is the view's width in pixels";
        // Sideways the range is in pixels: 350 of them are numbered 0 to 349.
        if (id == IDC_REPORT) { EXPECT_EQ(si.nMax, kColumnWidth + 200 - 1); }
        d.tap(bar.right - 3, bar.CenterPoint().y);
        EXPECT_EQ(scroll_info(h, SB_HORZ).nPos, kRow) << "the right arrow: a row's width";
        // Back to the left edge, so the drag below finds the thumb right beside the left arrow.
        SendMessage(h, WM_HSCROLL, MAKEWPARAM(SB_LEFT, 0), 0);
        // The finger ends 50 pixels beyond the bar; the thumb must stop at its end all the same.
        d.drag(bar.left + bar.Height() + 2, bar.CenterPoint().y, bar.right + 50, bar.CenterPoint().y);
        // The largest position leaves one full page in view. For the report that is 349 + 1 - 220
        // = 130.
        EXPECT_EQ(scroll_info(h, SB_HORZ).nPos, si.nMax + 1 - static_cast<int>(si.nPage)) << "the thumb to the end";
    }
}

TEST_F(ControlBarCases, TheDroppedListScrollsAndATapChoosesTheRowShown) {
    WindowDriver d = session.window(dlg);
    HWND combo = control(IDC_COMBO);
    for (int i = 0; i < 12; ++i)
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(numbered(L"Code ", i).c_str()));
    SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
    session.pump();
    // The open list is a window of its own and holds the scroll position, so it is asked and not
    // the combo box.
    HWND drop = kv::ui::detail::combo_drop_window(combo);
    ASSERT_NE(drop, nullptr);
    const CRect bar = d.scroll_bar(IDC_COMBO, SB_VERT);
    ASSERT_FALSE(bar.IsRectEmpty()) << "twelve codes, four rows";
    // The template gives the combo box a dropped height of four rows.
    EXPECT_EQ(static_cast<int>(scroll_info(drop, SB_VERT).nPage), 4);
    d.tap(bar.CenterPoint().x, bar.bottom - 3);
    d.tap(bar.CenterPoint().x, bar.bottom - 3);
    EXPECT_EQ(scroll_info(drop, SB_VERT).nPos, 2);
    EXPECT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0)) << "the bar's taps leave it open";
    // The first row shown is "Code 02".
    POINT p{20, 2 + kRow / 2};
    // The point is in the middle of the first row shown, in the list's coordinates; d.tap wants
    // the dialog's.
    MapWindowPoints(drop, dlg, &p, 1);
    d.tap(p.x, p.y);
    EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    // After two steps of the bar the top row is index 2. Picking 0 here would mean that the tap
    // ignored the scrolling.
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);

    // Few codes: no bar.
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Only"));
    SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
    session.pump();
    EXPECT_TRUE(d.scroll_bar(IDC_COMBO, SB_VERT).IsRectEmpty());
    SendMessage(combo, CB_SHOWDROPDOWN, FALSE, 0);
}

// The wheel scrolls an open list, wherever it opened, sent as the screen
// sends it: to the window under the pointer (the list, or the field it opened
// from), or to the window holding the mouse.
TEST_F(ControlBarCases, TheWheelScrollsAnOpenList) {
    HWND combo = control(IDC_COMBO);
    for (int i = 0; i < 12; ++i)
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(numbered(L"Code ", i).c_str()));
    const int screen = GetSystemMetrics(SM_CYSCREEN);
    CRect field;
    GetWindowRect(combo, &field);
    // Crosses the two places where the list can open with the two places where the pointer can be.
    const struct {
        const char* where;
        bool nearBottom;
        bool onField;
    } cases[] = {{"below the field, pointer on the list", false, false},
                 {"below the field, pointer on the field", false, true},
                 {"above the field, pointer on the list", true, false},
                 {"above the field, pointer on the field", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        // 40 pixels above the screen's bottom there is no room for four rows, so the list opens
        // upwards; at 10 from the top it opens downwards.
        POINT at{field.left, c.nearBottom ? screen - 40 : 10};
        // A child window is moved in its parent's client coordinates, so the screen position has
        // to be converted first.
        ScreenToClient(dlg, &at);
        // For a drop-down the height given is that of the field and its open list together, so it
        // is kept at four rows.
        MoveWindow(combo, at.x, at.y, field.Width(), 30 + 4 * kRow, TRUE);
        // Selects the first row again, so each case opens its list at position 0 as checked below.
        SendMessage(combo, CB_SETCURSEL, 0, 0);
        SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
        session.pump();
        HWND drop = kv::ui::detail::combo_drop_window(combo);
        ASSERT_NE(drop, nullptr);
        CRect list, now;
        GetWindowRect(drop, &list);
        GetWindowRect(combo, &now);
        const POINT pointer = c.onField ? now.CenterPoint() : list.CenterPoint();
        // Over the field the screen finds the combo box (the dialog's other
        // controls lie under this test's field, not a real one's).
        HWND target = GetCapture();
        // With a window holding the mouse, the wheel goes there; otherwise it goes to the one
        // under the pointer.
        if (!target) target = c.onField ? combo : WindowFromPoint(pointer);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(scroll_info(drop, SB_VERT).nPos, 0);
        // Unlike a button message, WM_MOUSEWHEEL carries the pointer in screen coordinates, so the
        // point is passed on as it is.
        SendMessage(target, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(-WHEEL_DELTA))),
                    MAKELPARAM(pointer.x, pointer.y));
        session.pump();
        EXPECT_EQ(scroll_info(drop, SB_VERT).nPos, 3) << "a notch towards the user: three rows on";
        EXPECT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0)) << "the turn leaves it open";
        // Closed before the next case moves the field, so every case opens a list of its own.
        SendMessage(combo, CB_SHOWDROPDOWN, FALSE, 0);
    }
}

// A field near the bottom of the screen opens its list above itself, whole
// on the screen; with no room either side the list is shortened to the
// larger room and scrolls.
TEST_F(ControlBarCases, AListWithoutRoomBelowOpensAboveItsField) {
    HWND combo = control(IDC_COMBO);
    // Four entries are exactly the dropped height, so the whole list fits and no bar is expected.
    for (int i = 0; i < 4; ++i)
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(numbered(L"Page ", i).c_str()));
    const int screen = GetSystemMetrics(SM_CYSCREEN);
    CRect field;
    GetWindowRect(combo, &field);
    POINT at{field.left, screen - 40};
    ScreenToClient(dlg, &at);
    MoveWindow(combo, at.x, at.y, field.Width(), 30 + 4 * kRow, TRUE);
    // Read again after the move, as the list's place is compared with where the field is now.
    GetWindowRect(combo, &field);
    SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
    session.pump();
    HWND drop = kv::ui::detail::combo_drop_window(combo);
    ASSERT_NE(drop, nullptr);
    CRect list;
    GetWindowRect(drop, &list);
    EXPECT_EQ(list.bottom, field.top) << "above the field";
    EXPECT_GE(list.top, 0);
    // Four rows of 28 and 4 pixels more make 116, which means the list was not shortened.
    EXPECT_EQ(list.Height(), 4 * kRow + 4) << "every page in sight";
    EXPECT_TRUE(session.window(dlg).scroll_bar(IDC_COMBO, SB_VERT).IsRectEmpty());
    SendMessage(combo, CB_SHOWDROPDOWN, FALSE, 0);
}

// The reader's lines are its text wrapped to its width in its font: each
// change of the three wraps anew, and going back to what was shown before
// gives the lines it had.
TEST_F(ControlBarCases, TheWrappedLinesFollowTheTextTheFontAndTheWidth) {
    HWND h = control(IDC_READER);
    // Repaints before it reads, so a wrap that waits for the next paint is done as well. The range
    // ends at the last line's index, so one more is the number of lines.
    auto lines = [&] {
        InvalidateRect(h, nullptr, TRUE);
        UpdateWindow(h);
        session.pump();
        const SCROLLINFO si = scroll_info(h, SB_VERT);
        return si.nMax + 1;
    };
    std::wstring words;
    for (int i = 0; i < 40; ++i) words += numbered(L"word", i) + L" ";
    SetWindowText(h, words.c_str());
    const int normal = lines();
    EXPECT_GT(normal, 4) << "forty words do not fit one line";

    LOGFONT big{};
    // A negative height asks for the size of the characters themselves, here 36 pixels, not of the
    // whole line.
    big.lfHeight = -36;
    wcscpy(big.lfFaceName, L"Tahoma");
    HFONT bigFont = CreateFontIndirect(&big);
    // Kept so it can be put back at the end: the control only refers to a font, and the large one
    // cannot be deleted while in use.
    const LRESULT oldFont = SendMessage(h, WM_GETFONT, 0, 0);
    SendMessage(h, WM_SETFONT, reinterpret_cast<WPARAM>(bigFont), TRUE);
    const int large = lines();
    EXPECT_GT(large, normal) << "a larger font wraps to more lines";

    // Changes the text alone, then puts the old one back. A wrap kept from an earlier text would
    // show up as a wrong count in one of the two checks.
    SetWindowText(h, L"word00");
    EXPECT_EQ(lines(), 1) << "a new text in the same font and width";
    SetWindowText(h, words.c_str());
    EXPECT_EQ(lines(), large);

    RECT r;
    GetWindowRect(h, &r);
    // SWP_NOMOVE makes the two zeros for the position meaningless; only the width changes.
    SetWindowPos(h, nullptr, 0, 0, (r.right - r.left) / 2, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_GT(lines(), large) << "half the width wraps to more lines";
    SetWindowPos(h, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(lines(), large);

    SendMessage(h, WM_SETFONT, static_cast<WPARAM>(oldFont), TRUE);
    EXPECT_EQ(lines(), normal);
    // Only after the old font is back in the control, since WM_SETFONT did not hand this one over.
    DeleteObject(bigFont);
}

TEST_F(ControlBarCases, TypingPastTheLastLineScrollsTheNotes) {
    WindowDriver d = session.window(dlg);
    HWND h = control(IDC_NOTES);
    d.type(IDC_NOTES, L"Line 00");
    EXPECT_TRUE(d.scroll_bar(IDC_NOTES, SB_VERT).IsRectEmpty());
    for (int i = 1; i < 20; ++i) {
        // ES_WANTRETURN in the template makes Enter start a new line in the edit instead of acting
        // on the dialog.
        d.press(VK_RETURN);
        // Without an id the text goes to the control with the focus, which is the notes since the
        // first d.type.
        d.type(numbered(L"Line ", i).c_str());
    }
    ASSERT_FALSE(d.scroll_bar(IDC_NOTES, SB_VERT).IsRectEmpty());
    const SCROLLINFO si = scroll_info(h, SB_VERT);
    EXPECT_EQ(si.nMax, 19);
    EXPECT_EQ(si.nPos, 20 - static_cast<int>(si.nPage)) << "the caret's line is the last shown";
    // Up past the first line shown brings the one above it in.
    for (UINT i = 0; i < si.nPage; ++i) d.press(VK_UP);
    // The caret began on the last line shown. One press fewer than a page takes it to the first,
    // and the last press goes one above, which scrolls by a single line.
    EXPECT_EQ(scroll_info(h, SB_VERT).nPos, si.nPos - 1);
    // A new text starts at its top.
    SetWindowText(h, L"Short");
    session.pump();
    EXPECT_EQ(scroll_info(h, SB_VERT).nPos, 0);
    EXPECT_TRUE(d.scroll_bar(IDC_NOTES, SB_VERT).IsRectEmpty());
}

// ---------------------------------------------------------------------------
// Pictures: each kind scrolled part way, painted through the window surfaces
// the screen shows, compared with tests/data/framework/bars_<kind>.png.

struct PictureCase {
    // Serves both as the test's suffix and as the end of the reference image's file name, so
    // renaming a case means renaming its picture.
    const char* name;
    int id;
    // Fills the control with enough to need a bar and, for the combo box, also drops its list.
    std::function<void(HWND)> fill;
};

// Has no set-up of its own: the test builds everything as locals, so their order of creation and
// destruction stands in one place.
class ControlBarPictures : public ::testing::TestWithParam<PictureCase> {};

TEST_P(ControlBarPictures, TheBarPaints) {
    const PictureCase& c = GetParam();
    CWinApp app;
    Session session;
    // Exists before the dialog does and is destroyed after the dialog has been taken down at the
    // end of the test.
    kv::screen::WindowSurfaces surfaces;
    HWND dlg = kv::ui::create_dialog(nullptr, bars_template(), nullptr, plain_proc, 0);
    ASSERT_NE(dlg, nullptr);
    HWND h = GetDlgItem(dlg, c.id);
    c.fill(h);
    session.pump();
    WindowDriver d = session.window(dlg);
    const CRect bar = d.scroll_bar(c.id, SB_VERT);
    ASSERT_FALSE(bar.IsRectEmpty());
    // Scrolled by two lines, so the thumb stands off the top.
    d.tap(bar.CenterPoint().x, bar.bottom - 3);
    d.tap(bar.CenterPoint().x, bar.bottom - 3);
    session.pump();

    // A combo box's bar is in its dropped list, which is a separate window, so that one is
    // captured instead of the field.
    HWND shown = c.id == IDC_COMBO ? kv::ui::detail::combo_drop_window(h) : h;
    ASSERT_NE(shown, nullptr);
    const kv::draw::OwnedImage shot = surfaces.capture(shown);
    // A reference into shot, which therefore has to stay alive as long as the pixels are read.
    const kv::draw::Image& v = shot.view();
    ASSERT_FALSE(v.empty());
    auto at = [&](int x, int y) { return kv::draw::colorref_of(v.at(x, y)); };
    // In the captured window's own pixels: arrows at both ends, the thumb
    // a little way down the track.
    POINT origin{0, 0};
    // The bar is known in dialog coordinates and the picture starts at the captured window's
    // corner, so that corner's place in the dialog is subtracted.
    MapWindowPoints(shown, dlg, &origin, 1);
    const int x = bar.CenterPoint().x - origin.x;
    const int top = bar.top - origin.y, bottom = bar.bottom - origin.y, arrow = bar.Width();
    // Samples 2 pixels in from the button's corner, away from the arrow drawn in its middle.
    EXPECT_EQ(at(x - arrow / 2 + 2, top + 2), GetSysColor(COLOR_BTNFACE)) << "the up arrow's face";
    EXPECT_EQ(at(x - arrow / 2 + 2, bottom - 3), GetSysColor(COLOR_BTNFACE)) << "the down arrow's face";
    // Looks down the track for the first pixel in the shadow colour, which marks the thumb. If
    // there is none, the search ends at the lower arrow and the next check fails.
    int thumb = top + arrow;
    while (thumb < bottom - arrow && at(x, thumb) != GetSysColor(COLOR_BTNSHADOW)) ++thumb;
    EXPECT_LT(thumb, bottom - arrow) << "a thumb";
    EXPECT_GT(thumb, top + arrow + 1) << "off the top, the track above it";
    EXPECT_EQ(at(x, top + arrow + 1), GetSysColor(COLOR_3DLIGHT));
    EXPECT_TRUE(kvtest::matches_reference(v, std::string(KV_TEST_DATA_DIR) + "/framework/bars_" + c.name + ".png"));
    // The list is closed before its dialog is destroyed.
    if (c.id == IDC_COMBO) SendMessage(h, CB_SHOWDROPDOWN, FALSE, 0);
    DestroyWindow(dlg);
}

// The column widths, texts and numbers of rows here decide what the stored pictures show, so a
// change to one of them calls for a new reference image.
std::vector<PictureCase> picture_cases() {
    const std::wstring message =
        L"Point 2001 was measured twice; the second measurement differs from the first by more than the "
        L"tolerance. Point 2002 was measured twice too; its second measurement is kept.\r\n\r\n"
        L"Check the instrument's height and the target before measuring again.";
    // The message is captured by value, because the functions run long after this one has
    // returned.
    return {
        {"edit", IDC_READER, [message](HWND h) { SetWindowText(h, message.c_str()); }},
        {"list_box", IDC_LIST, [](HWND h) { fill_list_box(h, 12); }},
        {"combo_drop", IDC_COMBO, [](HWND h) {
             for (int i = 0; i < 12; ++i)
                 SendMessage(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(numbered(L"Code ", i).c_str()));
             SendMessage(h, CB_SETCURSEL, 0, 0);
             SendMessage(h, CB_SHOWDROPDOWN, TRUE, 0);
         }},
        {"list_view", IDC_REPORT, [](HWND h) {
             // These tests do not use the fixture that adds a column, so both are inserted here.
             // Together they are 120 + 140 = 260 pixels wide, more than the control's 220.
             LVCOLUMN col{};
             col.mask = LVCF_TEXT | LVCF_WIDTH;
             col.pszText = const_cast<LPWSTR>(L"Name");
             col.cx = 120;
             SendMessage(h, LVM_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&col));
             col.pszText = const_cast<LPWSTR>(L"Size");
             col.cx = 140;
             SendMessage(h, LVM_INSERTCOLUMN, 1, reinterpret_cast<LPARAM>(&col));
             fill_list_view(h, 12);
             for (int i = 0; i < 12; ++i) {
                 const std::wstring size = std::to_wstring(i + 1) + L" KB";
                 LVITEM it{};
                 // The row travels in wParam and only the column in the structure. The text is set
                 // after fill_list_view because the row has to exist first.
                 it.iSubItem = 1;
                 it.pszText = const_cast<LPWSTR>(size.c_str());
                 SendMessage(h, LVM_SETITEMTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
             }
         }},
        {"tree_view", IDC_TREE, [](HWND h) {
             fill_tree(h, 10);
             HTREEITEM jobs = add_tree_item(h, TVI_ROOT, L"Jobs of the survey of the northern boundary");
             // Added before the expansion, as a branch without children has nothing to open. Ten
             // folders, this branch and its child make twelve rows.
             add_tree_item(h, jobs, L"Data");
             SendMessage(h, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(jobs));
         }},
    };
}

INSTANTIATE_TEST_SUITE_P(Kinds, ControlBarPictures, ::testing::ValuesIn(picture_cases()),
                         [](const ::testing::TestParamInfo<PictureCase>& p) { return std::string(p.param.name); });

// After every surface is gone.
struct FontCaches : ::testing::Environment {
    // A global environment is torn down after the last test, when each picture test's surfaces
    // have already been destroyed.
    void TearDown() override { kv::draw::release_font_caches(); }
};
// Runs during static initialisation, ahead of the tests. GoogleTest takes ownership of the object,
// so it has to come from new and must not be deleted here.
const auto* const g_fontCaches = ::testing::AddGlobalTestEnvironment(new FontCaches);

}  // namespace
