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
// The line on the map once the station is set up; the select-line bar's OK.
constexpr Box kTheLine{556, 128, 10, 20};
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
