// The walk of a road whose plan holds the elements a LandXML file may give
// in ways a first reading took wrongly: the real KVLumoTS at 640 x 480 with
// a total station on a pseudo-terminal (see StakingWalk.h). A metre road at
// UTM 23S size (N about 7.4 million) from station -1+234.567: a line with a
// gap equation that jumps from -1+150 to 0+000, a curve given by its start,
// PI and end and its delta only, with an overlap equation inside it, a
// clothoid between two arcs (radius 150 to 300) and a curve after it, in
// which a decreasing equation turns the stations to run down. The road's
// heights come from the TIN of the file's surface set "Ground". The TIN is
// ticked in the surface sets and the road staked to it; stations on both
// sides of the three equations, a negative one and one in the clothoid are
// staked and stored, each record checked against the shot's arithmetic, the
// design's closed forms and the TIN's plane. The program is then killed and
// started again, closed and started again, and switched to another project
// and back with the instrument connected: each time the road stakes to the
// TIN at the station it was left on, the surface sets show the TIN under its
// set's name, and the files that keep them are as they were.
//
// Regenerate the references:
//         cd build/test && KV_UPDATE_PICTURES=1 ctest -R screenwalk_road_shapes --output-on-failure
// and look at every picture.
#include <functional>
#include <optional>

#include "StakingWalk.h"

