// Walking a table from the top: the count and the records a walk visits, for
// whole, deleted and damaged files, what another program wrote meanwhile, and
// the duplicate keys a reindex reports straight after the index is opened.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "TempDir.h"

namespace {

// Enough records to span several blocks of whatever a walk reads at once.
constexpr int kRecords = 1500;

class Walk : public NvdbTest {
 protected:
  // Points "P1".."Pn" in record order, every record whose number is a
  // multiple of deleteEvery marked deleted (0: none).
  void makeTable(const std::string& file, int n, int deleteEvery, const TAG4INFO* tags = nullptr) {
    Data4 d;
    ASSERT_EQ(d.create(cb, path(file).c_str(), kPointFields, tags), 0);
    Field4 name(d, "NAME");
    for (int i = 1; i <= n; ++i) {
      ASSERT_EQ(d.appendStart(), 0);
      name.assign(padded("P" + std::to_string(i)).c_str());
      if (deleteEvery > 0 && i % deleteEvery == 0) d.deleteRec();
      ASSERT_EQ(d.append(), 0);
    }
    ASSERT_EQ(d.close(), 0);
  }
  // Overwrites the name of record n in the file, as another program would.
  void writeName(const std::string& file, long n, const std::string& name) {
    const auto bytes = readBytes(path(file));
    const unsigned header = bytes[8] | bytes[9] << 8, reclen = bytes[10] | bytes[11] << 8;
    const std::string field = padded(name);
    int fd = ::open(path(file).c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, field.data(), field.size(), header + (n - 1) * reclen + 1),
              static_cast<ssize_t>(field.size()));
    // A later time of change than the open saw, however coarse the clock.
    struct stat st {};
    ASSERT_EQ(fstat(fd, &st), 0);
    timespec times[2] = {st.st_atim, st.st_mtim};
    times[1].tv_sec += 2;
    ASSERT_EQ(futimens(fd, times), 0);
    ::close(fd);
  }
  Code4 cb;
};

