// Taking an observation: the measure sequence with its search and fine-aim,
// the angle and distance commands, the tracking sample, the reduction of the
// distance, the EDM preparation before each distance and the pulse
// measurement the status thread repeats while staking.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <random>

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/setup/ProfileT2.h"
#include "app/totalstation/GPSSerial.h"
#include "app/totalstation/LinkEnvironment.h"
#include "app/totalstation/T2.h"
#include "app/totalstation/T2Text.h"
#include "framework/CWnd.h"
#include "kits/CProgressWnd.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT kInstTypeManual = 3;
// Angles are held in degrees here while atan2 answers in radians, so each computed correction is
// multiplied by this.
constexpr double kRadiansToDegrees = 57.295779513082195;

using t2text::MetresToJob;

// Uniform in 0 to 32767, as the simulated stake errors want it.
int SimulationRandom()
{
    // Seeded once, on the first call. The generator keeps state between calls, so the mutex must
    // cover every draw from it.
    static std::mt19937 generator(std::random_device{}());
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    // The generator yields 32 bits and 32768 divides that range evenly, so the remainder favours
    // no value.
    return static_cast<int>(generator() % 32768u);
}

}  // namespace

T2Host& T2::Host() const { return m_host ? *m_host : *T2AppHost(); }

// Sends a command from the instrument's row and tells the caller why it failed. Silence and a
// user's cancel both return 0, and only the two optional flags tell them apart.
int T2::SendSlot(const T2Command& slot, CWnd* progress, unsigned text, int waitSeconds, int* timedOut,
                 int* cancelled)
{
    if (timedOut)
        *timedOut = 0;
    if (cancelled)
        *cancelled = 0;
    // A length of 0 means the instrument has no such command. Nothing is sent, and the 0 comes
    // back with both flags clear, which is neither a timeout nor a cancel.
    if (slot.length == 0)
        return 0;
    int cancel = 0;
    // A negative length is still sent, but the second last argument is then 0 instead of 1.
    const int ok = SendAndWait(slot.text.c_str(), slot.length, m_row.separator, waitSeconds, progress,
                               text ? CString(CLoadStr(text)) : CString(), &cancel, slot.length > 0 ? 1 : 0, nullptr);
    if (cancelled)
        *cancelled = cancel;
    // No answer, not cancelled: the instrument stayed silent or the link went.
    if (!ok && !cancel && timedOut)
        *timedOut = 1;
    return ok;
}

// For commands built in code instead of taken from the row. It reports neither timeout nor cancel,
// so the caller learns only success or failure.
int T2::SendText(const std::string& text, CWnd* progress, unsigned textId, int waitSeconds)
{
    if (text.empty())
        return 0;
    return SendAndWait(text.c_str(), static_cast<int>(text.size()), m_row.separator, waitSeconds, progress,
                       textId ? CString(CLoadStr(textId)) : CString(), nullptr, 1, nullptr);
}

