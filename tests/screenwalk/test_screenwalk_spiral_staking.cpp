// The staking walk through spirals at grid coordinates of real size: the real
// KVLumoTS with a total station on a pseudo-terminal (see StakingWalk.h). A
// road with a tangent, an entry spiral, a circular curve, an exit spiral and
// a tangent comes in a LandXML file among the project's background layers:
// once at UTM coordinates in metres (northing six million) on a
// controller's 800 x 600 screen, once in US survey feet on a state-plane
// system chosen by its EPSG code (easting six and a half million feet) on
// the handheld's 640 x 480, its file giving only the elements' points (no
// directions, as LandXML allows). Both files write their points to four
// decimals, as design programs do (the metric one its directions to eight),
// and read in without a tangency question. Each road has a station equation,
// and the file gives its grade line and template by internal stations: in
// metres one with a gap of 50 m in the curve, in feet one with a gap of
// 20 ft inside the exit spiral; a station typed in the gap is refused. The
// station is set up; a station inside the entry spiral is staked on the
// template's left edge, the program is closed in the middle of road staking
// on the right edge in the exit spiral, and after the new start road staking
// stands there again: that station, past the equation, is staked on the
// right edge. Each rod
// stands a little beside its target. The design point (northing, easting,
// elevation), the rod's station and offset from the centre line and the
// differences in the log, and the cut sheet's lines, are checked to the
// millimetre (0.003 ft) against the clothoid worked here by numerical
// integration of its heading, never the program's own series, and against
// the grade worked from the internal stations; no record or line carries the
// unset value or a signed zero.
#include <array>
#include <cctype>
#include <tuple>
#include <functional>

#include "StakingWalk.h"

