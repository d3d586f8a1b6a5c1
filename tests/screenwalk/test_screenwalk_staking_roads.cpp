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
#include <optional>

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
// The map's Fit; the rows of the fitted map the line crosses between the
// heights of its ends; the select-line bar's OK.
constexpr Box kFit{183, 1, 88, 94};
constexpr int kLineRowTop = 220, kLineRowBottom = 240, kMapRight = 500;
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
// minus staked). A station that an overlapping equation gives twice is
// written with the letter of its side after the number (`letter`).
std::vector<std::string> RecordsOf(const Stake& s, const std::string& letter = {}) {
    const int side = std::fabs(s.rodOffset) < 0.001 ? 0 : (s.rodOffset > 0 ? 1 : 2);
    return {"CF,ST" + Fixed(s.station, 3) + letter + ",OD" + std::to_string(side) + ",OL" +
                Fixed(std::fabs(s.rodOffset), 3) + ",EL" + Fixed(s.rod.z, 4) + ",GD" + Fixed(s.at.z, 4),
            "OE,ST" + Fixed(s.station, 3) + letter + ",OE" + Fixed(std::fabs(s.rodOffset) - std::fabs(s.offset), 3),
            "DE,PN,N " + Fixed(s.at.n, 3) + ",E " + Fixed(s.at.e, 3) + ",EL" + Fixed(s.at.z, 3) + ",--",
            "SD,ND" + Fixed(s.at.n - s.rod.n, 3) + ",ED" + Fixed(s.at.e - s.rod.e, 3) + ",LD" + Fixed(s.at.z - s.rod.z, 3),
            "SK,OP1,FP" + s.staked + ","};
}

// Its line of the stations and offsets report: the stake's design station
// and offset with its side (the offset is the rod's less its error, as the
// records give them), cut/fill (design minus staked), elevation, grade,
// description.
std::string CutSheetLineOf(const Stake& s, const std::string& letter = {}) {
    const double offset = std::stod(Fixed(std::fabs(s.rodOffset), 3)) -
                          std::stod(Fixed(std::fabs(s.rodOffset) - std::fabs(s.offset), 3));
    return Fixed(s.station, 3) + letter + "," + (s.offset > 0 ? "Right" : "Left") + "," + Fixed(offset, 3) + "," +
           Fixed(s.at.z - s.rod.z, 3) + "," + Fixed(s.rod.z, 3) + "," + Fixed(s.at.z, 3) + ",";
}

// Parts of the window that tell which step the program is on, each compared
// with the same part of a reference: the start of a title (before the
// numbers some titles go on with), a whole title, the stake report's
// choices, the map.
constexpr Box kTitleStart{0, 0, 160, 40};
constexpr Box kTitleBar{0, 0, 320, 40};
// The rows of the readout above the stake view (its miss and cut or fill),
// blank until a shot; the readout's page button beside them.
constexpr Box kReadoutRows{74, 100, 460, 84};
constexpr Box kReadoutPage{2, 136, 68, 48};
// The report's "do not show the report" choice (its buttons' focus differs
// between reports).
constexpr Box kReportChoices{0, 376, 640, 38};

// Where the line from point 3 to point 4 is drawn on the fitted map: the
// rightmost column that is dark through the rows between its ends (the
// road's centre line, left of it, is another; the dotted sight to the
// backsight is not solid). Fit's scale differs a little from run to run, so
// the tap goes where the line is. Empty when there is none.
std::optional<Box> LineOnMap(const kv::draw::Image& shot) {
    if (shot.empty() || shot.height <= kLineRowBottom || shot.width < kMapRight) return std::nullopt;
    auto dark = [](uint32_t p) { return ((p >> 16) & 0xFF) < 96 && ((p >> 8) & 0xFF) < 96 && (p & 0xFF) < 96; };
    for (int x = kMapRight - 1; x >= 0; --x) {
        bool solid = true;
        for (int y = kLineRowTop; y <= kLineRowBottom && solid; ++y) solid = dark(shot.at(x, y));
        if (solid) return Box{x - 3, kLineRowTop, 7, kLineRowBottom - kLineRowTop};
    }
    return std::nullopt;
}

