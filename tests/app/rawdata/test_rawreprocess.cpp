// A project rebuilt from its raw-data log: a day's survey written by the
// record writers, re-processed into an empty project, gives the points,
// their kinds, the orientation and the traverse back; hostile logs are read
// to their end.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "../../nvtools/support/TempDir.h"
#include "../core/StartedApp.h"
#include "RawLogTesting.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/SurveyUtility.h"
#include "app/coordsys/CtrlPnt.h"
#include "app/coordsys/GPSPosition.h"
#include "app/gnss/G2.h"
#include "app/coordsys/LTParamDlg.h"
#include "app/mainframe/Prompt.h"
#include "app/project/CCgPointDBKV.h"
#include "app/project/CgPointsKV.h"
#include "app/project/LXDocKV.h"
#include "app/project/PelSurvey.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/SetupManager.h"
#include "app/setup/TravDefineDlg.h"
#include "app/totalstation/T2.h"
#include "compute/StatusRecords.h"
#include "framework/input.h"
#include "kits/CProgressWnd.h"
#include "ui/CLoadStr.h"

using kv::ui::test::Session;
using rawlog_test::Field;
using rawlog_test::W;

namespace {

// The started program's services around a point store and a log of the
// test's own; every closing notice of a reading is answered.
struct Project {
    Session& session;
    CKestrovaApp& app;
    TempDir dir;
    CSvPnts store;
    CTDSRaw raw;
    int notices = 0;
    std::vector<CString> shown;

    Project(Session& s, CKestrovaApp& a) : session(s), app(a)
    {
        raw.SetPointStore(&store);
        raw.SetCurrentSetup(app.GetSetupManager()->GetOrientate());
        CSurveyUtility* util = app.GetSurveyUtility();
        util->SetLengthUnit(0, 1);
        util->SetAngleUnit(0, 8);
        util->SetScaleFactor(0, 1.0);
        util->SetCorrection(0, 0);
        util->SetDirection(0, 0);
    }
    // The closing notice of the next reading is answered.
    void ExpectNotice()
    {
        session.on<CPrompt>([this](kv::ui::test::WindowDriver& d) {
            ++notices;
            shown.push_back(d.text(IDC_PROMPT_MESSAGE) + d.text(IDC_PROMPT_LONG_MESSAGE));
            d.click(IDCANCEL);
        });
    }
    // An empty point table of that name.
    void EmptyProject(const char* name)
    {
        auto* group = new CgPointsKV(&TheLXDoc());
        // The job's active group, as in an open project: its points' field
        // records carry their keys.
        TheLXDoc().SetActivePoints(group);
        TheLXDoc().SetCurrentPoints(group);
        store.SetPoints(group);
        ASSERT_EQ(group->OpenDatabase(W(dir.file(name))), 1);
    }
    ~Project()
    {
        TheLXDoc().SetActivePoints(nullptr);
        TheLXDoc().SetCurrentPoints(nullptr);
        store.ReleasePoints();
    }
    CgPointKV* point(const wchar_t* name) { return store.FindPoint(name); }
};

void with_project(const std::function<void(Project&)>& body)
{
    kvtest::ProgramFolder folder;
    kvtest::run_with_document(folder, [&](Session& session, CKestrovaApp& app, CKestrovaDoc&) {
        Project project(session, app);
        ASSERT_TRUE(project.dir.ok());
        body(project);
    });
}

Shot Observation(double hz, double zenith, double slope, double targetHeight)
{
    Shot s;
    s.hz = hz;
    s.zenith = zenith;
    s.slopeDist = slope;
    s.targetHt = targetHeight;
    return s;
}

// A day's survey as the measuring parts log it: two control points, a setup
// on 1 to 2, a side shot, a traverse 1 -> 4 -> 5 with a setup on 4, the
// station 4 adjusted afterwards, a stored and deleted point, a GNSS point
// and a localisation.
void WriteDay(Project& p, const CString& path)
{
    CTDSRaw& w = p.raw;
    T2& t2 = *p.app.GetT2();
    w.SetFileName(path);
    w.WriteModeRecord(0, 1, 8, 1.0, 0);
    const Pnt p1 = Field(L"1", 5000.0, 1000.0, 100.0, L"CP");
    const Pnt p2 = Field(L"2", 5100.0, 1000.0, 101.0, L"CP");
    w.WriteStorePoint(p1);
    w.WriteStorePoint(p2);
    t2.SetTargetHeight(1.5, 4);
    w.WriteHeights(1.5, 2.0, 1);
    w.WriteSetup(&p1, &p2, 0.0, Observation(0.0, 90.0, 100.0, 2.0), 0);
    // Side shot 3: 10 m east, level sight: 100 + 1.5 - 2.0.
    w.WriteSideShot(p1, Field(L"3", 0, 0, 0, L"TREE"), Observation(90.0, 90.0, 10.0, 2.0));
    // Traverse 1 -> 4, 50 m south.
    w.WriteTraverseShot(p1, Field(L"4", 0, 0, 0, L"TRAV"), Observation(180.0, 90.0, 50.0, 2.0), 1);
    const Pnt p4 = Field(L"4", 4950.0, 1000.0, 99.5, L"TRAV");
    w.WriteSetup(&p4, &p1, 0.0, Observation(0.0, 90.0, 50.0, 2.0), 0);
    w.WriteTraverseShot(p4, Field(L"5", 0, 0, 0, L"TRAV"), Observation(180.0, 90.0, 50.0, 2.0), 1);
    w.WriteStorePoint(Field(L"6", 1.0, 2.0, 3.0, L"WRONG"));
    w.WriteDeletePoint(L"6");
    // GNSS point 7 with its epoch.
    w.WriteEpoch(120000.0, 45.5, -75.25, 80.0, 0.01, 0.012, 0.02, 0.8, 1.1, 2);
    w.WriteGnssStore(Field(L"7", 6000.0, 2000.0, 90.0, L"GPS"));
    // The localisation.
    TscStat loc;
    loc.calib.originN = 5000.0;
    loc.calib.originE = 1000.0;
    loc.calib.transN = 0.5;
    loc.calib.transE = -0.25;
    loc.calib.rotation = 0.001;
    loc.calib.scale = 1.0001;
    loc.calib.vertShift = 0.2;
    w.WriteHorizontalAdjustment(&loc);
    w.WriteVerticalAdjustment(&loc, L"");
    CtrlPnt pair;
    pair.controlPoint.SetIdTxt(L"1");
    pair.useMode = 3;
    pair.refNorth = 5000.5;
    pair.refEast = 1000.5;
    pair.refElevation = 100.2;
    w.WriteControlPoint(pair);
    w.WriteReferencePoint(pair);
    // The traverse adjustment moved station 4 by 5 cm north.
    w.WriteAdjustedPoint(Field(L"4", 4950.05, 1000.0, 99.5, L"TRAV"));
}

TEST(RawReprocess, DaysSurveyRoundTripsIntoAnEmptyProject)
{
    with_project([](Project& p) {
        const CString path = W(p.dir.file("Day.raw"));
        WriteDay(p, path);
        p.EmptyProject("Day.dbf");
        p.app.GetT2()->SetTargetHeight(0.0, 4);
        p.app.GetState()->trav.InitTravStat();

        ASSERT_EQ(p.raw.OpenAndProcess(path, CTDSRaw::kStoreOverwrite), 1);
        EXPECT_EQ(p.raw.GetSkippedLines(), 0) << p.raw.GetLastNotice().ToUtf8();
        EXPECT_EQ(p.notices, 0);
        // The adjusted station asks for a second pass.
        EXPECT_EQ(p.raw.GetPassCount(), 2);

        struct Expected {
            const wchar_t* name;
            double n, e, z;
            int kind;  // survey kind: 0 plain, 2 control, 3 side shot
        };
        const Expected expected[] = {
            {L"1", 5000.0, 1000.0, 100.0, 0},  {L"2", 5100.0, 1000.0, 101.0, 0},
            {L"3", 5000.0, 1010.0, 99.5, 3},   {L"4", 4950.05, 1000.0, 99.5, 2},
            {L"5", 4900.05, 1000.0, 99.0, 3},  {L"7", 6000.0, 2000.0, 90.0, 0},
        };
        EXPECT_EQ(p.store.GetPointCount(), static_cast<int>(std::size(expected)));
        for (const Expected& e : expected) {
            CgPointKV* point = p.point(e.name);
            ASSERT_NE(point, nullptr) << CString(e.name).ToUtf8();
            EXPECT_NEAR(point->getNorthing(), e.n, 1e-6) << CString(e.name).ToUtf8();
            EXPECT_NEAR(point->getEasting(), e.e, 1e-6) << CString(e.name).ToUtf8();
            EXPECT_NEAR(point->getElevation(), e.z, 1e-6) << CString(e.name).ToUtf8();
            EXPECT_EQ(point->getPntSurv(), e.kind) << CString(e.name).ToUtf8();
        }
        EXPECT_EQ(p.point(L"6"), nullptr);
        EXPECT_EQ(p.point(L"3")->getCode(), CString(L"TREE"));
        // The GNSS point has its epoch's position.
        ASSERT_EQ(p.point(L"7")->HasGeodetic(), 1);
        EXPECT_NEAR(p.point(L"7")->GetLat(), 45.5, 1e-9);
        EXPECT_NEAR(p.point(L"7")->GetLon(), -75.25, 1e-9);

        // Orientation: the last setup, station 4 to 1, with the logged
        // heights; the driver's instrument height is the logged HI.
        COrientate* o = p.app.GetSetupManager()->GetOrientate();
        ASSERT_NE(o->stationPoint, nullptr);
        EXPECT_EQ(o->stationPoint->getName(), CString(L"4"));
        ASSERT_NE(o->backsightPoint, nullptr);
        EXPECT_EQ(o->backsightPoint->getName(), CString(L"1"));
        EXPECT_DOUBLE_EQ(o->instrumentHeight, 1.5);
        EXPECT_DOUBLE_EQ(p.app.GetT2()->GetTargetHeight(4), 1.5);
        EXPECT_DOUBLE_EQ(p.raw.GetLastTargetHeight(), 2.0);

        // Traverse: 1 -> 4 -> 5 is one traverse of one closed leg of 50 m.
        const TravStat& trav = p.app.GetState()->trav;
        EXPECT_EQ(trav.legCount, 1);
        EXPECT_NEAR(trav.totalDist, 50.0, 1e-9);
        EXPECT_EQ(trav.pnt4.GetIdTxt(), CString(L"4"));
        EXPECT_EQ(trav.pnt5.GetIdTxt(), CString(L"5"));
        CTravDefineDlg* definition = p.app.GetSetupManager()->GetTraverseDefinition();
        ASSERT_EQ(definition->GetRecordCount(), 3);
        EXPECT_EQ(definition->GetRecord(2)->pnt.GetIdTxt(), CString(L"4"));

        // The localisation came back from its records.
        const CalibStat& c = p.app.GetState()->calib;
        EXPECT_DOUBLE_EQ(c.originN, 5000.0);
        EXPECT_DOUBLE_EQ(c.transE, -0.25);
        EXPECT_DOUBLE_EQ(c.scale, 1.0001);
        EXPECT_DOUBLE_EQ(c.vertShift, 0.2);

        // Mode 2 keeps a point that exists; mode 1 stores nothing.
        Pnt moved = Field(L"3", 1.0, 2.0, 3.0, L"MOVED");
        ASSERT_EQ(p.store.StorePoint(&moved, 1, 0, 0, 0, 0, 1, 0, 0, 0), 1);
        ASSERT_EQ(p.raw.OpenAndProcess(path, CTDSRaw::kStoreKeep), 1);
        EXPECT_DOUBLE_EQ(p.point(L"3")->getNorthing(), 1.0);
        EXPECT_DOUBLE_EQ(p.point(L"4")->getNorthing(), 4950.05);
        p.EmptyProject("Replay.dbf");
        ASSERT_EQ(p.raw.OpenAndProcess(path, CTDSRaw::kReplay), 1);
        EXPECT_EQ(p.store.GetPointCount(), 0);
        EXPECT_EQ(p.raw.GetPassCount(), 1);
        // The last point stored is the GNSS point: the adjustment of station
        // 4 after it stores no new point.
        EXPECT_EQ(p.raw.GetLastPointName(), CString(L"7"));
    });
}

// A project opened again gets the setup it was left with, whole: station,
// backsight and instrument height; and the next point name goes on from the
// last point stored (a staked point too), not from the station of a setup
// made after it. The rod height stays the one the surveyor set (the
// driver's, 0.7 here): the log's heights are those of shots measured before,
// whether a shot, a stake or a setup's height record came last.
TEST(RawReprocess, AReopenedProjectKeepsItsSetupAndNextNameAndTheRodAsSet)
{
    with_project([](Project& p) {
        const std::string points = "SP,PN1,N 0.0000,E 0.0000,EL100.0000,--STN\n"
                                   "SP,PN2,N 100.0000,E 0.0000,EL101.0000,--BS\n"
                                   "SP,PN7,N 50.0000,E 50.0000,EL99.0000,--DESIGN\n";
        // The setup names the instrument that measured it.
        const std::string setupOn1 = "LS,HI1.500,HR0.000\n"
                                     "OC,OP1,N 0.0000,E 0.0000,EL100.0000,--STN\n"
                                     "BK,OP1,BP2,BS0.0000,BC0.0000\n"
                                     "--setup_instrument,Model: ZPS16 M30, Serial number: 123456\n";
        const wchar_t* zps16 = L"Model: ZPS16 M30, Serial number: 123456";
        const std::string shots = "LS,HI1.500,HR1.800\n"
                                  "SS,OP1,FP101,AR90.0000,ZE90.0000,SD10.0000,--\n"
                                  "SK,OP1,FP107,AR45.0000,ZE90.0000,SD70.7107,--DESIGN\n";
        struct Case {
            const char* what;
            std::string log;
            const wchar_t* station;
            double instrumentHeight;  // job units
            double metresPerUnit;
            const wchar_t* lastName;
            const wchar_t* instrument;  // that measured the setup; empty: not named
        };
        const Case cases[] = {
            {"shots after the setup, the last a staked point", "MO,AD0,UN1,SF1.000000,EC0,EO0.0,AU0\n" + points +
             setupOn1 + shots, L"1", 1.5, 1.0, L"107", zps16},
            {"a new setup after the shots", "MO,AD0,UN1,SF1.000000,EC0,EO0.0,AU0\n" + points + setupOn1 + shots +
             "LS,HI1.600,HR0.000\nOC,OP2,N 100.0000,E 0.0000,EL101.0000,--BS\nBK,OP2,BP1,BS180.0000,BC0.0000\n",
             L"2", 1.6, 1.0, L"107", L""},
            {"a setup and no shot yet", "MO,AD0,UN1,SF1.000000,EC0,EO0.0,AU0\n" + points + setupOn1, L"1", 1.5, 1.0,
             L"7", zps16},
            {"shots, then a setup with another rod and no shot", "MO,AD0,UN1,SF1.000000,EC0,EO0.0,AU0\n" + points +
             setupOn1 + shots + "LS,HI1.500,HR1.650\nOC,OP1,N 0.0000,E 0.0000,EL100.0000,--STN\n"
             "BK,OP1,BP2,BS0.0000,BC0.0000\n--setup_instrument,Model: ZPS02, Serial number: 654321\n", L"1", 1.5, 1.0,
             L"107", L"Model: ZPS02, Serial number: 654321"},
            {"a project in feet", "MO,AD0,UN0,SF1.000000,EC0,EO0.0,AU0\n" + points + "LS,HI5.000,HR0.000\n" +
             setupOn1.substr(setupOn1.find("OC")) + "LS,HI5.000,HR6.000\nSS,OP1,FP101,AR90.0000,ZE90.0000,SD10.0000,--\n", L"1", 5.0, 0.3048,
             L"101", zps16},
        };
        int n = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const std::string name = "reopen" + std::to_string(n++);
            TempDir::write(p.dir.file((name + ".raw").c_str()), c.log);
            p.EmptyProject((name + ".dbf").c_str());
            for (const wchar_t* id : {L"1", L"2", L"7"}) {
                Pnt stored = Field(id, 0.0, 0.0, 0.0, L"");
                ASSERT_EQ(p.store.StorePoint(&stored, 1, 0, 0, 0, 0, 1, 0, 0, 0), 1);
            }
            T2& t2 = *p.app.GetT2();
            t2.SetTargetType(1);
            t2.SetTargetHeight(0.7, 1);
            t2.SetTargetHeight(0.0, 4);
            ASSERT_EQ(p.raw.OpenAndProcess(W(p.dir.file((name + ".raw").c_str())), CTDSRaw::kReplay), 1);
            EXPECT_EQ(p.raw.GetSkippedLines(), 0);

            COrientate* o = p.app.GetSetupManager()->GetOrientate();
            ASSERT_NE(o->stationPoint, nullptr);
            EXPECT_EQ(o->stationPoint->getName(), CString(c.station));
            EXPECT_DOUBLE_EQ(o->instrumentHeight, c.instrumentHeight);
            EXPECT_NEAR(t2.GetTargetHeight(4), c.instrumentHeight * c.metresPerUnit, 1e-9);
            EXPECT_NEAR(t2.GetTargetHeight(1), 0.7, 1e-9);
            EXPECT_EQ(p.raw.GetLastPointName(), CString(c.lastName));
            EXPECT_EQ(o->instrument, CString(c.instrument));
        }
        p.app.GetSurveyUtility()->SetLengthUnit(0, 1);
    });
}

