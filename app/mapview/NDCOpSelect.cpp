/*
 * Finds what lies under a tap or inside a dragged window and hands it by its type to the project
 * view and the main window. Constructing an operator already acts on the model: it sets what can
 * be selected for the mode, and the later search runs under that setting. The tap operator does
 * its whole pick on the press, trying raw keys or figure nodes before the general object lookup.
 * The area operator only notes points until the release, then searches and hands on a found object
 * once.
 */
#include "app/mapview/NDCOpSelect.h"
#include "app/mapview/NDCViewFrames.h"

#include <algorithm>
#include <cstdio>

#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaView.h"
#include "app/figures/Figures.h"
#include "app/mainframe/MainFrame.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"
#include "app/mapview/SuspendRedraw.h"
#include "app/project/CgPointKV.h"
#include "app/project/DXFCollectionKV.h"
#include "framework/CWnd.h"
#include "model/CgPoint.h"
#include "model/HeaderElements.h"
#include "model/Object.h"
#include "ui/CHiDpi.h"
#include "ui/CKVBaseApp.h"
#include "ui/FigureDB.h"
#include "ui/SegmentPnt.h"

namespace {

// Element types the hand-off tells apart.
constexpr int kElemAlignment = 1;
constexpr int kElemPoint = 6;
constexpr int kElemPointGroup = 7;
constexpr int kElemSpiral = 17;
constexpr int kElemCurve = 18;
constexpr int kElemLine = 19;
constexpr int kElemCoordGeom = 21;
constexpr int kElemParcel = 48;
constexpr int kElemDxfLayer = 61;
constexpr int kElemCoordGeomCollection = 66;
// Also what TypeOf answers for a null object, so a test for this type needs its own null check
// where the two must be told apart.
constexpr int kElemNone = 71;
// The main window's command that opens the current alignment's settings.
constexpr UINT kAlignmentCommand = 22;

// Null when the view's window is of another class, so callers test the result; view itself must
// not be null.
CKestrovaView* ProjectView(NDCView* view) { return dynamic_cast<CKestrovaView*>(view->GetWindow()); }

// Null before the application or its main window exists; the pick then still runs, but nothing
// reaches the main window.
CMainFrame* Frame()
{
    CWinApp* app = AfxGetApp();
    return app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr;
}

// Without an application or its scaling object the unscaled 15 pixels are used.
int ScaledAperture()
{
    CKVBaseApp* app = KVGetApp();
    CHiDpi* hiDpi = app ? app->GetHiDpi() : nullptr;
    return hiDpi ? hiDpi->ScaleX(NDCOpSelectAperture::kAperture) : NDCOpSelectAperture::kAperture;
}

// Sets the model segment's selectability; the segment is opened for this and
// closed again.
void SetModelSelectability(NDCView* view, const char* options)
{
    // A null view, a missing model or a segment that does not open leaves the selectability as it
    // was; the close below pairs only with a successful open.
    nvgraphics::GraphicsDatabase* db = view ? view->GetModel() : nullptr;
    if (!db || !db->OpenSegmentByKey(view->GetModelKey()))
        return;
    db->SetSelectability(options);
    db->CloseSegment();
}

int TypeOf(const Object* o) { return o ? static_cast<int>(o->getType()) : kElemNone; }

// A picked figure segment (or a background line made into a figure): a tool
// that asked for a line gets the node the segment starts at; otherwise the
// node opens the line commands.
void HandOnFigureNode(SegmentPnt* node, int mode, CMainFrame* frame)
{
    if (!node)
        return;
    // In the line modes the node goes to the requester only. Even without a main window it does
    // not fall through to the line commands.
    if (mode == 3 || mode == 4) {
        if (frame)
            frame->OnMapFigureSelected(node);
        return;
    }
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    if (CFigures* figures = app && app->GetDocument() ? app->GetFigures() : nullptr)
        figures->OnNodePicked(node);
}

SegmentPnt* FigureNodeAt(const std::vector<nvgraphics::Selected>& selection)
{
    if (selection.empty())
        return nullptr;
    // The figures are reached only while a document is open, here and in the hand-off above.
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    CFigures* figures = app && app->GetDocument() ? app->GetFigures() : nullptr;
    // Only the nearest item counts: a point marker nearer than the line wins.
    return figures ? figures->FindNodeByKey(selection.front().item) : nullptr;
}

// A picked piece of a geometry chain: an alignment's chain makes the
// alignment current and opens its settings; a parcel's opens the parcel tool.
void HandOnChainParent(Object* parent, CMainFrame* frame)
{
    if (!parent || !frame)
        return;
    // An alignment's chain hangs in a collection whose parent is the alignment, so the owner is
    // one level further up; a parcel is the direct parent. Any other parent is ignored.
    if (TypeOf(parent) == kElemCoordGeomCollection) {
        Object* owner = parent->getParent();
        if (TypeOf(owner) == kElemAlignment) {
            // The alignment must be made current before the command is sent, because SendMessage
            // runs the command at once and it works on the current alignment.
            frame->SetSelectedAlignment(reinterpret_cast<Alignment*>(owner));
            frame->SendMessage(WM_COMMAND, kAlignmentCommand, 0);
        }
    } else if (TypeOf(parent) == kElemParcel) {
        frame->ShowParcelTool(1, reinterpret_cast<Parcel*>(parent));
    }
}

}  // namespace

