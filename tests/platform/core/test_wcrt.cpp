/*
 * Checks Windows-style C runtime functions on a POSIX system: caseless comparison, conversion
 * between numbers and text, in-place string changes, and file access by wide-character path. The
 * string and number tests run on literals, while the file tests each get a fresh temporary folder.
 * That folder is filled and inspected through the standard C++ library and POSIX calls, so the
 * functions under test are not judged by their own output. Many expectations differ from plain
 * POSIX behaviour, such as paths that ignore letter case, and read-only files that cannot be
 * deleted.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/codepage.h"
#include "core/files.h"
#include "core/wcrt.h"

namespace {

class TempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X characters in place.
        char tmpl[] = "/tmp/kv_wcrt_XXXXXX";
        // A fatal failure here keeps the test body from running without a folder.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    // The same file as path() names, in the wide form the tested functions take.
    std::wstring wpath(const std::string& name) const { return kv::utf8_to_wstring(path(name)); }
    void write(const std::string& name, const std::string& bytes) const {
        // The temporary stream is closed at the end of the statement, so the bytes are in the file
        // when write returns.
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    // A file that cannot be opened reads as empty text.
    std::string read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Replaces in.txt on each call. The caller checks for null and closes the stream.
    FILE* open_bytes(const std::string& bytes) {
        write("in.txt", bytes);
        return fopen(path("in.txt").c_str(), "rb");
    }

    std::string dir_;
};

TEST(WcrtCompare, FoldsEveryLetterTheWindowsWay) {
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        int sign;
    };
    const Case cases[] = {
        {L"Station", L"STATION", 0},
        {L"\u00c4rger \u00c9cole", L"\u00e4RGER \u00e9COLE", 0},   // Latin-1 letters
        {L"\u0394\u03b5\u03bb\u03c4\u03b1", L"\u03b4\u0395\u039b\u03a4\u0391", 0},  // Greek
        {L"\u0416\u0443\u043a", L"\u0436\u0423\u041a", 0},         // Cyrillic
        {L"\u0160\u0178", L"\u0161\u00ff", 0},                     // Windows-1252 0x8A/0x9F upper forms
        {L"abc", L"abd", -1},
        {L"ab", L"abc", -1},
        {L"_", L"A", -1},  // folded to lower case: '_' (0x5F) sorts before 'a'
        {L"[", L"a", -1},
    };
    for (const auto& c : cases) {
        const int r = _wcsicmp(c.a, c.b);
        // Only the sign of the result is compared, reduced to -1, 0 or 1; its size is not part of
        // the contract.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << kv::wstring_to_utf8(c.a) << " vs " << kv::wstring_to_utf8(c.b);
        // Swapping the arguments must flip the sign, which also covers the greater-than case
        // missing from the table.
        const int back = _wcsicmp(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign);
    }
    // The count decides: three characters match apart from case, and the fourth compares x with y.
    EXPECT_EQ(_wcsnicmp(L"abcX", L"ABCy", 3), 0);
    EXPECT_LT(_wcsnicmp(L"abcX", L"ABCy", 4), 0);
    // A count beyond the end stops at the terminator of both strings.
    EXPECT_EQ(_wcsnicmp(L"ab", L"AB", 100), 0);

    // 8-bit text is Windows-1252.
    EXPECT_EQ(_stricmp("\xC4rger", "\xE4RGER"), 0);
    EXPECT_EQ(_stricmp("\x8A\x8C\x9F", "\x9A\x9C\xFF"), 0);  // S caron, OE, Y diaeresis
    EXPECT_LT(_stricmp("_", "A"), 0);
    EXPECT_GT(_stricmp("b", "A"), 0);
    EXPECT_EQ(_strnicmp("\xC9t\xE9X", "\xE9T\xC9y", 3), 0);
    EXPECT_NE(_strnicmp("\xC9t\xE9X", "\xE9T\xC9y", 4), 0);
    EXPECT_EQ(stricmp("x", "X"), 0);
    EXPECT_EQ(wcsicmp(L"x", L"X"), 0);
}

TEST(WcrtNumbers, TextToNumberStopsAtJunkAndClamps) {
    // One text with the value expected from each of the three parsers, which differ only in where
    // they clamp.
    struct IntCase {
        const wchar_t* text;
        // asLong is held to 32 bits as on Windows, even where the platform's own long has 64.
        int64_t asInt, asLong, asInt64;
    };
    const IntCase cases[] = {
        {L"  42abc", 42, 42, 42},
        {L"-17.9", -17, -17, -17},
        {L"+8 9", 8, 8, 8},
        {L"\t\r\n 12", 12, 12, 12},
        {L"abc", 0, 0, 0},
        {L"", 0, 0, 0},
        {L"- 5", 0, 0, 0},
        {L"0x1A", 0, 0, 0},
        {L"\u0661\u0662", 0, 0, 0},  // digits of other scripts are not digits here
        {L"3000000000", INT_MAX, INT32_MAX, 3000000000LL},
        {L"-2147483648", INT_MIN, INT32_MIN, -2147483648LL},
        {L"-3000000000x", INT_MIN, INT32_MIN, -3000000000LL},
        {L"9223372036854775808", INT_MAX, INT32_MAX, INT64_MAX},
        {L"-9223372036854775808", INT_MIN, INT32_MIN, INT64_MIN},
        {L"99999999999999999999999", INT_MAX, INT32_MAX, INT64_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(kv::wstring_to_utf8(c.text));
        EXPECT_EQ(_wtoi(c.text), c.asInt);
        EXPECT_EQ(_wtol(c.text), c.asLong);
        EXPECT_EQ(_wtoi64(c.text), c.asInt64);
    }
    // The smallest 64-bit value is in range, so it must leave errno alone. One more than INT_MAX
    // is clamped and does set ERANGE, which shows that the clamped value alone does not tell the
    // two cases apart.
    errno = 0;
    EXPECT_EQ(_wtoi64(L"-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(errno, 0);
    EXPECT_EQ(_wtoi(L"2147483648"), INT_MAX);
    EXPECT_EQ(errno, ERANGE);

    struct DoubleCase {
        const wchar_t* text;
        double value;
    };
    // An exponent without digits is left unread, so "1e+" is 1. The words inf and nan and the
    // hexadecimal form, which strtod would accept, give 0, and a comma ends the number.
    const DoubleCase doubles[] = {
        {L"1.5e3xyz", 1500.0}, {L"  -2.25,7", -2.25}, {L"1e", 1.0},     {L"1e+", 1.0},
        {L"2E-2;", 0.02},      {L".5", 0.5},          {L"5.", 5.0},     {L".", 0.0},
        {L"-", 0.0},           {L"inf", 0.0},         {L"nan", 0.0},    {L"0x10", 0.0},
        {L"1,5", 1.0},         {L"+0.125m", 0.125},   {L"abc", 0.0},    {L"\t7", 7.0},
    };
    for (const auto& c : doubles) EXPECT_DOUBLE_EQ(_wtof(c.text), c.value) << kv::wstring_to_utf8(c.text);
    // Unlike the integer parsers, an overflow gives infinity and not the largest finite value.
    EXPECT_TRUE(std::isinf(_wtof(L"1e999")));
}

TEST(WcrtNumbers, NumberToTextInAnyRadix) {
    // Room for 64 binary digits, a sign and the terminator.
    wchar_t buf[70];
    struct Case {
        // A copy, since every row writes into the same buf. With a pointer here all rows would
        // show the text of the last one.
        std::wstring actual;
        const wchar_t* expected;
    };
    // Only radix 10 writes a minus sign; other radixes show the bits as unsigned, so -1 in radix
    // 16 is ffffffff. The long versions work on 32 bits, the i64 and ui64 ones on 64.
    const Case cases[] = {
        {_itow(255, buf, 16), L"ff"},
        {_itow(-1, buf, 16), L"ffffffff"},
        {_itow(-42, buf, 10), L"-42"},
        {_itow(5, buf, 2), L"101"},
        {_itow(0, buf, 10), L"0"},
        {_itow(INT_MIN, buf, 10), L"-2147483648"},
        {_itow(INT_MIN, buf, 2), L"10000000000000000000000000000000"},
        {_itow(35, buf, 36), L"z"},
        {_ltow(-1L, buf, 16), L"ffffffff"},
        {_ltow(-7L, buf, 10), L"-7"},
        {_ultow(4000000000ul, buf, 10), L"4000000000"},
        {_i64tow(INT64_MIN, buf, 10), L"-9223372036854775808"},
        {_i64tow(-1, buf, 16), L"ffffffffffffffff"},
        {_ui64tow(UINT64_MAX, buf, 10), L"18446744073709551615"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(WcrtStrings, InPlaceChangesStayInsideTheText) {
    wchar_t text[] = L"caf\u00e9 \u0161";
    EXPECT_STREQ(_wcsupr(text), L"CAF\u00c9 \u0160");
    EXPECT_STREQ(_wcslwr(text), L"caf\u00e9 \u0161");
    // The count is larger than the text: only the text changes.
    auto* heap = _wcsdup(L"abc");
    ASSERT_NE(heap, nullptr);
    EXPECT_STREQ(_wcsnset(heap, L'x', 100), L"xxx");
    // Two characters are set and the third keeps its x from the call before.
    EXPECT_STREQ(_wcsnset(heap, L'y', 2), L"yyx");
    EXPECT_STREQ(_wcsset(heap, L'z'), L"zzz");
    // The copy from _wcsdup belongs to the caller and is released with free.
    free(heap);
    // Odd and even lengths are both tried, since only the odd one has a middle character that
    // stays in place.
    wchar_t odd[] = L"abcde";
    EXPECT_STREQ(_wcsrev(odd), L"edcba");
    wchar_t even[] = L"ab";
    EXPECT_STREQ(_wcsrev(even), L"ba");
    EXPECT_EQ(_wcsdup(nullptr), nullptr);
    EXPECT_EQ(_wcsupr(nullptr), nullptr);
}

using WcrtFiles = TempFolder;

TEST_F(WcrtFiles, OpenModes) {
    write("a.txt", "data");
    const std::wstring file = wpath("a.txt");
    // No mode in this list truncates, so the same file serves every round and its content can be
    // checked afterwards.
    for (const wchar_t* mode : {L"r", L"rb", L"rt", L"r+", L"rc", L"r+bc", L"a", L"a+t", L"rn"}) {
        FILE* f = _wfopen(file.c_str(), mode);
        EXPECT_NE(f, nullptr) << kv::wstring_to_utf8(mode);
        if (f) fclose(f);
    }
    // Refused are a missing or unknown first letter, a second one, a repeated plus, b together
    // with t, and an encoding suffix. Each must fail with EINVAL before the file is touched.
    for (const wchar_t* mode : {L"", L"x", L"rw", L"r++", L"rbt", L"r, ccs=UTF-8", L"q"}) {
        errno = 0;
        EXPECT_EQ(_wfopen(file.c_str(), mode), nullptr) << kv::wstring_to_utf8(mode);
        EXPECT_EQ(errno, EINVAL);
    }
    EXPECT_EQ(read("a.txt"), "data");

    FILE* f = _wfopen(file.c_str(), L"wc");
    ASSERT_NE(f, nullptr);
    fputs("line\n", f);
    fflush(f);
    EXPECT_EQ(read("a.txt"), "line\n");  // flushed means in the file
    EXPECT_EQ(_commit(_fileno(f)), 0);
    fclose(f);
    // Appending writes after the existing line, where the mode used above emptied the file first.
    f = _wfopen(file.c_str(), L"a+");
    ASSERT_NE(f, nullptr);
    fputs("more", f);
    fclose(f);
    EXPECT_EQ(read("a.txt"), "line\nmore");
}

TEST_F(WcrtFiles, OpenFollowsTheSystemsRules) {
    // A folder is never a stream.
    errno = 0;
    EXPECT_EQ(_wfopen(kv::utf8_to_wstring(dir_).c_str(), L"r"), nullptr);
    EXPECT_EQ(errno, EACCES);

    // A read-only file reads but is not written, even by a privileged user.
    write("ro.txt", "keep");
    ASSERT_EQ(chmod(path("ro.txt").c_str(), 0444), 0);
    // Each of these modes would write, so each is refused; plain reading still works below.
    for (const wchar_t* mode : {L"w", L"a", L"r+"}) {
        errno = 0;
        EXPECT_EQ(_wfopen(wpath("ro.txt").c_str(), mode), nullptr);
        EXPECT_EQ(errno, EACCES);
    }
    FILE* f = _wfopen(wpath("ro.txt").c_str(), L"r");
    ASSERT_NE(f, nullptr);
    fclose(f);
    // The refusal must come before the truncation that "w" implies, or the text would be gone.
    EXPECT_EQ(read("ro.txt"), "keep");

    // Backslashes and another letter case reach the existing file, and writing
    // through such a name replaces it instead of making a second one.
    ASSERT_EQ(mkdir(path("Data").c_str(), 0777), 0);
    write("Data/Points.TXT", "old");
    // Both the folder and the file are spelled in another case, so every part of the path has to
    // be matched.
    std::wstring spelled = kv::utf8_to_wstring(dir_) + L"\\DATA\\points.txt";
    f = _wfopen(spelled.c_str(), L"r");
    ASSERT_NE(f, nullptr);
    fclose(f);
    f = _wfopen(spelled.c_str(), L"w");
    ASSERT_NE(f, nullptr);
    fputs("new", f);
    fclose(f);
    EXPECT_EQ(read("Data/Points.TXT"), "new");
    // Exactly one entry: a second file named points.txt would make it 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path("Data")), {}), 1);

    errno = 0;
    EXPECT_EQ(_wfopen(wpath("missing.txt").c_str(), L"r"), nullptr);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(_wfopen(nullptr, L"r"), nullptr);
}

TEST_F(WcrtFiles, AnsiLinesIncludingTheC1RangeAndOverlongLines) {
    // 0x80 euro, 0x8A S caron, 0x9F Y diaeresis, 0x81 unassigned, 0xE9 e acute.
    const std::string text = "caf\xE9 \x80\x8A\x9F\x81\r\n"
                             "a\rb\n"
                             "\n" +
                             std::string(50, 'x') + "\r\n" + std::string(10, 'y') + "\r\nlast\r";
    FILE* f = open_bytes(text);
    ASSERT_NE(f, nullptr);
    // One CString serves all the calls, so each result must replace the text of the one before,
    // down to empty at the end.
    CString line;
    struct Expect {
        kv::ReadLineResult result;
        const wchar_t* text;
    };
    // The table keeps a pointer into this string, so it must live as long as the table.
    const std::wstring xs(10, L'x');
    // With a bound of 10, the line of 50 x yields its first 10 and the rest is skipped, so the
    // next read starts at the y line. A carriage return is removed only directly before a newline,
    // which is why it stays in the middle of a line and at the end of the file.
    const Expect expected[] = {
        {kv::ReadLineResult::line, L"caf\u00e9 \u20ac\u0160\u0178\u0081"},
        {kv::ReadLineResult::line, L"a\rb"},
        {kv::ReadLineResult::line, L""},
        {kv::ReadLineResult::truncated, xs.c_str()},
        {kv::ReadLineResult::line, L"yyyyyyyyyy"},  // exactly the bound, "\r\n" not counted
        {kv::ReadLineResult::line, L"last\r"},
        {kv::ReadLineResult::end, L""},
        {kv::ReadLineResult::end, L""},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(kv::read_line(f, line, 10), e.result) << kv::wstring_to_utf8(e.text);
        EXPECT_EQ(line.str(), e.text);
    }
    fclose(f);
}

TEST_F(WcrtFiles, Utf8Lines) {
    FILE* f = open_bytes("\xEF\xBB\xBF\xC3\x84\xE2\x82\xAC\n"   // mark, A diaeresis, euro
                         "\xC3\x84\xC3\x84\xC3\x84\n"           // three characters, bound 2
                         "a\xFF\xC3\n"                         // malformed bytes
                         "\xEF\xBB\xBFz");                      // a mark inside the file is text
    ASSERT_NE(f, nullptr);
    CString line;
    // The bound counts characters and not bytes: this line has eight bytes with its mark but only
    // two characters, so it fits. The mark at the start of the file is dropped.
    EXPECT_EQ(kv::read_line(f, line, 2, kv::TextEncoding::utf8), kv::ReadLineResult::line);
    EXPECT_EQ(line.str(), L"\u00c4\u20ac");
    // Six bytes for three characters, cut after the second and not in the middle of one.
    EXPECT_EQ(kv::read_line(f, line, 2, kv::TextEncoding::utf8), kv::ReadLineResult::truncated);
    EXPECT_EQ(line.str(), L"\u00c4\u00c4");
    EXPECT_EQ(kv::read_line(f, line, 10, kv::TextEncoding::utf8), kv::ReadLineResult::line);
    // Each of the two bad bytes becomes one replacement character, and the incomplete sequence
    // does not swallow the newline after it.
    EXPECT_EQ(line.str(), L"a\uFFFD\uFFFD");
    EXPECT_EQ(kv::read_line(f, line, 10, kv::TextEncoding::utf8), kv::ReadLineResult::line);
    EXPECT_EQ(line.str(), L"\uFEFFz");
    EXPECT_EQ(kv::read_line(f, line, 10, kv::TextEncoding::utf8), kv::ReadLineResult::end);
    fclose(f);
    // A null stream is reported as an error, distinct from the end of the file.
    EXPECT_EQ(kv::read_line(nullptr, line, 10), kv::ReadLineResult::error);
}

TEST_F(WcrtFiles, BoundedFgetws) {
    FILE* f = open_bytes("ab\x80\r\ncdefgh\nz");
    ASSERT_NE(f, nullptr);
    // Three characters and the terminator fit, so longer lines arrive in pieces.
    wchar_t buf[4];
    std::vector<std::wstring> pieces;
    while (kv_fgetws(buf, 4, f)) {
        ASSERT_LT(wcslen(buf), 4u);
        pieces.push_back(buf);
    }
    // The first piece fills the buffer, so its line end comes alone, with "\r\n" turned into "\n".
    // The text cdefgh splits into cde and fgh in the same way.
    const std::vector<std::wstring> expected = {L"ab\u20ac", L"\n", L"cde", L"fgh", L"\n", L"z"};
    EXPECT_EQ(pieces, expected);
    EXPECT_EQ(kv_fgetws(buf, 0, f), nullptr);
    EXPECT_EQ(kv_fgetws(buf, -1, f), nullptr);
    fclose(f);
}

TEST_F(WcrtFiles, DescriptorsAndPaths) {
    FILE* f = _wfopen(wpath("len.bin").c_str(), L"wb");
    ASSERT_NE(f, nullptr);
    const std::string block(1234, 'q');
    fwrite(block.data(), 1, block.size(), f);
    // The length is asked of the descriptor, which knows nothing of bytes still held in the
    // stream's buffer.
    fflush(f);
    EXPECT_EQ(_filelength(_fileno(f)), 1234);
    EXPECT_EQ(filelength(_fileno(f)), 1234);
    fclose(f);
    errno = 0;
    EXPECT_EQ(_filelength(-1), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(_commit(-1), -1);

    // Mode 0 asks only whether the file exists, 2 asks for writing, 4 for reading and 6 for both.
    EXPECT_EQ(_waccess(wpath("LEN.BIN").c_str(), 0), 0);
    EXPECT_EQ(_waccess(wpath("len.bin").c_str(), 6), 0);
    EXPECT_EQ(_waccess(wpath("nothing").c_str(), 0), -1);
    ASSERT_EQ(chmod(path("len.bin").c_str(), 0444), 0);
    EXPECT_EQ(_waccess(wpath("len.bin").c_str(), 4), 0);
    errno = 0;
    EXPECT_EQ(_waccess(wpath("len.bin").c_str(), 2), -1);
    EXPECT_EQ(errno, EACCES);
    errno = 0;
    // POSIX would allow this, as deletion there depends on the folder's permissions; here the
    // read-only file itself must block it.
    EXPECT_EQ(_wremove(wpath("len.bin").c_str()), -1);
    EXPECT_EQ(errno, EACCES);
    // Made writable again so that the rename and delete steps below can succeed.
    ASSERT_EQ(chmod(path("len.bin").c_str(), 0644), 0);

    write("other.bin", "x");
    // An existing target makes the rename fail, where POSIX rename would replace it. The source
    // stays in place for the next call.
    EXPECT_EQ(_wrename(wpath("len.bin").c_str(), wpath("other.bin").c_str()), -1);
    EXPECT_EQ(_wrename(wpath("len.bin").c_str(), wpath("moved.bin").c_str()), 0);
    EXPECT_EQ(_wunlink(wpath("MOVED.bin").c_str()), 0);
    EXPECT_EQ(_wunlink(wpath("moved.bin").c_str()), -1);
    EXPECT_EQ(errno, ENOENT);

    EXPECT_EQ(_wmkdir(wpath("sub").c_str()), 0);
    // The name differs only in case, so it counts as the folder that is already there.
    EXPECT_EQ(_wmkdir(wpath("SUB").c_str()), -1);
    EXPECT_EQ(errno, EEXIST);
    // Even an empty file keeps the folder from being removed; deleting it below makes the last
    // call succeed.
    write("sub/f", "");
    EXPECT_EQ(_wrmdir(wpath("sub").c_str()), -1);
    EXPECT_EQ(errno, ENOTEMPTY);
    EXPECT_EQ(_wremove(wpath("sub\\F").c_str()), 0);
    EXPECT_EQ(_wrmdir(wpath("Sub").c_str()), 0);
}

}  // namespace
