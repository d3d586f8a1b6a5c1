/*
 * Drives a scan by sending one request line at a time and waiting for its reply. StartScan walks
 * the bound record in a fixed order: create, directions, resolution, options, distance limits if
 * wanted, start. The user's commands pass CheckInstrument, then Request, and change m_state only
 * after a good answer. PollStatus returns no progress; GetStatusText reads that from the record
 * and turns a running scan at 100 into a complete one. SetParameters must come before StartScan,
 * which returns 0 without a record.
 */
#include "app/setup/ScanDriver.h"

#include "app/setup/TargetCollection.h"

#include <clocale>
#include <cstdio>
#include <string>

#include "app/mainframe/Prompt.h"
#include "app/setup/ScanParameters.h"
#include "app/setup/TargetCollection.h"
#include "app/totalstation/T2.h"
#include "kits/CProgressWnd.h"
#include "ui/CLoadStr.h"

namespace {

// Message texts.
constexpr unsigned kNoScannerCaption = 15747;
constexpr unsigned kNoScanner = 15748;
constexpr unsigned kStartCaption = 15749;
constexpr unsigned kNoReply = 15750;
constexpr unsigned kCreateRefused = 15751;
constexpr unsigned kStartRefused = 15752;
constexpr unsigned kAbortCaption = 15753;
constexpr unsigned kAbortRefused = 15754;
constexpr unsigned kPauseCaption = 15755;
constexpr unsigned kResumeCaption = 15756;
constexpr unsigned kResumeRefused = 15757;
constexpr unsigned kFileNameCaption = 15758;
constexpr unsigned kStatusIdle = 15759;
constexpr unsigned kStatusPaused = 15760;
constexpr unsigned kStatusScanning = 15761;

// These codes select the label in CallLabel. The request lines spell the same numbers out again in
// their text, so the two must be kept in step.
constexpr int kCreateScan = 23808;
constexpr int kStartScan = 23809;
constexpr int kAddScanPoint = 23810;
constexpr int kSetAngleResolution = 23811;
constexpr int kAbortScan = 23812;
constexpr int kPauseScan = 23813;
constexpr int kResumeScan = 23814;
constexpr int kStatusPoll = 23816;
constexpr int kGetScanDataFileName = 23817;
constexpr int kSetScanRate = 23819;
constexpr int kSetScanMode = 23820;
constexpr int kSetMinMaxDist = 23822;
constexpr int kSetStoreSNR = 23825;
constexpr int kSetArtifactFilter = 23829;

constexpr double kDegreesToRadians = 0.017453292519943334;
constexpr int kReplySeconds = 1;
// An abort is given ten times the usual wait for its reply.
constexpr int kAbortReplySeconds = 10;

// A request line; numbers always with a point, whatever the locale says.
template <class... Args>
std::string RequestLine(const char* format, Args... args)
{
    // The name is copied into a string because the next setlocale call may overwrite the text this
    // pointer refers to.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = previous ? previous : "C";
    // Under a locale with a decimal comma, 0.5 would be written "0,500", and the comma already
    // separates the arguments of a request.
    std::setlocale(LC_NUMERIC, "C");
    char buf[160];
    // The format passes through snprintf, so callers write "%%R1Q" to send "%R1Q". Fixed lines
    // that bypass this function carry a single percent sign and their own line ending. Text beyond
    // 159 characters would be cut.
    std::snprintf(buf, sizeof(buf), format, args...);
    std::setlocale(LC_NUMERIC, saved.c_str());
    return std::string(buf) + "\r\n";
}

}  // namespace

CScanDriver::CScanDriver(T2* driver) : m_driver(driver) {}

void CScanDriver::SetParameters(CScanParameters* parameters)
{
    // A null record is accepted; the methods that need one test for it. Nothing is sent to the
    // instrument here.
    m_parameters = parameters;
    m_state = kIdle;
}

const wchar_t* CScanDriver::CallLabel(int call)
{
    switch (call) {
    case kCreateScan: return L"CreateScan";
    case kStartScan: return L"StartScan";
    case kAddScanPoint: return L"AddScanPoint";
    case kSetAngleResolution: return L"SetAngleResolution";
    case kAbortScan: return L"AbortScan";
    case kPauseScan: return L"PauseScan";
    case kResumeScan: return L"ResumeScan";
    case kGetScanDataFileName: return L"GetScanDataFileName";
    case kSetScanRate: return L"SetScanRate";
    case kSetScanMode: return L"SetScanMode";
    case kSetMinMaxDist: return L"SetMinMaxDist";
    case kSetStoreSNR: return L"SetStoreSNR";
    case kSetArtifactFilter: return L"SetArtifactFilter";
    // The status poll ends here too; it is sent quietly, so its label is not shown.
    default: return L"";
    }
}

