#include "app/gnssui/GPSDlgCorrectionServers.h"

#include <algorithm>

#include "app/core/KestrovaApp.h"
#include "app/core/SettingsXML.h"
#include "app/gnss/G2.h"
#include "app/mainframe/Prompt.h"
#include "framework/DDX.h"
#include "ui/CLoadStr.h"

IMPLEMENT_DYNCREATE(CGPSDlgCorrectionServers, CXGDialog)

BEGIN_MESSAGE_MAP(CGPSDlgCorrectionServers, CXGDialog)
ON_WM_PAINT()
ON_WM_SIZE()
ON_BN_CLICKED(CGPSDlgCorrectionServers::IDC_ADD, OnAdd)
ON_BN_CLICKED(CGPSDlgCorrectionServers::IDC_EDIT, OnEdit)
ON_BN_CLICKED(CGPSDlgCorrectionServers::IDC_DELETE, OnDelete)
ON_NOTIFY(NM_CLICK, CGPSDlgCorrectionServers::IDC_GRID, OnGridClick)
ON_NOTIFY(NM_DBLCLK, CGPSDlgCorrectionServers::IDC_GRID, OnGridDblClick)
END_MESSAGE_MAP()

namespace {

enum : UINT {
    kYes = 15938,
    kNo = 15939,
    kDescription = 15942,
    kBadPort = 15949,
    kNtripTitle = 15950,
    kNetworkTitle = 15951,
    kDeleteQuestion = 15952,
    kSelect = 15953,
    kAddress = 15954,
    kPort = 15955,
    kUser = 15956,
    kPassword = 15957,
    kRoot = 15958,
    kCredentialsDoNotFit = 15943,
    kUserNameColon = 38191,
};

enum FormItem { Description, Address, Port, Gga, User, Password };

CString Text(UINT id) { return CString(CLoadStr(id)); }

CString PortText(unsigned short port)
{
    CString text;
    if (port != 0)
        text.Format(L"%d", static_cast<int>(port));
    return text;
}

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(KVGetApp()); }

}  // namespace

CGPSDlgCorrectionServers::CGPSDlgCorrectionServers(CWnd* parent) : CXGDialog(IDD, parent)
{
    CKestrovaApp* app = App();
    m_g2 = app ? app->GetG2() : nullptr;
}

CGPSDlgCorrectionServers::~CGPSDlgCorrectionServers() = default;

G2CorrectionServerList* CGPSDlgCorrectionServers::Servers() const
{
    return m_g2 ? m_g2->GetCorrectionServers() : nullptr;
}

G2CorrectionServer* CGPSDlgCorrectionServers::SelectServer(int type)
{
    m_mode = List;
    m_type = type;
    DoModal();
    return m_current;
}

void CGPSDlgCorrectionServers::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ADD, m_add);
    DDX_Control(pDX, IDC_EDIT, m_edit);
    DDX_Control(pDX, IDC_DELETE, m_delete);
}

BOOL CGPSDlgCorrectionServers::OnInitDialog()
{
    if (m_type == G2CorrectionServer::TypeNtrip)
        SetTitle(Text(kNtripTitle));
    else if (m_type == G2CorrectionServer::TypeNetwork)
        SetTitle(Text(kNetworkTitle));
    SetButtonLayout(1);
    SetGrid(&m_grid);
    CXGDialog::OnInitDialog();
    for (CBtn* b : {&m_add, &m_edit, &m_delete}) {
        CString caption;
        b->GetWindowText(caption);
        b->Initialize(this, b->GetDlgCtrlID(), 0, CString(), 0, 32, 1);
        b->SetWindowText(caption);
    }
    CRect client;
    GetClientRect(&client);
    client.DeflateRect(20, 20);
    m_tree.Create(WS_CHILD | WS_VISIBLE, client, this, 24, IDC_TREE);
    SetMode(List);
    return TRUE;
}

