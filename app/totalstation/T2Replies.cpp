// What the reply parsers of every make share: the tracking copy under its
// mutex, acknowledgements through the link, descriptor EDM entries switched
// on and off, the kept reply state and the text and unit helpers.
#include <chrono>
#include <cmath>

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/totalstation/GPSSerial.h"
#include "app/totalstation/T2.h"
#include "app/totalstation/T2ReplyText.h"
#include "compute/cogo_angles.h"
#include "core/timeapi.h"
#include "ui/CLoadStr.h"

namespace t2reply {

std::string FirstLine(const char* frame)
{
    // A null frame is treated as an empty one and gives an empty line.
    std::string s = frame ? frame : "";
    const size_t start = s.find_first_not_of("\r\n");
    if (start == std::string::npos)
        return std::string();
    // Leading breaks must go first, or the search for the end would stop at once and return
    // nothing.
    s.erase(0, start);
    const size_t end = s.find_first_of("\r\n");
    if (end != std::string::npos)
        s.erase(end);
    return s;
}

bool StartsWith(const std::string& text, const char* prefix)
{
    // compare clips to the text's own length, so a text shorter than the prefix simply differs and
    // needs no length check.
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    // An empty search text is found at every position, so the loop would not end.
    if (from.empty())
        return;
    size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        // Stepping past the inserted text keeps it from being searched again; replacing "a" by
        // "aa" would otherwise run forever.
        at += to.size();
    }
}

CString Widen(const std::string& bytes)
{
    std::wstring w;
    // Reading bytes as unsigned keeps those from 0x80 up from being sign-extended: 0xE9 becomes
    // character 0xE9.
    for (unsigned char c : bytes)
        w.push_back(static_cast<wchar_t>(c));
    return CString(w.c_str());
}

CString Text(unsigned id) { return CString(CLoadStr(id)); }

CString TextFormat(unsigned id, ...)
{
    const CString format = Text(id);
    CString s;
    va_list args;
    va_start(args, id);
    // The format is loaded at run time, so the compiler cannot check that the arguments fit its
    // specifiers; callers must match them to the resource.
    s.FormatV(format, args);
    va_end(args);
    return s;
}

double Ddms(double packed) { return ddms2d(packed); }

double Normalise180(double degrees)
{
    // fmod keeps the sign and leaves less than a full turn, so one correction is enough: 270 gives
    // -90, and -180 gives 180.
    double d = std::fmod(degrees, 360.0);
    if (d > 180.0)
        d -= 360.0;
    else if (d <= -180.0)
        d += 360.0;
    return d;
}

namespace {

const CSurveyUtility* Utility()
{
    // Null without a running program of this type; the conversions below then return their value
    // unchanged.
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    return app ? app->GetSurveyUtility() : nullptr;
}

}  // namespace

double CurrentToMetres(double value)
{
    const CSurveyUtility* util = Utility();
    return util ? util->ConvertLength(value, util->GetLengthUnit(0), UNIT_METRE) : value;
}

double MetresToCurrent(double metres)
{
    const CSurveyUtility* util = Utility();
    return util ? util->ConvertLength(metres, UNIT_METRE, 0) : metres;
}

double ToCurrentUnit(double value, int unit)
{
    // Goes by way of metres, so without a running program 10 feet comes out as 3.048.
    return MetresToCurrent(value * CSurveyUtility::LengthToMetres(unit));
}

bool SliceNumber(const std::string& text, int start, int end, double* out)
{
    return T2::GetSliceNumber(text, start, end, out) == 1;
}

// All three groups must parse, otherwise out is left untouched. The factor places the seconds'
// decimal point: 123, 45 and 305 with 0.1 mean 30.5 seconds, or 123.75847 degrees.
bool GroupAngle(const std::string& text, int d0, int d1, int m0, int m1, int s0, int s1, double secondsFactor,
                double* out)
{
    double d = 0.0, m = 0.0, s = 0.0;
    if (!SliceNumber(text, d0, d1, &d) || !SliceNumber(text, m0, m1, &m) || !SliceNumber(text, s0, s1, &s))
        return false;
    *out = d + m / 60.0 + s * secondsFactor / 3600.0;
    return true;
}

// The tick count wraps after about 49.7 days, so take elapsed time by unsigned subtraction rather
// than comparing two ticks.
DWORD Now() { return ::GetTickCount(); }

}  // namespace t2reply

// A null pointer leaves its value as it was, and isNew can only raise the flag, not clear it.
bool T2::WriteTrack(const double* hz, const double* v, const double* slope, int isNew, const DWORD* tick)
{
    // The wait is limited to half a second; false means nothing at all was written.
    std::unique_lock<std::timed_mutex> lock(m_trackMutex, std::chrono::milliseconds(500));
    if (!lock.owns_lock())
        return false;
    if (hz)
        m_trackHz = *hz;
    if (v)
        m_trackZenith = *v;
    if (slope)
        m_trackSlope = *slope;
    if (isNew)
        m_trackNew = 1;
    if (tick) {
        // The tick belongs to the reply state and so needs the data mutex, taken here while the
        // track mutex is held. Code that needs both must lock in this order, or two threads can
        // deadlock.
        std::lock_guard<std::mutex> data(m_dataMutex);
        m_replies.trackTick = *tick;
    }
    return true;
}

void T2::WriteToLink(const std::string& bytes, int secondLink)
{
    // The link's write is serialised with the senders' own, so an
    // acknowledgement never lands inside a command being written.
    CGPSSerial* link = secondLink ? m_laserLink.get() : m_link.get();
    // With no link, or a closed one, the bytes are dropped and the caller is not told.
    if (link && link->IsOpen())
        link->Write(bytes.data(), static_cast<int>(bytes.size()));
}

void T2::RemoveEdmMode(int index)
{
    if (!IsValidEdmModeIndex(index))
        return;
    // The slot is emptied in place, so the indexes of the other modes do not shift.
    T2EdmMode& mode = m_row.edmModes[index];
    mode.name.clear();
    mode.shortName.clear();
    mode.command.Disable();
}

void T2::EnableEdmMode(int index)
{
    if (!IsValidEdmModeIndex(index))
        return;
    T2Command& c = m_row.edmModes[index].command;
    // The length is rebuilt from the command's text; names cleared by RemoveEdmMode do not come
    // back.
    c.length = static_cast<int>(c.text.size());
}

T2ReplyState T2::GetReplyState() const
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    return m_replies;
}

void T2::SetReplyState(const T2ReplyState& state)
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    // Replaces the whole state, including the trackTick that WriteTrack sets under the same mutex.
    m_replies = state;
}

void T2::GetTiltValues(double* cross, double* length) const
{
    // One lock covers both reads, so the two tilts belong together. Either pointer may be null.
    std::lock_guard<std::mutex> lock(m_dataMutex);
    if (cross)
        *cross = m_crossTilt;
    if (length)
        *length = m_lengthTilt;
}
