// The staking list: the job points waiting to be staked, in stake order,
// which the surveyor adds to, orders by identifier or by path, rearranges
// and stakes from.
#pragma once

#include "app/mainframe/XGDialog.h"
#include "core/CString.h"
#include "kits/CGridCtrl.h"
#include "ui/CBtn.h"

class CgPointKV;
class Pnt;

class CStakeListDlg : public CXGDialog {
    DECLARE_DYNAMIC(CStakeListDlg)
public:
    enum { IDD = 2161 };
    enum : int {
        IDC_SLD_ADD = 1873,
        IDC_SLD_MAP = 1990,
        IDC_SLD_REMOVE = 1721,
        IDC_SLD_CLEAR = 1602,
        IDC_SLD_UP = 1993,
        IDC_SLD_DOWN = 1994,
        IDC_SLD_STAKE = 1995,
        IDC_SLD_BY_ID = 1151,
        IDC_SLD_BY_PATH = 1152,
        IDC_SLD_GRID = 1150,
    };

    explicit CStakeListDlg(CWnd* parent = nullptr);
    ~CStakeListDlg() override;

    // After ShowModeless: the window that opened the list (null: none) and
    // its current point, which the list selects.
    void Open(CXGDialog* owner, const Pnt* point);
    void SetupGrid();
    void EnableButtons();
    virtual int ValidateControls();
    virtual void UpdateControls();
    void SelectPoint(const Pnt* point);
    CXGDialog* GetOwnerWindow() const { return OwnerWindow; }
    CGridCtrl& GetGrid() { return PointGrid; }
    // The map pick of the add-from-map button.
    static void MapPickCallback(int code, CgPointKV* point);

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    void OnCancel() override;

    afx_msg void OnAdd();
    afx_msg void OnRemove();
    afx_msg void OnClearAll();
    afx_msg void OnMoveUp();
    afx_msg void OnMoveDown();
    afx_msg void OnSortByPath();
    afx_msg void OnSortById();
    afx_msg void OnMapSelect();
    afx_msg void OnStake();

protected:
    afx_msg void OnPaint();
    afx_msg void OnGridClick(NMHDR* notify, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    // The single selected data row, or -1.
    int SingleSelectedRow() const;
    void LoadStatusImages();
    void PlaceControls();

    CBtn AddButton, MapSelectButton, RemoveButton, ClearButton, UpButton, DownButton, StakeButton;
    CBtn SortByIdCheck, SortByPathCheck;
    CGridImageList StatusImages;
    CGridCtrl PointGrid;
    CXGDialog* OwnerWindow = nullptr;
};
