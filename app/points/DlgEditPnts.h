// The store and edit point dialog: shows a field point for editing and
// stores it in the project.
#pragma once

#include "app/mainframe/XGDialog.h"
#include "compute/Pnt.h"
#include "core/CString.h"

class CDlgEditPnts : public CXGDialog {
    DECLARE_DYNAMIC(CDlgEditPnts)
public:
    explicit CDlgEditPnts(CWnd* parent = nullptr);
    ~CDlgEditPnts() override;

    // Edits pnt (a key of 0 makes a new point; flags 4 prepare one) with
    // title as the header when given. 1 when the user stored the point,
    // which GetPoint then holds.
    virtual int EditPoint(Pnt* pnt, int flags, const CString& title);
    const Pnt& GetPoint() const { return m_pnt; }
    // Keyed-in points one after another until the surveyor cancels; each
    // stored point goes to the raw-data log, then the map is redrawn.
    // The number of points stored.
    int KeyInPoints();

protected:
    Pnt m_pnt;
    int m_nFlags = 0;
};
