// Roads whose plan elements a LandXML file gives in every way its schema
// allows, at grid coordinates of real size (a metre road at UTM 23S size,
// N about 7.4 million, stations from -1+234.567): a circular curve given by
// any three of its start, centre, end and PI, or two of them and one of its
// sizes; a clothoid between two arcs; back-to-back clothoids. Each is read
// and its points at stations and offsets are checked against the closed
// forms worked here (the arc about its centre; the clothoid's heading, whose
// curvature runs linearly, integrated by Simpson's rule). What no road can
// have is refused with a word naming the element and its station, and the
// road gives no point along it; a size its geometry does not bear out is
// told. Stations run down past a decreasing equation, and stepping along a
// road goes through negative stations, stops at its ends and at an
// equation's point on either side of a gap, and never lands where the road
// has no point.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../nvtools/support/TempDir.h"
#include "../../nvtools/support/TestApp.h"
#include "../../support/ScriptStrings.h"
#include "app/project/AlignmentKV.h"
#include "app/project/DesignReading.h"
#include "app/project/LXDocKV.h"
#include "app/project/LandXML.h"
#include "app/project/SpiralKV.h"
#include "app/roads/AlignStakeLogic.h"
#include "compute/config.h"
#include "compute/crds.h"
#include "model/StaEquation.h"
#include "model/Units.h"
#include "TestMaterial.h"

namespace fs = std::filesystem;