namespace {

using namespace kvwalk;

constexpr const char* kProject = "shapes";

// The station and its backsight due north, at UTM 23S size.
constexpr Xyz kStationAt{712000.0, 7412000.0, 300.0};
constexpr Xyz kBacksightAt{712000.0, 7412100.0, 301.0};

// ---- The road, worked here in closed form: a place and its heading
// (radians clockwise from north).
struct At {
    double e, n, az;
};
At Along(const At& a, double d) { return {a.e + d * std::sin(a.az), a.n + d * std::cos(a.az), a.az}; }
At Aside(const At& a, double o) { return {a.e + o * std::cos(a.az), a.n - o * std::sin(a.az), a.az}; }
std::string Place(const At& a) { return Fixed(a.n, 4) + " " + Fixed(a.e, 4); }

constexpr double kStaStart = -1234.567;
const At kStart{711980.0, 7411950.0, 0.0};
constexpr double kLine = 100.0, kR1 = 150.0, kArc = 50.0, kR2 = 300.0, kSpiral = 40.0, kArc2 = 30.0;
// The gap: at 84.567 along the road -1+150 is followed by 0+000. The
// overlap: at 125 along (0+040.433 back) the stations go back to 0+030.
// The turn: at 205 along, in the last curve, the stations run down from
// 0+110 (so 0+105 is at 200 and again at 210).
constexpr double kGapAt = 84.567, kOverlapAt = 125.0, kOverlapAhead = 30.0, kTurnAt = 205.0;
constexpr double kTurnStation = kOverlapAhead + (kTurnAt - kOverlapAt);

const At kPC = Along(kStart, kLine);
const At kCentre1 = Aside(kPC, kR1);
At OnArc1(double s)
{
    const double radial = kPC.az - std::numbers::pi / 2 + s / kR1;
    return {kCentre1.e + kR1 * std::sin(radial), kCentre1.n + kR1 * std::cos(radial), kPC.az + s / kR1};
}
const At kPT = OnArc1(kArc);
const At kPI1 = Along(kPC, kR1 * std::tan(kArc / kR1 / 2));
// The clothoid's heading: curvature from 1/150 to 1/300 over its length,
// integrated by Simpson's rule.
double SpiralTurn(double s) { return s / kR1 + (1 / kR2 - 1 / kR1) * s * s / (2 * kSpiral); }
At OnSpiral(double s)
{
    const int steps = 2000;
    const double h = s / steps;
    double se = 0, sn = 0;
    for (int i = 0; i <= steps; ++i) {
        const double w = (i == 0 || i == steps) ? 1 : (i % 2 ? 4 : 2);
        se += w * std::sin(kPT.az + SpiralTurn(i * h));
        sn += w * std::cos(kPT.az + SpiralTurn(i * h));
    }
    return {kPT.e + se * h / 3, kPT.n + sn * h / 3, kPT.az + SpiralTurn(s)};
}
const At kSC = OnSpiral(kSpiral);
const At kCentre2 = Aside(kSC, kR2);
At OnArc2(double s)
{
    const double radial = kSC.az - std::numbers::pi / 2 + s / kR2;
    return {kCentre2.e + kR2 * std::sin(radial), kCentre2.n + kR2 * std::cos(radial), kSC.az + s / kR2};
}
// The centre line at a distance from the road's start.
At Road(double d)
{
    if (d <= kLine) return Along(kStart, d);
    if (d <= kLine + kArc) return OnArc1(d - kLine);
    if (d <= kLine + kArc + kSpiral) return OnSpiral(d - kLine - kArc);
    return OnArc2(d - kLine - kArc - kSpiral);
}
// Where the tangents at two places meet.
At Meet(const At& a, const At& b)
{
    const double ae = std::sin(a.az), an = std::cos(a.az), be = std::sin(b.az), bn = std::cos(b.az);
    const double x = ((b.e - a.e) * (-bn) + be * (b.n - a.n)) / (ae * (-bn) + be * an);
    return {a.e + x * ae, a.n + x * an, 0};
}
// The distance along and the offset of a point: along the tangent until it
// lies square to the centre line.
std::pair<double, double> AlongAndOffset(double e, double n, double d)
{
    for (int i = 0; i < 50; ++i) {
        const At a = Road(d);
        const double along = (e - a.e) * std::sin(a.az) + (n - a.n) * std::cos(a.az);
        d += along;
        if (std::fabs(along) < 1e-9) break;
    }
    const At a = Road(d);
    return {d, (e - a.e) * std::cos(a.az) - (n - a.n) * std::sin(a.az)};
}
// The station a surveyor reads at a distance, and its side letter where the
// overlap gives it twice.
double StationAt(double d)
{
    if (d <= kGapAt) return kStaStart + d;
    if (d <= kOverlapAt) return d - kGapAt;
    if (d <= kTurnAt) return kOverlapAhead + (d - kOverlapAt);
    return kTurnStation - (d - kTurnAt);
}

// The TIN: a plane over the site, exact on its two faces.
double Ground(double e, double n) { return 300.0 + 0.01 * (e - 711900.0) + 0.02 * (n - 7411900.0); }

std::string RoadXml()
{
    const double total = kLine + kArc + kSpiral + kArc2;
    const auto corner = [](int id, double e, double n) {
        return "<P id=\"" + std::to_string(id) + "\">" + Fixed(n, 4) + " " + Fixed(e, 4) + " " + Fixed(Ground(e, n), 4) +
               "</P>";
    };
    const At end = Road(total);
    return std::string(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" date=\"2026-01-01\" time=\"10:00:00\" "
               "version=\"1.2\">\n"
               " <Units><Metric areaUnit=\"squareMeter\" linearUnit=\"meter\" volumeUnit=\"cubicMeter\" "
               "temperatureUnit=\"celsius\" pressureUnit=\"milliBars\" angularUnit=\"decimal degrees\" "
               "directionUnit=\"decimal degrees\"/></Units>\n"
               " <Alignments name=\"Roads\">\n  <Alignment name=\"CL\" length=\"") +
           Fixed(total, 4) + "\" staStart=\"" + Fixed(kStaStart, 4) +
           "\">\n   <CoordGeom>\n"
           "    <Line><Start>" +
           Place(kStart) + "</Start><End>" + Place(kPC) +
           "</End></Line>\n"
           "    <Curve rot=\"cw\" delta=\"" +
           Fixed(kArc / kR1 * 180 / std::numbers::pi, 8) + "\"><Start>" + Place(kPC) + "</Start><PI>" + Place(kPI1) +
           "</PI><End>" + Place(kPT) +
           "</End></Curve>\n"
           "    <Spiral length=\"" +
           Fixed(kSpiral, 4) + "\" radiusStart=\"" + Fixed(kR1, 4) + "\" radiusEnd=\"" + Fixed(kR2, 4) +
           "\" rot=\"cw\" spiType=\"clothoid\"><Start>" + Place(kPT) + "</Start><PI>" + Place(Meet(kPT, kSC)) +
           "</PI><End>" + Place(kSC) +
           "</End></Spiral>\n"
           "    <Curve rot=\"cw\" radius=\"" +
           Fixed(kR2, 4) + "\"><Start>" + Place(kSC) + "</Start><Center>" + Place(kCentre2) + "</Center><End>" +
           Place(end) +
           "</End></Curve>\n"
           "   </CoordGeom>\n"
           "   <StaEquation staBack=\"" +
           Fixed(kStaStart + kGapAt, 4) + "\" staAhead=\"0.0000\" staInternal=\"" + Fixed(kStaStart + kGapAt, 4) +
           "\"/>\n"
           "   <StaEquation staBack=\"" +
           Fixed(kOverlapAt - kGapAt, 4) + "\" staAhead=\"" + Fixed(kOverlapAhead, 4) + "\" staInternal=\"" +
           Fixed(kStaStart + kOverlapAt, 4) +
           "\"/>\n"
           "   <StaEquation staBack=\"" +
           Fixed(kTurnStation, 4) + "\" staAhead=\"" + Fixed(kTurnStation, 4) + "\" staInternal=\"" +
           Fixed(kStaStart + kTurnAt, 4) +
           "\" staIncrement=\"decreasing\"/>\n"
           "  </Alignment>\n </Alignments>\n"
           " <Surfaces name=\"Ground\"><Surface name=\"EG\"><Definition surfType=\"TIN\"><Pnts>" +
           corner(1, 711900, 7411900) + corner(2, 712200, 7411900) + corner(3, 712200, 7412200) +
           corner(4, 711900, 7412200) +
           "</Pnts><Faces><F>1 2 3</F><F>1 3 4</F></Faces></Definition></Surface></Surfaces>\n"
           "</LandXML>\n";
}

// One stake: its design station as typed and the side letter of its
// place, the distance along the road, where the rod stands (0.012 right
// of the centre line, 0.025 above the TIN), and the point's name.
struct Stake {
    std::string typed, letter;
    double station, distance;
    std::string staked;
    Xyz rodAt{};
    Xyz design{};
    Xyz rod{};
    double rodOffset = 0;
};
Stake StakeAt(const std::string& typed, const std::string& letter, double distance, const std::string& name)
{
    Stake s{typed, letter, StationAt(distance), distance, name};
    const At c = Road(distance);
    s.design = {c.e, c.n, Ground(c.e, c.n)};
    const At r = Aside(c, 0.012);
    s.rodAt = {r.e, r.n, Ground(c.e, c.n) + 0.025};
    return s;
}

// A number as the log writes it: one that rounds to zero has no sign.
std::string Logged(double v, int decimals)
{
    std::string text = Fixed(v, decimals);
    if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
}

// The stake's records as its shot gives them: CF with the station and its
// side letter, OD the side of the rod and OL its offset, EL the rod's
// height and GD the TIN's at the design point; OE the offset error (the
// design offset is 0); DE the design point; SD design less staked.
std::vector<std::string> RecordsOf(const Stake& s)
{
    const double off = std::fabs(s.rodOffset);
    const int side = off < 0.001 ? 0 : (s.rodOffset > 0 ? 1 : 2);
    return {"CF,ST" + Logged(s.station, 3) + s.letter + ",OD" + std::to_string(side) + ",OL" + Logged(off, 3) +
                ",EL" + Logged(s.rod.z, 4) + ",GD" + Logged(s.design.z, 4),
            "OE,ST" + Logged(s.station, 3) + s.letter + ",OE" + Logged(off, 3),
            "DE,PN,N " + Fixed(s.design.n, 3) + ",E " + Fixed(s.design.e, 3) + ",EL" + Fixed(s.design.z, 3) + ",--",
            "SD,ND" + Logged(s.design.n - s.rod.n, 3) + ",ED" + Logged(s.design.e - s.rod.e, 3) + ",LD" +
                Logged(s.design.z - s.rod.z, 3),
            "SK,OP1,FP" + s.staked + ","};
}

// The start-up project manager: the first project and Open; the project's
// files; the title bar and its start; the main window's menu button.
constexpr Box kFirstProject{2, 136, 348, 28};
// The main menu's Projects; the project manager's name header and its mark
// of the order by name; its second row, and where that row chosen is the
// selection's colour alone (the date column past its text).
constexpr Box kMenuProjects{4, 50, 316, 68};
constexpr Box kNameHeader{2, 106, 348, 28};
constexpr Box kByNameMark{328, 108, 22, 24};
constexpr Box kSecondProject{2, 166, 348, 28};
constexpr Box kSecondChosen{440, 169, 190, 22};
// The project switched to and from; by name before the walk's own.
constexpr const char* kOtherProject = "other";
constexpr Box kOpen{1, 414, 158, 64};
constexpr Box kFilesLabels{0, 60, 150, 230};
constexpr Box kTitleBar{0, 0, 320, 40};
constexpr Box kTitleStart{0, 0, 160, 40};
// Data: Surfaces; the surface sets' tree (the LandXML set "Ground" and its
// TIN under the project's points), the TIN's box, Cancel.
constexpr Box kDataSurfaces{82, 228, 474, 68};
constexpr Box kSetsTree{0, 40, 520, 200};
constexpr Box kTinBox{55, 127, 26, 26};
constexpr Box kSetsCancel{532, 414, 106, 64};
// The road list's first road; Edit; the road settings' Surface box and
// list, Stake (the middle of three).
constexpr Box kFirstRoad{2, 70, 420, 30};
constexpr Box kRoadEdit{432, 40, 188, 62};
constexpr Box kSurfaceBox{6, 379, 20, 20};
constexpr Box kSurfaceList{148, 374, 218, 28};
constexpr Box kSurfaceRow{0, 368, 480, 40};
constexpr Box kMiddleOfThree{214, 414, 210, 64};
// Alignment staking: its station, stake elevation and vertical offset
// fields, its source line, Stake and Cancel.
constexpr Box kStationField{148, 76, 200, 32};
constexpr Box kElevationField{148, 256, 160, 32};
// The numbers in those fields: a picture's tolerance would take a digit
// for another in the whole field.
constexpr Box kStationDigits{150, 82, 120, 20};
constexpr Box kElevationDigits{150, 262, 100, 20};
constexpr Box kVerticalField{148, 220, 160, 32};
constexpr Box kSource{0, 44, 480, 28};
constexpr Box kRoadStake{2, 350, 156, 62};
constexpr Box kRoadCancel{482, 350, 156, 62};
// The stake report's choices; the readout's rows, blank until a shot.
constexpr Box kReportChoices{0, 376, 640, 38};
// The offer of a station setup: its message.
constexpr Box kOffer{0, 40, 640, 120};
constexpr Box kReadoutRows{74, 100, 460, 84};

class RoadShapesWalk : public StakingWalk {
protected:
    // Started with the project opened, each step waiting on what it leads
    // to; an instrument kept from the last run is connected at once (its
    // level page first) and the project's last station setup is taken.
    void OpenProject(bool instrumentKept, const std::string& when) {
        m_station.ClearRequests();
        ASSERT_NO_FATAL_FAILURE(restart_program());
        if (instrumentKept) {
            ASSERT_NO_FATAL_FAILURE(ExpectRequest("%R1Q,2003,", "the kept instrument connected " + when));
            ASSERT_NO_FATAL_FAILURE(expect_part("links_level", kTitleBar, "level page " + when));
            ASSERT_NO_FATAL_FAILURE(tap_until(box::kWhole, "links_projects_title", kTitleBar, "projects " + when));
        } else {
            ASSERT_NO_FATAL_FAILURE(expect_part("links_projects_title", kTitleBar, "projects " + when));
        }
        // The only project, chosen already.
        click(kFirstProject);
        ASSERT_NO_FATAL_FAILURE(tap_until(kOpen, "switch_project_files", kFilesLabels, "project files " + when));
        if (instrumentKept) {
            ASSERT_NO_FATAL_FAILURE(
                tap_until(box::kLeft, "restart_last_setup_offered", kTitleBar, "last setup offered " + when));
            click(box::kLeft);
        } else {
            click(box::kLeft);
        }
        ASSERT_NO_FATAL_FAILURE(expect_part("shapes_main", box::kMenu, "the main window " + when));
    }

