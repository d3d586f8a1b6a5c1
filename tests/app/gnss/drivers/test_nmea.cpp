// The plain-NMEA receiver driver: generated logs and real captures through the
// pseudo-terminal under the three replay cuts, against the truth the log was
// written from and against independent decodes; hostile lines that must
// store nothing; the sentence rules one at a time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include "../ScriptedCaster.h"
#include "ReceiverBench.h"
#include "app/gnss/G2.h"
#include "app/gnss/G2Profile.h"
#include "app/gnss/drivers/G2NMEA.h"
#include "app/gnss/drivers/NmeaDateTime.h"

using namespace kvtest;
using kvtest::ScriptedCaster;

namespace {

using Bench = ReceiverBench<G2NMEA>;

// The working records right after each GGA frame the driver took.
std::vector<G2Data> GgaDecodes(const std::vector<ParsedFrame>& frames)
{
    std::vector<G2Data> out;
    for (const ParsedFrame& f : frames)
        if (f.frame.size() > 6 && f.frame.compare(3, 3, "GGA") == 0 && f.result == 1)
            out.push_back(f.work);
    return out;
}

std::vector<ParsedFrame> Decode(const std::string& stream, Cut cut, std::uint32_t seed = 11, int* rejected = nullptr)
{
    Bench bench;
    EXPECT_TRUE(bench.Open());
    bench.Replay(stream, cut, seed);
    EXPECT_TRUE(bench.Drain()) << CutName(cut);
    EXPECT_EQ(bench.fixture.driver.GetPort().GetDroppedFrames(), 0);
    if (rejected)
        *rejected = bench.fixture.driver.RejectedFrames();
    return bench.Frames();
}

// Framework date of an ISO time "2020-03-18T13:28:19.600Z", fraction dropped.
double IsoDate(const std::string& iso)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    std::sscanf(iso.c_str(), "%d-%d-%dT%d:%d:%d", &y, &mo, &d, &h, &mi, &s);
    return *FrameworkDateTime(y, mo, d, h, mi, s);
}

// A driver not on a link: frames handed straight to its parser; the epochs
// it publishes with their notice are kept.
struct Direct {
    Direct()
    {
        fixture.profiles.GetActiveProfile().Antenna.Model = 100;
        fixture.profiles.GetActiveProfile().Antenna.ModelOffset = 0;
        fixture.profiles.GetActiveProfile().Antenna.Height = 0.0;
        fixture.driver.SetNewDataHook([this](const G2Data& d) { epochs.push_back(d); });
    }
    int Feed(const std::string& line)
    {
        std::string s = line;
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        const size_t before = fixture.driver.FrameCount();
        fixture.driver.HandleFrame(s.c_str(), static_cast<int>(s.size()));
        return fixture.driver.FrameCount() > before ? fixture.driver.LastResult() : 0;
    }
    G2Data Published()
    {
        G2Data d;
        fixture.driver.GetData(d);
        return d;
    }
    // What the sentences fed so far decoded into, published or not.
    G2Data Decoded()
    {
        auto lock = fixture.driver.WorkLock();
        return fixture.driver.Work();
    }
    DriverFixture<RecordingDriver<G2NMEA>> fixture;
    std::vector<G2Data> epochs;  // monitor thread: here the caller's
};

// The epochs a replay through the link published with their notice, in
// order.
struct EpochLog {
    void Attach(G2Base& driver)
    {
        driver.SetNewDataHook([this](const G2Data& d) {
            std::lock_guard<std::mutex> lock(m);
            epochs.push_back(d);
        });
    }
    std::vector<G2Data> Epochs()
    {
        std::lock_guard<std::mutex> lock(m);
        return epochs;
    }
    std::mutex m;
    std::vector<G2Data> epochs;
};

std::vector<G2Data> DecodeEpochs(const std::string& stream, Cut cut, std::uint32_t seed = 11)
{
    Bench bench;
    EpochLog log;
    log.Attach(bench.fixture.driver);
    EXPECT_TRUE(bench.Open());
    bench.Replay(stream, cut, seed);
    EXPECT_TRUE(bench.Drain()) << CutName(cut);
    return log.Epochs();
}

const std::string kGga = "GPGGA,123519.00,4807.03800000,N,01131.00000000,E,4,08,0.9,545.400,M,46.900,M,1.0,0031";

}  // namespace

TEST(G2NMEA, GeneratedLogMatchesItsTruthUnderEveryCut)
{
    std::vector<GeneratedEpoch> truth;
    NmeaLogGenerator generator(3);
    const std::string log = generator.Log(24, &truth);

    std::vector<std::vector<G2Data>> decodes;
    for (Cut cut : kAllCuts)
        decodes.push_back(DecodeEpochs(log, cut, 5));
    ASSERT_EQ(decodes[0].size(), truth.size());
    for (size_t c = 1; c < decodes.size(); ++c) {
        ASSERT_EQ(decodes[c].size(), decodes[0].size());
        for (size_t i = 0; i < decodes[0].size(); ++i) {
            const G2DataPosition& a = decodes[0][i].position;
            const G2DataPosition& b = decodes[c][i].position;
            EXPECT_EQ(a.time, b.time) << CutName(kAllCuts[c]) << " epoch " << i;
            EXPECT_EQ(a.position.latitude, b.position.latitude) << CutName(kAllCuts[c]) << " epoch " << i;
            EXPECT_EQ(a.position.longitude, b.position.longitude);
            EXPECT_EQ(a.position.height, b.position.height);
            EXPECT_EQ(a.solutionType, b.solutionType);
            EXPECT_EQ(a.position.sdNorth, b.position.sdNorth);
        }
    }

    G2DataPosition last;
    for (size_t i = 0; i < truth.size(); ++i) {
        const GeneratedEpoch& e = truth[i];
        const G2Data& d = decodes[0][i];
        UINT type = 0;
        double factor = 0.0;
        G2NMEA::QualityToSolution(e.quality, type, factor);
        EXPECT_EQ(d.position.solutionType, type) << "epoch " << i;
        EXPECT_NEAR(d.position.time, *FrameworkDateTime(e.year, e.month, e.day, e.hour, e.minute,
                                                        static_cast<int>(e.second)),
                    1e-9)
            << "epoch " << i;
        if (e.quality == 0) {
            // No fix: the last position stays, only the type says so.
            EXPECT_EQ(d.position.position.latitude, last.position.latitude);
            continue;
        }
        EXPECT_NEAR(d.position.position.latitude, e.latitude, 1e-9) << "epoch " << i;
        EXPECT_NEAR(d.position.position.longitude, e.longitude, 1e-9) << "epoch " << i;
        EXPECT_NEAR(d.position.position.height, e.altitude + e.separation, 1e-9) << "epoch " << i;
        // Each epoch is published whole, with the figures of its own GSA,
        // RMC and GST that follow its position: six satellites used (the
        // GSA's set, whatever the GGA's own field says), its own dilutions
        // and deviations, the receiver's.
        EXPECT_EQ(d.satellites.satellitesUsed, 6) << "epoch " << i;
        EXPECT_NEAR(d.satellites.hdop, e.hdop, 1e-12);
        EXPECT_NEAR(d.satellites.pdop, e.pdop, 1e-12) << "epoch " << i;
        EXPECT_NEAR(d.position.position.sdNorth, e.sdLatitude, 1e-12) << "epoch " << i;
        EXPECT_NEAR(d.position.position.sdEast, e.sdLongitude, 1e-12) << "epoch " << i;
        EXPECT_NEAR(d.position.position.sdHeight, e.sdHeight, 1e-12) << "epoch " << i;
        EXPECT_EQ(d.position.precisionReported, 1);
        EXPECT_NEAR(d.position.speed, e.speedKnots * 1.852 / 3.6, 2e-4) << "epoch " << i;  // VTG, km/h to 3 decimals
        last = d.position;
    }
}

