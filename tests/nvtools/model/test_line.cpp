// The line element: length and direction from its points, copying, XML.
#include <cmath>
#include <memory>
#include <string>

#include <expat.h>
#include <gtest/gtest.h>

#include "../support/TestApp.h"
#include "XmlCapture.h"
#include "model/EnumTypes.h"
#include "model/LXFeature.h"
#include "model/Line.h"
#include "model/PointType.h"

namespace {

// What getDir returns while there is no direction. Zero cannot serve, as it means due north.
constexpr double kUnset = -99999999.0;

std::string Xml(Object& e) {
    return CaptureXml([&](FStream& out) { e.toXml(out); });
}

// Runs the whole text through expat but passes on start tags only. The handler ignores the element
// name, so nested tags such as Start and Feature reach the same Line too; no points or features
// are built from them.
void ReadStartTag(Line& line, const std::string& xml) {
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(parser, &line);
    // A lambda without captures converts to the plain function pointer expat expects, and the line
    // travels as user data instead.
    XML_SetStartElementHandler(parser, [](void* data, const XML_Char*, const XML_Char** atts) {
        static_cast<Line*>(data)->OnStartElement(atts);
    });
    // The final 1 marks this as the last piece of input. ASSERT_EQ returns from its function,
    // which is why this helper returns void.
    ASSERT_EQ(XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1), XML_STATUS_OK);
    XML_ParserFree(parser);
}

class LineTest : public WithTestApp {
protected:
    static void Place(Line& line, double e1, double n1, double e2, double n2) {
        // A new line has no points until Init creates both of them.
        if (!line.getStart()) line.Init();
        line.getStart()->setEasting(e1), line.getStart()->setNorthing(n1);
        line.getEnd()->setEasting(e2), line.getEnd()->setNorthing(n2);
    }
};

TEST_F(LineTest, LengthAndDirectionFromThePoints) {
    // Directions are in degrees clockwise from north: 10 east and 10 north gives 45, straight
    // south 180, straight west 270. In the last row the points lie 0.00002 apart, which counts as
    // the same place.
    struct Case {
        double scale, e1, n1, e2, n2;
        double length, dir;
    } cases[] = {
        {1.0, 0, 0, 10, 10, 14.142135623730951, 45.0},
        // A design length is the grid distance, whatever the scale factor.
        {0.5, 0, 0, 0, -10, 10.0, 180.0},
        {0.9996, 0, 0, 30, 40, 50.0, 36.86989764584402},
        {1.0, 5, 5, -5, 5, 10.0, 270.0},
        {1.0, 0, 0, 0.00002, 0, 0.0, kUnset},  // coincident: nothing derived
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.length);
        app.scale = k.scale;
        Line line(nullptr);
        Place(line, k.e1, k.n1, k.e2, k.n2);
        EXPECT_NEAR(line.getLength(), k.length, 1e-9);
        EXPECT_FALSE(line.hasValue_Length());
        EXPECT_NEAR(line.getDir(), k.dir, 1e-9);
        // A derived direction is marked as a value, whereas the derived length above is not.
        EXPECT_EQ(line.hasValue_Dir(), k.dir != kUnset);
    }

    Line line(nullptr);
    EXPECT_EQ(line.getLength(), 0.0);  // no points
    EXPECT_EQ(line.getDir(), kUnset);
    Place(line, 0, 0, 0, 100);
    // Due north, a real direction of 0 and distinct from kUnset.
    EXPECT_EQ(line.getDir(), 0.0);
    // The derived length follows the points; the derived direction stays
    // until it is recomputed.
    line.getEnd()->setEasting(100), line.getEnd()->setNorthing(0);
    EXPECT_NEAR(line.getLength(), 100.0, 1e-9);
    EXPECT_EQ(line.getDir(), 0.0);
    line.UpdateLengthAndDir();
    EXPECT_NEAR(line.getDir(), 90.0, 1e-9);
    line.getEnd()->setEasting(0), line.getEnd()->setNorthing(-100);
    // With the mark gone, the next getDir works the direction out again from the points, here due
    // south.
    line.resetValue_Dir();
    EXPECT_NEAR(line.getDir(), 180.0, 1e-9);
    line.getEnd()->setEasting(-100), line.getEnd()->setNorthing(0);
    // Validate recomputes as well, with no reset needed: the end now lies due west.
    line.Validate();
    EXPECT_NEAR(line.getDir(), 270.0, 1e-9);

    // A length that was set wins over the points, which are 100 apart here.
    line.setLength(5.0);
    EXPECT_EQ(line.getLength(), 5.0);
    EXPECT_TRUE(line.hasValue_Length());
    // UpdateLengthAndDir stores without touching the flags.
    line.resetValue_Dir();
    line.UpdateLengthAndDir();
    EXPECT_FALSE(line.hasValue_Dir());
    EXPECT_TRUE(line.hasValue_Length());

    // A point without coordinates gives nothing to recompute.
    line.getEnd()->resetValue_Northing();
    line.UpdateLengthAndDir();
    line.Validate();
    // The last stored direction is still returned, though it does not count as a value.
    EXPECT_NEAR(line.getDir(), 270.0, 1e-9);
    EXPECT_FALSE(line.hasValue_Dir());
}

