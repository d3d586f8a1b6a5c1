#include "compute/file_utils.h"

#include <cwchar>
#include <string>

#include "compute/twrap.h"
#include "core/tformat.h"
#include "core/wcrt.h"

int file_open(const wchar_t* path, int flags, FILE** stream) {
    if (stream != nullptr) {
        *stream = nullptr;
    }
    if (path == nullptr || path[0] == L'\0') {
        return 0;
    }
    FILE* probe = _wfopen(path, L"r");
    if ((flags & FILE_CREATE_NEW) != 0 && probe != nullptr) {
        fclose(probe);
        probe = _wfopen(path, L"wc");
        if (probe == nullptr) {
            return 0;
        }
    } else if (probe == nullptr) {
        if ((flags & FILE_MUST_EXIST) != 0) {
            return 0;
        }
        probe = _wfopen(path, L"w+c");
        if (probe == nullptr) {
            return 0;
        }
    }
    fclose(probe);
    if (stream == nullptr) {
        return 1;
    }

    std::wstring mode;
    bool plus = false;
    if ((flags & FILE_APPEND) != 0) {
        mode = L"a";
        plus = (flags & FILE_READ) != 0;
    } else if ((flags & FILE_WRITE) != 0) {
        if ((flags & FILE_CREATE_NEW) != 0) {
            mode = L"w";
        } else {
            mode = L"r";
            plus = true;
        }
    } else if ((flags & FILE_READ) != 0) {
        mode = L"r";
    } else {
        mode = L"r";
        plus = true;
    }
    if ((flags & FILE_READ) != 0 && (flags & FILE_WRITE) != 0) {
        plus = true;
    }
    if ((flags & FILE_BINARY) != 0) {
        mode += L'b';
    }
    mode += L'c';
    if (plus) {
        mode += L'+';
    }
    *stream = _wfopen(path, mode.c_str());
    return *stream != nullptr ? 1 : 0;
}

int file_exists(const wchar_t* path) { return file_open(path, FILE_MUST_EXIST, nullptr); }

int file_del(const wchar_t* path) {
    if (!file_exists(path)) {
        return 0;
    }
    return tremove(path) == 0 ? 1 : 0;
}

void fldrpt_cogoResults(const wchar_t* text, FILE* stream) {
    if (stream == nullptr) {
        return;
    }
    const std::wstring all = text != nullptr ? text : L"";
    const size_t lineFeed = all.find(L'\n');
    const std::wstring title = all.substr(0, lineFeed);
    _ftprintf(stream, L"\n-------------------------------\n");
    _ftprintf(stream, L" %s\n", title.c_str());
    _ftprintf(stream, L"-------------------------------\n");
    if (lineFeed != std::wstring::npos) {
        _ftprintf(stream, L"%s\n", all.c_str() + lineFeed + 1);
    }
}
