// The data modem and network page: its property tree per link, profile mode
// and modem, reading back, the port and address checks and the server
// choosers.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../support/PictureReference.h"
#include "../core/StartedApp.h"
#include "app/gnss/G2.h"
#include "app/gnssui/GPSDlgCorrectionServers.h"
#include "app/gnssui/PageGPSCfgMod.h"
#include "app/mainframe/Prompt.h"
#include "draw/Canvas.h"
#include "kits/KitsDriver.h"
#include "screen/WindowSurfaces.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;
namespace kt = kv::kits::test;

namespace {

using Page = CPageGPSCfgMod;

// Drops the texts and keeps the mode numbers in their order, so a comparison does not depend on
// the wording of the entries.
std::vector<int> Values(const std::vector<std::pair<CString, int>>& items)
{
    std::vector<int> out;
    for (const auto& item : items)
        out.push_back(item.second);
    return out;
}

// Fixture for the page tests: a rover profile on a modem link, with a model that offers many
// connection modes. The page works on the active profile itself, so tests set it up before Run and
// read the result from it afterwards.
struct ModemPage : kvtest::StartedAppTest {
    ModemPage() : surfaces(std::make_unique<kv::screen::WindowSurfaces>())
    {
        config().ResetActiveProfile();
        active().Model = 0x00100040;
        config().AddProfile(L"Rover", 4);
        config().ValidateProfile();
        structModelG2& m = config().GetModel();
        // Each bit is one connection mode, with the same number that Mobile.Mode holds. Bit 1 is
        // left out, so mode 1 is not offered.
        m.internetModes = 2 | 4 | 8 | 16 | 32 | 64 | 128;
        m.modemLinkModes = 4 | 8 | 16 | 128;
        // Bit 1 is missing here on purpose for the address checks: it is the one that allows host
        // names, and the caster list test adds it.
        m.modemOptions = 0x200 | 0x100 | 0x20 | 8 | 0x10 | 4 | 2;
        m.option3 = 1;
        // 8 is the modem link. The Internet link is 1024 and keeps its mode in Internet.Mode
        // instead of Mobile.Mode.
        active().Correction.Mode = 8;
        active().Mobile.Model = 2;
        // With the list emptied, the chooser's rows are exactly the casters a test adds, in that
        // order.
        app().GetG2()->GetCorrectionServers()->RemoveAll();
    }
    // The surfaces go before the font caches are released, and both go before the base class takes
    // down the application.
    ~ModemPage() override
    {
        surfaces.reset();
        kv::draw::release_font_caches();
    }
    CGPSConfig& config() { return *app().GetG2()->GetConfig(); }
    structProfileG2& active() { return config().GetActiveProfile(); }
    kv::ui::test::Session& session() { return run.session; }
    static Page& Of(WindowDriver& d) { return *dynamic_cast<Page*>(d.wnd()); }
    void Edit(WindowDriver& d, Page::Item item, const CString& text)
    {
        // A failed ASSERT leaves only this helper, not the test that called it, but it keeps a
        // null item from reaching the tree driver.
        ASSERT_NE(Of(d).GetItem(item), nullptr) << item;
        kt::edit_item(session(), Of(d).GetTree(), Of(d).GetItem(item), text);
    }
    void Choose(WindowDriver& d, Page::Item item, const CString& text)
    {
        ASSERT_NE(Of(d).GetItem(item), nullptr) << item;
        kt::choose_item(session(), Of(d).GetTree(), Of(d).GetItem(item), text);
    }
    // False both for an item that is hidden and for one that is not in the tree at all. Tests that
    // need the difference compare GetItem with nullptr.
    static bool Shown(WindowDriver& d, Page::Item item)
    {
        const COptionTreeItem* i = Of(d).GetItem(item);
        return i && !i->IsHidden();
    }
    void Look(WindowDriver& d, const std::string& name)
    {
        // Pending messages are handled first, so the picture shows the page after its last change.
        session().pump();
        const kv::draw::OwnedImage picture = surfaces->capture(d.hwnd());
        ASSERT_FALSE(picture.view().empty());
        EXPECT_TRUE(kvtest::matches_reference(picture.view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/" + name + ".png"));
    }
    // Opens a fresh page and blocks until it is closed, so its handler must be registered
    // beforehand. The page's closing button is IDCANCEL, yet a page that accepts its values
    // returns IDOK.
    int Run()
    {
        Page page(&config());
        return static_cast<int>(page.DoModal());
    }
    // Every caster gets the same login. The password must not be empty, because a test checks that
    // one is shown as stars.
    void AddCaster(const wchar_t* name, const wchar_t* address, unsigned short port)
    {
        G2CorrectionServer s;
        s.type = G2CorrectionServer::TypeNtrip;
        s.description = name;
        s.address = address;
        s.port = port;
        s.username = L"crew";
        s.password = L"pw";
        app().GetG2()->GetCorrectionServers()->AddCopy(s);
    }

    std::unique_ptr<kv::screen::WindowSurfaces> surfaces;
};

}  // namespace

TEST(ModemModes, PerLinkAndProfileMode)
{
    structModelG2 m {};
    m.internetModes = 2 | 4 | 8 | 16 | 32 | 64 | 128;
    m.modemLinkModes = 4 | 8 | 16 | 128;
    structProfileG2 p;
    struct Case {
        int link, mode;
        std::vector<int> values;
    };
    // The order counts too, as the first value is the fallback for a mode that is not offered.
    // Profile mode 16 puts 16 and 128 where profile mode 4 has 8 and 4. The values 32, 2 and 64
    // are left out for link 1024.
    const Case cases[] = {
        {8, 4, {8, 4, 32, 2, 64}},
        {8, 16, {16, 128, 32, 2, 64}},
        {1024, 4, {8, 4}},
        {1024, 16, {16, 128}},
    };
    for (const Case& c : cases) {
        p.Correction.Mode = c.link;
        p.Mode = c.mode;
        EXPECT_EQ(Values(Page::ConnectionModes(m, p)), c.values) << c.link << " " << c.mode;
    }
}

TEST_F(ModemPage, EntriesFollowTheConnectionModeAndPortsAreReadWhole)
{
    active().Mobile.Mode = 1;  // not offered: the first mode takes its place
    active().Mobile.ModelSubType = 9;
    session().on<Page>([&](WindowDriver& d) {
        EXPECT_EQ(Of(d).GetTitle(), CString(CLoadStr(15191)));
        // The fallback is written to the profile as the page opens, before anything is chosen: 1
        // becomes 8, the first mode for this link and profile mode.
        EXPECT_EQ(active().Mobile.Mode, 8);
        EXPECT_TRUE(Shown(d, Page::CasterGroup));
        EXPECT_TRUE(Shown(d, Page::NetworkKind)) << "this brand's network kinds";
        EXPECT_FALSE(Shown(d, Page::DialNumber));
        // Siemens MC45: access point, login and password.
        EXPECT_NE(Of(d).GetItem(Page::Apn), nullptr);
        Look(d, "gnss_modem_tree");

        // Choosing a mode changes the profile at once and swaps the rows that are shown, with no
        // need to close the page.
        Choose(d, Page::ConnectionMode, CString(CLoadStr(15200)));
        EXPECT_EQ(active().Mobile.Mode, 2);
        for (Page::Item item : {Page::DialNumber, Page::DialRetry, Page::Protocol, Page::Rate, Page::Element})
            EXPECT_TRUE(Shown(d, item)) << item;
        EXPECT_FALSE(Shown(d, Page::CasterGroup));
        Edit(d, Page::DialNumber, L"5551234");

        Choose(d, Page::ConnectionMode, CString(CLoadStr(15294)));
        EXPECT_TRUE(Shown(d, Page::PppAddress));
        Edit(d, Page::PppAddress, L"10.0.0.7");
        // Digits among other characters are no port: refused, not 123.
        Edit(d, Page::PppPort, L"1 2a3");
        int told = 0;
        session().on<CPrompt>([&](WindowDriver& m) {
            ++told;
            m.click(IDCANCEL);
        });
        // Closing runs the checks. The bad port brings up one message and leaves the page open, so
        // the entry can be corrected and the page closed again.
        d.click(IDCANCEL);
        EXPECT_EQ(told, 1);
        EXPECT_TRUE(d.exists());
        Edit(d, Page::PppPort, L"123");
        d.click(IDCANCEL);
    });
    EXPECT_EQ(Run(), IDOK);
    EXPECT_EQ(active().Mobile.Mode, 32);
    // The number was typed in mode 2 and its row is out of use in mode 32, but it is kept all the
    // same.
    EXPECT_STREQ(active().Mobile.DialNumber, "5551234");
    EXPECT_STREQ(active().PPP.IPAddress, "10.0.0.7");
    EXPECT_EQ(active().PPP.Port, 123);
}

// A port is its whole text: one beyond sixteen bits, with a comma, a letter
// or a point is refused, stays in its row as typed, and the port in force is
// kept; an empty one is none.
TEST_F(ModemPage, PortBeyondSixteenBitsIsRefusedAndAnEmptyOneIsNone)
{
    active().Mobile.Mode = 32;
    // A known port to start from, so a refused entry that slipped through would show as a changed
    // value.
    active().PPP.Port = 2101;
    // A valid address keeps the address check quiet, so that the prompts seen here are about the
    // port alone.
    SetChars(active().PPP.IPAddress, "10.0.0.7");
    session().on<Page>([&](WindowDriver& d) {
        // Each text would give a number to a careless reader: 70000 cut to sixteen bits is 4464,
        // 2e3 read as a decimal number is 2000, and 12abc read up to the first letter is 12.
        for (const wchar_t* typed : {L"70000", L"2101,5", L"21O1", L"2101.5", L"-2101", L"2e3", L"12abc"}) {
            SCOPED_TRACE(CString(typed).ToUtf8());
            Edit(d, Page::PppPort, typed);
            CString shown;
            session().on<CPrompt>([&](WindowDriver& m) {
                shown = m.text(2626);
                m.click(IDCANCEL);
            });
            d.click(IDCANCEL);
            EXPECT_EQ(shown, CString(L"The port must be a number from 1 to 65535."));
            EXPECT_TRUE(d.exists());
            EXPECT_EQ(active().PPP.Port, 2101);
            // The row keeps the typed text and the focus, so the user can correct it in place.
            EXPECT_EQ(Of(d).GetItem(Page::PppPort)->GetDisplayText(), CString(typed));
            EXPECT_EQ(Of(d).GetTree().GetFocusedItem(), Of(d).GetItem(Page::PppPort));
        }
        // The backspace leaves the row empty. That closes without a message, and no port is stored
        // as 0.
        Edit(d, Page::PppPort, L"\b");
        d.click(IDCANCEL);
    });
    EXPECT_EQ(Run(), IDOK);
    EXPECT_EQ(active().PPP.Port, 0);
}

TEST_F(ModemPage, ChecksAskBeforeKeepingABadAddressOrBaseId)
{
    struct Case {
        int mode;
        Page::Item item;
        const wchar_t* typed;
        bool problem;
    };
    // A base id has to begin with a number, so 1abc passes, unlike in a port, while abc and an
    // empty id are questioned. The address must be numeric because the fixture's model does not
    // allow host names.
    const Case cases[] = {
        {64, Page::BrandBaseId, L"1abc", false}, {64, Page::BrandBaseId, L"abc", true},
        {64, Page::BrandBaseId, L"\b", true},      {32, Page::PppAddress, L"host.example", true},
        {32, Page::PppAddress, L"192.168.1.2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.typed).ToUtf8());
        // The mode decides which rows exist, so it has to match the item that is edited below.
        active().Mobile.Mode = c.mode;
        int asked = 0;
        session().on<Page>([&](WindowDriver& d) {
            Edit(d, c.item, c.typed);
            if (c.problem) {
                // "Yes" keeps the page open at the entry.
                session().on<CPrompt>([&](WindowDriver& m) {
                    ++asked;
                    m.click(IDOK);
                });
                d.click(IDCANCEL);
                EXPECT_TRUE(d.exists());
                EXPECT_EQ(Of(d).GetTree().GetFocusedItem(), Of(d).GetItem(c.item));
                // The other answer accepts the values.
                session().on<CPrompt>([&](WindowDriver& m) {
                    ++asked;
                    m.click(IDCANCEL);
                });
            }
            // For a good value this is the first attempt to close. For a bad one it is the second,
            // and the page asks again although nothing was changed, which makes two questions.
            d.click(IDCANCEL);
        });
        EXPECT_EQ(Run(), IDOK);
        EXPECT_EQ(asked, c.problem ? 2 : 0);
    }
}

TEST_F(ModemPage, ReferenceProfileHasNoDialNumber)
{
    active().Mode = 16;
    active().Mobile.Mode = 2;
    session().on<Page>([&](WindowDriver& d) {
        // The row is missing from the tree, not just hidden, while the retry row of the same
        // connection mode is still there.
        EXPECT_EQ(Of(d).GetItem(Page::DialNumber), nullptr);
        EXPECT_TRUE(Shown(d, Page::DialRetry));
        d.click(IDCANCEL);
    });
    EXPECT_EQ(Run(), IDOK);
}

TEST_F(ModemPage, ModemTypeChangeRebuildsAndKeepsWhatWasTyped)
{
    active().Model = 0x00100001;
    active().Mobile.Mode = 8;
    active().Mobile.ModelSubType = 13;  // MultiTech Bell: login only
    session().on<Page>([&](WindowDriver& d) {
        EXPECT_EQ(Of(d).GetItem(Page::Apn), nullptr);
        Edit(d, Page::Login, L"crew4");
        Choose(d, Page::ModemType, L"Nokia");
        // The tree is rebuilt on the change of modem type, so the items are fetched anew after the
        // messages have been handled and no earlier item pointer is used.
        session().pump();
        EXPECT_EQ(active().Mobile.ModelSubType, 52);
        ASSERT_NE(Of(d).GetItem(Page::Apn), nullptr);
        // The login was typed but not yet saved by closing the page, so it has to be carried over
        // into the new tree.
        EXPECT_EQ(Of(d).GetItem(Page::Login)->GetDisplayText(), CString(L"crew4"));
        d.click(IDCANCEL);
    });
    EXPECT_EQ(Run(), IDOK);
    EXPECT_STREQ(active().GSM.Username, "crew4");
}

TEST_F(ModemPage, CasterChosenFromTheListKeepsTheMountPointOnlyWhenItIsTheSameCaster)
{
    AddCaster(L"Same", L"caster.example.net", 2101);
    AddCaster(L"Other", L"other.example.net", 2101);
    SetChars(active().NTRIP.IPAddress, "caster.example.net");
    active().NTRIP.Port = 2101;
    active().Mobile.Mode = 8;
    config().GetModel().modemOptions |= 1;  // host names allowed
    // The passes build on each other. Row 1 is the caster already in force, so MP1 stays. Row 2 is
    // then a change from that caster, and the mount point is cleared because it belonged to the
    // old one.
    for (int row : {1, 2}) {
        SetChars(active().NTRIP.CasterMountpoint, "MP1");
        session().on<Page>([&](WindowDriver& d) {
            // A child explains where its values are changed.
            CString hint;
            session().on<CPrompt>([&](WindowDriver& m) {
                hint = m.text(2626);
                m.click(IDCANCEL);
            });
            kt::click_item(session(), Of(d).GetTree(), Of(d).GetItem(Page::CasterAddress));
            EXPECT_FALSE(hint.IsEmpty());
            session().on<CGPSDlgCorrectionServers>([&](WindowDriver& list) {
                auto& chooser = *dynamic_cast<CGPSDlgCorrectionServers*>(list.wnd());
                kt::click_cell(session(), chooser.GetGrid(), row, 0);
                list.click(IDOK);
            });
            // Clicking the group row opens the chooser, whereas clicking the address row above
            // only brought up a hint.
            kt::click_item(session(), Of(d).GetTree(), Of(d).GetItem(Page::CasterGroup));
            session().pump();
            EXPECT_EQ(Of(d).GetItem(Page::CasterAddress)->GetDisplayText(),
                      CString(row == 1 ? L"caster.example.net" : L"other.example.net"));
            // That there is a password is shown, never the password.
            EXPECT_EQ(Of(d).GetItem(Page::CasterPassword)->GetDisplayText(), CString(L"********"));
            d.click(IDCANCEL);
        });
        EXPECT_EQ(Run(), IDOK);
        EXPECT_STREQ(active().NTRIP.CasterMountpoint, row == 1 ? "MP1" : "");
    }
    EXPECT_STREQ(active().NTRIP.IPAddress, "other.example.net");
    // The login comes from the chosen list entry, as the test sets none in the profile.
    EXPECT_STREQ(active().NTRIP.Username, "crew");
}

TEST_F(ModemPage, InternetLinkNeverShowsTheNetworkKinds)
{
    active().Correction.Mode = 1024;
    for (int mode : {8, 4}) {
        active().Internet.Mode = mode;
        session().on<Page>([&](WindowDriver& d) {
            // The same model does show this row on the modem link in mode 8, so it is the link
            // that hides it.
            EXPECT_FALSE(Shown(d, Page::NetworkKind));
            EXPECT_EQ(Of(d).GetItem(Page::ModemGroup), nullptr);
            EXPECT_EQ(Shown(d, Page::NetworkSettings), mode == 4);
            d.click(IDCANCEL);
        });
        EXPECT_EQ(Run(), IDOK);
    }
}

TEST_F(ModemPage, TextEntriesStopAtTheirFieldsWidth)
{
    active().Model = 0x00100001;
    // All three rows have to be there at once: mode 2 brings the dial number, and modem type 9 the
    // access point and the login.
    active().Mobile.Mode = 2;
    active().Mobile.ModelSubType = 9;
    const CString longText(L"abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    session().on<Page>([&](WindowDriver& d) {
        Edit(d, Page::Login, longText);
        Edit(d, Page::Apn, longText);
        Edit(d, Page::DialNumber, longText);
        d.click(IDCANCEL);
    });
    EXPECT_EQ(Run(), IDOK);
    // The text has 62 characters, more than any of the three fields takes. Login and dial number
    // keep the first 31 and the access point the first 49, and the rest is dropped without a
    // message.
    EXPECT_EQ(std::string(active().GSM.Username), std::string(longText.Left(31).ToUtf8()));
    EXPECT_EQ(std::string(active().GSM.APN), std::string(longText.Left(49).ToUtf8()));
    EXPECT_EQ(std::string(active().Mobile.DialNumber), std::string(longText.Left(31).ToUtf8()));
}
