/*
 * Opens a private D-Bus connection and walks the nested maps a BlueZ daemon answers with, passing
 * what it finds to callbacks. WalkObjects goes through objects and their interfaces and gives its
 * visitor an iterator over each property map; the visitor can pass that on to WalkProperties. Both
 * check the type at every level before descending, skip entries that do not fit, and stop quietly
 * at a fixed bound. The iterators and strings point into the message, so a visitor must copy what
 * it wants to keep beyond the reply's life.
 */
#include "bluetooth/bluez_internal.h"

namespace kv::bluetooth::detail {

namespace {

// Bounds on what the daemon's answer may make us walk.
constexpr size_t kMaxObjects = 4096;
constexpr size_t kMaxInterfaces = 64;
constexpr size_t kMaxProperties = 256;

}  // namespace

Bus::Bus(const std::string& busAddress)
{
    DBusError err;
    dbus_error_init(&err);
    if (busAddress.empty()) {
        bus = dbus_bus_get_private(DBUS_BUS_SYSTEM, &err);
    } else {
        bus = dbus_connection_open_private(busAddress.c_str(), &err);
        // A connection opened by address has not yet introduced itself to the bus, which
        // dbus_bus_get_private does by itself. Without registering it has no name and cannot call
        // the daemon.
        if (bus && !dbus_bus_register(bus, &err)) {
            dbus_connection_close(bus);
            dbus_connection_unref(bus);
            bus = nullptr;
        }
    }
    if (!bus)
        error = dbus_error_is_set(&err) && err.message ? err.message : "no system bus";
    else
        dbus_connection_set_exit_on_disconnect(bus, FALSE);
    dbus_error_free(&err);
}

Bus::~Bus()
{
    if (bus) {
        // A private connection must be closed by its owner before the last reference is dropped.
        dbus_connection_close(bus);
        dbus_connection_unref(bus);
    }
}

bool WalkObjects(DBusMessage* reply,
                 const std::function<void(const char* path, const char* interface, DBusMessageIter* props)>& visit)
{
    DBusMessageIter top, objects;
    // Only this outermost check makes the result false. An empty list, skipped entries or a walk
    // cut off at a bound still give true.
    if (!dbus_message_iter_init(reply, &top) || dbus_message_iter_get_arg_type(&top) != DBUS_TYPE_ARRAY)
        return false;
    dbus_message_iter_recurse(&top, &objects);
    for (size_t n = 0; n < kMaxObjects && dbus_message_iter_get_arg_type(&objects) == DBUS_TYPE_DICT_ENTRY;
         ++n, dbus_message_iter_next(&objects)) {
        DBusMessageIter object, interfaces;
        dbus_message_iter_recurse(&objects, &object);
        if (dbus_message_iter_get_arg_type(&object) != DBUS_TYPE_OBJECT_PATH)
            continue;
        const char* path = nullptr;
        dbus_message_iter_get_basic(&object, &path);
        // Moves from the entry's key to its value.
        if (!path || !dbus_message_iter_next(&object) || dbus_message_iter_get_arg_type(&object) != DBUS_TYPE_ARRAY)
            continue;
        dbus_message_iter_recurse(&object, &interfaces);
        for (size_t k = 0; k < kMaxInterfaces && dbus_message_iter_get_arg_type(&interfaces) == DBUS_TYPE_DICT_ENTRY;
             ++k, dbus_message_iter_next(&interfaces)) {
            DBusMessageIter entry, props;
            dbus_message_iter_recurse(&interfaces, &entry);
            if (dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_STRING)
                continue;
            const char* name = nullptr;
            dbus_message_iter_get_basic(&entry, &name);
            if (!name || !dbus_message_iter_next(&entry) || dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_ARRAY)
                continue;
            dbus_message_iter_recurse(&entry, &props);
            visit(path, name, &props);
        }
    }
    return true;
}

void WalkProperties(DBusMessageIter* props, const std::function<void(const char* key, DBusMessageIter* value)>& visit)
{
    // Advances the caller's own iterator, so a map can be walked only once through it.
    for (size_t n = 0; n < kMaxProperties && dbus_message_iter_get_arg_type(props) == DBUS_TYPE_DICT_ENTRY;
         ++n, dbus_message_iter_next(props)) {
        DBusMessageIter entry, variant;
        dbus_message_iter_recurse(props, &entry);
        if (dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_STRING)
            continue;
        const char* key = nullptr;
        dbus_message_iter_get_basic(&entry, &key);
        if (!key || !dbus_message_iter_next(&entry) || dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_VARIANT)
            continue;
        dbus_message_iter_recurse(&entry, &variant);
        visit(key, &variant);
    }
}

}  // namespace kv::bluetooth::detail
