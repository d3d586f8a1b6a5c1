// The drawing model's image markers in fourteen classes, bitmap symbols,
// sketches and sketch markers.
#include <algorithm>
#include <array>
#include <cwchar>
#include <string>

#include "app/core/KestrovaApp.h"
#include "app/mapview/DPStore.h"
#include "app/mapview/MapColours.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"
#include "compute/crds.h"
#include "draw/CDC.h"
#include "draw/GdiObjects.h"
#include "model/CgPoint.h"
#include "model/PointType.h"
#include "ui/CHiDpi.h"

namespace {

// Stands for a coordinate or elevation without a value. It is compared with ==, so it must be
// passed on unchanged. An elevation that still holds it is turned into 0 before drawing, or the
// mark would land 99,999,999 units below the map.
constexpr double kUnset = -99999999.0;
constexpr int kMarkerClasses = 14;

// Gives null when the running application is not a CKestrovaApp, so callers test the result before
// using it.
CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

// The last bitmap of each marker class, kept for the run: a tool marks many
// points with one image.
struct ClassImage {
    int bitmapId = 0;
    // Empty means that no image is loaded, even when bitmapId is already set.
    std::vector<std::uint8_t> rgb;
    int width = 0, height = 0;
};
// The array is built at the first call and shared by all NDCModel objects. Callers get a
// reference, so what they store is still there for the next mark.
std::array<ClassImage, kMarkerClasses>& ClassImages()
{
    static std::array<ClassImage, kMarkerClasses> images;
    return images;
}

}  // namespace

// Returns red, green and blue bytes for each pixel, row by row from y = 0, with no padding between
// rows. A 16 by 16 bitmap gives 768 bytes, and the pixel at x = 2, y = 1 starts at (1 * 16 + 2) *
// 3 = 54. On failure the vector is empty and both sizes stay 0, because they are set only at the
// end.
std::vector<std::uint8_t> NDCModel::BitmapToRGB(int bitmapId, int& width, int& height)
{
    width = height = 0;
    CKestrovaApp* app = App();
    HBITMAP handle = app ? app->LoadBitmapNV(static_cast<UINT>(bitmapId)) : nullptr;
    if (!handle)
        return {};
    // The CBitmap takes over the handle and deletes it when it goes out of scope, on the early
    // return below too.
    CBitmap bitmap;
    bitmap.Attach(handle);
    BITMAP info{};
    if (!bitmap.GetBitmap(&info) || info.bmWidth <= 0 || info.bmHeight <= 0)
        return {};
    // The cast comes before the multiplications, so the byte count is worked out in size_t and not
    // in int.
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(info.bmWidth) * info.bmHeight * 3);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(&bitmap);
    // The map's foreground colour drawn on the map's background would hide
    // the symbol: such pixels take the background colour.
    const COLORREF foreground = MapColour(app->GetMapForeground());
    const COLORREF background = MapColour(app->GetMapBackground());
    std::size_t at = 0;
    for (int y = 0; y < info.bmHeight; ++y)
        for (int x = 0; x < info.bmWidth; ++x) {
            COLORREF c = dc.GetPixel(x, y);
            if (c == foreground)
                c = background;
            rgb[at++] = GetRValue(c);
            rgb[at++] = GetGValue(c);
            rgb[at++] = GetBValue(c);
        }
    // GDI does not delete a bitmap that is still selected into a device context, so the old one
    // goes back in before dc and bitmap are destroyed.
    dc.SelectObject(old);
    width = info.bmWidth;
    height = info.bmHeight;
    return rgb;
}

// Draws on a copy, so the caller's point keeps its map coordinates and its unset elevation. Pass
// shift 1 for map coordinates and another value for a point already shifted to the model.
nvgraphics::Key NDCModel::InsertImage(const Pnt& point, const std::vector<std::uint8_t>& rgb, int width, int height,
                                      int shift)
{
    if (!m_db)
        return nvgraphics::kNoKey;
    Pnt p = point;
    if (p.elevation == kUnset)
        p.elevation = 0.0;
    // Shifting is done in doubles, before the casts to float: near 500000 neighbouring floats are
    // about 0.03 apart.
    if (shift == 1)
        ShiftPntToModel(p);
    return m_db->InsertImage(static_cast<float>(p.easting), static_cast<float>(p.northing),
                             static_cast<float>(p.elevation), "rgb", width, height, rgb);
}

