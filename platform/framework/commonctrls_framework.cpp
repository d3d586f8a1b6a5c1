#include <algorithm>
#include <cstring>

#include "framework/commonctrls.h"

// ---------------------------------------------------------------------------
CImageList::~CImageList() { DeleteImageList(); }
BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow) {
    if (m_hImageList) return FALSE;
    m_hImageList = ImageList_Create(cx, cy, flags, initial, grow);
    return m_hImageList != nullptr;
}
BOOL CImageList::DeleteImageList() {
    if (!m_hImageList) return FALSE;
    ImageList_Destroy(m_hImageList);
    m_hImageList = nullptr;
    return TRUE;
}
BOOL CImageList::Attach(HIMAGELIST h) {
    if (m_hImageList || !h) return FALSE;
    m_hImageList = h;
    return TRUE;
}
HIMAGELIST CImageList::Detach() {
    HIMAGELIST h = m_hImageList;
    m_hImageList = nullptr;
    return h;
}
int CImageList::GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
int CImageList::Add(CBitmap* image, COLORREF mask) {
    return image ? ImageList_AddMasked(m_hImageList, static_cast<HBITMAP>(*image), mask) : -1;
}
int CImageList::Add(CBitmap* image, CBitmap*) { return image ? ImageList_Add(m_hImageList, static_cast<HBITMAP>(*image), nullptr) : -1; }
BOOL CImageList::Remove(int i) { return ImageList_Remove(m_hImageList, i); }
COLORREF CImageList::SetBkColor(COLORREF c) { return ImageList_SetBkColor(m_hImageList, c); }
BOOL CImageList::Draw(CDC* dc, int i, POINT pt, UINT style) {
    return dc && kv::ui::draw_image(m_hImageList, i, *dc, pt.x, pt.y, style);
}

// ---------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
BOOL CProgressCtrl::Create(DWORD s, const RECT& r, CWnd* p, UINT id) { return CreateEx(0, PROGRESS_CLASS, L"", s | WS_CHILD, r, p, id); }
void CProgressCtrl::SetRange(short a, short b) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(a, b)); }
void CProgressCtrl::SetRange32(int a, int b) { SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(a), b); }
void CProgressCtrl::GetRange(int& a, int& b) const {
    PBRANGE r{};
    SendMessage(PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&r));
    a = r.iLow;
    b = r.iHigh;
}
int CProgressCtrl::GetPos() const { return static_cast<int>(SendMessage(PBM_GETPOS)); }
int CProgressCtrl::SetPos(int n) { return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(n))); }
int CProgressCtrl::OffsetPos(int n) { return static_cast<int>(SendMessage(PBM_DELTAPOS, static_cast<WPARAM>(n))); }
int CProgressCtrl::SetStep(int n) { return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(n))); }
int CProgressCtrl::StepIt() { return static_cast<int>(SendMessage(PBM_STEPIT)); }

// ---------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
BOOL CSliderCtrl::Create(DWORD s, const RECT& r, CWnd* p, UINT id) { return CreateEx(0, TRACKBAR_CLASS, L"", s | WS_CHILD, r, p, id); }
int CSliderCtrl::GetPos() const { return static_cast<int>(SendMessage(TBM_GETPOS)); }
void CSliderCtrl::SetPos(int n) { SendMessage(TBM_SETPOS, TRUE, n); }
void CSliderCtrl::GetRange(int& a, int& b) const {
    a = GetRangeMin();
    b = GetRangeMax();
}
int CSliderCtrl::GetRangeMin() const { return static_cast<int>(SendMessage(TBM_GETRANGEMIN)); }
int CSliderCtrl::GetRangeMax() const { return static_cast<int>(SendMessage(TBM_GETRANGEMAX)); }
void CSliderCtrl::SetRange(int a, int b, BOOL redraw) {
    SendMessage(TBM_SETRANGEMIN, FALSE, a);
    SendMessage(TBM_SETRANGEMAX, redraw, b);
}
void CSliderCtrl::SetRangeMin(int a, BOOL redraw) { SendMessage(TBM_SETRANGEMIN, redraw, a); }
void CSliderCtrl::SetRangeMax(int b, BOOL redraw) { SendMessage(TBM_SETRANGEMAX, redraw, b); }
int CSliderCtrl::GetPageSize() const { return static_cast<int>(SendMessage(TBM_GETPAGESIZE)); }
int CSliderCtrl::SetPageSize(int n) { return static_cast<int>(SendMessage(TBM_SETPAGESIZE, 0, n)); }
int CSliderCtrl::GetLineSize() const { return static_cast<int>(SendMessage(TBM_GETLINESIZE)); }
int CSliderCtrl::SetLineSize(int n) { return static_cast<int>(SendMessage(TBM_SETLINESIZE, 0, n)); }
void CSliderCtrl::SetTicFreq(int n) { SendMessage(TBM_SETTICFREQ, static_cast<WPARAM>(n)); }

