/*
 * Checks the wide string class, its printf-style formatting and scanning, and the conversions
 * between wide text and Windows-1252, UTF-8, UTF-16 and UTF-32 bytes. Larger tests put inputs and
 * expected results in a table and run one loop over it, so a new case is usually a new row. The
 * UTF-8 and 8-bit readers take a shortcut over ASCII, so they are compared with a slower reader or
 * a single-byte lookup as well as with written-out text. UnitBytes and the street constants feed
 * the two OutsideText tests, the first of which tells a file's kind from its bytes while the
 * second decodes with a given kind. Some rows hold a character above U+FFFF in one wchar_t, so the
 * expectations need a 32-bit wchar_t.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "CommaLocale.h"
#include "core/CString.h"
#include "core/codepage.h"
#include "core/tformat.h"

namespace {

// The actual text is formatted while the table is being built, so a crash in a format call shows
// up before the comparison loop starts.
struct FormatCase {
    const wchar_t* expected;
    CString actual;
};

// In these wide formats %s and %c take wide arguments, while %S, %hs and %C take narrow ones,
// which are decoded as Windows-1252.
TEST(CStringFormat, WideBuildRules) {
    const char* narrow = "caf\xE9";  // Windows-1252 e-acute
    CString wide(L"Station");
    // Widths count the sign and the padding: -42 with %05d gives -0042. A star takes its width
    // from the argument before the value, so 5 and 7.5 with %*.1f give two spaces and 7.5. A null
    // wide pointer prints as (null).
    std::vector<FormatCase> cases = {
        {L"Station 12", kv::format_c(L"%s %d", wide.GetString(), 12)},
        {L"caf\u00e9|caf\u00e9", kv::format_c(L"%S|%hs", narrow, narrow)},
        {L"[  abc][abc  ][ab]", kv::format_c(L"[%5s][%-5s][%.2s]", L"abc", L"abc", L"abcdef")},
        {L"x|y", kv::format_c(L"%c|%C", L'x', 'y')},
        {L"-0042|+17|ff|FF|17|4294967295", kv::format_c(L"%05d|%+d|%x|%X|%o|%u", -42, 17, 255, 255, 15, 4294967295u)},
        {L"1234567890123|-9", kv::format_c(L"%I64d|%ld", 1234567890123LL, -9L)},
        {L"3.14159265|2.50|1.000000e+03|0.0001", kv::format_c(L"%.8lf|%.2f|%e|%g", 3.14159265358979, 2.5, 1000.0, 0.0001)},
        {L"100%|(null)", kv::format_c(L"100%%|%s", static_cast<const wchar_t*>(nullptr))},
        {L"  7.5|7.5  ", kv::format_c(L"%*.1f|%-*.1f", 5, 7.5, 5, 7.5)},
    };
    for (const auto& c : cases) EXPECT_EQ(CString(c.expected), c.actual);
}

// The string object itself is the argument for %s here, without GetString(), and AppendFormat must
// keep the text already there.
TEST(CStringFormat, StringObjectsPassThroughAndAppend) {
    CString name(L"P100"), s;
    // Three decimals round 12.3456 up to 12.346.
    s.Format(L"Point %s at %.3f", name, 12.3456);
    EXPECT_EQ(s, L"Point P100 at 12.346");
    s.AppendFormat(L" (%d)", 3);
    EXPECT_EQ(s, L"Point P100 at 12.346 (3)");
}

TEST(CStringFormat, NumbersIgnoreProcessLocale) {
    // The guard object must live until the end of the test, since the checks below need the comma
    // locale in force.
    kvtest::CommaLocale comma(LC_NUMERIC);
    // Under a locale with a decimal point the checks would pass whether or not the formatter looks
    // at the locale, so the test is skipped instead of passing for nothing.
    if (!comma.ok()) GTEST_SKIP() << comma.why();
    // The process itself now writes a decimal comma.
    char c[8];
    // The plain library call is the control: its comma proves that the locale took effect, and the
    // ASSERT stops the test if it did not.
    std::snprintf(c, sizeof c, "%.1f", 1.5);
    ASSERT_STREQ(c, "1,5");
    EXPECT_EQ(CString(kv::format_c(L"%.2f", 1.5)), L"1.50");
    double d = 0;
    // Scanning follows the same rule. A scan that obeyed the locale would stop at the point and
    // store 2.
    EXPECT_EQ(_stscanf(L"2.25", L"%lf", &d), 1);
    EXPECT_DOUBLE_EQ(d, 2.25);
}

// Text that fits returns its length, and text that is cut returns -1 but still ends in a zero. Six
// elements hold five characters and the terminator.
TEST(CStringFormat, BoundedBuffersAreAlwaysTerminated) {
    wchar_t buf[6];
    EXPECT_EQ(_snwprintf(buf, 6, L"%s", L"abc"), 3);
    EXPECT_STREQ(buf, L"abc");
    EXPECT_EQ(_snwprintf(buf, 6, L"%s", L"abcdefgh"), -1);
    EXPECT_STREQ(buf, L"abcde");
    // No size is passed, yet the nine digits are cut to five, so the bound comes from the array's
    // type. The buffer must stay an array for this call.
    EXPECT_EQ(_stprintf(buf, L"%d", 123456789), -1);
    EXPECT_STREQ(buf, L"12345");
}

TEST(CStringScan, WideStringsAndNumbers) {
    wchar_t word[16] = {};
    int n = 0;
    double v = 0;
    // The width 15 leaves the last of the 16 elements of word for the terminator.
    EXPECT_EQ(_stscanf(L"ABC 12 3.5", L"%15s %d %lf", word, &n, &v), 3);
    EXPECT_STREQ(word, L"ABC");
    EXPECT_EQ(n, 12);
    EXPECT_DOUBLE_EQ(v, 3.5);
    // A standard wide scan stores %s, %c and %[ as narrow characters, so these gain an l. A width
    // stays in front of it (%5s becomes %5ls), while %ls and %% pass through unchanged.
    EXPECT_EQ(CString(kv::widen_scan_format(L"%s %c %[^,] %ls %5s %%")), L"%ls %lc %l[^,] %ls %5ls %%");
}

TEST(CodePage, Windows1252RoundTripsEveryByte) {
    std::string all;
    // Zero is left out, so byte b stands at index b - 1; the checks below subtract one for that
    // reason.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    std::wstring wide = kv::ansi_to_wstring(all);
    ASSERT_EQ(wide.size(), all.size());
    EXPECT_EQ(kv::wstring_to_ansi(wide), all);
    // The 0x80..0x9F range is not Latin-1.
    EXPECT_EQ(wide[0x80 - 1], L'\u20AC');
    EXPECT_EQ(wide[0x92 - 1], L'\u2019');
    EXPECT_EQ(wide[0x9F - 1], L'\u0178');
    // Byte 0x81 has no printable character in Windows-1252. It maps to the control code of the
    // same value, which lets it survive the round trip.
    EXPECT_EQ(wide[0x81 - 1], L'\u0081');
    EXPECT_EQ(CString("\x80 5\xB0").GetString(), std::wstring(L"\u20AC 5\u00B0"));
}

TEST(CodePage, UnmappableAndMalformedText) {
    bool used = false;
    // The Chinese character has no Windows-1252 byte, so the given substitute takes its place and
    // the flag reports the loss.
    EXPECT_EQ(kv::wstring_to_ansi(L"a\u4E2Db", '?', &used), "a?b");
    EXPECT_TRUE(used);
    // Malformed input costs one U+FFFD per byte here, not one per sequence: FF gives one, and the
    // cut pair E2 82 at the end gives two.
    EXPECT_EQ(kv::utf8_to_wstring("\xC3\xA9\xFF" "a\xE2\x82"), std::wstring(L"\u00E9\uFFFDa\uFFFD\uFFFD"));
    // U+1F600 is a single wide character but needs four UTF-8 bytes.
    EXPECT_EQ(kv::wstring_to_utf8(L"\u00B0\U0001F600"), "\xC2\xB0\xF0\x9F\x98\x80");
    EXPECT_EQ(kv::utf8_to_wstring("\xC0\xAF"), std::wstring(L"\uFFFD\uFFFD"));  // overlong
}

// The UTF-8 writer takes runs of ASCII in one piece: every kind of character
// before, between and after them, and those UTF-8 cannot carry (a lone
// surrogate, a value past U+10FFFF) as U+FFFD, appended to what is there.
TEST(CodePage, Utf8WriterAroundAsciiRuns) {
    // The last row sits on the borders between encoded lengths: U+007F takes one byte, U+0080 and
    // U+07FF take two, U+0800 and U+FFFF take three.
    const struct {
        std::wstring text;
        // A hex escape swallows all the hex digits that follow it, so a literal is split where the
        // next letter is one, as in "\xA9" "cd".
        std::string bytes;
    } cases[] = {
        {L"", ""},
        {L"N 5000.25", "N 5000.25"},
        {L"\u00E9", "\xC3\xA9"},
        {L"ab\u00E9cd", "ab\xC3\xA9" "cd"},
        {L"\u20AC1\u20AC", "\xE2\x82\xAC" "1\xE2\x82\xAC"},
        {L"x\U0001F600", "x\xF0\x9F\x98\x80"},
        {std::wstring(L"a") + wchar_t(0xD800) + L"b", "a\xEF\xBF\xBD" "b"},
        {std::wstring(1, wchar_t(0x110000)) + L"z", "\xEF\xBF\xBDz"},
        {L"\u007F\u0080\u07FF\u0800\uFFFF", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kv::wstring_to_utf8(c.text), c.bytes) << c.bytes;
        // The output starts with some text, so a writer that overwrote or cleared it would fail.
        std::string out = "head:";
        kv::append_utf8(out, c.text);
        EXPECT_EQ(out, "head:" + c.bytes);
    }
}

// The ASCII shortcut of the UTF-8 reader must give exactly what decoding
// every byte gives, wherever the first non-ASCII byte falls (inside or after
// the first eight-byte word, at the very end) and whatever follows it.
// Bytes whose encoding nobody names: valid UTF-8 reads as UTF-8, anything
// else as Windows-1252, whole (never a mixture of the two).
TEST(CodePage, Utf8WhenValidElseWindows1252) {
    // In the last row the text ends on a lead byte with nothing after it. That is not valid UTF-8,
    // so C3 reads as the single Windows-1252 character U+00C3.
    const struct {
        const char* bytes;
        const wchar_t* text;
    } cases[] = {
        {"", L""},
        {"PLAIN_ASCII", L"PLAIN_ASCII"},
        {"M\xC3\x9CNSTER_S\xC3\x9C" "D", L"M\u00DCNSTER_S\u00DCD"},
        {"K\xD6LN", L"K\u00D6LN"},
        {"\x80 and \xC3\xA9", L"\u20AC and \u00C3\u00A9"},  // one bad byte: all Windows-1252
        {"\xE2\x82\xAC 5", L"\u20AC 5"},
        {"cut \xC3", L"cut \u00C3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kv::decode_text(c.bytes, kv::TextKind::utf8), std::wstring(c.text)) << c.bytes;
}

TEST(CodePage, AsciiShortcutAgreesWithFullDecoding) {
    using namespace std::string_literals;
    const std::string longAscii(100000, 'x');
    std::string everyByte;
    // This loop starts at zero, so the string also holds a NUL and many malformed UTF-8 bytes. No
    // expected text is written out for it.
    for (int b = 0; b < 256; ++b) everyByte += static_cast<char>(b);
    struct Case {
        const char* what;
        std::string bytes;
        std::wstring expected;  // empty: compare with the full decoding only
    };
    // Rows place the first non-ASCII byte on both sides of an eight-byte border: at offset 3, at
    // offset 10, and right after "abcdefgh" at offset 8. Literals with an embedded zero use the s
    // suffix, and their wide twins give a count, because a plain literal would end at the zero. In
    // the second such row 10 is eight letters, the NUL and one accented letter.
    const Case cases[] = {
        {"empty", "", L""},
        {"one ASCII byte", "A", L"A"},
        {"seven ASCII bytes", "1234567", L"1234567"},
        {"eight ASCII bytes", "12345678", L"12345678"},
        {"a coordinate text", "5000.000 3000.000 100.100", L"5000.000 3000.000 100.100"},
        {"control characters and DEL", "\t\n\r\x01\x7F", L"\t\n\r\x01\x7F"},
        {"embedded zero", "ab\0cd"s, std::wstring(L"ab\0cd", 5)},
        {"embedded zero then non-ASCII", "abcdefgh\0\xC3\xA9"s, std::wstring(L"abcdefgh\0\u00E9", 10)},
        {"non-ASCII first", "\xC3\xA9t\xC3\xA9", L"\u00E9t\u00E9"},
        {"non-ASCII in the first word", "abc\xE2\x82\xAC" "defghij", L"abc\u20ACdefghij"},
        {"non-ASCII in the second word", "abcdefghij\xC2\xB0", L"abcdefghij\u00B0"},
        {"four-byte sequence", "Punkt \xF0\x9F\x98\x80", L"Punkt \U0001F600"},
        {"non-ASCII last byte", "abcdefgh\xFF", L"abcdefgh\uFFFD"},
        {"stray continuation", "abcdefgh\x80xyz", L"abcdefgh\uFFFDxyz"},
        {"truncated sequence", "abcdefgh\xE2\x82", L"abcdefgh\uFFFD\uFFFD"},
        {"overlong", "abcdefgh\xC0\xAF", L"abcdefgh\uFFFD\uFFFD"},
        {"surrogate", "abcdefgh\xED\xA0\x80", L"abcdefgh\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF", "abcdefgh\xF4\x90\x80\x80", L"abcdefgh\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"Windows-1252 bytes read as UTF-8", "Stra\xDF" "e \x80", L"Stra\uFFFDe \uFFFD"},
        {"long ASCII", longAscii, std::wstring(longAscii.begin(), longAscii.end())},
        {"long ASCII, one accent at the end", longAscii + "\xC3\xA9", std::wstring(longAscii.begin(), longAscii.end()) + L"\u00E9"},
        {"long ASCII, one accent in the middle", longAscii + "\xC3\xA9" + longAscii, L""},
        {"every byte value", everyByte, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The slower reader is the yardstick for both quick entry points below. Comparing with
        // written-out text too catches a fault that the readers share.
        const std::wstring full = kv::utf8_to_wstring_general(c.bytes);
        EXPECT_EQ(kv::utf8_to_wstring(c.bytes), full);
        EXPECT_EQ(CString::FromUtf8(c.bytes).str(), full);
        // An empty expected text normally means that none was written out. For empty input it is
        // the real answer, so the second condition keeps the check for that row.
        if (!c.expected.empty() || c.bytes.empty()) {
            EXPECT_EQ(full, c.expected);
        }
    }
    // Every split of a mixed text between ASCII head and the rest.
    const std::string mixed = "N 5000.1 \xC3\xA9\xE2\x82\xAC\xFF z \xF0\x9F\x98\x80 end of text";
    // The loop includes both the empty head and the whole text. The first non-ASCII byte is at
    // offset 9, so a cut of 10 leaves a lone C3, and other cuts split longer sequences in the same
    // way.
    for (size_t cut = 0; cut <= mixed.size(); ++cut) {
        const std::string part = mixed.substr(0, cut);
        EXPECT_EQ(kv::utf8_to_wstring(part), kv::utf8_to_wstring_general(part)) << "first " << cut << " bytes";
    }
}

// The 8-bit reader's ASCII shortcut keeps the Windows-1252 table for the
// bytes after it.
TEST(CodePage, AnsiShortcutKeepsTheCodePage) {
    using namespace std::string_literals;
    EXPECT_EQ(kv::ansi_to_wstring("abcdefgh\x80\x81\xFF"), std::wstring(L"abcdefgh\u20AC\u0081\u00FF"));
    // The count 3 and the s suffix keep the zero inside the text; the reader must not stop there.
    EXPECT_EQ(kv::ansi_to_wstring("a\0b"s), std::wstring(L"a\0b", 3));
    EXPECT_EQ(kv::ansi_to_wstring(""), std::wstring());
    for (int b = 0; b < 256; ++b) {
        // The tested byte lands at index 8, just past a full eight-byte word, and the x after it
        // shows that reading goes on. Eight digits, the byte and the x make the ten characters
        // asserted below.
        const std::string text = "12345678" + std::string(1, static_cast<char>(b)) + "x";
        const std::wstring wide = kv::ansi_to_wstring(text);
        ASSERT_EQ(wide.size(), 10u);
        // The string reader must agree with the single-byte lookup. The cast to unsigned char
        // keeps values from 128 up from turning negative.
        EXPECT_EQ(wide[8], kv::ansi_to_wide(static_cast<unsigned char>(b))) << b;
        EXPECT_EQ(wide[9], L'x');
    }
}

// Code units as bytes in either order, from the compiler's own UTF-16 and
// UTF-32 literals.
template <typename Unit>
std::string UnitBytes(std::basic_string_view<Unit> text, bool little, bool mark) {
    std::basic_string<Unit> units(text);
    // The mark goes in as an ordinary unit, so it gets the same byte order as the text: in UTF-16
    // it becomes FF FE for little-endian and FE FF for big-endian.
    if (mark) units.insert(units.begin(), Unit(0xFEFF));
    std::string out;
    for (const Unit u : units)
        for (size_t k = 0; k < sizeof(Unit); ++k) {
            // Little-endian sends the low byte first. For a two-byte unit the shifts are 0 then 8,
            // and big-endian reverses them, so 0x00DF becomes DF 00 or 00 DF.
            const size_t shift = 8 * (little ? k : sizeof(Unit) - 1 - k);
            out += static_cast<char>((static_cast<uint32_t>(u) >> shift) & 0xFF);
        }
    return out;
}

// The words of a field trial's file, in each encoding a file may come in.
const std::wstring kStreet = L"Stra\u00DFenecke \u00FCber Br\u00FCcke";
// From C++20 on, a u8 literal consists of char8_t. The cast reads the same bytes as char under
// either rule.
const std::string kStreetUtf8 = reinterpret_cast<const char*>(u8"Stra\u00DFenecke \u00FCber Br\u00FCcke");
// The literal is split after each escape because e, b and c are hex digits and would be taken into
// it.
const std::string kStreet1252 = "Stra\xDF" "enecke \xFC" "ber Br\xFC" "cke";
// The views own nothing. They point at string literals, which last as long as the program.
const std::u16string_view kStreet16 = u"Stra\u00DFenecke \u00FCber Br\u00FCcke";
const std::u32string_view kStreet32 = U"Stra\u00DFenecke \u00FCber Br\u00FCcke";

// What a file is, told from its first bytes: UTF-8 with or without its mark
// (most carry none), bytes that are no UTF-8 as the ANSI code page, UTF-16
// and UTF-32 by their marks or the zero bytes of Latin text.
TEST(OutsideText, KindsAreToldByTheFirstBytes) {
    using K = kv::TextKind;
    using namespace std::string_literals;
    // Unmarked UTF-16 and UTF-32 rows can be recognised because each character of the street name
    // is below U+0100, which leaves zero bytes at regular places. A single NUL after plain ASCII
    // has no such pattern and means binary.
    const struct {
        const char* what;
        std::string head;
        // Tells whether the head is the entire file. "caf" with a lone C3 is not UTF-8 if the file
        // ends there, but when more bytes follow, the character may still be completed, so the
        // kind stays utf8.
        bool whole;
        K kind;
    } cases[] = {
        {"empty", "", true, K::utf8},
        {"plain ASCII", "1,100.0,200.0,10.0,EP\r\n", true, K::utf8},
        {"UTF-8 without a mark", "1,1,2,3," + kStreetUtf8 + "\r\n", true, K::utf8},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + kStreetUtf8, true, K::utf8_marked},
        {"Windows-1252", "1,1,2,3," + kStreet1252, true, K::ansi},
        {"an overlong form", "a\xC0\xAF", true, K::ansi},
        {"a surrogate", "a\xED\xA0\x80", true, K::ansi},
        {"a lone continuation byte", "a\x80" "b", true, K::ansi},
        {"a value past U+10FFFF", "a\xF4\x90\x80\x80", true, K::ansi},
        {"a character cut at the file's end", "caf\xC3", true, K::ansi},
        {"a character cut at the head's end", "caf\xC3", false, K::utf8},
        {"UTF-16 little-endian, marked", UnitBytes(kStreet16, true, true), true, K::utf16le},
        {"UTF-16 big-endian, marked", UnitBytes(kStreet16, false, true), true, K::utf16be},
        {"UTF-16 little-endian, no mark", UnitBytes(kStreet16, true, false), true, K::utf16le},
        {"UTF-16 big-endian, no mark", UnitBytes(kStreet16, false, false), true, K::utf16be},
        {"UTF-32 little-endian, marked", UnitBytes(kStreet32, true, true), true, K::utf32le},
        {"UTF-32 big-endian, marked", UnitBytes(kStreet32, false, true), true, K::utf32be},
        {"UTF-32 little-endian, no mark", UnitBytes(kStreet32, true, false), true, K::utf32le},
        {"UTF-32 big-endian, no mark", UnitBytes(kStreet32, false, false), true, K::utf32be},
        {"a NUL in ASCII", "1,1,2,3\n\0"s, true, K::binary},
    };
    for (const auto& c : cases) EXPECT_EQ(kv::text_kind(c.head, c.whole), c.kind) << c.what;
}

// A piece of a file read as its kind says: what was written comes back,
// whatever the encoding; a UTF-8 file's piece that is no UTF-8 reads in the
// ANSI code page, so a mixed file loses nothing.
TEST(OutsideText, EveryEncodingDecodesToWhatWasWritten) {
    using K = kv::TextKind;
    const struct {
        const char* what;
        std::string bytes;
        // The kind is given, not detected, so a row may contradict its bytes on purpose. UTF-8
        // read as ansi turns the sharp s, C3 9F, into U+00C3 and U+0178. A bad byte under
        // utf8_marked becomes U+FFFD, while under utf8 the piece falls back to Windows-1252.
        K kind;
        std::wstring text;
    } cases[] = {
        {"UTF-8 without a mark", kStreetUtf8, K::utf8, kStreet},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + kStreetUtf8, K::utf8_marked, kStreet},
        {"the first line of a marked file read alone", "\xEF\xBB\xBF" + kStreetUtf8, K::utf8, kStreet},
        {"a Windows-1252 line in a UTF-8 file", kStreet1252, K::utf8, kStreet},
        {"Windows-1252", kStreet1252, K::ansi, kStreet},
        {"UTF-8 bytes where the file is Windows-1252", kStreetUtf8, K::ansi,
         L"Stra\u00C3\u0178enecke \u00C3\u00BCber Br\u00C3\u00BCcke"},
        {"a bad byte in marked UTF-8", "a\xFF" "b", K::utf8_marked, L"a\uFFFDb"},
        {"UTF-16 little-endian", UnitBytes(kStreet16, true, true), K::utf16le, kStreet},
        {"UTF-16 big-endian", UnitBytes(kStreet16, false, true), K::utf16be, kStreet},
        {"UTF-16 without its mark", UnitBytes(kStreet16, true, false), K::utf16le, kStreet},
        {"a UTF-16 surrogate pair", UnitBytes(std::u16string_view(u"\U0001F600x"), true, false), K::utf16le,
         std::wstring(1, wchar_t(0x1F600)) + L"x"},
        {"a lone UTF-16 surrogate", UnitBytes(std::u16string_view(u"a\xD800" "b"), false, false), K::utf16be,
         L"a\uFFFDb"},
        {"a UTF-16 unit cut at the end", UnitBytes(std::u16string_view(u"ab"), true, false) + "c", K::utf16le,
         L"ab\uFFFD"},
        {"UTF-32 little-endian", UnitBytes(kStreet32, true, true), K::utf32le, kStreet},
        {"UTF-32 big-endian", UnitBytes(kStreet32, false, false), K::utf32be, kStreet},
        {"a UTF-32 value past U+10FFFF", std::string("\0\x11\0\0", 4), K::utf32be, L"\uFFFD"},
    };
    // Byte order marks in the input must not reach the result. An odd byte left after UTF-16 units
    // gives one U+FFFD, and the big-endian bytes 00 11 00 00 make 0x110000, one past the last
    // valid value.
    for (const auto& c : cases) EXPECT_EQ(kv::decode_text(c.bytes, c.kind), c.text) << c.what;
}

TEST(CodePage, SystemConversionCalls) {
    wchar_t wbuf[8];
    // A null buffer of size 0 asks for the size needed. Length -1 means up to and including the
    // terminator, so two characters count as 3.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\x80x", -1, nullptr, 0), 3);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\x80x", -1, wbuf, 8), 3);
    EXPECT_STREQ(wbuf, L"\u20ACx");
    // Ten letters and the terminator need 11 elements and the buffer has 8, so the call returns 0
    // and sets the error.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abcdefghij", -1, wbuf, 8), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    char buf[8];
    BOOL usedDefault = FALSE;
    // With an explicit length of 2 no terminator is converted or counted, so the result is checked
    // byte by byte. The trade mark sign has a Windows-1252 byte; the Chinese character becomes the
    // default and sets the flag.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"\u2122\u4E2D", 2, buf, 8, nullptr, &usedDefault), 2);
    EXPECT_EQ(buf[0], '\x99');
    EXPECT_EQ(buf[1], '?');
    EXPECT_TRUE(usedDefault);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"\u00E9", -1, nullptr, 0, nullptr, nullptr), 3);
}

TEST(CStringOps, TokenizeEdgeCases) {
    CString s(L",,a,,bc,");
    std::vector<CString> tokens;
    int pos = 0;
    // The position, not an empty token, ends the loop. It turns -1 on the call that finds nothing
    // more, so the last token "bc" is still collected. Runs of commas produce no empty tokens.
    for (CString t = s.Tokenize(L",", pos); pos != -1; t = s.Tokenize(L",", pos)) tokens.push_back(t);
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0], L"a");
    EXPECT_EQ(tokens[1], L"bc");

    // The finished loop left -1 behind, so the position must be reset before a new string is
    // split.
    pos = 0;
    EXPECT_TRUE(CString(L",,,").Tokenize(L",", pos).IsEmpty());
    EXPECT_EQ(pos, -1);

    // Empty delimiters give the rest once and then finish, never loop.
    pos = 1;
    CString whole(L"abc");
    EXPECT_EQ(whole.Tokenize(L"", pos), L"bc");
    EXPECT_TRUE(whole.Tokenize(L"", pos).IsEmpty());
    EXPECT_EQ(pos, -1);
}

TEST(CStringOps, TrimForms) {
    struct Case {
        const wchar_t* in;
        // The string comes in by value, so trimming in place cannot touch the caller's. The
        // lambdas copy the result into a new CString because s ends with the call.
        CString (*op)(CString);
        const wchar_t* out;
    } cases[] = {
        {L" \t a b \r\n", [](CString s) { return CString(s.Trim()); }, L"a b"},
        {L"xxaxx", [](CString s) { return CString(s.Trim(L'x')); }, L"a"},
        {L"-+a+-", [](CString s) { return CString(s.TrimLeft(L"+-")); }, L"a+-"},
        {L"-+a+-", [](CString s) { return CString(s.TrimRight(L"+-")); }, L"-+a"},
        {L"    ", [](CString s) { return CString(s.Trim()); }, L""},
        {L"", [](CString s) { return CString(s.TrimLeft(L'x')); }, L""},
        {L"\tab\t", [](CString s) { return CString(s.Trim(L' ')); }, L"\tab\t"},
    };
    // A given character or set replaces the default white space: Trim with a space leaves the
    // tabs, and TrimLeft with "+-" removes both signs in whatever order they stand.
    for (const auto& c : cases) EXPECT_EQ(c.op(CString(c.in)), c.out) << c.in;
}

TEST(CStringOps, ExtractionClampsOutOfRange) {
    CString s(L"abcdef");
    EXPECT_EQ(s.Mid(2, 2), L"cd");
    // A negative start moves to 0 without shortening the count, so two characters still come back.
    EXPECT_EQ(s.Mid(-3, 2), L"ab");
    EXPECT_EQ(s.Mid(4, 100), L"ef");
    EXPECT_TRUE(s.Mid(10).IsEmpty());
    EXPECT_EQ(s.Left(100), L"abcdef");
    EXPECT_TRUE(s.Left(-1).IsEmpty());
    EXPECT_EQ(s.Right(2), L"ef");
    EXPECT_EQ(s.GetAt(99), 0);
    // Both span calls treat their argument as a set of characters, not as a word, and stop at the
    // first character that breaks the rule: here the d in both cases.
    EXPECT_EQ(s.SpanIncluding(L"cba"), L"abc");
    EXPECT_EQ(s.SpanExcluding(L"dx"), L"abc");
}

// The checks edit one string step by step, so their order matters and each return value depends on
// the edits before it.
TEST(CStringOps, EditingAndSearching) {
    CString s(L"a.b.c");
    EXPECT_EQ(s.Find(L'.'), 1);
    EXPECT_EQ(s.Find(L'.', 2), 3);
    EXPECT_EQ(s.Find(L"b.c"), 2);
    EXPECT_EQ(s.Find(L'.', 99), -1);
    EXPECT_EQ(s.ReverseFind(L'.'), 3);
    EXPECT_EQ(s.FindOneOf(L"xc"), 4);
    EXPECT_EQ(s.Replace(L".", L"::"), 2);
    EXPECT_EQ(s, L"a::b::c");
    // Empty search text matches nothing; replacing it must change nothing and must not loop.
    EXPECT_EQ(s.Replace(L"", L"x"), 0);
    EXPECT_EQ(s.Remove(L':'), 4);
    // Insert and Delete return the new length, unlike Replace and Remove, which return a number of
    // hits. An index of 99 is past the end and appends.
    EXPECT_EQ(s.Insert(1, L"-"), 4);
    EXPECT_EQ(s.Insert(99, L'!'), 5);
    EXPECT_EQ(s, L"a-bc!");
    EXPECT_EQ(s.Delete(1, 99), 1);
    EXPECT_EQ(s, L"a");
    EXPECT_EQ(CString(L"abc").MakeReverse(), L"cba");
}

TEST(CStringOps, CaseBeyondAscii) {
    CString s(L"\u00e9cole Stra\u00dfe");
    // Five characters end before the sharp s, so this row says nothing about its upper case.
    EXPECT_EQ(CString(s).MakeUpper().Left(5), L"\u00c9COLE");
    EXPECT_EQ(CString(L"\u00c9COLE").CompareNoCase(L"\u00e9cole"), 0);
    // By plain code values c comes after D, so the negative result shows that case was folded
    // before comparing.
    EXPECT_LT(CString(L"abc").CompareNoCase(L"ABD"), 0);
    EXPECT_GT(CString(L"b").Compare(L"a"), 0);
}

TEST(CStringOps, BufferAccess) {
    CString s;
    wchar_t* p = s.GetBuffer(10);
    wcscpy(p, L"hello");
    // Without a length, the new one is found from the terminator that the direct write left in the
    // buffer.
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 5);
    p = s.GetBuffer();
    p[1] = L'a';
    // The buffer now holds "hallo", and the explicit length cuts it to three characters.
    s.ReleaseBuffer(3);
    EXPECT_EQ(s, L"hal");
    s.ReleaseBuffer(99);  // longer than the buffer: ignored
    EXPECT_EQ(s, L"hal");
}

TEST(CStringOps, SelfAssignmentAndConcatenation) {
    CString s(L"abcdef");
    // The source points into the string's own buffer, so the assignment must not free or overwrite
    // that text before it has been copied.
    s = s.GetString() + 2;
    EXPECT_EQ(s, L"cdef");
    CString t = L"x" + s + L'y' + CString("z");
    EXPECT_EQ(t, L"xcdefyz");
    EXPECT_TRUE(t > L"x");
    EXPECT_TRUE(L"a" < t);
}

}  // namespace
