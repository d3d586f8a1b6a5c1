// The driver's instrument profiles: the list and the current profile, their
// groups in the program settings file, and the reduction of a measured shot
// to coordinates.
#include <cmath>

#include "app/core/JobFrame.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/setup/Orientate.h"
#include "app/setup/ProfileT2.h"
#include "app/setup/SetupManager.h"
#include "app/setup/TargetCollection.h"
#include "app/totalstation/T2.h"
#include "compute/config.h"
#include "ui/CKVBaseApp.h"

namespace {

constexpr const wchar_t* kGroupInstrument = L"INSTRUMENT";
constexpr const wchar_t* kGroupPrefix = L"TOTALSTATION";
constexpr UINT kInstTypeManual = 3;
constexpr UINT kInstTypeLaserMeter = 256;
// More profile groups than any handheld ever held is a damaged file.
constexpr int kMaxProfiles = 99;

CString GroupName(int number)
{
    CString name;
    name.Format(L"%s%02d", kGroupPrefix, number);
    return name;
}

CString PortKey(int port, const wchar_t* what)
{
    CString key;
    key.Format(L"Port%d%s", port, what);
    return key;
}

// A key the group does not hold keeps the profile's default: an unset
// double read into a prism constant or a distance limit would reach every
// measurement.
struct GroupReader {
    const wchar_t* group;

    bool Has(const wchar_t* key) const { return config_ItemValid(group, key) == 1; }
    void Int(const wchar_t* key, int& out) const
    {
        if (Has(key))
            out = config_getItemIntValue(group, key);
    }
    void Double(const wchar_t* key, double& out) const
    {
        if (!Has(key))
            return;
        const double v = config_getItemDblValue(group, key);
        if (v != T2::kUnset && std::isfinite(v))
            out = v;
    }
    void Bool(const wchar_t* key, int& out) const
    {
        if (!Has(key))
            return;
        const int v = config_getItemBoolValue(group, key);
        if (v == 0 || v == 1)
            out = v;
    }
    CString Text(const wchar_t* key) const { return CString(config_getItemValue(group, key)); }
};

}  // namespace

