// The GNSS task menu behind the instrument bar's task button: what the
// connected receiver and its model offer, each entry leading to its dialog
// or receiver operation.
#include "app/core/KestrovaApp.h"
#include "app/core/SettingsXML.h"
#include "app/core/SurveyUtility.h"
#include "app/gnss/G2.h"
#include "app/gnss/G2Model.h"
#include "app/gnss/G2Profile.h"
#include "app/gnssui/GPSDlgDatumInfo.h"
#include "app/gnssui/GPSDlgGlonassBias.h"
#include "app/gnssui/GPSDlgInfo.h"
#include "app/gnssui/GPSDlgLBand.h"
#include "app/gnssui/GPSDlgLinkInfo.h"
#include "app/gnssui/GPSDlgLogCtrl.h"
#include "app/gnssui/GPSDlgNMEA.h"
#include "app/gnssui/GPSDlgNTRIP.h"
#include "app/gnssui/GPSDlgSeed.h"
#include "app/gnssui/GPSDlgTerminal.h"
#include "app/gnssui/GnssUiSupport.h"
#include "app/mainframe/Menu1Dlg.h"
#include "app/mainframe/Prompt.h"
#include "app/totalstation/InstProfDlg.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT kTitle = 26430;
constexpr UINT kOutputRateTitle = 26559;
constexpr int kLastCommand = 27;
constexpr int kImageInForce = 594;
constexpr int kImageInForceOff = 628;
constexpr int kImageNotInForce = 561;

// Commands of the menu's entries.
enum Command {
    kReceiverInfo = 0,
    kLinkInfo = 1,
    kPositionInfo = 2,
    kToleranceMode = 3,
    kRawLogging = 4,
    kSeed = 5,
    kStaticInitOn = 6,
    kStaticInitOff = 7,
    kProfile = 8,
    kConfiguration = 9,
    kAntenna = 10,
    kDisconnect = 11,
    kResetRtk = 12,
    kNtrip = 13,
    kServiceStatus512 = 14,
    kServiceStatus2048 = 15,
    kSeedCancel = 16,
    kSeedReset = 17,
    kTerminal = 18,
    kToolbox = 19,
    kSwitchToTotalStation = 20,
    kLBand = 21,
    kServiceStatus32 = 22,
    kGlonassBias = 23,
    kResetDataPort = 24,
    kOutputRate = 25,
    kNmea = 26,
    kConfig4096 = 27,
};

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(KVGetApp()); }

bool IsHeltra(UINT model) { return model == 0x20000001u || model == 0x20000002u; }

void SaveSettings()
{
    CKestrovaApp* app = App();
    if (CSettingsXML* store = app ? app->GetSettingsXML() : nullptr)
        store->Save();
}

void Notice(const CString& text)
{
    CPrompt prompt(CString(CLoadStr(kTitle)), 4);
    prompt.ShowNotice(text, CString(), nullptr, kImageInForce, kImageInForceOff);
}

// Dialogs of the menu are made on the heap, run modally and deleted.
template <class Dialog, class Run>
INT_PTR RunDialog(Run run)
{
    auto dialog = std::make_unique<Dialog>();
    return run(*dialog);
}

template <class Dialog>
INT_PTR RunModal()
{
    return RunDialog<Dialog>([](Dialog& d) { return d.DoModal(); });
}

INT_PTR RunLinkInfo(int mode)
{
    return RunDialog<CGPSDlgLinkInfo>([mode](CGPSDlgLinkInfo& d) { return d.DoModalWithMode(mode); });
}

}  // namespace

