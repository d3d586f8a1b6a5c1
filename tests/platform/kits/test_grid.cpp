// The grid driven as a person would: taps and double taps reporting their
// row, header sorting with its marks, in-place editing and its end report,
// check and combo cells, the program editor's hook, virtual mode asking only
// for what shows, and its picture.
#include "framework/commctrl.h"
#include "framework/control_bars.h"
#include "framework/mouse_wheel.h"
#include "kits/CGridCtrl.h"
#include "kits/GridImageStrip.h"
#include "kits/CInPlaceEdit.h"
#include "kits/KitsDriver.h"
#include "kits_fixture.h"

namespace {

using kits_test::KitsFixture;
namespace drv = kv::kits::test;

struct Heard {
    UINT code;
    int row;
    int col;
    CString text;
    bool operator==(const Heard& o) const { return code == o.code && row == o.row && col == o.col && text == o.text; }
};

struct GridParent : CWnd {
    CGridCtrl grid;
    std::vector<Heard> heard;
    void on_click(NMHDR* h, LRESULT*) {
        auto* nm = reinterpret_cast<NM_GRIDVIEW*>(h);
        heard.push_back({h->code, nm->iRow, nm->iColumn, CString()});
    }
    void on_end(NMHDR* h, LRESULT*) {
        auto* di = reinterpret_cast<GV_DISPINFO*>(h);
        EXPECT_EQ(di->item.mask, 5u);
        heard.push_back({h->code, di->item.row, di->item.col, di->item.strText});
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(GridParent, CWnd)
    ON_NOTIFY(NM_CLICK, 1150, on_click)
    ON_NOTIFY(NM_DBLCLK, 1150, on_click)
    ON_NOTIFY(static_cast<UINT>(-176), 1150, on_end)
END_MESSAGE_MAP()

struct Grid : KitsFixture {
    GridParent parent;
    CGridCtrl& grid = parent.grid;
    void SetUp() override {
        KitsFixture::SetUp();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"p", WS_CHILD | WS_VISIBLE, 0, 0, 480, 640, host.m_hWnd, 5));
        ASSERT_TRUE(grid.Create(CRect(0, 0, 460, 300), &parent, 1150));
    }
    void TearDown() override {
        parent.DestroyWindow();
        KitsFixture::TearDown();
    }
    void fill_points() {
        grid.SetColumnCount(3);
        grid.SetRowCount(6);
        grid.SetFixedRowCount(1);
        const wchar_t* names[] = {L"Name", L"10", L"9", L"100", L"2", L"25"};
        for (int r = 0; r < 6; ++r) {
            grid.SetItemText(r, 0, names[r]);
            grid.SetItemText(r, 1, r == 0 ? CString(L"Code") : CString(L"TREE"));
            grid.SetItemTextFmt(r, 2, L"%.3f", r * 1.5);
        }
        grid.SetItemText(0, 2, L"North");
        session.pump();
    }
};

TEST_F(Grid, TapsAndDoubleTapsReportTheirRow) {
    fill_points();
    grid.SetListMode(TRUE);
    EXPECT_FALSE(grid.GetSelectedCellRange().IsValid());
    EXPECT_GT(grid.GetSelectedCellRange().GetMinRow(), grid.GetSelectedCellRange().GetMaxRow());
    drv::click_cell(session, grid, 3, 1);
    drv::double_click_cell(session, grid, 4, 0);
    drv::click_cell(session, grid, 0, 2);  // the header
    const std::vector<Heard> want = {{NM_CLICK, 3, 1, L""}, {NM_CLICK, 4, 0, L""}, {NM_DBLCLK, 4, 0, L""}, {NM_CLICK, 0, 2, L""}};
    EXPECT_EQ(parent.heard, want);
    // List mode selects the whole row.
    const CCellRange sel = grid.GetSelectedCellRange();
    EXPECT_EQ(sel, CCellRange(4, 0, 4, 2));
    EXPECT_TRUE(grid.GetItemState(4, 2) & GVIS_SELECTED);
    EXPECT_FALSE(grid.GetItemState(3, 2) & GVIS_SELECTED);
    // Selected one by one.
    grid.SetItemState(1, 0, GVIS_SELECTED);
    EXPECT_TRUE(grid.GetItemState(1, 0) & GVIS_SELECTED);
    grid.ResetSelectedRange();
    EXPECT_FALSE(grid.GetItemState(1, 0) & GVIS_SELECTED);
}

TEST_F(Grid, HeaderTapsSortNumericallyAndFlipTheDirection) {
    fill_points();
    grid.SetHeaderSort(TRUE);
    grid.SetCompareFunction(CGridCtrl::pfnCellNumericCompare);
    drv::click_cell(session, grid, 0, 0);
    std::vector<CString> col;
    for (int r = 1; r < 6; ++r) col.push_back(grid.GetItemText(r, 0));
    EXPECT_EQ(col, (std::vector<CString>{L"2", L"9", L"10", L"25", L"100"}));
    EXPECT_TRUE(grid.GetItemState(0, 0) & GVIS_SORTASC);
    EXPECT_EQ(grid.GetItemText(1, 2), CString(L"6.000"));  // rows move whole
    drv::click_cell(session, grid, 0, 0);
    EXPECT_EQ(grid.GetItemText(1, 0), CString(L"100"));
    EXPECT_TRUE(grid.GetItemState(0, 0) & GVIS_SORTDESC);
    EXPECT_FALSE(grid.GetItemState(0, 1) & (GVIS_SORTASC | GVIS_SORTDESC));
}

TEST_F(Grid, EditingACellReportsTheEndWithTheRow) {
    fill_points();
    drv::edit_cell(session, grid, 2, 1, L"FENCE");
    EXPECT_EQ(grid.GetItemText(2, 1), CString(L"FENCE"));
    EXPECT_TRUE(grid.GetItemState(2, 1) & GVIS_MODIFIED);
    ASSERT_FALSE(parent.heard.empty());
    EXPECT_EQ(parent.heard.back(), (Heard{static_cast<UINT>(-176), 2, 1, L"FENCE"}));
    EXPECT_FALSE(grid.IsEditing());

    // Escape leaves the text as it was; read-only and fixed cells do not edit.
    drv::click_cell(session, grid, 3, 1);
    drv::click_cell(session, grid, 3, 1);
    ASSERT_TRUE(grid.IsEditing());
    session.window(&grid).type(L"X");
    session.window(&grid).press(VK_ESCAPE);
    EXPECT_EQ(grid.GetItemText(3, 1), CString(L"TREE"));
    grid.SetCellReadOnly(4, 1, TRUE, RGB(220, 220, 220));
    EXPECT_FALSE(grid.IsCellEditable(4, 1));
    EXPECT_FALSE(grid.IsCellEditable(0, 1));
    grid.SetCellReadOnly(4, 1, FALSE);
    EXPECT_TRUE(grid.IsCellEditable(4, 1));
    grid.SetEditable(FALSE);
    EXPECT_FALSE(grid.IsCellEditable(4, 1));
}

TEST_F(Grid, TheProgramEditorPlugsInForCellsWithAnEntryMode) {
    fill_points();
    int modeSeen = 0;
    CString textSeen;
    auto old = kv::kits::set_inplace_edit_factory([&](CWnd* p, const CRect& rc, DWORD style, UINT id, int row, int col,
                                                      const CString& text, UINT first, int mode) -> CWnd* {
        modeSeen = mode;
        textSeen = text;
        return new CInPlaceEdit(p, rc, style, id, row, col, text, first);
    });
    grid.SetItemEditEx(2, 2, 256);
    drv::edit_cell(session, grid, 2, 2, L"12.5");
    EXPECT_EQ(modeSeen, 256);
    EXPECT_EQ(textSeen, CString(L"3.000"));
    EXPECT_EQ(grid.GetItemText(2, 2), CString(L"12.5"));
    modeSeen = -1;
    drv::edit_cell(session, grid, 3, 2, L"1");  // no entry mode: the plain editor
    EXPECT_EQ(modeSeen, -1);
    kv::kits::set_inplace_edit_factory(old);
}

TEST_F(Grid, CheckAndComboCells) {
    fill_points();
    auto* check = static_cast<CGridCellCheck*>(grid.SetCellType(1, 0, GridCellKind::Check));
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(grid.GetItemText(1, 0), CString(L"10"));  // the text stays
    drv::toggle_check_cell(session, grid, 1, 0);
    EXPECT_TRUE(check->GetCheck());
    drv::toggle_check_cell(session, grid, 1, 0);
    EXPECT_FALSE(check->GetCheck());

    auto* combo = static_cast<CGridCellCombo*>(grid.SetCellType(2, 1, GridCellKind::Combo));
    combo->SetOptions({L"Left", L"Right"});
    combo->SetStyle(CBS_DROPDOWNLIST);
    parent.heard.clear();
    drv::choose_combo_cell(session, grid, 2, 1, L"Right");
    EXPECT_EQ(grid.GetItemText(2, 1), CString(L"Right"));
    EXPECT_FALSE(grid.GetDroppedCell().IsValid());
    EXPECT_EQ(parent.heard.back(), (Heard{static_cast<UINT>(-176), 2, 1, L"Right"}));
    // A read-only combo offers nothing.
    grid.SetCellReadOnly(2, 1, TRUE);
    drv::click_cell(session, grid, 2, 1);
    EXPECT_FALSE(grid.GetDroppedCell().IsValid());
}

// A combo cell's list opens wherever its row is: in a grid at the bottom of
// the screen it opens above the row, and Enter, Down and Enter choose from
// the keys; Space ticks a check cell.
TEST_F(Grid, ComboCellsOpenAboveALowRowAndFromTheKeys) {
    fill_points();
    grid.MoveWindow(0, 440, 460, 200);
    auto* combo = static_cast<CGridCellCombo*>(grid.SetCellType(5, 1, GridCellKind::Combo));
    std::vector<CString> codes;
    for (int i = 0; i < 12; ++i) codes.push_back(CString(L"CODE") + CString(std::to_wstring(i).c_str()));
    combo->SetOptions(codes);
    grid.SetItemText(5, 1, L"CODE0");
    session.pump();
    drv::choose_combo_cell(session, grid, 5, 1, L"CODE11");
    EXPECT_EQ(grid.GetItemText(5, 1), CString(L"CODE11"));

    CRect cell;
    ASSERT_TRUE(grid.GetCellRect(5, 1, &cell));
    grid.SetFocus();
    grid.SetFocusCell(5, 1);
    auto keys = session.window(&grid);
    keys.press(VK_RETURN);
    ASSERT_EQ(grid.GetDroppedCell(), CCellID(5, 1));
    const CRect first = grid.GetDropLineRect(0), last = grid.GetDropLineRect(11);
    EXPECT_LE(last.bottom, cell.top + 2);  // above the row
    CPoint top = first.TopLeft();
    grid.ClientToScreen(&top);
    EXPECT_GE(top.y, 0);
    keys.press(VK_UP);
    keys.press(VK_RETURN);
    EXPECT_EQ(grid.GetItemText(5, 1), CString(L"CODE10"));
    EXPECT_FALSE(grid.GetDroppedCell().IsValid());

    auto* check = static_cast<CGridCellCheck*>(grid.SetCellType(4, 0, GridCellKind::Check));
    grid.SetFocusCell(4, 0);
    keys.press(VK_SPACE);
    EXPECT_TRUE(check->GetCheck());
}

// A point table the callback answers from, counting what it is asked.
struct Table {
    std::vector<int> order;  // row -> record
    static BOOL CALLBACK cell(GV_DISPINFO* di, LPARAM lp) {
        auto* t = reinterpret_cast<Table*>(lp);
        if (di->item.row == 0) di->item.strText.Format(L"Col %d", di->item.col);
        else di->item.strText.Format(L"P%d.%d", t->order[static_cast<size_t>(di->item.row - 1)], di->item.col);
        di->item.nState |= GVIS_READONLY;
        if (di->item.row > 0 && di->item.row % 2) di->item.crBkClr = RGB(240, 240, 240);
        return TRUE;
    }
};

TEST_F(Grid, VirtualModeAsksOnlyForTheCellsThatShow) {
    Table table;
    const int records = 100000;
    table.order.resize(records);
    for (int i = 0; i < records; ++i) table.order[static_cast<size_t>(i)] = i + 1;
    grid.SetVirtualMode(TRUE);
    grid.SetCallbackFunc(Table::cell, reinterpret_cast<LPARAM>(&table));
    grid.SetColumnCount(4);
    grid.SetRowCount(records + 1);
    grid.SetFixedRowCount(1);
    grid.SetListMode(TRUE);
    grid.ResetCallbackCount();
    session.pump();
    const long long onScreen = static_cast<long long>(grid.GetVisibleDataRows() + 1) * 4;
    EXPECT_GT(grid.CallbackCount(), 0);
    EXPECT_LE(grid.CallbackCount(), onScreen * 2);

    grid.ResetCallbackCount();
    drv::click_cell(session, grid, 99990, 2);  // scrolls to the end, selects the row
    EXPECT_EQ(parent.heard.back(), (Heard{NM_CLICK, 99990, 2, L""}));
    EXPECT_EQ(grid.GetSelectedCellRange(), CCellRange(99990, 0, 99990, 3));
    EXPECT_LE(grid.CallbackCount(), onScreen * 4);
    EXPECT_EQ(grid.GetItemText(99990, 1), CString(L"P99990.1"));
    EXPECT_FALSE(grid.IsCellEditable(99990, 1));  // the callback marks it read-only

    grid.ResetCallbackCount();
    for (int i = 0; i < 20; ++i) grid.SendMessage(WM_KEYDOWN, VK_PRIOR, 0);
    session.pump();
    EXPECT_LE(grid.CallbackCount(), onScreen * 4);
    EXPECT_LT(grid.GetTopRow(), 99990);
}

// A million rows: the thumb dragged lands on the row its place stands for,
// however far past 65,535 that is (the message holds only 16 bits of it),
// while the finger moves it and where it lets go.
TEST_F(Grid, AThumbDraggedOverAMillionRowsLandsWhereItIsDropped) {
    Table table;
    const int records = 1000000;
    table.order.resize(records);
    for (int i = 0; i < records; ++i) table.order[static_cast<size_t>(i)] = i + 1;
    grid.SetVirtualMode(TRUE);
    grid.SetCallbackFunc(Table::cell, reinterpret_cast<LPARAM>(&table));
    grid.SetColumnCount(2);
    grid.SetRowCount(records + 1);
    grid.SetFixedRowCount(1);
    grid.SetListMode(TRUE);
    session.pump();
    auto parts = [&] {
        kv::draw::ScrollBarLook bar;
        EXPECT_TRUE(kv::ui::ctl::bar_look(grid.m_hWnd, SB_VERT, bar));
        return std::pair{bar.rect, kv::draw::scroll_bar_parts(bar)};
    };
    const auto [rect, at0] = parts();
    const int x = (rect.left + rect.right) / 2;
    const int travel = at0.length - 2 * at0.arrow - at0.thumbSize;
    ASSERT_GT(travel, 100);
    // A pixel of the thumb's travel is this many rows: where it lands is
    // checked to within two of them.
    const int perPixel = records / travel + 1;
    const int lastTop = records - grid.GetVisibleDataRows() + 2;  // the last page's first row
    auto d = session.window(grid.m_hWnd);
    const struct {
        const char* what;
        double along;  // of the travel
        int row;       // the top row it stands for
    } drops[] = {{"to the bottom", 1.2, lastTop},
                 {"to the middle", 0.5, records / 2},
                 {"a third of the way", 1.0 / 3, records / 3},
                 {"to nine tenths", 0.9, records / 10 * 9},
                 {"back to the top", -0.2, 1}};
    for (const auto& c : drops) {
        SCOPED_TRACE(c.what);
        const auto [r, now] = parts();
        const int grab = r.top + now.thumbStart + now.thumbSize / 2;
        const int to = r.top + at0.arrow + at0.thumbSize / 2 + static_cast<int>(std::lround(c.along * travel));
        d.drag(x, grab, x, to);
        EXPECT_NEAR(grid.GetTopRow(), c.row, 2 * perPixel);
        EXPECT_LE(grid.GetTopRow(), lastTop);
        SCROLLINFO si{sizeof(si), SIF_ALL, 0, 0, 0, 0, 0};
        ASSERT_TRUE(GetScrollInfo(grid.m_hWnd, SB_VERT, &si));
        EXPECT_EQ(si.nPos, grid.GetTopRow() - 1) << "the bar reads where the grid stands";
    }
    EXPECT_EQ(grid.GetTopRow(), 1);
    EXPECT_EQ(parts().second.thumbStart, at0.thumbStart);
}

// A point table wider and longer than the grid: bars show where the content
// does not fit, and every column and row can be brought on screen by the
// bars' arrows, track and thumb, a finger dragging the table, the keys and the
// wheel; the thumbs stand where the table is scrolled whichever way it moved.
TEST_F(Grid, ATableLargerThanTheGridScrollsBothWaysAndItsThumbsFollow) {
    namespace ctl = kv::ui::ctl;
    const int rows = 41, cols = 7, width = 110;  // 770 pixels of columns in a 460 pixel grid
    grid.SetColumnCount(cols);
    grid.SetRowCount(rows);
    grid.SetFixedRowCount(1);
    grid.SetListMode(TRUE);
    grid.SetEditable(FALSE);
    for (int c = 0; c < cols; ++c) {
        grid.SetColumnWidth(c, width);
        grid.SetItemTextFmt(0, c, L"Col %d", c);
        for (int r = 1; r < rows; ++r) grid.SetItemTextFmt(r, c, L"%d.%d", r, c);
    }
    session.pump();
    auto info = [&](int bar) {
        SCROLLINFO si{sizeof(si), SIF_ALL, 0, 0, 0, 0, 0};
        EXPECT_TRUE(GetScrollInfo(grid.m_hWnd, bar, &si));
        return si;
    };
    auto look = [&](int bar) {
        kv::draw::ScrollBarLook l;
        EXPECT_TRUE(ctl::bar_look(grid.m_hWnd, bar, l)) << (bar == SB_VERT ? "vertical" : "horizontal") << " bar shown";
        return l;
    };
    // Where the thumb is drawn, pixels along its bar from the bar's start.
    auto thumb_at = [&](int bar) { return kv::draw::scroll_bar_parts(look(bar)).thumbStart; };
    const CRect view = grid.GetViewRect();
    CRect client;
    grid.GetClientRect(&client);
    EXPECT_LT(view.Width(), client.Width()) << "a vertical bar beside the rows";
    EXPECT_LT(view.Height(), client.Height()) << "a horizontal bar under the columns";
    EXPECT_FALSE(grid.IsCellVisible(1, cols - 1)) << "the last column starts off the grid";

    // The horizontal bar's right arrow, tapped until the last column shows whole.
    const kv::draw::ScrollBarLook h = look(SB_HORZ);
    auto d = session.window(grid.m_hWnd);
    auto whole = [&](int col) {
        CRect r;
        return grid.GetCellRect(1, col, &r) && r.right <= view.right;
    };
    const int thumbBefore = thumb_at(SB_HORZ);
    for (int i = 0; i < cols && !whole(cols - 1); ++i) d.tap(h.rect.right - 3, (h.rect.top + h.rect.bottom) / 2);
    EXPECT_TRUE(whole(cols - 1)) << "the last column shows whole";
    EXPECT_EQ(info(SB_HORZ).nPos, grid.GetLeftColumn());
    EXPECT_GT(thumb_at(SB_HORZ), thumbBefore) << "the thumb moved right";
    // The thumb dragged back to the start brings the first column back.
    const auto hp = kv::draw::scroll_bar_parts(look(SB_HORZ));
    const int y = (h.rect.top + h.rect.bottom) / 2;
    d.drag(h.rect.left + hp.thumbStart + 2, y, h.rect.left, y);
    EXPECT_EQ(grid.GetLeftColumn(), 0);
    EXPECT_EQ(info(SB_HORZ).nPos, 0);

    // A finger dragging the table leftwards by two columns' width.
    d.drag(300, 100, 300 - 2 * width - 5, 100);
    EXPECT_EQ(grid.GetLeftColumn(), 2);
    EXPECT_EQ(info(SB_HORZ).nPos, 2);

    // Keys: Right to the last column brings it into view, End to the last row.
    drv::click_cell(session, grid, 1, 0);
    grid.SetFocus();
    for (int c = 0; c < cols; ++c) d.press(VK_RIGHT);
    EXPECT_TRUE(whole(cols - 1));
    EXPECT_EQ(info(SB_HORZ).nPos, grid.GetLeftColumn());
    const int vThumbTop = thumb_at(SB_VERT);
    d.press(VK_END);
    EXPECT_TRUE(grid.IsCellVisible(rows - 1, cols - 1));
    const SCROLLINFO end = info(SB_VERT);
    EXPECT_EQ(end.nPos, grid.GetTopRow() - 1);
    EXPECT_EQ(end.nPos, end.nMax + 1 - static_cast<int>(end.nPage)) << "the last page";
    EXPECT_GT(thumb_at(SB_VERT), vThumbTop) << "the thumb at the bottom";

    // The wheel, turned away from the user, goes back up three rows a notch.
    const int top = grid.GetTopRow();
    grid.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    session.pump();
    EXPECT_EQ(grid.GetTopRow(), top - 3);
    EXPECT_EQ(info(SB_VERT).nPos, top - 3 - 1);

    // Set by the program, the thumbs follow as well.
    grid.SetTopRow(1);
    session.pump();
    EXPECT_EQ(info(SB_VERT).nPos, 0);
    EXPECT_EQ(thumb_at(SB_VERT), vThumbTop);
    grid.EnsureVisible(20, 0);
    EXPECT_EQ(grid.GetLeftColumn(), 0);
    EXPECT_EQ(info(SB_HORZ).nPos, 0);
    EXPECT_EQ(info(SB_VERT).nPos, grid.GetTopRow() - 1);
    EXPECT_GT(info(SB_VERT).nPos, 0);

    // Cut to what fits, the bars go and the view is the whole grid.
    grid.SetColumnCount(3);
    grid.SetRowCount(4);
    session.pump();
    kv::draw::ScrollBarLook none;
    EXPECT_FALSE(ctl::bar_look(grid.m_hWnd, SB_VERT, none));
    EXPECT_FALSE(ctl::bar_look(grid.m_hWnd, SB_HORZ, none));
    EXPECT_EQ(grid.GetViewRect(), client);
    EXPECT_EQ(grid.GetTopRow(), 1);
}

TEST_F(Grid, CellsShowImagesOfTheFrameworkImageList) {
    fill_points();
    std::vector<uint32_t> bits(16 * 16, 0x000000C8u);  // blue
    CBitmap bmp;
    ASSERT_TRUE(bmp.CreateBitmap(16, 16, 1, 32, bits.data()));
    CImageList list;
    ASSERT_TRUE(list.Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1));
    ASSERT_EQ(list.Add(&bmp, RGB(255, 0, 255)), 0);
    grid.SetImageList(&list);
    grid.SetItemImage(2, 0, 0);
    CRect rc;
    ASSERT_TRUE(grid.GetCellRect(2, 0, &rc));
    EXPECT_EQ(pixel(grid.m_hWnd, rc.left + 10, rc.CenterPoint().y), RGB(0, 0, 200));
    grid.SetImageList(static_cast<CImageList*>(nullptr));
}

