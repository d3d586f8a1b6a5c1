// The point group: attributes with their own flags, its features, and the
// members through which the program binds it to a table.
#include <gtest/gtest.h>

#include "model/CgPoints.h"
#include "model/EnumTypes.h"
#include "model/LXFeature.h"

namespace {

// The program's group, which binds the table.
class Group : public CgPoints {
public:
    explicit Group(Object* parent) : CgPoints(parent) {}
    // These two read protected members, so the test can check what the constructor put there.
    int tableOpen() const { return m_tableOpen; }
    int autoFlush() const { return m_autoFlush; }
    // Sets the path and its flag together, since has_Database() and getDatabase() are each checked
    // after it.
    void bind(const CString& path) {
        m_database = path;
        m_hasDatabase = 1;
        m_tableOpen = 1;
    }
};

// A feature that counts its destruction.
class CountedFeature : public LXFeature {
public:
    CountedFeature(Object* parent, int& deaths) : LXFeature(parent), m_deaths(deaths) {}
    ~CountedFeature() override { ++m_deaths; }

private:
    // Refers to the test's counter, which has to outlive the feature because the destructor writes
    // to it.
    int& m_deaths;
};

TEST(CgPoints, NewGroup) {
    Object doc(nullptr);
    Group g(&doc);
    EXPECT_EQ(g.getParent(), &doc);
    EXPECT_EQ(g.getType(), 7);
    EXPECT_EQ(g.loadAny(), 0x805);
    EXPECT_TRUE(g.Feature().IsEmpty());
    EXPECT_EQ(g.getCount(), 0);
    EXPECT_EQ(g.autoFlush(), 1);
    EXPECT_EQ(g.tableOpen(), 0);
    EXPECT_FALSE(g.has_Database());
    EXPECT_EQ(g.getDatabase(), CString());
    EXPECT_EQ(g.getFigures(), nullptr);
    EXPECT_FALSE(g.hasValue_Name() || g.hasValue_Desc() || g.hasValue_State() || g.hasValue_Code() ||
                 g.hasValue_ZoneNumber() || g.hasValue_DTMAttribute());

    g.bind(L"/data/jobs/bridge.dbf");
    EXPECT_TRUE(g.has_Database());
    EXPECT_EQ(g.getDatabase(), CString(L"/data/jobs/bridge.dbf"));
    // Only the address matters: it is stored and compared, not used as a CFigures. As doc is on
    // the stack, the group must not delete what setFigures gives it.
    auto* figures = reinterpret_cast<CFigures*>(&doc);
    g.setFigures(figures);
    EXPECT_EQ(g.getFigures(), figures);
    g.setCount(12);
    EXPECT_EQ(g.getCount(), 12);
}

TEST(CgPoints, AttributesKeepTheirFlags) {
    CgPoints g(nullptr);
    g.setZoneNumber(0);  // unlike a point's, a group's zone 0 is a value
    EXPECT_TRUE(g.hasValue_ZoneNumber());
    // An empty name is still a value: the flag follows the call, not the text.
    g.setName(L"");
    EXPECT_TRUE(g.hasValue_Name());
    g.setName(L"Control");
    // Clears only the flag; the text stays and getName() still returns it. The description behaves
    // the same way below.
    g.resetValue_Name();
    EXPECT_FALSE(g.hasValue_Name());
    EXPECT_EQ(g.getName(), CString(L"Control"));
    g.setState(EnumStateType::proposed);
    g.setDTMAttribute(EnumDTMAttributeType::breakvoid);
    g.setCode(L"CP");
    g.setDesc(L"Control points");
    EXPECT_EQ(g.getState(), EnumStateType::proposed);
    EXPECT_EQ(g.getDTMAttribute(), EnumDTMAttributeType::breakvoid);
    EXPECT_EQ(g.getCode(), CString(L"CP"));
    g.resetValue_Desc();
    EXPECT_EQ(g.getDesc(), CString(L"Control points"));
}

TEST(CgPoints, DeletingAGroupDeletesItsFeatures) {
    int deaths = 0;
    {
        CgPoints g(nullptr);
        g.Feature().AddTail(new CountedFeature(&g, deaths));
        // A null entry in the list must not upset the group's destructor, which still has to reach
        // the feature after it for the count to be 2.
        g.Feature().AddTail(nullptr);
        g.Feature().AddTail(new CountedFeature(&g, deaths));
    }
    EXPECT_EQ(deaths, 2);
}

}  // namespace
