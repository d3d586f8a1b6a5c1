#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "../support/TempDir.h"
#include "core/codepage.h"
#include "nvdatabase/nvdatabase.h"
#include "ui/DBUtils.h"
#include "ui/wce_utils.h"

TEST(DBUtils, TextToBytesTakesTheLowByte) {
    const CString text(L"A\u0141\u00e9");
    char buffer[8];
    DBUtils::ConvertString(&text, buffer);
    EXPECT_EQ(std::string(buffer), std::string("A\x41\xe9"));
}

TEST(DBUtils, BytesToTextOneCharacterPerByte) {
    CString text(L"old");
    DBUtils::ConvertString("a\xe9\x80", &text);
    ASSERT_EQ(text.GetLength(), 3);
    EXPECT_EQ(text[1], L'\u00e9');
    EXPECT_EQ(text[2], static_cast<wchar_t>(0x80));
}

TEST(WcePath, Split) {
    struct Case { const wchar_t* path; const wchar_t* dir; const wchar_t* name; const wchar_t* ext; };
    const Case cases[] = {
        {L"\\Projects\\Job1\\Job1.dbf", L"\\Projects\\Job1\\", L"Job1", L".dbf"},
        {L"\\Projects\\Rev4.2\\notes", L"\\Projects\\Rev4.2\\", L"notes", L""},
        {L"bare", L"", L"bare", L""},
        {L"/home/u/a.tar.gz", L"/home/u/", L"a.tar", L".gz"},
        {L"", L"", L"", L""},
    };
    for (const Case& c : cases) {
        wchar_t drive[WCE_PATH_PART] = L"x", dir[WCE_PATH_PART], name[WCE_PATH_PART], ext[WCE_PATH_PART];
        wce_splitPath(c.path, drive, dir, name, ext);
        EXPECT_STREQ(drive, L"");
        EXPECT_STREQ(dir, c.dir) << c.path;
        EXPECT_STREQ(name, c.name) << c.path;
        EXPECT_STREQ(ext, c.ext) << c.path;
    }
}

TEST(WcePath, SplitCutsOversizedPartsToTheBuffer) {
    const std::wstring longName(400, L'n');
    wchar_t name[WCE_PATH_PART];
    wce_splitPath(longName.c_str(), nullptr, nullptr, name, nullptr);
    EXPECT_EQ(std::wstring(name), std::wstring(255, L'n'));
}

TEST(WcePath, Make) {
    wchar_t out[64];
    wce_makePath(out, nullptr, L"\\Temp", L"a", L"txt");
    EXPECT_STREQ(out, L"\\Temp\\a.txt");
    wce_makePath(out, nullptr, L"\\Temp\\", L"a", L".txt");
    EXPECT_STREQ(out, L"\\Temp\\a.txt");
    wce_makePath(out, nullptr, L"/tmp", L"a", L"");
    EXPECT_STREQ(out, L"/tmp/a");
    wce_makePath(out, L"C", nullptr, L"a", nullptr);
    EXPECT_STREQ(out, L"C:a");
}

TEST(WcePath, MakeMayWriteOverItsInput) {
    wchar_t buffer[64] = L"name";
    wce_makePath(buffer, nullptr, L"/dir", buffer, L"ini");
    EXPECT_STREQ(buffer, L"/dir/name.ini");
}

TEST(WcePath, TmpNameCreatesANewEmptyFile) {
    const wchar_t* first = wce_tmpName();
    ASSERT_NE(first, nullptr);
    const std::wstring a(first);
    const std::wstring b(wce_tmpName());
    EXPECT_NE(a, b);
    for (const std::wstring& w : {a, b}) {
        const std::string path = kv::wstring_to_utf8(w);
        EXPECT_EQ(path.substr(path.rfind('/') + 1, 3), "tmp") << path;
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0) << path;
        EXPECT_EQ(st.st_size, 0);
        unlink(path.c_str());
    }
}

TEST(DBUtils, FieldToTextDropsTheBlankFill) {
    TempDir dir;
    Code4 code;
    Data4 table;
    const FIELD4INFO fields[] = {{"NAME", 'C', 32, 0, 0}, {nullptr, 0, 0, 0, 0}};
    ASSERT_EQ(table.create(code, dir.file("t.dbf").c_str(), fields), 0);
    ASSERT_EQ(table.appendStart(), 0);
    Field4 name(table, "NAME");
    name.assign("AB\xe9");
    ASSERT_EQ(table.append(), 0);
    CString text(L"old");
    DBUtils::ConvertString(name, &text);
    EXPECT_EQ(text, CString(L"AB\u00e9"));
    table.close();
}
