#include "os/registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "core/codepage.h"

// The file, UTF-8:
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Maker\Program]
//   "Name"="text"            REG_SZ (escapes \\ \" \n \r \t)
//   "Name"=expand:"text"     REG_EXPAND_SZ
//   "Name"=dword:0000001a    REG_DWORD
//   "Name"=hex:01,ff         REG_BINARY
//   @=...                    the default value
// A line that does not parse is skipped; the rest is kept.

namespace {

struct Value {
    std::wstring name;  // as first written
    DWORD type = REG_NONE;
    std::wstring text;
    std::vector<BYTE> bytes;  // REG_DWORD (4 bytes, little-endian) and REG_BINARY
};

struct Key {
    std::wstring path;                     // as first created, root included
    std::map<std::wstring, Value> values;  // by upper-case name
};

using Keys = std::map<std::wstring, Key>;  // by upper-case path

constexpr size_t kMaxFile = 16u * 1024 * 1024;
constexpr size_t kMaxValueBytes = 1024 * 1024;

struct State {
    std::mutex lock;
    std::string file;
    bool loaded = false;
    Keys keys;
    std::unordered_map<uintptr_t, std::wstring> open;  // handle -> upper-case key path
    uintptr_t next = 0x5000;
};

State& state() {
    static State* s = new State;
    return *s;
}

std::wstring upper(const std::wstring& s) {
    std::wstring u = s;
    for (wchar_t& c : u) c = static_cast<wchar_t>(std::towupper(c));
    return u;
}

const wchar_t* root_name(HKEY key) {
    switch (reinterpret_cast<uintptr_t>(key)) {
    case 0x80000000u: return L"HKEY_CLASSES_ROOT";
    case 0x80000001u: return L"HKEY_CURRENT_USER";
    case 0x80000002u: return L"HKEY_LOCAL_MACHINE";
    case 0x80000003u: return L"HKEY_USERS";
    default: return nullptr;
    }
}

std::string default_file() {
    if (const char* env = std::getenv("KV_REGISTRY"); env != nullptr && *env) return env;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg)
        return std::string(xdg) + "/kestrova/registry.txt";
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : ".") + "/.config/kestrova/registry.txt";
}

std::string quote(const std::wstring& text) {
    std::string out = "\"";
    for (char c : kv::wstring_to_utf8(text)) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out.push_back(c);
        }
    }
    return out + "\"";
}

// A quoted text at s[i]; i moves past it.
bool unquote(const std::string& s, size_t& i, std::wstring& text) {
    if (i >= s.size() || s[i] != '"') return false;
    std::string out;
    for (++i; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            ++i;
            text = kv::utf8_to_wstring(out);
            return true;
        }
        if (c == '\\') {
            if (++i >= s.size()) return false;
            switch (s[i]) {
            case 'n': c = '\n'; break;
            case 'r': c = '\r'; break;
            case 't': c = '\t'; break;
            case '\\': c = '\\'; break;
            case '"': c = '"'; break;
            default: return false;
            }
        }
        out.push_back(c);
    }
    return false;
}

