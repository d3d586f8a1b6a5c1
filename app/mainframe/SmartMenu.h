// A chooser over a grid the caller fills: the surveyor selects a row and
// closes with OK or Cancel; clicks in the grid go to the caller's model
// object.
#pragma once

#include "app/mainframe/XGDialog.h"
#include "core/CString.h"

class CGridCtrl;
class Object;

constexpr UINT IDD_SMART_MENU = 520;
constexpr int IDC_SMART_MENU_GRID = 1150;

class CSmartMenu : public CXGDialog {
    DECLARE_DYNCREATE(CSmartMenu)
public:
    CSmartMenu();
    ~CSmartMenu() override;

    // owner: told of grid clicks (null: nobody); grid: the caller's, filled
    // before the run and read after it (not owned).
    void SetGrid(Object* owner, CGridCtrl* grid, const CString& title, int value);
    // 1 OK, 2 Cancel.
    int Run();

    int GetValue() const { return m_value; }
    CGridCtrl* GetGridCtrl() const { return m_grid; }

    // The columns are widened to fill the grid after the first layout.
    int m_widenColumns = 1;
    // Each column as wide as its widest text on opening.
    int m_fitColumns = 0;
    // The row selected on opening; -1 none.
    int m_initialRow = -1;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    afx_msg void OnPaint();
    afx_msg void OnGridClick(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    void FitColumns();

    Object* m_owner = nullptr;
    CGridCtrl* m_grid = nullptr;
    int m_gridForm = 0;
    int m_value = 0;
};