namespace {

// One epoch's sentences at second s of 12:00, of a receiver whose used
// satellites, PDOP and deviations change every epoch: 5 + s satellites,
// PDOP 1.1 + 0.1 s, deviations 10 + s mm north, 11 + s east, 20 + s up.
std::string EpochSentence(const std::string& kind, int s)
{
    char b[200];
    const std::string t = "1200" + std::string(s < 10 ? "0" : "") + std::to_string(s) + ".00";
    if (kind == "GGA") {
        std::snprintf(b, sizeof b, "GNGGA,%s,4807.03800000,N,01131.00000000,E,4,12,0.9,545.400,M,46.900,M,1.0,0031",
                      t.c_str());
    } else if (kind == "GSA") {
        std::string sats;
        for (int i = 1; i <= 12; ++i)
            sats += (i <= 5 + s ? (i < 10 ? "0" : "") + std::to_string(i) : std::string()) + ",";
        std::snprintf(b, sizeof b, "GNGSA,A,3,%s%.1f,0.9,1.5", sats.c_str(), 1.1 + 0.1 * s);
    } else if (kind == "GSV") {
        std::snprintf(b, sizeof b, "GPGSV,1,1,02,01,45,120,44,02,30,200,40");
    } else if (kind == "GST") {
        std::snprintf(b, sizeof b, "GNGST,%s,0.5,0.02,0.01,45.0,%.3f,%.3f,%.3f", t.c_str(), 0.010 + 0.001 * s,
                      0.011 + 0.001 * s, 0.020 + 0.001 * s);
    } else if (kind == "RMC") {
        std::snprintf(b, sizeof b, "GNRMC,%s,A,4807.038,N,01131.000,E,0.1,84.4,230324,003.1,W", t.c_str());
    } else if (kind == "ZDA") {
        std::snprintf(b, sizeof b, "GNZDA,%s,23,03,2024,00,00", t.c_str());
    } else {
        std::snprintf(b, sizeof b, "GNVTG,054.7,T,034.4,M,005.5,N,010.2,K");
    }
    return Sentence(b);
}

}  // namespace

// Receivers order an epoch's sentences their own way: one starts it with
// RMC, one with ZDA, one with the position and times nothing else. Each
// epoch is published once, whole, with its own satellites used, PDOP and
// deviations, never a mixture with the epoch before, and from the second
// epoch on as soon as its last sentence is in; the first, before the cycle
// is known, when the second begins.
TEST(G2NMEA, EachEpochIsPublishedWholeAsSoonAsItsLastSentenceIsIn)
{
    const struct {
        const char* what;
        std::vector<std::string> kinds;
        bool deviations;
    } orders[] = {
        {"RMC first", {"RMC", "VTG", "GGA", "GSA", "GSV", "GST"}, true},
        {"ZDA first", {"ZDA", "GGA", "GSA", "GSV", "RMC", "GST"}, true},
        {"position first, nothing else timed", {"GGA", "GSA", "GSV"}, false},
    };
    for (const auto& order : orders) {
        SCOPED_TRACE(order.what);
        Direct d;
        for (int s = 0; s < 5; ++s) {
            for (const std::string& kind : order.kinds) {
                d.Feed(EpochSentence(kind, s));
                // Whatever is published is one whole epoch: its count is the
                // one of its own second.
                if (!d.epochs.empty()) {
                    const G2Data p = d.Published();
                    const double second = std::fmod(p.position.time * 86400.0 + 0.5, 60.0) - 0.5;
                    EXPECT_EQ(p.satellites.satellitesUsed, 5 + static_cast<int>(std::lround(second)));
                }
            }
            EXPECT_EQ(d.epochs.size(), s == 0 ? 0u : static_cast<size_t>(s + 1)) << "after epoch " << s;
        }
        ASSERT_EQ(d.epochs.size(), 5u);
        for (int k = 0; k < 5; ++k) {
            const G2Data& e = d.epochs[static_cast<size_t>(k)];
            const double day = std::floor(e.position.time);
            EXPECT_NEAR((e.position.time - day) * 86400.0, 12 * 3600.0 + k, 1e-5) << k;
            EXPECT_EQ(e.satellites.satellitesUsed, 5 + k) << k;
            EXPECT_NEAR(e.satellites.pdop, 1.1 + 0.1 * k, 1e-12) << k;
            EXPECT_EQ(e.position.precisionReported, order.deviations ? 1 : 0) << k;
            if (order.deviations) {
                EXPECT_NEAR(e.position.position.sdNorth, 0.010 + 0.001 * k, 1e-12) << k;
                EXPECT_NEAR(e.position.position.sdEast, 0.011 + 0.001 * k, 1e-12) << k;
                EXPECT_NEAR(e.position.position.sdHeight, 0.020 + 0.001 * k, 1e-12) << k;
            }
        }
    }
}