void T2::ReadProfile(CProfileT2& profile, const wchar_t* group, CBTDeviceCollection* devices)
{
    if (!group)
        return;
    const GroupReader in{group};
    profile.m_name = in.Text(L"Profile");
    int code = static_cast<int>(profile.m_modelCode);
    in.Int(L"Make&Model", code);
    // Files of versions before the version number was kept use the older
    // model numbering.
    if (CString(config_getItemValue(L"VERSION", L"VersionNumber")).IsEmpty()) {
        if (code == 0x10008)
            code = 0x20000002;
        else if (code == 0x10010)
            code = 0x10008;
        else if (code == 0x10020)
            code = 0x20000001;
    }
    profile.m_modelCode = static_cast<UINT>(code);

    auto readPortNumbers = [&in](PortSettings& port, const CString& portKey, const CString& baudKey,
                                 const CString& parityKey, const CString& dataKey, const CString& stopKey) {
        int v = port.m_port;
        in.Int(portKey, v);
        port.m_port = v;
        v = static_cast<int>(port.m_baud);
        in.Int(baudKey, v);
        if (v > 0)
            port.m_baud = static_cast<DWORD>(v);
        v = port.m_parity;
        in.Int(parityKey, v);
        if (v >= 0 && v <= 2)
            port.m_parity = static_cast<BYTE>(v);
        v = port.m_dataBits;
        in.Int(dataKey, v);
        if (v >= 5 && v <= 8)
            port.m_dataBits = static_cast<BYTE>(v);
        v = port.m_stopBits;
        in.Int(stopKey, v);
        if (v == 1 || v == 2)
            port.m_stopBits = static_cast<BYTE>(v);
    };
    if (!in.Text(L"Port").IsEmpty()) {
        // The older single-port form: the Bluetooth texts stay as they are.
        readPortNumbers(*profile.GetPort(0), L"Port", L"Baud", L"Parity", L"DataBits", L"StopBits");
    } else {
        for (int n = 1; n <= 2; ++n) {
            PortSettings& port = *profile.GetPort(n - 1);
            readPortNumbers(port, PortKey(n, L"Port"), PortKey(n, L"Baud"), PortKey(n, L"Parity"),
                            PortKey(n, L"DataBits"), PortKey(n, L"StopBits"));
            port.SetBluetooth(in.Text(PortKey(n, L"BluetoothUserName")), in.Text(PortKey(n, L"BluetoothName")),
                              in.Text(PortKey(n, L"BluetoothAddress")), in.Text(PortKey(n, L"BluetoothPIN")),
                              in.Text(PortKey(n, L"BluetoothParameter")), devices);
            // Missing from files written before devices were kept: the
            // number names the device until the first connection.
            port.m_device = in.Text(PortKey(n, L"Device"));
        }
    }

    in.Double(L"PrismOffsetFS", profile.m_prismOffsetFS);
    in.Double(L"PrismOffsetBS", profile.m_prismOffsetBS);
    in.Double(L"PrismOffsetRL", profile.m_prismOffsetRL);
    in.Bool(L"PrismOffsetApply", profile.m_prismOffsetApply);
    in.Int(L"EDMTimeOut", profile.m_edmTimeOut);
    in.Int(L"EGLLevel", profile.m_guideLightLevel);
    in.Double(L"EDMDistMin", profile.m_edmDistMin);
    in.Double(L"EDMDistMax", profile.m_edmDistMax);
    in.Double(L"EDMDistStdDev", profile.m_edmDistStdDev);
    in.Double(L"ToleranceHorzAngle", profile.m_toleranceHorzAngle);
    in.Double(L"ToleranceVertAngle", profile.m_toleranceVertAngle);
    in.Double(L"ToleranceDistance", profile.m_toleranceDistance);
    CSearchSettings& search = profile.GetSearchSettings();
    in.Int(L"SearchMode", search.searchMode);
    in.Bool(L"SearchAuto", search.autoSearch);
    in.Double(L"SearchRangeHorz", search.rangeHorz);
    in.Double(L"SearchRangeVert", search.rangeVert);
    in.Double(L"SearchCenterHorz", search.centerHorz);
    in.Double(L"SearchCenterVert", search.centerVert);
    CRadio& radio = profile.GetRadio();
    int v = radio.GetConnection();
    in.Int(L"RadioConnection", v);
    radio.SetConnection(v);
    v = radio.GetChannel();
    in.Int(L"RadioChannel", v);
    radio.SetChannel(v);
    v = radio.GetStationAddress();
    in.Int(L"RadioAddressStation", v);
    radio.SetStationAddress(v);
    v = radio.GetRemoteAddress();
    in.Int(L"RadioAddressRemote", v);
    radio.SetRemoteAddress(v);
    in.Double(L"TargetHeightTemp", profile.m_targetHeightTemp);
    CTH_Data& presets = profile.GetHeightPresets();
    const wchar_t* heightKeys[3] = {L"TargetHeightRL_A", L"TargetHeightRL_B", L"TargetHeightRL_C"};
    for (int i = 0; i < 3; ++i) {
        double h = kUnset;
        in.Double(heightKeys[i], h);
        presets.SetHeight(i + 1, h);
    }
    if (in.Has(L"TargetHeightRL_Mode"))
        presets.SetMode(config_getItemIntValue(group, L"TargetHeightRL_Mode"));
    if (in.Has(L"TargetHeightAutoLoc"))
        presets.SetAutoLocation(config_getItemBoolValue(group, L"TargetHeightAutoLoc"));
    in.Bool(L"UserAtInstrument", profile.m_userAtInstrument);
    if (in.Has(L"LevelSecDiv"))
        profile.SetLevelSecDiv(config_getItemIntValue(group, L"LevelSecDiv"));
    if (in.Has(L"LevelTolerance"))
        profile.SetLevelTolerance(config_getItemDblValue(group, L"LevelTolerance"));
    int flag = profile.GetCheckLevel();
    in.Bool(L"CheckLevel", flag);
    profile.SetCheckLevel(flag);
    int index = profile.GetBacksightIndex();
    in.Int(L"CurrentBacksightIndex", index);
    profile.SetBacksightIndex(index);
    index = profile.GetForesightIndex();
    in.Int(L"CurrentForesightIndex", index);
    profile.SetForesightIndex(index);
}

