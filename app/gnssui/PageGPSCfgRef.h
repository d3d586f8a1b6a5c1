// The reference-station page: the quality limits of a reference profile
// (elevation mask, largest PDOP, fewest satellites), kept in its first
// tolerance mode.
#pragma once

#include "app/gnssui/PageGPSCfg.h"

class CPageGPSCfgRef : public CPageGPSCfg {
    DECLARE_DYNAMIC(CPageGPSCfgRef)
public:
    enum { IDD = 3462 };
    enum : int { IDC_ELEVATION = 1201, IDC_PDOP = 1202, IDC_SATELLITES = 1203 };

    explicit CPageGPSCfgRef(CGPSConfig* config = nullptr, CWnd* parent = nullptr);
    void Refresh() override;
    // 1 when the three limits are usable; otherwise the notice of the first
    // that is not, with its field focused, and 0.
    int Validate();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void Commit(int id) override;

private:
    // The limits as the page opened, for Cancel to put back those the
    // surveyor left unusable.
    int m_openElevation = 0;  // degrees
    double m_openPdop = 0.0;
    int m_openSatellites = 0;
};
