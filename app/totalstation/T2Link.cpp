// Connecting and disconnecting the instrument: the link opened by the
// profile's port record, the wake-up, the radio preparation, the set-up after
// connecting, and the threads started and always joined again.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/mainframe/MainFrame.h"
#include "app/setup/ProfileT2.h"
#include "app/setup/TargetCollection.h"
#include "app/totalstation/GPSSerial.h"
#include "app/totalstation/LinkEnvironment.h"
#include "app/totalstation/T2.h"
#include "app/totalstation/T2Host.h"
#include "app/tsui/T2DialogBar.h"
#include "core/sync.h"
#include "framework/CWnd.h"
#include "framework/winuser.h"
#include "kits/CProgressWnd.h"
#include "ui/CKVBaseApp.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT kInstTypeManual = 3;
constexpr UINT kModelRanvex3D = 0x20000001;
constexpr UINT kModelRadioRobot = 0x20001;
constexpr UINT kModelVK = 0x20008;
constexpr UINT kModelRegisterRobot = 0x80001;
constexpr UINT kModelStartupRobot = 0x10001;
constexpr UINT kModelKR50 = 0x10040;
constexpr UINT kModelYCS = 0x10100;
constexpr DWORD kStatusStopMutexMs = 12000;

// Texts of the connect sequence.
constexpr unsigned kTitleConnecting = 35515;
constexpr unsigned kTextWaking = 35400;
constexpr unsigned kTextSettingUp = 35380;
constexpr unsigned kTextBluetooth = 35516;
constexpr unsigned kNoBluetooth = 34911;
constexpr unsigned kNoLink = 35501;
constexpr unsigned kNoAnswer = 35503;
constexpr unsigned kNoSecondPort = 34913;
constexpr unsigned kTextSecondPort = 35363;
constexpr unsigned kTextSecondBluetooth = 35364;
constexpr unsigned kNoSecondBluetooth = 35002;
constexpr unsigned kNoRadio = 15810;
constexpr unsigned kNoSecondAnswer = 35007;
constexpr unsigned kTextPleaseWait = 27613;
constexpr unsigned kAnswersAsReceiver = 30000;
constexpr unsigned kConfirmInstrument = 30001;
constexpr unsigned kConfirmInstrumentModel = 30002;
constexpr unsigned kConfirmAfterLoss = 30003;
constexpr unsigned kConfirmAfterLossModel = 30004;

// The request that makes an instrument of a make say who it is, where its
// command set has one that any of its instruments answers before it is
// woken: the model's name. A make without an entry is identified by its
// wake-up.
struct IdentificationEntry {
    T2::ReplyFamily family;
    const char* request;
    // The one request that gives the instrument's serial number, which tells
    // it from another of its model.
    const char* serialRequest;
};
constexpr IdentificationEntry kIdentificationRequests[] = {
    {T2::ReplyFamily::Tessel, "%R1Q,5004,5004:\r\n", "%R1Q,5003,5003:\r\n"},
};

const IdentificationEntry* FindIdentification(T2::ReplyFamily family)
{
    for (const IdentificationEntry& entry : kIdentificationRequests)
        if (entry.family == family)
            return &entry;
    return nullptr;
}
constexpr wchar_t kHelpNoCommunication[] = L"no_communication.htm";

// The wake-up's error text that asks for no connection-failure notice.
constexpr wchar_t kQuietError[] = L"DONT_DISPLAY_ERROR_MESSAGE";

CProgressWnd* Bar(CWnd* progress) { return dynamic_cast<CProgressWnd*>(progress); }

bool Cancelled(CWnd* progress)
{
    CProgressWnd* bar = Bar(progress);
    if (!bar)
        return false;
    bar->PeekAndPump(FALSE);
    return bar->Cancelled() != FALSE;
}

void Step(CWnd* progress)
{
    if (CProgressWnd* bar = Bar(progress))
        bar->StepIt();
}

void Text(CWnd* progress, unsigned text)
{
    if (CProgressWnd* bar = Bar(progress))
        bar->SetText(CString(CLoadStr(text)));
}

void CloseHandleOnce(HANDLE& h)
{
    if (h) {
        ::CloseHandle(h);
        h = nullptr;
    }
}

}  // namespace

CLinkEnvironment& T2::Env() const { return m_environment ? *m_environment : CLinkEnvironment::System(); }

CGPSSerial* T2::GetPort()
{
    if (!m_link) {
        m_link = std::make_unique<CGPSSerial>();
        m_link->SetEnvironment(m_environment);
    }
    return m_link.get();
}

CGPSSerial* T2::GetLaserPort()
{
    if (!m_laserLink) {
        m_laserLink = std::make_unique<CGPSSerial>();
        m_laserLink->SetEnvironment(m_environment);
    }
    return m_laserLink.get();
}

void T2::SetInstrumentAddress(const CString& host, int port)
{
    m_instrumentHost = host;
    m_instrumentPort = port;
}

CString T2::GetConnectError() const
{
    std::lock_guard<std::mutex> lock(m_errorMutex);
    return m_connectError;
}

