/*
 * Switches automatic recording between distance and time and edits the interval of each. Refresh
 * enables the field of the current mode and greys the other, whose value stays in the profile, so
 * switching back finds it again.
 */
#include "app/gnssui/PageGPSCfgAuto.h"

#include "framework/DDX.h"
#include "ui/CLoadStr.h"

IMPLEMENT_DYNAMIC(CPageGPSCfgAuto, CPageGPSCfg)

namespace {

constexpr UINT kTitle = 26517;
constexpr UINT kByDistance = 26599;
constexpr UINT kByTime = 26600;

}  // namespace

CPageGPSCfgAuto::CPageGPSCfgAuto(CGPSConfig* config, CWnd* parent)
    : CPageGPSCfg(IDD, kTitle, L"GPS_Auto_Recording.htm", 5, config, parent)
{
}

void CPageGPSCfgAuto::DoDataExchange(CDataExchange* pDX)
{
    CPageGPSCfg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MODE, m_mode);
}

void CPageGPSCfgAuto::Refresh()
{
    const auto& a = Profile().AutoRecord;
    Fill(m_mode, {{CLoadStr(kByDistance), 1}, {CLoadStr(kByTime), 0}}, a.Mode);
    Enable(IDC_DISTANCE, a.Mode == 1);
    // Any mode other than 1 is treated as recording by time.
    Enable(IDC_TIME, a.Mode != 1);
    SetDistance(IDC_DISTANCE, a.Distance);
    CString time;
    time.Format(L"%ds", a.Time);
    SetText(IDC_TIME, time);
}

void CPageGPSCfgAuto::Commit(int id)
{
    auto& a = Profile().AutoRecord;
    switch (id) {
    case IDC_MODE:
        // With nothing selected the data is -1, which must not reach the profile as a mode.
        if (m_mode.GetSelData() != -1)
            a.Mode = m_mode.GetSelData();
        break;
    case IDC_DISTANCE:
        ReadDistance(id, &a.Distance);
        break;
    case IDC_TIME: {
        // Whole seconds, shown with their unit sign.
        kv::entry::NumberRules rules;
        // The field shows "30s"; the unit passed below lets that text read back as 30, while "-5"
        // is refused.
        rules.form.negative = false;
        rules.required = true;
        ReadWhole(id, &a.Time, rules, L"s");
        break;
    }
    default:
        break;
    }
}
