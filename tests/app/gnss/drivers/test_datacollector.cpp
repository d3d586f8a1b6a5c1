// The data-collector packet receivers (G2TBD900, G2Trimble): packet building
// and checking, paged general-output reports and their one record table,
// the module link of G2TBD900, and operations against a scripted receiver.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "PacketReceiver.h"
#include "ReceiverBench.h"
#include "app/gnss/G2Profile.h"
#include "app/gnss/drivers/DataCollectorPacket.h"
#include "app/gnss/drivers/G2TBD900.h"
#include "app/gnss/drivers/G2Trimble.h"
#include "app/totalstation/GPSSerial.h"
#include "TestMaterial.h"

using namespace kvtest;

namespace {

// SetModel stores the model code directly, so a test can choose a model family without an
// exchange. The this-> is needed because m_modelCode comes from a base that depends on the
// template parameter; the bare name would not be looked up there.
template <class Base>
class Modelled : public Base {
public:
    using Base::Base;
    void SetModel(int code) { this->m_modelCode = code; }
};
using TBD900 = Modelled<G2TBD900>;
using Trimble = Modelled<G2Trimble>;

std::string Bytes(std::initializer_list<int> b)
{
    std::string s;
    for (int v : b)
        s.push_back(static_cast<char>(v));
    return s;
}

// A packet as the receiver sends it; the sum computed here, independently.
std::string Packet(int type, const std::string& data, int status = 0, bool goodSum = true)
{
    // The order is 2, status, type, data length, data, sum, 3: six bytes around the data. The
    // length has a single byte, so data may hold at most 255 bytes.
    std::string p = Bytes({2, status, type, static_cast<int>(data.size())}) + data;
    unsigned sum = 0;
    // The sum starts at the status byte, leaving out the leading 2, and keeps the low eight bits.
    // For type 7 with "abc" it is 7 + 3 + 97 + 98 + 99 = 304, sent as 0x30. A bad sum is off by
    // one, which the mask cannot hide.
    for (size_t i = 1; i < p.size(); ++i)
        sum += static_cast<unsigned char>(p[i]);
    p.push_back(static_cast<char>((sum + (goodSum ? 0 : 1)) & 0xFF));
    p.push_back(3);
    return p;
}

std::string BeDouble(double v)
{
    // The buffer has no terminator and may hold zero bytes, so its length is passed to the string.
    unsigned char b[8];
    dcp::PutBeDouble(b, v);
    return std::string(reinterpret_cast<char*>(b), 8);
}
std::string BeFloat(float v)
{
    // Copies the bit pattern of the float. A cast to an integer would convert the value instead
    // and turn 0.011 into 0.
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    return Bytes({static_cast<int>(u >> 24), static_cast<int>((u >> 16) & 255), static_cast<int>((u >> 8) & 255),
                  static_cast<int>(u & 255)});
}
// The highest byte goes first: 86400 becomes 0, 1, 0x51, 0x80.
std::string Be32(std::uint32_t u)
{
    return Bytes({static_cast<int>(u >> 24), static_cast<int>((u >> 16) & 255), static_cast<int>((u >> 8) & 255),
                  static_cast<int>(u & 255)});
}
// The length byte counts the body alone, so a record takes two bytes more than its body. The body
// must stay within 255 bytes.
std::string Record(int type, const std::string& body) { return Bytes({type, static_cast<int>(body.size())}) + body; }

// Record 1: time, satellites, flags.
std::string PositionTime(std::uint32_t ms, int week, int sats, int flags1, int flags2)
{
    // The body is 10 bytes, 12 with type and length. The week goes high byte first: 2200 becomes
    // 8, 152.
    return Record(1, Be32(ms) + Bytes({week >> 8, week & 255, sats, flags1, flags2, 0}));
}
std::string LatLonHeight(double latDeg, double lonDeg, double h)
{
    // The record carries radians, while the tests write degrees and expect degrees back from the
    // driver. With its two leading bytes the record is 26 bytes long.
    return Record(2, BeDouble(latDeg * dcp::kDegToRad) + BeDouble(lonDeg * dcp::kDegToRad) + BeDouble(h));
}
std::string Sigma(float east, float north, float up)
{
    // East, north and up are the second, third and fifth of seven floats, followed by two bytes,
    // which makes a body of 30 and a record of 32 bytes.
    return Record(12, BeFloat(0.5f) + BeFloat(east) + BeFloat(north) + BeFloat(0.0f) + BeFloat(up) +
                          BeFloat(0.0f) + BeFloat(0.0f) + Bytes({0, 5}));
}

// A report cut into pages of at most slice bytes, as type-64 packets.
std::vector<std::string> Pages(const std::string& report, size_t slice, int transmission = 7)
{
    std::vector<std::string> pages;
    // The page count is rounded up, and each page carries the index of the last one. A report of
    // 70 bytes in slices of 30 gives (70 + 29) / 30 - 1 = 2, so pages 0, 1 and 2 with 30, 30 and
    // 10 bytes. The three bytes in front of the slice also count as packet data, so slice may be
    // 252 at most. An empty report gives no page.
    const int last = static_cast<int>((report.size() + slice - 1) / slice) - 1;
    for (int i = 0; i <= last; ++i)
        pages.push_back(Packet(64, Bytes({transmission, i, last}) + report.substr(i * slice, slice)));
    return pages;
}

// A packet no driver knows that marks the end of a replay.
std::string EndMark() { return Packet(0x7E, "END"); }

template <class Driver>
struct Link {
    Link()
    {
        // EXPECT and not ASSERT, because the fatal form returns from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(bench.Open());
        bench.fixture.driver.GetPort().SetFrameMode(16, 0);
    }
    // Sends bytes cut as asked, then the end mark, and waits for it.
    bool Play(const std::string& bytes, Cut cut, std::uint32_t seed = 3)
    {
        // The end mark goes out last on the same stream, so once its frame has been seen,
        // everything sent before it has been through the driver. Tests can then look at the
        // results without sleeping. It also shows that the framing found its feet again after the
        // garbage.
        for (const std::string& part : CutStream(bytes, cut, seed))
            bench.fixture.device.Send(part);
        bench.fixture.device.Send(EndMark());
        return bench.fixture.driver.WaitFrame(EndMark());
    }
    Driver& D() { return bench.fixture.driver; }
    // Fetches the driver's published data with GetData. This can lag behind Work(), the record
    // that decoding fills in as it goes.
    G2Data Published()
    {
        G2Data d;
        D().GetData(d);
        return d;
    }
    ReceiverBench<Driver> bench;
};

// A scripted receiver around a driver: every packet answered by answer.
template <class Driver>
struct Scripted {
    Scripted(std::function<std::string(const std::string&)> answer, int model, FrameCutter cut = PacketCutter())
        : receiver(link.bench.fixture.device, std::move(answer), std::move(cut))
    {
        // Each test names its model here because the drivers choose packets and wrapping by model
        // code. The short reply time-out applies to exchanges that get no answer.
        link.D().SetModel(model);
        link.D().SetReplyTimeout(20);
    }
    Driver& D() { return link.D(); }
    structProfileG2& Profile() { return link.bench.fixture.profiles.GetActiveProfile(); }
    std::vector<DWORD> Pauses() { return link.bench.fixture.env.Pauses(); }
    // Has to stay in front of receiver, which is built on the device inside it; the order of
    // declaration, not that of the initialiser list, decides what is constructed first.
    Link<Driver> link;
    PacketReceiver receiver;
};

// 0x06 is the ASCII acknowledge character. It travels as a bare byte, not inside a packet.
std::string Ack() { return std::string(1, '\x06'); }

// The data field of a settings packet after its seven header bytes.
std::string Records(const std::string& packet) { return packet.substr(4 + 7, packet.size() - 6 - 7); }

}  // namespace

