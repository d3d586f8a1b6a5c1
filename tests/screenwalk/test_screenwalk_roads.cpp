// The roads and surfaces walk: the real KVLumoTS under Xvfb at the handheld's
// 640 x 480, driven by real X input through its own menus. A road made in its
// editors (a line, a spiral and a curve, a vertical profile and a template):
// the alignment editor's preview, the profile editor's graph, the template's
// preview, the road list's preview and the map each show it, found as pixels
// of its colour along the path computed here; the job's LandXML file written
// when the road was saved, valid against the LandXML 1.2 schema by xmllint.
// Then four points on a tilted plane imported; their surface built, kept in
// a surface file and opened again as a second surface; volumes to a level
// and against the plane taken after each change of the points (two of them
// raised into a ridge by an import that replaces them) and of the lines (a
// break line drawn across the ridge), each checked against the prisms of the
// triangles computed here. Across an exit and a new start, once after the
// road and once after the surfaces: the road is on the reopened map before
// any road dialog is opened, and the surface shown is shown again. Last, the
// road made again at a UTM-size and at a state-plane-size start, its spiral
// and curve ends in the job file against the arithmetic here.
//
// Steps with a reference picture (tests/data/screenwalk/roads_*.png) are
// compared as in every walk; the taps between them wait until the window
// changed and settled. Regenerate the references:
//         cd build/test && KV_UPDATE_PICTURES=1 ctest -R screenwalk_roads --output-on-failure
// and look at every picture, and at the boxes below on them.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ScreenWalkHarness.h"
#include "TestMaterial.h"

