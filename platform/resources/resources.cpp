/*
 * Loads packed resource modules as data and answers lookups by handle and number. LoadLibraryEx
 * reads a file, unpacks it, converts its texts to wide strings and files the resulting Module
 * under a new handle in the registry shared by the process. Lookups go through find(), which takes
 * the registry's lock only to turn the handle into a pointer, as a Module does not change once it
 * is registered. The first successful load also hooks the framework's menu and dialog loaders, so
 * numbered templates are found here.
 */
#include "resources/resources.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <unordered_map>

#include "core/codepage.h"
#include "core/files.h"
#include "framework/menu.h"

namespace kv::res {
namespace {

// Handles and the cache share a module through pointers to const, so it can be read without a
// lock. Lookups return addresses inside these maps, which stay put because the maps are not
// altered after conversion.
struct Module {
    std::map<UINT, std::wstring> strings;
    std::map<UINT, kv::ui::DialogTemplate> dialogs;
    std::map<UINT, Menu> menus;
    std::map<std::pair<Kind, UINT>, std::vector<uint8_t>> files;
    std::wstring version;
};

// The lock guards the handle map, the next handle value and the cache of loaded files. The modules
// themselves are read outside it.
struct Registry {
    std::mutex lock;
    std::unordered_map<uintptr_t, std::shared_ptr<const Module>> modules;
    // Handle values are never reused, so a freed module's handle stays invalid.
    uintptr_t next = 0x4B560000u;
    // The last module read from each file, with the bytes it was read from:
    // a program started again in the same process (as the tests do, many
    // times) loads the same files again, and unpacking them is most of its
    // start. A file whose bytes changed is read anew.
    struct Loaded {
        std::vector<uint8_t> bytes;
        std::shared_ptr<const Module> module;
    };
    std::unordered_map<std::string, Loaded> loaded;
};

Registry& registry() {
    static Registry* r = new Registry;  // modules may be looked up during exit
    return *r;
}

// One per thread, so a failed load in one thread does not overwrite the reason another is about to
// read.
thread_local std::wstring t_loadError;

// Lookups hand out pointers into the module; the caller keeps it loaded
// while it uses them, as with the platform's own modules.
const Module* find(HMODULE h) {
    if (h == nullptr) return nullptr;
    Registry& r = registry();
    std::lock_guard<std::mutex> lk(r.lock);
    auto it = r.modules.find(reinterpret_cast<uintptr_t>(h));
    return it == r.modules.end() ? nullptr : it->second.get();
}

std::wstring wide(const std::string& s) { return kv::utf8_to_wstring(s); }

MenuItem convert(const MenuItemRes& in) {
    MenuItem out;
    // The type is carried over by its number, so both enums must list their values in the same
    // order: Item, Popup, Separator.
    out.type = static_cast<MenuItem::Type>(in.type);
    out.flags = in.flags;
    out.id = in.id;
    out.text = wide(in.text);
    for (const MenuItemRes& child : in.children) out.children.push_back(convert(child));
    return out;
}

// Takes the set apart: texts are converted one by one, but the file bytes are moved, so large
// images are not copied and the set should not be used afterwards.
std::shared_ptr<Module> convert(ResourceSet&& set) {
    auto m = std::make_shared<Module>();
    for (auto& [id, text] : set.strings) m->strings.emplace(id, wide(text));
    for (auto& [id, d] : set.dialogs) {
        kv::ui::DialogTemplate t;
        t.style = d.style;
        t.exStyle = d.exStyle;
        t.x = d.x;
        t.y = d.y;
        t.cx = d.cx;
        t.cy = d.cy;
        t.caption = wide(d.caption);
        t.fontFace = wide(d.font);
        t.pointSize = d.pointSize;
        for (const DialogItemRes& item : d.items) {
            kv::ui::DialogItem out;
            out.className = wide(item.className);
            out.id = item.id;
            out.text = wide(item.text);
            out.style = item.style;
            out.exStyle = item.exStyle;
            out.x = item.x;
            out.y = item.y;
            out.cx = item.cx;
            out.cy = item.cy;
            t.items.push_back(std::move(out));
        }
        m->dialogs.emplace(id, std::move(t));
    }
    for (auto& [id, menu] : set.menus) {
        Menu out;
        for (const MenuItemRes& item : menu.items) out.items.push_back(convert(item));
        m->menus.emplace(id, std::move(out));
    }
    m->files = std::move(set.files);
    m->version = wide(set.version);
    return m;
}

// Makes a fresh menu on each call, so changes to the result do not reach the module's template.
// Nested popups are built first, because their handle goes where an item's command id would.
HMENU build_menu(const std::vector<MenuItem>& items, bool popup) {
    HMENU m = popup ? ::CreatePopupMenu() : ::CreateMenu();
    for (const MenuItem& it : items) {
        if (it.type == MenuItem::Separator) {
            ::AppendMenu(m, MF_SEPARATOR, 0, nullptr);
        } else if (it.type == MenuItem::Popup) {
            ::AppendMenu(m, MF_POPUP | it.flags, reinterpret_cast<UINT_PTR>(build_menu(it.children, true)),
                         it.text.c_str());
        } else {
            ::AppendMenu(m, MF_STRING | it.flags, it.id, it.text.c_str());
        }
    }
    return m;
}

// Both hooks keep the function they replace and fall back to it for names that are not numbers and
// for numbers the module lacks. The old function is known only once the setter returns, so the
// lambda captures a shared holder that is filled by that same statement. call_once prevents a
// second load from chaining the hooks to themselves.
void install_resolver() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Menus by number come from the module, as dialogs do; anything else
        // goes to whatever loader was there before.
        auto previousLoader = std::make_shared<MenuLoader>();
        *previousLoader = kv::ui::set_menu_loader([previousLoader](HINSTANCE module, LPCTSTR name) -> HMENU {
            if (name != nullptr && IS_INTRESOURCE(name)) {
                if (const Menu* m = find_menu(module, static_cast<UINT>(reinterpret_cast<uintptr_t>(name))))
                    return build_menu(m->items, false);
            }
            return *previousLoader ? (*previousLoader)(module, name) : nullptr;
        });
        auto previous = std::make_shared<kv::ui::TemplateResolver>();
        *previous = kv::ui::set_template_resolver(
            [previous](HINSTANCE module, const wchar_t* name) -> const kv::ui::DialogTemplate* {
                if (name != nullptr && IS_INTRESOURCE(name)) {
                    if (const auto* t = find_dialog(module, static_cast<UINT>(reinterpret_cast<uintptr_t>(name))))
                        return t;
                }
                return *previous ? (*previous)(module, name) : nullptr;
            });
    });
}

