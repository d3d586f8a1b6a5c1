// Editing the figures: finishing, closing, reversing, splitting, deleting
// segments and figures, smoothing, and following renamed or deleted points.
#include "app/core/KestrovaApp.h"
#include "app/figures/Figures.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"
#include "compute/FeatureControl.h"
#include "compute/Pnt.h"
#include "framework/CWinApp.h"
#include "model/CgPoint.h"
#include "nvgraphics/GraphicsDatabase.h"
#include "ui/CLoadStr.h"

namespace {

// Keeps three things in step while figures change: the linked nodes, the open table m_db and the
// drawn graphics. A node's type describes the segment that ends at it. RemovePoint works through
// DeleteSegment, which takes nodes off with RemoveNode or divides the list with SplitFigure, and
// passes a figure left with one node to DeleteFigure. Node and figure pointers can therefore be
// dead after a deletion.
constexpr int kMaxNodes = 1000000;
constexpr int kCommandLine = 2332;

// These types mark the second of an arc's three nodes: start A, this node B, end C.
bool is_arc_node(int type)
{
    return type == SegmentPnt::kArc1 || type == SegmentPnt::kArc2 || type == SegmentPnt::kArc3Point;
}

CKestrovaApp* app_object() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

void update_view()
{
    CKestrovaApp* app = app_object();
    if (NDCView* view = app ? app->GetNDCView() : nullptr)
        view->UpdateDisplay(0);
}

// The key is cleared even when the database is absent or no longer knows it, so a node never keeps
// the key of a deleted entity.
void drop_graphics(SegmentPnt* node)
{
    NDCModel* model = NDCModel::Get();
    nvgraphics::GraphicsDatabase* db = model ? model->GetDatabase() : nullptr;
    if (db && node->hKey && !db->KeyType(node->hKey).empty())
        db->DeleteByKey(node->hKey);
    node->hKey = 0;
}

CString res(UINT id) { return CString(CLoadStr(id)); }

}  // namespace

void CFigures::SetFigureOpen(FigInfo* figure, int open)
{
    if (!figure)
        return;
    figure->status = open ? 0 : 1;
    WriteFigure(figure);
}

void CFigures::CloseFigure(FigInfo* figure)
{
    if (!figure)
        return;
    if (CountNodes(figure) < 3) {
        CPrompt prompt(res(22287), 4);
        prompt.ShowMessage(res(22288));
        return;
    }
    // Closing appends a node at the first node's point, so A B C becomes A B C A. Drawing comes
    // last so that it sees the new node and both flags.
    AddPoint(&figure->first->pnt, kCommandLine, figure->fc, figure, 0, 0);
    figure->closed = 1;
    figure->status = 1;
    DrawFigure(figure, nvgraphics::kNoKey, 0);
}

// Swaps prev and next in the nodes and makes the last node the first. A figure on m_figures also
// gets a new number and has its nodes renumbered from 1; one not on the list only has its links
// turned. Returns the node where the line or arc that began at selected begins now, otherwise
// selected.
SegmentPnt* CFigures::ReverseFigure(FigInfo* figure, SegmentPnt* selected)
{
    if (!figure || !figure->first)
        return nullptr;
    bool listed = false;
    for (FigInfo* f = m_figures; f; f = f->next)
        listed = listed || f == figure;
    SegmentPnt* last = GetLastNode(figure);
    if (!listed) {
        int guard = 0;
        for (SegmentPnt* n = figure->first; n && guard < kMaxNodes; ++guard) {
            SegmentPnt* next = n->next;
            std::swap(n->prev, n->next);
            n = next;
        }
        figure->first = last;
    } else {
        const int oldNumber = figure->num;
        const int number = GetNextFigureNumber(oldNumber);
        // Nothing has been changed at this point, so without a free number the figure simply stays
        // as it was.
        if (number == 0)
            return selected;
        figure->num = static_cast<std::int16_t>(number);
        figure->first = last;
        std::int16_t count = 1;
        int guard = 0;
        for (SegmentPnt* n = last; n && guard < kMaxNodes; ++guard) {
            SegmentPnt* older = n->prev;
            // The record is looked up under the old figure number and old node number, so this
            // must come before num is overwritten. Of nodes 1, 2, 3 the last is found as 3 and
            // then becomes 1.
            const int found = m_tableOpen ? m_db.RecFind(oldNumber, n->num) : 0;
            n->num = count++;
            if (found)
                m_db.RecUpdate(n);
            else if (m_tableOpen)
                m_db.UpdateSegment(n);
            drop_graphics(n);
            std::swap(n->prev, n->next);
            n = older;
        }
        DrawFigure(figure, nvgraphics::kNoKey, 0);
        if (m_tableOpen)
            m_db.DBFlush();
    }
    if (!selected)
        return nullptr;
    // After the swap, prev is the node that used to follow selected. With A selected in an arc A B
    // C the order is now C B A, so p is B and p->prev is C, the arc's new start.
    SegmentPnt* p = selected->prev;
    if (!p)
        return selected;
    if (p->type == SegmentPnt::kLine)
        return p;
    if (is_arc_node(p->type))
        return p->prev ? p->prev : selected;
    return selected;
}