namespace {

using namespace kvwalk;

constexpr const char* kProject = "Roads";

// ---- The ground: a kite whose points lie on the plane z = 100 + (E - 2000)
// / 10, then two of them raised into a ridge. Names, northing, easting,
// elevation (metres).
struct Place {
    const char* name;
    double n, e, z;
};
const Place kPlane[] = {{"1", 1000, 2000, 100}, {"2", 1000, 2100, 110}, {"3", 980, 2050, 105}, {"4", 1020, 2050, 105}};
const Place kRidge[] = {{"3", 980, 2050, 115}, {"4", 1020, 2050, 115}};
constexpr double kLevel = 95.0;

std::string Csv(std::initializer_list<Place> places)
{
    std::string out;
    char line[96];
    for (const Place& p : places) {
        std::snprintf(line, sizeof line, "%s,%.3f,%.3f,%.3f,GND\r\n", p.name, p.n, p.e, p.z);
        out += line;
    }
    return out;
}

// The volume above a level, or above the plane, of a surface made of
// triangles (each by its corners): for each the plan area times the mean of
// the heights above at its corners, exact for a plane below.
struct Corner {
    double n, e, z;
};
double PlaneAt(double e) { return 100.0 + (e - 2000.0) / 10.0; }
double Prisms(const std::vector<std::array<Corner, 3>>& triangles, const std::function<double(const Corner&)>& below)
{
    double v = 0;
    for (const auto& t : triangles) {
        const double area =
            std::fabs((t[1].e - t[0].e) * (t[2].n - t[0].n) - (t[2].e - t[0].e) * (t[1].n - t[0].n)) / 2.0;
        v += area * ((t[0].z - below(t[0])) + (t[1].z - below(t[1])) + (t[2].z - below(t[2]))) / 3.0;
    }
    return v;
}

// ---- The road: from (E 2000, N 900) due east a line of 50, a spiral of 30
// into a radius of 100 turning right, a curve of 40 at that radius.
constexpr double kRoadE = 2000, kRoadN = 900;
struct Element {
    double length, radiusFrom, radiusTo;  // 0: straight
};
const Element kRoad[] = {{50, 0, 0}, {30, 0, 100}, {40, 100, 100}};

// Points along the road every metre (easting, northing), walked with the
// curvature of each element: a clothoid's grows with its length.
std::vector<std::pair<double, double>> RoadPath()
{
    std::vector<std::pair<double, double>> out{{kRoadE, kRoadN}};
    double e = kRoadE, n = kRoadN, az = std::numbers::pi / 2;
    constexpr double step = 0.001;
    for (const Element& el : kRoad) {
        const int steps = static_cast<int>(std::lround(el.length / step));
        for (int i = 0; i < steps; ++i) {
            const double l = (i + 0.5) * step;
            const double k0 = el.radiusFrom > 0 ? 1 / el.radiusFrom : 0, k1 = el.radiusTo > 0 ? 1 / el.radiusTo : 0;
            az += (k0 + (k1 - k0) * l / el.length) * step;  // turning right: the azimuth grows
            e += std::sin(az) * step;
            n += std::cos(az) * step;
            if ((i + 1) % 1000 == 0)
                out.push_back({e, n});
        }
    }
    return out;
}

// The same road moved to grid coordinates of real size: a UTM-size start in
// metres and a state-plane-size start (the size of US survey feet grids).
// A coordinate in the millions resolves only about 1e-9, which is where a
// search with a fixed tiny tolerance never settles.
struct FarRoad {
    const char* name;
    double n, e;
};
const FarRoad kFarRoads[] = {{"UTM", 6000900.0, 502000.0}, {"SPC", 2000900.0, 6002000.0}};

// The ends of the spiral and the curve, worked here along the road (the
// path's walk, to a micrometre), relative to the road's start.
std::pair<double, double> EndAlong(double length)
{
    double e = 0, n = 0, az = std::numbers::pi / 2, done = 0;
    constexpr double step = 0.0005;
    for (const Element& el : kRoad) {
        const int steps = static_cast<int>(std::lround(el.length / step));
        for (int i = 0; i < steps && done < length - 1e-9; ++i, done += step) {
            const double l = (i + 0.5) * step;
            const double k0 = el.radiusFrom > 0 ? 1 / el.radiusFrom : 0, k1 = el.radiusTo > 0 ? 1 / el.radiusTo : 0;
            const double k = k0 + (k1 - k0) * l / el.length;
            // Midpoint rule on the heading: second order in the step.
            const double mid = az + k * step / 2;
            e += std::sin(mid) * step;
            n += std::cos(mid) * step;
            az += k * step;
        }
    }
    return {e, n};
}

// The coordinates of the End of the element of a kind (in file order, the
// first of that kind) of an alignment in a LandXML text: "northing easting".
bool ElementEnd(const std::string& xml, const std::string& alignment, const std::string& kind, double* n, double* e)
{
    const size_t a = xml.find("<Alignment name=\"" + alignment + "\"");
    if (a == std::string::npos)
        return false;
    const size_t at = xml.find("<" + kind + " ", a);
    const size_t close = xml.find("</Alignment>", a);
    if (at == std::string::npos || at > close)
        return false;
    const size_t end = xml.find("<End>", at);
    if (end == std::string::npos || end > close)
        return false;
    return std::sscanf(xml.c_str() + end + 5, "%lf %lf", n, e) == 2;
}

// The profile: PVIs at station 0, 100.00; 60, 103.00 with a 40 parabola; 120,
// 101.00.
double ProfileAt(double s)
{
    const double g1 = 3.0 / 60.0, g2 = -2.0 / 60.0, bvc = 40.0, len = 40.0;
    if (s <= bvc)
        return 100.0 + g1 * s;
    if (s >= bvc + len)
        return 103.0 + g2 * (s - 60.0);
    const double x = s - bvc;
    return 100.0 + g1 * bvc + g1 * x + (g2 - g1) / (2 * len) * x * x;
}

// ---- Pixels.
// The colours the road is drawn in, as the screen shows them: a line's
// smoothed edge pixels lie between its colour and the background's.
using Colour = std::function<bool(uint32_t)>;
int Red(uint32_t p) { return int((p >> 16) & 0xff); }
int Green(uint32_t p) { return int((p >> 8) & 0xff); }
int Blue(uint32_t p) { return int(p & 0xff); }
const Colour kBlue = [](uint32_t p) { return Blue(p) >= 150 && Red(p) <= 120 && Green(p) <= 120; };
const Colour kDarkBlue = [](uint32_t p) {
    return Blue(p) <= 200 && Blue(p) >= Red(p) + 40 && Blue(p) >= Green(p) + 40;
};
const Colour kRed = [](uint32_t p) { return Red(p) >= 150 && Green(p) <= 120 && Blue(p) <= 120; };
const Colour kBlack = [](uint32_t p) { return Red(p) <= 90 && Green(p) <= 90 && Blue(p) <= 90; };
// A shown surface's faces: anything clearly coloured (neither grey nor
// the map's white or black).
const Colour kSurfaceFace = [](uint32_t p) {
    const int hi = std::max({Red(p), Green(p), Blue(p)}), lo = std::min({Red(p), Green(p), Blue(p)});
    return hi - lo >= 60 && !(Blue(p) >= 150 && Red(p) <= 120 && Green(p) <= 120);
};

// Pixels of a colour inside a box, left out those inside any of the boxes
// to skip.
std::vector<std::pair<int, int>> PixelsOf(const kv::draw::Image& image, const Box& area, const Colour& colour,
                                          std::initializer_list<Box> skip = {})
{
    std::vector<std::pair<int, int>> out;
    for (int y = area.y; y < area.y + area.h && y < image.height; ++y)
        for (int x = area.x; x < area.x + area.w && x < image.width; ++x) {
            bool skipped = false;
            for (const Box& s : skip)
                skipped = skipped || (x >= s.x && x < s.x + s.w && y >= s.y && y < s.y + s.h);
            if (!skipped && colour(image.at(x, y) & 0xffffff))
                out.push_back({x, y});
        }
    return out;
}

// Every point of the path (world units) lies on a pixel of the colour found,
// once the path's extent is laid on the extent of the pixels: with one scale
// for both axes where the view keeps proportions (uniform), y up. Returns the
// points missed.
int MissedAlong(const std::vector<std::pair<int, int>>& pixels, const std::vector<std::pair<double, double>>& path,
                bool uniform, std::string& why, const std::vector<std::pair<double, double>>* checked = nullptr)
{
    if (pixels.size() < 20) {
        why = "only " + std::to_string(pixels.size()) + " pixels of the road's colour";
        return static_cast<int>(path.size());
    }
    int x0 = 1 << 30, x1 = -1, y0 = 1 << 30, y1 = -1;
    for (const auto& [x, y] : pixels) {
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    double e0 = 1e300, e1 = -1e300, n0 = 1e300, n1 = -1e300;
    for (const auto& [e, n] : path) {
        e0 = std::min(e0, e), e1 = std::max(e1, e), n0 = std::min(n0, n), n1 = std::max(n1, n);
    }
    double sx = (x1 - x0) / (e1 - e0), sy = (y1 - y0) / (n1 - n0);
    if (uniform) {
        // The line's own width makes the pixels' extent a little larger.
        if (std::fabs(sx - sy) > 0.08 * std::max(sx, sy)) {
            char text[160];
            std::snprintf(text, sizeof text, "the road's pixels span %d x %d, out of proportion with the road",
                          x1 - x0, y1 - y0);
            why = text;
            return static_cast<int>(path.size());
        }
        sx = sy = (sx + sy) / 2;
    }
    std::vector<std::vector<bool>> on(static_cast<size_t>(x1 - x0 + 1), std::vector<bool>(y1 - y0 + 1, false));
    for (const auto& [x, y] : pixels)
        on[static_cast<size_t>(x - x0)][static_cast<size_t>(y - y0)] = true;
    int missed = 0;
    for (const auto& [e, n] : checked ? *checked : path) {
        const int px = x0 + static_cast<int>(std::lround((e - e0) * sx));
        const int py = y1 - static_cast<int>(std::lround((n - n0) * sy));
        bool hit = false;
        for (int dx = -3; dx <= 3 && !hit; ++dx)
            for (int dy = -3; dy <= 3 && !hit; ++dy) {
                const int qx = px + dx - x0, qy = py + dy - y0;
                hit = qx >= 0 && qy >= 0 && qx <= x1 - x0 && qy <= y1 - y0 && on[size_t(qx)][size_t(qy)];
            }
        if (!hit) {
            ++missed;
            char text[96];
            std::snprintf(text, sizeof text, " (%.1f, %.1f) at pixel %d,%d", e, n, px, py);
            why += text;
        }
    }
    return missed;
}

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// ---- Where things are on the screen, read off the reference pictures.
// The main window's menu button; the main menu's entries.
constexpr Box kMenuButton{1, 385, 114, 68};
constexpr Box kMenuSurvey{4, 263, 316, 68};
constexpr Box kMenuRoads{323, 121, 313, 68};
constexpr Box kMenuData{323, 192, 313, 68};
constexpr Box kMenuImportExport{323, 263, 313, 68};
constexpr Box kMenuMap{1, 414, 318, 64};
// Import/Export: ASCII and LandXML.
constexpr Box kImportAscii{4, 43, 310, 70};
// The ASCII import: the file button, "Replace points of the same name",
// Import; the file chooser's rows and Open.
constexpr Box kBrowse{412, 56, 60, 36};
constexpr Box kReplace{8, 302, 28, 28};
constexpr Box kDialogOk{1, 414, 318, 64};
constexpr Box kFirstFile{324, 70, 236, 26};
constexpr Box kSecondFile{324, 97, 236, 26};
constexpr Box kChooserOk{1, 414, 210, 64};
// Data: Surfaces. The surface sets: the two surfaces' boxes, Volume, Cancel.
constexpr Box kSurfaces{82, 228, 474, 68};
constexpr Box kPointDatabaseBox{55, 71, 26, 26};
constexpr Box kPlaneBox{55, 127, 26, 26};
constexpr Box kPointDatabaseName{86, 70, 200, 28};
constexpr Box kVolume{108, 414, 104, 64};
constexpr Box kSurfaceOpen{214, 414, 104, 64};
constexpr Box kSurfaceExport{426, 414, 104, 64};
// The file chooser's folder above the one it starts in.
constexpr Box kParentFolder{160, 208, 140, 28};
constexpr Box kChooserName{190, 382, 448, 30};
constexpr Box kSetsCancel{532, 414, 106, 64};
// The volume dialog.
constexpr Box kVolumeElevation{350, 132, 276, 36};
constexpr Box kToSurface{14, 185, 28, 28};
constexpr Box kToElevation{14, 135, 28, 28};
constexpr Box kCompute{1, 414, 318, 64};
constexpr Box kVolumeCancel{320, 414, 318, 64};
// Survey: Draw; the draw bar's next point and Close.
constexpr Box kDraw{4, 121, 316, 68};
constexpr Box kDrawNext{446, 390, 190, 40};
constexpr Box kDrawClose{160, 434, 156, 44};

// The project manager after a new start: the project's row and Open.
constexpr Box kFirstProject{2, 136, 348, 28};
constexpr Box kOpenProject{1, 414, 158, 64};

// The road list: New, Map, Close; its preview.
constexpr Box kRoadNew{432, 104, 188, 64};
constexpr Box kRoadMap{432, 234, 188, 64};
constexpr Box kRoadListClose{432, 299, 188, 64};
constexpr Box kRoadListPreview{0, 230, 425, 248};
// The road settings: the start's northing and easting, the alignment,
// New profile and New template, OK.
constexpr Box kStartNorthing{148, 88, 180, 30};
constexpr Box kStartEasting{148, 124, 180, 30};
constexpr Box kAlignment{336, 48, 140, 66};
constexpr Box kNewProfile{400, 238, 76, 32};
constexpr Box kNewTemplate{400, 282, 76, 32};
constexpr Box kSettingsOk{1, 414, 210, 64};
// The alignment editor: Add and its menu, the preview toggle and its
// picture, OK.
constexpr Box kAdd{1, 351, 156, 62};
constexpr Box kAddLine{2, 328, 198, 28};
constexpr Box kAddCurve{2, 358, 198, 28};
constexpr Box kAddSpiral{2, 388, 198, 28};
constexpr Box kPreviewToggle{160, 414, 158, 64};
constexpr Box kEditorPreview{1, 222, 478, 188};
constexpr Box kEditorOk{1, 414, 158, 64};
// The element editors' value cells and OK.
constexpr Box kLineDirection{201, 162, 432, 28};
constexpr Box kLineLength{201, 192, 432, 28};
constexpr Box kSpiralRadiusEnd{301, 102, 324, 28};
constexpr Box kSpiralLength{301, 132, 324, 28};
constexpr Box kCurveLength{301, 130, 324, 34};
constexpr Box kCurveRadius{301, 166, 324, 34};
constexpr Box kElementOk{1, 414, 318, 64};
// The job's first save: the notice and the file chooser's Save.
constexpr Box kNoticeOk{1, 414, 636, 64};
constexpr Box kSave{1, 414, 318, 64};
// The profile editor: Add and its menu, the grid's cells, the graph, OK.
constexpr Box kProfileAdd{1, 42, 210, 62};
constexpr Box kAddPvi{2, 108, 158, 28};
constexpr Box kAddParabola{2, 138, 158, 28};
constexpr int kStationX = 156, kElevationX = 283, kLengthX = 482, kFirstRowY = 154, kRowStep = 30;
constexpr Box kProfileGraph{2, 264, 636, 148};
constexpr Box kDialogCheck{1, 414, 158, 64};
// The template editor: Zones and Add zone, the width and slope cells,
// Preview and its picture.
constexpr Box kZones{160, 414, 158, 64};
constexpr Box kAddZone{161, 171, 190, 28};
constexpr Box kZoneWidth{167, 162, 112, 28};
constexpr Box kZoneSlope{408, 162, 112, 28};
constexpr Box kTemplatePreview{2, 318, 636, 94};
constexpr Box kTemplatePreviewToggle{320, 414, 158, 64};
// The main window's map and its Fit.
constexpr Box kMap{0, 97, 535, 285};
constexpr Box kFit{182, 0, 90, 95};
constexpr Box kMapScaleBar{400, 335, 135, 47};
constexpr Box kMapNorth{500, 100, 35, 50};

class RoadsWalk : public ScreenWalk {
protected:
    fs::path ProjectFolder() const { return m_projects / kProject; }

    void OpenMenu(const std::string& step) { ASSERT_NO_FATAL_FAILURE(tap_and_settle(kMenuButton, step)); }

    // Replaces what a field holds with text.
    void Retype(const Box& field, const std::string& text)
    {
        click(field);
        ASSERT_NO_FATAL_FAILURE(key(XK_End));
        for (int i = 0; i < 16; ++i)
            ASSERT_NO_FATAL_FAILURE(key(XK_BackSpace));
        ASSERT_NO_FATAL_FAILURE(type(text));
    }

    // Import/Export, Import ASCII, the file in the chooser's row, and the
    // import with or without replacing points of the same name; back on the
    // main menu once the count is told.
    void ImportAscii(const Box& row, bool replace, const std::string& what)
    {
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kMenuImportExport, "import/export for " + what));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kImportAscii, "ASCII import of " + what));
        if (replace) {
            ASSERT_NO_FATAL_FAILURE(tap_and_settle(kReplace, "replace points of the same name"));
        }
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kBrowse, "file chooser for " + what));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(row, what + " chosen"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kChooserOk, what + " taken"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kDialogOk, what + " imported"));
        ASSERT_NO_FATAL_FAILURE(key_and_settle(XK_Return, what + " told"));
    }

    // Taps a grid cell and types over what it holds (a first tap selects
    // the cell, a second edits it).
    void EditCell(const Box& cell, const std::string& text, const std::string& what)
    {
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(cell, what + " cell chosen"));
        ASSERT_NO_FATAL_FAILURE(Retype(cell, text));
        ASSERT_NO_FATAL_FAILURE(key_and_settle(XK_Return, what + " " + text));
    }
    // An empty cell of a grid: one tap chooses it and what is typed goes
    // in; taken in turn with what follows, nothing is awaited.
    void EditValue(const Box& cell, const std::string& text)
    {
        click(cell);
        ASSERT_NO_FATAL_FAILURE(type(text));
        ASSERT_NO_FATAL_FAILURE(key(XK_Return));
    }
    // A value cell of an element editor: a tap opens it for editing.
    void EditElementValue(const Box& cell, const std::string& text, const std::string& what)
    {
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(cell, what + " open for editing"));
        ASSERT_NO_FATAL_FAILURE(type(text));
        ASSERT_NO_FATAL_FAILURE(key_and_settle(XK_Return, what + " " + text));
    }

    // Pixels of the colours in a box of the window as it is now.
    std::vector<std::pair<int, int>> Shown(const Box& area, std::initializer_list<Colour> colours,
                                           std::initializer_list<Box> skip = {})
    {
        const kv::draw::OwnedImage shot = screenshot();
        std::vector<std::pair<int, int>> all;
        for (const Colour& c : colours) {
            const auto some = PixelsOf(shot.view(), area, c, skip);
            all.insert(all.end(), some.begin(), some.end());
        }
        return all;
    }
    void ExpectAlong(const Box& area, std::initializer_list<Colour> colours,
                     const std::vector<std::pair<double, double>>& path, bool uniform, const std::string& what,
                     std::initializer_list<Box> skip = {}, const std::vector<std::pair<double, double>>* checked = nullptr)
    {
        // A step's picture can match while a thin line is still being
        // drawn (it is a small part of the window), so the line is waited
        // for, not taken from the first screenshot.
        std::string why;
        int missed = 0;
        for (const auto deadline = Clock::now() + kStepTimeout;;) {
            missed = MissedAlong(Shown(area, colours, skip), path, uniform, why, checked);
            if (missed == 0 || Clock::now() >= deadline)
                break;
            std::this_thread::sleep_for(kPoll);
        }
        EXPECT_EQ(missed, 0) << what << ":" << why;
    }

    // The report of the last volume taken, as the program adds it to the
    // project's calculation history: its cut.
    double LastCut()
    {
        std::ifstream in(ProjectFolder() / "CogoCalcs.txt", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string all = text.str();
        const size_t at = all.rfind("Cut: ");
        EXPECT_NE(at, std::string::npos) << all;
        return at == std::string::npos ? -1.0 : std::atof(all.c_str() + at + 5);
    }

    // From the main menu: Data, Surfaces, Volume; the volume to the level
    // and, when asked, against the plane, each computed and its report
    // taken away; back on the main menu. The cuts as reported.
    void Volumes(const std::string& what, double* level, double* plane)
    {
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kMenuData, "data for " + what));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kSurfaces, "surfaces for " + what));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kVolume, "volume for " + what));
        // The dialog keeps its level from one showing to the next.
        click(kToElevation);
        if (!m_levelTyped) {
            ASSERT_NO_FATAL_FAILURE(Retype(kVolumeElevation, "95"));
            m_levelTyped = true;
        }
        ASSERT_NO_FATAL_FAILURE(Compute(what + " to the level", level));
        if (plane) {
            click(kToSurface);
            ASSERT_NO_FATAL_FAILURE(Compute(what + " against the plane", plane));
        }
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kVolumeCancel, "volume closed after " + what));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kSetsCancel, "surfaces closed after " + what));
    }
    void Compute(const std::string& what, double* cut)
    {
        const size_t before = HistorySize();
        click(kCompute);
        ASSERT_NO_FATAL_FAILURE(WaitForHistory(before));
        ASSERT_NO_FATAL_FAILURE(key_and_settle(XK_Return, "report of " + what + " read"));
        *cut = LastCut();
    }
    bool m_levelTyped = false;

    // Exit through the desktop's close, start the program again on the same
    // folders and open the project from the project manager: the window
    // shows the step's picture once the project is open.
    void ExitAndReopen(const std::string& step)
    {
        close_window();
        ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());
        ASSERT_NO_FATAL_FAILURE(restart_program());
        // The project manager, settled.
        ASSERT_NO_FATAL_FAILURE(settle_after(kv::draw::OwnedImage(), "project manager for " + step));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kFirstProject, "project chosen for " + step));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kOpenProject, "project files for " + step));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kDialogOk, step));
    }

    // A road from the road list, as the first one was made: its name, its
    // start, a line, a spiral and a curve in the alignment editor, saved.
    void NewRoad(const FarRoad& at)
    {
        const std::string name = at.name;
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kRoadNew, "name of the road " + name));
        ASSERT_NO_FATAL_FAILURE(type(name));
        ASSERT_NO_FATAL_FAILURE(key_and_settle(XK_Return, "settings of the road " + name));
        click(kStartNorthing);
        ASSERT_NO_FATAL_FAILURE(type(Fixed3(at.n)));
        click(kStartEasting);
        ASSERT_NO_FATAL_FAILURE(type(Fixed3(at.e)));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kAlignment, "alignment editor of " + name));
        ASSERT_NO_FATAL_FAILURE(AddElements(name));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kEditorOk, "alignment of " + name + " kept"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kSettingsOk, "road list with " + name));
    }
    static std::string Fixed3(double v)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", v);
        return text;
    }
    // The line, the spiral and the curve of the road through their editors.
    void AddElements(const std::string& road)
    {
        const struct {
            Box entry;
            const char* what;
            std::vector<std::pair<Box, const char*>> values;
        } elements[] = {
            {kAddLine, "line", {{kLineDirection, "90"}, {kLineLength, "50"}}},
            {kAddSpiral, "spiral", {{kSpiralRadiusEnd, "100"}, {kSpiralLength, "30"}}},
            {kAddCurve, "curve", {{kCurveLength, "40"}, {kCurveRadius, "100"}}},
        };
        for (const auto& el : elements) {
            const std::string what = std::string(el.what) + " of " + road;
            ASSERT_NO_FATAL_FAILURE(tap_and_settle(kAdd, "add menu for the " + what));
            ASSERT_NO_FATAL_FAILURE(tap_and_settle(el.entry, what + " editor"));
            for (const auto& [cell, value] : el.values)
                ASSERT_NO_FATAL_FAILURE(EditElementValue(cell, value, what));
            ASSERT_NO_FATAL_FAILURE(tap_and_settle(kElementOk, what + " added"));
        }
    }

    size_t HistorySize()
    {
        std::error_code ec;
        const auto size = fs::file_size(ProjectFolder() / "CogoCalcs.txt", ec);
        return ec ? 0 : static_cast<size_t>(size);
    }
    void WaitForHistory(size_t before)
    {
        const auto deadline = Clock::now() + kStepTimeout;
        while (HistorySize() <= before) {
            ASSERT_NO_FATAL_FAILURE(expect_running("volume report"));
            if (Clock::now() >= deadline) {
                fail_step("volume", "no volume report added to CogoCalcs.txt", screenshot());
                return;
            }
            std::this_thread::sleep_for(kPoll);
        }
    }
};

}  // namespace

