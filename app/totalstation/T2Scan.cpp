// The total-station driver's scanning side: its progress windows, the
// request and reply exchange of the remote-procedure-call instruments, the
// scan capability query and the circle orientation around a scan.
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/setup/FileTransferTessel.h"
#include "app/setup/Orientate.h"
#include "app/setup/ScanDriver.h"
#include "app/setup/ScanParameters.h"
#include "app/totalstation/T2.h"
#include "framework/CWnd.h"
#include "kits/CProgressWnd.h"
#include "os/serial.h"
#include "ui/CLoadStr.h"

namespace {

constexpr double kRadiansToDegrees = 57.295779513082195;
constexpr double kDegreesToRadians = 0.017453292519943334;
// Longest reply line kept; anything longer is garbage and dropped.
constexpr size_t kMaxReplyLine = 8192;
// Longest data file name taken from the instrument (characters).
constexpr int kMaxFileName = 260;
constexpr unsigned kQueryText = 15978;
constexpr unsigned kStationFailed = 16080;
constexpr unsigned kCircleFailed = 16081;

enum ErrorStatus { kFine = 0, kNoLink = 1, kNoReply = 2, kBusy = 3 };

// A request's call and transaction numbers: "%R1Q,<call>,<transaction>:".
bool ParseRequest(const std::string& line, long* call, long* transaction)
{
    if (line.compare(0, 5, "%R1Q,") != 0)
        return false;
    char* end = nullptr;
    *call = std::strtol(line.c_str() + 5, &end, 10);
    if (!end || *end != ',')
        return false;
    const char* t = end + 1;
    *transaction = std::strtol(t, &end, 10);
    return end && end != t && *end == ':';
}

// A whole field as a number; false for anything else.
bool ToNumber(const std::string& field, double* out)
{
    if (field.empty() || field.size() > 64)
        return false;
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    std::setlocale(LC_NUMERIC, "C");
    char* end = nullptr;
    const double v = std::strtod(field.c_str(), &end);
    const bool ok = end && *end == '\0' && std::isfinite(v);
    std::setlocale(LC_NUMERIC, saved.c_str());
    if (ok)
        *out = v;
    return ok;
}

bool ToInteger(const std::string& field, long* out)
{
    if (field.empty() || field.size() > 20)
        return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(field.c_str(), &end, 10);
    if (!end || *end != '\0' || errno == ERANGE)
        return false;
    *out = v;
    return true;
}

// Bytes of the instrument (its code page) as text.
CString Widen(const std::string& bytes)
{
    std::wstring w;
    for (unsigned char c : bytes)
        w.push_back(static_cast<wchar_t>(c));
    return CString(w.c_str());
}

}  // namespace

// What the driver keeps for scanning between requests.
struct T2ScanLink {
    std::timed_mutex sending;  // one request on the wire at a time
    int lastReturnCode = 0;
    int errorStatus = kFine;
    int featureAvailable = 0;
    // The last angles (radians) and slope distance (metres) replied.
    double hz = 0.0, v = 0.0, slope = 0.0;
    bool anglesValid = false, distanceValid = false;
    int setAngleAccepted = 0;
    int blockCount = 0;
    std::unique_ptr<TesselBlockBuffer> block;  // made on the first block reply
    std::unique_ptr<CScanDriver> scanDriver;
    std::unique_ptr<CProgressWnd> progress[2];
};

T2ScanLink& T2::ScanLink()
{
    if (!m_scanLink) {
        m_scanLink = std::make_shared<T2ScanLink>();
        m_scanLink->scanDriver = std::make_unique<CScanDriver>(this);
    }
    return *m_scanLink;
}

CScanDriver* T2::GetScanDriver() { return ScanLink().scanDriver.get(); }

int T2::GetLastReturnCode() const { return m_scanLink ? m_scanLink->lastReturnCode : 0; }

int T2::GetErrorStatus() const { return m_scanLink ? m_scanLink->errorStatus : kFine; }

int T2::GetDownloadBlockCount() const { return m_scanLink ? m_scanLink->blockCount : 0; }

const TesselBlockBuffer* T2::GetBlockBuffer() const { return m_scanLink ? m_scanLink->block.get() : nullptr; }

void T2::ClearBlockBuffer()
{
    if (m_scanLink && m_scanLink->block)
        m_scanLink->block->Clear();
}

