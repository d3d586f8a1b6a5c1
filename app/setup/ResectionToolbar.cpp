/*
 * Computes an instrument station from shots to known points: a tool bar collects them on the map,
 * and a modal grid lets the surveyor choose which ones count. A name typed or picked sets
 * selectedPoint, AddMeasurement joins it with a shot, and Recompute solves, writes the message and
 * redraws the sketch. Both windows work on the one CResection held by the bar; the grid dialog
 * borrows a pointer, and the bar solves again when the dialog closes. Accepting stores the station
 * first and then orients on the backsight. The loops over observations use a position kept inside
 * CResection, so a nested walk disturbs the outer one.
 */
#include "app/setup/ResectionToolbar.h"

#include <cmath>

#include "app/core/EntryRefusal.h"
#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/PickBars.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"
#include "app/points/DlgEditPnts.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/SetupManager.h"
#include "app/totalstation/T2.h"
#include "app/tsui/T2DialogBar.h"
#include "compute/cogo_angles.h"
#include "draw/Png.h"
#include "framework/DDX.h"
#include "model/CgPoint.h"
#include "ui/CHiDpi.h"
#include "ui/CLoadStr.h"
#include "ui/ResourceImage.h"

namespace {

constexpr UINT kEditChange = 0x300;
constexpr UINT kEditKillFocus = 0x200;
constexpr UINT kEditSetFocus = 0x100;
// COLORREF keeps red in its low byte: 0xFF is full red and 0x8000 a half-bright green.
constexpr COLORREF kGreen = 0x8000;
constexpr COLORREF kRed = 0xFF;
constexpr int kResectionMode = 26;
// Posted by the list dialog to itself. 0x8000 + 0x2973 = 0xA973 stays below 0xC000, where the
// registered window messages begin.
constexpr UINT WM_RESECTION_SYNC = WM_APP + 0x2973;

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(KVGetApp()); }
CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(AfxGetMainWnd()); }
CSurveyUtility* Util()
{
    CKestrovaApp* app = App();
    return app ? app->GetSurveyUtility() : nullptr;
}

// Without a survey utility the value gets three decimals, and UNSET_VALUE gives an empty string.
// ReadHeight compares the height field with this same text, so writing the field and testing it
// must both go through here.
CString Distance(double v)
{
    CString out;
    if (CSurveyUtility* util = Util())
        return util->FormatDistance(out, v, {});
    if (v != UNSET_VALUE)
        out.Format(L"%.3f", v);
    return out;
}

// Falls back to the unscaled pixel count when the application or its DPI helper is not there.
int Scaled(int pixels)
{
    CKVBaseApp* app = KVGetApp();
    CHiDpi* dpi = app ? app->GetHiDpi() : nullptr;
    return dpi ? dpi->ScaleX(pixels) : pixels;
}

// Built from the coordinates and name held in the observation, so the sketch does not depend on
// obs->point, which may be null.
Pnt Known(const ResectionObs* obs)
{
    Pnt p(obs->easting, obs->northing, obs->elevation);
    p.SetIdTxt(obs->name);
    return p;
}

} // namespace

IMPLEMENT_DYNAMIC(CResectionToolbar, CXGToolbar)

BEGIN_MESSAGE_MAP(CResectionToolbar, CXGToolbar)
ON_WM_PAINT()
ON_COMMAND(CResectionToolbar::IDC_ACCEPT, OnAccept)
ON_UPDATE_COMMAND_UI(CResectionToolbar::IDC_ACCEPT, OnUpdateAccept)
ON_COMMAND(CResectionToolbar::IDC_LIST, OnList)
ON_UPDATE_COMMAND_UI(CResectionToolbar::IDC_LIST, OnUpdateList)
ON_COMMAND(CResectionToolbar::IDC_CLOSE, OnClose)
ON_UPDATE_COMMAND_UI(CResectionToolbar::IDC_CLOSE, OnUpdateAlways)
ON_CONTROL(kEditSetFocus, CResectionToolbar::IDC_POINT, OnPointFocus)
ON_CONTROL(kEditChange, CResectionToolbar::IDC_POINT, OnPointChanged)
ON_CONTROL(kEditKillFocus, CResectionToolbar::IDC_POINT, OnPointChanged)
ON_CONTROL(kEditSetFocus, CResectionToolbar::IDC_HEIGHT, OnHeightFocus)
ON_CONTROL(kEditKillFocus, CResectionToolbar::IDC_HEIGHT, OnHeightChanged)
END_MESSAGE_MAP()

