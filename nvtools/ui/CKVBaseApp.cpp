#include "ui/CKVBaseApp.h"

CKVBaseApp::CKVBaseApp() = default;

CKVBaseApp::CKVBaseApp(DetachedTag tag) : CWinApp(tag) {}

CKVBaseApp::~CKVBaseApp() = default;

double CKVBaseApp::Util_GetScale(int) { return 1.0; }

int CKVBaseApp::Util_GetOldUnits(int) { return -1; }

CSvPnts_KVBase* CKVBaseApp::GetPointsBase() { return nullptr; }

TscStat* CKVBaseApp::GetState() { return nullptr; }

int CKVBaseApp::IsLanguageEnglish() { return 0; }

CgPoint* CKVBaseApp::LxDoc_ResolvePntRefBase(const wchar_t*) { return nullptr; }

FeatureControl* CKVBaseApp::EdFcfDoc_FindFeatNotDefault(const CString&) { return nullptr; }

CKVBaseApp* KVGetApp() {
    if (auto* app = dynamic_cast<CKVBaseApp*>(AfxGetApp())) {
        return app;
    }
    static CKVBaseApp standIn{CWinApp::DetachedTag{}};
    return &standIn;
}
