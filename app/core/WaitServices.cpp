// The wait dialog between the user-interface thread and a worker thread.
#include "app/core/KestrovaApp.h"
#include "app/mainframe/CWaitDlg.h"

// Hands out a counted copy taken under the lock, so callers work on the state after the mutex is
// released and it stays alive even if RunWaitDlg drops the member meanwhile.
std::shared_ptr<CWaitState> CKestrovaApp::CurrentWaitState()
{
    std::lock_guard<std::mutex> lock(m_waitMutex);
    return m_waitState;
}

// Called before a worker starts, this gives its texts a state to land in; RunWaitDlg then adopts
// that state instead of making a new one.
void CKestrovaApp::BeginWaitDlg()
{
    std::lock_guard<std::mutex> lock(m_waitMutex);
    m_waitState = std::make_shared<CWaitState>();
}

int CKestrovaApp::RunWaitDlg(const CString& title, const CString& text)
{
    std::shared_ptr<CWaitState> state;
    {
        std::lock_guard<std::mutex> lock(m_waitMutex);
        if (!m_waitState)
            m_waitState = std::make_shared<CWaitState>();
        state = m_waitState;
    }
    state->SetTitle(title);
    // A worker started before the dialog may already have moved on.
    state->SetInitialText(text);
    INT_PTR result = 0;
    {
        CWaitDlg dlg(nullptr, state);
        // The pointer refers to a stack object, so it is cleared before the scope destroys the
        // dialog.
        m_pWaitDlg = &dlg;
        result = dlg.DoModal();
        m_pWaitDlg = nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(m_waitMutex);
        // A BeginWaitDlg made while the dialog ran has put a newer state here, and that one must
        // not be reset.
        if (m_waitState == state)
            m_waitState.reset();
    }
    return result == IDOK ? 1 : 0;
}

void CKestrovaApp::UpdateWaitText(const CString& text)
{
    if (std::shared_ptr<CWaitState> state = CurrentWaitState())
        state->Update(text);
}

void CKestrovaApp::SetWaitError(const CString& text)
{
    if (std::shared_ptr<CWaitState> state = CurrentWaitState())
        state->SetErrorText(text);
}

void CKestrovaApp::ClearWaitError()
{
    if (std::shared_ptr<CWaitState> state = CurrentWaitState())
        state->ClearErrorText();
}

void CKestrovaApp::SetWaitWarning(const CString& text)
{
    if (std::shared_ptr<CWaitState> state = CurrentWaitState())
        state->SetWarningText(text);
}

void CKestrovaApp::EndWaitDlg(const CString& text)
{
    if (std::shared_ptr<CWaitState> state = CurrentWaitState())
        state->End(text);
}
