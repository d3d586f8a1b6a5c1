// A modeless progress window for long operations: title, text line, bar and
// an optional cancel button whose press the operation polls. While it shows,
// the program's other windows take no input, as under a modal box: the
// operation runs on the user-interface thread, and a tap beneath the window
// while it pumps messages must not start the same work again. A window with
// a cancel button is a stoppable operation while it shows: an end of the
// session (SIGTERM, SIGHUP) or a close of the program from outside asked for
// meanwhile is its Cancel, and the end or the close goes on once the window
// has hidden or closed and the operation, having put away what it had half
// made, is back at the message loop.
#pragma once

#include <memory>
#include <vector>

#include "core/CString.h"
#include "framework/CWnd.h"
#include "framework/controls.h"
#include "framework/session.h"

class CProgressWnd : public CWnd {
    DECLARE_DYNAMIC(CProgressWnd)
public:
    CProgressWnd();
    // Creates the window at once over pParent (null: the main window, or
    // none). bSmooth draws a continuous bar instead of blocks; bCancelButton
    // adds the cancel button.
    CProgressWnd(CWnd* pParent, LPCTSTR pszTitle, BOOL bSmooth = FALSE, BOOL bCancelButton = TRUE);
    // Closes the window and gives the windows it held their input back.
    ~CProgressWnd() override;

    BOOL Create(CWnd* pParent, LPCTSTR pszTitle, BOOL bSmooth = FALSE, BOOL bCancelButton = TRUE);

    void SetTitle(LPCTSTR pszTitle);
    // Returns the text shown before.
    CString SetText(LPCTSTR pszText);
    CString GetText() const { return m_strText; }
    // The bar runs from nLower to nUpper; StepIt adds nStep. An empty or
    // reversed range shows an empty bar.
    void SetRange(int nLower, int nUpper, int nStep = 1);
    void GetRange(int& nLower, int& nUpper) const;
    // Positions are clamped to the range; each returns the previous one.
    int SetPos(int nPos);
    int GetPos() const { return m_nPos; }
    int OffsetPos(int nPos);
    int SetStep(int nStep);
    int StepIt();
    // Back to the lower end, cancel forgotten (not an end of the session).
    void Clear();
    // Shown, it holds the other windows disabled; hidden, it lets them go.
    void Show();
    void Hide();

    // Runs the messages waiting on this thread (at most a few hundred, so a
    // flood of posts cannot hold the operation); with bCancelOnESCkey an
    // Escape press cancels. Returns FALSE once the user has cancelled.
    BOOL PeekAndPump(BOOL bCancelOnESCkey = TRUE);
    BOOL Cancelled() const { return m_bCancelled || m_bEnding; }
    // Keeps the window alive on the screen while the operation that owns it
    // runs on this thread; cheap enough to call after every record. At most
    // once every kKeepAliveMs it paints the windows waiting for it and runs
    // this window's own input (its Cancel button, Escape); other messages
    // wait in the queue for the operation's end, so nothing else runs in the
    // middle of it. Returns FALSE once the user has cancelled.
    BOOL KeepAlive();
    static constexpr unsigned kKeepAliveMs = 50;

    // Pixels.
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 150;

    BOOL m_bCancelled = FALSE;

protected:
    afx_msg void OnPaint();
    afx_msg void OnCancel();
    afx_msg void OnClose();
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void PostNcDestroy() override;
    void Redraw();
    enum class Band { Text, Bar };
    void RedrawBand(Band band);
    // Pixels of the bar's inside, and how many of them nPos fills.
    int BarInnerWidth() const;
    int FilledWidth(int nPos) const;
    void CloseWindow();
    // Remembers the window with the keyboard (not this one), and gives the
    // keyboard back to it.
    void NoteFocus();
    void RestoreFocus();
    // Disables the program's other shown top-level windows (those of this
    // thread that take input now), remembering which; lets them go again.
    void HoldOthers();
    void ReleaseOthers();
    // Begins the stoppable operation when the window shows with a cancel
    // button; ends it (and so maybe the session) when it hides or closes.
    void BeginStoppable();
    void EndStoppable();

    CString m_strTitle;
    CString m_strText;
    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nStep = 10;
    int m_nPos = 0;
    BOOL m_bSmooth = FALSE;
    // The windows this one disabled, given back when it hides or closes.
    std::vector<HWND> m_held;
    // The window that had the keyboard before this one showed: it gets it
    // back when this one hides or closes, as after a modal dialog.
    HWND m_hWndFocusBefore = nullptr;
    CButton m_wndCancel;
    BOOL m_bCanCancel = FALSE;
    // The session's end stopped the operation: it stays stopped.
    BOOL m_bEnding = FALSE;
    std::unique_ptr<kv::ui::StoppableOperation> m_stoppable;
    unsigned long long m_lastKeepAlive = 0;  // steady-clock milliseconds

    DECLARE_MESSAGE_MAP()
};
