// Relation views: the name order, sorts ascending and descending on another
// field, queries, moving by rows and the tables of the view.
#include <algorithm>
#include <climits>

#include "TempDir.h"

namespace {

class Relate : public NvdbTest {
 protected:
  void SetUp() override {
    NvdbTest::SetUp();
    ASSERT_EQ(d.create(cb, path("p.dbf").c_str(), kPointFields, kPointTags), 0);
    d.alias("Alias");
    ASSERT_EQ(d.select("NAME_TAG"), 0);
    // name, northing: ties on 20 keep the name order.
    const std::pair<const char*, double> points[] = {{"3", 20}, {"1", 50.5}, {"10", -7}, {"2", 20}, {"4", 1e6}};
    Field4 name(d, "NAME"), north(d, "NORTH");
    for (auto& p : points) {
      ASSERT_EQ(d.appendStart(), 0);
      name.assign(padded(p.first).c_str());
      north.assignDouble(p.second);
      ASSERT_EQ(d.append(), 0);
    }
  }
  std::vector<std::string> rows(Relate4set& r) {
    std::vector<std::string> out;
    Field4 name(d, "NAME");
    for (int rc = r.top(); rc == 0; rc = r.skip(1)) out.push_back(trimmed(name));
    return out;
  }
  Code4 cb;
  Data4 d;
};

TEST_F(Relate, SortsAscendingAndDescendingAndBackToTheNameOrder) {
  Relate4set r(d);
  ASSERT_TRUE(r.isValid());
  ASSERT_EQ(r.skipEnable(1), 0);
  EXPECT_EQ(rows(r), (std::vector<std::string>{"1", "2", "3", "4", "10"}));
  ASSERT_EQ(r.querySet(), 0);
  ASSERT_EQ(r.sortSet("ASCEND(Alias->NORTH)"), 0);
  EXPECT_EQ(rows(r), (std::vector<std::string>{"10", "2", "3", "1", "4"}));
  ASSERT_EQ(r.sortSet("DESCEND(Alias->NORTH)"), 0);
  EXPECT_EQ(rows(r), (std::vector<std::string>{"4", "1", "2", "3", "10"}));
  ASSERT_EQ(r.sortSet("DESCEND(Alias->NAME)"), 0);
  EXPECT_EQ(rows(r), (std::vector<std::string>{"10", "4", "3", "2", "1"}));
  ASSERT_EQ(r.sortSet(nullptr), 0);
  EXPECT_EQ(rows(r), (std::vector<std::string>{"1", "2", "3", "4", "10"}));
}

TEST_F(Relate, MovesByRowsAndReportsTheEnds) {
  Relate4set r(d);
  Field4 name(d, "NAME");
  ASSERT_EQ(r.sortSet("DESCEND(Alias->NORTH)"), 0);
  EXPECT_EQ(r.skip(1), e4parm);  // not built yet
  ASSERT_EQ(r.top(), 0);
  EXPECT_EQ(r.skip(-1), e4parm);  // backwards needs skipEnable
  r.skipEnable(1);
  EXPECT_EQ(r.skip(4), 0);
  EXPECT_EQ(trimmed(name), "10");
  EXPECT_EQ(r.skip(-2), 0);
  EXPECT_EQ(trimmed(name), "2");  // equal northings keep the name order
  EXPECT_EQ(r.skip(-9), r4bof);
  EXPECT_EQ(trimmed(name), "4");
  EXPECT_EQ(r.skip(5), r4eof);
  EXPECT_TRUE(d.eof());
  EXPECT_EQ(r.skip(-1), 0);
  EXPECT_EQ(trimmed(name), "10");
  EXPECT_EQ(r.rowCount(), 5);
  EXPECT_EQ(r.skip(LONG_MIN), r4bof);
  EXPECT_EQ(trimmed(name), "4");
  EXPECT_EQ(r.skip(LONG_MAX), r4eof);
}

TEST_F(Relate, FollowsChangesOfTheTable) {
  Relate4set r(d);
  r.skipEnable(1);
  ASSERT_EQ(r.sortSet("ASCEND(Alias->NORTH)"), 0);
  ASSERT_EQ(d.seek(padded("1").c_str()), 0);
  d.deleteRec();  // deleted records leave the tag and so the view
  Field4 name(d, "NAME"), north(d, "NORTH");
  ASSERT_EQ(d.appendStart(), 0);
  name.assign(padded("5").c_str());
  north.assignDouble(-100);
  ASSERT_EQ(d.append(), 0);
  EXPECT_EQ(rows(r), (std::vector<std::string>{"5", "10", "2", "3", "4"}));

  // In record order a query keeps the deleted records out.
  ASSERT_EQ(d.select(), 0);
  ASSERT_EQ(r.sortSet(), 0);
  EXPECT_EQ(rows(r).size(), 6u);
  ASSERT_EQ(r.querySet(".NOT. DELETED()"), 0);
  EXPECT_EQ(rows(r), (std::vector<std::string>{"3", "10", "2", "4", "5"}));
}

// A view that follows the table in place stays what a view built whole from
// the table gives, through stores, edits that move a row (a new northing, a
// new name), deletes and stores again of a deleted name, several between two
// looks or one at a time; and a view built a slice at a time shows the rows
// read so far in order and ends as the whole build, changes made meanwhile
// included.
TEST_F(Relate, FollowsEveryChangeInPlaceAndBuildsInSlices) {
  Field4 name(d, "NAME"), north(d, "NORTH");
  auto store = [&](const std::string& n, double v) {
    ASSERT_EQ(d.appendStart(), 0);
    name.assign(padded(n).c_str());
    north.assignDouble(v);
    ASSERT_EQ(d.append(), 0);
  };
  auto edit = [&](const std::string& n, const std::string& to, double v) {
    ASSERT_EQ(d.seek(padded(n).c_str()), 0) << n;
    name.assign(padded(to).c_str());
    north.assignDouble(v);
    ASSERT_EQ(d.flush(), 0);
  };
  auto remove = [&](const std::string& n) {
    ASSERT_EQ(d.seek(padded(n).c_str()), 0) << n;
    d.deleteRec();
    ASSERT_EQ(d.flush(), 0);
  };
  // The rows of a view made afresh, and of the one that follows.
  auto whole = [&](const char* sort) {
    Relate4set fresh(d);
    fresh.skipEnable(1);
    EXPECT_EQ(fresh.sortSet(sort), 0);
    return rows(fresh);
  };
  const char* sorts[] = {"ASCEND(Alias->NORTH)", "DESCEND(Alias->NORTH)", "ASCEND(NATURAL(Alias->NAME))"};
  for (int k = 0; k < 3; ++k) {
    const char* sort = sorts[k];
    SCOPED_TRACE(sort);
    // Each pass stores names of its own.
    const std::string pass(1, static_cast<char>('a' + k));
    Relate4set r(d);
    r.skipEnable(1);
    ASSERT_EQ(r.sortSet(sort), 0);
    ASSERT_EQ(rows(r), whole(sort));
    for (int i = 0; i < 40; ++i) store("P" + std::to_string(100 + i) + pass, (i * 37) % 11);
    EXPECT_EQ(rows(r), whole(sort)) << "forty stored at once";
    edit("P105" + pass, "Q7" + pass, -5);  // renamed and moved
    EXPECT_EQ(rows(r), whole(sort)) << "renamed";
    edit("2", "2", 20);  // written again unchanged
    edit("3", "3", 1e7);
    EXPECT_EQ(rows(r), whole(sort)) << "moved to the end";
    remove("4");
    EXPECT_EQ(rows(r), whole(sort)) << "deleted";
    store("4", 3.5);
    remove("P110" + pass);
    edit("P111" + pass, "P111" + pass, 20);  // a tie with "2"
    EXPECT_EQ(rows(r), whole(sort)) << "stored again, deleted and tied";
    EXPECT_EQ(r.rowCount(), static_cast<long>(whole(sort).size()));
  }

  // Built three records at a time: every slice shows the rows read so far,
  // in the view's order (a record rewritten meanwhile keeps its row until
  // the build is whole).
  Relate4set r(d);
  r.skipEnable(1);
  r.buildInSteps(1, 3);
  ASSERT_EQ(r.sortSet("ASCEND(Alias->NORTH)"), 0);
  ASSERT_EQ(r.top(), 0);
  EXPECT_TRUE(r.building());
  std::vector<long> counts;
  int slices = 0;
  for (int more = 1; more && slices < 1000; ++slices) {
    std::vector<double> shown;
    for (int rc = r.top(); rc == 0; rc = r.skip(1)) shown.push_back(static_cast<double>(north));
    if (slices <= 5)
      EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end())) << slices;
    counts.push_back(r.rowCount());
    if (slices == 4) store("Z1", -1e6);  // stored while the view is built
    if (slices == 5) edit("1", "1", 1e8);
    more = r.step();
  }
  EXPECT_FALSE(r.building());
  EXPECT_GT(slices, 5);
  EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
  EXPECT_EQ(rows(r), whole("ASCEND(Alias->NORTH)"));
}