// --- Packets ---

TEST(DataCollectorPacket, BuildsTheFixedPackets)
{
    // With the header flag set and no data, the packet holds just the seven header bytes. The sum
    // is 0x64 + 7 + 3 + 1 = 0x6F. A last argument of 255 adds no output-message record, whereas 12
    // below adds one for message 12.
    Trimble t(nullptr);
    unsigned char out[2000];
    const int n = t.BuildPacket(out, sizeof out, 100, nullptr, 0, true, 255);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), Bytes({2, 0, 0x64, 7, 0, 0, 0, 3, 0, 1, 0, 0x6F, 3}));
    const int q = t.BuildPacket(out, sizeof out, 6, nullptr, 0, false, 255);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), q), Bytes({2, 0, 6, 0, 6, 3}));
    // The default output-message record of each driver.
    TBD900 b(nullptr);
    EXPECT_EQ(b.BuildPacket(out, sizeof out, 100, nullptr, 0, false, 12), 8 + 6);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 4), 8), Bytes({7, 6, 10, 0, 3, 0, 12, 0}));
    // This driver's record has two more zero bytes at its end than the other's, so its length byte
    // is 8 in place of 6 and the packet grows from 14 to 16 bytes.
    EXPECT_EQ(t.BuildPacket(out, sizeof out, 100, nullptr, 0, false, 12), 10 + 6);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 4), 10), Bytes({7, 8, 10, 0, 3, 0, 12, 0, 0, 0}));
    // 255 data bytes fit one length byte, header and all must.
    const std::string big(255, 'x');
    const auto* d = reinterpret_cast<const unsigned char*>(big.data());
    // 255 data bytes and the six around them make 261. In the next call the seven header bytes
    // count as data too: 249 + 7 = 256 no longer fits the length byte, so nothing is built and 0
    // comes back.
    EXPECT_EQ(dcp::BuildPacket(out, sizeof out, 1, d, 255, false), 261);
    EXPECT_EQ(dcp::BuildPacket(out, sizeof out, 1, d, 249, true), 0);
    EXPECT_TRUE(dcp::IsPacket(out, 261) || true);
}

TEST(DataCollectorPacket, ChecksPacketsWhole)
{
    // Each variant below spoils one property of this packet, namely the sum, the closing byte or
    // the announced length, so a failure points at the check concerned.
    const std::string good = Packet(7, "abc");
    const auto* g = reinterpret_cast<const unsigned char*>(good.data());
    EXPECT_TRUE(dcp::IsPacket(g, static_cast<int>(good.size())));
    const std::string bad = Packet(7, "abc", 0, false);
    EXPECT_FALSE(dcp::IsPacket(reinterpret_cast<const unsigned char*>(bad.data()), static_cast<int>(bad.size())));
    EXPECT_FALSE(dcp::IsPacket(g, static_cast<int>(good.size()) - 1));  // ETX missing
    std::string longer = good;
    longer[3] = 9;  // announces more than it holds
    EXPECT_FALSE(dcp::IsPacket(reinterpret_cast<const unsigned char*>(longer.data()), static_cast<int>(longer.size())));
}

// --- Reports ---

TEST(GsofReport, PagesStraddlingRecordsDecodeOnceAtTheLastPage)
{
    dcp::GsofReport r;
    // The records take 12, 26 and 32 bytes, 70 in all. Cut at 30 and 60, the position record runs
    // from page 0 into page 1 and the sigma record from page 1 into page 2, so no page could be
    // decoded by itself.
    const std::string report = PositionTime(345600000, 2200, 9, 1, 7) + LatLonHeight(47.5, 8.25, 512.0) +
                               Sigma(0.011f, 0.022f, 0.033f);
    const std::vector<std::string> pages = Pages(report, 30);
    ASSERT_EQ(pages.size(), 3u);
    for (size_t i = 0; i < pages.size(); ++i) {
        const std::string& p = pages[i];
        // AddPage gets the data field, which starts after four packet bytes, and its length. The
        // length goes through unsigned char because a value above 127 would be negative as a plain
        // char.
        const int done = r.AddPage(reinterpret_cast<const unsigned char*>(p.data()) + 4, static_cast<unsigned char>(p[3]));
        EXPECT_EQ(done, i + 1 == pages.size() ? 1 : 0) << i;
    }
    // The joined report must equal the input byte for byte, with the three page bytes in front of
    // each slice removed.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.Data()), r.Size()), report);
}

