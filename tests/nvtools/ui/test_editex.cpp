// The entry field driven as a person would: taps run the field's actions
// through the program's hooks (recorded by a test application and frame),
// menus open after their delay, map tools hand their results back, and the
// distance-meter wait starts and ends.
#include <gtest/gtest.h>

#include <vector>

#include "../support/RecordingApp.h"
#include "../support/RecordingFrame.h"
#include "framework/CDialog.h"
#include "framework/TestDriver.h"
#include "framework/clock.h"
#include "framework/menu.h"
#include "kits/CGridCtrl.h"
#include "model/CgPoint.h"
#include "ui/CEditEx.h"
#include "ui/CInPlaceEditEx.h"
#include "ui/CLoadStr.h"

namespace {

using kv::ui::DialogItem;
using kv::ui::DialogTemplate;

// The field and its neighbour have consecutive ids because the message map below covers them as
// one range. An id placed between them would be counted too.
enum : int { IDC_FIELD = 201, IDC_NEXT = 202, IDC_GRID = 400, IDC_CELL = 300 };

// Every item is a tab stop, and the order in which items join the template is the tab order. The
// tests that check where the focus moves depend on both.
DialogItem item(const wchar_t* cls, int id, DWORD style, int y) {
    DialogItem i;
    i.className = cls;
    i.id = id;
    i.style = WS_VISIBLE | WS_TABSTOP | style;
    i.x = 10;
    i.y = y;
    i.cx = 200;
    i.cy = 30;
    return i;
}

// Counts change notices from either entry field, which is how a test sees whether a field passed
// its changes on to its parent.
class FieldDialog : public CDialog {
public:
    int changes = 0;

protected:
    afx_msg void OnFieldChange(UINT) { ++changes; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(FieldDialog, CDialog)
ON_CONTROL_RANGE(EN_CHANGE, IDC_FIELD, IDC_NEXT, OnFieldChange)
END_MESSAGE_MAP()

// Stands in for the grid: a window that keeps the end-of-edit notices.
class RecordingGrid : public CWnd {
public:
    std::vector<GV_DISPINFO> ends;

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
        auto* info = reinterpret_cast<GV_DISPINFO*>(lParam);
        // The notice is copied because the sender's structure need not outlast the call. TRUE
        // marks it as handled; any other notice takes the normal route.
        if (info && info->hdr.code == GVN_ENDLABELEDIT) {
            ends.push_back(*info);
            return TRUE;
        }
        return CWnd::OnNotify(wParam, lParam, pResult);
    }
};

// The two fields attach to controls that the dialog has already created, so the dialog comes
// first. TearDown destroys the windows through the frame before the C++ objects go, and the
// application, declared first, outlives them all.
class EditExTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = RecordingFrame::Make();
        ASSERT_NE(frame, nullptr);
        app.m_pMainWnd = frame;
        DialogTemplate t;
        // A child dialog inside the frame. Its tab order is the field, its neighbour, then OK.
        t.style = WS_CHILD | WS_VISIBLE | DS_CONTROL;
        t.y = 100;
        t.cx = 400;
        t.cy = 400;
        t.items.push_back(item(L"EDIT", IDC_FIELD, ES_AUTOHSCROLL, 150));
        t.items.push_back(item(L"EDIT", IDC_NEXT, ES_AUTOHSCROLL, 200));
        t.items.push_back(item(L"BUTTON", IDOK, 0, 250));
        ASSERT_TRUE(dlg.CreateIndirect(t, frame));
        ASSERT_TRUE(field.SubclassDlgItem(IDC_FIELD, &dlg));
        ASSERT_TRUE(next.SubclassDlgItem(IDC_NEXT, &dlg));
        session.pump();
        // Taken after the pump, so that waits are measured from a settled dialog.
        start = kv::ui::clock_now();
    }
    void TearDown() override {
        app.m_pMainWnd = nullptr;
        frame->DestroyWindow();
        session.pump();
    }
    kv::ui::test::WindowDriver driver() { return session.window(&dlg); }
    // Takes a plain CWnd and so reads what the window really shows, a hint included. CEditEx's own
    // GetWindowTextW reports a hint as empty, and some tests compare the two.
    CString text(CWnd& w) {
        CString s;
        w.GetWindowText(s);
        return s;
    }
    // The next menu: answered by tapping the item of `choose`, or dismissed
    // with Escape when it is 0; its commands and when it opened are kept.
    void answer_menu(UINT choose) {
        session.on_title(L"", [this, choose](kv::ui::test::WindowDriver& d) {
            ASSERT_TRUE(kv::ui::is_menu_window(d.hwnd()));
            // Time on the virtual clock since `start`, so the delay can be compared exactly. A
            // test that measures a second delay must set `start` again.
            menuOpenedAfter = kv::ui::clock_now() - start;
            menuItems.clear();
            for (const auto& entry : kv::ui::menu_window_items(d.hwnd())) menuItems.push_back(entry.first);
            if (choose == 0) {
                ::PostMessage(d.hwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
                return;
            }
            // The row is looked up by command id, not position, and tapped in its middle, as a
            // finger would.
            RECT row;
            ASSERT_TRUE(kv::ui::menu_item_row(d.hwnd(), choose, &row));
            d.tap((row.left + row.right) / 2, (row.top + row.bottom) / 2);
        });
    }

    RecordingApp app;
    kv::ui::test::Session session;
    RecordingFrame* frame = nullptr;
    FieldDialog dlg;
    CEditEx field;
    CEditEx next;
    ULONGLONG start = 0;
    ULONGLONG menuOpenedAfter = 0;
    std::vector<UINT> menuItems;
};

TEST_F(EditExTest, APointPickIsOfferedInAMenuAfter250MillisecondsAnInverseStartsAtOnce) {
    field.Init(EDITEX_SELECT_POINT, nullptr);
    field.SetSeedPnt(L"P17");
    answer_menu(EDITEX_SELECT_POINT);
    driver().click(IDC_FIELD);
    EXPECT_EQ(menuOpenedAfter, 250u);
    EXPECT_EQ(menuItems, std::vector<UINT>{EDITEX_SELECT_POINT});
    ASSERT_EQ(frame->tools.size(), 1u);
    EXPECT_EQ(frame->tools[0].hook, "ActivateSelectPointTool");
    EXPECT_EQ(frame->tools[0].target, &field);
    EXPECT_EQ(frame->tools[0].seed, L"P17");
    EXPECT_EQ(frame->tools[0].title, CLoadStr(21841));
    EXPECT_EQ(frame->tools[0].databaseOnly, 1);
    // The dialog's bars are hidden while the map tool runs; the test of a map result below shows
    // them opened again.
    EXPECT_EQ(app.barsHidden, std::vector<CWnd*>{&dlg});

    field.Init(EDITEX_INVERSE_FIRST, nullptr);
    // The menu above moved the clock, so the starting time is taken anew.
    start = kv::ui::clock_now();
    driver().click(IDC_FIELD);
    EXPECT_EQ(kv::ui::clock_now(), start) << "no menu, no wait";
    ASSERT_EQ(frame->tools.size(), 2u);
    EXPECT_EQ(frame->tools[1].hook, "ActivateInverseTool");
    EXPECT_EQ(frame->tools[1].mode, static_cast<UINT>(EDITEX_INVERSE_FIRST));
    EXPECT_EQ(field.GetLastAction(), static_cast<UINT>(EDITEX_INVERSE_FIRST));
}

TEST_F(EditExTest, TheLeftHalfKeypadAloneIsKeptFromTheModeBits) {
    const struct {
        // Whenever 512 is present the result is 256 alone and every other bit is dropped: 512 +
        // 2048 + 8 gives 256. Without 512 the bits stay as given, so 8 + 16 stays 24.
        UINT given, kept;
    } cases[] = {{512 + 1, 256}, {512, 256}, {512 + 2048 + 8, 256}, {1, 1}, {8 + 16, 24}, {256 + 64, 320}};
    for (const auto& c : cases) {
        field.Init(c.given, nullptr);
        EXPECT_EQ(field.GetMode(), c.kept) << c.given;
    }
}

TEST_F(EditExTest, AHintIsEmptiedOnFocusAndTextWithBlanksIsKeptWhole) {
    app.productType = 5;  // the hint is a single blank
    // Puts the focus elsewhere first, because a field that has the focus empties its hint and the
    // blank could not be seen.
    next.SetFocus();
    session.pump();
    field.Init(EDITEX_POINT_LIST, nullptr);
    EXPECT_EQ(text(field), L" ");
    CString value;
    field.GetWindowTextW(value);
    EXPECT_EQ(value, L"");
    field.SetFocus();
    session.pump();
    EXPECT_EQ(text(field), L"");

    // The last case is two blanks, which must not be mistaken for the one-blank hint. Blanks
    // inside a measurement or a description also have to survive.
    for (const wchar_t* typed : {L"EDGE OF PAVEMENT", L"5 6 3/4", L"12 34", L"  "}) {
        field.SetWindowText(typed);
        field.GetWindowTextW(value);
        EXPECT_EQ(value, typed);
    }
}

// A point field too narrow for its hint stays empty: the hint scrolled to
// its end would show a stray word that reads as the field's value.
TEST_F(EditExTest, AHintIsShownOnlyWhereItFitsWhole) {
    struct Case {
        int width;
        bool shown;
    };
    for (const Case& c : {Case{1000, true}, Case{40, false}}) {
        // Starts each round empty, so that the hint of the wide round cannot pass for text in the
        // narrow one.
        field.SetWindowText(L"");
        field.MoveWindow(0, 0, c.width, 24);
        field.Init(EDITEX_POINT_LIST, nullptr);
        // Makes sure there is a real hint to show. Otherwise the narrow case would pass simply
        // because there was nothing to display.
        ASSERT_GT(field.GetHintText().GetLength(), 3);
        EXPECT_EQ(text(field), c.shown ? field.GetHintText() : CString()) << c.width;
        CString value;
        field.GetWindowTextW(value);
        EXPECT_EQ(value, L"") << c.width;
    }
}

TEST_F(EditExTest, AMapResultCountsAsAValueUntilTheUserTypes) {
    // An arbitrary mode that has to reappear in modesSet once the map tool has handed back its
    // result.
    frame->uiMode = 7;
    field.Init(EDITEX_INVERSE_SECOND, nullptr);
    EXPECT_EQ(field.HasValue(), 0);
    driver().click(IDC_FIELD);
    ASSERT_EQ(frame->tools.size(), 1u);

    // Drops the calls made by the tap, so the list below holds only what ModeReturn causes, in
    // order.
    frame->calls.clear();
    field.ModeReturn(L"12.500", 12.5);
    EXPECT_EQ(field.HasValue(), 1);
    EXPECT_DOUBLE_EQ(field.GetValue(), 12.5);
    EXPECT_EQ(text(field), L"12.500");
    EXPECT_EQ(app.barsOpened, std::vector<CWnd*>{&dlg});
    EXPECT_EQ(frame->modesSet, std::vector<int>{7});
    EXPECT_EQ(frame->calls, (std::vector<std::string>{"SetUIMode", "SetCmdMenu"}));
    EXPECT_EQ(driver().focus_id(), IDC_NEXT) << "a map result moves on";

    // The result moved the focus on, so it is brought back here. Focus alone keeps the map value;
    // the first typed character drops it.
    field.SetFocus();
    session.pump();
    EXPECT_EQ(field.HasValue(), 1);
    driver().type(L"7");
    EXPECT_EQ(field.HasValue(), 0);
}

TEST_F(EditExTest, ADismissedMenuEndsTheDistanceMeterWaitAndClearsTheField) {
    // Two actions are set, so the tap has to ask which one through a menu. The items come in the
    // menu's own order, calculator first, not in the order the bits are written here.
    field.Init(EDITEX_RANVEX | EDITEX_CALCULATOR, nullptr);
    answer_menu(EDITEX_RANVEX);
    driver().click(IDC_FIELD);
    EXPECT_EQ(menuItems, (std::vector<UINT>{EDITEX_CALCULATOR, EDITEX_RANVEX}));
    EXPECT_EQ(field.IsWaitingForRanvex(), 1);
    // While it waits the field shows the device's name as its text, so that text is not an entered
    // value.
    EXPECT_EQ(text(field), app.ranvexDevice);
    // Each entry is the window registered to receive the reading. A null entry, as below, means
    // that the registration was withdrawn.
    EXPECT_EQ(app.ranvexPosts, std::vector<CWnd*>{&field});

    // The wait from the first tap is still running when this menu is dismissed, so Escape has to
    // end it, clear the device name and leave 0 as the last action.
    answer_menu(0);
    driver().click(IDC_FIELD);
    EXPECT_EQ(field.GetLastAction(), 0u);
    EXPECT_EQ(field.IsWaitingForRanvex(), 0);
    EXPECT_EQ(text(field), L"");
    EXPECT_EQ(app.ranvexPosts, (std::vector<CWnd*>{&field, nullptr}));
    EXPECT_TRUE(app.calculatorTexts.empty());
}

TEST_F(EditExTest, AReadingEndsTheWaitAndAnUsableMeterDropsItsBitForGood) {
    field.Init(EDITEX_RANVEX, nullptr);
    // With this single action there is no menu, so the wait starts with the tap itself.
    driver().click(IDC_FIELD);
    ASSERT_EQ(field.IsWaitingForRanvex(), 1);
    app.ranvexReading = L"23.456";
    // The same string yields the same message number everywhere in a Windows session, so the test
    // can speak to the field without sharing a constant.
    const UINT readingReady = ::RegisterWindowMessage(L"T2_Message");
    field.PostMessage(readingReady, 1, 0);  // not a reading
    session.pump();
    EXPECT_EQ(field.IsWaitingForRanvex(), 1);
    field.PostMessage(readingReady, 0, 0);
    session.pump();
    EXPECT_EQ(field.IsWaitingForRanvex(), 0);
    EXPECT_EQ(text(field), L"23.456");
    EXPECT_EQ(app.ranvexPosts, (std::vector<CWnd*>{&field, nullptr}));

    // Losing the focus while waiting ends the wait too.
    driver().click(IDC_FIELD);
    ASSERT_EQ(field.IsWaitingForRanvex(), 1);
    // No reading arrived, so the device name must be cleared from the field and not left as if it
    // had been typed.
    next.SetFocus();
    session.pump();
    EXPECT_EQ(field.IsWaitingForRanvex(), 0);
    EXPECT_EQ(text(field), L"");

    // A meter the program reports usable takes bit 128 off for every later tap.
    field.Init(EDITEX_RANVEX | EDITEX_CALCULATOR, nullptr);
    app.ranvexValid = 1;
    driver().click(IDC_FIELD);  // the calculator alone: no menu
    // The meter is no longer reported usable, yet the mode stays at the calculator alone. Both
    // taps therefore reach the calculator directly, one recorded text each.
    app.ranvexValid = 0;
    driver().click(IDC_FIELD);
    EXPECT_EQ(field.GetMode(), static_cast<UINT>(EDITEX_CALCULATOR));
    EXPECT_EQ(app.calculatorTexts.size(), 2u);
}

TEST_F(EditExTest, CalculatorPointListAndDefaultFillTheField) {
    field.Init(EDITEX_CALCULATOR, nullptr);
    // The field's present text is what the calculator receives as its starting expression.
    field.SetWindowText(L"3*4");
    driver().click(IDC_FIELD);
    EXPECT_EQ(app.calculatorTexts, std::vector<CString>{L"3*4"});
    EXPECT_EQ(text(field), L"3*4") << "an empty result changes nothing";
    EXPECT_EQ(driver().focus_id(), IDC_FIELD);
    app.calculatorResult = L"12";
    driver().click(IDC_FIELD);
    EXPECT_EQ(text(field), L"12");
    // A result moves the focus on to the next field. The empty result above left both text and
    // focus where they were.
    EXPECT_EQ(driver().focus_id(), IDC_NEXT);

    field.Init(EDITEX_POINT_DATABASE, nullptr);
    CgPoint point;
    point.setName(L"CP4");
    point.setElevation(101.25);
    // The frame keeps a bare pointer to this local point, so it is set back to null further down,
    // before the point goes out of scope.
    frame->browsedPoint = &point;
    // A point field alone still offers its action in a menu.
    answer_menu(EDITEX_POINT_DATABASE);
    driver().click(IDC_FIELD);
    EXPECT_EQ(menuItems, std::vector<UINT>{EDITEX_POINT_DATABASE});
    EXPECT_EQ(text(field), L"CP4");
    // In elevation mode the same pick writes the point's elevation with six decimals in place of
    // its name.
    field.SetElevationMode(1);
    answer_menu(EDITEX_POINT_DATABASE);
    driver().click(IDC_FIELD);
    EXPECT_EQ(text(field), L"101.250000");
    frame->browsedPoint = nullptr;

    field.Init(EDITEX_POINT_LIST, nullptr);
    field.SetWindowText(L"kept");
    // With answer 0 the list was not accepted, so its name P9 must be ignored and the old text
    // kept. With 1 the name is taken.
    app.pointListAnswer = 0;
    app.pointListName = L"P9";
    answer_menu(EDITEX_POINT_LIST);
    driver().click(IDC_FIELD);
    EXPECT_EQ(text(field), L"kept");
    app.pointListAnswer = 1;
    answer_menu(EDITEX_POINT_LIST);
    driver().click(IDC_FIELD);
    EXPECT_EQ(text(field), L"P9");

    field.Init(EDITEX_DEFAULT, nullptr);
    field.SetDefault(L"1.500");
    driver().click(IDC_FIELD);
    EXPECT_EQ(text(field), L"1.500");
}

TEST_F(EditExTest, TheKeypadMovesOnButNotOntoOkAndOnlyOnTheLeftHalfForMode512) {
    next.Init(EDITEX_KEYPAD, nullptr);
    // The keypad has no mode argument for digits: its numeric setting follows the control's own
    // ES_NUMBER style at the time of the tap.
    next.ModifyStyle(0, ES_NUMBER);
    next.SetPassword(1);
    driver().click(IDC_NEXT);
    ASSERT_EQ(app.keypads.size(), 1u);
    EXPECT_EQ(app.keypads[0].control, &next);
    EXPECT_EQ(app.keypads[0].numericOnly, 1);
    EXPECT_EQ(app.keypads[0].password, 1);
    EXPECT_EQ(driver().focus_id(), IDC_NEXT) << "the next tab item is the dialog's OK";

    field.Init(EDITEX_KEYPAD, nullptr);
    driver().click(IDC_FIELD);
    EXPECT_EQ(driver().focus_id(), IDC_NEXT);

    field.SetMode(EDITEX_KEYPAD_LEFT);
    const CRect r = driver().rect(IDC_FIELD);
    // Five pixels inside the right edge opens no keypad and leaves the count at 2. The same
    // distance inside the left edge raises it to 3.
    driver().tap(r.right - 5, r.top + 5);  // right half: the system panel
    EXPECT_EQ(app.keypads.size(), 2u);
    driver().tap(r.left + 5, r.top + 5);
    EXPECT_EQ(app.keypads.size(), 3u);

    // No tap action at all while the setting asks for double taps.
    app.extendedEdit = 3;
    driver().click(IDC_FIELD);
    EXPECT_EQ(app.keypads.size(), 3u);
}

TEST_F(EditExTest, ChangesReachTheParentOnlyWhenPassed) {
    // Discards changes counted while the dialog was being set up.
    dlg.changes = 0;
    field.SetWindowText(L"a");
    EXPECT_EQ(dlg.changes, 1);
    field.SetOnChange(0);
    field.SetWindowText(L"b");
    EXPECT_EQ(dlg.changes, 1);
    // This setting lets changes through again although SetOnChange(0) is still in force, so the
    // count goes from 1 to 2. The text "b" set in between is never reported.
    field.SetOnChange_Ignore(1);
    field.SetWindowText(L"c");
    EXPECT_EQ(dlg.changes, 2);
}

TEST_F(EditExTest, FontSettersChangeOnePropertyEach) {
    EXPECT_EQ(field.SetFontSize(14), 1);
    EXPECT_EQ(field.GetFontSize(), 14);
    // A negative size is accepted, and its magnitude is reported.
    EXPECT_EQ(field.SetFontSize(-18), 1);
    EXPECT_EQ(field.GetFontSize(), 18);
    EXPECT_EQ(field.SetFontBold(1), 1);
    EXPECT_EQ(field.SetFontName(L"Tahoma"), 1);
    // Bold and face name were changed after the size, and each change must carry the other
    // properties over.
    EXPECT_EQ(field.GetFontSize(), 18);

    EXPECT_EQ(field.SetReadOnly(1), 1);
    // A read-only field is skipped by Tab. Making it writable again has to restore the tab stop.
    EXPECT_EQ(field.GetStyle() & WS_TABSTOP, 0u);
    field.SetReadOnly(0);
    EXPECT_NE(field.GetStyle() & WS_TABSTOP, 0u);
}

TEST_F(EditExTest, ACellEditOutlivesItsKeypadAndEndsWithTheExitKey) {
    RecordingGrid grid;
    ASSERT_TRUE(grid.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(10, 300, 390, 390), &dlg, IDC_GRID));
    // The test never deletes the cell: its window goes by itself once editing ends. The arguments
    // after the id are row 2, column 3, the text and the starting key. Key 1 keeps the text, so
    // typing 7 later gives "4.57", whereas a letter replaces it, as the next test shows.
    auto* cell = new CInPlaceEditEx(&grid, CRect(5, 5, 100, 35), 0, IDC_CELL, 2, 3, L"4.5", 1);
    ASSERT_NE(cell->GetSafeHwnd(), nullptr);
    // Saved because `cell` must not be used after the edit has ended, while a window handle can
    // still be tested.
    const HWND cellWnd = cell->m_hWnd;
    cell->Init(EDITEX_KEYPAD, &grid);
    session.pump();
    // The keypad takes the focus while it is shown.
    app.keypad = [&](CWnd*) {
        // Imitates the keypad taking the focus. Losing the focus must not end the edit here, or
        // the cell would be gone before the keypad could return its text.
        next.SetFocus();
        session.pump();
    };
    session.window(&grid).click(IDC_CELL);
    ASSERT_EQ(app.keypads.size(), 1u);
    EXPECT_TRUE(grid.ends.empty());
    ASSERT_TRUE(::IsWindow(cellWnd));
    // Once the keypad closes the focus is back in the cell, so typing goes on there.
    EXPECT_EQ(::GetFocus(), cellWnd);

