#include "os/serial.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>

#include "core/codepage.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Port {
    int fd = -1;
    int wake = -1;  // eventfd signalled when the handle closes
    int number = 0;
    std::mutex lock;  // settings
    DCB dcb{};
    COMMTIMEOUTS timeouts{};
    DWORD mask = 0;
    ~Port() {
        if (fd >= 0) ::close(fd);
        if (wake >= 0) ::close(wake);
    }
};

struct Ports {
    std::mutex lock;
    std::unordered_map<uintptr_t, std::shared_ptr<Port>> byHandle;
    std::set<int> open;  // port numbers, so a port is opened once
    std::map<int, std::string> devices;  // the surveyor's choices
    std::map<int, std::string> held;     // the devices of the links' ports
    std::string root;                    // where devices are searched; empty: the default
};

Ports& ports() {
    static Ports* p = new Ports;  // handles may be closed during exit
    return *p;
}

std::shared_ptr<Port> find(HANDLE h) {
    Ports& p = ports();
    std::lock_guard<std::mutex> lk(p.lock);
    auto it = p.byHandle.find(reinterpret_cast<uintptr_t>(h));
    if (it == p.byHandle.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second;
}

// n from "COMn:", "COMn" or "\\.\COMn"; 0 when the name is none of these.
int com_number(const std::wstring& name) {
    std::wstring s = name;
    if (s.rfind(L"\\\\.\\", 0) == 0) s = s.substr(4);
    if (s.size() < 4 || std::towupper(s[0]) != L'C' || std::towupper(s[1]) != L'O' || std::towupper(s[2]) != L'M')
        return 0;
    size_t i = 3;
    int n = 0;
    while (i < s.size() && s[i] >= L'0' && s[i] <= L'9' && n <= 255) n = n * 10 + (s[i++] - L'0');
    if (i == 3 || n < 1 || n > 255) return 0;
    if (i < s.size() && s[i] == L':') ++i;
    return i == s.size() ? n : 0;
}

const std::pair<DWORD, speed_t> kSpeeds[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

bool speed_of(DWORD baud, speed_t& speed) {
    for (const auto& [b, s] : kSpeeds)
        if (b == baud) {
            speed = s;
            return true;
        }
    return false;
}

DWORD baud_of(speed_t speed) {
    for (const auto& [b, s] : kSpeeds)
        if (s == speed) return b;
    return 9600;
}

void set_line(int fd, int bit, bool on) {
    // Not every device has modem lines (a pseudo-terminal has none).
    ::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bit);
}

// Waits for the fd to become ready or the handle to close; milliseconds < 0
// waits without a time-out. 1 ready, 0 timed out, -1 closed or gone.
int wait_ready(const Port& port, short events, long long milliseconds) {
    pollfd fds[2] = {{port.fd, events, 0}, {port.wake, POLLIN, 0}};
    while (true) {
        const int r = ::poll(fds, 2, milliseconds < 0 ? -1 : static_cast<int>(std::min(milliseconds, 1LL << 30)));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 || (fds[1].revents & POLLIN)) return -1;
        if (r == 0) return 0;
        if (fds[0].revents & events) return 1;
        return -1;  // POLLHUP, POLLERR, POLLNVAL without data: the device went away
    }
}

// Raw bytes, no modem control. With the descriptor non-blocking, VMIN 1 makes
// a read with nothing waiting fail with EAGAIN, so a read of 0 bytes means
// the device hung up.
void make_raw(termios& tio) {
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
}

long long remaining(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : left;
}

std::string device_root() {
    {
        Ports& p = ports();
        std::lock_guard<std::mutex> lk(p.lock);
        if (!p.root.empty()) return p.root;
    }
    // Tests keep the machine's own devices out of their way with this.
    const char* env = std::getenv("KV_SERIAL_DEVICES");
    return env != nullptr && *env != '\0' ? std::string(env) : std::string("/dev");
}

std::string real_path(const std::string& path) {
    char buffer[PATH_MAX];
    return ::realpath(path.c_str(), buffer) != nullptr ? std::string(buffer) : std::string();
}