// Thousands of records deleted between two looks, a few of them edited
// first: the deleted ones only leave the rows, in one pass, and the view
// is not built again (a view built in slices shows every row at once).
TEST_F(Relate, FollowsThousandsOfDeletesInPlace) {
  Field4 name(d, "NAME"), north(d, "NORTH");
  const int count = 7200;
  for (int i = 0; i < count; ++i) {
    ASSERT_EQ(d.appendStart(), 0);
    name.assign(padded("M" + std::to_string(i)).c_str());
    north.assignDouble((i * 7919) % count);
    ASSERT_EQ(d.append(), 0);
  }
  ASSERT_EQ(d.flush(), 0);
  Relate4set r(d);
  r.skipEnable(1);
  r.buildInSteps(1, 1000);
  ASSERT_EQ(r.sortSet("ASCEND(Alias->NORTH)"), 0);
  for (int more = r.top() == 0; more; more = r.step()) {
  }
  ASSERT_FALSE(r.building());
  ASSERT_EQ(r.rowCount(), count + 5);
  // Two records of every six stay.
  for (int i = 0; i < count; ++i) {
    if (i % 6 < 2) continue;
    ASSERT_EQ(d.seek(padded("M" + std::to_string(i)).c_str()), 0);
    if (i % 999 == 0) north.assignDouble(-1.0 - i);  // edited, then deleted
    d.deleteRec();
  }
  // Two kept records moved to the ends.
  ASSERT_EQ(d.seek(padded("M7").c_str()), 0);
  north.assignDouble(1e7);
  ASSERT_EQ(d.seek(padded("M6").c_str()), 0);
  north.assignDouble(-1e5);
  ASSERT_EQ(d.flush(), 0);
  ASSERT_EQ(r.top(), 0);
  EXPECT_FALSE(r.building());
  EXPECT_EQ(r.rowCount(), count / 3 + 5);
  Relate4set fresh(d);
  fresh.skipEnable(1);
  ASSERT_EQ(fresh.sortSet("ASCEND(Alias->NORTH)"), 0);
  const std::vector<std::string> whole = rows(fresh);
  EXPECT_EQ(rows(r), whole);
  EXPECT_EQ(whole.front(), "M6");
  EXPECT_EQ(whole.back(), "M7");
}

