// The main window of a document: a frame holding the view and the control
// bars docked to its edges, laying them out in creation order and showing or
// hiding them at idle time.
#pragma once

#include <vector>

#include "core/msgbox.h"
#include "framework/CDialog.h"

class CDocument;
class CDocTemplate;
class CView;
class CFrameWnd;

// Control-bar styles: the edge a bar docks to.
#define CBRS_ALIGN_LEFT 0x1000L
#define CBRS_ALIGN_TOP 0x2000L
#define CBRS_ALIGN_RIGHT 0x4000L
#define CBRS_ALIGN_BOTTOM 0x8000L
#define CBRS_ALIGN_ANY 0xF000L
#define CBRS_BORDER_LEFT 0x0100L
#define CBRS_BORDER_TOP 0x0200L
#define CBRS_BORDER_RIGHT 0x0400L
#define CBRS_BORDER_BOTTOM 0x0800L
#define CBRS_BORDER_ANY 0x0F00L
#define CBRS_TOOLTIPS 0x0010L
#define CBRS_FLYBY 0x0020L
#define CBRS_FLOAT_MULTI 0x0040L
#define CBRS_SIZE_FIXED 0x0004L
#define CBRS_SIZE_DYNAMIC 0x0008L
#define CBRS_NOALIGN 0x00000000L
#define CBRS_LEFT (CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT)
#define CBRS_TOP (CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM)
#define CBRS_RIGHT (CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT)
#define CBRS_BOTTOM (CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP)

// Frame styles.
#define FWS_ADDTOTITLE 0x00008000L

// Child ids the frame lays out.
#define AFX_IDW_PANE_FIRST 0xE900
#define AFX_IDW_CONTROLBAR_FIRST 0xE800

// Sent to a frame's descendants once its document is ready.
#define WM_INITIALUPDATE 0x0364

// What a frame needs to make its view.
struct CCreateContext {
    CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

// A bar docked to one edge of its frame.
class CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)
public:
    CControlBar();
    ~CControlBar() override;

    // The docking edge: one of the CBRS_ALIGN_ bits.
    DWORD GetBarStyle() const { return m_dwStyle; }
    void SetBarStyle(DWORD dwStyle) { m_dwStyle = dwStyle; }
    void EnableDocking(DWORD dwDockStyle) { m_dwDockStyle = dwDockStyle; }
    // The size the bar takes across its edge, in pixels.
    virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz);
    // Shown or hidden at the frame's next idle layout.
    void DelayShow(BOOL bShow);
    BOOL IsVisible() const;
    CFrameWnd* GetDockingFrame() const { return m_pDockSite; }
    // Updates the states of the bar's controls from the target's update
    // handlers; with bDisableIfNoHndler a button with no handler is disabled.
    virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler);

    DWORD m_dwStyle = 0;
    DWORD m_dwDockStyle = 0;
    CFrameWnd* m_pDockSite = nullptr;
    CSize m_sizeDefault;
    // -1 nothing pending, 0 hide, 1 show.
    int m_nPendingShow = -1;

protected:
    void PostNcDestroy() override;
    friend class CFrameWnd;
};

// A bar made from a dialog template, its controls sending their commands to
// the frame.
class CDialogBar : public CControlBar {
    DECLARE_DYNAMIC(CDialogBar)
public:
    CDialogBar();
    ~CDialogBar() override;
    // nStyle: CBRS_ edge and border bits (WS_VISIBLE to show at once); nID the
    // bar's child id. FALSE when the template is missing.
    virtual BOOL Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID);
    virtual BOOL Create(CWnd* pParentWnd, LPCTSTR lpszTemplateName, UINT nStyle, UINT nID);
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    // Commands and notifications of the bar's controls that the bar's own
    // map does not handle go on to its frame.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd();
    ~CFrameWnd() override;

    // rect in screen pixels (rectDefault: the whole screen).
    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                        const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCTSTR lpszMenuName = nullptr,
                        DWORD dwExStyle = 0, CCreateContext* pContext = nullptr);
    // The frame of a document template: titled with the application's name.
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
    static const CRect rectDefault;

    CView* GetActiveView() const { return m_pViewActive; }
    void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
    virtual CDocument* GetActiveDocument();
    CWnd* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);
    void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
    virtual void ActivateFrame(int nCmdShow = -1);

    // Bars: docked in creation order, the first outermost at its edge.
    void EnableDocking(DWORD dwDockStyle) { m_dwDockStyle = dwDockStyle; }
    void DockControlBar(CControlBar* pBar, UINT nDockBarID = 0, LPCRECT lpRect = nullptr);
    // bDelay: applied at the next idle layout (one layout for many changes).
    void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);
    CControlBar* GetControlBar(UINT nID);
    virtual void RecalcLayout(BOOL bNotify = TRUE);
    void DelayRecalcLayout(BOOL bNotify = TRUE);
    // Applies delayed shows and layouts, then updates the bars' commands.
    virtual void OnIdleUpdateCmdUI();
    // The area left for the view after the bars, in client pixels.
    CRect GetViewArea() const { return m_rectView; }
    // Bars join their frame when created; the list keeps creation order.
    void AddControlBar(CControlBar* pBar);
    void RemoveControlBar(CControlBar* pBar);

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // A message box asked for while this is the application's main window,
    // shown in the program's own manner: the button chosen, or 0 to leave it
    // to the framework's box (kv::ui::ScreenMessageBox).
    virtual int ShowMessageBox(const kv::msgbox::Request&) { return 0; }
    BOOL m_bAutoMenuEnable = TRUE;

protected:
    virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
    void PostNcDestroy() override;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    LRESULT OnSetMessageString(WPARAM, LPARAM);

    CView* m_pViewActive = nullptr;
    std::vector<CControlBar*> m_listControlBars;
    DWORD m_dwDockStyle = 0;
    bool m_bLayoutPending = false;
    CRect m_rectView;
    CCreateContext* m_pCreatingContext = nullptr;

public:
    // Set by whoever must know that the frame deleted itself.
    bool* m_pDeletedFlag = nullptr;

protected:

    friend class CControlBar;
    DECLARE_MESSAGE_MAP()
};
