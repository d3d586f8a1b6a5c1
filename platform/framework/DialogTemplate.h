// A dialog's layout as the resource loader hands it over: the dialog's style,
// caption, font and size and one entry per control, in tab order.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/wintypes.h"
#include "framework/winuser.h"

namespace kv::ui {

struct DialogItem {
    // A registered window class: "STATIC", "BUTTON", "EDIT", ...
    std::wstring className;
    int id = -1;
    std::wstring text;
    DWORD style = 0;  // WS_CHILD is added when the dialog is made
    DWORD exStyle = 0;
    // Design pixels, relative to the dialog's client area.
    int x = 0, y = 0, cx = 0, cy = 0;
};

struct DialogTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    // Design pixels; x, y relative to the owner's client area for a child
    // dialog (DS_CONTROL or WS_CHILD), to the screen otherwise.
    int x = 0, y = 0, cx = 0, cy = 0;
    std::wstring caption;
    std::wstring fontFace;
    int pointSize = 0;  // points; 0 when the template names no font
    std::vector<DialogItem> items;
};

// Finds the template named by a number (MAKEINTRESOURCE) or a name in a
// module; null when the module has none. The resource loader installs one;
// without it only templates added with add_dialog_template are found.
using TemplateResolver = std::function<const DialogTemplate*(HINSTANCE module, const wchar_t* name)>;
TemplateResolver set_template_resolver(TemplateResolver resolver);
// Templates made in code, looked up by number in any module; replaced when
// the number is added again.
void add_dialog_template(UINT id, DialogTemplate dialogTemplate);
void remove_dialog_template(UINT id);
// Through the resolver first, then the templates made in code. name is a
// number (as MAKEINTRESOURCE gives it) or a text.
const DialogTemplate* find_dialog_template(HINSTANCE module, const wchar_t* name);

// Makes a dialog window and its controls (a control whose class is unknown
// fails the whole dialog: NULL). WM_INITDIALOG goes to `proc` with `init`;
// when it answers nonzero the first enabled tab stop gets the focus. The
// dialog is shown when the template has WS_VISIBLE. A popup dialog's parent
// becomes its owner.
HWND create_dialog(HINSTANCE instance, const DialogTemplate& dialogTemplate, HWND parent, DLGPROC proc,
                   LPARAM init);

}  // namespace kv::ui

#ifndef MAKEINTRESOURCE
#define MAKEINTRESOURCE(i) ((LPCTSTR)((ULONG_PTR)((WORD)(i))))
#define IS_INTRESOURCE(p) ((((ULONG_PTR)(p)) >> 16) == 0)
#endif
