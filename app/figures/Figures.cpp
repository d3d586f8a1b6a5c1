/*
 * Builds, extends and frees the figure list and mirrors its nodes into the figure table. Open
 * binds the object to a project: it drops the old list, opens or creates the table, and
 * LoadFigures regroups its records into figures. AddPoint then grows a chain node by node and
 * writes what it adds. The list owns the headers and a header owns its nodes, while m_active,
 * m_selected and the line command bar merely borrow pointers that must be cleared before a node or
 * figure goes. Without an open table the writes return 0 and the figures exist in memory alone.
 */
#include "app/figures/Figures.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/figures/FigureListDlg.h"
#include "app/figures/LineCmdBar.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/TopoToolbar1.h"
#include "app/mapview/NDCView.h"
#include "app/points/EdFcfDoc.h"
#include "app/project/CgPointsKV.h"
#include "app/rawdata/ProjectFiles.h"
#include "app/rawdata/SvPnts.h"
#include "compute/FeatureControl.h"
#include "compute/StatusRecords.h"
#include "compute/Pnt.h"
#include "compute/cogo_angles.h"
#include "framework/CWinApp.h"
#include "kits/CProgressWnd.h"
#include "ui/CLoadStr.h"

namespace {

constexpr LandXMLElemType kFiguresElemType = 62;
constexpr UINT IDS_LOAD_TEXT = 22222;
constexpr UINT IDS_LOAD_TITLE = 22223;
constexpr UINT IDS_OPEN_TITLE = 22226;
constexpr UINT IDS_OPEN_FAILED = 22227;
constexpr UINT IDS_CREATE_FAILED_BECAUSE = 30413;
constexpr UINT IDS_NO_FIGURE_NUMBER = 22224;
constexpr UINT IDS_CREATE_FAILED = 22225;
constexpr double kLoadMemoryKB = 1024.0;
constexpr int kCommandLine = 2332;
constexpr int kCommandSpline = 2333;
constexpr int kCommandArcPoint = 2334;
constexpr int kCommandArcCentre = 2336;
constexpr int kCodeLength = 32;

CKestrovaApp* app_object() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

CEdFcfDoc* feature_codes()
{
    CKestrovaApp* app = app_object();
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    return doc ? doc->GetFeatureCodeDoc() : nullptr;
}

CProjectFiles* project_files()
{
    CKestrovaApp* app = app_object();
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    return doc ? doc->GetProjectFiles() : nullptr;
}

// An arc takes three nodes: start, middle and end. The middle one carries the arc type, so these
// types mark an arc that still needs the node after it.
bool is_arc_middle(int type)
{
    return type == SegmentPnt::kArc1 || type == SegmentPnt::kArc2 || type == SegmentPnt::kArc3Point;
}

}  // namespace

CFigures::CFigures() : Object(nullptr) { setType(kFiguresElemType); }

CFigures::~CFigures()
{
    DeleteAll();
    // A created table carries no alias, so nothing else could close it: left
    // open it would refuse every later open of the same file.
    m_db.DBClose();
}

// Does not unlink the header, so a figure still in the list must be taken out by the caller, as
// DeleteAll does by moving the head on.
void CFigures::FreeFigure(FigInfo* figure)
{
    if (!figure)
        return;
    SegmentPnt* node = figure->first;
    // The chain is bounded by its own links; a node count that lies does not
    // matter here.
    while (node) {
        SegmentPnt* next = node->next;
        delete node;
        node = next;
    }
    delete figure;
}

void CFigures::DeleteAll()
{
    while (m_figures) {
        FigInfo* next = m_figures->next;
        FreeFigure(m_figures);
        m_figures = next;
    }
    // With the count at 0, GetNextFigureNumber returns its start value without a scan.
    m_inserted = 0;
    m_active = nullptr;
    m_selected = nullptr;
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd())) {
        if (auto* bar = dynamic_cast<CLineCmdBar*>(frame->GetBar(CMainFrame::BarLineCmd)))
            bar->ForgetNode(nullptr);
    }
}

