// The coordinate-system walk: the real KVLumoTS under Xvfb, driven by real X
// input events, from New Project to its settings' coordinate system.
#include "ScreenWalkHarness.h"

namespace {

using namespace kvwalk;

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
    ASSERT_NO_FATAL_FAILURE(open_new_project());
    ASSERT_NO_FATAL_FAILURE(tap(kSettings, "coordsys_project_settings"));
    ASSERT_NO_FATAL_FAILURE(tap(kCoordinateSystem, "coordsys_choice"));
    ASSERT_NO_FATAL_FAILURE(tap(kEditList, "coordsys_list"));
    ASSERT_NO_FATAL_FAILURE(tap(kAddPredefined, "coordsys_picker"));
    ASSERT_NO_FATAL_FAILURE(type("california 5 ftus"));
    ASSERT_NO_FATAL_FAILURE(expect_screen("coordsys_found"));
    ASSERT_NO_FATAL_FAILURE(tap(kOk, "coordsys_list_added"));
    ASSERT_NO_FATAL_FAILURE(tap(kOk, "coordsys_choice_listed"));
    ASSERT_NO_FATAL_FAILURE(tap(kSystemCombo, "coordsys_choice_dropped"));
    ASSERT_NO_FATAL_FAILURE(tap(kSecondSystem, "coordsys_choice_zone"));
    ASSERT_NO_FATAL_FAILURE(tap(kGeoidCombo, "coordsys_geoids"));
    ASSERT_NO_FATAL_FAILURE(tap(kEgm96, "coordsys_geoid_chosen"));
    ASSERT_NO_FATAL_FAILURE(tap(kChoiceOk, "coordsys_settings_again"));
    ASSERT_NO_FATAL_FAILURE(tap(kOk, "coordsys_new_project"));
    close_window();
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());
}