namespace {

testing::Environment* const g_strings = testing::AddGlobalTestEnvironment(new kvtest::ScriptStrings);

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;

std::string Num(double v, int decimals)
{
    std::ostringstream s;
    s.setf(std::ios::fixed);
    s.precision(decimals);
    s << v;
    return s.str();
}

// A place and the heading there (radians clockwise from north).
struct At {
    double e, n, az;
};
At Along(const At& a, double distance) { return {a.e + distance * std::sin(a.az), a.n + distance * std::cos(a.az), a.az}; }
// Offset o to the right of a heading.
At Aside(const At& a, double o) { return {a.e + o * std::cos(a.az), a.n - o * std::sin(a.az), a.az}; }
// LandXML puts the northing first; four decimals, as design programs write.
std::string Place(const At& a) { return Num(a.n, 4) + " " + Num(a.e, 4); }
std::string Degrees(double radians)
{
    double d = std::fmod(radians / kDeg, 360.0);
    return Num(d < 0 ? d + 360.0 : d, 8);
}

// The road's start at UTM 23S size, its first heading and start station.
const At kStart{712345.6789, 7412345.6789, 62.5 * kDeg};
constexpr double kStaStart = -1234.567;

// ---- The circular curve road: a line of 100, a curve right of radius 150
// and length 50, a line of 60.
constexpr double kR = 150.0, kL = 50.0, kLine1 = 100.0, kLine2 = 60.0;
const At kPC = Along(kStart, kLine1);
const At kCentre = Aside(kPC, kR);
// On the arc, s from its start, offset o right (towards the centre).
At OnArc(double s, double o)
{
    const double radial = kPC.az - kPi / 2 + s / kR;
    return {kCentre.e + (kR - o) * std::sin(radial), kCentre.n + (kR - o) * std::cos(radial), kPC.az + s / kR};
}
const At kPT = OnArc(kL, 0);
const At kPI = Along(kPC, kR * std::tan(kL / kR / 2));
// The road's point at distance d from its start and offset o: closed form.
At CurveRoad(double d, double o)
{
    if (d <= kLine1)
        return Aside(Along(kStart, d), o);
    if (d <= kLine1 + kL)
        return OnArc(d - kLine1, o);
    return Aside(Along(kPT, d - kLine1 - kL), o);
}

std::string Head(const char* units = "Metric")
{
    std::string x =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" date=\"2026-01-01\" time=\"10:00:00\" "
        "version=\"1.2\">\n <Units>";
    if (std::string(units) == "Metric")
        x += "<Metric areaUnit=\"squareMeter\" linearUnit=\"meter\" volumeUnit=\"cubicMeter\" "
             "temperatureUnit=\"celsius\" pressureUnit=\"milliBars\" angularUnit=\"decimal degrees\" "
             "directionUnit=\"decimal degrees\"/>";
    return x + "</Units>\n <Alignments name=\"Roads\">\n";
}

std::string Line(const At& a, const At& b)
{
    return "    <Line><Start>" + Place(a) + "</Start><End>" + Place(b) + "</End></Line>\n";
}

// A Feature keeps a curve with two of its points valid: the schema asks
// for three children of the curve's choice.
constexpr const char* kFeature = "<Feature name=\"f\"><Property label=\"note\" value=\"design\"/></Feature>";

// The curve as a file may give it: which of its points, which sizes.
struct CurveShape {
    const char* what;
    bool start, centre, end, pi;
    std::string sizes;
};

std::string CurveRoadXml(const CurveShape& c)
{
    std::string x = Head() + "  <Alignment name=\"CL\" length=\"" + Num(kLine1 + kL + kLine2, 4) + "\" staStart=\"" +
                    Num(kStaStart, 4) + "\">\n   <CoordGeom>\n" + Line(kStart, kPC);
    x += "    <Curve rot=\"cw\"" + c.sizes + ">";
    if (c.start)
        x += "<Start>" + Place(kPC) + "</Start>";
    if (c.centre)
        x += "<Center>" + Place(kCentre) + "</Center>";
    if (c.end)
        x += "<End>" + Place(kPT) + "</End>";
    if (c.pi)
        x += "<PI>" + Place(kPI) + "</PI>";
    for (int given = int(c.start) + int(c.centre) + int(c.end) + int(c.pi); given < 3; ++given)
        x += kFeature;
    x += "</Curve>\n" + Line(kPT, Along(kPT, kLine2)) + "   </CoordGeom>\n  </Alignment>\n </Alignments>\n</LandXML>\n";
    return x;
}

const std::string kDelta = " delta=\"" + Num(kL / kR / kDeg, 8) + "\"";
const std::string kLength = " length=\"" + Num(kL, 4) + "\"";
const std::string kRadius = " radius=\"" + Num(kR, 4) + "\"";
const std::string kChord = " chord=\"" + Num(2 * kR * std::sin(kL / kR / 2), 4) + "\"";

// ---- The clothoid road: a line of 80; a curve right of radius 400 over
// 40; a clothoid from radius 400 to 200 over 60; a curve of 200 over 30.
// Then, on the same road, the back-to-back pair: no, see kPair below.
constexpr double kR1 = 400.0, kR2 = 200.0, kArc1 = 40.0, kSpiral = 60.0, kArc2 = 30.0, kLead = 80.0;

// The heading's integral by composite Simpson from a place along a path
// whose curvature is k(s): the reference the program is checked against.
At Integrate(const At& from, const std::function<double(double)>& turnAt, double s)
{
    const int steps = 4000;
    const double h = s / steps;
    double se = 0, sn = 0;
    for (int i = 0; i <= steps; ++i) {
        const double w = (i == 0 || i == steps) ? 1 : (i % 2 ? 4 : 2);
        const double a = from.az + turnAt(i * h);
        se += w * std::sin(a);
        sn += w * std::cos(a);
    }
    return {from.e + se * h / 3, from.n + sn * h / 3, from.az + turnAt(s)};
}
double ClothoidTurn(double k1, double k2, double length, double s) { return k1 * s + (k2 - k1) * s * s / (2 * length); }

// Where the tangents at two places meet.
At Meet(const At& a, const At& b)
{
    const double ae = std::sin(a.az), an = std::cos(a.az), be = std::sin(b.az), bn = std::cos(b.az);
    const double det = ae * (-bn) + be * an;
    const double x = ((b.e - a.e) * (-bn) + be * (b.n - a.n)) / det;
    return {a.e + x * ae, a.n + x * an, 0};
}

struct Piece {
    double length;
    double k1, k2;  // curvature at its ends (right turns positive)
};

// The road of a list of pieces (a line has curvature 0 at both ends): its
// point at distance d and offset o.
At PiecesRoad(const std::vector<Piece>& pieces, double d, double o)
{
    At at = kStart;
    double done = 0;
    for (const Piece& p : pieces) {
        const double t = std::min(p.length, d - done);
        if (t <= 0)
            break;
        at = Integrate(at, [&](double s) { return ClothoidTurn(p.k1, p.k2, p.length, s); }, t);
        done += p.length;
        if (t < p.length)
            break;
    }
    return Aside(at, o);
}

// The file of such a road: lines, curves and spirals as its pieces.
std::string PiecesXml(const std::vector<Piece>& pieces)
{
    double total = 0;
    for (const Piece& p : pieces)
        total += p.length;
    std::string x = Head() + "  <Alignment name=\"CL\" length=\"" + Num(total, 4) + "\" staStart=\"" +
                    Num(kStaStart, 4) + "\">\n   <CoordGeom>\n";
    double done = 0;
    const auto radius = [](double k) { return k == 0 ? std::string("INF") : Num(1 / k, 4); };
    for (const Piece& p : pieces) {
        const At a = PiecesRoad(pieces, done, 0), b = PiecesRoad(pieces, done + p.length, 0);
        if (p.k1 == 0 && p.k2 == 0) {
            x += Line(a, b);
        } else if (p.k1 == p.k2) {
            x += "    <Curve rot=\"cw\" radius=\"" + Num(1 / p.k1, 4) + "\" length=\"" + Num(p.length, 4) +
                 "\"><Start>" + Place(a) + "</Start><Center>" + Place(Aside(a, 1 / p.k1)) + "</Center><End>" +
                 Place(b) + "</End></Curve>\n";
        } else {
            x += "    <Spiral length=\"" + Num(p.length, 4) + "\" radiusStart=\"" + radius(p.k1) + "\" radiusEnd=\"" +
                 radius(p.k2) + "\" rot=\"cw\" spiType=\"clothoid\" dirStart=\"" + Degrees(a.az) + "\" dirEnd=\"" +
                 Degrees(b.az) + "\"><Start>" + Place(a) + "</Start><PI>" + Place(Meet(a, b)) + "</PI><End>" +
                 Place(b) + "</End></Spiral>\n";
        }
        done += p.length;
    }
    return x + "   </CoordGeom>\n  </Alignment>\n </Alignments>\n</LandXML>\n";
}

const std::vector<Piece> kBetweenArcs{{kLead, 0, 0}, {kArc1, 1 / kR1, 1 / kR1}, {kSpiral, 1 / kR1, 1 / kR2},
                                      {kArc2, 1 / kR2, 1 / kR2}};
// Back-to-back clothoids: into radius 250 and straight out again.
const std::vector<Piece> kBackToBack{{kLead, 0, 0}, {50, 0, 1 / 250.0}, {50, 1 / 250.0, 0}, {40, 0, 0}};

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// What the reader does not take of a curve's Feature is no word on its
// geometry.
std::vector<CString> OnGeometry(const std::vector<CString>& lines)
{
    std::vector<CString> out;
    for (const CString& line : lines)
        if (line.Find(L"Feature") < 0)
            out.push_back(line);
    return out;
}

std::string Joined(const std::vector<CString>& lines)
{
    std::string out;
    for (const CString& line : lines)
        out += line.ToUtf8() + "\n";
    return out;
}

class RoadShapes : public WithTestApp {
protected:
    void TearDown() override
    {
        logic.ForgetAlignment(nullptr);
        TheLXDoc().AlignmentGroups().DeleteAll();
        config_freeAll();
    }

