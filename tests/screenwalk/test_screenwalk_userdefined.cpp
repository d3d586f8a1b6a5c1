// The user-defined coordinate system walk: the real KVLumoTS under Xvfb,
// driven by real X input events, on the handheld's 640 x 480 screen and the
// controller's 800 x 600. A new project's coordinate system is made from the
// settings' Edit List, New User-Defined, by taps and keys: the ellipsoid's
// radii, a datum technique and its shifts and a transverse Mercator with its
// parameters, each list opened by the Right key wherever its row is (the
// projection's at the bottom of the tree), each entry left by Tab. Chosen for
// the project, it places a latitude and longitude imported from a file, and
// the grid position the log holds is the one cs2cs gives for the same
// definition. A traverse leg from that point is keyed in the traverse bar by
// Tab alone, its distance an expression, and stored where arithmetic puts it.
#include <cmath>
#include <regex>

#include "ScreenWalkHarness.h"

namespace {

using namespace kvwalk;

// The places a walk taps, on one screen.
struct Screen {
    const char* size;  // KV_SCREEN, null: the program's default
    const char* prefix;
    Box folderButton;  // the start's data folder, named after the temporary folder
    Box newButton;
    Box menuButton;
    Box settings;
    Box coordinateSystem;
    Box editList;
    Box newUserDefined;
    Box keyField;
    Box descriptionField;
    Box listOk;
    Box systemOk;
    Box importExport;
    Box importAscii;
    Box layoutArrow;
    Box layoutGnss;
    Box browse;
    Box chooserTitle;
    Box firstFile;
    Box chooserOpen;
    Box fileField;  // the chosen file's path, in the temporary folder
    Box importButton;
    Box calculations;
    Box traverse;
    Box store;
};

constexpr Screen kHandheld{nullptr,
                           "ud640_",
                           {0, 40, 636, 62},
                           {163, 415, 155, 62},
                           {1, 385, 114, 68},
                           {4, 122, 316, 68},
                           {82, 193, 474, 68},
                           {324, 336, 308, 48},
                           {324, 48, 308, 44},
                           {156, 53, 476, 30},
                           {156, 93, 476, 30},
                           {1, 414, 318, 64},
                           {1, 414, 210, 64},
                           {323, 264, 313, 68},
                           {4, 44, 310, 68},
                           {440, 104, 30, 28},
                           {114, 164, 356, 26},
                           {412, 56, 60, 36},
                           {0, 0, 320, 40},
                           {324, 70, 236, 26},
                           {1, 414, 210, 64},
                           {112, 56, 296, 36},
                           {1, 414, 318, 64},
                           {4, 335, 316, 68},
                           {4, 115, 310, 68},
                           {1, 414, 318, 64}};

constexpr Screen kController{"800x600",
                             "ud800_",
                             {0, 40, 796, 62},
                             {202, 535, 196, 62},
                             {1, 505, 114, 68},
                             {4, 182, 396, 68},
                             {102, 253, 594, 68},
                             {324, 336, 308, 48},
                             {324, 48, 308, 44},
                             {156, 53, 476, 30},
                             {156, 93, 476, 30},
                             {1, 534, 398, 64},
                             {1, 534, 264, 64},
                             {403, 324, 393, 68},
                             {4, 44, 390, 68},
                             {440, 104, 30, 28},
                             {114, 164, 356, 26},
                             {412, 56, 60, 36},
                             {0, 0, 320, 40},
                             {404, 70, 236, 26},
                             {1, 534, 264, 64},
                             {112, 56, 296, 36},
                             {1, 534, 398, 64},
                             {4, 395, 396, 68},
                             {4, 147, 396, 68},
                             {1, 534, 398, 64}};

// The definition typed: the WGS 84 ellipsoid by its radii, no datum shift,
// a transverse Mercator at 117 W, 33 N.
constexpr const char* kProj =
    "+proj=tmerc +lat_0=33 +lon_0=-117 +k=0.9996 +x_0=500000 +y_0=0 +a=6378137 +b=6356752.314245 "
    "+towgs84=0,0,0 +units=m";

class UserDefinedWalk : public ScreenWalk {
protected:
    explicit UserDefinedWalk(const Screen& on) : m_on(on) {
        if (on.size) m_screen = on.size;
    }
    std::string step(const char* name) const { return std::string(m_on.prefix) + name; }
    void Walk();
    // The grid position of a store record of the log ("GS" or "SP").
    static bool Logged(const std::string& raw, const std::string& record, const std::string& name, double& north,
                       double& east) {
        const std::regex line(record + ",PN" + name + ",N ([-0-9.]+),E ([-0-9.]+),");
        std::smatch m;
        if (!std::regex_search(raw, m, line)) return false;
        north = std::stod(m[1]);
        east = std::stod(m[2]);
        return true;
    }

