/*
 * Runs the modal radio dialog against a scripted receiver and checks its rows, its prompts and
 * what it sends back. A test connects a FakeRadio for one radio model and queues a handler for the
 * dialog; DoModal then runs that handler while the dialog is open. Opening reads into the driver's
 * radio configuration, the option tree is built from that, and a write leaves a copy in the fake.
 * Handlers are therefore queued before the call that opens their window, and the written copies
 * are checked after DoModal returns.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../support/PictureReference.h"
#include "../core/StartedApp.h"
#include "../gnss/DemoDriverHost.h"
#include "app/gnss/G2.h"
#include "app/gnssui/GPSDlgRadio.h"
#include "app/mainframe/Prompt.h"
#include "draw/Canvas.h"
#include "kits/KitsDriver.h"
#include "screen/WindowSurfaces.h"

using kv::ui::test::WindowDriver;
namespace kt = kv::kits::test;

namespace {

using Dlg = CGPSDlgRadio;

// A receiver whose radio tasks answer from a script: role 3 reads the
// scripted configuration (per device for a multi-device radio), role 4
// keeps what it was given.
class FakeRadio : public G2Base {
public:
    explicit FakeRadio(CGPSConfig* config) : G2Base(config) {}
    // Role 3 lets the script change the driver's own configuration in place; any other role counts
    // as a write and is copied. The role is noted first, so roles also shows calls that fail.
    int StartCorrections(int role, int, const int*) override
    {
        roles.push_back(role);
        if (role == 3) {
            if (onRead)
                onRead(GetRadioConfig());
            return readResult;
        }
        // The copy is taken before the result is returned, so a write scripted to fail is recorded
        // too.
        written.push_back(GetRadioConfig());
        return writeResult;
    }
    // Gets the live configuration with whatever the last read or edit left in it, which is why the
    // scripts call Clear() before filling it.
    std::function<void(G2DataRadioConfig&)> onRead;
    int readResult = 1, writeResult = 1;
    std::vector<int> roles;
    std::vector<G2DataRadioConfig> written;
};

// Walks the tree depth first, a parent ahead of its children, so the result has the rows in tree
// order. A hidden item loses only its own label; its children are still visited.
std::vector<CString> Labels(const COptionTree& tree)
{
    std::vector<CString> out;
    std::function<void(const COptionTreeItem*)> walk = [&](const COptionTreeItem* item) {
        if (!item->IsHidden())
            out.push_back(item->GetLabelText());
        for (const COptionTreeItem* child : item->GetChildren())
            walk(child);
    };
    for (const COptionTreeItem* root : tree.GetRootItems())
        walk(root);
    return out;
}

// Gives each test a fresh active profile for one receiver model; the radio model is chosen later,
// in Connect().
struct RadioDialog : kvtest::StartedAppTest {
    RadioDialog() : surfaces(std::make_unique<kv::screen::WindowSurfaces>())
    {
        config().ResetActiveProfile();
        active().Model = 0x00100040;
        config().AddProfile(L"Rover", 4);
        config().ValidateProfile();
    }
    ~RadioDialog() override
    {
        // The driver was given the address of host, a member that lives until after this body, so
        // the connection is ended here while host still exists.
        app().GetG2()->Disconnect(0);
        // Freed by hand so that the surfaces are gone before the font caches are released; as a
        // member it would outlast this body.
        surfaces.reset();
        kv::draw::release_font_caches();
    }
    CGPSConfig& config() { return *app().GetG2()->GetConfig(); }
    structProfileG2& active() { return config().GetActiveProfile(); }
    kv::ui::test::Session& session() { return run.session; }
    // Puts the radio model in the profile and hands a new fake to the application's G2. Ownership
    // goes with release(), so the reference is taken before that and counts on the connection
    // staying up.
    FakeRadio& Connect(int radioModel)
    {
        active().Radio.Model = radioModel;
        auto driver = std::make_unique<FakeRadio>(&config());
        FakeRadio& fake = *driver;
        fake.SetHost(&host);
        app().GetG2()->AdoptDriver(G2BasePtr(driver.release()), 1);
        return fake;
    }
    static Dlg& Of(WindowDriver& d) { return *dynamic_cast<Dlg*>(d.wnd()); }
    void Look(WindowDriver& d, const std::string& name)
    {
        session().pump();
        const kv::draw::OwnedImage picture = surfaces->capture(d.hwnd());
        ASSERT_FALSE(picture.view().empty());
        EXPECT_TRUE(kvtest::matches_reference(picture.view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/" + name + ".png"));
    }

    std::unique_ptr<kv::screen::WindowSurfaces> surfaces;
    kvtest::DemoDriverHost host{folder.programs};
};

// The last argument marks the current entry: TrimTalk, 12.5 kHz and 1 W. Tests that pick
// Transparent or 0.5 W thus make a real change.
void Choices(G2DataRadioConfig& r)
{
    r.AddProtocol(1, L"Transparent", 0);
    r.AddProtocol(12, L"TrimTalk", 1);
    r.AddBandwidth(12500, L"12.5 kHz", 1);
    r.AddBandwidth(25000, L"25 kHz", 0);
    r.AddPower(500, L"0.5 W", 0);
    r.AddPower(1000, L"1 W", 1);
}

}  // namespace

TEST_F(RadioDialog, SingleChannelRadioShowsNumberAndFrequencyAndWritesBack)
{
    FakeRadio& fake = Connect(8);
    fake.onRead = [](G2DataRadioConfig& r) {
        r.Clear();
        r.modelLabel = L"Model";
        r.model = L"UHF-35";
        r.firmwareLabel = L"Firmware";
        r.firmware = L"2.1";
        // Only the channel is given a frequency here; r.frequency stays as Clear() leaves it, so
        // the final check on w.frequency shows that OK filled it in.
        r.AddChannel(5, L"CH5", 437125000.0, 1);
        Choices(r);
        r.fec = 1;
        r.fecKnown = 1;
    };
    session().on<Dlg>([&](WindowDriver& d) {
        Dlg& dlg = Of(d);
        EXPECT_EQ(Labels(dlg.GetTree()),
                  (std::vector<CString>{L"Settings", L"Model", L"Firmware", L"Channel", L"Frequency",
                                        L"Channel Spacing", L"Protocol", L"FEC", L"Transmit Power"}));
        // 437125000 Hz is shown as MHz with four decimals, with the channel number after it.
        EXPECT_EQ(dlg.GetRow(Dlg::Frequency)->GetDisplayText(), CString(L"437.1250MHz (CH 5)"));
        EXPECT_TRUE(dlg.GetRow(Dlg::Frequency)->IsReadOnly());
        Look(d, "gnss_radio_settings");
        kt::edit_item(session(), dlg.GetTree(), dlg.GetRow(Dlg::ChannelNumber), L"7");
        kt::choose_item(session(), dlg.GetTree(), dlg.GetRow(Dlg::Power), L"0.5 W");
        kt::choose_item(session(), dlg.GetTree(), dlg.GetRow(Dlg::Fec), L"Disable");
        d.click(IDOK);
    });
    Dlg dlg(&config());
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // One read on opening, one write on OK; the edits in between send nothing.
    EXPECT_EQ(fake.roles, (std::vector<int>{3, 4}));
    ASSERT_EQ(fake.written.size(), 1u);
    G2DataRadioConfig& w = fake.written[0];
    EXPECT_EQ(w.GetChannel(0)->number, 7);
    EXPECT_EQ(w.GetSelectedPower(), 500);
    EXPECT_EQ(w.fec, 0);
    // The read-only row reads back as its MHz value.
    EXPECT_DOUBLE_EQ(w.frequency, 437125000.0);
}

// Opens the dialog once per case and compares the visible labels. The rows depend on what was read
// as well as on the model: model 8 has a channel and a read-only frequency in the test above, but
// with no channel read it gets just a frequency in MHz.
TEST_F(RadioDialog, LayoutsPerRadioModel)
{
    struct Case {
        int model;
        std::function<void(G2DataRadioConfig&)> read;
        std::vector<CString> rows;
    };
    const Case cases[] = {
        {8, [](G2DataRadioConfig& r) { r.Clear(); r.frequency = 450.5e6; },
         {L"Settings", L"Frequency (MHz)"}},
        {2, [](G2DataRadioConfig& r) { r.Clear(); r.AddChannel(1, L"A", 450e6, 1); Choices(r); r.squelch = 7; },
         {L"Settings", L"Channel", L"Protocol", L"Repeater", L"Squelch", L"Scrambling"}},
        {0x2000000, [](G2DataRadioConfig& r) { r.Clear(); Choices(r); },
         {L"Settings", L"", L"", L"Channel", L"Bandwidth", L"Protocol", L"Link Rate", L"Repeater", L"Squelch",
          L"Scrambling"}},
        {32, [](G2DataRadioConfig& r) { r.Clear(); }, {L"Settings"}},
        {128, [](G2DataRadioConfig& r) { r.Clear(); r.AddChannel(3, L"3", 0.0, 1); }, {L"Settings", L"Channel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        FakeRadio& fake = Connect(c.model);
        fake.onRead = c.read;
        session().on<Dlg>([&](WindowDriver& d) {
            EXPECT_EQ(Labels(Of(d).GetTree()), c.rows);
            if (c.model == 8) {
                EXPECT_EQ(Of(d).GetRow(Dlg::Frequency)->GetDisplayText(), CString(L"450.5000"));
            }
            if (c.model == 2) {
                auto* squelch = dynamic_cast<COptionTreeItemComboBox*>(Of(d).GetRow(Dlg::Squelch));
                ASSERT_NE(squelch, nullptr);
                EXPECT_EQ(squelch->GetCurSel(), -1) << "a value outside 0..3 selects nothing";
            }
            d.click(IDOK);
        });
        Dlg dlg(&config());
        // A layout without rows still writes the unchanged configuration.
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(fake.written.size(), 1u);
    }
}

// Choosing a protocol shows or hides the FEC row at once, a refused write keeps the dialog open,
// and a failed read ends it.
TEST_F(RadioDialog, FecRowFollowsTheProtocolAndFailuresKeepOrEndTheDialog)
{
    FakeRadio& fake = Connect(2048);
    fake.onRead = [](G2DataRadioConfig& r) {
        r.Clear();
        r.model = L"V3.2";
        r.AddChannel(1, L"01", 450125000.0, 1);
        Choices(r);
        r.fecKnown = 1;
    };
    fake.writeResult = 0;
    session().on<Dlg>([&](WindowDriver& d) {
        Dlg& dlg = Of(d);
        ASSERT_NE(dlg.GetRow(Dlg::Fec), nullptr);
        EXPECT_FALSE(dlg.GetRow(Dlg::Fec)->IsHidden());
        kt::choose_item(session(), dlg.GetTree(), dlg.GetRow(Dlg::Protocol), L"Transparent");
        EXPECT_TRUE(dlg.GetRow(Dlg::Fec)->IsHidden());
        // A failed write keeps the dialog open with the surveyor's values.
        d.click(IDOK);
        EXPECT_TRUE(d.exists());
        d.click(IDCANCEL);
    });
    Dlg dlg(&config());
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);

    fake.readResult = 0;
    // No handler is queued for this dialog: with the read failing, DoModal has to come back with
    // IDCANCEL unaided.
    Dlg unread(&config());
    EXPECT_EQ(unread.DoModal(), IDCANCEL);
    EXPECT_EQ(session().pending_handlers(), 0u);
}

// Traces a device change. The first read finds no devices and marks device 0; choosing External
// 900 writes the selection (role 4) and reads again (role 3), and that read finds device 1 chosen
// and adds the antenna, whose row then appears.
TEST_F(RadioDialog, ChoosingAnotherDeviceRereadsTheRadio)
{
    FakeRadio& fake = Connect(0x8000000);
    int reads = 0;
    fake.onRead = [&](G2DataRadioConfig& r) {
        ++reads;
        // Taken before RemoveAllDevices() drops the selection it depends on.
        const int chosen = r.GetDeviceCount() ? r.GetSelectedDevice() : 0;
        r.Clear();
        r.RemoveAllDevices();
        for (int i = 0; i < 2; ++i) {
            G2DataRadioDeviceConfig device;
            device.present = 1;
            device.selected = i == chosen ? 1 : 0;
            device.name = i == 0 ? L"Internal UHF" : L"External 900";
            r.AddDevice(device);
        }
        if (chosen == 1) {
            r.antenna = 1;
            r.antennaKnown = 1;
        }
    };
    session().on<Dlg>([&](WindowDriver& d) {
        Dlg& dlg = Of(d);
        EXPECT_EQ(dlg.GetRow(Dlg::Antenna), nullptr);
        kt::choose_item(session(), dlg.GetTree(), dlg.GetRow(Dlg::Model), L"External 900");
        // The reread need not be done when choose_item returns, so the row is waited for.
        EXPECT_TRUE(session().wait_for([&] { return dlg.GetRow(Dlg::Antenna) != nullptr; }));
        d.click(IDCANCEL);
    });
    Dlg dlg(&config());
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(fake.roles, (std::vector<int>{3, 4, 3}));
}

// A frequency or channel mistyped is told in its row, stays there as typed,
// and nothing is sent to the radio until it reads whole: "438,125" is no
// 438.000 MHz, "12abc" no channel 12.
TEST_F(RadioDialog, MistypedFrequenciesAndChannelsAreNeverSent)
{
    // Channel1 + 1 is the row of the second channel, the one at index 1 in the configuration.
    const struct {
        int model;
        int row;
        const wchar_t* typed;
    } cases[] = {
        {8, Dlg::Frequency, L"438,125"},     {8, Dlg::Frequency, L"12abc"},   {8, Dlg::Frequency, L"5m5"},
        {8, Dlg::Frequency, L"1'234.5"},     {8, Dlg::Frequency, L"438.1.25"}, {8, Dlg::Frequency, L"-438.125"},
        {8, Dlg::Frequency, L"0"},           {8, Dlg::Frequency, L"4.38e2"},
        {0x800000, Dlg::Frequency, L"438,125"},
        {128, Dlg::ChannelNumber, L"1,5"},   {128, Dlg::ChannelNumber, L"12abc"},
        {128, Dlg::ChannelNumber, L"7.5"},   {128, Dlg::ChannelNumber, L"-3"},
        {0x80000, Dlg::Channel1 + 1, L"450,5"}, {0x80000, Dlg::Channel1 + 1, L"450 MHz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.typed).ToUtf8());
        FakeRadio& fake = Connect(c.model);
        fake.onRead = [&](G2DataRadioConfig& r) {
            r.Clear();
            r.frequency = 450.5e6;
            r.tuningKind = 1;
            if (c.model != 8 && c.model != 0x800000) {
                r.AddChannel(3, L"3", 450.125e6, 1);
                r.AddChannel(4, L"4", 451.125e6, 0);
            }
            Choices(r);
        };
        session().on<Dlg>([&](WindowDriver& d) {
            Dlg& dlg = Of(d);
            COptionTreeItem* row = dlg.GetRow(c.row);
            ASSERT_NE(row, nullptr);
            std::vector<CString> told;
            auto tell = [&](WindowDriver& p) {
                told.push_back(p.text(IDC_PROMPT_MESSAGE));
                p.click(IDCANCEL);
            };
            // The prompt comes up inside edit_item, so its handler has to be waiting already; each
            // handler serves one prompt.
            session().on<CPrompt>(tell);
            kt::edit_item(session(), dlg.GetTree(), row, c.typed);
            EXPECT_EQ(row->GetDisplayText(), CString(c.typed));
            // OK checks the row again and prompts a second time, which makes two messages in told.
            session().on<CPrompt>(tell);
            d.click(IDOK);
            EXPECT_TRUE(d.exists());
            ASSERT_EQ(told.size(), 2u);
            for (const CString& t : told) {
                EXPECT_NE(t.Find(row->GetLabelText()), -1) << t.ToUtf8();
                EXPECT_NE(t.Find(c.typed), -1) << t.ToUtf8();
            }
            d.click(IDCANCEL);
        });
        Dlg dlg(&config());
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_TRUE(fake.written.empty());
        G2DataRadioConfig& r = fake.GetRadioConfig();
        // An exact comparison of doubles works here because the value must be the very one that
        // was read.
        EXPECT_EQ(r.frequency, 450.5e6);
        if (r.GetChannelCount() > 1) {
            EXPECT_EQ(r.GetChannel(0)->number, 3);
            EXPECT_EQ(r.GetChannel(1)->frequency, 451.125e6);
        }
    }
    // Typed whole, the same rows are sent.
    FakeRadio& fake = Connect(8);
    fake.onRead = [](G2DataRadioConfig& r) {
        r.Clear();
        r.frequency = 450.5e6;
    };
    session().on<Dlg>([&](WindowDriver& d) {
        kt::edit_item(session(), Of(d).GetTree(), Of(d).GetRow(Dlg::Frequency), L"438.125");
        d.click(IDOK);
    });
    Dlg dlg(&config());
    EXPECT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(fake.written.size(), 1u);
    // 438.125 typed in MHz comes back in Hz; the tolerance allows for rounding when the number is
    // scaled by a million.
    EXPECT_NEAR(fake.written[0].frequency, 438125000.0, 1e-3);
    EXPECT_EQ(session().pending_handlers(), 0u);
}
