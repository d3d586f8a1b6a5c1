#include "ui/CKVBaseMainFrame.h"

IMPLEMENT_DYNCREATE(CKVBaseMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CKVBaseMainFrame, CFrameWnd)
END_MESSAGE_MAP()

CKVBaseMainFrame::CKVBaseMainFrame() = default;

CKVBaseMainFrame::~CKVBaseMainFrame() = default;

int CKVBaseMainFrame::GetUIMode() { return 0; }

CDialogBar* CKVBaseMainFrame::GetWorkerToolbar() { return nullptr; }

CInverseToolbar* CKVBaseMainFrame::ActivateInverseTool(int, CgPoint*, CEditEx*, UINT) { return nullptr; }

CSelectPointToolbar* CKVBaseMainFrame::ActivateSelectPointTool(int, const wchar_t*, const wchar_t*,
                                                               SelectPointCallback, int, CEditEx*) {
    return nullptr;
}

void CKVBaseMainFrame::SetUIMode(int) {}

void CKVBaseMainFrame::SetCmdMenu() {}

CgPoint* CKVBaseMainFrame::DBFBrowseSelect() { return nullptr; }

void CKVBaseMainFrame::CurrentModelessDlg_Set(CWnd*) {}

void CKVBaseMainFrame::CurrentModelessDlg_Clear(CWnd*) {}