int T2::Connect(CWnd* progress)
{
    // A connection still open is ended first: its threads never run twice.
    if (m_receiveThread.joinable() || m_statusThread.joinable())
        Disconnect(1);
    m_linkState = kLinkDown;
    m_identityStale = 0;
    m_losses = 0;
    m_lossesConfirmed = 0;
    m_row = T2ModelTable()[m_rowIndex];
    {
        std::lock_guard<std::mutex> lock(m_errorMutex);
        m_connectError.Empty();
    }
    // What the last instrument said it is says nothing of the next one.
    {
        std::lock_guard<std::mutex> lock(m_dataMutex);
        for (CString& text : m_info)
            text.Empty();
        m_knownModel.Empty();
        m_knownSerial.Empty();
    }
    // The targets of the connected make's group become the current ones.
    if (m_targets)
        m_targets->MatchCurrentTargetsToMake(GetOnboardLinkType());

    CKVBaseApp* app = KVGetApp();
    if (app && app->GetInstType() == kInstTypeManual) {
        m_linkState = kLinkUp;
        return 1;
    }
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        if (CT2DialogBar* bar = frame->GetT2DialogBar())
            m_barWindow = bar->GetSafeHwnd();

    // The caller's progress window, or a cancellable one of our own.
    std::unique_ptr<CProgressWnd> own;
    if (!progress && AfxGetMainWnd()) {
        own = std::make_unique<CProgressWnd>();
        if (own->Create(AfxGetMainWnd(), CString(CLoadStr(kTitleConnecting)), FALSE, TRUE))
            progress = own.get();
        else
            own.reset();
    }
    if (CProgressWnd* bar = Bar(progress)) {
        bar->SetRange(0, 4, 1);
        bar->PeekAndPump(FALSE);
    }

    int result = 0;
    // The 3D laser device has no link of its own here.
    if (GetModelCode() != kModelRanvex3D && OpenInstrumentLink(progress)) {
        Step(progress);
        Text(progress, kTextWaking);
        CString error;
        if (WakeInstrument(progress, &error)) {
            Step(progress);
            result = Cancelled(progress) ? 0 : 1;
        } else if (!Cancelled(progress) && error != kQuietError) {
            // A device that answered as another kind is named, and the link
            // has stopped writing to it.
            if (m_link && m_link->GetForeignKind() == CGPSSerial::kGnssReceiver)
                error.Format(CString(CLoadStr(kAnswersAsReceiver)), m_link->DescribePort().GetString());
            CProgressWnd* bar = Bar(progress);
            if (bar)
                bar->Hide();
            ReportConnectFailure(error.IsEmpty() ? CString(CLoadStr(kNoAnswer)) : error, kHelpNoCommunication, progress);
            Text(progress, kTextPleaseWait);
            if (bar)
                bar->Show();
        }
    }

    // The radio remote's second port.
    if (result == 1 && m_row.code == kModelRadioRobot) {
        const PortSettings& first = *m_profile->GetPort(0);
        PortSettings& second = *m_profile->GetPort(1);
        int port = second.m_port;
        const int mode = m_profile->GetSearchSettings().searchMode;
        int baud = mode == 4096 ? 9600 : 4800;
        CGPSSerial* link = GetLaserPort();
        if (second.m_port == -1) {
            Text(progress, kTextSecondBluetooth);
            if (!PairBluetoothLink(*link, second, &port, &baud, progress)) {
                ReportConnectFailure(CString(CLoadStr(kNoSecondBluetooth)), nullptr, progress);
                result = 0;
            }
        }
        // Both records follow their devices: the same number is the same
        // adapter.
        if (second.m_port >= 1)
            second.FollowDevice();
        if (result == 1 && second.m_port != 0 && (second.m_port != first.m_port || second.m_port == -1)) {
            Text(progress, kTextSecondPort);
            link->SetTerminators(m_row.terminators);
            link->SetPostWriteDelay(m_row.postWriteDelay, 1);
            link->SetInactivityCheck(0);
            int opened = CGPSSerial::kCannotOpen;
            if (second.m_port == -1) {
                link->SetKeptDevice(std::string());
                opened = link->Open(port, baud, 8, 1, 0, 0, 1);
            } else {
                opened = second.OpenSerial(*link, baud, 8, 1, 0, 1, 0);
            }
            if (opened != CGPSSerial::kOpened) {
                ReportConnectFailure(opened == CGPSSerial::kDeviceAbsent ? second.DeviceAbsentText()
                                                                         : CString(CLoadStr(kNoSecondPort)),
                                     nullptr, progress);
                result = 0;
            } else {
                link->SetFrameMode(4, 0);
                Step(progress);
                // The instrument itself answered: the connection goes on,
                // and the surveyor learns why the second port will not.
                if (!StartSecondLink())
                    Host().ShowConnectNotice(CString(CLoadStr(kNoSecondAnswer)), kHelpNoCommunication);
                else if (second.KeepDevice(*link))
                    Host().KeepProfile(*this);
                Step(progress);
            }
        }
    }

    if (result == 1) {
        m_linkState = kLinkUp;
        // The instrument answered on this adapter: the profile keeps it.
        if (m_link && m_profile->GetPort(0)->KeepDevice(*m_link))
            Host().KeepProfile(*this);
        Text(progress, kTextSettingUp);
        result = AfterConnect(progress);
        // A lost link asks the instrument once its port is back, with the
        // command set as this connection left it.
        if (m_link)
            m_link->SetWakeQuery(WakeQuery());
        if (result == 1 && (m_row.statusQuery.Present() || m_row.needsStatusPoll == 1 ||
                            m_row.levelRead.Present() || m_row.trackingPoll.Present()))
            StartStatusThread();
    }

    if (CProgressWnd* bar = Bar(progress))
        bar->Hide();
    if (result != 1)
        Disconnect(0);
    // The link is up: the bar follows even when no reply came while
    // connecting (an instrument that only speaks when measured).
    if (result == 1)
        if (const HWND barWindow = m_barWindow.load())
            ::PostMessage(barWindow, WM_MOVE, 0, 0);
    // Before the first measurement: a setup in force is checked against the
    // instrument that answered.
    if (result == 1)
        Host().InstrumentConnected(*this);
    // The surveyor levels the instrument before the first measurement: a
    // model that reads its tilt shows the level page, one that can only
    // prepare its level check is told to.
    if (result == 1 && m_levelPageOnConnect) {
        if (HasLevelCommand())
            Host().ShowLevelPage(*this);
        else if (HasLevelPrepare())
            SetLevelMode(3);
    }
    if (own && own->GetSafeHwnd())
        own->DestroyWindow();
    return result;
}

