/*
 * Control-point pairs are listed, edited and fitted here; the pairs themselves belong to the
 * CLTParamDlg that Parameters finds. One window serves as list and as entry form, and SetMode
 * switches between them. OnNewPair and OnEditPair copy a pair into the entry members, and OnOK
 * checks these before writing them back, so a cancelled entry leaves the stored pair unchanged.
 * After a stored entry or a computation, the residuals are updated first and the grid is filled
 * from them. Leaving the list writes changed pairs to the raw file and returns to the parameters
 * dialog.
 */
#include "app/coordsys/LTPairsDlg.h"

#include <algorithm>
#include <cmath>

#include "app/coordsys/LTParamDlg.h"
#include "app/core/EntryRefusal.h"
#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/project/CgPointKV.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "framework/CWinApp.h"
#include "framework/DDX.h"
#include "ui/CHiDpi.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_TITLE = 22974, IDS_COMPUTE = 22975, IDS_EDIT = 22976, IDS_NEW = 22977, IDS_PICK = 22978;
constexpr UINT IDS_HEADERS = 22979;  // to 22984, one per column
constexpr UINT IDS_USED = 22985, IDS_NOT_USED = 22986, IDS_INVALID = 22987;
constexpr UINT IDS_ALREADY_PAIRED = 22990, IDS_NO_ROW = 22991, IDS_PICK_TITLE = 22992, IDS_NO_CONTROL = 22993;
constexpr UINT IDS_NOT_COMPUTED = 22994, IDS_PAIRS_NOTE = 22995, IDS_ONE_PAIR = 22996;
constexpr UINT IDS_EMPTY_HINT = 21851;
constexpr UINT IDS_NO_OBSERVED = 30010;
constexpr UINT IDS_CLOSE = 26296;
constexpr UINT kPointMode = 312, kKeypadMode = 256;
constexpr int kPickedObject = 2382;
constexpr double kNearest = 50.0;

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

// Null when there is no application or no open document; ReadControlPoint then refuses the name,
// as it can't be looked up.
CSvPnts* Store()
{
    CKestrovaApp* app = App();
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    return doc ? doc->GetPointStore() : nullptr;
}

// Without a scaling helper the value is used as it is, so layout still works at the unscaled size.
int ScaleX(int v)
{
    CKestrovaApp* app = App();
    return app && app->GetHiDpi() ? app->GetHiDpi()->ScaleX(v) : v;
}

int ScaleY(int v)
{
    CKestrovaApp* app = App();
    return app && app->GetHiDpi() ? app->GetHiDpi()->ScaleY(v) : v;
}

// Three decimals, or an empty text for a value that is not finite. For example, -0.0004 would
// print as "-0.000" and is set to zero first, while -0.0006 prints as "-0.001".
CString Difference(double d)
{
    if (!std::isfinite(d))
        return CString();
    // A difference that rounds to zero shows without a sign.
    if (std::fabs(d) < 0.0005)
        d = 0.0;
    CString text;
    text.Format(L"%.3f", d);
    return text;
}

// The comparison is exact, so an unset value must be stored as UNSET_VALUE itself and never be the
// result of arithmetic.
bool IsSet(double v) { return v != UNSET_VALUE; }

}  // namespace

// The map pick calls back through a static function, which has no object of its own and finds the
// dialog here.
CLTPairsDlg* CLTPairsDlg::s_instance = nullptr;

