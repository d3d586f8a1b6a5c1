/*
 * Edits the L-band settings of the active receiver as an option tree whose rows depend on the
 * model's family. Settings are split between the driver's L-band configuration and the active
 * profile; the dialog holds pointers to both and writes into them directly. Opening runs a driver
 * task and builds the tree, change notifications read the tree back and refresh dependent rows,
 * and OK reads, validates and runs a second driver task. The m_items array ties each role to its
 * tree item, and a null entry means the row does not exist for this family.
 */
#include "app/gnssui/GPSDlgLBand.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

#include "app/core/KestrovaApp.h"
#include "app/core/SettingsXML.h"
#include "app/core/SurveyUtility.h"
#include "app/gnss/G2.h"
#include "app/gnssui/PageGPSCfg.h"
#include "app/mainframe/Prompt.h"
#include "ui/CLoadStr.h"

IMPLEMENT_DYNAMIC(CGPSDlgLBand, CXGDialog)

namespace {

// Registering the same string gives the same message number everywhere, so a sender needs only the
// name to reach OnG2Message.
const UINT WM_G2_MESSAGE = ::RegisterWindowMessage(L"G2_Message");

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(KVGetApp()); }

G2* Manager()
{
    CKestrovaApp* app = App();
    return app ? app->GetG2() : nullptr;
}

CSurveyUtility* Units()
{
    CKestrovaApp* app = App();
    return app ? app->GetSurveyUtility() : nullptr;
}

CString Text(UINT id) { return CString(CLoadStr(id)); }

// The label of the service's on/off choice. String 15308 already names the
// total-station settings' atmosphere category, so the label has its own.
constexpr UINT kServiceOnLabel = 35561;

// "%lf" and "%d" from the start of the text; 0 when it does not begin with
// a number (so "1545.5000 MHz" reads 1545.5).
using Choices = std::vector<std::pair<CString, int>>;

// The codes 1 and 0 are what ReadTree stores in the settings, so they must not be swapped along
// with the texts.
Choices OnOff() { return {{Text(15309), 1}, {Text(15310), 0}}; }

// The built-in datum sets in the tree's units, rows in the tree's order
// (translations mm, rotations mas, scale ppb, year, rates per year).
constexpr double kBuiltIn[3][15] = {
    {995.6, -1901.3, -521.4, 25.915, 9.426, 11.599, 0.615, 1997, 0.7, -0.7, 0.5, 0.067, -0.757, -0.051, -0.182},
    {-45.91, -29.85, -20.37, -1.6705, 0.4594, 1.9356, 7.07, 1994, -4.66, 3.55, 11.24, 1.7454, 1.4868, 1.224, 0.249},
    {52.1, 49.3, -58.5, -0.891, -5.39, 8.712, 1.34, 2000, 0.1, 0.1, -1.8, -0.081, -0.49, 0.792, 0.08},
};
// One label per row, in the same order as the built-in sets and ProfileDatum; the fourth line of
// strings begins the yearly rates at row 8.
constexpr UINT kDatumLabels[15] = {15316, 15317, 15318, 15346, 15347, 15348, 15349, 15360,
                                   15350, 15351, 15352, 15353, 15354, 15355, 15356};
// This row holds a whole year among decimals, so it is formatted, read and stored separately from
// the other fourteen.
constexpr int kYearRow = 7;

// The profile's user-defined set, rows as above, in the tree's units.
void ProfileDatum(const structProfileG2& p, double out[15])
{
    // Translations, rotations and rotation rates are multiplied by 1000 for display, while the
    // scale, its rate and the translation rates pass unchanged. A stored DatumTransX of 0.0521
    // shows as 52.1. ReadTree undoes exactly these factors, so a change here needs its counterpart
    // there.
    const auto& l = p.LBand;
    const double values[15] = {l.DatumTransX * 1000.0,      l.DatumTransY * 1000.0,      l.DatumTransZ * 1000.0,
                               l.DatumTransRx * 1000.0,     l.DatumTransRy * 1000.0,     l.DatumTransRz * 1000.0,
                               l.DatumTransScale,           static_cast<double>(l.DatumRefYear),
                               l.DatumTransXRate,           l.DatumTransYRate,           l.DatumTransZRate,
                               l.DatumTransRxRate * 1000.0, l.DatumTransRyRate * 1000.0, l.DatumTransRzRate * 1000.0,
                               l.DatumTransScaleRate};
    std::copy(std::begin(values), std::end(values), out);
}

}  // namespace

BEGIN_MESSAGE_MAP(CGPSDlgLBand, CXGDialog)
ON_WM_PAINT()
ON_NOTIFY(OT_NOTIFY_ITEMCHANGED, CGPSDlgLBand::IDC_TREE, OnItemChanged)
ON_NOTIFY(OT_NOTIFY_ITEMCLICKED, CGPSDlgLBand::IDC_TREE, OnItemClicked)
ON_REGISTERED_MESSAGE(WM_G2_MESSAGE, OnG2Message)
END_MESSAGE_MAP()

CGPSDlgLBand::CGPSDlgLBand(CWnd* parent) : CXGDialog(IDD, parent)
{
    // Both pointers refer to objects owned elsewhere and stay null without a manager or driver;
    // the methods that use them test for that.
    if (G2* g2 = Manager()) {
        m_profile = &g2->GetConfig()->GetActiveProfile();
        if (G2Base* driver = g2->GetDriver())
            m_config = &driver->GetLBandConfig();
    }
}

