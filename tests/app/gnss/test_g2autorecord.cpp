// Automatic recording: each epoch the spacing takes becomes a stored point
// with its raw-data record (written as it is stored, ahead of the table) and
// linework, in that order; a point the job
// refuses leaves no record, no linework and no advanced identifier, and stops
// the recording with one message.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "../coordsys/CoordsysResources.h"
#include "../coordsys/UserSystems.h"
#include "app/gnss/G2.h"
#include "app/gnss/G2Data.h"
#include "app/gnss/G2Profile.h"
#include "compute/Pnt.h"

namespace {

// The longitude is the central meridian of UTM zone 11, the zone of the system that Recorder sets,
// so around this origin grid north and true north agree and the small offsets given to Epoch run
// along the grid axes.
constexpr double kLat = 34.0;
constexpr double kLon = -117.0;

// Logs the callbacks that matter here into one list, so that a test can compare their order across
// different methods. The callbacks with empty bodies leave no entry, so an expected list holds the
// logged kinds only.
class RecordingHost : public G2Host {
public:
    void InstrumentChanged() override {}
    void NotifyBar() override {}
    void PostMessageBox(const CString&, const CString&, int, int) override {}
    void PostRegistered(Target, const char*) override {}
    void PlaySound(int event) override { calls.push_back("sound " + std::to_string(event)); }
    // The clock stands still, so two readings are always 0 ms apart.
    DWORD TickCount() override { return 1000; }
    UINT InstrumentType() override { return 4; }
    // Job units are feet, without a localisation.
    void ToJobGrid(double& north, double& east, double& elevation) override
    {
        // The factor must be the same here, in JobToMetres and in MetresToJob, because the tests
        // divide by it too when they work out expected values: 3.048 m becomes 10 ft.
        north /= 0.3048;
        east /= 0.3048;
        elevation /= 0.3048;
    }
    double JobToMetres(double value) override { return value * 0.3048; }
    double MetresToJob(double metres) override { return metres / 0.3048; }
    void ShowTrack(double, double, double, double, double) override {}
    void CenterMap(double, double, double) override {}
    void RefreshMap() override {}
    void RedrawMap() override { calls.push_back("redraw"); }
    void ShowReadout(const G2Data&) override {}
    int IsSkyPlotShown() override { return 0; }
    void SetFollowButton(int) override {}
    void RunGnssDialog(int) override {}
    void ShowNoPositionMessage() override {}

    // Names the point from nextId without moving it on; only AdvancePointId does that, so a
    // refused point leaves its identifier free. The 2 returned here comes back as the kind in
    // StoreMeasuredPoint, hence "kind 2" in the expected lists.
    int PrepareRecordedPoint(Pnt& point) override
    {
        point.SetIdTxt(CString(std::to_wstring(nextId).c_str()));
        point.SetDesc(L"EP");
        return 2;
    }
    // As the program's store: a refused name writes nothing; a stored
    // point's record goes ahead of it.
    int StoreMeasuredPoint(Pnt& point, int kind, const std::function<void(const Pnt&)>& record) override
    {
        // The callback runs before the store is logged, which puts "raw 101" ahead of "store 101
        // kind 2". An empty std::function would throw when called, so it is tested first. A
        // refused point skips the record but is still logged and kept in stored, which therefore
        // counts attempts and not successes.
        if (!refuse && record)
            record(point);
        calls.push_back("store " + point.GetIdTxt().ToUtf8() + " kind " + std::to_string(kind));
        stored.push_back(point);
        return refuse ? 0 : 1;
    }
    void AdvancePointId(const CString& id) override
    {
        // The next identifier follows from the one passed in and not from the host's own count:
        // "101" gives 102. std::stoi throws on text that does not start with a number, so
        // identifiers here must stay numeric.
        calls.push_back("advance " + id.ToUtf8());
        nextId = std::stoi(id.ToUtf8()) + 1;
    }
    void WriteGnssPoint(const Pnt& point, double l1, double measured, double time, const G2DataStatistics&) override
    {
        calls.push_back("raw " + point.GetIdTxt().ToUtf8());
        heights = {l1, measured};
        timeOfDay = time;
    }
    void AddToLinework(const Pnt& point) override { calls.push_back("linework " + point.GetIdTxt().ToUtf8()); }
    void ShowRecordingStopped(const CString& id) override { calls.push_back("stopped " + id.ToUtf8()); }

