// The driver's one command path and its two threads: send-and-wait with its
// retries under the program-wide command mutex, the send loop that writes a
// command piece by piece and waits for each reply, the receive thread that
// hands every frame to the model's reply parser and wakes the sender, and the
// status thread that polls the instrument while it is connected.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "app/totalstation/GPSSerial.h"
#include "app/totalstation/LinkEnvironment.h"
#include "app/totalstation/T2.h"
#include "core/sync.h"
#include "core/timeapi.h"
#include "framework/CWnd.h"
#include "framework/winuser.h"
#include "kits/CProgressWnd.h"
#include "ui/CLoadStr.h"

namespace {

constexpr DWORD kMutexWaitMs = 2000;
constexpr unsigned kWaitingText = 27613;
constexpr DWORD kStatusPeriodMs = 500;

// The reply families by model code.
struct FamilyEntry {
    UINT code;
    T2::ReplyFamily family;
};
using F = T2::ReplyFamily;
constexpr FamilyEntry kFamilies[] = {
    {0x10001, F::Tessel},     {0x10008, F::Tessel},     {0x10010, F::Tessel},     {0x10020, F::Tessel},
    {0x10040, F::Tessel},     {0x10080, F::Tessel},     {0x10100, F::Tessel},     {0x10000001, F::Tessel},
    {0x10000002, F::Tessel},  {0x10002, F::Zqi},        {0x20000001, F::Zqi},     {0x10004, F::Zqi8},
    {0x10000004, F::Path},    {0x40002, F::E},          {0x40008, F::E},          {0x40010, F::E},
    {0x20010, F::E},          {0x20020, F::E},          {0x4000004, F::E},        {0x40000001, F::E},
    {0x80000001, F::E},       {0x40001, F::Star},       {0x40020, F::Star},       {0x4000001, F::Slash},
    {0x4000008, F::Slash},    {0x40000002, F::Slash},   {0x40004, F::Triple},     {0x1000001, F::Triple},
    {0x200001, F::Label},     {0x200002, F::Label},     {0x200004, F::Label},     {0x200008, F::Label},
    {0x80001, F::LabelRobot}, {0x80002, F::LabelBasic}, {0x20001, F::FramedRobot}, {0x20008, F::FramedRobot},
    {0x20002, F::Framed},     {0x20004, F::Framed},     {0x4000002, F::Framed},   {0x8000001, F::Framed},
    {0x2000001, F::FramedInfo}, {0x400001, F::Ct},      {0x400002, F::Ct},        {0x800001, F::K},
    {0x800002, F::K},         {0x20000002, F::Ranvex},  {0x1000002, F::Hv},       {0x1000003, F::HvId},
    {0x100001, F::Tagged},    {0x100002, F::Tagged},    {0x80010001, F::Tagged},
};

// Holds "MutexForSendingData" for one exchange.
class SendLock {
public:
    explicit SendLock(HANDLE mutex) : m_mutex(mutex)
    {
        const DWORD r = mutex ? ::WaitForSingleObject(mutex, kMutexWaitMs) : WAIT_FAILED;
        m_held = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED_0;
    }
    ~SendLock()
    {
        if (m_held)
            ::ReleaseMutex(m_mutex);
    }
    SendLock(const SendLock&) = delete;
    SendLock& operator=(const SendLock&) = delete;
    bool Held() const { return m_held; }

private:
    HANDLE m_mutex;
    bool m_held = false;
};

}  // namespace

T2::ReplyFamily T2::GetReplyFamily(UINT code)
{
    for (const FamilyEntry& e : kFamilies)
        if (e.code == code)
            return e.family;
    return ReplyFamily::None;
}

namespace {
// Whether the last SendAndWait of this thread heard something it could not
// read as its answer.
thread_local bool t_lastReplyUnread = false;
// The question a frame is weighed against while the receive thread checks
// it as the answer to the lost link's wake query; the parsers read it as
// the awaited piece, without touching the piece a sender awaits.
thread_local const std::string* t_weighedAgainst = nullptr;
}  // namespace

