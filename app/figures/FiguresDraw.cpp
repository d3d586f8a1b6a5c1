// Drawing the figures on the map: one graphics item per segment, its key kept
// on the segment's start node so that a pick finds the node again.
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/figures/Figures.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"
#include "compute/FeatureControl.h"
#include "compute/Pnt.h"
#include "framework/CWinApp.h"
#include "nvgraphics/GraphicsDatabase.h"
#include "ui/CLoadStr.h"

namespace {

constexpr int kMaxNodes = 1000000;
// Resource text that stands for figures without a usable code; it also serves as their name in the
// style map.
constexpr UINT IDS_NO_DESCRIPTION = 22087;

bool is_arc_node(int type)
{
    return type == SegmentPnt::kArc1 || type == SegmentPnt::kArc2 || type == SegmentPnt::kArc3Point;
}

CKestrovaApp* app_object() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

// Inserts the item of the segment that starts at a into the open segment;
// the node after which the walk goes on (the segment's last node), the
// inserted key and the arrow callback for it.
const SegmentPnt* insert_segment(NDCModel* model, const SegmentPnt* a, nvgraphics::Key* key, const char** arrow)
{
    const SegmentPnt* b = a->next;
    const SegmentPnt* c = b->next;
    *arrow = "draw dc polyline = arrow_line";
    if (b->type == SegmentPnt::kSpline) {
        *key = model->InsertSplineFigure(a);
        // One graphics item covers the whole run of spline nodes, so the walk resumes at the last
        // of them. With three spline nodes after a, the third is returned.
        const SegmentPnt* run = b;
        for (int guard = 0; run->next && run->next->type == SegmentPnt::kSpline && guard < kMaxNodes; ++guard)
            run = run->next;
        return run;
    }
    // Loading the calculator doubles as the test that the arc has a circle; an arc that fails it
    // goes on to the straight line below.
    if (is_arc_node(b->type) && c && CFigures::InitSegmentCalc(a)) {
        int ccw = 0;
        *key = b->type == SegmentPnt::kArc3Point ? model->InsertFigureCurve(a, &ccw) : model->InsertFigureArc(a, &ccw);
        *arrow = ccw ? "draw dc polyline = arrow_ccw" : "draw dc polyline = arrow_cw";
        return c;
    }
    // A line, an incomplete arc, or an arc without a circle: the straight
    // line to the next node.
    *key = model->InsertLine(a->pnt, b->pnt, 1);
    return b;
}

}  // namespace

// Finds or creates the graphics segment shared by all figures of one feature code, below a common
// root. Every segment opened here is closed again before it returns, so callers must open the
// returned key themselves.
nvgraphics::Key CFigures::StyleSegment(const FigInfo* figure)
{
    NDCModel* model = NDCModel::Get();
    nvgraphics::GraphicsDatabase* db = model ? model->GetDatabase() : nullptr;
    if (!db)
        return nvgraphics::kNoKey;
    nvgraphics::Key root = static_cast<nvgraphics::Key>(getNDCkey());
    // The stored root key may outlive the database contents it names, so it is checked on each
    // call and the root is rebuilt when needed.
    if (root == nvgraphics::kNoKey || !db->IsValidKey(root)) {
        const nvgraphics::Key modelKey = model->GetModelKey();
        if (!modelKey || !db->OpenSegmentByKey(modelKey))
            return nvgraphics::kNoKey;
        root = db->OpenSegment("figures");
        db->CloseSegment();
        db->CloseSegment();
        setNDCkey(static_cast<long>(root));
        // The remembered style segments lay below the old root, so their keys must not be used
        // with the new one.
        m_styleSegments.clear();
    }
    const CString noCode = CLoadStr(IDS_NO_DESCRIPTION);
    const FeatureControl* fc = figure ? figure->fc : nullptr;
    // An empty code, a single space and the no-description text all count as uncoded and share one
    // style segment.
    const bool coded = fc && !fc->code.IsEmpty() && fc->code != L" " && fc->code != noCode;
    const std::wstring name = coded ? std::wstring(fc->code.GetString()) : std::wstring(noCode.GetString());
    auto found = m_styleSegments.find(name);
    // A remembered key that is no longer valid falls through, and its map entry is replaced below.
    if (found != m_styleSegments.end() && db->IsValidKey(found->second))
        return found->second;
    if (!db->OpenSegmentByKey(root))
        return nvgraphics::kNoKey;
    const nvgraphics::Key style = db->OpenSegment("");
    // The code's own look when it has one, else the no-code look.
    const nvgraphics::Key codeStyle = coded ? static_cast<nvgraphics::Key>(fc->slot2) : nvgraphics::kNoKey;
    // The tests run in this order so that only an existing key is tried as a style; if any step
    // fails, the library style is used.
    if (codeStyle == nvgraphics::kNoKey || !db->IsValidKey(codeStyle) || !db->StyleSegmentByKey(codeStyle))
        db->StyleSegment("?style library/fcode/nocode");
    db->CloseSegment();
    db->CloseSegment();
    m_styleSegments[name] = style;
    return style;
}