HMODULE fail(DWORD code, const std::wstring& why) {
    t_loadError = why;
    SetLastError(code);
    return nullptr;
}

}  // namespace

std::wstring last_load_error() { return t_loadError; }

bool is_module(HMODULE module) { return find(module) != nullptr; }

bool find_string(HMODULE module, UINT id, CString& text) {
    const Module* m = find(module);
    if (m == nullptr) return false;
    auto it = m->strings.find(id);
    if (it == m->strings.end()) return false;
    text = CString(it->second.c_str());
    return true;
}

CString load_string(HMODULE module, HMODULE fallback, UINT id) {
    CString text;
    // The comparison with module avoids searching the same module twice; a null handle simply
    // finds nothing. If neither has the string, id 9999 gives "Resource string id : 9999 unknown."
    if (find_string(module, id, text) || (fallback != module && find_string(fallback, id, text))) return text;
    text.Format(L"Resource string id : %d unknown.", static_cast<int>(id));
    return text;
}

const kv::ui::DialogTemplate* find_dialog(HMODULE module, UINT id) {
    const Module* m = find(module);
    if (m == nullptr) return nullptr;
    auto it = m->dialogs.find(id);
    return it == m->dialogs.end() ? nullptr : &it->second;
}

const Menu* find_menu(HMODULE module, UINT id) {
    const Module* m = find(module);
    if (m == nullptr) return nullptr;
    auto it = m->menus.find(id);
    return it == m->menus.end() ? nullptr : &it->second;
}

// data points into the module's own bytes and is not a copy. Both outputs are left untouched when
// false is returned.
bool find_file(HMODULE module, Kind kind, UINT id, const BYTE*& data, size_t& size) {
    const Module* m = find(module);
    if (m == nullptr) return false;
    auto it = m->files.find({kind, id});
    if (it == m->files.end()) return false;
    data = it->second.data();
    size = it->second.size();
    return true;
}

CString module_version(HMODULE module) {
    const Module* m = find(module);
    return m == nullptr ? CString() : CString(m->version.c_str());
}

}  // namespace kv::res

