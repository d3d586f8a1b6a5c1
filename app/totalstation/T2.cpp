// The total-station driver object: the model table look-ups, the capability
// tests on the current row, the profile's settings as the driver hands them
// out, the command check characters and the reply field helpers.
#include "app/totalstation/T2.h"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <iterator>

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/Prompt.h"
#include "app/setup/ProfileT2.h"
#include "app/setup/ScanDriver.h"
#include "app/setup/SetupManager.h"
#include "app/totalstation/GPSSerial.h"
#include "framework/CWnd.h"
#include "framework/controls.h"
#include "ui/CKVBaseApp.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT kInstTypeTotalStation = 2;
constexpr UINT kInstTypeManual = 3;
constexpr UINT kInstTypeLaserMeter = 256;
constexpr UINT kModelRanvex3D = 0x20000001;

// Answers 0 when there is no application object. That equals none of the type constants above, so
// a test on the type then simply fails.
UINT CurrentInstType()
{
    CKVBaseApp* app = KVGetApp();
    return app ? app->GetInstType() : 0;
}

// Null when the running application is not a CKestrovaApp, so callers have to check. Describe then
// leaves the height text empty, ParseDistanceField converts the number itself and CheckTolerances
// formats with three decimals.
CSurveyUtility* SurveyUtility()
{
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    return app ? app->GetSurveyUtility() : nullptr;
}

bool OneOf(UINT code, std::initializer_list<UINT> codes)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Make names by make bit: a text number, or 0 with a literal.
struct MakeName {
    UINT make;
    unsigned text;
    const wchar_t* literal;
};
// GetMakeName compares the whole value and does not test bits, so 0x80010000 is an entry of its
// own beside 0x80000000. A make that is not listed gets an empty name.
constexpr MakeName kMakeNames[] = {
    {0x10000, 25525, nullptr},    {0x20000, 25530, nullptr},    {0x40000, 25528, nullptr},
    {0x80000, 25531, nullptr},    {0x100000, 25527, nullptr},   {0x200000, 25524, nullptr},
    {0x400000, 25526, nullptr},   {0x800000, 25532, nullptr},   {0x1000000, 25540, nullptr},
    {0x2000000, 25529, nullptr},  {0x4000000, 25545, nullptr},  {0x8000000, 25546, nullptr},
    {0x10000000, 25547, nullptr}, {0x20000000, 15563, nullptr}, {0x40000000, 0, L"Dulcan"},
    {0x80000000, 0, L"PIRSEN"},   {0x80010000, 35604, nullptr},
};

}  // namespace

// --- CTH_Data ---

void CTH_Data::SetMode(int mode)
{
    if (mode >= 0 && mode <= 3)
        m_mode = mode;
}

void CTH_Data::SetAutoLocation(int on)
{
    if (on == 0 || on == 1)
        m_autoLocation = on;
}

int CTH_Data::GetAutoLocation(int forStaking) const
{
    // Outside staking the stored flag counts in any mode. For staking it counts only in mode 0:
    // with the flag at 1, mode 0 gives 1 and mode 2 gives 0.
    if (forStaking != 1)
        return m_autoLocation;
    // The staking manager keeps no point-staking type yet: only the preset
    // in use decides.
    return m_mode != 0 ? 0 : m_autoLocation;
}

double CTH_Data::GetHeight(int index) const { return index >= 1 && index <= 3 ? m_heights[index - 1] : 0.0; }

int CTH_Data::SetHeight(int index, double height)
{
    if (index < 1 || index > 3)
        return 0;
    // The unset marker is recognised within 0.001 and never stored. The result 1 reports just that
    // case, and the height held before stays as it was.
    if (std::fabs(height - T2::kUnset) <= 0.001)
        return 1;
    m_heights[index - 1] = height;
    return 0;
}

CString& CTH_Data::Describe(CString& out, int index) const
{
    // An index from 1 to 3 picks text 15576 to 15578 and puts the height behind it. Any other
    // index describes the automatic setting instead, with text 15574 when it is on and 15575 when
    // it is off.
    if (index >= 1 && index <= 3) {
        CSurveyUtility* util = SurveyUtility();
        CString height;
        if (util)
            util->FormatDistance(height, m_heights[index - 1], {0, 1, 0, -1});
        out = CString(CLoadStr(15575 + static_cast<unsigned>(index))) + height;
    } else {
        out = CLoadStr(m_autoLocation ? 15574 : 15575);
    }
    return out;
}

// --- Construction ---

