// The motorised side of the driver: turning to a direction or by a
// difference, the joystick, and the tracked observations the status thread
// hands to the views.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "app/setup/ProfileT2.h"
#include "app/totalstation/GPSSerial.h"
#include "app/totalstation/LinkEnvironment.h"
#include "app/totalstation/T2.h"
#include "app/totalstation/T2Text.h"
#include "compute/cogo_angles.h"
#include "framework/CWnd.h"
#include "ui/CLoadStr.h"

using t2text::Format;
using t2text::OneOf;
using t2text::Dms;
using t2text::SplitDms;
using t2text::WithBlockCheck;

namespace {

constexpr UINT kInstTypeManual = 3;

// A difference of directions within [-180, 180].
double Half(double difference)
{
    difference = std::fmod(difference, 360.0);
    if (difference > 180.0)
        difference -= 360.0;
    if (difference < -180.0)
        difference += 360.0;
    return difference;
}

}  // namespace

int T2::TurnTo(double hz, double v, int precise, CWnd* progress, int* status)
{
    hz = NormalizeDegrees(hz);
    v = NormalizeDegrees(v);
    const UINT code = m_row.code;
    const Dms h = SplitDms(hz), z = SplitDms(v);
    std::string command;
    bool lockOff = true;
    if (t2text::IsRpcModel(code)) {
        command = Format("%%R1Q,9027,9027:%f,%f,%d,0,0\r\n", hz * t2text::kDegreesToRadians,
                         v * t2text::kDegreesToRadians, precise ? 1 : 0);
    } else if (code == 0x10002) {
        command = Format("QUANDRIX\r\nZQI/EXTEND\r\nSET/40/2\r\nPOSIT/A/%.0f.%02.0f%02.0f/%.0f.%02.0f%02.0f\r\n", h.d,
                         h.m, h.s, z.d, z.m, z.s);
    } else if (code == 0x20001 || code == 0x20008) {
        Shot here;
        if (!Measure(&here, 2, progress, nullptr))
            return 0;
        const double dHz = Half(hz - here.hz);
        const double dV = Half(v - here.zenith);
        const char hSign = dHz >= 0.0 ? '+' : '-';
        const char vSign = dV >= 0.0 ? '-' : '+';
        const Dms ah = SplitDms(std::fabs(dHz)), av = SplitDms(std::fabs(dV));
        const std::string relative = WithBlockCheck(Format("T10%c%03.0f%02.0f%02.0f%c%03.0f%02.0f%02.0fd", vSign,
                                                           av.d, av.m, av.s, hSign, ah.d, ah.m, ah.s));
        CRadio* radio = GetRadio();
        if (radio && radio->GetEffectiveConnection(code) == 3) {
            SendAndWait("N078\x03", 5, m_row.separator, m_row.turnToParameter, nullptr, CString(), nullptr, 1,
                        nullptr);
            command = relative;
            lockOff = false;
        } else {
            SetLock(0, progress);
            SendText(relative, nullptr, 0, 0);
            command = "C50070\x03";
            lockOff = false;
        }
    } else if (code == 0x20002) {
        command = WithBlockCheck(
            Format("TFA+%03.0f%02.0f%02.0f+%03.0f%02.0f%02.0fd", z.d, z.m, z.s, h.d, h.m, h.s));
    } else if (code == 0x40001) {
        command = Format("*ST0\r\n*/PA 0,0,1.3000,1.3000\r\n*DHA%03.0f%02.0f%02.0fVA%03.0f%02.0f%02.0f\r\n", h.d, h.m,
                         h.s, z.d, z.m, z.s);
        if (m_atrOn.load() == 1)
            command += "*/PA 1,0,1.3000,1.3000\r\n";
        command += m_trackingActive.load() == 1 ? "*ST3\r\n" : "*ST1\r\n";
    } else if (code == 0x80001) {
        const double g = t2text::kDegreesToGon;
        command = precise ? Format("PV,7=%f:5#%f:5\x04", hz * g, v * g) : Format("PV,7=%f:60#%f:60\x04", hz * g, v * g);
    } else if (code == 0x80002 || code == 0x200008) {
        command = Format(code == 0x80002 ? "WG,27=%.0f.%02.0f%02.0f\r\nWG,26=%.0f.%02.0f%02.0f\r\nWS=PH5V5\r\n"
                                         : "WG,27=%.0f.%02.0f%02.0f\r\nWG,26=%.0f.%02.0f%02.0f\r\nWS=PH50V50\r\n",
                         h.d, h.m, h.s, z.d, z.m, z.s);
        lockOff = false;
    } else {
        return 0;
    }
    m_row.turnTo.Set(command);
    if (lockOff)
        SetLock(0, progress);

    m_turning = 1;
    m_status = 0;
    const int ok = SendAndWait(command.c_str(), static_cast<int>(command.size()), m_row.separator,
                               m_row.turnToParameter, progress, CString(CLoadStr(15790)), nullptr, 1, nullptr);
    m_turning = 0;
    if (m_status.load() != 0) {
        if (status)
            *status = m_status.load();
        SetLastError(m_status.load(), m_returnCode.load());
        return 0;
    }
    return ok;
}