TEST_F(Walk, TheCountAndTheWalkInRecordOrderAgreeForWholeDeletedAndDamagedFiles) {
  makeTable("whole.dbf", kRecords, 0);
  makeTable("deleted.dbf", kRecords, 7);
  const auto whole = readBytes(path("whole.dbf"));
  const size_t header = whole[8] | whole[9] << 8, reclen = whole[10] | whole[11] << 8;
  ASSERT_EQ(whole.size(), header + kRecords * reclen + 1);

  const auto cutAt = [&](size_t records, size_t extra) {
    return std::vector<unsigned char>(whole.begin(), whole.begin() + static_cast<long>(header + records * reclen + extra));
  };
  auto torn = cutAt(kRecords - 1, reclen / 2);  // a crash in the middle of the last record
  auto noMarker = cutAt(kRecords, 0);            // whole records, no end-of-file marker
  auto lagging = whole;                          // a crash before the count was written
  lagging[4] = 3;
  lagging[5] = lagging[6] = lagging[7] = 0;
  auto pastMarker = cutAt(1000, 0);  // bytes after the end-of-file marker at the counted end
  pastMarker.push_back(0x1A);
  pastMarker.insert(pastMarker.end(), 3 * reclen, 'x');
  pastMarker[4] = 1000 & 0xFF;
  pastMarker[5] = 1000 >> 8;
  pastMarker[6] = pastMarker[7] = 0;
  writeBytes(path("torn.dbf"), torn);
  writeBytes(path("nomarker.dbf"), noMarker);
  writeBytes(path("lagging.dbf"), lagging);
  writeBytes(path("pastmarker.dbf"), pastMarker);

  struct Case {
    const char* file;
    long count;
    int deleteEvery;
  };
  const Case cases[] = {{"whole.dbf", kRecords, 0},       {"deleted.dbf", kRecords, 7},
                        {"torn.dbf", kRecords - 1, 0},    {"nomarker.dbf", kRecords, 0},
                        {"lagging.dbf", kRecords, 0},     {"pastmarker.dbf", 1000, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Code4 code;
    code.readOnly = 1;  // nothing mended on the way: the files stay as they are
    Data4 d;
    ASSERT_EQ(d.open(code, path(c.file).c_str()), 0);
    EXPECT_EQ(d.recCount(), c.count);
    Field4 name(d, "NAME");
    long visited = 0;
    bool inOrder = true;
    for (int rc = d.top(); rc == 0; rc = d.skip()) {
      ++visited;
      inOrder = inOrder && d.recNo() == visited && trimmed(name) == "P" + std::to_string(visited) &&
                (d.deleted() != 0) == (c.deleteEvery > 0 && visited % c.deleteEvery == 0);
    }
    EXPECT_EQ(visited, c.count);
    EXPECT_TRUE(inOrder);
    EXPECT_TRUE(d.eof());
    // Back from the end, one record at a time, reads the same records.
    long back = 0;
    for (int rc = d.bottom(); rc == 0; rc = d.skip(-1)) {
      const long expected = c.count - back;
      if (d.recNo() != expected || trimmed(name) != "P" + std::to_string(expected)) break;
      ++back;
    }
    EXPECT_EQ(back, c.count);
    d.close();
  }
}

TEST_F(Walk, ATagWalkSkipsDeletedRecordsAndSeesEveryChange) {
  makeTable("p.dbf", kRecords, 7, kPointTags);
  Data4 d;
  ASSERT_EQ(d.open(cb, path("p.dbf").c_str()), 0);
  Index4 idx;
  ASSERT_EQ(idx.open(d), 0);
  ASSERT_EQ(d.select("NAME_TAG"), 0);
  Field4 name(d, "NAME");
  long visited = 0;
  for (int rc = d.top(); rc == 0; rc = d.skip()) {
    ++visited;
    EXPECT_FALSE(d.deleted());
  }
  EXPECT_EQ(visited, kRecords - kRecords / 7);
  // The count a walk would give is known without one, through every change.
  const auto walked = [&] {
    long n = 0;
    for (int rc = d.top(); rc == 0; rc = d.skip()) ++n;
    return n;
  };
  // And the records it would visit, in its order, likewise.
  const auto walkedRecords = [&] {
    std::vector<long> recs;
    for (int rc = d.top(); rc == 0; rc = d.skip()) recs.push_back(d.recNo());
    return recs;
  };
  const auto keyRecords = [&] {
    std::vector<long> recs;
    EXPECT_TRUE(d.keyRecords(recs));
    return recs;
  };
  EXPECT_EQ(d.keyCount(), visited);
  EXPECT_EQ(keyRecords(), walkedRecords());
  ASSERT_EQ(d.top(), 0);
  d.deleteRec();
  EXPECT_EQ(keyRecords().size(), static_cast<size_t>(visited - 1));  // the deletion is written first
  EXPECT_EQ(d.keyCount(), visited - 1);
  ASSERT_EQ(d.appendStart(), 0);
  name.assign(padded("NEW").c_str());
  ASSERT_EQ(d.append(), 0);
  EXPECT_EQ(d.keyCount(), visited);
  EXPECT_EQ(d.keyCount(), walked());
  EXPECT_EQ(keyRecords(), walkedRecords());
  ASSERT_EQ(d.select(nullptr), 0);
  EXPECT_EQ(d.keyCount(), d.recCount());
  EXPECT_EQ(d.keyCount(), kRecords + 1);
  EXPECT_EQ(keyRecords(), walkedRecords());
  ASSERT_EQ(d.select("NAME_TAG"), 0);

  // A record ahead of the walk changed by this program reads as changed.
  ASSERT_EQ(d.select(nullptr), 0);
  ASSERT_EQ(d.go(10), 0);
  ASSERT_EQ(d.skip(), 0);
  ASSERT_EQ(d.go(13), 0);
  name.assign(padded("Q13").c_str());
  ASSERT_EQ(d.go(11), 0);
  ASSERT_EQ(d.skip(), 0);
  ASSERT_EQ(d.skip(), 0);
  EXPECT_EQ(d.recNo(), 13);
  EXPECT_EQ(trimmed(name), "Q13");
  d.close();
}

TEST_F(Walk, WhatAnotherProgramWroteIsReadAfterALockOrARefresh) {
  makeTable("s.dbf", kRecords, 0);
  Data4 d;
  ASSERT_EQ(d.open(cb, path("s.dbf").c_str()), 0);
  Field4 name(d, "NAME");
  ASSERT_EQ(d.top(), 0);
  ASSERT_EQ(d.skip(), 0);  // the walk has begun reading ahead
  writeName("s.dbf", 3, "OTHER3");
  writeName("s.dbf", 2, "OTHER2");
  ASSERT_EQ(d.refreshRecord(), 0);
  EXPECT_EQ(trimmed(name), "OTHER2");
  ASSERT_EQ(d.lockFile(), 0);
  ASSERT_EQ(d.skip(), 0);
  EXPECT_EQ(trimmed(name), "OTHER3");
  ASSERT_EQ(d.unlock(), 0);
  d.close();
}

// Opening the index builds the keys; a reindex straight after reports the
// duplicates that build met, and builds again whatever changed since.
TEST_F(Walk, ReindexAfterOpenReportsWhatTheTableHoldsNow) {
  makeTable("r.dbf", 300, 0, kPointTags);
  writeName("r.dbf", 200, "P100");  // a duplicate the unique tag never saw
  struct Step {
    const char* what;
    std::function<void(Data4&)> change;
    int expected;
  };
  const Step steps[] = {
      {"nothing changed", [](Data4&) {}, r4unique},
      {"asked twice", [](Data4&) {}, r4unique},
      {"the duplicate renamed",
       [](Data4& d) {
         ASSERT_EQ(d.go(200), 0);
         Field4(d, "NAME").assign(padded("P200").c_str());
         ASSERT_EQ(d.flush(), 0);
       },
       0},
      {"renamed back by another program", [this](Data4&) { writeName("r.dbf", 200, "P100"); }, r4unique},
      {"the tag keeping duplicates out quietly",
       [](Data4& d) { ASSERT_EQ(Tag4(d, "NAME_TAG").unique(r4uniqueContinue), 0); }, 0},
  };
  Data4 d;
  ASSERT_EQ(d.open(cb, path("r.dbf").c_str()), 0);
  Index4 idx;
  ASSERT_EQ(idx.open(d), 0);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.change(d);
    EXPECT_EQ(d.reindex(), s.expected);
  }
  d.close();
}

}  // namespace