void T2::LoadProfiles(const wchar_t* path, CBTDeviceCollection* devices)
{
    CString file = path ? CString(path) : CString();
    if (file.IsEmpty())
        if (CKVBaseApp* app = KVGetApp())
            file = app->GetProgramPath() + L"/Norvix.ini";
    if (file.IsEmpty())
        return;
    config_setIniFileName(file);
    if (config_openIniFile() != 1)
        return;
    config_loadAllGroups();
    m_loadedInstType = static_cast<UINT>(config_getItemIntValue(kGroupInstrument, L"Type"));
    std::vector<std::unique_ptr<CProfileT2>> loaded;
    for (int n = 1; n <= kMaxProfiles && config_loadGroupTest(GroupName(n)) == 1; ++n) {
        auto profile = std::make_unique<CProfileT2>();
        ReadProfile(*profile, GroupName(n), devices);
        loaded.push_back(std::move(profile));
    }
    auto index = [](const wchar_t* key) {
        return config_ItemValid(kGroupInstrument, key) == 1 ? config_getItemIntValue(kGroupInstrument, key) - 1 : -1;
    };
    const int tsIndex = index(L"TotalStationProfile");
    const int laserIndex = index(L"RanvexProfile");
    config_freeAll();
    config_closeFile();

    if (loaded.empty())
        return;
    m_profiles = std::move(loaded);
    m_profileIndex = tsIndex;
    m_laserProfileIndex = laserIndex;
    const UINT type = m_loadedInstType ? m_loadedInstType : (KVGetApp() ? KVGetApp()->GetInstType() : 0);
    SelectProfile(type == kInstTypeLaserMeter ? laserIndex : tsIndex);
}

