// The GNSS profile set: model copy, antenna height, the profile list and the
// validation of the active profile against its receiver model.
#include "app/gnss/GPSConfig.h"

#include <cmath>
#include <cstring>
#include <optional>

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/gnss/G2.h"
#include "app/mainframe/ComboEx.h"
#include "app/rawdata/TDSRaw.h"
#include "ui/CLoadStr.h"

namespace {

// Names of the default tolerance sets.
constexpr UINT kTolerance1Name = 26512;
constexpr UINT kTolerance2Name = 26518;
constexpr UINT kTolerance3Name = 26520;
// The entry of correction format 2048 for a rover.
constexpr UINT kFormat2048Name = 27169;

// Null when the running application is of another class, so callers test the result before using
// it.
CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(KVGetApp()); }

int ViewDebug()
{
    CKVBaseApp* app = KVGetApp();
    return app ? app->GetViewDebug() : 0;
}

// One deviation serves both horizontal and vertical; the tolerance notes read these values as
// metres.
structToleranceG2 DefaultTolerance(UINT nameId, int solution, double stdDev)
{
    structToleranceG2 t;
    t.Description = CLoadStr(nameId);
    t.Solution = solution;
    t.StdDevHorz = stdDev;
    t.StdDevVert = stdDev;
    return t;
}

}  // namespace

// Dial numbers count from 1. The result points at the group's own buffer, so writing through it
// changes the profile; any other number gives null.
char* structProfileG2::MobileGroup::ATInit(int n)
{
    switch (n) {
    case 1:
        return ATDial1;
    case 2:
        return ATDial2;
    case 3:
        return ATDial3;
    case 4:
        return ATDial4;
    case 5:
        return ATDial5;
    default:
        return nullptr;
    }
}

// A selected index outside 0 to 2 falls back to set 0, so the reference is always to an existing
// set. It refers into the profile itself, which lets ValidateProfile switch off post-processing
// through it.
structToleranceG2& structProfileG2::CurrentTolerance()
{
    const int set = Tolerances.Selected_Tolerance;
    return Tolerances.Tolerance[set >= 0 && set < 3 ? set : 0];
}

const structToleranceG2& structProfileG2::CurrentTolerance() const
{
    const int set = Tolerances.Selected_Tolerance;
    return Tolerances.Tolerance[set >= 0 && set < 3 ? set : 0];
}

CGPSConfig::CGPSConfig() { ResetActiveProfile(); }

// Builds the antenna list once, whichever thread asks first; a second caller waits in call_once
// until the list is complete. The members are mutable so that const callers can trigger the build.
G2AntennaList& CGPSConfig::Antennas() const
{
    std::call_once(m_antennasBuilt, [this] {
        m_antennas = std::make_unique<G2AntennaList>(this);
        // Set after the pointer, with release order: GetAntennaHeight reads the flag with acquire
        // order, and once it sees true it may read m_antennas without going through call_once.
        m_antennasReady.store(true, std::memory_order_release);
    });
    return *m_antennas;
}

CGPSConfig::~CGPSConfig() = default;

CGPSConfig* CGPSConfig::GetManagerConfig()
{
    CKestrovaApp* app = App();
    G2* g2 = app ? app->GetG2() : nullptr;
    return g2 ? g2->GetConfig() : nullptr;
}

// --- Receiver-model table ---

int CGPSConfig::IsBrandAvailable(UINT modes, UINT brand)
{
    // A row must carry all requested mode bits, not just one: for modes 0x14 (rover 4 and
    // reference 16) a row with only 4 does not count.
    const structModelG2* rows = g2models::Rows();
    for (int i = 0; i < g2models::RowCount(); ++i)
        if (GetBrand(rows[i].code) == brand && (rows[i].modes & modes) == modes)
            return 1;
    return 0;
}