// A receiver that sends neither satellite sentences nor its deviations, ten
// epochs a second: the epochs keep their tenths of a second (the first dated
// by the RMC that follows its position), and PDOP and precision are left
// unset (shown as nothing), the count being the position sentence's own.
TEST(G2NMEA, TenEpochsASecondWithoutDilutionsOrDeviations)
{
    Direct d;
    for (int tenth = 0; tenth < 12; ++tenth) {
        char t[16];
        std::snprintf(t, sizeof t, "1328%02d.%d0", 19 + (6 + tenth) / 10, (6 + tenth) % 10);
        d.Feed(Sentence("GNGGA," + std::string(t) +
                        ",4134.49795459,N,09345.03431408,W,2,10,0.9,278.161,M,-31.442,M,6.6,0133"));
        d.Feed(Sentence("GNRMC," + std::string(t) +
                        ",A,4134.49795459,N,09345.03431408,W,0.148,124.888,180320,11.5985,E,D"));
    }
    ASSERT_EQ(d.epochs.size(), 12u);
    for (size_t k = 0; k < d.epochs.size(); ++k) {
        const G2Data& e = d.epochs[k];
        const double seconds = 13 * 3600 + 28 * 60 + 19.6 + 0.1 * static_cast<double>(k);
        EXPECT_NEAR(e.position.time, *FrameworkDateTime(2020, 3, 18, 0, 0, 0) + seconds / 86400.0, 1e-10) << k;
        EXPECT_NEAR(G2::TimeOfDayNumber(e.position.time), 132800.0 + (seconds - 13 * 3600 - 28 * 60), 1e-6) << k;
        EXPECT_EQ(e.satellites.pdop, 0.0);
        EXPECT_EQ(e.position.precisionReported, 0);
        EXPECT_EQ(e.satellites.satellitesUsed, 10);
    }
}

// A receiver that sends its deviations (GST), its satellites (GSA) or
// neither in some epochs: each epoch carries only what it sent. An epoch
// without GST is weighted by its own dilution as a receiver that never sends
// one (the estimate, not shown), never by the deviations of the epoch
// before; dilutions and satellites it did not send are empty. The figures
// of the sentences (EpochSentence): GGA quality 4 (an estimate of 0.01 m per
// unit of dilution), 12 satellites and HDOP 0.9; GSA 5 + s satellites, PDOP
// 1.1 + 0.1 s, VDOP 1.5; GST 10 + s, 11 + s and 20 + s millimetres. After
// a connect nothing of the stream before stands: a position-only stream
// shows no dilution, no deviations and its own count.
TEST(G2NMEA, EachEpochCarriesOnlyTheFiguresItSent)
{
    const struct {
        std::vector<std::string> kinds;
        bool gst, gsa;
    } epochs[] = {
        {{"GGA", "GSA", "GST"}, true, true},
        {{"GGA", "GSA"}, false, true},
        {{"GGA"}, false, false},
        {{"GGA", "GSA", "GST"}, true, true},
        {{"GGA", "GST"}, true, false},
        {{"GGA", "GSA"}, false, true},
    };
    Direct d;
    for (int s = 0; s < static_cast<int>(std::size(epochs)); ++s)
        for (const std::string& kind : epochs[s].kinds)
            d.Feed(EpochSentence(kind, s));
    // The last epoch goes out when the next begins.
    d.Feed(EpochSentence("GGA", 9));
    ASSERT_EQ(d.epochs.size(), std::size(epochs));
    for (size_t k = 0; k < d.epochs.size(); ++k) {
        SCOPED_TRACE("epoch " + std::to_string(k));
        const G2Data& e = d.epochs[k];
        const double s = static_cast<double>(k);
        const G2DataPosGeod& p = e.position.position;
        if (epochs[k].gsa) {
            EXPECT_EQ(e.satellites.satellitesUsed, 5 + static_cast<int>(k));
            EXPECT_NEAR(e.satellites.pdop, 1.1 + 0.1 * s, 1e-12);
            EXPECT_NEAR(e.satellites.vdop, 1.5, 1e-12);
        } else {
            EXPECT_EQ(e.satellites.satellitesUsed, 12) << "the position sentence's own count";
            EXPECT_EQ(e.satellites.pdop, 0.0) << "no PDOP sent";
            EXPECT_EQ(e.satellites.vdop, 0.0) << "no VDOP sent";
        }
        EXPECT_NEAR(e.satellites.hdop, 0.9, 1e-12);
        if (epochs[k].gst) {
            EXPECT_EQ(e.position.precisionReported, 1);
            EXPECT_NEAR(p.sdNorth, 0.010 + 0.001 * s, 1e-12);
            EXPECT_NEAR(p.sdEast, 0.011 + 0.001 * s, 1e-12);
            EXPECT_NEAR(p.sdHeight, 0.020 + 0.001 * s, 1e-12);
        } else {
            EXPECT_EQ(e.position.precisionReported, 0) << "an estimate is not shown";
            EXPECT_NEAR(p.sdNorth, 0.9 * 0.01, 1e-12);
            EXPECT_NEAR(p.sdEast, 0.9 * 0.01, 1e-12);
            EXPECT_NEAR(p.sdHeight, (epochs[k].gsa ? 1.5 : 0.9) * 0.01, 1e-12);
        }
    }

    // A connect: nothing shown stands for the next receiver.
    d.fixture.driver.ClearFigures();
    G2Data cleared = d.Published();
    EXPECT_EQ(cleared.position.solutionType, 2u);
    EXPECT_EQ(cleared.satellites.pdop, 0.0);
    EXPECT_EQ(cleared.satellites.satellitesUsed, 0);
    EXPECT_EQ(cleared.position.position.sdNorth, 0.0);
    EXPECT_EQ(cleared.position.precisionReported, 0);
    const size_t before = d.epochs.size();
    for (int s = 20; s < 23; ++s)
        d.Feed(Sentence("GPGGA,1200" + std::to_string(s) +
                        ".00,3541.14930000,N,13945.39940000,E,4,07,1.4,40.100,M,36.700,M,1.0,0031"));
    ASSERT_EQ(d.epochs.size(), before + 3) << "the first when the second begins, then each as it comes";
    for (size_t k = before; k < d.epochs.size(); ++k) {
        const G2Data& e = d.epochs[k];
        EXPECT_EQ(e.satellites.pdop, 0.0) << "no PDOP of the stream before";
        EXPECT_EQ(e.satellites.satellitesUsed, 7);
        EXPECT_EQ(e.position.precisionReported, 0) << "no precision of the stream before";
        EXPECT_NEAR(e.position.position.sdNorth, 1.4 * 0.01, 1e-12);
    }
}

