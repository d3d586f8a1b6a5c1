// Roads with station equations as a designer's office hands them over: a
// LandXML file with four-decimal coordinates and eight-decimal directions, a
// tangent, an entry spiral, a curve, an exit spiral and a tangent, a crest
// and a sag, a template that differs left and right and widens, and station
// equations (two with gaps in metres at grid coordinates of real size, one
// inside the exit spiral in international feet at a state-plane easting of
// thirteen million feet). The file gives every station along the road as an
// internal station. Staking's numbers at equated stations on both sides of
// every equation are checked against the design worked here from the file's
// own internal stations: the grade line's parabolas, the template's widths
// and slopes, and the centre line integrated from its curvature. Stations in
// a gap are refused and stepped over; the road reads in without a tangency
// question and is written back with its directions, spiral angles and start
// stations as the file gave them.
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../nvtools/support/TempDir.h"
#include "../../nvtools/support/TestApp.h"
#include "app/project/AlignmentKV.h"
#include "app/project/CrossSectsKV.h"
#include "app/project/GradeModelKV.h"
#include "app/project/LXDocKV.h"
#include "app/project/LandXML.h"
#include "app/project/ProfAlignKV.h"
#include "app/roads/AlignStakeLogic.h"
#include "app/roads/RoadHolder.h"
#include "app/roads/RoadStakeSetup.h"
#include "compute/config.h"
#include "model/Units.h"
#include "TestMaterial.h"

namespace fs = std::filesystem;

