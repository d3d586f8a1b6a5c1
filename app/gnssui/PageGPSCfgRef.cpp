#include "app/gnssui/PageGPSCfgRef.h"

#include "app/mainframe/Prompt.h"
#include "ui/CLoadStr.h"

IMPLEMENT_DYNAMIC(CPageGPSCfgRef, CPageGPSCfg)

namespace {

constexpr UINT kTitle = 26524;
constexpr UINT kBadElevation = 26604;
constexpr UINT kBadPdop = 26605;
constexpr UINT kBadSatellites = 26606;

bool ElevationOk(int degrees) { return degrees >= 0 && degrees <= 89; }
bool PdopOk(double pdop) { return pdop >= 1.0; }
bool SatellitesOk(int count) { return count > 2; }

kv::entry::NumberRules Required()
{
    kv::entry::NumberRules rules;
    rules.required = true;
    return rules;
}

}  // namespace

CPageGPSCfgRef::CPageGPSCfgRef(CGPSConfig* config, CWnd* parent)
    : CPageGPSCfg(IDD, kTitle, L"gps_reference.htm", 5, config, parent)
{
}

BOOL CPageGPSCfgRef::OnInitDialog()
{
    if (GetConfig()) {
        const structToleranceG2& t = Profile().Tolerances.Tolerance[0];
        m_openElevation = t.SVElevation;
        m_openPdop = t.PDOP;
        m_openSatellites = t.SVComputed;
    }
    const BOOL result = CPageGPSCfg::OnInitDialog();
    for (int id : {IDC_ELEVATION, IDC_PDOP, IDC_SATELLITES})
        if (CWnd* w = GetDlgItem(id))
            w->SendMessage(EM_LIMITTEXT, 256, 0);
    return result;
}

void CPageGPSCfgRef::Refresh()
{
    const structToleranceG2& t = Profile().Tolerances.Tolerance[0];
    CString text;
    text.Format(L"%d \u00B0", t.SVElevation);
    SetText(IDC_ELEVATION, text);
    text.Format(L"%.2f", t.PDOP);
    SetText(IDC_PDOP, text);
    text.Format(L"%d", t.SVComputed);
    SetText(IDC_SATELLITES, text);
}

void CPageGPSCfgRef::Commit(int id)
{
    structToleranceG2& t = Profile().Tolerances.Tolerance[0];
    switch (id) {
    // Read whole (the degree sign the page shows aside) or refused in the
    // field: a PDOP of "2,5" is no 25.
    case IDC_ELEVATION:
        ReadWhole(id, &t.SVElevation, Required(), L"\u00B0");
        break;
    case IDC_PDOP:
        ReadNumber(id, &t.PDOP, Required());
        break;
    case IDC_SATELLITES:
        ReadWhole(id, &t.SVComputed, Required());
        break;
    default:
        break;
    }
}

int CPageGPSCfgRef::Validate()
{
    const structToleranceG2& t = Profile().Tolerances.Tolerance[0];
    int field = 0;
    UINT notice = 0;
    if (!ElevationOk(t.SVElevation)) {
        field = IDC_ELEVATION;
        notice = kBadElevation;
    } else if (!PdopOk(t.PDOP)) {
        field = IDC_PDOP;
        notice = kBadPdop;
    } else if (!SatellitesOk(t.SVComputed)) {
        field = IDC_SATELLITES;
        notice = kBadSatellites;
    }
    if (!field)
        return 1;
    CPrompt prompt(GetAppTitle());
    prompt.ShowMessage(CString(CLoadStr(notice)));
    FocusAll(field);
    return 0;
}

void CPageGPSCfgRef::OnOK()
{
    if (Validate() == 1)
        CPageGPSCfg::OnOK();
}

void CPageGPSCfgRef::OnCancel()
{
    // Values committed on leaving a field are already in the profile; the
    // opener saves them. Those no check would let through are put back, so
    // a cancelled page cannot store a limit the receiver must not get.
    if (GetConfig()) {
        structToleranceG2& t = Profile().Tolerances.Tolerance[0];
        if (!ElevationOk(t.SVElevation))
            t.SVElevation = m_openElevation;
        if (!PdopOk(t.PDOP))
            t.PDOP = m_openPdop;
        if (!SatellitesOk(t.SVComputed))
            t.SVComputed = m_openSatellites;
        // The field that has the focus commits its text once more as the
        // page goes: it must show what was put back.
        Refresh();
    }
    CPageGPSCfg::OnCancel();
}
