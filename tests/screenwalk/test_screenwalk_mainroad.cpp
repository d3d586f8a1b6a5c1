// The main road walk: the real KVLumoTS under Xvfb at the handheld's
// 640 x 480, driven by real X input through its own menus. A new project;
// three points keyed in Store Point from the coordinate database; an inverse
// between two of them, shown on the map's inverse bar; an intersection of two
// directions stored; an ASCII file imported; the points exported as DXF,
// shapefile, an ASCII file and LandXML, each read back here with a reader of
// its own (ezdxf, pyshp and dbfread, the LandXML 1.2 schema through xmllint)
// and checked against what was keyed, imported and computed here; the
// program closed and started again, the project opened and its points there;
// letters typed into a coordinate refused with a message, nothing stored.
// Last, started again on a controller's 800 x 600 screen, the calculator's
// keys tapped where they are drawn.
// On the way, the points of an inverse and of an area are tapped on the map
// (the results checked against plane arithmetic here), and a zoom window is
// dragged with its box seen on the screen before the finger lifts.
// Then a second project, in US survey feet: GNSS points imported from a file
// in the twelve ASCII columns, exported in them and read back by python's
// csv as keyed, the export imported again under new names and exported
// alike.
// Another walk imports a file of our own in UTF-8 without a byte-order mark
// (viewed first in the file chooser) and keys a 40-character description:
// the point table holds the words as written and the first 32 characters,
// and the raw log and every export carry the same.
// A second walk makes a metric project on ETRS89 / UTM zone 32N and a
// US-feet one on a California state plane, each found by its registry code,
// keys points of real size (millions), edits one and deletes one in the
// coordinate database, and reads every export back: each holds exactly the
// points the table holds; letters typed in an elevation and left by a tap on
// the northing are refused, kept and, once corrected, stored as typed (the
// table read by dbfread).
//
// Steps with a reference picture (tests/data/screenwalk/mainroad_*.png, and
// the main walk's own pictures of the road to a new project) are compared as
// in every walk; the taps between them wait until the window changed and
// settled. Regenerate the references:
//         cd build/test && KV_UPDATE_PICTURES=1 ctest -R mainroad --output-on-failure
// and look at every picture, and at the boxes below on them.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "ScreenWalkHarness.h"
#include "TestMaterial.h"

namespace {

using namespace kvwalk;

constexpr const char* kProject = "Road1";

// A point as keyed, imported or computed: name, northing, easting, elevation
// (metres).
struct Place {
    std::string name;
    double n, e, z;
};
const Place kKeyed[] = {{"1", 1000.0, 2000.0, 100.0}, {"2", 1300.0, 2400.0, 101.5}, {"3", 1000.0, 2400.0, 99.0}};
// The ASCII file imported: name, northing, easting, elevation, description.
const Place kImported[] = {{"10", 1100.0, 2100.0, 98.5}, {"11", 1150.25, 2250.75, 99.25}};
constexpr const char* kImportFile = "10,1100.000,2100.000,98.500,IMP\r\n11,1150.250,2250.750,99.250,IMP\r\n";
// The intersection: a direction of 45 degrees from point 1 and of 315
// degrees from point 3; stored as point 4 with point 1's elevation.
constexpr double kDirection1 = 45.0, kDirection3 = 315.0;

// Where two lines, each through a point at an azimuth (degrees from north,
// clockwise), meet; plain plane geometry.
Place Intersect(const Place& a, double azA, const Place& b, double azB) {
    const double ra = azA * std::numbers::pi / 180.0, rb = azB * std::numbers::pi / 180.0;
    const double dna = std::cos(ra), dea = std::sin(ra), dnb = std::cos(rb), deb = std::sin(rb);
    // a + t * da = b + s * db, solved for t by Cramer's rule.
    const double det = dna * -deb - dea * -dnb;
    const double t = ((b.n - a.n) * -deb - (b.e - a.e) * -dnb) / det;
    return {"4", a.n + t * dna, a.e + t * dea, a.z};
}

// The horizontal distance (metres, 3 decimals) and the azimuth (whole
// seconds) from a to b as the program writes them.
std::string InverseText(const Place& a, const Place& b, std::string& azimuth) {
    const double dn = b.n - a.n, de = b.e - a.e;
    double deg = std::atan2(de, dn) * 180.0 / std::numbers::pi;
    if (deg < 0) deg += 360.0;
    long seconds = std::lround(deg * 3600.0);
    char az[32];
    // The degree sign as the program's report file writes it (Windows-1252).
    std::snprintf(az, sizeof az, "%ld\xB0%02ld'%02ld\"", seconds / 3600, seconds / 60 % 60, seconds % 60);
    azimuth = az;
    char dist[32];
    std::snprintf(dist, sizeof dist, "%.3fm", std::hypot(dn, de));
    return dist;
}

// The shoelace area and the perimeter of a closed polygon of places.
void AreaAndPerimeter(const std::vector<Place>& corners, double& area, double& perimeter) {
    area = perimeter = 0;
    for (size_t i = 0; i < corners.size(); ++i) {
        const Place& a = corners[i];
        const Place& b = corners[(i + 1) % corners.size()];
        area += a.e * b.n - b.e * a.n;
        perimeter += std::hypot(b.n - a.n, b.e - a.e);
    }
    area = std::fabs(area) / 2;
}

// The main window's menu button; the main menu's entries.
constexpr Box kMenuButton{1, 385, 114, 68};
constexpr Box kMenuCalculations{4, 334, 316, 68};
constexpr Box kMenuData{323, 192, 313, 68};
constexpr Box kMenuImportExport{323, 263, 313, 68};
// The data menu's Point Database; the coordinate database's Key In and Close.
constexpr Box kPointDatabase{82, 86, 474, 68};
constexpr Box kKeyIn{318, 414, 106, 64};
constexpr Box kDatabaseClose{530, 414, 108, 64};
// Store Point: the coordinate fields, Store and Cancel.
constexpr Box kNorthing{124, 132, 240, 36};
constexpr Box kEasting{124, 172, 240, 36};
constexpr Box kElevation{124, 212, 240, 36};
constexpr Box kStore{1, 414, 318, 64};
constexpr Box kCancel{320, 414, 318, 64};
// The calculations menu: Inverse and Traverse / Intersect.
constexpr Box kInverse{4, 43, 310, 70};
constexpr Box kTraverse{4, 114, 310, 70};
// The inverse bar (mainroad_inverse.png): To and Close.
constexpr Box kInverseTo{481, 383, 157, 30};
constexpr Box kInverseClose{500, 416, 138, 60};
// The inverse bar's result line.
constexpr Box kInverseResult{0, 348, 606, 30};
// The traverse bar: its method list, the third method (direction -
// direction), the two points and directions, Store and Close.
constexpr Box kMethodArrow{372, 350, 32, 28};
constexpr Box kDirectionDirection{2, 437, 386, 26};
constexpr Box kPoint1{62, 393, 96, 40};
constexpr Box kDirection1Field{260, 393, 186, 40};
constexpr Box kPoint2{62, 437, 96, 40};
constexpr Box kDirection2Field{260, 437, 186, 40};
constexpr Box kTraverseStore{448, 349, 190, 62};
constexpr Box kTraverseClose{448, 416, 190, 62};
// The import/export menu, and its scroll arrow that brings its last rows.
constexpr Box kImportAscii{4, 43, 310, 70};
constexpr Box kExportAscii{4, 114, 310, 70};
constexpr Box kExportDxf{4, 256, 310, 70};
constexpr Box kExportShapefiles{316, 327, 306, 70};
constexpr Box kMenuScrollDown{622, 398, 14, 14};
constexpr Box kExportLandXml{4, 272, 310, 70};
// The ASCII import: the file button; the chooser's first file and Open; the
// file field, which shows the temporary folder; Import.
constexpr Box kBrowse{412, 56, 60, 36};
constexpr Box kFirstFile{324, 70, 236, 26};
constexpr Box kChooserOk{1, 414, 210, 64};
constexpr Box kFileField{112, 56, 296, 36};
constexpr Box kDialogOk{1, 414, 318, 64};
// The DXF export's Name check.
constexpr Box kDxfNames{8, 106, 28, 28};
// The start-up project manager: the first project and Open.
constexpr Box kFirstProject{2, 136, 348, 28};
constexpr Box kOpen{1, 414, 158, 64};
// The view control bar's Fit and Window; the main menu's Map.
constexpr Box kFit{182, 0, 90, 95};
constexpr Box kZoomWindow{364, 0, 90, 95};
constexpr Box kMenuMap{1, 414, 318, 64};
// The keyed points' marks on the map fitted above the inverse bar
// (mainroad_inverse_picked.png) and above the area bar
// (mainroad_area_picked_map.png).
constexpr Box kInverseMark1{162, 318, 10, 10};
constexpr Box kInverseMark2{404, 136, 10, 10};
constexpr Box kAreaMarks[] = {{162, 348, 10, 10}, {404, 166, 10, 10}, {404, 348, 10, 10}};
// The calculations menu's Area; the area dialog's Map and Close and its
// results; the area bar's Finish.
constexpr Box kArea{316, 43, 306, 70};
constexpr Box kAreaMap{1, 414, 210, 64};
constexpr Box kAreaClose{426, 414, 210, 64};
constexpr Box kAreaResults{180, 106, 280, 104};
constexpr Box kAreaFinish{556, 410, 80, 68};
// A zoom window dragged round point 1 on the map with the topo bars
// (mainroad_window_zoomed.png shows where it led).
constexpr Box kWindowFrom{78, 288, 4, 4};
constexpr Box kWindowTo{246, 368, 4, 4};
// The scale bar's label on that map, which tells the zoom.
constexpr Box kScaleLabel{400, 340, 130, 42};

// The project in US survey feet: New Project's OK and Settings; its
// settings' Units and OK; the units' length list, its US Survey Feet, OK.
constexpr const char* kFeetProject = "Feet1";
constexpr Box kFolderAndFirstProject{0, 40, 640, 124};
constexpr Box kNewProjectOk{1, 414, 210, 64};
constexpr Box kNewProjectSettings{213, 414, 210, 64};
constexpr Box kSettingsUnits{82, 86, 474, 68};
constexpr Box kSettingsOk{1, 414, 318, 64};
constexpr Box kLengthList{112, 68, 204, 30};
constexpr Box kUsSurveyFeet{114, 156, 200, 26};
constexpr Box kUnitsOk{1, 414, 210, 64};
// The units' scale factor field.
constexpr Box kScaleField{428, 204, 204, 36};
// The ASCII import's layout list and its first entry (twelve columns after
// a header line); the ASCII export's format list and its second entry (the
// twelve columns).
constexpr Box kLayoutList{112, 104, 358, 30};
constexpr Box kTwelveColumnsAfterHeader{114, 136, 354, 24};
constexpr Box kFormatList{152, 292, 320, 30};
constexpr Box kTwelveColumnsFormat{154, 352, 316, 26};
// GNSS points as keyed in the feet project's file, in the twelve columns
// the export writes (name, northing, easting, elevation, description, note,
// latitude, longitude in packed degrees, ellipsoid height, three
// precisions), to the export's 3 decimals: what the export writes back is
// these texts, field for field.
const std::vector<std::string> kFeetGnss[] = {
    {"G1", "1837412.125", "6512345.679", "312.457", "CP", "rebar cap", "34.030792345", "-118.143732100", "1204.123",
     "0.0330", "0.0410", "0.0660"},
    {"G2", "1837500.500", "6512400.250", "310.000", "EP", "", "34.030850000", "-118.143600420", "1201.500", "0.0120",
     "0.0130", "0.0200"},
};

// Debian's interpreter carries the readers even where another python3 comes
// first in PATH.
std::string Python() {
    return std::system("/usr/bin/python3 -c 'import ezdxf, shapefile, dbfread' >/dev/null 2>&1") == 0 ? "/usr/bin/python3"
                                                                                                    : "python3";
}

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

// "name n e z" lines, one a point, as a reader printed them; the places by
// name.
std::map<std::string, Place> ReadPlaces(const std::string& text) {
    std::map<std::string, Place> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Place p;
        if (fields >> p.name >> p.n >> p.e >> p.z) out[p.name] = p;
    }
    return out;
}

