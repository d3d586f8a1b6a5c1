/*
 * Collects a station, an instrument height and a list of backsight points, then shows how well the
 * observations to them agree. One modeless dialog serves both stages: m_displayMode 0 edits the
 * list, 1 shows the results. OK in the list checks the entries, clears old shots and hands control
 * to the setup manager; the shots come back through StoreObservation, and OK in the results hands
 * over again. The vectors in m_sets run in parallel, so index i means the same point in points,
 * use, primary and shots, and it sits in grid row i + 1.
 */
#include "app/tsui/DlgMultiBacksight.h"

#include <cmath>

#include "app/core/EntryRefusal.h"
#include "app/core/JobFrame.h"
#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/project/CgPointKV.h"
#include "app/rawdata/SvPnts.h"
#include "app/setup/SetupManager.h"
#include "framework/DDX.h"
#include "ui/CLoadStr.h"

namespace {
constexpr UINT IDS_POINT = 15060;
constexpr UINT IDS_PRIMARY = 15061;
constexpr UINT IDS_TITLE = 15981;
constexpr UINT IDS_STATION_LISTED = 15982;
constexpr UINT IDS_TOO_FEW = 15983;
constexpr UINT IDS_NO_STATION = 15984;
constexpr UINT IDS_NO_HEIGHT = 15985;
constexpr UINT IDS_LIST_TITLE = 15986;
constexpr UINT IDS_RESULT_TITLE = 15987;
constexpr UINT IDS_REOBSERVE_TITLE = 15988;
constexpr UINT IDS_REOBSERVE_SELECT = 15989;
constexpr UINT IDS_RESIDUAL = 15990;
constexpr UINT IDS_HZ = 15991;
constexpr UINT IDS_DELETE_SELECT = 15995;
constexpr UINT IDS_STATION_UNKNOWN = 16000;
constexpr UINT IDS_SELECT_POINT = 21841;
constexpr UINT IDS_ORIENTATION = 23243;
constexpr UINT IDS_USE = 23245;
constexpr UINT IDS_DISTANCE = 24208;
constexpr UINT IDS_DIST_RESIDUAL = 24209;
constexpr UINT IDS_NORTH = 25069;
constexpr UINT IDS_EAST = 25070;
// The one result code taken as a pick; with another code the list is simply shown again.
constexpr int kPointPicked = 2382;
// Marks a value that was not given. It is compared exactly, so it has to be assigned as it stands
// and never computed with.
constexpr double kUnset = -99999999.0;

// The select-point tool calls back a static function that gets no dialog pointer, so the open
// dialog is reached through this one. The constructor sets it and the destructor clears it.
CDlgMultiBacksight* g_dialog = nullptr;

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
CString Text(UINT id) { return CString(CLoadStr(id)); }
CSurveyUtility* Util()
{
    CKestrovaApp* app = App();
    return app ? app->GetSurveyUtility() : nullptr;
}
CSetupManager* Setup()
{
    CKestrovaApp* app = App();
    return app ? app->GetSetupManager() : nullptr;
}
// Gives null for an empty name and when the application, document or point store is not there, so
// callers can pass an id unchecked and test just the result.
CgPoint* FindStored(const CString& name)
{
    CKestrovaApp* app = App();
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    CSvPnts* store = doc ? doc->GetPointStore() : nullptr;
    return store && !name.IsEmpty() ? store->FindPoint(name) : nullptr;
}
// Without the survey utility the angle is still shown, as plain degrees with six decimals; Length
// does the same with three.
CString Angle(double degrees)
{
    CString out;
    if (CSurveyUtility* util = Util())
        util->FormatAngle(out, degrees, 0, 0, 0, -1);
    else
        out.Format(L"%.6f", degrees);
    return out;
}
CString Length(double value)
{
    CString out;
    if (CSurveyUtility* util = Util())
        util->FormatDistance(out, value, CSurveyUtility::DistanceOptions{});
    else
        out.Format(L"%.3f", value);
    return out;
}
}  // namespace

IMPLEMENT_DYNAMIC(CDlgMultiBacksight, CXGDialog)

