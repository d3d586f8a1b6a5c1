// The pattern dialog: the offsets of a point pattern in a two-column grid
// with a small preview, opened from and saved to pattern files.
#pragma once

#include <map>
#include <utility>

#include "app/figures/Pattern.h"
#include "app/mainframe/XGDialog.h"
#include "app/mapview/NDCControl.h"
#include "kits/CGridCtrl.h"
#include "ui/CBtn.h"

class CPatternDlg : public CXGDialog {
    DECLARE_DYNCREATE(CPatternDlg)
public:
    enum { IDD = 2907 };
    enum : int {
        IDC_PD_DELETE = 1188,
        IDC_PD_GRID = 1150,
        IDC_PD_PREVIEW = 2957,
    };

    explicit CPatternDlg(CWnd* parent = nullptr);
    ~CPatternDlg() override;

    // The dialog's path becomes path; the file is read into the pattern, the
    // grid filled and the preview drawn. The modified mark stays as it was.
    void LoadPattern(const CString& path);

    CString GetPath() const { return m_strPath; }
    PatternList& GetPattern() { return m_pattern; }
    int IsModified() const { return m_bModified; }
    CGridCtrl& GetGrid() { return m_grid; }
    CNDCControl& GetPreview() { return m_preview; }
    // The half extents U and V (distance units) the preview shows of the
    // pattern, its axes reaching 1.05 times them.
    static void PreviewExtents(const PatternList& pattern, double& u, double& v);

    BOOL OnInitDialog() override;
    // Opens a pattern file.
    void OnOK() override;
    // Closes, asking first when the pattern has changed.
    void OnCancel() override;

protected:
    afx_msg void OnPaint();
    afx_msg void OnSave();
    afx_msg void OnDeleteRow();
    afx_msg void OnGridEndEdit(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

public:
    // A finished cell edit at grid row (from 1, below the header) and
    // column with the text typed.
    void EditCell(int row, int col, const CString& text);

private:
    void FillGrid();
    void DrawPreview();
    void Layout();
    CString FormatValue(double value, int given) const;

    CBtn m_btnDelete;
    CGridCtrl m_grid;
    CNDCControl m_preview;
    CString m_strPath;
    PatternList m_pattern;
    int m_bModified = 0;
    // Cells holding a refused entry, by grid row and column: the text as
    // typed and why it was refused. The pattern takes nothing from them.
    struct Refused {
        CString text;
        CString reason;
    };
    std::map<std::pair<int, int>, Refused> m_refused;

public:
    // True while a cell holds a refused entry: the first one is told
    // (what it holds and why) and given the focus.
    bool TellRefusedCell();
};
