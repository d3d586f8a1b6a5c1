// The modem page: the internet connection of the correction link (the
// receiver's modem, link 8, or the controller's connection, link 1024), the
// caster or server it reaches and, for link 1024, where the stream is fed in.
#pragma once

#include "app/gnssui/PageGPSCfg.h"

class CPageGPSCfgMod : public CPageGPSCfg {
    DECLARE_DYNAMIC(CPageGPSCfgMod)
public:
    enum { IDD = 2891 };
    enum : int {
        IDC_MODE = 1601,
        IDC_FEED = 1602,
        IDC_FEED_LABEL = 1603,
        IDC_ADDRESS = 1604,
        IDC_PORT = 1605,
        IDC_USER = 1606,
        IDC_PASSWORD = 1607,
        IDC_MOUNTPOINT = 1608,
    };

    explicit CPageGPSCfgMod(CGPSConfig* config = nullptr, CWnd* parent = nullptr);
    void Refresh() override;
    // The internet modes offered for the profile's link in its mode.
    static std::vector<std::pair<CString, int>> InternetModes(const structModelG2& model, const structProfileG2& p);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void Commit(int id) override;

private:
    // The internet mode of the profile's link.
    int& Mode() const;
    // The caster of an NTRIP mode, else the network server.
    bool Ntrip() const;

    CComboEx m_mode, m_feed;
};
