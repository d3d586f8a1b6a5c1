// The figure list: the project's linework figures by label, one to choose.
#pragma once

#include <vector>

#include "app/mainframe/XGDialog.h"
#include "framework/controls.h"

class FigInfo;

constexpr UINT IDD_FIGURE_LIST = 2159;
constexpr int IDC_FIGURE_LIST = 1150;

class CFigureListDlg : public CXGDialog {
    DECLARE_DYNAMIC(CFigureListDlg)
public:
    explicit CFigureListDlg(CWnd* parent = nullptr);
    // 1 lists every figure, 0 only the open ones; set before the run.
    void SetShowAll(int showAll) { m_showAll = showAll; }
    ~CFigureListDlg() override;

    // After OK: the figure chosen, null when none was.
    FigInfo* GetChosen() const { return m_chosen; }

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    afx_msg void OnPaint();
    afx_msg void OnDoubleClick();
    DECLARE_MESSAGE_MAP()

private:
    CListBox m_list;
    std::vector<FigInfo*> m_figures;
    FigInfo* m_chosen = nullptr;
    int m_showAll = 1;
};