void CGPSDlgCorrectionServers::SetMode(int mode)
{
    m_mode = mode;
    if (mode == List) {
        FillList();
        SetOkButton(Text(kSelect), 0, 0);
        SetCancelButton(CString(), 595, 3153);
    } else {
        FillTree();
        SetOkButton(GetDefaultText1(), 594, 628);
        SetCancelButton(GetDefaultText2(), 595, 3153);
    }
    const int list = mode == List ? SW_SHOW : SW_HIDE;
    if (m_grid.m_hWnd)
        m_grid.ShowWindow(list);
    for (CBtn* b : {&m_add, &m_edit, &m_delete})
        if (b->m_hWnd)
            b->ShowWindow(list);
    if (m_tree.m_hWnd) {
        m_tree.ShowWindow(mode == List ? SW_HIDE : SW_SHOW);
        m_tree.UpdateTree();
    }
    UpdateButtons();
    UpdateButtonStates();
    m_bLayoutDirty = 1;
    Invalidate();
}

void CGPSDlgCorrectionServers::UpdateButtonStates()
{
    const BOOL some = m_current || m_mode != List ? TRUE : FALSE;
    if (CBtn* ok = GetOkButton())
        ok->EnableWindow(some);
    if (m_edit.m_hWnd)
        m_edit.EnableWindow(some);
    if (m_delete.m_hWnd)
        m_delete.EnableWindow(some);
    if (m_add.m_hWnd)
        m_add.EnableWindow(TRUE);
    if (CBtn* cancel = GetCancelButton())
        cancel->EnableWindow(TRUE);
}

void CGPSDlgCorrectionServers::FillList()
{
    if (!m_grid.m_hWnd)
        return;
    G2CorrectionServerList* servers = Servers();
    const int count = servers ? servers->CountOfType(m_type) : 0;
    m_grid.DeleteAllItems();
    m_grid.SetEditable(FALSE);
    m_grid.SetHeaderSort(FALSE);
    m_grid.SetSingleRowSelection(TRUE);
    m_grid.SetListMode(TRUE);
    m_grid.SetRowCount(count + 1);
    m_grid.SetFixedRowCount(1);
    m_grid.SetFixedColumnCount(0);
    std::vector<CString> headers;
    if (m_type == G2CorrectionServer::TypeNtrip)
        headers = {Text(kDescription), Text(kAddress), Text(kPort), Text(kUser), Text(kPassword)};
    else if (m_type == G2CorrectionServer::TypeNetwork)
        headers = {Text(kDescription), Text(kAddress), Text(kPort), L"GGA", Text(kUser), Text(kPassword)};
    m_grid.SetColumnCount(static_cast<int>(headers.size()));
    for (size_t c = 0; c < headers.size(); ++c)
        m_grid.SetItemText(0, static_cast<int>(c), headers[c]);
    if (!headers.empty()) {
        for (int i = 0; i < count; ++i) {
            const G2CorrectionServer* s = servers->GetOfType(i, m_type);
            if (!s)
                continue;
            const int row = i + 1;
            int col = 0;
            m_grid.SetItemText(row, col++, s->description);
            m_grid.SetItemText(row, col++, s->address);
            m_grid.SetItemText(row, col++, PortText(s->port));
            if (m_type == G2CorrectionServer::TypeNetwork)
                m_grid.SetItemText(row, col++, Text(s->gga ? kYes : kNo));
            m_grid.SetItemText(row, col++, s->username);
            // Masked as every password field: the list is read over the
            // surveyor's shoulder.
            m_grid.SetItemText(row, col++, CString(L'*', s->password.GetLength()));
            m_grid.SetItemData(row, 0, static_cast<LPARAM>(i));
        }
    }
    if (m_current && m_grid.GetRowCount() >= 2) {
        int found = -1;
        for (int row = 1; row < m_grid.GetRowCount(); ++row)
            if (ServerOfRow(row) == m_current) {
                found = row;
                break;
            }
        if (found > 0) {
            m_grid.SetSelectedRange(found, 0, found, m_grid.GetColumnCount() - 1, TRUE);
            m_grid.EnsureVisible(found, 0);
        } else {
            m_current = nullptr;
        }
    } else if (m_current) {
        m_current = nullptr;
    }
    m_grid.AutoSizeColumns();
    m_grid.ExpandLastColumn();
    m_grid.Invalidate();
}

