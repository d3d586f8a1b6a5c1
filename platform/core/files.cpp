/*
 * Carries Windows file calls out with POSIX ones: a path argument has its backslashes turned and
 * its letter case matched to the disk, a system call does the work, and errno is translated into
 * the code left for GetLastError. File contents are written to a temporary file in the target's
 * folder and then renamed into place, so a half-written target is never seen under its own name. A
 * search reads and sorts the whole folder in FindFirstFile, and FindNextFile hands out that
 * snapshot until FindClose frees it. Live searches are registered in one set under one mutex.
 */
#include "core/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "core/codepage.h"

#ifndef ERROR_GEN_FAILURE
#define ERROR_GEN_FAILURE 31L
#endif
#ifndef ERROR_BUFFER_OVERFLOW
#define ERROR_BUFFER_OVERFLOW 111L
#endif

namespace {

// Works one character at a time, so the length stays the same. Both sides of a comparison have to
// pass through it: "Abc" and "aBC" both become "ABC".
std::wstring fold(std::wstring_view s) {
    std::wstring out(s);
    for (auto& c : out) c = kv::to_upper(c);
    return out;
}

std::wstring with_slashes(const wchar_t* path) {
    std::wstring w(path);
    std::replace(w.begin(), w.end(), L'\\', L'/');
    return w;
}

// An empty folder stands for the current one, so the name stays relative. A folder that already
// ends in '/' gets no second one: "/" and "a" give "/a".
std::string join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// The folder part of a native path ("." for a bare name); a trailing '/' is
// not a component of its own.
std::string parent_of(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // The last slash is the leading one, so the parent is the root; the substr below would give an
    // empty text for "/a".
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The last component without trailing slashes: "a/b/" gives "b". The root alone gives an empty
// text.
std::string leaf_of(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// stat follows links, so a link to a folder counts as one. Any failure, such as a missing path,
// reads as false.
bool is_dir(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Only the owner's write bit decides, and only for regular files: a folder or a link is never
// read-only here.
bool is_readonly(const struct stat& st) { return S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0; }

// The entry of folder whose name equals name without regard to case; of
// several, the first in byte order. Empty when there is none.
std::string find_case_insensitive(const std::string& folder, const std::string& name) {
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return {};
    const std::wstring want = fold(kv::utf8_to_wstring(name));
    std::string best;
    while (const dirent* e = readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        if (fold(kv::utf8_to_wstring(e->d_name)) != want) continue;
        // readdir returns names in no set order, so keeping the smallest makes the answer
        // repeatable: of "Readme" and "README" it is "README".
        if (best.empty() || best > e->d_name) best = e->d_name;
    }
    closedir(dir);
    return best;
}

// The error number comes in as a value because the ENOENT case calls stat, which may change errno
// itself.
DWORD error_from_errno(int e, const std::string& path) {
    switch (e) {
    // ENOENT does not tell a missing file from a missing folder, so the parent is looked up: for
    // "/a/b/c.txt" the answer is ERROR_FILE_NOT_FOUND if "/a/b" is a folder, else
    // ERROR_PATH_NOT_FOUND.
    case ENOENT: return is_dir(parent_of(path)) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    case ENOTDIR:
    case ELOOP: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EBUSY: return ERROR_SHARING_VIOLATION;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    default: return ERROR_GEN_FAILURE;
    }
}

BOOL fail(DWORD code) {
    SetLastError(code);
    return FALSE;
}

BOOL fail_errno(int e, const std::string& path) { return fail(error_from_errno(e, path)); }

// Resolves a path argument; FALSE with the error for a null or empty one.
bool native_path(const wchar_t* path, std::string& native) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    native = kv::resolve_path(path);
    // Only an empty path argument resolves to an empty text. A name that does not exist still
    // comes back as a path, and the caller's own system call reports it.
    if (native.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    return true;
}

// A folder gets the directory attribute alone; whatever else is found counts as a file with the
// archive attribute.
DWORD attributes_of(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
    return FILE_ATTRIBUTE_ARCHIVE | (is_readonly(st) ? FILE_ATTRIBUTE_READONLY : 0);
}

// A card's file systems (FAT32, exFAT) keep no modes: their files have the
// one the mount gives them and a change to another is refused. The mode is
// given where it is kept; that refusal is no failure of the write.
bool mode_set_or_not_kept(int fd, mode_t mode) {
    if (fchmod(fd, mode) == 0) return true;
    return errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP || errno == ENOSYS;
}

// write may take fewer bytes than offered, so the rest is offered again until none is left; a call
// interrupted by a signal is repeated. On false errno tells why, and part of the data may already
// be written.
bool write_all(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Syncing the folder makes the rename itself last through a crash, not only the file's contents.
// Failures are ignored, since the file is in place by then.
void sync_folder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// Copies an open source into a new temporary file in the target's folder and
// renames it to target; without replace an existing target is kept. The
// caller has checked the source and the target. errno on failure.
bool copy_into_place(int in, const struct stat& srcStat, const std::string& target, bool replace) {
    // The temporary file has to lie in the target's folder: a rename works only within one file
    // system.
    const std::string folder = parent_of(target);
    // Part of the target's name shows whose copy a left-over file was, within
    // the file system's name length.
    std::string tmpl = join(folder, ".~" + leaf_of(target).substr(0, 100) + ".XXXXXX");
    // mkostemp writes the chosen letters over the X's, so it needs a writable buffer with a
    // terminating zero.
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    const int out = mkostemp(name.data(), O_CLOEXEC);
    if (out < 0) return false;
    std::vector<char> buffer(1 << 16);
    bool ok = true;
    for (;;) {
        const ssize_t n = read(in, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        if (n == 0) break;
        if (!write_all(out, buffer.data(), static_cast<size_t>(n))) {
            ok = false;
            break;
        }
    }
    if (ok) {
        // The access time becomes now, while the modification time is the source's, so a copy
        // keeps its last-write time.
        const struct timespec times[2] = {{0, UTIME_NOW}, srcStat.st_mtim};
        // The times are set after the last write, which would change them again. The sync comes
        // before the rename, so that the target's name does not come to stand for contents that
        // never reached the disk.
        ok = mode_set_or_not_kept(out, srcStat.st_mode & 07777) && futimens(out, times) == 0 && fsync(out) == 0;
    }
    // Kept before close, which may overwrite errno. An error from close counts only if nothing
    // failed earlier, so the first cause is the one reported.
    int saved = errno;
    if (close(out) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    bool tempLeft = true;
    if (ok) {
        if (replace) {
            ok = rename(name.data(), target.c_str()) == 0;
            tempLeft = !ok;
        } else {
            // Never replaces what another writer has put there since the
            // target was checked.
            ok = renameat2(AT_FDCWD, name.data(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0;
            // Settled before the fallback on purpose: link gives the file a second name, so the
            // temporary name has to be removed even when it succeeds. link also refuses an
            // existing target, which keeps the no-replace rule.
            tempLeft = !ok;
            if (!ok && (errno == EINVAL || errno == ENOSYS)) ok = link(name.data(), target.c_str()) == 0;
        }
        saved = errno;
    }
    if (tempLeft) unlink(name.data());
    if (ok) sync_folder(folder);
    // unlink and sync_folder may have changed errno, and the callers read it after a false result.
    errno = saved;
    return ok;
}

}  // namespace

namespace kv {

// Takes a native path and does no case matching of its own. Until the final rename the old file is
// untouched, and on failure the temporary file is removed.
bool replace_file_contents(const std::string& target, std::string_view bytes) {
    if (target.empty()) return false;
    const std::string folder = parent_of(target);
    std::string tmpl = join(folder, ".~" + leaf_of(target).substr(0, 100) + ".XXXXXX");
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    const int out = mkostemp(name.data(), O_CLOEXEC);
    if (out < 0) return false;
    struct stat old {};
    mode_t mode = 0;
    // mkostemp creates a file only its owner can use, so the mode is set explicitly: that of the
    // file being replaced, or for a new file the usual one.
    if (stat(target.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives
        // a new file the mode 0644.
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = write_all(out, bytes.data(), bytes.size()) && mode_set_or_not_kept(out, mode) && fsync(out) == 0;
    int saved = errno;
    if (close(out) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok) {
        ok = rename(name.data(), target.c_str()) == 0;
        saved = errno;
    }
    if (!ok) unlink(name.data());
    if (ok) sync_folder(folder);
    errno = saved;
    return ok;
}

}  // namespace kv

namespace {

struct FindEntry {
    std::wstring name;
    std::wstring key;  // folded, for ordering
    struct stat st;
};

// The snapshot behind one search handle; next is the index of the entry FindNextFile hands out
// next.
struct FindState {
    std::vector<FindEntry> entries;
    size_t next = 0;
};

// Guards the set below and also the position in each search, since FindNextFile holds it for the
// whole call.
std::mutex g_findMutex;
// A handle is the address of its FindState. It is looked up here before it is followed, so a
// closed or invalid handle gives an error instead of an access to freed memory.
std::unordered_set<FindState*> g_finds;

// '*' any run of characters, '?' exactly one; letters without regard to case.
// Both texts are folded already.
bool wildcard_match(std::wstring_view pattern, std::wstring_view name) {
    size_t p = 0, n = 0;
    // Where the last '*' stands in the pattern, and the place in the name up to which that star
    // has taken characters.
    size_t starP = std::wstring_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == L'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == L'*') {
            // A star first takes no characters; the pattern after it is tried at the current
            // place.
            starP = p++;
            starN = n;
        } else if (starP != std::wstring_view::npos) {
            // On a mismatch the last star takes one character more and the rest is tried again.
            // With "*AB" and "AAB", B fails against the second A, so the star takes the first A
            // and "AB" then fits. Earlier stars need no second try.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*') ++p;
    // The name is used up, so only stars may remain in the pattern: "A*" matches "A", "A?" does
    // not.
    return p == pattern.size();
}

// The system's own rules on top of plain wildcards: "x.*" also matches a name
// without a point ("*.*" matches everything), and a pattern ending in a point
// matches only names without one.
bool name_matches(const std::wstring& pattern, const std::wstring& name) {
    if (!pattern.empty() && pattern.back() == L'.') {
        std::wstring trimmed = pattern;
        while (!trimmed.empty() && trimmed.back() == L'.') trimmed.pop_back();
        // For "*." the trimmed pattern is "*", which matches MAKEFILE, while A.TXT is turned down
        // for its point.
        return name.find(L'.') == std::wstring::npos && wildcard_match(trimmed, name);
    }
    if (wildcard_match(pattern, name)) return true;
    // Reached when the plain match failed: for "README.*" and the name README the last two
    // characters are dropped, and "README" matches.
    return pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, L".*") == 0 &&
           name.find(L'.') == std::wstring::npos && wildcard_match(pattern.substr(0, pattern.size() - 2), name);
}

FILETIME filetime_of(const struct timespec& ts) { return kv::unix_to_filetime(ts.tv_sec, ts.tv_nsec); }

void fill_find_data(const FindEntry& e, WIN32_FIND_DATA* data) {
    std::memset(data, 0, sizeof(*data));
    data->dwFileAttributes = attributes_of(e.st);
    // struct stat holds no creation time, so the time of the last status change is given in its
    // place.
    data->ftCreationTime = filetime_of(e.st.st_ctim);
    data->ftLastAccessTime = filetime_of(e.st.st_atim);
    data->ftLastWriteTime = filetime_of(e.st.st_mtim);
    const uint64_t size = S_ISDIR(e.st.st_mode) ? 0 : static_cast<uint64_t>(e.st.st_size);
    // The size goes out in two 32-bit halves: 5 GiB is 0x140000000, giving high 1 and low
    // 0x40000000.
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
    const size_t n = std::min(e.name.size(), static_cast<size_t>(MAX_PATH - 1));
    wmemcpy(data->cFileName, e.name.data(), n);
    data->cFileName[n] = 0;
}

std::wstring executable_path() {
    std::vector<char> buf(PATH_MAX);
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return {};
        // readlink adds no terminating zero and cuts a long path without an error, so a completely
        // filled buffer may hold a cut path and is doubled for another try.
        if (static_cast<size_t>(n) < buf.size()) return kv::utf8_to_wstring(std::string_view(buf.data(), n));
        buf.resize(buf.size() * 2);
    }
    return {};
}

// Copies text into a caller's buffer of size characters by the system's
// rule for GetModuleFileName.
DWORD copy_cut(const std::wstring& text, wchar_t* buffer, DWORD size) {
    // The text fits only if there is room for its zero as well. Otherwise it is cut and size
    // itself is returned: "abcde" with size 5 leaves "abcd" and returns 5. size must not be 0, or
    // size - 1 would wrap around.
    if (text.size() < size) {
        wmemcpy(buffer, text.c_str(), text.size() + 1);
        SetLastError(ERROR_SUCCESS);
        return static_cast<DWORD>(text.size());
    }
    wmemcpy(buffer, text.c_str(), size - 1);
    buffer[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}

}  // namespace

namespace kv {

std::string resolve_path(const wchar_t* path) {
    if (!path || !*path) return {};
    const std::string spelled = wstring_to_utf8(with_slashes(path));
    struct stat st {};
    // An exact spelling wins over names that differ in case, and it saves reading folders. lstat
    // lets a link whose target is gone count as existing.
    if (lstat(spelled.c_str(), &st) == 0) return spelled;

    const bool absolute = spelled.front() == '/';
    const bool trailing = spelled.size() > 1 && spelled.back() == '/';
    std::string current = absolute ? "/" : "";
    bool matching = true;
    size_t i = 0;
    while (i < spelled.size()) {
        size_t end = spelled.find('/', i);
        if (end == std::string::npos) end = spelled.size();
        const std::string part = spelled.substr(i, end - i);
        i = end + 1;
        // Empty parts come from a leading or doubled slash; the root is already in current.
        if (part.empty()) continue;
        std::string next = join(current, part);
        if (matching && part != "." && part != ".." && lstat(next.c_str(), &st) != 0) {
            const std::string found = find_case_insensitive(current, part);
            // Nothing can exist below a missing component, so the rest is kept as spelled: with
            // only "docs" on disk, "Docs/New/a.txt" becomes "docs/New/a.txt", which lets a caller
            // create new names.
            if (found.empty()) matching = false;
            else next = join(current, found);
        }
        current = std::move(next);
    }
    if (trailing && !current.empty() && current.back() != '/') current += '/';
    return current;
}

// Matches letter case for the folder only and leaves the last name as given: with "docs/a.txt" on
// disk, "Docs\A.txt" becomes "docs/A.txt".
std::string resolve_named_path(const wchar_t* path) {
    if (!path || !*path) return {};
    const std::string spelled = wstring_to_utf8(with_slashes(path));
    const size_t slash = spelled.rfind('/');
    if (slash == std::string::npos) return spelled;
    const std::string leaf = spelled.substr(slash + 1);
    // A path that ends in a folder separator names the folder itself.
    if (leaf.empty()) return resolve_path(path);
    if (slash == 0) return spelled;
    const std::string folder = resolve_path(utf8_to_wstring(spelled.substr(0, slash)).c_str());
    return folder + "/" + leaf;
}

// Unlike path_exists, a file whose last name differs in letter case does not count.
bool named_path_exists(const wchar_t* path) {
    const std::string native = resolve_named_path(path);
    struct stat st {};
    return !native.empty() && stat(native.c_str(), &st) == 0;
}

// The result ends in '/', so a file name can be appended directly; "./" is returned when the
// program's path cannot be read.
CString program_folder() {
    std::wstring path = executable_path();
    const size_t slash = path.rfind(L'/');
    return CString(slash == std::wstring::npos ? std::wstring(L"./") : path.substr(0, slash + 1));
}

std::string user_data_folder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative value is ignored and the home folder used instead. With HOME unset or empty too,
    // the result is empty, and callers have to check for that.
    if (xdg && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    return home && *home ? std::string(home) + "/.local/share" : std::string();
}

bool path_exists(const wchar_t* path) {
    const std::string native = resolve_path(path);
    struct stat st {};
    return !native.empty() && stat(native.c_str(), &st) == 0;
}

}  // namespace kv

DWORD GetFileAttributes(const wchar_t* path) {
    std::string native;
    if (!native_path(path, native)) return INVALID_FILE_ATTRIBUTES;
    struct stat st {};
    if (stat(native.c_str(), &st) != 0) {
        fail_errno(errno, native);
        return INVALID_FILE_ATTRIBUTES;
    }
    return attributes_of(st);
}

BOOL SetFileAttributes(const wchar_t* path, DWORD attributes) {
    std::string native;
    if (!native_path(path, native)) return FALSE;
    struct stat st {};
    if (stat(native.c_str(), &st) != 0) return fail_errno(errno, native);
    // Folders carry no read-only attribute here, so the request is accepted and nothing changes.
    if (S_ISDIR(st.st_mode)) return TRUE;
    mode_t mode = st.st_mode & 07777;
    // Setting read-only clears all three write bits, but lifting it gives back only the owner's:
    // 0664 becomes 0444 and then 0644.
    mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~static_cast<mode_t>(0222)) : (mode | S_IWUSR);
    if (chmod(native.c_str(), mode) != 0) return fail_errno(errno, native);
    return TRUE;
}

BOOL DeleteFile(const wchar_t* path) {
    std::string native;
    if (!native_path(path, native)) return FALSE;
    struct stat st {};
    if (lstat(native.c_str(), &st) != 0) return fail_errno(errno, native);
    // POSIX decides a removal by the folder's permissions, not the file's, so the Windows refusal
    // to delete a read-only file has to be made here.
    if (S_ISDIR(st.st_mode) || is_readonly(st)) return fail(ERROR_ACCESS_DENIED);
    if (unlink(native.c_str()) != 0) return fail_errno(errno, native);
    return TRUE;
}

BOOL CopyFile(const wchar_t* existingPath, const wchar_t* newPath, BOOL failIfExists) {
    std::string src, dst;
    if (!native_path(existingPath, src) || !native_path(newPath, dst)) return FALSE;
    struct stat srcStat {};
    if (stat(src.c_str(), &srcStat) != 0) return fail_errno(errno, src);
    if (S_ISDIR(srcStat.st_mode)) return fail(ERROR_ACCESS_DENIED);
    struct stat dstStat {};
    if (stat(dst.c_str(), &dstStat) == 0) {
        if (failIfExists) return fail(ERROR_FILE_EXISTS);
        if (S_ISDIR(dstStat.st_mode) || is_readonly(dstStat)) return fail(ERROR_ACCESS_DENIED);
        // Two paths can lead to one file through links; device and inode numbers show it, and a
        // copy onto itself is refused.
        if (dstStat.st_dev == srcStat.st_dev && dstStat.st_ino == srcStat.st_ino) return fail(ERROR_SHARING_VIOLATION);
    } else if (!is_dir(parent_of(dst))) {
        return fail(ERROR_PATH_NOT_FOUND);
    }
    const int in = open(src.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return fail_errno(errno, src);
    const bool ok = copy_into_place(in, srcStat, dst, !failIfExists);
    const int saved = errno;
    close(in);
    // EEXIST means the target appeared after the check above, so the caller gets the same code as
    // if it had been there from the start.
    if (!ok) return saved == EEXIST ? fail(ERROR_FILE_EXISTS) : fail_errno(saved, dst);
    return TRUE;
}

BOOL MoveFile(const wchar_t* existingPath, const wchar_t* newPath) {
    std::string src, dst;
    if (!native_path(existingPath, src) || !native_path(newPath, dst)) return FALSE;
    struct stat srcStat {};
    if (lstat(src.c_str(), &srcStat) != 0) return fail_errno(errno, src);
    struct stat dstStat {};
    if (lstat(dst.c_str(), &dstStat) == 0) {
        const bool sameFile = dstStat.st_dev == srcStat.st_dev && dstStat.st_ino == srcStat.st_ino;
        // The same name in another letter case: take the new spelling.
        const std::string spelled = join(parent_of(dst), leaf_of(kv::wstring_to_utf8(with_slashes(newPath))));
        // resolve_path ignores case, so for a move of "a.txt" to "A.TXT" it finds "a.txt" itself
        // and dst equals src. Anything else found there is a real target, even a second hard link
        // to the same file, and is never replaced.
        if (!sameFile || dst != src) return fail(ERROR_ALREADY_EXISTS);
        if (spelled == src) return TRUE;
        dst = spelled;
        if (lstat(dst.c_str(), &dstStat) == 0) return fail(ERROR_ALREADY_EXISTS);
    }
    if (renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE) == 0) return TRUE;
    int e = errno;
    if (e == EINVAL || e == ENOSYS) {
        // File systems without the no-replace rename: the target was free a
        // moment ago.
        if (lstat(dst.c_str(), &dstStat) == 0) return fail(ERROR_ALREADY_EXISTS);
        if (rename(src.c_str(), dst.c_str()) == 0) return TRUE;
        e = errno;
    }
    // A rename cannot cross file systems, so a regular file is copied and the source then removed.
    // Folders and links are not copied and end in the error below.
    if (e == EXDEV && S_ISREG(srcStat.st_mode)) {
        const int in = open(src.c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0) return fail_errno(errno, src);
        const bool ok = copy_into_place(in, srcStat, dst, false);
        e = errno;
        close(in);
        if (!ok) return e == EEXIST ? fail(ERROR_ALREADY_EXISTS) : fail_errno(e, dst);
        if (unlink(src.c_str()) != 0) {
            e = errno;
            // The source could not be removed, so the copy is taken back; otherwise a failed move
            // would leave two files.
            unlink(dst.c_str());
            return fail_errno(e, src);
        }
        return TRUE;
    }
    if (e == EEXIST) return fail(ERROR_ALREADY_EXISTS);
    // ENOENT may concern either path. If the target's folder exists the source must be what is
    // missing, so the error is worked out from that path.
    return fail_errno(e, e == ENOENT && is_dir(parent_of(dst)) ? src : dst);
}

BOOL CreateDirectory(const wchar_t* path, LPSECURITY_ATTRIBUTES) {
    std::string native;
    if (!native_path(path, native)) return FALSE;
    struct stat st {};
    // The path was matched without case, so "Docs" is refused where "docs" exists.
    if (lstat(native.c_str(), &st) == 0) return fail(ERROR_ALREADY_EXISTS);
    if (mkdir(native.c_str(), 0777) != 0) return fail_errno(errno, native);
    return TRUE;
}

BOOL RemoveDirectory(const wchar_t* path) {
    std::string native;
    if (!native_path(path, native)) return FALSE;
    struct stat st {};
    if (lstat(native.c_str(), &st) != 0) return fail_errno(errno, native);
    if (!S_ISDIR(st.st_mode)) return fail(ERROR_DIRECTORY);
    // POSIX allows EEXIST as well as ENOTEMPTY for a folder with entries; the general table would
    // turn EEXIST into ERROR_ALREADY_EXISTS.
    if (rmdir(native.c_str()) != 0) return fail(errno == EEXIST ? ERROR_DIR_NOT_EMPTY : error_from_errno(errno, native));
    return TRUE;
}

HANDLE FindFirstFile(const wchar_t* pattern, WIN32_FIND_DATA* data) {
    if (!pattern || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::wstring spelled = with_slashes(pattern);
    const size_t slash = spelled.rfind(L'/');
    const std::wstring folderPart = slash == std::wstring::npos ? std::wstring() : spelled.substr(0, slash + 1);
    const std::wstring leaf = fold(slash == std::wstring::npos ? spelled : spelled.substr(slash + 1));
    const std::string folder = folderPart.empty() ? std::string(".") : kv::resolve_path(folderPart.c_str());
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    auto state = std::make_unique<FindState>();
    // A pattern that ends in a separator names no entry, so the list stays empty and the search
    // fails with ERROR_FILE_NOT_FOUND.
    if (!leaf.empty()) {
        while (const dirent* e = readdir(dir)) {
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
            FindEntry entry;
            entry.name = kv::utf8_to_wstring(e->d_name);
            entry.key = fold(entry.name);
            // A name too long for cFileName is left out, since a cut name could not be used to
            // open the file.
            if (entry.name.size() >= MAX_PATH || !name_matches(leaf, entry.key)) continue;
            const std::string full = join(folder, e->d_name);
            // The second call serves links whose target is gone: they are listed with the link's
            // own data. An entry that vanished since readdir fails both and is skipped.
            if (stat(full.c_str(), &entry.st) != 0 && lstat(full.c_str(), &entry.st) != 0) continue;
            state->entries.push_back(std::move(entry));
        }
    }
    closedir(dir);
    if (state->entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // Sorted by folded name, with the real spelling deciding between names that differ only in
    // case, so the order does not depend on the file system.
    std::sort(state->entries.begin(), state->entries.end(), [](const FindEntry& a, const FindEntry& b) {
        return a.key != b.key ? a.key < b.key : a.name < b.name;
    });
    fill_find_data(state->entries[0], data);
    state->next = 1;
    std::lock_guard<std::mutex> lock(g_findMutex);
    // Ownership passes from the unique_ptr to the handle; from here on only FindClose deletes the
    // state.
    FindState* handle = state.release();
    g_finds.insert(handle);
    SetLastError(ERROR_SUCCESS);
    return handle;
}

BOOL FindNextFile(HANDLE find, WIN32_FIND_DATA* data) {
    std::lock_guard<std::mutex> lock(g_findMutex);
    auto* state = static_cast<FindState*>(find);
    if (g_finds.find(state) == g_finds.end()) return fail(ERROR_INVALID_HANDLE);
    if (!data) return fail(ERROR_INVALID_PARAMETER);
    if (state->next >= state->entries.size()) return fail(ERROR_NO_MORE_FILES);
    fill_find_data(state->entries[state->next++], data);
    return TRUE;
}

BOOL FindClose(HANDLE find) {
    std::lock_guard<std::mutex> lock(g_findMutex);
    auto* state = static_cast<FindState*>(find);
    // Erasing comes first and doubles as the check, so closing a handle twice fails instead of
    // deleting twice.
    if (g_finds.erase(state) == 0) return fail(ERROR_INVALID_HANDLE);
    delete state;
    return TRUE;
}

DWORD GetModuleFileName(HMODULE, wchar_t* buffer, DWORD size) {
    if (!buffer || size == 0) {
        SetLastError(buffer ? ERROR_INSUFFICIENT_BUFFER : ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::wstring path = executable_path();
    if (path.empty()) {
        buffer[0] = 0;
        SetLastError(ERROR_GEN_FAILURE);
        return 0;
    }
    return copy_cut(path, buffer, size);
}

DWORD GetTempPath(DWORD size, wchar_t* buffer) {
    const char* env = getenv("TMPDIR");
    std::wstring path = kv::utf8_to_wstring(env && *env ? env : "/tmp");
    if (path.back() != L'/') path += L'/';
    // Too small a buffer gives the size needed including the zero, success the length without it:
    // for "/tmp/" that is 6 and 5.
    if (!buffer || path.size() + 1 > size) return static_cast<DWORD>(path.size() + 1);
    wmemcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}

UINT GetTempFileName(const wchar_t* folder, const wchar_t* prefix, UINT unique, wchar_t* buffer) {
    std::string native;
    if (!buffer || !native_path(folder, native)) {
        if (!buffer) SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!is_dir(native)) {
        SetLastError(ERROR_DIRECTORY);
        return 0;
    }
    std::wstring base = kv::utf8_to_wstring(native);
    if (base.back() != L'/') base += L'/';
    if (prefix) base.append(prefix, std::min<size_t>(wcslen(prefix), 3));
    auto name_for = [&](UINT n) {
        wchar_t hex[16];
        swprintf(hex, 16, L"%X.tmp", n);
        return base + hex;
    };
    // Tried with four hex digits, the longest number, before a file is made. The function gets no
    // buffer size, so the caller must provide MAX_PATH characters.
    if (name_for(0xFFFF).size() >= MAX_PATH) {
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return 0;
    }
    // A number given by the caller only builds the name; no file is created or looked for.
    if (unique != 0) {
        const std::wstring name = name_for(unique & 0xFFFF);
        wmemcpy(buffer, name.c_str(), name.size() + 1);
        return unique & 0xFFFF;
    }
    // Clock and process number are mixed so that programs running side by side tend to start at
    // different numbers.
    const UINT start = GetTickCount() ^ static_cast<UINT>(getpid());
    for (UINT i = 0; i < 0x10000; ++i) {
        const UINT n = (start + i) & 0xFFFF;
        // 0 is skipped because as a return value it means failure.
        if (n == 0) continue;
        const std::wstring name = name_for(n);
        const std::string path = kv::wstring_to_utf8(name);
        // O_EXCL checks and creates in one step, so two programs cannot get the same name. The
        // empty file stays behind to hold it.
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            close(fd);
            wmemcpy(buffer, name.c_str(), name.size() + 1);
            SetLastError(ERROR_SUCCESS);
            return n;
        }
        // Only a name already taken leads on to the next number; another error, such as a folder
        // without write permission, would repeat for each one.
        if (errno != EEXIST) {
            fail_errno(errno, path);
            return 0;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}
