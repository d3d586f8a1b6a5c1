// Per-make instrument commands: the horizontal circle, the station, the
// tracking, laser pointer, guide light and target-recognition switches,
// fine-aim, the information lines and the atmosphere and instrument settings.
#include <cmath>
#include <string>

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/mapview/NDCView.h"
#include "app/setup/ProfileT2.h"
#include "app/totalstation/LinkEnvironment.h"
#include "app/totalstation/T2.h"
#include "app/totalstation/T2Text.h"
#include "framework/CWnd.h"
#include "ui/CLoadStr.h"

using t2text::Format;
using t2text::OneOf;
using t2text::Dms;
using t2text::SplitDms;
using t2text::WithBlockCheck;

namespace {

// Turns driver requests into the command text of the model in use. The circle, station and
// settings methods choose by the model code in m_row, while the switches send command slots held
// in that row. The switches record the new state without checking the result of the send, so those
// members tell what was asked for, not what the instrument confirmed. On one model SetTrackingMode
// also rewrites stored slots, so that later commands carry the current tracking state.
constexpr UINT kModelStar = 0x40001;

// Null when the application object is missing or of another type; both callers then carry on with
// a fallback of their own.
CSurveyUtility* Utility()
{
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    return app ? app->GetSurveyUtility() : nullptr;
}

}  // namespace

// Brings an angle into 0 up to but not including 360; infinities and NaN give 0.
double T2::NormalizeDegrees(double angle)
{
    if (!std::isfinite(angle))
        return 0.0;
    // fmod keeps the sign of its input: 725 gives 5, but -390 gives -30, which the next step lifts
    // to 330.
    double a = std::fmod(angle, 360.0);
    if (a < 0.0)
        a += 360.0;
    // A tiny negative angle rounds up to a whole turn.
    return a >= 360.0 ? 0.0 : a;
}

int T2::SetCircle(double hz, CWnd* progress)
{
    // A circle set on another instrument than the setup's would orient the
    // wrong one: asked as a measurement asks.
    return VerifyInstrument(progress) ? SetHorizontalAngle(hz, progress) : 0;
}

