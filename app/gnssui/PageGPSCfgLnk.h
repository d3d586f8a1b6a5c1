// The correction-link page: how corrections reach the receiver (none, a
// receiver port, radio, the receiver's modem, the controller's internet
// connection, satellite services), through which port at which speed and in
// which format. Its settings button opens the radio or modem set-up.
#pragma once

#include "app/gnssui/PageGPSCfg.h"

class CPageGPSCfgLnk : public CPageGPSCfg {
    DECLARE_DYNAMIC(CPageGPSCfgLnk)
public:
    enum { IDD = 348 };
    enum : int { IDC_LINK = 1501, IDC_PORT = 1502, IDC_BAUD = 1503, IDC_FORMAT = 1504, IDC_SETTINGS = 1505 };
    // Item values of the link list besides plain correction modes.
    static constexpr int kRadioItem = 0x10000000;
    static constexpr int kMobileItem = 0x20000000;

    explicit CPageGPSCfgLnk(CGPSConfig* config = nullptr, CWnd* parent = nullptr);
    void Refresh() override;
    // The link kinds the model offers in the profile's mode: (label, item value).
    static std::vector<std::pair<CString, int>> LinkKinds(const structModelG2& model, int mode);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void Commit(int id) override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnSettings();
    DECLARE_MESSAGE_MAP()

private:
    // The port bits usable for the profile's link.
    UINT PortMask() const;

    CComboEx m_link, m_port, m_baud, m_format;
};
