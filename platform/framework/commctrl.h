// Styles, messages, structures and notifications of the common controls:
// progress bars, sliders, tabs, list views, tree views and image lists.
#pragma once

#include "draw/wingdi.h"
#include "framework/winctrl.h"

// Window creation finds a control by these names, so register_common_controls has to run before
// the first window of such a class is made.
#define PROGRESS_CLASS L"msctls_progress32"
#define TRACKBAR_CLASS L"msctls_trackbar32"
#define WC_TABCONTROL L"SysTabControl32"
#define WC_LISTVIEW L"SysListView32"
#define WC_TREEVIEW L"SysTreeView32"

// An opaque handle: the struct behind it is defined in common_controls.cpp, so other code can only
// pass the pointer to the ImageList calls or to a control.
typedef struct _IMAGELIST* HIMAGELIST;

// ---------------------------------------------------------------------------
// Progress bars.
#define PBS_SMOOTH 0x01
// The bar then fills from the bottom edge upwards instead of from left to right.
#define PBS_VERTICAL 0x04
// Both ends travel in lParam, low end in the low word, and are read as unsigned 16-bit values. A
// negative or larger range needs PBM_SETRANGE32, which takes the low end in wParam and the high
// end in lParam.
#define PBM_SETRANGE (WM_USER + 1)
#define PBM_SETPOS (WM_USER + 2)
// Adds wParam to the position and stops at the ends of the range, whereas PBM_STEPIT wraps round
// when it passes the high end.
#define PBM_DELTAPOS (WM_USER + 3)
#define PBM_SETSTEP (WM_USER + 4)
#define PBM_STEPIT (WM_USER + 5)
#define PBM_SETRANGE32 (WM_USER + 6)
// The result is the low end for a non-zero wParam and the high end for zero. A PBRANGE passed in
// lParam receives both, and may be null.
#define PBM_GETRANGE (WM_USER + 7)
#define PBM_GETPOS (WM_USER + 8)
typedef struct {
    int iLow;
    int iHigh;
} PBRANGE, *PPBRANGE;

// ---------------------------------------------------------------------------
// Sliders (track bars). They notify their parent with WM_HSCROLL or
// WM_VSCROLL and these codes.
#define TBS_AUTOTICKS 0x0001
#define TBS_VERT 0x0002
// Zero, so it can't be tested with &; a slider is horizontal when TBS_VERT is absent.
#define TBS_HORZ 0x0000
#define TBS_NOTICKS 0x0010
// The code is the low word of wParam and the position the high word, which leaves 16 bits for the
// position. TBM_GETPOS returns the whole value.
#define TB_LINEUP 0
#define TB_LINEDOWN 1
#define TB_PAGEUP 2
#define TB_PAGEDOWN 3
#define TB_THUMBPOSITION 4
#define TB_THUMBTRACK 5
#define TB_TOP 6
#define TB_BOTTOM 7
// Follows every other code except TB_THUMBTRACK and carries position 0, so a parent must not take
// the position from it.
#define TB_ENDTRACK 8
#define TBM_GETPOS (WM_USER)
#define TBM_GETRANGEMIN (WM_USER + 1)
#define TBM_GETRANGEMAX (WM_USER + 2)
// For this message and the range setters, wParam says whether to repaint at once and the new value
// is in lParam.
#define TBM_SETPOS (WM_USER + 5)
// The two words of lParam are signed here, so each end can run from -32768 to 32767. Setting any
// end also resets the page size, so TBM_SETPAGESIZE belongs after it.
#define TBM_SETRANGE (WM_USER + 6)
#define TBM_SETRANGEMIN (WM_USER + 7)
#define TBM_SETRANGEMAX (WM_USER + 8)
#define TBM_SETPAGESIZE (WM_USER + 21)
#define TBM_GETPAGESIZE (WM_USER + 22)
#define TBM_SETLINESIZE (WM_USER + 23)
#define TBM_GETLINESIZE (WM_USER + 24)
#define TBM_SETTICFREQ (WM_USER + 20)