    // From the main window (the map): the main menu.
    void MainMenu(const std::string& when) {
        ASSERT_NO_FATAL_FAILURE(tap_until(box::kMenu, "shapes_main_menu", box::kMenuRoads, "main menu " + when));
    }

    // From the main menu: the road's settings.
    void RoadSettings(const std::string& when) {
        ASSERT_NO_FATAL_FAILURE(tap_until(box::kMenuRoads, "staking_roads_list", kTitleBar, "roads " + when));
        click(kFirstRoad);
        ASSERT_NO_FATAL_FAILURE(tap_until(kRoadEdit, "staking_road_settings", kTitleBar, "road settings " + when));
    }

    // A station typed into alignment staking, taken as its field loses the
    // focus: the field shows it, and the stake elevation the TIN's
    // (each against a picture its trace states).
    void TypeStation(const Stake& s) {
        // A missing reference is taken once the window differs from now.
        if (m_update) m_previous = screenshot();
        ASSERT_NO_FATAL_FAILURE(Retype(kStationField, s.typed));
        click(kVerticalField);
        SCOPED_TRACE("the station field reads " + s.typed + " as a station with its sign" +
                     (s.letter.empty() ? std::string() : " and its side " + s.letter) +
                     ", the stake elevation " + Fixed(s.design.z, 3) + "m (the TIN at E " + Fixed(s.design.e, 3) +
                     " N " + Fixed(s.design.n, 3) + ")");
        ASSERT_NO_FATAL_FAILURE(expect_part("shapes_station_" + s.staked, kStationDigits, "station of " + s.typed));
        ASSERT_NO_FATAL_FAILURE(expect_part("shapes_station_" + s.staked, kElevationDigits, "height at " + s.typed));
    }

