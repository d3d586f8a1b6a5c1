#include "app/gnssui/GPSDlgNMEA.h"

#include <algorithm>

#include "app/gnss/G2.h"
#include "app/gnssui/GnssStatusRows.h"
#include "app/gnssui/GnssUiSupport.h"
#include "app/mainframe/Prompt.h"
#include "ui/CBtn.h"

IMPLEMENT_DYNAMIC(CGPSDlgNMEA, CXGDialog)

namespace {
const UINT WM_G2_MESSAGE = ::RegisterWindowMessage(L"G2_Message");
}

BEGIN_MESSAGE_MAP(CGPSDlgNMEA, CXGDialog)
ON_WM_PAINT()
ON_REGISTERED_MESSAGE(WM_G2_MESSAGE, OnG2Message)
END_MESSAGE_MAP()

CGPSDlgNMEA::CGPSDlgNMEA(CWnd* parent) : CXGDialog(IDD, parent)
{
    if (G2* g2 = gnssui::Manager())
        m_config = g2->GetConfig();
}

BOOL CGPSDlgNMEA::OnInitDialog()
{
    SetTitle(gnssui::CLoadText(15886));
    SetButtonLayout(1);
    CXGDialog::OnInitDialog();
    int read = 0;
    if (G2Base* driver = gnssui::ActiveDriver()) {
        gnssui::WaitCursor wait;
        read = driver->GetNmeaOutputs(m_port, m_baud, m_rates);
    }
    if (read != 1) {
        CPrompt prompt(GetAppTitle());
        prompt.ShowNotice(gnssui::CLoadText(15887));
        EndDialog(IDCANCEL);
        return TRUE;
    }
    CRect client;
    GetClientRect(&client);
    client.DeflateRect(20, 20);
    if (!m_tree.Create(WS_CHILD | WS_VISIBLE, client, this, 24, IDC_TREE)) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    FillTree();
    return TRUE;
}

void CGPSDlgNMEA::FillTree()
{
    if (!m_tree.m_hWnd || !m_config)
        return;
    const structModelG2& model = m_config->GetModel();
    m_tree.ShowWindow(SW_HIDE);
    m_tree.DeleteAllItems();
    std::fill(std::begin(m_items), std::end(m_items), nullptr);

    auto root = [&](UINT label) {
        auto* item = new COptionTreeItem;
        item->SetLabelText(gnssui::CLoadText(label));
        return m_tree.InsertItem(item);
    };
    auto combo = [&](Item which, const CString& label, COptionTreeItem* parent,
                     const std::vector<gnssui::Choice>& entries, int selected) {
        auto* item = new COptionTreeItemComboBox;
        item->SetLabelText(label);
        m_tree.InsertItem(item, parent);
        item->CreateComboItem();
        for (const gnssui::Choice& c : entries)
            item->AddString(c.text, static_cast<DWORD_PTR>(static_cast<unsigned>(c.data)));
        // Only an exact code is selected; any other leaves the row empty.
        for (int i = 0; i < item->GetCount(); ++i)
            if (static_cast<int>(item->GetItemData(i)) == selected) {
                item->SetCurSel(i);
                break;
            }
        m_items[which] = item;
    };

    m_items[Root1] = root(20337);
    std::vector<gnssui::Choice> ports;
    for (int i = 0; i < 7; ++i)
        if (model.nmeaPorts & (2u << i))
            ports.push_back({CString(model.portLabels[i]), static_cast<int>(2u << i)});
    if (!ports.empty())
        combo(Port, gnssui::CLoadText(15215), m_items[Root1], ports, m_port);
    const std::vector<gnssui::Choice> bauds = gnssui::NmeaBaudChoices(model.nmeaBauds);
    if (!bauds.empty())
        combo(Baud, gnssui::CLoadText(15888), m_items[Root1], bauds, m_baud);
    m_items[Root2] = root(15889);
    if (m_items[Root1]) {
        std::vector<gnssui::Choice> rates{{gnssui::CLoadText(15310), 0}};
        for (const gnssui::Choice& c : gnssui::NmeaRateChoices(model.nmeaIntervals))
            rates.push_back(c);
        for (const auto& [name, index] : gnssui::NmeaSentenceRows(model.nmeaSentences))
            combo(static_cast<Item>(Sentence0 + index), name, m_items[Root2], rates, m_rates[index]);
    }
    m_tree.ExpandAllItems();
    m_tree.PostMessage(COptionTree::UpdateMessage(), 0, 0);
}

void CGPSDlgNMEA::CollectOutputs(int& port, int& baud, int rates[G2Base::kNmeaOutputRates]) const
{
    auto chosen = [](COptionTreeItem* item, int absent, int unselected) {
        auto* combo = dynamic_cast<COptionTreeItemComboBox*>(item);
        if (!combo)
            return absent;
        const int sel = combo->GetCurSel();
        return sel < 0 ? unselected : static_cast<int>(combo->GetItemData(sel));
    };
    port = chosen(m_items[Port], 1, m_port);
    baud = chosen(m_items[Baud], 0, m_baud);
    for (int i = 0; i < G2Base::kNmeaOutputRates; ++i)
        rates[i] = chosen(m_items[Sentence0 + i], 0, m_rates[i]);
}

void CGPSDlgNMEA::OnOK()
{
    int port = 0, baud = 0, rates[G2Base::kNmeaOutputRates] = {};
    CollectOutputs(port, baud, rates);
    int result = 0;
    if (G2Base* driver = gnssui::ActiveDriver()) {
        gnssui::WaitCursor wait;
        result = driver->SetNmeaOutputs(port, baud, rates);
    }
    if (result == 1) {
        CXGDialog::OnOK();
        return;
    }
    CPrompt prompt(GetAppTitle());
    prompt.ShowNotice(gnssui::CLoadText(15890));
}

LRESULT CGPSDlgNMEA::OnG2Message(WPARAM, LPARAM)
{
    if (m_tree.m_hWnd)
        m_tree.PostMessage(COptionTree::UpdateMessage(), 0, 0);
    return 0;
}

void CGPSDlgNMEA::OnPaint()
{
    if (m_bLayoutDirty && GetHeader()) {
        CRect free;
        GetClientRect(&free);
        LayoutFrame(free);
        if (m_tree.m_hWnd)
            m_tree.MoveWindow(free.left + 1, free.top + 1, free.Width() - 2, free.Height() - 3);
    }
    CXGDialog::OnPaint();
}