IMPLEMENT_DYNAMIC(CLTPairsDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CLTPairsDlg, CXGDialog)
ON_WM_PAINT()
ON_BN_CLICKED(CLTPairsDlg::IDC_COMPUTE, OnCompute)
ON_BN_CLICKED(CLTPairsDlg::IDC_EDIT, OnEditPair)
ON_BN_CLICKED(CLTPairsDlg::IDC_NEW, OnNewPair)
ON_BN_CLICKED(CLTPairsDlg::IDC_PICK, OnPickFromMap)
ON_BN_CLICKED(CLTPairsDlg::IDC_HORIZONTAL_METHOD, OnMethodChanged)
ON_BN_CLICKED(CLTPairsDlg::IDC_VERTICAL_METHOD, OnMethodChanged)
ON_EN_KILLFOCUS(CLTPairsDlg::IDC_CONTROL_POINT, OnControlPointChanged)
ON_EN_KILLFOCUS(CLTPairsDlg::IDC_OBSERVED_NORTH, OnNorthChanged)
ON_EN_KILLFOCUS(CLTPairsDlg::IDC_OBSERVED_EAST, OnEastChanged)
ON_EN_KILLFOCUS(CLTPairsDlg::IDC_OBSERVED_ELEVATION, OnElevationChanged)
ON_NOTIFY(NM_DBLCLK, CLTPairsDlg::IDC_GRID, OnGridDblClick)
END_MESSAGE_MAP()

CLTPairsDlg::CLTPairsDlg(CWnd* parent) : CXGDialog(IDD, parent) { s_instance = this; }

CLTPairsDlg::~CLTPairsDlg()
{
    // Cleared just by the instance it points to, so destroying an older dialog does not cut off a
    // newer one.
    if (s_instance == this)
        s_instance = nullptr;
}

CLTParamDlg* CLTPairsDlg::Parameters() const
{
    CKestrovaApp* app = App();
    return app ? app->GetLTParamDlg() : nullptr;
}

// Packs the two use flags into the number stored with the pair: 4 both, 3 horizontal only, 2
// vertical only, 1 neither. CellText, OnEditPair and OnCompute unpack it by the same rule, so a
// changed code must be changed there too.
int CLTPairsDlg::UseMode() const
{
    if (m_horizontalUse && m_verticalUse)
        return 4;
    if (m_horizontalUse)
        return 3;
    if (m_verticalUse)
        return 2;
    return 1;
}

void CLTPairsDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CONTROL_POINT, m_editControl);
    DDX_Control(pDX, IDC_OBSERVED_NORTH, m_editNorth);
    DDX_Control(pDX, IDC_OBSERVED_EAST, m_editEast);
    DDX_Control(pDX, IDC_OBSERVED_ELEVATION, m_editElevation);
    // A field holding a refused entry keeps it while the fields are written
    // anew: the surveyor is correcting it.
    kv::entry::DDX_Entry(pDX, IDC_CONTROL_POINT, m_strControl);
    kv::entry::DDX_Entry(pDX, IDC_OBSERVED_NORTH, m_strNorth);
    kv::entry::DDX_Entry(pDX, IDC_OBSERVED_EAST, m_strEast);
    kv::entry::DDX_Entry(pDX, IDC_OBSERVED_ELEVATION, m_strElevation);
    DDX_Check(pDX, IDC_HORIZONTAL_USE, m_horizontalUse);
    DDX_Check(pDX, IDC_VERTICAL_USE, m_verticalUse);
    DDX_Check(pDX, IDC_HORIZONTAL_METHOD, m_horizontalMethod);
    DDX_Check(pDX, IDC_VERTICAL_METHOD, m_verticalMethod);
}

