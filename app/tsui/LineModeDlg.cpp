/*
 * Runs the dialogs that collect up to four observations in a grid and compute a point from the
 * lines through them. OnOK sets the kind of measurement the current row needs, draws markers and
 * closes; ResetShots puts an observation into that row, and ComputeRowPoint turns it into
 * coordinates. Refresh fills the grid, moves to the next row unless m_resetRow holds it, and
 * enables the store button once the rows are complete. Store takes the mode's ComputePoint result
 * through the point editor, logs the row notes and empties the rows. Rows live in the dialog
 * object, so they last only as long as it does.
 */
#include "app/tsui/LineModeDlg.h"

#include <algorithm>
#include <cmath>

#include "app/core/EntryRefusal.h"
#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"
#include "app/points/DlgEditPnts.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/MeasureModeGeometry.h"
#include "app/tsui/InstDialogSupport.h"
#include "app/setup/SetupManager.h"
#include "app/totalstation/T2.h"
#include "app/tsui/T2DialogBar.h"
#include "framework/DDX.h"
#include "model/CgPoint.h"
#include "ui/CHiDpi.h"
#include "ui/CKVBaseApp.h"
#include "ui/CLoadStr.h"

namespace {

// Marks an angle, distance or coordinate that has no value. It is compared exactly, so it must
// never be converted or calculated with first: the result would pass for a real value.
constexpr double kUnset = -99999999.0;
constexpr UINT kKeypadMode = 256;
// The line modes' markers and construction lines share one class and group.
constexpr int kMarkerClass = 1;
constexpr int kLineGroup = 1;
constexpr int kMarkerImage = 521;
constexpr int kLineColour = 5;
constexpr int kPickImage = 633;
constexpr UINT IDS_PICK_TIP = 22934;
// The label beside the perpendicular point's entry moves with it.
constexpr int kPointIdLabel = 2657;
// The labels of the line offsets move with their entries.
constexpr int kAlongLabel = 2660, kAcrossLabel = 2661, kVerticalLabel = 2662;

// Null when the running application is of another class, which is why the callers below test the
// result before using it.
CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
CSetupManager* Setup()
{
    CKestrovaApp* app = App();
    return app ? app->GetSetupManager() : nullptr;
}
CT2DialogBar* Bar()
{
    CKestrovaApp* app = App();
    auto* frame = app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr;
    return frame ? frame->GetT2DialogBar() : nullptr;
}
// Design pixels to screen pixels across; without a DPI helper the number is used as it stands.
// ScaledY does the same for heights.
int Scaled(int pixels)
{
    CKVBaseApp* app = KVGetApp();
    CHiDpi* dpi = app ? app->GetHiDpi() : nullptr;
    return dpi ? dpi->ScaleX(pixels) : pixels;
}
int ScaledY(int pixels)
{
    CKVBaseApp* app = KVGetApp();
    CHiDpi* dpi = app ? app->GetHiDpi() : nullptr;
    return dpi ? dpi->ScaleY(pixels) : pixels;
}
CString Text(UINT id) { return CString(CLoadStr(id)); }
bool Set(double v) { return v != kUnset; }
// Leaves targetHt alone; a row counts as empty by its angles and distance.
void Unset(Shot& s) { s.hz = s.zenith = s.slopeDist = kUnset; }

} // namespace

IMPLEMENT_DYNAMIC(CLineModeDlg, CXGDialog)
IMPLEMENT_DYNAMIC(CLineAngOffsetDlg, CLineModeDlg)
IMPLEMENT_DYNAMIC(CLineDistOffsetDlg, CLineModeDlg)
IMPLEMENT_DYNAMIC(CLineIntersectDlg, CLineModeDlg)
IMPLEMENT_DYNAMIC(CLinePerpPntDlg, CLineModeDlg)

BEGIN_MESSAGE_MAP(CLineModeDlg, CXGDialog)
ON_COMMAND(CLineModeDlg::IDC_STORE, OnStore)
ON_WM_PAINT()
ON_NOTIFY(NM_CLICK, CLineModeDlg::IDC_GRID, OnGridClick)
END_MESSAGE_MAP()

CLineModeDlg::CLineModeDlg(UINT templateId, int rows, CWnd* pParent)
    : CXGDialog(templateId, pParent), m_rows(std::clamp(rows, 1, kMaxRows))
{
    // Both arrays have kMaxRows entries whatever the mode's m_rows is, and all of them are
    // emptied, so no loop meets an uninitialised row.
    for (Shot& s : m_shots)
        Unset(s);
    for (Pnt& p : m_points)
        p.InitPnt();
}

