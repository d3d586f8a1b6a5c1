/*
 * Shows one curve in a grid of rows and serves two uses: with a curve and a callback it edits an
 * alignment's element, otherwise it is a calculator that stores solved points in the job. Typed
 * text, a map pick or a new method goes into CurveCalcLogic's working copy, and FillGrid then
 * solves, redraws the preview and rewrites the rows. Open starts a use and Close ends it by
 * calling the callback, if there is one. The map tool's callback has no context, so a static
 * pointer and the remembered row lead it back to the editor.
 */
#include "app/roads/CurveEditor.h"

#include "app/roads/RoadDialogAids.h"

#include "app/project/AlignmentKV.h"

#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/points/DlgEditPnts.h"
#include "app/project/CgPointKV.h"
#include "app/project/CurveKV.h"
#include "compute/Pnt.h"
#include "framework/CDC.h"
#include "kits/GridDefs.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "model/PointType.h"
#include "ui/CHiDpi.h"
#include "ui/CLoadStr.h"

namespace {

using roads::app_object;
using roads::sx;
using roads::sy;
using roads::utility;
using roads::kReadOnly;

// IDS_FIRST_LABEL is the base of a run of row labels that FillGrid computes. With the current rows
// the run ends at 20899, right below IDS_NOT_SOLVED, so one more row at the end would take that
// text as its label.
constexpr UINT IDS_TITLE_EDITOR = 20870, IDS_TITLE_CALCULATOR = 20866, IDS_FIRST_LABEL = 20873;
constexpr UINT IDS_NOT_SOLVED = 20900, IDS_RIGHT = 20901, IDS_LEFT = 20902, IDS_RIGHT_ENTRY = 20906;
constexpr UINT IDS_STORE_END = 20867, IDS_STORE_CENTRE = 20869, IDS_CLOSE = 26296;
constexpr UINT IDS_NO_POINT_BEFORE = 20907, IDS_NO_POINT_AFTER = 20908;
using L = CurveCalcLogic;

// These rows hold directions, which are converted between the job's display frame and grid
// azimuths. The angles of IsAngle must stay out of this set, or they would be turned with the
// frame.
bool IsDirection(int row)
{
    return row == L::RowChordDir || row == L::RowStartDirection || row == L::RowEndDirection;
}

bool IsAngle(int row)
{
    return row == L::RowDelta || row == L::RowDegreeArc || row == L::RowDegreeChord;
}

bool IsStation(int row)
{
    return row == L::RowStartStation || row == L::RowEndStation || row == L::RowPIStation;
}

bool IsPointName(int row)
{
    return row == L::RowCentrePoint || row == L::RowStartPoint || row == L::RowEndPoint;
}

// The job's point of that name; null when there is none.
CgPointKV* JobPoint(const CString& name)
{
    CKestrovaApp* app = app_object();
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    CSvPnts* store = doc ? doc->GetPointStore() : nullptr;
    return store && !name.IsEmpty() ? store->FindPoint(name) : nullptr;
}

}  // namespace

IMPLEMENT_DYNAMIC(CCurveEditor, CXGDialog)

BEGIN_MESSAGE_MAP(CCurveEditor, CXGDialog)
ON_WM_PAINT()
ON_CBN_SELCHANGE(CCurveEditor::IDC_CE_METHOD, OnMethodChanged)
ON_NOTIFY(NM_CLICK, CCurveEditor::IDC_CE_GRID, OnGridClick)
ON_NOTIFY(GVN_ENDLABELEDIT, CCurveEditor::IDC_CE_GRID, OnGridEndEdit)
ON_BN_CLICKED(IDC_XG_EXTRA, OnStoreCentre)
END_MESSAGE_MAP()

namespace {
// The select-point tool's callback carries no context: it finds the editor here.
CCurveEditor* s_curveEditor = nullptr;
// The one result OnMapPick takes as a picked point; with any other it just brings the editor back.
constexpr int kPickedObject = 2382;
}  // namespace

// The editor constructed last receives the map picks.
CCurveEditor::CCurveEditor(CWnd* parent) : CXGDialog(IDD, parent) { s_curveEditor = this; }

CCurveEditor::~CCurveEditor()
{
    // An older editor going away must not unhook a newer one that has registered since.
    if (s_curveEditor == this)
        s_curveEditor = nullptr;
}