// ---------------------------------------------------------------------------
// Tabs.
#define TCS_TABS 0x0000
#define TCS_BUTTONS 0x0100
#define TCS_MULTILINE 0x0200
#define TCS_FIXEDWIDTH 0x0400
// A click still changes the tab but leaves the keyboard focus where it was.
#define TCS_FOCUSNEVER 0x8000
// These bits go in TCITEM.mask and name the fields that take part in a call; the other fields are
// neither read nor written.
#define TCIF_TEXT 0x0001
#define TCIF_IMAGE 0x0002
#define TCIF_PARAM 0x0008
#define TCM_FIRST 0x1300
#define TCM_GETIMAGELIST (TCM_FIRST + 2)
#define TCM_SETIMAGELIST (TCM_FIRST + 3)
#define TCM_GETITEMCOUNT (TCM_FIRST + 4)
#define TCM_GETITEM (TCM_FIRST + 60)
#define TCM_SETITEM (TCM_FIRST + 61)
#define TCM_INSERTITEM (TCM_FIRST + 62)
#define TCM_DELETEITEM (TCM_FIRST + 8)
#define TCM_DELETEALLITEMS (TCM_FIRST + 9)
#define TCM_GETITEMRECT (TCM_FIRST + 10)
#define TCM_GETCURSEL (TCM_FIRST + 11)
#define TCM_SETCURSEL (TCM_FIRST + 12)
#define TCM_ADJUSTRECT (TCM_FIRST + 40)
// Notification codes count down from zero in unsigned arithmetic: TCN_SELCHANGE is 0u - 551u,
// which wraps to 4294966745. Each control starts at its own base, so one WM_NOTIFY handler can
// tell the codes apart.
#define TCN_FIRST (0u - 550u)
#define TCN_SELCHANGE (TCN_FIRST - 1)
// Sent before the change; a non-zero answer from the parent keeps the current tab. TCN_SELCHANGE
// comes afterwards and can't refuse.
#define TCN_SELCHANGING (TCN_FIRST - 2)
typedef struct tagTCITEM {
    UINT mask;
    DWORD dwState;
    DWORD dwStateMask;
    LPWSTR pszText;
    // The size of the pszText buffer in characters, terminator included. It matters only when text
    // is fetched; when text is set, the string's own terminator ends it.
    int cchTextMax;
    int iImage;
    LPARAM lParam;
} TCITEM, *LPTCITEM;

// ---------------------------------------------------------------------------
// Image lists.
#define ILC_MASK 0x0001
#define ILC_COLOR 0x0000
#define ILC_COLOR4 0x0004
#define ILC_COLOR8 0x0008
#define ILC_COLOR16 0x0010
#define ILC_COLOR24 0x0018
#define ILC_COLOR32 0x0020
#define ILD_NORMAL 0x0000
#define ILD_TRANSPARENT 0x0001
// Lays the highlight colour over every second pixel in a checkerboard, leaving clear pixels alone.
#define ILD_SELECTED 0x0004
// Has two uses: as a mask colour it means that no pixel is transparent, and as a list's background
// it means that clear pixels are left undrawn.
#define CLR_NONE 0xFFFFFFFFu
#define CLR_DEFAULT 0xFF000000u

// ---------------------------------------------------------------------------
// List views (the report view: columns of sub-items, rows selected whole).
#define LVS_ICON 0x0000
#define LVS_REPORT 0x0001
#define LVS_SMALLICON 0x0002
#define LVS_LIST 0x0003
// The view is a two-bit number and not a set of flags: LVS_LIST is 3, which also contains the bits
// of LVS_REPORT. Mask the style with this first and then compare for equality.
#define LVS_TYPEMASK 0x0003
#define LVS_SINGLESEL 0x0004
#define LVS_SHOWSELALWAYS 0x0008
#define LVS_SORTASCENDING 0x0010
#define LVS_SORTDESCENDING 0x0020
#define LVS_NOCOLUMNHEADER 0x4000
#define LVS_NOSORTHEADER 0x8000
#define LVS_EX_GRIDLINES 0x00000001
#define LVS_EX_CHECKBOXES 0x00000004
#define LVS_EX_FULLROWSELECT 0x00000020

