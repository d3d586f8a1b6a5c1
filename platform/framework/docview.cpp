// Documents, views and the single-document template.
#include <algorithm>
#include <sys/stat.h>

#include "core/msgbox.h"
#include "framework/CDocument.h"
#include "framework/CWinApp.h"

// ---------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

CDocument::CDocument() = default;

// Views can outlive the document, so their back pointers are cleared first; otherwise ~CView would
// call RemoveView on a dead object. The template is told too, so it drops its own pointer.
CDocument::~CDocument() {
    for (CView* v : m_viewList) v->m_pDocument = nullptr;
    m_viewList.clear();
    if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

BOOL CDocument::OnNewDocument() {
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

// Checks that the path exists before DeleteContents, so a failed open leaves the present contents
// alone. No data is read and the path is not stored here; OpenDocumentFile sets it after success.
BOOL CDocument::OnOpenDocument(LPCTSTR lpszPathName) {
    if (!lpszPathName || !*lpszPathName) return FALSE;
    struct stat st {};
    if (::stat(CString(lpszPathName).ToUtf8().c_str(), &st) != 0) {
        CString text;
        text.Format(L"Cannot open %s.", lpszPathName);
        AfxMessageBox(text, MB_ICONEXCLAMATION);
        return FALSE;
    }
    DeleteContents();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCTSTR) {
    SetModifiedFlag(FALSE);
    return TRUE;
}

// Destroys every frame that shows the document, then the document itself if it deletes itself.
// Callers must not touch it afterwards in that case.
void CDocument::OnCloseDocument() {
    const BOOL autoDelete = m_bAutoDelete;
    // Views call RemoveView as they die. With the flag still set, the last one would enter this
    // function again and delete the document twice.
    m_bAutoDelete = FALSE;  // not while its frames go
    // Handles are gathered before anything is destroyed, because m_viewList shrinks as views go. A
    // frame holding several views is listed once.
    std::vector<HWND> frames;
    for (CView* v : m_viewList) {
        if (CFrameWnd* f = v->GetParentFrame(); f && f->m_hWnd) {
            if (std::find(frames.begin(), frames.end(), f->m_hWnd) == frames.end()) frames.push_back(f->m_hWnd);
        }
    }
    for (HWND f : frames) ::DestroyWindow(f);
    DeleteContents();
    m_bAutoDelete = autoDelete;
    if (autoDelete) delete this;
}

void CDocument::DeleteContents() {}
BOOL CDocument::SaveModified() { return TRUE; }
BOOL CDocument::CanCloseFrame(CFrameWnd*) { return SaveModified(); }

void CDocument::SetTitle(LPCTSTR lpszTitle) { m_strTitle = lpszTitle ? lpszTitle : L""; }

// The title is the last part of the path: "/data/notes.txt" gives "notes.txt", and "/data/" gives
// "data" once the trailing slash is trimmed. A name with no separator gives cut = -1 and is used
// whole.
void CDocument::SetPathName(LPCTSTR lpszPathName, BOOL) {
    m_strPathName = lpszPathName ? lpszPathName : L"";
    CString title = m_strPathName;
    title.TrimRight(L"/\\");
    const int cut = std::max(title.ReverseFind(L'/'), title.ReverseFind(L'\\'));
    SetTitle(cut >= 0 ? title.Mid(cut + 1) : title);
}

// Null and a view already in the list are ignored, so a view appears at most once.
void CDocument::AddView(CView* pView) {
    if (!pView || std::find(m_viewList.begin(), m_viewList.end(), pView) != m_viewList.end()) return;
    m_viewList.push_back(pView);
    pView->m_pDocument = this;
}

// Removing the last view closes a self-deleting document, so the document may be gone when this
// returns. The view is unlinked first, so closing no longer finds it.
void CDocument::RemoveView(CView* pView) {
    auto it = std::find(m_viewList.begin(), m_viewList.end(), pView);
    if (it == m_viewList.end()) return;
    m_viewList.erase(it);
    pView->m_pDocument = nullptr;
    if (m_viewList.empty() && m_bAutoDelete) OnCloseDocument();
}

POSITION CDocument::GetFirstViewPosition() const {
    // Positions are one-based indices into the view list.
    return m_viewList.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(1));
}

// Returns the view at the position and moves the position on. With two views, position 1 gives the
// first and becomes 2, then 2 gives the second and becomes null. Removing a view during a walk
// shifts the indices.
CView* CDocument::GetNextView(POSITION& rPosition) const {
    const auto index = reinterpret_cast<uintptr_t>(rPosition);
    if (index == 0 || index > m_viewList.size()) {
        rPosition = nullptr;
        return nullptr;
    }
    CView* v = m_viewList[index - 1];
    rPosition = index < m_viewList.size() ? reinterpret_cast<POSITION>(index + 1) : nullptr;
    return v;
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint) {
    // Works on a copy, so OnUpdate can add views to m_viewList or remove them without upsetting
    // the loop. A null sender means that every view is updated.
    const std::vector<CView*> views = m_viewList;
    for (CView* v : views)
        if (v != pSender) v->OnUpdate(pSender, lHint, pHint);
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_DESTROY()
ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMessage)
END_MESSAGE_MAP()

CView::CView() = default;

// Detaching here may be what closes the document, when this was its last view.
CView::~CView() {
    if (m_pDocument) m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs) { return CWnd::PreCreateWindow(cs); }

int CView::OnCreate(LPCREATESTRUCT lpcs) {
    if (CWnd::OnCreate(lpcs) == -1) return -1;
    // The creation parameter is cast without a check, so a view must be created with either null
    // or a CCreateContext, such as the one filled in by CreateNewFrame.
    auto* context = lpcs ? static_cast<CCreateContext*>(lpcs->lpCreateParams) : nullptr;
    if (context && context->m_pCurrentDoc) context->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnPaint() {
    CPaintDC dc(this);
    OnDraw(&dc);
}

void CView::OnDestroy() {
    // The frame must forget its active view now, since the view object deletes itself once the
    // window is gone.
    if (CFrameWnd* f = GetParentFrame(); f && f->GetActiveView() == this) f->SetActiveView(nullptr, FALSE);
    CWnd::OnDestroy();
}

// The view is freed with its window, so it must be allocated with new, and no one else may delete
// it after that.
void CView::PostNcDestroy() { delete this; }

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM) {
    OnInitialUpdate();
    return 0;
}

// No sender and no hint, so the view refreshes completely; the base OnUpdate does this by
// invalidating the whole window.
void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
void CView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(TRUE); }
void CView::OnActivateView(BOOL, CView*, CView*) {}

