#include "compute/config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "compute/Pnt.h"
#include "core/CString.h"
#include "core/codepage.h"
#include "core/files.h"
#include "core/tformat.h"
#include "core/wcrt.h"

namespace {

constexpr wchar_t kDefaultName[] = L"NORVIX.INI";
// A line is read in pieces of at most this many characters.
constexpr int kLineChars = 1999;
constexpr wchar_t kComment = L';';
constexpr wchar_t kHeader = L'[';

struct Group {
    std::wstring name;
    // Each item is one whole "key=value" line; held by pointer so that a
    // value handed out stays where it is while other items come and go.
    std::vector<std::unique_ptr<std::wstring>> items;
};

// The line reader over the open file: `held` is a line read but not yet
// taken (the header that ended the last group loaded).
struct Reader {
    FILE* stream = nullptr;
    std::wstring line;
    bool held = false;
    std::vector<wchar_t> buffer;  // for reading lines
};

// A file being written: the new text goes to `temp`, which replaces
// `target` when the file is closed.
struct Writer {
    FILE* stream = nullptr;
    std::string temp;
    std::string target;
    bool failed = false;
};

struct State {
    std::wstring fileName;
    Reader reader;
    Writer writer;
    std::vector<std::unique_ptr<Group>> groups;
    Group* current = nullptr;
};

State& state() {
    static State s;
    return s;
}

const wchar_t* nameToUse() {
    const State& s = state();
    return s.fileName.empty() ? kDefaultName : s.fileName.c_str();
}

bool isBlankOrTab(wchar_t c) { return c == L' ' || c == L'\t'; }

// ---- Reading lines.

// The next significant line: comment cut off, line feed removed, trimmed,
// quotes of a quoted value removed. False at the end of the file.
bool readLine(Reader& r, std::wstring& out) {
    if (r.stream == nullptr) {
        return false;
    }
    // One buffer for the whole file: a fresh one per line cost more than
    // the reading.
    std::vector<wchar_t>& buffer = r.buffer;
    buffer.resize(kLineChars + 1);
    for (;;) {
        if (kv_fgetws(buffer.data(), kLineChars + 1, r.stream) == nullptr) {
            return false;
        }
        std::wstring line(buffer.data());
        const size_t comment = line.find(kComment);
        if (comment != std::wstring::npos) {
            line.erase(comment);
        }
        if (line.empty()) {
            continue;
        }
        if (line.back() == L'\n') {
            line.pop_back();
        }
        size_t first = 0;
        while (first < line.size() && isBlankOrTab(line[first])) ++first;
        size_t end = line.size();
        while (end > first && isBlankOrTab(line[end - 1])) --end;
        line = line.substr(first, end - first);
        const size_t eq = line.find(L'=');
        if (eq != std::wstring::npos && eq + 1 < line.size() - 1 && line[eq + 1] == L'"' && line.back() == L'"') {
            line.pop_back();
            line.erase(eq + 1, 1);
        }
        out = std::move(line);
        return true;
    }
}

// The held line when there is one, else the next line.
bool nextLine(Reader& r, std::wstring& out) {
    if (r.held) {
        r.held = false;
        out = r.line;
        return true;
    }
    if (!readLine(r, out)) {
        return false;
    }
    r.line = out;
    return true;
}

bool isHeader(const std::wstring& line) { return !line.empty() && line[0] == kHeader; }

std::wstring headerName(const std::wstring& line) {
    return line.size() >= 2 ? line.substr(1, line.size() - 2) : std::wstring();
}

// ---- Groups and items.

Group* findGroup(const wchar_t* name) {
    State& s = state();
    s.current = nullptr;
    if (name == nullptr) {
        return nullptr;
    }
    for (auto& g : s.groups) {
        if (_wcsicmp(g->name.c_str(), name) == 0) {
            s.current = g.get();
            break;
        }
    }
    return s.current;
}

Group* findOrCreateGroup(const wchar_t* name) {
    if (Group* g = findGroup(name)) {
        return g;
    }
    State& s = state();
    auto group = std::make_unique<Group>();
    group->name = name;
    s.groups.push_back(std::move(group));
    s.current = s.groups.back().get();
    return s.current;
}

// The first item "key=...", or null.
const std::wstring* findItem(const Group* g, const wchar_t* key) {
    if (g == nullptr || key == nullptr) {
        return nullptr;
    }
    const size_t keyLength = wcslen(key);
    for (const auto& item : g->items) {
        if (item->size() > keyLength && item->compare(0, keyLength, key) == 0 && (*item)[keyLength] == L'=') {
            return item.get();
        }
    }
    return nullptr;
}

// Within a group the last line for a key wins, at the place of the first.
void storeItem(Group* g, std::wstring text) {
    const size_t eq = text.find(L'=');
    const size_t comment = text.find(kComment);
    const bool qualifies = eq != std::wstring::npos && (comment == std::wstring::npos || comment > eq);
    if (qualifies) {
        const std::wstring key = text.substr(0, eq);
        for (auto& item : g->items) {
            if (item->size() > key.size() && item->compare(0, key.size(), key) == 0 &&
                ((*item)[key.size()] == L'=' || (*item)[key.size()] == L' ')) {
                item = std::make_unique<std::wstring>(std::move(text));
                return;
            }
        }
    }
    g->items.push_back(std::make_unique<std::wstring>(std::move(text)));
}

// Reads the group's lines up to the next header (left held) or the end.
void loadItems(Group* g) {
    Reader& r = state().reader;
    std::wstring line;
    while (nextLine(r, line)) {
        if (isHeader(line)) {
            r.held = true;
            return;
        }
        if (!line.empty()) {
            storeItem(g, std::move(line));
        }
    }
}

// Positions the reader after the first header line, from the held line on
// and then once more from the start, that contains name.
bool locateHeader(const wchar_t* name) {
    Reader& r = state().reader;
    std::wstring line;
    for (int pass = 0; pass < 2; ++pass) {
        while (nextLine(r, line)) {
            if (isHeader(line) && line.find(name) != std::wstring::npos) {
                return true;
            }
        }
        rewind(r.stream);
        clearerr(r.stream);
        r.held = false;
    }
    return false;
}

int loadGroupInto(Group* g) {
    if (g == nullptr) {
        return 0;
    }
    if (locateHeader(g->name.c_str())) {
        loadItems(g);
    }
    return 1;
}

// ---- Writing.

// Windows-1252, as the device wrote its settings; the characters
// config_setItemCharValue makes of bytes 0x80 and up become those bytes.
std::string toFileBytes(const std::wstring& text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (wchar_t c : text) {
        unsigned char b = 0;
        if (c >= 0xFF80 && c <= 0xFFFF) {
            b = static_cast<unsigned char>(c & 0xFF);
        } else if (!kv::wide_to_ansi(c, b)) {
            b = '?';
        }
        bytes += static_cast<char>(b);
    }
    return bytes;
}

bool writeText(Writer& w, const std::wstring& text) {
    const std::string bytes = toFileBytes(text);
    if (fwrite(bytes.data(), 1, bytes.size(), w.stream) != bytes.size()) {
        w.failed = true;
    }
    return !w.failed;
}

bool writeGroup(Writer& w, const Group& g) {
    bool ok = writeText(w, L"[" + g.name + L"]\n");
    for (const auto& item : g.items) {
        ok = ok && writeText(w, *item + L"\n");
    }
    return ok && writeText(w, L"\n");
}

void closeReader() {
    Reader& r = state().reader;
    if (r.stream != nullptr) {
        fclose(r.stream);
    }
    r = Reader();
}

// Finishes the new file and puts it in the old one's place; a file that
// could not be written whole is dropped and the old one stays.
void closeWriter() {
    Writer& w = state().writer;
    if (w.stream == nullptr) {
        return;
    }
    bool ok = !w.failed && fflush(w.stream) == 0 && fsync(fileno(w.stream)) == 0;
    ok = fclose(w.stream) == 0 && ok;
    if (ok && rename(w.temp.c_str(), w.target.c_str()) == 0) {
        const size_t slash = w.target.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : w.target.substr(0, slash + 1);
        const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        if (dir >= 0) {
            fsync(dir);
            close(dir);
        }
    } else {
        unlink(w.temp.c_str());
    }
    w = Writer();
}

const std::wstring* itemValueText(const wchar_t* group, const wchar_t* key, size_t& offset) {
    const std::wstring* item = findItem(findGroup(group), key);
    if (item != nullptr) {
        offset = wcslen(key) + 1;
    }
    return item;
}

}  // namespace

