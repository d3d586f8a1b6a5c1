/*
 * Tests the radio settings page in two ways: its static tables by direct calls, and the page
 * itself as a modal window talking to a scripted receiver. Profile() picks the receiver and radio
 * model, Connect() installs the fake, and ShowForMode() reads the settings with role 3, runs the
 * queued handler and on OK writes them back with role 4. Choices can also go into the active
 * profile, so tests look there as well as at the fake's written copy. The scripted settings and
 * the handler have to be in place before ShowForMode() is called.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "../../support/PictureReference.h"
#include "../core/StartedApp.h"
#include "../gnss/DemoDriverHost.h"
#include "app/gnss/G2.h"
#include "app/gnssui/PageGPSCfgRad.h"
#include "app/mainframe/Prompt.h"
#include "draw/Canvas.h"
#include "screen/WindowSurfaces.h"

using kv::ui::test::WindowDriver;

namespace {

// A receiver whose radio task answers from a script: role 3 hands back the
// scripted settings, role 4 keeps what it was given.
class FakeRadioReceiver : public G2Base {
public:
    explicit FakeRadioReceiver(CGPSConfig* config) : G2Base(config) {}
    // A successful role 3 replaces the driver's settings with the scripted ones, and a failed one
    // leaves them alone. Role 4 keeps a copy, and roles other than these two are just noted and
    // reported as done.
    int StartCorrections(int role, int, const int*) override
    {
        roles.push_back(role);
        if (role == 3) {
            if (readResult == 1)
                GetRadioSettings() = settings;
            return readResult;
        }
        if (role == 4) {
            written = GetRadioSettings();
            ++writes;
        }
        return 1;
    }
    // Beams the receiver reports, published as its data snapshot.
    void Publish(const std::vector<G2DataLBand::Beam>& beams)
    {
        {
            auto lock = WorkLock();
            // Beams past the last slot are dropped, and slots past the end of the list are not
            // touched, so an empty list changes none.
            for (size_t i = 0; i < beams.size() && i < G2DataLBand::kBeamSlots; ++i)
                Work().lband.beams[i] = beams[i];
        }
        PublishData(0);
    }

    RadioSettings settings;
    int readResult = 1;
    std::vector<int> roles;
    RadioSettings written;
    int writes = 0;
};

// The surveyor moves on from the field being typed in.
void Leave(WindowDriver& d)
{
    ::SetFocus(d.item(CPageGPSCfgRad::IDC_CHANNEL));
}

// Reads a combo box's rows in list order. A count of 0 or CB_ERR (-1) gives an empty list.
std::vector<CString> Items(WindowDriver& d, int id)
{
    std::vector<CString> items;
    const HWND combo = d.item(id);
    const int count = static_cast<int>(::SendMessage(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        // CB_GETLBTEXT takes no buffer size, so a row has to fit in 255 characters and the
        // terminator.
        wchar_t text[256] = {};
        ::SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        items.emplace_back(text);
    }
    return items;
}

// Leaves the profile to each test, which calls Profile() with its own models; a test of the page
// without a receiver simply does not call Connect() first.
struct RadioPage : kvtest::StartedAppTest {
    RadioPage() : surfaces(std::make_unique<kv::screen::WindowSurfaces>()) {}
    ~RadioPage() override
    {
        // driverHost, whose address the driver was given, is destroyed after this body, so the
        // connection ends while it still exists.
        g2().Disconnect(0);
        surfaces.reset();
        kv::draw::release_font_caches();
    }
    G2& g2() { return *app().GetG2(); }
    CGPSConfig& config() { return *g2().GetConfig(); }
    structProfileG2& active() { return config().GetActiveProfile(); }
    kv::ui::test::Session& session() { return run.session; }

    // The active profile a rover on the receiver model with that radio.
    void Profile(UINT model, int radio, int portIndex = 1)
    {
        config().ResetActiveProfile();
        active().Model = model;
        config().AddProfile(L"Radio rover", 4);
        config().ValidateProfile();
        // Set after ValidateProfile(), so the page meets exactly these values whatever validation
        // does to a profile.
        active().Radio.Model = radio;
        active().Correction.Port.m_port = portIndex;
    }
    FakeRadioReceiver& Connect()
    {
        auto driver = std::make_unique<FakeRadioReceiver>(&config());
        FakeRadioReceiver& fake = *driver;
        fake.SetHost(&driverHost);
        g2().AdoptDriver(G2BasePtr(driver.release()), 1);
        return fake;
    }
    void Look(WindowDriver& d, const std::string& name)
    {
        session().pump();
        const kv::draw::OwnedImage picture = surfaces->capture(d.hwnd());
        ASSERT_FALSE(picture.view().empty()) << name;
        EXPECT_TRUE(kvtest::matches_reference(picture.view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/" + name + ".png"));
    }

    // The surfaces are made after the program started: the dialogs paint
    // through them as on the screen.
    std::unique_ptr<kv::screen::WindowSurfaces> surfaces;
    kvtest::DemoDriverHost driverHost{folder.programs};
};

// Settings with two values the page has no entry for: protocol 99 is left out of its list, and a
// power of 600 is shown as 500 mW.
RadioSettings ChannelRadio()
{
    RadioSettings r;
    r.channelCount = 3;
    const double hz[] = {450125000.0, 450250000.0, 461000000.0};
    for (int i = 0; i < 3; ++i) {
        r.channels[i].label.Format(L"%02d", i + 1);
        r.channels[i].frequency = hz[i];
    }
    r.currentChannel = 1;
    r.protocolCount = 4;
    r.protocols[0] = 1;
    r.protocols[1] = 8;
    r.protocols[2] = 14;
    r.protocols[3] = 99;
    r.protocol = 8;
    r.scrambling = 0;
    r.minPower = 100;
    r.maxPower = 2000;
    r.power = 600;
    return r;
}

}  // namespace

TEST(RadioPageTables, PowerRangesAndBeamNames)
{
    auto values = [](const CPageGPSCfgRad::Items& items) {
        std::vector<int> v;
        for (const auto& item : items)
            v.push_back(item.second);
        return v;
    };
    // The first four values are 120 apart, a fifth of the range of 600; then the list jumps from
    // 460 to the maximum, leaving out 580.
    EXPECT_EQ(values(CPageGPSCfgRad::PowerList(100, 700)), (std::vector<int>{100, 220, 340, 460, 700}));
    EXPECT_EQ(CPageGPSCfgRad::PowerList(100, 700)[1].first, CString(L"220 mW"));
    // Here the list runs over round values instead, starting at the first one that is not below
    // the minimum: 100 for 30, and 500 for 320 further down.
    EXPECT_EQ(values(CPageGPSCfgRad::PowerList(30, 2000)), (std::vector<int>{100, 250, 500, 1000, 2000}));
    EXPECT_EQ(CPageGPSCfgRad::PowerList(30, 2000)[3].first, CString(L"1 W"));
    EXPECT_EQ(values(CPageGPSCfgRad::PowerList(320, 35000)), (std::vector<int>{500, 1000, 5000, 10000, 15000, 20000, 35000}));
    // A minimum of 0 gives no choices at all, even with a maximum of 1000.
    EXPECT_TRUE(CPageGPSCfgRad::PowerList(0, 1000).empty());

    struct Beam {
        double hz;
        int longitude;
        const wchar_t* name;
    };
    // Frequency alone does not settle the name: 1539932500 Hz is IOR at longitude 64, ASAT at -98
    // and unknown at 10, which comes out as a question mark.
    const Beam beams[] = {{1539932500, 64, L"IOR"},   {1539932500, -98, L"ASAT"},  {1539932500, 10, L"?"},
                          {1557845000, -101, L"MSVEN"}, {1539952500, 170, L"PORL"}, {1535125000, -40, L"PORH"},
                          {1539962500, -54, L"AORW"},   {1539962500, 144, L"AUSAT"}};
    for (const Beam& b : beams)
        EXPECT_EQ(CPageGPSCfgRad::BeamName(b.hz, b.longitude), CString(b.name)) << b.hz << " " << b.longitude;

    RadioSettings r;
    r.protocolCount = 60;  // more than the record holds: only 50 are looked at
    r.protocols[49] = 7;
    // 7 sits in slot 49, the last one searched. 8 is nowhere, so that search runs its full length
    // and has to stop there rather than at the claimed 60.
    EXPECT_EQ(CPageGPSCfgRad::HasProtocol(r, 7), 1);
    EXPECT_EQ(CPageGPSCfgRad::HasProtocol(r, 8), 0);
}

TEST_F(RadioPage, ChannelRadioIsReadEditedAndWrittenBack)
{
    Profile(0x00100040, 0x1000);
    FakeRadioReceiver& fake = Connect();
    fake.settings = ChannelRadio();
    session().on<CPageGPSCfgRad>([&](WindowDriver& d) {
        EXPECT_EQ(Items(d, CPageGPSCfgRad::IDC_CHANNEL),
                  (std::vector<CString>{L"01 - 450.12500 MHz", L"02 - 450.25000 MHz", L"03 - 461.00000 MHz"}));
        EXPECT_EQ(d.selected_text(CPageGPSCfgRad::IDC_CHANNEL), CString(L"02 - 450.25000 MHz"));
        // Only the protocols the radio offers, in the page's order.
        EXPECT_EQ(Items(d, CPageGPSCfgRad::IDC_PROTOCOL),
                  (std::vector<CString>{L"Simplex Rx", L"Trimble Tx", L"Satel Rx"}));
        EXPECT_EQ(d.selected_text(CPageGPSCfgRad::IDC_PROTOCOL), CString(L"Trimble Tx"));
        EXPECT_EQ(d.selected_text(CPageGPSCfgRad::IDC_SCRAMBLING), CString(L"Off"));
        EXPECT_EQ(d.selected_text(CPageGPSCfgRad::IDC_POWER), CString(L"500 mW"));
        EXPECT_FALSE(d.is_visible(CPageGPSCfgRad::IDC_FREQUENCY));
        EXPECT_FALSE(d.is_visible(CPageGPSCfgRad::IDC_SPACING));
        Look(d, "gnss_radio_channels");
        d.choose(CPageGPSCfgRad::IDC_CHANNEL, L"03 - 461.00000 MHz");
        d.choose(CPageGPSCfgRad::IDC_PROTOCOL, L"Satel Rx");
        d.choose(CPageGPSCfgRad::IDC_SCRAMBLING, L"17");
        d.choose(CPageGPSCfgRad::IDC_POWER, L"2 W");
        d.click(IDOK);
    });
    CPageGPSCfgRad page(4, &config());
    EXPECT_EQ(page.ShowForMode(4), IDOK);
    EXPECT_EQ(fake.roles, (std::vector<int>{3, 4}));
    ASSERT_EQ(fake.writes, 1);
    // The third row is index 2; for this radio the zero-based index is kept, in the settings and
    // the profile alike.
    EXPECT_EQ(fake.written.currentChannel, 2);
    EXPECT_EQ(fake.written.protocol, 14);
    EXPECT_EQ(fake.written.scrambling, 17);
    EXPECT_EQ(fake.written.power, 2000);
    EXPECT_EQ(active().Radio.Channel, 2);
    EXPECT_EQ(active().Radio.Protocol, 14);
}

// Neither call shows a window, so no handler is queued: without a receiver, or with a failed read,
// ShowForMode() returns IDCANCEL by itself.
TEST_F(RadioPage, EndsUnshownWhenTheSettingsCannotBeRead)
{
    Profile(0x00100040, 0x1000);
    {
        // No receiver.
        CPageGPSCfgRad page(4, &config());
        EXPECT_EQ(page.ShowForMode(4), IDCANCEL);
    }
    FakeRadioReceiver& fake = Connect();
    fake.readResult = 0;
    CPageGPSCfgRad page(4, &config());
    EXPECT_EQ(page.ShowForMode(4), IDCANCEL);
    EXPECT_EQ(fake.roles, (std::vector<int>{3}));
    EXPECT_EQ(session().pending_handlers(), 0u);
}

// Cancel withholds the write but does not undo the profile, and OK still returns IDOK when the
// receiver has gone meanwhile.
TEST_F(RadioPage, CancelWritesNothingAndAReceiverGoneSkipsTheWrite)
{
    Profile(0x00100040, 0x1000);
    FakeRadioReceiver& fake = Connect();
    fake.settings = ChannelRadio();
    session().on<CPageGPSCfgRad>([&](WindowDriver& d) {
        d.choose(CPageGPSCfgRad::IDC_CHANNEL, L"03 - 461.00000 MHz");
        d.click(IDCANCEL);
    });
    CPageGPSCfgRad page(4, &config());
    EXPECT_EQ(page.ShowForMode(4), IDCANCEL);
    EXPECT_EQ(fake.writes, 0);
    // What was chosen stays in the profile.
    EXPECT_EQ(active().Radio.Channel, 2);

    FakeRadioReceiver& second = Connect();
    second.settings = ChannelRadio();
    session().on<CPageGPSCfgRad>([&](WindowDriver& d) {
        // The receiver goes while the page is open. The fake is not looked at after this, since
        // its life may end with the connection.
        g2().Disconnect(0);
        d.click(IDOK);
    });
    CPageGPSCfgRad again(4, &config());
    EXPECT_EQ(again.ShowForMode(4), IDOK);
}

// The page takes a frequency only within the radio's band and offers only the protocols that suit
// the channel spacing.
TEST_F(RadioPage, NetworkRadioRefusesFrequenciesOutsideItsBand)
{
    Profile(0x00100040, 0x40000, 2);
    FakeRadioReceiver& fake = Connect();
    RadioSettings r;
    r.frequency = 450000000.0;
    r.channelSpacing = 25000;
    r.protocol = 3;
    fake.settings = r;
    active().Radio.Channel = 12;
    // The profile counts in MHz and the settings in Hz, so both say 450 MHz here.
    active().Radio.Frequency = 450.0;
    session().on<CPageGPSCfgRad>([&](WindowDriver& d) {
        EXPECT_EQ(d.text(CPageGPSCfgRad::IDC_CHANNEL_LABEL), CString(L"Network ID"));
        EXPECT_EQ(d.selected_text(CPageGPSCfgRad::IDC_CHANNEL), CString(L"12"));
        EXPECT_EQ(d.text(CPageGPSCfgRad::IDC_FREQUENCY), CString(L"450.0000 MHz"));
        EXPECT_EQ(Items(d, CPageGPSCfgRad::IDC_PROTOCOL).size(), 4u);
        EXPECT_EQ(d.selected_text(CPageGPSCfgRad::IDC_PROTOCOL), CString(L"TRIMTALK GMSK"));
        EXPECT_EQ(Items(d, CPageGPSCfgRad::IDC_POWER),
                  (std::vector<CString>{L"100 mW", L"200 mW", L"500 mW", L"1 W"}));
        Look(d, "gnss_radio_network");

        // Leaving the field brings up the message, so its handler must be queued before that
        // happens.
        session().on<CPrompt>([](WindowDriver& m) { m.click(IDCANCEL); });
        d.type(CPageGPSCfgRad::IDC_FREQUENCY, L"480");
        // Moving the focus is what makes the page check the typed text; 480 is refused and the
        // last good value returns.
        Leave(d);
        EXPECT_EQ(session().pending_handlers(), 0u) << "no out-of-range message";
        EXPECT_EQ(d.text(CPageGPSCfgRad::IDC_FREQUENCY), CString(L"450.0000 MHz"));

        d.type(CPageGPSCfgRad::IDC_FREQUENCY, L"433.5 MHz");
        Leave(d);
        EXPECT_EQ(d.text(CPageGPSCfgRad::IDC_FREQUENCY), CString(L"433.5000 MHz"));

        // 12.5 kHz has no room for the TRIMTALK protocol.
        d.choose(CPageGPSCfgRad::IDC_SPACING, L"12.5kHz");
        EXPECT_EQ(Items(d, CPageGPSCfgRad::IDC_PROTOCOL),
                  (std::vector<CString>{L"Satel 3AS", L"Pacific Crest 4-FSK", L"Pacific Crest GMSK"}));
        // The chosen protocol has left the list, so the selection falls to the first entry, which
        // is stored as 0 on OK.
        EXPECT_EQ(d.selected_text(CPageGPSCfgRad::IDC_PROTOCOL), CString(L"Satel 3AS"));
        d.click(IDOK);
    });
    CPageGPSCfgRad page(4, &config());
    EXPECT_EQ(page.ShowForMode(4), IDOK);
    EXPECT_DOUBLE_EQ(active().Radio.Frequency, 433.5);
    EXPECT_EQ(active().Radio.Protocol, 0);
    EXPECT_DOUBLE_EQ(fake.written.frequency, 433500000.0);
    EXPECT_EQ(fake.written.channelSpacing, 12500);
    EXPECT_EQ(fake.written.protocol, 0);
}

// The page fills these channel lists without a reading, so no receiver is connected.
TEST_F(RadioPage, FixedChannelRadiosListTheirChannels)
{
    struct Case {
        int radio;
        CString first, last;
        size_t count;
        const wchar_t* choose;
        // What the profile holds afterwards: radio 0x400 stores one less than the number shown, so
        // 1 becomes 0, while the other two store the number itself.
        int stored;
    };
    const Case cases[] = {
        {0x400, L"1", L"16", 16, L"1", 0},
        {0x40, L"-80", L"80", 161, L"-3", -3},
        {0x100, L"1", L"5", 5, L"4", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radio);
        Profile(0x00100040, c.radio);
        // Differs from each case's stored value, so a profile left unchanged would fail the last
        // check.
        active().Radio.Channel = 5;
        session().on<CPageGPSCfgRad>([&](WindowDriver& d) {
            const auto items = Items(d, CPageGPSCfgRad::IDC_CHANNEL);
            ASSERT_EQ(items.size(), c.count);
            EXPECT_EQ(items.front(), c.first);
            EXPECT_EQ(items.back(), c.last);
            // No reading, nothing to write: one closing button.
            EXPECT_EQ(::GetDlgItem(d.hwnd(), IDOK), nullptr);
            if (c.radio == 0x400)
                Look(d, "gnss_radio_fixed_channels");
            d.choose(CPageGPSCfgRad::IDC_CHANNEL, c.choose);
            d.click(IDCANCEL);
        });
        CPageGPSCfgRad page(4, &config());
        EXPECT_EQ(page.ShowForMode(4), IDCANCEL);
        EXPECT_EQ(active().Radio.Channel, c.stored);
    }
}

// The frequency list here follows the channel and is disabled; its value goes to the receiver but
// not to the profile.
TEST_F(RadioPage, OneEntryFrequencyListDoesNotStoreItsValue)
{
    Profile(0x00100040, 0x100000);
    FakeRadioReceiver& fake = Connect();
    RadioSettings r = ChannelRadio();
    r.channelCount = 8;
    for (int i = 0; i < 8; ++i)
        r.channels[i].frequency = 450.0 + i;  // this radio reports MHz
    // Counts from 1 for this radio: channel 3 is channels[2], hence 452 MHz, and channel 6 below
    // is channels[5], 455 MHz.
    r.currentChannel = 3;
    fake.settings = r;
    active().Radio.Frequency = 7.0;
    session().on<CPageGPSCfgRad>([&](WindowDriver& d) {
        EXPECT_EQ(d.selected_text(CPageGPSCfgRad::IDC_CHANNEL), CString(L"3"));
        EXPECT_EQ(Items(d, CPageGPSCfgRad::IDC_FREQUENCY_LIST), (std::vector<CString>{L"452.000 MHz"}));
        EXPECT_FALSE(d.is_enabled(CPageGPSCfgRad::IDC_FREQUENCY_LIST));
        d.choose(CPageGPSCfgRad::IDC_CHANNEL, L"6");
        EXPECT_EQ(Items(d, CPageGPSCfgRad::IDC_FREQUENCY_LIST), (std::vector<CString>{L"455.000 MHz"}));
        d.click(IDOK);
    });
    CPageGPSCfgRad page(4, &config());
    EXPECT_EQ(page.ShowForMode(4), IDOK);
    EXPECT_DOUBLE_EQ(active().Radio.Frequency, 7.0);
    EXPECT_EQ(active().Radio.Channel, 6);
    // Written in MHz, as this radio reported it, without scaling to Hz.
    EXPECT_DOUBLE_EQ(fake.written.frequency, 455.0);
}

// The list is built by stepping from the lowest to the highest frequency, both included: 100000 Hz
// at 25000 Hz a step makes four steps and five rows.
TEST_F(RadioPage, DualBandRadioStepsOnlyByAUsableSpacing)
{
    Profile(0x00100040, 0x400000);
    FakeRadioReceiver& fake = Connect();
    RadioSettings r;
    r.band = 400;
    r.lowestFrequency = 450000000.0;
    r.highestFrequency = 450100000.0;
    r.channelSpacing = 25000;
    r.frequency = 450050000.0;
    fake.settings = r;
    session().on<CPageGPSCfgRad>([&](WindowDriver& d) {
        EXPECT_EQ(Items(d, CPageGPSCfgRad::IDC_FREQUENCY_LIST),
                  (std::vector<CString>{L"450.000 MHz", L"450.025 MHz", L"450.050 MHz", L"450.075 MHz",
                                        L"450.100 MHz"}));
        EXPECT_EQ(d.selected_text(CPageGPSCfgRad::IDC_FREQUENCY_LIST), CString(L"450.050 MHz"));
        d.choose(CPageGPSCfgRad::IDC_FREQUENCY_LIST, L"450.075 MHz");
        d.click(IDOK);
    });
    CPageGPSCfgRad page(4, &config());
    EXPECT_EQ(page.ShowForMode(4), IDOK);
    EXPECT_DOUBLE_EQ(fake.written.frequency, 450075000.0);

    // Stepping by 0 would not advance, so the page then lists just the current frequency.
    r.channelSpacing = 0;
    fake.settings = r;
    session().on<CPageGPSCfgRad>([&](WindowDriver& d) {
        EXPECT_EQ(Items(d, CPageGPSCfgRad::IDC_FREQUENCY_LIST), (std::vector<CString>{L"450.050 MHz"}));
        d.click(IDCANCEL);
    });
    CPageGPSCfgRad zero(4, &config());
    EXPECT_EQ(zero.ShowForMode(4), IDCANCEL);
}

// Beams the receiver reports become frequency rows, and lbandOptions decides which service boxes
// appear.
TEST_F(RadioPage, LBandBeamsFromTheReceiverAndServices)
{
    Profile(0x00040002, 1);
    FakeRadioReceiver& fake = Connect();
    RadioSettings r;
    r.frequency = 1539932500.0;
    r.baud = 1200;
    fake.settings = r;
    // The entry with frequency 0 gets no row: four entries make three beams, plus Auto.
    fake.Publish({{1539932500.0, 64}, {1539932500.0, 10}, {0.0, 0}, {1557845000.0, -101}});
    // A model of the brand that reports the beams it tracks.
    config().GetModel().code = 0x00040002;
    // The value 2 goes with the VBS box and 4 with the HP box, as the second half shows by leaving
    // 4 out.
    config().GetModel().lbandOptions = 2 | 4;
    active().OmniSTAR.Mode = 2;
    session().on<CPageGPSCfgRad>([&](WindowDriver& d) {
        EXPECT_EQ(Items(d, CPageGPSCfgRad::IDC_FREQUENCY_LIST),
                  (std::vector<CString>{L"Auto", L"1539.9325 MHz (IOR)", L"1539.9325 MHz (?)",
                                        L"1557.8450 MHz (MSVEN)"}));
        EXPECT_EQ(d.selected_text(CPageGPSCfgRad::IDC_FREQUENCY_LIST), CString(L"1539.9325 MHz (IOR)"));
        EXPECT_EQ(d.selected_text(CPageGPSCfgRad::IDC_RATE), CString(L"1200"));
        EXPECT_FALSE(d.is_enabled(CPageGPSCfgRad::IDC_RATE));
        EXPECT_TRUE(d.is_visible(CPageGPSCfgRad::IDC_VBS));
        EXPECT_TRUE(d.is_visible(CPageGPSCfgRad::IDC_HP));
        EXPECT_FALSE(d.is_visible(CPageGPSCfgRad::IDC_CHANNEL));
        Look(d, "gnss_lband_beams");
        d.check(CPageGPSCfgRad::IDC_HP, true);
        d.choose(CPageGPSCfgRad::IDC_FREQUENCY_LIST, L"1557.8450 MHz (MSVEN)");
        d.click(IDOK);
    });
    CPageGPSCfgRad page(32, &config());
    EXPECT_EQ(page.ShowForMode(32), IDOK);
    // The mode combines the same bits: 2 for VBS plus 4 for HP, which was just checked.
    EXPECT_EQ(active().OmniSTAR.Mode, 6);
    EXPECT_DOUBLE_EQ(active().Radio.Frequency, 1557845000.0);
    EXPECT_DOUBLE_EQ(fake.written.frequency, 1557845000.0);

    // A receiver with VBS only: the service is fixed on.
    config().GetModel().lbandOptions = 2;
    active().OmniSTAR.Mode = 0;
    fake.Publish({});
    session().on<CPageGPSCfgRad>([&](WindowDriver& d) {
        EXPECT_FALSE(d.is_enabled(CPageGPSCfgRad::IDC_VBS));
        EXPECT_FALSE(d.is_visible(CPageGPSCfgRad::IDC_HP));
        d.click(IDCANCEL);
    });
    CPageGPSCfgRad vbs(32, &config());
    EXPECT_EQ(vbs.ShowForMode(32), IDCANCEL);
    // The fixed service turns the mode from 0 to 2 even though the page was cancelled.
    EXPECT_EQ(active().OmniSTAR.Mode, 2);
}
