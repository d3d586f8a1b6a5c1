// Alignments: stations and distances with and without station equations,
// stationing through a line, a curve and a line, and a whole alignment
// written and read back through the elements' handlers.
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <expat.h>
#include <gtest/gtest.h>

#include "../support/TestApp.h"
#include "XmlCapture.h"
#include "compute/Pnt.h"
#include "model/Alignment.h"
#include "model/Chain.h"
#include "model/CoordGeom.h"
#include "model/Curve.h"
#include "model/EnumTypes.h"
#include "model/Line.h"
#include "model/PointType.h"
#include "model/StaEquation.h"

namespace {

// Most tests here run a table of cases against an Alignment, which measures the same line in three
// ways: the distance from its start, the internal station that runs on evenly, and the station
// that jumps at each equation. PointAt carries a station on to coordinates, by turning it into a
// distance and walking the elements with it. LineCurveLine builds one geometry through setters,
// and Reader builds the same kind of objects from XML through expat, so the round-trip test can
// compare the two trees element by element. In Reader the order of the tags decides which object
// receives a point.
const double kPi = std::acos(-1.0);
// The first test expects this value, and one still lower, to count as no value, while 0.0 counts
// as a value.
constexpr double kUnset = -99999999.0;

// The jump from an equation on is ahead less internal. With (1000, 1000, 1200) and a start of 0
// the jump is 200, so distance 1300 reads as station 1500. The new object is handed to an
// alignment's staequation() list by the callers.
StaEquation* Equation(double internal, double back, double ahead) {
    auto* eq = new StaEquation();
    eq->setStaInternal(internal);
    eq->setStaBack(back);
    eq->setStaAhead(ahead);
    return eq;
}

TEST(StaEquation, Values) {
    StaEquation eq;
    EXPECT_EQ(eq.getType(), 71);
    EXPECT_FALSE(eq.hasValue_StaBack());
    eq.setStaBack(kUnset);
    EXPECT_FALSE(eq.hasValue_StaBack());
    // Lower than the unset marker, so a test for equality with the marker alone would not pass
    // here.
    eq.setStaBack(-123456789.0);
    EXPECT_FALSE(eq.hasValue_StaBack());
    eq.setStaBack(0.0);
    EXPECT_TRUE(eq.hasValue_StaBack());
    eq.setDesc(L"eq");
    StaEquation copy(eq);
    EXPECT_EQ(copy.getStaBack(), 0.0);
    EXPECT_EQ(std::wstring(copy.getDesc()), L"eq");
    eq.resetValue_Desc();
    EXPECT_FALSE(eq.hasValue_Desc());
}

TEST(Alignment, StationsAndDistances) {
    struct Conversion {
        double station, distance;
    };
    struct Case {
        const char* what;
        double staStart;
        std::vector<std::array<double, 3>> equations;  // internal, back, ahead
        std::vector<Conversion> both;                  // each way
        // Two stations can name one point, but a distance reads back as only one of them, so such
        // pairs can't be checked both ways. With one equation, stations 1000 and 1200 both give
        // distance 1000, which reads back as 1000, the back station.
        std::vector<Conversion> toDistance;            // station -> distance only
        std::vector<Conversion> toStation;             // distance -> station only
    } cases[] = {
        {"no equation", 1000.0, {}, {{1234.5, 234.5}, {1000.0, 0.0}, {900.0, -100.0}}, {}, {}},
        {"one equation",
         0.0,
         {{1000, 1000, 1200}},
         {{1500, 1300}, {1000, 1000}, {999, 999}},
         // The equation's ahead station is its point.
         {{1200, 1000}},
         {{1000, 1000}}},
        {"two equations",
         0.0,
         {{1000, 1000, 1100}, {2000, 2100, 2150}},
         {{2200, 2050}, {1600, 1500}},
         // The point of the second equation by its ahead station, and by
         // its distance (given as the back station).
         {{2150, 2000}},
         {{2100, 2000}}},
        {"an equation going back", 500.0, {{1500, 1500, 1400}}, {{1450, 1050}, {1300, 800}}, {}, {}},
    };
    // In the two-equation case the jump is 100 and then 150, so 2200 - 150 gives 2050. In the case
    // going back it is -100, and station 1450 lies on both stretches: at 950 before the equation
    // and at 1450 + 100 - 500 = 1050 after it. The ahead place, 1050, is the one expected.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Alignment a(nullptr);
        a.setStaStart(k.staStart);
        for (const auto& e : k.equations) a.staequation().AddTail(Equation(e[0], e[1], e[2]));
        for (const Conversion& c : k.both) {
            EXPECT_DOUBLE_EQ(a.StationToDistance(c.station), c.distance) << c.station;
            EXPECT_DOUBLE_EQ(a.DistanceToStation(c.distance), c.station) << c.distance;
        }
        for (const Conversion& c : k.toDistance) EXPECT_DOUBLE_EQ(a.StationToDistance(c.station), c.distance);
        for (const Conversion& c : k.toStation) EXPECT_DOUBLE_EQ(a.DistanceToStation(c.distance), c.station);
    }
}

