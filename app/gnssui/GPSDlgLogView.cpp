#include "app/gnssui/GPSDlgLogView.h"

#include "app/gnss/G2.h"
#include "app/gnssui/GnssUiSupport.h"
#include "app/mainframe/Prompt.h"
#include "ui/CBtn.h"

IMPLEMENT_DYNAMIC(CGPSDlgLogView, CXGDialog)

BEGIN_MESSAGE_MAP(CGPSDlgLogView, CXGDialog)
ON_WM_PAINT()
ON_BN_CLICKED(IDC_XG_EXTRA, OnDeleteAll)
END_MESSAGE_MAP()

namespace {

const structModelG2* Model()
{
    G2* g2 = gnssui::Manager();
    return g2 ? &g2->GetConfig()->GetModel() : nullptr;
}

void Message(const CString& text)
{
    CPrompt prompt(CXGDialog::GetAppTitle());
    prompt.ShowMessage(text);
}

int Ask(const CString& text, int yesFocused)
{
    CPrompt prompt(CXGDialog::GetAppTitle());
    return prompt.AskYesNo(text, yesFocused);
}

std::string Narrow(const CString& text)
{
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i)
        out.push_back(static_cast<char>(text[i] & 0xFF));
    return out;
}

}  // namespace

CGPSDlgLogView::CGPSDlgLogView(CWnd* parent) : CXGDialog(IDD, parent) {}

BOOL CGPSDlgLogView::OnInitDialog()
{
    SetTitle(gnssui::CLoadText(26855));
    SetButtonLayout(3);
    SetOkButton(gnssui::CLoadText(26856), 0, 0);
    SetExtraButton(L"Delete All", 0, 0);
    SetCancelButton(gnssui::CLoadText(26296));
    SetGrid(&m_grid);
    CXGDialog::OnInitDialog();
    if (const structModelG2* model = Model()) {
        // The record's switches: the fifth deletes all files, the sixth one.
        if (GetOkButton())
            GetOkButton()->EnableWindow(model->logOptions[5] ? TRUE : FALSE);
        if (GetExtraButton())
            GetExtraButton()->EnableWindow(model->logOptions[4] ? TRUE : FALSE);
    }
    m_grid.SetColumnCount(4);
    m_grid.SetRowCount(1);
    m_grid.SetFixedRowCount(1);
    m_grid.SetFixedColumnCount(0);
    m_grid.SetListMode(TRUE);
    m_grid.SetSingleRowSelection(TRUE);
    m_grid.SetEditable(FALSE);
    m_grid.SetHeaderSort(FALSE);
    const UINT headers[4] = {26859, 26860, 26861, 26862};
    for (int c = 0; c < 4; ++c)
        m_grid.SetItemText(0, c, gnssui::CLoadText(headers[c]));
    m_grid.SetColumnWidth(0, gnssui::ScalePx(115));
    m_grid.SetColumnWidth(2, gnssui::ScalePx(100));
    FillList();
    return TRUE;
}

void CGPSDlgLogView::FillList()
{
    G2Base* driver = gnssui::ActiveDriver();
    int listed = 0;
    if (driver) {
        gnssui::WaitCursor wait;
        listed = driver->ListLogFiles();
    }
    if (listed == 0) {
        Message(gnssui::CLoadText(26858));
        EndDialog(1);
        return;
    }
    m_grid.DeleteNonFixedRows();
    G2DataFileList& files = driver->GetFileList();
    for (int i = 0; i < files.GetCount(); ++i) {
        const G2DataFile* f = files.GetAt(i);
        const int row = m_grid.InsertRow(f->name);
        if (f->size != -1) {
            CString size;
            size.Format(gnssui::CLoadText(26863), f->size);
            m_grid.SetItemText(row, 1, size);
        }
        const gnssui::DateParts d = gnssui::SplitFrameworkDate(f->time);
        if (d.year > 1980) {
            CString date, time;
            date.Format(L"%4d-%02d-%02d", d.year, d.month, d.day);
            time.Format(L"%02d:%02d:%02d", d.hour, d.minute, d.second);
            m_grid.SetItemText(row, 2, date);
            m_grid.SetItemText(row, 3, time);
        }
    }
    // Every column as wide as what it shows, so date and time both fit.
    m_grid.AutoSizeColumns();
    m_grid.ExpandLastColumn();
    Invalidate();
}

void CGPSDlgLogView::OnOK()
{
    const CCellRange range = m_grid.GetSelectedCellRange();
    if (!range.IsValid() || range.GetMinRow() != range.GetMaxRow() || range.GetMinRow() < 1) {
        Message(gnssui::CLoadText(26868));
        return;
    }
    const int row = range.GetMinRow();
    const CString name = m_grid.GetItemText(row, 0);
    CString question;
    question.Format(gnssui::CLoadText(26869), static_cast<const wchar_t*>(name));
    if (Ask(question, 1) != 1)
        return;
    G2Base* driver = gnssui::ActiveDriver();
    if (!driver || driver->DeleteLogFileAt(Narrow(name).c_str(), row - 1) == 0)
        Message(gnssui::CLoadText(26864));
    FillList();
}

void CGPSDlgLogView::OnDeleteAll()
{
    G2* g2 = gnssui::Manager();
    if (g2 && g2->GetConfig()->GetActiveProfile().RawLogging.Active == 1) {
        Message(gnssui::CLoadText(26827));
        return;
    }
    if (Ask(gnssui::CLoadText(26828), 0) != 1)
        return;
    G2Base* driver = gnssui::ActiveDriver();
    if (!driver || driver->DeleteLogFileAt("*", -1) == 0)
        Message(gnssui::CLoadText(26864));
    FillList();
}

void CGPSDlgLogView::OnPaint()
{
    if (m_bLayoutDirty && GetHeader()) {
        CRect free;
        GetClientRect(&free);
        LayoutFrame(free);
        if (m_grid.m_hWnd)
            m_grid.MoveWindow(free.left + 2, free.top + 2, free.Width() - 4, free.Height() - 4);
    }
    CXGDialog::OnPaint();
}
