// A table the engine wrote, read by an independent reader written with
// Python's standard library: header, descriptors, flags, records and marker.
#include <cstdio>

#include "TempDir.h"

namespace {

class Reader : public NvdbTest {};

// Gathers what the command prints; if the shell can't be started the result is empty, which the
// comparison in the test then rejects.
std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  // A non-zero exit marks the text, so a reader that prints every expected line and then fails
  // still doesn't match.
  if (pclose(p) != 0) out += "\n(failed)";
  return out;
}

TEST_F(Reader, AnIndependentReaderSeesTheSameTable) {
  if (std::system("python3 -c pass >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
  const FIELD4INFO fields[] = {{"NAME", 'C', 10, 0, 0}, {"NORTH", 'N', 16, 6, 0}, {"STATE", 'N', 4, 0, 0},
                               {"DONE", 'L', 1, 0, 0},  {nullptr, 0, 0, 0, 0}};
  Code4 cb;
  Data4 d;
  ASSERT_EQ(d.create(cb, path("r.dbf").c_str(), fields), 0);
  Field4 name(d, "NAME"), north(d, "NORTH"), state(d, "STATE"), done(d, "DONE");
  // The second name holds the single byte E9, which must come back as the UTF-8 pair C3 A9.
  const struct {
    const char* name;
    double north;
    long state;
  } rows[] = {{"P1", 1234.5, 3}, {"Caf\xE9", -0.25, 0}, {"P3", 7, 12}};
  for (auto& r : rows) {
    ASSERT_EQ(d.appendStart(), 0);
    name.assign(r.name);
    north.assignDouble(r.north);
    state.assignLong(r.state);
    // Only the second row has state 0, so it alone stores F.
    done.assign(r.state ? "T" : "F");
    ASSERT_EQ(d.append(), 0);
  }
  // Records count from 1, so this deletes the second row, which stays in the file with its flag
  // set.
  ASSERT_EQ(d.go(2), 0);
  d.deleteRec();
  ASSERT_EQ(d.flush(), 0);  // still open: what is on disk must already be whole

  // The fixed encoding keeps the output independent of the locale, and stderr is merged so that a
  // Python error shows in the mismatch.
  std::string out = run(std::string("PYTHONIOENCODING=utf-8 python3 ") + kvtest::TestsDir() + "/platform/nvdatabase/read_dbf.py" + " " + path("r.dbf") + " 2>&1");
  EXPECT_EQ(out,
            "version 3\n"
            "count 3\n"
            "date_ok 1\n"
            "field NAME C 10 0\n"
            "field NORTH N 16 6\n"
            "field STATE N 4 0\n"
            "field DONE L 1 0\n"
            "record live P1|1234.5|3.0|T\n"
            "record deleted Caf\xC3\xA9|-0.25|0.0|F\n"
            "record live P3|7.0|12.0|T\n");
}

}  // namespace