G2CorrectionServer* CGPSDlgCorrectionServers::ServerOfRow(int row) const
{
    G2CorrectionServerList* servers = Servers();
    if (!servers || row < 1 || row >= m_grid.GetRowCount())
        return nullptr;
    return servers->GetOfType(static_cast<int>(m_grid.GetItemData(row, 0)), m_type);
}

void CGPSDlgCorrectionServers::FillTree()
{
    if (!m_tree.m_hWnd)
        return;
    m_tree.DeleteAllItems();
    m_root = nullptr;
    std::fill(std::begin(m_items), std::end(m_items), nullptr);
    auto* root = new COptionTreeItem;
    root->SetLabelText(Text(kRoot));
    m_root = m_tree.InsertItem(root);
    if (!m_root || !m_current)
        return;
    auto edit = [&](FormItem which, UINT label, const CString& value, DWORD options) {
        auto* item = new COptionTreeItemEdit;
        item->SetLabelText(Text(label));
        m_tree.InsertItem(item, m_root);
        item->CreateEditItem(options);
        item->SetWindowText(value);
        m_items[which] = item;
    };
    edit(Description, kDescription, m_current->description, 0);
    edit(Address, kAddress, m_current->address, 0);
    edit(Port, kPort, PortText(m_current->port), OT_EDIT_NUMERICAL);
    if (m_type == G2CorrectionServer::TypeNetwork) {
        auto* gga = new COptionTreeItemCheckBox;
        gga->SetLabelText(L"GGA");
        m_tree.InsertItem(gga, m_root);
        gga->CreateCheckBoxItem();
        gga->SetCheck(m_current->gga ? TRUE : FALSE);
        m_items[Gga] = gga;
    }
    edit(User, kUser, m_current->username, 0);
    edit(Password, kPassword, m_current->password, OT_EDIT_PASSWORD);
    m_tree.ExpandAllItems();
}

