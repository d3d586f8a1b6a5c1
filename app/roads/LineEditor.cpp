/*
 * Edits one line of an alignment in a two-column grid whose rows follow the Row values. Open keeps
 * a copy of the line; each accepted entry goes straight into the live line, which works out the
 * values that depend on it, and the grid is filled again from the line. A click on the end point's
 * label hides the editor and starts the map's select-point tool, whose callback finds the editor
 * through a static pointer. OK and Cancel both end in Close, which compares the line with the copy
 * and tells the opener.
 */
#include "app/roads/LineEditor.h"

#include "app/roads/RoadDialogAids.h"

#include <cmath>

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/MainFrame.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"
#include "app/project/AlignmentKV.h"
#include "app/project/CgPointKV.h"
#include "app/project/LXDocKV.h"
#include "app/project/LineKV.h"
#include "compute/Pnt.h"
#include "framework/CDC.h"
#include "kits/GridDefs.h"
#include "model/PointType.h"
#include "nvgraphics/GraphicsDatabase.h"
#include "ui/CHiDpi.h"
#include "ui/CLoadStr.h"

namespace {

using roads::app_object;
using roads::sx;
using roads::utility;
using roads::kReadOnly;

constexpr UINT IDS_TITLE = 22852, IDS_FIRST_LABEL = 22853;

// An unset value gives an empty cell rather than a number. Without the utility object the value is
// still shown, with three decimals; station picks the mode handed to the formatter.
CString Distance(double value, int station = 0)
{
    CString out;
    if (value == UNSET_VALUE)
        return out;
    if (CSurveyUtility* u = utility()) {
        CSurveyUtility::DistanceOptions options;
        options.mode = station ? 1 : 0;
        u->FormatDistance(out, value, options);
    } else {
        out.Format(L"%.3f", value);
    }
    return out;
}

CString Direction(double value)
{
    CString out;
    if (value == UNSET_VALUE)
        return out;
    if (CSurveyUtility* u = utility())
        u->FormatDirection(out, value);
    else
        out.Format(L"%.6f", value);
    return out;
}

// A missing point gives UNSET_VALUE, which Distance turns into an empty cell, so ValueText needs
// no test of its own for the coordinates.
double Coordinate(const PointType* p, bool northing)
{
    if (!p)
        return UNSET_VALUE;
    Pnt pnt;
    p->getPnt(pnt);
    return northing ? pnt.northing : pnt.easting;
}

}  // namespace

IMPLEMENT_DYNAMIC(CLineEditor, CXGDialog)

BEGIN_MESSAGE_MAP(CLineEditor, CXGDialog)
ON_WM_PAINT()
ON_NOTIFY(NM_CLICK, CLineEditor::IDC_LE_GRID, OnGridClick)
ON_NOTIFY(GVN_ENDLABELEDIT, CLineEditor::IDC_LE_GRID, OnGridEndEdit)
END_MESSAGE_MAP()

namespace {
// The select-point tool's callback carries no context: it finds the editor here.
CLineEditor* s_lineEditor = nullptr;
constexpr UINT IDS_PICK_END = 22865;
constexpr int kPickedObject = 2382;
}  // namespace

CLineEditor::CLineEditor(CWnd* parent) : CXGDialog(IDD, parent) { s_lineEditor = this; }

// The pointer is cleared only while it is this editor's: one constructed later has taken it over
// and must still be found by the map callback.
CLineEditor::~CLineEditor()
{
    if (s_lineEditor == this)
        s_lineEditor = nullptr;
    delete m_backup;
}

// The tool is switched off before the editor is looked up, so picking ends even when the editor
// has gone. Any result other than a picked point leaves the line as it was, and the editor is
// shown again either way.
void CLineEditor::OnMapPick(int result, CgPointKV* point)
{
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ActivateSelectPointTool(0, nullptr, nullptr, nullptr, 1, nullptr);
    CLineEditor* self = s_lineEditor;
    if (!self)
        return;
    if (result == kPickedObject && point && self->m_line) {
        self->ApplyEntry(RowEndPoint, point->getName());
        self->FillGrid();
    }
    self->ShowModeless(1);
}

BOOL CLineEditor::OnInitDialog()
{
    SetTitle(CString(CLoadStr(IDS_TITLE)));
    SetGrid(&m_grid);
    m_bLayoutDirty = 1;
    CXGDialog::OnInitDialog();
    FillGrid();
    return TRUE;
}

void CLineEditor::Open(LineKV* line, AlignmentKV* alignment, Done done)
{
    if (!line)
        return;
    m_line = line;
    m_alignment = alignment;
    m_done = std::move(done);
    // A copy left from an earlier Open is dropped first. The new one is taken before any entry can
    // reach the line, as Cancel restores from it and Close measures the change against it.
    delete m_backup;
    m_backup = new LineKV(line);
    m_backup->Copy(line);
    FillGrid();
}

