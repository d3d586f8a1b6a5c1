// Background pictures placed by world files: where the corners land, the
// raster the map shows, the job's unit, and the loads that must fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "../core/ExchangeProject.h"
#include "../points/Readers.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/BackGndMgrDlg.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"
#include "draw/CDC.h"
#include "draw/Canvas.h"
#include "draw/Image.h"
#include "app/project/CgPointsKV.h"
#include "nvgraphics/GraphicsDatabase.h"
#include "ui/CLoadStr.h"

using kvtest::ExchangeProject;
using kvtest::W;
namespace fs = std::filesystem;

namespace {

fs::path Image(const char* name) { return fs::path(KV_TEST_DATA_DIR) / "mapview" / "images" / name; }

// The map of 80 x 60 pixels around a world position (job units) at that many
// units a pixel, painted through the map's own drawing path; rows from the
// top.
std::vector<COLORREF> Paint(NDCView& map, double east, double north, double perPixel)
{
    constexpr int kWidth = 80, kHeight = 60;
    const NDCModel& model = CgPointsKV::DrawingModel();
    const float cx = static_cast<float>(east - model.GetOriginX()), cy = static_cast<float>(north - model.GetOriginY());
    map.SetSurfaceSize(CSize(kWidth, kHeight));
    map.SetCamera(cx, cy, 500, cx, cy, 0, static_cast<float>(kWidth * perPixel), static_cast<float>(kHeight * perPixel));
    kv::draw::OwnedImage image(kWidth, kHeight);
    auto canvas = kv::draw::make_cairo_canvas(image.view());
    CDC dc;
    dc.SetTarget({canvas, {0, 0}, std::nullopt});
    map.RenderTo(dc, CSize(kWidth, kHeight));
    canvas->flush();
    map.SetSurfaceSize(CSize(0, 0));
    std::vector<COLORREF> pixels;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            pixels.push_back(canvas->get_pixel(x, y));
    return pixels;
}

struct BackgroundImages : ::testing::Test {
    ExchangeProject project;
    CBackGndMgrDlg manager;
    void SetUp() override { ASSERT_TRUE(project.opened); }
    // The picture copied beside a world file of its own.
    CString Place(const char* picture, const char* as, const std::string& world)
    {
        const fs::path to = project.dir / as;
        fs::copy_file(Image(picture), to, fs::copy_options::overwrite_existing);
        if (!world.empty()) {
            fs::path w = to;
            w.replace_extension(to.extension() == ".jpg" ? ".jgw" : ".tfw");
            std::ofstream(w) << world;
        }
        return W(to);
    }
    // Adds the picture expecting the message box with text id (0: none).
    void Add(const CString& path, const CString& conf, UINT message)
    {
        CString shown;
        if (message) {
            project.session().on<CPrompt>([&](kv::ui::test::WindowDriver& p) {
                shown = p.text(IDC_PROMPT_MESSAGE);
                p.click(IDCANCEL);
            });
        }
        manager.AddImageFile(path, path.Right(3), conf);
        EXPECT_EQ(project.session().pending_handlers(), 0u);
        if (message) {
            EXPECT_EQ(shown, CString(CLoadStr(message)));
        }
    }
    RecTree* Picture(int n)
    {
        for (const auto& r : manager.Layers())
            if (r->kind == CBackGndMgrDlg::LayerKindImage && n-- == 0)
                return r.get();
        return nullptr;
    }
    nvgraphics::GraphicsDatabase& db() { return *CgPointsKV::DrawingModel().GetDatabase(); }
};

}  // namespace

