// The make, model and communication dialog: the makes of each instrument
// type, the second port of the radio-handle robot and what a model change
// stores in the profile.
#include "InstDialogFixture.h"
#include "app/tsui/T2CfgEDMDlg.h"
#include "app/tsui/T2CfgMakeDlg.h"
#include "app/tsui/T2CfgSearchDlg.h"
#include "app/core/BTDevice.h"
#include "app/core/BTDeviceListDlg.h"
#include "app/core/SettingsXML.h"
#include "app/totalstation/SerialPortChoice.h"
#include "kits/KitsDriver.h"
#include "ui/CLoadStr.h"

#include <utility>

using kv::ui::test::WindowDriver;
using kvtest::InstDialogTest;

TEST(MakeList, LaserMetersOfferOnlyTheirMake)
{
    EXPECT_EQ(CT2CfgMakeDlg::MakesFor(256), (std::vector<UINT>{0x20000000}));
    const std::vector<UINT> all = CT2CfgMakeDlg::MakesFor(2);
    ASSERT_EQ(all.size(), 17u);
    EXPECT_EQ(all.front(), 0x200000u);
    // Every make offered has models in the table.
    for (UINT make : all)
        EXPECT_NE(T2::GetNextModelCode(make), 0xFFFFFFFFu) << std::hex << make;
}

