// The map view's selection set and the look-up from picked graphics to the
// job objects behind them.
#include <algorithm>
#include <cmath>

#include "app/mainframe/MenuPopup.h"
#include "app/mapview/NDCView.h"
#include "app/mapview/NDCViewFrames.h"
#include "app/project/CgPointKV.h"
#include "app/project/CgPointsKV.h"
#include "app/project/DXFCollectionKV.h"
#include "framework/CWnd.h"
#include "model/CgPoints.h"
#include "model/HeaderElements.h"
#include "model/Object.h"

namespace {

// At most this many objects are offered for one tap.
constexpr std::size_t kMaxCandidates = 10;

Object* AsObject(void* p) { return static_cast<Object*>(p); }

}  // namespace

bool NDCView::AddToSelection(const nvgraphics::Selected& item)
{
    if (IsSelected(item.item))
        return false;
    m_selection.push_back(item);
    return true;
}

bool NDCView::IsSelected(nvgraphics::Key key) const
{
    return std::any_of(m_selection.begin(), m_selection.end(),
                       [key](const nvgraphics::Selected& s) { return s.item == key; });
}

void NDCView::EmitDeSelectAllMessage()
{
    m_selection.clear();
    ++m_deselectAllCount;
}

void NDCView::SetSelectionHighlight(float red, float green, float blue, float weight, float markerSize)
{
    m_highlight[0] = red;
    m_highlight[1] = green;
    m_highlight[2] = blue;
    m_highlight[3] = weight;
    m_highlight[4] = markerSize;
}

void NDCView::GetSelectionHighlight(float rgb[3], float* weight, float* markerSize) const
{
    for (int i = 0; i < 3; ++i)
        rgb[i] = m_highlight[i];
    *weight = m_highlight[3];
    *markerSize = m_highlight[4];
}

void NDCView::ReleaseTemporaryPoints()
{
    for (CgPointKV* p : m_temporaryPoints)
        delete p;
    m_temporaryPoints.clear();
}

nvgraphics::Point3 NDCView::WindowUnitsToModel(double x, double y) const
{
    const CSize s = GetWindowSize();
    // Window units to pixels at full precision: WindowToModel takes whole
    // pixels, so go through the camera directly.
    LoadCamera();
    const nvgraphics::Point3 centre = WindowToModel(CPoint(0, 0));
    const nvgraphics::Point3 right = WindowToModel(CPoint(s.cx, 0));
    const nvgraphics::Point3 down = WindowToModel(CPoint(0, s.cy));
    // Pixel (0,0) is window (-1, 1); (cx, 0) is (1, 1); (0, cy) is (-1, -1).
    const double u = (x + 1.0) / 2.0, v = (1.0 - y) / 2.0;
    return {static_cast<float>(centre.x + u * (right.x - centre.x) + v * (down.x - centre.x)),
            static_cast<float>(centre.y + u * (right.y - centre.y) + v * (down.y - centre.y)),
            static_cast<float>(centre.z + u * (right.z - centre.z) + v * (down.z - centre.z))};
}

std::vector<nvgraphics::Selected> NDCView::SelectAtWindowPoint(double x, double y, double aperture)
{
    std::vector<nvgraphics::Selected> found;
    if (!m_model || !m_model->IsValidKey(m_sceneKey))
        return found;
    // The scene camera takes the window's shape before the tap is read.
    LoadCamera();
    kv::mapview::MarkPixelRead(this);
    const CSize s = GetWindowSize();
    found = m_model->ComputeSelectionByPoint(m_sceneKey, s.cx, s.cy, x, y, aperture);
    // The view segment's related-selection limit (set by Init) keeps a tap
    // at the nearest item and a few more.
    std::size_t limit = found.size();
    if (m_model->IsValidKey(m_viewKey)) {
        if (const auto looks = m_model->EffectiveAttributes(m_viewKey)) {
            const std::string text = looks->Option(nvgraphics::OptionGroup::Heuristics, "related selection limit");
            if (!text.empty())
                limit = static_cast<std::size_t>(std::max(0L, std::strtol(text.c_str(), nullptr, 10))) + 1;
        }
    }
    if (found.size() > limit)
        found.resize(limit);
    return found;
}