TEST(WorldFiles, NameAndNumbers)
{
    EXPECT_EQ(CBackGndMgrDlg::WorldFileName(L"/a/site.jpg"), CString(L"/a/site.jgw"));
    EXPECT_EQ(CBackGndMgrDlg::WorldFileName(L"/a/site.tif"), CString(L"/a/site.tfw"));
    EXPECT_EQ(CBackGndMgrDlg::WorldFileName(L"/a/site.png"), CString(L"/a/site."));
    const fs::path dir = fs::temp_directory_path() / ("kv_world_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "ok.tfw") << "0.5\r\n0.0\n0.0\n-0.5\n  1000.25\n2000.75\n";
    std::ofstream(dir / "short.tfw") << "0.5\n0\n0\n-0.5\n1000\n";
    std::ofstream(dir / "words.tfw") << "0.5\n0\n0\nminus\n1000\n2000\n";
    WorldFile w;
    bool opened = false;
    ASSERT_TRUE(CBackGndMgrDlg::ReadWorldFile(W(dir / "ok.tfw"), w, &opened));
    EXPECT_DOUBLE_EQ(w.a, 0.5);
    EXPECT_DOUBLE_EQ(w.e, -0.5);
    EXPECT_DOUBLE_EQ(w.c, 1000.25);
    EXPECT_DOUBLE_EQ(w.f, 2000.75);
    EXPECT_FALSE(CBackGndMgrDlg::ReadWorldFile(W(dir / "short.tfw"), w, &opened));
    EXPECT_TRUE(opened);
    EXPECT_FALSE(CBackGndMgrDlg::ReadWorldFile(W(dir / "words.tfw"), w, &opened));
    EXPECT_FALSE(CBackGndMgrDlg::ReadWorldFile(W(dir / "none.tfw"), w, &opened));
    EXPECT_FALSE(opened);
    fs::remove_all(dir);
}

TEST_F(BackgroundImages, NorthUpPictureCornersRasterAndShell)
{
    const CString path = Place("grid4x3.tif", "site.tif", "2\n0\n0\n-2\n5000\n7000\n");
    Add(path, CString(), 0);
    RecTree* r = Picture(0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->width, 4);
    EXPECT_EQ(r->height, 3);
    // c, f are the outer upper-left corner; the far corner is W and H whole
    // pixels away.
    EXPECT_DOUBLE_EQ(r->upperLeft.easting, 5000);
    EXPECT_DOUBLE_EQ(r->upperLeft.northing, 7000);
    EXPECT_DOUBLE_EQ(r->lowerRight.easting, 5008);
    EXPECT_DOUBLE_EQ(r->lowerRight.northing, 6994);
    EXPECT_EQ(r->label, CString(L"site.tif"));
    EXPECT_EQ(r->visible, 1);
    EXPECT_EQ(r->percent, 100);
    // Rows from the top: the first row is the picture's top row.
    ASSERT_EQ(r->pixels.size(), 4u * 3u * 3u);
    EXPECT_EQ(r->pixels[0], 0);
    EXPECT_EQ(r->pixels[3], 60);
    EXPECT_EQ(r->pixels[4], 0);
    EXPECT_EQ(r->pixels[2 * 12 + 1], 200);  // row 2 (bottom): green 200
    // The shell in its own segment with the picture as texture.
    const nvgraphics::Key shell = db().KeyByPath("?project/model/orthophoto/" + r->shellName);
    ASSERT_NE(shell, nvgraphics::kNoKey);
    const auto g = db().GeometryOf(shell);
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].points.size(), 4u);
    ASSERT_NE(db().FindTexture(r->textureName), nullptr);
    EXPECT_EQ(db().FindTexture(r->textureName)->width, 4);
    // Its extents, world coordinates.
    BackgroundExtents e;
    manager.GetExtents(e);
    ASSERT_EQ(e.valid, 1);
    EXPECT_NEAR(e.minEast, 5000, 1e-3);
    EXPECT_NEAR(e.maxEast, 5008, 1e-3);
    EXPECT_NEAR(e.minNorth, 6994, 1e-3);
    EXPECT_NEAR(e.maxNorth, 7000, 1e-3);
    EXPECT_EQ(manager.GetLayerConf(0), CString(L"1,100"));

    // A second picture by the surveyor is refused; a restore brings it.
    const CString second = Place("quads16x8.jpg", "aerial.jpg", "1\n0\n0\n-1\n5100\n7100\n");
    Add(second, CString(), 15011);
    EXPECT_EQ(manager.CountImageLayers(), 1);
    Add(second, L"0,40", 0);
    ASSERT_EQ(manager.CountImageLayers(), 2);
    EXPECT_EQ(Picture(1)->visible, 0);
    EXPECT_EQ(Picture(1)->percent, 40);
    EXPECT_EQ(manager.GetLayerConf(1), CString(L"0,40"));
    // Removing one picture leaves the other's raster.
    const std::string firstTexture = r->textureName;
    manager.RemoveImageLayer(Picture(1));
    EXPECT_EQ(manager.CountImageLayers(), 1);
    EXPECT_NE(db().FindTexture(firstTexture), nullptr);
    manager.RemoveImageLayer(Picture(0));
    EXPECT_EQ(db().FindTexture(firstTexture), nullptr);
    EXPECT_EQ(db().KeyByPath("?project/model/orthophoto/" + firstTexture), nvgraphics::kNoKey);
}

