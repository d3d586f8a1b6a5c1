// The Brevik driver: the mode-change pause on the test's clock, replies
// matched against the pending command, the radio and modem paths against a
// scripted receiver, the sentences and hostile lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

#include "ReceiverBench.h"
#include "app/gnss/G2Profile.h"
#include "app/gnss/drivers/G2Brevik.h"
#include "app/gnss/drivers/NmeaDateTime.h"

using namespace kvtest;

namespace {

class Brevik : public G2Brevik {
public:
    using G2Brevik::G2Brevik;
    void SetModel(int code) { m_modelCode = code; }
};

// The receiver's OK answer to a command: "@SIC,," and the command upper-cased,
// then ",OK,".
std::string Ok(const std::string& q)
{
    std::string body = q.substr(6);  // after "#sic,,"
    for (char& c : body)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return "@SIC,," + body + ",OK,";
}

struct Scripted {
    explicit Scripted(std::function<std::string(const std::string&)> answer, int model = 0x30004)
        : responder(bench.fixture.device, std::move(answer))
    {
        bench.fixture.host.instrumentType = 4;
        bench.fixture.driver.SetModel(model);
        structProfileG2& p = Profile();
        p.Antenna.Model = 100;
        p.Antenna.ModelOffset = 0;
        p.Antenna.Height = 0.0;
        EXPECT_TRUE(bench.Open());
    }
    bool Sent(const std::string& command)
    {
        const auto r = bench.fixture.device.Requests();
        return std::find(r.begin(), r.end(), command) != r.end();
    }
    std::vector<CString> Errors()
    {
        std::lock_guard<std::mutex> lock(bench.fixture.host.m);
        return bench.fixture.host.errors;
    }
    Brevik& D() { return bench.fixture.driver; }
    structProfileG2& Profile() { return bench.fixture.profiles.GetActiveProfile(); }
    ReceiverBench<Brevik> bench;
    Responder responder;
};

}  // namespace

TEST(Brevik, ModeChangePauseOnTheTestClock)
{
    ReceiverBench<Brevik> bench;
    auto& d = bench.fixture.driver;
    auto& env = bench.fixture.env;
    d.PauseAfterModeChange();
    const size_t first = env.Pauses().size();
    env.Advance(1200);
    d.PauseAfterModeChange();
    auto pauses = env.Pauses();
    ASSERT_EQ(pauses.size(), first + 1);
    EXPECT_EQ(pauses.back(), 3800u);  // the rest of the 5000 ms
    env.Advance(6000);
    d.PauseAfterModeChange();
    EXPECT_EQ(env.Pauses().size(), first + 1);  // already long enough ago
}

TEST(Brevik, SystemModeAndBase)
{
    std::string mode = "ROVE";
    Scripted r([&](const std::string& q) -> std::string {
        if (q == "#sic,,get,device.sys_mode")
            return "@SIC,,GET,DEVICE.SYS_MODE,OK," + mode;
        return Ok(q);
    });
    EXPECT_EQ(r.D().SetRoverMode(-1), 1);
    EXPECT_EQ(r.D().SystemMode(), 1);
    EXPECT_FALSE(r.Sent("#sic,,set,device.sys_mode,rover"));
    mode = "STATIC";
    EXPECT_EQ(r.D().SetRoverMode(-1), 1);
    EXPECT_TRUE(r.Sent("#sic,,set,device.sys_mode,rover"));
    // The base: the format word, and the height at the L1 phase centre.
    r.Profile().Antenna.Height = 1.5;
    r.Profile().Correction.Message = 8;
    EXPECT_EQ(r.D().StartBaseAt(-33.5, 151.25, 100.0), 1);
    EXPECT_TRUE(r.Sent("#sic,,set,gnss.base,single|rtk|rtcm30|1|10.000|22|20.000|"));
    EXPECT_TRUE(r.Sent("#sic,,set,device.startbase,-33.5000000000|151.2500000000|101.5000"));
}

