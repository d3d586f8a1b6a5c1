#include "app/gnssui/GPSDlgTerminal.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/core/KestrovaApp.h"
#include "app/gnss/G2.h"
#include "app/mainframe/FileBrowse.h"
#include "app/mainframe/Prompt.h"
#include "app/totalstation/GPSSerial.h"
#include "framework/DDX.h"
#include "ui/CLoadStr.h"

IMPLEMENT_DYNAMIC(CGPSDlgTerminal, CXGDialog)

namespace {

const UINT WM_GPSSERIAL_MESSAGE = ::RegisterWindowMessage(L"CGPSSerial_Message");

enum : UINT {
    kTitle = 26640,
    kImport = 26641,
    kClear = 26642,
    kTooLong = 26643,
};

G2* Manager()
{
    auto* app = dynamic_cast<CKestrovaApp*>(KVGetApp());
    return app ? app->GetG2() : nullptr;
}

}  // namespace

BEGIN_MESSAGE_MAP(CGPSDlgTerminal, CXGDialog)
ON_WM_PAINT()
ON_REGISTERED_MESSAGE(WM_GPSSERIAL_MESSAGE, OnSerialMessage)
END_MESSAGE_MAP()

CGPSDlgTerminal::CGPSDlgTerminal(CWnd* parent) : CXGDialog(IDD, parent) {}

CGPSDlgTerminal::~CGPSDlgTerminal() = default;

G2Base* CGPSDlgTerminal::Driver() const
{
    G2* g2 = Manager();
    return g2 ? g2->GetDriver() : nullptr;
}

INT_PTR CGPSDlgTerminal::DoModal()
{
    m_driver = Driver();
    if (m_driver) {
        CGPSSerial& port = m_driver->GetPort();
        m_savedFrameMode = port.GetFrameMode();
        m_savedInterReadDelay = port.GetInterReadDelay();
        m_driver->StopOutputs();
        m_driver->GetInternet().SetPaused(1);
        port.SetInactivityCheck(0);
        port.SetFrameMode(2, m_savedInterReadDelay);
        // The link is handed to the console's window once it exists
        // (OnInitDialog).
    }
    const INT_PTR result = CXGDialog::DoModal();
    // The receiver may have been disconnected meanwhile: only a driver that
    // still exists gets its link back.
    if (m_driver && Driver() == m_driver) {
        CGPSSerial& port = m_driver->GetPort();
        port.SetOwnerWindow(nullptr);
        port.SetInactivityCheck(1);
        port.SetFrameMode(m_savedFrameMode, m_savedInterReadDelay);
        m_driver->GetInternet().SetPaused(0);
        m_driver->StopOutputs();
        m_driver->StartOutputs();
    }
    m_driver = nullptr;
    return result;
}

void CGPSDlgTerminal::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_COMMAND, m_command);
    DDX_Control(pDX, IDC_SEND, m_send);
}

BOOL CGPSDlgTerminal::OnInitDialog()
{
    SetTitle(CString(CLoadStr(kTitle)));
    SetButtonLayout(3);
    SetOkButton(CString(CLoadStr(kImport)));
    SetExtraButton(CString(CLoadStr(kClear)));
    SetCancelButton(GetDefaultText2());
    SetHelpFile(L"gps-command-console.htm");
    CXGDialog::OnInitDialog();
    TransferHistory(1);
    CString caption;
    m_send.GetWindowText(caption);
    m_send.Initialize(this, IDC_SEND, 0, CString(), 0, 0, 1);
    m_send.SetWindowText(caption);
    if (CWnd* output = GetDlgItem(IDC_OUTPUT))
        output->SendMessage(EM_SETREADONLY, TRUE, 0);
    ShowReceived();
    if (m_driver && Driver() == m_driver)
        m_driver->GetPort().SetOwnerWindow(this);
    FocusCommand();
    return FALSE;
}

void CGPSDlgTerminal::TransferHistory(int toBox)
{
    if (!m_command.m_hWnd)
        return;
    if (toBox == 1) {
        m_command.ResetContent();
        for (const CString& line : m_history)
            m_command.AddString(line);
    } else {
        m_history.clear();
        const int count = m_command.GetCount();
        for (int i = 0; i < count; ++i) {
            CString line;
            m_command.GetLBText(i, line);
            m_history.push_back(line);
        }
    }
}

CString CGPSDlgTerminal::ShowableText(const char* bytes, int length)
{
    CString line;
    for (int i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        line += c < 32 || c > 126 ? L' ' : static_cast<wchar_t>(c);
    }
    return line;
}

LRESULT CGPSDlgTerminal::OnSerialMessage(WPARAM, LPARAM)
{
    G2Base* driver = Driver();
    if (!driver || driver != m_driver)
        return 0;
    char frame[CGPSSerial::kFrameSize + 1] = {};
    int length = 0;
    if (!driver->GetPort().ReadFrame(frame, &length) || length <= 0)
        return 0;
    const CString line = ShowableText(frame, std::min(length, CGPSSerial::kFrameSize));
    if (!m_received.IsEmpty())
        m_received += L"\r\n";
    m_received += line;
    if (m_received.GetLength() > kMaxReceived) {
        // Whole lines go, oldest first.
        const int cut = m_received.Find(L"\r\n", m_received.GetLength() - kMaxReceived);
        m_received = cut >= 0 ? m_received.Mid(cut + 2) : m_received.Right(kMaxReceived);
    }
    ShowReceived();
    return 0;
}

