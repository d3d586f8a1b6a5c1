/*
 * Exercises the figure table from creation through storing, finding, walking and deleting nodes to
 * closing and reopening the file. The fixture supplies a temporary directory, an application
 * object that hands out the database engine, and one table object, all sharing a single path. Most
 * tests store nodes through UpdateSegment and read them back as SegmentRec values. Some go beneath
 * the table object and look up the open engine table by its alias, to check raw field bytes or
 * tags. Such a lookup needs the table to be open, so it comes after DBCreate or DBOpen.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "../support/TempDir.h"
#include "compute/FeatureControl.h"
#include "nvdatabase/nvdatabase.h"
#include "ui/CKVBaseApp.h"
#include "ui/FigureDB.h"

namespace {

// DBCreate and DBOpen need an application whose GetCodebase answers an engine. Constructing this
// object is enough to make it the application that is asked, so the fixture holds it as a plain
// member.
class EngineApp : public CKVBaseApp {
public:
    Code4 code;
    Code4* GetCodebase() override { return &code; }
};

// A figure with one node of every stored kind.
struct Figure {
    // The nodes point back at this member by address. Copying or moving a Figure would leave the
    // new nodes pointing at the old object's info, so the tests keep each one as a named local and
    // pass pointers.
    FigInfo info;
    std::vector<SegmentPnt> nodes;
    Figure(int number, const wchar_t* name, FeatureControl* code) {
        info.num = static_cast<std::int16_t>(number);
        info.grp = 3;
        info.type = 1;
        info.status = 2;
        info.name = name;
        info.fc = code;
        // Node i + 1 takes types[i], so node 5 is the spline. The kinds are stored as 0, 1, 2, 3
        // and 6, which is why the expected values jump at the end.
        const std::int16_t types[] = {SegmentPnt::kLine, SegmentPnt::kArc1, SegmentPnt::kArc2,
                                      SegmentPnt::kArc3Point, SegmentPnt::kSpline};
        for (std::int16_t i = 0; i < 5; ++i) {
            SegmentPnt node;
            node.fig = &info;
            node.num = static_cast<std::int16_t>(i + 1);
            node.type = types[i];
            // Identifiers are built from figure and node, so figure 1 gets P10 to P14 and figure 2
            // gets P20 to P24. No two nodes of these figures share a point name unless a test sets
            // that up itself.
            node.pnt.SetIdTxt(CString::FromUtf8("P" + std::to_string(number * 10 + i)));
            nodes.push_back(node);
        }
    }
};

class FigureTable : public ::testing::Test {
protected:
    void SetUp() override { path = CString::FromUtf8(dir.file("job_figures.dbf")); }
    // Runs after tests that have already closed the table too, so DBClose has to accept a second
    // call.
    void TearDown() override { db.DBClose(); }

    std::vector<SegmentRec> ReadAll() {
        std::vector<SegmentRec> out;
        // RecFirst answers 0 on an empty table, which leaves the result empty. The walk moves the
        // table's current record, so a caller that needs a certain record must find it again.
        for (int ok = db.RecFirst(); ok; ok = db.RecNext()) {
            SegmentRec rec;
            db.RecGet(&rec);
            out.push_back(rec);
        }
        return out;
    }
    // Finds the table by alias in the engine that the application owns. The handle belongs to the
    // table as opened at that moment, so tests fetch a new one after a close and reopen.
    Data4 data() { return app.code.data(FigureDB::kAlias); }

    // Members are destroyed in reverse order: the table goes first, then the application with its
    // engine, and the directory holding the files last. Keep this order when adding members.
    TempDir dir;
    EngineApp app;
    FigureDB db;
    CString path;
};

TEST_F(FigureTable, RoundTripOfSegmentsOfEveryKind) {
    ASSERT_EQ(db.DBCreate(&path), 1);
    EXPECT_EQ(db.RecCount(), 0);
    EXPECT_EQ(db.RecFirst(), 0);
    FeatureControl tree;
    tree.code = L"TREE";
    Figure second(2, L"Fence", nullptr);
    Figure first(1, L"Tree line", &tree);
    // Stored out of order; read back by figure and node number.
    for (Figure* f : {&second, &first}) {
        // Storing figure 2 first and nodes 5 down to 1 gives the exact reverse of the expected
        // order, so a walk in order of storing would already fail on the first record.
        for (int i = 4; i >= 0; --i) {
            ASSERT_EQ(db.UpdateSegment(&f->nodes[static_cast<size_t>(i)]), 1);
        }
    }
    ASSERT_EQ(db.DBFlush(), 1);
    db.DBClose();

    // A second object reads the file back, so nothing compared below can come from the members of
    // db.
    FigureDB reopened;
    ASSERT_EQ(reopened.DBOpen(&path), 1);
    EXPECT_EQ(reopened.RecCount(), 10);
    std::vector<SegmentRec> recs;
    for (int ok = reopened.RecFirst(); ok; ok = reopened.RecNext()) {
        SegmentRec rec;
        reopened.RecGet(&rec);
        recs.push_back(rec);
    }
    ASSERT_EQ(recs.size(), 10u);
    const int types[] = {0, 1, 2, 3, 6};
    for (size_t i = 0; i < recs.size(); ++i) {
        // For example i = 7 falls in the second figure and means node 7 % 5 + 1 = 3, with type 2,
        // identifier P22 and a blank code.
        const Figure& f = i < 5 ? first : second;
        const SegmentRec& r = recs[i];
        EXPECT_EQ(r.figNum, f.info.num);
        EXPECT_EQ(r.nodeNum, static_cast<int>(i % 5) + 1);
        EXPECT_EQ(r.nodeType, types[i % 5]);
        EXPECT_EQ(r.id, f.nodes[i % 5].pnt.GetIdTxt());
        EXPECT_EQ(r.desc, f.info.name);
        EXPECT_EQ(r.code, CString(i < 5 ? L"TREE" : L""));  // no feature code: blank
        EXPECT_EQ(r.grpNum, 3);
        EXPECT_EQ(r.figType, 1);
        EXPECT_EQ(r.status, 2);
    }
    reopened.DBClose();
}

TEST_F(FigureTable, StoredFormOfNumbersAndIdentifiers) {
    ASSERT_EQ(db.DBCreate(&path), 1);
    Figure f(7, L"F", nullptr);
    f.nodes[0].pnt.SetIdTxt(L"12");
    ASSERT_EQ(db.UpdateSegment(&f.nodes[0]), 1);
    ASSERT_EQ(db.RecFind(7, 1), 1);
    // Padding goes on the left up to the given width: 30 blanks and two digits make 32. A name
    // longer than the width comes back whole and is not cut, as ABCDE at width 3 shows.
    EXPECT_EQ(FigureDB::CreatePaddedName(L"12", 32), CString((std::wstring(30, L' ') + L"12").c_str()));
    EXPECT_EQ(FigureDB::CreatePaddedName(L"ABCDE", 3), CString(L"ABCDE"));
    db.DBClose();
    ASSERT_EQ(db.DBOpen(&path), 1);
    Data4 open = data();
    ASSERT_TRUE(open.isValid());
    ASSERT_EQ(db.RecFind(7, 1), 1);
    // Field4 looks into the buffer of the current record, so the RecFind just above decides which
    // node these bytes belong to.
    Field4 fig(open, "FIG_NUM"), id(open, "NODE_ID");
    EXPECT_EQ(std::string(fig.ptr(), fig.len()), std::string(15, ' ') + "7");
    EXPECT_EQ(std::string(id.ptr(), id.len()), std::string(30, ' ') + "12");
}

TEST_F(FigureTable, LeftAlignedIdentifiersAreReadAndRewrittenRightAligned) {
    ASSERT_EQ(db.DBCreate(&path), 1);
    Figure f(1, L"F", nullptr);
    ASSERT_EQ(db.UpdateSegment(&f.nodes[0]), 1);
    db.DBClose();
    ASSERT_EQ(db.DBOpen(&path), 1);
    {
        // The handle and the field live in an inner block, so neither outlasts the table they
        // refer to when it is closed further down.
        Data4 open = data();
        ASSERT_EQ(db.RecFind(1, 1), 1);
        Field4 id(open, "NODE_ID");
        // Writing through the field goes round the padding that UpdateSegment applies, and leaves
        // the text at the left edge.
        id.assign("12");  // as an older program wrote it
        ASSERT_EQ(db.DBFlush(), 1);
    }
    ASSERT_EQ(db.RecFirst(), 1);
    SegmentRec rec;
    // No node is stored again after the direct write. The right-aligned bytes found after
    // reopening must therefore come from reading, flushing or opening the table, and not from
    // UpdateSegment.
    db.RecGet(&rec);
    EXPECT_EQ(rec.id, CString(L"12"));
    ASSERT_EQ(db.DBFlush(), 1);
    db.DBClose();
    ASSERT_EQ(db.DBOpen(&path), 1);
    ASSERT_EQ(db.RecFind(1, 1), 1);
    Data4 open = data();
    Field4 id(open, "NODE_ID");
    EXPECT_EQ(std::string(id.ptr(), id.len()), std::string(30, ' ') + "12");
    db.RecGet(&rec);
    EXPECT_EQ(rec.id, CString(L"12"));
}

TEST_F(FigureTable, UpdateOverwritesOrAppends) {
    ASSERT_EQ(db.DBCreate(&path), 1);
    Figure f(4, L"Kerb", nullptr);
    ASSERT_EQ(db.UpdateSegment(&f.nodes[0]), 1);
    ASSERT_EQ(db.UpdateSegment(&f.nodes[1]), 1);
    f.nodes[0].pnt.SetIdTxt(L"NEW");
    f.nodes[0].type = SegmentPnt::kSpline;
    // Figure and node number together are the key. The pair 4, 1 exists already, so its record is
    // overwritten and the count stays at 2, although identifier and type have both changed.
    ASSERT_EQ(db.UpdateSegment(&f.nodes[0]), 1);
    EXPECT_EQ(db.RecCount(), 2);
    ASSERT_EQ(db.RecFind(4, 1), 1);
    SegmentRec rec;
    db.RecGet(&rec);
    EXPECT_EQ(rec.id, CString(L"NEW"));
    EXPECT_EQ(rec.nodeType, 6);
    // Two different misses: figure 4 exists but has no node 3, and figure 5 does not exist at all.
    EXPECT_EQ(db.RecFind(4, 3), 0);
    EXPECT_EQ(db.RecFind(5, 1), 0);
    // A node of no figure cannot be stored and says so.
    SegmentPnt orphan;
    EXPECT_EQ(db.UpdateSegment(&orphan), 0);
}

// An index made elsewhere with a unique identifier tag refuses a second node
// on the same point: the node is not stored and the caller hears so.
TEST_F(FigureTable, ANodeThatCannotBeAppendedIsReportedLost) {
    // Creating and closing the table leaves a file with the right fields, whose index can then be
    // replaced from outside.
    ASSERT_EQ(db.DBCreate(&path), 1);
    db.DBClose();
    {
        // A separate engine in its own block does the work, so table and engine are both gone
        // before db opens the file.
        Code4 other;
        Data4 table;
        ASSERT_EQ(table.open(other, dir.file("job_figures.dbf").c_str()), 0);
        // STR pads each number to 16 places with leading blanks, so text order equals number
        // order: figure 2 sorts before figure 10 because a blank sorts before a digit. The entry
        // with null pointers ends the list.
        const TAG4INFO tags[] = {
            {"SEGMENT_TAG", "STR(FIG_NUM,16,0) + STR(NODE_NUM,16,0)", ".NOT. DELETED()", 0, 0},
            {"PNTID_TAG", "NODE_ID", ".NOT. DELETED()", r4unique, 0},
            {"RAD_TAG", "NODE_TYPE", "", 0, 0},
            {nullptr, nullptr, nullptr, 0, 0},
        };
        Index4 index;
        ASSERT_EQ(index.create(table, tags), 0);
        table.close();
    }
    ASSERT_EQ(db.DBOpen(&path), 1);
    Figure f(1, L"F", nullptr);
    // Both nodes now carry P10, which the unique tag accepts once. The first is stored, and the
    // second must leave neither a record nor a key behind.
    f.nodes[1].pnt.SetIdTxt(f.nodes[0].pnt.GetIdTxt());
    EXPECT_EQ(db.UpdateSegment(&f.nodes[0]), 1);
    EXPECT_EQ(db.UpdateSegment(&f.nodes[1]), 0);
    EXPECT_EQ(db.RecCount(), 1);
    EXPECT_EQ(db.RecFind(1, 2), 0);
}

TEST_F(FigureTable, DeletedNodesLeaveEveryTag) {
    ASSERT_EQ(db.DBCreate(&path), 1);
    Figure f(1, L"Arc", nullptr);
    for (const SegmentPnt& n : f.nodes) ASSERT_EQ(db.UpdateSegment(&n), 1);
    // The copy keeps its pointer to the figure, so only the node number fails to match. Deleting
    // it reports 0 and removes nothing.
    SegmentPnt missing = f.nodes[0];
    missing.num = 9;
    EXPECT_EQ(db.DeleteSegment(&missing), 0);
    EXPECT_EQ(db.RecCount(), 5);
    ASSERT_EQ(db.DeleteSegment(&f.nodes[1]), 1);  // type 1: the arc filter's first term
    ASSERT_EQ(db.DeleteSegment(&f.nodes[2]), 1);  // type 2
    ASSERT_EQ(db.DBFlush(), 1);
    db.DBClose();
    ASSERT_EQ(db.DBOpen(&path), 1);
    std::vector<int> nodes;
    for (const SegmentRec& r : ReadAll()) nodes.push_back(r.nodeNum);
    EXPECT_EQ(nodes, (std::vector<int>{1, 4, 5}));

    Data4 open = data();
    for (const char* tag : {"PNTID_TAG", "RAD_TAG"}) {
        // Selecting a tag changes the order of the one table that db also uses, which is why
        // SelectBySegment restores the order after the loop.
        ASSERT_EQ(open.select(tag), 0) << tag;
        long count = 0;
        for (int rc = open.top(); rc == 0; rc = open.skip(1)) {
            EXPECT_FALSE(open.deleted()) << tag;
            ++count;
        }
        // Nodes 1, 4 and 5 remain, with types 0, 3 and 6. RAD_TAG holds none of these types, so it
        // must be empty, while PNTID_TAG still lists all three.
        EXPECT_EQ(count, std::string(tag) == "RAD_TAG" ? 0 : 3) << tag;
    }
    db.SelectBySegment();
}

TEST_F(FigureTable, MissingIndexIsMadeAgain) {
    ASSERT_EQ(db.DBCreate(&path), 1);
    Figure f(3, L"F", nullptr);
    for (const SegmentPnt& n : f.nodes) ASSERT_EQ(db.UpdateSegment(&n), 1);
    ASSERT_EQ(db.DBFlush(), 1);
    db.DBClose();
    // The index is removed only after the table is closed. The next open then finds the data file
    // alone and has to build all three tags from its records.
    ASSERT_EQ(unlink(dir.file("job_figures.kvx").c_str()), 0);
    ASSERT_EQ(db.DBOpen(&path), 1);
    EXPECT_EQ(db.RecCount(), 5);
    EXPECT_EQ(db.RecFind(3, 4), 1);
    for (const char* tag : {"SEGMENT_TAG", "PNTID_TAG", "RAD_TAG"}) {
        Data4 open = data();
        Tag4 t;
        EXPECT_EQ(t.init(open, tag), 0) << tag;
    }
}

TEST_F(FigureTable, OpenAndCreateRefusals) {
    EXPECT_EQ(db.DBOpen(&path), 0);  // no file yet
    ASSERT_EQ(db.DBCreate(&path), 1);
    EXPECT_EQ(db.DBCreate(&path), 0);  // this object has a table open
    db.DBClose();
    FigureDB other;
    EXPECT_EQ(other.DBCreate(&path), 0);  // never replaces an existing table
    // A second open under the alias closes the first.
    ASSERT_EQ(db.DBOpen(&path), 1);
    ASSERT_EQ(other.DBOpen(&path), 1);
    EXPECT_EQ(other.RecCount(), 0);
    // TearDown still calls DBClose on db, whose table was already closed when the other object
    // opened the same alias.
    other.DBClose();
}

// Uses no fixture, so no EngineApp exists and the default application answers a null engine. Each
// call must then return 0 rather than reach for a table.
TEST(FigureTableWithoutEngine, NothingOpens) {
    TempDir dir;
    const CString path = CString::FromUtf8(dir.file("f.dbf"));
    FigureDB db;  // the stand-in application has no engine
    EXPECT_EQ(db.DBCreate(&path), 0);
    EXPECT_EQ(db.DBOpen(&path), 0);
    EXPECT_EQ(db.RecFirst(), 0);
    EXPECT_EQ(db.RecCount(), 0);
    EXPECT_EQ(db.DBFlush(), 0);
}

TEST(FigInfoRecords, InitialState) {
    FigInfo info;
    info.num = 5;
    info.name = L"x";
    info.InitFigInfo();
    EXPECT_EQ(info.num, 0);
    EXPECT_TRUE(info.name.IsEmpty());
    EXPECT_EQ(info.first, nullptr);
    SegmentPnt node;
    node.num = 3;
    node.fig = &info;
    // Copying a node copies the pointer to its figure, not the figure, so both nodes refer to the
    // same info.
    SegmentPnt copy = node;
    EXPECT_EQ(copy.fig, &info);
    node.InitSegmentPnt();
    EXPECT_EQ(node.fig, nullptr);
    EXPECT_EQ(node.num, 0);
    const SegmentRec rec;
    EXPECT_EQ(rec.figNum, 0);
    EXPECT_TRUE(rec.id.IsEmpty());
}

}  // namespace
