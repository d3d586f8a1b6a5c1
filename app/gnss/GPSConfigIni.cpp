// GNSS profiles of older program settings files, and the default profiles of
// a fresh installation.
#include <cstdio>

#include "app/core/KestrovaApp.h"
#include "app/core/SettingsXML.h"
#include "app/core/SurveyUtility.h"
#include "app/gnss/G2.h"
#include "app/gnss/GPSConfig.h"
#include "compute/config.h"
#include "ui/CLoadStr.h"

namespace {

// A double read gives exactly this value when its key holds nothing, so DblIfSet can test it with
// a plain inequality. No real setting may use it.
constexpr double kUnset = -99999999.0;
constexpr UINT kInternalTolerancesName = 26521;

// The cast gives null when the running application object is missing or of another type, so each
// caller tests the result before using it.
CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(KVGetApp()); }

// Read rules of one old profile group.
struct IniGroup {
    // Only the pointer is kept. The group name must outlive this object, which holds in
    // ReadIniProfile because the caller's string lives through the whole call.
    const wchar_t* group;

    // Builds a numbered key: the format MobileATInit%d with n = 3 gives MobileATInit3. The
    // returned string is a temporary that lasts to the end of the calling expression, long enough
    // for one lookup but not for a pointer kept afterwards.
    CString Key(const wchar_t* fmt, int n) const
    {
        CString key;
        key.Format(fmt, n);
        return key;
    }
    // No fallback is applied here. Where a default matters, the caller treats 0 as not given, as
    // for the receiver model, the PPTime values and the datum year.
    int Int(const wchar_t* key) const { return config_getItemIntValue(group, key); }
    CString Text(const wchar_t* key) const { return config_getItemValue(group, key); }
    // The array reference keeps the field's length in its type; a plain char pointer would lose
    // it.
    template <size_t N>
    void Chars(const wchar_t* key, char (&field)[N]) const
    {
        SetChars(field, config_getItemCharValue(group, key));
    }
    // Only a value that is set replaces the field.
    void DblIfSet(const wchar_t* key, double& field) const
    {
        const double v = config_getItemDblValue(group, key);
        if (v != kUnset)
            field = v;
    }
    // Passes the unset value through. It serves the reference position alone; other double
    // settings go through DblIfSet.
    double Dbl(const wchar_t* key) const { return config_getItemDblValue(group, key); }
    // A missing flag leaves the field.
    void Flag(const wchar_t* key, int& field) const
    {
        // The read has three results: -1 for a missing key, otherwise the flag itself. Testing for
        // -1 rather than for zero lets a stored "off" overwrite a field that is on.
        const int v = config_getItemBoolValue(group, key);
        if (v != -1)
            field = v;
    }
    // A missing flag gives fallback.
    int FlagOr(const wchar_t* key, int fallback) const
    {
        const int v = config_getItemBoolValue(group, key);
        return v == -1 ? fallback : v;
    }
};

// Fills the numeric settings of one port from keys that share a prefix, so the receiver port and
// the correction port use the same code. A missing key still overwrites its field with what the
// integer read returns, unlike the DblIfSet fields.
void ReadPort(const IniGroup& g, const wchar_t* prefix, PortSettings& port)
{
    // Joins prefix and name, so Correction and Baud give CorrectionBaud. The joined string is a
    // temporary that lives until the read it is passed to has returned.
    auto key = [prefix](const wchar_t* name) { return CString(prefix) + name; };
    port.m_port = g.Int(key(L"Port"));
    port.m_baud = static_cast<DWORD>(g.Int(key(L"Baud")));
    port.m_parity = static_cast<BYTE>(g.Int(key(L"Parity")));
    port.m_dataBits = static_cast<BYTE>(g.Int(key(L"DataBits")));
    port.m_stopBits = static_cast<BYTE>(g.Int(key(L"StopBits")));
    port.m_flowControl = g.Int(key(L"Flow"));
}