// Takes one observation and returns 1 with the shot in job units, or 0. Mode 0 stands for the
// default mode, and mode 1 is the one that needs a distance. callerStatus is written only on some
// of the failing exits, so callers must initialise it.
int T2::Measure(Shot* shot, int mode, CWnd* progress, int* callerStatus)
{
    if (!shot)
        return 0;
    // Continuous distance would answer the measurement with stream samples.
    const int continuous = m_continuousEdm.exchange(0);
    // The destructor puts the flag back on every return below, so a new early exit needs no extra
    // care.
    struct RestoreContinuous {
        std::atomic<int>& flag;
        int value;
        ~RestoreContinuous() { flag = value; }
    } restore{m_continuousEdm, continuous};

    // Everything starts unset, so a step that is skipped or gives nothing cannot pass for a
    // reading. The reduction relies on this to refuse a missing distance.
    shot->hz = shot->zenith = shot->slopeDist = kUnset;
    if (mode == 0)
        mode = m_defaultMeasureMode;
    if (Env().InstrumentType() == kInstTypeManual) {
        HideProgress();
        Shot prefill;
        bool havePrefill = false;
        double tolerance = 0.0;
        Shot stake;
        if (Host().GetMeasurementMode() == 17 && Host().GetStakeObservation(&stake, &tolerance)) {
            double e[3];
            for (double& v : e)
                v = SimulationRandom() / 32767.0 * 1.44 * tolerance - 1.2 * tolerance;
            prefill = stake;
            // The error is a length across the line of sight, so it is turned into an angle at the
            // stake's distance: 0.01 at 100 gives about 0.0057 degrees.
            prefill.hz = stake.hz + std::atan2(e[0], stake.slopeDist) * kRadiansToDegrees;
            prefill.zenith = stake.zenith + std::atan2(e[1], stake.slopeDist) * kRadiansToDegrees;
            prefill.slopeDist = stake.slopeDist + e[2];
            havePrefill = true;
        }
        Shot entered;
        if (!Host().EnterManualShot(mode, havePrefill ? &prefill : nullptr, &entered)) {
            if (callerStatus)
                *callerStatus = 0;
            SetLastError(kStatusCancelled, 0);
            return 0;
        }
        // A typed zero counts as no distance. The reason goes to callerStatus alone, while the
        // last error is cleared.
        if (mode == 1 && entered.slopeDist == 0.0) {
            if (callerStatus)
                *callerStatus = kStatusNoDistance;
            SetLastError(0, 0);
            return 0;
        }
        shot->hz = entered.hz;
        shot->zenith = entered.zenith;
        shot->slopeDist = entered.slopeDist;
        // The typed values also become the current tracking sample, before the range check below.
        SetTrackSample(entered.hz, entered.zenith, entered.slopeDist, 1);
        if (mode == 1) {
            // Typed distances are in job units already and carry no prism.
            const double min = MetresToJob(m_profile->m_edmDistMin);
            const double max = MetresToJob(m_profile->m_edmDistMax);
            // Written as a negated range test so that a NaN is refused as well. The profile's
            // limits are in metres and were converted first, because the typed value is in job
            // units.
            if (!(shot->slopeDist >= min && shot->slopeDist <= max)) {
                SetLastError(kStatusOutOfRange, 0);
                m_status = kStatusOutOfRange;
                return 0;
            }
        }
        shot->targetHt = MetresToJob(GetTargetHeight(m_targetType));
        return 1;
    }

    if (!VerifyInstrument(progress)) {
        if (callerStatus)
            *callerStatus = 0;
        return 0;
    }
    // Clears the outcome of the previous measurement, because later steps judge success by
    // m_status.
    SetLastError(0, 0);
    m_status = 0;
    {
        // The old readings are wiped before any command goes out. Otherwise an answer without
        // values would let GetObservation hand back the previous point.
        std::lock_guard<std::mutex> lock(m_dataMutex);
        m_hz = m_zenith = m_slope = kUnset;
    }
    const int edm = GetEdmModeIndex();
    // A search comes first only for a prism distance, and only when the instrument is neither
    // locked nor using ATR, which would aim by itself further down.
    const bool searchFirst = m_profile->GetSearchSettings().autoSearch == 1 && m_locked.load() != 1 &&
                             !m_atrOn.load() && !IsReflectorlessMode(edm) && mode == 1 && HasSearch();
    // Shared by the prism search and the fine-aim, so the caller sees the same status for both.
    auto searchFailed = [&] {
        if (callerStatus)
            *callerStatus = kCallerSearchFailed;
        return 0;
    };

    // In a tracking mode no measure command is sent: the shot is copied from the latest sample.
    // With tracking stopped, a locked instrument may be restarted after a question, and an
    // unlocked one is refused.
    if (IsTrackingEdmMode(edm) && mode == 1) {
        if (m_trackingActive.load()) {
            if (m_locked.load() != 1 && !SearchPrism(1, progress, nullptr, nullptr))
                return searchFailed();
        } else if (m_locked.load() == 1) {
            if (!Host().AskYesNo(35509, 35510)) {
                m_status = kStatusError;
                SetLastError(kStatusError, 0);
                return 0;
            }
            SetTrackingMode(1, 1, progress);
            // Gives the restarted tracking a second to deliver a sample before it is read below.
            Env().Pause(1000);
        } else {
            m_status = kStatusError;
            SetLastError(kStatusError, 0);
            return 0;
        }
        // A 0 with m_status still 0 means the sample's lock was not obtained. That case goes on
        // with an unset shot, which the reduction rejects as out of range.
        if (UseTrackingSample(shot) == 0 && m_status.load() != 0) {
            SetLastError(m_status.load(), 0);
            return 0;
        }
        return ReduceMeasured(shot, mode);
    }

    if (searchFirst && !SearchPrism(1, progress, nullptr, nullptr))
        return searchFailed();
    // Lives until the function returns, so it spans all the commands below, the failing exits
    // included.
    const TrackingPause pause(*this, progress);

    const bool atr = m_atrOn.load() != 0;
    const bool hasDistance = m_row.measureDistance.Present();
    // The order depends on ATR. With it, mode 1 and a distance command, the sequence is fine-aim,
    // distance, angles, so the angles belong to the refined aim. Without it, angles come before
    // the distance. Where only the combined command exists, mode 1 skips the separate angle
    // reading in both cases.
    if (atr && mode != 2 && !FineAdjust(progress))
        return searchFailed();
    if (!atr && !(mode == 1 && !hasDistance) && !MeasureAngles(shot, progress))
        return 0;
    if (mode == 1) {
        if (hasDistance) {
            if (!MeasureDistanceOnly(shot, progress))
                return 0;
        } else if (m_row.measureAll.Present()) {
            if (!MeasureAnglesAndDistance(shot, progress))
                return 0;
        }
    }
    if (atr && (mode != 1 || hasDistance) && !MeasureAngles(shot, progress))
        return 0;
    return ReduceMeasured(shot, mode);
}