    // The stake information: Turn; the instrument turned, the measure
    // button offered; the rod measured where the stake's shot puts it;
    // Enter: the stake report; Store, the store point; OK: the point in
    // the log.
    void StakeAndStore(Stake& s, const fs::path& raw) {
        ASSERT_NO_FATAL_FAILURE(expect_part("staking_stake_info", kTitleStart, "stake information of " + s.typed));
        const Observation shot = PrismAt(s.rodAt);
        s.rod = RodOf(shot, kStationAt);
        s.rodOffset = AlongAndOffset(s.rod.e, s.rod.n, s.distance).second;
        m_station.ClearRequests();
        click(box::kFirstOfThree);
        ASSERT_NO_FATAL_FAILURE(ExpectRequest("%R1Q,9027,", "turned to " + s.typed));
        ASSERT_NO_FATAL_FAILURE(expect_part("staking_road_restarted", box::kMeasureWide, "turned to " + s.typed));
        // The button is there from the last stake while the program still
        // waits for the turn's reply; a shot measured then is cleared when
        // the stake begins, which shows nothing of its own but the view
        // zoomed to the target: the view's settling is waited for. The
        // shot is then taken once the stake's start timer ran, as the stake
        // takes it: one measured before is guided to later, and the view it
        // leaves is not the same.
        ASSERT_NO_FATAL_FAILURE(settle_after(kv::draw::OwnedImage{}, "stake begun at " + s.typed));
        ASSERT_NO_FATAL_FAILURE(wait_quiet("stake begun at " + s.typed, kStakeStartTimer));
        ASSERT_NO_FATAL_FAILURE(
            Measure(box::kMeasureWide, "measured at " + s.typed, {}, &box::kGuidance, &kReadoutRows));
        ASSERT_NO_FATAL_FAILURE(expect_part("staking_road_restarted", box::kMeasureWide, "measured at " + s.typed));
        ASSERT_NO_FATAL_FAILURE(key(XK_Return));
        ASSERT_NO_FATAL_FAILURE(expect_part("staking_report_line", kReportChoices, "stake report of " + s.typed));
        click(box::kFirstOfThree);
        ASSERT_NO_FATAL_FAILURE(expect_part("staking_store_point", kTitleStart, "store point of " + s.typed));
        click(box::kLeft);
        ASSERT_NO_FATAL_FAILURE(ExpectFileHolds(raw, "SK,OP1,FP" + s.staked + ",", s.typed + " stored"));
        ASSERT_NO_FATAL_FAILURE(expect_part("staking_road_dialog", kTitleBar, "alignment staking after " + s.typed));
    }

