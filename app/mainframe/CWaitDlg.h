// The modal wait dialog the user-interface thread shows while a worker thread
// does a long job; the worker reaches it only through a shared wait state.
#pragma once

#include <memory>
#include <mutex>

#include "app/mainframe/StaticEx.h"
#include "core/CString.h"
#include "draw/GdiObjects.h"
#include "framework/CDialog.h"
#include "framework/DialogTemplate.h"

// What a worker thread and the wait dialog share. Every text is copied in and
// out under the lock, and the worker never touches the dialog object: it only
// posts "WaitUpdate" to the window while one is attached. An end that comes
// before the window exists is remembered, and the dialog ends itself as soon
// as it is up.
class CWaitState {
public:
    void SetTitle(const CString& text);
    void SetText(const CString& text);
    // The text the wait opens with, unless the worker has already said
    // something newer.
    void SetInitialText(const CString& text);
    // The first error and the first warning stay; later ones are dropped.
    void SetErrorText(const CString& text);
    void SetWarningText(const CString& text);
    // The error set is no longer so (the worker's next try succeeded).
    void ClearErrorText();
    CString GetTitle() const;
    CString GetText() const;
    CString GetErrorText() const;
    CString GetWarningText() const;
    bool IsEnded() const;

    // Worker side: a new text, shown at once when the dialog is up.
    void Update(const CString& text);
    // Worker side: the error text (kept only when none is set; empty on
    // success) and the end of the wait.
    void End(const CString& error);

    // Dialog side: the window "WaitUpdate" goes to; TRUE when the worker has
    // already ended, so the dialog must end itself.
    BOOL Attach(HWND window);
    void Detach(HWND window);

private:
    mutable std::mutex m_mutex;
    CString m_title, m_text, m_error, m_warning;
    HWND m_window = nullptr;
    bool m_ended = false;
    bool m_updated = false;  // the worker has set a text
};

class CWaitDlg : public CDialog {
public:
    explicit CWaitDlg(CWnd* parent = nullptr, std::shared_ptr<CWaitState> state = nullptr);
    ~CWaitDlg() override;

    // The registered message "WaitUpdate": wParam 0 shows the current texts,
    // 1 ends the dialog.
    static UINT WaitUpdateMessage();

    void SetTitle(const CString& text) { m_state->SetTitle(text); }
    void SetText(const CString& text) { m_state->SetText(text); }
    void SetErrorText(const CString& text) { m_state->SetErrorText(text); }
    void SetWarningText(const CString& text) { m_state->SetWarningText(text); }
    const std::shared_ptr<CWaitState>& GetState() const { return m_state; }

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    // Enter and Escape do not end the wait: only the worker knows whether
    // its job is done, and an early end would report it as done.
    void OnOK() override {}
    void OnCancel() override {}

protected:
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg void OnPaint();
    afx_msg LRESULT OnWaitUpdate(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void FillControls();
    void EnlargeForDenseScreen();

    std::shared_ptr<CWaitState> m_state;
    kv::ui::DialogTemplate m_template;
    int m_step = 0;
    CStaticEx m_titleField;
    CStaticEx m_textField;
    CFont m_boldFont;
    CFont m_normalFont;
    CBrush m_background;
};
