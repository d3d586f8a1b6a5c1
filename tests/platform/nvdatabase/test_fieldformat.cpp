// Numbers written into number fields: the stored bytes must be what the
// printf-based writer the tables were always written with stores, for every
// width and decimal count a field may have and every double, rounding ties,
// carries, negative zero, overflow and non-finite values included.
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "TempDir.h"

namespace {

// The writer the stored tables were made with: "%.*f" right-aligned in the
// field, asterisks when it does not fit, no "-0", asterisks for NaN and
// infinities.
std::string printfField(unsigned width, unsigned dec, double value) {
  if (!std::isfinite(value)) return std::string(width, '*');
  if (value == 0) value = 0;
  char buf[400];
  int n = std::snprintf(buf, sizeof buf, "%.*f", static_cast<int>(dec), value);
  if (n >= static_cast<int>(sizeof buf)) n = -1;
  if (n < 0 || n > static_cast<int>(width)) return std::string(width, '*');
  return std::string(width - static_cast<unsigned>(n), ' ') + std::string(buf, static_cast<size_t>(n));
}

class FieldFormat : public NvdbTest {
 protected:
  // One table with a number field of every width and decimal count a table
  // may declare: widths 1 to 20, decimals 0 to 15 leaving room for "0.".
  void SetUp() override {
    NvdbTest::SetUp();
    for (unsigned len = 1; len <= 20; ++len)
      for (unsigned dec = 0; dec <= 15; ++dec)
        if (dec == 0 || dec + 2 <= len) names_.push_back("N" + std::to_string(len) + "_" + std::to_string(dec));
    for (const std::string& name : names_) {
      const unsigned len = static_cast<unsigned>(std::stoul(name.substr(1)));
      const unsigned dec = static_cast<unsigned>(std::stoul(name.substr(name.find('_') + 1)));
      info_.push_back({name.c_str(), 'N', static_cast<unsigned short>(len), static_cast<unsigned short>(dec), 0});
    }
    info_.push_back({nullptr, 0, 0, 0, 0});
    ASSERT_EQ(table_.create(cb_, path("n.dbf").c_str(), info_.data()), 0);
    ASSERT_EQ(table_.appendStart(), 0);
    for (const std::string& name : names_) {
      fields_.emplace_back(table_, name.c_str());
      ASSERT_TRUE(fields_.back().isValid()) << name;
      if (fields_.back().len() == 20) widest_.push_back(fields_.size() - 1);
    }
  }
  void TearDown() override {
    table_.close();
    NvdbTest::TearDown();
  }

  // Every field, or the widest of each decimal count (the digits are the
  // same; only the fitting differs).
  void check(double value, bool everyWidth) {
    auto one = [&](Field4& f) {
      f.assignDouble(value);
      ASSERT_EQ(text(f), printfField(f.len(), static_cast<unsigned>(f.decimals()), value))
          << f.name() << " " << std::hexfloat << value;
    };
    if (everyWidth) {
      for (Field4& f : fields_) one(f);
    } else {
      for (size_t i : widest_) one(fields_[i]);
    }
  }

  Code4 cb_;
  Data4 table_;
  std::vector<std::string> names_;
  std::vector<FIELD4INFO> info_;
  std::vector<Field4> fields_;
  std::vector<size_t> widest_;
};

TEST_F(FieldFormat, EdgeValuesInEveryFieldShapeAsPrintfWroteThem) {
  const double two63 = std::ldexp(1.0, 63);
  const double edges[] = {
      0.0, -0.0, 0.5, -0.5, 1.5, 2.5, -2.5, 0.05, 0.15, 0.25, 0.35, 0.125, 0.375, 1.0 / 3.0, 2.0 / 3.0,
      0.0001, -0.0001, -0.004, -0.005, -0.006, 9.5, 9.9999995, 99.995, 999999.9999995, 99999999.9999995,
      5000.1234565, 1234.5, -12.345, 1e-7, 5e-7, 4.9999999e-7, 1e-15, 5e-16, 1e-16, 1e-300, -1e-300,
      DBL_MIN, -DBL_MIN, DBL_TRUE_MIN, std::nextafter(DBL_MIN, 0.0), 1.0, -1.0, 10.0, 1e19, 1e20, -1e20,
      std::ldexp(1.0, 52), std::ldexp(1.0, 53), std::ldexp(1.0, 53) + 2, std::nextafter(two63, 0.0), two63,
      -two63, std::ldexp(1.0, 64), 1e300, DBL_MAX, -DBL_MAX, INFINITY, -INFINITY, NAN, -NAN,
      std::ldexp(1.0, -60), std::ldexp(3.0, -62), std::ldexp(1.0, -64), std::ldexp(1.0, -113),
      std::ldexp(1.0, -114), std::ldexp(1.0, -115), 0.1, 0.7, 2.675, 1.005, 1.0000005, 123456789.123456789};
  for (double v : edges) {
    check(v, true);
    check(-v, true);
    check(std::nextafter(v, INFINITY), true);
    check(std::nextafter(v, -INFINITY), true);
  }
  // A whole number given to a field with decimals goes the same way.
  Field4& f = fields_[widest_[6]];
  for (long v : {0L, 1L, -1L, 123456L, -987654321L, 9999999999999L}) {
    f.assignLong(v);
    EXPECT_EQ(text(f), printfField(f.len(), static_cast<unsigned>(f.decimals()), static_cast<double>(v))) << v;
  }
}

TEST_F(FieldFormat, SeededSweepMatchesPrintfDigitForDigit) {
  std::mt19937_64 random(20261214);
  std::uniform_int_distribution<uint64_t> bits;
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::uniform_int_distribution<int> scale(-20, 20);
  std::uniform_int_distribution<int> decimals(0, 15);
  std::uniform_int_distribution<long> whole(0, 99999999);
  std::uniform_int_distribution<int> power(0, 60);
  for (int i = 0; i < 12000; ++i) {
    // Any bit pattern: mostly far outside a field, and NaNs.
    uint64_t b = bits(random);
    double any = 0;
    std::memcpy(&any, &b, sizeof any);
    if (i % 4 == 0) check(any, false);
    // Any magnitude a survey number or a mistake may have.
    check((unit(random) - 0.5) * std::pow(10.0, scale(random)), false);
    // Coordinates as logs write them: a whole part and a few decimals.
    const int d = decimals(random);
    check(static_cast<double>(whole(random)) + static_cast<double>(whole(random) % 10000) / 10000.0, false);
    // Halfway between two printed values, and the doubles either side of
    // that: where rounding decides.
    const double mid = (static_cast<double>(whole(random)) + 0.5) / std::pow(10.0, d);
    check(mid, false);
    check(std::nextafter(mid, INFINITY), false);
    check(std::nextafter(mid, -INFINITY), false);
    // Exact binary ties at every place.
    check(std::ldexp(static_cast<double>(2 * whole(random) + 1), -power(random)), false);
  }
  // A hundredth of them in every field shape, for the fitting.
  std::mt19937_64 again(7);
  for (int i = 0; i < 400; ++i) check((unit(again) - 0.5) * std::pow(10.0, scale(again)), true);
}

}  // namespace