    // The road staked to the TIN at the station it was left on: its
    // settings have Surface ticked with the TIN chosen, alignment staking
    // stands on the station with the TIN's height; the surface sets show
    // the TIN under the file's set name, ticked. From the main window, or
    // from the main menu where it is shown already.
    void ExpectRoadAsLeft(const Stake& last, const std::string& when, bool onMainMenu = false) {
        if (!onMainMenu) ASSERT_NO_FATAL_FAILURE(MainMenu(when));
        ASSERT_NO_FATAL_FAILURE(RoadSettings(when));
        ASSERT_NO_FATAL_FAILURE(expect_part("shapes_surface_chosen", kSurfaceBox, "Surface ticked " + when));
        ASSERT_NO_FATAL_FAILURE(expect_part("shapes_surface_chosen", kSurfaceList, "the TIN chosen " + when));
        ASSERT_NO_FATAL_FAILURE(tap_until(kMiddleOfThree, "staking_road_dialog", kTitleBar, "staking " + when));
        // The focus taken from the station field, as it stood when stored.
        click(kVerticalField);
        ASSERT_NO_FATAL_FAILURE(expect_part("shapes_station_" + last.staked, kStationDigits, "the station " + when));
        ASSERT_NO_FATAL_FAILURE(expect_part("shapes_station_" + last.staked, kElevationDigits, "the height " + when));
        ASSERT_NO_FATAL_FAILURE(expect_part("shapes_staking_source", kSource, "staked to the TIN " + when));
        ASSERT_NO_FATAL_FAILURE(tap_until(kRoadCancel, "shapes_main", box::kMenu, "staking closed " + when));
        ASSERT_NO_FATAL_FAILURE(MainMenu(when + ", for the surface sets"));
        ASSERT_NO_FATAL_FAILURE(tap_until(box::kMenuData, "shapes_data_menu", kDataSurfaces, "data " + when));
        // The TIN under the file's set name, its own name, ticked.
        ASSERT_NO_FATAL_FAILURE(tap_until(kDataSurfaces, "shapes_surface_sets", kSetsTree, "sets " + when));
        ASSERT_NO_FATAL_FAILURE(expect_part("shapes_surface_sets_ticked", kTinBox, "the TIN ticked " + when));
        ASSERT_NO_FATAL_FAILURE(tap_until(kSetsCancel, "shapes_main_menu", box::kMenuRoads, "sets closed " + when));
    }

    // From the main menu, through the project manager: a new project made
    // (no occupied point), then the walk's project chosen by name and
    // opened, its last setup taken; back on its main menu.
    void SwitchAwayAndBack() {
        ASSERT_NO_FATAL_FAILURE(
            tap_until(kMenuProjects, "links_projects_title", kTitleBar, "project manager for a new project"));
        ASSERT_NO_FATAL_FAILURE(tap_until(kNewButton, "new_project", kTitleBar, "new project"));
        ASSERT_NO_FATAL_FAILURE(type(kOtherProject));
        ASSERT_NO_FATAL_FAILURE(key(XK_Tab));
        ASSERT_NO_FATAL_FAILURE(key(XK_Return));
        // With the instrument connected, the occupied point is asked for: No.
        ASSERT_NO_FATAL_FAILURE(expect_part("ask_occupied", kTitleBar, "occupied point asked in the new project"));
        ASSERT_NO_FATAL_FAILURE(tap_until(box::kRight, "shapes_main", box::kMenu, "the new project's main window"));
        ASSERT_NO_FATAL_FAILURE(MainMenu("of the new project"));
        ASSERT_NO_FATAL_FAILURE(
            tap_until(kMenuProjects, "links_projects_title", kTitleBar, "project manager to come back"));
        // By name the walk's project is the second row, after the new one.
        ASSERT_NO_FATAL_FAILURE(tap_until(kNameHeader, "switch_projects_by_name", kByNameMark, "projects by name"));
        ASSERT_NO_FATAL_FAILURE(tap_until(kSecondProject, "switch_project_chosen", kSecondChosen, "the project chosen"));
        ASSERT_NO_FATAL_FAILURE(tap_until(kOpen, "switch_project_files", kFilesLabels, "project files again"));
        ASSERT_NO_FATAL_FAILURE(
            tap_until(box::kLeft, "restart_last_setup_offered", kTitleBar, "last setup offered again"));
        ASSERT_NO_FATAL_FAILURE(
            tap_until(box::kLeft, "shapes_main_menu", box::kMenuRoads, "main menu after the switch"));
    }
};

}  // namespace

