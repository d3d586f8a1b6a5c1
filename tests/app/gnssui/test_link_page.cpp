// The correction-link page through the test driver with a receiver whose
// correction tasks answer from a script.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../support/PictureReference.h"
#include "../core/ExchangeProject.h"
#include "../core/StartedApp.h"
#include "../gnss/DemoDriverHost.h"
#include "app/gnss/G2.h"
#include "app/gnssui/PageGPSCfgLnk.h"
#include "app/mainframe/Menu1Dlg.h"
#include "app/totalstation/LinkEnvironment.h"
#include "draw/Canvas.h"
#include "screen/WindowSurfaces.h"

using kv::ui::test::WindowDriver;

namespace {

using Page = CPageGPSCfgLnk;

// Records what the page asks of the receiver and answers from the two result fields. The
// correction state it sets is what the tests see turning the page's OK button from Start to Stop
// and back.
class LinkDriver : public G2Base {
public:
    explicit LinkDriver(CGPSConfig* config) : G2Base(config) {}
    int StartCorrections(int role, int, const int*) override
    {
        // Recorded before the result is looked at, so a refused start still counts as an attempt:
        // with startResult 0 the page's failed try leaves {1} here.
        roles.push_back(role);
        // Only a result of 1 moves the state to 2, which the page treats as corrections running.
        // Any other result leaves the state alone.
        if (startResult == 1)
            SetCorrectionState(2);
        return startResult;
    }
    int StopCorrections() override
    {
        ++stops;
        SetCorrectionState(0);
        return 1;
    }
    int SetRoverMode(int format) override
    {
        roverModes.push_back(format);
        return 1;
    }
    int ConnectModemToCaster(const char* mountpoint, int, int) override
    {
        // A null mount point is kept as an empty entry, since a std::string must not be built from
        // null.
        casters.emplace_back(mountpoint ? mountpoint : "");
        return casterResult;
    }
    // Both results are read at call time, so a test can change them through the reference Connect
    // returns, any time before the page's click.
    int startResult = 1;
    int casterResult = 1;  // 0: the caster refuses (a wrong password)
    int stops = 0;
    std::vector<int> roles, roverModes;
    std::vector<std::string> casters;
};

// The task's pauses are for a real receiver to settle.
struct NoPause : CLinkEnvironment {
    void Pause(DWORD) override {}
};

// Drops the captions and keeps the order, so a comparison checks the sequence of the list as well
// as its content.
std::vector<int> Values(const std::vector<std::pair<CString, int>>& items)
{
    std::vector<int> out;
    for (const auto& item : items)
        out.push_back(item.second);
    return out;
}

// Asks the combo box itself through window messages, so the tests compare what is on display and
// not what the page holds behind it. A failed count is -1 and gives an empty list.
std::vector<CString> Items(WindowDriver& d, int id)
{
    std::vector<CString> items;
    const HWND combo = d.item(id);
    const int count = static_cast<int>(::SendMessage(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        // CB_GETLBTEXT is not told the size of the buffer, so a caption has to fit in 255
        // characters and the terminator.
        wchar_t text[256] = {};
        ::SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        items.emplace_back(text);
    }
    return items;
}

// The receiver abilities from which the expected lists below follow; changing a bit here changes
// what several tests must expect.
void SetModel(structModelG2& m)
{
    m.linkModes = 1 | 2 | 4 | 8 | 0x10 | 0x20 | 0x400;
    // Two radio kinds, of which only 2 is also internal. The page therefore lists two radio
    // entries, and only the internal one is offered the internal port.
    m.radioTypes = 2 | 0x800;
    m.internalRadioTypes = 2;
    m.internalPorts = CGPSConfig::PortBit(2);
    m.internalPortBaud = 0;
    // Port 2 is among the radio ports but not in link2Ports, which is why the "Receiver Port" link
    // lists just Port A and Port B.
    m.radioPorts = CGPSConfig::PortBit(0) | CGPSConfig::PortBit(1) | CGPSConfig::PortBit(2);
    m.link2Ports = CGPSConfig::PortBit(0) | CGPSConfig::PortBit(1);
    m.internetPorts = CGPSConfig::PortBit(0);
    m.modemLinkPorts = CGPSConfig::PortBit(0);
    m.internetDevices = 2;
    // With 0xC neither the internet nor the modem link is listed for a reference station;
    // PerModelAndProfileMode swaps in 0x10 to make both appear. The NTRIP tests need the 8 in it.
    m.internetModes = 0xC;
    m.modemLinkModes = 0xC;
    m.modemPortChoices = 2;
    m.formats = 1 | 2 | 4 | 32;
    m.rtcm2Kinds = 7;
    m.stationIdRover = 1;
    m.stationIdReference = 1;
    wcscpy(m.portLabels[0], L"Port A");
    wcscpy(m.portLabels[1], L"Port B");
    wcscpy(m.portLabels[2], L"Radio");
    // Each position stands for one rate. The four ones, at indexes 7, 8, 9 and 13, come out in the
    // baud list as 9600, 19200, 38400 and 115200.
    strcpy(m.baudChoices, "00000001110001");
    strcpy(m.flowChoices, "111");
    m.parityChoice = m.dataBitsChoice = m.stopBitsChoice = 1;
}

// Gives each test a started application with a rover profile on the model above, but no receiver
// until Connect is called. Tests fill the active profile first, then register their handler, then
// call Run.
struct LinkPage : kvtest::StartedAppTest {
    LinkPage() : surfaces(std::make_unique<kv::screen::WindowSurfaces>())
    {
        config().ResetActiveProfile();
        active().Model = 0x00100040;
        config().AddProfile(L"Rover", 4);
        config().ValidateProfile();
        // Comes after the profile calls, so these fields hold the test's values whatever those
        // calls left in the model.
        SetModel(config().GetModel());
        // The same mode as the profile's 4. A test for a reference station has to change both, as
        // the one below does with 16.
        app().SetInstType(4);
    }
    ~LinkPage() override
    {
        // An adopted driver points at host and env, which are members of this fixture. They are
        // destroyed only after this body, so they still exist during the disconnect.
        app().GetG2()->Disconnect(0);
        surfaces.reset();
        kv::draw::release_font_caches();
    }
    // The configuration belongs to the application's G2, so the page, the driver and the tests all
    // work on one object.
    CGPSConfig& config() { return *app().GetG2()->GetConfig(); }
    structProfileG2& active() { return config().GetActiveProfile(); }
    kv::ui::test::Session& session() { return run.session; }
    LinkDriver& Connect()
    {
        auto driver = std::make_unique<LinkDriver>(&config());
        // Taken before release empties the unique_ptr. Ownership goes to G2, and the reference
        // serves the tests for as long as G2 keeps the driver.
        LinkDriver& fake = *driver;
        fake.SetHost(&host);
        fake.SetEnvironment(&env);
        app().GetG2()->AdoptDriver(G2BasePtr(driver.release()), 1);
        return fake;
    }
    static Page& Of(WindowDriver& d) { return *dynamic_cast<Page*>(d.wnd()); }
    // Pumps the waiting messages first, so the picture includes what the last choices changed. The
    // assertion on an empty picture leaves this function only, not the calling test.
    void Look(WindowDriver& d, const std::string& name)
    {
        session().pump();
        const kv::draw::OwnedImage picture = surfaces->capture(d.hwnd());
        ASSERT_FALSE(picture.view().empty());
        EXPECT_TRUE(kvtest::matches_reference(picture.view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/" + name + ".png"));
    }
    // DoModal returns only when the page closes, so the handler must be registered with the
    // session beforehand and must end by closing the page, with Cancel or with an OK that
    // succeeds.
    int Run()
    {
        Page page(&config());
        return static_cast<int>(page.DoModal());
    }
    // The mount point's choice, when it comes: its captions kept, the stored
    // mount point taken.
    void TakeStoredMountPoint(std::vector<CString>& captions)
    {
        // Has to be registered before the click that opens the menu. The captions are added
        // through a reference, so the vector must outlive the menu, and earlier entries stay in
        // it.
        session().on<CMenu1Dlg>([&captions](WindowDriver& m) {
            auto* menu = dynamic_cast<CMenu1Dlg*>(m.wnd());
            for (int i = 0; i < menu->GetItemCount(); ++i)
                captions.push_back(menu->GetCaption(i));
            // Index 1 is the second entry, the stored mount point; the tests check this order
            // through the captions.
            menu->SelectItem(1);
        });
    }

    std::unique_ptr<kv::screen::WindowSurfaces> surfaces;
    // Built from the base fixture's folder, which is ready before any member here.
    kvtest::DemoDriverHost host{folder.programs};
    NoPause env;
};

}  // namespace

// Calls LinkKinds directly with a hand-made model, so it needs neither the application nor a page.
TEST(LinkKinds, PerModelAndProfileMode)
{
    structModelG2 m {};
    SetModel(m);
    m.code = 0x00100040;
    struct Case {
        const char* name;
        int mode;
        UINT code;
        std::vector<int> values;
    };
    // The link bits are the same in all three cases; only mode and code differ. The last case
    // loses 32 although linkModes still has 0x20, so the model code alone decides that entry.
    const Case cases[] = {
        {"rover", 4, 0x00100040,
         {1, 2, 1024, Page::kMobileItem + 2, Page::kRadioItem + 2, Page::kRadioItem + 0x800, 16, 32}},
        // Neither none nor the satellite kinds; internet and modem only with
        // a mode a station can serve.
        {"reference", 16, 0x00100040, {2, Page::kRadioItem + 2, Page::kRadioItem + 0x800}},
        {"rover of the model without L-band", 4, 0x800008,
         {1, 2, 1024, Page::kMobileItem + 2, Page::kRadioItem + 2, Page::kRadioItem + 0x800, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m.code = c.code;
        EXPECT_EQ(Values(Page::LinkKinds(m, c.mode)), c.values);
    }
    // The last case left 0x800008 in the code, so it is put back. Only the 0x10 modes then differ
    // from the reference case above, and they add 1024 and the mobile entry.
    m.code = 0x00100040;
    m.modemLinkModes = 0x10;
    m.internetModes = 0x10;
    EXPECT_EQ(Values(Page::LinkKinds(m, 16)),
              (std::vector<int>{2, 1024, Page::kMobileItem + 2, Page::kRadioItem + 2, Page::kRadioItem + 0x800}));
}

TEST_F(LinkPage, KindsPortsAndLineSettingsFollowTheChoice)
{
    Connect();
    active().Correction.Mode = 0x1000;  // no longer offered
    session().on<Page>([&](WindowDriver& d) {
        EXPECT_EQ(Of(d).GetTitle(), CString(L"Correction Link"));
        // Falls back to the first kind and keeps it.
        EXPECT_EQ(active().Correction.Mode, 1);
        EXPECT_EQ(d.selected_text(Page::IDC_LINK), CString(L"None"));
        for (int id : {Page::IDC_PORT, Page::IDC_BAUD, Page::IDC_PARITY, Page::IDC_FORMAT, Page::IDC_SETTINGS})
            EXPECT_FALSE(d.is_enabled(id)) << id;
        EXPECT_FALSE(d.is_visible(Page::IDC_REFID));

        d.choose(Page::IDC_LINK, L"Receiver Port");
        EXPECT_EQ(active().Correction.Mode, 2);
        EXPECT_EQ(Items(d, Page::IDC_PORT), (std::vector<CString>{L"Port A", L"Port B"}));
        d.choose(Page::IDC_PORT, L"Port B");
        // The stored port is the index of its label in the model: Port B is 1.
        EXPECT_EQ(active().Correction.Port.m_port, 1);
        EXPECT_EQ(Items(d, Page::IDC_BAUD), (std::vector<CString>{L"9600", L"19200", L"38400", L"115200"}));
        d.choose(Page::IDC_BAUD, L"19200");
        d.choose(Page::IDC_PARITY, L"Even");
        d.choose(Page::IDC_DATABITS, L"7");
        d.choose(Page::IDC_STOPBITS, L"2");
        d.choose(Page::IDC_FLOW, L"Hardware");
        EXPECT_EQ(active().Correction.Port.m_baud, 19200u);
        EXPECT_EQ(active().Correction.Port.m_parity, 2);
        EXPECT_EQ(active().Correction.Port.m_dataBits, 7);
        EXPECT_EQ(active().Correction.Port.m_stopBits, 2);
        EXPECT_EQ(active().Correction.Port.m_flowControl, 1);
        EXPECT_TRUE(d.is_visible(Page::IDC_REFID));
        Look(d, "gnss_link_port");

        // The radio built into the receiver may use the internal port,
        // which has no line settings and here no rate either.
        d.choose(Page::IDC_LINK, L"Internal radio");
        // One entry of the list sets two fields: the radio entry for type 2 stores link mode 4 and
        // radio model 2.
        EXPECT_EQ(active().Correction.Mode, 4);
        EXPECT_EQ(active().Radio.Model, 2);
        EXPECT_TRUE(d.is_enabled(Page::IDC_SETTINGS));
        EXPECT_EQ(Items(d, Page::IDC_PORT), (std::vector<CString>{L"Port A", L"Port B", L"Radio"}));
        d.choose(Page::IDC_PORT, L"Radio");
        EXPECT_EQ(active().Correction.Port.m_port, 2);
        for (int id : {Page::IDC_BAUD, Page::IDC_PARITY, Page::IDC_DATABITS, Page::IDC_STOPBITS, Page::IDC_FLOW})
            EXPECT_FALSE(d.is_enabled(id)) << id;
        // An outside radio never gets the internal port.
        d.choose(Page::IDC_LINK, L"Radio modem");
        EXPECT_EQ(Items(d, Page::IDC_PORT), (std::vector<CString>{L"Port A", L"Port B"}));
        // The stored port 2 is missing from the new list, so the page falls back to the first port
        // and stores 0 at once.
        EXPECT_EQ(active().Correction.Port.m_port, 0);
        EXPECT_TRUE(d.is_enabled(Page::IDC_PARITY));
        d.click(IDCANCEL);
    });
    EXPECT_EQ(Run(), IDCANCEL);
    // Choices go into the profile as they are made; closing with Cancel does not take them back.
    EXPECT_EQ(active().Radio.Model, 0x800);
}

TEST_F(LinkPage, StationIdsFollowTheFormatsRange)
{
    active().Correction.Mode = 2;
    active().Correction.Message = 2;
    active().Reference.ID = 17;
    session().on<Page>([&](WindowDriver& d) {
        Page& page = Of(d);
        std::vector<CString> ids = Items(d, Page::IDC_REFID);
        // The identifiers 0 to 4095 make 4096 entries, and "Any station" in front makes 4097. The
        // other range used below gives 32 identifiers and the same extra entry, 33 in all.
        ASSERT_EQ(ids.size(), 4097u);
        EXPECT_EQ(ids.front(), CString(L"Any station"));
        EXPECT_EQ(ids.back(), CString(L"4095"));
        EXPECT_EQ(d.selected_text(Page::IDC_REFID), CString(L"17"));
        // The counts below are relative to this one, so it does not matter how often the list was
        // built while the page opened.
        const int builds = page.GetIdListBuilds();
        d.choose(Page::IDC_FORMAT, L"CMR/CMR+");
        EXPECT_EQ(Items(d, Page::IDC_REFID).size(), 33u);
        EXPECT_EQ(page.GetIdListBuilds(), builds + 1);
        d.choose(Page::IDC_REFID, L"Any station");
        // "Any station" is stored as -1, outside the range of real identifiers.
        EXPECT_EQ(active().Reference.ID, -1);
        d.choose(Page::IDC_FORMAT, L"RTCM 2");
        EXPECT_EQ(page.GetIdListBuilds(), builds + 2);
        // Another format of the same range keeps the list.
        d.choose(Page::IDC_FORMAT, L"Javad");
        EXPECT_EQ(page.GetIdListBuilds(), builds + 2);
        EXPECT_FALSE(d.is_visible(Page::IDC_MSGTYPE));
        d.click(IDCANCEL);
    });
    EXPECT_EQ(Run(), IDCANCEL);
    EXPECT_EQ(active().Correction.Message, 32);
}

TEST_F(LinkPage, ReferenceStationListsNoAnyStationAndItsRtcm2Messages)
{
    // Both the profile and the application are switched to 16, after the fixture set both to 4.
    active().Mode = 16;
    app().SetInstType(16);
    active().Correction.Mode = 2;
    active().Correction.Message = 2;
    // This is the rover's "Any station", which a reference station's list lacks: 4096 entries
    // instead of 4097.
    active().Reference.ID = -1;
    session().on<Page>([&](WindowDriver& d) {
        std::vector<CString> ids = Items(d, Page::IDC_REFID);
        ASSERT_EQ(ids.size(), 4096u);
        EXPECT_EQ(ids.front(), CString(L"0"));
        // Nothing matched: the first is chosen and kept.
        EXPECT_EQ(active().Reference.ID, 0);
        d.choose(Page::IDC_FORMAT, L"RTCM 2");
        EXPECT_TRUE(d.is_visible(Page::IDC_MSGTYPE));
        EXPECT_EQ(Items(d, Page::IDC_MSGTYPE), (std::vector<CString>{L"RTK", L"DGPS", L"RTK & DGPS"}));
        d.choose(Page::IDC_MSGTYPE, L"RTK & DGPS");
        // The three bits of rtcm2Kinds give the three entries; the combined one is stored as 4.
        EXPECT_EQ(active().Correction.MsgRTCM, 4);
        d.click(IDCANCEL);
    });
    EXPECT_EQ(Run(), IDCANCEL);
}

TEST_F(LinkPage, OkStartsAndCloses_OrStopsRunningCorrections)
{
    LinkDriver& driver = Connect();
    active().Correction.Mode = 1;
    session().on<Page>([&](WindowDriver& d) {
        EXPECT_EQ(Of(d).IsStartEnabled(), 1);
        d.click(IDOK);
    });
    EXPECT_EQ(Run(), IDOK);
    // OK calls the driver even when the link is "None", and the driver then sets the state to 2.
    // The 0 expected below shows that the start clears it again.
    EXPECT_EQ(driver.roles, std::vector<int>{1});
    // No corrections: the mark is cleared, no mount point asked for.
    EXPECT_EQ(driver.GetCorrectionState(), 0);

    // Set by hand, as if corrections were already running when the page opens.
    driver.SetCorrectionState(2);
    session().on<Page>([&](WindowDriver& d) {
        EXPECT_EQ(Of(d).IsStartEnabled(), 0);
        EXPECT_EQ(Of(d).GetOkCaption(), CString(L"Stop"));
        d.click(IDOK);
        EXPECT_TRUE(d.exists());
        // Still one in total, so clearing the state in the first run did not go through
        // StopCorrections.
        EXPECT_EQ(driver.stops, 1);
        EXPECT_EQ(Of(d).IsStartEnabled(), 1);
        d.click(IDCANCEL);
    });
    EXPECT_EQ(Run(), IDCANCEL);
    // The second run stopped corrections and added no start.
    EXPECT_EQ(driver.roles.size(), 1u);
}

TEST_F(LinkPage, FailedStartKeepsThePageOpen)
{
    LinkDriver& driver = Connect();
    driver.startResult = 0;
    active().Correction.Mode = 2;
    session().on<Page>([&](WindowDriver& d) {
        d.click(IDOK);
        EXPECT_TRUE(d.exists());
        EXPECT_EQ(Of(d).GetOkCaption(), CString(L"Start"));
        d.click(IDCANCEL);
    });
    EXPECT_EQ(Run(), IDCANCEL);
    // The start was tried once and refused; the state never reached 2, so the button still read
    // Start.
    EXPECT_EQ(driver.roles, std::vector<int>{1});
}

TEST_F(LinkPage, NtripClientUsesTheStoredMountPoint)
{
    LinkDriver& driver = Connect();
    active().Correction.Mode = 1024;
    active().Internet.Mode = 8;
    SetChars(active().NTRIP.CasterMountpoint, "MP1");
    // Taken over as the correction format once the mount point is used, which the last check of
    // this test sees in Correction.Message.
    active().NTRIP.CasterFormat = 4;
    std::vector<CString> captions;
    session().on<Page>([&](WindowDriver& d) {
        // Dismissing the choice keeps the page open.
        session().on<CMenu1Dlg>([&](WindowDriver& m) { m.click(IDCANCEL); });
        d.click(IDOK);
        EXPECT_TRUE(d.exists());
        // Corrections start before the mount point is asked for, and dismissing the menu leaves
        // them running. That is why the next OK stops instead of starting.
        EXPECT_EQ(driver.GetCorrectionState(), 2);
        EXPECT_EQ(Of(d).GetOkCaption(), CString(L"Stop"));
        // Stop, then start again and take the stored mount point.
        d.click(IDOK);
        TakeStoredMountPoint(captions);
        d.click(IDOK);
    });
    EXPECT_EQ(Run(), IDOK);
    EXPECT_EQ(captions, (std::vector<CString>{L"Choose from the caster's list", L"Use the stored mount point 'MP1'"}));
    // One entry only: the dismissed menu never reached the caster.
    EXPECT_EQ(driver.casters, std::vector<std::string>{"MP1"});
    EXPECT_EQ(active().Correction.Message, 4);
}

// The stored mount point, named beyond ASCII by its caster, is offered as the
// surveyor reads it and asked for by its own bytes; the caster refuses the
// password: no corrections run, and the page offers Start again, not Stop.
TEST_F(LinkPage, ARefusedPasswordLeavesStartNotStop)
{
    LinkDriver& driver = Connect();
    driver.casterResult = 0;
    active().Correction.Mode = 1024;
    active().Internet.Mode = 8;
    // The bytes are UTF-8. The literal is split before the last D because D is a hexadecimal digit
    // and would otherwise be read as part of the escape \x9C.
    const std::string mount = "M\xC3\x9CNSTER_S\xC3\x9C" "D";
    SetChars(active().NTRIP.CasterMountpoint, mount.c_str());
    std::vector<CString> captions;
    session().on<Page>([&](WindowDriver& d) {
        TakeStoredMountPoint(captions);
        d.click(IDOK);
        EXPECT_TRUE(d.exists());
        // The start itself succeeded and set 2, so the refusal by the caster must have brought the
        // state back to 0.
        EXPECT_EQ(driver.GetCorrectionState(), 0);
        EXPECT_EQ(Of(d).GetOkCaption(), CString(L"Start"));
        EXPECT_EQ(Of(d).IsStartEnabled(), 1);
        d.click(IDCANCEL);
    });
    EXPECT_EQ(Run(), IDCANCEL);
    // Stops here if the menu did not show both entries, before the second is read.
    ASSERT_EQ(captions.size(), 2u);
    EXPECT_EQ(captions[1], CString(L"Use the stored mount point 'M\u00DCNSTER_S\u00DCD'"));
    EXPECT_EQ(driver.casters, std::vector<std::string>{mount});
}

// Connect is not called, so there is no driver to start and OK has only the profile to keep.
TEST_F(LinkPage, WithoutAReceiverOkSavesAndCloses)
{
    active().Correction.Mode = 2;
    session().on<Page>([&](WindowDriver& d) { d.click(IDOK); });
    EXPECT_EQ(Run(), IDOK);
    EXPECT_EQ(active().Correction.Mode, 2);
}

// Laid out for 640 pixels in two columns of drop-downs, the page shown on a
// screen 160 pixels wider gives each column 80 of them: the left column's
// lists widen (the data and stop bits 40 each), the right column moves over
// and its lists keep their margin at the page's right edge.
TEST(LinkPageScreens, BothColumnsShareAWiderScreen)
{
    // The order matters: the rectangles are collected in this order and read back by index below.
    const int ids[] = {Page::IDC_LINK, Page::IDC_DATABITS, Page::IDC_STOPBITS, Page::IDC_FLOW, Page::IDC_SETTINGS};
    std::vector<CRect> at640;
    int right640 = 0;
    // The 640 pixel screen must come first, as its rectangles are the measure for the second pass.
    for (const auto& screen : {std::pair{640, 480}, std::pair{800, 600}}) {
        const int width = screen.first, height = screen.second;
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        // Each size opens its own project, since the screen size is given on opening; the profile
        // steps of LinkPage are therefore repeated here.
        kvtest::ExchangeProject project("Site", std::string(), width, height);
        ASSERT_TRUE(project.opened);
        CGPSConfig& config = *project.app().GetG2()->GetConfig();
        config.ResetActiveProfile();
        config.GetActiveProfile().Model = 0x00100040;
        config.AddProfile(L"Rover", 4);
        config.ValidateProfile();
        SetModel(config.GetModel());
        project.app().SetInstType(4);
        std::vector<CRect> rects;
        int right = 0;
        project.session().on<Page>([&](WindowDriver& d) {
            CRect client;
            d.wnd()->GetClientRect(&client);
            EXPECT_EQ(client.Width(), width);
            right = client.right;
            for (int id : ids)
                rects.push_back(d.rect(id));
            d.click(IDCANCEL);
        });
        Page page(&config);
        const INT_PTR shown = page.DoModal();
        // The rectangles are filled only by the handler, so a page that never appeared is caught
        // here, with DoModal's result printed, before they are indexed.
        ASSERT_EQ(rects.size(), std::size(ids)) << shown;
        if (at640.empty()) {
            at640 = rects;
            right640 = right;
            continue;
        }
        const CRect &link = rects[0], &data = rects[1], &stop = rects[2], &flow = rects[3], &settings = rects[4];
        EXPECT_EQ(link.left, at640[0].left);
        EXPECT_EQ(link.Width(), at640[0].Width() + 80);
        EXPECT_EQ(data.left, at640[1].left);
        EXPECT_EQ(data.Width(), at640[1].Width() + 40);
        // Moves by 40 because the data bits list to its left grew by 40; with its own 40 the pair
        // fills the column's 80.
        EXPECT_EQ(stop.left, at640[2].left + 40);
        EXPECT_EQ(stop.Width(), at640[2].Width() + 40);
        EXPECT_EQ(flow.left, at640[3].left + 80);
        EXPECT_EQ(right - flow.right, right640 - at640[3].right) << "the right margin kept";
        EXPECT_EQ(settings.left, at640[4].left + 80);
        EXPECT_EQ(settings.Width(), at640[4].Width()) << "buttons keep their size";
    }
}
