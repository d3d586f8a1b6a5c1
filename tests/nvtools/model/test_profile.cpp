/*
 * Checks the vertical alignment elements, the design profile that holds them and the surface
 * profile, by feeding them attributes and text directly and comparing getters and written XML. No
 * parser is involved: attribute lists are built by hand in expat's layout, and OnStartElement
 * comes before OnEndElement as in a real read. Station and elevation form a pair in the element
 * text, and an unset one is reported as kUnset. The profile tests then cover how elements are
 * listed, copied and left out.
 */
#include <gtest/gtest.h>

#include <string>

#include "XmlCapture.h"
#include "model/CircCurve.h"
#include "model/EnumTypes.h"
#include "model/PntList2D.h"
#include "model/ProfAlign.h"
#include "model/ProfSurf.h"
#include "model/Spiral.h"

namespace {

// Returned by the station and elevation getters when there is no value, and compared exactly
// because it is a marker and not a result.
constexpr double kUnset = -99999999.0;

std::string Xml(Object& e) {
    return CaptureXml([&](FStream& out) { e.toXml(out); });
}

// Both numbers must be finite or neither is taken, so "1000 nan" leaves the station unset as well.
// Blanks and line breaks around the numbers do not matter.
TEST(VerticalElements, ReadStationAndElevationFromTheText) {
    const struct {
        const wchar_t* text;
        double station, elevation;
    } cases[] = {
        {L"1000 125.5", 1000, 125.5},
        {L"\n  1000.25\n  125.5\n", 1000.25, 125.5},
        {L"1000", kUnset, kUnset},
        {L"abc 125.5", kUnset, kUnset},
        {L"1000 nan", kUnset, kUnset},
        {L"", kUnset, kUnset},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        PVI pvi(nullptr);
        pvi.OnEndElement(c.text);
        EXPECT_EQ(pvi.getStation(), c.station);
        EXPECT_EQ(pvi.getElevation(), c.elevation);
        // The other two curve classes get the same text, with one value checked on each, so all
        // three are held to the same reading rule.
        ParaCurve para(nullptr);
        para.OnEndElement(c.text);
        EXPECT_EQ(para.getStation(), c.station);
        UnsymParaCurve unsym(nullptr);
        unsym.OnEndElement(c.text);
        EXPECT_EQ(unsym.getElevation(), c.elevation);
    }
    PVI pvi(nullptr);
    // Null text is accepted and handled like empty text.
    pvi.OnEndElement(nullptr);
    EXPECT_EQ(pvi.getStation(), kUnset);
}

TEST(VerticalElements, ReadAndWriteBack) {
    // The upper-case name is still recognised and is written back as desc.
    const XML_Char* pviAtts[] = {"DESC", "grade break", nullptr};
    PVI pvi(nullptr);
    pvi.OnStartElement(pviAtts);
    pvi.OnEndElement(L"1000 125.5");
    EXPECT_EQ(Xml(pvi), "<PVI desc=\"grade break\">1000.00000000 125.50000000</PVI>");

    const XML_Char* paraAtts[] = {"length", "120", "desc", "sag", nullptr};
    ParaCurve para(nullptr);
    para.OnStartElement(paraAtts);
    para.OnEndElement(L"1500 118.25");
    const std::string paraXml = Xml(para);
    EXPECT_EQ(paraXml, "<ParaCurve length=\"120.00000000\" desc=\"sag\">1500.00000000 118.25000000</ParaCurve>");

    // "x" is no number, so lengthOut gets no value and is left out of the output, while lengthIn
    // beside it is kept.
    const XML_Char* unsymAtts[] = {"lengthIn", "60", "lengthOut", "x", nullptr};
    UnsymParaCurve unsym(nullptr);
    unsym.OnStartElement(unsymAtts);
    EXPECT_TRUE(unsym.hasValue_LengthIn());
    EXPECT_FALSE(unsym.hasValue_LengthOut());
    unsym.OnEndElement(L"2000");  // one number: station and elevation stay unset
    EXPECT_EQ(Xml(unsym), "<UnsymParaCurve lengthIn=\"60.00000000\"></UnsymParaCurve>");

    // Elevation only: no leading blank.
    PVI onlyZ(nullptr);
    onlyZ.setElevation(5);
    EXPECT_EQ(Xml(onlyZ), "<PVI>5.00000000</PVI>");

    // What was written reads back the same.
    const XML_Char* again[] = {"length", "120.00000000", "desc", "sag", nullptr};
    ParaCurve back(nullptr);
    back.OnStartElement(again);
    back.OnEndElement(L"1500.00000000 118.25000000");
    EXPECT_EQ(Xml(back), paraXml);
}

TEST(VerticalElements, CopyingUnsymmetricCurveSetsBothLengths) {
    UnsymParaCurve source(nullptr);
    source.setStation(10);
    source.setElevation(20);
    UnsymParaCurve copy(nullptr);
    // Neither length was set on the source, yet the copy has a value for both, and they are
    // written as 0.
    copy.Copy(&source);
    EXPECT_EQ(Xml(copy), "<UnsymParaCurve lengthIn=\"0.00000000\" lengthOut=\"0.00000000\">10.00000000 20.00000000"
                         "</UnsymParaCurve>");
    ParaCurve para(nullptr);
    ParaCurve paraCopy(nullptr);
    // A ParaCurve behaves differently: a length the source lacks stays unset in the copy.
    paraCopy.Copy(&para);
    EXPECT_FALSE(paraCopy.hasValue_Length());
}

TEST(ProfAlignTest, StationElevationAndRange) {
    // The elements name the profile as their parent but are not added to its list. GetStation and
    // GetElev look just at the element passed in.
    ProfAlign profile(nullptr);
    PVI pvi(&profile);
    pvi.setStation(100), pvi.setElevation(10);
    ParaCurve para(&profile);
    para.setStation(200), para.setElevation(20);
    UnsymParaCurve unsym(&profile);
    unsym.setStation(300), unsym.setElevation(30);
    CircCurve circ(&profile);
    circ.setStation(400), circ.setElevation(40);
    // A spiral and a plain Object have no station or elevation to offer, so they get the unset
    // marker, as does null.
    Spiral spiral(nullptr);
    Object other(nullptr);
    const struct {
        const Object* e;
        double station, elevation;
    } cases[] = {{&pvi, 100, 10},       {&para, 200, 20},      {&unsym, 300, 30}, {&circ, 400, 40},
                 {&spiral, kUnset, kUnset}, {&other, kUnset, kUnset}, {nullptr, kUnset, kUnset}};
    for (const auto& c : cases) {
        EXPECT_EQ(profile.GetStation(c.e), c.station);
        EXPECT_EQ(profile.GetElev(c.e), c.elevation);
    }
    PVI unset(&profile);
    EXPECT_EQ(profile.GetStation(&unset), kUnset);

    // The arguments are the station, the start and the length. The start belongs to the range and
    // the end does not: with 100 and 50, station 149.999 is inside and 150 is outside.
    EXPECT_EQ(profile.IsInRange(100, 100, 50), 1);
    EXPECT_EQ(profile.IsInRange(149.999, 100, 50), 1);
    EXPECT_EQ(profile.IsInRange(150, 100, 50), 0);
    EXPECT_EQ(profile.IsInRange(99.999, 100, 50), 0);
}

TEST(ProfAlignTest, ReadCopyAndWrite) {
    const XML_Char* atts[] = {"name", "FG", "desc", "finished grade", "state", "Proposed", nullptr};
    ProfAlign profile(nullptr);
    profile.OnStartElement(atts);
    EXPECT_TRUE(profile.hasValue_Name());
    EXPECT_FALSE(profile.hasValue_State());  // state words are exact
    EXPECT_EQ(profile.getVertExaggeration(), 1.0);
    // A profile has no text of its own, so what is passed here must not appear in the output
    // below.
    profile.OnEndElement(L"ignored");

    // As the reader builds it: elements with the profile as parent.
    const wchar_t* texts[] = {L"0 100", L"250 105", L"400 101", L"600 104"};
    auto* p0 = new PVI(&profile);
    p0->OnEndElement(texts[0]);
    auto* para = new ParaCurve(&profile);
    para->setLength(100);
    para->OnEndElement(texts[1]);
    auto* circ = new CircCurve(&profile);
    circ->setStation(400), circ->setElevation(101);
    auto* unsym = new UnsymParaCurve(&profile);
    unsym->setLengthIn(40), unsym->setLengthOut(60);
    unsym->OnEndElement(texts[3]);
    // The output follows the order of this list. Nothing sorts the elements by station.
    profile.PVIElements().AddTail(p0);
    profile.PVIElements().AddTail(para);
    profile.PVIElements().AddTail(circ);
    profile.PVIElements().AddTail(unsym);
    profile.Feature();  // features are not written

    const std::string xml = Xml(profile);
    // rfind with position 0 tests whether the string starts with this prefix. The rest of the
    // CircCurve element is left unchecked.
    EXPECT_EQ(xml.rfind("<ProfAlign name=\"FG\" desc=\"finished grade\"><PVI>0.00000000 100.00000000</PVI>"
                        "<ParaCurve length=\"100.00000000\">250.00000000 105.00000000</ParaCurve><CircCurve",
                        0),
              0u)
        << xml;

    ProfAlign copy(nullptr);
    // Gives the copy an element beforehand, to show that Copy replaces the list and does not
    // append to it.
    copy.PVIElements().AddTail(new PVI(&copy));
    copy.Copy(&profile);
    // The circular curve at station 400 is written by the source but is not carried over by Copy,
    // so the elements at 0, 250 and 600 remain.
    EXPECT_EQ(Xml(copy), "<ProfAlign name=\"FG\" desc=\"finished grade\"><PVI>0.00000000 100.00000000</PVI>"
                         "<ParaCurve length=\"100.00000000\">250.00000000 105.00000000</ParaCurve>"
                         "<UnsymParaCurve lengthIn=\"40.00000000\" lengthOut=\"60.00000000\">600.00000000 "
                         "104.00000000</UnsymParaCurve></ProfAlign>");
}

TEST(ProfSurfTest, ReadEndAndWrite) {
    ProfSurf surf(nullptr);
    const XML_Char* atts[] = {"name", "EG", "state", "existing", nullptr};
    surf.OnStartElement(atts);
    EXPECT_EQ(surf.getName(), CString(L"EG"));
    auto* list = new PntList2D(&surf);
    // Two pairs of station and elevation. The line break is treated as a blank, and the four
    // numbers are written back on one line.
    list->OnEndElement(L"0 100\n50 101.5");
    surf.getPntList2D().AddTail(list);
    // The end of the element is what marks both the cache and the NDC as loaded, and it does so
    // after the point list has been added.
    surf.OnEndElement();
    EXPECT_TRUE(surf.isLoadedCache());
    EXPECT_TRUE(surf.isLoadedNDC());
    EXPECT_EQ(Xml(surf), "<ProfSurf name=\"EG\" state=\"existing\"><PntList2D>0.00000000 100.00000000 "
                         "50.00000000 101.50000000</PntList2D></ProfSurf>");
    ProfSurf quiet(nullptr);
    // With the load flag at 0, the same call leaves both marks unset.
    quiet.setLoadFlag(0);
    quiet.OnEndElement();
    EXPECT_FALSE(quiet.isLoadedCache());
    EXPECT_FALSE(quiet.isLoadedNDC());
}

}  // namespace
