// The map tool bar walk: the real KVLumoTS on its own Xvfb, driven by real X
// input. A new project; position picks switched on in the program settings
// (main menu, Settings, Settings, the Display group); a tap on the empty map
// opens the map tool bar with the tapped place's coordinates; Store offers
// the place to the point dialog, which stores it under the next name; Close
// brings the topo bars back.
//
// A second walk keys a few points in, two of them 0.64 m apart, letters
// into a coordinate left with Tab (refused, kept, nothing stored); opens the
// Draw bar at 640 x 480 and again at 800 x 600, whose short map offers the
// points within a tap's reach in pixels as a list, nearest first, takes a
// point alone within reach at once, and takes the next button at its first
// tap; then the window is destroyed by another X client: the program ends
// cleanly with its project's files whole, and starts again.
//
// Regenerate the references:
//         cd build/test && KV_UPDATE_PICTURES=1 ctest -R maptools --output-on-failure
// and look at every picture, and at the boxes below on them.
#include <iterator>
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

// The main menu's Survey and the survey menu's Key In.
constexpr Box kMenuSurvey{4, 263, 316, 68};
constexpr Box kSurveyKeyIn{4, 50, 316, 68};
// Store Point's coordinate fields, Store and Cancel.
constexpr Box kNorthing{124, 132, 240, 36};
constexpr Box kEasting{124, 172, 240, 36};
constexpr Box kElevation{124, 212, 240, 36};
constexpr Box kStore{1, 414, 318, 64};
constexpr Box kCancel{320, 414, 318, 64};
// The Draw bar's short map walked at a screen size: where its steps are
// tapped, and the pictures they are compared with.
struct DrawSize {
    const char* name;
    // KV_SCREEN for the program; null: its own 640 x 480, as it runs from
    // the start of the walk.
    const char* screen;
    // The prefix of the step pictures.
    const char* pictures;
    // The start-up project manager's first project and Open; the project
    // files' OK; the map's menu button (to open the project at this size).
    Box firstProject, open, dialogOk, menuButton;
    // The main menu's Survey and the survey menu's Draw.
    Box menuSurvey, surveyDraw;
    // The map's Fit (draw_bar) and the Draw bar's request.
    Box fit, asked;
    // After Fit (draw_fitted): point 4 with its name; a place a few pixels
    // right of point 2 (nearer to 2 than to 1, both within reach); point 1's
    // cross, a pixel or two left of point 2's; a place a few pixels left of
    // point 3, with 1 and 2 out of reach.
    Box point4, nearerTo2, onPoint1, besidePoint3;
    // The list of the points near a tap (draw_close_points), its first row;
    // the text of the bar's Start field; Close.
    Box pickList, pickFirst, drawStart, drawClose;
};

const DrawSize kSizes[] = {
    {"640 x 480", nullptr, "maptools_draw_", {2, 136, 348, 28}, {1, 414, 158, 64}, {1, 414, 318, 64}, {1, 385, 114, 68},
     {4, 263, 316, 68}, {4, 121, 316, 68}, {182, 0, 90, 95}, {0, 98, 300, 30},
     {380, 110, 60, 40}, {179, 276, 2, 2}, {171, 276, 2, 2}, {204, 276, 2, 2},
     {172, 220, 160, 102}, {180, 262, 140, 22}, {132, 306, 44, 34}, {160, 435, 156, 44}},
    {"800 x 600", "800x600", "maptools_800x600_draw_", {2, 170, 435, 35}, {1, 518, 198, 80}, {1, 518, 398, 80},
     {1, 505, 114, 68}, {5, 329, 395, 85}, {5, 151, 395, 85}, {229, 1, 110, 93}, {0, 98, 300, 30},
     {560, 120, 45, 35}, {169, 391, 2, 2}, {161, 391, 2, 2}, {225, 391, 2, 2},
     {160, 338, 172, 106}, {172, 382, 140, 22}, {164, 425, 44, 34}, {200, 556, 196, 42}},
};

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
    // From the start-up project manager at `size`: the project opened, its
    // main window shown (as the picture `picture` when named).
    void OpenProject(const DrawSize& size, const std::string& picture = {}) {
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(size.firstProject, "project chosen"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(size.open, "project files"));
        if (picture.empty())
            ASSERT_NO_FATAL_FAILURE(tap_and_settle(size.dialogOk, "project opened"));
        else
            ASSERT_NO_FATAL_FAILURE(tap(size.dialogOk, picture));
    }
    // From the main menu: the Draw bar, whose short map takes the point
    // nearest to a tap in pixels when it is the only one within reach, and
    // offers the points within the same reach as a list, nearest first; the
    // bar's Close takes its first tap after a pick from the map.
    void DrawOnTheShortMap(const DrawSize& size) {
        const std::string pictures = size.pictures;
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(size.menuSurvey, "survey menu for the draw bar"));
        ASSERT_NO_FATAL_FAILURE(tap(size.surveyDraw, pictures + "bar"));
        // Fit: the map frames the points and the bar still asks for the start.
        ASSERT_NO_FATAL_FAILURE(tap(size.fit, pictures + "fitted", {.detail = &size.point4}));
        ASSERT_NO_FATAL_FAILURE(ExpectAsIn(pictures + "bar", size.asked, "\"Tap the start point\" after Fit"));
        // A tap a few pixels right of point 2: 2 and 1 are offered, 2 first;
        // point 3, some forty pixels across, is not. Escape takes none.
        ASSERT_NO_FATAL_FAILURE(tap(size.nearerTo2, pictures + "nearer_to_2", {.detail = &size.pickList}));
        ASSERT_NO_FATAL_FAILURE(key_and_settle(XK_Escape, "the list closed"));
        ASSERT_NO_FATAL_FAILURE(ExpectAsIn(pictures + "fitted", size.pickList, "the list closed"));
        ASSERT_NO_FATAL_FAILURE(ExpectAsIn(pictures + "fitted", size.drawStart, "no start taken"));
        // A tap on point 1: 1 and 2 are offered, 1 first.
        ASSERT_NO_FATAL_FAILURE(tap(size.onPoint1, pictures + "close_points", {.detail = &size.pickList}));
        // Point 1 chosen: the bar's start.
        ASSERT_NO_FATAL_FAILURE(tap(size.pickFirst, pictures + "start_taken", {.detail = &size.drawStart}));
        // A tap some ten pixels beside point 3 takes it at once as the next
        // point, no list: points 1 and 2, thirty pixels away, are out of
        // reach. The line from 1 joins it, and 3 starts the next.
        ASSERT_NO_FATAL_FAILURE(tap(size.besidePoint3, pictures + "point_3_taken", {.detail = &size.drawStart}));
        // A single tap on Close closes the bar.
        ASSERT_NO_FATAL_FAILURE(tap(size.drawClose, pictures + "closed"));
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

    for (const DrawSize& size : kSizes) {
        SCOPED_TRACE(size.name);
        if (size.screen) {
            // The program started again at this size, on the same project.
            close_window();
            ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());
            m_programEnv.push_back(std::string("KV_SCREEN=") + size.screen);
            ASSERT_NO_FATAL_FAILURE(restart_program());
            ASSERT_NO_FATAL_FAILURE(OpenProject(size));
            ASSERT_NO_FATAL_FAILURE(tap(size.menuButton, std::string(size.pictures) + "menu"));
        }
        ASSERT_NO_FATAL_FAILURE(DrawOnTheShortMap(size));
    }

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
    ASSERT_NO_FATAL_FAILURE(OpenProject(kSizes[std::size(kSizes) - 1], "maptools_800x600_reopened"));
    close_window();
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());
}