class RoadStakingWalk : public StakingWalk {
protected:
    // Each step waits for what it needs: the dialog it taps shown by its
    // title, the instrument's turn, the measure button there and up again,
    // the log's record of the stored point.

    // The stake information shown: Turn; the instrument turned and the
    // staking view offers its measure button. The fake then answers a
    // measurement with the prism at `rod`.
    void Turn(const Xyz& rod, const std::string& what) {
        ASSERT_NO_FATAL_FAILURE(expect_part("staking_stake_info", kTitleStart, "stake information of " + what));
        PrismAt(rod);
        m_station.ClearRequests();
        click(box::kFirstOfThree);
        ASSERT_NO_FATAL_FAILURE(ExpectRequest("%R1Q,9027,", "turned to " + what));
        ASSERT_NO_FATAL_FAILURE(expect_part("staking_road_restarted", box::kMeasureWide, "turned to " + what));
        // The button is there from the last stake while the program still
        // waits for the turn's reply; a shot measured then is cleared when
        // the stake begins after it.
        ASSERT_NO_FATAL_FAILURE(wait_quiet("stake begun at " + what, kStakeStartTimer));
    }

    // Turn, the rod measured at `rod` (the guidance then compared with its
    // picture when named), Enter (after a tap on the readout's page button
    // with `pageFirst`, which takes the keyboard): the stake report
    // (compared with its picture when named, on `reportBox`); Store, the
    // store point; OK: the point `staked` is in the log `raw`.
    void StakeAndStore(const Xyz& rod, const std::string& staked, const fs::path& raw, const std::string& what,
                       const std::string& report = {}, const Box* reportBox = nullptr,
                       const std::string& guidance = {}, bool pageFirst = false) {
        ASSERT_NO_FATAL_FAILURE(Turn(rod, what));
        ASSERT_NO_FATAL_FAILURE(
            Measure(box::kMeasureWide, "measured at " + what, guidance, &box::kGuidance, &kReadoutRows));
        // The observation handled: the measure button (a check button,
        // down while the instrument measures) is up again.
        ASSERT_NO_FATAL_FAILURE(expect_part("staking_road_restarted", box::kMeasureWide, "measured at " + what));
        if (pageFirst) ASSERT_NO_FATAL_FAILURE(tap_and_settle(kReadoutPage, "readout paged at " + what));
        ASSERT_NO_FATAL_FAILURE(key(XK_Return));
        if (report.empty()) {
            ASSERT_NO_FATAL_FAILURE(expect_part("staking_report_line", kReportChoices, "stake report of " + what));
        } else {
            ASSERT_NO_FATAL_FAILURE(expect_screen(report, {.detail = reportBox}));
        }
        click(box::kFirstOfThree);
        ASSERT_NO_FATAL_FAILURE(expect_part("staking_store_point", kTitleStart, "store point of " + what));
        click(box::kLeft);
        ASSERT_NO_FATAL_FAILURE(ExpectFileHolds(raw, "SK,OP1,FP" + staked + ",", what + " stored"));
        ASSERT_NO_FATAL_FAILURE(expect_part("staking_store_point", kTitleStart, what + " stored", false));
    }

    // A tap that opens a dialog, which is then shown with its title.
    void Open(const Box& button, const std::string& reference, const std::string& what) {
        click(button);
        ASSERT_NO_FATAL_FAILURE(expect_part(reference, kTitleBar, what));
    }

