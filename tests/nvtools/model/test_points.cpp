/*
 * Checks the survey point classes through what a caller can observe: getter values, value flags
 * and the XML that toXml writes. ReadElement drives a point as the job reader does, with
 * attributes first and text last, and Xml captures the output, so a point can be read, written and
 * compared as strings. Tests that need a drawing scale, a point look-up or a feature look-up set
 * these on the fixture's app object before they use the points. The last tests hold the quicker
 * attribute reading and the compact storage to the same results as plain by-name reading and plain
 * values.
 */
#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <expat.h>
#include <gtest/gtest.h>

#include "../support/TestApp.h"
#include "XmlCapture.h"
#include "compute/FeatureControl.h"
#include "compute/Pnt.h"
#include "model/CgPoint.h"
#include "model/EnumTypes.h"
#include "model/LXP.h"
#include "model/PointType.h"
#include "model/XmlAttrRead.h"

namespace {

// What a coordinate getter returns when there is no value. Because it is a fixed marker and not a
// computed result, the tests compare it with EXPECT_EQ and not with a tolerance.
constexpr double kUnset = -99999999.0;

std::string Xml(Object& e) {
    return CaptureXml([&](FStream& out) { e.toXml(out); });
}

// Parses one element with expat and hands it to the point as the job reader
// does: attributes at the start, the collected text at the end.
bool ReadElement(PointType& point, const std::string& xml) {
    // The handlers below are lambdas without captures, as expat's C callbacks require, so the
    // point and the text collected so far reach them through the user data pointer. The object
    // must outlive the XML_Parse call.
    struct State {
        PointType* point;
        std::string text;
    } state{&point, {}};
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(
        parser,
        [](void* data, const XML_Char*, const XML_Char** atts) { static_cast<State*>(data)->point->OnStartElement(atts); },
        [](void* data, const XML_Char*) {
            // Depth is not tracked, so the helper suits a single element without children: a
            // nested one would call the point's handlers again with the text collected so far.
            auto* s = static_cast<State*>(data);
            s->point->OnEndElement(CString::FromUtf8(s->text));
        });
    // Expat may deliver one run of text in several pieces and does not end them with a null, so
    // the pieces are appended by length and handed over at the end tag.
    XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* s, int len) {
        static_cast<State*>(data)->text.append(s, static_cast<size_t>(len));
    });
    // The final argument 1 marks this buffer as the whole document, so an element left open is
    // reported as an error here. Callers assert on the result, since a failed parse can leave the
    // point half filled.
    const bool ok = XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return ok;
}

class Points : public WithTestApp {};

// Distance divides the plan length by the job scale, while getDistHorz does not: 30 east and 40
// north at scale 0.5 gives 50 / 0.5 = 100 against 50. Direction is in degrees clockwise from
// north, so the same offset gives atan2(30, 40) = 36.87.
TEST_F(Points, DistanceAndDirectionUseTheJobScale) {
    // In the 2.0 row the points differ in height alone, and the slope stays 3, not divided by the
    // scale. The 0.00005 row has a diagonal offset that would be 45 degrees, but points this close
    // get direction 0 while their distance is still measured.
    struct Case {
        double scale;
        double e1, n1, z1, e2, n2, z2;
        double dist, slopeDist, horz, dir;
    } cases[] = {
        {1.0, 0, 0, 0, 30, 40, 0, 50, 50, 50, 36.869897645844},
        {0.5, 0, 0, 0, 30, 40, 0, 100, 100, 50, 36.869897645844},
        {2.0, 100, 100, 10, 100, 100, 13, 0, 3, 0, 0},       // same place: slope is the height alone
        {0.9996, 500, 500, 0, 400, 500, 0, 100.04001600640, 100.04001600640, 100, 270},
        {1.0, 500, 500, 0, 500, 400, 0, 100, 100, 100, 180},
        {1.0, 0, 0, 0, 0.00005, 0.00005, 0, 0.0000707106781, 0.0000707106781, 0.0000707106781, 0},
        {1.0, 0, 0, 0, -1e-300, -10, 0, 10, 10, 10, 180},
        {1.0, 0, 0, 0, -1, 1, 0, std::sqrt(2.0), std::sqrt(2.0), std::sqrt(2.0), 315},
        {0.0, 0, 0, 0, 3, 4, 0, 5, 5, 5, 36.869897645844},  // no scale set: no scaling
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        app.scale = c.scale;
        CgPoint a, b;
        a.setEasting(c.e1), a.setNorthing(c.n1), a.setElevation(c.z1);
        b.setEasting(c.e2), b.setNorthing(c.n2), b.setElevation(c.z2);
        // The second argument chooses the kind of distance: 0 leaves the height out, 1 includes
        // it. The row with heights 10 and 13 tells them apart, giving 0 and 3.
        EXPECT_NEAR(a.Distance(&b, 0), c.dist, 1e-9);
        EXPECT_NEAR(a.Distance(&b, 1), c.slopeDist, 1e-9);
        EXPECT_NEAR(a.getDistHorz(&b), c.horz, 1e-9);
        const double dir = a.Direction(&b);
        EXPECT_NEAR(dir, c.dir, 1e-9);
        // The range is half open. An offset of -1 east and 1 north has a raw angle of -45 and must
        // come back as 315, and the offset of -1e-300 east, -10 north must give 180 and not -180.
        EXPECT_GE(dir, 0.0);
        EXPECT_LT(dir, 360.0);
    }
    CgPoint a;
    // Without a second point, Distance and Direction answer 0, but getDistHorz answers the unset
    // marker, so a caller has to check for a different value there.
    EXPECT_EQ(a.Distance(nullptr, 1), 0.0);
    EXPECT_EQ(a.Direction(nullptr), 0.0);
    EXPECT_EQ(a.getDistHorz(nullptr), kUnset);
}