// Reads one tolerance set. Here n counts from 1 as in the key names, while the array of sets
// counts from 0, so the caller passes index + 1.
void ReadTolerance(const IniGroup& g, int n, structToleranceG2& t)
{
    // The name is joined to the format first and the number filled in afterwards: Desc with n = 2
    // becomes Tolerance%dDesc and then Tolerance2Desc. A name given here therefore must not
    // contain a percent sign, or Format would look for another argument.
    auto key = [&](const wchar_t* name) { return g.Key((L"Tolerance%d" + CString(name)).GetString(), n); };
    t.Description = g.Text(key(L"Desc"));
    // A set whose file says nothing about the flag counts as real-time; PostProcess below defaults
    // to off in the same way.
    t.RealTime = g.FlagOr(key(L"RealTime"), 1);
    t.Observations = g.Int(key(L"Observations"));
    t.Solution = g.Int(key(L"Solution"));
    t.SVComputed = g.Int(key(L"SVs"));
    t.SVElevation = g.Int(key(L"SVMask"));
    // A limit missing from the file keeps its default rather than becoming the
    // unset value, which no point could ever meet.
    g.DblIfSet(key(L"PDOP"), t.PDOP);
    g.DblIfSet(key(L"StdDevHorz"), t.StdDevHorz);
    g.DblIfSet(key(L"StdDevVert"), t.StdDevVert);
    g.DblIfSet(key(L"CorrectionAge"), t.CorrectionAge);
    t.PostProcess = g.FlagOr(key(L"PostProcess"), 0);
    t.PPUsage = g.Int(key(L"PPUsage"));
    // The three arrays run in parallel: entry i of the key names, the fields and the defaults
    // belongs to the same setting, so an entry added or moved in one must be added or moved in the
    // others.
    const wchar_t* times[5] = {L"PPTime4SV", L"PPTime5SV", L"PPTime6SV", L"PPTime7SV", L"PPTime8SV"};
    int* fields[5] = {&t.PPTime4SV, &t.PPTime5SV, &t.PPTime6SV, &t.PPTime7SV, &t.PPTime8SV};
    const int defaults[5] = {30, 25, 20, 15, 10};
    for (int i = 0; i < 5; ++i) {
        // Zero counts as not given. A PPTime6SV key that is missing or 0 thus ends as 20, while a
        // stored 12 is kept.
        const int v = g.Int(key(times[i]));
        *fields[i] = v != 0 ? v : defaults[i];
    }
    // These three flags have no fallback of their own; without a key they keep what the set held
    // before the call.
    g.Flag(key(L"AutoStatistics"), t.AutoStatistics);
    g.Flag(key(L"AutoStore"), t.AutoStore);
    g.Flag(key(L"ToleranceOverride"), t.Override);
}

// A correction server made of an old profile's caster or network group,
// which takes the server's generated name.
template <class Group>
G2CorrectionServer OldServer(int type, int number, Group& group)
{
    // Starts from a default server and sets what casters and networks have in common. MigrateIni
    // adds the parts that differ, such as the mountpoint or the message format, to the returned
    // copy.
    G2CorrectionServer server;
    server.type = type;
    // Number 3 gives User03. MigrateIni hands out the numbers from one counter for both server
    // types, so a caster and a network server never share a name within one run.
    server.description.Format(L"User%02d", number);
    // The name is written back into the profile's own group as well, so profile and server carry
    // the same description. This is why the group is taken by non-const reference, and why the
    // call has to come before the profile is added to the list.
    SetChars(group.Description, server.description.ToAnsi().c_str());
    server.address = CString(group.IPAddress);
    server.port = group.Port;
    server.username = CString(group.Username);
    server.password = CString(group.Password);
    return server;
}

}  // namespace