T2::T2()
    : m_row(T2ModelTable()[0]),
      m_profile(std::make_unique<CProfileT2>()),
      m_radioCap(std::make_unique<CRadio_CTR16Cap>()),
      m_radioExtension(std::make_unique<CRadio_PS236EXT>())
{
    GetScanDriver();
    ResetState();
    // The instrument's service listens on the local link's own port;
    // KV_INSTRUMENT_LINK ("host:port") puts another in its place, as KV_COMn
    // does for a serial device (a simulated instrument).
    if (const char* link = std::getenv("KV_INSTRUMENT_LINK")) {
        const std::string text = link;
        // The last colon divides host from port, so a host that contains colons itself stays
        // whole. "sim:5000" gives host "sim" and port 5000. "sim:5000x" is ignored because the
        // number does not end the text, ":5000" because the host is empty, and a text without a
        // colon because its port counts as 0. An ignored value leaves the address as it was.
        const size_t colon = text.rfind(':');
        char* end = nullptr;
        const long port = colon == std::string::npos ? 0 : std::strtol(text.c_str() + colon + 1, &end, 10);
        if (port > 0 && port <= 65535 && end && *end == '\0' && colon > 0)
            SetInstrumentAddress(CString(text.substr(0, colon).c_str()), static_cast<int>(port));
    }
}

T2::~T2()
{
    // The application disconnects first; a connection still open here
    // must not leave its threads running over a freed object.
    StopThreads();
}

void T2::ResetState()
{
    m_profiles.clear();
    m_profileIndex = 0;
    m_laserProfileIndex = 0;
    m_profile->Reset();
    // Set after Reset, so the profile ends without a model whatever Reset puts there. m_row is not
    // touched here and may still hold a row, which is why capability tests go through Chosen.
    m_profile->m_modelCode = kNoModel;
    {
        // The two locks are taken in separate blocks, one released before the next is taken, so
        // this method never holds both and sets no locking order for other code.
        std::lock_guard<std::mutex> lock(m_dataMutex);
        m_hz = m_zenith = m_slope = kUnset;
        m_crossTilt = m_lengthTilt = kUnset;
    }
    {
        std::lock_guard<std::mutex> lock(m_ranvexMutex);
        m_ranvex = RanvexReading();
    }
    m_computedPoint.InitPnt();
    m_status = 0;
    m_errorStatus = 0;
    m_errorCode = 0;
    m_returnCode = 0;
    m_instrumentHeight = 0.0;
    m_heightPrism = m_heightRL = m_heightTemp = 0.0;
    m_targetSide = 1;
    m_targetType = m_previousTargetType = 1;
    m_levelDialog = nullptr;
}

// --- Model table ---

const T2ModelRow* T2::FindModel(UINT code)
{
    // The result points into the table itself and not to a copy. SelectModel depends on that when
    // it subtracts the table's start to get the row's index.
    const T2ModelRow* table = T2ModelTable();
    for (int i = 0; i < kT2ModelCount; ++i)
        if (table[i].code == code)
            return &table[i];
    return nullptr;
}

int T2::SelectModel(UINT code, int resetProfile)
{
    const T2ModelRow* table = T2ModelTable();
    // A manual instrument takes the table's first row whatever code is passed and reports success.
    // The profile keeps its model code and settings, even when resetProfile is 1.
    if (CurrentInstType() == kInstTypeManual) {
        m_rowIndex = 0;
        m_row = table[0];
        return 1;
    }
    const T2ModelRow* row = FindModel(code);
    // An unknown code is refused before anything is changed, so the row and the profile still
    // belong to the previous model.
    if (!row)
        return 0;
    m_rowIndex = static_cast<int>(row - table);
    m_row = *row;
    // The row and the model code must both be in place before ResetProfile runs, because it takes
    // the line settings from m_row and chooses the search mode by the code.
    m_profile->m_modelCode = code;
    if (resetProfile == 1)
        ResetProfile();
    return 1;
}

void T2::ResetProfile()
{
    CProfileT2& p = *m_profile;
    p.ResetPort(0);
    p.ResetPort(1);
    // The model's proposed line settings for the instrument port, where the
    // profile has no settings of its own for the model.
    const bool ownDefaults = p.m_modelCode == 0x20008 || p.m_modelCode == kModelRanvex3D;
    // FindModel guards against a profile without a known model: m_row would then hold some other
    // row, and its line settings must not reach the port. The two models in ownDefaults keep what
    // ResetPort gave them.
    if (PortSettings* port = p.GetPort(0); port && !ownDefaults && FindModel(p.m_modelCode)) {
        port->m_baud = static_cast<DWORD>(m_row.baud);
        port->m_dataBits = static_cast<BYTE>(m_row.dataBits);
        port->m_stopBits = static_cast<BYTE>(m_row.stopBits);
        port->m_parity = static_cast<BYTE>(m_row.parity);
    }
    p.m_edmModeIndex = 0;
    p.m_guideLightLevel = 3;
    // A model not listed below starts with search mode 0. The models given 64 here make
    // UsesSearchModeLock answer 1 straight after a reset.
    int mode = 0;
    const UINT code = p.m_modelCode;
    if (code == 0x20008 || code == 0x80001 || code == 0x10002)
        mode = 32;
    else if (code == 0x40001 || code == 0x40020)
        mode = 2048;
    else if (OneOf(code, {0x10001, 0x10010, 0x10040, 0x10080, 0x10000002}))
        mode = 64;
    else if (code == 0x20001)
        mode = 4096;
    p.GetSearchSettings().searchMode = mode;
}

