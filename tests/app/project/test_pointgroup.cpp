// The project's point group bound to its point table: create, store, reopen
// and load; records written in the table's own form and read back; the
// point store on top of it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../../nvtools/support/TempDir.h"
#include "ProjectTestApp.h"
#include "app/project/CgPointsKV.h"
#include "app/project/LXDocKV.h"
#include "app/rawdata/SvPnts.h"
#include "compute/Pnt.h"
#include "kits/CProgressWnd.h"
#include "ui/CLoadStr.h"

namespace {

CString W(const std::string& s) { return CString::FromUtf8(s); }

class PointGroup : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.ok());
        app.points = &store;
        path = W(dir.file("Job1.dbf"));
    }
    // A group bound to the table at path, held by the store.
    CgPointsKV* Bind()
    {
        auto* group = new CgPointsKV(&TheLXDoc());
        store.SetPoints(group);
        EXPECT_EQ(group->OpenDatabase(path), 1);
        return group;
    }
    Pnt Field(const wchar_t* name, double n, double e, double z, const wchar_t* desc)
    {
        Pnt p;
        p.SetIdTxt(name);
        p.northing = n;
        p.easting = e;
        p.elevation = z;
        p.SetDesc(desc);
        return p;
    }

    TempDir dir;
    ProjectTestApp app;
    CSvPnts store;
    CString path;
};

TEST_F(PointGroup, MissingTableIsCreatedAndPointsComeBackAfterReopen)
{
    ASSERT_FALSE(TempDir::exists(dir.file("Job1.dbf")));
    CgPointsKV* group = Bind();
    EXPECT_TRUE(TempDir::exists(dir.file("Job1.dbf")));
    EXPECT_EQ(group->LoadAllPoints(), 1);  // an empty table loads at once
    EXPECT_EQ(store.GetPointCount(), 0);

    Pnt a = Field(L"1", 1000.0, 2000.0, 50.25, L"IP");
    Pnt b = Field(L"BM7", 1010.5, 1990.125, UNSET_VALUE, L"FENCE");
    EXPECT_EQ(store.StorePoint(&a, 1, 0, 0, 0, 0, 1, 0, 0, 1), 1);
    EXPECT_EQ(store.StorePoint(&b, 1, 0, 0, 0, 0, 1, 0, 2333, 1), 1);
    EXPECT_NE(a.key, 0);
    EXPECT_EQ(store.IdLookup(a.key), store.FindPoint(L"1"));
    EXPECT_EQ(store.GetRecentName(0), CString(L"BM7"));
    EXPECT_EQ(store.GetRecentName(1), CString(L"1"));

    // A stored name with overwrite 0 is refused and nothing changes.
    Pnt moved = Field(L"1", 5.0, 5.0, 5.0, L"X");
    EXPECT_EQ(store.StorePoint(&moved, 0, 0, 0, 0, 0, 1, 0, 0, 1), 0);
    EXPECT_DOUBLE_EQ(store.FindPoint(L"1")->getNorthing(), 1000.0);

    // Reopen: a new group on the same file reads both points back.
    group = Bind();
    EXPECT_EQ(group->LoadAllPoints(), 1);
    ASSERT_EQ(store.GetPointCount(), 2);
    CgPointKV* p1 = store.FindPoint(L"1");
    CgPointKV* p2 = store.FindPoint(L"BM7");
    ASSERT_TRUE(p1 && p2);
    EXPECT_DOUBLE_EQ(p1->getNorthing(), 1000.0);
    EXPECT_DOUBLE_EQ(p1->getEasting(), 2000.0);
    EXPECT_DOUBLE_EQ(p1->getElevation(), 50.25);
    EXPECT_EQ(p1->getCode(), CString(L"IP"));
    EXPECT_EQ(p1->getPointGeometry(), 1);
    EXPECT_FALSE(p1->getTimeStamp().IsEmpty());
    // A blank elevation reads back unset; a line command 2333 stored a curve
    // point.
    EXPECT_DOUBLE_EQ(p2->getElevation(), UNSET_VALUE);
    EXPECT_EQ(p2->getPointGeometry(), 2);

    Pnt out;
    EXPECT_EQ(store.ReadPoint(&out, L"BM7"), 1);
    EXPECT_EQ(out.GetIdTxt(), CString(L"BM7"));
    EXPECT_EQ(out.GetDesc(), CString(L"FENCE"));
    EXPECT_DOUBLE_EQ(out.easting, 1990.125);
    EXPECT_EQ(store.ReadPoint(&out, L"nope"), 0);
    EXPECT_EQ(store.FindPoint(CString()), nullptr);
}

