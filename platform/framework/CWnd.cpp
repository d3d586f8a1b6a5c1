/*
 * Binds CWnd objects to window handles and turns window messages into calls on those objects. A
 * create hook attaches the waiting object to a new window and makes AfxWndProc its procedure; from
 * there a message passes through WindowProc and OnWndMsg to a message map entry, or on to the
 * previous procedure. Commands and notifications are offered to the control's own object first,
 * then to the parent's map through OnCmdMsg. Creation, the current message, temporary wrappers and
 * the modal stack are kept per thread, so a window's object is to be used on the thread that made
 * the window.
 */
#include "framework/CWnd.h"
#include "framework/winctrl.h"

#include <algorithm>
#include <cwctype>
#include <map>
#include <memory>

#include "framework/CWinApp.h"
#include "framework/DDX.h"
#include "framework/canvas.h"
#include "framework/session.h"
#include "framework/window_internal.h"

namespace {

// The main window going ends the message loop.
void quit_if_main(CWnd* p) {
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == p) {
        // The pointer is cleared before the callers go on to PostNcDestroy, where the object may
        // delete itself. From then on AfxGetMainWnd returns null instead of a dead object.
        app->m_pMainWnd = nullptr;
        ::PostQuitMessage(0);
    }
}

// The object the next window of this thread is attached to on creation.
thread_local CWnd* t_creating = nullptr;
// The message each nested window procedure call is handling, for Default().
struct CurrentMessage {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// AfxWndProc fills this on entry and puts the former value back on exit, so a handler that sends
// another message still finds its own message here afterwards.
thread_local CurrentMessage t_current{};
// Temporary wrappers of windows that have no object of their own.
thread_local std::map<HWND, std::unique_ptr<CWnd>>* t_temporaries = nullptr;
// Windows in a running modal loop, innermost last. RunModalLoop pushes and removes the entries.
thread_local std::vector<CWnd*> t_modal;

// One hook serves all threads, unlike the thread-local state above. The function-local static is
// built at first use, so set_modal_idle_hook works even during static initialization.
kv::ui::ModalIdleHook& idle_hook() {
    static kv::ui::ModalIdleHook hook;
    return hook;
}

}  // namespace

struct kv_cwnd_access {
    // Runs for a new window through the create hook. Windows created without a preceding
    // HookNextCreate find t_creating null and stay without an object.
    static void attach_created(HWND h) {
        CWnd* p = t_creating;
        if (!p) return;
        // Cleared before anything else, so that a child window created while this one handles its
        // creation messages is not attached to the same object.
        t_creating = nullptr;
        kv::ui::detail::set_object(h, p);
        p->m_hWnd = h;
        const auto old = reinterpret_cast<WNDPROC>(::GetWindowLong(h, GWL_WNDPROC));
        // The former procedure becomes the object's default path. Storing AfxWndProc itself there
        // would make DefWindowProc call back into AfxWndProc without end.
        if (old != AfxWndProc) {
            p->m_pfnSuper = old;
            ::SetWindowLong(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc));
        }
    }
    static void destroyed(HWND h, void* object) {
        if (object) {
            // The object outlives its window: it forgets the handle.
            static_cast<CWnd*>(object)->m_hWnd = nullptr;
        }
        // Deletes the temporary wrapper, if FromHandle made one on this thread. A pointer obtained
        // from FromHandle for a window without its own object is therefore dead once that window
        // is destroyed.
        if (t_temporaries) t_temporaries->erase(h);
    }
    static void make_temporary(CWnd* p) { p->m_bTemporary = true; }
    static WNDPROC super(CWnd* p) { return p->m_pfnSuper; }
};

namespace {
struct HookInstaller {
    HookInstaller() {
        kv::ui::detail::set_create_hook(&kv_cwnd_access::attach_created);
        kv::ui::detail::set_destroy_hook(&kv_cwnd_access::destroyed);
    }
};
// Constructed during static initialization, so the hooks are in place before main runs. Windows
// created earlier than this object would not be attached.
HookInstaller g_hookInstaller;
}  // namespace

// ---------------------------------------------------------------------------
// Run-time classes and command targets.
BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
    // The walk starts with the class itself, so a class counts as derived from itself. A null base
    // matches nothing and gives FALSE.
    for (const CRuntimeClass* c = this; c; c = c->m_pfnGetBaseClass ? c->m_pfnGetBaseClass() : nullptr) {
        if (c == base) return TRUE;
    }
    return FALSE;
}

CRuntimeClass* CCmdTarget::GetThisClass() {
    // With no base getter, this record is the root at which the walk in IsDerivedFrom ends.
    static CRuntimeClass rc = {"CCmdTarget", static_cast<int>(sizeof(CCmdTarget)), 0xFFFF, nullptr, nullptr};
    return &rc;
}
CRuntimeClass* CCmdTarget::GetRuntimeClass() const { return GetThisClass(); }
BOOL CCmdTarget::IsKindOf(const CRuntimeClass* rc) const { return GetRuntimeClass()->IsDerivedFrom(rc); }

const kv::ui::MessageMap* CCmdTarget::GetThisMessageMap() {
    // A map is an entry list closed by an End entry plus a getter for the base class's map. This
    // one holds just the terminator and no base, which ends each search that climbs up to it.
    static const kv::ui::MessageMapEntry entries[] = {{kv::ui::EntryKind::End, 0, 0, 0, 0, nullptr, nullptr}};
    static const kv::ui::MessageMap map = {nullptr, entries};
    return &map;
}
const kv::ui::MessageMap* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