// The places a reader's command printed; none when it failed (told).
std::map<std::string, Place> ReadBack(const std::string& command) {
    std::string out;
    const int status = RunCommand(command, out);
    EXPECT_EQ(status, 0) << command << "\n" << out;
    return status == 0 ? ReadPlaces(out) : std::map<std::string, Place>{};
}

// Every expected point is there at its place (1 mm), and no other.
void ExpectPlaces(const std::map<std::string, Place>& got, const std::vector<Place>& want, const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(got.size(), want.size());
    for (const Place& w : want) {
        const auto it = got.find(w.name);
        if (it == got.end()) {
            ADD_FAILURE() << "point " << w.name << " is missing";
            continue;
        }
        EXPECT_NEAR(it->second.n, w.n, 0.001) << w.name;
        EXPECT_NEAR(it->second.e, w.e, 0.001) << w.name;
        EXPECT_NEAR(it->second.z, w.z, 0.001) << w.name;
    }
}

// A project on a system of the registry, found by its code: its points of
// real size (metres or US survey feet, as the project counts), the second
// one's northing as edited, the fourth deleted.
struct GridCase {
    std::string name;
    bool feet;
    std::string code;  // typed into the picker
    std::string key;   // the system's key, as the project's settings name it
    std::vector<Place> keyed;
    double editedNorthing;
};
const GridCase kGridCases[] = {
    {"Utm32", false, "EPSG:25832", "ETRS89.UTM32N",
     {{"1", 5334123.456, 512345.678, 312.456}, {"2", 5334200.125, 512400.250, 310.0},
      {"3", 5334050.750, 512500.500, 311.25}, {"4", 5334300.0, 512600.0, 305.0}},
     5334210.625},
    {"Plane5", true, "EPSG:2229", "NAD83.CA-5-ftUS",
     {{"1", 1837412.125, 6512345.679, 312.457}, {"2", 1837500.5, 6512400.25, 310.0},
      {"3", 1837450.0, 6512450.0, 311.25}, {"4", 1837600.0, 6512500.0, 305.5}},
     1837505.75},
};
// The scale factor typed, after refused ones, for the project in feet, and
// as its raw-data log records it.
constexpr const char* kTypedScale = "1.0002";
constexpr const char* kRecordedScale = "SF1.000200";
// A point keyed in the first of them with letters in its elevation, which
// are refused and then typed over with its elevation.
const Place kRefusedThenCorrected{"", 5334400.125, 512700.375, 311.875};
// Settings' Coordinate System; the system choice's Edit List and OK; the
// list's Add Predefined; the picker's and the list's OK; the coordinate
// database's Edit and Delete.
constexpr Box kSettingsCoordSys{82, 157, 474, 68};
constexpr Box kCoordSysEditList{324, 336, 308, 48};
constexpr Box kAddPredefined{8, 48, 308, 44};
constexpr Box kPickerOk{1, 414, 318, 64};
constexpr Box kListOk{1, 414, 318, 64};
constexpr Box kChoiceOk{1, 414, 210, 64};
constexpr Box kDatabaseEdit{106, 414, 106, 64};
constexpr Box kDatabaseDelete{212, 414, 106, 64};

// A file of our own in UTF-8 without a byte-order mark, as most are; its
// point's words as a reader prints them (UTF-8), and a description keyed at
// 40 characters, of which the point table holds the first 32.
constexpr const char* kTextProject = "Text1";
constexpr const char* kStreetFile =
    "20,5334123.456,512345.678,312.456,Stra\xC3\x9F" "enecke \xC3\xBC" "ber Br\xC3\xBC" "cke\r\n";