std::string T2::GetLastCommand() const
{
    if (t_weighedAgainst)
        return *t_weighedAgainst;
    std::lock_guard<std::mutex> lock(m_commandMutex);
    return m_lastCommand;
}

void T2::SetLastCommand(const std::string& piece)
{
    std::lock_guard<std::mutex> lock(m_commandMutex);
    m_lastCommand = piece;
}

DWORD T2::GetReplyTimeout() const { return WaitMilliseconds(0); }

int T2::WasReplyUnreadable() const { return t_lastReplyUnread ? 1 : 0; }

DWORD T2::WaitMilliseconds(int waitSeconds) const
{
    if (m_replyTimeoutOverride)
        return m_replyTimeoutOverride;
    const int seconds = waitSeconds > 0 ? waitSeconds : m_row.replyTimeout;
    return static_cast<DWORD>(seconds > 0 ? seconds : 1) * 1000u;
}

int T2::SendAndWait(const std::string& text)
{
    return SendAndWait(text.c_str(), static_cast<int>(text.size()), m_row.separator, 0, nullptr, CString(), nullptr,
                       1, nullptr);
}

namespace {

// The shared body of SendAndWait and SendAndWaitLaser.
template <typename Exchange>
int SendWithRetries(HANDLE mutex, int retries, CWnd* progress, const CString& progressText, int* cancelled,
                    HANDLE linkLost, std::atomic<int>& sendStatus, Exchange exchange)
{
    auto* bar = dynamic_cast<CProgressWnd*>(progress);
    CString previous;
    if (bar)
        previous = bar->SetText(progressText.IsEmpty() ? CString(CLoadStr(kWaitingText)) : progressText);
    int localCancel = 0;
    if (!cancelled)
        cancelled = &localCancel;
    *cancelled = 0;
    const int attempts = retries > 0 ? retries : 1;
    int result = 0;
    bool sent = false;
    for (int attempt = 0; attempt < attempts && !result; ++attempt) {
        SendLock lock(mutex);
        if (!lock.Held())
            continue;
        sent = true;
        result = exchange(cancelled);
        // Neither a cancel nor a dead port gets better by asking again.
        if (*cancelled || (linkLost && ::WaitForSingleObject(linkLost, 0) == WAIT_OBJECT_0))
            break;
    }
    if (bar)
        bar->SetText(previous);
    sendStatus = result ? 0 : !sent ? 3 : 2;
    return result;
}

}  // namespace

int T2::SendAndWait(const char* text, int length, char separator, int waitSeconds, CWnd* progress,
                    const CString& progressText, int* cancelled, int send, int* timedOut)
{
    if (!text || !m_sendMutex || !m_link) {
        m_sendStatus = 1;
        return 0;
    }
    // Counted for this caller's exchanges alone, under the command mutex:
    // another thread's exchange waits for the mutex meanwhile.
    bool unread = false;
    const int result =
        SendWithRetries(m_sendMutex, m_row.retries, progress, progressText, cancelled, m_linkLost, m_sendStatus,
                        [&](int* cancel) {
                            m_unreadFrames = 0;
                            const int answered =
                                SendPieces(text, length, separator, waitSeconds, progress, cancel, send, 0, timedOut);
                            unread = unread || m_unreadFrames.load() > 0;
                            return answered;
                        });
    t_lastReplyUnread = unread;
    return result;
}

int T2::SendAndWaitLaser(const char* text, int length, char separator, int waitSeconds, CWnd* progress,
                         const CString& progressText, int* cancelled, int send, int* timedOut)
{
    if (!text || !m_sendMutex || !m_laserLink) {
        m_sendStatus = 1;
        return 0;
    }
    return SendWithRetries(m_sendMutex, m_row.retries, progress, progressText, cancelled, m_linkLost, m_sendStatus,
                           [&](int* cancel) {
                               return SendPieces(text, length, separator, waitSeconds, progress, cancel, send, 1,
                                                 timedOut);
                           });
}