void G2::ShowTaskMenu()
{
    if (m_connected.load() != 1 || !m_driver || m_driver->IsLinkAlive() == 0) {
        Disconnect(0);
        auto dialog = std::make_unique<CInstProfDlg>();
        dialog->DoModal();
        return;
    }
    const structProfileG2& profile = m_config.GetActiveProfile();
    const structModelG2& model = m_config.GetModel();
    G2Base& driver = *m_driver;
    const UINT code = profile.Model;
    const int mode = profile.Mode;
    const bool roverLike = mode == structProfileG2::ModeRover || mode == structProfileG2::ModeDemo;
    const bool reference = mode == structProfileG2::ModeReference;
    int seedForm = 1;

    CMenu1Dlg menu;
    menu.SetTitle(CString(CLoadStr(kTitle)));
    menu.SetHelpFile(IsHeltra(code) ? L"Select_GPS_TaskHelTra.htm" : L"select_gps_task.htm");
    menu.AddItem(26437, kConfiguration, 3020);
    menu.AddItem(26467, kReceiverInfo, 3021);
    if (driver.SupportsCorrections() == 1)
        menu.AddItem(26431, kProfile, 3023);
    if (driver.GetLinkInfoItems() != 0)
        menu.AddItem(26469, kLinkInfo, 3022);
    menu.AddItem(26470, kPositionInfo, 3024);
    if (roverLike) {
        menu.AddItem(26472, kAntenna, 653);
        CString tolerance;
        tolerance.Format(CString(CLoadStr(26432)), profile.CurrentTolerance().Description.GetString());
        menu.AddItem(tolerance, kToleranceMode, 3000);
    }
    if (model.rawLogFormats != 0)
        menu.AddItem(26433, kRawLogging, 3019);
    if (mode == structProfileG2::ModeRover && model.outputRates != 0)
        menu.AddItem(26559, kOutputRate, 589);
    if (driver.CanResetRtkEngine() == 1 && !reference)
        menu.AddItem(15142, kResetRtk, 3036);
    if (driver.SupportsGlonassBias() == 1)
        menu.AddItem(26508, kGlonassBias, 3020);
    const int correctionMode = profile.Correction.Mode;
    if (driver.GetCorrectionState() == 2 && ((correctionMode == 8 && profile.Mobile.Mode == 8) ||
                                              (correctionMode == 1024 && profile.Internet.Mode == 8)))
        menu.AddItem(26492, kNtrip, 3044);
    const int precise = driver.GetPreciseServiceState() == 1;
    if ((model.linkModes & 0x200) && !reference) {
        seedForm = 0;
        menu.AddItem(26493, kLBand, 3020);
        if (precise) {
            menu.AddItem(26494, kServiceStatus512, 3021);
            menu.AddItem(26495, kSeed, 3025);
        }
    }
    if ((model.linkModes & 0x20) && !reference && code == 0x800008) {
        menu.AddItem(27271, kLBand, 3020);
        if (precise) {
            menu.AddItem(15618, kServiceStatus32, 3021);
            if (profile.OmniSTAR.Mode & 4) {
                menu.AddItem(26434, kSeed, 3025);
                menu.AddItem(m_bStaticInit == 1 ? 26435 : 26436, m_bStaticInit == 1 ? kStaticInitOn : kStaticInitOff,
                             3025);
            }
        }
    }
    if (IsHeltra(code)) {
        seedForm = 0;
        menu.AddItem(35566, kLBand, 3020);
        if (precise) {
            menu.AddItem(35567, kServiceStatus2048, 3021);
            driver.QueryServiceStatus(4);
            G2Data data;
            const CString state = GetData(data) == 1 ? data.lband.identifierTexts[0] : CString();
            // A quick start under way can be cancelled or reset; otherwise
            // one may be started.
            if (state == L"1" || state == L"2") {
                menu.AddItem(35568, kSeedCancel, 593);
                menu.AddItem(35569, kSeedReset, 593);
            } else {
                menu.AddItem(35564, kSeed, 3025);
            }
        }
    }
    if (model.nmeaSentences != 0)
        menu.AddItem(15886, kNmea, 2994);
    if (model.terminal == 1)
        menu.AddItem(26453, kTerminal, 3126);
    CKestrovaApp* app = App();
    CSurveyUtility* utility = app ? app->GetSurveyUtility() : nullptr;
    if (utility && utility->GetHandheldType() == 11 && code == 0x200002)
        menu.AddItem(26455, kToolbox, 2994);
    if (code == 0x100040 || code == 0x100080 || code == 0x100100)
        menu.AddItem(21033, kConfig4096, 2994);
    if (code == 0x80010002u) {
        menu.AddItem(21034, kConfig4096, 2994);
        menu.AddItem(26526, kResetDataPort, 2994);
    }
    // On the instrument's own computer the receiver is left by switching
    // back to the total station.
    const int onboard = Host().IsOnboard();
    if (onboard == 0)
        menu.AddItem(25694, kDisconnect, 2997);
    if (onboard == 1 && Host().CanSwitchInstrument() == 1)
        menu.AddItem(15619, kSwitchToTotalStation, 2997);

    if (menu.ShowMenu(0) != 8)
        return;
    const int command = menu.GetSelectedCommand();
    if (command < 0 || command > kLastCommand)
        return;
    RunTaskCommand(command, seedForm);
}

