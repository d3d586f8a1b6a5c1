// The calculator's stack file: what one opening keeps, the next reads back,
// and a file that is short or holds no numbers never gives a false value.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include "app/cogo/CalculatorDlg.h"

namespace fs = std::filesystem;

namespace {

// Each test has its own temporary folder, so no stack file carries over from one test to another.
struct StackFile : ::testing::Test {
    StackFile()
    {
        // mkdtemp writes the unique name over the X's in place, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/kvcalcXXXXXX";
        dir = fs::path(mkdtemp(tmpl));
        folder = CString::FromUtf8(dir.string());
    }
    ~StackFile() override
    {
        // With the error code a failed removal is ignored instead of throwing out of the
        // destructor.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
    CString folder;
};

}  // namespace

TEST_F(StackFile, LevelsComeBackWithTheirValuesAndUnits)
{
    CCalculatorDlg written;
    written.SetStackFile(1, folder);
    const struct {
        double value;
        int code;
    } pushed[] = {{1.5, 1}, {-0.001, 2}, {328.084, 3}, {1e-12, 5}, {359.9999, 6}};
    for (const auto& p : pushed)
        written.Push(p.value, p.code);
    written.SaveStack();
    // All 20 levels are written although five were pushed, each as an 8-byte double and a 4-byte
    // unit code.
    ASSERT_EQ(fs::file_size(dir / "CalcStack.bin"), 20u * 12u);
    // Nothing is left beside it from the write.
    EXPECT_FALSE(fs::exists(dir / "CalcStack.bin.tmp"));

    CCalculatorDlg read;
    read.SetStackFile(1, folder);
    read.LoadStack();
    for (int level = 1; level <= 5; ++level) {
        // The last value pushed is level 1: level 1 matches pushed[4], 359.9999, and level 5
        // matches pushed[0], 1.5. Values are compared exactly, as the file holds the doubles' own
        // bytes.
        const auto& expected = pushed[5 - level];
        EXPECT_EQ(read.GetLevel(level).value, expected.value) << level;
        EXPECT_EQ(read.GetLevel(level).code, expected.code) << level;
    }
    for (int level = 6; level <= CCalculatorDlg::kLevels; ++level)
        EXPECT_EQ(read.GetLevel(level).code, 0) << level;
}

TEST_F(StackFile, StackIsKeptOnlyWhenSwitchedOn)
{
    CCalculatorDlg calculator;
    calculator.SetStackFile(0, folder);
    calculator.Push(2.0, 1);
    calculator.SaveStack();
    EXPECT_FALSE(fs::exists(dir / "CalcStack.bin"));
}

TEST_F(StackFile, DamagedFilesGiveEmptyLevelsNeverFalseValues)
{
    // Value and code are written separately because a struct of the two would usually be padded to
    // 16 bytes and miss the 12-byte record.
    auto record = [](std::ofstream& out, double value, int32_t code) {
        out.write(reinterpret_cast<const char*>(&value), sizeof value);
        out.write(reinterpret_cast<const char*>(&code), sizeof code);
    };
    // A record that cannot be a level reads as an empty one; a file with no
    // whole record leaves the levels in memory as they were.
    const struct {
        const char* what;
        std::function<void(std::ofstream&)> write;
        double value;
        int code;
    } cases[] = {
        {"not a number", [&](std::ofstream& out) { record(out, std::numeric_limits<double>::quiet_NaN(), 1); }, 0.0, 0},
        {"infinite", [&](std::ofstream& out) { record(out, std::numeric_limits<double>::infinity(), 1); }, 0.0, 0},
        {"unknown unit code", [&](std::ofstream& out) { record(out, 4.0, 99); }, 0.0, 0},
        {"negative unit code", [&](std::ofstream& out) { record(out, 4.0, -1); }, 0.0, 0},
        {"cut inside the first record", [](std::ofstream& out) { out.write("\x01\x02\x03", 3); }, 7.0, 1},
        {"empty", [](std::ofstream&) {}, 7.0, 1},
    };
    for (const auto& c : cases) {
        {
            // The inner block closes the stream, so its bytes are in the file before LoadStack
            // reads it.
            std::ofstream out(dir / "CalcStack.bin", std::ios::binary | std::ios::trunc);
            c.write(out);
        }
        CCalculatorDlg calculator;
        calculator.SetStackFile(1, folder);
        // The pushed 7 tells the two outcomes apart: a whole but unusable record replaces it with
        // an empty level (0, code 0), while a file of 0 or 3 bytes leaves it at 7 with code 1.
        calculator.Push(7.0, 1);
        calculator.LoadStack();
        EXPECT_EQ(calculator.GetLevel(1).value, c.value) << c.what;
        EXPECT_EQ(calculator.GetLevel(1).code, c.code) << c.what;
    }
}
