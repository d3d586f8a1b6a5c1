// The horizontal curve element: attributes and XML, stationing along the arc,
// the circle's intersection with a line, figure nodes, copying, moving the
// start.
#include <cmath>
#include <memory>
#include <string>

#include <expat.h>
#include <gtest/gtest.h>

#include "../support/TestApp.h"
#include "XmlCapture.h"
#include "compute/Pnt.h"
#include "model/CgPoint.h"
#include "model/CoordGeom.h"
#include "model/Curve.h"
#include "model/EnumTypes.h"
#include "model/LXFeature.h"
#include "model/PointType.h"
#include "ui/SegmentPnt.h"

namespace {

const double kPi = std::acos(-1.0);

// Captures what toXml writes as one string, so that a test can compare a whole element, attribute
// order and number format included.
std::string Xml(Object& e) {
    return CaptureXml([&](FStream& out) { e.toXml(out); });
}

// Hands the start tag's attributes to the curve as the job reader does.
void ReadStartTag(Curve& c, const std::string& xml) {
    XML_Parser parser = XML_ParserCreate("UTF-8");
    // expat takes a plain function pointer as its handler, so the lambda below can capture
    // nothing; the curve reaches it as the parser's user data instead.
    XML_SetUserData(parser, &c);
    XML_SetStartElementHandler(parser, [](void* data, const XML_Char*, const XML_Char** atts) {
        static_cast<Curve*>(data)->OnStartElement(atts);
    });
    // The last argument marks the buffer as the end of the document, so an element left open is a
    // parse error. The inputs are therefore self-closed or carry their end tag.
    ASSERT_EQ(XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1), XML_STATUS_OK);
    XML_ParserFree(parser);
}

class CurveTest : public WithTestApp {
protected:
    // The worked example: start at the origin heading north, turning right
    // with radius 100 through 90 degrees (centre at E 100, end at E 100 N 100).
    void Quarter(Curve& c, int rot = EnumClockwise::cw) {
        // Init comes first because a new curve has null points, and CalcCurv refuses a curve
        // without them.
        c.Init();
        c.setRot(rot);
        c.setDirStart(0);
        c.setRadius(100);
        c.setDelta(90);
        // 3097 names radius and delta as the given quantities. Length, chord, tangent and the
        // other points follow from them in CalcCurv, which returns 1 when it has solved.
        c.SetCalcMethod(3097);
        // A failed ASSERT in a helper leaves only the helper. The calling test is marked as failed
        // but runs on.
        ASSERT_EQ(c.CalcCurv(), 1);
    }
};

TEST_F(CurveTest, NewCurve) {
    Curve c(nullptr);
    EXPECT_EQ(c.getType(), 18);
    // 2105 stands for radius and length as the given pair, so a test that gives those two need not
    // set a method.
    EXPECT_EQ(c.GetCalcMethod(), 2105u);
    EXPECT_EQ(c.getStart(), nullptr);
    EXPECT_EQ(c.getCenter(), nullptr);
    EXPECT_EQ(c.getFeature(), nullptr);
    // Nothing is flagged and there are no points, so the element comes out empty.
    EXPECT_EQ(Xml(c), "<Curve></Curve>");
    EXPECT_EQ(std::wstring(getLabel(&c)), L"curve");
}

TEST_F(CurveTest, AttributesAreWrittenInTheirOrderAndReadBack) {
    Curve c(nullptr);
    // The input order differs from the written one on purpose: the comparison below can hold only
    // if the writer keeps an order of its own.
    ReadStartTag(c, "<Curve oID=\"X7\" radius=\"100\" rot=\"ccw\" crvType=\"arc\" state=\"proposed\" "
                    "delta=\"12.5\" name=\"C1\" desc=\"a &amp; b\" chord=\"1\" dirEnd=\"2\" dirStart=\"3\" "
                    "external=\"4\" length=\"5\" midOrd=\"6\" staStart=\"7\" tangent=\"8\"/>");
    EXPECT_TRUE(c.hasValue_OID());
    EXPECT_EQ(std::wstring(c.getOID()), L"X7");
    EXPECT_EQ(c.getRadius(), 100.0);
    EXPECT_EQ(c.getRot(), EnumClockwise::ccw);
    // The written order is rot, then the others by name, then oID. Numbers carry eight decimals,
    // so 12.5 becomes 12.50000000, and the ampersand that expat decoded is escaped again.
    const std::string all =
        "<Curve rot=\"ccw\" chord=\"1.00000000\" crvType=\"arc\" delta=\"12.50000000\" desc=\"a &amp; b\" "
        "dirEnd=\"2.00000000\" dirStart=\"3.00000000\" external=\"4.00000000\" length=\"5.00000000\" "
        "midOrd=\"6.00000000\" name=\"C1\" radius=\"100.00000000\" staStart=\"7.00000000\" state=\"proposed\" "
        "tangent=\"8.00000000\" oID=\"X7\"></Curve>";
    EXPECT_EQ(Xml(c), all);

    // Reading the written element gives the same element again.
    Curve again(nullptr);
    ReadStartTag(again, all);
    EXPECT_EQ(Xml(again), all);

    // A reset hides the value from the writer but not from the getter.
    c.resetValue_Radius();
    EXPECT_EQ(c.getRadius(), 100.0);
    EXPECT_EQ(Xml(c).find("radius"), std::string::npos);
}