CGPSDlgLBand::~CGPSDlgLBand()
{
    // The tree window is destroyed while the dialog and the tree object are both still whole,
    // ahead of the members' own destructors.
    if (m_tree.m_hWnd)
        m_tree.DestroyWindow();
}

G2Base* CGPSDlgLBand::Driver() const
{
    // Looked up anew on each call, because the driver may no longer be the one whose configuration
    // the constructor stored.
    G2* g2 = Manager();
    return g2 ? g2->GetDriver() : nullptr;
}

// Maps a model code to the family that decides which rows exist and how they are read back. An
// unlisted code gives None, and the dialog then closes itself on opening.
CGPSDlgLBand::Family CGPSDlgLBand::FamilyOf(UINT code)
{
    switch (code) {
    case 0x10001:
    case 0x10002:
    case 0x40000001:
    case 0x40000002:
    case 0x40000004:
        return Altus;
    case 0x800008:
        return OmniStar;
    case 0x20000001:
    case 0x20000002:
        return Heltra;
    default:
        return None;
    }
}

CGPSDlgLBand::Family CGPSDlgLBand::GetFamily() const { return m_profile ? FamilyOf(m_profile->Model) : None; }

BOOL CGPSDlgLBand::OnInitDialog()
{
    const Family family = GetFamily();
    CString title = Text(15305);
    CString help;
    if (family == Altus) {
        title = Text(27286);
        help = L"gps_lband_configuration.htm";
    } else if (family == OmniStar) {
        title = Text(27271);
        help = L"gps_lband_configuration.htm";
    } else if (family == Heltra) {
        title = Text(35559);
        help = L"GPS_HelTraZephlarSetup.htm";
    }
    int read = 0;
    G2Base* driver = Driver();
    // The address test makes sure that the configuration held since construction is still the
    // current driver's. If the driver was replaced or is missing, the task is not run and read
    // stays 0. The task comes before the tree is built, so that the rows show its results.
    if (family != None && driver && m_config == &driver->GetLBandConfig())
        read = driver->RunTask(9, title) == 1 ? 1 : 0;
    SetTitle(title);
    SetButtonLayout(1);
    if (!help.IsEmpty())
        SetHelpFile(help);
    CXGDialog::OnInitDialog();
    CRect client;
    GetClientRect(&client);
    client.DeflateRect(20, 20);
    // Without a successful task or a tree window there is nothing to edit, so the dialog ends as
    // cancelled.
    if (read != 1 || !m_tree.Create(WS_CHILD | WS_VISIBLE, client, this, 24, IDC_TREE)) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    BuildTree();
    return TRUE;
}

void CGPSDlgLBand::OnPaint()
{
    if (m_bLayoutDirty && GetHeader()) {
        CRect free;
        GetClientRect(&free);
        LayoutFrame(free);
        // Leaves one pixel free at the left, top and right and two at the bottom: the tree starts
        // at top + 1 and is three pixels shorter than the area.
        if (m_tree.m_hWnd)
            m_tree.MoveWindow(free.left + 1, free.top + 1, free.Width() - 2, free.Height() - 3);
        // With the flag cleared, later paints skip the layout until something sets it again.
        m_bLayoutDirty = 0;
    }
    CXGDialog::OnPaint();
}

void CGPSDlgLBand::PostTreeUpdate()
{
    // Posted, not sent, so the refresh runs after the current handler has returned to the tree.
    if (m_tree.m_hWnd)
        m_tree.PostMessage(COptionTree::UpdateMessage(), 0, 0);
}

// ---------------------------------------------------------------------------
// Building.

namespace {

// Item makers; each returns null when the item could not be made, and the
// caller then skips its filling.
struct Builder {
    // A reference to the dialog's tree, which receives each new item through InsertItem; the
    // builder itself keeps no items.
    COptionTree& tree;
    COptionTreeItem* category(const CString& label)
    {
        auto* item = new COptionTreeItem;
        item->SetLabelText(label);
        return tree.InsertItem(item);
    }
    COptionTreeItem* combo(COptionTreeItem* parent, const CString& label, const Choices& lines, int selected)
    {
        auto* item = new COptionTreeItemComboBox;
        item->SetLabelText(label);
        tree.InsertItem(item, parent);
        // The item is already in the tree when this fails. Returning null only keeps its role
        // empty, so that later code leaves the row alone.
        if (!item->CreateComboItem())
            return nullptr;
        // Going through unsigned avoids sign extension where DWORD_PTR is wider than int: -1 is
        // stored as 0xFFFFFFFF, and the cast back to int gives -1 again.
        for (const auto& [text, data] : lines)
            item->AddString(text, static_cast<DWORD_PTR>(static_cast<unsigned>(data)));
        // Only an exact value is selected.
        for (int i = 0; i < item->GetCount(); ++i)
            if (static_cast<int>(item->GetItemData(i)) == selected) {
                item->SetCurSel(i);
                break;
            }
        return item;
    }
    COptionTreeItem* entry(COptionTreeItem* parent, const CString& label, const CString& text, DWORD options = 0)
    {
        auto* item = new COptionTreeItemEdit;
        item->SetLabelText(label);
        tree.InsertItem(item, parent);
        if (!item->CreateEditItem(options))
            return nullptr;
        // Tapping the entry opens the on-screen keypad.
        item->SetEditMode(256);
        item->SetWindowText(text);
        return item;
    }
    COptionTreeItem* label(COptionTreeItem* parent, const CString& label, const CString& text)
    {
        auto* item = new COptionTreeItemStatic;
        item->SetLabelText(label);
        tree.InsertItem(item, parent);
        if (!item->CreateStaticItem())
            return nullptr;
        item->SetStaticText(text);
        return item;
    }
    COptionTreeItem* check(COptionTreeItem* parent, const CString& label, bool ticked)
    {
        auto* item = new COptionTreeItemCheckBox;
        item->SetLabelText(label);
        tree.InsertItem(item, parent);
        if (!item->CreateCheckBoxItem())
            return nullptr;
        item->SetCheck(ticked ? TRUE : FALSE);
        return item;
    }
};

}  // namespace