UINT T2::GetModelCode() const { return m_profile->m_modelCode; }

// Finds the smallest code of the same make above the given one, so the table need not be sorted.
// If it holds 0x10010, 0x10001 and 0x10008, then 0x10001 leads to 0x10008 and that to 0x10010.
// Starting from the bare make, 0x10000, gives the first model. The result 0xFFFFFFFF means there
// is no further one.
UINT T2::GetNextModelCode(UINT code)
{
    const UINT make = code & 0xFFFF0000u;
    UINT next = 0xFFFFFFFFu;
    const T2ModelRow* table = T2ModelTable();
    for (int i = 0; i < kT2ModelCount; ++i) {
        const UINT c = table[i].code;
        if ((c & 0xFFFF0000u) == make && c > code && c < next)
            next = c;
    }
    return next;
}

CString T2::GetModelName(UINT code)
{
    const T2ModelRow* row = FindModel(code);
    return row ? CString(row->name.c_str()) : CString();
}

CString T2::GetMakeName(UINT make)
{
    for (const MakeName& m : kMakeNames)
        if (m.make == make)
            return m.literal ? CString(m.literal) : CString(CLoadStr(m.text));
    return CString();
}

int T2::AddProfile(const CString& name, int laserMeter)
{
    auto profile = std::make_unique<CProfileT2>();
    profile->m_name = name;
    if (laserMeter == 1)
        profile->SetRanvexDefaults();
    // The profile has to be in the list before it is selected, since SelectProfile is given the
    // index of the new last entry.
    m_profiles.push_back(std::move(profile));
    return SelectProfile(GetProfileCount() - 1);
}

// --- Capabilities ---

namespace {

// m_row holds a row even while no model is chosen, at first the table's first one. Tests that ask
// this first answer 0 then, instead of reporting what that row can do.
bool Chosen(const T2& t) { return t.GetModelCode() != T2::kNoModel; }

}  // namespace

int T2::HasLevelCommand() const { return m_row.levelRead.Present() ? 1 : 0; }
int T2::HasLevelCheck() const { return m_row.levelCheck == 1 ? 1 : 0; }
// While tracking the instrument follows the prism and its tilt is not
// judged.
int T2::IsLevelCheckActive() const { return HasLevelCheck() && m_trackingActive.load() == 0 ? 1 : 0; }
int T2::HasLevelPrepare() const { return m_row.levelPrepare.Present() ? 1 : 0; }
int T2::HasSearch() const { return Chosen(*this) && m_row.searchStart.Present() ? 1 : 0; }

// All requested bits must be there, not just one of them. With searchModes at 64, a request for 64
// gives 1 and a request for 96 (64 + 32) gives 0. A request for 0 gives 1 on any model.
int T2::SupportsSearchModes(int bits) const { return (m_row.searchModes & bits) == bits ? 1 : 0; }

int T2::UsesSearchModeLock() const
{
    // This goes by the mode set in the profile, not by what the model's row offers. The value is
    // compared as a whole, so 64 combined with another bit does not count.
    const int mode = m_profile->GetSearchSettings().searchMode;
    return mode == 64 || mode == 128 ? 1 : 0;
}

int T2::HasTargetRecognition() const
{
    // One of the three commands is enough. A caller that needs a particular one still has to test
    // that command itself.
    return Chosen(*this) && (m_row.atrOn.Present() || m_row.atrOff.Present() || m_row.fineAdjust.Present()) ? 1 : 0;
}

int T2::HasGuideLight() const
{
    return Chosen(*this) && (m_row.guideLightOff.Present() || m_row.guideLightLow.Present() ||
                             m_row.guideLightMid.Present() || m_row.guideLightHigh.Present())
               ? 1
               : 0;
}

int T2::HasLaserPointer() const
{
    return Chosen(*this) && (m_row.laserPointerOn.Present() || m_row.laserPointerOff.Present()) ? 1 : 0;
}

int T2::HasPositioning() const { return Chosen(*this) && m_row.turnTo.Present() ? 1 : 0; }
int T2::CanSetHorizontalAngle() const { return Chosen(*this) && m_row.setHz.Present() ? 1 : 0; }

int T2::HasTrackingCommand() const
{
    return Chosen(*this) && (m_row.trackingOn.Present() || m_row.trackingOff.Present()) ? 1 : 0;
}

int T2::HasContinuousMeasure() const
{
    return Chosen(*this) && (m_row.trackingRead.Present() || m_row.trackingPoll.Present()) ? 1 : 0;
}

int T2::HasInstrumentInfo() const { return Chosen(*this) && m_row.infoQuery.Present() ? 1 : 0; }

// The joystick drives the same motors the positioning commands do.
int T2::HasJoystick() const { return HasPositioning(); }

