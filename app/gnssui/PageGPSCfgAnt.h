// The antenna page: the antenna of the receiver model, the point the height
// is measured to, the measured height, and for the user-defined antenna its
// phase centre and measure point.
#pragma once

#include "app/gnssui/PageGPSCfg.h"

class CPageGPSCfgAnt : public CPageGPSCfg {
    DECLARE_DYNAMIC(CPageGPSCfgAnt)
public:
    enum { IDD = 3463 };
    enum : int {
        IDC_ANTENNA = 1301,
        IDC_POINT = 1302,
        IDC_HEIGHT = 1303,
        IDC_L1 = 1304,
        IDC_HORZ = 1305,
        IDC_VERT = 1306,
        IDC_POINT_NAME = 1307,
        IDC_L1_LABEL = 1308,
        IDC_HORZ_LABEL = 1309,
        IDC_VERT_LABEL = 1310,
        IDC_UNITS_LABEL = 1311,
    };

    explicit CPageGPSCfgAnt(CGPSConfig* config = nullptr, CWnd* parent = nullptr);
    void Refresh() override;
    // Sends the profile's antenna to a connected receiver (a second try when
    // the first fails; a message when both do).
    void ApplyToReceiver();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void Commit(int id) override;
    void OnOK() override;

private:
    CComboEx m_antenna, m_point;
};
