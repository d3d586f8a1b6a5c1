#include "app/gnssui/GPSDlgRefAuto.h"

#include "app/coordsys/CtrlPnt.h"
#include "app/coordsys/LTParamDlg.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SettingsXML.h"
#include "app/core/SurveyUtility.h"
#include "app/gnss/G2.h"
#include "app/gnssui/GnssUiSupport.h"
#include "app/mainframe/Prompt.h"
#include "app/points/DlgEditPnts.h"
#include "app/project/CgPointKV.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "compute/StatusRecords.h"
#include "framework/DDX.h"
#include "ui/CBtn.h"

IMPLEMENT_DYNAMIC(CGPSDlgRefAuto, CXGDialog)

namespace {

const UINT WM_G2_MESSAGE = ::RegisterWindowMessage(L"G2_Message");

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(KVGetApp()); }
CSurveyUtility* Utility()
{
    CKestrovaApp* app = App();
    return app ? app->GetSurveyUtility() : nullptr;
}

double ToJob(double metres)
{
    CSurveyUtility* su = Utility();
    return su ? su->ConvertLength(metres, UNIT_METRE, 0) : metres;
}

CString JobDistance(double value)
{
    CString out;
    if (CSurveyUtility* su = Utility())
        su->FormatDistance(out, value, CSurveyUtility::DistanceOptions());
    else
        out.Format(L"%.3f", value);
    return out;
}

CSvPnts* Points()
{
    CKestrovaApp* app = App();
    return app ? dynamic_cast<CSvPnts*>(app->GetPointsBase()) : nullptr;
}

int AskYes(UINT text)
{
    CPrompt prompt(CXGDialog::GetAppTitle(), 4);
    return prompt.AskYesNo(gnssui::CLoadText(text), 1) == 1 ? 1 : 0;
}

void SaveSettings()
{
    CKestrovaApp* app = App();
    if (CSettingsXML* store = app ? app->GetSettingsXML() : nullptr)
        store->Save();
}

}  // namespace

BEGIN_MESSAGE_MAP(CGPSDlgRefAuto, CXGDialog)
ON_REGISTERED_MESSAGE(WM_G2_MESSAGE, OnG2Message)
ON_BN_CLICKED(IDC_XG_EXTRA, OnRestart)
ON_BN_CLICKED(CGPSDlgRefAuto::IDC_ANTENNA, OnAntenna)
ON_EN_KILLFOCUS(CGPSDlgRefAuto::IDC_POINT, OnKillFocusPoint)
END_MESSAGE_MAP()

CGPSDlgRefAuto::CGPSDlgRefAuto(CWnd* parent) : CXGDialog(OrientedTemplate(IDD, IDD_LANDSCAPE), parent)
{
    m_known.InitPnt();
}

CGPSDlgRefAuto::~CGPSDlgRefAuto()
{
    // Destroyed while this class still stands: the edits' focus messages of
    // the teardown reach handlers that read this object's controls.
    if (m_hWnd)
        DestroyWindow();
    if (G2Host::GetTargetWindow(G2Host::ReferenceDialog) == m_hWnd && m_hWnd)
        G2Host::SetTargetWindow(G2Host::ReferenceDialog, nullptr);
    SetWantsData(0);
}

structToleranceG2 CGPSDlgRefAuto::AveragingTolerance(const structToleranceG2& profileSet)
{
    // A stand-alone fix is averaged when the profile's satellite, PDOP and
    // age limits hold; its position quality is what the mean improves.
    structToleranceG2 t = profileSet;
    t.Observations = 1;
    t.Solution = 8;
    t.StdDevHorz = 1000.0;
    t.StdDevVert = 1000.0;
    return t;
}

void CGPSDlgRefAuto::SetWantsData(int on)
{
    if (G2* g2 = gnssui::Manager())
        g2->SetReferenceWantsData(on);
}

void CGPSDlgRefAuto::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_POINT, m_pointEdit);
    DDX_Control(pDX, IDC_ANTENNA, m_antenna);
    DDX_Text(pDX, IDC_LATITUDE, m_texts[0]);
    DDX_Text(pDX, IDC_LONGITUDE, m_texts[1]);
    DDX_Text(pDX, IDC_HEIGHT, m_texts[2]);
    DDX_Text(pDX, IDC_POINT, m_pointName);
    DDX_Text(pDX, IDC_NORTHING, m_grid[0]);
    DDX_Text(pDX, IDC_EASTING, m_grid[1]);
    DDX_Text(pDX, IDC_ELEVATION, m_grid[2]);
}

