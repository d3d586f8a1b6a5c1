#include "app/rawdata/RawToolbar.h"

#include "app/core/KestrovaApp.h"
#include "app/rawdata/TDSRaw.h"
#include "framework/CWinApp.h"
#include "framework/DDX.h"
#include "ui/CHiDpi.h"
#include "ui/CKVBaseApp.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_TITLE = 24087;
constexpr int kColumnWidth = 1024;  // design pixels
constexpr COLORREF kOddRow = RGB(245, 245, 255);
constexpr COLORREF kEvenRow = RGB(255, 255, 255);

}  // namespace

IMPLEMENT_DYNAMIC(CRawToolbar, CXGDialog)

BEGIN_MESSAGE_MAP(CRawToolbar, CXGDialog)
ON_NOTIFY(NM_CLICK, IDC_RAWEDITOR_LIST, OnListClick)
END_MESSAGE_MAP()

CRawToolbar::CRawToolbar() : CXGDialog(IDD_RAWEDITOR, nullptr) {}

CRawToolbar::~CRawToolbar() = default;

void CRawToolbar::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_RAWEDITOR_LINE, m_strLine);
}

BOOL CRawToolbar::OnInitDialog()
{
    SetTitle(CString(CLoadStr(IDS_TITLE)));
    SetHelpFile(L"raw_file_editor.htm");
    CXGDialog::OnInitDialog();
    m_edit.SubclassDlgItem(IDC_RAWEDITOR_LINE, this);
    m_edit.SetReadOnly(1);
    m_grid.SubclassDlgItem(IDC_RAWEDITOR_LIST, this);
    return TRUE;
}

CString CRawToolbar::GetLine(int index) const
{
    return index >= 0 && index < GetLineCount() ? m_lines[static_cast<size_t>(index)] : CString();
}

void CRawToolbar::AddLine(const CString& line)
{
    CString text = line;
    while (!text.IsEmpty() && (text[text.GetLength() - 1] == L'\n' || text[text.GetLength() - 1] == L'\r'))
        text.Truncate(text.GetLength() - 1);
    m_lines.push_back(text);
}

BOOL CRawToolbar::CellText(GV_DISPINFO* info, LPARAM self)
{
    const auto* editor = reinterpret_cast<const CRawToolbar*>(self);
    if (!info || !editor)
        return FALSE;
    info->item.strText = editor->GetLine(info->item.row);
    info->item.crBkClr = info->item.row % 2 == 1 ? kOddRow : kEvenRow;
    return TRUE;
}

void CRawToolbar::LoadLines()
{
    m_lines.clear();
    if (m_grid.GetSafeHwnd()) {
        m_grid.SetVirtualMode(TRUE);
        m_grid.SetCallbackFunc(&CRawToolbar::CellText, reinterpret_cast<LPARAM>(this));
        m_grid.SetColumnCount(1);
        m_grid.SetFixedRowCount(0);
        m_grid.SetFixedColumnCount(0);
        m_grid.SetListMode(TRUE);
        m_grid.SetSingleRowSelection(TRUE);
        CKVBaseApp* app = KVGetApp();
        const int width = app && app->GetHiDpi() ? app->GetHiDpi()->ScaleX(kColumnWidth) : kColumnWidth;
        m_grid.SetColumnWidth(0, width);
    }
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    if (CTDSRaw* raw = app ? app->GetRawFile() : nullptr) {
        raw->SetRawEditor(this);
        raw->ProcessFile(CTDSRaw::kEditor, CString(), 1);
        raw->SetRawEditor(nullptr);
    }
    m_loaded = 1;
    if (!m_grid.GetSafeHwnd())
        return;
    m_grid.SetRowCount(GetLineCount());
    const int last = GetLineCount() - 1;
    if (last >= 0) {
        m_grid.SetSelectedRange(last, 0, last, 0, TRUE);
        m_grid.SetFocusCell(last, 0);
        m_grid.EnsureVisible(last, 0);
    }
    m_edit.SetReadOnly(1);
    ShowSelectedLine();
}

void CRawToolbar::ShowSelectedLine()
{
    const CCellRange range = m_grid.GetSelectedCellRange();
    // Only a single selected line is shown.
    if (!range.IsValid() || range.GetMinRow() != range.GetMaxRow())
        return;
    m_strLine = GetLine(range.GetMinRow()).Left(kMaxShown);
    if (m_edit.GetSafeHwnd())
        UpdateData(FALSE);
}

void CRawToolbar::OnListClick(NMHDR*, LRESULT* result)
{
    ShowSelectedLine();
    if (result)
        *result = 0;
}

void CRawToolbar::OnCancel()
{
    m_lines.clear();
    m_loaded = 0;
    if (m_grid.GetSafeHwnd())
        m_grid.SetRowCount(0);
    CXGDialog::OnCancel();
}
