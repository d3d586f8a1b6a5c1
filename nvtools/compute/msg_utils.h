// The error message box of the computation library.
#pragma once

#include "core/CString.h"

// Shows text1, text2 and text3, each non-empty one on its own line, in an
// error box after the error sound; 1 once the box is closed. 0, and nothing
// shown, when all three are empty.
int err_box(CString text1, CString text2, CString text3);
// The system's error sound.
void beep();
// Progress display of the original device; nothing to show here.
void proc_box(int step, const wchar_t* text);
