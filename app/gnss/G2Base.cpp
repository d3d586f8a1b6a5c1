#include "app/gnss/G2Base.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "app/core/KestrovaApp.h"
#include "app/core/SettingsXML.h"
#include "app/core/SurveyUtility.h"
#include "app/gnss/G2.h"
#include "app/gnss/G2EventFd.h"
#include "app/gnss/GPSConfig.h"
#include "app/gnss/InstrumentSendLock.h"
#include "app/mainframe/MainFrame.h"
#include "app/rawdata/TDSRaw.h"
#include "app/totalstation/GPSSerial.h"
#include "app/totalstation/LinkEnvironment.h"
#include "app/tsui/T2DialogBar.h"
#include "core/msgbox.h"
#include "core/sync.h"

// An auto-reset signal whose waits run on the driver's clock: an eventfd the
// environment's poll watches, so that a test's clock decides every time-out.
class G2Base::Signal : public G2EventFd {
public:
    // true when this signal came (and is consumed) within ms; false at the
    // deadline or as soon as `also` is set.
    bool Wait(CLinkEnvironment& env, ULONGLONG ms, const Signal* also)
    {
        if (m_fd < 0)
            return false;
        const ULONGLONG deadline = ms == CLinkEnvironment::kNever ? ms : env.Now() + ms;
        for (;;) {
            pollfd fds[2] = {{m_fd, POLLIN, 0}, {also ? also->m_fd : -1, POLLIN, 0}};
            const int r = env.PollUntil(fds, also ? 2 : 1, deadline);
            if (r <= 0)
                return false;
            if (fds[0].revents & POLLIN) {
                std::uint64_t value = 0;
                if (::read(m_fd, &value, sizeof value) == static_cast<ssize_t>(sizeof value))
                    return true;
                continue;  // taken by another waiter
            }
            if (also && (fds[1].revents & POLLIN))
                return false;
        }
    }
};

// ---------------------------------------------------------------------------
// The running program.

namespace {

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(KVGetApp()); }

}  // namespace

void G2BaseHost::BeginWait()
{
    if (CKestrovaApp* app = App())
        app->BeginWaitDlg();
}

int G2BaseHost::RunWait(const CString& title, const CString& text)
{
    CKestrovaApp* app = App();
    return app ? app->RunWaitDlg(title, text) : 0;
}

void G2BaseHost::UpdateWaitText(const CString& text)
{
    if (CKestrovaApp* app = App())
        app->UpdateWaitText(text);
}

void G2BaseHost::SetWaitError(const CString& text)
{
    if (CKestrovaApp* app = App())
        app->SetWaitError(text);
}

void G2BaseHost::SetWaitWarning(const CString& text)
{
    if (CKestrovaApp* app = App())
        app->SetWaitWarning(text);
}

void G2BaseHost::EndWait(const CString& error)
{
    if (CKestrovaApp* app = App())
        app->EndWaitDlg(error);
}

void G2BaseHost::SaveSettings()
{
    CKestrovaApp* app = App();
    if (CSettingsXML* store = app ? app->GetSettingsXML() : nullptr)
        store->Save();
}

void G2BaseHost::WriteRawNote(const CString& text)
{
    CKestrovaApp* app = App();
    if (CTDSRaw* raw = app ? app->GetRawFile() : nullptr)
        raw->WriteNote(text);
}

void G2BaseHost::NotifyBar()
{
    CKestrovaApp* app = App();
    CMainFrame* frame = app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr;
    CT2DialogBar* bar = frame ? frame->GetT2DialogBar() : nullptr;
    if (bar && bar->GetSafeHwnd())
        ::PostMessage(bar->GetSafeHwnd(), 3, 0, 0);
}

CString G2BaseHost::ProgramFolder()
{
    CKestrovaApp* app = App();
    return app ? app->GetProgramPath() : CString();
}

UINT G2BaseHost::InstrumentType()
{
    CKestrovaApp* app = App();
    return app ? app->GetInstType() : 0;
}

