/*
 * Checks three things that depend on the running application or the system: scaling of pixel
 * values, default colours, and loading of texts by number. Each scaling test puts an application
 * object on the stack, and the scaler asks it for the display scale. The text tests pack an
 * English and a German library to disk, load them as data and make one of them the current
 * resource module. That module setting and the screen geometry are shared by the whole process, so
 * whatever changes them has to put them back.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "../support/TempDir.h"
#include "core/screen.h"
#include "draw/GdiObject.h"
#include "framework/CWinApp.h"
#include "resources/ResFormat.h"
#include "resources/resources.h"
#include "ui/CHiDpi.h"
#include "ui/CKVBaseApp.h"
#include "ui/CLoadStr.h"
#include "ui/ModuleStrings.h"
#include "ui/structAppColours.h"

namespace {

// The scale is asked for at each scaling call and not kept, so a test may change it between two
// calls on the same CHiDpi.
class ScaleApp : public CKVBaseApp {
public:
    double scale = 1.0;
    double GetDisplayScale() override { return scale; }
};

TEST(HiDpi, BeforeInitialisationTheFirstFamilyScalesNothing) {
    ScaleApp app;
    app.scale = 1.5;
    CHiDpi dpi;
    EXPECT_EQ(dpi.IsHD(), 0);
    EXPECT_EQ(dpi.ScaleX(15), 15);
    EXPECT_EQ(dpi.ScaleY(-7), -7);
    EXPECT_DOUBLE_EQ(dpi.ScaleX(2.5), 2.5);
    EXPECT_DOUBLE_EQ(dpi.ScaleY(2.5), 2.5);
    // The second family multiplies by the display scale even now.
    EXPECT_EQ(dpi.ScaleX2(10), 15);
    EXPECT_DOUBLE_EQ(dpi.ScaleY2(2.0), 3.0);
}

TEST(HiDpi, ScalingRoundValues) {
    ScaleApp app;
    CHiDpi dpi;
    dpi.InitScaling();
    dpi.InitScaling();  // once only: the doubled values are not doubled again
    // The value kept is twice the screen's density: 96 dots per inch become 192, and the 120 used
    // further down become 240.
    EXPECT_EQ(dpi.GetLogPixelsX(), 192);
    EXPECT_EQ(dpi.GetLogPixelsY(), 192);
    EXPECT_EQ(dpi.GetResScaleFactorX(), 2);
    EXPECT_EQ(dpi.IsHD(), 1);

    // v is the input, x the result expected from ScaleX and ScaleY, and x2 the one expected from
    // ScaleX2 and ScaleY2.
    struct Case { double scale; int v; int x; int x2; };
    // Whole-number results drop the fraction and do not round it: 5 at 0.75 is 5 * 2 * 0.75 = 7.5
    // and gives 7, and 3 at 1.3 is 7.8 and also gives 7.
    const Case cases[] = {
        {1.0, 0, 0, 0},     {1.0, 1, 2, 2},      {1.0, 15, 30, 30},  {1.0, -7, -14, -14},
        {1.5, 15, 45, 45},  {1.5, -7, -21, -21}, {0.75, 5, 7, 7},    {1.3, 3, 7, 7},
    };
    for (const Case& c : cases) {
        app.scale = c.scale;
        EXPECT_EQ(dpi.ScaleX(c.v), c.x) << c.v << " at " << c.scale;
        EXPECT_EQ(dpi.ScaleY(c.v), c.x) << c.v << " at " << c.scale;
        EXPECT_EQ(dpi.ScaleX2(c.v), c.x2) << c.v << " at " << c.scale;
        EXPECT_EQ(dpi.ScaleY2(c.v), c.x2) << c.v << " at " << c.scale;
    }
    app.scale = 1.0;
    EXPECT_DOUBLE_EQ(dpi.ScaleX(0.0), 0.0);
    EXPECT_DOUBLE_EQ(dpi.ScaleY(0.0), 0.5);  // half a pixel added before scaling
    EXPECT_DOUBLE_EQ(dpi.ScaleX(-1.25), -2.5);
    // Worked through: (-1.25 * 192 - 48) / 96 = -3. The half takes the sign of the value, with
    // zero counted as positive, while ScaleX on doubles adds none.
    EXPECT_DOUBLE_EQ(dpi.ScaleY(-1.25), -3.0);
    app.scale = 2.0;
    // The half is multiplied by the display scale as well: 0.5 * 2.0 = 1.0.
    EXPECT_DOUBLE_EQ(dpi.ScaleY(0.0), 1.0);
    EXPECT_DOUBLE_EQ(dpi.ScaleX2(1.25), 5.0);
}

TEST(HiDpi, InitialisationMeasuresTheScreen) {
    ScaleApp app;
    const kv::ScreenGeometry saved = kv::screen_geometry();
    kv::ScreenGeometry dense = saved;
    dense.dpi = 120;
    kv::set_screen_geometry(dense);
    CHiDpi dpi;
    dpi.InitScaling();
    // The geometry is restored as soon as InitScaling has measured it. The scaler keeps its own
    // numbers, so the checks below still see 240, and a failing check cannot leave later tests
    // with the wrong screen.
    kv::set_screen_geometry(saved);
    EXPECT_EQ(dpi.GetLogPixelsX(), 240);
    EXPECT_EQ(dpi.ScaleX(15), 38);   // (15 * 240 + 48) / 96
    EXPECT_EQ(dpi.ScaleX2(15), 30);  // the second family ignores the density
    const CHiDpi copy = dpi;
    // A copy carries the measured density with it. For a negative value the 48 is subtracted: (-15
    // * 240 - 48) / 96 = -38.
    EXPECT_EQ(copy.ScaleY(-15), -38);
}

TEST(AppColours, Defaults) {
    const structAppColours colours;
    EXPECT_EQ(colours.crBkIn, 0x0028FFC0u);
    // System colours are asked for here rather than written as numbers, so the test does not
    // depend on the palette in use.
    EXPECT_EQ(colours.crFace1, GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(colours.crTextFocus, GetSysColor(COLOR_BTNTEXT));
    EXPECT_EQ(colours.crShadow, GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(colours.crHighlight, GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(colours.crBkOut, colours.crFace1);
    EXPECT_EQ(colours.crBkFocus, colours.crFace2);
    EXPECT_EQ(colours.crTextIn, colours.crTextOut);
    structAppColours copy = colours;
    EXPECT_EQ(copy.crHighlight, colours.crHighlight);
}

// The English resource library and a language library that lacks some
// texts, packed and loaded as the program loads them.
class LoadStr : public ::testing::Test {
protected:
    // These two answers steer the second try: english switches it off, and englishModule is where
    // it looks.
    class LanguageApp : public CKVBaseApp {
    public:
        int english = 0;
        HINSTANCE englishModule = nullptr;
        int IsLanguageEnglish() override { return english; }
        HINSTANCE GetResourceHandleImage() override { return englishModule; }
    };

    // Packs the texts into a library file, loads it and returns a handle that the caller has to
    // free. The checks are EXPECT and not ASSERT because a fatal assertion cannot be used in a
    // function that returns a value.
    HMODULE Module(const char* name, std::map<uint32_t, std::string> strings) {
        kv::res::ResourceSet set;
        set.strings = std::move(strings);
        set.version = "1.0.11.2";
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(kv::res::pack(set, bytes, error)) << error;
        const std::string path = dir.file(name);
        // The stream is a temporary, destroyed at the end of this statement. That writes out and
        // closes the file before it is loaded below.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        HMODULE module = LoadLibraryEx(CString::FromUtf8(path), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        EXPECT_NE(module, nullptr) << path;
        return module;
    }

    void SetUp() override {
        kEnglish = Module("nvresources.dll", {{100, "metre"}, {101, "foot"}, {102, "Apply"},
                                              {200, "%d points were stored."}, {201, "%d point was stored."}});
        // German lacks 101 and 201 on purpose. The first gap drives the fallback to English, and
        // the second drives the choice between singular and plural.
        kGerman = Module("ResGerman.dll", {{100, "Meter"}, {102, "Anwenden"}, {200, "%d Punkte gespeichert."}});
        app.englishModule = kEnglish;
    }
    void TearDown() override {
        // The current module is cleared before the libraries are freed, so that no later test
        // loads texts through a freed handle.
        AfxSetResourceHandle(nullptr);
        FreeLibrary(kGerman);
        FreeLibrary(kEnglish);
    }
    TempDir dir;
    HMODULE kEnglish = nullptr;
    HMODULE kGerman = nullptr;
    LanguageApp app;
};

TEST_F(LoadStr, WithoutAResourceModuleAFixedText) {
    AfxSetResourceHandle(nullptr);
    // The English module is set and holds 100, yet it is not tried: without a current module the
    // load ends at once. A text passed by the caller does not help either, it only changes the
    // message.
    EXPECT_EQ(CString(CLoadStr(100)), CString(L"Language resource file not loaded correctly."));
    EXPECT_EQ(CString(CLoadStr(100, L"metre")), CString(L"Corrupt Installation, missing nvresources.dll"));
}

TEST_F(LoadStr, LanguageModuleThenEnglishThenTheFixedText) {
    AfxSetResourceHandle(kGerman);
    EXPECT_EQ(CString(CLoadStr(100)), CString(L"Meter"));
    EXPECT_EQ(CString(CLoadStr(101)), CString(L"foot"));
    EXPECT_EQ(CString(CLoadStr(7)), CString(L"Resource string id : 7 unknown."));
    EXPECT_EQ(AfxGetResourceHandle(), kGerman);  // the English load leaves the module as it was
}

TEST_F(LoadStr, InEnglishThereIsNoSecondTry) {
    // The English library does hold 101 as foot, so the unknown message proves that it was not
    // consulted.
    app.english = 1;
    AfxSetResourceHandle(kGerman);
    EXPECT_EQ(CString(CLoadStr(101)), CString(L"Resource string id : 101 unknown."));
}

TEST_F(LoadStr, WithoutAnEnglishModuleTheRetryFailsQuietly) {
    app.englishModule = nullptr;
    AfxSetResourceHandle(kGerman);
    EXPECT_EQ(CString(CLoadStr(101)), CString(L"Resource string id : 101 unknown."));
    EXPECT_EQ(AfxGetResourceHandle(), kGerman);
}

TEST_F(LoadStr, ExpectedText) {
    AfxSetResourceHandle(kGerman);
    // A language library: its text stands; a missing one comes from English,
    // then from the caller.
    EXPECT_EQ(CString(CLoadStr(102, L"Apply")), CString(L"Anwenden"));
    // The English library is asked before the caller's text is used, so foot wins over ft. Number
    // 9 is in neither library, and there the caller's text is what remains.
    EXPECT_EQ(CString(CLoadStr(101, L"ft")), CString(L"foot"));
    EXPECT_EQ(CString(CLoadStr(9, L"Close")), CString(L"Close"));
    EXPECT_EQ(CString(CLoadStr(9, L"")), CString(L"Unknown resource string id : 9\n"));
    // In English the caller's text wins over a different loaded one.
    app.english = 1;
    AfxSetResourceHandle(kEnglish);
    EXPECT_EQ(CString(CLoadStr(102, L"Apply now")), CString(L"Apply now"));
    EXPECT_EQ(CString(CLoadStr(100, L"metre")), CString(L"metre"));
}

// A count of one takes the singular text, every other count the plural; a
// language library without the singular keeps its own plural rather than
// mixing in the English singular.
TEST_F(LoadStr, ForCountTakesTheSingularForOneAlone) {
    // 4294967297 is 2^32 + 1, whose lower 32 bits are 1. A count cut to 32 bits on the way would
    // take the singular, and this row catches that.
    const struct {
        HMODULE* module;
        long long count;
        const wchar_t* text;
    } cases[] = {
        {&kEnglish, 1, L"%d point was stored."},   {&kEnglish, 0, L"%d points were stored."},
        {&kEnglish, 2, L"%d points were stored."}, {&kEnglish, 11, L"%d points were stored."},
        {&kEnglish, 21, L"%d points were stored."}, {&kEnglish, -1, L"%d points were stored."},
        {&kEnglish, 4294967297LL, L"%d points were stored."},
        {&kGerman, 1, L"%d Punkte gespeichert."},  {&kGerman, 3, L"%d Punkte gespeichert."},
    };
    app.english = 0;
    for (const auto& c : cases) {
        AfxSetResourceHandle(*c.module);
        // ForCount only chooses the text. The %d is still in the result, and filling it in is left
        // to the caller.
        EXPECT_EQ(CLoadStr::ForCount(200, 201, c.count), CString(c.text)) << c.count;
    }
}

TEST_F(LoadStr, ModuleVersionsReadByTheVersionCheck) {
    CString version;
    // The version is read from the file by path here and from the loaded module further down, and
    // both ways must agree.
    EXPECT_EQ(app.GetDllVersion(CString::FromUtf8(dir.file("ResGerman.dll")), &version), 1);
    EXPECT_EQ(version, CString(L"1.0.11.2"));
    EXPECT_EQ(version, kv::res::module_version(kGerman));
}

TEST(LoadStrStandIn, RegisteredTablesWithoutALoader) {
    const CLoadStr::StringTable language = {{1, L"eins"}};
    const CLoadStr::StringTable english = {{1, L"one"}, {2, L"two"}};
    CLoadStr::SetStringTables(&language, &english);
    EXPECT_EQ(CString(CLoadStr(1)), CString(L"eins"));
    CString text;
    // Number 2 is only in the English table. It is asked for directly through the module that
    // represents that table, since no application is set up here to lead a failed load there.
    EXPECT_TRUE(kv::LoadModuleString(CLoadStr::EnglishStandInModule(), 2, text));
    EXPECT_EQ(text, CString(L"two"));
    // Both tables are locals passed by address, so they are withdrawn before they go out of scope.
    // The last check confirms that the withdrawal took effect.
    CLoadStr::SetStringTables(nullptr, nullptr);
    EXPECT_EQ(CString(CLoadStr(1)), CString(L"Language resource file not loaded correctly."));
}

}  // namespace