// Runs after OnGridClick has hidden the editor and stored m_pickRow. The tool is switched off
// first, whatever the result, and the editor returns at the end even when nothing was picked.
void CCurveEditor::OnMapPick(int result, CgPointKV* point)
{
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ActivateSelectPointTool(0, nullptr, nullptr, nullptr, 1, nullptr);
    CCurveEditor* self = s_curveEditor;
    // The editor may have been destroyed while the tool was waiting on the map.
    if (!self)
        return;
    CurveKV* work = self->m_logic.Working();
    const int row = self->m_pickRow;
    if (result == kPickedObject && point && work &&
        (row == L::RowCentrePoint || row == L::RowStartPoint || row == L::RowEndPoint)) {
        // SetPoint checks again that the row is editable; FillGrid then solves with the new
        // coordinates.
        self->m_logic.SetPoint(row, point->getName(), point->getNorthing(), point->getEasting());
        self->FillGrid(1);
    }
    self->ShowModeless(1);
}

BOOL CCurveEditor::OnInitDialog()
{
    SetTitle(CString(CLoadStr(IDS_TITLE_EDITOR)));
    // The third button is made once; the layout of each use shows or hides
    // it (ApplyUse).
    SetButtonLayout(3);
    SetGrid(&m_grid);
    SetHelpFile(L"curve_calculator.htm");
    CXGDialog::OnInitDialog();
    if (m_method.SubclassDlgItem(IDC_CE_METHOD, this)) {
        m_method.ResetContent();
        for (const L::Method& m : L::kMethods) {
            const int index = m_method.AddString(CLoadStr(m.text));
            // The mask travels as item data, so the selection is read back correctly even if the
            // combo sorts its texts.
            if (index >= 0)
                m_method.SetItemData(index, m.method);
        }
    }
    m_preview.SubclassDlgItem(IDC_CE_PREVIEW, this);
    ApplyUse();
    // Silent, because no entry has been made yet; before Open there is no working copy and the
    // call returns at once.
    FillGrid(0);
    return TRUE;
}

// Called from both OnInitDialog and Open, so the title and buttons come out right whether or not
// the window exists when a use starts.
void CCurveEditor::ApplyUse()
{
    if (m_withOwner) {
        SetTitle(CString(CLoadStr(IDS_TITLE_EDITOR)));
        SetButtonLayout(1);
        SetOkButton(GetDefaultText1());
        SetCancelButton(GetDefaultText2());
    } else {
        SetTitle(CString(CLoadStr(IDS_TITLE_CALCULATOR)));
        SetButtonLayout(3);
        SetOkButton(CString(CLoadStr(IDS_STORE_END)));
        SetExtraButton(CString(CLoadStr(IDS_STORE_CENTRE)));
        SetCancelButton(CString(CLoadStr(IDS_CLOSE)));
    }
    // Without a window the texts are only stored; OnInitDialog applies them again later.
    if (!m_hWnd)
        return;
    SetWindowText(GetTitle());
    UpdateButtons();
    // Showing or hiding the third button changes the layout, which OnPaint redoes only when this
    // flag is set.
    m_bLayoutDirty = 1;
    Invalidate();
}

void CCurveEditor::Open(CurveKV* curve, Done done, const AlignmentKV* alignment)
{
    m_alignment = curve ? alignment : nullptr;
    // Must be worked out before done is moved away on the next line, since a moved-from function
    // can no longer be tested reliably.
    m_withOwner = curve && done ? 1 : 0;
    m_done = std::move(done);
    m_logic.Open(curve, m_withOwner);
    ApplyUse();
    FillGrid(1);
}

CString CCurveEditor::ValueText(int row) const
{
    if (row == L::RowRotation) {
        const double rot = m_logic.Value(row);
        return rot == UNSET_VALUE ? CString() : CString(CLoadStr(rot == 1.0 ? IDS_RIGHT : IDS_LEFT));
    }
    if (IsPointName(row))
        return m_logic.PointName(row);
    // Stations pass through the alignment's own numbering before they are formatted; other values
    // are formatted as they are.
    const double v = IsStation(row) ? roads::ShownStation(m_alignment, m_logic.Value(row)) : m_logic.Value(row);
    CString out;
    if (v == UNSET_VALUE)
        return out;
    CSurveyUtility* u = utility();
    if (!u) {
        // Without the utility there is no job format, so a plain number with four decimals is
        // shown: 12.5 becomes 12.5000.
        out.Format(L"%.4f", v);
        return out;
    }
    if (IsDirection(row)) {
        u->FormatDirection(out, v);
    } else if (IsAngle(row)) {
        u->FormatAngle(out, v, 0, 0, 0, -1);
    } else {
        CSurveyUtility::DistanceOptions options;
        options.mode = IsStation(row) ? 1 : 0;
        u->FormatDistance(out, v, options);
    }
    return out;
}

