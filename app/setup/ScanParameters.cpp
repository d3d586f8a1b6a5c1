/*
 * Keeps the settings, extents directions and progress of one scan, and converts its area type to
 * and from the codes used outside it. Directions live in two parallel vectors, horizontal and
 * zenith in degrees, that change together and are read back by index. Progress is atomic, so one
 * thread can write it while another polls it, and a changed percentage is announced to the main
 * window by a posted message.
 */
#include "app/setup/ScanParameters.h"

#include <ctime>

#include "framework/CWnd.h"
#include "framework/winuser.h"

namespace {

constexpr double kDegreesToRadians = 0.017453292519943334;
constexpr int kAreaTypeCount = 5;

}  // namespace

ScanDateTime ScanDateTime::Now()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local))
        return ScanDateTime();
    // Days from 1899-12-30 to the local date, by the civil calendar.
    const int y = local.tm_year + 1900 - (local.tm_mon < 2 ? 1 : 0);
    // January and February count as months 13 and 14 of the year before, which puts the leap day
    // last.
    const int m = local.tm_mon + 1 + (local.tm_mon < 2 ? 12 : 0);
    // The month term gives the days from 1 March to the start of the month, 31 for April. 1
    // January 1900 (year 1899, month 13) comes to 2 once the epoch is subtracted, and noon on that
    // day makes it 2.5.
    const long julian = 365L * y + y / 4 - y / 100 + y / 400 + (153L * (m - 3) + 2) / 5 + local.tm_mday;
    const long epoch = 365L * 1899 + 1899 / 4 - 1899 / 100 + 1899 / 400 + (153L * (12 - 3) + 2) / 5 + 30;
    ScanDateTime out;
    out.days = static_cast<double>(julian - epoch) +
               (local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec) / 86400.0;
    out.valid = 1;
    return out;
}

CScanParameters::CScanParameters() : m_start(ScanDateTime::Now()), m_end(m_start) {}

CScanParameters::CScanParameters(const CScanParameters& other) { CopyFrom(other); }

CScanParameters& CScanParameters::operator=(const CScanParameters& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

// The atomic progress rules out a generated copy, so the fields are copied by hand. A new member
// left out here would keep its default in the copy constructor and its old value in assignment.
void CScanParameters::CopyFrom(const CScanParameters& o)
{
    m_areaType = o.m_areaType;
    m_scanRate = o.m_scanRate;
    m_scanMode = o.m_scanMode;
    m_storeSNR = o.m_storeSNR;
    m_artifactFilter = o.m_artifactFilter;
    m_referenceDistance = o.m_referenceDistance;
    m_resolutionHz = o.m_resolutionHz;
    m_resolutionV = o.m_resolutionV;
    m_distanceFilter = o.m_distanceFilter;
    m_minDistance = o.m_minDistance;
    m_maxDistance = o.m_maxDistance;
    m_hz = o.m_hz;
    m_zenith = o.m_zenith;
    m_progress.store(o.m_progress.load());
    m_dataFile = o.m_dataFile;
    m_start = o.m_start;
    m_end = o.m_end;
    m_videoEnabled = o.m_videoEnabled;
    m_videoSelection = o.m_videoSelection;
    m_videoNumber = o.m_videoNumber;
    m_videoLevel = o.m_videoLevel;
}

void CScanParameters::SetAreaType(int type)
{
    if (type >= 0 && type < kAreaTypeCount)
        m_areaType = type;
}

int CScanParameters::GetRequestAreaType() const
{
    return m_areaType == kPartialDome ? kRectangle : m_areaType;
}

// A partial dome falls under 0, so AreaTypeFromRecord gives it back as a rectangle; the other four
// types survive the round trip.
int CScanParameters::GetRecordAreaType() const
{
    // The record's code names the area as the survey block does (0
    // rectangular, 1 full dome, 2 polygon, 3 window), so a full dome is never
    // read back as a polygon.
    switch (m_areaType) {
    case kFullDome:
        return 1;
    case kPolygon:
        return 2;
    case kHzVWindow:
        return 3;
    default:
        return 0;
    }
}

int CScanParameters::AreaTypeFromRecord(int code)
{
    switch (code) {
    case 1:
        return kFullDome;
    case 2:
        return kPolygon;
    case 3:
        return kHzVWindow;
    default:
        return kRectangle;
    }
}

void CScanParameters::SetScanRate(int rate)
{
    m_scanRate = rate;
    m_scanMode = rate == 3 ? 1 : 0;
}

void CScanParameters::AddPoint(double hzDegrees, double zenithDegrees)
{
    m_hz.push_back(hzDegrees);
    m_zenith.push_back(zenithDegrees);
}

void CScanParameters::SetPoint(int index, double hzDegrees, double zenithDegrees)
{
    if (index < 0 || index >= GetPointCount())
        return;
    m_hz[static_cast<size_t>(index)] = hzDegrees;
    m_zenith[static_cast<size_t>(index)] = zenithDegrees;
}

void CScanParameters::GetPoint(int index, double* hzDegrees, double* zenithDegrees) const
{
    if (index < 0 || index >= GetPointCount())
        return;
    if (hzDegrees)
        *hzDegrees = m_hz[static_cast<size_t>(index)];
    if (zenithDegrees)
        *zenithDegrees = m_zenith[static_cast<size_t>(index)];
}

void CScanParameters::GetPointRadians(int index, double* hz, double* zenith) const
{
    if (index < 0 || index >= GetPointCount())
        return;
    if (hz)
        *hz = m_hz[static_cast<size_t>(index)] * kDegreesToRadians;
    if (zenith)
        *zenith = m_zenith[static_cast<size_t>(index)] * kDegreesToRadians;
}

void CScanParameters::ClearPoints()
{
    m_hz.clear();
    m_zenith.clear();
}

// PostMessage queues the notice without waiting for the window, so the calling thread goes on at
// once. Starting from 0, reports of 40, 40 and 41 post for the first 40 and for 41.
void CScanParameters::SetProgress(int percent)
{
    if (percent != m_progress.load()) {
        static const UINT kScanProgress = RegisterWindowMessage(L"T2_ScanProgress");
        if (CWnd* frame = AfxGetMainWnd(); frame && frame->GetSafeHwnd())
            ::PostMessage(frame->GetSafeHwnd(), kScanProgress, 0, 0);
    }
    m_progress.store(percent);
}

void CScanParameters::ResetProgress()
{
    m_progress.store(0);
    m_dataFile.Empty();
}

// Cutting at the last backslash can leave a closing quotation mark: "C:\jobs\a.dat" with its
// quotes first becomes a.dat" and then a.dat. A name without a backslash is taken whole.
CString CScanParameters::GetDataFileName(int full) const
{
    if (full == 1)
        return m_dataFile;
    const int sep = m_dataFile.ReverseFind(L'\\');
    CString name = sep < 0 ? m_dataFile : m_dataFile.Mid(sep + 1);
    name.Remove(L'"');
    return name;
}

// Reaching 100 percent is not enough: the data file name must be there too.
int CScanParameters::IsComplete() const { return m_progress.load() >= 100 && !m_dataFile.IsEmpty() ? 1 : 0; }

// For both domes the answer is 0 whatever the setting, which itself stays as it is.
int CScanParameters::IsVideoAvailable() const
{
    return m_areaType == kFullDome || m_areaType == kPartialDome ? 0 : m_videoEnabled;
}
