// The two Hemisphere drivers: a real capture and a generated log through the
// first generation under the three cuts against gpsd's decode and the log's
// truth; "$BIN" block 1 good, damaged and hostile; the replies, relayed
// replies and satellite cycles of the second generation; operations against
// a scripted receiver; and the base-query thread joined on delete.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <thread>
#include <unistd.h>

#include "ReceiverBench.h"
#include "app/gnss/G2Profile.h"
#include "app/gnss/drivers/G2Hemisphere.h"
#include "app/gnss/drivers/G2Hemisphere2.h"
#include "app/gnss/drivers/NmeaDateTime.h"
#include "app/totalstation/GPSSerial.h"
#include "TestMaterial.h"

using namespace kvtest;

namespace {

// Makes the protected model code settable, so a test can put the driver into the branch for one
// receiver model without first playing an identification exchange. SetModel has to run before the
// operation under test, since nothing is sent or parsed when the code changes.
class Hemisphere2 : public G2Hemisphere2 {
public:
    using G2Hemisphere2::G2Hemisphere2;
    void SetModel(int code) { m_modelCode = code; }
};

template <class Driver>
void PlainAntenna(DriverFixture<RecordingDriver<Driver>>& fixture, double height)
{
    structProfileG2& p = fixture.profiles.GetActiveProfile();
    p.Antenna.Model = 100;
    p.Antenna.ModelOffset = 0;
    p.Antenna.Height = height;
}

// The frames of a stream parsed by the first generation, cut as asked.
std::vector<ParsedFrame> Decode1(const std::string& stream, Cut cut, int* rejected = nullptr)
{
    // A new bench for each call, so that no position, date or rejected count from an earlier cut
    // can leak into the next one.
    ReceiverBench<G2Hemisphere> bench;
    PlainAntenna(bench.fixture, 0.0);
    EXPECT_TRUE(bench.Open());
    bench.Replay(stream, cut, 29);
    // The function returns a value, and a gtest ASSERT only compiles in a void function. A failed
    // drain is therefore recorded, and the frames parsed so far still go back to the caller.
    EXPECT_TRUE(bench.Drain()) << CutName(cut);
    if (rejected)
        *rejected = bench.fixture.driver.RejectedFrames();
    return bench.Frames();
}

// Turns an ISO time into a date number counted in days. FrameworkDateTime takes whole seconds, so
// the fraction is split off and added back as a part of a day: 05.5 s becomes second 5 plus 0.5 /
// 86400. The scan stops at a trailing Z.
double IsoDate(const std::string& iso)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    double s = 0.0;
    std::sscanf(iso.c_str(), "%d-%d-%dT%d:%d:%lf", &y, &mo, &d, &h, &mi, &s);
    const int whole = static_cast<int>(s);
    return *FrameworkDateTime(y, mo, d, h, mi, whole) + (s - whole) / 86400.0;
}

// A "$BIN" block 1 as the receiver sends it (little-endian, data sum, CR LF).
struct Block1 {
    // These defaults make a valid block. The latitude, longitude and height are exact in binary,
    // so they survive the trip through the bytes unchanged; the quarter second is there to show
    // what the driver does with a fraction.
    unsigned age = 0, used = 9, week = 2020, extendedAge = 0;
    double seconds = 345600.25, latitude = -33.5, longitude = 151.25;
    float height = 45.5f, north = 0.0f, east = 0.0f;
    // Builds the whole frame: "$BIN", a two-byte id, a two-byte length, the data, the two-byte sum
    // and CR LF. With 52 data bytes that is 4 + 2 + 2 + 52 + 2 + 2 = 64 bytes, and data byte n
    // lies at frame byte 8 + n. Another dataLength gives a frame whose length and sum still agree,
    // so only the unexpected length can get it dropped.
    std::string Bytes(int dataLength = 52) const
    {
        std::string d(static_cast<size_t>(dataLength), '\0');
        // A field that does not fit completely is left out instead of written past the end. With
        // 40 data bytes the east velocity at 36 to 39 still fits, and the extended age at 50 is
        // skipped. Bytes no field covers stay zero.
        auto put = [&](size_t at, const void* p, size_t n) {
            if (at + n <= d.size())
                std::memcpy(&d[at], p, n);
        };
        const unsigned char a = static_cast<unsigned char>(age), u = static_cast<unsigned char>(used);
        const std::uint16_t w = static_cast<std::uint16_t>(week), e = static_cast<std::uint16_t>(extendedAge);
        put(0, &a, 1);
        put(1, &u, 1);
        put(2, &w, 2);
        put(4, &seconds, 8);
        put(12, &latitude, 8);
        put(20, &longitude, 8);
        put(28, &height, 4);
        put(32, &north, 4);
        put(36, &east, 4);
        put(50, &e, 2);
        // The sum runs over the data bytes only, so a change to the id leaves it valid. Even 60
        // bytes of 255 add up to 15300, so the 16 bits do not wrap at the lengths used here.
        std::uint16_t sum = 0;
        for (unsigned char c : d)
            sum = static_cast<std::uint16_t>(sum + c);
        std::string f = "$BIN";
        const std::uint16_t id = 1, n = static_cast<std::uint16_t>(dataLength);
        // The numbers are copied in the memory order of the machine running the test, which gives
        // the receiver's byte order on a little-endian host.
        f.append(reinterpret_cast<const char*>(&id), 2);
        f.append(reinterpret_cast<const char*>(&n), 2);
        f += d;
        f.append(reinterpret_cast<const char*>(&sum), 2);
        return f + "\r\n";
    }
};

// The receiver's plain answer to a command: the bare prompt, or for the
// commands answered by name their named reply.
std::string Prompt(const std::string& q)
{
    // The reply repeats the first argument, which starts at position 6. "$JRTK,28,0" has its next
    // comma at 8 and becomes "$>JRTK,28,OK"; "$JRTK,17" has no further comma, so everything up to
    // the end is taken.
    if (q.rfind("$JRTK,", 0) == 0) {
        const size_t comma = q.find(',', 6);
        return "$>JRTK," + q.substr(6, comma == std::string::npos ? std::string::npos : comma - 6) + ",OK";
    }
    if (q.rfind("$JBAUD", 0) == 0)
        return "$>JBAUD,OK";
    return "$>";
}

// A second-generation driver with frames handed straight to its parser.
struct Direct2 {
    // Frames given to Feed skip the port, its framing and any waiting command, so each call must
    // carry exactly one complete frame. State builds up in the same driver from call to call,
    // which the tests of cycles and counters depend on.
    Direct2() { PlainAntenna(fixture, 0.0); }
    ParsedFrame Feed(const std::string& frame)
    {
        std::string s = frame;
        // Text frames are handed over without their line end. A binary block keeps every byte,
        // because its last bytes belong to the frame and its data may happen to contain CR or LF.
        if (s.rfind("$BIN", 0) != 0)
            while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
                s.pop_back();
        fixture.driver.HandleFrame(s.c_str(), static_cast<int>(s.size()));
        // The recorded frame carries the parser's result and the working data as it stood after
        // this frame, which can be ahead of what GetData returns.
        return fixture.driver.Frames().back();
    }
    // Reads what a user of the driver would see. During an unfinished satellite cycle this still
    // shows the former state, while the working data of the last frame already holds the new
    // satellites.
    G2Data Published()
    {
        G2Data d;
        fixture.driver.GetData(d);
        return d;
    }
    DriverFixture<RecordingDriver<Hemisphere2>> fixture;
};

