// Path-command replies: the bare values answering "get/" and "meas/"
// commands, "?" answering "set/", "@E"/"@W" errors. Which value a reply
// carries is known only from the pending command.
#include <cmath>
#include <cstdlib>
#include <string>

#include "app/totalstation/T2.h"
#include "app/totalstation/T2ReplyText.h"

using namespace t2reply;

namespace {

constexpr double kRadiansToDegrees = 57.29577951308232;

// The leading run of "0123456789.-+" after blanks, as a number; 0 when
// there is none.
double LeadingNumber(const std::string& text)
{
    const size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos)
        return 0.0;
    const size_t end = text.find_first_not_of("0123456789.-+", start);
    double v = 0.0;
    if (!T2::GetSliceNumber(text, static_cast<int>(start),
                            static_cast<int>((end == std::string::npos ? text.size() : end)) - 1, &v))
        return 0.0;
    return v;
}

int LeadingInt(const std::string& text)
{
    const double v = LeadingNumber(text);
    return std::fabs(v) < 2147483647.0 ? static_cast<int>(v) : 0;
}

// Exactly count numeric comma fields.
bool Numbers(const std::string& reply, int count, double* out)
{
    if (T2::CountFields(reply, ',') != count)
        return false;
    for (int i = 0; i < count; ++i)
        if (!T2::GetFieldNumber(reply, ',', i, &out[i]))
            return false;
    return true;
}

}  // namespace

int T2::ParsePathReply(char* frame)
{
    if (!frame)
        return 0;
    m_returnCode = 0;
    std::string pending = GetLastCommand();
    const size_t cut = pending.find_first_of("\r\n");
    if (cut != std::string::npos) {
        pending.erase(cut);
        SetLastCommand(pending);
    }
    const std::string reply = FirstLine(frame);
    if (StartsWith(pending, "set") && StartsWith(reply, "?"))
        return 1;
    if (StartsWith(reply, "@W12"))
        return 0;

    std::unique_lock<std::mutex> lock(m_dataMutex);
    const CString text = Widen(reply);
    if (pending == "get/SN") {
        m_info[1] = L"Serial Number: " + text;
    } else if (pending == "get/instrument_model") {
        m_info[0] = L"Model: " + text;
    } else if (pending == "get/battery_level") {
        m_info[4] = L"Battery Power: " + text + L"%";
    } else if (pending == "get/laser_pl_intensity") {
        m_guideLightLevelReported = LeadingInt(reply);
        m_replies.laserIntensity = LeadingInt(reply);
    } else if (pending == "get/ppm") {
        m_replies.ppm = LeadingNumber(reply);
    } else if (pending == "get/refraction_coeff") {
        m_replies.refraction = LeadingNumber(reply);
    } else if (pending == "get/temp_pressure") {
        double v = 0.0;
        if (GetFieldNumber(reply, ',', 0, &v))
            m_replies.temperature = v;
        if (GetFieldNumber(reply, ',', 1, &v))
            m_replies.pressure = v;
    } else if (pending == "get/compensator") {
        m_replies.compensator = LeadingInt(reply);
    } else if (pending == "get/hz_correction") {
        m_replies.hzCorrection = LeadingInt(reply);
    } else if (pending == "get/display_illumination") {
        const int v = LeadingInt(reply);
        m_replies.displayIllumination = v == 0 ? 5 : v;
    } else if (pending == "meas/tilt_all") {
        if (StartsWith(reply, "@E10")) {
            m_crossTilt = m_lengthTilt = kUnset;
            m_status = kStatusError;
            return 1;
        }
        double v[2];
        if (!Numbers(reply, 2, v))
            return 0;
        m_crossTilt = -v[0] * kRadiansToDegrees;
        m_lengthTilt = -v[1] * kRadiansToDegrees;
        m_status = kStatusOk;
    } else if (pending == "meas/angle_gon") {
        double v[2];
        if (!Numbers(reply, 2, v))
            return 0;
        m_hz = v[0] * 0.9;
        m_zenith = v[1] * 0.9;
        const double hz = m_hz, zenith = m_zenith;
        lock.unlock();
        if (WriteTrack(&hz, &zenith, nullptr, 0))
            m_status = kStatusOk;
    } else if (pending == "meas/angle_degree") {
        double v[2];
        if (!Numbers(reply, 2, v))
            return 0;
        lock.unlock();
        const double hz = Ddms(v[0]), zenith = Ddms(v[1]);
        WriteTrack(&hz, &zenith, nullptr, 0);
    } else if (pending == "meas/distance_s") {
        double v[1];
        if (!Numbers(reply, 1, v))
            return 0;
        m_slope = v[0];
        m_status = kStatusOk;
        lock.unlock();
        WriteTrack(nullptr, nullptr, &v[0], 0);
    } else if (pending == "meas/all") {
        if (StartsWith(reply, "@E13")) {
            m_status = kStatusNoDistance;
            return 1;
        }
        double v[3];
        if (!Numbers(reply, 3, v))
            return 0;
        m_slope = v[0];
        m_hz = v[1] * 0.9;
        m_zenith = v[2] * 0.9;
        m_status = kStatusOk;
        const double hz = m_hz, zenith = m_zenith;
        lock.unlock();
        WriteTrack(&hz, &zenith, &v[0], 1);
    } else {
        return 0;
    }
    return 1;
}