// Derives the row's point from its shot. The point is emptied first, so a shot without a distance,
// or a missing T2, leaves no older coordinates behind. The instrument height is kept per row
// because it may change between observations, and RowNote later writes the one that held for this
// row.
void CLineModeDlg::ComputeRowPoint(int row)
{
    CKestrovaApp* app = App();
    T2* t2 = app ? app->GetT2() : nullptr;
    m_points[row].InitPnt();
    if (!t2)
        return;
    m_instrumentHeights[row] = app->GetSurveyUtility()->ConvertLength(t2->GetTargetHeight(4), 1, 0);
    const Shot& s = m_shots[row];
    if (mmgeo::HasDistance(s))
        t2->ComputeShotCoordinates(s.hz, s.zenith, s.slopeDist, s.targetHt, &m_points[row], 0, nullptr);
}

// With reset 1 the row goes back to m_resetRow, which is -1 in most modes, so that the next
// Refresh steps to row 0. Without a shot the row steps back for the same reason: from row 1 to 0
// here, then to 1 again in Refresh. With a shot the row stays, and Refresh moves on from it.
void CLineModeDlg::ResetShots(const Shot* shot, int reset)
{
    if (reset == 1) {
        m_currentRow = m_resetRow;
        for (int r = 0; r < kMaxRows; ++r) {
            Unset(m_shots[r]);
            m_points[r].InitPnt();
        }
        return;
    }
    if (!shot) {
        // Reopened without a measurement: the coming refresh keeps the row.
        --m_currentRow;
        return;
    }
    // The current row can still be -1 before the first Refresh; the clamp keeps the array index
    // valid.
    const int row = std::clamp(m_currentRow, 0, m_rows - 1);
    m_shots[row] = *shot;
    // A shot with angles but no distance is kept, with an empty point, since a mode may need just
    // the direction. One without angles clears the row's shot, so the row no longer counts as
    // measured.
    if (mmgeo::HasAngles(*shot))
        ComputeRowPoint(row);
    else
        Unset(m_shots[row]);
}

int CLineModeDlg::IsRowComplete(int row) const { return mmgeo::HasDistance(m_shots[row]); }

int CLineModeDlg::MeasureKindForRow(int) const { return CT2DialogBar::kAnglesAndDistance; }

void CLineModeDlg::Hud(const CString& text) const
{
    CKestrovaApp* app = App();
    if (NDCView* view = app ? app->GetNDCView() : nullptr)
        view->SetHudMessage(text, 0);
}

BOOL CLineModeDlg::OnInitDialog()
{
    const Texts t = GetTexts();
    SetTitle(Text(t.title));
    SetButtonLayout(3);
    SetOkButton(Text(t.ok));
    SetExtraButton(Text(t.store));
    SetHelpFile(t.help);
    SetGrid(&m_grid);
    CXGDialog::OnInitDialog();
    // Attaches the grid only if the base class has not done so already; a control must not be
    // subclassed twice.
    if (!m_grid.m_hWnd)
        m_grid.SubclassDlgItem(IDC_GRID, this);
    if (m_grid.m_hWnd) {
        // Grid row 0 holds the headings, so observation r sits in grid row r + 1. Column 0 is the
        // row's label and columns 1 to 5 take the five values Refresh writes.
        m_grid.SetRowCount(m_rows + 1);
        m_grid.SetColumnCount(6);
        m_grid.SetFixedRowCount(1);
        m_grid.SetFixedColumnCount(0);
        m_grid.SetListMode(TRUE);
        m_grid.SetEditable(FALSE);
        for (int c = 0; c < 6; ++c)
            m_grid.SetItemText(0, c, Text(t.headerFirst + c));
        for (int r = 0; r < m_rows; ++r)
            m_grid.SetItemText(r + 1, 0, Text(t.rowFirst + r));
    }
    m_controlsMoved = 0;
    Refresh();
    Hud(CString());
    // The markers drawn by OnOK serve while the dialog is closed for measuring; they go when it
    // opens again.
    ClearMarkers();
    return TRUE;
}

void CLineModeDlg::ClearMarkers()
{
    if (NDCModel* model = NDCModel::Get()) {
        model->ClearConstructionLines(kLineGroup);
        model->ClearMarkers(kMarkerClass);
    }
}

void CLineModeDlg::DrawMarkers() const
{
    NDCModel* model = NDCModel::Get();
    if (!model)
        return;
    // Everything is drawn anew, so repeated calls do not pile up markers on the map.
    ClearMarkers();
    bool measured[kMaxRows] = {};
    for (int r = 0; r < m_rows; ++r) {
        // The test needs a measured distance as well as coordinates, so a row filled from a stored
        // point gets no marker.
        measured[r] = Set(m_shots[r].slopeDist) && m_points[r].easting != kUnset && m_points[r].northing != kUnset;
        if (measured[r])
            model->InsertImageMarker(m_points[r], kMarkerImage, kMarkerClass, 1, CString(), 0);
    }
    // The lines of the mode: rows 1-2, and rows 3-4 for the second line.
    for (int r = 0; r + 1 < m_rows && r < 3; r += 2)
        if (measured[r] && measured[r + 1] && !(r == 2 && m_rows < 4))
            model->InsertConstructionLine(m_points[r], m_points[r + 1], kLineColour, 0, kLineGroup);
}

