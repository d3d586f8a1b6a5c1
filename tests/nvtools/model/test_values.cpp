/*
 * Pins down the text that the value holders and the coordinate triple give, both through the XML
 * stream and as strings. One table of numbers is run twice, once with the locale left alone and
 * once under a comma locale, and both runs must give identical text. The holder tests follow the
 * flag that marks a value as absent, which is kept beside the value. The DoubleCollection tests
 * have no such flag to rely on: there a coordinate counts as absent when its number is not above
 * -99999999.
 */
#include <clocale>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "CommaLocale.h"
#include "XmlCapture.h"
#include "model/DoubleCollection.h"
#include "model/ValueObject.h"

namespace {

std::string Utf8(const CString& s) { return s.ToUtf8(); }

struct NumberCase {
    double value;
    const char* asDouble;  // %.8lf
    const char* asAngle;   // %.12lf
};

// The rows with small values show the difference between the two precisions: 1e-9 vanishes at 8
// decimals but is still seen at 12. A negative value that rounds to zero keeps its sign, so -1e-10
// gives -0.00000000.
const NumberCase kNumbers[] = {
    {1234.5, "1234.50000000", "1234.500000000000"},
    {0.5, "0.50000000", "0.500000000000"},
    {0.0, "0.00000000", "0.000000000000"},
    {-2.25, "-2.25000000", "-2.250000000000"},
    {1.5707963267948966, "1.57079633", "1.570796326795"},
    {123456789.123456789, "123456789.12345679", "123456789.123456791043"},
    {1e-9, "0.00000000", "0.000000001000"},
    {-99999999.0, "-99999999.00000000", "-99999999.000000000000"},
    // Exactly half way at the ninth decimal (1/512): the even neighbour.
    {0.001953125, "0.00195312", "0.001953125000"},
    {-0.0, "-0.00000000", "-0.000000000000"},
    {-1e-10, "-0.00000000", "-0.000000000100"},
    {13728441.068, "13728441.06800000", "13728441.067999999970"},
};

// Checks every number writer against the table, through the stream and as
// text.
void ExpectNumberFormats() {
    // The static writer and a holder's toString() are separate ways to the text, so each row goes
    // through both.
    for (const NumberCase& c : kNumbers) {
        EXPECT_EQ(CaptureXml([&](FStream& out) { DoubleObject::streamOut(c.value, out); }), c.asDouble);
        EXPECT_EQ(CaptureXml([&](FStream& out) { AngleObject::streamOut(c.value, out); }), c.asAngle);
        DoubleObject d;
        d.setValue(c.value);
        EXPECT_EQ(Utf8(d.toString()), c.asDouble);
        AngleObject a;
        a.setValue(c.value);
        EXPECT_EQ(Utf8(a.toString()), c.asAngle);
    }
    // The two limits matter because INT_MIN has no positive counterpart in an int, so a writer
    // that negates first would fail on it.
    for (int v : {0, -7, 5, INT_MAX, INT_MIN}) {
        std::string expected = std::to_string(v);
        EXPECT_EQ(CaptureXml([&](FStream& out) { IntegerObject::streamOut(v, out); }), expected);
        IntegerObject i;
        i.setValue(v);
        EXPECT_EQ(Utf8(i.toString()), expected);
    }
}

TEST(ValueWriters, NumberFormats) { ExpectNumberFormats(); }

// Under a locale whose decimal separator is a comma, made for the test.
class CommaLocale : public ::testing::Test {
protected:
    // Optional, so that the locale is made in SetUp, where a failure can still skip the test. It
    // is destroyed with the fixture.
    std::optional<kvtest::CommaLocale> comma;

