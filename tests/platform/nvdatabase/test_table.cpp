// Table files: create, append, reopen and read back, field conversions, the
// movers' results, crash safety and damaged files.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <limits>
#include <cstring>
#include <iterator>
#include <random>

#include "../../support/SmallDisk.h"
#include "TempDir.h"

namespace {

// The full-disk case mounts its small file system in a namespace of this
// program's own, entered before anything else runs.
const kvtest::PrivateMounts kPrivateMounts;

const FIELD4INFO kKinds[] = {{"NAME", 'C', 8, 0, 0},
                             {"COUNT", 'N', 6, 0, 0},
                             {"VALUE", 'N', 10, 3, 0},
                             {"FLAG", 'L', 1, 0, 0},
                             {nullptr, 0, 0, 0, 0}};

class Table : public NvdbTest {
 protected:
  // A table of n records: NAME "R<i>", COUNT i, VALUE i + 0.5, FLAG for odd i.
  void makeTable(const std::string& file, int n) {
    Data4 d;
    ASSERT_EQ(d.create(cb, path(file).c_str(), kKinds), 0);
    Field4 name(d, "NAME"), count(d, "COUNT"), value(d, "VALUE"), flag(d, "FLAG");
    for (int i = 1; i <= n; ++i) {
      ASSERT_EQ(d.appendStart(), 0);
      name.assign(("R" + std::to_string(i)).c_str());
      count.assignLong(i);
      value.assignDouble(i + 0.5);
      flag.assign(i % 2 ? "T" : "F");
      ASSERT_EQ(d.append(), 0);
    }
    ASSERT_EQ(d.close(), 0);
  }
  Code4 cb;
};

TEST_F(Table, CreateAppendReopenReadsEveryFieldKind) {
  makeTable("kinds.dbf", 3);
  Data4 d;
  ASSERT_EQ(d.open(cb, path("kinds").c_str()), 0);  // ".dbf" added
  EXPECT_EQ(d.recCount(), 3);
  ASSERT_EQ(d.numFields(), 4);
  const char* names[] = {"NAME", "COUNT", "VALUE", "FLAG"};
  const char types[] = {'C', 'N', 'N', 'L'};
  const unsigned lens[] = {8, 6, 10, 1};
  const int decs[] = {0, 0, 3, 0};
  for (int j = 1; j <= 4; ++j) {
    Field4 f(d, j);
    EXPECT_STREQ(f.name(), names[j - 1]);
    EXPECT_EQ(f.type(), types[j - 1]);
    EXPECT_EQ(f.len(), lens[j - 1]);
    EXPECT_EQ(f.decimals(), decs[j - 1]);
  }
  Field4 name(d, "name"), count(d, "COUNT"), value(d, "VALUE"), flag(d, "FLAG");
  ASSERT_EQ(d.top(), 0);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(d.recNo(), i);
    EXPECT_EQ(text(name), "R" + std::to_string(i) + std::string(6, ' '));
    EXPECT_EQ(static_cast<long>(count), i);
    EXPECT_EQ(text(count), "     " + std::to_string(i));
    EXPECT_DOUBLE_EQ(static_cast<double>(value), i + 0.5);
    EXPECT_EQ(text(value), "     " + std::to_string(i) + ".500");
    EXPECT_EQ(flag.isTrue(), i % 2);
    EXPECT_FALSE(d.deleted());
    EXPECT_EQ(d.skip(), i < 3 ? 0 : r4eof);
  }
  EXPECT_TRUE(d.eof());
}