// The common last step of every entry. It solves first, so that the derived rows match what was
// just typed, and then rebuilds the whole grid, because a new method changes which rows are
// editable. With report 0 a failure stays silent; with 1 it is told only once there is a radius,
// so half-entered curves raise no notice.
void CCurveEditor::FillGrid(int report)
{
    if (!m_logic.Working())
        return;
    const int solved = m_logic.Solve();
    if (!solved && report && m_logic.HasRadius()) {
        CPrompt notice{CXGDialog::GetAppTitle(), 4};
        notice.ShowNotice(CString(CLoadStr(IDS_NOT_SOLVED)));
    }
    // A curve that does not solve leaves the last one drawn.
    if (solved)
        DrawPreview(0);
    if (m_method.m_hWnd) {
        for (int i = 0; i < m_method.GetCount(); ++i)
            if (static_cast<unsigned>(m_method.GetItemData(i)) == m_logic.GetMethod())
                m_method.SetCurSel(i);
    }
    if (!m_grid.m_hWnd)
        return;
    m_grid.DeleteAllItems();
    m_grid.SetColumnCount(2);
    m_grid.SetFixedRowCount(0);
    m_grid.SetFixedColumnCount(1);
    m_grid.SetEditable(TRUE);
    m_grid.SetListMode(FALSE);
    m_grid.SetRowCount(L::RowCount);
    CKestrovaApp* app = app_object();
    const int landscape = app ? app->IsLandscape() : 1;
    for (int r = 0; r < L::RowCount; ++r) {
        // The two degree rows have two sets of labels: wide ones at 20879 and 20880, short ones at
        // 20881 and 20882. All later rows skip the second pair, so row 8, the tangent, gets 20883
        // in either layout.
        UINT label = IDS_FIRST_LABEL + r;
        // The degree-of-curve rows have short labels on a narrow screen.
        if (!landscape && (r == L::RowDegreeArc || r == L::RowDegreeChord))
            label += 2;
        else if (r > L::RowDegreeChord)
            label += 2;
        m_grid.SetItemText(r, 0, CLoadStr(label));
        m_grid.SetItemText(r, 1, ValueText(r));
        m_grid.SetRowHeight(r, sy(18));
        const bool editable = m_logic.Editable(r) != 0;
        m_grid.SetItemState(r, 1, editable ? 0 : GVIS_READONLY);
        m_grid.SetItemBkColour(r, 1, editable ? CLR_DEFAULT : kReadOnly);
    }
    SizeColumns();
    m_grid.Refresh();
}

void CCurveEditor::SizeColumns()
{
    if (!m_grid.m_hWnd)
        return;
    CRect r;
    m_grid.GetClientRect(&r);
    CKestrovaApp* app = app_object();
    const int label = sx(app && app->IsLandscape() ? 150 : 120);
    m_grid.SetColumnWidth(0, label);
    // The value column takes the rest less 2 pixels: a client width of 240 with a label column of
    // 120 leaves 118.
    m_grid.SetColumnWidth(1, r.Width() - label - 2);
}

void CCurveEditor::ChooseMethod(unsigned method)
{
    m_logic.SetMethod(method);
    FillGrid(1);
}

void CCurveEditor::OnMethodChanged()
{
    const int index = m_method.GetCurSel();
    if (index >= 0)
        ChooseMethod(static_cast<unsigned>(m_method.GetItemData(index)));
}

// Returns 1 when the value was taken, which does not mean that the curve solves; FillGrid tells
// that. Name rows branch off before the empty test, because ApplyPointName has its own handling of
// an empty text.
int CCurveEditor::ApplyEntry(int row, const CString& typed)
{
    if (!m_logic.Editable(row))
        return 0;
    CString text = typed;
    text.Trim();
    if (IsPointName(row))
        return ApplyPointName(row, text);
    CSurveyUtility* u = utility();
    if (text.IsEmpty() || !u)
        return 0;
    double value = 0.0;
    CString error;
    if (row == L::RowRotation) {
        CString right = CString(CLoadStr(IDS_RIGHT_ENTRY));
        right.MakeLower();
        text.MakeLower();
        // Only the exact word for right, in either case, gives 1; any other text counts as left.
        value = text == right ? 1.0 : 2.0;
    } else if (IsDirection(row) || IsAngle(row)) {
        // The last argument tells the evaluator whether the text is an angle or a direction.
        value = u->EvalDirectionInput(text, 0, 0, 1, &error, 1, 1, IsAngle(row) ? 1 : 0);
        // A direction is typed as the job shows them; the curve holds grid
        // azimuths. An angle is an angle in every frame.
        if (IsDirection(row) && error.IsEmpty())
            value = u->FromDisplayDirection(value);
    } else {
        value = u->EvalDistanceInput(text, 0, 0, 1, &error, 1, 1);
    }
    // A text the evaluators refuse leaves the value as it was.
    if (!error.IsEmpty())
        return 0;
    const int applied = m_logic.SetValue(row, value);
    FillGrid(1);
    return applied;
}

