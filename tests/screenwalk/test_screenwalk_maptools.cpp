// The map tool bar walk: the real KVLumoTS on its own Xvfb, driven by real X
// input. A new project; position picks switched on in the program settings
// (main menu, Settings, Settings, the Display group); a tap on the empty map
// opens the map tool bar with the tapped place's coordinates; Store offers
// the place to the point dialog, which stores it under the next name; Close
// brings the topo bars back.
//
// A second walk keys a few points in, two of them 0.64 m apart, letters
// into a coordinate left with Tab (refused, kept, nothing stored); opens the
// Draw bar, whose short map offers the two close points as a list when the
// start point is tapped, and takes the next button at its first tap; then the
// window is destroyed by another X client: the program ends cleanly with its
// project's files whole, and starts again.
//
// Regenerate the references:
//         cd build/test && KV_UPDATE_PICTURES=1 ctest -R maptools --output-on-failure
// and look at every picture, and at the boxes below on them.
#include <string>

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

// The main menu's Survey and the survey menu's Key In and Draw.
constexpr Box kMenuSurvey{4, 263, 316, 68};
constexpr Box kSurveyKeyIn{4, 50, 316, 68};
constexpr Box kSurveyDraw{4, 121, 316, 68};
// Store Point's coordinate fields, Store and Cancel.
constexpr Box kNorthing{124, 132, 240, 36};
constexpr Box kEasting{124, 172, 240, 36};
constexpr Box kElevation{124, 212, 240, 36};
constexpr Box kStore{1, 414, 318, 64};
constexpr Box kCancel{320, 414, 318, 64};
// The map's Fit (maptools_draw_bar.png) and the Draw bar's request.
constexpr Box kFit{182, 0, 90, 95};
constexpr Box kAsked{0, 98, 300, 30};
// After Fit (maptools_draw_fitted.png): point 4 with its name; point 1,
// whose cross stands on (173, 277), a pixel or two left of point 2's.
constexpr Box kPoint4{380, 110, 60, 40};
constexpr Box kOnPoint1{171, 276, 2, 2};
// The list of the points near the tap (maptools_draw_close_points.png), its
// first point's row; the bar's Start field and Close.
constexpr Box kPickList{172, 220, 160, 102};
constexpr Box kPickFirst{180, 262, 140, 22};
constexpr Box kDrawStart{130, 302, 186, 42};
constexpr Box kDrawClose{160, 435, 156, 44};
// The start-up project manager's first project and Open; the project files'
// OK.
constexpr Box kFirstProject{2, 136, 348, 28};
constexpr Box kOpen{1, 414, 158, 64};
constexpr Box kDialogOk{1, 414, 318, 64};

// Points keyed, named 1 to 4 as Store Point names them: 1 and 2 lie 0.64 m
// apart, 3 some fifty pixels beside them on the Draw bar's short map, 4 far
// off so that the map has room.
struct Keyed {
    const char* name;
    const char* n;
    const char* e;
    const char* z;
};
constexpr Keyed kPoints[] = {{"1", "5402000.000", "512000.000", "100.000"},
                             {"2", "5402000.000", "512000.640", "100.000"},
                             {"3", "5402000.000", "512018.000", "100.000"},
                             {"4", "5402060.000", "512100.000", "100.000"}};

}  // namespace