BOOL CLTPairsDlg::OnInitDialog()
{
    SetTitle(CString(CLoadStr(IDS_TITLE)));
    SetButtonLayout(1);
    SetHelpFile(L"transformation_setup.htm");
    CXGDialog::OnInitDialog();
    const struct {
        CBtn* button;
        int id;
        UINT caption;
    } buttons[] = {{&m_btnEdit, IDC_EDIT, IDS_EDIT},
                   {&m_btnCompute, IDC_COMPUTE, IDS_COMPUTE},
                   {&m_btnNew, IDC_NEW, IDS_NEW},
                   {&m_btnPick, IDC_PICK, IDS_PICK}};
    for (const auto& b : buttons) {
        b.button->SubclassDlgItem(b.id, this);
        b.button->Initialize(this, b.id, 0, CString(CLoadStr(b.caption)), 0, 32, 1);
        b.button->SetWindowText(CString(CLoadStr(b.caption)));
    }
    // The grid is attached just when it has no window yet, since one object can't be attached
    // twice.
    if (!m_grid.m_hWnd)
        m_grid.SubclassDlgItem(IDC_GRID, this);
    m_grid.SetColumnCount(kColumns);
    m_grid.SetFixedColumnCount(0);
    m_grid.SetFixedRowCount(1);
    // Just the header row for now; FillGrid adds a row for each pair.
    m_grid.SetRowCount(1);
    m_grid.SetListMode(TRUE);
    m_grid.SetSingleRowSelection(TRUE);
    m_grid.SetEditable(FALSE);
    m_grid.SetHeaderSort(FALSE);
    for (int col = 0; col < kColumns; ++col) {
        m_grid.SetItemText(0, col, CString(CLoadStr(IDS_HEADERS + col)));
        m_grid.SetColumnWidth(col, ScaleX(5));
    }
    FillGrid();
    // Applies a mode that may have been set before the window existed, as SetMode then stores the
    // number and leaves the controls for this call.
    SetMode(m_mode);
    return TRUE;
}

// The control point's name shows for every pair, but the other columns just say that the pair is
// invalid unless its valid flag is 1. Columns 1 and 2 tell the horizontal and vertical use,
// columns 3 to 5 the differences in north, east and elevation.
CString CLTPairsDlg::CellText(const CtrlPnt& pair, int column, const CLTParamDlg& parameters)
{
    if (column == 0)
        return pair.controlPoint.GetIdTxt();
    if (pair.valid != 1)
        return CString(CLoadStr(IDS_INVALID));
    if (column == 1)
        return CString(CLoadStr(pair.useMode == 3 || pair.useMode == 4 ? IDS_USED : IDS_NOT_USED));
    if (column == 2)
        return CString(CLoadStr(pair.useMode == 2 || pair.useMode == 4 ? IDS_USED : IDS_NOT_USED));
    // TransformPoint takes east before north, whereas the columns show north first.
    double e = pair.refEast, n = pair.refNorth, z = pair.refElevation;
    double te = 0.0, tn = 0.0, tz = 0.0;
    parameters.TransformPoint(&e, &n, &z, &te, &tn, &tz);
    switch (column) {
    // Transformed observation minus control point: 100.012 against 100.000 shows 0.012, so a
    // positive value means the observation lands too far north.
    case 3: return Difference(tn - pair.controlPoint.northing);
    case 4: return Difference(te - pair.controlPoint.easting);
    case 5:
        // An elevation missing on either side would give a meaningless difference, so the cell
        // stays empty.
        return IsSet(tz) && IsSet(pair.controlPoint.elevation) ? Difference(tz - pair.controlPoint.elevation)
                                                              : CString();
    default: return CString();
    }
}

// Row 0 is the header, so pair i stands in row i + 1. Does nothing without a grid window or the
// parameters dialog.
void CLTPairsDlg::FillGrid()
{
    CLTParamDlg* parameters = Parameters();
    if (!m_grid.GetSafeHwnd() || !parameters)
        return;
    auto& pairs = parameters->GetPairs();
    m_grid.SetRowCount(static_cast<int>(pairs.size()) + 1);
    int row = 1;
    for (const auto& pair : pairs) {
        // The row carries the address of its pair, which OnEditPair reads back. The address
        // belongs to the pair object and not to its slot in the list, so it holds when the list
        // grows, but the grid must be refilled before a removed pair's row is used.
        m_grid.SetItemData(row, 0, reinterpret_cast<LPARAM>(pair.get()));
        for (int col = 0; col < kColumns; ++col)
            m_grid.SetItemText(row, col, CellText(*pair, col, *parameters));
        ++row;
    }
    m_grid.AutoSizeColumns();
    // The first four columns keep a minimum width even when their contents are short; the last one
    // then takes the space left over.
    for (int col = 0; col <= 3; ++col)
        m_grid.SetColumnWidth(col, std::max(m_grid.GetColumnWidth(col), ScaleX(42)));
    m_grid.ExpandLastColumn();
    m_grid.Refresh();
}

