#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../core/StartedApp.h"
#include "app/gnss/G2.h"
#include "app/gnss/G2Model.h"
#include "app/gnssui/GPSDlgDatumInfo.h"
#include "app/gnssui/GPSDlgGlonassBias.h"
#include "app/gnssui/GPSDlgInfo.h"
#include "app/gnssui/GPSDlgLBand.h"
#include "app/gnssui/GPSDlgLinkInfo.h"
#include "app/gnssui/GPSDlgNMEA.h"
#include "app/gnssui/GPSDlgSeed.h"
#include "app/gnssui/PageGPSCfgAnt.h"
#include "app/mainframe/Menu1Dlg.h"
#include "app/mainframe/Prompt.h"
#include "app/totalstation/InstProfDlg.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;

namespace {

// A receiver whose answers to the task menu's questions the test sets, and
// which records the operations the menu runs.
class MenuDriver : public G2Base {
public:
    explicit MenuDriver(CGPSConfig* config) : G2Base(config) {}
    int SupportsCorrections() override { return corrections; }
    int GetLinkInfoItems() override { return linkItems; }
    int CanResetRtkEngine() override { return resettable; }
    int SupportsGlonassBias() override { return glonassBias; }
    int GetPreciseServiceState() override { return precise; }
    int GetOutputRate() override { return rate; }
    // Takes the code over as the rate in force, so a test can read the menu's choice back from the
    // same field that GetOutputRate reports.
    int SetOutputRate(int code) override
    {
        rate = code;
        return 1;
    }
    int SetStaticInit(int flag) override
    {
        staticInit.push_back(flag);
        return 1;
    }
    // The comma operator counts the call first and then returns 1 for success.
    int ResetRtkEngine() override { return ++rtkResets, 1; }
    int QueryServiceStatus(int flags) override
    {
        serviceQueries.push_back(flags);
        auto lock = WorkLock();
        // The answer is ready when the call returns: the text set by the test goes into the work
        // data under its lock and is published. The menu can then decide on its quick-start
        // entries at once.
        Work().lband.identifierTexts[0] = quickStart;
        PublishData(0);
        return 1;
    }
    int SetSeedPosition(const G2DataPosGeod& position, int action) override
    {
        seeds.push_back(action);
        seedLatitude = position.latitude;
        return 1;
    }
    int GetAuxState() override { return option4096; }
    int EnableConfig4096() override
    {
        option4096 = 1;
        // The state changes even when acceptOption is 0. A test can thus see that the call arrived
        // and, at the same time, how the program handles a refusal.
        return acceptOption;
    }
    int DisableConfig4096() override
    {
        option4096 = 0;
        return acceptOption;
    }

    int corrections = 0, linkItems = 0, resettable = 0, glonassBias = 0, precise = 0, rate = 1;
    int rtkResets = 0, option4096 = 0, acceptOption = 1;
    double seedLatitude = -1.0;
    CString quickStart;
    std::vector<int> staticInit, serviceQueries, seeds;
};

// The running program with the application's onboard and instrument-switch
// flags as the test sets them.
class FlagHost : public G2Host {
public:
    int IsOnboard() override { return onboard; }
    int CanSwitchInstrument() override { return canSwitch; }
    int onboard = 0, canSwitch = 1;
};

struct TaskMenu : kvtest::StartedAppTest {
    // The manager keeps a plain pointer to the host member, so the fixture has to take it back
    // before that member dies.
    TaskMenu() { g2().SetHost(&host); }
    ~TaskMenu() override
    {
        // The receiver is disconnected while the host is still attached, then the pointer is
        // cleared. The host is destroyed right after this body, but the program in the base class
        // lives on a little longer and would otherwise keep a dangling pointer.
        g2().Disconnect(0);
        g2().SetHost(nullptr);
    }
    G2& g2() { return *app().GetG2(); }
    CGPSConfig& config() { return *g2().GetConfig(); }
    structProfileG2& active() { return config().GetActiveProfile(); }
    structModelG2& model() { return config().GetModel(); }
    kv::ui::test::Session& session() { return run.session; }
    FlagHost host;