TEST_F(Table, FieldAssignmentCutsPadsAndFormats) {
  const FIELD4INFO fields[] = {{"T", 'C', 4, 0, 0},  {"N62", 'N', 6, 2, 0},  {"N4", 'N', 4, 0, 0},
                               {"N16", 'N', 16, 0, 0}, {nullptr, 0, 0, 0, 0}};
  Data4 d;
  ASSERT_EQ(d.create(cb, path("f.dbf").c_str(), fields), 0);
  ASSERT_EQ(d.appendStart(), 0);
  Field4 t(d, "T"), n62(d, "N62"), n4(d, "N4"), n16(d, "N16");
  struct Case {
    Field4* f;
    int op;  // 0 text, 1 long, 2 double
    const char* text;
    double num;
    const char* stored;
  } cases[] = {
      {&t, 0, "ABCDEF", 0, "ABCD"},
      {&t, 0, "AB", 0, "AB  "},
      {&t, 0, "\xC5\xE9", 0, "\xC5\xE9  "},  // Windows-1252 bytes go in untouched
      {&n62, 2, nullptr, 1.5, "  1.50"},
      {&n62, 2, nullptr, -0.0, "  0.00"},
      {&n62, 2, nullptr, -12.345, "-12.35"},
      {&n62, 2, nullptr, 1234.5, "******"},
      {&n62, 1, nullptr, 3, "  3.00"},
      {&n4, 1, nullptr, 12345, "****"},
      {&n4, 1, nullptr, -42, " -42"},
      {&n16, 0, "               7", 0, "               7"},
      {&n16, 1, nullptr, 7, "               7"},
  };
  for (const Case& c : cases) {
    if (c.op == 0)
      c.f->assign(c.text);
    else if (c.op == 1)
      c.f->assignLong(static_cast<long>(c.num));
    else
      c.f->assignDouble(c.num);
    EXPECT_EQ(text(*c.f), c.stored) << c.f->name() << " " << (c.text ? c.text : "") << c.num;
  }
  // Reading: blank reads 0; reading stops at the first character that is no digit.
  n62.assign("");
  EXPECT_EQ(static_cast<double>(n62), 0.0);
  EXPECT_EQ(static_cast<long>(n62), 0);
  n62.assign(" 12.75");
  EXPECT_EQ(static_cast<long>(n62), 12);
  EXPECT_DOUBLE_EQ(static_cast<double>(n62), 12.75);
  n4.assign("****");
  EXPECT_EQ(static_cast<double>(n4), 0.0);
  // Digits beyond what a long holds saturate instead of overflowing.
  n16.assign("9722222222222222");
  EXPECT_EQ(static_cast<long>(n16), 9722222222222222L);
  {
    const FIELD4INFO wide[] = {{"N20", 'N', 20, 0, 0}, {nullptr, 0, 0, 0, 0}};
    Data4 w;
    ASSERT_EQ(w.create(cb, path("w.dbf").c_str(), wide), 0);
    ASSERT_EQ(w.appendStart(), 0);
    Field4 n20(w, "N20");
    constexpr long kMax = std::numeric_limits<long>::max();
    const struct {
      const char* stored;
      long read;
    } cases[] = {{"97222222222222222229", kMax},
                 {"99999999999999999999", kMax},
                 {"-9722222222222222222", -kMax},
                 {" 9223372036854775807", kMax},
                 {" 9223372036854775806", kMax - 1}};
    for (const auto& c : cases) {
      n20.assign(c.stored);
      EXPECT_EQ(static_cast<long>(n20), c.read) << c.stored;
    }
    w.close();
  }
  Str4large s("ABCDEF");
  EXPECT_EQ(s.len(), 6u);
  t.assign(s);
  EXPECT_EQ(text(t), "ABCD");
}

TEST_F(Table, CreateNeverReplacesAnExistingTable) {
  makeTable("keep.dbf", 2);
  auto before = readBytes(path("keep.dbf"));
  Data4 d;
  EXPECT_EQ(d.create(cb, path("keep.dbf").c_str(), kKinds), r4noCreate);
  EXPECT_FALSE(d.isValid());
  EXPECT_EQ(readBytes(path("keep.dbf")), before);

  // Switched off, the new empty table replaces the old one in one step.
  cb.safety = 0;
  ASSERT_EQ(d.create(cb, path("keep.dbf").c_str(), kKinds), 0);
  EXPECT_EQ(d.recCount(), 0);
  d.close();
  EXPECT_EQ(readBytes(path("keep.dbf")).size(), 32u + 4 * 32 + 1 + 1);
  for (const auto& e : std::filesystem::directory_iterator(dir_))
    EXPECT_EQ(e.path().filename().string().find(".dbf."), std::string::npos) << "temporary file left behind";
}

TEST_F(Table, CreateRefusesBadFieldLists) {
  struct Case {
    FIELD4INFO f;
    int rc;
  } cases[] = {
      {{"MENU", 'C', 0, 0, 0}, e4fieldType},     // a menu without items
      {{"WIDE", 'C', 255, 0, 0}, e4fieldType},   {{"N", 'N', 21, 0, 0}, e4fieldType},
      {{"N", 'N', 4, 3, 0}, e4fieldType},        {{"L", 'L', 2, 0, 0}, e4fieldType},
      {{"X", 'X', 4, 0, 0}, e4fieldType},        {{"1ST", 'C', 4, 0, 0}, e4fieldName},
      {{"TOOLONGNAME", 'C', 4, 0, 0}, e4fieldName}, {{"A-B", 'C', 4, 0, 0}, e4fieldName},
      {{"NUL", 'C', 4, 0, 1}, e4fieldType},
  };
  for (const Case& c : cases) {
    FIELD4INFO fields[] = {{"OK", 'C', 4, 0, 0}, c.f, {nullptr, 0, 0, 0, 0}};
    Data4 d;
    EXPECT_EQ(d.create(cb, path("bad.dbf").c_str(), fields), c.rc) << c.f.name;
    EXPECT_FALSE(std::filesystem::exists(path("bad.dbf")));
  }
  const FIELD4INFO dup[] = {{"A", 'C', 4, 0, 0}, {"a", 'C', 4, 0, 0}, {nullptr, 0, 0, 0, 0}};
  const FIELD4INFO none[] = {{nullptr, 0, 0, 0, 0}};
  Data4 d;
  EXPECT_EQ(d.create(cb, path("bad.dbf").c_str(), dup), e4fieldName);
  EXPECT_EQ(d.create(cb, path("bad.dbf").c_str(), none), e4fieldName);
  EXPECT_FALSE(std::filesystem::exists(path("bad.dbf")));
}