CProgressWnd* T2::ShowProgress(int cancellable, int range, const CString& title, const CString& text)
{
    auto& window = ScanLink().progress[cancellable ? 1 : 0];
    if (!window || !window->GetSafeHwnd()) {
        window = std::make_unique<CProgressWnd>();
        if (!window->Create(AfxGetMainWnd(), title, FALSE, cancellable ? TRUE : FALSE)) {
            window.reset();
            return nullptr;
        }
    }
    window->SetTitle(title);
    window->Clear();
    window->SetRange(0, range, 1);
    window->SetPos(0);
    window->SetText(text);
    window->PeekAndPump(FALSE);
    window->Show();
    return window.get();
}

void T2::HideProgress()
{
    if (!m_scanLink)
        return;
    for (auto& window : m_scanLink->progress)
        if (window && window->GetSafeHwnd())
            window->Hide();
}

int T2::SendAndWait(const char* request, int length, int timeoutSeconds, CWnd* progress)
{
    T2ScanLink& link = ScanLink();
    if (!request || length <= 0 || length > 1999) {
        link.errorStatus = kNoLink;
        return 0;
    }
    if (!m_connected || !m_port) {
        link.errorStatus = kNoLink;
        return 0;
    }
    std::unique_lock<std::timed_mutex> lock(link.sending, std::defer_lock);
    if (!lock.try_lock_for(std::chrono::milliseconds(2000))) {
        link.errorStatus = kBusy;
        return 0;
    }
    const std::string line(request, static_cast<size_t>(length));
    long call = 0;
    long transaction = 0;
    if (!ParseRequest(line, &call, &transaction)) {
        link.errorStatus = kNoLink;
        return 0;
    }

    COMMTIMEOUTS to{};
    to.ReadIntervalTimeout = MAXDWORD;
    to.ReadTotalTimeoutMultiplier = MAXDWORD;
    to.ReadTotalTimeoutConstant = 100;
    to.WriteTotalTimeoutConstant = 2000;
    ::SetCommTimeouts(m_port, &to);
    // A late reply to an earlier request must not be taken for this one.
    ::PurgeComm(m_port, PURGE_RXCLEAR);
    DWORD written = 0;
    if (!::WriteFile(m_port, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) ||
        written != line.size()) {
        link.errorStatus = kNoLink;
        return 0;
    }

    // The override (set by tests only) stands for every reply time, the
    // call's own included.
    const DWORD waitMs = m_replyTimeoutOverride ? m_replyTimeoutOverride
                         : timeoutSeconds > 0   ? static_cast<DWORD>(timeoutSeconds) * 1000u
                                                : GetReplyTimeout();
    // Real time: the instrument answers in real time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    std::string pending;
    // A long wait behind a cancellable window can be given up by the user.
    auto* bar = dynamic_cast<CProgressWnd*>(progress);
    while (std::chrono::steady_clock::now() < deadline) {
        if (bar) {
            bar->PeekAndPump(FALSE);
            if (bar->Cancelled()) {
                link.errorStatus = kNoReply;
                return 0;
            }
        }
        char buf[128];
        DWORD got = 0;
        if (!::ReadFile(m_port, buf, sizeof(buf), &got, nullptr)) {
            link.errorStatus = kNoLink;
            return 0;
        }
        if (TakeScanReplyBytes(buf, got, pending, call, transaction))
            return 1;
    }
    link.errorStatus = kNoReply;
    return 0;
}