void G2::RunTaskCommand(int command, int seedForm)
{
    structProfileG2& profile = m_config.GetActiveProfile();
    // A dialog that disconnected the receiver leaves the rest to nothing.
    auto driver = [this]() { return m_driver.get(); };
    switch (command) {
    case kReceiverInfo:
        RunModal<CGPSDlgInfo>();
        break;
    case kLinkInfo:
        RunLinkInfo(profile.Correction.Mode);
        break;
    case kPositionInfo:
        RunModal<CGPSDlgDatumInfo>();
        break;
    case kToleranceMode:
        m_config.ChooseToleranceMode();
        break;
    case kRawLogging:
        RunModal<CGPSDlgLogCtrl>();
        break;
    case kSeed: {
        auto dialog = std::make_unique<CGPSDlgSeed>();
        if (dialog->RunModal(seedForm) == 1)
            if (G2Base* d = driver())
                d->SetSeedPosition(dialog->GetSeedPosition(), 1);
        break;
    }
    case kStaticInitOn:
    case kStaticInitOff:
        m_bStaticInit = m_bStaticInit == 0 ? 1 : 0;
        if (G2Base* d = driver())
            d->SetStaticInit(m_bStaticInit);
        break;
    case kProfile:
        m_config.EditProfile();
        m_referenceQueryCounter = 0;
        break;
    case kConfiguration:
        m_config.ShowConfigurationMenu();
        break;
    case kAntenna:
        m_config.EditAntenna();
        break;
    case kDisconnect:
        Disconnect(0);
        m_referenceQueryCounter = 0;
        break;
    case kResetRtk:
        if (G2Base* d = driver())
            d->ResetRtkEngine();
        break;
    case kNtrip:
        RunModal<CGPSDlgNTRIP>();
        m_referenceQueryCounter = 0;
        break;
    case kServiceStatus512:
        RunLinkInfo(512);
        break;
    case kServiceStatus2048:
        RunLinkInfo(2048);
        break;
    case kServiceStatus32:
        RunLinkInfo(32);
        break;
    case kSeedCancel:
    case kSeedReset:
        if (G2Base* d = driver())
            d->SetSeedPosition(G2DataPosGeod(), command == kSeedCancel ? 2 : 3);
        break;
    case kTerminal:
        if (!m_terminalDlg)
            m_terminalDlg = std::make_unique<CGPSDlgTerminal>();
        static_cast<CGPSDlgTerminal*>(m_terminalDlg.get())->DoModal();
        break;
    case kToolbox:
        // The toolbox has the receiver's port while it runs.
        m_connected.store(0);
        Host().RunToolbox();
        m_connected.store(1);
        break;
    case kSwitchToTotalStation: {
        Disconnect(0);
        if (CKestrovaApp* app = App())
            app->SetInstType(2);
        auto dialog = std::make_unique<CInstProfDlg>();
        dialog->ConnectSelected(1);
        dialog.reset();
        Host().InstrumentChanged();
        break;
    }
    case kLBand:
        RunModal<CGPSDlgLBand>();
        SaveSettings();
        break;
    case kGlonassBias:
        RunModal<CGPSDlgGlonassBias>();
        break;
    case kResetDataPort:
        if (G2Base* d = driver()) {
            gnssui::WaitCursor wait;
            d->ResetDataPort();
        }
        Notice(CString(CLoadStr(26511)));
        break;
    case kOutputRate:
        ShowOutputRateMenu();
        break;
    case kNmea:
        RunModal<CGPSDlgNMEA>();
        break;
    case kConfig4096:
        ToggleConfig4096();
        break;
    default:
        break;
    }
}

void G2::ShowOutputRateMenu()
{
    G2Base* driver = m_driver.get();
    if (!driver)
        return;
    const UINT rates = m_config.GetModel().outputRates;
    const int current = driver->GetOutputRate();
    CMenu1Dlg menu;
    menu.SetTitle(CString(CLoadStr(kOutputRateTitle)));
    static const struct {
        int code;
        const wchar_t* caption;
    } kRates[] = {{1, L"1 Hz"}, {2, L"2 Hz"}, {4, L"5 Hz"}};
    for (const auto& rate : kRates)
        if (rates & static_cast<UINT>(rate.code))
            menu.AddItem(CString(rate.caption), rate.code, rate.code == current ? kImageInForce : kImageNotInForce);
    if (menu.ShowMenu(0) != 8)
        return;
    const int chosen = menu.GetSelectedCommand();
    if (chosen == 1 || chosen == 2 || chosen == 4) {
        gnssui::WaitCursor wait;
        driver->SetOutputRate(chosen);
    }
}

void G2::ToggleConfig4096()
{
    G2Base* driver = m_driver.get();
    if (!driver)
        return;
    const bool second = m_config.GetActiveProfile().Model == 0x80010002u;
    const UINT text = second ? 19047 : 21035, detail = second ? 19048 : 19045, failed = second ? 19049 : 19046;
    const int before = driver->GetAuxState() == 1 ? 1 : 0;
    int after = before;
    {
        // The notice's check box shows the option as the receiver has it;
        // ticked is on.
        CPrompt prompt(CString(CLoadStr(kTitle)), 4);
        prompt.SetCheck(before);
        prompt.ShowNotice(CString(CLoadStr(text)), CString(CLoadStr(detail)), nullptr, kImageInForce,
                          kImageInForceOff);
        after = prompt.GetCheck();
    }
    if (after == before)
        return;
    const int done = after == 1 ? driver->EnableConfig4096() : driver->DisableConfig4096();
    if (done == 0)
        Notice(CString(CLoadStr(failed)));
}