TEST_F(Table, MoversReportEndsAndMissingRecords) {
  Data4 d;
  ASSERT_EQ(d.create(cb, path("m.dbf").c_str(), kKinds), 0);
  EXPECT_EQ(d.top(), r4eof);
  EXPECT_EQ(d.bottom(), r4eof);
  EXPECT_EQ(d.go(1), r4entry);
  d.close();
  makeTable("m3.dbf", 3);
  ASSERT_EQ(d.open(cb, path("m3.dbf").c_str()), 0);
  EXPECT_EQ(d.go(0), r4entry);
  EXPECT_EQ(d.go(4), r4entry);
  EXPECT_EQ(d.go(2), 0);
  EXPECT_EQ(d.skip(5), r4eof);
  EXPECT_TRUE(d.eof());
  EXPECT_EQ(d.skip(-1), 0);
  EXPECT_EQ(d.recNo(), 3);
  EXPECT_EQ(d.skip(-5), r4bof);
  EXPECT_TRUE(d.bof());
  EXPECT_EQ(d.recNo(), 1);
  EXPECT_EQ(d.bottom(), 0);
  EXPECT_EQ(d.recNo(), 3);
  EXPECT_EQ(d.skip(LONG_MAX), r4eof);
  EXPECT_EQ(d.skip(LONG_MIN), r4bof);
  EXPECT_EQ(d.recNo(), 1);
}

TEST_F(Table, ChangesReachTheFileOnFlushMoveOrCloseAndRefreshDropsThem) {
  makeTable("c.dbf", 3);
  Data4 d;
  ASSERT_EQ(d.open(cb, path("c.dbf").c_str()), 0);
  Field4 name(d, "NAME");
  const size_t rec2 = 32 + 4 * 32 + 1 + 26;  // record 2
  ASSERT_EQ(d.go(2), 0);
  name.assign("FLUSHED");
  ASSERT_EQ(d.flush(), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(readBytes(path("c.dbf")).data()) + rec2 + 1, 7), "FLUSHED");

  name.assign("DROPPED");
  ASSERT_EQ(d.refreshRecord(), 0);
  EXPECT_EQ(text(name), "FLUSHED ");
  name.assign("MOVED");
  ASSERT_EQ(d.top(), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(readBytes(path("c.dbf")).data()) + rec2 + 1, 5), "MOVED");
  ASSERT_EQ(d.go(3), 0);
  d.deleteRec();
  EXPECT_TRUE(d.deleted());
  ASSERT_EQ(d.close(), 0);
  ASSERT_EQ(d.open(cb, path("c.dbf").c_str()), 0);
  ASSERT_EQ(d.go(3), 0);
  EXPECT_TRUE(d.deleted());
  d.recall();
  EXPECT_FALSE(d.deleted());
}

// A copy of the file taken while the table is still open stands for the disk
// after a crash: once append and flush returned, the record and its count are there.
TEST_F(Table, AFlushedAppendSurvivesACrash) {
  Data4 d;
  ASSERT_EQ(d.create(cb, path("crash.dbf").c_str(), kKinds), 0);
  Field4 name(d, "NAME");
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(d.appendStart(), 0);
    name.assign(i ? "SECOND" : "FIRST");
    ASSERT_EQ(d.append(), 0);
  }
  ASSERT_EQ(d.flush(), 0);
  auto bytes = readBytes(path("crash.dbf"));
  ASSERT_EQ(bytes.size(), 32u + 4 * 32 + 1 + 2 * 26 + 1);
  EXPECT_EQ(bytes[4], 2);
  EXPECT_EQ(bytes.back(), 0x1A);
  writeBytes(path("copy.dbf"), bytes);
  Code4 other;
  Data4 copy;
  ASSERT_EQ(copy.open(other, path("copy.dbf").c_str()), 0);
  EXPECT_EQ(copy.recCount(), 2);
  Field4 n(copy, "NAME");
  ASSERT_EQ(copy.bottom(), 0);
  EXPECT_EQ(trimmed(n), "SECOND");
}