// Builds the model's circle command, keeps it in m_row.setHz and waits for the answer. A model
// without a branch gives 0 with nothing sent. The instrument is not verified here; SetCircle does
// that first.
int T2::SetHorizontalAngle(double hz, CWnd* progress)
{
    // Whole turns at a time: 720 is 0, never 360 or 2 pi.
    hz = NormalizeDegrees(hz);
    const UINT code = m_row.code;
    const Dms a = SplitDms(hz);
    std::string command;
    if (t2text::IsRpcModel(code)) {
        SendText("%R1Q,2008,2008:3\r\n", progress, 0, 0);
        command = Format("%%R1Q,2113,2113:%f\r\n", hz * t2text::kDegreesToRadians);
    } else if (code == 0x10002) {
        // Whole hundred-thousandths of a degree, zero-padded to eight digits: 45.5 becomes
        // 04550000.
        command = Format("PUT/21...3+%08.0f \r\n", hz * 100000.0);
    } else if (code == 0x20001 || code == 0x20008) {
        command = WithBlockCheck(Format("ZB1+%03.0f%02.0f%02.0fd", a.d, a.m, a.s));
        CRadio* radio = GetRadio();
        // The block check was computed before this wrapping, so it covers the ZB1 command alone
        // and not the two commands around it.
        if (radio && radio->GetEffectiveConnection(code) == 3)
            command = std::string("N078\x03") + command + "F123118\x03";
    } else if (OneOf(code, {0x20002, 0x20004, 0x4000002, 0x8000001})) {
        command = std::string("J074\x03") + WithBlockCheck(Format("J+%03.0f%02.0f%02.0fd", a.d, a.m, a.s));
        // The command is only built so far, so this pause falls before anything is sent.
        if (code == 0x8000001)
            Env().Pause(1000);
    } else if (code == 0x2000001) {
        command = std::string("J074\x03\r\n") + WithBlockCheck(Format("J+%03.0f%02.0f%02.0fd", a.d, a.m, a.s)) +
                  "\r\n";
    } else if (OneOf(code, {0x20010, 0x20020, 0x40002, 0x40008, 0x40010, 0x4000001, 0x4000004, 0x4000008,
                            0x40000001, 0x40000002, 0x80000001})) {
        // The digits after the point are minutes and seconds, not a decimal fraction: 12 degrees 5
        // minutes 9 seconds is sent as 12.0509.
        command = Format("/Dc %.0f.%02.0f%02.0f\r\n", a.d, a.m, a.s);
    } else if (code == kModelStar) {
        // The circle command goes out between *ST0 and a closing token that matches the tracking
        // state in force, *ST3 when active and *ST1 otherwise.
        command = Format("*ST0\r\n/Dc %.0f.%02.0f%02.0f\r\n", a.d, a.m, a.s) +
                  (m_trackingActive.load() == 1 ? "*ST3\r\n" : "*ST1\r\n");
    } else if (OneOf(code, {0x80002, 0x200001, 0x200002, 0x200008})) {
        command = Format("WG,21=%.0f.%02.0f%02.0f\r\n", a.d, a.m, a.s);
    } else if (code == 0x80001) {
        // This model takes a stored value rather than the wanted direction, so the current
        // direction is measured first and the stored value shifted by the difference.
        Shot measured;
        if (!Measure(&measured, 2, nullptr, nullptr))
            return 0;
        const std::string read = "RG,102\x04";
        if (!SendText(read, progress, 15835, 0))
            return 0;
        double stored = kUnset;
        GetObservation(&stored, nullptr, nullptr);
        double gon = (stored + hz - measured.hz) * t2text::kDegreesToGon;
        // The shift can leave the circle on either side. Stored 10, wanted 20 and measured 50
        // degrees give -20 degrees, or -22.2222 gon, which wraps to 377.7778.
        gon = std::fmod(gon, 400.0);
        if (gon < 0.0)
            gon += 400.0;
        command = Format("WG,102=%f\x04", gon);
    } else if (code == 0x400001) {
        // The literal is split after \x01 because C is a hexadecimal digit and would otherwise be
        // read as part of the escape.
        command = Format("\x01" "CT\x02!HAN%03.0f%02.0f%02.0f\x03", a.d, a.m, a.s);
        int sum = 0;
        // The check sum skips the leading \x01 but includes the closing \x03. For 12 degrees 5
        // minutes 9 seconds the sum is 757, the rest modulo 64 is 53, and adding 32 gives 85, the
        // letter U. The offset keeps the check character within 32 to 95, clear of control codes.
        for (size_t i = 1; i < command.size(); ++i)
            sum += static_cast<signed char>(command[i]);
        const int rest = sum - 64 * static_cast<int>(std::floor(sum / 64.0));
        command.push_back(static_cast<char>(rest + 32));
        command += "\x04\r\n";
    } else if (code == 0x800001) {
        command = Format("!KHz   |%11.0f.%02.0f%02.0f DMS \r\n", a.d, a.m, a.s);
    } else if (code == 0x10000004) {
        CSurveyUtility* util = Utility();
        const double radians = util ? util->ConvertAngle(hz, 6, 11) : hz * t2text::kDegreesToRadians;
        command = Format("set/hz_angle/%.4f\r\n", radians);
    } else {
        return 0;
    }
    m_row.setHz.Set(command);
    return SendAndWait(command.c_str(), static_cast<int>(command.size()), m_row.separator, 0, progress,
                       CString(CLoadStr(15835)), nullptr, 1, nullptr);
}

// Returns 0 without sending for a null station or any model but this one. Easting goes before
// northing, and without the utility the lengths go out unconverted.
int T2::SetStationCoordinates(const Pnt* station, double instrumentHeight)
{
    if (!station || m_row.code != 0x10040)
        return 0;
    CSurveyUtility* util = Utility();
    auto metres = [util](double v) { return util ? util->ConvertLength(v, 0, 1) : v; };
    return SendText(Format("%%R1Q,2010,2010:%.5f,%.5f,%.5f,%.5f\r\n", metres(station->easting),
                           metres(station->northing), metres(station->elevation), metres(instrumentHeight)),
                    nullptr, 0, 0);
}

