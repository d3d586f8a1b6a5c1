// Regenerate the references: KV_UPDATE_PICTURES=1 ctest -R MenusPicture (in build/test), then look at
// every one.
//
// The menus and the shortcut dialog with a project open, painted through the
// window surfaces the screen shows: the main menu, the import/export menu
// with its number keys, the staking tool menu, the survey, calculations and
// data management menus and the keyboard shortcut dialog, on the landscape and portrait screens.
#include <functional>
#include <string>

#include "../../support/PictureReference.h"
#include "../core/ExchangeProject.h"
#include "app/mainframe/KeyMapDlg.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Menu1Dlg.h"
#include "app/mainframe/MenuApp.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/TopoToolbar2.h"
#include "draw/Canvas.h"
#include "screen/WindowSurfaces.h"

using kv::ui::test::WindowDriver;

namespace {

struct Case {
    const char* name;
    int width, height;
    // Opens the window to paint; the handler queued before captures it.
    std::function<void(CKestrovaApp&, CMainFrame&)> open;
    bool modal;
};

void MainMenu(CKestrovaApp& app, CMainFrame&) { app.GetMenuApp()->OpenMainMenu(); }

void ImportExport(CKestrovaApp& app, CMainFrame&)
{
    app.GetMenuApp()->SetMenuShortcuts(1);
    app.GetMenuApp()->ShowImportExportMenu();
}

void StakingTool(CKestrovaApp& app, CMainFrame&) { app.GetMenuApp()->ShowStakingToolMenu(); }

void Survey(CKestrovaApp& app, CMainFrame&) { app.GetMenuApp()->ShowSurveyMenu(); }
void Calculations(CKestrovaApp& app, CMainFrame&) { app.GetMenuApp()->ShowCalculationsMenu(); }
void DataManagement(CKestrovaApp& app, CMainFrame&) { app.GetMenuApp()->ShowDataManagementMenu(); }

void KeyMap(CKestrovaApp& app, CMainFrame&) { app.GetKeyMap()->DoModal(); }

void SecondBar(CKestrovaApp&, CMainFrame& frame) { frame.ShowTopoToolbar2(1); }

const Case kCases[] = {
    {"menu_main_landscape", 640, 480, MainMenu, true},
    {"menu_main_portrait", 480, 640, MainMenu, true},
    {"menu_import_export", 640, 480, ImportExport, true},
    {"menu_staking_tool", 480, 640, StakingTool, true},
    {"menu_survey", 640, 480, Survey, true},
    {"menu_calculations", 480, 640, Calculations, true},
    {"menu_data_management", 640, 480, DataManagement, true},
    {"keymap_landscape", 640, 480, KeyMap, true},
    {"keymap_portrait", 480, 640, KeyMap, true},
    {"topo_bar2", 480, 640, SecondBar, false},
};

void InvalidateAll(HWND w)
{
    ::InvalidateRect(w, nullptr, TRUE);
    for (HWND c = ::GetWindow(w, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        InvalidateAll(c);
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class MenusPicture : public ::testing::TestWithParam<Case> {
protected:
    // The pictures' texts went through the font library.
    void TearDown() override { kv::draw::release_font_caches(); }
};

TEST_P(MenusPicture, LooksRight)
{
    const Case& c = GetParam();
    kvtest::ExchangeProject project("Site", std::string(), c.width, c.height);
    ASSERT_TRUE(project.opened);
    CKestrovaApp& app = project.app();
    app.OnProjectOpened(nullptr);
    auto* frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    kv::screen::WindowSurfaces surfaces;
    const std::string reference = std::string(KV_TEST_DATA_DIR) + "/pictures/" + c.name + ".png";
    if (c.modal) {
        bool looked = false;
        auto look = [&](WindowDriver& d) {
            InvalidateAll(d.hwnd());
            project.session().pump();
            const kv::draw::OwnedImage picture = surfaces.capture(d.hwnd());
            EXPECT_TRUE(kvtest::matches_reference(picture.view(), reference));
            looked = true;
            d.click(IDCANCEL);
        };
        if (std::string(c.name).rfind("keymap", 0) == 0) {
            project.session().on<CKeyMapDlg>(look);
        } else {
            project.session().on<CMenu1Dlg>(look);
            // The main menu's Cancel asks before ending the program: no.
            if (std::string(c.name).rfind("menu_main", 0) == 0)
                project.session().on<CPrompt>([](WindowDriver& d) { d.click(IDCANCEL); });
            if (std::string(c.name).rfind("menu_main", 0) == 0)
                project.session().on<CMenu1Dlg>([](WindowDriver& d) { d.click(IDOK); });
        }
        c.open(app, *frame);
        EXPECT_TRUE(looked);
    } else {
        c.open(app, *frame);
        frame->SetCmdMenu();
        frame->OnIdleUpdateCmdUI();
        InvalidateAll(frame->m_hWnd);
        project.session().pump();
        const kv::draw::OwnedImage picture = surfaces.capture(frame->m_hWnd);
        EXPECT_TRUE(kvtest::matches_reference(picture.view(), reference));
    }
}

INSTANTIATE_TEST_SUITE_P(Menus, MenusPicture, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