// Searches the table in one pass for an exact code, keeping the lowest code of the brand seen so
// far as a fallback. When neither turns up, m_model still holds the row copied earlier.
void CGPSConfig::CopyModelRecord(UINT code)
{
    const UINT brand = GetBrand(code);
    structModelG2* rows = g2models::Rows();
    structModelG2* found = nullptr;
    for (int i = 0; i < g2models::RowCount(); ++i) {
        structModelG2& row = rows[i];
        // An exact match ends the search and replaces a fallback found on the way. With codes
        // ending in 3, 1 and 7 in one brand, asking for 7 gives 7, while asking for 5 gives 1.
        if (row.code == code) {
            found = &row;
            break;
        }
        if ((row.code & brand) == brand && (!found || row.code < found->code))
            found = &row;
    }
    if (!found)
        return;
    m_model = *found;
    // In the debug view the plain NMEA receiver may stand in for a reference
    // station; the copy just made keeps the rover-only modes.
    if (GetBrand(found->code) == 0x00400000 && ViewDebug())
        found->modes = 0x14;
}

// Capability texts hold one character per choice, indexed from 0: in "0110" positions 1 and 2 give
// 1, position 0 gives 0 and position 4 is past the end and also gives 0. A null text offers
// nothing.
int CGPSConfig::HasCapability(const char* text, int position)
{
    if (!text || position < 0 || position >= static_cast<int>(std::strlen(text)))
        return 0;
    return text[position] == '1' ? 1 : 0;
}

// Bit 0 is kept for labels out of range, so label 0 gives 2, label 9 gives 1024 and label 10 gives
// 1.
UINT CGPSConfig::PortBit(int index) { return index >= 0 && index <= 9 ? 2u << index : 1u; }

void CGPSConfig::FillModelCombo(CComboEx* combo, UINT modes, UINT brand)
{
    if (combo) {
        combo->ResetContent();
        const structModelG2* rows = g2models::Rows();
        for (int i = 0; i < g2models::RowCount(); ++i)
            if ((rows[i].modes & modes) == modes && GetBrand(rows[i].code) == brand)
                combo->AddItem(rows[i].name, rows[i].code);
        combo->SelectNearestData(static_cast<int>(m_active.Model), 1);
    }
    // Runs without a combo too, and follows the model in the active profile, not the row the combo
    // settled on.
    CopyModelRecord(m_active.Model);
}

// Entries are appended to whatever the combo holds, as it is not emptied here. Each item carries
// its format bit as data.
void CGPSConfig::FillCorrectionFormats(CComboEx* combo) const
{
    if (!combo)
        return;
    const CGPSConfig* manager = GetManagerConfig();
    // The mode comes from the manager's active profile when there is one, while the formats
    // offered come from this object's own model copy. A driver's or page's own set therefore
    // follows the mode in use.
    const int mode = (manager ? manager : this)->m_active.Mode;
    const UINT f = m_model.formats;
    auto add = [&](UINT bit, const CString& text) {
        if (f & bit)
            combo->AddItem(text, bit);
    };
    if (mode == ModeRover) {
        add(2048, CLoadStr(kFormat2048Name));
        add(1, L"RTCM 2");
        add(2, L"RTCM 3");
        // For a rover the CMR variants share one entry with data 4: formats 4, 8 and 4096 together
        // give the single line "CMR/CMR+/sCMRx", where a reference station gets three.
        if (f & (4 | 8))
            combo->AddItem((f & 4096) ? L"CMR/CMR+/sCMRx" : L"CMR/CMR+", 4);
        add(16, L"Davro");
        add(512, L"Davro 4G");
        add(32, L"Javad");
        add(64, L"Ashtech DBN");
        add(128, L"HelTra NCT");
        add(8192, L"Tarvel X");
    } else {
        add(1, L"RTCM 2");
        add(2, L"RTCM 3");
        add(4, L"CMR");
        add(8, L"CMR+");
        add(4096, L"sCMRx");
        add(16, L"Davro");
        add(512, L"Davro 4G");
        add(32, L"Javad");
        add(64, L"Ashtech DBN");
        add(128, L"HelTra NCT");
        add(1024, L"Hemisphere ROX");
        add(8192, L"Tarvel X");
    }
    add(16384, L"Novatel X");
}

// --- Antennas ---