// Searches from the most derived class's map towards the root and returns the first match, so a
// derived class's entry hides a base class's entry for the same message.
const kv::ui::MessageMapEntry* CCmdTarget::FindMessageEntry(UINT message) const {
    using kv::ui::EntryKind;
    for (const kv::ui::MessageMap* map = GetMessageMap(); map; map = map->base ? map->base() : nullptr) {
        for (const kv::ui::MessageMapEntry* e = map->entries; e->kind != EntryKind::End; ++e) {
            if (e->kind == EntryKind::Message && e->message == message) return e;
            // A registered message gets its number at run time, so the entry points to the
            // variable that holds it. The test against 0 keeps WM_NULL from matching a variable
            // that has not been filled yet.
            if (e->kind == EntryKind::Registered && e->registered && *e->registered == message && message != 0)
                return e;
        }
    }
    return nullptr;
}

// Finds the handler for a command, a control notification or a state update; nCode tells which.
// With pHandlerInfo given it is only a question: the target is filled in and TRUE returned without
// running the handler. The first matching entry decides the result, even when its handler
// declines; base maps are not tried after it.
BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    using kv::ui::EntryKind;
    const UINT code = static_cast<UINT>(nCode);
    const bool update = code == CN_UPDATE_COMMAND_UI;
    // A WM_NOTIFY code arrives packed by OnNotify with WM_NOTIFY in the high word. Code -2 becomes
    // 0x004EFFFE: the high word 0x004E marks a notification and the low word 0xFFFE is compared
    // with the low word of the entry's code. The update code is tested first so that it is not
    // taken apart this way.
    const bool notify = !update && HIWORD(code) == WM_NOTIFY;
    const UINT wanted = notify ? LOWORD(code) : code;
    for (const kv::ui::MessageMap* map = GetMessageMap(); map; map = map->base ? map->base() : nullptr) {
        for (const kv::ui::MessageMapEntry* e = map->entries; e->kind != EntryKind::End; ++e) {
            // An entry covers an inclusive range of ids; a single command has firstId equal to
            // lastId.
            if (nID < e->firstId || nID > e->lastId) continue;
            kv::ui::Call call;
            call.id = nID;
            if (update) {
                if (e->kind != EntryKind::UpdateUI) continue;
                if (pHandlerInfo) {
                    pHandlerInfo->pTarget = this;
                    return TRUE;
                }
                auto* ui = static_cast<CCmdUI*>(pExtra);
                if (!ui) return FALSE;
                // Reset before the call, so finding a handler normally ends the routing. A handler
                // that sets it again makes this function return FALSE, which tells the caller that
                // the command is still open for another target.
                ui->m_bContinueRouting = FALSE;
                call.cmdUI = ui;
                e->thunk(this, call);
                return !ui->m_bContinueRouting;
            }
            if (notify) {
                if (e->kind != EntryKind::Notify || LOWORD(e->code) != wanted) continue;
                if (pHandlerInfo) {
                    pHandlerInfo->pTarget = this;
                    return TRUE;
                }
                auto* n = static_cast<AFX_NOTIFY*>(pExtra);
                if (!n) return FALSE;
                call.nmhdr = n->pNMHDR;
                call.result = n->pResult;
                return e->thunk(this, call) ? TRUE : FALSE;
            }
            if (e->kind != EntryKind::Command || e->code != wanted) continue;
            if (pHandlerInfo) {
                pHandlerInfo->pTarget = this;
                return TRUE;
            }
            return e->thunk(this, call) ? TRUE : FALSE;
        }
    }
    return FALSE;
}

// ---------------------------------------------------------------------------
// Command state.
void CCmdUI::Enable(BOOL bOn) {
    if (m_pOther && m_pOther->m_hWnd) {
        // A control losing its enabled state while it has the focus passes
        // the focus on first, as the dialog manager would.
        if (!bOn && ::GetFocus() == m_pOther->m_hWnd) {
            if (HWND parent = ::GetParent(m_pOther->m_hWnd)) {
                if (HWND next = ::GetNextDlgTabItem(parent, m_pOther->m_hWnd, FALSE); next && next != m_pOther->m_hWnd)
                    ::SetFocus(next);
            }
        }
        m_pOther->EnableWindow(bOn);
    }
    // Recorded even when there is no control to change: DoUpdate reads it to learn whether the
    // handler decided the enabled state.
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck) {
    if (m_pOther && m_pOther->m_hWnd) m_pOther->SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck), 0);
}

void CCmdUI::SetText(LPCTSTR lpszText) {
    if (!m_pOther || !m_pOther->m_hWnd) return;
    CString now;
    m_pOther->GetWindowText(now);
    // Writes the text only when it differs, since idle updates repeat often and setting the same
    // text would cause needless repainting and change notifications. Null counts as empty text in
    // the comparison.
    if (now != (lpszText ? lpszText : L"")) m_pOther->SetWindowText(lpszText);
}

// Asks the target to update one command's state. When bDisableIfNoHndler is set and no handler
// called Enable, the state follows from whether the command itself has a handler: a command with a
// handler but no update entry is enabled, one with neither is disabled.
BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
    if (!pTarget) return FALSE;
    m_bEnableChanged = FALSE;
    BOOL handled = pTarget->OnCmdMsg(m_nID, static_cast<int>(CN_UPDATE_COMMAND_UI), this, nullptr);
    if (bDisableIfNoHndler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info{nullptr};
        // Passing info makes this a lookup: OnCmdMsg reports whether a CN_COMMAND handler exists
        // without executing the command.
        const BOOL hasHandler = pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info);
        Enable(hasHandler);
        handled = TRUE;
    }
    return handled;
}

// ---------------------------------------------------------------------------
// Device contexts.
CWnd* CDC::GetWindow() const { return CWnd::FromHandle(::WindowFromDC(m_hDC)); }