// Inserts into whichever segment is open, so the caller opens and closes the target. With record
// set, the new keys are kept on the nodes; without it, the nodes keep the keys of the main
// drawing.
void CFigures::DrawSegmentsInto(FigInfo* figure, int arrows, bool record)
{
    NDCModel* model = NDCModel::Get();
    nvgraphics::GraphicsDatabase* db = model ? model->GetDatabase() : nullptr;
    if (!db || !figure)
        return;
    // The linework follows coordinates edited since the figure was built.
    CKestrovaApp* app = app_object();
    CSurveyUtility* util = app ? app->GetSurveyUtility() : nullptr;
    int guard = 0;
    for (SegmentPnt* n = figure->first; n && util && guard < kMaxNodes; n = n->next, ++guard) {
        // Nodes with key 0 are not looked up and keep the coordinates they hold.
        if (n->pnt.key == 0)
            continue;
        // Read into a temporary: a point that cannot be read again keeps the
        // node's identifier and coordinates.
        Pnt fresh;
        fresh.InitPnt();
        if (util->ReadPointById(n->pnt.GetIdTxt(), &fresh, 0) == 1)
            n->pnt = fresh;
    }
    guard = 0;
    for (SegmentPnt* n = figure->first; n && n->next && guard < kMaxNodes; ++guard) {
        // The middle node of an arc is not the start of a segment, so it is passed over. The first
        // node is exempt because it starts a segment whatever its type.
        if (n->type != SegmentPnt::kLine && n->type != SegmentPnt::kSpline && n != figure->first) {
            n = n->next;
            continue;
        }
        // A key may have gone with its segment in the meantime, so deletion is tried only while
        // the database still reports a type for it.
        if (record && n->hKey && !db->KeyType(n->hKey).empty())
            db->DeleteByKey(n->hKey);
        const SegmentPnt* probeEnd = GetSegmentEndNode(n);
        // Only the segment that ends the figure carries the arrow, to show the figure's direction.
        const bool last = !probeEnd || !probeEnd->next;
        const bool withArrow = arrows == 1 && last;
        // The wrapper segment confines the arrow callback to this one item; set on the open
        // target, it would apply to its other contents too.
        if (withArrow)
            db->OpenSegment("");
        nvgraphics::Key key = nvgraphics::kNoKey;
        const char* arrow = nullptr;
        const SegmentPnt* end = insert_segment(model, n, &key, &arrow);
        if (withArrow) {
            db->SetCallback(arrow);
            db->CloseSegment();
        }
        if (record) {
            // FindNodeByKey compares a picked key with this value to get back from the drawing to
            // the node.
            n->hKey = static_cast<std::int32_t>(key);
            if (n->next->type == SegmentPnt::kSpline) {
                for (SegmentPnt* s = n->next; s && s->type == SegmentPnt::kSpline; s = s->next) {
                    s->hKey = s->next ? s->prev->hKey : 0;
                    if (s == end)
                        break;
                }
            }
        }
        // The last node of this segment is the start of the next one. The cast only restores write
        // access to the figure's own node, which insert_segment returns as const.
        n = const_cast<SegmentPnt*>(end);
    }
}

