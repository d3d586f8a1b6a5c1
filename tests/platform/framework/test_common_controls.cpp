// Progress bars, sliders, tabs, list views, tree views, image lists and
// popup menus: what a tap and a call in code send, driven by the test driver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/Canvas.h"
#include "framework/CDialog.h"
#include "framework/CWinApp.h"
#include "framework/DDX.h"
#include "framework/TestDriver.h"
#include "framework/commonctrls.h"
#include "framework/controls.h"
#include "framework/input.h"
#include "framework/menu.h"

#include "TemplateItem.h"

namespace {

using kv::ui::DialogItem;
using kv::ui::DialogTemplate;
using kv::ui::test::Session;
using kv::ui::test::WindowDriver;

// Runs one modal dialog with a progress bar, slider, tabs, list view, tree and menu button, and
// checks what the parent hears when a finger, a key or a call in code changes a control. A dialog
// test hands its script to the session first and then calls DoModal, which runs the script while
// the dialog is up; the script's last act is a click on OK, which ends DoModal. The dialog writes
// what arrives into a log that the scripts read, clear and compare, and its flags let a script
// make it refuse a change. Answers to popup menus have to be queued before the menu opens, because
// opening one blocks until it is answered. The menu and image list tests at the end need no
// dialog.
enum : int {
    IDD_COMMON = 920,
    IDC_FIELD = 3001,
    IDC_PROGRESS = 3002,
    IDC_SLIDER = 3003,
    IDC_TABS = 3004,
    IDC_VIEW = 3005,
    IDC_TREE = 3006,
    IDC_MENU = 3007,
    ID_CMD_COPY = 40001,
    ID_CMD_PASTE = 40002,
    ID_CMD_DEEP = 40003,
    ID_CMD_OFF = 40004,
};

using kvtest::item;

// The edit is the first item with WS_TABSTOP, so it takes the opening focus. The list and tree
// tests lean on that: they expect a setfocus note from the first tap on their own control.
DialogTemplate common_template() {
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION;
    t.cx = 240;
    t.cy = 320;
    t.caption = L"Common";
    t.items = {
        item(L"EDIT", IDC_FIELD, L"", WS_TABSTOP | WS_BORDER, 5, 2, 100, 14),
        item(PROGRESS_CLASS, IDC_PROGRESS, L"", 0, 110, 2, 120, 12),
        item(TRACKBAR_CLASS, IDC_SLIDER, L"", WS_TABSTOP, 5, 20, 200, 16),
        item(WC_TABCONTROL, IDC_TABS, L"", WS_TABSTOP, 5, 40, 230, 30),
        item(WC_LISTVIEW, IDC_VIEW, L"", WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL, 5, 75, 230, 70),
        item(WC_TREEVIEW, IDC_TREE, L"", WS_TABSTOP | TVS_HASBUTTONS | TVS_LINESATROOT, 5, 150, 230, 100),
        item(L"BUTTON", IDC_MENU, L"Menu", WS_TABSTOP, 5, 255, 60, 18),
        item(L"BUTTON", IDOK, L"OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 5, 295, 60, 18),
        item(L"BUTTON", IDCANCEL, L"Cancel", WS_TABSTOP, 80, 295, 60, 18),
    };
    return t;
}

// Turns a notification code into the short name the tests compare. Codes of common controls are
// negative numbers held in a UINT, so an unlisted one is cast to int to stay readable: 0xFFFFFFFB
// gives "code-5".
std::string note_of(UINT code) {
    switch (code) {
    case TCN_SELCHANGING: return "tab-changing";
    case TCN_SELCHANGE: return "tab-change";
    case LVN_ITEMCHANGING: return "lv-changing";
    case LVN_ITEMCHANGED: return "lv-changed";
    case LVN_INSERTITEM: return "lv-insert";
    case LVN_DELETEITEM: return "lv-delete";
    case LVN_DELETEALLITEMS: return "lv-deleteall";
    case TVN_SELCHANGING: return "tv-changing";
    case TVN_SELCHANGED: return "tv-changed";
    case TVN_ITEMEXPANDING: return "tv-expanding";
    case TVN_ITEMEXPANDED: return "tv-expanded";
    case TVN_DELETEITEM: return "tv-delete";
    case NM_CLICK: return "click";
    case NM_SETFOCUS: return "setfocus";
    case NM_KILLFOCUS: return "killfocus";
    default: return "code" + std::to_string(static_cast<int>(code));
    }
}

// The dialog under test. It logs each WM_NOTIFY and WM_HSCROLL as it arrives, before deciding on
// it, so a refused change still leaves its note.
class CCommonDlg : public CDialog {
public:
    CCommonDlg() : CDialog(IDD_COMMON) {}
    // In order of arrival, as control id, colon and name: "3004:tab-changing", or "3003:h8" for a
    // slider message whose scroll code is 8.
    std::vector<std::string> notes;
    // While set, OnNotify answers TRUE to TCN_SELCHANGING and the old tab stays selected.
    bool refuseTabChange = false;
    // While set, closing a tree branch is refused; opening one still works.
    bool refuseCollapse = false;
    // What TrackPopupMenu returned for the last click on the menu button: a command id, or 0 when
    // the menu was dismissed.
    UINT menuAnswer = 0;
    // Counts the menu draw requests that reach the dialog. It stays 0 when a CMenu subclass draws
    // its own items, which a later test checks.
    int drawnMenuItems = 0;
    // Handles set in OnInitDialog, so they are null before DoModal has started the dialog and
    // stale once a test deletes the items.
    HTREEITEM survey = nullptr, points = nullptr, lines = nullptr, settings = nullptr;
    // Attached to its control by DoDataExchange, so it can be used only from a script that runs
    // inside DoModal.
    CProgressCtrl m_progress;

    // Picks out the notes of one control and strips their prefix. The colon is part of the prefix,
    // so id 300 would not match "3003:h1"; id 3003 gives "h1".
    std::vector<std::string> notes_from(int id) const {
        std::vector<std::string> out;
        const std::string p = std::to_string(id) + ":";
        for (const auto& n : notes)
            if (n.rfind(p, 0) == 0) out.push_back(n.substr(p.size()));
        return out;
    }

protected:
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, IDC_PROGRESS, m_progress); }
    BOOL OnInitDialog() override {
        // The base call comes first: it runs the data exchange that binds m_progress.
        CDialog::OnInitDialog();
        auto* tabs = static_cast<CTabCtrl*>(GetDlgItem(IDC_TABS));
        tabs->InsertItem(0, L"Points");
        tabs->InsertItem(1, L"Lines");
        tabs->InsertItem(2, L"Areas");
        auto* view = static_cast<CListCtrl*>(GetDlgItem(IDC_VIEW));
        view->InsertColumn(0, L"Name", LVCFMT_LEFT, 120);
        view->InsertColumn(1, L"Height", LVCFMT_RIGHT, 80);
        // Twelve rows, P1 to P12, with heights 100 to 111 and item data 1 to 12. Row index 10 is
        // thus "P11" with data 11, and it lies below the first page, so a tap on it needs
        // scrolling.
        for (int i = 0; i < 12; ++i) {
            const int at = view->InsertItem(i, (L"P" + std::to_wstring(i + 1)).c_str());
            view->SetItemText(at, 1, std::to_wstring(100 + i).c_str());
            // The sort callback receives item data, not row numbers or texts, so each row needs a
            // value that tells it apart.
            view->SetItemData(at, static_cast<DWORD_PTR>(i + 1));
        }
        auto* tree = static_cast<CTreeCtrl*>(GetDlgItem(IDC_TREE));
        // Two roots, with two children under Survey, make four items. Nothing is expanded here, so
        // Points and Lines start out hidden.
        survey = tree->InsertItem(L"Survey");
        points = tree->InsertItem(L"Points", survey);
        lines = tree->InsertItem(L"Lines", survey);
        settings = tree->InsertItem(L"Settings");
        // Filling the controls can send notifications of its own. Clearing the log last lets a
        // test start from an empty one.
        notes.clear();
        return TRUE;
    }
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        notes.push_back(std::to_string(hdr->idFrom) + ":" + note_of(hdr->code));
        // Two answers are needed: *pResult carries the refusal back to the control, and the TRUE
        // return says the message is dealt with, so the base class does not handle it as well.
        if (hdr->code == TCN_SELCHANGING && refuseTabChange) {
            *pResult = TRUE;
            return TRUE;
        }
        // The same code announces both opening and closing, so the action field has to be looked
        // at; otherwise the flag would keep branches from opening too.
        if (hdr->code == TVN_ITEMEXPANDING && refuseCollapse &&
            reinterpret_cast<NMTREEVIEW*>(lParam)->action == TVE_COLLAPSE) {
            *pResult = TRUE;
            return TRUE;
        }
        return CDialog::OnNotify(wParam, lParam, pResult);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // A horizontal slider reports through WM_HSCROLL, not WM_NOTIFY. Its window is in lParam
        // and the TB_ code in the low word of wParam. The message then goes on to the base class
        // below.
        if (message == WM_HSCROLL)
            notes.push_back(std::to_string(::GetDlgCtrlID(reinterpret_cast<HWND>(lParam))) + ":h" +
                            std::to_string(LOWORD(wParam)));
        // An owner-drawn menu item asks its owner for a size before the menu can be laid out.
        // Requests for anything but a menu fall through to the base class.
        if (message == WM_MEASUREITEM) {
            auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            if (mi->CtlType == ODT_MENU) {
                mi->itemWidth = 100;
                mi->itemHeight = 44;
                return TRUE;
            }
        }
        if (message == WM_DRAWITEM && reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->CtlType == ODT_MENU) {
            // Only counted, nothing is painted; TRUE reports the item as drawn.
            ++drawnMenuItems;
            return TRUE;
        }
        return CDialog::WindowProc(message, wParam, lParam);
    }
    // Builds the menu afresh for each click and blocks in TrackPopupMenu until it is answered.
    // TPM_RETURNCMD makes the chosen id the return value instead of a WM_COMMAND to the dialog.
    afx_msg void OnMenuButton() {
        CMenu menu;
        menu.CreatePopupMenu();
        menu.AppendMenu(MF_STRING, ID_CMD_COPY, L"Copy");
        menu.AppendMenu(MF_STRING | MF_GRAYED, ID_CMD_OFF, L"Off");
        menu.AppendMenu(MF_SEPARATOR);
        CMenu sub;
        sub.CreatePopupMenu();
        // For MF_OWNERDRAW the last argument is item data, not a string. The 7 is handed to the
        // measure and draw requests and must not be read as a pointer.
        sub.AppendMenu(MF_OWNERDRAW, ID_CMD_DEEP, reinterpret_cast<LPCTSTR>(7));
        // Detach gives the submenu's handle to the outer menu, which destroys it along with
        // itself. Without it the destructor of sub would destroy the handle as well.
        menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.Detach()), L"More");
        menu.AppendMenu(MF_STRING, ID_CMD_PASTE, L"Paste");
        CRect r;
        // TrackPopupMenu takes screen coordinates, which is what GetWindowRect gives; the menu
        // opens at the button's lower left corner.
        GetDlgItem(IDC_MENU)->GetWindowRect(&r);
        menuAnswer = static_cast<UINT>(menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD, r.left, r.bottom, this));
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCommonDlg, CDialog)
ON_BN_CLICKED(IDC_MENU, OnMenuButton)
END_MESSAGE_MAP()