// Returns the state before the call, not success. Without force, model 0x80001 is left untouched.
int T2::SetTrackingMode(int on, int force, CWnd* progress)
{
    const int previous = m_trackingActive.load();
    if (!force && m_row.code == 0x80001)
        return previous;
    on = on ? 1 : 0;
    m_trackingActive = on;
    m_trackingModeOn = on;
    if (on) {
        if (m_row.trackingOn.length > 0)
            SendSlot(m_row.trackingOn, progress, 15820, 0);
    } else {
        if (m_row.trackingOff.length > 0)
            SendSlot(m_row.trackingOff, progress, 15821, 0);
        // The arrow goes even when the model has no command for switching tracking off.
        Host().ClearTargetArrow();
    }
    if (m_row.code == kModelStar) {
        // The star make carries the tracking state in each command's
        // trailing state token.
        const std::string from = on ? "*ST1" : "*ST3";
        const std::string to = on ? "*ST3" : "*ST1";
        // Both tokens are four characters long, so the texts keep their length. The circle command
        // is not in the list because SetHorizontalAngle picks its token anew on each call.
        for (T2Command* slot : {&m_row.levelModeOff, &m_row.guideLightOff, &m_row.guideLightHigh, &m_row.infoQuery,
                                &m_row.lockOn, &m_row.lockOff, &m_row.edmSetup, &m_row.afterMeasure, &m_row.atrOn,
                                &m_row.atrOff, &m_row.searchFinish, &m_row.prismModeCommand,
                                &m_row.reflectorlessModeCommand, &m_row.measureAngles})
            ReplaceText(slot->text, from, to);
    }
    return previous;
}

// Both slots must be present, even to switch one way; otherwise nothing is sent or recorded.
int T2::SetLaserPointer(int on, CWnd* progress)
{
    if (!m_row.laserPointerOn.Present() || !m_row.laserPointerOff.Present())
        return 0;
    if (on)
        SendSlot(m_row.laserPointerOn, progress, 15818, 0);
    else
        SendSlot(m_row.laserPointerOff, progress, 15819, 0);
    m_laserPointerOn = on ? 1 : 0;
    // On this model either switch, on or off, also marks the other light as off, without a command
    // for it; SetGuideLight does the same in reverse.
    if (m_row.code == kModelStar)
        m_guideLightSwitch = 0;
    return 1;
}

// The presence of the off slot decides whether the model has a guide light. A level outside 1 to 3
// returns 0 and leaves the state alone, while an empty level slot still records the light as on.
int T2::SetGuideLight(int on, CWnd* progress)
{
    if (!m_row.guideLightOff.Present())
        return 0;
    if (on) {
        const int level = GetGuideLightLevel();
        const T2Command* slot = level == 1   ? &m_row.guideLightLow
                                : level == 2 ? &m_row.guideLightMid
                                : level == 3 ? &m_row.guideLightHigh
                                             : nullptr;
        if (!slot)
            return 0;
        // The progress text follows the level: level 2 uses 15815.
        if (slot->length > 0)
            SendSlot(*slot, progress, static_cast<unsigned>(15813 + level), 0);
        m_guideLightSwitch = 1;
    } else {
        if (m_row.guideLightOff.length > 0)
            SendSlot(m_row.guideLightOff, progress, 15817, 0);
        m_guideLightSwitch = 0;
    }
    if (m_row.code == kModelStar)
        m_laserPointerOn = 0;
    return 1;
}

// Releases the lock before switching on; switching off does not touch the lock. Both state members
// change together, even when the model has no slot to send.
int T2::SetAtrMode(int on, CWnd* progress)
{
    if (on) {
        SetLock(0, progress);
        if (m_row.atrOn.Present())
            SendSlot(m_row.atrOn, progress, 15787, 0);
        m_atrOn = 1;
    } else {
        if (m_row.atrOff.Present())
            SendSlot(m_row.atrOff, progress, 15788, 0);
        m_atrOn = 0;
    }
    m_targetRecognitionOn = on ? 1 : 0;
    return 1;
}

int T2::SetTargetRecognition(int on, CWnd* progress)
{
    if (!HasTargetRecognition() || !IsConnected())
        return 0;
    return SetAtrMode(on, progress);
}

// A model without a fine-aim command counts as success, so callers can go on to measure.
int T2::FineAdjust(CWnd* progress)
{
    if (m_row.fineAdjust.length < 1)
        return 1;
    if (m_row.code == 0x20001) {
        m_fineAdjustTick = Env().Now();
        m_row.searchStart.Set("C50070\x03");
        m_row.resendSearch = 1;
        SendSlot(m_row.fineAdjust, progress, 15789, 5);
        // Only this second send and the status after it decide the result; the outcome of the
        // fine-aim command before it is ignored.
        const int ok = SendSlot(m_row.searchStart, progress, 15789, 40);
        return ok && m_status.load() == 0 ? 1 : 0;
    }
    return SendSlot(m_row.fineAdjust, progress, 15789, 10);
}

