// The program's single-instance lock: an exclusive lock on a named file that
// the system releases when the holding process ends, however it ends.
#pragma once

#include "core/CString.h"

class CInstanceLock {
public:
    // folder empty: $XDG_RUNTIME_DIR, else the temporary folder (the file
    // name then carries the user id).
    CInstanceLock(const CString& name, const CString& folder = CString());
    ~CInstanceLock();
    CInstanceLock(const CInstanceLock&) = delete;
    CInstanceLock& operator=(const CInstanceLock&) = delete;

    enum Result { Acquired, HeldElsewhere, Unavailable };
    // Takes the lock without waiting. Unavailable: the lock file cannot be
    // made (the caller goes on unguarded).
    Result Acquire();
    CString GetPath() const { return m_path; }

private:
    CString m_path;
    int m_fd = -1;
};
