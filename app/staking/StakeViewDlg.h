// The graphical stake view: a window over the map that shows how far the rod
// is from the design point, made on its first use and kept.
#pragma once

#include "core/CString.h"
#include "framework/CWnd.h"

// The values the stake bar refreshes the view with.
struct StakeViewValues {
    int viewMode = 0;
    double alongToGo = 0.0, offsetToGo = 0.0, cutFill = 0.0;  // job units
    double speed = 0.0;                                         // job units a second
    double course = 0.0, horizontal = 0.0, turn = 0.0;          // degrees
};

class CStakeViewDlg : public CWnd {
public:
    CStakeViewDlg();
    ~CStakeViewDlg() override;

    // Creates the window over the main window's map on the first call and
    // shows it with text as its caption line. 1 when the window exists.
    int Prepare(const CString& text);
    void Update(const StakeViewValues& values);
    const StakeViewValues& GetValues() const { return m_values; }
    CString GetText() const { return m_text; }
    // How often the view was told to paint again ("StakeViewDlgUpdate_Message").
    int GetRepaintRequests() const { return m_repaintRequests; }

protected:
    afx_msg void OnPaint();
    afx_msg LRESULT OnRepaintRequest(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    CString m_text;
    StakeViewValues m_values;
    int m_repaintRequests = 0;
};