    // A connected receiver of the model in the mode; the model record keeps
    // none of the optional entries.
    MenuDriver& Connect(int mode, UINT code)
    {
        config().ResetActiveProfile();
        active().Model = code;
        config().AddProfile(L"Test", mode);
        config().ValidateProfile();
        // The mode is set once more after the validation, so the active profile has the mode the
        // test asked for whatever the validation made of it.
        active().Mode = mode;
        structModelG2& m = model();
        m.rawLogFormats = 0;
        m.outputRates = 0;
        // Clears two link bits and keeps the others. A test that needs one of them has to set it
        // after Connect, not before.
        m.linkModes &= ~(0x20u | 0x200u);
        m.nmeaSentences = 0;
        m.terminal = 0;
        auto driver = std::make_unique<MenuDriver>(&config());
        // The reference is taken before release() empties the unique_ptr. The manager owns the
        // driver from AdoptDriver on, so the reference must not be used after a disconnect, and
        // after another Connect the new one should be used.
        MenuDriver& fake = *driver;
        g2().AdoptDriver(G2BasePtr(driver.release()), 1);
        return fake;
    }
    // Lists the commands in the order the menu shows them. The menu is left with Cancel, so no
    // entry is carried out.
    std::vector<int> Entries()
    {
        std::vector<int> commands;
        session().on<CMenu1Dlg>([&](WindowDriver& d) {
            auto* menu = dynamic_cast<CMenu1Dlg*>(d.wnd());
            for (int i = 0; i < menu->GetItemCount(); ++i)
                commands.push_back(menu->GetCommand(i));
            d.click(IDCANCEL);
        });
        g2().ShowTaskMenu();
        return commands;
    }
    // Runs the menu and chooses the entry of command.
    void Choose(int command)
    {
        QueueChoice(command);
        g2().ShowTaskMenu();
    }
    // Kept apart from Choose so that a test can queue a handler for a second menu before the first
    // one opens.
    void QueueChoice(int command)
    {
        session().on<CMenu1Dlg>([command](WindowDriver& d) {
            auto* menu = dynamic_cast<CMenu1Dlg*>(d.wnd());
            for (int i = 0; i < menu->GetItemCount(); ++i)
                if (menu->GetCommand(i) == command) {
                    menu->SelectItem(i);
                    return;
                }
            // If the entry is missing, the test fails and the menu is cancelled. Left open, it
            // would keep ShowTaskMenu from ever returning.
            ADD_FAILURE() << "no entry " << command;
            d.click(IDCANCEL);
        });
    }
};

}  // namespace

TEST_F(TaskMenu, EntriesFollowTheReceiverAndItsModel)
{
    // A rover with nothing optional: configuration, information, position,
    // antenna, tolerance mode and disconnect.
    Connect(4, 0x00100001);
    EXPECT_EQ(Entries(), (std::vector<int>{9, 0, 2, 10, 3, 11}));

    // Connecting again clears the optional fields, so everything switched on below is the only
    // difference from the short list above.
    MenuDriver& d = Connect(4, 0x00100001);
    d.corrections = 1;
    d.linkItems = 127;
    d.resettable = 1;
    d.glonassBias = 1;
    model().rawLogFormats = 1;
    model().outputRates = 7;
    model().nmeaSentences = 255;
    model().terminal = 1;
    EXPECT_EQ(Entries(), (std::vector<int>{9, 0, 8, 1, 2, 10, 3, 4, 25, 12, 23, 26, 18, 11}));

    // The makers' receivers with configuration option 4096.
    Connect(4, 0x00100040);
    EXPECT_EQ(Entries(), (std::vector<int>{9, 0, 2, 10, 3, 27, 11}));
    Connect(4, 0x80010002);
    EXPECT_EQ(Entries(), (std::vector<int>{9, 0, 2, 10, 3, 27, 24, 11}));

    // A reference station: no antenna, tolerance, output rate or RTK reset.
    MenuDriver& r = Connect(16, 0x00100001);
    // Both would add an entry for a rover, 12 for the reset and 25 for the output rate. In mode 16
    // neither appears.
    r.resettable = 1;
    model().outputRates = 7;
    EXPECT_EQ(Entries(), (std::vector<int>{9, 0, 2, 11}));

    // NTRIP only while corrections run from a caster.
    MenuDriver& n = Connect(4, 0x00100001);
    active().Correction.Mode = 1024;
    active().Internet.Mode = 8;
    EXPECT_EQ(Entries(), (std::vector<int>{9, 0, 2, 10, 3, 11}));
    // The profile's modes alone do not bring up entry 13. It appears once the driver's correction
    // state is 2.
    n.SetCorrectionState(2);
    EXPECT_EQ(Entries(), (std::vector<int>{9, 0, 2, 10, 3, 13, 11}));
}

