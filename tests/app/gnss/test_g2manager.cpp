// The GNSS manager with a fake driver that publishes on a thread of its own:
// the order of the posted messages, the reference-station gate reported once
// per pair, the fixed-lost alert, the follow button's double press, the
// reference query of every fifteenth measure, and the track's speed; what a
// connection asks and the order of connecting and disconnecting.
#include <gtest/gtest.h>

#include <cstring>

#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/gnss/G2.h"
#include "app/gnss/G2Profile.h"
#include "ui/CLoadStr.h"

namespace {

class ManagerHost : public G2Host {
public:
    void InstrumentChanged() override {}
    void NotifyBar() override {}
    // Only the station boxes (those that lead to the profile editor) are
    // kept; the coordinate-system check's lead to the system selection.
    void PostMessageBox(const CString& title, const CString& text, int, int openProfile) override
    {
        std::lock_guard<std::mutex> lock(m);
        if (openProfile)
            boxes.emplace_back(title, text);
    }
    void PostRegistered(Target target, const char* name) override
    {
        std::lock_guard<std::mutex> lock(m);
        posted.emplace_back(target, name);
    }
    void PlaySound(int event) override
    {
        std::lock_guard<std::mutex> lock(m);
        sounds.push_back(event);
    }
    DWORD TickCount() override { return tick; }
    UINT InstrumentType() override { return 4; }
    void ToJobGrid(double& north, double& east, double& elevation) override
    {
        north = grid.first;
        east = grid.second;
        elevation = 0.0;
    }
    double JobToMetres(double value) override { return value; }
    void ShowTrack(double, double, double, double, double) override {}
    void CenterMap(double, double, double) override { ++centred; }
    void RefreshMap() override {}
    void RedrawMap() override {}
    void ShowReadout(const G2Data&) override {}
    int IsSkyPlotShown() override { return 0; }
    void SetFollowButton(int) override {}
    void RunGnssDialog(int mode) override { dialogs.push_back(mode); }
    void ShowNoPositionMessage() override { ++noPosition; }

