/*
 * Runs the Bluetooth device list, the device editor and the device search against a started
 * application, with a fake searcher in place of a radio. A test queues handlers by dialog type,
 * then makes one blocking call such as DoModal; each dialog that opens is answered by a handler
 * queued for its type, so the handlers must be in place before the click or call that opens the
 * dialog. Results are checked in the grid, in the device collection that belongs to the
 * application's settings, and in the files saved to the temporary program folder.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "StartedApp.h"
#include "app/core/BTDevice.h"
#include "app/core/BTDeviceDlg.h"
#include "app/core/BTDeviceListDlg.h"
#include "app/core/SettingsXML.h"
#include "app/setup/ProfileT2.h"
#include "app/mainframe/Menu1Dlg.h"
#include "app/totalstation/GPSSerial.h"
#include "app/totalstation/T2.h"
#include "app/totalstation/T2Host.h"
#include "app/mainframe/Prompt.h"
#include "bluetooth/bluetooth.h"
#include "kits/KitsDriver.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;

namespace {

// Bluetooth without a radio: each search answers what the test put here.
struct FakeSearcher : kv::bluetooth::Searcher {
    // Stays in place after a search, so repeated searches give the same answer until the test
    // changes it.
    kv::bluetooth::SearchResult next;
    int searches = 0;
    kv::bluetooth::SearchResult Search(int, size_t maxDevices, const std::atomic<bool>*) override
    {
        ++searches;
        // A copy is cut to the limit, never the stored answer: with three devices set and a limit
        // of two, this search returns the first two and the next one still starts from three.
        auto result = next;
        if (result.devices.size() > maxDevices)
            result.devices.resize(maxDevices);
        return result;
    }
};

// Returns a raw pointer; the tests pass it straight to the collection's Add and never delete it
// themselves.
CBTDevice* Device(const wchar_t* user, const wchar_t* address, const wchar_t* pin = L"")
{
    auto* d = new CBTDevice;
    d->Set(user, L"GQ-5", address, pin, L"");
    return d;
}

class DeviceDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal assertion in SetUp skips the test body, but TearDown still runs, so TearDown has
        // to cope with a fixture that is only partly set up.
        started = std::make_unique<kvtest::StartedApp>(folder);
        ASSERT_TRUE(started->started);
        // The quit the start-up left queued (the project manager was left)
        // is not for the dialogs run here.
        MSG m;
        // The null window and zero range take every message queued for this thread, not only the
        // quit, which would otherwise end the first modal loop.
        while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
        devices = started->app->GetSettingsXML()->GetBTDevices();
        ASSERT_NE(devices, nullptr);
        kv::bluetooth::set_searcher(&searcher);
    }
    void TearDown() override
    {
        // The global hook points at a member of this fixture, so it is cleared before that member
        // is destroyed.
        kv::bluetooth::set_searcher(nullptr);
        started.reset();
    }
    kv::ui::test::Session& session() { return started->session; }
    // Answers the next message box, expecting the text.
    void ExpectMessage(UINT id)
    {
        // The id is captured by value because the handler runs after ExpectMessage has returned.
        session().on<CPrompt>([id](WindowDriver& d) {
            EXPECT_EQ(dynamic_cast<CPrompt*>(d.wnd())->GetMessage(), CString(CLoadStr(id)));
            d.click(IDCANCEL);
        });
    }
    // Reads from disk, so it shows only what has really been saved. A missing file gives an empty
    // string, which a check that some text is absent would pass.
    std::string SettingsFile() const
    {
        std::ifstream in(folder.programs / "Settings.xml", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Declared before the application so that it is built first and, as members are destroyed in
    // reverse order, outlives it.
    kvtest::ProgramFolder folder;
    std::unique_ptr<kvtest::StartedApp> started;
    // Borrowed from the application's settings; not to be used once started has been reset.
    CBTDeviceCollection* devices = nullptr;
    FakeSearcher searcher;
};

}  // namespace

TEST_F(DeviceDialogs, EditingKeepsNamesUnique)
{
    devices->Add(Device(L"ROVER", L"0x00A0F1234567"));
    devices->Add(Device(L"Base", L"0x00A0F1234568"));

    CBTDeviceListDlg list;
    // The index counts devices from 0, while grid row 0 is the header: index 1 is Base, shown in
    // row 2.
    list.SetData(devices, 1, nullptr);
    session().on<CBTDeviceListDlg>([&](WindowDriver& d) {
        CGridCtrl& grid = list.GetGrid();
        ASSERT_EQ(grid.GetRowCount(), 3);
        EXPECT_EQ(grid.GetItemText(1, 0), CString(L"ROVER"));
        EXPECT_EQ(grid.GetItemText(2, 0), CString(L"Base"));
        EXPECT_TRUE(grid.IsCellSelected(2, 0)) << "the preselected device";
        EXPECT_TRUE(d.is_enabled(CBTDeviceListDlg::IDC_BT_EDIT));

        kv::kits::test::click_cell(session(), grid, 1, 1);
        EXPECT_EQ(list.GetSelected(), 0);
        // The click returns only after the editor, answered by the handler queued below, has
        // closed, so the next lines see the edited row.
        d.click(CBTDeviceListDlg::IDC_BT_EDIT);
        EXPECT_EQ(grid.GetItemText(1, 0), CString(L"Rover"));
        EXPECT_EQ(grid.GetItemText(1, 2), CString(L"0000"));
        EXPECT_EQ(grid.GetItemText(2, 0), CString(L"Base"));

        // Search does nothing without a driver.
        d.click(CBTDeviceListDlg::IDC_BT_ADD);
        EXPECT_EQ(searcher.searches, 0);
        d.click(IDOK);
    });
    session().on<CBTDeviceDlg>([&](WindowDriver& d) {
        EXPECT_EQ(d.text(CBTDeviceDlg::IDC_BT_USERNAME), CString(L"ROVER"));
        EXPECT_FALSE(d.is_enabled(CBTDeviceDlg::IDC_BT_NAME)) << "the reported name stays";
        // Another device's name, in any case, is refused; the field gets the focus.
        d.type(CBTDeviceDlg::IDC_BT_USERNAME, L"base");
        ExpectMessage(15919);
        d.click(IDOK);
        // A refused OK must leave the editor open, as the rest of this handler goes on typing into
        // it.
        ASSERT_TRUE(d.exists());
        EXPECT_EQ(d.focus_id(), CBTDeviceDlg::IDC_BT_USERNAME);
        // A PIN with a forbidden character is refused with the set named.
        d.type(CBTDeviceDlg::IDC_BT_USERNAME, L"Rover");
        d.type(CBTDeviceDlg::IDC_BT_PIN, L"00:0");
        session().on<CPrompt>([](WindowDriver& p) {
            CString expected;
            expected.Format(CLoadStr(15901), CBTDevice::ForbiddenCharacters());
            EXPECT_EQ(dynamic_cast<CPrompt*>(p.wnd())->GetMessage(), expected);
            p.click(IDCANCEL);
        });
        d.click(IDOK);
        ASSERT_TRUE(d.exists());
        EXPECT_EQ(d.focus_id(), CBTDeviceDlg::IDC_BT_PIN);
        // Its own name in another case is the device's own.
        d.type(CBTDeviceDlg::IDC_BT_PIN, L"0000");
        // "Rover" equals the stored "ROVER" when case is ignored, so the uniqueness check has to
        // leave out the device being edited.
        d.click(IDOK);
    });
    EXPECT_EQ(list.DoModal(), IDOK);
    EXPECT_EQ(devices->GetAt(0)->GetUserName(), CString(L"Rover"));
    EXPECT_EQ(devices->GetAt(0)->GetPIN(), CString(L"0000"));
    EXPECT_EQ(devices->GetAt(0)->GetAddress(), CString(L"0x00A0F1234567"));
    EXPECT_NE(SettingsFile().find("UserName=\"Rover\""), std::string::npos) << "OK saves the store";
}

TEST_F(DeviceDialogs, DeletingEveryDeviceDisablesEditAndDelete)
{
    devices->Add(Device(L"A", L"0x1"));
    devices->Add(Device(L"B", L"0x2"));
    devices->Add(Device(L"C", L"0x3"));
    CBTDeviceListDlg list;
    list.SetData(devices, 2, nullptr);
    session().on<CBTDeviceListDlg>([&](WindowDriver& d) {
        d.click(CBTDeviceListDlg::IDC_BT_DELETE);
        // Deleting index 2 of three leaves indexes 0 and 1, so the selection falls back to 1,
        // device B in row 2.
        EXPECT_EQ(list.GetSelected(), 1) << "moves to the last device";
        EXPECT_EQ(list.GetGrid().GetItemText(2, 0), CString(L"B"));
        kv::kits::test::click_cell(session(), list.GetGrid(), 1, 0);
        d.click(CBTDeviceListDlg::IDC_BT_DELETE);
        EXPECT_EQ(list.GetGrid().GetItemText(1, 0), CString(L"B"));
        // No click on a row is needed: with A gone, B has moved up to index 0, which is still
        // selected.
        d.click(CBTDeviceListDlg::IDC_BT_DELETE);
        EXPECT_EQ(list.GetGrid().GetRowCount(), 1);
        // An empty list also reports 0, so this value alone does not prove that a device is
        // selected; the disabled buttons show that none is.
        EXPECT_EQ(list.GetSelected(), 0);
        EXPECT_FALSE(d.is_enabled(CBTDeviceListDlg::IDC_BT_EDIT));
        EXPECT_FALSE(d.is_enabled(CBTDeviceListDlg::IDC_BT_DELETE));
        d.click(IDOK);
    });
    EXPECT_EQ(list.DoModal(), IDOK);
    EXPECT_EQ(devices->GetCount(), 0);
    const std::string saved = SettingsFile();
    // Proves the file was written, since the absence check below would also pass on an empty
    // string.
    EXPECT_NE(saved.find("<VSettings"), std::string::npos);
    EXPECT_EQ(saved.find("BTDevices"), std::string::npos) << "an empty list is left out";
}

TEST_F(DeviceDialogs, SearchPickNameAndAdd)
{
    devices->Add(Device(L"ROVER", L"0x00A0F1234567"));
    searcher.next.status = kv::bluetooth::SearchStatus::Found;
    // The second device reports no name, to show the menu's substitute caption; its address keeps
    // its leading zeros, giving twelve hex digits.
    searcher.next.devices = {{0x00A0F1234599ull, L"GQ-5 99"}, {0x0011223344AAull, L""}};

    CBTDeviceListDlg list;
    list.SetData(devices, 0, started->app->GetT2());
    session().on<CBTDeviceListDlg>([&](WindowDriver& d) {
        d.click(CBTDeviceListDlg::IDC_BT_ADD);
        ASSERT_EQ(list.GetGrid().GetRowCount(), 3);
        EXPECT_EQ(list.GetGrid().GetItemText(2, 0), CString(L"Rover 2"));
        EXPECT_EQ(list.GetGrid().GetItemText(2, 1), CString(L"GQ-5 99"));
        EXPECT_EQ(list.GetSelected(), 1);
        EXPECT_TRUE(list.GetGrid().IsCellSelected(2, 0));

        // Nothing found: told so; the user searches again, is told again
        // and gives up. The list is unchanged.
        searcher.next.devices.clear();
        ExpectMessage(27088);
        session().on<CMenu1Dlg>([](WindowDriver& m) {
            // With nothing to pick the menu is empty, and OK on it starts another search.
            EXPECT_EQ(dynamic_cast<CMenu1Dlg*>(m.wnd())->GetItemCount(), 0);
            m.click(IDOK);
        });
        ExpectMessage(27088);
        session().on<CMenu1Dlg>([](WindowDriver& m) { m.click(IDCANCEL); });
        d.click(CBTDeviceListDlg::IDC_BT_ADD);
        EXPECT_EQ(list.GetGrid().GetRowCount(), 3);
        d.click(IDOK);
    });
    // Queued before DoModal, so it answers the first search; the menu handlers queued inside the
    // list handler come later and serve the second Add.
    session().on<CMenu1Dlg>([&](WindowDriver& d) {
        auto* menu = dynamic_cast<CMenu1Dlg*>(d.wnd());
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->GetItemCount(), 2);
        EXPECT_EQ(menu->GetCaption(0), CString(L"GQ-5 99\n(00A0F1234599)"));
        EXPECT_EQ(menu->GetCaption(1), CString(L"<Empty>\n(0011223344AA)"));
        menu->SelectItem(0);
    });
    session().on<CBTDeviceDlg>([&](WindowDriver& d) {
        EXPECT_EQ(d.text(CBTDeviceDlg::IDC_BT_USERNAME), CString(L"GQ-5 99"));
        EXPECT_EQ(d.text(CBTDeviceDlg::IDC_BT_NAME), CString(L"GQ-5 99"));
        // Clashes with the stored "ROVER" although the case differs, so the editor stays open for
        // another name.
        d.type(CBTDeviceDlg::IDC_BT_USERNAME, L"Rover");
        ExpectMessage(15919);
        d.click(IDOK);
        d.type(CBTDeviceDlg::IDC_BT_USERNAME, L"Rover 2");
        d.type(CBTDeviceDlg::IDC_BT_PIN, L"1234");
        d.click(IDOK);
    });
    EXPECT_EQ(list.DoModal(), IDOK);
    // One search for the first Add and two for the second, where the user tried again once.
    EXPECT_EQ(searcher.searches, 3);
    ASSERT_EQ(devices->GetCount(), 2);
    EXPECT_EQ(devices->GetAt(1)->GetAddress(), CString(L"0x00A0F1234599"));
    EXPECT_EQ(devices->GetAt(1)->GetPIN(), CString(L"1234"));
    EXPECT_TRUE(devices->GetAt(1)->GetParam().IsEmpty());
    EXPECT_NE(SettingsFile().find("Address=\"0x00A0F1234599\" PIN=\"1234\""), std::string::npos);
}

TEST_F(DeviceDialogs, FailedSearchIsTold)
{
    searcher.next.status = kv::bluetooth::SearchStatus::NoAdapter;
    searcher.next.error = "no adapter";
    // A non-null marker that must never be dereferenced; it lets the last check prove that the
    // call itself set the pointer to null.
    CBTDevice* device = reinterpret_cast<CBTDevice*>(1);
    ExpectMessage(27089);
    session().on<CMenu1Dlg>([](WindowDriver& d) { d.click(IDCANCEL); });
    CGPSSerial* link = started->app->GetT2()->GetPort();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->SelectBluetoothDevice(&device, 5, nullptr), 0);
    EXPECT_EQ(device, nullptr);
}

// Connecting a total station whose Bluetooth record names no device: the
// surveyor's pick goes into the profile and both settings files, so the
// next start connects to it without asking.
TEST_F(DeviceDialogs, TheTotalStationsPickIsKeptInItsProfileAndTheSettings)
{
    searcher.next.status = kv::bluetooth::SearchStatus::Found;
    searcher.next.devices = {{0x00A0F1234599ull, L"TS 16"}};
    T2* t2 = started->app->GetT2();
    ASSERT_NE(t2, nullptr);
    // A reference into the live profile, so what the pick stores can be read here directly.
    PortSettings& port = *t2->GetProfile()->GetPort(0);
    port.m_port = -1;
    // With the record emptied, the address, PIN and user name checked at the end can only come
    // from the pick.
    port.SetBluetooth(L"", L"", L"", L"", L"", nullptr);

    // Cancelled: nothing kept.
    session().on<CMenu1Dlg>([](WindowDriver& m) { m.click(IDCANCEL); });
    // Returns 0 on cancel and 1 once a device has been picked and named; the fake gives both calls
    // the same device.
    EXPECT_EQ(T2AppHost()->PickBluetoothDevice(*t2->GetPort(), port), 0);
    EXPECT_TRUE(port.m_btAddress.IsEmpty());

    session().on<CMenu1Dlg>([](WindowDriver& m) {
        auto* menu = dynamic_cast<CMenu1Dlg*>(m.wnd());
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->GetItemCount(), 1);
        menu->SelectItem(0);
    });
    session().on<CBTDeviceDlg>([](WindowDriver& d) {
        d.type(CBTDeviceDlg::IDC_BT_USERNAME, L"Robot");
        d.type(CBTDeviceDlg::IDC_BT_PIN, L"1234");
        d.click(IDOK);
    });
    ASSERT_EQ(T2AppHost()->PickBluetoothDevice(*t2->GetPort(), port), 1);
    EXPECT_EQ(port.m_btAddress, CString(L"0x00A0F1234599"));
    EXPECT_EQ(port.m_btPin, CString(L"1234"));
    EXPECT_EQ(port.m_btUserName, CString(L"Robot"));
    EXPECT_NE(SettingsFile().find("Address=\"0x00A0F1234599\" PIN=\"1234\""), std::string::npos);
    std::ifstream in(started->app->GetSettingsFile().ToUtf8(), std::ios::binary);
    const std::string ini((std::istreambuf_iterator<char>(in)), {});
    // Port index 0 in the profile is written as Port1 in this file. On failure the first 2000
    // characters are printed.
    EXPECT_NE(ini.find("Port1BluetoothAddress=0x00A0F1234599"), std::string::npos) << ini.substr(0, 2000);
}