// A receiver at 10 Hz that sends its deviations (GST) on every fifth epoch
// only, after the epoch's other sentences: every epoch is published once,
// with its own position and its own figures; a GST epoch's deviations are
// its own and shown, the others carry the dilution's estimate, not shown.
TEST(G2NMEA, DeviationsOnEveryFifthEpochGoWithTheirOwnEpoch)
{
    Direct d;
    constexpr int kEpochs = 40;
    auto time = [](int k) {
        char t[16];
        std::snprintf(t, sizeof t, "1200%02d.%02d", k / 10, (k % 10) * 10);
        return std::string(t);
    };
    auto minutes = [](int k) { return 7.038 + 0.00001 * k; };
    char b[200];
    for (int k = 0; k <= kEpochs; ++k) {
        std::snprintf(b, sizeof b, "GNGGA,%s,48%011.8f,N,01131.00000000,E,4,12,0.9,545.400,M,46.900,M,1.0,0031",
                      time(k).c_str(), minutes(k));
        d.Feed(Sentence(b));
        if (k == kEpochs)
            break;  // it only ends the epoch before
        d.Feed(Sentence("GNGSA,A,3,01,02,03,04,05,06,07,08,,,,,1.6,0.9,1.5"));
        std::snprintf(b, sizeof b, "GNRMC,%s,A,4807.038,N,01131.000,E,0.1,84.4,230324,003.1,W", time(k).c_str());
        d.Feed(Sentence(b));
        if (k % 5 == 0) {
            std::snprintf(b, sizeof b, "GNGST,%s,0.5,0.02,0.01,45.0,%.3f,%.3f,%.3f", time(k).c_str(), 0.010 + 0.001 * k,
                          0.011 + 0.001 * k, 0.020 + 0.001 * k);
            d.Feed(Sentence(b));
        }
    }
    ASSERT_EQ(d.epochs.size(), static_cast<size_t>(kEpochs));
    for (int k = 0; k < kEpochs; ++k) {
        SCOPED_TRACE("epoch " + std::to_string(k));
        const G2Data& e = d.epochs[static_cast<size_t>(k)];
        const G2DataPosGeod& p = e.position.position;
        EXPECT_NEAR(p.latitude, 48.0 + minutes(k) / 60.0, 1e-11);
        if (k % 5 == 0) {
            EXPECT_EQ(e.position.precisionReported, 1);
            EXPECT_NEAR(p.sdNorth, 0.010 + 0.001 * k, 1e-12);
            EXPECT_NEAR(p.sdEast, 0.011 + 0.001 * k, 1e-12);
            EXPECT_NEAR(p.sdHeight, 0.020 + 0.001 * k, 1e-12);
        } else {
            EXPECT_EQ(e.position.precisionReported, 0);
            EXPECT_NEAR(p.sdNorth, 0.9 * 0.01, 1e-12);
            EXPECT_NEAR(p.sdHeight, 1.5 * 0.01, 1e-12);
        }
    }
}

// An epoch whose GGA was refused (a bad checksum) has no position of its
// own: what is shown is its dilutions beside no position, never the epoch
// before's position beside them, and it is not handed on as an epoch.
TEST(G2NMEA, AnEpochWithoutItsPositionShowsNoneBesideItsOwnFigures)
{
    Direct d;
    d.Feed(EpochSentence("GGA", 1));
    d.Feed(EpochSentence("GSA", 1));
    std::string bad = EpochSentence("GGA", 2);
    bad[bad.size() - 3] = bad[bad.size() - 3] == '0' ? '1' : '0';  // the checksum's last digit
    d.Feed(bad);
    d.Feed(EpochSentence("GSA", 2));
    d.Feed(EpochSentence("RMC", 2));
    d.Feed(EpochSentence("GGA", 3));
    ASSERT_EQ(d.epochs.size(), 1u) << "the epoch without its position is no epoch";
    EXPECT_EQ(d.epochs[0].position.solutionType, 0x8000u);
    EXPECT_NEAR(d.epochs[0].satellites.pdop, 1.1 + 0.1 * 1, 1e-12) << "epoch 1 keeps its own PDOP";
    Direct e;
    e.Feed(EpochSentence("GGA", 1));
    e.Feed(EpochSentence("GSA", 1));
    e.Feed(bad);
    e.Feed(EpochSentence("GSA", 2));
    e.Feed(EpochSentence("RMC", 2));
    e.Feed(EpochSentence("ZDA", 3));  // the next epoch begins: epoch 2 goes out whole
    const G2Data shown = e.Published();
    EXPECT_EQ(shown.position.solutionType, 2u) << "epoch 2 shows no position";
    EXPECT_NEAR(shown.satellites.pdop, 1.1 + 0.1 * 2, 1e-12) << "beside its own PDOP";
}

TEST(G2NMEA, HostileLinesStoreNothing)
{
    // Every hostile line carries another position; none may reach the record.
    const std::string good = Sentence(kGga);
    const std::string other = "GPGGA,123520.00,1000.00000000,S,02000.00000000,W,4,08,0.9,10.000,M,1.000,M,1.0,0031";
    const std::vector<std::string> hostile = {
        BadChecksum(other),
        Truncated(Sentence(other), 40),
        Truncated(Sentence(other), Sentence(other).size() - 4),  // "*h" cut
        RunOn(Sentence(other), Sentence(other)),
        RunOn(NoChecksum(other), Sentence(other)),
        NoChecksum("GPGGA,123520.00,1000.00000000,S,02000.00000000,W,4,08,0.9,10.000,M,1.000,M,1.0"),
        Sentence("GPGGA,123520.00,10x0.00000000,S,02000.00000000,W,4,08,0.9,10.000,M,1.000,M,1.0,0031"),
        Sentence("GPGGA,123520.00,1060.00000000,S,02000.00000000,W,4,08,0.9,10.000,M,1.000,M,1.0,0031"),
        Sentence("GPGGA,123520.00,1000.00000000,,02000.00000000,W,4,08,0.9,10.000,M,1.000,M,1.0,0031"),
        Sentence("GPGGA,123520.00,1000.00000000,S,02000.00000000,Q,4,08,0.9,10.000,M,1.000,M,1.0,0031"),
        Sentence("GPGGA,993520.00,1000.00000000,S,02000.00000000,W,4,08,0.9,10.000,M,1.000,M,1.0,0031"),
        Sentence("GPGGA,123520.00,1000.00000000,S,02000.00000000,W,4,08,0.9,1e999,M,1.000,M,1.0,0031"),
        Sentence(other + ",extra"),
    };
    std::vector<std::string> lines = {good};
    lines.insert(lines.end(), hostile.begin(), hostile.end());
    for (Cut cut : kAllCuts) {
        for (const std::string& stream : {[&] {
                                              std::string s;
                                              for (const std::string& l : lines)
                                                  s += l;
                                              return s;
                                          }(),
                                          WithGarbageBetween(lines, 99)}) {
            int rejected = 0;
            const std::vector<ParsedFrame> frames = Decode(stream, cut, 17, &rejected);
            const std::vector<G2Data> ggas = GgaDecodes(frames);
            ASSERT_EQ(ggas.size(), 1u) << CutName(cut);
            EXPECT_GE(rejected, static_cast<int>(hostile.size())) << CutName(cut);
            for (const ParsedFrame& f : frames) {
                EXPECT_NEAR(f.work.position.position.latitude, 48.1173, 1e-9) << f.frame;
                if (f.frame != good.substr(0, good.size() - 2)) {
                    EXPECT_EQ(f.result, 0) << f.frame;  // completes no command
                }
            }
        }
    }
}