CResectionToolbar::CResectionToolbar() : Object(nullptr) {}

CResectionToolbar::~CResectionToolbar() = default;

// The point field stands for all the controls here: until SetUpControls has attached it there is
// nothing to exchange.
void CResectionToolbar::DoDataExchange(CDataExchange* pDX)
{
    if (!pointEntry.m_hWnd)
        return;
    DDX_Text(pDX, IDC_POINT, pointText);
    // A refused height keeps its entry: the surveyor is correcting it.
    kv::entry::DDX_Entry(pDX, IDC_HEIGHT, heightText);
    DDX_Text(pDX, IDC_STATUS, statusText);
}

void CResectionToolbar::SetUpControls()
{
    if (!m_hWnd)
        return;
    pickbars::SetUpButton(this, listButton, IDC_LIST, 2888, 16, 3218);
    // The list button is its picture alone, in the middle of its square.
    if (kv::draw::PngPicture list; kv::nvui::LoadResourceImage(2888, list)) {
        listButton.SetWindowText(CString());
    }
    pickbars::SetUpButton(this, acceptButton, IDC_ACCEPT, 559, 16, 3219);
    pickbars::SetUpButton(this, closeButton, IDC_CLOSE, 593, 16, 0);
    statusLine.SubclassDlgItem(IDC_STATUS, this);
    pointLabel.SubclassDlgItem(IDC_POINT_LABEL, this);
    heightLabel.SubclassDlgItem(IDC_HEIGHT_LABEL, this);
    if (pointEntry.SubclassDlgItem(IDC_POINT, this))
        pointEntry.Init(304, this);
    if (heightEntry.SubclassDlgItem(IDC_HEIGHT, this))
        heightEntry.Init(256, this);
    if (!listDialog)
        listDialog = std::make_unique<CResectionDlg>();
    SetEscapeCmd(IDC_CLOSE);
    // Set last, because the focus and change handlers return while it is 0; notifications raised
    // during the set-up are thereby ignored.
    SetInitialized(1);
}

// The controls are attached on the first call that finds a window. Without one SetUpControls
// returns before marking the bar initialized, and the next start tries again.
void CResectionToolbar::Activate()
{
    if (!GetInitialized())
        SetUpControls();
    m_running = 1;
    resection.Clear();
    selectedPoint = nullptr;
    pointText.Empty();
    // Both texts are set before Recompute, whose UpdateData(FALSE) is what puts them into the
    // fields.
    heightText = Distance(resection.instrumentHeight);
    Recompute();
    // The controls are not moved here: OnPaint sees the pending flag and lays them out, which is
    // why the window is invalidated next.
    SetLayoutPending(1);
    if (m_hWnd) {
        Invalidate(FALSE);
        if (pointEntry.m_hWnd)
            pointEntry.SetFocus();
    }
}

void CResectionToolbar::EndResection(int discard)
{
    m_running = 0;
    Draw(1);
    // With discard 0 the observations stay readable through GetResection; at the latest the next
    // Activate clears them.
    if (discard)
        resection.Clear();
}

// A shot that arrives while no point is named is dropped without a message, since there would be
// no known coordinates to tie it to.
void CResectionToolbar::AddMeasurement(const Shot& shot)
{
    if (!selectedPoint)
        return;
    resection.AddObservation(selectedPoint, shot);
    // One name serves one shot. HasSelectedPoint answers 0 from here until another point is named,
    // so a repeated measurement cannot be booked to the old point by accident.
    selectedPoint = nullptr;
    pointText.Empty();
    Recompute();
    if (pointEntry.m_hWnd)
        pointEntry.SetFocus();
}

// Solve has to come first: the message, the colour and the sketch all come from its outcome. It
// also runs when there are too few observations, and the message then tells the surveyor so in
// red.
void CResectionToolbar::Recompute()
{
    resection.Solve();
    statusText = resection.GetMessage();
    if (statusLine.m_hWnd)
        statusLine.SetTextColor(resection.result ? kGreen : kRed);
    if (m_hWnd && pointEntry.m_hWnd) {
        // Writing an edit field sends its change notification at once. The flag makes
        // OnPointChanged and OnHeightChanged return during the write; otherwise they would take
        // the bar's own text for typing, and the height handler would call Recompute again.
        m_writing = 1;
        UpdateData(FALSE);
        m_writing = 0;
    }
    Draw(0);
}