#define LVIF_TEXT 0x0001
#define LVIF_IMAGE 0x0002
#define LVIF_PARAM 0x0004
#define LVIF_STATE 0x0008
#define LVIS_FOCUSED 0x0001
#define LVIS_SELECTED 0x0002
// The state image's index sits in bits 12 to 15, so 0x2000 stands for image 2. Shift by 12 to read
// or set it.
#define LVIS_STATEIMAGEMASK 0xF000
#define LVNI_ALL 0x0000
#define LVNI_FOCUSED 0x0001
#define LVNI_SELECTED 0x0002
#define LVCF_FMT 0x0001
#define LVCF_WIDTH 0x0002
#define LVCF_TEXT 0x0004
#define LVCF_SUBITEM 0x0008
#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002
#define LVSIL_NORMAL 0
#define LVSIL_SMALL 1
#define LVSIL_STATE 2
#define LVFI_PARAM 0x0001
#define LVFI_STRING 0x0002
#define LVFI_PARTIAL 0x0008
#define LVHT_NOWHERE 0x0001
#define LVHT_ONITEMICON 0x0002
#define LVHT_ONITEMLABEL 0x0004
#define LVHT_ONITEMSTATEICON 0x0008
// A union of three bits, to be tested with & and not with ==, because a hit sets just the bit of
// the part that was touched.
#define LVHT_ONITEM (LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON)
#define LVIR_BOUNDS 0
#define LVIR_LABEL 2

#define LVM_FIRST 0x1000
#define LVM_SETIMAGELIST (LVM_FIRST + 3)
#define LVM_GETIMAGELIST (LVM_FIRST + 2)
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_DELETEITEM (LVM_FIRST + 8)
#define LVM_DELETEALLITEMS (LVM_FIRST + 9)
#define LVM_GETNEXTITEM (LVM_FIRST + 12)
#define LVM_GETITEMRECT (LVM_FIRST + 14)
#define LVM_HITTEST (LVM_FIRST + 18)
#define LVM_ENSUREVISIBLE (LVM_FIRST + 19)
#define LVM_DELETECOLUMN (LVM_FIRST + 28)
#define LVM_GETCOLUMNWIDTH (LVM_FIRST + 29)
#define LVM_SETCOLUMNWIDTH (LVM_FIRST + 30)
#define LVM_GETTOPINDEX (LVM_FIRST + 39)
#define LVM_GETCOUNTPERPAGE (LVM_FIRST + 40)
#define LVM_SETITEMSTATE (LVM_FIRST + 43)
#define LVM_GETITEMSTATE (LVM_FIRST + 44)
#define LVM_SETITEMCOUNT (LVM_FIRST + 47)
#define LVM_SORTITEMS (LVM_FIRST + 48)
#define LVM_GETSELECTEDCOUNT (LVM_FIRST + 50)
#define LVM_SETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 54)
#define LVM_GETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 55)
#define LVM_GETITEM (LVM_FIRST + 75)
#define LVM_SETITEM (LVM_FIRST + 76)
#define LVM_INSERTITEM (LVM_FIRST + 77)
#define LVM_FINDITEM (LVM_FIRST + 83)
#define LVM_GETCOLUMN (LVM_FIRST + 95)
#define LVM_SETCOLUMN (LVM_FIRST + 96)
#define LVM_INSERTCOLUMN (LVM_FIRST + 97)
#define LVM_GETITEMTEXT (LVM_FIRST + 115)
#define LVM_SETITEMTEXT (LVM_FIRST + 116)

#define LVN_FIRST (0u - 100u)
#define LVN_ITEMCHANGING (LVN_FIRST - 0)
#define LVN_ITEMCHANGED (LVN_FIRST - 1)
#define LVN_INSERTITEM (LVN_FIRST - 2)
#define LVN_DELETEITEM (LVN_FIRST - 3)
#define LVN_DELETEALLITEMS (LVN_FIRST - 4)
#define LVN_COLUMNCLICK (LVN_FIRST - 8)
#define LVN_KEYDOWN (LVN_FIRST - 55)
#define LVN_ITEMACTIVATE (LVN_FIRST - 14)

typedef struct tagLVITEM {
    UINT mask;
    int iItem;
    int iSubItem;
    // state holds values and stateMask says which bits of it count. With stateMask LVIS_SELECTED
    // and state 0 a row is deselected while its focus bit stays as it was.
    UINT state;
    UINT stateMask;
    LPWSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
    int iIndent;
} LVITEM, *LPLVITEM;