namespace {

using namespace kvwalk;


// ---- The road, in plan: from its start due north a tangent, an entry
// spiral into a radius turning right, the curve, the exit spiral and a
// tangent (metres). Curvature runs linearly over each element; right turns
// positive.
constexpr double kRadius = 120.0;
struct Element {
    double length, k0, k1;
};
constexpr std::array<Element, 5> kElements{{{30.0, 0.0, 0.0},
                                            {40.0, 0.0, 1.0 / kRadius},
                                            {25.0, 1.0 / kRadius, 1.0 / kRadius},
                                            {40.0, 1.0 / kRadius, 0.0},
                                            {30.0, 0.0, 0.0}}};
// Where the job is: a UTM-size grid in metres and a state-plane one in US
// survey feet (California zone 5, EPSG 2229, chosen by its code). The
// road starts 30 m west of the instrument, its
// backsight is due north; every length of the road is given in metres and
// taken in the job's unit.
struct Site {
    const char* project;
    double unit;        // the job's units in one metre
    const char* epsg;  // the project's coordinate system, by its code; null: the default one
    bool directions;   // the file gives each element's directions, not only its points
    double startE, startN;
    Xyz station, backsight;
    // The station equation (job units): the internal station where it takes
    // effect and the station ahead of it; every station the file gives is
    // internal, every station the surveyor reads is past it this much more.
    double equationAt, equationAhead;
};
constexpr double kUsFeet = 3937.0 / 1200.0;
const Site kUtm{"spiralutm",
                1.0,
                nullptr,
                true,
                499970.0,
                6000000.0,
                {500000.0, 6000000.0, 100.0},
                {500000.0, 6000100.0, 101.0},
                80.0,
                130.0};
const Site kStatePlane{"spiralspc",
                       kUsFeet,
                       "2229",
                       false,
                       6500000.0 - 30.0 * kUsFeet,
                       1850000.0,
                       {6500000.0, 1850000.0, 300.0},
                       {6500000.0, 1850300.0, 303.0},
                       361.0,
                       381.0};
// The site the walk works on.
Site g_site = kUtm;
double U() { return g_site.unit; }
// The station the surveyor reads at an internal station.
double Equated(double internal) {
    return internal >= g_site.equationAt ? internal + g_site.equationAhead - g_site.equationAt : internal;
}
// The grade line from 100 m at station 0 rising 2 %; a template falling 2 %
// over 3.5 m either side of the centre line.
constexpr double kGradeStart = 100.0, kGrade = 0.02, kLane = 3.5, kCrossFall = -0.02;

double Total() {
    double t = 0;
    for (const Element& e : kElements) t += e.length * U();
    return t;
}

// A place on the road relative to its start (metres) and the heading there
// (radians from north, clockwise).
struct Along {
    double e, n, az;
};

// The centre line at `station`: the heading is the integral of the
// curvature (exact, a quadratic per element); the position integrates
// sin/cos of the heading by composite Gauss-Legendre quadrature (five
// points on each of 400 pieces per element), far below a micrometre.
Along CentreLine(double station) {
    static constexpr double kX[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831,
                                      0.9061798459386640};
    static constexpr double kW[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889,
                                     0.4786286704993665, 0.2369268850561891};
    Along at{0, 0, 0};
    double done = 0;
    for (const Element& metres : kElements) {
        const Element el{metres.length * U(), metres.k0 / U(), metres.k1 / U()};
        const double t = std::min(el.length, station - done);
        if (t <= 0) break;
        const double az0 = at.az;
        const auto heading = [&](double s) { return az0 + el.k0 * s + (el.k1 - el.k0) * s * s / (2 * el.length); };
        constexpr int pieces = 400;
        const double h = t / pieces;
        for (int i = 0; i < pieces; ++i) {
            const double mid = (i + 0.5) * h;
            for (int k = 0; k < 5; ++k) {
                const double s = mid + kX[k] * h / 2;
                at.e += kW[k] * h / 2 * std::sin(heading(s));
                at.n += kW[k] * h / 2 * std::cos(heading(s));
            }
        }
        at.az = heading(t);
        done += el.length;
    }
    return at;
}

// The grid point at a station and offset (right positive), with the
// design elevation of the template there.
Xyz Design(double station, double offset) {
    const Along c = CentreLine(station);
    return {g_site.startE + c.e + offset * std::cos(c.az), g_site.startN + c.n - offset * std::sin(c.az),
            kGradeStart * U() + kGrade * station + kCrossFall * std::fabs(offset)};
}

// The station and offset of a grid point: Newton on the distance along the
// tangent, in coordinates local to the road's start.
std::pair<double, double> StationOffsetOf(const Xyz& p, double guess) {
    const double pe = p.e - g_site.startE, pn = p.n - g_site.startN;
    double s = guess;
    for (int i = 0; i < 50; ++i) {
        const Along c = CentreLine(s);
        const double along = (pe - c.e) * std::sin(c.az) + (pn - c.n) * std::cos(c.az);
        s += along;
        if (std::fabs(along) < 1e-10) break;
    }
    const Along c = CentreLine(s);
    return {s, (pe - c.e) * std::cos(c.az) - (pn - c.n) * std::sin(c.az)};
}

std::string Num(double v, int decimals = 9) { return Fixed(v, decimals); }
// LandXML writes "northing easting", here to four decimals; directions as
// azimuths in degrees to eight.
std::string Place(double e, double n) { return Num(g_site.startN + n, 4) + " " + Num(g_site.startE + e, 4); }
std::string Degrees(double radians) { return Num(radians * 180.0 / std::numbers::pi, 8); }

// Where the tangents at two places of the road meet.
std::pair<double, double> Intersection(const Along& a, const Along& b) {
    const double ae = std::sin(a.az), an = std::cos(a.az), be = std::sin(b.az), bn = std::cos(b.az);
    const double det = ae * (-bn) + be * an;
    const double x = ((b.e - a.e) * (-bn) + be * (b.n - a.n)) / det;
    return {a.e + x * ae, a.n + x * an};
}

// The road as a designer's office hands it over: each element's points
// (and, for a site that has them, its directions) from the arithmetic above.
std::string RoadXml() {
    std::vector<double> stations{0};
    for (const Element& e : kElements) stations.push_back(stations.back() + e.length * U());
    std::vector<Along> at;
    for (double s : stations) at.push_back(CentreLine(s));
    // Directions are optional in LandXML: a file may give only the points.
    const auto dirs = [&](int from, int to) {
        return g_site.directions
                   ? " dirStart=\"" + Degrees(at[from].az) + "\" dirEnd=\"" + Degrees(at[to].az) + "\""
                   : std::string();
    };
    const auto pi = [&](int i) {
        const auto [e, n] = Intersection(at[i], at[i + 1]);
        return Place(e, n);
    };
    const std::string length = Num(Total(), 9), radius = Num(kRadius * U(), 9), lane = Num(kLane * U(), 9);
    const auto elementLength = [](int i) { return Num(kElements[i].length * U(), 9); };
    std::ostringstream x;
    x << R"(<?xml version="1.0" encoding="UTF-8"?>
<LandXML xmlns="http://www.landxml.org/schema/LandXML-1.2" date="2026-01-01" time="10:00:00" version="1.2">
 <Units>)"
      << (U() == 1.0 ? R"(<Metric areaUnit="squareMeter" linearUnit="meter" volumeUnit="cubicMeter" temperatureUnit="celsius" pressureUnit="milliBars" angularUnit="decimal degrees" directionUnit="decimal degrees"/>)"
                     : R"(<Imperial areaUnit="squareFoot" linearUnit="USSurveyFoot" volumeUnit="cubicYard" temperatureUnit="fahrenheit" pressureUnit="inHG" angularUnit="decimal degrees" directionUnit="decimal degrees"/>)")
      << R"(</Units>
 <Alignments name="Roads">
  <Alignment name="CL" length=")"
      << length << R"(" staStart="0">
   <CoordGeom>
)";
    const auto line = [&](int i) {
        x << "    <Line" << (g_site.directions ? " dir=\"" + Degrees(at[i].az) + "\"" : std::string()) << " length=\""
          << elementLength(i) << "\"><Start>" << Place(at[i].e, at[i].n) << "</Start><End>"
          << Place(at[i + 1].e, at[i + 1].n) << "</End></Line>\n";
    };
    const auto spiral = [&](int i, bool entry) {
        x << "    <Spiral length=\"" << elementLength(i) << "\" radiusStart=\"" << (entry ? "INF" : radius)
          << "\" radiusEnd=\"" << (entry ? radius : "INF") << "\" rot=\"cw\" spiType=\"clothoid\"" << dirs(i, i + 1)
          << "><Start>" << Place(at[i].e, at[i].n) << "</Start><PI>" << pi(i) << "</PI><End>"
          << Place(at[i + 1].e, at[i + 1].n) << "</End></Spiral>\n";
    };
    line(0);
    spiral(1, true);
    // The curve's centre lies to the right of its start, a radius away.
    const double ce = at[2].e + kRadius * U() * std::cos(at[2].az), cn = at[2].n - kRadius * U() * std::sin(at[2].az);
    x << "    <Curve rot=\"cw\" crvType=\"arc\" length=\"" << elementLength(2) << "\" radius=\"" << radius << "\""
      << dirs(2, 3) << "><Start>" << Place(at[2].e, at[2].n) << "</Start><Center>" << Place(ce, cn)
      << "</Center><End>" << Place(at[3].e, at[3].n) << "</End><PI>" << pi(2) << "</PI></Curve>\n";
    spiral(3, false);
    line(4);
    const std::string top = Num(kGradeStart * U() + kGrade * Total(), 9);
    x << "   </CoordGeom>\n   <StaEquation staAhead=\"" << Num(g_site.equationAhead, 4) << "\" staBack=\""
      << Num(g_site.equationAt, 4) << "\" staInternal=\"" << Num(g_site.equationAt, 4) << "\"/>\n";
    x << R"(   <Profile name="P1"><ProfAlign name="FG"><PVI>0 )"
      << Num(kGradeStart * U(), 9) << "</PVI><PVI>" << length << " " << top << R"(</PVI></ProfAlign></Profile>
  </Alignment>
 </Alignments>
 <GradeModel name="GM">
  <GradeSurface name="GS" alignmentRef="CL" surfaceType="finalSurface">
)";
    for (const char* side : {"right", "left"})
        x << "   <Zones side=\"" << side << "\"><Zone category=\"carriageway\" staStart=\"0\" staEnd=\"" << length
          << "\" startWidth=\"" << lane << "\" endWidth=\"" << lane << "\" startVertValue=\"-2\" startVertType=\"slope\" endVertValue=\"-2\" "
             "endVertType=\"slope\" priority=\"1\"><ZoneWidth staStart=\"0\" staEnd=\""
          << length << "\" startWidth=\"" << lane << "\" endWidth=\"" << lane << "\"/></Zone></Zones>\n";
    x << R"(  </GradeSurface>
 </GradeModel>
