// The root of the framework's window, document and application classes:
// run-time class information and message maps, static tables of handlers
// that the window and command routing search from the most derived class up.
#pragma once

#include <cstdint>

#include "core/CObject.h"
#include "framework/winctrl.h"

class CCmdTarget;
class CCmdUI;
class CWnd;

// ---------------------------------------------------------------------------
// Run-time classes: the class name, the base class and, for dynamically
// creatable classes, a factory.
struct CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;
    CObject* (*m_pfnCreateObject)();
    CRuntimeClass* (*m_pfnGetBaseClass)();

    // Null when the class is not dynamically creatable.
    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
    BOOL IsDerivedFrom(const CRuntimeClass* base) const;
};

#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())

#define DECLARE_DYNAMIC(class_name)                 \
public:                                             \
    static CRuntimeClass* GetThisClass();           \
    virtual CRuntimeClass* GetRuntimeClass() const;

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name)       \
    static CObject* CreateObject();

#define KV_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, factory)                                     \
    CRuntimeClass* class_name::GetThisClass() {                                                             \
        static CRuntimeClass rc = {#class_name, static_cast<int>(sizeof(class_name)), 0xFFFF, factory,      \
                                   &base_class_name::GetThisClass};                                         \
        return &rc;                                                                                         \
    }                                                                                                       \
    CRuntimeClass* class_name::GetRuntimeClass() const { return class_name::GetThisClass(); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) KV_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, nullptr)
#define IMPLEMENT_DYNCREATE(class_name, base_class_name)           \
    CObject* class_name::CreateObject() { return new class_name; } \
    KV_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, &class_name::CreateObject)

#define DYNAMIC_DOWNCAST(class_name, object) dynamic_cast<class_name*>(object)
#define STATIC_DOWNCAST(class_name, object) static_cast<class_name*>(object)

// ---------------------------------------------------------------------------
// Command codes of OnCmdMsg: a control's notification code (0 for a menu or
// button command), CN_UPDATE_COMMAND_UI to ask for a command's state, and
// MAKELONG(code, WM_NOTIFY) for a WM_NOTIFY notification (pExtra is then an
// AFX_NOTIFY).
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI ((UINT)(-1))

struct AFX_NOTIFY {
    LRESULT* pResult;
    NMHDR* pNMHDR;
};

// Filled by OnCmdMsg instead of calling the handler, to ask whether one exists.
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
};

namespace kv::ui {

enum class EntryKind : uint8_t {
    End,
    Message,         // a window message
    Registered,      // a registered message, its number read from a variable
    Command,         // WM_COMMAND with a code (0: menu command or BN_CLICKED) and an id range
    UpdateUI,        // command state asked at idle
    Notify,          // WM_NOTIFY with a code and an id range
    ReflectCommand,  // a control's own WM_COMMAND notification, reflected to it
    ReflectNotify,   // a control's own WM_NOTIFY notification, reflected to it
};

// What a handler is called with.
struct Call {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    UINT id = 0;
    NMHDR* nmhdr = nullptr;
    LRESULT* result = nullptr;
    CCmdUI* cmdUI = nullptr;
};

// Calls the member function behind an entry; for commands and notifications
// the result says whether the entry handled it (the "ex" forms return the
// handler's answer, the others TRUE).
using Thunk = LRESULT (*)(CCmdTarget* target, Call& call);

struct MessageMapEntry {
    EntryKind kind;
    UINT message;
    UINT code;
    UINT firstId;
    UINT lastId;
    const UINT* registered;
    Thunk thunk;
};

struct MessageMap {
    const MessageMap* (*base)();
    const MessageMapEntry* entries;
};

}  // namespace kv::ui

typedef kv::ui::MessageMap AFX_MSGMAP;
typedef kv::ui::MessageMapEntry AFX_MSGMAP_ENTRY;

#ifndef afx_msg
#define afx_msg
#endif

#define DECLARE_MESSAGE_MAP()                                \
protected:                                                   \
    static const kv::ui::MessageMap* GetThisMessageMap();    \
    virtual const kv::ui::MessageMap* GetMessageMap() const;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                            \
    const kv::ui::MessageMap* theClass::GetMessageMap() const { return GetThisMessageMap(); }             \
    const kv::ui::MessageMap* theClass::GetThisMessageMap() {                                             \
        typedef theClass ThisClass;                                                                       \
        typedef baseClass TheBaseClass;                                                                   \
        static_assert(sizeof(ThisClass) > 0);                                                             \
        static const kv::ui::MessageMapEntry kvEntries[] = {
#define END_MESSAGE_MAP()                                                                                 \
    {kv::ui::EntryKind::End, 0, 0, 0, 0, nullptr, nullptr}                                                \
    }                                                                                                     \
    ;                                                                                                     \
    static const kv::ui::MessageMap kvMap = {&TheBaseClass::GetThisMessageMap, &kvEntries[0]};            \
    return &kvMap;                                                                                        \
    }

// ---------------------------------------------------------------------------
class CCmdTarget : public CObject {
public:
    static CRuntimeClass* GetThisClass();
    virtual CRuntimeClass* GetRuntimeClass() const;
    BOOL IsKindOf(const CRuntimeClass* rc) const;

    CCmdTarget() = default;
    ~CCmdTarget() override = default;

    // Runs the handler of a command, control notification (nCode, see
    // CN_COMMAND) or command-state request found in this object's message
    // map; FALSE when it has none.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

    // The entry of a window message (or registered message) in the map,
    // searched from this class up; null when none.
    const kv::ui::MessageMapEntry* FindMessageEntry(UINT message) const;

protected:
    static const kv::ui::MessageMap* GetThisMessageMap();
    virtual const kv::ui::MessageMap* GetMessageMap() const;
};

// ---------------------------------------------------------------------------
// A command's state, set by its update handler: for a control in a bar the
// control itself is changed.
class CCmdUI {
public:
    UINT m_nID = 0;
    UINT m_nIndex = 0;
    CWnd* m_pOther = nullptr;
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;

    virtual ~CCmdUI() = default;
    virtual void Enable(BOOL bOn = TRUE);
    // 0 unchecked, 1 checked, 2 indeterminate.
    virtual void SetCheck(int nCheck = 1);
    virtual void SetRadio(BOOL bOn = TRUE) { SetCheck(bOn ? 1 : 0); }
    virtual void SetText(LPCTSTR lpszText);
    void ContinueRouting() { m_bContinueRouting = TRUE; }
    // Asks the target for the state; with bDisableIfNoHndler a command that
    // has neither an update handler nor a command handler is disabled.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
};