int T2::TurnBy(double dHz, double dV, int precise, CWnd* progress, int* status)
{
    Shot here;
    if (!Measure(&here, 2, progress, status))
        return 0;
    return TurnTo(here.hz + dHz, here.zenith + dV, precise, progress, status);
}

void T2::GetJoystickSpeeds(double* hz, double* v) const
{
    std::lock_guard<std::mutex> lock(m_joystickMutex);
    if (hz)
        *hz = m_joystickHz;
    if (v)
        *v = m_joystickV;
}

int T2::Joystick(int key, int speed)
{
    speed = std::clamp(speed, 0, 5);
    const UINT code = m_row.code;
    const bool arrow = key >= 0x25 && key <= 0x28;
    const bool left = key == 0x25, up = key == 0x26, right = key == 0x27, down = key == 0x28;
    // The make's speed value of a step, 0 for a stop.
    auto value = [speed](const double (&table)[5]) { return speed == 0 ? 0.0 : table[speed - 1]; };
    // +s, -s or 0 by the keys; never a negative zero, which the makes
    // would be sent as "-000".
    auto axis = [](bool plus, bool minus, double s) { return s == 0.0 ? 0.0 : plus ? s : minus ? -s : 0.0; };
    auto send = [this](const std::string& text, int wait) {
        return SendAndWait(text.c_str(), static_cast<int>(text.size()), m_row.separator, wait, nullptr, CString(),
                           nullptr, 1, nullptr);
    };
    if (t2text::IsRpcRobot(code)) {
        static const double kSpeeds[5] = {0.06, 0.13, 0.26, 0.5, 0.79};
        const double s = value(kSpeeds);
        const double h = axis(left, right, s);
        const double v = axis(down, up, s);
        if (!arrow || (h == 0.0 && v == 0.0))
            return send("%R1Q,6002,6002:0\r\n%R1Q,6001,6001:2\r\n", 0);
        SetLock(0, nullptr);
        return send(Format("%%R1Q,6001,6001:1\r\n%%R1Q,6004,6004:%f,%f\r\n", h, v), 0);
    }
    if (code == 0x20001 || code == 0x20008) {
        static const double kSpeeds1[5] = {20, 85, 105, 0, 0};
        static const double kSpeeds8[5] = {70, 85, 105, 0, 0};
        const double s = value(code == 0x20001 ? kSpeeds1 : kSpeeds8);
        const double vertical = axis(up, down, s);
        const double horizontal = axis(left, right, s);
        const double first = code == 0x20001 ? vertical : horizontal;
        const double second = code == 0x20001 ? horizontal : vertical;
        SetLock(0, nullptr);
        std::string command = WithBlockCheck(Format("T1C%+04.0f%+04.0f", first, second));
        if (first == 0.0 && second == 0.0)
            command += "ZB52031\x03";
        return send(command, 0);
    }
    if (code == 0x40001) {
        static const double kSpeeds[5] = {11, 13, 16, 0, 0};
        const double s = value(kSpeeds);
        const double h = axis(left, right, s);
        const double v = axis(down, up, s);
        int wait = 0;
        if (speed >= 1 && speed <= 3) {
            wait = m_row.replyTimeout + 1;
            m_pausePolling = 1;
            if (m_link)
                m_link->SetInactivityCheck(0);
        } else {
            if (speed == 0)
                m_pausePolling = 0;
            if (m_link)
                m_link->SetInactivityCheck(1);
        }
        if (m_locked.load() == 1) {
            SetLock(0, nullptr);
            m_locked = 0;
        }
        std::string command = Format("*ST0\r\n*JH%+03.0fV%+03.0f\r\n", h, v);
        if (speed == 0)
            command += m_trackingActive.load() == 1 ? "*ST3\r\n" : "*ST1\r\n";
        return send(command, wait);
    }
    static const double kSteps[5] = {10, 20, 40, 0, 0};
    const double s = value(kSteps);
    std::lock_guard<std::mutex> lock(m_joystickMutex);
    m_joystickHz = axis(left, right, s);
    m_joystickV = axis(down, up, s);
    return 1;
}