constexpr const char* kStreet = "Stra\xC3\x9F" "enecke \xC3\xBC" "ber Br\xC3\xBC" "cke";
constexpr const char* kStreet1252 = "Stra\xDF" "enecke \xFC" "ber Br\xFC" "cke";
const Place kStreetPoint{"20", 5334123.456, 512345.678, 312.456};
constexpr const char* kFortyCharacters = "EDGE OF THE OLD BITUMEN SEAL NEAR GATE 4";
// Keyed after the import, it takes the name after the imported point's.
const Place kLongDescPoint{"21", 5334150.125, 512380.5, 311.75};
// The file chooser's View, and the view's Close; Store Point's description
// field.
constexpr Box kChooserView{213, 414, 210, 64};
constexpr Box kViewClose{1, 414, 636, 64};
constexpr Box kDescription{124, 92, 240, 36};
// The DXF export's Description check.
constexpr Box kDxfDescriptions{8, 154, 28, 28};
// The controller's 800 x 600 screen: the start-up project manager's first
// project, Open and the project files' OK; the main window's menu button;
// the main menu's Calculations and the calculations menu's Calculator.
constexpr Box kControllerFirstProject{2, 170, 435, 35};
constexpr Box kControllerOpen{1, 518, 198, 80};
constexpr Box kControllerFilesOk{1, 518, 398, 80};
constexpr Box kControllerMenuButton{1, 505, 114, 68};
constexpr Box kControllerCalculations{5, 395, 395, 68};
constexpr Box kControllerCalculator{405, 289, 393, 68};
// The calculator's grid, centred on that screen: its first cell at (92,
// 108), cells 70 x 46 pixels with gaps of 8; the keys stand on its cells.
constexpr Box CalculatorCell(int column, int row) { return Box{92 + column * 78, 108 + row * 54, 70, 46}; }
// Its entry line (the first four cells of row 3) and Done (row 7, from
// column 6).
constexpr Box kCalculatorEntry{92, 270, 304, 46};
constexpr Box kCalculatorDone{560, 486, 148, 46};

class MainRoadWalk : public ScreenWalk {
protected:
    fs::path ProjectFolder() const { return m_projects / kProject; }

    void OpenMenu(const std::string& step) { ASSERT_NO_FATAL_FAILURE(tap_and_settle(kMenuButton, step)); }

    // Data, Point Database.
    void OpenPointDatabase() {
        ASSERT_NO_FATAL_FAILURE(OpenMenu("menu for the data"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kMenuData, "data menu"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kPointDatabase, "coordinate database"));
    }

    // A tap on a field and what is typed there; the field takes the focus
    // before the first key is read.
    void TypeInto(const Box& field, const std::string& text) {
        click(field);
        ASSERT_NO_FATAL_FAILURE(type(text));
    }