bool is_char_device(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

// "ttyUSB12" → ("ttyUSB", 12): nodes sort by their number, not as text.
std::pair<std::string, long> split_number(const std::string& name) {
    size_t i = name.size();
    while (i > 0 && name[i - 1] >= '0' && name[i - 1] <= '9') --i;
    const long n = i < name.size() && name.size() - i < 9 ? std::stol(name.substr(i)) : -1;
    return {name.substr(0, i), n};
}

// An on-board port node exists for every port the kernel could drive;
// only those with a UART behind them count. A node that is no on-board
// port driver at all (a test's pseudo-terminal) counts as present.
bool onboard_port_present(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    serial_struct info{};
    const bool unknown = ::ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type == PORT_UNKNOWN;
    ::close(fd);
    return !unknown;
}

std::string last_part(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void kv::os::set_device_root(const std::string& root) {
    Ports& p = ports();
    std::lock_guard<std::mutex> lk(p.lock);
    p.root = root;
}

std::vector<kv::os::SerialDevice> kv::os::serial_devices() {
    const std::string root = device_root();
    // Stable names: the links of serial/by-id, keyed by the node they reach.
    std::map<std::string, std::string> stable;
    const std::string byId = root + "/serial/by-id";
    if (DIR* d = ::opendir(byId.c_str())) {
        while (dirent* e = ::readdir(d)) {
            if (e->d_name[0] == '.') continue;
            const std::string link = byId + "/" + e->d_name;
            const std::string target = real_path(link);
            if (!target.empty() && (stable.count(target) == 0 || link < stable[target])) stable[target] = link;
        }
        ::closedir(d);
    }
    struct Found {
        SerialDevice device;
        std::string prefix;
        long number;
    };
    std::vector<Found> found;
    if (DIR* d = ::opendir(root.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            int kind = -1;
            if (name.rfind("ttyUSB", 0) == 0 || name.rfind("ttyACM", 0) == 0)
                kind = SerialDevice::kUsb;
            else if (name.rfind("rfcomm", 0) == 0)
                kind = SerialDevice::kBluetooth;
            else if (name.rfind("ttyS", 0) == 0)
                kind = SerialDevice::kOnBoard;
            if (kind < 0) continue;
            const auto [prefix, number] = split_number(name);
            if (number < 0 || prefix.size() + 1 > name.size()) continue;
            const std::string node = root + "/" + name;
            if (!is_char_device(node)) continue;
            if (kind == SerialDevice::kOnBoard && !onboard_port_present(node)) continue;
            SerialDevice device;
            device.node = node;
            device.kind = kind;
            device.path = node;
            const auto it = stable.find(real_path(node));
            if (it != stable.end()) device.path = it->second;
            device.label = last_part(device.path);
            found.push_back({device, prefix, number});
        }
        ::closedir(d);
    }
    // USB adapters by their stable names, so a cable plugged into another
    // socket keeps its place; the others by their node numbers.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.device.kind != b.device.kind) return a.device.kind < b.device.kind;
        if (a.device.kind == SerialDevice::kUsb && a.device.path != b.device.path) {
            const bool aStable = a.device.path != a.device.node, bStable = b.device.path != b.device.node;
            if (aStable != bStable) return aStable;
            if (aStable) return a.device.label < b.device.label;
        }
        if (a.prefix != b.prefix) return a.prefix < b.prefix;
        return a.number < b.number;
    });
    std::vector<SerialDevice> out;
    out.reserve(found.size());
    for (auto& f : found) out.push_back(std::move(f.device));
    return out;
}

std::string kv::os::chosen_com_device(int port) {
    Ports& p = ports();
    std::lock_guard<std::mutex> lk(p.lock);
    auto it = p.devices.find(port);
    return it != p.devices.end() ? it->second : std::string();
}

std::string kv::os::com_device_label(int port) {
    const std::string path = com_device(port);
    if (path.empty()) return path;
    const std::string real = real_path(path);
    for (const SerialDevice& d : serial_devices())
        if (d.path == path || d.node == path || (!real.empty() && real_path(d.node) == real)) return d.label;
    // A device named outside the search (the environment, a choice of a
    // path elsewhere) is shown as it was named while it is there; a chosen
    // device that is not there has no name to show.
    return ::access(path.c_str(), F_OK) == 0 ? path : std::string();
}