int T2::PollTrackedObservation()
{
    if (!m_continuousEdm.load())
        return 0;
    const T2Command poll = m_row.trackingPoll;
    if (poll.length > 0) {
        if (!SendSlot(poll, nullptr, 0, 0))
            return 0;
    } else if (poll.length != -1) {
        return 0;
    }
    T2LiveObservation sample;
    {
        std::unique_lock<std::timed_mutex> lock(m_trackMutex, std::chrono::milliseconds(500));
        if (!lock.owns_lock())
            return 0;
        sample.hz = m_trackHz;
        sample.zenith = m_trackZenith;
        sample.slope = m_trackSlope;
        sample.isNew = m_trackNew;
        sample.tick = m_trackTick.load();
        m_trackNew = 0;
    }
    PostLiveObservation(sample);
    return 1;
}

int T2::IsInstrumentKnown() const
{
    if (!m_link || m_linkState.load() == kLinkDown || Env().InstrumentType() == kInstTypeManual)
        return 1;
    // A loss, a pick-up, a silence or a request left unanswered leaves the
    // identity to be asked again; the surveyor's confirmation after a loss
    // waits for that too.
    return IsIdentityStale() ? 0 : 1;
}

int T2::ProcessTrackedObservation()
{
    if (!IsStationOriented())
        return 0;
    // A position for the setup comes from the setup's instrument only: one
    // that may have changed under the link gives none until it is asked.
    if (!IsInstrumentKnown())
        return 0;
    T2LiveObservation sample;
    {
        std::unique_lock<std::timed_mutex> lock(m_trackMutex, std::defer_lock);
        if (Env().InstrumentType() != kInstTypeManual && !lock.try_lock_for(std::chrono::milliseconds(500)))
            return 0;
        sample.hz = m_trackHz;
        sample.zenith = m_trackZenith;
        sample.slope = m_trackSlope;
        sample.tick = m_trackTick.load();
    }
    const T2LiveObservation unchanged = sample;
    if (sample.hz == kUnset || sample.zenith == kUnset || sample.slope == kUnset)
        return 0;
    double slope = sample.slope;
    if (GetOnboardLinkType() == 0)
        slope += GetPrismConstant(3);
    Pnt point;
    const double height = t2text::MetresToJob(GetTargetHeight(m_targetType));
    if (!ComputeShotCoordinates(sample.hz, sample.zenith, t2text::MetresToJob(slope), height, &point, 0, nullptr))
        return 0;
    const unsigned long long now = Env().Now();
    double azimuth = 0.0, speed = 0.0;
    if (m_previousTrackTick != 0) {
        azimuth = azm(&m_previousTrackPoint, &point);
        const double seconds = (now - m_previousTrackTick) * 0.001;
        // Two samples within one tick have no measurable speed.
        speed = seconds > 0.0 ? t2text::JobToMetres(dist(&m_previousTrackPoint, &point, 1)) / seconds : 0.0;
    }
    m_previousTrackTick = now;
    m_previousTrackPoint = point;
    if (m_continuousEdm.load()) {
        T2LiveObservation live = unchanged;
        live.isNew = 1;
        PostLiveObservation(live);
    }
    Host().PostTrackedPoint(point.northing, point.easting, point.elevation, speed, azimuth, m_followOnMap);
    return 1;
}

void T2::PostLiveObservation(T2LiveObservation observation)
{
    T2LiveObservation reduced;
    {
        std::lock_guard<std::mutex> lock(m_liveMutex);
        if (!m_keptLiveSet) {
            m_keptLive = observation;
            m_keptLiveSet = true;
        }
        if (m_row.code == 0x4000008 && (Env().Now() - m_trackTick.load()) * 0.001 > 2.0) {
            observation.hz = observation.zenith = observation.slope = kUnset;
            observation.isNew = 1;
        }
        if (observation.isNew == 1)
            m_keptLive = observation;
        reduced = m_keptLive;
    }
    if (reduced.slope != kUnset) {
        if (GetOnboardLinkType() == 0)
            reduced.slope += GetPrismConstant(3);
        reduced.slope = t2text::MetresToJob(reduced.slope);
    }
    const CString status = m_status.load() == 4096 ? CString(CLoadStr(15247)) : CString();
    Host().PostLiveObservation(observation, reduced, status);
}
