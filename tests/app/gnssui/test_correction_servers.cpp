/*
 * Runs the correction server dialog as a user would and checks the grid, the server it returns,
 * the stored list and the settings file. Each test first registers a handler for the dialog, then
 * calls SelectServer, which shows the dialog modally and lets that handler drive it. The dialog
 * has two modes, the list and the edit form, which share the OK and Cancel buttons: in the form
 * they end the edit, in the list they end the dialog. This is why many handlers click a button
 * twice. Servers live in the application's list, which the fixture empties before each test.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "../../support/PictureReference.h"
#include "../core/StartedApp.h"
#include "app/gnss/G2.h"
#include "app/gnssui/GPSDlgCorrectionServers.h"
#include "app/mainframe/Prompt.h"
#include "draw/Canvas.h"
#include "kits/KitsDriver.h"
#include "screen/WindowSurfaces.h"

using kv::ui::test::WindowDriver;
namespace kt = kv::kits::test;

namespace {

using Dlg = CGPSDlgCorrectionServers;

struct ServerList : kvtest::StartedAppTest {
    ServerList() : surfaces(std::make_unique<kv::screen::WindowSurfaces>()) { servers().RemoveAll(); }
    ~ServerList() override
    {
        surfaces.reset();
        kv::draw::release_font_caches();
    }
    G2CorrectionServerList& servers() { return *app().GetG2()->GetCorrectionServers(); }
    kv::ui::test::Session& session() { return run.session; }
    // Reads the whole settings file at the time of the call, so it must be called after the dialog
    // has saved.
    std::string SettingsFile() const
    {
        std::ifstream in(folder.programs / "Settings.xml", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Adds a server directly to the application's list, past the dialog's checks; port 0, for
    // instance, goes in here. The returned pointer is the list's own entry, not the local s.
    G2CorrectionServer* Add(int type, const wchar_t* name, const wchar_t* address, unsigned short port, int gga = 0)
    {
        G2CorrectionServer s;
        s.type = type;
        s.description = name;
        s.address = address;
        s.port = port;
        s.username = L"surveyor";
        s.password = L"secret";
        s.gga = gga;
        return servers().AddCopy(s);
    }
    void Look(WindowDriver& d, const std::string& name)
    {
        session().pump();
        const kv::draw::OwnedImage picture = surfaces->capture(d.hwnd());
        ASSERT_FALSE(picture.view().empty()) << name;
        EXPECT_TRUE(kvtest::matches_reference(picture.view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/" + name + ".png"));
    }
    // The cast gives null for a window of another class, and dereferencing that is undefined, so
    // use it only inside a handler registered for Dlg.
    static Dlg& Of(WindowDriver& d) { return *dynamic_cast<Dlg*>(d.wnd()); }
    // Types into one item of the edit form.
    void Form(WindowDriver& d, int item, const CString& text)
    {
        Dlg& dlg = Of(d);
        // An item missing from the current form ends only this helper; the test goes on with the
        // value untyped.
        ASSERT_NE(dlg.GetFormItem(item), nullptr) << item;
        kt::edit_item(session(), dlg.GetTree(), dlg.GetFormItem(item), text);
    }

    std::unique_ptr<kv::screen::WindowSurfaces> surfaces;
};

// Item numbers for GetFormItem. They are used for both server types, although the form of a type 1
// server has no kGga item.
enum { kDescription, kAddress, kPort, kGga, kUser, kPassword };

}  // namespace

TEST_F(ServerList, AddedServerIsListedSelectedAndReturned)
{
    session().on<Dlg>([&](WindowDriver& d) {
        Dlg& dlg = Of(d);
        // The grid counts its header as a row, so 1 means an empty list and the first server is
        // row 1.
        EXPECT_EQ(dlg.GetGrid().GetRowCount(), 1);
        EXPECT_EQ(dlg.GetGrid().GetColumnCount(), 6);
        // With nothing selected there is nothing to return, edit or delete, so only adding is
        // possible.
        EXPECT_FALSE(d.is_enabled(IDOK));
        EXPECT_FALSE(d.is_enabled(Dlg::IDC_EDIT));
        EXPECT_FALSE(d.is_enabled(Dlg::IDC_DELETE));
        d.click(Dlg::IDC_ADD);
        EXPECT_EQ(dlg.GetMode(), Dlg::Adding);
        Form(d, kDescription, L"County RTK");
        Form(d, kAddress, L"rtk.example.net");
        Form(d, kPort, L"2101");
        // Toggled once from its initial off state; it shows as Yes in the grid and comes back as
        // gga 1.
        kt::toggle_item(session(), dlg.GetTree(), dlg.GetFormItem(kGga));
        Form(d, kUser, L"crew4");
        Form(d, kPassword, L"pw");
        Look(d, "gnss_servers_form");
        // The first OK stores the server and goes back to the list with it selected; the second
        // one below returns it.
        d.click(IDOK);
        EXPECT_EQ(dlg.GetMode(), Dlg::List);
        ASSERT_EQ(dlg.GetGrid().GetRowCount(), 2);
        EXPECT_EQ(dlg.GetGrid().GetItemText(1, 0), CString(L"County RTK"));
        EXPECT_EQ(dlg.GetGrid().GetItemText(1, 2), CString(L"2101"));
        EXPECT_EQ(dlg.GetGrid().GetItemText(1, 3), CString(L"Yes"));
        // The password is kept as typed and shown masked.
        EXPECT_EQ(dlg.GetGrid().GetItemText(1, 5), CString(L"**"));
        EXPECT_NE(dlg.GetCurrent(), nullptr);
        EXPECT_TRUE(d.is_enabled(IDOK));
        d.click(IDOK);
    });
    Dlg dlg;
    // The handler above runs inside this call, which returns once the dialog has closed.
    G2CorrectionServer* chosen = dlg.SelectServer(G2CorrectionServer::TypeNetwork);
    ASSERT_NE(chosen, nullptr);
    ASSERT_EQ(servers().CountOfType(2), 1);
    // The result is the entry in the application's list itself, not a copy, so it stays good only
    // as long as that entry does.
    EXPECT_EQ(chosen, servers().GetOfType(0, 2));
    EXPECT_EQ(chosen->address, CString(L"rtk.example.net"));
    EXPECT_EQ(chosen->port, 2101);
    EXPECT_EQ(chosen->gga, 1);
    EXPECT_EQ(chosen->username, CString(L"crew4"));
    EXPECT_EQ(chosen->password, CString(L"pw"));
    EXPECT_NE(SettingsFile().find("County RTK"), std::string::npos);
}

TEST_F(ServerList, PortsOutsideTheirRangeAreRefusedNotWrapped)
{
    // Cut to 16 bits, 70000 would become 4464 and 65536 would become 0. The refusal therefore has
    // to come from the full number, before it is stored as a port. Zero and an empty field are
    // refused as well.
    for (const wchar_t* port : {L"70000", L"65536", L"0", L""}) {
        SCOPED_TRACE(CString(port).ToUtf8());
        session().on<Dlg>([&](WindowDriver& d) {
            Dlg& dlg = Of(d);
            d.click(Dlg::IDC_ADD);
            Form(d, kDescription, L"Caster");
            Form(d, kPort, port);
            session().on<CPrompt>([](WindowDriver& m) { m.click(IDCANCEL); });
            d.click(IDOK);
            // No handler left waiting proves that the message did appear and was answered.
            EXPECT_EQ(session().pending_handlers(), 0u) << "no message";
            EXPECT_EQ(dlg.GetMode(), Dlg::Adding);
            // Cancel drops the unsaved server; Cancel in the list returns none.
            d.click(IDCANCEL);
            EXPECT_EQ(dlg.GetMode(), Dlg::List);
            EXPECT_EQ(dlg.GetGrid().GetRowCount(), 1);
            d.click(IDCANCEL);
        });
        Dlg dlg;
        EXPECT_EQ(dlg.SelectServer(G2CorrectionServer::TypeNtrip), nullptr);
        // The refused server must not have reached the list, even though the form had been filled
        // in.
        EXPECT_EQ(servers().GetCount(), 0);
    }
    // The top of the range is a port.
    session().on<Dlg>([&](WindowDriver& d) {
        d.click(Dlg::IDC_ADD);
        // Only the port is typed, so this also shows that a server without a description is
        // accepted.
        Form(d, kPort, L"65535");
        d.click(IDOK);
        d.click(IDOK);
    });
    Dlg dlg;
    G2CorrectionServer* chosen = dlg.SelectServer(G2CorrectionServer::TypeNtrip);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->port, 65535);
}

// A user name or password goes to the profile's 8-bit fields of 31
// characters and from there to the caster in UTF-8: what those fields keep
// as typed is taken (the euro sign and umlauts among them), what they cannot
// is refused with a word, never cut or changed.
TEST_F(ServerList, CredentialsTheProfileCannotKeepAsTypedAreRefused)
{
    // The first case has colons in its password and is taken, while the last has one in the user
    // name and is refused: splitting at the first colon keeps a password whole but would cut such
    // a name.
    const struct {
        const wchar_t* user;
        const wchar_t* password;
        bool taken;
    } cases[] = {
        {L"crew4", L"p:\u00e4\u20acss:1", true},
        {L"crew4", L"\u0394elta", false},  // no Windows-1252 byte for the Greek capital
        {L"\u0142ukasz", L"pw", false},
        {L"crew4", L"1234567890123456789012345678901", true},  // 31: the field's width
        {L"crew4", L"12345678901234567890123456789012", false},
        // Basic authentication splits name from password at the colon.
        {L"crew:4", L"pw", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.password).ToUtf8());
        // Each case starts from an empty list, so a server taken in the previous round cannot be
        // mistaken for this one.
        servers().RemoveAll();
        bool told = false;
        session().on<Dlg>([&](WindowDriver& d) {
            Dlg& dlg = Of(d);
            d.click(Dlg::IDC_ADD);
            Form(d, kDescription, L"Caster");
            Form(d, kPort, L"2101");
            Form(d, kUser, c.user);
            Form(d, kPassword, c.password);
            // A handler is registered only where a refusal is expected; told then shows whether
            // the message really came.
            if (!c.taken)
                session().on<CPrompt>([&](WindowDriver& m) {
                    told = true;
                    m.click(IDCANCEL);
                });
            d.click(IDOK);
            EXPECT_EQ(session().pending_handlers(), 0u);
            EXPECT_EQ(dlg.GetMode(), c.taken ? Dlg::List : Dlg::Adding);
            // After a refusal the form is still open, so it takes one Cancel to leave the form and
            // another to leave the list. A taken entry is already back in the list and needs only
            // OK.
            if (!c.taken)
                d.click(IDCANCEL);
            d.click(c.taken ? IDOK : IDCANCEL);
        });
        Dlg dlg;
        G2CorrectionServer* chosen = dlg.SelectServer(G2CorrectionServer::TypeNtrip);
        EXPECT_EQ(told, !c.taken);
        // Asserted rather than expected, so a wrong outcome ends the test before the password is
        // compared.
        ASSERT_EQ(chosen != nullptr, c.taken);
        if (chosen)
            EXPECT_EQ(chosen->password, CString(c.password));
    }
}

TEST_F(ServerList, ShowsOneTypeEditsAndDeletesAndCancelStillSaves)
{
    // Two servers of type 1 with one of type 2 between them: the type 1 list must skip the middle
    // one and still edit and delete the right entries by grid row.
    Add(1, L"State CORS", L"cors.example.org", 2101);
    Add(2, L"Site base", L"192.168.1.20", 0, 1);
    G2CorrectionServer* second = Add(1, L"Backup caster", L"backup.example.org", 2102);
    session().on<Dlg>([&](WindowDriver& d) {
        Dlg& dlg = Of(d);
        CGridCtrl& grid = dlg.GetGrid();
        ASSERT_EQ(grid.GetRowCount(), 3);
        // One column fewer than the network list in the first test, which has a GGA column.
        EXPECT_EQ(grid.GetColumnCount(), 5);
        EXPECT_EQ(grid.GetItemText(1, 0), CString(L"State CORS"));
        EXPECT_EQ(grid.GetItemText(2, 0), CString(L"Backup caster"));
        EXPECT_EQ(dlg.GetFormItem(kGga), nullptr);
        Look(d, "gnss_servers_list");

        // Edited and dropped.
        kt::click_cell(session(), grid, 2, 0);
        // Row 2 of the grid is the third server added, so rows must be mapped to entries of the
        // shown type and not to positions in the whole list.
        EXPECT_EQ(dlg.GetCurrent(), second);
        d.click(Dlg::IDC_EDIT);
        EXPECT_EQ(dlg.GetFormItem(kGga), nullptr);
        Form(d, kAddress, L"changed.example.org");
        d.click(IDCANCEL);
        // The form's changes reach the entry only with OK; after Cancel the stored address is
        // still the old one.
        EXPECT_EQ(second->address, CString(L"backup.example.org"));
        // Edited and kept.
        d.click(Dlg::IDC_EDIT);
        Form(d, kDescription, L"Backup");
        d.click(IDOK);
        EXPECT_EQ(grid.GetItemText(2, 0), CString(L"Backup"));

        // Deleted after the question.
        kt::click_cell(session(), grid, 1, 0);
        // The question opens during the click on Delete, so its answer has to be prepared first.
        session().on<CPrompt>([](WindowDriver& m) { m.click(IDOK); });
        d.click(Dlg::IDC_DELETE);
        EXPECT_EQ(grid.GetRowCount(), 2);
        // Deleting clears the selection instead of moving it to a neighbour, which also disables
        // OK.
        EXPECT_EQ(dlg.GetCurrent(), nullptr);
        EXPECT_FALSE(d.is_enabled(IDOK));
        d.click(IDCANCEL);
    });
    Dlg dlg;
    // Cancel returns no server, but the edit and the deletion made before it stay in the list and
    // in the settings file.
    EXPECT_EQ(dlg.SelectServer(G2CorrectionServer::TypeNtrip), nullptr);
    EXPECT_EQ(servers().CountOfType(1), 1);
    EXPECT_EQ(servers().CountOfType(2), 1);
    const std::string file = SettingsFile();
    EXPECT_EQ(file.find("State CORS"), std::string::npos);
    EXPECT_NE(file.find("Backup"), std::string::npos);

    // A double tap picks a row.
    session().on<Dlg>([&](WindowDriver& d) { kt::double_click_cell(session(), Of(d).GetGrid(), 1, 0); });
    // The handler above clicks no OK: the double click alone must close the dialog with that row
    // chosen.
    Dlg pick;
    G2CorrectionServer* chosen = pick.SelectServer(G2CorrectionServer::TypeNetwork);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->description, CString(L"Site base"));
}
