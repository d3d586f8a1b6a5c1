/*
 * Splits and joins paths, creates temporary files and converts between wide and Windows-1252 text.
 * Results go into the caller's buffers, except the temporary name, which lives in a static one.
 * Splitting cuts each part to a fixed length; joining and converting write the full result, so the
 * output must be large enough for it.
 */
#include "ui/wce_utils.h"

#include <cwchar>
#include <string>

#include "core/codepage.h"
#include "core/files.h"

namespace {
constexpr size_t kMaxPathChars = 259;
// One character of each part is kept for the terminator: 256 - 1 = 255.
constexpr size_t kMaxPartChars = WCE_PATH_PART - 1;

bool isSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

void putPart(wchar_t* out, const std::wstring& part) {
    if (out == nullptr) {
        return;
    }
    const size_t n = part.size() < kMaxPartChars ? part.size() : kMaxPartChars;
    part.copy(out, n);
    out[n] = L'\0';
}
}  // namespace

void wce_splitPath(const wchar_t* path, wchar_t* drive, wchar_t* dir, wchar_t* fname, wchar_t* ext) {
    if (drive != nullptr) {
        drive[0] = L'\0';
    }
    std::wstring p;
    if (path != nullptr) {
        // wcsnlen stops at the limit, so nothing beyond the first 259 characters is read.
        p.assign(path, wcsnlen(path, kMaxPathChars));
    }
    size_t folderEnd = 0;  // position after the last separator
    size_t dot = std::wstring::npos;
    for (size_t i = 0; i < p.size(); ++i) {
        if (isSeparator(p[i])) {
            folderEnd = i + 1;
        } else if (p[i] == L'.') {
            dot = i;
        }
    }
    putPart(dir, p.substr(0, folderEnd));
    // A dot before folderEnd belongs to a folder: "a.b/c" has its dot at 1 and folderEnd 4, so the
    // name is "c" and the extension empty. In "a/b.tar.gz" the last dot counts, giving "b.tar" and
    // ".gz".
    if (dot != std::wstring::npos && dot >= folderEnd) {
        putPart(fname, p.substr(folderEnd, dot - folderEnd));
        putPart(ext, p.substr(dot));
    } else {
        putPart(fname, p.substr(folderEnd));
        putPart(ext, std::wstring());
    }
}

void wce_makePath(wchar_t* out, const wchar_t* drive, const wchar_t* dir, const wchar_t* fname, const wchar_t* ext) {
    if (out == nullptr) {
        return;
    }
    // Joined in a string of its own, so inputs that share memory with out are read completely
    // before it is overwritten.
    std::wstring joined;
    if (drive != nullptr && drive[0] != L'\0') {
        // Only the first character counts, so "C" and "C:" both give "C:".
        joined += drive[0];
        joined += L':';
    }
    if (dir != nullptr && dir[0] != L'\0') {
        std::wstring folder(dir);
        joined += folder;
        if (!isSeparator(folder.back())) {
            // Folders from the device use backslashes; ours use slashes.
            const bool backslashOnly = folder.find(L'\\') != std::wstring::npos && folder.find(L'/') == std::wstring::npos;
            joined += backslashOnly ? L'\\' : L'/';
        }
    }
    if (fname != nullptr) {
        joined += fname;
    }
    if (ext != nullptr) {
        // An empty extension adds no dot: "a" with "txt" gives "a.txt", "a" with "" stays "a".
        if (ext[0] != L'\0' && ext[0] != L'.') {
            joined += L'.';
        }
        joined += ext;
    }
    joined.copy(out, joined.size());
    out[joined.size()] = L'\0';
}

wchar_t* wce_tmpName() {
    static wchar_t name[MAX_PATH];
    wchar_t folder[MAX_PATH];
    const DWORD length = GetTempPath(MAX_PATH, folder);
    // GetTempPath returns 0 on failure and the size it needs when the buffer is too small.
    if (length == 0 || length >= MAX_PATH) {
        return nullptr;
    }
    // The system creates the file exclusively, so no other process can slip
    // a file (or a link) in under the name between choosing and creating it.
    if (GetTempFileName(folder, L"tmp", 0, name) == 0) {
        return nullptr;
    }
    return name;
}

wchar_t* wce_bytesToWideStr(wchar_t* dst, const char* src) {
    if (dst == nullptr || src == nullptr) {
        return dst;
    }
    size_t i = 0;
    for (; src[i] != '\0'; ++i) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed.
        dst[i] = kv::ansi_to_wide(static_cast<unsigned char>(src[i]));
    }
    dst[i] = L'\0';
    return dst;
}

char* wce_wideToByteStr(char* dst, const wchar_t* src) {
    if (dst == nullptr || src == nullptr) {
        return dst;
    }
    size_t i = 0;
    for (; src[i] != L'\0'; ++i) {
        unsigned char byte = 0;
        // Each wide character gives exactly one byte, so dst is as long as src.
        dst[i] = kv::wide_to_ansi(src[i], byte) ? static_cast<char>(byte) : '?';
    }
    dst[i] = '\0';
    return dst;
}
