// A scratch folder per test, removed afterwards, and small helpers shared by
// the table engine's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "nvdatabase/nvdatabase.h"

// Gives each test its own scratch folder, which SetUp makes and TearDown removes with all it
// holds. A derived fixture that overrides SetUp calls this one first, since path() builds on dir_.
class NvdbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array, not a pointer
    // to a literal.
    char tmpl[] = "/tmp/nvdbtest.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  // A file that can't be opened gives an empty vector, just as an empty file does.
  static std::vector<unsigned char> readBytes(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), {});
  }
  // The stream closes on return, so a table opened next sees these bytes.
  static void writeBytes(const std::string& p, const std::vector<unsigned char>& b) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  static std::string text(Field4& f) { return std::string(f.ptr(), f.len()); }
  static std::string trimmed(Field4& f) {
    std::string s = text(f);
    size_t a = s.find_first_not_of(' ');
    // With only blanks, a is npos and substr would throw.
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
  }

  std::string dir_;
};

// The point table as the program creates it.
inline const FIELD4INFO kPointFields[] = {
    {"NAME", 'C', 32, 0, 0},      {"DESC", 'C', 32, 0, 0},      {"NORTH", 'N', 16, 6, 0},
    {"EAST", 'N', 16, 6, 0},      {"ELEVATION", 'N', 16, 6, 0}, {"CODE", 'C', 32, 0, 0},
    {"STATE", 'N', 4, 0, 0},      {"PNTREF", 'C', 32, 0, 0},    {"PNTGEO", 'N', 4, 0, 0},
    {"DTMATTRIB", 'N', 4, 0, 0},  {"TIMESTAMP", 'C', 32, 0, 0}, {"ROLE", 'N', 4, 0, 0},
    {"ID", 'C', 10, 0, 0},        {"SURVORDER", 'C', 2, 0, 0},  {"PNTSURV", 'N', 4, 0, 0},
    {"ZONENUMBER", 'N', 4, 0, 0}, {"SURVHORD", 'C', 2, 0, 0},   {"SURVVORD", 'C', 2, 0, 0},
    {"NOTE", 'C', 32, 0, 0},      {nullptr, 0, 0, 0, 0}};

inline const TAG4INFO kPointTags[] = {{"NAME_TAG", "NAME", ".NOT. DELETED()", r4unique, 0},
                                      {nullptr, nullptr, nullptr, 0, 0}};

// A name right-aligned in 32 characters, as the point table keys it.
inline std::string padded(const std::string& name) {
  // Left blanks make digit names sort by value: "7" gets 31 and "10" gets 30, so "7" comes first.
  // The size test also keeps the unsigned 32 - size from wrapping; longer names pass uncut.
  return name.size() >= 32 ? name : std::string(32 - name.size(), ' ') + name;
}