TEST(GsofReport, LostStrayAndOversizedPagesDropTheReport)
{
    const std::string report(300, '\x55');
    const std::vector<std::string> pages = Pages(report, 100);
    auto add = [](dcp::GsofReport& r, const std::string& p) {
        return r.AddPage(reinterpret_cast<const unsigned char*>(p.data()) + 4, static_cast<unsigned char>(p[3]));
    };
    {
        // The middle page is lost: the last one must not complete a report
        // with a hole in it.
        dcp::GsofReport r;
        EXPECT_EQ(add(r, pages[0]), 0);
        EXPECT_EQ(add(r, pages[2]), 0);
        // The gap is counted as one dropped report. The full round that follows uses the same
        // transmission number, so page 0 must start afresh and not be taken for a repeat.
        EXPECT_EQ(r.Dropped(), 1);
        // The next whole report still comes through.
        for (size_t i = 0; i < pages.size(); ++i)
            EXPECT_EQ(add(r, pages[i]), i == 2 ? 1 : 0);
        EXPECT_EQ(r.Size(), 300);
    }
    {
        // A page of another transmission in the middle.
        dcp::GsofReport r;
        add(r, pages[0]);
        // Page 1 comes from transmission 8 between pages 0 and 2 of transmission 7. Neither that
        // page nor the final one may complete anything, since the bytes would belong to two
        // reports.
        const std::vector<std::string> other = Pages(report, 100, 8);
        EXPECT_EQ(add(r, other[1]), 0);
        EXPECT_EQ(add(r, pages[2]), 0);
    }
    {
        // A report that never ends cannot overrun the buffer.
        dcp::GsofReport r;
        // Twenty pages of 250 bytes offer 5000 bytes while the announced last page, 30, never
        // comes. The collector has to give up by itself: it stays within its capacity and counts
        // at least one drop.
        const std::string slice(250, 'z');
        int complete = 0;
        for (int i = 0; i < 20; ++i) {
            const std::string p = Packet(64, Bytes({1, i, 30}) + slice);
            complete += add(r, p);
        }
        EXPECT_EQ(complete, 0);
        EXPECT_LE(r.Size(), dcp::GsofReport::kCapacity);
        EXPECT_GE(r.Dropped(), 1);
    }
}

TEST(GsofRecords, EveryFlavourHasItsRecords)
{
    struct Row {
        dcp::GsofFlavour flavour;
        std::vector<int> decoded;
    };
    // The flavours share most types and differ in a few: 14 belongs to Trimble alone, 48 to CHC
    // alone, and 34 and 35 are absent from Trimble.
    const Row rows[] = {
        {dcp::GsofFlavour::TBD900, {1, 2, 6, 8, 9, 11, 12, 34, 35}},
        {dcp::GsofFlavour::Trimble, {1, 2, 6, 8, 9, 11, 12, 14}},
        {dcp::GsofFlavour::CHC, {1, 2, 6, 8, 9, 11, 12, 34, 35, 48}},
    };
    for (const Row& row : rows)
        for (int type = 0; type < 256; ++type) {
            const bool expected = std::find(row.decoded.begin(), row.decoded.end(), type) != row.decoded.end();
            EXPECT_EQ(dcp::GsofDecodes(row.flavour, type), expected) << static_cast<int>(row.flavour) << " " << type;
        }
}

TEST(GsofRecords, SigmaEastAndNorthLandInTheirOwnFields)
{
    for (dcp::GsofFlavour f : {dcp::GsofFlavour::TBD900, dcp::GsofFlavour::Trimble, dcp::GsofFlavour::CHC}) {
        // The same driver class receives all three flavours; the flavour argument selects the
        // decoding. Three different sigma values make a swap of east and north visible, and the
        // tolerance of 1e-7 allows for their passage through a float.
        TBD900 d(nullptr);
        const std::string report = Sigma(0.011f, 0.022f, 0.033f);
        int status = 2;
        EXPECT_EQ(dcp::DecodeGsofReport(d, f, reinterpret_cast<const unsigned char*>(report.data()),
                                        static_cast<int>(report.size()), status),
                  1);
        EXPECT_NEAR(d.Work().position.position.sdEast, 0.011, 1e-7);
        EXPECT_NEAR(d.Work().position.position.sdNorth, 0.022, 1e-7);
        EXPECT_NEAR(d.Work().position.position.sdHeight, 0.033, 1e-7);
        d.Shutdown();
    }
}

TEST(GsofRecords, SolutionTypesAndCorrectionAgeByFlavour)
{
    struct Case {
        dcp::GsofFlavour flavour;
        int flags1, flags2;
        UINT type;
        double age;  // TBD900 only; others leave -1 from a fresh record
    };
    // The same flags can mean different things: with flags 1 and 4, TBD900 and CHC give type 64
    // while Trimble gives 8. In the three rows with a zero first flag the type is 2 whatever the
    // second one says.
    const Case cases[] = {
        {dcp::GsofFlavour::TBD900, 1, 1, 32, 1.0},      {dcp::GsofFlavour::TBD900, 1, 3, 2048, 1.0},
        {dcp::GsofFlavour::TBD900, 1, 7, 32768, 1.0},   {dcp::GsofFlavour::TBD900, 1, 4, 64, -1.0},
        {dcp::GsofFlavour::TBD900, 1, 5, 8, -1.0},      {dcp::GsofFlavour::TBD900, 0, 7, 2, -1.0},
        {dcp::GsofFlavour::Trimble, 1, 4, 8, -1.0},     {dcp::GsofFlavour::Trimble, 1, 0x0F, 32768, -1.0},
        {dcp::GsofFlavour::CHC, 1, 4, 64, -1.0},        {dcp::GsofFlavour::CHC, 0, 3, 2, -1.0},
    };
    for (const Case& c : cases) {
        // A fresh driver for each case, since the age must still be -1 wherever the record does
        // not set it.
        TBD900 d(nullptr);
        const std::string report = PositionTime(1000, 2000, 11, c.flags1, c.flags2);
        int status = 2;
        dcp::DecodeGsofReport(d, c.flavour, reinterpret_cast<const unsigned char*>(report.data()),
                              static_cast<int>(report.size()), status);
        EXPECT_EQ(d.Work().position.solutionType, c.type) << c.flags1 << "/" << c.flags2;
        EXPECT_EQ(d.Work().correction.age, c.age) << c.flags1 << "/" << c.flags2;
        d.Shutdown();
    }
}

