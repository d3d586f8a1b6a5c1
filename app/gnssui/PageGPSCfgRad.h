// The radio page: the radio of link 4 (type, channel, frequency), or for the
// satellite links (32, 256) the L-band service settings.
#pragma once

#include "app/gnssui/PageGPSCfg.h"

class CPageGPSCfgRad : public CPageGPSCfg {
    DECLARE_DYNAMIC(CPageGPSCfgRad)
public:
    enum { IDD = 409 };
    enum : int {
        IDC_CHANNEL_LABEL = 1701,
        IDC_CHANNEL = 1702,
        IDC_FREQUENCY = 1703,
        IDC_AUTOSWITCH = 1704,
        IDC_SOURCE = 1705,
        IDC_SOURCE_LABEL = 1706,
    };

    // kind: 4 radio, 32 or 256 L-band.
    CPageGPSCfgRad(int kind, CGPSConfig* config, CWnd* parent = nullptr);
    int GetKind() const { return m_kind; }
    void Refresh() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void Commit(int id) override;

private:
    bool LBand() const { return m_kind != 4; }

    int m_kind;
    CComboEx m_source;
};
