/*
 * Holds one tilt reading in degrees and derives bubble offsets, texts and a level verdict from it.
 * The reading comes from the shared driver through ReadTilt or from the caller through SetReading,
 * and the other methods work on that copy until it is replaced. Update chains the steps: read,
 * check that the reading is usable, then compare it with the tolerance.
 */
#include "app/setup/LevelBubbleLogic.h"

#include <algorithm>
#include <cmath>

#include "app/core/SurveyUtility.h"
#include "app/setup/ProfileT2.h"
#include "app/setup/TargetCollection.h"
#include "ui/CHiDpi.h"
#include "ui/CKVBaseApp.h"
#include "ui/CLoadStr.h"

namespace {

constexpr int kStatusOutOfRange = 4096;
constexpr UINT kMsgNotLevel = 15247;
constexpr const wchar_t* kInvalid = L"Invalid Level Data";

int ScaledX(int pixels)
{
    CKVBaseApp* app = KVGetApp();
    CHiDpi* hiDpi = app ? app->GetHiDpi() : nullptr;
    return hiDpi ? hiDpi->ScaleX(pixels) : pixels;
}

int Round0(double value) { return static_cast<int>(CSurveyUtility::RoundTo(value, 0)); }

const CProfileT2* CurrentProfile()
{
    const T2* driver = CTarget::GetDriver();
    return driver ? driver->GetProfile() : nullptr;
}

}  // namespace

CLevelBubbleLogic::CLevelBubbleLogic() : m_bubbleRadius(ScaledX(45)), m_vialStep(ScaledX(5)) {}

void CLevelBubbleLogic::SetDisplay(double limit, double vialRatio, int bubbleRadius, int vialStep, int secondsMode)
{
    m_limit = limit;
    m_vialRatio = vialRatio;
    m_bubbleRadius = bubbleRadius;
    m_vialStep = vialStep;
    m_secondsMode = secondsMode;
}

void CLevelBubbleLogic::ReadTilt()
{
    if (const T2* driver = CTarget::GetDriver())
        driver->GetTiltReading(&m_reading);
    m_read = 1;
}

void CLevelBubbleLogic::SetReading(const CTiltReading& reading)
{
    m_reading = reading;
    m_read = 1;
}

int CLevelBubbleLogic::HasValidReading() const { return m_read && m_reading.IsValid() ? 1 : 0; }

// Out of range is kept apart from invalid: such a reading gets the not-level message, not the
// invalid-data text.
int CLevelBubbleLogic::IsUsable() const { return HasValidReading() && m_reading.status != kStatusOutOfRange ? 1 : 0; }

int CLevelBubbleLogic::LevelSecDiv()
{
    const CProfileT2* profile = CurrentProfile();
    return profile ? profile->GetLevelSecDiv() : 30;
}

int CLevelBubbleLogic::ComputeBubbles(int* a, int* b, int* c, int* d) const
{
    if (!HasValidReading())
        return 0;
    double t = m_reading.crossTilt;
    double l = m_reading.lengthTilt;
    if (m_flip == 1) {
        t = -t;
        l = -l;
    }
    const double m = -l;
    // Capping the radius but keeping the angle holds the bubble on the rim in the direction of
    // tilt. With limit 0.15 and radius 45 a degree is 300 pixels: t = 0 and m = 0.05 put a at 15
    // and b at 0, while m = 1 stops at 45.
    const double r = std::min(std::sqrt(t * t + m * m), m_limit);
    const double theta = std::atan2(t, m);
    const int secDiv = LevelSecDiv();
    // The division value cancels out of the vial's end stop, which is 120 * m_vialRatio divisions:
    // 8 at ratio 1/15, or 40 pixels at step 5. At 30 seconds per division, 0.05 degrees is 6
    // divisions and gives 30 pixels.
    const double range = secDiv * (1.0 / 30.0) * m_vialRatio;
    const double vialM = std::clamp(m, -range, range);
    const double vialT = std::clamp(t, -range, range);
    const double perDivision = secDiv / 3600.0;
    if (a)
        *a = Round0(m_bubbleRadius / m_limit * std::cos(theta) * r);
    if (b)
        *b = Round0(m_bubbleRadius / m_limit * std::sin(theta) * r);
    if (c)
        *c = Round0(m_vialStep * vialM / perDivision);
    if (d)
        *d = Round0(m_vialStep * vialT / perDivision);
    return 1;
}

int CLevelBubbleLogic::CheckTolerance(double toleranceMinutes)
{
    if (!HasValidReading())
        return 0;
    // A tolerance of 6 minutes is 0.1 degrees, and a tilt equal to the limit passes. The flip
    // plays no part, since the range is the same on both sides.
    const double limit = toleranceMinutes / 60.0;
    const double l = m_reading.lengthTilt;
    const double t = m_reading.crossTilt;
    m_lengthOut = l < -limit || l > limit ? 1 : 0;
    m_crossOut = t < -limit || t > limit ? 1 : 0;
    return !m_lengthOut && !m_crossOut ? 1 : 0;
}

CString CLevelBubbleLogic::FormatTilt(double value) const
{
    const bool halves = m_secondsMode == 1;
    double sign = 1.0, degrees = 0.0, minutes = 0.0, seconds = 0.0;
    CSurveyUtility::SplitDms(value, halves ? 1 : 3, &sign, &degrees, &minutes, &seconds);
    // Rounds to the nearest half second: 12.3 gives floor(25.1) * 0.5 = 12.5.
    if (halves)
        seconds = std::floor((seconds + 0.25) * 2.0) * 0.5;
    CString text;
    text.Format(L"%.0f\u00B0%02.0f'%0*.*f\"", degrees, minutes, halves ? 4 : 6, halves ? 1 : 3, seconds);
    // The minus is added as text because a tilt of minus 30 minutes has zero degrees, which would
    // print without a sign.
    if (sign == -1.0)
        text = L"-" + text;
    return text;
}

void CLevelBubbleLogic::GetTiltTexts(CString* lengthText, CString* crossText) const
{
    CString length, cross;
    if (!HasValidReading()) {
        length = cross = kInvalid;
    } else if (m_reading.status == kStatusOutOfRange) {
        length = cross = CString(CLoadStr(kMsgNotLevel));
    } else {
        length = FormatTilt(m_reading.lengthTilt);
        cross = FormatTilt(m_reading.crossTilt);
    }
    if (lengthText)
        *lengthText = length;
    if (crossText)
        *crossText = cross;
}

int CLevelBubbleLogic::Update(CString* message)
{
    const T2* driver = CTarget::GetDriver();
    // Without a level command there is nothing to judge, so the result is 1 and message stays
    // untouched.
    if (!driver || !driver->HasLevelCommand())
        return 1;
    ReadTilt();
    if (IsUsable()) {
        ComputeBubbles(nullptr, nullptr, nullptr, nullptr);
        const CProfileT2* profile = CurrentProfile();
        if (CheckTolerance(profile ? profile->GetLevelTolerance() : 6.0))
            return 1;
    }
    if (message)
        *message = HasValidReading() ? CString(CLoadStr(kMsgNotLevel)) : CString(kInvalid);
    return 0;
}