int CFigures::Open(CSvPnts* pointStore)
{
    // The old list and table go first, so the failing returns below leave an empty list and
    // m_tableOpen at 0.
    m_pointStore = pointStore;
    DeleteAll();
    m_db.DBClose();
    m_tableOpen = 0;

    // The figure table sits beside the point table and takes its name.
    CgPointsKV* group = pointStore ? pointStore->GetPoints() : nullptr;
    CString path = group ? group->getDatabase() : CString();
    if (path.IsEmpty()) {
        if (CProjectFiles* files = project_files())
            path = files->MakeProjectFilePath(L".dbf");
    }
    // An empty path also ends here. Case is ignored: "SITE.DBF" passes and becomes
    // "SITE_figures.dbf".
    if (path.GetLength() < 4 || path.Right(4).CompareNoCase(L".dbf") != 0)
        return 0;
    path = path.Left(path.GetLength() - 4) + L"_figures.dbf";

    if (!CProjectFiles::FileExists(path)) {
        m_tableOpen = m_db.DBCreate(&path);
        // Without a table every figure of the session would be lost on the
        // next opening: the surveyor must know now.
        if (!m_tableOpen) {
            // Why, when the system said: a full card, one that takes no
            // writing.
            CString text = CLoadStr(IDS_CREATE_FAILED);
            // Error 0 means the system gave no reason, and the general text stands. The temporary
            // string from FromUtf8 lives until Format has returned, so its pointer is valid for
            // the call.
            if (const int error = m_db.DBSystemError())
                text.Format(CLoadStr(IDS_CREATE_FAILED_BECAUSE), static_cast<const wchar_t*>(path),
                            static_cast<const wchar_t*>(CString::FromUtf8(std::strerror(error))));
            CPrompt prompt(CLoadStr(IDS_OPEN_TITLE), 4);
            prompt.ShowNotice(text);
        }
        // A table just created has no records, so there is nothing to load.
        return m_tableOpen;
    }
    if (!m_db.DBOpen(&path)) {
        CPrompt prompt(CLoadStr(IDS_OPEN_TITLE), 4);
        prompt.ShowNotice(CLoadStr(IDS_OPEN_FAILED));
        return 0;
    }
    m_tableOpen = 1;
    LoadFigures();
    return 1;
}

void CFigures::EndFigure(FigInfo* figure)
{
    // LoadFigures calls this before its first figure and after the loop, when there may be none to
    // end.
    if (!figure)
        return;
    // Counted from the chain, since records whose point is missing gave no node. InsertFigure must
    // wait until the chain is complete because it compares the first and last node to set closed.
    figure->count = CountNodes(figure);
    InsertFigure(figure, 1);
}