// The point the log names last was deleted afterwards (the log holds its
// records and the delete): the project opened again offers the name after
// it, as it did before it was closed, never the deleted point's name.
TEST(RawReprocess, AReopenedProjectDoesNotOfferTheNameOfADeletedPoint)
{
    kvtest::ProgramFolder folder;
    kvtest::run_with_document(folder, [&](Session&, CKestrovaApp& app, CKestrovaDoc& doc) {
        TempDir dir;
        // The project's own point store, which the next name is checked
        // against too.
        CSvPnts* store = doc.GetPointStore();
        ASSERT_NE(store, nullptr);
        CTDSRaw& raw = *app.GetRawFile();
        const std::string path = dir.file("deleted.raw");
        TempDir::write(path, "SP,PN1,N 0.0000,E 0.0000,EL100.0000,--STN\n"
                             "SP,PN2,N 100.0000,E 0.0000,EL101.0000,--BS\n"
                             "SK,OP1,FP3,AR45.0000,ZE90.0000,SD70.7107,--\n"
                             "DP,PN3\n");
        const struct {
            const char* what;
            std::vector<const wchar_t*> stored;
            const wchar_t* next;
        } cases[] = {
            {"the staked point deleted", {L"1", L"2"}, L"4"},
            {"the staked point still there", {L"1", L"2", L"3"}, L"4"},
            {"deleted, and the name after it used since", {L"1", L"2", L"4"}, L"5"},
        };
        int n = 0;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            auto* group = new CgPointsKV(&TheLXDoc());
            store->SetPoints(group);
            ASSERT_EQ(group->OpenDatabase(W(dir.file(("deleted" + std::to_string(n++) + ".dbf").c_str()))), 1);
            // The table as the case has it, beside the log read: the log
            // being read is not written by these stores.
            const CSvPnts::LogAs fixture(store, CSvPnts::NotLogged);
            for (const wchar_t* id : c.stored) {
                Pnt stored = Field(id, 0.0, 0.0, 0.0, L"");
                ASSERT_EQ(store->StorePoint(&stored, 1, 0, 0, 0, 0, 1, 0, 0, 0), 1);
            }
            ASSERT_EQ(raw.OpenAndProcess(W(path), CTDSRaw::kReplay), 1);
            EXPECT_EQ(raw.GetLastPointName(), CString(L"3"));
            EXPECT_EQ(app.GetSetupManager()->GetNextPointId(), CString(c.next));
        }
        store->ReleasePoints();
    });
}

