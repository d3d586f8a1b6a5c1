// A read-only view of a text file.
#include "app/points/DlgResults.h"

#include <cstdio>
#include <string>

#include "core/codepage.h"
#include "core/wcrt.h"
#include "framework/DDX.h"
#include "ui/CHiDpi.h"
#include "ui/CKVBaseApp.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT kDefaultTitle = 21654;
constexpr UINT kCutMarker = 21656;
constexpr UINT kCloseCaption = 26296;
constexpr size_t kBlock = 1024;

}  // namespace

IMPLEMENT_DYNAMIC(CDlgResults, CXGDialog)

BEGIN_MESSAGE_MAP(CDlgResults, CXGDialog)
END_MESSAGE_MAP()

CDlgResults::CDlgResults(CWnd* pParent, UINT nIDTemplate) : CXGDialog(nIDTemplate, pParent)
{
    // Empty, so a caller that gives none gets the viewer's own.
    SetTitle(CString());
}

CDlgResults::~CDlgResults() = default;

CString CDlgResults::ReadFileText(const CString& path, long tailBytes)
{
    CString text;
    // Viewing never creates or changes the file: a missing one reads empty.
    FILE* file = path.IsEmpty() ? nullptr : _wfopen(path, L"rb");
    if (!file)
        return text;
    // One byte a character: the end of a history that only grows is all
    // the view can hold, so only that is read.
    if (tailBytes > 0 && std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        std::fseek(file, size > tailBytes ? size - tailBytes : 0, SEEK_SET);
    }
    std::string bytes;
    char block[kBlock];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof(block), file)) > 0)
        bytes.append(block, got);
    std::fclose(file);
    // Converted whole, so a character is never split between two blocks.
    text = kv::ansi_to_wstring(bytes).c_str();
    return text;
}

CString CDlgResults::ShownText(const CString& text)
{
    if (text.GetLength() <= kMaxShown)
        return text;
    return CString(CLoadStr(kCutMarker)) + text.Right(kMaxShown);
}

void CDlgResults::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_RESULTS_TEXT, m_edit);
}

BOOL CDlgResults::OnInitDialog()
{
    if (GetTitle().IsEmpty())
        SetTitle(CString(CLoadStr(kDefaultTitle)));
    SetButtonLayout(2);
    SetCancelButton(CString(CLoadStr(kCloseCaption)));
    CXGDialog::OnInitDialog();

    if (!m_strFile.IsEmpty())
        m_strText = ReadFileText(m_strFile, kMaxShown + 1);
    m_edit.SetFontName(L"Courier New");
    CRect client;
    GetClientRect(&client);
    CKVBaseApp* app = KVGetApp();
    CHiDpi* dpi = app ? app->GetHiDpi() : nullptr;
    const int x = dpi ? dpi->ScaleX2(1) : 1;
    const int y = dpi ? dpi->ScaleY2(20) : 20;
    const int less = dpi ? dpi->ScaleY2(54) : 54;
    m_edit.MoveWindow(x, y, client.Width(), client.Height() - less);
    m_edit.SetReadOnly(TRUE);
    m_strShown = ShownText(m_strText);
    m_edit.SetWindowText(m_strShown);
    const int end = m_strShown.GetLength();
    m_edit.SetSel(end, end);
    m_edit.SetFocus();
    return FALSE;
}