void kv::os::set_com_device(int port, const std::string& devicePath) {
    Ports& p = ports();
    std::lock_guard<std::mutex> lk(p.lock);
    if (devicePath.empty())
        p.devices.erase(port);
    else
        p.devices[port] = devicePath;
}

namespace {
std::string com_env(int port) {
    const char* env = std::getenv(("KV_COM" + std::to_string(port)).c_str());
    return env != nullptr ? std::string(env) : std::string();
}
}  // namespace

void kv::os::hold_com_device(int port, const std::string& devicePath) {
    if (devicePath.empty()) return;
    Ports& p = ports();
    std::lock_guard<std::mutex> lk(p.lock);
    p.held[port] = devicePath;
}

void kv::os::release_com_device(int port, const std::string& devicePath) {
    Ports& p = ports();
    std::lock_guard<std::mutex> lk(p.lock);
    auto it = p.held.find(port);
    if (it != p.held.end() && it->second == devicePath) p.held.erase(it);
}

std::string kv::os::held_com_device(int port) {
    Ports& p = ports();
    std::lock_guard<std::mutex> lk(p.lock);
    auto it = p.held.find(port);
    return it != p.held.end() ? it->second : std::string();
}

std::string kv::os::com_device(int port) {
    std::map<int, std::string> chosen, held;
    {
        Ports& p = ports();
        std::lock_guard<std::mutex> lk(p.lock);
        chosen = p.devices;
        held = p.held;
    }
    // The surveyor's choice and the environment name a device outright; a
    // hold only keeps the automatic order from moving under a link.
    if (auto it = chosen.find(port); it != chosen.end()) return it->second;
    if (std::string env = com_env(port); !env.empty()) return env;
    if (auto it = held.find(port); it != held.end()) return it->second;
    constexpr int kAutomaticPorts = 10;
    if (port < 1 || port > kAutomaticPorts) return std::string();
    // A device is taken once: by a link holding it, by choice, by the
    // environment, or by the first port without any of these. A held
    // device that went away keeps its number taken too: the next adapter
    // does not move up into it.
    std::set<std::string> taken;
    for (const auto* paths : {&held, &chosen})
        for (const auto& [n, path] : *paths) {
            taken.insert(path);
            taken.insert(real_path(path));
        }
    auto reserved = [&](int n) { return held.count(n) || chosen.count(n) || !com_env(n).empty(); };
    for (int n = 1; n <= kAutomaticPorts; ++n)
        if (held.count(n) == 0 && chosen.count(n) == 0)
            if (std::string env = com_env(n); !env.empty()) {
                taken.insert(env);
                taken.insert(real_path(env));
            }
    taken.erase(std::string());
    int next = 1;
    for (const SerialDevice& d : serial_devices()) {
        if (taken.count(d.path) || taken.count(d.node) || taken.count(real_path(d.node))) continue;
        while (next <= kAutomaticPorts && reserved(next)) ++next;
        if (next > kAutomaticPorts) break;
        if (next == port) return d.path;
        ++next;
    }
    return std::string();
}

bool kv::os::same_com_device(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    if (a == b) return true;
    const std::string realA = real_path(a);
    return !realA.empty() && realA == real_path(b);
}

int kv::os::com_port_of(const std::string& device) {
    if (device.empty()) return 0;
    constexpr int kOfferedPorts = 10;
    for (int port = 1; port <= kOfferedPorts; ++port)
        if (same_com_device(com_device(port), device)) return port;
    return 0;
}

int kv::os::com_descriptor(HANDLE port) {
    const std::shared_ptr<Port> open = find(port);
    return open ? open->fd : -1;
}

