// A folder of fake serial device nodes for the port discovery: each node is
// a link to the terminal side of a pseudo-terminal whose other side the
// test holds, with an optional stable name under serial/by-id. A device
// can be pulled (its side closed, its links removed) and put back (a new
// pseudo-terminal behind the same names), as a cable is.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

namespace kvtest {

class FakeSerialDevices {
public:
    FakeSerialDevices()
    {
        char pattern[] = "/tmp/kv-devices-XXXXXX";
        if (const char* made = ::mkdtemp(pattern))
            m_root = made;
    }
    ~FakeSerialDevices()
    {
        for (auto& [name, device] : m_devices) {
            if (device.master >= 0)
                ::close(device.master);
            if (device.held >= 0)
                ::close(device.held);
        }
        std::error_code ignored;
        if (!m_root.empty())
            std::filesystem::remove_all(m_root, ignored);
    }
    FakeSerialDevices(const FakeSerialDevices&) = delete;
    FakeSerialDevices& operator=(const FakeSerialDevices&) = delete;

    const std::string& Root() const { return m_root; }

    // A device node root/name (and root/serial/by-id/stableName when given);
    // the instrument's side of it, or -1.
    int Add(const std::string& name, const std::string& stableName = std::string())
    {
        Device& device = m_devices[name];
        device.stable = stableName;
        return Plug(name, device);
    }
    // The device goes away: its side closes (the program's reads end) and
    // its names vanish.
    void Pull(const std::string& name)
    {
        Device& device = m_devices[name];
        if (device.master >= 0)
            ::close(device.master);
        device.master = -1;
        if (device.held >= 0)
            ::close(device.held);
        device.held = -1;
        std::error_code ignored;
        std::filesystem::remove(m_root + "/" + name, ignored);
        if (!device.stable.empty())
            std::filesystem::remove(StablePath(device.stable), ignored);
    }
    // The device's other side closes; its names stay (and lead nowhere).
    // The terminal's number is held until the device is pulled or put back:
    // freed, the system would give it to the next terminal made anywhere on
    // the machine (another test's), and the names would lead there.
    void HangUp(const std::string& name)
    {
        Device& device = m_devices[name];
        if (device.master >= 0) {
            if (device.held < 0)
                device.held = ::open(::ptsname(device.master), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
            ::close(device.master);
        }
        device.master = -1;
    }
    // The device comes back under the same names; its new side, or -1.
    int PutBack(const std::string& name)
    {
        Pull(name);
        return Plug(name, m_devices[name]);
    }
    // A terminal another party holds (a fake instrument's) listed as the
    // device name (and under stableName when given); false when its names
    // cannot be made.
    bool AddTerminal(const std::string& name, const std::string& terminal, const std::string& stableName = std::string())
    {
        Device& device = m_devices[name];
        device.stable = stableName;
        return Link(name, terminal, device);
    }
    // Another adapter of a make whose adapters have no serial numbers,
    // plugged in as name: the system gives the make's one stable name to the
    // adapter plugged last, and the one that had it goes by its node alone.
    bool AddTerminalTakingName(const std::string& name, const std::string& terminal, const std::string& stableName)
    {
        std::error_code ignored;
        for (auto& [other, device] : m_devices)
            if (device.stable == stableName)
                device.stable.clear();
        std::filesystem::remove(StablePath(stableName), ignored);
        return AddTerminal(name, terminal, stableName);
    }
    int Master(const std::string& name) { return m_devices[name].master; }
    std::string Node(const std::string& name) const { return m_root + "/" + name; }
    std::string StablePath(const std::string& stableName) const { return m_root + "/serial/by-id/" + stableName; }

private:
    struct Device {
        int master = -1;
        int held = -1;  // the terminal's side, keeping its number after a hang-up
        std::string stable;
    };

    int Plug(const std::string& name, Device& device)
    {
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
            if (master >= 0)
                ::close(master);
            return -1;
        }
        // Non-blocking, so a test's write or read never hangs on a program
        // that stopped reading.
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
        Link(name, ::ptsname(master), device);
        device.master = master;
        return master;
    }

    // The device's node leading to terminal, and its stable name to the node.
    bool Link(const std::string& name, const std::string& terminal, const Device& device)
    {
        std::error_code ec;
        std::filesystem::create_symlink(terminal, Node(name), ec);
        if (!ec && !device.stable.empty()) {
            std::filesystem::create_directories(m_root + "/serial/by-id", ec);
            if (!ec)
                std::filesystem::create_symlink("../../" + name, StablePath(device.stable), ec);
        }
        return !ec;
    }

    std::string m_root;
    std::map<std::string, Device> m_devices;
};

}  // namespace kvtest
