// The entries of message maps: one macro per kind of handler, each calling
// the member function with the arguments cracked from the message.
#pragma once

#include "framework/CWnd.h"

namespace kv::ui::thunk {

template <class T, auto F>
LRESULT v(CCmdTarget* t, Call&) {
    (static_cast<T*>(t)->*F)();
    return 0;
}
// Control colours: the device context the control paints with, the control
// and the kind; the brush (or NULL) is the result.
template <class T, auto F>
LRESULT ctlcolor(CCmdTarget* t, Call& c) {
    CDC dc;
    dc.Attach(reinterpret_cast<HDC>(c.wParam));
    const LRESULT r = reinterpret_cast<LRESULT>((static_cast<T*>(t)->*F)(
        &dc, CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam)), static_cast<UINT>(c.message - WM_CTLCOLORMSGBOX)));
    dc.Detach();
    return r;
}
template <class T, auto F>
LRESULT ctlcolor_reflect(CCmdTarget* t, Call& c) {
    CDC dc;
    dc.Attach(reinterpret_cast<HDC>(c.wParam));
    const LRESULT r = reinterpret_cast<LRESULT>(
        (static_cast<T*>(t)->*F)(&dc, static_cast<UINT>(c.message - WM_CTLCOLORMSGBOX)));
    dc.Detach();
    return r;
}
template <class T, auto F>
LRESULT create(CCmdTarget* t, Call& c) {
    return (static_cast<T*>(t)->*F)(reinterpret_cast<LPCREATESTRUCT>(c.lParam));
}
template <class T, auto F>
LRESULT size(CCmdTarget* t, Call& c) {
    (static_cast<T*>(t)->*F)(static_cast<UINT>(c.wParam), GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam));
    return 0;
}
template <class T, auto F>
LRESULT move(CCmdTarget* t, Call& c) {
    (static_cast<T*>(t)->*F)(GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam));
    return 0;
}
template <class T, auto F>
LRESULT timer(CCmdTarget* t, Call& c) {
    (static_cast<T*>(t)->*F)(static_cast<UINT_PTR>(c.wParam));
    return 0;
}
template <class T, auto F>
LRESULT focus(CCmdTarget* t, Call& c) {
    (static_cast<T*>(t)->*F)(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam)));
    return 0;
}
template <class T, auto F>
LRESULT capture(CCmdTarget* t, Call& c) {
    (static_cast<T*>(t)->*F)(CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam)));
    return 0;
}
template <class T, auto F>
LRESULT mouse(CCmdTarget* t, Call& c) {
    (static_cast<T*>(t)->*F)(static_cast<UINT>(c.wParam), CPoint(c.lParam));
    return 0;
}
template <class T, auto F>
LRESULT key(CCmdTarget* t, Call& c) {
    (static_cast<T*>(t)->*F)(static_cast<UINT>(c.wParam), LOWORD(c.lParam), HIWORD(c.lParam));
    return 0;
}
template <class T, auto F>
LRESULT show(CCmdTarget* t, Call& c) {
    (static_cast<T*>(t)->*F)(static_cast<BOOL>(c.wParam), static_cast<UINT>(c.lParam));
    return 0;
}
template <class T, auto F>
LRESULT enable(CCmdTarget* t, Call& c) {
    (static_cast<T*>(t)->*F)(static_cast<BOOL>(c.wParam));
    return 0;
}
template <class T, auto F>
LRESULT activate(CCmdTarget* t, Call& c) {
    (static_cast<T*>(t)->*F)(LOWORD(c.wParam), CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam)),
                             static_cast<BOOL>(HIWORD(c.wParam)));
    return 0;
}
template <class T, auto F>
LRESULT erase(CCmdTarget* t, Call& c) {
    CDC dc;
    dc.Attach(reinterpret_cast<HDC>(c.wParam));
    const BOOL r = (static_cast<T*>(t)->*F)(&dc);
    dc.Detach();
    return r;
}
template <class T, auto F>
LRESULT uresult(CCmdTarget* t, Call&) {
    return static_cast<LRESULT>((static_cast<T*>(t)->*F)());
}
template <class T, auto F>
LRESULT hittest(CCmdTarget* t, Call& c) {
    return (static_cast<T*>(t)->*F)(CPoint(c.lParam));
}
template <class T, auto F>
LRESULT syscommand(CCmdTarget* t, Call& c) {
    (static_cast<T*>(t)->*F)(static_cast<UINT>(c.wParam), c.lParam);
    return 0;
}
template <class T, auto F>
LRESULT setting(CCmdTarget* t, Call& c) {
    (static_cast<T*>(t)->*F)(static_cast<UINT>(c.wParam), reinterpret_cast<LPCTSTR>(c.lParam));
    return 0;
}
template <class T, auto F>
LRESULT lr(CCmdTarget* t, Call& c) {
    return (static_cast<T*>(t)->*F)(c.wParam, c.lParam);
}
// Commands and notifications: nonzero means handled.
template <class T, auto F>
LRESULT cmd(CCmdTarget* t, Call&) {
    (static_cast<T*>(t)->*F)();
    return TRUE;
}
template <class T, auto F>
LRESULT cmd_id(CCmdTarget* t, Call& c) {
    (static_cast<T*>(t)->*F)(c.id);
    return TRUE;
}
template <class T, auto F>
LRESULT cmd_ex(CCmdTarget* t, Call& c) {
    return (static_cast<T*>(t)->*F)(c.id) ? TRUE : FALSE;
}
template <class T, auto F>
LRESULT update(CCmdTarget* t, Call& c) {
    (static_cast<T*>(t)->*F)(c.cmdUI);
    return TRUE;
}
template <class T, auto F>
LRESULT notify(CCmdTarget* t, Call& c) {
    (static_cast<T*>(t)->*F)(c.nmhdr, c.result);
    return TRUE;
}
template <class T, auto F>
LRESULT notify_id(CCmdTarget* t, Call& c) {
    (static_cast<T*>(t)->*F)(c.id, c.nmhdr, c.result);
    return TRUE;
}
template <class T, auto F>
LRESULT notify_ex(CCmdTarget* t, Call& c) {
    return (static_cast<T*>(t)->*F)(c.id, c.nmhdr, c.result) ? TRUE : FALSE;
}
template <class T, auto F>
LRESULT reflect_ex(CCmdTarget* t, Call&) {
    return (static_cast<T*>(t)->*F)() ? TRUE : FALSE;
}
template <class T, auto F>
LRESULT reflect_notify_ex(CCmdTarget* t, Call& c) {
    return (static_cast<T*>(t)->*F)(c.nmhdr, c.result) ? TRUE : FALSE;
}

}  // namespace kv::ui::thunk