    // Store Point filled and stored; the dialog comes back for the next point.
    void KeyPoint(const Place& p) {
        ASSERT_NO_FATAL_FAILURE(TypeInto(kNorthing, Fixed(p.n)));
        ASSERT_NO_FATAL_FAILURE(TypeInto(kEasting, Fixed(p.e)));
        ASSERT_NO_FATAL_FAILURE(TypeInto(kElevation, Fixed(p.z)));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kStore, "point " + p.name + " stored"));
        ASSERT_NO_FATAL_FAILURE(wait_quiet("point " + p.name + " stored",
                                           "the dialog comes back anew for the next point, looking as the one "
                                           "closed did once it showed the next name: nothing on the screen tells "
                                           "when the new one takes the taps"));
    }

    static std::string Fixed(double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.3f", v);
        return buf;
    }

    // --- input held down ---------------------------------------------

    // The pointer to the box's centre, with the button as it is.
    void move_to(const Box& box) {
        Display* d = m_display.get();
        int rx = 0, ry = 0;
        Window child;
        XTranslateCoordinates(d, m_window, DefaultRootWindow(d), box.cx(), box.cy(), &rx, &ry, &child);
        XTestFakeMotionEvent(d, -1, rx, ry, CurrentTime);
        XSync(d, False);
    }
    void hold_button(bool down) {
        XTestFakeButtonEvent(m_display.get(), 1, down ? True : False, CurrentTime);
        XSync(m_display.get(), False);
    }

    // The tapped inverse: from point 2 to point 1, both tapped on the map;
    // the bar's result and the calculation report as worked out here. From
    // the main menu back to it.
    void TapPickedInverse() {
        std::string azimuth;
        const std::string distance = InverseText(kKeyed[1], kKeyed[0], azimuth);
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kMenuCalculations, "calculations for a tapped inverse"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kInverse, "inverse bar for taps"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kFit, "inverse map fitted"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kInverseMark2, "point 2 tapped"));
        {
            SCOPED_TRACE("the inverse bar shows \"2-1: " + distance + " " + azimuth + "\" (the degree sign as \\xB0)");
            ASSERT_NO_FATAL_FAILURE(tap(kInverseMark1, "mainroad_inverse_picked", {.detail = &kInverseResult}));
        }
        std::ifstream report(ProjectFolder() / "CogoCalcs.txt", std::ios::binary);
        std::stringstream text;
        text << report.rdbuf();
        EXPECT_NE(text.str().find("Direction: " + azimuth), std::string::npos) << text.str();
        EXPECT_NE(text.str().rfind("Horiz. dist: " + distance), text.str().find("Horiz. dist: " + distance))
            << "the tapped leg is reported as well as the typed one:\n"
            << text.str();
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kInverseClose, "tapped inverse closed"));
    }

    // The tapped area: points 1, 2 and 3 tapped on the map, its area and
    // perimeter as the shoelace formula gives them. From the main menu back
    // to it.
    void TapPickedArea() {
        double area = 0, perimeter = 0;
        AreaAndPerimeter({kKeyed[0], kKeyed[1], kKeyed[2]}, area, perimeter);
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kMenuCalculations, "calculations for an area"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kArea, "area dialog"));
        ASSERT_NO_FATAL_FAILURE(tap(kAreaMap, "mainroad_area_picked_map"));
        for (int i = 0; i < 3; ++i)
            ASSERT_NO_FATAL_FAILURE(tap_and_settle(kAreaMarks[i], "corner " + kKeyed[i].name + " tapped"));
        {
            char shown[160];
            std::snprintf(shown, sizeof shown, "the area dialog shows %.3fm\xB2, %.3fha and a perimeter of %.3fm", area,
                          area / 10000, perimeter);
            SCOPED_TRACE(shown);
            ASSERT_NO_FATAL_FAILURE(tap(kAreaFinish, "mainroad_area_picked", {.detail = &kAreaResults}));
        }
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kAreaClose, "area closed"));
    }

    // A zoom window dragged on the map: while the finger is down its box
    // stands on the screen from where the finger went down to where it is;
    // lifted, the map shows the part inside it. From the main menu back to
    // it.
    void WindowZoomSeenWhileDragged() {
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kMenuMap, "map for a zoom window"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kZoomWindow, "zoom window on"));
        move_to(kWindowFrom);
        hold_button(true);
        for (int step = 1; step <= 4; ++step) {
            const Box at{kWindowFrom.x + (kWindowTo.x - kWindowFrom.x) * step / 4,
                         kWindowFrom.y + (kWindowTo.y - kWindowFrom.y) * step / 4, 4, 4};
            move_to(at);
        }
        ASSERT_NO_FATAL_FAILURE(expect_box(kWindowFrom.cx(), kWindowFrom.cy(), kWindowTo.cx(), kWindowTo.cy()));
        hold_button(false);
        ASSERT_NO_FATAL_FAILURE(expect_screen("mainroad_window_zoomed", {.detail = &kScaleLabel}));
        // Zoom window off again; the menu.
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kZoomWindow, "zoom window off"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kMenuButton, "menu after the zoom window"));
    }

    // Polls until the window shows a box in the rubber band's blue whose
    // sides run from (x0, y0) to (x1, y1), within a pixel, all along.
    void expect_box(int x0, int y0, int x1, int y1) {
        auto blue = [](uint32_t p) {
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            return b > 200 && r < 90 && g < 90;
        };
        const auto deadline = Clock::now() + kStepTimeout;
        kv::draw::OwnedImage shot;
        int missing = 0;
        for (;;) {
            ASSERT_NO_FATAL_FAILURE(expect_running("zoom window dragged"));
            shot = screenshot();
            if (!shot.view().empty()) {
                const kv::draw::Image v = shot.view();
                auto near = [&](int x, int y) {
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            if (blue(v.at(x + dx, y + dy))) return true;
                    return false;
                };
                missing = 0;
                for (int x = x0 + 2; x <= x1 - 2; ++x) missing += !near(x, y0) + !near(x, y1);
                for (int y = y0 + 2; y <= y1 - 2; ++y) missing += !near(x0, y) + !near(x1, y);
                // Beyond the corner the finger reached, nothing of it.
                missing += (near(x1 + 12, y1) || near(x1, y1 + 12)) ? 1 : 0;
                if (missing == 0) return;
            }
            if (Clock::now() >= deadline) {
                fail_step("mainroad_window_dragged",
                          "the zoom box was not on the screen (" + std::to_string(missing) + " pixels of its sides missing)",
                          shot);
                return;
            }
            std::this_thread::sleep_for(kPoll);
        }
    }

    // From the main menu, Import/Export, then the taps through an export's
    // entry and dialogs; once `file` is written the export's message is
    // taken away (OK by Enter), back on the main menu.
    void Export(std::initializer_list<Box> taps, const fs::path& file, const std::string& what) {
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kMenuImportExport, "import/export for " + what));
        int n = 0;
        for (const Box& box : taps) ASSERT_NO_FATAL_FAILURE(tap_and_settle(box, what + " export, tap " + std::to_string(++n)));
        ASSERT_NO_FATAL_FAILURE(expect_file(file));
        ASSERT_NO_FATAL_FAILURE(key_and_settle(XK_Return, what + " export told"));
    }

    // From the main menu, the ASCII import of the project folder's first
    // file in the twelve columns after a header line, with the angles as
    // the export writes them (the dialog's start); back on the main menu.
    void ImportTwelveColumns(const std::string& what, const std::string& picture = std::string()) {
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kMenuImportExport, "import/export for " + what));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kImportAscii, "ASCII import of " + what));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kBrowse, "file chooser for " + what));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kFirstFile, what + " chosen"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kChooserOk, what + " taken"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kLayoutList, "layouts for " + what));
        if (picture.empty())
            ASSERT_NO_FATAL_FAILURE(tap_and_settle(kTwelveColumnsAfterHeader, "twelve columns for " + what));
        else
            ASSERT_NO_FATAL_FAILURE(tap(kTwelveColumnsAfterHeader, picture, {.ignore = &kFileField}));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kDialogOk, what + " imported"));
        ASSERT_NO_FATAL_FAILURE(key_and_settle(XK_Return, what + " import told"));
    }

    // The feet project's export as python's csv reads it: its data rows,
    // fields joined by '|', after a header of twelve titles.
    std::string ExportedRows(const std::string& python) {
        std::string out;
        EXPECT_EQ(RunCommand(python + " -c \"import sys, csv\n"
                                      "rows=list(csv.reader(open(sys.argv[1], newline='')))\n"
                                      "assert len(rows[0])==12, rows[0]\n"
                                      "for r in rows[1:]: print('|'.join(r))\" " +
                                 Quote(m_projects / kFeetProject / (std::string(kFeetProject) + ".txt")),
                             out),
                  0)
            << out;
        return out;
    }

    // A project in US survey feet made from the start-up project manager;
    // GNSS points imported from a file in the twelve columns with packed
    // degrees and exported in them: python's csv reads back what was keyed,
    // the heights in feet. The export, its points renamed by python's csv,
    // imported and exported again: the renamed points carry the same
    // values. The program is closed at the end.
    void AsciiRoundTripInUsFeet(const std::string& python) {
        ASSERT_NO_FATAL_FAILURE(restart_program());
        // The manager painted, with the first project (its folder and date
        // vary), before New is tapped.
        ASSERT_NO_FATAL_FAILURE(expect_screen("mainroad_feet_start", {.ignore = &kFolderAndFirstProject}));
        ASSERT_NO_FATAL_FAILURE(tap(kNewButton, "new_project"));
        ASSERT_NO_FATAL_FAILURE(type(kFeetProject));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kNewProjectSettings, "new project's settings"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kSettingsUnits, "new project's units"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kLengthList, "length units"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kUsSurveyFeet, "US survey feet"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kUnitsOk, "units taken"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kSettingsOk, "settings taken"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kNewProjectOk, "occupied point question"));
        ASSERT_NO_FATAL_FAILURE(key(XK_Tab));
        ASSERT_NO_FATAL_FAILURE(key_and_settle(XK_Return, "feet project's main window"));

        const fs::path folder = m_projects / kFeetProject;
        const fs::path exported = folder / (std::string(kFeetProject) + ".txt");
        std::string keyed;
        {
            std::ofstream out(folder / "00gnss.csv", std::ios::binary);
            out << "Name,N,E,Elev,Desc,Note,Lat,Lon,Height,SdN,SdE,SdH\r\n";
            for (const auto& row : kFeetGnss) {
                std::string line;
                for (const std::string& field : row) line += (line.empty() ? "" : ",") + field;
                out << line << "\r\n";
                std::string joined;
                for (const std::string& field : row) joined += (joined.empty() ? "" : "|") + field;
                keyed += joined + "\n";
            }
        }
        ASSERT_NO_FATAL_FAILURE(OpenMenu("feet project's menu"));
        ASSERT_NO_FATAL_FAILURE(ImportTwelveColumns("00gnss.csv", "mainroad_feet_import"));
        ASSERT_NO_FATAL_FAILURE(Export({kExportAscii, kFormatList, kTwelveColumnsFormat, kDialogOk, kDialogOk}, exported,
                                       "ASCII in feet"));
        EXPECT_EQ(ExportedRows(python), keyed) << "the export read by python's csv: the values as keyed";

        // The export with its points renamed G to H by python's csv, under a
        // name that sorts first.
        std::string out;
        ASSERT_EQ(RunCommand(python + " -c \"import sys, csv\n"
                                      "rows=list(csv.reader(open(sys.argv[1], newline='')))\n"
                                      "w=csv.writer(open(sys.argv[2], 'w', newline=''), lineterminator='\\r\\n')\n"
                                      "w.writerow(rows[0])\n"
                                      "for r in rows[1:]: w.writerow(['H' + r[0][1:]] + r[1:])\" " +
                                 Quote(exported) + " " + Quote(folder / "00back.txt"),
                             out),
                  0)
            << out;
        fs::remove(exported);
        ASSERT_NO_FATAL_FAILURE(ImportTwelveColumns("00back.txt"));
        // The export keeps its format from the last run.
        ASSERT_NO_FATAL_FAILURE(Export({kExportAscii, kDialogOk, kDialogOk}, exported, "ASCII in feet again"));
        std::string renamed;
        for (const auto& row : kFeetGnss) {
            std::string joined = "H" + row[0].substr(1);
            for (size_t i = 1; i < row.size(); ++i) joined += "|" + row[i];
            renamed += joined + "\n";
        }
        EXPECT_EQ(ExportedRows(python), keyed + renamed) << "the points imported from the export export alike";

        // Closed over the main menu: asked, as its Exit asks.
        ASSERT_NO_FATAL_FAILURE(close_over_main_menu());
        ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());
    }

    // --- the calculator on the controller's screen ------------------------

    // The program started again on the controller's 800 x 600 screen, its
    // first project opened: the calculator's keypad stands beside its
    // controls, and 7, 8 and 5 tapped in the middle of their cells of the
    // layout's grid (columns 0, 1, 1 of rows 4, 4, 5) read 785 on the entry
    // line. Done gives the main menu back; the program is closed over it.
    void CalculatorTappedOnTheController() {
        m_programEnv.push_back("KV_SCREEN=800x600");
        ASSERT_NO_FATAL_FAILURE(restart_program());
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kControllerFirstProject, "project chosen at 800 x 600"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kControllerOpen, "project files at 800 x 600"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kControllerFilesOk, "project opened at 800 x 600"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kControllerMenuButton, "main menu at 800 x 600"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kControllerCalculations, "calculations at 800 x 600"));
        ASSERT_NO_FATAL_FAILURE(tap(kControllerCalculator, "mainroad_800x600_calculator"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(CalculatorCell(0, 4), "7 tapped"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(CalculatorCell(1, 4), "8 tapped"));
        {
            SCOPED_TRACE("the entry line reads 785");
            ASSERT_NO_FATAL_FAILURE(
                tap(CalculatorCell(1, 5), "mainroad_800x600_calculator_785", {.detail = &kCalculatorEntry}));
        }
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kCalculatorDone, "calculator done"));
        ASSERT_NO_FATAL_FAILURE(close_over_main_menu());
        ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());
        m_programEnv.pop_back();
    }

    // --- a project on a registry system, edited before its exports ----

    // A project made from the start-up project manager in a system found by
    // its registry code (the picker's words), in US survey feet when asked;
    // up to its main window, where its raw-data log names the system.
    void GridProject(const GridCase& c, bool first) {
        // The manager painted before New is tapped; from the second project
        // on it lists the first.
        if (first) {
            ASSERT_NO_FATAL_FAILURE(expect_screen("start", {.ignore = &kFolderButton}));
        } else {
            ASSERT_NO_FATAL_FAILURE(expect_screen("mainroad_feet_start", {.ignore = &kFolderAndFirstProject}));
        }
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kNewButton, "new project for " + c.name));
        ASSERT_NO_FATAL_FAILURE(type(c.name));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kNewProjectSettings, c.name + "'s settings"));
        if (c.feet) {
            ASSERT_NO_FATAL_FAILURE(tap_and_settle(kSettingsUnits, c.name + "'s units"));
            ASSERT_NO_FATAL_FAILURE(tap_and_settle(kLengthList, "length units"));
            ASSERT_NO_FATAL_FAILURE(tap_and_settle(kUsSurveyFeet, "US survey feet"));
            // Digits round a unit, a decimal comma and letters in the scale
            // factor are each refused when OK is tapped, the text kept and
            // selected; the factor typed over them is the project's.
            click(kScaleField);
            ASSERT_NO_FATAL_FAILURE(key(XK_End));
            for (int i = 0; i < 12; ++i) ASSERT_NO_FATAL_FAILURE(key(XK_BackSpace));
            for (const char* typed : {"5m5", "1,0002", "abc"}) {
                ASSERT_NO_FATAL_FAILURE(type(typed));
                ASSERT_NO_FATAL_FAILURE(tap_and_settle(kUnitsOk, std::string("scale factor ") + typed + " refused"));
                ASSERT_NO_FATAL_FAILURE(key_and_settle(XK_Return, std::string("refusal of ") + typed + " answered"));
            }
            ASSERT_NO_FATAL_FAILURE(type(kTypedScale));
            ASSERT_NO_FATAL_FAILURE(tap_and_settle(kUnitsOk, "units taken"));
        }
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kSettingsCoordSys, c.name + "'s coordinate system"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kCoordSysEditList, "the systems listed"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kAddPredefined, "the predefined systems"));
        {
            const kv::draw::OwnedImage before = screenshot();
            ASSERT_NO_FATAL_FAILURE(type(c.code));
            ASSERT_NO_FATAL_FAILURE(settle_after(before, c.code + " found"));
        }
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kPickerOk, c.code + " added"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kListOk, c.code + " chosen"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kChoiceOk, c.code + " taken"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kSettingsOk, c.name + "'s settings taken"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kNewProjectOk, "occupied point question"));
        ASSERT_NO_FATAL_FAILURE(key(XK_Tab));
        ASSERT_NO_FATAL_FAILURE(key_and_settle(XK_Return, c.name + "'s main window"));
        std::ifstream raw(m_projects / c.name / (c.name + ".raw"), std::ios::binary);
        std::stringstream text;
        text << raw.rdbuf();
        EXPECT_NE(text.str().find(",ZN" + c.key + ","), std::string::npos) << "the project's system\n" << text.str();
    }

    // Point `row` (1 the first) of the coordinate database chosen.
    void ChooseRow(int row, const std::string& what) {
        ASSERT_NO_FATAL_FAILURE(tap_and_settle({160, 74 + 33 * (row - 1), 120, 30}, what));
    }

    // Keyed, one edited, one deleted, through the coordinate database as a
    // surveyor does it; from the main menu back to it.
    void KeyEditDelete(const GridCase& c) {
        ASSERT_NO_FATAL_FAILURE(OpenMenu("menu of " + c.name));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kMenuData, "data menu of " + c.name));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kPointDatabase, "coordinate database of " + c.name));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kKeyIn, "store point in " + c.name));
        for (const Place& p : c.keyed) ASSERT_NO_FATAL_FAILURE(KeyPoint(p));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kCancel, "points of " + c.name + " keyed"));
        // The second point's northing changed in its editor.
        ASSERT_NO_FATAL_FAILURE(ChooseRow(2, "point 2 chosen"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kDatabaseEdit, "point 2's editor"));
        click(kNorthing);
        ASSERT_NO_FATAL_FAILURE(key(XK_End));
        for (int i = 0; i < 20; ++i) ASSERT_NO_FATAL_FAILURE(key(XK_BackSpace));
        ASSERT_NO_FATAL_FAILURE(type(Fixed(c.editedNorthing)));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kStore, "point 2 edited"));
        // The last point deleted, asked and answered Yes.
        ASSERT_NO_FATAL_FAILURE(ChooseRow(4, "point " + c.keyed[3].name + " chosen"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kDatabaseDelete, "delete asked"));
        ASSERT_NO_FATAL_FAILURE(key_and_settle(XK_Return, "point " + c.keyed[3].name + " deleted"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kDatabaseClose, "main menu of " + c.name));
    }

    // --- a refused elevation left by a tap -----------------------------

    // The point keyed with letters in its elevation, the field then left by
    // a tap on the northing: told, the letters stay with the focus, Store
    // stores nothing (told again), and the elevation typed over the letters
    // is stored. From the main menu back to it.
    void KeyARefusedElevationLeftByATap(const GridCase& c) {
        const Place& p = kRefusedThenCorrected;
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kMenuData, "data menu of " + c.name + " for a refused elevation"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kPointDatabase, "coordinate database for a refused elevation"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kKeyIn, "store point for a refused elevation"));
        ASSERT_NO_FATAL_FAILURE(TypeInto(kNorthing, Fixed(p.n)));
        ASSERT_NO_FATAL_FAILURE(TypeInto(kEasting, Fixed(p.e)));
        // Digits round a unit and a decimal comma are refused as letters are:
        // "311m875" is no 311875 m. The refused text is selected, and what
        // is typed next replaces it.
        ASSERT_NO_FATAL_FAILURE(TypeInto(kElevation, "311m875"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kNorthing, "a unit between digits refused on a tap"));
        ASSERT_NO_FATAL_FAILURE(key_and_settle(XK_Return, "the unit's refusal answered"));
        ASSERT_NO_FATAL_FAILURE(type("311,875"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kNorthing, "a decimal comma refused on a tap"));
        ASSERT_NO_FATAL_FAILURE(key_and_settle(XK_Return, "the comma's refusal answered"));
        ASSERT_NO_FATAL_FAILURE(type("abc"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kNorthing, "letters in the elevation refused on a tap"));
        ASSERT_NO_FATAL_FAILURE(key_and_settle(XK_Return, "the refusal answered"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kStore, "Store refused with the letters kept"));
        ASSERT_NO_FATAL_FAILURE(key_and_settle(XK_Return, "the second refusal answered"));
        // The letters are still selected in the elevation: typed over.
        ASSERT_NO_FATAL_FAILURE(type(Fixed(p.z)));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kStore, "point stored with the corrected elevation"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kCancel, "keyed points of " + c.name));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kDatabaseClose, "main menu after the refused elevation"));
    }

    // The project's point table read by dbfread once the program has ended:
    // the point keyed above is there once, at the elevation typed over the
    // letters.
    void ExpectTheCorrectedElevationStored(const GridCase& c, const std::string& python) {
        const std::map<std::string, Place> table =
            ReadBack(python + " -c \"import sys, dbfread\n"
                              "for r in dbfread.DBF(sys.argv[1]): print(r['NAME'].strip(),r['NORTH'],r['EAST'],r['ELEVATION'])\" " +
                     Quote(m_projects / c.name / (c.name + ".dbf")));
        const Place& p = kRefusedThenCorrected;
        int found = 0;
        for (const auto& [name, place] : table) {
            if (std::fabs(place.n - p.n) > 0.001 || std::fabs(place.e - p.e) > 0.001) continue;
            ++found;
            EXPECT_NEAR(place.z, p.z, 0.001) << "point " << name << ": the elevation typed over the refused letters";
        }
        EXPECT_EQ(found, 1) << "the point with the refused elevation is stored once";
    }

    // Every export of the project read back by a reader of its own holds
    // exactly the points the table holds, at their places: the ASCII file in
    // each built-in format, DXF (ezdxf), the shapefile (pyshp, its table by
    // dbfread) and LandXML (xmllint). From the main menu back to it.
    void ExportsHoldTheTable(const GridCase& c, const std::string& python) {
        const fs::path folder = m_projects / c.name;
        std::vector<Place> table = {c.keyed[0], c.keyed[1], c.keyed[2]};
        table[1].n = c.editedNorthing;
        const std::string py = python + " -c \"import sys\n";
        const std::string asciiReader = py + "import csv\n"
                                             "rows=list(csv.reader(open(sys.argv[1])))\n"
                                             "assert rows[0][:4]==['Point','Northing','Easting','Elevation'], rows[0]\n"
                                             "for r in rows[1:]: print(r[0],r[1],r[2],r[3])\" ";
        const fs::path ascii = folder / (c.name + ".txt");
        ASSERT_NO_FATAL_FAILURE(Export({kExportAscii, kDialogOk, kDialogOk}, ascii, "ASCII of " + c.name));
        ExpectPlaces(ReadBack(asciiReader + Quote(ascii)), table, c.name + ": ASCII, the short format");
        fs::remove(ascii);
        ASSERT_NO_FATAL_FAILURE(Export({kExportAscii, kFormatList, kTwelveColumnsFormat, kDialogOk, kDialogOk}, ascii,
                                       "twelve-column ASCII of " + c.name));
        ExpectPlaces(ReadBack(asciiReader + Quote(ascii)), table, c.name + ": ASCII, the twelve columns");

        const fs::path dxf = folder / (c.name + ".dxf");
        // The names' check is kept from one export to the next.
        if (&c == &kGridCases[0]) {
            ASSERT_NO_FATAL_FAILURE(Export({kExportDxf, kDxfNames, kDialogOk, kDialogOk}, dxf, "DXF of " + c.name));
        } else {
            ASSERT_NO_FATAL_FAILURE(Export({kExportDxf, kDialogOk, kDialogOk}, dxf, "DXF of " + c.name));
        }
        ExpectPlaces(ReadBack(py + "import ezdxf\n"
                                   "d=ezdxf.readfile(sys.argv[1])\n"
                                   "pts=[e.dxf.location for e in d.modelspace().query('POINT')]\n"
                                   "assert len(pts)==len(d.modelspace().query('TEXT')), len(pts)\n"
                                   "for t in d.modelspace().query('TEXT'):\n"
                                   "  p=min(pts,key=lambda q:(q.x-t.dxf.insert.x)**2+(q.y-t.dxf.insert.y)**2)\n"
                                   "  print(t.dxf.text,p.y,p.x,p.z)\" " +
                              Quote(dxf)),
                     table, c.name + ": DXF read by ezdxf");

        const fs::path shp = folder / (c.name + "_GIS.shp");
        ASSERT_NO_FATAL_FAILURE(
            Export({kExportShapefiles, kDialogOk}, folder / (c.name + "_GIS.dbf"), "shapefile of " + c.name));
        ExpectPlaces(ReadBack(py + "import shapefile\n"
                                   "r=shapefile.Reader(sys.argv[1])\n"
                                   "for s,rec in zip(r.shapes(),r.records()):\n"
                                   "  print(rec['NAME'],s.points[0][1],s.points[0][0],s.z[0])\" " +
                              Quote(shp)),
                     table, c.name + ": shapefile read by pyshp");
        std::string out;
        ASSERT_EQ(RunCommand(py + "import dbfread\nfor r in dbfread.DBF(sys.argv[1]): print(r['NAME'])\" " +
                                 Quote(folder / (c.name + "_GIS.dbf")),
                             out),
                  0)
            << out;
        EXPECT_EQ(out, "1\n2\n3\n") << c.name << ": the shapefile's table read by dbfread";

        const fs::path xml = folder / (c.name + ".xml");
        ASSERT_NO_FATAL_FAILURE(
            Export({kMenuScrollDown, kMenuScrollDown, kExportLandXml, kDialogOk}, xml, "LandXML of " + c.name));
        ExpectPlaces(ReadBack("xmllint --xpath \"//*[local-name()='CgPoint']\" " + Quote(xml) +
                              " | sed -e 's/<CgPoint[^>]* name=\"\\([^\"]*\\)\"[^>]*>/\\1 /g' -e "
                              "'s/<\\/CgPoint>/\\n/g'"),
                     table, c.name + ": LandXML read by xmllint");
    }
};

}  // namespace