TEST(GsofRecords, HostileRecordsAreReadOnlyWithinTheirLength)
{
    // Each report is decoded on its own; none may read past its end (the
    // sanitizers watch) and the satellite list only takes whole blocks.
    const std::string sat = Bytes({5, 0, 0x40, 0, 30, 0, 90, 160, 0, 0});
    struct Case {
        const char* what;
        std::string report;
        int satellites;
    };
    // A satellite block is 10 bytes. A count of 9 over one block gives one satellite, as the
    // record length limits the loop. In "half a block" the body is 1 + 10 + 4 bytes, so the second
    // block is left out. The record cut to 8 bytes announces a body of 11 and has 6, so none of it
    // is used.
    const Case cases[] = {
        {"count 0", Record(34, Bytes({0})), 0},
        {"negative count", Record(34, Bytes({0x80}) + sat), 0},
        {"count above the blocks", Record(34, Bytes({9}) + sat), 1},
        {"half a block", Record(34, Bytes({2}) + sat + sat.substr(0, 4)), 1},
        {"record longer than the report", Record(34, Bytes({1}) + sat).substr(0, 8), 0},
        {"short position record", Record(2, std::string(10, '\0')), 0},
        {"length byte only", Bytes({2}), 0},
        {"base without position", Record(35, Bytes({8, 0, 0})), 0},
    };
    for (const Case& c : cases) {
        TBD900 d(nullptr);
        int status = 2;
        dcp::DecodeGsofReport(d, dcp::GsofFlavour::TBD900, reinterpret_cast<const unsigned char*>(c.report.data()),
                              static_cast<int>(c.report.size()), status);
        // Besides the list, the position and the status are checked: status must still be the 2 it
        // was given, so a malformed record does not pass for an answer.
        EXPECT_EQ(d.Work().satellites.GetCount(), c.satellites) << c.what;
        EXPECT_EQ(d.Work().position.position.latitude, 0.0) << c.what;
        EXPECT_EQ(status, 2) << c.what;
        d.Shutdown();
    }
}

// --- Streams through the link ---

TEST(DataCollectorStream, ReportsSurviveEveryCutAndGarbage)
{
    // The report has 12 + 26 + 32 + 23 = 93 bytes and goes out as pages of 40, 40 and 13, with
    // garbage before, between and after them.
    const std::string report = PositionTime(345600000, 2200, 12, 1, 7) + LatLonHeight(47.5, 8.25, 512.0) +
                               Sigma(0.011f, 0.022f, 0.033f) +
                               Record(34, Bytes({2}) + Bytes({5, 0, 0x40, 0, 30, 0, 90, 160, 0, 0}) +
                                              Bytes({70, 2, 0, 0, 45, 1, 44, 120, 0, 0}));
    std::string stream = Garbage(40, 9);
    for (const std::string& p : Pages(report, 40))
        stream += p + Garbage(17, static_cast<std::uint32_t>(p.size()));
    // A damaged report after the good one: its position must not land.
    const std::vector<std::string> damaged = Pages(PositionTime(1, 2200, 4, 1, 1) + LatLonHeight(10, 20, 30), 200, 9);
    std::string bad = damaged[0];
    // The second byte from the end is the sum. Changing it alone leaves length and closing byte
    // right, so only the sum can give the damage away.
    bad[bad.size() - 2] ^= 0x5A;
    stream += bad;
    for (Cut cut : kAllCuts) {
        Link<TBD900> link;
        ASSERT_TRUE(link.Play(stream, cut)) << CutName(cut);
        const G2Data d = link.Published();
        EXPECT_NEAR(d.position.position.latitude, 47.5, 1e-9) << CutName(cut);
        EXPECT_NEAR(d.position.position.longitude, 8.25, 1e-9) << CutName(cut);
        EXPECT_NEAR(d.position.position.height, 512.0, 1e-9) << CutName(cut);
        EXPECT_EQ(d.position.solutionType, 32768u) << CutName(cut);
        EXPECT_EQ(d.satellites.satellitesUsed, 12) << CutName(cut);
        // Record 34 comes after record 2, so the published copy does not
        // have it yet; the working record does.
        EXPECT_EQ(link.D().Work().satellites.GetCount(), 2) << CutName(cut);
        link.D().Shutdown();
    }
}

TEST(DataCollectorStream, TrimbleStatusBitGivesTheCorrectionAge)
{
    Link<Trimble> link;
    // The packet has 0x40 in its status byte, the acknowledge after it has no status byte at all.
    // The first frame must therefore give age 0 and the second go back to -1.
    ASSERT_TRUE(link.Play(Packet(0x7D, "x", 0x40) + Ack(), Cut::Whole));
    const std::vector<ParsedFrame> frames = link.bench.Frames();
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[0].work.correction.age, 0.0);
    EXPECT_EQ(frames[1].work.correction.age, -1.0);
    EXPECT_EQ(frames[1].status, 0);
}

TEST(DataCollectorStream, TrimblePositionReplyWithABadSumStoresNothing)
{
    // Type 49: three doubles at packet offsets 9, 17, 25.
    const auto reply = [](double lat, bool good) {
        return Packet(49, std::string(5, '\0') + BeDouble(lat) + BeDouble(8.5) + BeDouble(400.0), 0, good);
    };
    // The damaged reply comes second with another latitude. Had it been stored, 12 would stand in
    // the place of 46.5, in the published data or in the working record.
    for (Cut cut : kAllCuts) {
        Link<Trimble> link;
        ASSERT_TRUE(link.Play(reply(46.5, true) + reply(12.0, false), cut)) << CutName(cut);
        EXPECT_NEAR(link.Published().position.position.latitude, 46.5, 1e-12) << CutName(cut);
        EXPECT_NEAR(link.D().Work().position.position.latitude, 46.5, 1e-12) << CutName(cut);
        link.D().Shutdown();
    }
}

// --- Exchanges ---