// Rebuilds the whole tree from the settings, so anything typed but not yet read by ReadTree is
// lost. The tree is hidden meanwhile to avoid showing it half built.
void CGPSDlgLBand::BuildTree()
{
    if (!m_tree.m_hWnd)
        return;
    m_tree.ShowWindow(SW_HIDE);
    m_tree.DeleteAllItems();
    // The old items are gone after DeleteAllItems; clearing the roles keeps the other methods from
    // reaching them through stale pointers.
    std::fill(std::begin(m_items), std::end(m_items), nullptr);
    if (m_config && m_profile) {
        switch (GetFamily()) {
        case Altus:
            BuildAltus();
            break;
        case OmniStar:
            BuildOmniStar();
            break;
        case Heltra:
            BuildHeltra();
            break;
        default:
            break;
        }
    }
    m_tree.ExpandAllItems();
    m_tree.ShowWindow(SW_SHOW);
    PostTreeUpdate();
}

// Creates the rows of this family. The user beams and offsets start empty and are filled at the
// end by ShowBeamValues, which also refreshes them later, so their format is set in one place.
void CGPSDlgLBand::BuildAltus()
{
    G2DataLBandConfig& c = *m_config;
    Builder b{m_tree};
    COptionTreeItem* service = m_items[ServiceCategory] = b.category(Text(15307));
    m_items[ServiceOn] = b.combo(service, Text(kServiceOnLabel), OnOff(), c.ServiceOn());
    m_items[UserId] = b.label(service, Text(15340), c.UserId());
    m_items[AccessCtrl] = b.entry(service, Text(15341), c.AccessCtrl(), OT_EDIT_UPPERCASE);
    m_items[AccessInfo] = b.label(service, Text(15499), c.AccessInfo());
    Choices beams;
    // Beams that are neither "LBAS1|" nor "User" entries are left out, yet each line carries the
    // beam's index in the configuration. If beam 1 of three is skipped, the two lines carry 0 and
    // 2, and the stored selection still points at the right beam.
    for (int i = 0; i < c.GetBeamCount(); ++i) {
        const G2DataLBandBeamConfig* beam = c.GetBeam(i);
        CString text;
        // Frequencies are kept in hertz and shown in megahertz: 1545500000 becomes "1545.5000 MHz"
        // followed by the name.
        if (beam->beamText.Find(L"LBAS1|") >= 0)
            text.Format(L"%.4f MHz (%ls)", beam->frequency * 0.000001, beam->name.GetString());
        else if (beam->beamText.Find(L"User") >= 0)
            text = beam->beamText;
        else
            continue;
        beams.emplace_back(text, i);
    }
    m_items[Beam] = b.combo(service, Text(15311), beams, static_cast<int>(c.SelectedBeam()));
    m_items[UserBeam1] = b.entry(service, L"Band - User1", CString());
    m_items[UserBeam2] = b.entry(service, L"Band - User2", CString());
    m_items[UserBeam3] = b.entry(service, L"Band - User3", CString());
    COptionTreeItem* seeding = m_items[SeedCategory] = b.category(Text(15522));
    m_items[AutoSeed] = b.combo(seeding, Text(15523),
                                {{Text(15314), 0}, {Text(15315), 1}, {Text(15524), 2}, {Text(15525), 3}},
                                c.AutoSeedMode());
    COptionTreeItem* offsets = m_items[OffsetCategory] = b.category(Text(15312));
    m_items[Offset1] = b.entry(offsets, Text(15389), CString());
    m_items[Offset2] = b.entry(offsets, Text(15390), CString());
    m_items[Offset3] = b.entry(offsets, Text(15391), CString());
    ApplyVisibility();
    ShowBeamValues();
}

