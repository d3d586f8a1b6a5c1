// The format dialog of the ASCII export: a user format's name and its
// columns, one grid row per catalogue field and an extra row to add one.
#pragma once

#include <vector>

#include "app/mainframe/XGDialog.h"
#include "core/CString.h"
#include "kits/CGridCtrl.h"
#include "ui/CEditEx.h"

class CAsciiOutFormat;
class CAsciiOutFormatCollection;

class CAsciiOutFormatDlg : public CXGDialog {
    DECLARE_DYNAMIC(CAsciiOutFormatDlg)
public:
    enum { IDD = 3343 };
    enum : int { IDC_AOF_NAME = 2989, IDC_AOF_GRID = 1150 };

    explicit CAsciiOutFormatDlg(CWnd* pParent = nullptr);
    ~CAsciiOutFormatDlg() override;

    // isNew 1 creates a format (its name must differ from every other),
    // 0 edits one (its name stays). format: the values offered, may be null.
    void Init(int isNew, const CAsciiOutFormat* format, CAsciiOutFormatCollection* formats);
    // After OK: the dialog's name and fields into the format; a new one is
    // also added to the collection. 0 when the collection refused it.
    int ApplyToFormat(CAsciiOutFormat* format);
    const std::vector<int>& GetFields() const { return m_fields; }
    CString m_strName;

    BOOL OnInitDialog() override;
    void OnOK() override;

    // The field list after the grid row's drop-down chose type in row (a
    // row past the list appends); a trailing blank column is dropped.
    static void ApplyChoice(std::vector<int>& fields, int row, int type);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnGridClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnEndEdit(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    void FillGrid();

    CGridCtrl m_grid;
    CEditEx m_nameEdit;
    int m_isNew = 1;
    std::vector<int> m_fields;
    int m_currentRow = 0;
    CAsciiOutFormatCollection* m_pFormats = nullptr;
};