const char* NDCOpSelectAperture::SelectabilityFor(int mode, int markersSelectable, int linesSelectable, char* buffer,
                                                  std::size_t size)
{
    switch (mode) {
    case 1:
        std::snprintf(buffer, size, "geometry=on%s%s", markersSelectable == 0 ? ", markers=off" : "",
                      linesSelectable == 0 ? ", lines=off" : "");
        return buffer;
    case 2:
    case 6:
        return "everything=off, markers=on";
    case 3:
    case 7:
        return "everything=off, lines=on";
    case 4:
    case 8:
        return "everything=off, markers=on, lines=on";
    default:
        return "everything=off";
    }
}

NDCOpSelectAperture::NDCOpSelectAperture(NDCView* view, int mode, int doRepeat, int doCapture)
    : HBaseOperator(view, doRepeat, doCapture), m_mode(mode)
{
    if (!m_view)
        return;
    char buffer[80];
    // Mode 5 takes raw graphics only through its own selection; nothing of
    // the model is offered by the default look.
    const int modelMode = m_mode >= 0 && m_mode <= 4 ? m_mode : 0;
    SetModelSelectability(m_view, SelectabilityFor(modelMode, m_view->GetMarkersSelectable(),
                                                    m_view->GetLinesSelectable(), buffer, sizeof buffer));
    // Picks left by an earlier operator are dropped, so the first tap starts from an empty set.
    m_view->ClearSelection();
    m_view->SetSelectionHighlight(0.0f, 0.0f, 1.0f, 2.0f, 0.5f);
}

// The copy runs the constructor again, so cloning also resets the model's selectability and
// empties the view's selection.
HBaseOperator* NDCOpSelectAperture::Clone() { return new NDCOpSelectAperture(m_view, m_mode, 0, 1); }

bool NDCOpSelectAperture::PickPosition(CPoint pixel, void* object)
{
    // Cleared first, so a call that returns false also withdraws the position of an earlier pick.
    m_havePosition = false;
    CKestrovaApp* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    if (!m_view || !app || app->m_positionPick != 1)
        return false;
    // A point object supplies project coordinates already, so the origin is added only in the
    // other branch. There a model x of 12.5 with an origin of 500000 becomes 500012.5; without a
    // model the origin counts as 0.
    if (object && TypeOf(static_cast<Object*>(object)) == kElemPoint) {
        const auto* point = static_cast<CgPoint*>(object);
        m_position[0] = point->getEasting();
        m_position[1] = point->getNorthing();
        m_position[2] = point->getElevation();
    } else {
        const nvgraphics::Point3 p = m_view->WindowToModel(pixel);
        const NDCModel* model = NDCModel::Get();
        m_position[0] = p.x + (model ? model->GetOriginX() : 0.0);
        m_position[1] = p.y + (model ? model->GetOriginY() : 0.0);
        m_position[2] = p.z + (model ? model->GetOriginZ() : 0.0);
    }
    m_havePosition = true;
    if (CMainFrame* frame = Frame()) {
        Pnt position;
        position.InitPnt();
        position.SetCoords(m_position[0], m_position[1], m_position[2]);
        frame->PassMapPosition(1, position);
    }
    return true;
}