TEST(Alignment, StationInRange) {
    Alignment a(nullptr);
    EXPECT_EQ(a.getType(), 1);
    EXPECT_EQ(a.loadAny(), 0x805);
    EXPECT_EQ(a.StationInRange(0.0), 1);  // no length: only the start
    EXPECT_EQ(a.StationInRange(0.001), 0);
    a.setLength(500);
    // A station 0.00005 before the start still counts as the start, one 0.0001 before it does not,
    // and 0.001 past the end is out. Only the first entry names std::pair, which fixes the type of
    // the rest.
    for (auto [station, in] : {std::pair{-0.00005, 1}, {-0.0001, 0}, {500.0, 1}, {500.001, 0}, {250.0, 1}})
        EXPECT_EQ(a.StationInRange(station), in) << station;
    // Both are preset so that an output left alone can be told from one that was cleared: with no
    // equation the call returns 0 and must not touch either.
    CString info = L"keep";
    double station = 7;
    EXPECT_EQ(a.GetStaEquationInfoInRange(info, station, 0, 500), 0);
    EXPECT_EQ(std::wstring(info), L"keep");
    EXPECT_EQ(station, 7.0);
}

TEST(Alignment, StationsInAnEquationsGapAreOnNoPartOfIt) {
    // Start 1000; at internal 1130 the stations jump to 1140 (a gap of 10),
    // at internal 1330 (station 1340 by then) to 1400 (a gap of 60); an
    // equation going back (internal 1450, station 1520 to 1500) leaves no
    // gap. The internal stations a file gives run on through them all.
    Alignment a(nullptr);
    a.setStaStart(1000.0);
    a.setLength(500.0);
    a.staequation().AddTail(Equation(1130, 1130, 1140));
    a.staequation().AddTail(Equation(1330, 1340, 1400));
    a.staequation().AddTail(Equation(1450, 1520, 1500));
    const std::vector<Alignment::BackAhead> eq = a.EquationStations();
    ASSERT_EQ(eq.size(), 3u);
    // Back stations carry the jumps made before them: 1330 + 10 = 1340, and 1450 + 70 = 1520,
    // where 70 is 1400 - 1330.
    EXPECT_DOUBLE_EQ(eq[1].back, 1340.0);
    EXPECT_DOUBLE_EQ(eq[2].back, 1520.0);
    struct Case {
        double station;
        int inGap;
    } cases[] = {{1129.0, 0}, {1130.0, 0}, {1135.0, 1}, {1139.9, 1}, {1140.0, 0}, {1139.99995, 0},
                 {1340.0, 0}, {1341.0, 1}, {1399.999, 1}, {1400.0, 0}, {1510.0, 0}};
    // A gap is open at both ends, with a small tolerance: 1139.99995 counts as the ahead station
    // 1140, but 1399.999, a full 0.001 short of 1400, is still in the gap. 1510 lies where the
    // third equation goes back, so it has places on the alignment. A station in a gap is out of
    // range although it lies between the first and last stations.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.station);
        double back = 0, ahead = 0;
        EXPECT_EQ(a.StationInGap(c.station, &back, &ahead), c.inGap);
        EXPECT_EQ(a.StationInRange(c.station), c.inGap ? 0 : 1);
        if (c.inGap) EXPECT_LT(back, c.station);
        if (c.inGap) EXPECT_GT(ahead, c.station);
    }
    // Internal stations and distances, and both kinds of station.
    EXPECT_DOUBLE_EQ(a.InternalToDistance(StaInternal(1350.0)), 350.0);
    EXPECT_DOUBLE_EQ(a.DistanceToInternal(350.0).value, 1350.0);
    // Internal 1350 lies past the second equation, where the jump is 70, hence 1420. Internal 1135
    // below becomes 1145, while the station 1135 is in a gap: the same number means two things,
    // and the StaInternal type keeps them apart.
    EXPECT_DOUBLE_EQ(a.InternalToStation(StaInternal(1350.0)), 1420.0);
    EXPECT_DOUBLE_EQ(a.StationToInternal(1420.0).value, 1350.0);
    EXPECT_DOUBLE_EQ(a.InternalToStation(StaInternal(1135.0)), 1145.0);
    // A station typed a hair below an equation's ahead station is its point.
    EXPECT_NEAR(a.StationToDistance(1399.99995), 330.0, 1e-4);
}