TEST_F(LineTest, Xml) {
    Line line(nullptr);
    EXPECT_EQ(line.getType(), 19);
    line.setName(L"L1");
    EXPECT_EQ(Xml(line), "<Line name=\"L1\"></Line>");

    // Place takes easting before northing, while the XML has northing first: easting 1 and
    // northing 2 come out as "2.00000000 1.00000000".
    Place(line, 1, 2, 3, 4);
    line.setOID(L"o1");
    line.setState(EnumStateType::existing);
    line.setStaStart(1000);
    // The points are about 2.83 apart; the length that was set is the one written.
    line.setLength(2.5);
    line.setDir(45);
    line.setDesc(L"d");
    auto* feature = new LXFeature(&line);
    feature->setCode(L"CL");
    line.Feature().AddTail(feature);
    const std::string all =
        "<Line desc=\"d\" dir=\"45.00000000\" length=\"2.50000000\" name=\"L1\" staStart=\"1000.00000000\" "
        "state=\"existing\" oID=\"o1\"><Start>2.00000000 1.00000000</Start><End>4.00000000 3.00000000</End>"
        "<Feature code=\"CL\"></Feature></Line>";
    EXPECT_EQ(Xml(line), all);

    Line read(nullptr);
    ReadStartTag(read, all);
    EXPECT_EQ(std::wstring(read.getOID()), L"o1");
    EXPECT_EQ(read.getStaStart(), 1000.0);
    EXPECT_EQ(read.getState(), EnumStateType::existing);
    EXPECT_EQ(Xml(read), "<Line desc=\"d\" dir=\"45.00000000\" length=\"2.50000000\" name=\"L1\" "
                         "staStart=\"1000.00000000\" state=\"existing\" oID=\"o1\"></Line>");

    Line bad(nullptr);
    // The name OId still matches oID, but text that is no number, an empty number and an unknown
    // state word leave their attributes without a value.
    ReadStartTag(bad, "<Line OId=\"x\" length=\"n/a\" dir=\"\" state=\"gone\"/>");
    EXPECT_TRUE(bad.hasValue_OID());
    EXPECT_FALSE(bad.hasValue_Length());
    EXPECT_FALSE(bad.hasValue_Dir());
    EXPECT_FALSE(bad.hasValue_State());
}

TEST_F(LineTest, Copy) {
    Object parent(nullptr);
    // Held on the heap so that it can be destroyed before the copy is looked at for the last time.
    auto source = std::make_unique<Line>(&parent);
    Place(*source, 0, 0, 30, 40);
    source->setName(L"L2");
    source->setOID(L"not copied");
    source->setStaStart(12);
    source->setNDCkey(77);
    source->Feature().AddTail(new LXFeature(source.get()));

    // Built from a pointer to another Line, the new one takes its values and its parent, but not
    // its OID, graphics key or features.
    Line copy(source.get());
    EXPECT_EQ(copy.getParent(), &parent);
    EXPECT_EQ(copy.getNDCkey(), 0);
    EXPECT_FALSE(copy.hasValue_OID());
    EXPECT_TRUE(copy.Feature().IsEmpty());
    // The copy needs points of its own, or they would dangle once the source is deleted.
    EXPECT_NE(copy.getStart(), source->getStart());

    // Copying a line without an end point takes the end away.
    Line target(nullptr);
    Place(target, 9, 9, 8, 8);
    target.setDesc(L"old");
    source->Copy(source.get());  // itself: nothing happens
    auto noEnd = std::make_unique<Line>(nullptr);
    noEnd->Init();
    delete noEnd->getEnd();
    noEnd->setEnd(nullptr);
    target.Copy(noEnd.get());
    EXPECT_EQ(target.getEnd(), nullptr);
    EXPECT_NE(target.getStart(), nullptr);
    // Copying also clears what the source lacks: the old description no longer counts as a value.
    EXPECT_FALSE(target.hasValue_Desc());

    source.reset();  // the copy holds nothing of the source
    EXPECT_NEAR(copy.getLength(), 50.0, 1e-9);
    EXPECT_EQ(copy.getStaStart(), 12.0);
}

}  // namespace
