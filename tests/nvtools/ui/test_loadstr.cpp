/*
 * Checks the order in which CLoadStr looks up a text, using two small tables: the language table
 * first, then the English one unless the program already runs in English, and a fixed message when
 * no table has the number.
 */
#include <gtest/gtest.h>

#include "../support/TestApp.h"
#include "ui/CLoadStr.h"

namespace {
const CLoadStr::StringTable kEnglish = {{100, L"metre"}, {101, L"foot"}};
const CLoadStr::StringTable kGerman = {{100, L"Meter"}};

struct Tables {
    Tables(const CLoadStr::StringTable* language, const CLoadStr::StringTable* english) {
        CLoadStr::SetStringTables(language, english);
    }
    // Takes both tables out again at the end of the test, so NoTableLoaded holds whatever order
    // the tests run in.
    ~Tables() { CLoadStr::SetStringTables(nullptr, nullptr); }
};
}  // namespace

TEST(LoadStr, NoTableLoaded) {
    EXPECT_EQ(CString(CLoadStr(100)), CString(L"Language resource file not loaded correctly."));
}

TEST(LoadStr, LanguageTableThenEnglishFallbackThenUnknown) {
    TestApp app;
    app.english = 0;
    Tables tables(&kGerman, &kEnglish);
    EXPECT_EQ(CString(CLoadStr(100)), CString(L"Meter"));
    EXPECT_EQ(CString(CLoadStr(101)), CString(L"foot"));
    EXPECT_EQ(CString(CLoadStr(7)), CString(L"Resource string id : 7 unknown."));
}

TEST(LoadStr, EnglishProgramDoesNotRetry) {
    TestApp app;
    app.english = 1;
    Tables tables(&kGerman, &kEnglish);
    EXPECT_EQ(CString(CLoadStr(101)), CString(L"Resource string id : 101 unknown."));
}