int T2::IsRangefinder() const { return Chosen(*this) && m_row.isRangefinder == 1 ? 1 : 0; }
int T2::GetPrismNoteFlag() const { return Chosen(*this) && m_row.prismNoteFlag == 1 ? 1 : 0; }

int T2::HasLaserPointerIntensity() const
{
    return OneOf(GetModelCode(), {0x10001, 0x10010, 0x10040, 0x10080, 0x10000004}) ? 1 : 0;
}

int T2::IsIntegratedModel(int strict) const
{
    const UINT type = CurrentInstType();
    const UINT code = GetModelCode();
    // The strict answer depends on the instrument type as well as on the model. The wider list
    // below goes by the model code alone, and kModelRanvex3D is not in it, so under another
    // instrument type that model gives 0 either way.
    if ((type == kInstTypeTotalStation || type == kInstTypeLaserMeter) && code == kModelRanvex3D)
        return 1;
    if (strict)
        return 0;
    return OneOf(code, {0x10010, 0x10080, 0x10040, 0x10001, 0x10000002, 0x40001}) ? 1 : 0;
}

int T2::UsesHeightPresets() const
{
    return (CurrentInstType() == kInstTypeLaserMeter && GetModelCode() == kModelRanvex3D) || m_heightPresetFlag ? 1 : 0;
}

int T2::IsFlaggedModelIdle() const { return m_row.levelCheck == 1 && !m_trackingActive.load() ? 1 : 0; }

int T2::GetOnboardLinkType() const
{
    // The type is tested before the model, so a code from the lists below still gives 0 while
    // another instrument type is set.
    if (CurrentInstType() != kInstTypeTotalStation)
        return 0;
    const UINT code = GetModelCode();
    if (OneOf(code, {0x10001, 0x10008, 0x10010, 0x10020, 0x10040, 0x10080, 0x10100}))
        return 1;
    if (code == 0x10000001)
        return 3;
    if (code == 0x10000002)
        return 2;
    if (code == 0x10000004)
        return 4;
    return 0;
}

int T2::IsStationOriented() const
{
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    CSetupManager* setup = app ? app->GetSetupManager() : nullptr;
    return setup && setup->GetOrientate()->IsReady(1) ? 1 : 0;
}

// --- EDM modes ---

CString T2::GetEdmModeName(int index) const
{
    // The index is checked before it is used on the array. A slot whose command is not present
    // counts as no mode and gives an empty name, as it does for the short name.
    if (!IsValidEdmModeIndex(index) || !m_row.edmModes[index].command.Present())
        return CString();
    return CString(m_row.edmModes[index].name.c_str());
}

CString T2::GetEdmModeShortName(int index) const
{
    if (!IsValidEdmModeIndex(index) || !m_row.edmModes[index].command.Present())
        return CString();
    return CString(m_row.edmModes[index].shortName.c_str());
}

int T2::GetEdmModeIndex() const { return m_profile->m_edmModeIndex; }

int T2::IsTrackingEdmMode(int index) const
{
    // A length of -1 in the model's row marks a tracking mode; it cannot be the length of a real
    // command text.
    return IsValidEdmModeIndex(index) && m_row.edmModes[index].command.length == -1 ? 1 : 0;
}

int T2::IsTapeEdmMode(int index) const
{
    if (!IsValidEdmModeIndex(index))
        return 0;
    // Works on a lower-case copy, so the table's name stays as it is and "Tape", "TAPE" or
    // "Reflective foil" all match. The words are looked for anywhere in the name, so renaming a
    // mode in the table can change this answer.
    std::wstring name = m_row.edmModes[index].name;
    for (wchar_t& c : name)
        c = static_cast<wchar_t>(std::towlower(c));
    return name.find(L"tape") != std::wstring::npos || name.find(L"foil") != std::wstring::npos ? 1 : 0;
}

int T2::IsReflectorlessMode(int index) const
{
    // Asked before the index is looked at: for this model the answer is 1 even with an index that
    // is not valid.
    if (IsIntegratedModel(1))
        return 1;
    return IsValidEdmModeIndex(index) && m_row.edmModes[index].reflectorless == 1 ? 1 : 0;
}

int T2::IsUnpolledTrackingMode() const
{
    const UINT code = GetModelCode();
    const int mode = GetEdmModeIndex();
    // These numbers are positions in the model's own list of EDM modes. Reordering that list in
    // the table means changing them here too.
    if (code == 0x100002)
        return mode == 3 || mode == 7 ? 1 : 0;
    if (code == 0x4000008)
        return mode == 3 || mode == 4 || mode == 7 || mode == 11 || mode == 12 ? 1 : 0;
    return 0;
}

int T2::GetEdmTimeOut() const { return m_profile->m_edmTimeOut; }
void T2::SetEdmTimeOut(int seconds) { m_profile->m_edmTimeOut = seconds; }

