#include "app/gnssui/PageGPSCfgRad.h"

#include <algorithm>
#include <cmath>

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/gnss/G2.h"
#include "app/mainframe/Prompt.h"
#include "framework/DDX.h"
#include "ui/CLoadStr.h"

IMPLEMENT_DYNAMIC(CPageGPSCfgRad, CPageGPSCfg)

namespace {

constexpr UINT kRadioTitle = 27273;
constexpr UINT kLBandTitle = 27271;
constexpr UINT kRangeTitle = 35573;
constexpr UINT kRangeText = 35574;

// A stepped frequency list longer than this is not offered: it would not be
// usable, and a hostile range must not make the page build millions of rows.
constexpr int kMaxSteppedFrequencies = 20000;

G2* Manager()
{
    auto* app = dynamic_cast<CKestrovaApp*>(KVGetApp());
    return app ? app->GetG2() : nullptr;
}

// The radio models whose settings are read from the receiver and written
// back on OK.
bool ReadsSettings(int model)
{
    switch (model) {
    case 0x20: case 0x1000: case 0x2000: case 0x8000: case 0x20000: case 0x40000:
    case 0x80000: case 0x100000: case 0x200000: case 0x400000:
        return true;
    default:
        return false;
    }
}

CString Format(const wchar_t* format, double value)
{
    CString text;
    text.Format(format, value);
    return text;
}

CString FormatInt(const wchar_t* format, int value)
{
    CString text;
    text.Format(format, value);
    return text;
}

CPageGPSCfgRad::Items Numbers(int first, int last)
{
    CPageGPSCfgRad::Items items;
    for (int i = first; i <= last; ++i)
        items.emplace_back(FormatInt(L"%d", i), i);
    return items;
}

// The record's channel table: the entry's value is its index.
CPageGPSCfgRad::Items ChannelTable(const RadioSettings& r, bool withFrequency)
{
    CPageGPSCfgRad::Items items;
    const int count = std::clamp(r.channelCount, 0, RadioSettings::kMaxChannels);
    for (int i = 0; i < count; ++i) {
        CString text;
        if (withFrequency)
            text.Format(L"%s - %.5f MHz", static_cast<const wchar_t*>(r.channels[i].label),
                        r.channels[i].frequency / 1e6);
        else
            text = r.channels[i].label;
        items.emplace_back(text, i);
    }
    return items;
}

CPageGPSCfgRad::Items Scrambling()
{
    CPageGPSCfgRad::Items items{{L"Off", 0}};
    for (int i = 1; i <= 255; ++i)
        items.emplace_back(FormatInt(L"%d", i), i);
    return items;
}

CPageGPSCfgRad::Items FixedPower()
{
    return {{L"100 mW", 100}, {L"200 mW", 200}, {L"500 mW", 500}, {L"1 W", 1000}};
}

}  // namespace

CPageGPSCfgRad::CPageGPSCfgRad(int mode, CGPSConfig* config, CWnd* parent)
    : CPageGPSCfg(IDD, mode == 32 ? kLBandTitle : kRadioTitle, L"", 1, config, parent), m_mode(mode)
{
}

INT_PTR CPageGPSCfgRad::ShowForMode(int mode)
{
    m_mode = mode;
    return DoModal();
}

void CPageGPSCfgRad::DoDataExchange(CDataExchange* pDX)
{
    CPageGPSCfg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CHANNEL, m_channel);
    DDX_Control(pDX, IDC_FREQUENCY, m_frequency);
    DDX_Control(pDX, IDC_FREQUENCY_LIST, m_frequencyList);
    DDX_Control(pDX, IDC_PROTOCOL, m_protocol);
    DDX_Control(pDX, IDC_SPACING, m_spacing);
    DDX_Control(pDX, IDC_SCRAMBLING, m_scrambling);
    DDX_Control(pDX, IDC_POWER, m_power);
    DDX_Control(pDX, IDC_RATE, m_rate);
}

