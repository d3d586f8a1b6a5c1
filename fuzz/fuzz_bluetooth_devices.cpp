// The Bluetooth device list: the daemon's answer to the object listing
// (a marshalled D-Bus message, as it comes off the bus) read into the
// adapter and the devices found, and each address as the device list
// reads typed and stored addresses.
#include <dbus/dbus.h>

#include <cstdint>
#include <string>

#include "FuzzFile.h"
#include "bluetooth/bluetooth.h"
#include "bluetooth/bluez_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > fuzz::kMaxInput) return 0;
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* message = dbus_message_demarshal(reinterpret_cast<const char*>(data), static_cast<int>(size), &error);
    dbus_error_free(&error);
    if (message) {
        kv::bluetooth::detail::ObjectScan scan;
        kv::bluetooth::detail::ScanObjects(message, scan, 50);
        dbus_message_unref(message);
    }
    // The same bytes as the texts of addresses, one a line.
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    for (int n = 0; start < text.size() && n < 1000; ++n) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        std::uint64_t address = 0;
        kv::bluetooth::parse_address(line, address);
        kv::bluetooth::parse_stored_address(line, address);
        start = end + 1;
    }
    return 0;
}