// A road started at 3+217.385 with a gap of 40 (3+260 back = 3+300
// ahead), an overlap of 15 (3+460 back = 3+445 ahead) and a gap of 75
// (3+600 back = 3+675 ahead). Each distance is worked here from the
// stretch's own jump: station - jump - start.
TEST(Alignment, StationsThatAnOverlapGivesTwice) {
    constexpr double start = 3217.385;
    Alignment a(nullptr);
    a.setStaStart(start);
    a.setLength(500.0);
    // Internal stations: back station less the jump before it.
    a.staequation().AddTail(Equation(3260.0, 3260.0, 3300.0));          // jump 40
    a.staequation().AddTail(Equation(3460.0 - 40.0, 3460.0, 3445.0));  // jump 25
    // Internal is 3600 - 25 = 3575, and the new jump is 3675 - 3575 = 100. An internal station
    // that left out the earlier jumps would shift each later stretch.
    a.staequation().AddTail(Equation(3600.0 - 25.0, 3600.0, 3675.0));  // jump 100
    // For station 3450 this gives 192.615 with jump 40 and 207.615 with jump 25. The two places
    // are 15 apart, the size of the overlap.
    const auto d = [&](double station, double jump) { return station - jump - start; };
    struct Case {
        double station;
        int places;
        double back, ahead;  // distances; one place: both
    } cases[] = {
        {3250.0, 1, d(3250, 0), d(3250, 0)},
        {3260.0, 1, d(3260, 0), d(3260, 0)},   // the gap's point by its back station
        {3280.0, 0, 0, 0},                       // in the gap
        {3300.0, 1, d(3300, 40), d(3300, 40)}, // the same point by its ahead station
        {3440.0, 1, d(3440, 40), d(3440, 40)},
        {3445.0, 2, d(3445, 40), d(3445, 25)}, // ahead: the overlap's point
        {3450.0, 2, d(3450, 40), d(3450, 25)},
        {3459.9999, 2, d(3459.9999, 40), d(3459.9999, 25)},
        {3460.0, 2, d(3460, 40), d(3460, 25)}, // back: the overlap's point
        {3470.0, 1, d(3470, 25), d(3470, 25)},
        {3650.0, 0, 0, 0},
        {3700.0, 1, d(3700, 100), d(3700, 100)},
        {3200.0, 1, d(3200, 0), d(3200, 0)},   // before the start: negative
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.station);
        double back = -1, ahead = -1;
        // The count is 0 in a gap, 2 in an overlap with its two end stations included, and 1
        // elsewhere. Being before the start does not lower it: 3200 has one place, at distance
        // -17.385.
        ASSERT_EQ(a.StationPlaces(c.station, &back, &ahead), c.places);
        // A station in a gap has no distance, so the zeros in those rows are only fillers and must
        // not be compared.
        if (c.places == 0) continue;
        EXPECT_NEAR(back, c.back, 1e-9);
        EXPECT_NEAR(ahead, c.ahead, 1e-9);
        // Typed with its side, and without one (the ahead place, as always).
        EXPECT_NEAR(a.StationToDistance(c.station, kStationBack), c.back, 1e-9);
        EXPECT_NEAR(a.StationToDistance(c.station, kStationAhead), c.ahead, 1e-9);
        EXPECT_NEAR(a.StationToDistance(c.station, kStationOnce), c.ahead, 1e-9);
        EXPECT_NEAR(a.StationToDistance(c.station), c.ahead, 1e-9);
        // Each place reads back as the station, with its side (an
        // equation's point reads as either of its names, so those are left
        // to the line below).
        const bool point = c.station == 3260.0 || c.station == 3300.0 || c.station == 3445.0 || c.station == 3460.0;
        if (point) continue;
        EXPECT_NEAR(a.DistanceToStation(c.back), c.station, 1e-9);
        EXPECT_NEAR(a.DistanceToStation(c.ahead), c.station, 1e-9);
        // The side is what makes a station in an overlap unambiguous: distances 192.615 and
        // 207.615 both read as 3450, the first with the back side and the second with the ahead
        // side. Outside an overlap no side is needed.
        EXPECT_EQ(a.SideAtDistance(c.back), c.places == 2 ? kStationBack : kStationOnce);
        EXPECT_EQ(a.SideAtDistance(c.ahead), c.places == 2 ? kStationAhead : kStationOnce);
    }
    // 3+445A and 3+460B name the overlap's point, 3+260 and 3+300 the gap's.
    EXPECT_NEAR(a.StationToDistance(3445.0, kStationAhead), a.StationToDistance(3460.0, kStationBack), 1e-9);
    EXPECT_NEAR(a.StationToDistance(3300.0), a.StationToDistance(3260.0), 1e-9);
    const std::vector<double> points = a.EquationDistances();
    ASSERT_EQ(points.size(), 3u);
    // The overlap's point is 3460 - 40 - 3217.385 = 202.615 along the alignment.
    EXPECT_NEAR(points[1], d(3460, 40), 1e-9);
}