// Without a target the figure goes into its style segment and its keys are recorded; with a target
// it is drawn as a copy.
void CFigures::DrawFigure(FigInfo* figure, nvgraphics::Key target, int arrows)
{
    if (!figure)
        return;
    if (target != nvgraphics::kNoKey) {
        DrawFigureCopy(figure, target, arrows);
        return;
    }
    NDCModel* model = NDCModel::Get();
    nvgraphics::GraphicsDatabase* db = model ? model->GetDatabase() : nullptr;
    // Must come before the opening below, since StyleSegment opens and closes segments of its own.
    const nvgraphics::Key style = StyleSegment(figure);
    if (!db || style == nvgraphics::kNoKey || !db->OpenSegmentByKey(style))
        return;
    DrawSegmentsInto(figure, arrows, true);
    db->CloseSegment();
}

// No keys are recorded, so picks on the map still lead to the items of the main drawing. The
// nodes' coordinates are nevertheless read again, as in any drawing.
void CFigures::DrawFigureCopy(FigInfo* figure, nvgraphics::Key target, int arrows)
{
    NDCModel* model = NDCModel::Get();
    nvgraphics::GraphicsDatabase* db = model ? model->GetDatabase() : nullptr;
    if (!figure || !db || target == nvgraphics::kNoKey || !db->OpenSegmentByKey(target))
        return;
    DrawSegmentsInto(figure, arrows, false);
    db->CloseSegment();
}

// The view is refreshed once after the last figure rather than for each one.
void CFigures::DrawAll()
{
    for (FigInfo* f = m_figures; f; f = f->next)
        DrawFigure(f, nvgraphics::kNoKey, 0);
    CKestrovaApp* app = app_object();
    if (NDCView* view = app ? app->GetNDCView() : nullptr)
        view->UpdateDisplay(0);
}

void CFigures::SetNodeVisible(FigInfo* figure, int hide)
{
    if (!figure)
        return;
    // Only the flag word: the figures share the point group's segment, whose
    // visibility is the points' own.
    if (hide)
        resetMarkersVisible();
    else
        setMarkersVisible();
    DrawFigure(figure, nvgraphics::kNoKey, 0);
    CKestrovaApp* app = app_object();
    if (NDCView* view = app ? app->GetNDCView() : nullptr)
        view->UpdateDisplay(0);
}

// Draws a single segment into the target and drops its key, so the nodes do not point to it.
void CFigures::DrawSegment(SegmentPnt* a, nvgraphics::Key target, int arrows)
{
    NDCModel* model = NDCModel::Get();
    nvgraphics::GraphicsDatabase* db = model ? model->GetDatabase() : nullptr;
    if (!db || !a || !a->next || target == nvgraphics::kNoKey || !db->OpenSegmentByKey(target))
        return;
    SegmentPnt* b = a->next;
    // This changes the node in the figure itself, not just the drawing: an arc still lacking its
    // end becomes a line.
    if (is_arc_node(b->type) && !b->next)
        b->type = SegmentPnt::kLine;
    if (arrows == 1)
        db->OpenSegment("");
    nvgraphics::Key key = nvgraphics::kNoKey;
    const char* arrow = nullptr;
    insert_segment(model, a, &key, &arrow);
    if (arrows == 1) {
        db->SetCallback(arrow);
        db->CloseSegment();
    }
    db->CloseSegment();
}