</LandXML>
)";
    return x.str();
}

// The rods: a station inside the entry spiral (0+030 to 0+070) on the left
// edge, one inside the exit spiral (0+095 to 0+135) on the right edge; each
// rod a little beside and above its target.
struct Rod {
    double station, offset;  // the design's; offset negative left
    double de, dn, dz;       // the rod's miss (metres)
    const char* staked;      // the name the stake is stored under
};
constexpr Rod kEntry{52.0, -kLane, 0.014, -0.023, 0.041, "3"};
constexpr Rod kExit{118.0, kLane, -0.019, 0.011, -0.036, "4"};

// One stake as the log must have it: design point, the rod where its shot
// put it, and the rod's station and offset on the road.
struct Stake {
    Rod rod;
    Xyz design, at;
    double rodStation, rodOffset;
};

// The rod in the job's unit: its station the whole unit nearest.
Rod InJobUnits(const Rod& r) {
    return {std::round(r.station * U()), r.offset * U(), r.de * U(), r.dn * U(), r.dz * U(), r.staked};
}

Stake StakeOf(const Rod& metres) {
    const Rod r = InJobUnits(metres);
    Stake s{r, Design(r.station, r.offset), {}, 0, 0};
    const Xyz target{s.design.e + r.de, s.design.n + r.dn, s.design.z + r.dz};
    s.at = RodOf(ObservationOf(target, g_site.station, 1.0 / U()), g_site.station, 1.0 / U());
    std::tie(s.rodStation, s.rodOffset) = StationOffsetOf(s.at, r.station);
    return s;
}