TEST(G2NMEA, SentenceRules)
{
    // Any talker of GGA, GST; GGA without a checksum when complete.
    for (const char* talker : {"GP", "GN", "GL", "GA", "GB"}) {
        Direct d;
        std::string gga = kGga;
        gga.replace(0, 2, talker);
        EXPECT_EQ(d.Feed(Sentence(gga)), 1) << talker;
        EXPECT_NEAR(d.Decoded().position.position.latitude, 48.1173, 1e-12) << talker;
        EXPECT_EQ(d.Decoded().position.solutionType, 0x8000u);
        EXPECT_EQ(d.fixture.driver.ReplySeen(), 1);
    }
    {
        Direct d;
        EXPECT_EQ(d.Feed(NoChecksum(kGga)), 1);
        EXPECT_NEAR(d.Decoded().position.position.longitude, 11.516666666666667, 1e-12);
        EXPECT_EQ(d.Feed(Sentence("PKVXX,1,2")), 0);
        EXPECT_EQ(d.fixture.driver.RejectedFrames(), 0);
    }
    // Quality 4, HDOP 0.9, no GST: 0.009 m, the height's too while its epoch
    // has no VDOP; the epoch's GST gives its own deviations, and the next
    // epoch without one is weighted by its own dilution again, never by the
    // GST or the VDOP of the epoch before.
    {
        Direct d;
        d.Feed(Sentence(kGga));
        EXPECT_NEAR(d.Decoded().position.position.sdNorth, 0.009, 1e-12);
        EXPECT_NEAR(d.Decoded().position.position.sdHeight, 0.009, 1e-12);
        d.Feed(Sentence("GPGSA,A,3,05,12,20,,,,,,,,,,1.8,0.9,1.5"));
        EXPECT_EQ(d.Feed(Sentence("GLGST,123519.00,0.5,0.02,0.01,45.0,0.021,0.022,0.023")), 1);
        EXPECT_NEAR(d.Decoded().position.position.sdNorth, 0.021, 1e-12);
        EXPECT_NEAR(d.Decoded().position.position.sdEast, 0.022, 1e-12);
        EXPECT_NEAR(d.Decoded().position.position.sdHeight, 0.023, 1e-12);
        d.Feed(Sentence(kGga));
        ASSERT_EQ(d.epochs.size(), 1u);
        EXPECT_NEAR(d.epochs[0].position.position.sdHeight, 0.023, 1e-12);
        EXPECT_EQ(d.epochs[0].position.precisionReported, 1);
        EXPECT_NEAR(d.Decoded().position.position.sdNorth, 0.009, 1e-12);
        EXPECT_NEAR(d.Decoded().position.position.sdHeight, 0.009, 1e-12);
        EXPECT_EQ(d.Decoded().position.precisionReported, 0);
    }
    // ZDA 5 March 2024 dates the next GGA; RMC's date likewise.
    {
        Direct d;
        EXPECT_EQ(d.Feed(Sentence("GPZDA,101010.00,5,3,2024,00,00")), 1);
        d.Feed(Sentence(kGga));
        EXPECT_NEAR(d.Decoded().position.time, *FrameworkDateTime(2024, 3, 5, 12, 35, 19), 1e-9);
        EXPECT_EQ(d.Feed(Sentence("GNRMC,123519.00,A,4807.038,N,01131.000,E,10.0,84.4,230324,003.1,W")), 1);
        d.Feed(Sentence(kGga));
        EXPECT_NEAR(d.Decoded().position.time, *FrameworkDateTime(2024, 3, 23, 12, 35, 19), 1e-9);
        EXPECT_NEAR(d.Decoded().position.speed, 10.0 * 0.5144444444444445, 1e-12);
        EXPECT_NEAR(d.Decoded().position.course, 84.4, 1e-12);
        EXPECT_EQ(d.Feed(Sentence("GPVTG,054.7,T,034.4,M,005.5,N,010.2,K")), 1);
        EXPECT_NEAR(d.Decoded().position.speed, 10.2 / 3.6, 1e-12);
    }
    // Before any date the clock's UTC date.
    {
        Direct d;
        d.Feed(Sentence(kGga));
        SYSTEMTIME now{};
        ::GetSystemTime(&now);
        const double today = *FrameworkDateTime(now.wYear, now.wMonth, now.wDay, 0, 0, 0);
        EXPECT_NEAR(std::floor(d.Decoded().position.time), today, 1.0);
    }
    // The baseline of "$PASHR,VEC": rover minus reference, as sent.
    {
        Direct d;
        EXPECT_EQ(d.Feed(Sentence("PASHR,VEC,0,12,0031,1.5,-2.5,3.25,1,2,3,4,5,6,0,0")), 1);
        const G2DataPosition p = d.Decoded().position;
        EXPECT_EQ(p.vector[0], 1.5);
        EXPECT_EQ(p.vector[1], -2.5);
        EXPECT_EQ(p.vector[2], 3.25);
        const double m[9] = {1, 4, 5, 4, 2, 6, 5, 6, 3};
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(p.covariance[i], m[i]) << i;
    }
}

TEST(G2NMEA, HeightIsReducedByTheAntennaToTheL1Centre)
{
    Direct d;
    d.fixture.profiles.GetActiveProfile().Antenna.Height = 1.8;
    d.Feed(Sentence("GPGGA,123519.00,4807.038,N,01131.000,E,4,08,0.9,100.0,M,20.0,M,1.0,0031"));
    EXPECT_NEAR(d.Decoded().position.position.height, 118.2, 1e-9);
    EXPECT_NEAR(d.Decoded().position.antennaHeight, 1.8, 1e-12);
    // No altitude: the height stays, not reduced a second time.
    d.Feed(Sentence("GPGGA,123520.00,4807.038,N,01131.000,E,4,08,0.9,,M,,M,1.0,0031"));
    EXPECT_NEAR(d.Decoded().position.position.height, 118.2, 1e-9);
}

TEST(G2NMEA, Operations)
{
    Direct d;
    G2NMEA& driver = d.fixture.driver;
    EXPECT_EQ(driver.GetLinkInfoItems(), 36);
    EXPECT_EQ(driver.SetAntenna(), 1);
    EXPECT_EQ(driver.SetDynamics(), 1);
    EXPECT_EQ(driver.PowerOff(1), 0);  // outputs cannot be stopped
    d.fixture.host.instrumentType = 32;
    EXPECT_EQ(driver.SupportsCorrections(), 0);
    d.fixture.host.instrumentType = 4;
    EXPECT_EQ(driver.SupportsCorrections(), 1);
    // Without internet corrections nothing is started.
    d.fixture.profiles.GetActiveProfile().Correction.Mode = 8;
    int values[7] = {};
    EXPECT_EQ(driver.StartCorrections(1, 0, values), 0);
    EXPECT_EQ(driver.RequestSourcetable(0), 1);
    EXPECT_EQ(driver.ConnectModemToCaster("MOUNT", 0, 0), 1);
    EXPECT_EQ(driver.StopCorrections(), 1);
    EXPECT_EQ(driver.GetCorrectionState(), 0);
}