// Translates one group of the old file into p, in place. Text and integer fields are overwritten
// by the read; doubles read through DblIfSet and flags read through Flag stay as p had them when
// their key is missing. Nothing is added to the profile list here: MigrateIni does that once the
// group has been read.
void CGPSConfig::ReadIniProfile(structProfileG2& p, const wchar_t* group, CBTDeviceCollection* devices)
{
    const IniGroup g{group};

    p.Description = g.Text(L"GNSSProfile");
    const int model = g.Int(L"GNSSModel");
    // A missing or zero model becomes 0x400001, the same code SetDefaults gives to handheld types
    // 16 and 18.
    p.Model = model != 0 ? static_cast<UINT>(model) : 0x400001u;
    p.Mode = g.Int(L"GNSSMode");
    p.PortID = g.Int(L"GNSSPort");
    ReadPort(g, L"", p.Port);
    // The Bluetooth texts go in together through one call, along with the device collection,
    // rather than being assigned field by field. Load hands them over in the same way.
    p.Port.SetBluetooth(g.Text(L"BluetoothUserName"), g.Text(L"BluetoothName"), g.Text(L"BluetoothAddress"),
                        g.Text(L"BluetoothPIN"), g.Text(L"BluetoothParameter"), devices);

    auto& a = p.Antenna;
    a.Model = g.Int(L"AntModel");
    a.ModelOffset = g.Int(L"AntModelOffset");
    // The antenna numbers that are doubles go through DblIfSet, so a missing key cannot put
    // -99999999 into a height or an offset.
    g.DblIfSet(L"AntHeight", a.Height);
    g.DblIfSet(L"AntUser0APCL1", a.User0APCL1);
    a.User0OffsetDesc = g.Text(L"AntUser0OffsetDesc");
    g.DblIfSet(L"AntUser0OffsetHorz", a.User0OffsetHorz);
    g.DblIfSet(L"AntUser0OffsetVert", a.User0OffsetVert);

    p.Reference.Description = g.Text(L"ReferenceDesc");
    p.Reference.ID = g.Int(L"ReferenceID");
    // The unset value is the program's own mark of a position not known.
    p.Reference.Latitude = g.Dbl(L"ReferenceLatitude");
    p.Reference.Longitude = g.Dbl(L"ReferenceLongitude");
    p.Reference.Height = g.Dbl(L"ReferenceHeight");

    p.Correction.Mode = g.Int(L"CorrectionMode");
    // The same reader as for the receiver port, now with keys such as CorrectionPort and
    // CorrectionBaud.
    ReadPort(g, L"Correction", p.Correction.Port);
    p.Correction.Message = g.Int(L"CorrectionMsg");
    p.Correction.MsgRTCM = g.Int(L"CorrectionMsgRTCM");
    p.Correction.Network = g.Int(L"CorrectionNetwork");

    p.Radio.Model = g.Int(L"RadioModel");
    p.Radio.Channel = g.Int(L"RadioChannel");
    g.DblIfSet(L"RadioFrequency", p.Radio.Frequency);
    p.Radio.Rate = g.Int(L"RadioRate");
    p.Radio.Protocol = g.Int(L"RadioProtocol");
    p.Radio.Power = g.Int(L"RadioPower");

    auto& m = p.Mobile;
    m.Model = g.Int(L"MobileModel");
    m.ModelSubType = g.Int(L"MobileModelSubType");
    m.Mode = g.Int(L"MobileMode");
    m.AntennaExt = g.FlagOr(L"MobileAntennaExt", 0);
    g.Chars(L"MobileDialNumber", m.DialNumber);
    m.DialDelay = g.Int(L"MobileDialDelay");
    m.DialRetry = g.Int(L"MobileDialRetry");
    // The texts count from 1 to 5, in the keys and in ATInit alike. The size of ATDial1 is used
    // for each of the five, so these fields must stay equally wide.
    for (int i = 1; i <= 5; ++i)
        SetCharsN(m.ATInit(i), sizeof m.ATDial1, config_getItemCharValue(group, g.Key(L"MobileATInit%d", i)));
    g.Chars(L"MobileATDial", m.ATDial);
    g.Chars(L"MobileATHangup", m.ATHangup);
    g.Chars(L"MobileATEscape", m.ATEscape);

    auto& s = p.GSM;
    g.Chars(L"GSMPIN", s.PIN);
    g.Chars(L"GSMPUK", s.PUK);
    g.Chars(L"InternetAPN", s.APN);
    g.Chars(L"InternetUsername", s.Username);
    g.Chars(L"InternetPassword", s.Password);
    // Older files kept the access point under GSM keys.
    if (!*s.APN || !*s.Username || !*s.Password) {
        g.Chars(L"GSMAPN", s.APN);
        g.Chars(L"GSMUsername", s.Username);
        g.Chars(L"GSMPassword", s.Password);
    }
    s.DataRate = g.Int(L"GSMDataRate");
    s.Protocol = g.Int(L"GSMProtocol");
    s.Element = g.Int(L"GSMElement");
    s.Band = g.Int(L"GSMBand");

    p.Internet.DataPort = g.Int(L"InternetDataPort");
    p.Internet.Mode = g.Int(L"InternetMode");

    // A port number must lie between 1 and 65535; anything else becomes 0, meaning not set.
    // Without the test the cast would wrap, and 65537 would turn into port 1. Reader::Port applies
    // the same rule to the XML file.
    auto port16 = [&](const wchar_t* key) {
        const int v = g.Int(key);
        return static_cast<unsigned short>(v >= 1 && v <= 65535 ? v : 0);
    };
    g.Chars(L"PPPIPAddress", p.PPP.IPAddress);
    p.PPP.Port = port16(L"PPPPort");

    // The caster data stays in the profile, and MigrateIni may also build an entry of the server
    // list from it.
    auto& n = p.NTRIP;
    g.Chars(L"NTRIPDescription", n.Description);
    g.Chars(L"NTRIPIPAddress", n.IPAddress);
    n.Port = port16(L"NTRIPPort");
    g.Chars(L"NTRIPUsername", n.Username);
    g.Chars(L"NTRIPPassword", n.Password);
    g.Chars(L"NTRIPCasterMountpoint", n.CasterMountpoint);
    n.CasterFormat = g.Int(L"NTRIPCasterFormat");
    g.Flag(L"NTRIPCasterNMEA", n.CasterNMEA);

    auto& w = p.Network;
    g.Chars(L"NetworkDescription", w.Description);
    g.Flag(L"NetworkNMEA", w.NMEA);
    g.Chars(L"NetworkIPAddress", w.IPAddress);
    w.Port = port16(L"NetworkPort");
    g.Chars(L"NetworkUsername", w.Username);
    g.Chars(L"NetworkPassword", w.Password);

    g.Chars(L"UlvardNetIPAddress", p.UlvardNet.IPAddress);
    p.UlvardNet.Port = port16(L"UlvardNetPort");
    g.Chars(L"UlvardNetBaseID", p.UlvardNet.BaseID);

    p.OmniSTAR.Mode = g.Int(L"OmniStarMode");
    // The keys count from 01 to 12 and the array from 0 to 11, so Omnistar01 fills element 0.
    for (int i = 0; i < 12; ++i)
        p.OmniSTAR.HPReferenceMask[i] = g.Int(g.Key(L"Omnistar%02d", i + 1));

    g.Chars(L"RawLoggingFilename", p.RawLogging.Filename);
    p.RawLogging.Rate = g.Int(L"RawLoggingRate");
    g.Flag(L"RawLoggingActive", p.RawLogging.Active);

    g.Flag(L"AutoRecordMode", p.AutoRecord.Mode);
    g.DblIfSet(L"AutoRecordDistance", p.AutoRecord.Distance);
    p.AutoRecord.Time = g.Int(L"AutoRecordTime");

    // The stored index is taken over unchanged and counts from 0, whereas the key names count from
    // 1: index 0 selects the set read from keys such as Tolerance1Desc.
    p.Tolerances.Selected_Tolerance = g.Int(L"Tolerance");
    for (int i = 0; i < 3; ++i)
        ReadTolerance(g, i + 1, p.Tolerances.Tolerance[i]);

    auto& l = p.LBand;
    g.DblIfSet(L"LBandBeamFrequency", l.BeamFrequency);
    g.DblIfSet(L"LBandUserDefSatFreq", l.UserDefSatFreq);
    l.UserDefSatID = g.Int(L"LBandUserDefSatID");
    l.ChannelSelection = g.Int(L"LBandChannelSelection");
    l.SourceMP = g.Int(L"LBandSourceMP");
    l.DatumTransMode = g.Int(L"LBandDatumTransMode");
    l.SourceAutoSwitch = g.FlagOr(L"LBandSourceAutoSwitch", 0);
    // Zero or a negative number is not a year, so the field keeps its value.
    if (const int year = g.Int(L"LBandDatumRefYear"); year > 0)
        l.DatumRefYear = year;
    // Pairs each key with the address of its field, so the loop below can give the fourteen datum
    // values the same treatment. The addresses point into p and are used only within this call.
    const struct {
        const wchar_t* key;
        double* field;
    } datum[] = {
        {L"LBandDatumTransX", &l.DatumTransX},         {L"LBandDatumTransY", &l.DatumTransY},
        {L"LBandDatumTransZ", &l.DatumTransZ},         {L"LBandDatumTransRx", &l.DatumTransRx},
        {L"LBandDatumTransRy", &l.DatumTransRy},       {L"LBandDatumTransRz", &l.DatumTransRz},
        {L"LBandDatumTransScale", &l.DatumTransScale}, {L"LBandDatumTransXRate", &l.DatumTransXRate},
        {L"LBandDatumTransYRate", &l.DatumTransYRate}, {L"LBandDatumTransZRate", &l.DatumTransZRate},
        {L"LBandDatumTransRxRate", &l.DatumTransRxRate}, {L"LBandDatumTransRyRate", &l.DatumTransRyRate},
        {L"LBandDatumTransRzRate", &l.DatumTransRzRate}, {L"LBandDatumTransScaleRate", &l.DatumTransScaleRate},
    };
    for (const auto& d : datum)
        g.DblIfSet(d.key, *d.field);
}

