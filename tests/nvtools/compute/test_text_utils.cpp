#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "compute/str_utils.h"
#include "compute/twrap.h"

TEST(StrIsIntStr, Cases) {
    struct Case { const wchar_t* text; int expected; };
    const Case cases[] = {
        {L"12", 1}, {L"  -7 ", 1}, {L"12.", 1}, {L"+", 1}, {L"-", 1}, {L"1.5", 0}, {L"1e3", 0},
        {L"", 0},   {L"   ", 0},   {L".", 1},   {L"12..", 0}, {L"\t12", 0}, {L"+-1", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(str_isIntStr(c.text), c.expected) << '"' << c.text << '"';
    }
    EXPECT_EQ(str_isIntStr(nullptr), 0);
}

TEST(StrChop, BlanksOnlyOrBlanksAndTabs) {
    wchar_t a[] = L"\t ab \t";
    str_whitespaceChop(a);
    EXPECT_STREQ(a, L"ab");
    wchar_t b[] = L"\t ab \t";
    str_blankChop(b);
    EXPECT_STREQ(b, L"\t ab \t");
    wchar_t c[] = L"  a b  ";
    str_blankChop(c);
    EXPECT_STREQ(c, L"a b");
    wchar_t d[] = L"   ";
    str_blankChop(d);
    EXPECT_STREQ(d, L"");
    str_blankChop(nullptr);
    str_whitespaceChop(nullptr);
}

TEST(Pstrcpy, ReplacesAndReleases) {
    wchar_t* text = nullptr;
    pstrcpy(&text, L"first");
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, L"first");
    pstrcpy(&text, L"second");
    EXPECT_STREQ(text, L"second");
    pstrcpy(&text, nullptr);
    EXPECT_EQ(text, nullptr);
    pstrcpy(nullptr, L"x");
}

TEST(Wrappers, NumbersTokensAndClasses) {
    EXPECT_DOUBLE_EQ(tatof(L" 12.5m"), 12.5);
    EXPECT_DOUBLE_EQ(tatof(L"abc"), 0.0);
    EXPECT_EQ(tatoi(L" -42x"), -42);
    EXPECT_EQ(tstricmp(L"Abc", L"aBC"), 0);
    wchar_t text[] = L"a,b;;c";
    std::wstring tokens;
    for (wchar_t* t = tstrtok(text, L",;"); t != nullptr; t = tstrtok(nullptr, L",;")) {
        tokens += t;
        tokens += L'|';
    }
    EXPECT_EQ(tokens, L"a|b|c|");
    EXPECT_EQ(ttoupper(L'q'), L'Q');
    EXPECT_TRUE(tisprint(L' '));
    EXPECT_FALSE(tisprint(L'\t'));
    EXPECT_TRUE(tisdigit(L'7'));
    EXPECT_FALSE(tisdigit(L'x'));
    EXPECT_EQ(t_chmod(L"/nowhere", 0), 0);
    EXPECT_EQ(tremove(L"/nowhere/at/all"), 1);
}