    session.window(&grid).type(L"7");
    session.window(&grid).press(VK_RETURN);
    // The notice arrives before the window is destroyed, and the window is checked only after a
    // further pump. Row, column, text and the key that ended the edit all travel in this one
    // notice.
    ASSERT_EQ(grid.ends.size(), 1u);
    EXPECT_EQ(grid.ends[0].item.row, 2);
    EXPECT_EQ(grid.ends[0].item.col, 3);
    EXPECT_EQ(grid.ends[0].item.mask, GVIF_TEXT | GVIF_PARAM);
    EXPECT_EQ(grid.ends[0].item.lParam, VK_RETURN);
    EXPECT_EQ(grid.ends[0].hdr.idFrom, static_cast<UINT_PTR>(IDC_CELL));
    EXPECT_EQ(grid.ends[0].item.strText, L"4.57");
    session.pump();
    EXPECT_FALSE(::IsWindow(cellWnd));
}

TEST_F(EditExTest, EscapeInACellPutsTheTextBack) {
    RecordingGrid grid;
    ASSERT_TRUE(grid.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(10, 300, 390, 390), &dlg, IDC_GRID));
    auto* cell = new CInPlaceEditEx(&grid, CRect(5, 5, 100, 35), 0, IDC_CELL, 0, 1, L"old", 'n');
    const HWND cellWnd = cell->m_hWnd;
    // The starting key has to pass through the queue before it shows in the field.
    session.pump();
    EXPECT_EQ(text(*cell), L"n") << "the starting key replaces the text";
    session.window(&grid).press(VK_ESCAPE);
    ASSERT_EQ(grid.ends.size(), 1u);
    // The notice carries the text from before the edit, not the "n" that was showing, so a grid
    // that stores the notice's text restores the cell. The key in lParam still tells it that
    // Escape was used.
    EXPECT_EQ(grid.ends[0].item.strText, L"old");
    EXPECT_EQ(grid.ends[0].item.lParam, VK_ESCAPE);
    session.pump();
    EXPECT_FALSE(::IsWindow(cellWnd));
}

TEST_F(EditExTest, GridCellsWithAnEntryModeAreEditedWithTheEntryField) {
    CGridCtrl grid;
    ASSERT_TRUE(grid.Create(CRect(10, 300, 390, 390), &dlg, IDC_GRID));
    grid.SetRowCount(2);
    grid.SetColumnCount(2);
    grid.SetItemText(1, 1, L"4.5");
    // The entry mode is stored per cell, and it makes the grid create the entry field as the
    // editor for that cell.
    grid.SetItemEditEx(1, 1, EDITEX_KEYPAD);
    ASSERT_TRUE(grid.EditCell(1, 1, 1));
    session.pump();
    // The editor is found through the focus, and the cast proves its type. It must not be used
    // after Return is pressed, because that ends the edit.
    auto* editor = dynamic_cast<CInPlaceEditEx*>(CWnd::FromHandlePermanent(::GetFocus()));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetMode(), static_cast<UINT>(EDITEX_KEYPAD));
    session.window(&grid).type(L"7");
    session.window(&grid).press(VK_RETURN);
    session.pump();
    // With a real grid the end-of-edit notice is acted on, and the new text lands in the cell.
    EXPECT_EQ(grid.GetItemText(1, 1), L"4.57");
}

}  // namespace