// A record's fields: the text before the first digit or sign of each is
// its tag ("OL", "N ", "EL"), the rest its number when it is one, written
// with `decimals` places.
struct Field {
    std::string tag;
    bool numeric;
    double value;
    int decimals;
};
std::vector<Field> FieldsOf(const std::string& record) {
    std::vector<Field> out;
    std::istringstream in(record);
    for (std::string f; std::getline(in, f, ',');) {
        size_t at = 0;
        while (at < f.size() && !(std::isdigit(static_cast<unsigned char>(f[at])) || f[at] == '-' || f[at] == '+'))
            ++at;
        Field field{f.substr(0, at), false, 0, 0};
        if (at < f.size()) {
            char* end = nullptr;
            field.value = std::strtod(f.c_str() + at, &end);
            field.numeric = end && *end == '\0';
            if (!field.numeric) field.tag = f;
            const size_t point = f.find('.', at);
            field.decimals = point == std::string::npos ? 0 : static_cast<int>(f.size() - point - 1);
        }
        out.push_back(field);
    }
    return out;
}

// The record read against the one wanted: the same tags, each number
// within `tolerance` of the wanted one, and (with `shown`) within half a
// unit of the last place the program wrote besides: a report keeps the
// precision the project's settings give it.
void ExpectRecord(const std::string& got, const std::string& want, double tolerance, bool shown = false) {
    const std::vector<Field> g = FieldsOf(got), w = FieldsOf(want);
    ASSERT_EQ(g.size(), w.size()) << got << "\nwanted " << want;
    for (size_t i = 0; i < g.size(); ++i) {
        EXPECT_EQ(g[i].tag, w[i].tag) << got << "\nwanted " << want;
        EXPECT_EQ(g[i].numeric, w[i].numeric) << got << "\nwanted " << want;
        if (g[i].numeric && w[i].numeric) {
            const double rounding = shown ? 0.5 * std::pow(10.0, -g[i].decimals) : 0.0;
            EXPECT_NEAR(g[i].value, w[i].value, tolerance + rounding) << got << "\nwanted " << want;
        }
    }
}

// CF: design station, the rod's side (1 right, 2 left) and its offset,
// its elevation and the design's; OE: the rod's offset less the design's;
// DE: the design point; SD: design less staked.
std::vector<std::string> RecordsOf(const Stake& s) {
    const int side = s.rodOffset > 0 ? 1 : 2;
    return {"CF,ST" + Fixed(Equated(s.rod.station), 3) + ",OD" + std::to_string(side) + ",OL" +
                Fixed(std::fabs(s.rodOffset), 3) + ",EL" + Fixed(s.at.z, 4) + ",GD" + Fixed(s.design.z, 4),
            "OE,ST" + Fixed(Equated(s.rod.station), 3) + ",OE" +
                Fixed(std::fabs(s.rodOffset) - std::fabs(s.rod.offset), 3),
            "DE,PN,N " + Fixed(s.design.n, 3) + ",E " + Fixed(s.design.e, 3) + ",EL" + Fixed(s.design.z, 3) + ",--",
            "SD,ND" + Fixed(s.design.n - s.at.n, 3) + ",ED" + Fixed(s.design.e - s.at.e, 3) + ",LD" +
                Fixed(s.design.z - s.at.z, 3)};
}

// The stations and offsets cut sheet's line: design station, side, the
// design offset, cut/fill (design less staked), elevation, grade.
std::string CutSheetLineOf(const Stake& s) {
    return Fixed(Equated(s.rod.station), 3) + "," + (s.rod.offset > 0 ? "Right" : "Left") + "," +
           Fixed(std::fabs(s.rod.offset), 3) + "," + Fixed(s.design.z - s.at.z, 3) + "," + Fixed(s.at.z, 3) + "," +
           Fixed(s.design.z, 3) + ",";
}