int CGPSDlgCorrectionServers::ReadTree()
{
    if (!m_current)
        return 1;
    auto text = [this](FormItem which, CString& out) {
        if (auto* item = dynamic_cast<COptionTreeItemEdit*>(m_items[which]))
            out = item->GetText();
    };
    // The port is checked first: a refused form changes nothing.
    if (auto* item = dynamic_cast<COptionTreeItemEdit*>(m_items[Port])) {
        CString typed = item->GetText();
        typed.Trim();
        // The stored field has 16 bits: a larger number must not wrap into
        // another port.
        long long port = -1;
        if (!typed.IsEmpty() && typed.GetLength() <= 6 &&
            std::all_of(static_cast<const wchar_t*>(typed), static_cast<const wchar_t*>(typed) + typed.GetLength(),
                        [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
            port = std::wcstoll(typed, nullptr, 10);
        if (port < 1 || port > 65535) {
            CPrompt prompt(GetTitle());
            prompt.ShowMessage(Text(kBadPort));
            return 0;
        }
        m_current->port = static_cast<unsigned short>(port);
    }
    // The user name and password go to the profile's fields and from there,
    // in UTF-8, to the caster: what those fields cannot hold as typed is
    // refused here, before anything of the form is kept.
    for (FormItem which : {User, Password}) {
        auto* item = dynamic_cast<COptionTreeItemEdit*>(m_items[which]);
        if (item && !ProfileChars(item->GetText(), sizeof(structProfileG2::NTRIPGroup::Username), nullptr)) {
            CPrompt prompt(GetTitle());
            prompt.ShowMessage(Text(kCredentialsDoNotFit));
            return 0;
        }
    }
    // Basic authentication joins the user name and the password at a
    // colon: one in the name would send its rest as the password.
    if (auto* user = dynamic_cast<COptionTreeItemEdit*>(m_items[User]); user && user->GetText().Find(L':') >= 0) {
        CPrompt prompt(GetTitle());
        prompt.ShowMessage(Text(kUserNameColon));
        return 0;
    }
    text(Description, m_current->description);
    text(Address, m_current->address);
    text(User, m_current->username);
    text(Password, m_current->password);
    if (auto* gga = dynamic_cast<COptionTreeItemCheckBox*>(m_items[Gga]))
        m_current->gga = gga->GetCheck() ? 1 : 0;
    return 1;
}

void CGPSDlgCorrectionServers::SaveSettings()
{
    CKestrovaApp* app = App();
    if (CSettingsXML* store = app ? app->GetSettingsXML() : nullptr)
        store->Save();
}

void CGPSDlgCorrectionServers::OnOK()
{
    switch (m_mode) {
    case List:
        if (m_current) {
            SaveSettings();
            CXGDialog::OnOK();
        }
        break;
    case Editing:
        if (m_current && !ReadTree())
            return;
        SetMode(List);
        break;
    case Adding:
        if (m_new) {
            m_current = m_new.get();
            if (!ReadTree())
                return;
            G2CorrectionServerList* servers = Servers();
            m_current = servers ? servers->AddCopy(*m_new) : nullptr;
            m_new.reset();
        }
        SetMode(List);
        break;
    default:
        break;
    }
}

void CGPSDlgCorrectionServers::OnCancel()
{
    switch (m_mode) {
    case List:
        m_current = nullptr;
        SaveSettings();
        CXGDialog::OnCancel();
        break;
    case Editing:
        SetMode(List);
        break;
    case Adding:
        m_new.reset();
        m_current = nullptr;
        SetMode(List);
        break;
    default:
        break;
    }
}

void CGPSDlgCorrectionServers::OnAdd()
{
    m_new = std::make_unique<G2CorrectionServer>();
    m_new->type = m_type;
    m_current = m_new.get();
    SetMode(Adding);
}

void CGPSDlgCorrectionServers::OnEdit()
{
    if (m_current)
        SetMode(Editing);
}

void CGPSDlgCorrectionServers::OnDelete()
{
    if (!m_current)
        return;
    CPrompt prompt(GetAppTitle(), 4);
    if (prompt.AskYesNo(Text(kDeleteQuestion), 1) != 1)
        return;
    if (G2CorrectionServerList* servers = Servers())
        servers->Remove(m_current);
    m_current = nullptr;
    SetMode(List);
}

void CGPSDlgCorrectionServers::OnGridClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    const auto* view = reinterpret_cast<const NM_GRIDVIEW*>(pNMHDR);
    if (!view || view->iRow < 1)
        return;
    m_current = ServerOfRow(view->iRow);
    UpdateButtonStates();
}

void CGPSDlgCorrectionServers::OnGridDblClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    const auto* view = reinterpret_cast<const NM_GRIDVIEW*>(pNMHDR);
    if (!view || view->iRow < 1)
        return;
    m_current = ServerOfRow(view->iRow);
    UpdateButtonStates();
    OnOK();
}

void CGPSDlgCorrectionServers::OnSize(UINT nType, int cx, int cy)
{
    CXGDialog::OnSize(nType, cx, cy);
    m_bLayoutDirty = 1;
}

void CGPSDlgCorrectionServers::PlaceControls()
{
    if (!GetHeader())
        return;
    CRect free;
    GetClientRect(&free);
    LayoutFrame(free);
    if (m_grid.m_hWnd)
        m_grid.MoveWindow(free.left + 1, free.top + 1, free.Width() - 2, free.Height() - 2);
    if (m_tree.m_hWnd)
        m_tree.MoveWindow(free.left + 1, free.top + 1, free.Width() - 2, free.Height() - 3);
    if (m_mode == List) {
        // Five buttons along the bottom: OK, Add, Edit, Delete, Cancel.
        const int height = GetButtonBarHeight();
        const int top = free.bottom + 1;
        const int width = free.Width() / 5;
        int x = free.left + 1;
        CWnd* row[] = {GetOkButton(), &m_add, &m_edit, &m_delete};
        for (CWnd* b : row) {
            if (b && b->m_hWnd)
                b->MoveWindow(x, top, width - 1, height);
            x += width;
        }
        if (CBtn* cancel = GetCancelButton())
            cancel->MoveWindow(x, top, std::max(0, free.right - 1 - x), height);
    }
    m_bLayoutDirty = 0;
}

void CGPSDlgCorrectionServers::OnPaint()
{
    if (m_bLayoutDirty)
        PlaceControls();
    CXGDialog::OnPaint();
}
