// The last step of the scan wizard: starts the scan on the instrument, lets
// the surveyor pause, resume or abort it and closes by itself when the
// instrument reports the scan complete; then the dialog that takes the scan
// into the project.
#pragma once

#include <memory>

#include "app/mainframe/XGDialog.h"
#include "core/CString.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"
#include "ui/CObserver.h"

class CFileTransferTessel;
class CScanControlDlg;
class CScanDriver;
class CScanParameters;
class CSubject;
class T2;

// Refreshes the control dialog whenever the main window is told of a new
// scan progress.
class CScanProgressObserver : public CObserver {
public:
    ~CScanProgressObserver() override = default;
    // The dialog to refresh (not owned; null: none).
    void SetWindow(CScanControlDlg* dialog) { m_pDialog = dialog; }
    void Update() override;

private:
    CScanControlDlg* m_pDialog = nullptr;
};

class CScanControlDlg : public CXGDialog {
    DECLARE_DYNAMIC(CScanControlDlg)
public:
    explicit CScanControlDlg(CWnd* pParent = nullptr);
    ~CScanControlDlg() override;

    // Binds the working record to the scan driver, which goes back to idle.
    void SetParameters(CScanParameters* record);
    // Text and buttons as the scan driver's state says; at completion the
    // end time is stamped and the dialog ends with 0.
    void Refresh();

    BOOL OnInitDialog() override;
    void OnCancel() override;
    BOOL DestroyWindow() override;

    // How often the running scan's progress is asked for (milliseconds).
    static constexpr UINT kPollInterval = 500;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    void OnStart();
    void OnAbort();
    void OnPause();

private:
    void Detach();

    CBtn m_btnStart;
    CBtn m_btnAbort;
    CBtn m_btnPause;
    CScanDriver* m_pDriver = nullptr;
    CScanParameters* m_pRecord = nullptr;
    std::unique_ptr<CScanProgressObserver> m_pObserver;
    CSubject* m_pSubject = nullptr;  // the main window's, while joined
    UINT_PTR m_nPollTimer = 0;
    int m_bEnded = 0;
};

class CScanCompleteDlg : public CXGDialog {
    DECLARE_DYNAMIC(CScanCompleteDlg)
public:
    explicit CScanCompleteDlg(CWnd* pParent = nullptr);
    ~CScanCompleteDlg() override;

    // folder: the project folder with its closing separator; name: the
    // scan's data file name as shown.
    void Init(T2* driver, const CString& folder, const CString& name);
    // 1 when the fields read and, with checkName, the export name is good.
    int Validate(int checkName);
    // The export file name's check; it is completed with ".xml". 0 with the
    // reason in message.
    int ValidateFileName(CString* message);
    void UpdateControls();

    CString GetFolder() const { return m_folder; }
    CString GetDataFileName() const { return m_dataFile; }
    CString GetExportFileName() const { return m_exportName; }

    BOOL OnInitDialog() override;
    void OnOK() override;

    int m_download = 1;
    int m_export = 1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    T2* m_pDriver = nullptr;
    std::unique_ptr<CFileTransferTessel> m_pTransfer;
    CString m_folder;
    CString m_dataFile;
    CString m_exportName;
    CEditEx m_editName;
};