// The caster lists its table, then refuses the password at the mount
// point: the task fails, and no corrections are said to run, so that the
// correction link offers Start again, not Stop.
TEST(G2NMEA, ARefusedPasswordLeavesNoCorrectionsRunning)
{
    const std::string table = "SOURCETABLE 200 OK\r\n\r\nSTR;MOUNT;Id;RTCM 3;1004;2;GPS;NET;AUS;-33.5;151.2;1;0;gen;"
                              "none;B;N;9600;\r\nENDSOURCETABLE\r\n";
    ScriptedCaster caster(
        {{ScriptedCaster::Read(), ScriptedCaster::Send(table)},
         {ScriptedCaster::Read(),
          ScriptedCaster::Send("HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"x\"\r\n\r\n")}});
    Direct d;
    structProfileG2& p = d.fixture.profiles.GetActiveProfile();
    p.Correction.Mode = 1024;
    p.Internet.Mode = 8;
    p.Internet.DataPort = 0;
    std::snprintf(p.NTRIP.IPAddress, sizeof p.NTRIP.IPAddress, "127.0.0.1");
    p.NTRIP.Port = caster.Port();
    std::snprintf(p.NTRIP.Username, sizeof p.NTRIP.Username, "user");
    std::snprintf(p.NTRIP.Password, sizeof p.NTRIP.Password, "wrong");
    G2NMEA& driver = d.fixture.driver;
    driver.GetInternet().SetRetryPause(0);
    driver.SetCorrectionArguments(1, 0);
    ASSERT_EQ(driver.RunTask(2, CString()), 1);
    ASSERT_EQ(driver.GetSourcetable().GetCount(), 1);
    driver.SetProfileMountpoint("MOUNT", 2, 0);
    EXPECT_EQ(driver.RunTask(6, CString()), 0);
    EXPECT_EQ(driver.GetCorrectionState(), 0);
    EXPECT_EQ(caster.Accepted(), 2);
}

TEST(G2NMEA, IdentifiesByAnySentence)
{
    Bench bench;
    ASSERT_TRUE(bench.Open());
    const size_t before = bench.fixture.env.Pauses().size();
    EXPECT_EQ(bench.fixture.driver.Identify(), 0);  // ten pauses, no sentence
    EXPECT_EQ(bench.fixture.env.Pauses().size(), before + 10);
    bench.Replay(Sentence("GPZDA,101010.00,05,03,2024,00,00"), Cut::Whole);
    ASSERT_TRUE(bench.Drain());
    EXPECT_EQ(bench.fixture.driver.Identify(), 1);
    EXPECT_EQ(bench.fixture.driver.Initialize(), 1);
    EXPECT_EQ(bench.fixture.driver.GetPort().GetInactivityPeriod(), 5);
    EXPECT_TRUE(bench.fixture.device.Received().empty()) << "a listener never sends";
}

// Real captures against the independent decode in their ".chk" files: every
// GGA that the decode turned into a 3D position, to 1e-9 degrees and 1 mm.
TEST(G2NMEA, RealCapturesMatchTheirIndependentDecode)
{
    int compared = 0;
    for (const char* name : {"nmea-rtk.log", "nmea-fuzzy-cases.log", "ublox-f9p-hpnmea.log", "unicore-um621.log"}) {
        std::string log, check;
        if (!ReadCapture(name, log) || !ReadCapture(std::string(name) + ".chk", check, false)) {
            std::printf("capture %s or its decode is not present; skipped\n", name);
            continue;
        }
        // Expected position per GGA line.
        std::map<std::string, std::string> expected;
        for (const DecodedLine& l : ReadDecode(check)) {
            if (l.line.size() < 7 || l.line.compare(3, 3, "GGA") != 0)
                continue;
            for (const std::string& r : l.reports)
                if (r.find("\"class\":\"TPV\"") != std::string::npos && r.find("\"lat\"") != std::string::npos &&
                    r.find("\"mode\":3") != std::string::npos)
                    expected[l.line] = r;
        }
        ASSERT_FALSE(expected.empty()) << name;
        std::vector<std::vector<G2Data>> perCut;
        for (Cut cut : kAllCuts) {
            const std::vector<ParsedFrame> frames = Decode(log, cut, 23);
            std::vector<G2Data> mine;
            std::set<std::string> found;
            for (const ParsedFrame& f : frames) {
                auto it = expected.find(f.frame);
                if (it == expected.end())
                    continue;
                ASSERT_EQ(f.result, 1) << name << ": " << f.frame;
                mine.push_back(f.work);
                found.insert(f.frame);
                double lat = 0, lon = 0, msl = 0;
                ASSERT_TRUE(JsonNumber(it->second, "lat", lat) && JsonNumber(it->second, "lon", lon));
                EXPECT_NEAR(f.work.position.position.latitude, lat, 1e-9) << name << ": " << f.frame;
                EXPECT_NEAR(f.work.position.position.longitude, lon, 1e-9) << name << ": " << f.frame;
                // The height is the sentence's own: altitude plus the geoid
                // separation it carries (none: the decoder's model is not ours).
                double separation = 0.0;
                G2Base::GetFieldDouble(CString(f.frame.c_str()), 12, separation);
                if (JsonNumber(it->second, "altMSL", msl)) {
                    EXPECT_NEAR(f.work.position.position.height, msl + separation, 1e-3) << name << ": " << f.frame;
                }
                // The time of day to the decoder's millisecond: a 10 Hz
                // receiver's epochs keep their tenths.
                std::string iso;
                if (JsonText(it->second, "time", iso) && iso.size() > 19) {
                    int h = 0, mi = 0;
                    double sec = 0.0;
                    ASSERT_EQ(std::sscanf(iso.c_str() + 11, "%d:%d:%lf", &h, &mi, &sec), 3) << iso;
                    const double day = std::floor(f.work.position.time);
                    EXPECT_NEAR((f.work.position.time - day) * 86400.0, h * 3600.0 + mi * 60.0 + sec, 1e-4)
                        << name << ": " << f.frame;
                }
                ++compared;
            }
            EXPECT_EQ(found.size(), expected.size()) << name << " under " << CutName(cut);
            perCut.push_back(mine);
        }
        for (size_t c = 1; c < perCut.size(); ++c) {
            ASSERT_EQ(perCut[c].size(), perCut[0].size()) << name;
            for (size_t i = 0; i < perCut[0].size(); ++i)
                EXPECT_EQ(perCut[c][i].position.position.latitude, perCut[0][i].position.position.latitude);
        }
    }
    if (compared == 0)
        KV_MATERIAL_SKIP("no capture under " << CaptureFolder());
}

