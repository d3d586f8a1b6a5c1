/*
 * Converts day-number dates into calendar text and gives the GNSS dialogs a null-tolerant way to
 * the application's GNSS manager, scaling, wait cursor and survey formats. The helpers that need
 * the application ask for it through App() at each call and cache nothing. Without it they fall
 * back to null, unscaled pixels or a default ValueFormat.
 */
#include "app/gnssui/GnssUiSupport.h"

#include <cmath>

#include "app/core/KestrovaApp.h"
#include "app/gnss/G2.h"
#include "app/gnss/G2Data.h"
#include "app/core/SurveyUtility.h"
#include "app/gnssui/GnssStatusRows.h"
#include "ui/CHiDpi.h"
#include "ui/CLoadStr.h"

namespace gnssui {

DateParts SplitFrameworkDate(double date)
{
    DateParts p;
    // The bound, about 8200 years either way, keeps the count of seconds far inside long long; NaN
    // and infinities also leave the parts at -1.
    if (!std::isfinite(date) || std::fabs(date) > 3.0e6)
        return p;
    // Whole seconds, rounded, so 23:59:59.9999 does not show as :60.
    long long total = std::llround(date * 86400.0);
    // Rounds towards minus infinity, so secs stays in 0..86399 before the base date too: a total
    // of -1 gives day -1 and second 86399.
    long long days = total >= 0 ? total / 86400 : -((-total + 86399) / 86400);
    long long secs = total - days * 86400;
    // Days from 1899-12-30 to days from 1970-01-01, then the civil date
    // (H. Hinnant's days_from_civil inverse).
    long long z = days - 25569 + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March, which puts the leap day at the end of the year: 25569.0 gives doy
    // 306 and mp 10, so 1 January, and the year goes up by one to 1970.
    const long long mp = (5 * doy + 2) / 153;
    p.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    p.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    p.year = static_cast<int>(yoe + era * 400 + (p.month <= 2 ? 1 : 0));
    p.hour = static_cast<int>(secs / 3600);
    p.minute = static_cast<int>(secs / 60 % 60);
    p.second = static_cast<int>(secs % 60);
    return p;
}

CString FormatFrameworkDate(double date)
{
    CString out;
    // Written as a negation so that NaN, which fails every comparison, also gives an empty text.
    if (!(date > G2DataStatistics::kGpsEpoch))
        return out;
    const DateParts p = SplitFrameworkDate(date);
    out.Format(L"%4d-%02d-%02d", p.year, p.month, p.day);
    return out;
}

CString CLoadText(UINT id) { return CString(CLoadStr(id)); }

namespace {
CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(KVGetApp()); }
}  // namespace

G2* Manager()
{
    CKestrovaApp* app = App();
    return app ? app->GetG2() : nullptr;
}

G2Base* ActiveDriver()
{
    G2* g2 = Manager();
    return g2 ? g2->GetDriver() : nullptr;
}

int ScalePx(int pixels)
{
    CKestrovaApp* app = App();
    return app && app->GetHiDpi() ? app->GetHiDpi()->ScaleX(pixels) : pixels;
}

WaitCursor::WaitCursor()
{
    if (CKestrovaApp* app = App())
        app->DoWaitCursor(1);
}

WaitCursor::~WaitCursor()
{
    if (CKestrovaApp* app = App())
        app->DoWaitCursor(-1);
}

}  // namespace gnssui

namespace gnssui {

ValueFormat SurveyFormat()
{
    ValueFormat f;
    CKestrovaApp* app = App();
    CSurveyUtility* su = app ? app->GetSurveyUtility() : nullptr;
    if (!su)
        return f;
    // The three functions keep the bare pointer su, so they must not be called once the survey
    // utility is gone.
    f.latitude = [su](double v) {
        CString out;
        return su->FormatAngle(out, v, 0, UNIT_DEG_DECIMAL, UNIT_LATITUDE, -1);
    };
    f.longitude = [su](double v) {
        CString out;
        return su->FormatAngle(out, v, 0, UNIT_DEG_DECIMAL, UNIT_LONGITUDE, -1);
    };
    f.distance = [su](double metres) {
        CString out;
        CSurveyUtility::DistanceOptions o;
        o.fromUnit = UNIT_METRE;
        return su->FormatDistance(out, metres, o);
    };
    return f;
}

}  // namespace gnssui
