// The map tool bar walk: the real KVLumoTS on its own Xvfb, driven by real X
// input. A new project; position picks switched on in the program settings
// (main menu, Settings, Settings, the Display group); a tap on the empty map
// opens the map tool bar with the tapped place's coordinates; Store offers
// the place to the point dialog, which stores it under the next name; Close
// brings the topo bars back.
//
// Regenerate the references:
//         cd build/test && KV_UPDATE_PICTURES=1 ctest -R maptools --output-on-failure
// and look at every picture, and at the boxes below on them.
#include "ScreenWalkHarness.h"

namespace {

using namespace kvwalk;

constexpr Box kMenuButton{1, 385, 114, 68};
// The main menu's Settings and the settings menu's Settings.
constexpr Box kMenuSettings{4, 121, 316, 68};
constexpr Box kSettingsSettings{4, 50, 316, 68};
// Program Settings (maptools_settings.png): the "Tap passes positions"
// check and OK.
constexpr Box kPositionPick{293, 264, 24, 24};
constexpr Box kSettingsOk{1, 414, 318, 64};
// The main menu's Map button, under the same place as Settings' OK.
constexpr Box kMenuMap{1, 414, 318, 64};
// A place on the empty map.
constexpr Box kEmptyMap{240, 240, 20, 20};
// The map tool bar (maptools_bar.png): its coordinates line, Store, Close.
constexpr Box kBarCoordinates{0, 378, 536, 30};
constexpr Box kBarStore{368, 432, 180, 46};
constexpr Box kBarClose{551, 432, 86, 46};
// Store Point (maptools_store.png): its Store button.
constexpr Box kStorePointStore{1, 414, 318, 64};

}  // namespace

TEST_F(ScreenWalk, MapToolBarShowsAndStoresATappedPlace) {
    ASSERT_NO_FATAL_FAILURE(new_project("Map1", {.askOccupied = "maptools_ask_occupied"}));

    ASSERT_NO_FATAL_FAILURE(tap(kMenuButton, "maptools_menu"));
    ASSERT_NO_FATAL_FAILURE(tap(kMenuSettings, "maptools_menu_settings"));
    ASSERT_NO_FATAL_FAILURE(tap(kSettingsSettings, "maptools_settings"));
    ASSERT_NO_FATAL_FAILURE(tap(kPositionPick, "maptools_position_pick_on", {.detail = &kPositionPick}));
    ASSERT_NO_FATAL_FAILURE(tap(kSettingsOk, "maptools_menu_again"));
    ASSERT_NO_FATAL_FAILURE(tap(kMenuMap, "maptools_back_on_the_map"));

    // The tap: the map tool bar with the place's coordinates.
    ASSERT_NO_FATAL_FAILURE(tap(kEmptyMap, "maptools_bar", {.detail = &kBarCoordinates}));
    // Store: the point dialog on the place, stored under the next name.
    ASSERT_NO_FATAL_FAILURE(tap(kBarStore, "maptools_store"));
    ASSERT_NO_FATAL_FAILURE(tap(kStorePointStore, "maptools_stored"));
    ASSERT_NO_FATAL_FAILURE(tap(kBarClose, "maptools_closed"));

    close_window();
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());
}
