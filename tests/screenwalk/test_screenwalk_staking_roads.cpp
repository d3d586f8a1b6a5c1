// The staking walk of stations and offsets: the real KVLumoTS at 640 x 480
// with a total station on a pseudo-terminal (see StakingWalk.h). A new
// project, given the design of a road (an alignment with a vertical profile
// and a template) in a LandXML file among its background layers and opened
// again; the instrument connected; the station, its backsight and a line of
// two points keyed. Stake Line offers the station setup, and once it is
// measured the line is picked on the map and a station 2.5 m left of it is
// staked and stored; the road's settings stake a station 3.5 m left of its
// centre line on the template's edge, which is staked and stored. The cut
// sheet of the stations and offsets staked is made; it names each stake by
// its design station and offset. Every number of the log and the cut
// sheet, the side of each stake and the sign of each difference, is
// checked against the plane arithmetic of the shots, the line and the
// road, and none of their lines carries the unset value or a signed zero; the reports and the alignment staking dialog are
// compared with pictures whose numbers the traces state.
//
// Regenerate the references:
//         cd build/test && KV_UPDATE_PICTURES=1 ctest -R screenwalk_staking_roads --output-on-failure
// and look at every picture.
#include "StakingWalk.h"

namespace {

using namespace kvwalk;

constexpr const char* kProject = "Stake2";

// The line: points 3 and 4, due north at easting 2050, rising 2 m over 80 m.
constexpr Xyz kLineStart{2050.0, 1000.0, 100.0};
constexpr Xyz kLineEnd{2050.0, 1080.0, 102.0};
// The road: centre line due north at easting 1980 from northing 1000,
// stations from 0; grade line from 100 at station 0 to 104 at 200; a
// template falling 2 % over 3.5 m either side.
constexpr double kRoadEasting = 1980.0, kRoadStart = 1000.0, kCrossFall = -0.02, kLane = 3.5;
double RoadGrade(double station) { return 100.0 + station * 4.0 / 200.0; }

// The road's LandXML: what a designer's office hands over.
constexpr const char* kRoadXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<LandXML xmlns="http://www.landxml.org/schema/LandXML-1.2" date="2026-01-01" time="10:00:00" version="1.2">
 <Units><Metric areaUnit="squareMeter" linearUnit="meter" volumeUnit="cubicMeter" temperatureUnit="celsius" pressureUnit="milliBars" angularUnit="decimal degrees" directionUnit="decimal degrees"/></Units>
 <Alignments name="Roads">
  <Alignment name="CL" length="200" staStart="0">
   <CoordGeom><Line><Start>1000 1980</Start><End>1200 1980</End></Line></CoordGeom>
   <Profile name="P1"><ProfAlign name="FG"><PVI>0 100</PVI><PVI>200 104</PVI></ProfAlign></Profile>
  </Alignment>
 </Alignments>
 <GradeModel name="GM">
  <GradeSurface name="GS" alignmentRef="CL" surfaceType="finalSurface">
   <Zones side="right"><Zone category="carriageway" staStart="0" staEnd="200" startWidth="3.5" endWidth="3.5" startVertValue="-2" startVertType="slope" endVertValue="-2" endVertType="slope" priority="1"><ZoneWidth staStart="0" staEnd="200" startWidth="3.5" endWidth="3.5"/></Zone></Zones>
   <Zones side="left"><Zone category="carriageway" staStart="0" staEnd="200" startWidth="3.5" endWidth="3.5" startVertValue="-2" startVertType="slope" endVertValue="-2" endVertType="slope" priority="1"><ZoneWidth staStart="0" staEnd="200" startWidth="3.5" endWidth="3.5"/></Zone></Zones>
  </GradeSurface>
 </GradeModel>
</LandXML>
)";

// The line's station 30, 2.5 m left; the road's station 50 on the left
// edge of the template; where the rod stands for each.
constexpr double kLineStation = 30.0, kLineOffset = -2.5;
constexpr double kRoadStation = 50.0, kRoadOffset = -kLane;
constexpr Xyz kRodOnLine{2047.490, 1030.010, 100.700};
constexpr Xyz kRodOnRoad{1976.520, 1050.015, 100.950};

