// The format dialog of the ASCII export.
#include "app/points/AsciiOutFormatDlg.h"

#include "app/mainframe/Prompt.h"
#include "app/points/AsciiOutEngine.h"
#include "app/points/AsciiOutFormat.h"
#include "framework/DDX.h"
#include "kits/GridDefs.h"
#include "ui/CHiDpi.h"
#include "ui/CKVBaseApp.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT kOkCaption = 16309;
constexpr UINT kTitleNew = 16310;
constexpr UINT kTitleEdit = 16311;
constexpr UINT kRowTitle = 16312;
constexpr UINT kInvalidName = 16313;
constexpr int kMaxName = 256;
constexpr int kLastType = 38;

// The field type whose title the cell shows; 0 for an empty cell.
int TypeOfTitle(const CString& title)
{
    // This must come before the search: GetFieldName gives an empty text for a type it doesn't
    // know, and an empty cell could match that.
    if (title.IsEmpty())
        return 0;
    for (int type = 1; type <= kLastType; ++type)
        if (CAsciiOutEngine::GetFieldName(type) == title)
            return type;
    return 0;
}

}  // namespace

IMPLEMENT_DYNAMIC(CAsciiOutFormatDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CAsciiOutFormatDlg, CXGDialog)
ON_NOTIFY(NM_CLICK, CAsciiOutFormatDlg::IDC_AOF_GRID, OnGridClick)
ON_NOTIFY(GVN_ENDLABELEDIT, CAsciiOutFormatDlg::IDC_AOF_GRID, OnEndEdit)
END_MESSAGE_MAP()

CAsciiOutFormatDlg::CAsciiOutFormatDlg(CWnd* pParent) : CXGDialog(IDD, pParent) {}

CAsciiOutFormatDlg::~CAsciiOutFormatDlg() = default;

void CAsciiOutFormatDlg::Init(int isNew, const CAsciiOutFormat* format, CAsciiOutFormatCollection* formats)
{
    m_isNew = isNew;
    // The fields are copied, so edits in the grid reach the format only through ApplyToFormat.
    // Without a format the name and the list stay as they are.
    if (format) {
        m_strName = format->GetName();
        m_fields = format->GetFields();
    }
    m_pFormats = formats;
}

int CAsciiOutFormatDlg::ApplyToFormat(CAsciiOutFormat* format)
{
    if (!format)
        return 0;
    // The flag 0 makes the result a user format. An existing one is changed in place; a new one
    // belongs to the collection once Add returns 1, and stays with the caller on 0.
    format->Set(m_strName, &m_fields, 0);
    if (m_isNew == 1 && m_pFormats)
        return m_pFormats->Add(format);
    return 1;
}

void CAsciiOutFormatDlg::ApplyChoice(std::vector<int>& fields, int row, int type)
{
    if (row < 0)
        return;
    // With {1, 2, 3}, row 1 and type 5 give {1, 5, 3}, while row 3 and type 4 append to {1, 2, 3,
    // 4}.
    if (row < static_cast<int>(fields.size()))
        fields[static_cast<size_t>(row)] = type;
    else
        fields.push_back(type);
    // A zero at the end is removed, so clearing row 2 of {1, 2, 3} leaves {1, 2}. A zero in the
    // middle stays, as in {1, 0, 3}, and keeps the later columns in place.
    if (!fields.empty() && fields.back() == 0)
        fields.pop_back();
}

void CAsciiOutFormatDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_AOF_NAME, m_nameEdit);
    DDX_Text(pDX, IDC_AOF_NAME, m_strName);
}