// Appends leave the header's count to the next flush or close; a program that
// dies before then (a copy of the open file stands for what it left) still
// has every appended record, and appending to that file goes after them.
TEST_F(Table, UnflushedAppendsSurviveACrashAndTheCountFollowsOnFlush) {
  Data4 d;
  ASSERT_EQ(d.create(cb, path("run.dbf").c_str(), kKinds), 0);
  Field4 name(d, "NAME");
  for (int i = 1; i <= 3; ++i) {
    ASSERT_EQ(d.appendStart(), 0);
    name.assign(("P" + std::to_string(i)).c_str());
    ASSERT_EQ(d.append(), 0);
  }
  const size_t header = 32 + 4 * 32 + 1, reclen = 26;
  auto bytes = readBytes(path("run.dbf"));
  ASSERT_EQ(bytes.size(), header + 3 * reclen + 1);
  EXPECT_EQ(bytes[4], 0);  // the count is not yet written
  EXPECT_EQ(bytes.back(), 0x1A);
  writeBytes(path("died.dbf"), bytes);
  {
    Code4 other;
    Data4 copy;
    ASSERT_EQ(copy.open(other, path("died.dbf").c_str()), 0);
    EXPECT_EQ(copy.recCount(), 3);
    Field4 n(copy, "NAME");
    ASSERT_EQ(copy.bottom(), 0);
    EXPECT_EQ(trimmed(n), "P3");
    ASSERT_EQ(copy.appendStart(), 0);
    n.assign("P4");
    ASSERT_EQ(copy.append(), 0);
    ASSERT_EQ(copy.close(), 0);
    auto after = readBytes(path("died.dbf"));
    ASSERT_EQ(after.size(), header + 4 * reclen + 1);
    EXPECT_EQ(after[4], 4);
  }
  ASSERT_EQ(d.flush(), 0);
  EXPECT_EQ(readBytes(path("run.dbf"))[4], 3);
  // An append after a flush marks the count stale again; close writes it.
  ASSERT_EQ(d.appendStart(), 0);
  name.assign("P4");
  ASSERT_EQ(d.append(), 0);
  EXPECT_EQ(readBytes(path("run.dbf"))[4], 3);
  ASSERT_EQ(d.close(), 0);
  EXPECT_EQ(readBytes(path("run.dbf"))[4], 4);
}

