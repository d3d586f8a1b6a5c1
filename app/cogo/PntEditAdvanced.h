// The advanced point attributes: survey role, DTM attribute, survey point
// type, point geometry and zone number of a point being stored or edited,
// with its time stamp shown.
#pragma once

#include "app/mainframe/ComboEx.h"
#include "app/mainframe/XGDialog.h"
#include "core/CString.h"
#include "ui/CEditEx.h"

class CPntEditAdvanced : public CXGDialog {
    DECLARE_DYNAMIC(CPntEditAdvanced)
public:
    enum { IDD = 2193 };
    enum : int {
        IDC_PA_ZONE = 1976,
        IDC_PA_DTM = 1973,
        IDC_PA_ROLE = 1980,
        IDC_PA_SURV = 1983,
        IDC_PA_GEOMETRY = 1986,
        IDC_PA_TIMESTAMP = 2020,
        IDC_PA_LABEL_TIME = 3234,
        IDC_PA_LABEL_ZONE = 825,
        IDC_PA_LABEL_ROLE = 821,
        IDC_PA_LABEL_DTM = 823,
    };

    explicit CPntEditAdvanced(CWnd* parent = nullptr);
    ~CPntEditAdvanced() override;

    void SetTimeStamp(const CString& text) { m_strTimeStamp = text; }

    // Set before the dialog runs, read after OK. A list left without a
    // selection keeps the value it was given.
    int m_nRole = 0;
    int m_nDtmAttribute = 0;
    int m_nSurvPntType = 0;
    int m_nPointGeometry = 0;
    int m_nZoneNumber = 0;

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()

private:
    CEditEx m_zone;
    CComboEx m_dtm, m_role, m_surv, m_geometry;
    CString m_strTimeStamp, m_strZone, m_strLabel[4];
};