// The old sketch goes in either case. It is drawn anew only for flag 0 and while the frame is
// still in the resection mode, so a late Recompute after a mode change leaves nothing on the map.
void CResectionToolbar::Draw(int flag)
{
    NDCModel* model = NDCModel::Get();
    if (!model)
        return;
    model->DeleteSketch(L"resection");
    if (flag == 0 && pickbars::FrameMode() == kResectionMode) {
        const nvgraphics::Key sketch = model->ResetSketch(L"resection");
        Pnt station;
        resection.GetStation(&station);
        // The symbol goes into whichever segment is open, so the sketch segment is opened around
        // it and closed again. The lines and markers below are given the sketch key instead.
        if (resection.result == 1 && model->GetDatabase() && model->GetDatabase()->OpenSegmentByKey(sketch)) {
            model->InsertSymbolPnt(station, 2866, 1);
            model->GetDatabase()->CloseSegment();
        }
        for (ResectionObs* obs = resection.GetFirstDistinct(); obs; obs = resection.GetNextDistinct()) {
            // A solved station gets a line to each distinct point, in another style when the
            // observation is not used horizontally. Unsolved, there is no station to draw from,
            // and the points are marked instead.
            if (resection.result == 1)
                model->InsertStyledLine(sketch, station, Known(obs), 1, obs->useHorizontal ? 1 : 3, 1, 1);
            else
                model->InsertSketchMarker(sketch, Known(obs), 5, L"(*)", 4.0, 1.0, 1);
        }
        if (selectedPoint)
            model->InsertSketchMarkerCg(sketch, selectedPoint, 1, L"(*)", 4.0, 0.0, 0);
    }
    pickbars::RedrawView();
}

void CResectionToolbar::InputCallback(int code, void* data, LONG, DWORD)
{
    if (code != kMapPickCode || !data)
        return;
    // The sender must have passed an Object pointer: static_cast takes that on faith, and
    // dynamic_cast can then turn away objects that are not points.
    auto* point = dynamic_cast<CgPoint*>(static_cast<Object*>(data));
    if (!point)
        return;
    pointText = point->getName();
    if (pointEntry.m_hWnd)
        pointEntry.SetWindowText(pointText);
    pickbars::EndMapPick();
    // The picked object itself is not kept. OnPointChanged reads the name back from the field and
    // looks it up in the job, so a pick and a typed name take the same path.
    OnPointChanged();
    if (heightEntry.m_hWnd)
        heightEntry.SetFocus();
}

void CResectionToolbar::OnPointFocus()
{
    if (!GetInitialized())
        return;
    pickbars::SetHud(CString(CLoadStr(15069)));
    // Passing this makes the bar the receiver of the pick, which comes back through InputCallback.
    if (CMainFrame* frame = Frame())
        frame->SetPickMode(2, this);
}

// Runs on every edit and again on leaving the field, so a name still half typed may select
// nothing, and HasSelectedPoint then answers 0.
void CResectionToolbar::OnPointChanged()
{
    if (!GetInitialized() || m_writing)
        return;
    if (pointEntry.m_hWnd)
        pointEntry.GetWindowText(pointText);
    selectedPoint = pickbars::FindJobPoint(pointText, 0);
    // Naming a point adds no observation, so the sketch is redrawn for its marker without solving
    // again.
    Draw(0);
}

void CResectionToolbar::OnHeightFocus()
{
    if (GetInitialized())
        pickbars::EndMapPick();
}

void CResectionToolbar::OnHeightChanged()
{
    if (!GetInitialized() || m_writing)
        return;
    ReadHeight();
    // An accepted height is shown again in the display format. After a refusal the held height is
    // unchanged, so the solution below still rests on the last good value.
    heightText = Distance(resection.instrumentHeight);
    Recompute();
}

