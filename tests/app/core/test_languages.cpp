/*
 * Runs the start-up of the language libraries against small resource modules written into a
 * temporary folder. A fake host answers for the program folder, the versions and the list of
 * companion libraries, while the fixture packs the modules, writes the settings file and collects
 * the message boxes. Files and host fields have to be set before the call under test, because the
 * library object reads them through the host and the folder. The resource handle and the list of
 * shown messages are shared by the whole process, so the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/core/LanguageLibraries.h"
#include "core/msgbox.h"
#include "framework/CWinApp.h"
#include "resources/ResFormat.h"
#include "resources/resources.h"

namespace fs = std::filesystem;

namespace {

// The program's side: a program folder, its version and the version rule
// that only the fields from the second dot on count.
class FakeApp : public ILanguageLibrariesHost {
public:
    CString GetProgramPath() override { return folder; }
    // An empty exeVersion plays a program whose version cannot be read: the result is 0 and *out
    // stays as it was.
    int GetExeVersion(CString* out) override {
        if (exeVersion.IsEmpty())
            return 0;
        *out = exeVersion;
        return 1;
    }
    int GetDllVersion(const CString& file, CString* out) override {
        // Opened as data only, since nothing but the version resource is read from it.
        HMODULE module = LoadLibraryEx(file, nullptr, LOAD_LIBRARY_AS_DATAFILE);
        if (!module)
            return 0;
        // The version is held in a CString of its own before the module is freed.
        CString version = kv::res::module_version(module);
        FreeLibrary(module);
        if (version.IsEmpty())
            return 0;
        *out = version;
        return 1;
    }
    int GetDllList(std::vector<CString>* list) override {
        *list = libraries;
        return 1;
    }
    // Answers 1 for a match and 0 for a difference; it is not a three-way order.
    int CompareFileVersions(const CString* a, const CString* b) override { return Tail(*a) == Tail(*b) ? 1 : 0; }

    static CString Tail(const CString& v) {
        const int first = v.Find(L'.');
        const int second = first < 0 ? -1 : v.Find(L'.', first + 1);
        return second < 0 ? v : v.Mid(second);
    }

    CString folder;
    CString exeVersion = L"7.1.11.2";
    std::vector<CString> libraries;
};

class Languages : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the generated name over the X's, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/kv_lang_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        // The trailing slash matters, because file names are appended to the folder directly.
        app.folder = CString::FromUtf8(root + "/");
        kv::msgbox::clear();
        // Loading the libraries replaces the process-wide resource handle. TearDown puts this one
        // back, so later tests do not keep a handle from this test.
        previousHandle = AfxGetResourceHandle();
    }
    void TearDown() override {
        AfxSetResourceHandle(previousHandle);
        kv::msgbox::clear();
        fs::remove_all(root);
    }

    // Writes a module that holds one string, number 1, and a version. The text is UTF-8, and an
    // empty version makes GetDllVersion return 0 for the file.
    void Module(const std::string& name, const std::string& version, const std::string& text) {
        kv::res::ResourceSet set;
        set.strings[1] = text;
        set.version = version;
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(kv::res::pack(set, bytes, error)) << error;
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a test loads it.
        std::ofstream(root + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Replaces the settings file as a whole, so a loop can call it once per case. Line ends reach
    // the file exactly as given.
    void Ini(const std::string& text) { std::ofstream(root + "/Norvix.ini", std::ios::binary) << text; }
    // Reads back string 1, the one Module writes, which tells by its text which library a handle
    // belongs to.
    CString Text(HINSTANCE module) {
        CString text;
        kv::res::find_string(module, 1, text);
        return text;
    }
    std::vector<std::wstring> Messages() {
        std::vector<std::wstring> texts;
        for (const auto& shown : kv::msgbox::shown())
            texts.push_back(shown.text);
        return texts;
    }

    std::string root;
    FakeApp app;
    HINSTANCE previousHandle = nullptr;
};

// Without the main resource library there is nothing to fall back on, so the load returns 0; the
// other load tests expect 1 even when the language library is refused.
TEST_F(Languages, MissingResourceLibraryEndsTheStart) {
    CLanguageLibraries libs(&app);
    EXPECT_EQ(libs.LoadResourceLibraries(), 0);
    EXPECT_EQ(Messages(), std::vector<std::wstring>{L"Corrupt Installation, missing nvresources.dll"});
}

TEST_F(Languages, EnglishWithoutSettingsOrLanguageLibrary) {
    Module("nvresources.dll", "7.1.11.2", "English");
    CLanguageLibraries libs(&app);
    EXPECT_EQ(libs.LoadResourceLibraries(), 1);
    // With no language library, texts and images share one handle, that of nvresources.dll.
    EXPECT_EQ(AfxGetResourceHandle(), libs.GetResourceHandleImage());
    EXPECT_EQ(libs.GetResourceHandle(), libs.GetResourceHandleImage());
    EXPECT_EQ(libs.IsLanguageEnglish(), 1);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(Languages, FirstResLibraryFoundBecomesTheSetting) {
    Module("nvresources.dll", "7.1.11.2", "English");
    // The literal is split after \xA7 because a hex escape takes every hex digit that follows, and
    // the "a" of "ais" is one. ResDEU.dll is the expected find although this file is written
    // first.
    Module("ResFRA.dll", "8.0.11.2", "Fran\xC3\xA7" "ais");
    Module("ResDEU.dll", "7.1.11.2", "Deutsch");
    CLanguageLibraries libs(&app);
    EXPECT_EQ(libs.LoadResourceLibraries(), 1);
    CString setting;
    // Called with 0 after the load, GetLanguageFile reports the full path that the search found.
    EXPECT_EQ(libs.GetLanguageFile(setting, 0), app.folder + L"ResDEU.dll");
    EXPECT_EQ(libs.IsLanguageEnglish(), 0);
    EXPECT_EQ(AfxGetResourceHandle(), libs.GetResourceHandle());
    EXPECT_EQ(Text(libs.GetResourceHandle()), CString(L"Deutsch"));
    // Only the texts change language; the image handle still belongs to nvresources.dll.
    EXPECT_EQ(Text(libs.GetResourceHandleImage()), CString(L"English"));
    EXPECT_TRUE(Messages().empty());
}

TEST_F(Languages, LanguageLineOfTheSettingsFile) {
    Module("ResDEU.dll", "7.1.11.2", "Deutsch");
    // A null expected value means the search decides and finds ResDEU.dll. The key counts only at
    // the start of a line and in this exact case, the first such line wins whatever its section,
    // and spaces inside the name stay. In the last case the key is also removed from within the
    // value, so "ResLanguage=X.dll" becomes "ResX.dll".
    struct Case {
        std::string ini;
        const wchar_t* expected;
    } cases[] = {
        {"[SETTINGS]\r\nLanguage=\r\n", L""},  // empty: English, no search
        {"Language=ResFRA.dll\r\n[SETTINGS]\r\nLanguage=ResITA.dll\r\n", L"ResFRA.dll"},
        {"[OTHER]\nA=1\n[SETTINGS]\nLanguage=Res Es.dll\n", L"Res Es.dll"},
        {" Language=ResFRA.dll\nlanguage=ResFRA.dll\n", nullptr},  // neither counts: search
        {"Language=ResLanguage=X.dll", L"ResX.dll"},
    };
    for (const Case& c : cases) {
        Ini(c.ini);
        CLanguageLibraries libs(&app);
        CString out;
        const CString expected = c.expected ? CString(c.expected) : app.folder + L"ResDEU.dll";
        EXPECT_EQ(libs.GetLanguageFile(out, 1), expected) << c.ini;
        CString setting;
        // A value that came from the settings file leaves this result empty; only a path found by
        // the search is reported.
        EXPECT_EQ(libs.GetLanguageFile(setting, 0), c.expected ? CString() : expected) << c.ini;
    }
}

TEST_F(Languages, VersionCheckSwitchAndMismatch) {
    Module("nvresources.dll", "7.1.11.2", "English");
    Module("ResFRA.dll", "7.1.12.0", "Fran\xC3\xA7" "ais");
    // Only "NO" and "0" in exactly this form switch the check off; "No" and "FALSE" leave it on.
    struct Case {
        const char* value;
        int check;
    } cases[] = {{"NO", 0}, {"0", 0}, {"No", 1}, {"FALSE", 1}, {"YES", 1}};
    for (const Case& c : cases) {
        kv::msgbox::clear();
        Ini(std::string("[SETTINGS]\nCheckLanguageVersion=") + c.value + "\nLanguage=ResFRA.dll\n");
        CLanguageLibraries libs(&app);
        EXPECT_EQ(libs.LoadResourceLibraries(), 1);
        EXPECT_EQ(libs.GetCheckLanguageVersion(), c.check) << c.value;
        // The check value doubles as the expected answer: the tails ".12.0" and ".11.2" differ, so
        // an active check refuses ResFRA.dll and leaves English, while a disabled one lets French
        // through.
        EXPECT_EQ(libs.IsLanguageEnglish(), c.check) << c.value;
        EXPECT_EQ(AfxGetResourceHandle(), libs.GetResourceHandle());
        if (c.check) {
            EXPECT_EQ(Messages(), std::vector<std::wstring>{
                                      L"The language resource file \"ResFRA.dll\" version number \"7.1.12.0\" does "
                                      L"not match the application version number \"7.1.11.2\".\r\n\r\nThe language "
                                      L"will default to English."});
        } else {
            EXPECT_TRUE(Messages().empty());
        }
    }
}

TEST_F(Languages, LanguageLibraryThatDoesNotLoad) {
    Module("nvresources.dll", "7.1.11.2", "English");
    // The name fits the search, so the file is picked as the language library and fails only when
    // it is loaded.
    std::ofstream(root + "/ResBAD.dll") << "not a module";
    CLanguageLibraries libs(&app);
    EXPECT_EQ(libs.LoadResourceLibraries(), 1);
    EXPECT_EQ(libs.IsLanguageEnglish(), 1);
    EXPECT_EQ(AfxGetResourceHandle(), libs.GetResourceHandleImage());
    EXPECT_EQ(Messages(),
              std::vector<std::wstring>{L"Failed to load the language resource. The language will default to English."});
}

TEST_F(Languages, CompanionLibraryVersions) {
    Module("nvresources.dll", "8.0.11.2", "English");  // equal: from the second dot on
    Module("nvtools.dll", "", "");                     // no version: skipped
    Module("nvmap.dll", "7.1.10.0", "");
    Module("nvimage.dll", "7.1.9.0", "");
    // The first three are passed over: no version, an equal tail, and no such file. nvmap.dll is
    // the first mismatch and ends the check, so nvimage.dll, which differs too, brings no second
    // message.
    app.libraries = {L"nvtools.dll", L"nvresources.dll", L"nvmissing.dll", L"nvmap.dll", L"nvimage.dll"};
    CLanguageLibraries libs(&app);
    EXPECT_EQ(libs.CheckDllVersions(1), 0);
    EXPECT_EQ(Messages(), std::vector<std::wstring>{
                              L"The version number \"7.1.10.0\" of the application file \"nvmap.dll\" does not match "
                              L"the application version number \"7.1.11.2\".\r\n\r\nPlease re-install \"Norvane "
                              L"Kestrova\"."});
    kv::msgbox::clear();
    // The argument 0 silences the message but not the result.
    EXPECT_EQ(libs.CheckDllVersions(0), 0);
    EXPECT_TRUE(Messages().empty());

    app.libraries = {L"nvresources.dll", L"nvtools.dll"};
    EXPECT_EQ(libs.CheckDllVersions(1), 1);
    app.libraries = {L"nvmap.dll"};
    // With the switch off, even the mismatching nvmap.dll passes.
    libs.SetCheckLanguageVersion(0);
    EXPECT_EQ(libs.CheckDllVersions(1), 1);
    libs.SetCheckLanguageVersion(1);
    // Without a program version there is nothing to compare against, so the same mismatching
    // library passes with the check on again.
    app.exeVersion.Empty();
    EXPECT_EQ(libs.CheckDllVersions(1), 1);
    EXPECT_TRUE(Messages().empty());
}

}  // namespace