void T2::SaveProfiles()
{
    StoreCurrentProfile();
    if (m_profiles.empty()) {
        m_profileIndex = 0;
        m_laserProfileIndex = 0;
        AddProfile(L"Sample", 0);
    }
    CKVBaseApp* app = KVGetApp();
    config_setItemIntValue(kGroupInstrument, L"Type", app ? static_cast<int>(app->GetInstType()) : 0);
    config_setItemIntValue(kGroupInstrument, L"TotalStationProfile", m_profileIndex + 1);
    config_setItemIntValue(kGroupInstrument, L"RanvexProfile", m_laserProfileIndex + 1);
    for (size_t i = 0; i < m_profiles.size(); ++i) {
        const CProfileT2& p = *m_profiles[i];
        const CString g = GroupName(static_cast<int>(i) + 1);
        config_setItemValue(g, L"Profile", p.m_name);
        config_setItemIntValue(g, L"Make&Model", static_cast<int>(p.m_modelCode));
        for (int n = 1; n <= 2; ++n) {
            const PortSettings& port = *p.GetPort(n - 1);
            config_setItemIntValue(g, PortKey(n, L"Port"), port.m_port);
            config_setItemIntValue(g, PortKey(n, L"Baud"), static_cast<int>(port.m_baud));
            config_setItemIntValue(g, PortKey(n, L"Parity"), port.m_parity);
            config_setItemIntValue(g, PortKey(n, L"DataBits"), port.m_dataBits);
            config_setItemIntValue(g, PortKey(n, L"StopBits"), port.m_stopBits);
            config_setItemValue(g, PortKey(n, L"Device"), port.m_device);
        }
        for (int n = 1; n <= 2; ++n) {
            const PortSettings& port = *p.GetPort(n - 1);
            config_setItemValue(g, PortKey(n, L"BluetoothUserName"), port.m_btUserName);
            config_setItemValue(g, PortKey(n, L"BluetoothName"), port.m_btName);
            config_setItemValue(g, PortKey(n, L"BluetoothAddress"), port.m_btAddress);
            config_setItemValue(g, PortKey(n, L"BluetoothPIN"), port.m_btPin);
            config_setItemValue(g, PortKey(n, L"BluetoothParameter"), port.m_btParam);
        }
        config_setItemDblValue(g, L"PrismOffsetFS", p.m_prismOffsetFS);
        config_setItemDblValue(g, L"PrismOffsetBS", p.m_prismOffsetBS);
        config_setItemDblValue(g, L"PrismOffsetRL", p.m_prismOffsetRL);
        config_setItemBoolValue(g, L"PrismOffsetApply", p.m_prismOffsetApply);
        config_setItemIntValue(g, L"EDMTimeOut", p.m_edmTimeOut);
        config_setItemIntValue(g, L"EGLLevel", p.m_guideLightLevel);
        config_setItemDblValue(g, L"EDMDistMin", p.m_edmDistMin);
        config_setItemDblValue(g, L"EDMDistMax", p.m_edmDistMax);
        config_setItemDblValue(g, L"EDMDistStdDev", p.m_edmDistStdDev);
        config_setItemDblValue(g, L"ToleranceHorzAngle", p.m_toleranceHorzAngle);
        config_setItemDblValue(g, L"ToleranceVertAngle", p.m_toleranceVertAngle);
        config_setItemDblValue(g, L"ToleranceDistance", p.m_toleranceDistance);
        const CSearchSettings& search = p.GetSearchSettings();
        config_setItemIntValue(g, L"SearchMode", search.searchMode);
        config_setItemBoolValue(g, L"SearchAuto", search.autoSearch);
        config_setItemDblValue(g, L"SearchRangeHorz", search.rangeHorz);
        config_setItemDblValue(g, L"SearchRangeVert", search.rangeVert);
        config_setItemDblValue(g, L"SearchCenterHorz", search.centerHorz);
        config_setItemDblValue(g, L"SearchCenterVert", search.centerVert);
        CRadio radio = p.GetRadio();
        config_setItemIntValue(g, L"RadioConnection", radio.GetEffectiveConnection(p.m_modelCode));
        config_setItemIntValue(g, L"RadioChannel", radio.GetChannel());
        config_setItemIntValue(g, L"RadioAddressStation", radio.GetStationAddress());
        config_setItemIntValue(g, L"RadioAddressRemote", radio.GetRemoteAddress());
        const CTH_Data& presets = p.GetHeightPresets();
        config_setItemDblValue(g, L"TargetHeightRL_A", presets.GetHeight(1));
        config_setItemDblValue(g, L"TargetHeightRL_B", presets.GetHeight(2));
        config_setItemDblValue(g, L"TargetHeightRL_C", presets.GetHeight(3));
        config_setItemIntValue(g, L"TargetHeightRL_Mode", presets.GetMode());
        config_setItemBoolValue(g, L"TargetHeightAutoLoc", presets.GetAutoLocation(0));
        config_setItemDblValue(g, L"TargetHeightTemp", p.m_targetHeightTemp);
        config_setItemBoolValue(g, L"UserAtInstrument", p.m_userAtInstrument);
        config_setItemIntValue(g, L"LevelSecDiv", p.GetLevelSecDiv());
        config_setItemDblValue(g, L"LevelTolerance", p.GetLevelTolerance());
        config_setItemBoolValue(g, L"CheckLevel", p.GetCheckLevel());
        config_setItemIntValue(g, L"CurrentForesightIndex", p.GetForesightIndex());
        config_setItemIntValue(g, L"CurrentBacksightIndex", p.GetBacksightIndex());
    }
}

