// The system searcher against a Bluetooth daemon of the test's own: a private
// message bus in a temporary folder stands in for the system bus, and a fake
// daemon on it answers with the objects each case gives it, well-formed or not.
#include <gtest/gtest.h>

#include <dbus/dbus.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "FakeBluez.h"
#include "bluetooth/bluetooth.h"

namespace fs = std::filesystem;
using namespace kv::bluetooth;
using kvtest::OwnBluezName;
using kvtest::PrivateBus;

namespace {

// One property of a fake object: a text, or a number where a text belongs.
using Value = std::variant<std::string, std::int16_t>;
struct Property {
    std::string key;
    // The alternative held picks the variant's signature on the bus: a string is sent as "s", an
    // int16_t as "n".
    Value value;
};
// One bus object with a single interface, which is as much as AppendObjects writes for each path.
struct FakeObject {
    std::string path;
    std::string interface;
    std::vector<Property> properties;
};

// The daemon's side: owns "org.bluez" and answers the object list and the
// start and stop of a search.
class FakeDaemon : public kvtest::FakeBluezDaemon {
public:
    // startError is the D-Bus error name that StartDiscovery answers with; left empty, the call
    // succeeds.
    FakeDaemon(const std::string& address, std::vector<FakeObject> objects, std::string startError = {})
        : m_objects(std::move(objects)), m_startError(std::move(startError))
    {
        // The serving thread may call Handle as soon as it starts, so the members Handle reads
        // have to be built by now.
        Start(address);
    }
    // Joins the serving thread while this class is still whole. Left to the base destructor, the
    // thread could call Handle after the override and its members are gone.
    ~FakeDaemon() override { Stop(); }
    int starts() const { return m_starts; }
    int stops() const { return m_stops; }

private:
    // Runs on the serving thread. The reply passes to Serve, which sends and releases it; signals
    // and stray replies get null and so no answer.
    DBusMessage* Handle(DBusMessage* m) override
    {
        DBusMessage* reply = nullptr;
        if (dbus_message_is_method_call(m, "org.freedesktop.DBus.ObjectManager", "GetManagedObjects")) {
            reply = dbus_message_new_method_return(m);
            AppendObjects(reply);
        } else if (dbus_message_is_method_call(m, "org.bluez.Adapter1", "StartDiscovery")) {
            // Counted before the outcome is chosen, so a refused start counts as well.
            ++m_starts;
            reply = m_startError.empty() ? dbus_message_new_method_return(m)
                                         : dbus_message_new_error(m, m_startError.c_str(), "refused by the test");
        } else if (dbus_message_is_method_call(m, "org.bluez.Adapter1", "StopDiscovery")) {
            ++m_stops;
            reply = dbus_message_new_method_return(m);
        } else if (dbus_message_get_type(m) == DBUS_MESSAGE_TYPE_METHOD_CALL) {
            // An error answer lets the caller go on at once instead of waiting for its reply
            // timeout.
            reply = dbus_message_new_error(m, DBUS_ERROR_UNKNOWN_METHOD, "not here");
        }
        return reply;
    }

