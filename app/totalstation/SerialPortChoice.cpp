#include "app/totalstation/SerialPortChoice.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "app/core/KestrovaApp.h"
#include "app/mainframe/Menu1Dlg.h"
#include "framework/CDC.h"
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
// Characters of a device's name a port list has room for beside the port's
// name, in the narrowest window.
constexpr size_t kShownChars = 11;
}  // namespace

CString kv::ports::DeviceCaption(const std::string& label, const CaptionFits& fits)
{
    const CaptionFits shown = [&fits](const CString& caption) {
        return static_cast<size_t>(caption.GetLength()) <= kShownChars && (!fits || fits(caption));
    };
    if (shown(CString::FromUtf8(label)))
        return CString::FromUtf8(label);
    std::string name = label.substr(label.find_last_of('/') == std::string::npos ? 0 : label.find_last_of('/') + 1);
    for (const char* bus : {"usb-", "pci-", "platform-"})
        if (name.rfind(bus, 0) == 0) {
            name.erase(0, std::strlen(bus));
            break;
        }
    // "-if00-port0": the adapter's first interface and port say nothing;
    // another interface of a multi-port adapter follows the serial number
    // as "/1".
    std::string interface;
    static const std::regex kTail("-if([0-9]+)(-port([0-9]+))?$");
    std::smatch tail;
    if (std::regex_search(name, tail, kTail)) {
        const int number = std::stoi(tail[1].str());
        const int port = tail[3].matched ? std::stoi(tail[3].str()) : 0;
        if (number != 0 || port != 0)
            interface = "/" + std::to_string(number) + (port != 0 ? "." + std::to_string(port) : std::string());
        name.erase(static_cast<size_t>(tail.position(0)));
    }
    std::vector<std::string> words;
    std::string word;
    for (char c : name + "_") {
        if (c == '_' || c == ' ') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (words.empty())
        return CString::FromUtf8(label);
    words.back() += interface;
    std::string whole;
    for (const std::string& w : words)
        whole += (whole.empty() ? "" : " ") + w;
    if (shown(CString::FromUtf8(whole)))
        return CString::FromUtf8(whole);
    // The end of the name, whole words while they fit.
    const CString ellipsis = L"\u2026";
    std::string end;
    for (auto w = words.rbegin(); w != words.rend(); ++w) {
        const std::string longer = end.empty() ? *w : *w + " " + end;
        if (!shown(ellipsis + CString::FromUtf8(longer)))
            break;
        end = longer;
    }
    // Not even the last word: as much of its end as fits, one character at
    // the least.
    if (end.empty()) {
        const std::string& last = words.back();
        end = last.substr(last.size() - 1);
        for (size_t n = last.size() - 1; n > 1; --n)
            if (shown(ellipsis + CString::FromUtf8(last.substr(last.size() - n)))) {
                end = last.substr(last.size() - n);
                break;
            }
    }
    return ellipsis + CString::FromUtf8(end);
}

CString kv::ports::PortCaption(int port, const CaptionFits& fits)
{
    CString caption;
    caption.Format(CLoadStr(25534), port);
    const std::string label = kv::os::com_device_label(port);
    caption += L"  ";
    if (label.empty())
        return caption + L"(" + CString(CLoadStr(kTextNoDevice)) + L")";
    if (!fits)
        return caption + DeviceCaption(label);
    return caption + DeviceCaption(label, [&](const CString& device) { return fits(caption + device); });
}

std::vector<std::pair<CString, int>> kv::ports::SerialPortEntries(CWnd* box)
{
    std::vector<std::pair<CString, int>> entries;
    // Measured as the box paints its field: with its window's context.
    std::unique_ptr<CClientDC> dc;
    int room = 0;
    if (box && box->GetSafeHwnd()) {
        CRect client;
        box->GetClientRect(&client);
        // The closed field: the box less its drop button (as wide as the
        // field is high, and a little more), its frame and the text's
        // margins.
        constexpr int kFrame = 2, kMargins = 12, kButtonExtra = 4;
        const int button = std::min(client.Height() + kButtonExtra, client.Width() / 2);
        room = client.Width() - button - kFrame - kMargins;
        dc = std::make_unique<CClientDC>(box);
    }
    CaptionFits fits;
    if (dc && room > 0)
        fits = [&](const CString& caption) { return dc->GetTextExtent(caption).cx <= room; };
    for (int port = 1; port <= kPorts; ++port)
        entries.emplace_back(PortCaption(port, fits), port);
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
