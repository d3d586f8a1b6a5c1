// The launcher's full-screen splash: the picture with the version, shown
// while the launcher starts the main program.
#pragma once

#include "Splash/LauncherSystem.h"
#include "framework/CDialog.h"

class CSplashDlg : public CDialog {
public:
    enum { IDD = 102 };
    enum : UINT { IDI_SPLASH = 128, IDB_LANDSCAPE = 144, IDB_PORTRAIT = 145 };
    // system: what the launch works with; null uses the machine itself.
    explicit CSplashDlg(CLauncherSystem* system = nullptr, CWnd* pParent = nullptr);
    ~CSplashDlg() override;

    // The version text "Version:  7.1.11.2".
    static CString VersionText();
    // Where the version and overlay texts go on a width x height screen
    // (pixels), in half-size units that are doubled when drawn.
    static void GetTextPositions(int width, int height, bool stretched, POINT& version, POINT& overlay);
    // Whether the picture is stretched over a width x height screen: only a
    // portrait screen of exactly 3 : 5.
    static bool Stretches(int width, int height);

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    DECLARE_MESSAGE_MAP()

private:
    CLauncherSystem* m_system;
    CLauncherSystem m_machine;
    HBITMAP m_hIcon = nullptr;
    HBITMAP m_bitmap = nullptr;
};
