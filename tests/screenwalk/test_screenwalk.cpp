// The screen walk: the real KVLumoTS, laid out in a private program folder,
// runs on its own Xvfb and is driven by real X input events (XTest) along the
// main road: start-up project manager -> New (mouse) -> name typed -> OK
// (Tab, Enter) -> the project on disk and the question about its occupied
// point -> No (Tab, Enter) -> main window with its bars -> the view control
// bar's second page, the 3D control bar opened from it and closed, the
// background layers manager opened and left by Cancel (mouse) and again by
// Tab and Enter, the surface sets opened and cancelled, a program setting
// changed, accepted and found kept when the settings open again, the first
// page again, realtime zoom on (tap) and off (Escape) -> the main menu,
// staking, Stake Points refused without an instrument, the instrument
// dialog cancelled -> closed as a window manager closes a window -> the program ends with exit
// code 0. At every step the "Kestrova" window is read back (XGetImage) and compared with the step's
// reference in tests/data/screenwalk/ with the tolerance the dialog pictures
// use.
//
// Run:    cd build/test && ctest -R ScreenWalk --output-on-failure
// Regenerate the references:
//         cd build/test && KV_UPDATE_PICTURES=1 ctest -R ScreenWalk --output-on-failure
// Each step's picture is then taken once the window changed and settled.
// Look at every picture before committing, and check that the boxes below
// (kNewButton, kNameField, kFolderButton) still sit on what they name in
// those pictures and that kTabsToOk still reaches OK.
//
// When a step does not show its reference within the time-out, the last
// screenshot is written beside the test's output
// (build/test/tests/screenwalk/screenwalk_<step>_last.png) and named in the
// failure. The test skips only when Xvfb cannot be started.
#include "ScreenWalkHarness.h"

namespace {

using namespace kvwalk;

constexpr const char* kProjectName = "Walk1";

// The name field of New Project (name_typed.png): the typed name, and then
// its focus frame going on Tab, are small changes of the whole window, so
// the field is compared on its own as well.
constexpr Box kNameField{172, 64, 460, 40};
// Tabs from the name field to the OK button.
constexpr int kTabsToOk = 1;
// The view control bar's page button and its zoom button (main_window.png).
constexpr Box kPageButton{1, 0, 90, 96};
constexpr Box kZoomButton{274, 0, 90, 96};
// The 3D button on the bar's second page (view_second_page.png) and the
// Close button of the 3D control bar it opens (view_3d_bar.png).
constexpr Box k3DButton{183, 0, 90, 96};
constexpr Box k3DBarClose{484, 414, 152, 62};
constexpr Box kLayersButton{274, 0, 90, 96};
constexpr Box kLayersCancel{480, 414, 160, 66};
constexpr Box kLayersProperties{320, 414, 160, 66};
constexpr int kTabsCancelToProperties = 4;
constexpr Box kSurfacesButton{365, 0, 90, 96};
constexpr Box kSettingsButton{456, 0, 90, 96};
constexpr Box kSurfacesCancel{532, 414, 106, 64};
constexpr Box kMenuButton{1, 385, 114, 68};
// The main menu (menu.png) and its Staking button.
constexpr Box kMenuStaking{323, 50, 313, 68};
// The staking menu (menu_staking.png).
constexpr Box kStakePoints{4, 86, 316, 68};
// The instrument dialog the refusal leads to (stake_points_refused.png).
constexpr Box kInstrumentCancel{320, 414, 318, 64};
// Program Settings (view_settings.png): the Description label box, OK and
// Cancel.
constexpr Box kDescriptionBox{293, 120, 24, 24};
constexpr Box kSettingsOk{1, 414, 318, 64};
constexpr Box kSettingsCancel{320, 414, 318, 64};

}  // namespace