// On the instrument's own computer the receiver is left by switching to the
// total station, and only where the program may switch.
TEST_F(TaskMenu, OnboardOffersTheSwitchInsteadOfDisconnect)
{
    Connect(4, 0x00100001);
    host.onboard = 1;
    EXPECT_EQ(Entries(), (std::vector<int>{9, 0, 2, 10, 3, 20}));
    // Without the right to switch, the menu ends after the tolerance entry: 20 is gone and 11 does
    // not come back while onboard is set.
    host.canSwitch = 0;
    EXPECT_EQ(Entries(), (std::vector<int>{9, 0, 2, 10, 3}));
    host.onboard = 0;
    EXPECT_EQ(Entries(), (std::vector<int>{9, 0, 2, 10, 3, 11}));
}

TEST_F(TaskMenu, PreciseServiceEntries)
{
    // Link bit 512: the L-band dialog; status and seed with the service on.
    MenuDriver& d = Connect(4, 0x00100001);
    model().linkModes |= 0x200;
    EXPECT_EQ(Entries(), (std::vector<int>{9, 0, 2, 10, 3, 21, 11}));
    // The dialog entry 21 depends on the model alone, while entries 14 and 5 also need the service
    // to report itself on.
    d.precise = 1;
    EXPECT_EQ(Entries(), (std::vector<int>{9, 0, 2, 10, 3, 21, 14, 5, 11}));

    // The L-band model with link bit 32: static initialisation by its state.
    MenuDriver& o = Connect(4, 0x800008);
    model().linkModes |= 0x20;
    o.precise = 1;
    active().OmniSTAR.Mode = 4;
    EXPECT_EQ(Entries(), (std::vector<int>{9, 0, 2, 10, 3, 21, 22, 5, 6, 11}));
    // The flag belongs to the manager, not to the driver. At 0 the menu offers 7 in place of 6,
    // and the other entries stay the same.
    g2().m_bStaticInit = 0;
    EXPECT_EQ(Entries(), (std::vector<int>{9, 0, 2, 10, 3, 21, 22, 5, 7, 11}));

    // Heltra: the quick start is offered, or cancelled and reset while one
    // runs, after asking the receiver for its quick-start state.
    MenuDriver& h = Connect(4, 0x20000001);
    h.precise = 1;
    h.quickStart = L"0";
    EXPECT_EQ(Entries(), (std::vector<int>{9, 0, 2, 10, 3, 21, 15, 5, 11}));
    // One menu asks exactly once, with flag 4. The check stands before the second call of Entries,
    // which would add another query.
    EXPECT_EQ(h.serviceQueries, std::vector<int>{4});
    h.quickStart = L"2";
    // Entry 5 gives way to 16 and 17 while the quick start runs. Entry 21 is there although
    // Connect cleared the link bits, so for this model it does not depend on them.
    EXPECT_EQ(Entries(), (std::vector<int>{9, 0, 2, 10, 3, 21, 15, 16, 17, 11}));
}

TEST_F(TaskMenu, WithoutAReceiverTheInstrumentDialogOpens)
{
    int profiles = 0;
    session().on<CInstProfDlg>([&](WindowDriver& d) {
        ++profiles;
        d.click(IDCANCEL);
    });
    g2().ShowTaskMenu();
    EXPECT_EQ(profiles, 1);
    // No handler is left waiting, so the instrument dialog really opened and took its own.
    EXPECT_EQ(session().pending_handlers(), 0u);
}

