/*
 * Takes the origin, instrument height and baseline direction from the surveyor, then turns two
 * shots into a stored station and a new setup. OnOK closes the window with kObserve so that the
 * shots can be taken, while the entries stay in the members. AddShot collects the shots, the
 * origin first and the baseline point second. When the dialog opens with both in, OnCompute can
 * run Compute, which replaces the current orientation and writes the raw notes. The numeric
 * members are the master values, and the edit strings are formatted from them by ShowValues.
 */
#include "app/tsui/OccupyRoomDlg.h"

#include "app/core/EntryRefusal.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/NDCView.h"
#include "app/points/DlgEditPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/MeasureModeGeometry.h"
#include "app/setup/SetupManager.h"
#include "app/totalstation/T2.h"
#include "app/tsui/T2DialogBar.h"
#include "compute/cogo_angles.h"
#include "framework/DDX.h"
#include "model/CgPoint.h"
#include "ui/CLoadStr.h"

namespace {

constexpr double kUnset = -99999999.0;
constexpr UINT kKeypadMode = 256;
// The four direction names take consecutive ids, 23325 to 23328, and are addressed as
// IDS_DIRECTION_FIRST plus m_direction. The next id, 23329, is already another text, so a fifth
// direction would not fit here.
constexpr UINT IDS_SECOND_SHOT = 23319, IDS_TITLE = 23320, IDS_OBSERVE = 23321, IDS_COMPUTE = 23322;
constexpr UINT IDS_REPLACE_SETUP = 23324, IDS_DIRECTION_FIRST = 23325, IDS_FIRST_SHOT = 23329;
constexpr UINT IDS_STATION_NOTE = 23334, IDS_RAW_TITLE = 23335, IDS_RAW_DIRECTION = 23336;

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
CString Text(UINT id) { return CString(CLoadStr(id)); }
void Hud(const CString& text)
{
    CKestrovaApp* app = App();
    if (NDCView* view = app ? app->GetNDCView() : nullptr)
        view->SetHudMessage(text, 0);
}

} // namespace

IMPLEMENT_DYNAMIC(COccupyRoomDlg, CXGDialog)

BEGIN_MESSAGE_MAP(COccupyRoomDlg, CXGDialog)
ON_EN_KILLFOCUS(COccupyRoomDlg::IDC_HEIGHT, OnHeightKillFocus)
ON_EN_KILLFOCUS(COccupyRoomDlg::IDC_EAST, OnEastKillFocus)
ON_EN_KILLFOCUS(COccupyRoomDlg::IDC_NORTH, OnNorthKillFocus)
ON_EN_KILLFOCUS(COccupyRoomDlg::IDC_ELEVATION, OnElevationKillFocus)
ON_CBN_SELCHANGE(COccupyRoomDlg::IDC_DIRECTION, OnDirectionChanged)
ON_COMMAND(COccupyRoomDlg::IDC_COMPUTE, OnCompute)
END_MESSAGE_MAP()

COccupyRoomDlg::COccupyRoomDlg(CWnd* pParent) : CXGDialog(IDD, pParent) { AddShot(nullptr, 1); }

// The slot decides the role of a shot: m_shots[0] is the origin and also becomes the backsight,
// m_shots[1] is the point on the baseline. Any reset value other than 1 is treated as no reset.
int COccupyRoomDlg::AddShot(const Shot* shot, int reset)
{
    if (reset == 1) {
        for (Shot& s : m_shots) {
            s.InitShot();
            s.slopeDist = kUnset;
        }
        m_direction = 0;
        m_shotCount = 0;
        m_ask = 1;
        m_instrumentHeight = 0.0;
        m_origin.InitPnt();
        m_origin.SetCoords(0.0, 0.0, 0.0);
        return 0;
    }
    if (!shot)
        return 1;
    // A third observation starts the pair again rather than run past it.
    if (m_shotCount >= 2)
        m_shotCount = 0;
    // With two shots held, another one lands in slot 0 and the count becomes 1, so 0 is returned
    // and the hint for the second shot appears again.
    m_shots[m_shotCount++] = *shot;
    if (m_shotCount == 1)
        Hud(Text(IDS_SECOND_SHOT));
    return m_shotCount == 2 ? 1 : 0;
}

void COccupyRoomDlg::DoDataExchange(CDataExchange* pDX)
{
    // Only texts are exchanged here. The numbers are read from the edit windows by Evaluate, so a
    // new numeric field needs both an exchange line and a reading handler.
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ELEVATION, m_editElevation);
    DDX_Control(pDX, IDC_NORTH, m_editNorth);
    DDX_Control(pDX, IDC_EAST, m_editEast);
    DDX_Control(pDX, IDC_HEIGHT, m_editHeight);
    DDX_Control(pDX, IDC_DIRECTION, m_directionList);
    // A field holding a refused entry keeps it while the fields are written
    // anew: the surveyor is correcting it.
    kv::entry::DDX_Entry(pDX, IDC_HEIGHT, m_strHeight);
    kv::entry::DDX_Entry(pDX, IDC_EAST, m_strEast);
    kv::entry::DDX_Entry(pDX, IDC_NORTH, m_strNorth);
    kv::entry::DDX_Entry(pDX, IDC_ELEVATION, m_strElevation);
}

