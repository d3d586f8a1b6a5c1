// Connections to a device's serial port service through BlueZ's D-Bus
// interface: pairing through an agent of ours that hands the daemon the PIN
// (org.bluez.Agent1), then the serial port profile (org.bluez.Profile1), whose
// connection the daemon makes and hands over as a socket.
#include <dbus/dbus.h>
#include <strings.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "bluetooth/bluetooth.h"
#include "bluetooth/bluez_internal.h"

namespace kv::bluetooth {

namespace {

constexpr const char* kService = "org.bluez";
// Used both to register our profile and to ask for the connection; the two must agree for the
// daemon to hand the socket to our object.
constexpr const char* kSerialPortUuid = "00001101-0000-1000-8000-00805f9b34fb";
// The answer to Pair for a device that is already paired, which Pair takes as success.
constexpr const char* kAlreadyExists = "org.bluez.Error.AlreadyExists";
constexpr const char* kRejected = "org.bluez.Error.Rejected";

std::mutex g_connectorLock;
SerialConnector* g_connector = nullptr;
// Gives each exported object a number of its own; atomic because connections may be made on
// several threads at once.
std::atomic<int> g_objectNumber{0};

using Clock = std::chrono::steady_clock;

// Releases a reply from CallServing at the end of the scope; null is allowed. Unlike a shared
// pointer it does not count copies, so it must not be copied.
struct Reply {
    DBusMessage* msg = nullptr;
    ~Reply()
    {
        if (msg)
            dbus_message_unref(msg);
    }
};

// An object path of ours on the connection, removed when this ends.
struct Exported {
    DBusConnection* bus = nullptr;
    std::string path;
    // Does nothing when registration failed, since Export then leaves the path empty. It must run
    // while the connection still exists.
    ~Exported()
    {
        if (bus && !path.empty())
            dbus_connection_unregister_object_path(bus, path.c_str());
    }
};

// Whole milliseconds until the deadline, never negative: 0 once it has passed.
int MsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Sends msg (taking it) and serves our objects until the reply comes; the
// reply, or null with error and errorName set.
DBusMessage* CallServing(DBusConnection* bus, DBusMessage* msg, Clock::time_point deadline, std::string& error,
                         std::string* errorName = nullptr)
{
    // Null is accepted so that callers can pass a freshly made message straight in and have
    // running out of memory reported here.
    if (!msg) {
        error = "out of memory";
        return nullptr;
    }
    dbus_message_set_auto_start(msg, FALSE);
    DBusPendingCall* pending = nullptr;
    // Sending can succeed and still leave pending null when the connection is already lost, so
    // both are checked. The added 1 keeps the timeout above zero when no time is left.
    const bool sent = dbus_connection_send_with_reply(bus, msg, &pending, MsLeft(deadline) + 1) && pending;
    dbus_message_unref(msg);
    if (!sent) {
        error = "the daemon cannot be reached";
        return nullptr;
    }
    // Dispatching while waiting is what lets AgentCall and ProfileCall run. The daemon calls them
    // before it answers Pair or ConnectProfile; a plain blocking call would leave those questions
    // unanswered and both sides waiting.
    while (!dbus_pending_call_get_completed(pending) && Clock::now() < deadline) {
        if (!dbus_connection_read_write_dispatch(bus, 50))
            break;
    }
    DBusMessage* reply = nullptr;
    // A completed call yields its reply even if the deadline has passed meanwhile. Otherwise it is
    // cancelled so that a late answer is not kept for it.
    if (dbus_pending_call_get_completed(pending))
        reply = dbus_pending_call_steal_reply(pending);
    else
        dbus_pending_call_cancel(pending);
    dbus_pending_call_unref(pending);
    if (!reply) {
        error = "no answer from the Bluetooth daemon";
        return nullptr;
    }
    // Unlike the blocking call of the library, a pending call delivers errors as ordinary
    // messages, so they are sorted out here.
    if (dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_ERROR) {
        const char* name = dbus_message_get_error_name(reply);
        const char* text = nullptr;
        // Leaves text null when the error carries no string; the error's name is used instead.
        // Both point into the reply and are copied before it is released.
        dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
        if (errorName)
            *errorName = name ? name : "";
        error = text ? text : name ? name : "refused";
        dbus_message_unref(reply);
        return nullptr;
    }
    return reply;
}

DBusMessage* NewCall(const char* path, const char* interface, const char* method)
{
    return dbus_message_new_method_call(kService, path, interface, method);
}

// The device object of that address, and whether it is paired.
bool FindDevice(DBusMessage* objectsReply, const std::string& address, std::string& path, bool& paired)
{
    bool found = false;
    // The walk cannot be broken off, so once a device is found the remaining visits return at once
    // and the first match stands.
    detail::WalkObjects(objectsReply, [&](const char* objectPath, const char* interface, DBusMessageIter* props) {
        if (found || std::strcmp(interface, "org.bluez.Device1") != 0)
            return;
        // Address and Paired may come in either order, so both are collected before deciding. A
        // missing Paired counts as not paired.
        bool match = false, isPaired = false;
        detail::WalkProperties(props, [&](const char* key, DBusMessageIter* variant) {
            const int type = dbus_message_iter_get_arg_type(variant);
            if (std::strcmp(key, "Address") == 0 && type == DBUS_TYPE_STRING) {
                const char* value = nullptr;
                dbus_message_iter_get_basic(variant, &value);
                // Letter case is ignored when comparing the hexadecimal digits.
                match = value && strcasecmp(value, address.c_str()) == 0;
            } else if (std::strcmp(key, "Paired") == 0 && type == DBUS_TYPE_BOOLEAN) {
                dbus_bool_t value = FALSE;
                dbus_message_iter_get_basic(variant, &value);
                isPaired = value;
            }
        });
        if (match) {
            path = objectPath;
            paired = isPaired;
            found = true;
        }
    });
    return found;
}

void Answer(DBusConnection* bus, DBusMessage* reply)
{
    // Null means the reply could not be allocated; the daemon then gets no answer to this call.
    if (!reply)
        return;
    // Sending queues the message with a reference of the connection's own, so ours is dropped
    // right after.
    dbus_connection_send(bus, reply, nullptr);
    dbus_message_unref(reply);
}

// org.bluez.Agent1: the PIN the user stored for the device; every other
// question of a pairing the user asked for is answered yes.
DBusHandlerResult AgentCall(DBusConnection* bus, DBusMessage* m, void* data)
{
    // Signals and replies are left to the library's other handlers.
    if (dbus_message_get_type(m) != DBUS_MESSAGE_TYPE_METHOD_CALL)
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    // The string that Pair registered with the agent's path.
    const std::string& pin = *static_cast<const std::string*>(data);
    DBusMessage* reply = nullptr;
    if (dbus_message_is_method_call(m, "org.bluez.Agent1", "RequestPinCode")) {
        reply = dbus_message_new_method_return(m);
        const char* text = pin.c_str();
        if (reply)
            dbus_message_append_args(reply, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
    } else if (dbus_message_is_method_call(m, "org.bluez.Agent1", "RequestPasskey")) {
        char* end = nullptr;
        const unsigned long value = std::strtoul(pin.c_str(), &end, 10);
        // A passkey is a number of at most six digits, so the whole PIN must be decimal: "004321"
        // is sent as 4321, while "12a4" or an empty PIN is rejected.
        if (!pin.empty() && end && *end == 0 && value <= 999999) {
            reply = dbus_message_new_method_return(m);
            const dbus_uint32_t passkey = static_cast<dbus_uint32_t>(value);
            if (reply)
                dbus_message_append_args(reply, DBUS_TYPE_UINT32, &passkey, DBUS_TYPE_INVALID);
        } else {
            reply = dbus_message_new_error(m, kRejected, "the PIN is no passkey");
        }
    } else if (dbus_message_has_interface(m, "org.bluez.Agent1")) {
        reply = dbus_message_new_method_return(m);
    } else {
        reply = dbus_message_new_error(m, DBUS_ERROR_UNKNOWN_METHOD, "no such method");
    }
    Answer(bus, reply);
    return DBUS_HANDLER_RESULT_HANDLED;
}

// org.bluez.Profile1: the daemon hands over the connection it made.
DBusHandlerResult ProfileCall(DBusConnection* bus, DBusMessage* m, void* data)
{
    if (dbus_message_get_type(m) != DBUS_MESSAGE_TYPE_METHOD_CALL)
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    // ConnectProfile's local variable, -1 until a connection arrives. This is how the socket gets
    // from the callback to the waiting code.
    int& socket = *static_cast<int*>(data);
    DBusMessage* reply = nullptr;
    if (dbus_message_is_method_call(m, "org.bluez.Profile1", "NewConnection")) {
        const char* device = nullptr;
        int fd = -1;
        DBusError err;
        dbus_error_init(&err);
        // Reads only the first two arguments; the properties after them are ignored. The
        // descriptor fetched is a duplicate that now belongs to us and must be closed or passed
        // on.
        if (dbus_message_get_args(m, &err, DBUS_TYPE_OBJECT_PATH, &device, DBUS_TYPE_UNIX_FD, &fd,
                                  DBUS_TYPE_INVALID) &&
            fd >= 0) {
            // If the daemon hands over a second connection, the newer one is kept and the older
            // closed, so no descriptor leaks.
            if (socket >= 0)
                ::close(socket);
            socket = fd;
            reply = dbus_message_new_method_return(m);
        } else {
            reply = dbus_message_new_error(m, kRejected, "no connection in the call");
        }
        dbus_error_free(&err);
    } else if (dbus_message_has_interface(m, "org.bluez.Profile1")) {
        reply = dbus_message_new_method_return(m);
    } else {
        reply = dbus_message_new_error(m, DBUS_ERROR_UNKNOWN_METHOD, "no such method");
    }
    Answer(bus, reply);
    return DBUS_HANDLER_RESULT_HANDLED;
}

// Registers handler under a path of its own, with data passed to it on each call. data must stay
// valid until the Exported object is gone.
bool Export(DBusConnection* bus, Exported& object, const char* kind, DBusObjectPathMessageFunction handler,
            void* data)
{
    object.bus = bus;
    // Process id and counter keep paths distinct: kind "agent" in process 4242 gives a last part
    // such as "agent4242_0", then "agent4242_1".
    object.path = std::string("/org/kestrova/") + kind + std::to_string(::getpid()) + "_" +
                  std::to_string(g_objectNumber.fetch_add(1));
    DBusObjectPathVTable table{};
    table.message_function = handler;
    if (!dbus_connection_try_register_object_path(bus, object.path.c_str(), &table, data, nullptr)) {
        // Tells the destructor that there is nothing to unregister.
        object.path.clear();
        return false;
    }
    return true;
}

// Registers an agent, asks the device to pair while CallServing answers the agent's questions,
// then removes the agent whatever the outcome. An agent that cannot be registered ends it before
// pairing starts.
bool Pair(DBusConnection* bus, const std::string& device, const std::string& pin, Clock::time_point deadline,
          std::string& error)
{
    // Declared before agent so that it is destroyed after it: the handler holds a pointer to this
    // string as long as the path is registered.
    std::string pinCopy = pin;
    Exported agent;
    if (!Export(bus, agent, "agent", AgentCall, &pinCopy)) {
        error = "the pairing agent cannot be set up";
        return false;
    }
    const char* agentPath = agent.path.c_str();
    const char* capability = "KeyboardDisplay";
    DBusMessage* call = NewCall("/org/bluez", "org.bluez.AgentManager1", "RegisterAgent");
    if (call)
        dbus_message_append_args(call, DBUS_TYPE_OBJECT_PATH, &agentPath, DBUS_TYPE_STRING, &capability,
                                 DBUS_TYPE_INVALID);
    Reply registered{CallServing(bus, call, deadline, error)};
    if (!registered.msg)
        return false;
    std::string errorName;
    Reply paired{CallServing(bus, NewCall(device.c_str(), "org.bluez.Device1", "Pair"), deadline, error, &errorName)};
    std::string ignored;
    DBusMessage* unregister = NewCall("/org/bluez", "org.bluez.AgentManager1", "UnregisterAgent");
    if (unregister)
        dbus_message_append_args(unregister, DBUS_TYPE_OBJECT_PATH, &agentPath, DBUS_TYPE_INVALID);
    // Has three seconds of its own because pairing may have used up the deadline. Its failure goes
    // to ignored, so error still holds the reason Pair failed.
    Reply unregistered{CallServing(bus, unregister, Clock::now() + std::chrono::seconds(3), ignored)};
    if (paired.msg || errorName == kAlreadyExists)
        return true;
    error = "pairing failed: " + error;
    return false;
}

// Registers a profile object, asks the daemon to connect the device to it and returns the socket
// that ProfileCall stored, or -1. The caller owns the socket.
int ConnectProfile(DBusConnection* bus, const std::string& device, Clock::time_point deadline, std::string& error)
{
    // Declared before profile for the same reason as the agent's PIN: ProfileCall writes through a
    // pointer to it until the path is unregistered.
    int socket = -1;
    Exported profile;
    if (!Export(bus, profile, "serial", ProfileCall, &socket)) {
        error = "the serial port profile cannot be set up";
        return -1;
    }
    const char* profilePath = profile.path.c_str();
    const char* uuid = kSerialPortUuid;
    DBusMessage* call = NewCall("/org/bluez", "org.bluez.ProfileManager1", "RegisterProfile");
    // Builds the options map with the single entry Role = "client", meaning that we connect out
    // and do not wait for calls. Containers have to be closed in the reverse of the order they
    // were opened.
    if (call) {
        DBusMessageIter args, options, entry, variant;
        dbus_message_iter_init_append(call, &args);
        dbus_message_iter_append_basic(&args, DBUS_TYPE_OBJECT_PATH, &profilePath);
        dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &uuid);
        dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &options);
        dbus_message_iter_open_container(&options, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
        const char* key = "Role";
        const char* role = "client";
        dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
        dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "s", &variant);
        dbus_message_iter_append_basic(&variant, DBUS_TYPE_STRING, &role);
        dbus_message_iter_close_container(&entry, &variant);
        dbus_message_iter_close_container(&options, &entry);
        dbus_message_iter_close_container(&args, &options);
    }
    Reply registered{CallServing(bus, call, deadline, error)};
    // Returning here needs no unregistering with the daemon; the Exported object removes the local
    // path.
    if (!registered.msg)
        return -1;
    DBusMessage* connect = NewCall(device.c_str(), "org.bluez.Device1", "ConnectProfile");
    if (connect)
        dbus_message_append_args(connect, DBUS_TYPE_STRING, &uuid, DBUS_TYPE_INVALID);
    Reply connected{CallServing(bus, connect, deadline, error)};
    // The connection is handed over before the call is answered; a little
    // longer in case the answer overtook it.
    while (connected.msg && socket < 0 && Clock::now() < deadline) {
        if (!dbus_connection_read_write_dispatch(bus, 50))
            break;
    }
    std::string ignored;
    DBusMessage* unregister = NewCall("/org/bluez", "org.bluez.ProfileManager1", "UnregisterProfile");
    if (unregister)
        dbus_message_append_args(unregister, DBUS_TYPE_OBJECT_PATH, &profilePath, DBUS_TYPE_INVALID);
    // Sent on success and failure alike, with its own three seconds, and while our path is still
    // registered, as CallServing may have to serve calls from the daemon meanwhile.
    Reply unregistered{CallServing(bus, unregister, Clock::now() + std::chrono::seconds(3), ignored)};
    if (!connected.msg) {
        // The socket can have arrived although the call itself failed or timed out. The caller
        // will only see -1, so it is closed here.
        if (socket >= 0)
            ::close(socket);
        error = "the serial port service did not answer: " + error;
        return -1;
    }
    if (socket < 0)
        error = "the daemon handed over no connection";
    return socket;
}

// Works on a new private connection for each call and closes it before returning; the socket
// handed over is a descriptor of its own and outlives the connection.
class SystemConnector : public SerialConnector {
public:
    explicit SystemConnector(std::string busAddress = std::string()) : m_busAddress(std::move(busAddress)) {}

