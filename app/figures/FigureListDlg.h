// The figure list: the project's linework figures in a grid, with new,
// finish or reopen, close and delete, the open figures only, and picking one.
#pragma once

#include "app/mainframe/XGDialog.h"
#include "kits/CGridCtrl.h"
#include "ui/CBtn.h"

class FigInfo;

constexpr UINT IDD_FIGURE_LIST = 2159;
constexpr int IDC_FIGURE_LIST = 1150;

class CFigureListDlg : public CXGDialog {
    DECLARE_DYNAMIC(CFigureListDlg)
public:
    enum : int {
        IDC_FL_NEW = 1982,
        IDC_FL_FINISH = 1983,
        IDC_FL_CLOSE = 1984,
        IDC_FL_OPEN_ONLY = 1985,
        IDC_FL_DELETE = 1188,
    };
    enum { kColumns = 5 };

    explicit CFigureListDlg(CWnd* parent = nullptr);
    ~CFigureListDlg() override;

    // 1 lists every figure, 0 only the open ones; set before the run.
    void SetShowAll(int showAll) { m_showAll = showAll; }
    int GetShowAll() const { return m_showAll; }
    // After OK: the figure of the selected row, null when none was.
    FigInfo* GetChosen() const { return m_chosen; }
    CGridCtrl& GetGrid() { return m_grid; }
    // The figure of the selected row, null without one.
    FigInfo* GetSelectedFigure() const;

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    void OnOK() override;

protected:
    afx_msg void OnPaint();
    afx_msg void OnNewFigure();
    afx_msg void OnFinish();
    afx_msg void OnCloseFigure();
    afx_msg void OnOpenOnly();
    afx_msg void OnDeleteFigure();
    DECLARE_MESSAGE_MAP()

private:
    // Rows of the listed figures, sorted by the text of their sequence
    // number; selectActive 1 selects the active figure's row.
    void FillList(int selectActive);
    void Layout();

    CBtn m_btnNew, m_btnFinish, m_btnClose, m_btnOpenOnly, m_btnDelete;
    CGridCtrl m_grid;
    int m_showAll = 1;
    FigInfo* m_chosen = nullptr;
};
