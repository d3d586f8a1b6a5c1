// Every record writer of the raw-data log against the exact lines it must
// give, with a fixed clock, driver and units, in degree, gon and radian
// projects and in feet; each golden line also goes through the enciphered
// form and back.
#include <functional>
#include <sstream>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <random>

#include "../core/StartedApp.h"
#include "../../nvtools/support/TempDir.h"
#include "../../support/SmallDisk.h"
#include "RawLogTesting.h"
#include "app/coordsys/CtrlPnt.h"
#include "app/core/SurveyUtility.h"
#include "app/gnss/G2.h"
#include "app/gnss/G2Antenna.h"
#include "app/gnss/G2Data.h"
#include "app/mainframe/Prompt.h"
#include "app/rawdata/RawToolbar.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/ScanParameters.h"
#include "app/setup/SetupManager.h"
#include "app/setup/TargetCollection.h"
#include "app/totalstation/T2.h"
#include "compute/StatusRecords.h"
#include "ui/CLoadStr.h"
#include "app/project/CgPointKV.h"

using kv::ui::test::WindowDriver;

namespace {

using rawlog_test::Field;
using rawlog_test::W;

// The full-disk case mounts its small file system in a namespace of this
// program's own, entered before anything else runs.
const kvtest::PrivateMounts kPrivateMounts;

// Angles go in as decimal degrees whatever unit the project uses, and the writers convert them:
// 90.0 comes out as 90.00000 in a degree project and 100.00000 in a gon one. The distance and the
// target height are already in the project's length unit and are written unconverted, so 82.0 in a
// feet project gives SD82.0000.
Shot Obs(double hz, double zenith, double sd, double ht)
{
    Shot s;
    s.hz = hz;
    s.zenith = zenith;
    s.slopeDist = sd;
    s.targetHt = ht;
    return s;
}

// 3 September 2014, 14:05:09.
bool FixedClock(std::tm& t)
{
    // Clearing the whole struct first leaves the fields not set below, such as the daylight flag
    // and the weekday, at zero instead of whatever the caller's struct held.
    t = std::tm{};
    // std::tm counts years from 1900 and months from 0, so 114 is 2014 and 8 is September; the log
    // then shows DT09-03-2014.
    t.tm_year = 114;
    t.tm_mon = 8;
    t.tm_mday = 3;
    t.tm_hour = 14;
    t.tm_min = 5;
    t.tm_sec = 9;
    return true;
}

// Gives each test a started application, a temporary folder and a log writer with a fixed clock.
// The units, the setup and the driver belong to the application, not to the writer, so a test that
// changes them through util, t2 or the setup manager works on state that every writer in that test
// shares.
struct RawLogWriters : ::testing::Test {
    RawLogWriters() : run(folder)
    {
        kvtest::drain_messages();
        util = run.app->GetSurveyUtility();
        t2 = run.app->GetT2();
    }
    ~RawLogWriters() override
    {
        // Tests point the application's setup at points on their own stack, which are gone by the
        // time this destructor runs. The setup is cleared here as well as in the tests, while run,
        // a member destroyed after this body, still keeps the application alive.
        if (CSetupManager* setup = run.app->GetSetupManager())
            setup->GetOrientate()->Clear();
    }
    // Runs before the destructor, with the session still there. A test that registers an answer
    // for a prompt which then never appears fails here, so a missing prompt is noticed even where
    // the test does not count prompts.
    void TearDown() override { EXPECT_EQ(run.session.pending_handlers(), 0u); }

    // A fresh log in the given units; the driver holds an instrument height
    // of 1.55 metres.
    CTDSRaw& Fresh(int angleUnit, int lengthUnit)
    {
        util->SetAngleUnit(0, angleUnit);
        util->SetLengthUnit(0, lengthUnit);
        // Whatever the setter's name suggests, this is the value the records carry as HI: 1.55
        // gives HI1.550 in a metre project. It is held in metres even in a feet project, where the
        // writer converts it.
        t2->SetTargetHeight(1.55, 4);
        // A new writer, not a reused one, because the writer remembers the last heights, prism
        // note and antenna and leaves out repeats. With the old memory, a case that expects an LS
        // line could lose it when the case before ended on the same heights.
        raw = std::make_unique<CTDSRaw>();
        raw->SetClock(&FixedClock);
        raw->SetFileName(W(dir.file("Job1.raw")));
        // Naming the log does not create it; the file appears with the first record. The writer
        // before this one is already destroyed, so what is removed here is only its finished file,
        // and the next record starts an empty log.
        std::filesystem::remove(dir.file("Job1.raw"));
        return *raw;
    }
    // Reads the bytes on disk, not the writer's view of them. During a bulk run the gathered
    // records may not be there yet, so a test has to turn the automatic flush back on or close the
    // log before it calls this.
    std::string Text() const { return TempDir::read(dir.file("Job1.raw")); }

