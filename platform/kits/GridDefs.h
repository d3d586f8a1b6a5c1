// Records and codes shared by the grid, its in-place editors and the
// property tree: cell items, their masks and states, and the notifications.
#pragma once

#include <functional>

#include "core/CString.h"
#include "framework/CWnd.h"

// Codes of the list and combo controls the kits' lists answer with.
#ifndef CB_ERR
#define CB_ERR (-1)
#endif
#ifndef CBS_DROPDOWN
#define CBS_DROPDOWN 0x0002L
#endif
#ifndef CBS_DROPDOWNLIST
#define CBS_DROPDOWNLIST 0x0003L
#endif

#ifndef CLR_DEFAULT
#define CLR_DEFAULT 0xFF000000u
#endif

// Item masks: which members of a GV_ITEM count.
#define GVIF_TEXT 0x0001u
#define GVIF_IMAGE 0x0002u
#define GVIF_PARAM 0x0004u
#define GVIF_STATE 0x0008u
#define GVIF_BKCLR 0x0010u
#define GVIF_FGCLR 0x0020u
#define GVIF_FORMAT 0x0040u
#define GVIF_FONT 0x0080u
#define GVIF_MARGIN 0x0100u
#define GVIF_ALL (GVIF_TEXT | GVIF_IMAGE | GVIF_PARAM | GVIF_STATE | GVIF_BKCLR | GVIF_FGCLR | GVIF_FORMAT | GVIF_MARGIN)

// Cell states.
#define GVIS_FOCUSED 0x0001u
#define GVIS_SELECTED 0x0002u
#define GVIS_DROPHILITED 0x0004u
#define GVIS_READONLY 0x0008u
#define GVIS_FIXED 0x0010u
#define GVIS_FIXEDROW 0x0020u
#define GVIS_FIXEDCOL 0x0040u
#define GVIS_MODIFIED 0x0080u
// Sort marks of a header cell, and a mark the program puts on a cell.
#define GVIS_SORTASC 0x0100u
#define GVIS_SORTDESC 0x0200u
#define GVIS_MARKED 0x0400u

// Grid lines.
#define GVL_NONE 0
#define GVL_HORZ 1
#define GVL_VERT 2
#define GVL_BOTH 3

// Notifications to the grid's parent (WM_NOTIFY, NM_GRIDVIEW or GV_DISPINFO).
#define GVN_BEGINDRAG (0u - 93u)
#define GVN_BEGINLABELEDIT (0u - 175u)
#define GVN_ENDLABELEDIT (0u - 176u)
#define GVN_SELCHANGING (0u - 200u)
#define GVN_SELCHANGED (0u - 201u)
#define GVN_GETDISPINFO (0u - 177u)
#define GVN_COLUMNCLICK (0u - 108u)

// A cell's contents and look.
struct GV_ITEM {
    int row = 0;
    int col = 0;
    UINT mask = 0;
    UINT nState = 0;
    UINT nFormat = 0;  // DT_ flags
    int iImage = -1;   // index in the grid's image list, -1 none
    COLORREF crBkClr = CLR_DEFAULT;
    COLORREF crFgClr = CLR_DEFAULT;
    LPARAM lParam = 0;
    UINT nMargin = 0;  // pixels
    CString strText;
};

struct GV_DISPINFO {
    NMHDR hdr{};
    GV_ITEM item;
};

struct NM_GRIDVIEW {
    NMHDR hdr{};
    int iRow = -1;
    int iColumn = -1;
};

namespace kv::kits {

// Makes the editor of a cell or tree entry: the parent (grid or tree), the
// cell's rectangle (parent pixels), extra edit styles (alignment), control
// id, row and column, the text, the character that started the edit (1: a
// tap) and the entry mode the owner set (0 for plain). The editor shows the
// text, takes the focus and, when done, sends its parent WM_NOTIFY with a
// GV_DISPINFO of code GVN_ENDLABELEDIT (mask GVIF_TEXT | GVIF_PARAM, the
// final text, the exit key in lParam), then closes and deletes itself.
using InPlaceEditFactory = std::function<CWnd*(CWnd* pParent, const CRect& rect, DWORD dwStyle, UINT nID, int nRow,
                                               int nColumn, const CString& sInitText, UINT nFirstChar, int nMode)>;

// The program's editor, used for cells and entries with a non-zero entry
// mode; none set: the plain editor serves them too. Returns the previous.
InPlaceEditFactory set_inplace_edit_factory(InPlaceEditFactory factory);
const InPlaceEditFactory& inplace_edit_factory();

}  // namespace kv::kits