BOOL COccupyRoomDlg::OnInitDialog()
{
    SetTitle(Text(IDS_TITLE));
    SetButtonLayout(3);
    SetOkButton(Text(IDS_OBSERVE));
    SetExtraButton(Text(IDS_COMPUTE));
    SetHelpFile(L"Occupy_Room.htm");
    CXGDialog::OnInitDialog();
    CKestrovaApp* app = App();
    CSetupManager* setup = app ? app->GetSetupManager() : nullptr;
    // The question about replacing a ready setup is put once per reset. The flag drops before the
    // prompt, so opening the dialog again after the observations does not ask a second time.
    if (m_ask == 1 && setup && static_cast<const COrientate*>(setup->GetOrientate())->IsReady(1)) {
        m_ask = 0;
        CPrompt ask(GetAppTitle());
        if (ask.AskYesNo(Text(IDS_REPLACE_SETUP), 1) != 1) {
            EndDialog(IDCANCEL);
            return TRUE;
        }
    }
    m_ask = 0;
    for (CEditEx* e : {&m_editElevation, &m_editNorth, &m_editEast, &m_editHeight})
        e->SetMode(kKeypadMode);
    m_directionList.ResetContent();
    // The list position is used directly as m_direction, so the entries must keep this order.
    // Position 2, for example, stands for 180 degrees.
    for (int i = 0; i < 4; ++i)
        m_directionList.AddString(Text(IDS_DIRECTION_FIRST + i));
    m_directionList.SetCurSel(m_direction);
    // The button's state is settled only on opening. Compute itself does not check the shot count,
    // so this is where the need for two shots with distances is enforced.
    if (CWnd* compute = GetExtraButton(); compute && compute->m_hWnd)
        compute->EnableWindow(m_shotCount == 2 && mmgeo::HasDistance(m_shots[0]) && mmgeo::HasDistance(m_shots[1]));
    ShowValues();
    Hud(CString());
    return TRUE;
}

void COccupyRoomDlg::ShowValues()
{
    if (CKestrovaApp* app = App()) {
        CSurveyUtility* util = app->GetSurveyUtility();
        util->FormatDistance(m_strHeight, m_instrumentHeight, CSurveyUtility::DistanceOptions());
        util->FormatDistance(m_strEast, m_origin.easting, CSurveyUtility::DistanceOptions());
        util->FormatDistance(m_strNorth, m_origin.northing, CSurveyUtility::DistanceOptions());
        util->FormatDistance(m_strElevation, m_origin.elevation, CSurveyUtility::DistanceOptions());
    }
    if (m_hWnd)
        UpdateData(FALSE);
}

// True also covers the case where there is no application or field to read; the value is then left
// as it was.
bool COccupyRoomDlg::Evaluate(int id, double* value)
{
    CKestrovaApp* app = App();
    CWnd* field = m_hWnd ? GetDlgItem(id) : nullptr;
    if (!app || !field)
        return true;
    // What does not read is refused in its field: the station is never set
    // up from a value the surveyor did not give.
    return kv::entry::ReadDistance(*app->GetSurveyUtility(), field, GetTitle(), value);
}

// The four focus handlers can ignore the result of Evaluate: a refused entry leaves the number
// unchanged, and ShowValues rewrites the fields around it.
void COccupyRoomDlg::OnHeightKillFocus()
{
    UpdateData(TRUE);
    Evaluate(IDC_HEIGHT, &m_instrumentHeight);
    ShowValues();
}

void COccupyRoomDlg::OnEastKillFocus()
{
    UpdateData(TRUE);
    Evaluate(IDC_EAST, &m_origin.easting);
    ShowValues();
}

void COccupyRoomDlg::OnNorthKillFocus()
{
    UpdateData(TRUE);
    Evaluate(IDC_NORTH, &m_origin.northing);
    ShowValues();
}

void COccupyRoomDlg::OnElevationKillFocus()
{
    UpdateData(TRUE);
    Evaluate(IDC_ELEVATION, &m_origin.elevation);
    ShowValues();
}

void COccupyRoomDlg::OnDirectionChanged()
{
    // GetCurSel gives -1 without a selection; the previous direction is then kept.
    const int sel = m_directionList.GetCurSel();
    if (sel >= 0 && sel < 4)
        m_direction = sel;
}