// A record's row is found in every order a view can stand in, equal sort
// keys among them, and no row for a record the view leaves out, one past
// the table's end or one deleted since; a record appended and followed in
// place has its row too, and so do the rows it moved on.
TEST_F(Relate, TellsTheRowOfARecordInEveryOrder) {
  Relate4set r(d);
  r.skipEnable(1);
  struct Shape {
    const char* sort;
    const char* query;
  } shapes[] = {{nullptr, nullptr},
                {"ASCEND(Alias->NORTH)", nullptr},
                {"DESCEND(Alias->NORTH)", nullptr},
                {"DESCEND(Alias->NAME)", "Alias->NORTH = 20"}};
  auto expectRows = [&](const char* what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(r.top(), 0);
    for (long row = 0; row < r.rowCount(); ++row) EXPECT_EQ(r.rowOf(r.recordAt(row)), row) << row;
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.sort ? shape.sort : "name order");
    ASSERT_EQ(r.sortSet(shape.sort), 0);
    ASSERT_EQ(r.querySet(shape.query), 0);
    expectRows("built");
    EXPECT_EQ(r.rowOf(d.recCount() + 1), -1);
    EXPECT_EQ(r.rowOf(0), -1);
    if (shape.query) EXPECT_EQ(r.rowOf(3), -1) << "10 lies at -7";
  }
  ASSERT_EQ(r.sortSet("ASCEND(Alias->NORTH)"), 0);
  ASSERT_EQ(r.querySet(), 0);
  ASSERT_EQ(r.top(), 0);
  Field4 name(d, "NAME"), north(d, "NORTH");
  ASSERT_EQ(d.appendStart(), 0);
  name.assign(padded("5").c_str());
  north.assignDouble(20);
  ASSERT_EQ(d.append(), 0);
  expectRows("a record appended");
  EXPECT_EQ(r.rowOf(6), 3) << "after 2 and 3, which share its northing";
  ASSERT_EQ(d.go(2), 0);
  d.deleteRec();
  expectRows("a record deleted");
  EXPECT_EQ(r.rowOf(2), -1);
}

TEST_F(Relate, RefusesExpressionsItCannotEvaluate) {
  Relate4set r(d);
  EXPECT_EQ(r.sortSet("ASCEND(Other->NORTH)"), e4dataName);
  EXPECT_LT(r.sortSet("UPPER(NAME)"), 0);
  EXPECT_LT(r.sortSet(".NOT. DELETED()"), 0);
  EXPECT_LT(r.querySet("NAME"), 0);
  Relate4set none;
  EXPECT_FALSE(none.isValid());
  EXPECT_EQ(none.top(), e4parm);
}

TEST_F(Relate, IteratesTheTablesOfTheView) {
  Relate4set r(d);
  int tables = 0, fields = 0;
  for (Relate4iterator it(r); it.isValid(); it.next()) {
    ++tables;
    fields += it.data().numFields();
    EXPECT_STREQ(it.data().alias(), "Alias");
  }
  EXPECT_EQ(tables, 1);
  EXPECT_EQ(fields, 19);
  EXPECT_EQ(r.data().dat(), d.dat());
}

}  // namespace
