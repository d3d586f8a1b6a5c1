// Folder and file permissions as an ordinary user meets them, for a test
// run by the super-user (as CI runs): while an OrdinaryRights lives, the
// calling thread goes without the capabilities that let it pass over them
// (reading, writing and searching any file, changing any file's mode).
// They stay permitted, so they come back when it ends. Only the calling
// thread is bound: the work under test must be done on it.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace kvtest {

class OrdinaryRights {
public:
    OrdinaryRights()
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        if (::syscall(SYS_capget, &header, m_saved) != 0) {
            m_why = std::string("capget: ") + std::strerror(errno);
            return;
        }
        __user_cap_data_struct lowered[2];
        std::memcpy(lowered, m_saved, sizeof lowered);
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            lowered[CAP_TO_INDEX(cap)].effective &= ~CAP_TO_MASK(cap);
        if (::syscall(SYS_capset, &header, lowered) != 0) {
            m_why = std::string("capset: ") + std::strerror(errno);
            return;
        }
        m_lowered = true;
    }
    ~OrdinaryRights()
    {
        if (!m_lowered)
            return;
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        ::syscall(SYS_capset, &header, m_saved);
    }
    OrdinaryRights(const OrdinaryRights&) = delete;
    OrdinaryRights& operator=(const OrdinaryRights&) = delete;

    // The thread is now bound by permissions; why() tells why not.
    bool ok() const { return m_lowered; }
    const std::string& why() const { return m_why; }

private:
    __user_cap_data_struct m_saved[2]{};
    bool m_lowered = false;
    std::string m_why;
};

}  // namespace kvtest