TEST(Brevik, RadioFrequenciesAndProtocols)
{
    std::string frequencies;
    Scripted r([&](const std::string& q) -> std::string {
        if (q == "#sic,,get,radio.info.model")
            return "@SIC,,GET,RADIO.INFO.MODEL,OK,XDL*1.2";
        if (q == "#sic,,get,radio.frequency")
            return "@SIC,,GET,RADIO.FREQUENCY,OK," + frequencies;
        if (q == "#sic,,get,radio.protocol")
            return "@SIC,,GET,RADIO.PROTOCOL,OK, TRIMMARKLL ";
        if (q == "#sic,,get,radio.cur_channel")
            return "@SIC,,GET,RADIO.CUR_CHANNEL,OK,3";
        return Ok(q);
    });
    r.Profile().Correction.Mode = 4;
    G2DataRadioConfig& radio = r.D().GetRadioConfig();
    frequencies = "450.125|450.250|450.375|450.500|450.625|450.750|450.875|451.000|451.125";
    EXPECT_EQ(r.D().StartCorrections(3, 0, nullptr), 1);
    EXPECT_EQ(r.D().RadioType(), 2);
    ASSERT_EQ(radio.GetChannelCount(), 8);  // the ninth is not read
    EXPECT_EQ(radio.GetChannel(0)->name, CString(L"1"));
    EXPECT_NEAR(radio.GetChannel(7)->frequency, 451000000.0, 1e-3);
    EXPECT_EQ(radio.GetSelectedChannel(), 3);
    EXPECT_EQ(radio.GetSelectedProtocol(), 4);
    EXPECT_EQ(radio.GetProtocol(4)->name, CString(L"TRIMTALKll"));
    // Seven frequencies: the list emptied and the read failed.
    frequencies = "450.125|450.250|450.375|450.500|450.625|450.750|450.875";
    EXPECT_EQ(r.D().StartCorrections(3, 0, nullptr), 0);
    EXPECT_EQ(radio.GetChannelCount(), 0);
    EXPECT_FALSE(r.Errors().empty());
}

TEST(Brevik, RadioOfOtherModelsHasEightNumberedChannels)
{
    Scripted r(
        [](const std::string& q) -> std::string {
            if (q == "#sic,,get,radio.cur_channel")
                return "@SIC,,GET,RADIO.CUR_CHANNEL,OK,5";
            return Ok(q);
        },
        0x30008);
    r.Profile().Correction.Mode = 4;
    EXPECT_EQ(r.D().StartCorrections(3, 0, nullptr), 1);
    EXPECT_FALSE(r.Sent("#sic,,get,radio.frequency"));
    ASSERT_EQ(r.D().GetRadioConfig().GetChannelCount(), 8);
    EXPECT_EQ(r.D().GetRadioConfig().GetSelectedChannel(), 5);
}

// The receiver's modem: a missing SIM, no signal, and a good connection.
TEST(Brevik, ModemParametersAndErrors)
{
    const struct {
        const char* answer;  // to the parameter command
        int result;
        const wchar_t* error;
    } kCases[] = {
        {"BREVIK,STATUS,ERROR.SIM.NOCARD", 0, L"SIM card missing from instrument."},
        {"@SIC,,GET,NETWORK.CSQ,OK,99", 0, L"Unable to obtain signal from service provider."},
        {"@SIC,,GET,NETWORK.CSQ,OK,", 0, L"Unable to obtain signal from service provider."},
        {"@SIC,,SET,NETWORK.ALLPARA,FAIL", 0, nullptr},
        {"@SIC,,GET,NETWORK.CSQ,OK,21", 1, nullptr},
    };
    for (const auto& c : kCases) {
        Scripted r([&](const std::string& q) -> std::string {
            if (q.rfind("#sic,,set,network.allpara,", 0) == 0)
                return c.answer;
            if (q == "#sic,,get,device.sys_mode")
                return "@SIC,,GET,DEVICE.SYS_MODE,OK,ROVER";
            return Ok(q);
        });
        structProfileG2& p = r.Profile();
        p.Correction.Mode = 8;
        SetChars(p.NTRIP.IPAddress, "caster.example");
        p.NTRIP.Port = 2101;
        SetChars(p.NTRIP.Username, "u");
        SetChars(p.NTRIP.Password, "p");
        SetChars(p.GSM.APN, "apn");
        EXPECT_EQ(r.D().StartCorrections(1, 0, nullptr), c.result) << c.answer;
        const auto errors = r.Errors();
        if (c.error) {
            ASSERT_FALSE(errors.empty()) << c.answer;
            EXPECT_EQ(errors.front(), CString(c.error));
        } else {
            EXPECT_TRUE(errors.empty()) << c.answer;
        }
        EXPECT_TRUE(r.Sent("#sic,,set,network.allpara,Q82|Q82|0|0|MODEGPRS|MODENTRIP|caster.example|2101||u:p|apn|||||"
                           "OFF||00000000"));
    }
}