// The replacement rule, record by record, in both storing modes.
// Every number the log puts back in force comes back from it as it was set,
// at the magnitudes of real jobs: the job's scale factor, the heights, a
// localisation's horizontal and vertical parameters (about a southern
// hemisphere origin, where a slope rounded to five decimals moves a height
// by metres) and the setup's angles in each angle unit. Written by the
// record writers, read by a re-processing into a state emptied first. The
// factors, heights and parameters come back to the last bit; the angles in
// radians and gon to the last place of their degrees, in packed degrees
// (whose seconds stop at five decimals) within 1e-10 radian.
TEST(RawReprocess, ValuesPutBackInForceReadBackAsSet)
{
    constexpr int kPackedDegrees = 8, kRadians = 11, kGon = 12, kUsFeet = 4, kMetres = 1;
    // Degrees of 1e-10 radian, and of the last places of an angle near 360.
    constexpr double kPackedTolerance = 1e-10 * 180.0 / 3.141592653589793;
    constexpr double kLastPlaces = 4 * 5.7e-14;
    const struct Row {
        const char* what;
        int angleUnit, lengthUnit;
        double scale, hi, hr;
        double azimuth, circle;  // degrees
        CalibStat calib;
    } rows[] = {
        {"Texas South in US feet, packed degrees", kPackedDegrees, kUsFeet, 0.99994321, 5.0853018372703405,
         6.0000123, 123.456789012345, 359.99999987654321,
         [] {
             CalibStat c;
             c.InitCalibStat();
             c.originN = 13712345.678901234;
             c.originE = 1012345.6789012345;
             c.transN = 13712346.0123456789;
             c.transE = 1012344.9876543211;
             c.rotation = 0.000123456789012;
             c.scale = 1.00001234567891;
             c.vertShift = -0.123456789012;
             c.vertSlopeO = 1.2345678901e-6;
             c.vertSlopeA = -9.87654321e-7;
             return c;
         }()},
        {"a southern-hemisphere northing in metres, radians", kRadians, kMetres, 1.0000876543219, 1.5625,
         1.4999999999999998, 271.123456789012, 0.000123456789,
         [] {
             CalibStat c;
             c.InitCalibStat();
             // A vertical-only fit: its plane lies about (0, 0), 7.39 million
             // metres from its pairs.
             c.vertShift = 16.43512345678;
             c.vertSlopeO = -2.2237766554433e-6;
             c.vertSlopeA = 3.1415926535e-7;
             return c;
         }()},
        {"a localisation over 10 km in metres, gon", kGon, kMetres, 0.9996, 1.55, 1.8, 399.9999 * 0.9,
         33.333333333333336,
         [] {
             CalibStat c;
             c.InitCalibStat();
             c.originN = 7391234.5678912345;
             c.originE = 345678.91234567891;
             c.transN = 7391236.123456789;
             c.transE = 345677.6543210987;
             c.rotation = 359.99987654321098;
             c.scale = 0.99998765432109876;
             c.vertShift = 12.3456789012345;
             c.vertSlopeO = 2.2123456789e-6;
             c.vertSlopeA = -3.0987654321e-7;
             return c;
         }()},
    };
    with_project([&](Project& p) {
        CSurveyUtility* util = p.app.GetSurveyUtility();
        int n = 0;
        for (const Row& row : rows) {
            SCOPED_TRACE(row.what);
            const std::string name = "inforce" + std::to_string(n++);
            const CString path = W(p.dir.file((name + ".raw").c_str()));
            util->SetAngleUnit(0, row.angleUnit);
            util->SetLengthUnit(0, row.lengthUnit);
            CTDSRaw& w = p.raw;
            w.SetFileName(path);
            w.WriteModeRecord(0, row.lengthUnit, row.angleUnit, row.scale, 0);
            const Pnt station = Field(L"1", 13712345.6789, 1012345.6789, 123.4567, L"STN");
            w.WriteStorePoint(station);
            w.WriteHeights(row.hi, row.hr, 1);
            Shot backsight;
            backsight.hz = row.circle;
            backsight.zenith = 90.0;
            backsight.slopeDist = UNSET_VALUE;
            w.WriteSetup(&station, nullptr, row.azimuth, backsight, 0);
            TscStat localised;
            localised.calib = row.calib;
            w.WriteHorizontalAdjustment(&localised);
            w.WriteVerticalAdjustment(&localised, L"");

            // Nothing of it left in force before the reading.
            util->SetScaleFactor(0, 1.0);
            util->SetAngleUnit(0, kPackedDegrees);
            util->SetLengthUnit(0, kMetres);
            p.app.GetState()->calib.InitCalibStat();
            p.app.GetSetupManager()->GetOrientate()->Clear();
            p.EmptyProject((name + ".dbf").c_str());
            ASSERT_EQ(p.raw.OpenAndProcess(path, CTDSRaw::kStoreOverwrite), 1);
            EXPECT_EQ(p.raw.GetSkippedLines(), 0) << TempDir::read(p.dir.file((name + ".raw").c_str()));

            EXPECT_EQ(util->GetAngleUnit(0), row.angleUnit);
            EXPECT_EQ(util->GetScaleFactor(0), row.scale);
            EXPECT_EQ(p.raw.GetLastInstrumentHeight(), row.hi);
            EXPECT_EQ(p.raw.GetLastTargetHeight(), row.hr);
            const COrientate* o = p.app.GetSetupManager()->GetOrientate();
            EXPECT_EQ(o->instrumentHeight, row.hi);
            const double angleTolerance = row.angleUnit == kPackedDegrees ? kPackedTolerance : kLastPlaces;
            EXPECT_NEAR(o->backsightAzimuth, row.azimuth, angleTolerance);
            EXPECT_NEAR(o->backsightShot.hz, row.circle, angleTolerance);
            const CalibStat& got = p.app.GetState()->calib;
            const CalibStat& want = row.calib;
            for (const auto& [field, a, b] : {std::tuple{"origin N", got.originN, want.originN},
                                              {"origin E", got.originE, want.originE},
                                              {"shift N", got.transN, want.transN},
                                              {"shift E", got.transE, want.transE},
                                              {"rotation", got.rotation, want.rotation},
                                              {"scale", got.scale, want.scale},
                                              {"vertical shift", got.vertShift, want.vertShift},
                                              {"slope north", got.vertSlopeO, want.vertSlopeO},
                                              {"slope east", got.vertSlopeA, want.vertSlopeA}})
                EXPECT_EQ(a, b) << field;
        }
        util->SetAngleUnit(0, kPackedDegrees);
        util->SetLengthUnit(0, kMetres);
        util->SetScaleFactor(0, 1.0);
        p.app.GetState()->calib.InitCalibStat();
    });
}

// Logs written before these values were written whole still read: the
// scale factor with six decimals, the slopes with five, the heights with
// three and the angles of a radian job with six.
TEST(RawReprocess, OlderRoundedRecordsStillRead)
{
    with_project([](Project& p) {
        const std::string log = "MO,AD0,UN2,SF0.999943,EC0,EO0.0,AU2\n"
                                "SP,PN1,N 7390000.0000,E 500000.0000,EL10.0000,--STN\n"
                                "LS,HI5.085,HR6.562\n"
                                "OC,OP1,N 7390000.0000,E 500000.0000,EL10.0000,--STN\n"
                                "BK,OP1,BP0,BS1.570796,BC0.000000\n"
                                "HA,N 7390000.0000,E 500000.0000,TH7390000.5000,TE499999.2500,RT0.001234567,"
                                "SC1.0000123456\n"
                                "VA,PV3,N 7390000.0000,E 500000.0000,LZ0.2500,SO-0.00002,SA0.00001,GN\n";
        const CString path = W(p.dir.file("older.raw"));
        TempDir::write(p.dir.file("older.raw"), log);
        p.EmptyProject("older.dbf");
        ASSERT_EQ(p.raw.OpenAndProcess(path, CTDSRaw::kStoreOverwrite), 1);
        EXPECT_EQ(p.raw.GetSkippedLines(), 0);
        EXPECT_EQ(p.app.GetSurveyUtility()->GetScaleFactor(0), 0.999943);
        EXPECT_EQ(p.raw.GetLastInstrumentHeight(), 5.085);
        EXPECT_EQ(p.raw.GetLastTargetHeight(), 6.562);
        EXPECT_NEAR(p.app.GetSetupManager()->GetOrientate()->backsightAzimuth, 1.570796 * 180.0 / 3.141592653589793,
                    1e-12);
        const CalibStat& c = p.app.GetState()->calib;
        EXPECT_EQ(c.transN, 7390000.5);
        EXPECT_EQ(c.rotation, 0.001234567);
        EXPECT_EQ(c.scale, 1.0000123456);
        EXPECT_EQ(c.vertSlopeO, -0.00002);
        EXPECT_EQ(c.vertSlopeA, 0.00001);
        p.app.GetSurveyUtility()->SetAngleUnit(0, 8);
        p.app.GetSurveyUtility()->SetLengthUnit(0, 1);
        p.app.GetSurveyUtility()->SetScaleFactor(0, 1.0);
        p.app.GetState()->calib.InitCalibStat();
    });
}

TEST(RawReprocess, ReplacementRuleByRecordFamily)
{
    with_project([](Project& p) {
        const char* prologue =
            "MO,AD0,UN1,SF1.000000,EC0,EO0.0,AU0\n"
            "SP,PN1,N 0.0000,E 0.0000,EL0.0000,--STN\n"
            "SP,PN2,N 100.0000,E 0.0000,EL0.0000,--BS\n"
            "LS,HI1.000,HR1.000\n"
            "BK,OP1,BP2,BS0.0000,BC0.0000\n";
        struct Case {
            const char* records;
            int mode;
            double northing;  // of point 5 afterwards; 77 the stored one
            const char* why;
        };
        const Case cases[] = {
            {"SP,PN5,N 1.0000,E 0.0000,EL0.0000,--\n", 2, 77.0, "mode 2 keeps a stored point"},
            {"SS,OP1,FP5,AR0.0000,ZE90.0000,SD10.0000,--\n", 2, 77.0, "mode 2 keeps it from a side shot"},
            {"SS,OP1,FP5,AR0.0000,ZE90.0000,SD10.0000,--\nSP,PN5,N 1.0000,E 0.0000,EL0.0000,--\n", 3, 10.0,
             "a plain record does not replace a side shot"},
            {"AP,PN5,N 3.0000,E 0.0000,EL0.0000,--\nSS,OP1,FP5,AR0.0000,ZE90.0000,SD10.0000,--\n", 3, 3.0,
             "a side shot does not replace a control point"},
            {"SP,PN5,N 1.0000,E 0.0000,EL0.0000,--\n", 3, 1.0, "mode 3 replaces a plain point"},
            {"BK,OP99,BP2,BS0.0000,BC0.0000\nSS,OP99,FP5,AR0.0000,ZE90.0000,SD10.0000,--\n", 3, 77.0,
             "a shot from no known station does not wipe a stored point"},
        };
        int n = 0;
        for (const Case& c : cases) {
            const std::string file = "case" + std::to_string(n) + ".raw";
            TempDir::write(p.dir.file(file.c_str()), std::string(prologue) + c.records);
            p.EmptyProject(("case" + std::to_string(n++) + ".dbf").c_str());
            Pnt stored = Field(L"5", 77.0, 0.0, 0.0, L"KEEP");
            stored.SetNote(L"field note");
            ASSERT_EQ(p.store.StorePoint(&stored, 1, 0, 0, 0, 0, 1, 0, 0, 0), 1);
            ASSERT_EQ(p.raw.OpenAndProcess(W(p.dir.file(file.c_str())), c.mode), 1);
            ASSERT_NE(p.point(L"5"), nullptr) << c.why;
            EXPECT_NEAR(p.point(L"5")->getNorthing(), c.northing, 1e-9) << c.why;
            // The stored point's note goes with what replaces it.
            EXPECT_EQ(p.point(L"5")->getNote(), CString(L"field note")) << c.why;
        }
    });
}

