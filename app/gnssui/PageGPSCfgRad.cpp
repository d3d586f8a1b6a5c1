#include "app/gnssui/PageGPSCfgRad.h"

#include "framework/DDX.h"
#include "ui/CLoadStr.h"

IMPLEMENT_DYNAMIC(CPageGPSCfgRad, CPageGPSCfg)

namespace {

constexpr UINT kRadioTitle = 26582;
constexpr UINT kLBandTitle = 26583;
constexpr UINT kSourceAuto = 26601;
constexpr UINT kSourceUser = 26602;

}  // namespace

CPageGPSCfgRad::CPageGPSCfgRad(int kind, CGPSConfig* config, CWnd* parent)
    : CPageGPSCfg(IDD, kind == 4 ? kRadioTitle : kLBandTitle, L"gps_radio_configuration.htm", 5, config, parent),
      m_kind(kind)
{
}

void CPageGPSCfgRad::DoDataExchange(CDataExchange* pDX)
{
    CPageGPSCfg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SOURCE, m_source);
}

void CPageGPSCfgRad::Refresh()
{
    const structProfileG2& p = Profile();
    const UINT options = GetConfig()->GetModel().lbandOptions;
    Show(IDC_CHANNEL_LABEL, !LBand());
    Show(IDC_CHANNEL, !LBand());
    // The L-band choices the receiver has; the source is fixed unless the
    // receiver lets it be chosen.
    const bool source = LBand() && (options & 2);
    Show(IDC_SOURCE, source);
    Show(IDC_SOURCE_LABEL, source);
    Enable(IDC_SOURCE, (options & 4) != 0);
    Show(IDC_AUTOSWITCH, LBand() && (options & 4));
    if (LBand()) {
        SetNumber(IDC_FREQUENCY, L"%.4f", p.LBand.BeamFrequency);
        Fill(m_source, {{CLoadStr(kSourceAuto), 0}, {CLoadStr(kSourceUser), 2}}, (options & 4) ? p.LBand.SourceMP : 2);
        CheckDlgButton(IDC_AUTOSWITCH, p.LBand.SourceAutoSwitch ? BST_CHECKED : BST_UNCHECKED);
    } else {
        SetNumber(IDC_CHANNEL, L"%.0f", p.Radio.Channel);
        // Hz, shown in MHz.
        SetNumber(IDC_FREQUENCY, L"%.5f", p.Radio.Frequency / 1e6);
    }
}

void CPageGPSCfgRad::Commit(int id)
{
    structProfileG2& p = Profile();
    switch (id) {
    case IDC_CHANNEL:
        p.Radio.Channel = static_cast<int>(Number(id));
        break;
    case IDC_FREQUENCY:
        if (LBand())
            p.LBand.BeamFrequency = Number(id);
        else
            p.Radio.Frequency = Number(id) * 1e6;
        break;
    case IDC_AUTOSWITCH:
        p.LBand.SourceAutoSwitch = IsDlgButtonChecked(id) == BST_CHECKED ? 1 : 0;
        break;
    case IDC_SOURCE:
        if (m_source.GetSelData() != -1)
            p.LBand.SourceMP = m_source.GetSelData();
        break;
    default:
        break;
    }
}