void COccupyRoomDlg::OnOK()
{
    // The entry still being typed (Enter in the field) is read as leaving
    // the field reads it; one refused and still there stops here.
    const bool read =
        kv::entry::ReadPendingEntries(this, {IDC_HEIGHT, IDC_EAST, IDC_NORTH, IDC_ELEVATION}, [this](int id) {
            // Elevation is the fall-through case, so an id added to the list above needs a branch
            // of its own here, or it would overwrite the origin's elevation.
            double* value = id == IDC_HEIGHT ? &m_instrumentHeight
                            : id == IDC_EAST ? &m_origin.easting
                            : id == IDC_NORTH ? &m_origin.northing
                                              : &m_origin.elevation;
            if (!Evaluate(id, value))
                return false;
            ShowValues();
            return true;
        });
    if (!read)
        return;
    Hud(Text(IDS_FIRST_SHOT));
    CKestrovaApp* app = App();
    auto* frame = app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr;
    if (CT2DialogBar* bar = frame ? frame->GetT2DialogBar() : nullptr)
        bar->SetMeasurementMode(19);
    // The old shots stay in m_shots, but a count of 0 makes the next one the origin shot and keeps
    // the compute button disabled until both are new.
    m_shotCount = 0;
    EndDialog(kObserve);
}

// Every way out with 0 comes before the orientation is touched, so failed geometry or an abandoned
// point dialog leaves the existing setup in force.
int COccupyRoomDlg::Compute()
{
    Pnt station;
    station.InitPnt();
    double backsightAzimuth = 0.0;
    // The direction index becomes the baseline azimuth in degrees: index 3 gives 270, a baseline
    // running west from the origin.
    const int computed = mmgeo::OccupyRoomStation(m_origin, 90.0 * m_direction, m_shots[0], m_shots[1],
                                                  m_instrumentHeight, &station, &backsightAzimuth,
                                                  JobFrame::Current());
    if (computed != mmgeo::kOk) {
        CPrompt notice(GetAppTitle(), 4);
        notice.ShowNotice(Text(mmgeo::ResultMessage(computed)));
        return 0;
    }
    CKestrovaApp* app = App();
    CSetupManager* setup = app ? app->GetSetupManager() : nullptr;
    if (!setup)
        return 0;
    station.SetIdTxt(setup->GetNextPointId());
    station.SetNote(Text(IDS_STATION_NOTE));
    CDlgEditPnts dialog;
    if (dialog.EditPoint(&station, 1, nullptr, nullptr, CString()) != 1 || !dialog.GetStoredPoint())
        return 0;
    // The point is taken back from the dialog because the surveyor may have changed it there; the
    // orientation below must carry the id it was stored under.
    station = dialog.GetPoint();
    if (T2* t2 = app->GetT2())
        t2->SetTargetHeight(app->GetSurveyUtility()->ConvertLength(m_instrumentHeight, 0, 1), 4);
    // Clear has to come before the assignments, which it would otherwise wipe. The backsight is
    // held as an azimuth and a shot, with no point behind it.
    COrientate* o = setup->GetOrientate();
    o->Clear();
    o->SetStationPointId(station.GetIdTxt());
    o->stationSet = 1;
    o->backsightPoint = nullptr;
    // The geometry gives a grid azimuth; the orientation holds the job's.
    o->backsightAzimuth = app->GetSurveyUtility()->ToDisplayDirection(backsightAzimuth);
    // The backsight reading of the setup is the face-one reading.
    o->backsightShot = mmgeo::FaceOne(m_shots[0]);
    o->backsightObserved = 1;
    o->instrumentHeight = m_instrumentHeight;
    o->heightSet = 1;
    if (CTDSRaw* raw = app->GetRawFile()) {
        raw->WriteNote(Text(IDS_RAW_TITLE));
        raw->WriteNote(Text(IDS_RAW_DIRECTION) + Text(IDS_DIRECTION_FIRST + m_direction));
        CString note;
        // Lengths go into the notes as plain numbers without unit conversion. An origin of 1000,
        // 500, 100 reads "N 1000.0000,E 500.0000,EL100.0000,--Origin Pnt".
        note.Format(L"N %.4f,E %.4f,EL%.4f,--Origin Pnt", m_origin.northing, m_origin.easting, m_origin.elevation);
        raw->WriteNote(note);
        const wchar_t* labels[2] = {L"Pnt for Origin", L"Pnt on Baseline"};
        for (int i = 0; i < 2; ++i) {
            const Shot& s = m_shots[i];
            note.Format(L"HI%.3f,HR%.3f,AR%s,ZE%s,SD%.4f,--%s", m_instrumentHeight, s.targetHt,
                        raw->FormatAngle(s.hz, -1).GetString(), raw->FormatAngle(s.zenith, -1).GetString(),
                        s.slopeDist, labels[i]);
            raw->WriteNote(note);
        }
        raw->WriteCurrentSetup();
    }
    setup->DrawOrientation(nullptr);
    return 1;
}

// Failure keeps the dialog open with its entries. Success closes with IDCANCEL, so the result code
// alone does not tell a finished setup from an abandoned one.
void COccupyRoomDlg::OnCompute()
{
    if (Compute() == 1)
        EndDialog(IDCANCEL);
}
