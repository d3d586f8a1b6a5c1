// The system connector against a Bluetooth daemon of the test's own on a
// private bus: pairing through the connector's agent, and the serial port
// profile whose connection the daemon hands over.
#include <gtest/gtest.h>

#include <dbus/dbus.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "FakeBluez.h"
#include "bluetooth/bluetooth.h"

namespace {

// The same address twice, as the number the connector is asked for and inside the object path the
// daemon lists; the two have to be changed together.
constexpr std::uint64_t kAddress = 0x00A0F1234567;
constexpr const char* kDevicePath = "/org/bluez/hci0/dev_00_A0_F1_23_45_67";

// The daemon's side: one device, which pairs when the agent gives the PIN it
// expects and connects its serial port service to a socket pair.
class FakeSerialDaemon : public kvtest::FakeBluezDaemon {
public:
    // paired is the state first reported for the device, pin the one Pair accepts, and
    // refuseConnect makes each ConnectProfile call fail.
    FakeSerialDaemon(const std::string& address, bool paired, std::string pin, bool refuseConnect = false)
        : m_paired(paired), m_pin(std::move(pin)), m_refuseConnect(refuseConnect)
    {
        Start(address);
    }
    ~FakeSerialDaemon() override
    {
        // The serving thread sets m_deviceEnd, so it is joined before the descriptor is looked at
        // and closed.
        Stop();
        if (m_deviceEnd >= 0)
            ::close(m_deviceEnd);
    }

    // Guards the counters and texts below and the registered owners and paths. The serving thread
    // writes them, so a test takes this lock before it reads them.
    std::mutex lock;
    int agentsRegistered = 0, agentsUnregistered = 0, pinsAsked = 0;
    int profilesRegistered = 0, profilesUnregistered = 0;
    std::string pinGiven, profileUuid, profileRole;
    // The descriptor stays the daemon's, which closes it on destruction; a test reads and writes
    // it but must not close it.
    int DeviceEnd() const { return m_deviceEnd; }

private:
    // Answers on the serving thread. Pair and Connect call back into the client before they
    // answer, so the client has to serve its agent and profile while its own call is still
    // pending.
    DBusMessage* Handle(DBusMessage* m) override
    {
        if (dbus_message_get_type(m) != DBUS_MESSAGE_TYPE_METHOD_CALL)
            return nullptr;
        // The sender is the caller's unique name on the bus. It is stored at registration so that
        // the later call goes back to that very connection.
        const char* sender = dbus_message_get_sender(m);
        if (dbus_message_is_method_call(m, "org.freedesktop.DBus.ObjectManager", "GetManagedObjects"))
            return Objects(m);
        if (dbus_message_is_method_call(m, "org.bluez.AgentManager1", "RegisterAgent")) {
            const char* path = nullptr;
            const char* capability = nullptr;
            // The pointers lead into the message and are good only while it lives, hence the
            // copies into strings. Arguments of other types leave them null, which is stored as
            // empty.
            dbus_message_get_args(m, nullptr, DBUS_TYPE_OBJECT_PATH, &path, DBUS_TYPE_STRING, &capability,
                                  DBUS_TYPE_INVALID);
            std::lock_guard<std::mutex> guard(lock);
            ++agentsRegistered;
            m_agentOwner = sender ? sender : "";
            m_agentPath = path ? path : "";
            return dbus_message_new_method_return(m);
        }
        if (dbus_message_is_method_call(m, "org.bluez.AgentManager1", "UnregisterAgent")) {
            std::lock_guard<std::mutex> guard(lock);
            ++agentsUnregistered;
            return dbus_message_new_method_return(m);
        }
        if (dbus_message_is_method_call(m, "org.bluez.Device1", "Pair"))
            return Pair(m);
        if (dbus_message_is_method_call(m, "org.bluez.ProfileManager1", "RegisterProfile")) {
            const char* path = nullptr;
            const char* uuid = nullptr;
            // Read with an iterator because the third argument is a dictionary of variants, which
            // dbus_message_get_args cannot unpack.
            DBusMessageIter args;
            dbus_message_iter_init(m, &args);
            dbus_message_iter_get_basic(&args, &path);
            dbus_message_iter_next(&args);
            dbus_message_iter_get_basic(&args, &uuid);
            dbus_message_iter_next(&args);
            std::string role;
            if (dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_ARRAY) {
                DBusMessageIter options, entry, variant;
                dbus_message_iter_recurse(&args, &options);
                // Past the last entry the type becomes invalid, which ends the loop. Options other
                // than a textual Role are passed over, and with no Role the text stays empty.
                while (dbus_message_iter_get_arg_type(&options) == DBUS_TYPE_DICT_ENTRY) {
                    dbus_message_iter_recurse(&options, &entry);
                    const char* key = nullptr;
                    dbus_message_iter_get_basic(&entry, &key);
                    dbus_message_iter_next(&entry);
                    dbus_message_iter_recurse(&entry, &variant);
                    if (key && std::string(key) == "Role" &&
                        dbus_message_iter_get_arg_type(&variant) == DBUS_TYPE_STRING) {
                        const char* value = nullptr;
                        dbus_message_iter_get_basic(&variant, &value);
                        role = value;
                    }
                    dbus_message_iter_next(&options);
                }
            }
            // Taken only once the message has been read into locals, so the lock is held just for
            // the assignments.
            std::lock_guard<std::mutex> guard(lock);
            ++profilesRegistered;
            m_profileOwner = sender ? sender : "";
            m_profilePath = path ? path : "";
            profileUuid = uuid ? uuid : "";
            profileRole = role;
            return dbus_message_new_method_return(m);
        }
        if (dbus_message_is_method_call(m, "org.bluez.ProfileManager1", "UnregisterProfile")) {
            std::lock_guard<std::mutex> guard(lock);
            ++profilesUnregistered;
            return dbus_message_new_method_return(m);
        }
        if (dbus_message_is_method_call(m, "org.bluez.Device1", "ConnectProfile"))
            return Connect(m);
        return dbus_message_new_error(m, DBUS_ERROR_UNKNOWN_METHOD, "not here");
    }