TEST_F(ScreenWalk, NewProjectFromStartToExit) {
    // Start-up looks for the instrument the program may run on; none answers
    // here, and the project manager comes without a word about it. A fresh
    // program folder with an empty data folder beside it.
    ASSERT_NO_FATAL_FAILURE(open_new_project());

    ASSERT_NO_FATAL_FAILURE(type(kProjectName));
    ASSERT_NO_FATAL_FAILURE(expect_screen("name_typed", {.detail = &kNameField}));

    for (int i = 0; i < kTabsToOk; ++i) ASSERT_NO_FATAL_FAILURE(key(XK_Tab));
    ASSERT_NO_FATAL_FAILURE(expect_screen("tabbed_to_ok", {.detail = &kNameField}));

    ASSERT_NO_FATAL_FAILURE(key(XK_Return));
    // The project exists before the program asks how to begin it.
    ASSERT_NO_FATAL_FAILURE(expect_screen("ask_occupied"));
    ASSERT_NO_FATAL_FAILURE(expect_project_files(kProjectName));

    // No occupied point now.
    ASSERT_NO_FATAL_FAILURE(answer_no_occupied_point());

    // The view control bar: its second page and back, then realtime zoom
    // switched on by a tap and off again by Escape.
    ASSERT_NO_FATAL_FAILURE(tap(kPageButton, "view_second_page"));
    // A tool in and out: the 3D control bar takes topo bar 1's place and
    // its Close button brings topo bar 1 back.
    ASSERT_NO_FATAL_FAILURE(tap(k3DButton, "view_3d_bar"));
    ASSERT_NO_FATAL_FAILURE(tap(k3DBarClose, "view_3d_closed"));
    ASSERT_NO_FATAL_FAILURE(tap(kLayersButton, "view_layers"));
    ASSERT_NO_FATAL_FAILURE(tap(kLayersCancel, "view_layers_closed"));
    ASSERT_NO_FATAL_FAILURE(tap(kLayersButton, "view_layers_again"));
    // The focus comes back on Cancel, where it was; round the dialog's
    // controls by Tab to Properties, one more to Cancel, and Enter.
    for (int i = 0; i < kTabsCancelToProperties; ++i) ASSERT_NO_FATAL_FAILURE(key(XK_Tab));
    ASSERT_NO_FATAL_FAILURE(expect_screen("view_layers_tabbed", {.detail = &kLayersProperties}));
    ASSERT_NO_FATAL_FAILURE(key(XK_Tab));
    ASSERT_NO_FATAL_FAILURE(expect_screen("view_layers_on_cancel", {.detail = &kLayersCancel}));
    ASSERT_NO_FATAL_FAILURE(key(XK_Return));
    ASSERT_NO_FATAL_FAILURE(expect_screen("view_layers_left"));
    ASSERT_NO_FATAL_FAILURE(tap(kSurfacesButton, "view_surfaces"));
    ASSERT_NO_FATAL_FAILURE(tap(kSurfacesCancel, "view_surfaces_closed"));
    ASSERT_NO_FATAL_FAILURE(tap(kSettingsButton, "view_settings"));
    // A setting changed and accepted is there when the settings open again.
    ASSERT_NO_FATAL_FAILURE(tap(kDescriptionBox, "view_settings_ticked", {.detail = &kDescriptionBox}));
    ASSERT_NO_FATAL_FAILURE(tap(kSettingsOk, "view_settings_closed"));
    ASSERT_NO_FATAL_FAILURE(tap(kSettingsButton, "view_settings_kept", {.detail = &kDescriptionBox}));
    ASSERT_NO_FATAL_FAILURE(tap(kSettingsCancel, "view_settings_cancelled"));
    ASSERT_NO_FATAL_FAILURE(tap(kPageButton, "view_first_page"));
    ASSERT_NO_FATAL_FAILURE(tap(kZoomButton, "zoom_on"));
    ASSERT_NO_FATAL_FAILURE(key(XK_Escape));
    ASSERT_NO_FATAL_FAILURE(expect_screen("zoom_off"));
    // The main menu, its staking menu, Stake Points refused without an
    // instrument (OK by Enter) and the instrument dialog it leads to,
    // cancelled back to the map.
    ASSERT_NO_FATAL_FAILURE(tap(kMenuButton, "menu"));
    ASSERT_NO_FATAL_FAILURE(tap(kMenuStaking, "menu_staking"));
    ASSERT_NO_FATAL_FAILURE(tap(kStakePoints, "stake_points"));
    ASSERT_NO_FATAL_FAILURE(key(XK_Return));
    ASSERT_NO_FATAL_FAILURE(expect_screen("stake_points_refused"));
    ASSERT_NO_FATAL_FAILURE(tap(kInstrumentCancel, "instrument_cancelled"));

    close_window();
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());
}