TEST_F(TaskMenu, EntriesOpenTheirDialogs)
{
    MenuDriver& d = Connect(4, 0x00100001);
    d.linkItems = 127;
    d.glonassBias = 1;
    model().nmeaSentences = 255;
    active().Correction.Mode = 8;

    int seen = 0;
    // Ends any kind of dialog directly, without needing a Cancel button, and counts it. The total
    // of five at the end proves that each choice opened its window.
    auto close = [&](WindowDriver& w) {
        ++seen;
        dynamic_cast<CDialog*>(w.wnd())->EndDialog(IDCANCEL);
    };
    // Queued before the menu's handler although the menu opens first. This works because a handler
    // waits for a dialog of its own class.
    session().on<CGPSDlgInfo>(close);
    Choose(0);
    session().on<CGPSDlgLinkInfo>([&](WindowDriver& w) {
        EXPECT_EQ(dynamic_cast<CGPSDlgLinkInfo*>(w.wnd())->GetMode(), 8) << "the profile's correction mode";
        close(w);
    });
    Choose(1);
    session().on<CGPSDlgDatumInfo>(close);
    Choose(2);
    // This receiver cannot tell its settings: the bias and NMEA dialogs say
    // so and end.
    session().on<CPrompt>(close);
    Choose(23);
    session().on<CPrompt>(close);
    Choose(26);
    EXPECT_EQ(seen, 5);
}

TEST_F(TaskMenu, SeedEntriesReachTheReceiver)
{
    MenuDriver& d = Connect(4, 0x00100001);
    model().linkModes |= 0x200;
    d.precise = 1;
    // The L-band families take the seed without deviations.
    session().on<CGPSDlgSeed>([](WindowDriver& w) {
        EXPECT_FALSE(w.is_visible(CGPSDlgSeed::IDC_VALUE4));
        w.click(IDOK);
    });
    Choose(5);
    // Action 1 is the seed entered in the dialog. The list keeps every call, so the same single
    // entry after the cancelled dialog shows that nothing more was sent.
    EXPECT_EQ(d.seeds, std::vector<int>{1});

    // A seed dialog left with Cancel sends nothing.
    session().on<CGPSDlgSeed>([](WindowDriver& w) { w.click(IDCANCEL); });
    Choose(5);
    EXPECT_EQ(d.seeds, std::vector<int>{1});

    MenuDriver& h = Connect(4, 0x20000002);
    h.precise = 1;
    // A running quick start is needed here, since only then does the menu hold entries 16 and 17.
    // They reach the receiver as actions 2 and 3 with no seed dialog in between.
    h.quickStart = L"1";
    Choose(16);
    Choose(17);
    EXPECT_EQ(h.seeds, (std::vector<int>{2, 3}));
}

TEST_F(TaskMenu, StaticInitialisationToggles)
{
    MenuDriver& d = Connect(4, 0x800008);
    model().linkModes |= 0x20;
    d.precise = 1;
    active().OmniSTAR.Mode = 4;
    // Entry 6 sends 0 and clears the flag, which is what makes entry 7 available for the next
    // choice. Entry 7 then sends 1 and sets it again, so the order of the two cannot be changed.
    Choose(6);
    EXPECT_EQ(g2().m_bStaticInit, 0);
    Choose(7);
    EXPECT_EQ(g2().m_bStaticInit, 1);
    EXPECT_EQ(d.staticInit, (std::vector<int>{0, 1}));
}

TEST_F(TaskMenu, OutputRateMenuMarksTheRateInForce)
{
    MenuDriver& d = Connect(4, 0x00100001);
    // The rates are single bits, not hertz: bit 1 is listed as 1 Hz and bit 4 as 5 Hz. Two bits
    // are set, so the menu has two entries.
    model().outputRates = 1 | 4;
    d.rate = 4;
    // Both menus are of the same class, and their handlers run in the order they were queued:
    // first the task menu, where 25 is chosen, then the menu of rates.
    QueueChoice(25);
    session().on<CMenu1Dlg>([](WindowDriver& w) {
        auto* menu = dynamic_cast<CMenu1Dlg*>(w.wnd());
        EXPECT_EQ(menu->GetTitle(), CString(CLoadStr(26559)));
        ASSERT_EQ(menu->GetItemCount(), 2);
        EXPECT_EQ(menu->GetCaption(0), CString(L"1 Hz"));
        EXPECT_EQ(menu->GetImage(0), 561);
        EXPECT_EQ(menu->GetCaption(1), CString(L"5 Hz"));
        // Rate 4 is in force, so the second entry has the marked image 594 and the first the plain
        // 561.
        EXPECT_EQ(menu->GetImage(1), 594);
        menu->SelectItem(0);
    });
    g2().ShowTaskMenu();
    EXPECT_EQ(d.rate, 1);
}