void CFigures::LoadFigures()
{
    const long count = m_db.RecCount();
    if (count <= 0)
        return;
    CKestrovaApp* app = app_object();
    CEdFcfDoc* codes = feature_codes();
    CgPointsKV* group = m_pointStore ? m_pointStore->GetPoints() : nullptr;

    CProgressWnd progress(nullptr, CLoadStr(IDS_LOAD_TITLE), FALSE, TRUE);
    progress.SetRange(0, 100, 5);
    CString text;
    text.Format(CLoadStr(IDS_LOAD_TEXT), static_cast<int>(count));
    progress.SetText(text);

    // A change of figure number starts a new header, so a figure's records must arrive together.
    // Numbers 3, 3, 5 give figure 3 with two nodes and figure 5 with one; as insertion is at the
    // head, the list then starts with 5.
    FigInfo* current = nullptr;
    SegmentPnt* last = nullptr;
    long read = 0;
    int shown = 0;
    for (int ok = m_db.RecFirst(); ok && read < count; ok = m_db.RecNext()) {
        ++read;
        const int percent = static_cast<int>(read * 100 / count);
        // Steps at 5 percent or more: with 40 records the first gives 2 and is passed over, the
        // second gives 5 and steps. The memory check and message pump thus run at most 20 times,
        // however large the table.
        if (percent - shown > 4) {
            if (app)
                app->CheckFreeMemory(kLoadMemoryKB, 1);
            progress.StepIt();
            progress.PeekAndPump(FALSE);
            shown = percent;
        }
        SegmentRec rec;
        m_db.RecGet(&rec);
        // The upper limit also keeps the number within the 16-bit field it is cast to.
        if (rec.figNum <= 0 || rec.figNum > kMaxFigureNumber)
            continue;
        if (!current || current->num != rec.figNum) {
            EndFigure(current);
            current = NewFigInfo();
            last = nullptr;
            current->num = static_cast<std::int16_t>(rec.figNum);
            current->grp = static_cast<std::int16_t>(rec.grpNum);
            current->type = static_cast<std::int16_t>(rec.figType);
            current->status = rec.status;
            current->name = rec.desc;
            if (codes) {
                CString code = rec.code;
                // A code unknown at its full length is cut to 32 characters before the lookup that
                // falls back to the default.
                if (!codes->FindCode(code))
                    code = code.Left(kCodeLength);
                current->fc = codes->GetCodeOrDefault(code);
            }
        }
        CString id = rec.id;
        id.Trim(L' ');
        // Coordinates come from the point store, not from the figure table. A record whose point
        // is gone is left out, and the chain joins its neighbours directly.
        CgPointKV* point = m_pointStore ? m_pointStore->FindPoint(id) : nullptr;
        if (!point)
            continue;
        Pnt pnt;
        point->getPnt(&pnt);
        SegmentPnt* node = NewNode(current, &pnt, rec.nodeType, last);
        // The stored number is kept, so numbering may have gaps after missing points.
        node->num = static_cast<std::int16_t>(rec.nodeNum);
        if (!last)
            current->first = node;
        last = node;
        // An arc middle or type 6 gives 2, the other types give 1. The point is updated only when
        // its value is missing or differs, so a matching project loads without writing points.
        const int geometry = rec.nodeType == 0 ? 1 : (is_arc_middle(rec.nodeType) || rec.nodeType == 6 ? 2 : 1);
        if (!point->hasValue_PointGeometry() || point->getPointGeometry() != geometry) {
            point->setPointGeometry(geometry);
            if (group)
                group->UpdatePoint(point);
        }
    }
    EndFigure(current);
    progress.Hide();
}

void CFigures::SetAutoFlush(int flag)
{
    m_autoFlush = flag;
    // Switching auto-flush on also flushes what was written while it was off.
    if (flag == 1 && m_tableOpen)
        m_db.DBFlush();
}

FigInfo* CFigures::NewFigInfo() { return new FigInfo; }

SegmentPnt* CFigures::NewNode(FigInfo* figure, const Pnt* point, int type, SegmentPnt* previous)
{
    auto* node = new SegmentPnt;
    node->fig = figure;
    if (point)
        node->pnt = *point;
    node->type = static_cast<std::int16_t>(type);
    // Links the node in behind previous: inserting N after A in A-B gives A-N-B, with B's prev set
    // to N. Without previous the caller must set the figure's first node itself; count and num are
    // left to the caller in both cases.
    if (previous) {
        node->next = previous->next;
        if (previous->next)
            previous->next->prev = node;
        previous->next = node;
        node->prev = previous;
    }
    return node;
}

FigInfo* CFigures::InsertFigure(FigInfo* figure, int draw)
{
    if (!figure)
        return nullptr;
    // The next link is overwritten, so the figure must not be in the list already.
    figure->next = m_figures;
    m_figures = figure;
    ++m_inserted;
    SegmentPnt* last = GetLastNode(figure);
    // The key test keeps two unlinked nodes (key 0) from closing a figure.
    if (last && last != figure->first && last->pnt.key != 0 && last->pnt.key == figure->first->pnt.key)
        figure->closed = 1;
    if (draw)
        DrawFigure(figure, nvgraphics::kNoKey, 0);
    return figure;
}

int CFigures::WriteNode(SegmentPnt* node)
{
    if (!node || !m_tableOpen)
        return 0;
    const int ok = m_db.UpdateSegment(node);
    if (m_autoFlush == 1)
        m_db.DBFlush();
    return ok;
}

int CFigures::WriteFigure(FigInfo* figure)
{
    if (!figure || !m_tableOpen)
        return 0;
    int ok = 1;
    // A failed record does not stop the loop; the remaining nodes are still written and the result
    // reports the failure. Flushing waits until the end instead of running per node.
    for (SegmentPnt* node = figure->first; node; node = node->next) {
        if (!m_db.UpdateSegment(node))
            ok = 0;
    }
    if (m_autoFlush == 1)
        m_db.DBFlush();
    return ok;
}

