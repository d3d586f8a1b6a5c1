#include "app/gnssui/PageGPSCfgMod.h"

#include "app/mainframe/Prompt.h"
#include "framework/DDX.h"
#include "ui/CLoadStr.h"

IMPLEMENT_DYNAMIC(CPageGPSCfgMod, CPageGPSCfg)

namespace {

constexpr UINT kTitle = 26581;
constexpr UINT kBadPort = 15949;
constexpr UINT kFeedReceiver = 15934;

struct ModeName {
    UINT bit;
    UINT text;
    int rover;      // offered in rover mode
    int reference;  // offered in reference mode
};
const ModeName kModes[] = {
    {2, 26593, 1, 1}, {4, 26594, 1, 0}, {8, 26595, 1, 0}, {16, 26596, 0, 1},
    {128, 26594, 0, 1}, {32, 26597, 1, 1}, {64, 26598, 1, 1},
};

CString Port(unsigned short port)
{
    CString text;
    if (port)
        text.Format(L"%u", port);
    return text;
}

}  // namespace

CPageGPSCfgMod::CPageGPSCfgMod(CGPSConfig* config, CWnd* parent)
    : CPageGPSCfg(IDD, kTitle, L"gps_data_modem.htm", 5, config, parent)
{
}

void CPageGPSCfgMod::DoDataExchange(CDataExchange* pDX)
{
    CPageGPSCfg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MODE, m_mode);
    DDX_Control(pDX, IDC_FEED, m_feed);
}

std::vector<std::pair<CString, int>> CPageGPSCfgMod::InternetModes(const structModelG2& m, const structProfileG2& p)
{
    const UINT offered = p.Correction.Mode == 1024 ? m.modemLinkModes : m.internetModes;
    const bool reference = p.Mode == CGPSConfig::ModeReference;
    std::vector<std::pair<CString, int>> modes;
    for (const ModeName& mode : kModes)
        if ((offered & mode.bit) && (reference ? mode.reference : mode.rover))
            modes.emplace_back(CLoadStr(mode.text), static_cast<int>(mode.bit));
    return modes;
}

int& CPageGPSCfgMod::Mode() const
{
    structProfileG2& p = Profile();
    return p.Correction.Mode == 1024 ? p.Internet.Mode : p.Mobile.Mode;
}

bool CPageGPSCfgMod::Ntrip() const { return Mode() == 8 || Mode() == 16; }

void CPageGPSCfgMod::Refresh()
{
    const structModelG2& m = GetConfig()->GetModel();
    const structProfileG2& p = Profile();
    Fill(m_mode, InternetModes(m, p), Mode());

    // The controller's stream goes to the receiver through one of the
    // controller's own ports, never the one the receiver is on.
    const bool feed = p.Correction.Mode == 1024 && (m.modemPortChoices & 1);
    std::vector<std::pair<CString, int>> ports;
    if (feed) {
        if (m.modemPortChoices & 2)
            ports.emplace_back(CLoadStr(kFeedReceiver), 0);
        for (int com = 1; com <= 10; ++com) {
            if (com == p.Port.m_port)
                continue;
            CString name;
            name.Format(L"COM%d", com);
            ports.emplace_back(name, com);
        }
    }
    Fill(m_feed, ports, p.Internet.DataPort);
    Show(IDC_FEED, feed);
    Show(IDC_FEED_LABEL, feed);

    if (Ntrip()) {
        SetText(IDC_ADDRESS, CString(p.NTRIP.IPAddress));
        SetText(IDC_PORT, Port(p.NTRIP.Port));
        SetText(IDC_USER, CString(p.NTRIP.Username));
        SetText(IDC_PASSWORD, CString(p.NTRIP.Password));
        SetText(IDC_MOUNTPOINT, CString(p.NTRIP.CasterMountpoint));
    } else {
        SetText(IDC_ADDRESS, CString(p.Network.IPAddress));
        SetText(IDC_PORT, Port(p.Network.Port));
        SetText(IDC_USER, CString(p.Network.Username));
        SetText(IDC_PASSWORD, CString(p.Network.Password));
        SetText(IDC_MOUNTPOINT, CString());
    }
    Enable(IDC_MOUNTPOINT, Ntrip() && Mode() == 8);
}

void CPageGPSCfgMod::Commit(int id)
{
    structProfileG2& p = Profile();
    const std::string text = Text(id).ToAnsi();
    const bool ntrip = Ntrip();
    switch (id) {
    case IDC_MODE:
        if (m_mode.GetSelData() != -1)
            Mode() = m_mode.GetSelData();
        break;
    case IDC_FEED:
        if (m_feed.GetSelData() != -1)
            p.Internet.DataPort = m_feed.GetSelData();
        break;
    case IDC_ADDRESS:
        if (ntrip)
            SetChars(p.NTRIP.IPAddress, text.c_str());
        else
            SetChars(p.Network.IPAddress, text.c_str());
        break;
    case IDC_PORT: {
        // The stored port has 16 bits: a number outside 1..65535 is refused
        // and the port in force kept, never wrapped or silently dropped.
        CString typed = Text(id);
        typed.Trim();
        if (typed.IsEmpty()) {
            (ntrip ? p.NTRIP.Port : p.Network.Port) = 0;
            break;
        }
        const double port = Number(id);
        bool digits = typed.GetLength() <= 6;
        for (int i = 0; digits && i < typed.GetLength(); ++i)
            digits = typed[i] >= L'0' && typed[i] <= L'9';
        if (!digits || port < 1 || port > 65535) {
            CPrompt prompt(GetTitle());
            prompt.ShowMessage(CString(CLoadStr(kBadPort)));
            break;
        }
        (ntrip ? p.NTRIP.Port : p.Network.Port) = static_cast<unsigned short>(port);
        break;
    }
    case IDC_USER:
        if (ntrip)
            SetChars(p.NTRIP.Username, text.c_str());
        else
            SetChars(p.Network.Username, text.c_str());
        break;
    case IDC_PASSWORD:
        if (ntrip)
            SetChars(p.NTRIP.Password, text.c_str());
        else
            SetChars(p.Network.Password, text.c_str());
        break;
    case IDC_MOUNTPOINT:
        if (ntrip)
            SetChars(p.NTRIP.CasterMountpoint, text.c_str());
        break;
    default:
        break;
    }
}
