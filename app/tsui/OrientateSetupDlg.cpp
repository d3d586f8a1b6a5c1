/*
 * Collects a station setup in m_summary and hands control back to the setup manager. The field and
 * button handlers follow one path: read the controls, put what resolves into the summary or the
 * instrument driver, then let Refresh rebuild the texts from there. A typed name that matches no
 * point is held beside the summary in m_unknownStation or m_unknownBacksight, so the field can go
 * on showing it while the point set before stays untouched. OnOK checks pending entries, then
 * unknown names, then the points, and destroys the window before calling the manager, which may
 * retire the dialog.
 */
#include "app/tsui/OrientateSetupDlg.h"

#include "app/core/KestrovaApp.h"
#include "app/core/EntryRefusal.h"
#include "app/core/KestrovaDoc.h"
#include "app/points/DlgEditPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "app/rawdata/SvPnts.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/SuspendRedraw.h"
#include "app/setup/SetupManager.h"
#include "app/setup/TargetDialogs.h"
#include "app/totalstation/T2.h"
#include "framework/DDX.h"
#include "model/CgPoint.h"
#include "ui/CLoadStr.h"

namespace {
constexpr UINT IDS_SAME_POINTS = 26159;
constexpr UINT IDS_TITLE = 28712;
constexpr UINT IDS_ASK_KEY_IN = 28713;
constexpr UINT IDS_NEXT = 28714;
// Two pairs of messages: the first pair is for a typed name that is no point, the second for a
// point that was not given.
constexpr UINT IDS_NO_STATION_POINT = 28715;
constexpr UINT IDS_NO_BACKSIGHT_POINT = 28716;
constexpr UINT IDS_STATION_MISSING = 28717;
constexpr UINT IDS_BACKSIGHT_MISSING = 28718;
constexpr UINT kPointModes = 312;
constexpr UINT kKeypadMode = 256;

// Null when the application object is absent or of another type, so callers test the result before
// using it.
CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
CString Text(UINT id) { return CString(CLoadStr(id)); }
}  // namespace

IMPLEMENT_DYNAMIC(COrientateSetupDlg, CXGDialog)

BEGIN_MESSAGE_MAP(COrientateSetupDlg, CXGDialog)
ON_EN_KILLFOCUS(COrientateSetupDlg::IDC_STATION, OnStationKillFocus)
ON_EN_KILLFOCUS(COrientateSetupDlg::IDC_BACKSIGHT, OnBacksightKillFocus)
ON_EN_KILLFOCUS(COrientateSetupDlg::IDC_HEIGHT, OnHeightKillFocus)
ON_EN_KILLFOCUS(COrientateSetupDlg::IDC_AZIMUTH, OnAzimuthKillFocus)
ON_BN_CLICKED(COrientateSetupDlg::IDC_TARGETS, OnTargets)
ON_BN_CLICKED(COrientateSetupDlg::IDC_BY_POINT, OnByPoint)
ON_BN_CLICKED(COrientateSetupDlg::IDC_BY_AZIMUTH, OnByAzimuth)
END_MESSAGE_MAP()

COrientateSetupDlg::COrientateSetupDlg(CWnd* pParent) : CXGDialog(IDD, pParent) {}

COrientateSetupDlg::~COrientateSetupDlg() = default;

void COrientateSetupDlg::DoDataExchange(CDataExchange* pDX)
{
    // The base exchange runs first, then the controls are bound before their texts move. Height
    // and azimuth go through DDX_Entry rather than DDX_Text, which lets a refused entry stay in
    // its field when Refresh writes the others.
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_STATION, m_editStation);
    DDX_Control(pDX, IDC_BACKSIGHT, m_editBacksight);
    DDX_Control(pDX, IDC_TARGET_HEIGHT, m_editTargetHeight);
    DDX_Control(pDX, IDC_HEIGHT, m_editHeight);
    DDX_Control(pDX, IDC_DISTANCE, m_editDistance);
    DDX_Control(pDX, IDC_AZIMUTH, m_editAzimuth);
    kv::entry::DDX_Entry(pDX, IDC_AZIMUTH, m_strAzimuth);
    DDX_Text(pDX, IDC_DISTANCE, m_strDistance);
    kv::entry::DDX_Entry(pDX, IDC_HEIGHT, m_strHeight);
    DDX_Text(pDX, IDC_TARGET_HEIGHT, m_strTargetHeight);
    DDX_Text(pDX, IDC_BACKSIGHT, m_strBacksight);
    DDX_Text(pDX, IDC_STATION, m_strStation);
}