TEST_F(PointGroup, DeletedPointStaysGoneAndRewrittenPointKeepsOneRecord)
{
    Bind();
    Pnt a = Field(L"10", 1.0, 2.0, 3.0, L"A");
    Pnt b = Field(L"11", 4.0, 5.0, 6.0, L"B");
    ASSERT_EQ(store.StorePoint(&a, 1, 0, 0, 0, 0, 1, 0, 0, 0), 1);
    ASSERT_EQ(store.StorePoint(&b, 1, 0, 0, 0, 0, 1, 0, 0, 0), 1);
    Pnt again = Field(L"10", 7.0, 8.0, 9.0, L"C");
    ASSERT_EQ(store.StorePoint(&again, 1, 0, 0, 0, 0, 1, 0, 0, 0), 1);
    ASSERT_EQ(store.DeletePoint(store.FindPoint(L"11"), 0), 1);
    EXPECT_EQ(store.FindPoint(L"11"), nullptr);

    CgPointsKV* group = Bind();
    group->LoadAllPoints();
    EXPECT_EQ(store.GetPointCount(), 1);
    EXPECT_EQ(group->GetTable()->RecCount(), 1);
    ASSERT_NE(store.FindPoint(L"10"), nullptr);
    EXPECT_DOUBLE_EQ(store.FindPoint(L"10")->getElevation(), 9.0);
    EXPECT_EQ(store.FindPoint(L"10")->getCode(), CString(L"C"));
}

// An open files the points in the order they were stored, whatever their
// names' order, each name once and a deleted one not at all.
TEST_F(PointGroup, AnOpenFilesThePointsInTheOrderTheyWereStored)
{
    Bind();
    const wchar_t* const stored[] = {L"TOP9", L"CL10", L"BM2", L"10", L"A", L"EOW77"};
    for (const wchar_t* name : stored) {
        Pnt p = Field(name, 1.0, 2.0, 3.0, L"X");
        ASSERT_EQ(store.StorePoint(&p, 1, 0, 0, 0, 0, 1, 0, 0, 0), 1) << CString(name).ToUtf8();
    }
    ASSERT_EQ(store.DeletePoint(store.FindPoint(L"BM2"), 0), 1);
    // Stored again under a name held: the point keeps its place.
    Pnt again = Field(L"CL10", 5.0, 6.0, 7.0, L"Y");
    ASSERT_EQ(store.StorePoint(&again, 1, 0, 0, 0, 0, 1, 0, 0, 0), 1);

    CgPointsKV* group = Bind();
    ASSERT_EQ(group->LoadAllPoints(), 1);
    std::vector<std::string> names;
    for (const auto& entry : group->GetPointCollection())
        names.push_back(entry.first.ToUtf8());
    EXPECT_EQ(names, (std::vector<std::string>{"TOP9", "CL10", "10", "A", "EOW77"}));
    EXPECT_DOUBLE_EQ(store.FindPoint(L"CL10")->getElevation(), 7.0);
}

