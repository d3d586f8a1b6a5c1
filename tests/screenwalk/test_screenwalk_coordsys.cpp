// The coordinate-system walk: the real KVLumoTS under Xvfb, driven by real X
// input events, from New Project to its settings' coordinate system: a zone
// found by typing and added to the list comes back chosen, its definition
// scrolled to its last rows, and a grid in US survey feet for a project in
// metres is told on OK.
#include "ScreenWalkHarness.h"

namespace {

using namespace kvwalk;

constexpr Box kSettings{213, 414, 210, 64};
constexpr Box kCoordinateSystem{82, 157, 474, 68};
constexpr Box kEditList{324, 336, 308, 48};
constexpr Box kAddPredefined{8, 48, 308, 44};
constexpr Box kOk{1, 414, 318, 64};
constexpr Box kGeoidCombo{132, 288, 500, 30};
constexpr Box kEgm96{132, 376, 500, 26};
constexpr Box kDetails{8, 336, 308, 48};
// Low on the details tree's scroll bar, above its arrow: a page down.
constexpr Box kTreeBarLow{621, 370, 10, 10};
constexpr Box kClose{1, 414, 636, 64};
constexpr Box kChoiceOk{1, 414, 210, 64};
constexpr Box kNoticeOk{1, 414, 636, 64};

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
    // The system just added comes back chosen.
    ASSERT_NO_FATAL_FAILURE(tap(kOk, "coordsys_choice_listed"));
    ASSERT_NO_FATAL_FAILURE(tap(kGeoidCombo, "coordsys_geoids"));
    ASSERT_NO_FATAL_FAILURE(tap(kEgm96, "coordsys_geoid_chosen"));
    // Its definition: a scroll bar says there is more, and brings the false
    // easting and northing into view.
    ASSERT_NO_FATAL_FAILURE(tap(kDetails, "coordsys_details"));
    ASSERT_NO_FATAL_FAILURE(tap(kTreeBarLow, "coordsys_details_scrolled"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kClose, "the details closed"));
    // A grid in US survey feet for a project in metres: told, and how the
    // project can follow it.
    ASSERT_NO_FATAL_FAILURE(tap(kChoiceOk, "coordsys_unit_notice"));
    ASSERT_NO_FATAL_FAILURE(tap(kNoticeOk, "coordsys_settings_again"));
    ASSERT_NO_FATAL_FAILURE(tap(kOk, "coordsys_new_project"));
    close_window();
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());
}