int T2::TakeScanReplyBytes(const char* bytes, size_t length, std::string& pending, long call, long transaction)
{
    T2ScanLink& link = ScanLink();
    for (size_t i = 0; i < length; ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') {
            if (pending.size() < kMaxReplyLine)
                pending.push_back(c);
            else
                pending.clear();  // an overlong line is garbage
            continue;
        }
        if (pending.empty())
            continue;
        std::string reply;
        reply.swap(pending);
        // "%R1P,<communication code>,<transaction>:<return code>[,<results>]"
        if (reply.compare(0, 5, "%R1P,") != 0)
            continue;
        std::vector<std::string> fields;
        size_t start = 0;
        while (start <= reply.size() && fields.size() < 64) {
            size_t comma = reply.find(',', start);
            if (comma == std::string::npos)
                comma = reply.size();
            fields.push_back(reply.substr(start, comma - start));
            start = comma + 1;
        }
        if (fields.size() < 3)
            continue;
        const size_t colon = fields[2].find(':');
        long replyTransaction = 0;
        long returnCode = 0;
        if (colon == std::string::npos || !ToInteger(fields[2].substr(0, colon), &replyTransaction) ||
            !ToInteger(fields[2].substr(colon + 1), &returnCode) || replyTransaction != transaction)
            continue;
        link.lastReturnCode = static_cast<int>(returnCode);
        link.errorStatus = kFine;
        const std::string first = fields.size() > 3 ? fields[3] : std::string();
        double a = 0.0;
        double b = 0.0;
        double d = 0.0;
        switch (call) {
        case 2107:
            link.anglesValid = fields.size() > 4 && ToNumber(fields[3], &a) && ToNumber(fields[4], &b);
            if (link.anglesValid) {
                link.hz = a;
                link.v = b;
            }
            break;
        case 2108:
            link.anglesValid = fields.size() > 5 && ToNumber(fields[3], &a) && ToNumber(fields[4], &b);
            link.distanceValid = link.anglesValid && ToNumber(fields[5], &d) && d >= 0.0;
            if (link.anglesValid) {
                link.hz = a;
                link.v = b;
            }
            if (link.distanceValid)
                link.slope = d;
            break;
        case 2113:
            link.setAngleAccepted = returnCode == 0 ? 1 : 0;
            break;
        case 5139:
            link.featureAvailable = returnCode == 0 && first == "1" ? 1 : 0;
            break;
        case 23313: {
            long blocks = 0;
            // More blocks than any instrument memory holds is garbage.
            if (returnCode == 0)
                link.blockCount = ToInteger(first, &blocks) && blocks > 0 && blocks <= 10000000
                                      ? static_cast<int>(blocks)
                                      : 0;
            break;
        }
        case 23314:
            if (returnCode == 0) {
                std::string hex = first;
                if (hex.size() >= 2 && hex.front() == '"' && hex.back() == '"')
                    hex = hex.substr(1, hex.size() - 2);
                if (!link.block)
                    link.block = std::make_unique<TesselBlockBuffer>();
                // A block longer than the buffer is not taken at all.
                if (!link.block->Decode(hex.data(), hex.size()))
                    link.block->Clear();
            }
            break;
        case 23816: {
            long percent = 0;
            CScanParameters* record = link.scanDriver ? link.scanDriver->GetParameters() : nullptr;
            // A count the instrument cannot mean is not taken.
            if (returnCode == 0 && record && ToInteger(first, &percent) && percent >= 0 && percent <= 1000)
                record->SetProgress(static_cast<int>(percent));
            break;
        }
        case 23817: {
            CScanParameters* record = link.scanDriver ? link.scanDriver->GetParameters() : nullptr;
            if (returnCode == 0 && record && fields.size() > 3) {
                // The name is everything after the return code: a quoted
                // name may hold commas of its own.
                const size_t at = reply.find(',', reply.find(':')) + 1;
                CString name = Widen(reply.substr(at));
                if (name.GetLength() > kMaxFileName)
                    name = name.Left(kMaxFileName);
                // A name that is only quotes names no file: a scan with
                // it would count as complete with nothing to download.
                CString bare = name;
                bare.Remove(L'"');
                bare.Trim();
                if (!bare.IsEmpty())
                    record->SetDataFileName(name);
            }
            break;
        }
        default:
            break;
        }
        return 1;
    }
    return 0;
}

int T2::QueryScanSupport(int* first, int* second, CWnd* progress)
{
    if (!first || !second)
        return 0;
    auto* bar = dynamic_cast<CProgressWnd*>(progress);
    if (bar)
        bar->SetText(CString(CLoadStr(kQueryText)));
    int options[3] = {0, 0, 0};
    const char* requests[3] = {"%R1Q,5139,5139:23\r\n", "%R1Q,5139,5139:25\r\n", "%R1Q,5139,5139:34\r\n"};
    for (int i = 0; i < 3; ++i) {
        // The reply is parsed before SendAndWait returns, so no pause is
        // needed before reading the answer.
        ScanLink().featureAvailable = 0;
        if (SendAndWait(requests[i], static_cast<int>(std::strlen(requests[i])), 0, nullptr))
            options[i] = ScanLink().featureAvailable;
        if (bar)
            bar->StepIt();
    }
    *first = options[0] || options[1] ? 1 : 0;
    *second = options[0] || options[2] ? 1 : 0;
    return 1;
}

