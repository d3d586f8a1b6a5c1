// The registry calls the program makes (keys created, opened and closed;
// text, double-word and binary values set, read and deleted), kept in one
// small text file that every change rewrites through a temporary file and a
// rename, so a crash leaves the old or the new file, never half of one.
// Key and value names ignore letter case, as the other system's do.
#pragma once

#include <string>

#include "core/wintypes.h"

typedef struct HKEY__* HKEY;
typedef HKEY* PHKEY;
typedef DWORD REGSAM;
typedef void* LPSECURITY_ATTRIBUTES;

#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)0x80000000u)
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)0x80000002u)
#define HKEY_USERS ((HKEY)(ULONG_PTR)0x80000003u)

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4

#define REG_OPTION_NON_VOLATILE 0x00000000u
#define REG_CREATED_NEW_KEY 0x00000001u
#define REG_OPENED_EXISTING_KEY 0x00000002u

// Access rights: accepted, not enforced.
#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_CREATE_SUB_KEY 0x0004u
#define KEY_READ 0x20019u
#define KEY_WRITE 0x20006u
#define KEY_ALL_ACCESS 0xF003Fu

#ifndef ERROR_MORE_DATA
#define ERROR_MORE_DATA 234L
#endif
#ifndef ERROR_REGISTRY_IO_FAILED
#define ERROR_REGISTRY_IO_FAILED 1016L
#endif

// Results are error codes: ERROR_SUCCESS, ERROR_FILE_NOT_FOUND (no such key
// or value), ERROR_INVALID_HANDLE, ERROR_INVALID_PARAMETER, ERROR_MORE_DATA,
// ERROR_REGISTRY_IO_FAILED (the file could not be written; nothing changed).
LONG RegCreateKeyEx(HKEY key, LPCTSTR subKey, DWORD reserved, LPTSTR keyClass, DWORD options, REGSAM desired,
                    LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition);
LONG RegOpenKeyEx(HKEY key, LPCTSTR subKey, DWORD options, REGSAM desired, PHKEY result);
LONG RegCloseKey(HKEY key);
// name NULL or empty: the key's default value. data and size in bytes: a
// REG_SZ or REG_EXPAND_SZ is wide characters (sizeof(TCHAR) each), read up
// to its first zero; a REG_DWORD is exactly 4 bytes.
LONG RegSetValueEx(HKEY key, LPCTSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
// *size: the buffer's bytes in, the value's bytes out (texts with their
// terminating zero). A null data asks for the size only; a small buffer gets
// ERROR_MORE_DATA and the size needed.
LONG RegQueryValueEx(HKEY key, LPCTSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
LONG RegDeleteValue(HKEY key, LPCTSTR name);

namespace kv::os {
// The file that holds the registry (UTF-8 path); read again at the next call.
// Without one: $KV_REGISTRY, else registry.txt in $XDG_CONFIG_HOME/kestrova
// or ~/.config/kestrova.
void set_registry_file(const std::string& path);
std::string registry_file();
}  // namespace kv::os