// The side letter after a typed or read station: taken off when it follows
// the number, left for the number reader to refuse otherwise.
TEST(StationSide, TakenOffTheText) {
    struct Case {
        const wchar_t* text;
        int side;
        const wchar_t* rest;
    } cases[] = {
        {L"3+450.000B", kStationBack, L"3+450.000"}, {L"3+450a", kStationAhead, L"3+450"},
        {L"3450.000 A ", kStationAhead, L"3450.000"}, {L"3+450.", kStationOnce, L"3+450."},
        {L"3+450", kStationOnce, L"3+450"},          {L"B", kStationOnce, L"B"},
        {L"3+45ab", kStationOnce, L"3+45ab"},        {L"3,450B", kStationBack, L"3,450"},
        {L"12ftA", kStationOnce, L"12ftA"},
    };
    // A letter is a side only if a digit comes before it, with spaces allowed around the letter.
    // In 3+45ab the b follows another letter and in 12ftA the A follows a unit, so both texts stay
    // whole, as does a lone B.
    for (const Case& c : cases) {
        // TakeStationSide shortens the text in place, so each case works on its own copy and
        // c.text remains for the failure message.
        CString text = c.text;
        EXPECT_EQ(TakeStationSide(text), c.side) << CString(c.text).ToUtf8();
        EXPECT_EQ(std::wstring(text), std::wstring(c.rest));
    }
    EXPECT_EQ(std::wstring(StationSideSuffix(kStationBack)), L"B");
    EXPECT_EQ(std::wstring(StationSideSuffix(kStationAhead)), L"A");
    EXPECT_EQ(std::wstring(StationSideSuffix(kStationOnce)), L"");
}

// setStart takes over the pointer. Given the same point again it must not delete it: the alignment
// would then hold a freed object, and the next setStart would delete it a second time. Both lists
// must also name the alignment as their parent.
TEST(Alignment, StartPointIsOwned) {
    Alignment a(nullptr);
    auto* first = new Start();
    a.setStart(first);
    a.setStart(first);  // the same point: kept
    EXPECT_EQ(a.getStart(), first);
    a.setStart(new Start());  // the first one is deleted (the sanitizer sees a leak otherwise)
    EXPECT_NE(a.getStart(), nullptr);
    a.staequation().AddTail(Equation(1, 1, 1));
    EXPECT_EQ(a.staequation().getParent(), &a);
    EXPECT_EQ(a.Superelevation().getParent(), &a);
}

