// What a device link asks of the program around it: its clock (the link's
// silence checks, acknowledgement waits and replay pacing are measured on it)
// and the application's settings. Tests put one of their own in place, with
// a clock they move by hand.
#pragma once

#include <poll.h>

#include "core/CString.h"
#include "core/wintypes.h"

class CLinkEnvironment {
public:
    // Waits without a deadline.
    static constexpr ULONGLONG kNever = ~0ull;

    virtual ~CLinkEnvironment() = default;

    // Milliseconds of a monotonic clock.
    virtual ULONGLONG Now();
    // poll over fds until one is ready or this clock reaches deadline
    // (milliseconds of Now; kNever: no deadline). The poll result: above 0
    // ready (revents filled), 0 the deadline came, below 0 failed.
    virtual int PollUntil(pollfd* fds, nfds_t count, ULONGLONG deadline);
    // A pause the link makes for a device to settle (milliseconds).
    virtual void Pause(DWORD milliseconds);

    // The application's trace setting "TraceLog": 0 off, 1 on.
    virtual int TraceSetting();
    // The current instrument type (4 and 16: GNSS receivers).
    virtual UINT InstrumentType();
    virtual int IsEmulator();
    // 1: the handheld family whose ports settle 3000 ms longer at 1200 baud
    // or less.
    virtual int HandheldType();
    // 1 while the program's post-start-up step runs.
    virtual int StartupFlag();
    // The window told when the instrument's own socket closes.
    virtual HWND MainWindow();
    // The text of the wait dialog shown while a GNSS receiver connects.
    virtual void UpdateWaitText(const CString& text);
    // The program's counted socket start and clean-up; 1 done.
    virtual int SocketsStartup();
    virtual int SocketsCleanup();

    // The environment of the running program.
    static CLinkEnvironment& System();
};