int G2BaseHost::SkipModemSetting()
{
    CKestrovaApp* app = App();
    G2* g2 = app ? app->GetG2() : nullptr;
    return g2 ? g2->m_bSkipModemSetting : 0;
}

int G2BaseHost::ModemPortFlag()
{
    CKestrovaApp* app = App();
    CSurveyUtility* utility = app ? app->GetSurveyUtility() : nullptr;
    return utility ? utility->GetModemPortFlag() : 1;
}

void G2BaseHost::Beep(UINT type) { ::MessageBeep(type); }

G2BaseHost& G2BaseHost::System()
{
    static G2BaseHost host;
    return host;
}

void G2BaseDelete::operator()(G2Base* driver) const
{
    if (!driver)
        return;
    driver->Shutdown();
    delete driver;
}

// ---------------------------------------------------------------------------
// Life.

G2Base::G2Base(CGPSConfig* profiles) : m_port(std::make_unique<CGPSSerial>())
{
    if (profiles) {
        m_profile = &profiles->GetActiveProfile();
        m_modelCode = static_cast<int>(profiles->GetModel().code);
    }
    m_published.Clear();
    m_work.Clear();
    m_internet.SetOwner(this);
    m_response = std::make_unique<Signal>();
    m_shutdown = std::make_unique<Signal>();
    CreateEvents();
}

G2Base::~G2Base()
{
    Shutdown();
    if (m_sendMutex)
        ::CloseHandle(m_sendMutex);
    if (m_monitorStop)
        ::CloseHandle(m_monitorStop);
    if (m_dataReady)
        ::CloseHandle(m_dataReady);
}

void G2Base::CreateEvents()
{
    m_dataReady = ::CreateEvent(nullptr, FALSE, FALSE, nullptr);
    m_sendMutex = OpenInstrumentSendMutex();
    m_monitorStop = ::CreateEvent(nullptr, FALSE, FALSE, nullptr);
    m_port->SetDataReadyEvent(m_dataReady);
}

CGPSSerial& G2Base::Link() const
{
    // The monitor thread itself comes here from its parsers: it finds the
    // flag set and takes no lock, so Shutdown may join it under the lock.
    if (!m_monitorStarted.load(std::memory_order_acquire))
        StartMonitorThread();
    return *m_port;
}

void G2Base::WriteTrace(const char* bytes, int length, int kind) const { m_port->WriteTrace(bytes, length, kind); }

void G2Base::StartMonitorThread() const
{
    // A frame the port signalled before the thread ran stays signalled (an
    // auto-reset event), so the thread reads it as soon as it starts.
    std::lock_guard<std::mutex> lock(m_monitorMutex);
    if (m_monitorStarted.load() || m_monitorStopped.load() || !m_dataReady || !m_monitorStop)
        return;
    // Set before the thread runs: its own first use of the link must not
    // wait for this lock, which Shutdown holds while it joins the thread.
    m_monitorStarted.store(true, std::memory_order_release);
    G2Base* self = const_cast<G2Base*>(this);
    m_monitor = std::thread([self] { self->MonitorThread(); });
}

void G2Base::Shutdown()
{
    m_shutdown->Set();
    // The correction worker forwards into this driver: it ends first.
    m_internet.Stop();
    StopPeriodicThread();
    m_port->SetInactivityCheck(0);
    m_port->Close();
    m_port->CloseAuxSocket();
    m_port->CloseBluetooth();
    StopMonitorThread();
    m_connected.store(0);
}

void G2Base::StopMonitorThread()
{
    std::lock_guard<std::mutex> lock(m_monitorMutex);
    m_monitorStopped.store(true);
    if (!m_monitor.joinable())
        return;
    ::SetEvent(m_monitorStop);
    m_monitor.join();
}

void G2Base::SetEnvironment(CLinkEnvironment* environment)
{
    m_environment = environment;
    m_port->SetEnvironment(environment);
}