    const Screen& m_on;
};

void UserDefinedWalk::Walk() {
    const Screen& o = m_on;
    ASSERT_NO_FATAL_FAILURE(expect_screen(step("start"), {.ignore = &o.folderButton}));
    click(o.newButton);
    ASSERT_NO_FATAL_FAILURE(expect_screen(step("new_project")));
    ASSERT_NO_FATAL_FAILURE(type("UD"));
    ASSERT_NO_FATAL_FAILURE(key(XK_Tab));
    ASSERT_NO_FATAL_FAILURE(key(XK_Return));
    ASSERT_NO_FATAL_FAILURE(expect_screen(step("ask_occupied")));
    ASSERT_NO_FATAL_FAILURE(key(XK_Tab));
    ASSERT_NO_FATAL_FAILURE(key(XK_Return));
    ASSERT_NO_FATAL_FAILURE(expect_screen(step("main_window")));

    // Settings, Coordinate System, Edit List, New User-Defined.
    ASSERT_NO_FATAL_FAILURE(tap(o.menuButton, step("main_menu")));
    ASSERT_NO_FATAL_FAILURE(tap(o.settings, step("settings_menu")));
    ASSERT_NO_FATAL_FAILURE(tap(o.coordinateSystem, step("coordinate_system")));
    ASSERT_NO_FATAL_FAILURE(tap(o.editList, step("system_list")));
    ASSERT_NO_FATAL_FAILURE(tap(o.newUserDefined, step("new_system")));

    // The key (a colon keeps it apart from the built-in systems) and the
    // description, then the tree: Down to the equatorial radius, Right opens
    // its entry, Tab reads it and opens the next one.
    // The keys come at once after the tap on the field, before the screen
    // showed its focus.
    click(o.keyField);
    ASSERT_NO_FATAL_FAILURE(type("KV:TM"));
    ASSERT_NO_FATAL_FAILURE(key(XK_Tab));
    ASSERT_NO_FATAL_FAILURE(expect_screen(step("description_field"), {.detail = &o.descriptionField}));
    ASSERT_NO_FATAL_FAILURE(type("WALKTM"));
    ASSERT_NO_FATAL_FAILURE(key(XK_Tab));
    ASSERT_NO_FATAL_FAILURE(expect_screen(step("tree_focused"), {.detail = &o.descriptionField}));
    // The first Down shows the tree has the keys: its first row chosen.
    ASSERT_NO_FATAL_FAILURE(key(XK_Down));
    ASSERT_NO_FATAL_FAILURE(expect_screen(step("first_row")));
    ASSERT_NO_FATAL_FAILURE(key(XK_Down));
    ASSERT_NO_FATAL_FAILURE(key(XK_Right));
    ASSERT_NO_FATAL_FAILURE(type("6378137"));
    ASSERT_NO_FATAL_FAILURE(key(XK_Tab));
    ASSERT_NO_FATAL_FAILURE(type("6356752.314245"));
    ASSERT_NO_FATAL_FAILURE(key(XK_Tab));
    // The flattening follows the radii; Tab went on to the technique.
    ASSERT_NO_FATAL_FAILURE(expect_screen(step("ellipsoid_typed")));
    ASSERT_NO_FATAL_FAILURE(key(XK_Right));
    ASSERT_NO_FATAL_FAILURE(expect_screen(step("techniques")));
    ASSERT_NO_FATAL_FAILURE(type("M"));
    ASSERT_NO_FATAL_FAILURE(key(XK_Return));
    ASSERT_NO_FATAL_FAILURE(expect_screen(step("molodensky")));
    ASSERT_NO_FATAL_FAILURE(key(XK_Down));
    ASSERT_NO_FATAL_FAILURE(key(XK_Right));
    for (int i = 0; i < 3; ++i) {
        ASSERT_NO_FATAL_FAILURE(type("0"));
        ASSERT_NO_FATAL_FAILURE(key(XK_Tab));
    }
    ASSERT_NO_FATAL_FAILURE(expect_screen(step("shifts_typed")));
    // The projection's row is the tree's last: its list opens above it.
    ASSERT_NO_FATAL_FAILURE(key(XK_Right));
    ASSERT_NO_FATAL_FAILURE(expect_screen(step("projections")));
    ASSERT_NO_FATAL_FAILURE(type("T"));
    ASSERT_NO_FATAL_FAILURE(key(XK_Return));
    ASSERT_NO_FATAL_FAILURE(expect_screen(step("transverse_mercator")));
    ASSERT_NO_FATAL_FAILURE(key(XK_Down));
    ASSERT_NO_FATAL_FAILURE(key(XK_Right));
    for (const char* value : {"-117", "33", "0.9996", "500000", "0"}) {
        ASSERT_NO_FATAL_FAILURE(type(value));
        ASSERT_NO_FATAL_FAILURE(key(XK_Tab));
    }
    // Past the last entry Tab is on OK, which Enter presses: stored, listed
    // and chosen.
    ASSERT_NO_FATAL_FAILURE(expect_screen(step("parameters_typed")));
    ASSERT_NO_FATAL_FAILURE(key(XK_Return));
    ASSERT_NO_FATAL_FAILURE(expect_screen(step("system_listed")));
    ASSERT_NO_FATAL_FAILURE(tap(o.listOk, step("system_chosen")));
    ASSERT_NO_FATAL_FAILURE(tap(o.systemOk, step("main_menu_again")));

    // A latitude and longitude placed by the new system: an import.
    {
        std::ofstream out(m_projects / "UD" / "00geo.csv", std::ios::binary);
        out << "G1,,,,CORNER,,34.0522,-118.2437,100.0\n";
    }
    ASSERT_NO_FATAL_FAILURE(tap(o.importExport, step("import_export")));
    ASSERT_NO_FATAL_FAILURE(tap(o.importAscii, step("ascii_import")));
    ASSERT_NO_FATAL_FAILURE(tap(o.layoutArrow, step("layouts")));
    ASSERT_NO_FATAL_FAILURE(tap(o.layoutGnss, step("layout_gnss")));
    ASSERT_NO_FATAL_FAILURE(tap_until(o.browse, step("file_chooser"), o.chooserTitle, "the file chooser"));
    click(o.firstFile);
    ASSERT_NO_FATAL_FAILURE(tap(o.chooserOpen, step("file_taken"), {.ignore = &o.fileField}));
    ASSERT_NO_FATAL_FAILURE(tap(o.importButton, step("imported")));
    ASSERT_NO_FATAL_FAILURE(key(XK_Return));
    ASSERT_NO_FATAL_FAILURE(expect_screen(step("main_menu_again")));

    // A traverse leg from it, by Tab alone: From, Dir, Dist; Tab past the
    // distance reads it, computes and goes on to Store.
    ASSERT_NO_FATAL_FAILURE(tap(o.calculations, step("calculations")));
    // The keys come at once after the tap that opens the bar, before the
    // screen showed it.
    click(o.traverse);
    ASSERT_NO_FATAL_FAILURE(type("G1"));
    ASSERT_NO_FATAL_FAILURE(key(XK_Tab));
    ASSERT_NO_FATAL_FAILURE(type("90"));
    ASSERT_NO_FATAL_FAILURE(key(XK_Tab));
    ASSERT_NO_FATAL_FAILURE(type("1+005"));
    ASSERT_NO_FATAL_FAILURE(key(XK_Tab));
    ASSERT_NO_FATAL_FAILURE(expect_screen(step("traverse_computed")));
    ASSERT_NO_FATAL_FAILURE(key(XK_Return));
    ASSERT_NO_FATAL_FAILURE(expect_screen(step("store_point")));
    // Stored: the log has the leg's end.
    click(o.store);
    const fs::path log = m_projects / "UD" / "UD.raw";
    for (const auto deadline = Clock::now() + kStepTimeout;;) {
        ASSERT_NO_FATAL_FAILURE(expect_running("the leg stored"));
        std::ifstream in(log, std::ios::binary);
        const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (raw.find("SP,PNG2,") != std::string::npos) break;
        ASSERT_LT(Clock::now(), deadline) << "the traverse leg's point was not stored";
        std::this_thread::sleep_for(kPoll);
    }
    close_window();
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());