// Moves node and those behind it into a new figure. The node before it still points at node on
// return, so the caller has to cut that link, as DeleteSegment does.
FigInfo* CFigures::SplitFigure(SegmentPnt* node)
{
    if (!node || !node->fig)
        return nullptr;
    FigInfo* f = node->fig;
    const int number = GetNextFigureNumber(f->num);
    if (number == 0) {
        CPrompt prompt(res(22226), 4);
        prompt.ShowNotice(res(22224));
        return nullptr;
    }
    FigInfo* g = NewFigInfo();
    g->num = static_cast<std::int16_t>(number);
    g->fc = f->fc;
    g->status = f->status;
    g->type = f->type;
    g->name = f->name;
    g->closed = 0;
    g->grp = static_cast<std::int16_t>(f->fc ? GetNextSequence(f->fc) : 0);
    g->first = node;
    // No segment ends at a first node, so an arc or spline type must not stay on it.
    node->type = SegmentPnt::kLine;
    node->prev = nullptr;
    f->closed = 0;
    std::int16_t count = 1;
    int moved = 0;
    int guard = 0;
    for (SegmentPnt* n = node; n && guard < kMaxNodes; n = n->next, ++guard) {
        // RecFind needs the node's old number, so it runs before count replaces it.
        const int found = m_tableOpen ? m_db.RecFind(f->num, n->num) : 0;
        n->fig = g;
        n->num = count++;
        if (found)
            m_db.RecUpdate(n);
        else if (m_tableOpen)
            m_db.UpdateSegment(n);
        ++moved;
    }
    // Six nodes split at the fourth leave a count of 3 in each figure.
    g->count = moved;
    f->count -= moved;
    InsertFigure(g, 1);
    PostFigureStarted();
    return g;
}

// Cuts the links to both neighbours without joining them to each other, so a node taken from the
// middle leaves two chains. Callers take end nodes, or first set figure->first to the part they
// keep.
void CFigures::RemoveNode(SegmentPnt* node, int withTable)
{
    if (!node)
        return;
    FigInfo* f = node->fig;
    if (f && f->first == node)
        f->first = node->next;
    if (node->prev)
        node->prev->next = nullptr;
    if (node->next)
        node->next->prev = nullptr;
    drop_graphics(node);
    if (withTable == 1 && m_tableOpen)
        m_db.DeleteSegment(node);
    if (f)
        --f->count;
    ForgetNode(node);
    delete node;
}