// Without an info query the outputs stay untouched; after a failed query each output given is
// emptied. Null outputs are skipped.
bool T2::GetInstrumentInfo(CString* model, CString* serial, CString* version, CString* extra, CString* power)
{
    if (m_row.infoQuery.length < 1)
        return false;
    {
        // Old answers are cleared so that they cannot pass for new ones. The lock ends with this
        // block, so it is not held while the query waits.
        std::lock_guard<std::mutex> lock(m_dataMutex);
        for (CString& s : m_info)
            s.Empty();
    }
    const int ok = SendSlot(m_row.infoQuery, nullptr, 0, m_row.infoTimeout);
    CString* outs[5] = {model, serial, version, extra, power};
    for (int i = 0; i < 5; ++i)
        if (outs[i])
            *outs[i] = ok ? GetInfoText(i) : CString();
    return ok != 0;
}

// Sends just the values that differ from the kept copy; models in neither branch only have the
// copy replaced.
void T2::ApplyInstrumentSettings(InstrumentSettings settings)
{
    const InstrumentSettings& kept = m_instrumentSettings;
    const UINT code = m_row.code;
    auto send = [this](const std::string& text) { SendText(text, nullptr, 0, 0); };
    if (OneOf(code, {0x4000001, 0x4000008, 0x40000002})) {
        // One command carries both values, so a change in either sends both, rounded to whole
        // numbers.
        if (settings.temperature != kept.temperature || settings.pressure != kept.pressure)
            send(Format("/De 0.000,0.000,%.0f,%.0f\r\n", settings.temperature, settings.pressure));
        if (settings.option[3] != kept.option[3])
            send(Format("/Dn 0,%d\r\n", settings.option[3]));
        Env().Pause(500);
        const struct {
            int option;
            const char* format;
        } rest[] = {{2, "/Dn 1,%d\r\n"}, {1, "/Dn 3,%d\r\n"}, {4, "/Dn 4,%d\r\n"},
                    {0, "/Do 3,%d\r\n"}, {7, "/Do 4,%d\r\n"}, {8, "/Do 6,%d\r\n"}};
        // The table's first column is the index into option, which is not the number inside the
        // command.
        for (const auto& r : rest)
            if (settings.option[r.option] != kept.option[r.option])
                send(Format(r.format, settings.option[r.option]));
    } else if (code == 0x10000004) {
        if (settings.ppm != kept.ppm)
            send(Format("set/ppm/%.6f\r\n", settings.ppm));
        if (settings.refractionCoefficient != kept.refractionCoefficient)
            send(Format("set/refraction_coeff/%.5f\r\n", settings.refractionCoefficient));
        if (settings.pressure != kept.pressure || settings.temperature != kept.temperature)
            send(Format("set/temp_pressure/%.1f,%.1f\r\n", settings.temperature, settings.pressure));
        if (settings.option[7] != kept.option[7])
            send(Format("set/compensator/%d\r\n", settings.option[7]));
        if (settings.option[6] != kept.option[6])
            send(Format("set/hz_correction/%d\r\n", settings.option[6]));
        if (settings.option[1] != kept.option[1])
            send(Format("set/display_illumination/%d\r\n", settings.option[1]));
    }
    // This must stay last: kept refers to this same member, so assigning earlier would make every
    // comparison equal and send nothing.
    m_instrumentSettings = settings;
}

// Sends the model's queries without checking their results, then returns the copy held at that
// moment, also through out when given. Models in neither branch get the held copy with no query.
InstrumentSettings T2::ReadInstrumentSettings(InstrumentSettings* out)
{
    const UINT code = m_row.code;
    if (OneOf(code, {0x4000001, 0x4000008, 0x40000002})) {
        for (const char* q : {"De\r\n", "/Dm 0\r\n", "/Dm 1\r\n", "/Dm 3\r\n", "/Dm 4\r\n", "/Dp 3\r\n", "/Dp 4\r\n",
                              "/Dp 6\r\n"})
            SendText(q, nullptr, 0, 0);
    } else if (code == 0x10000004) {
        for (const char* q : {"get/ppm\r\n", "get/refraction_coeff\r\n", "get/temp_pressure\r\n",
                              "get/compensator\r\n", "get/hz_correction\r\n", "get/display_illumination\r\n"})
            SendText(q, nullptr, 0, 0);
    }
    if (out)
        *out = m_instrumentSettings;
    return m_instrumentSettings;
}