FigInfo* CFigures::AddPoint(const Pnt* point, int command, FeatureControl* code, FigInfo* figure, int,
                            int longArc)
{
    // Command 0 gives null, while a missing point hands the figure back untouched.
    if (command == 0 || !point)
        return command == 0 ? nullptr : figure;
    if (!figure) {
        CKestrovaApp* app = app_object();
        TscStat* state = app ? app->GetState() : nullptr;
        const int number = GetNextFigureNumber(state ? state->figureId : 1);
        if (number == 0) {
            // A figure 0 would never load again: the point stays unlinked.
            CPrompt prompt(CLoadStr(IDS_OPEN_TITLE), 4);
            prompt.ShowNotice(CLoadStr(IDS_NO_FIGURE_NUMBER));
            return nullptr;
        }
        FigInfo* fresh = NewFigInfo();
        fresh->num = static_cast<std::int16_t>(number);
        // Taken from the caller's code before the default is filled in: a figure started without a
        // code gets sequence 0, even though it then carries the default entry.
        fresh->grp = static_cast<std::int16_t>(code ? GetNextSequence(code) : 0);
        if (!code) {
            if (CEdFcfDoc* codes = feature_codes())
                code = codes->GetCodeOrDefault(CString());
        }
        fresh->fc = code;
        fresh->name = code ? code->code : CString();
        // An arc cannot begin with its middle, so a figure started under an arc command gets a
        // plain first node.
        SegmentPnt* node = NewNode(fresh, point, command == kCommandSpline ? SegmentPnt::kSpline : 0, nullptr);
        node->num = 1;
        fresh->first = node;
        fresh->count = 1;
        InsertFigure(fresh, 1);
        WriteFigure(fresh);
        PostFigureStarted();
        return fresh;
    }

    // Null for a figure made in the list dialog that has no points yet; the node then becomes its
    // first.
    SegmentPnt* last = GetLastNode(figure);
    int type = 0;
    switch (command) {
    case kCommandLine:
        if (last && last->pnt.GetIdTxt() == point->GetIdTxt())
            return figure;
        break;
    case kCommandSpline:
        // A spline also refuses a different point at practically the same place; a line compares
        // identifiers alone.
        if (last && (last->pnt.GetIdTxt() == point->GetIdTxt() || dist(&last->pnt, point, 1) < 1e-5))
            return figure;
        type = SegmentPnt::kSpline;
        break;
    case kCommandArcPoint:
    case kCommandArcCentre:
        // An arc middle needs a start node before it, may not follow another middle, and must lie
        // at least 0.001 from the start. The arc's end comes from a later line or spline command.
        if (!last || is_arc_middle(last->type) || dist(&last->pnt, point, 1) < 0.001)
            return figure;
        type = command == kCommandArcPoint ? SegmentPnt::kArc3Point
                                           : (longArc ? SegmentPnt::kArc2 : SegmentPnt::kArc1);
        break;
    default:
        break;
    }
    SegmentPnt* node = NewNode(figure, point, type, last);
    // Numbered from the last node rather than from count, so gaps cause no duplicates: nodes 1, 2,
    // 4 are followed by 5.
    node->num = static_cast<std::int16_t>(last ? last->num + 1 : 1);
    if (!last)
        figure->first = node;
    ++figure->count;
    WriteNode(node);
    // With auto-flush off the node is written but neither flushed nor drawn here.
    if (m_autoFlush == 1)
        DrawFigure(figure, nvgraphics::kNoKey, 0);
    return figure;
}

int CFigures::GetNextFigureNumber(int start) const
{
    if (start < 1 || start > kMaxFigureNumber)
        start = 1;
    if (m_inserted == 0)
        return start;
    std::vector<int> used;
    for (FigInfo* f = m_figures; f; f = f->next) {
        if (f->num >= start)
            used.push_back(f->num);
    }
    std::sort(used.begin(), used.end());
    // Walks the sorted numbers until a gap shows. Used 1, 2, 4 from start 1 gives 3; repeated
    // numbers are passed over. Numbers below start are not considered, even when free, and a full
    // range ends at 32767, which is returned as 0.
    int candidate = start;
    for (int number : used) {
        if (number == candidate)
            ++candidate;
        else if (number > candidate)
            break;
    }
    return candidate >= 1 && candidate <= kMaxFigureNumber ? candidate : 0;
}