CString CLineEditor::ValueText(int row)
{
    if (!m_line)
        return CString();
    const PointType* start = m_line->getStart();
    const PointType* end = m_line->getEnd();
    const double staStart = m_line->hasValue_StaStart() ? m_line->getStaStart() : UNSET_VALUE;
    switch (row) {
    case RowStartStation:
        return Distance(roads::ShownStation(m_alignment, staStart), 1);
    case RowStartPoint:
        return start && start->hasValue_PntRef() ? start->getPntRef() : CString();
    case RowStartNorthing:
        return Distance(Coordinate(start, true));
    case RowStartEasting:
        return Distance(Coordinate(start, false));
    case RowDirection:
        return m_line->hasValue_Dir() ? Direction(m_line->getDir()) : CString();
    case RowLength:
        return m_line->hasValue_Length() ? Distance(m_line->getLength()) : CString();
    case RowEndNorthing:
        return Distance(Coordinate(end, true));
    case RowEndEasting:
        return Distance(Coordinate(end, false));
    case RowEndStation:
        // The end station is not stored but derived: start 1000 and length 250 give the internal
        // station 1250, which is then shown through the alignment's equations. Without a start
        // station or a length the cell stays empty.
        return staStart != UNSET_VALUE && m_line->hasValue_Length()
                   ? Distance(roads::ShownStation(m_alignment, staStart + m_line->getLength()), 1)
                   : CString();
    case RowEndPoint:
        return end && end->hasValue_PntRef() ? end->getPntRef() : CString();
    default:
        return CString();
    }
}

void CLineEditor::FillGrid()
{
    if (!m_grid.m_hWnd)
        return;
    m_grid.DeleteAllItems();
    m_grid.SetColumnCount(2);
    m_grid.SetFixedRowCount(0);
    m_grid.SetFixedColumnCount(1);
    m_grid.SetEditable(TRUE);
    m_grid.SetListMode(FALSE);
    m_grid.SetRowCount(RowCount);
    for (int r = 0; r < RowCount; ++r) {
        m_grid.SetItemText(r, 0, CLoadStr(IDS_FIRST_LABEL + r));
        m_grid.SetItemText(r, 1, ValueText(r));
        // The four start rows are locked: this editor does not move the start. ApplyEntry refuses
        // the same rows by its own test, so the two limits must change together.
        if (r <= RowStartEasting) {
            m_grid.SetItemState(r, 1, GVIS_READONLY);
            m_grid.SetItemBkColour(r, 1, kReadOnly);
        }
    }
    m_bLayoutDirty = 1;
    Invalidate();
}

// Each case reads the text, stores it in the line and lets the line bring its other values into
// step. Direction, length and end station lead to a new end point; end coordinates and a named end
// point lead to a new length and direction. Empty text is refused except for the end point's name.
int CLineEditor::ApplyEntry(int row, const CString& typed)
{
    if (!m_line || row < RowDirection || row > RowEndPoint)
        return 0;
    CString text = typed;
    text.Trim();
    CSurveyUtility* u = utility();
    CString error;
    int applied = 0;
    switch (row) {
    case RowDirection: {
        if (text.IsEmpty() || !u)
            break;
        // Typed as the job shows directions; the line holds its grid azimuth.
        const double dir = u->EvalDirectionInput(text, 0, 0, 1, &error, 1, 1, 0);
        if (error.IsEmpty() && dir != UNSET_VALUE) {
            m_line->setDir(u->FromDisplayDirection(dir));
            m_line->CalcEndPoint();
            applied = 1;
        }
        break;
    }
    case RowLength: {
        if (text.IsEmpty() || !u)
            break;
        const double length = u->EvalDistanceInput(text, 0, 0, 1, &error, 1, 1);
        if (error.IsEmpty()) {
            m_line->setLength(length);
            m_line->CalcEndPoint();
            applied = 1;
        }
        break;
    }
    case RowEndNorthing:
    case RowEndEasting: {
        if (text.IsEmpty() || !u || !m_line->getEnd())
            break;
        const double value = u->EvalDistanceInput(text, 0, 0, 1, &error, 1, 1);
        if (error.IsEmpty()) {
            if (row == RowEndNorthing)
                m_line->getEnd()->setNorthing(value);
            else
                m_line->getEnd()->setEasting(value);
            // The end now leads, so length and direction are worked out from it. CalcEndPoint here
            // would go the other way and move the end from the old length and direction.
            m_line->UpdateLengthAndDir();
            applied = 1;
        }
        break;
    }
    case RowEndStation: {
        if (text.IsEmpty() || !u)
            break;
        const double station = u->EvalDistanceInput(text, 0, 0, 1, &error, 1, 0);
        if (error.IsEmpty() && !roads::TellStationInGap(m_alignment, station, CString(CLoadStr(IDS_TITLE)))) {
            // The station typed is one read on the ground; the line's end
            // lies at its internal station.
            const double end = m_alignment ? m_alignment->StationToInternal(station).value : station;
            // The length is the difference of two internal stations: an end at 1250 on a line
            // starting at 1000 gives 250. A line with no start station is measured from 0.
            m_line->setLength(end - (m_line->hasValue_StaStart() ? m_line->getStaStart() : 0.0));
            m_line->CalcEndPoint();
            applied = 1;
        }
        break;
    }
    case RowEndPoint:
        if (!m_line->getEnd())
            break;
        // Clearing the name drops the reference to the point and nothing else is recalculated. A
        // name the job does not hold leaves the end as it was.
        if (text.IsEmpty()) {
            m_line->getEnd()->resetValue_PntRef();
            applied = 1;
        } else if (TheLXDoc().FindPoint(text)) {
            m_line->getEnd()->setPntRef(text);
            m_line->UpdateLengthAndDir();
            applied = 1;
        }
        break;
    default:
        break;
    }
    // Filled again after a refusal too: one entry changes several rows, and a refused text gives
    // way to the value the line still holds.
    FillGrid();
    return applied;
}