    // The log holds the imported point where cs2cs puts it (the file's
    // angles are packed degrees: 34.0522 is 34 05 22) and the leg's end 6 m
    // east of it.
    std::ifstream in(log, std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    double n1 = 0, e1 = 0, n2 = 0, e2 = 0;
    ASSERT_TRUE(Logged(raw, "GS", "G1", n1, e1)) << raw;
    ASSERT_TRUE(Logged(raw, "SP", "G2", n2, e2)) << raw;
    const double lat = 34 + 5 / 60.0 + 22 / 3600.0, lon = -(118 + 24 / 60.0 + 37 / 3600.0);
    char input[80];
    std::snprintf(input, sizeof input, "%.12f %.12f 100", lon, lat);
    std::string output;
    ASSERT_EQ(RunCommand(std::string("echo '") + input + "' | cs2cs -f %.4f +proj=longlat +datum=WGS84 +to " + kProj,
                         output),
              0)
        << output;
    double e = 0, n = 0;
    ASSERT_EQ(std::sscanf(output.c_str(), "%lf %lf", &e, &n), 2) << output;
    EXPECT_NEAR(n1, n, 0.001);
    EXPECT_NEAR(e1, e, 0.001);
    EXPECT_NEAR(n2, n1, 0.0001);
    EXPECT_NEAR(e2, e1 + 6.0, 0.0001);
}

class UserDefinedOnHandheld : public UserDefinedWalk {
protected:
    UserDefinedOnHandheld() : UserDefinedWalk(kHandheld) {}
};
class UserDefinedOnController : public UserDefinedWalk {
protected:
    UserDefinedOnController() : UserDefinedWalk(kController) {}
};

}  // namespace

TEST_F(UserDefinedOnHandheld, ASystemMadeByKeysPlacesAnImportAndATraverseLegIsKeyedByTab) { Walk(); }
TEST_F(UserDefinedOnController, ASystemMadeByKeysPlacesAnImportAndATraverseLegIsKeyedByTab) { Walk(); }
