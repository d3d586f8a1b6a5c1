// The coordinate-system walk: the real KVLumoTS under Xvfb, driven by real X
// input events, from New Project to its settings' coordinate system.
#include "ScreenWalkHarness.h"

namespace {

using namespace kvwalk;

constexpr Box kNewButton{163, 415, 155, 62};
constexpr Box kFolderButton{0, 40, 636, 62};
constexpr Box kSettings{213, 414, 210, 64};
constexpr Box kCoordinateSystem{82, 157, 474, 68};
constexpr Box kEditList{324, 336, 308, 48};
constexpr Box kAddPredefined{8, 48, 308, 44};
constexpr Box kOk{1, 414, 318, 64};
constexpr Box kSystemCombo{132, 68, 500, 30};
constexpr Box kSecondSystem{132, 128, 500, 28};
constexpr Box kGeoidCombo{132, 288, 500, 30};
constexpr Box kEgm96{132, 376, 500, 26};
constexpr Box kChoiceOk{1, 414, 210, 64};

}  // namespace

TEST_F(ScreenWalk, CoordinateSystemOfANewProject) {
    ASSERT_NO_FATAL_FAILURE(expect_screen("start", {.ignore = &kFolderButton}));
    click(kNewButton);
    ASSERT_NO_FATAL_FAILURE(expect_screen("new_project"));
    click(kSettings);
    ASSERT_NO_FATAL_FAILURE(expect_screen("coordsys_project_settings"));
    click(kCoordinateSystem);
    ASSERT_NO_FATAL_FAILURE(expect_screen("coordsys_choice"));
    click(kEditList);
    ASSERT_NO_FATAL_FAILURE(expect_screen("coordsys_list"));
    click(kAddPredefined);
    ASSERT_NO_FATAL_FAILURE(expect_screen("coordsys_picker"));
    ASSERT_NO_FATAL_FAILURE(type("california 5 ftus"));
    ASSERT_NO_FATAL_FAILURE(expect_screen("coordsys_found"));
    click(kOk);
    ASSERT_NO_FATAL_FAILURE(expect_screen("coordsys_list_added"));
    click(kOk);
    ASSERT_NO_FATAL_FAILURE(expect_screen("coordsys_choice_listed"));
    click(kSystemCombo);
    ASSERT_NO_FATAL_FAILURE(expect_screen("coordsys_choice_dropped"));
    click(kSecondSystem);
    ASSERT_NO_FATAL_FAILURE(expect_screen("coordsys_choice_zone"));
    click(kGeoidCombo);
    ASSERT_NO_FATAL_FAILURE(expect_screen("coordsys_geoids"));
    click(kEgm96);
    ASSERT_NO_FATAL_FAILURE(expect_screen("coordsys_geoid_chosen"));
    click(kChoiceOk);
    ASSERT_NO_FATAL_FAILURE(expect_screen("coordsys_settings_again"));
    click(kOk);
    ASSERT_NO_FATAL_FAILURE(expect_screen("coordsys_new_project"));
    close_window();
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());
}
