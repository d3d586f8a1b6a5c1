// Header and reference elements: Application's XML, and the members,
// ownership and defaults of source data, stake list, automap entry and DXF
// layer.
#include <gtest/gtest.h>

#include "XmlCapture.h"
#include "compute/FeatureControl.h"
#include "model/HeaderElements.h"

namespace {

std::string Written(Object& e) {
    return CaptureXml([&](FStream& out) { e.toXml(out); });
}

TEST(Application, WritesAttributesThatHaveAValueInOrder) {
    Application app;
    EXPECT_EQ(app.getType(), 71);
    EXPECT_EQ(app.getParent(), nullptr);
    // Without values the element is still written, as an empty pair of tags.
    EXPECT_EQ(Written(app), "<Application></Application>");

    // The setters run in a different order from the output below: timeStamp is set first and
    // written last, so the order comes from the writer.
    app.setTimeStamp(L"2026-12-12T02:00:00");
    app.setManufacturerURL(L"https://example.org/?a=1&b=2");
    // An empty string counts as a value and is written as version="", unlike an attribute that was
    // not set.
    app.setVersion(L"");
    app.setManufacturer(L"Kestrova");
    app.setDesc(L"Field data collection");
    app.setName(L"Kestrova");
    EXPECT_EQ(Written(app),
              "<Application name=\"Kestrova\" desc=\"Field data collection\" manufacturer=\"Kestrova\" "
              "version=\"\" manufacturerURL=\"https://example.org/?a=1&amp;b=2\" "
              "timeStamp=\"2026-12-12T02:00:00\"></Application>");

    // Resetting stops the attribute from being written, yet the getter goes on returning the old
    // text.
    app.resetValue_Desc();
    app.resetValue_TimeStamp();
    app.resetValue_ManufacturerURL();
    EXPECT_EQ(app.getDesc(), CString(L"Field data collection"));
    EXPECT_EQ(Written(app), "<Application name=\"Kestrova\" manufacturer=\"Kestrova\" version=\"\"></Application>");
}

TEST(HeaderElements, Defaults) {
    Object parent(nullptr);
    SourceData source(&parent);
    EXPECT_EQ(source.getType(), 11);
    EXPECT_EQ(source.getParent(), &parent);
    EXPECT_EQ(source.loadAny(), 0x805);
    EXPECT_EQ(Written(source), "");

    StakingList stake(&parent);
    EXPECT_EQ(stake.getType(), 71);
    EXPECT_EQ(stake.GetCount(), 0);
    EXPECT_EQ(stake.GetNextStakeOrder(), 1);
    // The copy takes over the parent as well, and its stake order also begins at 1.
    StakingList copy(stake);
    EXPECT_EQ(copy.GetNextStakeOrder(), 1);
    EXPECT_EQ(copy.getParent(), &parent);

    DXFObject dxf(&parent);
    EXPECT_EQ(dxf.getType(), 61);
    EXPECT_EQ(dxf.isVisible(), 1);
    EXPECT_EQ(dxf.getParent(), &parent);
    dxf.setFile(L"/data/site.dxf");
    dxf.setName(L"Site");
    EXPECT_EQ(dxf.getFile(), CString(L"/data/site.dxf"));
    EXPECT_EQ(dxf.getName(), CString(L"Site"));
    // File and name are set by now, and the layer still writes no XML.
    EXPECT_EQ(Written(dxf), "");
}

TEST(AutomapObject, NameComesFromItsFeatureAndTheFeatureIsOwned) {
    AutomapObject entry;
    EXPECT_EQ(entry.getType(), 64);
    EXPECT_TRUE(entry.isVisible());
    EXPECT_TRUE(entry.isLoadedCache());
    // Without a feature the name is empty, not a crash.
    EXPECT_EQ(entry.getName(), CString());
    // The entry keeps no name of its own, so with no feature to hold it this text goes nowhere.
    entry.setName(L"EP");
    EXPECT_EQ(entry.getName(), CString());

    auto* first = new FeatureControl;
    first->code = L"EP";
    // From here the entry owns the feature; the test must not delete it.
    entry.setFeature(first);
    EXPECT_EQ(entry.getName(), CString(L"EP"));
    entry.setFeature(first);  // the same entry is kept, not freed
    EXPECT_EQ(entry.getFeature(), first);
    auto* second = new FeatureControl;
    second->code = L"TOE";
    entry.setFeature(second);  // the first is deleted (the sanitizers check)
    EXPECT_EQ(entry.getName(), CString(L"TOE"));
    // The second goes with the entry.
}

}  // namespace