// Deletes the segment that starts at a. A line or spline ends at b; an arc ends at c, behind its
// second node b. Whatever follows a segment deleted from the middle becomes a figure of its own.
// The figure may be freed here, so the caller must check before using it again.
void CFigures::DeleteSegment(SegmentPnt* a)
{
    SegmentPnt* b = a ? a->next : nullptr;
    if (!b)
        return;
    FigInfo* f = a->fig;
    if (b->type == SegmentPnt::kLine || b->type == SegmentPnt::kSpline) {
        if (f && f->first == a) {
            RemoveNode(a, 1);
        } else if (b->next) {
            SplitFigure(b);
            // SplitFigure cleared b->prev only; left alone, a->next would still chain the old
            // figure into the new one.
            a->next = nullptr;
            drop_graphics(a);
        } else {
            RemoveNode(b, 1);
            drop_graphics(a);
        }
    } else if (is_arc_node(b->type)) {
        SegmentPnt* c = b->next;
        if (!c) {
            RemoveNode(b, 1);
        } else if (!c->next) {
            // Working from the end backwards, each node removed is the last of its chain.
            RemoveNode(c, 1);
            RemoveNode(b, 1);
            drop_graphics(a);
        } else if (f && f->first == a) {
            // C becomes the first node before its neighbours go.
            f->first = c;
            c->type = SegmentPnt::kLine;
            RemoveNode(b, 1);
            RemoveNode(a, 1);
            f->first = c;
            WriteNode(c);
        } else {
            SplitFigure(c);
            b->next = nullptr;
            RemoveNode(b, 1);
            drop_graphics(a);
        }
    } else {
        return;
    }
    if (f) {
        // A single node has no segment. It is left over when a was the first node and the deleted
        // segment was the only one.
        if (CountNodes(f) <= 1)
            DeleteFigure(f, 1);
        else
            DrawFigure(f, nvgraphics::kNoKey, 0);
    }
    if (m_tableOpen)
        m_db.DBFlush();
}

void CFigures::ConfirmDeleteSegment(SegmentPnt* a)
{
    SegmentPnt* b = a ? a->next : nullptr;
    if (!b)
        return;
    const FigInfo* f = a->fig;
    CString line1, line2;
    line1.Format(res(22292), f && f->fc ? f->fc->code.GetString() : L"", f ? static_cast<int>(f->grp) : 0,
                 f ? f->name.GetString() : L"");
    const SegmentPnt* c = b->next;
    if (b->type == SegmentPnt::kLine) {
        line2.Format(res(22293), a->pnt.idTxt.GetString(), b->pnt.idTxt.GetString());
    } else if (b->type == SegmentPnt::kArc1) {
        if (c)
            line2.Format(res(22294), a->pnt.idTxt.GetString(), c->pnt.idTxt.GetString());
        else
            line2.Format(res(22295), a->pnt.idTxt.GetString(), b->pnt.idTxt.GetString());
    } else if (b->type == SegmentPnt::kArc3Point) {
        if (c)
            line2.Format(res(22296), a->pnt.idTxt.GetString(), b->pnt.idTxt.GetString(), c->pnt.idTxt.GetString());
        else
            line2.Format(res(22297), a->pnt.idTxt.GetString(), b->pnt.idTxt.GetString());
    }
    CString text;
    text.Format(L"%s\n%s\n%s", res(22299).GetString(), line1.GetString(), line2.GetString());
    CPrompt prompt(res(22298), 4);
    if (prompt.AskYesNo(text, 1) == 1) {
        DeleteSegment(a);
        update_view();
    }
}

// With withTable at 1 the figure is found on m_figures by number, unlinked and freed. With another
// value it is freed without being unlinked, so it must not be on the list.
void CFigures::DeleteFigure(FigInfo* figure, int withTable)
{
    if (!figure)
        return;
    if (figure == m_active)
        SetActiveFigure(0);
    // Removing the only remaining node sets first to null, which ends the loop.
    while (SegmentPnt* last = GetLastNode(figure))
        RemoveNode(last, withTable);
    if (withTable != 1) {
        delete figure;
        return;
    }
    for (FigInfo** link = &m_figures; *link; link = &(*link)->next) {
        if ((*link)->num == figure->num) {
            FigInfo* found = *link;
            *link = found->next;
            delete found;
            break;
        }
    }
    if (m_tableOpen)
        m_db.DBFlush();
}

