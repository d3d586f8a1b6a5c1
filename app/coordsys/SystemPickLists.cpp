/*
 * Runs a search for typed text into a systems combo, then selects the group that the chosen system
 * belongs to. The search writes through an adapter that ignores calls when it holds no combo.
 * Group selection goes by the description the service gives for the system's key.
 */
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
    // Blank text returns before the search, so both combos keep their contents and selection.
    if (text.Trim().IsEmpty())
        return -1;
    CComboPickList list(systems);
    const int found = service.FindSystems(list, text, key, leaveOut, leaveOutLL);
    auto* systemCombo = dynamic_cast<CComboBox*>(systems);
    // A selection made during the search is kept; otherwise the first entry is taken.
    if (systemCombo && systemCombo->GetCurSel() < 0 && systemCombo->GetCount() > 0)
        systemCombo->SetCurSel(0);
    // What is found comes from every group: the group shown is the chosen
    // system's own.
    CString chosen;
    if (systemCombo && systemCombo->GetCurSel() >= 0)
        systemCombo->GetLBText(systemCombo->GetCurSel(), chosen);
    // With nothing selected the key is empty, which clears the group.
    ShowSystemGroup(service, groups, chosen);
    return found;
}

void ShowSystemGroup(CGPSPosition& service, CWnd* groups, const CString& key)
{
    auto* groupCombo = dynamic_cast<CComboBox*>(groups);
    if (!groupCombo)
        return;
    CString description;
    if (key.IsEmpty() || service.GetKeyGroup(key, &description, 0) != 1) {
        groupCombo->SetCurSel(-1);
        return;
    }
    int shown = -1;
    // Stops at the first equal text; without a match, -1 deselects.
    for (int i = 0; i < groupCombo->GetCount() && shown < 0; ++i) {
        CString text;
        groupCombo->GetLBText(i, text);
        if (text == description)
            shown = i;
    }
    groupCombo->SetCurSel(shown);
}