    std::mutex m;
    std::vector<std::pair<CString, CString>> boxes;
    std::vector<std::pair<Target, std::string>> posted;
    std::vector<int> sounds;
    std::vector<int> dialogs;
    DWORD tick = 1000;
    std::pair<double, double> grid{0.0, 0.0};
    int centred = 0;
    int noPosition = 0;
};

class FakeDriver : public G2Base {
public:
    explicit FakeDriver(CGPSConfig* profiles) : G2Base(profiles) {}
    using G2Base::HandleFrame;
    int QueryReferenceStation() override { return ++queries; }
    int SupportsCorrections() override { return supportsCorrections; }
    int PowerOff(int switchOff) override
    {
        if (log)
            log->push_back("power off " + std::to_string(switchOff));
        return 1;
    }
    // Publishes data the way the monitor thread does, on a thread of its own.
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
    int queries = 0;
    int supportsCorrections = 1;
    std::vector<std::string>* log = nullptr;
};

struct Manager {
    Manager()
    {
        g2.SetHost(&host);
        auto made = G2BasePtr(new FakeDriver(g2.GetConfig()));
        driver = static_cast<FakeDriver*>(made.get());
        g2.AdoptDriver(std::move(made), 1);
    }
    ~Manager() { g2.Disconnect(0); }
    G2Data Fix(int solution, const char* station = "")
    {
        G2Data data;
        data.Clear();
        data.valid = 1;
        data.position.solutionType = static_cast<UINT>(solution);
        data.correction.referenceStation = CString(station);
        return data;
    }
    ManagerHost host;
    G2 g2;
    FakeDriver* driver = nullptr;
};

TEST(G2Manager, PostsInOrder)
{
    Manager f;
    f.g2.SetMeasureWantsData(1);
    f.g2.SetReferenceWantsData(1);
    f.g2.SetTracking(1);
    f.host.tick = 5000;
    f.g2.OnTick();
    f.host.tick = 5100;
    f.g2.OnTick();
    ASSERT_EQ(f.g2.GetFollow(), 1);
    f.driver->Publish(f.Fix(8));
    const std::vector<std::pair<G2Host::Target, std::string>> expected = {
        {G2Host::MeasureDialog, "G2_Message"}, {G2Host::ReferenceDialog, "G2_Message"},
        {G2Host::MainWindow, "G2_AutoRecord"}, {G2Host::MainWindow, "G2_Pan"},
        {G2Host::MainWindow, "G2_SetTrack"}};
    EXPECT_EQ(f.host.posted, expected);

    // Not valid: only the alert of valid word 16, nothing posted.
    f.host.posted.clear();
    G2Data alert = f.Fix(8);
    alert.valid = 16;
    f.driver->Publish(alert);
    EXPECT_TRUE(f.host.posted.empty());
    EXPECT_EQ(f.host.sounds, std::vector<int>{0});
}

TEST(G2Manager, ReferenceStationReportedOncePerPair)
{
    Manager f;
    structProfileG2& profile = f.g2.GetConfig()->GetActiveProfile();
    profile.Correction.Mode = 8;
    profile.Reference.ID = 12;
    f.driver->SetCorrectionState(1);
    f.driver->Publish(f.Fix(2048, "7"));
    f.driver->Publish(f.Fix(2048, "7"));
    EXPECT_EQ(f.host.boxes.size(), 1u);
    f.driver->Publish(f.Fix(2048, "8"));
    EXPECT_EQ(f.host.boxes.size(), 2u);
    f.driver->Publish(f.Fix(2048, "12"));
    f.driver->Publish(f.Fix(2048, ""));
    EXPECT_EQ(f.host.boxes.size(), 2u);
    // Any station is welcome when none is expected.
    profile.Reference.ID = -1;
    f.driver->Publish(f.Fix(2048, "99"));
    EXPECT_EQ(f.host.boxes.size(), 2u);
    // Without running corrections nothing is checked.
    profile.Reference.ID = 12;
    f.driver->SetCorrectionState(0);
    f.driver->Publish(f.Fix(2048, "3"));
    EXPECT_EQ(f.host.boxes.size(), 2u);
}

TEST(G2Manager, FixedLostAlert)
{
    const struct {
        UINT model;
        std::vector<int> solutions;
        std::vector<int> sounds;
    } cases[] = {
        {0x400001, {32768, 2048}, {1}},
        {0x400001, {2048, 32768}, {}},
        {0x400001, {32768, 32768, 8}, {1}},
        {0x20000001, {32768, 65536}, {}},
        {0x20000001, {65536, 2048}, {1}},
    };
    for (const auto& c : cases) {
        Manager f;
        f.g2.GetConfig()->GetActiveProfile().Model = c.model;
        for (const int s : c.solutions)
            f.driver->Publish(f.Fix(s));
        EXPECT_EQ(f.host.sounds, c.sounds) << std::hex << c.model;
    }
}

TEST(G2Manager, FollowNeedsTwoPressesWithin750Ms)
{
    for (const auto& [gap, follow] : {std::pair<DWORD, int>{749, 1}, {750, 0}}) {
        Manager f;
        f.host.tick = 10000;
        f.g2.OnTick();
        EXPECT_EQ(f.g2.GetFollow(), 0);
        f.host.tick = 10000 + gap;
        f.g2.OnTick();
        EXPECT_EQ(f.g2.GetFollow(), follow) << gap;
    }
}

TEST(G2Manager, ReferenceQueryEveryFifteenthMeasure)
{
    Manager f;
    for (int i = 0; i < 31; ++i)
        f.g2.Measure(99);
    EXPECT_EQ(f.driver->queries, 3);  // the 1st, 16th and 31st
}

TEST(G2Manager, MeasureWhileRecordingOnlyStops)
{
    Manager f;
    f.g2.Measure(30);
    EXPECT_EQ(f.g2.IsAutoRecording(), 1);
    f.g2.Measure(17);
    EXPECT_EQ(f.g2.IsAutoRecording(), 0);
    EXPECT_TRUE(f.host.dialogs.empty());
    f.g2.Measure(17);
    EXPECT_EQ(f.host.dialogs, std::vector<int>{17});
}

TEST(G2Manager, TrackSpeedAndCourse)
{
    Manager f;
    G2Data data = f.Fix(32768);
    f.host.tick = 1000;
    f.g2.OnSetTrack(data);
    EXPECT_DOUBLE_EQ(data.position.speed, 0.0);
    data = f.Fix(32768);
    f.host.tick = 3000;
    f.host.grid = {20.0, 0.0};
    f.g2.OnSetTrack(data);
    EXPECT_NEAR(data.position.speed, 10.0, 1e-9);
    EXPECT_NEAR(data.position.course, 0.0, 1e-9);
    // A second position within the same tick keeps speed and course.
    data = f.Fix(32768);
    f.host.grid = {40.0, 40.0};
    f.g2.OnSetTrack(data);
    EXPECT_NEAR(data.position.speed, 10.0, 1e-9);
    EXPECT_NEAR(data.position.course, 0.0, 1e-9);
    // A receiver's own speed is kept.
    data = f.Fix(32768);
    data.position.speed = 1.5;
    data.position.course = 45.0;
    f.host.tick = 4000;
    f.g2.OnSetTrack(data);
    EXPECT_DOUBLE_EQ(data.position.speed, 1.5);
}

TEST(G2Manager, UploadNeedsAPosition)
{
    Manager f;
    EXPECT_EQ(f.g2.CheckPositionForUpload(0), 1);
    EXPECT_EQ(f.g2.CheckPositionForUpload(1), 0);  // nothing published yet
    EXPECT_EQ(f.host.noPosition, 1);
    f.driver->Publish(f.Fix(8));
    EXPECT_EQ(f.g2.CheckPositionForUpload(1), 1);
}

// Whatever ends the receiver's link (silence, a port that died or vanished,
// a replay at its end), the receiver is inactive until its next data: its
// last position is neither read, measured nor shown as current.
TEST(G2Manager, ALostLinkLeavesNothingStaleToReadOrMeasure)
{
    for (const char* frame : {"COM_INACTIVE 4", "COM_DEAD"}) {
        SCOPED_TRACE(frame);
        Manager f;
        f.driver->Publish(f.Fix(8));
        G2Data data;
        ASSERT_EQ(f.g2.GetData(data), 1);
        f.driver->HandleFrame(frame, static_cast<int>(std::strlen(frame)));
        EXPECT_EQ(f.g2.IsReceiverActive(), 0);
        EXPECT_EQ(f.g2.IsLinkLost(), 1);
        EXPECT_EQ(f.g2.GetData(data), 0) << "no position older than the link's loss";
        EXPECT_EQ(f.g2.CheckPositionForUpload(1), 0) << "nor one sent to a caster";
        f.g2.Measure(17);
        EXPECT_TRUE(f.host.dialogs.empty()) << "nothing is measured";
        // The receiver back: its next sentence makes it current again.
        f.driver->HandleFrame("$GPZDA,1", 8);
        EXPECT_EQ(f.g2.IsReceiverActive(), 1);
        EXPECT_EQ(f.g2.IsLinkLost(), 0);
        EXPECT_EQ(f.g2.GetData(data), 1);
        f.g2.Measure(17);
        EXPECT_EQ(f.host.dialogs, std::vector<int>{17});
    }
}

}  // namespace