BEGIN_MESSAGE_MAP(CDlgMultiBacksight, CXGDialog)
ON_WM_PAINT()
ON_BN_CLICKED(CDlgMultiBacksight::IDC_ADD, OnAddPoint)
ON_BN_CLICKED(CDlgMultiBacksight::IDC_DELETE, OnDeletePoint)
ON_BN_CLICKED(CDlgMultiBacksight::IDC_REOBSERVE, OnReobservePoint)
ON_EN_KILLFOCUS(CDlgMultiBacksight::IDC_HEIGHT, OnHeightKillFocus)
ON_NOTIFY(NM_CLICK, CDlgMultiBacksight::IDC_GRID, OnGridClick)
END_MESSAGE_MAP()

CDlgMultiBacksight::CDlgMultiBacksight() : CXGDialog(IDD, nullptr) { g_dialog = this; }

CDlgMultiBacksight::~CDlgMultiBacksight()
{
    // Cleared only when it still points here: if a newer dialog has registered itself meanwhile,
    // its pointer must survive this one's end.
    if (g_dialog == this)
        g_dialog = nullptr;
}

void CDlgMultiBacksight::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_STATION, m_editStation);
    DDX_Control(pDX, IDC_HEIGHT, m_editHeight);
    DDX_Control(pDX, IDC_MEAN, m_editMean);
    DDX_Control(pDX, IDC_SIGMA, m_editSigma);
    DDX_Text(pDX, IDC_STATION, m_strStation);
    // The height goes through DDX_Entry, unlike the other texts, so that a refused entry stays in
    // its field for correction when UpdateData(FALSE) rewrites the dialog.
    kv::entry::DDX_Entry(pDX, IDC_HEIGHT, m_strHeight);
    DDX_Text(pDX, IDC_MEAN, m_strMean);
    DDX_Text(pDX, IDC_SIGMA, m_strSigma);
}

BOOL CDlgMultiBacksight::OnInitDialog()
{
    SetHelpFile(L"Multi_Backsight.htm");
    SetButtonLayout(1);
    CXGDialog::OnInitDialog();
    // A window can be subclassed once by this object, so a grid that is already attached is left
    // alone.
    if (!m_grid.m_hWnd)
        m_grid.SubclassDlgItem(IDC_GRID, this);
    m_editStation.SetMode(8 | 16 | 32 | 256);
    m_editHeight.SetMode(256);
    return TRUE;
}

void CDlgMultiBacksight::OnPaint()
{
    // The layout waits for the first paint and runs once. The flag is set before the work, so a
    // paint that arrives during it does not start it again.
    if (!m_layoutDone) {
        m_layoutDone = 1;
        CRect rect;
        GetClientRect(&rect);
        LayoutFrame(rect);
        if (m_grid.m_hWnd)
            m_grid.ShowWindow(SW_SHOW);
    }
    CXGDialog::OnPaint();
}

void CDlgMultiBacksight::ShowMode(int show, int mode)
{
    // Any mode other than 1 counts as the list, so m_displayMode holds just 0 or 1.
    m_displayMode = mode == 1 ? 1 : 0;
    ShowModeless(show);
    // Shown again after a map pick or the observations: above the map.
    if (show == 1 && m_hWnd)
        BringWindowToTop();
}

// Refreshes the numbers and their texts but not the fields; the caller has to follow with
// UpdateData(FALSE), as SetDisplayMode and ToggleRow do.
void CDlgMultiBacksight::Compute()
{
    m_sets.ComputeMeanOrientation(&m_mean, &m_sigma);
    m_strMean = Angle(m_mean);
    m_strSigma = Angle(m_sigma);
}

void CDlgMultiBacksight::SetDisplayMode()
{
    if (!m_hWnd)
        return;
    const bool result = m_displayMode == 1;
    m_editStation.EnableWindow(result ? FALSE : TRUE);
    m_editHeight.EnableWindow(result ? FALSE : TRUE);
    SetTitle(Text(result ? IDS_RESULT_TITLE : IDS_LIST_TITLE));
    for (int id : {IDC_ADD, IDC_DELETE})
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(result ? SW_HIDE : SW_SHOW);
    for (int id : {IDC_REOBSERVE, IDC_MEAN, IDC_SIGMA, IDC_MEAN_LABEL, IDC_SIGMA_LABEL})
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(result ? SW_SHOW : SW_HIDE);
    // Compute has to come before FillGrid, which prints the orientations and residuals, and before
    // UpdateData(FALSE), which carries the mean and sigma texts to their fields.
    if (result)
        Compute();
    else if (CWnd* w = GetDlgItem(IDC_DELETE))
        w->EnableWindow(GetPointCount() > 0 ? TRUE : FALSE);
    m_editMean.EnableWindow(FALSE);
    m_editSigma.EnableWindow(FALSE);
    SetupGridColumns();
    FillGrid();
    UpdateData(FALSE);
}

