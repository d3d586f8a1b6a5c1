/*
 * Edits the antenna part of the profile and passes antenna choices on to a connected receiver.
 * Refresh lists the antennas of the receiver model, then shows either the measure points of a
 * listed antenna or the name field and editable offsets of the user-defined one. Commit writes
 * into the profile; choosing an antenna or a point also calls ApplyToReceiver at once, while typed
 * values wait for OnOK, which sends the antenna again before the page closes.
 */
#include "app/gnssui/PageGPSCfgAnt.h"

#include "app/core/KestrovaApp.h"
#include "app/gnss/G2.h"
#include "app/mainframe/Prompt.h"
#include "framework/DDX.h"
#include "ui/CLoadStr.h"

IMPLEMENT_DYNAMIC(CPageGPSCfgAnt, CPageGPSCfg)

namespace {

constexpr UINT kTitle = 26519;
constexpr UINT kNotSent = 41716;

G2* Manager()
{
    auto* app = dynamic_cast<CKestrovaApp*>(KVGetApp());
    return app ? app->GetG2() : nullptr;
}

// Zero without a manager, so Refresh treats a missing application like a receiver that is not
// connected.
int ReceiverActive()
{
    G2* g2 = Manager();
    return g2 ? g2->IsReceiverActive() : 0;
}

}  // namespace

CPageGPSCfgAnt::CPageGPSCfgAnt(CGPSConfig* config, CWnd* parent)
    : CPageGPSCfg(IDD, kTitle, L"gps_antenna_configuration.htm", 5, config, parent)
{
}

BOOL CPageGPSCfgAnt::OnInitDialog()
{
    // The dialog's controls already exist here, before the base class attaches the boxes and fills
    // the page.
    for (int id : {IDC_HEIGHT, IDC_L1, IDC_HORZ, IDC_VERT})
        if (CWnd* w = GetDlgItem(id))
            w->SendMessage(EM_LIMITTEXT, 256, 0);
    if (CWnd* w = GetDlgItem(IDC_POINT_NAME))
        w->SendMessage(EM_LIMITTEXT, 99, 0);
    return CPageGPSCfg::OnInitDialog();
}

void CPageGPSCfgAnt::ApplyToReceiver()
{
    G2* g2 = Manager();
    G2Base* driver = g2 && g2->IsReceiverActive() ? g2->GetDriver() : nullptr;
    if (!driver)
        return;
    // The second call runs only when the first returns zero. SetAntenna takes no arguments, so the
    // profile has to be up to date before this method is called.
    if (driver->SetAntenna() || driver->SetAntenna())
        return;
    // The profile keeps the choice; the surveyor learns the receiver does
    // not have it.
    CPrompt prompt(GetAppTitle());
    prompt.ShowMessage(CString(CLoadStr(kNotSent)));
}

void CPageGPSCfgAnt::OnOK()
{
    // Height, phase centre, offsets and point name are committed without being sent, so closing
    // the page is what brings them to the receiver.
    ApplyToReceiver();
    CPageGPSCfg::OnOK();
}

void CPageGPSCfgAnt::DoDataExchange(CDataExchange* pDX)
{
    CPageGPSCfg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ANTENNA, m_antenna);
    DDX_Control(pDX, IDC_POINT, m_point);
}

