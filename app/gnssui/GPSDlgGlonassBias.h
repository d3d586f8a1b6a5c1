// The GLONASS bias dialog: whether and how the rover compensates the
// inter-frequency bias of GLONASS corrections from another make's reference
// receiver, read from the active driver when it opens and written on OK.
#pragma once

#include "app/mainframe/XGDialog.h"
#include "framework/controls.h"
#include "ui/CEditEx.h"

class G2Base;

class CGPSDlgGlonassBias : public CXGDialog {
    DECLARE_DYNAMIC(CGPSDlgGlonassBias)
public:
    enum { IDD = 3380 };
    enum : int {
        IDC_MODE = 1246, IDC_MODE_LABEL = 1084,
        IDC_REFERENCE = 1044, IDC_REFERENCE_LABEL = 1549,
        IDC_VALUE = 3382, IDC_VALUE_LABEL = 3383,
    };

    explicit CGPSDlgGlonassBias(CWnd* parent = nullptr);

    int GetMode() const { return m_mode; }
    int GetReference() const { return m_reference; }
    double GetValue() const { return m_value; }
    // The value typed (metres), read whole, its unit "m" allowed at the
    // end; false, value left alone and why (when given) what to tell, for
    // anything else ("1,5" is no 1).
    static bool ParseValue(const CString& text, double* value, CString* why = nullptr);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    afx_msg void OnModeChange();
    afx_msg void OnReferenceChange();
    afx_msg void OnValueKillFocus();
    DECLARE_MESSAGE_MAP()

    // The active receiver's driver; null without one (tests put their own).
    virtual G2Base* Driver();
    void UpdateControls();
    // The value field into the value; refused there (false) when it does
    // not read.
    bool TakeValue();

private:
    int m_mode = 0;
    int m_reference = 0;
    double m_value = 0.0;
    CString m_valueText;
    CComboBox m_modeChoice;
    CComboBox m_referenceChoice;
    CEditEx m_valueEdit;
};