int T2::VerifyInstrument(CWnd* progress)
{
    // An instrument that cannot be told from another by what it answers is
    // confirmed by the surveyor before its first reading. The measuring
    // window holds the other windows: it lets go while the question is up,
    // or the question could not be answered.
    auto* bar = dynamic_cast<CProgressWnd*>(progress);
    // A null progress or another kind of window makes the cast null, and nothing is hidden or
    // shown again.
    const bool held = NeedsConfirmation() && bar && bar->GetSafeHwnd() && bar->IsWindowVisible();
    if (held)
        bar->Hide();
    const int confirmed = ConfirmInstrument();
    // After a refusal the window stays hidden, since no measurement follows.
    if (held && confirmed)
        bar->Show();
    if (!confirmed) {
        SetLastError(kStatusCancelled, 0);
        return 0;
    }
    // Readings are taken only from the instrument connected: where the link
    // may have changed, it is asked who it is first. Another instrument's
    // answer ends the reading here.
    return CheckInstrument(progress);
}

int T2::UseTrackingSample(Shot* shot)
{
    // The wait is limited to half a second, so a busy writer cannot hang the measurement.
    std::unique_lock<std::timed_mutex> lock(m_trackMutex, std::chrono::milliseconds(500));
    if (!lock.owns_lock())
        return 0;  // the shot stays unset: the reduction refuses it
    // For this model a sample older than two seconds is refused: an age of 2500 ms gives 2.5 and
    // fails, 1500 ms gives 1.5 and is used.
    if (m_row.code == 0x4000008 && (Env().Now() - m_trackTick.load()) * 0.001 > 2.0) {
        m_status = kStatusNoDistance;
        return 0;
    }
    shot->hz = m_trackHz;
    shot->zenith = m_trackZenith;
    shot->slopeDist = m_trackSlope;
    // A sample lacking any of its three values is dropped whole, so angles are not paired with a
    // missing distance.
    if (shot->hz == kUnset || shot->zenith == kUnset || shot->slopeDist == kUnset) {
        shot->hz = shot->zenith = shot->slopeDist = kUnset;
        m_status = kStatusError;
        return 0;
    }
    m_status = 0;
    return 1;
}

// Turns a raw reading in metres into the finished shot. The limits are tested after the prism
// constant and before conversion: 2.000 with a constant of -0.030 is tested as 1.970. Outside mode
// 1 only the target height is filled in.
int T2::ReduceMeasured(Shot* shot, int mode)
{
    if (mode == 1) {
        double slope = shot->slopeDist;
        // An unset distance is never within the limits, whatever constant.
        if (slope != kUnset && GetOnboardLinkType() == 0)
            slope += GetPrismConstant(3);
        if (slope == kUnset || slope < m_profile->m_edmDistMin || slope > m_profile->m_edmDistMax) {
            SetLastError(kStatusOutOfRange, 0);
            m_status = kStatusOutOfRange;
            shot->slopeDist = kUnset;
            return 0;
        }
        shot->slopeDist = MetresToJob(slope);
    }
    shot->targetHt = MetresToJob(GetTargetHeight(m_targetType));
    return 1;
}

