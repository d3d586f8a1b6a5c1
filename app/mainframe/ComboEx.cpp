/*
 * Keeps a number in each item's data and selects by searching those numbers from the first item
 * on. Placement always substitutes the stored drop height, because Windows takes a combo box's
 * given height to include its dropped list. The edit part is subclassed on its first colour
 * request and released on destruction.
 */
#include "app/mainframe/ComboEx.h"

#include <climits>
#include <cstdlib>

#include "framework/winuser.h"

IMPLEMENT_DYNAMIC(CComboEx, CComboBox)

BEGIN_MESSAGE_MAP(CComboEx, CComboBox)
ON_WM_CTLCOLOR()
ON_WM_DESTROY()
ON_CONTROL_REFLECT_EX(CBN_DROPDOWN, OnDropDown)
END_MESSAGE_MAP()

CComboEx::CComboEx() = default;

CComboEx::~CComboEx()
{
    if (m_edit.m_hWnd)
        m_edit.UnsubclassWindow();
}

void CComboEx::PreSubclassWindow()
{
    // A height set before the window is attached is kept; otherwise it is measured here.
    if (m_nDropHeight == 0 && m_hWnd) {
        CRect dropped;
        GetDroppedControlRect(&dropped);
        CRect window;
        GetWindowRect(&window);
        m_nDropHeight = dropped.Height() + window.Height();
    }
    CComboBox::PreSubclassWindow();
}

BOOL CComboEx::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int, UINT nFlags)
{
    return CComboBox::SetWindowPos(pWndInsertAfter, x, y, cx, m_nDropHeight, nFlags);
}

void CComboEx::MoveWindow(CRect& rect, BOOL bRepaint)
{
    // The caller's own rectangle is changed.
    rect.bottom = rect.top + m_nDropHeight;
    CComboBox::MoveWindow(&rect, bRepaint);
}

int CComboEx::AddItem(const CString& text, UINT data)
{
    const int index = AddString(text);
    if (index >= 0)
        SetItemData(index, data);
    return index;
}

void CComboEx::SelectNearestData(int value, int exact)
{
    const int count = GetCount();
    // A lone item is selected whatever its number, even with exact 1. SetCurSel sends no
    // notification, so the parent is told here, once per object; the flag is set first so that a
    // handler calling back in does not repeat it.
    if (count == 1) {
        SetCurSel(0);
        if (!m_bSingleReported && m_hWnd) {
            m_bSingleReported = 1;
            if (CWnd* parent = GetParent())
                parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), CBN_SELCHANGE),
                                    reinterpret_cast<LPARAM>(m_hWnd));
        }
        return;
    }
    if (exact == 1) {
        for (int i = 0; i < count; ++i) {
            if (static_cast<int>(GetItemData(i)) == value) {
                SetCurSel(i);
                return;
            }
        }
        return;
    }
    int best = -1;
    long long bestDistance = LLONG_MAX;
    for (int i = 0; i < count; ++i) {
        // Widened so that distant values cannot overflow. For 15 among 10 and 20 both distances
        // are 5, and the strict comparison keeps 10.
        const long long d = std::llabs(static_cast<long long>(static_cast<int>(GetItemData(i))) - value);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    // In an empty box best is still -1, which clears the selection.
    SetCurSel(best);
}

void CComboEx::SelectData(int value)
{
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        if (static_cast<int>(GetItemData(i)) == value) {
            SetCurSel(i);
            return;
        }
    }
    SetCurSel(0);
}

int CComboEx::HasData(int value) const
{
    const int count = GetCount();
    for (int i = 0; i < count; ++i)
        if (static_cast<int>(GetItemData(i)) == value)
            return 1;
    return 0;
}

// An item whose number is itself -1 gives the same result as no selection.
int CComboEx::GetSelData() const
{
    const int sel = GetCurSel();
    return sel < 0 ? -1 : static_cast<int>(GetItemData(sel));
}

CString CComboEx::GetSelText() const
{
    CString text;
    const int sel = GetCurSel();
    if (sel >= 0)
        GetLBText(sel, text);
    return text;
}

CEditEx* CComboEx::GetEntryField() { return m_edit.m_hWnd ? &m_edit : nullptr; }

HBRUSH CComboEx::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    // A drop-down list style has no edit child, so the field is never attached there.
    if (nCtlColor == CTLCOLOR_EDIT && pWnd && !m_edit.m_hWnd) {
        if (m_edit.SubclassWindow(pWnd->m_hWnd))
            m_edit.Init(EDITEX_KEYPAD, nullptr);
    }
    return CComboBox::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CComboEx::OnDestroy()
{
    if (m_edit.m_hWnd)
        m_edit.UnsubclassWindow();
    CComboBox::OnDestroy();
}

BOOL CComboEx::OnDropDown()
{
    if (m_nDropWidth >= 0)
        PostMessage(CB_SETDROPPEDWIDTH, static_cast<WPARAM>(m_nDropWidth), 0);
    // FALSE lets the parent receive the notification as well.
    return FALSE;
}
