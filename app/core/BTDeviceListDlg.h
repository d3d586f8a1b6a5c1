// The remembered Bluetooth devices in a list: search and add, rename, delete.
#pragma once

#include "app/mainframe/XGDialog.h"
#include "kits/CGridCtrl.h"
#include "ui/CBtn.h"

class CBTDeviceCollection;
class T2;

class CBTDeviceListDlg : public CXGDialog {
    DECLARE_DYNAMIC(CBTDeviceListDlg)
public:
    enum { IDD = 3403 };
    enum : int { IDC_BT_ADD = 3404, IDC_BT_EDIT = 1015, IDC_BT_DELETE = 1721, IDC_BT_LIST = 1150 };

    explicit CBTDeviceListDlg(CWnd* pParent = nullptr);
    ~CBTDeviceListDlg() override;

    // devices: the settings store's list (not owned); selected: index of the
    // device to show selected; driver (may be null): whose link searches.
    void SetData(CBTDeviceCollection* devices, int selected, T2* driver);
    int GetSelected() const { return m_nSelected; }
    CGridCtrl& GetGrid() { return m_grid; }

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    afx_msg void OnPaint();
    afx_msg void OnAdd();
    afx_msg void OnEdit();
    afx_msg void OnDelete();
    afx_msg void OnGridClick(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    void Refresh();
    void UpdateDeviceButtons();
    void LayoutControls();

    CBtn m_btnAdd;
    CBtn m_btnEdit;
    CBtn m_btnDelete;
    int m_bFirstLayout = 1;
    CGridCtrl m_grid;
    CBTDeviceCollection* m_pDevices = nullptr;
    int m_nSelected = 0;
    T2* m_pT2 = nullptr;
};