namespace {

// Records, in order, the questions of a connection and what the manager does
// to the bars around it; the answers are set by the test.
class ConnectHost : public ManagerHost {
public:
    int SetDictionaryFolder(CGPSPosition&, const CString& title) override
    {
        calls.push_back("dictionaries");
        folderTitle = title;
        return folderResult;
    }
    int InitCoordSys(CGPSPosition&) override
    {
        calls.push_back("coordinate system");
        return initResult;
    }
    int AskRawLogging() override
    {
        calls.push_back("raw logging?");
        return rawAnswer;
    }
    void ShowRawLogging() override { calls.push_back("raw logging dialog"); }
    void EditProfile(CGPSConfig&) override { calls.push_back("profile sheet"); }
    int ShowReferenceNotice() override
    {
        calls.push_back("reference notice");
        return noticeTicked;
    }
    void ShowObservationToolbar(int show) override { calls.push_back(show ? "bar shown" : "bar hidden"); }
    void WaitCursor(int on) override { calls.push_back(on ? "wait" : "wait ends"); }
    void NotifyBar() override { calls.push_back("bar notified"); }
    void InstrumentChanged() override { calls.push_back("driver made"); }

    std::vector<std::string> calls;
    CString folderTitle;
    int folderResult = 1;
    int initResult = 1;
    int rawAnswer = 0;
    int noticeTicked = 0;
};

struct Connection {
    Connection()
    {
        g2.SetHost(&host);
        auto made = G2BasePtr(new FakeDriver(g2.GetConfig()));
        driver = static_cast<FakeDriver*>(made.get());
        driver->log = &host.calls;
        g2.AdoptDriver(std::move(made), 1);
    }
    ~Connection() { g2.Disconnect(0); }
    // The active profile in mode on a receiver model, its record refreshed.
    void Profile(int mode, UINT model)
    {
        structProfileG2& p = g2.GetConfig()->GetActiveProfile();
        p.Mode = mode;
        p.Model = model;
        g2.GetConfig()->RefreshModelRecord();
    }
    void Publish(UINT solution)
    {
        G2Data data;
        data.Clear();
        data.valid = 1;
        data.position.solutionType = solution;
        driver->Publish(data);
    }
    ConnectHost host;
    G2 g2;
    FakeDriver* driver = nullptr;
};

constexpr UINT kLogging = 0x00100040;  // a rover and reference model that logs raw data
constexpr UINT kDemo = 0x400001;

}  // namespace