std::vector<nvgraphics::Selected> NDCView::SelectInWindowBox(double xmin, double xmax, double ymin, double ymax)
{
    if (!m_model || !m_model->IsValidKey(m_sceneKey))
        return {};
    LoadCamera();
    kv::mapview::MarkPixelRead(this);
    const CSize s = GetWindowSize();
    return m_model->ComputeSelectionByArea(m_sceneKey, s.cx, s.cy, xmin, xmax, ymin, ymax);
}

void* NDCView::LookUpSelection(const std::vector<nvgraphics::Selected>& selection, const CPoint* tap)
{
    ReleaseTemporaryPoints();
    if (selection.empty() || !m_model)
        return nullptr;

    // A line, an area or a text wins at once when it is the nearest item.
    // An object's own segment carries it; what it draws in subsegments of
    // that segment (a point group's markers in their code's style) is its
    // own too.
    const nvgraphics::Key firstKey = selection.front().item;
    const auto firstData = m_model->NetUserData(firstKey, 0);
    void* firstObject = firstData ? reinterpret_cast<void*>(*firstData) : nullptr;
    if (firstObject && m_model->KeyType(firstKey) != "marker") {
        m_lastPickedKey = firstKey;
        return firstObject;
    }

    std::vector<CgPointKV*> candidates;
    std::vector<nvgraphics::Key> candidateKeys;
    for (const nvgraphics::Selected& item : selection) {
        if (candidates.size() >= kMaxCandidates)
            break;
        const auto data = m_model->NetUserData(item.item, 0);
        Object* owner = data ? AsObject(reinterpret_cast<void*>(*data)) : nullptr;
        if (!owner || m_model->KeyType(item.item) != "marker")
            continue;
        CgPointKV* point = nullptr;
        if (owner->getType() == kLandXMLElemCgPoints) {
            if (auto* group = dynamic_cast<CgPointsKV*>(owner))
                point = group->FindPointByKey(static_cast<long>(item.item));
        } else if (owner->getType() == kLandXMLElemDXF) {
            if (auto* layer = dynamic_cast<DXFObjectKV*>(owner)) {
                point = layer->MakePointFromMarker(item.item);
                if (point) {
                    point->setType(kLandXMLElemDXF);
                    m_temporaryPoints.push_back(point);
                }
            }
        }
        if (point) {
            candidates.push_back(point);
            candidateKeys.push_back(item.item);
            m_lastPickedKey = item.item;
        }
    }

    if (candidates.size() > 1 && tap) {
        std::vector<CString>& lines = m_pickMenu;
        lines.clear();
        lines.push_back(L"Multiple Pts");
        for (CgPointKV* p : candidates)
            lines.push_back(p->getName() + L" : " + p->getCode());
        CMenuPopup menu;
        if (!menu.Build(lines, 1, -1))
            return nullptr;
        const int choice = menu.Track(tap->x, tap->y, GetWindow());
        if (choice < 0 || choice >= static_cast<int>(candidates.size()))
            return nullptr;
        m_lastPickedKey = candidateKeys[static_cast<std::size_t>(choice)];
        return candidates[static_cast<std::size_t>(choice)];
    }
    if (!candidates.empty()) {
        m_lastPickedKey = candidateKeys.front();
        return candidates.front();
    }

    for (const nvgraphics::Selected& item : selection) {
        const auto data = m_model->NetUserData(item.item, 0);
        if (data && *data) {
            m_lastPickedKey = item.item;
            return reinterpret_cast<void*>(*data);
        }
    }
    return nullptr;
}

void NDCView::SetViewMode(int mode, bool redraw)
{
    const bool wasPlan = m_viewMode == 2;
    m_viewMode = mode;
    // The scale bar belongs to the plan only.
    if (wasPlan && mode != 2)
        ComputeScaleBar();
    if (redraw)
        UpdateDisplay(1);
}

void NDCView::CameraPositionChanged(bool final, bool)
{
    ++m_cameraChanges;
    if (final)
        ComputeScaleBar();
}
