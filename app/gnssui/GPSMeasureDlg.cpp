/*
 * Runs one GNSS occupation as a modal dialog, from the first epoch to the stored point.
 * DoModalForMode takes the mode and a copy of the profile, and OnInitDialog registers the window,
 * resets the averaging and asks for data. From then on OnG2Message drives the work: it judges and
 * averages the newest snapshot, refreshes the labels, sends the begin mark and handles completion.
 * OnOK turns the averaged position into job coordinates and passes them to AutoStorePoint or
 * StoreForMode, whose stores write the GNSS records through WriteGnssRecords. A link loss noticed
 * on the way restarts the count, so m_stats holds epochs from one unbroken link.
 */
#include "app/gnssui/GPSMeasureDlg.h"

#include <cmath>

#include "app/coordsys/LTPairsDlg.h"
#include "app/coordsys/LTParamDlg.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/gnss/G2.h"
#include "app/gnssui/GPSDlgLogCtrl.h"
#include "app/gnssui/GPSOffsetDlg.h"
#include "app/gnssui/GnssStatusRows.h"
#include "app/gnssui/GnssUiSupport.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/points/DlgEditPnts.h"
#include "app/project/CgPointKV.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/SetupManager.h"
#include "app/staking/StakeBar.h"
#include "app/tsui/FieldCheckDlgs.h"
#include "compute/cogo_angles.h"
#include "framework/DDX.h"
#include "ui/CBtn.h"

IMPLEMENT_DYNAMIC(CGPSMeasureDlg, CXGDialog)

namespace {
constexpr UINT kLinkLost = 36947;
constexpr UINT kReadoutLinkLost = 36948;
constexpr UINT kOccupationRestarted = 37101;

// Windows gives the same number to every caller that registers this string, so sender and dialog
// need no shared constant. The value is known at run time, which is why the message map uses
// ON_REGISTERED_MESSAGE.
const UINT WM_G2_MESSAGE = ::RegisterWindowMessage(L"G2_Message");
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 128, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);

enum : UINT {
    kTitle = 41700,
    kStore = 41701,
    kRealTimeOff = 41702,
    kNeedLog = 41703,
    kNeedTagLog = 41704,
    kCancelQuestion = 41705,
    kStoreLocalisation = 41706,
    kIdRange = 41707,
};

// Null when the running application is of another class; callers test for it.
CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(KVGetApp()); }
CSurveyUtility* Utility()
{
    CKestrovaApp* app = App();
    return app ? app->GetSurveyUtility() : nullptr;
}

// Maps a label id to its place in m_colours: 4101 gives 1 and 4109 gives 9. Any other id, such as
// 4110, shares slot 0, so the index never leaves the ten entries.
int ColourSlot(int id) { return id >= CGPSMeasureDlg::IDC_SOLUTION && id <= CGPSMeasureDlg::IDC_PP_TIME ? id - 4100 : 0; }

}  // namespace

BEGIN_MESSAGE_MAP(CGPSMeasureDlg, CXGDialog)
ON_REGISTERED_MESSAGE(WM_G2_MESSAGE, OnG2Message)
ON_BN_CLICKED(CGPSMeasureDlg::IDC_START, OnStartPostProcess)
END_MESSAGE_MAP()

CGPSMeasureDlg::CGPSMeasureDlg(CWnd* parent) : CXGDialog(OrientedTemplate(IDD, IDD_LANDSCAPE), parent)
{
    m_point.InitPnt();
}

CGPSMeasureDlg::~CGPSMeasureDlg()
{
    // The registration is withdrawn only while it still names this window; one made since by
    // another window stays.
    if (m_hWnd && G2Host::GetTargetWindow(G2Host::MeasureDialog) == m_hWnd)
        G2Host::SetTargetWindow(G2Host::MeasureDialog, nullptr);
}

INT_PTR CGPSMeasureDlg::DoModalForMode(int mode)
{
    // Without a manager the profile keeps its constructed values and the dialog still opens; OnOK
    // then ends it without storing.
    m_mode = mode;
    m_g2 = gnssui::Manager();
    if (m_g2)
        m_profile.Assign(m_g2->GetConfig()->GetActiveProfile());
    return DoModal();
}

void CGPSMeasureDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_START, m_start);
    // Relies on the nine label ids being consecutive from IDC_SOLUTION: label 4101 + i is
    // m_values[i]. A new id inserted between them would shift the controls and the colour slots.
    for (int i = 0; i < 9; ++i)
        DDX_Control(pDX, IDC_SOLUTION + i, m_values[i]);
}

void CGPSMeasureDlg::SetWantsData(int on)
{
    if (m_g2)
        m_g2->SetMeasureWantsData(on);
}

COLORREF CGPSMeasureDlg::GetValueColour(int id) const { return m_colours[ColourSlot(id)]; }

void CGPSMeasureDlg::SetColour(int id, COLORREF colour)
{
    // The colour is kept even when the label has no window yet. Slots start at 1 and labels at 0,
    // so IDC_PDOP (4102) uses slot 2 and m_values[1]; slot 0 has no label.
    const int slot = ColourSlot(id);
    m_colours[slot] = colour;
    if (slot > 0 && m_values[slot - 1].m_hWnd)
        m_values[slot - 1].SetTextColor(colour);
}

BOOL CGPSMeasureDlg::OnInitDialog()
{
    // Still null here when the dialog was opened without DoModalForMode, or when there was no
    // manager at that time.
    if (!m_g2)
        m_g2 = gnssui::Manager();
    SetTitle(gnssui::CLoadText(kTitle));
    SetHelpFile(L"gps_measurement.htm");
    // These three modes keep the default button text, since OK leads to a further step or question
    // before a point is stored.
    const bool plain = m_mode == ModeCheck || m_mode == ModeOffset || m_mode == ModeLocalisation;
    SetOkButton(plain ? GetDefaultText4() : gnssui::CLoadText(kStore));
    CXGDialog::OnInitDialog();
    G2Host::SetTargetWindow(G2Host::MeasureDialog, m_hWnd);
    // Without Override the button stays disabled until the occupation is complete; with it,
    // OnG2Message decides when it may be pressed.
    if (CBtn* ok = GetOkButton())
        ok->EnableWindow(Tolerance().Override ? TRUE : FALSE);
    m_start.Initialize(this, IDC_START, 0, CString(), 0, 32, 1);
    if (CWnd* warning = GetDlgItem(IDC_WARNING))
        warning->ShowWindow(SW_HIDE);
    for (CStaticEx& value : m_values)
        value.SetBold(1);
    SetColour(IDC_WARNING, kRed);
    G2Base* driver = m_g2 ? m_g2->GetDriver() : nullptr;
    // Staking is meant to run in real time. The profile is copied again after the menu because
    // m_profile would not see a change made there. The setting is not tested a second time.
    if (m_mode == ModeStake && !Tolerance().RealTime && m_g2) {
        CPrompt prompt(GetAppTitle(), 4);
        prompt.ShowNotice(gnssui::CLoadText(kRealTimeOff));
        m_g2->GetConfig()->ShowConfigurationMenu();
        m_profile.Assign(m_g2->GetConfig()->GetActiveProfile());
    }
    // Post-processing needs a log in the receiver.
    const int hasLog = driver ? driver->HasLogFile() : 0;
    // The result of the logging dialog is not used: OnG2Message asks the driver again for a log
    // file before it sends the begin mark.
    if ((Tolerance().PostProcess || (m_g2 && m_g2->m_bOnPOZTagging)) && !hasLog && driver) {
        CPrompt prompt(GetAppTitle(), 4);
        prompt.ShowNotice(gnssui::CLoadText(Tolerance().PostProcess ? kNeedLog : kNeedTagLog));
        CGPSDlgLogCtrl logging(this);
        logging.DoModal();
    }
    for (int id : {IDC_SOLUTION, IDC_PDOP, IDC_SATELLITES, IDC_RT_STATUS, IDC_HORZ, IDC_VERT})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(Tolerance().RealTime ? TRUE : FALSE);
    for (int id : {IDC_PP_STATUS, IDC_PP_TIME})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(Tolerance().PostProcess ? TRUE : FALSE);
    m_start.ShowWindow(Tolerance().PostProcess && Tolerance().PPUsage == 2 ? SW_SHOW : SW_HIDE);
    m_point.InitPnt();
    if (CKestrovaApp* app = App())
        app->SetRedraw(0);
    // Undone by SetDynamicsMode(1, 1) when the occupation ends, in EndOccupation or OnOK. A new
    // way out of the dialog has to do the same.
    if (driver)
        driver->SetDynamicsMode(0, 1);
    // The averaging lives in the manager's position object and outlasts this dialog. It must be
    // reset before data is asked for, or epochs of an earlier point would enter this mean.
    if (m_g2)
        m_g2->GetGPSPosition()->ResetAveraging(Tolerance());
    SetWantsData(1);
    NoteReceiverLink();
    // The occupation starts with its first epoch, not with the one the
    // receiver gave before the dialog opened.
    m_startTime = G2DataStatistics::kGpsEpoch;
    if (m_g2)
        m_g2->GetData(m_data);
    return TRUE;
}

