#include "app/core/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

CInstanceLock::CInstanceLock(const CString& name, const CString& folder)
{
    CString dir = folder;
    CString file = name;
    if (dir.IsEmpty()) {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (runtime && *runtime) {
            dir = CString::FromUtf8(runtime);
        } else {
            const char* tmp = std::getenv("TMPDIR");
            dir = CString::FromUtf8(tmp && *tmp ? tmp : "/tmp");
            // A shared folder: one lock per user.
            file.AppendFormat(L"-%u", static_cast<unsigned>(getuid()));
        }
    }
    if (dir.Right(1) != L"/")
        dir += L"/";
    m_path = dir + file + L".lock";
}

CInstanceLock::~CInstanceLock()
{
    if (m_fd >= 0)
        close(m_fd);
}

CInstanceLock::Result CInstanceLock::Acquire()
{
    if (m_fd >= 0)
        return Acquired;
    const std::string path = m_path.ToUtf8();
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return Unavailable;
    // flock belongs to this open file: the kernel drops it when the process
    // ends, and a second open in the same process conflicts as another
    // program's would.
    int rc;
    do {
        rc = flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int err = errno;
        close(fd);
        return err == EWOULDBLOCK ? HeldElsewhere : Unavailable;
    }
    m_fd = fd;
    return Acquired;
}
