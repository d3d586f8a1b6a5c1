#include "app/points/DlgEditPnts.h"

#include "app/core/KestrovaApp.h"
#include "app/mapview/NDCView.h"
#include "app/rawdata/TDSRaw.h"

IMPLEMENT_DYNAMIC(CDlgEditPnts, CXGDialog)

// Its layout is the points subsystem's; none is packed yet, so nothing is
// stored.
CDlgEditPnts::CDlgEditPnts(CWnd* parent) : CXGDialog(0, parent) {}

CDlgEditPnts::~CDlgEditPnts() = default;

int CDlgEditPnts::EditPoint(Pnt* pnt, int flags, const CString& title)
{
    if (!pnt)
        return 0;
    m_pnt = *pnt;
    m_nFlags = flags;
    if (!title.IsEmpty())
        SetTitle(title);
    if (DoModal() != IDOK)
        return 0;
    *pnt = m_pnt;
    return 1;
}

int CDlgEditPnts::KeyInPoints()
{
    int stored = 0;
    for (;;) {
        Pnt point;
        if (EditPoint(&point, 4, CString()) != 1)
            break;
        ++stored;
        auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
        if (CTDSRaw* raw = app ? app->GetRawFile() : nullptr)
            raw->WriteStorePoint(point);
    }
    if (stored > 0)
        if (auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp()); app && app->GetNDCView())
            app->GetNDCView()->UpdateDisplay(0);
    return stored;
}