TEST(G2Connect, TheProjectSystemIsLoadedBeforeAnyDriverExists)
{
    struct Case {
        int folder, init;
        int result;
        std::vector<std::string> calls;
    };
    // No receiver answers, so a connect that goes on ends in the factory
    // ("driver made"): only ever after the system was loaded.
    const Case cases[] = {
        // The system cannot be had: no driver is made, the bar is told and
        // the observation bar hidden.
        {1, 0, 0, {"bar hidden", "dictionaries", "coordinate system", "bar notified", "bar hidden"}},
        // Dictionaries not found (the surveyor was told): the connect goes
        // on without loading a system.
        {0, 1, 0, {"bar hidden", "dictionaries", "driver made", "bar notified", "bar hidden"}},
        {1, 1, 0, {"bar hidden", "dictionaries", "coordinate system", "driver made", "bar notified", "bar hidden"}},
    };
    for (const Case& c : cases) {
        ConnectHost host;
        host.folderResult = c.folder;
        host.initResult = c.init;
        G2 g2;
        g2.SetHost(&host);
        EXPECT_EQ(g2.Connect(), c.result);
        EXPECT_EQ(host.calls, c.calls) << c.folder << c.init;
        EXPECT_EQ(host.folderTitle, CString(CLoadStr(26429)));
        EXPECT_EQ(g2.GetDriver(), nullptr);
        EXPECT_EQ(g2.GetConnected(), 0);
    }
}

TEST(G2Connect, AsksWhatTheConnectionNeeds)
{
    struct Case {
        const char* name;
        int mode;
        UINT model;
        int prompt;        // setting "GPSPromptRawLogging"
        int rawAnswer;     // 1 yes
        UINT solution;     // 0: no snapshot yet
        int skipModem;     // setting "GPSSkipModemSetting"
        int supports;      // the driver takes corrections
        std::vector<std::string> calls;
        int correctionState;
    };
    const Case cases[] = {
        {"rover, logging wanted", 4, kLogging, 1, 1, 0, 1, 1,
         {"raw logging?", "raw logging dialog", "profile sheet"}, 0},
        {"rover, logging declined", 4, kLogging, 1, 0, 0, 1, 1, {"raw logging?", "profile sheet"}, 0},
        {"rover, never asked to log", 4, kLogging, 0, 1, 0, 1, 1, {"profile sheet"}, 0},
        {"rover already fixed", 4, kLogging, 0, 0, 32768, 1, 1, {}, 1},
        {"rover already floating", 4, kLogging, 0, 0, 2048, 1, 1, {}, 1},
        {"fixed, modem set up anyway", 4, kLogging, 0, 0, 32768, 0, 1, {"profile sheet"}, 0},
        {"rover autonomous", 4, kLogging, 0, 0, 8, 1, 1, {"profile sheet"}, 0},
        {"rover without corrections", 4, kLogging, 0, 0, 0, 1, 0, {}, 0},
        {"demo receiver as rover", 4, kDemo, 0, 0, 0, 1, 1, {}, 0},
        {"reference", 16, kLogging, 0, 0, 0, 1, 1, {"reference notice"}, 0},
        {"reference, logging declined", 16, kLogging, 1, 0, 0, 1, 1, {"raw logging?", "reference notice"}, 0},
    };
    for (const Case& c : cases) {
        Connection f;
        f.Profile(c.mode, c.model);
        f.g2.m_bPromptRawLogging = c.prompt;
        f.g2.m_bSkipModemSetting = c.skipModem;
        f.host.rawAnswer = c.rawAnswer;
        f.driver->supportsCorrections = c.supports;
        if (c.solution)
            f.Publish(c.solution);
        f.host.calls.clear();
        f.g2.AskAfterConnect();
        EXPECT_EQ(f.host.calls, c.calls) << c.name;
        EXPECT_EQ(f.driver->GetCorrectionState(), c.correctionState) << c.name;
    }
}

