#include "app/gnssui/PageGPSCfgLnk.h"

#include "framework/DDX.h"
#include "ui/CLoadStr.h"

IMPLEMENT_DYNAMIC(CPageGPSCfgLnk, CPageGPSCfg)

BEGIN_MESSAGE_MAP(CPageGPSCfgLnk, CPageGPSCfg)
ON_BN_CLICKED(CPageGPSCfgLnk::IDC_SETTINGS, OnSettings)
END_MESSAGE_MAP()

namespace {

constexpr UINT kTitle = 26580;
constexpr UINT kRadioName = 27279;
constexpr UINT kBaudDefault = 27170;
const int kBaudRates[] = {300, 600, 900, 1200, 2400, 4800, 9600, 19200, 38400, 48000, 56000, 57600, 115200,
                          153600, 230400, 460800};

}  // namespace

CPageGPSCfgLnk::CPageGPSCfgLnk(CGPSConfig* config, CWnd* parent)
    : CPageGPSCfg(IDD, kTitle, L"gps_correction_link.htm", 1, config, parent)
{
}

void CPageGPSCfgLnk::DoDataExchange(CDataExchange* pDX)
{
    CPageGPSCfg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LINK, m_link);
    DDX_Control(pDX, IDC_PORT, m_port);
    DDX_Control(pDX, IDC_BAUD, m_baud);
    DDX_Control(pDX, IDC_FORMAT, m_format);
}

std::vector<std::pair<CString, int>> CPageGPSCfgLnk::LinkKinds(const structModelG2& m, int mode)
{
    const bool rover = mode != CGPSConfig::ModeReference;
    std::vector<std::pair<CString, int>> kinds;
    if (rover && (m.linkModes & 1))
        kinds.emplace_back(CLoadStr(27163), 1);
    if (m.linkModes & 2)
        kinds.emplace_back(CLoadStr(27174), 2);
    if ((m.linkModes & 0x400) && (rover || (m.modemLinkModes & (0x10 | 0x80 | 0x40))))
        kinds.emplace_back(CLoadStr(27197), 1024);
    if ((m.linkModes & 8) && (rover || (m.internetModes & (0x10 | 0x80 | 2 | 0x40)))) {
        for (UINT device : {2u, 4u, 0x10u, 8u})
            if (m.internetDevices & device)
                kinds.emplace_back(device == 2 ? CString(L"Mobile") : CString(CLoadStr(device == 8 ? 27165 : 27175)),
                                   kMobileItem + static_cast<int>(device));
    }
    if (m.linkModes & 4) {
        for (int bit = 1; bit < 28; ++bit) {
            const UINT radio = 1u << bit;
            if (m.radioTypes & radio) {
                CString name;
                name.Format(CLoadStr(kRadioName), bit);
                kinds.emplace_back(name, kRadioItem + static_cast<int>(radio));
            }
        }
    }
    if (rover && (m.linkModes & 0x10))
        kinds.emplace_back(CLoadStr(27161), 16);
    if (rover && (m.linkModes & 0x20) && m.code != 0x800008)
        kinds.emplace_back(CLoadStr(27166), 32);
    if (rover && (m.linkModes & 0x80))
        kinds.emplace_back(CLoadStr(27168), 128);
    if (rover && (m.linkModes & 0x1000))
        kinds.emplace_back(CLoadStr(27167), 4096);
    return kinds;
}

UINT CPageGPSCfgLnk::PortMask() const
{
    const structModelG2& m = GetConfig()->GetModel();
    const structProfileG2& p = Profile();
    switch (p.Correction.Mode) {
    case 2:
        return m.link2Ports;
    case 4:
        // An internal port serves only a radio built into the receiver.
        return (m.internalRadioTypes & static_cast<UINT>(p.Radio.Model)) ? m.radioPorts
                                                                          : (m.radioPorts & ~m.internalPorts);
    case 8:
        return m.internetPorts;
    case 1024:
        return m.modemLinkPorts;
    default:
        return 1;
    }
}

void CPageGPSCfgLnk::Refresh()
{
    const structProfileG2& p = Profile();
    const structModelG2& m = GetConfig()->GetModel();

    int current = p.Correction.Mode;
    if (current == 4)
        current = kRadioItem + p.Radio.Model;
    else if (current == 8)
        current = kMobileItem + p.Mobile.Model;
    Fill(m_link, LinkKinds(m, p.Mode), current);

    std::vector<std::pair<CString, int>> ports;
    const UINT mask = PortMask();
    for (int i = 0; i < 9; ++i)
        if ((mask & CGPSConfig::PortBit(i)) && m.portLabels[i][0])
            ports.emplace_back(m.portLabels[i], i + 1);
    Fill(m_port, ports, p.Correction.Port.m_port);

    std::vector<std::pair<CString, int>> bauds;
    if (CGPSConfig::HasCapability(m.baudChoices, 0))
        bauds.emplace_back(CLoadStr(kBaudDefault), 0);
    for (int i = 0; i < 16; ++i)
        if (CGPSConfig::HasCapability(m.baudChoices, i + 1)) {
            CString text;
            text.Format(L"%d", kBaudRates[i]);
            bauds.emplace_back(text, kBaudRates[i]);
        }
    Fill(m_baud, bauds, static_cast<int>(p.Correction.Port.m_baud));

    if (m_format.m_hWnd) {
        m_format.ResetContent();
        GetConfig()->FillCorrectionFormats(&m_format);
        Select(m_format, p.Correction.Message);
    }
    const int mode = p.Correction.Mode;
    Enable(IDC_SETTINGS, mode == 4 || mode == 32 || mode == 256 || mode == 8 || mode == 1024);
}

void CPageGPSCfgLnk::Commit(int id)
{
    structProfileG2& p = Profile();
    switch (id) {
    case IDC_LINK: {
        const int value = m_link.GetSelData();
        if (value == -1)
            break;
        if (value >= kMobileItem) {
            p.Correction.Mode = 8;
            p.Mobile.Model = value - kMobileItem;
        } else if (value >= kRadioItem) {
            p.Correction.Mode = 4;
            p.Radio.Model = value - kRadioItem;
        } else {
            p.Correction.Mode = value;
        }
        break;
    }
    case IDC_PORT:
        if (m_port.GetSelData() != -1)
            p.Correction.Port.m_port = m_port.GetSelData();
        break;
    case IDC_BAUD:
        if (m_baud.GetSelData() != -1)
            p.Correction.Port.m_baud = static_cast<DWORD>(m_baud.GetSelData());
        break;
    case IDC_FORMAT:
        if (m_format.GetSelData() != -1)
            p.Correction.Message = m_format.GetSelData();
        break;
    default:
        break;
    }
}

void CPageGPSCfgLnk::OnSettings()
{
    const int mode = Profile().Correction.Mode;
    if (mode == 4 || mode == 32 || mode == 256)
        GetConfig()->EditRadio(mode);
    else if (mode == 8 || mode == 1024)
        GetConfig()->EditModem();
    Refresh();
}

void CPageGPSCfgLnk::OnOK()
{
    GetConfig()->ValidateAndSave();
    CPageGPSCfg::OnOK();
}

void CPageGPSCfgLnk::OnCancel()
{
    GetConfig()->ValidateAndSave();
    CPageGPSCfg::OnCancel();
}
