// The Ashtech driver: the reference position text, the POS and SAT replies
// (SAT against gpsdecode), replies that wait for their own answer, the radio,
// file list and source table against a scripted receiver, hostile lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

#include "ReceiverBench.h"
#include "app/gnss/G2Profile.h"
#include "app/gnss/drivers/G2Novatel3.h"
#include "app/gnss/drivers/G2Thales.h"

using namespace kvtest;

namespace {

// "$BODY*hh" without CR LF.
std::string Line(const std::string& body)
{
    // Sentence ends its result with CR LF, while the driver's HandleFrame is given lines without
    // it.
    const std::string s = Sentence(body);
    return s.substr(0, s.size() - 2);
}

// An open driver with a scripted device behind it. The antenna is set up before Open with a height
// of 2.0 and no model offset, which is the amount the base height test expects to see added.
struct Scripted {
    explicit Scripted(std::function<std::string(const std::string&)> answer)
        : responder(bench.fixture.device, std::move(answer))
    {
        bench.fixture.host.instrumentType = 4;
        structProfileG2& p = Profile();
        p.Antenna.Model = 100;
        p.Antenna.ModelOffset = 0;
        p.Antenna.Height = 2.0;
        EXPECT_TRUE(bench.Open());
    }
    bool Sent(const std::string& command)
    {
        // One copy of the list is kept so that both iterators belong to the same container. The
        // match is on the whole command, including its '$'.
        const auto r = bench.fixture.device.Requests();
        return std::find(r.begin(), r.end(), command) != r.end();
    }
    G2Thales& D() { return bench.fixture.driver; }
    structProfileG2& Profile() { return bench.fixture.profiles.GetActiveProfile(); }
    // Must stay ahead of the responder, which is constructed from this bench's device and has to
    // be destroyed before it.
    ReceiverBench<G2Thales> bench;
    Responder responder;
};

// Acknowledges whatever it is sent, for tests that look only at the commands.
std::string Ack(const std::string&) { return Line("PASHR,ACK"); }

}  // namespace

TEST(Thales, ReferencePositionText)
{
    const struct {
        double latitude, longitude, height;
        const char* text;
    } kCases[] = {
        {-45.5, -73.25, 102.0, "4530.0000000000,S,7315.0000000000,W,102.000"},
        {10.25, 5.0, -3.5, "1015.0000000000,N,500.0000000000,E,-3.500"},
        // Minutes that round to 60 carry into the degrees.
        {10.999999999999999, 179.99999999999997, 0.0, "1100.0000000000,N,18000.0000000000,E,0.000"},
    };
    // Degrees times 100 plus minutes, with the sign moved into the letter: -45.5 becomes 4530 S.
    // Degrees are not padded, so 5.0 gives "500.". Without the carry, the last case would print
    // its latitude as 1060.0000000000 instead of 1100.
    for (const auto& c : kCases)
        EXPECT_EQ(G2Thales::PositionText(c.latitude, c.longitude, c.height), c.text);
    // The base gets the antenna height added to the L1 phase centre.
    Scripted r(Ack);
    r.Profile().Correction.Message = 2;
    // The height of 100.0 plus the 2.0 antenna gives the 102.000 sent, and the last argument is
    // the station id in the STI command.
    EXPECT_EQ(r.D().StartBaseAt(-45.5, -73.25, 100.0, 7), 1);
    EXPECT_TRUE(r.Sent("$PASHS,POS,4530.0000000000,S,7315.0000000000,W,102.000"));
    EXPECT_TRUE(r.Sent("$PASHS,STI,7"));
    EXPECT_TRUE(r.Sent("$PASHS,RTC,TYP,1033,30"));
    const struct {
        int baud, code;
    } kBauds[] = {{9600, 5}, {4800, 4}, {230400, 5}, {115200, 9}, {300, 0}};
    for (const auto& b : kBauds)
        EXPECT_EQ(G2Thales::BaudCode(b.baud), b.code) << b.baud;
}

