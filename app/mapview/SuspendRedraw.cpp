#include "app/mapview/SuspendRedraw.h"

#include "app/core/KestrovaApp.h"
#include "app/mapview/NDCView.h"

namespace {
CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
}  // namespace

CSuspendRedraw::CSuspendRedraw(int skipUpdate) : m_skipUpdate(skipUpdate)
{
    if (CKestrovaApp* app = App()) {
        m_saved = app->GetRedraw();
        app->SetRedraw(0);
    }
}

CSuspendRedraw::~CSuspendRedraw()
{
    CKestrovaApp* app = App();
    if (!app)
        return;
    app->SetRedraw(m_saved);
    if (m_saved && !m_skipUpdate) {
        if (NDCView* view = app->GetNDCView())
            view->UpdateDisplay(0);
    }
}