// Also true when there is no utility or no field: nothing could be read, so nothing was refused
// and the held height stands.
bool CResectionToolbar::ReadHeight()
{
    CSurveyUtility* util = Util();
    if (!util || !heightEntry.m_hWnd)
        return true;
    CString text;
    // With three decimals shown, a held 1.6234 appears as 1.623. Reading the untouched field back
    // would cut it to 1.623, so equal text counts as no change.
    heightEntry.GetWindowText(text);
    // The text written for the height held stands for it, to its last
    // decimal; one that does not read is refused in its field, and the
    // station is never computed from a height the surveyor did not give.
    if (text == Distance(resection.instrumentHeight))
        return true;
    CString title;
    heightLabel.GetWindowText(title);
    // Strips trailing colons and blanks in any mix, so a label such as "Height: " gives the title
    // "Height".
    title.TrimRight(L": ");
    return kv::entry::ReadDistance(*util, &heightEntry, title, &resection.instrumentHeight);
}

void CResectionToolbar::OnUpdateAccept(CCmdUI* pCmdUI) { pCmdUI->Enable(resection.result == 1 ? TRUE : FALSE); }
void CResectionToolbar::OnUpdateList(CCmdUI* pCmdUI) { pCmdUI->Enable(resection.GetCount() > 0 ? TRUE : FALSE); }
void CResectionToolbar::OnUpdateAlways(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void CResectionToolbar::OnList()
{
    pickbars::EndMapPick();
    if (listDialog)
        listDialog->EditObservations(&resection);
    // The dialog may have changed flags and solved on its own; solving here brings the bar's
    // message, colour and sketch into step.
    Recompute();
    if (pointEntry.m_hWnd)
        pointEntry.SetFocus();
}

// Goes through a pending height, the store and the orientation in turn. A stop at any of them
// returns before OnClose, so the bar stays open with its observations.
void CResectionToolbar::OnAccept()
{
    // The height still being typed (Accept tapped from the field) is read as
    // leaving the field reads it; one refused and still there stops here.
    const bool read = kv::entry::ReadPendingEntries(this, {IDC_HEIGHT}, [this](int) {
        // The same steps as OnHeightChanged, but the outcome is handed back so that a refused
        // height can stop the accept.
        const bool ok = ReadHeight();
        heightText = Distance(resection.instrumentHeight);
        Recompute();
        return ok;
    });
    if (!read)
        return;
    // Tested again although the button was enabled: the height just read has led to a new
    // solution, which may have failed.
    if (resection.result != 1)
        return;
    CKestrovaApp* app = App();
    CSetupManager* setup = app ? app->GetSetupManager() : nullptr;
    Pnt station;
    resection.GetStation(&station);
    if (setup)
        station.SetIdTxt(setup->GetNextPointId());
    {
        // The observations the station was computed from go in front of its
        // record, which the store writes before the table takes the point.
        const CSvPnts::LogAs log([this, app](const Pnt& stored) {
            if (CTDSRaw* raw = app ? app->GetRawFile() : nullptr) {
                raw->WriteNote(CLoadStr(24154));
                // A known point observed several times is recorded once; observations without a
                // job point have nothing to record here.
                for (ResectionObs* obs = resection.GetFirstDistinct(); obs; obs = resection.GetNextDistinct())
                    if (obs->point)
                        raw->WriteStoreCgPoint(obs->point);
                T2* driver = app->GetT2();
                CSurveyUtility* util = app->GetSurveyUtility();
                // Without a utility both helpers return the value as it is. The height goes to the
                // driver in metres and comes back through the reverse conversion, so the record
                // shows what the driver holds.
                auto toMetres = [&](double v) { return util ? util->ConvertLength(v, 0, 1) : v; };
                auto fromMetres = [&](double v) { return util ? util->ConvertLength(v, 1, 0) : v; };
                if (driver)
                    driver->SetTargetHeight(toMetres(resection.instrumentHeight), 4);
                for (ResectionObs* obs = resection.GetFirst(); obs; obs = resection.GetNext()) {
                    // With both flags off the observation took no part in the station and is left
                    // out of the record.
                    if (!obs->useHorizontal && !obs->useVertical)
                        continue;
                    // The note joins two texts, one for each flag: horizontal used and vertical
                    // not gives 24155 followed by 24158.
                    raw->WriteNote(CString(CLoadStr(obs->useHorizontal ? 24155 : 24156)) +
                                   CString(CLoadStr(obs->useVertical ? 24157 : 24158)));
                    const double hi = driver ? fromMetres(driver->GetTargetHeight(4)) : resection.instrumentHeight;
                    raw->WriteHeights(hi, obs->shot.targetHt, 0);
                    raw->WriteResectionObs(obs->name, obs->shot);
                }
                CString sigma;
                // The resource text is the format itself and must take exactly two strings, the
                // northing sigma before the easting one.
                sigma.Format(CLoadStr(24159).GetString(), Distance(resection.sigmaNorthing).GetString(),
                             Distance(resection.sigmaEasting).GetString());
                raw->WriteNote(sigma);
                raw->WriteStorePoint(stored);
            }
        });
        // Runs while log is alive, so the store made from this dialog calls the lambda above. The
        // closing brace then ends the hook, and later stores do not write these records.
        CDlgEditPnts store(this);
        if (store.EditPoint(&station, 1, nullptr, nullptr, CString()) != 1)
            return;
    }

    // The backsight observation orients the instrument on the new station,
    // through the setup's own result dialog: refused there, the surveyor
    // may observe more and accept again.
    if (ResectionObs* backsight = resection.FindBacksight(); backsight && setup) {
        // app needs no test: setup can be non-null only if it was obtained from app.
        CKestrovaDoc* doc = app->GetDocument();
        CSvPnts* points = doc ? doc->GetPointStore() : nullptr;
        SetupSummary summary;
        summary.directionOnly = 0;
        COrientate& o = summary.setupOrientation;
        // Fetched from the store by name, because the orientation needs the stored point and not
        // the local Pnt. If it is not found, stationSet below becomes 0.
        o.stationPoint = points ? points->LookupPoint(station.GetIdTxt().GetString()) : nullptr;
        o.backsightPoint = backsight->point;
        o.instrumentHeight = resection.instrumentHeight;
        o.heightSet = 1;
        o.stationSet = o.stationPoint ? 1 : 0;
        // Called once both points are filled in, as the azimuth runs between them.
        o.ComputeAzimuth();
        summary.circleMode = 2;
        // On a return of 2 the bar stays open, but nothing here takes back the station already
        // stored.
        if (setup->ConfirmResectionSetup(&summary, &backsight->shot) == 2)
            return;
    }
    // Also reached without a backsight or a setup manager: the station is then stored and no
    // orientation is made.
    OnClose();
}

// Serves the Close button, the Escape command and the end of a successful accept. The observations
// are not cleared here.
void CResectionToolbar::OnClose()
{
    pickbars::EndMapPick();
    Draw(1);
    if (CMainFrame* frame = Frame()) {
        frame->ShowResectionToolbar(0);
        if (CT2DialogBar* bar = frame->GetT2DialogBar())
            bar->RestoreMeasurementMode();
    }
}

void CResectionToolbar::OnPaint()
{
    if (GetLayoutPending() && m_hWnd && pointEntry.m_hWnd)
        Layout();
    CXGToolbar::OnPaint();
}

void CResectionToolbar::Layout()
{
    // Cleared before anything moves, so that paints caused by the moves do not start another
    // layout.
    SetLayoutPending(0);
    pickbars::BarLayout bar(this);
    const int width = bar.Width();
    // Three rows with 4 pixels kept for gaps. For 320 by 184: row = 60, a = 112, b = 128, leaving
    // 80 for the entry fields; the rows start at 1, 62 and 123. The height field takes the 61
    // pixels left, so the division remainder falls to it.
    const int row = (bar.Height() - 4) / 3;
    const int inset = bar.sx(3);
    const int a = width * 35 / 100, b = width * 40 / 100;
    bar.Place(IDC_STATUS, inset, 1 + inset, width - row - 2 * inset, row - 2 * inset);
    bar.Place(IDC_LIST, width - row, 1, row, row);
    const int y2 = 2 + row, y3 = 3 + 2 * row;
    bar.Place(IDC_ACCEPT, 0, y2, a, row);
    bar.Place(IDC_POINT_LABEL, a + inset, y2 + inset, b - 2 * inset, row - 2 * inset);
    bar.Place(IDC_POINT, a + b, y2, width - a - b, row);
    bar.Place(IDC_CLOSE, 0, y3, a, row);
    bar.Place(IDC_HEIGHT_LABEL, a + inset, y3 + inset, b - 2 * inset, row - 2 * inset);
    bar.Place(IDC_HEIGHT, a + b, y3, width - a - b, bar.Height() - y3);
}

// ---------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CResectionDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CResectionDlg, CXGDialog)
ON_WM_PAINT()
ON_NOTIFY(NM_CLICK, CResectionDlg::IDC_GRID, OnGridNotify)
ON_MESSAGE(WM_RESECTION_SYNC, OnSync)
END_MESSAGE_MAP()

CResectionDlg::CResectionDlg(CWnd* pParent) : CXGDialog(IDD, pParent) {}

CResectionDlg::~CResectionDlg() = default;

void CResectionDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_STATUS, statusText);
}