    // The daemon asks the registered agent for the PIN, as a real one does.
    DBusMessage* Pair(DBusMessage* m)
    {
        // Copied under the lock, which is then let go: the call below can block for ten seconds,
        // and a test may want the lock meanwhile.
        std::string owner, path;
        {
            std::lock_guard<std::mutex> guard(lock);
            owner = m_agentOwner;
            path = m_agentPath;
        }
        if (owner.empty())
            return dbus_message_new_error(m, "org.bluez.Error.AuthenticationFailed", "no agent");
        DBusMessage* ask = dbus_message_new_method_call(owner.c_str(), path.c_str(), "org.bluez.Agent1",
                                                        "RequestPinCode");
        const char* device = kDevicePath;
        dbus_message_append_args(ask, DBUS_TYPE_OBJECT_PATH, &device, DBUS_TYPE_INVALID);
        // Blocks the serving thread for up to 10000 ms. Messages that arrive meanwhile wait in the
        // connection's queue until Serve pops them. A timeout or an error reply gives null, and
        // the PIN then stays empty.
        DBusMessage* answer = dbus_connection_send_with_reply_and_block(m_conn, ask, 10000, nullptr);
        dbus_message_unref(ask);
        std::string pin;
        if (answer) {
            const char* text = nullptr;
            // text points into the answer, so it is copied before the answer is released.
            if (dbus_message_get_args(answer, nullptr, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID) && text)
                pin = text;
            dbus_message_unref(answer);
        }
        {
            std::lock_guard<std::mutex> guard(lock);
            // Recorded before the comparison, so a test can see a wrong PIN too.
            ++pinsAsked;
            pinGiven = pin;
        }
        if (pin != m_pin)
            return dbus_message_new_error(m, "org.bluez.Error.AuthenticationFailed", "Authentication Failed");
        // Later object lists then report the device as paired.
        m_paired = true;
        return dbus_message_new_method_return(m);
    }