    // The file read into the job (quietly: the test reads what it tells);
    // its road, or null.
    AlignmentKV* Read(const std::string& xml)
    {
        TearDown();
        path = dir.file("road.xml");
        TempDir::write(path, xml);
        reader = std::make_unique<LandXML>();
        reader->SetQuiet(true);
        Units units;
        if (reader->Import(CString::FromUtf8(path), &TheLXDoc(), &units) != 1) {
            ADD_FAILURE() << "the file was not read";
            return nullptr;
        }
        return TheLXDoc().FindAlignment(L"CL");
    }

    // The file is valid LandXML 1.2, as xmllint reads its schema.
    void ExpectValid(const std::string& xml, const std::string& what)
    {
        const fs::path schema = kvtest::Material("landxml/schemas/LandXML-1.2.xsd");
        if (!fs::exists(schema)) {
            kvtest::UncheckedWithout("schema", "the LandXML 1.2 schema is not in " + schema.string() + ": " + what +
                                                   " is not validated");
            return;
        }
        if (std::system("command -v xmllint >/dev/null 2>&1") != 0) {
            ADD_FAILURE() << "xmllint is not installed";
            return;
        }
        const std::string file = dir.file("valid.xml"), report = dir.file("xmllint.txt");
        TempDir::write(file, xml);
        const std::string command = "xmllint --noout --schema '" + schema.string() + "' '" + file + "' >'" + report + "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << what << " does not validate:\n" << ReadAll(report);
    }

    // The road's points against the closed form at the distances given,
    // on the centre line and 3.5 either side, and the station each reads
    // back.
    void ExpectPlaces(AlignmentKV* road, const std::function<At(double, double)>& want,
                      const std::vector<double>& distances, double tolerance = 0.001)
    {
        for (double d : distances) {
            for (double o : {0.0, -3.5, 3.5}) {
                SCOPED_TRACE("distance " + Num(d, 3) + " offset " + Num(o, 1));
                Pnt p;
                ASSERT_EQ(road->StaOffsetToPoint(&p, kStaStart + d, o, 1), 1);
                const At w = want(d, o);
                EXPECT_NEAR(p.easting, w.e, tolerance);
                EXPECT_NEAR(p.northing, w.n, tolerance);
                double station = 0, offset = 0;
                const double near = kStaStart + d;
                ASSERT_EQ(road->PointToStaOffset(&station, &offset, p, 1, &near), 1);
                EXPECT_NEAR(station, kStaStart + d, 0.001);
                EXPECT_NEAR(offset, o, 0.001);
            }
        }
    }