TEST_F(TaskMenu, Option4096FollowsTheNoticeCheck)
{
    MenuDriver& d = Connect(4, 0x00100080);
    d.option4096 = 0;
    d.acceptOption = 0;
    std::vector<CString> notices;
    session().on<CPrompt>([&](WindowDriver& w) {
        auto* prompt = dynamic_cast<CPrompt*>(w.wnd());
        notices.push_back(prompt->GetMessage());
        // The check mark decides, not the button: the notice is closed with Cancel and the option
        // is still switched on.
        prompt->SetCheck(1);
        w.click(IDCANCEL);
    });
    // The second handler is for the message that follows because the driver returns 0. With
    // acceptOption at 1 it would be left waiting.
    session().on<CPrompt>([&](WindowDriver& w) {
        notices.push_back(dynamic_cast<CPrompt*>(w.wnd())->GetMessage());
        w.click(IDCANCEL);
    });
    Choose(27);
    EXPECT_EQ(d.option4096, 1);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0], CString(CLoadStr(21035)));
    EXPECT_EQ(notices[1], CString(CLoadStr(19046))) << "a refusal is reported";
}

TEST_F(TaskMenu, DisconnectAndRtkReset)
{
    MenuDriver& d = Connect(4, 0x00100001);
    d.resettable = 1;
    // The reset is tested first, because entry 11 removes the driver and d must not be used after
    // that.
    Choose(12);
    EXPECT_EQ(d.rtkResets, 1);
    Choose(11);
    EXPECT_EQ(g2().GetDriver(), nullptr);
}

TEST_F(TaskMenu, StatusTextsOfTheBar)
{
    MenuDriver& d = Connect(4, 0x00100001);
    G2Data data;
    data.position.solutionType = 32768;
    data.satellites.pdop = 0.0;
    data.satellites.hdop = 1.26;
    data.satellites.satellitesUsed = 9;
    {
        auto lock = d.WorkLock();
        d.Work() = data;
    }
    d.PublishData(0);
    // A missing value passes the counter on to the next one that is there.
    g2().m_nDisplayCounter = 0;
    // A value of 0.0 counts as missing, so counter 0 for PDOP moves on to 1 for HDOP. The value
    // 1.26 is shown with one decimal as 1.3, while 12.3 further down is shown without decimals as
    // 12.
    EXPECT_EQ(g2().GetQualityText(), CString(L"HDOP\n1.3"));
    EXPECT_EQ(g2().m_nDisplayCounter, 1);
    EXPECT_EQ(g2().GetSatelliteCountText(), CString(L"9"));
    EXPECT_EQ(g2().CanMeasure(), 1);
    g2().m_nDisplayCounter = 4;
    g2().NextDisplayMode();
    // The counter runs from 0 to 4, so the step after 4 returns to 0. The PDOP check below starts
    // from this value.
    EXPECT_EQ(g2().m_nDisplayCounter, 0);

    // Nothing to show: the default text, the counter where it started.
    data.satellites.hdop = 0.0;
    data.satellites.pdop = 12.3;
    {
        auto lock = d.WorkLock();
        d.Work() = data;
    }
    d.PublishData(0);
    EXPECT_EQ(g2().GetQualityText(), CString(L"PDOP\n12"));
    data.satellites.pdop = 0.0;
    {
        auto lock = d.WorkLock();
        d.Work() = data;
    }
    d.PublishData(0);
    g2().m_nDisplayCounter = 2;
    EXPECT_EQ(g2().GetQualityText(), CString(CLoadStr(26474)));
    // With every value missing the search goes once round and ends at 2, where it began, instead
    // of running on for ever.
    EXPECT_EQ(g2().m_nDisplayCounter, 2);

    // A reference station shows its own text for any fix.
    active().Mode = 16;
    EXPECT_EQ(g2().GetSolutionText(), CString(CLoadStr(26473)));
}
