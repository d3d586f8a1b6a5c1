// The receiver driver factory: one table from model code to driver class.
#include <memory>

#include "app/core/BTDevice.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SettingsXML.h"
#include "app/gnss/G2.h"
#include "app/gnss/G2Profile.h"
#include "app/gnss/drivers/G2Altus.h"
#include "app/gnss/drivers/G2Brevik.h"
#include "app/gnss/drivers/G2CHC.h"
#include "app/gnss/drivers/G2ComNav.h"
#include "app/gnss/drivers/G2Davro.h"
#include "app/gnss/drivers/G2Davro2.h"
#include "app/gnss/drivers/G2Heltra.h"
#include "app/gnss/drivers/G2Hemisphere.h"
#include "app/gnss/drivers/G2Hemisphere2.h"
#include "app/gnss/drivers/G2Javad.h"
#include "app/gnss/drivers/G2NMEA.h"
#include "app/gnss/drivers/G2Novatel3.h"
#include "app/gnss/drivers/G2Novatel5.h"
#include "app/gnss/drivers/G2TBD900.h"
#include "app/gnss/drivers/G2Tarvel.h"
#include "app/gnss/drivers/G2Thales.h"
#include "app/gnss/drivers/G2Trimble.h"
#include "app/gnss/drivers/G2Ulvard.h"
#include "app/gnss/drivers/G2Velmor.h"
#include "app/gnss/drivers/G2Vexa.h"
#include "app/totalstation/GPSSerial.h"

namespace {

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(KVGetApp()); }

using Make = G2Base* (*)(CGPSConfig*);

template <class Driver>
G2Base* MakeOf(CGPSConfig* profiles)
{
    return new Driver(profiles);
}

// code 0: every code of the brand that no exact row names. Exact rows win
// over a brand's catch-all.
struct DriverRow {
    UINT brand;
    UINT code;
    Make make;
    int flowControl;
};

const DriverRow kDrivers[] = {
    {0x10000, 0, MakeOf<G2Altus>, 0},
    {0x20000, 0x20001, MakeOf<G2Novatel5>, 0},
    {0x20000, 0x20002, MakeOf<G2TBD900>, 0},
    {0x20000, 0x20004, MakeOf<G2TBD900>, 0},
    {0x30000, 0x30001, MakeOf<G2TBD900>, 0},
    {0x30000, 0x30002, MakeOf<G2TBD900>, 0},
    {0x30000, 0x30003, MakeOf<G2TBD900>, 0},
    {0x30000, 0x30020, MakeOf<G2TBD900>, 0},
    {0x30000, 0x30004, MakeOf<G2Brevik>, 0},
    {0x30000, 0x30008, MakeOf<G2Brevik>, 0},
    {0x30000, 0x30010, MakeOf<G2Novatel5>, 0},
    {0x40000, 0x40001, MakeOf<G2Hemisphere>, 0},
    {0x40000, 0x40002, MakeOf<G2Hemisphere2>, 0},
    {0x40000, 0x40004, MakeOf<G2Hemisphere2>, 0},
    {0x80000, 0, MakeOf<G2Javad>, 0},
    {0x100000, 0x100001, MakeOf<G2Davro>, 0},
    {0x100000, 0x100002, MakeOf<G2Davro>, 0},
    {0x100000, 0x100004, MakeOf<G2Davro>, 0},
    {0x100000, 0x100008, MakeOf<G2Davro>, 0},
    {0x100000, 0x100010, MakeOf<G2Davro>, 0},
    {0x100000, 0x100020, MakeOf<G2Davro>, 0},
    {0x100000, 0x100040, MakeOf<G2Davro2>, 0},
    {0x100000, 0x100080, MakeOf<G2Davro2>, 0},
    {0x100000, 0x100100, MakeOf<G2Davro2>, 0},
    {0x100000, 0x100200, MakeOf<G2Vexa>, 0},
    {0x200000, 0x200001, MakeOf<G2Thales>, 0},
    {0x200000, 0x200002, MakeOf<G2NMEA>, 1},
    {0x400000, 0, MakeOf<G2NMEA>, 0},
    {0x800000, 0x800002, MakeOf<G2Novatel3>, 0},
    {0x800000, 0, MakeOf<G2Novatel5>, 0},
    {0x1000000, 0x1000001, MakeOf<G2Velmor>, 0},
    {0x1000000, 0x1000008, MakeOf<G2Novatel3>, 0},
    {0x1000000, 0, MakeOf<G2Novatel5>, 0},
    {0x2000000, 0x2000001, MakeOf<G2Novatel5>, 0},
    {0x2000000, 0x2000002, MakeOf<G2Tarvel>, 0},
    {0x4000000, 0, MakeOf<G2Velmor>, 0},
    {0x8000000, 0, MakeOf<G2Trimble>, 0},
    {0x10000000, 0x10000001, MakeOf<G2TBD900>, 0},
    {0x10000000, 0x10000002, MakeOf<G2TBD900>, 0},
    {0x20000000, 0x20000001, MakeOf<G2Heltra>, 0},
    {0x20000000, 0x20000002, MakeOf<G2Heltra>, 0},
    {0x40000000, 0x40000001, MakeOf<G2Altus>, 0},
    {0x40000000, 0x40000002, MakeOf<G2Altus>, 0},
    {0x40000000, 0x40000004, MakeOf<G2Altus>, 0},
    {0x40000000, 0x40000008, MakeOf<G2Ulvard>, 0},
    {0x80000000, 0x80000001, MakeOf<G2TBD900>, 0},
    {0x80010000, 0x80010001, MakeOf<G2Tarvel>, 0},
    {0x80010000, 0x80010002, MakeOf<G2Davro2>, 0},
    {0x80020000, 0x80020001, MakeOf<G2Tarvel>, 0},
    {0x80030000, 0x80030001, MakeOf<G2TBD900>, 0},
    {0x80030000, 0x80030004, MakeOf<G2TBD900>, 0},
    {0x80030000, 0x80030002, MakeOf<G2Brevik>, 0},
    {0x80040000, 0x80040001, MakeOf<G2TBD900>, 0},
    {0x80080000, 0x80080001, MakeOf<G2CHC>, 0},
    {0x80080000, 0x80080002, MakeOf<G2CHC>, 0},
    {0x80100000, 0x80100001, MakeOf<G2TBD900>, 0},
    {0x80100000, 0x80100002, MakeOf<G2Brevik>, 0},
    {0x80110000, 0x80110001, MakeOf<G2TBD900>, 0},
    {0x80110000, 0x80110002, MakeOf<G2TBD900>, 0},
    {0x80120000, 0x80120001, MakeOf<G2ComNav>, 0},
    {0x80140000, 0x80140001, MakeOf<G2ComNav>, 0},
};

