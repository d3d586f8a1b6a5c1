// The raw-data log's solution codes and the GPS time of a date.
#include <cmath>

#include "app/gnss/G2.h"
#include "app/gnss/G2Data.h"
#include "app/gnss/G2Model.h"

int G2::GetRawSolutionCode(UINT type) const { return RawSolutionCode(m_config.GetModel(), type); }

int G2::RawSolutionCode(const structModelG2& model, UINT type)
{
    switch (type) {
    case 8:
    case 16:
        return 2;
    case 32:
        return 6;
    case 64:
        return 7;
    case 2048:
        return 3;
    case 32768:
        return 4;
    // The first group is numbered from its end: 256 takes its third number.
    case 256:
        return model.serviceGroups[0].rawQuality[2];
    case 512:
        return model.serviceGroups[0].rawQuality[1];
    case 1024:
        return model.serviceGroups[0].rawQuality[0];
    case 4096:
        return model.serviceGroups[1].rawQuality[0];
    case 8192:
        return model.serviceGroups[1].rawQuality[1];
    case 16384:
        return model.serviceGroups[1].rawQuality[2];
    case 65536:
        return model.serviceGroups[2].rawQuality[0];
    case 131072:
        return model.serviceGroups[2].rawQuality[1];
    case 262144:
        return model.serviceGroups[2].rawQuality[2];
    default:
        return 0;
    }
}

namespace {

// The framework's whole days of a span: rounded by half a second, cut toward
// zero.
double WholeDays(double span)
{
    const double half = 0.5 / 86400.0;
    return std::trunc(span + (span < 0.0 ? -half : half));
}

}  // namespace

int G2::GetGpsWeek(double date)
{
    return static_cast<int>(std::floor(WholeDays(date - G2DataStatistics::kGpsEpoch) / 7.0));
}

double G2::GetGpsSecondsOfWeek(double date)
{
    const double span = date - G2DataStatistics::kGpsEpoch;
    const double weeks = std::floor(WholeDays(span) / 7.0);
    const double rest = (span - weeks * 7.0) * 86400.0;
    // The span's total seconds: rounded to the nearest whole second.
    return std::trunc(rest + (rest < 0.0 ? -0.5 : 0.5));
}
