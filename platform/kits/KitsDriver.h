// The test driver's actions on the kits, acting as a person would: taps at
// the places the kits draw their parts, keys typed into what has the focus.
#pragma once

#include "framework/TestDriver.h"

class CProgressWnd;
class CCeButtonST;
class CGridCtrl;
class COptionTree;
class COptionTreeItem;

namespace kv::kits::test {

using kv::ui::test::Session;

// Presses the progress window's cancel button.
void press_cancel(Session& session, CProgressWnd& progress);
// Taps the button at its centre.
void click_button(Session& session, CCeButtonST& button);

// Taps a cell (row, column from 0, fixed ones included), scrolling it into
// view first; a header cell of a sortable grid sorts.
void click_cell(Session& session, CGridCtrl& grid, int row, int col);
void double_click_cell(Session& session, CGridCtrl& grid, int row, int col);
// Taps an editable cell, types the text over its content and presses Enter.
void edit_cell(Session& session, CGridCtrl& grid, int row, int col, const CString& text);
// Opens a combo cell's list and taps the entry with that text; fails the
// session when the entry is not offered.
void choose_combo_cell(Session& session, CGridCtrl& grid, int row, int col, const CString& entry);
// Taps a check cell's box.
void toggle_check_cell(Session& session, CGridCtrl& grid, int row, int col);

// Taps an item's row (its label side).
void click_item(Session& session, COptionTree& tree, COptionTreeItem* item);
// Taps an edit item, types the text over its value and presses Enter.
void edit_item(Session& session, COptionTree& tree, COptionTreeItem* item, const CString& text);
// Opens a choice list item and taps the entry with that text.
void choose_item(Session& session, COptionTree& tree, COptionTreeItem* item, const CString& entry);
// Taps a check-box item's box.
void toggle_item(Session& session, COptionTree& tree, COptionTreeItem* item);

}  // namespace kv::kits::test
