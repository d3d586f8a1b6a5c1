// The base of the program's tool bars: a dialog bar with the keypad keys of
// hand-helds (Enter runs the bar's command or moves on, Escape cancels), a
// layout-pending flag raised by every resize and a re-scaling hook.
#pragma once

#include "draw/GdiObjects.h"
#include "framework/CFrameWnd.h"

class Pnt;

class CXGToolbar : public CDialogBar {
    DECLARE_DYNCREATE(CXGToolbar)
public:
    CXGToolbar();
    ~CXGToolbar() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // Moves and sizes the bar's controls for the screen (CHiDpi); run when
    // the bar's dialog is initialised. The base does nothing.
    virtual void ApplyScaling();
    // The field point record the bar works on (the point being staked, the
    // position picked), or null; the map labels it as the tool's point.
    virtual const Pnt* GetFieldPoint() const { return nullptr; }

    // Enter in control sends command to the bar (IDOK unless set).
    void SetFocusCmd(CWnd* control, int command) {
        m_pFocusCtrl = control;
        m_nFocusCmd = command;
    }
    // Escape sends command to the bar (IDCANCEL unless set).
    void SetEscapeCmd(int command) { m_nEscapeCmd = command; }
    int GetEscapeCmd() const { return m_nEscapeCmd; }
    // The key handling works only once the subclass has set up its controls.
    void SetInitialized(int initialized) { m_bInitialized = initialized; }
    int GetInitialized() const { return m_bInitialized; }
    // 1: Enter moves the focus to the next control.
    void SetTab(int tab) { m_bTab = tab; }
    // Gives a control of the bar the focus as a tap would, its focus handler
    // told. A bar is hidden with the focus where it was (closed by Escape or
    // by another tool) and a field that kept it is not told again when the
    // bar opens: what it asks for (a map pick, its prompt, its caret) would
    // wait for a tap on it.
    void GiveFocus(CWnd* control);
    // 1 after a resize until the subclass has re-arranged its controls.
    int GetLayoutPending() const { return m_bLayoutPending; }
    void SetLayoutPending(int pending) { m_bLayoutPending = pending; }

protected:
    // The bar at work that takes an Enter pressed in this one: the main
    // frame's worker bar, when this bar has no Enter command of its own, the
    // keyboard is on one of its buttons (not in a field) and the worker has a
    // focus control. Null otherwise.
    CXGToolbar* EnterOwner();

    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnMove(int x, int y);
    afx_msg LRESULT OnInitDialog(WPARAM, LPARAM);

    int m_bLayoutPending = 1;
    int m_bInitialized = 0;
    int m_bTab = 1;
    CFont m_font;
    CWnd* m_pFocusCtrl = nullptr;
    int m_nFocusCmd = IDOK;
    int m_nEscapeCmd = IDCANCEL;

    DECLARE_MESSAGE_MAP()
};