// Brings the list up to date and shows it, scrolled to the last pair. With flag 1 it goes straight
// on to a new pair filled with the given observation.
void CLTPairsDlg::ShowPairs(int flag, double north, double east, double elevation)
{
    if (CLTParamDlg* parameters = Parameters())
        parameters->UpdateResiduals();
    FillGrid();
    if (m_grid.GetSafeHwnd()) {
        if (m_grid.GetRowCount() > 1)
            m_grid.EnsureVisible(m_grid.GetRowCount() - 1, 0);
    }
    SetMode(ModeList);
    if (flag == 1) {
        m_north = north;
        m_east = east;
        m_elevation = elevation;
        // Tells OnNewPair to take the three values. It clears the mark again, so the next new pair
        // starts from the defaults of a fresh CtrlPnt.
        m_valuesSupplied = 1;
        OnNewPair();
    }
}

// Switches the one window between list and entry form by showing one set of controls and hiding
// the other. The mode is stored before the window is tested, so it can be chosen ahead of
// creation.
void CLTPairsDlg::SetMode(int mode)
{
    m_mode = mode;
    if (!GetSafeHwnd())
        return;
    const bool list = mode == ModeList;
    if (list) {
        SetButtonLayout(2);
        SetCancelButton(CString(CLoadStr(IDS_CLOSE)));
    } else {
        SetButtonLayout(1);
        SetCancelButton(GetDefaultText2());
    }
    UpdateButtons();
    // The frame places the buttons of a layout but leaves a button the new
    // layout does not have where it was.
    if (CBtn* ok = GetOkButton())
        ok->ShowWindow(list ? SW_HIDE : SW_SHOW);
    for (int id : std::initializer_list<int>{IDC_GRID, IDC_COMPUTE, IDC_EDIT, IDC_NEW, IDC_HORIZONTAL_METHOD, IDC_VERTICAL_METHOD})
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(list ? SW_SHOW : SW_HIDE);
    for (int id : std::initializer_list<int>{IDC_CONTROL_POINT, IDC_OBSERVED_NORTH, IDC_OBSERVED_EAST, IDC_OBSERVED_ELEVATION, IDC_HORIZONTAL_USE,
                   IDC_VERTICAL_USE, IDC_PICK, 2661, 2662, 884, 2765, 2764})
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(list ? SW_HIDE : SW_SHOW);
    // While a pair is edited its control point is fixed, and OnOK writes the name just for a new
    // pair.
    m_editControl.EnableWindow(mode != ModeEdit);
    m_editControl.Init(kPointMode, this);
    m_editNorth.Init(kKeypadMode, this);
    m_editEast.Init(kKeypadMode, this);
    m_editElevation.Init(kKeypadMode, this);
    if (mode == ModeEdit)
        m_editNorth.SetFocus();
    else if (mode == ModeNew)
        m_editControl.SetFocus();
    // The controls are not moved here: the flag makes OnPaint lay them out, and Invalidate brings
    // that paint about.
    m_bLayoutDirty = 1;
    Invalidate();
}

// Lays out the list controls when marked dirty, before the base class paints: three buttons in a
// row, the two method boxes, then the grid in what remains.
void CLTPairsDlg::OnPaint()
{
    if (m_bLayoutDirty && m_grid.GetSafeHwnd()) {
        CRect area;
        GetClientRect(&area);
        LayoutFrame(area);
        const int height = ScaleY(30);
        // One pixel of each third is the gap between buttons: a width of 240 gives 79, placed at
        // 0, 80 and 160.
        const int third = area.Width() / 3 - 1;
        CBtn* row[] = {&m_btnCompute, &m_btnEdit, &m_btnNew};
        for (int i = 0; i < 3; ++i)
            row[i]->MoveWindow(area.left + i * (third + 1), area.top, third, height);
        const int box = ScaleY(14), indent = ScaleX(6);
        // Unscaled and with area.top 0, the buttons end at 30, the boxes start at 32 and 48, and
        // the grid starts at 64.
        int y = area.top + height + ScaleY(2);
        for (int id : std::initializer_list<int>{IDC_HORIZONTAL_METHOD, IDC_VERTICAL_METHOD}) {
            if (CWnd* w = GetDlgItem(id))
                w->MoveWindow(area.left + indent, y, area.Width() - indent, box);
            y += box + ScaleY(2);
        }
        m_grid.MoveWindow(area.left, y, area.Width(), std::max(0, static_cast<int>(area.bottom) - y));
        m_grid.ExpandLastColumn();
        m_bLayoutDirty = 0;
    }
    CXGDialog::OnPaint();
}