    int Connect(std::uint64_t address, const std::string& pin, int timeoutMs, std::string* error) override
    {
        std::string why;
        const int socket = Run(address, pin, timeoutMs, why);
        if (error)
            *error = why;
        return socket;
    }

private:
    // Finds the device in the daemon's object list, pairs if needed, then connects. The device
    // must already be known to the daemon, since no search is started here.
    int Run(std::uint64_t address, const std::string& pin, int timeoutMs, std::string& error)
    {
        // One deadline is shared by all the steps, so a slow pairing leaves less time for
        // connecting. Only the two unregister calls may run past it. Zero or negative timeouts
        // become 1 ms.
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 1);
        detail::Bus conn(m_busAddress);
        if (!conn.bus) {
            error = conn.error;
            return -1;
        }
        // Checked up front because ProfileCall receives the connection as a file descriptor, which
        // not every bus transport can carry.
        if (!dbus_connection_can_send_type(conn.bus, DBUS_TYPE_UNIX_FD)) {
            error = "the bus cannot hand over connections";
            return -1;
        }

        // Seventeen characters and the terminating zero.
        char text[18];
        // Prints the bytes from the highest down, the reverse of parse_address: 0x0123456789AB
        // gives "01:23:45:67:89:AB".
        std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", static_cast<unsigned>(address >> 40) & 0xFF,
                      static_cast<unsigned>(address >> 32) & 0xFF, static_cast<unsigned>(address >> 24) & 0xFF,
                      static_cast<unsigned>(address >> 16) & 0xFF, static_cast<unsigned>(address >> 8) & 0xFF,
                      static_cast<unsigned>(address) & 0xFF);
        std::string device;
        bool paired = false;
        {
            DBusMessage* call = dbus_message_new_method_call(kService, "/", "org.freedesktop.DBus.ObjectManager",
                                                             "GetManagedObjects");
            Reply objects{CallServing(conn.bus, call, deadline, error)};
            if (!objects.msg)
                return -1;
            if (!FindDevice(objects.msg, text, device, paired)) {
                error = std::string("the device ") + text + " is not known to the Bluetooth daemon: search for it";
                return -1;
            }
        }
        // Pairing is skipped without a PIN or when the daemon already lists the device as paired;
        // the connection is then tried directly.
        if (!pin.empty() && !paired && !Pair(conn.bus, device, pin, deadline, error))
            return -1;
        return ConnectProfile(conn.bus, device, deadline, error);
    }

    std::string m_busAddress;
};

}  // namespace

std::unique_ptr<SerialConnector> make_system_connector(const std::string& busAddress)
{
    return std::make_unique<SystemConnector>(busAddress);
}

SerialConnector& current_connector()
{
    static SystemConnector system;
    std::lock_guard<std::mutex> guard(g_connectorLock);
    // The lock covers only the choice of pointer. The reference is used after it is released, so
    // an installed connector must outlive its users.
    return g_connector ? *g_connector : system;
}

void set_connector(SerialConnector* connector)
{
    std::lock_guard<std::mutex> guard(g_connectorLock);
    g_connector = connector;
}

}  // namespace kv::bluetooth