// The base handler is not called, so this press does not set m_down and the moves after it start
// no drag.
int NDCOpSelectAperture::OnLButtonDown(HEventInfo& event)
{
    if (!m_view)
        return Handled;
    CSuspendRedraw suspend;
    const CSize size = m_view->GetWindowSize();
    const CPoint pixel = event.GetPoint();
    const nvgraphics::Point3 w = event.GetMouseWindowPos();
    // The aperture in the selection's unit, half the window's shorter side:
    // ScaledAperture() pixels in every direction.
    const double aperture = 2.0 * ScaledAperture() / std::max<LONG>(1, std::min(size.cx, size.cy));
    m_view->SetSelection(m_view->SelectAtWindowPoint(w.x, w.y, aperture));

    // ClientToScreen changes its argument, so it works on a copy; pixel stays in window
    // coordinates for the position pick below.
    CPoint screen = pixel;
    if (CWnd* window = m_view->GetWindow())
        window->ClientToScreen(&screen);
    CKestrovaView* projectView = ProjectView(m_view);
    if (projectView)
        projectView->SetTapPoint(&pixel);
    CMainFrame* frame = Frame();

    // Raw graphics have no job object, so the main window gets null and the key. With nothing hit,
    // mode 5 goes on to the lookup and the position pick below.
    if (m_mode == 5 && !m_view->GetSelection().empty()) {
        const nvgraphics::Key key = m_view->GetSelection().front().item;
        m_view->SetLastPickedKey(key);
        if (frame)
            frame->OnMapObjectSelected(nullptr, static_cast<LONG>(key));
        m_view->ClearSelection();
        return Handled;
    }

    // Figure segments are tried before the object lookup. Mode 2 is left out because it asks for
    // points only.
    if (m_mode == 1 || m_mode == 3 || m_mode == 4) {
        if (SegmentPnt* node = FigureNodeAt(m_view->GetSelection())) {
            // The key must be read before the selection is cleared on the next line.
            m_view->SetLastPickedKey(m_view->GetSelection().front().item);
            m_view->ClearSelection();
            HandOnFigureNode(node, m_mode, frame);
            return Handled;
        }
    }

    void* picked = m_view->LookUpSelection(m_view->GetSelection(), &screen);
    m_view->ClearSelection();
    const int ui = frame ? frame->GetUIMode() : 0;
    if (picked) {
        Object* p = static_cast<Object*>(picked);
        // In this UI mode a pick serves as a position, so a point gives its own coordinates and is
        // not also offered as an object in the switch below.
        if (ui == 19)
            PickPosition(pixel, picked);
        if (projectView)
            projectView->SetPickedObject(picked);
        // Captures picked by reference: the DXF marker case replaces picked with its temporary
        // point before calling this, and that point is then the one handed on.
        const auto offerOrMakeCurrent = [&] {
            if (!frame)
                return;
            // The point modes answer a requester, except in UI mode 5, where the point becomes the
            // current one as in the remaining modes.
            if ((m_mode == 2 || m_mode == 4) && ui != 5)
                frame->OnMapObjectSelected(picked, 0);
            else
                frame->SetCurrentPoint(static_cast<CgPoint*>(picked));
        };
        switch (TypeOf(p)) {
        case kElemPoint:
            if (ui != 19)
                offerOrMakeCurrent();
            break;
        case kElemPointGroup:
            // Linework of a point group leads to its figure; figures keep no
            // graphics keys yet, so the requester hears of the group only in
            // the figure modes.
            if (frame && (m_mode == 3 || m_mode == 4))
                frame->OnMapFigureSelected(picked);
            break;
        case kElemSpiral:
        case kElemCurve:
        case kElemLine:
            // A piece without a parent has type kElemNone here and stops; a chain without a parent
            // passes null, which HandOnChainParent ignores.
            if (TypeOf(p->getParent()) == kElemCoordGeom)
                HandOnChainParent(p->getParent()->getParent(), frame);
            break;
        case kElemCoordGeom: {
            Object* r = p->getParent();
            // An untyped parent that has a parent itself is stepped over once. The null test comes
            // first because TypeOf gives kElemNone for null too.
            if (r && TypeOf(r) == kElemNone && r->getParent())
                r = r->getParent();
            HandOnChainParent(r, frame);
            break;
        }
        case kElemDxfLayer: {
            // A temporary point made from a DXF marker, or the layer itself
            // for a line or an arc.
            if (dynamic_cast<CgPointKV*>(p)) {
                offerOrMakeCurrent();
                break;
            }
            auto* layer = dynamic_cast<DXFObjectKV*>(p);
            if (!layer)
                break;
            if (layer->IsPickedMarker()) {
                if (CgPointKV* point = layer->MakePointFromMarker(m_view->GetLastPickedKey())) {
                    point->setType(kLandXMLElemDXF);
                    picked = point;
                    offerOrMakeCurrent();
                    // The point is owned here and lives only for the hand-off, so picked must not
                    // be used after this.
                    delete point;
                }
            } else if (layer->IsPickedPolyline() || layer->IsPickedCircularArc()) {
                FigInfo* figure = layer->BuildFigureFromPick();
                if (figure && figure->first)
                    HandOnFigureNode(figure->first, m_mode, frame);
            }
            break;
        }
        default:
            break;
        }
    } else if (ui == 3 || ui == 4 || ui == 19) {
        // An empty tap still gives a position in these UI modes, provided PickPosition finds
        // position picks in use.
        PickPosition(pixel, nullptr);
    }
    return Handled;
}

int NDCOpSelectAperture::OnLButtonUp(HEventInfo& event)
{
    HBaseOperator::OnLButtonUp(event);
    // One tap ends the operation, whether or not it hit something.
    return Completed;
}

