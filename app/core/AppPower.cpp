// Power events and instrument reconnect: what the application does when the
// handheld suspends and resumes, reconnecting the instrument, and the offer
// to reuse the last station setup.
#include <memory>

#include "app/core/DlgReconnect.h"
#include "app/core/KestrovaApp.h"
#include "app/gnss/G2.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/SetupManager.h"
#include "app/totalstation/InstProfDlg.h"
#include "app/totalstation/T2.h"
#include "app/tsui/T2DialogBar.h"
#include "kits/CProgressWnd.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_RESUME_TITLE = 15812;
constexpr UINT IDS_RESUME_CHECKING = 15811;
constexpr UINT IDS_LAST_SETUP_TITLE = 25954;
constexpr UINT IDS_LAST_SETUP_ASK = 32116;
constexpr UINT IDS_LAST_SETUP_DONT_ASK = 32119;
constexpr UINT IDS_SETUP_OTHER_INSTRUMENT = 37192;
constexpr UINT IDS_SETUP_UNNAMED_INSTRUMENT = 37193;
constexpr int kModeNone = 36;

bool IsTotalStationType(UINT type) { return type == 2 || type == 3 || type == 256; }
bool IsGnssType(UINT type) { return type == 4 || type == 16 || type == 32; }

// The reconnect prompts run modal loops that go on dispatching the power
// thread's notifications; one reconnect at a time serves them all. There is
// one application and all of this runs on its user-interface thread.
bool g_reconnecting = false;

class ReconnectScope {
public:
    ReconnectScope() : m_entered(!g_reconnecting) { g_reconnecting = true; }
    ~ReconnectScope()
    {
        if (m_entered)
            g_reconnecting = false;
    }
    ReconnectScope(const ReconnectScope&) = delete;
    ReconnectScope& operator=(const ReconnectScope&) = delete;
    // false when another reconnect was already running.
    bool Entered() const { return m_entered; }

private:
    bool m_entered;
};

void RefreshToolbar(CWnd* mainWnd)
{
    if (auto* frame = dynamic_cast<CMainFrame*>(mainWnd)) {
        if (CT2DialogBar* bar = frame->GetT2DialogBar(); bar && bar->GetSafeHwnd())
            bar->PostMessage(WM_MOVE, 0, 0);
    }
}

// The passes of the reconnect: try, ask, try again, until a try succeeds or
// the user ends it (OK, another instrument, or a prompt that cannot show).
void RunReconnect(CKestrovaApp& app, CInstProfDlg* selection, CProgressWnd* progress)
{
    bool wantSelection = false;
    const UINT firstType = app.GetInstType();
    if (firstType == 1 || firstType == 64) {
        wantSelection = true;
    } else {
        for (int pass = 0;; ++pass) {
            if (!(pass == 0 && app.m_autoReconnect == 1)) {
                CDlgReconnect prompt(app.m_pMainWnd);
                prompt.DoModal();
                const int result = prompt.GetResult();
                if (result != IDC_RECONNECT_BUTTON) {
                    if (result == IDC_RECONNECT_SELECT)
                        wantSelection = true;
                    break;
                }
            }
            int connected = 0;
            const UINT type = app.GetInstType();
            T2* t2 = app.GetT2();
            G2* g2 = app.GetG2();
            if (type == 2 || type == 256) {
                if (t2) {
                    t2->Disconnect(0);
                    connected = t2->Connect(progress);
                }
            } else if (type == 3) {
                if (t2) {
                    t2->SelectModel(1, 0);
                    connected = t2->Connect(nullptr);
                }
            } else if (IsGnssType(type)) {
                if (g2) {
                    g2->Disconnect(0);
                    g2->GetConfig()->SelectProfileOfMode(static_cast<int>(type));
                    connected = g2->Connect();
                }
            } else if (type == 1 || type == 64) {
                break;
            }
            if (connected)
                break;
        }
    }
    if (wantSelection && selection)
        selection->DoModal();
    RefreshToolbar(app.m_pMainWnd);
}