BOOL CAsciiOutFormatDlg::OnInitDialog()
{
    SetOkButton(CString(CLoadStr(kOkCaption)));
    // The grid needs its window before SetGrid and the base class's OnInitDialog use it; the test
    // avoids attaching it a second time.
    if (!m_grid.m_hWnd)
        m_grid.SubclassDlgItem(IDC_AOF_GRID, this);
    SetGrid(&m_grid);
    // Below the header, a band of 40 design pixels holds the name.
    CKVBaseApp* app = KVGetApp();
    CHiDpi* dpi = app ? app->GetHiDpi() : nullptr;
    SetGridTop(dpi ? dpi->ScaleY(24 + 40) : 64);
    CXGDialog::OnInitDialog();
    SetTitle(CString(CLoadStr(m_isNew == 1 ? kTitleNew : kTitleEdit)));
    // The name can be typed only for a new format, which is why OnOK checks for a duplicate only
    // then.
    m_nameEdit.EnableWindow(m_isNew == 1 ? TRUE : FALSE);
    m_nameEdit.SetLimitText(kMaxName);
    m_grid.SetColumnCount(2);
    m_grid.SetFixedColumnCount(1);
    m_grid.SetFixedRowCount(0);
    m_grid.SetListMode(TRUE);
    m_grid.SetSingleRowSelection(TRUE);
    m_grid.SetEditable(TRUE);
    m_grid.SetHeaderSort(FALSE);
    FillGrid();
    if (m_isNew == 1) {
        m_nameEdit.SetFocus();
        m_nameEdit.SetSel(0, -1);
        // FALSE tells Windows that the focus was set here; TRUE would move it to the default
        // control.
        return FALSE;
    }
    return TRUE;
}

void CAsciiOutFormatDlg::FillGrid()
{
    if (!m_grid.m_hWnd)
        return;
    std::vector<CString> titles;
    for (int type = 1; type <= kLastType; ++type)
        titles.push_back(CAsciiOutEngine::GetFieldName(type));
    // The blank choice comes back through TypeOfTitle as 0, which is how a field is cleared.
    std::vector<CString> withEmpty = {CString()};
    withEmpty.insert(withEmpty.end(), titles.begin(), titles.end());

    const int count = static_cast<int>(m_fields.size());
    m_grid.SetRowCount(0);
    // One row more than there are fields: with three fields, rows 0 to 2 change them and row 3
    // appends a fourth.
    m_grid.SetRowCount(count + 1);
    CString rowTitle;
    for (int row = 0; row <= count; ++row) {
        rowTitle.Format(CLoadStr(kRowTitle), row + 1);
        m_grid.SetItemText(row, 0, rowTitle);
        const bool last = row == count;
        m_grid.SetItemText(row, 1, last ? CString() : CAsciiOutEngine::GetFieldName(m_fields[static_cast<size_t>(row)]));
        if (auto* cell = dynamic_cast<CGridCellCombo*>(m_grid.SetCellType(row, 1, GridCellKind::Combo))) {
            // The extra row has no field to clear, so its list leaves out the blank choice.
            cell->SetOptions(last ? titles : withEmpty);
            cell->SetStyle(CBS_DROPDOWNLIST);
        }
    }
    m_grid.AutoSizeColumns();
    m_grid.ExpandLastColumn();
    // count is the index of the extra row, the last valid one, so the selection can't point past a
    // list that became shorter.
    if (m_currentRow > count)
        m_currentRow = count;
    m_grid.SetSelectedRange(m_currentRow, 0, m_currentRow, 1);
    m_grid.EnsureVisible(m_currentRow, 0);
    m_grid.Invalidate();
}

void CAsciiOutFormatDlg::OnGridClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto* view = reinterpret_cast<const NM_GRIDVIEW*>(pNMHDR);
    if (view && view->iRow >= 0) {
        m_currentRow = view->iRow;
        m_grid.SetSelectedRange(m_currentRow, 0, m_currentRow, 1);
        m_grid.EnsureVisible(m_currentRow, 0);
    }
    if (pResult)
        *pResult = 0;
}

void CAsciiOutFormatDlg::OnEndEdit(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    if (!UpdateData(TRUE))
        return;
    const auto* info = reinterpret_cast<const GV_DISPINFO*>(pNMHDR);
    // Column 0 holds the row titles; only column 1 carries a field choice.
    if (!info || info->item.col != 1)
        return;
    m_currentRow = info->item.row;
    ApplyChoice(m_fields, info->item.row, TypeOfTitle(info->item.strText));
    // The whole grid is refilled because a choice may add or remove a row and so change which row
    // is the extra one.
    FillGrid();
}

void CAsciiOutFormatDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    CString error;
    // An edited format is looked up without the collection, since it would find its own name there
    // and be refused.
    if (CAsciiOutFormat::CheckName(m_strName, m_isNew == 1 ? m_pFormats : nullptr, &error)) {
        CXGDialog::OnOK();
        return;
    }
    CPrompt prompt{CString(CLoadStr(kInvalidName))};
    prompt.ShowMessage(error);
    // After the message the dialog stays open, with the whole name selected for retyping.
    m_nameEdit.SetFocus();
    m_nameEdit.SetSel(0, -1);
}