    // Must stay ahead of run: members are built in the order they are declared, and run's
    // constructor takes this folder.
    kvtest::ProgramFolder folder;
    kvtest::StartedApp run;
    TempDir dir;
    CSurveyUtility* util = nullptr;
    T2* t2 = nullptr;
    // Declared last so that it is destroyed first, while the temporary folder and the application
    // it writes for still exist.
    std::unique_ptr<CTDSRaw> raw;
};

// In a degree project the log packs degrees, minutes and seconds into one number, so 90.25 degrees
// is written 90.15000 and 359.5 is written 359.30000. The golden lines therefore look different
// from the decimal degrees passed in.
constexpr int kDegrees = 8;
constexpr int kRadians = 11;
constexpr int kGon = 12;
constexpr int kMetres = 1;
constexpr int kFeet = 2;

// One row of the golden table. The function gets a fresh log in the row's units and a default
// TscStat, and the text is the entire file it must leave, so an extra record fails the row just as
// a missing one does.
struct WriterCase {
    const char* name;
    int angleUnit;
    int lengthUnit;
    // The TscStat is for the rows that test the measure-mode records and the adjustments; the
    // other rows ignore it.
    std::function<void(CTDSRaw&, TscStat&)> write;
    // Used twice: compared byte for byte with the plain log, then split at its line ends and sent
    // through the enciphered form. Each record, the last included, must end in a newline.
    const char* lines;
};

// Field takes the id, northing, easting, elevation and description in that order. The backsight
// below lies 100 due north of this station, and both carry the description CP, which shows up in
// the records that copy a point's description.
const Pnt kStation = Field(L"1", 5000.0, 1000.0, 100.0, L"CP");
const Pnt kBacksight = Field(L"2", 5100.0, 1000.0, 101.5, L"CP");

// Rows do not affect each other, because the log, the units and the TscStat are set anew for each.
// Inside a row the calls share one writer, so their order matters: a record may be missing because
// an earlier call already wrote the same heights.
const WriterCase kCases[] = {
    {"job header with the program's note, mode records, a clock that gives nothing", kDegrees, kMetres,
     [](CTDSRaw& r, TscStat&) {
         // The argument 1 puts the comment line with the program's name and ISO date ahead of the
         // JB record; the call with 0 at the end of this row writes the JB record alone.
         r.WriteJobHeader(1);
         // The record has its own unit codes, not those of the constants: kFeet comes out as UN0
         // and kMetres as UN1, kRadians as AU2 and kDegrees as AU0. The azimuth argument is mapped
         // too: 7 gives AD0, while 2 gives AD2.
         r.WriteModeRecord(7, kFeet, kRadians, 0.9996, 0);
         r.WriteModeRecord(2, kMetres, kDegrees, 1.0, 1);
         // A clock that returns false does not stop the record. Each part of the date and time is
         // written as -1, and since the date's parts are joined by hyphens this reads DT-1--1--1.
         r.SetClock([](std::tm&) { return false; });
         r.WriteJobHeader(0);
     },
     "--Kestrova v 7.1.11.2 (2014-09-03)\nJB,NM,DT09-03-2014,TM14:05:09\n"
     "MO,AD0,UN0,SF0.999600,EC0,EO0.0,AU2\nMO,AD2,UN1,SF1.000000,EC1,EO0.0,AU0\n"
     "JB,NM,DT-1--1--1,TM-1:-1:-1\n"},
    {"heights change by more than 0.0001 or are forced, and are written as set", kDegrees, kMetres,
     [](CTDSRaw& r, TscStat&) {
         r.WriteHeights(1.5, 1.8, 0);
         // Compared with the 1.5 last written, 1.5001 is not more than 0.0001 away, so nothing is
         // written. The next call moves the other height from 1.8 to 1.8002, which is over the
         // limit and gives a line. It shows HR1.8002 and not 1.800, because a height gets more
         // than three decimals when three would not read back as the same value.
         r.WriteHeights(1.5001, 1.8, 0);
         r.WriteHeights(1.5, 1.8002, 0);
         // Same heights as the line before, written again only because the last argument forces
         // it.
         r.WriteHeights(1.5, 1.8002, 1);
     },
     "LS,HI1.500,HR1.800\nLS,HI1.500,HR1.8002\nLS,HI1.500,HR1.8002\n"},
    {"setup with a backsight", kDegrees, kMetres,
     [](CTDSRaw& r, TscStat&) { r.WriteSetup(&kStation, &kBacksight, 0.0, Obs(359.5, 90.25, 100.0, 1.8), 0); },
     "OC,OP1,N 5000.0000,E 1000.0000,EL100.0000,--CP\n"
     "--setup_time,DT09-03-2014,TM14:05:09\n"
     "BK,OP1,BP2,BS0.00000,BC359.30000\n"
     "BR,OP1,BP2,AR359.30000,ZE90.15000,SD100.0000\n"},
    {"setup without a backsight writes BP0; backsight only writes BK", kDegrees, kMetres,
     [](CTDSRaw& r, TscStat&) {
         // A backsight without an id counts as no backsight: the two calls that follow, one with
         // null and one with this point, must give the same line with BP0.
         Pnt unnamed = kBacksight;
         unnamed.SetIdTxt(L"");
         // The last argument 1 reduces the setup to its BK record, leaving out the OC record, the
         // time note and the BR record that the full form in the row above has.
         r.WriteSetup(&kStation, nullptr, 45.5, Obs(10.0, 90.0, 50.0, 1.5), 1);
         r.WriteSetup(&kStation, &unnamed, 45.5, Obs(10.0, 90.0, 50.0, 1.5), 1);
         // Without a station nothing is written at all, even though a backsight is given; the
         // golden text holds only the lines of the two calls before.
         r.WriteSetup(nullptr, &kBacksight, 45.5, Obs(10.0, 90.0, 50.0, 1.5), 0);
     },
     "BK,OP1,BP0,BS45.30000,BC10.00000\nBK,OP1,BP0,BS45.30000,BC10.00000\n"},
    {"a job record before each point with the time stamps on", kDegrees, kMetres,
     [](CTDSRaw& r, TscStat&) {
         r.SetTimeStamp(1);
         // The unset elevation becomes an empty EL field. The field keeps its place, so the
         // description is still the sixth one when the record is read back by index.
         r.WriteStorePoint(Field(L"7", 1.0, 2.0, UNSET_VALUE, L"IP"));
         // The comma in the description is written as it stands. That works because the
         // description is the last field of the record, and the reader takes everything after its
         // marker.
         r.WriteStorePoint(Field(L"8", 1.0, 2.0, 3.0, L"fence, north side"));
         // From here on no JB record precedes the points; the golden text shows the AP, DP and SP
         // lines that follow directly after one another.
         r.SetTimeStamp(0);
         r.WriteAdjustedPoint(Field(L"8", 1.5, 2.5, 3.0, L"<No Description>"));
         r.WriteDeletePoint(L"7");
         CgPointKV job;
         job.setName(L"9");
         job.setCode(L"<No Description>");
         job.setNorthing(10.0);
         job.setEasting(20.0);
         job.setElevation(30.0);
         r.WriteStoreCgPoint(&job);
         // A null point writes nothing and leaves the log as it was.
         r.WriteStoreCgPoint(nullptr);
     },
     "JB,NM,DT09-03-2014,TM14:05:09\nSP,PN7,N 1.0000,E 2.0000,EL,--IP\n"
     "JB,NM,DT09-03-2014,TM14:05:09\nSP,PN8,N 1.0000,E 2.0000,EL3.0000,--fence, north side\n"
     "AP,PN8,N 1.5000,E 2.5000,EL3.0000,--\nDP,PN7\nSP,PN9,N 10.0000,E 20.0000,EL30.0000,--\n"},
    {"side shots write heights only when they change", kDegrees, kMetres,
     [](CTDSRaw& r, TscStat&) {
         // HI comes from the driver, 1.55, and HR from the shot. The first shot writes both, the
         // second has the same pair and writes none, and the third, at 1.81, writes them again.
         // The angle 123.456789 is 123 degrees, 27 minutes and 24.4404 seconds, so it becomes
         // 123.27244404, with more than five decimals so that it reads back.
         r.WriteSideShot(kStation, Field(L"10", 1.0, 2.0, 3.0, L"<No Description>"), Obs(123.456789, 91.0, 25.1234, 1.8));
         r.WriteSideShot(kStation, Field(L"11", 1.0, 2.0, 3.0, L"TREE"), Obs(0.5, 89.0, 30.0, 1.8));
         r.WriteSideShot(kStation, Field(L"12", 1.0, 2.0, 3.0, L"TREE"), Obs(0.5, 89.0, 30.0, 1.81));
     },
     "LS,HI1.550,HR1.800\nSS,OP1,FP10,AR123.27244404,ZE91.00000,SD25.1234,--\n"
     "SS,OP1,FP11,AR0.30000,ZE89.00000,SD30.0000,--TREE\n"
     "LS,HI1.550,HR1.810\nSS,OP1,FP12,AR0.30000,ZE89.00000,SD30.0000,--TREE\n"},
    {"traverse shot without heights; resection and azimuth observations", kDegrees, kMetres,
     [](CTDSRaw& r, TscStat&) {
         // With 0 as the last argument the heights are left out, although none have been written
         // to this log yet; the same shot with 1 brings the LS line in front of its TR record.
         r.WriteTraverseShot(kStation, Field(L"20", 1.0, 2.0, 3.0, L"TRAV"), Obs(90.0, 90.0, 100.0, 1.7), 0);
         r.WriteTraverseShot(kStation, Field(L"21", 1.0, 2.0, 3.0, L"TRAV"), Obs(90.0, 90.0, 100.0, 1.7), 1);
         // An unset distance drops both the zenith and the distance, leaving a direction-only
         // record. The next call has a distance and so gets all three fields.
         r.WriteResectionObs(L"5", Obs(12.5, 90.0, UNSET_VALUE, 0.0));
         r.WriteResectionObs(L"6", Obs(12.5, 90.0, 44.4444, 0.0));
         r.WriteAzimuthObs(kStation, Field(L"30", 1.0, 2.0, 3.0, L"<No Description>"), Obs(270.0, 90.0, 12.0, 0.0));
     },
     "TR,OP1,FP20,AR90.00000,ZE90.00000,SD100.0000,--TRAV\n"
     "LS,HI1.550,HR1.700\nTR,OP1,FP21,AR90.00000,ZE90.00000,SD100.0000,--TRAV\n"
     "RS,PN5,CR12.30000\nRS,PN6,CR12.30000,ZE90.00000,SD44.4444\n"
     "OB,OP1,FP30,AZ270.00000,ZE90.00000,SD12.0000,--\n"},
    {"readings of multiple sets and a remote elevation", kDegrees, kMetres,
     [](CTDSRaw& r, TscStat&) {
         // Unlike the resection record, this one keeps its SD field and leaves it empty when the
         // distance is unset. HR stands in the record itself, so no LS line is written for these
         // readings.
         r.WriteRoundBacksight(kStation, nullptr, Obs(0.0, 90.0, UNSET_VALUE, 1.5));
         r.WriteRoundBacksight(kStation, &kBacksight, Obs(0.0, 90.0, 100.0, 1.5));
         r.WriteRoundForesight(kStation, Field(L"3", 1.0, 2.0, 3.0, L"FS"), Obs(180.0, 270.0, 55.5, 1.6));
         // The elevation is rounded to three decimals, FE98.765 from 98.7654; it does not gain
         // decimals the way the heights do.
         r.WriteRemoteElevation(kStation, Obs(0.0, 85.0, 20.0, 0.0), 98.7654);
     },
     "RB,OP1,BP0,AR0.00000,ZE90.00000,SD,HR1.500,--\n"
     "RB,OP1,BP2,AR0.00000,ZE90.00000,SD100.0000,HR1.500,--CP\n"
     "RF,OP1,FP3,AR180.00000,ZE270.00000,SD55.5000,HR1.600,--FS\n"
     "RE,OP1,FE98.765,ZE85.00000,SD20.0000,--Remote elev\n"},
    {"stake shots with and without a stored point", kDegrees, kMetres,
     [](CTDSRaw& r, TscStat&) {
         const Pnt stored = Field(L"40", 1.0, 2.0, 3.0, L"STK");
         r.WriteStakeShot(kStation, &stored, Obs(15.0, 90.0, 10.0, 2.0));
         // With no stored point the FP field and the description are empty, but the record is
         // still written. There is no second LS line, as the heights are the same as for the shot
         // before.
         r.WriteStakeShot(kStation, nullptr, Obs(15.0, 90.0, 10.0, 2.0));
     },
     "LS,HI1.550,HR2.000\nSK,OP1,FP40,AR15.00000,ZE90.00000,SD10.0000,--STK\n"
     "SK,OP1,FP,AR15.00000,ZE90.00000,SD10.0000,--\n"},
    {"offset modes 2006, 2007, 2008 and the staked line of 2009", kDegrees, kMetres,
     [](CTDSRaw& r, TscStat& s) {
         s.offsetShot = Obs(10.0, 90.0, 20.0, 0.0);
         s.rightAngleOffset = 90.0;
         s.vertAngleOffset = 85.5;
         s.horizDistanceOffset = 1.25;
         s.leftRightOffset = -0.5;
         s.elevOffset = 0.1;
         s.pntA.SetIdTxt(L"A1");
         s.pntB.SetIdTxt(L"B1");
         // Mode 2003 adds no lines. Modes 2006 to 2008 each start with the observed shot and then
         // give their offsets, while 2009 writes only a comment naming the two points of the line.
         for (int mode : {2003, 2006, 2007, 2008, 2009}) {
             s.measureMode = mode;
             r.WriteMeasureModeRecords(s);
         }
     },
     "OF,AR10.00000,ZE90.00000,SD20.0000\nOF,OL90.00000,--Right Angle Offset\n"
     "OF,AR10.00000,ZE90.00000,SD20.0000\nOF,ZE85.30000,--Vert Angle Offset\n"
     "OF,AR10.00000,ZE90.00000,SD20.0000\nOF,HD1.2500,--Horizontal Distance Offset\n"
     "OF,LR-0.5000,--Left / Right Offset\nOF,VD0.1000,--Elevation Offset\n"
     "--VS,PAA1,PBB1\n"},
    {"point and offset stakes, 2011 and 2013", kDegrees, kMetres,
     [](CTDSRaw& r, TscStat& s) {
         s.stake.designPnt = Field(L"D1", 5000.0, 1000.0, 100.0, L"DES");
         // The staked elevation is unset, so no height difference can be formed and LD stays
         // empty. Once it is set to 100.25 below, the same design elevation of 100.0 gives
         // LD-0.250, again the design less the staked value.
         s.stake.stakedPnt = Field(L"S1", 4999.9, 1000.2, UNSET_VALUE, L"");
         s.measureMode = 2011;
         r.WriteMeasureModeRecords(s);
         s.stake.stakedPnt.elevation = 100.25;
         s.stake.station = 1234.5;
         s.stake.offsetDir = 2;
         s.stake.offset = 3.5;
         s.stake.offsetElev = 99.5;
         // Mode 2013 puts the station records CF and OE in front of the DE and SD pair that mode
         // 2011 writes alone. In CF, EL is the staked point's elevation and GD the design's.
         s.measureMode = 2013;
         r.WriteMeasureModeRecords(s);
     },
     // The differences are the design's less the staked point's, exact
     // (Python's repr of 5000.0 - 4999.9 and of 1000.0 - 1000.2): the cut
     // sheet gives the staked point back from them.
     "DE,PND1,N 5000.000,E 1000.000,EL100.000,--DES\nSD,ND0.1000000000003638,ED-0.20000000000004547,LD\n"
     "CF,ST1234.500,OD2,OL3.500,EL100.2500,GD100.0000\nOE,ST1234.500,OE99.500\n"
     "DE,PND1,N 5000.000,E 1000.000,EL100.000,--DES\nSD,ND0.1000000000003638,ED-0.20000000000004547,LD-0.250\n"},
    {"slope stakes: 2014 left with offset 0, right with 2.5", kDegrees, kMetres,
     [](CTDSRaw& r, TscStat& s) {
         s.measureMode = 2014;
         StakeStat& k = s.stake;
         // With no design coordinates the DE fields are empty, and so are all the differences in
         // SD: an unset value must not be subtracted as if it were a number.
         k.designPnt = Field(L"D2", UNSET_VALUE, UNSET_VALUE, UNSET_VALUE, L"<No Description>");
         k.stakedPnt = Field(L"S2", 10.0, 20.0, 30.0, L"");
         k.station = 100.0;
         k.offsetDir = 1;
         k.el = 30.0;
         k.gd = 29.5;
         k.as = 1.0;
         k.hh = 2.0;
         k.vh = 3.0;
         k.hc = 4.0;
         k.vc = 5.0;
         k.cf = 1;
         k.ds = 0.5;
         k.ob = 0.25;
         // Offset zero selects the SL record, which has no OL field and is not followed by DE and
         // SD. The same call with 2.5 gives SR with OL2.500 and then the two design records, so
         // the two calls together write four lines, not six.
         k.offset = 0.0;
         r.WriteMeasureModeRecords(s);
         k.offset = 2.5;
         r.WriteMeasureModeRecords(s);
     },
     "SL,ST100.000,OD1,EL30.000,GD29.500,AS1.000,HH2.000,VH3.000,HC4.000,VC5.000,CF1,DS0.500000,OB0.250000\n"
     "SR,ST100.000,OD1,EL30.000,GD29.500,AS1.000,HH2.000,VH3.000,HC4.000,VC5.000,CF1,DS0.500000,OB0.250000,"
     "OL2.500\n"
     "DE,PND2,N ,E ,EL,--\nSD,ND,ED,LD\n"},
    // Stations an overlapping equation gives twice carry their side's letter
    // after the number; the number itself reads as ever.
    {"stakes at a station read twice, back and ahead", kDegrees, kMetres,
     [](CTDSRaw& r, TscStat& s) {
         s.stake.designPnt = Field(L"", 5612345.678, 512345.678, 244.92, L"");
         // At a northing of millions, neighbouring doubles lie about a billionth apart, so the
         // difference of these two is 0.00800000037997961 and not 0.008. The record carries the
         // exact difference, so that the staked coordinate can be worked back from it.
         s.stake.stakedPnt = Field(L"S3", 5612345.670, 512345.690, 244.92, L"");
         s.stake.station = 3450.0;
         // Side 1 adds the letter B and side 2, further down, the letter A, right behind the
         // station's three decimals. A side left at its default adds nothing, as the row of modes
         // 2011 and 2013 shows.
         s.stake.stationSide = 1;
         s.stake.offsetDir = 1;
         s.stake.offset = 3.0;
         // Zero is a real elevation here, not a missing one, so it is written as OE0.000 and not
         // as an empty field.
         s.stake.offsetElev = 0.0;
         s.measureMode = 2013;
         r.WriteMeasureModeRecords(s);
         s.stake.stationSide = 2;
         s.stake.offsetDir = 2;
         // The slope values were never set in this row and are written as zeros from the default
         // TscStat. The offset of 3.0 is still in place from above, which selects the SR form.
         s.measureMode = 2014;
         r.WriteMeasureModeRecords(s);
     },
     "CF,ST3450.000B,OD1,OL3.000,EL244.9200,GD244.9200\nOE,ST3450.000B,OE0.000\n"
     "DE,PN,N 5612345.678,E 512345.678,EL244.920,--\nSD,ND0.00800000037997961,ED-0.011999999987892807,LD0.000\n"
     "SR,ST3450.000A,OD2,EL0.000,GD0.000,AS0.000,HH0.000,VH0.000,HC0.000,VC0.000,CF0,DS0.000000,OB0.000000,"
     "OL3.000\n"
     "DE,PN,N 5612345.678,E 512345.678,EL244.920,--\nSD,ND0.00800000037997961,ED-0.011999999987892807,LD0.000\n"},
    {"GNSS epoch, baseline, covariance, offset and points", kDegrees, kMetres,
     [](CTDSRaw& r, TscStat&) {
         const Pnt p = Field(L"G1", 5000.0, 1000.0, 100.0, L"<No Description>");
         // The time is one number read as hours, minutes and seconds: 120503.25 is 12:05:03.25.
         // With the precision setting as it starts, north and east deviations stand apart as RN
         // and RE; after SetEpochPrecision(0) a single RH0.0150 replaces them, the larger of 0.012
         // and 0.015.
         r.WriteEpoch(120503.25, 45.123456789012, -75.5, 80.1234, 0.012, 0.015, 0.03, 1.2, 1.8, 3);
         r.SetEpochPrecision(0);
         r.WriteEpoch(120503.25, 45.123456789012, -75.5, 80.1234, 0.012, 0.015, 0.03, 1.2, 1.8, 3);
         // A baseline whose three components are all zero writes no record. The covariance with
         // all zeros and the offset with a zero distance below behave the same way, so each of
         // those pairs of calls gives one line.
         r.WriteBaseline(p, 0.0, 0.0, 0.0, 0.01, 0.02, 0.03, 3);
         r.WriteBaseline(p, 100.0, -50.25, 3.5, 0.01, 0.02, 0.03, 3);
         r.WriteCovariance(0, 0, 0, 0, 0, 0, 9);
         r.WriteCovariance(1e-5, 2e-6, 3e-7, 4e-5, 5e-6, 6e-5, 9);
         r.WriteGnssOffset(p, 45.0, 90.0, 0.0, 1.5, 1.8);
         r.WriteGnssOffset(p, 45.0, 90.0, 5.0, 1.5, 1.8);
         r.WriteGnssStore(p);
         // A stake point without an id leaves PN empty, whereas the base point given as null in
         // the next call is written as PN0.
         r.WriteGnssStake(Field(L"", 1.0, 2.0, 3.0, L"ST"));
         r.WriteBasePoint(nullptr, 45.0, -75.0, 100.0);
         r.WriteBasePoint(&p, 45.0, -75.0, 100.0);
     },
     "EP,TM12:05:03.2500,LA45.12345678901,LN-75.50000000000,HT80.1234,RN0.0120,RE0.0150,RV0.0300,DH1.2,DV1.8,"
     "GM3,CL1\n"
     "EP,TM12:05:03.2500,LA45.12345678901,LN-75.50000000000,HT80.1234,RH0.0150,RV0.0300,DH1.2,DV1.8,GM3,CL1\n"
     "BL,DCROVER,PNG1,DX100.0000,DY-50.2500,DZ3.5000,--<No Description>,GM3,CL1,HP0.020,VP0.030\n"
     "CV,DCROVER,SV9,SC1,XX0.00001000000,XY0.00000200000,XZ0.00000030000,YY0.00004000000,YZ0.00000500000,"
     "ZZ0.00006000000\n"
     "GO,PNG1,AZ45.00000,ZE90.00000,SD5.0000,HI1.500,HR1.800,--\n"
     "GS,PNG1,N 5000.0000,E 1000.0000,EL100.0000,--\n"
     "GK,PN,N 1.0000,E 2.0000,EL3.0000,--ST\n"
     "BP,PN0,LA45.00000000000,LN-75.00000000000,HT100.0000,SG0\n"
     "BP,PNG1,LA45.00000000000,LN-75.00000000000,HT100.0000,SG0\n"},
    {"coordinate system, adjustments and localisation pairs", kDegrees, kMetres,
     [](CTDSRaw& r, TscStat& s) {
         // Commas separate the fields, so the writer takes them out of the names: "UTM, North"
         // becomes UTM North, and UTM83-10,x becomes UTM83-10x. Left in, they would shift every
         // field behind them.
         r.WriteCoordSystem(L"UTM, North", L"UTM83-10,x");
         CalibStat& c = s.calib;
         c.originE = 1000.0;
         c.originN = 5000.0;
         c.transE = 1.5;
         c.transN = -2.5;
         c.rotation = 0.001234567;
         c.scale = 1.0000123456;
         c.vertShift = 0.25;
         c.vertSlopeA = 0.00001;
         c.vertSlopeO = -0.00002;
         r.WriteHorizontalAdjustment(&s);
         // Uses the same origin as the horizontal record, so both adjustments must be filled in
         // the same CalibStat before either is written.
         r.WriteVerticalAdjustment(&s, L"geoid12b.bin");
         CtrlPnt pair;
         pair.controlPoint.SetIdTxt(L"C1");
         pair.refNorth = 5001.0;
         pair.refEast = 1001.0;
         pair.refElevation = 101.0;
         pair.residualHorizontal = 0.012;
         pair.residualVertical = -0.004;
         pair.useMode = 4;
         r.WriteControlPoint(pair);
         // Both records name the pair by its control point's id. This one gives the reference
         // coordinates, while the CT record before it gives the use mode and the residuals.
         r.WriteReferencePoint(pair);
     },
     "CS,CO3,ZGUTM North,ZNUTM83-10x,DN\n"
     "HA,N 5000.0000,E 1000.0000,TH-2.5000,TE1.5000,RT0.001234567,SC1.0000123456\n"
     "VA,PV3,N 5000.0000,E 1000.0000,LZ0.2500,SO-0.00002,SA0.00001,GNgeoid12b.bin\n"
     "CT,PNC1,DM4,RH0.012,RV-0.004\nRP,PNC1,N 5001.0000,E 1001.0000,EL101.0000,--\n"},
    {"gon: angles in gon with 5 decimals", kGon, kMetres,
     [](CTDSRaw& r, TscStat&) {
         // A right angle of 90 degrees is 100 gon, and 99 degrees are 110 gon. Gon values are
         // plain decimals, without the packing of minutes and seconds that degree projects have.
         r.WriteSideShot(kStation, Field(L"10", 1.0, 2.0, 3.0, L"T"), Obs(90.0, 99.0, 25.0, 1.8));
         r.WriteSetup(&kStation, nullptr, 180.0, Obs(270.0, 90.0, 10.0, 1.8), 1);
     },
     "LS,HI1.550,HR1.800\nSS,OP1,FP10,AR100.00000,ZE110.00000,SD25.0000,--T\n"
     "BK,OP1,BP0,BS200.00000,BC300.00000\n"},
    {"radians: angles in radians with 6 decimals and as many more as they take to read back", kRadians, kMetres,
     [](CTDSRaw& r, TscStat&) {
         // 180 degrees is pi, which six decimals cannot hold, so the field grows to
         // 3.141592653589793, enough to read back as the same double.
         r.WriteSideShot(kStation, Field(L"10", 1.0, 2.0, 3.0, L"T"), Obs(180.0, 90.0, 25.0, 1.8));
         r.WriteOffsetObs(Obs(45.0, 270.0, 1.0, 0.0));
     },
     "LS,HI1.550,HR1.800\nSS,OP1,FP10,AR3.141592653589793,ZE1.5707963267948966,SD25.0000,--T\n"
     "OF,AR0.7853981633974483,ZE4.71238898038469,SD1.0000\n"},
    {"feet: the driver's instrument height converted, the rest as given", kDegrees, kFeet,
     [](CTDSRaw& r, TscStat&) {
         // 1.55 metres divided by 0.3048 gives HI5.0853018372703405, again with as many decimals
         // as it takes to read back. The shot's 5.0 is already in feet and is written HR5.000.
         r.WriteSideShot(kStation, Field(L"10", 1.0, 2.0, 3.0, L"T"), Obs(90.0, 90.0, 82.0, 5.0));
     },
     "LS,HI5.0853018372703405,HR5.000\nSS,OP1,FP10,AR90.00000,ZE90.00000,SD82.0000,--T\n"},
};

// Checks each row twice: the plain log against its text, then the same lines written to an
// enciphered log and read back. The enciphered bytes themselves are not compared, only that the
// lines survive the way there and back.
TEST_F(RawLogWriters, EachWriterWritesItsLines)
{
    for (const WriterCase& c : kCases) {
        CTDSRaw& r = Fresh(c.angleUnit, c.lengthUnit);
        TscStat status;
        c.write(r, status);
        EXPECT_EQ(Text(), c.lines) << c.name;
        // No row calls Open, so each record opens the log for itself and must close it again. A
        // writer that stayed open would fail here.
        EXPECT_FALSE(r.IsOpen()) << c.name;

        // The same lines come back from the enciphered form.
        std::vector<CString> golden;
        // Reading by line drops the newlines, which is the form WriteLine takes and ReadLog gives
        // back.
        std::istringstream in(c.lines);
        for (std::string line; std::getline(in, line);)
            golden.push_back(W(line));
        const std::string enc = dir.file("Job1.rae");
        // All rows use the same file name and WriteLine appends, so without this the lines of
        // earlier rows would come back in front of this row's.
        std::filesystem::remove(enc);
        CTDSRaw e;
        e.SetEnciphered(1);
        e.SetFileName(W(enc));
        for (const CString& line : golden)
            ASSERT_EQ(e.WriteLine(line), 1);
        EXPECT_EQ(rawlog_test::ReadLog(W(enc), 1), golden) << c.name;
    }
}

TEST_F(RawLogWriters, CurrentSetupWritesForcedHeightsAndTheSetup)
{
    CTDSRaw& r = Fresh(kDegrees, kMetres);
    // Brings the writer back to having no file name, hence the call that follows. The clock
    // survives a reset: the setup's time note below still shows the fixed date.
    r.Reset();
    r.SetFileName(W(dir.file("Job1.raw")));
    r.WriteCurrentSetup();  // no station: nothing
    EXPECT_FALSE(TempDir::exists(dir.file("Job1.raw")));
    // The writer holds no setup of its own; it hands out the application's, so what is changed
    // through this pointer is what the rest of the program sees.
    ASSERT_EQ(r.GetCurrentSetup(), run.app->GetSetupManager()->GetOrientate());
    COrientate* setup = r.GetCurrentSetup();
    CgPointKV station;
    station.setName(L"1");
    station.setNorthing(5000.0);
    station.setEasting(1000.0);
    station.setElevation(100.0);
    setup->stationPoint = &station;
    setup->backsightPoint = nullptr;
    setup->backsightAzimuth = 90.0;
    setup->backsightShot = Obs(0.0, 90.0, 10.0, 1.7);
    // Writes the heights first, so that the setup finds them unchanged. The second, identical LS
    // line in the golden text can then only come from the setup forcing them.
    r.WriteHeights(1.55, 1.7, 0);
    r.WriteCurrentSetup();
    // The station is a local of this test, so the setup must let go of it before the test ends.
    setup->Clear();
    EXPECT_EQ(Text(),
              "LS,HI1.550,HR1.700\nLS,HI1.550,HR1.700\n"
              "OC,OP1,N 5000.0000,E 1000.0000,EL100.0000,--\n--setup_time,DT09-03-2014,TM14:05:09\n"
              "BK,OP1,BP0,BS90.00000,BC0.00000\nBR,OP1,BP0,AR0.00000,ZE90.00000,SD10.0000\n");
}

TEST_F(RawLogWriters, OnePrismNotePerChange)
{
    CTDSRaw& r = Fresh(kDegrees, kMetres);
    // No target library: the notes say no prism target.
    CTargetCollection* library = t2->GetTargets();
    // The library belongs to the application's driver and is put back on the test's last line.
    t2->SetTargets(nullptr);
    t2->SetTargetSide(1);
    // The driver holds the constant in metres and the note shows millimetres: -0.0344 becomes
    // -34.4mm.
    t2->SetPrismConstant(-0.0344, 1);
    t2->SetPrismOffsetApply(1);
    ASSERT_EQ(t2->SelectModel(0x40001, 0), 1);  // a model whose prism notes give the offset
    r.WritePrismNote();
    // Nothing has changed since the note before, so this call writes nothing: the four calls give
    // three lines. Switching the offset off or setting another constant changes the note and
    // brings a new line.
    r.WritePrismNote();
    t2->SetPrismOffsetApply(0);
    r.WritePrismNote();
    t2->SetPrismConstant(0.0, 1);
    r.WritePrismNote();
    EXPECT_EQ(Text(),
              "--Prism constant -34.4mm, offset 0.0mm\n"
              "--Prism constant -34.4mm, offset (no prism target)\n"
              "--Prism constant 0.0mm, offset (no prism target)\n");
    // After a reset the first note is written again.
    r.Reset();
    r.SetFileName(W(dir.file("Job1.raw")));
    r.WritePrismNote();
    // The log was not removed, so the note written after the reset lands right behind the last
    // one. Finding the same note twice in a row shows that the reset made the writer forget it.
    EXPECT_NE(Text().find("0.0mm, offset (no prism target)\n--Prism constant 0.0mm"), std::string::npos);
    t2->SetTargets(library);
}

// Without the offset applied by the instrument, the note names the target
// in use and its own constant with the label of its make group; a generic
// target is no prism target.
TEST_F(RawLogWriters, PrismNoteNamesTheTargetInUse)
{
    // The project is in feet on purpose of the check: the notes below still give the constants in
    // millimetres.
    CTDSRaw& r = Fresh(kDegrees, kFeet);
    CTargetCollection* before = t2->GetTargets();
    t2->SetTargetSide(1);
    t2->SetPrismOffsetApply(0);
    const CString maker(CLoadStr(28847));
    const CString brand(CLoadStr(28867));
    const CString byTarget(CLoadStr(15869));
    // The driver's constant and the target's own are separate values, and both appear in the note.
    // In the first row the driver has -34.4 mm while the target has 0.0 mm, so mixing them up
    // would show.
    struct Case {
        int make;
        const wchar_t* name;
        double constantMm;
        double driverMetres;
        // What must follow the driver's constant. Make 1 has one label, makes 2 and 3 share
        // another, and makes 0 and 4 get the text for no prism target, with neither name nor
        // constant.
        CString tail;
    } cases[] = {
        {1, L"Round", 0.0, -0.0344, byTarget + L"Round  " + maker + L"0.0mm"},
        {2, L"Mini", -17.5, -0.0175, byTarget + L"Mini  " + brand + L"-17.5mm"},
        {3, L"Tape", 34.4, 0.0, byTarget + L"Tape  " + brand + L"34.4mm"},
        {0, L"Own", 12.0, 0.012, CString(CLoadStr(25751))},
        {4, L"Group four", 5.0, 0.005, CString(CLoadStr(25751))},
    };
    // Built from the same string resources the writer loads, so the test holds for whatever
    // wording they have.
    std::string expected;
    for (const Case& c : cases) {
        CTarget target;
        target.m_name = c.name;
        target.m_manufacturer = c.make;
        target.m_prismConstant = c.constantMm;
        CTargetCollection library;
        ASSERT_EQ(library.Add(&target), 1);
        t2->SetTargets(&library);
        t2->SetPrismConstant(c.driverMetres, 1);
        // A note is written only when it differs from the last one. Each row therefore needs a
        // constant or a target unlike the row before, or its line would be missing.
        r.WritePrismNote();
        // The library and its target are locals of this loop pass, so the driver must drop them
        // before the pass ends. The one assertion that can leave early stands before they are
        // handed over.
        t2->SetTargets(before);
        CString line;
        line.Format(CString(CLoadStr(25750)), c.driverMetres * 1000.0);
        expected += (L"--" + line + c.tail + L"\n").ToUtf8();
    }
    EXPECT_EQ(Text(), expected);
}

TEST_F(RawLogWriters, DescriptionWithACommaReadsBackWhole)
{
    const CString line = L"SP,PN8,N 1.0000,E 2.0000,EL3.0000,--fence, north side";
    CString out;
    // Fields count from 0 with the record's name, so the sixth, number 5, is the description. The
    // marker -- has to match and is not part of the result.
    EXPECT_EQ(CTDSRaw::GetField(line, 5, L"--", out, 1), 1);
    EXPECT_EQ(out, CString(L"fence, north side"));
    // The comma inside the description does not open a field of its own: there is no number 6, and
    // the call returns 0.
    EXPECT_EQ(CTDSRaw::GetField(line, 6, L"", out, 1), 0);
    // The baseline record writes four fields after its comment.
    const CString bl = L"BL,DCROVER,PNG1,DX1.0000,DY2.0000,DZ3.0000,--a, b,,c,GM3,CL1,HP0.020,VP0.030";
    // Here the description is not last, so the reader cannot simply take the rest of the line. It
    // has to stop before the four closing fields and still keep the commas and the empty part of
    // "a, b,,c". GM then counts as field 7 and VP as field 10, as if the description had no
    // commas.
    EXPECT_EQ(CTDSRaw::GetField(bl, 6, L"--", out, 1), 1);
    EXPECT_EQ(out, CString(L"a, b,,c"));
    int gm = 0;
    EXPECT_EQ(CTDSRaw::GetFieldInt(bl, 7, L"GM", gm, 1), 1);
    EXPECT_EQ(gm, 3);
    double vp = 0.0;
    EXPECT_EQ(CTDSRaw::GetFieldDouble(bl, 10, L"VP", vp, 1), 1);
    EXPECT_DOUBLE_EQ(vp, 0.03);
}

TEST_F(RawLogWriters, IsoTimeAndDefaultDescription)
{
    // The log's date has the month first, so 09-03-2014 must turn into 2014-09-03 and not into the
    // ninth of March.
    EXPECT_EQ(CTDSRaw::FormatIsoTime(L"09-03-2014", L"14:05:09"), CString(L"2014-09-03T14:05:09"));
    Pnt p = Field(L"1", 0, 0, 0, L"<No Description>");
    CTDSRaw::ClearDefaultDescription(p);
    EXPECT_TRUE(p.GetDesc().IsEmpty());
    // Only the exact default text is cleared. With a trailing space it counts as something the
    // user wrote and is kept.
    p.SetDesc(L"<No Description> ");
    CTDSRaw::ClearDefaultDescription(p);
    EXPECT_EQ(p.GetDesc(), CString(L"<No Description> "));
}

TEST_F(RawLogWriters, UnwritableLogHoldsRecordsBackAndTellsTheSurveyorOnce)
{
    // The folder is deliberately not created yet, so the log cannot be opened and each write fails
    // until the folder exists.
    const std::string folderPath = dir.file("later");
    CTDSRaw r;
    r.SetClock(&FixedClock);
    r.SetFileName(W(folderPath + "/Job1.raw"));
    int prompts = 0;
    CString shown;
    run.session.on<CPrompt>([&](WindowDriver& d) {
        ++prompts;
        shown = d.text(IDC_PROMPT_MESSAGE);
        d.click(IDCANCEL);
    });
    // A return of 0 means not written yet, not lost: the record waits in the writer and is tried
    // again with the next one.
    EXPECT_EQ(r.WriteLine(L"--one"), 0);
    EXPECT_EQ(r.WriteLine(L"--two"), 0);
    // The second failure belongs to the same trouble and is not announced again; only a successful
    // write makes the writer ready to prompt anew.
    EXPECT_EQ(prompts, 1);
    EXPECT_NE(shown.Find(L"Job1.raw"), -1) << shown.ToUtf8();
    EXPECT_EQ(r.GetHeldBackCount(), 2);
    EXPECT_EQ(r.GetWriteFailed(), 1);

    // Once the log can be written, the held-back records go first, in order.
    std::filesystem::create_directories(folderPath);
    // The waiting records go out before the new one, which keeps the log in the order of the work.
    // The count and the failure flag drop back to 0 in the same call.
    EXPECT_EQ(r.WriteLine(L"--three"), 1);
    EXPECT_EQ(r.GetHeldBackCount(), 0);
    EXPECT_EQ(r.GetWriteFailed(), 0);
    EXPECT_EQ(TempDir::read(folderPath + "/Job1.raw"), "--one\n--two\n--three\n");

    // A new failure after a success is told again.
    std::filesystem::remove_all(folderPath);
    run.session.on<CPrompt>([&](WindowDriver& d) {
        ++prompts;
        d.click(IDCANCEL);
    });
    EXPECT_EQ(r.WriteLine(L"--four"), 0);
    EXPECT_EQ(prompts, 2);
    // A log given up for another keeps nothing of the old one's records,
    // and says they are lost.
    CString lost;
    run.session.on<CPrompt>([&](WindowDriver& d) {
        lost = d.text(IDC_PROMPT_MESSAGE);
        d.click(IDCANCEL);
    });
    // Record four is still waiting for the old file. Naming another log drops it and raises a
    // prompt, so the handler has to be registered before this call. The message gives the number
    // lost and the old path, not the new one.
    r.SetFileName(W(dir.file("Other.raw")));
    EXPECT_EQ(r.GetHeldBackCount(), 0);
    CString told;
    // One record: the singular text.
    told.Format(CLoadStr(37667), 1, W(folderPath + "/Job1.raw").GetString());
    EXPECT_EQ(lost, told);
    EXPECT_EQ(r.WriteLine(L"--five"), 1);
    // Record four must not turn up in the new log, where it would belong to another job.
    EXPECT_EQ(TempDir::read(dir.file("Other.raw")), "--five\n");
}

// Text() reads the file while the writer still has it open, so the three records pass only if they
// have left the writer's own memory.
TEST_F(RawLogWriters, BulkRunIsOnDiskAfterAutoFlushReturns)
{
    CTDSRaw& r = Fresh(kDegrees, kMetres);
    ASSERT_EQ(r.Open(1), 1);
    r.SetAutoFlush(0);
    for (int i = 0; i < 3; ++i)
        r.WriteDeletePoint(L"9");
    r.SetAutoFlush(1);
    EXPECT_EQ(Text(), "DP,PN9\nDP,PN9\nDP,PN9\n");
    // Turning the flush back on empties what was gathered but does not end the run; the log stays
    // open until Close. The second Close finds nothing open and returns 0.
    EXPECT_TRUE(r.IsOpen());
    EXPECT_EQ(r.Close(), 1);
    EXPECT_EQ(r.Close(), 0);
}

// The store record's coordinates read back as the same double: "%.4f" of
// them wherever that text does (ties to even, values a hair either side of
// a tie, negative zero, magnitudes from a tenth of a millimetre to far
// beyond any job, a sweep of random ones), else more decimals and never an
// exponent; the unset value is an empty field and zero has no sign.
TEST_F(RawLogWriters, StoreRecordCoordinatesReadBackAsTheSameDouble)
{
    std::vector<double> values = {0.0,         -0.0,          0.03125,       -0.03125,   1.0 / 32 * 3, 0.00005,
                                  -0.00005,    1.00005,       2.00015,       0.99995,    12345.67885,  -99999999.0,
                                  4.0e11 - 1., 4.0e11,        5.0e11 + 0.25, 1.0e20,     -3.5e15,      1e-7,
                                  0.12344999999999999, 0.12345000000000001, 6378137.00005, 1234567.89125,
                                  -1160653.063244, 16500000.123456789, 5029420.3048006096};
    // The seed is fixed, so each run checks the same values and a failure can be repeated.
    std::mt19937_64 random(1093);
    // Drawing the exponent and not the value spreads the numbers evenly over the sizes from a
    // hundredth of a millimetre up; drawn directly, nearly all would be huge. The sign alternates,
    // so half of them are negative.
    std::uniform_real_distribution<double> exponent(-5.0, 12.0);
    for (int i = 0; i < 3000; ++i)
        values.push_back(std::copysign(std::pow(10.0, exponent(random)), (i & 1) ? 1.0 : -1.0));
    // Exact ties of the fourth decimal: multiples of 1/32 and of 1/160000
    // that a double holds.
    for (int k = -40; k <= 40; ++k)
        values.push_back(k / 32.0 + 1000.0);
    // Each record takes three values. The list holds 25 + 3000 + 81 = 3106, so two are added,
    // giving 3108 values in 1036 records; otherwise the last value would never be written.
    while (values.size() % 3 != 0)
        values.push_back(1.0);
    CTDSRaw& r = Fresh(kDegrees, kMetres);
    ASSERT_EQ(r.Open(1), 1);
    r.SetAutoFlush(0);
    for (size_t i = 0; i + 2 < values.size(); i += 3)
        r.WriteStorePoint(Field(L"P", values[i], values[i + 1], values[i + 2], L"D"));
    r.SetAutoFlush(1);
    r.Close();
    std::istringstream lines(Text());
    size_t i = 0;
    for (std::string line; std::getline(lines, line); i += 3) {
        // Guards the reads of values below: a log with more lines than records written stops here
        // and does not run past the end of the list.
        ASSERT_LT(i + 2, values.size());
        ASSERT_EQ(line.rfind("SP,PNP,N ", 0), 0u) << line;
        ASSERT_EQ(line.substr(line.size() - 4), ",--D") << line;
        // The fixed start "SP,PNP,N " is 9 characters and the end ",--D" is 4, so 9 + 4 = 13 come
        // off the length. What is left is the three numbers with ",E " and ",EL" between them.
        const std::string body = line.substr(9, line.size() - 13);
        const size_t e = body.find(",E "), el = body.find(",EL");
        ASSERT_TRUE(e != std::string::npos && el != std::string::npos) << line;
        const std::string fields[3] = {body.substr(0, e), body.substr(e + 3, el - e - 3), body.substr(el + 3)};
        for (int k = 0; k < 3; ++k) {
            const double v = values[i + static_cast<size_t>(k)];
            const std::string& f = fields[k];
            SCOPED_TRACE(line);
            // At or below the unset value a coordinate counts as missing. That covers -99999999.0
            // itself, -3.5e15, and the random negative values larger than that in size, so many of
            // the sweep's fields are rightly empty.
            if (v - 0.1 <= -99999999.0) {
                EXPECT_EQ(f, "");
                continue;
            }
            char fixed[1200];
            std::snprintf(fixed, sizeof fixed, "%.4f", v);
            // Four decimals are the rule as long as they give back the same double. Negative zero
            // passes, since it equals zero, and is the one value whose expected text differs from
            // the printed one: the field must read 0.0000.
            if (std::strtod(fixed, nullptr) == v) {
                EXPECT_EQ(f, std::string(fixed) == "-0.0000" ? "0.0000" : fixed);
                continue;
            }
            // Reached when four decimals lose something: 1e-7 would print as 0.0000. The field
            // must then have more than four decimals, read back exactly, and be written out in
            // full, without an exponent.
            EXPECT_EQ(std::strtod(f.c_str(), nullptr), v);
            EXPECT_EQ(f.find_first_of("eE"), std::string::npos);
            const size_t point = f.find('.');
            ASSERT_NE(point, std::string::npos);
            EXPECT_GT(f.size() - point - 1, 4u);
        }
    }
    // Catches records missing at the end, which the loop alone would not notice.
    EXPECT_EQ(i, values.size());
}

// Every number field of the log and the cut sheet: the unset value, and
// whatever lies at or below it or is not a number, is an empty field; a
// value that rounds to zero carries no sign; grid coordinates of millions
// keep their decimals.
TEST(RawNumberField, UnsetIsEmptyAndZeroHasNoSign)
{
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {-99999999.0, 3, ""},          {-99999999.0, 4, ""},         {-1.0e12, 3, ""},
        {std::nan(""), 3, ""},          {INFINITY, 4, ""},             {-0.0, 3, "0.000"},
        {-0.0004, 3, "0.000"},          {-0.0004, 4, "-0.0004"},       {-0.00049, 3, "0.000"},
        {-0.0006, 3, "-0.001"},         {0.0004, 3, "0.000"},          {0.027, 3, "0.027"},
        {6000000.125, 3, "6000000.125"}, {19685039.375, 4, "19685039.3750"}, {-99999998.5, 1, "-99999998.5"},
        {1.5, 2, "1.50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " with " << c.decimals);
        // The number of decimals is fixed here; unlike the store record's coordinates, the text
        // does not grow until it reads back. The sign follows the rounded text: -0.0004 gives
        // 0.000 with three decimals but -0.0004 with four. The unset limit is sharp, as
        // -99999998.5 is still an ordinary number.
        EXPECT_EQ(CTDSRaw::FormatNumber(c.value, c.decimals), CString(W(c.text)));
    }
}

// A bulk run gathers its records and hands them to the log in blocks of
// whole records: a reader in the middle of the run sees every record
// written; a disk that cannot take a block holds its records back, tells
// the surveyor once, and once there is room they follow the records before
// them in order; the file never holds part of a record.
TEST_F(RawLogWriters, ABulkRunGathersWholeRecordsAndHoldsBackWhatTheDiskCannotTake)
{
    for (int enciphered = 0; enciphered <= 1; ++enciphered) {
        SCOPED_TRACE(enciphered ? "enciphered" : "plain");
        const std::filesystem::path folder = dir.file(enciphered ? "small_rae" : "small_raw");
        // 48 KiB holds fewer than a thousand plain records of about 52 bytes each, so the disk
        // fills soon after the run begins.
        kvtest::SmallDisk disk(folder, 48 * 1024);
        ASSERT_TRUE(disk.ok());
        SCOPED_TRACE(disk.kind());
        const CString path = W((folder / (enciphered ? "Job.rae" : "Job.raw")).string());
        // Declared after the disk, so if an assertion leaves the test early the writer is
        // destroyed first, while the place it writes to still exists.
        CTDSRaw r;
        r.SetEnciphered(enciphered);
        r.SetFileName(path);
        ASSERT_EQ(r.Open(1), 1);
        r.SetAutoFlush(0);
        std::vector<CString> written;
        // Notes each record as it makes it, so the list is everything handed to the writer, in
        // order, whether or not it has reached the disk.
        auto record = [&written](int i) {
            CString text;
            text.Format(L"SP,PN%d,N %.4f,E 1000.0000,EL10.0000,--FENCE %d", i, 5000.0 + i, i % 7);
            written.push_back(text);
            return text;
        };
        for (int i = 0; i < 20; ++i)
            r.WriteLine(record(i));
        // Reading goes on in the middle of the run, with records possibly still gathered in
        // memory. All twenty must be seen, so they have to be brought into the reading and not
        // skipped.
        ASSERT_EQ(r.Rewind(), 1);
        std::vector<CString> seen;
        CString line;
        while (r.ReadLine(line, nullptr))
            seen.push_back(line);
        EXPECT_EQ(seen, written);

        int prompts = 0;
        run.session.on<CPrompt>([&prompts](WindowDriver& d) {
            ++prompts;
            d.click(IDCANCEL);
        });
        // Writes until the first record is held back. A gathered block fails as a whole, so
        // several records may be waiting when the loop ends. The limit of 20000 stops a disk that
        // never fills from keeping the loop going for ever.
        for (int i = 20; r.GetHeldBackCount() == 0; ++i) {
            r.WriteLine(record(i));
            ASSERT_LT(i, 20000) << "the disk never filled";
        }
        EXPECT_EQ(prompts, 1);
        EXPECT_EQ(r.GetWriteFailed(), 1);
        // The file: a beginning of the records, each whole.
        const std::vector<CString> onDisk = rawlog_test::ReadLog(path, enciphered);
        ASSERT_LT(onDisk.size(), written.size());
        EXPECT_TRUE(std::equal(onDisk.begin(), onDisk.end(), written.begin()));
        // Nothing is lost and nothing counted twice: the records on disk are the first ones
        // written, and those held back are exactly the rest. Were a failed block left partly in
        // the file and also held back whole, the sum would be too high.
        EXPECT_EQ(static_cast<int>(onDisk.size()) + r.GetHeldBackCount(), static_cast<int>(written.size()));

        ASSERT_TRUE(disk.Lift(4 << 20));
        // With 4 MiB there is room again, and turning the flush on is enough to send the waiting
        // records; no new record has to be written first.
        EXPECT_EQ(r.SetAutoFlush(1), 1);
        EXPECT_EQ(r.Close(), 1);
        EXPECT_EQ(r.GetHeldBackCount(), 0);
        EXPECT_EQ(rawlog_test::ReadLog(path, enciphered), written);
    }
}

TEST_F(RawLogWriters, BackupCopiesToTheNextFreeNameAndReplacesTheLog)
{
    const std::string path = dir.file("job.raw");
    TempDir::write(path, "--old 1\n--old 2\n");
    // The first two backup names are taken, so the copy must go to job_bak3.raw and leave the
    // older backups untouched.
    TempDir::write(dir.file("job_bak1.raw"), "first");
    TempDir::write(dir.file("job_bak2.raw"), "second");
    CRawToolbar editor;
    editor.AddLine(L"--new 1");
    editor.AddLine(L"SP,PN1,N 1.0000,E 2.0000,EL3.0000,--A");
    CTDSRaw r;
    r.SetFileName(W(path));
    r.SetRawEditor(&editor);
    // Does two things: the log as it stands is copied to the backup, and then the log is rewritten
    // from the editor's lines. The backup therefore holds the old text and the log the new.
    ASSERT_EQ(r.MakeBackup(nullptr), 1);
    EXPECT_EQ(TempDir::read(dir.file("job_bak3.raw")), "--old 1\n--old 2\n");
    EXPECT_EQ(TempDir::read(dir.file("job_bak1.raw")), "first");
    EXPECT_EQ(TempDir::read(path), "--new 1\nSP,PN1,N 1.0000,E 2.0000,EL3.0000,--A\n");
    EXPECT_FALSE(TempDir::exists(path + ".part"));

    // Enciphered: the lines are enciphered again.
    const std::string rae = dir.file("job.rae");
    CTDSRaw e;
    e.SetEnciphered(1);
    e.SetFileName(W(rae));
    e.WriteLine(L"--old");
    e.SetRawEditor(&editor);
    // The same editor serves both forms: its lines are plain text and are enciphered on the way
    // out. The backup keeps the log's own extension, .rae.
    ASSERT_EQ(e.MakeBackup(nullptr), 1);
    ASSERT_TRUE(TempDir::exists(dir.file("job_bak1.rae")));
    ASSERT_EQ(e.Open(1), 1);
    ASSERT_EQ(e.Rewind(), 1);
    CString line;
    ASSERT_EQ(e.ReadLine(line, nullptr), 1);
    EXPECT_EQ(line, CString(L"--new 1"));
    e.Close();

    // A log that cannot be rewritten stays as it was.
    const std::string before = TempDir::read(path);
    // A directory in the place of the .part file makes it impossible to write the new text there.
    // MakeBackup must return 0 and leave the log as it was, which holds because the new text is
    // not written into the log directly.
    std::filesystem::create_directory(path + ".part");
    EXPECT_EQ(r.MakeBackup(nullptr), 0);
    EXPECT_EQ(TempDir::read(path), before);
    r.SetRawEditor(nullptr);

    // The dot in the folder's name is no extension, so the suffix goes on the end. In the next
    // line only the last dot of the file name counts, and job.x stays together.
    EXPECT_EQ(CTDSRaw::BackupName(L"/a.b/job", 2), CString(L"/a.b/job_bak2"));
    EXPECT_EQ(CTDSRaw::BackupName(L"/a/job.x.raw", 1), CString(L"/a/job.x_bak1.raw"));
}

}  // namespace