void CDlgMultiBacksight::SetupGridColumns()
{
    if (!m_grid.m_hWnd)
        return;
    m_grid.SetEditable(FALSE);
    m_grid.SetHeaderSort(FALSE);
    m_grid.SetSingleRowSelection(TRUE);
    m_grid.SetListMode(TRUE);
    // Cutting the grid down to its header drops the rows of the other mode, check cells included,
    // before the column count changes. FillGrid adds the rows again.
    m_grid.SetRowCount(1);
    m_grid.SetFixedRowCount(1);
    std::vector<UINT> headers;
    // FillGrid writes by column number, so this order must match it: seven columns for results,
    // four for the list. Column 1 holds the check in both modes, and OnGridClick relies on that.
    if (m_displayMode == 1)
        headers = {IDS_POINT, IDS_USE, IDS_ORIENTATION, IDS_RESIDUAL, IDS_HZ, IDS_DISTANCE, IDS_DIST_RESIDUAL};
    else
        headers = {IDS_POINT, IDS_PRIMARY, IDS_NORTH, IDS_EAST};
    m_grid.SetColumnCount(static_cast<int>(headers.size()));
    for (std::size_t c = 0; c < headers.size(); ++c)
        m_grid.SetItemText(0, static_cast<int>(c), Text(headers[c]));
}

void CDlgMultiBacksight::FillGrid()
{
    if (!m_grid.m_hWnd)
        return;
    const int count = GetPointCount();
    m_grid.SetRowCount(count + 1);
    const Pnt& s = m_sets.station;
    // Both distances on the ground, as the columns say: the inverse taken
    // off the grid, the sight reduced as every measured shot is.
    const JobFrame frame = JobFrame::Current();
    for (int i = 0; i < count; ++i) {
        const int row = i + 1;
        const Pnt& p = m_sets.points[static_cast<std::size_t>(i)];
        m_grid.SetItemText(row, 0, p.GetIdTxt());
        // The same check cell shows use in the mean in result mode and the primary backsight in
        // list mode, matching what ToggleRow changes.
        if (auto* check = dynamic_cast<CGridCellCheck*>(m_grid.SetCellType(row, 1, GridCellKind::Check)))
            check->SetCheck((m_displayMode == 1 ? m_sets.use : m_sets.primary)[static_cast<std::size_t>(i)] == 1);
        if (m_displayMode == 1) {
            const auto at = static_cast<std::size_t>(i);
            // A point may not have been observed or computed yet; its orientation and residual
            // then stay blank.
            const bool computed = at < m_sets.orientations.size() && at < m_sets.shots.size();
            m_grid.SetItemText(row, 2, computed ? Angle(m_sets.orientations[at]) : CString());
            m_grid.SetItemText(row, 3, computed ? Angle(m_sets.residuals[at]) : CString());
            m_grid.SetItemText(row, 4, at < m_sets.shots.size() ? Angle(m_sets.shots[at].hz) : CString());
            // With the point 30 east and 40 north of the station the grid distance is 50, which
            // the job frame then turns into a ground distance.
            const double ground =
                frame.GroundFromGrid(std::hypot(p.easting - s.easting, p.northing - s.northing));
            m_grid.SetItemText(row, 5, Length(ground));
            CString residual = L"N/A";
            // A shot without a usable slope distance or zenith, such as one of angles only, keeps
            // N/A rather than showing a false residual.
            if (at < m_sets.shots.size() && m_sets.shots[at].slopeDist != kUnset && m_sets.shots[at].slopeDist > 0.0 &&
                m_sets.shots[at].zenith != kUnset) {
                const Shot& shot = m_sets.shots[at];
                double measured = 0.0;
                frame.Reduce(shot.zenith, shot.slopeDist, &measured, nullptr);
                // Coordinates minus measurement: a ground distance of 50.010 against a measured
                // 50.004 gives 0.006, so a positive residual means the sight came out short. The
                // sign of the reduced distance is dropped because lengths are compared.
                residual = Length(ground - std::fabs(measured));
            }
            m_grid.SetItemText(row, 6, residual);
        } else {
            m_grid.SetItemText(row, 2, Length(p.northing));
            m_grid.SetItemText(row, 3, Length(p.easting));
        }
    }
    m_grid.AutoSizeColumns();
    m_grid.ExpandLastColumn();
    m_grid.Invalidate();
}