// Creates the rows of this family, with the service settings taken from the driver's configuration
// and the mode bits and station masks from the profile.
void CGPSDlgLBand::BuildOmniStar()
{
    G2DataLBandConfig& c = *m_config;
    Builder b{m_tree};
    // A one-digit code for the data rate, added to the frequency so that one item value identifies
    // both; other rates give 0.
    auto rateCode = [](int baud) { return baud == 600 ? 1 : baud == 1200 ? 2 : 0; };
    COptionTreeItem* service = m_items[ServiceCategory] = b.category(Text(15307));
    m_items[ServiceOn] = b.combo(service, Text(kServiceOnLabel), OnOff(), c.ServiceOn());
    m_items[OmniId] = b.label(service, L"OmniSTAR ID", c.UserId());
    Choices lines;
    for (int i = 0; i < c.GetBeamCount(); ++i) {
        const G2DataLBandBeamConfig* beam = c.GetBeam(i);
        CString text;
        text.Format(L"%.4f (%ls)", beam->frequency * 0.000001, beam->name.GetString());
        // A beam of 1545500000 Hz at 1200 baud gets the value 1545500002. This relies on the
        // frequency being a multiple of 10, since ReadTree takes the last digit as the rate code,
        // and the sum has to fit into an int.
        lines.emplace_back(text, static_cast<int>(beam->frequency + rateCode(beam->dataRate)));
    }
    lines.emplace_back(L"Auto Select", 0);
    lines.emplace_back(L"User Defined", 1);
    double selected = c.SelectedBeam();
    // Values 0 and 1 stand for the two fixed lines "Auto Select" and "User Defined" and get no
    // rate code; only a real frequency does.
    if (selected > 1.0)
        selected += rateCode(c.SelectedBeamRate());
    const int wanted = static_cast<int>(selected);
    const bool listed = std::any_of(lines.begin(), lines.end(), [&](const auto& l) { return l.second == wanted; });
    // A stored frequency that no longer matches a listed beam, in its rate as well, falls back to
    // 1, "User Defined".
    m_items[Frequency] = b.combo(service, L"Frequency (MHz)", lines, listed ? wanted : 1);
    CString text;
    text.Format(L"%.4f", c.UserFrequency() * 0.000001);
    m_items[UserFrequency] = b.entry(service, L"User Frequency (MHz)", text);
    m_items[DataRate] = b.combo(service, L"Data Rate", {{L"1200", 1200}, {L"600", 600}}, c.UserDataRate());
    // Bits 2 and 4 of the mode are independent, so both boxes can be ticked at once.
    m_items[Vbs] = b.check(service, L"VBS", (m_profile->OmniSTAR.Mode & 2) != 0);
    m_items[Hp] = b.check(service, L"HP", (m_profile->OmniSTAR.Mode & 4) != 0);
    COptionTreeItem* masks = m_items[MaskCategory] = b.category(L"HP Reference Masks");
    for (int i = 0; i < 6; ++i) {
        CString name, value;
        name.Format(L"Station %d", i + 1);
        // An unused station, stored as 0, is shown as an empty entry; EntryWhole turns an empty
        // entry back into 0.
        if (m_profile->OmniSTAR.HPReferenceMask[i] != 0)
            value.Format(L"%d", m_profile->OmniSTAR.HPReferenceMask[i]);
        m_items[Station1 + i] = b.entry(masks, name, value);
    }
    ApplyVisibility();
}

// Creates four groups of rows for this family. The choices come partly from the driver's
// configuration and partly from the profile, and ReadTree writes each back to the same place.
void CGPSDlgLBand::BuildHeltra()
{
    G2DataLBandConfig& c = *m_config;
    const auto& l = m_profile->LBand;
    Builder b{m_tree};
    COptionTreeItem* general = m_items[GeneralCategory] = b.category(L"General");
    m_items[ServiceOn] = b.combo(general, Text(kServiceOnLabel), OnOff(), c.ServiceOn());
    m_items[Source] = b.combo(general, L"Source", {{L"Zephlar", 0}, {L"Zephlar Over IP", 1}}, c.Source());
    m_items[AutoIp] = b.check(general, L"Auto connect to ZL-IP", l.SourceAutoSwitch == 1);
    m_items[RtkQ] = b.combo(general, L"RTK-Q", OnOff(), c.RtkQ());
    m_items[RtkQThirdParty] = b.combo(general, L"RTK-Q (3rd party)", OnOff(), c.RtkQThirdParty());
    m_items[QuickResume] = b.combo(general, L"Quick Resume", OnOff(), c.QuickResume());
    Choices foms;
    for (int i = 1; i <= 255; ++i) {
        CString text;
        text.Format(L"%d", i);
        foms.emplace_back(text, i);
    }
    m_items[QuickResumeFom] = b.combo(general, L"Quick Resume FOM", foms, c.QuickResumeFom());

    COptionTreeItem* satellite = m_items[SatelliteCategory] = b.category(L"Zephlar");
    Choices channels{{Text(15342), 0}, {Text(15343), 1}};
    G2Data data;
    if (G2* g2 = Manager())
        g2->GetData(data);
    // The reported count is limited to 0 to 12 before it is used as an index, so a report of 15
    // reads twelve columns and a negative one none.
    const int count = std::clamp(data.lband.satelliteCount, 0, 12);
    for (int i = 0; i < count; ++i)
        if (data.lband.satelliteValues[1][i] > 0.0f) {
            CString text;
            // The satellite's number serves both as text and as item value, next to the fixed
            // codes 0 and 1 above. Only satellites with a positive entry in row 1 of the values
            // are offered.
            text.Format(Text(35560).GetString(), data.lband.satelliteTables[0][i]);
            channels.emplace_back(text, data.lband.satelliteTables[0][i]);
        }
    m_items[Channel] = b.combo(satellite, Text(25569), channels, l.ChannelSelection);
    CString text;
    text.Format(L"%d", l.UserDefSatID);
    m_items[SatId] = b.entry(satellite, Text(15344), text, OT_EDIT_NUMERICAL);
    text.Format(L"%.4f", l.UserDefSatFreq);
    m_items[SatFrequency] = b.entry(satellite, Text(15345), text);

    COptionTreeItem* ip = m_items[IpCategory] = b.category(L"Zephlar Over IP");
    m_items[PrimaryCaster] =
        b.label(ip, L"Primary Caster", c.PrimaryCasterAvailable() == 1 ? L"Available" : L"Not Available");
    m_items[BackupCaster] =
        b.label(ip, L"Backup Caster", c.BackupCasterAvailable() == 1 ? L"Available" : L"Not Available");
    // The codes are not consecutive, so a stored value is looked up first; one that is not listed,
    // such as 3, selects the first line, code 0.
    const Choices mountpoints{{L"ZLGNSSCOMPACT.1", 0}, {L"ZLGNSS.1", 2}, {L"ZLGNSS.15", 4}, {L"ZLGNSS.60", 6}};
    const bool known = std::any_of(mountpoints.begin(), mountpoints.end(),
                                   [&](const auto& m) { return m.second == l.SourceMP; });
    m_items[Mountpoint] = b.combo(ip, L"Mountpoint", mountpoints, known ? l.SourceMP : 0);

    COptionTreeItem* datum = m_items[DatumCategory] = b.category(Text(15361));
    // The codes 3, 4 and 5 select the built-in sets by subtracting 3, code 2 is the user-defined
    // set and 0 hides the parameters. There is no line for 1.
    m_items[Datum] = b.combo(datum, Text(15313),
                             {{Text(15357), 0}, {Text(15358), 2}, {L"NAD83", 3}, {L"GDA94", 4}, {L"ETRS89", 5}},
                             l.DatumTransMode);
    // The roles from DatumParameter1 on must be consecutive, because every loop over the
    // parameters adds the row number to it. The texts are filled by ShowDatumParameters below.
    for (int i = 0; i < kDatumParameters; ++i)
        m_items[DatumParameter1 + i] =
            b.entry(datum, Text(kDatumLabels[i]), CString(), i == kYearRow ? OT_EDIT_NUMERICAL : 0);
    ShowDatumParameters();
}