    // Hands one end of a socket pair to the registered profile, then answers.
    DBusMessage* Connect(DBusMessage* m)
    {
        if (m_refuseConnect)
            return dbus_message_new_error(m, "org.bluez.Error.Failed", "Host is down");
        std::string owner, path;
        {
            std::lock_guard<std::mutex> guard(lock);
            owner = m_profileOwner;
            path = m_profilePath;
        }
        int ends[2];
        // The owner is tested first, so without a registered profile no sockets are made and there
        // is nothing to close. ends[0] goes to the client and ends[1] stays here as the device.
        if (owner.empty() || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            return dbus_message_new_error(m, "org.bluez.Error.Failed", "no profile");
        DBusMessage* hand = dbus_message_new_method_call(owner.c_str(), path.c_str(), "org.bluez.Profile1",
                                                         "NewConnection");
        DBusMessageIter args, props;
        dbus_message_iter_init_append(hand, &args);
        const char* device = kDevicePath;
        dbus_message_iter_append_basic(&args, DBUS_TYPE_OBJECT_PATH, &device);
        // libdbus puts a duplicate of the descriptor into the message, so ends[0] is still this
        // function's to close after the call.
        dbus_message_iter_append_basic(&args, DBUS_TYPE_UNIX_FD, &ends[0]);
        // The properties are empty but must be present, or the call would not have the three
        // arguments NewConnection takes.
        dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &props);
        dbus_message_iter_close_container(&args, &props);
        // The client has accepted or refused the socket before ConnectProfile is answered, so a
        // successful answer means the descriptor has been delivered.
        DBusMessage* answer = dbus_connection_send_with_reply_and_block(m_conn, hand, 10000, nullptr);
        dbus_message_unref(hand);
        ::close(ends[0]);
        const bool taken = answer && dbus_message_get_type(answer) == DBUS_MESSAGE_TYPE_METHOD_RETURN;
        if (answer)
            dbus_message_unref(answer);
        if (!taken) {
            ::close(ends[1]);
            return dbus_message_new_error(m, "org.bluez.Error.Failed", "the profile refused");
        }
        // Set before the reply is sent, so a test whose Connect has succeeded finds the device's
        // end in place.
        m_deviceEnd = ends[1];
        return dbus_message_new_method_return(m);
    }

    // a{oa{sa{sv}}} with the one device.
    DBusMessage* Objects(DBusMessage* m)
    {
        DBusMessage* reply = dbus_message_new_method_return(m);
        DBusMessageIter top, objects, object, interfaces, interface, props;
        dbus_message_iter_init_append(reply, &top);
        dbus_message_iter_open_container(&top, DBUS_TYPE_ARRAY, "{oa{sa{sv}}}", &objects);
        dbus_message_iter_open_container(&objects, DBUS_TYPE_DICT_ENTRY, nullptr, &object);
        const char* path = kDevicePath;
        dbus_message_iter_append_basic(&object, DBUS_TYPE_OBJECT_PATH, &path);
        dbus_message_iter_open_container(&object, DBUS_TYPE_ARRAY, "{sa{sv}}", &interfaces);
        dbus_message_iter_open_container(&interfaces, DBUS_TYPE_DICT_ENTRY, nullptr, &interface);
        const char* name = "org.bluez.Device1";
        dbus_message_iter_append_basic(&interface, DBUS_TYPE_STRING, &name);
        dbus_message_iter_open_container(&interface, DBUS_TYPE_ARRAY, "{sv}", &props);
        // Sent in lower case while the object path has capitals, so the connector has to match the
        // address whatever the case of its letters.
        AppendProperty(&props, "Address", DBUS_TYPE_STRING, "s", "00:a0:f1:23:45:67");
        // A D-Bus boolean is a 32-bit dbus_bool_t. Passing the address of a C++ bool would make
        // libdbus read past it.
        const dbus_bool_t paired = m_paired ? TRUE : FALSE;
        AppendProperty(&props, "Paired", DBUS_TYPE_BOOLEAN, "b", &paired);
        dbus_message_iter_close_container(&interface, &props);
        dbus_message_iter_close_container(&interfaces, &interface);
        dbus_message_iter_close_container(&object, &interfaces);
        dbus_message_iter_close_container(&objects, &object);
        dbus_message_iter_close_container(&top, &objects);
        return reply;
    }

    // For a string, value is the text itself; for other types it is the address of the value.
    // signature has to describe the same type as type does.
    static void AppendProperty(DBusMessageIter* props, const char* key, int type, const char* signature,
                               const void* value)
    {
        DBusMessageIter entry, variant;
        dbus_message_iter_open_container(props, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
        dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
        dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, signature, &variant);
        // libdbus expects the address of a char pointer for text, so value's own address is passed
        // here, and value unchanged in the other case.
        if (type == DBUS_TYPE_STRING)
            dbus_message_iter_append_basic(&variant, type, &value);
        else
            dbus_message_iter_append_basic(&variant, type, value);
        dbus_message_iter_close_container(&entry, &variant);
        dbus_message_iter_close_container(props, &entry);
    }

    // Read in Objects and changed in Pair, both on the serving thread, so it needs no lock.
    bool m_paired;
    std::string m_pin;
    bool m_refuseConnect;
    std::string m_agentOwner, m_agentPath, m_profileOwner, m_profilePath;
    // -1 until a profile has accepted a connection. Atomic, because tests read it without the
    // lock.
    std::atomic<int> m_deviceEnd{-1};
};

class BlueZSerial : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(kvtest::kBusDaemon))
            GTEST_SKIP() << "no message bus daemon on this machine";
        bus = std::make_unique<kvtest::PrivateBus>();
        ASSERT_TRUE(bus->ready());
    }
    // Gives a socket that the caller must close, or -1 with the reason in error.
    int Connect(const std::string& pin, std::string* error)
    {
        return kv::bluetooth::make_system_connector(bus->address())->Connect(kAddress, pin, 20000, error);
    }
    std::unique_ptr<kvtest::PrivateBus> bus;
};

}  // namespace

