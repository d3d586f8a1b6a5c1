/*
 * The constructor saves the application's redraw flag and sets it to 0; the destructor writes it
 * back, then updates the map view if allowed.
 */
#include "app/mapview/SuspendRedraw.h"

#include "app/core/KestrovaApp.h"
#include "app/mapview/NDCView.h"

namespace {
CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
}  // namespace

CSuspendRedraw::CSuspendRedraw(int noUpdate) : m_noUpdate(noUpdate)
{
    if (CKestrovaApp* app = App()) {
        m_savedRedraw = app->GetRedraw();
        m_savedAutoRedraw = app->IsAutoRedraw();
        app->SetRedraw(0);
    }
}

CSuspendRedraw::~CSuspendRedraw()
{
    CKestrovaApp* app = App();
    if (!app)
        return;
    app->SetRedraw(m_savedRedraw);
    // The flag is given back first, so this update runs under the saved value, not the guard's 0.
    if (m_savedAutoRedraw == 1 && !m_noUpdate) {
        if (NDCView* view = app->GetNDCView())
            view->UpdateDisplay(1);
    }
}
