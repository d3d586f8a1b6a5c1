// The main-frame base through which the tools library asks the program's
// main window for its modes, bars and map tools; the program's frame derives
// from it and overrides the hooks it supports.
#pragma once

#include "framework/CFrameWnd.h"

class CEditEx;
class CgPoint;
class CgPointKV;
class CInverseToolbar;
class CSelectPointToolbar;

// Told of the point picked in the select-point tool.
typedef void (*SelectPointCallback)(int result, CgPointKV* point);

class CKVBaseMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CKVBaseMainFrame)
public:
    CKVBaseMainFrame();
    ~CKVBaseMainFrame() override;

    // Hooks, in the order the program's overrides follow.
    virtual int GetUIMode();
    // The bar of the tool that is working now; null when none.
    virtual CDialogBar* GetWorkerToolbar();
    // Opens the inverse tool for target and returns at once; its result goes
    // back through CEditEx::ModeReturn.
    virtual CInverseToolbar* ActivateInverseTool(int show, CgPoint* from, CEditEx* target, UINT mode);
    // Opens the select-point tool and returns at once.
    virtual CSelectPointToolbar* ActivateSelectPointTool(int show, const wchar_t* title, const wchar_t* seed,
                                                         SelectPointCallback callback, int databaseOnly,
                                                         CEditEx* target);
    virtual void SetUIMode(int mode);
    // Shows the bars of the current mode.
    virtual void SetCmdMenu();
    // The point picked from the point table; null when none.
    virtual CgPoint* DBFBrowseSelect();
    virtual void CurrentModelessDlg_Set(CWnd* dlg);
    virtual void CurrentModelessDlg_Clear(CWnd* dlg);

protected:
    DECLARE_MESSAGE_MAP()
};
