// Message boxes on the screen: while the application runs (AfxWinMain), every
// MessageBox and AfxMessageBox is shown and answered by the person at the
// screen instead of being answered with its default button unseen.
#pragma once

#include "core/msgbox.h"

namespace kv::ui {

// Shows the request as the framework's own modal dialog over the screen: the
// caption, the text and the type's buttons; returns the button chosen (the
// default button when the dialog cannot be made). Used before the program's
// main window exists and when that window shows no boxes of its own.
int ShowMessageBoxDialog(const kv::msgbox::Request& request);

// The handler AfxWinMain installs: the main frame's own boxes first
// (CFrameWnd::ShowMessageBox), else ShowMessageBoxDialog. Beeps are
// answered as sounded.
int ScreenMessageBox(const kv::msgbox::Request& request);

}  // namespace kv::ui