// The loading window of an open is up before the table is opened, and says
// from the start how many points the table holds, read from its header: a
// new project's table that is not there yet and a file that is no table
// hold none; one point is said in the singular.
TEST_F(PointGroup, TheLoadingWindowCountsThePointsBeforeTheTableOpens)
{
    auto shown = [&](int points) {
        CString text;
        text.Format(CLoadStr(points == 1 ? 37679 : 27591), points);
        return text;
    };
    auto window = [&] {
        const auto progress = CgPointsKV::ShowLoadProgress(path);
        EXPECT_TRUE(progress && ::IsWindowVisible(progress->GetSafeHwnd()));
        return progress ? progress->GetText() : CString();
    };
    EXPECT_EQ(window(), shown(0)) << "no table yet";
    Bind();
    for (int i = 1; i <= 3; ++i) {
        Pnt p = Field(CString::FromUtf8(std::to_string(i)), 5400000.125 + i, 512000.5 - i, 100.0, L"EP");
        ASSERT_EQ(store.StorePoint(&p, 1, 0, 0, 0, 0, 1, 0, 0, 1), 1);
        if (i == 1) {
            Bind();  // the table as a closed project leaves it
            EXPECT_EQ(window(), shown(1));
        }
    }
    Bind();
    EXPECT_EQ(window(), shown(3));
    // The window the table's loading then takes over keeps its count.
    const auto loading = CgPointsKV::ShowLoadProgress(path);
    CgPointsKV* group = Bind();
    EXPECT_EQ(group->LoadAllPoints(loading.get()), 1);
    EXPECT_EQ(loading->GetText(), shown(3));
    EXPECT_EQ(store.GetPointCount(), 3);

    const CString garbage = W(dir.file("Garbage.dbf"));
    FILE* f = std::fopen(dir.file("Garbage.dbf").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("5400000,512000,100\n", f);
    std::fclose(f);
    const auto none = CgPointsKV::ShowLoadProgress(garbage);
    EXPECT_EQ(none->GetText(), shown(0));
}

// A large table's index is read under the loading window: its bar moves
// while the table opens, and the loading goes on from there to the end; a
// Cancel tapped while the index was read opens nothing of the table.
TEST_F(PointGroup, TheLoadingWindowFollowsTheIndexAndTakesItsCancel)
{
    // More names than the index tells between two looks.
    constexpr int kPoints = 40000;
    CgPointsKV* group = Bind();
    group->SetAutoFlush(0);
    for (int i = 1; i <= kPoints; ++i) {
        Pnt p = Field(W(std::to_string(i)), 5400000.0 + i, 512000.0, 100.0, L"LOT");
        ASSERT_EQ(store.StorePoint(&p, 1, 0, 0, 0, 0, 1, 0, 0, 0), 1) << i;
    }
    group->SetAutoFlush(1);
    int upper = 0, lower = 0;
    for (const bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "loaded");
        const auto loading = CgPointsKV::ShowLoadProgress(path);
        loading->GetRange(lower, upper);
        group = new CgPointsKV(&TheLXDoc());
        store.SetPoints(group);
        ASSERT_EQ(group->OpenDatabase(path, loading.get()), 1);
        const int afterIndex = loading->GetPos();
        EXPECT_GT(afterIndex, lower) << "the bar stood still while the index was read";
        EXPECT_LT(afterIndex, lower + (upper - lower) / 2) << "the index took most of the bar";
        if (cancelled)
            loading->m_bCancelled = TRUE;
        EXPECT_EQ(group->LoadAllPoints(loading.get()), cancelled ? 0 : 1);
        EXPECT_EQ(store.GetPointCount(), cancelled ? 0 : kPoints);
        if (!cancelled)
            EXPECT_EQ(loading->GetPos(), upper);
        EXPECT_FALSE(::IsWindowVisible(loading->GetSafeHwnd()));
    }
    store.ReleasePoints();
}