// The records' own examples, checked only and applied.
TEST(RawReprocess, LineResultsAndCheckOnly)
{
    with_project([](Project& p) {
        p.EmptyProject("Lines.dbf");
        struct Case {
            const wchar_t* line;
            int result;
        };
        const Case cases[] = {
            {L"", 1},
            {L"\r\n", 1},
            {L"sp,PN1,N 1.0,E 2.0,EL3.0,--", 1},  // codes are exact
            {L"SP,PN7,N 100.0,E 200.0,EL,--fence", 1},
            {L"SP,PN7,X 100.0,E 200.0,EL5.0,--", 0},
            {L"SP,PN7", 0},
            {L"BK,OP1,BP0,BS0.0000,BC0.0000", 1},
            {L"BK,OP1,BP0,BSx,BC0.0000", 0},
            {L"LS,HI1.500,HR", 1},
            {L"LS,HI1.500", 0},
            {L"EP,TM12:00:00.0000,LA45.50000000000,LN-75.25000000000,HT80.0000,RH0.0100,RV0.0200", 1},
            {L"EP,TM12:00:00.0000,LA45.50000000000,LN-75.25000000000,HT80.0000,XX0.0100", 0},
            {L"MO,AD0,UN1,SF1.000000,EC0,EO0.0,AU0", 1},
            {L"MO,AD0,UN1,SFabc,EC0,EO0.0,AU0", 0},
            {L"DP", 0},
            {L"RS,PN1,AR0.0000", 1},  // not read back
            {L"--a note", 1},
            {L"ZZ,garbage\x01\x02", 1},
        };
        for (const Case& c : cases)
            EXPECT_EQ(p.raw.InterpretLine(c.line, nullptr), c.result) << CString(c.line).ToUtf8();

        // Checking stores nothing and changes no unit.
        EXPECT_EQ(p.store.GetPointCount(), 0);
        p.app.GetSurveyUtility()->SetLengthUnit(0, 2);
        EXPECT_EQ(p.raw.InterpretLine(L"MO,AD0,UN1,SF1.000000,EC0,EO0.0,AU0", nullptr), 1);
        EXPECT_EQ(CSurveyUtility::GetLengthUnitGroup(p.app.GetSurveyUtility()->GetLengthUnit(0)), 2);
        p.app.GetSurveyUtility()->SetLengthUnit(0, 1);

        // Nor does it move the live setup: the orientation the next shots
        // are reduced from and the heights the next height record is
        // compared with stay as the instrument has them.
        Pnt station = Field(L"1", 0.0, 0.0, 0.0, L"");
        ASSERT_EQ(p.store.StorePoint(&station, 1, 0, 0, 0, 0, 1, 0, 0, 0), 1);
        TscStat setup;
        ASSERT_EQ(p.raw.InterpretLine(L"LS,HI1.250,HR1.750", &setup), 1);
        ASSERT_EQ(p.raw.InterpretLine(L"BK,OP1,BP0,BS10.0000,BC0.0000", &setup), 1);
        COrientate* live = p.app.GetSetupManager()->GetOrientate();
        ASSERT_NE(live->stationPoint, nullptr);
        EXPECT_EQ(p.raw.InterpretLine(L"BK,OP7,BP0,BS20.0000,BC0.0000", nullptr), 1);
        EXPECT_EQ(p.raw.InterpretLine(L"LS,HI9.000,HR9.000", nullptr), 1);
        ASSERT_NE(live->stationPoint, nullptr);
        EXPECT_EQ(live->stationPoint->getName(), CString(L"1"));
        EXPECT_DOUBLE_EQ(live->backsightAzimuth, 10.0);
        EXPECT_DOUBLE_EQ(p.raw.GetLastInstrumentHeight(), 1.25);
        EXPECT_DOUBLE_EQ(p.raw.GetLastTargetHeight(), 1.75);
        p.store.DeletePoint(p.store.FindPoint(L"1"), 0);

        // Epochs: the writers' 11 decimals are decimal degrees, anything
        // else is in the angle unit; the RH form gives north and east the
        // same deviation, and a base point keeps the epoch's deviations.
        struct Epoch {
            const wchar_t* line;
            double latitude, sdNorth, sdEast;
        };
        const Epoch epochs[] = {
            {L"EP,TM1,LA45.30000000000,LN-75.15000000000,HT1.0,RN0.0100,RE0.0200,RV0.0300", 45.3, 0.01, 0.02},
            {L"EP,TM1,LA45.30000000,LN-75.15000000,HT1.0,RH0.0400,RV0.0300", 45.5, 0.04, 0.04},
            {L"BP,PN0,LA10.00000000000,LN20.00000000000,HT5.0000,SG0", 10.0, 0.04, 0.04},
        };
        TscStat epochStatus;
        for (const Epoch& e : epochs) {
            EXPECT_EQ(p.raw.InterpretLine(e.line, &epochStatus), 1) << CString(e.line).ToUtf8();
            EXPECT_NEAR(p.raw.GetLastGeodetic().latitude, e.latitude, 1e-9) << CString(e.line).ToUtf8();
            EXPECT_DOUBLE_EQ(p.raw.GetLastGeodetic().sdNorth, e.sdNorth) << CString(e.line).ToUtf8();
            EXPECT_DOUBLE_EQ(p.raw.GetLastGeodetic().sdEast, e.sdEast) << CString(e.line).ToUtf8();
        }

        // Applied in a storing mode: the record whose northing is not under
        // its key makes no point and stores nothing; an empty elevation is
        // only a point without one.
        TempDir::write(p.dir.file("seven.raw"),
                       "SP,PN7,X 100.0,E 200.0,EL5.0,--\n"
                       "SP,PN8,N 100.0,E 200.0,EL,--fence\n");
        p.ExpectNotice();
        ASSERT_EQ(p.raw.OpenAndProcess(W(p.dir.file("seven.raw")), 3), 1);
        EXPECT_EQ(p.point(L"7"), nullptr);
        ASSERT_NE(p.point(L"8"), nullptr);
        EXPECT_FALSE(defined(p.point(L"8")->getElevation()));
        EXPECT_EQ(p.point(L"8")->getCode(), CString(L"fence"));
        EXPECT_EQ(p.raw.GetBadLines(), std::vector<long>{1});
        EXPECT_EQ(p.notices, 1);
        EXPECT_NE(p.raw.GetLastNotice().Find(L"1"), -1);
    });
}

// Records a cut or garbled log holds whose fields do not make a point (a
// name field that is an angle, a missing coordinate, an observation
// without its distance, a delete record without its key) store and delete
// nothing, in every storing mode; each is named by its line in the run's
// notice, and the whole records around them act as ever.
TEST(RawReprocess, DamagedRecordsStoreNoHalfPoint)
{
    with_project([](Project& p) {
        const struct {
            const char* line;
            const wchar_t* name;  // the point it must not make, or null
        } damaged[] = {
            {"SS,FP2,AR45", L"45"},
            {"SS,OP1,FP2,AR45", L"2"},
            {"SP,PN5,N 100.0000", L"5"},
            {"SP,PN6,E 100.0000", L"6"},
            {"SP,,N 1.0000,E 2.0000,EL3.0000,--", L"1.0000"},
            {"SP,PN11,X 100.0,E 200.0,EL5.0,--", L"11"},
            {"SS,OP1,FP7,AR10.0000,ZE90.0000", L"7"},
            {"TR,OP1,FP8,AR10.0000,ZEx,SD5.0000,--", L"8"},
            {"OB,OP1,FP9,AZ10.0000,ZE90.0000", L"9"},
            {"DP,XX3", nullptr},
        };
        std::string log = "MO,AD0,UN1,SF1.000000,EC0,EO0.0,AU0\n"
                          "SP,PN1,N 5000.0000,E 1000.0000,EL100.0000,--CP\n"
                          "SP,PN3,N 5010.0000,E 1000.0000,EL100.0000,--CP\n"
                          "LS,HI1.500,HR1.500\n"
                          "BK,OP1,BP3,BS0.00000,BC0.00000\n";
        std::vector<long> lines;
        for (const auto& d : damaged) {
            log += std::string(d.line) + "\n";
            lines.push_back(static_cast<long>(std::count(log.begin(), log.end(), '\n')));
        }
        log += "SS,OP1,FP10,AR90.00000,ZE90.00000,SD10.0000,--WHOLE\n";
        TempDir::write(p.dir.file("damaged.raw"), log);
        for (const int mode : {2, 3}) {
            SCOPED_TRACE(mode);
            p.EmptyProject(mode == 2 ? "Damaged2.dbf" : "Damaged3.dbf");
            p.ExpectNotice();
            ASSERT_EQ(p.raw.OpenAndProcess(W(p.dir.file("damaged.raw")), mode), 1);
            for (const auto& d : damaged) {
                if (d.name) {
                    EXPECT_EQ(p.point(d.name), nullptr) << d.line;
                }
            }
            EXPECT_EQ(p.store.GetPointCount(), 3);
            ASSERT_NE(p.point(L"3"), nullptr);
            ASSERT_NE(p.point(L"10"), nullptr);
            EXPECT_NEAR(p.point(L"10")->getEasting(), 1010.0, 1e-6);
            EXPECT_EQ(p.raw.GetBadLines(), lines);
            // Nothing the log stores is missing from the table either.
            EXPECT_EQ(p.raw.GetMissingPointCount(), 0);
        }
    });
}

// A record's numbers read as the C library reads them (swscanf's "%lf",
// which the log has always been read with): the same double to the last
// bit for plain decimals short and long, and the same answer for signs,
// exponents, blanks, empty values and garbage.
TEST(RawReprocess, NumbersReadAsTheCLibraryReadsThem)
{
    with_project([](Project& p) {
        std::vector<std::wstring> texts = {
            L"0", L"-0", L"+0", L"0.0", L"-0.000", L"+1.5", L"1.550", L"-12.345", L"5.", L".5", L"-.5",
            L"5000.0100", L"1000.0200", L"100.1", L"0.1", L"0.3", L"0.30000000000000004",
            L"123456789012345", L"-999999999999999", L"1234567890123456", L"9007199254740993",
            L"0.1234567890123456789", L"12345678901234567890123", L"0.0000000000000000000001",
            L"0.00000000000000000000001", L"1234567.890123456789012345", L"00000000000000000000001.5",
            L"1e3", L"1.5E-2", L"-2e+1", L" 7.25", L"7.25 ", L"12abc", L"abc", L"-", L"+", L".", L"-.", L"+-1",
            L"1.2.3", L"1-2", L"inf", L"nan", L"0x10", L"",
        };
        // Coordinates as the writers format them, over the magnitudes a job
        // holds.
        std::mt19937_64 random(41);
        std::uniform_real_distribution<double> magnitude(-7.0, 7.0);
        for (int i = 0; i < 2000; ++i) {
            const double value = std::copysign(std::pow(10.0, magnitude(random)), (i & 1) ? 1.0 : -1.0);
            wchar_t text[64];
            std::swprintf(text, 64, i % 3 == 0 ? L"%.4f" : i % 3 == 1 ? L"%.6f" : L"%.11f", value);
            texts.emplace_back(text);
        }
        TscStat status;
        for (const std::wstring& text : texts) {
            double expected = 0.0;
            int expectedResult = 1;
            if (!text.empty()) {
                double scanned = 0.0;
                if (std::swscanf(text.c_str(), L"%lf", &scanned) == 1 && std::isfinite(scanned))
                    expected = scanned;
                else
                    expectedResult = 0;
            }
            const std::wstring line = L"LS,HI" + text + L",HR1.000";
            EXPECT_EQ(p.raw.InterpretLine(CString(line), &status), expectedResult) << CString(text).ToUtf8();
            const double read = p.raw.GetLastInstrumentHeight();
            EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0)
                << CString(text).ToUtf8() << " read " << read << " expected " << expected;
        }
    });
}


