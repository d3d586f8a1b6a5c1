// The total-station driver's scanning side: its progress windows, the scan
// driver and download buffer, the scan capability query and the circle
// orientation around a scan.
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/setup/FileTransferTessel.h"
#include "app/setup/Orientate.h"
#include "app/setup/ScanDriver.h"
#include "app/setup/ScanParameters.h"
#include "app/totalstation/LinkEnvironment.h"
#include "app/totalstation/T2.h"
#include "framework/CWnd.h"
#include "kits/CProgressWnd.h"
#include "ui/CLoadStr.h"

namespace {

constexpr unsigned kQueryText = 15978;
constexpr unsigned kStationFailed = 16080;
constexpr unsigned kCircleFailed = 16081;

}  // namespace

// The driver's scan driver, progress windows and download buffer.
struct T2ScanLink {
    std::unique_ptr<TesselBlockBuffer> block;  // made on the first block reply
    std::unique_ptr<CScanDriver> scanDriver;
    std::unique_ptr<CProgressWnd> progress[2];
};

T2ScanLink& T2::ScanLink()
{
    if (!m_scanLink) {
        m_scanLink = std::make_shared<T2ScanLink>();
        m_scanLink->scanDriver = std::make_unique<CScanDriver>(this);
        m_scanLink->block = std::make_unique<TesselBlockBuffer>();
    }
    return *m_scanLink;
}

CScanDriver* T2::GetScanDriver() { return ScanLink().scanDriver.get(); }

TesselBlockBuffer& T2::BlockBuffer() { return *ScanLink().block; }

const TesselBlockBuffer* T2::GetBlockBuffer() const
{
    return m_scanLink && m_scanLink->block && m_scanLink->block->length ? m_scanLink->block.get() : nullptr;
}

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

int T2::QueryInstrumentOptions(int* first, int* second, CWnd* progress)
{
    if (!first || !second)
        return 0;
    auto* bar = dynamic_cast<CProgressWnd*>(progress);
    if (bar)
        bar->SetText(CString(CLoadStr(kQueryText)));
    int options[3] = {0, 0, 0};
    const char* requests[3] = {"%R1Q,5139,5139:23\r\n", "%R1Q,5139,5139:25\r\n", "%R1Q,5139,5139:34\r\n"};
    for (int i = 0; i < 3; ++i) {
        // The reply is parsed before SendAndWait returns.
        m_featureAvailable = 0;
        if (SendAndWait(requests[i]))
            options[i] = m_featureAvailable.load();
        Env().Pause(500);
        if (bar)
            bar->StepIt();
    }
    *first = options[0] || options[1] ? 1 : 0;
    *second = options[0] || options[2] ? 1 : 0;
    return 1;
}

namespace {

// The circle reading the setup took on the backsight (0 when none was kept).
double BacksightCircle(const COrientate& orientation)
{
    return orientation.backsightShot.hz == T2::kUnset ? 0.0 : orientation.backsightShot.hz;
}

}  // namespace

int T2::OrientCircle(COrientate* orientation, int setupKind, CString* text)
{
    // The station goes to the instrument, so that the scan's points come
    // out in the job's coordinates.
    const Pnt* station = orientation ? orientation->GetStationPnt() : nullptr;
    if (!SetStationCoordinates(station, orientation ? orientation->instrumentHeight : 0.0)) {
        if (text)
            *text = CLoadStr(kStationFailed);
        return 0;
    }
    if (setupKind != 1 && setupKind != 2)
        return 1;
    // The circle is read and set on the setup's instrument only: asked once
    // before both, as a measurement asks.
    Shot here;
    if (!VerifyInstrument(nullptr) || !MeasureAngles(&here, nullptr) ||
        !SetHorizontalAngle(orientation->backsightAzimuth - BacksightCircle(*orientation) + here.hz, nullptr)) {
        if (text)
            *text = CLoadStr(kCircleFailed);
        return 0;
    }
    return 1;
}

int T2::ReleaseCircle(COrientate* orientation, int setupKind)
{
    if (setupKind != 1 && setupKind != 2)
        return 1;
    if (!orientation)
        return 0;
    Shot here;
    if (!VerifyInstrument(nullptr) || !MeasureAngles(&here, nullptr))
        return 0;
    return SetHorizontalAngle(BacksightCircle(*orientation) - orientation->backsightAzimuth + here.hz, nullptr);
}