TEST(Brevik, ConnectToCasterWaitsForTheDataStream)
{
    Scripted r([](const std::string& q) -> std::string {
        if (q == "#sic,,set,network.init")
            return "@SIC,,SET,NETWORK.INIT,OK\r\n$GPGGA,1\r\n@SIC,,GET,NETWORK.STATUS,OK,SUCCESS.DATASTREAM";
        if (q.rfind("#sic,,set,network.allpara,", 0) == 0)
            return "@SIC,,SET,NETWORK.ALLPARA,OK";
        return Ok(q);
    });
    r.Profile().Correction.Mode = 8;
    EXPECT_EQ(r.D().ConnectModemToCaster("MOUNT", 2, 1), 1);
    EXPECT_EQ(r.D().ConnectModemToCaster("", 2, 1), 1);
}

TEST(Brevik, SentencesAndHostileLines)
{
    ReceiverBench<Brevik> bench;
    structProfileG2& p = bench.fixture.profiles.GetActiveProfile();
    p.Antenna.Model = 100;
    p.Antenna.ModelOffset = 0;
    p.Antenna.Height = 2.0;
    auto& d = bench.fixture.driver;
    auto feed = [&](const std::string& line) {
        std::string s = line;
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        d.HandleFrame(s.c_str(), static_cast<int>(s.size()));
        return d.Frames().back().work;
    };
    feed(Sentence("GPZDA,101010.00,7,9,2018,00,00"));
    feed(Sentence("GPGSV,1,1,03,05,45,120,44,12,30,200,,20,60,080,47"));
    G2Data w = feed(Sentence("GNGSA,A,3,05,20,,,,,,,,,,,1.5,0.9,1.2"));
    EXPECT_NEAR(w.satellites.pdop, 1.5, 1e-12);
    EXPECT_EQ(w.satellites.entries[0].used + w.satellites.entries[1].used + w.satellites.entries[2].used, 2);
    EXPECT_EQ(feed(Sentence("GNGSA,A,3,05,20,,,,,,,,,,,9.5,0.9")).satellites.pdop, 1.5);  // 18 fields
    w = feed(Sentence("GPGGA,101011.00,4221.8237733,N,07101.9411707,W,4,12,0.8,10.835,M,-33.320,M,2.0,0031"));
    EXPECT_NEAR(w.position.time, *FrameworkDateTime(2018, 9, 7, 10, 10, 11), 1e-9);
    EXPECT_NEAR(w.position.position.latitude, 42.0 + 21.8237733 / 60.0, 1e-9);
    EXPECT_NEAR(w.position.position.longitude, -(71.0 + 1.9411707 / 60.0), 1e-9);
    EXPECT_NEAR(w.position.position.height, 10.835 - 33.320 - 2.0, 1e-9);
    EXPECT_EQ(w.position.solutionType, 0x8000u);
    EXPECT_EQ(w.satellites.entries[0].used, 0);  // cleared after each position
    w = feed(Sentence("PTNL,BPQ,1,2,4221.0000,N,07101.0000,W,EHT-12.345,M,1"));
    EXPECT_NEAR(w.correction.referencePosition.latitude, 42.35, 1e-9);
    EXPECT_NEAR(w.correction.referencePosition.height, -12.345, 1e-9);
    // A damaged checksum, a truncated line and noise store nothing.
    const double before = w.position.position.latitude;
    for (const std::string& bad : {BadChecksum("GPGGA,101012.00,0000.0,N,00000.0,E,4,12,0.8,1.0,M,0,M,,"),
                                   Truncated(Sentence("GPGGA,101012.00,0000.0,N,00000.0,E,4,12,0.8,1.0,M,0,M,,"), 30),
                                   Garbage(300, 9), std::string("@SIC,,GET,RADIO.FREQUENCY,OK,") + Garbage(100, 3)})
        EXPECT_NEAR(feed(bad).position.position.latitude, before, 1e-12);
    EXPECT_EQ(d.RejectedFrames(), 1);
}

// The receiver's identity answers the identify command.
TEST(Brevik, IdentifyByItsIdentitySentence)
{
    Scripted r([](const std::string& q) -> std::string {
        if (q == "#sic,,log,gpxxx")
            return Sentence("GPXXX,SN123,x,HW2,,,,P5,,FW9").substr(0, 38);
        return Ok(q);
    });
    EXPECT_EQ(r.D().Identify(), 1);
    G2Data p;
    r.D().GetData(p);
    EXPECT_EQ(p.hardware.infoTexts[0], CString(L"SN123"));
    EXPECT_EQ(p.hardware.infoTexts[3], CString(L"FW9"));
    r.bench.fixture.host.instrumentType = 16;
    EXPECT_EQ(r.D().GetLinkInfoItems(), 0);
}

