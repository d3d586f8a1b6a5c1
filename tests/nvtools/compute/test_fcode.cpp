/*
 * Pins how fcode_brkDesc cuts a description into a code, a number and the rest, with default and
 * chosen separators, overlong text, absent outputs and outputs that share the input's buffer. The
 * split helper makes one call and returns the three parts as values for comparison; the cases
 * about the output pointers themselves call the function directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "compute/fcode.h"

namespace {
struct Split {
    std::wstring code;
    int number;
    std::wstring rest;
};

Split split(const wchar_t* desc, wchar_t s1 = 0, wchar_t s2 = 0) {
    // The outputs start as junk and -1, so a part that the function fails to write shows up
    // instead of passing as empty or 0.
    wchar_t code[FCODE_PART_MAX + 1] = L"junk";
    wchar_t rest[FCODE_PART_MAX + 1] = L"junk";
    int number = -1;
    fcode_brkDesc(desc, s1, s2, code, &number, rest);
    return {code, number, rest};
}
}  // namespace

TEST(FcodeBrkDesc, DefaultSeparators) {
    struct Case { const wchar_t* desc; const wchar_t* code; int number; const wchar_t* rest; };
    // Without a ':' the whole text is the rest and the code stays empty, and only the first ':'
    // separates, so A:b:c leaves b:c. A '~' without digits gives the number 0.
    const Case cases[] = {
        {L"TREE~12:oak 30cm", L"TREE", 12, L"oak 30cm"},
        {L"TREE:oak", L"TREE", 0, L"oak"},
        {L"TREE", L"", 0, L"TREE"},
        {L":oak", L"", 0, L"oak"},
        {L"~5:x", L"", 5, L"x"},
        {L"A:b:c", L"A", 0, L"b:c"},
        {L"TREE~:x", L"TREE", 0, L"x"},
        {L"TREE:", L"TREE", 0, L""},
        {L"", L"", 0, L""},
    };
    for (const Case& c : cases) {
        const Split s = split(c.desc);
        EXPECT_EQ(s.code, c.code) << c.desc;
        EXPECT_EQ(s.number, c.number) << c.desc;
        EXPECT_EQ(s.rest, c.rest) << c.desc;
    }
}

TEST(FcodeBrkDesc, OwnSeparators) {
    // The first separator ends the code part, as ':' does by default, and the second introduces
    // the number in place of '~'.
    const Split s = split(L"CL#3/edge", L'/', L'#');
    EXPECT_EQ(s.code, L"CL");
    EXPECT_EQ(s.number, 3);
    EXPECT_EQ(s.rest, L"edge");
}

TEST(FcodeBrkDesc, LongDescriptionIsReadUpToTheLimit) {
    const std::wstring longDesc = L"CODE:" + std::wstring(300, L'r');
    const Split s = split(longDesc.c_str());
    EXPECT_EQ(s.code, L"CODE");
    // "CODE:" uses up 5 of the FCODE_PART_MAX characters that are read, and the rest gets what
    // remains.
    EXPECT_EQ(s.rest, std::wstring(FCODE_PART_MAX - 5, L'r'));
    const std::wstring longCode = std::wstring(200, L'c') + L":x";
    const Split t = split(longCode.c_str());
    // The ':' at index 200 lies beyond the characters read, so the text counts as one without a
    // code.
    EXPECT_EQ(t.code, L"");
    EXPECT_EQ(t.rest, std::wstring(FCODE_PART_MAX, L'c'));
}

TEST(FcodeBrkDesc, OutputsAreOptional) {
    int number = 0;
    fcode_brkDesc(L"A~7:b", 0, 0, nullptr, &number, nullptr);
    EXPECT_EQ(number, 7);
    fcode_brkDesc(nullptr, 0, 0, nullptr, nullptr, nullptr);
}

// An output may be the description's own buffer: the parts are taken
// before either is written.
TEST(FcodeBrkDesc, AnOutputOverTheDescription) {
    wchar_t buffer[FCODE_PART_MAX + 1] = L"EP~3:edge of pavement";
    wchar_t code[FCODE_PART_MAX + 1] = {};
    int number = 0;
    fcode_brkDesc(buffer, 0, 0, code, &number, buffer);
    EXPECT_EQ(std::wstring(code), L"EP");
    EXPECT_EQ(number, 3);
    EXPECT_EQ(std::wstring(buffer), L"edge of pavement");
    wchar_t again[FCODE_PART_MAX + 1] = L"CL:centre";
    wchar_t rest[FCODE_PART_MAX + 1] = {};
    fcode_brkDesc(again, 0, 0, again, nullptr, rest);
    EXPECT_EQ(std::wstring(again), L"CL");
    EXPECT_EQ(std::wstring(rest), L"centre");
}
