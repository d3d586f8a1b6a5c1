// The units and scale page: length and angle units with their precisions,
// direction reference, grid scale factor and the curvature and refraction
// correction, for the open project or a new one, and as the defaults.
#pragma once

#include "app/mainframe/ComboEx.h"
#include "app/mainframe/XGDialog.h"
#include "core/CString.h"
#include "ui/CEditEx.h"

class CSurveyUtility;

class CPageSettingsMisc : public CXGDialog {
    DECLARE_DYNAMIC(CPageSettingsMisc)
public:
    enum { IDD = 138, IDD_LANDSCAPE = 2786 };

    explicit CPageSettingsMisc(CWnd* parent = nullptr);
    ~CPageSettingsMisc() override;

    // mode 0 the open project, 1 a new project. With units and loadDefaults
    // 1 the page takes the program's default units and writes them into
    // units as its current ones; with units alone it takes units' current
    // values; without units, the program's current values.
    void Init(int mode, int loadDefaults, CSurveyUtility* units);
    // The values become the program's current units; for the open project
    // the raw-data log records the change.
    void Apply();
    // The values become units' current ones; nothing without units.
    void ApplyTo(CSurveyUtility* units);
    // full 1: the family and direction lists are filled too.
    void Refresh(int full);

    // Values, in unit codes of the survey utility.
    int m_correction = 0;  // 1: corrected for curvature and refraction
    CString m_scaleText;
    int m_mode = 0;
    int m_lengthUnit = 1;
    int m_lengthPrec = 3;  // decimals, 16 for sixteenths of an inch
    int m_angleUnit = 8;
    int m_anglePrec = 0;   // decimals
    int m_direction = 0;   // 0 azimuth, 1 south azimuth, 2 bearings
    double m_scaleFactor = 1.0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    afx_msg void OnSaveAsDefault();
    afx_msg void OnDirection();
    afx_msg void OnLengthFamily();
    afx_msg void OnAngleFamily();
    afx_msg void OnLengthUnit();
    afx_msg void OnLengthPrec();
    afx_msg void OnAngleUnit();
    afx_msg void OnAnglePrec();
    afx_msg void OnScaleKillFocus();
    afx_msg void OnCorrection();
    DECLARE_MESSAGE_MAP()

private:
    // Controls into the members, the typed scale included; false when a
    // field does not pass (the dialog shows why).
    bool ReadControls();
    // The scale field's text as the factor; a text that is not a positive
    // number read whole is refused in its field and the factor before stays:
    // false then.
    bool TakeScaleText();
    // The scale field when it is being typed or holds a refused entry, read
    // as above, for a command that ends the page.
    bool ReadPendingScale();
    static int SelectedData(const CComboEx& combo, int fallback);

    CComboEx m_anglePrecCombo;
    CComboEx m_angleUnitCombo;
    CComboEx m_angleFamilyCombo;
    CComboEx m_lengthPrecCombo;
    CComboEx m_lengthUnitCombo;
    CComboEx m_lengthFamilyCombo;
    CComboEx m_directionCombo;
    CEditEx m_scaleEdit;
};