BOOL kv::os::read_available(HANDLE port, void* buffer, DWORD size, DWORD* read) {
    if (read != nullptr) *read = 0;
    const std::shared_ptr<Port> open = find(port);
    if (!open) return FALSE;
    if (buffer == nullptr || size == 0) return TRUE;
    while (true) {
        const ssize_t n = ::read(open->fd, buffer, size);
        if (n > 0) {
            if (read != nullptr) *read = static_cast<DWORD>(n);
            return TRUE;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return TRUE;
        // End of input or EIO on a terminal device: its other end is gone.
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
}

HANDLE CreateFile(LPCTSTR name, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD, HANDLE) {
    const int number = name != nullptr ? com_number(name) : 0;
    const std::string device = number != 0 ? kv::os::com_device(number) : std::string();
    if (device.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    if (disposition != OPEN_EXISTING || (access & (GENERIC_READ | GENERIC_WRITE)) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    Ports& p = ports();
    {
        std::lock_guard<std::mutex> lk(p.lock);
        if (!p.open.insert(number).second) {
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
    }
    auto release = [&p, number] {
        std::lock_guard<std::mutex> lk(p.lock);
        p.open.erase(number);
    };
    auto port = std::make_shared<Port>();
    port->number = number;
    port->fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (port->fd < 0) {
        const int e = errno;
        release();
        SetLastError(e == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    termios tio{};
    // Another program holding the device is a sharing violation, as on the
    // system the program was written for.
    if (::flock(port->fd, LOCK_EX | LOCK_NB) != 0 || ::tcgetattr(port->fd, &tio) != 0) {
        const bool busy = errno == EWOULDBLOCK;
        release();
        SetLastError(busy ? ERROR_ACCESS_DENIED : ERROR_GEN_FAILURE);
        return INVALID_HANDLE_VALUE;
    }
    port->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    make_raw(tio);
    if (port->wake < 0 || ::tcsetattr(port->fd, TCSANOW, &tio) != 0) {
        release();
        SetLastError(ERROR_GEN_FAILURE);
        return INVALID_HANDLE_VALUE;
    }
    DCB& d = port->dcb;
    d.DCBlength = sizeof(DCB);
    d.BaudRate = baud_of(::cfgetospeed(&tio));
    d.fBinary = 1;
    d.ByteSize = 8;
    d.Parity = NOPARITY;
    d.StopBits = ONESTOPBIT;
    d.fDtrControl = DTR_CONTROL_ENABLE;
    d.fRtsControl = RTS_CONTROL_ENABLE;
    d.XonChar = 0x11;
    d.XoffChar = 0x13;

    // The closer learns its handle's value once the handle exists; it cannot
    // run before the caller has the handle.
    auto key = std::make_shared<uintptr_t>(0);
    HANDLE handle = kv::sync::add_foreign_handle([key, number]() -> BOOL {
        Ports& ps = ports();
        std::shared_ptr<Port> gone;
        {
            std::lock_guard<std::mutex> lk(ps.lock);
            auto it = ps.byHandle.find(*key);
            if (it != ps.byHandle.end()) {
                gone = std::move(it->second);
                ps.byHandle.erase(it);
            }
            ps.open.erase(number);
        }
        if (gone) {
            const uint64_t one = 1;
            // Wakes reads and writes still waiting; the device closes when the
            // last of them lets go of the port.
            [[maybe_unused]] ssize_t w = ::write(gone->wake, &one, sizeof one);
        }
        return TRUE;
    });
    *key = reinterpret_cast<uintptr_t>(handle);
    std::lock_guard<std::mutex> lk(p.lock);
    p.byHandle.emplace(*key, std::move(port));
    return handle;
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped) {
    if (read != nullptr) *read = 0;
    auto port = find(file);
    if (!port) return FALSE;
    if (overlapped != nullptr || (buffer == nullptr && toRead > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    COMMTIMEOUTS t;
    {
        std::lock_guard<std::mutex> lk(port->lock);
        t = port->timeouts;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    DWORD got = 0;
    const bool immediate = t.ReadIntervalTimeout == MAXDWORD && t.ReadTotalTimeoutMultiplier == 0 &&
                           t.ReadTotalTimeoutConstant == 0;
    const bool firstByte = t.ReadIntervalTimeout == MAXDWORD && t.ReadTotalTimeoutMultiplier == MAXDWORD &&
                           t.ReadTotalTimeoutConstant > 0 && t.ReadTotalTimeoutConstant < MAXDWORD;
    const unsigned long long total =
        firstByte ? t.ReadTotalTimeoutConstant
                  : static_cast<unsigned long long>(t.ReadTotalTimeoutMultiplier) * toRead + t.ReadTotalTimeoutConstant;
    const bool hasTotal = firstByte || (!immediate && total > 0);
    const auto deadline = Clock::now() + std::chrono::milliseconds(hasTotal ? total : 0);
    const bool hasInterval = !immediate && !firstByte && t.ReadIntervalTimeout > 0;

    while (got < toRead) {
        const ssize_t n = ::read(port->fd, out + got, toRead - got);
        if (n > 0) {
            got += static_cast<DWORD>(n);
            if (firstByte) break;
            continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            // End of input on a terminal device: its other end is gone.
            if (read != nullptr) *read = got;
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        if (immediate) break;
        long long wait = -1;
        if (hasTotal) wait = remaining(deadline);
        if (hasInterval && got > 0) wait = wait < 0 ? t.ReadIntervalTimeout : std::min<long long>(wait, t.ReadIntervalTimeout);
        if (wait == 0) break;
        const int r = wait_ready(*port, POLLIN, wait);
        if (r == 0) break;
        if (r < 0) {
            if (read != nullptr) *read = got;
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
    }
    if (read != nullptr) *read = got;
    return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped) {
    if (written != nullptr) *written = 0;
    auto port = find(file);
    if (!port) return FALSE;
    if (overlapped != nullptr || (buffer == nullptr && toWrite > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    COMMTIMEOUTS t;
    {
        std::lock_guard<std::mutex> lk(port->lock);
        t = port->timeouts;
    }
    const unsigned long long total =
        static_cast<unsigned long long>(t.WriteTotalTimeoutMultiplier) * toWrite + t.WriteTotalTimeoutConstant;
    const auto deadline = Clock::now() + std::chrono::milliseconds(total);
    const auto* in = static_cast<const uint8_t*>(buffer);
    DWORD put = 0;
    while (put < toWrite) {
        const ssize_t n = ::write(port->fd, in + put, toWrite - put);
        if (n > 0) {
            put += static_cast<DWORD>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            if (written != nullptr) *written = put;
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        const long long wait = total > 0 ? remaining(deadline) : -1;
        const int r = wait == 0 ? 0 : wait_ready(*port, POLLOUT, wait);
        if (r == 0) break;  // timed out: a successful write of fewer bytes
        if (r < 0) {
            if (written != nullptr) *written = put;
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
    }
    if (written != nullptr) *written = put;
    return TRUE;
}

BOOL GetCommState(HANDLE h, LPDCB dcb) {
    auto port = find(h);
    if (!port) return FALSE;
    if (dcb == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> lk(port->lock);
    *dcb = port->dcb;
    return TRUE;
}

BOOL SetCommState(HANDLE h, LPDCB dcb) {
    auto port = find(h);
    if (!port) return FALSE;
    speed_t speed = 0;
    if (dcb == nullptr || !speed_of(dcb->BaudRate, speed) || dcb->ByteSize < 5 || dcb->ByteSize > 8 ||
        dcb->Parity > SPACEPARITY || dcb->StopBits > TWOSTOPBITS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> lk(port->lock);
    termios tio{};
    if (::tcgetattr(port->fd, &tio) != 0) {
        SetLastError(ERROR_GEN_FAILURE);
        return FALSE;
    }
    make_raw(tio);
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    tio.c_cflag |= sizes[dcb->ByteSize - 5];
    switch (dcb->Parity) {
    case ODDPARITY: tio.c_cflag |= PARENB | PARODD; break;
    case EVENPARITY: tio.c_cflag |= PARENB; break;
    case MARKPARITY: tio.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case SPACEPARITY: tio.c_cflag |= PARENB | CMSPAR; break;
    default: break;
    }
    // One and a half stop bits exist only with five data bits; Linux offers two.
    if (dcb->StopBits != ONESTOPBIT) tio.c_cflag |= CSTOPB;
    if (dcb->fOutxCtsFlow || dcb->fRtsControl == RTS_CONTROL_HANDSHAKE) tio.c_cflag |= CRTSCTS;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (dcb->fOutX) tio.c_iflag |= IXON;
    if (dcb->fInX) tio.c_iflag |= IXOFF;
    tio.c_cc[VSTART] = static_cast<cc_t>(dcb->XonChar ? dcb->XonChar : 0x11);
    tio.c_cc[VSTOP] = static_cast<cc_t>(dcb->XoffChar ? dcb->XoffChar : 0x13);
    if (::tcsetattr(port->fd, TCSANOW, &tio) != 0) {
        SetLastError(ERROR_GEN_FAILURE);
        return FALSE;
    }
    if (dcb->fDtrControl != DTR_CONTROL_HANDSHAKE) set_line(port->fd, TIOCM_DTR, dcb->fDtrControl == DTR_CONTROL_ENABLE);
    if (dcb->fRtsControl == RTS_CONTROL_ENABLE || dcb->fRtsControl == RTS_CONTROL_DISABLE)
        set_line(port->fd, TIOCM_RTS, dcb->fRtsControl == RTS_CONTROL_ENABLE);
    port->dcb = *dcb;
    port->dcb.DCBlength = sizeof(DCB);
    return TRUE;
}

BOOL GetCommTimeouts(HANDLE h, LPCOMMTIMEOUTS timeouts) {
    auto port = find(h);
    if (!port) return FALSE;
    if (timeouts == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> lk(port->lock);
    *timeouts = port->timeouts;
    return TRUE;
}

BOOL SetCommTimeouts(HANDLE h, LPCOMMTIMEOUTS timeouts) {
    auto port = find(h);
    if (!port) return FALSE;
    if (timeouts == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> lk(port->lock);
    port->timeouts = *timeouts;
    return TRUE;
}

BOOL SetupComm(HANDLE h, DWORD, DWORD) { return find(h) ? TRUE : FALSE; }

BOOL PurgeComm(HANDLE h, DWORD flags) {
    auto port = find(h);
    if (!port) return FALSE;
    const bool in = flags & (PURGE_RXABORT | PURGE_RXCLEAR);
    const bool out = flags & (PURGE_TXABORT | PURGE_TXCLEAR);
    if ((in || out) && ::tcflush(port->fd, in && out ? TCIOFLUSH : in ? TCIFLUSH : TCOFLUSH) != 0) {
        SetLastError(ERROR_GEN_FAILURE);
        return FALSE;
    }
    return TRUE;
}

BOOL EscapeCommFunction(HANDLE h, DWORD function) {
    auto port = find(h);
    if (!port) return FALSE;
    int r = -1;
    int bit = 0;
    switch (function) {
    case SETXOFF: r = ::tcflow(port->fd, TCIOFF); break;
    case SETXON: r = ::tcflow(port->fd, TCION); break;
    case SETRTS: bit = TIOCM_RTS; r = ::ioctl(port->fd, TIOCMBIS, &bit); break;
    case CLRRTS: bit = TIOCM_RTS; r = ::ioctl(port->fd, TIOCMBIC, &bit); break;
    case SETDTR: bit = TIOCM_DTR; r = ::ioctl(port->fd, TIOCMBIS, &bit); break;
    case CLRDTR: bit = TIOCM_DTR; r = ::ioctl(port->fd, TIOCMBIC, &bit); break;
    case SETBREAK: r = ::ioctl(port->fd, TIOCSBRK); break;
    case CLRBREAK: r = ::ioctl(port->fd, TIOCCBRK); break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (r != 0) {
        SetLastError(ERROR_GEN_FAILURE);
        return FALSE;
    }
    return TRUE;
}

BOOL SetCommMask(HANDLE h, DWORD mask) {
    auto port = find(h);
    if (!port) return FALSE;
    std::lock_guard<std::mutex> lk(port->lock);
    port->mask = mask;
    return TRUE;
}

BOOL GetCommMask(HANDLE h, LPDWORD mask) {
    auto port = find(h);
    if (!port) return FALSE;
    if (mask == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> lk(port->lock);
    *mask = port->mask;
    return TRUE;
}

BOOL ClearCommError(HANDLE h, LPDWORD errors, LPCOMSTAT stat) {
    auto port = find(h);
    if (!port) return FALSE;
    if (errors != nullptr) *errors = 0;
    if (stat != nullptr) {
        std::memset(stat, 0, sizeof *stat);
        int in = 0, out = 0;
        if (::ioctl(port->fd, FIONREAD, &in) == 0 && in > 0) stat->cbInQue = static_cast<DWORD>(in);
        if (::ioctl(port->fd, TIOCOUTQ, &out) == 0 && out > 0) stat->cbOutQue = static_cast<DWORD>(out);
    }
    return TRUE;
}