double CGPSConfig::GetAntennaHeight(int type) const
{
    // Every decoded position asks. Until someone made the list (and may have
    // changed an antenna in it, as a receiver reporting its own calibration
    // does), the built-in antenna of the profile, made alone, is the same.
    std::optional<G2AntennaList> alone;
    // The optional keeps the temporary list alive until the function returns, since the antenna
    // and offset pointers used below may point into it.
    const G2AntennaList* list = m_antennasReady.load(std::memory_order_acquire)
                                    ? m_antennas.get()
                                    : &alone.emplace(this, m_active.Antenna.Model);
    const G2Antenna* antenna = list->GetCurrentAntenna();
    if (!antenna)
        return 0.0;
    const G2AntennaOffset* point = antenna->GetOffset(m_active.Antenna.ModelOffset);
    if (!point)
        return 0.0;
    const double h = m_active.Antenna.Height;
    // A slant height to a point off the axis: its vertical leg by Pythagoras.
    const double r = point->horizontal * 0.001;
    // Offsets are in millimetres, the height in metres. With a height of 2.000, a horizontal
    // offset of 150 and a vertical one of 50, d is 4 - 0.0225 = 3.9775, its root 1.994, and the
    // reference point lies at 2.044. A negative d means that no such triangle exists, hence the
    // tests before the root.
    const double d = h * h - r * r;
    switch (type) {
    case HeightMeasured:
        return h;
    case HeightL1:
        return d < 0.0 ? 0.0 : (point->vertical + antenna->phaseCentreL1) * 0.001 + std::sqrt(d);
    case HeightARP:
        return d < 0.0 ? 0.0 : point->vertical * 0.001 + std::sqrt(d);
    default:
        return 0.0;
    }
}

// --- Profile set ---

int* CGPSConfig::Remembered(int mode)
{
    // The one place that ties a mode to its remembered index. Null for other modes, which callers
    // take as nothing to remember.
    switch (mode) {
    case ModeRover:
        return &m_selRover;
    case ModeReference:
        return &m_selReference;
    case ModeDemo:
        return &m_selDemo;
    default:
        return nullptr;
    }
}

// Casting away const is only for sharing the switch: the other overload just returns an address,
// and the result is const again.
const int* CGPSConfig::Remembered(int mode) const { return const_cast<CGPSConfig*>(this)->Remembered(mode); }

const structProfileG2* CGPSConfig::GetProfile(int index) const
{
    if (index < 0 || index >= GetProfileCount())
        return nullptr;
    return m_profiles[static_cast<size_t>(index)].get();
}

int CGPSConfig::AddProfile(const CString& name, int mode)
{
    // The active profile is renamed first and then copied, so the new entry takes over all its
    // other settings, including changes not yet stored.
    m_active.Description = name;
    m_active.Mode = mode;
    m_profiles.push_back(std::make_unique<structProfileG2>(m_active));
    const int index = GetProfileCount() - 1;
    SelectProfile(index);
    return index;
}

void CGPSConfig::SelectProfile(int index)
{
    // An index without an entry leaves the active profile and the remembered indices as they were.
    if (const structProfileG2* entry = GetProfile(index)) {
        m_active.Assign(*entry);
        if (int* remembered = Remembered(m_active.Mode))
            *remembered = index;
    }
    CopyModelRecord(m_active.Model);
}

void CGPSConfig::SelectProfileOfMode(int mode)
{
    const int* remembered = Remembered(mode);
    if (remembered && *remembered != -1)
        SelectProfile(*remembered);
}

int CGPSConfig::GetProfileIndexOfMode(int mode) const
{
    const int* remembered = Remembered(mode);
    return remembered ? *remembered : -1;
}

void CGPSConfig::SetProfileOfMode(int mode, int index)
{
    if (int* remembered = Remembered(mode))
        *remembered = index;
}

void CGPSConfig::StoreActiveProfile()
{
    // The entry is found by remembered index, not by name, so two profiles of the same name are
    // not mixed up.
    const int index = GetProfileIndexOfMode(m_active.Mode);
    if (index < 0 || index >= GetProfileCount())
        return;
    structProfileG2& entry = *m_profiles[static_cast<size_t>(index)];
    // A renamed active profile is a new one in the making: the entry it came
    // from keeps its values.
    if (entry.Description == m_active.Description)
        entry.Assign(m_active);
}

