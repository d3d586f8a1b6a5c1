/*
 * Checks the application base object: which object KVGetApp answers, what the defaults are, and
 * the services it offers for versions, fonts and images. An application registers itself when
 * constructed and stops being the running one when destroyed, so each test makes its own on the
 * stack and scopes decide who is asked. Version and image tests write small files into a temporary
 * directory and read them back through the application. The last test looks at the base class of
 * the point store.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "../support/TempDir.h"
#include "../support/TestApp.h"
#include "ui/CHiDpi.h"
#include "ui/CKVBaseMainFrame.h"
#include "ui/CSvPnts_KVBase.h"
#include "ui/ImagingFactory.h"

namespace {

// The platform number selects the list of companion libraries. The display scale is fixed at 1.0,
// so font heights depend on the resolution scaling alone.
class PlatformApp : public CKVBaseApp {
public:
    UINT platform = 0;
    double displayScale = 1.0;
    UINT GetPlatformType() override { return platform; }
    double GetDisplayScale() override { return displayScale; }
};

// A 2 × 2 picture: red, half-transparent green; blue, transparent (10, 20, 30).
const unsigned char kPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
    0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xb6, 0x0d,
    0x24, 0x00, 0x00, 0x00, 0x17, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0,
    0x1f, 0x08, 0x1b, 0x18, 0x80, 0xf4, 0x7f, 0x2e, 0x11, 0x39, 0x06, 0x00, 0x3b, 0x7c, 0x05, 0xb8,
    0x43, 0xcc, 0xa5, 0x25, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82,
};

// A version block as a program carries it. Built from pieces so that this
// test program carries none itself.
std::string Block(const std::string& lines) { return "KV" + std::string("VERSIONINFO") + "\n" + lines; }

// Binary mode keeps newlines and zero bytes as given. The stream closes on return, so the file is
// complete when the caller hands its path on.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

}  // namespace

TEST(KVBaseApp, WithoutAProgramTheStandInAnswersTheDefaults) {
    // A precondition: an application left over from another test would answer instead of the
    // defaults.
    ASSERT_EQ(AfxGetApp(), nullptr);
    CKVBaseApp* app = KVGetApp();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(AfxGetApp(), nullptr);  // the stand-in never installs itself
    EXPECT_DOUBLE_EQ(app->Util_GetScale(0), 1.0);
    EXPECT_EQ(app->Util_GetOldUnits(0), -1);
    EXPECT_EQ(app->GetPointsBase(), nullptr);
    EXPECT_EQ(app->GetState(), nullptr);
    EXPECT_EQ(app->LxDoc_ResolvePntRefBase(L"1"), nullptr);
    EXPECT_EQ(app->EdFcfDoc_FindFeatNotDefault(CString(L"TREE")), nullptr);
    EXPECT_EQ(app->GetExtendedEditEnable(), 0u);
    EXPECT_EQ(app->GetCodebase(), nullptr);
    EXPECT_EQ(app->GetAppColoursPtr(), nullptr);
    EXPECT_EQ(app->GetResourceHandleImage(), nullptr);
    EXPECT_DOUBLE_EQ(app->GetDisplayScale(), 1.0);
    EXPECT_EQ(app->GetShowToolTips(), 1);
    EXPECT_EQ(app->IsLanguageEnglish(), 0);
    EXPECT_TRUE(app->Calculator(CString(L"12"), 1).IsEmpty());
    // The string starts with a known text to show that a call returning 0 leaves the caller's
    // value alone.
    CString reading(L"unchanged");
    EXPECT_EQ(app->CEditEx_GetRanvexDist(&reading), 0);
    EXPECT_EQ(reading, CString(L"unchanged"));
    EXPECT_EQ(app->GetMainFrame(), nullptr);
    EXPECT_EQ(app->IsHD_UseLegacyBitmap(), 0);
}

TEST(KVBaseApp, AnInstalledProgramIsAskedUntilItEnds) {
    {
        TestApp app;
        app.scale = 0.9996;
        app.units = 2;
        EXPECT_EQ(KVGetApp(), &app);
        EXPECT_DOUBLE_EQ(KVGetApp()->Util_GetScale(0), 0.9996);
        EXPECT_EQ(KVGetApp()->Util_GetOldUnits(0), 2);
    }
    // With the block left, TestApp is gone and the default answers are back, so no pointer to the
    // ended object was kept.
    EXPECT_DOUBLE_EQ(KVGetApp()->Util_GetScale(0), 1.0);
    EXPECT_EQ(KVGetApp()->Util_GetOldUnits(0), -1);

    // The program asked is the one running: the last made while it stands,
    // none once it ended, and never one of ours under another kind of
    // program made after it.
    {
        TestApp outer;
        outer.scale = 0.5;
        {
            TestApp inner;
            inner.scale = 0.25;
            EXPECT_EQ(KVGetApp(), &inner);
        }
        // The end of the inner program does not bring the outer one back, although that object
        // still exists. Until another application is constructed, the defaults apply.
        EXPECT_EQ(AfxGetApp(), nullptr);
        EXPECT_NE(KVGetApp(), &outer);
        EXPECT_DOUBLE_EQ(KVGetApp()->Util_GetScale(0), 1.0);
    }
    {
        TestApp ours;
        ours.scale = 0.5;
        {
            // A plain CWinApp becomes the running program but is not a CKVBaseApp. KVGetApp must
            // then fall back to the defaults and not return the older object.
            CWinApp other(L"Other");
            ASSERT_EQ(AfxGetApp(), &other);
            EXPECT_NE(KVGetApp(), &ours);
            EXPECT_DOUBLE_EQ(KVGetApp()->Util_GetScale(0), 1.0);
        }
    }
}

TEST(KVBaseApp, MainFrameIsTheMainWindowAsTheFrameBase) {
    PlatformApp app;
    EXPECT_EQ(app.GetMainFrame(), nullptr);
    CKVBaseMainFrame frame;
    // The application only borrows this pointer. GetMainFrame checks the type of the window at
    // each call, which is why replacing it with a plain CWnd gives null further down.
    app.m_pMainWnd = &frame;
    ASSERT_EQ(app.GetMainFrame(), &frame);
    EXPECT_EQ(app.GetMainFrame()->GetUIMode(), 0);
    EXPECT_EQ(app.GetMainFrame()->GetWorkerToolbar(), nullptr);
    EXPECT_EQ(app.GetMainFrame()->ActivateInverseTool(1, nullptr, nullptr, 2), nullptr);
    EXPECT_EQ(app.GetMainFrame()->DBFBrowseSelect(), nullptr);
    EXPECT_TRUE(frame.IsKindOf(RUNTIME_CLASS(CFrameWnd)));
    CWnd plain;
    app.m_pMainWnd = &plain;
    EXPECT_EQ(app.GetMainFrame(), nullptr);  // a window that is not the frame base
    // Both windows are declared after the application and so are destroyed before it. Clearing the
    // pointer keeps the application from ending with a dangling one.
    app.m_pMainWnd = nullptr;
}

TEST(KVBaseApp, CompanionLibrariesByPlatform) {
    PlatformApp app;
    struct Case { UINT platform; size_t count; };
    // The numbers test both edges of the range: 1 and 6 give the full list of eight, while 0 and 7
    // just outside it give only the resource library.
    for (const Case& c : {Case{0, 1}, Case{7, 1}, Case{1, 8}, Case{6, 8}}) {
        app.platform = c.platform;
        std::vector<CString> list;
        EXPECT_EQ(app.GetDllList(&list), 1);
        ASSERT_EQ(list.size(), c.count) << c.platform;
        // The resource library comes last in the short and the long list alike, so this check
        // holds for every case.
        EXPECT_EQ(list.back(), CString(L"nvresources.dll"));
        if (c.count == 8) {
            EXPECT_EQ(list.front(), CString(L"nvdatabase.dll"));
            EXPECT_EQ(list[6], CString(L"nvtools.dll"));
        }
    }
}

TEST(KVBaseApp, VersionsCompareFromTheSecondFieldOn) {
    struct Case { const wchar_t* a; const wchar_t* b; int equal; };
    const Case cases[] = {
        {L"1.2.3.4", L"9.9.3.4", 1}, {L"1.2.3.4", L"1.2.3.5", 0}, {L"1234", L"1234", 1},
        {L"7.1.11.2", L"8.0.11.2", 1}, {L"1.2", L"1.2", 1},      {L"1.2", L"1.3", 0},
        {L"1.2.3", L"5.6.3", 1},       {L"1.2.3", L"1.2.30", 0}, {L"1.2.3.4", L"1.2.3.4 ", 0},
    };
    for (const Case& c : cases) {
        const CString a(c.a), b(c.b);
        EXPECT_EQ(CKVBaseApp::CompareFileVersions(&a, &b), c.equal) << c.a << " / " << c.b;
    }
}

TEST(KVBaseApp, FileVersionFromTheVersionBlock) {
    TempDir dir;
    PlatformApp app;
    // The block starts at offset 65530, six bytes before the 65536 boundary. Its marker is
    // therefore split between two chunks, and a search within single chunks would miss it.
    const std::string head(65530, '\x7f');  // across the reader's 64 KiB chunks
    const std::string good = dir.file("good.dll");
    // The Translation value names the table in which FileVersion is looked up. The blanks around
    // the version must be trimmed, and the zero byte ends the block, so tail is not taken as part
    // of it.
    WriteFile(good, head + Block("\\VarFileInfo\\Translation=040904b0\n"
                                 "\\StringFileInfo\\040904b0\\FileVersion=  7.1.11.2  \n") +
                        std::string(1, '\0') + "tail");
    const std::string noTranslation = dir.file("notrans.dll");
    // Here the version is present but no Translation line leads to it, and the next file has the
    // reverse. Either gap makes the read fail.
    WriteFile(noTranslation, Block("\\StringFileInfo\\040904b0\\FileVersion=1.0.0.1\n"));
    const std::string noValue = dir.file("novalue.dll");
    WriteFile(noValue, Block("\\VarFileInfo\\Translation=040904b0\n"));
    const std::string none = dir.file("none.dll");
    WriteFile(none, "no version here");

    CString version(L"unchanged");
    EXPECT_EQ(app.GetDllVersion(CString::FromUtf8(good), &version), 1);
    EXPECT_EQ(version, CString(L"7.1.11.2"));
    for (const std::string& path : {noTranslation, noValue, none, dir.file("missing.dll")}) {
        // A fresh string for each path, so that a value written by one failed read cannot hide
        // behind the next.
        CString out(L"unchanged");
        EXPECT_EQ(app.GetDllVersion(CString::FromUtf8(path), &out), 0) << path;
        EXPECT_EQ(out, CString(L"unchanged"));
    }
    // The test program carries no block.
    CString exe(L"unchanged");
    EXPECT_EQ(app.GetExeVersion(&exe), 0);
    EXPECT_EQ(exe, CString(L"unchanged"));
}

TEST(KVBaseApp, ButtonFontsFollowTheScaling) {
    PlatformApp app;
    EXPECT_EQ(app.GetButtonFontLarge(), nullptr);
    EXPECT_EQ(app.GetButtonFontSmall(), nullptr);
    // The heights checked below, 30 and 26, are scaled pixels, so the scaling has to be set up
    // before the fonts are made.
    app.GetHiDpi()->InitScaling();
    app.InitButtonFonts();
    app.InitButtonFonts();  // the first pair is freed (the leak checker sees it)
    ASSERT_NE(app.GetButtonFontLarge(), nullptr);
    ASSERT_NE(app.GetButtonFontSmall(), nullptr);
    LOGFONT large{}, small{};
    ASSERT_NE(app.GetButtonFontLarge()->GetLogFont(&large), 0);
    ASSERT_NE(app.GetButtonFontSmall()->GetLogFont(&small), 0);
    EXPECT_EQ(large.lfHeight, 30);
    EXPECT_EQ(large.lfWeight, 700);
    EXPECT_EQ(small.lfHeight, 26);
    EXPECT_EQ(small.lfWeight, 400);
    EXPECT_STREQ(large.lfFaceName, L"Tahoma");
    EXPECT_STREQ(small.lfFaceName, L"Tahoma");
    EXPECT_EQ(small.lfPitchAndFamily, 0x20);
    EXPECT_EQ(app.IsHD(), 1);
}

TEST(KVBaseApp, MemoryStatusStaysOff) {
    PlatformApp app;
    // Switching the check on is accepted without effect: the getter still answers 0 and the text
    // stays empty.
    app.SetMemoryStatusCheck(1);
    EXPECT_EQ(app.GetMemoryStatusCheck(), 0u);
    EXPECT_TRUE(app.GetMemoryStatusStr().IsEmpty());
}

TEST(KVBaseApp, ImagingFactoryIsMadeOnceAndDecodesPng) {
    PlatformApp app;
    IImagingFactory* factory = app.GetImagingFactory();
    ASSERT_NE(factory, nullptr);
    // The factory is made on the first request and kept by the application, so the same pointer
    // comes back and the test does not release it itself.
    EXPECT_EQ(app.GetImagingFactory(), factory);

    IImage* image = nullptr;
    ASSERT_EQ(factory->CreateImageFromBuffer(kPng, sizeof kPng, &image), S_OK);
    ASSERT_NE(image, nullptr);
    ImageInfo info;
    ASSERT_EQ(image->GetImageInfo(&info), S_OK);
    EXPECT_EQ(info.Width, 2u);
    EXPECT_EQ(info.Height, 2u);
    const std::uint32_t* px = image->GetPixels();
    EXPECT_EQ(px[0], 0xFFFF0000u);
    // Pixels are 32-bit values with alpha in the top byte, then red, green and blue: 0x80 is the
    // half-transparent alpha and 0xFF the full green.
    EXPECT_EQ(px[1], 0x8000FF00u);
    EXPECT_EQ(px[2], 0xFF0000FFu);
    // Only alpha is checked here, which leaves open what colour the decoder stores for a fully
    // transparent pixel.
    EXPECT_EQ(px[3] >> 24, 0u);
    // The caller holds the only reference, so the count falls to 0 and the image is gone. The
    // pixels are read before this point for that reason.
    EXPECT_EQ(image->Release(), 0u);

    TempDir dir;
    const std::string file = dir.file("p.png");
    WriteFile(file, std::string(reinterpret_cast<const char*>(kPng), sizeof kPng));
    ASSERT_EQ(factory->CreateImageFromFile(CString::FromUtf8(file).GetString(), &image), S_OK);
    image->Release();

    // Cut short, damaged or empty input is refused, never half-decoded.
    std::vector<unsigned char> damaged(kPng, kPng + sizeof kPng);
    // Inverting one byte leaves the length right, so only a check of the content can refuse this
    // input.
    damaged[45] ^= 0xFF;
    for (size_t size : {size_t{0}, size_t{8}, size_t{40}, size_t{60}}) {
        // The pointer is preset to a value that is not null, so the check below proves that a
        // failed call clears it.
        image = reinterpret_cast<IImage*>(1);
        EXPECT_TRUE(FAILED(factory->CreateImageFromBuffer(kPng, static_cast<UINT>(size), &image))) << size;
        EXPECT_EQ(image, nullptr);
    }
    EXPECT_TRUE(FAILED(factory->CreateImageFromBuffer(damaged.data(), static_cast<UINT>(damaged.size()), &image)));
    EXPECT_TRUE(FAILED(factory->CreateImageFromFile(L"/nonexistent/x.png", &image)));
    EXPECT_EQ(app.ExitInstance(), 0);  // releases the factory
}

TEST(SvPntsBase, BaseFindsNoPointAndHoldsTheNameRules) {
    CSvPnts_KVBase store;
    // The base class holds no points and answers null; it is the name rules that it supplies
    // itself.
    EXPECT_EQ(store.IdLookup(1), nullptr);
    // The limit of 32 equals the width of the NODE_ID field in the figure table, so a name of full
    // length still fits there.
    EXPECT_EQ(store.GetPntNames().GetMaxNameLen(), 32);
}