namespace {

TEST_F(RawLogWriters, GnssPointWritesItsNotesAntennaEpochAndPoint)
{
    CTDSRaw& r = Fresh(kDegrees, kMetres);
    G2* g2 = run.app->GetG2();
    ASSERT_NE(g2, nullptr);
    // A reference to the live profile: the antenna chosen here is the one the writer finds when it
    // writes its notes, and the change near the end of the test takes effect the same way.
    structProfileG2& profile = g2->GetConfig()->GetActiveProfile();
    profile.Antenna.Model = 114;
    profile.Antenna.ModelOffset = 2;
    const G2Antenna* antenna = g2->GetConfig()->GetAntennaList()->GetCurrentAntenna();
    ASSERT_NE(antenna, nullptr);
    const G2AntennaOffset* entry = antenna->GetCurrentOffset();
    ASSERT_NE(entry, nullptr);

    G2DataStatistics stats;
    stats.observations = 5;
    stats.solutionType = 0x8000;
    stats.realTime = 1;
    stats.pdop = 1.234;
    stats.hdop = 0.9;
    stats.vdop = 1.4;
    stats.satellites = 7;
    stats.position.latitude = 45.25;
    stats.position.longitude = -75.75;
    stats.position.height = 80.5;
    stats.position.sdNorth = 0.003;
    stats.position.sdEast = 0.004;
    stats.position.sdHeight = 0.008;
    stats.vector[0] = 100.0;
    stats.vector[1] = -50.0;
    stats.vector[2] = 2.5;
    // Entries 0, 4 and 8 are the diagonal of a 3 by 3 matrix stored by rows and become XX, YY and
    // ZZ. The others stay at zero and are written as such, since the matrix as a whole is not
    // zero.
    stats.covariance[0] = 1e-6;
    stats.covariance[4] = 2e-6;
    stats.covariance[8] = 3e-6;
    stats.referenceId = L"0012";
    stats.referencePosition.latitude = 45.0;
    stats.referencePosition.longitude = -75.0;
    stats.referencePosition.height = 70.0;
    stats.correctionFormat = L"RTCM3";
    const Pnt point = Field(L"G1", 5000.0, 1000.0, 100.0, L"MON");
    CTDSRaw::GnssOffset none;
    // The last two arguments pick the form: 0 and 1 give a GS record and the note that the
    // tolerance was overridden, while 1 and 0 in the second call give a GK record and no such
    // note. The default offset adds no GO record.
    r.WriteGnssPoint(point, 1.8, 1.7, 120503.25, stats, none, 0, 1);
    const std::string first = Text();

    CString lat;
    CString lon;
    util->FormatAngle(lat, 45.0, 0, 6, 9, -1);
    util->FormatAngle(lon, -75.0, 0, 6, 10, -1);
    CString antennaNote;
    // The antenna's name and offsets come from the application's own list, so the test does not
    // depend on their values; the two heights are fixed.
    antennaNote.Format(L"--Antenna: Desc=%s,True=1.800m,Meas=1.700m,ARP_V=%.1fmm,ARP_H=%.1fmm,NGS_ID=\"%s\","
                       L"NGS_L1=%.1fmm,NGS_L2=%.1fmm\n",
                       static_cast<const wchar_t*>(antenna->name), entry->vertical, entry->horizontal,
                       static_cast<const wchar_t*>(antenna->GetNgsId()), antenna->phaseCentreL1,
                       antenna->phaseCentreL2);
    // StdDevH is the horizontal deviation the measure page shows and the
    // tolerance bounds, the larger of north and east: HP's 0.004.
    const std::string notes = "--GNSS Statistics RT: Obs=5,Solution=" +
                              g2->GetSolutionTypeText(0x8000, 1).ToUtf8() +
                              ",PDOPMax=1.23,SVMin=7,StdDevH=0.004m,StdDevV=0.008m,RefID=0012,RefLat=" + lat.ToAnsi() +
                              ",RefLon=" + lon.ToAnsi() + ",RefHgt=70.000m,RefFormat=RTCM3\n"
                              "--GNSS Statistics PP: Not Active\n"
                              "--GNSS stored point exceeds tolerance - user overrode tolerance control\n";
    const std::string records =
        "EP,TM12:05:03.2500,LA45.25000000000,LN-75.75000000000,HT80.5000,RN0.0030,RE0.0040,RV0.0080,DH0.9,DV1.4,"
        "GM4,CL1\n"
        "BL,DCROVER,PNG1,DX100.0000,DY-50.0000,DZ2.5000,--MON,GM4,CL1,HP0.004,VP0.008\n"
        "CV,DCROVER,SV7,SC1,XX0.00000100000,XY0.00000000000,XZ0.00000000000,YY0.00000200000,YZ0.00000000000,"
        "ZZ0.00000300000\n"
        "GS,PNG1,N 5000.0000,E 1000.0000,EL100.0000,--MON\n";
    // The profile's tolerance notes open the point.
    ASSERT_EQ(first.rfind("--GNSS Profile Tolerance RT", 0), 0u) << first;
    // The tolerance notes ahead of this point are only checked for how they begin; from here to
    // the end the text must match exactly.
    const size_t at = first.find("--GNSS Statistics RT");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(first.substr(at), notes + antennaNote.ToUtf8() + "AH,DC2,MA1.700,ME2,RA1.800\n" + records);

    // The same antenna and height: no new antenna lines; another height: one.
    stats.realTime = 0;
    stats.postProcessing = 1;
    stats.file = L"G1.tps";
    // Given in milliseconds: 150000 is 150 seconds, which the note shows as 2.5min.
    stats.ppDuration = 150000;
    stats.ppSatellites = 6;
    // Times are counted in days. Eight days and one hour after the epoch is one full week plus
    // 86400 + 3600 = 90000 seconds; the stop time adds 150 seconds, giving 90150.0.
    stats.startTime = G2DataStatistics::kGpsEpoch + 8.0 + 1.0 / 24.0;  // week 1, 90000 s
    stats.endTime = stats.startTime + 150.0 / 86400.0;
    // Removing the file clears the text but not the writer's memory of the antenna last written,
    // and that memory is what the next checks are about.
    std::filesystem::remove(dir.file("Job1.raw"));
    r.WriteGnssPoint(point, 1.8, 1.7, 120503.25, stats, none, 1, 0);
    std::string second = Text();
    EXPECT_EQ(second.find("AH,"), std::string::npos) << second;
    EXPECT_EQ(second.rfind("--GNSS Statistics RT: Not Active\n"
                           "--GNSS Statistics PP: File=G1.tps,Time=2.5min,SVMin=6\n"
                           "--PP Time: StartWeek=1,StartSec=90000.0,StopWeek=1,StopSec=90150.0\n"
                           "EP,",
                           0),
              0u)
        << second;
    EXPECT_NE(second.find("\nGK,PNG1,"), std::string::npos);
    std::filesystem::remove(dir.file("Job1.raw"));
    // One millimetre more in the true height is enough for a new AH record, although the measured
    // height is the same.
    r.WriteGnssPoint(point, 1.801, 1.7, 120503.25, stats, none, 0, 0);
    EXPECT_NE(Text().find("AH,DC2,MA1.700,ME2,RA1.801\n"), std::string::npos);

    // A base always writes its antenna and leaves the rover's last values.
    std::filesystem::remove(dir.file("Job1.raw"));
    // The base is marked DC1 and the rover DC2. With a point given, a GS record follows the BP
    // record; with null there is only BP with PN0. The rover's remembered height stays at 1.801,
    // so a base in between does not upset the check for a changed rover antenna.
    r.WriteGnssBase(&point, 2.0, 1.9, 45.0, -75.0, 100.0);
    r.WriteGnssBase(nullptr, 2.0, 1.9, 45.0, -75.0, 100.0);
    const std::string base = Text();
    EXPECT_NE(base.find("AH,DC1,MA1.900,ME2,RA2.000\nBP,PNG1,LA45.00000000000,LN-75.00000000000,HT100.0000,SG0\n"
                        "GS,PNG1,N 5000.0000,E 1000.0000,EL100.0000,--MON\n"),
              std::string::npos)
        << base;
    EXPECT_NE(base.find("AH,DC1,MA1.900,ME2,RA2.000\nBP,PN0,"), std::string::npos) << base;
    EXPECT_DOUBLE_EQ(r.GetLastRoverAntennaHeight(), 1.801);

    // Without an antenna in the list the note says so.
    profile.Antenna.Model = 99;
    std::filesystem::remove(dir.file("Job1.raw"));
    // Model 99 is not in the antenna list, so the note has no details to give, but the AH record
    // with the heights is still written.
    r.WriteAntenna(1.0, 1.0, 0);
    EXPECT_EQ(Text(), "--Antenna: No information\nAH,DC1,MA1.000,ME2,RA1.000\n");
}

}  // namespace

