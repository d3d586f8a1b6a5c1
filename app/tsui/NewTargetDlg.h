// A new prism target for the target library, or one target edited: name,
// type, kind and prism constant (millimetres, stored and, on the maker's
// robots, absolute).
#pragma once

#include <memory>

#include "app/mainframe/ComboEx.h"
#include "app/mainframe/XGDialog.h"
#include "app/setup/TargetCollection.h"
#include "core/CString.h"
#include "ui/CEditEx.h"

class CNewTargetDlg : public CXGDialog {
    DECLARE_DYNAMIC(CNewTargetDlg)
public:
    enum { IDD = 3293, IDD_ALT = 3294 };
    enum : int {
        IDC_NAME = 744,
        IDC_CONSTANT = 747,
        IDC_ABSOLUTE = 772,
        IDC_TYPE = 2779,
        IDC_KIND = 2802,
        IDC_ABSOLUTE_LABEL = 3276,
        IDC_CONSTANT_LABEL = 825,
    };

    explicit CNewTargetDlg(CWnd* pParent = nullptr);
    ~CNewTargetDlg() override;

    // collection: where a new target is added (may be null); target: the
    // target to edit (the dialog works on it), null for a new one;
    // nameEditable 1: the name may change and must not repeat a listed one.
    void Init(CTargetCollection* collection, CTarget* target, int nameEditable);
    // The edited or new target.
    CTarget* GetTarget() { return m_pTarget; }

    // A prism constant as typed: digits, one ".", a sign only in front and
    // at most a closing "mm"; empty reads 0.0. 1 and the millimetres in
    // value when accepted.
    static int ParseConstant(const CString& text, double* value);
    // Whether a constant (millimetres) is one a prism or an instrument has:
    // -999.9 to 999.9.
    static bool ConstantInRange(double millimetres);

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnKillFocusConstant();
    afx_msg void OnKillFocusAbsolute();
    DECLARE_MESSAGE_MAP()

private:
    void RefreshConstants();
    // The make group of the instrument the program runs on.
    static int LinkType();
    void RejectField(CEditEx& edit, UINT what);
    // The constant typed (what names the field) lies outside what a prism
    // has: told with the range, the field given the focus.
    void RejectOutOfRange(CEditEx& edit, UINT what, const CString& typed);

    CTargetCollection* m_pCollection = nullptr;
    CTarget* m_pTarget = nullptr;
    std::unique_ptr<CTarget> m_ownTarget;
    int m_editing = 0;
    int m_nameEditable = 0;
    int m_constantValid = 1;
    int m_offsetConstantValid = 1;
    CString m_strName, m_strConstant, m_strAbsolute;
    CEditEx m_editName, m_editConstant, m_editAbsolute;
    CComboEx m_comboType, m_comboKind;
};