    void SetUp() override {
        comma.emplace();
        // The skip returns from SetUp and the test body is not run, so a system that can't provide
        // the locale doesn't count as a failure.
        if (!comma->ok()) GTEST_SKIP() << comma->why();
        char buf[32];
        // Proves that the printf family really writes a comma now. Without this check the test
        // could pass under a point locale and show nothing.
        std::snprintf(buf, sizeof buf, "%.1f", 1.5);
        ASSERT_STREQ(buf, "1,5");
    }
};

TEST_F(CommaLocale, NumbersKeepThePointDecimal) { ExpectNumberFormats(); }

TEST(ValueWriters, HugeNumbersAreWrittenWhole) {
    // A double can't hold 1e30 exactly, so the digits are not spelled out: the start and length
    // are checked as text and the value by reading it back.
    std::string text = CaptureXml([](FStream& out) { DoubleObject::streamOut(-1e30, out); });
    EXPECT_EQ(text.substr(0, 2), "-1");
    EXPECT_EQ(text.size(), 41u);  // the sign, 31 digits, the point, 8 decimals
    EXPECT_DOUBLE_EQ(std::strtod(text.c_str(), nullptr), -1e30);
}

TEST(ValueWriters, TextsAndBooleans) {
    EXPECT_EQ(CaptureXml([](FStream& out) { StringObject::streamOut(CString(L""), out); }), "");
    // The caller writes the quotes around an attribute value; streamOut adds none, even for an
    // empty text.
    EXPECT_EQ(CaptureXml([](FStream& out) {
                  out.write(L" desc=\"");
                  StringObject::streamOut(CString(L""), out);
                  out.write(L"\"");
              }),
              " desc=\"\"");
    EXPECT_EQ(CaptureXml([](FStream& out) { StringObject::streamOut(CString(L"Smith & Sons <\"A\">"), out); }),
              "Smith &amp; Sons &lt;&quot;A&quot;&gt;");
    EXPECT_EQ(CaptureXml([](FStream& out) { StringObject::streamOut(CString(L"50\u00b0 ouest"), out); }),
              "50\xc2\xb0 ouest");
    // A text with nothing to escape goes out as it is; any other as
    // xmlEscape gives it.
    std::wstring odd = L"a";
    // A lone surrogate and the value just past the last Unicode code point. Holding 0x110000 takes
    // a wchar_t wider than 16 bits.
    odd += static_cast<wchar_t>(0xD800);
    odd += L"b";
    odd += static_cast<wchar_t>(0x110000);
    // The expected text comes from xmlEscape itself, so this loop checks that the two agree, not
    // what the escaped text is.
    for (const std::wstring& text : {std::wstring(L"CL 12"), std::wstring(L"6\" pipe"), std::wstring(L"O'Brien"),
                                     std::wstring(L"tab\tend"), std::wstring(L"bell\x07"), std::wstring(L"\xfffe ok"),
                                     std::wstring(L"\u00e9\U0001F600"), odd})
        EXPECT_EQ(CaptureXml([&](FStream& out) { StringObject::streamOut(CString(text), out); }),
                  xmlEscape(text.c_str()).ToUtf8())
            << CString(text).ToUtf8();
    EXPECT_EQ(CaptureXml([](FStream& out) {
                  BooleanObject::streamOut(true, out);
                  BooleanObject::streamOut(false, out);
              }),
              "truefalse");
}

TEST(ValueHolders, NoValueFlagAndValue) {
    IntegerObject i;
    EXPECT_TRUE(i.isNothing());
    EXPECT_EQ(CaptureXml([&](FStream& out) { i.toStream(out); }), "");
    i.setValue(5);
    EXPECT_FALSE(i.isNothing());
    EXPECT_EQ(CaptureXml([&](FStream& out) { i.toStream(out); }), "5");
    // Only the flag changes: the stream gives nothing, yet value() still returns 5, and a copy
    // takes over both.
    i.setToNothing();
    EXPECT_EQ(CaptureXml([&](FStream& out) { i.toStream(out); }), "");
    EXPECT_EQ(i.value(), 5);
    IntegerObject copy(i);
    EXPECT_TRUE(copy.isNothing());
    EXPECT_EQ(copy.value(), 5);

    DoubleObject d;
    d.setValue(2.5);
    DoubleObject d2;
    d2 = d;
    EXPECT_FALSE(d2.isNothing());
    EXPECT_EQ(CaptureXml([&](FStream& out) { d2.toStream(out); }), "2.50000000");
    AngleObject a;
    EXPECT_EQ(CaptureXml([&](FStream& out) { a.toStream(out); }), "");
    a.setValue(0.5);
    EXPECT_EQ(CaptureXml([&](FStream& out) { a.toStream(out); }), "0.500000000000");

    // toString() gives "false" here although the flag says there is no value, so callers must ask
    // isNothing() first.
    BooleanObject b;
    EXPECT_TRUE(b.isNothing());
    EXPECT_FALSE(b.value());
    EXPECT_EQ(b.toString(), CString(L"false"));
    BooleanObject t(true);
    EXPECT_FALSE(t.isNothing());
    EXPECT_EQ(t.toString(), CString(BooleanObject::kstrTrue));

    EnumObject e;
    EXPECT_TRUE(e.isNothing());
    e.setValue(3);
    EXPECT_FALSE(e.isNothing());
    EnumObject e2 = e;
    EXPECT_EQ(e2.value(), 3);
    // Unlike IntegerObject, which keeps its last number, EnumObject goes back to 0.
    e.setToNothing();
    EXPECT_EQ(e.value(), 0);
    EXPECT_TRUE(e.isNothing());
}

TEST(DoubleCollection, SetMeansAboveTheUnsetValue) {
    DoubleCollection p;
    EXPECT_EQ(p.getType(), 71);
    EXPECT_EQ(p.getParent(), nullptr);
    EXPECT_FALSE(p.hasValue_Northing() || p.hasValue_Easting() || p.hasValue_Elevation());
    // A number below the unset value counts as unset too, since the test is "greater than", not
    // "different from".
    p.setNorthing(-123456789.0);
    EXPECT_FALSE(p.hasValue_Northing());
    // This is -99999997.5, just above the limit, and so a real coordinate. Zero is one as well.
    p.setNorthing(-99999999.0 + 1.5);
    EXPECT_TRUE(p.hasValue_Northing());
    p.setEasting(0.0);
    EXPECT_TRUE(p.hasValue_Easting());
    p.resetValue_Easting();
    EXPECT_FALSE(p.hasValue_Easting());
    EXPECT_EQ(p.getEasting(), -99999999.0);
    p.setElevation(-99999999.0);
    EXPECT_FALSE(p.hasValue_Elevation());
}

TEST(DoubleCollection, CoordinateText) {
    const double U = UNSET_VALUE;
    struct Case {
        double n, e, z;
        const char* text;
    };
    // Northing and easting are written only as a pair. If either is missing, the other is dropped
    // and the elevation stands alone, or the text is empty when there is no elevation.
    const Case cases[] = {
        {1000, 2000, U, "1000.00000000 2000.00000000"},
        {1000, 2000, 50.25, "1000.00000000 2000.00000000 50.25000000"},
        {U, U, 50.25, "50.25000000"},
        {1000, U, 50.25, "50.25000000"},
        {U, 2000, 50.25, "50.25000000"},
        {1000, U, U, ""},
        {U, U, U, ""},
        {-5.5, 0, 0, "-5.50000000 0.00000000 0.00000000"},
    };
    for (const Case& c : cases) {
        DoubleCollection p;
        p.setNorthing(c.n);
        p.setEasting(c.e);
        p.setElevation(c.z);
        EXPECT_EQ(CaptureXml([&](FStream& out) { p.toStream(out); }), c.text) << c.n << " " << c.e << " " << c.z;
    }
}

TEST(DoubleCollection, CopyTakesElementAndCoordinates) {
    Object parent(nullptr);
    DoubleCollection a;
    // The parent is copied as a plain pointer, so the copies name the same parent object as the
    // original.
    a.setParent(&parent);
    a.setNorthing(1);
    a.setEasting(2);
    DoubleCollection b(a);
    DoubleCollection c;
    c = a;
    for (const DoubleCollection* p : {&b, &c}) {
        EXPECT_EQ(p->getParent(), &parent);
        EXPECT_EQ(p->getNorthing(), 1);
        EXPECT_EQ(p->getEasting(), 2);
        EXPECT_FALSE(p->hasValue_Elevation());
    }
}

}  // namespace