// Reads an old settings file into the profile list and, where the file has no server list of its
// own, turns the casters and networks of rover profiles into correction servers. A null or empty
// path selects Norvix.ini in the program folder; a null server list selects the one of the
// application's G2 object. If the file cannot be opened, the profiles stay as they were.
void CGPSConfig::MigrateIni(const wchar_t* path, CBTDeviceCollection* devices, G2CorrectionServerList* servers)
{
    CKestrovaApp* app = App();
    CString file = path && *path ? CString(path) : CString();
    if (file.IsEmpty())
        file = (app ? app->GetProgramPath() : CString()) + L"/Norvix.ini";
    // A list passed by the caller takes precedence. The pointer can still be null after this
    // block, so it is tested again before each AddCopy.
    if (!servers) {
        G2* g2 = app ? app->GetG2() : nullptr;
        servers = g2 ? g2->GetCorrectionServers() : nullptr;
    }

    // The configuration reader is used through free functions and holds its state between calls,
    // so the order matters: name the file, open it, load the groups, and only then ask for values.
    config_setIniFileName(file);
    if (config_openIniFile() != 1) {
        config_freeAll();
        return;
    }
    config_loadAllGroups();
    // Zero means the file names no instrument type; the application then keeps the type it has.
    if (const int type = config_getItemIntValue(L"INSTRUMENT", L"Type"); type != 0 && app)
        app->SetInstType(static_cast<UINT>(type));
    // When the file has its own server list, servers built from the profiles would be duplicates,
    // so this flag switches that step off for the whole run.
    const bool haveServerList = config_loadGroupTest(L"GNSS CORRECTION SERVERS") == 1;
    // Counts across profiles and across both server types. If the first rover profile has a caster
    // and a network, they become User01 and User02, and the next server found is User03.
    int serverNumber = 1;
    int read = 0;
    if (config_loadGroupTest(L"INSTRUMENT") == 1) {
        // A damaged file must not make start-up walk endless groups.
        for (int n = 1; n <= 99; ++n) {
            CString group;
            group.Format(L"%s%02d", L"GNSS", n);
            // The first missing number ends the walk: with GNSS01, GNSS02 and GNSS04 in the file,
            // only the first two are read.
            if (config_loadGroupTest(group) != 1)
                break;
            // The existing list is emptied only once a first group is known to exist, so a file
            // without profiles does not wipe it.
            if (n == 1)
                Clear();
            ReadIniProfile(m_active, group, devices);
            ++read;
            // Demo and reference profiles contribute no servers.
            if (m_active.Mode == ModeRover && !haveServerList) {
                auto& ntrip = m_active.NTRIP;
                // An empty address means the profile has no caster set up. No server is made and
                // no number is used up.
                if (*ntrip.IPAddress) {
                    G2CorrectionServer server = OldServer(G2CorrectionServer::TypeNtrip, serverNumber++, ntrip);
                    server.mountpoint = CString(ntrip.CasterMountpoint);
                    if (servers)
                        servers->AddCopy(server);
                }
                auto& net = m_active.Network;
                if (*net.IPAddress) {
                    G2CorrectionServer server = OldServer(G2CorrectionServer::TypeNetwork, serverNumber++, net);
                    server.gga = net.NMEA;
                    server.messageFormat = m_active.Correction.Message;
                    if (servers)
                        servers->AddCopy(server);
                }
            }
            // AddProfile receives only description and mode; the other settings are expected in
            // the active profile. It comes after the server step so that the generated server
            // names are part of what is added.
            AddProfile(m_active.Description, m_active.Mode);
        }
    }
    if (read > 0) {
        // The old file counts profiles from 1 and the members count from 0: a stored 3 becomes 2,
        // and a stored 0 becomes -1. The values are set after the last AddProfile, and before the
        // loaded groups are freed.
        m_selDemo = config_getItemIntValue(L"INSTRUMENT", L"GNSSProfileDem") - 1;
        m_selRover = config_getItemIntValue(L"INSTRUMENT", L"GNSSProfileRov") - 1;
        m_selReference = config_getItemIntValue(L"INSTRUMENT", L"GNSSProfileRef") - 1;
    }
    config_freeAll();
    config_closeFile();
    // The new settings file is written only if at least one profile was taken over.
    if (read > 0 && app)
        if (CSettingsXML* store = app->GetSettingsXML())
            store->Save();
}