// BeginPaint fills m_ps, and the destructor must hand the same structure to EndPaint, so the
// object has to live for the whole of the painting.
CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) { Attach(::BeginPaint(m_hWnd, &m_ps)); }
CPaintDC::~CPaintDC() {
    if (m_hDC) ::EndPaint(m_hWnd, &m_ps);
    // The handle has been given back by now; detaching leaves the CDC base without a handle it no
    // longer owns.
    Detach();
}
CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) { Attach(::GetDC(m_hWnd)); }
CClientDC::~CClientDC() {
    if (m_hDC) ::ReleaseDC(m_hWnd, m_hDC);
    Detach();
}

// ---------------------------------------------------------------------------
// CWnd.
IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

const CWnd CWnd::wndTop;
// These constants have no window. SetWindowPos recognizes them by address and translates them to
// the matching HWND_ value, so a copy of one would not work in their place.
const CWnd CWnd::wndBottom;
const CWnd CWnd::wndTopMost;
const CWnd CWnd::wndNoTopMost;

CWnd::CWnd() = default;

CWnd::~CWnd() {
    // A temporary wrapper merely borrows its window, so deleting it leaves the window alone. The
    // test on the next line likewise spares a window that is no longer bound to this object.
    if (m_hWnd && !m_bTemporary) {
        if (kv::ui::detail::get_object(m_hWnd) == this) {
            // A window must not outlive its object: destroy it (its
            // PostNcDestroy then sees an object being destroyed, which must
            // not delete itself again).
            HWND h = m_hWnd;
            // Unbinding and restoring the old procedure come before DestroyWindow, because the
            // derived parts of the object are gone by now. The messages sent during destruction
            // then reach the control's own procedure and not this object.
            kv::ui::detail::set_object(h, nullptr);
            if (m_pfnSuper) ::SetWindowLong(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
            m_hWnd = nullptr;
            ::DestroyWindow(h);
        }
    }
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
    return static_cast<CWnd*>(kv::ui::detail::get_object(hWnd));
}

namespace {
std::map<std::wstring, kv::ui::WrapperFactory>& wrapper_factories() {
    // Built at first use, so wrapper classes can be registered from static initializers in any
    // order. It is never deleted and so stays usable while the program exits.
    static auto* f = new std::map<std::wstring, kv::ui::WrapperFactory>;
    return *f;
}
}  // namespace

// Window class names ignore case, so the key is stored in lower case; FromHandle folds its key the
// same way and the two must stay alike. Registering a class again replaces its factory.
void kv::ui::register_wrapper_class(const wchar_t* windowClass, WrapperFactory factory) {
    std::wstring key(windowClass);
    for (wchar_t& c : key) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    wrapper_factories()[key] = factory;
}

// Returns the window's own object, or else a temporary wrapper that stays the same for repeated
// calls on this thread. The wrapper belongs to the thread's map: callers must not delete it or
// keep it beyond the window's life. A null or dead handle gives null.
CWnd* CWnd::FromHandle(HWND hWnd) {
    if (!hWnd || !::IsWindow(hWnd)) return nullptr;
    if (CWnd* p = FromHandlePermanent(hWnd)) return p;
    if (!t_temporaries) t_temporaries = new std::map<HWND, std::unique_ptr<CWnd>>;
    auto& slot = (*t_temporaries)[hWnd];
    if (!slot) {
        // A temporary object of the control's own framework class, so the
        // usual cast of GetDlgItem's result to it is sound.
        wchar_t cls[64] = {};
        ::GetClassName(hWnd, cls, 64);
        std::wstring key(cls);
        for (wchar_t& c : key) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
        auto& factories = wrapper_factories();
        auto f = factories.find(key);
        slot.reset(f != factories.end() ? f->second() : new CWnd());
        // The mark must be set along with the handle: without it the wrapper's destructor would
        // take the window for its own.
        kv_cwnd_access::make_temporary(slot.get());
        slot->m_hWnd = hWnd;
    }
    return slot.get();
}

// Binds this object to an existing window, one object to one window: it refuses when either side
// is bound already or when find_local does not know the handle. The window procedure is left as it
// is, so messages do not start to reach the object; SubclassWindow does that.
BOOL CWnd::Attach(HWND hWndNew) {
    if (!hWndNew || m_hWnd || FromHandlePermanent(hWndNew)) return FALSE;
    if (!kv::ui::detail::find_local(hWndNew)) return FALSE;
    kv::ui::detail::set_object(hWndNew, this);
    m_hWnd = hWndNew;
    return TRUE;
}

// Breaks the binding and returns the handle, with the window still alive. The window's procedure
// is not put back; UnsubclassWindow does so before it calls this.
HWND CWnd::Detach() {
    HWND h = m_hWnd;
    if (h && kv::ui::detail::get_object(h) == this) kv::ui::detail::set_object(h, nullptr);
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
    if (!Attach(hWnd)) return FALSE;
    // Called between attaching and switching the procedure: m_hWnd is valid here, but messages
    // still go to the control's old procedure.
    PreSubclassWindow();
    const auto old = reinterpret_cast<WNDPROC>(::SetWindowLong(hWnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    if (old != AfxWndProc) m_pfnSuper = old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    if (!pParent) return FALSE;
    HWND h = ::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID));
    return h ? SubclassWindow(h) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
    if (!m_hWnd) return nullptr;
    // Done before Detach, which clears m_hWnd. A window left with AfxWndProc and no object would
    // get DefWindowProc and lose its control's behaviour.
    if (m_pfnSuper) ::SetWindowLong(m_hWnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

// Reserves this object for the next window created on this thread, whichever that is, so the
// creating call must follow directly. If that call fails early, CancelNextCreate withdraws the
// object.
void CWnd::HookNextCreate() { t_creating = this; }
void CWnd::CancelNextCreate() { t_creating = nullptr; }

namespace {
void register_plain_class() {
    // Registration happens once per process, on the first window created without a class name, and
    // call_once keeps two threads from doing it together.
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASS wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = ::DefWindowProc;
        wc.lpszClassName = L"KvWnd";
        ::RegisterClass(&wc);
    });
}
}  // namespace

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
    if (!cs.lpszClass) {
        register_plain_class();
        cs.lpszClass = L"KvWnd";
    }
    return TRUE;
}

