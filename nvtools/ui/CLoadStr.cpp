#include "ui/CLoadStr.h"

#include <atomic>

#include "ui/CKVBaseApp.h"

namespace {
// Registered once at start-up and read by the user-interface thread.
std::atomic<const CLoadStr::StringTable*> g_language{nullptr};
std::atomic<const CLoadStr::StringTable*> g_english{nullptr};

bool lookUp(const CLoadStr::StringTable* table, UINT id, CString& text) {
    if (table == nullptr) {
        return false;
    }
    auto it = table->find(id);
    if (it == table->end()) {
        return false;
    }
    text = it->second;
    return true;
}
}  // namespace

void CLoadStr::SetStringTables(const StringTable* language, const StringTable* english) {
    g_language.store(language);
    g_english.store(english);
}

CLoadStr::CLoadStr(UINT id) {
    const StringTable* language = g_language.load();
    if (language == nullptr) {
        CString::operator=(L"Language resource file not loaded correctly.");
        return;
    }
    CString text;
    if (lookUp(language, id, text)) {
        CString::operator=(text);
        return;
    }
    if (KVGetApp()->IsLanguageEnglish() == 0 && lookUp(g_english.load(), id, text)) {
        CString::operator=(text);
        return;
    }
    Format(L"Resource string id : %d unknown.", static_cast<int>(id));
}