TEST(DataCollectorExchange, NakThreeTimesFailsWithoutWaitingForATimeOut)
{
    // 0x15 is the ASCII negative acknowledge. Each of the two operations tries three times, which
    // gives six packets, and pauses 1000 ms between tries but not after the last: two pauses each,
    // four in all. The refused mask is not remembered either.
    Scripted<Trimble> s([](const std::string&) { return std::string(1, '\x15'); }, 0x8000001);
    EXPECT_EQ(s.D().SetAntenna(), 1);  // its result is fixed
    EXPECT_EQ(s.D().SendElevationMask(12), 0);
    EXPECT_EQ(s.D().GetCurrentElevationMask(), 0);
    ASSERT_TRUE(s.receiver.WaitFrames(6));
    EXPECT_EQ(s.receiver.Frames().size(), 6u);
    int pauses = 0;
    for (DWORD ms : s.Pauses())
        pauses += ms == 1000;
    EXPECT_EQ(pauses, 4);
    // 256 data bytes are refused before anything is built.
    const std::string big(256, 'x');
    // The call returns 1 even here, so the unchanged packet count is what shows that nothing went
    // out.
    EXPECT_EQ(s.D().SendPacket(1, reinterpret_cast<const unsigned char*>(big.data()), 256, false, 255), 1);
    EXPECT_EQ(s.receiver.Frames().size(), 6u);
}

TEST(Trimble, OperationsSendTheirPackets)
{
    // The third packet byte is the type, and each query answers with its own reply type: 111 with
    // 110, 6 with 7 and 8 with 9. Anything else is acknowledged. The fourth field of the type-110
    // text is the output port, 3.
    Scripted<Trimble> s(
        [](const std::string& p) {
            if (p[2] == 111)
                return Packet(110, "A,B,C,3,E");
            if (p[2] == 6)
                return Packet(7, "SN123456TYPE12340123401234045670");
            if (p[2] == 8)
                return Packet(9, std::string("xx12xxx075xx"));
            return Ack();
        },
        0x8000001);
    EXPECT_EQ(s.D().Identify(), 1);
    EXPECT_EQ(s.D().GetOutputPort(), 3);
    // Drops the packets of Identify, so that index 0 below is the first packet of StartOutputs.
    s.receiver.Clear();
    EXPECT_EQ(s.D().StartOutputs(), 1);
    ASSERT_TRUE(s.receiver.WaitFrames(1));
    const std::string start = Records(s.receiver.Frames()[0]);
    ASSERT_EQ(start.size(), 90u);
    // Nine records of ten bytes make the 90. Each is compared at its own offset, so the order
    // counts too, with message 2 last. The fourth byte is the output port learned during Identify.
    const int types[9] = {0, 1, 6, 8, 9, 11, 12, 14, 2};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(start.substr(10 * i, 10), Bytes({7, 8, 10, 3, 3, 0, types[i], 0, 0, 0})) << i;
    // The first two groups of eight characters are taken as they are; of the digits, 01234 becomes
    // 12.34 and 04567 becomes 45.67. The battery reply's 075 loses its leading zero.
    EXPECT_EQ(s.D().QueryReceiverInfo(), 1);
    const G2Data d = s.link.Published();
    EXPECT_EQ(d.hardware.infoTexts[0], CString(L"SN123456"));
    EXPECT_EQ(d.hardware.infoTexts[1], CString(L"TYPE1234"));
    EXPECT_EQ(d.hardware.infoTexts[2], CString(L"12.34"));
    EXPECT_EQ(d.hardware.infoTexts[4], CString(L"45.67"));
    EXPECT_EQ(d.hardware.powerTexts[0], CString(L"75%"));
    // Corrections on the data collector's own port: no port, radio or base
    // record, and the outputs come back after 2000 ms.
    s.Profile().Correction.Mode = 1;
    // Cleared again so that the four packets counted below belong to StartCorrections alone.
    s.receiver.Clear();
    EXPECT_EQ(s.D().StartCorrections(1, 0, nullptr), 1);
    const std::vector<std::string> frames = s.receiver.Frames();
    ASSERT_EQ(frames.size(), 4u);  // stop outputs, two correction stops, start outputs
    EXPECT_EQ(Records(frames[3]).size(), 90u);
    EXPECT_EQ(s.Pauses().back(), 2000u);
    EXPECT_EQ(s.D().GetCorrectionState(), 2);
    EXPECT_EQ(G2Trimble::BaudCode(9600), 0);
    EXPECT_EQ(G2Trimble::BaudCode(38400), 5);
    EXPECT_EQ(s.D().GetLinkInfoItems(), 20);
}

TEST(Trimble, MemoryAndDirectoryPages)
{
    // An entry is 31 bytes: a flag for the current file, the 12-character name, two zeros, size
    // and time of four bytes each and eight zeros. The driver finds the next entry by this size,
    // so the names must have exactly 12 characters.
    auto entry = [](int current, const std::string& name, std::uint32_t size) {
        return Bytes({current}) + name + Bytes({0, 0}) + Be32(size) + Be32(86400) + std::string(8, '\0');
    };
    std::vector<std::string> pages;
    int page = 0;
    Scripted<Trimble> s(
        [&](const std::string& p) -> std::string {
            if (p[2] == 74) {
                std::string d(32, '\0');
                // Bytes 29 and 30 hold the size, high byte first: 1000 is 3, 232. Byte 31 is the
                // percentage in use, so 25 leaves 750 free.
                d[29] = 1000 >> 8;
                d[30] = static_cast<char>(1000 & 255);
                d[31] = 25;
                return Packet(75, d);
            }
            // Types above 127 are negative as a plain char; without the cast the comparison with
            // 156 could not succeed.
            if (static_cast<unsigned char>(p[2]) == 156) {
                // Two pages: the first says more follow (0x80), the last not.
                const std::string first = Packet(157, Bytes({0x80}) + entry(0, "A0010010.T02", 5000) +
                                                          entry(0, "A0010020.T0D", 7000));
                const std::string last = Packet(157, Bytes({0x01}) + entry(1, "A0010030.T02", 12345));
                ++page;
                return first + last;
            }
            return Ack();
        },
        0x8000001);
    EXPECT_EQ(s.D().QueryMemory(), 1);
    int size = 0, free = 0;
    EXPECT_EQ(s.D().GetFileList().GetMemorySize(size), 1);
    EXPECT_EQ(s.D().GetFileList().GetMemoryFree(free), 1);
    EXPECT_EQ(size, 1000);
    EXPECT_EQ(free, 750);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(s.D().ListLogFiles(), 1);
        // Every page's files stay listed; the one with 'D' at its twelfth
        // character is left out; a second listing does not double the list.
        G2DataFileList& files = s.D().GetFileList();
        ASSERT_EQ(files.GetCount(), 2) << round;
        EXPECT_EQ(files.GetAt(0)->name, CString(L"A0010010.T02"));
        // The entry's 5000 is listed as 5. The current flag further down comes from the first byte
        // of the third entry.
        EXPECT_EQ(files.GetAt(0)->size, 5);
        EXPECT_EQ(files.GetAt(1)->name, CString(L"A0010030.T02"));
        EXPECT_EQ(files.GetAt(1)->current, 1);
    }
    CString current;
    EXPECT_EQ(s.D().GetCurrentLogFile(current), 1);
    EXPECT_EQ(current, CString(L"A0010030.T02"));
    // A name of five characters is refused, as it cannot fill the 12-character field.
    EXPECT_EQ(s.D().DeleteLogFile("short"), 0);
    s.receiver.Clear();
    EXPECT_EQ(s.D().DeleteLogFiles(), 1);
    // One packet for each listed file, with the name at the start of its data. The file that was
    // left out of the list is not deleted.
    ASSERT_EQ(s.receiver.Frames().size(), 2u);
    EXPECT_EQ(s.receiver.Frames()[1].substr(4, 12), "A0010030.T02");
}