INT_PTR CResectionDlg::EditObservations(CResection* r)
{
    // Kept after the dialog closes as well, so r must outlive its use here. The bar's own member
    // does: listDialog is declared after it and therefore destroyed first.
    resection = r;
    return DoModal();
}

BOOL CResectionDlg::OnInitDialog()
{
    SetTitle(CString(CLoadStr(15059)));
    SetHelpFile(L"measurement-mode-reference-point.htm");
    SetButtonLayout(2);
    SetCancelButton(GetHeaderCaption());
    SetGrid(&grid);
    CXGDialog::OnInitDialog();
    statusStatic.SubclassDlgItem(IDC_STATUS, this);
    // The base class was given the grid above and may already have attached it; MFC does not allow
    // a window object to be attached twice.
    if (!grid.m_hWnd)
        grid.SubclassDlgItem(IDC_GRID, this);
    InitGrid();
    Refresh();
    return TRUE;
}

void CResectionDlg::InitGrid()
{
    if (grid.m_hWnd) {
        grid.DeleteAllItems();
        grid.SetColumnCount(7);
        grid.SetRowCount(1);
        grid.SetFixedRowCount(1);
        grid.SetFixedColumnCount(0);
        grid.SetEditable(FALSE);
        const int widths[7] = {50, 55, 50, 50, 80, 80, 80};
        for (int c = 0; c < 7; ++c) {
            // The captions are seven consecutive strings, 15060 to 15066, and must stay in column
            // order.
            grid.SetItemText(0, c, CLoadStr(15060 + c));
            grid.SetColumnWidth(c, Scaled(widths[c]));
        }
        grid.SetListMode(FALSE);
    }
    // The grid is back to its header row, so row numbers remembered from an earlier opening no
    // longer hold.
    if (resection)
        resection->ResetRows();
}