// The start-up project manager: the first project and Open.
constexpr Box kFirstProject{2, 136, 348, 28};
constexpr Box kOpen{1, 414, 158, 64};
// The map's Fit; the line on the map once fitted; the select-line bar's OK.
constexpr Box kFit{183, 1, 88, 94};
constexpr Box kTheLine{305, 225, 10, 20};
constexpr Box kSelectLineOk{2, 414, 84, 62};
// The stake line dialog's station and offset; its Stake point.
constexpr Box kLineStationField{172, 164, 144, 38};
constexpr Box kLineOffsetField{488, 164, 144, 38};
// The road list's first road under its group; Edit; the road settings'
// Stake (the middle of three).
constexpr Box kFirstRoad{2, 70, 420, 30};
constexpr Box kRoadEdit{432, 40, 188, 62};
constexpr Box kMiddleOfThree{214, 414, 210, 64};
// The alignment staking dialog: its station and vertical offset, Stake and
// Cancel.
constexpr Box kRoadStationField{148, 76, 200, 32};
constexpr Box kRoadVerticalField{148, 220, 160, 32};
constexpr Box kRoadStake{2, 350, 156, 62};
constexpr Box kRoadCancel{482, 350, 156, 62};
// The cut sheet kinds: stations and offsets.
constexpr Box kStationsAndOffsets{26, 146, 250, 28};
// The stake report's text, the alignment staking dialog, the cut sheet.
constexpr Box kReportText{2, 42, 636, 334};
constexpr Box kRoadDialog{0, 40, 640, 374};

// One station and offset stake as the log and the cut sheet must have it.
struct Stake {
    double station, offset;  // design; offset negative left
    Xyz at;                  // design point
    std::string staked;
    Xyz rod;
    double rodStation, rodOffset;
};

// CF with station, side (1 right, 2 left) and the rod's absolute offset;
// OE, the offset error (|rod offset| - |design offset|); DE; SD (design
// minus staked).
std::vector<std::string> RecordsOf(const Stake& s) {
    const int side = std::fabs(s.rodOffset) < 0.001 ? 0 : (s.rodOffset > 0 ? 1 : 2);
    return {"CF,ST" + Fixed(s.station, 3) + ",OD" + std::to_string(side) + ",OL" + Fixed(std::fabs(s.rodOffset), 3) +
                ",EL" + Fixed(s.rod.z, 4) + ",GD" + Fixed(s.at.z, 4),
            "OE,ST" + Fixed(s.station, 3) + ",OE" + Fixed(std::fabs(s.rodOffset) - std::fabs(s.offset), 3),
            "DE,PN,N " + Fixed(s.at.n, 3) + ",E " + Fixed(s.at.e, 3) + ",EL" + Fixed(s.at.z, 3) + ",--",
            "SD,ND" + Fixed(s.at.n - s.rod.n, 3) + ",ED" + Fixed(s.at.e - s.rod.e, 3) + ",LD" + Fixed(s.at.z - s.rod.z, 3),
            "SK,OP1,FP" + s.staked + ","};
}

// Its line of the stations and offsets report: the stake's design station
// and offset with its side (the offset is the rod's less its error, as the
// records give them), cut/fill (design minus staked), elevation, grade,
// description.
std::string CutSheetLineOf(const Stake& s) {
    const double offset = std::stod(Fixed(std::fabs(s.rodOffset), 3)) -
                          std::stod(Fixed(std::fabs(s.rodOffset) - std::fabs(s.offset), 3));
    return Fixed(s.station, 3) + "," + (s.offset > 0 ? "Right" : "Left") + "," + Fixed(offset, 3) + "," +
           Fixed(s.at.z - s.rod.z, 3) + "," + Fixed(s.rod.z, 3) + "," + Fixed(s.at.z, 3) + ",";
}

class RoadStakingWalk : public StakingWalk {};

}  // namespace