    TempDir dir;
    std::string path;
    std::unique_ptr<LandXML> reader;
    AlignStakeLogic logic;
};

}  // namespace

TEST(RoadShapeArithmetic, TheTestsOwnGeometryHoldsTogether)
{
    // The PI lies a tangent length from both ends; the arc meets the line
    // after it at its own heading.
    const double T = kR * std::tan(kL / kR / 2);
    EXPECT_NEAR(std::hypot(kPI.e - kPT.e, kPI.n - kPT.n), T, 1e-9);
    EXPECT_NEAR(std::hypot(kPT.e - kCentre.e, kPT.n - kCentre.n), kR, 1e-9);
    // Simpson's clothoid ends on the heading its mean curvature gives.
    const At end = PiecesRoad(kBetweenArcs, kLead + kArc1 + kSpiral, 0);
    EXPECT_NEAR(end.az - kStart.az, kArc1 / kR1 + (1 / kR1 + 1 / kR2) * kSpiral / 2, 1e-12);
    // And on a circle it gives the arc's closed form.
    const At onArc = Integrate(kPC, [](double s) { return s / kR; }, kL);
    EXPECT_NEAR(onArc.e, kPT.e, 1e-9);
    EXPECT_NEAR(onArc.n, kPT.n, 1e-9);
}

// Every way the schema lets a file give a curve, with and without its
// sizes: the road reads without a word, is tangent where the design is, is
// its design's length, and stakes on and beside the curve where the arc's
// closed form puts it.
TEST_F(RoadShapes, ACurveFromAnySufficientSetOfItsPointsAndSizes)
{
    const CurveShape shapes[] = {
        {"start, centre and end", true, true, true, false, ""},
        {"start, centre, end and PI with every size", true, true, true, true, kRadius + kLength + kChord + kDelta},
        {"start, PI and end with its delta", true, false, true, true, kDelta},
        {"start, PI and end alone", true, false, true, true, ""},
        {"start, PI and end with its chord", true, false, true, true, kChord},
        {"start, centre and PI", true, true, false, true, ""},
        {"centre, end and PI", false, true, true, true, kLength},
        {"start and end with its chord and radius", true, false, true, false, kChord + kRadius},
        {"start and end with its radius", true, false, true, false, kRadius},
        {"start and end with its delta", true, false, true, false, kDelta},
        {"start and end with its length", true, false, true, false, kLength},
        {"start and centre with its length", true, true, false, false, kLength},
        {"start and centre with its delta", true, true, false, false, kDelta},
        {"centre and end with its chord", false, true, true, false, kChord},
        {"start, start direction, radius and length", true, false, false, false,
         " dirStart=\"" + Num(kPC.az / kDeg, 8) + "\"" + kRadius + kLength},
        {"start, start direction, chord and delta", true, false, false, false,
         " dirStart=\"" + Num(kPC.az / kDeg, 8) + "\"" + kChord + kDelta},
    };
    for (const CurveShape& shape : shapes) {
        SCOPED_TRACE(shape.what);
        const std::string xml = CurveRoadXml(shape);
        ExpectValid(xml, shape.what);
        AlignmentKV* road = Read(xml);
        ASSERT_NE(road, nullptr);
        EXPECT_TRUE(OnGeometry(reader->NotRead()).empty()) << Joined(reader->NotRead());
        EXPECT_TRUE(reader->Told().empty()) << Joined(reader->Told());
        CString joints;
        EXPECT_EQ(road->CheckTangency(1, &joints), 0) << joints.ToUtf8();
        EXPECT_NEAR(road->GeometryLength(), kLine1 + kL + kLine2, 0.001);
        ExpectPlaces(road, CurveRoad, {kLine1 + 0.5, kLine1 + 12.5, kLine1 + 25, kLine1 + 49.5, kLine1 + kL + 30});
    }
}

