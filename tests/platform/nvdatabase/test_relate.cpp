// Relation views: the name order, sorts ascending and descending on another
// field, queries, moving by rows and the tables of the view.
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