namespace {

struct MapPoints : ScreenWalk {
    void TypeInto(const Box& field, const std::string& text) {
        click(field);
        ASSERT_NO_FATAL_FAILURE(type(text));
    }
    fs::path Folder() const { return m_projects / "Map1"; }
    // The part `box` of the window looks as in the reference picture `step`.
    void ExpectAsIn(const std::string& step, const Box& box, const std::string& what) {
        kv::draw::OwnedImage ref;
        ASSERT_TRUE(kv::draw::loadPng(std::string(KV_TEST_DATA_DIR) + "/screenwalk/" + step + ".png", ref));
        const kv::draw::OwnedImage shot = screenshot();
        EXPECT_TRUE(same_picture(region(shot.view(), box), region(ref.view(), box))) << what;
    }
    // The names in the project's point table, as dbfread reads them.
    std::string TableNames() {
        std::string out;
        const std::string command = "/usr/bin/python3 -c \"import sys, dbfread\n"
                                    "for r in dbfread.DBF(sys.argv[1]): print(str(list(r.values())[0]).strip())\" '" +
                                    (Folder() / "Map1.dbf").string() + "'";
        EXPECT_EQ(RunCommand(command, out), 0) << out;
        return out;
    }
};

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

TEST_F(MapPoints, CloseMapPointsAreOfferedAndTheNextButtonPressesAtOnce) {
    ASSERT_NO_FATAL_FAILURE(new_project("Map1", {.askOccupied = "maptools_ask_occupied"}));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kMenuButton, "main menu"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kMenuSurvey, "survey menu"));
    ASSERT_NO_FATAL_FAILURE(tap(kSurveyKeyIn, "maptools_key_in"));

    // Letters in the easting, left with Tab: told, and the field keeps them
    // and the focus; nothing is stored from them.
    ASSERT_NO_FATAL_FAILURE(TypeInto(kNorthing, "5402000"));
    ASSERT_NO_FATAL_FAILURE(TypeInto(kEasting, "abc"));
    ASSERT_NO_FATAL_FAILURE(key_and_settle(XK_Tab, "letters refused"));
    ASSERT_NO_FATAL_FAILURE(key(XK_Return));
    ASSERT_NO_FATAL_FAILURE(expect_screen("maptools_letters_kept", {.detail = &kEasting}));
    EXPECT_TRUE(TableNames().empty()) << "a point was stored from the letters";

    // The points, each stored from Store Point, which comes back for the
    // next; the first easting typed over the letters, which stand selected.
    for (const Keyed& k : kPoints) {
        if (&k == &kPoints[0])
            ASSERT_NO_FATAL_FAILURE(type(k.e));
        else
            ASSERT_NO_FATAL_FAILURE(TypeInto(kEasting, k.e));
        ASSERT_NO_FATAL_FAILURE(TypeInto(kNorthing, k.n));
        ASSERT_NO_FATAL_FAILURE(TypeInto(kElevation, k.z));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kStore, std::string("point ") + k.name + " stored"));
    }
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kCancel, "key in closed"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kMenuSurvey, "survey menu for the draw bar"));
    ASSERT_NO_FATAL_FAILURE(tap(kSurveyDraw, "maptools_draw_bar"));
    // Fit: the map frames the points and the bar still asks for the start.
    ASSERT_NO_FATAL_FAILURE(tap(kFit, "maptools_draw_fitted", {.detail = &kPoint4}));
    ASSERT_NO_FATAL_FAILURE(ExpectAsIn("maptools_draw_bar", kAsked, "\"Tap the start point\" after Fit"));
    // A tap on point 1: points 1 and 2, a pixel or two apart, are offered,
    // 1 first; point 3, some forty pixels across, is not.
    ASSERT_NO_FATAL_FAILURE(tap(kOnPoint1, "maptools_draw_close_points", {.detail = &kPickList}));
    // Point 1 chosen: the bar's start; then a single tap on Close closes it.
    ASSERT_NO_FATAL_FAILURE(tap(kPickFirst, "maptools_draw_start_taken", {.detail = &kDrawStart}));
    ASSERT_NO_FATAL_FAILURE(tap(kDrawClose, "maptools_draw_closed"));

    // The window destroyed by another X client: the program ends at once,
    // without a crash, its project's files closed and whole.
    XDestroyWindow(m_display.get(), m_window);
    XSync(m_display.get(), False);
    const auto deadline = Clock::now() + kStepTimeout;
    while (!m_program.ended() && Clock::now() < deadline) std::this_thread::sleep_for(kPoll);
    ASSERT_TRUE(m_program.ended()) << "KVLumoTS runs on without its window";
    const int status = m_program.status();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << describe_status(status);
    EXPECT_EQ(TableNames(), "1\n2\n3\n4\n") << "the point table read by dbfread";
    // Nothing of the run is left holding the program: it starts again, and
    // the project opens with its points on the map.
    ASSERT_NO_FATAL_FAILURE(restart_program());
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kFirstProject, "project chosen"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kOpen, "project files"));
    ASSERT_NO_FATAL_FAILURE(tap(kDialogOk, "maptools_reopened"));
    close_window();
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());
}