// A member of the class being mapped, checked against the signature its
// entry calls it with.
#define KV_MEMBER(signature, name) static_cast<signature>(&ThisClass::name)
#define KV_ENTRY(kind, message, code, first, last, registered, thunk) \
    {kv::ui::EntryKind::kind, (UINT)(message), (UINT)(code), (UINT)(first), (UINT)(last), registered, thunk},
#define KV_WM(message, form, signature, name) \
    KV_ENTRY(Message, message, 0, 0, 0, nullptr, (&kv::ui::thunk::form<ThisClass, KV_MEMBER(signature, name)>))

// Window messages.
#define ON_WM_CREATE() KV_WM(WM_CREATE, create, int (ThisClass::*)(LPCREATESTRUCT), OnCreate)
#define ON_WM_DESTROY() KV_WM(WM_DESTROY, v, void (ThisClass::*)(), OnDestroy)
#define ON_WM_NCDESTROY() KV_WM(WM_NCDESTROY, v, void (ThisClass::*)(), OnNcDestroy)
#define ON_WM_PAINT() KV_WM(WM_PAINT, v, void (ThisClass::*)(), OnPaint)
#define ON_WM_CLOSE() KV_WM(WM_CLOSE, v, void (ThisClass::*)(), OnClose)
#define ON_WM_SIZE() KV_WM(WM_SIZE, size, void (ThisClass::*)(UINT, int, int), OnSize)
#define ON_WM_MOVE() KV_WM(WM_MOVE, move, void (ThisClass::*)(int, int), OnMove)
#define ON_WM_TIMER() KV_WM(WM_TIMER, timer, void (ThisClass::*)(UINT_PTR), OnTimer)
#define ON_WM_SETFOCUS() KV_WM(WM_SETFOCUS, focus, void (ThisClass::*)(CWnd*), OnSetFocus)
#define ON_WM_KILLFOCUS() KV_WM(WM_KILLFOCUS, focus, void (ThisClass::*)(CWnd*), OnKillFocus)
#define ON_WM_LBUTTONDOWN() KV_WM(WM_LBUTTONDOWN, mouse, void (ThisClass::*)(UINT, CPoint), OnLButtonDown)
#define ON_WM_LBUTTONUP() KV_WM(WM_LBUTTONUP, mouse, void (ThisClass::*)(UINT, CPoint), OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() KV_WM(WM_LBUTTONDBLCLK, mouse, void (ThisClass::*)(UINT, CPoint), OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() KV_WM(WM_RBUTTONDOWN, mouse, void (ThisClass::*)(UINT, CPoint), OnRButtonDown)
#define ON_WM_RBUTTONUP() KV_WM(WM_RBUTTONUP, mouse, void (ThisClass::*)(UINT, CPoint), OnRButtonUp)
#define ON_WM_MOUSEMOVE() KV_WM(WM_MOUSEMOVE, mouse, void (ThisClass::*)(UINT, CPoint), OnMouseMove)
#define ON_WM_KEYDOWN() KV_WM(WM_KEYDOWN, key, void (ThisClass::*)(UINT, UINT, UINT), OnKeyDown)
#define ON_WM_KEYUP() KV_WM(WM_KEYUP, key, void (ThisClass::*)(UINT, UINT, UINT), OnKeyUp)
#define ON_WM_CHAR() KV_WM(WM_CHAR, key, void (ThisClass::*)(UINT, UINT, UINT), OnChar)
#define ON_WM_SYSKEYDOWN() KV_WM(WM_SYSKEYDOWN, key, void (ThisClass::*)(UINT, UINT, UINT), OnSysKeyDown)
#define ON_WM_SHOWWINDOW() KV_WM(WM_SHOWWINDOW, show, void (ThisClass::*)(BOOL, UINT), OnShowWindow)
#define ON_WM_ENABLE() KV_WM(WM_ENABLE, enable, void (ThisClass::*)(BOOL), OnEnable)
#define ON_WM_ACTIVATE() KV_WM(WM_ACTIVATE, activate, void (ThisClass::*)(UINT, CWnd*, BOOL), OnActivate)
#define ON_WM_ERASEBKGND() KV_WM(WM_ERASEBKGND, erase, BOOL (ThisClass::*)(CDC*), OnEraseBkgnd)
#define ON_WM_GETDLGCODE() KV_WM(WM_GETDLGCODE, uresult, UINT (ThisClass::*)(), OnGetDlgCode)
#define ON_WM_NCHITTEST() KV_WM(WM_NCHITTEST, hittest, LRESULT (ThisClass::*)(CPoint), OnNcHitTest)
#define ON_WM_SYSCOMMAND() KV_WM(WM_SYSCOMMAND, syscommand, void (ThisClass::*)(UINT, LPARAM), OnSysCommand)
#define ON_WM_CAPTURECHANGED() KV_WM(WM_CAPTURECHANGED, capture, void (ThisClass::*)(CWnd*), OnCaptureChanged)
#define ON_WM_SETTINGCHANGE() KV_WM(WM_SETTINGCHANGE, setting, void (ThisClass::*)(UINT, LPCTSTR), OnSettingChange)
#define ON_WM_WININICHANGE() ON_WM_SETTINGCHANGE()
#define ON_WM_CTLCOLOR() KV_WM(WM_CTLCOLOR, ctlcolor, HBRUSH (ThisClass::*)(CDC*, CWnd*, UINT), OnCtlColor)
#define ON_WM_CTLCOLOR_REFLECT() \
    KV_WM(KV_WM_REFLECT_CTLCOLOR, ctlcolor_reflect, HBRUSH (ThisClass::*)(CDC*, UINT), CtlColor)
