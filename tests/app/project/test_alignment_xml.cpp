// What the alignment classes write into the job file and read from it: the
// group, the alignment with its children in order, profiles, grade models and
// source data; and the heads-up texts that show their stations.
#include <gtest/gtest.h>

#include "../../nvtools/model/XmlCapture.h"
#include "../../nvtools/support/TestApp.h"
#include "../coordsys/CoordsysResources.h"
#include "AlignmentFixture.h"
#include "app/project/ChainKV.h"
#include "app/project/CrossSectsKV.h"
#include "app/project/GradeModelKV.h"
#include "app/project/ProfAlignKV.h"
#include "app/project/SourceDataKV.h"
#include "app/project/ZonesKV.h"

using namespace fixture;

namespace {

// Builds elements in memory, has their toXml write through CaptureXml into a string, and compares
// that string with the expected markup. Xml is the way in for the writing tests; the reading check
// goes the other way and hands an attribute array to OnStartElement. Small elements are compared
// whole, while larger ones are searched for pieces, with the full text printed on failure. The
// heads-up test instead fills a CString through getHUDInfo and looks for the station in it.
std::string Xml(Object& e)
{
    return CaptureXml([&](FStream& out) { e.toXml(out); });
}

}  // namespace

class AlignmentXml : public WithTestApp {};

TEST_F(AlignmentXml, GroupStateWrittenOnlyWhenSetAndReadOnlyWhenKnown)
{
    Alignments group(nullptr);
    group.setName(L"Roads");
    EXPECT_EQ(Xml(group), "<Alignments name=\"Roads\"></Alignments>");
    group.setState(EnumStateType::parseString(L"proposed"));
    EXPECT_EQ(Xml(group), "<Alignments name=\"Roads\" state=\"proposed\"></Alignments>");

    Alignments read(nullptr);
    read.setLoadFlag(0);  // not shown: no segment to make
    // Names and values alternate and a nullptr ends the array. The upper-case NAME must still set
    // the name, while "someday" is no state the program knows and must leave the state unset.
    const XML_Char* atts[] = {"NAME", "Main", "state", "someday", nullptr};
    read.OnStartElement(atts);
    EXPECT_EQ(read.getName(), CString(L"Main"));
    EXPECT_FALSE(read.hasValue_State());
}

TEST_F(AlignmentXml, AlignmentWithItsChildrenInOrder)
{
    Built a(0.0);
    a.alignment.setName(L"CL");
    a.alignment.setLength(100.0);
    a.alignment.setStaStart(0.0);
    a.alignment.setDesc(L"centre");
    a.AddLine(Pnt(0, 0, 0), Pnt(0, 100, 0));
    auto* profile = new Profile(&a.alignment.getProfiles());
    profile->setName(L"P");
    a.alignment.getProfiles().SetAt(L"P", profile);
    auto* section = new CrossSectKV(&a.alignment.getCrossSects());
    section->setSta(10.0);
    a.alignment.getCrossSects().getSections().AddTail(section);
    const std::string xml = Xml(a.alignment);
    // Searching backwards from position 0 can match only at the very start, so this tests that the
    // text begins with the tag and its attributes in this order.
    EXPECT_EQ(xml.rfind("<Alignment name=\"CL\" length=\"100.00000000\" staStart=\"0.00000000\" desc=\"centre\">", 0),
              0u)
        << xml;
    const auto geometry = xml.find("<CoordGeom"), prof = xml.find("<Profile name=\"P\">"),
               sections = xml.find("<CrossSects>");
    // These must stop the test, because npos is the largest value: a missing profile would
    // otherwise pass the order check as coming after the geometry.
    ASSERT_NE(geometry, std::string::npos) << xml;
    ASSERT_NE(prof, std::string::npos) << xml;
    ASSERT_NE(sections, std::string::npos) << xml;
    EXPECT_LT(geometry, prof);
    EXPECT_LT(prof, sections);
    // The closing tag is 12 characters long, so nothing may follow it.
    EXPECT_EQ(xml.substr(xml.size() - 12), "</Alignment>");
}

TEST_F(AlignmentXml, GradeModelsAndSurfaces)
{
    GradeModelKV model(nullptr);
    model.setName(L"GM");
    auto* surface = new GradeSurfaceKV(nullptr);
    surface->setAlignmentRef(L"CL");
    surface->setSurfaceType(EnumZoneSurfaceType::finalSurface);
    surface->setName(L"FS");
    model.getGradeSurfaces().SetAt(L"FS", surface);
    const std::string xml = Xml(model);
    EXPECT_NE(xml.find("<GradeModel name=\"GM\"><GradeSurface alignmentRef=\"CL\" surfaceType=\"finalSurface\" "
                       "name=\"FS\">"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("</GradeSurface></GradeModel>"), std::string::npos) << xml;
}

TEST_F(AlignmentXml, SourceDataWritesItselfOnlyAndNumbersItsSegments)
{
    SourceDataKV first(nullptr), second(nullptr);
    // Numbers run on by one from object to object, so no other SourceDataKV may be created between
    // these two.
    EXPECT_EQ(second.Number(), first.Number() + 1);
    first.BreakLines().SetAt(L"B1", new ChainKV(&first));
    EXPECT_EQ(Xml(first), "<SourceData></SourceData>");
    EXPECT_EQ(first.SegmentName().ToUtf8(), "SourceData" + std::to_string(first.Number()));
    // The flag marks the cache as loaded, so that CacheUnload has something to unload and its
    // clearing of the flag can be seen.
    first.setLoadFlag(static_cast<int>(Object::kIsLoadedCache));
    first.CacheUnload();
    EXPECT_TRUE(first.BreakLines().IsEmpty());
    EXPECT_EQ(first.isLoadedCache(), 0);
}

TEST_F(AlignmentXml, HeadsUpTextsShowStations)
{
    CrossSectKV section(nullptr);
    section.setSta(12.5);
    CString text;
    section.getHUDInfo(text);
    EXPECT_NE(text.ToUtf8().find("0+12.50"), std::string::npos) << text.ToUtf8();
    PVIKV pvi(nullptr);
    pvi.setStation(1234.5);
    // Emptied before each call, so that a match can come only from the element asked last.
    text.Empty();
    pvi.getHUDInfo(text);
    EXPECT_NE(text.ToUtf8().find("12+34.50"), std::string::npos) << text.ToUtf8();
    Built a(1000.0);
    a.alignment.setName(L"CL");
    a.alignment.setLength(250.0);
    text.Empty();
    a.alignment.getHUDInfo(text);
    EXPECT_NE(text.ToUtf8().find("CL"), std::string::npos) << text.ToUtf8();
    // The end station is the start plus the length: 1000 + 250 = 1250, shown as 12+50.00.
    EXPECT_NE(text.ToUtf8().find("12+50.00"), std::string::npos) << text.ToUtf8();
}