// Loads each bitmap once and then draws it from m_imageCache. A bitmap that fails to load is not
// stored, so the next call tries it again, and neither text nor image is drawn for the point.
nvgraphics::Key NDCModel::InsertSymbolPnt(const Pnt& point, int bitmapId, int shift)
{
    auto found = m_imageCache.find(bitmapId);
    if (found == m_imageCache.end()) {
        Symbol symbol;
        symbol.rgb = BitmapToRGB(bitmapId, symbol.width, symbol.height);
        if (symbol.rgb.empty())
            return nvgraphics::kNoKey;
        found = m_imageCache.emplace(bitmapId, std::move(symbol)).first;
    }
    Pnt p = point;
    if (p.elevation == kUnset)
        p.elevation = 0.0;
    if (shift == 1)
        ShiftPntToModel(p);
    // The leading spaces move the text to the right, clear of the symbol drawn at the same
    // position.
    const CString id = point.GetIdTxt();
    if (!id.IsEmpty() && m_db)
        m_db->InsertText(static_cast<float>(p.easting), static_cast<float>(p.northing), static_cast<float>(p.elevation),
                         ("    " + id.ToUtf8()).c_str());
    // The point was shifted above, so shift 0 keeps InsertImage from shifting it a second time.
    return InsertImage(p, found->second.rgb, found->second.width, found->second.height, 0);
}

nvgraphics::Key NDCModel::InsertSymbolPoint(CgPoint* point, int bitmapId, int shift)
{
    if (!point)
        return nvgraphics::kNoKey;
    return InsertSymbolPnt(Pnt(point->getEasting(), point->getNorthing(), point->getElevation()), bitmapId, shift);
}

nvgraphics::Key NDCModel::InsertSymbolXYZ(double x, double y, double z, int bitmapId, int shift)
{
    return InsertSymbolPnt(Pnt(x, y, z), bitmapId, shift);
}

// Reports only what InsertSymbolPnt has already loaded. For any other bitmap both sizes are 0, and
// nothing is loaded here.
void NDCModel::GetSymbolSize(int bitmapId, int& width, int& height) const
{
    const auto found = m_imageCache.find(bitmapId);
    width = found == m_imageCache.end() ? 0 : found->second.width;
    height = found == m_imageCache.end() ? 0 : found->second.height;
}

// Marks go into a segment per class and, inside it, one per bitmap: class 3 with bitmap 501 draws
// in markers/3/501. Classes run from 0 to 13. Unlike an unset elevation, an unset easting or
// northing has no usable replacement, so such a point is refused.
nvgraphics::Key NDCModel::InsertImageMarker(const Pnt& point, int bitmapId, int markerClass, int label,
                                            const CString& title, int shift)
{
    if (markerClass < 0 || markerClass >= kMarkerClasses || point.easting == kUnset || point.northing == kUnset)
        return nvgraphics::kNoKey;
    ClassImage& cached = ClassImages()[static_cast<std::size_t>(markerClass)];
    // One image is kept per class. If class 3 changes from bitmap 501 to 502, the pixels of 501
    // are dropped, and going back to 501 loads them again. Without the reset the new id would be
    // drawn with the old image.
    if (cached.bitmapId != bitmapId && !cached.rgb.empty())
        cached = ClassImage{};
    cached.bitmapId = bitmapId;
    if (cached.rgb.empty())
        cached.rgb = BitmapToRGB(bitmapId, cached.width, cached.height);
    if (OpenWorkarea("markers/" + std::to_string(markerClass)) == nvgraphics::kNoKey)
        return nvgraphics::kNoKey;
    m_db->SetSelectability("everything=off");
    nvgraphics::Key key = nvgraphics::kNoKey;
    if (m_db->OpenSegment(std::to_string(bitmapId)) != nvgraphics::kNoKey) {
        // A bitmap that cannot be loaded leaves the class cache empty (the
        // next call tries again); the point is still marked, with the work
        // area's marker symbol, so the surveyor sees what the tool took.
        key = cached.rgb.empty() ? InsertMarker(point.easting, point.northing, point.elevation == kUnset ? 0.0 : point.elevation, shift)
                                 : InsertImage(point, cached.rgb, cached.width, cached.height, shift);
        // InsertImage shifts a copy of its own, so the texts need the same elevation and shift
        // worked out here to stand beside the mark.
        Pnt at = point;
        if (at.elevation == kUnset)
            at.elevation = 0.0;
        if (shift == 1)
            ShiftPntToModel(at);
        const float x = static_cast<float>(at.easting), y = static_cast<float>(at.northing),
                    z = static_cast<float>(at.elevation);
        if (label == 1)
            m_db->InsertText(x, y, z, "    " + point.GetIdTxt().ToUtf8());
        if (!title.IsEmpty()) {
            m_db->SetVisibility("text=on");
            // The title has its own segment so that its alignment does not reach the label text,
            // which sits in the bitmap's segment.
            if (m_db->OpenSegment("title") != nvgraphics::kNoKey) {
                m_db->SetTextAlignment("<^");
                m_db->InsertText(x, y, z, "  " + title.ToUtf8());
                m_db->CloseSegment();
            }
        }
        m_db->CloseSegment();
    }
    // The newest class's marks are drawn over the other classes'.
    m_db->BringToFront(m_db->OpenKey());
    CloseWorkarea();
    return key;
}

// The point's name becomes the id text, which InsertImageMarker writes beside the mark when label
// is 1.
nvgraphics::Key NDCModel::InsertPointTypeMarker(const PointType* point, int bitmapId, int markerClass, int label,
                                                const CString& title, int shift)
{
    if (!point)
        return nvgraphics::kNoKey;
    Pnt p(point->getEasting(), point->getNorthing(), kUnset);
    if (point->getElevation() != kUnset)
        p.elevation = point->getElevation();
    p.SetIdTxt(point->getName());
    return InsertImageMarker(p, bitmapId, markerClass, label, title, shift);
}