TEST_F(RoadStakingWalk, StakeALineStationAndARoadStationOnItsTemplateThenTheCutSheet) {
    // A new project, given the road among its background layers, opened
    // again.
    ASSERT_NO_FATAL_FAILURE(new_project(kProject));
    close_window();
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());
    const fs::path folder = Project(kProject);
    {
        std::ofstream(folder / "Road.xml") << kRoadXml;
        const fs::path ini = folder / (std::string(kProject) + ".ini");
        // The project's layers: its own points, then the road (as the
        // background layers dialog records them).
        std::string settings = ReadText(ini);
        ASSERT_EQ(settings.find("[LAYERS]"), std::string::npos) << settings;
        settings += "\n[LAYERS]\nFile00=Database\nConf00=\nFile01=Road.xml\nConf01=\n";
        std::ofstream(ini, std::ios::binary) << settings;
    }
    ASSERT_NO_FATAL_FAILURE(restart_program());
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kFirstProject, "project chosen"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kOpen, "project files"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kLeft, "project opened"));

    ASSERT_NO_FATAL_FAILURE(ConnectInstrument());
    ASSERT_NO_FATAL_FAILURE(KeyPoints({kStation, kBacksight, kLineStart, kLineEnd}, 2));

    // Stake Line offers the station setup; once it is measured the line is
    // picked on the map.
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kMenuStaking, "staking menu"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kStakeLine, "station setup offered"));
    ASSERT_NO_FATAL_FAILURE(SetUpStationAsOffered());
    // Fit first: how the map was zoomed before depends on what was drawn
    // when, the whole job does not.
    click(kFit);
    ASSERT_NO_FATAL_FAILURE(settle_after({}, "map fitted"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kTheLine, "line picked"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kSelectLineOk, "stake line"));
    ASSERT_NO_FATAL_FAILURE(Retype(kLineStationField, Fixed(kLineStation, 0)));
    ASSERT_NO_FATAL_FAILURE(Retype(kLineOffsetField, Fixed(kLineOffset, 1)));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kLineStationField, "station and offset keyed"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kLeft, "stake information of the line station"));

    std::vector<Stake> stakes;
    {
        // Station 30 on the line: 3/8 of its rise; the rod's station and
        // offset from the line due north.
        Stake s{kLineStation, kLineOffset,
                {kLineStart.e + kLineOffset, kLineStart.n + kLineStation,
                 kLineStart.z + (kLineEnd.z - kLineStart.z) * kLineStation / (kLineEnd.n - kLineStart.n)},
                "5", {}, 0, 0};
        s.rod = RodOf(ObservationOf(kRodOnLine));
        s.rodStation = s.rod.n - kLineStart.n;
        s.rodOffset = s.rod.e - kLineStart.e;
        SCOPED_TRACE("the report reads: Station design 0+" + Fixed(s.station, 3) + " staked 0+" +
                     Fixed(s.rodStation, 3) + " / Offset design " + Fixed(-s.offset, 3) + "m staked " +
                     Fixed(std::fabs(s.rodOffset), 3) + "m / Side: Left / " +
                     (s.at.z - s.rod.z < 0 ? "Cut: " : "Fill: ") + Fixed(std::fabs(s.at.z - s.rod.z), 3) + "m");
        TurnMeasureAndStore(kRodOnLine, box::kMeasureWide, "the line station", "staking_report_line", &kReportText);
        ASSERT_FALSE(HasFatalFailure());
        stakes.push_back(s);
    }
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kRight, "stake line closed: the main menu"));

    // The road: its settings, Stake; station 50 on the template's left
    // edge (the first point of its section, which a fresh start takes).
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kMenuRoads, "roads"));
    click(kFirstRoad);  // the road (chosen already as the only one)
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kRoadEdit, "road settings"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kMiddleOfThree, "alignment staking"));
    ASSERT_NO_FATAL_FAILURE(Retype(kRoadStationField, Fixed(kRoadStation, 0)));
    {
        const double design = RoadGrade(kRoadStation) + kCrossFall * kLane;
        SCOPED_TRACE("the dialog reads: station 0+" + Fixed(kRoadStation, 3) + ", offset " + Fixed(kRoadOffset, 3) +
                     "m Left, total offset " + Fixed(kLane, 3) + "m, stake elevation " + Fixed(design, 3) +
                     "m; the section: the template falling to both sides from the centre line");
        click(kRoadVerticalField);  // the station is taken as its field loses the focus
        ASSERT_NO_FATAL_FAILURE(expect_screen("staking_road_dialog", {.detail = &kRoadDialog}));
    }
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kRoadStake, "stake information of the road station"));
    {
        Stake s{kRoadStation, kRoadOffset,
                {kRoadEasting + kRoadOffset, kRoadStart + kRoadStation,
                 RoadGrade(kRoadStation) + kCrossFall * kLane},
                "6", {}, 0, 0};
        s.rod = RodOf(ObservationOf(kRodOnRoad));
        s.rodStation = s.rod.n - kRoadStart;
        s.rodOffset = s.rod.e - kRoadEasting;
        TurnMeasureAndStore(kRodOnRoad, box::kMeasureWide, "the road station");
        ASSERT_FALSE(HasFatalFailure());
        stakes.push_back(s);
    }
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kRoadCancel, "alignment staking closed"));

    // The log: each stake's records in order, numbers from its shot; no
    // record carries the unset value or a signed zero.
    const std::string raw = ReadText(folder / (std::string(kProject) + ".raw"));
    EXPECT_EQ(UnsetOrSignedZero(raw), std::vector<std::string>{}) << raw;
    const std::vector<std::string> records = StakeRecords(raw);
    ASSERT_EQ(records.size(), 5 * stakes.size()) << "the stake records of the log";
    for (size_t i = 0; i < stakes.size(); ++i) {
        const std::vector<std::string> want = RecordsOf(stakes[i]);
        for (size_t k = 0; k < 4; ++k) EXPECT_EQ(records[5 * i + k], want[k]) << "stake at " << stakes[i].station;
        EXPECT_EQ(records[5 * i + 4].rfind(want[4], 0), 0u) << records[5 * i + 4];
    }

    // The cut sheet of the stations and offsets staked.
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kMenu, "main menu for the cut sheet"));
    std::vector<std::string> csv;
    ASSERT_NO_FATAL_FAILURE(MakeCutSheet(kProject, &kStationsAndOffsets, {}, nullptr, csv));
    ASSERT_EQ(csv.size(), 1 + stakes.size());
    EXPECT_EQ(csv[0], "STATION,SIDE,OFFSET,CUT/FILL,ELEVATION,GRADE,DESC");
    for (size_t i = 0; i < stakes.size(); ++i) EXPECT_EQ(csv[1 + i], CutSheetLineOf(stakes[i]));
    EXPECT_EQ(UnsetOrSignedZero(ReadText(folder / (std::string(kProject) + ".csv"))), std::vector<std::string>{});
    ASSERT_NO_FATAL_FAILURE(close_over_main_menu());
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());

    // Each staked point is stored where its shot put the rod.
    std::vector<std::pair<std::string, Xyz>> staked;
    for (const Stake& s : stakes) staked.emplace_back(s.staked, s.rod);
    ExpectStored(folder / (std::string(kProject) + ".dbf"), staked);
}
namespace {

// The same road at UTM grid coordinates (metres): the station stands at
// E 500 000, N 6 000 000; the centre line runs due north 20 m west of it.
// Lower case only: a name typed with no shift key held.
constexpr const char* kUtmProject = "stakeutm";
constexpr Xyz kUtmStation{500000.0, 6000000.0, 100.0};
constexpr Xyz kUtmBacksight{500000.0, 6000100.0, 101.0};
constexpr double kUtmRoadEasting = 499980.0, kUtmRoadStart = 6000000.0;
// Points well below the road (99.0): the surface of the project's points
// they make spans the stakes, and ticked for the map it is no design.
constexpr Xyz kLowWest{499950.0, 6000000.0, 99.0};
constexpr Xyz kLowNorthWest{499950.0, 6000120.0, 99.0};
constexpr Xyz kLowNorth{500000.0, 6000120.0, 99.0};

constexpr const char* kUtmRoadXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<LandXML xmlns="http://www.landxml.org/schema/LandXML-1.2" date="2026-01-01" time="10:00:00" version="1.2">
 <Units><Metric areaUnit="squareMeter" linearUnit="meter" volumeUnit="cubicMeter" temperatureUnit="celsius" pressureUnit="milliBars" angularUnit="decimal degrees" directionUnit="decimal degrees"/></Units>
 <Alignments name="Roads">
  <Alignment name="CL" length="200" staStart="0">
   <CoordGeom><Line><Start>6000000 499980</Start><End>6000200 499980</End></Line></CoordGeom>
   <Profile name="P1"><ProfAlign name="FG"><PVI>0 100</PVI><PVI>200 104</PVI></ProfAlign></Profile>
  </Alignment>
 </Alignments>
 <GradeModel name="GM">
  <GradeSurface name="GS" alignmentRef="CL" surfaceType="finalSurface">
   <Zones side="right"><Zone category="carriageway" staStart="0" staEnd="200" startWidth="3.5" endWidth="3.5" startVertValue="-2" startVertType="slope" endVertValue="-2" endVertType="slope" priority="1"><ZoneWidth staStart="0" staEnd="200" startWidth="3.5" endWidth="3.5"/></Zone></Zones>
   <Zones side="left"><Zone category="carriageway" staStart="0" staEnd="200" startWidth="3.5" endWidth="3.5" startVertValue="-2" startVertType="slope" endVertValue="-2" endVertType="slope" priority="1"><ZoneWidth staStart="0" staEnd="200" startWidth="3.5" endWidth="3.5"/></Zone></Zones>
  </GradeSurface>
 </GradeModel>
</LandXML>
)";