// Write-behind holds a bulk run's new records in memory: movers, changes,
// deletes, tag seeks and relation views find them there, the file keeps
// its last whole state until the flush (a program that dies meanwhile
// leaves the table as before), and every way out writes them: flush,
// switching it off, pack and close.
TEST_F(Table, WriteBehindHoldsNewRecordsUntilFlushAndEveryWayOutWritesThem) {
  const size_t header = 32 + 4 * 32 + 1, reclen = 26;
  const TAG4INFO tags[] = {{"NAME_TAG", "NAME", nullptr, r4unique, 0}, {nullptr, nullptr, nullptr, 0, 0}};
  enum Exit { kFlush, kSwitchOff, kPack, kClose };
  for (Exit exit : {kFlush, kSwitchOff, kPack, kClose}) {
    SCOPED_TRACE(exit);
    const std::string file = "wb" + std::to_string(exit) + ".dbf";
    {
      Data4 d;
      ASSERT_EQ(d.create(cb, path(file).c_str(), kKinds, tags), 0);
      Field4 name(d, "NAME"), count(d, "COUNT");
      // One record in the file before the run: changed in place as always.
      ASSERT_EQ(d.appendStart(), 0);
      name.assign("P0");
      ASSERT_EQ(d.append(), 0);
      ASSERT_EQ(d.flush(), 0);
      const auto before = readBytes(path(file));
      ASSERT_EQ(before.size(), header + reclen + 1);

      // The barrier runs before the held records reach the file, once for
      // each write of them, and never while none are held.
      std::vector<size_t> barrierSaw;
      d.writeBarrier([&] { barrierSaw.push_back(readBytes(path(file)).size()); });
      ASSERT_EQ(d.flush(), 0);
      EXPECT_TRUE(barrierSaw.empty());

      ASSERT_EQ(d.writeBehind(1), 0);
      for (int i = 1; i <= 4; ++i) {
        ASSERT_EQ(d.appendStart(), 0);
        name.assign(("P" + std::to_string(i)).c_str());
        count.assignLong(i);
        ASSERT_EQ(d.append(), 0);
      }
      ASSERT_EQ(d.appendStart(), 0);
      name.assign("P2");
      EXPECT_EQ(d.append(), r4unique);  // the unique tag sees held records
      EXPECT_EQ(readBytes(path(file)), before);
      EXPECT_EQ(d.recCount(), 5);
      // Change a held record, delete another, through a seek of the tag.
      ASSERT_EQ(d.select("NAME_TAG"), 0);
      ASSERT_EQ(d.seek("P3"), 0);
      count.assignLong(33);
      ASSERT_EQ(d.seek("P4"), 0);
      d.deleteRec();
      ASSERT_EQ(d.seek("P0"), 0);
      count.assignLong(7);
      ASSERT_EQ(d.go(4), 0);
      EXPECT_EQ(static_cast<long>(count), 33);
      ASSERT_EQ(d.go(5), 0);
      EXPECT_TRUE(d.deleted());
      // The file holds the record before the run, changed, and nothing more.
      auto now = readBytes(path(file));
      ASSERT_EQ(now.size(), header + reclen + 1);
      EXPECT_EQ(std::string(now.begin() + header + 9, now.begin() + header + 15), "     7");
      Relate4set view(d);
      ASSERT_EQ(view.top(), 0);
      EXPECT_EQ(view.rowCount(), 5);
      ASSERT_EQ(d.reindex(), 0);
      ASSERT_EQ(d.seek("P1"), 0);

      switch (exit) {
        case kFlush: ASSERT_EQ(d.flush(), 0); break;
        case kSwitchOff: ASSERT_EQ(d.writeBehind(0), 0); break;
        case kPack: ASSERT_EQ(d.pack(), 0); break;
        case kClose: ASSERT_EQ(d.close(), 0); break;
      }
      EXPECT_EQ(barrierSaw, std::vector<size_t>{header + reclen + 1});
      if (exit != kClose) {
        EXPECT_EQ(readBytes(path(file)).size(), header + (exit == kPack ? 4 : 5) * reclen + 1);
        ASSERT_EQ(d.close(), 0);
        EXPECT_EQ(barrierSaw.size(), 1u) << "called again with nothing held";
      }
    }
    Data4 d;
    ASSERT_EQ(d.open(cb, path(file).c_str()), 0);
    const long expected = exit == kPack ? 4 : 5;
    EXPECT_EQ(d.recCount(), expected);
    auto bytes = readBytes(path(file));
    EXPECT_EQ(bytes[4], expected);
    EXPECT_EQ(bytes.back(), 0x1A);
    Field4 name(d, "NAME"), count(d, "COUNT");
    const char* names[] = {"P0", "P1", "P2", "P3", "P4"};
    const long counts[] = {7, 1, 2, 33, 4};
    long n = 0;
    for (int rc = d.top(); rc == 0; rc = d.skip(1), ++n) {
      const long i = n;
      EXPECT_EQ(trimmed(name), names[i]);
      EXPECT_EQ(static_cast<long>(count), counts[i]);
      EXPECT_EQ(d.deleted(), i == 4 ? 1 : 0);
    }
    EXPECT_EQ(n, expected);
    ASSERT_EQ(d.close(), 0);
  }
}

// A bulk run longer than one block of held records: records read back,
// changed and deleted across the blocks' edges, and the file written at the
// end holds the same bytes as the same run written record by record.
TEST_F(Table, WriteBehindOverSeveralBlocksWritesWhatPlainAppendsWrite) {
  // Wide records, so that a few hundred of them fill several blocks.
  const FIELD4INFO wide[] = {{"NAME", 'C', 10, 0, 0}, {"COUNT", 'N', 8, 0, 0}, {"A", 'C', 254, 0, 0},
                             {"B", 'C', 254, 0, 0},   {"C", 'C', 254, 0, 0},  {"D", 'C', 254, 0, 0},
                             {nullptr, 0, 0, 0, 0}};
  const TAG4INFO tags[] = {{"NAME_TAG", "NAME", nullptr, r4unique, 0}, {nullptr, nullptr, nullptr, 0, 0}};
  const int records = 3000;  // records of 1035 bytes: three blocks
  const long changed[] = {1, 2, 1013, 1014, 1015, 2026, 2027, 2028, 2999, 3000};  // 1013 a block
  for (int held = 0; held <= 1; ++held) {
    SCOPED_TRACE(held);
    const std::string file = held ? "held.dbf" : "plain.dbf";
    Data4 d;
    ASSERT_EQ(d.create(cb, path(file).c_str(), wide, tags), 0);
    ASSERT_EQ(d.writeBehind(held), 0);
    Field4 name(d, "NAME"), count(d, "COUNT"), a(d, "A"), b(d, "D");
    for (int i = 1; i <= records; ++i) {
      ASSERT_EQ(d.appendStart(), 0);
      name.assign(("R" + std::to_string(i)).c_str());
      count.assignLong(i);
      a.assign(std::string(static_cast<size_t>(i % 254), static_cast<char>('a' + i % 26)).c_str());
      b.assign(std::to_string(i * 7).c_str());
      ASSERT_EQ(d.append(), 0);
    }
    for (long n : changed) {
      ASSERT_EQ(d.go(n), 0);
      EXPECT_EQ(static_cast<long>(count), n);
      count.assignLong(n * 10);
      if (n % 2 == 0) d.deleteRec();
    }
    // Every record reads back as written, wherever it is held.
    for (long n = 1; n <= records; ++n) {
      ASSERT_EQ(d.go(n), 0);
      const bool wasChanged = std::find(std::begin(changed), std::end(changed), n) != std::end(changed);
      EXPECT_EQ(static_cast<long>(count), wasChanged ? n * 10 : n);
      EXPECT_EQ(d.deleted(), wasChanged && n % 2 == 0 ? 1 : 0);
    }
    ASSERT_EQ(d.select("NAME_TAG"), 0);
    ASSERT_EQ(d.seek("R2048"), 0);
    EXPECT_EQ(d.recNo(), 2048);
    ASSERT_EQ(d.close(), 0);
  }
  EXPECT_EQ(readBytes(path("held.dbf")), readBytes(path("plain.dbf")));
}