// ---- A job reader in miniature: creates the elements of an Alignment as the
// program's reader does and hands them their attributes and text.
struct Reader {
    std::unique_ptr<Alignment> alignment;
    // Holds a plain pointer to the alignment as its parent. Declared after it, so it is destroyed
    // first.
    std::unique_ptr<CoordGeom> geom;
    // The Line, Curve or Chain whose tag is open, otherwise null. The geometry's list has it from
    // its start tag on, so this pointer is not deleted here.
    CoordGeomType* element = nullptr;
    // Set between a point's start and end tags. Until Attach hands it to a setter no other object
    // holds it.
    PointType* point = nullptr;
    std::string text;

    // The whole document goes to expat in one call marked as final, so an unclosed tag makes the
    // parse fail. The handlers are plain C callbacks without captures, which is why the reader
    // itself travels as user data. The parser is freed whether or not the parse succeeded.
    bool Parse(const std::string& xml) {
        XML_Parser parser = XML_ParserCreate("UTF-8");
        XML_SetUserData(parser, this);
        XML_SetElementHandler(
            parser,
            [](void* data, const XML_Char* name, const XML_Char** atts) {
                static_cast<Reader*>(data)->Start(name, atts);
            },
            [](void* data, const XML_Char* name) { static_cast<Reader*>(data)->End(name); });
        // Expat may deliver the text of one element in several pieces, so they are appended; End
        // uses the text once the element is complete.
        XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* s, int len) {
            static_cast<Reader*>(data)->text.append(s, static_cast<size_t>(len));
        });
        const bool ok = XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
        XML_ParserFree(parser);
        return ok;
    }

    void Start(const std::string& name, const XML_Char** atts) {
        // Drops white space between tags, which would otherwise stand in front of a point's
        // coordinates.
        text.clear();
        if (name == "Alignment") {
            alignment = std::make_unique<Alignment>(nullptr);
            alignment->OnStartElement(atts);
        } else if (name == "CoordGeom") {
            // The parent is taken from the alignment, so its tag has to be read before this one.
            geom = std::make_unique<CoordGeom>(alignment.get());
            geom->OnStartElement(atts);
        } else if (name == "Line" || name == "Curve" || name == "Chain") {
            if (name == "Line") {
                auto* line = new Line(geom.get());
                line->OnStartElement(atts);
                element = line;
            } else if (name == "Curve") {
                auto* curve = new Curve(geom.get());
                curve->OnStartElement(atts);
                element = curve;
            } else {
                auto* chain = new Chain(geom.get());
                chain->OnStartElement(atts);
                element = chain;
            }
            // Added at the start tag, before the element's points are read; they reach it later
            // through element.
            geom->GeomList().AddTail(element);
        } else {
            // Inside Reader the names Start and End mean its own methods, so the point classes
            // need the leading colons.
            if (name == "Start") point = new ::Start();
            else if (name == "End") point = new ::End();
            else if (name == "Center") point = new ::Center();
            else if (name == "PI") point = new ::POI();
            if (point) point->OnStartElement(atts);
        }
    }

    void End(const std::string& name) {
        if (point && (name == "Start" || name == "End" || name == "Center" || name == "PI")) {
            // The text is handed over before Attach, so the setters receive a point that already
            // has its coordinates.
            point->OnEndElement(CString::FromUtf8(text));
            Attach(name);
            point = nullptr;
        } else if (name == "Line") {
            // Runs at the closing tag because the points inside the element have been attached by
            // then. At the start tag there would be only attributes to work on.
            static_cast<Line*>(element)->Validate();
            element = nullptr;
        } else if (name == "Curve") {
            static_cast<Curve*>(element)->Validate();
            element = nullptr;
        } else if (name == "Chain") {
            element = nullptr;
        } else if (name == "CoordGeom") {
            geom->OnEndElement();
        }
        text.clear();
    }

    // Passes the finished point to its owner. With no element open it becomes the alignment's own
    // start, which the XML has in front of CoordGeom. The cast to Curve yields null for a null
    // element, so it may come before that test.
    void Attach(const std::string& name) {
        auto* curve = dynamic_cast<Curve*>(element);
        if (!element) {
            alignment->setStart(static_cast<::Start*>(point));
        } else if (name == "Start") {
            element->setStart(static_cast<::Start*>(point));
        } else if (name == "End") {
            element->setEnd(static_cast<::End*>(point));
        } else if (curve && name == "Center") {
            curve->setCenter(static_cast<::Center*>(point));
        } else if (curve && name == "PI") {
            curve->setPI(static_cast<::POI*>(point));
        } else {
            // A Center or PI in a Line or Chain has no setter to go to, and the reader still owns
            // it.
            delete point;
        }
    }
};