TEST_F(Grid, RendersLegibly) {
    fill_points();
    grid.SetColumnWidth(0, 120);
    grid.SetColumnWidth(1, 140);
    grid.SetColumnWidth(2, 120);
    grid.SetRowColors(RGB(255, 255, 255), RGB(240, 240, 240));
    grid.SetItemFormat(1, 2, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    grid.SetSortColumn(0);
    grid.SetSortAscending(TRUE);
    CGridImageList images(16, 16);
    images.Add(kv::draw::OwnedImage(16, 16, 0xFF00A000u).view());
    grid.SetImageList(&images);
    grid.SetItemImage(2, 0, 0);
    static_cast<CGridCellCheck*>(grid.SetCellType(3, 0, GridCellKind::Check))->SetCheck(TRUE);
    auto* combo = static_cast<CGridCellCombo*>(grid.SetCellType(4, 1, GridCellKind::Combo));
    combo->SetOptions({L"TREE", L"FENCE", L"WALL"});
    grid.GetCell(5, 1)->SetBottomClr(RGB(200, 0, 0));
    drv::click_cell(session, grid, 1, 1);
    expect_picture(grid.m_hWnd, "grid");
    grid.SetImageList(static_cast<CGridImageList*>(nullptr));
}

}  // namespace

// A picture strip is cut into squares as wide as it is high; a part-square at
// the end is not a picture, and a limit or an empty strip is kept to.
TEST(GridImageStrip, CutsWholeSquaresLeftToRightUpToTheLimit)
{
    struct Case {
        int width, height, most, added;
    };
    const Case cases[] = {{48, 16, 256, 3}, {50, 16, 256, 3}, {48, 16, 2, 2}, {15, 16, 256, 0}, {0, 0, 256, 0}};
    for (const Case& c : cases) {
        kv::draw::OwnedImage strip(c.width, c.height);
        CGridImageList list(c.height, c.height);
        EXPECT_EQ(AddImageStrip(list, strip.view(), c.most), c.added) << c.width << " x " << c.height;
        EXPECT_EQ(list.GetImageCount(), c.added);
    }
}
