// The point store over a bound point table: storing with and without
// overwrite, the names it accepts and the errors it reports, walking the
// table's order, the nearest point, renaming and the figures that follow a
// rename or delete.
#include <gtest/gtest.h>

#include "../../nvtools/support/TempDir.h"
#include "../project/ProjectTestApp.h"
#include "app/figures/Figures.h"
#include "app/project/CgPointsKV.h"
#include "app/project/LXDocKV.h"
#include "app/rawdata/SvPnts.h"
#include "compute/Pnt.h"
#include "ui/CLoadStr.h"

namespace {

CString W(const std::string& s) { return CString::FromUtf8(s); }

// Builds a point in memory only; nothing reaches the table until it is passed to StorePoint. The
// description given here is what a stored point returns from getCode.
Pnt Field(const wchar_t* name, double n, double e, double z, const wchar_t* desc = L"")
{
    Pnt p;
    p.SetIdTxt(name);
    p.northing = n;
    p.easting = e;
    p.elevation = z;
    p.SetDesc(desc);
    return p;
}

// Each test gets a fixture of its own, so no point or pending error carries over in the store.
// Members are destroyed in reverse order: the store goes before the application and the folder
// that holds its table.
class PointStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.ok());
        app.points = &store;
        Bind();
    }
    // Puts a new, empty group over the same Job1.dbf and loads it. A second call in a test
    // therefore acts as reopening the project: whatever is found afterwards came from the table,
    // not from objects in memory. Look points up again after it instead of using earlier pointers.
    // A failed assertion here leaves only this helper, not the calling test.
    void Bind()
    {
        auto* group = new CgPointsKV(&TheLXDoc());
        store.SetPoints(group);
        TheLXDoc().SetActivePoints(group);
        ASSERT_EQ(group->OpenDatabase(W(dir.file("Job1.dbf"))), 1);
        group->LoadAllPoints();
    }
    void Store(const wchar_t* name, double n, double e, const wchar_t* desc = L"")
    {
        Pnt p = Field(name, n, e, 0.0, desc);
        ASSERT_EQ(store.StorePoint(&p, 1, 0, 0, 0, 0, 1, 0, 0, 1), 1);
    }

    TempDir dir;
    ProjectTestApp app;
    CSvPnts store;
};

TEST_F(PointStore, OverwriteRulesRoleAttributeAndGeometry)
{
    Pnt a = Field(L"1", 100.0, 200.0, 10.0, L"IP");
    // The 2 and 3 are the role and the DTM attribute, read back further down.
    ASSERT_EQ(store.StorePoint(&a, 1, 0, 2, 3, 0, 1, 0, 0, 1), 1);
    CgPointKV* p = store.FindPoint(L"1");
    ASSERT_NE(p, nullptr);
    // StorePoint writes the new key into the caller's point, and IdLookup leads from that key to
    // the same object.
    EXPECT_EQ(a.key, p->GetKey());
    EXPECT_EQ(store.IdLookup(a.key), p);

    // An existing name with overwrite 0 changes nothing, not even the
    // recent names.
    Pnt moved = Field(L"1", 1.0, 2.0, 3.0, L"MOVED");
    // Role 4 and attribute 1 differ from the stored 2 and 3, so a refused store that still changed
    // something would show.
    EXPECT_EQ(store.StorePoint(&moved, 0, 0, 4, 1, 0, 1, 0, 0, 1), 0);
    EXPECT_DOUBLE_EQ(p->getNorthing(), 100.0);
    EXPECT_EQ(p->getCode(), CString(L"IP"));
    EXPECT_EQ(p->getRole(), 2);
    EXPECT_EQ(store.GetRecentName(1), CString());

    // Overwriting with role and attribute 0 keeps the point's own.
    ASSERT_EQ(store.StorePoint(&moved, 1, 0, 0, 0, 0, 1, 0, 0, 1), 1);
    // Overwriting updates the existing object in place, so a pointer taken before the store still
    // refers to the point.
    EXPECT_EQ(store.FindPoint(L"1"), p);
    EXPECT_DOUBLE_EQ(p->getNorthing(), 1.0);
    EXPECT_EQ(p->getRole(), 2);
    EXPECT_EQ(p->getDTMAttribute(), 3);
    // The same name stored twice stands twice in the recent names.
    EXPECT_EQ(store.GetRecentName(0), CString(L"1"));
    EXPECT_EQ(store.GetRecentName(1), CString(L"1"));

    // The line command decides the geometry, whatever was passed.
    const struct {
        int geometry, command, expected;
    } cases[] = {{1, 2333, 2}, {1, 2334, 2}, {2, 2332, 1}, {2, 0, 1}};
    // G is overwritten in each round, so a row also has to replace what the last one left: after
    // 2334 gave 2, command 2332 must bring it back to 1 although 2 is passed.
    for (const auto& c : cases) {
        Pnt g = Field(L"G", 5.0, 5.0, 5.0);
        ASSERT_EQ(store.StorePoint(&g, 1, 0, 0, 0, 0, c.geometry, 0, c.command, 0), 1);
        EXPECT_EQ(store.FindPoint(L"G")->getPointGeometry(), c.expected) << c.command;
    }
    EXPECT_EQ(store.StorePoint(nullptr, 1, 0, 0, 0, 0, 1, 0, 0, 1), 0);
}

