/*
 * Finds the reading kept in a line, curve or spiral and turns lengths, stations, angles and raw
 * file numbers into message text. The first group answers whether an element has usable geometry.
 * The designtext functions format through the running program's survey utility, fall back to plain
 * formats without one, and Format puts the finished texts into a string resource.
 */
#include "app/project/DesignReading.h"

#include <charconv>
#include <cmath>

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/project/CurveKV.h"
#include "app/project/LineKV.h"
#include "app/project/SpiralKV.h"
#include "compute/Pnt.h"
#include "compute/cogo_angles.h"
#include "compute/crds.h"
#include "model/PointType.h"
#include "framework/CWinApp.h"
#include "ui/CLoadStr.h"

// The element classes each hold their own reading member, so the concrete type is found by cast; a
// null element fails every cast and gives null.
ElementReading* ReadingOf(Object* element)
{
    if (auto* curve = dynamic_cast<CurveKV*>(element))
        return &curve->reading;
    if (auto* spiral = dynamic_cast<SpiralKV*>(element))
        return &spiral->reading;
    if (auto* line = dynamic_cast<LineKV*>(element))
        return &line->reading;
    return nullptr;
}

const ElementReading* ReadingOf(const Object* element) { return ReadingOf(const_cast<Object*>(element)); }

// Once point is not null, out is overwritten even when the answer is false.
bool PlanPositionOf(const PointType* point, Pnt& out)
{
    if (!point)
        return false;
    out.InitPnt();
    point->getPnt(out);
    return crds_xyDefined(&out) != 0 && std::isfinite(out.easting) && std::isfinite(out.northing);
}

bool ElementComputable(const Object* element)
{
    const ElementReading* reading = ReadingOf(element);
    // An object without a reading, null included, counts as computable.
    return !reading || reading->Computable();
}

namespace designtext {

namespace {
CSurveyUtility* Utility()
{
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    return app ? app->GetSurveyUtility() : nullptr;
}
}  // namespace

CString Length(double value)
{
    CString text;
    if (CSurveyUtility* utility = Utility())
        utility->FormatDistance(text, value, CSurveyUtility::DistanceOptions{});
    else
        text.Format(L"%.3f", value);
    return text;
}

CString Station(double station)
{
    CString text;
    if (CSurveyUtility* utility = Utility()) {
        CSurveyUtility::DistanceOptions options;
        options.mode = 1;
        utility->FormatDistance(text, station, options);
    } else {
        d2sta(station, &text);
    }
    return text;
}

CString Angle(double degrees)
{
    CString text;
    if (CSurveyUtility* utility = Utility())
        utility->FormatAngle(text, degrees, 0, 0, 0, -1);
    else
        text.Format(L"%.6f", degrees);
    return text;
}

CString Given(double value)
{
    // These are the XML Schema spellings; to_chars would write nan and inf instead.
    if (std::isnan(value))
        return L"NaN";
    if (std::isinf(value))
        return value < 0 ? L"-INF" : L"INF";
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return r.ec == std::errc() ? CString::FromUtf8(std::string(buffer, r.ptr)) : CString();
}

CString Format(unsigned id, std::initializer_list<CString> values)
{
    // Only %s is a placeholder; any other % is copied as it stands. Placeholders without a value
    // vanish and spare values are ignored: "%s at %s" with the single value "12" gives "12 at ".
    const CString pattern = CString(CLoadStr(id));
    CString out;
    auto next = values.begin();
    for (int i = 0; i < pattern.GetLength(); ++i) {
        if (pattern[i] == L'%' && i + 1 < pattern.GetLength() && pattern[i + 1] == L's') {
            if (next != values.end())
                out += *next++;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

}  // namespace designtext