CFrameWnd* CView::GetParentFrame() const { return CWnd::GetParentFrame(); }

// A command goes to the view first, and to its document only if the view did not handle it.
BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Climbs from the immediate parent to the nearest frame. The frame test comes before the child
// test because a top-level frame has no WS_CHILD. The climb then stops at the first non-child
// window, as GetParent would go on to its owner.
CFrameWnd* CWnd::GetParentFrame() const {
    for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h)) {
        if (auto* f = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(h))) return f;
        if (!(::GetWindowLong(h, GWL_STYLE) & WS_CHILD)) break;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass) {}

CDocTemplate::~CDocTemplate() = default;

// The class is known only at run time, so the cast checks that it really made a document. Anything
// else is deleted and null is returned.
CDocument* CDocTemplate::CreateNewDocument() {
    if (!m_pDocClass) return nullptr;
    CObject* made = m_pDocClass->CreateObject();
    auto* doc = dynamic_cast<CDocument*>(made);
    if (!doc) {
        delete made;
        return nullptr;
    }
    AddDocument(doc);
    return doc;
}

// Returns a frame with its window made, or null with nothing left to free. The document is not
// deleted here on failure.
CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd*) {
    if (!m_pFrameClass) return nullptr;
    CObject* made = m_pFrameClass->CreateObject();
    auto* frame = dynamic_cast<CFrameWnd*>(made);
    if (!frame) {
        delete made;
        return nullptr;
    }
    // The context lives on this stack, so it can be used during LoadFrame but must not be kept.
    CCreateContext context;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pCurrentDoc = pDoc;
    context.m_pNewDocTemplate = this;
    // A frame object can be deleted along with its window while LoadFrame is still running. The
    // flag lives outside the frame, so it can be read without touching freed memory.
    bool deleted = false;
    frame->m_pDeletedFlag = &deleted;
    const BOOL ok = frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context);
    if (deleted) return nullptr;  // the window was made and destroyed: the frame is gone
    // The flag is a local variable, so the frame must not keep its address after this function
    // returns.
    frame->m_pDeletedFlag = nullptr;
    if (!ok) {
        // A frame with a window is freed through the destruction of that window; one that never
        // got a window has to be deleted directly.
        if (frame->m_hWnd) {
            frame->DestroyWindow();
        } else {
            delete frame;
        }
        return nullptr;
    }
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible) {
    if (pFrame) pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

void CDocTemplate::AddDocument(CDocument* pDoc) {
    if (pDoc) pDoc->m_pDocTemplate = this;
}

// The check leaves alone a document that has since been given to another template.
void CDocTemplate::RemoveDocument(CDocument* pDoc) {
    if (pDoc && pDoc->m_pDocTemplate == this) pDoc->m_pDocTemplate = nullptr;
}

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                       CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass) {}

