#include "app/gnss/G2Host.h"

#include "app/core/KestrovaApp.h"
#include "app/mainframe/MainFrame.h"
#include "app/tsui/T2DialogBar.h"
#include "core/timeapi.h"

namespace {

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(KVGetApp()); }

CT2DialogBar* Bar()
{
    CKestrovaApp* app = App();
    CMainFrame* frame = app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr;
    return frame ? frame->GetT2DialogBar() : nullptr;
}

}  // namespace

void G2Host::InstrumentChanged()
{
    if (CT2DialogBar* bar = Bar())
        bar->OnInstrumentChanged();
}

void G2Host::NotifyBar()
{
    CT2DialogBar* bar = Bar();
    if (bar && bar->GetSafeHwnd())
        ::PostMessage(bar->GetSafeHwnd(), 3, 0, 0);
}

// The instrument bar has no message queue of its own yet: the box is left
// unshown rather than shown from a driver thread.
void G2Host::PostMessageBox(const CString&, const CString&, int, int) {}

void G2Host::PostRegistered(Target target, const char* name)
{
    if (target != MainWindow || !name)
        return;
    CKestrovaApp* app = App();
    CWnd* frame = app ? app->m_pMainWnd : nullptr;
    if (frame && frame->GetSafeHwnd())
        ::PostMessage(frame->GetSafeHwnd(), ::RegisterWindowMessage(CString(name)), 0, 0);
}

void G2Host::PlaySound(int event)
{
    if (CKestrovaApp* app = App())
        app->playSound(event);
}

DWORD G2Host::TickCount() { return ::GetTickCount(); }

UINT G2Host::InstrumentType()
{
    CKestrovaApp* app = App();
    return app ? app->GetInstType() : 0;
}

G2Host& G2Host::System()
{
    static G2Host host;
    return host;
}