const DriverRow* RowOf(UINT code)
{
    const UINT brand = CGPSConfig::GetBrand(code);
    const DriverRow* any = nullptr;
    for (const DriverRow& row : kDrivers) {
        if (row.brand != brand)
            continue;
        if (row.code == code)
            return &row;
        if (row.code == 0)
            any = &row;
    }
    return any;
}

}  // namespace

G2BasePtr G2::NewDriver(UINT code, CGPSConfig* profiles)
{
    const DriverRow* row = RowOf(code);
    if (!row)
        return G2BasePtr();
    G2BasePtr driver(row->make(profiles));
    driver->SetConfig(profiles);
    driver->SetHardwareFlowControl(row->flowControl);
    return driver;
}

void G2::ReleaseDriver() { m_driver.reset(); }

void G2::AdoptDriver(G2BasePtr driver, int connected)
{
    ReleaseDriver();
    m_driver = std::move(driver);
    if (m_driver)
        m_driver->SetNewDataHook([this](const G2Data& data) { OnNewData(data); });
    m_connected.store(m_driver && connected == 1 ? 1 : 0);
    m_csChecked.store(0);
    m_lastExpectedStation.store(-1);
    m_lastReceivedStation.store(-1);
}

int G2::CreateDriver()
{
    // A driver left from before means a connect that was never undone: the
    // caller starts again from nothing.
    if (m_driver) {
        ReleaseDriver();
        return 0;
    }
    m_driver = NewDriver(m_config.GetModel().code, &m_config);
    if (!m_driver)
        return 0;
    m_driver->SetHost(m_driverHost);
    m_driver->SetEnvironment(m_driverEnvironment);
    m_driver->SetNewDataHook([this](const G2Data& data) { OnNewData(data); });

    PortSettings& port = m_config.GetActiveProfile().Port;
    if (port.m_port == -1 && port.m_btAddress.IsEmpty()) {
        CBTDevice* device = nullptr;
        if (m_driver->GetPort().SelectBluetoothDevice(&device, 5, nullptr) != 1) {
            ReleaseDriver();
            return 0;
        }
        CKestrovaApp* app = App();
        CSettingsXML* store = app ? app->GetSettingsXML() : nullptr;
        const std::unique_ptr<CBTDevice> chosen(device);
        port.SetBluetoothDevice(chosen.get(), store ? store->GetBTDevices() : nullptr);
        if (store)
            store->Save();
    }

    const int result = m_driver->RunTask(1, CString()) == 1 && m_driver->IsConnected() ? 1 : 0;
    Host().InstrumentChanged();
    if (result != 1)
        ReleaseDriver();
    return result;
}