TEST(Thales, PositionReply)
{
    ReceiverBench<G2Thales> bench;
    structProfileG2& p = bench.fixture.profiles.GetActiveProfile();
    p.Antenna.Model = 100;
    p.Antenna.ModelOffset = 0;
    p.Antenna.Height = 2.0;
    auto& d = bench.fixture.driver;
    // Each line is parsed directly, without a port. What a line leaves out keeps its value from
    // the line before, so the three feeds below build on one another.
    auto feed = [&](const std::string& line) {
        d.HandleFrame(line.c_str(), static_cast<int>(line.size()));
        return d.Frames().back();
    };
    ParsedFrame f = feed(Line("PASHR,POS,3,10,123520.00,4530.1234,S,07315.5678,W,102.12,,045.5,1.25,0.0,1.8,0.9,1.5,1.1,G"));
    EXPECT_EQ(f.result, 1);
    EXPECT_EQ(f.status, 0);
    EXPECT_EQ(f.work.position.solutionType, 0x8000u);
    EXPECT_EQ(f.work.satellites.satellitesUsed, 10);
    EXPECT_NEAR(f.work.position.position.latitude, -(45.0 + 30.1234 / 60.0), 1e-12);
    EXPECT_NEAR(f.work.position.position.longitude, -(73.0 + 15.5678 / 60.0), 1e-12);
    // The 102.12 in the line is the antenna's height, and the 2.0 antenna is taken off to reach
    // the ground mark.
    EXPECT_NEAR(f.work.position.position.height, 100.12, 1e-9);
    EXPECT_NEAR(f.work.position.course, 45.5, 1e-12);
    // The receiver reports knots and the driver stores metres per second: 1.25 becomes about
    // 0.643.
    EXPECT_NEAR(f.work.position.speed, 1.25 * 0.51444444, 1e-9);
    EXPECT_NEAR(f.work.satellites.pdop, 1.8, 1e-12);
    EXPECT_NEAR(f.work.satellites.vdop, 1.5, 1e-12);
    // Times are counted in days, so the tolerance is one second.
    EXPECT_NEAR(f.work.position.time, G2Novatel3::MakeFixTime(L"", L"123520.00"), 1.0 / 86400.0);
    // Without a latitude there is no position; without a height the height
    // stays and is not reduced again.
    f = feed(Line("PASHR,POS,1,10,123521.00,,,07315.5678,W,,,045.5,1.25,0.0,1.8,0.9,1.5,1.1,G"));
    EXPECT_EQ(f.work.position.solutionType, 2u);
    // Taking the antenna off a second time would give 98.12.
    EXPECT_NEAR(f.work.position.position.height, 100.12, 1e-9);
    // A damaged checksum changes nothing.
    std::string bad = Line("PASHR,POS,0,10,123522.00,0000.0000,N,00000.0000,E,1.0,,0,0,0.0,1,1,1,1,G");
    bad[bad.size() - 1] = bad[bad.size() - 1] == '0' ? '1' : '0';
    f = feed(bad);
    EXPECT_EQ(f.result, 0);
    // The damaged line says longitude 0, so the old value shows that none of it was stored.
    EXPECT_NEAR(f.work.position.position.longitude, -(73.0 + 15.5678 / 60.0), 1e-12);
    EXPECT_EQ(d.RejectedFrames(), 1);
}

