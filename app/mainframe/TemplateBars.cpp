/*
 * Gives the template bars short calls into the application, the main frame, the map view and the
 * map model. Each call looks its target up afresh and does nothing, or returns an empty value,
 * when the target does not exist, so callers need no checks of their own. The sketch functions all
 * work on the one sketch named by kSketch, which makes it shared between the bars.
 */
#include "app/mainframe/TemplateBars.h"

#include "app/core/KestrovaApp.h"
#include "app/mainframe/MainFrame.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"
#include "draw/Png.h"
#include "ui/CBtn.h"
#include "ui/CHiDpi.h"
#include "ui/ResourceImage.h"

namespace templatebars {

namespace {
// Null when the application object is missing or of another class; Frame does the same for the
// main window.
CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(AfxGetMainWnd()); }
}  // namespace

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

// A caller can pass the result straight on to CTemplateFile::DrawMarkers, which draws nothing for
// kNoKey.
nvgraphics::Key ResetSketch()
{
    NDCModel* model = NDCModel::Get();
    return model ? model->ResetSketch(kSketch) : nvgraphics::kNoKey;
}

void DeleteSketch()
{
    if (NDCModel* model = NDCModel::Get())
        model->DeleteSketch(kSketch);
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

bool SetUpButton(CWnd* bar, CBtn& button, int id, int image, int size, int disabledImage)
{
    // A button that already has a window is not subclassed again, so the set-up can be repeated on
    // the same button, for instance with another image.
    if (!button.m_hWnd && !button.SubclassDlgItem(id, bar))
        return false;
    // Read before Initialize, which receives it as an argument, and then set again afterwards.
    CString caption;
    button.GetWindowText(caption);
    button.Initialize(bar, id, image, caption, 0, size, 1);
    // The caption stays beside the picture: the resource library may lack it.
    button.SetWindowText(caption);
    kv::draw::PngPicture disabled;
    if (disabledImage && kv::nvui::LoadResourceImage(disabledImage, disabled)) {
        CKVBaseApp* base = KVGetApp();
        CHiDpi* dpi = base ? base->GetHiDpi() : nullptr;
        // The icon's width and height are scaled separately; without a scaler, a size of 32 stays
        // 32 x 32.
        button.SetDisabledIcon(disabled.pixels(), dpi ? dpi->ScaleX(size) : size, dpi ? dpi->ScaleY(size) : size);
    }
    return true;
}

}  // namespace templatebars
