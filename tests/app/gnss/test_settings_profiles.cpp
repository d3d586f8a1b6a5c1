/*
 * Runs receiver profiles and correction servers through the settings store and back, on real files
 * in a temporary folder. Profiles and servers live in a G2 manager, and the attached CSettingsXML
 * moves them to and from XML, so the tests either build a set, save it and load it into a second
 * manager, or load hand-written XML and look at the result. The main proof is a byte comparison:
 * what was loaded must be saved again as the same text. The hand-written files cover gaps in the
 * numbering, missing groups and values out of range. Settings must be attached to the manager
 * before the store loads or saves.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../../nvtools/support/TempDir.h"
#include "TestMaterial.h"
#include "app/core/SettingsXML.h"
#include "app/gnss/G2.h"

namespace fs = std::filesystem;

namespace {

// A profile whose every stored value differs from the defaults, so that a
// value lost on the way shows in the file written again.
void Fill(structProfileG2& p, int n)
{
    // The index n shifts only the port ID, an antenna value and the reference ID, so profiles
    // filled with different n can be told apart. Model, mode and profile name are left to the
    // caller.
    p.PortID = 1 + n;
    p.Port.m_port = 3;
    p.Port.m_baud = 115200;
    p.Port.m_parity = 2;
    p.Port.m_dataBits = 7;
    p.Port.m_stopBits = 2;
    p.Port.m_flowControl = 1;
    p.Port.m_btUserName = L"Rover pole";
    // The accented letter lies outside ASCII, so the name survives only if the store converts wide
    // text to UTF-8 and back.
    p.Port.m_btName = L"GQ-5 \u00e9";
    p.Port.m_btAddress = L"00:11:22:33:44:55";
    p.Port.m_btPin = L"1234";
    p.Port.m_btParam = L"ch1";
    // The values follow the member order of the structure. Reordering members there changes what
    // is stored here, without a compile error where the types still convert.
    p.Antenna = {117, 1, 1.5 + n, 70.5, L"Top of pole", 12.25, -30.5};
    p.Reference.Description = L"BM 12";
    p.Reference.ID = 12 + n;
    p.Reference.Latitude = 47.123456789012;
    p.Reference.Longitude = -122.5;
    p.Reference.Height = 101.25;
    p.Correction.Mode = 1024;
    p.Correction.Port.m_port = 2;
    p.Correction.Port.m_baud = 19200;
    p.Correction.Port.m_parity = 1;
    p.Correction.Port.m_dataBits = 7;
    p.Correction.Port.m_stopBits = 2;
    p.Correction.Port.m_flowControl = 2;
    p.Correction.Message = 2;
    p.Correction.MsgRTCM = 4;
    p.Correction.Network = 3;
    p.Radio = {8, 5, 450.125e6, 2, 3, 4};
    auto& m = p.Mobile;
    m.Model = 4;
    m.ModelSubType = 2;
    m.Mode = 16;
    SetChars(m.DialNumber, "+1 555 0100");
    m.DialDelay = 4;
    m.DialRetry = 9;
    SetChars(m.ATDial1, "AT&F");
    SetChars(m.ATDial2, "ATE0");
    SetChars(m.ATDial3, "AT+CBST=7,0,1");
    SetChars(m.ATDial4, "ATS0=0");
    SetChars(m.ATDial5, "AT&W");
    SetChars(m.ATDial, "ATD");
    SetChars(m.ATHangup, "ATH");
    SetChars(m.ATEscape, "+++");
    m.AntennaExt = 1;
    SetChars(p.GSM.PIN, "0000");
    SetChars(p.GSM.PUK, "12345678");
    p.GSM.DataRate = 1;
    p.GSM.Protocol = 2;
    p.GSM.Element = 3;
    p.GSM.Band = 4;
    SetChars(p.GSM.APN, "internet.example");
    SetChars(p.GSM.Username, "gsmuser");
    SetChars(p.GSM.Password, "gsmpass");
    p.Internet = {2, 4};
    SetChars(p.PPP.IPAddress, "10.0.0.2");
    p.PPP.Port = 2101;
    SetChars(p.NTRIP.Description, "State network");
    SetChars(p.NTRIP.IPAddress, "caster.example.org");
    p.NTRIP.Port = 50000;
    SetChars(p.NTRIP.Username, "ntripuser");
    // The ampersand and the angle brackets have a meaning in XML, so this password comes back
    // intact only if the writer escapes them and the reader undoes it.
    SetChars(p.NTRIP.Password, "ntrip&<pass>");
    // A caster's own bytes, kept as they are: UTF-8 "RTCM3_MÜNSTER_Á" (its
    // 0x81 a byte Windows-1252 leaves undefined).
    SetChars(p.NTRIP.CasterMountpoint, "RTCM3_M\xC3\x9CNSTER_\xC3\x81");
    p.NTRIP.CasterFormat = 2;
    p.NTRIP.CasterNMEA = 1;
    SetChars(p.Network.Description, "Base radio");
    SetChars(p.Network.IPAddress, "192.168.1.20");
    p.Network.Port = 9000;
    SetChars(p.Network.Username, "netuser");
    SetChars(p.Network.Password, "netpass");
    p.Network.NMEA = 1;
    SetChars(p.UlvardNet.IPAddress, "ulv.example");
    // This is the highest port that 16 bits hold. A signed 16-bit conversion on the way would turn
    // it into -1, and the 50000 above into -15536.
    p.UlvardNet.Port = 65535;
    SetChars(p.UlvardNet.BaseID, "B7");
    p.OmniSTAR.Mode = 2;
    // Each slot gets its own number, 1 to 12, so swapped or shifted entries show as well as lost
    // ones.
    for (int i = 0; i < 12; ++i)
        p.OmniSTAR.HPReferenceMask[i] = i + 1;
    auto& l = p.LBand;
    l.SourceAutoSwitch = 1;
    l.SourceMP = 2;
    l.BeamFrequency = 1545.5;
    l.ChannelSelection = 3;
    l.UserDefSatID = 7;
    l.UserDefSatFreq = 1539.9;
    l.DatumTransMode = 1;
    l.DatumRefYear = 2014;
    // The step is added before each store, so the fourteen fields get 0.625, 1.125 and so on up to
    // 7.125. All are multiples of 1/8, which binary floating point holds exactly, and no two are
    // equal, so exchanged fields are noticed.
    double v = 0.125;
    for (double* d : {&l.DatumTransX, &l.DatumTransY, &l.DatumTransZ, &l.DatumTransRx, &l.DatumTransRy,
                      &l.DatumTransRz, &l.DatumTransScale, &l.DatumTransXRate, &l.DatumTransYRate,
                      &l.DatumTransZRate, &l.DatumTransRxRate, &l.DatumTransRyRate, &l.DatumTransRzRate,
                      &l.DatumTransScaleRate})
        *d = (v += 0.5);
    SetChars(p.RawLogging.Filename, "LOG001");
    p.RawLogging.Rate = 64;
    p.RawLogging.Active = 1;
    p.Tolerances.Selected_Tolerance = 2;
    for (int i = 0; i < 3; ++i) {
        structToleranceG2& t = p.Tolerances.Tolerance[i];
        // The three sets are named Set A, Set B and Set C. The round-trip test looks for Set C at
        // index 2.
        t.Description = CString(L"Set ") + CString(L'A' + i);
        t.RealTime = 0;
        t.Observations = 10 + i;
        t.Solution = 32;
        t.SVComputed = 7;
        t.SVElevation = 15;
        t.PDOP = 2.5;
        t.StdDevHorz = 0.02;
        t.StdDevVert = 0.04;
        t.CorrectionAge = 3.5;
        t.PostProcess = 1;
        t.PPUsage = 2;
        t.PPTime4SV = 40;
        t.PPTime5SV = 35;
        t.PPTime6SV = 30;
        t.PPTime7SV = 25;
        t.PPTime8SV = 20;
        t.AutoStatistics = 1;
        t.AutoStore = 1;
        t.Override = 1;
    }
    p.AutoRecord = {0, 2.5, 9};
}

// GoogleTest builds a new fixture object for each test, so each test starts with its own temporary
// folder and the same file name can be used in all of them.
struct ProfilesFile : ::testing::Test {
    TempDir dir;
    CString Path(const char* name) const { return CString::FromUtf8((fs::path(dir.path()) / name).string()); }
    // A file that cannot be opened gives an empty string, not an error, so the tests assert that
    // SaveAs returned 1 before they rely on the text. Binary mode keeps the line ends as they are
    // on disk.
    static std::string Read(const CString& path)
    {
        std::ifstream in(path.ToUtf8(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The stream is a temporary that is closed at the end of the statement, so the text is on disk
    // before the next line loads it.
    static void Write(const CString& path, const std::string& text) { std::ofstream(path.ToUtf8(), std::ios::binary) << text; }
    // The file as the program writes it, checked by an XML parser of its own.
    static void ExpectWellFormed(const CString& path)
    {
        // The shell's own lookup tells whether the tool is there. Without it the check is reported
        // as not done and the test goes on.
        if (std::system("command -v xmllint >/dev/null 2>&1") != 0) {
            kvtest::UncheckedWithout("xmllint", "xmllint (libxml2-utils) is not installed: the file is not checked by it");
            return;
        }
        // With --noout the tool prints only its complaints. A nonzero exit status fails the test
        // and shows the whole file.
        const std::string command = "xmllint --noout '" + path.ToUtf8() + "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << Read(path);
    }
};

// A manager whose profiles and servers the store reads and writes.
struct Attached {
    CSettingsXML store;  // outlives the manager, as in the program
    G2 g2;
    // The tests call Load and SaveAs on the store alone. This link is how the store reaches the
    // profiles and servers of g2.
    Attached() { g2.AttachSettings(&store); }
    CGPSConfig& config() { return *g2.GetConfig(); }
};

// The root element is left open: a caller appends its groups and the closing VSettings tag. It is
// wrapped in std::string where it is used, because two character pointers cannot be added.
const char* kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VSettings Version=\"2.1\">\n";

}  // namespace

TEST_F(ProfilesFile, EveryModeAndGroupComesBackAsWritten)
{
    Attached out;
    CGPSConfig& c = out.config();
    c.Clear();
    const struct {
        const wchar_t* name;
        int mode;
        UINT model;
    } profiles[] = {{L"Demo", 32, 0x400001}, {L"Rover one", 4, 0x80010002}, {L"Base", 16, 0x00100040},
                    {L"Rover two", 4, 0x20000001}};
    // The active profile serves as the work area: it is reset, filled and given its model, and
    // AddProfile then puts it in the list under a name and mode. Without the reset, values of the
    // previous round could stay in members that Fill does not set.
    for (int i = 0; i < 4; ++i) {
        c.ResetActiveProfile();
        Fill(c.GetActiveProfile(), i);
        c.GetActiveProfile().Model = profiles[i].model;
        c.AddProfile(profiles[i].name, profiles[i].mode);
    }
    // Rover two was added last, at index 3. Selecting index 1 makes Rover one both the active
    // profile and the remembered rover, which the Selected_Rover check below relies on.
    c.SelectProfile(1);
    // An edit of the active profile reaches the file.
    c.GetActiveProfile().Antenna.Height = 2.125;

    const CString first = Path("Settings.xml");
    ASSERT_EQ(out.store.SaveAs(first), 1);
    ExpectWellFormed(first);
    const std::string text = Read(first);
    // The code 0x80010002 is 2147549186 unsigned. Less 4294967296 it is -2147418110, the signed
    // form the file holds, and the load below must turn it back into the unsigned code.
    EXPECT_NE(text.find("<Model>-2147418110</Model>"), std::string::npos) << "codes with the top bit as signed";
    EXPECT_NE(text.find("<Port>50000</Port>"), std::string::npos);
    EXPECT_NE(text.find("<Selected_Rover>1</Selected_Rover>"), std::string::npos);

    Attached in;
    in.store.Load(first);
    CGPSConfig& r = in.config();
    ASSERT_EQ(r.GetProfileCount(), 4);
    EXPECT_EQ(r.GetProfileIndexOfMode(4), 1);
    EXPECT_EQ(r.GetProfileIndexOfMode(16), 2);
    EXPECT_EQ(r.GetProfileIndexOfMode(32), 0);
    const structProfileG2& rover = *r.GetProfile(1);
    EXPECT_EQ(rover.Model, 0x80010002u);
    EXPECT_EQ(rover.NTRIP.Port, 50000);
    EXPECT_DOUBLE_EQ(rover.Antenna.Height, 2.125);
    EXPECT_EQ(rover.Port.m_btName, CString(L"GQ-5 \u00e9"));
    EXPECT_EQ(rover.Port.m_btPin, CString(L"1234"));
    EXPECT_STREQ(rover.NTRIP.Password, "ntrip&<pass>");
    EXPECT_STREQ(rover.NTRIP.CasterMountpoint, "RTCM3_M\xC3\x9CNSTER_\xC3\x81") << "the caster's own bytes";
    EXPECT_EQ(rover.Tolerances.Tolerance[2].Description, CString(L"Set C"));
    // The remembered rover and the active profile are separate things after a load: index 1 is
    // remembered for mode 4, yet the profile read last, index 3, is active and sets the model.
    EXPECT_EQ(r.GetActiveProfile().Description, CString(L"Rover two")) << "the last profile of the file";
    EXPECT_EQ(r.GetModel().code, 0x20000001u);

    // Everything read is written again unchanged.
    const CString second = Path("Again.xml");
    ASSERT_EQ(in.store.SaveAs(second), 1);
    // A value lost or changed while loading makes the two texts differ. A member that Fill leaves
    // at its default would compare equal even if the loader dropped it, so a new stored member
    // needs a value in Fill too.
    EXPECT_EQ(Read(second), text);
}

TEST_F(ProfilesFile, GapsMissingGroupsAndRememberedProfiles)
{
    const CString path = Path("Settings.xml");
    // Number 02 is missing on purpose, so Profile03 must not be read. The demo selection 5 points
    // past the end of the list and is still kept as it stands.
    Write(path, std::string(kHead) +
                    "<GNSS_Profiles><Selected_Rover>0</Selected_Rover><Selected_Reference>-1</Selected_Reference>"
                    "<Selected_Demo>5</Selected_Demo>"
                    "<Profile00><Description>First rover</Description><Mode>4</Mode>"
                    "<Antenna><Model>117</Model><Height>1.8</Height></Antenna>"
                    "<NTRIP><Password>secret</Password><Port>70000</Port>"
                    "<Username>a-name-longer-than-thirty-one-characters</Username></NTRIP></Profile00>"
                    "<Profile01><Description>Second rover</Description><Mode>4</Mode></Profile01>"
                    "<Profile03><Description>After the gap</Description><Mode>4</Mode></Profile03>"
                    "</GNSS_Profiles></VSettings>\n");
    Attached a;
    a.store.Load(path);
    CGPSConfig& c = a.config();
    ASSERT_EQ(c.GetProfileCount(), 2) << "the first missing number ends the list";
    EXPECT_EQ(c.GetProfileIndexOfMode(4), 0) << "the file's choice, not the profile added last";
    EXPECT_EQ(c.GetProfileIndexOfMode(16), -1);
    EXPECT_EQ(c.GetProfileIndexOfMode(32), 5);
    const structProfileG2& first = *c.GetProfile(0);
    EXPECT_EQ(first.NTRIP.Port, 0) << "a port out of range is not set";
    // The name is cut to its first 31 characters, not refused.
    EXPECT_STREQ(first.NTRIP.Username, "a-name-longer-than-thirty-one-c");
    // A profile without a group starts from the defaults, never from the
    // profile before it.
    const structProfileG2& second = *c.GetProfile(1);
    EXPECT_EQ(second.Antenna.Model, 0);
    EXPECT_DOUBLE_EQ(second.Antenna.Height, 0.0);
    EXPECT_STREQ(second.NTRIP.Password, "");
    EXPECT_EQ(second.Port.m_baud, 38400u);

    // Without the element nothing changes; an empty one empties the set.
    Write(path, std::string(kHead) + "</VSettings>\n");
    // This loads into the manager that already holds two profiles, so it shows what a load
    // replaces. With no GNSS_Profiles element they stay; with the element but no profile in it the
    // list is emptied, while the remembered rover index 3 is still taken.
    a.store.Load(path);
    EXPECT_EQ(c.GetProfileCount(), 2);
    Write(path, std::string(kHead) + "<GNSS_Profiles><Selected_Rover>3</Selected_Rover></GNSS_Profiles></VSettings>\n");
    a.store.Load(path);
    EXPECT_EQ(c.GetProfileCount(), 0);
    EXPECT_EQ(c.GetProfileIndexOfMode(4), 3);
}

TEST_F(ProfilesFile, CorrectionServers)
{
    const CString path = Path("Settings.xml");
    // The servers follow the same numbering rule as profiles: Server02 is missing, so Server03 is
    // not read and two remain. GGA accepts TRUE in capitals, and an unknown word such as maybe
    // counts as off.
    Write(path, std::string(kHead) +
                    "<GNSS_Correction_Servers>"
                    "<Server00><Type>2</Type><Description>Base</Description><Address>10.1.1.1</Address>"
                    "<Port>9000</Port><GGA>TRUE</GGA></Server00>"
                    "<Server01><Type>1</Type><Description>State</Description><Address>caster.example</Address>"
                    "<Port>65536</Port><Username>u</Username><Password>p</Password><GGA>maybe</GGA></Server01>"
                    "<Server03><Type>1</Type><Description>Lost</Description></Server03>"
                    "</GNSS_Correction_Servers></VSettings>\n");
    Attached a;
    G2CorrectionServerList& servers = *a.g2.GetCorrectionServers();
    a.store.Load(path);
    ASSERT_EQ(servers.GetCount(), 2);
    // The first argument is the position among servers of the type given second, not the position
    // in the whole list.
    EXPECT_EQ(servers.GetOfType(0, 2)->gga, 1);
    const G2CorrectionServer* state = servers.GetOfType(0, 1);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->port, 0) << "65536 must not wrap to port 0 of another meaning or port 1";
    EXPECT_EQ(state->gga, 0);
    EXPECT_EQ(state->password, CString(L"p"));

    G2CorrectionServer extra;
    extra.type = 2;
    extra.description = L"Second base";
    extra.port = 2101;
    servers.AddCopy(extra);
    EXPECT_EQ(servers.CountOfType(2), 2);
    // Type 0 stands for any type, so all three servers count. A position past the last match, or a
    // negative one, gives null.
    EXPECT_EQ(servers.CountOfType(0), 3);
    EXPECT_EQ(servers.GetOfType(1, 2)->description, CString(L"Second base"));
    EXPECT_EQ(servers.GetOfType(2, 2), nullptr);
    EXPECT_EQ(servers.GetOfType(-1, 0), nullptr);

    const CString saved = Path("Saved.xml");
    ASSERT_EQ(a.store.SaveAs(saved), 1);
    ExpectWellFormed(saved);
    Attached b;
    // The new manager's list is emptied first so that the count below comes from the two loads
    // alone: three servers each, six together. Unlike profiles, servers already in the list are
    // not replaced.
    b.g2.GetCorrectionServers()->RemoveAll();
    b.store.Load(saved);
    b.store.Load(saved);
    EXPECT_EQ(b.g2.GetCorrectionServers()->GetCount(), 6) << "loading appends";

    // AddCopy stored a copy, so the address of extra matches no entry although its contents do.
    // Remove goes by address, and it ignores null as well.
    servers.Remove(&extra);  // not in the list
    EXPECT_EQ(servers.GetCount(), 3);
    servers.Remove(servers.GetOfType(0, 0));
    servers.Remove(nullptr);
    EXPECT_EQ(servers.GetCount(), 2);
    servers.RemoveAll();
    ASSERT_EQ(a.store.SaveAs(saved), 1);
    // An empty list writes no element at all, and saving over the earlier file leaves nothing of
    // its three servers behind.
    EXPECT_EQ(Read(saved).find("GNSS_Correction_Servers"), std::string::npos);
}
