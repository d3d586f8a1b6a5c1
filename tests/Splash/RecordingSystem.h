// The launcher's machine for tests: temporary installation, system and
// shortcut folders, a set amount of free memory, and a starter and sleep
// that only record.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Splash/LauncherSystem.h"

namespace splashtest {

namespace fs = std::filesystem;

// Owns a new, uniquely named folder for as long as it lives and deletes it with all its contents.
struct TempFolder {
    TempFolder()
    {
        // mkdtemp writes the unique name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/kvsplashXXXXXX";
        path = ::mkdtemp(tmpl);
    }
    ~TempFolder()
    {
        // With an error code remove_all reports a failure instead of throwing, which in a
        // destructor would end the test program.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

inline CString folder_text(const fs::path& p) { return CString::FromUtf8(p.string() + "/"); }

// Creates missing parent folders and replaces an existing file. The stream is a temporary, closed
// at the end of its statement, before the permissions are set; these replace the mode whole,
// whatever the umask. By default the file is executable.
inline void write_file(const fs::path& p, const std::string& bytes, fs::perms perms = fs::perms::owner_all)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    fs::permissions(p, perms);
}

// A missing file reads as an empty string.
inline std::string read_file(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class RecordingSystem : public CLauncherSystem {
public:
    RecordingSystem()
    {
        install = root.path / "Programs";
        system = root.path / "system";
        desktop = root.path / "Desktop";
        applications = root.path / "applications";
        for (const fs::path& p : {install, system, desktop, applications})
            fs::create_directories(p);
    }
    CString LauncherPath() override { return CString::FromUtf8((install / "SplashLumoTS").string()); }
    CString SystemFolder() override { return folder_text(system); }
    std::vector<CString> ShortcutFolders() override { return {folder_text(desktop), folder_text(applications)}; }
    unsigned long long AvailableBytes() override { return availableBytes; }
    BOOL StartProcess(const CString& program, const CString& argument) override
    {
        starts.push_back({program, argument});
        return startResult;
    }
    // Returns at once, so the launcher's wait costs a test no time.
    void Sleep(DWORD milliseconds) override { sleeps.push_back(milliseconds); }

    struct Start {
        CString program;
        CString argument;
    };
    TempFolder root;
    fs::path install, system, desktop, applications;
    // 512 MB, well above the launcher's 12 MB minimum, so the memory question stays away unless a
    // test lowers it.
    unsigned long long availableBytes = 512ull << 20;
    BOOL startResult = TRUE;
    std::vector<Start> starts;
    std::vector<DWORD> sleeps;
};

}  // namespace splashtest
