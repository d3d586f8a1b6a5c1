// Dialog windows made from templates, the dialog manager's keyboard handling
// and the registry of templates.
#include <map>
#include <mutex>

#include "framework/DialogTemplate.h"
#include "framework/canvas.h"
#include "framework/winctrl.h"
#include "framework/window_internal.h"

using namespace kv::ui::detail;

namespace kv::ui {

namespace {
// One mutex guards both the resolver and the map. Each template sits in its own allocation, so a
// pointer handed out is unaffected when other ids are added or removed.
struct Templates {
    std::mutex m;
    TemplateResolver resolver;
    std::map<UINT, std::unique_ptr<DialogTemplate>> byId;
};
// Built on first use and never deleted, so the registry still works for code that runs during
// static construction or destruction.
Templates& templates() {
    static Templates* t = new Templates;
    return *t;
}
}  // namespace

// The swap installs the new resolver and hands back the previous one, so a caller can put it back
// later. An empty resolver leaves just the registry.
TemplateResolver set_template_resolver(TemplateResolver resolver) {
    std::lock_guard<std::mutex> lock(templates().m);
    std::swap(templates().resolver, resolver);
    return resolver;
}

// Adding an id that is already there destroys the earlier template, and with it the target of
// pointers that find_dialog_template gave out for that id.
void add_dialog_template(UINT id, DialogTemplate t) {
    std::lock_guard<std::mutex> lock(templates().m);
    templates().byId[id] = std::make_unique<DialogTemplate>(std::move(t));
}

void remove_dialog_template(UINT id) {
    std::lock_guard<std::mutex> lock(templates().m);
    templates().byId.erase(id);
}

// The resolver is asked first and the registry second. A template found in the registry stays
// owned by it, so the pointer is good until that id is replaced or removed.
const DialogTemplate* find_dialog_template(HINSTANCE module, const wchar_t* name) {
    // The resolver is copied under the lock but called outside it: it may then call the registry
    // functions itself without deadlocking on the non-recursive mutex.
    TemplateResolver resolver;
    {
        std::lock_guard<std::mutex> lock(templates().m);
        resolver = templates().resolver;
    }
    if (resolver) {
        if (const DialogTemplate* t = resolver(module, name)) return t;
    }
    // The registry is keyed by number, so a real string cannot match. An integer resource is a
    // small number stored in the pointer: MAKEINTRESOURCE(101) looks up byId[101].
    if (!IS_INTRESOURCE(name)) return nullptr;
    std::lock_guard<std::mutex> lock(templates().m);
    auto it = templates().byId.find(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name)));
    return it == templates().byId.end() ? nullptr : it->second.get();
}

// Makes the dialog window and its controls from a template; WM_INITDIALOG
// goes to the dialog procedure, and when it answers nonzero the first tab
// stop gets the focus. NULL when a control's class is unknown or the window
// could not be made.
HWND create_dialog(HINSTANCE instance, const DialogTemplate& t, HWND parent, DLGPROC proc, LPARAM init) {
    DWORD style = t.style;
    const bool child = (style & WS_CHILD) || (style & DS_CONTROL);
    // WS_CHILD and WS_POPUP exclude each other, so a template marked DS_CONTROL becomes a plain
    // child even if it also asks for a popup.
    if (child) style = (style | WS_CHILD) & ~WS_POPUP;
    // This extended style is what makes collect() descend into a child dialog, so its controls
    // join the tab order of the outer one.
    DWORD exStyle = t.exStyle | (child ? WS_EX_CONTROLPARENT : 0);
    // Created hidden whatever the template says, so the controls and the WM_INITDIALOG changes are
    // in place before the window is shown at the end.
    HWND dlg = CreateWindowEx(exStyle, L"#32770", t.caption.c_str(), style & ~WS_VISIBLE, t.x, t.y, t.cx, t.cy, parent,
                              0, instance, nullptr);
    if (!dlg) return nullptr;
    // The procedure is stored before the controls are made, so DefDlgProc can pass it messages
    // that arrive while they are created.
    if (Window* w = find_local(dlg)) {
        w->isDialog = true;
        w->dlgProc = proc;
    }
    for (const auto& item : t.items) {
        HWND c = CreateWindowEx(item.exStyle, item.className.c_str(), item.text.c_str(), item.style | WS_CHILD, item.x,
                                item.y, item.cx, item.cy, dlg, static_cast<UINT_PTR>(item.id), instance, nullptr);
        if (!c) {
            // Destroying the dialog also destroys the controls already made in it.
            DestroyWindow(dlg);
            return nullptr;
        }
    }
    const HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE);
    const LRESULT setFocus = SendMessage(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), init);
    // The dialog procedure may have destroyed the window while handling WM_INITDIALOG. Later steps
    // also run handlers, which is why IsWindow is asked again before each of them.
    if (!IsWindow(dlg)) return nullptr;
    if (setFocus) {
        // The control list may have changed inside the initialisation.
        const HWND target = GetNextDlgTabItem(dlg, nullptr, FALSE);
        if (target) {
            SetFocus(target);
            // An edit-like control gets all its text selected, so typing replaces it.
            if (SendMessage(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessage(target, EM_SETSEL, 0, -1);
        }
    }
    // Child dialogs are skipped because their position is relative to the parent, while this
    // arithmetic uses screen coordinates. With an owner from x 100 to 900 and a width of 300, the
    // left edge is 100 + (800 - 300) / 2 = 350.
    if (IsWindow(dlg) && (t.style & DS_CENTER) && !child) {
        // Centred over the owner, or the screen when there is none.
        RECT area{0, 0, screen_size().cx, screen_size().cy};
        if (parent) GetWindowRect(parent, &area);
        MoveWindow(dlg, area.left + ((area.right - area.left) - t.cx) / 2,
                   area.top + ((area.bottom - area.top) - t.cy) / 2, t.cx, t.cy, FALSE);
    }
    if (IsWindow(dlg) && (t.style & WS_VISIBLE)) ShowWindow(dlg, SW_SHOW);
    return IsWindow(dlg) ? dlg : nullptr;
}

}  // namespace kv::ui