int T2::MeasureAngles(Shot* shot, CWnd* progress)
{
    if (t2text::IsRpcRobot(m_row.code) && m_row.code != 0x10000004 && m_locked.load() != 1)
        SetLock(0, progress);
    // Without an angle command the step counts as done and leaves the shot's angles untouched.
    if (!m_row.measureAngles.Present())
        return 1;
    // Set to a failure value before sending, so success needs the answer to set it to 0.
    m_status = 256;
    int timedOut = 0, cancelled = 0;
    const int ok = SendSlot(m_row.measureAngles, progress, 15779, m_row.angleTimeout, &timedOut, &cancelled);
    double hz = kUnset, zenith = kUnset;
    GetObservation(&hz, &zenith, nullptr);
    if (!ok || m_status.load() != 0 || hz == kUnset || zenith == kUnset) {
        // The cause is chosen from the most specific down. If the status is 0 but an angle is
        // unset, 256 is reported so that the failure does not carry a zero code.
        if (cancelled)
            SetLastError(kStatusCancelled, 0);
        else if (!ok)
            SetLastError(WasReplyUnreadable() ? kStatusUnreadable : kStatusNoAnswer, 0);
        else
            SetLastError(m_status.load() ? m_status.load() : 256, m_returnCode.load());
        return 0;
    }
    if (shot) {
        shot->hz = hz;
        shot->zenith = zenith;
    }
    return 1;
}

int T2::MeasureDistanceOnly(Shot* shot, CWnd* progress)
{
    return MeasureDistanceWith(m_row.measureDistance, false, shot, progress);
}

int T2::MeasureAnglesAndDistance(Shot* shot, CWnd* progress)
{
    return MeasureDistanceWith(m_row.measureAll, true, shot, progress);
}

// Shared by both distance commands. With all set, the answer must bring the angles too, and they
// are copied to the shot.
int T2::MeasureDistanceWith(const T2Command& slot, bool all, Shot* shot, CWnd* progress)
{
    if (!slot.Present())
        return 0;
    // Works on a copy, because the text may be replaced below and the row's own command must stay
    // as it is.
    T2Command command = slot;
    if (m_row.code == 0x400001 && command.length == -1)
        command.text = "DISTANCE";
    PrepareEdm(progress);
    int wait = m_row.measureAll.Present() ? m_row.measureAllTimeout : m_row.distanceTimeout;
    // A positive timeout in the profile overrides the row's value, while 0 keeps the row's.
    if (m_profile->m_edmTimeOut > 0)
        wait = m_profile->m_edmTimeOut;
    Host().WritePrismNote();
    // Starts as a failure, so an answer that does not clear the status is treated as one.
    m_status = all ? kStatusError : kStatusNoDistance;
    const int retries = m_row.retries;
    if (!all) {
        // The delay is held in seconds: 0.5 becomes a pause of 500 ms.
        if (m_row.preMeasureDelay > 0.0)
            Env().Pause(static_cast<DWORD>(m_row.preMeasureDelay * 1000.0));
        // The command is written again every second instead.
        if (m_row.retries > 1 && m_row.resendDistance == 1)
            m_row.retries = 1;
    }
    int timedOut = 0, cancelled = 0;
    const int ok = SendSlot(command, progress, all ? 15781 : 15780, wait, &timedOut, &cancelled);
    // Read now, because the command sent after the measurement could change it before the error is
    // chosen.
    const int unreadable = WasReplyUnreadable();
    // Restored before anything else is sent and before any return, so the reduced count applies to
    // this one command.
    m_row.retries = retries;
    // Sent after a failed measurement too. The one exception is a successful combined measurement
    // on this model.
    if (m_row.afterMeasure.Present() && !(m_row.code == 0x80000001 && all && ok))
        SendSlot(m_row.afterMeasure, nullptr, 0, 0);
    if (!ok || m_status.load() != 0) {
        if (cancelled)
            SetLastError(kStatusCancelled, 0);
        else if (!ok)
            SetLastError(unreadable ? kStatusUnreadable : kStatusNoAnswer, 0);
        else
            SetLastError(m_status.load(), m_returnCode.load());
        return 0;
    }
    double hz = kUnset, zenith = kUnset, slope = kUnset;
    GetObservation(&hz, &zenith, &slope);
    // The instrument can report success without a distance, and that still fails here.
    if (slope == kUnset) {
        SetLastError(kStatusNoDistance, 0);
        return 0;
    }
    if (shot) {
        // A distance-only command leaves the shot's angles alone, as MeasureAngles supplies them.
        if (all) {
            shot->hz = hz;
            shot->zenith = zenith;
        }
        shot->slopeDist = slope;
    }
    return 1;
}