#define ON_WM_CANCELMODE() KV_WM(WM_CANCELMODE, v, void (ThisClass::*)(), OnCancelMode)

// Any message, with a handler LRESULT (WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn) KV_WM(message, lr, LRESULT (ThisClass::*)(WPARAM, LPARAM), memberFxn)
// A registered message: nMessageVariable holds the number RegisterWindowMessage gave.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn)                                        \
    KV_ENTRY(Registered, 0, 0, 0, 0, &(nMessageVariable),                                          \
             (&kv::ui::thunk::lr<ThisClass, KV_MEMBER(LRESULT (ThisClass::*)(WPARAM, LPARAM), memberFxn)>))

// Commands (menu items, buttons, posted WM_COMMAND).
#define ON_COMMAND(id, memberFxn) \
    KV_ENTRY(Command, 0, CN_COMMAND, id, id, nullptr, (&kv::ui::thunk::cmd<ThisClass, KV_MEMBER(void (ThisClass::*)(), memberFxn)>))
#define ON_COMMAND_EX(id, memberFxn)     \
    KV_ENTRY(Command, 0, CN_COMMAND, id, id, nullptr, \
             (&kv::ui::thunk::cmd_ex<ThisClass, KV_MEMBER(BOOL (ThisClass::*)(UINT), memberFxn)>))
#define ON_COMMAND_RANGE(idFirst, idLast, memberFxn) \
    KV_ENTRY(Command, 0, CN_COMMAND, idFirst, idLast, nullptr, \
             (&kv::ui::thunk::cmd_id<ThisClass, KV_MEMBER(void (ThisClass::*)(UINT), memberFxn)>))
#define ON_COMMAND_EX_RANGE(idFirst, idLast, memberFxn) \
    KV_ENTRY(Command, 0, CN_COMMAND, idFirst, idLast, nullptr, \
             (&kv::ui::thunk::cmd_ex<ThisClass, KV_MEMBER(BOOL (ThisClass::*)(UINT), memberFxn)>))