void T2::ReportConnectFailure(const CString& text, const wchar_t* helpPage, CWnd* progress)
{
    {
        std::lock_guard<std::mutex> lock(m_errorMutex);
        m_connectError = text;
    }
    // A cancel ends the connection without a word, and so does the look for
    // an instrument while the program starts: the surveyor sees the state
    // on the instrument bar and chooses the instrument from there.
    if (!Cancelled(progress) && Env().StartupFlag() != 1)
        Host().ShowConnectNotice(text, helpPage);
}

int T2::OpenInstrumentLink(CWnd* progress)
{
    auto fail = [this, progress](const CString& text) {
        ReportConnectFailure(text, nullptr, progress);
        return 0;
    };
    // Signals and the receive thread come first, so that the wake-up's
    // replies reach it.
    if (!m_receiveThread.joinable()) {
        m_sendMutex = ::CreateMutex(nullptr, FALSE, L"MutexForSendingData");
        m_response = ::CreateEvent(nullptr, FALSE, FALSE, nullptr);
        m_linkLost = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
        m_stopEvent = ::CreateEvent(nullptr, FALSE, FALSE, nullptr);
        m_dataReady[0] = ::CreateEvent(nullptr, FALSE, FALSE, nullptr);
        m_dataReady[1] = ::CreateEvent(nullptr, FALSE, FALSE, nullptr);
        if (!m_sendMutex || !m_response || !m_linkLost || !m_stopEvent || !m_dataReady[0] || !m_dataReady[1])
            return fail(CString(CLoadStr(kNoLink)));
        CGPSSerial* link = GetPort();
        CGPSSerial* laser = GetLaserPort();
        link->Close();
        laser->Close();
        link->SetEnvironment(m_environment);
        laser->SetEnvironment(m_environment);
        link->SetDataReadyEvent(m_dataReady[0]);
        laser->SetDataReadyEvent(m_dataReady[1]);
        m_receiveThread = std::thread([this] { ReceiveThread(); });
    }

    CGPSSerial* link = GetPort();
    if (CKVBaseApp* app = KVGetApp()) {
        link->SetTraceFile(app->GetProgramPath() + L"/TraceTS.txt");
        link->StartTrace();
    }
    PortSettings& port = *m_profile->GetPort(0);
    link->SetTerminators(m_row.terminators);
    link->SetPostWriteDelay(m_row.postWriteDelay, 1);
    link->SetInactivityPeriod(m_row.replyTimeout + 2);
    link->SetInactivityCheck(0);
    const int delay = m_row.code == kModelRanvex3D || m_row.code == 0x10002 ? 50 : 0;
    const int radio = m_profile->GetRadio().GetEffectiveConnection(GetModelCode());

    int opened = 0;
    if (port.m_port == -1) {
        Text(progress, kTextBluetooth);
        int btPort = port.m_port;
        int baud = static_cast<int>(port.m_baud);
        if (!PairBluetoothLink(*link, port, &btPort, &baud, progress))
            return fail(CString(CLoadStr(kNoBluetooth)));
        opened = link->Open(btPort, baud, port.m_dataBits, port.m_stopBits, port.m_parity, 0, 0, radio) ==
                 CGPSSerial::kOpened;
        if (!opened)
            return fail(CString(CLoadStr(kNoBluetooth)));
    } else if (port.m_port >= 1 && port.m_port <= 10) {
        // A serial port: the instrument on a cable, the adapter the profile
        // was connected to whatever number it has today.
        const int result = port.OpenSerial(*link, static_cast<int>(port.m_baud), port.m_dataBits, port.m_stopBits,
                                           port.m_parity, 0, radio);
        if (result == CGPSSerial::kDeviceAbsent)
            return fail(port.DeviceAbsentText());
        opened = result == CGPSSerial::kOpened;
        if (!opened) {
            CString text;
            text.Format(L"The instrument port COM%d: cannot be opened.", port.m_port);
            return fail(text);
        }
    } else if (port.m_port == 0 && radio == CRadio::kInternalRadio) {
        return fail(CString(CLoadStr(kNoRadio)));
    } else {
        // The instrument's own service on the local link.
        opened = link->ConnectTcp(m_instrumentPort, m_instrumentHost, 0) == 1;
        if (!opened)
            return fail(CString(CLoadStr(kNoLink)));
    }
    link->SetFrameMode(m_row.frameMode, delay);
    return 1;
}

