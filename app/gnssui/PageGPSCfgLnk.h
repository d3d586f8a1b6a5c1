// The correction-link page: how corrections reach the receiver (none, a
// receiver port, radio, the receiver's modem, the controller's internet
// connection, satellite services), through which port with which serial
// settings, in which format, with which RTCM 2 messages and from which
// reference station. OK starts the corrections on the connected receiver
// (or stops them while they run); the settings button opens the radio or
// modem set-up.
#pragma once

#include "app/gnssui/PageGPSCfg.h"

class G2Base;

class CPageGPSCfgLnk : public CPageGPSCfg {
    DECLARE_DYNAMIC(CPageGPSCfgLnk)
public:
    enum { IDD = 348, IDD_LANDSCAPE = 2135 };
    enum : int {
        IDC_LINK = 1501,
        IDC_PORT = 1502,
        IDC_BAUD = 1503,
        IDC_FORMAT = 1504,
        IDC_SETTINGS = 1505,
        IDC_PARITY = 1506,
        IDC_DATABITS = 1507,
        IDC_STOPBITS = 1508,
        IDC_FLOW = 1509,
        IDC_MSGTYPE = 1510,
        IDC_MSGTYPE_LABEL = 1511,
        IDC_REFID = 1512,
        IDC_REFID_LABEL = 1513,
    };
    // Item values of the link list besides plain correction modes.
    static constexpr int kRadioItem = 0x10000000;
    static constexpr int kMobileItem = 0x20000000;

    explicit CPageGPSCfgLnk(CGPSConfig* config = nullptr, CWnd* parent = nullptr);
    void Refresh() override;
    // The link kinds the model offers in the profile's mode: (label, item value).
    static std::vector<std::pair<CString, int>> LinkKinds(const structModelG2& model, int mode);
    // The reference-station IDs of a correction format: first and last.
    static std::pair<int, int> StationIdRange(int format);

    // 1 while corrections may be started, 0 while they run.
    int IsStartEnabled() const { return m_enabled; }
    // How often the reference-ID list was built (it is kept while the
    // format's range stays the same).
    int GetIdListBuilds() const { return m_idListBuilds; }

    void StartCorrections();
    void StopCorrections();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void Commit(int id) override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnSettings();
    DECLARE_MESSAGE_MAP()

private:
    G2Base* Driver() const;
    // 1 when the last start task succeeded (or there is no receiver to
    // start).
    int Start();
    // The link-list value into the profile.
    void ApplyLink(int value);
    // The port bits usable for the profile's link.
    UINT PortMask() const;
    // After OK has started the corrections of an NTRIP client: the choice of
    // the mount point; 1 when the page may close.
    int ChooseMountpoint();

    CComboEx m_link, m_port, m_baud, m_parity, m_dataBits, m_stopBits, m_flow, m_format, m_msgType, m_refId;
    int m_enabled = 1;
    int m_refreshDone = 0;
    int m_firstId = -1, m_lastId = -1;
    int m_idListBuilds = 0;
    int m_startResult = 0;
};