TEST(G2Connect, ReferenceNoticeUntilToldNotToShowIt)
{
    Connection f;
    f.Profile(16, kLogging);
    f.g2.m_bPromptRawLogging = 0;
    f.g2.AskAfterConnect();
    EXPECT_EQ(f.g2.m_bShowGPSRefSetup, 1);
    f.host.noticeTicked = 1;
    f.g2.AskAfterConnect();
    EXPECT_EQ(f.g2.m_bShowGPSRefSetup, 0);
    f.g2.AskAfterConnect();
    EXPECT_EQ(f.host.calls, (std::vector<std::string>{"reference notice", "reference notice"}));
}

TEST(G2Disconnect, HidesTheBarAndPassesThePowerOffArgument)
{
    {
        ConnectHost host;
        G2 g2;
        g2.SetHost(&host);
        EXPECT_EQ(g2.Disconnect(1), 1);
        EXPECT_EQ(host.calls, std::vector<std::string>{"bar hidden"});
    }
    for (const int powerOff : {0, 1}) {
        Connection f;
        f.g2.SetTracking(1);
        f.host.calls.clear();
        EXPECT_EQ(f.g2.Disconnect(powerOff), 1);
        EXPECT_EQ(f.host.calls,
                  (std::vector<std::string>{"bar hidden", "wait", "power off " + std::to_string(powerOff), "bar notified",
                                            "wait ends"}));
        EXPECT_EQ(f.g2.GetDriver(), nullptr);
        EXPECT_EQ(f.g2.IsAutoRecording(), 0);
        EXPECT_EQ(f.g2.IsMeasuring(), 0);
    }
}

// Epochs that arrive out of order or twice: the position shown is always
// the newest the receiver gave, never an older one after it; a clock set
// back by more than ten minutes is followed.
TEST(G2Manager, AnOlderEpochIsNeverShownAfterANewerOne)
{
    Manager f;
    const double day = 45374.5;  // 2024-03-23 12:00 in framework days
    const struct {
        double seconds;  // the epoch's time after noon
        double shown;    // the time shown after it
    } arrivals[] = {{0, 0}, {1, 1}, {3, 3}, {2, 3}, {3, 3}, {4, 4}, {-1200, -1200}, {-1199, -1199}};
    for (const auto& a : arrivals) {
        SCOPED_TRACE(a.seconds);
        G2Data epoch = f.Fix(8);
        epoch.position.time = day + a.seconds / 86400.0;
        // Each epoch's place tells it apart.
        epoch.position.position.latitude = 45.0 + a.seconds * 1e-6;
        f.driver->Publish(epoch);
        G2Data shown;
        ASSERT_EQ(f.g2.GetShownData(shown), 1);
        EXPECT_NEAR((shown.position.time - day) * 86400.0, a.shown, 1e-6);
        EXPECT_NEAR(shown.position.position.latitude, 45.0 + a.shown * 1e-6, 1e-12);
    }
}
