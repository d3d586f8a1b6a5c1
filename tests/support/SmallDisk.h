// A folder on a small file system, for the tests of a full disk: a tmpfs of
// the size asked for, mounted on the folder in a mount namespace of the
// test program's own, so that the mount goes with the program however it
// ends. The namespace is entered when the program starts (a test file
// holds a PrivateMounts at namespace scope): an unprivileged program gets
// it through a user namespace, which only a program that runs no thread
// yet may enter.
//
// Where the system allows no such mount, the disk is stood in for by a
// limit on the size of every file the program writes (RLIMIT_FSIZE, with
// SIGXFSZ ignored) while the SmallDisk lives: a write past it fails as a
// write to a full disk does. Whatever must be written larger than the room
// is written before the SmallDisk is made.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

namespace kvtest {

// Enters a mount namespace of the program's own; true when it did.
inline bool EnterPrivateMounts()
{
    static const bool entered = [] {
        if (::unshare(CLONE_NEWNS) != 0) {
            const uid_t uid = ::getuid();
            const gid_t gid = ::getgid();
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
                return false;
            auto write = [](const char* file, const std::string& text) {
                const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
                const bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
                if (fd >= 0)
                    ::close(fd);
                return ok;
            };
            if (!write("/proc/self/setgroups", "deny") ||
                !write("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
                !write("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
                return false;
        }
        // Mounts made here stay here.
        return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }();
    return entered;
}

// At namespace scope in a test file: the namespace is entered before main.
struct PrivateMounts {
    PrivateMounts() { EnterPrivateMounts(); }
};

class SmallDisk {
public:
    // folder: made when missing; bytes: the room on it.
    SmallDisk(const std::filesystem::path& folder, size_t bytes) : m_folder(folder)
    {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
        if (EnterPrivateMounts() &&
            ::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0) {
            m_mounted = true;
            return;
        }
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_savedSignal = ::signal(SIGXFSZ, SIG_IGN);
        rlimit small = m_saved;
        small.rlim_cur = static_cast<rlim_t>(bytes);
        m_limited = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_folder.c_str(), MNT_DETACH);
        if (m_limited) {
            ::setrlimit(RLIMIT_FSIZE, &m_saved);
            ::signal(SIGXFSZ, m_savedSignal);
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // Gives the disk room again: the file system grows to bytes (or the
    // limit rises to them), keeping what is on it.
    bool Lift(size_t bytes)
    {
        if (m_mounted) {
            const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
            return ::mount("tmpfs", m_folder.c_str(), "tmpfs", MS_REMOUNT | MS_NOSUID | MS_NODEV, options.c_str()) ==
                   0;
        }
        rlimit more = m_saved;
        more.rlim_cur = std::min<rlim_t>(static_cast<rlim_t>(bytes), m_saved.rlim_max);
        return m_limited && ::setrlimit(RLIMIT_FSIZE, &more) == 0;
    }
    // False when neither a mount nor a limit could be had.
    bool ok() const { return m_mounted || m_limited; }
    // A file system of that size is mounted (not a limit on each file).
    bool mounted() const { return m_mounted; }
    // How the full disk is made, for the test's messages.
    const char* kind() const { return m_mounted ? "a small tmpfs" : "a limit on the size of files"; }

private:
    std::filesystem::path m_folder;
    bool m_mounted = false;
    bool m_limited = false;
    rlimit m_saved{};
    void (*m_savedSignal)(int) = SIG_DFL;
};

}  // namespace kvtest
