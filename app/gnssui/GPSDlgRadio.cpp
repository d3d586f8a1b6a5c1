#include "app/gnssui/GPSDlgRadio.h"

#include <algorithm>

#include "app/core/EntryRefusal.h"
#include "app/core/KestrovaApp.h"
#include "app/mainframe/Prompt.h"
#include "app/gnss/G2.h"

IMPLEMENT_DYNAMIC(CGPSDlgRadio, CXGDialog)

namespace {

const UINT WM_G2_MESSAGE = ::RegisterWindowMessage(L"G2_Message");

G2* Manager()
{
    auto* app = dynamic_cast<CKestrovaApp*>(KVGetApp());
    return app ? app->GetG2() : nullptr;
}

using Choices = std::vector<std::pair<CString, int>>;

// A frequency in MHz or a channel number, read whole by its rules: "438,125"
// is no 438.000 MHz sent to the radio. False with the reason (the row's
// label first) when the text does not read.
template <typename T, typename Read>
bool ReadRow(const COptionTreeItem* row, T* value, const kv::entry::NumberRules& rules, CString* why, Read read)
{
    const auto* e = dynamic_cast<const COptionTreeItemEdit*>(row);
    if (!e)
        return false;
    CString reason;
    if (read(e->GetText(), value, rules, &reason))
        return true;
    *why = e->GetLabelText() + L"\n" + reason;
    return false;
}

bool ReadFrequency(const COptionTreeItem* row, double* megahertz, CString* why)
{
    kv::entry::NumberRules rules;
    rules.form.exponent = false;
    rules.required = true;
    rules.positive = true;
    return ReadRow(row, megahertz, rules, why, kv::entry::ReadNumberText);
}

bool ReadChannel(const COptionTreeItem* row, int* number, CString* why)
{
    kv::entry::NumberRules rules;
    rules.form.negative = false;
    rules.required = true;
    return ReadRow(row, number, rules, why, kv::entry::ReadWholeText);
}

}  // namespace

BEGIN_MESSAGE_MAP(CGPSDlgRadio, CXGDialog)
ON_WM_PAINT()
ON_NOTIFY(OT_NOTIFY_ITEMCHANGED, CGPSDlgRadio::IDC_TREE, OnTreeItemChanged)
ON_REGISTERED_MESSAGE(WM_G2_MESSAGE, OnG2Message)
END_MESSAGE_MAP()

CGPSDlgRadio::CGPSDlgRadio(CGPSConfig* config, CWnd* parent) : CXGDialog(IDD, parent), m_config(config)
{
    if (!m_config)
        if (G2* g2 = Manager())
            m_config = g2->GetConfig();
    if (G2Base* driver = Driver())
        m_radio = &driver->GetRadioConfig();
}

G2Base* CGPSDlgRadio::Driver() const
{
    G2* g2 = Manager();
    return g2 ? g2->GetDriver() : nullptr;
}

int CGPSDlgRadio::RunRadioTask(int role, const CString& title)
{
    G2Base* driver = Driver();
    if (!driver || &driver->GetRadioConfig() != m_radio)
        return 0;
    driver->SetCorrectionArguments(role, 0);
    return driver->RunTask(4, title) == 1 ? 1 : 0;
}

BOOL CGPSDlgRadio::OnInitDialog()
{
    m_model = m_config ? m_config->GetActiveProfile().Radio.Model : 0;
    const int read = m_radio ? RunRadioTask(3, m_radio->title) : 0;
    SetTitle(m_radio ? m_radio->title : CString(L"Radio Setup"));
    SetButtonLayout(1);
    SetHelpFile(L"gps_lband_configuration.htm");
    CXGDialog::OnInitDialog();
    CRect client;
    GetClientRect(&client);
    client.DeflateRect(20, 20);
    if (read != 1 || !m_tree.Create(WS_CHILD | WS_VISIBLE, client, this, 24, IDC_TREE)) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    FillTree();
    return TRUE;
}