// The document may outlive the template, and its destructor would otherwise call RemoveDocument on
// a dead one.
CSingleDocTemplate::~CSingleDocTemplate() {
    if (m_pOnlyDoc) m_pOnlyDoc->m_pDocTemplate = nullptr;
}

void CSingleDocTemplate::AddDocument(CDocument* pDoc) {
    CDocTemplate::AddDocument(pDoc);
    m_pOnlyDoc = pDoc;
}

// Reached from ~CDocument. Clearing m_pOnlyDoc makes the next OpenDocumentFile create a new
// document.
void CSingleDocTemplate::RemoveDocument(CDocument* pDoc) {
    CDocTemplate::RemoveDocument(pDoc);
    if (m_pOnlyDoc == pDoc) m_pOnlyDoc = nullptr;
}

void CSingleDocTemplate::SetDefaultTitle(CDocument* pDocument) {
    if (pDocument) pDocument->SetTitle(L"Untitled");
}

// Reuses the one document and its frame if they exist, and creates whatever is missing. Null means
// that the user's data was not given up, or that creation or loading failed.
CDocument* CSingleDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible) {
    CDocument* doc = m_pOnlyDoc;
    CFrameWnd* frame = nullptr;
    bool created = false;
    if (doc) {
        if (!doc->SaveModified()) return nullptr;
        // The frame is found through the first view. A document without views leaves it null and
        // gets a new frame below.
        POSITION pos = doc->GetFirstViewPosition();
        if (CView* v = doc->GetNextView(pos)) frame = v->GetParentFrame();
    } else {
        doc = CreateNewDocument();
        if (!doc) return nullptr;
        created = true;
    }
    if (!frame) {
        const BOOL autoDelete = doc->m_bAutoDelete;
        doc->m_bAutoDelete = FALSE;  // a failed frame must not take the document with it
        frame = CreateNewFrame(doc, nullptr);
        doc->m_bAutoDelete = autoDelete;
        if (!frame) {
            if (created) delete doc;
            return nullptr;
        }
    }
    // The handle is kept because loading may destroy the frame, and a handle can still be tested
    // with IsWindow when the pointer can't be used.
    HWND frameHwnd = frame->m_hWnd;
    BOOL ok;
    // A null path means a new document. The default title is set first, so OnNewDocument can
    // replace it. For an existing file the path is stored only after a successful open, so a
    // failure keeps the old one.
    if (!lpszPathName) {
        SetDefaultTitle(doc);
        ok = doc->OnNewDocument();
    } else {
        ok = doc->OnOpenDocument(lpszPathName);
        if (ok) doc->SetPathName(lpszPathName);
    }
    if (!ok) {
        // A new document that failed goes with its new frame; an existing
        // one stays as it was.
        if (created && ::IsWindow(frameHwnd)) ::DestroyWindow(frameHwnd);
        return nullptr;
    }
    CWinApp* app = AfxGetApp();
    // Only the first frame becomes the main window; a later one does not displace it.
    if (app && !app->m_pMainWnd) app->m_pMainWnd = frame;
    InitialUpdateFrame(frame, doc, bMakeVisible);
    return doc;
}