int T2::PairBluetoothLink(CGPSSerial& link, PortSettings& port, int* btPort, int* baud, CWnd* progress)
{
    // A record that names no device asks the surveyor once; the pick is
    // kept, so the next connection goes straight to it.
    if (port.m_btAddress.IsEmpty() && (Cancelled(progress) || !Host().PickBluetoothDevice(link, port)))
        return 0;
    return link.OpenBluetooth(btPort, baud, port.m_btAddress, port.m_btPin, port.m_btParam, progress);
}

int T2::WakeInstrument(CWnd* progress, CString* error)
{
    CLinkEnvironment& env = Env();
    if (m_row.initDelay > 0)
        env.Pause(static_cast<DWORD>(m_row.initDelay) * 1000u);
    if (m_row.breakSeconds > 0) {
        m_link->SetBreak(1);
        env.Pause(static_cast<DWORD>(m_row.breakSeconds) * 1000u);
        m_link->SetBreak(0);
        env.Pause(500);
    }
    if (!PrepareRadioLink(progress)) {
        if (error && error->IsEmpty())
            *error = CLoadStr(kNoRadio);
        return 0;
    }
    const std::string identification = IdentificationRequest();
    // From here on the device hears nothing but the question of who it is
    // until it answers as the instrument.
    if (m_link && !identification.empty())
        m_link->ExpectInstrument({identification});
    const int attempts = m_row.initAttempts > 0 ? m_row.initAttempts : 1;
    // A make with a question of its own asks it before anything else.
    const std::vector<std::string> wake = m_row.init.Present() ? CommandPieces(m_row.init) : std::vector<std::string>();
    const bool own = wake.empty() || identification != wake.front();
    if (own && !identification.empty() && m_link && m_link->IsUnheard()) {
        int answered = 0;
        for (int attempt = 0; attempt < attempts && !answered; ++attempt) {
            int cancelled = 0;
            answered = SendAndWait(identification.c_str(), static_cast<int>(identification.size()), 0, 0, progress,
                                   CString(), &cancelled, 1, nullptr);
            if (cancelled || (m_linkLost && ::WaitForSingleObject(m_linkLost, 0) == WAIT_OBJECT_0))
                return 0;
            if (!answered) {
                Step(progress);
                if (Cancelled(progress))
                    return 0;
            }
        }
        if (!answered)
            return 0;
    }
    if (!m_row.init.Present())
        return AfterWake();
    int busyRepeats = 0;
    for (int attempt = 0; attempt < attempts;) {
        m_status = 0;
        m_returnCode = 0;
        int cancelled = 0;
        const int answered = SendAndWait(m_row.init.text.c_str(), m_row.init.length, m_row.separator, 0, progress,
                                         CString(), &cancelled, 1, nullptr);
        if (cancelled)
            return 0;
        // "Busy" is the instrument still starting: asked again, at most
        // three times, without counting as an attempt.
        if (m_status.load() == kStatusError && m_returnCode.load() == 13 && busyRepeats < 3) {
            ++busyRepeats;
            continue;
        }
        if (answered && !(m_status.load() == kStatusError && m_returnCode.load() == 13))
            return AfterWake();
        // A dead port will not answer the next attempt either.
        if (m_linkLost && ::WaitForSingleObject(m_linkLost, 0) == WAIT_OBJECT_0)
            return 0;
        ++attempt;
        Step(progress);
        if (Cancelled(progress))
            return 0;
    }
    return 0;
}