int T2::SelectProfile(int index)
{
    if (index < 0 || index >= GetProfileCount())
        return 0;
    m_profile->Assign(*m_profiles[static_cast<size_t>(index)]);
    if (m_targets)
        m_targets->LoadCurrentIndexes(*m_profile);
    if (KVGetApp() && KVGetApp()->GetInstType() == kInstTypeLaserMeter)
        m_laserProfileIndex = index;
    else
        m_profileIndex = index;
    const UINT code = m_profile->m_modelCode;
    if (code != 0 && code != m_row.code)
        return SelectModel(code, 0);
    return 0;
}

int T2::HasChosenModel() const
{
    CKVBaseApp* app = KVGetApp();
    const bool laser = app && app->GetInstType() == kInstTypeLaserMeter;
    const int index = laser ? m_laserProfileIndex : m_profileIndex;
    const UINT code = m_profile->m_modelCode;
    return index >= 0 && index < GetProfileCount() && code != 0 && FindModel(code) ? 1 : 0;
}

void T2::StoreCurrentProfile()
{
    if (m_profileIndex >= 0 && m_profileIndex < GetProfileCount())
        m_profiles[static_cast<size_t>(m_profileIndex)]->Assign(*m_profile);
}

void T2::DeleteProfile(int index)
{
    if (index >= 0 && index < GetProfileCount())
        m_profiles.erase(m_profiles.begin() + index);
    SelectProfile(0);
}

void T2::DeleteAllProfiles() { m_profiles.clear(); }

const CProfileT2* T2::GetProfileAt(int index) const
{
    return index >= 0 && index < GetProfileCount() ? m_profiles[static_cast<size_t>(index)].get() : nullptr;
}

void T2::ReduceShot(double zenith, double slope, int correct, double earthRadius, double* horizontal,
                    double* vertical)
{
    JobFrame::ReduceWith(zenith, slope, correct, earthRadius, horizontal, vertical);
}

int T2::ComputeShotCoordinates(double hz, double zenith, double slope, double targetHeight, Pnt* out, int keep,
                               COrientate* orientation)
{
    // A shot without a distance or an angle gives no position; reducing the
    // unset value would put the point a hundred thousand kilometres away.
    if (!out || slope == kUnset || hz == kUnset || zenith == kUnset || !std::isfinite(slope) || !std::isfinite(hz) ||
        !std::isfinite(zenith))
        return 0;
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    CSurveyUtility* util = app ? app->GetSurveyUtility() : nullptr;
    COrientate fromSetup;
    if (!orientation) {
        CSetupManager* setup = app ? app->GetSetupManager() : nullptr;
        if (!setup)
            return 0;
        fromSetup = *setup->GetOrientate();
        fromSetup.instrumentHeight = util ? util->ConvertLength(m_instrumentHeight, 1, 0) : m_instrumentHeight;
        orientation = &fromSetup;
    }
    if (!orientation->IsReady(1))
        return 0;
    const Pnt* station = orientation->GetStationPnt();
    if (!station || station->easting == kUnset || station->northing == kUnset)
        return 0;

    constexpr double kDegrees = M_PI / 180.0;
    const JobFrame frame(util);
    double hd = 0.0;
    double vd = 0.0;
    frame.Reduce(zenith, slope, &hd, &vd);
    const double backsightCircle =
        orientation->backsightShot.hz == kUnset ? 0.0 : orientation->backsightShot.hz;
    // The orientation holds its azimuth as the job shows it.
    const double direction =
        CSurveyUtility::NormalizeAngle(frame.FromShown(orientation->backsightAzimuth) - backsightCircle + hz,
                                       UNIT_DEG_DECIMAL);
    const double k = frame.Scale();
    out->easting = station->easting + k * std::sin(direction * kDegrees) * hd;
    out->northing = station->northing + k * std::cos(direction * kDegrees) * hd;
    if (station->elevation != kUnset)
        out->elevation = station->elevation + orientation->instrumentHeight + vd - targetHeight;
    m_computedPoint = *out;
    if (keep == 1 && app) {
        app->m_lastObservation.hz = hz;
        app->m_lastObservation.zenith = zenith;
        app->m_lastObservation.slopeDist = slope;
        app->m_lastObservation.targetHt = targetHeight;
    }
    return 1;
}