int T2::GetModelEdmTimeOut() const
{
    // The time limit goes with the command that will be used: the combined measurement where the
    // model has one, otherwise the distance command. GetEdmTimeOut gives the profile's own value
    // instead.
    return m_row.measureAll.Present() ? m_row.measureAllTimeout : m_row.distanceTimeout;
}

// --- Profile settings ---

void T2::SetLimitValue(double value, int kind)
{
    CProfileT2& p = *m_profile;
    switch (kind) {
    case 1: p.m_edmDistMin = value; break;
    case 2: p.m_edmDistMax = value; break;
    case 3: p.m_edmDistStdDev = value; break;
    // Tolerances are kept as magnitudes because CheckTolerances compares them with absolute
    // deviations. A negative one would be exceeded by any deviation, even 0. The limits of kinds 1
    // to 3 are stored with their sign.
    case 4: p.m_toleranceHorzAngle = std::fabs(value); break;
    case 5: p.m_toleranceVertAngle = std::fabs(value); break;
    case 6: p.m_toleranceDistance = std::fabs(value); break;
    default: break;
    }
}

double T2::GetLimitValue(int kind) const
{
    const CProfileT2& p = *m_profile;
    switch (kind) {
    case 1: return p.m_edmDistMin;
    case 2: return p.m_edmDistMax;
    case 3: return p.m_edmDistStdDev;
    case 4: return p.m_toleranceHorzAngle;
    case 5: return p.m_toleranceVertAngle;
    case 6: return p.m_toleranceDistance;
    default: return 0.0;
    }
}

int T2::SetGuideLightLevel(int level)
{
    const T2Command* commands[] = {&m_row.guideLightLow, &m_row.guideLightMid, &m_row.guideLightHigh};
    // The range is tested first, so level - 1 stays within the three commands. A level the model
    // has no command for is refused and the old one kept. Nothing is sent to the instrument here;
    // the level is only recorded in the profile.
    if (level < 1 || level > 3 || !commands[level - 1]->Present())
        return 0;
    m_profile->m_guideLightLevel = level;
    return 1;
}

int T2::GetGuideLightLevel() const { return m_profile->m_guideLightLevel; }

void T2::GetSearchSettings(CSearchSettings* out) const
{
    if (out)
        *out = m_profile->GetSearchSettings();
}

void T2::SetSearchSettings(const CSearchSettings& settings) { m_profile->GetSearchSettings() = settings; }

void T2::SetUserAtInstrument(int flag) { m_profile->m_userAtInstrument = flag; }
int T2::GetUserAtInstrument() const { return m_profile->m_userAtInstrument; }
double T2::GetHorizontalTolerance() const { return m_profile->m_toleranceHorzAngle; }
CString T2::GetProfileName() const { return m_profile->m_name; }
CRadio* T2::GetRadio() { return &m_profile->GetRadio(); }

void T2::SetPortSettings(const PortSettings& port, int index)
{
    if (PortSettings* p = m_profile->GetPort(index))
        *p = port;
}

// Any index but 1 means port 0. The result is a reference into the profile, so GetPort must find
// both ports, and the reference must not be kept beyond the profile's life.
const PortSettings& T2::GetPortSettings(int index) const { return *m_profile->GetPort(index == 1 ? 1 : 0); }

int T2::GetLastError(int* code) const
{
    if (code)
        *code = m_errorCode.load();
    return m_errorStatus.load();
}

void T2::SetLastError(int status, int code)
{
    m_errorStatus = status;
    m_errorCode = code;
}

void T2::SetTargetType(int type)
{
    // Type 3 is never remembered as the type to go back to. From type 1, setting 2 and then 3
    // twice leaves 2 as the previous type, so RestoreTargetType returns to 2 and not to 3.
    if (m_targetType != 3)
        m_previousTargetType = m_targetType;
    m_targetType = type;
}

void T2::RestoreTargetType() { m_targetType = m_previousTargetType; }

int T2::GetForesightTargetIndex() const { return m_profile->GetForesightIndex(); }
void T2::SetForesightTargetIndex(int i) { m_profile->SetForesightIndex(i); }
int T2::GetBacksightTargetIndex() const { return m_profile->GetBacksightIndex(); }
void T2::SetBacksightTargetIndex(int i) { m_profile->SetBacksightIndex(i); }

int T2::GetComputedPoint(Pnt* out) const
{
    // One unset coordinate is enough to refuse the whole point, and the caller's point is then
    // left untouched.
    if (!out || m_computedPoint.easting == kUnset || m_computedPoint.northing == kUnset ||
        m_computedPoint.elevation == kUnset)
        return 0;
    *out = m_computedPoint;
    return 1;
}

void T2::GetTiltReading(CTiltReading* out) const
{
    if (!out)
        return;
    // Both tilts are copied under one lock, so a writer that holds the same lock cannot change one
    // of them between the two copies.
    std::lock_guard<std::mutex> lock(m_dataMutex);
    out->status = m_status.load();
    out->crossTilt = m_crossTilt;
    out->lengthTilt = m_lengthTilt;
    out->scale = m_replies.tiltScale;
}