namespace {

TEST_F(RawLogWriters, ScanNotesCarryTheCurrentSetup)
{
    CTDSRaw& r = Fresh(kDegrees, kMetres);
    COrientate* setup = r.GetCurrentSetup();
    ASSERT_EQ(setup, run.app->GetSetupManager()->GetOrientate());
    CgPointKV station;
    station.setName(L"1");
    station.setNorthing(5000.0);
    station.setEasting(1000.0);
    station.setElevation(100.0);
    CgPointKV backsight;
    backsight.setName(L"2");
    backsight.setNorthing(5100.0);
    backsight.setEasting(1000.0);
    backsight.setElevation(101.5);
    // The setup only points at these two locals. It is cleared right after the scan is written,
    // before the checks, so that no later step finds it holding points that are gone.
    setup->stationPoint = &station;
    setup->backsightPoint = &backsight;
    CScanParameters scan;
    scan.SetProgress(100);
    scan.SetDataFileName(L"scan01.sdf");
    for (int i = 0; i < 4; ++i)
        scan.AddPoint(10.0 * i, 90.0);
    r.WriteScan(scan);
    setup->Clear();
    const std::string text = Text();
    EXPECT_NE(text.find("\n--scan_setup,PN1,N 5000.000000,E 1000.000000,EL100.000000\n"
                        "--scan_backsight,PN2,N 5100.000000,E 1000.000000,EL101.500000\n"),
              std::string::npos)
        << text;
    // The directions are searched for from this position on, so they must come after the filter
    // note. All four are matched as one text, which also fixes their order and that nothing stands
    // between them.
    const size_t filter = text.find("--scan_dist_filter,");
    ASSERT_NE(filter, std::string::npos);
    EXPECT_NE(text.find("\n--scan_def_dir,HZ0.000000,ZE90.000000\n--scan_def_dir,HZ10.000000,ZE90.000000\n"
                        "--scan_def_dir,HZ20.000000,ZE90.000000\n--scan_def_dir,HZ30.000000,ZE90.000000\n",
                        filter),
              std::string::npos)
        << text;
}

}  // namespace