void CGPSDlgRadio::FillTree()
{
    if (!m_tree.m_hWnd || !m_radio)
        return;
    G2DataRadioConfig& r = *m_radio;
    m_tree.ShowWindow(SW_HIDE);
    m_tree.DeleteAllItems();
    std::fill(std::begin(m_rows), std::end(m_rows), nullptr);

    auto* root = new COptionTreeItem;
    root->SetLabelText(L"Settings");
    m_rows[Root] = m_tree.InsertItem(root);

    auto label = [&](int row, const CString& name, const CString& value, COptionTreeItem* parent = nullptr) {
        auto* item = new COptionTreeItemStatic;
        item->SetLabelText(name);
        m_tree.InsertItem(item, parent ? parent : m_rows[Root]);
        item->CreateStaticItem();
        item->SetStaticText(value);
        m_rows[row] = item;
    };
    auto combo = [&](int row, const CString& name, const Choices& entries, int selected) {
        auto* item = new COptionTreeItemComboBox;
        item->SetLabelText(name);
        m_tree.InsertItem(item, m_rows[Root]);
        item->CreateComboItem();
        for (const auto& [text, data] : entries)
            item->AddString(text, static_cast<DWORD_PTR>(static_cast<unsigned>(data)));
        // Only an exact value is selected.
        for (int i = 0; i < item->GetCount(); ++i)
            if (static_cast<int>(item->GetItemData(i)) == selected) {
                item->SetCurSel(i);
                break;
            }
        m_rows[row] = item;
    };
    auto edit = [&](int row, const CString& name, const CString& value, DWORD options, bool readOnly,
                    COptionTreeItem* parent = nullptr) {
        auto* item = new COptionTreeItemEdit;
        item->SetLabelText(name);
        m_tree.InsertItem(item, parent ? parent : m_rows[Root]);
        item->CreateEditItem(options);
        item->SetWindowText(value);
        item->ReadOnly(readOnly ? TRUE : FALSE);
        m_rows[row] = item;
    };
    auto list = [](G2DataRadioChoiceList& l) {
        Choices c;
        for (int i = 0; i < l.GetCount(); ++i)
            if (const G2DataRadioChoiceConfig* e = l.GetAt(i))
                c.emplace_back(e->name, e->code);
        return c;
    };
    auto channels = [&](bool withFrequency) {
        Choices c;
        for (int i = 0; i < r.GetChannelCount(); ++i)
            if (const G2DataRadioChannelConfig* ch = r.GetChannel(i)) {
                CString text = ch->name;
                if (withFrequency)
                    text.Format(L"%s - %.5f MHz", static_cast<const wchar_t*>(ch->name), ch->frequency / 1e6);
                c.emplace_back(text, ch->number);
            }
        return c;
    };
    auto channelList = [&] { combo(ChannelList, L"Channel", channels(false), r.GetSelectedChannel()); };
    auto protocol = [&] { combo(Protocol, L"Protocol", list(r.protocols), r.GetSelectedProtocol()); };
    auto spacing = [&](const wchar_t* name) { combo(Spacing, name, list(r.bandwidths), r.GetSelectedBandwidth()); };
    auto power = [&] { combo(Power, L"Transmit Power", list(r.powers), r.GetSelectedPower()); };
    auto linkRate = [&] { combo(LinkRate, L"Link Rate", list(r.linkRates), r.GetSelectedLinkRate()); };
    auto repeater = [&] { combo(Repeater, L"Repeater", {{L"Off", 0}, {L"On", 1}}, r.repeater); };
    auto squelch = [&] {
        combo(Squelch, L"Squelch", {{L"High", 0}, {L"Moderate", 1}, {L"Low", 2}, {L"Off", 3}}, r.squelch);
    };
    auto scrambling = [&] { combo(Scrambling, L"Scrambling", {{L"Off", 0}, {L"On", 1}}, r.scrambling); };
    auto fec = [&] {
        if (r.fecKnown)
            combo(Fec, L"FEC", {{L"Disable", 0}, {L"Enable", 1}}, r.fec);
    };
    auto frequencyEdit = [&] {
        CString text;
        text.Format(L"%.4f", r.frequency / 1e6);
        edit(Frequency, L"Frequency (MHz)", text, 0, false);
    };
    auto statics = [&](bool needBoth, bool second) {
        if (!needBoth || (!r.modelLabel.IsEmpty() && !r.model.IsEmpty()))
            label(Static1, r.modelLabel, r.model);
        if (second && (!needBoth || (!r.firmwareLabel.IsEmpty() && !r.firmware.IsEmpty())))
            label(Static2, r.firmwareLabel, r.firmware);
    };

    switch (m_model) {
    case 2:
        channelList();
        protocol();
        repeater();
        squelch();
        scrambling();
        break;
    case 8:
    case 0x4000000: {
        statics(true, true);
        const int count = r.GetChannelCount();
        if (count == 1) {
            const G2DataRadioChannelConfig* ch = r.GetChannel(0);
            CString text;
            text.Format(L"%d", ch->number);
            edit(ChannelNumber, L"Channel", text, OT_EDIT_NUMERICAL, false);
            text.Format(L"%.4fMHz (CH %d)", ch->frequency / 1e6, ch->number);
            edit(Frequency, L"Frequency", text, 0, true);
        } else if (count > 1) {
            channelList();
        } else {
            frequencyEdit();
        }
        if (r.GetBandwidthCount() > 0)
            spacing(L"Channel Spacing");
        if (r.GetProtocolCount() > 0)
            protocol();
        fec();
        if (r.GetPowerCount() > 0)
            power();
        break;
    }
    case 128:
        if (r.GetChannelCount() > 0) {
            CString text;
            text.Format(L"%d", r.GetChannel(0)->number);
            edit(ChannelNumber, L"Channel", text, OT_EDIT_NUMERICAL, false);
        }
        break;
    case 2048:
    case 8192:
        label(Static1, L"Firmware Version", r.model);
        combo(ChannelList, L"Channel", channels(true), r.GetSelectedChannel());
        spacing(L"Channel Spacing");
        protocol();
        {
            Choices codes{{L"Off", 0}};
            for (int i = 1; i <= 255; ++i) {
                CString text;
                text.Format(L"%d", i);
                codes.emplace_back(text, i);
            }
            combo(Scrambling, L"Scrambling", codes, r.scrambling);
        }
        fec();
        power();
        break;
    case 0x80000:
        if (!r.modelLabel.IsEmpty())
            label(Static1, r.modelLabel, r.model);
        channelList();
        if (r.GetProtocolCount() > 0)
            protocol();
        if (r.tuningKind == 1) {
            auto* frequencies = new COptionTreeItem;
            frequencies->SetLabelText(L"Channel Frequencies");
            m_rows[FrequencyRoot] = m_tree.InsertItem(frequencies);
            for (int n = 0; n < 8; ++n) {
                CString name, text;
                name.Format(L"Channel %d (MHz)", n + 1);
                if (const G2DataRadioChannelConfig* ch = n < r.GetChannelCount() ? r.GetChannel(n) : nullptr)
                    text.Format(L"%.3f", ch->frequency / 1e6);
                edit(Channel1 + n, name, text, 0, false, m_rows[FrequencyRoot]);
            }
        }
        break;
    case 0x800000:
        label(Static1, L"Radio Model", r.model);
        if (r.tuningKind == 1)
            frequencyEdit();
        if (r.tuningKind == 2) {
            channelList();
            spacing(L"Channel Spacing");
        }
        protocol();
        if (r.tuningKind == 2) {
            fec();
            power();
        }
        break;
    case 0x1000000:
        if (r.GetChannelCount() == 0)
            frequencyEdit();
        if (r.GetProtocolCount() > 0)
            protocol();
        if (r.GetPowerCount() > 0)
            power();
        break;
    case 0x2000000:
        statics(false, true);
        channelList();
        spacing(L"Bandwidth");
        protocol();
        linkRate();
        repeater();
        squelch();
        scrambling();
        break;
    case 4:
    case 16:
    case 0x4000:
    case 0x10000:
    case 0x200000:
    case 0x8000000: {
        statics(true, false);
        if (r.GetDeviceCount() > 0) {
            Choices devices;
            int selected = -1;
            for (int i = 0; i < r.GetDeviceCount(); ++i) {
                const G2DataRadioDeviceConfig* d = r.GetDevice(i);
                if (!d || d->present != 1)
                    continue;
                devices.emplace_back(d->name, i);
                if (selected < 0 && d->selected)
                    selected = i;
            }
            combo(Model, L"Model", devices, selected);
        }
        if (r.GetChannelCount() > 0)
            channelList();
        if (r.antennaKnown)
            combo(Antenna, L"Antenna", {{L"Internal", 0}, {L"External", 1}}, r.antenna);
        break;
    }
    default:
        break;
    }
    UpdateFecRow();
    m_tree.ExpandAllItems();
    m_tree.PostMessage(COptionTree::UpdateMessage(), 0, 0);
}