int config_setIniFileName(const wchar_t* name) {
    state().fileName = name != nullptr ? name : kDefaultName;
    return 1;
}

int config_openIniFile() {
    config_closeFile();
    FILE* stream = _wfopen(nameToUse(), L"r");
    if (stream == nullptr) {
        return 0;
    }
    state().reader.stream = stream;
    return 1;
}

int config_openIniFileForWrite() {
    config_closeFile();
    const wchar_t* name = nameToUse();
    std::string target = kv::resolve_path(name);
    if (target.empty()) {
        return 0;
    }
    struct stat st {};
    const bool exists = stat(target.c_str(), &st) == 0;
    if (exists && (S_ISDIR(st.st_mode) || _waccess(name, 2) != 0)) {
        return 0;  // a folder, or a read-only file, is not written
    }
    std::string temp = target + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        return 0;
    }
    if (exists) {
        fchmod(fd, st.st_mode & 07777);
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
    FILE* stream = fdopen(fd, "wb");
    if (stream == nullptr) {
        close(fd);
        unlink(temp.c_str());
        return 0;
    }
    Writer& w = state().writer;
    w.stream = stream;
    w.temp = std::move(temp);
    w.target = std::move(target);
    return 1;
}

void config_closeFile() {
    closeReader();
    closeWriter();
}

void config_freeAll() {
    config_closeFile();
    State& s = state();
    s.groups.clear();
    s.current = nullptr;
    s.fileName.clear();
}