void CGPSConfig::RemoveProfile(int index)
{
    if (index < 0 || index >= GetProfileCount())
        return;
    m_profiles.erase(m_profiles.begin() + index);
    // Left alone, a remembered index would now name the profile after the
    // removed one, possibly of another mode.
    for (int* remembered : {&m_selRover, &m_selReference, &m_selDemo}) {
        // With rover at 3 and reference at 1, removing entry 1 leaves rover at 2 and reference at
        // -1. The active profile keeps its values.
        if (*remembered == index)
            *remembered = -1;
        else if (*remembered > index)
            --*remembered;
    }
}

void CGPSConfig::Clear()
{
    RemoveAllProfiles();
    // Index 0 means the first profile added. While the list is empty, selecting it finds no entry
    // and does no harm to the active profile.
    m_selDemo = m_selRover = m_selReference = 0;
    ResetActiveProfile();
}

void CGPSConfig::FillProfileCombo(CComboEx* combo, int mode)
{
    if (!combo)
        return;
    combo->ResetContent();
    // Each item carries its index in the whole list, not its row in the combo, so the selected
    // data can go straight to SelectProfile.
    for (int i = 0; i < GetProfileCount(); ++i)
        if (m_profiles[static_cast<size_t>(i)]->Mode == mode)
            combo->AddItem(m_profiles[static_cast<size_t>(i)]->Description, static_cast<UINT>(i));
    int* remembered = Remembered(mode);
    if (!remembered)
        return;
    combo->SelectNearestData(*remembered, 0);
    *remembered = combo->GetSelData();
    SelectProfile(*remembered);
}

// Leaves the model copy alone; it follows with the next SelectProfile or RefreshModelRecord.
void CGPSConfig::ResetActiveProfile()
{
    m_active = structProfileG2();
    for (PortSettings* port : {&m_active.Port, &m_active.Correction.Port}) {
        port->m_port = 1;
        port->m_baud = 38400;
        port->m_dataBits = 8;
        port->m_stopBits = 1;
        port->m_parity = 0;
        port->m_flowControl = 0;
        port->SetBluetooth(L"", L"", L"", L"", L"", nullptr);
    }
    m_active.Tolerances.Selected_Tolerance = 0;
    m_active.Tolerances.Tolerance[0] = DefaultTolerance(kTolerance1Name, 8, 5.0);
    m_active.Tolerances.Tolerance[1] = DefaultTolerance(kTolerance2Name, 2048, 0.1);
    m_active.Tolerances.Tolerance[2] = DefaultTolerance(kTolerance3Name, 32768, 0.03);
}

// Checks against m_model, so the model copy must already belong to the active profile's model.
// Values the model allows stay unchanged; others are replaced by a permitted or basic choice.
void CGPSConfig::ValidateProfile()
{
    structProfileG2& p = m_active;
    const structModelG2& m = m_model;
    CKVBaseApp* app = KVGetApp();

    // An ID of -1 accepts any reference station; the real-time note prints it as "Any".
    if (m.stationIdRover == 0 && app && app->GetInstType() == ModeRover)
        p.Reference.ID = -1;

    // Takes the lowest port marked in the first four positions. When none is marked, the old port
    // stays.
    if (!HasCapability(m.receiverPorts, p.PortID))
        for (int i = 0; i < 4; ++i)
            if (HasCapability(m.receiverPorts, i)) {
                p.PortID = i;
                break;
            }

    if (!HasCapability(m.flowChoices, p.Correction.Port.m_flowControl))
        for (int i = 0; i < 8; ++i)
            if (HasCapability(m.flowChoices, i)) {
                p.Correction.Port.m_flowControl = i;
                break;
            }

    if (m.rawLogFormats == 0 && !ViewDebug())
        p.CurrentTolerance().PostProcess = 0;

    for (structToleranceG2& t : p.Tolerances.Tolerance) {
        if (p.Mode == ModeReference)
            t.Solution = 8;
        else if (static_cast<UINT>(t.Solution) & ~m.solutionTypes)
            t.Solution = (m.solutionTypes & 32768) ? 32768
                         : (m.solutionTypes & 2048) ? 2048
                         : (m.solutionTypes & 32)   ? 32
                                                    : 8;
    }

    bool offered = false;
    for (int id : m.antennaIds)
        if (id >= 100 && id == p.Antenna.Model)
            offered = true;
    if (!offered) {
        p.Antenna.Model = m.antennaIds[0];
        // The offset picks a measure point of the antenna, so the old choice cannot be carried
        // over to a different one.
        p.Antenna.ModelOffset = 0;
    }

    if (static_cast<UINT>(p.Correction.Mode) & ~m.linkModes)
        p.Correction.Mode = 1;
    // Tested after the link mode itself, because the radio model matters only if link 4 survived
    // the check above.
    if (p.Correction.Mode == 4 && (static_cast<UINT>(p.Radio.Model) & ~m.radioTypes))
        p.Correction.Mode = 1;

    if (static_cast<UINT>(p.Mobile.Mode) & ~m.internetModes) {
        p.Mobile.Mode = 1;
        // The last match wins, so the highest supported mode is taken: with 2 and 4 available the
        // result is 4, with none of the three it stays 1.
        for (UINT mode : {2u, 4u, 8u})
            if (m.internetModes & mode)
                p.Mobile.Mode = static_cast<int>(mode);
    }
}