void CPageGPSCfgAnt::Refresh()
{
    CGPSConfig* config = GetConfig();
    const structProfileG2& p = Profile();
    const G2AntennaList& list = *config->GetAntennaList();

    std::vector<std::pair<CString, int>> antennas;
    // An id of the model that the antenna list does not know is left out of the box.
    for (int id : config->GetModel().antennaIds)
        if (const G2Antenna* a = list.FindById(id))
            antennas.emplace_back(a->name, a->id);
    Fill(m_antenna, antennas, p.Antenna.Model);
    if (m_antenna.GetCurSel() < 0 && m_antenna.GetCount() > 0)
        m_antenna.SetCurSel(0);

    const G2Antenna* antenna = list.GetCurrentAntenna();
    // The user-defined antenna swaps the point box for a name field and unlocks the three offset
    // fields; for other antennas these are display only.
    const bool user = antenna && antenna->userDefined == 1;
    Show(IDC_POINT, !user);
    Show(IDC_POINT_NAME, user);
    for (int id : {IDC_L1, IDC_HORZ, IDC_VERT})
        Enable(id, user);
    if (user) {
        // The user-defined antenna's measure point is read at index 0.
        const G2AntennaOffset* point = antenna->GetOffset(0);
        SetText(IDC_POINT_NAME, point ? point->name : CString());
    } else {
        std::vector<std::pair<CString, int>> points;
        // The item data is the index of the point, the same number Commit stores as ModelOffset.
        for (int i = 0; antenna && i < antenna->GetOffsetCount(); ++i)
            points.emplace_back(antenna->GetOffset(i)->name, i);
        Fill(m_point, points, p.Antenna.ModelOffset);
    }
    SetDistance(IDC_HEIGHT, p.Antenna.Height);

    // The receiver holds a firmware antenna's calibration: unknown until it
    // is asked.
    const G2AntennaOffset* point = antenna ? antenna->GetOffset(p.Antenna.ModelOffset) : nullptr;
    // A firmware antenna (firmwareModel 1) has its numbers shown only while the receiver is
    // active; other antennas show them at any time. A missing antenna or point falls through to
    // the placeholder.
    if (antenna && point && (ReceiverActive() || antenna->firmwareModel != 1)) {
        SetNumber(IDC_L1, L"%.1f", antenna->phaseCentreL1);
        SetNumber(IDC_HORZ, L"%.1f", point->horizontal);
        SetNumber(IDC_VERT, L"%.1f", point->vertical);
    } else {
        // Commit compares against this exact text to tell the placeholder from an entry, so the
        // two must change together.
        for (int id : {IDC_L1, IDC_HORZ, IDC_VERT})
            SetText(id, L"TBD");
    }
    // These receivers report no offsets at all.
    const UINT brand = CGPSConfig::GetBrand(p.Model);
    const bool offsets = brand != 0x80010000 && brand != 0x80020000;
    for (int id : {IDC_L1, IDC_HORZ, IDC_VERT, IDC_L1_LABEL, IDC_HORZ_LABEL, IDC_VERT_LABEL, IDC_UNITS_LABEL})
        Show(id, offsets);
}

void CPageGPSCfgAnt::Commit(int id)
{
    auto& a = Profile().Antenna;
    switch (id) {
    case IDC_ANTENNA:
        if (m_antenna.GetCurSel() >= 0) {
            a.Model = m_antenna.GetSelData();
            // The index belonged to the previous antenna's list of points; index 2 there may not
            // exist on the new one, so the choice starts over at the first point.
            a.ModelOffset = 0;
            ApplyToReceiver();
        }
        break;
    case IDC_POINT:
        if (m_point.GetCurSel() >= 0) {
            a.ModelOffset = m_point.GetSelData();
            ApplyToReceiver();
        }
        break;
    // Read whole or refused in the field: "63,5" mm is no 63 mm and "abc"
    // no 0. The page's own "TBD" (the receiver not yet asked) is no entry.
    case IDC_HEIGHT:
        ReadDistance(id, &a.Height);
        break;
    case IDC_L1:
        // Leaving the field untouched must not have the placeholder refused as a bad number.
        if (Text(id) != L"TBD")
            ReadNumber(id, &a.User0APCL1, {}, L"mm");
        break;
    case IDC_HORZ:
        if (Text(id) != L"TBD")
            ReadNumber(id, &a.User0OffsetHorz, {}, L"mm");
        break;
    case IDC_VERT:
        if (Text(id) != L"TBD")
            ReadNumber(id, &a.User0OffsetVert, {}, L"mm");
        break;
    case IDC_POINT_NAME:
        // The cut matches the 99 characters OnInitDialog allows in the field.
        a.User0OffsetDesc = Text(id).Left(99);
        break;
    default:
        break;
    }
}
