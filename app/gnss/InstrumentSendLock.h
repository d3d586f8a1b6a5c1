// The lock of one command exchange with an instrument, "MutexForSendingData".
// The total-station driver and the GNSS receiver driver both take it, so an
// exchange of one never interleaves with an exchange of the other (they may
// share a port, a radio or the controller's serial hardware).
//
// Use: keep the handle of OpenInstrumentSendMutex for the driver's life and
// hold a CInstrumentSendLock for each exchange:
//     m_sendMutex = OpenInstrumentSendMutex();
//     CInstrumentSendLock lock(m_sendMutex, 2000);
//     if (!lock.Held()) return busy;
#pragma once

#include "core/sync.h"

inline constexpr const wchar_t* kInstrumentSendMutexName = L"MutexForSendingData";

// A new handle to the process's one send mutex (created on first use);
// CloseHandle it when done. Null when it cannot be had.
inline HANDLE OpenInstrumentSendMutex() { return ::CreateMutex(nullptr, FALSE, kInstrumentSendMutexName); }

// Holds the send mutex for its scope when it was had within the wait.
class CInstrumentSendLock {
public:
    // waitMs: milliseconds to wait for the mutex. An abandoned mutex (its
    // holder ended without releasing it) counts as had.
    CInstrumentSendLock(HANDLE mutex, DWORD waitMs) : m_mutex(mutex)
    {
        const DWORD r = mutex ? ::WaitForSingleObject(mutex, waitMs) : WAIT_FAILED;
        m_held = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED_0;
    }
    ~CInstrumentSendLock()
    {
        if (m_held)
            ::ReleaseMutex(m_mutex);
    }
    CInstrumentSendLock(const CInstrumentSendLock&) = delete;
    CInstrumentSendLock& operator=(const CInstrumentSendLock&) = delete;
    bool Held() const { return m_held; }

private:
    HANDLE m_mutex;
    bool m_held = false;
};