// ---------------------------------------------------------------------------
// Showing.

void CGPSDlgLBand::ApplyVisibility()
{
    // Rows that were not created for this family are skipped.
    auto hide = [this](int role, bool hidden) {
        if (m_items[role])
            m_items[role]->SetHidden(hidden ? TRUE : FALSE);
    };
    switch (GetFamily()) {
    case OmniStar: {
        // The two user fields matter only while "User Defined", code 1, is chosen. The choice is
        // taken from the combo, so the rows follow it before ReadTree has stored anything.
        const bool user = Choice(Frequency) == 1;
        hide(UserFrequency, !user);
        hide(DataRate, !user);
        break;
    }
    case Heltra: {
        hide(AutoIp, Choice(Source) != 0);
        const bool user = Choice(Channel) == 1;
        hide(SatId, !user);
        hide(SatFrequency, !user);
        hide(QuickResumeFom, Choice(QuickResume) == 0);
        const int datum = Choice(Datum);
        // The parameters are visible for every datum except 0, but can be edited only for the
        // user-defined set, 2; a built-in set is shown for reading.
        for (int i = 0; i < kDatumParameters; ++i) {
            hide(DatumParameter1 + i, datum == 0);
            if (COptionTreeItem* item = m_items[DatumParameter1 + i])
                item->EnableItem(datum == 2 ? TRUE : FALSE);
        }
        break;
    }
    default:
        break;
    }
}

// Writes the user beams and offsets from the configuration into their entries, which also brings
// typed text into the standard format once ReadTree has accepted it.
void CGPSDlgLBand::ShowBeamValues()
{
    if (!m_config)
        return;
    for (int n = 1; n <= 3; ++n) {
        if (!m_items[UserBeam1 + n - 1])
            continue;
        CString id;
        id.Format(L"User%d", n);
        double frequency = 0.0;
        // The user beams are found by their exact text, "User1" to "User3", wherever they stand in
        // the beam list. A missing beam or a frequency of 0 leaves the entry empty.
        for (int i = 0; i < m_config->GetBeamCount(); ++i)
            if (m_config->GetBeam(i)->beamText == id)
                frequency = m_config->GetBeam(i)->frequency;
        CString text;
        if (frequency != 0.0)
            text.Format(L"%.4f MHz", frequency * 0.000001);
        SetEntry(UserBeam1 + n - 1, text);
    }
    for (int i = 0; i < 3; ++i) {
        if (!m_items[Offset1 + i])
            continue;
        CString text;
        // The offsets are stored in metres and shown in the job's unit; without the survey utility
        // they appear as plain metres with three decimals.
        if (CSurveyUtility* units = Units()) {
            CSurveyUtility::DistanceOptions options;
            options.fromUnit = UNIT_METRE;
            units->FormatDistance(text, m_config->datumOffset[i], options);
        } else {
            text.Format(L"%.3f", m_config->datumOffset[i]);
        }
        SetEntry(Offset1 + i, text);
    }
}

