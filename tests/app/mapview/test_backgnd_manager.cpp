// The background layer manager's window through the test driver: the four
// roots and the project data, image taps that hide and show layers, the
// buttons' messages, the 3D bar and the grid settings dialog, and their
// pictures.
#include <gtest/gtest.h>

#include <string>

#include "../../support/PictureReference.h"
#include "../mainframe/ProjectFrame.h"
#include "app/core/KestrovaApp.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/3DCtrlBar.h"
#include "app/mapview/3DSettingsDlg.h"
#include "app/mapview/BackGndMgrDlg.h"
#include "app/mapview/NDCModel.h"
#include "draw/Canvas.h"
#include "screen/WindowSurfaces.h"
#include "ui/CHiDpi.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;

namespace {

void InvalidateAll(HWND w)
{
    ::InvalidateRect(w, nullptr, TRUE);
    for (HWND c = ::GetWindow(w, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        InvalidateAll(c);
}

struct ManagerUi : kvtest::ProjectFrameTest {
    void SetUp() override
    {
        kvtest::ProjectFrameTest::SetUp();
        if (HasFatalFailure())
            return;
        manager = app().GetBackGndMgrDlg();
        ASSERT_NE(manager, nullptr);
        manager->RemoveAllLayers();
    }
    void TearDown() override
    {
        if (manager)
            manager->RemoveAllLayers();
        kv::draw::release_font_caches();
    }
    void Picture(CWnd& window, const char* name)
    {
        kv::screen::WindowSurfaces surfaces;
        InvalidateAll(window.m_hWnd);
        session().pump();
        const kv::draw::OwnedImage picture = surfaces.capture(window.m_hWnd);
        EXPECT_TRUE(kvtest::matches_reference(picture.view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/" + name + ".png"));
    }
    void TapImage(RecTree* record)
    {
        ASSERT_NE(record, nullptr);
        ASSERT_NE(record->item, nullptr);
        CTreeCtrl& tree = manager->GetTree();
        tree.EnsureVisible(record->item);
        session().pump();
        CRect r;
        ASSERT_TRUE(tree.GetItemRect(record->item, &r, TRUE));
        CKestrovaApp& a = app();
        const int side = a.GetHiDpi() ? a.GetHiDpi()->ScaleX(16) : 16;
        const int x = r.left + 2 + side / 2;
        session().window(&tree).tap(x, r.CenterPoint().y);
    }
    CBackGndMgrDlg* manager = nullptr;
};

}  // namespace

TEST_F(ManagerUi, RootsProjectDataTapsAndMessages)
{
    ASSERT_GE(manager->ShowManager(1, 0, 0), 0);
    session().pump();
    WindowDriver d = session().window(manager);
    CTreeCtrl& tree = manager->GetTree();
    // Project data, DXF files, LandXML and pictures, in that order.
    std::vector<int> roots;
    for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item))
        roots.push_back(manager->RecordOf(item)->kind);
    EXPECT_EQ(roots, (std::vector<int>{CBackGndMgrDlg::LayerKindProjectRoot, CBackGndMgrDlg::LayerKindDxfRoot,
                                       CBackGndMgrDlg::LayerKindLandXmlRoot, CBackGndMgrDlg::LayerKindImageRoot}));
    RecTree* database = manager->FindRecord(CBackGndMgrDlg::LayerKindDatabase);
    RecTree* fallback = manager->FindRecord(CBackGndMgrDlg::LayerKindDatabaseLayer, CString(CLoadStr(28840)));
    ASSERT_NE(database, nullptr);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(database->path, CString(L"Database"));
    Picture(*manager, "backgnd_manager");

    // The project data is always a file layer; nothing hidden: no conf.
    EXPECT_EQ(manager->GetLayerFile(0), CString(L"Database"));
    EXPECT_EQ(manager->GetLayerConf(0), CString());

    // A tap on the default layer's picture hides it, and the node with it.
    TapImage(fallback);
    fallback = manager->FindRecord(CBackGndMgrDlg::LayerKindDatabaseLayer, CString(CLoadStr(28840)));
    EXPECT_EQ(fallback->visible, 0);
    EXPECT_EQ(database->visible, 0);
    int image = -1, selected = -1;
    tree.GetItemImage(fallback->item, image, selected);
    EXPECT_EQ(image, CBackGndMgrDlg::kImageHidden);
    EXPECT_EQ(manager->GetLayerConf(0), CString(CLoadStr(28840)));
    // The node's picture shows them all again.
    TapImage(database);
    EXPECT_EQ(fallback->visible, 1);
    EXPECT_EQ(manager->GetLayerConf(0), CString());

    // Remove and properties with nothing of theirs selected say so.
    tree.SelectItem(database->item);
    CString told;
    session().on<CPrompt>([&](WindowDriver& p) {
        told = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    d.click(CBackGndMgrDlg::IDC_BG_REMOVE);
    EXPECT_EQ(told, CString(CLoadStr(28845)));
    session().on<CPrompt>([&](WindowDriver& p) {
        told = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    d.click(CBackGndMgrDlg::IDC_BG_PROPERTIES);
    EXPECT_EQ(told, CString(CLoadStr(15640)));
    EXPECT_NE(manager->FindRecord(CBackGndMgrDlg::LayerKindDatabase), nullptr);

    // Cancel hides the manager; the layers stay.
    d.click(IDCANCEL);
    EXPECT_FALSE(::IsWindowVisible(manager->m_hWnd));
    EXPECT_NE(manager->FindRecord(CBackGndMgrDlg::LayerKindDatabase), nullptr);
    EXPECT_EQ(session().pending_handlers(), 0u);
}

TEST_F(ManagerUi, RestoredHiddenProjectLayersAreKeptUntilTheyAppear)
{
    manager->RestoreLayer(L"Database", L"Walls,Fences");
    EXPECT_EQ(manager->GetLayerConf(0), CString(L"Walls,Fences"));
    manager->ShowManager(0, 0, 0);
    // Not drawn yet: still remembered, written back as they were.
    EXPECT_EQ(manager->GetLayerConf(0), CString(L"Walls,Fences"));
}

TEST_F(ManagerUi, ThreeDBarAndGridSettings)
{
    frame()->Show3DCtrlBar(1);
    session().pump();
    C3DCtrlBar* bar = C3DCtrlBar::Current();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->m_hWnd, nullptr);
    EXPECT_EQ(frame()->GetUIMode(), 13);
    // Every button painted: the orbit and pick-centre pictures, the grid
    // captions, settings and close; the hidden button stays away. The bar
    // paints into the main window's surface.
    // The frame shows its bars once it is idle.
    frame()->OnIdleUpdateCmdUI();
    session().pump();
    ASSERT_TRUE(bar->IsWindowVisible());
    Picture(*frame(), "mapview_3d_bar");
    // The orbit centre's map mark, on plain and on legacy doubled screens.
    for (const auto& [id, side] : {std::pair{1448, 16}, std::pair{3178, 32}}) {
        int w = 0, h = 0;
        EXPECT_EQ(NDCModel::BitmapToRGB(id, w, h).size(), static_cast<std::size_t>(side * side * 3)) << id;
        EXPECT_EQ(w, side);
        EXPECT_EQ(h, side);
    }

    C3DSettingsDlg& settings = frame()->Get3DSettingsDlg();
    settings.gridOrigin.SetCoords(1000.0, 2000.0, 0.0);
    settings.gridWidth = 500;
    settings.gridHeight = 250;
    settings.gridSpacingX = 100;
    settings.gridSpacingY = 50;
    // Cancel brings back the origin the dialog started with.
    session().on<C3DSettingsDlg>([&](WindowDriver& s) {
        EXPECT_NE(s.text(C3DSettingsDlg::IDC_3DS_EAST).Find(L"1000"), -1);
        EXPECT_NE(s.text(C3DSettingsDlg::IDC_3DS_WIDTH).Find(L"500"), -1);
        Picture(*s.wnd(), "mapview_grid_settings");
        s.type(C3DSettingsDlg::IDC_3DS_EAST, L"1500");
        s.click(C3DSettingsDlg::IDC_3DS_WIDTH);
        EXPECT_DOUBLE_EQ(settings.gridOrigin.easting, 1500.0);
        s.click(IDCANCEL);
    });
    bar->SendMessage(WM_COMMAND, C3DCtrlBar::IDC_3D_SETTINGS, 0);
    EXPECT_DOUBLE_EQ(settings.gridOrigin.easting, 1000.0);

    // The pick-origin button ends the dialog for a map pick.
    session().on<C3DSettingsDlg>([&](WindowDriver& s) { s.click(C3DSettingsDlg::IDC_3DS_PICK); });
    bar->SendMessage(WM_COMMAND, C3DCtrlBar::IDC_3D_SETTINGS, 0);
    EXPECT_EQ(C3DCtrlBar::pickPurpose, 2);
    EXPECT_EQ(frame()->GetUIMode(), 9);
    frame()->ActivateSelectPointTool(0, nullptr, nullptr, nullptr, 1, nullptr);

    // Close leaves the 3D mode.
    bar->SendMessage(WM_COMMAND, C3DCtrlBar::IDC_3D_CLOSE, 0);
    session().pump();
    EXPECT_NE(frame()->GetUIMode(), 13);
    EXPECT_EQ(session().pending_handlers(), 0u);
}
