// The lock of an open project, kept in the project's own folder: a file that
// the program holding the project keeps locked and that names it (machine,
// program id, user). Every program that opens the project finds it there,
// whatever its runtime folder, login or user; the system lets go of the lock
// when the holder ends however it ends, and the file left behind by a program
// that died tells the next one who it was.
#pragma once

#include "core/CString.h"

class CProjectLock {
public:
    // folder: the project folder (a closing '/' or not).
    explicit CProjectLock(const CString& folder);
    // Releases the lock (Release).
    ~CProjectLock();
    CProjectLock(const CProjectLock&) = delete;
    CProjectLock& operator=(const CProjectLock&) = delete;

    enum Result {
        // This program holds the project now.
        Acquired,
        // A running program holds it (GetHolder names it).
        Held,
        // A program on another machine opened it and did not close it (a
        // card moved between machines): that program may still run there,
        // which no lock on this machine can tell. Acquire with takeOver.
        LeftElsewhere,
        // The folder takes no writing at all (a read-only card, a folder
        // this user may not write): no program can store anything in the
        // project, so it may be opened to be read.
        Unavailable,
        // The folder takes writing but the lock file cannot be made or
        // written (a read-only file or a folder of its name left there):
        // without it another program could open the project for writing
        // too. GetError says why.
        Unwritable
    };
    // Takes the lock without waiting. A lock file of a program that ended on
    // this machine is taken over; one of a program on another machine only
    // with takeOver.
    Result Acquire(bool takeOver);
    // Removes the lock file and lets the lock go; nothing once released.
    void Release();
    bool IsHeld() const { return m_fd >= 0; }
    CString GetFolder() const { return m_folder; }
    CString GetPath() const { return m_path; }

    // The holder the lock file names, as the last Acquire read it.
    struct Holder {
        CString host;
        CString user;
        long pid = 0;
    };
    const Holder& GetHolder() const { return m_holder; }
    // The system's reason (errno) the last Acquire found the lock file
    // Unwritable or the folder Unavailable; 0 otherwise.
    int GetError() const { return m_error; }
    // This program as a lock file names it.
    static Holder Self();
    // The lock file's name in a project folder: hidden, as the program's own.
    static constexpr const wchar_t* kFileName = L".Kestrova.lock";

private:
    CString m_folder;
    CString m_path;
    int m_fd = -1;
    int m_error = 0;
    Holder m_holder;
};
