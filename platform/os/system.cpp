#include "os/system.h"

#include "core/screen.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "core/codepage.h"
#include "core/files.h"

extern char** environ;

namespace {

struct State {
    std::mutex lock;
    kv::os::ShellHandler shell;
    kv::os::SoundHandler sound;
    std::vector<kv::os::ShellRequest> shellLog;
    std::vector<kv::os::SoundRequest> soundLog;
    std::string powerFolder;
    std::string meminfo;
};

State& state() {
    static State* s = new State;
    return *s;
}

bool has_display() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x != nullptr && *x) || (w != nullptr && *w);
}

BOOL default_shell(const kv::os::ShellRequest& request) {
    {
        State& s = state();
        std::lock_guard<std::mutex> lk(s.lock);
        s.shellLog.push_back(request);
    }
    if (!has_display()) return TRUE;
    std::wstring file = request.file;
    if (!request.directory.empty() && !file.empty() && file[0] != L'/' && file[0] != L'\\')
        file = request.directory + L"/" + file;
    const std::string path = kv::resolve_path(file.c_str());
    const char* argv[] = {"xdg-open", path.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return FALSE;
    // The viewer runs on its own; its exit is collected so it leaves no zombie.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return TRUE;
}

BOOL default_sound(const kv::os::SoundRequest& request) {
    State& s = state();
    std::lock_guard<std::mutex> lk(s.lock);
    s.soundLog.push_back(request);
    return TRUE;
}

std::string read_line(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    if (in) std::getline(in, line);
    if (line.size() > 256) line.resize(256);
    return line;
}

}  // namespace

namespace kv::os {

ShellHandler set_shell_handler(ShellHandler handler) {
    State& s = state();
    std::lock_guard<std::mutex> lk(s.lock);
    ShellHandler previous = std::move(s.shell);
    s.shell = std::move(handler);
    return previous;
}

SoundHandler set_sound_handler(SoundHandler handler) {
    State& s = state();
    std::lock_guard<std::mutex> lk(s.lock);
    SoundHandler previous = std::move(s.sound);
    s.sound = std::move(handler);
    return previous;
}

std::vector<ShellRequest> recorded_shell_requests() {
    State& s = state();
    std::lock_guard<std::mutex> lk(s.lock);
    return s.shellLog;
}

std::vector<SoundRequest> recorded_sounds() {
    State& s = state();
    std::lock_guard<std::mutex> lk(s.lock);
    return s.soundLog;
}

void clear_recorded() {
    State& s = state();
    std::lock_guard<std::mutex> lk(s.lock);
    s.shellLog.clear();
    s.soundLog.clear();
}

void set_power_supply_folder(const std::string& folder) {
    State& s = state();
    std::lock_guard<std::mutex> lk(s.lock);
    s.powerFolder = folder;
}

void set_meminfo_file(const std::string& file) {
    State& s = state();
    std::lock_guard<std::mutex> lk(s.lock);
    s.meminfo = file;
}

}  // namespace kv::os

BOOL ShellExecuteEx(LPSHELLEXECUTEINFO info) {
    if (info == nullptr || info->lpFile == nullptr || *info->lpFile == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (info->lpVerb != nullptr && *info->lpVerb != 0 && std::wstring(info->lpVerb) != L"open") {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    kv::os::ShellRequest request;
    request.verb = L"open";
    request.file = info->lpFile;
    if (info->lpParameters != nullptr) request.parameters = info->lpParameters;
    if (info->lpDirectory != nullptr) request.directory = info->lpDirectory;
    std::wstring full = request.file;
    if (!request.directory.empty() && full[0] != L'/' && full[0] != L'\\') full = request.directory + L"/" + full;
    info->hProcess = nullptr;
    if (!kv::path_exists(full.c_str())) {
        info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(ERROR_FILE_NOT_FOUND));
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    kv::os::ShellHandler handler;
    {
        State& s = state();
        std::lock_guard<std::mutex> lk(s.lock);
        handler = s.shell;
    }
    const BOOL done = handler ? handler(request) : default_shell(request);
    info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(done ? 42 : 31));
    if (!done) SetLastError(ERROR_ACCESS_DENIED);
    return done;
}

int GetSystemMetrics(int index) {
    const kv::ScreenGeometry s = kv::screen_geometry();
    // Frame parts at the design size of a 96 dpi screen, scaled to this one.
    auto scaled = [&s](int pixels) { return (pixels * s.dpi + 48) / 96; };
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN: return s.width;
    case SM_CYSCREEN:
    case SM_CYFULLSCREEN: return s.height;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return scaled(13);
    case SM_CYCAPTION: return scaled(26);
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return scaled(3);
    case SM_CXICON:
    case SM_CYICON: return scaled(32);
    case SM_CYMENU: return scaled(26);
    case SM_CXSMICON:
    case SM_CYSMICON: return scaled(16);
    default: return 0;
    }
}