    // a{oa{sa{sv}}}
    void AppendObjects(DBusMessage* reply)
    {
        // Containers are opened from the outside in and closed in the reverse order, and while one
        // is open only that innermost one may be written to. With no objects the reply is still a
        // valid empty array.
        DBusMessageIter top, objects;
        dbus_message_iter_init_append(reply, &top);
        dbus_message_iter_open_container(&top, DBUS_TYPE_ARRAY, "{oa{sa{sv}}}", &objects);
        for (const FakeObject& o : m_objects) {
            DBusMessageIter object, interfaces, interface, props;
            // A dictionary entry takes no signature of its own, since the array around it has
            // already fixed the types.
            dbus_message_iter_open_container(&objects, DBUS_TYPE_DICT_ENTRY, nullptr, &object);
            const char* path = o.path.c_str();
            // libdbus wants the address of the value, so for text and paths that is the address of
            // a char pointer.
            dbus_message_iter_append_basic(&object, DBUS_TYPE_OBJECT_PATH, &path);
            dbus_message_iter_open_container(&object, DBUS_TYPE_ARRAY, "{sa{sv}}", &interfaces);
            dbus_message_iter_open_container(&interfaces, DBUS_TYPE_DICT_ENTRY, nullptr, &interface);
            const char* name = o.interface.c_str();
            dbus_message_iter_append_basic(&interface, DBUS_TYPE_STRING, &name);
            dbus_message_iter_open_container(&interface, DBUS_TYPE_ARRAY, "{sv}", &props);
            for (const Property& p : o.properties) {
                DBusMessageIter entry, variant;
                dbus_message_iter_open_container(&props, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
                const char* key = p.key.c_str();
                dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
                if (const auto* text = std::get_if<std::string>(&p.value)) {
                    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "s", &variant);
                    const char* value = text->c_str();
                    dbus_message_iter_append_basic(&variant, DBUS_TYPE_STRING, &value);
                } else {
                    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "n", &variant);
                    const std::int16_t number = std::get<std::int16_t>(p.value);
                    dbus_message_iter_append_basic(&variant, DBUS_TYPE_INT16, &number);
                }
                dbus_message_iter_close_container(&entry, &variant);
                dbus_message_iter_close_container(&props, &entry);
            }
            dbus_message_iter_close_container(&interface, &props);
            dbus_message_iter_close_container(&interfaces, &interface);
            dbus_message_iter_close_container(&object, &interfaces);
            dbus_message_iter_close_container(&objects, &object);
        }
        dbus_message_iter_close_container(&top, &objects);
    }

    // Not changed after construction, so the serving thread reads it without a lock.
    std::vector<FakeObject> m_objects;
    std::string m_startError;
    // Raised on the serving thread and read from the test's, hence atomic.
    std::atomic<int> m_starts{0}, m_stops{0};
};

FakeObject Adapter() { return {"/org/bluez/hci0", "org.bluez.Adapter1", {{"Address", std::string("00:11:22:33:44:55")}}}; }

FakeObject Device(const std::string& path, std::vector<Property> properties)
{
    return {"/org/bluez/hci0/" + path, "org.bluez.Device1", std::move(properties)};
}

// What the daemon knows: good devices among broken entries.
std::vector<FakeObject> Neighbourhood()
{
    // Three of these should be found: dev_1, dev_2 and dev_7. From dev_3 to dev_6 the address is
    // short, not hex, a number or absent, and the object on Other1 has a good address under an
    // interface that is not a device's. dev_7 gives its name before its address, so the order of
    // properties must not matter.
    return {
        Adapter(),
        Device("dev_1", {{"Address", std::string("00:A0:F1:23:45:67")},
                         {"Name", std::string("Total station \xC3\xA9")},
                         {"RSSI", std::int16_t{-60}}}),
        Device("dev_2", {{"Address", std::string("0a:0b:0c:0d:0e:0f")}}),  // nameless, lower case
        Device("dev_3", {{"Address", std::string("00:A0:F1:23:45")}, {"Name", std::string("cut address")}}),
        Device("dev_4", {{"Address", std::string("GG:A0:F1:23:45:67")}, {"Name", std::string("not hex")}}),
        Device("dev_5", {{"Address", std::int16_t{12}}, {"Name", std::string("number address")}}),
        Device("dev_6", {{"Name", std::string("no address")}}),
        {"/org/bluez/hci0/other", "org.bluez.Other1", {{"Address", std::string("01:02:03:04:05:06")}}},
        Device("dev_7", {{"Name", std::string(300, 'n')}, {"Address", std::string("11:22:33:44:55:66")}}),
    };
}

class BlueZSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp and the test body is not run, so bus may stay null here.
        if (!fs::exists(kvtest::kBusDaemon))
            GTEST_SKIP() << "no message bus daemon on this machine";
        bus = std::make_unique<PrivateBus>();
        ASSERT_TRUE(bus->ready());
    }
    // Fake daemons are locals of the test body, so their connections are closed before the bus
    // process is ended here.
    void TearDown() override { bus.reset(); }

    SearchResult Search(size_t maxDevices = 50, const std::atomic<bool>* cancel = nullptr)
    {
        // The private address goes in on every call, which keeps the machine's own system bus out
        // of it.
        return make_system_searcher(bus->address())->Search(1, maxDevices, cancel);
    }

    std::unique_ptr<PrivateBus> bus;
};

}  // namespace