// A bulk run turns flushing off: its new points wait in memory and reach
// the table together, both when flushing is switched on again and when a
// run that never gets there drops the group (the close writes them).
TEST_F(PointGroup, BulkRunWritesItsPointsWhenFlushingReturnsOrTheGroupCloses)
{
    for (const bool switchedOn : {true, false}) {
        SCOPED_TRACE(switchedOn);
        std::remove(dir.file("Job1.dbf").c_str());
        std::remove(dir.file("Job1.kvx").c_str());
        CgPointsKV* group = Bind();
        group->SetAutoFlush(0);
        for (int i = 1; i <= 50; ++i) {
            const CString name = W(std::to_string(i));
            Pnt p = Field(name, i, 2.0 * i, 0.5 * i, L"TOPO");
            ASSERT_EQ(store.StorePoint(&p, 1, 0, 0, 0, 0, 1, 0, 0, 0), 1);
        }
        const auto size = std::filesystem::file_size(dir.file("Job1.dbf"));
        Pnt again = Field(L"7", 70.0, 80.0, 90.0, L"MOVED");
        ASSERT_EQ(store.StorePoint(&again, 1, 0, 0, 0, 0, 1, 0, 0, 0), 1);
        ASSERT_EQ(store.DeletePoint(store.FindPoint(L"8"), 0), 1);
        EXPECT_EQ(std::filesystem::file_size(dir.file("Job1.dbf")), size);
        if (switchedOn) {
            group->SetAutoFlush(1);
            EXPECT_GT(std::filesystem::file_size(dir.file("Job1.dbf")), size);
        }

        group = Bind();
        group->LoadAllPoints();
        EXPECT_EQ(store.GetPointCount(), 49);
        EXPECT_EQ(group->GetTable()->RecCount(), 49);
        EXPECT_EQ(store.FindPoint(L"8"), nullptr);
        ASSERT_NE(store.FindPoint(L"7"), nullptr);
        EXPECT_DOUBLE_EQ(store.FindPoint(L"7")->getElevation(), 90.0);
        EXPECT_EQ(store.FindPoint(L"7")->getCode(), CString(L"MOVED"));
        ASSERT_NE(store.FindPoint(L"50"), nullptr);
        EXPECT_DOUBLE_EQ(store.FindPoint(L"50")->getEasting(), 100.0);
        store.ReleasePoints();
    }
}

TEST_F(PointGroup, OldLeftAlignedNamesAreReadAndRightAligned)
{
    CgPointsKV* group = Bind();
    Pnt a = Field(L"7", 1.0, 2.0, 3.0, L"");
    ASSERT_EQ(store.StorePoint(&a, 1, 0, 0, 0, 0, 1, 0, 0, 0), 1);
    // Write the name the way older tables held it.
    CCgPointDBKV* table = group->GetTable();
    ASSERT_EQ(table->RecFirst(), 1);
    table->GetField(CCgPointDB::fNAME).assign("7");
    ASSERT_EQ(table->DBFlush(), 1);

    group = Bind();
    group->LoadAllPoints();
    ASSERT_NE(store.FindPoint(L"7"), nullptr);
    table = group->GetTable();
    ASSERT_EQ(table->RecFirst(), 1);
    const std::string raw = table->GetField(CCgPointDB::fNAME).str();
    EXPECT_EQ(raw, std::string(31, ' ') + "7");
}

TEST_F(PointGroup, UnusedNamesAndRecentNames)
{
    Bind();
    for (const wchar_t* name : {L"P1", L"P2", L"P4"}) {
        Pnt p = Field(name, 1.0, 1.0, 1.0, L"");
        ASSERT_EQ(store.StorePoint(&p, 1, 0, 0, 0, 0, 1, 0, 0, 1), 1);
    }
    EXPECT_EQ(store.GetUnusedName(L"P1"), CString(L"P3"));
    EXPECT_EQ(store.GetUnusedName(L"Q"), CString(L"Q"));
    store.ClearRecentNames();
    EXPECT_EQ(store.GetRecentName(0), CString());
    for (int i = 0; i < 12; ++i)
        store.PushRecentName(CString(std::to_wstring(i).c_str()));
    EXPECT_EQ(store.GetRecentName(0), CString(L"11"));
    EXPECT_EQ(store.GetRecentName(9), CString(L"2"));
    EXPECT_EQ(store.GetRecentName(10), CString());
}

