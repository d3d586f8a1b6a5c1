/*
 * Pins down what Object gives to the elements built on it: defaults, flag bits, copying, attribute
 * lookup, HUD text and its segment in the graphics database. An element gets a segment only inside
 * its parent's, so the graphics tests first give the parent a live key with setNDCkey and then
 * call CreateNDCSegment. The setters for single parts change flags in the element alone;
 * UpdateVisibility, setVisible and resetVisible carry them to the database. That database is
 * shared by the whole process, so the ObjectGraphics fixture empties it around each test and reads
 * its call log.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "XmlCapture.h"
#include "model/Object.h"
#include "nvgraphics/GraphicsDatabase.h"
#include "ui/CSvPnts_KVBase.h"

namespace {

using nvgraphics::CallKind;
using nvgraphics::GraphicsDatabase;

TEST(Object, NewElementDefaults) {
    Object parent(nullptr);
    Object e(&parent);
    EXPECT_EQ(e.getType(), 71);
    EXPECT_EQ(e.loadAny(), 0x805);
    EXPECT_EQ(e.isDirty(), 0);
    EXPECT_EQ(e.getNDCkey(), 0);
    EXPECT_EQ(e.getCurrent(), nullptr);
    EXPECT_EQ(e.getParent(), &parent);
    EXPECT_EQ(e.isVisible(), 1);
    EXPECT_NE(e.loadNDC(), 0);
    EXPECT_NE(e.loadCache(), 0);
    for (int v : {e.facesVisible(), e.linesVisible(), e.edgesVisible(), e.markersVisible(), e.textVisible()})
        EXPECT_EQ(v, 0);
    EXPECT_EQ(e.IsValid(), 1);
    EXPECT_EQ(e.OnGridClick(nullptr, 1, 2), 0);
    // There is nothing to check but that the call returns, even with a null argument and a
    // negative number.
    e.InputCallback(1, nullptr, -1, 2);
    EXPECT_EQ(CaptureXml([&](FStream& out) { e.toXml(out); }), "");
}

TEST(Object, FlagOperations) {
    Object e(nullptr);
    // The resets of the state bits invert, those of the parts clear.
    e.resetSelected();
    EXPECT_NE(e.isSelected(), 0);
    e.resetSelected();
    EXPECT_EQ(e.isSelected(), 0);
    e.resetFacesVisible();
    EXPECT_EQ(e.facesVisible(), 0);
    e.setFacesVisible();
    e.setTextVisible();
    // Clears the faces bit alone; the text bit set just before must survive.
    e.resetFacesVisible();
    EXPECT_EQ(e.facesVisible(), 0);
    EXPECT_EQ(e.textVisible(), 1);

    // Starting from 0 shows exactly which bits CacheLoad adds, namely 0x5.
    e.setLoadFlag(0);
    e.CacheLoad();
    EXPECT_EQ(e.loadAny(), 0x5);
    e.setCache();
    EXPECT_NE(e.isLoadedCache(), 0);
    e.CacheUnload();
    EXPECT_EQ(e.isLoadedCache(), 0);
    e.setNDC();
    EXPECT_NE(e.isLoadedNDC(), 0);
    e.resetNDC();
    EXPECT_EQ(e.isLoadedNDC(), 0);
    e.setLoadFlag(0x2 | 0x10 | 0x80);
    EXPECT_NE(e.loadDB(), 0);
    EXPECT_NE(e.isLoadedDB(), 0);
    EXPECT_NE(e.loadScan(), 0);
    // A new element is visible and nothing here hid it: setLoadFlag replaces the whole set of
    // flags, and visibility is lost with it.
    EXPECT_EQ(e.isVisible(), 0);

    e.markDirty();
    EXPECT_EQ(e.isDirty(), 1);
    e.resetDirty();
    EXPECT_EQ(e.isDirty(), 0);
}

TEST(Object, CopyTakesEveryField) {
    Object parent(nullptr), current(nullptr);
    Object a(&parent);
    a.setCurrent(&current);
    a.setType(49);
    a.setNDCkey(-17);
    a.setSelected();
    a.markDirty();
    // Copy construction and assignment must agree, so both go through the same checks below.
    Object b(a);
    Object c(nullptr);
    c = a;
    for (const Object* o : {&b, &c}) {
        EXPECT_EQ(o->getParent(), &parent);
        EXPECT_EQ(o->getCurrent(), &current);
        EXPECT_EQ(o->getType(), 49);
        // The key is copied too, so original and copy then refer to the same segment.
        EXPECT_EQ(o->getNDCkey(), -17);
        EXPECT_EQ(o->loadAny(), a.loadAny());
        EXPECT_EQ(o->isDirty(), 1);
    }
}

TEST(Object, XmlGetAttrMatchesNamesWithoutCase) {
    // Names and values alternate up to a null. "Name" and "name" both match, and the first one
    // wins, giving "A".
    const XML_Char* atts[] = {"Name", "A", "name", "B", "desc", "caf\xc3\xa9 & co", nullptr};
    CString v = L"unchanged";
    EXPECT_EQ(Object::xmlGetAttr(v, L"NAME", atts), 1);
    EXPECT_EQ(v, CString(L"A"));
    EXPECT_EQ(Object::xmlGetAttr(v, L"Desc", atts), 1);
    // The parser's UTF-8 arrives as wide text: the bytes c3 a9 become the single character U+00E9.
    EXPECT_EQ(v, CString(L"caf\u00e9 & co"));
    v = L"unchanged";
    EXPECT_EQ(Object::xmlGetAttr(v, L"code", atts), 0);
    // When nothing matches, the variable keeps its content, so a caller can put a default there
    // beforehand.
    EXPECT_EQ(v, CString(L"unchanged"));

    const XML_Char* empty[] = {nullptr};
    EXPECT_EQ(Object::xmlGetAttr(v, L"name", empty), 0);
    EXPECT_EQ(Object::xmlGetAttr(v, L"name", nullptr), 0);
    EXPECT_EQ(v, CString(L"unchanged"));
    // A list cut short after a name is not read past its end.
    const XML_Char* cut[] = {"other", nullptr, nullptr};
    EXPECT_EQ(Object::xmlGetAttr(v, L"name", cut), 0);
}

// An element that describes itself; its children have nothing to add.
class Described : public Object {
public:
    using Object::Object;
    void getHUDInfo(CString& info) override { info = L"alignment A1"; }
};

TEST(Object, HudTextComesFromTheNearestElementThatWritesIt) {
    Object root(nullptr);
    Described described(&root);
    Object child(&described);
    Object grandchild(&child);
    CString info = L"before";
    // The request climbs through child, which writes nothing either, and stops at the element that
    // overrides getHUDInfo.
    grandchild.getHUDInfo(info);
    EXPECT_EQ(info, CString(L"alignment A1"));
    info = L"before";
    // At the top there is no parent left to ask, and the text stays as it was.
    root.getHUDInfo(info);
    EXPECT_EQ(info, CString(L"before"));
}

// The process-wide graphics database with its call log, emptied per test.
class ObjectGraphics : public ::testing::Test {
protected:
    GraphicsDatabase& db = GraphicsDatabase::Default();

    void SetUp() override {
        db.Reset();
        db.EnableCallLog(true);
    }
    void TearDown() override {
        db.EnableCallLog(false);
        db.Reset();
    }
    // Makes a segment for use as a parent and clears the log, so that this set-up does not count
    // among the calls under test.
    nvgraphics::Key MakeSegment(const char* path) {
        nvgraphics::Key k = db.OpenSegment(path);
        db.CloseSegment();
        db.ClearCallLog();
        return k;
    }
    // Reduces the log to its visibility calls in order, leaving out the opening and closing of
    // segments around them.
    std::vector<std::string> VisibilityCalls() const {
        std::vector<std::string> out;
        for (const auto& c : db.CallLog()) {
            if (c.kind == CallKind::SetVisibility) out.push_back(c.text);
            if (c.kind == CallKind::UnSetVisibility) out.push_back("unset");
        }
        return out;
    }
};

TEST_F(ObjectGraphics, NoSegmentWithoutAParentSegment) {
    Object orphan(nullptr);
    orphan.CreateNDCSegment(L"x");
    Object parent(nullptr);
    // This parent exists but its key is still 0, which stops the child as surely as having no
    // parent does.
    Object child(&parent);
    child.CreateNDCSegment(L"x");
    EXPECT_TRUE(db.CallLog().empty());
    EXPECT_EQ(child.getNDCkey(), 0);
    EXPECT_EQ(child.facesVisible() + child.textVisible() + child.linesVisible() + child.markersVisible(), 0);

    // A parent whose segment has gone leaves nothing made elsewhere.
    nvgraphics::Key gone = MakeSegment("/model/gone");
    ASSERT_TRUE(db.DeleteByKey(gone));
    parent.setNDCkey(gone);
    // The root is held open on purpose: if the child went on after failing to open its parent, the
    // new segment would land here and change the count.
    db.OpenSegmentByKey(db.RootKey());
    std::size_t before = db.Subsegments(db.RootKey()).size();
    child.CreateNDCSegment(L"x");
    EXPECT_EQ(child.getNDCkey(), 0);
    EXPECT_EQ(db.Subsegments(db.RootKey()).size(), before);
    // Just the root opened above; the child neither left a segment open nor closed one it had not
    // opened.
    EXPECT_EQ(db.OpenDepth(), 1u);
    db.CloseSegment();
}

TEST_F(ObjectGraphics, SegmentIsMadeInsideTheParentsOne) {
    Object parent(nullptr);
    nvgraphics::Key pk = MakeSegment("/model/job");
    parent.setNDCkey(pk);
    Object a(&parent), b(&parent);
    a.CreateNDCSegment(L"unused name");
    // The name is not used, so null will do, and two nameless siblings still get separate
    // segments.
    b.CreateNDCSegment(nullptr);
    ASSERT_NE(a.getNDCkey(), 0);
    ASSERT_NE(b.getNDCkey(), 0);
    EXPECT_NE(a.getNDCkey(), b.getNDCkey());
    EXPECT_EQ(db.ParentOf(static_cast<nvgraphics::Key>(a.getNDCkey())), pk);
    EXPECT_EQ(db.NameOf(static_cast<nvgraphics::Key>(a.getNDCkey())), "");
    // Slot 0 of the segment's user data holds the element's address, which leads from a segment
    // back to its element.
    EXPECT_EQ(db.UserData(static_cast<nvgraphics::Key>(a.getNDCkey()), 0),
              std::optional<std::intptr_t>(reinterpret_cast<std::intptr_t>(&a)));
    EXPECT_EQ(db.OpenDepth(), 0u);
    // Making the segment turns on faces, text, lines and markers, four flags in all, and leaves
    // edges off.
    EXPECT_EQ(a.facesVisible() + a.textVisible() + a.linesVisible() + a.markersVisible(), 4);
    EXPECT_EQ(a.edgesVisible(), 0);
    // Having a segment is not the same as being loaded; that mark is set separately.
    EXPECT_EQ(a.isLoadedNDC(), 0);
    // Making the segment sets no visibility of its own.
    EXPECT_TRUE(VisibilityCalls().empty());
}

TEST_F(ObjectGraphics, VisibilityCallsInOrder) {
    Object parent(nullptr);
    parent.setNDCkey(MakeSegment("/model/job"));
    Object e(&parent);
    e.CreateNDCSegment(L"");
    const nvgraphics::Key key = static_cast<nvgraphics::Key>(e.getNDCkey());

    e.resetFacesVisible();
    e.resetTextVisible();
    e.resetMarkersVisible();
    db.ClearCallLog();
    // The old settings are removed first, then an "off" goes out for each part whose flag is
    // clear. Lines are still on and so do not appear; edges were off from the start.
    e.UpdateVisibility();
    EXPECT_EQ(VisibilityCalls(),
              (std::vector<std::string>{"unset", "faces=off", "edges=off", "text=off", "markers=off"}));
    ASSERT_FALSE(db.CallLog().empty());
    EXPECT_EQ(db.CallLog().front().kind, CallKind::OpenByKey);
    EXPECT_EQ(db.CallLog().front().key, key);
    EXPECT_EQ(db.CallLog().back().kind, CallKind::Close);
    auto eff = db.EffectiveVisibility(key);
    ASSERT_TRUE(eff);
    EXPECT_TRUE(eff->Shows(nvgraphics::Part::Lines));
    EXPECT_FALSE(eff->Shows(nvgraphics::Part::Faces));

    db.ClearCallLog();
    // Reaches the database at once, with a single "off" in place of the list of parts.
    e.resetVisible();
    EXPECT_EQ(e.isVisible(), 0);
    EXPECT_EQ(VisibilityCalls(), (std::vector<std::string>{"off"}));

    db.ClearCallLog();
    e.setFacesVisible();
    e.setTextVisible();
    e.setMarkersVisible();
    e.setEdgesVisible();
    // The four setters before this send nothing; setVisible brings the segment up to date. As no
    // part is off now, removing the old settings is the only call left.
    e.setVisible();
    EXPECT_EQ(VisibilityCalls(), (std::vector<std::string>{"unset"}));
    // With no settings of its own the segment takes its visibility from its parent.
    EXPECT_TRUE(db.OwnVisibility(key)->IsEmpty());
    EXPECT_EQ(db.OpenDepth(), 0u);
}

TEST_F(ObjectGraphics, FlagSettersAloneDoNotReachTheGraphics) {
    Object parent(nullptr);
    parent.setNDCkey(MakeSegment("/model/job"));
    Object e(&parent);
    e.CreateNDCSegment(L"");
    // Creating the segment made calls of its own, which must not count here.
    db.ClearCallLog();
    e.resetLinesVisible();
    e.setSelected();
    e.setEdgesVisible();
    EXPECT_TRUE(db.CallLog().empty());
    // Without a segment nothing is asked either.
    Object noSegment(nullptr);
    noSegment.setVisible();
    noSegment.resetVisible();
    EXPECT_TRUE(db.CallLog().empty());
}

TEST(SvPntsBase, IsAnElementWithoutParent) {
    CSvPnts_KVBase store;
    // Compiles only while the store derives publicly from Object.
    Object* asElement = &store;
    EXPECT_EQ(asElement->getParent(), nullptr);
    EXPECT_EQ(asElement->getType(), 71);
    // Looking up an id in an empty store gives null.
    EXPECT_EQ(store.IdLookup(5), nullptr);
    EXPECT_EQ(store.GetPntNames().GetMaxNameLen(), 32);
}

}  // namespace