// A port list's closed field has room for the port and about eleven
// characters: two adapters of one make must differ in what is shown, so the
// end of a device's name (its serial number) is kept, never its common
// beginning.
TEST(PortNames, TheEndThatTellsTwoAdaptersApartIsShown)
{
    const struct {
        const char* label;
        const wchar_t* shown;
    } cases[] = {
        {"ttyS0", L"ttyS0"},
        {"/dev/pts/17", L"/dev/pts/17"},
        {"usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", L"\u2026A50285BI"},
        {"usb-FTDI_FT232R_USB_UART_A50285BJ-if00-port0", L"\u2026A50285BJ"},
        {"usb-Kestrova_Fake_Station-if00", L"\u2026Station"},
        {"usb-Acme_GPS-if00", L"Acme GPS"},
        // The second interface of a two-port adapter.
        {"usb-FTDI_Dual_RS232-HS_FT5XK2-if01-port0", L"\u2026FT5XK2/1"},
        // A serial number longer than the room: its last characters.
        {"usb-Silicon_Labs_CP2102N_USB_to_UART_Bridge_Controller_8a1f9b2c3d4e5f60a1b2-if00-port0",
         L"\u20264e5f60a1b2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kv::ports::DeviceCaption(c.label), CString(c.shown)) << c.label;
    EXPECT_NE(kv::ports::DeviceCaption(cases[2].label), kv::ports::DeviceCaption(cases[3].label));

    // A field narrower than the characters allow (wide capitals in a small
    // box) takes the end of the serial number, never its beginning.
    const struct {
        size_t room;  // characters the field holds, in this stand-in for its pixels
        const wchar_t* shown;
    } narrow[] = {{11, L"\u2026AB0WALK1"}, {8, L"\u2026B0WALK1"}, {5, L"\u2026ALK1"}, {1, L"\u20261"}};
    for (const auto& n : narrow) {
        const auto fits = [&](const CString& caption) { return static_cast<size_t>(caption.GetLength()) <= n.room; };
        EXPECT_EQ(kv::ports::DeviceCaption("usb-FTDI_FT232R_USB_UART_AB0WALK1-if00-port0", fits), CString(n.shown))
            << n.room;
    }
}

// A model or make chosen after the port keeps the port (with the new
// model's line settings) and resets the second port to None.
TEST_F(InstDialogTest, AModelChangeKeepsThePortAndResetsTheSecondPort)
{
    t2().Disconnect(1);
    ASSERT_EQ(t2().SelectModel(0x20001, 1), 1);
    CT2CfgMakeDlg dlg;
    session().on<CT2CfgMakeDlg>([&](WindowDriver& d) {
        EXPECT_EQ(d.selected_text(CT2CfgMakeDlg::IDC_MODEL), T2::GetModelName(0x20001));
        EXPECT_TRUE(d.is_visible(CT2CfgMakeDlg::IDC_SECOND_PORT));
        EXPECT_EQ(d.text(CT2CfgMakeDlg::IDC_STATUS), CString(CLoadStr(25538)));
        d.choose(CT2CfgMakeDlg::IDC_SECOND_PORT, L"COM2  (no device)");
        EXPECT_EQ(t2().GetPortSettings(1).m_port, 2);
        d.choose(CT2CfgMakeDlg::IDC_PORT, L"COM3  (no device)");
        EXPECT_EQ(t2().GetPortSettings(0).m_port, 3);
        d.choose(CT2CfgMakeDlg::IDC_BAUD, L"38400");
        EXPECT_EQ(t2().GetPortSettings(0).m_baud, 38400u);
        Look(d, "make_and_communication");
        d.choose(CT2CfgMakeDlg::IDC_MODEL, T2::GetModelName(0x20008));
        EXPECT_EQ(t2().GetModelCode(), 0x20008u);
        EXPECT_EQ(t2().GetPortSettings(1).m_port, 0);
        EXPECT_FALSE(d.is_visible(CT2CfgMakeDlg::IDC_SECOND_PORT));
        EXPECT_EQ(t2().GetPortSettings(0).m_port, 3);
        EXPECT_EQ(d.selected_text(CT2CfgMakeDlg::IDC_PORT), CString(L"COM3  (no device)"));
        EXPECT_EQ(t2().GetPortSettings(0).m_baud, 1200u) << "the model's own line settings";
        // Another make: its first model, on the same port.
        d.choose(CT2CfgMakeDlg::IDC_MAKE, T2::GetMakeName(0x10000));
        EXPECT_EQ(t2().GetModelCode() & 0xFFFF0000u, 0x10000u);
        EXPECT_EQ(t2().GetPortSettings(0).m_port, 3);
        EXPECT_EQ(d.selected_text(CT2CfgMakeDlg::IDC_PORT), CString(L"COM3  (no device)"));
        // The local link stays too.
        d.choose(CT2CfgMakeDlg::IDC_PORT, CString(CLoadStr(36944)));
        d.choose(CT2CfgMakeDlg::IDC_MODEL, T2::GetModelName(T2::GetNextModelCode(t2().GetModelCode())));
        EXPECT_EQ(t2().GetPortSettings(0).m_port, 0);
        d.click(IDCANCEL);
    });
    dlg.DoModal();
}

namespace {

// A port as the port list shows it: its name and the device behind it.
CString ComEntry(int port, const std::string& device = std::string())
{
    CString text;
    text.Format(CString(CLoadStr(25534)), port);
    return text + L"  " + (device.empty() ? CString(L"(no device)") : CString::FromUtf8(device));
}

}  // namespace

// The main button: connected, it disconnects and the dialog stays; not
// connected, it connects to the chosen instrument and the dialog closes; a
// connection that fails leaves the dialog open with its red status.
TEST_F(InstDialogTest, MainButtonDisconnectsConnectsAndReportsAFailure)
{
    ASSERT_EQ(t2().IsConnected(), 1);
    bool stayedOpen = false, failedOpen = false;
    CT2CfgMakeDlg dlg;
    session().on<CT2CfgMakeDlg>([&](WindowDriver& d) {
        auto* make = dynamic_cast<CT2CfgMakeDlg*>(d.wnd());
        EXPECT_EQ(d.text(CT2CfgMakeDlg::IDC_STATUS), CString(CLoadStr(25541)));
        EXPECT_EQ(make->GetOkCaption(), CString(CLoadStr(25542)));
        d.click(IDOK);
        stayedOpen = d.exists();
        EXPECT_EQ(t2().IsConnected(), 0);
        EXPECT_EQ(d.text(CT2CfgMakeDlg::IDC_STATUS), CString(CLoadStr(25538)));
        EXPECT_EQ(make->GetOkCaption(), CString(CLoadStr(25539)));

        // No instrument on another port: the connection fails, the dialog
        // stays and says so.
        d.choose(CT2CfgMakeDlg::IDC_PORT, ComEntry(9));
        EXPECT_EQ(t2().GetPortSettings(0).m_port, 9);
        d.click(IDOK);
        failedOpen = d.exists();
        EXPECT_EQ(t2().IsConnected(), 0);
        EXPECT_FALSE(t2().GetConnectError().IsEmpty());
        EXPECT_EQ(d.text(CT2CfgMakeDlg::IDC_STATUS), CString(CLoadStr(25538)));

        // Back on the instrument's port the link is made and the dialog
        // closes.
        d.choose(CT2CfgMakeDlg::IDC_PORT, ComEntry(fake.ComPort(), fake.DevicePath()));
        d.click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(failedOpen);
    EXPECT_EQ(t2().IsConnected(), 1) << t2().GetConnectError().ToUtf8();
    EXPECT_EQ(t2().GetPortSettings(0).m_port, fake.ComPort());
}

// Bluetooth: the remembered devices are offered, the chosen one goes into the
// profile's port, and the search list hands back the device picked there. No
// handheld radio exists here, so the port list offers none.
TEST_F(InstDialogTest, BluetoothDevicesAndTheSearchListFillThePort)
{
    CBTDeviceCollection* devices = app.run.app->GetSettingsXML()->GetBTDevices();
    ASSERT_NE(devices, nullptr);
    for (const auto& [user, address] : {std::pair{L"Robot", L"0x0017E9A0B1C2"}, std::pair{L"Spare", L"0x0017E9A0B1C3"}}) {
        auto* device = new CBTDevice;
        ASSERT_EQ(device->Set(user, L"ZPS-16", address, L"0000", L""), 1);
        ASSERT_EQ(devices->Add(device), 1);
    }
    int searched = 0;
    CT2CfgMakeDlg dlg;
    session().on<CT2CfgMakeDlg>([&](WindowDriver& d) {
        auto* port = dynamic_cast<CComboBox*>(d.wnd()->GetDlgItem(CT2CfgMakeDlg::IDC_PORT));
        ASSERT_NE(port, nullptr);
        EXPECT_EQ(port->GetCount(), 13);  // Bluetooth, the local link, COM1 to COM10, the devices
        for (int i = 0; i < port->GetCount(); ++i) {
            CString entry;
            port->GetLBText(i, entry);
            EXPECT_NE(entry, CString(L"Radio"));
        }
        EXPECT_FALSE(d.is_visible(CT2CfgMakeDlg::IDC_DEVICE));

        d.choose(CT2CfgMakeDlg::IDC_PORT, L"Bluetooth");
        EXPECT_EQ(t2().IsConnected(), 0);
        EXPECT_EQ(t2().GetPortSettings(0).m_port, -1);
        EXPECT_TRUE(d.is_visible(CT2CfgMakeDlg::IDC_DEVICE));
        EXPECT_TRUE(d.is_visible(CT2CfgMakeDlg::IDC_SEARCH));
        EXPECT_FALSE(d.is_visible(CT2CfgMakeDlg::IDC_BAUD));
        EXPECT_EQ(d.selected_text(CT2CfgMakeDlg::IDC_DEVICE), CString(L"Robot"));

        d.choose(CT2CfgMakeDlg::IDC_DEVICE, L"Spare");
        EXPECT_EQ(t2().GetPortSettings(0).GetBluetoothUserName(), CString(L"Spare"));

        // The search list opens on the chosen device; another picked there
        // becomes the port's.
        session().on<CBTDeviceListDlg>([&](WindowDriver& list) {
            ++searched;
            auto* listDlg = dynamic_cast<CBTDeviceListDlg*>(list.wnd());
            EXPECT_EQ(listDlg->GetSelected(), 1);
            kv::kits::test::click_cell(session(), listDlg->GetGrid(), 1, 0);
            EXPECT_EQ(listDlg->GetSelected(), 0);
            list.click(IDOK);
        });
        d.click(CT2CfgMakeDlg::IDC_SEARCH);
        EXPECT_EQ(t2().GetPortSettings(0).GetBluetoothUserName(), CString(L"Robot"));
        EXPECT_EQ(d.selected_text(CT2CfgMakeDlg::IDC_DEVICE), CString(L"Robot"));
        d.click(IDCANCEL);
    });
    dlg.DoModal();
    EXPECT_EQ(searched, 1);
}

namespace {

struct InstDialogLandscape : InstDialogTest {
    InstDialogLandscape() : InstDialogTest(640, 480) {}
};

}  // namespace

// On a screen wider than high the make, search and EDM dialogs take their
// alternative layouts.
TEST_F(InstDialogLandscape, AlternativeLayouts)
{
    ASSERT_EQ(app.run.app->IsLandscape(), 1);
    t2().Disconnect(1);
    ASSERT_EQ(t2().SelectModel(0x20001, 1), 1);
    {
        CT2CfgMakeDlg dlg;
        session().on<CT2CfgMakeDlg>([&](WindowDriver& d) {
            CRect client;
            d.wnd()->GetClientRect(&client);
            EXPECT_GT(client.Width(), client.Height());
            d.choose(CT2CfgMakeDlg::IDC_SECOND_PORT, L"Bluetooth");
            Look(d, "make_and_communication_landscape");
            d.click(IDCANCEL);
        });
        dlg.DoModal();
    }
    {
        CT2CfgSearchDlg dlg;
        session().on<CT2CfgSearchDlg>([&](WindowDriver& d) {
            Look(d, "search_window_landscape");
            d.click(IDCANCEL);
        });
        dlg.DoModal();
    }
    {
        CT2CfgEDMDlg dlg;
        session().on<CT2CfgEDMDlg>([&](WindowDriver& d) {
            Look(d, "edm_settings_landscape");
            d.click(IDCANCEL);
        });
        dlg.DoModal();
    }
}