// Writes the entry members into the fields and proposes a control point. The numbers are formatted
// anew from the values, so typed text that was read appears in the project's usual form.
void CLTPairsDlg::RefreshEntry()
{
    if (CKestrovaApp* app = App()) {
        CSurveyUtility* u = app->GetSurveyUtility();
        u->FormatDistance(m_strNorth, m_north, CSurveyUtility::DistanceOptions());
        u->FormatDistance(m_strEast, m_east, CSurveyUtility::DistanceOptions());
        u->FormatDistance(m_strElevation, m_elevation, CSurveyUtility::DistanceOptions());
    }
    // The texts as written are remembered, so that ReadObserved can tell a typed value from one
    // that was just displayed.
    m_strWritten[0] = m_strNorth;
    m_strWritten[1] = m_strEast;
    m_strWritten[2] = m_strElevation;
    if (GetSafeHwnd())
        UpdateData(FALSE);
    // The stored point nearest to where the observation lands is offered as
    // the control point.
    CLTParamDlg* parameters = Parameters();
    // Without both north and east there is no position to search from, and the proposal is left as
    // it was.
    if (parameters && IsSet(m_north) && IsSet(m_east)) {
        double e = m_east, n = m_north, z = m_elevation;
        double te = 0.0, tn = 0.0, tz = 0.0;
        parameters->TransformPoint(&e, &n, &z, &te, &tn, &tz);
        Pnt target(te, tn, tz);
        Pnt nearest;
        parameters->FindNearestPoint(nearest, target, kNearest);
        m_editControl.SetSeedPnt(nearest.GetIdTxt());
    }
}

// Reads one observed field into its member; false means the entry was refused. Any id other than
// north or east is taken as the elevation.
bool CLTPairsDlg::ReadObserved(int id)
{
    const int slot = id == IDC_OBSERVED_NORTH ? 0 : id == IDC_OBSERVED_EAST ? 1 : 2;
    double& value = slot == 0 ? m_north : slot == 1 ? m_east : m_elevation;
    CKestrovaApp* app = App();
    CWnd* field = m_hWnd ? GetDlgItem(id) : nullptr;
    if (!app || !field)
        return true;
    CString text;
    field->GetWindowText(text);
    // An untouched text is not parsed. Display may round: if 12.34567 shows as 12.346, reading
    // that back would lose digits each time the field is left.
    if (text == m_strWritten[slot])
        return true;
    // An emptied field unsets the value instead of being refused; OnOK decides later whether the
    // pair can do without it.
    if (text.Trim().IsEmpty()) {
        value = UNSET_VALUE;
        return true;
    }
    return kv::entry::ReadDistance(*app->GetSurveyUtility(), field, GetTitle(), &value);
}

void CLTPairsDlg::OnObservedChanged(int id)
{
    // Takes in the control name and the check boxes first, because RefreshEntry writes every
    // member back and would otherwise undo what was typed or ticked since.
    UpdateData(TRUE);
    // The result is not needed here: after a refusal the old value stands, and the refused text
    // stays in its field through the exchange.
    ReadObserved(id);
    RefreshEntry();
}

