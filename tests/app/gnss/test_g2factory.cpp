// The driver factory: one class per model code, brand catch-alls behind the
// exact codes, flow control only where the table says, and every model of
// the built-in table gets a driver.
#include <gtest/gtest.h>

#include <typeinfo>

#include "app/gnss/G2.h"
#include "app/gnss/G2Model.h"
#include "app/gnss/drivers/G2Brevik.h"
#include "app/gnss/drivers/G2Davro2.h"
#include "app/gnss/drivers/G2Javad.h"
#include "app/gnss/drivers/G2NMEA.h"
#include "app/gnss/drivers/G2Novatel3.h"
#include "app/gnss/drivers/G2Novatel5.h"
#include "app/gnss/drivers/G2TBD900.h"
#include "app/gnss/drivers/G2Tarvel.h"
#include "app/gnss/drivers/G2Velmor.h"
#include "app/gnss/drivers/G2Vexa.h"

namespace {

TEST(G2Factory, DispatchTable)
{
    CGPSConfig profiles;
    const struct {
        UINT code;
        const std::type_info* type;  // null: no driver
        int flowControl;
    } cases[] = {
        {0x100200, &typeid(G2Vexa), 0},
        {0x1000004, &typeid(G2Novatel5), 0},  // brand catch-all behind the exact codes
        {0x1000008, &typeid(G2Novatel3), 0},
        {0x1000001, &typeid(G2Velmor), 0},
        {0x800004, &typeid(G2Novatel5), 0},
        {0x800002, &typeid(G2Novatel3), 0},
        {0x200002, &typeid(G2NMEA), 1},
        {0x400001, &typeid(G2NMEA), 0},
        {0x400080, &typeid(G2NMEA), 0},
        {0x80040, &typeid(G2Javad), 0},
        {0x30020, &typeid(G2TBD900), 0},
        {0x30008, &typeid(G2Brevik), 0},
        {0x80030002, &typeid(G2Brevik), 0},
        {0x80010002, &typeid(G2Davro2), 0},
        {0x2000002, &typeid(G2Tarvel), 0},
        {0x20008, nullptr, 0},  // a brand with exact codes only
        {0x30040, nullptr, 0},
        {0x100400, nullptr, 0},
        {0x1234, nullptr, 0},  // no brand
        {0x90000000, nullptr, 0},
    };
    for (const auto& c : cases) {
        G2BasePtr driver = G2::NewDriver(c.code, &profiles);
        if (!c.type) {
            EXPECT_FALSE(driver) << std::hex << c.code;
            continue;
        }
        ASSERT_TRUE(driver) << std::hex << c.code;
        G2Base& made = *driver;
        EXPECT_EQ(typeid(made), *c.type) << std::hex << c.code;
        EXPECT_EQ(made.GetHardwareFlowControl(), c.flowControl) << std::hex << c.code;
        EXPECT_EQ(driver->GetConfig(), &profiles);
    }
}

TEST(G2Factory, EveryTableModelHasADriver)
{
    CGPSConfig profiles;
    ASSERT_EQ(g2models::RowCount(), 65);
    for (int i = 0; i < g2models::RowCount(); ++i) {
        const UINT code = g2models::Rows()[i].code;
        EXPECT_TRUE(G2::NewDriver(code, &profiles)) << std::hex << code;
    }
}

// The driver without commands answers every receiver operation with the
// base defaults.
TEST(G2Factory, VexaKeepsTheDefaults)
{
    CGPSConfig profiles;
    G2BasePtr driver = G2::NewDriver(0x100200, &profiles);
    ASSERT_TRUE(driver);
    EXPECT_EQ(driver->Identify(), 0);
    EXPECT_EQ(driver->Initialize(), 0);
    EXPECT_EQ(driver->PowerOff(1), 0);
    EXPECT_EQ(driver->GetLinkInfoItems(), 127);
}

// A profile code the table lacks takes the lowest code of its brand before
// the dispatch.
TEST(G2Factory, UnknownCodeTakesTheBrandsLowest)
{
    CGPSConfig profiles;
    profiles.GetActiveProfile().Model = 0x20008;
    profiles.RefreshModelRecord();
    EXPECT_EQ(profiles.GetModel().code, 0x20001u);
    G2BasePtr driver = G2::NewDriver(profiles.GetModel().code, &profiles);
    ASSERT_TRUE(driver);
    G2Base& made = *driver;
    EXPECT_EQ(typeid(made), typeid(G2Novatel5));
}

}  // namespace