// --- Tolerance notes ---

CString CGPSConfig::ToleranceNoteRealTime() const
{
    const structToleranceG2& t = m_active.CurrentTolerance();
    if (t.RealTime != 1)
        return L"GNSS Profile Tolerance RT: Not Active";
    CString refId = L"Any";
    if (m_active.Reference.ID != -1)
        refId.Format(L"%04d", m_active.Reference.ID);
    CString horz, vert;
    CKestrovaApp* app = App();
    if (CSurveyUtility* units = app ? app->GetSurveyUtility() : nullptr) {
        CSurveyUtility::DistanceOptions metres;
        metres.fromUnit = UNIT_METRE;
        units->FormatDistance(horz, t.StdDevHorz, metres);
        units->FormatDistance(vert, t.StdDevVert, metres);
    } else {
        // Without the application's unit formatting, plain metres with three decimals are written;
        // the value -99999999.0 leaves the field empty.
        if (t.StdDevHorz != -99999999.0)
            horz.Format(L"%.3f", t.StdDevHorz);
        if (t.StdDevVert != -99999999.0)
            vert.Format(L"%.3f", t.StdDevVert);
    }
    CString text;
    text.Format(L"GNSS Profile Tolerance RT: Obs=%d,Solution=%s,Elev=%d,PDOP=%.1f,SVs=%d,RefID=%s,StdDevH=%s,"
                L"StdDevV=%s",
                t.Observations, G2::SolutionTypeText(m_model, static_cast<UINT>(t.Solution), 1), t.SVElevation,
                t.PDOP, t.SVComputed, refId, horz, vert);
    return text;
}

CString CGPSConfig::ToleranceNotePostProcess() const
{
    const structToleranceG2& t = m_active.CurrentTolerance();
    if (t.PostProcess != 1)
        return L"GNSS Profile Tolerance PP: Not Active";
    const wchar_t* usage = t.PPUsage == 0   ? L"Always"
                           : t.PPUsage == 1 ? L"Auto Start"
                           : t.PPUsage == 2 ? L"Manual Start"
                                            : L"";
    CString text;
    text.Format(L"GNSS Profile Tolerance PP: Usage=%s,TimeLessThan5SV=%d,TimeLessThan6SV=%d,TimeLessThan7SV=%d,"
                L"TimeLessThan8SV=%d,Time8OrMoreSV=%d",
                usage, t.PPTime4SV, t.PPTime5SV, t.PPTime6SV, t.PPTime7SV, t.PPTime8SV);
    return text;
}

void CGPSConfig::LogTolerances(CTDSRaw* raw)
{
    if (!raw) {
        CKestrovaApp* app = App();
        raw = app ? app->GetRawFile() : nullptr;
    }
    // Without a log the notes stay owed to the next point that has one.
    if (!raw)
        return;
    const CString rt = ToleranceNoteRealTime();
    const CString pp = ToleranceNotePostProcess();
    // The finished texts serve as the comparison, so any value shown in them counts as a change,
    // and a change in either writes both. ForgetLoggedTolerances works through this test: the
    // notes are never empty, so they differ from the emptied copies.
    if (rt == m_lastRT && pp == m_lastPP)
        return;
    raw->WriteNote(rt);
    raw->WriteNote(pp);
    m_lastRT = rt;
    m_lastPP = pp;
}