void CLTPairsDlg::OnNorthChanged() { OnObservedChanged(IDC_OBSERVED_NORTH); }
void CLTPairsDlg::OnEastChanged() { OnObservedChanged(IDC_OBSERVED_EAST); }
void CLTPairsDlg::OnElevationChanged() { OnObservedChanged(IDC_OBSERVED_ELEVATION); }

bool CLTPairsDlg::ReadControlPoint()
{
    CString name = m_strControl;
    name.Trim();
    // An empty field or the hint text is accepted for now, so the user can leave the field without
    // a name. OnOK insists on one for a new pair.
    if (name.IsEmpty() || name == CString(CLoadStr(IDS_EMPTY_HINT)))
        return true;
    // A name that is no point of the project, or one another pair holds
    // already, stays in the field, refused, and is never paired.
    CSvPnts* store = Store();
    if (!store || !store->FindPoint(name)) {
        kv::entry::RefuseMissingPoint(&m_editControl, name);
        return false;
    }
    // The pair being edited is passed over, otherwise its own name would be reported as taken.
    if (CLTParamDlg* parameters = Parameters())
        for (const auto& pair : parameters->GetPairs())
            if (pair.get() != m_current && pair->controlPoint.GetIdTxt() == name) {
                kv::entry::Refuse(&m_editControl, GetAppTitle(), CString(CLoadStr(IDS_ALREADY_PAIRED)));
                return false;
            }
    m_strControl = name;
    return true;
}

void CLTPairsDlg::OnControlPointChanged()
{
    UpdateData(TRUE);
    ReadControlPoint();
    RefreshEntry();
    m_editControl.Init(kPointMode, this);
}

// Ticks are read at once, since RefreshEntry later writes the boxes from the members and would put
// back the old state when an entry is opened.
void CLTPairsDlg::OnMethodChanged() { UpdateData(TRUE); }

// Starts a pair that belongs to this dialog until OnOK moves it into the list. Until then
// m_current just points at it, and an earlier unfinished one is freed by the assignment.
void CLTPairsDlg::OnNewPair()
{
    m_newPair = std::make_unique<CtrlPnt>();
    m_current = m_newPair.get();
    // Use 4 matches the two use boxes ticked further down: a new pair counts both horizontally and
    // vertically unless the user changes it.
    m_current->useMode = 4;
    m_current->valid = 0;
    if (m_valuesSupplied == 1) {
        m_current->refNorth = m_north;
        m_current->refEast = m_east;
        m_current->refElevation = m_elevation;
        m_valuesSupplied = 0;
    }
    m_strControl = m_current->controlPoint.GetIdTxt();
    m_north = m_current->refNorth;
    m_east = m_current->refEast;
    m_elevation = m_current->refElevation;
    m_horizontalUse = m_verticalUse = 1;
    RefreshEntry();
    SetMode(ModeNew);
}

// Opens the selected pair for editing. Row 0 is the header, so it is treated like no selection and
// the user is asked for a row.
void CLTPairsDlg::OnEditPair()
{
    const CCellRange range = m_grid.GetSelectedCellRange();
    const int row = range.IsValid() ? range.GetMinRow() : -1;
    CtrlPnt* pair = row > 0 && row < m_grid.GetRowCount() ? reinterpret_cast<CtrlPnt*>(m_grid.GetItemData(row, 0))
                                                          : nullptr;
    if (row <= 0 || row >= m_grid.GetRowCount()) {
        CPrompt told(GetAppTitle(), 4);
        told.ShowMessage(CString(CLoadStr(IDS_NO_ROW)));
        return;
    }
    if (!pair)
        return;
    m_current = pair;
    m_strControl = pair->controlPoint.GetIdTxt();
    m_north = pair->refNorth;
    m_east = pair->refEast;
    m_elevation = pair->refElevation;
    // Unpacks the use code: 3 ticks just the horizontal box, 2 just the vertical one, 4 both and 1
    // neither.
    m_horizontalUse = pair->useMode == 3 || pair->useMode == 4;
    m_verticalUse = pair->useMode == 2 || pair->useMode == 4;
    RefreshEntry();
    SetMode(ModeEdit);
}

