#include "ui/CLoadStr.h"

#include "framework/CWinApp.h"
#include "ui/CKVBaseApp.h"
#include "ui/ResourceMisses.h"

namespace {
// Distinct addresses serve as the stand-in modules' handles.
char g_languageModule;
char g_englishModule;

HINSTANCE LanguageStandIn() { return reinterpret_cast<HINSTANCE>(&g_languageModule); }

// The string from the English module, made the current resource module for
// this one load only.
BOOL LoadEnglish(CKVBaseApp* app, UINT id, CString& text) {
    const HINSTANCE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(app->GetResourceHandleImage());
    const BOOL loaded = kv::LoadModuleString(AfxGetResourceHandle(), id, text);
    AfxSetResourceHandle(previous);
    return loaded;
}
}  // namespace

HINSTANCE CLoadStr::EnglishStandInModule() { return reinterpret_cast<HINSTANCE>(&g_englishModule); }

void CLoadStr::SetStringTables(const StringTable* language, const StringTable* english) {
    kv::RegisterModuleStrings(LanguageStandIn(), language != nullptr ? *language : StringTable());
    kv::RegisterModuleStrings(EnglishStandInModule(), english != nullptr ? *english : StringTable());
    AfxSetResourceHandle(language != nullptr ? LanguageStandIn() : nullptr);
}

CLoadStr::CLoadStr(UINT id) {
    CKVBaseApp* app = KVGetApp();
    if (app == nullptr || AfxGetResourceHandle() == nullptr) {
        kv::nvui::RecordMissingString(id);
        CString::operator=(L"Language resource file not loaded correctly.");
        return;
    }
    CString text;
    if (kv::LoadModuleString(AfxGetResourceHandle(), id, text) ||
        (app->IsLanguageEnglish() == 0 && LoadEnglish(app, id, text))) {
        CString::operator=(text);
        return;
    }
    kv::nvui::RecordMissingString(id);
    Format(L"Resource string id : %d unknown.", static_cast<int>(id));
}

CString CLoadStr::ForCount(UINT plural, UINT singular, long long count) {
    if (count != 1) return CLoadStr(plural);
    CString text;
    const HINSTANCE module = AfxGetResourceHandle();
    if (module != nullptr && !kv::LoadModuleString(module, singular, text) &&
        kv::LoadModuleString(module, plural, text))
        return text;
    return CLoadStr(singular);
}

CLoadStr::CLoadStr(UINT id, const CString& expected) {
    CKVBaseApp* app = KVGetApp();
    if (app == nullptr || AfxGetResourceHandle() == nullptr) {
        kv::nvui::RecordMissingString(id);
        CString::operator=(L"Corrupt Installation, missing nvresources.dll");
        return;
    }
    CString text;
    if (kv::LoadModuleString(AfxGetResourceHandle(), id, text)) {
        CString::operator=(app->IsLanguageEnglish() == 1 && text != expected ? expected : text);
        return;
    }
    if (app->IsLanguageEnglish() == 0 && LoadEnglish(app, id, text)) {
        CString::operator=(text);
        return;
    }
    if (!expected.IsEmpty()) {
        CString::operator=(expected);
        return;
    }
    kv::nvui::RecordMissingString(id);
    Format(L"Unknown resource string id : %d\n", static_cast<int>(id));
}
