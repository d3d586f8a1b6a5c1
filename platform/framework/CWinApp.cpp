#include "framework/CWinApp.h"

#include <atomic>

namespace {
// Read from any thread (worker code asks for the application's settings),
// written only while the program starts and ends.
std::atomic<CWinApp*> g_currentApp{nullptr};
}  // namespace

CWinApp::CWinApp() { g_currentApp.store(this); }

CWinApp::CWinApp(DetachedTag) {}

CWinApp::~CWinApp() {
    CWinApp* self = this;
    g_currentApp.compare_exchange_strong(self, nullptr);
}

CWinApp* AfxGetApp() { return g_currentApp.load(); }
