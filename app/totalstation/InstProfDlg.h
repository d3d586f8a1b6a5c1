// The instrument type and profile dialog: chooses and connects the
// instrument; the start-up builds one unshown only to connect.
#pragma once

#include "framework/CDialog.h"

class CInstProfDlg : public CDialog {
public:
    explicit CInstProfDlg(CWnd* parent = nullptr);
    // Connects the instrument of the application's current type with the
    // selected profile; non-zero when it is connected. flag 1: quietly.
    int ConnectSelected(int flag);
};