// A disk that cannot take what is written: the failed write is reported,
// with the system's reason, by the append, the flush and the close that
// met it; records held by write-behind stay held and counted, and the file
// keeps exactly the whole records it had, so that what a caller reports as
// not written is not in the table when it opens again.
TEST_F(Table, AFullDiskIsReportedAndTheFileKeepsItsWholeRecords) {
  const size_t header = 32 + 4 * 32 + 1, reclen = 26;
  kvtest::SmallDisk disk(path("small"), 64 * 1024);
  ASSERT_TRUE(disk.ok());
  SCOPED_TRACE(disk.kind());

  // Held records that do not fit: the flush and the close fail, the file
  // is as it was before the run.
  const std::string held = path("small/held.dbf");
  {
    Data4 d;
    ASSERT_EQ(d.create(cb, held.c_str(), kKinds), 0);
    Field4 name(d, "NAME");
    ASSERT_EQ(d.appendStart(), 0);
    name.assign("FIRST");
    ASSERT_EQ(d.append(), 0);
    ASSERT_EQ(d.flush(), 0);
    const auto before = readBytes(held);
    ASSERT_EQ(d.writeBehind(1), 0);
    const long run = 4000;  // 104 KB of records
    for (long i = 0; i < run; ++i) {
      ASSERT_EQ(d.appendStart(), 0);
      name.assign(("H" + std::to_string(i)).c_str());
      ASSERT_EQ(d.append(), 0) << i;
    }
    cb.systemError = 0;
    EXPECT_EQ(d.flush(), e4write);
    EXPECT_NE(cb.systemError, 0);
    EXPECT_EQ(d.heldCount(), run);
    EXPECT_EQ(d.recCount(), run + 1);
    EXPECT_EQ(readBytes(held), before);
    EXPECT_EQ(d.close(), e4write);
  }
  {
    Data4 d;
    ASSERT_EQ(d.open(cb, held.c_str()), 0);
    EXPECT_EQ(d.recCount(), 1);
    EXPECT_EQ(d.heldCount(), 0);
    ASSERT_EQ(d.close(), 0);
  }
  std::filesystem::remove(held);

  // Plain appends up to the full disk: the one that fails leaves nothing of
  // itself, and every record before it opens again.
  const std::string plain = path("small/plain.dbf");
  long written = 0;
  {
    Data4 d;
    ASSERT_EQ(d.create(cb, plain.c_str(), kKinds), 0);
    Field4 name(d, "NAME"), count(d, "COUNT");
    for (;;) {
      ASSERT_EQ(d.appendStart(), 0);
      name.assign(("P" + std::to_string(written)).c_str());
      count.assignLong(written);
      const int rc = d.append();
      if (rc != 0) {
        EXPECT_EQ(rc, e4write);
        break;
      }
      ASSERT_LT(++written, 100000) << "the disk never filled";
    }
    EXPECT_NE(cb.systemError, 0);
    EXPECT_EQ(d.recCount(), written);
    EXPECT_EQ(readBytes(plain).size(), header + static_cast<size_t>(written) * reclen + 1);
    d.close();
  }
  ASSERT_GT(written, 100);
  Data4 d;
  ASSERT_EQ(d.open(cb, plain.c_str()), 0);
  EXPECT_EQ(d.recCount(), written);
  Field4 count(d, "COUNT");
  ASSERT_EQ(d.go(written), 0);
  EXPECT_EQ(static_cast<long>(count), written - 1);
  ASSERT_EQ(d.close(), 0);
}