int CPageGPSCfgRad::HasProtocol(const RadioSettings& record, int code)
{
    const int count = std::clamp(record.protocolCount, 0, RadioSettings::kProtocolSlots);
    for (int i = 0; i < count; ++i)
        if (record.protocols[i] == code)
            return 1;
    return 0;
}

CPageGPSCfgRad::Items CPageGPSCfgRad::PowerList(int minimum, int maximum)
{
    auto mw = [](std::initializer_list<int> values) {
        Items items;
        for (int v : values)
            items.emplace_back(v >= 1000 ? FormatInt(L"%d W", v / 1000) : FormatInt(L"%d mW", v), v);
        return items;
    };
    if (minimum == 0 || maximum == 0)
        return {};
    if ((minimum == 30 || minimum == 100) && maximum == 1000)
        return mw({100, 250, 500, 1000});
    if ((minimum == 30 || minimum == 100) && maximum == 2000)
        return mw({100, 250, 500, 1000, 2000});
    if (minimum == 320 && maximum == 35000)
        return mw({500, 1000, 5000, 10000, 15000, 20000, 35000});
    if (minimum == 10 && maximum == 1000)
        return mw({10, 20, 50, 100, 200, 500, 1000});
    if (minimum == 1000 && maximum == 10000)
        return mw({1000, 2000, 5000, 10000});
    Items items;
    for (int k = 0; k < 4; ++k) {
        const int v = minimum + k * ((maximum - minimum) / 5);
        items.emplace_back(FormatInt(L"%d mW", v), v);
    }
    items.emplace_back(FormatInt(L"%d mW", maximum), maximum);
    return items;
}

CString CPageGPSCfgRad::BeamName(double frequency, int longitude)
{
    struct Beam {
        long long hz;
        int west, east;  // longitude range, degrees; west > east: any
        const wchar_t* name;
    };
    static const Beam kBeams[] = {
        {1557855000, -106, -96, L"MSVWN"}, {1557835000, -106, -96, L"MSVCN"}, {1557845000, -106, -96, L"MSVEN"},
        {1539962500, 139, 149, L"AUSAT"},  {1539922500, 104, 114, L"PASAT"},  {1539932500, 59, 69, L"IOR"},
        {1539932500, -103, -93, L"ASAT"},  {1539912500, 20, 30, L"ESAT"},     {1539972500, -21, -11, L"AORE"},
        {1539962500, -59, -49, L"AORW"},   {1539952500, 1, 0, L"PORL"},       {1535125000, 1, 0, L"PORH"},
    };
    const long long hz = std::llround(frequency);
    for (const Beam& b : kBeams)
        if (b.hz == hz && (b.west > b.east || (longitude >= b.west && longitude <= b.east)))
            return b.name;
    return L"?";
}

int CPageGPSCfgRad::ReadSettings()
{
    G2* g2 = Manager();
    m_driver = g2 ? g2->GetDriver() : nullptr;
    if (!m_driver)
        return 0;
    // Role 3: the driver fills the given record from the receiver.
    m_driver->GetRadioSettings() = RadioSettings();
    m_driver->SetCorrectionArguments(3, 0);
    if (m_driver->RunTask(4, CString()) != 1)
        return 0;
    m_record = m_driver->GetRadioSettings();
    return 1;
}