BOOL COrientateSetupDlg::OnInitDialog()
{
    SetTitle(Text(IDS_TITLE));
    SetHelpFile(L"Setup_Occupy_Point.htm");
    SetButtonLayout(1);
    if (m_multiSet)
        SetOkButton(Text(IDS_NEXT));
    // The base call has to come before Refresh and the SetMode calls, since they work on edit
    // controls that exist and are bound from here on.
    CXGDialog::OnInitDialog();
    Refresh();
    m_editStation.SetMode(kPointModes);
    m_editBacksight.SetMode(kPointModes);
    m_editHeight.SetMode(kKeypadMode);
    m_editAzimuth.SetMode(kKeypadMode);
    m_editStation.SetFocus();
    m_editStation.SetSel(0, -1);
    CKestrovaApp* app = App();
    if (T2* t2 = app ? app->GetT2() : nullptr)
        t2->SetTargetType(2);
    // FALSE tells the dialog manager that the focus is already placed; TRUE would let it move the
    // focus to its own default control.
    return FALSE;
}

// Works in one direction, from the summary and driver to the screen. Text typed but not yet read
// into either is replaced here, so handlers store their value before calling this.
void COrientateSetupDlg::Refresh()
{
    CSuspendRedraw suspend;
    CKestrovaApp* app = App();
    CSurveyUtility* util = app ? app->GetSurveyUtility() : nullptr;
    COrientate& o = m_summary.setupOrientation;
    if (CSetupManager* setup = app ? app->GetSetupManager() : nullptr)
        setup->DrawOrientation(&o);
    const bool byAzimuth = m_summary.directionOnly == 1;
    // By azimuth the backsight field is disabled. A leftover unknown name there would make OnOK
    // refuse the setup over a field the user cannot correct.
    if (byAzimuth)
        m_unknownBacksight.Empty();
    // An unknown name wins over the stored point. With station 12 set and "12x" typed but not
    // resolved, the field shows "12x" while stationPoint still refers to 12.
    m_strStation = !m_unknownStation.IsEmpty() ? m_unknownStation
                   : o.stationPoint            ? o.stationPoint->getName()
                                               : CString();
    m_strBacksight = !m_unknownBacksight.IsEmpty() ? m_unknownBacksight
                     : o.backsightPoint            ? o.backsightPoint->getName()
                                                   : CString();
    CheckDlgButton(IDC_BY_POINT, byAzimuth ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(IDC_BY_AZIMUTH, byAzimuth ? BST_CHECKED : BST_UNCHECKED);
    m_editBacksight.EnableWindow(byAzimuth ? FALSE : TRUE);
    // The azimuth is typed when working by azimuth and derived from the two points otherwise, so
    // the field is writable in the first case alone.
    m_editAzimuth.SetReadOnly(byAzimuth ? FALSE : TRUE);
    auto angle = [&](double degrees) {
        CString out;
        if (util)
            util->FormatAngle(out, degrees, 1, 0, 0, -1);
        return out;
    };
    auto length = [&](double value) {
        CString out;
        if (util)
            util->FormatDistance(out, value, CSurveyUtility::DistanceOptions{});
        return out;
    };
    // A name that is no point shows no direction: the one of the point set
    // before would read as belonging to it.
    const bool unknown = !m_unknownStation.IsEmpty() || !m_unknownBacksight.IsEmpty();
    if (!byAzimuth) {
        if (unknown) {
            m_strAzimuth.Empty();
            m_strDistance.Empty();
        } else if (o.stationPoint && o.backsightPoint && o.stationPoint != o.backsightPoint) {
            // ComputeAzimuth must run before backsightAzimuth is read, or the field would show the
            // direction of an earlier pair of points.
            o.ComputeAzimuth();
            m_strAzimuth = angle(o.backsightAzimuth);
            m_strDistance = length(o.stationPoint->Distance(o.backsightPoint, 0));
        } else if (!o.stationPoint || !o.backsightPoint) {
            m_strAzimuth.Empty();
            m_strDistance.Empty();
        }
    } else {
        m_strAzimuth = angle(o.backsightAzimuth);
        // A typed direction has no second point, hence no distance to show.
        m_strDistance.Empty();
    }
    // heightSet tells an entered height of 0 from no height at all: the first is shown as a
    // formatted zero, the second as an empty field.
    m_strHeight = o.heightSet ? length(o.instrumentHeight) : CString();
    T2* t2 = app ? app->GetT2() : nullptr;
    const double metres = t2 ? t2->GetTargetHeight(2) : 0.0;
    // The driver's height is in metres and is converted before formatting. Without a driver it
    // counts as 0; without the survey utility the text stays empty.
    m_strTargetHeight = length(util ? util->ConvertLength(metres, 1, 0) : metres);
    UpdateData(FALSE);
}

// Tries the point store, then a point reference, then asks the user to key the point in. *point is
// written when one of these succeeds, so on false the caller's earlier point is still in place and
// *unknown holds the text.
bool COrientateSetupDlg::ResolveEntry(int id, const CString& text, UINT message, CgPoint** point, CString* unknown)
{
    unknown->Empty();
    // Clearing a field does not unset its point: if station 12 is set and the text is deleted, the
    // following Refresh writes "12" back.
    if (text.IsEmpty())
        return true;
    CKestrovaApp* app = App();
    CSurveyUtility* util = app ? app->GetSurveyUtility() : nullptr;
    CgPoint* found = nullptr;
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    CSvPnts* store = doc ? doc->GetPointStore() : nullptr;
    if (store)
        found = store->FindPoint(text);
    // The store's own name match goes first; the text is interpreted as a reference only if no
    // point has that name.
    if (found || (util && util->ResolvePointRef(text, &found, 0) == 1 && found)) {
        *point = found;
        return true;
    }
    // The name stays in the entry: the setup cannot go on with it, and the
    // point it meant must not silently become the one set before.
    *unknown = text;
    // Returning here skips the question, but the name is already in *unknown, so OnOK still
    // refuses to go on with it.
    if (kv::entry::LeavingWithoutEntries(GetDlgItem(id)))
        return false;
    CString ask;
    ask.Format(Text(IDS_ASK_KEY_IN).GetString(), text.GetString());
    CPrompt prompt(GetTitle(), 4);
    if (prompt.AskYesNo(Text(message) + L"\n" + ask, 1) != 1)
        return false;
    Pnt pnt;
    pnt.InitPnt();
    pnt.SetIdTxt(text);
    CDlgEditPnts editor(this);
    // Both conditions count: the editor must end with 1 and must have a stored point to hand over.
    // Otherwise *unknown keeps the name.
    if (editor.EditPoint(&pnt, EDITPNT_ROLE_ENTERED | EDITPNT_KEEP_ID, nullptr, nullptr, CString()) != 1 ||
        !editor.GetStoredPoint())
        return false;
    *point = editor.GetStoredPoint();
    unknown->Empty();
    return true;
}

void COrientateSetupDlg::FocusEntry(int id)
{
    CWnd* field = m_hWnd ? GetDlgItem(id) : nullptr;
    // Focus can't usefully go to a hidden or disabled field, such as the backsight while working
    // by azimuth, so the request is dropped.
    if (!field || !field->IsWindowVisible() || !field->IsWindowEnabled())
        return;
    field->SetFocus();
    field->SendMessage(EM_SETSEL, 0, -1);
}

void COrientateSetupDlg::OnStationKillFocus()
{
    UpdateData(TRUE);
    const bool resolved = ResolveEntry(IDC_STATION, m_strStation, IDS_NO_STATION_POINT,
                                       &m_summary.setupOrientation.stationPoint, &m_unknownStation);
    // Refresh comes before FocusEntry because rewriting the text can undo the selection that
    // FocusEntry makes.
    Refresh();
    if (!resolved)
        FocusEntry(IDC_STATION);
}

void COrientateSetupDlg::OnBacksightKillFocus()
{
    UpdateData(TRUE);
    const bool resolved = ResolveEntry(IDC_BACKSIGHT, m_strBacksight, IDS_NO_BACKSIGHT_POINT,
                                       &m_summary.setupOrientation.backsightPoint, &m_unknownBacksight);
    // Besides the name, this recomputes the azimuth and distance, which depend on the new
    // backsight.
    Refresh();
    if (!resolved)
        FocusEntry(IDC_BACKSIGHT);
}

bool COrientateSetupDlg::ReadHeight()
{
    CKestrovaApp* app = App();
    CSurveyUtility* util = app ? app->GetSurveyUtility() : nullptr;
    if (!util)
        return true;
    // An empty field leaves the height as it was.
    double value = UNSET_VALUE;
    // UNSET_VALUE going in and coming out means nothing was typed. False means the text was
    // refused, and the stored height is then left alone.
    if (!kv::entry::ReadDistance(*util, &m_editHeight, GetTitle(), &value))
        return false;
    if (value != UNSET_VALUE) {
        m_summary.setupOrientation.instrumentHeight = value;
        m_summary.setupOrientation.heightSet = 1;
    }
    return true;
}

bool COrientateSetupDlg::ReadAzimuth()
{
    CKestrovaApp* app = App();
    CSurveyUtility* util = app ? app->GetSurveyUtility() : nullptr;
    // By point the azimuth comes from ComputeAzimuth, so there is nothing to read and the method
    // reports success.
    if (m_summary.directionOnly != 1 || !util || !m_editAzimuth.m_hWnd)
        return true;
    CString text;
    m_editAzimuth.GetWindowText(text);
    CString error;
    const double value = util->EvalDirectionInput(text, 0, 0, 0, &error, 0, 1, 0);
    if (error.IsEmpty()) {
        m_summary.setupOrientation.backsightAzimuth = value;
        m_summary.setupOrientation.stationSet = 1;
        return true;
    }
    // Looked at after the evaluation failed: a blank field that gives an error counts as no change
    // instead of being refused.
    if (text.Trim().IsEmpty())
        return true;
    kv::entry::Refuse(&m_editAzimuth, GetTitle(), error);
    return false;
}

void COrientateSetupDlg::OnHeightKillFocus()
{
    UpdateData(TRUE);
    // The result can be ignored here, since a refused entry stays in the field and OnOK finds it
    // through HoldsRefusedEntry.
    ReadHeight();
    Refresh();
}

void COrientateSetupDlg::OnAzimuthKillFocus()
{
    UpdateData(TRUE);
    ReadAzimuth();
    Refresh();
}

void COrientateSetupDlg::OnTargets()
{
    UpdateData(TRUE);
    CKestrovaApp* app = App();
    T2* t2 = app ? app->GetT2() : nullptr;
    if (t2 && !t2->UsesHeightPresets()) {
        CTargetManager manager(this, 1);
        manager.DoModal();
        // Type 2 is the one OnInitDialog selects and whose height Refresh shows, so it is selected
        // again once the target manager closes.
        t2->SetTargetType(2);
    }
    Refresh();
}

void COrientateSetupDlg::OnByPoint()
{
    // Coming from azimuth mode there is no backsight point, because OnByAzimuth dropped it; OnOK
    // then asks for one before going on.
    m_summary.directionOnly = 0;
    Refresh();
}

void COrientateSetupDlg::OnByAzimuth()
{
    m_summary.directionOnly = 1;
    // Dropping the point keeps a backsight from an earlier choice out of a setup by direction.
    // backsightAzimuth is not touched, so the field starts from the value held there.
    m_summary.setupOrientation.backsightPoint = nullptr;
    Refresh();
}

void COrientateSetupDlg::OnOK()
{
    // A height or azimuth still being typed (Enter in the field) is read as
    // leaving the field reads it; what does not read, or was refused and is
    // still there, stops here.
    const HWND focus = ::GetFocus();
    // The left side limits the read to a field in use or one with a refused entry; ReadHeight then
    // runs again and decides whether OnOK may continue.
    if ((focus == m_editHeight.m_hWnd || kv::entry::HoldsRefusedEntry(&m_editHeight)) && !ReadHeight())
        return;
    if ((focus == m_editAzimuth.m_hWnd || kv::entry::HoldsRefusedEntry(&m_editAzimuth)) && !ReadAzimuth())
        return;
    const COrientate& o = m_summary.setupOrientation;
    CPrompt notice(GetTitle(), 4);
    // A name in an entry that is no point of the project is not passed over
    // for the point set before it.
    if (!m_unknownStation.IsEmpty() || !m_unknownBacksight.IsEmpty()) {
        const bool station = !m_unknownStation.IsEmpty();
        notice.ShowMessage(Text(station ? IDS_NO_STATION_POINT : IDS_NO_BACKSIGHT_POINT));
        FocusEntry(station ? IDC_STATION : IDC_BACKSIGHT);
        return;
    }
    if (o.stationPoint == o.backsightPoint) {
        notice.ShowMessage(Text(IDS_SAME_POINTS));
        return;
    }
    // A missing backsight is an error by point alone; by azimuth the pointer is null after
    // OnByAzimuth.
    if (m_summary.directionOnly == 0 && !o.backsightPoint) {
        notice.ShowMessage(Text(IDS_BACKSIGHT_MISSING));
        return;
    }
    if (!o.stationPoint) {
        notice.ShowMessage(Text(IDS_STATION_MISSING));
        return;
    }
    // Destroys the window, while m_multiSet is still read further down, so the object itself has
    // to outlive this call.
    DestroyWindow();
    CKestrovaApp* app = App();
    CSetupManager* setup = app ? app->GetSetupManager() : nullptr;
    if (!setup)
        return;
    // The manager retires this dialog; nothing of it is used after the call.
    if (auto* frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd))
        frame->ShowPointTool(0, nullptr);
    // A multiple-set series takes the station and backsight from here and
    // observes its backsight readings in its own list.
    if (m_multiSet)
        setup->RunMultiSet(1);
    else
        setup->RunBacksightSetup(2);
}

void COrientateSetupDlg::OnCancel()
{
    // A modeless dialog is ended with DestroyWindow; the base OnCancel would call EndDialog, which
    // merely hides it. The manager gets 3 here, where OnOK passes 2 or starts the multiple-set
    // series.
    DestroyWindow();
    CKestrovaApp* app = App();
    if (CSetupManager* setup = app ? app->GetSetupManager() : nullptr)
        setup->RunBacksightSetup(3);
}