void CGPSDlgLBand::ShowDatumParameters()
{
    if (!m_profile)
        return;
    // Uses the stored mode, not the combo, so after a change ReadTree has to run first.
    const int mode = m_profile->LBand.DatumTransMode;
    if (mode != 0) {
        double values[15];
        // Mode 3 takes row 0 of the built-in sets and mode 5 row 2; other nonzero modes show the
        // profile's own set. For mode 0 the old texts remain, since the rows are hidden anyway.
        if (mode >= 3 && mode <= 5)
            std::copy(std::begin(kBuiltIn[mode - 3]), std::end(kBuiltIn[mode - 3]), values);
        else
            ProfileDatum(*m_profile, values);
        for (int i = 0; i < kDatumParameters; ++i) {
            CString text;
            if (i == kYearRow)
                text.Format(L"%d", static_cast<int>(values[i]));
            else
                text.Format(L"%.*f", 4, values[i]);
            SetEntry(DatumParameter1 + i, text);
        }
    }
    ApplyVisibility();
}

// ---------------------------------------------------------------------------
// Reading back.

int CGPSDlgLBand::Choice(int role, int none) const
{
    // The cast also yields null for a role without an item, so a missing row, a row of another
    // kind and an empty selection all return none.
    auto* c = dynamic_cast<COptionTreeItemComboBox*>(m_items[role]);
    if (!c || c->GetCurSel() < 0)
        return none;
    return static_cast<int>(c->GetSelectedData());
}

CString CGPSDlgLBand::EntryText(int role) const
{
    auto* e = dynamic_cast<COptionTreeItemEdit*>(m_items[role]);
    return e ? e->GetText() : CString();
}

void CGPSDlgLBand::SetEntry(int role, const CString& text)
{
    if (auto* e = dynamic_cast<COptionTreeItemEdit*>(m_items[role]))
        e->SetWindowText(text);
}

// Reads a decimal entry, with its unit allowed. An empty entry is accepted as 0; text that does
// not read returns false and is noted for TellRefusal.
bool CGPSDlgLBand::EntryNumber(int role, double* value, const wchar_t* unit)
{
    CString text = EntryText(role);
    text.Trim();
    if (text.IsEmpty()) {
        *value = 0.0;
        return true;
    }
    CString why;
    if (CPageGPSCfg::ReadShownNumber(text, unit, value, {}, &why))
        return true;
    // Only the first refusal is kept, so the message and the selected row belong to the same entry
    // even when several fail.
    if (m_refusedRole < 0) {
        m_refusedRole = role;
        m_refusal = why;
    }
    return false;
}

// The counterpart of EntryNumber for whole numbers, without a unit but with the same treatment of
// empty text and refusals.
bool CGPSDlgLBand::EntryWhole(int role, int* value)
{
    CString text = EntryText(role);
    text.Trim();
    if (text.IsEmpty()) {
        *value = 0;
        return true;
    }
    CString why;
    if (CPageGPSCfg::ReadShownWhole(text, nullptr, value, {}, &why))
        return true;
    if (m_refusedRole < 0) {
        m_refusedRole = role;
        m_refusal = why;
    }
    return false;
}

void CGPSDlgLBand::TellRefusal()
{
    if (m_refusedRole < 0)
        return;
    CPrompt prompt(GetAppTitle());
    prompt.ShowMessage(m_refusal);
    if (COptionTreeItem* item = m_items[m_refusedRole]) {
        m_tree.EnsureVisible(item);
        // Deselecting first makes the next call a real change of selection even when the refused
        // row was already the selected one.
        m_tree.SelectItem(nullptr);
        m_tree.SelectItem(item);
        m_tree.SetFocus();
    }
}