typedef struct tagLVCOLUMN {
    UINT mask;
    int fmt;
    int cx;  // pixels
    LPWSTR pszText;
    int cchTextMax;
    int iSubItem;
} LVCOLUMN, *LPLVCOLUMN;

// flags decides which field is the search key: lParam for LVFI_PARAM, psz for LVFI_STRING or
// LVFI_PARTIAL.
typedef struct tagLVFINDINFO {
    UINT flags;
    LPCWSTR psz;
    LPARAM lParam;
    POINT pt;
    UINT vkDirection;
} LVFINDINFO, *LPLVFINDINFO;

// The caller fills in pt, in client coordinates; the hit test writes the other fields.
typedef struct tagLVHITTESTINFO {
    POINT pt;
    UINT flags;
    int iItem;
    int iSubItem;
} LVHITTESTINFO, *LPLVHITTESTINFO;

// hdr has to stay first: WM_NOTIFY passes an NMHDR pointer, which the parent casts to this type
// once it has checked the code.
typedef struct tagNMLISTVIEW {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
} NMLISTVIEW, *LPNMLISTVIEW;

// Repeats the fields of NMLISTVIEW in the same order and adds the key flags at the end. Keep the
// two in step if either one changes.
typedef struct tagNMITEMACTIVATE {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
    UINT uKeyFlags;
} NMITEMACTIVATE, *LPNMITEMACTIVATE;

// Gets the lParam values of two items and then the sort's own parameter. A negative result puts
// the first item ahead, a positive one the second.
typedef int(CALLBACK* PFNLVCOMPARE)(LPARAM, LPARAM, LPARAM);

// ---------------------------------------------------------------------------
// Tree views.
typedef struct _TREEITEM* HTREEITEM;
// These four are markers, not addresses: small negative numbers cast to a handle, outside the
// range of real items. Compare them, but never dereference them.
#define TVI_ROOT ((HTREEITEM)(ULONG_PTR)-0x10000)
#define TVI_FIRST ((HTREEITEM)(ULONG_PTR)-0x0FFFF)
#define TVI_LAST ((HTREEITEM)(ULONG_PTR)-0x0FFFE)
#define TVI_SORT ((HTREEITEM)(ULONG_PTR)-0x0FFFD)

#define TVS_HASBUTTONS 0x0001
#define TVS_HASLINES 0x0002
#define TVS_LINESATROOT 0x0004
#define TVS_SHOWSELALWAYS 0x0020
#define TVS_CHECKBOXES 0x0100
#define TVS_FULLROWSELECT 0x1000

#define TVIF_TEXT 0x0001
#define TVIF_IMAGE 0x0002
#define TVIF_PARAM 0x0004
#define TVIF_STATE 0x0008
#define TVIF_HANDLE 0x0010
#define TVIF_SELECTEDIMAGE 0x0020
#define TVIF_CHILDREN 0x0040
#define TVIS_SELECTED 0x0002
#define TVIS_EXPANDED 0x0020
#define TVIS_BOLD 0x0010
#define TVIS_STATEIMAGEMASK 0xF000

#define TVE_COLLAPSE 0x0001
#define TVE_EXPAND 0x0002
#define TVE_TOGGLE 0x0003
// Relations for TVM_GETNEXTITEM are plain numbers, so only one can be asked for at a time.
// TVGN_CARET is the selected item.
#define TVGN_ROOT 0x0000
#define TVGN_NEXT 0x0001
#define TVGN_PREVIOUS 0x0002
#define TVGN_PARENT 0x0003
#define TVGN_CHILD 0x0004
#define TVGN_FIRSTVISIBLE 0x0005
#define TVGN_NEXTVISIBLE 0x0006
#define TVGN_PREVIOUSVISIBLE 0x0007
#define TVGN_CARET 0x0009
#define TVC_UNKNOWN 0x0000
#define TVC_BYMOUSE 0x0001
#define TVC_BYKEYBOARD 0x0002
#define TVSIL_NORMAL 0
#define TVSIL_STATE 2
#define TVHT_NOWHERE 0x0001
#define TVHT_ONITEMICON 0x0002
#define TVHT_ONITEMLABEL 0x0004
#define TVHT_ONITEMINDENT 0x0008
#define TVHT_ONITEMBUTTON 0x0010
#define TVHT_ONITEMRIGHT 0x0020
#define TVHT_ONITEMSTATEICON 0x0040
// Leaves out the indent, the button and the space to the right, so a tap on an expand button
// doesn't count as a hit on the item itself.
#define TVHT_ONITEM (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON)