void CGPSMeasureDlg::NoteReceiverLink()
{
    G2Base* driver = m_g2 ? m_g2->GetDriver() : nullptr;
    // Kept for comparison and never dereferenced, so it does no harm if that driver has since been
    // deleted.
    m_driverSeen = driver;
    m_lossesSeen = driver ? driver->GetLinkLosses() : 0;
}

int CGPSMeasureDlg::LinkLostSinceStart() const
{
    G2Base* driver = m_g2 ? m_g2->GetDriver() : nullptr;
    // A different driver counts as a lost link even if its loss count happens to match. With the
    // same driver any change counts: noted 2, now 3 gives 1. No driver then and none now gives 0.
    return driver != m_driverSeen || (driver && driver->GetLinkLosses() != m_lossesSeen) ? 1 : 0;
}

void CGPSMeasureDlg::RestartOccupation()
{
    // Must be noted anew here, or LinkLostSinceStart would stay 1 and each new epoch would restart
    // the occupation again. Callers have already checked that m_g2 is not null. A press of the
    // start button is kept, because that button stays disabled once pressed.
    NoteReceiverLink();
    const structToleranceG2& t = Tolerance();
    m_g2->GetGPSPosition()->ResetAveraging(t);
    m_stats = G2DataStatistics();
    m_complete = m_completionHandled = 0;
    m_startCaptured = 0;
    m_lastEpochTime = 0.0;
    m_occupied = gnssui::OccupationClock();
    m_precisionTaken = 0;
    m_startTime = G2DataStatistics::kGpsEpoch;
    if (CBtn* ok = GetOkButton())
        ok->EnableWindow(t.Override ? TRUE : FALSE);
    // No epoch is taken while the surveyor reads why the count starts
    // again.
    SetWantsData(0);
    {
        CPrompt prompt(GetAppTitle(), 4);
        prompt.ShowNotice(gnssui::CLoadText(kOccupationRestarted));
    }
    SetWantsData(1);
}

void CGPSMeasureDlg::ShowReceiverGone()
{
    // The lost receiver's last figures would read as the epoch in hand.
    SetDlgItemText(IDC_SOLUTION, gnssui::CLoadText(kReadoutLinkLost));
    SetColour(IDC_SOLUTION, kRed);
    for (int id : {IDC_PDOP, IDC_SATELLITES, IDC_RT_STATUS, IDC_HORZ, IDC_VERT}) {
        SetDlgItemText(id, CString());
        SetColour(id, kBlack);
    }
    if (CWnd* w = GetDlgItem(IDC_WARNING))
        w->ShowWindow(SW_SHOW);
}

void CGPSMeasureDlg::OnStartPostProcess()
{
    // One press is enough: the flag stays set and goes to AddEpoch with the epochs that follow.
    m_start.EnableWindow(FALSE);
    m_startPressed = 1;
}

