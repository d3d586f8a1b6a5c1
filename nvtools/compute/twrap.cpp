#include "compute/twrap.h"

#include <cwchar>
#include <cwctype>

#include "core/tformat.h"
#include "core/wcrt.h"
#include "ui/wce_utils.h"

wchar_t* tstrcpy(wchar_t* target, const wchar_t* source) { return wcscpy(target, source); }
wchar_t* tstrcat(wchar_t* target, const wchar_t* source) { return wcscat(target, source); }
wchar_t* tstrncpy(wchar_t* target, const wchar_t* source, size_t count) { return wcsncpy(target, source, count); }
size_t tstrlen(const wchar_t* text) { return wcslen(text); }
int tstrcmp(const wchar_t* a, const wchar_t* b) { return wcscmp(a, b); }
int tstricmp(const wchar_t* a, const wchar_t* b) { return _wcsicmp(a, b); }
int tstrcmpi(const wchar_t* a, const wchar_t* b) { return _wcsicmp(a, b); }
wchar_t* tstrchr(const wchar_t* text, wchar_t ch) { return const_cast<wchar_t*>(wcschr(text, ch)); }
wchar_t* tstrrchr(const wchar_t* text, wchar_t ch) { return const_cast<wchar_t*>(wcsrchr(text, ch)); }
wchar_t* tstrstr(const wchar_t* text, const wchar_t* sub) { return const_cast<wchar_t*>(wcsstr(text, sub)); }
wchar_t* tstrpbrk(const wchar_t* text, const wchar_t* set) { return const_cast<wchar_t*>(wcspbrk(text, set)); }
size_t tstrspn(const wchar_t* text, const wchar_t* set) { return wcsspn(text, set); }
size_t tstrcspn(const wchar_t* text, const wchar_t* set) { return wcscspn(text, set); }

wchar_t* tstrtok(wchar_t* text, const wchar_t* delimiters) {
    thread_local wchar_t* position = nullptr;
    return wcstok(text, delimiters, &position);
}

wchar_t* t_strnset(wchar_t* text, wchar_t ch, size_t count) { return _wcsnset(text, ch, count); }
wchar_t* t_strupr(wchar_t* text) { return _wcsupr(text); }
wchar_t* t_strlwr(wchar_t* text) { return _wcslwr(text); }

wchar_t ttoupper(wchar_t ch) { return static_cast<wchar_t>(static_cast<uint16_t>(towupper(static_cast<wint_t>(ch)))); }
int tisdigit(wchar_t ch) { return ch >= L'0' && ch <= L'9'; }
int tisalpha(wchar_t ch) { return iswalpha(static_cast<wint_t>(ch)) != 0; }
int tisupper(wchar_t ch) { return iswupper(static_cast<wint_t>(ch)) != 0; }
int tisprint(wchar_t ch) {
    const wint_t c = static_cast<wint_t>(ch);
    return ch == L' ' || iswpunct(c) != 0 || iswalpha(c) != 0 || tisdigit(ch);
}

int tatoi(const wchar_t* text) { return static_cast<int>(_wtol(text)); }
long tatol(const wchar_t* text) { return _wtol(text); }
double tatof(const wchar_t* text) {
    double value = 0.0;
    if (text == nullptr || _stscanf(text, L"%lf", &value) != 1) {
        return 0.0;
    }
    return value;
}

FILE* tfopen(const wchar_t* path, const wchar_t* mode) { return _wfopen(path, mode); }
wchar_t* tfgets(wchar_t* buffer, int size, FILE* stream) { return kv_fgetws(buffer, size, stream); }

wchar_t* tgets(wchar_t* buffer, int size) {
    wchar_t* line = kv_fgetws(buffer, size, stdin);
    if (line != nullptr) {
        const size_t length = wcslen(line);
        if (length > 0 && line[length - 1] == L'\n') {
            line[length - 1] = L'\0';
        }
    }
    return line;
}

int tremove(const wchar_t* path) { return _wremove(path) == 0 ? 0 : 1; }
int t_chmod(const wchar_t*, int) { return 0; }

void t_splitpath(const wchar_t* path, wchar_t* drive, wchar_t* dir, wchar_t* fname, wchar_t* ext) {
    wce_splitPath(path, drive, dir, fname, ext);
}
void t_makepath(wchar_t* out, const wchar_t* drive, const wchar_t* dir, const wchar_t* fname, const wchar_t* ext) {
    wce_makePath(out, drive, dir, fname, ext);
}
wchar_t* ttmpnam() { return wce_tmpName(); }