int T2::SendPieces(const char* text, int length, char separator, int waitSeconds, CWnd* progress, int* cancelled,
                   int send, int port, int* timedOut)
{
    if (timedOut)
        *timedOut = 0;
    // Length 0 is an absent command.
    if (!text || !m_response || length == 0)
        return 0;
    CGPSSerial* link = port == 1 ? m_laserLink.get() : m_link.get();
    if (!link)
        return 0;
    const int seconds = waitSeconds > 0 ? waitSeconds : m_row.replyTimeout;
    const DWORD waitMs = WaitMilliseconds(waitSeconds);

    // A wait longer than the model's own would otherwise be cut short by
    // the link's silence report.
    const int inactivity = link->GetInactivityCheck();
    const bool quietLink = m_row.replyTimeout < seconds;
    if (quietLink)
        link->SetInactivityCheck(0);

    std::vector<std::string> pieces;
    const std::string all = length > 0 ? std::string(text, static_cast<size_t>(length)) : std::string(text);
    const bool cut = separator != 0 && length != 1 && std::count(all.begin(), all.end(), separator) > 1;
    if (!cut) {
        if (all.size() < static_cast<size_t>(kMaxCommand))
            pieces.push_back(all);
    } else if (!all.empty() && all.size() < static_cast<size_t>(kMaxCommand)) {
        size_t start = 0;
        size_t at;
        while ((at = all.find(separator, start)) != std::string::npos) {
            std::string piece = all.substr(start, at - start + 1);
            // A cut piece goes out up to a zero byte in it.
            piece = std::string(piece.c_str());
            pieces.push_back(piece);
            start = at + 1;
        }
    }

    auto* bar = dynamic_cast<CProgressWnd*>(progress);
    int answered = 0;
    const HANDLE waits[2] = {m_response, m_linkLost};
    for (const std::string& piece : pieces) {
        SetLastCommand(piece);
        ::ResetEvent(m_response);
        if (m_row.pauseMarker != 0 && !piece.empty() && piece[0] == m_row.pauseMarker) {
            Env().Pause(static_cast<DWORD>(std::max(0, m_row.pauseMs)));
            SetLastCommand(std::string());
            ++answered;
            continue;
        }
        if (send == 1 && !link->Write(piece.data(), static_cast<int>(piece.size()))) {
            SetLastCommand(std::string());
            break;
        }
        bool replied = false;
        bool lost = false;
        DWORD pieceMs = waitMs;
        if (m_replyTimeoutOverride && m_unanswered) {
            std::string request = piece;
            while (!request.empty() && (request.back() == '\r' || request.back() == '\n'))
                request.pop_back();
            if (m_unanswered(request))
                pieceMs = m_unansweredMs;
        }
        if (bar) {
            const int slices = m_replyTimeoutOverride ? static_cast<int>((pieceMs + 999) / 1000) : seconds;
            int slice = 0;
            for (; slice < slices; ++slice) {
                bar->PeekAndPump(FALSE);
                if (bar->Cancelled()) {
                    if (cancelled)
                        *cancelled = 1;
                    break;
                }
                const DWORD r =
                    ::WaitForMultipleObjects(2, waits, FALSE, m_replyTimeoutOverride ? std::min<DWORD>(1000, pieceMs) : 1000);
                if (r == WAIT_OBJECT_0) {
                    replied = true;
                    break;
                }
                if (r == WAIT_OBJECT_0 + 1) {
                    lost = true;
                    break;
                }
                const bool resendEvery = piece == m_row.measureDistance.text && m_row.resendDistance == 1;
                const bool resendOther = (piece == m_row.searchStart.text && m_row.resendSearch == 1) ||
                                         (piece == m_row.turnTo.text && m_row.resendTurnTo == 1);
                if (send == 1 && (resendEvery || (resendOther && slice % 2 == 0)))
                    link->Write(piece.data(), static_cast<int>(piece.size()));
                bar->StepIt();
            }
            if (!replied && !lost && slice >= slices && seconds >= 1 && timedOut)
                *timedOut = 1;
        } else {
            const DWORD r = ::WaitForMultipleObjects(2, waits, FALSE, pieceMs);
            replied = r == WAIT_OBJECT_0;
            lost = r == WAIT_OBJECT_0 + 1;
        }
        SetLastCommand(std::string());
        if (replied)
            ++answered;
        // The instrument left a request unanswered: what answers next may be
        // another on the same link.
        if (!replied && port == 0 && send == 1)
            m_identityStale = 1;
        if (lost || (cancelled && *cancelled))
            break;
    }
    if (quietLink)
        link->SetInactivityCheck(inactivity);
    // Answered only when every piece was: a command half carried out is
    // not a success.
    return !pieces.empty() && answered == static_cast<int>(pieces.size()) ? 1 : 0;
}