LRESULT CGPSMeasureDlg::OnG2Message(WPARAM, LPARAM)
{
    if (!m_g2 || m_g2->GetShownData(m_data) != 1)
        return 0;
    if (m_data.valid == G2Data::kLinkGone) {
        ShowReceiverGone();
        return 0;
    }
    // Messages that queued while the window was busy are all answered by
    // the latest snapshot: its epoch counts once.
    if (m_data.publication != 0 && m_data.publication == m_publicationSeen)
        return 0;
    // Noted before the link test, so the snapshot that triggers a restart is not counted by a
    // message still waiting in the queue. A publication of 0 skips the duplicate test.
    m_publicationSeen = m_data.publication;
    if (LinkLostSinceStart()) {
        RestartOccupation();
        return 0;
    }
    const structToleranceG2& t = Tolerance();
    // No epoch had come when the dialog opened: the occupation starts with
    // the first one.
    if (m_startTime <= G2DataStatistics::kGpsEpoch)
        m_startTime = m_data.position.time;
    // Both values are taken before AddEpoch changes them. A count that goes from 4 to 5 means the
    // epoch was accepted; one that stays at 4 means it was not, and the last epoch time stays as
    // it was.
    const int taken = m_stats.observations;
    const int wasComplete = m_complete;
    // Completion is latched: a later epoch that returns something else does not take it back.
    // RestartOccupation clears it.
    if (m_g2->GetGPSPosition()->AddEpoch(&m_data, &m_stats, m_startPressed) == 1)
        m_complete = 1;
    if (m_stats.observations > taken) {
        m_lastEpochTime = m_data.position.time;
        // The time shown stops with the epoch that completed the occupation.
        if (!wasComplete)
            m_occupied.Add(m_data.position.time);
        if (m_data.position.precisionReported)
            m_precisionTaken = 1;
    }
    // With Override one accepted epoch is enough to allow storing. A profile that only
    // post-processes needs none, as its result does not come from the real-time average.
    if (t.Override && (m_stats.observations > 0 || (!t.RealTime && t.PostProcess)))
        if (CBtn* ok = GetOkButton())
            ok->EnableWindow(TRUE);
    // The labels and the tolerance test use this type, which takes the age of the correction into
    // account, while AddEpoch received the snapshot as it came.
    const UINT type = gnssui::DisplayedSolution(m_data.position.solutionType, m_data.correction.age, t.CorrectionAge,
                                                t.Solution);
    SetDlgItemText(IDC_SOLUTION, m_g2->GetSolutionTypeText(type, 1));
    // A figure the receiver does not send is shown as nothing.
    const bool hasPdop = m_data.satellites.pdop > 0.0;
    const bool hasPrecision = m_data.position.precisionReported != 0;
    CString text;
    if (hasPdop)
        text.Format(L"%.2f", m_data.satellites.pdop);
    SetDlgItemText(IDC_PDOP, text);
    const bool hasSatellites = m_data.satellites.satellitesUsed > 0;
    // The string is reused, so it must be emptied: with a PDOP of 1.80 and no satellite count, the
    // satellites field would otherwise show 1.80.
    text.Empty();
    if (hasSatellites)
        text.Format(L"%d", m_data.satellites.satellitesUsed);
    SetDlgItemText(IDC_SATELLITES, text);
    int warning = 0;
    if (t.RealTime) {
        const bool badSolution = static_cast<int>(type) < t.Solution;
        const bool badPdop = m_data.satellites.pdop > t.PDOP;
        const bool badSatellites = m_data.satellites.satellitesUsed < t.SVComputed;
        SetColour(IDC_SOLUTION, badSolution ? kRed : kGreen);
        SetColour(IDC_PDOP, !hasPdop ? kBlack : badPdop ? kRed : kGreen);
        SetColour(IDC_SATELLITES, !hasSatellites ? kBlack : badSatellites ? kRed : kGreen);
        warning = badSolution || badPdop || badSatellites;
        double horz = m_stats.position.HorizontalDeviation();
        double vert = m_stats.position.sdHeight;
        // If either deviation of the mean is zero, both are taken from the current epoch, so the
        // pair tested and shown comes from one source.
        if (horz == 0.0 || vert == 0.0) {
            const G2DataPosGeod& p = m_data.position.position;
            horz = p.HorizontalDeviation();
            vert = p.sdHeight;
        }
        if (horz > t.StdDevHorz || vert > t.StdDevVert)
            warning = 1;
        G2Base* driver = m_g2->GetDriver();
        // In a profile without post-processing m_startCaptured stays 0, so this call is reached
        // with each epoch; m_beginMarkSent inside SendOccupationStart keeps the mark from being
        // sent twice.
        if (!m_startCaptured && driver && driver->HasLogFile())
            SendOccupationStart();
        SetDlgItemText(IDC_RT_STATUS, m_stats.realTimeText);
        const gnssui::ValueFormat format = gnssui::SurveyFormat();
        // The occupation's precision once it took an epoch with the
        // receiver's own deviations (a receiver that sends them now and
        // then), else the epoch's when it sent them.
        const bool shown = (m_precisionTaken && m_stats.observations > 0 && m_stats.position.sdHeight != 0.0) ||
                           hasPrecision;
        SetDlgItemText(IDC_HORZ, shown ? format.distance(horz) : CString());
        SetDlgItemText(IDC_VERT, shown ? format.distance(vert) : CString());
        SetColour(IDC_RT_STATUS, m_stats.realTime ? kGreen : kBlack);
        // Once the real-time part is achieved, a poor current epoch no longer raises the warning,
        // though its figures keep their own colours.
        if (m_stats.realTime)
            warning = 0;
    } else {
        for (int id : {IDC_SOLUTION, IDC_PDOP, IDC_SATELLITES})
            SetColour(id, kBlack);
    }
    if (CWnd* w = GetDlgItem(IDC_WARNING))
        w->ShowWindow(warning ? SW_SHOW : SW_HIDE);
    if (t.PostProcess) {
        G2Base* driver = m_g2->GetDriver();
        // The post-processing occupation begins when its timer runs and a log exists, not with the
        // first epoch. If the real-time branch has already sent the begin mark, the call below
        // does nothing, but the start time still moves to this epoch.
        if (m_stats.timerRunning && !m_startCaptured && driver && driver->HasLogFile()) {
            SendOccupationStart();
            m_startTime = m_data.position.time;
            m_startCaptured = 1;
        }
        SetDlgItemText(IDC_PP_STATUS, m_stats.timerText);
        // ppDuration is in milliseconds: 90000 is passed on as 90 seconds.
        SetDlgItemText(IDC_PP_TIME, gnssui::ElapsedText(m_stats.ppDuration / 1000.0));
        SetColour(IDC_PP_STATUS, m_stats.postProcessing ? kGreen : kBlack);
    } else if (m_occupied.Epochs() > 0) {
        SetDlgItemText(IDC_PP_TIME, gnssui::ElapsedText(m_occupied.Seconds()));
    }
    if (m_complete && !m_completionHandled) {
        // Set before anything else because OnOK can return with the dialog still open, and later
        // messages would then play the sound and call OnOK again.
        m_completionHandled = 1;
        if (CKestrovaApp* app = App())
            app->playSound(2);
        if (CBtn* ok = GetOkButton()) {
            ok->EnableWindow(TRUE);
            SetOkButton(GetOkCaption(), 594, 628);
            UpdateButtons();
            ok->SetFocus();
        }
        if (t.AutoStatistics)
            OnOK();
    }
    return 0;
}

