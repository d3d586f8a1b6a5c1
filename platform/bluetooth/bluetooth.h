// Bluetooth device discovery: the devices in range with their reported names
// and 48-bit addresses, found through the system's Bluetooth daemon. Tests
// put a searcher of their own in place of the system's.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv::bluetooth {

struct FoundDevice {
    std::uint64_t address = 0;  // the 48-bit device address
    std::wstring name;          // as the device reported it; empty when it reported none
};

enum class SearchStatus {
    Found,      // the search ran (the list may still be empty)
    NoAdapter,  // no Bluetooth daemon or no adapter on this machine
    Failed,     // the daemon refused or broke off the search
    Cancelled,  // the caller's cancel flag was raised
};

struct SearchResult {
    SearchStatus status = SearchStatus::Failed;
    std::vector<FoundDevice> devices;
    std::string error;  // why it failed, for the user; empty after a search
};

class Searcher {
public:
    virtual ~Searcher() = default;
    // Searches for about seconds (1 to 60) and returns at most maxDevices
    // devices, in the order found. cancel (may be null) ends the search early.
    // Never blocks much longer than seconds.
    virtual SearchResult Search(int seconds, size_t maxDevices, const std::atomic<bool>* cancel) = 0;
};

// The searcher over the system's Bluetooth daemon (BlueZ through D-Bus).
// Without a system bus, daemon or adapter it answers NoAdapter at once.
// busAddress (a D-Bus address such as "unix:path=/run/x"): the bus to find
// the daemon on instead of the system bus; for tests.
std::unique_ptr<Searcher> make_system_searcher(const std::string& busAddress = std::string());

// The searcher the program uses: the one installed, else the system's.
Searcher& current_searcher();
// Installs searcher (not owned; null restores the system's). For tests.
void set_searcher(Searcher* searcher);

// A connection to a device's serial port service (RFCOMM), for a link that
// then reads and writes it as a stream socket.
class SerialConnector {
public:
    virtual ~SerialConnector() = default;
    // Pairs with the device first when pin is not empty (the daemon's pairing
    // agent is handed the PIN), then connects to the device's serial port
    // service. The connected socket, which the caller closes, or -1 with the
    // reason in error. Gives up after about timeoutMs (milliseconds).
    virtual int Connect(std::uint64_t address, const std::string& pin, int timeoutMs, std::string* error) = 0;
};

// The connector over the system's Bluetooth daemon (BlueZ through D-Bus: its
// agent and profile interfaces). busAddress as for make_system_searcher.
std::unique_ptr<SerialConnector> make_system_connector(const std::string& busAddress = std::string());
// The connector the program uses: the one installed, else the system's.
SerialConnector& current_connector();
// Installs connector (not owned; null restores the system's). For tests.
void set_connector(SerialConnector* connector);

// "AA:BB:CC:DD:EE:FF" (any case) to the address; false when it does not parse.
bool parse_address(const std::string& text, std::uint64_t& address);
// A remembered device's address: that form, or up to 16 hexadecimal digits
// with or without "0x"; blanks around it are ignored. false for anything
// else.
bool parse_stored_address(const std::string& text, std::uint64_t& address);

}  // namespace kv::bluetooth
