// Strings by number from the framework's resource modules (the resource
// library, a language library), and from tables registered in memory under a
// handle of their own where no module file is at hand (tools, tests).
#pragma once

#include <map>

#include "core/CString.h"
#include "core/wintypes.h"

namespace kv {

using StringTable = std::map<UINT, CString>;

// Replaces the table registered under the handle (a copy is kept); an empty
// table unregisters it. A null handle, or one of a loaded module, is never
// registered.
void RegisterModuleStrings(HINSTANCE module, StringTable table);
void UnregisterModuleStrings(HINSTANCE module);
// TRUE and the text when the loaded module, or else the table registered
// under the handle, has string id; FALSE otherwise (also for a null handle).
BOOL LoadModuleString(HINSTANCE module, UINT id, CString& text);

}  // namespace kv