// Copies the tree into the configuration and the profile. Each readable entry is stored even when
// another is refused, except for the datum set, which is taken whole or not at all. The result is
// false when any entry was refused; TellRefusal then uses the role and text noted here. With no
// configuration or profile there is nothing to read and the result is true.
bool CGPSDlgLBand::ReadTree()
{
    m_refusedRole = -1;
    m_refusal.Empty();
    if (!m_config || !m_profile)
        return true;
    G2DataLBandConfig& c = *m_config;
    auto checked = [this](int role) {
        auto* box = dynamic_cast<COptionTreeItemCheckBox*>(m_items[role]);
        return box && box->GetCheck();
    };
    switch (GetFamily()) {
    case Altus: {
        // A row that could not be created leaves its setting untouched; without the test, Choice's
        // fallback value would overwrite it.
        if (m_items[ServiceOn])
            c.ServiceOn() = Choice(ServiceOn);
        if (m_items[AccessCtrl])
            c.AccessCtrl() = EntryText(AccessCtrl);
        if (m_items[Beam])
            c.SelectedBeam() = Choice(Beam);
        if (m_items[AutoSeed])
            c.AutoSeedMode() = Choice(AutoSeed);
        // Offsets in the job's unit, read whole: one that does not read
        // keeps the offset before, never 0.
        for (int i = 0; i < 3; ++i)
            if (m_items[Offset1 + i]) {
                CString text = EntryText(Offset1 + i);
                CString why;
                // An emptied offset means 0, which differs from one that does not read.
                // DistanceValue stands first in the condition below so that the remaining offsets
                // are still read after a refusal.
                if (text.Trim().IsEmpty()) {
                    c.datumOffset[i] = 0.0;
                } else if (!CPageGPSCfg::DistanceValue(text, &c.datumOffset[i], &why) && m_refusedRole < 0) {
                    m_refusedRole = Offset1 + i;
                    m_refusal = why;
                }
            }
        for (int n = 1; n <= 3; ++n) {
            if (!m_items[UserBeam1 + n - 1])
                continue;
            CString id;
            id.Format(L"User%d", n);
            double mhz = 0.0;
            // A refused entry skips the write and the beam keeps its frequency. "1545.5 MHz" is
            // stored as 1545500000 Hz, and an empty entry as 0.
            if (!EntryNumber(UserBeam1 + n - 1, &mhz, L"MHz"))
                continue;
            for (int i = 0; i < c.GetBeamCount(); ++i)
                if (c.GetBeam(i)->beamText == id)
                    c.GetBeam(i)->frequency = mhz * 1000000.0;
        }
        break;
    }
    case OmniStar: {
        if (m_items[ServiceOn])
            c.ServiceOn() = Choice(ServiceOn);
        if (m_items[Frequency]) {
            const int d = Choice(Frequency);
            // Splits the combined value made in BuildOmniStar: 1545500002 gives the frequency
            // 1545500000 and the remainder 2, hence 1200 baud, while a remainder of 1 means 600.
            // The values 0 and 1 are stored as they are and leave the rate alone.
            if (d > 1) {
                c.SelectedBeam() = 10.0 * std::floor(d * 0.1);
                c.SelectedBeamRate() = d - c.SelectedBeam() == 1.0 ? 600 : 1200;
            } else {
                c.SelectedBeam() = d;
            }
        }
        if (double mhz = 0.0; m_items[UserFrequency] && EntryNumber(UserFrequency, &mhz, L"MHz"))
            c.UserFrequency() = mhz * 1000000.0;
        if (m_items[DataRate])
            c.UserDataRate() = Choice(DataRate);
        // Only bits 2 and 4 are changed and the others survive. A mode of 5 with VBS ticked
        // becomes 7, and clearing HP then makes it 3.
        int& mode = m_profile->OmniSTAR.Mode;
        if (m_items[Vbs])
            mode = checked(Vbs) ? (mode | 2) : (mode & ~2);
        if (m_items[Hp])
            mode = checked(Hp) ? (mode | 4) : (mode & ~4);
        for (int i = 0; i < 6; ++i)
            if (m_items[Station1 + i])
                EntryWhole(Station1 + i, &m_profile->OmniSTAR.HPReferenceMask[i]);
        // The settings file is saved on every read for this family, also when OnG2Message triggers
        // it, not just on OK.
        if (CKestrovaApp* app = App())
            if (CSettingsXML* store = app->GetSettingsXML())
                store->Save();
        break;
    }
    case Heltra: {
        auto& l = m_profile->LBand;
        c.ServiceOn() = Choice(ServiceOn);
        c.Source() = Choice(Source);
        c.RtkQ() = Choice(RtkQ);
        c.RtkQThirdParty() = Choice(RtkQThirdParty);
        c.QuickResume() = Choice(QuickResume);
        c.QuickResumeFom() = Choice(QuickResumeFom);
        if (m_items[AutoIp])
            l.SourceAutoSwitch = checked(AutoIp) ? 1 : 0;
        l.ChannelSelection = Choice(Channel);
        if (m_items[SatId])
            EntryWhole(SatId, &l.UserDefSatID);
        if (m_items[SatFrequency])
            EntryNumber(SatFrequency, &l.UserDefSatFreq, L"MHz");
        l.SourceMP = Choice(Mountpoint);
        // The stored mode decides: the typed values are saved when leaving
        // user-defined, and kept when a built-in set was only shown.
        // Every parameter must read for the set to be taken: one refused
        // keeps the whole set before.
        bool datumRead = true;
        // The values are collected here first and reach the profile only when all fifteen have
        // read, so a refusal cannot leave a mixture of old and new parameters.
        double v[15] = {};
        int year = 0;
        if (l.DatumTransMode == 2) {
            // EntryNumber stands to the left of && so that it runs for every row, even after an
            // earlier one has failed.
            for (int i = 0; i < kDatumParameters; ++i)
                if (i != kYearRow)
                    datumRead = EntryNumber(DatumParameter1 + i, &v[i]) && datumRead;
            datumRead = EntryWhole(DatumParameter1 + kYearRow, &year) && datumRead;
        }
        if (l.DatumTransMode == 2 && datumRead) {
            // The reverse of ProfileDatum: 52.1 typed is stored as 0.0521, while the translation
            // rates, the scale and its rate are stored as typed. Index 7 is skipped because the
            // year was read separately.
            l.DatumTransX = v[0] / 1000.0;
            l.DatumTransY = v[1] / 1000.0;
            l.DatumTransZ = v[2] / 1000.0;
            l.DatumTransRx = v[3] / 1000.0;
            l.DatumTransRy = v[4] / 1000.0;
            l.DatumTransRz = v[5] / 1000.0;
            l.DatumTransScale = v[6];
            l.DatumRefYear = year;
            l.DatumTransXRate = v[8];
            l.DatumTransYRate = v[9];
            l.DatumTransZRate = v[10];
            l.DatumTransRxRate = v[11] / 1000.0;
            l.DatumTransRyRate = v[12] / 1000.0;
            l.DatumTransRzRate = v[13] / 1000.0;
            l.DatumTransScaleRate = v[14];
        }
        // Stored last, because the test above needs the mode from before the change. Switching
        // from 2 to 3 first saves the typed values and only then makes 3 the mode that
        // ShowDatumParameters displays.
        l.DatumTransMode = Choice(Datum);
        break;
    }
    default:
        break;
    }
    return m_refusedRole < 0;
}

