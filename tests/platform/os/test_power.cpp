// The sleep listener against a private message bus on which the test plays
// the login manager: it hands out delay locks and announces sleep and wake.
#include <gtest/gtest.h>

#ifdef KV_HAVE_DBUS

#include <dbus/dbus.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PrivateBus.h"
#include "os/power.h"

namespace fs = std::filesystem;
using kv::os::PowerNotifications;
using kvtest::PrivateBus;

namespace {

// Waits for the condition; the limit (a minute) only ends a wait that would
// never succeed, a loaded machine may take seconds.
bool Eventually(const std::function<bool()>& condition)
{
    // The steady clock keeps the limit right even if the machine's wall clock is set while a test
    // runs.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One last look, so a condition that came true during the final pause, or on a machine that
    // stalled past the limit, still counts.
    return condition();
}

// The login manager as far as the listener uses it: Inhibit hands out the
// writing end of a pipe and keeps the reading end, which hangs up once every
// copy of the lock is closed.
class FakeLoginManager {
public:
    // The steps build on each other: connect, register on the bus, take the name, and only then
    // start the thread. If one fails the thread stays unstarted, which is how Ready() tells the
    // test.
    explicit FakeLoginManager(const std::string& address)
    {
        DBusError error;
        dbus_error_init(&error);
        // A private connection is needed because the destructor closes it; libdbus does not allow
        // closing a shared one.
        m_bus = dbus_connection_open_private(address.c_str(), &error);
        if (m_bus && dbus_bus_register(m_bus, &error) &&
            dbus_bus_request_name(m_bus, "org.freedesktop.login1", DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) ==
                DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER)
            m_thread = std::thread([this] { Serve(); });
        dbus_error_free(&error);
    }
    ~FakeLoginManager()
    {
        // The thread uses m_bus and m_locks, so it must have ended before either is closed.
        // Serve() looks at the flag between passes, each waiting at most 20 ms for traffic.
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_bus) {
            dbus_connection_close(m_bus);
            dbus_connection_unref(m_bus);
        }
        for (int fd : m_locks)
            ::close(fd);
    }
    bool Ready() const { return m_thread.joinable(); }
    // Broadcasts the login manager's signal: true just before the machine sleeps, false after it
    // wakes.
    void AnnounceSleep(bool sleeping)
    {
        DBusMessage* signal =
            dbus_message_new_signal("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep");
        // libdbus reads a 32-bit dbus_bool_t through this pointer; the address of a C++ bool would
        // make it read past the variable.
        dbus_bool_t value = sleeping ? TRUE : FALSE;
        dbus_message_append_args(signal, DBUS_TYPE_BOOLEAN, &value, DBUS_TYPE_INVALID);
        // Held across send and flush so that Serve() does not work on the connection meanwhile.
        // The flush writes the signal out now instead of on the thread's next pass.
        std::lock_guard<std::mutex> lock(m_mutex);
        dbus_connection_send(m_bus, signal, nullptr);
        dbus_connection_flush(m_bus);
        dbus_message_unref(signal);
    }
    // Counts the locks handed out so far, released ones included, since m_locks is only emptied
    // with the object. After one sleep and wake it is 2, not 1.
    int LockCount()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return static_cast<int>(m_locks.size());
    }
    // true while the n-th lock handed out is still held by someone.
    bool Held(int n)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Nothing is ever written to the pipe, so a poll with no wait returns 0 while a writing
        // end is open. Once the last one closes, poll reports the hang-up, though only POLLIN was
        // asked for, and returns 1.
        pollfd p{m_locks.at(static_cast<size_t>(n)), POLLIN, 0};
        return ::poll(&p, 1, 0) == 0;
    }
    std::string LastWhat()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_what;
    }

private:
    void Serve()
    {
        while (!m_stop) {
            // Taken anew on every pass, so the test's calls get their turn between passes.
            std::lock_guard<std::mutex> lock(m_mutex);
            // False means the connection is gone, as when the bus is stopped. The thread then
            // ends, and the destructor still joins it and closes m_bus.
            if (!dbus_connection_read_write(m_bus, 20))
                return;
            while (DBusMessage* m = dbus_connection_pop_message(m_bus)) {
                if (dbus_message_is_method_call(m, "org.freedesktop.login1.Manager", "Inhibit")) {
                    const char *what = "", *who = "", *why = "", *mode = "";
                    dbus_message_get_args(m, nullptr, DBUS_TYPE_STRING, &what, DBUS_TYPE_STRING, &who,
                                          DBUS_TYPE_STRING, &why, DBUS_TYPE_STRING, &mode, DBUS_TYPE_INVALID);
                    // Copied here because the strings point into the message, which is released
                    // below. "sleep" and "delay" become "sleep/delay".
                    m_what = std::string(what) + "/" + mode;
                    int ends[2];
                    if (::pipe(ends) == 0) {
                        DBusMessage* reply = dbus_message_new_method_return(m);
                        // Appending duplicates the descriptor. This side must then close its own
                        // writing end, or the pipe would never hang up and Held() would stay true
                        // for good.
                        dbus_message_append_args(reply, DBUS_TYPE_UNIX_FD, &ends[1], DBUS_TYPE_INVALID);
                        dbus_connection_send(m_bus, reply, nullptr);
                        dbus_message_unref(reply);
                        ::close(ends[1]);  // the message keeps its own copy
                        m_locks.push_back(ends[0]);
                    }
                }
                dbus_message_unref(m);
            }
        }
    }

    DBusConnection* m_bus = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    // Reading ends in the order handed out; the index is the n that Held() takes.
    std::vector<int> m_locks;
    std::string m_what;
};