    // Started with the project opened; an instrument kept from the last run
    // is connected at once (its level page first) and the project offers
    // its last station setup, which is taken.
    void OpenProject(bool instrumentKept, const std::string& when) {
        m_station.ClearRequests();
        ASSERT_NO_FATAL_FAILURE(restart_program());
        if (instrumentKept) {
            ASSERT_NO_FATAL_FAILURE(ExpectRequest("%R1Q,2003,", "the kept instrument connected at the start " + when));
            ASSERT_NO_FATAL_FAILURE(expect_part("links_level", kTitleBar, "level page " + when));
            ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kWhole, "level accepted " + when));
        }
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kFirstProject, "project chosen " + when));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kOpen, "project files " + when));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kLeft, "project opened " + when));
        if (instrumentKept) {
            // The offer comes once the project has loaded, after a pause.
            ASSERT_NO_FATAL_FAILURE(
                expect_part("restart_last_setup_offered", kTitleBar, "last station setup offered " + when));
            ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kLeft, "last station setup taken " + when));
            ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kMenu, "main menu " + when));
        }
    }
};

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
    // The tap gives Fit the focus, so the window changes even when the map
    // was fitted already.
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kFit, "map fitted"));
    {
        const kv::draw::OwnedImage fitted = screenshot();
        const std::optional<Box> line = LineOnMap(fitted.view());
        if (!line) {
            fail_step("line on the map", "no line from point 3 to point 4 was drawn", fitted);
            return;
        }
        click(*line);
    }
    // The line picked: the bar's OK is offered.
    ASSERT_NO_FATAL_FAILURE(expect_part("staking_line_picked", kSelectLineOk, "line picked"));
    ASSERT_NO_FATAL_FAILURE(Open(kSelectLineOk, "staking_stake_line", "stake line"));
    ASSERT_NO_FATAL_FAILURE(Retype(kLineStationField, Fixed(kLineStation, 0)));
    ASSERT_NO_FATAL_FAILURE(Retype(kLineOffsetField, Fixed(kLineOffset, 1)));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kLineStationField, "station and offset keyed"));
    click(box::kLeft);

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
        ASSERT_NO_FATAL_FAILURE(StakeAndStore(kRodOnLine, s.staked, folder / (std::string(kProject) + ".raw"),
                                              "the line station", "staking_report_line", &kReportText));
        stakes.push_back(s);
    }
    ASSERT_NO_FATAL_FAILURE(expect_part("staking_stake_line", kTitleStart, "stake line again"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kRight, "stake line closed: the main menu"));

    // The road: its settings, Stake; station 50 on the template's left
    // edge (the first point of its section, which a fresh start takes).
    ASSERT_NO_FATAL_FAILURE(Open(box::kMenuRoads, "staking_roads_list", "roads"));
    click(kFirstRoad);  // the road (chosen already as the only one)
    ASSERT_NO_FATAL_FAILURE(Open(kRoadEdit, "staking_road_settings", "road settings"));
    ASSERT_NO_FATAL_FAILURE(Open(kMiddleOfThree, "staking_road_dialog", "alignment staking"));
    ASSERT_NO_FATAL_FAILURE(Retype(kRoadStationField, Fixed(kRoadStation, 0)));
    {
        const double design = RoadGrade(kRoadStation) + kCrossFall * kLane;
        SCOPED_TRACE("the dialog reads: station 0+" + Fixed(kRoadStation, 3) + ", offset " + Fixed(kRoadOffset, 3) +
                     "m Left, total offset " + Fixed(kLane, 3) + "m, stake elevation " + Fixed(design, 3) +
                     "m; the section: the template falling to both sides from the centre line");
        click(kRoadVerticalField);  // the station is taken as its field loses the focus
        ASSERT_NO_FATAL_FAILURE(expect_screen("staking_road_dialog", {.detail = &kRoadDialog}));
    }
    click(kRoadStake);
    {
        Stake s{kRoadStation, kRoadOffset,
                {kRoadEasting + kRoadOffset, kRoadStart + kRoadStation,
                 RoadGrade(kRoadStation) + kCrossFall * kLane},
                "6", {}, 0, 0};
        s.rod = RodOf(ObservationOf(kRodOnRoad));
        s.rodStation = s.rod.n - kRoadStart;
        s.rodOffset = s.rod.e - kRoadEasting;
        ASSERT_NO_FATAL_FAILURE(
            StakeAndStore(kRodOnRoad, s.staked, folder / (std::string(kProject) + ".raw"), "the road station"));
        stakes.push_back(s);
    }
    ASSERT_NO_FATAL_FAILURE(expect_part("staking_road_dialog", kTitleBar, "alignment staking again"));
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