void CGPSMeasureDlg::SendOccupationStart()
{
    // The mark goes out at most once per dialog, and not at all while m_bOnPOZTagging is set.
    if (m_beginMarkSent || (m_g2 && m_g2->m_bOnPOZTagging))
        return;
    G2Base* driver = m_g2 ? m_g2->GetDriver() : nullptr;
    if (!driver)
        return;
    if (driver->IsRinexLogging()) {
        // This log's begin mark carries the point's id and description, so they are asked for now,
        // with data stopped while the dialog is open. Cancelling ends the whole occupation.
        // m_siteEntered tells the later store dialog that the entry was made.
        SetWantsData(0);
        if (RunStoreDialog(0x4060) == 1) {
            driver->MarkOccupation(0, m_point.GetIdTxt(), m_point.desc);
            m_beginMarkSent = 1;
            m_siteEntered = 1;
            SetWantsData(1);
        } else {
            EndOccupation(IDCANCEL);
        }
        return;
    }
    // Other logs get an empty begin mark; the id follows with the end mark in OnOK.
    driver->MarkOccupation(0, CString(), CString());
    m_beginMarkSent = 1;
}

int CGPSMeasureDlg::RunStoreDialog(unsigned options, const std::function<void(const Pnt&)>& before)
{
    CDlgEditPnts store(this);
    // Once the site has been entered these bits are added to the caller's options: 1 becomes
    // 0x8011.
    const unsigned site = m_siteEntered ? 0x8010u : 0u;
    // The object must stay a named local: it has to live through EditPoint, during which the point
    // is stored and its records are written.
    const CSvPnts::LogAs log([this, &before](const Pnt& point) {
        if (before)
            before(point);
        WriteGnssRecords(point);
    });
    if (store.EditPoint(&m_point, options | site, nullptr, &m_stats, gnssui::CLoadText(kTitle)) != 1)
        return 0;
    // Needs the point already stored, because it is looked up by its id.
    KeepGeodetic();
    return 1;
}