CLineModeDlg::PageLayout CLineModeDlg::GetPageLayout(int) const { return {40, 50, 100, 0}; }

void CLineModeDlg::OnPaint()
{
    // Once per opening, after the frame has spread the grid over the page:
    // the prompt and the grid take the mode's places under the header, and
    // on a portrait page the controls below the grid make room for it.
    if (!m_controlsMoved && m_grid.m_hWnd) {
        // Set before anything moves: the controls below the grid are shifted relative to where
        // they stand, and a second pass would shift them again. OnInitDialog clears it for the
        // next opening.
        m_controlsMoved = 1;
        CKVBaseApp* base = KVGetApp();
        const PageLayout page = GetPageLayout(base ? base->IsLandscape() : 1);
        CRect client;
        GetClientRect(&client);
        const int top = GetHeaderHeight();
        // The prompt keeps clear of the grid below it.
        const int promptHeight = std::min(page.promptHeight, page.gridTop - 6);
        if (CWnd* prompt = GetDlgItem(IDC_PROMPT))
            prompt->MoveWindow(Scaled(5), top + ScaledY(5), client.Width() - Scaled(10), ScaledY(promptHeight));
        m_grid.MoveWindow(1, top + ScaledY(page.gridTop), client.Width() - 2, ScaledY(page.gridHeight));
        // The observation rows share what the heading row leaves of the grid.
        const int rows = m_grid.GetRowCount();
        if (rows > 1) {
            CRect inside;
            m_grid.GetClientRect(&inside);
            // Rows only ever grow. With 100 pixels inside, a heading of 16 and three observation
            // rows, each gets 84 / 3 = 28; if they are already that high they stay as they are.
            const int each = (inside.Height() - m_grid.GetRowHeight(0)) / (rows - 1);
            if (each > m_grid.GetRowHeight(1))
                for (int r = 1; r < rows; ++r)
                    m_grid.SetRowHeight(r, each);
        }
        if (page.moveDown)
            for (int id : ControlsBelowGrid())
                if (CWnd* control = GetDlgItem(id)) {
                    CRect r;
                    control->GetWindowRect(&r);
                    ScreenToClient(&r);
                    r.OffsetRect(0, ScaledY(page.moveDown));
                    control->MoveWindow(&r);
                }
    }
    CXGDialog::OnPaint();
}

// Besides showing the rows this also advances the current row, so an extra call skips a row in the
// modes where m_resetRow is negative. It works without a grid window too, and then only the row,
// the store button and the fields are updated.
void CLineModeDlg::Refresh()
{
    CKestrovaApp* app = App();
    CSurveyUtility* util = app ? app->GetSurveyUtility() : nullptr;
    bool all = true;
    for (int r = 0; r < m_rows; ++r) {
        const bool complete = IsRowComplete(r) != 0;
        all = all && complete;
        CString cell[5];
        const Shot& s = m_shots[r];
        // A row can be complete without a shot, as when its point came from the point store; its
        // cells then stay blank instead of showing unset values.
        if (complete && util && mmgeo::HasAngles(s)) {
            util->FormatAngle(cell[0], s.hz, 1, 0, 0, -1);
            util->FormatAngle(cell[1], s.zenith, 0, 0, 0, -1);
            if (Set(s.slopeDist))
                util->FormatDistance(cell[2], s.slopeDist, CSurveyUtility::DistanceOptions());
            util->FormatDistance(cell[3], s.targetHt, CSurveyUtility::DistanceOptions());
            util->FormatDistance(cell[4], m_instrumentHeights[r], CSurveyUtility::DistanceOptions());
        }
        if (m_grid.m_hWnd)
            for (int c = 0; c < 5; ++c)
                m_grid.SetItemText(r + 1, c + 1, cell[c]);
    }
    // Each column as wide as its widest text.
    if (m_grid.m_hWnd)
        m_grid.AutoSizeColumns();
    // With three rows the current row runs -1, 0, 1, 2 and back to 0. A mode with m_resetRow at 0
    // or above moves the row itself, so nothing happens here.
    if (m_resetRow < 0) {
        // The rows fill in turn: the next opening asks for the next row.
        m_currentRow = m_currentRow + 1 >= m_rows ? 0 : m_currentRow + 1;
    }
    if (m_grid.m_hWnd) {
        m_grid.SetSelectedRange(m_currentRow + 1, 0, m_currentRow + 1, 5, TRUE);
        m_grid.Invalidate();
    }
    // The store button is enabled only while every row of the mode is complete.
    if (CWnd* store = GetExtraButton(); store && store->m_hWnd)
        store->EnableWindow(all);
    if (m_hWnd)
        UpdateData(FALSE);
}