NDCOpSelectArea::NDCOpSelectArea(NDCView* view, int mode, int doRepeat, int doCapture)
    : HBaseOperator(view, doRepeat, doCapture), m_mode(mode)
{
    if (!m_view)
        return;
    char buffer[80];
    // A mode outside 6 to 8 makes nothing selectable. The two flags passed as 1 have no effect,
    // since only mode 1 reads them.
    const int modelMode = m_mode >= 6 && m_mode <= 8 ? m_mode : 0;
    SetModelSelectability(m_view, NDCOpSelectAperture::SelectabilityFor(modelMode, 1, 1, buffer, sizeof buffer));
}

HBaseOperator* NDCOpSelectArea::Clone() { return new NDCOpSelectArea(m_view, m_mode, 0, 1); }

int NDCOpSelectArea::OnLButtonDown(HEventInfo& event)
{
    HBaseOperator::OnLButtonDown(event);
    // These are window units for the box search; the base handler keeps the same press in pixels,
    // which later tells a tap from a drag.
    m_ptFirst = m_ptNew = event.GetMouseWindowPos();
    return Handled;
}

int NDCOpSelectArea::OnLButtonDownAndMove(HEventInfo& event)
{
    HBaseOperator::OnLButtonDownAndMove(event);
    m_ptNew = event.GetMouseWindowPos();
    return Handled;
}

int NDCOpSelectArea::OnLButtonUp(HEventInfo& event)
{
    // A release without a press selects nothing and is answered with the base's Handled, not
    // Completed.
    if (!m_down || !m_view)
        return HBaseOperator::OnLButtonUp(event);
    m_ptNew = event.GetMouseWindowPos();
    const CPoint first = m_first;
    HBaseOperator::OnLButtonUp(event);
    const UINT flags = event.GetFlags();
    const bool shift = (flags & HEventInfo::FlagShift) != 0;
    const bool control = (flags & HEventInfo::FlagControl) != 0;
    if (!shift && !control)
        m_view->EmitDeSelectAllMessage();

    std::vector<nvgraphics::Selected> found;
    // Compared in pixels, so a drag that returns to its starting pixel counts as a tap.
    if (event.GetPoint() != first) {
        // Sorting the corners lets the drag run in any direction: from (0.5, 0.2) to (-0.25, 0.8)
        // searches x -0.25 to 0.5 and y 0.2 to 0.8.
        found = m_view->SelectInWindowBox(std::min(m_ptFirst.x, m_ptNew.x), std::max(m_ptFirst.x, m_ptNew.x),
                                          std::min(m_ptFirst.y, m_ptNew.y), std::max(m_ptFirst.y, m_ptNew.y));
    } else {
        // The scene camera takes the window's shape before the tap is read.
        m_view->Camera();
        kv::mapview::MarkPixelRead(m_view);
        const CSize size = m_view->GetWindowSize();
        const double aperture = 2.0 * ScaledAperture() / std::max<LONG>(1, std::min(size.cx, size.cy));
        found = m_view->GetModel() ? m_view->GetModel()->ComputeSelectionByPoint(
                                         m_view->GetSceneKey(), size.cx, size.cy, m_ptNew.x, m_ptNew.y, aperture)
                                   : found;
    }

    m_selection.clear();
    CMainFrame* frame = Frame();
    bool any = false;
    for (const nvgraphics::Selected& item : found) {
        // Set for every item found, even one skipped below, so the main window hears of the area
        // even when no object was handed on.
        any = true;
        // Shift works on graphics items without looking up their objects, so m_selection stays
        // empty and the project view's picked object becomes null.
        if (shift) {
            m_view->AddToSelection(item);
            continue;
        }
        // Items still selected, as when control kept the earlier set, are not handed on a second
        // time.
        if (m_view->IsSelected(item.item))
            continue;
        void* object = m_view->FindObjectByKey(item.item);
        if (!object)
            continue;
        const int type = TypeOf(static_cast<Object*>(object));
        if (type == kElemPoint && (m_mode == 6 || m_mode == 8)) {
            // Several graphics items can lead to the same object; the search keeps it once and in
            // the order found.
            if (std::find(m_selection.begin(), m_selection.end(), object) == m_selection.end()) {
                m_selection.push_back(object);
                if (frame)
                    frame->OnMapObjectSelected(object, 0);
            }
        } else if (type == kElemPointGroup && (m_mode == 7 || m_mode == 8)) {
            if (std::find(m_selection.begin(), m_selection.end(), object) == m_selection.end()) {
                m_selection.push_back(object);
                if (frame)
                    frame->OnMapFigureSelected(object);
            }
        }
    }
    if (any && frame)
        frame->OnMapAreaSelected();
    if (CKestrovaView* projectView = ProjectView(m_view)) {
        projectView->SetTapPoint(&first);
        projectView->SetPickedObject(m_selection.empty() ? nullptr : m_selection.front());
    }
    m_view->UpdateDisplay(0);
    return Completed;
}
