// A folder that behaves as a card's file system (FAT32, exFAT) does for the
// calls that differ from a Linux one: no hard links (link() fails with
// EPERM) and no modes (fchmod() to another mode fails with EPERM), and, when
// asked, no rename that refuses to replace (renameat2() with flags fails
// with EINVAL, as on some FUSE file systems). Everything else is the folder's
// own file system, so a test needs no root and no card.
//
// The calls are replaced for the whole test program by its own definitions,
// which the program's libraries take in place of the C library's; they act
// as the system's calls outside the card's folder. Include this header in
// one file of a test program only.
#pragma once

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <mutex>
#include <string>

namespace kvtest {

struct CardFileSystem {
    // Every path below this folder is on the card; empty: none.
    static std::string& Root()
    {
        static std::string root;
        return root;
    }
    static bool& NoRenameFlags()
    {
        static bool refused = false;
        return refused;
    }
    static bool OnCard(const char* path)
    {
        const std::string& root = Root();
        if (root.empty() || !path)
            return false;
        char resolved[PATH_MAX];
        // A name not made yet: its folder decides.
        std::string whole = path;
        if (!::realpath(path, resolved)) {
            const size_t cut = whole.rfind('/');
            const std::string folder = cut == std::string::npos ? std::string(".") : whole.substr(0, cut);
            if (!::realpath(folder.c_str(), resolved))
                return false;
        }
        const std::string at = resolved;
        return at == root || at.rfind(root + "/", 0) == 0;
    }
    static bool FdOnCard(int fd)
    {
        char link[64], target[PATH_MAX];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t n = ::readlink(link, target, sizeof target - 1);
        if (n <= 0)
            return false;
        target[n] = 0;
        return OnCard(target);
    }

    // The card's folder from now on (made by the caller); resolved, so that
    // a path through a symbolic link is on the card too.
    explicit CardFileSystem(const std::string& folder, bool noRenameFlags = false)
    {
        char resolved[PATH_MAX];
        Root() = ::realpath(folder.c_str(), resolved) ? resolved : folder;
        NoRenameFlags() = noRenameFlags;
    }
    ~CardFileSystem()
    {
        Root().clear();
        NoRenameFlags() = false;
    }
    CardFileSystem(const CardFileSystem&) = delete;
    CardFileSystem& operator=(const CardFileSystem&) = delete;
};

}  // namespace kvtest

extern "C" int link(const char* from, const char* to)
{
    if (kvtest::CardFileSystem::OnCard(from) || kvtest::CardFileSystem::OnCard(to)) {
        errno = EPERM;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_linkat, AT_FDCWD, from, AT_FDCWD, to, 0));
}

extern "C" int fchmod(int fd, mode_t mode)
{
    if (kvtest::CardFileSystem::FdOnCard(fd)) {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && (st.st_mode & 07777) == (mode & 07777))
            return 0;
        errno = EPERM;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_fchmod, fd, mode));
}

extern "C" int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags)
{
    if (flags != 0 && kvtest::CardFileSystem::NoRenameFlags() &&
        (kvtest::CardFileSystem::OnCard(from) || kvtest::CardFileSystem::OnCard(to))) {
        errno = EINVAL;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_renameat2, fromDir, from, toDir, to, flags));
}