// The staking bar's Display list and its Station and offset page.
constexpr Box kDisplayList{190, 376, 448, 26};
constexpr Box kStationAndOffsetPage{190, 318, 448, 22};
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
// design, and the readout says so. The first Stake offers the station
// setup, and once it is accepted the stake goes on. The readout's page is
// changed to the station and offset while the second station is staked and
// the program is closed then: started again, road staking shows its readout
// on that page, and Enter after a tap on the readout's page button stores
// the stake. No record of the log and no line of the cut sheet carries the
// unset value or a signed zero.
TEST_F(RoadStakingWalk, AtUtmMetresAShownSurfaceLeavesTheDesignAndARestartKeepsTheReadout) {
    m_stationAt = kUtmStation;
    ASSERT_NO_FATAL_FAILURE(new_project(kUtmProject));
    close_window();
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());
    const fs::path folder = Project(kUtmProject);
    ASSERT_NO_FATAL_FAILURE(AddRoadLayer(folder, kUtmProject, kUtmRoadXml));
    ASSERT_NO_FATAL_FAILURE(OpenProject(false, "with the road"));
    ASSERT_NO_FATAL_FAILURE(ConnectInstrument());
    ASSERT_NO_FATAL_FAILURE(KeyPoints({kUtmStation, kUtmBacksight, kLowWest, kLowNorthWest, kLowNorth}));

    // The surface of the project's points ticked for the map.
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kMenuData, "data for the surfaces"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kDataSurfaces, "surface sets"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kPointDatabaseBox, "the points' surface shown"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kSetsCancel, "surface sets closed"));

    // Road staking: its settings, Stake, a station on the left edge.
    const auto road_staking = [&](double station, const std::string& when) {
        ASSERT_NO_FATAL_FAILURE(Open(box::kMenuRoads, "staking_roads_list", "roads " + when));
        click(kFirstRoad);
        ASSERT_NO_FATAL_FAILURE(Open(kRoadEdit, "staking_road_settings", "road settings " + when));
        ASSERT_NO_FATAL_FAILURE(Open(kMiddleOfThree, "staking_road_dialog", "alignment staking " + when));
        ASSERT_NO_FATAL_FAILURE(Retype(kRoadStationField, Fixed(station, 0)));
        click(kRoadVerticalField);
    };
    const auto design_at = [](double station) {
        return Xyz{kUtmRoadEasting - kLane, kUtmRoadStart + station, RoadGrade(station) + kCrossFall * kLane};
    };
    std::vector<Stake> stakes;
    // The readout's page: the miss from the instrument (Move to target),
    // or the rod's station and offset (Station and offset).
    const auto stake = [&](double station, const Xyz& rodAt, const std::string& guidance, const std::string& staked,
                           bool stationAndOffset) {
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
        const std::string rows =
            stationAndOffset ? "Station 0+" + Fixed(s.rodStation, 3) + ", Offset " +
                                   (s.rodOffset < 0 ? "L " : "R ") + Fixed(std::fabs(s.rodOffset), 3) + "m, "
                             : std::string(along > 0 ? "Out " : "In ") + Fixed(std::fabs(along), 3) + "m, " +
                                   (across > 0 ? "Right " : "Left ") + Fixed(std::fabs(across), 3) + "m, ";
        SCOPED_TRACE("the readout reads: " + rows + (cut > 0 ? "Cut (design) " : "Fill (design) ") +
                     Fixed(std::fabs(cut), 3) + "m; under it 0+" + Fixed(station, 3) + " L " + Fixed(kLane, 3) + "m");
        // The second stake is stored by Enter after a tap on the readout's
        // page button: the tap takes the keyboard, Enter still stores.
        StakeAndStore(rodAt, staked, folder / (std::string(kUtmProject) + ".raw"), "station " + Fixed(station, 0), {},
                      nullptr, guidance, stationAndOffset);
        if (!HasFatalFailure()) stakes.push_back(s);
    };
    // Stake offers the station setup, the instrument not being set up yet;
    // once the setup is accepted the stake goes on by itself.
    ASSERT_NO_FATAL_FAILURE(road_staking(kFirstStation, "before the restart"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kRoadStake, "station setup offered by road staking"));
    ASSERT_NO_FATAL_FAILURE(SetUpStationAsOffered());
    ASSERT_NO_FATAL_FAILURE(stake(kFirstStation, kRodAtFirst, "staking_road_shown_surface", "6", false));

    // Station 60 staked and turned to; the readout's page chosen just
    // before the program is closed in the middle.
    ASSERT_NO_FATAL_FAILURE(expect_part("staking_road_dialog", kTitleBar, "alignment staking after station 50"));
    ASSERT_NO_FATAL_FAILURE(Retype(kRoadStationField, Fixed(kSecondStation, 0)));
    click(kRoadVerticalField);
    click(kRoadStake);
    ASSERT_NO_FATAL_FAILURE(Turn(kRodAtSecond, "station 60"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kDisplayList, "the readout's pages"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kStationAndOffsetPage, "station and offset chosen"));
    close_window();
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());

    // Started again: road staking shows its readout on the page chosen.
    ASSERT_NO_FATAL_FAILURE(OpenProject(true, "after the restart"));
    ASSERT_NO_FATAL_FAILURE(road_staking(kSecondStation, "after the restart"));
    click(kRoadStake);
    ASSERT_NO_FATAL_FAILURE(stake(kSecondStation, kRodAtSecond, "staking_road_restarted", "7", true));
    ASSERT_NO_FATAL_FAILURE(expect_part("staking_road_dialog", kTitleBar, "alignment staking again"));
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
namespace {

// A road at UTM coordinates whose stations go back 10 m at an equation:
// the centre line runs due north 20 m west of the station from N 6 000 000
// for 200 m; at 100 m along it station 100 is followed by station 90, so
// that stations 90 to 100 are read twice, behind the equation (internal =
// station) and past it (internal = station + 10). Grade line and template
// as the roads above, by internal station; cross-sections at 50 and 150 a
// flat 0.5 m below the grade line, so that a road staked by its sections
// and one staked by its template give other heights.
constexpr const char* kSideProject = "stakeside";
constexpr const char* kSideRoadXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<LandXML xmlns="http://www.landxml.org/schema/LandXML-1.2" date="2026-01-01" time="10:00:00" version="1.2">
 <Units><Metric areaUnit="squareMeter" linearUnit="meter" volumeUnit="cubicMeter" temperatureUnit="celsius" pressureUnit="milliBars" angularUnit="decimal degrees" directionUnit="decimal degrees"/></Units>
 <Alignments name="Roads">
  <Alignment name="CL" length="200" staStart="0">
   <CoordGeom><Line><Start>6000000 499980</Start><End>6000200 499980</End></Line></CoordGeom>
   <StaEquation staAhead="90" staBack="100" staInternal="100"/>
   <Profile name="P1"><ProfAlign name="FG"><PVI>0 100</PVI><PVI>200 104</PVI></ProfAlign></Profile>
   <CrossSects>
    <CrossSect sta="50"><CrossSectSurf name="FG"><PntList2D>-5 100.5 0 100.5 5 100.5</PntList2D></CrossSectSurf></CrossSect>
    <CrossSect sta="150"><CrossSectSurf name="FG"><PntList2D>-5 102.5 0 102.5 5 102.5</PntList2D></CrossSectSurf></CrossSect>
   </CrossSects>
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
// Where station 90 to 100 lie: the back place at the station, the ahead one
// 10 further along the road.
constexpr double kEquationJump = 10.0;
// The road settings' Template and Sections boxes (each on its own: a
// picture's tolerance would take a tick for none in a larger box).
constexpr Box kTemplateBox{6, 291, 20, 20};
constexpr Box kSectionsBox{6, 335, 20, 20};
// The rod beside station 95 behind the equation (internal 95), 0.03 above
// its design on the template's left edge; beside station 97 past it
// (internal 107), 0.02 below.
constexpr double kSideStation = 95.0, kKeptStation = 97.0;
constexpr Xyz kRodAtBackSide{499976.510, 6000095.020, 101.860};
constexpr Xyz kRodAtAheadSide{499976.490, 6000106.985, 102.050};
// Alignment staking's station field: the side letter after "0+095.000";
// its stake elevation. A picture's tolerance would take a letter or a
// digit for another in a larger box.
constexpr Box kStationSide{238, 80, 20, 24};
constexpr Box kStakeElevation{150, 258, 100, 28};
// The side letter after the rod's station on the readout; after the design
// and the staked station of the stake report.
constexpr Box kReadoutSide{444, 100, 16, 24};
constexpr Box kReportSides{206, 63, 14, 38};

}  // namespace