// Without an application or its utility object the type is 0. No device branch matches that, so
// only the demo and the two sample profiles are made.
void CGPSConfig::SetDefaults()
{
    CKestrovaApp* app = App();
    CSurveyUtility* units = app ? app->GetSurveyUtility() : nullptr;
    SetDefaults(units ? units->GetHandheldType() : 0);
}

// Makes each profile in three steps: reset the active profile, change what differs, add it under a
// name. The reset keeps settings of one device from reaching the next profile. A handheld matches
// at most one of the device branches, while Demo and the two samples are added for each type.
void CGPSConfig::SetDefaults(int handheldType)
{
    // Changes number and baud rate only; the remaining port settings stay as the reset left them.
    auto port = [this](int number, DWORD baud) {
        m_active.Port.m_port = number;
        m_active.Port.m_baud = baud;
    };

    ResetActiveProfile();
    AddProfile(L"Demo", ModeDemo);

    if (handheldType == 1) {
        ResetActiveProfile();
        port(4, 0);
        // Only the second and third sets are replaced; the first, at index 0, keeps the values of
        // the reset.
        for (int set : {1, 2}) {
            structToleranceG2& t = m_active.Tolerances.Tolerance[set];
            // Assigning a new object drops what the set held, so just the description, solution
            // and two deviation limits below differ from the type's own defaults.
            t = structToleranceG2();
            t.Description = CLoadStr(kInternalTolerancesName);
            t.Solution = 32;
            t.StdDevHorz = 2.0;
            t.StdDevVert = 2.0;
        }
        AddProfile(L"Internal GNSS", ModeRover);
    }
    if (handheldType == 17) {
        ResetActiveProfile();
        m_active.Model = 0x30020;
        port(5, 57600);
        AddProfile(L"Q760", ModeRover);
    }
    if (handheldType == 11) {
        ResetActiveProfile();
        m_active.Model = 0x200002;
        port(2, 115200);
        AddProfile(L"Internal GNSS", ModeRover);
    }
    if (handheldType == 16 || handheldType == 18) {
        ResetActiveProfile();
        m_active.Model = 0x400001;
        port(3, 9600);
        AddProfile(L"Internal GNSS", ModeRover);
    }

    ResetActiveProfile();
    AddProfile(L"Rover Sample", ModeRover);
    ResetActiveProfile();
    AddProfile(L"Reference Sample", ModeReference);
}