// ---------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)
BOOL CTabCtrl::Create(DWORD s, const RECT& r, CWnd* p, UINT id) { return CreateEx(0, WC_TABCONTROL, L"", s | WS_CHILD, r, p, id); }
int CTabCtrl::GetItemCount() const { return static_cast<int>(SendMessage(TCM_GETITEMCOUNT)); }
LONG CTabCtrl::InsertItem(int n, LPCTSTR text) {
    TCITEM it{};
    it.mask = TCIF_TEXT;
    it.pszText = const_cast<LPWSTR>(text);
    return InsertItem(n, &it);
}
LONG CTabCtrl::InsertItem(int n, LPCTSTR text, int image) {
    TCITEM it{};
    it.mask = TCIF_TEXT | TCIF_IMAGE;
    it.pszText = const_cast<LPWSTR>(text);
    it.iImage = image;
    return InsertItem(n, &it);
}
LONG CTabCtrl::InsertItem(int n, TCITEM* it) {
    return static_cast<LONG>(SendMessage(TCM_INSERTITEM, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(it)));
}
BOOL CTabCtrl::GetItem(int n, TCITEM* it) const {
    return static_cast<BOOL>(SendMessage(TCM_GETITEM, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(it)));
}
BOOL CTabCtrl::SetItem(int n, TCITEM* it) {
    return static_cast<BOOL>(SendMessage(TCM_SETITEM, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(it)));
}
BOOL CTabCtrl::DeleteItem(int n) { return static_cast<BOOL>(SendMessage(TCM_DELETEITEM, static_cast<WPARAM>(n))); }
BOOL CTabCtrl::DeleteAllItems() { return static_cast<BOOL>(SendMessage(TCM_DELETEALLITEMS)); }
int CTabCtrl::GetCurSel() const { return static_cast<int>(SendMessage(TCM_GETCURSEL)); }
int CTabCtrl::SetCurSel(int n) { return static_cast<int>(SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(n))); }
BOOL CTabCtrl::GetItemRect(int n, LPRECT r) const {
    return static_cast<BOOL>(SendMessage(TCM_GETITEMRECT, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(r)));
}
void CTabCtrl::AdjustRect(BOOL larger, LPRECT r) { SendMessage(TCM_ADJUSTRECT, larger, reinterpret_cast<LPARAM>(r)); }
CImageList* CTabCtrl::SetImageList(CImageList* il) {
    SendMessage(TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(il ? il->m_hImageList : nullptr));
    return nullptr;
}