// A scripted receiver: each request answered by answer (CR LF added), the
// bare prompt when it gives nothing.
template <class Driver>
struct Scripted {
    explicit Scripted(std::function<std::string(const std::string&)> answer)
        : responder(bench.fixture.device, std::move(answer))
    {
        bench.fixture.host.instrumentType = 4;
        PlainAntenna(bench.fixture, 0.0);
        // A constructor cannot use a gtest ASSERT, so a failed open is only recorded here and the
        // test body still runs.
        EXPECT_TRUE(bench.Open());
    }
    std::vector<std::string> Requests() { return bench.fixture.device.Requests(); }
    bool Sent(const std::string& command)
    {
        // Compares whole commands, not prefixes: "$JAPP" does not match "$JAPP,2". A test for an
        // absent command therefore rules out just that exact text.
        const auto r = Requests();
        return std::find(r.begin(), r.end(), command) != r.end();
    }
    int Count(const std::string& command)
    {
        const auto r = Requests();
        return static_cast<int>(std::count(r.begin(), r.end(), command));
    }
    // Commands written without a wait reach the receiver a little later.
    bool WaitCount(const std::string& command, int n)
    {
        // The limit is real time, not the fixture's fake clock, because the bytes travel between
        // real threads. The loop ends as soon as n requests are there, and the exact comparison
        // after it fails when more than n have already arrived.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGenerousMs);
        while (Count(command) < n && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return Count(command) == n;
    }
    std::vector<DWORD> Pauses() { return bench.fixture.env.Pauses(); }
    Driver& D() { return bench.fixture.driver; }
    structProfileG2& Profile() { return bench.fixture.profiles.GetActiveProfile(); }
    // The order of these two members matters. The responder is built on the bench's device, so the
    // bench must be constructed first and destroyed last; swapping them would leave the responder
    // with a device that is not there.
    ReceiverBench<Driver> bench;
    Responder responder;
};

// Runs op on a thread while the test moves the fake clock past every reply
// time-out the driver waits on, until op ends; always joined.
template <class F>
int RunWithTimeouts(DriverFixture<RecordingDriver<Hemisphere2>>& fixture, F op)
{
    // The flag only tells the loop to stop. The result itself is a plain int, which is sound
    // because it is read after join, and join orders the worker's write before that read.
    std::atomic<bool> done{false};
    int result = -1;
    std::thread worker([&] {
        result = op();
        done.store(true);
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGenerousMs);
    while (!done.load() && std::chrono::steady_clock::now() < until) {
        // Looks for a waiter before each step of the clock and moves it in small steps. One big
        // jump could pass before op has begun its next wait, and that wait would then count from
        // the later time.
        fixture.env.WaitForWaiter(fixture.env.Now() + 1, 20);
        fixture.env.Advance(1000);
    }
    worker.join();
    return result;
}

}  // namespace

// --- First generation ---

// The Hemisphere capture against gpsd's own decode of it, under every cut:
// fix times (dated by ZDA), positions and heights of every 3D fix.
TEST(Hemisphere, RealCaptureMatchesItsIndependentDecode)
{
    std::string log, check;
    KV_CAPTURE_OR_SKIP("hemi.log", log);
    ASSERT_TRUE(ReadCapture("hemi.log.chk", check, false));
    std::map<std::string, std::string> expected;
    for (const DecodedLine& l : ReadDecode(check)) {
        // Only a GGA sentence whose decode holds a report with a latitude is kept, so epochs
        // without a fix drop out. The sentence text is the key; a repeated sentence leaves one
        // entry, with the last matching report.
        if (l.line.rfind("$GPGGA", 0) != 0)
            continue;
        for (const std::string& r : l.reports)
                if (r.find("\"class\":\"TPV\"") != std::string::npos && r.find("\"lat\"") != std::string::npos)
                expected[l.line] = r;
    }
    // Guards against an empty comparison: with nothing expected, the loops below would check
    // nothing and pass.
    ASSERT_GT(expected.size(), 5u);
    std::vector<std::vector<double>> perCut;
    for (Cut cut : kAllCuts) {
        std::vector<double> mine;
        std::set<std::string> found;
        for (const ParsedFrame& f : Decode1(log, cut)) {
            // The full sentence, checksum included, links our frame to the decode. Frames of
            // another kind, and GGA sentences without a decoded fix, find no entry and are passed
            // over.
            const auto it = expected.find(f.frame);
            if (it == expected.end())
                continue;
            found.insert(f.frame);
            double lat = 0, lon = 0, msl = 0, separation = 0;
            std::string time;
            ASSERT_TRUE(JsonNumber(it->second, "lat", lat) && JsonNumber(it->second, "lon", lon) &&
                        JsonText(it->second, "time", time));
            EXPECT_NEAR(f.work.position.position.latitude, lat, 1e-9) << f.frame;
            EXPECT_NEAR(f.work.position.position.longitude, lon, 1e-9) << f.frame;
            EXPECT_NEAR(f.work.position.time * 86400.0, IsoDate(time) * 86400.0, 1e-3) << f.frame;
            // The decode gives the altitude above mean sea level, while the driver stores the
            // height above the ellipsoid. The separation is therefore read from the sentence,
            // where it is field 12 when the sentence name counts as field 1, and added to the
            // decoded altitude.
            G2Base::GetFieldDouble(CString(f.frame.c_str()), 12, separation);
            if (JsonNumber(it->second, "altMSL", msl)) {
                EXPECT_NEAR(f.work.position.position.height, msl + separation, 1e-3) << f.frame;
            }
            mine.push_back(f.work.position.position.latitude);
            mine.push_back(f.work.position.time);
        }
        // Collected as a set, so this demands that every expected sentence was parsed at least
        // once under this cut; the loop alone would not notice a lost frame.
        EXPECT_EQ(found.size(), expected.size()) << CutName(cut);
        perCut.push_back(mine);
    }
    // Compared for exact equality, without a tolerance: where the stream is cut must not alter the
    // frames, their order or a single bit of the values.
    EXPECT_EQ(perCut[1], perCut[0]);
    EXPECT_EQ(perCut[2], perCut[0]);
}

// A generated log with known truth, clean and then with damaged and noisy
// lines between: the same times, positions, precision and dilutions.
TEST(Hemisphere, GeneratedLogMatchesItsTruthAndShrugsOffHostileLines)
{
    NmeaLogGenerator generator(3, "GP");
    std::vector<GeneratedEpoch> truth;
    const std::string clean = generator.Log(24, &truth);
    std::set<std::string> ggaLines;
    std::vector<std::string> lines;
    for (const GeneratedEpoch& e : truth) {
        // Keeps the good GGA line without its CR LF, the form in which frames are recorded. The
        // damaged lines also begin with "$GPGGA", so only the full text tells the true ones apart.
        const size_t at = e.lines.find("$GPGGA");
        ggaLines.insert(e.lines.substr(at, e.lines.find('\r', at) - at));
        lines.push_back(e.lines);
        lines.push_back(BadChecksum("GPGGA,000000.00,0000.000,N,00000.000,E,4,30,0.1,1.0,M,0.0,M,,"));
        lines.push_back(Truncated(e.lines, 40));
    }
    const std::string hostile = WithGarbageBetween(lines, 77) + std::string("$BIN\x01\x00\xff\xff") + "\r\n";
    for (const std::string* stream : {&clean, &hostile}) {
        for (Cut cut : kAllCuts) {
            int rejected = 0;
            std::vector<G2Data> ggas, gsts;
            for (const ParsedFrame& f : Decode1(*stream, cut, &rejected)) {
                // The working data is copied at the moment of this frame. Sorting by kind gives
                // two lists that run parallel to truth, so index i means the same epoch in all
                // three, provided the sizes match as asserted below.
                if (ggaLines.count(f.frame))
                    ggas.push_back(f.work);
                if (f.frame.rfind("$GPGST", 0) == 0)
                    gsts.push_back(f.work);
            }
            ASSERT_EQ(ggas.size(), truth.size()) << CutName(cut);
            ASSERT_EQ(gsts.size(), truth.size()) << CutName(cut);
            for (size_t i = 0; i < truth.size(); ++i) {
                const GeneratedEpoch& e = truth[i];
                const G2Data& g = ggas[i];
                const double when = *FrameworkDateTime(e.year, e.month, e.day, e.hour, e.minute, (int)e.second);
                EXPECT_NEAR(g.position.time, when, 1e-9);
                // An epoch of quality 0 has no position to compare. Its time and its solution
                // type, 2, are still checked.
                if (e.quality != 0) {
                    EXPECT_NEAR(g.position.position.latitude, e.latitude, 1e-9);
                    EXPECT_NEAR(g.position.position.longitude, e.longitude, 1e-9);
                    EXPECT_NEAR(g.position.position.height, e.altitude + e.separation, 1e-9);
                    EXPECT_EQ(g.satellites.satellitesUsed, e.used);
                }
                EXPECT_EQ(g.position.solutionType,
                          e.quality == 1 ? 8u : e.quality == 2 ? 32u : e.quality == 4 ? 0x8000u : e.quality == 5 ? 2048u : 2u);
                EXPECT_NEAR(gsts[i].position.position.sdNorth, e.sdLatitude, 1e-12);
                EXPECT_NEAR(gsts[i].position.position.sdHeight, e.sdHeight, 1e-12);
                // The dilutions and the speed do not come from the GST sentence. They were stored
                // by other sentences of the epoch and are still in the working data when the GST
                // is parsed, so one snapshot serves for all of them.
                EXPECT_NEAR(gsts[i].satellites.pdop, e.pdop, 1e-12);
                EXPECT_NEAR(gsts[i].satellites.vdop, e.vdop, 1e-12);
                // VTG carries km/h to three decimals.
                EXPECT_NEAR(gsts[i].position.speed, e.speedKnots * 1.852 / 3.6, 0.0006 / 3.6);
            }
            if (stream == &hostile) {
                // One line with a bad checksum follows each epoch, which gives the lower bound.
                // Truncated lines and garbage may add to the count, so it is not an exact number.
                EXPECT_GE(rejected, static_cast<int>(truth.size())) << CutName(cut);
            }
        }
    }
}

TEST(Hemisphere, SentenceRules)
{
    ReceiverBench<G2Hemisphere> bench;
    PlainAntenna(bench.fixture, 1.5);
    auto& d = bench.fixture.driver;
    auto feed = [&](const std::string& line) {
        // Takes off the CR LF, so each line passed in must end with exactly these two characters;
        // without them the checksum digits would be cut away.
        std::string s = line.substr(0, line.size() - 2);
        d.HandleFrame(s.c_str(), static_cast<int>(s.size()));
        G2Data out;
        d.GetData(out);
        return out;
    };
    // ZDA dates the GGA time of day; one-digit day and month get their zero.
    feed(Sentence("GPZDA,123456.00,5,3,2011,00,00"));
    G2Data g = feed(Sentence("GPGGA,123456.00,4807.038,N,01131.000,E,5,08,0.9,100.0,M,20.0,M,3.0,0042"));
    EXPECT_NEAR(g.position.time, *FrameworkDateTime(2011, 3, 5, 12, 34, 56), 1e-9);
    EXPECT_EQ(g.position.solutionType, 2048u);
    // 100.0 altitude plus 20.0 separation minus the antenna height of 1.5.
    EXPECT_NEAR(g.position.position.height, 118.5, 1e-9);
    EXPECT_NEAR(g.position.antennaHeight, 1.5, 1e-12);
    EXPECT_NEAR(g.correction.age, 3.0, 1e-12);
    EXPECT_EQ(g.correction.referenceStation, CString(L"0042"));
    // No altitude: the height stays as it was, not reduced again.
    g = feed(Sentence("GPGGA,123457.00,4807.038,N,01131.000,E,4,08,0.9,,M,,M,3.0,0042"));
    // Taking the antenna height off the stored value a second time would give 117.0.
    EXPECT_NEAR(g.position.position.height, 118.5, 1e-9);
    // The L-band tracking text.
    const struct {
        const char* value;
        const wchar_t* text;
    } kTracking[] = {{"21", L"Poor Data"}, {"20", L"Excellent Data"}, {"500", L"No Lock"}, {"", L"Error"}};
    for (const auto& c : kTracking)
        EXPECT_EQ(feed(Sentence(std::string("RD1,1,2,3,4,") + c.value + ",7.5")).lband.lockText, CString(c.text))
            << c.value;
    // A damaged checksum stores nothing.
    EXPECT_NEAR(feed(BadChecksum("GPGGA,123458.00,0000.000,N,00000.000,E,4,08,0.9,5.0,M,0.0,M,,")).position.position.latitude,
                48.1173, 1e-9);
    // The latitude is still 48 + 7.038 / 60 = 48.1173 from the last good sentence, not the 0 of
    // the damaged one, and the damaged line counts exactly once.
    EXPECT_EQ(d.RejectedFrames(), 1);
}

// Application switching for SBAS and L-band against a scripted receiver.
TEST(Hemisphere, CorrectionsSwitchTheFirmwareApplication)
{
    // The reply names two applications and then their numbers, the running one first. Mode 32
    // needs LBAND, which is number 2, so the driver switches; mode 16 finds WAAS already running.
    // The third reply offers no WAAS, and mode 4 is neither of the two corrections, so both end
    // with 0 and no source command.
    const struct {
        const char* applications;  // the "$>JAPP" reply
        int mode;
        bool switched;
        const char* source;
        int result;
    } kCases[] = {
        {"$>JAPP,WAAS,LBAND,1,2", 32, true, "$JDIFF,LBAND", 1},
        {"$>JAPP,WAAS,LBAND,1,2", 16, false, "$JDIFF,WAAS", 1},
        {"$>JAPP,LBAND,AUTODIFF,1,2", 16, false, nullptr, 0},
        {"$>JAPP,WAAS,LBAND,1,2", 4, false, nullptr, 0},
    };
    for (const auto& c : kCases) {
        Scripted<G2Hemisphere> r([&](const std::string& q) -> std::string {
            if (q == "$JAPP")
                return c.applications;
            if (q.rfind("$JAPP,", 0) == 0)
                return "$> Rebooting to Application";
            return "$>";
        });
        r.Profile().Correction.Mode = c.mode;
        EXPECT_EQ(r.D().StartCorrections(1, 0, nullptr), c.result) << c.applications << " " << c.mode;
        EXPECT_EQ(r.Sent("$JAPP,2"), c.switched) << c.mode;
        EXPECT_EQ(r.Sent("$JAPP,1"), false);
        const auto pauses = r.Pauses();
        // The pause of 3000 goes with choosing a source, not with the switch: the second case does
        // not switch and still pauses once, while the two failing cases do not pause at all.
        EXPECT_EQ(std::count(pauses.begin(), pauses.end(), 3000u), c.source ? 1 : 0) << c.mode;
        if (c.source) {
            EXPECT_TRUE(r.Sent(c.source));
        }
        EXPECT_EQ(r.D().GetCorrectionState(), 2);
        EXPECT_EQ(r.D().OutputsRunning(), 1);  // restarted in every case
    }
}

TEST(Hemisphere, PromptCompletesOnlyItsCommandsAndMaskLimit)
{
    Scripted<G2Hemisphere> r([](const std::string&) { return std::string("$>"); });
    // 60 is the last accepted value. 61 is refused inside the driver, so the command must not show
    // up at the receiver either.
    EXPECT_EQ(r.D().SendElevationMask(60), 1);
    EXPECT_EQ(r.D().GetElevationMask(), 60);
    EXPECT_EQ(r.D().SendElevationMask(61), 0);
    EXPECT_FALSE(r.Sent("$JMASK,61"));
    // "$JI" waits for its own reply: the prompt does not complete it.
    int status = -1;
    std::thread sender([&] { status = r.D().Send("$JI"); });
    // Send blocks until a reply or a time-out, so it runs on its own thread. The clock may only be
    // moved once the request has reached the receiver; moved earlier, it would not count against
    // this wait.
    ASSERT_TRUE(r.WaitCount("$JI", 1));
    const bool timedOut = r.bench.fixture.TimeOut(r.bench.fixture.env.Now(), 5000);
    // A fallback that moves the clock far ahead, so that the sender ends and join cannot hang even
    // when the expected time-out was not seen. The status below then still decides the test.
    if (!timedOut)
        r.bench.fixture.env.Advance(60000);
    sender.join();
    // 2 is the time-out result. Had the prompt completed the command, Send would have returned
    // before the clock was moved.
    EXPECT_EQ(status, 2);
    // With another instrument type in the host, the link information has no items.
    r.bench.fixture.host.instrumentType = 16;
    EXPECT_EQ(r.D().GetLinkInfoItems(), 0);
}

// --- Second generation: binary message 1 ---

TEST(Hemisphere2, Block1GoodDamagedAndHostile)
{
    Direct2 d;
    PlainAntenna(d.fixture, 2.0);
    Block1 b;
    b.north = 1.0f;
    // The result is 0 for good blocks as well as for dropped ones further down, since no command
    // waits for them. Only the stored values and the rejected count tell the two apart.
    ParsedFrame f = d.Feed(b.Bytes());
    EXPECT_EQ(f.result, 0);
    EXPECT_NEAR(f.work.position.position.latitude, -33.5, 1e-12);
    EXPECT_NEAR(f.work.position.position.longitude, 151.25, 1e-12);
    // 45.5 from the block minus the antenna height of 2.0.
    EXPECT_NEAR(f.work.position.position.height, 43.5, 1e-6);
    EXPECT_EQ(f.work.satellites.satellitesUsed, 9);
    // The block says 345600.25 s, yet the whole second is expected. A quarter second is about
    // 2.9e-6 of a day, far beyond the tolerance, so the stored time must not carry the fraction.
    EXPECT_NEAR(f.work.position.time, G2Base::GpsWeekToDateTime(2020, 345600.0), 1e-9);
    EXPECT_EQ(f.work.correction.age, -1.0);
    const int rejectedBefore = d.fixture.driver.RejectedFrames();

    // One data byte changed, a block of another length, cut short, or of
    // another id: dropped, nothing stored.
    Block1 moved = b;
    // All bad frames carry this other latitude, so a single stored field would show in the
    // published position, which has to stay at -33.5.
    moved.latitude = 10.0;
    std::string changed = moved.Bytes();
    // Frame byte 21 is data byte 13, the second byte of the latitude. The flipped bit changes the
    // data sum by one while length and id stay right, so only the sum can give the damage away.
    changed[8 + 13] ^= 0x01;
    std::string other = moved.Bytes();
    // The low byte of the id. The sum does not cover the header and still fits, so this frame is
    // dropped for its id alone.
    other[4] = 2;
    for (const std::string& bad :
         {changed, moved.Bytes(40), moved.Bytes(60), moved.Bytes().substr(0, 30), other, std::string("$BIN")}) {
        f = d.Feed(bad);
        EXPECT_EQ(f.result, 0);
        EXPECT_NEAR(d.Published().position.position.latitude, -33.5, 1e-12);
    }
    // Six frames in the list, and each must be counted once, including the bare "$BIN" that has no
    // header behind it.
    EXPECT_EQ(d.fixture.driver.RejectedFrames(), rejectedBefore + 6);
}

TEST(Hemisphere2, Block1AgeCountsEachNewCorrection)
{
    Direct2 d;
    Block1 b;
    // The first age has no earlier one to be compared with, so it does not count as a new
    // correction. The steps below build on each other: 7 to 3 falls and counts, 3 to 4 rises and
    // does not.
    b.age = 7;
    EXPECT_EQ(d.Feed(b.Bytes()).work.correction.messages, 0);
    b.age = 3;  // the age started again: a new correction
    ParsedFrame f = d.Feed(b.Bytes());
    EXPECT_EQ(f.work.correction.messages, 1);
    EXPECT_EQ(f.work.correction.age, 3.0);
    b.age = 4;
    EXPECT_EQ(d.Feed(b.Bytes()).work.correction.messages, 1);
    b.extendedAge = 300;  // the extended age wins when it is not 0
    EXPECT_EQ(d.Feed(b.Bytes()).work.correction.age, 300.0);
    // Both ages at 0 mean that there is no correction. The age becomes -1, and the drop from the
    // former age must not be taken for a new message.
    b.age = 0;
    b.extendedAge = 0;
    f = d.Feed(b.Bytes());
    EXPECT_EQ(f.work.correction.age, -1.0);
    EXPECT_EQ(f.work.correction.messages, 1);
}

TEST(Hemisphere2, Block1VelocityToCourse)
{
    // The course runs clockwise from north in degrees, from 0 up to below 360. North 3 and east -4
    // give a speed of 5 and an angle of -53.13, which becomes 306.87. Standing still gives 90; the
    // case before it yields 225, so this is not a value left over.
    const struct {
        float north, east;
        double speed, course;
    } kCases[] = {{1, 0, 1, 0}, {0, 1, 1, 90}, {-1, 0, 1, 180}, {0, -1, 1, 270}, {3, -4, 5, 360 - 53.13010235415598},
                  {-1, -1, std::sqrt(2.0), 225}, {0, 0, 0, 90}};
    Direct2 d;
    for (const auto& c : kCases) {
        Block1 b;
        b.north = c.north;
        b.east = c.east;
        const ParsedFrame f = d.Feed(b.Bytes());
        EXPECT_NEAR(f.work.position.speed, c.speed, 1e-6) << c.north << "," << c.east;
        EXPECT_NEAR(f.work.position.course, c.course, 1e-6) << c.north << "," << c.east;
    }
}

TEST(Hemisphere2, Block1BaselineFromTheReportedReference)
{
    Direct2 d;
    d.fixture.profiles.GetActiveProfile().Correction.Mode = 4;
    Block1 b;
    EXPECT_EQ(d.Feed(b.Bytes()).work.position.vector[0], 0.0);  // no reference yet
    // The reply to the reference query is taken even though no command waits for it. It puts the
    // reference 0.0001 degrees west of the block's position at the same latitude and height.
    d.Feed("$>JRTK,17,-33.5,151.2499,45.5");
    const ParsedFrame f = d.Feed(b.Bytes());
    // 0.0001° of longitude at 33.5° S, east of the reference.
    const double length = std::sqrt(f.work.position.vector[0] * f.work.position.vector[0] +
                                    f.work.position.vector[1] * f.work.position.vector[1] +
                                    f.work.position.vector[2] * f.work.position.vector[2]);
    // The length of the vector is compared and not its parts, because the length is the same
    // whatever axes the three parts refer to.
    EXPECT_NEAR(length, 9.2848, 0.01);
    d.fixture.profiles.GetActiveProfile().Correction.Mode = 32;
    // In mode 32 the vector is not computed. A reference at 0, 0, 0 would give a baseline of
    // thousands of kilometres if it were, so an unchanged value proves that the step was skipped.
    d.Feed("$>JRTK,17,0,0,0");
    EXPECT_NEAR(d.Feed(b.Bytes()).work.position.vector[0], f.work.position.vector[0], 1e-12);  // left alone
}

// --- Second generation: text frames ---

TEST(Hemisphere2, OmniStarSubscriptionAndBeams)
{
    Direct2 d;
    // 90061 s is 86400 + 3600 + 60 + 1, one of each unit. The huge value below is held at 1e12 s:
    // 11574074 days are 999999993600 s, and the remaining 6400 s are 1 h 46 min 40 s.
    EXPECT_EQ(G2Hemisphere2::DurationText(L"90061"), CString(L"1D 1h 1m 1s"));
    EXPECT_EQ(G2Hemisphere2::DurationText(L"0"), CString(L"0"));
    EXPECT_EQ(G2Hemisphere2::DurationText(L""), CString(L"0"));
    EXPECT_EQ(G2Hemisphere2::DurationText(L"1e300"), CString(L"11574074D 1h 46m 40s"));
    // Beams: at most twelve, none twice.
    for (int i = 0; i < 14; ++i) {
        char line[80];
        // The first thirteen lines have longitudes from -100 to -88, and the last repeats -100 at
        // another frequency. The table is full after the twelfth, so its last longitude is -100 +
        // 11 = -89.
        std::snprintf(line, sizeof line, "$>JLBEAM,%.4f,x,y,1200,(%d)", 1545.0 + i * 0.01, i < 13 ? -100 + i : -100);
        d.Feed(line);
    }
    G2Data p = d.Published();
    EXPECT_EQ(p.lband.count, 12);
    // The first index picks the quantity and the second the beam: row 0 is the frequency,
    // converted from MHz to Hz, row 1 the data rate and row 2 the longitude.
    EXPECT_EQ(p.lband.tables[0][0], 1545000000);
    EXPECT_EQ(p.lband.tables[1][0], 1200);
    EXPECT_EQ(p.lband.tables[2][11], -89);
    d.Feed("$>JLBEAM,1545.0000,x,y,1200,(-100)");
    EXPECT_EQ(d.Published().lband.count, 12);
    // A beam line with a longitude off the globe is not one.
    Direct2 e;
    // Here the table has room, so a count of 1 can only come from the rules themselves: longitude
    // 400 is refused, and the second identical line is recognised as a duplicate.
    e.Feed("$>JLBEAM,1545.0,x,y,1200,(400)");
    e.Feed("$>JLBEAM,1545.0,x,y,1200,(-100)");
    e.Feed("$>JLBEAM,1545.0,x,y,1200,(-100)");
    EXPECT_EQ(e.Published().lband.count, 1);
}

TEST(Hemisphere2, DamagedChecksumsStoreNothing)
{
    Direct2 d;
    d.Feed(Sentence("GPGGA,123456.00,4807.038,N,01131.000,E,4,08,0.9,100.0,M,20.0,M,3.0,0042"));
    EXPECT_EQ(d.Published().position.solutionType, 0x8000u);
    // Quality 1 in place of 4: if this sentence were stored, the solution type would change from
    // 0x8000 to 8.
    d.Feed(BadChecksum("GPGGA,123456.00,4807.038,N,01131.000,E,1,08,0.9,100.0,M,20.0,M,3.0,0042"));
    // A relayed line is checked without the relay's prefix.
    std::string relayed = "$JRELAY,PORTC," + Sentence("GPGGA,123456.00,4807.038,N,01131.000,E,5,08,0.9,1,M,2,M,3,9");
    d.Feed(relayed);
    EXPECT_EQ(d.Published().position.solutionType, 2048u);
    // The third character from the end, before CR LF, is the last checksum digit. Exchanging it
    // for 0, or for 1 when it is 0 already, always gives a different digit.
    relayed[relayed.size() - 3] = relayed[relayed.size() - 3] == '0' ? '1' : '0';
    d.Feed(relayed);
    d.Feed(BadChecksum("PSAT,RTKSTAT,x,CMR"));
    const G2Data p = d.Published();
    EXPECT_EQ(p.position.solutionType, 2048u);
    EXPECT_TRUE(p.correction.format.IsEmpty());
    // The damaged GGA, the relayed line with the altered digit and the PSAT line make three. The
    // intact relayed line must not be among them, which shows that its checksum is taken over the
    // inner sentence.
    EXPECT_EQ(d.fixture.driver.RejectedFrames(), 3);
}

TEST(Hemisphere2, SatelliteCyclesOfGsaPairsAndGsv)
{
    Direct2 d;
    // The first GSA lists the GPS satellites in use and the second the GLONASS ones. The driver
    // learns from this pair that the epoch needs the GSV sentences of both systems before it may
    // publish.
    d.Feed(Sentence("GNGSA,A,3,05,12,,,,,,,,,,,1.5,0.9,1.2"));
    d.Feed(Sentence("GNGSA,A,3,70,71,,,,,,,,,,,1.5,0.9,1.2"));
    const ParsedFrame gps = d.Feed(Sentence("GPGSV,1,1,03,05,45,120,44,12,30,200,40,20,60,080,47"));
    // GPS alone does not close the cycle while a GLONASS pair came.
    EXPECT_EQ(gps.work.satellites.GetCount(), 3);
    EXPECT_EQ(d.Published().satellites.GetCount(), 0);
    d.Feed(Sentence("GLGSV,1,1,02,70,10,010,30,71,20,020,31"));
    G2Data p = d.Published();
    ASSERT_EQ(p.satellites.GetCount(), 5);
    EXPECT_NEAR(p.satellites.pdop, 1.5, 1e-12);
    EXPECT_NEAR(p.satellites.hdop, 0.9, 1e-12);
    int used = 0;
    for (const G2DataSatellite& s : p.satellites.entries)
        used += s.used;
    // Used are 05 and 12 from the first GSA and 70 and 71 from the second. Satellite 20 is in view
    // only, so five entries hold four used ones, with the GPS entries in front and the GLONASS
    // entries at the end.
    EXPECT_EQ(used, 4);
    EXPECT_EQ(p.satellites.entries.front().system, 2);
    EXPECT_EQ(p.satellites.entries.back().system, 4);
    // A GPS-only epoch: one GSA, and the last GPGSV closes it.
    Direct2 g;
    // With a single GSA there is no second system to wait for, so the GPS list is published at
    // once. 05 is listed as used and 12 is only in view, hence one used of two.
    g.Feed(Sentence("GNGSA,A,3,05,,,,,,,,,,,,1.6,1.0,1.3"));
    g.Feed(Sentence("GPGSV,1,1,02,05,45,120,44,12,30,200,40"));
    p = g.Published();
    ASSERT_EQ(p.satellites.GetCount(), 2);
    EXPECT_EQ(p.satellites.entries[0].used + p.satellites.entries[1].used, 1);
    // A hostile GSA with more ids than two sentences hold stays bounded.
    for (int i = 0; i < 5; ++i)
        g.Feed(Sentence("GNGSA,A,3,01,02,03,04,05,06,07,08,09,10,11,12,1,1,1"));
}

TEST(Hemisphere2, RepliesAndRelayedReplies)
{
    // Replies that complete a waiting command, each answered by a scripted
    // receiver; relayed ones come back with their relay prefix.
    Scripted<Hemisphere2> r([](const std::string& q) -> std::string {
        if (q == "$JOMS")
            return "$>JOMS,OmniSTAR,1234,VBS,x,01/15/2024,12/31/2024,90061,0,x,Active";
        if (q == "$JRTK,17")
            return "$>JRTK,17,-33.5,151.25,45.5";
        if (q == "$JSHOW,THISPORT")
            return "$>JSHOW,THISPORT,PORTAVERYLONGNAME";
        if (q == "$JRELAY,PORTC,$JSD,QUERYCONNECT")
            return "$JRELAY,PORTC,$>JSD,CONNECTED";
        if (q == "$JRELAY,PORTC,$JSD,FREESPACE")
            return "$JRELAY,PORTC,$>JSD,FREESPACE,2048000";
        if (q == "$JRELAY,PORTC,$JRADIO,BASEOUTPUT,RTCM3")
            return "$JRELAY,PORTC,$>JRADIO,BASEOUTPUT,OK";
        if (q == "$JRTK,12,FLUSH")
            return "$>JRTK,12,FAILED";
        return Prompt(q);
    });
    // With this model code the storage queries go through the relay to PORTC as "$JSD" commands,
    // which the script above expects. It has to be set before the first of them.
    r.D().SetModel(0x40004);
    EXPECT_EQ(r.D().Send("$JOMS"), 0);
    G2Data p;
    r.D().GetData(p);
    EXPECT_EQ(p.lband.service, CString(L"OmniSTAR"));
    EXPECT_EQ(p.lband.statusTexts[0], CString(L"1D 1h 1m 1s"));
    EXPECT_EQ(p.lband.identifierTexts[0], CString(L"1234"));
    // The reply carries two dates in month, day, year order, and the second one, 12/31/2024, is
    // the one stored.
    EXPECT_NEAR(p.lband.firstServiceDate, *FrameworkDateTime(2024, 12, 31, 0, 0, 0), 1e-9);
    double lat = 0, lon = 0, h = 0;
    EXPECT_EQ(r.D().QueryBasePositionInto(&lat, &lon, &h), 1);
    EXPECT_NEAR(lat, -33.5, 1e-12);
    EXPECT_NEAR(h, 45.5, 1e-12);
    EXPECT_EQ(r.D().Send("$JSHOW,THISPORT"), 0);
    EXPECT_EQ(r.D().ThisPort(), "PORTAVERYLO");  // cut to 11 characters
    EXPECT_EQ(r.D().QueryStorageConnected(), 1);
    EXPECT_EQ(r.D().QueryMemory(), 1);
    int free = 0;
    EXPECT_TRUE(r.D().GetFileList().GetMemoryFree(free));
    // The receiver reports 2048000, and the stored figure is that divided by 1024.
    EXPECT_EQ(free, 2000);
    // The radio's base output completes on the radio's own reply.
    EXPECT_EQ(r.D().Send("$JRELAY,PORTC,$JRADIO,BASEOUTPUT,RTCM3"), 0);
    EXPECT_EQ(r.D().ResetRtkEngine(), 0);  // "FAILED" is a refusal
}

TEST(Hemisphere2, RadioReadFillsTheRecordInHertz)
{
    Scripted<Hemisphere2> r([](const std::string& q) -> std::string {
        if (q == "$JRELAY,PORTC,$JRADIO,VERSION")
            return "$JRELAY,PORTC,$>JRADIO,VERSION,1,2,UHF400";
        if (q == "$JRELAY,PORTC,$JRADIO,MODES") {
            // Ninety names are more than the record has slots for, and every third is the name XX,
            // so the test covers both a name out of the ordinary and the limit of the table.
            std::string modes = "$JRELAY,PORTC,$>JRADIO,MODES";
            for (int i = 0; i < 90; ++i)
                modes += i % 3 == 2 ? ",XX" : i % 2 ? ",PC2" : ",PC1";
            return modes;
        }
        if (q == "$JRELAY,PORTC,$JRADIO,POWER")
            return "$JRELAY,PORTC,$>JRADIO,POWER,27";
        if (q == "$JRELAY,PORTC,$JRADIO,FREQUENCY")
            return "$JRELAY,PORTC,$>JRADIO,FREQUENCY,438.125,12.5";
        if (q.rfind("$JRELAY,PORTC,$POWERSTATE", 0) == 0)
            return "$JRELAY,PORTC,$>POWERSTATE,OK";
        return "$>";
    });
    r.D().SetModel(0x40004);
    r.Profile().Correction.Mode = 4;
    r.Profile().Radio.Model = 0x400000;
    // The first argument selects the operation: 3 reads the radio into the record, and 4, in the
    // next test, writes the record to the radio. Each radio command travels through the relay and
    // needs its own named reply, as the bare prompt does not complete it.
    EXPECT_EQ(r.D().StartCorrections(3, 0, nullptr), 1);
    const RadioSettings& s = r.D().GetRadioSettings();
    EXPECT_EQ(s.band, 400);
    EXPECT_EQ(s.protocolCount, RadioSettings::kProtocolSlots);  // the rest dropped
    // The radio answers in dBm and the record holds milliwatts: 10 to the power 2.7 is 501.19,
    // stored as 501. The frequency goes from MHz to Hz and the spacing from kHz to Hz, so 12.5
    // becomes 12500.
    EXPECT_EQ(s.power, 501);
    EXPECT_NEAR(s.frequency, 438125000.0, 1e-3);
    EXPECT_EQ(s.channelSpacing, 12500);
    EXPECT_EQ(s.highestFrequency, 480000000.0);
}

TEST(Hemisphere2, RadioWriteClampsThePower)
{
    // The record's milliwatts become dBm and are then kept between 20 and 30. 1000 mW is exactly
    // 30; 50 mW would be 17 and is raised to 20; 2000 mW would be 33 and is lowered to 30. 0 has
    // no logarithm and ends at the lower limit.
    const struct {
        int milliwatts;
        const char* command;
    } kCases[] = {{1000, "$JRELAY,PORTC,$JRADIO,POWER,30"},
                  {50, "$JRELAY,PORTC,$JRADIO,POWER,20"},
                  {2000, "$JRELAY,PORTC,$JRADIO,POWER,30"},
                  {0, "$JRELAY,PORTC,$JRADIO,POWER,20"}};
    for (const auto& c : kCases) {
        Scripted<Hemisphere2> r([](const std::string& q) -> std::string {
            // This branch must stay in front of the general one, which would answer VERSION with a
            // plain OK and no band name.
            if (q == "$JRELAY,PORTC,$JRADIO,VERSION")
                return "$JRELAY,PORTC,$>JRADIO,VERSION,1,2,UHF900";
            if (q.rfind("$JRELAY,PORTC,$JRADIO,", 0) == 0) {
                // The relay prefix "$JRELAY,PORTC," is 14 characters long and "$JRADIO," another
                // 8. From "$JRADIO,POWER,30" this takes the word up to the next comma, giving
                // "$>JRADIO,POWER,OK".
                const std::string inner = q.substr(14);
                const size_t comma = inner.find(',', 8);
                return "$JRELAY,PORTC,$>JRADIO," + inner.substr(8, comma == std::string::npos ? comma : comma - 8) +
                       ",OK";
            }
            if (q.rfind("$JRELAY,PORTC,$POWERSTATE", 0) == 0)
                return "$JRELAY,PORTC,$>POWERSTATE,OK";
            return "$>";
        });
        r.D().SetModel(0x40004);
        r.Profile().Correction.Mode = 4;
        r.Profile().Radio.Model = 0x400000;
        RadioSettings& s = r.D().GetRadioSettings();
        s.power = c.milliwatts;
        s.band = 900;
        s.currentChannel = 7;
        EXPECT_EQ(r.D().StartCorrections(4, 0, nullptr), 1) << c.milliwatts;
        EXPECT_TRUE(r.Sent(c.command)) << c.milliwatts;
        EXPECT_TRUE(r.Sent("$JRELAY,PORTC,$JRADIO,CHANNEL,7"));
    }
}

// A radio that never answers: 40 tries of 2 s, then failure.
TEST(Hemisphere2, RadioPowerGivesUpAfterFortyTries)
{
    Scripted<Hemisphere2> r([](const std::string& q) -> std::string {
        // The power command is accepted, but no version reply ever comes, so every try has to run
        // into its time-out.
        if (q.rfind("$JRELAY,PORTC,$JRADIO", 0) == 0)
            return "";
        return q.rfind("$JRELAY,PORTC,$POWERSTATE", 0) == 0 ? "$JRELAY,PORTC,$>POWERSTATE,OK" : "$>";
    });
    r.D().SetModel(0x40004);
    // SetRadioPower blocks through all its tries, so it runs on a worker while this thread moves
    // the clock. Here 0 would be success, unlike in StartCorrections, where success is 1.
    const int result = RunWithTimeouts(r.bench.fixture, [&] { return r.D().SetRadioPower(1); });
    EXPECT_NE(result, 0);
    EXPECT_TRUE(r.WaitCount("$JRELAY,PORTC,$JRADIO,VERSION", 40));
    EXPECT_EQ(r.Count("$JRELAY,PORTC,$JRADIO,VERSION"), 40);
}

TEST(Hemisphere2, CorrectionPortsAndOmniStarLists)
{
    // A correction port that is the handheld's own port gets no "$JDIFF", and BTPORT gets the
    // source but no baud rate. In mode 32, setting 4 includes OMNIHP and excludes the rest, while
    // setting 0 excludes OMNIHP too. Sent compares whole commands, so the last entry rules out an
    // INCLUDE without names.
    const struct {
        int mode;
        const wchar_t* port;      // the correction port's label
        const char* thisPort;     // the receiver's name for the handheld's port
        int omni;
        std::vector<std::string> sent, notSent;
    } kCases[] = {
        {2, L"PORTA", "PORTA", 1, {}, {"$JDIFF,PORTA"}},
        {2, L"PORTB", "PORTA", 1, {"$JDIFF,PORTB", "$JBAUD,38400,PORTB"}, {}},
        {2, L"BTPORT", "PORTA", 1, {"$JDIFF,BTPORT"}, {"$JBAUD,38400,BTPORT"}},
        {32, L"PORTA", "PORTA", 4, {"$JDIFFX,INCLUDE,OMNIHP", "$JDIFFX,EXCLUDE,RTCM3,RTCM2,EDIF,ROX,DFX,CMR,SBAS,OMNIVBS"}, {}},
        {32, L"PORTA", "PORTA", 0, {"$JDIFFX,EXCLUDE,RTCM3,RTCM2,EDIF,ROX,DFX,CMR,SBAS,OMNIVBS,OMNIHP"},
         {"$JDIFFX,INCLUDE"}},
    };
    for (const auto& c : kCases) {
        const std::string thisPort = c.thisPort;
        Scripted<Hemisphere2> r([thisPort](const std::string& q) -> std::string {
            if (q == "$JSHOW,THISPORT")
                return "$>JSHOW,THISPORT," + thisPort;
            return Prompt(q);
        });
        // The driver has to know its own port before the corrections start, because the choice of
        // commands compares it with the label of the correction port.
        r.D().Send("$JSHOW,THISPORT");
        structProfileG2& p = r.Profile();
        p.Correction.Mode = c.mode;
        p.Correction.Port.m_port = 2;
        p.Correction.Port.m_baud = 38400;
        p.Correction.Message = 2;
        p.OmniSTAR.Mode = c.omni;
        // Label 2 is the one that belongs to the port number 2 set in the profile above.
        std::wcsncpy(r.bench.fixture.profiles.GetModel().portLabels[2], c.port, 19);
        EXPECT_EQ(r.D().StartCorrections(2, 0, nullptr), 1) << c.mode;
        for (const std::string& s : c.sent)
            EXPECT_TRUE(r.Sent(s)) << s;
        for (const std::string& s : c.notSent)
            EXPECT_FALSE(r.Sent(s)) << s;
    }
}

// The reference height is sent at the antenna's L1 phase centre.
TEST(Hemisphere2, StartBaseAddsTheAntennaHeight)
{
    Scripted<Hemisphere2> r([](const std::string& q) { return Prompt(q); });
    PlainAntenna(r.bench.fixture, 2.0);
    r.Profile().Correction.Message = 2;
    r.Profile().Correction.Mode = 2;
    // 100.0 plus the antenna height of 2.0 is sent as 102.000. The station number -5 goes out as
    // 0.
    EXPECT_EQ(r.D().StartBaseAt(-33.5, 151.25, 100.0, -5), 1);
    EXPECT_TRUE(r.Sent("$JRTK,28,0"));
    EXPECT_TRUE(r.Sent("$JRTK,1,-33.500000,151.250000,102.000"));
    EXPECT_TRUE(r.Sent("$JASC,RTCM3,1,OTHER"));
    r.Profile().Correction.Message = 0;
    EXPECT_EQ(r.D().StartBaseAt(-33.5, 151.25, 100.0, 1), 0);
    // Counted over both calls, so only one of them may send this command; the second call, with
    // message 0, ends in failure.
    EXPECT_EQ(r.Count("$JRTK,5,1"), 1);
    // The seed gets the same height and the caller's record keeps the sum.
    G2DataPosGeod seed;
    seed.latitude = 1.0;
    seed.height = 10.0;
    EXPECT_EQ(r.D().SendSeedPosition(seed), 1);
    EXPECT_NEAR(seed.height, 12.0, 1e-12);
}

TEST(Hemisphere2, LoggingNamesTheFileAndAsksForTheRate)
{
    Scripted<Hemisphere2> r([](const std::string& q) -> std::string {
        if (q.find("FILE,NAME") != std::string::npos)
            return "$>JFLASH,MASS_STORAGE\\RUN1.bin";
        if (q == "$JFLASH,QUERYCONNECT")
            return "$>JFLASH,CONNECTED";
        return Prompt(q);
    });
    std::string name = "RUN1";
    // The name is passed by reference and comes back as the receiver gave it: the folder before
    // the backslash is removed and the extension stays. The driver keeps the same name for later
    // queries.
    EXPECT_EQ(r.D().StartLoggingNamed(name, 8), 1);
    EXPECT_EQ(name, "RUN1.bin");
    EXPECT_TRUE(r.Sent("$JRELAY,PORTC,$JBIN,76,2.0,PORTT"));
    EXPECT_EQ(r.D().CurrentLogName(), "RUN1.bin");
    CString current;
    EXPECT_EQ(r.D().GetCurrentLogFile(current), 1);
    EXPECT_EQ(current, CString(L"RUN1.bin"));
}

TEST(Hemisphere2, NoStorageNamesItsAbsence)
{
    Scripted<Hemisphere2> r([](const std::string& q) -> std::string {
        return q.find("QUERYCONNECT") != std::string::npos ? "$JRELAY,PORTC,$>JSD,NOT CONNECTED" : "$>";
    });
    r.D().SetModel(0x40004);
    CString name;
    // The call returns 0 but still fills in the name, so a caller can show the text without
    // looking at the result.
    EXPECT_EQ(r.D().GetCurrentLogFile(name), 0);
    EXPECT_EQ(name, CString(L"<no-sd-card>"));
}

// Deleting the driver while its base-query thread waits ends the wait and
// joins the thread (the sanitizers see a use after free otherwise).
TEST(Hemisphere2, DeleteWhileTheBaseQueryThreadWaits)
{
    // Several rounds, because how far the thread has got when the driver is deleted differs from
    // run to run.
    for (int i = 0; i < 3; ++i) {
        // Held by pointer so that the deletion happens at a chosen moment, while the thread is
        // known to be running, and not at the end of the scope.
        auto r = std::make_unique<Scripted<Hemisphere2>>([](const std::string& q) { return Prompt(q); });
        r->Profile().Correction.Message = 2;
        r->Profile().Correction.Mode = 2;
        EXPECT_EQ(r->D().SetRoverMode(-1), 1);
        EXPECT_TRUE(r->D().BaseQueryThreadRunning());
        r.reset();
    }
    Scripted<Hemisphere2> r([](const std::string& q) { return Prompt(q); });
    r.Profile().Correction.Message = 2;
    r.D().SetRoverMode(-1);
    // Stopping the corrections must end the thread as well, and it has to be gone when the call
    // returns, not some time later.
    EXPECT_EQ(r.D().StopCorrections(), 1);
    EXPECT_FALSE(r.D().BaseQueryThreadRunning());
}

TEST(Hemisphere2, GarbageAndTruncatedFramesUnderEveryCut)
{
    Block1 b;
    const std::string good = b.Bytes();
    std::string stream;
    for (int i = 0; i < 20; ++i) {
        stream += Garbage(30, 100 + i) + "\r\n";
        stream += "$JRELAY,PORT\r\n$JRELAY,PORTC,\r\n$>JRADIO\r\n$>JOMS,,,,\r\n";
        // A GSA made of nothing but empty fields and a cut GSV stand directly before each good
        // block, so the parser has to recover from them in time to take the block.
        stream += Sentence("GNGSA,A,3" + std::string(200, ',')) + Truncated(Sentence("GPGSV,9,9,99,1"), 12);
        stream += good;
    }
    for (Cut cut : kAllCuts) {
        ReceiverBench<Hemisphere2> bench;
        ASSERT_TRUE(bench.Open());
        // Set after Open and before the first byte is replayed, since it governs how the port
        // forms frames out of the stream.
        bench.fixture.driver.GetPort().SetFrameMode(4096, 0);
        bench.Replay(stream, cut, 41);
        ASSERT_TRUE(bench.Drain()) << CutName(cut);
        int blocks = 0;
        // An exact comparison is fine here, because -33.5 has an exact binary form and the block
        // carries the full eight bytes.
        for (const ParsedFrame& f : bench.Frames())
            if (f.frame.rfind("$BIN", 0) == 0 && f.work.position.position.latitude == -33.5)
                ++blocks;
        EXPECT_EQ(blocks, 20) << CutName(cut);
    }
}

namespace {

// The message boxes the driver queues.
class BoxHost : public G2InternetHost {
public:
    void PostMessageBox(UINT, UINT, const CString& title, const CString&) override
    {
        // The driver may post from a thread of its own while the test reads, so both methods take
        // the lock, and Titles hands out a copy rather than a reference.
        std::lock_guard<std::mutex> lock(m);
        titles.push_back(title);
    }
    std::vector<CString> Titles()
    {
        std::lock_guard<std::mutex> lock(m);
        return titles;
    }
    std::mutex m;
    std::vector<CString> titles;
};

}  // namespace

TEST(Hemisphere2, InitializeNeedsTheMultiFunctionApplication)
{
    // Without RTKSBAS in the list the start fails and one message box is queued. When it is listed
    // first it already runs, and no switch follows; listed second, it is started by its number 2.
    // The baud command ends in SAVE on PORTA but not on BTPORT.
    const struct {
        const char* applications;
        const char* thisPort;
        int result;
        bool switched;
        const char* baud;
    } kCases[] = {
        {"$>JAPP,WAAS,LBAND,1,2", "PORTA", 0, false, nullptr},
        {"$>JAPP,RTKSBAS,WAAS,1,2", "BTPORT", 1, false, "$JBAUD,9600"},
        {"$>JAPP,WAAS,RTKSBAS,1,2", "PORTA", 1, true, "$JBAUD,9600,SAVE"},
    };
    for (const auto& c : kCases) {
        const std::string applications = c.applications, thisPort = c.thisPort;
        Scripted<Hemisphere2> r([&](const std::string& q) -> std::string {
            if (q == "$JAPP")
                return applications;
            if (q == "$JSHOW,THISPORT")
                return "$>JSHOW,THISPORT," + thisPort;
            if (q.rfind("$JAPP,", 0) == 0)
                return "$> REBOOTING TO APPLICATION";
            return Prompt(q);
        });
        BoxHost boxes;
        r.D().GetInternet().SetHost(&boxes);
        r.Profile().Port.m_baud = 9600;
        EXPECT_EQ(r.D().Initialize(), c.result) << c.applications;
        EXPECT_EQ(r.Sent("$JAPP,2"), c.switched);
        const auto pauses = r.Pauses();
        // The pause belongs to the switch here, unlike in the first generation, where it comes
        // with the choice of a source.
        EXPECT_EQ(std::count(pauses.begin(), pauses.end(), 3000u), c.switched ? 1 : 0);
        if (c.baud) {
            EXPECT_TRUE(r.Sent(c.baud)) << c.baud;
            EXPECT_TRUE(boxes.Titles().empty());
        } else {
            ASSERT_EQ(boxes.Titles().size(), 1u);
            EXPECT_EQ(boxes.Titles()[0], CString(L"Incorrect GNSS Firmware"));
        }
        // boxes is declared after the driver's holder and is destroyed before it, so it must be
        // detached here; the driver would otherwise keep a pointer to an object that no longer
        // exists.
        r.D().GetInternet().SetHost(nullptr);
    }
}

// A direct connection of the internal modem polls its status about once a
// second: 40 times when it was not yet registered, else 20.
TEST(Hemisphere2, GsmDirectConnectionPollBudget)
{
    // 12 and 13 lie on either side of the limit that decides between the two budgets. The script
    // repeats the same status for ever, so the connection never comes up and each run uses its
    // budget to the end.
    for (const int first : {12, 13}) {
        Scripted<Hemisphere2> r([first](const std::string& q) -> std::string {
            if (q == "$JRELAY,PORTC,$GSM,STATUS")
                return "$JRELAY,PORTC,$>GSM,STATUS," + std::to_string(first) + ",x,0,0";
            if (q.rfind("$JRELAY,PORTC,$POWERSTATE", 0) == 0)
                return "$JRELAY,PORTC,$>POWERSTATE,OK";
            if (q.rfind("$JRELAY,PORTC,$APNCFG", 0) == 0)
                return "$JRELAY,PORTC,$>APNCFG,OK";
            if (q.rfind("$JRELAY,PORTC,$GSMCFG", 0) == 0)
                return "$JRELAY,PORTC,$>GSMCFG,IDLE";
            return Prompt(q);
        });
        r.D().SetModel(0x40004);
        structProfileG2& p = r.Profile();
        p.Correction.Mode = 8;
        p.Mobile.Mode = 4;
        SetChars(p.Network.IPAddress, "10.0.0.1");
        p.Network.Port = 2101;
        SetChars(p.GSM.APN, "internet");
        EXPECT_EQ(r.D().StartCorrections(1, 0, nullptr), 0);
        // The one in front is the query made before the polling, whose answer selects the budget:
        // 41 requests in all for 12 and 21 for 13.
        EXPECT_EQ(r.Count("$JRELAY,PORTC,$GSM,STATUS"), 1 + (first < 13 ? 40 : 20)) << first;
        EXPECT_TRUE(r.Sent("$JRELAY,PORTC,$APNCFG,internet"));
        EXPECT_TRUE(r.Sent("$JRELAY,PORTC,$GSMCFG,DIRECT,10.0.0.1,2101"));
        EXPECT_EQ(r.D().GsmStatus(1), first);
    }
}

TEST(Hemisphere2, ForwardCorrectionsWritesTheBlockWithItsLineEnd)
{
    Scripted<Hemisphere2> r([](const std::string& q) { return Prompt(q); });
    // An empty block and a null pointer are both turned down with 0 before anything is written.
    EXPECT_EQ(r.D().ForwardCorrections("abc", 0), 0);
    EXPECT_EQ(r.D().ForwardCorrections(nullptr, 3), 0);
    EXPECT_EQ(r.D().ForwardCorrections("RTCM", 4), 1);
    // The block itself has no line end, yet the receiver sees a finished request, so the driver
    // must have added one. The write does not wait for a reply, hence the wait for its arrival.
    EXPECT_TRUE(r.WaitCount("RTCM", 1));
}

// A real binary log of the receiver: the times of our block-1 positions are
// epochs convbin (rtklib) finds in its raw-measurement blocks 76 and 80.
TEST(Hemisphere2, RealBinaryLogAgreesWithConvbin)
{
    const std::filesystem::path log = kvtest::Material("gnss/hemisphere-bin.log");
    KV_SKIP_WITHOUT_MATERIAL(log);
    std::string bytes;
    {
        std::ifstream in(log, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        bytes = ss.str();
    }
    // The process number keeps test runs going on at the same time out of each other's directory.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kv_hemis_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string command = "convbin -r hemis -o '" + (dir / "log.obs").string() + "' '" + log.string() +
                                "' > /dev/null 2>&1";
    const int rc = std::system(command.c_str());
    std::set<long long> epochs;
    {
        std::ifstream in(dir / "log.obs");
        std::string line;
        while (std::getline(in, line)) {
            int y = 0, mo = 0, d = 0, h = 0, mi = 0;
            double s = 0;
            // Epoch lines in the observation file begin with ">" followed by date and time. The
            // seconds lose their fraction, and the whole is rounded to an integer count of
            // seconds, so that a lookup in the set does not hang on the last bits of a double.
            if (line.size() > 2 && line[0] == '>' &&
                std::sscanf(line.c_str() + 1, "%d %d %d %d %d %lf", &y, &mo, &d, &h, &mi, &s) == 6)
                epochs.insert(std::llround(*FrameworkDateTime(y, mo, d, h, mi, static_cast<int>(s)) * 86400.0));
        }
    }
    // Removed before the assertions, because a failing ASSERT leaves the test at once and the
    // directory would stay behind.
    std::filesystem::remove_all(dir);
    ASSERT_EQ(rc, 0) << "convbin (rtklib) is needed: scripts/install-deps.sh installs it";
    ASSERT_FALSE(epochs.empty());
    ReceiverBench<Hemisphere2> bench;
    ASSERT_TRUE(bench.Open());
    bench.fixture.driver.GetPort().SetFrameMode(4096, 0);
    bench.Replay(bytes, Cut::Random, 3);
    ASSERT_TRUE(bench.Drain());
    int compared = 0;
    for (const ParsedFrame& f : bench.Frames()) {
        // Bytes 4 and 5 are the block id, low byte first, so only block 1 passes. The size is
        // tested before they are read, as a frame may be as short as the bare "$BIN".
        if (f.frame.rfind("$BIN", 0) != 0 || f.frame.size() < 6 || f.frame[4] != 1 || f.frame[5] != 0)
            continue;
        EXPECT_TRUE(epochs.count(std::llround(f.work.position.time * 86400.0))) << f.work.position.time;
        ++compared;
    }
    // Without this, a log from which no block 1 was parsed would pass with nothing compared.
    EXPECT_GT(compared, 0);
}

// The first generation's replies and what they store.
TEST(Hemisphere, RepliesStoreIdentityAndLBandStatus)
{
    ReceiverBench<G2Hemisphere> bench;
    bench.fixture.profiles.GetActiveProfile().Correction.Mode = 32;
    auto& d = bench.fixture.driver;
    // The lines here are written without CR LF, so they go to the parser as they are, unlike those
    // made by Sentence.
    auto feed = [&](const std::string& line) {
        d.HandleFrame(line.c_str(), static_cast<int>(line.size()));
        return d.Frames().back();
    };
    ParsedFrame f = feed("$>JI,311,1,7,01/02/2010,01/01/3000,1.0,ARM5,DSP6");
    EXPECT_EQ(f.result, 1);
    EXPECT_EQ(f.work.hardware.infoTexts[0], CString(L"311"));
    EXPECT_EQ(f.work.hardware.infoTexts[3], CString(L"ARM5"));
    // The same number is stored twice, once with the hardware texts and once as an identifier of
    // the L-band service.
    EXPECT_EQ(f.work.lband.identifierTexts[1], CString(L"311"));
    EXPECT_EQ(feed("$>JT,SX2i").work.hardware.infoTexts[5], CString(L"SX2i"));
    f = feed("$>JLBEAM,Sent 1545.5450 MHz 1557.8450 MHz 1200");
    EXPECT_EQ(f.result, 1);
    // The reply is running text, not comma-separated fields. The two numbers in front of MHz are
    // picked out and stored in Hz, and the last number is the data rate.
    EXPECT_NEAR(f.work.lband.frequency, 1545545000.0, 1e-3);
    EXPECT_NEAR(f.work.lband.secondFrequency, 1557845000.0, 1e-3);
    EXPECT_EQ(f.work.lband.dataRate, 1200);
    f = feed("$>JOMS,Active,x,x,x,x,12/31/2024");
    EXPECT_EQ(f.work.lband.service, CString(L"OmniSTAR"));
    EXPECT_EQ(f.work.lband.identifierTexts[2], CString(L"Active"));
    EXPECT_NEAR(f.work.lband.firstServiceDate, *FrameworkDateTime(2024, 12, 31, 0, 0, 0), 1e-9);
    // An impossible date leaves the one before.
    EXPECT_NEAR(feed("$>JOMS,Active,x,x,x,x,02/30/2024").work.lband.firstServiceDate,
                *FrameworkDateTime(2024, 12, 31, 0, 0, 0), 1e-9);
    // Applications: the current one and the two the driver switches to.
    feed("$>JAPP,WAAS,LBAND,1,2");
    // The first name in the list is the running application, so the current number is the one
    // belonging to WAAS. Each name is paired with the number in the same place of the second half.
    EXPECT_EQ(d.CurrentApplication(), 1);
    EXPECT_EQ(d.WaasApplication(), 1);
    EXPECT_EQ(d.LBandApplication(), 2);
    // A bare prompt without a waiting command completes nothing.
    EXPECT_EQ(feed("$>").result, 0);
}