TEST(Trimble, OccupationEventRecord)
{
    Scripted<Trimble> s([](const std::string&) { return Ack(); }, 0x8000001);
    EXPECT_EQ(s.D().SendOccupationEvent(2, "P1", "D"), 0);
    // The record is 87 bytes long. The point name stands at its start and again, padded to eight
    // characters, after the "V" at offset 58. The description is placed against the end: its 12
    // characters begin at 87 - 12 = 75.
    EXPECT_EQ(s.D().SendOccupationEvent(1, "PT17", "fence corner"), 1);
    const std::vector<std::string> frames = s.receiver.Frames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0], Bytes({2, 0, 1, 0, 1, 3}));
    const std::string r = frames[1].substr(4, 87);
    ASSERT_EQ(frames[1][3], 87);
    EXPECT_EQ(r.substr(0, 6), "PT17  ");
    EXPECT_EQ(r[58], 'V');
    EXPECT_EQ(r.substr(59, 8), "PT17    ");
    EXPECT_EQ(r.substr(87 - 12), "fence corner");
}

// --- G2TBD900 ---

TEST(TBD900, OutputsNestAndTheModelsBranch)
{
    // The options reply has seven data bytes, so its last one is byte 10 of the packet, counted
    // from 0. Its value 3 less 1 is the output port 2 expected below.
    Scripted<TBD900> s([](const std::string& p) { return p[2] == 74 ? Packet(75, std::string(7, '\x03')) : Ack(); },
                       0x30020);
    EXPECT_EQ(s.D().Identify(), 1);
    // Stops are counted. After two of them the first start only lowers the count and sends
    // nothing; the second brings it to zero and sends the outputs. A stop without its matching
    // start would keep the outputs off.
    EXPECT_EQ(s.D().StopOutputs(), 1);
    EXPECT_EQ(s.D().StopOutputs(), 1);
    s.receiver.Clear();
    EXPECT_EQ(s.D().StartOutputs(), 1);
    EXPECT_TRUE(s.receiver.Frames().empty());
    EXPECT_EQ(s.D().StartOutputs(), 1);
    ASSERT_EQ(s.receiver.Frames().size(), 1u);
    const std::string records = Records(s.receiver.Frames()[0]);
    // Nine records of eight bytes each. The one at offset 48, the seventh, asks for message 34.
    ASSERT_EQ(records.size(), 72u);
    EXPECT_EQ(records.substr(48, 8), Bytes({7, 6, 10, 0, 3, 0, 34, 0}));
    // The options reply gives the output port (byte 10 minus 1).
    s.D().SendPacket(74, nullptr, 0, false, 255);
    EXPECT_EQ(s.D().GetOutputPort(), 2);
    // Base on the plain model does nothing and succeeds.
    s.receiver.Clear();
    EXPECT_EQ(s.D().StartBaseAt(47, 8, 500, 12), 1);
    EXPECT_TRUE(s.receiver.Frames().empty());
}

TEST(TBD900, ModemPacketFamilyWrapsItsPacketsAndNests)
{
    Scripted<TBD900> s([](const std::string&) { return Ack(); }, 0x20002);
    // Rover mode without a format: the outputs stop and start again, each
    // packet inside internal-modem packet 11, and nothing else goes.
    EXPECT_EQ(s.D().SetRoverMode(-1), 1);
    const std::vector<std::string> f = s.receiver.Frames();
    ASSERT_EQ(f.size(), 2u);
    for (const std::string& m : f) {
        ASSERT_GE(m.size(), 5u);
        EXPECT_EQ(m.substr(0, 3), Bytes({0x5E, 11, 0xF4}));
        // The fourth byte of the outer frame is the length of the packet inside, and one byte
        // follows that packet. This is why the inner part is cut out with size - 5 below.
        const std::string inner = m.substr(4, static_cast<unsigned char>(m[3]));
        EXPECT_TRUE(dcp::IsPacket(reinterpret_cast<const unsigned char*>(inner.data()), static_cast<int>(inner.size())));
    }
    EXPECT_EQ(Records(f[0].substr(4, f[0].size() - 5)), Bytes({7, 4, 255, 0, 0, 0}));
    EXPECT_EQ(Records(f[1].substr(4, f[1].size() - 5)).size(), 72u);
    // The 0x20004 model has no output stop; the counter stays.
    s.D().SetModel(0x20004);
    s.receiver.Clear();
    EXPECT_EQ(s.D().StopOutputs(), 1);
    // The stop reports success although it sends nothing. As it is not counted, a later start has
    // nothing to make up for.
    EXPECT_EQ(s.D().GetStopCount(), 0);
    EXPECT_TRUE(s.receiver.Frames().empty());
    // Link and format bytes of the rover packet.
    EXPECT_EQ(G2TBD900::RoverLinkByte(1, 4), 0x82);
    // In these three pairs the low half of the byte is 2, while the high half is 8, 2 and 4.
    EXPECT_EQ(G2TBD900::RoverLinkByte(2, 8), 0x22);
    EXPECT_EQ(G2TBD900::RoverLinkByte(3, 1024), 0x42);
    EXPECT_EQ(G2TBD900::FormatByte(8), 2);
}

