// The framework's application object: the one object that stands for the
// running program, reached from anywhere through AfxGetApp; it runs the
// message loop of the user-interface thread with idle processing.
#pragma once

#include <vector>

#include "framework/CCmdTarget.h"

class CDocTemplate;
class CDocument;
class CWnd;

class CWinApp : public CCmdTarget {
public:
    // Makes this object the current application.
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;
    // Stops being the current application (when it still is); deletes the
    // document templates.
    ~CWinApp() override;

    // The program's start: FALSE ends the program (ExitInstance still runs).
    virtual BOOL InitInstance();
    // The message loop; returns ExitInstance's result when WM_QUIT arrives.
    virtual int Run();
    // Idle work, lCount counting the calls since the last message: the main
    // window's bars update their commands' states and lay out delayed shows.
    // TRUE asks for another call.
    virtual BOOL OnIdle(LONG lCount);
    // The exit code (WM_QUIT's, unless overridden).
    virtual int ExitInstance();
    // Offers a message to the window objects from its target up to the main
    // window, then to the main window itself.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // Gets and dispatches one message; FALSE on WM_QUIT.
    virtual BOOL PumpMessage();
    // FALSE for messages that do not end idleness (a repeated mouse move,
    // WM_PAINT, WM_TIMER of the framework's own).
    virtual BOOL IsIdleMessage(MSG* pMsg);

    // Documents.
    void AddDocTemplate(CDocTemplate* pTemplate);
    // New document of the first template.
    virtual void OnFileNew();
    // Opens a path (a file or, as the program's projects are, a folder)
    // through the first template; null when that fails.
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszFileName);
    int GetDocTemplateCount() const { return static_cast<int>(m_templates.size()); }
    CDocTemplate* GetDocTemplate(int index) const;

    CWnd* m_pMainWnd = nullptr;
    HINSTANCE m_hInstance = nullptr;
    LPCTSTR m_pszAppName = nullptr;
    LPCTSTR m_pszExeName = nullptr;
    int m_nCmdShow = 1;  // SW_SHOWNORMAL
    MSG m_msgCur{};

protected:
    // For an object that stands in for the program where none runs (tools and
    // tests): it never becomes the current application.
    struct DetachedTag {};
    explicit CWinApp(DetachedTag);

    std::vector<CDocTemplate*> m_templates;
};

// The current application object, or null while none exists.
CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
// The module resources (strings, dialog templates) are loaded from.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE hInstResource);
// Runs the current application: InitInstance, then Run (or ExitInstance
// when InitInstance fails); returns the exit code, -1 without an application.
int AfxWinMain();