TEST_F(PointStore, NameValidationAndPendingErrorTexts)
{
    // 32 characters is the longest name accepted. Both names are all digits, so length alone
    // decides between them, even where only numbers are allowed.
    const CString longest(std::wstring(32, L'7').c_str());
    const CString tooLong(std::wstring(33, L'7').c_str());
    const struct {
        int alphanumeric;
        const wchar_t* name;
        int result, code;
    } cases[] = {
        {0, L"12", 1, 0},     {0, L"12A", 0, 17},       {0, tooLong, 0, 5}, {0, longest, 1, 0},
        {1, L"12A", 1, 0},    {1, L"A B-7", 1, 0},      {1, tooLong, 0, 5}, {1, L"", 0, 0},
    };
    // An empty name is the odd case: it is refused with code 0 and no text, so a caller cannot
    // take a missing error text to mean that the name was accepted.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        app.alphaNumeric = c.alphanumeric;
        EXPECT_EQ(store.ValidatePointName(c.name), c.result);
        CString message, detail, third;
        // Starting from -1 shows that GetErrorText sets the code to 0 itself when no error is
        // pending.
        int code = -1;
        EXPECT_EQ(store.GetErrorText(message, detail, third, &code), c.code != 0 ? 1 : 0);
        EXPECT_EQ(code, c.code);
        EXPECT_TRUE(third.IsEmpty());
        if (c.code == 5) {
            EXPECT_EQ(message, CString(CLoadStr(15084)));
            EXPECT_TRUE(detail.IsEmpty());
        } else if (c.code == 17) {
            EXPECT_EQ(message, CString(CLoadStr(15095)));
            EXPECT_EQ(detail, CString(L"\"12A\""));
        } else {
            EXPECT_TRUE(message.IsEmpty());
            EXPECT_TRUE(detail.IsEmpty());
        }
    }
    EXPECT_EQ(store.ValidatePointName(nullptr), 0);
    // Reading the error clears it.
    app.alphaNumeric = 0;
    store.ValidatePointName(L"X");
    CString m, d, t;
    EXPECT_EQ(store.GetErrorText(m, d, t), 1);
    EXPECT_EQ(store.GetErrorText(m, d, t), 0);
}