// Data: Surfaces; the surface sets' Point Database box and Cancel.
constexpr Box kDataSurfaces{82, 228, 474, 68};
constexpr Box kPointDatabaseBox{55, 71, 26, 26};
constexpr Box kSetsCancel{532, 414, 106, 64};

// The two road stakes, both on the template's left edge: station 50 before
// the restart, station 60 after it; each rod 0.050 above its design.
constexpr double kFirstStation = 50.0, kSecondStation = 60.0;
constexpr Xyz kRodAtFirst{499976.520, 6000050.015, 100.980};
constexpr Xyz kRodAtSecond{499976.490, 6000059.990, 101.180};

}  // namespace

// A road at UTM coordinates of millions of metres, with the surface of the
// project's points ticked in the surface sets for the map alone: the
// road's own Surface box is off, so its stakes take their cut/fill from the
// design, and the readout says so. The program is closed while the road is
// staked and started again: road staking then shows its readout (station
// and offset rows, cut/fill) as before. No record of the log and no line of
// the cut sheet carries the unset value or a signed zero.
TEST_F(RoadStakingWalk, AtUtmMetresAShownSurfaceLeavesTheDesignAndARestartKeepsTheReadout) {
    m_stationAt = kUtmStation;
    ASSERT_NO_FATAL_FAILURE(new_project(kUtmProject));
    close_window();
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());
    const fs::path folder = Project(kUtmProject);
    {
        std::ofstream(folder / "Road.xml") << kUtmRoadXml;
        const fs::path ini = folder / (std::string(kUtmProject) + ".ini");
        std::string settings = ReadText(ini);
        ASSERT_EQ(settings.find("[LAYERS]"), std::string::npos) << settings;
        settings += "\n[LAYERS]\nFile00=Database\nConf00=\nFile01=Road.xml\nConf01=\n";
        std::ofstream(ini, std::ios::binary) << settings;
    }
    // Started with the project opened; an instrument kept from the last run
    // is connected at once (its level page first) and the project offers
    // its last station setup, which is taken.
    const auto open_project = [&](bool instrumentKept, const std::string& when) {
        m_station.ClearRequests();
        ASSERT_NO_FATAL_FAILURE(restart_program());
        if (instrumentKept) {
            const auto deadline = Clock::now() + kStepTimeout;
            for (bool asked = false; !asked;) {
                for (const std::string& request : m_station.Requests())
                    asked = asked || request.rfind("%R1Q,2003,", 0) == 0;
                ASSERT_LT(Clock::now(), deadline) << when << ": the kept instrument was not connected at the start";
                if (!asked) std::this_thread::sleep_for(kPoll);
            }
            ASSERT_NO_FATAL_FAILURE(settle_after({}, "level page " + when));
            ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kWhole, "level accepted " + when));
        }
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kFirstProject, "project chosen " + when));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kOpen, "project files " + when));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kLeft, "project opened " + when));
        if (instrumentKept) {
            ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kLeft, "last station setup taken " + when));
            ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kMenu, "main menu " + when));
        }
    };
    ASSERT_NO_FATAL_FAILURE(open_project(false, "with the road"));
    ASSERT_NO_FATAL_FAILURE(ConnectInstrument());
    ASSERT_NO_FATAL_FAILURE(KeyPoints({kUtmStation, kUtmBacksight, kLowWest, kLowNorthWest, kLowNorth}));
    // The station set up as Stake Points offers it; its dialog closed.
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kMenuStaking, "staking menu"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kStakePoints, "station setup offered"));
    ASSERT_NO_FATAL_FAILURE(SetUpStationAsOffered());
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kRight, "stake points closed"));

    // The surface of the project's points ticked for the map.
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kMenuData, "data for the surfaces"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kDataSurfaces, "surface sets"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kPointDatabaseBox, "the points' surface shown"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kSetsCancel, "surface sets closed"));

    // Road staking: its settings, Stake, a station on the left edge.
    const auto road_staking = [&](double station, const std::string& when) {
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kMenuRoads, "roads " + when));
        click(kFirstRoad);
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kRoadEdit, "road settings " + when));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kMiddleOfThree, "alignment staking " + when));
        ASSERT_NO_FATAL_FAILURE(Retype(kRoadStationField, Fixed(station, 0)));
        click(kRoadVerticalField);
    };
    const auto design_at = [](double station) {
        return Xyz{kUtmRoadEasting - kLane, kUtmRoadStart + station, RoadGrade(station) + kCrossFall * kLane};
    };
    std::vector<Stake> stakes;
    const auto stake = [&](double station, const Xyz& rodAt, const std::string& guidance, const std::string& staked) {
        Stake s{station, -kLane, design_at(station), staked, {}, 0, 0};
        s.rod = RodOf(ObservationOf(rodAt, kUtmStation), kUtmStation);
        s.rodStation = s.rod.n - kUtmRoadStart;
        s.rodOffset = s.rod.e - kUtmRoadEasting;
        const double cut = s.rod.z - s.at.z;
        // From the instrument: the rod's miss along the sight to the design
        // point (Out: move away) and across it (Right: move right).
        const double de = s.at.e - s.rod.e, dn = s.at.n - s.rod.n;
        const double se = s.at.e - kUtmStation.e, sn = s.at.n - kUtmStation.n, sight = std::hypot(se, sn);
        const double along = (de * se + dn * sn) / sight, across = (de * sn - dn * se) / sight;
        SCOPED_TRACE("the readout reads: " + std::string(along > 0 ? "Out " : "In ") + Fixed(std::fabs(along), 3) +
                     "m, " + (across > 0 ? "Right " : "Left ") + Fixed(std::fabs(across), 3) + "m, " +
                     (cut > 0 ? "Cut (design) " : "Fill (design) ") + Fixed(std::fabs(cut), 3) + "m; under it 0+" +
                     Fixed(station, 3) + " L " + Fixed(kLane, 3) + "m");
        TurnMeasureAndStore(rodAt, box::kMeasureWide, "station " + Fixed(station, 0), {}, nullptr, guidance);
        if (!HasFatalFailure()) stakes.push_back(s);
    };
    ASSERT_NO_FATAL_FAILURE(road_staking(kFirstStation, "before the restart"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kRoadStake, "stake information of station 50"));
    ASSERT_NO_FATAL_FAILURE(stake(kFirstStation, kRodAtFirst, "staking_road_shown_surface", "6"));

    // Station 60 staked and turned to; the program closed in the middle.
    ASSERT_NO_FATAL_FAILURE(Retype(kRoadStationField, Fixed(kSecondStation, 0)));
    click(kRoadVerticalField);
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kRoadStake, "stake information of station 60"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kFirstOfThree, "turned to station 60"));
    close_window();
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());

    // Started again: road staking shows its readout.
    ASSERT_NO_FATAL_FAILURE(open_project(true, "after the restart"));
    ASSERT_NO_FATAL_FAILURE(road_staking(kSecondStation, "after the restart"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kRoadStake, "stake information of station 60 after the restart"));
    ASSERT_NO_FATAL_FAILURE(stake(kSecondStation, kRodAtSecond, "staking_road_restarted", "7"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kRoadCancel, "alignment staking closed"));

    // The log: each stake's records, the design's grade in CF, nothing unset
    // written as a number.
    const std::string raw = ReadText(folder / (std::string(kUtmProject) + ".raw"));
    EXPECT_EQ(UnsetOrSignedZero(raw), std::vector<std::string>{}) << raw;
    const std::vector<std::string> records = StakeRecords(raw);
    ASSERT_EQ(records.size(), 5 * stakes.size()) << raw;
    for (size_t i = 0; i < stakes.size(); ++i) {
        const std::vector<std::string> want = RecordsOf(stakes[i]);
        for (size_t k = 0; k < 4; ++k) EXPECT_EQ(records[5 * i + k], want[k]) << "stake at " << stakes[i].station;
        EXPECT_EQ(records[5 * i + 4].rfind(want[4], 0), 0u) << records[5 * i + 4];
    }

    // The cut sheets of the stakes: stations and offsets, and points.
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kMenu, "main menu for the cut sheet"));
    std::vector<std::string> csv;
    ASSERT_NO_FATAL_FAILURE(MakeCutSheet(kUtmProject, &kStationsAndOffsets, {}, nullptr, csv));
    ASSERT_EQ(csv.size(), 1 + stakes.size());
    for (size_t i = 0; i < stakes.size(); ++i) EXPECT_EQ(csv[1 + i], CutSheetLineOf(stakes[i]));
    EXPECT_EQ(UnsetOrSignedZero(ReadText(folder / (std::string(kUtmProject) + ".csv"))), std::vector<std::string>{});
    ASSERT_NO_FATAL_FAILURE(close_over_main_menu());
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());
}