// The satellites of a SAT reply as gpsdecode (gpsd-clients) reads them.
TEST(Thales, SatelliteReplyMatchesGpsdecode)
{
    // After the count come five fields for each satellite: id, azimuth, elevation, signal strength
    // and U for used or '-' for not used. Of these three satellites two are used.
    const std::string sat = Line("PASHR,SAT,3,05,120,45,44,U,12,200,30,40,-,70,080,60,47,U");
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kv_pash_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        // The inner scope closes the file, so gpsdecode finds all of it on disk.
        std::ofstream out(dir / "sat.nmea", std::ios::binary);
        // The decoder reports a reply when the next sentence begins.
        out << Sentence("GPZDA,123519.00,15,06,2024,00,00") << sat << "\r\n"
            << Sentence("GPZDA,123520.00,15,06,2024,00,00");
    }
    const std::string command =
        "gpsdecode -j < '" + (dir / "sat.nmea").string() + "' > '" + (dir / "sat.json").string() + "' 2>/dev/null";
    const int rc = std::system(command.c_str());
    std::string json;
    {
        std::ifstream in(dir / "sat.json");
        std::stringstream ss;
        ss << in.rdbuf();
        json = ss.str();
    }
    // Removed before the first fatal assertion, so that a missing decoder does not leave the
    // directory behind.
    std::filesystem::remove_all(dir);
    ASSERT_EQ(rc, 0) << "gpsdecode (gpsd-clients) is needed: scripts/install-deps.sh installs it";

    ReceiverBench<G2Thales> bench;
    auto& d = bench.fixture.driver;
    d.HandleFrame(sat.c_str(), static_cast<int>(sat.size()));
    const ParsedFrame f = d.Frames().back();
    EXPECT_EQ(f.result, 1);
    const G2DataSatelliteList& list = f.work.satellites;
    double seen = 0, used = 0;
    ASSERT_TRUE(JsonNumber(json, "nSat", seen) && JsonNumber(json, "uSat", used)) << json;
    ASSERT_EQ(list.GetCount(), static_cast<int>(seen));
    int ours = 0;
    for (const G2DataSatellite& s : list.entries) {
        // The brace and the comma enclose the whole number, so id 5 cannot match the entry of a
        // satellite 50.
        const std::string key = "{\"PRN\":" + std::to_string(s.id) + ",";
        const size_t at = json.find(key);
        ASSERT_NE(at, std::string::npos) << s.id;
        // Cut at the closing brace so that a field missing from this satellite is not picked up
        // from the next one.
        const std::string entry = json.substr(at, json.find('}', at) - at);
        double el = 0, az = 0, ss = 0;
        ASSERT_TRUE(JsonNumber(entry, "el", el) && JsonNumber(entry, "az", az) && JsonNumber(entry, "ss", ss));
        EXPECT_EQ(s.elevation, el);
        EXPECT_EQ(s.azimuth, az);
        EXPECT_EQ(s.snr[0], ss);
        EXPECT_EQ(s.used != 0, entry.find("\"used\":true") != std::string::npos);
        ours += s.used;
    }
    EXPECT_EQ(ours, static_cast<int>(used));
    EXPECT_EQ(list.entries[0].system, 2);
    EXPECT_EQ(list.entries[2].system, 4);
    const std::string sbas = Line("PASHR,SAT,1,40,300,10,30,-");
    d.HandleFrame(sbas.c_str(), static_cast<int>(sbas.size()));
    EXPECT_EQ(d.Frames().back().work.satellites.entries.at(0).system, 32);
    // A count beyond what the line holds reads only what is there; a count
    // of 0 empties the list and completes nothing.
    const std::string lying = Line("PASHR,SAT,99,05,120,45,44,U");
    d.HandleFrame(lying.c_str(), static_cast<int>(lying.size()));
    EXPECT_EQ(d.Frames().back().work.satellites.GetCount(), 1);
    const std::string none = Line("PASHR,SAT,0");
    d.HandleFrame(none.c_str(), static_cast<int>(none.size()));
    EXPECT_EQ(d.Frames().back().result, 0);
    EXPECT_EQ(d.Frames().back().work.satellites.GetCount(), 0);
}

