// Command texts in the C locale (T2Text.h).
#include "app/totalstation/T2Text.h"

#include <locale.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/totalstation/T2.h"

namespace t2text {

std::string Format(const char* format, ...)
{
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    const locale_t previous = cLocale ? uselocale(cLocale) : static_cast<locale_t>(nullptr);
    std::vector<char> buffer(256);
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    if (n >= static_cast<int>(buffer.size())) {
        buffer.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, again);
    }
    va_end(again);
    if (cLocale)
        uselocale(previous);
    return n > 0 ? std::string(buffer.data(), static_cast<size_t>(n)) : std::string();
}

namespace {

CSurveyUtility* Utility()
{
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    return app ? app->GetSurveyUtility() : nullptr;
}

}  // namespace

Dms SplitDms(double degrees)
{
    int d = 0, m = 0;
    double s = 0.0;
    T2::SplitAngleDms(T2::NormalizeDegrees(degrees), 0, &d, &m, &s);
    return {static_cast<double>(d), static_cast<double>(m), std::round(s)};
}

std::string WithBlockCheck(std::string text)
{
    T2::AppendXorChecksum(text);
    return text;
}

double MetresToJob(double metres)
{
    CSurveyUtility* util = Utility();
    return util ? util->ConvertLength(metres, 1, 0) : metres;
}

double JobToMetres(double value)
{
    CSurveyUtility* util = Utility();
    return util ? util->ConvertLength(value, 0, 1) : value;
}

}  // namespace t2text