// A record's fields are read where they lie in its line: each stored point
// holds what cutting the line into fields gives, for empty fields, runs of
// commas, a trailing comma, comments holding commas, text beyond ASCII, a
// carriage return inside the line and a line longer than a record may be.
TEST(RawReprocess, FieldsReadInPlaceAsCutOut)
{
    with_project([](Project& p) {
        const std::vector<std::string> lines = {
            "SP,PNA1,N 10.5,E 20.25,EL3.0,--PLAIN",
            "SP,PNA2,N 1.5,,E 2.5,EL3.5,--EMPTY FIELD",
            "SP,PNA3,N 1,E 2,EL3,--FENCE, GATE,POST",
            "SP,PNA4,N 4,E 5,EL6,",
            "SP,PNA5,N 7,E 8,EL9,--",
            "SP,PNA6,N 1,E 2,EL3,--CAF\xC9 \xB0",
            "SP,PNA7,N 1,E 2,EL3,--ODD\rCR",
            "SP,PNA8,,,N 1,,,E 2,,,EL3,,,--A,,B,,",
            "SP,PNA9,N 1,E 2,EL3,--" + std::string(5000, 'L'),
            "SP,PN\xC9T,N 11,E 12,EL13,--NAME",
            "SP,PNB1,E 2,N 1,EL3,--SWAPPED KEYS",
            "SP,  PNB2  ,N 1,E 2,EL3,--BLANKS",
            "SP,PNB3,N 1,E 2,EL3,--,,,",
        };
        const CString path = W(p.dir.file("fields.raw"));
        {
            std::ofstream out(p.dir.file("fields.raw"), std::ios::binary);
            for (const std::string& line : lines)
                out << line << "\n";
        }
        p.EmptyProject("fields.dbf");
        p.ExpectNotice();
        ASSERT_EQ(p.raw.OpenAndProcess(path, CTDSRaw::kStoreOverwrite), 1);
        // The lines as the reading saw them, cut into fields by the copying
        // path.
        CTDSRaw reader;
        reader.SetFileName(path);
        ASSERT_TRUE(reader.Open(1));
        CString line;
        long position = 0;
        int read = 0;
        while (reader.ReadLine(line, &position)) {
            ++read;
            CString name, north, east, elevation, desc;
            CTDSRaw::GetField(line, 1, CString(), name, 1);
            const int keyed = CTDSRaw::GetField(line, 2, CString(L"N "), north, 1) &
                              CTDSRaw::GetField(line, 3, CString(L"E "), east, 1);
            CTDSRaw::GetField(line, 4, CString(L"EL"), elevation, 1);
            CTDSRaw::GetField(line, 5, CString(L"--"), desc, 1);
            name.Trim();
            SCOPED_TRACE(line.ToUtf8());
            CgPointKV* stored = p.point(name);
            // Coordinates not under their keys make no point.
            if (!keyed) {
                EXPECT_EQ(stored, nullptr);
                continue;
            }
            ASSERT_NE(stored, nullptr);
            EXPECT_EQ(stored->getNorthing(), std::wcstod(north, nullptr));
            EXPECT_EQ(stored->getEasting(), std::wcstod(east, nullptr));
            EXPECT_EQ(stored->getElevation(), std::wcstod(elevation, nullptr));
            // A description is kept to the length the point table holds,
            // in the point as in its record.
            EXPECT_EQ(stored->getCode(), desc.Left(CCgPointDB::kDescWidth));
        }
        reader.Close();
        EXPECT_EQ(read, static_cast<int>(lines.size()));
    });
}


// The cut sheet of each report kind from one log of stakes: exact lines,
// and a CSV reader finds the columns each kind promises. The side code of
// the records is the staking one (1 right of the line, 2 left); a catch
// point below its hinge (VH negative) lies on a fill slope.
TEST(RawReprocess, CutSheetOfEachReportKind)
{
    with_project([](Project& p) {
        p.EmptyProject("Stakes.dbf");
        p.app.GetSurveyUtility()->SetLengthPrec(0, 3);
        const std::string log =
            "MO,AD0,UN1,SF1.000000,EC0,EO0.0,AU0\n"
            "SP,PN1,N 0.0000,E 0.0000,EL0.0000,--STN\n"
            "DE,PN100,N 5000.000,E 1000.000,EL100.000,--DESIGN\n"
            "SD,ND0.012,ED-0.034,LD0.1234\n"
            "SK,OP1,FP200,AR0.0000,ZE90.0000,SD10.0000,--STAKED\n"
            "SK,OP1,FP205,AR0.0000,ZE90.0000,SD10.0000,--AGAIN\n"
            "OE,ST120.000,OE0.000\n"
            "SK,OP1,FP201,AR0.0000,ZE90.0000,SD10.0000,--OFF\n"
            "SL,ST140.000,OD1,EL98.000,GD97.500,AS140.000,HH2.000,VH-0.500,HC3.000,VC-1.000,CF1,DS1.500000,"
            "OB2.000000\n"
            "SK,OP1,FP202,AR0.0000,ZE90.0000,SD10.0000,--SLOPEL\n"
            "SR,ST150.000,OD2,EL97.000,GD96.000,AS150.000,HH1.000,VH0.000,HC2.000,VC0.000,CF0,DS2.000000,"
            "OB3.000000,OL5.000\n"
            "GK,PN203,N 1.0000,E 2.0000,EL3.0000,--SLOPER\n"
            "CF,ST160.000,OD2,OL4.000,EL99.000,GD98.000\n"
            "OE,ST160.000,OE0.012\n"
            "SK,OP1,FP204,AR0.0000,ZE90.0000,SD10.0000,--LINE\n"
            // A road stake to a surface: the stake has no description of
            // its own, its design names the surface.
            "CF,ST170.000,OD1,OL2.000,EL12.6200,GD12.5000\n"
            "OE,ST170.000,OE0.000\n"
            "DE,PN,N 5050.000,E 1002.000,EL12.500,--Stake surface: EG 2\n"
            "SD,ND0.000,ED0.000,LD-0.120\n"
            "SK,OP1,FP206,AR0.0000,ZE90.0000,SD10.0000,--\n"
            // A station an overlapping equation gives twice, staked behind
            // it: the line names it with its side.
            "CF,ST3450.000B,OD1,OL3.000,EL244.9200,GD244.9200\n"
            "OE,ST3450.000B,OE0.000\n"
            "SK,OP1,FP207,AR0.0000,ZE90.0000,SD10.0000,--BACK\n"
            // A road that starts below 0: the station keeps its sign.
            "CF,ST-1145.000B,OD1,OL2.000,EL10.0000,GD9.5000\n"
            "OE,ST-1145.000B,OE0.000\n"
            "SK,OP1,FP208,AR0.0000,ZE90.0000,SD10.0000,--NEG\n";
        TempDir::write(p.dir.file("stakes.raw"), log);
        p.raw.SetFileName(W(p.dir.file("stakes.raw")));
        struct Case {
            int kind;
            const char* file;
            int columns;
            std::string text;
        };
        const Case cases[] = {
            {CTDSRaw::kPointReport, "point.csv", 10,
             "DESIGN,STAKED,CUT/FILL,DESIGN-N(y),DESIGN-E(x),DESIGN-z,N-DELTA,E-DELTA,DESIGN-DESC,STAKED-DESC\n"
             "100,200,0.123,5000.000,1000.000,100.000,0.012,-0.034,DESIGN,STAKED\n"
             ",205,0.000,0.000,0.000,0.000,0.000,0.000,,AGAIN\n"},
            {CTDSRaw::kLineReport, "line.csv", 7,
             "STATION,SIDE,OFFSET,CUT/FILL,ELEVATION,GRADE,DESC\n"
             "120.000,On line,0.000,0.000,0.000,0.000,OFF\n"
             "160.000,Left,3.988,0.000,99.000,98.000,LINE\n"
             "170.000,Right,2.000,-0.120,12.620,12.500,Stake surface: EG 2\n"
             "3450.000B,Right,3.000,0.000,244.920,244.920,BACK\n"
             "-1145.000B,Right,2.000,0.000,10.000,9.500,NEG\n"},
            {CTDSRaw::kCombinedReport, "combined.csv", 14,
             "STATION,SIDE,OFFSET,DESIGN,STAKED,DESIGN-N(y),DESIGN-E(x),DESIGN-z,ELEVATION,CUT/FILL,N-DELTA,"
             "E-DELTA,DESIGN-DESC,STAKED-DESC\n"
             ",,,100,200,5000.000,1000.000,100.000,0.000,0.123,0.012,-0.034,DESIGN,STAKED\n"
             ",,,,205,0.000,0.000,0.000,0.000,0.000,0.000,0.000,,AGAIN\n"
             "120.000,On line,0.000,,201,0.000,0.000,0.000,0.000,0.000,0.000,0.000,,OFF\n"
             "160.000,Left,3.988,,204,0.000,0.000,0.000,99.000,0.000,0.000,0.000,,LINE\n"
             "170.000,Right,2.000,,206,5050.000,1002.000,12.500,12.620,-0.120,0.000,0.000,Stake surface: EG 2,\n"
             "3450.000B,Right,3.000,,207,0.000,0.000,0.000,244.920,0.000,0.000,0.000,,BACK\n"
             "-1145.000B,Right,2.000,,208,0.000,0.000,0.000,10.000,0.000,0.000,0.000,,NEG\n"},
            {CTDSRaw::kSlopeReport, "slope.csv", 15,
             "STATION,SIDE,CUT/FILL,SLOPE,OFFSET,STAKED,ELEVATION,GRADE,ALIGN-STATION,H-HINGE,V-HINGE,H-CATCH,"
             "V-CATCH,BACKSLOPE,DESC\n"
             "140.000,Right,Fill,1.50:1,N/A,202,98.000,97.500,140.000,2.000,-0.500,3.000,-1.000,2.00:1,SLOPEL\n"
             "150.000,Left,On grade,2.00:1,5.000,203,97.000,96.000,150.000,1.000,0.000,2.000,0.000,3.00:1,"
             "SLOPER\n"},
            {CTDSRaw::kDeltaReport, "delta.csv", 10,
             "NAME,DESC,H-DELTA(Metres),V-DELTA(Metres),DESIGN-E(x),DESIGN-N(y),DESIGN-z,STAKED-E(x),STAKED-N(y),"
             "STAKED-z\n"
             "100,DESIGN,0.036,0.123,1000.000,5000.000,100.000,1000.0340,4999.9880,99.8766\n"
             ",,0.000,0.000,0.000,0.000,0.000,0.0000,0.0000,0.0000\n"},
        };
        for (const Case& c : cases) {
            const std::string out = p.dir.file(c.file);
            ASSERT_EQ(p.raw.ProcessFile(CTDSRaw::kCutSheet, W(out), c.kind), 1) << c.file;
            EXPECT_EQ(TempDir::read(out), c.text) << c.file;
            // Every line has the kind's columns for a CSV reader.
            const std::string command = "python3 -c \"import csv,sys; rows=list(csv.reader(open(sys.argv[1]))); "
                                        "sys.exit(0 if rows and all(len(r)==" +
                                        std::to_string(c.columns) + " for r in rows) else 1)\" " + out;
            if (std::system("python3 -c 'import csv' 2>/dev/null") == 0) {
                EXPECT_EQ(std::system(command.c_str()), 0) << c.file;
            }
        }
        // Nothing was stored; the log was only read.
        EXPECT_EQ(p.store.GetPointCount(), 0);
        EXPECT_EQ(TempDir::read(p.dir.file("stakes.raw")), log);
        // An output that cannot be made fails the run; the log is read all
        // the same.
        EXPECT_EQ(p.raw.ProcessFile(CTDSRaw::kCutSheet, W(p.dir.file("no/such/out.csv")), 1), 0);
        EXPECT_EQ(p.raw.GetPassCount(), 1);
    });
}