// The modem's initialisation and the caster's mount point wait for their own
// reply, not the acknowledgement.
TEST(Thales, RepliesThatWaitForTheirOwnAnswer)
{
    // Captured by reference, so changing it between two sends changes the next reply.
    std::string modem = "OK";
    Scripted r([&](const std::string& q) -> std::string {
        // Both lines arrive in one reply with the acknowledgement first. If that ended the wait,
        // the two sends below could not return different results.
        if (q == "$PASHS,MDM,INI")
            return Line("PASHR,ACK") + "\r\n" + Line("PASHR,MDM,INI," + modem);
        if (q == "$PASHS,NTR,MTP,MOUNT")
            return Line("PASHR,ACK") + "\r\n" + Line("PASHR,NTR,FAIL");
        if (q == "$PASHS,RST")
            return Line("PASHR,NAK");
        return Line("PASHR,ACK");
    });
    EXPECT_EQ(G2Novatel3::SendLine(r.D(), "$PASHS,MDM,INI", 120), 0);
    modem = "ERROR";
    EXPECT_EQ(G2Novatel3::SendLine(r.D(), "$PASHS,MDM,INI", 120), 1);
    EXPECT_EQ(r.D().ConnectModemToCaster("MOUNT", 0, 1), 0);
    // The refusal comes after the acknowledgement, so the driver must wait for it before it turns
    // on the GGA output for the caster.
    EXPECT_FALSE(r.Sent("$PASHS,NME,GGA,E,ON,5"));
    // Without a mount point the scripted refusal is not reached, and the plain acknowledgement is
    // enough.
    EXPECT_EQ(r.D().ConnectModemToCaster("", 0, 1), 1);
    EXPECT_EQ(r.D().ResetReceiver(), 0);
}

TEST(Thales, RadioChannelsFileListAndSourcetable)
{
    Scripted r([](const std::string& q) -> std::string {
        if (q == "$PASHQ,RDP,PAR,D")
            return Line("PASHR,RDP,PAR,D,ADL,x,5,x,x,x,x,x,x,x,x,FW1.2");
        // Each reply names a total of two files but describes just one, so the driver has to ask
        // again from index 1 to complete the list.
        if (q == "$PASHQ,FLS,0")
            return Line("PASHR,FLS,2048,2,x,SITE0,172031430,5000");
        if (q == "$PASHQ,FLS,1")
            return Line("PASHR,FLS,2048,2,x,SITE1,172031431,6000");
        if (q == "$PASHQ,REC")
            return Line("PASHR,REC,Y");
        // The table is plain text after the reply line. Its first and last lines are not entries,
        // and the second entry is shorter than the first and still has to be read.
        if (q == "$PASHQ,NTR,TBL")
            return Line("PASHR,NTR,TBL") + "\r\nSOURCETABLE 200 OK\r\n" +
                   "STR;MOUNT1;Sydney;RTCM 3.2;1004(1),1006(10);2;GPS+GLO;NET;AUS;-33.50;151.25;1;0;sNTRIP;none;B;N;9600;\r\n" +
                   "STR;MOUNT2;Perth*x;CMR;;2;GPS;NET;AUS;-31.95;115.86;0;0\r\nENDSOURCETABLE";
        if (q == "$PASHS,NTR,LOD")
            return Line("PASHR,ACK") + "\r\n" + Line("PASHR,NTR,OK");
        return Line("PASHR,ACK");
    });
    structProfileG2& p = r.Profile();
    p.Correction.Mode = 4;
    p.Correction.Port.m_port = 3;
    p.Radio.Model = 0x200000;
    EXPECT_EQ(r.D().StartCorrections(3, 0, nullptr), 1);
    // Ports are lettered from A at 0, so port 3 is D, which is also the letter in the scripted
    // radio query.
    EXPECT_EQ(r.D().CorrectionPortLetter(), "D");
    G2DataRadioConfig& radio = r.D().GetRadioConfig();
    ASSERT_EQ(radio.GetChannelCount(), 32);
    EXPECT_EQ(radio.GetSelectedChannel(), 5);
    // Channels are numbered from 1 and stored from 0, so channel 5 is at index 4.
    EXPECT_TRUE(radio.GetChannel(4)->selected);
    EXPECT_EQ(radio.model, CString(L"FW1.2"));

    CString current;
    EXPECT_EQ(r.D().GetCurrentLogFile(current), 1);
    G2DataFileList& files = r.D().GetFileList();
    ASSERT_EQ(files.GetCount(), 2);
    EXPECT_EQ(files.GetAt(1)->name, CString(L"SITE1"));
    // The receiver reports that it is recording, and the last file of the list is then taken as
    // the current one.
    EXPECT_EQ(current, CString(L"SITE1"));
    // "172031430" reads as week 1720, day 3, 14:30. Days count from 1, so day 3 adds two full
    // days.
    EXPECT_NEAR(files.GetAt(0)->time, G2Base::GpsWeekToDateTime(1720, 2 * 86400 + 14 * 3600 + 30 * 60), 1e-9);
    int free = 0;
    EXPECT_TRUE(files.GetMemoryFree(free));
    EXPECT_EQ(free, 2048);

    EXPECT_EQ(r.D().RequestSourcetable(0), 1);
    G2DataNTRIPSourcetable& table = r.D().GetSourcetable();
    ASSERT_EQ(table.GetCount(), 2);
    EXPECT_EQ(table.GetAt(0)->mountpoint, CString(L"MOUNT1"));
    // The commas inside the field are stored as spaces, and below, the '*' in "Perth*x" as '-'.
    // That '*' must not be mistaken for the start of a checksum.
    EXPECT_EQ(table.GetAt(0)->formatDetails, CString(L"1004(1) 1006(10)"));
    EXPECT_NEAR(table.GetAt(0)->latitude, -33.5, 1e-12);
    EXPECT_EQ(table.GetAt(1)->identifier, CString(L"Perth-x"));
}