int T2::DispatchReply(char* frame, int length, int fromSecondLink)
{
    // A frame as long as the link's buffer was cut off by it: no reply.
    if (!frame || length <= 0 || length >= kMaxCommand)
        return 0;
    // Nothing past the frame is ever read: the parsers take it as a text
    // ending at its length.
    frame[length] = '\0';
    switch (GetReplyFamily(m_row.code)) {
    case ReplyFamily::Tessel: return ParseTesselReply(frame);
    case ReplyFamily::Zqi: return ParseZqiReply(frame);
    case ReplyFamily::Zqi8: return ParseZqi8Reply(frame);
    case ReplyFamily::Path: return ParsePathReply(frame);
    case ReplyFamily::E: return ParseEReply(frame);
    case ReplyFamily::Star: return ParseStarReply(frame);
    case ReplyFamily::Slash: return ParseSlashReply(frame);
    case ReplyFamily::Triple: return ParseTripleReply(frame);
    case ReplyFamily::Label: return ParseLabelReply(frame, length);
    case ReplyFamily::LabelRobot: return ParseLabelRobotReply(frame);
    case ReplyFamily::LabelBasic: return ParseLabelBasicReply(frame);
    case ReplyFamily::FramedRobot: return ParseFramedRobotReply(frame, fromSecondLink);
    case ReplyFamily::Framed: return ParseFramedReply(frame);
    case ReplyFamily::FramedInfo: return ParseFramedInfoReply(frame);
    case ReplyFamily::Ct: return ParseCtReply(frame);
    case ReplyFamily::K: return ParseKReply(frame);
    case ReplyFamily::Ranvex: return ParseRanvexReply(frame);
    case ReplyFamily::Hv: return ParseHvReply(frame);
    case ReplyFamily::HvId: return ParseHvIdReply(frame);
    case ReplyFamily::Tagged: return ParseTaggedReply(frame, length);
    default: return 0;
    }
}

int T2::IsWaitingForDevice() const
{
    return IsLinkLost() && m_link && m_link->IsAwaitingDevice() == 1 && m_link->CanReachDevice() == 0
               ? 1
               : 0;
}

std::string T2::WakeQuery() const
{
    // A make that has its own question of who an instrument is asks that:
    // the device back may be another, which hears nothing else.
    if (const std::string own = IdentificationRequest(); !own.empty()) {
        const std::vector<std::string> wake = m_row.init.Present() ? CommandPieces(m_row.init) : std::vector<std::string>();
        if (wake.empty() || wake.front() != own)
            return own;
    }
    for (const T2Command* command : {&m_row.statusQuery, &m_row.infoQuery, &m_row.init}) {
        if (command->length <= 0)
            continue;
        // A length beyond the bytes kept sends the zero byte after them.
        const size_t length = std::min(static_cast<size_t>(command->length), command->text.size() + 1);
        const std::string all(command->text.c_str(), length);
        const char separator = m_row.separator;
        if (separator == 0 || length == 1 || std::count(all.begin(), all.end(), separator) <= 1)
            return all;
        // The first piece as the send loop cuts it: up to its separator,
        // and up to a zero byte in it.
        return std::string(all.substr(0, all.find(separator) + 1).c_str());
    }
    return std::string();
}