// An index outside the list gives an empty id, which FindStored turns into null;
// GetStoredPoint(-1) is therefore null and not an error.
CString CDlgMultiBacksight::GetPointId(int index) const
{
    return index >= 0 && index < GetPointCount() ? m_sets.points[static_cast<std::size_t>(index)].GetIdTxt()
                                                 : CString();
}

CgPoint* CDlgMultiBacksight::GetStoredPoint(int index) const { return FindStored(GetPointId(index)); }

// Looks up the name last taken from the field by UpdateData(TRUE), not text typed since.
CgPoint* CDlgMultiBacksight::GetStationPoint() const { return FindStored(m_strStation); }

CgPoint* CDlgMultiBacksight::GetPrimaryBacksightPoint() const
{
    for (std::size_t i = 0; i < m_sets.primary.size() && i < m_sets.points.size(); ++i)
        if (m_sets.primary[i] == 1)
            return FindStored(m_sets.points[i].GetIdTxt());
    return nullptr;
}

// The mean is computed afresh, so points switched in or out and shots taken again are counted.
// Subtracting the primary's residual moves its reading onto the mean: 120.005 with a residual of
// 0.005 becomes 120.000. A reading of 0.001 with a residual of 0.003 becomes -0.002, so the caller
// must normalise where it matters. When the primary has no shot yet, out stays a fresh Shot.
void CDlgMultiBacksight::GetAdjustedPrimaryShot(Shot& out)
{
    out = Shot();
    m_sets.ComputeMeanOrientation(&m_mean, &m_sigma);
    for (std::size_t i = 0; i < m_sets.primary.size(); ++i)
        if (m_sets.primary[i] == 1) {
            if (i < m_sets.shots.size() && i < m_sets.residuals.size()) {
                out = m_sets.shots[i];
                out.hz -= m_sets.residuals[i];
            }
            return;
        }
}

double CDlgMultiBacksight::GetInstrumentHeight() const { return m_height; }

bool CDlgMultiBacksight::ReadHeight()
{
    CSurveyUtility* util = Util();
    // With nothing to read from, the answer is true: the height in force stands and OK is not held
    // up.
    if (!util || !m_editHeight.m_hWnd)
        return true;
    // The height reads whole, as the one-backsight setup reads it: "1,55" or
    // "4.9ft5" is refused in the field and the height in force stays.
    return kv::entry::ReadDistance(*util, &m_editHeight, Text(IDS_TITLE), &m_height);
}

// OnReobservePoint sets the index of the shot to replace. With four shots and index 2, shots[2] is
// overwritten and 1 returned; the index is then reset, so the next shot is appended. Appended
// shots must arrive in list order, since shots[i] is read as belonging to points[i].
int CDlgMultiBacksight::StoreObservation(const Shot& shot)
{
    if (m_reobserveIndex >= 0 && m_reobserveIndex < static_cast<int>(m_sets.shots.size())) {
        m_sets.shots[static_cast<std::size_t>(m_reobserveIndex)] = shot;
        m_reobserveIndex = -1;
        return 1;
    }
    m_sets.shots.push_back(shot);
    return 0;
}

void CDlgMultiBacksight::AddPoint(const Pnt& point)
{
    // Names are compared without regard to case, so "bs1" is refused when "BS1" is listed. The
    // list is shown again in that case too, because the dialog was hidden for the pick.
    for (const Pnt& listed : m_sets.points)
        if (listed.GetIdTxt().CompareNoCase(point.GetIdTxt()) == 0) {
            CPrompt notice(L"Multi Backsight Error.", 4);
            notice.ShowMessage(L"The point you are trying to add is already in the list.");
            ShowMode(1, 0);
            return;
        }
    m_sets.points.push_back(point);
    m_sets.use.push_back(1);
    // The first point added becomes the primary, so a list with points in it has one from the
    // start. The three vectors must grow together to keep their indices in step.
    m_sets.primary.push_back(m_sets.primary.empty() ? 1 : 0);
    FillGrid();
    if (CWnd* w = GetDlgItem(IDC_DELETE))
        w->EnableWindow(TRUE);
    ShowMode(1, 0);
}