// Creates the window and binds it to this object while creation is still under way, so that the
// object already receives the creation messages. It fails at once when the object has a window.
BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, UINT_PTR nIDorHMenu, LPVOID lpParam) {
    if (m_hWnd) return FALSE;
    CREATESTRUCT cs{};
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = static_cast<LONG>(dwStyle);
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = reinterpret_cast<void*>(nIDorHMenu);
    cs.lpCreateParams = lpParam;
    if (!PreCreateWindow(cs)) {
        // A refusal ends the object's use as a destroyed window would, so an object that deletes
        // itself in PostNcDestroy may be gone when CreateEx returns FALSE.
        PostNcDestroy();
        return FALSE;
    }
    HookNextCreate();
    HWND h = ::CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y, cs.cx,
                              cs.cy, cs.hwndParent, reinterpret_cast<UINT_PTR>(cs.hMenu), cs.hInstance,
                              cs.lpCreateParams);
    // Needed when creation failed before the hook took the object; otherwise some later window
    // would be attached to it. No member is touched from here on, because a window destroyed
    // during creation may have taken its object with it.
    t_creating = nullptr;
    return h != nullptr;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
    // The rectangle is turned into position and size: left 10, top 20, right 110, bottom 70 gives
    // a window at (10, 20) that is 100 wide and 50 high.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr, nID, lpParam);
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, CCreateContext* pContext) {
    // WS_CHILD is added whatever the caller's style. The context travels as the creation parameter
    // and arrives in lpCreateParams.
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, pContext);
}

// The object may delete itself in PostNcDestroy before this returns, so a caller should not touch
// it afterwards unless it knows the object's lifetime.
BOOL CWnd::DestroyWindow() {
    if (!m_hWnd) return FALSE;
    return ::DestroyWindow(m_hWnd);
}

void CWnd::PostNcDestroy() {}

void CWnd::PreSubclassWindow() {}

// Relations.
CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
CWnd* CWnd::GetOwner() const { return FromHandle(::GetWindow(m_hWnd, GW_OWNER)); }
CWnd* CWnd::GetTopLevelParent() const {
    // Climbs only while the window is a child. GetParent would give the owner of a popup, so
    // without the style test the search would run past a dialog to the window that owns it.
    HWND h = m_hWnd;
    while (h && (::GetWindowLong(h, GWL_STYLE) & WS_CHILD)) h = ::GetParent(h);
    return FromHandle(h);
}
CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }
void CWnd::GetDlgItem(int nID, HWND* phWnd) const {
    if (phWnd) *phWnd = ::GetDlgItem(m_hWnd, nID);
}
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
int CWnd::SetDlgCtrlID(int nID) { return static_cast<int>(::SetWindowLong(m_hWnd, GWL_ID, nID)); }
CWnd* CWnd::GetWindow(UINT nCmd) const { return FromHandle(::GetWindow(m_hWnd, nCmd)); }
CWnd* CWnd::GetTopWindow() const { return FromHandle(::GetWindow(m_hWnd, GW_CHILD)); }
CWnd* CWnd::GetNextWindow(UINT nFlag) const { return FromHandle(::GetWindow(m_hWnd, nFlag)); }
CWnd* CWnd::SetParent(CWnd* p) { return FromHandle(::SetParent(m_hWnd, p ? p->m_hWnd : nullptr)); }
BOOL CWnd::IsChild(const CWnd* p) const { return p && ::IsChild(m_hWnd, p->m_hWnd); }
CWnd* CWnd::GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious) const {
    return FromHandle(::GetNextDlgTabItem(m_hWnd, pWndCtl ? pWndCtl->m_hWnd : nullptr, bPrevious));
}
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }
CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
CWnd* CWnd::GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }

// State.
DWORD CWnd::GetStyle() const { return static_cast<DWORD>(::GetWindowLong(m_hWnd, GWL_STYLE)); }
DWORD CWnd::GetExStyle() const { return static_cast<DWORD>(::GetWindowLong(m_hWnd, GWL_EXSTYLE)); }
BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    const DWORD style = GetStyle();
    // Removal comes before addition, so a bit named in both ends up set. Style 0x6 with remove 0x2
    // and add 0x1 becomes 0x5. When nothing changes, the function returns FALSE and nFlags has no
    // effect.
    const DWORD next = (style & ~dwRemove) | dwAdd;
    if (style == next) return FALSE;
    ::SetWindowLong(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(next));
    if (nFlags) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | nFlags);
    return TRUE;
}
BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    const DWORD style = GetExStyle();
    const DWORD next = (style & ~dwRemove) | dwAdd;
    if (style == next) return FALSE;
    ::SetWindowLong(m_hWnd, GWL_EXSTYLE, static_cast<LONG_PTR>(next));
    if (nFlags) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | nFlags);
    return TRUE;
}
BOOL CWnd::ShowWindow(int n) { return ::ShowWindow(m_hWnd, n); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::EnableWindow(BOOL b) { return ::EnableWindow(m_hWnd, b); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd* CWnd::SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
void CWnd::BringWindowToTop() { ::BringWindowToTop(m_hWnd); }

// Text.
void CWnd::SetWindowText(LPCTSTR s) { ::SetWindowText(m_hWnd, s); }
int CWnd::GetWindowText(LPTSTR buf, int n) const { return ::GetWindowText(m_hWnd, buf, n); }
void CWnd::GetWindowText(CString& r) const {
    const int n = ::GetWindowTextLength(m_hWnd);
    // n excludes the terminator, hence n + 1 in the next call. ReleaseBuffer then takes the length
    // from the text itself, which may be shorter than announced.
    wchar_t* buf = r.GetBufferSetLength(n);
    ::GetWindowText(m_hWnd, buf, n + 1);
    r.ReleaseBuffer();
}
int CWnd::GetWindowTextLength() const { return ::GetWindowTextLength(m_hWnd); }
void CWnd::SetDlgItemText(int nID, LPCTSTR s) { ::SetDlgItemText(m_hWnd, nID, s); }
int CWnd::GetDlgItemText(int nID, LPTSTR buf, int n) const {
    return static_cast<int>(::GetDlgItemText(m_hWnd, nID, buf, n));
}
int CWnd::GetDlgItemText(int nID, CString& r) const {
    // Emptied first, so a missing control leaves an empty string and a result of 0 instead of the
    // caller's old text.
    r.Empty();
    HWND h = ::GetDlgItem(m_hWnd, nID);
    if (!h) return 0;
    CWnd* item = FromHandle(h);
    item->GetWindowText(r);
    return r.GetLength();
}
void CWnd::SetDlgItemInt(int nID, UINT v, BOOL s) { ::SetDlgItemInt(m_hWnd, nID, v, s); }
UINT CWnd::GetDlgItemInt(int nID, BOOL* t, BOOL s) const { return ::GetDlgItemInt(m_hWnd, nID, t, s); }
void CWnd::CheckDlgButton(int nID, UINT nCheck) { ::SendDlgItemMessage(m_hWnd, nID, BM_SETCHECK, nCheck, 0); }
UINT CWnd::IsDlgButtonChecked(int nID) const {
    return static_cast<UINT>(::SendDlgItemMessage(m_hWnd, nID, BM_GETCHECK, 0, 0));
}

// Geometry.
void CWnd::GetWindowRect(LPRECT r) const { ::GetWindowRect(m_hWnd, r); }
void CWnd::GetClientRect(LPRECT r) const { ::GetClientRect(m_hWnd, r); }
void CWnd::MoveWindow(int x, int y, int w, int h, BOOL b) { ::MoveWindow(m_hWnd, x, y, w, h, b); }
void CWnd::MoveWindow(LPCRECT r, BOOL b) {
    if (r) ::MoveWindow(m_hWnd, r->left, r->top, r->right - r->left, r->bottom - r->top, b);
}
BOOL CWnd::SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags) {
    HWND insertAfter = nullptr;
    if (after == &wndTop) {
        insertAfter = HWND_TOP;
    } else if (after == &wndBottom) {
        insertAfter = HWND_BOTTOM;
    } else if (after == &wndTopMost) {
        insertAfter = HWND_TOPMOST;
    } else if (after == &wndNoTopMost) {
        insertAfter = HWND_NOTOPMOST;
    } else if (after) {
        insertAfter = after->m_hWnd;
    }
    return ::SetWindowPos(m_hWnd, insertAfter, x, y, cx, cy, flags);
}
void CWnd::ScreenToClient(LPPOINT p) const { ::ScreenToClient(m_hWnd, p); }
// Converts the two corners separately. It relies on left, top and right, bottom lying next to each
// other in RECT, so each pair can be read as a POINT.
void CWnd::ScreenToClient(LPRECT r) const {
    if (!r) return;
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&r->left));
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&r->right));
}
void CWnd::ClientToScreen(LPPOINT p) const { ::ClientToScreen(m_hWnd, p); }
void CWnd::ClientToScreen(LPRECT r) const {
    if (!r) return;
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&r->left));
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&r->right));
}
void CWnd::MapWindowPoints(CWnd* to, LPPOINT p, UINT n) const {
    ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, p, n);
}
void CWnd::MapWindowPoints(CWnd* to, LPRECT r) const {
    ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, reinterpret_cast<LPPOINT>(r), 2);
}
void CWnd::CenterWindow(CWnd* pAlternateOwner) {
    CRect mine;
    GetWindowRect(&mine);
    CRect area;
    // For a popup GetParent gives the owner, so a dialog is centred on the window that owns it;
    // with neither an alternate nor a parent, the screen is used.
    HWND around = pAlternateOwner ? pAlternateOwner->m_hWnd : ::GetParent(m_hWnd);
    if (around) {
        ::GetWindowRect(around, &area);
    } else {
        const SIZE s = kv::ui::screen_size();
        area.SetRect(0, 0, s.cx, s.cy);
    }
    // Worked out in screen coordinates: a 200 by 100 window over an area from (0, 0) to (800, 600)
    // lands at (300, 250). A child is positioned relative to its parent's client area, so the next
    // step converts the point for it.
    CPoint at(area.left + (area.Width() - mine.Width()) / 2, area.top + (area.Height() - mine.Height()) / 2);
    if (GetStyle() & WS_CHILD) ::ScreenToClient(::GetParent(m_hWnd), &at);
    ::SetWindowPos(m_hWnd, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::ScrollWindow(int dx, int dy, LPCRECT r, LPCRECT clip) { ::ScrollWindow(m_hWnd, dx, dy, r, clip); }

// Painting.
void CWnd::Invalidate(BOOL bErase) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
void CWnd::InvalidateRect(LPCRECT r, BOOL bErase) { ::InvalidateRect(m_hWnd, r, bErase); }
void CWnd::ValidateRect(LPCRECT r) { ::ValidateRect(m_hWnd, r); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }
BOOL CWnd::GetUpdateRect(LPRECT r, BOOL e) { return ::GetUpdateRect(m_hWnd, r, e); }
// The returned object is allocated here and must go back through ReleaseDC, which frees both the
// device context and the object.
CDC* CWnd::GetDC() {
    HDC h = ::GetDC(m_hWnd);
    if (!h) return nullptr;
    auto* dc = new CDC;
    dc->Attach(h);
    return dc;
}
int CWnd::ReleaseDC(CDC* pDC) {
    if (!pDC) return 0;
    const int r = ::ReleaseDC(m_hWnd, pDC->Detach());
    delete pDC;
    return r;
}
void CWnd::SetRedraw(BOOL b) { SendMessage(WM_SETREDRAW, b, 0); }

// Messages.
LRESULT CWnd::SendMessage(UINT m, WPARAM w, LPARAM l) const { return ::SendMessage(m_hWnd, m, w, l); }
BOOL CWnd::PostMessage(UINT m, WPARAM w, LPARAM l) const { return ::PostMessage(m_hWnd, m, w, l); }
void CWnd::SendMessageToDescendants(UINT m, WPARAM w, LPARAM l, BOOL bDeep) {
    std::vector<HWND> kids;
    // The children are listed before anything is sent, because a handler may destroy or reorder
    // siblings and break a walk in progress. For the same reason each handle is checked again
    // before its message and before its own children are visited.
    for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) kids.push_back(c);
    for (HWND c : kids) {
        if (!::IsWindow(c)) continue;
        ::SendMessage(c, m, w, l);
        if (bDeep && ::IsWindow(c)) {
            // FromHandle makes a wrapper when the child has no object, so the descent also passes
            // through plain windows.
            if (CWnd* p = FromHandle(c)) p->SendMessageToDescendants(m, w, l, TRUE);
        }
    }
}
UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc) { return ::SetTimer(m_hWnd, id, elapse, proc); }
BOOL CWnd::KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }

// Data exchange.
BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
    // Runs DoDataExchange in the direction given by bSaveAndValidate. A failed field throws
    // DataExchangeFailure, which skips the remaining fields and becomes FALSE here; members
    // already filled keep their new values. Other exceptions pass through.
    CDataExchange dx(this, bSaveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const kv::ui::DataExchangeFailure&) {
        return FALSE;
    }
    return TRUE;
}
void CWnd::DoDataExchange(CDataExchange*) {}

// ---------------------------------------------------------------------------
// The message path.
BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg) {
    // An open combo box list answers Escape and Enter itself: a dialog or bar
    // that takes those keys for its own buttons must not get them first.
    if (kv::ui::detail::combo_takes_key(pMsg)) {
        ::DispatchMessage(pMsg);
        return TRUE;
    }
    // Offers the message to each object from the target upward, ending after hWndStop or after the
    // first window that is not a child, so a dialog's keys do not climb to its owner. Windows
    // without a permanent object are skipped. A thread message, with a null hwnd, is offered to no
    // one.
    for (HWND h = pMsg->hwnd; h; h = (::GetWindowLong(h, GWL_STYLE) & WS_CHILD) ? ::GetParent(h) : nullptr) {
        if (CWnd* p = FromHandlePermanent(h)) {
            if (p->PreTranslateMessage(pMsg)) return TRUE;
        }
        if (h == hWndStop) break;
    }
    return FALSE;
}

// The window procedure of each attached window. It finds the object, records the message for
// Default() and calls WindowProc; after WM_NCDESTROY it makes sure the object is released exactly
// once.
LRESULT AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* p = CWnd::FromHandlePermanent(hWnd);
    if (!p) return ::DefWindowProc(hWnd, message, wParam, lParam);
    const CurrentMessage saved = t_current;
    t_current = CurrentMessage{hWnd, message, wParam, lParam};
    // A destructor restores the outer message, so this happens on an exception too.
    struct Restore {
        CurrentMessage m;
        ~Restore() { t_current = m; }
    } restore{saved};
    // Read now because the object may have deleted itself by the time WindowProc returns.
    WNDPROC super = kv_cwnd_access::super(p);
    const LRESULT r = p->WindowProc(message, wParam, lParam);
    // The binding is looked up by handle and compared by address, without touching the object. If
    // OnNcDestroy has done its work, the binding is gone and p may point to a deleted object.
    if (message == WM_NCDESTROY && CWnd::FromHandlePermanent(hWnd) == p) {
        // The object is still attached after the window's last message (its
        // handler did not run the default): finish what the default does.
        p->Detach();
        if (super) ::SetWindowLong(hWnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(super));
        quit_if_main(p);
        p->PostNcDestroy();
    }
    return r;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
    return result;
}

// A subclassed control continues in the procedure it had before, which keeps its built-in
// behaviour; other windows get the system's default handling.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pfnSuper) return ::CallWindowProc(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

// Passes on the message as it arrived, so changes a handler makes to its own arguments have no
// effect here. It makes sense only while this window is handling a message.
LRESULT CWnd::Default() {
    return DefWindowProc(t_current.message, t_current.wParam, t_current.lParam);
}