struct Event {
    DWORD kind, flags;
};

// Gives each test its own bus, login manager and event list. The listener is left to Listen(), so
// a test can change the bus first.
struct SleepListener : ::testing::Test {
    void SetUp() override
    {
        if (::access(kvtest::kBusDaemon, X_OK) != 0)
            GTEST_SKIP() << "no message bus daemon on this machine";
        // mkdtemp writes the chosen name over the X's, so this must be a writable array.
        char tmpl[] = "/tmp/kvpowerXXXXXX";
        folder = fs::path(::mkdtemp(tmpl));
        bus = std::make_unique<PrivateBus>(folder);
        ASSERT_TRUE(bus->ready());
        login = std::make_unique<FakeLoginManager>(bus->address());
        ASSERT_TRUE(login->Ready());
    }
    void TearDown() override
    {
        // The listener goes first, while the mutex and events its callback uses still exist: they
        // are declared after it and would be destroyed before it. After a skipped SetUp these
        // pointers are null and the resets do nothing.
        listener.reset();
        login.reset();
        bus.reset();
        std::error_code ec;
        if (!folder.empty())
            fs::remove_all(folder, ec);
    }
    void Listen()
    {
        listener = std::make_unique<PowerNotifications>(
            [this](DWORD kind, DWORD flags) {
                std::lock_guard<std::mutex> lock(mutex);
                events.push_back({kind, flags});
            },
            bus->address());
    }
    size_t EventCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return events.size();
    }
    // Returns a copy, since a later event may move the vector's contents once the lock is
    // released.
    Event EventAt(size_t i)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return events.at(i);
    }
    fs::path folder;
    std::unique_ptr<PrivateBus> bus;
    std::unique_ptr<FakeLoginManager> login;
    std::unique_ptr<PowerNotifications> listener;
    std::mutex mutex;
    std::vector<Event> events;
};

}  // namespace

TEST_F(SleepListener, SleepWaitsUntilTheProgramHasNotedIt)
{
    Listen();
    ASSERT_TRUE(Eventually([&] { return listener->IsListening() && login->LockCount() == 1; }));
    EXPECT_EQ(login->LastWhat(), "sleep/delay");
    EXPECT_TRUE(listener->IsHoldingSleep());

    login->AnnounceSleep(true);
    ASSERT_TRUE(Eventually([&] { return EventCount() == 1; }));
    EXPECT_EQ(EventAt(0).kind, static_cast<DWORD>(PBT_TRANSITION));
    EXPECT_EQ(EventAt(0).flags, static_cast<DWORD>(POWER_STATE_SUSPEND));
    // Not let go before the program says so.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // That something does not happen cannot be waited for with Eventually, hence the fixed pause
    // before this check.
    EXPECT_TRUE(login->Held(0));
    listener->SuspendHandled();
    EXPECT_TRUE(Eventually([&] { return !login->Held(0); }));
    EXPECT_FALSE(listener->IsHoldingSleep());
    listener->SuspendHandled();  // nothing held: nothing happens

    // After the wake the next sleep is held up again.
    login->AnnounceSleep(false);
    // The count of 2 also makes Held(1) below valid, as m_locks.at(1) throws before that.
    ASSERT_TRUE(Eventually([&] { return EventCount() == 2 && login->LockCount() == 2; }));
    EXPECT_EQ(EventAt(1).kind, static_cast<DWORD>(PBT_RESUME));
    EXPECT_EQ(EventAt(1).flags, 0u);
    EXPECT_TRUE(Eventually([&] { return login->Held(1); }));

    // Stopping lets go of the lock.
    listener.reset();
    EXPECT_TRUE(Eventually([&] { return !login->Held(1); }));
}

TEST_F(SleepListener, ABusThatComesBackIsListenedToAgain)
{
    Listen();
    ASSERT_TRUE(Eventually([&] { return listener->IsListening(); }));
    login.reset();
    bus->Stop();
    ASSERT_TRUE(Eventually([&] { return !listener->IsListening(); }));

    // The listener was given its address only once, in Listen(), so the new bus is started in the
    // same folder to be found there again.
    bus = std::make_unique<PrivateBus>(folder);
    ASSERT_TRUE(bus->ready());
    login = std::make_unique<FakeLoginManager>(bus->address());
    ASSERT_TRUE(login->Ready());
    // This login manager is new and counts from 0, so 1 means the listener asked again after
    // reconnecting.
    ASSERT_TRUE(Eventually([&] { return listener->IsListening() && login->LockCount() == 1; }));
    login->AnnounceSleep(true);
    ASSERT_TRUE(Eventually([&] { return EventCount() == 1; }));
    EXPECT_EQ(EventAt(0).kind, static_cast<DWORD>(PBT_TRANSITION));
}

TEST_F(SleepListener, NoBusMeansNoEventsAndAPromptStop)
{
    // Stopped before Listen(), so the listener never gets a connection, unlike the test above
    // where it loses one.
    bus->Stop();
    Listen();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(listener->IsListening());
    EXPECT_FALSE(listener->IsHoldingSleep());
    listener.reset();  // must come back even while it waits to retry
    EXPECT_EQ(EventCount(), 0u);
}

#endif  // KV_HAVE_DBUS