int CFigures::GetNextSequence(const FeatureControl* code) const
{
    if (!code)
        return 0;
    // One above the highest in use, so gaps are not refilled: sequences 1 and 4 give 5. Codes are
    // compared by pointer, not by text.
    int highest = 0;
    for (FigInfo* f = m_figures; f; f = f->next) {
        if (f->fc == code)
            highest = std::max<int>(highest, f->grp);
    }
    return highest + 1;
}

FigInfo* CFigures::FindFigure(int number) const
{
    for (FigInfo* f = m_figures; f; f = f->next) {
        if (f->num == number)
            return f;
    }
    return nullptr;
}

int CFigures::GetFigureCount() const
{
    int n = 0;
    for (FigInfo* f = m_figures; f; f = f->next)
        ++n;
    return n;
}

SegmentPnt* CFigures::GetLastNode(const FigInfo* figure) const
{
    if (!figure || !figure->first)
        return nullptr;
    SegmentPnt* node = figure->first;
    while (node->next)
        node = node->next;
    return node;
}

int CFigures::CountNodes(const FigInfo* figure) const
{
    // Walks the links rather than trusting the count field, which EndFigure sets from this result.
    int n = 0;
    for (SegmentPnt* node = figure ? figure->first : nullptr; node; node = node->next)
        ++n;
    return n;
}

void CFigures::SetActiveFigure(int number)
{
    // A number that is not in the list leaves no figure active, just as 0 does.
    m_active = number == 0 ? nullptr : FindFigure(number);
    // The bar continues the figure from its last node.
    CKestrovaApp* app = app_object();
    if (CTopoToolbar1* bar = app ? app->GetTopoToolbar() : nullptr)
        bar->SetActiveFigure(m_active ? GetLastNode(m_active) : nullptr);
}

void CFigures::PostFigureStarted()
{
    CKestrovaApp* app = app_object();
    CTopoToolbar1* bar = app ? app->GetTopoToolbar() : nullptr;
    // Posted rather than sent, so the bar handles it from the message loop after the present call
    // has returned.
    if (bar && bar->m_hWnd)
        bar->PostMessage(WM_COMMAND, MAKEWPARAM(kCmdFigureStarted, 0), 0);
}

void CFigures::MakeActive(FigInfo* figure)
{
    m_active = figure;
    CKestrovaApp* app = app_object();
    if (CTopoToolbar1* bar = app ? app->GetTopoToolbar() : nullptr) {
        // A figure fresh from the list dialog has no node to continue from, so the bar just
        // updates its line state; the figure is active all the same.
        SegmentPnt* last = figure ? GetLastNode(figure) : nullptr;
        bar->SetActiveFigure(last);
        if (last)
            bar->ContinueFigure(last);
        else
            bar->UpdateLineState();
    }
}

void CFigures::OnNodePicked(SegmentPnt* node)
{
    if (!node)
        return;
    // Recorded before the view check, so the selection holds even when there is no map view and
    // the bar stays closed.
    m_selected = node;
    CKestrovaApp* app = app_object();
    if (!app || !app->GetNDCView())
        return;
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ShowLineCmdBar(1, node);
}

int CFigures::SelectFigureFromList(FigInfo** figure, int showAll)
{
    if (figure)
        *figure = nullptr;
    CFigureListDlg dialog;
    dialog.SetShowAll(showAll);
    // OK without a selected row counts as no choice.
    if (dialog.DoModal() != IDOK || !dialog.GetChosen())
        return 0;
    if (figure)
        *figure = dialog.GetChosen();
    return 1;
}

void CFigures::ForgetNode(const SegmentPnt* node)
{
    if (!node)
        return;
    // Compares addresses only, and has to run before the node is deleted. m_active points to a
    // figure, not a node, so it is not touched here.
    if (m_selected == node)
        m_selected = nullptr;
    // The bar shows the node it was given; a freed node must not stay there.
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd())) {
        if (auto* bar = dynamic_cast<CLineCmdBar*>(frame->GetBar(CMainFrame::BarLineCmd)))
            bar->ForgetNode(node);
    }
}