BOOL GetSystemPowerStatusEx(PSYSTEM_POWER_STATUS_EX status, BOOL) {
    if (status == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string folder;
    {
        State& s = state();
        std::lock_guard<std::mutex> lk(s.lock);
        folder = s.powerFolder.empty() ? "/sys/class/power_supply" : s.powerFolder;
    }
    *status = SYSTEM_POWER_STATUS_EX{};
    status->ACLineStatus = AC_LINE_UNKNOWN;
    status->BatteryFlag = BATTERY_FLAG_UNKNOWN;
    status->BatteryLifePercent = BATTERY_PERCENTAGE_UNKNOWN;
    status->BatteryLifeTime = BATTERY_LIFE_UNKNOWN;
    status->BatteryFullLifeTime = BATTERY_LIFE_UNKNOWN;
    status->BackupBatteryFlag = BATTERY_FLAG_UNKNOWN;
    status->BackupBatteryLifePercent = BATTERY_PERCENTAGE_UNKNOWN;
    status->BackupBatteryLifeTime = BATTERY_LIFE_UNKNOWN;
    status->BackupBatteryFullLifeTime = BATTERY_LIFE_UNKNOWN;

    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return TRUE;
    std::vector<std::string> names;
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] != '.' && names.size() < 64) names.emplace_back(e->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    bool sawSupply = false, battery = false;
    for (const std::string& name : names) {
        const std::string base = folder + "/" + name + "/";
        const std::string type = read_line(base + "type");
        if (type.empty()) continue;
        sawSupply = true;
        if (type == "Mains" || type == "USB") {
            const std::string online = read_line(base + "online");
            if (online == "1")
                status->ACLineStatus = AC_LINE_ONLINE;
            else if (online == "0" && status->ACLineStatus != AC_LINE_ONLINE)
                status->ACLineStatus = AC_LINE_OFFLINE;
        } else if (type == "Battery" && !battery && read_line(base + "present") != "0") {
            battery = true;
            const std::string capacity = read_line(base + "capacity");
            const std::string state = read_line(base + "status");
            char* end = nullptr;
            const long percent = std::strtol(capacity.c_str(), &end, 10);
            BYTE flag = 0;
            if (!capacity.empty() && *end == '\0' && percent >= 0 && percent <= 100) {
                status->BatteryLifePercent = static_cast<BYTE>(percent);
                if (percent < 5)
                    flag = BATTERY_FLAG_CRITICAL;
                else if (percent < 33)
                    flag = BATTERY_FLAG_LOW;
                else if (percent > 66)
                    flag = BATTERY_FLAG_HIGH;
            } else if (state != "Charging") {
                flag = BATTERY_FLAG_UNKNOWN;
            }
            if (state == "Charging") flag = static_cast<BYTE>((flag == BATTERY_FLAG_UNKNOWN ? 0 : flag) | BATTERY_FLAG_CHARGING);
            status->BatteryFlag = flag;
        }
    }
    if (sawSupply && !battery) status->BatteryFlag = BATTERY_FLAG_NO_BATTERY;
    return TRUE;
}

void GlobalMemoryStatus(LPMEMORYSTATUS status) {
    if (status == nullptr) return;
    std::string file;
    {
        State& s = state();
        std::lock_guard<std::mutex> lk(s.lock);
        file = s.meminfo.empty() ? "/proc/meminfo" : s.meminfo;
    }
    *status = MEMORYSTATUS{};
    status->dwLength = sizeof(MEMORYSTATUS);
    std::ifstream in(file);
    if (!in) return;
    unsigned long long total = 0, free = 0, available = 0, buffers = 0, cached = 0, swapTotal = 0, swapFree = 0;
    bool haveAvailable = false;
    std::string line;
    for (int lines = 0; lines < 200 && std::getline(in, line); ++lines) {
        char key[64] = {0};
        unsigned long long kb = 0;
        if (std::sscanf(line.c_str(), "%63[^:]: %llu", key, &kb) != 2 || kb > (1ULL << 50)) continue;
        const std::string k = key;
        if (k == "MemTotal") total = kb;
        else if (k == "MemFree") free = kb;
        else if (k == "MemAvailable") available = kb, haveAvailable = true;
        else if (k == "Buffers") buffers = kb;
        else if (k == "Cached") cached = kb;
        else if (k == "SwapTotal") swapTotal = kb;
        else if (k == "SwapFree") swapFree = kb;
    }
    if (!haveAvailable) available = free + buffers + cached;
    if (available > total) available = total;
    if (swapFree > swapTotal) swapFree = swapTotal;
    status->dwTotalPhys = static_cast<size_t>(total * 1024);
    status->dwAvailPhys = static_cast<size_t>(available * 1024);
    status->dwTotalPageFile = static_cast<size_t>(swapTotal * 1024);
    status->dwAvailPageFile = static_cast<size_t>(swapFree * 1024);
    status->dwTotalVirtual = status->dwTotalPhys + status->dwTotalPageFile;
    status->dwAvailVirtual = status->dwAvailPhys + status->dwAvailPageFile;
    status->dwMemoryLoad = total == 0 ? 0 : static_cast<DWORD>((total - available) * 100 / total);
}

BOOL PlaySound(LPCTSTR name, HMODULE module, DWORD flags) {
    kv::os::SoundRequest request;
    request.flags = flags;
    request.module = module;
    if ((flags & SND_MEMORY) == SND_MEMORY && (flags & SND_RESOURCE) != SND_RESOURCE) {
        request.memory = name;
    } else if (name != nullptr && (reinterpret_cast<uintptr_t>(name) >> 16) == 0) {
        request.resourceId = static_cast<UINT>(reinterpret_cast<uintptr_t>(name));
    } else if (name != nullptr) {
        request.name = name;
    }
    kv::os::SoundHandler handler;
    {
        State& s = state();
        std::lock_guard<std::mutex> lk(s.lock);
        handler = s.sound;
    }
    return handler ? handler(request) : default_sound(request);
}

BOOL sndPlaySound(LPCTSTR name, UINT flags) { return PlaySound(name, nullptr, flags); }

BOOL SipShowIM(DWORD) { return TRUE; }
BOOL SHSipPreference(HWND, int) { return TRUE; }