void CLineEditor::OnGridClick(NMHDR*, LRESULT* result)
{
    const CCellID cell = m_grid.GetFocusCell();
    if (cell.col == 0 && cell.row == RowEndPoint && m_line) {
        // The end point's label picks it on the map.
        if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd())) {
            HideModeless();
            frame->ActivateSelectPointTool(1, CString(CLoadStr(IDS_PICK_END)).GetString(), nullptr,
                                           &CLineEditor::OnMapPick, 1, nullptr);
        }
        if (result)
            *result = 0;
        return;
    }
    if (cell.col == 1 && cell.row >= RowDirection && cell.row <= RowEndPoint)
        m_grid.SendMessage(WM_KEYDOWN, VK_F1 + 1, 0);  // F2: edit the cell
    if (result)
        *result = 0;
}

void CLineEditor::OnGridEndEdit(NMHDR* header, LRESULT* result)
{
    if (result)
        *result = 0;
    const auto* info = reinterpret_cast<const GV_DISPINFO*>(header);
    if (info && info->item.col == 1)
        ApplyEntry(info->item.row, info->item.strText);
}

// The comparison needs both line and copy, so it comes before the copy is deleted. After Cancel
// the two agree and the opener is told of no change.
void CLineEditor::Close()
{
    double change = 0.0;
    int changed = 0;
    if (m_backup && m_line) {
        // New less old: a line turned from 45 to 47.5 degrees reports 2.5.
        change = m_line->getDir() - m_backup->getDir();
        // An end that moved without a turn still drags the elements behind.
        const Pnt was = [&] {
            Pnt p;
            if (m_backup->getEnd())
                m_backup->getEnd()->getPnt(p);
            return p;
        }();
        Pnt now;
        if (m_line->getEnd())
            m_line->getEnd()->getPnt(now);
        const bool moved = std::fabs(was.easting - now.easting) >= 1e-6 ||
                           std::fabs(was.northing - now.northing) >= 1e-6;
        // Either test is enough. A line made 10 longer in the same direction has a change of 0,
        // yet its end has moved, so changed is 1.
        changed = std::fabs(change) >= 1e-6 || moved ? 1 : 0;
    }
    delete m_backup;
    m_backup = nullptr;
    if (NDCModel* model = NDCModel::Get()) {
        for (int cls : {7, 8, 9})
            model->ClearMarkers(cls);
    }
    HideModeless();
    // Line and callback are taken into locals and the members cleared before the call, so the
    // opener can open the editor again from inside it, and a second Close tells nobody.
    LineKV* line = m_line;
    m_line = nullptr;
    Done done = std::move(m_done);
    m_done = nullptr;
    if (done)
        done(line, change, changed);
}

void CLineEditor::OnOK() { Close(); }

void CLineEditor::OnCancel()
{
    // Must come before Close, which deletes the copy. Entries were applied to the live line as
    // they were typed, so copying back is what undoes them.
    if (m_backup && m_line)
        m_line->Copy(m_backup);
    Close();
}

void CLineEditor::OnPaint()
{
    // Constructed even when there is nothing to lay out: it validates the window, and without it
    // Windows would go on sending paint messages.
    CPaintDC dc(this);
    if (!m_bLayoutDirty || !m_grid.m_hWnd)
        return;
    CRect r;
    GetClientRect(&r);
    LayoutFrame(r);
    m_grid.MoveWindow(r.left + 1, r.top + 2, r.Width() - 2, r.Height() - 4, TRUE);
    m_grid.SetColumnWidth(0, sx(100));
    // The value column takes the width the label column leaves, less a few pixels.
    m_grid.SetColumnWidth(1, r.Width() - 2 - sx(100) - 4);
    m_bLayoutDirty = 0;
}