TEST_F(BlueZSerial, PairsWithThePinThenTakesTheServiceSocket)
{
    FakeSerialDaemon daemon(bus->address(), false, "1234");
    ASSERT_TRUE(daemon.ready());
    std::string error;
    const int socket = Connect("1234", &error);
    ASSERT_GE(socket, 0) << error;
    {
        std::lock_guard<std::mutex> guard(daemon.lock);
        EXPECT_EQ(daemon.pinsAsked, 1);
        EXPECT_EQ(daemon.pinGiven, "1234");
        // Compared with each other rather than with a number: what matters is that no agent is
        // left registered.
        EXPECT_EQ(daemon.agentsUnregistered, daemon.agentsRegistered);
        // The Serial Port service class, 0x1101, written out on the Bluetooth base UUID.
        EXPECT_EQ(daemon.profileUuid, "00001101-0000-1000-8000-00805f9b34fb");
        EXPECT_EQ(daemon.profileRole, "client");
        EXPECT_EQ(daemon.profilesUnregistered, 1);
    }
    // The socket reaches the device, and back.
    ASSERT_EQ(::write(socket, "$PASHQ\r\n", 8), 8);
    // Zeroed and larger than the eight bytes expected, so what is read is already terminated when
    // it becomes a string.
    char got[16] = {};
    ASSERT_EQ(::read(daemon.DeviceEnd(), got, sizeof got), 8);
    EXPECT_EQ(std::string(got), "$PASHQ\r\n");
    ASSERT_EQ(::write(daemon.DeviceEnd(), "OK", 2), 2);
    ASSERT_EQ(::read(socket, got, sizeof got), 2);
    ::close(socket);
}

TEST_F(BlueZSerial, AWrongPinFailsAndAPairedDeviceOrNoPinSkipsPairing)
{
    {
        FakeSerialDaemon daemon(bus->address(), false, "0000");
        ASSERT_TRUE(daemon.ready());
        std::string error;
        EXPECT_EQ(Connect("1234", &error), -1);
        EXPECT_NE(error.find("pairing failed"), std::string::npos) << error;
        // Declared after daemon and so released before it is destroyed, which matters because the
        // mutex is a member of daemon.
        std::lock_guard<std::mutex> guard(daemon.lock);
        // Pairing comes first, and its failure must end the attempt before a profile is
        // registered.
        EXPECT_EQ(daemon.profilesRegistered, 0);
    }
    // The paired device is given "1234" where the daemon expects "0000", so an attempt to pair
    // would fail and show. The unpaired one is given no PIN, and the connector goes straight to
    // the service.
    for (bool paired : {true, false}) {
        FakeSerialDaemon daemon(bus->address(), paired, "0000");
        ASSERT_TRUE(daemon.ready());
        std::string error;
        const int socket = Connect(paired ? "1234" : "", &error);
        EXPECT_GE(socket, 0) << error;
        if (socket >= 0)
            ::close(socket);
        std::lock_guard<std::mutex> guard(daemon.lock);
        EXPECT_EQ(daemon.agentsRegistered, 0);
        EXPECT_EQ(daemon.pinsAsked, 0);
    }
}

TEST_F(BlueZSerial, ARefusedConnectionAnUnknownDeviceAndNoDaemonFailWithAReason)
{
    std::string error;
    {
        FakeSerialDaemon daemon(bus->address(), true, "", true);
        ASSERT_TRUE(daemon.ready());
        EXPECT_EQ(Connect("", &error), -1);
        // The text of the daemon's error has to reach the caller.
        EXPECT_NE(error.find("Host is down"), std::string::npos) << error;
        // An address the daemon does not list. In six octets it is 00:01:02:03:04:05, and the
        // check below looks for the last five of them in the reason.
        EXPECT_EQ(kv::bluetooth::make_system_connector(bus->address())->Connect(0x0102030405, "", 20000, &error), -1);
        EXPECT_NE(error.find("01:02:03:04:05"), std::string::npos) << error;
    }
    // Cleared so that the earlier reason cannot pass for a new one. The daemon is gone by now and
    // the bus still runs, so nobody owns "org.bluez".
    error.clear();
    EXPECT_EQ(Connect("", &error), -1);
    EXPECT_FALSE(error.empty());
}