TEST_F(BackgroundImages, RotatedWorldFileGivesAParallelogram)
{
    // 30 degrees: a = cos, d = -sin... in metres per pixel of 0.5.
    const double s = 0.5, c30 = std::cos(M_PI / 6), s30 = std::sin(M_PI / 6);
    char world[256];
    std::snprintf(world, sizeof world, "%.12f\n%.12f\n%.12f\n%.12f\n1000\n2000\n", s * c30, -s * s30, -s * s30,
                  -s * c30);
    Add(Place("grid4x3.tif", "rot.tif", world), CString(), 0);
    RecTree* r = Picture(0);
    ASSERT_NE(r, nullptr);
    EXPECT_DOUBLE_EQ(r->upperLeft.easting, 1000);
    EXPECT_DOUBLE_EQ(r->upperLeft.northing, 2000);
    EXPECT_NEAR(r->lowerRight.easting, 1000 + 4 * s * c30 - 3 * s * s30, 1e-9);
    EXPECT_NEAR(r->lowerRight.northing, 2000 - 4 * s * s30 - 3 * s * c30, 1e-9);
    // gdalinfo takes c, f as the centre of the first pixel: its upper-left
    // corner lies half a pixel up and left of ours, (c - (a + b) / 2, f -
    // (d + e) / 2).
    if (kvtest::has_program("gdalinfo")) {
        const std::string info = kvtest::shell("gdalinfo " + kvtest::quoted((project.dir / "rot.tif").string()));
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.3f", 1000 - (s * c30 - s * s30) / 2);
        EXPECT_NE(info.find(expected), std::string::npos) << info;
    }
}

TEST_F(BackgroundImages, UsSurveyFootJob)
{
    CSurveyUtility* units = project.app().GetSurveyUtility();
    ASSERT_NE(units, nullptr);
    const int before = units->GetLengthUnit(0);
    units->SetLengthUnit(0, UNIT_US_FOOT);
    Add(Place("grid4x3.tif", "ft.tif", "250\n0\n0\n-250\n1000\n2000\n"), CString(), 0);
    units->SetLengthUnit(0, before);
    RecTree* r = Picture(0);
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(r->upperLeft.easting, 1000 * 3937.0 / 1200.0, 1e-9);  // 3280.8333...
    EXPECT_NEAR(r->lowerRight.easting, 2000 * 3937.0 / 1200.0, 1e-9);
}

TEST_F(BackgroundImages, LoadsThatFailLeaveNothing)
{
    struct Case {
        const char* picture;
        const char* as;
        const char* world;
        UINT message;
    };
    const Case cases[] = {
        {"grid4x3.tif", "noworld.tif", "", 15014},
        {"grid4x3.tif", "short.tif", "1\n0\n0\n-1\n", 15013},
        {"cut_late.jpg", "cut.jpg", "1\n0\n0\n-1\n0\n0\n", 15016},
        {"cut.tif", "cut.tif", "1\n0\n0\n-1\n0\n0\n", 15016},
        {"huge.tif", "huge.tif", "1\n0\n0\n-1\n0\n0\n", 15021},
    };
    for (const Case& c : cases) {
        Add(Place(c.picture, c.as, c.world), CString(), c.message);
        EXPECT_EQ(manager.CountImageLayers(), 0) << c.as;
    }
}

TEST_F(BackgroundImages, TheMapShowsThePictureUpright)
{
    // 4 x 3 pixels of 10 m: the picture from (0, 30) to (40, 0).
    Add(Place("grid4x3.tif", "up.tif", "10\n0\n0\n-10\n0\n30\n"), CString(), 0);
    ASSERT_EQ(manager.CountImageLayers(), 1);
    NDCView* map = project.app().GetNDCView();
    ASSERT_NE(map, nullptr);
    constexpr int kWidth = 80;
    const std::vector<COLORREF> pixels = Paint(*map, 20, 15, 0.5);
    // Pixel (column, row from the top) of the picture: (60 column, 100 row, 200).
    struct Case {
        int x, y, column, row;
    };
    const Case cases[] = {{10, 10, 0, 0}, {70, 10, 3, 0}, {10, 50, 0, 2}, {70, 50, 3, 2}};
    for (const Case& c : cases) {
        const COLORREF p = pixels[c.y * kWidth + c.x];
        EXPECT_NEAR(GetRValue(p), 60 * c.column, 2) << c.x << "," << c.y;
        EXPECT_NEAR(GetGValue(p), 100 * c.row, 2) << c.x << "," << c.y;
        EXPECT_NEAR(GetBValue(p), 200, 2) << c.x << "," << c.y;
    }
    kv::draw::release_font_caches();
}

