// Index tags: unique keys, seeks with partial keys, filters over deleted
// records, pack, the index file and the expression forms.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>

#include "TempDir.h"

namespace {

const FIELD4INFO kFigureFields[] = {{"FIG_NUM", 'N', 16, 0, 0},  {"NODE_NUM", 'N', 16, 0, 0},
                                    {"NODE_TYPE", 'N', 2, 0, 0}, {"NODE_ID", 'C', 32, 0, 0},
                                    {"CODE", 'C', 32, 0, 0},     {"DESC", 'C', 32, 0, 0},
                                    {"GRP_NUM", 'N', 16, 0, 0},  {"FIG_TYPE", 'N', 2, 0, 0},
                                    {"STATUS", 'N', 1, 0, 0},    {nullptr, 0, 0, 0, 0}};
const TAG4INFO kFigureTags[] = {
    {"SEGMENT_TAG", "STR(FIG_NUM,16,0) + STR(NODE_NUM,16,0)", ".NOT. DELETED()", 0, 0},
    {"PNTID_TAG", "NODE_ID", ".NOT. DELETED()", 0, 0},
    {"RAD_TAG", "NODE_TYPE", "NODE_TYPE=1 .OR. NODE_TYPE=2 .AND. .NOT. DELETED()", 0, 0},
    {nullptr, nullptr, nullptr, 0, 0}};

std::string d16(long v) {
  char b[32];
  std::snprintf(b, sizeof b, "%16ld", v);
  return b;
}

class Index : public NvdbTest {
 protected:
  int addPoint(Data4& d, const std::string& name, double north = 0) {
    if (int rc = d.appendStart()) return rc;
    Field4 n(d, "NAME"), north4(d, "NORTH");
    n.assign(padded(name).c_str());
    north4.assignDouble(north);
    return d.append();
  }
  int addNode(Data4& d, long fig, long node, long type) {
    if (int rc = d.appendStart()) return rc;
    Field4(d, "FIG_NUM").assign(d16(fig).c_str());
    Field4(d, "NODE_NUM").assign(d16(node).c_str());
    Field4(d, "NODE_TYPE").assignLong(type);
    Field4(d, "NODE_ID").assign(padded(std::to_string(fig * 100 + node)).c_str());
    return d.append();
  }
  // Names of the records the selected order visits from the top.
  std::vector<std::string> walk(Data4& d) {
    std::vector<std::string> out;
    Field4 n(d, "NAME");
    for (int rc = d.top(); rc == 0; rc = d.skip()) out.push_back(trimmed(n));
    return out;
  }
  Code4 cb;
};

TEST_F(Index, UniqueTagRefusesADuplicateWith20) {
  Data4 d;
  ASSERT_EQ(d.create(cb, path("p.dbf").c_str(), kPointFields, kPointTags), 0);
  ASSERT_EQ(d.select("NAME_TAG"), 0);
  ASSERT_EQ(addPoint(d, "7"), 0);
  ASSERT_EQ(addPoint(d, "10"), 0);
  EXPECT_EQ(addPoint(d, "7"), r4unique);
  EXPECT_EQ(d.recCount(), 2);
  ASSERT_EQ(d.flush(), 0);
  EXPECT_EQ(readBytes(path("p.dbf"))[4], 2);

  // A rewrite to a name already taken is refused and can be dropped.
  Field4 name(d, "NAME");
  ASSERT_EQ(d.seek(padded("10").c_str()), 0);
  name.assign(padded("7").c_str());
  EXPECT_EQ(d.flush(), r4unique);
  ASSERT_EQ(d.refreshRecord(), 0);
  EXPECT_EQ(trimmed(name), "10");

  // A deleted record leaves the tag, and its name may be used again.
  ASSERT_EQ(d.seek(padded("7").c_str()), 0);
  d.deleteRec();
  ASSERT_EQ(d.flush(), 0);
  EXPECT_NE(d.seek(padded("7").c_str()), 0);
  EXPECT_EQ(addPoint(d, "7"), 0);
  EXPECT_EQ(walk(d), (std::vector<std::string>{"7", "10"}));  // right-aligned names sort as numbers
}

TEST_F(Index, ReindexReportsDuplicateNamesWith20) {
  Data4 d;
  ASSERT_EQ(d.create(cb, path("dup.dbf").c_str(), kPointFields), 0);
  ASSERT_EQ(addPoint(d, "A"), 0);
  ASSERT_EQ(addPoint(d, "A"), 0);
  Index4 idx;
  EXPECT_EQ(idx.create(d, kPointTags), r4unique);
  EXPECT_FALSE(idx.isValid());
  EXPECT_FALSE(std::filesystem::exists(path("dup.kvx")));

  const TAG4INFO loose[] = {{"NAME_TAG", "NAME", ".NOT. DELETED()", 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
  ASSERT_EQ(idx.create(d, loose), 0);
  Tag4 tag(d, "NAME_TAG");
  ASSERT_TRUE(tag.isValid());
  EXPECT_EQ(d.reindex(), 0);
  ASSERT_EQ(tag.unique(r4unique), 0);
  EXPECT_EQ(tag.unique(), r4unique);
  // A record found by its name and rewritten under it is refused while
  // another record holds the name too.
  ASSERT_EQ(d.select("NAME_TAG"), 0);
  ASSERT_EQ(d.seek(padded("A").c_str()), 0);
  EXPECT_EQ(d.recNo(), 1);
  Field4(d, "NORTH").assignDouble(5.0);
  EXPECT_EQ(d.flush(), r4unique);
  ASSERT_EQ(d.refreshRecord(), 0);
  EXPECT_EQ(d.reindex(), r4unique);
  // Once one of them is deleted the names are unique again.
  ASSERT_EQ(d.go(2), 0);
  d.deleteRec();
  ASSERT_EQ(d.flush(), 0);
  EXPECT_EQ(d.reindex(), 0);
  ASSERT_EQ(d.seek(padded("A").c_str()), 0);
  Field4 north(d, "NORTH");
  north.assignDouble(6.0);
  EXPECT_EQ(d.flush(), 0);
  ASSERT_EQ(d.go(1), 0);
  EXPECT_EQ(static_cast<double>(north), 6.0);
}

TEST_F(Index, SeekWithPartialKeysAndSeekNext) {
  Data4 d;
  ASSERT_EQ(d.create(cb, path("fig.dbf").c_str(), kFigureFields, kFigureTags), 0);
  const long nodes[][2] = {{2, 3}, {1, 1}, {2, 1}, {3, 1}, {2, 2}, {1, 2}, {12, 1}};
  for (auto& n : nodes) ASSERT_EQ(addNode(d, n[0], n[1], 0), 0);
  ASSERT_EQ(d.select("SEGMENT_TAG"), 0);
  Field4 fig(d, "FIG_NUM"), node(d, "NODE_NUM");

  // The figure number alone finds the figure's first node, then the others in order.
  std::vector<long> seen;
  for (int rc = d.seek(d16(2).c_str()); rc == 0; rc = d.seekNext(d16(2).c_str())) {
    EXPECT_EQ(static_cast<long>(fig), 2);
    seen.push_back(static_cast<long>(node));
  }
  EXPECT_EQ(seen, (std::vector<long>{1, 2, 3}));

  EXPECT_EQ(d.seek((d16(1) + d16(2)).c_str()), 0);  // the whole key
  EXPECT_EQ(static_cast<long>(node), 2);
  EXPECT_EQ(d.seek(d16(4).c_str()), r4after);  // stops on the next figure, 12
  EXPECT_EQ(static_cast<long>(fig), 12);
  EXPECT_EQ(d.seek(d16(13).c_str()), r4eof);
  EXPECT_TRUE(d.eof());

  // A deleted node is no longer found.
  ASSERT_EQ(d.seek((d16(2) + d16(2)).c_str()), 0);
  d.deleteRec();
  ASSERT_EQ(d.flush(), 0);
  seen.clear();
  for (int rc = d.seek(d16(2).c_str()); rc == 0; rc = d.seekNext(d16(2).c_str())) seen.push_back(static_cast<long>(node));
  EXPECT_EQ(seen, (std::vector<long>{1, 3}));

  // A key longer than the tag's finds nothing rather than a shorter key.
  ASSERT_EQ(d.select("PNTID_TAG"), 0);
  EXPECT_EQ(d.seek(padded("101").c_str()), 0);
  EXPECT_NE(d.seek((std::string("x") + padded("101")).c_str()), 0);
  EXPECT_EQ(d.select(nullptr), 0);
  EXPECT_EQ(d.seek("x"), r4noTag);
}

TEST_F(Index, SkipPassesOverDeletedRecordsThroughTheFilter) {
  Data4 d;
  ASSERT_EQ(d.create(cb, path("p.dbf").c_str(), kPointFields, kPointTags), 0);
  for (const char* n : {"5", "1", "4", "2", "3"}) ASSERT_EQ(addPoint(d, n), 0);
  ASSERT_EQ(d.select("NAME_TAG"), 0);
  for (const char* n : {"2", "4"}) {
    ASSERT_EQ(d.seek(padded(n).c_str()), 0);
    d.deleteRec();  // written by the next move
  }
  EXPECT_EQ(walk(d), (std::vector<std::string>{"1", "3", "5"}));
  Field4 name(d, "NAME");
  ASSERT_EQ(d.bottom(), 0);
  EXPECT_EQ(trimmed(name), "5");
  EXPECT_EQ(d.skip(-1), 0);
  EXPECT_EQ(trimmed(name), "3");
  EXPECT_EQ(d.skip(-2), r4bof);
  EXPECT_EQ(trimmed(name), "1");
  EXPECT_EQ(d.skip(LONG_MAX), r4eof);
  EXPECT_EQ(d.skip(LONG_MIN), r4bof);
  EXPECT_EQ(trimmed(name), "1");
  // A deleted record that is current still moves on by its key.
  ASSERT_EQ(d.go(4), 0);
  EXPECT_EQ(trimmed(name), "2");
  EXPECT_EQ(d.skip(), 0);
  EXPECT_EQ(trimmed(name), "3");
  // Record order visits every record.
  ASSERT_EQ(d.select(), 0);
  EXPECT_EQ(walk(d), (std::vector<std::string>{"5", "1", "4", "2", "3"}));
}

TEST_F(Index, PackRemovesDeletedRecordsAndRebuildsTheTags) {
  Data4 d;
  ASSERT_EQ(d.create(cb, path("p.dbf").c_str(), kPointFields, kPointTags), 0);
  for (const char* n : {"5", "1", "4", "2", "3"}) ASSERT_EQ(addPoint(d, n), 0);
  for (long r : {1, 4}) {
    ASSERT_EQ(d.go(r), 0);
    d.deleteRec();
  }
  ASSERT_EQ(d.pack(), 0);
  EXPECT_EQ(d.recCount(), 3);
  ASSERT_EQ(d.select("NAME_TAG"), 0);
  EXPECT_EQ(walk(d), (std::vector<std::string>{"1", "3", "4"}));
  ASSERT_EQ(d.seek(padded("3").c_str()), 0);
  EXPECT_EQ(d.recNo(), 3);
  EXPECT_EQ(addPoint(d, "5"), 0);  // the packed name is free
  ASSERT_EQ(d.close(), 0);
  auto bytes = readBytes(path("p.dbf"));
  const size_t header = 32 + 19 * 32 + 1;
  const size_t reclen = 1 + 32 * 6 + 16 * 3 + 4 * 6 + 10 + 2 * 3;
  EXPECT_EQ(bytes.size(), header + 4 * reclen + 1);
  EXPECT_EQ(bytes[4], 4);
  ASSERT_EQ(d.open(cb, path("p.dbf").c_str()), 0);
  ASSERT_EQ(d.select("NAME_TAG"), 0);  // the index came back with the table
  EXPECT_EQ(walk(d), (std::vector<std::string>{"1", "3", "4", "5"}));
}

TEST_F(Index, AMissingOrDamagedIndexIsRefusedAndCanBeCreatedAgain) {
  Data4 d;
  ASSERT_EQ(d.create(cb, path("fig.dbf").c_str(), kFigureFields, kFigureTags), 0);
  ASSERT_EQ(addNode(d, 1, 1, 0), 0);
  ASSERT_EQ(d.close(), 0);
  ASSERT_TRUE(std::filesystem::exists(path("fig.kvx")));

  cb.autoOpen = 0;
  for (const char* content : {"", "garbage\n", "nvdatabase index 1\nX\t0\tUPPER(NODE_ID)\t\n",
                              "nvdatabase index 1\nSEGMENT_TAG\t0\tNODE_ID"}) {
    std::FILE* f = std::fopen(path("fig.kvx").c_str(), "wb");
    std::fputs(content, f);
    std::fclose(f);
    ASSERT_EQ(d.open(cb, path("fig.dbf").c_str()), 0);
    Index4 idx;
    EXPECT_EQ(idx.open(d), e4index) << content;
    EXPECT_FALSE(idx.isValid());
    d.close();
  }
  std::filesystem::remove(path("fig.kvx"));
  ASSERT_EQ(d.open(cb, path("fig.dbf").c_str()), 0);
  Index4 idx;
  EXPECT_NE(idx.open(d), 0);
  ASSERT_EQ(idx.create(d, kFigureTags), 0);
  Tag4 seg(d, "SEGMENT_TAG");
  ASSERT_EQ(d.select(seg), 0);
  EXPECT_EQ(d.seek(d16(1).c_str()), 0);
  // Closed, the index has no tags; opened again, the handle finds its tag.
  ASSERT_EQ(idx.close(), 0);
  EXPECT_FALSE(seg.isValid());
  EXPECT_NE(d.select(seg), 0);
  EXPECT_EQ(d.seek(d16(1).c_str()), r4noTag);
  ASSERT_EQ(idx.open(d), 0);
  EXPECT_TRUE(seg.isValid());
  ASSERT_EQ(d.select(seg), 0);
  EXPECT_EQ(d.seek(d16(1).c_str()), 0);
}

TEST_F(Index, OnlyTheUsedExpressionFormsAreAccepted) {
  Data4 d;
  ASSERT_EQ(d.create(cb, path("fig.dbf").c_str(), kFigureFields), 0);
  struct Case {
    const char* expr;
    const char* filter;
    bool ok;
  } cases[] = {
      {"NODE_ID", nullptr, true},
      {"STR(FIG_NUM,16,0)+STR(NODE_NUM,16,0)", ".NOT. DELETED()", true},
      {"node_type", "NODE_TYPE=1 .OR. NODE_TYPE=2 .AND. .NOT. DELETED()", true},
      {"STR(FIG_NUM)", "(NODE_TYPE=1)", true},
      {"UPPER(NODE_ID)", nullptr, false},
      {"NODE_ID + FIG_NUM", nullptr, false},
      {"NOSUCH", nullptr, false},
      {"STR(FIG_NUM,16", nullptr, false},
      {"STR(NODE_ID,16,0)", nullptr, false},
      {"STR(FIG_NUM,16,15)", nullptr, false},
      {"\"abc\"", nullptr, false},
      {"NODE_ID", "NODE_ID", false},
      {"NODE_ID", "FIG_NUM > 1", false},
      {"NODE_ID", "NODE_ID = 'x'", false},
      {"NODE_ID", ".NOT. DELETED() .XOR. DELETED()", false},
      {"NODE_ID", "DELETED(1)", false},
      {"Other->NODE_ID", nullptr, false},
      {"fig->NODE_ID", nullptr, true},
      {".NOT. DELETED()", nullptr, false},
      {"NODE_ID)", nullptr, false},
      {"", nullptr, false},
  };
  for (const Case& c : cases) {
    TAG4INFO tags[] = {{"T", c.expr, c.filter, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
    Index4 idx;
    int rc = idx.create(d, tags);
    if (c.ok)
      EXPECT_EQ(rc, 0) << c.expr << " / " << (c.filter ? c.filter : "");
    else
      EXPECT_LT(rc, 0) << c.expr << " / " << (c.filter ? c.filter : "");
  }
  TAG4INFO descending[] = {{"T", "NODE_ID", nullptr, 0, 1}, {nullptr, nullptr, nullptr, 0, 0}};
  Index4 idx;
  EXPECT_EQ(idx.create(d, descending), e4tagInfo);
  // A table created with a tag that does not parse is not left behind.
  TAG4INFO bad[] = {{"T", "UPPER(NODE_ID)", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
  Data4 other;
  EXPECT_LT(other.create(cb, path("other.dbf").c_str(), kFigureFields, bad), 0);
  EXPECT_FALSE(std::filesystem::exists(path("other.dbf")));
}

// .AND. binds tighter than .OR., so the radius tag keeps deleted arcs of type 1.
TEST_F(Index, FiltersAndNumericKeys) {
  Data4 d;
  ASSERT_EQ(d.create(cb, path("fig.dbf").c_str(), kFigureFields, kFigureTags), 0);
  const long types[] = {0, 1, 2, 2, 1, 6, 2};
  for (long i = 0; i < 7; ++i) ASSERT_EQ(addNode(d, 1, i + 1, types[i]), 0);
  for (long r : {4, 5}) {
    ASSERT_EQ(d.go(r), 0);
    d.deleteRec();
  }
  ASSERT_EQ(d.select("RAD_TAG"), 0);
  std::vector<long> recs;
  for (int rc = d.top(); rc == 0; rc = d.skip()) recs.push_back(d.recNo());
  EXPECT_EQ(recs, (std::vector<long>{2, 5, 3, 7}));
  EXPECT_EQ(d.seek(2.0), 0);
  EXPECT_EQ(d.recNo(), 3);
  EXPECT_EQ(d.seek("1"), 0);
  EXPECT_EQ(d.recNo(), 2);
  EXPECT_EQ(d.seek(1.5), r4after);
}

// The whole walk of a point table with a name tag sees each record once, in order.
TEST_F(Index, LargeTableKeepsItsOrderThroughUpdates) {
  Data4 d;
  ASSERT_EQ(d.create(cb, path("p.dbf").c_str(), kPointFields, kPointTags), 0);
  ASSERT_EQ(d.select("NAME_TAG"), 0);
  for (int i = 2000; i >= 1; --i) ASSERT_EQ(addPoint(d, std::to_string(i), i), 0);
  Field4 name(d, "NAME");
  // Renaming every tenth point moves it in the order.
  for (int i = 10; i <= 2000; i += 10) {
    ASSERT_EQ(d.seek(padded(std::to_string(i)).c_str()), 0);
    name.assign(padded(std::to_string(i + 100000)).c_str());
  }
  ASSERT_EQ(d.flush(), 0);
  auto names = walk(d);
  ASSERT_EQ(names.size(), 2000u);
  for (size_t k = 1; k < names.size(); ++k)
    EXPECT_LT(padded(names[k - 1]), padded(names[k]));
  EXPECT_EQ(names.back(), "102000");
}

// A record rewritten in place keeps one entry per tag whatever changed: its
// key, a field outside the key, or whether the filter lets it in.
TEST_F(Index, RewritesKeepOneEntryPerRecord) {
  Data4 d;
  ASSERT_EQ(d.create(cb, path("p.dbf").c_str(), kPointFields, kPointTags), 0);
  ASSERT_EQ(d.select("NAME_TAG"), 0);
  for (int i = 1; i <= 5; ++i) ASSERT_EQ(addPoint(d, std::to_string(i), i), 0);
  Field4 name(d, "NAME"), north(d, "NORTH");
  // Outside the key, twice over the same record.
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_EQ(d.seek(padded("3").c_str()), 0);
    north.assignDouble(30.0 + pass);
  }
  // The key itself, then back.
  ASSERT_EQ(d.seek(padded("4").c_str()), 0);
  name.assign(padded("40").c_str());
  ASSERT_EQ(d.seek(padded("40").c_str()), 0);
  name.assign(padded("4").c_str());
  // Out of the filter and in again.
  ASSERT_EQ(d.seek(padded("2").c_str()), 0);
  d.deleteRec();
  ASSERT_EQ(d.flush(), 0);
  EXPECT_EQ(walk(d), (std::vector<std::string>{"1", "3", "4", "5"}));
  EXPECT_NE(d.seek(padded("2").c_str()), 0);
  ASSERT_EQ(d.go(2), 0);
  d.recall();
  ASSERT_EQ(d.flush(), 0);
  EXPECT_EQ(walk(d), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  EXPECT_NE(d.seek(padded("40").c_str()), 0);
  ASSERT_EQ(d.seek(padded("3").c_str()), 0);
  EXPECT_DOUBLE_EQ(static_cast<double>(north), 31.0);
  // What the tags hold is what a rebuild from the records gives.
  ASSERT_EQ(d.reindex(), 0);
  EXPECT_EQ(walk(d), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
}

// Keys shorter than, as long as and longer than an index entry holds in
// itself: names that differ only in their last bytes keep their order,
// their uniqueness and their seeks through a rename, a delete and a rebuild.
TEST_F(Index, KeysOfEveryWidthOrderSeekAndRename) {
  for (const unsigned short width : {3, 8, 32, 33, 60}) {
    SCOPED_TRACE("width " + std::to_string(width));
    const FIELD4INFO fields[] = {{"NAME", 'C', width, 0, 0}, {"NORTH", 'N', 16, 3, 0}, {nullptr, 0, 0, 0, 0}};
    const TAG4INFO tags[] = {{"NAME_TAG", "NAME", ".NOT. DELETED()", r4unique, 0}, {nullptr, nullptr, nullptr, 0, 0}};
    Data4 d;
    ASSERT_EQ(d.create(cb, path("w" + std::to_string(width) + ".dbf").c_str(), fields, tags), 0);
    ASSERT_EQ(d.select("NAME_TAG"), 0);
    const int count = 40;
    auto nameOf = [&](int i) {
      std::string n(width - 2u, 'P');
      n += static_cast<char>('A' + i % 26);
      n += static_cast<char>('a' + i / 26);
      return n;
    };
    auto add = [&](const std::string& name, double north) {
      if (int rc = d.appendStart()) return rc;
      Field4(d, "NAME").assign(name.c_str());
      Field4(d, "NORTH").assignDouble(north);
      return d.append();
    };
    std::vector<std::string> expected;
    for (int k = 0; k < count; ++k) {
      const int i = (k * 17) % count;  // out of order
      ASSERT_EQ(add(nameOf(i), i), 0);
      expected.push_back(nameOf(i));
    }
    EXPECT_EQ(add(nameOf(7), 99), r4unique);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(walk(d), expected);

    Field4 name(d, "NAME"), north(d, "NORTH");
    for (int i = 0; i < count; ++i) {
      ASSERT_EQ(d.seek(nameOf(i).c_str()), 0) << nameOf(i);
      EXPECT_DOUBLE_EQ(static_cast<double>(north), i);
    }
    // Renamed to sort last, then deleted: gone from the order, and the old
    // name free again.
    const std::string last(width, 'Z');
    ASSERT_EQ(d.seek(nameOf(5).c_str()), 0);
    name.assign(last.c_str());
    ASSERT_EQ(d.flush(), 0);
    EXPECT_NE(d.seek(nameOf(5).c_str()), 0);
    ASSERT_EQ(d.seek(last.c_str()), 0);
    EXPECT_DOUBLE_EQ(static_cast<double>(north), 5);
    d.deleteRec();
    ASSERT_EQ(d.flush(), 0);
    EXPECT_NE(d.seek(last.c_str()), 0);
    expected.erase(std::find(expected.begin(), expected.end(), nameOf(5)));
    EXPECT_EQ(walk(d), expected);
    ASSERT_EQ(add(nameOf(5), 50), 0);
    expected.insert(std::lower_bound(expected.begin(), expected.end(), nameOf(5)), nameOf(5));
    EXPECT_EQ(walk(d), expected);
    ASSERT_EQ(d.reindex(), 0);
    EXPECT_EQ(walk(d), expected);
  }
}

}  // namespace

namespace {

// FNV-1a, 64 bits, as the key file's closing digest is defined.
uint64_t fnv1a(const std::vector<unsigned char>& bytes, size_t n) {
  uint64_t h = 14695981039346656037ull;
  for (size_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  return h;
}

// The key file with its digest made right again after a change.
void redigest(std::vector<unsigned char>& bytes) {
  const uint64_t h = fnv1a(bytes, bytes.size() - 8);
  for (int i = 0; i < 8; ++i) bytes[bytes.size() - 8 + i] = static_cast<unsigned char>(h >> (8 * i));
}

class KeyFile : public Index {
 protected:
  // A point table of 300 points named 1..300 stored in a shuffled order,
  // every seventh deleted, closed whole.
  void makeTable() {
    Data4 d;
    ASSERT_EQ(d.create(cb, path("job.dbf").c_str(), kPointFields, kPointTags), 0);
    for (int i = 0; i < 300; ++i) {
      const int name = (i * 97) % 300 + 1;
      ASSERT_EQ(addPoint(d, std::to_string(name), 5000000.0 + name), 0);
    }
    ASSERT_EQ(d.select("NAME_TAG"), 0);
    for (int name = 7; name <= 300; name += 7) {
      ASSERT_EQ(d.seek(padded(std::to_string(name)).c_str()), 0);
      d.deleteRec();
    }
    ASSERT_EQ(d.close(), 0);
  }
  // The names 1..300 but every seventh, in the tag's order.
  static std::vector<std::string> expectedWalk() {
    std::vector<std::string> out;
    for (int name = 1; name <= 300; ++name)
      if (name % 7 != 0) out.push_back(std::to_string(name));
    return out;
  }
  void expectWalk(const std::string& what) {
    SCOPED_TRACE(what);
    Data4 d;
    ASSERT_EQ(d.open(cb, path("job.dbf").c_str()), 0);
    ASSERT_EQ(d.select("NAME_TAG"), 0);
    EXPECT_EQ(walk(d), expectedWalk());
    ASSERT_EQ(d.seek(padded("150").c_str()), 0);
    EXPECT_EQ(static_cast<double>(Field4(d, "NORTH")), 5000150.0);
    EXPECT_NE(d.seek(padded("147").c_str()), 0);
    ASSERT_EQ(d.close(), 0);
  }
};

}  // namespace

// A table closed whole leaves its keys beside it; an open for writing takes
// them away until its own close writes them again (a program killed
// meanwhile leaves none to mistake for its table's), a read-only open
// leaves them. What a build found is kept with them: a unique tag's
// duplicate is still reported by the reindex after an open from the file.
TEST_F(KeyFile, ATableClosedWholeKeepsItsKeysForTheNextOpen) {
  ASSERT_NO_FATAL_FAILURE(makeTable());
  const std::string keys = path("job.kvk");
  ASSERT_TRUE(std::filesystem::exists(keys));
  const auto written = readBytes(keys);
  // 300 points, 43 deleted: at least their 257 keys of 32 bytes.
  EXPECT_GT(written.size(), 257u * 32);
  {
    Data4 d;
    ASSERT_EQ(d.open(cb, path("job.dbf").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(keys));
    ASSERT_EQ(d.close(), 0);
  }
  EXPECT_TRUE(std::filesystem::exists(keys));
  ASSERT_NO_FATAL_FAILURE(expectWalk("reopened"));
  {
    cb.readOnly = 1;
    Data4 d;
    ASSERT_EQ(d.open(cb, path("job.dbf").c_str()), 0);
    EXPECT_TRUE(std::filesystem::exists(keys));
    ASSERT_EQ(d.close(), 0);
    cb.readOnly = 0;
  }

  // Two records of one name, written with no index open; the index opened
  // once finds the duplicate, and so does the open after it, from the file.
  {
    cb.autoOpen = 0;
    Data4 d;
    ASSERT_EQ(d.open(cb, path("job.dbf").c_str()), 0);
    ASSERT_EQ(addPoint(d, "1"), 0);
    ASSERT_EQ(d.close(), 0);
    cb.autoOpen = 1;
  }
  EXPECT_FALSE(std::filesystem::exists(keys)) << "keys of a table changed with no index";
  for (const char* open : {"built", "from the key file"}) {
    SCOPED_TRACE(open);
    Data4 d;
    ASSERT_EQ(d.open(cb, path("job.dbf").c_str()), 0);
    EXPECT_EQ(d.reindex(), r4unique);
    ASSERT_EQ(d.close(), 0);
    EXPECT_TRUE(std::filesystem::exists(keys));
  }
}

// Keys that do not match the table are built again from its records: a
// table another program changed (a record more, or one rewritten at the
// same size), a key file cut short, damaged, of another layout or version,
// out of order, naming records the table lacks, or made for other tags.
// Only a file whose digest, stamp and tags all agree is believed.
TEST_F(KeyFile, KeysThatDoNotMatchTheTableAreBuiltAgain) {
  ASSERT_NO_FATAL_FAILURE(makeTable());
  const std::string keys = path("job.kvk");
  const auto good = readBytes(keys);
  ASSERT_GT(good.size(), 100u);
  // Where the first entry's record number lies: magic, table stamp (size,
  // time in seconds and nanoseconds, record count, header and record
  // length: 36), result (4), tag count (4), definition (2 + its length),
  // entry count (4), key length (2), key.
  const size_t magic = std::string("nvdatabase keys 1\n").size();
  const size_t defLen = good[magic + 44] | good[magic + 45] << 8;
  const size_t firstKey = magic + 44 + 2 + defLen + 4;
  const size_t firstRec = firstKey + 2 + 32;
  struct Case {
    const char* what;
    std::function<void(std::vector<unsigned char>&)> change;
  } cases[] = {
      {"cut short", [](auto& b) { b.resize(b.size() / 2); }},
      {"empty", [](auto& b) { b.clear(); }},
      {"one byte flipped", [](auto& b) { b[b.size() / 2] ^= 0x20; }},
      {"another version", [&](auto& b) { b[magic - 2] = '2'; redigest(b); }},
      {"another record length", [&](auto& b) { b[magic + 32] ^= 1; redigest(b); }},
      {"another count", [&](auto& b) { b[magic + 24] ^= 1; redigest(b); }},
      {"another tag definition", [&](auto& b) { b[magic + 46] = 'X'; redigest(b); }},
      {"a record the table lacks", [&](auto& b) { b[firstRec] = 0xFF; b[firstRec + 1] = 0xFF; redigest(b); }},
      {"record 0", [&](auto& b) { std::fill(b.begin() + firstRec, b.begin() + firstRec + 4, 0); redigest(b); }},
      {"out of order", [&](auto& b) { b[firstKey + 2 + 31] = 'z'; redigest(b); }},
      {"a key longer than any", [&](auto& b) { b[firstKey] = 0xFF; redigest(b); }},
      {"bytes after the end", [](auto& b) { b.insert(b.end() - 8, 3, 'x'); redigest(b); }},
  };
  for (const Case& c : cases) {
    auto bytes = good;
    c.change(bytes);
    writeBytes(keys, bytes);
    ASSERT_NO_FATAL_FAILURE(expectWalk(c.what));
    // The close wrote a good file again.
    ASSERT_EQ(readBytes(keys), good) << c.what;
  }

  // Another program appends a record: the table's size changes.
  {
    Code4 other;
    other.autoOpen = 0;
    Data4 d;
    ASSERT_EQ(d.open(other, path("job.dbf").c_str()), 0);
    ASSERT_EQ(d.appendStart(), 0);
    Field4(d, "NAME").assign(padded("7").c_str());
    ASSERT_EQ(d.append(), 0);
    ASSERT_EQ(d.close(), 0);
  }
  writeBytes(keys, good);
  {
    Data4 d;
    ASSERT_EQ(d.open(cb, path("job.dbf").c_str()), 0);
    ASSERT_EQ(d.select("NAME_TAG"), 0);
    EXPECT_EQ(d.seek(padded("7").c_str()), 0) << "the record another program added";
    ASSERT_EQ(d.close(), 0);
  }

  // Rewritten at the same size: its time of last change tells. With that
  // time put back as well, nothing does, and the file's keys are taken.
  const auto fileKeys = readBytes(keys);
  struct stat before {};
  ASSERT_EQ(::stat(path("job.dbf").c_str(), &before), 0);
  auto table = readBytes(path("job.dbf"));
  const size_t header = table[8] | table[9] << 8, reclen = table[10] | table[11] << 8;
  // Record 1 (named 1 at first) is named 0 now.
  ASSERT_EQ(std::string(table.begin() + header + 1 + 31, table.begin() + header + 1 + 32), "1");
  table[header + 1 + 31] = '0';
  ASSERT_GT(reclen, 32u);
  writeBytes(path("job.dbf"), table);
  {
    Data4 d;
    ASSERT_EQ(d.open(cb, path("job.dbf").c_str()), 0);
    ASSERT_EQ(d.select("NAME_TAG"), 0);
    EXPECT_EQ(d.seek(padded("0").c_str()), 0) << "keys of the table before it was rewritten";
    ASSERT_EQ(d.close(), 0);
  }
  table[header + 1 + 31] = '1';
  writeBytes(path("job.dbf"), table);
  writeBytes(keys, fileKeys);
  table[header + 1 + 31] = '0';
  writeBytes(path("job.dbf"), table);
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, path("job.dbf").c_str(), times, 0), 0);
  {
    Data4 d;
    ASSERT_EQ(d.open(cb, path("job.dbf").c_str()), 0);
    ASSERT_EQ(d.select("NAME_TAG"), 0);
    EXPECT_EQ(d.seek(padded("1").c_str()), 0) << "the keys were not read from the file";
    ASSERT_EQ(d.close(), 0);
  }
}

// Opening a large table tells how far its index's keys are, whether they
// are read from the key file its close left or built from its records:
// steps that only grow, never past the whole, told often enough for a bar
// to follow; the index it then holds is whole.
TEST_F(KeyFile, AnOpenTellsHowFarItsKeysAre) {
  constexpr int kPoints = 40000;
  {
    Data4 d;
    ASSERT_EQ(d.create(cb, path("big.dbf").c_str(), kPointFields, kPointTags), 0);
    for (int i = 0; i < kPoints; ++i) ASSERT_EQ(addPoint(d, std::to_string((i * 7919) % kPoints + 1)), 0);
    ASSERT_EQ(d.close(), 0);
  }
  const std::string keys = path("big.kvk");
  ASSERT_TRUE(std::filesystem::exists(keys));
  const auto good = readBytes(keys);
  struct Case {
    const char* what;
    std::function<void()> before;
  } cases[] = {
      {"from the key file", [&] { writeBytes(keys, good); }},
      {"built, no key file", [&] { std::filesystem::remove(keys); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.before();
    std::vector<std::pair<long, long>> told;
    cb.onIndexProgress = [&told](long done, long total) { told.emplace_back(done, total); };
    Data4 d;
    ASSERT_EQ(d.open(cb, path("big.dbf").c_str()), 0);
    cb.onIndexProgress = nullptr;
    // A build of 40,000 keys reads and files each: at least three looks.
    ASSERT_GE(told.size(), 3u);
    long last = 0;
    for (const auto& [done, total] : told) {
      EXPECT_GT(done, last);
      EXPECT_LE(done, total);
      EXPECT_EQ(total, told.front().second);
      last = done;
    }
    EXPECT_GE(told.back().first * 2, told.back().second) << "the last told was not past the half";
    ASSERT_EQ(d.select("NAME_TAG"), 0);
    ASSERT_EQ(d.seek(padded("31337").c_str()), 0);
    ASSERT_EQ(d.reindex(), 0);
    ASSERT_EQ(d.close(), 0);
  }
}