TEST(Thales, HostileLinesUnderEveryCut)
{
    const std::string pos = Sentence("PASHR,POS,3,10,123520.00,4530.1234,S,07315.5678,W,102.12,,045.5,1.25,0.0,1.8,0.9,1.5,1.1,G");
    std::vector<std::string> lines;
    // Each round holds one good line and five bad ones: a truncated line, a wrong checksum on a
    // zero position, a satellite count of 9999 over empty fields, a file entry with a number too
    // large for 32 bits, and a table entry without content.
    for (int i = 0; i < 10; ++i) {
        lines.push_back(pos);
        lines.push_back(Truncated(pos, 25));
        lines.push_back(BadChecksum("PASHR,POS,3,10,123520.00,0000.0000,N,00000.0000,E,1,,0,0,0,1,1,1,1,G"));
        lines.push_back(Sentence("PASHR,SAT,9999" + std::string(300, ',')));
        lines.push_back(Sentence("PASHR,FLS,1,99999,x,y,99999999999999,z"));
        lines.push_back("STR;;;;;;;;;;;;;;;;;;;;;;;;;\r\n");
    }
    for (Cut cut : kAllCuts) {
        // A fresh driver for each way of cutting the stream, so that nothing left from one can
        // hide a loss in the next.
        ReceiverBench<G2Thales> bench;
        ASSERT_TRUE(bench.Open());
        bench.Replay(WithGarbageBetween(lines, 5), cut, 13);
        ASSERT_TRUE(bench.Drain()) << CutName(cut);
        int positions = 0;
        for (const ParsedFrame& f : bench.Frames())
            if (f.frame == pos.substr(0, pos.size() - 2)) {
                ++positions;
                EXPECT_NEAR(f.work.position.position.latitude, -(45.0 + 30.1234 / 60.0), 1e-12);
            }
        EXPECT_EQ(positions, 10) << CutName(cut);
        // The stray table lines must not leave any entries behind.
        EXPECT_EQ(bench.fixture.driver.GetSourcetable().GetCount(), 0);
    }
}