BOOL CPageGPSCfgRad::OnInitDialog()
{
    int read = 1;
    int layout = 1;
    if (m_mode == 4) {
        m_radioModel = Profile().Radio.Model;
        if (ReadsSettings(m_radioModel)) {
            m_apply = 1;
            read = ReadSettings();
        } else {
            // Nothing to read or write: one closing button.
            m_apply = 0;
            layout = 2;
        }
    } else if (m_mode == 32) {
        m_apply = 1;
        read = ReadSettings();
    } else {
        read = 0;
    }
    SetTitle(CLoadStr(m_mode == 32 ? kLBandTitle : kRadioTitle));
    SetButtonLayout(layout);
    CXGDialog::OnInitDialog();
    m_frequency.SetMode(EDITEX_KEYPAD);
    if (CWnd* w = GetDlgItem(IDC_CHANNEL_LABEL)) {
        w->GetWindowRect(&m_firstLabel);
        ScreenToClient(&m_firstLabel);
    }
    if (CWnd* w = GetDlgItem(IDC_CHANNEL)) {
        w->GetWindowRect(&m_firstControl);
        ScreenToClient(&m_firstControl);
    }
    if (CWnd* w = GetDlgItem(IDC_FREQUENCY)) {
        CRect second;
        w->GetWindowRect(&second);
        ScreenToClient(&second);
        m_pitch = second.top - m_firstControl.top;
        m_layoutKnown = m_pitch > 0;
    }
    if (!read || !GetConfig()) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    Fill();
    return TRUE;
}

void CPageGPSCfgRad::Fill()
{
    m_inFill = true;
    if (m_mode == 32)
        FillLBand();
    else
        FillRadio();
    m_shownFrequency = Text(IDC_FREQUENCY);
    Relayout();
    Invalidate();
    m_inFill = false;
    m_filled = 1;
}

void CPageGPSCfgRad::Row(int label, int control, bool show)
{
    if (label)
        Show(label, show);
    Show(control, show);
    Enable(control, true);
}