int T2::PrepareRadioLink(CWnd*)
{
    const UINT code = m_row.code;
    const int kind = m_profile->GetRadio().GetEffectiveConnection(GetModelCode());
    CLinkEnvironment& env = Env();
    if (code == kModelRadioRobot && kind == 7) {
        std::string first = "\x02V4";
        AppendSumChecksum(first);
        if (!SendAndWait(first.c_str(), static_cast<int>(first.size()), '\x03', 0, nullptr, CString(), nullptr, 1,
                         nullptr))
            return 0;
        char channel[16];
        std::snprintf(channel, sizeof channel, "\x02V3%02d", m_profile->GetRadio().GetChannel());
        std::string second = channel;
        AppendSumChecksum(second);
        if (!SendAndWait(second.c_str(), static_cast<int>(second.size()), '\x03', 0, nullptr, CString(), nullptr, 1,
                         nullptr))
            return 0;
        env.Pause(3000);
        return 1;
    }
    if (code == kModelRadioRobot && kind == 6) {
        // Powering the radio belongs to the handhelds that carry it inside;
        // on any other machine it is already on, and only its registers are
        // set to the profile's channel before it restarts. The module ends
        // its answers with CR alone.
        char kept[5] = {};
        m_link->GetTerminators(kept);
        m_link->SetTerminators("\r");
        const int channel = m_profile->GetRadio().GetChannel();
        char channelLine[24], subChannelLine[24];
        std::snprintf(channelLine, sizeof channelLine, "@REG02:%02XH\r\n", channel & 0xFF);
        std::snprintf(subChannelLine, sizeof subChannelLine, "@REG06:%02XH\r\n", channel >= 11 ? (channel - 10) & 0xFF : 0);
        int ok = 1;
        for (const char* line : {"@REG11:00H\r\n", "@REG18:C2H\r\n", static_cast<const char*>(channelLine),
                                 static_cast<const char*>(subChannelLine), "@RST\r\n"}) {
            ok = SendAndWait(line, static_cast<int>(std::strlen(line)), '\n', 20, nullptr, CString(), nullptr, 1,
                             nullptr);
            if (!ok)
                break;
        }
        if (ok)
            env.Pause(3000);
        m_link->SetTerminators(kept);
        return ok ? 1 : 0;
    }
    if (code == kModelVK && kind == 2) {
        const int channel = m_profile->GetRadio().GetChannel();
        char c = ' ';
        if (channel >= 0 && channel <= 9)
            c = static_cast<char>('0' + channel);
        else if (channel >= 10 && channel <= 15)
            c = static_cast<char>('A' + channel - 10);
        char line[8];
        std::snprintf(line, sizeof line, "SLC0%c", c);
        m_link->SetTerminators("K");
        SendAndWait(line, static_cast<int>(std::strlen(line)), 0, 3, nullptr, CString(), nullptr, 1, nullptr);
        m_link->SetTerminators(m_row.terminators);
        return 1;
    }
    if (code == kModelRegisterRobot) {
        if (kind == 2) {
            env.Pause(500);
            SendAndWait("+++", 3, 0, 0, nullptr, CString(), nullptr, 1, nullptr);
            env.Pause(500);
        } else {
            const char setup[] = "PV,17=2\x04PV,17=2\x04";
            SendAndWait(setup, static_cast<int>(sizeof setup - 1), '\x04', 0, nullptr, CString(), nullptr, 1,
                        nullptr);
        }
        m_link->SetTerminators("\r");
        return 1;
    }
    return 1;
}

int T2::AfterWake()
{
    // The modem of the register-command robot is set up once the instrument
    // answered; every other model and radio has nothing to do here.
    return ConfigureRadioModem();
}

int T2::AfterConnect(CWnd* progress)
{
    const UINT code = m_row.code;
    const bool confirmed = code == 0x10001 || code == 0x10040 || code == 0x10080 || code == 0x10100;
    const bool onboard = confirmed || code == 0x10010 || code == 0x10000002;
    m_onboardFeature = onboard ? 1 : 0;
    m_onboardFeatureConfirmed = confirmed ? 1 : 0;
    IdentifyInstrument(1);
    return SetUpInstrument(progress);
}

int T2::SetUpInstrument(CWnd* progress)
{
    const UINT code = m_row.code;
    // The instrument may still track from an earlier session: it tracks now
    // only where the surveyor could use it, a tracking mode on an oriented
    // station.
    SetTrackingMode(IsTrackingEdmMode(GetEdmModeIndex()) && IsStationOriented() ? 1 : 0, 1, progress);
    if (m_targets)
        if (const CTarget* target = m_targets->GetCurrentTarget(CTargetCollection::kForesight))
            SetEdmMode(target->GetEdmMode(), 1, progress);
    SendEdmSetup(1, progress);
    SetAtrMode(0, progress);
    SetLaserPointer(code == kModelRanvex3D ? 1 : 0, progress);
    SetGuideLight(0, progress);
    if (code == kModelRegisterRobot)
        ExchangeRegisterKey();
    ConfigureRobotRadio();
    SendSecondLinkStart();
    Step(progress);
    if (Cancelled(progress))
        return 0;
    RefineStartupModel();
    // The instrument's own settings are read and the kept ones written
    // back, so the driver and the instrument start from the same state.
    if (m_row.code != kNoModel && m_row.hasSettingsExchange == 1) {
        const InstrumentSettings kept = ReadInstrumentSettings(nullptr);
        Step(progress);
        if (!Cancelled(progress)) {
            ApplyInstrumentSettings(kept);
            Step(progress);
        }
    }
    return Cancelled(progress) ? 0 : 1;
}

std::vector<std::string> T2::CommandPieces(const T2Command& command) const
{
    std::vector<std::string> pieces;
    if (command.length == 0 || command.length < -1)
        return pieces;
    // As the send loop cuts them: a length beyond the bytes kept sends the
    // zero byte after them, a cut piece goes up to a zero byte in it.
    const size_t length = command.length > 0
                              ? std::min(static_cast<size_t>(command.length), command.text.size() + 1)
                              : command.text.size();
    const std::string all(command.text.c_str(), length);
    const char separator = m_row.separator;
    if (separator == 0 || length == 1 || std::count(all.begin(), all.end(), separator) <= 1) {
        pieces.push_back(all);
        return pieces;
    }
    size_t start = 0;
    for (size_t at; (at = all.find(separator, start)) != std::string::npos; start = at + 1)
        pieces.emplace_back(all.substr(start, at - start + 1).c_str());
    return pieces;
}

