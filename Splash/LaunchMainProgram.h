// The launcher's work once the splash shows: shortcuts, the input-method
// library, the memory check, a pending program update, and the start of the
// main program.
#pragma once

#include "Splash/LauncherSystem.h"
#include "core/CString.h"

// The names the launcher works with, in one table.
struct SplashNames {
    const wchar_t* program;       // the main program's file name
    const wchar_t* product;       // in the not-installed message
    const wchar_t* caption;       // the splash's caption and the shortcuts' name
    const wchar_t* update;        // the pending update's suffix
    const wchar_t* shortcut;      // the shortcut files' suffix
    const wchar_t* inputMethod;   // the input-method library's file name
};
extern const SplashNames kSplashNames;

// The freedesktop entry of a shortcut that starts the launcher at path.
CString SplashDesktopEntry(const CString& launcherPath);

// 1 when the main program was started, 0 when the start was refused (the
// user stopped it, nothing is installed) or failed. Sleeps ten seconds after
// every start, so the splash covers the main program's start.
int LaunchMainProgram(CLauncherSystem& system);