void CPageGPSCfgRad::FillRadio()
{
    structProfileG2& p = Profile();
    RadioSettings& r = m_record;
    static const int kRows[][2] = {{IDC_CHANNEL_LABEL, IDC_CHANNEL}, {IDC_FREQUENCY_LABEL, IDC_FREQUENCY},
                                   {0, IDC_FREQUENCY_LIST},          {IDC_PROTOCOL_LABEL, IDC_PROTOCOL},
                                   {IDC_SPACING_LABEL, IDC_SPACING}, {IDC_SCRAMBLING_LABEL, IDC_SCRAMBLING},
                                   {IDC_POWER_LABEL, IDC_POWER},     {IDC_RATE_LABEL, IDC_RATE},
                                   {0, IDC_VBS},                     {0, IDC_HP}};
    for (const auto& row : kRows)
        Row(row[0], row[1], false);
    SetText(IDC_CHANNEL_LABEL, m_radioModel == 0x40000 ? CString(L"Network ID") : CString(L"Channel:"));

    auto channels = [&](const Items& items, int selection) {
        Row(IDC_CHANNEL_LABEL, IDC_CHANNEL, true);
        Fill(m_channel, items, selection);
    };
    auto entry = [&](double megahertz) {
        Row(IDC_FREQUENCY_LABEL, IDC_FREQUENCY, true);
        SetText(IDC_FREQUENCY, Format(L"%.4lf MHz", megahertz));
    };
    auto protocols = [&](const Items& items) {
        Row(IDC_PROTOCOL_LABEL, IDC_PROTOCOL, true);
        Fill(m_protocol, items, r.protocol);
    };
    auto spacing = [&](const Items& items) {
        Row(IDC_SPACING_LABEL, IDC_SPACING, true);
        Fill(m_spacing, items, r.channelSpacing);
    };
    auto scrambling = [&] {
        Row(IDC_SCRAMBLING_LABEL, IDC_SCRAMBLING, true);
        Fill(m_scrambling, Scrambling(), r.scrambling);
    };
    auto power = [&](const Items& items, bool exact) {
        Row(IDC_POWER_LABEL, IDC_POWER, true);
        if (exact) {
            Fill(m_power, items, r.power);
        } else {
            Fill(m_power, items, -1);
            if (!items.empty())
                m_power.SelectNearestData(r.power, 0);
        }
    };
    auto radioProtocols = [&] {
        static const std::pair<const wchar_t*, int> kAll[] = {
            {L"Simplex Rx", 1}, {L"Simplex Tx", 2}, {L"Trimble Rx", 7}, {L"Trimble Tx", 8},
            {L"Satel Rx", 14},  {L"Satel Tx", 15},  {L"Transprnt w/EOT Rx", 12}, {L"Transprnt w/EOT Tx", 13}};
        Items items;
        for (const auto& [name, code] : kAll)
            if (HasProtocol(r, code))
                items.emplace_back(name, code);
        return items;
    };
    const Items rangePower = PowerList(r.minPower, r.maxPower);
    const int portIndex = p.Correction.Port.m_port;

    switch (m_radioModel) {
    case 4:
    case 0x4000:
        channels(Numbers(0, 15), p.Radio.Channel);
        break;
    case 0x400: {
        Items items;
        for (int i = 0; i < 16; ++i)
            items.emplace_back(FormatInt(L"%d", i + 1), i);
        channels(items, p.Radio.Channel);
        break;
    }
    case 0x40:
        channels(Numbers(-80, 80), p.Radio.Channel);
        break;
    case 0x80:
        channels(Numbers(1, 8), p.Radio.Channel);
        break;
    case 0x100:
        channels(Numbers(1, 5), p.Radio.Channel);
        break;
    case 0x10:
    case 0x200:
        entry(p.Radio.Frequency);
        break;
    case 0x20:
        entry(r.frequency / 1e6);
        power(rangePower, false);
        break;
    case 0x1000:
        channels(ChannelTable(r, true), r.currentChannel);
        protocols(radioProtocols());
        scrambling();
        power(rangePower, false);
        break;
    case 0x2000:
        if (portIndex != 2)
            break;
        entry(r.frequency / 1e6);
        protocols(radioProtocols());
        spacing({{L"6.25kHz", 6250}, {L"12.5kHz", 12500}, {L"20kHz", 20000}, {L"25kHz", 25000}});
        scrambling();
        power(rangePower, false);
        break;
    case 0x8000:
        channels(ChannelTable(r, false), r.currentChannel);
        power({{L"Low", 128}, {L"Medium", 129}, {L"High", 130}}, true);
        Row(IDC_RATE_LABEL, IDC_RATE, true);
        Fill(m_rate, {{L"19200", 1}, {L"9600", 2}}, r.baud);
        break;
    case 0x80000:
    case 0x200000:
        channels(ChannelTable(r, false), r.currentChannel);
        break;
    case 0x20000:
        entry(r.frequency / 1e6);
        protocols({{L"3AS", 48}, {L"4FSK", 49}, {L"GMSK", 50}, {L"TrimTalk", 51}});
        break;
    case 0x40000: {
        Row(IDC_CHANNEL_LABEL, IDC_CHANNEL, true);
        // Four thousand entries: built once; later fills leave the list and
        // the surveyor's choice in it alone.
        if (!m_builtNetworkIds) {
            Fill(m_channel, Numbers(0, 4090), p.Radio.Channel);
            m_builtNetworkIds = true;
        }
        if (portIndex == 2)
            entry(r.frequency / 1e6);
        Items list{{L"Satel 3AS", 0}, {L"Pacific Crest 4-FSK", 1}, {L"Pacific Crest GMSK", 2}};
        if (r.channelSpacing == 25000)
            list.emplace_back(L"TRIMTALK GMSK", 3);
        protocols(list);
        spacing({{L"12.5kHz", 12500}, {L"25kHz", 25000}});
        power(FixedPower(), false);
        break;
    }
    case 0x100000: {
        channels(Numbers(1, 8), r.currentChannel);
        const int index = r.currentChannel - 1;
        if (index >= 0 && index < std::min(r.channelCount, RadioSettings::kMaxChannels))
            r.frequency = r.channels[index].frequency;
        Row(IDC_FREQUENCY_LABEL, IDC_FREQUENCY_LIST, true);
        Fill(m_frequencyList, {{Format(L"%.3lf MHz", r.frequency), 1}}, 1);
        Enable(IDC_FREQUENCY_LIST, false);
        break;
    }
    case 0x400000: {
        const Items pc{{L"PC1", 1}, {L"PC3", 2}};
        if (r.band == 900) {
            channels(Numbers(0, 99), r.currentChannel);
        } else if (r.band == 400) {
            Row(IDC_FREQUENCY_LABEL, IDC_FREQUENCY_LIST, true);
            if (!m_builtBandList) {
                // Frequencies in hertz, as the record holds them.
                Items items;
                const double step = r.channelSpacing;
                const double span = r.highestFrequency - r.lowestFrequency;
                if (step > 0 && span >= 0 && span / step < kMaxSteppedFrequencies &&
                    r.highestFrequency < 2147483647.0 && r.lowestFrequency > 0) {
                    const int count = static_cast<int>(std::floor(span / step + 1e-9)) + 1;
                    for (int k = 0; k < count; ++k) {
                        const double hz = r.lowestFrequency + k * step;
                        items.emplace_back(Format(L"%.3lf MHz", hz / 1e6), static_cast<int>(std::llround(hz)));
                    }
                } else if (r.frequency > 0 && r.frequency < 2147483647.0) {
                    // No usable steps: the radio's own frequency only.
                    items.emplace_back(Format(L"%.3lf MHz", r.frequency / 1e6),
                                       static_cast<int>(std::llround(r.frequency)));
                }
                Fill(m_frequencyList, items, static_cast<int>(std::llround(r.frequency)));
                m_builtBandList = true;
            }
        }
        if (r.band == 900 || r.band == 400) {
            protocols(pc);
            power(rangePower, false);
        }
        break;
    }
    default:
        break;
    }
}