TEST_F(BlueZSearch, NoDaemonOnTheBusIsNoAdapter)
{
    // The bus itself is running here; what is absent is an owner of the name "org.bluez".
    const SearchResult r = Search();
    EXPECT_EQ(r.status, SearchStatus::NoAdapter);
    EXPECT_FALSE(r.error.empty());
    EXPECT_TRUE(r.devices.empty());
}

TEST_F(BlueZSearch, DaemonWithoutAdapterIsNoAdapter)
{
    FakeDaemon daemon(bus->address(), {Device("dev_1", {{"Address", std::string("00:A0:F1:23:45:67")}})});
    ASSERT_TRUE(daemon.ready());
    const SearchResult r = Search();
    EXPECT_EQ(r.status, SearchStatus::NoAdapter);
    EXPECT_FALSE(r.error.empty());
    // Without an adapter there is nothing to start a search on, even though a device is listed.
    EXPECT_EQ(daemon.starts(), 0);
}

TEST_F(BlueZSearch, WellFormedDevicesAreFoundAndBrokenEntriesSkipped)
{
    FakeDaemon daemon(bus->address(), Neighbourhood());
    ASSERT_TRUE(daemon.ready());
    const SearchResult r = Search();
    ASSERT_EQ(r.status, SearchStatus::Found) << r.error;
    EXPECT_TRUE(r.error.empty());
    ASSERT_EQ(r.devices.size(), 3u);
    EXPECT_EQ(r.devices[0].address, 0x00A0F1234567ull);
    // The name was sent as UTF-8, where the bytes C3 A9 are the one character U+00E9.
    EXPECT_EQ(r.devices[0].name, L"Total station \u00E9");
    EXPECT_EQ(r.devices[1].address, 0x0A0B0C0D0E0Full);
    EXPECT_TRUE(r.devices[1].name.empty());
    EXPECT_EQ(r.devices[2].address, 0x112233445566ull);
    // The 300 letters sent are one byte each, so the cut at 248 bytes leaves 248 characters.
    EXPECT_EQ(r.devices[2].name.size(), 248u) << "a name is never longer than Bluetooth allows";
    // Checked before the second search below, which asks the same daemon and would raise both
    // counts.
    EXPECT_EQ(daemon.starts(), 1);
    EXPECT_EQ(daemon.stops(), 1);

    // The caller's cap holds.
    const SearchResult one = Search(1);
    ASSERT_EQ(one.status, SearchStatus::Found);
    ASSERT_EQ(one.devices.size(), 1u);
    EXPECT_EQ(one.devices[0].address, 0x00A0F1234567ull);
}

TEST_F(BlueZSearch, RefusedSearchFailsButAnotherProgramsSearchServes)
{
    {
        // The inner scope ends this daemon before the next is made. The name is requested without
        // queueing, so a second owner would not become ready while the first holds it.
        FakeDaemon daemon(bus->address(), Neighbourhood(), "org.bluez.Error.NotReady");
        ASSERT_TRUE(daemon.ready());
        const SearchResult r = Search();
        EXPECT_EQ(r.status, SearchStatus::Failed);
        EXPECT_NE(r.error.find("refused by the test"), std::string::npos) << r.error;
        EXPECT_TRUE(r.devices.empty());
        // A search that never started must not be stopped.
        EXPECT_EQ(daemon.stops(), 0);
    }
    // InProgress means a search is already running, so the devices are still read, and since this
    // caller did not start it, it must not stop it either.
    FakeDaemon daemon(bus->address(), Neighbourhood(), "org.bluez.Error.InProgress");
    ASSERT_TRUE(daemon.ready());
    const SearchResult r = Search();
    EXPECT_EQ(r.status, SearchStatus::Found) << r.error;
    EXPECT_EQ(r.devices.size(), 3u);
    EXPECT_EQ(daemon.stops(), 0) << "the other program's search is left running";
}

TEST_F(BlueZSearch, CancelEndsTheSearchAndStopsIt)
{
    FakeDaemon daemon(bus->address(), Neighbourhood());
    ASSERT_TRUE(daemon.ready());
    // Already set when the search begins. The single stop expected below shows that a search the
    // daemon has started must be ended even when it is cancelled at once.
    std::atomic<bool> cancel{true};
    const SearchResult r = Search(50, &cancel);
    EXPECT_EQ(r.status, SearchStatus::Cancelled);
    EXPECT_TRUE(r.devices.empty());
    EXPECT_EQ(daemon.stops(), 1);
}