// Where the walk taps, on each screen it runs on (read off its
// screenshots). A box is given by its middle; the taps wait until the
// window changed and settled.
struct Screen {
    const char* size;  // KV_SCREEN; null: the program's default, 640 x 480
    Box newProject, firstProject, open, filesOk;
    Box selectInstrument, configure, makeModelPort, portList, com1, connect, levelAccept;
    Box menu, menuStaking, menuRoads, menuData, pointDatabase, keyIn, pointStore, pointCancel, databaseClose;
    Box northing, easting, elevation;
    Box stakePoints, yes, backsightMethodOk, setupStation, setupBacksight, setupDistance, setupHeight, observeOk,
        measure, accept, stakePointsClose;
    Box firstRoad, roadEdit, roadStake, stationField, verticalField, nextPoint, stake, cancel;
    Box turn, measureWide, reportStore, storePoint;
    Box cutSheet, stationsAndOffsets, create, save, cutSheetClose, reportsClose;
};
constexpr Box At(int x, int y) { return {x, y, 1, 1}; }
const Screen kHandheld{nullptr,
                       At(240, 446), At(176, 150), At(80, 446), box::kLeft,
                       box::kSelectInstrument, box::kConfigure, box::kMakeModelPort, box::kPortList, box::kPortCom1,
                       box::kMakeConnect, box::kWhole,
                       box::kMenu, box::kMenuStaking, box::kMenuRoads, box::kMenuData, box::kPointDatabase, box::kKeyIn,
                       box::kLeft, box::kRight, box::kDatabaseClose,
                       box::kNorthing, box::kEasting, box::kElevation,
                       box::kStakePoints, box::kLeft, box::kLeft, box::kSetupStation, box::kSetupBacksight,
                       box::kSetupDistance, box::kSetupHeight, box::kLeft, box::kMeasure, box::kFirstOfThree, box::kRight,
                       At(212, 85), At(526, 71), At(319, 446), At(248, 92), At(228, 236), At(436, 163), At(80, 381),
                       At(560, 381),
                       box::kFirstOfThree, box::kMeasureWide, box::kFirstOfThree, box::kLeft,
                       box::kCutSheet, At(151, 160), box::kFirstOfThree, box::kLeft, box::kWhole, box::kLastOfThree};
const Screen kController{"800x600",
                         At(300, 566), At(200, 150), At(100, 566), At(200, 566),
                         At(748, 200), At(567, 167), At(400, 145), At(294, 151), At(196, 237), At(160, 566),
                         At(400, 566),
                         At(57, 540), At(600, 145), At(600, 216), At(600, 287), At(400, 181), At(465, 566),
                         At(200, 566), At(600, 566), At(732, 566),
                         box::kNorthing, box::kEasting, box::kElevation,
                         At(200, 181), At(200, 566), At(200, 566), box::kSetupStation, box::kSetupBacksight,
                         box::kSetupDistance, box::kSetupHeight, At(200, 566), At(748, 463), At(133, 566), At(600, 566),
                         At(200, 85), At(658, 71), At(400, 566), At(248, 91), At(228, 235), At(436, 163), At(100, 501),
                         At(700, 501),
                         At(133, 566), At(747, 430), At(133, 566), At(200, 566),
                         At(600, 252), At(150, 159), At(133, 566), At(200, 566), At(400, 566), At(666, 566)};

// New Project's Settings on the handheld; the settings' Units, its length
// list and US survey feet in it; Coordinate System, its Edit List and the
// list's Add Predefined.
constexpr Box kNewProjectSettings{213, 414, 210, 64};
constexpr Box kUnits{82, 86, 474, 68};
constexpr Box kLengthList{284, 70, 30, 26};
constexpr Box kUsSurveyFeet{114, 157, 200, 24};
constexpr Box kCoordinateSystem{82, 157, 474, 68};
constexpr Box kEditList{324, 336, 308, 48};
constexpr Box kAddPredefined{8, 48, 308, 44};

class SpiralStakingWalk : public StakingWalk {
protected:
    explicit SpiralStakingWalk(const Screen& on) : m_on(&on) {
        if (on.size) m_screen = on.size;
    }
    void Walk(const Site& site, double tolerance);

    // The taps of StakingWalk's steps, on this screen.
    void Connect();
    void Key(const std::vector<Xyz>& points);
    void SetUpStation();
    void TurnMeasureStore(const Xyz& rod, const std::string& what);
    void RefuseGapStation();
    void CutSheet(const std::string& project, std::vector<std::string>& lines);

    const Screen* m_on;
};
class SpiralStakingOnController : public SpiralStakingWalk {
protected:
    SpiralStakingOnController() : SpiralStakingWalk(kController) {}
};
class SpiralStakingOnHandheld : public SpiralStakingWalk {
protected:
    SpiralStakingOnHandheld() : SpiralStakingWalk(kHandheld) {}
};

