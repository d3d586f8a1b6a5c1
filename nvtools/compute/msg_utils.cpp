#include "compute/msg_utils.h"

#include "core/msgbox.h"

int err_box(CString text1, CString text2, CString text3) {
    if (text1.IsEmpty() && text2.IsEmpty() && text3.IsEmpty()) {
        return 0;
    }
    CString message = text1;
    if (!text1.IsEmpty()) {
        message += L'\n';
    }
    message += text2;
    if (!text2.IsEmpty()) {
        message += L'\n';
    }
    message += text3;
    beep();
    AfxMessageBox(message, MB_OK | MB_ICONSTOP, 0);
    return 1;
}

void beep() { MessageBeep(MB_ICONSTOP); }

void proc_box(int, const wchar_t*) {}