// A stake at grid coordinates of millions whose descriptions hold commas
// and quotes: the cut sheet quotes them, so a CSV reader finds every column
// in its place, and its staked coordinates are the stored staked point's
// (its records carry the design and the differences exactly).
TEST(RawReprocess, CutSheetsQuoteTextsAndGiveTheStakedPointBack)
{
    if (std::system("python3 -c 'import csv' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3 is not installed";
    with_project([](Project& p) {
        p.EmptyProject("Quoted.dbf");
        p.app.GetSurveyUtility()->SetLengthPrec(0, 3);
        const std::string path = p.dir.file("quoted.raw");
        p.raw.SetFileName(W(path));
        const Pnt station = Field(L"1", -1160000.0, -742000.0, 240.0, L"STN");
        const Pnt design = Field(L"D1", -1160653.063244, -742151.258731, 241.0871, L"fence, north side");
        const Pnt staked = Field(L"S1", -1160653.0755896, -742151.2488545, 241.05, L"kerb \"A\", left");
        p.raw.WriteStorePoint(station);
        p.raw.WriteDesignPoint(design);
        p.raw.WriteStakeDeltas(design, staked);
        p.raw.WriteStakeShot(station, &staked, Observation(10.0, 90.0, 100.0, 1.5));
        const char* reader =
            "python3 -c \"import csv,sys; [print('|'.join(r)) for r in csv.reader(open(sys.argv[1], "
            "encoding='cp1252'))]\" ";
        auto rows = [&](const std::string& out) {
            std::string text;
            FILE* f = popen((reader + out).c_str(), "r");
            char buffer[512];
            while (f && std::fgets(buffer, sizeof buffer, f))
                text += buffer;
            if (f)
                pclose(f);
            return text;
        };
        char expected[400];
        const std::string delta = p.dir.file("delta.csv");
        ASSERT_EQ(p.raw.ProcessFile(CTDSRaw::kCutSheet, W(delta), CTDSRaw::kDeltaReport), 1);
        std::snprintf(expected, sizeof expected, "D1|fence, north side|%.3f|%.3f|%.3f|%.3f|%.3f|%.4f|%.4f|%.4f\n",
                      std::hypot(design.northing - staked.northing, design.easting - staked.easting),
                      design.elevation - staked.elevation, design.easting, design.northing, design.elevation,
                      staked.easting, staked.northing, staked.elevation);
        EXPECT_NE(rows(delta).find(expected), std::string::npos) << expected << " in\n" << rows(delta);
        const std::string point = p.dir.file("point.csv");
        ASSERT_EQ(p.raw.ProcessFile(CTDSRaw::kCutSheet, W(point), CTDSRaw::kPointReport), 1);
        EXPECT_NE(rows(point).find("|fence, north side|kerb \"A\", left\n"), std::string::npos) << rows(point);
    });
}

// A log written before unset values were left empty carries -99999999 as
// a number: the cut sheet leaves those columns empty as well, and a value
// that rounds to zero is written without a sign.
TEST(RawReprocess, CutSheetLeavesUnsetValuesEmptyAndZeroUnsigned)
{
    with_project([](Project& p) {
        p.EmptyProject("Unset.dbf");
        p.app.GetSurveyUtility()->SetLengthPrec(0, 3);
        TempDir::write(p.dir.file("unset.raw"),
                       "DE,PN300,N -99999999.000,E -99999999.000,EL50.000,--SURFACE\n"
                       "SD,ND-99999999.000,ED-99999999.000,LD-0.0004\n"
                       "SK,OP1,FP301,AR0.0000,ZE90.0000,SD10.0000,--STAKE\n");
        p.raw.SetFileName(W(p.dir.file("unset.raw")));
        const std::string point = p.dir.file("point.csv"), delta = p.dir.file("delta.csv");
        const auto LinesOf = [](const std::string& text) {
            std::vector<std::string> out;
            std::istringstream in(text);
            for (std::string line; std::getline(in, line);)
                out.push_back(line);
            return out.empty() ? std::vector<std::string>{""} : out;
        };
        ASSERT_EQ(p.raw.ProcessFile(CTDSRaw::kCutSheet, W(point), CTDSRaw::kPointReport), 1);
        EXPECT_EQ(LinesOf(TempDir::read(point)).back(), "300,301,0.000,,,50.000,,,SURFACE,STAKE");
        ASSERT_EQ(p.raw.ProcessFile(CTDSRaw::kCutSheet, W(delta), CTDSRaw::kDeltaReport), 1);
        EXPECT_EQ(LinesOf(TempDir::read(delta)).back(), "300,SURFACE,,0.000,,,50.000,,,50.0004");
    });
}

// Mode 4: each GNSS point is converted again from its epoch, moved by its
// offset, and logged as an adjusted point that mode 3 then applies; a point
// whose epoch cannot be converted gets a note and the closing notice.
TEST(RawReprocess, GnssPointsComputedAgainUnderTheCoordinateSystem)
{
    with_project([](Project& p) {
        p.EmptyProject("Gnss.dbf");
        std::filesystem::create_directories(p.dir.file("mapping"));
        CGPSPosition* service = p.app.GetG2()->GetGPSPosition();
        service->SetMappingFolder(W(p.dir.file("mapping")));
        p.app.SetCoordSysName(L"UTM84-11N");
        p.app.SetGeoidName(L"Ellipsoidal");
        if (CLTParamDlg* localisation = p.app.GetLTParamDlg())
            localisation->ResetParameters();
        const std::string log =
            "MO,AD0,UN1,SF1.000000,EC0,EO0.0,AU0\n"
            "EP,TM12:00:00.0000,LA34.00000000000,LN-117.00000000000,HT100.0000,RN0.0100,RE0.0100,RV0.0200\n"
            "GO,PN9,AZ90.0000,ZE90.0000,SD10.0000,HI1.500,HR2.000,--\n"
            "GS,PN9,N 1.0000,E 2.0000,EL3.0000,--GPS\n"
            "EP,TM12:01:00.0000,LA95.00000000000,LN-117.00000000000,HT100.0000,RH0.0100,RV0.0200\n"
            "GS,PN10,N 4.0000,E 5.0000,EL6.0000,--LOST\n";
        const std::string path = p.dir.file("gnss.raw");
        TempDir::write(path, log);
        p.raw.SetFileName(W(path));
        ASSERT_EQ(p.raw.ProcessFile(CTDSRaw::kStoreOverwrite, CString(), 1), 1);
        ASSERT_NE(p.point(L"9"), nullptr);
        CString error;
        ASSERT_EQ(service->SetCoordSysAndGeoid(L"UTM84-11N", L"Ellipsoidal", error), 1);
        double n = 0.0, e = 0.0, z = 0.0;
        ASSERT_EQ(service->GeodeticToGrid(34.0, -117.0, 100.0, &n, &e, &z), 1);

        // The empty mapping folder is refused with the service's own message;
        // the system already in use converts, and the run goes on.
        p.ExpectNotice();
        p.ExpectNotice();
        ASSERT_EQ(p.raw.ProcessFile(CTDSRaw::kGnssRecompute, CString(), 1), 1);
        ASSERT_EQ(p.notices, 2);
        EXPECT_EQ(p.shown[1].Find(CString(CLoadStr(25727))), 0) << p.shown[1].ToUtf8();
        const std::vector<CString> lines = rawlog_test::ReadLog(W(path), 0);
        ASSERT_EQ(lines.size(), 8u);
        // 10 m east of the epoch, 0.5 lower (HI 1.5, HR 2.0).
        CString adjusted;
        adjusted.Format(L"AP,PN9,N %.4f,E %.4f,EL%.4f,--GPS", n, e + 10.0, z - 0.5);
        EXPECT_EQ(lines[6], adjusted);
        EXPECT_EQ(lines[7].Left(2), CString(L"--"));
        EXPECT_NE(lines[7].Find(L"10"), -1);
        // Nothing moved yet; mode 3 applies the adjusted record.
        EXPECT_DOUBLE_EQ(p.point(L"9")->getNorthing(), 1.0);
        ASSERT_EQ(p.raw.ProcessFile(CTDSRaw::kStoreOverwrite, CString(), 1), 1);
        EXPECT_NEAR(p.point(L"9")->getEasting(), e + 10.0, 1e-4);
        EXPECT_EQ(p.point(L"9")->getPntSurv(), 2);
        EXPECT_DOUBLE_EQ(p.point(L"10")->getNorthing(), 4.0);
    });
}


// The points the editor's map shows for a line and its setup's backsight.
TEST(RawReprocess, RecordPointsOfALine)
{
    with_project([](Project& p) {
        p.EmptyProject("Record.dbf");
        for (const Pnt& pnt : {Field(L"1", 0.0, 0.0, 0.0, L""), Field(L"2", 100.0, 0.0, 0.0, L""),
                               Field(L"3", 10.0, 10.0, 0.0, L"")}) {
            Pnt copy = pnt;
            ASSERT_EQ(p.store.StorePoint(&copy, 1, 0, 0, 0, 0, 1, 0, 0, 0), 1);
        }
        struct Case {
            const wchar_t* line;
            const wchar_t* backsightLine;
            int result;
            const wchar_t *station, *point, *foresight, *backsight;
        };
        const Case cases[] = {
            {L"SS,OP1,FP3,AR0.0000,ZE90.0000,SD1.0000,--", L"BK,OP1,BP2,BS90.0000,BC0.0000", 1, L"1", L"3", L"", L"2"},
            {L"TR,OP1,FP3,AR0.0000,ZE90.0000,SD1.0000,--", L"", 1, L"1", L"", L"3", L""},
            {L"TR,OP1,FP9,AR0.0000,ZE90.0000,SD1.0000,--", L"", 0, L"1", L"", L"", L""},
            {L"BK,OP1,BP0,BS0.0000,BC0.0000", L"", 1, L"1", L"", L"", L""},
            {L"BK,OP1,BP7,BS0.0000,BC0.0000", L"", 0, L"1", L"", L"", L""},
            {L"GS,PN3,N 1.0,E 1.0,EL1.0,--", L"", 1, L"", L"3", L"", L""},
            {L"OC,OP2,N 1.0,E 1.0,EL1.0,--", L"", 1, L"2", L"", L"", L""},
            {L"LS,HI1.000,HR1.000", L"", 0, L"", L"", L"", L""},
        };
        for (const Case& c : cases) {
            Pnt backsight, station, point, foresight;
            Shot azimuth;
            EXPECT_EQ(p.raw.GetRecordPoints(c.line, c.backsightLine, backsight, azimuth, station, point, foresight),
                      c.result)
                << CString(c.line).ToUtf8();
            EXPECT_EQ(station.GetIdTxt(), CString(c.station)) << CString(c.line).ToUtf8();
            EXPECT_EQ(point.GetIdTxt(), CString(c.point)) << CString(c.line).ToUtf8();
            EXPECT_EQ(foresight.GetIdTxt(), CString(c.foresight)) << CString(c.line).ToUtf8();
            EXPECT_EQ(backsight.GetIdTxt(), CString(c.backsight)) << CString(c.line).ToUtf8();
            if (CString(c.backsightLine).GetLength() > 0) {
                EXPECT_DOUBLE_EQ(azimuth.hz, 90.0);
            }
        }
    });
}

// The QVR33 export leaves the traverse and the localisation the log built;
// the next re-processing reads the log normally; the next point name.
TEST(RawReprocess, ExportRunsLeaveTheProjectStateAlone)
{
    with_project([](Project& p) {
        p.EmptyProject("State.dbf");
        TempDir::write(p.dir.file("state.raw"),
                       "SP,PN7,N 1.0000,E 2.0000,EL3.0000,--\n"
                       "HA,N 0.0000,E 0.0000,TH1.5000,TE0.0000,RT0.000000000,SC1.0000000000\n");
        p.raw.SetFileName(W(p.dir.file("state.raw")));
        ASSERT_EQ(p.raw.ProcessFile(CTDSRaw::kStoreOverwrite, CString(), 1), 1);
        EXPECT_DOUBLE_EQ(p.app.GetState()->calib.transN, 1.5);
        p.app.GetState()->trav.legCount = 4;
        ASSERT_EQ(p.raw.ProcessFile(CTDSRaw::kQVR33, W(p.dir.file("out.qvr")), 1), 1);
        EXPECT_DOUBLE_EQ(p.app.GetState()->calib.transN, 1.5);
        EXPECT_EQ(p.app.GetState()->trav.legCount, 4);
        Pnt moved = Field(L"7", 9.0, 9.0, 9.0, L"");
        ASSERT_EQ(p.store.StorePoint(&moved, 1, 0, 0, 0, 0, 1, 0, 0, 0), 1);
        ASSERT_EQ(p.raw.ProcessFile(CTDSRaw::kStoreOverwrite, CString(), 1), 1);
        EXPECT_DOUBLE_EQ(p.point(L"7")->getNorthing(), 1.0);

        // Numeric names: a name below the range's start hands the start on.
        CSetupManager* setup = p.app.GetSetupManager();
        p.app.m_alphaNumericIds = 0;
        p.app.m_pointIdMin = 1000;
        p.raw.SetNextPointName(L"FENCE");
        EXPECT_EQ(setup->GetNextPointId(), CString(L"1000"));
        p.raw.SetNextPointName(L"2000");
        EXPECT_EQ(setup->GetNextPointId(), CString(L"2000"));
        p.app.m_alphaNumericIds = 1;
        p.app.m_pointIdMin = 1;
    });
}

// Before an export the job's survey block is made again from the log: a
// setup per occupied station in log order, its orientation, its scans and
// the notes that time and describe them; a second reading gives the same
// block, not a doubled one.
TEST(RawReprocess, SurveyBlockRebuiltFromTheLog)
{
    with_project([](Project& p) {
        p.EmptyProject("Survey.dbf");
        TempDir::write(p.dir.file("survey.raw"),
                       "JB,NMSite Survey,DT03-15-2024,TM08:00:00\n"
                       "LS,HI1.5000,HR2.0000\n"
                       "SP,PN1,N 5000.0000,E 1000.0000,EL100.0000,--CP\n"
                       "SP,PN2,N 5100.0000,E 1000.0000,EL101.0000,--CP\n"
                       "--scan_time,DT03-15-2024,TM09:00:00,DT03-15-2024,TM09:05:00\n"
                       "SC,TY0,FIearly,NP-1,HS1.0,VS1.0\n"
                       "OC,OP1,N 5000.0000,E 1000.0000,EL100.0000,--\n"
                       "--setup_time,DT03-15-2024,TM10:20:30\n"
                       "BK,OP1,BP2,BS0.0000,BC0.0000\n"
                       "SC,TY1,FIscan1,NP-1,HS0.5,VS0.25\n"
                       "--scan_time,DT03-15-2024,TM10:21:00,DT03-15-2024,TM10:25:00\n"
                       "--scan_mode_rate,MO1,RA2\n"
                       "--scan_def_dir,HZ10.0,ZE80.0\n"
                       "--scan_def_dir,HZ20.0,ZE85.0\n"
                       "--scan_dist_filter,FL1,MN0.5,MX100.0\n"
                       "--an ordinary note\n"
                       "LS,HI1.6000,HR2.0000\n"
                       "OC,OP3,N 5200.0000,E 1000.0000,EL,--\n"
                       "BK,OP3,BP0,BS45.0000,BC0.0000\n"
                       "SC,TY3,FIscan2,NP-1,HS1.0,VS1.0\n");
        p.raw.SetFileName(W(p.dir.file("survey.raw")));
        ASSERT_EQ(p.raw.ProcessFile(CTDSRaw::kStoreOverwrite, CString(), 1), 1);
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run);
            ASSERT_EQ(p.raw.Reprocess(), 1);
            const CPelSurvey& survey = TheLXDoc().pelSurvey();
            EXPECT_EQ(survey.getName(), CString(L"Site Survey"));
            ASSERT_EQ(survey.getSetups().GetCount(), 2);
            auto* first = dynamic_cast<const CPelInstrumentSetup*>(survey.getSetups().GetAt(0));
            auto* second = dynamic_cast<const CPelInstrumentSetup*>(survey.getSetups().GetAt(1));
            ASSERT_TRUE(first && second);
            EXPECT_EQ(first->getId(), 1);
            EXPECT_EQ(first->getStationName(), CString(L"1"));
            EXPECT_DOUBLE_EQ(first->getInstrumentHeight(), 1.5);
            EXPECT_EQ(first->getTimeStamp(), CString(L"2024-03-15T10:20:30"));
            EXPECT_EQ(first->getSetupMethod(), CString(L"knownBacksight"));
            EXPECT_TRUE(first->isOriented());
            ASSERT_EQ(first->getScans().GetCount(), 1) << "a scan before any station belongs to none";
            const CPelScan* scan = first->getScans().GetAt(0);
            EXPECT_EQ(scan->getName(), CString(L"1_1"));
            EXPECT_EQ(scan->getState(), CString(L"scanned"));
            EXPECT_EQ(scan->getFileName(), CString(L"scan1"));
            EXPECT_EQ(scan->getDefinitionPointCount(), 2);
            EXPECT_FALSE(scan->getScanMode().IsEmpty());
            EXPECT_FALSE(scan->getScanRate().IsEmpty());

            EXPECT_EQ(second->getId(), 2);
            EXPECT_DOUBLE_EQ(second->getInstrumentHeight(), 1.6);
            EXPECT_EQ(second->getSetupMethod(), CString(L"setOrientation")) << "backsight 0 is no point";
            EXPECT_NEAR(second->getOrientationAzimuth(), 45.0, 1e-12);
            EXPECT_FALSE(second->getInstrumentPoint().hasValue_Elevation()) << "a station without elevation";
            EXPECT_DOUBLE_EQ(first->getInstrumentPoint().getElevation(), 100.0);
            ASSERT_EQ(second->getScans().GetCount(), 1);
            EXPECT_EQ(second->getScans().GetAt(0)->getName(), CString(L"2_1"));
        }
    });
}

