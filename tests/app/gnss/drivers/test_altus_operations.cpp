// The Altus driver's operations against the scripted receiver: the reply
// rules that fill its lists, connection, routing of the receiver's ports,
// rover and base, correction links, the L-band service and logging.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <functional>

#include "AltusReceiver.h"
#include "app/gnss/G2Profile.h"
#include "app/gnss/GPSConfig.h"
#include "app/gnss/drivers/G2Altus.h"
#include "app/totalstation/GPSSerial.h"
#include "ui/CLoadStr.h"

using namespace kvtest;

namespace {

// The driver with the model code the test gives it.
class AltusUnderTest : public G2Altus {
public:
    using G2Altus::G2Altus;
    // Writes the model code straight into the driver's member, so a test can pick a model without
    // an identification exchange with the receiver.
    void SetModel(int code) { m_modelCode = code; }
    int Supported() const { return m_supportedConstellations; }
    // Selectable and Enabled are not the members' own names: Selectable reads
    // m_reportedConstellations and Enabled reads m_selectedConstellations. All three masks use the
    // same bits, seen in the checks below: 2 GPS, 4 GLONASS, 8 Galileo, 16 Compass, 32 SBAS.
    int Selectable() const { return m_reportedConstellations; }
    int Enabled() const { return m_selectedConstellations; }
};

// One opened driver with its scripted receiver, built anew by each test that needs one. Tests
// script replies with rx.Change, drop the earlier requests with rx.Mark, call the driver and then
// examine what was sent.
struct Altus {
    // The model code decides which modem commands the driver uses. The correction tests therefore
    // pass 0x10001 or 0x40000002 where the default would take another path.
    explicit Altus(int model = 0x10002)
    {
        // Runs after both members are built, so the receiver is there to answer while the port
        // opens. ASSERT macros cannot be used in a constructor, so a failed open is recorded and
        // the test body still runs.
        EXPECT_TRUE(fixture.Open());
        // Frame mode 32 is the starting state. Tests that talk to the power controller or the
        // modem check that the driver has put it back to 32 afterwards.
        fixture.driver.GetPort().SetFrameMode(32, 0);
        fixture.driver.SetModel(model);
        fixture.host.instrumentType = 4;
    }
    RecordingDriver<AltusUnderTest>& D() { return fixture.driver; }
    structProfileG2& Profile() { return fixture.profiles.GetActiveProfile(); }
    std::vector<std::string> Sent() { return rx.Sent(); }
    // Compares the whole request, so blanks, commas and letter case must match exactly. Count is
    // the one to use when only the beginning of a request is known.
    bool Has(const std::string& request)
    {
        const std::vector<std::string> all = rx.Sent();
        return std::find(all.begin(), all.end(), request) != all.end();
    }
    // Counts requests that begin with prefix: rfind with start 0 can only match at the first
    // character. "#PSPO" therefore counts "#PSPO,1" and "#PSPO,0" together, while "setPVTMode"
    // does not count "getPVTMode". Case matters.
    long Count(const std::string& prefix)
    {
        const std::vector<std::string> all = rx.Sent();
        return std::count_if(all.begin(), all.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
    }
    // Position of request among what was sent since the mark; -1 when absent.
    long At(const std::string& request)
    {
        const std::vector<std::string> all = rx.Sent();
        // The first match decides, so an order check on a request that was sent twice compares its
        // first sending.
        const auto it = std::find(all.begin(), all.end(), request);
        return it == all.end() ? -1 : it - all.begin();
    }
    // Must stay declared before rx, which is constructed from it. Members are destroyed in reverse
    // order, so the receiver also goes before the fixture it refers to.
    DriverFixture<RecordingDriver<AltusUnderTest>> fixture;
    AltusReceiver rx{fixture};
};

// Loads the expected text by its string id, so a test does not have to repeat the wording.
CString Text(UINT id) { return CString(CLoadStr(id)); }

}  // namespace

// ---------------------------------------------------------------------------
// Reply rules that fill the driver's lists: one row per rule, the command that
// is waiting, the lines of the reply and what the driver must then hold.

TEST(AltusReplyRules, Table)
{
    // A row sends command, lets the receiver answer with lines and then runs check on the driver.
    // Empty lines leave the answer to the receiver's own state.
    struct Row {
        const char* rule;
        std::string command;
        std::vector<std::string> lines;
        std::function<void(AltusUnderTest&)> check;
    };
    // The rows share one driver and build on each other, so their order matters. The user beam row
    // expects the beam listed before it, the cut line must leave both beams in place, the selected
    // beam User2 is number 1 because it came second, and the indented access line must leave
    // KEY123 from the row above.
    const std::vector<Row> rows = {
        {"6 capabilities", "getReceiverCapabilities",
         {"  ReceiverCapabilities, GPSL1CA+GPSL2PY+GLOL1CA+GEOL1, none"},
         [](AltusUnderTest& d) {
             // The two GPS signals give the one bit 2, GLOL1CA gives 4 and GEOL1 gives 32. The
             // selectable mask holds the same bits without GPS, so 38 becomes 36.
             EXPECT_EQ(d.Supported(), 2 | 4 | 32);
             EXPECT_EQ(d.Selectable(), 4 | 32);
         }},
        {"7 routing, COM2", "getDataInOut, COM2",
         {"  DataInOut, COM2, " + std::string(60, 'X') + ", RTCMv3"},
         [](AltusUnderTest& d) {
             // Sixty characters come in and 49 are kept. The output field behind it is still read
             // whole, so the cut does not shift the field that follows.
             EXPECT_EQ(d.RoutingInput(2), std::string(49, 'X'));  // cut to the receiver's texts
             EXPECT_EQ(d.RoutingOutput(2), "RTCMv3");
         }},
        {"7 routing, another port", "getDataInOut, USB1",
         {"  DataInOut, USB1, CMD, SBF"},
         [](AltusUnderTest& d) {
             // The digit in USB1 must not be taken for COM1, so both the COM1 and the COM3 entries
             // stay empty.
             EXPECT_TRUE(d.RoutingOutput(1).empty());
             EXPECT_TRUE(d.RoutingOutput(3).empty());
         }},
        {"8 listed beams", "lstLBandBeams",
         {"  LBandBeams, LBAS1|AORE, 1539882500, baud1200, \"AORE\", 98.0W, Enabled",
          "  LBandBeams, LBAS1|AORW, 1539902500, baud2400, \"AORW\", 98.0W",  // six fields: not a beam
          "  LBandBeams, User1, 1545500000, baud1200, \"User1\", , Enabled"},  // not a listed beam
         [](AltusUnderTest& d) {
             G2DataLBandConfig& c = d.GetLBandConfig();
             // Of the three lines only the first is stored. ASSERT leaves this lambda before
             // GetBeam(0) is used on an empty list, and the loop below then sees the failure and
             // stops.
             ASSERT_EQ(c.GetBeamCount(), 1);
             EXPECT_EQ(c.GetBeam(0)->beamText, CString(L"LBAS1|AORE"));
             EXPECT_EQ(c.GetBeam(0)->name, CString(L"AORE"));
             EXPECT_EQ(c.GetBeam(0)->frequency, 1539882500.0);
             EXPECT_EQ(c.GetBeam(0)->dataRate, 1200);
         }},
        {"8 user beams", "getLBandBeams",
         {"  LBandBeams, User2, 1545500000, baud600, \"User 2\", , Enabled",
          "  LBandBeams, LBAS1|AORE, 1539882500, baud1200, \"AORE\", 98.0W, Enabled"},
         [](AltusUnderTest& d) {
             G2DataLBandConfig& c = d.GetLBandConfig();
             // getLBandBeams takes the User lines and skips LBAS1, the reverse of lstLBandBeams.
             // It also adds to the list instead of clearing it, which is why User2 lands at index
             // 1.
             ASSERT_EQ(c.GetBeamCount(), 2);  // the one listed before, and User2
             EXPECT_EQ(c.GetBeam(1)->beamText, CString(L"User2"));
             EXPECT_EQ(c.GetBeam(1)->name, CString(L"User2"));
             EXPECT_EQ(c.GetBeam(1)->dataRate, 600);
         }},
        {"8 a cut beam line", "lstLBandBeams",
         {"  LBandBeams, LBAS1|AORW, 15399"},
         [](AltusUnderTest& d) { EXPECT_EQ(d.GetLBandConfig().GetBeamCount(), 2); }},
        {"9 selected beam", "getLBandSelectMode",
         {"  LBandSelectMode, manual, LBAS1, User2"},
         [](AltusUnderTest& d) { EXPECT_EQ(d.GetLBandConfig().beamValue, 1.0); }},
        {"10 service level", "getLBAS1PPPConfig",
         {"  LBAS1PPPConfig, apex"},
         [](AltusUnderTest& d) { EXPECT_EQ(d.GetLBandConfig().serviceLevel, 1); }},
        {"11 datum offset", "getPPPDatumOffset",
         {"  PPPDatumOffset, Manual , 0.125, -0.250, 1.500"},
         [](AltusUnderTest& d) {
             const G2DataLBandConfig& c = d.GetLBandConfig();
             // The mode is recognised in spite of its capital letter and the blank before the
             // comma.
             EXPECT_EQ(c.datumOffsetMode, 2);
             // Exact comparison works here because 0.125, -0.25 and 1.5 have exact binary forms.
             EXPECT_EQ(c.datumOffset[0], 0.125);
             EXPECT_EQ(c.datumOffset[1], -0.25);
             EXPECT_EQ(c.datumOffset[2], 1.5);
         }},
        {"12 automatic seeding", "getPPPAutoSeed",
         {"  PPPAutoSeed, DGPS+RTKFixed"},
         [](AltusUnderTest& d) { EXPECT_EQ(d.GetLBandConfig().autoSeedMode, 3); }},
        {"13 access code", "getLBAS1AccessCtrl",
         {"  LBAS1AccessCtrl, \" AB12CD \""},
         [](AltusUnderTest& d) { EXPECT_EQ(d.GetLBandConfig().texts[1], CString(L" AB12CD ")); }},
        {"15 rover modes", "getPVTMode",
         {},  // the scripted receiver's list
         [](AltusUnderTest& d) {
             EXPECT_EQ(d.RoverModeList(), L"StandAlone+SBAS+DGPS+PPP");
             // PPP in the rover mode list shows up as firstSetting 1. The rover mode test further
             // down removes PPP and finds 0.
             EXPECT_EQ(d.GetLBandConfig().firstSetting, 1);
         }},
        {"16 static position", "getStaticPosGeodetic, Geodetic1",
         {"  StaticPosGeodetic, Geodetic1, -33.50000000, 151.25000000, 45.678, WGS84"},
         [](AltusUnderTest& d) {
             const G2DataPosGeod p = d.StaticPosition();
             EXPECT_EQ(p.latitude, -33.5);
             EXPECT_EQ(p.longitude, 151.25);
             // 45.678 has no exact binary form, but the reply's text and this literal round to the
             // same double, so equality still holds.
             EXPECT_EQ(p.height, 45.678);
         }},
        {"17 tracking", "getSatelliteTracking",
         {},
         [](AltusUnderTest& d) {
             EXPECT_EQ(d.TrackingList(), L"G01+G02+R01+E01");
             // The satellites are reduced to their systems: G01 and G02 both give 2, R01 gives 4
             // and E01 gives 8, together 14.
             EXPECT_EQ(d.Enabled(), 2 | 4 | 8);
         }},
        {"18 access file", "lstInternalFile, LBAS1Access",
         {"-LBAS1-Access, KEY123, Apex/cpx, 2027-01-01"},
         [](AltusUnderTest& d) {
             EXPECT_EQ(d.GetLBandConfig().texts[1], CString(L"KEY123"));
             EXPECT_EQ(d.GetLBandConfig().texts[2], CString(L"None"));
             // Only the one bit is tested, so other options in the same word do not disturb the
             // check.
             EXPECT_NE(d.GetConfig()->GetModel().lbandOptions & 0x200u, 0u);
         }},
        {"18 an access line that does not start with the file's name", "lstInternalFile, LBAS1Access",
         {"  -LBAS1-Access, OTHER, Service"},
         [](AltusUnderTest& d) { EXPECT_EQ(d.GetLBandConfig().texts[1], CString(L"KEY123")); }},
        {"19 user id", "lstInternalFile, Identification",
         {"<augm_data_dec version=\"2\" userid=\"U-4711\" serial=\"x\"/>"},
         [](AltusUnderTest& d) { EXPECT_EQ(d.GetLBandConfig().texts[0], CString(L"U-4711")); }},
        {"20 file naming", "getFileNaming",
         {"  FileNaming, DSK1, IncrementalSBF , \"log 0001\""},
         [](AltusUnderTest& d) {
             // The blank before the comma is dropped from the mode, and the blank inside the
             // quoted name goes too, so "log 0001" is kept as "log0001".
             EXPECT_EQ(d.FileNamingMode(), "IncrementalSBF");
             EXPECT_EQ(d.FileNamingName(), "log0001");
         }},
    };
    Altus a;
    // Set before the loop because the rover mode row has no lines of its own and reads this list.
    a.rx.Change([](AltusState& s) { s.pvtModes = "StandAlone+SBAS+DGPS+PPP"; });
    for (const Row& row : rows) {
        a.rx.Change([&](AltusState& s) { s.lines[row.command] = row.lines; });
        // SendLine reports success with 0, unlike the driver operations in the other tests, which
        // return 1.
        EXPECT_EQ(a.D().SendLine(row.command.c_str()), 0) << row.rule;
        row.check(a.D());
        // HasFailure covers the whole test so far. Stopping at the first failed row keeps later
        // rows, which depend on its result, from adding misleading failures.
        if (testing::Test::HasFailure()) {
            ADD_FAILURE() << "rule " << row.rule;
            break;
        }
    }
    // A line that names the rule's subject answers nothing while another
    // command waits.
    const int before = a.D().GetLBandConfig().autoSeedMode;
    // The value to be kept is 3, left by the DGPS+RTKFixed row. The reply names the seeding
    // setting, but the command waiting for it is the datum offset one.
    a.rx.Change([](AltusState& s) { s.lines["getPPPDatumOffset"] = {"  PPPAutoSeed, none"}; });
    a.D().SendLine("getPPPDatumOffset");
    EXPECT_EQ(a.D().GetLBandConfig().autoSeedMode, before);
}

// ---------------------------------------------------------------------------
// Connection.

TEST(AltusConnection, InitializeWaitsForAYoungReceiver)
{
    Altus a;
    // The profile's 12 is what the position mask must become. It lies above 5, which lets the
    // tracking mask below show its limit.
    a.Profile().CurrentTolerance().SVElevation = 12;
    a.rx.Change([](AltusState& s) { s.pvtModes = "StandAlone+DGPS"; });
    // The receiver status block: up 8 s.
    std::string block(24, '\0');
    // The block starts with the two sync characters. Bytes 2 and 3 stay free for the checksum, and
    // the block number 4014 (0x0FAE) follows in bytes 4 and 5 with the low byte first, so AE and
    // then 0F.
    block[0] = '$', block[1] = '@';
    block[4] = static_cast<char>(4014 & 0xFF), block[5] = static_cast<char>(4014 >> 8);
    block[6] = 24;
    // The up time in seconds starts at byte 16. The bytes above it stay zero, so 8 is the whole
    // value.
    block[16] = 8;
    std::uint16_t crc = 0;
    // The checksum starts at byte 4, leaving out the sync characters and its own two bytes. It can
    // be computed only once all the other bytes are set: a CRC-16 with polynomial 0x1021, start
    // value 0 and the highest bit first.
    for (size_t i = 4; i < block.size(); ++i) {
        crc ^= static_cast<std::uint16_t>(static_cast<unsigned char>(block[i]) << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    block[2] = static_cast<char>(crc & 0xFF), block[3] = static_cast<char>(crc >> 8);
    // The block goes in as a raw answer because it is binary data, not reply lines. The driver
    // gets it only if it sends exactly this request.
    a.rx.Change([&](AltusState& s) { s.raw["exeSBFOnce, COM3, ReceiverStatus"] = block; });

    a.rx.Mark();
    EXPECT_EQ(a.D().Initialize(), 1);
    EXPECT_EQ(a.D().UpTime(), 8u);
    const std::vector<DWORD> pauses = a.fixture.env.Pauses();
    // The receiver has been up for 8 s, and the driver waits out the rest of twenty seconds: 20000
    // - 8000 = 12000 ms. The pause is recorded by the test environment.
    EXPECT_NE(std::find(pauses.begin(), pauses.end(), 12000u), pauses.end());
    {
        // The host's texts are read under its mutex. The inner braces release the lock before the
        // driver is called again.
        std::lock_guard<std::mutex> lock(a.fixture.host.m);
        const auto& texts = a.fixture.host.texts;
        ASSERT_GE(texts.size(), 2u);
        EXPECT_EQ(texts[0], Text(26439));
        EXPECT_EQ(texts[1], Text(26438));
    }
    // Set-up in its order, rover modes, masks.
    EXPECT_LT(a.At("setCOMSettings, COM1, baud2400, bits8, No, bit1, none"), a.At("setGeodeticDatum, WGS84"));
    EXPECT_LT(a.At("lstInternalFile, LBAS1Access"), a.At("getSatelliteTracking"));
    EXPECT_TRUE(a.Has("setDiffCorrMaxAge, 120, 20, 360, 600"));
    EXPECT_FALSE(a.Has("setDiffCorrUsage, LowLatency, 20, auto, 0, off"));
    EXPECT_FALSE(a.Has("setPVTMode, Rover, standalone+dgps"));  // both already there
    EXPECT_TRUE(a.Has("setElevationMask, PVT,12"));
    // The tracking mask follows the position mask only up to 5: an elevation of 12 gives 12 and 5
    // here, while 3 gives 3 and 3 in the next test.
    EXPECT_TRUE(a.Has("setElevationMask, Tracking,5"));
    EXPECT_EQ(a.D().GetElevationMask(), 12);
    EXPECT_EQ(a.D().GetPort().GetInactivityCheck(), 1);
}

TEST(AltusConnection, MasksConstellationsAndOutputs)
{
    Altus a;
    a.Profile().CurrentTolerance().SVElevation = 3;
    a.rx.Mark();
    // The argument is 0, yet both requests carry 3, the elevation set in the profile.
    EXPECT_EQ(a.D().SetElevationMask(0), 1);
    EXPECT_EQ(a.Sent(), (std::vector<std::string>{"setElevationMask, PVT,3", "setElevationMask, Tracking,3"}));

    a.rx.Mark();
    EXPECT_EQ(a.D().SetConstellationMask(2), 1);
    // 60 is 4 + 8 + 16 + 32, without the GPS bit. GPS still heads the list that is sent, but the
    // stored mask stays 60 as given.
    EXPECT_EQ(a.D().SetConstellationMask(60), 1);
    EXPECT_EQ(a.Sent(), (std::vector<std::string>{"setSatelliteTracking, GPS",
                                                  "setSatelliteTracking, GPS+GLONASS+GALILEO+COMPASS+SBAS"}));
    EXPECT_EQ(a.D().Enabled(), 60);

    // The L-band stream refused: outputs still start.
    a.rx.Change([](AltusState& s) { s.refused = {"setSBFOutput, Stream6, COM3, +LBand"}; });
    EXPECT_EQ(a.D().StartOutputs(), 1);
    a.rx.Change([](AltusState& s) { s.refused = {"setSBFOutput, Stream6, none"}; });
    // A refusal counts differently on the two sides: starting succeeds although the L-band stream
    // was refused, whereas stopping reports 0 when the receiver refuses to end that stream.
    EXPECT_EQ(a.D().StopOutputs(), 0);
    EXPECT_EQ(a.D().PowerOff(1), 0);
}

TEST(AltusConnection, AntennaCheck)
{
    Altus a;
    a.Profile().Antenna.Model = 101;
    a.Profile().Antenna.Height = 1.5;
    const std::string code = "APSAPS-3        NONE";
    // Scripts the receiver's antenna description with a chosen identifier and number of offset
    // lines, the two things the check depends on.
    auto answer = [&](const std::string& id, int offsets) {
        std::vector<std::string> lines = {"<AntennaInfo version=\"1\">", "  <Antenna ID=\"" + id + "\" />"};
        // The index becomes the last significant digit: 0 gives up="0.0800" and 1 gives
        // up="0.0900". This works for two lines at most, since an index of 2 would write 0.01000.
        for (int i = 0; i < offsets; ++i)
            lines.push_back("   <offset north=\"0.0000\" east=\"0.0000\" up=\"0.0" + std::to_string(8 + i) +
                            "00\" />");
        lines.push_back("</AntennaInfo>");
        a.rx.Change([&](AltusState& s) { s.lines["lstAntennaInfo, Main"] = lines; });
    };
    answer(code, 2);
    CString message;
    EXPECT_EQ(a.D().SetAntennaChecked(&message), 1);
    EXPECT_TRUE(message.IsEmpty());
    EXPECT_EQ(a.D().AntennaVerified(), 1);
    G2Antenna* antenna = a.fixture.profiles.GetAntennaList()->GetCurrentAntenna();
    // The pointer is used right below, so a missing antenna must end the test here.
    ASSERT_NE(antenna, nullptr);
    EXPECT_NEAR(antenna->phaseCentreL1, 80.0, 1e-9);  // metres from the receiver, millimetres kept
    EXPECT_NEAR(antenna->phaseCentreL2, 90.0, 1e-9);

    // One offset line: the check fails and the antenna is sent as unknown.
    answer(code, 1);
    a.rx.Mark();
    EXPECT_EQ(a.D().SetAntennaChecked(&message), 0);
    EXPECT_EQ(a.D().AntennaVerified(), 0);
    const std::vector<std::string> sent = a.Sent();
    // Searches for the blank-padded NULL name inside the requests, since the rest of the command
    // does not matter to this check.
    EXPECT_NE(std::find_if(sent.begin(), sent.end(),
                           [](const std::string& s) { return s.find("\"NULL                \"") != std::string::npos; }),
              sent.end());

    // Another model in the firmware: verified, but the surveyor is told.
    answer("SOMETHING ELSE", 2);
    // The result is 0, as it was for the single offset line. Here the message is what tells the
    // surveyor the reason.
    EXPECT_EQ(a.D().SetAntennaChecked(&message), 0);
    EXPECT_NE(message.Find(L"missing from the instrument's firmware"), -1);
}

TEST(AltusConnection, ReceiverInformationThroughThePowerController)
{
    Altus a;
    // COM1 gets a routing that differs from the default CMD, SBF+NMEA. Only then does the restore
    // check prove that the values read were put back.
    a.rx.Change([](AltusState& s) { s.routing[1] = {"CMD", "SBF"}; });
    a.rx.Mark();
    EXPECT_EQ(a.D().QueryReceiverInfo(), 1);
    // The ports must be bridged before the first request to the power controller, and the wake-up
    // string that ends the bridge may come only after the last one.
    EXPECT_LT(a.At("setDataInOut, COM3, DC2, DC1"), a.At("#BAFG"));
    EXPECT_LT(a.At("#BEFG"), a.At("SSSSSSSSSS"));
    // Routing restored from what was read, COM3 first.
    EXPECT_LT(a.At("setDataInOut, COM3, CMD, SBF+NMEA"), a.At("setDataInOut, COM1, CMD, SBF"));
    EXPECT_EQ(a.D().GetPort().GetFrameMode(), 32);
    // Takes the last frame the driver recorded. Its work data holds the power texts made from the
    // controller's answers.
    const G2Data w = a.D().Frames().back().work;
    EXPECT_EQ(w.hardware.powerTexts[0], CString(L"7.4 V (50%) In Use"));
    EXPECT_EQ(w.hardware.powerTexts[1], CString(L"Not Present"));
    EXPECT_EQ(w.hardware.powerTexts[2], CString(L"12.1 V In Use"));
}

// ---------------------------------------------------------------------------
// Routing of the receiver's ports.

TEST(AltusRouting, GeneralPurposeOutputs)
{
    // Each pattern lists the levels for GP1, GP2 and GP3 in that order. Pattern 5 has none: the
    // call still returns 1 but sends nothing.
    const std::pair<int, std::vector<const char*>> cases[] = {
        {0, {"LevelHigh", "LevelLow", "LevelLow"}},
        {1, {"LevelLow", "LevelHigh", "LevelHigh"}},
        {2, {"LevelHigh", "LevelHigh", "LevelHigh"}},
        {3, {"LevelLow", "LevelLow", "LevelHigh"}},
        {5, {}},
    };
    Altus a;
    for (const auto& [pattern, levels] : cases) {
        a.rx.Mark();
        EXPECT_EQ(a.D().SetGpioRouting(pattern), 1) << pattern;
        std::vector<std::string> want;
        for (size_t i = 0; i < levels.size(); ++i)
            want.push_back("setGPIOFunctionality, GP" + std::to_string(i + 1) + ", Output, none, " + levels[i]);
        // Comparing the whole list checks the order as well, and that no further request goes out.
        EXPECT_EQ(a.Sent(), want) << pattern;
    }
}

TEST(AltusRouting, ModemPowerSwitchesAreTwentySecondsApart)
{
    Altus a;
    a.rx.Change([](AltusState& s) { s.routing.erase(1); });  // COM1 gives no routing
    // The first switch needs no wait. The second follows with no time gone on the test's clock, so
    // the full 20000 ms are paused, exactly once.
    EXPECT_EQ(a.D().SwitchModemPower(1), 1);
    EXPECT_EQ(a.D().SwitchModemPower(0), 1);
    const std::vector<DWORD> pauses = a.fixture.env.Pauses();
    EXPECT_EQ(std::count(pauses.begin(), pauses.end(), 20000u), 1);
    EXPECT_EQ(a.Count("#PSPO,1"), 1);
    EXPECT_EQ(a.Count("#PSPO,0"), 1);
    // Without a COM1 routing read, the defaults go back.
    EXPECT_EQ(a.Count("setDataInOut, COM1, CMD, SBF+NMEA"), 2);
    EXPECT_EQ(a.D().GetPort().GetFrameMode(), 32);
}

TEST(AltusRouting, BridgeAndRestore)
{
    Altus a;
    a.rx.Mark();
    // Both routings are read first so that they can be put back later. The links then cross: COM2
    // takes in DC1 and gives out DC2, COM3 takes in DC2 and gives out DC1, so what enters one port
    // leaves by the other.
    EXPECT_EQ(a.D().BridgeModemPort(1), 1);
    EXPECT_EQ(a.Sent(), (std::vector<std::string>{"getDataInOut, COM2", "getDataInOut, COM3",
                                                  "setDataInOut, COM2, CMD, SBF+NMEA", "setDataInOut, COM2, DC1, DC2",
                                                  "setDataInOut, COM3, DC2, DC1"}));
    a.rx.Mark();
    EXPECT_EQ(a.D().BridgeModemPort(0), 1);
    // The wake-up has only the prompt for an answer: its second try goes too.
    EXPECT_EQ(a.Sent(), (std::vector<std::string>{"SSSSSSSSSS", "SSSSSSSSSS", "setDataInOut, COM3, CMD, SBF+NMEA",
                                                  "setDataInOut, COM2, none, none"}));
}

// The first argument of EditRoverModes names modes to add and the second modes to remove. The
// current list is read first, and a new one is sent only if it would differ.
TEST(AltusRouting, RoverModeList)
{
    Altus a;
    a.rx.Change([](AltusState& s) { s.pvtModes = "StandAlone+DGPS+RTKFloat+RTKFixed+PPP"; });
    a.rx.Mark();
    // Both modes are already in the list, so the two reads are all that is sent.
    EXPECT_EQ(a.D().EditRoverModes(L"RTKFloat+RTKFixed", L""), 1);
    EXPECT_EQ(a.Sent(), (std::vector<std::string>{"getPVTMode", "getPVTMode"}));

    a.rx.Mark();
    EXPECT_EQ(a.D().EditRoverModes(L"", L"PPP"), 1);
    EXPECT_TRUE(a.Has("setPVTMode, Rover, standalone+dgps+rtkfloat+rtkfixed"));
    EXPECT_EQ(a.D().GetLBandConfig().firstSetting, 0);

    // A first entry has no "+" before it and stays: nothing to change.
    a.rx.Change([](AltusState& s) { s.pvtModes = "PPP+StandAlone"; });
    a.rx.Mark();
    EXPECT_EQ(a.D().EditRoverModes(L"", L"PPP"), 1);
    EXPECT_EQ(a.Count("setPVTMode"), 0);

    a.rx.Change([](AltusState& s) { s.refused = {"getPVTMode"}; });
    // Without the current list there is nothing to edit, so a refused read gives 0.
    EXPECT_EQ(a.D().EditRoverModes(L"PPP", L""), 0);
}

// ---------------------------------------------------------------------------
// Rover and base.

TEST(AltusRoverBase, BaseOutputsByFormat)
{
    // message and kind go into the profile's correction settings, and beidou decides whether the
    // receiver reports a Compass signal. The requests in present must be sent and those in absent
    // must not.
    struct Case {
        int message, kind, beidou;
        std::vector<std::string> present, absent;
    };
    // Message 2 leads to RTCMv3, 1 to RTCMv2 and 4 to CMRv2. For RTCMv2 the kind chooses the
    // observations: 2 gives RTCM18|19 with its interval, 1 gives RTCM1. A Compass signal adds
    // RTCM1124 and the msm4 interval.
    const std::vector<Case> cases = {
        {2, 1, 0, {"setRTCMv3Output, COM2, RTCM1004+RTCM1006+RTCM1008+RTCM1012+RTCM1013+RTCM1033",
                   "setRTCMv3Formatting, 17", "setDataInOut, COM2, none, RTCMv3"},
         {"setRTCMv3Interval, msm4, 1"}},
        {2, 1, 1, {"setRTCMv3Interval, msm4, 1",
                   "setRTCMv3Output, COM2, RTCM1004+RTCM1006+RTCM1008+RTCM1012+RTCM1013+RTCM1033+RTCM1124"},
         {}},
        {1, 2, 0, {"setRTCMv2IntervalObs, RTCM18|19, 1", "setRTCMv2Output, COM2, RTCM3+RTCM18|19+RTCM22+RTCM23|24"},
         {}},
        {1, 1, 0, {"setRTCMv2Output, COM2, RTCM1+RTCM3+RTCM22+RTCM23|24"}, {"setRTCMv2IntervalObs, RTCM18|19, 1"}},
        {4, 1, 0, {"setCMRv2Output, COM2, CMR0+CMR1+CMR3", "setDataInOut, COM2, none, CMRv2"}, {}},
    };
    for (const Case& c : cases) {
        // A new driver and receiver for each case, so constellations and routing from one format
        // cannot affect the next.
        Altus a;
        // Port 1 of the profile is the receiver's COM2, while port 0, used in the rover test
        // below, is COM3.
        a.Profile().Correction.Port.m_port = 1;
        a.Profile().Correction.Port.m_baud = 38400;
        a.Profile().Correction.Mode = 2;
        a.Profile().Correction.Message = c.message;
        a.Profile().Correction.MsgRTCM = c.kind;
        a.Profile().Antenna.Height = 0.0;
        a.rx.Change([&](AltusState& s) {
            s.lines["getReceiverCapabilities"] = {c.beidou ? "  ReceiverCapabilities, GPSL1CA+CMPL1" : "  ReceiverCapabilities, GPSL1CA"};
        });
        // The reply fills the supported constellations that the base outputs depend on, so it has
        // to be read before the base is started.
        a.D().SendLine("getReceiverCapabilities");
        EXPECT_EQ(a.D().StartCorrections(2, 0, nullptr), 1);
        // Marked after StartCorrections, so the checks below see only what StartBaseAt sends.
        a.rx.Mark();
        EXPECT_EQ(a.D().StartBaseAt(-33.5, 151.25, 45.0, 17), 1);
        char position[120];
        // The height sent is that of the antenna's L1 phase centre, not of the point: 45.0 plus
        // the height the profile works out. That part is asked of the profile because it need not
        // be zero even with an antenna height of 0.
        std::snprintf(position, sizeof position, "setStaticPosGeodetic, Geodetic1, -33.50000000, 151.25000000, %.3f, WGS84",
                      45.0 + a.fixture.profiles.GetAntennaHeight(CGPSConfig::HeightL1));
        EXPECT_TRUE(a.Has(position));
        EXPECT_TRUE(a.Has("setPVTMode, Static, , Geodetic1"));
        for (const std::string& p : c.present)
            EXPECT_TRUE(a.Has(p)) << c.message << "/" << c.kind << ": " << p;
        for (const std::string& p : c.absent)
            EXPECT_FALSE(a.Has(p)) << c.message << "/" << c.kind << ": " << p;
    }
}

TEST(AltusRoverBase, RoverModeStopsABaseOutput)
{
    Altus a;
    a.Profile().Correction.Port.m_port = 0;
    a.Profile().Correction.Mode = 2;
    a.Profile().Correction.Port.m_baud = 9600;
    a.Profile().Correction.Message = 2;
    // COM2 still gives out RTCMv3, as if the receiver had been a base. Starting as a rover must
    // end that output there, while COM3, which carries no corrections, does not get this request.
    a.rx.Change([](AltusState& s) { s.routing[2] = {"none", "RTCMv3"}; });
    EXPECT_EQ(a.D().StartCorrections(1, 0, nullptr), 1);
    EXPECT_EQ(a.D().CorrectionPortName(), "COM3");
    EXPECT_TRUE(a.Has("setCOMSettings, COM3, baud9600, bits8, No, bit1, none"));
    EXPECT_TRUE(a.Has("setDataInOut, COM2, , SBF+NMEA"));
    EXPECT_FALSE(a.Has("setDataInOut, COM3, , SBF+NMEA"));
    EXPECT_TRUE(a.Has("setRTCMv3Usage, all"));
    EXPECT_TRUE(a.Has("setDataInOut, COM3, RTCMv3, SBF+NMEA"));
    EXPECT_EQ(a.D().GetCorrectionState(), 2);
}

// A stored static position is not enough: the driver reports it only while some port gives out a
// correction format. In the second half CMRv2 on COM3 makes the receiver a base.
TEST(AltusRoverBase, BasePosition)
{
    Altus a;
    a.rx.Change([](AltusState& s) {
        s.lines["getStaticPosGeodetic, Geodetic1"] = {"  StaticPosGeodetic, Geodetic1, 47.1, 8.5, 500.25, WGS84"};
    });
    double lat = 0, lon = 0, h = 0;
    EXPECT_EQ(a.D().QueryBasePositionInto(&lat, &lon, &h), 0);  // not a base
    a.rx.Change([](AltusState& s) { s.routing[3] = {"CMD", "CMRv2"}; });
    EXPECT_EQ(a.D().QueryBasePositionInto(&lat, &lon, &h), 1);
    EXPECT_EQ(lat, 47.1);
    EXPECT_EQ(lon, 8.5);
    EXPECT_EQ(h, 500.25);
}

// ---------------------------------------------------------------------------
// Correction links.

TEST(AltusCorrections, RefusedPortSettingsSetNoModeButRestartOutputs)
{
    Altus a;
    a.Profile().Correction.Mode = 2;
    a.Profile().Correction.Port.m_port = 1;
    a.Profile().Correction.Port.m_baud = 19200;
    // Only the command's name is given, and the request is refused whatever its arguments are.
    a.rx.Change([](AltusState& s) { s.refused = {"setCOMSettings"}; });
    a.rx.Mark();
    EXPECT_EQ(a.D().StartCorrections(1, 0, nullptr), 0);
    EXPECT_EQ(a.D().GetCorrectionState(), 0);
    EXPECT_EQ(a.Count("setPVTMode"), 0);
    EXPECT_EQ(a.Count("#PSPO"), 0);
    // The outputs are started again as the last step even though the link failed, so positions do
    // not stop with it.
    EXPECT_EQ(a.Sent().back().rfind("setSBFOutput, Stream6, COM3, +LBand", 0), 0u);

    // A rate the receiver cannot set: refused with a message, nothing set.
    a.rx.Change([](AltusState& s) { s.refused.clear(); });
    // This rate is turned down before anything reaches the receiver, unlike the refusal above,
    // where the request was sent.
    a.Profile().Correction.Port.m_baud = 14400;
    a.rx.Mark();
    EXPECT_EQ(a.D().StartCorrections(1, 0, nullptr), 0);
    EXPECT_EQ(a.Count("setCOMSettings"), 0);
    // Declared after the driver, so the lock is released before the fixture is torn down. No
    // driver call may follow it in this test.
    std::lock_guard<std::mutex> lock(a.fixture.host.m);
    ASSERT_FALSE(a.fixture.host.errors.empty());
    EXPECT_NE(a.fixture.host.errors.back().Find(L"14400"), -1);
}

TEST(AltusCorrections, LaterModelWithC24ModemFailsAndPowersOff)
{
    Altus a(0x10002);
    a.Profile().Correction.Mode = 8;
    a.Profile().Correction.Port.m_port = 2;
    a.rx.Change([](AltusState& s) { s.modem = "C24"; });
    EXPECT_EQ(a.D().StartCorrections(1, 0, nullptr), 0);
    EXPECT_EQ(a.D().ModemKind(), 3);
    // The profile sets no rate here: for the modem the driver uses 115200 with hardware handshake
    // on COM2.
    EXPECT_TRUE(a.Has("setCOMSettings, COM2, baud115200, bits8, No, bit1, RTS|CTS"));
    EXPECT_EQ(a.Count("#PSPO,1"), 1);
    EXPECT_EQ(a.Count("#PSPO,0"), 1);
    // The modem has to be powered and asked for its type before it can be rejected, so the power
    // goes off only after ati7. No connection is attempted.
    EXPECT_LT(a.At("ati7"), a.At("#PSPO,0"));
    EXPECT_EQ(a.Count("at+mipcall"), 0);
    EXPECT_EQ(a.D().GetCorrectionState(), 0);
    std::lock_guard<std::mutex> lock(a.fixture.host.m);
    EXPECT_EQ(a.fixture.host.saves, 1);
}

TEST(AltusCorrections, LaterModelG24ToANetworkServer)
{
    Altus a(0x40000002);
    structProfileG2& p = a.Profile();
    p.Correction.Mode = 8;
    p.Correction.Port.m_port = 1;
    p.Correction.Port.m_baud = 115200;
    // Mode 4 connects to the server in the Network fields. The caster tests use 8, which takes the
    // address from the NTRIP fields instead.
    p.Mobile.Mode = 4;
    p.Network.NMEA = 1;
    p.Network.Port = 5000;
    SetChars(p.Network.IPAddress, "10.0.0.9");
    SetChars(p.Network.Username, "rover");
    SetChars(p.Network.Password, "pw");
    SetChars(p.GSM.APN, "internet");
    EXPECT_EQ(a.D().StartCorrections(1, 0, nullptr), 1);
    EXPECT_EQ(a.D().ModemKind(), 2);
    EXPECT_TRUE(a.Has("at+mipcall=1,\"internet\",\"\",\"\""));
    EXPECT_TRUE(a.Has("at+mipodm=1,0,\"10.0.0.9\",5000,0"));
    EXPECT_EQ(a.Count("$GPUID,rover,pw"), 2);
    EXPECT_TRUE(a.Has("setNMEAOutput, Stream8, COM2, GGA, sec5"));
    EXPECT_TRUE(a.Has("setPVTMode, Rover, standalone+sbas+dgps+rtkfloat+rtkfixed"));
    // A successful start leaves the modem powered, in contrast to the rejected one above.
    EXPECT_EQ(a.Count("#PSPO,0"), 0);
    EXPECT_EQ(a.D().GetCorrectionState(), 2);

    // Stopping closes the modem's connection and powers it off once twenty
    // seconds have passed since it went on: two escapes waited out one
    // second each on the test's clock, so 18 s are left.
    a.rx.Mark();
    EXPECT_EQ(a.D().StopCorrections(), 1);
    // The escape has to come first: while the connection is open the modem is passing data, and it
    // takes commands again only after it.
    EXPECT_LT(a.At("+++"), a.At("at+mipclose=1"));
    EXPECT_EQ(a.Count("#PSPO,0"), 1);
    EXPECT_EQ(a.D().GetCorrectionState(), 0);
    const std::vector<DWORD> pauses = a.fixture.env.Pauses();
    EXPECT_NE(std::find(pauses.begin(), pauses.end(), 18000u), pauses.end());
    G2Data published;
    a.D().GetData(published);
    EXPECT_EQ(published.correction.sourceText, CString(L"Disconnected"));
}

TEST(AltusCorrections, FirstModelSignalAndSourcetable)
{
    Altus a(0x10001);
    structProfileG2& p = a.Profile();
    p.Correction.Mode = 8;
    p.Correction.Port.m_port = 2;
    p.Mobile.Mode = 8;
    p.NTRIP.Port = 2101;
    SetChars(p.NTRIP.IPAddress, "caster.example");
    a.rx.Change([](AltusState& s) { s.signal = 31; });
    EXPECT_EQ(a.D().StartCorrections(1, 0, nullptr), 1);
    EXPECT_EQ(a.D().ModemKind(), 1);
    EXPECT_EQ(a.D().SignalQuality(), 31);  // the strongest level is a signal
    EXPECT_TRUE(a.Has("at*e2ipa=1,1"));
    EXPECT_FALSE(a.Has("at*e2ipc"));  // only for a network server

    // The answer is keyed by the request line for the caster's root, which asks for the list of
    // mount points. It holds one STR line between the status line and ENDSOURCETABLE, hence the
    // count of 1 below.
    a.rx.Change([](AltusState& s) {
        s.raw["GET / HTTP/1.0"] =
            "SOURCETABLE 200 OK\r\nSTR;MOUNT1;Here;RTCM 3.2;1004(1);2;GPS;NET;AUS;-33.50;151.25;1;0;sNTRIP;none;B;N;"
            "9600;\r\nENDSOURCETABLE";
    });
    a.rx.Mark();
    EXPECT_EQ(a.D().RequestSourcetable(0), 1);
    EXPECT_TRUE(a.Has("at*e2ipo=1,\"caster.example\",2101"));
    ASSERT_EQ(a.D().GetSourcetable().GetCount(), 1);
    EXPECT_EQ(a.D().GetSourcetable().GetAt(0)->mountpoint, CString(L"MOUNT1"));
}

TEST(AltusCorrections, SourcetableBeforeTheModemIsKnownSendsNoAtCommand)
{
    // Corrections were never started here, so the driver does not yet know which command set the
    // modem speaks. The request must fail without trying one, not even the escape.
    Altus a(0x10002);
    a.Profile().Correction.Mode = 8;
    a.rx.Mark();
    EXPECT_EQ(a.D().RequestSourcetable(0), 0);
    for (const std::string& s : a.Sent()) {
        EXPECT_NE(s.rfind("at", 0), 0u) << s;
        EXPECT_NE(s, "+++");
    }
}

TEST(AltusCorrections, CasterRefusalTurnsGgaOff)
{
    Altus a(0x10001);
    a.Profile().Correction.Mode = 8;
    a.Profile().Correction.Port.m_port = 2;
    a.Profile().Mobile.Mode = 8;
    SetChars(a.Profile().NTRIP.IPAddress, "caster.example");
    SetChars(a.Profile().NTRIP.Username, "u");
    SetChars(a.Profile().NTRIP.Password, "p");
    // Everything below needs a running link, so a failed start ends the test.
    ASSERT_EQ(a.D().StartCorrections(1, 0, nullptr), 1);
    // The caster answers with an error line in place of a success status. The driver must show
    // that line to the surveyor unchanged and leave no position messages running to the modem
    // port.
    a.rx.Change([](AltusState& s) { s.raw["GET /MOUNT1 HTTP/1.0"] = "ERROR - Bad Password"; });
    a.rx.Mark();
    EXPECT_EQ(a.D().ConnectModemToCaster("MOUNT1", 2, 1), 0);
    EXPECT_TRUE(a.Has("setNMEAOutput, Stream8, none, none, off"));
    EXPECT_FALSE(a.Has("setNMEAOutput, Stream8, COM2, GGA, sec5"));
    std::lock_guard<std::mutex> lock(a.fixture.host.m);
    ASSERT_FALSE(a.fixture.host.errors.empty());
    EXPECT_EQ(a.fixture.host.errors.back(), CString(L"ERROR - Bad Password"));
}

TEST(AltusCorrections, InternalUhfStaysBridged)
{
    Altus a;
    a.Profile().Correction.Mode = 4096;
    // For this mode the ports are meant to stay linked to each other, so the usual restore at the
    // end is missing and the bridge must be the last request.
    a.rx.Mark();
    EXPECT_EQ(a.D().StartCorrections(1, 0, nullptr), 1);
    EXPECT_TRUE(a.Has("setCOMSettings, COM2, baud115200, bits8, No, bit1, RTS|CTS"));
    EXPECT_EQ(a.Sent().back(), "setDataInOut, COM3, DC2, DC1");  // no outputs, no rover mode after it
    std::lock_guard<std::mutex> lock(a.fixture.host.m);
    ASSERT_FALSE(a.fixture.host.warnings.empty());
}

// ---------------------------------------------------------------------------
// L-band service, seed and filter.

TEST(AltusLBand, QueryThenWriteBack)
{
    Altus a;
    a.rx.Change([](AltusState& s) {
        s.lines["lstLBandBeams"] = {"  LBandBeams, LBAS1|AORE, 1539882500, baud1200, \"AORE\", 98.0W, Enabled"};
        s.lines["getLBandBeams"] = {"  LBandBeams, User1, 1545500000, baud1200, \"User1\", , Enabled",
                                    "  LBandBeams, User2, 0, baud1200, \"User2\", , Enabled"};
        s.lines["getLBandSelectMode"] = {"  LBandSelectMode, manual, LBAS1, LBAS1|AORE"};
        s.lines["getPPPDatumOffset"] = {"  PPPDatumOffset, manual, 1.000, 2.000, 3.000"};
        s.lines["getPPPAutoSeed"] = {"  PPPAutoSeed, RTKFixed"};
        // The access code is optional for the query: its refusal must not turn the result into 0.
        s.refused = {"getLBAS1AccessCtrl"};  // not counted
    });
    // Left over from an earlier query. The count of 3 below shows that the list is emptied first:
    // AORE, User1 and User2 remain.
    a.D().GetLBandConfig().AddBeam(L"stale", 1.0, 1, L"User3");
    a.rx.Mark();
    EXPECT_EQ(a.D().QueryLBandConfig(), 1);
    // The fourth request of the query. The index is fixed, so a request added before it in the
    // driver moves this check.
    EXPECT_EQ(a.Sent()[3], "setLBandBeams, User1, , baud1200, User1, , Enabled");
    G2DataLBandConfig& c = a.D().GetLBandConfig();
    ASSERT_EQ(c.GetBeamCount(), 3);
    // The selected beam is held as its position in the list, and LBAS1|AORE came first.
    EXPECT_EQ(c.beamValue, 0.0);
    // RTKFixed alone is 2. The 3 written below stands for DGPS and RTKFixed together and goes out
    // as All.
    EXPECT_EQ(c.autoSeedMode, 2);
    EXPECT_EQ(c.datumOffset[2], 3.0);

    // The dialog's changes go back.
    c.GetBeam(1)->frequency = 1545600000.0;
    c.beamValue = 1;
    c.autoSeedMode = 3;
    c.firstSetting = 1;
    // All 26 letters go in and only the first 19, up to S, may be sent.
    c.texts[1] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    a.rx.Mark();
    EXPECT_EQ(a.D().SetLBandConfig(), 1);
    // Writing back spells the command with a capital S, while the query above uses a small one.
    // The checks compare case, so the two must not be mixed up.
    EXPECT_TRUE(a.Has("SetLBandBeams, User1, 1545600000, baud1200, User1, , Enabled"));
    EXPECT_TRUE(a.Has("SetLBandBeams, User2, 0, baud1200, User2, , Enabled"));
    EXPECT_TRUE(a.Has("setLBandSelectMode, manual, LBAS1, User1"));
    EXPECT_TRUE(a.Has("setPPPDatumOffset, manual, 1.000, 2.000, 3.000"));
    EXPECT_TRUE(a.Has("setPPPAutoSeed, All"));
    EXPECT_TRUE(a.Has("setLBAS1RefStations, RTCMV, \"all\""));
    EXPECT_TRUE(a.Has("setPVTMode, Rover, standalone+sbas+dgps+ppp"));
    EXPECT_TRUE(a.Has("exeLBAS1AccessCtrl, ABCDEFGHIJKLMNOPQRS"));  // 19 characters

    // Without beams: nothing to select, the rest still sent, result 0.
    c.RemoveAllBeams();
    a.rx.Mark();
    // The 0 reports that no beam could be selected. It does not cut the work short: the datum
    // offset and the access code still go out.
    EXPECT_EQ(a.D().SetLBandConfig(), 0);
    EXPECT_EQ(a.Count("SetLBandBeams"), 0);
    EXPECT_EQ(a.Count("setLBandSelectMode"), 0);
    EXPECT_EQ(a.Count("setPPPDatumOffset"), 1);
    EXPECT_EQ(a.Count("exeLBAS1AccessCtrl"), 1);
}

TEST(AltusLBand, SeedAndFilterReset)
{
    Altus a;
    G2DataPosGeod seed;
    seed.latitude = -33.123456789;
    seed.longitude = 151.987654321;
    seed.height = 12.34567;
    a.rx.Mark();
    G2Base& base = a.D();
    // With 1 the seed is sent, angles with nine decimals and the height rounded to four, so
    // 12.34567 becomes 12.3457. With 0 the same seed is ignored and zeros are sent.
    EXPECT_EQ(base.SetSeedPosition(seed, 1), 1);
    EXPECT_EQ(base.SetSeedPosition(seed, 0), 1);
    EXPECT_EQ(a.Sent(), (std::vector<std::string>{"exePPPSetSeedGeod, -33.123456789, 151.987654321, 12.3457",
                                                  "exePPPSetSeedGeod, 0.000000000,0.000000000, 0.0000"}));

    a.rx.Mark();
    EXPECT_EQ(a.D().ResetRtkEngine(), 1);
    // Tracking is switched off and then on again with the list just read. The read must come
    // before "none", or there would be nothing to restore.
    EXPECT_EQ(a.Sent(), (std::vector<std::string>{"exeResetNavFilter, all", "getSatelliteTracking",
                                                  "setSatelliteTracking, none",
                                                  "setSatelliteTracking, G01+G02+R01+E01"}));
    // An empty tracking list: only the first two.
    a.rx.Change([](AltusState& s) { s.tracking.clear(); });
    a.rx.Mark();
    EXPECT_EQ(a.D().ResetRtkEngine(), 1);
    EXPECT_EQ(a.Sent().size(), 2u);
    // A failed read stops before the tracking is switched off.
    a.rx.Change([](AltusState& s) {
        s.tracking = "G05";
        s.refused = {"getSatelliteTracking"};
    });
    // Nothing may be switched off here, because without the list the satellites could not be put
    // back.
    a.rx.Mark();
    EXPECT_EQ(a.D().ResetRtkEngine(), 0);
    EXPECT_EQ(a.Count("setSatelliteTracking"), 0);
}

// ---------------------------------------------------------------------------
// Logging.

TEST(AltusLogging, StartStopAndNaming)
{
    Altus a;
    a.rx.Change([](AltusState& s) { s.lines["getFileNaming"] = {"  FileNaming, DSK1, Incremental, \"sept\""}; });
    a.rx.Mark();
    // Code 128 selects the ten-second interval. The file naming is read before it is changed, so
    // that StopLogging can put back Incremental and "sept" afterwards.
    EXPECT_EQ(a.D().StartLogging("JOB1", 128, 0), 1);
    EXPECT_EQ(a.Sent(), (std::vector<std::string>{
                            "getFileNaming", "setFileNaming, DSK1, FileName, JOB1", "setMarkerParameters, \"JOB1\"",
                            "setSBFOutput, Stream7, DSK1, Rinex+Support+PVTCartesian+PosCart+SatVisibility, sec10",
                            "setObserverComment, \"ANTENNA;APS_APS-3       NONE;0.114;0.094\""}));
    a.rx.Mark();
    EXPECT_EQ(a.D().StopLogging(), 1);
    EXPECT_EQ(a.Sent().back(), "setFileNaming, DSK1, Incremental, \"sept\"");

    // Each supported interval has its own single bit, from 2 to 1024. Code 1 has no text, and
    // neither has 3, which is two bits at once.
    const std::pair<int, const char*> rates[] = {{2, "msec100"}, {4, "msec200"}, {8, "msec500"}, {16, "sec1"},
                                                 {32, "sec2"},   {64, "sec5"},    {128, "sec10"}, {256, "sec15"},
                                                 {512, "sec30"}, {1024, "sec60"}, {1, nullptr},   {3, nullptr}};
    for (const auto& [code, text] : rates) {
        if (text)
            EXPECT_STREQ(G2Altus::IntervalText(code), text);
        else
            EXPECT_EQ(G2Altus::IntervalText(code), nullptr) << code;
    }
    // 50 ms has no interval on the receiver: nothing is started.
    a.rx.Mark();
    EXPECT_EQ(a.D().StartLogging("JOB2", 1, 0), 0);
    // The interval is checked before the first request, so not even the file naming is read or
    // changed.
    EXPECT_TRUE(a.Sent().empty());
}

TEST(AltusLogging, OccupationMarks)
{
    Altus a;
    a.Profile().Antenna.Height = 0.0;
    a.rx.Mark();
    // Event 2 is accepted but leaves no mark in the log.
    EXPECT_EQ(a.D().SendOccupationEvent(2, "P1", "x"), 1);
    EXPECT_TRUE(a.Sent().empty());
    EXPECT_EQ(a.D().SendOccupationEvent(1, "P1", "fence"), 1);
    ASSERT_EQ(a.Sent().size(), 1u);
    // Only the beginning is fixed, since what follows the last semicolon is not part of this
    // check.
    EXPECT_EQ(a.Sent()[0].rfind("setObserverComment, \"END_POINT;P1;fence;", 0), 0u);
    // Begin: the antenna height, then the last position as X, Y, Z (here
    // the zero position, on the equator at the prime meridian).
    a.rx.Mark();
    EXPECT_EQ(a.D().SendOccupationEvent(0, "P2", ""), 1);
    ASSERT_EQ(a.Sent().size(), 2u);
    // At latitude, longitude and height 0, X is the equatorial radius of the WGS84 ellipsoid and
    // the other two are zero.
    EXPECT_EQ(a.Sent()[1], "setObserverComment, \"XYZ;6378137.0000;0.0000;0.0000\"");
}

TEST(AltusLogging, FilesMemoryAndDeletion)
{
    Altus a;
    // The receiver gives sizes in bytes and the file list keeps kilobytes: 20480 becomes 20,
    // 1048576 becomes 1024 and 524288 becomes 512.
    a.rx.Change([](AltusState& s) {
        s.lines["lstDiskInfo, DSK1"] = {
            "<DiskInfo>", "  <Disk name=\"DSK1\" size=\"1048576\" free=\"524288\" />",
            "  <File name=\"JOB10010.16_\" size=\"20480\" current=\"no\" />",
            "  <File name=\"JOB20010.16_\" size=\"4096\" current=\"yes\" />", "</DiskInfo>"};
    });
    CString current;
    EXPECT_EQ(a.D().GetCurrentLogFile(current), 1);
    // The current file is the one marked current="yes", not the first in the listing. The same
    // reply also fills the file list checked below.
    EXPECT_EQ(current, CString(L"JOB20010.16_"));
    G2DataFileList& files = a.D().GetFileList();
    ASSERT_EQ(files.GetCount(), 2);
    EXPECT_EQ(files.GetAt(0)->size, 20);
    int size = 0, free = 0;
    files.GetMemorySize(size);
    files.GetMemoryFree(free);
    EXPECT_EQ(size, 1024);
    EXPECT_EQ(free, 512);

    a.rx.Mark();
    EXPECT_EQ(a.D().DeleteLogFiles(), 1);
    EXPECT_EQ(a.D().DeleteLogFile("JOB1"), 1);
    // The receiver takes "all" in place of a name, so a single deletion with that name is rejected
    // in either letter case and never sent.
    EXPECT_EQ(a.D().DeleteLogFile("all"), 0);  // would delete every file
    EXPECT_EQ(a.D().DeleteLogFile("ALL"), 0);
    EXPECT_EQ(a.Sent(), (std::vector<std::string>{"exeRemoveFile, DSK1, all", "exeRemoveFile, DSK1, JOB1"}));
}