// Only clicks on observation rows choose the row to measure next; a click on the heading leaves
// the choice as it was. Refresh is not called, as it would move on from the row just chosen.
void CLineModeDlg::OnGridClick(NMHDR*, LRESULT* result)
{
    if (m_grid.m_hWnd) {
        const CCellID cell = m_grid.GetFocusCell();
        if (cell.row >= 1 && cell.row <= m_rows)
            m_currentRow = cell.row - 1;
    }
    if (result)
        *result = 0;
}

// Prepares the measurement and closes the dialog; the observation itself arrives later through
// ResetShots.
void CLineModeDlg::OnOK()
{
    const Texts t = GetTexts();
    // The text at hudFirst leads and the row's own follows it. In the distance offset mode
    // hudFirst is 22823, so row 1 shows 22823 and then 22825.
    Hud(Text(t.hudFirst) + Text(t.hudFirst + 1 + std::clamp(m_currentRow, 0, m_rows - 1)));
    // The kind depends on the row: the angle offset mode asks for angles only on its third row.
    if (CT2DialogBar* bar = Bar())
        bar->m_lineAngleMeasureKind = MeasureKindForRow(m_currentRow);
    DrawMarkers();
    CXGDialog::OnOK();
}

void CLineModeDlg::OnCancel()
{
    // The call is virtual, so cancelling also clears what a mode adds, such as the offsets and
    // their signs.
    ResetShots(nullptr, 1);
    CXGDialog::OnCancel();
}

// The distance part is left out when the row has none, so the unset value never reaches the raw
// file. Without a raw file the angle texts stay empty.
CString CLineModeDlg::RowNote(int row, const CString& label) const
{
    CKestrovaApp* app = App();
    CTDSRaw* raw = app ? app->GetRawFile() : nullptr;
    const Shot& s = m_shots[row];
    const CString hz = raw ? raw->FormatAngle(s.hz, -1) : CString();
    const CString zenith = raw ? raw->FormatAngle(s.zenith, -1) : CString();
    CString note;
    if (Set(s.slopeDist))
        note.Format(L"HI%.3f,HR%.3f,AR%s,ZE%s,SD%.4f,--%s", m_instrumentHeights[row], s.targetHt, hz.GetString(),
                    zenith.GetString(), s.slopeDist, label.GetString());
    else
        note.Format(L"HI%.3f,HR%.3f,AR%s,ZE%s,--%s", m_instrumentHeights[row], s.targetHt, hz.GetString(),
                    zenith.GetString(), label.GetString());
    return note;
}

void CLineModeDlg::WriteRowNotes() const
{
    CKestrovaApp* app = App();
    CTDSRaw* raw = app ? app->GetRawFile() : nullptr;
    if (!raw)
        return;
    for (int r = 0; r < m_rows; ++r) {
        CString label;
        label.Format(L"Pnt %d of Line", r + 1);
        raw->WriteNote(RowNote(r, label));
    }
}

// Returns 0 and keeps all rows when the point cannot be computed or the editor ends without
// storing it, so the surveyor can correct and try again. The rows are emptied only after a stored
// point.
int CLineModeDlg::Store()
{
    Pnt x;
    x.InitPnt();
    const int computed = ComputePoint(&x);
    if (computed != mmgeo::kOk) {
        CPrompt notice(GetAppTitle(), 4);
        notice.ShowNotice(Text(mmgeo::ResultMessage(computed)));
        return 0;
    }
    CKestrovaApp* app = App();
    CSetupManager* setup = Setup();
    if (!app || !setup)
        return 0;
    x.SetIdTxt(setup->GetNextPointId());
    CDlgEditPnts dialog;
    {
        // The shots it was computed from go in front of the point's record.
        const CSvPnts::LogAs log([this, app](const Pnt& stored) {
            if (CTDSRaw* raw = app->GetRawFile()) {
                raw->WriteNote(Text(GetTexts().noteTitle));
                WriteRowNotes();
                raw->WriteStorePoint(stored);
            }
        });
        if (dialog.EditPoint(&x, 1, nullptr, nullptr, CString()) != 1 || !dialog.GetStoredPoint())
            return 0;
    }
    x = dialog.GetPoint();
    // The reset puts the row at its start, and Refresh then shows empty rows and disables the
    // store button.
    ResetShots(nullptr, 1);
    Refresh();
    return 1;
}