void T2::SetLevelDialog(CWnd* wnd) { m_levelDialog = wnd ? wnd->m_hWnd : nullptr; }

double T2::GetSoftwareVersion() const
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    return m_softwareVersion;
}

CString T2::GetInfoText(int which) const
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    return which >= 0 && which < 5 ? m_info[which] : CString();
}

CString T2::GetInstrumentIdentity() const
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    CString identity = m_info[0];
    // The comma goes in only between two texts. "A" and "B" give "A, B", while an empty first text
    // gives just "B".
    if (!m_info[1].IsEmpty())
        identity += (identity.IsEmpty() ? L"" : L", ") + m_info[1];
    return identity;
}

void T2::GetObservation(double* hz, double* zenith, double* slope) const
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    if (hz)
        *hz = m_hz;
    if (zenith)
        *zenith = m_zenith;
    if (slope)
        *slope = m_slope;
}

void T2::GetTrackObservation(double* hz, double* zenith, double* slope, int* isNew)
{
    // Waits at most half a second for the tracking data. If the lock is not had by then, none of
    // the outputs is written, so a caller should set its variables beforehand, isNew to 0 above
    // all.
    std::unique_lock<std::timed_mutex> lock(m_trackMutex, std::chrono::milliseconds(500));
    if (!lock.owns_lock())
        return;
    if (hz)
        *hz = m_trackHz;
    if (zenith)
        *zenith = m_trackZenith;
    if (slope)
        *slope = m_trackSlope;
    if (isNew) {
        *isNew = m_trackNew;
        // Asking for the flag uses it up, so a reading is reported as new once. A caller that
        // passes no isNew leaves the flag for the next one.
        m_trackNew = 0;
    }
}

// --- Command check characters and reply fields ---

void T2::AppendXorChecksum(std::string& text)
{
    // The bytes are combined as unsigned values and written as three decimal digits, followed by
    // the end-of-text character. "AB" is 65 xor 66 = 3, so "003" is appended. The text must be
    // complete before the call, since later additions would not be covered.
    unsigned char x = 0;
    for (unsigned char c : text)
        x ^= c;
    char digits[8];
    std::snprintf(digits, sizeof digits, "%03d", static_cast<int>(x));
    text += digits;
    text += '\x03';
}

void T2::AppendSumChecksum(std::string& text)
{
    // The sum is kept modulo 256 first and then brought below 100, which differs from the plain
    // sum modulo 100. "zzz" adds up to 366, becomes 110 and then 10, so "10" is appended, where
    // 366 modulo 100 would give 66.
    int sum = 0;
    for (unsigned char c : text)
        sum = (sum + c) % 256;
    while (sum > 99)
        sum -= 100;
    char digits[8];
    std::snprintf(digits, sizeof digits, "%02d", sum);
    text += digits;
    text += '\x03';
}

int T2::ReplaceText(std::string& text, const std::string& search, const std::string& replacement)
{
    const int length = static_cast<int>(replacement.size());
    // Only a replacement of the same length is carried out, so everything behind it keeps its
    // position. Just the first place found is replaced.
    if (search.size() != replacement.size())
        return length;
    const size_t at = text.find(search);
    if (search.empty() || at == std::string::npos)
        return 0;
    text.replace(at, search.size(), replacement);
    return length;
}

int T2::CountFields(const std::string& text, char separator)
{
    if (text.empty() || text.size() > static_cast<size_t>(kMaxCommand - 1))
        return 0;
    // There is one field more than there are separators, and empty fields count: "a,,b" has three
    // and "a," has two.
    return static_cast<int>(std::count(text.begin(), text.end(), separator)) + 1;
}

int T2::GetField(const std::string& text, char separator, int index, std::string* out)
{
    if (text.empty() || text.size() > static_cast<size_t>(kMaxCommand) || index < 0)
        return 0;
    // Steps over one separator for each field before the wanted one, counting from 0. In "a,,b"
    // field 1 is found and empty, while field 3 does not exist and gives 0 with out unchanged.
    // After a closing separator start equals the text's length, which substr still accepts and
    // answers with an empty field.
    size_t start = 0;
    for (int i = 0; i < index; ++i) {
        const size_t at = text.find(separator, start);
        if (at == std::string::npos)
            return 0;
        start = at + 1;
    }
    const size_t end = text.find(separator, start);
    if (out)
        *out = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    return 1;
}

bool T2::IsNumberField(const std::string& field)
{
    // This tests the characters and not the form. It keeps out what strtod would otherwise accept,
    // such as "1e5", "nan" or leading blanks. A lone "-" passes here and is turned down in
    // ReadNumber, where strtod finds no digits.
    return !field.empty() && field.size() < 64 && field.find_first_not_of("0123456789.-+") == std::string::npos;
}

