#include "ui/wce_utils.h"

#include <unistd.h>

#include <cstdlib>
#include <cwchar>
#include <string>

#include "core/codepage.h"

namespace {
constexpr size_t kMaxPathChars = 259;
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
    std::wstring joined;
    if (drive != nullptr && drive[0] != L'\0') {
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
        if (ext[0] != L'\0' && ext[0] != L'.') {
            joined += L'.';
        }
        joined += ext;
    }
    joined.copy(out, joined.size());
    out[joined.size()] = L'\0';
}

wchar_t* wce_tmpName() {
    static std::wstring name;
    const char* folder = std::getenv("TMPDIR");
    std::string pattern = (folder != nullptr && folder[0] != '\0') ? folder : "/tmp";
    if (pattern.back() != '/') {
        pattern += '/';
    }
    pattern += "tmpXXXXXX";
    // mkstemp creates the file exclusively, so no other process can slip a
    // file (or a link) in under the name between choosing and creating it.
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
        return nullptr;
    }
    close(fd);
    name = kv::utf8_to_wstring(pattern);
    return name.data();
}
