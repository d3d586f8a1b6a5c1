/*
 * Helpers for the bars that pick in the map. Each call looks up the application, frame, view or
 * model again, and a missing one leads to no action or an empty result instead of a failure. The
 * high-resolution helpers multiply a control's current rectangle, so a second run on the same
 * control would scale it twice. BarLayout works from design lengths instead, so its callers can
 * place controls repeatedly.
 */
#include "app/mainframe/PickBars.h"

#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/SurveyUtility.h"
#include "app/rawdata/SvPnts.h"
#include "model/CgPoint.h"
#include "app/mainframe/MainFrame.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"
#include "draw/Png.h"
#include "ui/CBtn.h"
#include "ui/CHiDpi.h"
#include "ui/ResourceImage.h"

namespace pickbars {

namespace {
CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(AfxGetMainWnd()); }

// The scaling of a high-resolution screen; null on an ordinary one.
CHiDpi* HighResolution()
{
    CKestrovaApp* app = App();
    return app && app->IsHD() == 1 ? app->GetHiDpi() : nullptr;
}

// A child window is positioned in its parent's client coordinates, while GetWindowRect gives
// screen coordinates; without the conversion the scaled position would depend on where the bar
// stands on the screen.
CRect ClientRectOf(CWnd* bar, CWnd* control)
{
    CRect r;
    control->GetWindowRect(&r);
    bar->ScreenToClient(&r);
    return r;
}
}  // namespace

void GiveBarFont(CWnd* bar, std::initializer_list<int> ids)
{
    CMainFrame* frame = Frame();
    CFont* font = frame ? frame->GetBarFont() : nullptr;
    if (!bar || !HighResolution() || !font)
        return;
    // The controls only borrow the frame's font, so it has to outlive them. FALSE asks for no
    // immediate redraw.
    for (int id : ids)
        if (CWnd* control = bar->GetDlgItem(id))
            ::SendMessage(control->m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font->GetSafeHandle()), FALSE);
}

void ScaleFromTemplate(CWnd* bar, std::initializer_list<int> ids)
{
    CHiDpi* dpi = HighResolution();
    if (!bar || !dpi)
        return;
    for (int id : ids) {
        CWnd* control = bar->GetDlgItem(id);
        if (!control)
            continue;
        const CRect r = ClientRectOf(bar, control);
        // Position and size are both scaled, which keeps the gaps between controls in proportion;
        // SWP_NOZORDER keeps the tab order.
        control->SetWindowPos(nullptr, dpi->ScaleX2(r.left), dpi->ScaleY2(r.top), dpi->ScaleX2(r.Width()),
                              dpi->ScaleY2(r.Height()), SWP_NOZORDER);
    }
}

void MakeTaller(CWnd* bar, std::initializer_list<int> ids)
{
    CHiDpi* dpi = HighResolution();
    if (!bar || !dpi)
        return;
    for (int id : ids) {
        CWnd* control = bar->GetDlgItem(id);
        if (!control)
            continue;
        const CRect r = ClientRectOf(bar, control);
        // SWP_NOMOVE makes the two zeros ignored, so the upper left corner stays and the control
        // grows downwards.
        control->SetWindowPos(nullptr, 0, 0, r.Width(), dpi->ScaleY2(r.Height()), SWP_NOZORDER | SWP_NOMOVE);
    }
}

void SetHud(const CString& text)
{
    CKestrovaApp* app = App();
    if (NDCView* view = app ? app->GetNDCView() : nullptr)
        view->SetHudMessage(text, 0);
}

void EndMapPick()
{
    SetHud(CString());
    if (CMainFrame* frame = Frame())
        frame->ResetPickMode();
}

nvgraphics::Key ResetSketch(const wchar_t* name)
{
    NDCModel* model = NDCModel::Get();
    return model ? model->ResetSketch(name) : nvgraphics::kNoKey;
}

void DeleteSketch(const wchar_t* name)
{
    if (NDCModel* model = NDCModel::Get())
        model->DeleteSketch(name);
}