void CLineModeDlg::OnStore() { Store(); }

// ---- Line and angle offset -------------------------------------------------

void CLineAngOffsetDlg::ResetShots(const Shot* shot, int reset)
{
    CLineModeDlg::ResetShots(shot, reset);
    // The sight to the wanted point gives a direction, not a point.
    if (!reset && shot)
        m_points[2].InitPnt();
}

int CLineAngOffsetDlg::IsRowComplete(int row) const
{
    // The third row needs only a horizontal angle, while the two line points need a distance as
    // well.
    return row == 2 ? (Set(m_shots[2].hz) ? 1 : 0) : mmgeo::HasDistance(m_shots[row]);
}

int CLineAngOffsetDlg::MeasureKindForRow(int row) const
{
    return row == 2 ? CT2DialogBar::kAnglesOnly : CT2DialogBar::kAnglesAndDistance;
}

// Crosses the line through rows 1 and 2 with the direction sighted from the station in row 3. It
// gives kMissing when a row, the setup or the station is not there.
int CLineAngOffsetDlg::ComputePoint(Pnt* out) const
{
    CSetupManager* setup = Setup();
    if (!setup || !IsRowComplete(0) || !IsRowComplete(1) || !IsRowComplete(2))
        return mmgeo::kMissing;
    COrientate* o = setup->GetOrientate();
    const Pnt* station = o->GetStationPnt();
    if (!station)
        return mmgeo::kMissing;
    mmgeo::ModeStation st;
    st.station = *station;
    st.backsightAzimuth = o->GridBacksightAzimuth();
    // Without an observed backsight the reading counts as 0.0; the unset value would otherwise
    // enter the azimuth.
    st.backsightHz = Set(o->backsightShot.hz) ? o->backsightShot.hz : 0.0;
    // The sight is brought to face one first, so that a face two reading gives the same direction.
    const Shot sight = mmgeo::FaceOne(m_shots[2]);
    return mmgeo::LineAngleOffsetPoint(m_points[0], m_points[1], st.station, mmgeo::SightAzimuth(st, sight.hz), out);
}

CLineModeDlg::Texts CLineAngOffsetDlg::GetTexts() const
{
    return {22663, 22664, 22665, 22667, 22673, 22676, 22680, L"Line_-_Angle_Offset.htm"};
}

void CLineAngOffsetDlg::WriteRowNotes() const
{
    CKestrovaApp* app = App();
    CTDSRaw* raw = app ? app->GetRawFile() : nullptr;
    if (!raw)
        return;
    for (int r = 0; r < 3; ++r) {
        CString label;
        // The label follows the shot's distance and not the row number, matching the form RowNote
        // chooses for the line.
        if (Set(m_shots[r].slopeDist))
            label.Format(L"Pnt %d of Line", r + 1);
        else
            label = L"Angle Offset";
        raw->WriteNote(RowNote(r, label));
    }
}

// ---- Line and distance offset ----------------------------------------------

BEGIN_MESSAGE_MAP(CLineDistOffsetDlg, CLineModeDlg)
ON_EN_KILLFOCUS(CLineDistOffsetDlg::IDC_ALONG, OnKillFocusAlong)
ON_EN_KILLFOCUS(CLineDistOffsetDlg::IDC_ACROSS, OnKillFocusAcross)
ON_EN_KILLFOCUS(CLineDistOffsetDlg::IDC_VERTICAL, OnKillFocusVertical)
ON_BN_CLICKED(CLineDistOffsetDlg::IDC_ALONG_SIGN, OnToggleAlong)
ON_BN_CLICKED(CLineDistOffsetDlg::IDC_ACROSS_SIGN, OnToggleAcross)
ON_BN_CLICKED(CLineDistOffsetDlg::IDC_VERTICAL_SIGN, OnToggleVertical)
END_MESSAGE_MAP()

void CLineDistOffsetDlg::ResetShots(const Shot* shot, int reset)
{
    CLineModeDlg::ResetShots(shot, reset);
    // Offsets and signs go only with a full reset; they stay while the line points are being
    // measured.
    if (reset == 1) {
        m_along = m_across = m_vertical = 0.0;
        m_alongFactor = m_acrossFactor = m_verticalFactor = 1.0;
    }
}

// Sizes and signs are passed separately, and the horizontal angles of both line points go along
// with their coordinates, each reduced to face one.
int CLineDistOffsetDlg::ComputePoint(Pnt* out) const
{
    if (!IsRowComplete(0) || !IsRowComplete(1))
        return mmgeo::kMissing;
    return mmgeo::LineDistanceOffsetPoint(m_points[0], m_points[1], mmgeo::FaceOne(m_shots[0]).hz,
                                          mmgeo::FaceOne(m_shots[1]).hz, m_along, m_across, m_vertical,
                                          m_alongFactor, m_acrossFactor, m_verticalFactor, out);
}