int CCurveEditor::ApplyPointName(int row, const CString& name)
{
    if (name.IsEmpty()) {
        // Nothing is cleared by an empty entry: the refill writes the stored name back into the
        // cell.
        FillGrid(1);
        return 0;
    }
    CgPointKV* point = JobPoint(name);
    if (!point) {
        // The name goes; the coordinates stay as they were.
        m_logic.ClearPointName(row);
        // The name is cleared before the notice, and the refill after it empties the cell.
        CPrompt notice{CXGDialog::GetAppTitle(), 4};
        notice.ShowNotice(CString(CLoadStr(IDS_NO_POINT_BEFORE)) + name + CString(CLoadStr(IDS_NO_POINT_AFTER)));
        FillGrid(1);
        return 0;
    }
    const int applied = m_logic.SetPoint(row, point->getName(), point->getNorthing(), point->getEasting());
    FillGrid(1);
    return applied;
}

// Offers a solved point in the point dialog and returns 1 only when the dialog reports 1. The
// curve is left alone, so the calculator can go on with it.
int CCurveEditor::StorePoint(const Pnt& solved)
{
    // A point is offered only from a curve that solves: otherwise its place
    // is a leftover of earlier values.
    if (!m_logic.Working() || !m_logic.Solve() || !defined(solved.northing) || !defined(solved.easting)) {
        CPrompt notice{CXGDialog::GetAppTitle(), 4};
        notice.ShowNotice(CString(CLoadStr(IDS_NOT_SOLVED)));
        return 0;
    }
    // Starts from an initialized point and copies just the three coordinates, so nothing else of
    // the solved point reaches the dialog.
    Pnt pnt;
    pnt.InitPnt();
    pnt.northing = solved.northing;
    pnt.easting = solved.easting;
    pnt.elevation = solved.elevation;
    // Over the calculator, which comes back on top when it closes.
    CDlgEditPnts dialog(this);
    if (dialog.EditPoint(&pnt, EDITPNT_ROLE_CALCULATED, nullptr, nullptr, CString()) != 1)
        return 0;
    return 1;
}

void CCurveEditor::OnStoreCentre()
{
    if (!m_withOwner && m_logic.Working())
        StorePoint(m_logic.CentrePoint());
}

// A click on a label starts a map pick, a click on a value edits it. Both need an editable row;
// for instance the start point can be picked in the calculator but not for an alignment's curve.
void CCurveEditor::OnGridClick(NMHDR*, LRESULT* result)
{
    const CCellID cell = m_grid.GetFocusCell();
    if (cell.col == 0 && m_logic.Editable(cell.row)) {
        // OnMapPick is static and is told nothing about the row, so it is kept here until the pick
        // comes back.
        m_pickRow = cell.row;
        const UINT title = cell.row == L::RowCentrePoint  ? 20903u
                           : cell.row == L::RowStartPoint ? 20904u
                           : cell.row == L::RowEndPoint   ? 20905u
                                                          : 0u;
        auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
        // Only the three name rows have a title; a click on any other label does nothing. The
        // editor hides because it covers the map.
        if (title && frame) {
            HideModeless();
            frame->ActivateSelectPointTool(1, CString(CLoadStr(title)).GetString(), nullptr, &CCurveEditor::OnMapPick,
                                           1, nullptr);
        }
        if (result)
            *result = 0;
        return;
    }
    if (cell.col == 1 && m_logic.Editable(cell.row))
        m_grid.SendMessage(WM_KEYDOWN, VK_F1 + 1, 0);  // F2: edit the cell
    if (result)
        *result = 0;
}

void CCurveEditor::OnGridEndEdit(NMHDR* header, LRESULT* result)
{
    if (result)
        *result = 0;
    const auto* info = reinterpret_cast<const GV_DISPINFO*>(header);
    // Column 0 holds the labels, so only edits of column 1 are entries.
    if (info && info->item.col == 1)
        ApplyEntry(info->item.row, info->item.strText);
}