void CScanDriver::ShowMessage(unsigned caption, const CString& text)
{
    CPrompt prompt(CString(CLoadStr(caption)), 4);
    prompt.ShowMessage(text, CString(), nullptr, 594, 628);
}

T2* CScanDriver::CheckInstrument()
{
    // The model code must match exactly; another connected instrument gets the same message as
    // none.
    if (m_driver && m_driver->GetModelCode() == kScanModelCode && m_driver->IsConnected())
        return m_driver;
    ShowMessage(kNoScannerCaption, CString(CLoadStr(kNoScanner)));
    return nullptr;
}

int CScanDriver::Request(T2* driver, const char* line, int call, int timeoutSeconds, unsigned caption, bool quiet)
{
    // Success here means that a reply came, not that the instrument agreed. Callers for which a
    // refusal matters look at GetReturnCode straight afterwards, before another request is sent.
    if (driver->SendAndWait(line, static_cast<int>(std::char_traits<char>::length(line)), driver->GetRow().separator,
                          timeoutSeconds, nullptr, CString(), nullptr, 1, nullptr))
        return 1;
    if (!quiet) {
        CString text;
        text.Format(CString(CLoadStr(kNoReply)), CallLabel(call), driver->GetErrorStatus());
        ShowMessage(caption, text);
    }
    return 0;
}

int CScanDriver::MeasurePoint()
{
    // Tested before the instrument, so a missing record neither shows a message nor starts a
    // measurement.
    if (!m_parameters)
        return 0;
    T2* driver = CheckInstrument();
    if (!driver)
        return 0;
    // Angles only, without fine-aim: an extents direction needs no target.
    Shot shot;
    int kind = 2;
    const int result = driver->Measure(&shot, 2, nullptr, &kind);
    if (result == 1)
        m_parameters->AddPoint(shot.hz, shot.zenith);
    return result == 1 ? 1 : 0;
}

int CScanDriver::MeasureDistance(double* distance)
{
    // Written first, so that each failing return below leaves the failure value in place. A null
    // pointer is allowed, and the measurement is then made without handing back its result.
    if (distance)
        *distance = -99999999.0;
    T2* driver = CheckInstrument();
    if (!driver)
        return 0;
    // A scan measures without a prism: the connected make's reflectorless
    // target becomes the foresight target.
    if (CTargetCollection* targets = driver->GetTargets())
        targets->SelectTargetByTypeAndMake(CTargetCollection::kForesight, CTarget::kReflectorless,
                                           driver->GetOnboardLinkType(), 0.0);
    CWnd* progress = driver->ShowProgress(0, 4, CString(CLoadStr(15812)), CString(CLoadStr(27613)));
    Shot shot;
    const int result = driver->Measure(&shot, 1, progress, nullptr);
    // Hidden before the result is tested, so the progress window also goes away after a failed
    // measurement.
    driver->HideProgress();
    if (result != 1)
        return 0;
    if (distance)
        *distance = shot.slopeDist;
    return 1;
}

int CScanDriver::StartScan()
{
    T2* driver = CheckInstrument();
    if (!driver)
        return 0;
    // From here on a failed step returns with the state idle, so the control dialog offers Start
    // again and the next attempt begins with the create request. A failed instrument check above
    // leaves the state as it was.
    m_state = kIdle;
    if (!m_parameters)
        return 0;
    const CScanParameters& p = *m_parameters;

    if (!Request(driver, RequestLine("%%R1Q,23808,23808:%d,%d", p.GetRequestAreaType(), 2).c_str(), kCreateScan,
                 kReplySeconds, kStartCaption, false))
        return 0;
    // The reply arrived but carries a refusal, which has a message of its own instead of the one
    // for a missing reply.
    if (driver->GetReturnCode() == 2) {
        ShowMessage(kStartCaption, CString(CLoadStr(kCreateRefused)));
        return 0;
    }
    // The directions go out in the record's order, one request for each; with no points the loop
    // sends nothing.
    for (int i = 0; i < p.GetPointCount(); ++i) {
        double hz = 0.0;
        double zenith = 0.0;
        p.GetPointRadians(i, &hz, &zenith);
        if (!Request(driver, RequestLine("%%R1Q,23810,23810:%.15f,%.15f", hz, zenith).c_str(), kAddScanPoint,
                     kReplySeconds, kStartCaption, false))
            return 0;
    }
    // The record holds the resolution in degrees and the request takes radians: 0.5 degrees is
    // sent as 0.008726646259972. The points above already come in radians.
    if (!Request(driver,
                 RequestLine("%%R1Q,23811,23811:%.15f,%.15f", p.GetResolutionHz() * kDegreesToRadians,
                             p.GetResolutionV() * kDegreesToRadians)
                     .c_str(),
                 kSetAngleResolution, kReplySeconds, kStartCaption, false))
        return 0;
    const struct {
        const char* format;
        int value;
        int call;
    } options[] = {
        {"%%R1Q,23819,23819:%d", p.GetScanRate(), kSetScanRate},
        {"%%R1Q,23820,23820:%d", p.GetScanMode(), kSetScanMode},
        {"%%R1Q,23825,23825:%d", p.GetStoreSNR(), kSetStoreSNR},
        {"%%R1Q,23829,23829:%d", p.GetArtifactFilter(), kSetArtifactFilter},
    };
    for (const auto& option : options)
        if (!Request(driver, RequestLine(option.format, option.value).c_str(), option.call, kReplySeconds,
                     kStartCaption, false))
            return 0;
    // The limits are sent only when the filter is exactly 1, with three decimals: 1.5 and 80 go
    // out as "1.500,80.000".
    if (p.GetDistanceFilter() == 1 &&
        !Request(driver, RequestLine("%%R1Q,23822,23822:%.3f,%.3f", p.GetMinDistance(), p.GetMaxDistance()).c_str(),
                 kSetMinMaxDist, kReplySeconds, kStartCaption, false))
        return 0;
    if (!Request(driver, "%R1Q,23809,23809:\r\n", kStartScan, kReplySeconds, kStartCaption, false))
        return 0;
    if (driver->GetReturnCode() == 2) {
        ShowMessage(kStartCaption, CString(CLoadStr(kStartRefused)));
        return 0;
    }
    // Set only once the start request is answered and not refused; from then on the dialog's timer
    // polls.
    m_state = kScanning;
    m_parameters->SetStartTime(ScanDateTime::Now());
    return 1;
}