class CommonControls : public ::testing::Test {
protected:
    // The dialog's constructor takes only the id IDD_COMMON, so the template must be registered
    // under it before a test calls DoModal.
    void SetUp() override { kv::ui::add_dialog_template(IDD_COMMON, common_template()); }
    void TearDown() override {
        kv::ui::remove_dialog_template(IDD_COMMON);
        kv::draw::release_font_caches();  // menus measure their texts
    }
    // Declared before session, so it is built first and destroyed last.
    CWinApp app;
    Session session;
};

TEST_F(CommonControls, ProgressAndSlider) {
    CCommonDlg dlg;
    session.on<CCommonDlg>([&](WindowDriver& d) {
        CProgressCtrl& p = dlg.m_progress;
        // StepIt, OffsetPos and SetPos all return the position before the call, so the checks
        // compare the old value with the result and the new one with GetPos.
        p.SetRange32(0, 50);
        p.SetStep(20);
        EXPECT_EQ(p.StepIt(), 0);
        EXPECT_EQ(p.StepIt(), 20);
        EXPECT_EQ(p.GetPos(), 40);
        // 40 + 20 is 60, which is 10 past the upper end of 50, so the position starts over at 10.
        p.StepIt();
        EXPECT_EQ(p.GetPos(), 10) << "past the end it starts over";
        // OffsetPos clamps where StepIt wraps: 10 + 100 becomes 50, not a remainder.
        EXPECT_EQ(p.OffsetPos(100), 10);
        EXPECT_EQ(p.GetPos(), 50) << "an offset stops at the end";
        // A position below the range is clamped as well: -5 becomes 0.
        EXPECT_EQ(p.SetPos(-5), 50);
        EXPECT_EQ(p.GetPos(), 0);
        int lo = -1, hi = -1;
        p.GetRange(lo, hi);
        EXPECT_EQ(lo, 0);
        EXPECT_EQ(hi, 50);

        auto* s = static_cast<CSliderCtrl*>(dlg.GetDlgItem(IDC_SLIDER));
        s->SetRange(0, 10);
        s->SetPos(2);
        EXPECT_TRUE(dlg.notes.empty()) << "set in code: quiet";
        // Moves the focus into the edit, so that the focus check after the slide shows that the
        // drag brought it to the slider.
        d.type(IDC_FIELD, L"a");
        d.slide(IDC_SLIDER, 7);
        EXPECT_EQ(s->GetPos(), 7);
        const auto n = dlg.notes_from(IDC_SLIDER);
        // How many notes a drag sends on its way is left open. Only the last two are fixed, with
        // at least one before them.
        ASSERT_GE(n.size(), 3u);
        EXPECT_EQ(n[n.size() - 2], "h" + std::to_string(TB_THUMBPOSITION));
        EXPECT_EQ(n.back(), "h" + std::to_string(TB_ENDTRACK));
        EXPECT_EQ(d.focus_id(), IDC_SLIDER);
        dlg.notes.clear();
        // One key press is a complete move: a line step from 7 to 8 and then the end of tracking,
        // with no thumb codes.
        d.press(VK_RIGHT);
        EXPECT_EQ(s->GetPos(), 8);
        EXPECT_EQ(dlg.notes_from(IDC_SLIDER),
                  (std::vector<std::string>{"h" + std::to_string(TB_LINEDOWN), "h" + std::to_string(TB_ENDTRACK)}));
        d.press(VK_END);
        EXPECT_EQ(s->GetPos(), 10);
        // Ends the modal loop. A script that left this out would leave DoModal below waiting.
        d.click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST_F(CommonControls, TabsAskBeforeChanging) {
    CCommonDlg dlg;
    session.on<CCommonDlg>([&](WindowDriver& d) {
        auto* tabs = static_cast<CTabCtrl*>(dlg.GetDlgItem(IDC_TABS));
        EXPECT_EQ(tabs->GetCurSel(), 0);
        // SetCurSel returns the index that was selected before, here 0, and sends the parent
        // nothing.
        EXPECT_EQ(tabs->SetCurSel(2), 0);
        EXPECT_TRUE(dlg.notes_from(IDC_TABS).empty());
        d.choose_tab(IDC_TABS, L"Lines");
        EXPECT_EQ(tabs->GetCurSel(), 1);
        auto n = dlg.notes_from(IDC_TABS);
        // Only the first two notes are compared; whatever the tap sends after the change does not
        // matter here.
        EXPECT_EQ(std::vector<std::string>(n.begin(), n.begin() + 2), (std::vector<std::string>{"tab-changing", "tab-change"}));
        // The parent is asked before the change, so its refusal leaves Lines selected and not
        // Points.
        dlg.refuseTabChange = true;
        d.choose_tab(IDC_TABS, L"Points");
        EXPECT_EQ(tabs->GetCurSel(), 1) << "the parent refused";
        // FALSE turns the control's outer rectangle into the page area below the tabs, so top
        // moves down; TRUE does the reverse and has to give back exactly the rectangle it started
        // from.
        CRect page(0, 0, 200, 150);
        tabs->AdjustRect(FALSE, &page);
        EXPECT_GT(page.top, 30);
        tabs->AdjustRect(TRUE, &page);
        EXPECT_EQ(page, CRect(0, 0, 200, 150));
        d.click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST_F(CommonControls, ListViewRowsSelectByTapAndInCode) {
    CCommonDlg dlg;
    session.on<CCommonDlg>([&](WindowDriver& d) {
        auto* view = static_cast<CListCtrl*>(dlg.GetDlgItem(IDC_VIEW));
        EXPECT_EQ(view->GetItemCount(), 12);
        EXPECT_EQ(view->GetItemText(3, 1), L"103");
        EXPECT_EQ(view->GetItemText(3, 5), L"") << "no such column";
        d.select_row(IDC_VIEW, L"P11");  // below the first page: scrolled to
        EXPECT_EQ(view->GetNextItem(-1, LVNI_SELECTED), 10);
        EXPECT_EQ(view->GetItemData(10), 11u);
        EXPECT_GT(view->GetTopIndex(), 0);
        const auto n = dlg.notes_from(IDC_VIEW);
        ASSERT_EQ(n.size(), 4u);
        // The focus arrives before the selection changes, and the click is reported last.
        EXPECT_EQ(n, (std::vector<std::string>{"setfocus", "lv-changing", "lv-changed", "click"}));

        dlg.notes.clear();
        d.select_row(IDC_VIEW, L"P2");
        EXPECT_EQ(view->GetSelectedCount(), 1u) << "the tap moves the one selection";
        EXPECT_EQ(view->GetNextItem(-1, LVNI_SELECTED), 1);
        // Down moves the single selection from row 1 to row 2, which stays selected for the next
        // step.
        d.press(VK_DOWN);
        EXPECT_EQ(view->GetNextItem(-1, LVNI_SELECTED), 2);

        // In code the parent hears of it too.
        dlg.notes.clear();
        // Selecting in code adds to what is selected: row 2 keeps its state and row 5 joins it, so
        // the count below is 2 although a tap would have moved the selection.
        view->SetItemState(5, LVIS_SELECTED, LVIS_SELECTED);
        EXPECT_EQ(dlg.notes_from(IDC_VIEW), (std::vector<std::string>{"lv-changing", "lv-changed"}));
        EXPECT_EQ(view->GetSelectedCount(), 2u);
        // Takes out P1, so P2 moves up to row 0 and eleven rows remain. Index 50 is out of range
        // and reports failure.
        EXPECT_TRUE(view->DeleteItem(0));
        EXPECT_FALSE(view->DeleteItem(50));
        EXPECT_EQ(view->GetItemText(0, 0), L"P2");
        // The callback compares item data, and b - a sorts it downwards, so the row with data 12,
        // "P12", comes first.
        view->SortItems([](LPARAM a, LPARAM b, LPARAM) { return static_cast<int>(b - a); }, 0);
        EXPECT_EQ(view->GetItemText(0, 0), L"P12");
        dlg.notes.clear();
        view->DeleteAllItems();
        EXPECT_EQ(view->GetItemCount(), 0);
        EXPECT_EQ(dlg.notes_from(IDC_VIEW).front(), "lv-deleteall");
        // Eleven rows were left, so one lv-deleteall and eleven lv-delete notes make twelve.
        EXPECT_EQ(dlg.notes_from(IDC_VIEW).size(), 12u) << "then each item";
        d.click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST_F(CommonControls, TreeItemsOpenAndSelect) {
    CCommonDlg dlg;
    session.on<CCommonDlg>([&](WindowDriver& d) {
        auto* tree = static_cast<CTreeCtrl*>(dlg.GetDlgItem(IDC_TREE));
        EXPECT_EQ(tree->GetCount(), 4u);
        EXPECT_EQ(tree->GetChildItem(dlg.survey), dlg.points);
        EXPECT_EQ(tree->GetNextSiblingItem(dlg.points), dlg.lines);
        EXPECT_EQ(tree->GetParentItem(dlg.lines), dlg.survey);
        CRect r;
        EXPECT_FALSE(tree->GetItemRect(dlg.lines, &r, TRUE)) << "inside a closed branch";

        // Walks the path by taps: it opens Survey first, then taps Lines. That is why two clicks
        // are logged, one after the expansion and one after the selection.
        d.select_tree_item(IDC_TREE, {L"Survey", L"Lines"});
        EXPECT_EQ(tree->GetSelectedItem(), dlg.lines);
        EXPECT_TRUE(tree->GetItemState(dlg.survey, TVIS_EXPANDED));
        const auto n = dlg.notes_from(IDC_TREE);
        EXPECT_EQ(n, (std::vector<std::string>{"setfocus", "tv-expanding", "tv-expanded", "click", "tv-changing",
                                                "tv-changed", "click"}));
        // Left goes to the parent, then closes it (unless the parent refuses).
        d.press(VK_LEFT);
        EXPECT_EQ(tree->GetSelectedItem(), dlg.survey);
        // The selection is on Survey by now, so the next Left tries to close it and OnNotify turns
        // that down.
        dlg.refuseCollapse = true;
        d.press(VK_LEFT);
        EXPECT_TRUE(tree->GetItemState(dlg.survey, TVIS_EXPANDED));
        dlg.refuseCollapse = false;
        // Closing the branch in code moves the selection out of it, quietly
        // for the expansion.
        tree->SelectItem(dlg.points);
        // Selecting Points sent notes of its own; they are dropped so that only those of the
        // collapse are compared.
        dlg.notes.clear();
        tree->Expand(dlg.survey, TVE_COLLAPSE);
        EXPECT_EQ(tree->GetSelectedItem(), dlg.survey);
        // No tv-expanding or tv-expanded here: Expand called in code is silent. The two notes come
        // from the selection moving up to Survey, as Points is hidden.
        EXPECT_EQ(dlg.notes_from(IDC_TREE), (std::vector<std::string>{"tv-changing", "tv-changed"}));
        // A deleted item's handle is refused afterwards.
        HTREEITEM gone = dlg.points;
        EXPECT_TRUE(tree->DeleteItem(gone));
        EXPECT_FALSE(tree->DeleteItem(gone));
        EXPECT_EQ(tree->GetItemText(gone), L"");
        EXPECT_FALSE(tree->SelectItem(gone));
        tree->DeleteAllItems();
        EXPECT_EQ(tree->GetCount(), 0u);
        EXPECT_EQ(tree->GetSelectedItem(), nullptr);
        d.click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST_F(CommonControls, PopupMenuReturnsTheChosenCommand) {
    CCommonDlg dlg;
    session.on<CCommonDlg>([&](WindowDriver& d) {
        // Queued before the click, because d.click does not return until the menu it opens has
        // been answered.
        session.on_menu([&](WindowDriver& m) {
            // The separator does not appear among the texts, while the grayed row does.
            EXPECT_EQ(m.menu_texts(), (std::vector<CString>{L"Copy", L"Off", L"More", L"Paste"}));
            m.choose_command(ID_CMD_PASTE);
        });
        d.click(IDC_MENU);
        EXPECT_EQ(dlg.menuAnswer, static_cast<UINT>(ID_CMD_PASTE));

        // A command in a submenu whose item the owner draws.
        session.on_menu_command(ID_CMD_DEEP);
        d.click(IDC_MENU);
        EXPECT_EQ(dlg.menuAnswer, static_cast<UINT>(ID_CMD_DEEP));
        EXPECT_GE(dlg.drawnMenuItems, 1);

        // Dismissed: nothing chosen.
        session.on_menu_command(0);
        d.click(IDC_MENU);
        // The previous click left ID_CMD_DEEP in menuAnswer, so a 0 shows that the dismissal
        // itself was returned.
        EXPECT_EQ(dlg.menuAnswer, 0u);
        EXPECT_TRUE(d.exists());
        d.click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

// A menu that draws its own items in a larger size, with its texts as data.
class CTouchMenu : public CMenu {
public:
    // Number of size requests; one per item is expected.
    int measured = 0;
    // The texts in the order they were painted. An item painted again is added again, so tests
    // check for a minimum.
    std::vector<std::wstring> drawn;
    // Sizes a row from its text, 10 units per character: "Station" gets 70 and "Backsight" 90. The
    // item data must therefore point to a string that ends in zero.
    void MeasureItem(LPMEASUREITEMSTRUCT mi) override {
        ++measured;
        mi->itemHeight = 30;
        mi->itemWidth = 10 * static_cast<UINT>(std::wcslen(reinterpret_cast<const wchar_t*>(mi->itemData)));
    }
    void DrawItem(LPDRAWITEMSTRUCT di) override {
        EXPECT_EQ(di->rcItem.bottom - di->rcItem.top, 30);
        CDC dc;
        // The device context belongs to the menu and is only borrowed. Without the Detach below,
        // the destructor of dc would delete it.
        dc.Attach(di->hDC);
        dc.FillSolidRect(&di->rcItem, GetSysColor((di->itemState & ODS_SELECTED) ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
        dc.Detach();
        drawn.push_back(reinterpret_cast<const wchar_t*>(di->itemData));
    }
};

// A menu opened by a press (a tap on the map offering the points near it)
// opens under the finger: the lift of that same tap chooses nothing, and the
// menu waits for a tap of its own.
TEST_F(CommonControls, TheLiftOfTheTapThatOpenedAMenuChoosesNothing) {
    CCommonDlg dlg;
    session.on<CCommonDlg>([&](WindowDriver& d) {
        CMenu menu;
        ASSERT_TRUE(menu.CreatePopupMenu());
        menu.AppendMenu(MF_STRING, 7, L"First");
        menu.AppendMenu(MF_STRING, 8, L"Second");
        // The finger goes down on the dialog; the menu then opens with its
        // first row under it, and the lift waits in the queue.
        CRect field = d.rect(IDC_MENU);
        ::ClientToScreen(d.hwnd(), reinterpret_cast<POINT*>(&field.left));
        const POINT finger{field.left + 80, field.top + 5};
        kv::ui::post_mouse_input(WM_LBUTTONDOWN, MK_LBUTTON, finger);
        // Delivers the press before the menu opens, so the key state already shows the finger as
        // down.
        session.pump();
        ASSERT_LT(::GetKeyState(VK_LBUTTON), 0) << "the finger is down";
        // Moved by only 4 pixels, the lift still falls on the first row. Nothing is pumped after
        // it, so it is the menu's own loop that receives it.
        kv::ui::post_mouse_input(WM_LBUTTONUP, 0, POINT{finger.x + 4, finger.y + 4});
        bool waited = false;
        session.on_menu([&](WindowDriver& m) {
            waited = true;
            m.choose_command(8);
        });
        // 8 can only come from the queued choice; 7 would mean that the lift had picked the row
        // under the finger.
        EXPECT_EQ(menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, finger.x, finger.y, &dlg), 8);
        EXPECT_TRUE(waited) << "the lift chose a row";
        d.click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST_F(CommonControls, OwnerDrawnMenuMeasuresAndDrawsThroughItsObject) {
    CCommonDlg dlg;
    session.on<CCommonDlg>([&](WindowDriver& d) {
        CTouchMenu menu;
        ASSERT_TRUE(menu.CreatePopupMenu());
        // The menu keeps just the pointers as item data, so the strings must outlive it.
        static const wchar_t* texts[] = {L"Station", L"Backsight"};
        menu.AppendMenu(MF_OWNERDRAW, 7, reinterpret_cast<LPCTSTR>(texts[0]));
        menu.AppendMenu(MF_OWNERDRAW, 8, reinterpret_cast<LPCTSTR>(texts[1]));
        session.on_menu_command(8);
        CRect r = d.rect(IDC_MENU);
        ::ClientToScreen(d.hwnd(), reinterpret_cast<POINT*>(&r.left));
        EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, r.left, r.top, &dlg), 8);
        EXPECT_EQ(menu.measured, 2);
        EXPECT_GE(menu.drawn.size(), 2u);
        EXPECT_EQ(dlg.drawnMenuItems, 0) << "the menu object drew them, not the owner";
        d.click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST(Menus, BuildFindAndOwnSubmenus) {
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    // A bare handle with no CMenu around it: once appended it belongs to menu, as the checks after
    // DestroyMenu show.
    HMENU sub = ::CreatePopupMenu();
    ::AppendMenu(sub, MF_STRING, 11, L"Inner");
    menu.AppendMenu(MF_STRING, 10, L"Outer");
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub), L"Sub");
    EXPECT_EQ(menu.GetMenuItemCount(), 2u);
    // An item that opens a submenu has no command id, and -1 is returned in its place.
    EXPECT_EQ(menu.GetMenuItemID(1), 0xFFFFFFFFu) << "a popup item";
    EXPECT_EQ(menu.GetSubMenu(1)->m_hMenu, sub);
    CString s;
    menu.GetMenuString(11, s, MF_BYCOMMAND);
    EXPECT_EQ(s, L"Inner") << "found inside the submenu";
    // The return value is the state before the call, so 0 means the item was enabled until now.
    // CheckMenuItem below reports the old state in the same way.
    EXPECT_EQ(menu.EnableMenuItem(11, MF_GRAYED), 0u);
    EXPECT_EQ(menu.GetMenuState(11, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
    EXPECT_EQ(menu.CheckMenuItem(10, MF_CHECKED), 0u);
    EXPECT_EQ(menu.GetMenuState(99, MF_BYCOMMAND), 0xFFFFFFFFu);
    // The first argument is a command id, not a position: the new item goes in front of command 10
    // and so becomes item 0.
    EXPECT_TRUE(menu.InsertMenu(10, MF_STRING, 9, L"First"));
    EXPECT_EQ(menu.GetMenuItemID(0), 9u);
    // A popup item needs a real menu handle, so a number that is not one is turned away.
    EXPECT_FALSE(menu.AppendMenu(MF_POPUP, 12345, L"Not a menu"));
    // Kept aside because the CMenu no longer holds the handle after DestroyMenu.
    HMENU held = menu.m_hMenu;
    menu.DestroyMenu();
    EXPECT_FALSE(::IsMenu(held));
    EXPECT_FALSE(::IsMenu(sub)) << "the submenu went with its menu";
    EXPECT_EQ(::GetMenuItemCount(sub), -1);
}

TEST(ImageLists, CutMaskAndDraw) {
    CImageList il;
    ASSERT_TRUE(il.Create(4, 4, ILC_COLOR24 | ILC_MASK, 2, 2));
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
    CBitmap strip;
    // 8 by 4 pixels hold two 4 by 4 images side by side, so a single Add puts in both.
    ASSERT_TRUE(strip.CreateCompatibleBitmap(&mem, 8, 4));
    CBitmap* old = mem.SelectObject(&strip);
    mem.FillSolidRect(0, 0, 8, 4, RGB(255, 0, 255));  // the mask colour
    // The only opaque part of image 0 is this 2 by 2 block; its outer ring stays in the mask
    // colour.
    mem.FillSolidRect(1, 1, 2, 2, RGB(10, 20, 30));
    mem.FillSolidRect(4, 0, 4, 4, RGB(200, 0, 0));
    // A bitmap should not be selected into a device context while the image list reads it, so it
    // is taken out before Add.
    mem.SelectObject(old);
    EXPECT_EQ(il.Add(&strip, RGB(255, 0, 255)), 0);
    EXPECT_EQ(il.GetImageCount(), 2);

    CBitmap target;
    ASSERT_TRUE(target.CreateCompatibleBitmap(&mem, 10, 10));
    old = mem.SelectObject(&target);
    mem.FillSolidRect(0, 0, 10, 10, RGB(0, 255, 0));
    // Drawn at (2, 2), the image's masked corner falls on (2, 2) and its opaque pixel (1, 1) on
    // (3, 3), the two points read below.
    EXPECT_TRUE(il.Draw(&mem, 0, CPoint(2, 2), ILD_TRANSPARENT));
    EXPECT_EQ(mem.GetPixel(2, 2), RGB(0, 255, 0)) << "masked pixels leave the background";
    EXPECT_EQ(mem.GetPixel(3, 3), RGB(10, 20, 30));
    // Image 1 is opaque all over; its last pixel (3, 3) lands on (9, 9), the target's corner.
    EXPECT_TRUE(il.Draw(&mem, 1, CPoint(6, 6), ILD_NORMAL));
    EXPECT_EQ(mem.GetPixel(9, 9), RGB(200, 0, 0));
    // Two images have the indices 0 and 1, so 2 is out of range and the call reports failure.
    EXPECT_FALSE(il.Draw(&mem, 2, CPoint(0, 0), ILD_NORMAL));
    mem.SelectObject(old);
    EXPECT_TRUE(il.Remove(0));
    EXPECT_EQ(il.GetImageCount(), 1);
}

}  // namespace