TEST_F(Table, HeaderCountDisagreeingWithLengthOpensWithTheWholeRecords) {
  makeTable("t.dbf", 5);
  auto bytes = readBytes(path("t.dbf"));
  const size_t header = 32 + 4 * 32 + 1, reclen = 26;

  // Cut in the middle of record 4: records 1 to 3 remain.
  std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + static_cast<long>(header + 3 * reclen + 7));
  writeBytes(path("cut.dbf"), cut);
  Data4 d;
  ASSERT_EQ(d.open(cb, path("cut.dbf").c_str()), 0);
  EXPECT_EQ(d.recCount(), 3);
  Field4 name(d, "NAME");
  ASSERT_EQ(d.bottom(), 0);
  EXPECT_EQ(trimmed(name), "R3");
  // An append goes after the whole records and leaves a proper file.
  ASSERT_EQ(d.appendStart(), 0);
  name.assign("NEW");
  ASSERT_EQ(d.append(), 0);
  ASSERT_EQ(d.close(), 0);
  auto fixed = readBytes(path("cut.dbf"));
  EXPECT_EQ(fixed.size(), header + 4 * reclen + 1);
  EXPECT_EQ(fixed[4], 4);
  EXPECT_EQ(fixed.back(), 0x1A);

  // A count that lags the records (a crash before the count was written).
  auto lag = bytes;
  lag[4] = 2;
  writeBytes(path("lag.dbf"), lag);
  ASSERT_EQ(d.open(cb, path("lag.dbf").c_str()), 0);
  EXPECT_EQ(d.recCount(), 5);
  d.close();

  // Bytes after the end-of-file marker are not records.
  std::vector<unsigned char> tail(bytes.begin(), bytes.begin() + static_cast<long>(header + 2 * reclen));
  tail.push_back(0x1A);
  tail.insert(tail.end(), 40, 'x');
  tail[4] = 2;
  writeBytes(path("tail.dbf"), tail);
  ASSERT_EQ(d.open(cb, path("tail.dbf").c_str()), 0);
  EXPECT_EQ(d.recCount(), 2);
  d.close();

  // Closing a cut table gives it its proper count and end.
  writeBytes(path("cut2.dbf"), cut);
  ASSERT_EQ(d.open(cb, path("cut2.dbf").c_str()), 0);
  ASSERT_EQ(d.close(), 0);
  auto closed = readBytes(path("cut2.dbf"));
  EXPECT_EQ(closed.size(), header + 3 * reclen + 1);
  EXPECT_EQ(closed[4], 3);
  EXPECT_EQ(closed.back(), 0x1A);
}

TEST_F(Table, DamagedTablesGiveAnErrorCode) {
  makeTable("good.dbf", 3);
  const auto good = readBytes(path("good.dbf"));
  struct Case {
    const char* what;
    std::function<void(std::vector<unsigned char>&)> damage;
  } cases[] = {
      {"empty", [](auto& b) { b.clear(); }},
      {"short header", [](auto& b) { b.resize(20); }},
      {"header length 0", [](auto& b) { b[8] = b[9] = 0; }},
      {"header past the end", [](auto& b) { b[9] = 0x40; }},
      {"record length 0", [](auto& b) { b[10] = b[11] = 0; }},
      {"record length shorter than the fields", [](auto& b) { b[10] = 10; }},
      {"no terminator", [](auto& b) { b[32 + 4 * 32] = 'Z'; }},
      {"empty field name", [](auto& b) { b[32] = 0; }},
      {"cut in the descriptors", [](auto& b) { b.resize(70); }},
  };
  for (const Case& c : cases) {
    auto b = good;
    c.damage(b);
    writeBytes(path("bad.dbf"), b);
    Data4 d;
    EXPECT_EQ(d.open(cb, path("bad.dbf").c_str()), e4data) << c.what;
    EXPECT_FALSE(d.isValid());
  }
  Data4 d;
  EXPECT_EQ(d.open(cb, path("missing.dbf").c_str()), r4noOpen);
}

// Every cut and random damage either opens or is refused; what opens reads to the end.
TEST_F(Table, HostileFilesNeverCrash) {
  makeTable("good.dbf", 4);
  const auto good = readBytes(path("good.dbf"));
  std::mt19937 rng(7);
  for (size_t trial = 0; trial < good.size() + 300; ++trial) {
    auto b = good;
    if (trial < good.size()) {
      b.resize(trial);
    } else {
      for (int k = 0; k < 3; ++k) b[rng() % b.size()] = static_cast<unsigned char>(rng());
    }
    writeBytes(path("h.dbf"), b);
    Code4 c;
    Data4 d;
    int rc = d.open(c, path("h.dbf").c_str());
    if (rc != 0) {
      EXPECT_LT(rc, 0) << trial;
      continue;
    }
    long visited = 0;
    for (int r = d.top(); r == 0; r = d.skip()) {
      for (int j = 1; j <= d.numFields(); ++j) {
        Field4 f(d, j);
        (void)static_cast<double>(f);
        (void)f.isTrue();
      }
      ++visited;
    }
    EXPECT_EQ(visited, d.recCount());
  }
}

