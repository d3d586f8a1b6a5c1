// The driver's kit actions: each finds where the kit draws the part and taps
// there through the framework's driver, so hit-testing is exercised too.
#include "kits/KitsDriver.h"

#include "kits/CCeButtonST.h"
#include "kits/CGridCtrl.h"
#include "kits/COptionTree.h"
#include "kits/CProgressWnd.h"
#include "framework/winctrl.h"

#include <algorithm>
#include <string>

namespace kv::kits::test {

// The button is reached by its control id, so no rectangle is needed here.
void press_cancel(Session& session, CProgressWnd& progress) { session.window(&progress).click(IDCANCEL); }

void click_button(Session& session, CCeButtonST& button) {
    CRect rc;
    // A client rectangle starts at 0,0, so its centre is already in the client coordinates the tap
    // takes.
    button.GetClientRect(&rc);
    session.window(&button).tap(rc.CenterPoint().x, rc.CenterPoint().y);
}

namespace {
// The rectangle must be in wnd's client coordinates. Emptiness is not tested here: 0,0,0,0 would
// tap the point 0,0.
void tap_at(Session& session, CWnd& wnd, const CRect& rc) {
    session.window(&wnd).tap(rc.CenterPoint().x, rc.CenterPoint().y);
}
// Replaces what the focused editor holds with the text and presses Enter.
void type_over(Session& session, CWnd& owner, const CString& text) {
    HWND focus = ::GetFocus();
    // IsChild is false for the owner itself, so focus resting on the grid or tree counts as no
    // editor. Without this test the text would go to whatever holds the focus.
    if (!focus || !::IsChild(owner.m_hWnd, focus)) {
        session.fail("no editor opened in " + Session::demangle(typeid(owner).name()));
        return;
    }
    ::SendMessage(focus, EM_SETSEL, 0, -1);
    // The whole content is selected by now, so the first character typed replaces it.
    session.window(&owner).type(text);
    session.window(&owner).press(VK_RETURN);
}
// Gives the value side or the whole row of an item, scrolled into view if need be. An empty result
// means the session has already been failed, so callers just return.
CRect shown_rect(Session& session, COptionTree& tree, COptionTreeItem* item, bool value) {
    if (!tree.Contains(item)) {
        session.fail("the item is not in the tree");
        return CRect(0, 0, 0, 0);
    }
    CRect rc = value ? tree.GetValueRect(item) : tree.GetItemRect(item);
    CRect client;
    tree.GetClientRect(&client);
    // A partly cut row counts as out of view too: in a client area 200 high, a row from 190 to 210
    // is scrolled, since its centre lies on the edge.
    if (rc.IsRectEmpty() || rc.top < 0 || rc.bottom > client.bottom) {
        tree.EnsureVisible(item);
        session.pump();
        // Scrolling moves the rows, so the earlier rectangle no longer holds.
        rc = value ? tree.GetValueRect(item) : tree.GetItemRect(item);
    }
    if (rc.IsRectEmpty()) session.fail("the item is hidden: " + Session::narrow(item->GetLabelText()));
    return rc;
}
}  // namespace

namespace {
// Same contract as shown_rect: an empty rectangle comes back only after the session was failed.
CRect cell_rect(Session& session, CGridCtrl& grid, int row, int col) {
    if (!grid.IsValid(row, col)) {
        session.fail("no cell " + std::to_string(row) + "," + std::to_string(col) + " in the grid");
        return CRect(0, 0, 0, 0);
    }
    CRect rc;
    // A false return is first taken as scrolled out of view; only a second one, after scrolling,
    // is an error.
    if (!grid.GetCellRect(row, col, &rc)) {
        grid.EnsureVisible(row, col);
        session.pump();
        if (!grid.GetCellRect(row, col, &rc)) {
            session.fail("cell " + std::to_string(row) + "," + std::to_string(col) + " cannot be shown");
            return CRect(0, 0, 0, 0);
        }
    }
    return rc;
}
}  // namespace

void click_cell(Session& session, CGridCtrl& grid, int row, int col) {
    const CRect rc = cell_rect(session, grid, row, col);
    if (!rc.IsRectEmpty()) tap_at(session, grid, rc);
}

void double_click_cell(Session& session, CGridCtrl& grid, int row, int col) {
    const CRect rc = cell_rect(session, grid, row, col);
    if (rc.IsRectEmpty()) return;
    const CPoint p = rc.CenterPoint();
    // x goes in the low word and y in the high word: 30,12 becomes 0x000C001E.
    const LPARAM at = MAKELPARAM(p.x, p.y);
    // Down, up, the second down as a double-click, up: as the window layer
    // reports two quick taps.
    grid.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    grid.SendMessage(WM_LBUTTONUP, 0, at);
    grid.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    grid.SendMessage(WM_LBUTTONUP, 0, at);
    // SendMessage has run the handlers directly; this lets through what they posted.
    session.pump();
}

void edit_cell(Session& session, CGridCtrl& grid, int row, int col, const CString& text) {
    const CRect rc = cell_rect(session, grid, row, col);
    if (rc.IsRectEmpty()) return;
    // The first tap selects, the second on the focus cell edits.
    if (grid.GetFocusCell() != CCellID(row, col)) tap_at(session, grid, rc);
    // The rectangle is asked for again because the first tap may have moved the cell.
    tap_at(session, grid, cell_rect(session, grid, row, col));
    if (!grid.IsEditing()) {
        session.fail("cell " + std::to_string(row) + "," + std::to_string(col) + " is not editable");
        return;
    }
    type_over(session, grid, text);
}

void choose_combo_cell(Session& session, CGridCtrl& grid, int row, int col, const CString& entry) {
    const CRect rc = cell_rect(session, grid, row, col);
    if (rc.IsRectEmpty()) return;
    tap_at(session, grid, rc);
    auto* combo = dynamic_cast<CGridCellCombo*>(grid.GetCell(row, col));
    // The open list must belong to this very cell, or the tap below would land in another cell's
    // list.
    if (!combo || grid.GetDroppedCell() != CCellID(row, col)) {
        session.fail("no list opened on cell " + std::to_string(row) + "," + std::to_string(col));
        return;
    }
    const auto& options = combo->GetOptions();
    const auto it = std::find(options.begin(), options.end(), entry);
    if (it == options.end()) {
        session.fail("the cell's list does not offer " + Session::narrow(entry));
        return;
    }
    // The position in the options is the line number in the list: the third entry gives 2. Of
    // equal entries the first is taken.
    tap_at(session, grid, grid.GetDropLineRect(static_cast<int>(it - options.begin())));
}

void toggle_check_cell(Session& session, CGridCtrl& grid, int row, int col) {
    // Called for its check and its scrolling; the box is located afterwards, at the cell's final
    // place.
    if (cell_rect(session, grid, row, col).IsRectEmpty()) return;
    tap_at(session, grid, grid.GetCheckRect(row, col));
}

void click_item(Session& session, COptionTree& tree, COptionTreeItem* item) {
    CRect rc = shown_rect(session, tree, item, false);
    if (rc.IsRectEmpty()) return;
    // The label side, right of the expander.
    const CRect value = tree.GetValueRect(item);
    rc.right = value.left - 1;
    // A strip 20 wide ending just before the value column: with value.left at 120 it runs from 99
    // to 119 and the tap falls at x 109.
    rc.left = rc.right - 20;
    tap_at(session, tree, rc);
}

void edit_item(Session& session, COptionTree& tree, COptionTreeItem* item, const CString& text) {
    const CRect rc = shown_rect(session, tree, item, true);
    if (rc.IsRectEmpty()) return;
    // One tap has to open the editor here, unlike a grid cell; type_over fails the session if none
    // has the focus.
    tap_at(session, tree, rc);
    type_over(session, tree, text);
}

void choose_item(Session& session, COptionTree& tree, COptionTreeItem* item, const CString& entry) {
    const CRect rc = shown_rect(session, tree, item, true);
    if (rc.IsRectEmpty()) return;
    tap_at(session, tree, rc);
    auto* combo = dynamic_cast<COptionTreeItemComboBox*>(item);
    // Covers both an item of another kind and a list that did not open or belongs to another item.
    if (!combo || tree.GetDroppedItem() != combo) {
        session.fail("no choice list opened for " + Session::narrow(item->GetLabelText()));
        return;
    }
    const int i = combo->FindStringExact(entry);
    if (i < 0) {
        session.fail("the list does not offer " + Session::narrow(entry));
        return;
    }
    tap_at(session, tree, tree.GetDropLineRect(i));
}

void toggle_item(Session& session, COptionTree& tree, COptionTreeItem* item) {
    const CRect rc = shown_rect(session, tree, item, true);
    if (rc.IsRectEmpty()) return;
    // Measured from the left edge of the value side, not its centre: with rc.left at 120 the tap
    // is at x 137, however wide the column is.
    session.window(&tree).tap(rc.left + 6 + 11, rc.CenterPoint().y);
}

}  // namespace kv::kits::test