// The tool is switched off whatever the answer, even when the dialog has gone in the meantime;
// after that g_dialog decides whether there is a list to return to.
void CDlgMultiBacksight::OnPointPicked(int result, CgPointKV* point)
{
    CKestrovaApp* app = App();
    if (auto* frame = app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr)
        frame->ActivateSelectPointTool(0, nullptr, nullptr, nullptr, 0, nullptr);
    if (!g_dialog)
        return;
    if (result == kPointPicked && point) {
        Pnt pnt;
        point->getPnt(pnt);
        pnt.SetCoords(point->getEasting(), point->getNorthing(), point->getElevation());
        g_dialog->AddPoint(pnt);
        return;
    }
    g_dialog->ShowMode(1, 0);
}

void CDlgMultiBacksight::OnAddPoint()
{
    // Takes the typed station into its member before the dialog hides; otherwise a later
    // UpdateData(FALSE) would write the older text over it.
    UpdateData(TRUE);
    CKestrovaApp* app = App();
    auto* frame = app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr;
    // Leaves the dialog visible: without the frame no tool starts, and no pick would come to bring
    // the list back.
    if (!frame)
        return;
    const CString title = Text(IDS_SELECT_POINT);
    frame->ActivateSelectPointTool(1, title.GetString(), nullptr, &CDlgMultiBacksight::OnPointPicked, 0, nullptr);
    HideModeless();
}

// Gives a row from 1 up, or -1 when nothing, the header or more than one row is selected. Callers
// subtract 1 for the index into m_sets.
int CDlgMultiBacksight::SelectedRow() const
{
    if (!m_grid.m_hWnd)
        return -1;
    const CCellRange range = m_grid.GetSelectedCellRange();
    if (!range.IsValid() || range.GetMinRow() != range.GetMaxRow() || range.GetMinRow() < 1)
        return -1;
    return range.GetMinRow();
}

void CDlgMultiBacksight::Notice(UINT title, UINT text)
{
    CPrompt notice(Text(title), 4);
    notice.ShowMessage(Text(text));
}

void CDlgMultiBacksight::OnDeletePoint()
{
    if (GetPointCount() == 0)
        return;
    const int row = SelectedRow();
    if (row < 1 || row > GetPointCount()) {
        Notice(IDS_TITLE, IDS_DELETE_SELECT);
    } else {
        // The point goes from all the parallel vectors at once, or later rows would show another
        // point's flags. Shots may be fewer than points, hence the size test.
        const auto at = static_cast<std::size_t>(row - 1);
        const bool wasPrimary = m_sets.primary[at] == 1;
        m_sets.points.erase(m_sets.points.begin() + static_cast<std::ptrdiff_t>(at));
        m_sets.use.erase(m_sets.use.begin() + static_cast<std::ptrdiff_t>(at));
        m_sets.primary.erase(m_sets.primary.begin() + static_cast<std::ptrdiff_t>(at));
        if (at < m_sets.shots.size())
            m_sets.shots.erase(m_sets.shots.begin() + static_cast<std::ptrdiff_t>(at));
        // Keeps a primary in a list that is not empty: deleting primary A from A, B, C leaves B, C
        // with B as primary.
        if (wasPrimary && !m_sets.primary.empty())
            m_sets.primary[0] = 1;
        // Without this the row would stay selected and a second press would delete the point that
        // moved up into it.
        m_grid.SetSelectedRange(CCellRange());
    }
    FillGrid();
    if (CWnd* w = GetDlgItem(IDC_DELETE))
        w->EnableWindow(GetPointCount() > 0 ? TRUE : FALSE);
}

void CDlgMultiBacksight::ToggleRow(int index)
{
    if (index < 0 || index >= GetPointCount())
        return;
    const auto at = static_cast<std::size_t>(index);
    if (m_displayMode == 1) {
        // Taking a point in or out changes the mean, so the results are computed again before the
        // grid is refilled.
        if (m_sets.use.size() == m_sets.points.size())
            m_sets.use[at] = m_sets.use[at] == 1 ? 0 : 1;
        Compute();
    } else {
        // Works like a radio button: all flags are cleared and the clicked one set, so a click on
        // the present primary leaves it primary.
        for (int& flag : m_sets.primary)
            flag = 0;
        m_sets.primary[at] = 1;
    }
    FillGrid();
    UpdateData(FALSE);
}