int T2::AnswersWhileLost(char* frame, int length, int fromSecondLink)
{
    // The piece a sender awaits (a status poll written once the port was
    // back) is weighed first, as any reply is.
    if (!GetLastCommand().empty() && DispatchReply(frame, length, fromSecondLink) == 1)
        return kAwaitedReply;
    const std::string asked = m_link ? m_link->GetWakeQuery() : std::string();
    if (asked.empty())
        return 0;
    // The parsers end the frame at its length in place: a copy is weighed.
    char copy[CGPSSerial::kFrameSize + 1];
    if (length <= 0 || length > CGPSSerial::kFrameSize)
        return 0;
    std::memcpy(copy, frame, static_cast<size_t>(length));
    copy[length] = '\0';
    t_weighedAgainst = &asked;
    const int answered = DispatchReply(copy, length, fromSecondLink);
    t_weighedAgainst = nullptr;
    return answered != 0 ? 1 : 0;
}

void T2::ProcessFrame(char* frame, int length, int fromSecondLink)
{
    const HWND bar = m_barWindow.load();
    auto tellBar = [bar] {
        if (bar)
            ::PostMessage(bar, WM_MOVE, 0, 0);
    };
    // A link lost may come back from another instrument: it is asked who it
    // is again, and one that cannot say is confirmed again. Both are asked
    // for before the link reads as lost, so a thread that sees the loss, or
    // the pick-up after it, sees them too.
    auto lose = [this, &tellBar] {
        if (m_linkState.load() != kLinkUp)
            return;
        m_identityStale = 1;
        ++m_losses;
        int up = kLinkUp;
        if (m_linkState.compare_exchange_strong(up, kLinkLost)) {
            m_locked = 0;
            tellBar();
        }
    };
    if (length >= 12 && std::strncmp(frame, "COM_INACTIVE", 12) == 0) {
        lose();
        return;
    }
    if (length == 8 && std::strncmp(frame, "COM_DEAD", 8) == 0) {
        // The instrument's port failed and its reader ended: nothing more
        // will come, so a waiting command ends now. (The radio remote's
        // port failing leaves the instrument's link as it is.)
        if (fromSecondLink)
            return;
        lose();
        if (m_linkLost)
            ::SetEvent(m_linkLost);
        return;
    }
    if (length >= 19 && std::strncmp(frame, "COM_OVERRUN_MESSAGE", 19) == 0)
        return;
    if (m_linkState.load() == kLinkLost && !fromSecondLink) {
        // Only the instrument's own reply takes the lost link up again: a
        // device that took its port, a receiver's sentences or noise on the
        // line are no instrument, and are dropped.
        const int answered = AnswersWhileLost(frame, length, fromSecondLink);
        if (!answered)
            return;
        if (m_link)
            m_link->AnswerHeard();
        NoteHeard();
        m_identityStale = 1;
        // Commands wait for their replies again. Only this thread takes a
        // link from lost to back, before the command that was answered goes
        // on: it finds the link up.
        if (m_linkLost)
            ::ResetEvent(m_linkLost);
        int lost = kLinkLost;
        m_linkState.compare_exchange_strong(lost, kLinkUp);
        if (answered == kAwaitedReply)
            ::SetEvent(m_response);
        tellBar();
        return;
    }
    const bool awaited = !GetLastCommand().empty();
    if (DispatchReply(frame, length, fromSecondLink) == 1) {
        // The device answered as the instrument: commands may go to it.
        if (!fromSecondLink && m_link && m_link->IsUnheard())
            m_link->TakeAsInstrument();
        if (!fromSecondLink)
            NoteHeard();
        ::SetEvent(m_response);
        tellBar();
        return;
    }
    // Something came for the command waiting that does not read as its
    // answer: the wait's end is told as such, not as silence.
    if (awaited && !fromSecondLink)
        ++m_unreadFrames;
    // A device that answers as another kind (a receiver's sentences) will
    // not answer as the instrument: the command waiting ends now.
    if (!fromSecondLink && m_link && m_link->IsUnheard() && m_link->GetForeignKind() != CGPSSerial::kNotForeign &&
        m_linkLost)
        ::SetEvent(m_linkLost);
}