std::string T2::ShortModelRequest() const
{
    const IdentificationEntry* entry = FindIdentification(GetReplyFamily(m_row.code));
    return entry ? entry->request : std::string();
}

std::string T2::ShortSerialRequest() const
{
    const IdentificationEntry* entry = FindIdentification(GetReplyFamily(m_row.code));
    return entry && entry->serialRequest ? entry->serialRequest : std::string();
}

std::string T2::IdentificationRequest() const
{
    if (const std::string own = ShortModelRequest(); !own.empty())
        return own;
    if (m_row.init.Present()) {
        const std::vector<std::string> pieces = CommandPieces(m_row.init);
        if (!pieces.empty())
            return pieces.front();
    }
    return std::string();
}

int T2::ReadSerialNumber(const std::string& skip)
{
    if (!GetInfoText(1).IsEmpty() || !m_row.infoQuery.Present())
        return 1;
    // The information query piece by piece, until the serial number came:
    // what the information page would read, and no more.
    // A piece left unanswered ends it: the instrument keeps its serial
    // number to itself.
    for (const std::string& piece : CommandPieces(m_row.infoQuery)) {
        if (piece == skip)
            continue;
        const int answered = SendAndWait(piece.c_str(), static_cast<int>(piece.size()), 0, m_row.infoTimeout, nullptr,
                                         CString(), nullptr, 1, nullptr);
        if (!answered)
            return 0;
        if (!GetInfoText(1).IsEmpty())
            return 1;
    }
    return 1;
}

int T2::IdentifyInstrument(int connecting)
{
    auto ask = [this](const std::string& request, int waitSeconds) {
        return SendAndWait(request.c_str(), static_cast<int>(request.size()), 0, waitSeconds, nullptr, CString(),
                           nullptr, 1, nullptr);
    };
    // The model's identification with its set-up, as a connect sends it.
    auto identify = [this] {
        if (!m_row.identify.Present())
            return 1;
        const T2Command command = m_row.identify;
        return SendAndWait(command.text.c_str(), command.length, m_row.separator, 0, nullptr, CString(), nullptr, 1,
                           nullptr);
    };
    auto setInfo = [this](int which, const CString& text) {
        std::lock_guard<std::mutex> lock(m_dataMutex);
        m_info[which] = text;
    };
    if (connecting) {
        identify();
        ReadSerialNumber();
        std::lock_guard<std::mutex> lock(m_dataMutex);
        m_knownModel = m_info[0];
        m_knownSerial = m_info[1];
        m_identityStale = 0;
        m_lastHeardTick = Env().Now();
        return kSameInstrument;
    }
    CString model, serial;
    {
        std::lock_guard<std::mutex> lock(m_dataMutex);
        model = m_knownModel;
        serial = m_knownSerial;
    }
    // An instrument that never said who it is is told by nothing it says.
    if (model.IsEmpty() && serial.IsEmpty())
        return kSameInstrument;
    // What the instrument answers now replaces what it answered before; a
    // question left unanswered leaves that as it was. The identity is the
    // model and the serial number together: another model may carry the
    // same serial, and an instrument after one without a serial may have
    // one, so both are asked every time.
    int answered = 1;
    const std::string modelRequest = ShortModelRequest();
    const std::string serialRequest = ShortSerialRequest();
    // An instrument that keeps its serial number to itself may leave the
    // question unanswered: after one without a serial that is no serial,
    // not silence.
    auto askSerial = [&](auto&& question) {
        setInfo(1, CString());
        const int heard = question();
        return heard || serial.IsEmpty() ? 1 : 0;
    };
    if (!modelRequest.empty()) {
        setInfo(0, CString());
        answered = ask(modelRequest, 0);
        if (answered)
            answered = !serialRequest.empty() ? askSerial([&] { return ask(serialRequest, m_row.infoTimeout); })
                                              : askSerial([&] { return ReadSerialNumber(modelRequest); });
    } else {
        setInfo(0, CString());
        setInfo(1, CString());
        answered = identify();
        if (answered && GetInfoText(1).IsEmpty())
            answered = askSerial([&] { return ReadSerialNumber(); });
    }
    std::lock_guard<std::mutex> lock(m_dataMutex);
    if (!answered) {
        m_info[0] = model;
        m_info[1] = serial;
        m_identityStale = 1;
        return kNoIdentity;
    }
    m_identityStale = 0;
    if (m_info[0] == model && m_info[1] == serial)
        return kSameInstrument;
    // From now on the instrument that answered is the connected one.
    m_knownModel = m_info[0];
    m_knownSerial = m_info[1];
    m_confirmedDevice.clear();
    return kOtherInstrument;
}

int T2::IsIdentityStale() const
{
    if (m_identityStale.load())
        return 1;
    return Env().Now() - m_lastHeardTick.load() > ModelReplyMs() ? 1 : 0;
}