TEST_F(CurveTest, UnreadableAttributesAreSkipped) {
    Curve c(nullptr);
    // A value that can't be read leaves its flag clear and does not stop the rest: name comes last
    // and is still taken. The rotation must be in lower case, and of "12+3" the number ends at the
    // plus sign.
    ReadStartTag(c, "<Curve rot=\"CW\" radius=\"abc\" delta=\"12+3\" crvType=\"spline\" name=\"n\"/>");
    EXPECT_FALSE(c.hasValue_Rot());
    EXPECT_FALSE(c.hasValue_Radius());
    EXPECT_FALSE(c.hasValue_CrvType());
    EXPECT_EQ(c.getDelta(), 12.0);  // one number is read
    EXPECT_TRUE(c.hasValue_Name());
}

TEST_F(CurveTest, PointsAndFeatureAreWrittenAfterTheAttributes) {
    Curve c(nullptr);
    Quarter(c);
    auto* feature = new LXFeature(&c);
    feature->setCode(L"EP");
    c.setFeature(feature);
    const std::string xml = Xml(c);
    // Offsets in the text stand for the order of the child elements.
    const auto at = [&](const char* s) { return xml.find(s); };
    ASSERT_NE(at("<Start>"), std::string::npos);
    EXPECT_LT(at("<Start>"), at("<Center>"));
    EXPECT_LT(at("<Center>"), at("<End>"));
    EXPECT_LT(at("<End>"), at("<PI>"));
    // The tag is searched without its closing bracket so that it matches with attributes as well.
    EXPECT_LT(at("<PI>"), at("<Feature"));
    // Northing is written before easting: the centre lies at E 100 N 0 and appears as 0 100.
    EXPECT_NE(xml.find("<Center>0.00000000 100.00000000</Center>"), std::string::npos);
}

TEST_F(CurveTest, StationingAlongTheArc) {
    Curve c(nullptr);
    Quarter(c);
    // Arc length of the quarter: a fourth of 2 * pi * 100, about 157.08.
    const double L = 50 * kPi;

    // A positive offset lies right of the direction of travel. On this right turn that is towards
    // the centre, so offset 10 runs on radius 90 and offset -5 on radius 105. Past the end the
    // point goes on along the end tangent, due east. An overrun of 0.0005 still counts as on the
    // curve, one of 0.002 returns 0.
    struct Case {
        double distance, offset;
        double e, n;
        int result;
    } cases[] = {
        {0.0, 0.0, 0.0, 0.0, 1},
        {L / 2, 0.0, 100 - 100 / std::sqrt(2.0), 100 / std::sqrt(2.0), 1},
        {L / 2, 10.0, 100 - 90 / std::sqrt(2.0), 90 / std::sqrt(2.0), 1},  // right: towards the centre
        {L, -5.0, 100.0, 105.0, 1},
        {L + 0.0005, 0.0, 100.0 + 0.0005, 100.0, 1},
        {L + 0.002, 0.0, 100.0 + 0.002, 100.0, 0},  // the point is still delivered
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.distance);
        Pnt p;
        EXPECT_EQ(c.getPntAtDistanceOffset(&p, k.distance, k.offset), k.result);
        EXPECT_NEAR(p.easting, k.e, 1e-6);
        EXPECT_NEAR(p.northing, k.n, 1e-6);
        if (k.result) {
            // The inverse is fed the expected coordinates, not the computed p, so an error in one
            // method can't cancel out in the other. The -1 start values show whether the outputs
            // were written at all.
            double d = -1, o = -1;
            EXPECT_EQ(c.getDistanceOffsetAtPnt(d, o, k.e, k.n), 1);
            EXPECT_NEAR(d, k.distance, 1e-6);
            EXPECT_NEAR(o, k.offset, 1e-6);
        }
    }

    // The same points with the other rotation: the long way round, turning
    // left. A quarter of the circle from the start (west of the centre)
    // leads south of the centre.
    c.setRot(EnumClockwise::ccw);
    Pnt p;
    // The curve is not solved again after the change of rotation. The same three points now bound
    // a 270 degree arc, about 471.24 long, of which this distance covers the first third.
    c.getPntAtDistanceOffset(&p, L, 0.0);
    EXPECT_NEAR(p.easting, 100.0, 1e-6);
    EXPECT_NEAR(p.northing, -100.0, 1e-6);

    // A half circle turns the way its rotation says.
    Pnt west(-100, 0, 0), centre(0, 0, 0), east(100, 0, 0);
    // Start, centre and end lie on one line, so both ways round are equally long and the points
    // alone can't tell them apart. Half way along, at 50 pi, a clockwise arc from the west is at
    // the north and the other one at the south.
    for (auto [rot, north] : {std::pair{1, 100.0}, {0, -100.0}}) {
        Curve half(nullptr);
        half.Init(&west, &centre, &east, rot);
        EXPECT_EQ(half.getPntAtDistanceOffset(&p, 50 * kPi, 0.0), 1);
        EXPECT_NEAR(p.easting, 0.0, 1e-6);
        EXPECT_NEAR(p.northing, north, 1e-6) << rot;
    }

    // Without points there is nothing to measure along, and both directions of the conversion
    // return 0.
    Curve bare(nullptr);
    double d = 0, o = 0;
    EXPECT_EQ(bare.getPntAtDistanceOffset(&p, 1, 0), 0);
    EXPECT_EQ(bare.getDistanceOffsetAtPnt(d, o, 1, 1), 0);
}