    std::vector<std::string> calls;
    std::vector<Pnt> stored;
    std::pair<double, double> heights{0.0, 0.0};
    double timeOfDay = 0.0;
    int nextId = 101;
    bool refuse = false;
};

class FakeDriver : public G2Base {
public:
    explicit FakeDriver(CGPSConfig* profiles) : G2Base(profiles) {}
    // Publishes from a second thread, with the data written under the work lock and the lock
    // released before PublishData. The join makes the call synchronous: a test can call AutoRecord
    // straight afterwards without waiting.
    void Publish(const G2Data& data)
    {
        std::thread monitor([&] {
            {
                auto lock = WorkLock();
                Work() = data;
            }
            PublishData(1);
        });
        monitor.join();
    }
};

// Member order matters: g2 is declared after host and dictionaries, so it is destroyed before them
// and the host it points to outlives it. The destructor disconnects while all members still exist.
struct Recorder {
    Recorder()
    {
        CGPSPosition& gps = *g2.GetGPSPosition();
        gps.SetMappingFolder(dictionaries.folder);
        CString error;
        EXPECT_EQ(gps.SetCoordSysAndGeoid(L"UTM84-11N", L"Ellipsoidal", error), 1);
        g2.SetHost(&host);
        auto made = G2BasePtr(new FakeDriver(g2.GetConfig()));
        // The pointer is taken before ownership moves into g2, because Publish exists only on
        // FakeDriver. It is borrowed and must not be deleted here.
        driver = static_cast<FakeDriver*>(made.get());
        g2.AdoptDriver(std::move(made), 1);
        structProfileG2& profile = g2.GetConfig()->GetActiveProfile();
        profile.AutoRecord.Mode = 1;
        profile.AutoRecord.Distance = 5.0;
    }
    ~Recorder() { g2.Disconnect(0); }
    // A fixed epoch east and north (metres) of the test's origin, at
    // 2024-01-01 12:34:56 UTC.
    void Epoch(double east, double north)
    {
        G2Data data;
        data.Clear();
        data.valid = 1;
        G2DataPosGeod& p = data.position.position;
        EXPECT_EQ(g2.GetGPSPosition()->LocalToGeodetic(kLat, kLon, east, north, 0.0, &p.latitude, &p.longitude,
                                                       &p.height),
                  1);
        data.position.solutionType = 32768;
        // Whole days plus the fraction of the day: 12:34:56 is 45296 seconds, so the fraction is
        // 45296 / 86400, about 0.52426.
        data.position.time = 45292.0 + (12 * 3600 + 34 * 60 + 56) / 86400.0;
        data.satellites.satellitesUsed = 12;
        data.satellites.pdop = 1.2;
        driver->Publish(data);
        // Kept so that a test can convert the same geodetic position to the grid and compare it
        // with the stored point.
        position = p;
    }
    kvtest::DictionaryFolder dictionaries;
    RecordingHost host;
    G2 g2;
    FakeDriver* driver = nullptr;
    G2DataPosGeod position;
};

TEST(G2AutoRecord, RecordsByDistanceWithRecordAndLinework)
{
    Recorder f;
    f.g2.Measure(30);
    ASSERT_EQ(f.g2.IsAutoRecording(), 1);
    EXPECT_EQ(f.g2.IsAutoRecordFirst(), 1);
    // Drops whatever starting the recording logged, so that the exact comparison below covers one
    // epoch only.
    f.host.calls.clear();

    f.Epoch(0.0, 0.0);
    EXPECT_EQ(f.g2.AutoRecord(), 1);
    const std::vector<std::string> first = {"raw 101", "store 101 kind 2", "advance 101", "linework 101", "redraw",
                                            "sound 2"};
    EXPECT_EQ(f.host.calls, first);
    EXPECT_EQ(f.g2.IsAutoRecordFirst(), 0);
    // The time is packed as hhmmss: 12 * 10000 + 34 * 100 + 56 = 123456.
    EXPECT_DOUBLE_EQ(f.host.timeOfDay, 123456.0);
    // Stored in the job's unit: the grid position of the epoch in feet.
    double north = 0.0, east = 0.0, elevation = 0.0;
    ASSERT_EQ(f.g2.GetGPSPosition()->GeodeticToGrid(f.position.latitude, f.position.longitude, f.position.height,
                                                    &north, &east, &elevation),
              1);
    ASSERT_EQ(f.host.stored.size(), 1u);
    EXPECT_NEAR(f.host.stored[0].northing, north / 0.3048, 1e-6);
    EXPECT_NEAR(f.host.stored[0].easting, east / 0.3048, 1e-6);
    EXPECT_EQ(f.host.stored[0].GetDesc(), L"EP");
    const double antenna = f.g2.GetConfig()->GetAntennaHeight(0);
    EXPECT_NEAR(f.host.heights.second, antenna / 0.3048, 1e-9);

    // Within the spacing nothing happens; beyond it the next point follows.
    f.host.calls.clear();
    // The spacing of 5.0 is in metres although the job is in feet: 3.0 m is refused, whereas 5 ft
    // would be only about 1.5 m and would let it through. The next epoch lies 5.5 m from the
    // recorded point and is taken.
    f.Epoch(3.0, 0.0);
    EXPECT_EQ(f.g2.AutoRecord(), 0);
    EXPECT_TRUE(f.host.calls.empty());
    f.Epoch(0.0, 5.5);
    EXPECT_EQ(f.g2.AutoRecord(), 1);
    ASSERT_FALSE(f.host.calls.empty());
    EXPECT_EQ(f.host.calls[0], "raw 102");
    EXPECT_EQ(f.host.calls[1], "store 102 kind 2");

    // A message still queued after the recording stopped records nothing.
    f.g2.Measure(30);
    EXPECT_EQ(f.g2.IsAutoRecording(), 0);
    f.host.calls.clear();
    // This is 14.5 m from the last recorded point, far enough for the spacing, so the 0 below can
    // only come from the recording being off.
    f.Epoch(0.0, 20.0);
    EXPECT_EQ(f.g2.AutoRecord(), 0);
    EXPECT_TRUE(f.host.calls.empty());
}

TEST(G2AutoRecord, RefusedPointLeavesNoTraceAndStopsRecording)
{
    Recorder f;
    f.g2.Measure(30);
    f.host.calls.clear();
    f.host.refuse = true;
    f.Epoch(0.0, 0.0);
    EXPECT_EQ(f.g2.AutoRecord(), 0);
    EXPECT_EQ(f.host.calls, (std::vector<std::string>{"store 101 kind 2", "stopped 101"}));
    EXPECT_EQ(f.g2.IsAutoRecording(), 0);
    EXPECT_EQ(f.g2.IsMeasuring(), 0);
    // The next identifier is still free for the surveyor's next point.
    EXPECT_EQ(f.host.nextId, 101);
    // With the recording stopped, a further epoch tries no store and repeats no message, so the
    // log stays at two entries.
    f.Epoch(0.0, 10.0);
    EXPECT_EQ(f.g2.AutoRecord(), 0);
    EXPECT_EQ(f.host.calls.size(), 2u);
}

TEST(G2AutoRecord, FollowingSkipsTheRedraw)
{
    Recorder f;
    f.g2.Measure(30);
    f.host.calls.clear();
    // Two follow presses within 750 ms turn following on.
    f.g2.OnTick();
    f.g2.OnTick();
    ASSERT_EQ(f.g2.GetFollow(), 1);
    // A redraw logged by the follow presses themselves would fail the loop below, so the log is
    // emptied again.
    f.host.calls.clear();
    f.Epoch(0.0, 0.0);
    EXPECT_EQ(f.g2.AutoRecord(), 1);
    EXPECT_EQ(f.host.calls.back(), "sound 2");
    for (const std::string& call : f.host.calls)
        EXPECT_NE(call, "redraw");
}

TEST(G2AutoRecord, TimeOfDayNumber)
{
    // Seconds are expected to carry at four decimals: 59.99996 becomes 60.0000 and rolls over to 0
    // of the next day, while 59.9999 stays. A double near 45292 resolves only about 0.6
    // microseconds, so the 1e-9 tolerance holds only if the result is rounded. NaN and a date out
    // of range both give -10101, which is -1 in each of the hour, minute and second places.
    const struct {
        double date;
        double expected;
    } cases[] = {
        {45292.0, 0.0},
        {45292.0 + (12 * 3600 + 34 * 60 + 56) / 86400.0, 123456.0},
        {45292.0 + (23 * 3600 + 59 * 60 + 59.99996) / 86400.0, 0.0},  // rounds into the next day
        {45292.0 + (23 * 3600 + 59 * 60 + 59.9999) / 86400.0, 235959.9999},
        {45292.0 + (23 * 3600 + 59 * 60 + 59.4) / 86400.0, 235959.4},
        // The epochs of a 10 Hz receiver keep their tenths.
        {45292.0 + (13 * 3600 + 28 * 60 + 19.7) / 86400.0, 132819.7},
        {45292.0 + (13 * 3600 + 28 * 60 + 20.1) / 86400.0, 132820.1},
        {std::nan(""), -10101.0},
        {1.0e9, -10101.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(G2::TimeOfDayNumber(c.date), c.expected, 1e-9) << c.date;
}

}  // namespace
