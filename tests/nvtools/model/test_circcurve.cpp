/*
 * Checks a vertical circular curve from construction through writing and reading. Length, radius
 * and description travel as attributes, while station and elevation travel as the element's text,
 * so reading takes two calls: one for the start tag and one for the end tag with its text. Each
 * attribute is accepted or skipped by itself, but the text counts only as a whole.
 */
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
    // Length comes before radius whatever the order of the setters, and both are written with
    // eight decimals.
    EXPECT_EQ(Xml(c), "<CircCurve length=\"200.00000000\" radius=\"5000.00000000\"></CircCurve>");

    c.setDesc(L"sag \"A\"");
    c.setStation(1250.5);
    // Station and northing are the same stored value, so setting one changes the other.
    EXPECT_EQ(c.getNorthing(), 1250.5);
    // Station and elevation as every vertical element writes them: the
    // curve keeps its place through a write and a read.
    EXPECT_EQ(Xml(c), "<CircCurve length=\"200.00000000\" radius=\"5000.00000000\" desc=\"sag &quot;A&quot;\">"
                      "1250.50000000</CircCurve>");
    c.setElevation(101.25);
    EXPECT_EQ(Xml(c), "<CircCurve length=\"200.00000000\" radius=\"5000.00000000\" desc=\"sag &quot;A&quot;\">"
                      "1250.50000000 101.25000000</CircCurve>");
    CircCurve back(nullptr);
    // Any mix of blanks, tabs and line ends may surround the two numbers.
    ASSERT_TRUE(back.OnEndElement(L" 1250.50000000\t101.25000000\n"));
    EXPECT_EQ(back.getStation(), 1250.5);
    EXPECT_EQ(back.getElevation(), 101.25);
    // Resetting clears only the flag. The getter still returns 200, but the writer goes by the
    // flag and drops the attribute.
    c.resetValue_Length();
    EXPECT_EQ(c.getLength(), 200.0);
    EXPECT_EQ(Xml(c).find("length"), std::string::npos);
}

TEST(CircCurve, ElementTextReadsWholeOrNotAtAll) {
    // Two finite numbers and nothing else; anything less or more leaves the
    // curve without a place, which the reader then refuses.
    struct Case {
        const wchar_t* text;
        bool read;
    } cases[] = {
        {L"1250.5 101.25", true}, {L"-0.5e3 -12", true},   {L"1250.5", false},      {L"1250.5 101.25 7", false},
        {L"1250,5 101.25", false}, {L"1250.5 101.25m", false}, {L"1250.5 nan", false}, {L"", false},
    };
    for (const Case& k : cases) {
        CircCurve c(nullptr);
        EXPECT_EQ(c.OnEndElement(k.text), k.read) << CString(k.text).ToUtf8();
        // A curve has a place only when both values are set, so the two flags are tested as a
        // pair.
        EXPECT_EQ(c.hasValue_Northing() && c.hasValue_Elevation(), k.read) << CString(k.text).ToUtf8();
    }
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
        // Expat passes names and values in turn, ended by a null pointer. The names match in any
        // case, and a value that is no number, such as "big" or an empty text, leaves only its own
        // attribute unset.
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