// Switches the repeated measurement on or off and returns the former state, so a caller can put it
// back.
int T2::SetPulseMode(int on)
{
    const int previous = m_pulseModeOn.load();
    if (on) {
        m_pulseModeOn = 1;
        m_pulsePaused = 0;
    } else {
        m_pulseModeOn = 0;
        // Makes the next pulse send its opening commands again.
        m_pulseFirstShot = 1;
        if (!IsIntegratedModel(1) && m_row.trackingOff.length > 0)
            SendSlot(m_row.trackingOff, nullptr, 0, 0);
    }
    return previous;
}

// One step of the repeated measurement. Whichever branch ran, the result is read back through
// GetObservation, converted to job units and posted to the host.
int T2::MeasurePulse(Shot* shot, CString* text)
{
    if (!IsIntegratedModel(0))
        return 0;
    const UINT code = GetModelCode();
    int ok = 1;
    Shot measured;
    if (t2text::IsRpcRobot(code)) {
        static const char kFirst[] = "%R1Q,2020,2020:8\r\n%R1Q,2008,2008:1,1\r\n";
        static const char kDistance[] = "%R1Q,2108,2108:30000,1\r\n";
        if (m_pulseFirstShot.load()) {
            // The size is reduced by one so that the terminating zero is not sent.
            ok = SendAndWait(kFirst, static_cast<int>(sizeof(kFirst) - 1), m_row.separator, 0, nullptr, CString(),
                             nullptr, 1, nullptr);
            m_pulseFirstShot = 0;
            if (ok)
                ok = SendText(kDistance, nullptr, 0, 0);
        } else {
            ok = SendText(kDistance, nullptr, 0, 0);
        }
    } else if (code == 0x40001 || code == 0x40020) {
        ok = Measure(&measured, 1, nullptr, nullptr);
    } else if (code == 0x20000001) {
        // The exchange lets one call through. Later ones return at once and post nothing while the
        // flag stays set.
        if (m_pulseOnceDone.exchange(1))
            return 0;
        ok = Measure(&measured, 1, nullptr, nullptr);
    } else if (text) {
        *text = CLoadStr(15868);
    }

    Shot result;
    int outcome = 0;
    {
        // If the lock is not free within half a second, the pulse is dropped without posting.
        std::unique_lock<std::timed_mutex> lock(m_pulseMutex, std::chrono::milliseconds(500));
        if (!lock.owns_lock())
            return 0;
        if (!ok || m_status.load() != 0) {
            SetLastError(m_status.load(), m_returnCode.load());
        } else {
            double hz = kUnset, zenith = kUnset, slope = kUnset;
            GetObservation(&hz, &zenith, &slope);
            result.hz = hz;
            result.zenith = zenith;
            if (slope == kUnset) {
                SetLastError(kStatusNoDistance, 0);
            } else {
                result.slopeDist = MetresToJob(slope);
                outcome = 1;
            }
        }
    }
    // Angles without a distance are wiped as well, so the host gets a complete shot or an unset
    // one.
    if (!outcome)
        result.hz = result.zenith = result.slopeDist = kUnset;
    // Posted after the lock is released, and for failures too.
    Host().PostPulseShot(result);
    if (shot) {
        *shot = result;
        m_pulseFirstShot = 1;
    }
    return outcome;
}

// Stores the three values and their time under one lock, so UseTrackingSample cannot read a mix of
// two samples. If the lock is not free in time, the sample is dropped.
void T2::SetTrackSample(double hz, double zenith, double slope, int isNew)
{
    std::unique_lock<std::timed_mutex> lock(m_trackMutex, std::chrono::milliseconds(500));
    if (!lock.owns_lock())
        return;
    m_trackHz = hz;
    m_trackZenith = zenith;
    m_trackSlope = slope;
    // A zero isNew leaves the flag as it was, but the time below is still renewed, and the age
    // check uses it.
    if (isNew)
        m_trackNew = 1;
    m_trackTick = Env().Now();
}