TEST_F(CurveTest, TheCircleMeetsALine) {
    Curve c(nullptr);
    Quarter(c);
    Pnt base(-50, 0, 0), a, b;
    // The line runs east through the centre at E 100, so it cuts at E 0 and E 200. The second
    // point is not on the quarter arc: the full circle is intersected, not just the curve.
    ASSERT_EQ(c.getIntersect(&base, 90.0, &a, &b), 2);
    // The test does not rely on which of the two points comes first, hence the minimum and
    // maximum.
    const double e1 = std::min(a.easting, b.easting), e2 = std::max(a.easting, b.easting);
    EXPECT_NEAR(e1, 0.0, 1e-6);
    EXPECT_NEAR(e2, 200.0, 1e-6);
    EXPECT_NEAR(a.northing, 0.0, 1e-6);
    // A line that passes the circle by.
    Pnt far(-50, 150, 0);
    // At northing 150 the line stays 50 outside a circle that reaches only to northing 100.
    EXPECT_EQ(c.getIntersect(&far, 90.0, &a, &b), 0);
    Curve bare(nullptr);
    EXPECT_EQ(bare.getIntersect(&base, 90.0, &a, &b), 0);
}

TEST_F(CurveTest, FigureNodes) {
    Curve c(nullptr);
    Quarter(c);
    c.getStart()->setElevation(12.5);
    SegmentPnt* first = c.getSegment(nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->next, nullptr);
    ASSERT_NE(first->next->next, nullptr);
    // Three nodes form the list: start, centre, end. Type 1 marks the centre, type 0 the two ends
    // of the arc.
    EXPECT_EQ(first->next->next->next, nullptr);
    EXPECT_EQ(first->type, 0);
    EXPECT_EQ(first->next->type, 1);
    EXPECT_EQ(first->next->next->type, 0);
    EXPECT_EQ(first->pnt.elevation, 12.5);
    EXPECT_NEAR(first->next->pnt.easting, 100.0, 1e-9);
    EXPECT_NEAR(first->next->next->pnt.northing, 100.0, 1e-9);
    while (first) {
        // The caller owns the nodes. The link must be read before its node is deleted.
        SegmentPnt* next = first->next;
        delete first;
        first = next;
    }
    Curve bare(nullptr);
    EXPECT_EQ(bare.getSegment(nullptr), nullptr);
}

TEST_F(CurveTest, LengthIsSolvedFromThePointsWhenNotGiven) {
    Pnt start(-100, 0, 0), centre(0, 0, 0), end(0, 100, 0);
    start.SetIdTxt(L"PC");
    Curve c(nullptr);
    c.Init(&start, &centre, &end, 1);
    EXPECT_EQ(std::wstring(c.getStart()->getName()), L"PC");
    // This check has to precede getLength, which is more than a read: with the flag clear it
    // solves the curve from its points, and sets length and delta on the way.
    EXPECT_FALSE(c.hasValue_Length());
    EXPECT_NEAR(c.getLength(), 50 * kPi, 1e-6);
    EXPECT_TRUE(c.hasValue_Length());
    EXPECT_NEAR(c.getDelta(), 90.0, 1e-9);
    EXPECT_EQ(c.GetCalcMethod(), 2105u);  // put back

    // A flagged length is answered as it stands.
    c.setLength(7.0);
    // The value 7 contradicts the points, whose arc is 157.08 long, and still comes back: a set
    // flag keeps getLength from solving.
    EXPECT_EQ(c.getLength(), 7.0);

    // Init with dir other than 1 turns left.
    Curve left(nullptr);
    left.Init(&start, &centre, &end, 0);
    EXPECT_EQ(left.getRot(), EnumClockwise::ccw);
    left.Validate();
    // From west to north the left turn takes the long way: 360 - 90 = 270.
    EXPECT_NEAR(left.getDelta(), 270.0, 1e-9);
}