void CGPSDlgRadio::UpdateFecRow()
{
    if ((m_model != 2048 && m_model != 8192) || !m_rows[Fec])
        return;
    int code = -1;
    if (auto* p = dynamic_cast<COptionTreeItemComboBox*>(m_rows[Protocol]); p && p->GetCurSel() >= 0)
        code = static_cast<int>(p->GetSelectedData());
    m_rows[Fec]->SetHidden(code == 12 || code == 13 ? FALSE : TRUE);
}

bool CGPSDlgRadio::ReadTree(CString* refusal)
{
    if (!m_radio)
        return true;
    G2DataRadioConfig& r = *m_radio;
    // The typed rows first, each read whole: one that does not read changes
    // nothing of the radio's settings. A row shown read-only is the radio's
    // own text, not an entry.
    auto typed = [this](int row) { return m_rows[row] && !m_rows[row]->IsReadOnly(); };
    CString why;
    int channelNumber = 0;
    double frequency = 0.0;
    double channels[8] = {};
    bool read = !typed(ChannelNumber) || ReadChannel(m_rows[ChannelNumber], &channelNumber, &why);
    read = read && (!typed(Frequency) || ReadFrequency(m_rows[Frequency], &frequency, &why));
    for (int n = 0; n < 8 && read; ++n)
        if (typed(Channel1 + n) && n < r.GetChannelCount())
            read = ReadFrequency(m_rows[Channel1 + n], &channels[n], &why);
    if (!read) {
        if (refusal)
            *refusal = why;
        return false;
    }
    auto selected = [this](int row, int& out) {
        auto* c = dynamic_cast<COptionTreeItemComboBox*>(m_rows[row]);
        if (!c || c->GetCurSel() < 0)
            return false;
        out = static_cast<int>(c->GetSelectedData());
        return true;
    };
    int value = 0;
    if (selected(ChannelList, value))
        r.SelectChannel(value);
    if (typed(ChannelNumber))
        if (G2DataRadioChannelConfig* ch = r.GetChannel(0))
            ch->number = channelNumber;
    if (typed(Frequency))
        r.frequency = frequency * 1e6;
    else if (m_rows[Frequency] && r.GetChannelCount() == 1)
        // The one channel's frequency, shown beside its number.
        r.frequency = r.GetChannel(0)->frequency;
    for (int n = 0; n < 8; ++n)
        if (typed(Channel1 + n))
            if (G2DataRadioChannelConfig* ch = n < r.GetChannelCount() ? r.GetChannel(n) : nullptr)
                ch->frequency = channels[n] * 1e6;
    if (selected(Spacing, value))
        r.SelectBandwidth(value);
    if (selected(Protocol, value))
        r.SelectProtocol(value);
    if (selected(LinkRate, value))
        r.SelectLinkRate(value);
    if (selected(Power, value))
        r.SelectPower(value);
    if (selected(Model, value))
        r.SelectDevice(value);
    if (selected(Fec, value)) {
        r.fec = value;
        r.fecKnown = 1;
    }
    if (selected(Antenna, value)) {
        r.antenna = value;
        r.antennaKnown = 1;
    }
    if (selected(Scrambling, value))
        r.scrambling = value;
    if (selected(Squelch, value))
        r.squelch = value;
    if (selected(Repeater, value))
        r.repeater = value;
    return true;
}