int config_loadAllGroups() {
    Reader& r = state().reader;
    if (r.stream == nullptr) {
        return 0;
    }
    std::wstring line;
    while (nextLine(r, line)) {
        if (isHeader(line)) {
            const std::wstring name = headerName(line);
            loadItems(findOrCreateGroup(name.c_str()));
        }
    }
    return 1;
}

int config_loadGroup(const wchar_t* group) {
    if (state().reader.stream == nullptr || group == nullptr) {
        return 0;
    }
    return loadGroupInto(findOrCreateGroup(group));
}

int config_loadGroupTest(const wchar_t* group) {
    if (state().reader.stream == nullptr) {
        return 0;
    }
    return loadGroupInto(findGroup(group));
}

int config_ItemValid(const wchar_t* group, const wchar_t* key) {
    return findItem(findGroup(group), key) != nullptr ? 1 : 0;
}

const wchar_t* config_getItemValue(const wchar_t* group, const wchar_t* key) {
    size_t offset = 0;
    const std::wstring* item = itemValueText(group, key, offset);
    return item != nullptr ? item->c_str() + offset : L"";
}

int config_getItemIntValue(const wchar_t* group, const wchar_t* key) {
    return _wtoi(config_getItemValue(group, key));
}

double config_getItemDblValue(const wchar_t* group, const wchar_t* key) {
    const wchar_t* value = config_getItemValue(group, key);
    if (value[0] == L'\0') {
        return UNSET_VALUE;
    }
    double d = 0.0;
    if (_stscanf(value, L"%lf", &d) != 1) {
        return 0.0;
    }
    return d;
}

int config_getItemStrValue(wchar_t* buffer, int n, const wchar_t* group, const wchar_t* key) {
    if (buffer == nullptr || n < 0) {
        return 0;
    }
    wcsncpy(buffer, config_getItemValue(group, key), static_cast<size_t>(n));
    buffer[n] = L'\0';
    return 1;
}

const char* config_getItemCharValue(const wchar_t* group, const wchar_t* key) {
    static std::string bytes;
    bytes.clear();
    for (const wchar_t* p = config_getItemValue(group, key); *p != L'\0'; ++p) {
        // Characters read from the file as Windows-1252 narrow back to their
        // byte; every other character to its low 8 bits.
        unsigned char b = 0;
        if ((*p < 0xFF80 || *p > 0xFFFF) && kv::wide_to_ansi(*p, b)) {
            bytes += static_cast<char>(b);
        } else {
            bytes += static_cast<char>(static_cast<unsigned char>(*p & 0xFF));
        }
    }
    return bytes.c_str();
}

int config_getItemBoolValue(const wchar_t* group, const wchar_t* key) {
    const wchar_t* value = config_getItemValue(group, key);
    if (value[0] == L'\0') {
        return -1;
    }
    for (const wchar_t* word : {L"YES", L"ON", L"OK", L"TRUE"}) {
        if (_wcsicmp(value, word) == 0) {
            return 1;
        }
    }
    return wcsstr(value, L"OKAY") != nullptr ? 1 : 0;
}

void config_setItemValue(const wchar_t* group, const wchar_t* key, const wchar_t* value) {
    if (group == nullptr || key == nullptr) {
        return;
    }
    Group* g = findOrCreateGroup(group);
    std::wstring item = key;
    item += L'=';
    if (value != nullptr) {
        item += value;
    }
    storeItem(g, std::move(item));
}

void config_setItemIntValue(const wchar_t* group, const wchar_t* key, int value) {
    CString text;
    text.Format(L"%d", value);
    config_setItemValue(group, key, text);
}

void config_setItemBoolValue(const wchar_t* group, const wchar_t* key, int flag) {
    config_setItemValue(group, key, flag != 0 ? L"YES" : L"NO");
}

void config_setItemDblValue(const wchar_t* group, const wchar_t* key, double value) {
    CString text;
    text.Format(L"%.10lf", value);
    config_setItemValue(group, key, text);
}

void config_setItemCharValue(const wchar_t* group, const wchar_t* key, const char* value) {
    std::wstring text;
    if (value != nullptr) {
        for (const char* p = value; *p != '\0'; ++p) {
            // As the device widened: a signed byte to a 16-bit character.
            text += static_cast<wchar_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(static_cast<signed char>(*p))));
        }
    }
    config_setItemValue(group, key, text.c_str());
}

int config_wrtGroupToIniFile(const wchar_t* group) {
    Writer& w = state().writer;
    if (w.stream == nullptr) {
        return 0;
    }
    const Group* g = findGroup(group);
    if (g == nullptr) {
        return 0;
    }
    return writeGroup(w, *g) ? 1 : 0;
}

int config_wrtAllGroupsToIniFile() {
    Writer& w = state().writer;
    State& s = state();
    if (w.stream == nullptr || s.groups.empty()) {
        return 0;
    }
    bool ok = true;
    for (const auto& g : s.groups) {
        ok = writeGroup(w, *g) && ok;
    }
    return ok ? 1 : 0;
}