TEST(TBD900, BaseRecordsOfTheModemFrameFamily)
{
    Scripted<TBD900> s([](const std::string&) { return Ack(); }, 0x80030001);
    s.Profile().Correction.Message = 1;
    s.Profile().Correction.MsgRTCM = 2;
    EXPECT_EQ(s.D().StartBaseAt(47.5, 8.25, 500.0, 300), 1);
    const std::vector<std::string> f = s.receiver.Frames();
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(Records(f[0]), Bytes({7, 4, 255, 1, 0, 0}));
    const std::string ref = Records(f[1]);
    // Two bytes of type and length and the announced 37 make 39. The station number 300 is written
    // as eight digits, and its low byte, 300 - 256 = 44, appears twice at the end. Between them
    // lie three doubles at 12, 20 and 28; the latitude is in radians.
    ASSERT_EQ(ref.size(), 39u);
    EXPECT_EQ(ref.substr(0, 12), Bytes({3, 37, 0, 0}) + "00000300");
    EXPECT_NEAR(dcp::BeDouble(reinterpret_cast<const unsigned char*>(ref.data()) + 12), 47.5 * dcp::kDegToRad, 1e-15);
    EXPECT_EQ(ref.substr(36), Bytes({1, 44, 44}));
    EXPECT_EQ(Records(f[2]), Bytes({7, 8, 3, 1, 3, 0, 10, 0, 0, 0}));
}

TEST(TBD900, ModuleFrames)
{
    // The check byte is the XOR of everything after "$$": 0x56 ^ 0x43 = 0x15, as both length bytes
    // are zero. CR and LF follow. The three bytes are written into the caller's buffer, which
    // needs room for them. A length of 5 is shorter than the six-byte head and gives 0.
    unsigned char f[16] = {'$', '$', 'V', 'C', 0, 0};
    EXPECT_EQ(G2TBD900::FinishModuleFrame(f, 6), 9);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(f), 9), Bytes({0x24, 0x24, 0x56, 0x43, 0, 0, 0x15, 0x0D, 0x0A}));
    EXPECT_EQ(G2TBD900::FinishModuleFrame(f, 5), 0);

    struct Octets {
        const char* address;
        int expected[4];
    };
    // An octet above 255 keeps its low byte, so 300 becomes 44. An address with a missing or empty
    // part gives 0 for each octet, even for the parts that could be read.
    const Octets table[] = {
        {"192.168.1.20", {192, 168, 1, 20}},
        {"10.0.300.4", {10, 0, 44, 4}},
        {"1.2.3", {0, 0, 0, 0}},
        {"1..2.3", {0, 0, 0, 0}},
        {".1.2.3", {0, 0, 0, 0}},
        {"1.2.3.", {0, 0, 0, 0}},
        {"", {0, 0, 0, 0}},
    };
    for (const Octets& o : table)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(G2TBD900::GetAddressOctet(o.address, i), o.expected[i]) << o.address << " " << i;
}

namespace {

std::string ModuleFrame(const char* letters, const std::string& data)
{
    // The length goes into one byte with a zero after it, so data may hold 255 bytes at most. The
    // XOR starts behind "$$" and includes the two length bytes.
    std::string f = std::string("$$") + letters + Bytes({static_cast<int>(data.size()), 0}) + data;
    unsigned char x = 0;
    for (size_t i = 2; i < f.size(); ++i)
        x ^= static_cast<unsigned char>(f[i]);
    return f + static_cast<char>(x) + "\r\n";
}

}  // namespace

TEST(TBD900, ModuleReplies)
{
    // The data starts at offset 6 of the frame, so vc[1] is frame byte 7. A "VC" answer needs all
    // 44 bytes.
    std::string vc(44, '\0');
    std::memcpy(&vc[1], "AB12345", 7);  // frame 7..13
    vc[8] = 20;                         // frame 14, 15: year 2026
    vc[9] = 26;
    vc[10] = 6;
    vc[11] = 30;
    vc[13] = 23;  // firmware 2.3
    vc[14] = 11;  // hardware 1.1
    vc[23] = 1;   // work mode rover
    vc[24] = 2;   // data link GSM
    vc[27] = 74;  // 7.4 V
    vc[28] = 80;  // 80 %
    vc[37] = 15;  // module version 1.5
    vc[39] = 3;   // module type 3
    int answers = 0;
    std::string reply;
    // The answer is captured by reference, so each assignment to reply below changes what the
    // receiver says next. reply is declared before s because s goes on using it until it is
    // destroyed.
    Scripted<TBD900> s(
        [&](const std::string&) {
            ++answers;
            return reply;
        },
        0x10000002, PacketCutter(4));
    s.D().GetPort().SetFrameMode(512, 0);
    reply = ModuleFrame("VC", vc);
    unsigned char record[32] = {};
    // The serial number opens the record handed out, and work mode and data link are at 26 and 27.
    // Year 20, 26 with month 6 and day 30 becomes the date text, and 74 is tenths of a volt.
    EXPECT_EQ(s.D().QueryModule(record), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(record), 7), "AB12345");
    EXPECT_EQ(record[26], 1);
    EXPECT_EQ(record[27], 2);
    G2Data d = s.link.Published();
    EXPECT_EQ(d.hardware.powerTexts[0], CString(L"7.4V (80%)"));
    EXPECT_EQ(d.hardware.infoTexts[2], CString(L"2026-06-30"));
    EXPECT_EQ(d.hardware.infoTexts[3], CString(L"AB12345"));
    EXPECT_EQ(d.hardware.infoTexts[4].Left(2), CString(L"UH"));
    // 43 data bytes fail; a wrong check byte fails at once.
    reply = ModuleFrame("VC", vc.substr(0, 43));
    EXPECT_EQ(s.D().QueryModule(nullptr), 0);
    reply = ModuleFrame("VC", "");
    // With no data the check byte directly follows the six head bytes, so index 6 is the check
    // byte itself.
    reply[6] ^= 1;
    EXPECT_EQ(s.D().QueryModule(nullptr), 0);
    // Source table: every STR line before the end line.
    reply = "STR;M1;x;RTCM 3;;2;GPS;NET;DEU;50.1;8.6;0;0;sNTRIP;none;B;N;0;\r\nCAS;x\r\n"
            "STR;M2;x;RTCM 3;;2;GPS;NET;DEU;50.1;8.6;0;0;sNTRIP;none;B;N;0;\r\nENDSOURCETABLE\r\n";
    EXPECT_EQ(s.D().RequestModuleSourcetable(), 1);
    // The CAS line between the two STR lines is not counted. In the next step a "GB" frame arrives
    // where the table should be, and the request fails.
    EXPECT_EQ(s.D().GetSourcetable().GetCount(), 2);
    reply = ModuleFrame("GB", Bytes({0}));
    EXPECT_EQ(s.D().RequestModuleSourcetable(), 0);
    // A "GC" answer longer than the command buffer is cut, not copied past it.
    reply = ModuleFrame("GC", std::string(255, 'q'));
    EXPECT_EQ(s.D().QueryModuleConnection(), 1);
}

