#include "app/points/DlgAutomapList.h"

IMPLEMENT_DYNAMIC(CDlgAutomapList, CXGDialog)

// Its layout is the points subsystem's; none is packed yet, so a pick ends
// without a choice.
CDlgAutomapList::CDlgAutomapList(CWnd* parent) : CXGDialog(0, parent) {}

CDlgAutomapList::~CDlgAutomapList() = default;

int CDlgAutomapList::Pick(CString& text)
{
    m_strSelected = text;
    const INT_PTR result = DoModal();
    return result == IDOK ? 1 : static_cast<int>(result);
}