namespace {

// The decimal point is "." whatever the locale says.
bool ReadNumber(const std::string& field, double* out)
{
    if (!T2::IsNumberField(field))
        return false;
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // The name is copied because a later setlocale call may overwrite the string the query
    // returned. Without the copy the old locale could not be restored reliably.
    const std::string saved = previous ? previous : "C";
    std::setlocale(LC_NUMERIC, "C");
    char* end = nullptr;
    const double v = std::strtod(field.c_str(), &end);
    std::setlocale(LC_NUMERIC, saved.c_str());
    if (!end || end == field.c_str() || !std::isfinite(v))
        return false;
    if (out)
        *out = v;
    return true;
}

}  // namespace

int T2::GetFieldNumber(const std::string& text, char separator, int index, double* out)
{
    std::string field;
    return GetField(text, separator, index, &field) && ReadNumber(field, out) ? 1 : 0;
}

int T2::GetFieldInt(const std::string& text, char separator, int index, int* out)
{
    double v = 0.0;
    // The range is tested before the cast, since converting a double that does not fit an int is
    // undefined. The fraction is dropped towards zero: "12.7" gives 12 and "-12.7" gives -12.
    if (!GetFieldNumber(text, separator, index, &v) || std::fabs(v) > 2147483647.0)
        return 0;
    if (out)
        *out = static_cast<int>(v);
    return 1;
}

int T2::GetSlice(const std::string& text, int start, int end, std::string* out)
{
    // Both ends count from 0 and belong to the slice, so 1 to 3 of "ABCDE" is "BCD". A slice
    // reaching past the end is refused and not shortened, so a reply that came in too short is not
    // read as a smaller number.
    if (start < 0 || end < start || end >= static_cast<int>(text.size()))
        return 0;
    if (out)
        *out = text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start + 1));
    return 1;
}

int T2::GetSliceNumber(const std::string& text, int start, int end, double* out)
{
    std::string slice;
    return GetSlice(text, start, end, &slice) && ReadNumber(slice, out) ? 1 : 0;
}

double T2::ParseDistanceField(const std::string& tag, const std::string& value)
{
    if (tag.size() < 3)
        return 0.0;
    int unit = 0;
    // The third character of the tag names the unit, M for metres or F for feet. Another letter
    // gives 0.0, the same result as a real distance of zero, so the caller cannot tell the two
    // apart.
    if (tag[2] == 'M')
        unit = 1;
    else if (tag[2] == 'F')
        unit = 2;
    else
        return 0.0;
    CSurveyUtility* util = SurveyUtility();
    if (!util) {
        double v = 0.0;
        // Feet become metres here: "10" gives 3.048. A text that is not a number gives 0.0.
        return ReadNumber(value, &v) ? (unit == 2 ? v * 0.3048 : v) : 0.0;
    }
    return util->EvalDistanceInput(CString(value.c_str()), unit, 0, 0, nullptr, 0, 0);
}

double T2::ParseUnitAngle(const std::string& label, const std::string& text)
{
    if (label.size() < 3)
        return 0.0;
    double v = 0.0;
    switch (label[2]) {
    case 'D': {
        // "d.m.s": degrees, minutes and seconds; three seconds digits carry
        // a tenth ("305" is 30.5).
        std::string d, m, s;
        if (!GetField(text, '.', 0, &d))
            return 0.0;
        // Missing minutes or seconds leave their strings empty and count as 0. "12.30.305" has its
        // seconds turned into "30.5" and gives 12 + 30/60 + 30.5/3600, about 12.50847 degrees.
        GetField(text, '.', 1, &m);
        GetField(text, '.', 2, &s);
        if (s.size() == 3)
            s.insert(2, ".");
        double dv = 0.0, mv = 0.0, sv = 0.0;
        if (!ReadNumber(d, &dv))
            return 0.0;
        if (!m.empty() && !ReadNumber(m, &mv))
            return 0.0;
        if (!s.empty() && !ReadNumber(s, &sv))
            return 0.0;
        // The sign is taken from the text because a value of -0 does not compare as less than
        // zero. "-0.30.0" therefore gives -0.5 and not 0.5.
        const double sign = !d.empty() && d[0] == '-' ? -1.0 : 1.0;
        return sign * (std::fabs(dv) + mv / 60.0 + sv / 3600.0);
    }
    case 'C':
        return ReadNumber(text, &v) ? v : 0.0;
    case 'G':
        // A full circle is 400 gon or 360 degrees, so 100 gon become 90 degrees.
        return ReadNumber(text, &v) ? v * 0.9 : 0.0;
    case 'M':
        // Here the circle has 6400 parts, so 1600 become 90 degrees.
        return ReadNumber(text, &v) ? v * 0.05625 : 0.0;
    default:
        return 0.0;
    }
}

// --- Angles for the instruments and the surveyor's choices ---