namespace {

// The reader that rebuilds a project writes records as it goes: a record
// appended in the middle of a reading leaves the reader where it was, and
// the reading reaches the new record in turn.
TEST(RawLogReadWrite, RecordAppendedWhileReadingIsReadInTurn)
{
    TempDir dir;
    for (int enciphered = 0; enciphered <= 1; ++enciphered) {
        const std::string path = dir.file(enciphered ? "a.rae" : "a.raw");
        CTDSRaw raw;
        raw.SetEnciphered(enciphered);
        raw.SetFileName(W(path));
        raw.WriteLine(L"--one");
        raw.WriteLine(L"--two");
        // The two records before this opened and closed the log for themselves. Reading needs it
        // held open, as the reading position belongs to the open log.
        ASSERT_EQ(raw.Open(1), 1);
        ASSERT_EQ(raw.Rewind(), 1);
        CString line;
        long at = -1;
        ASSERT_EQ(raw.ReadLine(line, &at), 1);
        EXPECT_EQ(at, 0);
        // Writing goes to the end of the file while the reader stands after the first record. If
        // the position were not put back, --two would be skipped.
        EXPECT_EQ(raw.WriteLine(L"--three"), 1);
        std::vector<CString> rest;
        while (raw.ReadLine(line, nullptr))
            rest.push_back(line);
        ASSERT_EQ(rest.size(), 2u) << enciphered;
        EXPECT_EQ(rest[0], CString(L"--two"));
        EXPECT_EQ(rest[1], CString(L"--three"));
        // At the end, a record written is the next one read.
        EXPECT_EQ(raw.WriteLine(L"--four"), 1);
        // The loop above ran into the end of the file. That must not stick: the record just added
        // has to be readable without a rewind.
        ASSERT_EQ(raw.ReadLine(line, nullptr), 1) << enciphered;
        EXPECT_EQ(line, CString(L"--four"));
        raw.Close();
    }
}

// The position ReadLine hands out is the byte offset of the record read,
// through a rewind and a record appended in the middle of the reading.
TEST(RawLogReadWrite, ReadPositionsAreByteOffsets)
{
    TempDir dir;
    for (int enciphered = 0; enciphered <= 1; ++enciphered) {
        const std::string path = dir.file(enciphered ? "p.rae" : "p.raw");
        CTDSRaw raw;
        raw.SetEnciphered(enciphered);
        raw.SetFileName(W(path));
        const wchar_t* records[] = {L"--a", L"SP,PN1,N 1.0,E 2.0,EL3.0,--CODE", L"--carries,commas"};
        for (const wchar_t* record : records)
            ASSERT_EQ(raw.WriteLine(record), 1);
        // Offsets as the bytes lie in the file.
        std::vector<long> offsets;
        {
            // The offsets are worked out from the bytes themselves, apart from the class, so that
            // the positions ReadLine gives are checked against something independent.
            FILE* f = std::fopen(path.c_str(), "rb");
            ASSERT_NE(f, nullptr);
            long at = 0;
            int c = 0;
            offsets.push_back(0);
            // A plain record ends at its newline, so the next begins one byte later. The three
            // records of 3, 31 and 16 characters give the offsets 0, 4, 36 and 53.
            if (!enciphered) {
                while ((c = std::fgetc(f)) != EOF) {
                    ++at;
                    if (c == '\n')
                        offsets.push_back(at);
                }
            } else {
                // An enciphered record starts with two bytes holding the length of the block
                // behind them, low byte first. Adding 2 for these bytes leads to the next record,
                // and the loop ends when no two bytes are left.
                unsigned char h[2];
                while (std::fread(h, 1, 2, f) == 2) {
                    const long n = h[0] | (h[1] << 8);
                    at += 2 + n;
                    std::fseek(f, at, SEEK_SET);
                    offsets.push_back(at);
                }
            }
            std::fclose(f);
        }
        // Three records give four offsets: the last is the end of the file, which is where the
        // record appended below will begin.
        ASSERT_EQ(offsets.size(), 4u) << enciphered;
        ASSERT_EQ(raw.Open(1), 1);
        for (int round = 0; round < 2; ++round) {
            ASSERT_EQ(raw.Rewind(), 1);
            CString line;
            long at = -1;
            for (size_t i = 0; i < 3; ++i) {
                ASSERT_EQ(raw.ReadLine(line, &at), 1);
                EXPECT_EQ(at, offsets[i]) << enciphered << " " << i;
                EXPECT_EQ(line, CString(records[i]));
                // Appends once only, in the first round and after the first record. The rest of
                // that round shows that the positions stay right after a write, and the second
                // round that a rewind finds the same four records.
                if (round == 0 && i == 0) {
                    ASSERT_EQ(raw.WriteLine(L"--appended"), 1);
                }
            }
            ASSERT_EQ(raw.ReadLine(line, &at), 1);
            EXPECT_EQ(at, offsets[3]) << enciphered;
            EXPECT_EQ(line, CString(L"--appended"));
            EXPECT_EQ(raw.ReadLine(line, &at), 0);
        }
        raw.Close();
    }
}

}  // namespace
