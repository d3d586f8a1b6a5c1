#include "app/mainframe/ViewControlDlg.h"

#include <algorithm>

#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaView.h"
#include "app/mainframe/MainFrame.h"
#include "app/mapview/BackGndMgrDlg.h"
#include "app/mapview/NDCView.h"
#include "app/roads/SurfaceMgrDlg.h"
#include "draw/Png.h"
#include "framework/CDC.h"
#include "framework/menu.h"
#include "ui/CHiDpi.h"
#include "ui/CLoadStr.h"
#include "ui/CMenuOD.h"
#include "ui/ResourceImage.h"

IMPLEMENT_DYNCREATE(CViewControlDlg, CXGToolbar)

namespace {

constexpr int kImageSize = 32;
constexpr int kImagePageFirst = 2653;
constexpr int kImagePageSecond = 516;
constexpr int kImageObservationOff = 424;
constexpr int kImageObservationOn = 3116;
constexpr int kImageObservationDisabled = 3217;
constexpr int kImageHelpDisabled = 3220;
constexpr int kMaxButtonWidth = 60;
constexpr UINT IDS_HELP_VIEW = 26275;
constexpr UINT IDS_HELP_INSTRUMENT = 26276;
constexpr UINT IDS_HELP_MODE = 26277;
constexpr UINT IDS_HELP_CLOSE = 26278;
// The settings dialog's page of the map.
constexpr int kSettingsMapPage = 3;

// The thirteen buttons: id, image, text, check button, page (-1 both), place.
struct ButtonSpec {
    UINT id;
    int image;
    UINT text;
    int check;
    int page;
    int place;
};
constexpr ButtonSpec kButtons[CViewControlDlg::kButtonCount] = {
    {ID_VIEW_PAGE, kImagePageFirst, 26269, 0, -1, 0},
    {ID_VIEW_OBSERVATION, kImageObservationOff, 26283, 0, 0, 1},
    {ID_VIEW_FIT, 690, 26252, 0, 0, 2},
    {ID_VIEW_ZOOM, 683, 26253, 1, 0, 3},
    {ID_VIEW_ZOOM_WINDOW, 689, 26254, 1, 0, 4},
    {ID_VIEW_PAN, 402, 26255, 1, 0, 5},
    {ID_VIEW_PREVIOUS, 2799, 26270, 0, 0, 6},
    {ID_VIEW_COLOURS, 692, 26256, 1, 1, 1},
    {ID_VIEW_3D, 716, 26258, 1, 1, 2},
    {ID_VIEW_BACKGROUNDS, 3034, 26273, 0, 1, 3},
    {ID_VIEW_SURFACES, 3035, 26274, 0, 1, 4},
    {ID_VIEW_SETTINGS, 3033, 26271, 0, 1, 5},
    {ID_VIEW_HELP, 592, 26272, 0, 1, 6},
};

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(AfxGetMainWnd()); }

void SetDisabledImage(CBtn& button, int imageId)
{
    kv::draw::PngPicture picture;
    if (!kv::nvui::LoadResourceImage(imageId, picture))
        return;
    CHiDpi* dpi = KVGetApp()->GetHiDpi();
    button.SetDisabledIcon(picture.pixels(), dpi ? dpi->ScaleX(kImageSize) : kImageSize,
                           dpi ? dpi->ScaleY(kImageSize) : kImageSize);
}

}  // namespace