void T2::SplitAngleDms(double angle, int precision, int* degrees, int* minutes, double* seconds)
{
    // fmod keeps the sign of its argument, so -90 stays -90 and becomes 270 with the full circle
    // added below. An angle that is not finite is treated as 0.
    double a = std::isfinite(angle) ? std::fmod(angle, 360.0) : 0.0;
    if (a < 0.0)
        a += 360.0;
    double sign = 1.0, d = 0.0, m = 0.0, s = 0.0;
    CSurveyUtility::SplitDms(a, precision < 0 ? 0 : precision, &sign, &d, &m, &s);
    // Seconds rounded up to a full circle wrap to 0.
    if (d >= 360.0)
        d -= 360.0;
    if (degrees)
        *degrees = static_cast<int>(d);
    if (minutes)
        *minutes = static_cast<int>(m);
    if (seconds)
        *seconds = s;
}

// Gives 1 when the work may go on: either nothing exceeds its tolerance, or the surveyor answers
// yes. The exceeded limits are gathered into one text, so there is a single question. A deviation
// equal to its tolerance passes.
int T2::CheckTolerances(const CString& title, double horizontal, double vertical, double distance)
{
    const CProfileT2& p = *m_profile;
    CSurveyUtility* util = SurveyUtility();
    CString text;
    CString line;
    if (std::fabs(horizontal) > p.m_toleranceHorzAngle) {
        line.Format(CString(CLoadStr(34907)), p.m_toleranceHorzAngle);
        text += line + L"\").\n";
    }
    if (std::fabs(vertical) > p.m_toleranceVertAngle) {
        line.Format(CString(CLoadStr(34908)), p.m_toleranceVertAngle);
        text += line + L"\").\n";
    }
    // The stored tolerance is converted once and then used both for the comparison and for the
    // text shown, so the two agree. The distance passed in has to be in that converted unit.
    const double tolerance = util ? util->ConvertLength(p.m_toleranceDistance, 1, 0) : p.m_toleranceDistance;
    if (std::fabs(distance) > tolerance) {
        CString shown;
        if (util)
            util->FormatDistance(shown, tolerance, {});
        else
            shown.Format(L"%.3f", tolerance);
        line.Format(CString(CLoadStr(34909)), static_cast<LPCTSTR>(shown));
        text += line;
    }
    if (text.IsEmpty())
        return 1;
    text += CString(CLoadStr(35511));
    CPrompt prompt(title);
    return prompt.AskYesNo(text, 1) == 1 ? 1 : 0;
}

void T2::FillLaserPointerIntensities(CComboBox* list) const
{
    if (!list)
        return;
    list->ResetContent();
    struct Choice {
        const wchar_t* text;
        int value;
    };
    static const Choice kPercent[] = {{L"100%", 100}, {L"80%", 80}, {L"60%", 60},
                                      {L"40%", 40},   {L"20%", 20}, {L"Off", 0}};
    // The item data is the value that goes with the text, here steps from 4 to 1 and not
    // percentages. This list has no entry for off.
    static const Choice kSteps[] = {{L"100%", 4}, {L"75%", 3}, {L"50%", 2}, {L"25%", 1}};
    const UINT code = GetModelCode();
    auto add = [list](const Choice* choices, size_t n) {
        // The value is attached at the position AddString returns, so it stays with its text even
        // if the list box sorts its entries.
        for (size_t i = 0; i < n; ++i)
            list->SetItemData(list->AddString(choices[i].text), static_cast<DWORD_PTR>(choices[i].value));
    };
    // The codes here and below are the ones HasLaserPointerIntensity accepts, and the two must be
    // kept in step. For another model the list stays empty.
    if (OneOf(code, {0x10001, 0x10010, 0x10040, 0x10080}))
        add(kPercent, std::size(kPercent));
    else if (code == 0x10000004)
        add(kSteps, std::size(kSteps));
}

int T2::FillProfileList(CComboBox* list, UINT kind)
{
    if (!list)
        return -1;
    list->ResetContent();
    if (kind == kInstTypeTotalStation)
        for (int i = 0; i < GetProfileCount(); ++i)
            list->SetItemData(list->AddString(m_profiles[static_cast<size_t>(i)]->m_name), static_cast<DWORD_PTR>(i));
    // A reference to the member, so the assignment at the end changes the index the driver keeps.
    // A laser meter gets no entries here: its list stays empty and its index is returned
    // unchanged.
    int& current = kind == kInstTypeLaserMeter ? m_laserProfileIndex : m_profileIndex;
    const int count = list->GetCount();
    if (count <= 0)
        return current;
    // The entry of the current index, or the nearest one.
    int best = 0;
    for (int i = 0; i < count; ++i) {
        const int data = static_cast<int>(list->GetItemData(i));
        // The profile index is read from the item data, because an entry's position in the list
        // may differ from it. With entries 0, 1 and 2 and a current index of 5, entry 2 is chosen
        // and the current index becomes 2. Of two equally near entries the first stays.
        if (std::abs(data - current) < std::abs(static_cast<int>(list->GetItemData(best)) - current))
            best = i;
    }
    list->SetCurSel(best);
    current = static_cast<int>(list->GetItemData(best));
    return current;
}