// North 100 from the origin, a right turn of radius 100 through 90 degrees,
// then east 200; stations from 1000.
class LineCurveLine : public WithTestApp {
protected:
    // The curve is 100 * pi / 2 = 50 pi long, about 157.08, so the whole alignment is about 457.08
    // and the last line starts near station 1257.08.
    void SetUp() override {
        alignment.setName(L"Main St");
        alignment.setDesc(L"centre line");
        alignment.setState(EnumStateType::proposed);
        alignment.setStaStart(1000.0);
        alignment.setLength(kLength);
        auto* start = new Start();
        start->setEasting(0), start->setNorthing(0);
        alignment.setStart(start);

        geom.GeomList().AddTail(MakeLine(0, 0, 0, 100, 1000.0));
        auto* curve = new Curve(&geom);
        curve->Init();
        curve->getStart()->setNorthing(100);
        curve->setRot(EnumClockwise::cw);
        curve->setDirStart(0);
        curve->setRadius(100);
        curve->setDelta(90);
        curve->setStaStart(1100.0);
        curve->setName(L"C1");
        curve->setCrvType(EnumCurveType::arc);
        curve->SetCalcMethod(3097);
        // Needs the start, direction, radius, delta and turn set above. End, centre and PI are set
        // nowhere here, yet the round-trip test finds them in the written file.
        EXPECT_EQ(curve->CalcCurv(), 1);
        geom.GeomList().AddTail(curve);
        geom.GeomList().AddTail(MakeLine(100, 200, 300, 200, 1100.0 + 50 * kPi));
    }

    // The line gets the geometry as its parent but is not in its list yet; the caller adds it, and
    // the order of those calls is the order along the alignment.
    Line* MakeLine(double e1, double n1, double e2, double n2, double staStart) {
        auto* line = new Line(&geom);
        line->Init();
        line->getStart()->setEasting(e1), line->getStart()->setNorthing(n1);
        line->getEnd()->setEasting(e2), line->getEnd()->setNorthing(n2);
        line->setStaStart(staStart);
        line->Validate();
        line->UpdateLengthAndDir();
        line->setLength(line->getLength());
        return line;
    }

    // The point at a station and offset, found by walking the elements as
    // the program's alignment does.
    static Pnt PointAt(const Alignment& a, const CoordGeom& g, double station, double offset) {
        double d = a.StationToDistance(station);
        Pnt p;
        for (POSITION pos = g.GeomList().GetHeadPosition(); pos;) {
            auto* element = dynamic_cast<CoordGeomType*>(g.GeomList().GetNext(pos));
            const double length = element->getLength();
            // GetNext has already moved pos on, so pos is null at the last element, which
            // therefore takes whatever distance is left. A distance equal to the length stays on
            // the earlier element. For station 1150 + 50 pi, d starts at 150 + 50 pi, loses 100
            // and then 50 pi, and leaves 50 on the last line.
            if (d > length && pos) {
                d -= length;
                continue;
            }
            if (auto* curve = dynamic_cast<Curve*>(element)) {
                curve->getPntAtDistanceOffset(&p, d, offset);
            } else {
                auto* line = static_cast<Line*>(element);
                // Directions run clockwise from north, so the sine goes with the easting. A
                // positive offset is to the right: 50 along the north line with offset 5 gives
                // easting 5 and northing 50.
                const double az = line->getDir() * kPi / 180.0;
                p.easting = line->getStart()->getEasting() + d * std::sin(az) + offset * std::cos(az);
                p.northing = line->getStart()->getNorthing() + d * std::cos(az) - offset * std::sin(az);
            }
            break;
        }
        return p;
    }

    const double kLength = 100 + 50 * kPi + 200;
    Alignment alignment{nullptr};
    CoordGeom geom{&alignment};
};

