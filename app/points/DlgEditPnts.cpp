#include "app/points/DlgEditPnts.h"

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
