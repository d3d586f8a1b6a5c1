#include "app/gnssui/PageGPSCfgRef.h"

IMPLEMENT_DYNAMIC(CPageGPSCfgRef, CPageGPSCfg)

namespace {

constexpr UINT kTitle = 26524;

}  // namespace

CPageGPSCfgRef::CPageGPSCfgRef(CGPSConfig* config, CWnd* parent)
    : CPageGPSCfg(IDD, kTitle, L"gps_configuration_reference_.htm", 5, config, parent)
{
}

void CPageGPSCfgRef::Refresh()
{
    const auto& r = Profile().Reference;
    SetText(IDC_NAME, r.Description);
    CString id;
    if (r.ID != -1)
        id.Format(L"%d", r.ID);
    SetText(IDC_ID, id);
    // Degrees to nine decimals keep the position to a tenth of a millimetre.
    SetNumber(IDC_LATITUDE, L"%.9f", r.Latitude);
    SetNumber(IDC_LONGITUDE, L"%.9f", r.Longitude);
    SetDistance(IDC_HEIGHT, r.Height);
}

void CPageGPSCfgRef::Commit(int id)
{
    auto& r = Profile().Reference;
    switch (id) {
    case IDC_NAME:
        r.Description = Text(id);
        break;
    case IDC_ID: {
        // An empty field is any station.
        const CString text = Text(id).Trim();
        r.ID = text.IsEmpty() ? -1 : static_cast<int>(Number(id));
        break;
    }
    case IDC_LATITUDE:
        r.Latitude = Number(id);
        break;
    case IDC_LONGITUDE:
        r.Longitude = Number(id);
        break;
    case IDC_HEIGHT:
        r.Height = Distance(id);
        break;
    default:
        break;
    }
}