void CResectionDlg::Refresh()
{
    if (!resection)
        return;
    const int ok = resection->Solve();
    statusText = CString(CLoadStr(ok ? 15067 : 15068)) + resection->GetMessage();
    if (m_hWnd)
        UpdateData(FALSE);
    if (!grid.m_hWnd)
        return;
    CSurveyUtility* util = Util();
    for (ResectionObs* obs = resection->GetFirst(); obs; obs = resection->GetNext()) {
        // The first observation finds only the header: the count is 1, so it gets row 1 and the
        // count becomes 2. It keeps that row through later refreshes, which rewrite the cells in
        // place.
        if (obs->row == -1) {
            obs->row = grid.GetRowCount();
            grid.SetRowCount(obs->row + 1);
        }
        const int row = obs->row;
        grid.SetItemData(row, 0, reinterpret_cast<LPARAM>(obs));
        grid.SetItemText(row, 0, obs->point ? obs->point->getName() : obs->name);
        // This order is the order of columns 1 to 3, and CellChanged and OnSync rely on the same
        // one.
        const int flags[3] = {obs->isBacksight, obs->useHorizontal, obs->useVertical};
        for (int c = 1; c <= 3; ++c) {
            grid.SetCellType(row, c, GridCellKind::Check);
            if (auto* check = dynamic_cast<CGridCellCheck*>(grid.GetCell(row, c)))
                check->SetCheck(flags[c - 1] ? TRUE : FALSE);
        }
        // Left empty when the solution failed or a residual is unset, which also wipes figures
        // from an earlier solution.
        CString angle, distance, height;
        if (ok && obs->angleResidual != UNSET_VALUE && util)
            util->FormatAngle(angle, CSurveyUtility::NormalizeAngleSigned(obs->angleResidual, 0), 0, 0, 0, -1);
        else if (ok && obs->angleResidual != UNSET_VALUE)
            angle.Format(L"%.5f", obs->angleResidual);
        if (ok && obs->distanceResidual != UNSET_VALUE)
            distance = Distance(obs->distanceResidual);
        if (ok && obs->elevationResidual != UNSET_VALUE)
            height = Distance(obs->elevationResidual);
        grid.SetItemText(row, 4, angle);
        grid.SetItemText(row, 5, distance);
        grid.SetItemText(row, 6, height);
    }
    grid.Invalidate();
}