// The job's design data emptied (a LandXML layer removed) leaves the
// project's own points in force; the store letting go of its group is what
// makes the job forget them.
TEST_F(PointGroup, JobDocumentFindsActiveGroupPointsAndKeepsThemOnReset)
{
    CgPointsKV* group = Bind();
    LXDocKV& job = TheLXDoc();
    job.BuildScene(0);
    EXPECT_FALSE(job.application().IsEmpty());
    job.SetActivePoints(group);
    Pnt a = Field(L"A1", 1.0, 1.0, 1.0, L"");
    ASSERT_EQ(store.StorePoint(&a, 1, 0, 0, 0, 0, 1, 0, 0, 0), 1);
    EXPECT_EQ(job.FindPoint(L"A1"), store.FindPoint(L"A1"));
    EXPECT_EQ(job.FindPoint(L"zz"), nullptr);

    job.ResetCollections();
    EXPECT_EQ(job.GetActivePoints(), group);
    EXPECT_EQ(job.GetCurrentPoints(), group);
    EXPECT_EQ(job.FindPoint(L"A1"), store.FindPoint(L"A1"));
    EXPECT_NE(job.FindPoint(L"A1"), nullptr);
    store.ReleasePoints();
    EXPECT_EQ(job.GetActivePoints(), nullptr);
    EXPECT_EQ(job.FindPoint(L"A1"), nullptr);
}

// Field records name points by key: every point a group files is found by
// its key; a point that loses its name to another or is deleted gives its
// key up; a point that brings a key from elsewhere, beyond those the group
// handed out, is found by it as well, and the group's own keys beside it.
TEST_F(PointGroup, PointsAreFoundByTheirKeys)
{
    CgPointsKV group(&TheLXDoc());
    std::vector<CgPointKV*> points;
    std::vector<long> keys;
    for (int i = 0; i < 5; ++i) {
        auto* p = new CgPointKV(&group);
        p->setName(W(std::to_string(i + 1)));
        group.AddReadPoint(p);
        points.push_back(p);
        keys.push_back(p->GetKey());
    }
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_NE(keys[i], 0);
        EXPECT_EQ(group.FindByKey(keys[i]), points[i]) << i;
    }
    EXPECT_EQ(group.FindByKey(0), nullptr);
    EXPECT_EQ(group.FindByKey(-1), nullptr);

    auto* over = new CgPointKV(&group);
    over->setName(L"3");
    group.AddReadPoint(over);
    EXPECT_EQ(group.FindByKey(keys[2]), nullptr);
    EXPECT_EQ(group.FindPoint(L"3"), over);
    EXPECT_EQ(group.FindByKey(over->GetKey()), over);
    const long overKey = over->GetKey();
    group.DeletePoint(over);
    EXPECT_EQ(group.FindByKey(overKey), nullptr);
    EXPECT_EQ(group.FindPoint(L"3"), nullptr);

    auto* brought = new CgPointKV(*points[0]);
    brought->setName(L"X");
    brought->SetKey(1000);
    group.AddReadPoint(brought);
    EXPECT_EQ(group.FindByKey(1000), brought);
    EXPECT_EQ(group.FindByKey(999), nullptr);
    auto* next = new CgPointKV(&group);
    next->setName(L"6");
    group.AddReadPoint(next);
    EXPECT_EQ(group.FindByKey(next->GetKey()), next);
    EXPECT_EQ(group.FindByKey(1000), brought);
    EXPECT_EQ(group.FindByKey(keys[0]), points[0]);
    group.DeletePoint(brought);
    EXPECT_EQ(group.FindByKey(1000), nullptr);
    EXPECT_EQ(group.FindByKey(next->GetKey()), next);

    const long nextKey = next->GetKey();
    group.CacheUnload();
    for (long key : {keys[0], keys[4], nextKey})
        EXPECT_EQ(group.FindByKey(key), nullptr) << key;
}

}  // namespace