// ---------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)
BOOL CListCtrl::Create(DWORD s, const RECT& r, CWnd* p, UINT id) { return CreateEx(0, WC_LISTVIEW, L"", s | WS_CHILD, r, p, id); }
int CListCtrl::GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
int CListCtrl::InsertColumn(int n, LPCTSTR heading, int fmt, int width, int sub) {
    LVCOLUMN c{};
    c.mask = LVCF_TEXT | LVCF_FMT;
    c.pszText = const_cast<LPWSTR>(heading);
    c.fmt = fmt;
    if (width >= 0) {
        c.mask |= LVCF_WIDTH;
        c.cx = width;
    }
    if (sub >= 0) {
        c.mask |= LVCF_SUBITEM;
        c.iSubItem = sub;
    }
    return InsertColumn(n, &c);
}
int CListCtrl::InsertColumn(int n, const LVCOLUMN* c) {
    return static_cast<int>(SendMessage(LVM_INSERTCOLUMN, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(c)));
}
BOOL CListCtrl::DeleteColumn(int n) { return static_cast<BOOL>(SendMessage(LVM_DELETECOLUMN, static_cast<WPARAM>(n))); }
int CListCtrl::GetColumnWidth(int n) const { return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(n))); }
BOOL CListCtrl::SetColumnWidth(int n, int cx) {
    return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(n), MAKELPARAM(cx, 0)));
}
BOOL CListCtrl::GetColumn(int n, LVCOLUMN* c) const {
    return static_cast<BOOL>(SendMessage(LVM_GETCOLUMN, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(c)));
}
BOOL CListCtrl::SetColumn(int n, const LVCOLUMN* c) {
    return static_cast<BOOL>(SendMessage(LVM_SETCOLUMN, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(c)));
}
int CListCtrl::InsertItem(int n, LPCTSTR text) {
    LVITEM it{};
    it.mask = LVIF_TEXT;
    it.iItem = n;
    it.pszText = const_cast<LPWSTR>(text);
    return InsertItem(&it);
}
int CListCtrl::InsertItem(int n, LPCTSTR text, int image) {
    LVITEM it{};
    it.mask = LVIF_TEXT | LVIF_IMAGE;
    it.iItem = n;
    it.pszText = const_cast<LPWSTR>(text);
    it.iImage = image;
    return InsertItem(&it);
}
int CListCtrl::InsertItem(const LVITEM* it) { return static_cast<int>(SendMessage(LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(it))); }
BOOL CListCtrl::DeleteItem(int n) { return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(n))); }
BOOL CListCtrl::DeleteAllItems() { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }
BOOL CListCtrl::GetItem(LVITEM* it) const { return static_cast<BOOL>(SendMessage(LVM_GETITEM, 0, reinterpret_cast<LPARAM>(it))); }
BOOL CListCtrl::SetItem(const LVITEM* it) { return static_cast<BOOL>(SendMessage(LVM_SETITEM, 0, reinterpret_cast<LPARAM>(it))); }
BOOL CListCtrl::SetItemText(int n, int sub, LPCTSTR text) {
    LVITEM it{};
    it.iSubItem = sub;
    it.pszText = const_cast<LPWSTR>(text);
    return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXT, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(&it)));
}
int CListCtrl::GetItemText(int n, int sub, LPTSTR out, int len) const {
    LVITEM it{};
    it.iSubItem = sub;
    it.pszText = out;
    it.cchTextMax = len;
    return static_cast<int>(SendMessage(LVM_GETITEMTEXT, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(&it)));
}
CString CListCtrl::GetItemText(int n, int sub) const {
    // Grows the buffer until the text fits.
    for (int len = 256;; len *= 4) {
        CString s;
        const int got = GetItemText(n, sub, s.GetBufferSetLength(len), len + 1);
        s.ReleaseBuffer(got);
        if (got < len || len > (1 << 22)) return s;
    }
}
DWORD_PTR CListCtrl::GetItemData(int n) const {
    LVITEM it{};
    it.mask = LVIF_PARAM;
    it.iItem = n;
    return GetItem(&it) ? static_cast<DWORD_PTR>(it.lParam) : 0;
}
BOOL CListCtrl::SetItemData(int n, DWORD_PTR d) {
    LVITEM it{};
    it.mask = LVIF_PARAM;
    it.iItem = n;
    it.lParam = static_cast<LPARAM>(d);
    return SetItem(&it);
}
BOOL CListCtrl::SetItemState(int n, UINT state, UINT mask) {
    LVITEM it{};
    it.state = state;
    it.stateMask = mask;
    return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(&it)));
}
UINT CListCtrl::GetItemState(int n, UINT mask) const {
    return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(n), mask));
}
int CListCtrl::GetNextItem(int n, int flags) const {
    return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(n), MAKELPARAM(flags, 0)));
}
UINT CListCtrl::GetSelectedCount() const { return static_cast<UINT>(SendMessage(LVM_GETSELECTEDCOUNT)); }
BOOL CListCtrl::EnsureVisible(int n, BOOL partial) {
    return static_cast<BOOL>(SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(n), partial));
}
int CListCtrl::GetTopIndex() const { return static_cast<int>(SendMessage(LVM_GETTOPINDEX)); }
int CListCtrl::GetCountPerPage() const { return static_cast<int>(SendMessage(LVM_GETCOUNTPERPAGE)); }
BOOL CListCtrl::GetItemRect(int n, LPRECT r, UINT code) const {
    if (!r) return FALSE;
    r->left = static_cast<LONG>(code);
    return static_cast<BOOL>(SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(r)));
}
int CListCtrl::HitTest(CPoint pt, UINT* flags) const {
    LVHITTESTINFO hit{};
    hit.pt = pt;
    const int i = HitTest(&hit);
    if (flags) *flags = hit.flags;
    return i;
}
int CListCtrl::HitTest(LVHITTESTINFO* hit) const { return static_cast<int>(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(hit))); }
int CListCtrl::FindItem(LVFINDINFO* f, int start) const {
    return static_cast<int>(SendMessage(LVM_FINDITEM, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(f)));
}
BOOL CListCtrl::SortItems(PFNLVCOMPARE cmp, DWORD_PTR data) {
    return static_cast<BOOL>(SendMessage(LVM_SORTITEMS, data, reinterpret_cast<LPARAM>(cmp)));
}
DWORD CListCtrl::GetExtendedStyle() const { return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
DWORD CListCtrl::SetExtendedStyle(DWORD s) { return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, s)); }
BOOL CListCtrl::GetCheck(int n) const { return (GetItemState(n, LVIS_STATEIMAGEMASK) >> 12) == 2; }
BOOL CListCtrl::SetCheck(int n, BOOL check) { return SetItemState(n, (check ? 2u : 1u) << 12, LVIS_STATEIMAGEMASK); }
CImageList* CListCtrl::SetImageList(CImageList* il, int type) {
    SendMessage(LVM_SETIMAGELIST, static_cast<WPARAM>(type), reinterpret_cast<LPARAM>(il ? il->m_hImageList : nullptr));
    return nullptr;
}