// With clearOnly, or without a working copy, it asks for the map drawing to be cleared. The null
// tests in the arguments matter, as they are evaluated in that case too. The two extra lines run
// from the centre to the start and to the end.
void CCurveEditor::DrawPreview(int clearOnly)
{
    CurveKV* c = m_logic.Working();
    CKVBaseApp* app = KVGetApp();
    const bool legacy = app && app->IsHD_UseLegacyBitmap();
    const int startMark = legacy ? 3176 : 1443, endMark = legacy ? 3177 : 1445;
    constexpr int kCurveLines = 98;
    roads::DrawEditedElement(clearOnly || !c, [c] { c->DrawGeometry(); }, {7, 8},
                             {{c ? c->getStart() : nullptr, startMark, 7}, {c ? c->getEnd() : nullptr, endMark, 8}},
                             kCurveLines,
                             {{c ? c->getCenter() : nullptr, c ? c->getStart() : nullptr},
                              {c ? c->getCenter() : nullptr, c ? c->getEnd() : nullptr}});
    if (!clearOnly && m_preview.m_hWnd && IsWindowVisible())
        roads::ShowRoadInPreview(m_preview, 1);
}

// The one way out for OK with an owner and for Cancel. The drawing is cleared while the working
// copy still exists, and the curve pointer is fetched before m_logic.Close() resets it.
void CCurveEditor::Close(double change, int changed)
{
    DrawPreview(1);
    CurveKV* curve = m_logic.Curve();
    m_logic.Close();
    HideModeless();
    // The callback is moved out before it is called, so it may open the editor again with a new
    // callback without that one being wiped afterwards.
    Done done = std::move(m_done);
    m_done = nullptr;
    if (done) {
        done(curve, change, changed);
    } else if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd())) {
        frame->PostMessage(WM_COMMAND, ID_TOOL_CLOSED, 0);
    }
}

void CCurveEditor::OnOK()
{
    if (!m_withOwner) {
        // The calculator stores the curve's end point and stays open.
        if (m_logic.Working())
            StorePoint(m_logic.EndPoint());
        return;
    }
    double change = 0.0;
    int changed = 0;
    // A refusal leaves the editor open with the entries as they are, so they can be corrected.
    if (!m_logic.Accept(&change, &changed)) {
        CPrompt notice{CXGDialog::GetAppTitle(), 4};
        notice.ShowNotice(CString(CLoadStr(IDS_NOT_SOLVED)));
        return;
    }
    Close(change, changed);
}

// The edits lived in the working copy, so dropping it undoes them. The callback still runs, with a
// change of 0 and changed 0.
void CCurveEditor::OnCancel() { Close(0.0, 0); }

void CCurveEditor::OnPaint()
{
    // Constructed even when there is nothing to lay out: it validates the window, and without it
    // Windows would keep sending paint messages.
    CPaintDC dc(this);
    if (!m_bLayoutDirty || !m_grid.m_hWnd)
        return;
    CRect r;
    GetClientRect(&r);
    UpdateButtons();
    LayoutFrame(r);
    int top = r.top + 2;
    if (m_method.m_hWnd) {
        CRect own;
        m_method.GetWindowRect(&own);
        m_method.MoveWindow(r.left + 1, top, r.Width() - 2, own.Height(), TRUE);
        top += sy(24) + 2;
    }
    // The grid scrolls; the rest shows the curve being worked on, since the
    // editor covers the map.
    const int rest = r.bottom - top - 4;
    int gridHeight = rest;
    if (m_preview.m_hWnd) {
        // The preview gets two fifths and the grid the rest less a gap of 2: a rest of 300 gives
        // 120 and 178. Without a preview control the grid takes it all.
        const int previewHeight = rest * 2 / 5;
        gridHeight = rest - previewHeight - 2;
        m_preview.MoveWindow(r.left + 1, top + gridHeight + 2, r.Width() - 2, previewHeight, TRUE);
        m_preview.ShowWindow(SW_SHOW);
    }
    m_grid.MoveWindow(r.left + 1, top, r.Width() - 2, gridHeight, TRUE);
    m_bLayoutDirty = 0;
    // The value column depends on the grid's client width, so it is sized after the move.
    SizeColumns();
    // The preview has just changed size, so its picture is made again.
    if (m_preview.m_hWnd && m_logic.Working())
        roads::ShowRoadInPreview(m_preview, 1);
}