// The road read, its TIN ticked and staked to; seven stations staked and
// stored (a negative one behind the gap, one past it, both sides of the
// overlap inside the curve given by its PI and delta, one in the clothoid
// between two arcs, both sides of the decreasing equation), each record
// from the shot's arithmetic; then a kill, and an Exit, each followed by a
// start that finds the road staked to the TIN where it was left, and a
// switch to another project and back that finds it so again.
TEST_F(RoadShapesWalk, EveryShapeStakedToItsSurfaceAtSignedStationsAndKeptAcrossAKillAnExitAndASwitch) {
    m_stationAt = kStationAt;
    ASSERT_NO_FATAL_FAILURE(new_project(kProject));
    close_window();
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());
    const fs::path folder = Project(kProject);
    ASSERT_NO_FATAL_FAILURE(AddRoadLayer(folder, kProject, RoadXml()));
    ASSERT_NO_FATAL_FAILURE(OpenProject(false, "with the road"));
    ASSERT_NO_FATAL_FAILURE(ConnectInstrument());
    ASSERT_NO_FATAL_FAILURE(KeyPoints({kStationAt, kBacksightAt}));

    // The TIN ticked in the surface sets: kept in the project at once.
    ASSERT_NO_FATAL_FAILURE(tap_until(box::kMenuData, "shapes_data_menu", kDataSurfaces, "data menu"));
    ASSERT_NO_FATAL_FAILURE(tap_until(kDataSurfaces, "shapes_surface_sets", kSetsTree, "surface sets"));
    click(kTinBox);
    const fs::path ini = folder / (std::string(kProject) + ".ini");
    ASSERT_NO_FATAL_FAILURE(ExpectFileHolds(ini, "JobSurfaces=LandXML Surfaces,EG:7", "the TIN kept shown"));
    ASSERT_NO_FATAL_FAILURE(expect_part("shapes_surface_sets_ticked", kTinBox, "the TIN ticked"));
    ASSERT_NO_FATAL_FAILURE(tap_until(kSetsCancel, "shapes_main_menu", box::kMenuRoads, "surface sets closed"));

    // The road staked to it.
    ASSERT_NO_FATAL_FAILURE(RoadSettings("at the first staking"));
    // The box ticked and the TIN chosen in the list (the row taken whole,
    // compared later box and list apart: the label keeps no focus then).
    ASSERT_NO_FATAL_FAILURE(
        tap_until(kSurfaceBox, "shapes_surface_chosen", kSurfaceRow, "Surface ticked, the TIN chosen"));
    ASSERT_NO_FATAL_FAILURE(tap_until(kMiddleOfThree, "staking_road_dialog", kTitleBar, "alignment staking"));

    const fs::path raw = folder / (std::string(kProject) + ".raw");
    std::vector<Stake> stakes{
        StakeAt("-1180", "", -1180.0 - kStaStart, "3"),  // behind the gap
        StakeAt("10", "", kGapAt + 10, "4"),                                          // past it
        StakeAt("35B", "B", kGapAt + 35, "5"),        // back of the overlap, in the curve
        StakeAt("35A", "A", kOverlapAt + 5, "6"),     // ahead of it, in the curve
        StakeAt("70", "", kOverlapAt + 40, "7"),      // in the clothoid between the arcs
        StakeAt("105B", "B", kTurnAt - 5, "8"),       // before the turn, in the last curve
        StakeAt("105A", "A", kTurnAt + 5, "9"),       // past it, the stations running down
    };
    for (size_t i = 0; i < stakes.size(); ++i) {
        Stake& s = stakes[i];
        SCOPED_TRACE("station " + s.typed);
        ASSERT_NO_FATAL_FAILURE(TypeStation(s));
        if (i == 0) {
            // The first stake offers the station setup.
            ASSERT_NO_FATAL_FAILURE(tap_until(kRoadStake, "shapes_setup_offered", kOffer, "station setup offered"));
            ASSERT_NO_FATAL_FAILURE(SetUpStationAsOffered());
        } else {
            click(kRoadStake);
        }
        ASSERT_NO_FATAL_FAILURE(StakeAndStore(s, raw));
    }

    // The log: each stake's records, numbers from its shot.
    {
        const std::string log = ReadText(raw);
        EXPECT_EQ(UnsetOrSignedZero(log), std::vector<std::string>{}) << log;
        const std::vector<std::string> records = StakeRecords(log);
        ASSERT_EQ(records.size(), 5 * stakes.size()) << log;
        for (size_t i = 0; i < stakes.size(); ++i) {
            const std::vector<std::string> want = RecordsOf(stakes[i]);
            for (size_t k = 0; k < 4; ++k) {
                // The design point's description names the surface.
                if (k == 2)
                    EXPECT_EQ(records[5 * i + k].rfind(want[k], 0), 0u) << records[5 * i + k];
                else
                    EXPECT_EQ(records[5 * i + k], want[k]) << "stake at " << stakes[i].typed;
            }
            EXPECT_EQ(records[5 * i + 4].rfind(want[4], 0), 0u) << records[5 * i + 4];
        }
    }

    // Killed while alignment staking stands on the last station.
    ASSERT_NO_FATAL_FAILURE(KillProgram("in alignment staking"));
    ASSERT_NO_FATAL_FAILURE(OpenProject(true, "after the kill"));
    ASSERT_NO_FATAL_FAILURE(ExpectRoadAsLeft(stakes.back(), "after the kill"));
    {
        const std::string roads = ReadText(folder / (std::string(kProject) + ".roads"));
        EXPECT_NE(roads.find("\tSurface=1\t"), std::string::npos) << roads;
        EXPECT_NE(roads.find("\tSurfaceSet=LandXML Surfaces\tSurfaceKey=EG\t"), std::string::npos) << roads;
    }

    // Closed and started again.
    close_window();
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());
    ASSERT_NO_FATAL_FAILURE(OpenProject(true, "after the exit"));
    ASSERT_NO_FATAL_FAILURE(ExpectRoadAsLeft(stakes.back(), "after the exit"));
    EXPECT_NE(ReadText(ini).find("JobSurfaces=LandXML Surfaces,EG:7"), std::string::npos) << ReadText(ini);

    // Switched to a new project and back, the instrument connected all the
    // while: the files that keep the road's staking and the surfaces' names
    // are as they were (no name collides here: the switch gives none
    // either), and the road stakes to the TIN where it was left.
    const fs::path roadsFile = folder / (std::string(kProject) + ".roads");
    const fs::path namesFile = folder / (std::string(kProject) + ".surfnames");
    const std::string roadsBefore = ReadText(roadsFile), namesBefore = ReadText(namesFile);
    ASSERT_NE(roadsBefore.find("\tSurfaceSet=LandXML Surfaces\tSurfaceKey=EG\t"), std::string::npos) << roadsBefore;
    ASSERT_NO_FATAL_FAILURE(SwitchAwayAndBack());
    EXPECT_EQ(ReadText(roadsFile), roadsBefore);
    EXPECT_EQ(ReadText(namesFile), namesBefore);
    EXPECT_NE(ReadText(ini).find("JobSurfaces=LandXML Surfaces,EG:7"), std::string::npos) << ReadText(ini);
    ASSERT_NO_FATAL_FAILURE(ExpectRoadAsLeft(stakes.back(), "after the switch", true));
    EXPECT_EQ(ReadText(roadsFile), roadsBefore);
    // Nothing of the road or its surface went with the switch.
    EXPECT_EQ(ReadText(Project(kOtherProject) / (std::string(kOtherProject) + ".roads")), "");
    EXPECT_EQ(ReadText(Project(kOtherProject) / (std::string(kOtherProject) + ".ini")).find("JobSurfaces=LandXML"),
              std::string::npos);
    close_window();
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());

    // Each staked point is stored where its shot put the rod.
    std::vector<std::pair<std::string, Xyz>> staked;
    for (const Stake& s : stakes) staked.emplace_back(s.staked, s.rod);
    ExpectStored(folder / (std::string(kProject) + ".dbf"), staked);
}