// A negative class clears the marks of all classes, and a class of 14 or more does nothing. The
// cached class images stay, so marking again needs no reload.
void NDCModel::ClearMarkers(int markerClass)
{
    if (markerClass >= kMarkerClasses)
        return;
    const std::string path = markerClass < 0 ? "markers" : "markers/" + std::to_string(markerClass);
    if (OpenWorkarea(path) == nvgraphics::kNoKey)
        return;
    DPFlushContents(".", "everything");
    CloseWorkarea();
}

// Empties the named sketch, opening its work area first, and returns the segment's key. That key
// can be handed to InsertSketchMarker to draw into the sketch.
nvgraphics::Key NDCModel::ResetSketch(const CString& name)
{
    if (name.IsEmpty() || OpenWorkarea("sketch/" + name.ToUtf8()) == nvgraphics::kNoKey)
        return nvgraphics::kNoKey;
    const nvgraphics::Key key = m_db->OpenKey();
    DPFlushContents(".", "everything");
    CloseWorkarea();
    return key;
}

void NDCModel::DeleteSketch(const CString& name)
{
    if (OpenWorkarea("sketch") == nvgraphics::kNoKey)
        return;
    // Taken while the segment is open, because the search for a single sketch runs after the work
    // area is closed.
    const nvgraphics::Key sketches = m_db->OpenKey();
    if (name == L"*") {
        DPFlushContents(".", "everything");
        CloseWorkarea();
        return;
    }
    CloseWorkarea();
    const std::string wanted = name.ToUtf8();
    for (nvgraphics::Key child : m_db->Subsegments(sketches))
        if (m_db->NameOf(child) == wanted)
            DPDeleteByKey(child);
}

// Draws a marker of the given size and, when step is positive, a second one on the same point that
// is smaller by step, in the contrast colour. Size 10 and step 4 give 10 and 6, or 15 and 9 on a
// desktop. The point must be in map coordinates, since it is always shifted. The returned key is
// that of the first marker.
nvgraphics::Key NDCModel::InsertSketchMarker(nvgraphics::Key key, const Pnt& point, int colour, const CString& symbol,
                                             double size, double step, int contrastColour)
{
    double s = size, c = size - step;
    CKestrovaApp* app = App();
    if (app && app->IsDesktop()) {
        s *= 1.5;
        c *= 1.5;
    } else {
        // Scaling 1000 and dividing gives the factor to three decimals even if AppScaleY works in
        // whole numbers: a result of 1500 means 1.5.
        const double scale = AppScaleY(1000) / 1000.0;
        s *= scale;
        c *= scale;
    }
    if (!m_db || key == nvgraphics::kNoKey || !crds_xyDefined(&point))
        return nvgraphics::kNoKey;
    Pnt p = point;
    if (p.elevation == kUnset)
        p.elevation = 0.0;
    ShiftPntToModel(p);
    if (!m_db->OpenSegmentByKey(key))
        return nvgraphics::kNoKey;
    nvgraphics::Key marker = nvgraphics::kNoKey;
    if (m_db->OpenSegment("") != nvgraphics::kNoKey) {
        m_db->SetMarkerSymbol(symbol.IsEmpty() ? "(*)" : symbol.ToUtf8());
        // Each marker gets its own segment, so its size, colour and callback do not affect the
        // other one. A step larger than the size would make the inner size negative, so it is held
        // at 0, as is a negative colour index.
        auto draw = [&](double markerSize, int markerColour, const char* callback) {
            if (m_db->OpenSegment("") == nvgraphics::kNoKey)
                return nvgraphics::kNoKey;
            m_db->SetMarkerSize(std::max(0.0, markerSize));
            m_db->SetColourByIndex("geometry", std::max(0, markerColour));
            const nvgraphics::Key k = m_db->InsertMarker(static_cast<float>(p.easting), static_cast<float>(p.northing),
                                                         static_cast<float>(p.elevation));
            m_db->SetCallback(callback);
            m_db->CloseSegment();
            return k;
        };
        marker = draw(s, colour, "draw dc marker = sketch_marker");
        // The contrast marker comes second, so that it follows the larger one in drawing order.
        if (step > 0)
            draw(c, contrastColour, "draw dc marker = sketch_marker_contrast");
        m_db->CloseSegment();
    }
    m_db->CloseSegment();
    return marker;
}

nvgraphics::Key NDCModel::InsertSketchMarkerCg(nvgraphics::Key key, CgPoint* point, int colour,
                                               const CString& symbol, double size, double step, int contrastColour)
{
    if (!point)
        return nvgraphics::kNoKey;
    return InsertSketchMarker(key, Pnt(point->getEasting(), point->getNorthing(), point->getElevation()), colour,
                              symbol, size, step, contrastColour);
}
