// The program's main window: the frame of the project view that holds the
// command bars and tells the application its screen size.
#pragma once

#include "ui/CKVBaseMainFrame.h"

class CTopoToolbar1;

class CMainFrame : public CKVBaseMainFrame {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    // The first topographic tool bar; null until the bars are made.
    CTopoToolbar1* GetTopoToolbar1() const { return m_pTopoToolbar1; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    DECLARE_MESSAGE_MAP()

private:
    CTopoToolbar1* m_pTopoToolbar1 = nullptr;
};