// Returns TRUE when a handler took the message and FALSE when the default procedure should run.
// Commands, notifications and colour requests have their own routes; the rest is looked up in the
// message map.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    LRESULT r = 0;
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam)) return FALSE;
        if (pResult) *pResult = 0;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        if (!OnNotify(wParam, lParam, &r)) return FALSE;
        if (pResult) *pResult = r;
        return TRUE;
    }
    // The colour requests have consecutive numbers, and a single WM_CTLCOLOR entry serves them
    // all. call.message keeps the actual number, from which the kind of control can be told.
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        // The control's reflected handler first, then this window's.
        HWND child = reinterpret_cast<HWND>(lParam);
        if (CWnd* c = child ? FromHandlePermanent(child) : nullptr) {
            if (const kv::ui::MessageMapEntry* re = c->FindMessageEntry(KV_WM_REFLECT_CTLCOLOR)) {
                kv::ui::Call call;
                call.message = message;
                call.wParam = wParam;
                call.lParam = lParam;
                // A zero brush means that the control has no wish of its own, and the request goes
                // on to this window's handler.
                if (LRESULT brush = re->thunk(c, call)) {
                    if (pResult) *pResult = brush;
                    return TRUE;
                }
            }
        }
        if (const kv::ui::MessageMapEntry* ce = FindMessageEntry(WM_CTLCOLOR)) {
            kv::ui::Call call;
            call.message = message;
            call.wParam = wParam;
            call.lParam = lParam;
            r = ce->thunk(this, call);
            if (pResult) *pResult = r;
            return TRUE;
        }
        return FALSE;
    }
    const kv::ui::MessageMapEntry* e = FindMessageEntry(message);
    if (!e) {
        // Owner drawing goes back to the control's own object unless the
        // parent handles it itself.
        if (message == WM_DRAWITEM && lParam) {
            const auto* di = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            // Menu items are excluded because they have no control window to send the message back
            // to.
            if (di->CtlType != ODT_MENU && ReflectLastMsg(di->hwndItem, message, wParam, lParam, pResult)) return TRUE;
        } else if (message == WM_MEASUREITEM && lParam) {
            const auto* mi = reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam);
            if (mi->CtlType != ODT_MENU) {
                // WM_MEASUREITEM carries the control's id but no handle, so the control is looked
                // up among this window's children.
                HWND item = ::GetDlgItem(m_hWnd, static_cast<int>(mi->CtlID));
                if (item && ReflectLastMsg(item, message, wParam, lParam, pResult)) return TRUE;
            }
        }
        return FALSE;
    }
    kv::ui::Call call;
    call.message = message;
    call.wParam = wParam;
    call.lParam = lParam;
    // The handler may destroy the window and delete this object: nothing
    // here touches the object after the call.
    r = e->thunk(this, call);
    if (pResult) *pResult = r;
    return TRUE;
}

HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }

BOOL CWnd::ReflectLastMsg(HWND hWndChild, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    CWnd* child = FromHandlePermanent(hWndChild);
    if (!child) return FALSE;
    return child->OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

// Looks for a reflected entry in the control's own maps, most derived class first. TRUE means that
// the control has dealt with the message and the parent's handlers are not asked.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    using kv::ui::EntryKind;
    EntryKind kind;
    UINT code;
    NMHDR* nmhdr = nullptr;
    if (message == WM_COMMAND) {
        kind = EntryKind::ReflectCommand;
        code = HIWORD(wParam);
    } else if (message == WM_NOTIFY) {
        kind = EntryKind::ReflectNotify;
        nmhdr = reinterpret_cast<NMHDR*>(lParam);
        if (!nmhdr) return FALSE;
        code = nmhdr->code;
    } else {
        // WM_DRAWITEM and WM_MEASUREITEM end here: a control that draws itself has to answer them
        // in its own OnChildNotify.
        return FALSE;
    }
    for (const kv::ui::MessageMap* map = GetMessageMap(); map; map = map->base ? map->base() : nullptr) {
        for (const kv::ui::MessageMapEntry* e = map->entries; e->kind != EntryKind::End; ++e) {
            if (e->kind != kind) continue;
            // Command codes are 16 bits wide and compared as such; notification codes are compared
            // in full, unlike in OnCmdMsg, where they arrive cut to their low word.
            if (kind == EntryKind::ReflectCommand ? LOWORD(e->code) != LOWORD(code) : e->code != code) continue;
            kv::ui::Call call;
            call.message = message;
            call.wParam = wParam;
            call.lParam = lParam;
            call.id = static_cast<UINT>(GetDlgCtrlID());
            call.nmhdr = nmhdr;
            LRESULT dummy = 0;
            // OnCommand passes no result pointer, so a local one stands ready for handlers that
            // write a result.
            call.result = pResult ? pResult : &dummy;
            return e->thunk(this, call) ? TRUE : FALSE;
        }
    }
    return FALSE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT nID = LOWORD(wParam);
    HWND hWndCtrl = reinterpret_cast<HWND>(lParam);
    int nCode = HIWORD(wParam);
    if (!hWndCtrl) {
        // Without a control the command comes from a menu or an accelerator, and the high word is
        // dropped so that both find the same entry. An accelerator's wParam of 0x00010064 becomes
        // id 100 with CN_COMMAND.
        nCode = CN_COMMAND;
    } else {
        // The control may have been destroyed since it sent the message. Reflection is then
        // skipped, but the parent still gets the command with its code.
        if (!::IsWindow(hWndCtrl)) hWndCtrl = nullptr;
        if (hWndCtrl && ReflectLastMsg(hWndCtrl, WM_COMMAND, wParam, lParam, nullptr)) return TRUE;
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
    auto* nmhdr = reinterpret_cast<NMHDR*>(lParam);
    if (!nmhdr) return FALSE;
    // The control's object comes first; when it does not take the notification, the id and the
    // packed code go through this window's message maps.
    if (nmhdr->hwndFrom && ReflectLastMsg(nmhdr->hwndFrom, WM_NOTIFY, 0, lParam, pResult)) return TRUE;
    AFX_NOTIFY notify{pResult, nmhdr};
    return OnCmdMsg(static_cast<UINT>(nmhdr->idFrom), static_cast<int>(MAKELONG(nmhdr->code & 0xFFFF, WM_NOTIFY)),
                    &notify, nullptr);
}

// ---------------------------------------------------------------------------
// Modal loops.
namespace kv::ui {
const std::vector<CWnd*>& modal_stack() { return t_modal; }
bool run_modal_idle(CWnd* modal) {
    // Called through a copy, so a hook that installs another one does not replace itself in
    // mid-call.
    ModalIdleHook hook = idle_hook();
    return hook && hook(modal);
}
ModalIdleHook set_modal_idle_hook(ModalIdleHook hook) {
    // After the swap the parameter holds the former hook, which is returned so that the caller can
    // put it back later.
    std::swap(idle_hook(), hook);
    return hook;
}
}  // namespace kv::ui

BOOL CWnd::ContinueModal() { return (m_nFlags & WF_CONTINUEMODAL) != 0; }

// Sets the result and asks the loop to stop; RunModalLoop returns once the message being handled
// is finished. A further call still changes the result but posts no second wake-up. The wake-up
// goes to the calling thread's queue, so this must be called on the thread that runs the loop.
void CWnd::EndModalLoop(int nResult) {
    m_nModalResult = nResult;
    if (m_nFlags & WF_CONTINUEMODAL) {
        m_nFlags &= ~WF_CONTINUEMODAL;
        ::PostMessage(nullptr, WM_NULL, 0, 0);  // wakes a loop waiting for messages
    }
}

// Handles messages until EndModalLoop is called, the window is destroyed, the session ends or
// WM_QUIT arrives, then returns the last result set. The object must outlive the loop, because its
// flags and result are still used at the end, even after its window is gone.
int CWnd::RunModalLoop(DWORD) {
    m_nFlags |= WF_CONTINUEMODAL | WF_MODALLOOP;
    t_modal.push_back(this);
    struct Pop {
        CWnd* self;
        ~Pop() {
            auto it = std::find(t_modal.rbegin(), t_modal.rend(), self);
            // Turns the reverse iterator into a forward one for the same element: with A, B on the
            // stack and B ending, it erases index 1. Searching from the back removes the innermost
            // entry if an object appears twice.
            if (it != t_modal.rend()) t_modal.erase(std::next(it).base());
            self->m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
            kv::ui::modal_loop_ended();
        }
    } pop{this};
    // Kept as a copy because m_hWnd turns null when the window is destroyed, while the loop still
    // needs the handle to notice that.
    HWND self = m_hWnd;
    // A window beneath that holds the mouse (a button pressed when a field's
    // check opened this box, a drag) lets it go: the tap under way ends
    // there, and the taps on this window are its own. An owner that is
    // disabled already (a dialog over a dialog) would not let it go itself.
    if (HWND held = ::GetCapture(); held && held != self && !(self && ::IsChild(self, held))) ::ReleaseCapture();
    while (ContinueModal()) {
        if (self && !::IsWindow(self)) break;  // destroyed from inside
        // No one is left to answer once the session ends under the program.
        if (kv::ui::session_ending()) {
            EndModalLoop(IDCANCEL);
            break;
        }
        MSG msg;
        // Only looks, so that AfxPumpMessage can take the message without blocking. One message is
        // handled per round, so the end of the loop and the window's existence are checked before
        // the next one.
        if (::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!AfxPumpMessage()) break;  // WM_QUIT, put back for the outer loop
            continue;
        }
        kv::ui::ModalIdleHook hook = idle_hook();
        // A hook that returns TRUE wants another round, so the loop does not sleep yet. FALSE lets
        // it wait until a message comes.
        if (hook && hook(this)) continue;
        ::WaitMessage();
    }
    return m_nModalResult;
}

BOOL AfxPumpMessage() {
    MSG msg;
    // GetMessage returns zero for WM_QUIT. Posting it again, with its exit code, ends each
    // enclosing modal loop in turn until the application's own loop receives it.
    if (!::GetMessage(&msg, nullptr, 0, 0)) {
        // Put the quit back for the loop that owns it.
        ::PostQuitMessage(static_cast<int>(msg.wParam));
        return FALSE;
    }
    if (msg.message != WM_NULL && !AfxPreTranslateMessage(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
    return TRUE;
}

BOOL AfxPreTranslateMessage(MSG* pMsg) {
    if (CWinApp* app = AfxGetApp()) return app->PreTranslateMessage(pMsg);
    // Without an application there is no main window to stop at, so the walk goes up to the
    // target's top-level window.
    return CWnd::WalkPreTranslateTree(nullptr, pMsg);
}

CWnd* AfxGetMainWnd() {
    CWinApp* app = AfxGetApp();
    return app ? app->m_pMainWnd : nullptr;
}

// Default handlers.
int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
// These handlers are for derived classes whose maps name them and which call the base version.
// They ignore their arguments and forward the recorded message through Default(). CWnd's own map
// is empty, so an unmapped message reaches the default procedure without passing here.
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() {
    // Last message of the window: the object lets go of it.
    HWND h = m_hWnd;
    // Saved with the handle before the default handling, so the steps below do not depend on what
    // that leaves in the object.
    WNDPROC super = m_pfnSuper;
    Default();
    // Once Detach has cleared the binding, AfxWndProc finds no object for the handle and does not
    // repeat these steps. PostNcDestroy must stay last, since the object may delete itself there.
    if (h && kv::ui::detail::get_object(h) == this) {
        Detach();
        if (super) ::SetWindowLong(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(super));
        quit_if_main(this);
        PostNcDestroy();
    }
}
void CWnd::OnPaint() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
UINT CWnd::OnGetDlgCode() { return static_cast<UINT>(Default()); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnSettingChange(UINT, LPCTSTR) { Default(); }
void CWnd::OnCancelMode() { Default(); }