void CDlgMultiBacksight::OnGridClick(NMHDR*, LRESULT* pResult)
{
    const CCellID cell = m_grid.GetFocusCell();
    // Just the check column below the header toggles; a click elsewhere in a row selects it for
    // Delete or Reobserve without changing a flag.
    if (cell.row >= 1 && cell.col == 1)
        ToggleRow(cell.row - 1);
    if (pResult)
        *pResult = 0;
}

void CDlgMultiBacksight::OnHeightKillFocus()
{
    CString typed;
    m_editHeight.GetWindowText(typed);
    // An empty field is left as it is and the height in force stays, so passing through the field
    // does not set the height to 0.
    if (typed.Trim().IsEmpty() || !ReadHeight())
        return;
    // The other fields are taken in first so that writing back does not undo what was typed in
    // them; the height text is replaced in between, so the field shows the accepted height in the
    // job's format.
    UpdateData(TRUE);
    m_strHeight = Length(m_height);
    UpdateData(FALSE);
}

void CDlgMultiBacksight::OnReobservePoint()
{
    if (m_displayMode != 1 || GetPointCount() == 0)
        return;
    const int row = SelectedRow();
    if (row < 1 || row > GetPointCount()) {
        Notice(IDS_REOBSERVE_TITLE, IDS_REOBSERVE_SELECT);
        return;
    }
    // Set before the setup runs, so that StoreObservation replaces this shot instead of appending.
    // Row 3 gives index 2, and the manager's counter and index get the same 2.
    m_reobserveIndex = row - 1;
    HideModeless();
    if (CSetupManager* setup = Setup()) {
        setup->SetBacksightCounter(row - 1);
        setup->SetMultiBacksightIndex(row - 1);
        setup->RunBacksightSetup(2);
    }
}

void CDlgMultiBacksight::OnOK()
{
    // A height still being typed, or one refused and still in its field,
    // is read first; one that does not read stops here.
    if (m_displayMode != 1 &&
        !kv::entry::ReadPendingEntries(this, {int(IDC_HEIGHT)}, [this](int) { return ReadHeight(); }))
        return;
    UpdateData(TRUE);
    CSetupManager* setup = Setup();
    if (m_displayMode == 1) {
        // The manager retires this dialog; nothing of it is used after.
        if (setup)
            setup->RunBacksightSetup(5);
        return;
    }
    CgPoint* station = FindStored(m_strStation);
    if (!station) {
        Notice(IDS_TITLE, IDS_STATION_UNKNOWN);
        return;
    }
    Pnt pnt;
    station->getPnt(pnt);
    pnt.SetCoords(station->getEasting(), station->getNorthing(), station->getElevation());
    // FillGrid measures its distances from this copy of the stored station, so it must be in place
    // before the results are shown.
    m_sets.station = pnt;
    // The station cannot serve as its own backsight, since no direction runs from a point to
    // itself; case is ignored, as in AddPoint.
    bool listed = false;
    for (const Pnt& p : m_sets.points)
        if (p.GetIdTxt().CompareNoCase(m_strStation) == 0)
            listed = true;
    if (listed) {
        Notice(IDS_TITLE, IDS_STATION_LISTED);
        return;
    }
    // A mean and its spread need at least two directions to compare.
    if (GetPointCount() < 2) {
        Notice(IDS_TITLE, IDS_TOO_FEW);
        return;
    }
    if (m_strStation.IsEmpty()) {
        Notice(IDS_TITLE, IDS_NO_STATION);
        return;
    }
    if (m_strHeight.IsEmpty()) {
        Notice(IDS_TITLE, IDS_NO_HEIGHT);
        return;
    }
    HideModeless();
    CKestrovaApp* app = App();
    if (auto* frame = app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr)
        frame->ShowPointTool(0, nullptr);
    // A new round starts from nothing: with old shots or a pending index left, StoreObservation
    // would append after them or overwrite one, and shots would no longer line up with points. The
    // manager's counter and index go back to 0 for the same reason.
    m_sets.shots.clear();
    m_reobserveIndex = -1;
    if (setup) {
        setup->SetBacksightCounter(0);
        setup->SetMultiBacksightIndex(0);
        setup->RunBacksightSetup(2);
    }
}

void CDlgMultiBacksight::OnCancel()
{
    HideModeless();
    // Held in a local and checked before use; the manager ends the backsight step first and lets
    // go of the dialog after it, in both modes.
    CSetupManager* setup = Setup();
    if (!setup)
        return;
    setup->RunBacksightSetup(3);
    // Last: the manager retires this dialog.
    setup->ReleaseMultiBacksightDialog();
}