int T2::MeasureScanDirection(double* hzDegrees, double* zenithDegrees)
{
    T2ScanLink& link = ScanLink();
    link.anglesValid = false;
    const char request[] = "%R1Q,2107,2107:1\r\n";
    if (!SendAndWait(request, static_cast<int>(sizeof(request) - 1), 0, nullptr) || link.lastReturnCode != 0 ||
        !link.anglesValid)
        return 0;
    if (hzDegrees)
        *hzDegrees = link.hz * kRadiansToDegrees;
    if (zenithDegrees)
        *zenithDegrees = link.v * kRadiansToDegrees;
    return 1;
}

int T2::MeasureScanDistance(double* slopeMetres, CWnd* progress)
{
    T2ScanLink& link = ScanLink();
    link.anglesValid = link.distanceValid = false;
    const char request[] = "%R1Q,2108,2108:30000,1\r\n";
    if (!SendAndWait(request, static_cast<int>(sizeof(request) - 1), 0, progress) || link.lastReturnCode != 0 ||
        !link.distanceValid)
        return 0;
    if (slopeMetres)
        *slopeMetres = link.slope;
    return 1;
}

namespace {

// Sets the horizontal circle so that the current pointing reads hz degrees.
int SetCircle(T2& driver, double hz)
{
    hz = std::fmod(hz, 360.0);
    if (hz < 0.0)
        hz += 360.0;
    const char clear[] = "%R1Q,2008,2008:3\r\n";
    driver.SendAndWait(clear, static_cast<int>(sizeof(clear) - 1), 0, nullptr);
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    std::setlocale(LC_NUMERIC, "C");
    char line[80];
    std::snprintf(line, sizeof(line), "%%R1Q,2113,2113:%f\r\n", hz * kDegreesToRadians);
    std::setlocale(LC_NUMERIC, saved.c_str());
    return driver.SendAndWait(line, static_cast<int>(std::strlen(line)), 0, nullptr) == 1 &&
                   driver.GetLastReturnCode() == 0
               ? 1
               : 0;
}

// The circle reading the setup took on the backsight: the setup sets the
// circle to zero there.
constexpr double kBacksightCircle = 0.0;

}  // namespace

int T2::OrientForScan(COrientate* orientation, int setupType, CString* error)
{
    // The station goes to the instrument, so that the scan's points come
    // out in the job's coordinates.
    const Pnt* station = orientation ? orientation->GetStationPnt() : nullptr;
    int sent = 0;
    if (station && GetModelCode() == CScanDriver::kScanModelCode) {
        auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
        CSurveyUtility* util = app ? app->GetSurveyUtility() : nullptr;
        auto metres = [util](double v) { return util ? util->ConvertLength(v, 0, 1) : v; };
        const char* previous = std::setlocale(LC_NUMERIC, nullptr);
        const std::string saved = previous ? previous : "C";
        std::setlocale(LC_NUMERIC, "C");
        char line[160];
        std::snprintf(line, sizeof(line), "%%R1Q,2010,2010:%.5f,%.5f,%.5f,%.5f\r\n", metres(station->easting),
                      metres(station->northing), metres(station->elevation),
                      metres(orientation->instrumentHeight));
        std::setlocale(LC_NUMERIC, saved.c_str());
        sent = SendAndWait(line, static_cast<int>(std::strlen(line)), 0, nullptr);
    }
    if (!sent) {
        if (error)
            *error = CLoadStr(kStationFailed);
        return 0;
    }
    if (setupType != 1 && setupType != 2)
        return 1;
    double hz = 0.0;
    if (!MeasureScanDirection(&hz, nullptr) ||
        !SetCircle(*this, orientation->backsightAzimuth - kBacksightCircle + hz)) {
        if (error)
            *error = CLoadStr(kCircleFailed);
        return 0;
    }
    return 1;
}

int T2::RestoreAfterScan(COrientate* orientation, int setupType)
{
    if (setupType != 1 && setupType != 2)
        return 1;
    if (!orientation)
        return 0;
    double hz = 0.0;
    if (!MeasureScanDirection(&hz, nullptr))
        return 0;
    return SetCircle(*this, kBacksightCircle - orientation->backsightAzimuth + hz);
}
