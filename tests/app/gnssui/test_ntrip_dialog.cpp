// The mount-point dialog against a source table served by a caster on
// 127.0.0.1: the list and its spelled-out columns, the pre-selection, the
// confirmation step, the position check, and tables that are cut short,
// malformed or padded with garbage.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../support/PictureReference.h"
#include "../core/StartedApp.h"
#include "../gnss/DemoDriverHost.h"
#include "../gnss/ScriptedCaster.h"
#include "app/gnss/G2.h"
#include "app/gnssui/GPSDlgNTRIP.h"
#include "app/mainframe/Prompt.h"
#include "draw/Canvas.h"
#include "kits/KitsDriver.h"
#include "screen/WindowSurfaces.h"

using kv::ui::test::WindowDriver;
using kvtest::ScriptedCaster;
namespace kt = kv::kits::test;

namespace {

using Dlg = CGPSDlgNTRIP;

// A receiver that fetches the source table from the scripted caster and
// remembers what it was asked to connect to.
class CasterDriver : public G2Base {
public:
    // The driver gets the application's configuration, so it works with the same profile as the
    // dialog under test.
    explicit CasterDriver(CGPSConfig* config) : G2Base(config) {}
    int AcceptsCorrectionMode() override { return accepts; }
    int ForwardsCorrectionsAsReceived() const override { return forwards; }
    // Notes the argument, then really fetches the table over the loopback connection into the
    // driver's own source table, which the dialog lists. The result of the fetch is passed on, so
    // a bad table reaches the dialog as a failed request.
    int RequestSourcetable(int argument) override
    {
        arguments.push_back(argument);
        return GetInternet().GetSourcetable("127.0.0.1", port, GetSourcetable());
    }
    // Makes no connection, only a note of what was asked, and reports success. An empty list of
    // connects therefore proves that the dialog applied nothing.
    int ConnectModemToCaster(const char* mountpoint, int format, int upload) override
    {
        // A std::string must not be built from a null pointer, so a missing mount point is noted
        // as an empty name.
        connects.push_back({mountpoint ? mountpoint : "", format, upload});
        return 1;
    }
    struct Connect {
        std::string mountpoint;
        int format, upload;
    };
    unsigned short port = 0;
    int accepts = 0;
    // Set to 1 by the test of a receiver that takes the stream unchanged. With 0, a format has to
    // be one the model lists.
    int forwards = 0;
    std::vector<int> arguments;
    std::vector<Connect> connects;
};

// Four mount points after a caster record that is not listed. KIEL0 comes twice with different
// authentication, so the two can be told apart. ZERO carries codes outside the known ones and a
// position of exactly 0, to show what the list does with them.
const std::string kTable =
    "SOURCETABLE 200 OK\r\nContent-Type: text/plain\r\n\r\n"
    "CAS;caster.example.net;2101;Example;Op;0;DEU;50.0;8.0;0.0.0.0;0;none\r\n"
    "STR;KIEL0;Kiel;RTCM 3.2;1004(1);2;GPS+GLO;EUREF;DEU;54.33;10.14;0;0;sNTRIP;none;B;N;9600;\r\n"
    "STR;SYD1;Sydney;CMR+;;1;GPS;NET;AUS;-33.5;151.2;1;1;gen;none;D;Y;4800;rural\r\n"
    "STR;ZERO;Nowhere;RTCM 2.3;;3;GPS;NET;XXX;0;0;2;2;gen;none;X;Q;1;\r\n"
    "STR;KIEL0;Kiel again;RTCM 3.2;1004(1);2;GPS;EUREF;DEU;54.33;10.14;0;0;sNTRIP;none;N;N;9600;\r\n"
    "ENDSOURCETABLE\r\n";

// Fixture for the dialog tests. A test starts its caster, passes the port to Connect, registers
// the handlers and then runs the dialog, which asks the adopted driver for the table.
struct NtripDialog : kvtest::StartedAppTest {
    NtripDialog() : surfaces(std::make_unique<kv::screen::WindowSurfaces>())
    {
        config().ResetActiveProfile();
        active().Model = 0x00100040;
        config().AddProfile(L"Rover", 4);
        config().ValidateProfile();
        // Each bit is a format the receiver can be set to: 1 is shown as RTCM 2 and 2 as RTCM 3.
        // Tests narrow this before the dialog opens.
        config().GetModel().formats = 1 | 2 | 4;
        active().Correction.Message = 2;
        // The mount point remembered from earlier is what the list preselects. It also serves to
        // show that a cancelled or refused dialog stores nothing.
        SetChars(active().NTRIP.CasterMountpoint, "KIEL0");
    }
    ~NtripDialog() override
    {
        // The adopted driver holds a pointer to the host member, so it is disconnected here while
        // that member still exists. Members are destroyed only after this body has run.
        app().GetG2()->Disconnect(0);
        surfaces.reset();
        kv::draw::release_font_caches();
    }
    CGPSConfig& config() { return *app().GetG2()->GetConfig(); }
    structProfileG2& active() { return config().GetActiveProfile(); }
    kv::ui::test::Session& session() { return run.session; }
    CasterDriver& Connect(unsigned short port)
    {
        auto driver = std::make_unique<CasterDriver>(&config());
        // The reference is taken before ownership moves to the application in AdoptDriver. It is
        // good only as long as that driver stays adopted.
        CasterDriver& fake = *driver;
        // Host and port are set before the driver is handed over, so it is ready when the dialog
        // asks for the table.
        fake.SetHost(&host);
        fake.port = port;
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
    // Counts the header as row 0, so the first mount point is 1, and gives -1 when nothing is
    // selected.
    static int SelectedRow(Dlg& dlg)
    {
        const CCellRange range = dlg.GetGrid().GetSelectedCellRange();
        return range.IsValid() ? range.GetMinRow() : -1;
    }

    std::unique_ptr<kv::screen::WindowSurfaces> surfaces;
    kvtest::DemoDriverHost host{folder.programs};
};

}  // namespace

TEST_F(NtripDialog, ListSpellsTheColumnsAndPreselectsTheLaterDuplicate)
{
    // One connection is scripted: read the request, then send the table. The caster comes first
    // because Connect needs its port.
    ScriptedCaster caster({{ScriptedCaster::Read(), ScriptedCaster::Send(kTable)}});
    CasterDriver& driver = Connect(caster.Port());
    session().on<Dlg>([&](WindowDriver& d) {
        Dlg& dlg = Of(d);
        CGridCtrl& grid = dlg.GetGrid();
        EXPECT_EQ(dlg.GetTitle(), CString(L"NTRIP Mount Points"));
        // The header and the four STR records. The CAS record must not take up a row.
        ASSERT_EQ(grid.GetRowCount(), 5);
        ASSERT_EQ(grid.GetColumnCount(), 18);
        EXPECT_EQ(grid.GetItemText(0, 0), CString(L"Mount Point"));
        EXPECT_EQ(grid.GetItemText(0, 17), CString(L"Misc"));
        struct Cell {
            int row, col;
            const wchar_t* text;
        };
        // The position is turned into degrees, minutes and seconds: 54.33 has .33 * 60 = 19.8
        // minutes, and .8 * 60 = 48 seconds, while -33.5 becomes S 33 with 30 minutes. Unknown
        // numbers leave the cell empty, but unknown letters such as X and Q are shown as they
        // came.
        const Cell cells[] = {
            {1, 4, L"RTK L1&L2"},        {2, 4, L"RTK L1"},   {3, 4, L""},  // carrier 3
            {1, 8, L"N 54\u00B019'48\""}, {2, 8, L"S 33\u00B030'00\""},
            {2, 9, L"E 151\u00B012'00\""}, {3, 8, L""},        {3, 9, L""},  // exactly 0
            {1, 10, L"No"},              {2, 10, L"Yes"},     {3, 10, L""},  // NMEA 2
            {1, 11, L"Single Base"},     {2, 11, L"Network"}, {3, 11, L""},
            {1, 14, L"Basic"},           {2, 14, L"Digest"},  {3, 14, L"X"}, {4, 14, L"None"},
            {1, 15, L"No"},              {2, 15, L"Yes"},     {3, 15, L"Q"},
            {2, 17, L"rural"},
        };
        for (const Cell& c : cells)
            EXPECT_EQ(grid.GetItemText(c.row, c.col), CString(c.text)) << c.row << "," << c.col;
        // KIEL0 is in rows 1 and 4, and the later one is selected.
        EXPECT_EQ(SelectedRow(dlg), 4);
        EXPECT_EQ(dlg.GetStep(), 0);
        EXPECT_FALSE(d.is_visible(Dlg::IDC_FORMAT));
        Look(d, "gnss_ntrip_list");
        // The words stay when the list is filled again.
        dlg.FillList();
        EXPECT_EQ(grid.GetItemText(1, 14), CString(L"Basic"));
        EXPECT_EQ(grid.GetItemText(2, 15), CString(L"Yes"));
        d.click(IDCANCEL);
    });
    Dlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // The table was requested once, although the list was filled twice.
    EXPECT_EQ(driver.arguments, std::vector<int>{1});
    EXPECT_TRUE(driver.connects.empty());
    EXPECT_STREQ(active().NTRIP.CasterMountpoint, "KIEL0");
}

// Two mount points of one long name (123 characters) with other formats, and
// a long identifier: the format column still starts inside the list, so
// the two rows are told apart at a glance.
TEST_F(NtripDialog, TheFormatColumnStaysInSightBesideLongNames)
{
    const std::string longName(123, 'M');
    const std::string table = "SOURCETABLE 200 OK\r\nContent-Type: text/plain\r\n\r\n"
                              "STR;" + longName + ";" + std::string(60, 'I') +
                              ";RTCM 3.2;1004(1);2;GPS;NET;DEU;54.33;10.14;0;0;gen;none;N;N;9600;\r\n"
                              "STR;" + longName + ";" + std::string(60, 'I') +
                              ";CMR+;;2;GPS;NET;DEU;54.33;10.14;0;0;gen;none;N;N;9600;\r\n"
                              "ENDSOURCETABLE\r\n";
    ScriptedCaster caster({{ScriptedCaster::Read(), ScriptedCaster::Send(table)}});
    Connect(caster.Port());
    session().on<Dlg>([&](WindowDriver& d) {
        Dlg& dlg = Of(d);
        CGridCtrl& grid = dlg.GetGrid();
        session().pump();
        ASSERT_EQ(grid.GetRowCount(), 3);
        // The names are equal, so the format in column 2 is what tells the two rows apart.
        EXPECT_EQ(grid.GetItemText(1, 0), grid.GetItemText(2, 0));
        EXPECT_EQ(grid.GetItemText(1, 2), CString(L"RTCM 3.2"));
        EXPECT_EQ(grid.GetItemText(2, 2), CString(L"CMR+"));
        CRect list;
        grid.GetClientRect(&list);
        // The right edge of the format column is the sum of the first three widths. It must fit
        // into the client area without scrolling.
        const int formatEnds = grid.GetColumnWidth(0) + grid.GetColumnWidth(1) + grid.GetColumnWidth(2);
        EXPECT_LE(formatEnds, list.Width()) << "the format column ends outside the list";
        Look(d, "gnss_ntrip_long_names");
        d.click(IDCANCEL);
    });
    Dlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(NtripDialog, ConfirmedMountPointIsStoredAndConnected)
{
    ScriptedCaster caster({{ScriptedCaster::Read(), ScriptedCaster::Send(kTable)}});
    CasterDriver& driver = Connect(caster.Port());
    session().on<Dlg>([&](WindowDriver& d) {
        Dlg& dlg = Of(d);
        // The header row opens nothing.
        kt::double_click_cell(session(), dlg.GetGrid(), 0, 1);
        EXPECT_EQ(dlg.GetStep(), 0);
        // A double click goes straight to the confirmation step, which replaces the grid with the
        // settings.
        kt::double_click_cell(session(), dlg.GetGrid(), 2, 1);
        ASSERT_EQ(dlg.GetStep(), 1);
        ASSERT_NE(dlg.GetChosen(), nullptr);
        EXPECT_FALSE(d.is_visible(Dlg::IDC_GRID));
        EXPECT_TRUE(d.is_visible(Dlg::IDC_FORMAT));
        EXPECT_EQ(d.text(Dlg::IDC_CONFIRM), CString(L"Please confirm the settings for the selected mountpoint (SYD1)."));
        // The proposals come from the record of SYD1: its format CMR+ and its NMEA value 1, shown
        // as Yes.
        EXPECT_EQ(d.selected_text(Dlg::IDC_FORMAT), CString(L"CMR/CMR+"));
        EXPECT_EQ(d.selected_text(Dlg::IDC_NMEA), CString(L"Yes"));
        Look(d, "gnss_ntrip_confirm");
        // Both proposals are changed, so the checks below can tell the user's choice from what the
        // table said. Choosing No also avoids the need for a position, which this test does not
        // provide.
        d.choose(Dlg::IDC_NMEA, L"No");
        d.choose(Dlg::IDC_FORMAT, L"RTCM 3");
        d.click(IDOK);
    });
    Dlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(driver.connects.size(), 1u);
    EXPECT_EQ(driver.connects[0].mountpoint, "SYD1");
    // 2 is RTCM 3 as chosen in the confirmation step, and not the CMR+ of the record.
    EXPECT_EQ(driver.connects[0].format, 2);
    EXPECT_EQ(driver.connects[0].upload, 0);
    EXPECT_STREQ(active().NTRIP.CasterMountpoint, "SYD1");
    EXPECT_EQ(active().NTRIP.CasterFormat, 2);
    EXPECT_EQ(active().NTRIP.CasterNMEA, 0);
    EXPECT_EQ(active().Correction.Message, 2);
}

TEST_F(NtripDialog, PositionUploadWithoutAPositionStoresNothing)
{
    ScriptedCaster caster({{ScriptedCaster::Read(), ScriptedCaster::Send(kTable)}});
    CasterDriver& driver = Connect(caster.Port());
    session().on<Dlg>([&](WindowDriver& d) {
        Dlg& dlg = Of(d);
        // A click and OK reach the same step as a double click. Row 2 is SYD1, whose NMEA value 1
        // presets the position upload to Yes.
        kt::click_cell(session(), dlg.GetGrid(), 2, 0);
        d.click(IDOK);
        ASSERT_EQ(dlg.GetStep(), 1);
        // Registered before OK, as the message box opens inside that click. The second argument is
        // a word its text has to contain.
        session().on_message_box(IDOK, L"position");
        d.click(IDOK);
    });
    Dlg dlg;
    // The dialog ends with IDOK even though nothing was applied, so the result alone does not tell
    // whether a connection was made.
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(session().message_boxes().size(), 1u);
    EXPECT_TRUE(driver.connects.empty());
    EXPECT_STREQ(active().NTRIP.CasterMountpoint, "KIEL0");
}

// A receiver that sets itself up for a format and does not list the mount
// point's: the confirmation says why, and OK without a format says it again
// instead of doing nothing.
TEST_F(NtripDialog, FormatTheModelLacksMustBeChosenBeforeAnythingIsApplied)
{
    // 1 | 4 leaves out 2, the RTCM 3 that KIEL0 in row 1 would need.
    config().GetModel().formats = 1 | 4;
    ScriptedCaster caster({{ScriptedCaster::Read(), ScriptedCaster::Send(kTable)}});
    CasterDriver& driver = Connect(caster.Port());
    session().on<Dlg>([&](WindowDriver& d) {
        Dlg& dlg = Of(d);
        kt::click_cell(session(), dlg.GetGrid(), 1, 0);
        d.click(IDOK);
        ASSERT_EQ(dlg.GetStep(), 1);
        // No other format is put in as a substitute. The box stays empty until the user picks one.
        EXPECT_EQ(d.selected_text(Dlg::IDC_FORMAT), CString());
        EXPECT_NE(d.text(Dlg::IDC_CONFIRM).Find(L"does not take RTCM 3.2"), -1)
            << d.text(Dlg::IDC_CONFIRM).ToUtf8();
        Look(d, "gnss_ntrip_format_refused");
        CString told;
        session().on<CPrompt>([&](WindowDriver& m) {
            told = dynamic_cast<CPrompt*>(m.wnd())->GetMessage();
            m.click(IDCANCEL);
        });
        // OK without a format brings up the message and leaves the dialog on the confirmation
        // step, with nothing sent to the receiver.
        d.click(IDOK);
        EXPECT_NE(told.Find(L"RTCM 3.2"), -1) << told.ToUtf8();
        EXPECT_TRUE(d.exists());
        EXPECT_TRUE(driver.connects.empty());
        d.choose(Dlg::IDC_FORMAT, L"RTCM 2");
        d.click(IDOK);
    });
    Dlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(driver.connects.size(), 1u);
    EXPECT_EQ(driver.connects[0].mountpoint, "KIEL0");
    // The format sent is the user's RTCM 2, which is 1. No position is asked for, as the NMEA
    // value of KIEL0 is 0.
    EXPECT_EQ(driver.connects[0].format, 1);
}

// The format proposed follows the mount point's "RTCM 3.2": RTCM 3 where
// the receiver lists it, and none, not the list's only other entry, where it
// does not.
TEST_F(NtripDialog, TheProposedFormatFollowsTheSourceTable)
{
    // The first pass lists RTCM 2 and RTCM 3, the second RTCM 2 alone. The table is the same in
    // both, so the model's list is what changes the proposal.
    for (const auto& c : {std::pair{1u | 2u, L"RTCM 3"}, std::pair{1u, L""}}) {
        // Named copies: a lambda cannot capture a structured binding in every compiler.
        const unsigned formats = c.first;
        const wchar_t* const proposed = c.second;
        config().GetModel().formats = formats;
        // A new caster for each pass, since its script serves one connection.
        ScriptedCaster caster({{ScriptedCaster::Read(), ScriptedCaster::Send(kTable)}});
        Connect(caster.Port());
        session().on<Dlg>([&](WindowDriver& d) {
            Dlg& dlg = Of(d);
            kt::click_cell(session(), dlg.GetGrid(), 1, 0);
            d.click(IDOK);
            ASSERT_EQ(dlg.GetStep(), 1);
            EXPECT_EQ(d.selected_text(Dlg::IDC_FORMAT), CString(proposed)) << formats;
            // Without a proposal OK would be refused and the dialog would stay open, so a format
            // is picked to let the pass end.
            if (CString(proposed).IsEmpty())
                d.choose(Dlg::IDC_FORMAT, L"RTCM 2");
            d.click(IDOK);
        });
        Dlg dlg;
        EXPECT_EQ(dlg.DoModal(), IDOK);
    }
}

// A receiver that takes the caster's bytes as they come: a mount point's
// format its model does not list is offered as the source table names it,
// and used.
TEST_F(NtripDialog, AReceiverTakingTheStreamAsItComesIsOfferedTheMountPointsOwnFormat)
{
    // The same list as in the second pass of the test above, where nothing was proposed. The
    // difference here is that the driver forwards the stream.
    config().GetModel().formats = 1;
    ScriptedCaster caster({{ScriptedCaster::Read(), ScriptedCaster::Send(kTable)}});
    CasterDriver& driver = Connect(caster.Port());
    driver.forwards = 1;
    session().on<Dlg>([&](WindowDriver& d) {
        Dlg& dlg = Of(d);
        kt::click_cell(session(), dlg.GetGrid(), 1, 0);
        d.click(IDOK);
        ASSERT_EQ(dlg.GetStep(), 1);
        // The name is the table's own "RTCM 3.2", not the "RTCM 3" used for a format the model
        // lists.
        EXPECT_EQ(d.selected_text(Dlg::IDC_FORMAT), CString(L"RTCM 3.2"));
        d.choose(Dlg::IDC_NMEA, L"No");
        d.click(IDOK);
    });
    Dlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(driver.connects.size(), 1u);
    EXPECT_EQ(driver.connects[0].mountpoint, "KIEL0");
    // The format is still passed on as 2, although the model's list has only 1.
    EXPECT_EQ(driver.connects[0].format, 2);
    EXPECT_EQ(active().NTRIP.CasterFormat, 2);
}

TEST_F(NtripDialog, EmptyTableListsNothingAndOkDoesNothing)
{
    ScriptedCaster caster(
        {{ScriptedCaster::Read(), ScriptedCaster::Send("SOURCETABLE 200 OK\r\n\r\nENDSOURCETABLE\r\n")}});
    CasterDriver& driver = Connect(caster.Port());
    session().on<Dlg>([&](WindowDriver& d) {
        Dlg& dlg = Of(d);
        // Only the header. The table is empty but complete, so the dialog opens, unlike with one
        // that is cut short.
        EXPECT_EQ(dlg.GetGrid().GetRowCount(), 1);
        EXPECT_EQ(SelectedRow(dlg), -1);
        // With no row selected, OK neither moves on to the confirmation nor closes the dialog.
        d.click(IDOK);
        EXPECT_EQ(dlg.GetStep(), 0);
        EXPECT_TRUE(d.exists());
        d.click(IDCANCEL);
    });
    Dlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(driver.connects.empty());
}

TEST_F(NtripDialog, HostileSourcetables)
{
    // A complete record, so that a case fails or passes because of what surrounds it or where it
    // is cut.
    const std::string good = "STR;GOOD;Id;RTCM 3.2;1004;2;GPS;NET;AUS;-33.5;151.2;1;0;gen;none;B;N;9600;\r\n";
    struct Case {
        const char* name;
        std::string reply;
        bool bytewise;
        int rows;  // -1: the dialog is never shown
    };
    // Without the ENDSOURCETABLE line a table is refused as a whole, even when its records arrived
    // complete. Bad lines inside a complete table cost only themselves. The garbage with a zero
    // byte in front needs its length of 3 given, because a plain literal would end at that byte.
    const Case cases[] = {
        {"cut before its end", "SOURCETABLE 200 OK\r\n\r\n" + good, false, -1},
        {"cut inside a record", "SOURCETABLE 200 OK\r\n\r\n" + good.substr(0, 30), true, -1},
        // The record naming no mount point is left out; the caster's good
        // one is still offered.
        {"a record without its mount point", "SOURCETABLE 200 OK\r\n\r\n" + good + "STR;;Id;;\r\nENDSOURCETABLE\r\n",
         false, 1},
        {"garbage between records and an oversized line",
         "SOURCETABLE 200 OK\r\n\r\n\x01\x1b\xff garbage\r\n" + good + "STR;HUGE;" + std::string(6000, 'A') +
             ";RTCM 3;\r\n" + std::string("\x00\x7f\x80", 3) + good + "ENDSOURCETABLE\r\n",
         true, 2},
        {"not a source table at all", std::string(3000, '\xfe') + "\r\n", false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sending bytewise makes lines and records arrive in pieces, so the reader has to put them
        // together itself.
        ScriptedCaster caster({{ScriptedCaster::Read(), c.bytewise ? ScriptedCaster::SendBytewise(c.reply)
                                                                   : ScriptedCaster::Send(c.reply)}});
        CasterDriver& driver = Connect(caster.Port());
        int rows = -1;
        // A handler is registered only where the dialog should appear. Otherwise rows keeps its
        // -1, and an unexpected window would find no handler.
        if (c.rows >= 0)
            session().on<Dlg>([&](WindowDriver& d) {
                rows = Of(d).GetGrid().GetRowCount() - 1;
                EXPECT_EQ(Of(d).GetGrid().GetItemText(1, 0), CString(L"GOOD"));
                d.click(IDCANCEL);
            });
        Dlg dlg;
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(rows, c.rows);
        // Shows that the dialog did appear where it was expected, since a handler that was not
        // used would still be pending.
        EXPECT_EQ(session().pending_handlers(), 0u);
        EXPECT_TRUE(driver.connects.empty());
        // Drops this pass's driver while its caster is still alive, and leaves the next pass to
        // adopt a new one.
        app().GetG2()->Disconnect(0);
    }
}

TEST_F(NtripDialog, NoCasterListeningEndsTheDialog)
{
    // The script is empty, so there is no table to fetch. No handler is registered either: the
    // dialog has to end by itself with IDCANCEL.
    ScriptedCaster nobody({});
    Connect(nobody.Port());
    Dlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}