// A generated log with known truth under the three cuts: fix times dated by
// ZDA, positions, heights and dilutions.
TEST(Brevik, GeneratedLogMatchesItsTruthUnderEveryCut)
{
    NmeaLogGenerator generator(5, "GP");
    std::vector<GeneratedEpoch> truth;
    const std::string log = generator.Log(20, &truth);
    std::set<std::string> ggaLines;
    for (const GeneratedEpoch& e : truth) {
        const size_t at = e.lines.find("$GPGGA");
        ggaLines.insert(e.lines.substr(at, e.lines.find('\r', at) - at));
    }
    std::vector<std::vector<double>> perCut;
    for (Cut cut : kAllCuts) {
        ReceiverBench<Brevik> bench;
        structProfileG2& p = bench.fixture.profiles.GetActiveProfile();
        p.Antenna.Model = 100;
        p.Antenna.ModelOffset = 0;
        p.Antenna.Height = 0.0;
        ASSERT_TRUE(bench.Open());
        bench.Replay(log, cut, 19);
        ASSERT_TRUE(bench.Drain()) << CutName(cut);
        std::vector<G2Data> ggas;
        for (const ParsedFrame& f : bench.Frames())
            if (ggaLines.count(f.frame))
                ggas.push_back(f.work);
        ASSERT_EQ(ggas.size(), truth.size()) << CutName(cut);
        std::vector<double> mine;
        for (size_t i = 0; i < truth.size(); ++i) {
            const GeneratedEpoch& e = truth[i];
            const G2Data& g = ggas[i];
            EXPECT_NEAR(g.position.time,
                        *FrameworkDateTime(e.year, e.month, e.day, e.hour, e.minute, static_cast<int>(e.second)), 1e-9);
            if (e.quality != 0) {
                EXPECT_NEAR(g.position.position.latitude, e.latitude, 1e-9);
                EXPECT_NEAR(g.position.position.longitude, e.longitude, 1e-9);
                EXPECT_NEAR(g.position.position.height, e.altitude + e.separation, 1e-9);
                EXPECT_NEAR(g.satellites.hdop, e.hdop, 1e-12);
            }
            // GSA follows GGA: a position carries the epoch before's dilutions,
            // and the first GSA, before any satellite list, is not taken.
            if (i > 1) {
                EXPECT_NEAR(g.satellites.pdop, truth[i - 1].pdop, 1e-12);
                EXPECT_NEAR(g.satellites.vdop, truth[i - 1].vdop, 1e-12);
            }
            mine.push_back(g.position.position.latitude);
            mine.push_back(g.position.time);
        }
        perCut.push_back(mine);
    }
    EXPECT_EQ(perCut[1], perCut[0]);
    EXPECT_EQ(perCut[2], perCut[0]);
}

// A source table the modem cuts short is shown as far as it came.
TEST(Brevik, PartialSourcetableCountsWithAWarning)
{
    // The table cut short by the modem, then whole, then nothing at all.
    const struct {
        const char* end;
        bool record;
        int result, closes;
    } kCases[] = {{"NO CARRIER", true, 1, 0}, {"ENDSOURCETABLE", true, 1, 1}, {"NO CARRIER", false, 0, 0}};
    for (const auto& c : kCases) {
        Scripted r([&](const std::string& q) -> std::string {
            if (q == "#sic,,get,network.sourcetable")
                return std::string("SOURCETABLE 200 OK\r\n") +
                       (c.record ? "STR;MOUNT1;Sydney;RTCM 3.2;1004(1);2;GPS;NET;AUS;-33.50;151.25;1;0;x;none;B;N;9600;\r\n"
                                 : "") +
                       c.end;
            return Ok(q);
        });
        r.Profile().Correction.Mode = 8;
        EXPECT_EQ(r.D().RequestSourcetable(0), c.result) << c.end;
        EXPECT_EQ(r.D().GetSourcetable().GetCount(), c.record ? 1 : 0);
        EXPECT_EQ(r.Sent("#sic,,set,network.close"), c.closes == 1) << c.end;
        std::lock_guard<std::mutex> lock(r.bench.fixture.host.m);
        EXPECT_EQ(r.bench.fixture.host.warnings.size(), c.record && c.closes == 0 ? 1u : 0u) << c.end;
    }
}