// A log of many records whose names repeat, so that re-processing replaces,
// deletes and stores again; names and notes with characters beyond ASCII.
void WriteBusyLog(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("MO,AD0,UN1,SF1.000000,EC0,EO0.0,AU0\n", f);
    for (int i = 1; i < 3000; ++i) {
        const int name = i % 700 + 1;
        switch (i % 12) {
        case 0:
            std::fprintf(f, "--Checked backsight %d\n", i);
            break;
        case 1:
            std::fputs("LS,HI1.550,HR1.800\n", f);
            break;
        case 2:
            std::fprintf(f, "SS,OP1,FP%d,AR%d.1530,ZE89.5940,SD%d.1250,--FENCE\n", name, i % 360, 10 + i % 90);
            break;
        case 3:
            std::fprintf(f, "DP,PN%d\n", name + 7);
            break;
        case 4:
            // Windows-1252: "\xC4" is A with diaeresis, "\xE9" e with acute.
            std::fprintf(f, "SP,PN\xC4%d,N %.4f,E %.4f,EL%.3f,--Caf\xE9 %d\n", name % 50, 5000.0 - i * 0.5, 1000.0 + i,
                         -3.0 + (i % 7), i % 5);
            break;
        case 5:
            std::fprintf(f, "SP,PNA%d,N %.4f,E %.4f,EL0.0000,--\n", name % 90, 4000.0 + i * 0.125, -250.0 - i * 0.75);
            break;
        default:
            std::fprintf(f, "SP,PN%d,N %.4f,E %.4f,EL%.4f,--TOPO %d\n", name, 5000.0 + i * 0.01, 1000.0 + i * 0.02,
                         100.0 + (i % 100) * 0.1, i % 17);
            break;
        }
    }
    std::fclose(f);
}

// FNV-1a, 64 bits.
std::uint64_t Digest(std::uint64_t h, const std::string& bytes)
{
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// The stored bytes of the table with what depends on the clock blanked: the
// header's date of last change and each record's time stamp.
std::string TableBytesWithoutClock(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 32)
        return bytes;
    const auto u16 = [&](size_t at) {
        return static_cast<size_t>(static_cast<unsigned char>(bytes[at])) |
               static_cast<size_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
    };
    bytes[1] = bytes[2] = bytes[3] = 0;
    const size_t headerLen = u16(8);
    const size_t recordLen = u16(10);
    size_t stampAt = 0;
    size_t stampLen = 0;
    size_t offset = 1;
    for (size_t d = 32; d + 32 <= headerLen && bytes[d] != '\x0D'; d += 32) {
        const std::string name(bytes.c_str() + d);
        const size_t len = static_cast<unsigned char>(bytes[d + 16]);
        if (name == "TIMESTAMP") {
            stampAt = offset;
            stampLen = len;
        }
        offset += len;
    }
    EXPECT_GT(stampLen, 0u);
    for (size_t r = headerLen; recordLen > 0 && r + recordLen <= bytes.size(); r += recordLen)
        for (size_t i = 0; i < stampLen; ++i)
            bytes[r + stampAt + i] = '#';
    return bytes;
}