using namespace kv::res;

HMODULE LoadLibraryEx(LPCTSTR path, HANDLE, DWORD) {
    if (path == nullptr || *path == 0) return fail(ERROR_INVALID_PARAMETER, L"no module name");
    std::wstring name(path);
    for (wchar_t& c : name)
        if (c == L'\\') c = L'/';
    // Only a name without any slash is looked for in the program folder, which is why backslashes
    // are turned first. The folder's text is joined as it is and must end with a separator.
    if (name.find(L'/') == std::wstring::npos) name = std::wstring(kv::program_folder().GetString()) + name;
    const std::string disk = kv::resolve_path(name.c_str());
    std::ifstream in(disk, std::ios::binary);
    if (!in) return fail(ERROR_MOD_NOT_FOUND, name + L": no such module");
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    // tellg gives -1 on failure, so the sign is tested before the cast, which would turn it into a
    // huge size. The limit applies before memory is reserved.
    if (length < 0 || static_cast<uint64_t>(length) > kMaxModuleSize)
        return fail(ERROR_BAD_FORMAT, name + L": not a resource module (too large or unreadable)");
    in.seekg(0);
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), length))
        return fail(ERROR_BAD_FORMAT, name + L": cannot be read");
    Registry& r = registry();
    std::shared_ptr<const Module> module;
    {
        std::lock_guard<std::mutex> lk(r.lock);
        auto it = r.loaded.find(disk);
        // The cached module is reused only if the file's whole contents are equal, so the file is
        // read on every load and just the unpacking is saved.
        if (it != r.loaded.end() && it->second.bytes == bytes) module = it->second.module;
    }
    // Unpacking runs without the lock, so other threads can go on with their lookups. Two threads
    // loading the same new file may both unpack it; the later one stays in the cache, and each
    // handle keeps a valid module.
    if (!module) {
        ResourceSet set;
        std::string error;
        if (!unpack(bytes.data(), bytes.size(), set, error))
            return fail(ERROR_BAD_FORMAT, name + L": damaged resource module: " + kv::utf8_to_wstring(error));
        module = convert(std::move(set));
        std::lock_guard<std::mutex> lk(r.lock);
        r.loaded[disk] = Registry::Loaded{std::move(bytes), module};
    }
    install_resolver();
    std::lock_guard<std::mutex> lk(r.lock);
    // Each load gets its own handle, even for a module already loaded: 0x4B560000, then
    // 0x4B560010. Every one of them has to be freed separately.
    const uintptr_t value = r.next;
    r.next += 0x10;
    r.modules.emplace(value, std::move(module));
    t_loadError.clear();
    return reinterpret_cast<HMODULE>(value);
}

HMODULE LoadLibrary(LPCTSTR path) { return LoadLibraryEx(path, nullptr, 0); }

BOOL FreeLibrary(HMODULE module) {
    Registry& r = registry();
    // Freeing drops this handle's share; the cache usually still holds the module. It is destroyed
    // here when this was the last share, for instance after a changed file took its place in the
    // cache.
    std::shared_ptr<const Module> gone;  // destroyed outside the lock
    {
        std::lock_guard<std::mutex> lk(r.lock);
        auto it = r.modules.find(reinterpret_cast<uintptr_t>(module));
        if (it == r.modules.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        gone = std::move(it->second);
        r.modules.erase(it);
    }
    return TRUE;
}

int LoadString(HINSTANCE module, UINT id, LPTSTR buffer, int bufferMax) {
    const Module* m = find(module);
    if (m == nullptr || buffer == nullptr || bufferMax < 0) {
        SetLastError(m == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto it = m->strings.find(id);
    if (it == m->strings.end()) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    const std::wstring& text = it->second;
    // In this mode buffer is really the address of a wchar_t pointer. It must be handled before
    // the subtraction below, where 0 - 1 would become a huge size.
    if (bufferMax == 0) {
        *reinterpret_cast<const wchar_t**>(buffer) = text.c_str();
        return static_cast<int>(text.size());
    }
    // One place is kept for the zero: "Hello" with bufferMax 4 copies "Hel" and returns 3, and
    // with bufferMax 1 only the zero is written and 0 returned.
    const size_t n = std::min(text.size(), static_cast<size_t>(bufferMax - 1));
    text.copy(buffer, n);
    buffer[n] = L'\0';
    return static_cast<int>(n);
}