// What no road can have, and what the geometry does not bear out: a curve
// that cannot be computed is named with its station and gives the road no
// point along it (the stations after it are where its length puts them);
// one that has no length either takes the road out with a word; a size or
// a spiral's end that differs from the geometry is told and the geometry
// stands.
TEST_F(RoadShapes, WhatCannotBeComputedIsRefusedAndWhatDiffersIsTold)
{
    const CString atCurve = designtext::Station(kStaStart + kLine1);
    struct Case {
        const char* what;
        CurveShape shape;
        const char* word;  // in the refusal, or in what is told
        bool refused;
    } cases[] = {
        {"a radius of 1e308", {"", true, true, true, false, " radius=\"1e308\"" + kLength}, "1e+308", true},
        {"a radius that is not a number", {"", true, true, true, false, " radius=\"NaN\"" + kLength}, "NaN", true},
        {"a radius below zero", {"", true, true, true, false, " radius=\"-150\"" + kLength}, "-150", true},
        {"a radius of zero", {"", true, true, true, false, " radius=\"0\"" + kLength}, "radius", true},
        {"tangents of other lengths",
         {"", true, false, true, true, kLength},
         "tangents",
         false},  // (the PI moved below)
        {"its start and PI alone", {"", true, false, false, true, kLength}, "fix an arc", true},
        {"a length its radius does not give", {"", true, true, true, false, " length=\"55.0000\""}, "55", false},
        {"a delta its points do not give", {"", true, false, true, true, " delta=\"25.00000000\""}, "25", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string xml = CurveRoadXml(c.shape);
        if (std::string(c.what) == "tangents of other lengths") {
            // The PI half a metre further along the back tangent.
            const std::string pi = Place(kPI), moved = Place(Along(kPI, 0.5));
            xml.replace(xml.find(pi), pi.size(), moved);
        }
        AlignmentKV* road = Read(xml);
        ASSERT_NE(road, nullptr);
        const bool refused = c.refused || std::string(c.what) == "tangents of other lengths";
        const std::vector<CString> lines = refused ? OnGeometry(reader->NotRead()) : reader->Told();
        ASSERT_EQ(lines.size(), 1u) << Joined(reader->NotRead()) << Joined(reader->Told());
        EXPECT_NE(lines[0].Find(L"Curve"), -1) << lines[0].ToUtf8();
        EXPECT_NE(lines[0].Find(atCurve), -1) << lines[0].ToUtf8();
        EXPECT_NE(lines[0].Find(CString::FromUtf8(c.word)), -1) << lines[0].ToUtf8();
        if (refused) {
            // No point along it, and the road goes on after it by its
            // given length; the stations stepped over it never land in it.
            Pnt p;
            EXPECT_EQ(road->StaOffsetToPoint(&p, kStaStart + kLine1 + 20, 0, 1), 0);
            EXPECT_EQ(road->WhyNoPoint(kLine1 + 20), AlignmentKV::kUncomputable);
            ExpectPlaces(road, CurveRoad, {kLine1 - 10, kLine1 + kL + 30});
            logic.SetAlignment(road, 1, 20.0);
            EXPECT_EQ(logic.SetStation(kStaStart + kLine1 + 20), 0);
            EXPECT_NE(logic.NoPointText(kStaStart + kLine1 + 20, kStationOnce).Find(L"Curve"), -1);
            ASSERT_EQ(logic.SetStation(kStaStart + kLine1 - 10), 1);
            // (Each to the length of the file's rounded points.)
            logic.NextStation();
            EXPECT_NEAR(logic.station, kStaStart + kLine1, 1e-4);
            logic.NextStation();
            EXPECT_NEAR(logic.station, kStaStart + kLine1 + kL, 1e-4);
            EXPECT_TRUE(logic.offRoad.IsEmpty());
            logic.PreviousStation();
            EXPECT_NEAR(logic.station, kStaStart + kLine1, 1e-4);
        } else {
            // Told: the curve is its points' arc.
            EXPECT_TRUE(OnGeometry(reader->NotRead()).empty()) << Joined(reader->NotRead());
            ExpectPlaces(road, CurveRoad, {kLine1 + 25, kLine1 + kL + 30});
        }
    }

    // A curve of no length that cannot be computed leaves no station after
    // it to be placed: the road is refused and named.
    AlignmentKV* road = Read(CurveRoadXml({"", true, false, true, false, ""}));
    EXPECT_EQ(road, nullptr);
    const std::vector<CString> refusal = OnGeometry(reader->NotRead());
    ASSERT_EQ(refusal.size(), 1u) << Joined(reader->NotRead());
    EXPECT_NE(refusal[0].Find(L"CL"), -1);
    EXPECT_NE(refusal[0].Find(atCurve), -1);
}

// A clothoid between two arcs (radius 400 to 200) and a pair of clothoids
// back to back, each against Simpson's integration of its heading: their
// points on and beside them, the stations read back, the tangency, and a
// spiral the file gives of a kind the program does not compute.
TEST_F(RoadShapes, ClothoidsBetweenTwoArcsAndBackToBack)
{
    struct Case {
        const char* what;
        const std::vector<Piece>* pieces;
        std::vector<double> distances;
    } cases[] = {
        {"between two arcs", &kBetweenArcs, {kLead + kArc1 + 0.5, kLead + kArc1 + 15, kLead + kArc1 + 30,
                                              kLead + kArc1 + 59.5, kLead + kArc1 + kSpiral + 20}},
        {"back to back", &kBackToBack, {kLead + 10, kLead + 49.5, kLead + 50.5, kLead + 90, kLead + 120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string xml = PiecesXml(*c.pieces);
        ExpectValid(xml, c.what);
        AlignmentKV* road = Read(xml);
        ASSERT_NE(road, nullptr);
        EXPECT_TRUE(reader->NotRead().empty()) << Joined(reader->NotRead());
        EXPECT_TRUE(reader->Told().empty()) << Joined(reader->Told());
        CString joints;
        EXPECT_EQ(road->CheckTangency(1, &joints), 0) << joints.ToUtf8();
        ExpectPlaces(
            road, [&](double d, double o) { return PiecesRoad(*c.pieces, d, o); }, c.distances);
        // Drawn along its length.
        auto* spiral = dynamic_cast<SpiralKV*>(road->ElementAt(2));
        ASSERT_NE(spiral, nullptr);
        EXPECT_GE(spiral->SeriesPolyline(8).size(), 8u);
    }

    // A spiral whose end the file puts 0.2 off where its length and radii
    // end it is told; one of a kind the program does not compute is refused.
    std::string xml = PiecesXml(kBetweenArcs);
    const std::string end = Place(PiecesRoad(kBetweenArcs, kLead + kArc1 + kSpiral, 0));
    const size_t spiralEnd = xml.find("<End>" + end + "</End></Spiral>");
    ASSERT_NE(spiralEnd, std::string::npos);
    xml.replace(spiralEnd + 5, end.size(), Place(Aside(PiecesRoad(kBetweenArcs, kLead + kArc1 + kSpiral, 0), 0.2)));
    ASSERT_NE(Read(xml), nullptr);
    ASSERT_EQ(reader->Told().size(), 1u) << Joined(reader->Told()) << Joined(reader->NotRead());
    EXPECT_NE(reader->Told()[0].Find(L"Spiral"), -1);
    EXPECT_NE(reader->Told()[0].Find(designtext::Station(kStaStart + kLead + kArc1)), -1) << reader->Told()[0].ToUtf8();

    xml = PiecesXml(kBetweenArcs);
    xml.replace(xml.find("spiType=\"clothoid\""), 18, "spiType=\"sinusoid\"");
    AlignmentKV* road = Read(xml);
    ASSERT_NE(road, nullptr);
    ASSERT_EQ(reader->NotRead().size(), 1u) << Joined(reader->NotRead());
    EXPECT_NE(reader->NotRead()[0].Find(L"sinusoid"), -1) << reader->NotRead()[0].ToUtf8();
    Pnt p;
    EXPECT_EQ(road->StaOffsetToPoint(&p, kStaStart + kLead + kArc1 + 30, 0, 1), 0);
    // The curve after it stands where the file puts it.
    ExpectPlaces(
        road, [](double d, double o) { return PiecesRoad(kBetweenArcs, d, o); }, {kLead + kArc1 + kSpiral + 20});
}

// A circular vertical curve between +2 % and -3 % of radius 1000 reaches
// T cos(a) along each grade, T = R tan(|a2 - a1| / 2): a length of 55 is
// told with what its radius gives; 50 (the radius times the change of
// grade, as for a parabola) and the reach itself are not.
TEST_F(RoadShapes, AVerticalCurveWhoseLengthItsRadiusDoesNotGiveIsTold)
{
    const double g1 = 0.02, g2 = -0.03, R = 1000.0;
    const double a1 = std::atan(g1), a2 = std::atan(g2), T = R * std::tan(std::fabs(a2 - a1) / 2);
    const double reach = T * std::cos(a1) + T * std::cos(a2);
    for (const auto& [length, told] : {std::pair{55.0, true}, {50.0, false}, {reach, false}}) {
        SCOPED_TRACE(length);
        const std::string xml =
            Head() + "  <Alignment name=\"CL\" length=\"300.0000\" staStart=\"" + Num(kStaStart, 4) +
            "\">\n   <CoordGeom>\n" + Line(kStart, Along(kStart, 300)) +
            "   </CoordGeom>\n   <Profile name=\"P\"><ProfAlign name=\"FG\"><PVI>" + Num(kStaStart, 4) +
            " 100.0000</PVI><CircCurve length=\"" + Num(length, 4) + "\" radius=\"1000.0000\">" +
            Num(kStaStart + 150, 4) + " " + Num(100 + 150 * g1, 4) + "</CircCurve><PVI>" + Num(kStaStart + 300, 4) +
            " " + Num(100 + 150 * g1 + 150 * g2, 4) + "</PVI></ProfAlign></Profile>\n"
            "  </Alignment>\n </Alignments>\n</LandXML>\n";
        ExpectValid(xml, "the vertical curve");
        ASSERT_NE(Read(xml), nullptr);
        ASSERT_EQ(reader->Told().size(), told ? 1u : 0u) << Joined(reader->Told());
        if (told) {
            EXPECT_NE(reader->Told()[0].Find(L"CircCurve"), -1) << reader->Told()[0].ToUtf8();
            EXPECT_NE(reader->Told()[0].Find(L"55"), -1);
            EXPECT_NE(reader->Told()[0].Find(designtext::Length(reach)), -1) << reader->Told()[0].ToUtf8();
        }
    }
}

// Past a decreasing equation the stations run down: both directions of the
// conversion, a station read twice, one the road never reaches, and the
// notice's words of each equation's direction.
TEST_F(RoadShapes, DecreasingEquationsRunTheStationsDown)
{
    AlignmentKV road(nullptr);
    road.setStaStart(0.0);
    road.setLength(900.0);
    const auto add = [&](double internal, double ahead, const wchar_t* increment) {
        auto* e = new StaEquation();
        e->setStaInternal(internal);
        e->setStaAhead(ahead);
        if (increment)
            e->setStaIncrement(increment);
        road.staequation().AddTail(e);
    };
    add(560, 560, L"decreasing");   // at 560 the stations turn and run down
    add(700, 1000, L"increasing");  // 420 back, 1000 ahead: up again
    struct Case {
        double distance, station;
    } cases[] = {{0, 0}, {500, 500}, {560, 560}, {570, 550}, {690, 430}, {700, 420}, {710, 1010}, {900, 1200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        EXPECT_NEAR(road.DistanceToStation(c.distance), c.station, 1e-9);
        double back = 0, ahead = 0;
        const int places = road.StationPlaces(c.station, &back, &ahead);
        ASSERT_GE(places, 1);
        EXPECT_TRUE(std::fabs(back - c.distance) < 1e-9 || std::fabs(ahead - c.distance) < 1e-9) << back << " " << ahead;
    }
    // 550 lies at 550 and at 570; 430 only past the turn; 570 nowhere.
    double back = 0, ahead = 0;
    EXPECT_EQ(road.StationPlaces(550, &back, &ahead), 2);
    EXPECT_NEAR(back, 550, 1e-9);
    EXPECT_NEAR(ahead, 570, 1e-9);
    EXPECT_NEAR(road.StationToDistance(550, kStationBack), 550, 1e-9);
    EXPECT_NEAR(road.StationToDistance(550, kStationAhead), 570, 1e-9);
    EXPECT_EQ(road.StationInGap(570), 1);
    EXPECT_EQ(road.StationInGap(800), 1);   // the jump from 420 to 1000
    EXPECT_EQ(road.StationInGap(1100), 0);
    const std::vector<Alignment::BackAhead> equations = road.EquationStations();
    ASSERT_EQ(equations.size(), 2u);
    EXPECT_NEAR(equations[0].back, 560, 1e-9);
    EXPECT_NEAR(equations[0].ahead, 560, 1e-9);
    EXPECT_TRUE(equations[0].decreasing);
    EXPECT_NEAR(equations[1].back, 420, 1e-9);
    EXPECT_NEAR(equations[1].ahead, 1000, 1e-9);
    EXPECT_FALSE(equations[1].decreasing);
}

// The stretch past the last equation runs on beyond the road's end, and the
// first back before its start: past a decreasing equation the stations run
// down through every station the road gave before, but a place off the
// road is no second place of a station the road has. A road of 220 from
// -1+234.567: a gap to 0+000 at 84.567, 0+110 turned to run down at
// 194.567 (to 0+084.567 at the end).
TEST_F(RoadShapes, PlacesOffTheRoadAreNoSecondPlace)
{
    AlignmentKV road(nullptr);
    road.setStaStart(kStaStart);
    road.setLength(220.0);
    const auto add = [&](double distance, double back, double ahead, const wchar_t* increment) {
        auto* e = new StaEquation();
        e->setStaInternal(kStaStart + distance);
        e->setStaBack(back);
        e->setStaAhead(ahead);
        if (increment)
            e->setStaIncrement(increment);
        road.staequation().AddTail(e);
    };
    add(84.567, -1150.0, 0.0, nullptr);
    add(194.567, 110.0, 110.0, L"decreasing");
    struct Case {
        double station;
        int places;
        double back, ahead;  // distances from the start
    } cases[] = {
        {-1180.0, 1, 54.567, 54.567},     // behind the gap; past the end only far beyond it
        {-1234.567, 1, 0.0, 0.0},         // the start
        {-1300.0, 1, -65.433, -65.433},   // before the start: that place, the nearer of two off the road
        {100.0, 2, 184.567, 204.567},     // on both sides of the turn
        {85.0, 2, 169.567, 219.567},      // near the end, past the turn
        {84.0, 1, 168.567, 168.567},      // past the turn only beyond the end
        {50.0, 1, 134.567, 134.567},      // before the turn only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.station);
        double back = 0, ahead = 0;
        EXPECT_EQ(road.StationPlaces(c.station, &back, &ahead), c.places);
        EXPECT_NEAR(back, c.back, 1e-9);
        EXPECT_NEAR(ahead, c.ahead, 1e-9);
        EXPECT_NEAR(road.StationToDistance(c.station), c.ahead, 1e-9);
    }
}

// A road from -1+234.567 with a gap equation that jumps from -1+100 to
// 0+050: Next and Previous by 10 go through the negative stations, stop at
// the equation by the station of the side stepped towards, stop at the
// road's end and start, and every station they give has a point.
TEST_F(RoadShapes, StepsGoThroughNegativeStationsAndStopAtTheEnds)
{
    std::string xml = Head() + "  <Alignment name=\"CL\" length=\"300.0000\" staStart=\"" + Num(kStaStart, 4) +
                      "\">\n   <CoordGeom>\n" + Line(kStart, Along(kStart, 300)) +
                      "   </CoordGeom>\n   <StaEquation staBack=\"-1100.0000\" staAhead=\"50.0000\" "
                      "staInternal=\"-1100.0000\"/>\n  </Alignment>\n </Alignments>\n</LandXML>\n";
    ExpectValid(xml, "the negative road");
    AlignmentKV* road = Read(xml);
    ASSERT_NE(road, nullptr);
    logic.SetAlignment(road, 1, 10.0);
    const double jump = -1100.0 - kStaStart;  // the equation's distance
    // The station at a distance, from the file's own numbers.
    const auto station = [&](double d) { return d <= jump ? kStaStart + d : 50.0 + (d - jump); };
    ASSERT_EQ(logic.SetStation(-1180.0), 1);
    std::vector<double> forward;
    for (int i = 0; i < 40; ++i) {
        logic.NextStation();
        forward.push_back(logic.station);
        EXPECT_TRUE(logic.offRoad.IsEmpty()) << logic.station;
        EXPECT_TRUE(crds_xyDefined(&logic.stakePoint)) << logic.station;
    }
    std::vector<double> want;
    for (double s = -1170; s >= -1180 && s <= -1110; s += 10)
        want.push_back(s);
    want.push_back(50.0);  // the equation's point, by its ahead station
    for (double s = 60; s <= 210; s += 10)
        want.push_back(s);
    want.push_back(station(300));  // the road's end, 0+215.433
    while (want.size() < forward.size())
        want.push_back(station(300));
    ASSERT_EQ(forward.size(), want.size());
    // (The end by the length of the file's rounded points.)
    for (size_t k = 0; k < want.size(); ++k)
        EXPECT_NEAR(forward[k], want[k], 1e-4) << k;

    // Back, the equation's point (staked once) by its back station.
    ASSERT_EQ(logic.SetStation(60.0), 1);
    logic.PreviousStation();
    EXPECT_NEAR(logic.station, -1100.0, 1e-9);
    logic.PreviousStation();
    EXPECT_NEAR(logic.station, -1110.0, 1e-9);
    ASSERT_EQ(logic.SetStation(-1230.0), 1);
    logic.PreviousStation();
    EXPECT_NEAR(logic.station, kStaStart, 1e-9);
    logic.PreviousStation();
    EXPECT_NEAR(logic.station, kStaStart, 1e-9);
    EXPECT_TRUE(logic.offRoad.IsEmpty());
    // A station in the gap, before the start or past the end: refused.
    for (double off : {0.0, -500.0, kStaStart - 1, station(300) + 0.01}) {
        SCOPED_TRACE(off);
        EXPECT_EQ(logic.SetStation(off), 0);
        EXPECT_NEAR(logic.station, kStaStart, 1e-9);
    }
    EXPECT_NE(logic.NoPointText(station(300) + 1, kStationOnce).Find(designtext::Station(station(300))), -1);
}