#define TV_FIRST 0x1100
#define TVM_INSERTITEM (TV_FIRST + 50)
#define TVM_DELETEITEM (TV_FIRST + 1)
#define TVM_EXPAND (TV_FIRST + 2)
#define TVM_GETITEMRECT (TV_FIRST + 4)
#define TVM_GETCOUNT (TV_FIRST + 5)
#define TVM_SETIMAGELIST (TV_FIRST + 9)
#define TVM_GETNEXTITEM (TV_FIRST + 10)
#define TVM_SELECTITEM (TV_FIRST + 11)
#define TVM_GETITEM (TV_FIRST + 62)
#define TVM_SETITEM (TV_FIRST + 63)
#define TVM_HITTEST (TV_FIRST + 17)
#define TVM_ENSUREVISIBLE (TV_FIRST + 20)
#define TVM_SORTCHILDREN (TV_FIRST + 19)

#define TVN_FIRST (0u - 400u)
#define TVN_SELCHANGING (TVN_FIRST - 50)
#define TVN_SELCHANGED (TVN_FIRST - 51)
#define TVN_ITEMEXPANDING (TVN_FIRST - 54)
#define TVN_ITEMEXPANDED (TVN_FIRST - 55)
#define TVN_DELETEITEM (TVN_FIRST - 58)
#define TVN_KEYDOWN (TVN_FIRST - 12)

// Tree items are addressed by handle in hItem and not by index; mask again chooses the fields that
// take part.
typedef struct tagTVITEM {
    UINT mask;
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    LPWSTR pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int cChildren;
    LPARAM lParam;
} TVITEM, *LPTVITEM;

// hParent is TVI_ROOT for a top-level item. hInsertAfter takes either a sibling's handle or one of
// TVI_FIRST, TVI_LAST and TVI_SORT.
typedef struct tagTVINSERTSTRUCT {
    HTREEITEM hParent;
    HTREEITEM hInsertAfter;
    TVITEM item;
} TVINSERTSTRUCT, *LPTVINSERTSTRUCT;

typedef struct tagTVHITTESTINFO {
    POINT pt;
    UINT flags;
    HTREEITEM hItem;
} TVHITTESTINFO, *LPTVHITTESTINFO;

typedef struct tagNMTREEVIEW {
    NMHDR hdr;
    // A TVC_ code when the selection changes and a TVE_ code when an item expands or collapses, so
    // read it together with hdr.code.
    UINT action;
    TVITEM itemOld;
    TVITEM itemNew;
    POINT ptDrag;
} NMTREEVIEW, *LPNMTREEVIEW;

typedef struct tagNMKEY {
    NMHDR hdr;
    UINT nVKey;
    UINT uFlags;
} NMKEY;

// ---------------------------------------------------------------------------
// Image list calls. cx, cy in pixels; images are cut from a bitmap strip.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
// Controls that were given the list keep using the handle, so take it away from them before
// destroying it.
BOOL ImageList_Destroy(HIMAGELIST il);
int ImageList_GetImageCount(HIMAGELIST il);
BOOL ImageList_GetIconSize(HIMAGELIST il, int* cx, int* cy);
int ImageList_Add(HIMAGELIST il, HBITMAP image, HBITMAP mask);
int ImageList_AddMasked(HIMAGELIST il, HBITMAP image, COLORREF mask);
// Later images move down by one, so indices stored elsewhere beyond the removed one must be
// adjusted.
BOOL ImageList_Remove(HIMAGELIST il, int index);
COLORREF ImageList_SetBkColor(HIMAGELIST il, COLORREF colour);
BOOL ImageList_Draw(HIMAGELIST il, int index, HDC dc, int x, int y, UINT style);

// Declared only by name, since draw_image takes a reference; callers need the full class.
class CDC;
namespace kv::ui {
// Draws an image into any device context (memory ones included); false for
// a bad list or index.
bool draw_image(HIMAGELIST il, int index, CDC& dc, int x, int y, UINT style);
}  // namespace kv::ui
