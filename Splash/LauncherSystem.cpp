/*
 * Reaches the machine through environment variables, the file system and POSIX calls. The methods
 * keep no state between them, so they can be called in any order, and folders are handed back
 * ending in '/' so that callers can append a file name directly. Asking for the system folder or
 * the shortcut folders also creates folders.
 */
#include "Splash/LauncherSystem.h"

#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "core/files.h"
#include "os/system.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string env(const char* name)
{
    // getenv gives null for an unset name, which std::string must not be built from; unset and
    // empty thus look alike to callers.
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string home() { return env("HOME"); }

CString folder_of(const fs::path& p)
{
    std::string s = p.string();
    if (s.empty() || s.back() != '/')
        s += '/';
    return CString::FromUtf8(s);
}

fs::path data_home() { return kv::user_data_folder(); }

}  // namespace

CString CLauncherSystem::LauncherPath()
{
    wchar_t path[4096] = {};
    const DWORD n = ::GetModuleFileName(nullptr, path, 4096);
    // A count equal to the buffer's 4096 means the path was cut off, so an empty path is returned
    // instead of a shortened one.
    return n > 0 && n < 4096 ? CString(path) : CString();
}

CString CLauncherSystem::SystemFolder()
{
    const std::string given = env("KV_SYSTEM_FOLDER");
    const fs::path folder = !given.empty() ? fs::path(given) : data_home() / "Kestrova";
    std::error_code ec;
    // With ec a failure does not throw; the path is returned even so.
    fs::create_directories(folder, ec);
    return folder_of(folder);
}

std::vector<CString> CLauncherSystem::ShortcutFolders()
{
    std::vector<CString> folders;
    std::error_code ec;
    const std::string xdgDesktop = env("XDG_DESKTOP_DIR");
    const fs::path desktop = !xdgDesktop.empty() ? fs::path(xdgDesktop) : fs::path(home()) / "Desktop";
    // A desktop folder is the desktop's to make, not the launcher's.
    if (fs::is_directory(desktop, ec))
        folders.push_back(folder_of(desktop));
    const fs::path applications = data_home() / "applications";
    fs::create_directories(applications, ec);
    folders.push_back(folder_of(applications));
    return folders;
}

unsigned long long CLauncherSystem::AvailableBytes()
{
    MEMORYSTATUS status{};
    ::GlobalMemoryStatus(&status);
    return status.dwAvailPhys;
}

BOOL CLauncherSystem::StartProcess(const CString& program, const CString& argument)
{
    const std::string path = kv::resolve_path(program.GetString());
    const std::string arg = argument.ToUtf8();
    if (path.empty())
        return FALSE;
    posix_spawnattr_t attr;
    if (posix_spawnattr_init(&attr) != 0)
        return FALSE;
    // A session of its own: the program outlives the launcher and its
    // terminal.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    // argv[0] is the program's own path, so the argument arrives as argv[1]; both strings must
    // live until posix_spawn returns.
    char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>(arg.c_str()), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, path.c_str(), nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    return rc == 0 ? TRUE : FALSE;
}

void CLauncherSystem::Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
