// A power cut at a chosen instant of a program's work on a folder: every
// call that puts bytes of a file in that folder on its way to the storage
// (write, pwrite, fsync, fdatasync, rename) counts one step, and the step
// of the chosen number never happens: the process ends there at once, as
// the power going would end it. An append-only file named to the cut (the
// raw-data log) loses what was written to it since its last sync, as the
// storage's cache would; the others keep every write the system took (the
// harsher case for a log that must never be behind them).
//
// The calls are replaced for the whole test program by its own definitions,
// which the program's libraries take in place of the C library's; outside
// the folder, or with no cut armed, they are the system's calls. Include
// this header in one file of a test program only.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <map>
#include <string>

namespace kvtest {

struct PowerCut {
    // The exit code of a process the cut ended.
    static constexpr int kCutCode = 86;

    struct State {
        std::string root;  // resolved; empty: nothing is counted
        long long cutAt = 0;  // the step that never happens; 0: none
        long long steps = 0;
        // Append-only files by path: their size at their last sync.
        std::map<std::string, long long> appendOnly;
        bool cutting = false;
    };
    static State& Now()
    {
        static State state;
        return state;
    }

    // Counts the steps on the folder from now on; with cutAt > 0 the step of
    // that number ends the process. appendOnly: the paths (in the folder) of
    // files that are only ever appended to.
    static void Arm(const std::string& folder, long long cutAt, const std::vector<std::string>& appendOnly = {})
    {
        State& s = Now();
        char resolved[PATH_MAX];
        s.root = ::realpath(folder.c_str(), resolved) ? resolved : folder;
        s.cutAt = cutAt;
        s.steps = 0;
        s.appendOnly.clear();
        for (const std::string& path : appendOnly) {
            const std::string at = Resolved(path);
            struct stat st {};
            s.appendOnly[at] = ::stat(at.c_str(), &st) == 0 ? st.st_size : 0;
        }
    }
    static void Disarm() { Now().root.clear(); }
    static long long Steps() { return Now().steps; }

    static std::string Resolved(const std::string& path)
    {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved))
            return resolved;
        const size_t cut = path.rfind('/');
        const std::string folder = cut == std::string::npos ? std::string(".") : path.substr(0, cut);
        if (!::realpath(folder.c_str(), resolved))
            return path;
        return std::string(resolved) + path.substr(cut == std::string::npos ? 0 : cut);
    }
    static bool InFolder(const std::string& at)
    {
        const std::string& root = Now().root;
        return !root.empty() && (at == root || at.rfind(root + "/", 0) == 0);
    }
    static std::string PathOf(int fd)
    {
        char link[64], target[PATH_MAX];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t n = ::readlink(link, target, sizeof target - 1);
        if (n <= 0)
            return std::string();
        target[n] = 0;
        return target;
    }

    // One step on the file at path (resolved): the cut when it is the one.
    static void Step(const std::string& at)
    {
        State& s = Now();
        if (s.cutting || !InFolder(at))
            return;
        if (++s.steps != s.cutAt)
            return;
        s.cutting = true;
        // What the storage had of each append-only file.
        for (const auto& [path, synced] : s.appendOnly)
            ::syscall(SYS_truncate, path.c_str(), static_cast<off_t>(synced));
        ::_exit(kCutCode);
    }
    static void StepFd(int fd)
    {
        if (!Now().root.empty() && !Now().cutting)
            Step(PathOf(fd));
    }
    static void Synced(int fd)
    {
        State& s = Now();
        if (s.root.empty() || s.appendOnly.empty())
            return;
        const auto it = s.appendOnly.find(PathOf(fd));
        struct stat st {};
        if (it != s.appendOnly.end() && ::fstat(fd, &st) == 0)
            it->second = st.st_size;
    }
};

}  // namespace kvtest

extern "C" ssize_t write(int fd, const void* data, size_t size)
{
    kvtest::PowerCut::StepFd(fd);
    return static_cast<ssize_t>(::syscall(SYS_write, fd, data, size));
}

extern "C" ssize_t pwrite(int fd, const void* data, size_t size, off_t at)
{
    kvtest::PowerCut::StepFd(fd);
    return static_cast<ssize_t>(::syscall(SYS_pwrite64, fd, data, size, at));
}

extern "C" ssize_t pwrite64(int fd, const void* data, size_t size, off_t at)
{
    kvtest::PowerCut::StepFd(fd);
    return static_cast<ssize_t>(::syscall(SYS_pwrite64, fd, data, size, at));
}

extern "C" int fsync(int fd)
{
    kvtest::PowerCut::StepFd(fd);
    const int rc = static_cast<int>(::syscall(SYS_fsync, fd));
    if (rc == 0)
        kvtest::PowerCut::Synced(fd);
    return rc;
}

extern "C" int fdatasync(int fd)
{
    kvtest::PowerCut::StepFd(fd);
    const int rc = static_cast<int>(::syscall(SYS_fdatasync, fd));
    if (rc == 0)
        kvtest::PowerCut::Synced(fd);
    return rc;
}

extern "C" int rename(const char* from, const char* to)
{
    if (!kvtest::PowerCut::Now().root.empty())
        kvtest::PowerCut::Step(kvtest::PowerCut::Resolved(to));
    return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 0));
}