void SpiralStakingWalk::Connect() {
    const Screen& o = *m_on;
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(o.selectInstrument, "instrument dialog"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(o.configure, "instrument configuration"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(o.makeModelPort, "make, model and port"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(o.portList, "port list"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(o.com1, "COM1 chosen"));
    click(o.connect);
    ASSERT_TRUE(m_station.WaitReceived("%R1Q,2003,2003:1\r\n")) << "the level page never asked for the tilt";
    ASSERT_NO_FATAL_FAILURE(settle_after({}, "level page"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(o.levelAccept, "level accepted"));
}

void SpiralStakingWalk::Key(const std::vector<Xyz>& points) {
    const Screen& o = *m_on;
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(o.menu, "main menu"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(o.menuData, "data menu"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(o.pointDatabase, "coordinate database"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(o.keyIn, "store point"));
    for (const Xyz& p : points) {
        click(o.northing);
        ASSERT_NO_FATAL_FAILURE(type(Fixed(p.n, 3)));
        click(o.easting);
        ASSERT_NO_FATAL_FAILURE(type(Fixed(p.e, 3)));
        click(o.elevation);
        ASSERT_NO_FATAL_FAILURE(type(Fixed(p.z, 3)));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(o.pointStore, "point stored"));
    }
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(o.pointCancel, "coordinate database again"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(o.databaseClose, "main menu again"));
}

// Stake Points offers the station setup: taken (station 1, backsight 2),
// the backsight measured and accepted; Stake Points then closed.
void SpiralStakingWalk::SetUpStation() {
    const Screen& o = *m_on;
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(o.menuStaking, "staking menu"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(o.stakePoints, "station setup offered"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(o.yes, "backsight method"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(o.backsightMethodOk, "station setup"));
    click(o.setupStation);
    ASSERT_NO_FATAL_FAILURE(type("1"));
    click(o.setupBacksight);
    ASSERT_NO_FATAL_FAILURE(type("2"));
    click(o.setupHeight);
    ASSERT_NO_FATAL_FAILURE(type(Fixed(kInstrumentHeight, 3)));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(o.setupDistance, "setup keyed"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(o.observeOk, "observe the backsight"));
    ASSERT_NO_FATAL_FAILURE(Measure(o.measure, "backsight result"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(o.accept, "setup accepted"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(o.stakePointsClose, "stake points closed"));
}

// The stake information's Turn, the rod measured at `rod`, Enter to the
// stake report, Store and the point stored.
void SpiralStakingWalk::TurnMeasureStore(const Xyz& rod, const std::string& what) {
    const Screen& o = *m_on;
    PrismAt(rod);
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(o.turn, "turned to " + what));
    ASSERT_NO_FATAL_FAILURE(wait_quiet("turned to " + what, kStakeStartTimer));
    ASSERT_NO_FATAL_FAILURE(Measure(o.measureWide, "measured at " + what));
    ASSERT_NO_FATAL_FAILURE(key_and_settle(XK_Return, "stake report of " + what));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(o.reportStore, "store point of " + what));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(o.storePoint, what + " stored"));
}

// A station typed inside the equation's gap is refused with a word, which
// the surveyor closes; the station field is then typed again as for any
// stake.
void SpiralStakingWalk::RefuseGapStation() {
    const Screen& o = *m_on;
    ASSERT_NO_FATAL_FAILURE(Retype(o.stationField, Fixed((g_site.equationAt + g_site.equationAhead) / 2.0, 0)));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(o.verticalField, "a station in the gap refused"));
    ASSERT_NO_FATAL_FAILURE(close_and_settle("the refusal closed"));
}

// From the main menu: the stations and offsets cut sheet saved as the
// project's .csv and shown; its lines; back on the main menu.
void SpiralStakingWalk::CutSheet(const std::string& project, std::vector<std::string>& lines) {
    const Screen& o = *m_on;
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(o.menuStaking, "staking menu for the cut sheet"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(o.cutSheet, "cut sheet reports"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(o.stationsAndOffsets, "stations and offsets"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(o.create, "save the cut sheet as"));
    click(o.save);
    const fs::path sheet = Project(project) / (project + ".csv");
    ASSERT_NO_FATAL_FAILURE(expect_file(sheet));
    ASSERT_NO_FATAL_FAILURE(settle_after({}, "cut sheet shown"));
    lines = LinesOf(ReadText(sheet));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(o.cutSheetClose, "cut sheet reports again"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(o.reportsClose, "main menu"));
}

}  // namespace

TEST(SpiralArithmetic, TheIntegratedClothoidMeetsItsSeries) {
    // The test's own road against the clothoid's series at the end of the
    // entry spiral: x = L - L^5/(40 R^2 L^2) + ..., y = L^3/(6 R L) - ...
    const double L = kElements[1].length, A2 = kRadius * L;
    const double x = L - std::pow(L, 5) / (40 * A2 * A2) + std::pow(L, 9) / (3456 * std::pow(A2, 4));
    const double y = std::pow(L, 3) / (6 * A2) - std::pow(L, 7) / (336 * std::pow(A2, 3)) +
                     std::pow(L, 11) / (42240 * std::pow(A2, 5));
    const Along sc = CentreLine(kElements[0].length + L);
    EXPECT_NEAR(sc.n - kElements[0].length, x, 1e-7);
    EXPECT_NEAR(sc.e, y, 1e-7);
    EXPECT_NEAR(sc.az, L / (2 * kRadius), 1e-12);
    // A point beside the road finds its station and offset again.
    const Xyz p = Design(60.0, -2.0);
    const auto [s, o] = StationOffsetOf({p.e, p.n, 0}, 55.0);
    EXPECT_NEAR(s, 60.0, 1e-8);
    EXPECT_NEAR(o, -2.0, 1e-8);
}

// The road on a site: a stake in the entry spiral, a restart in the middle
// of road staking, a stake in the exit spiral; numbers within `tolerance`
// (the job's unit).
void SpiralStakingWalk::Walk(const Site& site, double tolerance) {
    g_site = site;
    const std::string kProject = site.project;
    m_stationAt = site.station;
    m_metresPerUnit = 1.0 / site.unit;
    const Screen& o = *m_on;
    if (!site.epsg) {
        // New Project with what it proposes; the occupied point answered
        // No (the focus starts on Yes).
        const auto deadline = Clock::now() + kStepTimeout;
        for (kv::draw::OwnedImage shot = screenshot(); shot.view().empty() || blank(shot.view());
             shot = screenshot()) {
            ASSERT_LT(Clock::now(), deadline) << "the project manager was never painted";
            std::this_thread::sleep_for(kPoll);
        }
        ASSERT_NO_FATAL_FAILURE(settle_after({}, "project manager"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(o.newProject, "new project"));
        ASSERT_NO_FATAL_FAILURE(type(kProject));
        ASSERT_NO_FATAL_FAILURE(key(XK_Tab));
        ASSERT_NO_FATAL_FAILURE(key_and_settle(XK_Return, "occupied point asked"));
        ASSERT_NO_FATAL_FAILURE(key(XK_Tab));
        ASSERT_NO_FATAL_FAILURE(key_and_settle(XK_Return, "main window"));
    } else {
        // New Project's settings: US survey feet on the Units page, the
        // system found by its code and added to the list, chosen.
        ASSERT_NO_FATAL_FAILURE(open_new_project());
        ASSERT_NO_FATAL_FAILURE(type(kProject));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kNewProjectSettings, "project settings"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kUnits, "units"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kLengthList, "length units"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kUsSurveyFeet, "US survey feet"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kFirstOfThree, "units kept"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kCoordinateSystem, "coordinate system"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kEditList, "coordinate system list"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kAddPredefined, "predefined systems"));
        ASSERT_NO_FATAL_FAILURE(type(site.epsg));
        ASSERT_NO_FATAL_FAILURE(settle_after({}, "system found"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kLeft, "system added"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kLeft, "system chosen"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kFirstOfThree, "coordinate system kept"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kLeft, "settings kept"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kFirstOfThree, "occupied point asked"));
        ASSERT_NO_FATAL_FAILURE(key(XK_Tab));
        ASSERT_NO_FATAL_FAILURE(key_and_settle(XK_Return, "main window"));
    }
    close_window();
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());
    const fs::path folder = Project(kProject);
    ASSERT_NO_FATAL_FAILURE(AddRoadLayer(folder, kProject, RoadXml()));
    // Started with the project opened; an instrument kept from the last run
    // is connected at once (its level page first) and the project offers
    // its last station setup, which is taken.
    const auto open_project = [&](bool instrumentKept, const std::string& when) {
        m_station.ClearRequests();
        ASSERT_NO_FATAL_FAILURE(restart_program());
        if (instrumentKept) {
            ASSERT_NO_FATAL_FAILURE(ExpectRequest("%R1Q,2003,", "the kept instrument connected at the start " + when));
            ASSERT_NO_FATAL_FAILURE(settle_after({}, "level page " + when));
            ASSERT_NO_FATAL_FAILURE(tap_and_settle(o.levelAccept, "level accepted " + when));
        }
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(o.firstProject, "project chosen " + when));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(o.open, "project files " + when));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(o.filesOk, "project opened " + when));
        if (instrumentKept) {
            ASSERT_NO_FATAL_FAILURE(tap_and_settle(o.yes, "last station setup taken " + when));
            ASSERT_NO_FATAL_FAILURE(tap_and_settle(o.menu, "main menu " + when));
        }
    };
    ASSERT_NO_FATAL_FAILURE(open_project(false, "with the road"));
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_NO_FATAL_FAILURE(Key({site.station, site.backsight}));
    ASSERT_NO_FATAL_FAILURE(SetUpStation());

    // Road staking: from the main menu its settings and Stake; then a
    // station, the section's point moved to the right edge when asked, and
    // Stake.
    const auto road_staking = [&](const std::string& when) {
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(o.menuRoads, "roads " + when));
        click(o.firstRoad);
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(o.roadEdit, "road settings " + when));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(o.roadStake, "alignment staking " + when));
    };
    // kept: the road's staking set-up taken up after a restart already
    // stands on the section's point last staked, the rod's side.
    const auto choose = [&](const Rod& r, const std::string& when, bool kept = false) {
        ASSERT_NO_FATAL_FAILURE(Retype(o.stationField, Fixed(Equated(InJobUnits(r).station), 0)));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(o.verticalField, "station taken " + when));
        if (r.offset > 0 && !kept) {
            ASSERT_NO_FATAL_FAILURE(tap_and_settle(o.nextPoint, "the centre line " + when));
            ASSERT_NO_FATAL_FAILURE(tap_and_settle(o.nextPoint, "the right edge " + when));
        }
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(o.stake, "stake information " + when));
    };
    std::vector<Stake> stakes;
    const auto stake = [&](const Rod& r, const std::string& when) {
        const Stake s = StakeOf(r);
        const Xyz target{s.design.e + s.rod.de, s.design.n + s.rod.dn, s.design.z + s.rod.dz};
        SCOPED_TRACE("the rod at 0+" + Fixed(s.rodStation, 3) + " " + (s.rodOffset > 0 ? "R " : "L ") +
                     Fixed(std::fabs(s.rodOffset), 3) + "m, " + (s.design.z - s.at.z < 0 ? "cut " : "fill ") +
                     Fixed(std::fabs(s.design.z - s.at.z), 3) + "m " + when);
        TurnMeasureStore(target, "station " + Fixed(s.rod.station, 0) + " " + when);
        if (!HasFatalFailure()) stakes.push_back(s);
    };

    ASSERT_NO_FATAL_FAILURE(road_staking("before the restart"));
    ASSERT_NO_FATAL_FAILURE(choose(kEntry, "in the entry spiral"));
    ASSERT_NO_FATAL_FAILURE(stake(kEntry, "in the entry spiral"));
    // The program closed in the middle of road staking: the exit spiral's
    // station turned to.
    ASSERT_NO_FATAL_FAILURE(choose(kExit, "before the restart"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(o.turn, "turned before the restart"));
    close_window();
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());

    ASSERT_NO_FATAL_FAILURE(open_project(true, "after the restart"));
    ASSERT_NO_FATAL_FAILURE(road_staking("after the restart"));
    ASSERT_NO_FATAL_FAILURE(RefuseGapStation());
    // The right edge turned to before the restart is where road staking
    // stands again.
    ASSERT_NO_FATAL_FAILURE(choose(kExit, "in the exit spiral", true));
    ASSERT_NO_FATAL_FAILURE(stake(kExit, "in the exit spiral"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(o.cancel, "alignment staking closed"));
    ASSERT_EQ(stakes.size(), 2u);

    // The log: each stake's records against the arithmetic here.
    const std::string raw = ReadText(folder / (std::string(kProject) + ".raw"));
    EXPECT_EQ(UnsetOrSignedZero(raw), std::vector<std::string>{}) << raw;
    const std::vector<std::string> records = StakeRecords(raw);
    ASSERT_EQ(records.size(), 5 * stakes.size()) << raw;
    for (size_t i = 0; i < stakes.size(); ++i) {
        SCOPED_TRACE("stake at 0+" + Fixed(stakes[i].rod.station, 3));
        const std::vector<std::string> want = RecordsOf(stakes[i]);
        for (size_t k = 0; k < want.size(); ++k) ExpectRecord(records[5 * i + k], want[k], tolerance);
        EXPECT_EQ(records[5 * i + 4].rfind(std::string("SK,OP1,FP") + stakes[i].rod.staked + ",", 0), 0u)
            << records[5 * i + 4];
    }

    // The cut sheet of the stations and offsets staked.
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(o.menu, "main menu for the cut sheet"));
    std::vector<std::string> csv;
    ASSERT_NO_FATAL_FAILURE(CutSheet(kProject, csv));
    ASSERT_EQ(csv.size(), 1 + stakes.size());
    for (size_t i = 0; i < stakes.size(); ++i) ExpectRecord(csv[1 + i], CutSheetLineOf(stakes[i]), tolerance, true);
    EXPECT_EQ(UnsetOrSignedZero(ReadText(folder / (std::string(kProject) + ".csv"))), std::vector<std::string>{});
    ASSERT_NO_FATAL_FAILURE(close_over_main_menu());
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());

    std::vector<std::pair<std::string, Xyz>> staked;
    for (const Stake& s : stakes) staked.emplace_back(s.rod.staked, s.at);
    ExpectStored(folder / (std::string(kProject) + ".dbf"), staked);
}

// UTM coordinates (northing six million metres) on a controller's 800 x
// 600 screen, to the millimetre.
TEST_F(SpiralStakingOnController, AtUtmMetresStakesInBothSpiralsAcrossARestart) {
    ASSERT_NO_FATAL_FAILURE(Walk(kUtm, 0.001));
}

// State-plane coordinates in US survey feet (easting six and a half million
// feet) on the handheld's 640 x 480, to 0.003 ft.
TEST_F(SpiralStakingOnHandheld, AtStatePlaneFeetStakesInBothSpiralsAcrossARestart) {
    ASSERT_NO_FATAL_FAILURE(Walk(kStatePlane, 0.003));
}
