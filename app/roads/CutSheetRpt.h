// The cut-sheet report: the surveyor chooses a kind of report, has the
// project's stake records written to a comma-separated file and views it,
// or views a cut-sheet file written before.
#pragma once

#include "app/mainframe/XGDialog.h"
#include "framework/controls.h"

class CCutSheetRpt : public CXGDialog {
    DECLARE_DYNAMIC(CCutSheetRpt)
public:
    enum { IDD = 2625 };
    // The radio buttons of the report kinds.
    enum : int {
        IDC_CS_POINT = 1195,
        IDC_CS_LINE = 1196,
        IDC_CS_SLOPE = 1197,
        IDC_CS_COMBINED = 1198,
        IDC_CS_DELTA = 1212,
    };

    explicit CCutSheetRpt(CWnd* parent = nullptr);
    ~CCutSheetRpt() override;

    // The code handed to the conversion: 1, 2, 3, 12 or 16.
    int GetReportType() const { return m_nReportType; }
    // The report type a radio button sets; 0 for another control.
    static int ReportTypeOf(int control);

    BOOL OnInitDialog() override;
    // Writes the chosen report to a file the surveyor names and shows it.
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnReportType(UINT id);
    // The third button: shows a cut-sheet file the surveyor chooses.
    afx_msg void OnViewFile();
    DECLARE_MESSAGE_MAP()

private:
    // The viewer on path, modal.
    void ShowFile(const CString& path);

    CButton m_btnPoint;
    CButton m_btnDelta;
    int m_nReportType = 1;
};