TEST_F(Table, AliasesAndOpenTablesOfTheEngine) {
  makeTable("Points.dbf", 1);
  Data4 d;
  ASSERT_EQ(d.open(cb, path("Points.dbf").c_str()), 0);
  EXPECT_STREQ(d.alias(), "Points");
  EXPECT_TRUE(cb.data("POINTS").isValid());
  d.alias("Alias");
  EXPECT_FALSE(cb.data("Points").isValid());
  Data4 found = cb.data("alias");
  ASSERT_TRUE(found.isValid());
  EXPECT_EQ(found.dat(), d.dat());
  EXPECT_EQ(std::string(found.fileName()), path("Points.dbf"));

  Data4 twice;
  EXPECT_EQ(twice.open(cb, path("Points.dbf").c_str()), e4instance);
  ASSERT_EQ(found.close(), 0);
  EXPECT_FALSE(d.isValid());  // every copy of the handle sees the close
  EXPECT_FALSE(cb.data("Alias").isValid());
  Field4 stale;
  EXPECT_NE(stale.init(d, "NAME"), 0);
  stale.assign("x");  // harmless on a closed table
}

TEST_F(Table, FileNamesAreFoundWithoutCase) {
  makeTable("TREES.DBF", 2);
  Data4 d;
  ASSERT_EQ(d.open(cb, path("trees").c_str()), 0);
  EXPECT_EQ(d.recCount(), 2);
}

TEST_F(Table, ExclusiveAccessAndLocks) {
  makeTable("l.dbf", 1);
  Code4 first, second;
  first.accessMode = second.accessMode = OPEN4DENY_RW;
  Data4 a, b;
  ASSERT_EQ(a.open(first, path("l.dbf").c_str()), 0);
  EXPECT_EQ(b.open(second, path("l.dbf").c_str()), e4open);
  a.close();
  first.accessMode = second.accessMode = OPEN4DENY_NONE;
  ASSERT_EQ(a.open(first, path("l.dbf").c_str()), 0);
  ASSERT_EQ(b.open(second, path("l.dbf").c_str()), 0);
  EXPECT_EQ(a.lockFile(), 0);
  EXPECT_EQ(b.lockFile(), r4locked);
  EXPECT_EQ(a.unlock(), 0);
  EXPECT_EQ(b.lockFile(), 0);
}

TEST_F(Table, FunctionCallsOnHandles) {
  const FIELD4INFO fields[] = {{"NAME", 'C', 32, 0, 0}, {"H", 'N', 7, 2, 0}, {"OK", 'L', 1, 0, 0},
                               {nullptr, 0, 0, 0, 0}};
  DATA4* d = d4create(&cb, path("TREES.dbf").c_str(), fields, nullptr);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d4create(&cb, path("TREES.dbf").c_str(), fields, nullptr), nullptr);
  FIELD4* name = d4field(d, "NAME");
  FIELD4* h = d4field(d, "H");
  FIELD4* ok = d4field(d, "OK");
  ASSERT_TRUE(name && h && ok);
  EXPECT_EQ(d4field(d, "NOPE"), nullptr);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(d4appendStart(d, 0), 0);
    f4assign(name, ("P" + std::to_string(i)).c_str());
    f4assignDouble(h, 1.25 * i);
    f4assign(ok, i == 1 ? "T" : "F");
    ASSERT_EQ(d4append(d), 0);
    ASSERT_EQ(d4flush(d), 0);
  }
  EXPECT_EQ(code4data(&cb, "trees"), d);
  EXPECT_EQ(f4type(h), 'N');
  EXPECT_EQ(f4decimals(h), 2);
  EXPECT_EQ(f4len(name), 32u);
  ASSERT_EQ(d4goLow(d, 2, 1), 0);
  EXPECT_DOUBLE_EQ(f4double(h), 1.25);
  EXPECT_EQ(f4true(ok), 1);
  d4delete(d);
  EXPECT_EQ(d4pack(d), 0);
  EXPECT_EQ(d4recCount(d), 2);
  int n = 0;
  for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) ++n;
  EXPECT_EQ(n, 2);
  std::string file = d4fileName(d);
  EXPECT_EQ(file, path("TREES.dbf"));
  EXPECT_EQ(d4close(d), 0);
  EXPECT_EQ(code4data(&cb, "TREES"), nullptr);
}

}  // namespace
