/*
 * Exercises how parcel and plan feature elements, and their groups, take in attributes and obtain
 * a graphics segment. Each test passes an expat-style attribute array, name and value in turn and
 * ended by a null, to OnStartElement, then looks at the value flags and the segment key. A key of
 * 0 means that no segment was made, which happens when the parent is null or the load flag is 0.
 * The elements captured as XML here write nothing.
 */
#include <gtest/gtest.h>

#include <string>

#include "XmlCapture.h"
#include "model/EnumTypes.h"
#include "model/Parcel.h"
#include "model/PlanFeature.h"
#include "model/PointType.h"
#include "nvgraphics/GraphicsDatabase.h"

namespace {

std::string Xml(Object& e) {
    return CaptureXml([&](FStream& out) { e.toXml(out); });
}

// A parent element with a segment of its own, so that children can make
// theirs.
struct ShownParent {
    Object element{nullptr};
    // The segment is closed again at once because only its key is needed, to mark the element as
    // having one. Tests declare this parent before its children, so it is destroyed after them.
    ShownParent() {
        nvgraphics::GraphicsDatabase& db = nvgraphics::GraphicsDatabase::Default();
        const nvgraphics::Key key = db.OpenSegment("/model/parcels-test");
        db.CloseSegment();
        element.setNDCkey(key);
    }
};

TEST(ParcelTest, ReadsOnlyNameAndDesc) {
    ShownParent parent;
    Parcel p(&parent.element);
    const XML_Char* atts[] = {"name", "Lot 7", "desc", "corner lot", "area", "1200.5", "owner", "A. Person",
                              "state", "existing", nullptr};
    // Area, owner and state are present in the array but must leave their flags unset.
    p.OnStartElement(atts);
    EXPECT_EQ(p.getName(), CString(L"Lot 7"));
    EXPECT_EQ(p.getDesc(), CString(L"corner lot"));
    EXPECT_FALSE(p.hasValue_Area());
    EXPECT_FALSE(p.hasValue_Owner());
    EXPECT_FALSE(p.hasValue_State());
    EXPECT_NE(p.getNDCkey(), 0);
    EXPECT_TRUE(p.isVisible());
    const long key = p.getNDCkey();
    p.OnStartElement(atts);  // a segment already made is kept
    EXPECT_EQ(p.getNDCkey(), key);
    EXPECT_EQ(Xml(p), "");

    p.setCenter(new Center());
    p.setClass(3);
    EXPECT_TRUE(p.hasValue_Class());
    // Unlike the plan feature's name, which reads back empty after a reset, the class number stays
    // 3 and only its flag is cleared.
    p.resetValue_Class();
    EXPECT_FALSE(p.hasValue_Class());
    EXPECT_EQ(p.getClass(), 3);
}

TEST(ParcelTest, GroupCreatesItsSegmentAfterReadingItsName) {
    ShownParent parent;
    Parcels group(&parent.element);
    EXPECT_EQ(group.loadAny(), 2053);
    const XML_Char* atts[] = {"name", "Subdivision", "state", "proposed", "desc", "phase 1", nullptr};
    group.OnStartElement(atts);
    EXPECT_EQ(group.getName(), CString(L"Subdivision"));
    EXPECT_EQ(group.getState(), EnumStateType::proposed);
    EXPECT_NE(group.getNDCkey(), 0);
    EXPECT_EQ(Xml(group), "");

    Parcels hidden(&parent.element);
    // The parent does have a segment, so the load flag alone keeps the key at 0. The unknown state
    // word is dropped without setting the flag.
    hidden.setLoadFlag(0);
    const XML_Char* bad[] = {"state", "sold", nullptr};
    hidden.OnStartElement(bad);
    EXPECT_FALSE(hidden.hasValue_State());
    EXPECT_EQ(hidden.getNDCkey(), 0);
}

TEST(PlanFeatureTest, ValuesAreTheirOwnFlags) {
    ShownParent parent;
    PlanFeature f(&parent.element);
    EXPECT_FALSE(f.hasValue_Name() || f.hasValue_Desc() || f.hasValue_State());
    const XML_Char* atts[] = {"name", "fence", nullptr};
    f.OnStartElement(atts);
    EXPECT_FALSE(f.hasValue_Name());  // no attributes are read
    EXPECT_NE(f.getNDCkey(), 0);
    f.OnEndElement();
    f.setState(EnumStateType::existing);
    EXPECT_TRUE(f.hasValue_State());
    // Storing 0 as the state counts as having none, so the flag turns false without a reset call.
    f.setState(0);
    EXPECT_FALSE(f.hasValue_State());
    f.setName(L"x");
    f.resetValue_Name();
    EXPECT_EQ(f.getName(), CString(L""));

    PlanFeatures group(nullptr);
    group.OnStartElement(atts);  // no parent segment: none made
    group.OnEndElement();
    EXPECT_EQ(group.getNDCkey(), 0);
    EXPECT_EQ(group.getType(), 71);
    EXPECT_EQ(Xml(group), "");
}

}  // namespace