CLinkEnvironment& G2Base::Env() const { return m_environment ? *m_environment : CLinkEnvironment::System(); }

G2BaseHost& G2Base::Host() const { return m_host ? *m_host : G2BaseHost::System(); }

void G2Base::SetPort(std::unique_ptr<CGPSSerial> port)
{
    if (!port)
        return;
    m_port->Close();
    m_port = std::move(port);
    m_port->SetEnvironment(m_environment);
    m_port->SetDataReadyEvent(m_dataReady);
    // A link put in place is one about to be used.
    StartMonitorThread();
}

void G2Base::Sleep(DWORD milliseconds) { Env().Pause(milliseconds); }

std::string G2Base::PendingCommand() const
{
    std::lock_guard<std::mutex> lock(m_commandMutex);
    return std::string(m_command, static_cast<size_t>(m_command[0] ? m_commandLength : 0));
}

// ---------------------------------------------------------------------------
// Monitor thread.

void G2Base::MonitorThread()
{
    const HANDLE waits[2] = {m_dataReady, m_monitorStop};
    char frame[CGPSSerial::kFrameSize + 1];
    for (;;) {
        const DWORD r = ::WaitForMultipleObjects(2, waits, FALSE, INFINITE);
        if (r != WAIT_OBJECT_0)
            return;
        int length = 0;
        if (!m_port->ReadFrame(frame, &length) || length <= 0)
            continue;
        HandleFrame(frame, length);
    }
}

void G2Base::HandleFrame(const char* frame, int length)
{
    static constexpr char kInactive[] = "COM_INACTIVE";
    static constexpr char kDead[] = "COM_DEAD";
    // Silence, a port that died or a replay at its end: the receiver is gone
    // until its next data.
    const bool inactive =
        length >= static_cast<int>(sizeof kInactive - 1) && std::memcmp(frame, kInactive, sizeof kInactive - 1) == 0;
    const bool dead = length == static_cast<int>(sizeof kDead - 1) && std::memcmp(frame, kDead, sizeof kDead - 1) == 0;
    if (inactive || dead) {
        if (m_linkAlive.load() == 1) {
            m_linkAlive.store(0);
            m_linkLosses.fetch_add(1);
            m_sawLinkLost = true;
            Host().NotifyBar();
            // The windows showing the receiver's figures hear of it as they
            // hear of an epoch, so none of them keeps the last one as live.
            if (m_newDataHook) {
                G2Data gone;
                gone.ForgetReceiverEpochs();
                m_newDataHook(gone);
            }
        }
        return;
    }
    if (m_linkAlive.load() == 0 && m_sawLinkLost) {
        m_linkAlive.store(1);
        // The device taken up again may be another receiver.
        ClearFigures();
        Host().NotifyBar();
    }
    std::lock_guard<std::recursive_mutex> work(m_workMutex);
    if (m_forgetEpoch.exchange(false))
        ForgetEpoch();
    // Taken before the parser reads the pending command, so a frame judged
    // against a command that has since been replaced completes nothing.
    std::uint64_t exchange = 0;
    {
        std::lock_guard<std::mutex> lock(m_replyMutex);
        exchange = m_exchange;
    }
    m_parseStatus = 2;
    const int mode = m_parseMode.load();
    int complete = 0;
    switch (mode) {
    case 1:
        complete = ParseRadioReply(frame, length);
        break;
    case 2:
        complete = ParseModemPacketReply(frame, length);
        break;
    case 3:
        complete = ParseModemTextReply(frame, length);
        break;
    default:
        complete = ParseMessage(frame, length, m_parseStatus);
        break;
    }
    if (complete == 1) {
        CompleteReply(m_parseStatus, exchange);
        if (mode < 1 || mode > 3)
            Host().NotifyBar();
    }
}

void G2Base::CompleteReply(int status, std::uint64_t exchange)
{
    // The status and the signal go together under the lock: a completion
    // landing between the next exchange's reset and its write would
    // otherwise wake that exchange with the reset status.
    std::lock_guard<std::mutex> lock(m_replyMutex);
    if (exchange != m_exchange)
        return;
    m_replyStatus = status;
    m_response->Set();
}

