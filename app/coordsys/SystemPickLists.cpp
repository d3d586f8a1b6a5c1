#include "app/coordsys/SystemPickLists.h"

void CComboPickList::ResetContent()
{
    if (m_combo)
        m_combo->ResetContent();
}

int CComboPickList::AddString(const CString& text) { return m_combo ? m_combo->AddString(text) : -1; }

void CComboPickList::SetItemData(int index, DWORD_PTR data)
{
    if (m_combo)
        m_combo->SetItemData(index, data);
}

void CComboPickList::SetCurSel(int index)
{
    if (m_combo)
        m_combo->SetCurSel(index);
}

int ListFoundSystems(CGPSPosition& service, CWnd* groups, CWnd* systems, const CString& typed, const CString& key,
                     const std::vector<CString>* leaveOut, int leaveOutLL)
{
    CString text = typed;
    if (text.Trim().IsEmpty())
        return -1;
    // What is found comes from every group: no group is shown chosen.
    if (auto* groupCombo = dynamic_cast<CComboBox*>(groups))
        groupCombo->SetCurSel(-1);
    CComboPickList list(systems);
    const int found = service.FindSystems(list, text, key, leaveOut, leaveOutLL);
    auto* systemCombo = dynamic_cast<CComboBox*>(systems);
    if (systemCombo && systemCombo->GetCurSel() < 0 && systemCombo->GetCount() > 0)
        systemCombo->SetCurSel(0);
    return found;
}