// Checks the stored satellite number and frequency of the Heltra family; other families pass at
// once. The result 1 lets OK go on, and 0 keeps the dialog open at the row in question. ReadTree
// has to run before it, since it looks at the profile and not at the entries.
int CGPSDlgLBand::ValidateServiceSettings()
{
    if (GetFamily() != Heltra || !m_profile)
        return 1;
    const auto& l = m_profile->LBand;
    CString message;
    int role = -1;
    // Both limits are allowed, so 320 and 680 pass and 319 is questioned. The frequency is looked
    // at only when the number is in range, so one question is asked at a time.
    if (l.UserDefSatID < 320 || l.UserDefSatID > 680) {
        message.Format(Text(35576).GetString(), 320, 680);
        role = SatId;
    } else if (!(l.UserDefSatFreq >= 1525.0 && l.UserDefSatFreq <= 1560.0)) {
        message.Format(Text(35574).GetString(), 1525.0, 1560.0);
        role = SatFrequency;
    } else {
        return 1;
    }
    message += Text(15319);
    CPrompt prompt(GetAppTitle());
    // Being out of range is not an outright refusal: any answer but 1 accepts the values as they
    // stand.
    if (prompt.AskYesNo(message, 1) != 1)
        return 1;
    if (COptionTreeItem* item = m_items[role]) {
        // A hidden item cannot be shown selected: the user chose to correct
        // it, so the channel rows are shown with it.
        item->SetHidden(FALSE);
        m_tree.EnsureVisible(item);
        m_tree.SelectItem(nullptr);
        m_tree.SelectItem(item);
        m_tree.SetFocus();
        PostTreeUpdate();
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Notifications.

void CGPSDlgLBand::OnItemClicked(NMHDR* pNMHDR, LRESULT* pResult)
{
    // The result is set to 0 only for a notification without an item; otherwise it is left as the
    // caller prepared it.
    const auto* n = reinterpret_cast<const NMOPTIONTREE*>(pNMHDR);
    if (pResult && (!n || !n->otiItem))
        *pResult = 0;
}

void CGPSDlgLBand::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto* n = reinterpret_cast<const NMOPTIONTREE*>(pNMHDR);
    if (!n || !n->otiItem) {
        if (pResult)
            *pResult = 0;
        return;
    }
    const COptionTreeItem* item = n->otiItem;
    // The null test keeps a role without a row from ever matching.
    auto is = [&](int role) { return m_items[role] && item == m_items[role]; };
    switch (GetFamily()) {
    case Altus:
        // Only these entries are handled on leaving them, because their text is rewritten in the
        // standard format; the other rows of this family wait for the next ReadTree.
        if (is(UserBeam1) || is(UserBeam2) || is(UserBeam3) || is(Offset1) || is(Offset2) || is(Offset3)) {
            // An entry left that does not read is told now; it stays as
            // typed, and its setting as it was.
            if (!ReadTree()) {
                TellRefusal();
                break;
            }
            // Posting lets the tree finish its notification before OnG2Message reads it again and
            // rewrites the entries.
            PostMessage(WM_G2_MESSAGE, 0, 0);
        }
        break;
    case OmniStar:
        if (is(Frequency)) {
            ApplyVisibility();
            PostTreeUpdate();
        }
        break;
    case Heltra:
        if (is(Channel) || is(Datum)) {
            const bool datum = is(Datum);
            // ReadTree stores the new choice that the refresh below depends on. After a refusal
            // the refresh still takes place, because the new channel or datum has been stored all
            // the same.
            if (!ReadTree())
                TellRefusal();
            if (datum)
                ShowDatumParameters();
            else
                ApplyVisibility();
            PostTreeUpdate();
        } else if (is(Source) || is(QuickResume)) {
            // These two choices only show or hide rows, which ApplyVisibility reads from the
            // combos, so nothing needs storing yet.
            ApplyVisibility();
            PostTreeUpdate();
        }
        break;
    default:
        break;
    }
}

LRESULT CGPSDlgLBand::OnG2Message(WPARAM, LPARAM)
{
    // Typed values are read before anything is shown again, so a refresh does not discard them.
    // The Heltra rows are not refilled at all; that tree only gets its update message.
    switch (GetFamily()) {
    case Heltra:
        break;
    case Altus:
    case OmniStar:
        // An entry that does not read keeps its text until it is corrected.
        if (ReadTree())
            ShowBeamValues();
        break;
    default:
        if (ReadTree())
            BuildTree();
        break;
    }
    PostTreeUpdate();
    return 0;
}

// Each step can keep the dialog open: an entry that does not read, an answer asking to correct the
// range, or a driver task that fails. The settings have by then been changed in memory, since
// ReadTree writes straight into them.
void CGPSDlgLBand::OnOK()
{
    if (!ReadTree()) {
        TellRefusal();
        return;
    }
    if (ValidateServiceSettings() != 1)
        return;
    G2Base* driver = Driver();
    // As on opening, the configuration must still belong to the current driver before the task
    // runs; only its result 1 closes the dialog.
    if (driver && m_config == &driver->GetLBandConfig() && driver->RunTask(8, GetAppTitle()) == 1)
        CXGDialog::OnOK();
}