// The backgrounds of one project leave the map with it, painted through the
// map's own drawing path: after an open of the next project that fails (the
// empty document, which rebuilds no map) and after one that succeeds, even
// when the next project's drawing has a layer of the same name.
TEST(ProjectBackgrounds, TheNextProjectsMapShowsNoneOfThePreviousOnes)
{
    ExchangeProject project("Empty");
    ASSERT_TRUE(project.opened);
    // "Site" remembers a picture of 4 x 3 pixels of 10 m, from (0, 30) to
    // (40, 0), and a red wall from (100, 200) to (140, 230); "Other" a green
    // wall of the same layer from (300, 200) to (340, 230).
    const auto drawing = [](int colour, int east) {
        const std::string e0 = std::to_string(east), e1 = std::to_string(east + 40);
        return "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nWALLS\n70\n0\n62\n" + std::to_string(colour) +
               "\n0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nWALLS\n10\n" + e0 +
               "\n20\n200\n30\n0\n11\n" + e1 + "\n21\n230\n31\n0\n0\nENDSEC\n0\nEOF\n";
    };
    const fs::path site = project.data / "Site", other = project.data / "Other";
    fs::create_directories(site);
    fs::create_directories(other);
    fs::copy_file(Image("grid4x3.tif"), site / "up.tif");
    kvtest::write_bytes(site / "up.tfw", "10\n0\n0\n-10\n0\n30\n");
    kvtest::write_bytes(site / "walls.dxf", drawing(1, 100));
    kvtest::write_bytes(site / "Site.ini", "[VERSION]\nVersionNumber=1\n[FILES]\nRAW=Site.raw\nRAWEncrypt=3\n"
                                           "[LAYERS]\nFile00=Database\nConf00=\nFile01=up.tif\nConf01=1,100\n"
                                           "File02=walls.dxf\nConf02=1\n");
    kvtest::write_bytes(other / "walls.dxf", drawing(3, 300));
    kvtest::write_bytes(other / "Other.ini", "[VERSION]\nVersionNumber=1\n[FILES]\nRAW=Other.raw\nRAWEncrypt=3\n"
                                             "[LAYERS]\nFile00=Database\nConf00=\nFile01=walls.dxf\nConf01=1\n");
    // The project files dialog answered with button; 1 when the project opened.
    const auto open = [&](const fs::path& dir, int button) {
        project.session().on<CProjFilesDlg>([button](kv::ui::test::WindowDriver& d) { d.click(button); });
        const int opened = project.app().OpenProject(W(dir));
        project.session().pump();
        return opened;
    };
    NDCView* map = project.app().GetNDCView();
    ASSERT_NE(map, nullptr);
    // 2 m a pixel.
    const auto paint = [&](double east, double north) { return Paint(*map, east, north, 2); };
    // Pixels of the picture (blue 200, red and green in steps of 60 and 100),
    // of a red line and of a green one.
    const auto count = [](const std::vector<COLORREF>& pixels, bool (*is)(int r, int g, int b)) {
        return std::count_if(pixels.begin(), pixels.end(),
                             [is](COLORREF p) { return is(GetRValue(p), GetGValue(p), GetBValue(p)); });
    };
    const auto picture = [](int r, int g, int b) { return std::abs(b - 200) <= 2 && r % 60 <= 2 && g % 100 <= 2; };
    const auto red = [](int r, int g, int b) { return r > 200 && g < 80 && b < 80; };
    const auto green = [](int r, int g, int b) { return g > 200 && r < 80 && b < 80; };

    ASSERT_EQ(open(site, IDOK), 1);
    // The picture covers 20 x 15 pixels.
    EXPECT_GT(count(paint(20, 15), picture), 200) << "the first project's picture is not on its map";
    EXPECT_GT(count(paint(120, 215), red), 10) << "the first project's drawing is not on its map";

    EXPECT_EQ(open(other, IDCANCEL), 0);
    EXPECT_EQ(count(paint(20, 15), picture), 0) << "the closed project's picture stayed on the map";
    EXPECT_EQ(count(paint(120, 215), red), 0) << "the closed project's drawing stayed on the map";

    ASSERT_EQ(open(site, IDOK), 1);
    ASSERT_GT(count(paint(20, 15), picture), 200) << "the picture did not come back with its project";
    ASSERT_EQ(open(other, IDOK), 1);
    EXPECT_EQ(project.app().GetBackGndMgrDlg()->CountImageLayers(), 0);
    EXPECT_EQ(count(paint(20, 15), picture), 0) << "the previous project's picture stayed on the map";
    EXPECT_EQ(count(paint(120, 215), red), 0) << "the previous project's drawing stayed on the map";
    EXPECT_GT(count(paint(320, 215), green), 10) << "the project's own drawing is not on its map";
    kv::draw::release_font_caches();
}