bool parse_value(const std::string& line, Value& v) {
    size_t i = 0;
    if (line.compare(0, 2, "@=") == 0) {
        i = 1;
    } else if (!unquote(line, i, v.name)) {
        return false;
    }
    if (i >= line.size() || line[i] != '=') return false;
    const std::string rest = line.substr(i + 1);
    size_t j = 0;
    if (rest.compare(0, 6, "dword:") == 0) {
        const std::string hex = rest.substr(6);
        if (hex.size() != 8 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
        const auto d = static_cast<DWORD>(std::strtoul(hex.c_str(), nullptr, 16));
        v.type = REG_DWORD;
        v.bytes = {static_cast<BYTE>(d), static_cast<BYTE>(d >> 8), static_cast<BYTE>(d >> 16),
                   static_cast<BYTE>(d >> 24)};
        return true;
    }
    if (rest.compare(0, 4, "hex:") == 0) {
        v.type = REG_BINARY;
        std::string hex = rest.substr(4);
        for (size_t k = 0; k < hex.size(); k += 3) {
            if (hex.size() - k < 2 || !std::isxdigit(static_cast<unsigned char>(hex[k])) ||
                !std::isxdigit(static_cast<unsigned char>(hex[k + 1])) || (k + 2 < hex.size() && hex[k + 2] != ','))
                return false;
            v.bytes.push_back(static_cast<BYTE>(std::strtoul(hex.substr(k, 2).c_str(), nullptr, 16)));
            if (v.bytes.size() > kMaxValueBytes) return false;
        }
        return true;
    }
    v.type = REG_SZ;
    if (rest.compare(0, 7, "expand:") == 0) {
        v.type = REG_EXPAND_SZ;
        j = 7;
    }
    return unquote(rest, j, v.text) && j == rest.size();
}

Keys parse(std::istream& in) {
    Keys keys;
    Key* current = nullptr;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            current = nullptr;
            if (line.back() != ']' || line.size() < 3) continue;
            const std::wstring path = kv::utf8_to_wstring(line.substr(1, line.size() - 2));
            Key& key = keys[upper(path)];
            if (key.path.empty()) key.path = path;
            current = &key;
            continue;
        }
        Value v;
        if (current != nullptr && parse_value(line, v)) current->values[upper(v.name)] = std::move(v);
    }
    return keys;
}

std::string serialise(const Keys& keys) {
    std::ostringstream out;
    out << "; Registry of the program: keys in brackets, then their values.\n";
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        const Key& key = it->second;
        // A key without values whose child follows is implied by the child.
        auto following = std::next(it);
        if (key.values.empty() && following != keys.end() &&
            following->first.compare(0, it->first.size() + 1, it->first + L"\\") == 0)
            continue;
        out << "\n[" << kv::wstring_to_utf8(key.path) << "]\n";
        for (const auto& [unusedName, v] : key.values) {
            out << (v.name.empty() ? std::string("@") : quote(v.name)) << "=";
            if (v.type == REG_DWORD) {
                char buf[16];
                const DWORD d = v.bytes[0] | (v.bytes[1] << 8) | (v.bytes[2] << 16) | (static_cast<DWORD>(v.bytes[3]) << 24);
                std::snprintf(buf, sizeof buf, "dword:%08x", d);
                out << buf;
            } else if (v.type == REG_BINARY) {
                out << "hex:";
                for (size_t k = 0; k < v.bytes.size(); ++k) {
                    char buf[4];
                    std::snprintf(buf, sizeof buf, k ? ",%02x" : "%02x", v.bytes[k]);
                    out << buf;
                }
            } else {
                out << (v.type == REG_EXPAND_SZ ? "expand:" : "") << quote(v.text);
            }
            out << "\n";
        }
    }
    return out.str();
}

// Under the lock.
void load(State& s) {
    if (s.loaded) return;
    if (s.file.empty()) s.file = default_file();
    s.keys.clear();
    std::ifstream in(s.file, std::ios::binary);
    if (in) {
        in.seekg(0, std::ios::end);
        const auto size = in.tellg();
        in.seekg(0);
        if (size >= 0 && static_cast<size_t>(size) <= kMaxFile) s.keys = parse(in);
    }
    s.loaded = true;
}

