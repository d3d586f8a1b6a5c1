#include "app/gnssui/GPSDlgRadio.h"

#include "ui/CLoadStr.h"

IMPLEMENT_DYNAMIC(CGPSDlgRadio, CPageGPSCfg)

namespace {

constexpr UINT kTitle = 26582;
constexpr UINT kNoReceiver = 26603;

}  // namespace

CGPSDlgRadio::CGPSDlgRadio(CGPSConfig* config, CWnd* parent)
    : CPageGPSCfg(IDD, kTitle, L"gps_radio_configuration.htm", 1, config, parent)
{
}

void CGPSDlgRadio::Refresh()
{
    SetText(IDC_STATUS, m_read ? CString() : CString(CLoadStr(kNoReceiver)));
    SetNumber(IDC_CHANNEL, L"%.0f", Profile().Radio.Channel);
}

void CGPSDlgRadio::Commit(int id)
{
    if (id == IDC_CHANNEL)
        Profile().Radio.Channel = static_cast<int>(Number(id));
}