void CLTPairsDlg::OnGridDblClick(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    OnEditPair();
}

// Called by the frame when the map pick ends. The tool is dealt with before the dialog is looked
// for, so this happens even if the dialog is gone by then.
void CLTPairsDlg::OnMapPick(int result, CgPointKV* point)
{
    CLTPairsDlg* self = s_instance;
    CKestrovaApp* app = App();
    if (auto* frame = app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr)
        frame->ActivateSelectPointTool(0, nullptr, nullptr, nullptr, 1, nullptr);
    if (!self)
        return;
    // Just a picked object with a point replaces the observation. After any other result the entry
    // stays as it was, and the dialog is shown again either way.
    if (result == kPickedObject && point) {
        self->m_north = point->getNorthing();
        self->m_east = point->getEasting();
        self->m_elevation = point->getElevation();
        self->RefreshEntry();
    }
    self->ShowModeless(1);
}

void CLTPairsDlg::OnPickFromMap()
{
    // Typed names and ticks are taken in before the dialog hides, since the refresh after a pick
    // writes them back from the members.
    UpdateData(TRUE);
    HideModeless();
    CKestrovaApp* app = App();
    if (auto* frame = app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr)
        frame->ActivateSelectPointTool(1, CString(CLoadStr(IDS_PICK_TITLE)), nullptr, &CLTPairsDlg::OnMapPick, 0,
                                       nullptr);
    else
        ShowModeless(1);
}

// Fits the parameters to the pairs by the two chosen methods and tells the user of a failure or of
// any notice. Residuals and grid are refreshed in both cases.
void CLTPairsDlg::OnCompute()
{
    UpdateData(TRUE);
    CLTParamDlg* parameters = Parameters();
    if (!parameters)
        return;
    if (parameters->ComputeParameters(m_horizontalMethod, m_verticalMethod) != 1) {
        // Nothing was stored: the parameters are those of before.
        CPrompt told(GetAppTitle(), 4);
        told.ShowMessage(parameters->GetFitError());
    } else {
        // Counts the valid pairs that take part horizontally, with use 3 or 4. If there is exactly
        // one, its own message goes in front of any notice from the fit, so both appear in one
        // prompt.
        int horizontal = 0;
        for (const auto& pair : parameters->GetPairs())
            if (pair->valid == 1 && (pair->useMode == 3 || pair->useMode == 4))
                ++horizontal;
        CString notice = parameters->GetFitNotice();
        if (horizontal == 1)
            notice = notice.IsEmpty() ? CString(CLoadStr(IDS_ONE_PAIR))
                                      : CString(CLoadStr(IDS_ONE_PAIR)) + L"\r\n" + notice;
        if (!notice.IsEmpty()) {
            CPrompt told(GetAppTitle(), 4);
            told.ShowMessage(notice);
        }
    }
    parameters->UpdateResiduals();
    FillGrid();
}