TEST_F(MainRoadWalk, KeyComputeImportExportReopenAndRefuseLetters) {
    const std::string python = Python();
    ASSERT_NO_FATAL_FAILURE(new_project(kProject));

    // Three points keyed in Store Point from the coordinate database.
    ASSERT_NO_FATAL_FAILURE(OpenPointDatabase());
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kKeyIn, "store point"));
    for (const Place& p : kKeyed) ASSERT_NO_FATAL_FAILURE(KeyPoint(p));
    ASSERT_NO_FATAL_FAILURE(tap(kCancel, "mainroad_points"));
    // Closed, the database gives the main menu back, where it was opened.
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kDatabaseClose, "main menu"));

    // An inverse from point 1 to point 2: distance and azimuth on the bar.
    std::string azimuth;
    const std::string distance = InverseText(kKeyed[0], kKeyed[1], azimuth);
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kMenuCalculations, "calculations"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kInverse, "inverse bar"));
    ASSERT_NO_FATAL_FAILURE(type(kKeyed[0].name));
    ASSERT_NO_FATAL_FAILURE(TypeInto(kInverseTo, kKeyed[1].name));
    ASSERT_NO_FATAL_FAILURE(key(XK_Return));
    {
        SCOPED_TRACE("the inverse bar shows \"1-2: " + distance + " " + azimuth + "\" (the degree sign as \\xB0)");
        ASSERT_NO_FATAL_FAILURE(expect_screen("mainroad_inverse", {.detail = &kInverseResult}));
    }
    // The same result in the project's calculation report.
    {
        std::ifstream report(ProjectFolder() / "CogoCalcs.txt", std::ios::binary);
        std::stringstream text;
        text << report.rdbuf();
        EXPECT_NE(text.str().find("Direction: " + azimuth), std::string::npos) << text.str();
        EXPECT_NE(text.str().find("Horiz. dist: " + distance), std::string::npos) << text.str();
    }
    // A calculation's bar closed gives the main menu back too.
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kInverseClose, "inverse closed"));

    // The points of an inverse and of an area tapped on the map; a zoom
    // window seen while dragged.
    ASSERT_NO_FATAL_FAILURE(TapPickedInverse());
    ASSERT_NO_FATAL_FAILURE(TapPickedArea());
    ASSERT_NO_FATAL_FAILURE(WindowZoomSeenWhileDragged());

    // An intersection of two directions stored as the next point.
    const Place crossing = Intersect(kKeyed[0], kDirection1, kKeyed[2], kDirection3);
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kMenuCalculations, "calculations again"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kTraverse, "traverse bar"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kMethodArrow, "methods"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kDirectionDirection, "direction - direction"));
    ASSERT_NO_FATAL_FAILURE(TypeInto(kPoint1, kKeyed[0].name));
    ASSERT_NO_FATAL_FAILURE(TypeInto(kDirection1Field, "45"));
    ASSERT_NO_FATAL_FAILURE(TypeInto(kPoint2, kKeyed[2].name));
    ASSERT_NO_FATAL_FAILURE(TypeInto(kDirection2Field, "315"));
    ASSERT_NO_FATAL_FAILURE(key_and_settle(XK_Return, "solution computed"));
    ASSERT_NO_FATAL_FAILURE(tap(kTraverseStore, "mainroad_intersection"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kStore, "intersection stored"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kTraverseClose, "traverse closed"));

    // An ASCII file in the project folder imported; its name sorts first
    // there.
    {
        std::ofstream out(ProjectFolder() / "00survey.csv", std::ios::binary);
        out << kImportFile;
    }
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kMenuImportExport, "import/export menu"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kImportAscii, "ASCII import"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kBrowse, "file chooser"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kFirstFile, "00survey.csv chosen"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kChooserOk, "file taken"));
    ASSERT_NO_FATAL_FAILURE(tap(kDialogOk, "mainroad_imported"));
    ASSERT_NO_FATAL_FAILURE(key_and_settle(XK_Return, "import told"));

    std::vector<Place> all(std::begin(kKeyed), std::end(kKeyed));
    all.push_back(crossing);
    all.insert(all.end(), std::begin(kImported), std::end(kImported));

    // DXF with the points' names; a shapefile, proposed in the project
    // folder under a name of its own; the ASCII format the program proposes (name,
    // northing, easting, elevation, description; a header line); LandXML, on
    // the menu's last rows.
    ASSERT_NO_FATAL_FAILURE(Export({kExportDxf, kDxfNames, kDialogOk, kDialogOk}, ProjectFolder() / "Road1.dxf", "DXF"));
    ASSERT_NO_FATAL_FAILURE(Export({kExportShapefiles, kDialogOk}, ProjectFolder() / "Road1_GIS.dbf", "shapefile"));
    ASSERT_NO_FATAL_FAILURE(Export({kExportAscii, kDialogOk, kDialogOk}, ProjectFolder() / "Road1.txt", "ASCII"));
    ASSERT_NO_FATAL_FAILURE(Export({kMenuScrollDown, kMenuScrollDown, kExportLandXml, kDialogOk},
                                   ProjectFolder() / "Road1.xml", "LandXML"));

    // Each file read back by a reader of its own, which prints a line
    // "name northing easting elevation" for each point.
    const std::string py = python + " -c \"import sys\n";
    ExpectPlaces(ReadBack(py + "import ezdxf\n"
                               "d=ezdxf.readfile(sys.argv[1])\n"
                               "pts=[e.dxf.location for e in d.modelspace().query('POINT')]\n"
                               "for t in d.modelspace().query('TEXT'):\n"
                               "  p=min(pts,key=lambda q:(q.x-t.dxf.insert.x)**2+(q.y-t.dxf.insert.y)**2)\n"
                               "  print(t.dxf.text,p.y,p.x,p.z)\" " +
                          Quote(ProjectFolder() / "Road1.dxf")),
                 all, "DXF read by ezdxf: each name beside its point");
    ExpectPlaces(ReadBack(py + "import shapefile\n"
                               "r=shapefile.Reader(sys.argv[1])\n"
                               "for s,rec in zip(r.shapes(),r.records()):\n"
                               "  print(rec['NAME'],s.points[0][1],s.points[0][0],s.z[0])\" " +
                          Quote(ProjectFolder() / "Road1_GIS.shp")),
                 all, "shapefile read by pyshp");
    std::string out;
    ASSERT_EQ(RunCommand(py + "import dbfread\nfor r in dbfread.DBF(sys.argv[1]): print(r['NAME'])\" " +
                             Quote(ProjectFolder() / "Road1_GIS.dbf"),
                         out),
              0)
        << out;
    EXPECT_EQ(out, "1\n2\n3\n4\n10\n11\n") << "the shapefile's table read by dbfread";
    ExpectPlaces(ReadBack(py + "import csv\n"
                               "rows=list(csv.reader(open(sys.argv[1])))\n"
                               "assert rows[0][:4]==['Point','Northing','Easting','Elevation'], rows[0]\n"
                               "for r in rows[1:]: print(r[0],r[1],r[2],r[3])\" " +
                          Quote(ProjectFolder() / "Road1.txt")),
                 all, "ASCII file read by python's csv");

    // Outside material lives beside the checkout, never inside it.
    const fs::path schema = kvtest::Material("landxml/schemas/LandXML-1.2.xsd");
    if (fs::exists(schema)) {
        EXPECT_EQ(RunCommand("xmllint --noout --schema " + Quote(schema) + " " + Quote(ProjectFolder() / "Road1.xml"), out),
                  0)
            << out;
    } else {
        kvtest::UncheckedWithout("schema", "the LandXML 1.2 schema is not in " + schema.string() +
                                               ": the export is not validated");
    }
    ExpectPlaces(ReadBack("xmllint --xpath \"//*[local-name()='CgPoint']\" " + Quote(ProjectFolder() / "Road1.xml") +
                          " | sed -e 's/<CgPoint[^>]* name=\"\\([^\"]*\\)\"[^>]*>/\\1 /g' -e 's/<\\/CgPoint>/\\n/g'"),
                 all, "LandXML read by xmllint");

    // Closed over the main menu (asked, as its Exit asks) and started again:
    // the project opened from the start-up project manager has its points.
    ASSERT_NO_FATAL_FAILURE(close_over_main_menu());
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());
    ASSERT_NO_FATAL_FAILURE(restart_program());
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kFirstProject, "project chosen"));
    // Its files are shown before it opens; OK: the map fitted to its points.
    ASSERT_NO_FATAL_FAILURE(tap(kOpen, "mainroad_project_files"));
    ASSERT_NO_FATAL_FAILURE(tap(kDialogOk, "mainroad_reopened_map"));
    ASSERT_NO_FATAL_FAILURE(OpenMenu("menu of the reopened project"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kMenuData, "data menu of the reopened project"));
    ASSERT_NO_FATAL_FAILURE(tap(kPointDatabase, "mainroad_reopened"));

    // Letters in a coordinate: refused with a message naming what the field
    // expects; after it the coordinate database holds the same points.
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kKeyIn, "store point after reopening"));
    ASSERT_NO_FATAL_FAILURE(TypeInto(kNorthing, "51x7"));
    ASSERT_NO_FATAL_FAILURE(tap(kStore, "mainroad_refused"));
    ASSERT_NO_FATAL_FAILURE(key_and_settle(XK_Return, "refusal taken away"));
    ASSERT_NO_FATAL_FAILURE(tap(kCancel, "mainroad_nothing_stored"));

    close_window();
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());

    ASSERT_NO_FATAL_FAILURE(AsciiRoundTripInUsFeet(python));
    ASSERT_NO_FATAL_FAILURE(CalculatorTappedOnTheController());
}

