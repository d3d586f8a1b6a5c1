// The coordinate geometry list: total length, XML, start and end of the
// element, labels.
#include <string>

#include <expat.h>
#include <gtest/gtest.h>

#include "../support/TestApp.h"
#include "XmlCapture.h"
#include "model/Chain.h"
#include "model/CoordGeom.h"
#include "model/EnumTypes.h"
#include "compute/Pnt.h"
#include "model/Line.h"

namespace {

// What an element without a length of its own reports, and so what it adds to a total.
constexpr double kUnset = -99999999.0;

std::string Xml(Object& e) {
    return CaptureXml([&](FStream& out) { e.toXml(out); });
}

// The line is allocated for a geometry list, which deletes it along with the geometry.
Line* LineOf(double length) {
    auto* line = new Line(nullptr);
    line->setLength(length);
    return line;
}

class CoordGeomTest : public WithTestApp {};

TEST_F(CoordGeomTest, TotalLengthAndXml) {
    CoordGeom geom(nullptr);
    EXPECT_EQ(geom.getType(), 21);
    EXPECT_EQ(geom.getLength(), 0.0);
    EXPECT_EQ(Xml(geom), "<CoordGeom></CoordGeom>");

    geom.GeomList().AddTail(LineOf(50.5));
    geom.GeomList().AddTail(nullptr);  // skipped
    geom.GeomList().AddTail(LineOf(100.0));
    EXPECT_DOUBLE_EQ(geom.getLength(), 150.5);
    // An element without a length of its own adds the unset value.
    geom.GeomList().AddTail(new Chain(&geom));
    // The sum does not test for the unset value: 150.5 - 99999999 gives -99999848.5. One
    // unmeasured element thus makes the whole total useless as a length.
    EXPECT_DOUBLE_EQ(geom.getLength(), 150.5 + kUnset);

    geom.setState(EnumStateType::proposed);
    geom.setName(L"G");
    geom.setDesc(L"d");
    // Attributes come in the writer's own order, then the elements in list order. The null entry
    // leaves no trace.
    EXPECT_EQ(Xml(geom), "<CoordGeom desc=\"d\" name=\"G\" state=\"proposed\"><Line length=\"50.50000000\"></Line>"
                         "<Line length=\"100.00000000\"></Line><Chain></Chain></CoordGeom>");
    geom.resetValue_Name();
    EXPECT_EQ(Xml(geom).find("name"), std::string::npos);
}

TEST_F(CoordGeomTest, StartAndEndOfTheElement) {
    Object alignment(nullptr);
    CoordGeom geom(&alignment);
    EXPECT_EQ(geom.loadAny(), 5);
    EXPECT_EQ(geom.isVisible(), 0);

    // The start tag's attributes are not read.
    const char* xml = "<CoordGeom name=\"N\"/>";
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(parser, &geom);
    // A real parser supplies the attribute array, so the name does reach OnStartElement and is
    // ignored there.
    XML_SetStartElementHandler(parser, [](void* data, const XML_Char*, const XML_Char** atts) {
        static_cast<CoordGeom*>(data)->OnStartElement(atts);
    });
    ASSERT_EQ(XML_Parse(parser, xml, static_cast<int>(std::char_traits<char>::length(xml)), 1), XML_STATUS_OK);
    XML_ParserFree(parser);
    EXPECT_FALSE(geom.hasValue_Name());
    EXPECT_TRUE(geom.getName().IsEmpty());
    EXPECT_EQ(geom.getNDCkey(), 0);  // the parent has no segment

    // The end tag marks the geometry as cached and as loaded into segments, and makes it visible;
    // before it, the geometry was not visible.
    geom.OnEndElement();
    EXPECT_TRUE(geom.isLoadedCache());
    EXPECT_TRUE(geom.isLoadedNDC());
    EXPECT_EQ(geom.isVisible(), 1);

    CoordGeom hidden(nullptr);
    // With no load flags set, neither the start nor the end tag adds any. The null attribute array
    // is accepted because the attributes are not looked at.
    hidden.setLoadFlag(0);
    hidden.OnStartElement(nullptr);
    hidden.OnEndElement();
    EXPECT_EQ(hidden.loadAny(), 0);
}

TEST_F(CoordGeomTest, HeadsUpTextIsTheParents) {
    struct Named : Object {
        Named() : Object(nullptr) {}
        // The parent appends to the text, so whatever the caller put there stays in front.
        void getHUDInfo(CString& info) override { info += L"alignment A"; }
    } parent;
    CoordGeom geom(&parent);
    CString info = L"> ";
    geom.getHUDInfo(info);
    EXPECT_EQ(std::wstring(info), L"> alignment A");
    // Without a parent there is nobody to ask, and the text is left as it was.
    CoordGeom orphan(nullptr);
    CString none = L"x";
    orphan.getHUDInfo(none);
    EXPECT_EQ(std::wstring(none), L"x");
}

TEST_F(CoordGeomTest, BaseElementOperations) {
    Chain chain(nullptr);  // keeps every base operation of the element
    Pnt p(1, 2, 3);
    double d = 7, o = 8;
    // The base versions return 0 and leave their arguments alone, so a caller must test the result
    // before using the point or the distances.
    EXPECT_EQ(chain.getPntAtDistanceOffset(&p, 1, 1), 0);
    EXPECT_EQ(p.easting, 1.0);
    EXPECT_EQ(chain.getDistanceOffsetAtPnt(d, o, 1, 1), 0);
    EXPECT_EQ(d, 7.0);
    EXPECT_FALSE(chain.hasValue_Length());
}

TEST(Labels, ByElementType) {
    struct Case {
        // Types without a label, unknown numbers such as -1 among them, give an empty text and not
        // a null pointer.
        LandXMLElemType type;
        const wchar_t* label;
    } cases[] = {{12, L"chain"}, {17, L"spiral"}, {18, L"curve"}, {19, L"line"}, {21, L""}, {71, L""}, {-1, L""}};
    for (const Case& k : cases) EXPECT_EQ(std::wstring(getLabel(k.type)), k.label) << k.type;
    Line line(nullptr);
    EXPECT_EQ(std::wstring(getLabel(&line)), L"line");
    // The cast selects the overload taking an element, which answers a null element with an empty
    // text.
    EXPECT_EQ(std::wstring(getLabel(static_cast<const Object*>(nullptr))), L"");
}

}  // namespace