void T2::ReceiveThread()
{
    const HANDLE handles[3] = {m_dataReady[0], m_dataReady[1], m_stopEvent};
    char frame[CGPSSerial::kFrameSize + 1];
    while (true) {
        const DWORD r = ::WaitForMultipleObjects(3, handles, FALSE, INFINITE);
        if (r != WAIT_OBJECT_0 && r != WAIT_OBJECT_0 + 1)
            return;
        const int second = r == WAIT_OBJECT_0 + 1 ? 1 : 0;
        CGPSSerial* link = second ? m_laserLink.get() : m_link.get();
        int length = 0;
        if (!link || link->ReadFrame(frame, &length) != 1 || length <= 0)
            continue;
        ProcessFrame(frame, length, second);
    }
}

int T2::PollStatus()
{
    const T2Command query = m_row.statusQuery;
    // Length -1: the instrument reports by itself.
    if (query.length <= 0)
        return 0;
    const int answered = SendAndWait(query.text.c_str(), query.length, m_row.separator, 0, nullptr, CString(),
                                     nullptr, 1, nullptr);
    if (answered && IsConnected())
        if (const HWND bar = m_barWindow.load())
            ::PostMessage(bar, WM_MOVE, 0, 0);
    return answered;
}

int T2::ReadTrackingSample()
{
    const T2Command read = m_row.trackingRead;
    bool go = false;
    if (read.Present() && m_trackingActive.load()) {
        if (!m_locked.load()) {
            std::unique_lock<std::timed_mutex> lock(m_trackMutex, std::chrono::milliseconds(500));
            if (lock.owns_lock())
                m_trackHz = m_trackZenith = m_trackSlope = kUnset;
            return 0;
        }
        go = read.length < 0 || SendAndWait(read.text.c_str(), read.length, m_row.separator, 0, nullptr, CString(),
                                            nullptr, 1, nullptr) == 1;
    } else {
        const int mode = GetEdmModeIndex();
        go = m_row.code == 0x4000008 && (mode == 3 || mode == 4 || mode == 11 || mode == 12);
    }
    if (!go)
        return 0;
    return ProcessTrackedObservation();
}

void T2::StatusThread()
{
    DWORD wait = 0;
    while (::WaitForSingleObject(m_statusStopEvent, wait) == WAIT_TIMEOUT) {
        const ULONGLONG start = ::GetTickCount64();
        {
            std::lock_guard<std::mutex> lock(m_statusCycleMutex);
            m_statusCycleBusy = true;
        }
        if (!m_pausePolling.load()) {
            if (m_levelModeOn.load()) {
                // The open level page shows each reading as it arrives.
                PollLevel();
            } else if (m_pulseModeOn.load() && !m_pulsePaused.load()) {
                MeasurePulse(nullptr, nullptr);
            } else if (!TickRotator()) {
                PollStatus();
                if (!UsesHeightPresets()) {
                    if (!ReadTrackingSample())
                        PollTrackedObservation();
                    double hz = 0.0, v = 0.0;
                    GetJoystickSpeeds(&hz, &v);
                    // Makes without motor speeds move a step each cycle.
                    if (hz != 0.0 || v != 0.0)
                        TurnBy(hz, v, 1, nullptr, nullptr);
                }
            }
        }
        {
            std::lock_guard<std::mutex> lock(m_statusCycleMutex);
            m_statusCycleBusy = false;
        }
        m_statusCycleIdle.notify_all();
        const ULONGLONG took = ::GetTickCount64() - start;
        wait = took >= kStatusPeriodMs ? 0 : static_cast<DWORD>(kStatusPeriodMs - took);
    }
}

int T2::WaitStatusIdle(DWORD timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_statusCycleMutex);
    return m_statusCycleIdle.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !m_statusCycleBusy; })
               ? 1
               : 0;
}
