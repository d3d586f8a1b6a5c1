// The property dialogs of a background layer through the test driver: what
// they show, what OK writes back, the percentage's range, and their
// pictures.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../../support/PictureReference.h"
#include "../core/ExchangeProject.h"
#include "app/mapview/BackGndDlgs.h"
#include "draw/Canvas.h"
#include "screen/WindowSurfaces.h"

using kv::ui::test::WindowDriver;

namespace {

// Drives the two background property dialogs as a user would and checks the layer record behind
// them. Each test fills a RecTree, queues a handler on the session, then calls EditLayer, which
// shows the dialog and returns the button that closed it. The record must change on OK and stay as
// it was on Cancel or while a value is refused. Look also compares the dialog's appearance with a
// stored picture.
struct BackgroundDialogs : ::testing::Test {
    void SetUp() override
    {
        project = std::make_unique<kvtest::ExchangeProject>();
        ASSERT_TRUE(project->opened);
        surfaces = std::make_unique<kv::screen::WindowSurfaces>();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse, the surfaces before the project whose windows they captured,
        // with the font caches last.
        surfaces.reset();
        project.reset();
        kv::draw::release_font_caches();
    }
    kv::ui::test::Session& session() { return project->session(); }
    void Look(WindowDriver& d, const char* name)
    {
        // Waiting messages are handled first, so that the capture shows the dialog in its settled
        // state.
        session().pump();
        const kv::draw::OwnedImage picture = surfaces->capture(d.hwnd());
        ASSERT_FALSE(picture.view().empty()) << name;
        EXPECT_TRUE(kvtest::matches_reference(picture.view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/" + name + ".png"));
    }
    std::unique_ptr<kvtest::ExchangeProject> project;
    std::unique_ptr<kv::screen::WindowSurfaces> surfaces;
};

}  // namespace

TEST_F(BackgroundDialogs, DxfFileTextSwitch)
{
    RecTree file;
    file.kind = CBackGndMgrDlg::LayerKindDxfFile;
    file.label = L"site.dxf";
    file.textShown = 0;
    // Queued before EditLayer, which does not return until the handler has closed the dialog.
    session().on<CBackGndDXFDlg>([&](WindowDriver& d) {
        EXPECT_FALSE(d.is_checked(IDC_XG_CHECK));
        EXPECT_EQ(d.text(IDC_BACKGND_NAME), CString(L"site.dxf"));
        Look(d, "backgnd_dxf_dialog");
        d.click(IDOK);
    });
    CBackGndDXFDlg unchanged;
    EXPECT_EQ(unchanged.EditLayer(&file), IDOK);
    EXPECT_EQ(file.textShown, 0);

    session().on<CBackGndDXFDlg>([&](WindowDriver& d) {
        d.check(IDC_XG_CHECK);
        d.click(IDOK);
    });
    CBackGndDXFDlg switched;
    EXPECT_EQ(switched.EditLayer(&file), IDOK);
    EXPECT_EQ(file.textShown, 1);

    session().on<CBackGndDXFDlg>([&](WindowDriver& d) {
        // The box is cleared in the dialog only; after Cancel the record must still hold the 1
        // written by the run before.
        d.check(IDC_XG_CHECK, false);
        d.click(IDCANCEL);
    });
    CBackGndDXFDlg cancelled;
    EXPECT_EQ(cancelled.EditLayer(&file), IDCANCEL);
    EXPECT_EQ(file.textShown, 1);
    // A handler left over would mean that one of the three dialogs never opened, and its checks
    // never ran.
    EXPECT_EQ(session().pending_handlers(), 0u);
}

TEST_F(BackgroundDialogs, PictureSizeCornersAndPercentRange)
{
    RecTree picture;
    picture.kind = CBackGndMgrDlg::LayerKindImage;
    picture.label = L"aerial.jpg";
    picture.width = 2000;
    picture.height = 1500;
    picture.percent = 100;
    // The corners span 200 by 150 units for 2000 x 1500 pixels, 0.1 unit a pixel both ways.
    picture.upperLeft.SetCoords(5000.0, 7000.0, 0.0);
    picture.lowerRight.SetCoords(5200.0, 6850.0, 0.0);
    session().on<CBackGndImageDlg>([&](WindowDriver& d) {
        EXPECT_EQ(d.text(IDC_BACKGND_SIZE), CString(L"2000 x 1500"));
        EXPECT_EQ(d.text(IDC_BACKGND_NAME), CString(L"aerial.jpg"));
        // Only the digits are looked for, so the test does not depend on the decimals or unit
        // shown around them.
        EXPECT_NE(d.text(IDC_BACKGND_UL_NORTH).Find(L"7000"), -1);
        EXPECT_NE(d.text(IDC_BACKGND_LR_EAST).Find(L"5200"), -1);
        EXPECT_EQ(d.text(IDC_BACKGND_PERCENT), CString(L"100"));
        Look(d, "backgnd_image_dialog");
        // 150 is refused with the range message and the dialog stays.
        session().on_message_box(IDOK, L"between 0 and 100");
        d.type(IDC_BACKGND_PERCENT, L"150");
        d.click(IDOK);
        // The refused OK must not have reached the record, which still has its first value.
        EXPECT_EQ(picture.percent, 100);
        // The lower bound itself is allowed, so this OK closes the dialog and 0 is written back.
        d.type(IDC_BACKGND_PERCENT, L"0");
        d.click(IDOK);
    });
    CBackGndImageDlg dialog;
    EXPECT_EQ(dialog.EditLayer(&picture), IDOK);
    EXPECT_EQ(picture.percent, 0);
    EXPECT_EQ(session().pending_handlers(), 0u);
}