TEST_F(LineCurveLine, Stationing) {
    EXPECT_NEAR(geom.getLength(), kLength, 1e-9);
    // Half way round, the curve is 45 degrees about its centre (100, 100), at easting 100 - 70.71
    // and northing 100 + 70.71. An offset of 10 to the right brings the radius down to 90, hence
    // the factor 0.9.
    const double r = 100 / std::sqrt(2.0);
    struct Case {
        double station, offset, e, n;
    } cases[] = {
        {1000.0, 0, 0, 0},
        {1050.0, 5, 5, 50},
        {1100.0, 0, 0, 100},
        {1100.0 + 25 * kPi, 0, 100 - r, 100 + r},
        {1100.0 + 25 * kPi, 10, 100 - 0.9 * r, 100 + 0.9 * r},  // right of a right turn: inside
        {1100.0 + 50 * kPi, 0, 100, 200},
        {1150.0 + 50 * kPi, -3, 150, 203},
        {1000.0 + kLength, 0, 300, 200},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.station);
        const Pnt p = PointAt(alignment, geom, k.station, k.offset);
        EXPECT_NEAR(p.easting, k.e, 1e-6);
        EXPECT_NEAR(p.northing, k.n, 1e-6);
    }
    EXPECT_EQ(alignment.StationInRange(999.99995), 1);
    EXPECT_EQ(alignment.StationInRange(999.9998), 0);
    EXPECT_EQ(alignment.StationInRange(999.999 + kLength), 1);
    EXPECT_EQ(alignment.StationInRange(1000.01 + kLength), 0);

    // Back from a point beside the curve to its station.
    auto* curve = dynamic_cast<Curve*>(geom.GeomList().GetAt(geom.GeomList().FindIndex(1)));
    ASSERT_NE(curve, nullptr);
    double d = 0, o = 0;
    // d is measured from the curve's own start, so the 100 of the first line is added before it is
    // turned into a station.
    ASSERT_EQ(curve->getDistanceOffsetAtPnt(d, o, 100 - 0.9 * r, 100 + 0.9 * r), 1);
    EXPECT_NEAR(alignment.DistanceToStation(100.0 + d), 1100.0 + 25 * kPi, 1e-6);
    EXPECT_NEAR(o, 10.0, 1e-6);

    // A station equation inside the curve: 50 is added from there on.
    alignment.staequation().AddTail(Equation(1150.0, 1150.0, 1200.0));
    // The equation's 50 comes off again, leaving distance 150 + 50 pi.
    const Pnt p = PointAt(alignment, geom, 1150.0 + 50 * kPi + 50.0, 0);
    EXPECT_NEAR(p.easting, 150.0, 1e-6);  // 50 along the last line
    EXPECT_NEAR(p.northing, 200.0, 1e-6);
    EXPECT_NEAR(alignment.DistanceToStation(alignment.StationToDistance(1333.0)), 1333.0, 1e-9);
}