namespace {

// gpsdecode's decode of a log (each line echoed before the reports it made
// of it) into json; the command's status, 0 when it ran.
int Gpsdecode(const std::string& log, std::string& json)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kv_nmea_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        std::ofstream out(dir / "log.nmea", std::ios::binary);
        out << log;
    }
    const std::string command = "gpsdecode -v -j < '" + (dir / "log.nmea").string() + "' > '" +
                                (dir / "decode.json").string() + "' 2>/dev/null";
    const int rc = std::system(command.c_str());
    {
        std::ifstream in(dir / "decode.json");
        std::stringstream ss;
        ss << in.rdbuf();
        json = ss.str();
    }
    std::filesystem::remove_all(dir);
    return rc;
}

// A decoder's view of a satellite (gpsd's gnssid and svid) for a satellite
// of our lists; gnssid -1 for a system the decoder has no number for.
std::pair<int, int> DecoderKey(const G2DataSatellite& sat)
{
    switch (sat.system) {
    case 2: return {0, sat.id};
    case 32: return {1, sat.id};
    case 8: return {2, sat.id};
    case 16: return {3, sat.id};
    case 4: return {6, sat.id - 64};
    default: return {-1, sat.id};
    }
}

// The satellites of a decoder's SKY report: used or not, by (gnssid, svid).
std::map<std::pair<int, int>, bool> SkySatellites(const std::string& report)
{
    std::map<std::pair<int, int>, bool> out;
    for (size_t at = report.find("{\"PRN\""); at != std::string::npos; at = report.find("{\"PRN\"", at + 1)) {
        const std::string entry = report.substr(at, report.find('}', at) - at);
        double gnssid = 0, svid = 0;
        if (!JsonNumber(entry, "gnssid", gnssid) || !JsonNumber(entry, "svid", svid))
            continue;
        bool& used = out[{static_cast<int>(gnssid), static_cast<int>(svid)}];
        used = used || entry.find("\"used\":true") != std::string::npos;
    }
    return out;
}

// The satellite numbers a GSA sentence lists (fields 4 to 15).
int GsaCount(const std::string& line)
{
    int count = 0, field = 1;
    size_t start = 0;
    for (size_t i = 0; i <= line.size(); ++i)
        if (i == line.size() || line[i] == ',' || line[i] == '*') {
            if (field >= 4 && field <= 15 && i > start)
                ++count;
            ++field;
            start = i + 1;
        }
    return count;
}

bool IsKind(const std::string& line, const char* kind) { return line.size() > 6 && line.compare(3, 3, kind) == 0; }

}  // namespace

// A receiver of several systems sends one GSA per system in each epoch, and
// its satellite numbers repeat across systems (GPS 13 is not Galileo 13).
// Every epoch's used satellites are those of all its GSA sentences, counted
// together, and each marks only its own system's satellite: the satellite
// lists match gpsdecode's decode of the real captures, satellite by
// satellite, at the end of every epoch.
TEST(G2NMEA, SatellitesUsedOfEverySystemMatchGpsdecode)
{
    int epochs = 0;
    for (const char* name : {"ublox-f9p-hpnmea.log", "beidou-gb.log"}) {
        std::string log;
        if (!ReadCapture(name, log)) {
            std::printf("capture %s is not present; skipped\n", name);
            continue;
        }
        std::string json;
        ASSERT_EQ(Gpsdecode(log, json), 0) << "gpsdecode (gpsd-clients) is needed: scripts/install-deps.sh installs it";
        const std::vector<DecodedLine> decode = ReadDecode(json);

        Direct d;
        std::vector<G2Data> after;
        for (const DecodedLine& line : decode) {
            d.Feed(line.line);
            after.push_back(d.Decoded());
        }
        // An epoch ends with the last GSV before the next epoch's GSA.
        std::string sky;
        int gsaCount = 0, lastGsv = -1;
        bool inGsa = false;
        auto compare = [&](int at) {
            SCOPED_TRACE(std::string(name) + " at " + decode[static_cast<size_t>(at)].line);
            const G2DataSatelliteList& ours = after[static_cast<size_t>(at)].satellites;
            EXPECT_EQ(ours.satellitesUsed, gsaCount) << "every system's used satellites counted together";
            const auto theirs = SkySatellites(sky);
            ASSERT_FALSE(theirs.empty());
            int usedBoth = 0;
            std::set<int> systems;
            for (const G2DataSatellite& sat : ours.entries) {
                const auto key = DecoderKey(sat);
                if (key.first < 0)
                    continue;
                systems.insert(key.first);
                const auto it = theirs.find(key);
                ASSERT_NE(it, theirs.end()) << sat.system << "/" << sat.id;
                EXPECT_EQ(sat.used != 0, it->second) << sat.system << "/" << sat.id;
                usedBoth += sat.used != 0 && it->second ? 1 : 0;
            }
            // The decoder keeps a system's satellites from an earlier epoch
            // when this one sent none of its sentences: only the systems in
            // view this epoch are compared.
            int usedTheirs = 0;
            for (const auto& [key, used] : theirs)
                usedTheirs += used && systems.count(key.first) ? 1 : 0;
            EXPECT_EQ(usedBoth, usedTheirs) << "a satellite the decoder has used is used in ours";
            ++epochs;
        };
        std::string latest;
        for (int i = 0; i < static_cast<int>(decode.size()); ++i) {
            const std::string& line = decode[static_cast<size_t>(i)].line;
            for (const std::string& report : decode[static_cast<size_t>(i)].reports)
                if (report.find("\"class\":\"SKY\"") != std::string::npos)
                    latest = report;
            if (IsKind(line, "GSA")) {
                if (!inGsa && lastGsv >= 0 && !sky.empty())
                    compare(lastGsv);
                if (!inGsa)
                    gsaCount = 0;
                inGsa = true;
                gsaCount += GsaCount(line);
            } else if (IsKind(line, "GSV")) {
                inGsa = false;
                // Compared where a group is whole: a receiver may cut the
                // last group of an epoch short.
                int total = 0, number = 0;
                if (std::sscanf(line.c_str() + 7, "%d,%d", &total, &number) == 2 && total == number) {
                    lastGsv = i;
                    sky = latest;
                }
            }
        }
    }
    if (epochs == 0)
        KV_MATERIAL_SKIP("no capture under " << CaptureFolder());
    EXPECT_GE(epochs, 10);
}

