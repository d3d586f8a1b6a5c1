// The one picture lookup: an image found and decoded from the application's
// image module, and every number that is not there or does not decode
// recorded (and told once on stderr); likewise the strings CLoadStr cannot
// find.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../support/RecordingApp.h"
#include "../support/RecordingFrame.h"
#include "../support/TempDir.h"
#include "framework/CWinApp.h"
#include "framework/TestDriver.h"
#include "resources/ResFormat.h"
#include "resources/resources.h"
#include "ui/CBtn.h"
#include "ui/CLoadStr.h"
#include "ui/ResourceImage.h"
#include "ui/ResourceMisses.h"

namespace {

using kv::res::Kind;

class ImageApp : public RecordingApp {
public:
    // Each test can swap this to choose the module searched; null stands for having no image
    // module.
    HINSTANCE imageModule = nullptr;
    HINSTANCE GetResourceHandleImage() override { return imageModule; }
};

// The resource library the build packs, and a module of damaged pictures
// whose signatures alone are right (the loader checks no more).
class ResourceLookup : public ::testing::Test {
protected:
    void SetUp() override {
        kv::nvui::ClearResourceMisses();
        library = LoadLibraryEx(L"nvresources.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(library, nullptr) << CString(kv::res::last_load_error().c_str()).ToUtf8();
        kv::res::ResourceSet set;
        // The signature and the head of an IHDR chunk announcing 13 bytes, none of which follow:
        // enough to be packed and found under number 7, but not to be decoded.
        set.files[{Kind::Image, 7}] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(kv::res::pack(set, bytes, error)) << error;
        const std::string path = dir.file("damaged.dll");
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before LoadLibraryEx opens the file.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        damaged = LoadLibraryEx(CString::FromUtf8(path), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(damaged, nullptr);
        app.imageModule = library;
    }
    void TearDown() override {
        // Cleared first, so no lookup through app can reach a module that the next lines free.
        app.imageModule = nullptr;
        FreeLibrary(damaged);
        FreeLibrary(library);
        kv::nvui::ClearResourceMisses();
    }

    // Members outlive TearDown, so the directory is still there when the damaged module loaded
    // from it is freed.
    TempDir dir;
    ImageApp app;
    HMODULE library = nullptr;
    HMODULE damaged = nullptr;
};

TEST_F(ResourceLookup, PackedImagesAreFoundAndDecodedAtTwiceTheirDesignSize) {
    // Sizes are those of the decoded picture, twice the design size: 594 is designed as 32 by 32
    // and comes out as 64 by 64, 3097 as 24 by 15 and comes out as 48 by 30.
    const struct {
        int id;
        int width, height;  // pixels
    } cases[] = {{594, 64, 64}, {628, 64, 64}, {570, 32, 32}, {2796, 32, 32}, {3097, 48, 30}, {2872, 640, 440}};
    for (const auto& c : cases) {
        kv::draw::PngPicture picture;
        ASSERT_TRUE(kv::nvui::LoadResourceImage(c.id, picture)) << c.id;
        EXPECT_EQ(picture.width(), c.width) << c.id;
        EXPECT_EQ(picture.height(), c.height) << c.id;
    }
    // Other kinds through the same lookup, with the caller's decoder.
    size_t iconBytes = 0;
    // This form hands the raw bytes to the callback, whose return value decides whether the lookup
    // counts as a success.
    EXPECT_TRUE(kv::nvui::LoadResourceImage(Kind::Icon, 1, [&](const BYTE*, size_t size) {
        iconBytes = size;
        return true;
    }));
    EXPECT_GT(iconBytes, 0u);
    EXPECT_TRUE(kv::nvui::MissingImages().empty());
}

TEST_F(ResourceLookup, EveryNumberNotFoundOrNotDecodedIsRecorded) {
    const auto decodes = [](const BYTE*, size_t) { return true; };
    const auto refuses = [](const BYTE*, size_t) { return false; };
    const struct {
        const char* what;
        HMODULE module;
        // Looked up together with the number: 594 is packed as an Image, so asking for it as a
        // Bitmap is a miss.
        Kind kind;
        int id;
        std::function<bool(const BYTE*, size_t)> decode;
        bool found;
        // Not simply the opposite of found: a number of 0 or below asks for no image, so the
        // lookup returns false but nothing is missing.
        bool recorded;
    } cases[] = {
        {"packed", library, Kind::Image, 595, decodes, true, false},
        {"no image asked for", library, Kind::Image, 0, decodes, false, false},
        {"a negative number asks for none", library, Kind::Image, -4, decodes, false, false},
        {"not packed", library, Kind::Image, 99999, decodes, false, true},
        {"packed as another kind", library, Kind::Bitmap, 594, decodes, false, true},
        {"refused by the decoder", library, Kind::Image, 3153, refuses, false, true},
        {"no image module", nullptr, Kind::Image, 2781, decodes, false, true},
    };
    for (const auto& c : cases) {
        // Emptied on each pass, so the set compared below can hold this case's number only.
        kv::nvui::ClearResourceMisses();
        app.imageModule = c.module;
        EXPECT_EQ(kv::nvui::LoadResourceImage(c.kind, c.id, c.decode), c.found) << c.what;
        EXPECT_EQ(kv::nvui::MissingImages(), c.recorded ? std::set<int>{c.id} : std::set<int>{}) << c.what;
    }

    // A PNG that does not decode is missing as much as one not packed.
    kv::nvui::ClearResourceMisses();
    app.imageModule = damaged;
    kv::draw::PngPicture picture;
    EXPECT_FALSE(kv::nvui::LoadResourceImage(7, picture));
    EXPECT_EQ(kv::nvui::MissingImages(), std::set<int>{7});
}

// What has been told is remembered apart from the set that ClearResourceMisses empties. A number
// already reported by another test in the same run would print nothing here, so these tests use
// numbers of their own.
TEST_F(ResourceLookup, AMissingImageIsToldOnceEvenWhenAskedAgainAfterAClear) {
    kv::draw::PngPicture picture;
    ::testing::internal::CaptureStderr();
    kv::nvui::LoadResourceImage(88001, picture);
    kv::nvui::LoadResourceImage(88001, picture);
    kv::nvui::ClearResourceMisses();
    // Prints nothing, but puts 88001 back into the set emptied just before, which is why both
    // numbers are expected at the end.
    kv::nvui::LoadResourceImage(88001, picture);
    kv::nvui::LoadResourceImage(88002, picture);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "image 88001 missing\nimage 88002 missing\n");
    EXPECT_EQ(kv::nvui::MissingImages(), (std::set<int>{88001, 88002}));
}

// The button is one of the callers: its kit result tells a missing image.
TEST_F(ResourceLookup, ButtonImageThroughTheLookup) {
    kv::ui::test::Session session;
    RecordingFrame* frame = RecordingFrame::Make();
    ASSERT_NE(frame, nullptr);
    app.m_pMainWnd = frame;
    {
        CBtn button;
        CRect r(0, 0, 80, 60);
        ASSERT_TRUE(button.AddButton(frame, 60, 0, r, 594, L"OK", 0, 32, 0));
        EXPECT_TRUE(button.HasImage());
        EXPECT_EQ(button.SetIcon(77777, CSize(32, 32)), static_cast<UINT>(CCeButtonST::BTNST_INVALIDRESOURCE));
        // Number 0 asks for no picture and succeeds, so only 77777 is in the set checked below.
        EXPECT_EQ(button.SetIcon(0, CSize(32, 32)), static_cast<UINT>(CCeButtonST::BTNST_OK));
        // The button's window goes while its parent frame still exists and before button leaves
        // its scope.
        button.DestroyWindow();
    }
    EXPECT_EQ(kv::nvui::MissingImages(), std::set<int>{77777});
    app.m_pMainWnd = nullptr;
    frame->DestroyWindow();
    session.pump();
}

TEST(ResourceMisses, RecordedFromManyThreadsAtOnce) {
    kv::nvui::ClearResourceMisses();
    ::testing::internal::CaptureStderr();
    {
        // A jthread joins when it is destroyed, so the end of this block waits for all eight
        // threads before the captured text and the sets are read.
        std::vector<std::jthread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([t] {
                for (int i = 0; i < 100; ++i) {
                    kv::nvui::RecordMissingImage(70000 + i);  // every thread the same numbers
                    // Different for each thread and pass: thread 3 at i = 5 records 80305. That
                    // makes 8 * 100 = 800 strings, against 100 images which all threads share.
                    kv::nvui::RecordMissingString(static_cast<unsigned>(80000 + t * 100 + i));
                }
            });
    }
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(kv::nvui::MissingImages().size(), 100u);
    EXPECT_EQ(kv::nvui::MissingStrings().size(), 800u);
    // Each number told once, whole lines only.
    size_t lines = 0;
    for (char c : told) lines += c == '\n';
    // 100 images and 800 strings, one line each. A number told twice by racing threads would raise
    // the count.
    EXPECT_EQ(lines, 900u);
    EXPECT_NE(told.find("image 70042 missing\n"), std::string::npos);
    kv::nvui::ClearResourceMisses();
    EXPECT_TRUE(kv::nvui::MissingImages().empty());
    EXPECT_TRUE(kv::nvui::MissingStrings().empty());
}

// Strings: the text shown for a missing one stays as it was; the number is
// recorded unless the caller's own text stood in.
TEST(ResourceMisses, StringsLoadStrCannotFind) {
    TestApp app;
    const CLoadStr::StringTable language = {{1, L"eins"}};
    const CLoadStr::StringTable english = {{1, L"one"}, {2, L"two"}};
    CLoadStr::SetStringTables(&language, &english);
    kv::nvui::ClearResourceMisses();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(CString(CLoadStr(1)), CString(L"eins"));
    EXPECT_EQ(CString(CLoadStr(66001)), CString(L"Resource string id : 66001 unknown."));
    // The caller's text is shown, and 66002 is neither told nor recorded.
    EXPECT_EQ(CString(CLoadStr(66002, L"Close")), CString(L"Close"));
    EXPECT_EQ(CString(CLoadStr(66003, L"")), CString(L"Unknown resource string id : 66003\n"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "string 66001 missing\nstring 66003 missing\n");
    EXPECT_EQ(kv::nvui::MissingStrings(), (std::set<unsigned>{66001, 66003}));
    EXPECT_TRUE(kv::nvui::MissingImages().empty());
    // CLoadStr was given the addresses of two locals, so they are withdrawn before the test
    // returns and the tables are gone.
    CLoadStr::SetStringTables(nullptr, nullptr);
    kv::nvui::ClearResourceMisses();
}

}  // namespace
