// The receiver page: brand, model, the receiver port the controller is cabled
// to and the link speed.
#pragma once

#include "app/gnssui/PageGPSCfg.h"

class CPageGPSCfgSen : public CPageGPSCfg {
    DECLARE_DYNAMIC(CPageGPSCfgSen)
public:
    enum { IDD = 3460 };
    enum : int { IDC_BRAND = 1001, IDC_MODEL = 1002, IDC_PORT_LABEL = 1003, IDC_PORT = 1004, IDC_BAUD = 1005 };

    explicit CPageGPSCfgSen(CGPSConfig* config = nullptr, CWnd* parent = nullptr);
    void Refresh() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void Commit(int id) override;

private:
    // Another model: the receiver is let go and the profile takes the
    // model's defaults where it no longer fits.
    void ChooseModel(UINT code);

    CComboEx m_brand, m_model, m_port, m_baud;
};