TEST_F(LineCurveLine, WrittenAndReadBack) {
    // The program's alignment writes its own start tag and start point
    // around the coordinate geometry.
    const std::string xml = "<Alignment name=\"Main St\" desc=\"centre line\" state=\"proposed\" "
                            "staStart=\"1000.00000000\" length=\"" + std::to_string(kLength) + "\">" +
                            "<Start>0.00000000 0.00000000</Start>" +
                            CaptureXml([&](FStream& out) { geom.toXml(out); }) + "</Alignment>";
    Reader reader;
    ASSERT_TRUE(reader.Parse(xml)) << xml;
    ASSERT_TRUE(reader.alignment);
    ASSERT_TRUE(reader.geom);
    const Alignment& a = *reader.alignment;
    EXPECT_EQ(std::wstring(a.getName()), L"Main St");
    EXPECT_EQ(std::wstring(a.getDesc()), L"centre line");
    EXPECT_EQ(a.getState(), EnumStateType::proposed);
    EXPECT_EQ(a.getStaStart(), 1000.0);
    // std::to_string writes six decimals, so the length read back can differ by up to half of the
    // last one.
    EXPECT_NEAR(a.getLength(), kLength, 1e-6);
    EXPECT_FALSE(a.hasValue_OID());
    ASSERT_NE(a.getStart(), nullptr);
    EXPECT_EQ(a.isVisible(), 1);

    const CoordGeom& g = *reader.geom;
    // Stops the test on a wrong count, because the loop below steps through both lists together
    // and relies on their having the same length.
    ASSERT_EQ(g.GeomList().GetCount(), 3);
    EXPECT_NEAR(g.getLength(), kLength, 1e-6);
    // Element by element, what was written is what was read.
    POSITION mine = geom.GeomList().GetHeadPosition();
    for (POSITION pos = g.GeomList().GetHeadPosition(); pos;) {
        Object* read = g.GeomList().GetNext(pos);
        Object* written = geom.GeomList().GetNext(mine);
        EXPECT_EQ(read->getType(), written->getType());
        EXPECT_EQ(read->getParent(), &g);
        if (auto* curve = dynamic_cast<Curve*>(read)) {
            auto* original = static_cast<Curve*>(written);
            EXPECT_EQ(std::wstring(curve->getName()), L"C1");
            EXPECT_EQ(curve->getCrvType(), EnumCurveType::arc);
            for (auto [got, want] : {std::pair{curve->getRadius(), original->getRadius()},
                                     {curve->getDelta(), original->getDelta()},
                                     {curve->getLength(), original->getLength()},
                                     {curve->getTangent(), original->getTangent()},
                                     {curve->getDirEnd(), original->getDirEnd()},
                                     {curve->getStaStart(), original->getStaStart()},
                                     {curve->getPI()->getEasting(), original->getPI()->getEasting()},
                                     {curve->getCenter()->getEasting(), original->getCenter()->getEasting()}})
                EXPECT_NEAR(got, want, 1e-6);
        } else {
            auto* line = static_cast<Line*>(read);
            auto* original = static_cast<Line*>(written);
            EXPECT_NEAR(line->getLength(), original->getLength(), 1e-6);
            EXPECT_NEAR(line->getDir(), original->getDir(), 1e-9);
            EXPECT_NEAR(line->getStaStart(), original->getStaStart(), 1e-8);
        }
    }
    // One station on the first line, two on the curve and one at the very end of the last line,
    // each with an offset so that directions are compared as well as positions.
    for (double station : {1020.0, 1100.0 + 10 * kPi, 1100.0 + 40 * kPi, 1300.0 + 50 * kPi}) {
        const Pnt p = PointAt(a, g, station, 2.5), q = PointAt(alignment, geom, station, 2.5);
        EXPECT_NEAR(p.easting, q.easting, 1e-6) << station;
        EXPECT_NEAR(p.northing, q.northing, 1e-6) << station;
    }
    // Written again, the geometry has the same elements and points.
    const std::string again = CaptureXml([&](FStream& out) { reader.geom->toXml(out); });
    // Points are written northing first: the curve's start, easting 0 and northing 100, is 100
    // then 0. The first two literals join into one string, so the four points must follow each
    // other in exactly this order.
    for (const char* part : {"<Start>100.00000000 0.00000000</Start><Center>100.00000000 100.00000000</Center>"
                             "<End>200.00000000 100.00000000</End><PI>200.00000000 0.00000000</PI>",
                             "name=\"C1\"", "crvType=\"arc\"", "rot=\"cw\""})
        EXPECT_NE(again.find(part), std::string::npos) << part;
}

TEST(Alignment, StartTag) {
    struct Case {
        const char* xml;
        double staStart;
        bool hasStaStart;
        int state;
    } cases[] = {
        {"<Alignment staStart=\"12+34\" state=\"existing\" oID=\"o\"/>", 12.0, true, EnumStateType::existing},
        {"<Alignment staStart=\"A12\" state=\"Existing\"/>", 0.0, false, 0},
        {"<Alignment/>", 0.0, false, 0},
    };
    // A start station is read as a plain number that ends at the plus sign, so 12+34 gives 12 and
    // not 1234, and A12 gives no value. State names are matched by case: Existing leaves the state
    // at 0. The oID in the first tag is expected to leave no value.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.xml);
        Reader reader;
        ASSERT_TRUE(reader.Parse(k.xml));
        const Alignment& a = *reader.alignment;
        EXPECT_EQ(a.hasValue_StaStart(), k.hasStaStart);
        EXPECT_EQ(a.getStaStart(), k.staStart);
        EXPECT_EQ(a.getState(), k.state);
        EXPECT_FALSE(a.hasValue_OID());
        EXPECT_FALSE(a.hasValue_Name());
        EXPECT_EQ(a.isVisible(), 1);
    }
}

}  // namespace