// ---------------------------------------------------------------------------
// Command exchange.

int G2Base::SendAndWait(const char* command, int length, int timeoutSeconds)
{
    if (!command)
        return 0;
    if (length == 0)
        length = static_cast<int>(strnlen(command, kCommandSize + 1));
    if (length <= 0 || length > kCommandSize)
        return 0;
    CGPSSerial& port = Link();
    const int check = port.GetInactivityCheck();
    const bool switched = check && timeoutSeconds > port.GetInactivityPeriod();
    if (switched)
        port.SetInactivityCheck(0);
    // The answer is cleared before the command is made pending: a reply
    // parsed as soon as the command shows must not be wiped by the reset.
    {
        std::lock_guard<std::mutex> lock(m_replyMutex);
        ++m_exchange;
        m_response->Reset();
        m_replyStatus = 2;
    }
    {
        std::lock_guard<std::mutex> lock(m_commandMutex);
        std::memset(m_command, 0, sizeof m_command);
        std::memcpy(m_command, command, static_cast<size_t>(length));
        m_commandLength = length;
    }
    port.Write(command, length);
    const ULONGLONG ms = static_cast<ULONGLONG>(std::clamp(timeoutSeconds, 0, 24 * 3600)) * 1000u;
    const bool got = m_response->Wait(Env(), ms, m_shutdown.get());
    {
        // A late reply must not complete a later exchange.
        std::lock_guard<std::mutex> lock(m_commandMutex);
        m_command[0] = 0;
    }
    if (switched)
        port.SetInactivityCheck(check);
    return got ? 1 : 0;
}

int G2Base::SendCommand(const char* command, int length, int timeoutSeconds, int tries, int pauseMs)
{
    if (!command)
        return 2;
    if ((length == 0 ? static_cast<int>(strnlen(command, kCommandSize + 1)) : length) > kCommandSize)
        return 2;
    if (timeoutSeconds == -1)
        timeoutSeconds = m_replyTimeout;
    CInstrumentSendLock lock(m_sendMutex, kSendLockWaitMs);
    if (!lock.Held())
        return 2;
    int result = 2;
    for (int attempt = 1; attempt <= tries; ++attempt) {
        if (SendAndWait(command, length, timeoutSeconds)) {
            std::lock_guard<std::mutex> reply(m_replyMutex);
            result = m_replyStatus;
        }
        if (result == 0 || m_shutdown->IsSet())
            break;
        if (attempt < tries)
            Sleep(static_cast<DWORD>(std::max(pauseMs, 0)));
    }
    return result;
}

int G2Base::WriteLocked(const char* bytes, int length)
{
    if (!bytes)
        return 0;
    if (length == 0)
        length = static_cast<int>(strnlen(bytes, kCommandSize + 1));
    if (length <= 0)
        return 0;
    CInstrumentSendLock lock(m_sendMutex, kSendLockWaitMs);
    if (!lock.Held())
        return 0;
    return Link().Write(bytes, length) ? length : 0;
}

// ---------------------------------------------------------------------------
// Snapshot.

void G2Base::PublishData(int notify)
{
    // The working record's lock first, always: the monitor thread holds it
    // while it parses.
    std::lock_guard<std::recursive_mutex> work(m_workMutex);
    if (notify == 0 && m_publishHeld.load())
        return;
    {
        std::unique_lock<std::timed_mutex> lock(m_dataMutex, std::chrono::milliseconds(kDataLockWaitMs));
        if (!lock)
            return;
        // An epoch older than the one shown (a receiver that sends them out
        // of order, or again) is never shown after it: what is shown is the
        // newest position the receiver gave. A jump back beyond that window
        // is a clock set anew, which is followed.
        const double shown = m_published.position.time, epoch = m_work.position.time;
        constexpr double kLateWindowDays = 600.0 / 86400.0;
        if (epoch > G2DataStatistics::kGpsEpoch && shown > epoch && shown - epoch < kLateWindowDays)
            return;
        m_published.Assign(m_work);
        m_published.publication = ++m_publications;
    }
    if (notify == 1 && m_newDataHook)
        m_newDataHook(m_work);
}

