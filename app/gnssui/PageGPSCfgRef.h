// The reference-station page: the station's name, identifier and position.
#pragma once

#include "app/gnssui/PageGPSCfg.h"

class CPageGPSCfgRef : public CPageGPSCfg {
    DECLARE_DYNAMIC(CPageGPSCfgRef)
public:
    enum { IDD = 3462 };
    enum : int { IDC_NAME = 1201, IDC_ID = 1202, IDC_LATITUDE = 1203, IDC_LONGITUDE = 1204, IDC_HEIGHT = 1205 };

    explicit CPageGPSCfgRef(CGPSConfig* config = nullptr, CWnd* parent = nullptr);
    void Refresh() override;

protected:
    void Commit(int id) override;
};
