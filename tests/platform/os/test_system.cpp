/*
 * Checks the platform layer's system calls by feeding them known input and comparing what comes
 * back: screen size from an environment variable or a set geometry, power and memory figures from
 * small text files, and shell and sound requests through replaceable handlers. The file-based
 * tests build a private folder, point the layer at it, call the Windows-style function and rewrite
 * the files between calls. The folder, file and handler settings outlive a single call, so each
 * test sets its own before relying on them, and handlers that capture locals are taken out before
 * those locals go away.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/screen.h"
#include "os/system.h"

namespace fs = std::filesystem;

namespace {

// The process id keeps test programs running at the same time apart, and the name keeps the tests
// within one program apart. Removing first clears leftovers of an earlier run that had the same
// id. The caller deletes the folder when done.
fs::path temp_folder(const char* name) {
    fs::path dir = fs::temp_directory_path() / ("kvsys_" + std::to_string(getpid()) + "_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Replaces the whole file, since an output stream truncates by default. The temporary stream
// closes at the end of its statement, so the text is on disk before the next call reads it.
void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

TEST(SystemMetrics, ReportTheConfiguredScreen) {
    setenv("KV_SCREEN", "240x320", 1);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 240);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 320);
    // A value that is not a size is passed over without an error, and the width falls back to 480.
    setenv("KV_SCREEN", "nonsense", 1);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 480);
    unsetenv("KV_SCREEN");
    kv::set_screen_geometry({800, 480, 192});
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_EQ(GetSystemMetrics(SM_CYFULLSCREEN), 480);
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 26);  // 13 design pixels at twice the density
    // An index that is not known yields 0.
    EXPECT_EQ(GetSystemMetrics(9999), 0);
}

TEST(PowerStatus, ReadFromThePowerSupplyFolder) {
    const fs::path dir = temp_folder("power");
    // The rows cover each band of charge: 80 is high, 50 sets no flag at all, 20 is low and 3
    // critical. Charging is a bit added to the band, so 90 gives two flags together. Text that is
    // no number makes both the flag and the percentage unknown.
    const struct {
        const char* capacity;
        const char* status;
        BYTE flag;
        BYTE percent;
    } cases[] = {
        {"80", "Discharging", BATTERY_FLAG_HIGH, 80}, {"50", "Discharging", 0, 50},
        {"20", "Discharging", BATTERY_FLAG_LOW, 20},  {"3", "Discharging", BATTERY_FLAG_CRITICAL, 3},
        {"90", "Charging", BATTERY_FLAG_HIGH | BATTERY_FLAG_CHARGING, 90},
        {"junk", "Discharging", BATTERY_FLAG_UNKNOWN, BATTERY_PERCENTAGE_UNKNOWN},
    };
    write(dir / "AC/type", "Mains\n");
    write(dir / "AC/online", "1\n");
    kv::os::set_power_supply_folder(dir.string());
    // The mains stays online through all rows, even those that say "Discharging": the line status
    // comes from the AC folder, not from the battery's status.
    for (const auto& c : cases) {
        write(dir / "BAT0/type", "Battery\n");
        write(dir / "BAT0/capacity", std::string(c.capacity) + "\n");
        write(dir / "BAT0/status", std::string(c.status) + "\n");
        SYSTEM_POWER_STATUS_EX s{};
        ASSERT_TRUE(GetSystemPowerStatusEx(&s, TRUE));
        EXPECT_EQ(s.BatteryFlag, c.flag) << c.capacity;
        EXPECT_EQ(s.BatteryLifePercent, c.percent) << c.capacity;
        EXPECT_EQ(s.ACLineStatus, AC_LINE_ONLINE);
        EXPECT_EQ(s.BackupBatteryFlag, BATTERY_FLAG_UNKNOWN);
    }
    // Mains only: no battery.
    fs::remove_all(dir / "BAT0");
    // The folder still describes a mains supply, which is what separates "no battery" here from
    // "unknown" below.
    write(dir / "AC/online", "0\n");
    SYSTEM_POWER_STATUS_EX s{};
    ASSERT_TRUE(GetSystemPowerStatusEx(&s, TRUE));
    EXPECT_EQ(s.BatteryFlag, BATTERY_FLAG_NO_BATTERY);
    EXPECT_EQ(s.ACLineStatus, AC_LINE_OFFLINE);
    // No power information at all: unknown.
    kv::os::set_power_supply_folder((dir / "absent").string());
    // The call succeeds even with nothing to read. The structure still holds the offline result
    // from before, so the unknown values must have been written by this call.
    ASSERT_TRUE(GetSystemPowerStatusEx(&s, TRUE));
    EXPECT_EQ(s.BatteryFlag, BATTERY_FLAG_UNKNOWN);
    EXPECT_EQ(s.BatteryLifePercent, BATTERY_PERCENTAGE_UNKNOWN);
    EXPECT_EQ(s.ACLineStatus, AC_LINE_UNKNOWN);
    kv::os::set_power_supply_folder("");
    fs::remove_all(dir);
}

TEST(MemoryStatus, ReadFromMeminfo) {
    const fs::path dir = temp_folder("mem");
    // The load is the share not available: (8000000 - 2000000) / 8000000 = 75 percent. Going by
    // MemFree would give 87. The last line has no number and must be skipped.
    write(dir / "meminfo", "MemTotal:        8000000 kB\nMemFree:  1000000 kB\nMemAvailable:    2000000 kB\n"
                           "Buffers: 5 kB\nSwapTotal:       1000 kB\nSwapFree:         400 kB\nnonsense line\n");
    kv::os::set_meminfo_file((dir / "meminfo").string());
    MEMORYSTATUS m{};
    GlobalMemoryStatus(&m);
    EXPECT_EQ(m.dwLength, sizeof(MEMORYSTATUS));
    // The file counts in units of 1024 bytes. This total is above 4 GB, so the field must be wider
    // than 32 bits, and the ull suffix keeps the product from overflowing.
    EXPECT_EQ(m.dwTotalPhys, 8000000ull * 1024);
    EXPECT_EQ(m.dwAvailPhys, 2000000ull * 1024);
    EXPECT_EQ(m.dwTotalPageFile, 1000ull * 1024);
    EXPECT_EQ(m.dwAvailPageFile, 400ull * 1024);
    EXPECT_EQ(m.dwMemoryLoad, 75u);
    // An older kernel without MemAvailable: free memory and caches.
    write(dir / "meminfo", "MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 50 kB\nCached: 250 kB\n");
    GlobalMemoryStatus(&m);
    // 100 + 50 + 250 = 400 kB.
    EXPECT_EQ(m.dwAvailPhys, 400ull * 1024);
    kv::os::set_meminfo_file((dir / "absent").string());
    GlobalMemoryStatus(&m);
    // The structure held 1000 kB from the last call, so a file that cannot be read has to reset
    // the total.
    EXPECT_EQ(m.dwTotalPhys, 0u);
    kv::os::set_meminfo_file("");
    GlobalMemoryStatus(&m);
    EXPECT_GT(m.dwTotalPhys, 0u);
    fs::remove_all(dir);
}

TEST(ShellExecute, HelpPagesGoToTheShellHandler) {
    const fs::path dir = temp_folder("help");
    write(dir / "Help" / "Points.htm", "<html></html>");
    std::vector<kv::os::ShellRequest> seen;
    kv::os::set_shell_handler([&seen](const kv::os::ShellRequest& r) {
        seen.push_back(r);
        return TRUE;
    });
    const std::wstring page = (dir / "help" / "points.HTM").wstring();  // letter case ignored
    SHELLEXECUTEINFO info{};
    info.cbSize = sizeof info;
    info.lpVerb = L"open";
    // The structure keeps only a pointer, so the string must outlive the calls.
    info.lpFile = page.c_str();
    info.nShow = SW_SHOWNORMAL;
    ASSERT_TRUE(ShellExecuteEx(&info));
    ASSERT_EQ(seen.size(), 1u);
    // The handler gets the path as the caller spelled it, not as it is on disk.
    EXPECT_EQ(seen[0].file, page);
    EXPECT_GT(reinterpret_cast<uintptr_t>(info.hInstApp), 32u);

    const std::wstring missing = (dir / "Help" / "None.htm").wstring();
    info.lpFile = missing.c_str();
    EXPECT_FALSE(ShellExecuteEx(&info));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    info.lpFile = page.c_str();
    info.lpVerb = L"print";
    EXPECT_FALSE(ShellExecuteEx(&info));
    // The missing file and the "print" verb were both turned down before reaching the handler.
    EXPECT_EQ(seen.size(), 1u);

    // Without a display the default handler only records.
    kv::os::set_shell_handler(nullptr);
    kv::os::clear_recorded();
    const char* display = getenv("DISPLAY");
    // Copied because the pointer from getenv may not survive the unsetenv below.
    const std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // A null verb is recorded as "open".
    info.lpVerb = nullptr;
    ASSERT_TRUE(ShellExecuteEx(&info));
    ASSERT_EQ(kv::os::recorded_shell_requests().size(), 1u);
    EXPECT_EQ(kv::os::recorded_shell_requests()[0].verb, L"open");
    if (!saved.empty()) setenv("DISPLAY", saved.c_str(), 1);
    fs::remove_all(dir);
}

TEST(Sounds, RequestsReachTheSoundHandler) {
    kv::os::clear_recorded();
    const HMODULE module = reinterpret_cast<HMODULE>(0x4B560000);
    // The program's event sound: a resource, asynchronous, no wait, no default.
    EXPECT_TRUE(PlaySound(reinterpret_cast<LPCTSTR>(static_cast<uintptr_t>(69)), module, 0x42007));
    EXPECT_TRUE(sndPlaySound(L"alarm.wav", SND_ASYNC));
    const BYTE wave[] = {'R', 'I', 'F', 'F'};
    EXPECT_TRUE(PlaySound(reinterpret_cast<LPCTSTR>(wave), nullptr, SND_MEMORY | SND_SYNC));
    const auto sounds = kv::os::recorded_sounds();
    ASSERT_EQ(sounds.size(), 3u);
    EXPECT_EQ(sounds[0].resourceId, 69u);
    EXPECT_EQ(sounds[0].module, module);
    EXPECT_EQ(sounds[0].flags, SND_RESOURCE | SND_ASYNC | SND_NOWAIT | SND_NODEFAULT);
    EXPECT_EQ(sounds[1].name, L"alarm.wav");
    EXPECT_EQ(sounds[2].memory, wave);

    int played = 0;
    // The handler's result becomes the result of PlaySound.
    kv::os::set_sound_handler([&played](const kv::os::SoundRequest&) {
        ++played;
        return FALSE;
    });
    EXPECT_FALSE(PlaySound(L"x.wav", nullptr, SND_FILENAME));
    EXPECT_EQ(played, 1);
    kv::os::set_sound_handler(nullptr);

    // The soft input panel does not exist here: the calls succeed.
    EXPECT_TRUE(SipShowIM(SIPF_ON));
    EXPECT_TRUE(SHSipPreference(nullptr, SIP_DOWN));
}

}  // namespace