void CGPSDlgTerminal::ShowReceived()
{
    CWnd* output = GetDlgItem(IDC_OUTPUT);
    if (!output)
        return;
    output->SetRedraw(FALSE);
    output->SetWindowText(m_received);
    // The caret at the end brings the last line into view.
    const int end = m_received.GetLength();
    output->SendMessage(EM_SETSEL, static_cast<WPARAM>(end), static_cast<LPARAM>(end));
    output->SetRedraw(TRUE);
    output->Invalidate();
}

void CGPSDlgTerminal::FocusCommand()
{
    if (!m_command.m_hWnd)
        return;
    m_command.SetFocus();
    m_command.SetEditSel(0, -1);
}

int CGPSDlgTerminal::SendLine(const CString& text)
{
    CString line;
    for (int i = 0; i < text.GetLength(); ++i)
        if (text[i] != L'\r' && text[i] != L'\n')
            line += text[i];
    int written = 0;
    if (line.GetLength() > kMaxLine) {
        CPrompt prompt(GetTitle());
        CString message;
        message.Format(CLoadStr(kTooLong), kMaxLine);
        prompt.ShowMessage(message);
    } else if (!line.IsEmpty()) {
        std::string bytes;
        bytes.reserve(static_cast<size_t>(line.GetLength()) + 2);
        for (int i = 0; i < line.GetLength(); ++i)
            bytes += static_cast<char>(line[i] & 0xFF);
        bytes += "\r\n";
        if (G2Base* driver = Driver())
            written = driver->WriteLocked(bytes.data(), static_cast<int>(bytes.size())) > 0 ? 1 : 0;
        if (m_command.m_hWnd) {
            // Only an identical entry makes way: receiver commands may
            // differ in letter case alone.
            for (int i = m_command.GetCount() - 1; i >= 0; --i) {
                CString entry;
                m_command.GetLBText(i, entry);
                if (entry == line)
                    m_command.DeleteString(static_cast<UINT>(i));
            }
            m_command.InsertString(0, line);
            m_command.SetCurSel(0);
        } else {
            std::erase(m_history, line);
            m_history.insert(m_history.begin(), line);
        }
    }
    FocusCommand();
    return written;
}

int CGPSDlgTerminal::PlayScript(const CString& path)
{
    FILE* f = std::fopen(path.ToUtf8().c_str(), "rb");
    if (!f)
        return 0;
    G2Base* driver = Driver();
    // fgets stops after a line end or when the piece is full, which cuts a
    // longer line into several pieces.
    char piece[kScriptPiece + 1];
    while (std::fgets(piece, sizeof piece, f)) {
        CString line;
        for (const char* p = piece; *p; ++p)
            line += static_cast<wchar_t>(static_cast<unsigned char>(*p));
        SendLine(line);
        if (driver && Driver() == driver)
            driver->Sleep(kScriptPauseMs);
    }
    std::fclose(f);
    return 1;
}

void CGPSDlgTerminal::ImportScript()
{
    CFileBrowseKV browse(this);
    browse.SetTitle(L"Import Script File");
    browse.SetFlags(FB_OPEN);
    browse.SetPattern(L"*.*");
    CString folder = m_scriptFolder;
    if (folder.IsEmpty())
        if (auto* app = dynamic_cast<CKestrovaApp*>(KVGetApp()))
            folder = app->GetDataPath();
    browse.SetFolder(folder);
    if (browse.DoModal() != IDOK)
        return;
    const CString path = browse.GetPathName();
    const int slash = path.ReverseFind(L'/');
    if (slash > 0)
        m_scriptFolder = path.Left(slash);
    Invalidate();
    UpdateWindow();
    PlayScript(path);
}

void CGPSDlgTerminal::OnClear()
{
    m_received.Empty();
    ShowReceived();
}

void CGPSDlgTerminal::OnOK() { ImportScript(); }

void CGPSDlgTerminal::OnCancel()
{
    TransferHistory(0);
    CXGDialog::OnCancel();
}

BOOL CGPSDlgTerminal::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED && id == IDC_SEND) {
        CString text;
        m_command.GetWindowText(text);
        SendLine(text);
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED && id == IDC_XG_EXTRA) {
        OnClear();
        return TRUE;
    }
    return CXGDialog::OnCommand(wParam, lParam);
}

BOOL CGPSDlgTerminal::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && m_command.m_hWnd &&
        (pMsg->hwnd == m_command.m_hWnd || ::IsChild(m_command.m_hWnd, pMsg->hwnd))) {
        CString text;
        m_command.GetWindowText(text);
        SendLine(text);
        return TRUE;
    }
    return CXGDialog::PreTranslateMessage(pMsg);
}

void CGPSDlgTerminal::PlaceControls()
{
    CRect free;
    GetClientRect(&free);
    LayoutFrame(free);
    CWnd* output = GetDlgItem(IDC_OUTPUT);
    CRect send, command;
    m_send.GetWindowRect(&send);
    m_command.GetWindowRect(&command);
    const int row = std::max(send.Height(), 21);
    const int rowTop = free.bottom - row - 2;
    if (output)
        output->MoveWindow(free.left + 2, free.top + 2, free.Width() - 4, std::max(0, rowTop - free.top - 4));
    const int sendLeft = free.right - 2 - send.Width();
    m_send.MoveWindow(sendLeft, rowTop, send.Width(), row);
    m_command.SetWindowPos(nullptr, free.left + 2, rowTop, std::max(0, sendLeft - free.left - 6), row,
                           SWP_NOZORDER | SWP_NOACTIVATE);
    m_bLayoutDirty = 0;
}

void CGPSDlgTerminal::OnPaint()
{
    if (m_bLayoutDirty)
        PlaceControls();
    CXGDialog::OnPaint();
}