// A UTF-8 file without a byte-order mark, as most are: the chooser's View
// shows its words as they were written, and the import stores them so. A
// description of 40 characters keyed in Store Point stops at the 32 the
// point table holds. The table (read by dbfread), the raw log and every
// export (ASCII by python's csv, DXF by ezdxf, the shapefile by pyshp,
// LandXML by xmllint) carry the texts as the table holds them.
TEST_F(MainRoadWalk, Utf8ImportAndALongDescriptionReachEveryExportAsTheTableHoldsThem) {
    const std::string python = Python();
    ASSERT_NO_FATAL_FAILURE(new_project(kTextProject));
    const fs::path folder = m_projects / kTextProject;
    {
        std::ofstream out(folder / "00street.csv", std::ios::binary);
        out << kStreetFile;
    }
    ASSERT_NO_FATAL_FAILURE(OpenMenu("menu for the UTF-8 import"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kMenuImportExport, "import/export for the UTF-8 file"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kImportAscii, "ASCII import of the UTF-8 file"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kBrowse, "file chooser for the UTF-8 file"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kFirstFile, "00street.csv chosen"));
    ASSERT_NO_FATAL_FAILURE(tap(kChooserView, "mainroad_utf8_viewed"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kViewClose, "view closed"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kChooserOk, "00street.csv taken"));
    ASSERT_NO_FATAL_FAILURE(tap(kDialogOk, "mainroad_utf8_imported"));
    ASSERT_NO_FATAL_FAILURE(key_and_settle(XK_Return, "UTF-8 import told"));

    // Forty characters typed into the description: the field takes 32, and
    // the question whether to make it a feature code shows them.
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kMenuData, "data menu for the long description"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kPointDatabase, "coordinate database for the long description"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kKeyIn, "store point for the long description"));
    ASSERT_NO_FATAL_FAILURE(TypeInto(kDescription, kFortyCharacters));
    ASSERT_NO_FATAL_FAILURE(TypeInto(kNorthing, Fixed(kLongDescPoint.n)));
    ASSERT_NO_FATAL_FAILURE(TypeInto(kEasting, Fixed(kLongDescPoint.e)));
    ASSERT_NO_FATAL_FAILURE(TypeInto(kElevation, Fixed(kLongDescPoint.z)));
    ASSERT_NO_FATAL_FAILURE(tap(kStore, "mainroad_long_description"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kCancel, "no new feature code"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kCancel, "the long description stored"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kDatabaseClose, "main menu after the long description"));

    const std::string cut = std::string(kFortyCharacters).substr(0, 32);
    // name|description, one a line in name order, as each reader prints
    // them (UTF-8).
    const std::string rows =
        std::string(kStreetPoint.name) + "|" + kStreet + "\n" + kLongDescPoint.name + "|" + cut + "\n";
    const std::string py = python + " -c \"import sys\n";
    auto readBack = [](const std::string& command, const std::string& what) {
        std::string out;
        EXPECT_EQ(RunCommand("PYTHONIOENCODING=utf-8 " + command, out), 0) << what << "\n" << out;
        return out;
    };
    EXPECT_EQ(readBack(py + "import dbfread\n"
                            "for r in dbfread.DBF(sys.argv[1], encoding='cp1252'):\n"
                            "  print(r['NAME'].strip() + '|' + r['CODE'].rstrip())\" " +
                           Quote(folder / (std::string(kTextProject) + ".dbf")),
                       "the point table"),
              rows)
        << "the point table read by dbfread";
    {
        std::ifstream raw(folder / (std::string(kTextProject) + ".raw"), std::ios::binary);
        std::stringstream text;
        text << raw.rdbuf();
        EXPECT_NE(text.str().find(",--" + cut + "\n"), std::string::npos) << "the raw log\n" << text.str();
        EXPECT_EQ(text.str().find(kFortyCharacters), std::string::npos) << "the raw log\n" << text.str();
        EXPECT_NE(text.str().find(std::string(",--") + kStreet1252 + "\n"), std::string::npos) << "the raw log\n"
                                                                                               << text.str();
    }

    ASSERT_NO_FATAL_FAILURE(
        Export({kExportDxf, kDxfNames, kDxfDescriptions, kDialogOk, kDialogOk}, folder / "Text1.dxf", "DXF"));
    ASSERT_NO_FATAL_FAILURE(Export({kExportShapefiles, kDialogOk}, folder / "Text1_GIS.dbf", "shapefile"));
    ASSERT_NO_FATAL_FAILURE(Export({kExportAscii, kDialogOk, kDialogOk}, folder / "Text1.txt", "ASCII"));
    ASSERT_NO_FATAL_FAILURE(
        Export({kMenuScrollDown, kMenuScrollDown, kExportLandXml, kDialogOk}, folder / "Text1.xml", "LandXML"));
    EXPECT_EQ(readBack(py + "import csv\n"
                            "rows=list(csv.reader(open(sys.argv[1], encoding='cp1252')))\n"
                            "for r in sorted(rows[1:], key=lambda r: int(r[0])): print(r[0] + '|' + r[4])\" " +
                           Quote(folder / "Text1.txt"),
                       "ASCII"),
              rows)
        << "the ASCII export read by python's csv";
    EXPECT_EQ(readBack(py + "import shapefile\n"
                            "r=shapefile.Reader(sys.argv[1], encoding='cp1252')\n"
                            "for rec in sorted(r.records(), key=lambda x: int(x['NAME'])):\n"
                            "  print(rec['NAME'] + '|' + rec['DESC'])\" " +
                           Quote(folder / "Text1_GIS.shp"),
                       "shapefile"),
              rows)
        << "the shapefile read by pyshp";
    EXPECT_EQ(readBack(py + "import ezdxf\n"
                            "d=ezdxf.readfile(sys.argv[1])\n"
                            "for t in sorted(d.modelspace().query('TEXT'), key=lambda t: (t.dxf.layer, t.dxf.text)):\n"
                            "  print(t.dxf.layer + '|' + t.dxf.text)\" " +
                           Quote(folder / "Text1.dxf"),
                       "DXF"),
              "PNT_DESC|" + cut + "\nPNT_DESC|" + kStreet + "\nPNT_ID|" + kStreetPoint.name + "\nPNT_ID|" +
                  kLongDescPoint.name + "\n")
        << "the DXF read by ezdxf";
    std::string landXml;
    for (int i = 1; i <= 2; ++i) {
        const std::string point = "(//*[local-name()='CgPoint'])[" + std::to_string(i) + "]";
        landXml += readBack("xmllint --xpath \"concat(string(" + point + "/@name),'|',string(" + point + "/@code))\" " +
                                Quote(folder / "Text1.xml"),
                            "LandXML");
    }
    EXPECT_EQ(landXml, rows)
        << "the LandXML read by xmllint";

    ASSERT_NO_FATAL_FAILURE(close_over_main_menu());
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());
}