void CPageGPSCfgRad::FillLBand()
{
    structProfileG2& p = Profile();
    RadioSettings& r = m_record;
    for (int id : {IDC_CHANNEL_LABEL, IDC_CHANNEL, IDC_FREQUENCY, IDC_PROTOCOL_LABEL, IDC_PROTOCOL, IDC_SPACING_LABEL,
                   IDC_SPACING, IDC_SCRAMBLING_LABEL, IDC_SCRAMBLING, IDC_POWER_LABEL, IDC_POWER, IDC_VBS, IDC_HP})
        Show(id, false);
    Row(IDC_FREQUENCY_LABEL, IDC_FREQUENCY_LIST, true);

    const structModelG2& model = GetConfig()->GetModel();
    Items beams;
    if (model.code == 0x40002 || model.code == 0x40004) {
        beams.emplace_back(L"Auto", 0);
        G2Data data;
        G2* g2 = Manager();
        if (g2 && g2->GetData(data) == 1) {
            for (const G2DataLBand::Beam& b : data.lband.beams) {
                const CString name = BeamName(b.frequency, b.longitude);
                if (name == L"?" && !(b.frequency > 0))
                    continue;
                if (!(b.frequency < 2147483647.0))
                    continue;
                CString text;
                text.Format(L"%.4lf MHz (%s)", b.frequency / 1e6, static_cast<const wchar_t*>(name));
                beams.emplace_back(text, static_cast<int>(std::llround(b.frequency)));
            }
        }
    } else {
        static const std::pair<const wchar_t*, int> kFixed[] = {
            {L"1557.8450 MHz (MSVEN)", 1557845000}, {L"1557.8350 MHz (MSVCN)", 1557835000},
            {L"1557.8550 MHz (MSVWN)", 1557855000}, {L"1539.9325 MHz (ASAT)", 1539932500},
            {L"1539.9225 MHz (PA-SAT)", 1539922500}, {L"1539.9125 MHz (ESAT)", 1539912500},
            {L"1539.9625 MHz (AUSAT)", 1539962500}, {L"1539.9525 MHz (PORL)", 1539952500},
            {L"1539.9725 MHz (AORE)", 1539972500}, {L"1535.1250 MHz (PORH)", 1535125000}};
        for (const auto& [text, hz] : kFixed)
            beams.emplace_back(text, hz);
    }
    const int selected = r.frequency > 0 && r.frequency < 2147483647.0 ? static_cast<int>(r.frequency) : 0;
    Fill(m_frequencyList, beams, selected);

    Row(IDC_RATE_LABEL, IDC_RATE, true);
    Fill(m_rate, {{L"300", 300}, {L"600", 600}, {L"1200", 1200}, {L"2400", 2400}, {L"4800", 4800}}, r.baud);
    Enable(IDC_RATE, false);

    const UINT services = model.lbandOptions;
    if (services & 2) {
        Show(IDC_VBS, true);
        Enable(IDC_VBS, true);
        if (!(services & 4)) {
            // VBS is the only service: it is always on.
            Enable(IDC_VBS, false);
            p.OmniSTAR.Mode = 2;
        }
    }
    if (services & 4) {
        Show(IDC_HP, true);
        Enable(IDC_HP, true);
    }
    CheckDlgButton(IDC_VBS, (p.OmniSTAR.Mode & 2) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_HP, (p.OmniSTAR.Mode & 4) ? BST_CHECKED : BST_UNCHECKED);
}