void CResectionDlg::CellChanged(int row, int column, int checked)
{
    if (!resection || row < 1)
        return;
    ResectionObs* target = nullptr;
    for (ResectionObs* obs = resection->GetFirst(); obs; obs = resection->GetNext())
        if (obs->row == row)
            target = obs;
    if (!target)
        return;
    if (column == 1) {
        // At most one observation is the backsight. All flags go first, so checking a box moves
        // the role and unchecking it leaves none.
        resection->ClearBacksightFlags();
        target->isBacksight = checked ? 1 : 0;
    } else if (column == 2) {
        target->useHorizontal = checked ? 1 : 0;
    } else if (column == 3) {
        target->useVertical = checked ? 1 : 0;
    } else {
        return;
    }
    // Every flag affects the solution, so it is solved again; the rewrite also unticks the box of
    // the former backsight.
    Refresh();
}

void CResectionDlg::OnGridNotify(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    // The grid turns a check box after it has told of the click: the cells
    // are read once the click is through.
    (void)pNMHDR;
    if (resection && grid.m_hWnd)
        PostMessage(WM_RESECTION_SYNC, 0, 0);
}

// Finds the click by comparing the boxes with the stored flags. If A is the backsight and B is
// ticked, A still agrees and B differs, so B is reported and the refresh unticks A.
LRESULT CResectionDlg::OnSync(WPARAM, LPARAM)
{
    if (!resection || !grid.m_hWnd)
        return 0;
    for (ResectionObs* obs = resection->GetFirst(); obs; obs = resection->GetNext()) {
        const int flags[3] = {obs->isBacksight, obs->useHorizontal, obs->useVertical};
        for (int c = 1; c <= 3; ++c) {
            auto* check = obs->row > 0 ? dynamic_cast<CGridCellCheck*>(grid.GetCell(obs->row, c)) : nullptr;
            if (check && (check->GetCheck() ? 1 : 0) != flags[c - 1]) {
                CellChanged(obs->row, c, check->GetCheck() ? 1 : 0);
                // The loop cannot go on: CellChanged has refreshed, which walked the same
                // observations and made flags out of date.
                return 0;
            }
        }
    }
    return 0;
}

void CResectionDlg::OnPaint()
{
    if (m_hWnd && grid.m_hWnd) {
        CRect rect;
        GetClientRect(&rect);
        LayoutFrame(rect);
        if (statusStatic.m_hWnd)
            statusStatic.MoveWindow(rect.left + Scaled(5), rect.top + Scaled(10), rect.Width() - Scaled(10), Scaled(30));
        // The same 10 and 30 as the status line above, so the grid begins one pixel below it.
        const int top = rect.top + Scaled(10) + Scaled(30) + 1;
        grid.MoveWindow(rect.left + 1, top, rect.Width() - 2, rect.bottom - top - 1);
        // On a narrow screen the seven columns share the width in the same
        // proportions rather than run off the side.
        const int widths[7] = {50, 55, 50, 50, 80, 80, 80};
        int total = 0;
        for (int w : widths)
            total += Scaled(w);
        const int room = rect.Width() - 2 - Scaled(4);
        // Unscaled, the widths add up to 445. In a client area 240 wide, room is 234, so a column
        // of 80 becomes 80 * 234 / 445 = 42 and one of 50 becomes 26. Rounding down keeps the sum
        // within room.
        if (total > room && room > 0)
            for (int c = 0; c < 7; ++c)
                grid.SetColumnWidth(c, Scaled(widths[c]) * room / total);
    }
    CXGDialog::OnPaint();
}