CLineModeDlg::Texts CLineDistOffsetDlg::GetTexts() const
{
    return {22802, 22803, 22804, 22809, 22815, 22823, 22826, L"Line_-_Distance_Offset.htm"};
}

void CLineDistOffsetDlg::DoDataExchange(CDataExchange* pDX)
{
    CLineModeDlg::DoDataExchange(pDX);
    // The controls are bound before the texts are exchanged, and OnInitDialog relies on that
    // binding when it sets the keypad mode after the base class has run.
    DDX_Control(pDX, IDC_ALONG, m_editAlong);
    DDX_Control(pDX, IDC_ACROSS, m_editAcross);
    DDX_Control(pDX, IDC_VERTICAL, m_editVertical);
    // A field holding a refused entry keeps it while the fields are written
    // anew: the surveyor is correcting it.
    kv::entry::DDX_Entry(pDX, IDC_ALONG, m_strAlong);
    kv::entry::DDX_Entry(pDX, IDC_ACROSS, m_strAcross);
    kv::entry::DDX_Entry(pDX, IDC_VERTICAL, m_strVertical);
}

BOOL CLineDistOffsetDlg::OnInitDialog()
{
    const BOOL r = CLineModeDlg::OnInitDialog();
    for (CEditEx* e : {&m_editAlong, &m_editAcross, &m_editVertical})
        e->SetMode(kKeypadMode);
    const struct {
        CBtn* button;
        int id;
        UINT tip;
    } factors[] = {{&m_btnAlong, IDC_ALONG_SIGN, 22806}, {&m_btnAcross, IDC_ACROSS_SIGN, 22807},
                   {&m_btnVertical, IDC_VERTICAL_SIGN, 22808}};
    for (const auto& f : factors)
        if (f.button->m_hWnd || f.button->SubclassDlgItem(f.id, this))
            f.button->Initialize(this, f.id, 0, Text(f.tip), 0, 32, 1);
    ShowOffsets();
    return r;
}

CLineModeDlg::PageLayout CLineDistOffsetDlg::GetPageLayout(int landscape) const
{
    // On a portrait page the grid starts 20 design pixels lower than in landscape, so the controls
    // under it move down by 26.
    return landscape ? PageLayout{27, 30, 78, 0} : PageLayout{40, 50, 80, 26};
}

std::vector<int> CLineDistOffsetDlg::ControlsBelowGrid() const
{
    // Each label has to be listed with its entry and sign button; one left out would stay behind
    // when the others move.
    return {IDC_VERTICAL_SIGN, IDC_ACROSS_SIGN, IDC_ALONG_SIGN, IDC_VERTICAL, IDC_ACROSS, IDC_ALONG,
            kAlongLabel, kAcrossLabel, kVerticalLabel};
}

// The fields show sizes only and the buttons carry the sign. A size of 5 with a factor of -1 shows
// 5 in the field and the caption for the negative side, while the computation uses both.
void CLineDistOffsetDlg::ShowOffsets()
{
    if (CKestrovaApp* app = App()) {
        CSurveyUtility* util = app->GetSurveyUtility();
        util->FormatDistance(m_strAlong, m_along, CSurveyUtility::DistanceOptions());
        util->FormatDistance(m_strAcross, m_across, CSurveyUtility::DistanceOptions());
        util->FormatDistance(m_strVertical, m_vertical, CSurveyUtility::DistanceOptions());
    }
    SetDlgItemText(IDC_ALONG_SIGN, Text(m_alongFactor > 0 ? 22817 : 22818));
    SetDlgItemText(IDC_ACROSS_SIGN, Text(m_acrossFactor > 0 ? 22819 : 22820));
    SetDlgItemText(IDC_VERTICAL_SIGN, Text(m_verticalFactor > 0 ? 22821 : 22822));
    UpdateData(FALSE);
}

bool CLineDistOffsetDlg::Evaluate(int id, double* value)
{
    // What does not read is refused in its field: no point is placed by an
    // offset the surveyor did not give.
    return tsui::ReadOffsetSize(*this, id, value);
}

// Evaluate's result is not needed here: a refused text leaves m_along as it was, and ShowOffsets
// does not overwrite the refused entry.
void CLineDistOffsetDlg::OnKillFocusAlong()
{
    UpdateData(TRUE);
    Evaluate(IDC_ALONG, &m_along);
    ShowOffsets();
}

void CLineDistOffsetDlg::OnKillFocusAcross()
{
    UpdateData(TRUE);
    Evaluate(IDC_ACROSS, &m_across);
    ShowOffsets();
}

