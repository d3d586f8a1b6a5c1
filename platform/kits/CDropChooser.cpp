/*
 * Runs one combo box from creation to delayed destruction. Make builds it, Drop opens it, and
 * OnCommand records the line and calls back when the list closes up or loses the focus. The
 * callback is expected to reach Close, which hands the line over and parks the box in m_retired
 * until Retire.
 */
#include "kits/CDropChooser.h"

bool CDropChooser::Make(CWnd& owner, const CRect& field, UINT id, int lineHeight,
                        const std::vector<CString>& lines, int current) {
    auto chooser = std::make_unique<CComboBox>();
    if (!chooser->Create(WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, field, &owner, id)) return false;
    chooser->SetItemHeight(0, static_cast<UINT>(lineHeight));
    for (const CString& line : lines) chooser->AddString(line);
    chooser->SetCurSel(current);
    m_chooser = std::move(chooser);
    return true;
}

bool CDropChooser::Drop() {
    if (!m_chooser) return false;
    // Taking the focus may close the list again.
    m_chooser->SetFocus();
    // SetFocus sends its messages at once, so a handler may have run Close and emptied m_chooser
    // by now.
    if (m_chooser && m_chooser->m_hWnd) m_chooser->ShowDropDown(TRUE);
    return m_chooser != nullptr;
}

std::optional<int> CDropChooser::Close(CWnd& owner, UINT retireMessage) {
    const int chosen = m_nChosen;
    m_nChosen = -1;
    if (!m_chooser) return std::nullopt;
    // Moving the box out first makes OnCommand ignore the notifications that hiding it and
    // shifting the focus can cause, so they can't call close again.
    std::unique_ptr<CComboBox> chooser = std::move(m_chooser);
    const bool hadFocus = chooser->m_hWnd && ::GetFocus() == chooser->m_hWnd;
    if (chooser->m_hWnd) chooser->ShowWindow(SW_HIDE);
    m_retired.push_back(std::move(chooser));
    if (owner.m_hWnd) {
        owner.PostMessage(retireMessage);
        if (hadFocus) owner.SetFocus();
        owner.Invalidate(FALSE);
    }
    return chosen;
}

bool CDropChooser::OnCommand(WPARAM wParam, LPARAM lParam, const std::function<void()>& close) {
    if (!m_chooser || !m_chooser->m_hWnd || reinterpret_cast<HWND>(lParam) != m_chooser->m_hWnd) return false;
    switch (HIWORD(wParam)) {
    case CBN_SELENDOK:
        m_nChosen = m_chooser->GetCurSel();
        break;
    case CBN_CLOSEUP:
    case CBN_KILLFOCUS:
        close();
        break;
    default:
        break;
    }
    return true;
}

bool CDropChooser::GetLineRect(int nLine, CRect* pRect) const {
    return m_chooser && m_chooser->GetDroppedItemRect(nLine, pRect);
}
