#include <gtest/gtest.h>

#include "XmlCapture.h"
#include "model/CircCurve.h"

namespace {

std::string Xml(CircCurve& c) {
    return CaptureXml([&](FStream& out) { c.toXml(out); });
}

TEST(CircCurve, NewCurveHasNothingSetAndIsNeitherShownNorCached) {
    Object profile(nullptr);
    CircCurve c(&profile);
    EXPECT_EQ(c.getParent(), &profile);
    EXPECT_EQ(c.getType(), 43);
    EXPECT_EQ(c.loadAny(), 0x80);
    EXPECT_FALSE(c.hasValue_Length());
    EXPECT_FALSE(c.hasValue_Radius());
    EXPECT_FALSE(c.hasValue_Desc());
    EXPECT_EQ(c.getLength(), 0.0);
    EXPECT_EQ(Xml(c), "<CircCurve></CircCurve>");
}

TEST(CircCurve, WritesLengthRadiusDescThenTheCoordinateText) {
    CircCurve c(nullptr);
    c.setRadius(5000);
    c.setLength(200);
    EXPECT_EQ(Xml(c), "<CircCurve length=\"200.00000000\" radius=\"5000.00000000\"></CircCurve>");

    c.setDesc(L"sag \"A\"");
    c.setStation(1250.5);
    EXPECT_EQ(c.getNorthing(), 1250.5);
    // The station alone is no coordinate text: the northing goes with the
    // easting only.
    EXPECT_EQ(Xml(c), "<CircCurve length=\"200.00000000\" radius=\"5000.00000000\" desc=\"sag &quot;A&quot;\">"
                      "</CircCurve>");
    c.setElevation(101.25);
    EXPECT_EQ(Xml(c), "<CircCurve length=\"200.00000000\" radius=\"5000.00000000\" desc=\"sag &quot;A&quot;\">"
                      "101.25000000</CircCurve>");
    c.resetValue_Length();
    EXPECT_EQ(c.getLength(), 200.0);
    EXPECT_EQ(Xml(c).find("length"), std::string::npos);
}

TEST(CircCurve, StartTagReadsEachAttributeThatParses) {
    struct Case {
        const char* length;
        const char* radius;
        bool hasLength, hasRadius;
    } cases[] = {
        {"200", "5000", true, true},
        {"200", "big", true, false},
        {"", "-1500.5", false, true},
    };
    for (const Case& k : cases) {
        const XML_Char* atts[] = {"DESC", "crest", "Length", k.length, "radius", k.radius, nullptr};
        CircCurve c(nullptr);
        c.OnStartElement(atts);
        EXPECT_EQ(c.getDesc(), CString(L"crest"));
        EXPECT_EQ(c.hasValue_Length(), k.hasLength) << k.length;
        EXPECT_EQ(c.hasValue_Radius(), k.hasRadius) << k.radius;
        if (k.hasRadius) {
            EXPECT_EQ(c.getRadius(), std::stod(k.radius));
        }
    }
}

}  // namespace