void CPageGPSCfgRad::Relayout()
{
    if (!m_layoutKnown)
        return;
    struct Line {
        int label, control;
    };
    // The dialog itself may not be showing yet: a row counts by its own
    // visible style.
    auto shown = [this](int id) {
        CWnd* w = GetDlgItem(id);
        return w && (::GetWindowLong(w->m_hWnd, GWL_STYLE) & WS_VISIBLE) != 0;
    };
    const bool entryShown = shown(IDC_FREQUENCY);
    const Line lines[] = {{IDC_CHANNEL_LABEL, IDC_CHANNEL},
                          {IDC_FREQUENCY_LABEL, IDC_FREQUENCY},
                          {entryShown ? 0 : IDC_FREQUENCY_LABEL, IDC_FREQUENCY_LIST},
                          {IDC_PROTOCOL_LABEL, IDC_PROTOCOL},
                          {IDC_SPACING_LABEL, IDC_SPACING},
                          {IDC_SCRAMBLING_LABEL, IDC_SCRAMBLING},
                          {IDC_POWER_LABEL, IDC_POWER},
                          {IDC_RATE_LABEL, IDC_RATE},
                          {0, IDC_VBS},
                          {0, IDC_HP}};
    int row = 0;
    for (const Line& line : lines) {
        CWnd* control = GetDlgItem(line.control);
        if (!shown(line.control))
            continue;
        const int dy = row * m_pitch;
        CRect rc;
        control->GetWindowRect(&rc);
        ScreenToClient(&rc);
        const bool checkBox = line.control == IDC_VBS || line.control == IDC_HP;
        const int x = checkBox ? m_firstLabel.left : m_firstControl.left;
        const int y = (checkBox ? m_firstLabel.top : m_firstControl.top) + dy;
        // A list box reaches down over the rows below it with its drop
        // height: every row goes above those before it, so a tap on a row
        // reaches the row.
        ::SetWindowPos(control->m_hWnd, HWND_TOP, x, y, rc.Width(), rc.Height(), SWP_NOACTIVATE);
        if (line.label) {
            if (CWnd* label = GetDlgItem(line.label))
                label->SetWindowPos(nullptr, m_firstLabel.left, m_firstLabel.top + dy, m_firstLabel.Width(),
                                    m_firstLabel.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        }
        ++row;
    }
}

void CPageGPSCfgRad::OnKillFocusFrequency()
{
    const CString text = Text(IDC_FREQUENCY);
    if (text == m_shownFrequency)
        return;
    // Megahertz read whole, the unit the page shows aside: "464,5" is no
    // 4645 MHz.
    double mhz = 0.0;
    kv::entry::NumberRules rules;
    rules.form.negative = false;
    rules.required = true;
    if (!ReadNumber(IDC_FREQUENCY, &mhz, rules, L"MHz"))
        return;
    if (m_mode == 4 && m_radioModel == 0x40000 && (mhz < 403.0 || mhz > 473.0)) {
        SetText(IDC_FREQUENCY, m_shownFrequency);
        CString message;
        message.Format(CLoadStr(kRangeText), 403.0, 473.0);
        CPrompt prompt{CString(CLoadStr(kRangeTitle))};
        prompt.ShowMessage(message);
        Fill();
        if (CWnd* w = GetDlgItem(IDC_FREQUENCY)) {
            w->SetFocus();
            m_frequency.SetSel(0, -1);
        }
        return;
    }
    m_record.frequency = mhz * 1e6;
    Profile().Radio.Frequency = mhz;
}

void CPageGPSCfgRad::Commit(int id)
{
    // A list reports its selection while the page fills it; only the
    // surveyor's choices count.
    if (m_inFill)
        return;
    if (!m_filled && id != IDC_FREQUENCY_LIST)
        return;
    structProfileG2& p = Profile();
    RadioSettings& r = m_record;
    auto chosen = [](CComboEx& combo, int& out) {
        if (combo.GetCurSel() < 0)
            return false;
        out = combo.GetSelData();
        return true;
    };
    int value = 0;
    switch (id) {
    case IDC_CHANNEL:
        if (chosen(m_channel, value)) {
            r.currentChannel = value;
            p.Radio.Channel = value;
        }
        break;
    case IDC_FREQUENCY:
        OnKillFocusFrequency();
        break;
    case IDC_FREQUENCY_LIST:
        // The read-only one-entry list of a fixed-channel radio holds no
        // frequency to take.
        if (m_mode == 4 && m_radioModel == 0x100000)
            break;
        if (chosen(m_frequencyList, value)) {
            r.frequency = value;
            p.Radio.Frequency = value;
        }
        break;
    case IDC_RATE:
        if (chosen(m_rate, value)) {
            r.baud = value;
            p.Radio.Rate = value;
        }
        break;
    case IDC_PROTOCOL:
        if (chosen(m_protocol, value)) {
            r.protocol = value;
            p.Radio.Protocol = value;
        }
        break;
    case IDC_SPACING:
        if (chosen(m_spacing, value)) {
            r.channelSpacing = value;
            if (m_radioModel == 0x40000 && value != 25000 && r.protocol == 3) {
                r.protocol = 0;
                p.Radio.Protocol = 0;
            }
        }
        break;
    case IDC_SCRAMBLING:
        if (chosen(m_scrambling, value))
            r.scrambling = value;
        break;
    case IDC_POWER:
        if (chosen(m_power, value))
            r.power = value;
        break;
    case IDC_VBS:
        p.OmniSTAR.Mode = IsDlgButtonChecked(IDC_VBS) == BST_CHECKED ? (p.OmniSTAR.Mode | 2) : (p.OmniSTAR.Mode & ~2);
        break;
    case IDC_HP:
        p.OmniSTAR.Mode = IsDlgButtonChecked(IDC_HP) == BST_CHECKED ? (p.OmniSTAR.Mode | 4) : (p.OmniSTAR.Mode & ~4);
        break;
    default:
        break;
    }
}

void CPageGPSCfgRad::OnOK()
{
    if (m_apply == 1 && m_driver) {
        // The receiver may have gone while the dialog was open: write only
        // through the driver the settings came from.
        G2* g2 = Manager();
        if (g2 && g2->GetDriver() == m_driver) {
            m_driver->GetRadioSettings() = m_record;
            m_driver->SetCorrectionArguments(4, 0);
            m_driver->RunTask(4, CString());
        }
    }
    CPageGPSCfg::OnOK();
}
