// The program's resource modules ("nvresources.dll" and the language
// libraries "Res*.dll", in our own packed format) loaded as data: strings by
// number, dialog templates for the framework, menus, images, bitmaps, icons,
// sounds and each module's version.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/CString.h"
#include "core/wintypes.h"
#include "framework/DialogTemplate.h"
#include "resources/ResFormat.h"

#define LOAD_LIBRARY_AS_DATAFILE 0x00000002u
#ifndef ERROR_BAD_FORMAT
#define ERROR_BAD_FORMAT 11L
#endif
#ifndef ERROR_MOD_NOT_FOUND
#define ERROR_MOD_NOT_FOUND 126L
#endif
#ifndef ERROR_RESOURCE_NAME_NOT_FOUND
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#endif

// Loads a resource module; a bare file name is looked for in the program
// folder, and letter case is ignored. Nothing of a module runs: flags are
// accepted for their shape (LOAD_LIBRARY_AS_DATAFILE). NULL with
// ERROR_MOD_NOT_FOUND when the file is missing, ERROR_BAD_FORMAT when it is
// damaged or not a module (kv::res::last_load_error() tells why).
HMODULE LoadLibraryEx(LPCTSTR path, HANDLE reserved, DWORD flags);
HMODULE LoadLibrary(LPCTSTR path);
// Texts, templates and data found in the module are invalid afterwards.
BOOL FreeLibrary(HMODULE module);
// Copies string id into buffer (bufferMax characters, room for the zero
// included; a longer text is cut) and returns the characters copied, 0 when
// the module has no such string. With bufferMax 0, buffer receives a pointer
// to the module's own read-only text instead.
int LoadString(HINSTANCE module, UINT id, LPTSTR buffer, int bufferMax);

namespace kv::res {

// Why the last LoadLibraryEx of this thread failed; empty after a success.
std::wstring last_load_error();

// Whether the handle names a loaded resource module.
bool is_module(HMODULE module);
bool find_string(HMODULE module, UINT id, CString& text);
// String id from `module`, else from `fallback` (the resource module while
// `module` is a language library; may be null or the same), else the text
// "Resource string id : %d unknown." with the number.
CString load_string(HMODULE module, HMODULE fallback, UINT id);

// In design pixels; valid until the module is freed. Loading the first module
// installs the framework's template resolver, so dialogs made from a template
// number find the templates of the module that is the resource handle.
const kv::ui::DialogTemplate* find_dialog(HMODULE module, UINT id);

struct MenuItem {
    enum Type { Item, Popup, Separator };
    Type type = Item;
    UINT flags = 0;  // MF_GRAYED, MF_CHECKED
    UINT id = 0;     // command id of an item
    std::wstring text;
    std::vector<MenuItem> children;  // of a popup
};
struct Menu {
    std::vector<MenuItem> items;
};
// Valid until the module is freed.
const Menu* find_menu(HMODULE module, UINT id);

// The bytes of an image (PNG), bitmap, icon or sound; valid until the module
// is freed. False when the module has none of that kind and id.
bool find_file(HMODULE module, Kind kind, UINT id, const BYTE*& data, size_t& size);

// The module's version ("1.0.0.1"); empty when it carries none.
CString module_version(HMODULE module);

}  // namespace kv::res