BEGIN_MESSAGE_MAP(CViewControlDlg, CXGToolbar)
ON_WM_PAINT()
ON_COMMAND(ID_VIEW_FIT, OnFitView)
ON_COMMAND(ID_VIEW_ZOOM, OnZoomMode)
ON_COMMAND(ID_VIEW_ZOOM_WINDOW, OnZoomWindowMode)
ON_COMMAND(ID_VIEW_PAN, OnPanMode)
ON_COMMAND(ID_VIEW_PREVIOUS, OnPreviousView)
ON_COMMAND(ID_VIEW_3D, On3DCtrlBar)
ON_COMMAND(ID_VIEW_COLOURS, OnToggleColours)
ON_COMMAND(ID_VIEW_PAGE, OnPage)
ON_COMMAND(ID_VIEW_SETTINGS, OnSettings)
ON_COMMAND(ID_VIEW_HELP, OnHelp)
ON_COMMAND(ID_VIEW_BACKGROUNDS, OnBackgrounds)
ON_COMMAND(ID_VIEW_SURFACES, OnSurfaces)
ON_COMMAND(ID_VIEW_OBSERVATION, OnObservation)
ON_UPDATE_COMMAND_UI(ID_VIEW_COLOURS, OnUpdateColours)
ON_UPDATE_COMMAND_UI(ID_VIEW_3D, On3DUpdate)
ON_UPDATE_COMMAND_UI(ID_VIEW_ZOOM, OnUpdateNavigation)
ON_UPDATE_COMMAND_UI(ID_VIEW_ZOOM_WINDOW, OnUpdateNavigation)
ON_UPDATE_COMMAND_UI(ID_VIEW_PAN, OnUpdateNavigation)
ON_UPDATE_COMMAND_UI(ID_VIEW_FIT, OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(ID_VIEW_PREVIOUS, OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(ID_VIEW_PAGE, OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(ID_VIEW_SETTINGS, OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(ID_VIEW_BACKGROUNDS, OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(ID_VIEW_SURFACES, OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(ID_VIEW_HELP, OnUpdateHelp)
ON_UPDATE_COMMAND_UI(ID_VIEW_OBSERVATION, OnUpdateObservation)
END_MESSAGE_MAP()

CViewControlDlg::CViewControlDlg() = default;

CViewControlDlg::~CViewControlDlg() = default;

CBtn* CViewControlDlg::Button(UINT id)
{
    for (int i = 0; i < kButtonCount; ++i)
        if (kButtons[i].id == id)
            return m_buttons[i].m_hWnd ? &m_buttons[i] : nullptr;
    return nullptr;
}

void CViewControlDlg::CreateButtons()
{
    if (m_built || !m_hWnd)
        return;
    for (int i = 0; i < kButtonCount; ++i) {
        const ButtonSpec& spec = kButtons[i];
        CBtn& button = m_buttons[i];
        if (!button.SubclassDlgItem(spec.id, this))
            continue;
        const CString text(CLoadStr(spec.text));
        button.Initialize(this, spec.id, spec.image, text, spec.check, kImageSize, 1);
        button.SetWindowText(text);
        button.SetAlign(CCeButtonST::ST_ALIGN_VERT, FALSE);
        if (spec.id == ID_VIEW_HELP)
            SetDisabledImage(button, kImageHelpDisabled);
        else if (spec.id == ID_VIEW_OBSERVATION)
            SetDisabledImage(button, kImageObservationDisabled);
    }
    m_built = 1;
    SetInitialized(1);
    ShowPage();
}

void CViewControlDlg::ShowPage()
{
    if (!m_built)
        return;
    if (CBtn* page = Button(ID_VIEW_PAGE))
        page->SetIcon(m_page == 0 ? kImagePageFirst : kImagePageSecond, CSize(kImageSize, kImageSize));
    for (int i = 0; i < kButtonCount; ++i)
        if (kButtons[i].page >= 0 && m_buttons[i].m_hWnd)
            m_buttons[i].ShowWindow(kButtons[i].page == m_page ? SW_SHOW : SW_HIDE);
    // The mode buttons show the mode at once, not only at the next idle
    // update.
    const struct {
        UINT id;
        int mode;
    } modes[] = {{ID_VIEW_ZOOM, NavZoom}, {ID_VIEW_ZOOM_WINDOW, NavZoomWindow}, {ID_VIEW_PAN, NavPan}};
    for (const auto& m : modes)
        if (CBtn* button = Button(m.id))
            button->SetCheck(m_navigationMode == m.mode ? 1 : 0);
}

void CViewControlDlg::OnPage()
{
    m_page = m_page == 0 ? 1 : 0;
    ShowPage();
}

void CViewControlDlg::Layout()
{
    CRect client;
    GetClientRect(&client);
    CKestrovaApp* app = App();
    CHiDpi* dpi = app ? app->GetHiDpi() : nullptr;
    const int widest = dpi ? dpi->ScaleX(kMaxButtonWidth) : kMaxButtonWidth;
    const int width = std::min(client.Width() / 7 - 1, widest);
    int x[7];
    x[0] = 1;
    for (int place = 1; place < 7; ++place)
        x[place] = x[place - 1] + width + 1;
    for (int i = 0; i < kButtonCount; ++i) {
        if (!m_buttons[i].m_hWnd)
            continue;
        const int place = kButtons[i].place;
        // The last place takes what is left of the bar.
        const int w = place == 6 ? client.right - 1 - x[place] : width;
        m_buttons[i].MoveWindow(x[place], 0, w, client.Height(), TRUE);
    }
    Invalidate(FALSE);
}

void CViewControlDlg::OnPaint()
{
    CPaintDC dc(this);
    if (!GetLayoutPending() || !m_built || !Button(ID_VIEW_OBSERVATION))
        return;
    Layout();
    SetLayoutPending(0);
}

// ---------------------------------------------------------------- navigation

CKestrovaView* CViewControlDlg::ProjectView()
{
    CMainFrame* frame = Frame();
    return frame ? dynamic_cast<CKestrovaView*>(frame->GetMapView()) : nullptr;
}

void CViewControlDlg::ToggleMode(int mode)
{
    CKestrovaView* view = ProjectView();
    const bool leaving = m_navigationMode == mode;
    m_navigationMode = leaving ? NavNone : mode;
    if (view) {
        const int on = leaving ? 0 : 1;
        switch (mode) {
        case NavZoom:
            view->SetMagnifyMode(on);
            break;
        case NavZoomWindow:
            view->SetBoxMode(on);
            break;
        case NavPan:
            view->SetPanMode(on);
            break;
        default:
            break;
        }
        // Leaving a mode in 3D returns to orbiting rather than to picking.
        if (leaving && m_orbit == 1)
            view->SetOrbitMode(1);
    }
    ShowPage();
}

void CViewControlDlg::OnZoomMode() { ToggleMode(NavZoom); }

void CViewControlDlg::OnZoomWindowMode() { ToggleMode(NavZoomWindow); }

void CViewControlDlg::OnPanMode() { ToggleMode(NavPan); }

void CViewControlDlg::OnPreviousView()
{
    if (CKestrovaView* view = ProjectView())
        view->SaveRestoreCamera(0);
}

void CViewControlDlg::OnFitView()
{
    if (CKestrovaView* view = ProjectView())
        view->FitToExtents();
    m_navigationMode = NavNone;
    m_orbit = 0;
    ShowPage();
}

bool CViewControlDlg::NavigateKey(NDCView& map, UINT key) const
{
    const int sign = key == VK_LEFT || key == VK_DOWN ? 1 : -1;
    const bool horizontal = key == VK_LEFT || key == VK_RIGHT;
    if (key != VK_LEFT && key != VK_RIGHT && key != VK_UP && key != VK_DOWN)
        return false;
    switch (m_navigationMode) {
    case NavZoom:
        if (horizontal)
            map.PanSteps(sign, 0);
        else
            map.ZoomStep(key == VK_UP ? 1 : -1);
        return true;
    case NavPan:
        if (horizontal)
            map.PanSteps(sign, 0);
        else
            map.PanSteps(0, sign);
        return true;
    case NavOrbit:
        if (horizontal)
            map.OrbitSteps(sign, 0);
        else
            map.OrbitSteps(0, sign);
        return true;
    default:
        return false;
    }
}

BOOL CViewControlDlg::PreTranslateMessage(MSG* pMsg)
{
    if (m_built && m_navigationMode != NavNone && pMsg && pMsg->message == WM_KEYDOWN) {
        const UINT key = static_cast<UINT>(pMsg->wParam);
        if (key == VK_ESCAPE) {
            if (m_navigationMode == NavZoom || m_navigationMode == NavZoomWindow || m_navigationMode == NavPan)
                ToggleMode(m_navigationMode);
        } else if (CKestrovaApp* app = App(); app && app->GetNDCView()) {
            NavigateKey(*app->GetNDCView(), key);
        }
        // Every key of an active mode is the bar's.
        pMsg->message = WM_NULL;
        return TRUE;
    }
    return CXGToolbar::PreTranslateMessage(pMsg);
}

// ---------------------------------------------------------------- colours and tools

void CViewControlDlg::SetMapColors(int normal)
{
    normal = normal ? 1 : 0;
    if (normal == m_mapColors)
        return;
    m_mapColors = normal;
    if (CKestrovaApp* app = App(); app && app->GetNDCView())
        app->GetNDCView()->ShowModelColours(normal, 1);
}

void CViewControlDlg::OnToggleColours()
{
    SetMapColors(m_mapColors ? 0 : 1);
    if (CKestrovaApp* app = App(); app && app->GetNDCView())
        app->GetNDCView()->UpdateDisplay(0);
}

void CViewControlDlg::On3DCtrlBar()
{
    if (CMainFrame* frame = Frame())
        frame->Show3DCtrlBar(frame->GetUIMode() == 13 ? 0 : 1);
}

void CViewControlDlg::OnSettings()
{
    CKestrovaApp* app = App();
    if (!app)
        return;
    app->GetMenuApp()->SetSkipReturn(1);
    app->ShowSettingsDlg(kSettingsMapPage);
}

void CViewControlDlg::OnBackgrounds()
{
    CKestrovaApp* app = App();
    if (!app)
        return;
    app->GetMenuApp()->SetSkipReturn(1);
    if (CBackGndMgrDlg* manager = app->GetBackGndMgrDlg())
        manager->ShowModeless(1);
}

void CViewControlDlg::OnSurfaces()
{
    CKestrovaApp* app = App();
    if (!app)
        return;
    app->GetMenuApp()->SetSkipReturn(1);
    if (CSurfaceMgrDlg* manager = app->GetSurfaceMgrDlg()) {
        manager->ShowModeless(1);
        manager->RefreshSurfaceList();
    }
}

void CViewControlDlg::OnObservation()
{
    if (CMainFrame* frame = Frame())
        frame->ShowObservationToolbar(frame->IsObservationToolbarShown() ? 0 : 1);
}

// ---------------------------------------------------------------- help

std::vector<CViewControlDlg::HelpEntry> CViewControlDlg::HelpEntries() const
{
    std::vector<HelpEntry> entries;
    CMainFrame* frame = Frame();
    CKestrovaApp* app = App();
    if (!frame)
        return entries;
    if (frame->GetHelpPage(0, nullptr))
        entries.push_back({1, 0});
    CDialogBar* instrument = frame->GetBar(CMainFrame::BarInstrument);
    if (instrument && instrument->IsVisible() && app) {
        const UINT type = app->GetInstType();
        int page = -1;
        if (type == 2 || type == 3 || type == 256)
            page = 1;
        else if (type == 4 || type == 16 || type == 32)
            page = 2;
        if (page >= 0 && frame->GetHelpPage(page, nullptr))
            entries.push_back({2, page});
    }
    if (frame->GetHelpPage(frame->GetUIMode(), nullptr))
        entries.push_back({3, frame->GetUIMode()});
    return entries;
}

void CViewControlDlg::OnHelp()
{
    CMainFrame* frame = Frame();
    CBtn* button = Button(ID_VIEW_HELP);
    if (!frame || !button)
        return;
    const std::vector<HelpEntry> entries = HelpEntries();
    CMenuOD menu;
    if (!menu.CreatePopupMenu())
        return;
    const UINT texts[] = {0, IDS_HELP_VIEW, IDS_HELP_INSTRUMENT, IDS_HELP_MODE};
    for (const HelpEntry& e : entries)
        menu.AppendMenu(MF_STRING, static_cast<UINT_PTR>(e.entry), CString(CLoadStr(texts[e.entry])));
    menu.AppendMenu(MF_SEPARATOR, 0, nullptr);
    menu.AppendMenu(MF_STRING, 0, CString(CLoadStr(IDS_HELP_CLOSE)));
    menu.SetupOwnerDraw();
    CRect r;
    button->GetWindowRect(&r);
    const UINT chosen = static_cast<UINT>(
        menu.TrackPopupMenu(TPM_RIGHTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, r.right, r.bottom, this));
    for (const HelpEntry& e : entries)
        if (static_cast<UINT>(e.entry) == chosen)
            frame->ShowHelp(e.page);
}

// ---------------------------------------------------------------- states

void CViewControlDlg::OnUpdateEnabled(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void CViewControlDlg::OnUpdateColours(CCmdUI* pCmdUI)
{
    if (!m_built)
        return;
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(m_mapColors == 0 ? 1 : 0);
}

void CViewControlDlg::On3DUpdate(CCmdUI* pCmdUI)
{
    if (!m_built)
        return;
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(m_orbit == 1 ? 1 : 0);
}

void CViewControlDlg::OnUpdateNavigation(CCmdUI* pCmdUI)
{
    if (!m_built)
        return;
    pCmdUI->Enable(TRUE);
    const int mode = pCmdUI->m_nID == ID_VIEW_ZOOM ? NavZoom : pCmdUI->m_nID == ID_VIEW_ZOOM_WINDOW ? NavZoomWindow
                                                                                                    : NavPan;
    pCmdUI->SetCheck(m_navigationMode == mode ? 1 : 0);
}

void CViewControlDlg::OnUpdateHelp(CCmdUI* pCmdUI) { pCmdUI->Enable(HelpEntries().empty() ? FALSE : TRUE); }

void CViewControlDlg::OnUpdateObservation(CCmdUI* pCmdUI)
{
    CKestrovaApp* app = App();
    CMainFrame* frame = Frame();
    const UINT type = app ? app->GetInstType() : 0;
    const bool unavailable = type == 64 || type == 1;
    pCmdUI->Enable(unavailable ? FALSE : TRUE);
    if (unavailable && frame && frame->IsObservationToolbarShown())
        frame->ShowObservationToolbar(0);
    const int shown = frame && frame->IsObservationToolbarShown() ? 1 : 0;
    if (shown != m_observationImage) {
        m_observationImage = shown;
        if (CBtn* button = Button(ID_VIEW_OBSERVATION)) {
            button->SetIcon(shown ? kImageObservationOn : kImageObservationOff, CSize(kImageSize, kImageSize));
            button->Invalidate(FALSE);
        }
    }
}
