/*
 * Checks the address parser on good and malformed texts, the switch between an installed searcher
 * and the system's, and a search on a bus address where nothing listens, all without an adapter or
 * a message bus.
 */
#include <gtest/gtest.h>

#include "bluetooth/bluetooth.h"

using namespace kv::bluetooth;

TEST(Bluetooth, AddressesParseOnlyInTheDaemonsForm)
{
    struct Case {
        const char* text;
        bool ok;
        std::uint64_t address;
    };
    const Case cases[] = {
        {"00:A0:F1:23:45:67", true, 0x00A0F1234567ull},
        {"ff:ee:dd:cc:bb:aa", true, 0xFFEEDDCCBBAAull},
        {"00:00:00:00:00:00", true, 0},
        {"00:A0:F1:23:45", false, 0},
        {"00:A0:F1:23:45:678", false, 0},
        {"00-A0-F1-23-45-67", false, 0},
        {"0G:A0:F1:23:45:67", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A marker that a rejected text must leave in place. Zero would not do, because the
        // all-zero address is a valid case that parses to it.
        std::uint64_t address = 42;
        EXPECT_EQ(parse_address(c.text, address), c.ok);
        EXPECT_EQ(address, c.ok ? c.address : 42u);
    }
}

namespace {
struct Fake : Searcher {
    SearchResult Search(int, size_t, const std::atomic<bool>*) override
    {
        SearchResult r;
        r.status = SearchStatus::Found;
        r.devices.push_back({0x1234, L"Fake"});
        return r;
    }
};
}  // namespace

TEST(Bluetooth, InstalledSearcherReplacesTheSystems)
{
    Fake fake;
    set_searcher(&fake);
    EXPECT_EQ(&current_searcher(), &fake);
    // The searcher is held by address, so it has to be taken out before fake goes out of scope.
    set_searcher(nullptr);
    EXPECT_NE(&current_searcher(), static_cast<Searcher*>(&fake));
}

// Without a bus to find the daemon on, the search comes back at once and
// says so. (The machine's own system bus is never searched by the tests.)
TEST(Bluetooth, SystemSearchWithoutAnAdapterEndsCleanly)
{
    auto searcher = make_system_searcher("unix:path=/nonexistent/kv_bluetooth/bus");
    std::atomic<bool> cancel{false};
    const SearchResult r = searcher->Search(1, 50, &cancel);
    EXPECT_EQ(r.status, SearchStatus::NoAdapter);
    EXPECT_FALSE(r.error.empty());
    EXPECT_TRUE(r.devices.empty());
}