TEST_F(Points, AttributesAreWrittenOnlyWhenTheyHaveAValue) {
    // Each build function runs on a fresh Start. An empty name on a new point leaves the attribute
    // out, while emptying the name "A" writes name="". An empty time stamp is ignored, so "T1"
    // survives, and an empty pntRef still counts as a reference.
    struct Case {
        const char* what;
        std::function<void(Start&)> build;
        const char* xml;
    } cases[] = {
        {"new", [](Start&) {}, "<Start></Start>"},
        {"empty name on a new point", [](Start& p) { p.setName(L""); }, "<Start></Start>"},
        {"empty name on a named point", [](Start& p) { p.setName(L"A"), p.setName(L""); }, "<Start name=\"\"></Start>"},
        {"empty time stamp keeps the old",
         [](Start& p) { p.setTimeStamp(L"T1"), p.setTimeStamp(L""); }, "<Start timeStamp=\"T1\"></Start>"},
        {"reset leaves nothing", [](Start& p) { p.setDesc(L"d"), p.resetValue_Desc(); }, "<Start></Start>"},
        {"empty pntRef is a reference", [](Start& p) { p.setPntRef(L""); }, "<Start pntRef=\"\"></Start>"},
        {"every attribute in its order",
         [](Start& p) {
             // The setters run in the reverse of the written order, so the expected string proves
             // that toXml fixes the order itself and does not follow the calls.
             p.setRole(EnumSurveyRoleType::measured);
             p.setTimeStamp(L"2026-01-02");
             p.setDTMAttribute(EnumDTMAttributeType::spot);
             p.setPointGeometry(EnumPointGeometryType::point);
             p.setState(EnumStateType::existing);
             p.setCode(L"TREE");
             // Holds the characters that must be escaped inside a quoted attribute: & becomes
             // &amp;, < becomes &lt;, > becomes &gt; and the double quote becomes &quot;.
             p.setDesc(L"oak & ash <\"x\">");
             p.setName(L"101");
             // The element text is northing, easting, elevation, with eight decimals each, so
             // 50.25 is written as 50.25000000.
             p.setNorthing(1000), p.setEasting(2000), p.setElevation(50.25);
         },
         "<Start name=\"101\" desc=\"oak &amp; ash &lt;&quot;x&quot;&gt;\" code=\"TREE\" state=\"existing\" "
         "pointGeometry=\"point\" DTMAttribute=\"spot\" timeStamp=\"2026-01-02\" role=\"measured\">"
         "1000.00000000 2000.00000000 50.25000000</Start>"},
        {"role 8 as staked out", [](Start& p) { p.setRole(8); }, "<Start role=\"staked out\"></Start>"},
        {"state null is still a value", [](Start& p) { p.setState(0); }, "<Start state=\"null\"></Start>"},
        {"only an elevation", [](Start& p) { p.setElevation(7); }, "<Start>7.00000000</Start>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start p;
        c.build(p);
        EXPECT_EQ(Xml(p), c.xml);
    }
}

TEST_F(Points, EachDefiningPointWritesItsElement) {
    End end;
    Center center;
    POI pi;
    CgPoint cg;
    // Setting the values through PointType pointers gives all four points the same content, so the
    // outputs differ just by what the derived class writes around it.
    for (PointType* p : std::initializer_list<PointType*>{&end, &center, &pi, &cg}) {
        p->setPointGeometry(1);
        p->setNorthing(1), p->setEasting(2);
    }
    EXPECT_EQ(Xml(end), "<End pointGeometry=\"point\">1.00000000 2.00000000</End>");
    EXPECT_EQ(Xml(center), "<Center pointGeometry=\"point\">1.00000000 2.00000000</Center>");
    EXPECT_EQ(Xml(pi), "<PI pointGeometry=\"point\">1.00000000 2.00000000</PI>");
    // The program's point class writes the CgPoint element around this.
    EXPECT_EQ(Xml(cg), " pointGeometry=\"point\">1.00000000 2.00000000");

    Start s;
    // These numbers are fixed per class. Start also differs from End in loadAny, 4 against 0x805,
    // so one cannot stand in for the other there.
    EXPECT_EQ(s.getType(), 13);
    EXPECT_EQ(s.loadAny(), 4);
    EXPECT_EQ(end.getType(), 14);
    EXPECT_EQ(end.loadAny(), 0x805);
    EXPECT_EQ(center.getType(), 15);
    EXPECT_EQ(pi.getType(), 16);
    EXPECT_EQ(cg.getType(), 6);
}

TEST_F(Points, ReadFromTheParserAndWrittenBack) {
    // The attributes stand in the order toXml uses, with pntRef between state and pointGeometry.
    // That lets the test compare whole strings after two small edits.
    const std::string xml =
        "<Start name=\"P\xc3\xa9 1\" desc=\"a &amp; b\" code=\"CP\" state=\"proposed\" pntRef=\"X\" "
        "pointGeometry=\"curve\" DTMAttribute=\"breakvoid\" timeStamp=\"t\" role=\"to stake out\">"
        "100.5 200.25 12.125</Start>";
    Start p;
    ASSERT_TRUE(ReadElement(p, xml));
    // The two UTF-8 bytes c3 a9 in the input must arrive as the single character U+00E9.
    EXPECT_EQ(p.getName(), CString(L"P\u00e9 1"));
    EXPECT_EQ(p.getRole(), 2);
    // The text comes after the attributes: own coordinates, no reference.
    EXPECT_FALSE(p.hasValue_PntRef());
    EXPECT_DOUBLE_EQ(p.getNorthing(), 100.5);
    std::string expected = xml;
    // The reference was dropped, so its text goes too: a blank, the six letters of pntRef, the
    // equals sign and the quoted X make 11 characters. The coordinate text replaced next is 19
    // characters long.
    expected.erase(expected.find(" pntRef=\"X\""), 11);
    expected.replace(expected.find("100.5 200.25 12.125"), 19, "100.50000000 200.25000000 12.12500000");
    EXPECT_EQ(Xml(p), expected);

    // Names in any case; unknown words ignored; role 8 comes back as 3.
    Start q;
    // The element closes itself, so no text is collected and OnEndElement gets an empty string,
    // which sets no coordinates.
    ASSERT_TRUE(ReadElement(q, "<Start NAME=\"n\" Role=\"staked out\" state=\"Existing\" pointgeometry=\"none\"/>"));
    EXPECT_EQ(q.getName(), CString(L"n"));
    EXPECT_EQ(q.getRole(), 3);
    // "Existing" differs from a known word in letter case alone. Attribute names match in any
    // case, but the words used as values must match exactly.
    EXPECT_FALSE(q.hasValue_State());
    EXPECT_FALSE(q.hasValue_PointGeometry());
}

// Walks the table of roles itself, so a row added there is covered without a change here, provided
// its word reads back as the same role.
TEST_F(Points, EveryRoleReadsBackAsTheRoleItWasWrittenAs) {
    for (const SurveyRoleInfo& row : kSurveyRoles) {
        SCOPED_TRACE(row.role);
        Start written;
        written.setName(L"R");
        written.setRole(row.role);
        const std::string xml = Xml(written);
        // The leading blank makes the search match a whole attribute name and not the end of a
        // longer one.
        EXPECT_NE(xml.find(" role=\"" + CString(row.word).ToUtf8() + "\""), std::string::npos) << xml;
        Start read;
        ASSERT_TRUE(ReadElement(read, xml));
        // The tools' own staked mark has no word of its own: it comes back as
        // staked out, which the program treats alike.
        const int expected = row.role == EnumSurveyRoleType::staked_out_by_tools ? EnumSurveyRoleType::staked_out
                                                                                 : row.role;
        // A role that was not read counts as 0 here, so a row with any other role fails if its
        // word is not recognised.
        EXPECT_EQ(read.hasValue_Role() ? read.getRole() : 0, expected);
    }
}

TEST_F(Points, CoordinateText) {
    // Northing and easting are taken together or not at all: "100.5" and "1 inf 3" set nothing. A
    // third number is optional, and a bad one costs just the elevation, as in "1 2 inf". An
    // elevation of -99999.0 means none, while -99998.5 is kept as a real height.
    struct Case {
        const wchar_t* text;
        double n, e, z;
    } cases[] = {
        {L"100.5 200.25", 100.5, 200.25, kUnset},
        {L"100.5", kUnset, kUnset, kUnset},
        {L"1 2 -99999.0", 1, 2, kUnset},
        {L"1 2 -99998.5", 1, 2, -99998.5},
        {L"  3.5\t4.5 ", 3.5, 4.5, kUnset},
        {L"abc 1 2", kUnset, kUnset, kUnset},
        {L"", kUnset, kUnset, kUnset},
        {L"nan 2 3", kUnset, kUnset, kUnset},
        {L"1 inf 3", kUnset, kUnset, kUnset},
        {L"1 2 inf", 1, 2, kUnset},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        End p;
        p.OnEndElement(c.text);
        EXPECT_EQ(p.getNorthing(), c.n);
        EXPECT_EQ(p.getEasting(), c.e);
        EXPECT_EQ(p.getElevation(), c.z);
    }
}

TEST_F(Points, ReferenceAndOwnCoordinatesExcludeEachOther) {
    CgPoint target;
    target.setNorthing(10), target.setEasting(20), target.setElevation(30);
    // The point keeps a name, not a pointer, and its getters ask this function for the target. It
    // answers null for names other than T, which the dangling reference below relies on.
    app.resolvePoint = [&](const wchar_t* name) { return std::wstring(name) == L"T" ? &target : nullptr; };

    Start p;
    p.setNorthing(1), p.setEasting(2), p.setElevation(3);
    // Setting the reference discards the point's own 1, 2, 3, and from here on the getters answer
    // with the target's 10, 20, 30.
    p.setPntRef(L"T");
    EXPECT_DOUBLE_EQ(p.getNorthing(), 10);
    EXPECT_DOUBLE_EQ(p.getEasting(), 20);
    EXPECT_DOUBLE_EQ(p.getElevation(), 30);
    Pnt rec;
    // An id put in beforehand shows that getPnt fills in the coordinates and leaves the record's
    // id text as it was.
    rec.SetIdTxt(L"keep");
    p.getPnt(rec);
    EXPECT_DOUBLE_EQ(rec.northing, 10);
    EXPECT_EQ(rec.GetIdTxt(), CString(L"keep"));
    // The output carries the reference alone. Writing the resolved coordinates too would end the
    // reference on reading, because text is handled after the attributes.
    EXPECT_EQ(Xml(p), "<Start pntRef=\"T\"></Start>");

    // Unsetting a coordinate keeps the reference; a value below the unset
    // value ends it and still counts as unset.
    p.setNorthing(kUnset);
    EXPECT_TRUE(p.hasValue_PntRef());
    // -123456789 lies below the marker -99999999. It therefore counts as a coordinate being given,
    // which ends the reference, yet the getter still reports the unset marker.
    p.setNorthing(-123456789.0);
    EXPECT_FALSE(p.hasValue_PntRef());
    EXPECT_EQ(p.getNorthing(), kUnset);

    Start dangling;
    // A reference that resolves to nothing is kept, and its coordinates read as unset.
    dangling.setPntRef(L"nobody");
    EXPECT_EQ(dangling.getEasting(), kUnset);
}

TEST_F(Points, Copying) {
    Start src;
    src.setName(L"S"), src.setRole(4), src.setNorthing(5), src.setEasting(6);
    Start copy(&src);
    EXPECT_EQ(Xml(copy), Xml(src));
    EXPECT_EQ(copy.getType(), 13);

    // Copy replaces the attributes but keeps own coordinates the source
    // lacks.
    End dst;
    dst.setDesc(L"old"), dst.setNorthing(1), dst.setEasting(2);
    End bare;
    bare.setCode(L"C");
    // The source has a code and no coordinates, so the old desc "old" disappears while 1 and 2
    // stay. Copy is thus no full replacement of the target.
    dst.Copy(&bare);
    EXPECT_EQ(Xml(dst), "<End code=\"C\">1.00000000 2.00000000</End>");

    // A source carrying both its own coordinates and a reference copies as a
    // reference.
    End both;
    both.setPntRef(L"R");
    // The qualified call goes straight to the base class setter and so skips the step that ends a
    // reference. Plain setNorthing could not bring about this mixed state.
    both.DoubleCollection::setNorthing(7);
    both.DoubleCollection::setEasting(8);
    End fromBoth(&both);
    EXPECT_TRUE(fromBoth.hasValue_PntRef());
    EXPECT_FALSE(fromBoth.DoubleCollection::hasValue_Northing());
}

TEST_F(Points, StakingTestsAndHeadsUpText) {
    // Both tables are indexed by role, 0 to 8. Roles 2, 4 and 6 can be staked, and 3 and 8 count
    // as staked, in line with role 8 being written with the word for role 3.
    const int stakable[] = {0, 0, 1, 0, 1, 0, 1, 0, 0};
    const int staked[] = {0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int role = 0; role <= 8; ++role) {
        SCOPED_TRACE(role);
        CgPoint p;
        p.setRole(role);
        EXPECT_EQ(p.IsPointStakable(1), stakable[role]);
        EXPECT_EQ(p.IsPointStaked(1), staked[role]);
        // With argument 0 the role plays no part: a point can be staked whatever its role and none
        // counts as staked.
        EXPECT_EQ(p.IsPointStakable(0), 1);
        EXPECT_EQ(p.IsPointStaked(0), 0);
    }
    CgPoint p;
    p.setName(L"12");
    // The old text shows that getHUDInfo replaces the string and does not append. A point with
    // just a name still gets two trailing blanks.
    CString hud = L"x";
    p.getHUDInfo(hud);
    EXPECT_EQ(hud, CString(L"12  "));
}

TEST_F(Points, CgPointSurveyAttributes) {
    // Pairs of attribute text and expected zone, where an empty second entry means no zone is set.
    // Leading digits are enough, so "7x" gives 7, while 0, a negative number and plain letters are
    // ignored.
    const char* zones[][2] = {{"5", "5"}, {"0", ""}, {"-3", ""}, {"abc", ""}, {"7x", "7"}};
    for (auto& z : zones) {
        SCOPED_TRACE(z[0]);
        CgPoint p;
        const std::string xml = std::string("<CgPoint OID=\"\" surveyOrder=\"1st\" pntSurv=\"control\" zoneNumber=\"") +
                                z[0] + "\" name=\"A\">1 2</CgPoint>";
        ASSERT_TRUE(ReadElement(p, xml));
        // An OID that is present but empty still counts as having a value.
        EXPECT_TRUE(p.hasValue_OID());
        EXPECT_EQ(p.getSurveyOrder(), CString(L"1st"));
        EXPECT_EQ(p.getPntSurv(), EnumSurvPntType::control);
        EXPECT_EQ(p.hasValue_ZoneNumber(), z[1][0] != 0);
        // The guard is needed because std::stoi throws on the empty string that marks a rejected
        // zone.
        if (z[1][0]) {
            EXPECT_EQ(p.getZoneNumber(), static_cast<unsigned>(std::stoi(z[1])));
        }
        EXPECT_EQ(p.getName(), CString(L"A"));
    }

    CgPoint p;
    p.setZoneNumber(0);
    EXPECT_FALSE(p.hasValue_ZoneNumber());
    // The stake order has no storage of its own. It is kept as text in surveyVerticalOrder, so 12
    // becomes "12", and 0 removes the attribute.
    p.SetStakeOrder(12);
    EXPECT_EQ(p.getSurveyVerticalOrder(), CString(L"12"));
    EXPECT_EQ(p.GetStakeOrder(), 12);
    p.SetStakeOrder(0);
    EXPECT_FALSE(p.hasValue_SurveyVerticalOrder());
    EXPECT_EQ(p.GetStakeOrder(), 0);
    // Twenty digits exceed the range, and GetStakeOrder then answers the largest 32-bit value,
    // also where long is wider. Text that is no number gives 0, the same answer as no stake order.
    p.setSurveyVerticalOrder(L"99999999999999999999");
    EXPECT_EQ(p.GetStakeOrder(), 2147483647L);
    p.setSurveyVerticalOrder(L"first");
    EXPECT_EQ(p.GetStakeOrder(), 0);
    p.setNote(L"n");
    EXPECT_TRUE(p.hasValue_Note());
    p.resetValue_Note();
    EXPECT_EQ(p.getNote(), CString(L""));
}

TEST_F(Points, InitFromAFieldRecord) {
    FeatureControl fence;
    fence.code = L"FENCE";
    fence.flag3 = 17;
    // GetFeature later returns this very pointer, so fence is declared ahead of the points and
    // outlives them.
    app.findFeature = [&](const CString& code) { return code == CString(L"FENCE") ? &fence : nullptr; };

    // The record's constructor takes easting before northing, the reverse of the order in the
    // element text, so 2000 is the easting and 1000 the northing.
    Pnt rec(2000, 1000, 55);
    rec.SetIdTxt(L"201"), rec.SetDesc(L"FENCE"), rec.SetNote(L"gate");
    CgPoint p;
    p.Init(&rec, 1);
    EXPECT_EQ(p.getName(), CString(L"201"));
    EXPECT_EQ(p.getCode(), CString(L"FENCE"));
    EXPECT_EQ(p.getNote(), CString(L"gate"));
    EXPECT_DOUBLE_EQ(p.getNorthing(), 1000);
    EXPECT_DOUBLE_EQ(p.getEasting(), 2000);
    EXPECT_DOUBLE_EQ(p.getElevation(), 55);
    EXPECT_EQ(p.GetFeature(), &fence);
    // The zone number comes from the flag3 value of the feature that the code led to, here 17.
    EXPECT_EQ(p.getZoneNumber(), 17u);

    // A linked record, or linkName 0, leaves the name; an unknown code
    // leaves the feature and zone.
    Pnt linked = rec;
    // A key other than 0 is what makes the record a linked one.
    linked.key = 4;
    linked.SetDesc(L"UNKNOWN");
    CgPoint q;
    q.setName(L"keep");
    q.setZoneNumber(3);
    q.Init(&linked, 1);
    q.Init(&rec, 0);
    EXPECT_EQ(q.getName(), CString(L"keep"));
    // A fresh point is used for the zone check because q has meanwhile been given the FENCE record
    // as well.
    CgPoint r;
    r.setZoneNumber(3);
    r.Init(&linked, 1);
    EXPECT_EQ(r.GetFeature(), nullptr);
    EXPECT_EQ(r.getZoneNumber(), 3u);
    // A null record must be accepted. Nothing is compared afterwards, so the check is that the
    // call returns.
    r.Init(nullptr, 1);
}

TEST_F(Points, SurfacePointWritesItsIdentity) {
    LXP p;
    EXPECT_FALSE(p.hasValue_Id());
    p.setId(42);
    p.setNorthing(1), p.setEasting(2), p.setElevation(3);
    EXPECT_EQ(Xml(p), "<P id=\"42\">1.00000000 2.00000000 3.00000000</P>");
}

// The one-pass look-up of a point's attributes finds what the look-up by name
// finds: any letter case, the first of two spellings, nothing for a name
// that only starts like one or a list cut short.
TEST_F(Points, AttributesFoundInOnePassAsByName) {
    // The position in this table is the index passed to AttrSet::text, so 2 stands for
    // surveyVerticalOrder.
    static const wchar_t* const kNames[] = {L"name", L"code", L"surveyVerticalOrder"};
    struct Case {
        // Names and values alternate and a null ends the list, the layout expat passes to a start
        // handler. The row with two nulls is a name whose value is missing.
        std::vector<const XML_Char*> atts;
    };
    const Case cases[] = {
        {{"NAME", "a", "Code", "b", nullptr}},
        {{"name", "first", "Name", "second", nullptr}},
        {{"names", "x", "cod", "y", "surveyverticalorder", "7", nullptr}},
        {{"n\xc3\xa4me", "x", "code", "c", nullptr}},
        {{"name", "a", "code", nullptr, nullptr}},
        {{nullptr}},
    };
    for (const Case& c : cases) {
        // The vectors are const, but expat's handler type wants a pointer to non-const entries,
        // hence the cast.
        const XML_Char** atts = const_cast<const XML_Char**>(c.atts.data());
        const xmlread::AttrSet found(atts, kNames);
        for (std::size_t i = 0; i < 3; ++i) {
            CString byName, inOnePass;
            const int has = Object::xmlGetAttr(byName, kNames[i], atts);
            EXPECT_EQ(found.text(i, inOnePass), has != 0) << i;
            // This is compared for a miss too, so a failed look-up must leave the same text behind
            // in both strings.
            EXPECT_EQ(inOnePass, byName) << i;
        }
    }
    const xmlread::AttrSet none(nullptr, kNames);
    CString value;
    EXPECT_FALSE(none.text(0, value));
}


// The stored point folds ASCII attribute names itself: it must take each
// attribute exactly as the by-name reader takes it (letter case aside, the
// first of two spellings, names that are not ASCII, names longer than any
// it reads, values that are not ASCII).
TEST_F(Points, StoredPointTakesItsAttributesAsByName) {
    // The lists keep raw pointers into these two strings, so they must live as long as the lists
    // do.
    const std::string longName(40, 'n');
    const std::string longValue(60, 'v');
    // The byte pair c5 bf is the long s, which full Unicode case folding turns into a plain s, so
    // it must not match state. Some literals are split, as in "c\xc3\xb6" "de", because a hex
    // escape would otherwise swallow the letters d and e.
    const std::vector<std::vector<const XML_Char*>> lists = {
        {"name", "1", "code", "TOPO", nullptr},
        {"NAME", "a", "Name", "b", "CODE", "c", "code", "d", nullptr},
        {"nAmE", "x", "DeSc", "d", "PNTREF", "r", "timestamp", "2026-01-01T00:00:00", "dtmattribute", "ground",
         "POINTGEOMETRY", "point", "Role", "topo", "STATE", "proposed", nullptr},
        {"OID", "o", "SURVEYORDER", "s", "surveyhorizontalorder", "h", "SurveyVerticalOrder", "v", "pntsurv",
         "control", "ZONENUMBER", "5", nullptr},
        {"name1", "x", "nam", "y", "names", "z", "surveyHorizontalOrderX", "q", longName.c_str(), "w", nullptr},
        {"n\xc3\xa4me", "x", "\xc5\xbftate", "proposed", "c\xc3\xb6" "de", "y", "name", "z", nullptr},
        {"name", "Stra\xc3\x9f" "e", "code", "\xe2\x82\xac", "desc", longValue.c_str(), nullptr},
        {"name", "", "code", "", "desc", "", "OID", "", nullptr},
        {"name", "abc", "code", "abcd", "desc", "a", nullptr},
        {nullptr},
    };
    for (const auto& list : lists) {
        const XML_Char** atts = const_cast<const XML_Char**>(list.data());
        SCOPED_TRACE(list[0] ? list[0] : "(none)");
        CgPoint stored;
        stored.OnStartElement(atts);
        // PointType takes the same list and serves as the yardstick for the attributes that both
        // classes share.
        PointType plain;
        plain.OnStartElement(atts);
        EXPECT_EQ(stored.hasValue_Name(), plain.hasValue_Name());
        EXPECT_EQ(stored.getName(), plain.getName());
        EXPECT_EQ(stored.hasValue_Desc(), plain.hasValue_Desc());
        EXPECT_EQ(stored.getDesc(), plain.getDesc());
        EXPECT_EQ(stored.hasValue_Code(), plain.hasValue_Code());
        EXPECT_EQ(stored.getCode(), plain.getCode());
        EXPECT_EQ(stored.hasValue_PntRef(), plain.hasValue_PntRef());
        EXPECT_EQ(stored.getPntRef(), plain.getPntRef());
        EXPECT_EQ(stored.hasValue_TimeStamp(), plain.hasValue_TimeStamp());
        EXPECT_EQ(stored.getTimeStamp(), plain.getTimeStamp());
        EXPECT_EQ(stored.hasValue_DTMAttribute(), plain.hasValue_DTMAttribute());
        EXPECT_EQ(stored.hasValue_PointGeometry(), plain.hasValue_PointGeometry());
        EXPECT_EQ(stored.hasValue_Role(), plain.hasValue_Role());
        EXPECT_EQ(stored.hasValue_State(), plain.hasValue_State());
        if (stored.hasValue_State() && plain.hasValue_State()) {
            EXPECT_EQ(stored.getState(), plain.getState());
        }

        // PointType is not asked about the survey attributes, so from here the yardstick is
        // xmlGetAttr on the raw list.
        CString value;
        EXPECT_EQ(stored.hasValue_OID(), Object::xmlGetAttr(value, L"OID", atts) != 0);
        if (stored.hasValue_OID()) {
            EXPECT_EQ(stored.getOID(), value);
        }
        if (Object::xmlGetAttr(value, L"surveyOrder", atts)) {
            EXPECT_EQ(stored.getSurveyOrder(), value);
        }
        if (Object::xmlGetAttr(value, L"surveyHorizontalOrder", atts)) {
            EXPECT_EQ(stored.getSurveyHorizontalOrder(), value);
        }
        if (Object::xmlGetAttr(value, L"surveyVerticalOrder", atts)) {
            EXPECT_EQ(stored.getSurveyVerticalOrder(), value);
        }
        // Presence in the list equals having a zone because the one zoneNumber used here is "5". A
        // value such as "0" would be found by name yet rejected by the point.
        EXPECT_EQ(stored.hasValue_ZoneNumber(), Object::xmlGetAttr(value, L"zoneNumber", atts) != 0);
    }
}
// The program's own time stamps and enumerations that fit a byte are kept
// in a compact form, anything else as given: every one comes back exactly as
// it was set, through copies, a reset, the job file and a later change.
TEST_F(Points, TimeStampsAndEnumerationsComeBackAsSet) {
    // The first three have the program's own form, where digits count but their range does not, so
    // 9999-99-99T99:99:99 qualifies. The others miss it by one detail, such as a blank for the T,
    // a trailing Z, a missing digit or full-width digits.
    const wchar_t* stamps[] = {
        L"2026-12-16T14:30:05", L"0000-00-00T00:00:00", L"9999-99-99T99:99:99", L"2026-12-16 14:30:05",
        L"2026-12-16T14:30:05Z", L"2026-12-16T14:30:0", L"2026-1a-16T14:30:05", L"2026-12-16t14:30:05",
        L"T1", L"\uFF12\uFF10\uFF12\uFF16-12-16T14:30:05",
    };
    for (const wchar_t* stamp : stamps) {
        SCOPED_TRACE(stamp);
        const CString text(stamp);
        CgPoint p;
        EXPECT_FALSE(p.hasValue_TimeStamp());
        p.setTimeStamp(text);
        EXPECT_TRUE(p.hasValue_TimeStamp());
        EXPECT_EQ(p.getTimeStamp(), text);
        // The bytes a writer takes: the text's own when it has the
        // program's form, none for any other text.
        const std::string utf8 = text.ToUtf8();
        // Works on the UTF-8 bytes, where a full-width digit takes three bytes and cannot match
        // [0-9].
        const bool ownForm = std::regex_match(utf8, std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}"));
        char bytes[PointType::kTimeStampLength] = {};
        const int n = p.ownFormTimeStamp(bytes);
        EXPECT_EQ(n, ownForm ? 19 : 0);
        if (n > 0) {
            // The string is built from the returned length, so the check does not count on a
            // terminating null in the buffer.
            EXPECT_EQ(std::string(bytes, static_cast<size_t>(n)), utf8);
        }
        const CgPoint copy(p);
        EXPECT_EQ(copy.getTimeStamp(), text);
        const PointType attributes(&p);
        EXPECT_EQ(attributes.getTimeStamp(), text);
        Start element;
        element.setTimeStamp(text);
        EXPECT_EQ(Xml(element), "<Start timeStamp=\"" + text.ToUtf8() + "\"></Start>");
        Start read;
        ASSERT_TRUE(ReadElement(read, Xml(element)));
        EXPECT_EQ(read.getTimeStamp(), text);
        // A reset keeps the text; a new one, of either kind, replaces it.
        p.resetValue_TimeStamp();
        EXPECT_FALSE(p.hasValue_TimeStamp());
        EXPECT_EQ(p.getTimeStamp(), text);
        // Alternates between the two kinds of storage, so text left over from the previous kind
        // would show up in the getter.
        for (const wchar_t* next : {L"2027-01-01T00:00:00", L"odd", stamp}) {
            p.setTimeStamp(next);
            EXPECT_EQ(p.getTimeStamp(), CString(next));
        }
        // Copying from null clears the text as well as the flag, whereas the reset above clears
        // the flag alone.
        p.Copy(nullptr);
        EXPECT_FALSE(p.hasValue_TimeStamp());
        EXPECT_EQ(p.getTimeStamp(), CString());
    }

    // Chosen around the limits of a signed byte, which holds -128 to 127, together with the
    // extremes of int. A value cut to one byte would come back changed, for example 128 as -128.
    const int values[] = {0, 1, 8, 127, -127, 128, -128, -129, 1000, INT_MAX, INT_MIN};
    for (const int value : values) {
        SCOPED_TRACE(value);
        CgPoint p;
        p.setState(value);
        p.setPointGeometry(value);
        p.setDTMAttribute(value);
        p.setRole(value);
        const auto expect = [](const PointType& q, int v) {
            EXPECT_EQ(q.getState(), v);
            EXPECT_EQ(q.getPointGeometry(), v);
            EXPECT_EQ(q.getDTMAttribute(), v);
            EXPECT_EQ(q.getRole(), v);
            // The value 0 is in the list too, so having a value must be recorded apart from the
            // number.
            EXPECT_TRUE(q.hasValue_State() && q.hasValue_PointGeometry() && q.hasValue_DTMAttribute() &&
                        q.hasValue_Role());
        };
        expect(p, value);
        expect(CgPoint(p), value);
        expect(PointType(&p), value);
        // A small value after a large one, and the other way round.
        for (const int next : {3, value, INT_MIN, 0}) {
            p.setState(next);
            p.setPointGeometry(next);
            p.setDTMAttribute(next);
            p.setRole(next);
            expect(p, next);
        }
        p.Copy(nullptr);
        EXPECT_EQ(p.getState(), 0);
        EXPECT_EQ(p.getRole(), 0);
        EXPECT_FALSE(p.hasValue_State() || p.hasValue_Role());
    }
}
}  // namespace
