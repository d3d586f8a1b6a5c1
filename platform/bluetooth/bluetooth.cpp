// Discovery through BlueZ's D-Bus interface (org.bluez, Adapter1 and Device1
// objects found with org.freedesktop.DBus.ObjectManager).
#include "bluetooth/bluetooth.h"

#include <dbus/dbus.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <utility>

#include "bluetooth/bluez_internal.h"

namespace kv::bluetooth {

namespace {

constexpr const char* kService = "org.bluez";
constexpr const char* kAdapterInterface = "org.bluez.Adapter1";
constexpr const char* kDeviceInterface = "org.bluez.Device1";
constexpr const char* kInProgress = "org.bluez.Error.InProgress";
// A daemon that does not answer in this time is treated as absent.
constexpr int kCallTimeoutMs = 3000;
constexpr size_t kMaxNameChars = 248;  // the longest name Bluetooth allows

// Guards the g_installed pointer only, not the use of the searcher it points to.
std::mutex g_lock;
Searcher* g_installed = nullptr;

// Shifts one hexadecimal digit into value; false for any other character.
bool AddHexDigit(std::uint64_t& value, char c)
{
    // Stays -1 for a character that is no digit; value is then left as it was.
    int digit = -1;
    if (c >= '0' && c <= '9')
        digit = c - '0';
    else if (c >= 'a' && c <= 'f')
        digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        digit = c - 'A' + 10;
    if (digit < 0)
        return false;
    // With value 0xA, the digit 'B' gives 0xAB. A seventeenth digit would push the first one out
    // of the 64 bits, so callers limit the length beforehand.
    value = (value << 4) | static_cast<std::uint64_t>(digit);
    return true;
}

std::wstring Utf8ToWide(const char* text)
{
    // D-Bus strings are valid UTF-8 (the library checks them).
    std::wstring out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p && out.size() < kMaxNameChars) {
        unsigned long code = *p;
        // The lead byte tells how many continuation bytes follow, and the mask below keeps its
        // payload bits. For C3 A9, follow is 1, C3 & 1F leaves 3, and (3 << 6) | 29 gives E9, the
        // letter é.
        int follow = code >= 0xF0 ? 3 : code >= 0xE0 ? 2 : code >= 0xC0 ? 1 : 0;
        if (follow)
            code &= 0x3F >> follow;
        ++p;
        // Stops at the first byte that is no continuation byte. The terminating zero is one such
        // byte, so the loop cannot run past the end of the text.
        for (; follow > 0 && (*p & 0xC0) == 0x80; --follow, ++p)
            code = (code << 6) | (*p & 0x3F);
        out += static_cast<wchar_t>(code);
    }
    return out;
}

// Owns one reference to a message and drops it at the end of the scope; null is allowed. Copying
// is deleted because two owners would release the same reference twice.
struct Message {
    DBusMessage* msg = nullptr;
    explicit Message(DBusMessage* m = nullptr) : msg(m) {}
    ~Message()
    {
        if (msg)
            dbus_message_unref(msg);
    }
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;
};

// Calls a method without arguments; the reply, or null with error set (and
// errorName, when given, to the D-Bus error's name).
DBusMessage* Call(DBusConnection* bus, const char* path, const char* interface, const char* method,
                  std::string& error, std::string* errorName = nullptr)
{
    Message call(dbus_message_new_method_call(kService, path, interface, method));
    if (!call.msg) {
        error = "out of memory";
        return nullptr;
    }
    // Never start a daemon that is not running: absent means absent.
    dbus_message_set_auto_start(call.msg, FALSE);
    DBusError err;
    dbus_error_init(&err);
    // Blocks for up to the timeout. The library turns an error reply into null with err filled in,
    // so a reply returned here is the caller's to release.
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, call.msg, kCallTimeoutMs, &err);
    if (!reply) {
        // The texts belong to err and must be copied before dbus_error_free releases them.
        error = dbus_error_is_set(&err) && err.message ? err.message : "no answer";
        if (errorName)
            *errorName = dbus_error_is_set(&err) && err.name ? err.name : "";
        dbus_error_free(&err);
    }
    return reply;
}

// Reads one Device1 property map.
void ReadDevice(DBusMessageIter* props, detail::ObjectScan& scan, size_t maxDevices)
{
    // The map's keys may come in any order, so the values are collected first and the device is
    // added only after the whole map was read.
    FoundDevice device;
    bool haveAddress = false;
    detail::WalkProperties(props, [&](const char* key, DBusMessageIter* variant) {
        // Only string values are read; fetching another type into a char pointer would be invalid.
        // This also passes over the many properties of other types.
        if (dbus_message_iter_get_arg_type(variant) != DBUS_TYPE_STRING)
            return;
        const char* value = nullptr;
        dbus_message_iter_get_basic(variant, &value);
        if (!value)
            return;
        if (std::strcmp(key, "Address") == 0)
            haveAddress = parse_address(value, device.address);
        else if (std::strcmp(key, "Name") == 0)
            device.name = Utf8ToWide(value);
    });
    // Alias is not read: the daemon makes one from the address for a
    // nameless device, and the list shows such devices as nameless.
    if (haveAddress && scan.devices.size() < maxDevices)
        scan.devices.push_back(std::move(device));
}

}  // namespace

bool detail::ScanObjects(DBusMessage* reply, ObjectScan& scan, size_t maxDevices)
{
    // The first adapter met wins. Devices past maxDevices are still walked, but ReadDevice drops
    // them.
    return detail::WalkObjects(reply, [&](const char* path, const char* name, DBusMessageIter* props) {
        if (std::strcmp(name, kAdapterInterface) == 0 && scan.adapterPath.empty())
            scan.adapterPath = path;
        else if (std::strcmp(name, kDeviceInterface) == 0)
            ReadDevice(props, scan, maxDevices);
    });
}