// Stores the entry and returns to the list; it does not close the dialog. In list mode it does
// nothing, so the Enter key can't close the window there.
void CLTPairsDlg::OnOK()
{
    if (m_mode == ModeList || !m_current)
        return;
    UpdateData(TRUE);
    // The entry still being typed (Enter in the field) is read as leaving
    // the field reads it; one refused and still there stops here.
    if (!kv::entry::ReadPendingEntries(
            this, {IDC_CONTROL_POINT, IDC_OBSERVED_NORTH, IDC_OBSERVED_EAST, IDC_OBSERVED_ELEVATION},
            [this](int id) { return id == IDC_CONTROL_POINT ? ReadControlPoint() : ReadObserved(id); }))
        return;
    // Nothing has been written to a stored pair up to this point, and for an edited one nothing is
    // until the observation has passed its check.
    CLTParamDlg* parameters = Parameters();
    if (m_mode == ModeNew) {
        CString name = m_strControl;
        name.Trim();
        if (name.IsEmpty() || name == CString(CLoadStr(IDS_EMPTY_HINT))) {
            CPrompt told(GetAppTitle(), 4);
            told.ShowMessage(CString(CLoadStr(IDS_NO_CONTROL)));
            return;
        }
        m_current->controlPoint.SetIdTxt(name);
    }
    // A pair is stored with the observation its use needs: the north and
    // east of a horizontal pair, the elevation of a vertical one (a pair
    // used for neither still needs its position to be listed).
    const bool horizontal = m_horizontalUse || !m_verticalUse;
    // With just vertical use ticked, a missing north or east does not matter and the elevation
    // alone is required. With horizontal use alone it is the other way round.
    const bool missing = (horizontal && (!IsSet(m_north) || !IsSet(m_east))) || (m_verticalUse && !IsSet(m_elevation));
    if (missing) {
        CPrompt told(GetAppTitle(), 4);
        told.ShowMessage(CString(CLoadStr(IDS_NO_OBSERVED)));
        // The focus goes to the first missing value in the order north, east, elevation. The
        // elevation is reached just when the position is complete or not needed.
        const int field = horizontal && !IsSet(m_north)  ? IDC_OBSERVED_NORTH
                          : horizontal && !IsSet(m_east) ? IDC_OBSERVED_EAST
                                                         : IDC_OBSERVED_ELEVATION;
        if (CWnd* w = GetDlgItem(field))
            w->SetFocus();
        return;
    }
    m_current->refNorth = m_north;
    m_current->refEast = m_east;
    m_current->refElevation = m_elevation;
    m_current->useMode = UseMode();
    if (m_mode == ModeNew && parameters) {
        // The list becomes the owner. m_current still points at the same object, which is why it
        // is cleared right after along with the emptied m_newPair.
        parameters->GetPairs().push_back(std::move(m_newPair));
    }
    m_newPair.reset();
    m_current = nullptr;
    if (parameters)
        parameters->UpdateResiduals();
    m_changed = 1;
    FillGrid();
    SetMode(ModeList);
}

// Writes a note and then, for each valid pair, its control and reference records to the raw file.
// Nothing is written when no entry was stored since the last time.
void CLTPairsDlg::WritePairs()
{
    if (m_changed != 1)
        return;
    CKestrovaApp* app = App();
    CTDSRaw* raw = app ? app->GetRawFile() : nullptr;
    CLTParamDlg* parameters = Parameters();
    if (!raw || !parameters)
        return;
    parameters->UpdateResiduals();
    raw->WriteNote(CString(CLoadStr(IDS_PAIRS_NOTE)));
    for (const auto& pair : parameters->GetPairs())
        if (pair->valid == 1) {
            raw->WriteControlPoint(*pair);
            raw->WriteReferencePoint(*pair);
        }
    // Cleared just after writing. With no raw file or parameters the early return leaves the mark
    // set, and a later call can still write the pairs.
    m_changed = 0;
}

// In the entry form this drops the entry and goes back to the list. In the list it leaves the
// dialog.
void CLTPairsDlg::OnCancel()
{
    if (m_mode == ModeEdit) {
        m_current = nullptr;
        SetMode(ModeList);
        return;
    }
    if (m_mode == ModeNew) {
        // An unfinished new pair was never in the list, so freeing it here removes it completely.
        m_newPair.reset();
        m_current = nullptr;
        SetMode(ModeList);
        return;
    }
    CLTParamDlg* parameters = Parameters();
    // Tested before WritePairs, which clears m_changed: pairs were changed but the parameters were
    // not, so the user is told before the dialog hides.
    if (m_changed == 1 && parameters && parameters->GetChanged() == 0) {
        CPrompt told(GetAppTitle(), 4);
        told.ShowMessage(CString(CLoadStr(IDS_NOT_COMPUTED)));
    }
    WritePairs();
    HideModeless();
    // The parameters dialog is shown again and refreshed, so that it presents the values as they
    // now stand.
    if (parameters) {
        parameters->ShowModeless(1);
        parameters->ShowParameters();
    }
}