int T2::CheckInstrument(CWnd* progress)
{
    // A link lost is still this connection's: whatever answers on it now
    // is asked who it is like any other.
    if (!m_link || m_linkState.load() == kLinkDown || Env().InstrumentType() == kInstTypeManual)
        return 1;
    CString serial;
    {
        std::lock_guard<std::mutex> lock(m_dataMutex);
        serial = m_knownSerial;
    }
    // Where the link cannot tell this instrument from another of its model
    // (no serial number, or a port another adapter may have), the one short
    // question is asked before every measurement.
    const bool unsure = serial.IsEmpty() || !IsPortStable();
    const bool shortQuestion = !ShortModelRequest().empty();
    if (!IsIdentityStale() && !(unsure && shortQuestion))
        return 1;
    switch (IdentifyInstrument(0)) {
    case kSameInstrument:
        return 1;
    case kNoIdentity:
        SetLastError(kStatusNoAnswer, 0);
        return 0;
    default:
        break;
    }
    // From now on this instrument is the one connected: it gets what a
    // connect sends it (its EDM mode, prism constant and the rest of the
    // set-up), or it would measure with what the other one was left at.
    SetUpInstrument(progress);
    // The measuring window holds the other windows: it lets go before the
    // host may ask.
    if (CProgressWnd* bar = Bar(progress); bar && bar->GetSafeHwnd())
        bar->Hide();
    // Told (the setup in force asked about): nothing more to say.
    SetLastError(Host().InstrumentChanged(*this) ? kStatusTold : kStatusOtherInstrument, 0);
    return 0;
}

DWORD T2::ModelReplyMs() const
{
    return static_cast<DWORD>(m_row.replyTimeout > 0 ? m_row.replyTimeout : 1) * 1000u;
}

void T2::NoteHeard()
{
    const unsigned long long now = Env().Now();
    const unsigned long long before = m_lastHeardTick.exchange(now);
    if (now - before > ModelReplyMs())
        m_identityStale = 1;
}

int T2::IsPortStable() const
{
    // The instrument's own service on this machine is the one instrument.
    const PortSettings* port = m_profile ? m_profile->GetPort(0) : nullptr;
    if (!port || !(port->m_port >= 1 && port->m_port <= 10))
        return 1;
    return port->HasStableDevice();
}

int T2::IsIdentityCertain() const
{
    return !GetInfoText(1).IsEmpty() || IsPortStable() ? 1 : 0;
}

int T2::NeedsConfirmation() const
{
    // Typed observations come from no instrument to confirm; a link lost,
    // or on its way back, is still the connection's.
    if (!m_link || m_linkState.load() == kLinkDown || Env().InstrumentType() == kInstTypeManual)
        return 0;
    // A link lost and back may have come back from another instrument of the
    // model, which nothing it answers tells apart without a serial number.
    if (m_losses.load() != m_lossesConfirmed.load() && GetInfoText(1).IsEmpty())
        return 1;
    if (IsIdentityCertain())
        return 0;
    const std::string device = m_link->GetDevicePath();
    return !device.empty() && device == m_confirmedDevice ? 0 : 1;
}

int T2::ConfirmInstrument()
{
    if (!NeedsConfirmation())
        return 1;
    // An answer confirms the instrument as it stood when it was asked: a
    // link lost while the question was up is asked about again, and one
    // still lost has no instrument to confirm yet, so whatever takes it up
    // is asked about at the next measurement.
    for (;;) {
        const unsigned losses = m_losses.load();
        const bool afterLoss = losses != m_lossesConfirmed.load();
        const CString model = GetInfoText(0);
        const CString port = m_link->DescribePort();
        CString question;
        if (model.IsEmpty())
            question.Format(CString(CLoadStr(afterLoss ? kConfirmAfterLoss : kConfirmInstrument)), port.GetString());
        else
            question.Format(CString(CLoadStr(afterLoss ? kConfirmAfterLossModel : kConfirmInstrumentModel)),
                            port.GetString(), model.GetString());
        if (!Host().ConfirmInstrument(*this, question))
            return 0;
        m_confirmedDevice = m_link->GetDevicePath();
        if (IsLinkLost())
            return 1;
        m_lossesConfirmed = losses;
        if (m_losses.load() == losses || !NeedsConfirmation())
            return 1;
    }
}

int T2::ExchangeRegisterKey()
{
    // The instrument's answer to its register 127 follows a rule of its
    // protocol that this driver does not know, so the exchange is never
    // sent: the connection goes on as one the instrument did not answer,
    // without the streaming command set and without tilt readings.
    m_row.levelRead.Disable();
    return 0;
}

void T2::RefineStartupModel()
{
    // Start-up connects every robot of the family as the generic one; the
    // name it reported tells the kinds with commands of their own apart.
    if (Env().StartupFlag() != 1 || m_row.code != kModelStartupRobot)
        return;
    const CString name = GetInfoText(0);
    if (name.Find(L"KR50") >= 0)
        SelectModel(kModelKR50, 0);
    else if (name.Find(L"YCS") >= 0)
        SelectModel(kModelYCS, 0);
}