void CGPSMeasureDlg::EndOccupation(int result)
{
    // Reverses what OnInitDialog set up. Data is stopped first, so no further epochs are requested
    // while the rest is put back.
    SetWantsData(0);
    if (G2Base* driver = m_g2 ? m_g2->GetDriver() : nullptr)
        driver->SetDynamicsMode(1, 1);
    if (CKestrovaApp* app = App())
        app->SetRedraw(1);
    EndDialog(result);
}

void CGPSMeasureDlg::OnOK()
{
    if (!m_g2) {
        EndOccupation(IDOK);
        return;
    }
    // The epochs gathered end where the link was lost; what is stored must
    // come from a receiver that still answers.
    if (m_g2->IsReceiverActive() != 1) {
        CPrompt prompt(GetAppTitle(), 4);
        prompt.ShowNotice(gnssui::CLoadText(kLinkLost));
        return;
    }
    // Back, but what was gathered ends where the link was lost.
    if (LinkLostSinceStart()) {
        // The dialog stays open after the restart, and the surveyor presses OK again once new
        // epochs have been averaged.
        m_g2->GetData(m_data);
        RestartOccupation();
        return;
    }
    SetWantsData(0);
    const structToleranceG2& t = Tolerance();
    CGPSPosition* conversion = m_g2->GetGPSPosition();
    // The newest snapshot gives the end time. If no epoch was averaged, which Override permits,
    // the statistics are made from that snapshot so there is a position to store.
    if (m_g2->GetData(m_data) == 1) {
        m_endTime = m_data.position.time;
        if (m_stats.observations == 0)
            m_data.MakeStatistics(m_stats);
    }
    // No epoch arrived while the dialog was open, so the occupation starts and ends at the same
    // time.
    if (m_startTime <= G2DataStatistics::kGpsEpoch)
        m_startTime = m_endTime;
    G2Base* driver = m_g2->GetDriver();
    // Without a captured start the mode is restored now; with one it waits until after the end
    // mark below. The two conditions exclude each other, so it happens once.
    if (!m_startCaptured && driver)
        driver->SetDynamicsMode(1, 1);
    // Storing before completion is recorded as an override, and the parts the profile asks for are
    // marked as achieved by hand.
    if (t.Override && !m_complete) {
        m_overrideUsed = 1;
        if (t.RealTime)
            m_stats.realTime = 1;
        if (t.PostProcess && m_startCaptured)
            m_stats.postProcessing = 1;
    }
    double n = 0, e = 0, z = 0;
    const G2DataPosGeod& mean = m_stats.position;
    // The grid values come out in metres and are converted before the transformation is applied.
    // Without the survey utility they stay in metres.
    conversion->GeodeticToGrid(mean.latitude, mean.longitude, mean.height, &n, &e, &z);
    CSurveyUtility* su = Utility();
    if (su) {
        n = su->ConvertLength(n, UNIT_METRE, 0);
        e = su->ConvertLength(e, UNIT_METRE, 0);
        z = su->ConvertLength(z, UNIT_METRE, 0);
    }
    CKestrovaApp* app = App();
    // A localisation point keeps its untransformed coordinates, since they go to the dialog that
    // holds the pairs. Note the argument order: TransformPoint takes easting first, GeodeticToGrid
    // and ShowPairs take northing first.
    if (m_mode != ModeLocalisation)
        if (CLTParamDlg* lt = app ? app->GetLTParamDlg() : nullptr)
            lt->TransformPoint(&e, &n, &z);
    m_point.northing = n;
    m_point.easting = e;
    m_point.elevation = z;
    const int stored = m_mode == ModeStore && t.AutoStore ? AutoStorePoint() : StoreForMode();
    // Comes after storing because the store step may set or change the id and description. An end
    // mark is sent only where a begin mark was.
    if (stored == 1 && m_beginMarkSent && driver)
        driver->MarkOccupation(1, m_point.GetIdTxt(), m_point.desc);
    if (m_startCaptured && driver)
        driver->SetDynamicsMode(1, 1);
    if (app)
        app->SetRedraw(1);
    // The result is IDOK whether or not a point was stored; the return value of the store step
    // decides about the end mark alone.
    EndDialog(IDOK);
}

