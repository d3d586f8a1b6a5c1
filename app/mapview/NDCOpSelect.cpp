#include "app/mapview/NDCOpSelect.h"

#include "app/core/KestrovaView.h"
#include "app/mapview/NDCView.h"
#include "ui/CHiDpi.h"
#include "ui/CKVBaseApp.h"

namespace {

CKestrovaView* ProjectView(NDCView* view) { return dynamic_cast<CKestrovaView*>(view->GetWindow()); }

int ScaledAperture()
{
    CKVBaseApp* app = KVGetApp();
    CHiDpi* hiDpi = app ? app->GetHiDpi() : nullptr;
    return hiDpi ? hiDpi->ScaleX(NDCOpSelectAperture::kAperture) : NDCOpSelectAperture::kAperture;
}

}  // namespace

NDCOpSelectAperture::NDCOpSelectAperture(NDCView* view, int mode, int doRepeat, int doCapture)
    : HBaseOperator(view, doRepeat, doCapture), m_mode(mode)
{
}

int NDCOpSelectAperture::OnLButtonDown(HEventInfo& event)
{
    HBaseOperator::OnLButtonDown(event);
    if (CKestrovaView* projectView = ProjectView(m_view)) {
        const CPoint tap = event.GetPoint();
        projectView->SetTapPoint(&tap);
        projectView->SetPickedObject(m_view->PickObject(tap, ScaledAperture()));
    }
    return 0;
}

int NDCOpSelectAperture::OnLButtonUp(HEventInfo& event)
{
    HBaseOperator::OnLButtonUp(event);
    return 3;
}

NDCOpSelectArea::NDCOpSelectArea(NDCView* view, int mode, int doRepeat, int doCapture)
    : HBaseOperator(view, doRepeat, doCapture), m_mode(mode)
{
}

int NDCOpSelectArea::OnLButtonDown(HEventInfo& event) { return HBaseOperator::OnLButtonDown(event); }

int NDCOpSelectArea::OnMouseMove(HEventInfo& event) { return HBaseOperator::OnMouseMove(event); }

int NDCOpSelectArea::OnLButtonUp(HEventInfo& event)
{
    if (m_down) {
        m_selection = m_view->ObjectsInRect(CRect(m_first, event.GetPoint()));
        if (CKestrovaView* projectView = ProjectView(m_view)) {
            const CPoint tap = m_first;
            projectView->SetTapPoint(&tap);
            projectView->SetPickedObject(m_selection.empty() ? nullptr : m_selection.front());
        }
    }
    return HBaseOperator::OnLButtonUp(event);
}