// What a re-processed log stores is fixed: the table's records, their field
// bytes, deletions and order, and the index file, are those this program has
// always written for the same log.
TEST(RawReprocess, ReprocessedTableIsStoredByteForByte)
{
    with_project([](Project& p) {
        const std::string log = p.dir.file("Busy.raw");
        WriteBusyLog(log);
        p.EmptyProject("Busy.dbf");
        ASSERT_EQ(p.raw.OpenAndProcess(W(log), CTDSRaw::kStoreOverwrite), 1);
        EXPECT_EQ(p.raw.GetSkippedLines(), 0) << p.raw.GetLastNotice().ToUtf8();
        CgPointsKV* group = p.store.GetPoints();
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(p.store.GetPointCount(), 770);
        ASSERT_NE(p.point(L"\u00C441"), nullptr);
        EXPECT_EQ(p.point(L"\u00C441")->getCode().ToUtf8(), "Caf\u00E9 0");
        // Every point the walk over the name index meets is the one of that
        // name, in name order.
        CCgPointDBKV* table = group->GetTable();
        int walked = 0;
        CString previous;
        for (int ok = table->RecFirst(); ok; ok = table->RecNext()) {
            CgPointKV record;
            table->RecToPoint(&record);
            CgPointKV* held = p.point(record.getName());
            ASSERT_NE(held, nullptr) << record.getName().ToUtf8();
            EXPECT_EQ(held->getEasting() == UNSET_VALUE ? 0.0 : held->getEasting(), record.getEasting());
            EXPECT_LT(table->CreatePaddedName(previous).ToAnsi(), table->CreatePaddedName(record.getName()).ToAnsi());
            previous = record.getName();
            ++walked;
        }
        EXPECT_EQ(walked, 770);
        p.store.ReleasePoints();

        std::uint64_t h = 14695981039346656037ull;
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(p.dir.path()))
            if (entry.path().extension() != ".raw")
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            std::string bytes;
            // The table's keys kept for its next open carry the time the
            // table was written: what they are is the index's own tests'.
            if (std::filesystem::path(name).extension() == ".kvk")
                continue;
            if (std::filesystem::path(name).extension() == ".dbf") {
                bytes = TableBytesWithoutClock(p.dir.file(name));
            } else {
                std::ifstream in(p.dir.file(name), std::ios::binary);
                bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
            h = Digest(Digest(h, name), bytes);
        }
        EXPECT_EQ(names, (std::vector<std::string>{"Busy.dbf", "Busy.kvk", "Busy.kvx"}));
        // The table as the re-processing wrote it before it was compacted
        // (hash 0x4767579c60dbe90c), without its 189 deleted records: the
        // same live records in the same order, the count 770.
        EXPECT_EQ(h, 0x5b5f25c0b0da6cbeull) << std::hex << h;
    });
}

// A long replay keeps its progress window painted with the share of the
// log read, and a tap on its Cancel stops the reading at once: the log is
// left byte for byte, the notice names the line, and the station setup read
// half-way is not kept to measure from. A reading that stores points
// offers no Cancel.
TEST(RawReprocess, ALongReplayShowsItsProgressAndStopsWhereCancelled)
{
    with_project([](Project& p) {
        std::string log = "MO,AD0,UN1,SF1.000000,EC0,EO0.0,AU0\n"
                          "SP,PN1,N 0.0000,E 0.0000,EL100.0000,--STN\n"
                          "SP,PN2,N 100.0000,E 0.0000,EL101.0000,--BS\n"
                          "LS,HI1.500,HR0.000\n"
                          "OC,OP1,N 0.0000,E 0.0000,EL100.0000,--STN\n"
                          "BK,OP1,BP2,BS0.0000,BC0.0000\n";
        // Long enough that no machine reads it between two looks of the
        // window at its input; the tap ends the reading long before the end.
        constexpr int kShots = 200000;
        for (int i = 0; i < kShots; ++i)
            log += "SS,OP1,FP" + std::to_string(1000 + i % 5000) + ",AR90.0000,ZE90.0000,SD10.0000,--\n";
        const std::string path = p.dir.file("long.raw");
        TempDir::write(path, log);
        p.EmptyProject("long.dbf");
        for (const wchar_t* id : {L"1", L"2"}) {
            Pnt stored = Field(id, 0.0, 0.0, 0.0, L"");
            ASSERT_EQ(p.store.StorePoint(&stored, 1, 0, 0, 0, 0, 1, 0, 0, 0), 1);
        }

        // The person at the screen: once the bar shows some of the log read,
        // a tap on Cancel, as the screen posts it.
        struct Watch {
            HWND window = nullptr;
            int barWhenTapped = -1;
            int paintsFirstSeen = -1;
            int paintsWhenTapped = 0;
            bool tapped = false;
        } watch;
        const CString title = CLoadStr(25721);
        kv::ui::InputSource person;
        person.poll = [&] {
            if (watch.tapped)
                return;
            const HWND h = FindWindow(nullptr, title);
            auto* progress = h ? dynamic_cast<CProgressWnd*>(CWnd::FromHandle(h)) : nullptr;
            if (!progress || !::IsWindowVisible(h))
                return;
            if (watch.paintsFirstSeen < 0)
                watch.paintsFirstSeen = p.session.canvas().paint_count(h);
            if (progress->GetPos() <= 0)
                return;
            const HWND cancel = GetDlgItem(h, IDCANCEL);
            ASSERT_NE(cancel, nullptr);
            EXPECT_TRUE(::IsWindowVisible(cancel));
            RECT r{};
            GetWindowRect(cancel, &r);
            const POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
            watch.window = h;
            watch.barWhenTapped = progress->GetPos();
            watch.paintsWhenTapped = p.session.canvas().paint_count(h);
            watch.tapped = true;
            kv::ui::post_mouse_input(WM_LBUTTONDOWN, MK_LBUTTON, at);
            kv::ui::post_mouse_input(WM_LBUTTONUP, 0, at);
        };
        kv::ui::set_input_source(person);
        struct Remove {
            ~Remove() { kv::ui::set_input_source({}); }
        } remove;
        p.ExpectNotice();
        ASSERT_EQ(p.raw.OpenAndProcess(W(path), CTDSRaw::kReplay), 1);

        ASSERT_TRUE(watch.tapped) << "the window never showed any of the log read";
        EXPECT_GT(watch.barWhenTapped, 0);
        EXPECT_LT(watch.barWhenTapped, 100);
        EXPECT_GT(watch.paintsWhenTapped, watch.paintsFirstSeen) << "the bar moved but was not painted";
        EXPECT_FALSE(::IsWindow(watch.window)) << "the progress window outlived its reading";
        const long stopped = p.raw.GetStoppedAtLine();
        EXPECT_GT(stopped, 0);
        EXPECT_LT(stopped, kShots);
        ASSERT_EQ(p.notices, 1);
        EXPECT_NE(p.shown.front().Find(CString::FromUtf8(std::to_string(stopped))), -1) << p.shown.front().ToUtf8();
        EXPECT_EQ(p.app.GetSetupManager()->GetOrientate()->stationPoint, nullptr);
        std::ifstream in(path, std::ios::binary);
        const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(after == log) << "the log changed";

        EXPECT_FALSE(CTDSRaw::CanCancel(CTDSRaw::kStoreOverwrite));
        EXPECT_FALSE(CTDSRaw::CanCancel(CTDSRaw::kStoreKeep));
        EXPECT_FALSE(CTDSRaw::CanCancel(CTDSRaw::kEditor));
        EXPECT_TRUE(CTDSRaw::CanCancel(CTDSRaw::kReplay));
    });
}

}  // namespace

namespace {

// The header's record count and the file's size against the records a
// table of that many live records takes, read from the format's own header
// fields (header length at byte 8, record length at byte 10).
struct TableSize {
    long long bytes = 0;
    long records = 0;
    long long liveBytes(long live) const { return header + static_cast<long long>(live) * length + 1; }
    long long header = 0, length = 0;
};

TableSize table_size(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TableSize t;
    t.bytes = static_cast<long long>(b.size());
    if (b.size() < 32)
        return t;
    auto byte = [&](size_t at) { return static_cast<long long>(static_cast<unsigned char>(b[at])); };
    t.records = static_cast<long>(byte(4) | byte(5) << 8 | byte(6) << 16 | byte(7) << 24);
    t.header = byte(8) | byte(9) << 8;
    t.length = byte(10) | byte(11) << 8;
    return t;
}

}  // namespace

// A log whose points were deleted and stored again, and moved, rewrites
// records at every re-processing: ten of them leave the table the size of
// its live records, with no deleted record kept.
TEST(RawReprocess, TenReprocessingsLeaveTheTableTheSizeOfItsLiveRecords)
{
    with_project([](auto& p) {
        const std::string log = p.dir.file("Grow.raw");
        {
            CTDSRaw w;
            w.SetFileName(W(log));
            w.WriteModeRecord(0, 1, 8, 1.0, 0);
            // Seven-digit northings of a state-plane grid in feet.
            for (int i = 1; i <= 120; ++i)
                w.WriteStorePoint(Field(std::to_wstring(i).c_str(), 1312000.0 + i, 2456000.0 - i, 100.0, L"TOPO"));
            for (int i = 1; i <= 40; ++i) {
                w.WriteDeletePoint(std::to_wstring(i).c_str());
                if (i % 2 == 0)
                    w.WriteStorePoint(Field(std::to_wstring(i).c_str(), 1313000.0 + i, 2455000.0 - i, 101.0, L"AGAIN"));
            }
            for (int i = 100; i <= 110; ++i)
                w.WriteAdjustedPoint(Field(std::to_wstring(i).c_str(), 1312000.5 + i, 2456000.5 - i, 100.0, L"TOPO"));
        }
        // 120 stored, 40 deleted, 20 of them stored again.
        constexpr long kLive = 100;
        p.EmptyProject("Grow.dbf");
        for (int run = 1; run <= 10; ++run) {
            SCOPED_TRACE(run);
            ASSERT_EQ(p.raw.OpenAndProcess(W(log), CTDSRaw::kStoreOverwrite), 1);
            ASSERT_EQ(p.store.GetPointCount(), kLive);
            const TableSize t = table_size(p.dir.file("Grow.dbf"));
            EXPECT_EQ(t.records, kLive);
            EXPECT_EQ(t.bytes, t.liveBytes(kLive));
            EXPECT_EQ(p.store.GetPoints()->GetDeletedRecordCount(), 0);
        }
        // Every point is found by its name in the compacted table.
        ASSERT_NE(p.point(L"2"), nullptr);
        EXPECT_DOUBLE_EQ(p.point(L"2")->getNorthing(), 1313002.0);
        EXPECT_EQ(p.point(L"1"), nullptr);
        EXPECT_DOUBLE_EQ(p.point(L"105")->getNorthing(), 1312105.5);
        CCgPointDBKV* table = p.store.GetPoints()->GetTable();
        ASSERT_EQ(table->RecFind(L"120"), 1);
        CgPointKV record;
        table->RecToPoint(&record);
        EXPECT_DOUBLE_EQ(record.getNorthing(), 1312120.0);
    });
}