int CScanDriver::AbortScan()
{
    T2* driver = CheckInstrument();
    if (!driver)
        return 0;
    if (!Request(driver, "%R1Q,23812,23812:\r\n", kAbortScan, kAbortReplySeconds, kAbortCaption, false))
        return 0;
    // A refused or unanswered abort leaves the state alone, so a running scan goes on being shown
    // and polled as running.
    if (driver->GetReturnCode() == 3) {
        ShowMessage(kAbortCaption, CString(CLoadStr(kAbortRefused)));
        return 0;
    }
    m_state = kIdle;
    return 1;
}

int CScanDriver::PauseScan()
{
    T2* driver = CheckInstrument();
    if (!driver)
        return 0;
    if (!Request(driver, "%R1Q,23813,23813:\r\n", kPauseScan, kReplySeconds, kPauseCaption, false))
        return 0;
    // Without a reply this is not reached and the scan still counts as running.
    m_state = kPaused;
    return 1;
}

int CScanDriver::ResumeScan()
{
    T2* driver = CheckInstrument();
    if (!driver)
        return 0;
    if (!Request(driver, "%R1Q,23814,23814:\r\n", kResumeScan, kReplySeconds, kResumeCaption, false))
        return 0;
    if (driver->GetReturnCode() == 3) {
        ShowMessage(kResumeCaption, CString(CLoadStr(kResumeRefused)));
        return 0;
    }
    m_state = kScanning;
    return 1;
}

int CScanDriver::PollStatus(T2* driver)
{
    if (!driver)
        return 0;
    // The caption is 0 because a quiet request shows no message; a lost reply just returns 0 and
    // the next timer tick asks again.
    return Request(driver, "%R1Q,23816,23816:\r\n", kStatusPoll, kReplySeconds, 0, true);
}

int CScanDriver::GetScanDataFileName()
{
    T2* driver = CheckInstrument();
    if (!driver)
        return 0;
    return Request(driver, "%R1Q,23817,23817:\r\n", kGetScanDataFileName, kReplySeconds, kFileNameCaption, false);
}

int CScanDriver::GetStatusText(CString* text)
{
    if (!text)
        return 0;
    const int progress = m_parameters ? m_parameters->GetProgress() : 0;
    int state = m_state.load();
    // Only a running scan can complete: one paused at 100 stays paused until it is resumed. A
    // count of 101 completes just as 100 does.
    if (state == kScanning && progress >= 100) {
        // Only a scan that really reached its end moves on; a count beyond
        // 100 is taken as the end as well.
        m_state = kComplete;
        state = kComplete;
    }
    switch (state) {
    case kPaused:
        text->Format(CString(CLoadStr(kStatusPaused)), progress);
        return 0;
    case kScanning:
        text->Format(CString(CLoadStr(kStatusScanning)), progress);
        return 0;
    case kComplete:
        if (!m_parameters) {
            *text = CLoadStr(kStatusIdle);
            return 0;
        }
        // The instrument is asked only while the record has no name, so later calls reuse the
        // stored one. If the request fails the name stays empty, the result is 0, and the next
        // call asks again.
        if (m_parameters->GetDataFileName(1).IsEmpty())
            GetScanDataFileName();
        *text = m_parameters->GetDataFileName(0);
        // Without a file name there is nothing to download: not a result.
        return text->IsEmpty() ? 0 : 1;
    default:
        *text = CLoadStr(kStatusIdle);
        return 0;
    }
}