int T2::StartSecondLink()
{
    const T2Command init = m_row.secondPortInit;
    if (!init.Present() || !m_laserLink || !m_laserLink->IsOpen())
        return 1;
    CLinkEnvironment& env = Env();
    if (m_row.secondPortInitDelay > 0)
        env.Pause(static_cast<DWORD>(m_row.secondPortInitDelay) * 1000u);
    if (m_row.secondPortBreakSeconds > 0) {
        m_laserLink->SetBreak(1);
        env.Pause(static_cast<DWORD>(m_row.secondPortBreakSeconds) * 1000u);
        m_laserLink->SetBreak(0);
        env.Pause(500);
    }
    const int attempts = m_row.secondPortInitAttempts > 0 ? m_row.secondPortInitAttempts : 1;
    for (int i = 0; i < attempts; ++i)
        if (SendAndWaitLaser(init.text.c_str(), init.length, m_row.separator, 0, nullptr, CString(), nullptr, 1,
                             nullptr))
            return 1;
    return 0;
}

int T2::SendSecondLinkStart()
{
    const T2Command identify = m_row.secondPortIdentify;
    if (!identify.Present() || !m_laserLink || !m_laserLink->IsOpen())
        return 0;
    return SendAndWaitLaser(identify.text.c_str(), identify.length, m_row.separator, 0, nullptr, CString(), nullptr,
                            1, nullptr);
}

void T2::SendDisconnectCommands()
{
    const T2Command first = m_row.disconnectCommand;
    if (first.Present() && m_link && m_link->IsOpen())
        SendAndWait(first.text.c_str(), first.length, m_row.separator, 0, nullptr, CString(), nullptr, 1, nullptr);
    const T2Command second = m_row.secondPortDisconnect;
    if (second.Present() && m_laserLink && m_laserLink->IsOpen())
        SendAndWaitLaser(second.text.c_str(), second.length, m_row.separator, 0, nullptr, CString(), nullptr, 1,
                         nullptr);
}

void T2::StartStatusThread()
{
    if (m_statusThread.joinable())
        return;
    m_statusStopEvent = ::CreateEvent(nullptr, FALSE, FALSE, nullptr);
    if (!m_statusStopEvent)
        return;
    m_statusThread = std::thread([this] { StatusThread(); });
    if (m_row.code != 0x40020 && m_row.statusQuery.Present() && m_link)
        m_link->SetInactivityCheck(1);
}

void T2::Disconnect(int silent)
{
    if (const HWND bar = m_barWindow.load())
        ::PostMessage(bar, WM_MOVE, 0, 0);
    if (IsConnected())
        SendDisconnectCommands();
    // Stopping the threads can take seconds (an exchange of the status
    // thread ends first): the surveyor sees the program at work.
    const bool cursor = silent == 0;
    if (cursor)
        Host().WaitCursor(1);
    StopThreads();
    if (cursor)
        Host().WaitCursor(0);
}

void T2::StopThreads()
{
    // The status thread ends between two exchanges: the command mutex is
    // taken first (bounded), but the thread is stopped and joined whether
    // or not it was obtained; its own waits are bounded.
    if (m_statusThread.joinable()) {
        const DWORD r = m_sendMutex ? ::WaitForSingleObject(m_sendMutex, kStatusStopMutexMs) : WAIT_FAILED;
        const bool held = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED_0;
        ::SetEvent(m_statusStopEvent);
        // A command of the thread still waiting ends at once.
        if (m_linkLost)
            ::SetEvent(m_linkLost);
        m_statusThread.join();
        if (held)
            ::ReleaseMutex(m_sendMutex);
    }
    if (m_radioCap)
        m_radioCap->Close();
    if (m_radioExtension)
        m_radioExtension->Close();
    // Closing the links joins their readers; the receive thread, which reads
    // their frames, ends after them.
    if (m_link) {
        m_link->Close();
        m_link->CloseBluetooth();
    }
    if (m_laserLink) {
        m_laserLink->Close();
        m_laserLink->CloseBluetooth();
    }
    if (m_receiveThread.joinable()) {
        ::SetEvent(m_stopEvent);
        m_receiveThread.join();
    }
    CloseHandleOnce(m_statusStopEvent);
    CloseHandleOnce(m_stopEvent);
    CloseHandleOnce(m_dataReady[0]);
    CloseHandleOnce(m_dataReady[1]);
    CloseHandleOnce(m_response);
    CloseHandleOnce(m_linkLost);
    CloseHandleOnce(m_sendMutex);
    if (m_link)
        m_link->SetDataReadyEvent(nullptr);
    if (m_laserLink)
        m_laserLink->SetDataReadyEvent(nullptr);
    m_linkState = kLinkDown;
    m_locked = 0;
    SetLastCommand(std::string());
}

int T2::SetupLink(CWnd* progress, CString* error)
{
    if (CProgressWnd* bar = Bar(progress))
        bar->StepIt();
    const int answered = Connect(progress);
    if (CProgressWnd* bar = Bar(progress))
        bar->StepIt();
    if (!answered && error)
        *error = GetConnectError();
    return answered ? 1 : 0;
}
