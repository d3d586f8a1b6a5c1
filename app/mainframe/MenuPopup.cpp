/*
 * Fills an owner-drawn popup with strings, adding up their size in the main window's device
 * context, then shows it at a position corrected to the owner window. Build has to run before
 * Track, which places the menu by the width and height Build has summed. Commands are numbered so
 * that the title and a dismissed menu both come back as 0.
 */
#include "app/mainframe/MenuPopup.h"

#include <algorithm>

#include "framework/CDC.h"
#include "framework/CWinApp.h"

BEGIN_MESSAGE_MAP(CMenuPopup, CWnd)
ON_WM_KEYUP()
END_MESSAGE_MAP()

CMenuPopup::CMenuPopup() { m_menu.CreatePopupMenu(); }

CMenuPopup::~CMenuPopup() = default;

void CMenuPopup::OnKeyUp(UINT, UINT, UINT) { Default(); }

bool CMenuPopup::Build(const std::vector<CString>& list, int title, int checked)
{
    CWnd* main = AfxGetMainWnd();
    CClientDC dc(main);
    m_width = 0;
    m_height = 0;
    m_title = title ? 1 : 0;
    m_checked = checked;
    const int t = m_title;
    // With a title, list index 1 is choice 0: it gets command 2413 and is checked when checked is
    // 0.
    for (int i = 0; i < static_cast<int>(list.size()) && i < kMaxEntries; ++i) {
        const CString& text = list[static_cast<size_t>(i)];
        bool appended = true;
        if (i == 0 && t) {
            // Command 0 is also what a dismissed menu returns, so picking the title counts as no
            // choice.
            appended = m_menu.AppendMenu(MF_STRING, 0, text) && m_menu.AppendMenu(MF_SEPARATOR);
        } else {
            UINT flags = MF_STRING;
            if (checked >= 0 && checked == i - t)
                flags |= MF_CHECKED;
            appended = m_menu.AppendMenu(flags, ID_POPUP_FIRST + static_cast<UINT>(i - t), text) != FALSE;
        }
        if (!appended)
            return false;
        const CSize extent = dc.GetTextExtent(text);
        m_width = std::max(m_width, static_cast<int>(extent.cx));
        m_height += extent.cy;
    }
    m_width += 12;
    return true;
}

CPoint CMenuPopup::Place(int x, int y, int width, int height, const CRect& r)
{
    if (x < 0)
        x = (r.left + r.right) / 2 - width / 2;
    else if (x + width > r.right)
        x = r.right - width;
    // y is the menu's vertical centre.
    const int hc = height - height / 2;
    // hc is the half height rounded up: for height 45 it is 23, so y = 10 in a window whose top is
    // 0 becomes 23 and the menu's upper edge stays inside.
    if (y < 0)
        y = (r.top + r.bottom) / 2;
    else if (y + hc > r.bottom)
        y = r.bottom - hc;
    else if (y - hc < r.top)
        y = r.top + hc;
    return CPoint(x, y);
}

int CMenuPopup::Track(int x, int y, CWnd* window)
{
    CWnd* owner = window ? window : AfxGetMainWnd();
    CRect bounds;
    if (owner && owner->m_hWnd)
        owner->GetWindowRect(&bounds);
    const CPoint at = Place(x, y, m_width, m_height, bounds);
    m_menu.SetupOwnerDraw();
    const UINT command = static_cast<UINT>(
        m_menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_VCENTERALIGN | TPM_RETURNCMD, at.x, at.y, owner));
    return command == 0 ? -1 : static_cast<int>(command - ID_POPUP_FIRST);
}
