// The conversion service's pick lists on the combo boxes of the dialogs that
// choose a coordinate system, and the finding of systems by what is typed.
#pragma once

#include <vector>

#include "app/coordsys/GPSPosition.h"
#include "core/CString.h"
#include "framework/controls.h"

// A pick list on a combo box; a window that is no combo box takes nothing.
class CComboPickList : public CPickList {
public:
    explicit CComboPickList(CWnd* combo) : m_combo(dynamic_cast<CComboBox*>(combo)) {}
    void ResetContent() override;
    int AddString(const CString& text) override;
    void SetItemData(int index, DWORD_PTR data) override;
    void SetCurSel(int index) override;

private:
    CComboBox* m_combo;
};

// Lists in `systems` the systems of every group whose key or description
// holds every word typed (CGPSPosition::FindSystems), key chosen when found,
// else the first found, and shows the chosen system's group in `groups`:
// the number found. -1 when nothing is typed: the caller lists a group
// again.
int ListFoundSystems(CGPSPosition& service, CWnd* groups, CWnd* systems, const CString& typed, const CString& key,
                     const std::vector<CString>* leaveOut, int leaveOutLL);

// Shows in `groups` the group that the system `key` belongs to (no group
// chosen when it is in none that the list offers); the list of systems is
// left as it is.
void ShowSystemGroup(CGPSPosition& service, CWnd* groups, const CString& key);