int CGPSMeasureDlg::StoreForMode()
{
    m_point.key = 0;
    switch (m_mode) {
    case ModeStore:
        if (RunStoreDialog(1) != 1)
            return 0;
        return 1;
    case ModeOffset: {
        CGPSOffsetDlg offset(this);
        if (offset.DoModal() != IDOK)
            return 1;
        // The direction is typed as the job shows directions; the offset
        // record holds the grid azimuth, which re-processing lays off again.
        CSurveyUtility* su = Utility();
        const double typed = offset.GetDirection(), h = offset.GetHorizontal(), v = offset.GetVertical();
        const double d = su ? su->FromDisplayDirection(typed) : typed;
        const gnssui::OffsetObservation o = gnssui::OffsetFromDistances(h, v);
        m_offsetAzimuth = d;
        m_offsetZenith = o.zenith;
        m_offsetSlope = o.slope;
        // Starts as a copy, so the id and description carry over. The height is set after the
        // traverse from the vertical offset: 100.0 with an offset of -1.5 gives 98.5.
        Pnt moved = m_point;
        dcalc_trav(&m_point, d, h, &moved, 1);
        moved.elevation = m_point.elevation + v;
        m_point = moved;
        if (RunStoreDialog(1) != 1)
            return 0;
        return 1;
    }
    case ModeLocalisation: {
        CPrompt ask(GetAppTitle(), 4);
        // The answer decides only whether the point is stored as well; the pairs dialog gets the
        // coordinates either way.
        if (ask.AskYesNo(gnssui::CLoadText(kStoreLocalisation), 1) == 1)
            RunStoreDialog(1);
        CKestrovaApp* app = App();
        if (CLTPairsDlg* pairs = app ? app->GetLTPairsDlg() : nullptr) {
            pairs->ShowPairs(1, m_point.northing, m_point.easting, m_point.elevation);
            pairs->ShowModeless(1);
        }
        return 1;
    }
    case ModeStake: {
        // A staked position goes through the staking bar's check, naming and
        // stake records, as a total-station stake shot does.
        auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
        CStakeBar* bar = frame ? frame->GetStakeBar() : nullptr;
        if (!bar)
            return 1;
        // Results 0 and 1 both go on to AfterStakeStored, the others leave without it. Result 2
        // returns 0, so no end mark is sent.
        switch (bar->CheckStakedPoint(m_point)) {
        case 0:
            bar->NameStakedPoint(m_point);
            if (RunStoreDialog(0x11, [bar](const Pnt& point) { bar->FillStakeRecord(point, 1); }) != 1)
                return 0;
            break;
        case 1:
            // The stake is recorded, the point not stored.
            bar->FillStakeRecord(m_point, 1);
            // Same order as in the stored case: the stake record first, then the GNSS records.
            WriteGnssRecords(m_point);
            break;
        case 2:
            return 0;
        default:
            return 1;
        }
        bar->AfterStakeStored();
        return 1;
    }
    case ModeCheck: {
        CKestrovaApp* app = App();
        CSetupManager* setup = app ? app->GetSetupManager() : nullptr;
        Pnt* picked = setup ? setup->IsCheckPointPicked() : nullptr;
        if (!picked)
            return 1;
        // A copy, so the check does not work on the setup manager's own point.
        Pnt known = *picked;
        int stored = 0;
        CDlgCheckShot check(this);
        if (check.DoCheck(&known, nullptr, &m_point) == IDOK && RunStoreDialog(1) == 1)
            stored = 1;
        // Cleared whether the check was accepted or not, so the next check needs a newly picked
        // point.
        setup->ClearCheckPoint();
        return stored;
    }
    default:
        return 1;
    }
}

