// What the layer's BlueZ clients share: a private connection to the bus the
// daemon is on, and bounded walks over its object list and property maps.
#pragma once

#include <dbus/dbus.h>

#include <functional>
#include <string>
#include <vector>

#include "bluetooth/bluetooth.h"

namespace kv::bluetooth::detail {

// A private connection to the system bus, or to busAddress when it is not
// empty, closed when this ends; bus is null (error says why) when it failed.
struct Bus {
    explicit Bus(const std::string& busAddress);
    ~Bus();
    Bus(const Bus&) = delete;
    Bus& operator=(const Bus&) = delete;
    DBusConnection* bus = nullptr;
    std::string error;
};

// Walks GetManagedObjects' answer, a{oa{sa{sv}}}: visit is given each
// interface of each object with its property map. false when the answer
// does not have that shape.
bool WalkObjects(DBusMessage* reply,
                 const std::function<void(const char* path, const char* interface, DBusMessageIter* props)>& visit);
// Walks a property map, a{sv}: visit is given each key and its variant.
void WalkProperties(DBusMessageIter* props, const std::function<void(const char* key, DBusMessageIter* value)>& visit);

// What a search reads of the daemon's object list: the first adapter and
// the devices with an address, at most maxDevices of them.
struct ObjectScan {
    std::string adapterPath;
    std::vector<FoundDevice> devices;
};
// false when the answer does not have the object list's shape.
bool ScanObjects(DBusMessage* reply, ObjectScan& scan, size_t maxDevices);

}  // namespace kv::bluetooth::detail
