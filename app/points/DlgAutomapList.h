// The automap code list: browse and search the project's feature codes and
// pick one.
#pragma once

#include "app/mainframe/XGDialog.h"
#include "core/CString.h"

class CDlgAutomapList : public CXGDialog {
    DECLARE_DYNAMIC(CDlgAutomapList)
public:
    explicit CDlgAutomapList(CWnd* parent = nullptr);
    ~CDlgAutomapList() override;

    // Runs the list on text (the code offered); 1 when a code was picked,
    // read with GetSelectedCode.
    virtual int Pick(CString& text);
    CString GetSelectedCode() const { return m_strSelected; }

protected:
    CString m_strSelected;
};