// ---------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)
BOOL CTreeCtrl::Create(DWORD s, const RECT& r, CWnd* p, UINT id) { return CreateEx(0, WC_TREEVIEW, L"", s | WS_CHILD, r, p, id); }
HTREEITEM CTreeCtrl::InsertItem(LPTVINSERTSTRUCT ins) {
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(ins)));
}
HTREEITEM CTreeCtrl::InsertItem(LPCTSTR text, HTREEITEM parent, HTREEITEM after) {
    TVINSERTSTRUCT ins{};
    ins.hParent = parent;
    ins.hInsertAfter = after;
    ins.item.mask = TVIF_TEXT;
    ins.item.pszText = const_cast<LPWSTR>(text);
    return InsertItem(&ins);
}
HTREEITEM CTreeCtrl::InsertItem(LPCTSTR text, int image, int selImage, HTREEITEM parent, HTREEITEM after) {
    TVINSERTSTRUCT ins{};
    ins.hParent = parent;
    ins.hInsertAfter = after;
    ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    ins.item.pszText = const_cast<LPWSTR>(text);
    ins.item.iImage = image;
    ins.item.iSelectedImage = selImage;
    return InsertItem(&ins);
}
BOOL CTreeCtrl::DeleteItem(HTREEITEM h) { return static_cast<BOOL>(SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(h))); }
BOOL CTreeCtrl::DeleteAllItems() { return DeleteItem(TVI_ROOT); }
BOOL CTreeCtrl::Expand(HTREEITEM h, UINT code) { return static_cast<BOOL>(SendMessage(TVM_EXPAND, code, reinterpret_cast<LPARAM>(h))); }
UINT CTreeCtrl::GetCount() const { return static_cast<UINT>(SendMessage(TVM_GETCOUNT)); }
HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM h, UINT code) const {
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(h)));
}
HTREEITEM CTreeCtrl::GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM h) const { return GetNextItem(h, TVGN_CHILD); }
HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM h) const { return GetNextItem(h, TVGN_NEXT); }
HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM h) const { return GetNextItem(h, TVGN_PREVIOUS); }
HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM h) const { return GetNextItem(h, TVGN_PARENT); }
HTREEITEM CTreeCtrl::GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
HTREEITEM CTreeCtrl::GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
HTREEITEM CTreeCtrl::GetNextVisibleItem(HTREEITEM h) const { return GetNextItem(h, TVGN_NEXTVISIBLE); }
BOOL CTreeCtrl::ItemHasChildren(HTREEITEM h) const {
    TVITEM it{};
    it.mask = TVIF_CHILDREN;
    it.hItem = h;
    return GetItem(&it) && it.cChildren > 0;
}
BOOL CTreeCtrl::SelectItem(HTREEITEM h) { return static_cast<BOOL>(SendMessage(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(h))); }
BOOL CTreeCtrl::GetItem(TVITEM* it) const { return static_cast<BOOL>(SendMessage(TVM_GETITEM, 0, reinterpret_cast<LPARAM>(it))); }
BOOL CTreeCtrl::SetItem(TVITEM* it) { return static_cast<BOOL>(SendMessage(TVM_SETITEM, 0, reinterpret_cast<LPARAM>(it))); }
CString CTreeCtrl::GetItemText(HTREEITEM h) const {
    for (int len = 256;; len *= 4) {
        CString s;
        TVITEM it{};
        it.mask = TVIF_TEXT;
        it.hItem = h;
        it.pszText = s.GetBufferSetLength(len);
        it.cchTextMax = len + 1;
        if (!GetItem(&it)) {
            s.ReleaseBuffer(0);
            return s;
        }
        s.ReleaseBuffer();
        if (s.GetLength() < len || len > (1 << 22)) return s;
    }
}
BOOL CTreeCtrl::SetItemText(HTREEITEM h, LPCTSTR text) {
    TVITEM it{};
    it.mask = TVIF_TEXT;
    it.hItem = h;
    it.pszText = const_cast<LPWSTR>(text);
    return SetItem(&it);
}
DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM h) const {
    TVITEM it{};
    it.mask = TVIF_PARAM;
    it.hItem = h;
    return GetItem(&it) ? static_cast<DWORD_PTR>(it.lParam) : 0;
}
BOOL CTreeCtrl::SetItemData(HTREEITEM h, DWORD_PTR d) {
    TVITEM it{};
    it.mask = TVIF_PARAM;
    it.hItem = h;
    it.lParam = static_cast<LPARAM>(d);
    return SetItem(&it);
}
UINT CTreeCtrl::GetItemState(HTREEITEM h, UINT mask) const {
    TVITEM it{};
    it.mask = TVIF_STATE;
    it.hItem = h;
    it.stateMask = mask;
    return GetItem(&it) ? it.state & mask : 0;
}
BOOL CTreeCtrl::SetItemState(HTREEITEM h, UINT state, UINT mask) {
    TVITEM it{};
    it.mask = TVIF_STATE;
    it.hItem = h;
    it.state = state;
    it.stateMask = mask;
    return SetItem(&it);
}
BOOL CTreeCtrl::GetItemImage(HTREEITEM h, int& image, int& sel) const {
    TVITEM it{};
    it.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    it.hItem = h;
    if (!GetItem(&it)) return FALSE;
    image = it.iImage;
    sel = it.iSelectedImage;
    return TRUE;
}
BOOL CTreeCtrl::SetItemImage(HTREEITEM h, int image, int sel) {
    TVITEM it{};
    it.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    it.hItem = h;
    it.iImage = image;
    it.iSelectedImage = sel;
    return SetItem(&it);
}
BOOL CTreeCtrl::GetCheck(HTREEITEM h) const { return (GetItemState(h, TVIS_STATEIMAGEMASK) >> 12) == 2; }
BOOL CTreeCtrl::SetCheck(HTREEITEM h, BOOL check) { return SetItemState(h, (check ? 2u : 1u) << 12, TVIS_STATEIMAGEMASK); }
BOOL CTreeCtrl::GetItemRect(HTREEITEM h, LPRECT r, BOOL textOnly) const {
    if (!r) return FALSE;
    std::memcpy(r, &h, sizeof(h));
    return static_cast<BOOL>(SendMessage(TVM_GETITEMRECT, textOnly, reinterpret_cast<LPARAM>(r)));
}
HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* flags) const {
    TVHITTESTINFO hit{};
    hit.pt = pt;
    SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    if (flags) *flags = hit.flags;
    return hit.hItem;
}
BOOL CTreeCtrl::EnsureVisible(HTREEITEM h) { return static_cast<BOOL>(SendMessage(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(h))); }
BOOL CTreeCtrl::SortChildren(HTREEITEM h) { return static_cast<BOOL>(SendMessage(TVM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(h))); }
CImageList* CTreeCtrl::SetImageList(CImageList* il, int type) {
    SendMessage(TVM_SETIMAGELIST, static_cast<WPARAM>(type), reinterpret_cast<LPARAM>(il ? il->m_hImageList : nullptr));
    return nullptr;
}

namespace {
template <class T>
CWnd* make_wrapper() {
    return new T();
}
const bool g_wrappers = [] {
    kv::ui::register_wrapper_class(PROGRESS_CLASS, make_wrapper<CProgressCtrl>);
    kv::ui::register_wrapper_class(TRACKBAR_CLASS, make_wrapper<CSliderCtrl>);
    kv::ui::register_wrapper_class(WC_TABCONTROL, make_wrapper<CTabCtrl>);
    kv::ui::register_wrapper_class(WC_LISTVIEW, make_wrapper<CListCtrl>);
    kv::ui::register_wrapper_class(WC_TREEVIEW, make_wrapper<CTreeCtrl>);
    return true;
}();
}  // namespace
