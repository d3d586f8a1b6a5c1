// The application's running status in the registry, its folders, the
// coordinate-system names it remembers and the battery text of dialog headers.
#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/KestrovaApp.h"
#include "framework/winuser.h"
#include "os/registry.h"
#include "os/system.h"
#include "ui/CLoadStr.h"

namespace {

constexpr const wchar_t* kStatusKey = L"SOFTWARE\\Norvane Software, Inc.\\Kestrova";
constexpr const wchar_t* kTaskBarKey = L"SOFTWARE\\Microsoft\\Shell\\OnTop";
constexpr const wchar_t* kFallbackCoordSys = L"UTM83-11";
constexpr UINT kWmWinIniChange = 0x1A;

constexpr UINT IDS_BATTERY_CHARGING = 22051;
constexpr UINT IDS_BATTERY_PERCENT = 22052;
constexpr UINT IDS_BATTERY_HIGH = 22053;
constexpr UINT IDS_BATTERY_LOW = 22054;
constexpr UINT IDS_BATTERY_CRITICAL = 22055;
constexpr UINT IDS_BATTERY_NONE = 22056;

void set_text_value(HKEY key, const wchar_t* name, const CString& value)
{
    RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(static_cast<LPCTSTR>(value)),
                  static_cast<DWORD>((value.GetLength() + 1) * sizeof(wchar_t)));
}

// The first entry of folder whose name starts with prefix (letter case
// ignored), when it is a folder: folder, the name as stored and '/'.
CString find_prefixed_folder(const CString& folder, const CString& prefix)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path dir(folder.ToUtf8());
    std::vector<std::string> names;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        names.push_back(it->path().filename().string());
        if (names.size() >= 4096)
            break;
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const CString wide = CString::FromUtf8(name);
        if (wide.GetLength() < prefix.GetLength() || wide.Left(prefix.GetLength()).CompareNoCase(prefix) != 0)
            continue;
        // Only the first match counts, as with the system's own search.
        if (!fs::is_directory(dir / name, ec))
            return CString();
        CString found = folder;
        if (found.Right(1) != L"/")
            found += L"/";
        return found + wide + L"/";
    }
    return CString();
}

}  // namespace

int CKestrovaApp::SetRunningStatus(int running)
{
    // Makes a system task bar, where there is one, read its settings again.
    for (DWORD onTop : {1u, 0u}) {
        HKEY key = nullptr;
        if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kTaskBarKey, 0, KEY_WRITE, &key) != ERROR_SUCCESS)
            continue;
        RegSetValueEx(key, nullptr, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&onTop), sizeof(onTop));
        RegCloseKey(key);
        if (HWND bar = ::FindWindow(L"HHTaskBar", nullptr))
            ::SendMessage(bar, kWmWinIniChange, 0, 5000);
    }

    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, kStatusKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                       &disposition) != ERROR_SUCCESS)
        return 1;
    set_text_value(key, L"StatusRunning", running == 1 ? L"YES" : L"NO");
    set_text_value(key, L"InstallLoc", InstallLocation(m_programPath));
    RegCloseKey(key);
    return 1;
}

CString CKestrovaApp::InstallLocation(const CString& programFolder)
{
    CString folder = programFolder;
    if (folder.Right(1) != L"/")
        folder += L"/";
    CString lower = folder;
    lower.MakeLower();
    const int at = lower.Find(L"/programs/");
    return at < 0 ? CString() : folder.Left(at + 1);
}

CString CKestrovaApp::GetHelpPath()
{
    if (!m_helpPath.IsEmpty())
        return m_helpPath;
    CString beside = m_programPath;
    if (beside.Right(1) != L"/")
        beside += L"/";
    const CString root = GetSystemRoot();
    const CString folders[] = {beside, root + L"/Norvane/", root + L"/Norvane Kestrova Help/"};
    for (const CString& folder : folders) {
        const CString found = find_prefixed_folder(folder, L"Help");
        if (!found.IsEmpty()) {
            m_helpPath = found;
            break;
        }
    }
    return m_helpPath;
}

CString CKestrovaApp::CheckedCoordSys(CString& name)
{
    // An empty name is no key at all. A named one that may not be known here
    // is kept as the user chose it, so a project is never moved to another
    // system behind the user's back.
    if (name.IsEmpty())
        name = kFallbackCoordSys;
    return name;
}

int CKestrovaApp::GetBatteryStatus(CString* out)
{
    CString text = L"The data collector battery is in an unknown state.";
    SYSTEM_POWER_STATUS_EX status{};
    if (::GetSystemPowerStatusEx(&status, TRUE)) {
        m_batteryFlag = status.BatteryFlag;
        m_batteryLife = status.BatteryLifePercent;
    }
    int result = m_batteryFlag;
    if (m_batteryFlag != BATTERY_FLAG_UNKNOWN) {
        text.Empty();
        if (m_batteryFlag & BATTERY_FLAG_CHARGING) {
            text = CLoadStr(IDS_BATTERY_CHARGING);
            result = BATTERY_FLAG_CHARGING;
        }
        if (m_batteryLife == BATTERY_PERCENTAGE_UNKNOWN) {
            switch (m_batteryFlag) {
            case BATTERY_FLAG_HIGH: text += CLoadStr(IDS_BATTERY_HIGH); break;
            case BATTERY_FLAG_LOW: text += CLoadStr(IDS_BATTERY_LOW); break;
            case BATTERY_FLAG_CRITICAL: text += CLoadStr(IDS_BATTERY_CRITICAL); break;
            case BATTERY_FLAG_NO_BATTERY: text += CLoadStr(IDS_BATTERY_NONE); break;
            default: break;
            }
        } else {
            CString percent;
            percent.Format(CLoadStr(IDS_BATTERY_PERCENT), static_cast<int>(m_batteryLife));
            text += percent;
        }
    }
    if (out)
        *out = text;
    return result;
}
