// What the GNSS manager asks of the program around it: the instrument bar,
// the windows its posted messages go to, sounds and the tick clock. Tests
// put their own in place; System() is the running program's.
#pragma once

#include "core/CString.h"
#include "core/wintypes.h"

class G2Host {
public:
    // Where a registered message goes.
    enum Target { MainWindow = 0, MeasureDialog = 1, ReferenceDialog = 2 };

    virtual ~G2Host() = default;
    // The instrument bar rebinds to the current instrument.
    virtual void InstrumentChanged();
    // WM_MOVE to the instrument bar, so it lays itself out for the state.
    virtual void NotifyBar();
    // A message box queued on the instrument bar (never shown from the
    // caller's thread); the two flags choose its follow-up dialog.
    virtual void PostMessageBox(const CString& title, const CString& text, int openCoordSys, int openProfile);
    // Posts the registered message name, without parameters.
    virtual void PostRegistered(Target target, const char* name);
    virtual void PlaySound(int event);
    // Milliseconds of a monotonic clock.
    virtual DWORD TickCount();
    // The application's instrument type (4 GNSS rover).
    virtual UINT InstrumentType();

    static G2Host& System();
};