BOOL CGPSDlgRefAuto::OnInitDialog()
{
    SetTitle(gnssui::CLoadText(26926));
    SetButtonLayout(3);
    SetOkButton(gnssui::CLoadText(26927));
    SetExtraButton(gnssui::CLoadText(26928));
    SetHelpFile(L"Reference_Receiver_Position.htm");
    CXGDialog::OnInitDialog();
    m_antenna.Initialize(this, IDC_ANTENNA, 0, CString(), 0, 32, 1);
    for (int id : {IDC_LATITUDE, IDC_LONGITUDE, IDC_HEIGHT, IDC_NORTHING, IDC_EASTING, IDC_ELEVATION})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(FALSE);
    m_pointEdit.EnableWindow(TRUE);
    m_pointEdit.Init(312, this);
    G2Host::SetTargetWindow(G2Host::ReferenceDialog, m_hWnd);
    return TRUE;
}

void CGPSDlgRefAuto::StartAveraging(int mode)
{
    m_mode = mode;
    const int show = mode == 1 ? SW_SHOW : SW_HIDE;
    for (int id : {int(IDC_POINT), int(IDC_NORTHING), int(IDC_EASTING), int(IDC_ELEVATION)})
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(show);
    for (int id = IDC_LABEL_FIRST; id <= IDC_LABEL_LAST; ++id)
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(show);
    CKestrovaApp* app = App();
    if (TscStat* state = app ? app->GetState() : nullptr)
        if (state->calib.originE != 0.0 && !AskYes(26929)) {
            OnCancel();
            return;
        }
    m_known.InitPnt();
    ResetAverage();
    if (G2Base* driver = gnssui::ActiveDriver()) {
        driver->SetRoverMode(-1);
        driver->StopCorrections();
    }
    SetWantsData(1);
    UpdateDisplay(0);
}

void CGPSDlgRefAuto::ResetAverage()
{
    G2* g2 = gnssui::Manager();
    m_average.Reset(g2 ? g2->Host().TickCount() : 0);
}

LRESULT CGPSDlgRefAuto::OnG2Message(WPARAM, LPARAM)
{
    G2* g2 = gnssui::Manager();
    if (!g2 || g2->GetData(m_snapshot) != 1)
        return 0;
    CGPSPosition* conversion = g2->GetGPSPosition();
    // Every epoch is judged by itself: the check restarts each time.
    conversion->ResetAveraging(AveragingTolerance(g2->GetConfig()->GetActiveProfile().Tolerances.Tolerance[0]));
    G2DataStatistics statistics;
    const int result = conversion->AddEpoch(&m_snapshot, &statistics, 0);
    if (result == 1 && m_snapshot.position.solutionType != 2) {
        const G2DataPosGeod& p = m_snapshot.position.position;
        m_average.Add(p.latitude, p.longitude, p.height);
        m_status.Format(gnssui::CLoadText(26932), m_average.Count(), m_average.ElapsedMinutes(g2->Host().TickCount()));
    } else {
        m_status = gnssui::CLoadText(26933) + statistics.realTimeText + L".";
    }
    UpdateDisplay(1);
    return 0;
}

void CGPSDlgRefAuto::UpdateDisplay(int readControls)
{
    if (CBtn* ok = GetOkButton())
        ok->EnableWindow(m_average.Count() > 0 ? TRUE : FALSE);
    if (readControls) {
        UpdateData(TRUE);
    } else {
        const bool known = !m_known.GetIdTxt().IsEmpty();
        m_grid[0] = known ? JobDistance(m_known.northing) : CString();
        m_grid[1] = known ? JobDistance(m_known.easting) : CString();
        m_grid[2] = known ? JobDistance(m_known.elevation) : CString();
        m_pointName = m_known.GetIdTxt();
    }
    SetDlgItemText(IDC_STATUS, m_status);
    const gnssui::ValueFormat format = gnssui::SurveyFormat();
    if (m_average.MeanLatitude() != 0.0 && m_average.MeanLongitude() != 0.0) {
        m_texts[0] = format.latitude(m_average.MeanLatitude());
        m_texts[1] = format.longitude(m_average.MeanLongitude());
        m_texts[2] = format.distance(m_average.MeanHeight());
    } else {
        m_texts[0].Empty();
        m_texts[1].Empty();
        m_texts[2].Empty();
    }
    UpdateData(FALSE);
}

void CGPSDlgRefAuto::OnKillFocusPoint()
{
    UpdateData(TRUE);
    CSvPnts* points = Points();
    CgPointKV* found = points && !m_pointName.IsEmpty() ? points->FindPoint(m_pointName) : nullptr;
    if (found)
        found->getPnt(m_known);
    else
        m_known.InitPnt();
    UpdateDisplay(0);
}

void CGPSDlgRefAuto::OnRestart() { ResetAverage(); }