namespace {

// Opens a fresh private connection for each search, so it keeps no bus state between calls.
class SystemSearcher : public Searcher {
public:
    explicit SystemSearcher(std::string busAddress = std::string()) : m_busAddress(std::move(busAddress)) {}

    SearchResult Search(int seconds, size_t maxDevices, const std::atomic<bool>* cancel) override
    {
        SearchResult result;
        if (seconds < 1)
            seconds = 1;
        if (seconds > 60)
            seconds = 60;

        // Declared before the replies, so it is destroyed after them and the connection closes
        // last.
        detail::Bus conn(m_busAddress);
        if (!conn.bus) {
            result.status = SearchStatus::NoAdapter;
            result.error = conn.error;
            return result;
        }

        detail::ObjectScan scan;
        {
            Message reply(Call(conn.bus, "/", "org.freedesktop.DBus.ObjectManager", "GetManagedObjects", result.error));
            if (!reply.msg) {
                result.status = SearchStatus::NoAdapter;
                return result;
            }
            // A limit of 0 keeps devices out: this first pass only needs the adapter's path.
            detail::ScanObjects(reply.msg, scan, 0);
        }
        if (scan.adapterPath.empty()) {
            result.status = SearchStatus::NoAdapter;
            result.error = "no Bluetooth adapter";
            return result;
        }

        std::string error, errorName;
        // errorName is kept apart from the message text because the InProgress case below is
        // recognised by name, not by wording.
        Message started(
            Call(conn.bus, scan.adapterPath.c_str(), kAdapterInterface, "StartDiscovery", error, &errorName));
        // Another program searching already is as good as our own search.
        const bool alreadySearching = !started.msg && errorName == kInProgress;
        if (!alreadySearching && (!started.msg || dbus_message_get_type(started.msg) == DBUS_MESSAGE_TYPE_ERROR)) {
            result.status = SearchStatus::Failed;
            result.error = error.empty() ? "the search could not start" : error;
            return result;
        }

        // Devices appear as the daemon hears them; poll the bus until the time is up.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        bool cancelled = false;
        // Each turn waits at most about 100 ms, which bounds how late a raised cancel flag is
        // noticed. The steady clock keeps a change of the system time from stretching or cutting
        // the search.
        while (std::chrono::steady_clock::now() < end) {
            if (cancel && cancel->load()) {
                cancelled = true;
                break;
            }
            // False means the connection was lost. Waiting on would be pointless, and the object
            // list request below then fails and reports it.
            if (!dbus_connection_read_write_dispatch(conn.bus, 100))
                break;
        }
        // A search another program started is left to it.
        std::string ignored;
        // Runs before the cancelled return too, so a search started here is stopped on either
        // path. Its own error goes to a separate string and does not affect the result.
        Message stopped(alreadySearching ? nullptr
                                         : Call(conn.bus, scan.adapterPath.c_str(), kAdapterInterface,
                                                "StopDiscovery", ignored));
        if (cancelled) {
            result.status = SearchStatus::Cancelled;
            return result;
        }

        Message reply(Call(conn.bus, "/", "org.freedesktop.DBus.ObjectManager", "GetManagedObjects", result.error));
        detail::ObjectScan found;
        if (!reply.msg || !detail::ScanObjects(reply.msg, found, maxDevices)) {
            result.status = SearchStatus::Failed;
            // Call has already given a reason when there was no reply; only an answer of the wrong
            // shape leaves the text empty.
            if (result.error.empty())
                result.error = "the daemon's answer could not be read";
            return result;
        }
        result.status = SearchStatus::Found;
        result.error.clear();
        result.devices = std::move(found.devices);
        return result;
    }

private:
    std::string m_busAddress;
};

}  // namespace

bool parse_address(const std::string& text, std::uint64_t& address)
{
    // Six pairs of digits and five colons make 17 characters.
    if (text.size() != 17)
        return false;
    std::uint64_t value = 0;
    for (size_t i = 0; i < 17; ++i) {
        const char c = text[i];
        // Positions 2, 5, 8, 11 and 14 must be colons; the others are digits. "01:23:45:67:89:AB"
        // becomes 0x0123456789AB. The caller's address is written only once the whole text has
        // parsed.
        if (i % 3 == 2) {
            if (c != ':')
                return false;
            continue;
        }
        if (!AddHexDigit(value, c))
            return false;
    }
    address = value;
    return true;
}

bool parse_stored_address(const std::string& text, std::uint64_t& address)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return false;
    std::string s = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    // The colon form is tried first; if it fails, address is untouched and the text is read as
    // plain digits.
    if (parse_address(s, address))
        return true;
    // " 0x1A2B " ends up as 0x1A2B. A bare "0x" is not stripped, and its 'x' then fails as a
    // digit.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
        s = s.substr(2);
    // Sixteen digits are as many as 64 bits hold.
    if (s.empty() || s.size() > 16)
        return false;
    std::uint64_t value = 0;
    for (char c : s)
        if (!AddHexDigit(value, c))
            return false;
    address = value;
    return true;
}

std::unique_ptr<Searcher> make_system_searcher(const std::string& busAddress)
{
    return std::make_unique<SystemSearcher>(busAddress);
}

Searcher& current_searcher()
{
    // Built once, on the first call, even when another searcher is installed.
    static SystemSearcher system;
    std::lock_guard<std::mutex> guard(g_lock);
    // The lock is released on return while the caller keeps the reference, so an installed
    // searcher must stay alive until its last user is done.
    return g_installed ? *g_installed : system;
}

void set_searcher(Searcher* searcher)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_installed = searcher;
}

}  // namespace kv::bluetooth
