/*
 * Finds a text in one of two places: the resources of a loaded module, or a table kept here in a
 * map from handle to shared, read-only table. Registering swaps the whole table under the mutex,
 * and a lookup holds the mutex only while it copies the shared pointer.
 */
#include "ui/ModuleStrings.h"

#include <memory>
#include <mutex>

#include "resources/resources.h"

namespace kv {
namespace {
// Modules are registered while the program starts, possibly from a loader's
// thread; texts are read from the user-interface thread.
std::mutex g_mutex;
// A function-local static, so the map exists even when a registration runs during static
// initialisation. Callers hold g_mutex.
std::map<HINSTANCE, std::shared_ptr<const StringTable>>& Tables() {
    static std::map<HINSTANCE, std::shared_ptr<const StringTable>> tables;
    return tables;
}
}  // namespace

void RegisterModuleStrings(HINSTANCE module, StringTable table) {
    if (module == nullptr || kv::res::is_module(module)) {
        return;
    }
    auto shared = std::make_shared<const StringTable>(std::move(table));
    std::lock_guard<std::mutex> lock(g_mutex);
    if (shared->empty()) {
        Tables().erase(module);
    } else {
        Tables()[module] = std::move(shared);
    }
}

void UnregisterModuleStrings(HINSTANCE module) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Tables().erase(module);
}

BOOL LoadModuleString(HINSTANCE module, UINT id, CString& text) {
    if (module == nullptr) {
        return FALSE;
    }
    if (kv::res::is_module(module)) {
        return kv::res::find_string(module, id, text) ? TRUE : FALSE;
    }
    // The copied pointer keeps the table alive once the lock is released, even if another thread
    // replaces or unregisters it meanwhile.
    std::shared_ptr<const StringTable> table;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto it = Tables().find(module);
        if (it == Tables().end()) {
            return FALSE;
        }
        table = it->second;
    }
    auto found = table->find(id);
    if (found == table->end()) {
        return FALSE;
    }
    text = found->second;
    return TRUE;
}

}  // namespace kv