// A station that an overlapping equation gives twice, staked on the side
// the surveyor chose, and the road's staking set-up kept through an Exit
// and a kill. The road has cross-sections, so that its first staking offers
// them (Sections ticked); the surveyor ticks Template instead. Station 95
// typed without its side asks Back or Ahead, both places' internal stations
// in the question: Ahead takes internal 105; typed "95B" it is internal 95
// at once. After a tap on the readout's page button the Display choice of
// the station and offset page takes effect: the rod's station reads with
// its side. The stake report, the stored raw records and the cut sheet name
// the station with its side, their numbers from the shot's arithmetic.
// Started again after Exit, the road settings have Template ticked and
// alignment staking stands on 95B at the same offset; 97A handed to the
// staking bar and the program killed at the turn's question, the next start
// stands on 97A.
TEST_F(RoadStakingWalk, AnOverlapStationIsStakedOnItsSideAndTheSetUpOutlivesExitAndAKill) {
    m_stationAt = kUtmStation;
    ASSERT_NO_FATAL_FAILURE(new_project(kSideProject));
    close_window();
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());
    const fs::path folder = Project(kSideProject);
    ASSERT_NO_FATAL_FAILURE(AddRoadLayer(folder, kSideProject, kSideRoadXml));
    ASSERT_NO_FATAL_FAILURE(OpenProject(false, "with the road"));
    ASSERT_NO_FATAL_FAILURE(ConnectInstrument());
    ASSERT_NO_FATAL_FAILURE(KeyPoints({kUtmStation, kUtmBacksight}));

    // The design on the template's left edge at an internal station.
    const auto design_at = [](double internal) {
        return Xyz{kUtmRoadEasting - kLane, kUtmRoadStart + internal, RoadGrade(internal) + kCrossFall * kLane};
    };
    const auto settings = [&](const std::string& sources, const std::string& when) {
        ASSERT_NO_FATAL_FAILURE(Open(box::kMenuRoads, "staking_roads_list", "roads " + when));
        click(kFirstRoad);
        ASSERT_NO_FATAL_FAILURE(Open(kRoadEdit, "staking_road_settings", "road settings " + when));
        ASSERT_NO_FATAL_FAILURE(expect_part(sources, kTemplateBox, "the road's Template box " + when));
        ASSERT_NO_FATAL_FAILURE(expect_part(sources, kSectionsBox, "the road's Sections box " + when));
    };
    // A station typed into alignment staking, taken as its field loses the
    // focus.
    const auto type_station = [&](const std::string& text) {
        ASSERT_NO_FATAL_FAILURE(Retype(kRoadStationField, text));
        click(kRoadVerticalField);
    };

    // Sections offered first, the road having them; Template ticked.
    ASSERT_NO_FATAL_FAILURE(settings("staking_road_sources_sections", "at the first staking"));
    click(kTemplateBox);
    ASSERT_NO_FATAL_FAILURE(expect_part("staking_road_sources_ticked", kTemplateBox, "template ticked"));
    ASSERT_NO_FATAL_FAILURE(expect_part("staking_road_sources_ticked", kSectionsBox, "sections left"));
    ASSERT_NO_FATAL_FAILURE(Open(kMiddleOfThree, "staking_road_dialog", "alignment staking"));

    // Typed without its side: asked; Ahead.
    {
        SCOPED_TRACE("the question names station 0+095.000, at internal station 0+095.000 back of the equation "
                     "and at internal station 0+105.000 ahead of it; its buttons Back and Ahead");
        ASSERT_NO_FATAL_FAILURE(type_station(Fixed(kSideStation, 0)));
        ASSERT_NO_FATAL_FAILURE(expect_screen("staking_road_back_or_ahead"));
    }
    click(box::kRight);
    {
        const Xyz ahead = design_at(kSideStation + kEquationJump);
        SCOPED_TRACE("the dialog reads: station 0+095.000A, offset -3.500m Left, stake elevation " +
                     Fixed(ahead.z, 3) + "m (internal 105)");
        ASSERT_NO_FATAL_FAILURE(expect_screen("staking_road_side_ahead", {.detail = &kRoadDialog}));
    }
    ASSERT_NO_FATAL_FAILURE(expect_part("staking_road_side_ahead", kStationSide, "95 ahead: its letter"));
    ASSERT_NO_FATAL_FAILURE(expect_part("staking_road_side_ahead", kStakeElevation, "95 ahead: its height"));
    // Typed with its side: nothing asked.
    const Xyz back = design_at(kSideStation);
    // Where alignment staking stands on 95B, on the template's left edge.
    const auto expect_95b = [&](const std::string& when) {
        SCOPED_TRACE("the dialog reads: station 0+095.000B, offset -3.500m Left, stake elevation " + Fixed(back.z, 3) +
                     "m (internal 95)");
        ASSERT_NO_FATAL_FAILURE(expect_part("staking_road_side_back", kStationSide, "95B " + when));
        ASSERT_NO_FATAL_FAILURE(expect_part("staking_road_side_back", kStakeElevation, "95B's height " + when));
    };
    ASSERT_NO_FATAL_FAILURE(type_station(Fixed(kSideStation, 0) + "B"));
    ASSERT_NO_FATAL_FAILURE(expect_95b("typed"));

    // Stake: the station setup offered and accepted, the turn; the readout's
    // page button, then the station and offset page chosen.
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kRoadStake, "station setup offered by road staking"));
    ASSERT_NO_FATAL_FAILURE(SetUpStationAsOffered());
    Stake s{kSideStation, -kLane, back, "3", {}, 0, 0};
    s.rod = RodOf(ObservationOf(kRodAtBackSide, kUtmStation), kUtmStation);
    s.rodStation = s.rod.n - kUtmRoadStart;
    s.rodOffset = s.rod.e - kUtmRoadEasting;
    const fs::path raw = folder / (std::string(kSideProject) + ".raw");
    ASSERT_NO_FATAL_FAILURE(Turn(kRodAtBackSide, "station 95 back"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kReadoutPage, "the readout paged"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kDisplayList, "the readout's pages"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kStationAndOffsetPage, "station and offset chosen"));
    {
        const double cut = s.rod.z - s.at.z;
        SCOPED_TRACE("the readout reads: Station 0+" + Fixed(s.rodStation, 3) + "B, Offset L " +
                     Fixed(std::fabs(s.rodOffset), 3) + "m, " + (cut > 0 ? "Cut (design) " : "Fill (design) ") +
                     Fixed(std::fabs(cut), 3) + "m; under it 0+095.000B L 3.500m");
        ASSERT_NO_FATAL_FAILURE(Measure(box::kMeasureWide, "measured at station 95 back", "staking_road_side_readout",
                                        &box::kGuidance));
        ASSERT_NO_FATAL_FAILURE(expect_part("staking_road_side_readout", kReadoutSide, "the rod's side read out"));
    }
    ASSERT_NO_FATAL_FAILURE(expect_part("staking_road_restarted", box::kMeasureWide, "measured at station 95 back"));
    ASSERT_NO_FATAL_FAILURE(key(XK_Return));
    {
        SCOPED_TRACE("the report reads: Station design 0+095.000B staked 0+" + Fixed(s.rodStation, 3) +
                     "B / Offset design 3.500m staked " + Fixed(std::fabs(s.rodOffset), 3) + "m / Side: Left / " +
                     (s.at.z - s.rod.z < 0 ? "Cut: " : "Fill: ") + Fixed(std::fabs(s.at.z - s.rod.z), 3) + "m");
        ASSERT_NO_FATAL_FAILURE(expect_screen("staking_report_side", {.detail = &kReportText}));
        ASSERT_NO_FATAL_FAILURE(expect_part("staking_report_side", kReportSides, "the report's sides"));
    }
    click(box::kFirstOfThree);
    ASSERT_NO_FATAL_FAILURE(expect_part("staking_store_point", kTitleStart, "store point of station 95 back"));
    click(box::kLeft);
    ASSERT_NO_FATAL_FAILURE(ExpectFileHolds(raw, "SK,OP1,FP" + s.staked + ",", "station 95 back stored"));
    // Stored: back to alignment staking, not the map.
    ASSERT_NO_FATAL_FAILURE(expect_part("staking_road_dialog", kTitleBar, "alignment staking after the stake"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kRoadCancel, "alignment staking closed"));

    // The log: the stake's records name the station with its side.
    {
        const std::string log = ReadText(raw);
        EXPECT_EQ(UnsetOrSignedZero(log), std::vector<std::string>{}) << log;
        const std::vector<std::string> records = StakeRecords(log);
        const std::vector<std::string> want = RecordsOf(s, "B");
        ASSERT_EQ(records.size(), want.size()) << log;
        for (size_t k = 0; k < 4; ++k) EXPECT_EQ(records[k], want[k]);
        EXPECT_EQ(records[4].rfind(want[4], 0), 0u) << records[4];
    }

    // Exit and start again: Template ticked, 95B at the same offset.
    close_window();
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());
    ASSERT_NO_FATAL_FAILURE(OpenProject(true, "after the exit"));
    ASSERT_NO_FATAL_FAILURE(settings("staking_road_sources_template", "after the exit"));
    ASSERT_NO_FATAL_FAILURE(Open(kMiddleOfThree, "staking_road_dialog", "alignment staking after the exit"));
    ASSERT_NO_FATAL_FAILURE(expect_95b("after the exit"));

    // 97A handed to the staking bar; the program killed at the turn's
    // question.
    ASSERT_NO_FATAL_FAILURE(type_station(Fixed(kKeptStation, 0) + "A"));
    click(kRoadStake);
    ASSERT_NO_FATAL_FAILURE(expect_part("staking_stake_info", kTitleStart, "stake information of 97A"));
    ASSERT_NO_FATAL_FAILURE(KillProgram("at the turn's question"));
    ASSERT_NO_FATAL_FAILURE(OpenProject(true, "after the kill"));
    ASSERT_NO_FATAL_FAILURE(settings("staking_road_sources_template", "after the kill"));
    ASSERT_NO_FATAL_FAILURE(Open(kMiddleOfThree, "staking_road_dialog", "alignment staking after the kill"));
    Stake kept{kKeptStation, -kLane, design_at(kKeptStation + kEquationJump), "4", {}, 0, 0};
    {
        SCOPED_TRACE("the dialog reads: station 0+097.000A, offset -3.500m Left, stake elevation " +
                     Fixed(kept.at.z, 3) + "m (internal 107)");
        ASSERT_NO_FATAL_FAILURE(expect_screen("staking_road_side_after_kill", {.detail = &kRoadDialog}));
        ASSERT_NO_FATAL_FAILURE(expect_part("staking_road_side_after_kill", kStationSide, "97A after the kill"));
    }
    // Staked as it stands: the records hold 97A and the template's height
    // there.
    kept.rod = RodOf(ObservationOf(kRodAtAheadSide, kUtmStation), kUtmStation);
    kept.rodStation = kept.rod.n - kUtmRoadStart - kEquationJump;
    kept.rodOffset = kept.rod.e - kUtmRoadEasting;
    click(kRoadStake);
    ASSERT_NO_FATAL_FAILURE(StakeAndStore(kRodAtAheadSide, kept.staked, raw, "station 97 ahead"));
    ASSERT_NO_FATAL_FAILURE(expect_part("staking_road_dialog", kTitleBar, "alignment staking after 97A"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kRoadCancel, "alignment staking closed after the kill"));
    {
        const std::string log = ReadText(raw);
        EXPECT_EQ(UnsetOrSignedZero(log), std::vector<std::string>{}) << log;
        const std::vector<std::string> records = StakeRecords(log);
        const std::vector<std::string> want = RecordsOf(kept, "A");
        ASSERT_EQ(records.size(), 2 * want.size()) << log;
        for (size_t k = 0; k < 4; ++k) EXPECT_EQ(records[want.size() + k], want[k]);
        EXPECT_EQ(records[2 * want.size() - 1].rfind(want[4], 0), 0u) << records.back();
    }

    // The cut sheet names each stake by its station and side.
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kMenu, "main menu for the cut sheet"));
    std::vector<std::string> csv;
    ASSERT_NO_FATAL_FAILURE(MakeCutSheet(kSideProject, &kStationsAndOffsets, {}, nullptr, csv));
    ASSERT_EQ(csv.size(), 3u);
    EXPECT_EQ(csv[1], CutSheetLineOf(s, "B"));
    EXPECT_EQ(csv[2], CutSheetLineOf(kept, "A"));
    ASSERT_NO_FATAL_FAILURE(close_over_main_menu());
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());
}
