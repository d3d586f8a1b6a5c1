// Raw-data logging inside the connected receiver: the log name, rate and
// format, start and stop, the receiver's memory, formatting it and the list
// of its log files, as the receiver model offers them.
#pragma once

#include "app/mainframe/ComboEx.h"
#include "app/mainframe/XGDialog.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"

class G2;
class CGPSConfig;
struct structModelG2;

class CGPSDlgLogCtrl : public CXGDialog {
    DECLARE_DYNAMIC(CGPSDlgLogCtrl)
public:
    enum { IDD = 2556, IDD_LANDSCAPE = 3366 };
    enum : int {
        IDC_NAME = 2559,
        IDC_RATE = 2560,
        IDC_SIZE = 2561,
        IDC_FREE = 2562,
        IDC_START = 2563,
        IDC_FILES = 2566,
        IDC_FORMAT_MEMORY = 2567,
        IDC_AUTOSTART = 3365,
        IDC_FORMAT_LABEL = 3395,
        IDC_FORMAT = 3396,
    };

    explicit CGPSDlgLogCtrl(CWnd* parent = nullptr);

    // The receivers that start logging by themselves never show the dialog:
    // a note, the driver's logging state read, and 0.
    INT_PTR DoModal() override;
    // 1 when the name may be used: the rules, then the receiver's own files
    // (a name already there only when appending is allowed and wanted).
    int ValidateLogName(const CString& name);
    // Reads the running log back (after a start or stop, flag 1, after the
    // receiver had a second for it) and sets the controls.
    void UpdateLogState(int flag);
    int IsLogging() const { return m_logging; }
    CString GetLogName() const { return m_name; }
    int GetFormatCode() const { return m_format; }
    // The box state of logging at power-up, as the receiver last answered
    // or the surveyor set it.
    int GetAutoStart() const { return m_autoStart; }
    // The pause (milliseconds) the receiver gets to open or close a file.
    void SetStateWait(DWORD milliseconds) { m_stateWait = milliseconds; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnStartStop();
    afx_msg void OnRateChange();
    afx_msg void OnFormatChange();
    afx_msg void OnShowFiles();
    afx_msg void OnFormatMemory();
    afx_msg void OnAutoStart();
    afx_msg void OnKillFocusName();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    DECLARE_MESSAGE_MAP()

private:
    const structModelG2& Model() const;
    UINT ModelCode() const;
    int ReportsCurrentFile() const;
    void SaveSettings();
    void Refuse(UINT message, int badIndex);

    G2* m_g2 = nullptr;
    CGPSConfig* m_config = nullptr;
    int m_logging = 0;
    int m_format = 1;
    int m_autoStart = 0;
    CString m_name;
    CString m_sizeText, m_freeText;
    DWORD m_stateWait = 1000;
    CEditEx m_nameEdit;
    CComboEx m_rate, m_formatList;
    CBtn m_start, m_files, m_formatMemory;
};
