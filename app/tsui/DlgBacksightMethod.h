// The choice of one or several backsight points at the start of a station
// setup.
#pragma once

#include "app/mainframe/XGDialog.h"
#include "ui/CBtn.h"

class CDlgBacksightMethod : public CXGDialog {
    DECLARE_DYNAMIC(CDlgBacksightMethod)
public:
    enum { IDD = 3407, IDD_ALTERNATIVE = 3408 };
    enum : int { IDC_SINGLE = 1151, IDC_MULTI_DISTANCE = 1157, IDC_MULTI_ANGLES = 1158 };

    explicit CDlgBacksightMethod(CWnd* pParent = nullptr);
    BOOL OnInitDialog() override;

    // Exactly one is 1.
    int m_single = 1;
    int m_multiDistance = 0;
    int m_multiAngles = 0;

protected:
    afx_msg void OnSingle();
    afx_msg void OnMultiDistance();
    afx_msg void OnMultiAngles();
    DECLARE_MESSAGE_MAP()

private:
    void Choose(int single, int distance, int angles);

    CBtn m_btnSingle;
    CBtn m_btnMultiDistance;
    CBtn m_btnMultiAngles;
};
