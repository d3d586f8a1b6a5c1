// The tolerance page: one of the profile's three tolerance sets.
#pragma once

#include "app/gnssui/PageGPSCfg.h"

class CPageGPSCfgTol : public CPageGPSCfg {
    DECLARE_DYNAMIC(CPageGPSCfgTol)
public:
    enum { IDD = 3461 };
    enum : int {
        IDC_NAME = 1101,
        IDC_REALTIME = 1102,
        IDC_OBSERVATIONS = 1103,
        IDC_SOLUTION = 1104,
        IDC_SATELLITES = 1105,
        IDC_ELEVATION = 1106,
        IDC_PDOP = 1107,
        IDC_STDDEV_HORZ = 1108,
        IDC_STDDEV_VERT = 1109,
        IDC_AGE = 1110,
        IDC_POSTPROCESS = 1111,
    };

    // set: 0 .. 2.
    explicit CPageGPSCfgTol(int set, CGPSConfig* config = nullptr, CWnd* parent = nullptr);
    int GetSet() const { return m_set; }
    void Refresh() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void Commit(int id) override;

private:
    structToleranceG2& Set() const { return Profile().Tolerances.Tolerance[m_set]; }

    int m_set;
    CComboEx m_solution;
};