// Draws into the segment the caller has open, which ShowActiveFigure prepares. Each piece gets a
// segment of its own so that the highlight colour stays with the piece starting at node. A node
// inside a spline run starts no piece, so nothing is coloured for it.
void CFigures::DrawFigureHighlight(SegmentPnt* node)
{
    NDCModel* model = NDCModel::Get();
    nvgraphics::GraphicsDatabase* db = model ? model->GetDatabase() : nullptr;
    if (!db || !node || !node->fig)
        return;
    int guard = 0;
    for (const SegmentPnt* n = node->fig->first; n && n->next && guard < kMaxNodes; ++guard) {
        db->OpenSegment("");
        if (n == node)
            db->SetColourByIndex("geometry", 5);
        nvgraphics::Key key = nvgraphics::kNoKey;
        const char* arrow = nullptr;
        n = insert_segment(model, n, &key, &arrow);
        db->CloseSegment();
    }
}

// Rebuilds the highlight and node markers from nothing on each call. A null node therefore just
// clears them.
void CFigures::ShowActiveFigure(SegmentPnt* node)
{
    CKestrovaApp* app = app_object();
    NDCView* view = app ? app->GetNDCView() : nullptr;
    NDCModel* model = NDCModel::Get();
    nvgraphics::GraphicsDatabase* db = model ? model->GetDatabase() : nullptr;
    if (!view || !db || !view->GetSceneKey() || !db->OpenSegmentByKey(view->GetSceneKey()))
        return;
    db->OpenSegment("workarea");
    const nvgraphics::Key active = db->OpenSegment("activefig");
    // Empties what the previous call drew, since opening a named segment again keeps its contents.
    db->FlushContents(active, "everything");
    if (node && node->fig) {
        db->SetColourByIndex("geometry", 8);
        db->SetLinePattern("----");
        db->SetLineWeight(2.0);
        db->SetMarkerSize(2.0);
        db->SetVisibility("lines=on,markers=on");
        DrawFigureHighlight(node);
    }
    // Three closes match the scene, workarea and activefig segments opened above.
    db->CloseSegment();
    db->CloseSegment();
    db->CloseSegment();
    // These are the four marker classes inserted below; clearing them first keeps old markers from
    // piling up.
    for (int cls : {6, 11, 12, 13})
        model->ClearMarkers(cls);
    if (node && node->fig) {
        int guard = 0;
        // Goes node by node, not segment by segment, so arc centres and through points get markers
        // too. The open end of the active figure is tested first and has its own image whatever
        // its type.
        for (const SegmentPnt* n = node->fig->first; n && guard < kMaxNodes; n = n->next, ++guard) {
            int bitmap = 1969, cls = 11;
            if (!n->next && node->fig == m_active) {
                bitmap = 346;
                cls = 6;
            } else if (n->type == SegmentPnt::kArc1 || n->type == SegmentPnt::kArc2) {
                bitmap = 1978;
                cls = 12;
            } else if (n->type == SegmentPnt::kArc3Point) {
                bitmap = 1972;
                cls = 12;
            } else if (n->type == SegmentPnt::kSpline) {
                bitmap = 1975;
                cls = 13;
            }
            model->InsertImageMarker(n->pnt, bitmap, cls, 1, CString(), 1);
        }
    }
    view->UpdateDisplay(0);
}

// Searches the figures in list order and returns the first match, so when the nodes of a spline
// run share a key the earliest one is found.
SegmentPnt* CFigures::FindNodeByKey(nvgraphics::Key key) const
{
    if (key == nvgraphics::kNoKey)
        return nullptr;
    for (FigInfo* f = m_figures; f; f = f->next) {
        int guard = 0;
        for (SegmentPnt* n = f->first; n && guard < kMaxNodes; n = n->next, ++guard) {
            if (static_cast<nvgraphics::Key>(n->hKey) == key)
                return n;
        }
    }
    return nullptr;
}