void CLineDistOffsetDlg::OnKillFocusVertical()
{
    UpdateData(TRUE);
    Evaluate(IDC_VERTICAL, &m_vertical);
    ShowOffsets();
}

void CLineDistOffsetDlg::OnOK()
{
    // The offset still being typed (Enter in the field) is read as leaving
    // the field reads it; one refused and still there stops here.
    const bool read = kv::entry::ReadPendingEntries(this, {IDC_ALONG, IDC_ACROSS, IDC_VERTICAL}, [this](int id) {
        // The last branch takes every id that is not along or across, so a further field in the
        // list needs its own case here.
        if (!Evaluate(id, id == IDC_ALONG ? &m_along : id == IDC_ACROSS ? &m_across : &m_vertical))
            return false;
        ShowOffsets();
        return true;
    });
    if (!read)
        return;
    CLineModeDlg::OnOK();
}

// Turns the side over without touching the size, so toggling twice restores the offset.
void CLineDistOffsetDlg::OnToggleAlong()
{
    m_alongFactor = -m_alongFactor;
    ShowOffsets();
}

void CLineDistOffsetDlg::OnToggleAcross()
{
    m_acrossFactor = -m_acrossFactor;
    ShowOffsets();
}

void CLineDistOffsetDlg::OnToggleVertical()
{
    m_verticalFactor = -m_verticalFactor;
    ShowOffsets();
}

void CLineDistOffsetDlg::WriteRowNotes() const
{
    CLineModeDlg::WriteRowNotes();
    CKestrovaApp* app = App();
    CTDSRaw* raw = app ? app->GetRawFile() : nullptr;
    if (!raw)
        return;
    // The notes carry signed values: a size of 2.5 with a factor of -1 is written as -2.5. The
    // order must match the three texts from 22827 on, each of which formats one number.
    const double values[3] = {m_alongFactor * m_along, m_acrossFactor * m_across, m_verticalFactor * m_vertical};
    for (int i = 0; i < 3; ++i) {
        CString note;
        note.Format(Text(22827 + i), values[i]);
        raw->WriteNote(note);
    }
}

// ---- Two-line intersection -------------------------------------------------

int CLineIntersectDlg::ComputePoint(Pnt* out) const
{
    for (int r = 0; r < 4; ++r)
        if (!IsRowComplete(r))
            return mmgeo::kMissing;
    // Rows 1 and 2 make the first line, rows 3 and 4 the second, the same pairs that DrawMarkers
    // joins.
    return mmgeo::LineIntersectionPoint(m_points[0], m_points[1], m_points[2], m_points[3], out);
}

CLineModeDlg::PageLayout CLineIntersectDlg::GetPageLayout(int) const { return {40, 50, 120, 0}; }

CLineModeDlg::Texts CLineIntersectDlg::GetTexts() const
{
    return {22887, 22888, 22889, 22891, 22897, 22901, 22906, L"Two_Line_Intersection.htm"};
}

void CLineIntersectDlg::WriteRowNotes() const
{
    CKestrovaApp* app = App();
    CTDSRaw* raw = app ? app->GetRawFile() : nullptr;
    if (!raw)
        return;
    for (int r = 0; r < 4; ++r) {
        CString label;
        label.Format(L"Pnt %d of Line %d", r % 2 + 1, r / 2 + 1);
        raw->WriteNote(RowNote(r, label));
    }
}

// ---- Perpendicular point ---------------------------------------------------

BEGIN_MESSAGE_MAP(CLinePerpPntDlg, CLineModeDlg)
ON_EN_KILLFOCUS(CLinePerpPntDlg::IDC_POINT_ID, OnKillFocusPointId)
ON_BN_CLICKED(CLinePerpPntDlg::IDC_PICK, OnPickPoint)
END_MESSAGE_MAP()

void CLinePerpPntDlg::ResetShots(const Shot* shot, const Pnt* picked, int reset)
{
    if (reset == 1) {
        CLineModeDlg::ResetShots(nullptr, 1);
        m_currentRow = 0;
        return;
    }
    if (shot) {
        const int row = std::clamp(m_currentRow, 0, 2);
        m_shots[row] = *shot;
        if (mmgeo::HasDistance(*shot)) {
            ComputeRowPoint(row);
            m_currentRow = row + 1 >= 3 ? 0 : row + 1;
        } else {
            Unset(m_shots[row]);
        }
        return;
    }
    if (picked) {
        m_points[2] = *picked;
        // The third row holds either an observation or a stored point. Clearing the shot makes the
        // picked point the one that counts.
        Unset(m_shots[2]);
    }
}

