// The GNSS manager's GPS time of a date and the raw-data log's solution
// codes.
#include <gtest/gtest.h>

#include "app/gnss/G2.h"
#include "app/gnss/G2Data.h"
#include "app/gnss/G2Model.h"

TEST(GnssTime, WeekAndSecondsOfAFrameworkDate)
{
    struct Case {
        double date;
        int week;
        double seconds;
    } cases[] = {
        {G2DataStatistics::kGpsEpoch, 0, 0.0},
        {G2DataStatistics::kGpsEpoch + 6.9999999, 1, 0.0},  // less than half a second short rounds up
        {G2DataStatistics::kGpsEpoch + 7.5, 1, 43200.0},
        // 3 September 2014 14:05:09: GPS week 1808, its Wednesday.
        {41885.0 + (14 * 3600 + 5 * 60 + 9) / 86400.0, 1808, 3 * 86400.0 + 14 * 3600 + 5 * 60 + 9},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(G2::GetGpsWeek(c.date), c.week) << c.date;
        EXPECT_DOUBLE_EQ(G2::GetGpsSecondsOfWeek(c.date), c.seconds) << c.date;
    }
}

TEST(GnssRawSolutionCode, FixedTypesAndTheModelsServices)
{
    structModelG2 model{};
    for (int g = 0; g < 3; ++g)
        for (int i = 0; i < 3; ++i)
            model.serviceGroups[g].rawQuality[i] = 10 * (g + 1) + i;
    const struct {
        UINT type;
        int code;
    } cases[] = {{8, 2},     {16, 2},     {32, 6},     {64, 7},      {2048, 3},    {32768, 4},
                 {256, 12},  {512, 11},   {1024, 10},  {4096, 20},   {8192, 21},   {16384, 22},
                 {65536, 30}, {131072, 31}, {262144, 32}, {1, 0},     {2, 0},       {4, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(G2::RawSolutionCode(model, c.type), c.code) << c.type;
}
