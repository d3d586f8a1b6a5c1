#include "app/tsui/T2DialogBar.h"

#include "app/core/KestrovaApp.h"
#include "app/gnss/G2.h"
#include "app/totalstation/T2.h"

namespace {

constexpr int kModeStart = 36;
constexpr int kModeGnssRover = 29;
constexpr int kModeGnssReference = 33;

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

}  // namespace

IMPLEMENT_DYNCREATE(CT2DialogBar, CXGToolbar)

BEGIN_MESSAGE_MAP(CT2DialogBar, CXGToolbar)
ON_WM_MOVE()
ON_WM_PAINT()
ON_COMMAND(IDC_T2_SELECT_INSTRUMENT, OnSelectInstrument)
ON_COMMAND(IDC_T2_RECONNECT, OnReconnect)
ON_UPDATE_COMMAND_UI(IDC_T2_SELECT_INSTRUMENT, OnUpdateAlways)
ON_UPDATE_COMMAND_UI(IDC_T2_RECONNECT, OnUpdateAlways)
END_MESSAGE_MAP()

CT2DialogBar::CT2DialogBar() = default;

CT2DialogBar::~CT2DialogBar() = default;

BOOL CT2DialogBar::Create(CWnd* parent)
{
    if (!parent || !parent->GetSafeHwnd() || GetSafeHwnd())
        return FALSE;
    return CreateEx(0, L"STATIC", L"", WS_CHILD, CRect(0, 0, 1, 1), parent, 0);
}

void CT2DialogBar::SetMeasurementMode(int mode)
{
    if (mode < 0 || mode > 36)
        return;
    m_currentMode = mode;
    if ((mode >= 0 && mode <= 2) || (mode >= 7 && mode <= 9) || mode == 36)
        m_defaultMode = mode;
    SetLayoutPending(1);
}

void CT2DialogBar::OnMeasurementMode(int mode)
{
    if (mode < 0 || mode > 36)
        return;
    SetMeasurementMode(mode);
    m_lastRunMode = mode;
}

int CT2DialogBar::GetLayoutKind() const
{
    CKestrovaApp* app = App();
    if (!app)
        return LayoutNotConnected;
    const UINT type = app->GetInstType();
    if (type == 4 || type == 16 || type == 32) {
        G2* g2 = app->GetG2();
        return g2 && g2->IsConnected() ? LayoutGnss : LayoutNotConnected;
    }
    T2* t2 = app->GetT2();
    return t2 && t2->IsConnected() ? LayoutTotalStation : LayoutNotConnected;
}

void CT2DialogBar::OnInstrumentChanged()
{
    CKestrovaApp* app = App();
    SetLayoutPending(1);
    SetInitialized(1);
    const UINT type = app ? app->GetInstType() : 0;
    int mode = kModeStart;
    if (type == 4 || type == 32)
        mode = kModeGnssRover;
    else if (type == 16)
        mode = kModeGnssReference;
    SetMeasurementMode(mode);
    CreateButtons();
    m_layoutKind = GetLayoutKind();
}

void CT2DialogBar::OnMove(int x, int y)
{
    CXGToolbar::OnMove(x, y);
    if (GetLayoutKind() != m_layoutKind)
        OnInstrumentChanged();
    ++m_refreshCount;
    if (GetSafeHwnd())
        Invalidate(TRUE);
}
