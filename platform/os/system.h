// The remaining system calls the program makes: opening help pages with the
// shell, the screen's metrics, battery and memory status, sounds and the
// soft input panel. Shell and sound requests go through replaceable handlers,
// so tests record them and the screen build plays and shows them.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/wintypes.h"

// ---------------------------------------------------------------------------
// Shell execute.
#define SEE_MASK_NOCLOSEPROCESS 0x00000040u
#define SEE_MASK_FLAG_NO_UI 0x00000400u
#ifndef SW_HIDE
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5
#endif

typedef struct _SHELLEXECUTEINFO {
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCTSTR lpVerb;        // "open" or NULL
    LPCTSTR lpFile;        // the page or document
    LPCTSTR lpParameters;  // may be NULL
    LPCTSTR lpDirectory;   // may be NULL
    int nShow;
    HINSTANCE hInstApp;  // > 32 on success
    LPVOID lpIDList;
    LPCTSTR lpClass;
    void* hkeyClass;
    DWORD dwHotKey;
    HANDLE hIcon;
    HANDLE hProcess;  // always NULL: the viewer is not the program's to wait for
} SHELLEXECUTEINFO, *LPSHELLEXECUTEINFO;

// Only the verb "open" (or none): the request goes to the shell handler.
// FALSE with ERROR_FILE_NOT_FOUND when the file does not exist.
BOOL ShellExecuteEx(LPSHELLEXECUTEINFO info);

// ---------------------------------------------------------------------------
// System metrics (pixels).
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CXSMICON 49
#define SM_CYSMICON 50
// 0 for an index it does not know.
int GetSystemMetrics(int index);

// ---------------------------------------------------------------------------
// Power status.
#define AC_LINE_OFFLINE 0x00
#define AC_LINE_ONLINE 0x01
#define AC_LINE_UNKNOWN 0xFF
#define BATTERY_FLAG_HIGH 0x01
#define BATTERY_FLAG_LOW 0x02
#define BATTERY_FLAG_CRITICAL 0x04
#define BATTERY_FLAG_CHARGING 0x08
#define BATTERY_FLAG_NO_BATTERY 0x80
#define BATTERY_FLAG_UNKNOWN 0xFF
#define BATTERY_PERCENTAGE_UNKNOWN 0xFF
#define BATTERY_LIFE_UNKNOWN 0xFFFFFFFFu

typedef struct _SYSTEM_POWER_STATUS_EX {
    BYTE ACLineStatus;
    BYTE BatteryFlag;
    BYTE BatteryLifePercent;
    BYTE Reserved1;
    DWORD BatteryLifeTime;      // seconds
    DWORD BatteryFullLifeTime;  // seconds
    BYTE Reserved2;
    BYTE BackupBatteryFlag;
    BYTE BackupBatteryLifePercent;
    BYTE Reserved3;
    DWORD BackupBatteryLifeTime;
    DWORD BackupBatteryFullLifeTime;
} SYSTEM_POWER_STATUS_EX, *PSYSTEM_POWER_STATUS_EX;

// From /sys/class/power_supply: the first battery's charge (flags high above
// 66 %, low below 33 %, critical below 5 %, charging) and whether mains power
// is online. Without a battery the flag is BATTERY_FLAG_NO_BATTERY; without
// the folder everything is unknown (0xFF). No backup battery is reported.
// Always TRUE (update is accepted: the status is read at every call).
BOOL GetSystemPowerStatusEx(PSYSTEM_POWER_STATUS_EX status, BOOL update);

// ---------------------------------------------------------------------------
// Memory status (bytes), from /proc/meminfo.
typedef struct _MEMORYSTATUS {
    DWORD dwLength;
    DWORD dwMemoryLoad;  // percent in use
    size_t dwTotalPhys;
    size_t dwAvailPhys;  // MemAvailable, or free plus caches on older kernels
    size_t dwTotalPageFile;
    size_t dwAvailPageFile;
    size_t dwTotalVirtual;  // the physical and swap totals: Linux sets no smaller limit
    size_t dwAvailVirtual;
} MEMORYSTATUS, *LPMEMORYSTATUS;

// Without /proc/meminfo every field but dwLength is 0.
void GlobalMemoryStatus(LPMEMORYSTATUS status);

// ---------------------------------------------------------------------------
// Sounds.
#define SND_SYNC 0x0000u
#define SND_ASYNC 0x0001u
#define SND_NODEFAULT 0x0002u
#define SND_MEMORY 0x0004u
#define SND_LOOP 0x0008u
#define SND_NOSTOP 0x0010u
#define SND_NOWAIT 0x00002000u
#define SND_ALIAS 0x00010000u
#define SND_FILENAME 0x00020000u
#define SND_RESOURCE 0x00040004u

// name: a file name, a resource name or number (MAKEINTRESOURCE) in module
// with SND_RESOURCE, a sound in memory with SND_MEMORY, NULL to stop.
BOOL PlaySound(LPCTSTR name, HMODULE module, DWORD flags);
BOOL sndPlaySound(LPCTSTR name, UINT flags);

// ---------------------------------------------------------------------------
// Soft input panel: this system has none; the calls succeed and do nothing.
#define SIPF_OFF 0x00000000u
#define SIPF_ON 0x00000001u
#define SIP_UP 0
#define SIP_DOWN 1
#define SIP_FORCEDOWN 2
#define SIP_UNCHANGED 3
BOOL SipShowIM(DWORD flags);
BOOL SHSipPreference(HWND window, int state);

namespace kv::os {

// What a shell request or a sound asked for.
struct ShellRequest {
    std::wstring verb;
    std::wstring file;  // as given
    std::wstring parameters;
    std::wstring directory;
};
// Returns TRUE when the request was carried out.
using ShellHandler = std::function<BOOL(const ShellRequest&)>;
// Installs the handler, returning the previous one; an empty one puts the
// default back: "xdg-open file" when a display is set ($DISPLAY or
// $WAYLAND_DISPLAY), else the request is only recorded.
ShellHandler set_shell_handler(ShellHandler handler);

struct SoundRequest {
    std::wstring name;     // file or resource name; empty for a number or memory
    UINT resourceId = 0;   // MAKEINTRESOURCE number with SND_RESOURCE
    HMODULE module = nullptr;
    const void* memory = nullptr;  // with SND_MEMORY
    DWORD flags = 0;
};
using SoundHandler = std::function<BOOL(const SoundRequest&)>;
// The default handler records the request and answers TRUE.
SoundHandler set_sound_handler(SoundHandler handler);

// What the default handlers recorded, in order; clear_recorded forgets it.
std::vector<ShellRequest> recorded_shell_requests();
std::vector<SoundRequest> recorded_sounds();
void clear_recorded();


// Where the status is read from, for tests: "/sys/class/power_supply" and
// "/proc/meminfo" unless set; an empty text puts the default back.
void set_power_supply_folder(const std::string& folder);
void set_meminfo_file(const std::string& file);

}  // namespace kv::os
