// The ASCII export dialog: edits an export specification and chooses,
// creates, edits or deletes the output format.
#pragma once

#include "app/mainframe/ComboEx.h"
#include "app/mainframe/XGDialog.h"
#include "core/CString.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"

class CAsciiOutFormatCollection;
class CAsciiOutSpec;

class CAsciiOutSpecDlg : public CXGDialog {
    DECLARE_DYNAMIC(CAsciiOutSpecDlg)
public:
    enum { IDD = 3340 };
    enum : int {
        IDC_AO_RANGE = 2980,
        IDC_AO_PRECISION = 2981,
        IDC_AO_DELIMITER = 2982,
        IDC_AO_ANGLE = 2983,
        IDC_AO_HEADER = 2984,
        IDC_AO_FORMAT = 2985,
        IDC_AO_NEW = 2986,
        IDC_AO_EDIT = 2987,
        IDC_AO_DELETE = 2988,
    };
    // Characters of the point range.
    static constexpr int kMaxRange = 256;

    explicit CAsciiOutSpecDlg(CWnd* pParent = nullptr);
    ~CAsciiOutSpecDlg() override;

    // Copies the export settings' values and keeps the collection (not owned).
    void LoadFromSpec(const CAsciiOutSpec* spec, CAsciiOutFormatCollection* formats);
    // The dialog's values into spec, then its check: 1 passed.
    int StoreToSpec(CAsciiOutSpec* spec, CString* error) const;

    CString m_strPointRange;
    int m_nPrecDef = 3;
    int m_nDelimType = 0;
    int m_nAngularFormat = 1;
    int m_nIncludeHeader = 1;
    CString m_strOutputFormat;

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnNewFormat();
    afx_msg void OnEditFormat();
    afx_msg void OnDeleteFormat();
    afx_msg void OnFormatChanged();
    DECLARE_MESSAGE_MAP()

private:
    int ReadControls();
    void Refresh();

    CAsciiOutFormatCollection* m_pFormats = nullptr;
    CEditEx m_range;
    CComboEx m_precision;
    CComboEx m_delimiter;
    CComboEx m_angle;
    CComboEx m_format;
    CBtn m_btnNew;
    CBtn m_btnEdit;
    CBtn m_btnDelete;
};