#define ON_UPDATE_COMMAND_UI(id, memberFxn) \
    KV_ENTRY(UpdateUI, 0, 0, id, id, nullptr, (&kv::ui::thunk::update<ThisClass, KV_MEMBER(void (ThisClass::*)(CCmdUI*), memberFxn)>))
#define ON_UPDATE_COMMAND_UI_RANGE(idFirst, idLast, memberFxn) \
    KV_ENTRY(UpdateUI, 0, 0, idFirst, idLast, nullptr,          \
             (&kv::ui::thunk::update<ThisClass, KV_MEMBER(void (ThisClass::*)(CCmdUI*), memberFxn)>))

// Control notifications sent as WM_COMMAND.
#define ON_CONTROL(code, id, memberFxn) \
    KV_ENTRY(Command, 0, code, id, id, nullptr, (&kv::ui::thunk::cmd<ThisClass, KV_MEMBER(void (ThisClass::*)(), memberFxn)>))
#define ON_CONTROL_RANGE(code, idFirst, idLast, memberFxn) \
    KV_ENTRY(Command, 0, code, idFirst, idLast, nullptr,    \
             (&kv::ui::thunk::cmd_id<ThisClass, KV_MEMBER(void (ThisClass::*)(UINT), memberFxn)>))
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(BN_SETFOCUS, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(BN_KILLFOCUS, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn) ON_CONTROL(STN_DBLCLK, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(EN_MAXTEXT, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_DBLCLK(id, memberFxn) ON_CONTROL(CBN_DBLCLK, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn) ON_CONTROL(CBN_SETFOCUS, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_EDITUPDATE(id, memberFxn) ON_CONTROL(CBN_EDITUPDATE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_SELENDCANCEL(id, memberFxn) ON_CONTROL(CBN_SELENDCANCEL, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)

// Notifications sent as WM_NOTIFY.
#define ON_NOTIFY(code, id, memberFxn) \
    KV_ENTRY(Notify, 0, code, id, id, nullptr, (&kv::ui::thunk::notify<ThisClass, KV_MEMBER(void (ThisClass::*)(NMHDR*, LRESULT*), memberFxn)>))
#define ON_NOTIFY_RANGE(code, idFirst, idLast, memberFxn) \
    KV_ENTRY(Notify, 0, code, idFirst, idLast, nullptr,    \
             (&kv::ui::thunk::notify_id<ThisClass, KV_MEMBER(void (ThisClass::*)(UINT, NMHDR*, LRESULT*), memberFxn)>))
#define ON_NOTIFY_EX(code, id, memberFxn) \
    KV_ENTRY(Notify, 0, code, id, id, nullptr, \
             (&kv::ui::thunk::notify_ex<ThisClass, KV_MEMBER(BOOL (ThisClass::*)(UINT, NMHDR*, LRESULT*), memberFxn)>))
#define ON_NOTIFY_EX_RANGE(code, idFirst, idLast, memberFxn) \
    KV_ENTRY(Notify, 0, code, idFirst, idLast, nullptr,       \
             (&kv::ui::thunk::notify_ex<ThisClass, KV_MEMBER(BOOL (ThisClass::*)(UINT, NMHDR*, LRESULT*), memberFxn)>))

// Reflected notifications: a control handles its own notification before its
// parent sees it. The plain forms keep it from the parent; the "ex" forms let
// the parent have it too when the handler returns FALSE.
#define ON_CONTROL_REFLECT(code, memberFxn) \
    KV_ENTRY(ReflectCommand, 0, code, 0, 0, nullptr, (&kv::ui::thunk::cmd<ThisClass, KV_MEMBER(void (ThisClass::*)(), memberFxn)>))
#define ON_CONTROL_REFLECT_EX(code, memberFxn) \
    KV_ENTRY(ReflectCommand, 0, code, 0, 0, nullptr, \
             (&kv::ui::thunk::reflect_ex<ThisClass, KV_MEMBER(BOOL (ThisClass::*)(), memberFxn)>))
#define ON_NOTIFY_REFLECT(code, memberFxn) \
    KV_ENTRY(ReflectNotify, 0, code, 0, 0, nullptr, \
             (&kv::ui::thunk::notify<ThisClass, KV_MEMBER(void (ThisClass::*)(NMHDR*, LRESULT*), memberFxn)>))
#define ON_NOTIFY_REFLECT_EX(code, memberFxn) \
    KV_ENTRY(ReflectNotify, 0, code, 0, 0, nullptr, \
             (&kv::ui::thunk::reflect_notify_ex<ThisClass, KV_MEMBER(BOOL (ThisClass::*)(NMHDR*, LRESULT*), memberFxn)>))
