// The receiver command console: a terminal on the connected receiver's
// port. While it is open the program's own traffic on the port is stopped
// and every line the receiver sends is shown; typed commands and script
// files go to the receiver as they are.
#pragma once

#include <vector>

#include "app/mainframe/ComboEx.h"
#include "app/mainframe/XGDialog.h"
#include "core/CString.h"
#include "ui/CBtn.h"

class G2Base;

class CGPSDlgTerminal : public CXGDialog {
    DECLARE_DYNAMIC(CGPSDlgTerminal)
public:
    enum { IDD = 2892 };
    enum : int { IDC_OUTPUT = 1901, IDC_COMMAND = 1902, IDC_SEND = 1903 };
    // The port's send buffer holds 2000 bytes: a line, its CR LF and the
    // terminating zero.
    static constexpr int kMaxLine = 1997;
    // Script pieces: at most this many bytes, each ending at a line end.
    static constexpr int kScriptPiece = 998;
    static constexpr DWORD kScriptPauseMs = 500;
    // The received text is kept to this many characters, oldest lines first
    // dropped.
    static constexpr int kMaxReceived = 16000;

    explicit CGPSDlgTerminal(CWnd* parent = nullptr);
    ~CGPSDlgTerminal() override;

    // Gives the receiver's link to the console for the modal run and back.
    INT_PTR DoModal() override;

    // Sends one command (CR and LF removed) with CR LF; the history gets it
    // on top. 1 when written.
    int SendLine(const CString& line);
    // Asks for a script file and plays it.
    void ImportScript();
    // Sends the file's lines one by one with a pause after each; 0 when the
    // file does not open.
    int PlayScript(const CString& path);
    // Empties the received text.
    void OnClear();
    // toBox 1: the kept history into the command box; 0: back from it.
    void TransferHistory(int toBox);

    // A received frame as shown: every byte outside 32..126 a blank.
    static CString ShowableText(const char* bytes, int length);

    const std::vector<CString>& GetHistory() const { return m_history; }
    const CString& GetReceived() const { return m_received; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnPaint();
    afx_msg LRESULT OnSerialMessage(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    G2Base* Driver() const;
    void ShowReceived();
    void FocusCommand();
    void PlaceControls();

    CString m_received;
    std::vector<CString> m_history;
    CString m_scriptFolder;
    // The link as the console found it.
    int m_savedFrameMode = 0;
    int m_savedInterReadDelay = 0;
    G2Base* m_driver = nullptr;
    CComboEx m_command;
    CBtn m_send;
};