// A metric project on ETRS89 / UTM zone 32N and a US-feet one on a state
// plane, both found by their registry codes, with points of real size:
// keyed, one edited and one deleted in the coordinate database; every
// export then holds exactly what the table holds. In the first, a point's
// elevation refused and left by a tap is stored as then corrected.
TEST_F(MainRoadWalk, EditedAndDeletedPointsInEveryExportOnRegistrySystems) {
    const std::string python = Python();
    for (const GridCase& c : kGridCases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(GridProject(c, &c == &kGridCases[0]));
        ASSERT_NO_FATAL_FAILURE(KeyEditDelete(c));
        ASSERT_NO_FATAL_FAILURE(ExportsHoldTheTable(c, python));
        const bool refusal = &c == &kGridCases[0];
        if (refusal) ASSERT_NO_FATAL_FAILURE(KeyARefusedElevationLeftByATap(c));
        ASSERT_NO_FATAL_FAILURE(close_over_main_menu());
        ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());
        if (refusal) ExpectTheCorrectedElevationStored(c, python);
        if (c.feet) {
            // The factor typed over the refused ones is the project's, and
            // none of them reached its log.
            std::ifstream raw(m_projects / c.name / (c.name + ".raw"), std::ios::binary);
            std::stringstream text;
            text << raw.rdbuf();
            EXPECT_NE(text.str().find(kRecordedScale), std::string::npos) << text.str();
            for (const char* refused : {"SF55.", "SF10002"})
                EXPECT_EQ(text.str().find(refused), std::string::npos) << refused << "\n" << text.str();
        }
        if (&c != &kGridCases[std::size(kGridCases) - 1]) {
            ASSERT_NO_FATAL_FAILURE(restart_program());
        }
    }
}
