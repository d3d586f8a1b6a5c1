#include "app/core/ProjectLock.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "core/files.h"

namespace {

// Bytes of a lock file read: a holder's three short lines.
constexpr size_t kMaxLockText = 1024;
// Tries at a lock file that its holder removes in between.
constexpr int kTries = 4;

std::string read_holder_text(int fd)
{
    std::string text(kMaxLockText, '\0');
    const ssize_t got = ::pread(fd, text.data(), text.size(), 0);
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return text;
}

CProjectLock::Holder parse_holder(const std::string& text)
{
    CProjectLock::Holder holder;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "host")
            holder.host = CString::FromUtf8(value);
        else if (key == "user")
            holder.user = CString::FromUtf8(value);
        else if (key == "pid")
            holder.pid = std::strtol(value.c_str(), nullptr, 10);
    }
    return holder;
}

// Whether a process of that id runs on this machine.
bool process_runs(long pid)
{
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

// Whether nothing can be written in the folder: a file system mounted
// read-only, or a folder this user may not write. Only then is a lock file
// that cannot be made no loss: no program can store in the project either.
bool folder_takes_no_writing(const std::string& folder)
{
    struct statvfs fs {};
    if (::statvfs(folder.c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0)
        return true;
    return ::access(folder.c_str(), W_OK) != 0 && (errno == EROFS || errno == EACCES || errno == EPERM);
}

bool same_file(int fd, const std::string& path)
{
    struct stat open {}, named {};
    return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

}  // namespace

CProjectLock::CProjectLock(const CString& folder) : m_folder(folder)
{
    while (m_folder.GetLength() > 1 && m_folder.Right(1) == L"/")
        m_folder = m_folder.Left(m_folder.GetLength() - 1);
    m_path = m_folder + L"/" + kFileName;
}

CProjectLock::~CProjectLock() { Release(); }

CProjectLock::Holder CProjectLock::Self()
{
    Holder self;
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) == 0)
        self.host = CString::FromUtf8(host);
    if (const passwd* user = ::getpwuid(::getuid()))
        self.user = CString::FromUtf8(user->pw_name);
    self.pid = static_cast<long>(::getpid());
    return self;
}

CProjectLock::Result CProjectLock::Acquire(bool takeOver)
{
    if (m_fd >= 0)
        return Acquired;
    m_holder = Holder();
    m_error = 0;
    const std::string path = kv::resolve_path(m_path);
    const Holder self = Self();
    // A lock file that cannot be had is no lock: it is let pass only where
    // the folder takes no writing at all.
    auto refused = [&](int error) {
        m_error = error;
        return folder_takes_no_writing(kv::resolve_path(m_folder)) ? Unavailable : Unwritable;
    };
    for (int attempt = 0; attempt < kTries; ++attempt) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            return refused(errno);
        int rc;
        do {
            rc = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (rc != 0 && errno == EINTR);
        const bool locked = rc == 0;
        if (!locked && errno == EWOULDBLOCK) {
            m_holder = parse_holder(read_holder_text(fd));
            ::close(fd);
            return Held;
        }
        // The holder removed the file between its open and the lock here:
        // the lock belongs to the file that is at the path now.
        if (!same_file(fd, path)) {
            ::close(fd);
            continue;
        }
        m_holder = parse_holder(read_holder_text(fd));
        const bool named = !m_holder.host.IsEmpty() || m_holder.pid > 0;
        const bool ours = m_holder.host == self.host && m_holder.pid == self.pid;
        if (named && !ours) {
            if (m_holder.host != self.host) {
                if (!takeOver) {
                    ::close(fd);
                    return LeftElsewhere;
                }
            } else if (!locked && process_runs(m_holder.pid)) {
                // A file system that keeps no locks: the holder's process
                // is all there is to go by.
                ::close(fd);
                return Held;
            }
        }
        const std::string text = "host=" + self.host.ToUtf8() + "\npid=" + std::to_string(self.pid) +
                                 "\nuser=" + self.user.ToUtf8() + "\n";
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()) ||
            ::fsync(fd) != 0) {
            const int error = errno;
            ::close(fd);
            return refused(error);
        }
        m_fd = fd;
        return Acquired;
    }
    // Removed by its holder at every try: another program comes and goes.
    m_error = EAGAIN;
    return Unwritable;
}

void CProjectLock::Release()
{
    if (m_fd < 0)
        return;
    // Removed while still held, so that no one takes the lock of a file on
    // its way out; a file that is another's by now stays.
    const std::string path = kv::resolve_path(m_path);
    if (same_file(m_fd, path))
        ::unlink(path.c_str());
    ::close(m_fd);
    m_fd = -1;
}