void CGPSDlgRefAuto::OnAntenna()
{
    if (G2* g2 = gnssui::Manager())
        g2->GetConfig()->EditAntenna();
    ResetAverage();
}

void CGPSDlgRefAuto::OnCancel()
{
    SetWantsData(0);
    HideModeless();
}

void CGPSDlgRefAuto::OnOK()
{
    G2* g2 = gnssui::Manager();
    if (!g2 || m_average.Count() <= 0)
        return;
    if (m_mode == 1 && m_known.GetIdTxt().IsEmpty()) {
        CPrompt prompt(GetAppTitle(), 4);
        prompt.ShowNotice(gnssui::CLoadText(26944));
        return;
    }
    SetWantsData(0);
    const double lat = m_average.MeanLatitude(), lon = m_average.MeanLongitude(), h = m_average.MeanHeight();
    structProfileG2& profile = g2->GetConfig()->GetActiveProfile();
    profile.Reference.Latitude = lat;
    profile.Reference.Longitude = lon;
    profile.Reference.Height = h;
    SaveSettings();

    double n = 0, e = 0, z = 0;
    g2->GetGPSPosition()->GeodeticToGrid(lat, lon, h, &n, &e, &z);
    Pnt record;
    record.InitPnt();
    record.northing = ToJob(n);
    record.easting = ToJob(e);
    record.elevation = ToJob(z);

    CKestrovaApp* app = App();
    CTDSRaw* raw = app ? app->GetRawFile() : nullptr;
    const CGPSConfig& config = *g2->GetConfig();
    auto store = [&]() {
        // The base's records are the stored point's, written as it is stored.
        const CSvPnts::LogAs log([&](const Pnt& stored) {
            if (raw)
                raw->WriteGnssBase(&stored, ToJob(config.GetAntennaHeight(1)), ToJob(config.GetAntennaHeight(0)), lat,
                                   lon, ToJob(h));
        });
        CDlgEditPnts dialog;
        if (dialog.EditPoint(&record, 1, nullptr, nullptr, gnssui::CLoadText(26926)) != 1)
            return false;
        CSvPnts* points = Points();
        if (CgPointKV* stored = points ? points->FindPoint(record.GetIdTxt()) : nullptr)
            stored->SetGeodetic(lat, lon, h, 0.0, 0.0, 0.0);
        return true;
    };

    if (m_mode == 0) {
        const bool stored = AskYes(26935) && store();
        Finish(!stored);
        return;
    }
    {
        CPrompt prompt(GetAppTitle(), 4);
        prompt.ShowNotice(gnssui::CLoadText(26940));
    }
    // Without the stored point there is no pair: the dialog stays with its
    // mean for another try.
    if (!store())
        return;
    CtrlPnt pair;
    pair.controlPoint = m_known;
    pair.refNorth = record.northing;
    pair.refEast = record.easting;
    pair.refElevation = record.elevation;
    pair.useMode = 4;
    pair.residualHorizontal = 0.0;
    pair.residualVertical = 0.0;
    if (raw) {
        raw->WriteControlPoint(pair);
        raw->WriteReferencePoint(pair);
    }
    if (CLTParamDlg* lt = app ? app->GetLTParamDlg() : nullptr) {
        // The new pair takes part in the localisation at once.
        lt->SetPairReference(m_known.GetIdTxt(), record.northing, record.easting, record.elevation);
        lt->ComputeParameters(0, 0);
        const CString note = lt->ScaleFromPosition(*g2->GetGPSPosition(), lat, lon, h);
        if (raw) {
            raw->WriteNote(note);
            raw->WriteHorizontalAdjustment(app->GetState());
            raw->WriteVerticalAdjustment(app->GetState(), app->GetGeoidName());
        }
    }
    Finish(false);
}

void CGPSDlgRefAuto::Finish(bool writeBase)
{
    G2* g2 = gnssui::Manager();
    if (writeBase) {
        const CGPSConfig& config = *g2->GetConfig();
        CKestrovaApp* app = App();
        if (CTDSRaw* raw = app ? app->GetRawFile() : nullptr)
            raw->WriteGnssBase(nullptr, ToJob(config.GetAntennaHeight(1)), ToJob(config.GetAntennaHeight(0)),
                               m_average.MeanLatitude(), m_average.MeanLongitude(), ToJob(m_average.MeanHeight()));
    }
    m_status = gnssui::CLoadText(26938);
    SetDlgItemText(IDC_STATUS, m_status);
    UpdateData(FALSE);
    Invalidate();
    UpdateWindow();
    if (G2Base* driver = g2->GetDriver())
        driver->SetReferencePositionFlag(1);
    g2->GetConfig()->EditProfile();
    HideModeless();
}