// The question for a setup that the connected instrument may not have
// measured; empty when it did, or when nothing tells (no instrument
// connected, or the setup's instrument is not known).
CString OtherInstrumentQuestion(const COrientate& setup, T2* t2)
{
    if (setup.instrument.IsEmpty() || !t2 || !t2->IsConnected())
        return CString();
    const CString now = t2->GetInstrumentIdentity();
    if (now == setup.instrument)
        return CString();
    CString question;
    if (now.IsEmpty())
        question.Format(CString(CLoadStr(IDS_SETUP_UNNAMED_INSTRUMENT)), setup.instrument.GetString());
    else
        question.Format(CString(CLoadStr(IDS_SETUP_OTHER_INSTRUMENT)), setup.instrument.GetString(),
                        now.GetString());
    return question;
}

// The surveyor took the setup for the instrument connected now: the log
// says so after the setup's records, so a restart with it asks no more.
void TakeSetupFor(COrientate& setup, T2* t2, CTDSRaw* raw)
{
    const CString now = t2 ? t2->GetInstrumentIdentity() : CString();
    if (now.IsEmpty() || now == setup.instrument)
        return;
    setup.instrument = now;
    if (raw)
        raw->WriteNote(L"setup_instrument," + now);
}

// The surveyor said No to the setup in force: it goes, and the log says so
// after the setup's records, so that no later reading of the log (an open,
// a restart after a kill) puts it back in force.
void RefuseSetup(CSetupManager& setup, CTDSRaw* raw, CWnd* mainWnd)
{
    setup.GetOrientate()->Clear();
    if (raw)
        raw->WriteNote(CTDSRaw::kSetupRefusedNote);
    auto* frame = dynamic_cast<CMainFrame*>(mainWnd);
    if (CT2DialogBar* bar = frame ? frame->GetT2DialogBar() : nullptr)
        bar->SetMeasurementMode(kModeNone);
}

}  // namespace

void CKestrovaApp::OnPowerSuspend(UINT, UINT)
{
    m_reconnectAfterResume = 0;
    const UINT type = GetInstType();
    if (IsTotalStationType(type))
        m_reconnectAfterResume = m_pT2 ? m_pT2->IsConnected() : 0;
    else if (IsGnssType(type))
        m_reconnectAfterResume = m_pG2 ? m_pG2->IsConnected() : 0;
}

void CKestrovaApp::OnPowerResume()
{
    // A resume arriving while a reconnect prompt is up is served by that
    // prompt: a second, nested reconnect would stack prompts and connect the
    // same port twice.
    ReconnectScope scope;
    if (!scope.Entered()) {
        RefreshToolbar(m_pMainWnd);
        return;
    }
    // Taken once: a repeated resume notification without a suspend before
    // it must not reconnect (and prompt) again.
    const int reconnect = m_reconnectAfterResume;
    m_reconnectAfterResume = 0;
    CProgressWnd progress(m_pMainWnd, CLoadStr(IDS_RESUME_TITLE), FALSE, FALSE);
    CString error;
    if (reconnect == 1) {
        const UINT type = GetInstType();
        int still = 0;
        if (IsGnssType(type)) {
            progress.SetText(CLoadStr(IDS_RESUME_CHECKING));
            G2Base* driver = m_pG2 ? m_pG2->GetDriver() : nullptr;
            still = driver ? driver->Identify() : 0;
        } else if (type == 2 || type == 3 || type == 256) {
            progress.SetText(CLoadStr(IDS_RESUME_CHECKING));
            still = m_pT2 ? m_pT2->SetupLink(&progress, &error) : 0;
        }
        // The driver shows its own messages; the error text stays unshown.
        if (!still) {
            CInstProfDlg selection(m_pMainWnd);
            RunReconnect(*this, &selection, &progress);
        }
    }
    RefreshToolbar(m_pMainWnd);
    if (progress.GetSafeHwnd())
        progress.DestroyWindow();
}

bool CKestrovaApp::IsReconnecting() { return g_reconnecting; }