int CLinePerpPntDlg::IsRowComplete(int row) const
{
    // The third row also counts without a shot if its point has an identifier and is defined or
    // has both plane coordinates. Otherwise a distance is required, as for the other rows.
    if (row == 2 && !m_points[2].GetIdTxt().IsEmpty() && !mmgeo::HasDistance(m_shots[2]))
        return m_points[2].IsDefined() || (m_points[2].easting != kUnset && m_points[2].northing != kUnset);
    return mmgeo::HasDistance(m_shots[row]);
}

int CLinePerpPntDlg::ComputePoint(Pnt* out) const
{
    for (int r = 0; r < 3; ++r)
        if (!IsRowComplete(r))
            return mmgeo::kMissing;
    return mmgeo::PerpendicularPoint(m_points[0], m_points[1], m_points[2], out);
}

CLineModeDlg::Texts CLinePerpPntDlg::GetTexts() const
{
    return {22930, 22931, 22932, 22935, 22941, 22944, 22948, L"Line_-_Perpendicular_Point.htm"};
}

void CLinePerpPntDlg::DoDataExchange(CDataExchange* pDX)
{
    CLineModeDlg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_POINT_ID, m_editPointId);
    DDX_Text(pDX, IDC_POINT_ID, m_strPointId);
}

BOOL CLinePerpPntDlg::OnInitDialog()
{
    // The rows advance as observations come, not at each opening.
    m_resetRow = 0;
    // m_resetRow must be set before this call, because the base class runs Refresh, which would
    // otherwise advance the row.
    const BOOL r = CLineModeDlg::OnInitDialog();
    m_editPointId.SetMode(kKeypadMode);
    m_btnPick.SubclassDlgItem(IDC_PICK, this);
    m_btnPick.Initialize(this, IDC_PICK, kPickImage, Text(IDS_PICK_TIP), 0, 32, 1);
    // The picture says it; the template's caption is for a missing picture.
    if (m_btnPick.GetIcon() != 0)
        m_btnPick.SetWindowText(CString());
    // An observed third point leaves the field blank; only a stored point shows its identifier.
    // The base class has already exchanged the fields, hence the second UpdateData.
    m_strPointId = mmgeo::HasDistance(m_shots[2]) ? CString() : m_points[2].GetIdTxt();
    UpdateData(FALSE);
    return r;
}

CLineModeDlg::PageLayout CLinePerpPntDlg::GetPageLayout(int landscape) const
{
    return landscape ? PageLayout{40, 50, 99, 0} : PageLayout{60, 65, 99, 20};
}

std::vector<int> CLinePerpPntDlg::ControlsBelowGrid() const { return {IDC_PICK, IDC_POINT_ID, kPointIdLabel}; }

// The third row is emptied first, its observation included, so the new point never mixes with the
// old one. A failed read empties it again in case something was filled in. The field's text is
// then taken from the point, so it shows what was found and not what was typed.
void CLinePerpPntDlg::LookUpPointId(const CString& id)
{
    CKestrovaApp* app = App();
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    CSvPnts* store = doc ? doc->GetPointStore() : nullptr;
    m_points[2].InitPnt();
    Unset(m_shots[2]);
    if (store && !id.IsEmpty() && store->ReadPoint(&m_points[2], id) != 1)
        m_points[2].InitPnt();
    m_strPointId = m_points[2].GetIdTxt();
}

void CLinePerpPntDlg::OnKillFocusPointId()
{
    UpdateData(TRUE);
    LookUpPointId(m_strPointId);
    // Shows the changed row and updates the store button; the current row stays, since m_resetRow
    // is 0 in this mode.
    Refresh();
}

void CLinePerpPntDlg::OnPickPoint()
{
    DrawMarkers();
    // Closes with a result of its own, apart from IDOK and IDCANCEL, so the caller can let the
    // surveyor pick a point. The rows are kept, and the point comes back through ResetShots.
    EndDialog(3);
}

void CLinePerpPntDlg::WriteRowNotes() const
{
    CKestrovaApp* app = App();
    CTDSRaw* raw = app ? app->GetRawFile() : nullptr;
    if (!raw)
        return;
    for (int r = 0; r < 3; ++r) {
        CString label;
        if (r < 2)
            label.Format(Text(22949), r + 1);
        else
            label = Text(22950);
        // A row with a distance is noted as an observation. The third row may instead hold a
        // stored point, which is written with its identifier and coordinates.
        if (Set(m_shots[r].slopeDist)) {
            raw->WriteNote(RowNote(r, label));
        } else {
            const Pnt& p = m_points[r];
            CString note;
            note.Format(L"SP,PN%s,N %.4f,E %.4f,EL%.4f,--%s", p.GetIdTxt().GetString(), p.northing, p.easting,
                        p.elevation, label.GetString());
            raw->WriteNote(note);
        }
    }
}