void CGPSDlgRadio::OnOK()
{
    // Nothing is sent to the radio while a row holds what does not read.
    CString why;
    if (!ReadTree(&why)) {
        CPrompt told(GetAppTitle(), 4);
        told.ShowMessage(why);
        return;
    }
    if (RunRadioTask(4, GetAppTitle()) == 1)
        CXGDialog::OnOK();
}

void CGPSDlgRadio::OnTreeItemChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    const auto* n = reinterpret_cast<const NMOPTIONTREE*>(pNMHDR);
    if (!n || !n->otiItem)
        return;
    // A frequency or channel typed is told at once when it does not read;
    // it stays in its row for the surveyor to correct.
    for (int row = 0; row < RowCount; ++row) {
        const bool typed = row == ChannelNumber || row == Frequency || (row >= Channel1 && row < Channel1 + 8);
        if (!typed || !m_rows[row] || n->otiItem != m_rows[row])
            continue;
        CString why;
        double frequency = 0.0;
        int channel = 0;
        const bool read = row == ChannelNumber ? ReadChannel(m_rows[row], &channel, &why)
                                               : ReadFrequency(m_rows[row], &frequency, &why);
        if (!read) {
            CPrompt told(GetAppTitle(), 4);
            told.ShowMessage(why);
        }
        return;
    }
    if ((m_model == 2048 || m_model == 8192) && n->otiItem == m_rows[Protocol]) {
        UpdateFecRow();
        m_tree.PostMessage(COptionTree::UpdateMessage(), 0, 0);
    } else if (m_model == 0x8000000 && n->otiItem == m_rows[Model]) {
        // Another device has other settings: choose it on the radio, then
        // read what it has.
        if (!ReadTree())
            return;
        RunRadioTask(4, GetAppTitle());
        RunRadioTask(3, m_radio ? m_radio->title : CString());
        PostMessage(WM_G2_MESSAGE, 0, 0);
    }
}

LRESULT CGPSDlgRadio::OnG2Message(WPARAM, LPARAM)
{
    if (m_model == 0x8000000)
        FillTree();
    else
        ReadTree();
    m_tree.PostMessage(COptionTree::UpdateMessage(), 0, 0);
    return 0;
}

void CGPSDlgRadio::OnPaint()
{
    if (m_bLayoutDirty && GetHeader()) {
        CRect free;
        GetClientRect(&free);
        LayoutFrame(free);
        if (m_tree.m_hWnd)
            m_tree.MoveWindow(free.left + 1, free.top + 1, free.Width() - 2, free.Height() - 3);
        m_bLayoutDirty = 0;
    }
    CXGDialog::OnPaint();
}