namespace {

// ---- The road in US survey feet at state-plane size: from station
// -0+334.560 a line of 200 ft, a curve right of radius 500 ft and length
// 150 ft given by its start, PI and end alone, a line of 100 ft; its end at
// 0+115.440.
constexpr const char* kFeetProject = "shapesft";
constexpr double kFtStaStart = -334.56;
const At kFtStart{6512345.67, 2101234.56, 30.0 * std::numbers::pi / 180};
constexpr double kFtLine = 200.0, kFtR = 500.0, kFtArc = 150.0, kFtLine2 = 100.0;

std::string FeetRoadXml()
{
    const At pc = Along(kFtStart, kFtLine);
    const At centre = Aside(pc, kFtR);
    const double radial = pc.az - std::numbers::pi / 2 + kFtArc / kFtR;
    const At pt{centre.e + kFtR * std::sin(radial), centre.n + kFtR * std::cos(radial), pc.az + kFtArc / kFtR};
    const At pi = Along(pc, kFtR * std::tan(kFtArc / kFtR / 2));
    return std::string(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" date=\"2026-01-01\" time=\"10:00:00\" "
               "version=\"1.2\">\n"
               " <Units><Imperial areaUnit=\"squareFoot\" linearUnit=\"USSurveyFoot\" volumeUnit=\"cubicYard\" "
               "temperatureUnit=\"fahrenheit\" pressureUnit=\"inHG\" angularUnit=\"decimal degrees\" "
               "directionUnit=\"decimal degrees\"/></Units>\n"
               " <Alignments name=\"Roads\">\n  <Alignment name=\"CL\" length=\"") +
           Fixed(kFtLine + kFtArc + kFtLine2, 4) + "\" staStart=\"" + Fixed(kFtStaStart, 4) +
           "\">\n   <CoordGeom>\n    <Line><Start>" + Place(kFtStart) + "</Start><End>" + Place(pc) +
           "</End></Line>\n    <Curve rot=\"cw\"><Start>" + Place(pc) + "</Start><PI>" + Place(pi) + "</PI><End>" +
           Place(pt) + "</End></Curve>\n    <Line><Start>" + Place(pt) + "</Start><End>" +
           Place(Along(pt, kFtLine2)) + "</End></Line>\n   </CoordGeom>\n  </Alignment>\n </Alignments>\n</LandXML>\n";
}

// Alignment staking's interval field and its station steps.
constexpr Box kIntervalField{148, 292, 160, 32};
constexpr Box kPreviousStation{356, 76, 58, 32};
constexpr Box kNextStation{418, 76, 58, 32};

}  // namespace

