// What the launcher asks of the machine: its own path, the system folder,
// the shortcut folders, free memory, starting a program and waiting. Tests
// stand in for it; the launcher itself uses this class as it is.
#pragma once

#include <vector>

#include "core/CString.h"
#include "core/wintypes.h"

class CLauncherSystem {
public:
    virtual ~CLauncherSystem() = default;
    // The launcher's own full path.
    virtual CString LauncherPath();
    // The system folder the handheld's programs share, ending in '/':
    // $KV_SYSTEM_FOLDER, else "Kestrova" in the user's data folder
    // ($XDG_DATA_HOME or ~/.local/share), made when missing.
    virtual CString SystemFolder();
    // The folders that get a shortcut, each ending in '/': the desktop
    // folder when it exists ($XDG_DESKTOP_DIR or ~/Desktop) and the user's
    // applications folder (made when missing).
    virtual std::vector<CString> ShortcutFolders();
    // Physical memory available now, in bytes (the kernel's MemAvailable).
    virtual unsigned long long AvailableBytes();
    // Starts program as a process of its own, detached from the launcher,
    // with argument as its one argument: nonzero when it was started.
    virtual BOOL StartProcess(const CString& program, const CString& argument);
    // milliseconds.
    virtual void Sleep(DWORD milliseconds);
};