void CKestrovaApp::ReconnectInstrument(CInstProfDlg* selection, CProgressWnd* progress)
{
    ReconnectScope scope;
    if (scope.Entered())
        RunReconnect(*this, selection, progress);
    else
        RefreshToolbar(m_pMainWnd);
}

void CKestrovaApp::CheckLastSetup()
{
    const UINT type = GetInstType();
    CSetupManager* setup = m_pSetupManager;
    if ((type == 2 || type == 3) && setup && setup->GetOrientate()->HasStation())
        OfferLastSetup();
    if (setup)
        setup->DrawOrientation(nullptr);
}

int CKestrovaApp::OfferLastSetup(int alwaysAsk)
{
    CSetupManager* setup = m_pSetupManager;
    auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd);
    CT2DialogBar* bar = frame ? frame->GetT2DialogBar() : nullptr;
    int reuse = 1;
    // Another instrument's setup is never reused unasked, whatever the
    // surveyor chose for the plain offer; No is the answer at hand.
    const CString other = OtherInstrumentQuestion(*setup->GetOrientate(), m_pT2);
    if (!other.IsEmpty()) {
        CPrompt prompt(CString(CLoadStr(IDS_LAST_SETUP_TITLE)), 4);
        reuse = prompt.AskYesNo(other, 0);
        if (reuse == 1)
            TakeSetupFor(*setup->GetOrientate(), m_pT2, m_pRawFile);
    } else if (setup->m_showUseLastSetup == 1) {
        CPrompt prompt(CString(CLoadStr(IDS_LAST_SETUP_TITLE)), 4);
        reuse = prompt.AskYesNo(CString(CLoadStr(IDS_LAST_SETUP_ASK)), 1, CString(CLoadStr(IDS_LAST_SETUP_DONT_ASK)));
        if (prompt.GetCheck())
            setup->m_showUseLastSetup = 0;
    } else if (alwaysAsk) {
        // The surveyor's "Do not ask again" stands for the open of a
        // project; the box that sets it is not offered again here.
        CPrompt prompt(CString(CLoadStr(IDS_LAST_SETUP_TITLE)), 4);
        reuse = prompt.AskYesNo(CString(CLoadStr(IDS_LAST_SETUP_ASK)), 1);
    }
    // A prompt that could not be shown (-1) changes nothing: the setup is
    // neither thrown away nor run, and is offered again.
    if (reuse == 1) {
        setup->GetOrientate()->fromLog = 0;
        // The setup goes on in the way the surveyor stores shots.
        if (bar)
            bar->OnMeasurementMode(setup->GetDefaultMeasureMode());
    } else if (reuse == 0) {
        RefuseSetup(*setup, m_pRawFile, m_pMainWnd);
    }
    return reuse;
}

int CKestrovaApp::CheckSetupInstrument()
{
    const UINT type = GetInstType();
    CSetupManager* setup = m_pSetupManager;
    if (!(type == 2 || type == 256) || !setup || !setup->GetOrientate()->HasStation())
        return 0;
    // A setup read back from the log that was never offered (the program
    // started with a receiver, then the total station came): asked now,
    // whatever the surveyor chose for the offer at an open. The instrument
    // on the cable came long after the log was read, and nothing measures
    // from a setup no one took.
    if (setup->GetOrientate()->fromLog) {
        OfferLastSetup(1);
        setup->DrawOrientation(nullptr);
        return 1;
    }
    const CString other = OtherInstrumentQuestion(*setup->GetOrientate(), m_pT2);
    if (other.IsEmpty())
        return 0;
    CPrompt prompt(CString(CLoadStr(IDS_LAST_SETUP_TITLE)), 4);
    // A prompt that could not be shown (-1) leaves the setup as it was, as
    // the offer at start does.
    const int reuse = prompt.AskYesNo(other, 0);
    if (reuse == 1)
        TakeSetupFor(*setup->GetOrientate(), m_pT2, m_pRawFile);
    if (reuse != 0)
        return 1;
    RefuseSetup(*setup, m_pRawFile, m_pMainWnd);
    setup->DrawOrientation(nullptr);
    return 1;
}