namespace {

// ---- The road in plan: curvature runs linearly over each element (a
// clothoid), right turns positive; lengths in the job's unit.
constexpr double kRadius = 300.0;
struct Element {
    double length, k0, k1;
};
constexpr std::array<Element, 5> kElements{{{100.0, 0.0, 0.0},
                                            {60.0, 0.0, 1.0 / kRadius},
                                            {80.0, 1.0 / kRadius, 1.0 / kRadius},
                                            {60.0, 1.0 / kRadius, 0.0},
                                            {100.0, 0.0, 0.0}}};
constexpr double kStaStart = 1000.0;

struct Equation {
    double internal, ahead;
};
// A site: where the road lies and which way it starts, its unit and its
// equations (internal station, ahead station).
struct Site {
    const char* what;
    bool feet;  // international feet, else metres
    double startE, startN, startAz;
    std::vector<Equation> equations;
};
// Map Grid of Australia size in metres: an equation inside the entry spiral
// (a 10 m gap) and one on the last tangent (a 60 m gap).
const Site kMga{"metres at MGA size", false, 345678.91234, 6212345.67891, 35.123456, {{1130, 1140}, {1330, 1400}}};
// UTM size in metres (ETRS89 / UTM 32N): a 10 m gap inside the entry spiral
// and a 15 m overlap inside the exit spiral, where stations 1255 to 1280 are
// read twice; cross-sections on both sides of it.
const Site kOverlap{"an overlap at UTM size in metres", false, 512345.67891, 5612345.67891, 123.456789,
                    {{1130, 1140}, {1270, 1255}}};
// Internal stations of the overlap road's cross-sections: 1260 and 1285 are
// both read as station 1270.
const std::vector<double> kOverlapSections{1250, 1260, 1285, 1290};
// State-plane size in international feet, the road turning across north;
// its equation inside the exit spiral (a 25 ft gap).
const Site kFeet{"international feet at state-plane size", true, 13012345.67891, 2345678.90123, 345.0, {{1265, 1290}}};

// The station a surveyor reads at an internal station, and back.
double Equated(const Site& site, double internal)
{
    double jump = 0.0;
    for (const Equation& e : site.equations)
        if (internal >= e.internal)
            jump = e.ahead - e.internal;
    return internal + jump;
}

// Heading (radians, clockwise from north) and place (relative to the start)
// along the road at distance d: the heading is the curvature's integral, the
// place integrates its sine and cosine by Gauss-Legendre quadrature (five
// points on each of 200 pieces of each element).
struct Along {
    double e, n, az;
};
Along CentreLine(const Site& site, double d)
{
    static constexpr double kX[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831,
                                     0.9061798459386640};
    static constexpr double kW[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889, 0.4786286704993665,
                                     0.2369268850561891};
    Along at{0, 0, site.startAz * std::numbers::pi / 180.0};
    double done = 0;
    for (const Element& el : kElements) {
        const double t = std::min(el.length, d - done);
        if (t <= 0)
            break;
        const double az0 = at.az;
        const auto heading = [&](double s) { return az0 + el.k0 * s + (el.k1 - el.k0) * s * s / (2 * el.length); };
        constexpr int pieces = 200;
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

// ---- The grade line, by internal stations: PVIs at 1000 and 1400, a crest
// at 1120 (curve 80) and a sag at 1340 (curve 60) that runs across the
// second metric equation.
constexpr double kPvi[4][3] = {{1000, 50.0, 0}, {1120, 53.6, 80}, {1340, 51.0, 60}, {1400, 52.2, 0}};

double Grade(int k) { return (kPvi[k + 1][1] - kPvi[k][1]) / (kPvi[k + 1][0] - kPvi[k][0]); }

// The design height at an internal station: tangents, and on a curve the
// parabola from its start, y = yBVC + g1 t + (g2 - g1) t^2 / (2 L).
double Height(double x)
{
    for (int k = 1; k <= 2; ++k) {
        const double L = kPvi[k][2], bvc = kPvi[k][0] - L / 2;
        if (x >= bvc && x <= bvc + L) {
            const double g1 = Grade(k - 1), g2 = Grade(k), t = x - bvc;
            return kPvi[k][1] - g1 * L / 2 + g1 * t + (g2 - g1) * t * t / (2 * L);
        }
    }
    int k = 0;
    while (k < 2 && x > kPvi[k + 1][0])
        ++k;
    return kPvi[k][1] + Grade(k) * (x - kPvi[k][0]);
}

// ---- The template, by internal stations: on the right a lane of 3.5 at
// -2 % that widens to 5.0 between 1300 and 1350, then a verge of 1.5 at
// -6 %; on the left a lane of 3.0 at -2.5 % and a kerb of 1.0 rising 4 %.
// Its section as staking builds it: (offset, height) from the left.
std::vector<std::pair<double, double>> Section(double x)
{
    const double z = Height(x);
    const double lane = x <= 1300 ? 3.5 : (x >= 1350 ? 5.0 : 3.5 + 1.5 * (x - 1300) / 50);
    const double laneDrop = -0.02 * lane;
    return {{-4.0, z - 0.025 * 3.0 + 0.04 * 1.0},
            {-3.0, z - 0.025 * 3.0},
            {0.0, z},
            {lane, z + laneDrop},
            {lane + 1.5, z + laneDrop - 0.06 * 1.5}};
}

// ---- The file.
std::string Num(double v, int decimals)
{
    std::ostringstream s;
    s.setf(std::ios::fixed);
    s.precision(decimals);
    s << v;
    return s.str();
}

// Four decimals, as most design programs write coordinates; LandXML puts
// the northing first.
std::string Place(const Site& site, const Along& a) { return Num(site.startN + a.n, 4) + " " + Num(site.startE + a.e, 4); }
double Degrees(double radians)
{
    double d = std::fmod(radians * 180.0 / std::numbers::pi, 360.0);
    return d < 0 ? d + 360.0 : d;
}
std::string Direction(double radians) { return Num(Degrees(radians), 8); }

// Where the tangents at two places of the road meet.
Along Intersection(const Along& a, const Along& b)
{
    const double ae = std::sin(a.az), an = std::cos(a.az), be = std::sin(b.az), bn = std::cos(b.az);
    const double det = ae * (-bn) + be * an;
    const double x = ((b.e - a.e) * (-bn) + be * (b.n - a.n)) / det;
    return {a.e + x * ae, a.n + x * an, 0};
}

// The file's directions, spiral angles and start stations as written, by
// element: what the job file written back must carry unchanged.
using Given = std::vector<std::map<std::string, std::string>>;

std::string RoadXml(const Site& site, Given* given)
{
    std::vector<double> at{0};
    for (const Element& e : kElements)
        at.push_back(at.back() + e.length);
    std::vector<Along> ends;
    for (double d : at)
        ends.push_back(CentreLine(site, d));
    const double total = at.back();
    std::ostringstream x;
    x << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" date=\"2026-01-01\" time=\"10:00:00\" "
         "version=\"1.2\">\n <Units>";
    if (site.feet)
        x << "<Imperial areaUnit=\"squareFoot\" linearUnit=\"foot\" volumeUnit=\"cubicYard\" "
             "temperatureUnit=\"fahrenheit\" pressureUnit=\"inHG\" angularUnit=\"decimal degrees\" "
             "directionUnit=\"decimal degrees\"/>";
    else
        x << "<Metric areaUnit=\"squareMeter\" linearUnit=\"meter\" volumeUnit=\"cubicMeter\" "
             "temperatureUnit=\"celsius\" pressureUnit=\"milliBars\" angularUnit=\"decimal degrees\" "
             "directionUnit=\"decimal degrees\"/>";
    x << "</Units>\n <Alignments name=\"Roads\">\n  <Alignment name=\"CL\" length=\"" << Num(total, 4)
      << "\" staStart=\"" << Num(kStaStart, 4) << "\">\n   <CoordGeom>\n";
    const auto note = [&](std::map<std::string, std::string> values) {
        if (given)
            given->push_back(std::move(values));
    };
    for (int i = 0; i < 5; ++i) {
        const Along& a = ends[i];
        const Along& b = ends[i + 1];
        const std::string sta = Num(kStaStart + at[i], 4), len = Num(kElements[i].length, 4);
        if (i == 0 || i == 4) {
            x << "    <Line dir=\"" << Direction(a.az) << "\" length=\"" << len << "\" staStart=\"" << sta
              << "\"><Start>" << Place(site, a) << "</Start><End>" << Place(site, b) << "</End></Line>\n";
            note({{"dir", Direction(a.az)}, {"staStart", sta}});
        } else if (i == 2) {
            const Along c{a.e + kRadius * std::cos(a.az), a.n - kRadius * std::sin(a.az), 0};
            x << "    <Curve rot=\"cw\" crvType=\"arc\" dirStart=\"" << Direction(a.az) << "\" dirEnd=\""
              << Direction(b.az) << "\" length=\"" << len << "\" radius=\"" << Num(kRadius, 4) << "\" staStart=\""
              << sta << "\"><Start>" << Place(site, a) << "</Start><Center>" << Place(site, c) << "</Center><End>"
              << Place(site, b) << "</End><PI>" << Place(site, Intersection(a, b)) << "</PI></Curve>\n";
            note({{"dirStart", Direction(a.az)}, {"dirEnd", Direction(b.az)}, {"staStart", sta}});
        } else {
            const bool entry = i == 1;
            const std::string theta = Num((b.az - a.az) * 180.0 / std::numbers::pi, 8);
            x << "    <Spiral length=\"" << len << "\" radiusStart=\"" << (entry ? "INF" : Num(kRadius, 4))
              << "\" radiusEnd=\"" << (entry ? Num(kRadius, 4) : "INF") << "\" rot=\"cw\" spiType=\"clothoid\" dirStart=\""
              << Direction(a.az) << "\" dirEnd=\"" << Direction(b.az) << "\" theta=\"" << theta << "\" staStart=\""
              << sta << "\"><Start>" << Place(site, a) << "</Start><PI>" << Place(site, Intersection(a, b))
              << "</PI><End>" << Place(site, b) << "</End></Spiral>\n";
            note({{"dirStart", Direction(a.az)}, {"dirEnd", Direction(b.az)}, {"theta", theta}, {"staStart", sta}});
        }
    }
    x << "   </CoordGeom>\n";
    for (const Equation& e : site.equations)
        x << "   <StaEquation staAhead=\"" << Num(e.ahead, 4) << "\" staBack=\""
          << Num(Equated(site, e.internal - 1e-9), 4) << "\" staInternal=\"" << Num(e.internal, 4) << "\"/>\n";
    x << "   <Profile name=\"P\"><ProfAlign name=\"FG\">";
    for (const auto& p : kPvi) {
        if (p[2] > 0)
            x << "<ParaCurve length=\"" << Num(p[2], 4) << "\">" << Num(p[0], 4) << " " << Num(p[1], 4)
              << "</ParaCurve>";
        else
            x << "<PVI>" << Num(p[0], 4) << " " << Num(p[1], 4) << "</PVI>";
    }
    x << "</ProfAlign></Profile>\n";
    if (&site == &kOverlap) {
        // Sections of their own: a crown 0.1 above edges 5 out.
        x << "   <CrossSects>\n";
        for (double internal : kOverlapSections)
            x << "    <CrossSect sta=\"" << Num(internal, 4) << "\"><CrossSectSurf name=\"FG\"><PntList2D>-5 "
              << Num(Height(internal) - 0.1, 4) << " 0 " << Num(Height(internal), 4) << " 5 "
              << Num(Height(internal) - 0.1, 4) << "</PntList2D></CrossSectSurf></CrossSect>\n";
        x << "   </CrossSects>\n";
    }
    x << "  </Alignment>\n </Alignments>\n"
         " <GradeModel name=\"GM\">\n  <GradeSurface name=\"T\" alignmentRef=\"CL\" surfaceType=\"finalSurface\">\n";
    const auto zone = [&](const char* category, int priority, double width, double slope, const std::string& inner) {
        x << "    <Zone category=\"" << category << "\" priority=\"" << priority << "\" staStart=\"1000.0000\" staEnd=\"1400.0000\""
          << " startWidth=\"" << Num(width, 4) << "\" endWidth=\"" << Num(width, 4) << "\" startVertValue=\""
          << Num(slope, 4) << "\" startVertType=\"slope\" endVertValue=\"" << Num(slope, 4)
          << "\" endVertType=\"slope\">" << inner << "</Zone>\n";
    };
    x << "   <Zones side=\"right\">\n";
    zone("road surface", 1, 3.5, -2.0,
         "<ZoneWidth staStart=\"1300.0000\" staEnd=\"1350.0000\" startWidth=\"3.5000\" endWidth=\"5.0000\"/>"
         "<ZoneWidth staStart=\"1350.0000\" staEnd=\"1400.0000\" startWidth=\"5.0000\" endWidth=\"5.0000\"/>");
    zone("road shoulder", 2, 1.5, -6.0, "");
    x << "   </Zones>\n   <Zones side=\"left\">\n";
    zone("road surface", 1, 3.0, -2.5, "");
    zone("road curb-gutter", 2, 1.0, 4.0, "");
    x << "   </Zones>\n  </GradeSurface>\n </GradeModel>\n</LandXML>\n";
    return x.str();
}

// The attributes of each Line, Curve and Spiral of a job file, in order.
Given ElementAttributes(const std::string& xml)
{
    Given out;
    const std::regex element(R"(<(Line|Curve|Spiral)\s([^>]*)>)");
    const std::regex attribute(R"re((\w+)="([^"]*)")re");
    for (auto e = std::sregex_iterator(xml.begin(), xml.end(), element); e != std::sregex_iterator(); ++e) {
        std::map<std::string, std::string> values;
        const std::string attributes = (*e)[2];
        for (auto a = std::sregex_iterator(attributes.begin(), attributes.end(), attribute);
             a != std::sregex_iterator(); ++a)
            values[(*a)[1]] = (*a)[2];
        out.push_back(values);
    }
    return out;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class RoadEquations : public WithTestApp {
protected:
    void TearDown() override
    {
        logic.ForgetAlignment(nullptr);
        TheLXDoc().AlignmentGroups().DeleteAll();
        TheLXDoc().gradeModels().DeleteAll();
        config_freeAll();
    }

    // The site's file read into the job: its road, with the grade line and
    // the template chosen for staking.
    AlignmentKV* Read(const Site& site, Given* given = nullptr)
    {
        path = dir.file("road.xml");
        TempDir::write(path, RoadXml(site, given));
        LandXML reader;
        Units units;
        if (reader.Import(CString::FromUtf8(path), &TheLXDoc(), &units) != 1) {
            ADD_FAILURE() << "the file was not read";
            return nullptr;
        }
        AlignmentKV* road = TheLXDoc().FindAlignment(L"CL");
        if (!road || TheLXDoc().gradeModels().IsEmpty()) {
            ADD_FAILURE() << "no road or no grade model read";
            return nullptr;
        }
        // The template: the model's one grade surface, whatever key the
        // reader filed it under.
        GradeModelKV* model = TheLXDoc().gradeModels().GetHead();
        GradeSurfaceKV* surface = nullptr;
        if (model && !model->getGradeSurfaces().IsEmpty()) {
            CString key;
            POSITION pos = model->getGradeSurfaces().GetStartPosition();
            model->getGradeSurfaces().GetNextAssoc(pos, key, surface);
        }
        if (!surface) {
            ADD_FAILURE() << "no grade surface read";
            return nullptr;
        }
        road->activeProfile = road->FirstGradeLine(&road->activeProfileName);
        road->activeGradeSurface = surface;
        road->roadTemplateFlag = 1;
        road->roadTemplateName = L"T";
        return road;
    }

    TempDir dir;
    std::string path;
    AlignStakeLogic logic;
};

}  // namespace

TEST(RoadEquationArithmetic, TheTestsOwnDesignHoldsTogether)
{
    // The parabolas meet their tangents; the integrated clothoid ends on
    // the heading its curvature gives.
    for (int k = 1; k <= 2; ++k) {
        const double bvc = kPvi[k][0] - kPvi[k][2] / 2, evc = kPvi[k][0] + kPvi[k][2] / 2;
        EXPECT_NEAR(Height(bvc), kPvi[k - 1][1] + Grade(k - 1) * (bvc - kPvi[k - 1][0]), 1e-12);
        EXPECT_NEAR(Height(evc), kPvi[k][1] + Grade(k) * (evc - kPvi[k][0]), 1e-12);
    }
    const Along sc = CentreLine(kMga, 160.0);
    EXPECT_NEAR(Degrees(sc.az), kMga.startAz + 60.0 / (2 * kRadius) * 180.0 / std::numbers::pi, 1e-12);
    EXPECT_DOUBLE_EQ(Equated(kMga, 1129.0), 1129.0);
    EXPECT_DOUBLE_EQ(Equated(kMga, 1130.0), 1140.0);
    EXPECT_DOUBLE_EQ(Equated(kMga, 1350.0), 1420.0);
}

// Design heights and places at equated stations on both sides of every
// equation, inside the spirals and across the sag: the whole section as
// staking builds it from the template and the grade line, and the centre
// line's point.
TEST_F(RoadEquations, HeightsAndPlacesOnBothSidesOfEveryEquation)
{
    struct Case {
        const Site* site;
        double internal;
    } cases[] = {
        {&kMga, 1050},  // the first tangent, on the way up
        {&kMga, 1110},  // entry spiral, in the crest, before the first equation
        {&kMga, 1129},  // a metre before it
        {&kMga, 1130},  // its point, by its ahead station
        {&kMga, 1150},  // entry spiral past it
        {&kMga, 1270},  // exit spiral
        {&kMga, 1312},  // in the sag before the second equation, the lane widening
        {&kMga, 1330},  // its point
        {&kMga, 1345},  // the sag past it
        {&kMga, 1395},  // near the end
        {&kFeet, 1100}, // entry spiral in the crest
        {&kFeet, 1250}, // exit spiral before the equation
        {&kFeet, 1270}, // exit spiral past it
        {&kFeet, 1320}, // the sag
    };
    const Site* read = nullptr;
    AlignmentKV* road = nullptr;
    for (const Case& c : cases) {
        const Site& site = *c.site;
        if (read != &site) {
            TearDown();
            road = Read(site);
            ASSERT_NE(road, nullptr) << site.what;
            logic.SetAlignment(road, 1, 20.0);
            read = &site;
        }
        const double station = Equated(site, c.internal);
        SCOPED_TRACE(std::string(site.what) + ", station " + Num(station, 3) + " (internal " + Num(c.internal, 3) +
                     ")");
        ASSERT_EQ(logic.SetStation(station), 1);
        EXPECT_NEAR(road->StationToDistance(station), c.internal - kStaStart, 1e-9);
        ASSERT_NE(logic.currentSurf, nullptr);
        const std::vector<std::pair<double, double>> want = Section(c.internal);
        ASSERT_EQ(logic.currentSurf->getCount(), static_cast<int>(want.size()));
        for (int k = 0; k < static_cast<int>(want.size()); ++k) {
            double offset = 0, height = 0;
            ASSERT_EQ(logic.currentSurf->getOffsetElevAt(k, &offset, &height), 1);
            EXPECT_NEAR(offset, want[k].first, 1e-9) << "vertex " << k;
            EXPECT_NEAR(height, want[k].second, 1e-9) << "vertex " << k;
        }
        // The centre line's point and its height, to the millimetre of the
        // file's rounded coordinates.
        logic.SetOffset(0.0);
        EXPECT_NEAR(logic.designElevation, Height(c.internal), 1e-9);
        const Along at = CentreLine(site, c.internal - kStaStart);
        EXPECT_NEAR(logic.stakePoint.easting, site.startE + at.e, 0.001);
        EXPECT_NEAR(logic.stakePoint.northing, site.startN + at.n, 0.001);
        // And the station the point reads back.
        double back = 0;
        ASSERT_EQ(road->PointToStaOffset(&back, nullptr, logic.stakePoint, 1, &station), 1);
        EXPECT_NEAR(back, station, 0.001);
    }
}

// A station in a gap names no place: it is refused and the station staked
// stays; stepping along the road stops at the equation's point on either
// side, never inside; the profile's key points and the template's section
// carry the internal stations the file gave.
TEST_F(RoadEquations, AStationInAGapIsRefusedAndSteppedOver)
{
    AlignmentKV* road = Read(kMga);
    ASSERT_NE(road, nullptr);
    logic.SetAlignment(road, 1, 20.0);
    ASSERT_EQ(logic.SetStation(1120.0), 1);
    for (double gap : {1135.0, 1370.0, 1399.99}) {
        SCOPED_TRACE(gap);
        double back = 0, ahead = 0;
        EXPECT_EQ(road->StationInGap(gap, &back, &ahead), 1);
        EXPECT_EQ(road->StationInRange(gap), 0);
        EXPECT_EQ(logic.SetStation(gap), 0);
        EXPECT_DOUBLE_EQ(logic.station, 1120.0);
    }
    // The equations' own stations exist: the back one on the way in, the
    // ahead one (the same point) on the way out.
    for (double on : {1130.0, 1140.0, 1340.0, 1400.0}) {
        EXPECT_EQ(road->StationInGap(on), 0) << on;
        EXPECT_EQ(road->StationInRange(on), 1) << on;
    }
    const std::vector<Alignment::BackAhead> equations = road->EquationStations();
    ASSERT_EQ(equations.size(), 2u);
    EXPECT_DOUBLE_EQ(equations[1].back, 1340.0);
    EXPECT_DOUBLE_EQ(equations[1].ahead, 1400.0);

    // By 20 from 1115: 1135 lies in the first gap, so the step stops at
    // the equation's point by its ahead station, 1140; then 1160. Back from
    // 1155 the same gap ends the step at its back station, 1130.
    logic.SetStation(1115.0);
    std::vector<double> forward;
    for (int i = 0; i < 2; ++i) {
        logic.NextStation();
        forward.push_back(logic.station);
    }
    EXPECT_EQ(forward, (std::vector<double>{1140.0, 1160.0}));
    logic.SetStation(1155.0);
    logic.PreviousStation();
    EXPECT_DOUBLE_EQ(logic.station, 1130.0);
    // By 25 across the second gap, forwards and back.
    logic.stationInterval = 25.0;
    logic.SetStation(1320.0);
    logic.NextStation();
    EXPECT_DOUBLE_EQ(logic.station, 1400.0);
    logic.NextStation();
    EXPECT_DOUBLE_EQ(logic.station, 1425.0);
    logic.SetStation(1410.0);
    logic.PreviousStation();
    EXPECT_DOUBLE_EQ(logic.station, 1340.0);
    EXPECT_NEAR(logic.designElevation, Section(1330)[0].second, 1e-9);

    // The high and low points of the grade line at the internal stations
    // of the parabolas' turning points: the crest where g1 + (g2 - g1) t / L
    // vanishes, and the sag's.
    ProfAlignKV* grade = road->activeProfile;
    ASSERT_NE(grade, nullptr);
    ASSERT_EQ(grade->BeginHighLowScan(), 1);
    std::vector<std::pair<double, double>> keys;
    StaInternal s;
    double z = 0;
    int high = 0;
    while (grade->NextKeyPoint(&s, &z, &high))
        keys.emplace_back(s.value, z);
    ASSERT_EQ(keys.size(), 4u);
    for (int k = 1; k <= 2; ++k) {
        const double L = kPvi[k][2], t = -Grade(k - 1) * L / (Grade(k) - Grade(k - 1));
        const double x = kPvi[k][0] - L / 2 + t;
        EXPECT_NEAR(keys[k].first, x, 1e-9);
        EXPECT_NEAR(keys[k].second, Height(x), 1e-9);
    }
    // The sag's low point lies just past the second equation: the
    // surveyor reads it 70 further on.
    EXPECT_NEAR(grade->InternalToStation(StaInternal(keys[2].first)), Equated(kMga, keys[2].first), 1e-9);
}

// The road reads in without a tangency question: its kinks are the
// rounding of four-decimal points. Written back, its directions, spiral
// angles and start stations are the file's, the equations and the stations
// of its grade line and template are internal as they were, and the file is
// valid LandXML.
TEST_F(RoadEquations, ReadWithoutAQuestionAndWrittenBackAsGiven)
{
    for (const Site* site : {&kMga, &kFeet}) {
        SCOPED_TRACE(site->what);
        TearDown();
        Given given;
        AlignmentKV* road = Read(*site, &given);
        ASSERT_NE(road, nullptr);
        CString joints;
        ASSERT_EQ(road->CheckTangency(1, &joints), 0) << joints.ToUtf8();
        // Asked as at import: nothing to ask, and the start stations stay.
        EXPECT_EQ(road->CheckTangency(1), 0);

        const std::string file = ReadAll(path);
        TheLXDoc().setIncAlignments(1);
        TheLXDoc().setIncGradeModels(1);
        const std::string written = dir.file("written.xml");
        ASSERT_EQ(TheLXDoc().WriteFile(CString::FromUtf8(written)), 1);
        const std::string xml = ReadAll(written);
        const Given back = ElementAttributes(xml);
        ASSERT_EQ(back.size(), given.size()) << xml;
        for (size_t i = 0; i < given.size(); ++i)
            for (const auto& [name, value] : given[i]) {
                ASSERT_TRUE(back[i].count(name)) << "element " << i << " lost " << name;
                EXPECT_NEAR(std::stod(back[i].at(name)), std::stod(value), 5e-9) << "element " << i << " " << name;
            }
        // The stations along the road stay internal, as the file had them.
        for (const Equation& e : site->equations)
            EXPECT_NE(xml.find("staInternal=\"" + Num(e.internal, 8) + "\""), std::string::npos) << xml;
        for (const char* internal : {"1300.00000000", "1350.00000000"})
            EXPECT_NE(xml.find(std::string("staStart=\"") + internal + "\""), std::string::npos) << internal;
        EXPECT_NE(xml.find("1340.00000000 51.00000000"), std::string::npos) << xml;
        (void)file;

        const fs::path schema = kvtest::Material("landxml/schemas/LandXML-1.2.xsd");
        if (fs::exists(schema) && std::system("command -v xmllint >/dev/null 2>&1") == 0) {
            for (const std::string& f : {path, written}) {
                const std::string report = dir.file("xmllint.txt");
                const std::string command =
                    "xmllint --noout --schema '" + schema.string() + "' '" + f + "' >'" + report + "' 2>&1";
                EXPECT_EQ(std::system(command.c_str()), 0) << f << " does not validate:\n" << ReadAll(report);
            }
        } else if (!fs::exists(schema)) {
            kvtest::UncheckedWithout("schema", "the LandXML 1.2 schema is not in " + schema.string() +
                                                   ": the files are not validated");
        }
    }
}

// Stations 1255 to 1280 of the overlap road are read twice: behind the
// equation (internal = station - 10) and past it (internal = station + 15).
// Each side stakes its own place, typed with its side or without (the ahead
// one); a rod on the back place reads back as the back side even when the
// ahead one is staked, so that the readout does not call it on station.
TEST_F(RoadEquations, BothSidesOfAnOverlapAreStakedWhereTheDesignPutsThem)
{
    AlignmentKV* road = Read(kOverlap);
    ASSERT_NE(road, nullptr);
    logic.SetAlignment(road, 1, 10.0);
    struct Case {
        double station;
        int typed, side;
        double internal;
    } cases[] = {
        {1265, kStationBack, kStationBack, 1255},   {1265, kStationAhead, kStationAhead, 1280},
        {1265, kStationOnce, kStationAhead, 1280},  {1280, kStationBack, kStationBack, 1270},
        {1255, kStationAhead, kStationAhead, 1270}, {1250, kStationBack, kStationOnce, 1240},
        {1285, kStationOnce, kStationOnce, 1300},   {1150, kStationOnce, kStationOnce, 1140},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("station " + Num(c.station, 3) + " typed side " + std::to_string(c.typed));
        ASSERT_EQ(logic.SetStation(c.station, c.typed), 1);
        EXPECT_EQ(logic.stationSide, c.side);
        EXPECT_NEAR(logic.Distance(), c.internal - kStaStart, 1e-9);
        logic.SetOffset(0.0);
        EXPECT_NEAR(logic.designElevation, Height(c.internal), 1e-9);
        const Along at = CentreLine(kOverlap, c.internal - kStaStart);
        EXPECT_NEAR(logic.stakePoint.easting, kOverlap.startE + at.e, 0.001);
        EXPECT_NEAR(logic.stakePoint.northing, kOverlap.startN + at.n, 0.001);
    }
    // The rod on 1265 back, 3 right, while 1265 ahead is staked: it projects
    // 25 back along the road and reads as the back side.
    ASSERT_EQ(logic.SetStation(1265, kStationBack), 1);
    logic.SetOffset(3.0);
    const Pnt rod = logic.stakePoint;
    ASSERT_EQ(logic.SetStation(1265, kStationAhead), 1);
    const double staked = logic.Distance();
    double along = 0, offset = 0;
    ASSERT_EQ(road->PointToDistanceOffset(&along, &offset, rod, 0, &staked), 1);
    EXPECT_NEAR(staked - along, 25.0, 0.001);
    EXPECT_NEAR(offset, 3.0, 0.001);
    EXPECT_EQ(road->SideAtDistance(along), kStationBack);
    EXPECT_NEAR(road->DistanceToStation(along), 1265.0, 0.001);
}

// Next and Previous walk the road by distance: through the overlap both
// sides are offered, its point once (by the side stepped towards), and a
// gap's point is staked once (1130 back = 1140 ahead).
TEST_F(RoadEquations, NextAndPreviousWalkBothSidesAndStakeAnEquationsPointOnce)
{
    AlignmentKV* road = Read(kOverlap);
    ASSERT_NE(road, nullptr);
    logic.SetAlignment(road, 1, 10.0);
    struct Step {
        double station;
        int side;
        double internal;
    };
    const auto walk = [&](double from, int forward, const std::vector<Step>& want) {
        SCOPED_TRACE(std::string(forward ? "next" : "previous") + " from " + Num(from, 3));
        ASSERT_EQ(logic.SetStation(from), 1);
        // The centre line's vertex of the template's section all the way.
        logic.SetOffset(0.0);
        for (const Step& w : want) {
            forward ? logic.NextStation() : logic.PreviousStation();
            EXPECT_NEAR(logic.station, w.station, 1e-9);
            EXPECT_EQ(logic.stationSide, w.side) << w.station;
            EXPECT_NEAR(logic.Distance(), w.internal - kStaStart, 1e-9) << w.station;
            EXPECT_NEAR(logic.designElevation, Height(w.internal), 1e-9) << w.station;
        }
    };
    walk(1250, 1,
         {{1260, kStationBack, 1250}, {1270, kStationBack, 1260}, {1255, kStationAhead, 1270},
          {1265, kStationAhead, 1280}, {1275, kStationAhead, 1290}, {1285, kStationOnce, 1300}});
    walk(1285, 0,
         {{1275, kStationAhead, 1290}, {1265, kStationAhead, 1280}, {1280, kStationBack, 1270},
          {1270, kStationBack, 1260}, {1260, kStationBack, 1250}, {1250, kStationOnce, 1240}});
    walk(1120, 1, {{1140, kStationOnce, 1130}, {1150, kStationOnce, 1140}, {1160, kStationOnce, 1150}});
    walk(1150, 0, {{1130, kStationOnce, 1130}, {1120, kStationOnce, 1120}});
}

// Cross-sections at 1260 and 1285 are both station 1270: each is listed
// with its side, stakes its own section, and Previous and Next step from one
// to the other instead of standing still.
TEST_F(RoadEquations, CrossSectionsInAnOverlapEachStakeTheirOwn)
{
    AlignmentKV* road = Read(kOverlap);
    ASSERT_NE(road, nullptr);
    road->roadTemplateFlag = 0;
    road->roadCrossSectFlag = 1;
    road->roadSectionSurfName = L"FG";
    logic.SetAlignment(road, 1, 10.0);
    ASSERT_NE(logic.currentSect, nullptr);
    std::vector<std::string> texts;
    for (POSITION pos = road->getCrossSects().getSections().GetHeadPosition(); pos;)
        texts.push_back(road->getCrossSects().getSections().GetNext(pos)->StationText().ToUtf8());
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].back(), 'B');
    EXPECT_EQ(texts[1].back(), 'B');
    EXPECT_EQ(texts[2].back(), 'A');
    EXPECT_EQ(texts[3].back(), 'A');
    EXPECT_EQ(texts[1].substr(0, texts[1].size() - 1), texts[2].substr(0, texts[2].size() - 1));
    const auto at = [&](double internal) {
        SCOPED_TRACE(internal);
        ASSERT_NE(logic.currentSect, nullptr);
        EXPECT_NEAR(logic.currentSect->getSta(), internal, 1e-9);
        EXPECT_NEAR(logic.Distance(), internal - kStaStart, 1e-9);
        logic.SetOffset(0.0);
        EXPECT_NEAR(logic.designElevation, Height(internal), 1e-4);
    };
    at(1250);
    logic.NextStation();
    at(1260);
    EXPECT_EQ(logic.stationSide, kStationBack);
    logic.NextStation();
    at(1285);
    EXPECT_EQ(logic.stationSide, kStationAhead);
    EXPECT_NEAR(logic.station, 1270.0, 1e-9);
    logic.PreviousStation();
    at(1260);
    logic.SetStation(1270.0, kStationAhead);
    at(1285);
}

// A set-up kept with a surface the project no longer has: the road takes up
// the rest of it, stakes to no surface, and names the surface that went.
TEST_F(RoadEquations, ASurfaceThatWentIsNamedAndNotStakedTo)
{
    AlignmentKV* road = Read(kOverlap);
    ASSERT_NE(road, nullptr);
    const std::string line = "CL\tProfile=FG\tSections=0\tTemplate=1\tTemplateName=T\tSurface=1\tSurfaceName=EG "
                             "Wombat (2)\tSurfaceSet=LandXML Surfaces\tSurfaceKey=EG Wombat\tStation=1265\tSide=1";
    CString missing;
    ASSERT_EQ(RoadStakeSetup::Apply(*road, line, &missing), 1);
    EXPECT_EQ(road->roadSurfaceFlag, 0);
    EXPECT_EQ(road->roadSurface, nullptr);
    EXPECT_EQ(missing, CString(L"EG Wombat (2)"));
    EXPECT_EQ(road->roadTemplateFlag, 1);
    EXPECT_DOUBLE_EQ(road->stakeStation, 1265.0);
    // One staked to no surface names none.
    missing.Empty();
    ASSERT_EQ(RoadStakeSetup::Apply(*road, "CL\tSurface=0\tSurfaceName=\tStation=1200", &missing), 1);
    EXPECT_TRUE(missing.IsEmpty());
}

// The road's staking set-up comes back after a restart (the job read anew,
// its road a new object) from what was kept as it was set, without the
// surveyor ticking anything again; a road with cross-sections and nothing
// kept stakes its sections. Names outside Windows-1252 and the file's own
// separators in a name are kept whole.
TEST_F(RoadEquations, TheStakingSetUpComesBackAfterARestart)
{
    const CString file = CString::FromUtf8(dir.file("project.roads"));
    AlignmentKV* road = Read(kOverlap);
    ASSERT_NE(road, nullptr);
    logic.SetAlignment(road, 1, 10.0);
    ASSERT_EQ(logic.SetStation(1265, kStationBack), 1);
    logic.SetOffset(-3.0);
    logic.SetVerticalOffset(0.25);
    logic.StoreStakeValues();
    ASSERT_TRUE(RoadStakeSetup::Keep(*road, file, 1));
    AlignmentKV other(nullptr);
    other.setName(CString::FromUtf8("Ωμέγα 路\tWay=1% – Elk"));
    other.stakeStation = 3456.789;
    other.stakeDesignOffset = 12.5;
    ASSERT_TRUE(RoadStakeSetup::Keep(other, file, 1));

    // The restart: nothing chosen by hand this time.
    TearDown();
    road = Read(kOverlap);
    ASSERT_NE(road, nullptr);
    road->roadTemplateFlag = 0;
    road->activeGradeSurface = nullptr;
    road->roadTemplateName.Empty();
    ASSERT_EQ(RoadStakeSetup::Restore(*road, file), 1);
    EXPECT_EQ(road->roadTemplateFlag, 1);
    ASSERT_NE(road->activeGradeSurface, nullptr);
    EXPECT_EQ(road->roadCrossSectFlag, 0);
    EXPECT_EQ(road->stakeStationSide, kStationBack);
    // A dialog made anew has no point of the section of its own.
    logic.vertexIndex = -1;
    logic.SetAlignment(road, 0, 10.0);
    EXPECT_NEAR(logic.station, 1265.0, 1e-9);
    EXPECT_NEAR(logic.Distance(), 1255.0 - kStaStart, 1e-9);
    // The template's left lane edge at 1255, 3 left, and the vertical offset.
    EXPECT_NEAR(logic.designOffset * logic.sideFactor, -3.0, 1e-12);
    EXPECT_NEAR(logic.designElevation, Section(1255)[1].second, 1e-9);
    EXPECT_NEAR(logic.stakeElevation, Section(1255)[1].second + 0.25, 1e-9);
    // The kept offset is that point of the section: the next one across is
    // the centre line.
    EXPECT_EQ(logic.vertexIndex, 1);
    logic.NextPoint();
    EXPECT_NEAR(logic.designOffset * logic.sideFactor, Section(1255)[2].first, 1e-9);
    EXPECT_NEAR(logic.designElevation, Section(1255)[2].second, 1e-9);
    // Looked up once a road object: a second look changes nothing.
    road->stakeStation = 1300.0;
    EXPECT_EQ(RoadStakeSetup::Restore(*road, file), 0);
    EXPECT_DOUBLE_EQ(road->stakeStation, 1300.0);

    AlignmentKV again(nullptr);
    again.setName(other.getName());
    ASSERT_EQ(RoadStakeSetup::Restore(again, file), 1);
    EXPECT_DOUBLE_EQ(again.stakeStation, 3456.789);
    EXPECT_DOUBLE_EQ(again.stakeDesignOffset, 12.5);

    // Nothing kept for a road with sections: its sections are staked.
    TearDown();
    road = Read(kOverlap);
    ASSERT_NE(road, nullptr);
    road->roadTemplateFlag = 0;
    EXPECT_EQ(RoadStakeSetup::Restore(*road, CString::FromUtf8(dir.file("none.roads"))), 0);
    EXPECT_EQ(road->roadCrossSectFlag, 1);
    EXPECT_EQ(road->roadSectionSurfName, CString(L"FG"));
}

// Removing the background LandXML layer empties the job's collections: the
// road goes, and whatever stakes it lets go of it first, so that staking a
// road read in again touches nothing of the one removed.
TEST_F(RoadEquations, ARoadThatGoesIsLetGoByWhatStakesIt)
{
    struct Holder : RoadHolder {
        AlignStakeLogic staking;
        void ForgetAlignment(const AlignmentKV* alignment) override { staking.ForgetAlignment(alignment); }
    } holder;
    AlignmentKV* road = Read(kMga);
    ASSERT_NE(road, nullptr);
    holder.staking.SetAlignment(road, 1, 20.0);
    ASSERT_EQ(holder.staking.SetStation(1150.0), 1);
    ASSERT_NE(holder.staking.currentSurf, nullptr);
    TheLXDoc().ResetCollections();
    EXPECT_EQ(holder.staking.Road(), nullptr);
    EXPECT_EQ(holder.staking.currentSurf, nullptr);
    road = Read(kMga);
    ASSERT_NE(road, nullptr);
    holder.staking.SetAlignment(road, 0, 20.0);
    ASSERT_EQ(holder.staking.SetStation(1160.0), 1);
    // The centre line of the new road (the offset kept from the last stake
    // is the section's first point, its left edge).
    holder.staking.SetOffset(0.0);
    EXPECT_NEAR(holder.staking.designElevation, Height(1150.0), 1e-9);
}

// A program that ends with a road staked to a surface still in its job (no
// project closed first, as a session ended under the program leaves it)
// ends cleanly: the job document, made before any road, goes last, and its
// surfaces tell the roads that stake them as they go.
TEST_F(RoadEquations, AProgramEndingWithARoadStakedToASurfaceInItsJobEndsCleanly)
{
    AlignmentKV* road = Read(kMga);
    ASSERT_NE(road, nullptr);
    const std::string surfaceFile = dir.file("ground.xml");
    TempDir::write(surfaceFile, "<?xml version=\"1.0\"?>\n<LandXML><Surfaces><Surface name=\"EG\"><Definition "
                                "surfType=\"TIN\"><Pnts><P id=\"1\">6212000 345000 90</P><P id=\"2\">6212000 346000 "
                                "91</P><P id=\"3\">6213000 345500 92</P></Pnts><Faces><F>1 2 3</F></Faces>"
                                "</Definition></Surface></Surfaces></LandXML>\n");
    LandXML reader;
    Units units;
    ASSERT_EQ(reader.Import(CString::FromUtf8(surfaceFile), &TheLXDoc(), &units), 1);
    Surface* ground = nullptr;
    SurfacesCollectionKV& sets = TheLXDoc().surfaces();
    for (POSITION pos = sets.GetStartPosition(); pos && !ground;) {
        CString key;
        Surfaces* stored = nullptr;
        sets.GetNextAssoc(pos, key, stored);
        auto* set = dynamic_cast<SurfacesKV*>(stored);
        for (POSITION inner = set ? set->surfaces().GetStartPosition() : nullptr; inner && !ground;) {
            CString name;
            SurfaceKV* surface = nullptr;
            set->surfaces().GetNextAssoc(inner, name, surface);
            if (surface && surface->getName() == L"EG")
                ground = surface;
        }
    }
    ASSERT_NE(ground, nullptr);
    road->roadSurface = ground;
    road->roadSurfaceFlag = 1;
    logic.SetAlignment(road, 1, 20.0);
    // The static objects go as the program ends.
    EXPECT_EXIT(std::exit(0), ::testing::ExitedWithCode(0), "");
}