void G2Base::ClearFigures()
{
    // The working record's lock first, as PublishData takes them.
    std::lock_guard<std::recursive_mutex> work(m_workMutex);
    m_work.ResetSolution();
    G2DataPosGeod& p = m_work.position.position;
    p.sdNorth = p.sdEast = p.sdHeight = 0.0;
    m_work.position.precisionReported = 0;
    m_work.satellites.RemoveAll();
    m_work.correction.age = -1.0;
    m_satelliteList.RemoveAll();
    m_gsvGroups.clear();
    m_usedSatellites.clear();
    m_usedClosed = true;
    m_gsaSeen.store(false);
    m_forgetEpoch.store(true);
    // Shown empty at once, whatever the hold of a half-gathered epoch.
    std::unique_lock<std::timed_mutex> lock(m_dataMutex, std::chrono::milliseconds(kDataLockWaitMs));
    if (lock) {
        m_published.Assign(m_work);
        m_published.publication = ++m_publications;
    }
}

int G2Base::GetData(G2Data& out)
{
    std::unique_lock<std::timed_mutex> lock(m_dataMutex, std::chrono::milliseconds(kDataLockWaitMs));
    if (!lock)
        return 0;
    out.Assign(m_published);
    return 1;
}

// ---------------------------------------------------------------------------
// Periodic commands.

int G2Base::SetPeriodicCommands(const char* const commands[kPeriodicSlots], const int lengths[kPeriodicSlots])
{
    if (!StopPeriodicThread())
        return 0;
    std::memset(m_periodicCommands, 0, sizeof m_periodicCommands);
    for (int i = 0; i < kPeriodicSlots; ++i) {
        m_periodicLengths[i] = 0;
        if (!commands || !lengths || !commands[i])
            continue;
        const int length = lengths[i] == 0 ? static_cast<int>(strnlen(commands[i], kCommandSize + 1)) : lengths[i];
        if (length <= 0 || length > kCommandSize)
            continue;
        std::memcpy(m_periodicCommands[i], commands[i], static_cast<size_t>(length));
        m_periodicLengths[i] = length;
    }
    return 1;
}

int G2Base::StartPeriodicThread(int intervalMs, int replyTimeoutSeconds)
{
    if (!StopPeriodicThread())
        return 0;
    // A tight loop of commands would starve the receiver and the link.
    m_periodicInterval = std::max(intervalMs, 50);
    m_periodicTimeout = replyTimeoutSeconds == -1 ? 2 : replyTimeoutSeconds;
    m_periodicStop = std::make_unique<Signal>();
    m_periodic = std::thread([this] { PeriodicThread(); });
    return 1;
}

int G2Base::StopPeriodicThread()
{
    if (m_periodic.joinable()) {
        m_periodicStop->Set();
        m_periodic.join();
    }
    m_periodicStop.reset();
    return 1;
}

void G2Base::PeriodicThread()
{
    for (;;) {
        if (m_periodicStop->Wait(Env(), static_cast<ULONGLONG>(m_periodicInterval), m_shutdown.get()))
            return;
        if (m_shutdown->IsSet())
            return;
        for (int i = 0; i < kPeriodicSlots; ++i) {
            if (m_periodicLengths[i] > 0)
                SendCommand(m_periodicCommands[i], m_periodicLengths[i], m_periodicTimeout, 1, 1000);
            if (m_periodicStop->IsSet() || m_shutdown->IsSet())
                return;
        }
    }
}

// ---------------------------------------------------------------------------
// Raw-data logging on the receiver.