int CFigures::ConfirmDeleteFigure(FigInfo* figure)
{
    if (!figure)
        return 0;
    CString text;
    if (figure->first) {
        const int segments = CountNodes(figure) - 1;
        text.Format(CLoadStr::ForCount(22290, 37671, segments), figure->first->pnt.idTxt.GetString(),
                    GetLastNode(figure)->pnt.idTxt.GetString(), segments);
    } else {
        text = res(22291);
    }
    CPrompt prompt(res(22289), 4);
    int deleted = 0;
    if (prompt.AskYesNo(text, 1) == 1) {
        // Tested before DeleteFigure, which resets the active figure.
        if (figure == m_active) {
            if (CKestrovaApp* app = app_object())
                app->SetLineCommand(0);
        }
        DeleteFigure(figure, 1);
        deleted = 1;
    }
    update_view();
    return deleted;
}

// Turns lines into splines or back; arc nodes keep their type. It drops the graphics of the whole
// figure without redrawing, so the caller has to follow with DrawFigure.
int CFigures::SetFigureSmooth(FigInfo* figure, int smooth)
{
    if (!figure)
        return 0;
    const int from = smooth ? SegmentPnt::kLine : SegmentPnt::kSpline;
    const int to = smooth ? SegmentPnt::kSpline : SegmentPnt::kLine;
    // The guard ends the walk should the links ever form a loop.
    int guard = 0;
    for (SegmentPnt* n = figure->first; n && guard < kMaxNodes; n = n->next, ++guard) {
        if (n->type == from) {
            n->type = static_cast<std::int16_t>(to);
            if (m_tableOpen)
                m_db.UpdateSegment(n);
        }
        drop_graphics(n);
    }
    if (m_tableOpen)
        m_db.DBFlush();
    return 1;
}

void CFigures::SmoothFigure(FigInfo* figure)
{
    if (SetFigureSmooth(figure, 1))
        DrawFigure(figure, nvgraphics::kNoKey, 0);
}

void CFigures::UnsmoothFigure(FigInfo* figure)
{
    if (SetFigureSmooth(figure, 0))
        DrawFigure(figure, nvgraphics::kNoKey, 0);
}

void CFigures::RenamePoint(const CString& oldId, const CString& newId, CgPoint* point)
{
    if (oldId.IsEmpty())
        return;
    for (FigInfo* figure = m_figures; figure; figure = figure->next) {
        int guard = 0;
        // Every node of the point: a closed figure carries it at both ends.
        for (SegmentPnt* node = figure->first; node && guard < kMaxNodes; node = node->next, ++guard) {
            if (node->pnt.GetIdTxt() != oldId)
                continue;
            // The new id is set after getPnt has filled the node's point, so it stands whatever id
            // was copied.
            if (point)
                point->getPnt(&node->pnt);
            node->pnt.SetIdTxt(newId);
            WriteNode(node);
        }
    }
}

// For lines A B C D and point B, the first round deletes B-C and splits off C D; the second
// deletes A-B and with it the old figure, so C D remains. id is a copy because the caller's text
// may belong to a node freed here.
void CFigures::RemovePoint(CString id)
{
    FigInfo* figure = m_figures;
    while (figure) {
        FigInfo* following = figure->next;
        // Each round deletes one segment at the point, so the rounds are
        // bounded by the figure's nodes.
        for (int round = 0; round < kMaxNodes; ++round) {
            SegmentPnt* x = figure->first;
            for (int guard = 0; x && x->pnt.GetIdTxt() != id && guard < kMaxNodes; ++guard)
                x = x->next;
            if (!x)
                break;
            if (!x->prev && !x->next) {
                // Later figures are still searched: the point may be in them.
                DeleteFigure(figure, 1);
                break;
            }
            SegmentPnt* start = nullptr;
            if (x->next && !is_arc_node(x->type))
                start = x;  // the segment that starts at the point
            else if (is_arc_node(x->type))
                start = x->prev;  // the arc the point is the middle of
            else
                start = x->prev && is_arc_node(x->prev->type) ? x->prev->prev : x->prev;  // the one ending at it
            // With no segment to delete, another round would only find the same node again.
            if (!start)
                break;
            DeleteSegment(start);
            // DeleteSegment may have freed the figure, so its address is compared with the list
            // and nothing is read through it.
            bool listed = false;
            for (FigInfo* f = m_figures; f; f = f->next)
                listed = listed || f == figure;
            if (!listed)
                break;
        }
        figure = following;
    }
    if (m_tableOpen)
        m_db.DBFlush();
}
