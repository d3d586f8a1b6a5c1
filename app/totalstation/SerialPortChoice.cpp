#include "app/totalstation/SerialPortChoice.h"

#include <string>

#include "app/core/KestrovaApp.h"
#include "app/mainframe/Menu1Dlg.h"
#include "framework/CWnd.h"
#include "os/serial.h"
#include "ui/CLoadStr.h"

namespace {
constexpr int kPorts = 10;
constexpr int kChosen = 8;
constexpr int kImagePort = 2998;
constexpr UINT kTextChoose = 36940;
constexpr UINT kTextTitle = 36941;
constexpr UINT kTextNoDevice = 36942;
constexpr UINT kTextAutomatic = 36943;
}  // namespace

CString kv::ports::PortCaption(int port)
{
    CString caption;
    caption.Format(CLoadStr(25534), port);
    const std::string label = kv::os::com_device_label(port);
    caption += L"  ";
    if (label.empty())
        caption += L"(" + CString(CLoadStr(kTextNoDevice)) + L")";
    else
        caption += CString::FromUtf8(label);
    return caption;
}

std::vector<std::pair<CString, int>> kv::ports::SerialPortEntries()
{
    std::vector<std::pair<CString, int>> entries;
    for (int port = 1; port <= kPorts; ++port)
        entries.emplace_back(PortCaption(port), port);
    entries.emplace_back(CString(CLoadStr(kTextChoose)), kChooseDevices);
    return entries;
}

int kv::ports::ChooseDevices(CWnd* parent)
{
    CMenu1Dlg ports(parent);
    ports.SetTitle(CString(CLoadStr(kTextTitle)));
    for (int port = 1; port <= kPorts; ++port)
        ports.AddItem(PortCaption(port), port, kImagePort);
    if (ports.ShowMenu(0) != kChosen)
        return 0;
    const int port = ports.GetSelectedCommand();
    if (port < 1 || port > kPorts)
        return 0;

    const std::vector<kv::os::SerialDevice> devices = kv::os::serial_devices();
    CMenu1Dlg choice(parent);
    CString title;
    title.Format(CLoadStr(25534), port);
    choice.SetTitle(title);
    choice.AddItem(CString(CLoadStr(kTextAutomatic)), 0, kImagePort);
    for (size_t i = 0; i < devices.size(); ++i)
        choice.AddItem(CString::FromUtf8(devices[i].label + "\n" + devices[i].node), static_cast<int>(i) + 1,
                       kImagePort);
    if (choice.ShowMenu(0) != kChosen)
        return 0;
    const int picked = choice.GetSelectedCommand();
    if (picked < 0 || picked > static_cast<int>(devices.size()))
        return 0;
    const std::string path = picked == 0 ? std::string() : devices[static_cast<size_t>(picked) - 1].path;
    if (path == kv::os::chosen_com_device(port))
        return 0;
    // A device means one port: a port that had it by choice gives it up.
    if (!path.empty())
        for (int other = 1; other <= kPorts; ++other)
            if (other != port && kv::os::chosen_com_device(other) == path)
                kv::os::set_com_device(other, std::string());
    kv::os::set_com_device(port, path);
    if (auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp()))
        app->SaveSettings();
    return port;
}