// The feet road's stations stepped by 50 ft: Next runs from -0+100.000
// through the negative stations to 0+000.000 and on to the road's end,
// 0+115.440, where it stops; Previous from near the start stops at the
// start, -0+334.560.
// Every station the steps give is one the road has.
TEST_F(RoadShapesWalk, AUsFeetRoadIsSteppedThroughItsNegativeStationsAndStopsAtItsEnds) {
    ASSERT_NO_FATAL_FAILURE(new_project(kFeetProject));
    close_window();
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());
    const fs::path folder = Project(kFeetProject);
    {
        // The project in US survey feet, as its settings keep it.
        const fs::path ini = folder / (std::string(kFeetProject) + ".ini");
        std::string settings = ReadText(ini);
        const auto set = [&](const std::string& key, const std::string& value) {
            const size_t at = settings.find("\n" + key + "=");
            ASSERT_NE(at, std::string::npos) << key << " in " << settings;
            const size_t end = settings.find('\n', at + 1);
            settings.replace(at + 1, end - at - 1, key + "=" + value);
        };
        ASSERT_NO_FATAL_FAILURE(set("LengthUnit", "4"));
        std::ofstream(ini, std::ios::binary) << settings;
        // And its log's mode record, which the log gives back at an open.
        const fs::path raw = folder / (std::string(kFeetProject) + ".raw");
        std::string log = ReadText(raw);
        const size_t mode = log.find(",UN1,");
        ASSERT_NE(mode, std::string::npos) << log;
        log.replace(mode, 5, ",UN2,");
        std::ofstream(raw, std::ios::binary) << log;
    }
    ASSERT_NO_FATAL_FAILURE(AddRoadLayer(folder, kFeetProject, FeetRoadXml()));
    ASSERT_NO_FATAL_FAILURE(OpenProject(false, "with the feet road"));
    ASSERT_NO_FATAL_FAILURE(MainMenu("for the road"));
    ASSERT_NO_FATAL_FAILURE(RoadSettings("of the feet road"));
    ASSERT_NO_FATAL_FAILURE(tap_until(kMiddleOfThree, "staking_road_dialog", kTitleBar, "alignment staking"));
    ASSERT_NO_FATAL_FAILURE(Retype(kIntervalField, "50"));
    if (m_update) m_previous = screenshot();
    ASSERT_NO_FATAL_FAILURE(Retype(kStationField, "-100"));
    click(kVerticalField);
    // Each step shows its station (the picture's numbers stated).
    const auto step = [&](const Box& button, const std::string& picture, const std::string& station) {
        SCOPED_TRACE("the station field reads " + station);
        if (m_update) m_previous = screenshot();
        click(button);
        ASSERT_NO_FATAL_FAILURE(expect_part(picture, kStationDigits, "station " + station));
    };
    ASSERT_NO_FATAL_FAILURE(expect_part("shapes_ft_minus_100", kStationDigits, "station -0+100.000 typed"));
    ASSERT_NO_FATAL_FAILURE(step(kNextStation, "shapes_ft_minus_50", "-0+050.000"));
    ASSERT_NO_FATAL_FAILURE(step(kNextStation, "shapes_ft_0", "0+000.000"));
    ASSERT_NO_FATAL_FAILURE(step(kNextStation, "shapes_ft_50", "0+050.000"));
    ASSERT_NO_FATAL_FAILURE(step(kNextStation, "shapes_ft_100", "0+100.000"));
    ASSERT_NO_FATAL_FAILURE(step(kNextStation, "shapes_ft_end", "0+115.440, the road's end"));
    // At the end Next offers nothing more: the field still reads the end.
    click(kNextStation);
    ASSERT_NO_FATAL_FAILURE(step(kPreviousStation, "shapes_ft_65", "0+065.440"));
    ASSERT_NO_FATAL_FAILURE(step(kNextStation, "shapes_ft_end", "0+115.440 again"));
    ASSERT_NO_FATAL_FAILURE(Retype(kStationField, "-300"));
    click(kVerticalField);
    ASSERT_NO_FATAL_FAILURE(step(kPreviousStation, "shapes_ft_start", "-0+334.560, the road's start"));
    click(kPreviousStation);
    ASSERT_NO_FATAL_FAILURE(step(kNextStation, "shapes_ft_minus_284", "-0+284.560"));
    ASSERT_NO_FATAL_FAILURE(tap_until(kRoadCancel, "shapes_main", box::kMenu, "staking closed"));
    close_window();
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());
}