TEST_F(RoadsWalk, SurfacesFollowTheirPointsAndLinesAndTheRoadIsDrawn)
{
    const NewProjectSteps steps{"roads_start", "roads_new_project", "roads_ask_occupied", "roads_main_window"};
    ASSERT_NO_FATAL_FAILURE(new_project(kProject, steps));
    // In the project's folder, where the import's chooser opens, named to
    // come first there.
    {
        std::ofstream(ProjectFolder() / "00a_plane.csv", std::ios::binary)
            << Csv({kPlane[0], kPlane[1], kPlane[2], kPlane[3]});
        std::ofstream(ProjectFolder() / "00b_ridge.csv", std::ios::binary) << Csv({kRidge[0], kRidge[1]});
    }

    // ---- A road: line, spiral and curve, from the road list.
    const std::vector<std::pair<double, double>> road = RoadPath();
    ASSERT_NO_FATAL_FAILURE(OpenMenu("menu for the roads"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kMenuRoads, "road list"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kRoadNew, "name of the new road"));
    ASSERT_NO_FATAL_FAILURE(type("CL"));
    ASSERT_NO_FATAL_FAILURE(key_and_settle(XK_Return, "road settings"));
    click(kStartNorthing);
    ASSERT_NO_FATAL_FAILURE(type("900"));
    click(kStartEasting);
    ASSERT_NO_FATAL_FAILURE(type("2000"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kAlignment, "alignment editor"));
    ASSERT_NO_FATAL_FAILURE(AddElements("CL"));
    // The editor's preview: the road, its selected curve in red.
    ASSERT_NO_FATAL_FAILURE(tap(kPreviewToggle, "roads_alignment_editor"));
    ExpectAlong(kEditorPreview, {kBlue, kRed}, road, true, "the alignment editor's preview");
    // Off again: the editor keeps it for the roads made later.
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kPreviewToggle, "the alignment editor's preview off"));
    // The first save asks for the job's file.
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kEditorOk, "no job file yet"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kNoticeOk, "job file chooser"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kSave, "job file written"));
    ASSERT_NO_FATAL_FAILURE(expect_file(ProjectFolder() / "Roads.xml"));

    // The profile: two grades joined by a parabola.
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kNewProfile, "name of the new profile"));
    ASSERT_NO_FATAL_FAILURE(key_and_settle(XK_Return, "profile editor"));
    const struct {
        Box entry;
        const char* station;
        const char* elevation;
        const char* length;
    } pvis[] = {{kAddPvi, "0", "100", nullptr}, {kAddParabola, "60", "103", "40"}, {kAddPvi, "120", "101", nullptr}};
    int row = 0;
    for (const auto& v : pvis) {
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kProfileAdd, "add menu of the profile"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(v.entry, "profile element added"));
        const int y = kFirstRowY + kRowStep * row++;
        ASSERT_NO_FATAL_FAILURE(EditValue({kStationX - 20, y - 10, 40, 20}, v.station));
        ASSERT_NO_FATAL_FAILURE(EditValue({kElevationX - 20, y - 10, 40, 20}, v.elevation));
        if (v.length) {
            ASSERT_NO_FATAL_FAILURE(EditValue({kLengthX - 20, y - 10, 40, 20}, v.length));
        }
    }
    ASSERT_NO_FATAL_FAILURE(expect_screen("roads_profile"));
    // The graph's axes run along its lowest station and elevation; the mark
    // of the station asked for covers the profile's end.
    std::vector<std::pair<double, double>> profile, checked;
    for (double st = 0; st <= 120.0; st += 0.5)
        profile.push_back({st, ProfileAt(st)});
    for (double st = 0; st <= 115.0; st += 5.0)
        checked.push_back({st, ProfileAt(st)});
    ExpectAlong(kProfileGraph, {kBlue}, profile, false, "the profile graph", {}, &checked);
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kDialogCheck, "profile kept"));

    // The template: a left lane 3.5 wide at -2 %.
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kNewTemplate, "name of the new template"));
    ASSERT_NO_FATAL_FAILURE(key_and_settle(XK_Return, "template editor"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kZones, "zone menu"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kAddZone, "zone added"));
    ASSERT_NO_FATAL_FAILURE(EditCell(kZoneWidth, "3.5", "zone width"));
    ASSERT_NO_FATAL_FAILURE(EditCell(kZoneSlope, "-2", "zone slope"));
    ASSERT_NO_FATAL_FAILURE(tap(kTemplatePreviewToggle, "roads_template"));
    // The lane: a line from the centre line out to the left, falling
    // outwards; the mark of the chosen zone stands on its outer end.
    {
        const auto lane = Shown(kTemplatePreview, {kDarkBlue});
        const auto centre = Shown(kTemplatePreview, {kBlack});
        ASSERT_FALSE(lane.empty()) << "no lane in the template preview";
        ASSERT_FALSE(centre.empty()) << "no centre line in the template preview";
        int left = 1 << 30, right = -1, yLeft = 0, yRight = 0;
        for (const auto& [x, y] : lane) {
            if (x < left)
                left = x, yLeft = y;
            if (x > right)
                right = x, yRight = y;
        }
        const int centreX = centre.front().first;
        EXPECT_NEAR(right, centreX, 3) << "the lane starts at the centre line";
        EXPECT_LT(left, kTemplatePreview.x + kTemplatePreview.w / 8) << "the lane reaches out to the left";
        EXPECT_GE(yLeft, yRight) << "the lane falls outwards";
        std::set<int> columns;
        for (const auto& p : lane)
            columns.insert(p.first);
        EXPECT_GE(static_cast<int>(columns.size()), (right - left) * 3 / 4) << "the lane is drawn whole";
    }
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kDialogCheck, "template kept"));

    // The road list's preview, then the map framed with Fit.
    ASSERT_NO_FATAL_FAILURE(tap(kSettingsOk, "roads_list"));
    ExpectAlong(kRoadListPreview, {kBlue}, road, true, "the road list's preview");
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kRoadListClose, "road list closed"));
    // The map up before Fit: a tap where the menu still stands goes with it.
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kMenuMap, "the map for Fit"));
    ASSERT_NO_FATAL_FAILURE(tap(kFit, "roads_map"));
    ExpectAlong(kMap, {kBlack}, road, true, "the map", {kMapScaleBar, kMapNorth});

    // The job's file as saved with the road: valid LandXML 1.2.
    const fs::path schema = kvtest::Material("landxml/schemas/LandXML-1.2.xsd");
    if (fs::exists(schema)) {
        std::string out;
        EXPECT_EQ(RunCommand("xmllint --noout --schema " + Quote(schema) + " " + Quote(ProjectFolder() / "Roads.xml"),
                             out),
                  0)
            << out;
    } else {
        kvtest::UncheckedWithout("schema", "the LandXML 1.2 schema is not in " + schema.string() +
                                               ": the job file is not validated");
    }

    // ---- Across an exit and a new start: the road is on the map as soon
    // as the project is open again, before any road dialog is opened.
    ASSERT_NO_FATAL_FAILURE(ExitAndReopen("roads_reopened"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kFit, "the reopened map framed"));
    ExpectAlong(kMap, {kBlack}, road, true, "the map after a new start", {kMapScaleBar, kMapNorth});

    // The plane's points; their surface built, kept in a surface file and
    // opened again from it as a second surface.
    ASSERT_NO_FATAL_FAILURE(OpenMenu("menu for the import"));
    ASSERT_NO_FATAL_FAILURE(ImportAscii(kFirstFile, false, "00a_plane.csv"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kMenuData, "data for the surfaces"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kSurfaces, "surface sets"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kPointDatabaseBox, "the points' surface built"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kPointDatabaseName, "the points' surface chosen"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kSurfaceExport, "name in the surface file"));
    ASSERT_NO_FATAL_FAILURE(type("Plane"));
    ASSERT_NO_FATAL_FAILURE(key_and_settle(XK_Return, "surface file chooser"));
    // The chooser starts in the project's folder; the file goes to the data
    // folder above it, where the surface files are opened from.
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kParentFolder, "data folder chosen"));
    ASSERT_NO_FATAL_FAILURE(Retype(kChooserName, "plane.dmb"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kSave, "surface file written"));
    ASSERT_NO_FATAL_FAILURE(expect_file(m_projects / "plane.dmb"));
    ASSERT_NO_FATAL_FAILURE(key_and_settle(XK_Return, "surface file told"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kSurfaceOpen, "surface file to open"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kFirstFile, "plane.dmb chosen"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kChooserOk, "plane.dmb opened"));
    // Both shown; the points' surface switched on again last is the one the
    // volumes take first.
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kPlaneBox, "the plane shown"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kPointDatabaseBox, "the points' surface off"));
    ASSERT_NO_FATAL_FAILURE(tap(kPointDatabaseBox, "roads_surfaces", {.detail = &kPointDatabaseBox}));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kSetsCancel, "surface sets closed"));

    // The kite's two triangles as the points give them (split along 3-4),
    // and as a break line from 1 to 2 splits them.
    auto corner = [](const Place& p) { return Corner{p.n, p.e, p.z}; };
    auto plain = [&](const Place* q) {
        return std::vector<std::array<Corner, 3>>{{corner(q[0]), corner(q[2]), corner(q[3])},
                                                  {corner(q[1]), corner(q[2]), corner(q[3])}};
    };
    auto broken = [&](const Place* q) {
        return std::vector<std::array<Corner, 3>>{{corner(q[0]), corner(q[2]), corner(q[1])},
                                                  {corner(q[0]), corner(q[1]), corner(q[3])}};
    };
    const auto toLevel = [](const Corner&) { return kLevel; };
    const auto toPlane = [](const Corner& c) { return PlaneAt(c.e); };
    const Place ridge[] = {kPlane[0], kPlane[1], kRidge[0], kRidge[1]};
    const struct {
        const char* what;
        std::function<void()> change;
        double level, plane;  // the cuts expected
    } changes[] = {
        {"the plane", [] {}, Prisms(plain(kPlane), toLevel), 0.0},
        {"the points 3 and 4 raised by an import that replaces them",
         [&] { ImportAscii(kSecondFile, true, "00b_ridge.csv"); }, Prisms(plain(ridge), toLevel),
         Prisms(plain(ridge), toPlane)},
        {"a break line drawn from 1 to 2",
         [&] {
             ASSERT_NO_FATAL_FAILURE(tap_and_settle(kMenuSurvey, "survey"));
             ASSERT_NO_FATAL_FAILURE(tap_and_settle(kDraw, "draw bar"));
             ASSERT_NO_FATAL_FAILURE(type("1"));
             click(kDrawNext);
             ASSERT_NO_FATAL_FAILURE(type("2"));
             ASSERT_NO_FATAL_FAILURE(key_and_settle(XK_Return, "1 joined to 2"));
             ASSERT_NO_FATAL_FAILURE(tap_and_settle(kDrawClose, "draw bar closed"));
         },
         Prisms(broken(ridge), toLevel), Prisms(broken(ridge), toPlane)},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(c.change());
        double level = 0, plane = 0;
        ASSERT_NO_FATAL_FAILURE(Volumes(c.what, &level, c.plane > 0 ? &plane : nullptr));
        EXPECT_NEAR(level, c.level, 0.06) << "to the level " << kLevel;
        if (c.plane > 0) {
            EXPECT_NEAR(plane, c.plane, 0.06) << "against the plane";
        }
    }

    // ---- The surface shown across a new start: on the map framed after
    // it as before.
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kMenuMap, "the map for the surfaces"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kFit, "the map with the surfaces framed"));
    const auto surfaceBefore = Shown(kMap, {kSurfaceFace}, {kMapScaleBar, kMapNorth});
    ASSERT_GT(surfaceBefore.size(), 200u) << "the ticked surface is not on the map";
    ASSERT_NO_FATAL_FAILURE(ExitAndReopen("roads_reopened_surfaces"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kFit, "the map with the surfaces framed again"));
    const auto surfaceAfter = Shown(kMap, {kSurfaceFace}, {kMapScaleBar, kMapNorth});
    // Shown again (the shading of overlapping faces may differ a little).
    EXPECT_GT(surfaceAfter.size(), surfaceBefore.size() * 9 / 10) << "the ticked surface after a new start";

    // ---- The road again at grid coordinates of real size, made through the
    // same editors: the program's spiral and curve ends against the
    // arithmetic here. (The two lie thousands of kilometres from this job's
    // own ground, whose first point fixed the map's drawing origin: their
    // drawing is not compared.)
    ASSERT_NO_FATAL_FAILURE(OpenMenu("menu for the far roads"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kMenuRoads, "road list for the far roads"));
    for (const FarRoad& far : kFarRoads) {
        SCOPED_TRACE(far.name);
        ASSERT_NO_FATAL_FAILURE(NewRoad(far));
    }
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kRoadListClose, "road list closed after the far roads"));
    const std::string job = ReadFile(ProjectFolder() / "Roads.xml");
    const auto [spiralE, spiralN] = EndAlong(80.0);
    const auto [curveE, curveN] = EndAlong(120.0);
    for (const FarRoad& far : kFarRoads) {
        SCOPED_TRACE(far.name);
        double n = 0, e = 0;
        ASSERT_TRUE(ElementEnd(job, far.name, "Spiral", &n, &e)) << job;
        EXPECT_NEAR(n, far.n + spiralN, 0.001);
        EXPECT_NEAR(e, far.e + spiralE, 0.001);
        ASSERT_TRUE(ElementEnd(job, far.name, "Curve", &n, &e)) << job;
        EXPECT_NEAR(n, far.n + curveN, 0.001);
        EXPECT_NEAR(e, far.e + curveE, 0.001);
    }
    if (fs::exists(schema)) {
        std::string out;
        EXPECT_EQ(RunCommand("xmllint --noout --schema " + Quote(schema) + " " + Quote(ProjectFolder() / "Roads.xml"),
                             out),
                  0)
            << out;
    }
}
