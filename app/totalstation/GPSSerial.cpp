// The device link's Bluetooth side: the connection to a device's serial port
// service, and the search and pick of a device.
#include "app/totalstation/GPSSerial.h"

#include <atomic>
#include <chrono>
#include <future>

#include "app/core/BTDevice.h"
#include "app/core/BTDeviceDlg.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SettingsXML.h"
#include "app/mainframe/Menu1Dlg.h"
#include "app/mainframe/Prompt.h"
#include "app/totalstation/LinkEnvironment.h"
#include "bluetooth/bluetooth.h"
#include "kits/CProgressWnd.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT kTextSearching = 16078;
constexpr UINT kTitleSearch = 27086;
constexpr UINT kTextNothingFound = 27088;
constexpr UINT kTextSearchFailed = 27089;
constexpr UINT kTitlePick = 27090;
constexpr UINT kCaptionSearchAgain = 27091;
// Menu commands of the devices found: this plus the device's index.
constexpr int kFirstDeviceCommand = 1000;
// A user who keeps asking to search again is let go after this many.
constexpr int kMaxSearches = 100;
// A pairing and connection that takes longer has failed.
constexpr int kConnectTimeoutMs = 30000;
// The port and speed OpenBluetooth reports for the owner's Open. The link
// reads the connection as a socket; these keep the owner's record in step
// with what a Bluetooth serial port has always been given.
constexpr int kBluetoothPort = 4;
constexpr int kBluetoothBaud = 115200;

void ShowMessage(UINT title, UINT text)
{
    CPrompt prompt{CString(CLoadStr(title))};
    prompt.ShowMessage(CString(CLoadStr(text)));
}

}  // namespace

int CGPSSerial::OpenBluetooth(int* port, int* baud, const CString& address, const CString& pin, const CString&,
                              CWnd* progress)
{
    m_bluetoothUsed = true;
    std::uint64_t device = 0;
    if (!kv::bluetooth::parse_stored_address(address.ToAnsi(), device))
        return 0;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        if (m_port || m_socket >= 0 || m_replayFile || m_thread.joinable())
            return 0;
    }
    CLinkEnvironment& env = Env();
    if (!env.SocketsStartup())
        return 0;
    // The PIN as single bytes: the low byte of each character.
    std::string pinBytes;
    for (int i = 0; i < pin.GetLength(); ++i)
        pinBytes.push_back(static_cast<char>(pin[i] & 0xFF));
    auto* window = dynamic_cast<CProgressWnd*>(progress);
    // Pairing and connecting run beside the user-interface thread, which
    // keeps the progress window painted.
    auto connecting = std::async(std::launch::async, [&] {
        std::string error;
        return kv::bluetooth::current_connector().Connect(device & 0xFFFFFFFFFFFFull, pinBytes, kConnectTimeoutMs,
                                                           &error);
    });
    while (connecting.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        if (window)
            window->PeekAndPump();
    }
    const int socket = connecting.get();
    if (socket < 0) {
        env.SocketsCleanup();
        return 0;
    }
    AdoptSocket(socket, true);
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_peerDevice = device & 0xFFFFFFFFFFFFull;
    }
    if (port)
        *port = kBluetoothPort;
    if (baud)
        *baud = kBluetoothBaud;
    return 1;
}

void CGPSSerial::CloseBluetooth()
{
    bool reading = false;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        reading = m_thread.joinable() && m_socketReader;
    }
    // The reader polls the socket: it ends before the socket closes.
    if (reading)
        StopThread();
    CloseSocket();
}

int CGPSSerial::DiscoverBluetooth(std::vector<DiscoveredDevice>& list, int seconds, CWnd* progress)
{
    m_bluetoothUsed = true;
    ClearDeviceList(list);
    auto* window = dynamic_cast<CProgressWnd*>(progress);
    std::atomic<bool> cancel{false};
    // The search runs beside the user-interface thread, which keeps the
    // progress window painted and its cancel button working.
    auto search = std::async(std::launch::async, [&] {
        return kv::bluetooth::current_searcher().Search(seconds, kMaxDevices, &cancel);
    });
    while (search.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        if (window && !window->PeekAndPump())
            cancel = true;
    }
    const kv::bluetooth::SearchResult result = search.get();
    if (result.status != kv::bluetooth::SearchStatus::Found)
        return 0;
    for (const auto& found : result.devices) {
        if (static_cast<int>(list.size()) >= kMaxDevices)
            break;
        DiscoveredDevice device;
        device.name = found.name.empty() ? CString(L"<Empty>") : CString(found.name.c_str());
        device.address = found.address & 0xFFFFFFFFFFFFull;
        list.push_back(device);
    }
    return 1;
}

int CGPSSerial::SelectBluetoothDevice(CBTDevice** device, int seconds, CWnd* progress)
{
    if (!device)
        return 0;
    *device = nullptr;
    auto* window = dynamic_cast<CProgressWnd*>(progress);
    std::vector<DiscoveredDevice> list;
    for (int search = 0; search < kMaxSearches; ++search) {
        CString before;
        if (window) {
            before = window->SetText(CLoadStr(kTextSearching));
            window->Show();
        }
        const int ok = DiscoverBluetooth(list, seconds, progress);
        if (window) {
            window->SetText(before);
            window->Hide();
        }
        if (!ok)
            ShowMessage(kTitleSearch, kTextSearchFailed);
        else if (list.empty())
            ShowMessage(kTitleSearch, kTextNothingFound);

        CMenu1Dlg menu;
        menu.SetTitle(CLoadStr(kTitlePick));
        menu.SetButtonLayout(1);
        menu.SetOkButton(CLoadStr(kCaptionSearchAgain));
        for (size_t i = 0; i < list.size(); ++i) {
            CString caption;
            caption.Format(L"%s\n(%012I64X)", list[i].name.GetString(),
                           static_cast<unsigned long long>(list[i].address));
            menu.AddItem(caption, kFirstDeviceCommand + static_cast<int>(i), 0);
        }
        const int chosen = menu.ShowMenu(1);
        if (chosen == IDOK)
            continue;
        const int index = menu.GetSelectedCommand() - kFirstDeviceCommand;
        if (chosen != 8 || index < 0 || index >= static_cast<int>(list.size()))
            return 0;

        const DiscoveredDevice& picked = list[static_cast<size_t>(index)];
        CString address;
        address.Format(L"0x%012I64X", static_cast<unsigned long long>(picked.address));
        auto* made = new CBTDevice;
        if (!made->Set(picked.name, picked.name, address, CString(), CString())) {
            delete made;
            return 0;
        }
        CKestrovaApp* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
        CSettingsXML* store = app ? app->GetSettingsXML() : nullptr;
        CBTDeviceDlg naming;
        naming.SetData(1, made, store ? store->GetBTDevices() : nullptr);
        if (naming.DoModal() == IDOK) {
            CString userName, pin;
            naming.GetData(userName, pin);
            if (made->Set(userName, made->GetName(), made->GetAddress(), pin, made->GetParam())) {
                *device = made;
                return 1;
            }
        }
        delete made;
        return 0;
    }
    return 0;
}