int CGPSMeasureDlg::AutoStorePoint()
{
    CKestrovaApp* app = App();
    if (!app)
        return 0;
    CString description;
    app->GetCurrentDescription(description);
    CSetupManager* setup = app->GetSetupManager();
    const CString id = setup ? setup->GetNextPointId() : CString();
    m_point.SetIdTxt(id);
    m_point.desc = description;
    auto* points = dynamic_cast<CSvPnts*>(app->GetPointsBase());
    // Nothing is stored without an id; OnOK then sees 0 and sends no end mark.
    if (!points || id.IsEmpty())
        return 0;
    {
        // The inner block limits the record writing to this one store.
        const CSvPnts::LogAs log(points, [this](const Pnt& point) { WriteGnssRecords(point); });
        if (points->StorePoint(&m_point, 0, 1, 1, 12, 0, 0, 0, 0, 1) != 1)
            return 0;
    }
    KeepGeodetic();
    // Reached only after a successful store, so a failed one does not use up the id.
    if (setup)
        setup->ResetNextPointId();
    return 1;
}

void CGPSMeasureDlg::KeepGeodetic()
{
    CKestrovaApp* app = App();
    if (!app || !m_g2)
        return;
    // A point that cannot be found by its id is skipped silently.
    if (auto* points = dynamic_cast<CSvPnts*>(app->GetPointsBase()))
        if (CgPointKV* stored = points->FindPoint(m_point.GetIdTxt())) {
            const G2DataPosGeod& p = m_stats.position;
            stored->SetGeodetic(p.latitude, p.longitude, p.height, p.sdNorth, p.sdEast, p.sdHeight);
        }
}

void CGPSMeasureDlg::WriteGnssRecords(const Pnt& point)
{
    CKestrovaApp* app = App();
    if (!app || !m_g2)
        return;
    // The times come from the dialog, not from the averaging, so they are put into the statistics
    // before the raw file reads them.
    m_stats.startTime = m_startTime;
    m_stats.endTime = m_endTime;
    if (m_startCaptured)
        m_stats.postProcessing = 1;
    CTDSRaw* raw = app->GetRawFile();
    if (!raw)
        return;
    CSurveyUtility* su = Utility();
    const CGPSConfig& config = *m_g2->GetConfig();
    // The configuration holds antenna heights in metres. WriteGnssPoint takes l1 before the
    // measured height, the reverse of the order here.
    const double measured = su ? su->ConvertLength(config.GetAntennaHeight(0), UNIT_METRE, 0) : config.GetAntennaHeight(0);
    const double l1 = su ? su->ConvertLength(config.GetAntennaHeight(1), UNIT_METRE, 0) : config.GetAntennaHeight(1);
    CTDSRaw::GnssOffset offset;
    offset.azimuth = m_offsetAzimuth;
    offset.zenith = m_offsetZenith;
    offset.slopeDist = m_offsetSlope;
    // The occupation's own time: its last averaged epoch, not the moment
    // the point was stored.
    const double epoch = m_lastEpochTime > 0.0 ? m_lastEpochTime : m_data.position.time;
    raw->WriteGnssPoint(point, l1, measured, G2::TimeOfDayNumber(epoch), m_stats, offset, m_mode == ModeStake ? 1 : 0,
                        m_overrideUsed);
}

void CGPSMeasureDlg::OnCancel()
{
    // Nothing has been stopped at this point, so declining leaves the occupation running as
    // before.
    CPrompt ask(GetAppTitle(), 4);
    if (ask.AskYesNo(gnssui::CLoadText(kCancelQuestion), 0) != 1)
        return;
    // Closes the begin mark with code 2 for a cancelled occupation; 0 was the begin and 1 is the
    // end of a stored one.
    if (m_beginMarkSent)
        if (G2Base* driver = m_g2 ? m_g2->GetDriver() : nullptr)
            driver->MarkOccupation(2, m_point.GetIdTxt(), m_point.desc);
    EndOccupation(IDCANCEL);
}
