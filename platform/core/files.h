// File and folder operations of the operating-system interface (attributes,
// delete, copy, move, folders, finding files by pattern, the program's own
// path), with its return values and last-error codes, over Linux paths.
#pragma once

#include <string>
#include <string_view>

#include "core/CString.h"
#include "core/timeapi.h"
#include "core/wintypes.h"

#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100

#ifndef ERROR_NOT_SAME_DEVICE
#define ERROR_NOT_SAME_DEVICE 17L
#endif
#ifndef ERROR_DISK_FULL
#define ERROR_DISK_FULL 112L
#endif
#ifndef ERROR_INVALID_NAME
#define ERROR_INVALID_NAME 123L
#endif
#ifndef ERROR_FILENAME_EXCED_RANGE
#define ERROR_FILENAME_EXCED_RANGE 206L
#endif
#ifndef ERROR_DIRECTORY
#define ERROR_DIRECTORY 267L
#endif

typedef void* LPSECURITY_ATTRIBUTES;

struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;    // Linux keeps no creation time: the last status change
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    wchar_t cFileName[MAX_PATH];
};
typedef WIN32_FIND_DATAW WIN32_FIND_DATA;
typedef WIN32_FIND_DATAW* LPWIN32_FIND_DATA;
typedef WIN32_FIND_DATAW* LPWIN32_FIND_DATAW;

namespace kv {
// The on-disk (UTF-8) path for a path as the system spells it: backslashes
// become '/', and where a component does not exist as spelled, an entry of
// its folder that differs only in letter case is taken (the spelled one wins
// when both exist), as the files may come from a case-insensitive device.
// Components that match nothing are kept as spelled, so the result also
// names files about to be created. Empty for a null or empty path.
std::string resolve_path(const wchar_t* path);

// The on-disk (UTF-8) path for a file the surveyor names, to be written:
// the folders are found as resolve_path finds them, the file's own name is
// kept exactly as spelled, since on Linux "Cut.csv" and "cut.csv" are two
// files and a new name must neither be refused for nor written over the
// other. Empty for a null or empty path.
std::string resolve_named_path(const wchar_t* path);

// Whether the file the surveyor names exists under exactly that name
// (after resolve_named_path).
bool named_path_exists(const wchar_t* path);

// The executable's folder, ending in '/'.
CString program_folder();

// Whether a path names an existing file or folder (after resolve_path).
bool path_exists(const wchar_t* path);

// The user's own data folder, where programs keep what belongs to the user
// rather than to an installation: $XDG_DATA_HOME when it is an absolute
// path, else ~/.local/share. Empty when neither is known.
std::string user_data_folder();

// Replaces the file at the on-disk path target with bytes: they are written
// to a new file in the same folder, committed to storage and renamed into
// place, so a failed write leaves the old file whole. An existing file's
// permissions are kept. false (errno set) on failure.
bool replace_file_contents(const std::string& target, std::string_view bytes);
}  // namespace kv

// INVALID_FILE_ATTRIBUTES when the path does not exist. Files report
// ARCHIVE (and READONLY without write permission), folders DIRECTORY.
DWORD GetFileAttributes(const wchar_t* path);
// Only READONLY has an effect: it takes away every write permission of a file;
// without it the owner may write. Folders are never made read-only.
BOOL SetFileAttributes(const wchar_t* path, DWORD attributes);

// Fails on a folder and on a read-only file (ERROR_ACCESS_DENIED).
BOOL DeleteFile(const wchar_t* path);
// Copies data, permissions and last-write time through a temporary file in
// the target's folder that is renamed into place, so the target is either the
// old file or the whole copy. With failIfExists an existing target gives
// ERROR_FILE_EXISTS; a read-only target cannot be replaced.
BOOL CopyFile(const wchar_t* existingPath, const wchar_t* newPath, BOOL failIfExists);
// Renames a file or folder; an existing target gives ERROR_ALREADY_EXISTS,
// except the same file under another letter case, which is renamed to it.
// Files move across file systems by copy and delete.
BOOL MoveFile(const wchar_t* existingPath, const wchar_t* newPath);
BOOL CreateDirectory(const wchar_t* path, LPSECURITY_ATTRIBUTES security);
// Only an empty folder: ERROR_DIR_NOT_EMPTY otherwise.
BOOL RemoveDirectory(const wchar_t* path);

// Finds the entries of a folder whose names match the last component of the
// path, with '*' (any run) and '?' (one character) and without regard to
// case; "*.*" matches every name, as does "name.*" a name without extension.
// "." and ".." are not reported. The entries are read when the search starts
// and are given in name order. INVALID_HANDLE_VALUE with
// ERROR_FILE_NOT_FOUND (nothing matches) or ERROR_PATH_NOT_FOUND (no folder).
HANDLE FindFirstFile(const wchar_t* pattern, WIN32_FIND_DATA* data);
// FALSE and ERROR_NO_MORE_FILES after the last entry.
BOOL FindNextFile(HANDLE find, WIN32_FIND_DATA* data);
BOOL FindClose(HANDLE find);

// The executable's full path (any module handle gives it, the program being
// one module); size in characters. A small buffer gets the cut, terminated
// path, the result size and ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileName(HMODULE module, wchar_t* buffer, DWORD size);
// The folder for temporary files ($TMPDIR or /tmp), ending in '/'. Returns
// its length, or, when size (characters) is too small, the size it needs.
DWORD GetTempPath(DWORD size, wchar_t* buffer);
// Creates an empty file named folder + up to three characters of prefix +
// hexadecimal number + ".tmp" and gives its name (buffer of MAX_PATH). With
// unique 0 a free number is chosen and the file created; otherwise the name
// is only built. Returns the number used, or 0 on failure.
UINT GetTempFileName(const wchar_t* folder, const wchar_t* prefix, UINT unique, wchar_t* buffer);