namespace {

std::string Narrow(const CString& text)
{
    std::string out(static_cast<size_t>(text.GetLength()) + 1, '\0');
    CSurveyUtility::ToAnsi(text, out.data(), static_cast<int>(out.size()));
    out.resize(std::strlen(out.c_str()));
    return out;
}

CString Wide(const std::string& text)
{
    CString out;
    CSurveyUtility::FromAnsi(text.c_str(), out, 0);
    return out;
}

}  // namespace

int G2Base::StartRawLogging(const CString& fileName, int rateCode, int format)
{
    const std::string name = Narrow(fileName);
    const int result = StartLogging(name.c_str(), rateCode, format);
    if (result == 1) {
        m_logFileState = 2;
        m_logFileName = Wide(name);
        CString note;
        note.Format(L"GNSS Raw Data Logging Started: File=%s,Rate=%dmSec", static_cast<const wchar_t*>(m_logFileName),
                    RateToMilliseconds(rateCode));
        Host().WriteRawNote(note);
    } else {
        m_logFileState = 1;
        m_logFileName.Empty();
    }
    return result;
}

int G2Base::StopRawLogging(const CString& fileName)
{
    CString note;
    note.Format(L"GNSS Raw Data Logging Stopped: File=%s", static_cast<const wchar_t*>(fileName));
    Host().WriteRawNote(note);
    m_logFileState = 1;
    m_logFileName.Empty();
    return StopLogging();
}

int G2Base::HasLogFile()
{
    if (m_logFileState == 0) {
        CString name;
        if (GetCurrentLogFile(name) == 1 && !name.IsEmpty()) {
            m_logFileName = name;
            m_logFileState = 2;
        } else {
            m_logFileName.Empty();
            m_logFileState = 1;
        }
    }
    return m_logFileState == 2 ? 1 : 0;
}

CString G2Base::GetLogFileName()
{
    HasLogFile();
    return m_logFileName;
}

int G2Base::MarkOccupation(int kind, const CString& first, const CString& second)
{
    const std::string a = Narrow(first), b = Narrow(second);
    return SendOccupationEvent(kind, a.c_str(), b.c_str());
}

// ---------------------------------------------------------------------------
// Other services.

void G2Base::SetProfileMountpoint(const char* mountpoint, int format, int uploadPosition)
{
    if (!m_profile)
        return;
    SetChars(m_profile->NTRIP.CasterMountpoint, mountpoint ? mountpoint : "");
    m_profile->NTRIP.CasterFormat = format;
    m_profile->Correction.Message = format;
    m_profile->NTRIP.CasterNMEA = uploadPosition;
    Host().SaveSettings();
}

int G2Base::HasConstellations(int mask) const
{
    if (mask == 0)
        return m_reportedConstellations == 0 ? 1 : 0;
    return (m_reportedConstellations & mask) == mask ? 1 : 0;
}

void G2Base::CorrectionLinkValues(int out[7]) const
{
    // The correction link: port (first, -1 for none), baud, data bits, stop
    // bits, parity, flow control and a seventh value the profile keeps 0.
    int values[7] = {-1, 0, 0, 0, 0, 0, 0};
    if (m_profile) {
        const PortSettings& p = m_profile->Correction.Port;
        values[0] = p.m_port;
        values[1] = static_cast<int>(p.m_baud);
        values[2] = p.m_dataBits;
        values[3] = p.m_stopBits;
        values[4] = p.m_parity;
        values[5] = p.m_flowControl;
    }
    for (int i = 0; i < 6; ++i)
        out[i] = values[i + 1];
    out[6] = values[0];
}

int G2Base::SetConstellationsMask(int mask)
{
    const int before = m_selectedConstellations;
    m_selectedConstellations = mask;
    if (SetConstellations() == 1) {
        m_selectedConstellations = mask;
        return 1;
    }
    m_selectedConstellations = before;
    return 0;
}

int G2Base::DeleteLogFileAt(const char* name, int index)
{
    if (name && std::string(name) == "*" && index == -1)
        return DeleteLogFiles();
    return 0;
}
