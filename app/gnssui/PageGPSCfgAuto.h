// The automatic-recording page: record by distance or by time.
#pragma once

#include "app/gnssui/PageGPSCfg.h"

// Only the mode box is a member; the distance and time fields are reached by id through the base
// class helpers, and their values live in the profile.
class CPageGPSCfgAuto : public CPageGPSCfg {
    DECLARE_DYNAMIC(CPageGPSCfgAuto)
public:
    enum { IDD = 3464 };
    enum : int { IDC_MODE = 1401, IDC_DISTANCE = 1402, IDC_TIME = 1403 };

    explicit CPageGPSCfgAuto(CGPSConfig* config = nullptr, CWnd* parent = nullptr);
    void Refresh() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void Commit(int id) override;

private:
    CComboEx m_mode;
};