bool write_all(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The whole registry to a temporary file beside the real one, flushed to the
// disk, then renamed over it.
bool save(const State& s) {
    const std::filesystem::path file(s.file);
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    const std::string temporary = s.file + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool written = write_all(fd, serialise(s.keys)) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written || std::rename(temporary.c_str(), s.file.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    const std::string folder = file.has_parent_path() ? file.parent_path().string() : ".";
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// The full path of key + subKey, upper-case in `id`; false for a bad handle.
bool resolve(State& s, HKEY key, LPCTSTR subKey, std::wstring& path, std::wstring& id) {
    if (const wchar_t* root = root_name(key)) {
        path = root;
    } else {
        auto it = s.open.find(reinterpret_cast<uintptr_t>(key));
        if (it == s.open.end()) return false;
        auto known = s.keys.find(it->second);
        if (known == s.keys.end()) return false;
        path = known->second.path;
    }
    if (subKey != nullptr) {
        std::wstring rest(subKey);
        // Empty components (doubled or edge backslashes) are dropped.
        std::wstring part;
        for (size_t i = 0; i <= rest.size(); ++i) {
            if (i == rest.size() || rest[i] == L'\\') {
                if (!part.empty()) path += L"\\" + part;
                part.clear();
            } else {
                part.push_back(rest[i]);
            }
        }
    }
    id = upper(path);
    return true;
}

// The key and every key above it, below the root.
void add_key(State& s, const std::wstring& path) {
    for (size_t at = path.find(L'\\'); ; at = path.find(L'\\', at + 1)) {
        const std::wstring prefix = at == std::wstring::npos ? path : path.substr(0, at);
        Key& k = s.keys[upper(prefix)];
        if (k.path.empty()) k.path = prefix;
        if (at == std::wstring::npos) break;
    }
}

HKEY new_handle(State& s, const std::wstring& id) {
    const uintptr_t value = s.next;
    s.next += 4;
    s.open.emplace(value, id);
    return reinterpret_cast<HKEY>(value);
}

Key* key_of(State& s, HKEY key) {
    std::wstring path, id;
    if (!resolve(s, key, nullptr, path, id)) return nullptr;
    auto it = s.keys.find(id);
    return it == s.keys.end() ? nullptr : &it->second;
}

}  // namespace

void kv::os::set_registry_file(const std::string& path) {
    State& s = state();
    std::lock_guard<std::mutex> lk(s.lock);
    s.file = path;
    s.loaded = false;
}

std::string kv::os::registry_file() {
    State& s = state();
    std::lock_guard<std::mutex> lk(s.lock);
    return s.file.empty() ? default_file() : s.file;
}

LONG RegCreateKeyEx(HKEY key, LPCTSTR subKey, DWORD, LPTSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES, PHKEY result,
                    LPDWORD disposition) {
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    State& s = state();
    std::lock_guard<std::mutex> lk(s.lock);
    load(s);
    std::wstring path, id;
    if (!resolve(s, key, subKey, path, id)) return ERROR_INVALID_HANDLE;
    const bool exists = s.keys.count(id) != 0;
    if (!exists) {
        const Keys before = s.keys;
        add_key(s, path);
        if (!save(s)) {
            s.keys = before;
            return ERROR_REGISTRY_IO_FAILED;
        }
    }
    if (disposition != nullptr) *disposition = exists ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    *result = new_handle(s, id);
    return ERROR_SUCCESS;
}

LONG RegOpenKeyEx(HKEY key, LPCTSTR subKey, DWORD, REGSAM, PHKEY result) {
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    State& s = state();
    std::lock_guard<std::mutex> lk(s.lock);
    load(s);
    std::wstring path, id;
    if (!resolve(s, key, subKey, path, id)) return ERROR_INVALID_HANDLE;
    // Every prefix of a key with values is a key too.
    bool found = s.keys.count(id) != 0 || (root_name(key) != nullptr && (subKey == nullptr || *subKey == 0));
    if (!found) {
        auto it = s.keys.lower_bound(id + L"\\");
        found = it != s.keys.end() && it->first.compare(0, id.size() + 1, id + L"\\") == 0;
    }
    if (!found) return ERROR_FILE_NOT_FOUND;
    add_key(s, path);
    *result = new_handle(s, id);
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
    if (root_name(key) != nullptr) return ERROR_SUCCESS;
    State& s = state();
    std::lock_guard<std::mutex> lk(s.lock);
    return s.open.erase(reinterpret_cast<uintptr_t>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegSetValueEx(HKEY key, LPCTSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
    Value v;
    v.name = name != nullptr ? name : L"";
    v.type = type;
    if (size > kMaxValueBytes || (data == nullptr && size > 0)) return ERROR_INVALID_PARAMETER;
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ: {
        const size_t chars = size / sizeof(wchar_t);
        std::wstring text(chars, L'\0');
        if (chars > 0) std::memcpy(text.data(), data, chars * sizeof(wchar_t));
        v.text = text.substr(0, text.find(L'\0'));
        break;
    }
    case REG_DWORD:
        if (size != 4) return ERROR_INVALID_PARAMETER;
        v.bytes.assign(data, data + 4);
        break;
    case REG_BINARY:
        v.bytes.assign(data, data + size);
        break;
    default:
        return ERROR_INVALID_PARAMETER;
    }
    State& s = state();
    std::lock_guard<std::mutex> lk(s.lock);
    load(s);
    Key* k = key_of(s, key);
    if (k == nullptr) return root_name(key) || s.open.count(reinterpret_cast<uintptr_t>(key)) ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_HANDLE;
    const std::wstring valueId = upper(v.name);
    std::optional<Value> previous;
    if (auto it = k->values.find(valueId); it != k->values.end()) {
        previous = it->second;
        v.name = it->second.name;  // keeps the spelling first written
    }
    k->values[valueId] = std::move(v);
    if (!save(s)) {
        if (previous)
            k->values[valueId] = std::move(*previous);
        else
            k->values.erase(valueId);
        return ERROR_REGISTRY_IO_FAILED;
    }
    return ERROR_SUCCESS;
}

LONG RegQueryValueEx(HKEY key, LPCTSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
    if (data != nullptr && size == nullptr) return ERROR_INVALID_PARAMETER;
    State& s = state();
    std::lock_guard<std::mutex> lk(s.lock);
    load(s);
    Key* k = key_of(s, key);
    if (k == nullptr) return root_name(key) || s.open.count(reinterpret_cast<uintptr_t>(key)) ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_HANDLE;
    auto it = k->values.find(upper(name != nullptr ? name : L""));
    if (it == k->values.end()) return ERROR_FILE_NOT_FOUND;
    const Value& v = it->second;
    const bool text = v.type == REG_SZ || v.type == REG_EXPAND_SZ;
    const size_t needed = text ? (v.text.size() + 1) * sizeof(wchar_t) : v.bytes.size();
    if (type != nullptr) *type = v.type;
    if (data == nullptr) {
        if (size != nullptr) *size = static_cast<DWORD>(needed);
        return ERROR_SUCCESS;
    }
    if (*size < needed) {
        *size = static_cast<DWORD>(needed);
        return ERROR_MORE_DATA;
    }
    if (text)
        std::memcpy(data, v.text.c_str(), needed);
    else if (needed > 0)
        std::memcpy(data, v.bytes.data(), needed);
    *size = static_cast<DWORD>(needed);
    return ERROR_SUCCESS;
}

LONG RegDeleteValue(HKEY key, LPCTSTR name) {
    State& s = state();
    std::lock_guard<std::mutex> lk(s.lock);
    load(s);
    Key* k = key_of(s, key);
    if (k == nullptr) return root_name(key) || s.open.count(reinterpret_cast<uintptr_t>(key)) ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_HANDLE;
    auto it = k->values.find(upper(name != nullptr ? name : L""));
    if (it == k->values.end()) return ERROR_FILE_NOT_FOUND;
    Value previous = std::move(it->second);
    const std::wstring valueId = it->first;
    k->values.erase(it);
    if (!save(s)) {
        k->values[valueId] = std::move(previous);
        return ERROR_REGISTRY_IO_FAILED;
    }
    return ERROR_SUCCESS;
}