// Looks the name up silently in the survey utility first, then in the document's point store. Only
// when both fail and message is 1 is the utility asked again, this time with its message on, so
// the surveyor isn't told of a missing point that the store does hold. An empty name gives null
// without any message.
CgPoint* FindJobPoint(const CString& name, int message)
{
    if (name.IsEmpty())
        return nullptr;
    CKestrovaApp* app = App();
    CSurveyUtility* util = app ? app->GetSurveyUtility() : nullptr;
    CgPoint* found = nullptr;
    if (util && util->ResolvePointRef(name, &found, 0) == 1)
        return found;
    // The survey utility answers only once it has been given a point host.
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    CSvPnts* store = doc ? doc->GetPointStore() : nullptr;
    // This overwrites whatever the failed look-up may have left in found.
    found = store ? store->FindPoint(name) : nullptr;
    if (!found && message == 1 && util)
        util->ResolvePointRef(name, &found, 1);
    return found;
}

// The client size is read once here, so a layout object has to be made after the bar was resized,
// not kept across a resize. Unlike the helpers above, it doesn't ask IsHD: lengths are scaled
// whenever the application has a CHiDpi, and otherwise pass through unchanged.
BarLayout::BarLayout(CWnd* bar) : m_bar(bar), m_dpi(nullptr), m_client(0, 0, 0, 0)
{
    CKVBaseApp* base = KVGetApp();
    m_dpi = base ? base->GetHiDpi() : nullptr;
    if (m_bar && m_bar->m_hWnd)
        m_bar->GetClientRect(&m_client);
}

int BarLayout::sx(int v) const { return m_dpi ? m_dpi->ScaleX(v) : v; }
int BarLayout::sy(int v) const { return m_dpi ? m_dpi->ScaleY(v) : v; }

void BarLayout::Place(int id, int x, int y, int cx, int cy) const
{
    // Widths worked out by subtraction can fall below zero on a narrow bar; they're cut to 0.
    if (CWnd* control = m_bar ? m_bar->GetDlgItem(id) : nullptr)
        control->SetWindowPos(nullptr, x, y, std::max(cx, 0), std::max(cy, 0), SWP_NOZORDER);
}

CSize BarLayout::SizeOf(int id) const
{
    CRect r(0, 0, 0, 0);
    if (CWnd* control = m_bar ? m_bar->GetDlgItem(id) : nullptr)
        control->GetWindowRect(&r);
    return CSize(r.Width(), r.Height());
}

void RedrawView()
{
    CKestrovaApp* app = App();
    if (NDCView* view = app ? app->GetNDCView() : nullptr)
        view->UpdateDisplay(0);
}

int FrameMode()
{
    CMainFrame* frame = Frame();
    return frame ? frame->GetUIMode() : 0;
}

CString ProjectFolder()
{
    CKestrovaApp* app = App();
    return app ? app->GetProjectPath() : CString();
}

// Can be called again for the same button: a button that already has its window isn't subclassed a
// second time. False means the control could not be attached, and nothing else was set up.
bool SetUpButton(CWnd* bar, CBtn& button, int id, int image, int size, int disabledImage)
{
    if (!button.m_hWnd && !button.SubclassDlgItem(id, bar))
        return false;
    CString caption;
    // The template's caption has to be read before Initialize, which receives it as an argument.
    button.GetWindowText(caption);
    button.Initialize(bar, id, image, caption, 0, size, 1);
    // The caption stays beside the picture: the resource library may lack it.
    button.SetWindowText(caption);
    kv::draw::PngPicture disabled;
    if (disabledImage && kv::nvui::LoadResourceImage(disabledImage, disabled)) {
        CKVBaseApp* base = KVGetApp();
        CHiDpi* dpi = base ? base->GetHiDpi() : nullptr;
        // The icon size is scaled here, while Initialize above is given the unscaled design size.
        button.SetDisabledIcon(disabled.pixels(), dpi ? dpi->ScaleX(size) : size, dpi ? dpi->ScaleY(size) : size);
    }
    return true;
}

}  // namespace pickbars
