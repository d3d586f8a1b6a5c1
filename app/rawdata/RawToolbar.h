// The raw-data editor: the project's raw-data log shown line by line in a
// list, the selected line in the box above it.
#pragma once

#include <vector>

#include "app/mainframe/XGDialog.h"
#include "core/CString.h"
#include "kits/CGridCtrl.h"
#include "ui/CEditEx.h"

constexpr UINT IDD_RAWEDITOR = 3415;
constexpr int IDC_RAWEDITOR_LIST = 1150;
constexpr int IDC_RAWEDITOR_LINE = 2023;

class CRawToolbar : public CXGDialog {
    DECLARE_DYNAMIC(CRawToolbar)
public:
    // A line longer than this is shown cut (characters).
    static constexpr int kMaxShown = 256;

    CRawToolbar();
    ~CRawToolbar() override;

    // Fills the list from the application's raw-data log, selects the last
    // line and shows it.
    void LoadLines();
    // One line as the log reader hands it over, line ends dropped.
    void AddLine(const CString& line);
    int GetLineCount() const { return static_cast<int>(m_lines.size()); }
    // Empty past the end.
    CString GetLine(int index) const;

    BOOL OnInitDialog() override;
    void OnCancel() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnListClick(NMHDR* notify, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    static BOOL CellText(GV_DISPINFO* info, LPARAM self);
    void ShowSelectedLine();

    CString m_strLine;
    CEditEx m_edit;
    CGridCtrl m_grid;
    std::vector<CString> m_lines;
    int m_loaded = 0;
};