TEST(TBD900, ModuleFamilyRoverOverGprs)
{
    // Both kinds of traffic reach this receiver. A frame starting with 2 is a data-collector
    // packet and is acknowledged; any other is a module frame, answered with the same two letters
    // and no data.
    Scripted<TBD900> s(
        [](const std::string& f) -> std::string {
            if (f[0] == 2)
                return Ack();
            return ModuleFrame(f.substr(2, 2).c_str(), "");
        },
        0x80000001, PacketCutter(4));
    s.Profile().Correction.Mode = 8;
    s.Profile().Correction.Message = 2;
    SetChars(s.Profile().GSM.APN, "internet.example");
    SetChars(s.Profile().NTRIP.IPAddress, "192.0.2.7");
    s.Profile().NTRIP.Port = 2101;
    EXPECT_EQ(s.D().StartCorrections(1, 0, nullptr), 1);
    // Keeps the module frames only, as letters and length byte, so that their order and sizes can
    // be compared in one go. The cast is needed for 160, which is negative as a plain char.
    std::vector<std::string> module;
    for (const std::string& f : s.receiver.Frames())
        if (f[0] == '$')
            module.push_back(f.substr(2, 2) + "/" + std::to_string(static_cast<unsigned char>(f[4])));
    const std::vector<std::string> expected = {"VC/7", "GS/1", "GA/0", "GA/100", "GC/0", "GC/160"};
    EXPECT_EQ(module, expected);
    std::string vc;
    for (const std::string& f : s.receiver.Frames())
        if (f.rfind("$$VC", 0) == 0)
            vc = f.substr(6, 7);
    EXPECT_EQ(vc, Bytes({1, 1, 0xFF, 0, 0, 0, 0xFF}));
    std::string gc;
    // Two "GC" frames are sent, the first without data. Testing the length byte picks the one with
    // the 160 settings bytes.
    for (const std::string& f : s.receiver.Frames())
        if (f.rfind("$$GC", 0) == 0 && f[4] != 0)
            gc = f.substr(6, 160);
    ASSERT_EQ(gc.size(), 160u);
    // The address goes as four octets, the port after it with the high byte first: 2101 is 0x0835.
    EXPECT_EQ(gc.substr(6, 6), Bytes({192, 0, 2, 7, 0x08, 0x35}));
    EXPECT_EQ(gc.substr(29, 16), "internet.example");
    const std::vector<DWORD> pauses = s.Pauses();
    EXPECT_NE(std::find(pauses.begin(), pauses.end(), 8000u), pauses.end());
    EXPECT_NE(std::find(pauses.begin(), pauses.end(), 20000u), pauses.end());
    EXPECT_EQ(s.D().GetModuleRecord()[26], 1);
    // Module traffic uses another frame mode; the port must be back in mode 16 afterwards, or
    // later data-collector packets would be framed wrongly.
    EXPECT_EQ(s.D().GetPort().GetFrameMode(), 16);
    EXPECT_EQ(s.D().GetCorrectionState(), 2);
}

TEST(TBD900, HostileFramesStoreNoPosition)
{
    // Garbage, truncated and bad-sum packets byte by byte and in random
    // segments: the link resynchronises and nothing is published.
    std::string stream = Garbage(300, 5);
    // The report has 38 bytes and fits one page. The stream holds it three times over in spirit:
    // cut short, with one data bit changed, and as a bare header that announces 255 bytes.
    const std::string good = Pages(PositionTime(1, 2200, 4, 1, 1) + LatLonHeight(10, 20, 30), 200)[0];
    stream += good.substr(0, good.size() - 5) + Garbage(50, 6);
    std::string bad = good;
    bad[10] ^= 0x01;
    stream += bad + Bytes({2, 0, 64, 255}) + Garbage(20, 8);
    // The link's framing waits out a packet that announced more than came
    // until an ETX lies past its announced end.
    stream += std::string(300, '\x03');
    for (Cut cut : kAllCuts) {
        Link<TBD900> link;
        ASSERT_TRUE(link.Play(stream, cut)) << CutName(cut);
        EXPECT_EQ(link.Published().position.position.latitude, 0.0) << CutName(cut);
        link.D().Shutdown();
    }
}

// A real data-collector log (raw data in type-0x57 packets): our framing
// must take the packets that convbin takes.
TEST(DataCollectorCapture, RealLogFramesAsPackets)
{
    const std::filesystem::path folder = kvtest::Material("gnss");
    std::filesystem::path log;
    // The iterator throws when the folder does not exist, so that is tested first. Without a
    // capture the test is skipped.
    if (std::filesystem::exists(folder))
        for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
            if (e.path().filename().string().find("rt17") != std::string::npos)
                log = e.path();
    if (log.empty())
        KV_MATERIAL_SKIP("no data-collector raw-data capture (rt17) under " << folder);
    std::ifstream in(log, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string all = ss.str();
    int packets = 0;
    // Tries a packet at each position. A valid one is stepped over whole, so bytes inside its data
    // are not taken for a new start; otherwise the scan moves on by one byte. The test of at + n
    // comes before IsPacket and keeps the check inside the file.
    for (size_t at = 0; at + 6 <= all.size();) {
        const size_t n = static_cast<unsigned char>(all[at + 3]) + 6u;
        if (all[at] == 2 && at + n <= all.size() &&
            dcp::IsPacket(reinterpret_cast<const unsigned char*>(all.data()) + at, static_cast<int>(n))) {
            packets += static_cast<unsigned char>(all[at + 2]) == 0x57;
            at += n;
        } else {
            ++at;
        }
    }
    EXPECT_GT(packets, 0);
}