TEST_F(CurveTest, CopyHoldsItsOwnPoints) {
    auto source = std::make_unique<Curve>(nullptr);
    Quarter(*source);
    source->setOID(L"not copied");
    source->setName(L"C1");
    // The solve gave about 57.3 here. An odd value shows that Copy carries the field over rather
    // than working it out again. The XML does not contain it, hence the separate check below.
    source->setDegreeOfCurveArc(1.5);
    source->setFeature(new LXFeature(source.get()));
    source->getEnd()->setPntRef(L"P9");  // a referenced end: copied as the reference

    Curve target(nullptr);
    target.Init();
    // The target starts with a feature and a description, to show that Copy clears what it does
    // not bring along. The source's own feature is not copied either.
    target.setFeature(new LXFeature(&target));
    target.setDesc(L"old");
    target.Copy(source.get());
    EXPECT_FALSE(target.hasValue_OID());
    EXPECT_FALSE(target.hasValue_Desc());
    EXPECT_EQ(target.getFeature(), nullptr);
    EXPECT_EQ(target.GetCalcMethod(), source->GetCalcMethod());
    EXPECT_EQ(target.getDegreeOfCurveArc(), 1.5);
    EXPECT_NE(target.getCenter(), source->getCenter());
    EXPECT_EQ(target.getEnd()->getPntRef(), source->getEnd()->getPntRef());

    Curve built(source.get());
    // The copies have no oID, so the source must lose its own before the texts can be equal.
    source->resetValue_OID();
    // Taken now because the source is destroyed on the next line. Reading the copies after that
    // shows that they share no points with it.
    const std::string expected = Xml(*source);
    source.reset();  // the copies hold nothing of the source
    EXPECT_EQ(Xml(built).find("<Feature"), std::string::npos);
    EXPECT_EQ(Xml(target), Xml(built));
    // The feature is the last child, so cutting the text there and closing the element gives the
    // source without its feature.
    EXPECT_EQ(Xml(built), expected.substr(0, expected.find("<Feature")) + "</Curve>");

    target.Copy(&target);  // copying itself changes nothing
    EXPECT_EQ(Xml(target), Xml(built));
}

TEST_F(CurveTest, MovingTheStartResolvesTheCurve) {
    Curve c(nullptr);
    c.Init();
    // Delta is not given, only radius and length. The end found below, 100 north of the start,
    // needs a delta of 90, which comes from 50 pi / 100.
    c.setRot(EnumClockwise::cw), c.setDirStart(0), c.setRadius(100), c.setLength(50 * kPi);
    c.SetCalcMethod(3097);

    Start to;
    to.setEasting(10), to.setNorthing(20);  // no elevation: the start keeps its own
    c.getStart()->setElevation(5);
    c.UpdateStart(&to, 0, 0);
    EXPECT_EQ(c.GetCalcMethod(), 3097u);
    EXPECT_NEAR(c.getCenter()->getEasting(), 110.0, 1e-9);
    EXPECT_NEAR(c.getEnd()->getNorthing(), 120.0, 1e-9);
    EXPECT_EQ(c.getStart()->getElevation(), 5.0);

    // A null start keeps the position, and the final 1 makes the direction count. Heading east
    // from E 10 N 20, the centre lies 100 to the right, at N -80.
    c.UpdateStart(nullptr, 90.0, 1);
    EXPECT_EQ(c.getDirStart(), 90.0);
    EXPECT_NEAR(c.getCenter()->getEasting(), 10.0, 1e-9);
    EXPECT_NEAR(c.getCenter()->getNorthing(), -80.0, 1e-9);

    // A start given as a reference to a stored point takes the reference.
    CgPoint stored;
    stored.setEasting(500), stored.setNorthing(500);
    // Must be in place before the move: the reference carries no coordinates of its own, so the
    // position 500, 500 can come only from here.
    app.resolvePoint = [&](const wchar_t* name) { return std::wstring(name) == L"S1" ? &stored : nullptr; };
    Start ref;
    ref.setPntRef(L"S1");
    c.UpdateStart(&ref, 0, 0);
    EXPECT_TRUE(c.getStart()->hasValue_PntRef());
    EXPECT_NEAR(c.getCenter()->getEasting(), 500.0, 1e-9);
    // The curve still heads east, since 500 - 100 = 400. With a final argument of 0 the direction
    // passed in is ignored.
    EXPECT_NEAR(c.getCenter()->getNorthing(), 400.0, 1e-9);
}

}  // namespace