// One count of satellites used per epoch, its own: each epoch published with
// its notice carries the size of the GSA set that follows its position
// sentence (all systems together), however the count changes from one epoch
// to the next; and what the driver publishes after any sentence is always a
// whole set, never one being read, nor the position sentence's own field,
// which one of these receivers caps at 12 while it uses 31.
TEST(G2NMEA, EachEpochCarriesItsOwnCountOfSatellitesUsed)
{
    int checked = 0;
    for (const char* name : {"ublox-f9p-hpnmea.log", "unicore-um621.log"}) {
        std::string log;
        if (!ReadCapture(name, log)) {
            std::printf("capture %s is not present; skipped\n", name);
            continue;
        }
        std::vector<std::string> lines;
        std::istringstream in(log);
        for (std::string line; std::getline(in, line);) {
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
                line.pop_back();
            if (!line.empty() && line[0] == '$')
                lines.push_back(line);
        }
        // Each position's own count: the GSA run after it, before the next
        // position.
        std::vector<int> own;
        std::set<int> wholeSets, ggaFields;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (!IsKind(lines[i], "GGA"))
                continue;
            int field = -1;
            G2Base::GetFieldInt(CString(lines[i].c_str()), 8, field);
            ggaFields.insert(field);
            int count = -1;
            for (size_t k = i + 1; k < lines.size() && !IsKind(lines[k], "GGA"); ++k) {
                if (IsKind(lines[k], "GSA"))
                    count = (count < 0 ? 0 : count) + GsaCount(lines[k]);
                else if (count >= 0)
                    break;
            }
            own.push_back(count);
            if (count >= 0)
                wholeSets.insert(count);
        }
        Direct d;
        for (const std::string& line : lines) {
            d.Feed(line);
            SCOPED_TRACE(std::string(name) + ": " + line);
            if (!d.epochs.empty())
                EXPECT_EQ(wholeSets.count(d.Published().satellites.satellitesUsed), 1u)
                    << d.Published().satellites.satellitesUsed << " is no whole set";
        }
        SCOPED_TRACE(name);
        // Every epoch but the last is published by the next one's start at
        // the latest.
        ASSERT_GE(d.epochs.size() + 1, own.size());
        std::set<int> published;
        for (size_t k = 0; k < d.epochs.size() && k < own.size(); ++k) {
            if (own[k] < 0)
                continue;
            EXPECT_EQ(d.epochs[k].satellites.satellitesUsed, own[k]) << "epoch " << k;
            published.insert(d.epochs[k].satellites.satellitesUsed);
            ++checked;
        }
        if (std::string(name) == "ublox-f9p-hpnmea.log") {
            EXPECT_EQ(ggaFields, std::set<int>{12}) << "the capture's own position field";
            EXPECT_EQ(published, std::set<int>{31}) << "12 + 7 + 7 + 5 used in every epoch";
        } else {
            EXPECT_GT(published.size(), 3u) << "the count changes from epoch to epoch";
        }
    }
    if (checked == 0)
        KV_MATERIAL_SKIP("no capture under " << CaptureFolder());
}

// The generated log through gpsdecode, which echoes each line (-v) before
// the reports it made of it: positions per fix time, and the dilutions and
// satellites of each complete satellite cycle. The oracle is part of the test
// set-up (scripts/install-deps.sh), so its absence is a failure.
TEST(G2NMEA, GeneratedLogMatchesGpsdecode)
{
    NmeaLogGenerator generator(8, "GN");
    const std::string log = generator.Log(30);
    std::string json;
    ASSERT_EQ(Gpsdecode(log, json), 0) << "gpsdecode (gpsd-clients) is needed: scripts/install-deps.sh installs it";

    const std::vector<ParsedFrame> frames = Decode(log, Cut::Random, 31);
    const std::vector<DecodedLine> decode = ReadDecode(json);
    ASSERT_EQ(decode.size(), frames.size());
    std::map<long long, G2Data> byTime;
    for (const ParsedFrame& f : frames)
        if (f.frame.compare(3, 3, "GGA") == 0)
            byTime[std::llround(f.work.position.time * 86400.0)] = f.work;
    int positions = 0, skies = 0;
    for (size_t i = 0; i < decode.size(); ++i) {
        ASSERT_EQ(decode[i].line, frames[i].frame);
        for (const std::string& report : decode[i].reports) {
            std::string time;
            double lat = 0, lon = 0, hae = 0, mode = 0;
            if (report.find("\"class\":\"TPV\"") != std::string::npos && JsonText(report, "time", time) &&
                JsonNumber(report, "mode", mode) && mode == 3 && JsonNumber(report, "lat", lat) &&
                JsonNumber(report, "lon", lon)) {
                const auto it = byTime.find(std::llround(IsoDate(time) * 86400.0));
                ASSERT_NE(it, byTime.end()) << report;
                EXPECT_NEAR(it->second.position.position.latitude, lat, 1e-9) << report;
                EXPECT_NEAR(it->second.position.position.longitude, lon, 1e-9) << report;
                if (JsonNumber(report, "altHAE", hae)) {
                    EXPECT_NEAR(it->second.position.position.height, hae, 1e-3) << report;
                }
                ++positions;
            }
            double pdop = 0, hdop = 0, vdop = 0, seen = 0, used = 0;
            if (report.find("\"class\":\"SKY\"") != std::string::npos && JsonNumber(report, "pdop", pdop) &&
                JsonNumber(report, "hdop", hdop) && JsonNumber(report, "vdop", vdop) &&
                JsonNumber(report, "nSat", seen) && JsonNumber(report, "uSat", used)) {
                const G2DataSatelliteList& sats = frames[i].work.satellites;
                EXPECT_NEAR(sats.pdop, pdop, 1e-9) << decode[i].line;
                EXPECT_NEAR(sats.hdop, hdop, 1e-9) << decode[i].line;
                EXPECT_NEAR(sats.vdop, vdop, 1e-9) << decode[i].line;
                ASSERT_EQ(static_cast<double>(sats.entries.size()), seen) << decode[i].line;
                int ourUsed = 0;
                for (const G2DataSatellite& sat : sats.entries) {
                    ourUsed += sat.used ? 1 : 0;
                    // Each satellite as the decoder lists it.
                    const std::string key = "{\"PRN\":" + std::to_string(sat.id) + ",";
                    const size_t at = report.find(key);
                    ASSERT_NE(at, std::string::npos) << sat.id;
                    const std::string entry = report.substr(at, report.find('}', at) - at);
                    double el = 0, az = 0, ss = 0;
                    ASSERT_TRUE(JsonNumber(entry, "el", el) && JsonNumber(entry, "az", az) && JsonNumber(entry, "ss", ss));
                    EXPECT_EQ(sat.elevation, el) << sat.id;
                    EXPECT_EQ(sat.azimuth, az) << sat.id;
                    EXPECT_EQ(sat.snr[0], ss) << sat.id;
                    EXPECT_EQ(sat.used != 0, entry.find("\"used\":true") != std::string::npos) << sat.id;
                }
                EXPECT_EQ(ourUsed, static_cast<int>(used));
                ++skies;
            }
        }
    }
    EXPECT_GE(positions, 20);
    EXPECT_GE(skies, 20);
}