TEST_F(PointStore, TableOrderWalksAndNearestPoint)
{
    Store(L"10", 0.0, 0.0);
    Store(L"20", 10.0, 0.0);
    Store(L"30", 0.0, 10.0);
    ASSERT_NE(store.GetFirstPoint(), nullptr);
    ASSERT_NE(store.GetLastPoint(), nullptr);
    const CString first = store.GetFirstPoint()->getName();
    const CString last = store.GetLastPoint()->getName();
    EXPECT_NE(first, last);

    // From an empty name both directions start at the first point.
    Pnt walk;
    // The name in the passed point is the walk's only position: each call looks it up and fills in
    // the neighbour. That is why InitPnt is enough to start over.
    ASSERT_EQ(store.GetPreviousPoint(&walk), 1);
    EXPECT_EQ(walk.GetIdTxt(), first);
    walk.InitPnt();
    ASSERT_EQ(store.GetNextPoint(&walk), 1);
    EXPECT_EQ(walk.GetIdTxt(), first);
    std::vector<CString> order = {walk.GetIdTxt()};
    while (store.GetNextPoint(&walk)) {
        order.push_back(walk.GetIdTxt());
        EXPECT_EQ(walk.status, 1);
        // Ends the loop if the walk should ever run in a circle instead of stopping at the last
        // point.
        ASSERT_LE(order.size(), 3u);
    }
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order.back(), last);
    // At the last point there is no next; going back retraces the order.
    EXPECT_EQ(walk.GetIdTxt(), last);
    ASSERT_EQ(store.GetPreviousPoint(&walk), 1);
    EXPECT_EQ(walk.GetIdTxt(), order[1]);
    // A name that is not in the table gives no neighbour, and the caller's point keeps its name.
    Pnt unknown = Field(L"99", 0, 0, 0);
    EXPECT_EQ(store.GetNextPoint(&unknown), 0);
    EXPECT_EQ(unknown.GetIdTxt(), CString(L"99"));

    // Nearest in plan: all three lie as far from (5, 5), so the point met
    // first in table order wins; the excluded name, role filter and staked
    // points are passed over.
    CgPointKV* nearest = store.FindNearestPoint(5.0, 5.0, CString(), 0, 0);
    ASSERT_NE(nearest, nullptr);
    EXPECT_EQ(nearest->getName(), order[0]);
    EXPECT_EQ(store.FindNearestPoint(5.0, 5.0, order[0], 0, 0)->getName(), order[1]);
    // Role 3 makes this a staked point, lying exactly on the position searched. With the last
    // argument 1 it is skipped and 10, about 1.41 away, is found. Role filter 0 accepts any role;
    // 7 matches no point, which gives null.
    Pnt staked = Field(L"40", 1.0, 1.0, 0.0);
    ASSERT_EQ(store.StorePoint(&staked, 1, 0, 3, 0, 0, 1, 0, 0, 0), 1);
    EXPECT_EQ(store.FindNearestPoint(1.0, 1.0, CString(), 0, 0)->getName(), CString(L"40"));
    EXPECT_EQ(store.FindNearestPoint(1.0, 1.0, CString(), 0, 1)->getName(), CString(L"10"));
    EXPECT_EQ(store.FindNearestPoint(1.0, 1.0, CString(), 3, 0)->getName(), CString(L"40"));
    EXPECT_EQ(store.FindNearestPoint(1.0, 1.0, CString(), 7, 0), nullptr);

    // Looking up by name.
    EXPECT_EQ(store.LookupPoint(nullptr), nullptr);
    EXPECT_EQ(store.LookupPoint(L""), nullptr);
    EXPECT_EQ(store.LookupPoint(L"20"), store.FindPoint(L"20"));
    // This static call is given no store; Bind has made the same group the document's active one.
    EXPECT_EQ(CSvPnts::FindDocPoint(L"30"), store.FindPoint(L"30"));
    EXPECT_EQ(CSvPnts::FindDocPoint(L"31"), nullptr);
}

TEST_F(PointStore, RenameMovesTheRecordAndRefusesATakenName)
{
    Store(L"A", 1.0, 1.0, L"CP");
    Store(L"B", 2.0, 2.0);
    CgPointKV* a = store.FindPoint(L"A");
    // Both refusals come first: the new name is taken, then the old name does not exist. Point A
    // must still be the same object after them.
    EXPECT_EQ(store.RenamePoint(L"A", L"B"), 0);
    EXPECT_EQ(store.RenamePoint(L"Z", L"C"), 0);
    EXPECT_EQ(store.FindPoint(L"A"), a);

    ASSERT_EQ(store.RenamePoint(L"A", L"C"), 1);
    EXPECT_EQ(store.FindPoint(L"A"), nullptr);
    EXPECT_EQ(store.FindPoint(L"C"), a);
    EXPECT_EQ(a->getName(), CString(L"C"));
    // The table holds the new name: a reopened project has it.
    Bind();
    // Two points, not three: the rename changed the record and did not add one beside it. The code
    // CP shows that the rest of the record came along.
    EXPECT_EQ(store.GetPointCount(), 2);
    ASSERT_NE(store.FindPoint(L"C"), nullptr);
    EXPECT_EQ(store.FindPoint(L"C")->getCode(), CString(L"CP"));
    EXPECT_EQ(store.FindPoint(L"A"), nullptr);
}