namespace {

// The control's own state, not its parents' (a dialog sets its focus
// before it is shown).
bool shown_and_enabled(HWND c) {
    const auto style = static_cast<DWORD>(GetWindowLong(c, GWL_STYLE));
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// Controls in tab order, descending into child dialogs that hold controls.
void collect(HWND parent, std::vector<HWND>& out) {
    // Walks siblings in window order, depth first. A container is not listed itself, and a hidden
    // or disabled one hides everything inside it from the tab order.
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (GetWindowLong(c, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) {
            if (shown_and_enabled(c)) collect(c, out);
        } else {
            out.push_back(c);
        }
    }
}

// Tested here and not in collect(), so a current control that is no tab stop still has a place in
// the list to move on from.
bool is_tab_stop(HWND c) { return (GetWindowLong(c, GWL_STYLE) & WS_TABSTOP) && shown_and_enabled(c); }

// The reply to DM_GETDEFID carries a marker in the high word and the id in the low word; without
// the marker IDOK is assumed.
HWND default_button(HWND dialog) {
    const LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
    const int id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
    return GetDlgItem(dialog, id);
}

// A disabled button blocks the command, but a missing one does not: Escape still sends IDCANCEL in
// a dialog without a Cancel button, with a null handle in lParam.
void press(HWND dialog, int id, HWND button) {
    if (button && !IsWindowEnabled(button)) return;
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

}  // namespace

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    if (!IsWindow(dialog)) return nullptr;
    std::vector<HWND> all;
    collect(dialog, all);
    if (all.empty()) return nullptr;
    const int n = static_cast<int>(all.size());
    int start = -1;
    // The inner window of a control (a combo box's edit) counts as the control.
    for (HWND c = control; c && c != dialog && start < 0; c = GetParent(c))
        for (int i = 0; i < n; ++i)
            if (all[i] == c) start = i;
    if (start < 0) {
        // No current control: the first (or, going back, the last) tab stop.
        for (int k = 0; k < n; ++k) {
            HWND c = all[previous ? n - 1 - k : k];
            if (is_tab_stop(c)) return c;
        }
        return nullptr;
    }
    // Counting up to n wraps round and tests the starting control last, so a sole tab stop returns
    // itself. C++ keeps the sign in a remainder, hence the extra + n: with n = 4, start = 1 and k
    // = 2 going back, -1 becomes index 3.
    for (int k = 1; k <= n; ++k) {
        HWND c = all[((previous ? start - k : start + k) % n + n) % n];
        if (is_tab_stop(c)) return c;
    }
    return nullptr;
}

// TRUE means the message was used up, either as a dialog key or by being dispatched here, so the
// caller must not dispatch it again. FALSE leaves it to the caller.
BOOL IsDialogMessage(HWND dialog, LPMSG msg) {
    if (!msg || !IsWindow(dialog)) return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
    if (msg->message == WM_KEYDOWN) {
        // The receiving control is asked first whether it wants the key. If it does, the break in
        // the cases below leads to normal translation and dispatch.
        const LRESULT code = SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
        HWND focus = GetFocus();
        switch (msg->wParam) {
        case VK_TAB:
            if (code & (DLGC_WANTTAB | DLGC_WANTMESSAGE)) break;
            if (HWND next = GetNextDlgTabItem(dialog, focus, GetKeyState(VK_SHIFT) < 0)) {
                SetFocus(next);
                // SetFocus runs focus handlers that may destroy the control, so it is checked
                // before being sent more messages.
                if (IsWindow(next) && (SendMessage(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL))
                    SendMessage(next, EM_SETSEL, 0, -1);
            }
            return TRUE;
        case VK_RETURN: {
            if (code & DLGC_WANTMESSAGE) break;
            // A focused push button takes Enter ahead of the default button; from other controls,
            // Enter goes to the default.
            const LRESULT focusCode = focus ? SendMessage(focus, WM_GETDLGCODE, 0, 0) : 0;
            if (focus && IsChild(dialog, focus) && (focusCode & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
                press(dialog, GetDlgCtrlID(focus), focus);
            } else {
                HWND def = default_button(dialog);
                const LRESULT d = SendMessage(dialog, DM_GETDEFID, 0, 0);
                press(dialog, HIWORD(d) == DC_HASDEFID ? LOWORD(d) : IDOK, def);
            }
            return TRUE;
        }
        case VK_ESCAPE:
            if (code & DLGC_WANTMESSAGE) break;
            press(dialog, IDCANCEL, GetDlgItem(dialog, IDCANCEL));
            return TRUE;
        default:
            break;
        }
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}

// Marks the dialog as ended and stores the result; the window is not destroyed here. Windows
// without the dialog mark are refused.
BOOL EndDialog(HWND dialog, INT_PTR result) {
    Window* w = find_local(dialog);
    if (!w || !w->isDialog) return FALSE;
    w->ended = true;
    w->endResult = result;
    return TRUE;
}

// The dialog procedure sees each message first, and a zero answer from it leads to the default
// handling below.
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = find_local(dialog);
    if (!w) return 0;
    if (DLGPROC proc = w->dlgProc) {
        // Cleared before each call so that a result left by an earlier message is not returned for
        // this one.
        w->msgResult = 0;
        const INT_PTR handled = proc(dialog, message, wParam, lParam);
        // The procedure may have destroyed the dialog, so the old pointer is not reused.
        w = find_local(dialog);
        if (!w) return 0;
        if (handled) {
            // For these messages the procedure's return value is itself the answer, such as a
            // brush for the colour messages. For others it just says "handled", and the answer is
            // in msgResult.
            switch (message) {
            case WM_INITDIALOG:
            case WM_CTLCOLORBTN:
            case WM_CTLCOLORDLG:
            case WM_CTLCOLOREDIT:
            case WM_CTLCOLORSTATIC:
            case WM_CTLCOLORLISTBOX:
            case WM_CTLCOLORSCROLLBAR:
                return handled;
            default:
                return w->msgResult;
            }
        }
    }
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_CLOSE:
        // Closing acts like pressing Cancel: the procedure gets the command and decides what
        // happens, and a disabled Cancel button blocks it.
        press(dialog, IDCANCEL, GetDlgItem(dialog, IDCANCEL));
        return 0;
    case DM_GETDEFID:
        // An id set through DM_SETDEFID wins over the search for a child that reports itself as
        // the default button.
        if (w->defId) return MAKELONG(w->defId, DC_HASDEFID);
        for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            if (SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) return MAKELONG(GetDlgCtrlID(c), DC_HASDEFID);
        }
        return 0;
    case DM_SETDEFID: {
        w->defId = static_cast<int>(wParam);
        for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            const LRESULT code = SendMessage(c, WM_GETDLGCODE, 0, 0);
            // Only push buttons are restyled, so check boxes and other controls keep their style.
            // The former default loses its look in the same pass.
            if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
                const bool isDef = GetDlgCtrlID(c) == static_cast<int>(wParam);
                SendMessage(c, BM_SETSTYLE, isDef ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
            }
        }
        return TRUE;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE || (w->style & WS_CHILD)) return 0;
        // Focus already on a control inside is left alone. Focus on the dialog window itself
        // counts as none, and falls through to pick a control.
        if (HWND f = GetFocus(); f && (f == dialog || IsChild(dialog, f)) && f != dialog) return 0;
        [[fallthrough]];
    case WM_SETFOCUS: {
        // Give the focus back to the control that last had it.
        HWND target = (w->lastFocus && IsChild(dialog, w->lastFocus) && IsWindowEnabled(w->lastFocus))
                          ? w->lastFocus
                          : GetNextDlgTabItem(dialog, nullptr, FALSE);
        if (target) SetFocus(target);
        return 0;
    }
    default:
        return DefWindowProc(dialog, message, wParam, lParam);
    }
}