TEST_F(PointStore, FiguresLoseADeletedPointAndFollowARenamedOne)
{
    // The coordinates come from the character code of the digit, so they differ for each point:
    // L'1' is 49, which gives northing 49 and easting 98.
    for (const wchar_t* name : {L"1", L"2", L"3", L"4"})
        Store(name, 1.0 * name[0], 2.0 * name[0]);
    auto stored = [&](const wchar_t* name) {
        Pnt p;
        store.ReadPoint(&p, name);
        return p;
    };
    {
    // The inner block ends this object before the figures are opened again below, so the second
    // one can only show what was written to the table.
    CFigures figures;
    ASSERT_EQ(figures.Open(&store), 1);
    Pnt p1 = stored(L"1"), p2 = stored(L"2"), p3 = stored(L"3"), p4 = stored(L"4");
    // A null figure starts a new one, and passing the returned figure appends to it. This gives
    // 1-2-3 as one line and 4 alone.
    FigInfo* line = figures.AddPoint(&p1, 2332, nullptr, nullptr, 0, 0);
    figures.AddPoint(&p2, 2332, nullptr, line, 0, 0);
    figures.AddPoint(&p3, 2332, nullptr, line, 0, 0);
    FigInfo* lone = figures.AddPoint(&p4, 2332, nullptr, nullptr, 0, 0);
    ASSERT_TRUE(line && lone);
    ASSERT_EQ(figures.GetFigureCount(), 2);

    // An end point takes its segment with it; a lone point its figure.
    figures.RemovePoint(L"1");
    figures.RemovePoint(L"4");
    ASSERT_EQ(figures.GetFigureCount(), 1);
    ASSERT_EQ(figures.CountNodes(line), 2);
    EXPECT_EQ(line->first->pnt.GetIdTxt(), CString(L"2"));
    EXPECT_EQ(line->first->next->pnt.GetIdTxt(), CString(L"3"));
    // Node 2 was in the middle and is now the head, so the links have to hold in both directions.
    EXPECT_EQ(line->first->next->prev, line->first);

    // Only the name changes in the node; its coordinates stay those of point 3.
    figures.RenamePoint(L"3", L"33", store.FindPoint(L"3"));
    EXPECT_EQ(line->first->next->pnt.GetIdTxt(), CString(L"33"));
    EXPECT_DOUBLE_EQ(line->first->next->pnt.northing, p3.northing);
    }

    // What the table holds: the figure comes back as it is now.
    ASSERT_EQ(store.RenamePoint(L"3", L"33"), 1);
    CFigures reopened;
    ASSERT_EQ(reopened.Open(&store), 1);
    ASSERT_EQ(reopened.GetFigureCount(), 1);
    FigInfo* back = reopened.GetFirstFigure();
    ASSERT_EQ(reopened.CountNodes(back), 2);
    EXPECT_EQ(back->first->pnt.GetIdTxt(), CString(L"2"));
    EXPECT_EQ(back->first->next->pnt.GetIdTxt(), CString(L"33"));
}

TEST_F(PointStore, DeleteWithoutASetupAsksNothing)
{
    Store(L"7", 1.0, 1.0);
    EXPECT_EQ(store.DeletePoint(nullptr, 1), 0);
    ASSERT_EQ(store.DeletePoint(store.FindPoint(L"7"), 1), 1);
    EXPECT_EQ(store.FindPoint(L"7"), nullptr);
    // Loading the table afresh shows that the record is gone there too, not just from the group in
    // memory.
    Bind();
    EXPECT_EQ(store.GetPointCount(), 0);
}

}  // namespace
