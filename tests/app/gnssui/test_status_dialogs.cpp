// The receiver, position, link and sky-plot dialogs and the NMEA output
// dialog, driven through the test driver with a scripted receiver.
#include <cwchar>

#include "StatusDialogFixture.h"
#include "app/gnssui/GPSDlgDatumInfo.h"
#include "app/gnssui/GPSDlgInfo.h"
#include "app/gnssui/GPSDlgLinkInfo.h"
#include "app/gnssui/GPSDlgNMEA.h"
#include "app/gnssui/GPSDlgSkyPlot.h"
#include "app/gnssui/GnssUiSupport.h"
#include "app/mainframe/Prompt.h"
#include "kits/KitsDriver.h"

using kv::ui::test::WindowDriver;
namespace kt = kv::kits::test;

namespace {

// Runs the status dialogs modally against a scripted receiver and checks both what they show and
// what they ask of or send to it. A test prepares the model and the epoch first, then registers a
// handler with session().on, because DoModal returns only after the dialog has closed. Inside the
// handler, advancing the session's clock fires the dialog's timer, which picks up newly published
// data. The fake driver counts queries and records what was sent, so those can be checked inside
// the handler or after DoModal.
struct StatusDialogs : kvtest::StatusDialogTest {};

// T has to be the dialog class the handler was registered for, since the cast result is
// dereferenced at once. The reference is good only while that dialog exists.
template <class T>
T& Of(WindowDriver& d)
{
    return *dynamic_cast<T*>(d.wnd());
}

// Reads from row 0, so a grid with a heading row yields its heading as the first entry. Comparing
// the whole vector checks row count, order and text in one go.
std::vector<CString> Column(CGridCtrl& grid, int col)
{
    std::vector<CString> out;
    for (int r = 0; r < grid.GetRowCount(); ++r)
        out.push_back(grid.GetItemText(r, col));
    return out;
}

}  // namespace

TEST_F(StatusDialogs, ReceiverInformationRowsFollowTheModelLabels)
{
    std::wcscpy(model().name, L"G10 Rover");
    // All three label groups are blanked, whatever they held, so that only the labels set below
    // can produce rows; the test expects exactly four.
    for (auto& l : model().infoLabels)
        l[0] = 0;
    for (auto& l : model().batteryLabels)
        l[0] = 0;
    for (auto& l : model().moreInfoLabels)
        l[0] = 0;
    std::wcscpy(model().infoLabels[0], L"Firmware");
    // Slot 1 stays empty and must leave no gap. Labels and values pair up by slot, not by row:
    // infoTexts[2] (4711) lands beside infoLabels[2], although that is the second label shown.
    std::wcscpy(model().infoLabels[2], L"Serial number");
    std::wcscpy(model().batteryLabels[0], L"Battery");
    kvtest::StatusDriver& fake = Connect();
    G2Data d = Fix();
    d.hardware.infoTexts[0] = L"5.10";
    d.hardware.infoTexts[2] = L"4711";
    d.hardware.powerTexts[0] = L"82%";
    fake.Publish(d);
    session().on<CGPSDlgInfo>([&](WindowDriver& w) {
        CGridCtrl& grid = Of<CGPSDlgInfo>(w).GetGrid();
        EXPECT_EQ(Column(grid, 0), (std::vector<CString>{L"Model", L"Firmware", L"Serial number", L"Battery"}));
        EXPECT_EQ(Column(grid, 1), (std::vector<CString>{L"G10 Rover", L"5.10", L"4711", L"82%"}));
        EXPECT_EQ(fake.infoQueries, 1);
        // The values fit beside their labels on the 480-pixel screen: no
        // bar to scroll sideways, the value column reaching the grid's edge.
        EXPECT_TRUE(w.scroll_bar(1150, SB_HORZ).IsRectEmpty());
        CRect view;
        grid.GetClientRect(&view);
        // A visible vertical bar takes its width from the columns. What is left must be filled to
        // within one pixel either way: with 460 pixels left, a column total of 459 to 461 passes.
        if (!w.scroll_bar(1150, SB_VERT).IsRectEmpty())
            view.right -= w.scroll_bar(1150, SB_VERT).Width();
        EXPECT_LE(grid.GetColumnWidth(0) + grid.GetColumnWidth(1), view.Width() + 1);
        EXPECT_GE(grid.GetColumnWidth(0) + grid.GetColumnWidth(1), view.Width() - 1);
        Look(w, "gnss_receiver_info");
        w.click(IDOK);
    });
    CGPSDlgInfo dlg;
    // Has to precede DoModal: the handler finds the query already made and the rows filled without
    // advancing the clock.
    dlg.SetAnswerWait(0);
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

// No Connect() here, so even the row with the model's name is missing.
TEST_F(StatusDialogs, ReceiverInformationWithoutReceiverIsEmpty)
{
    session().on<CGPSDlgInfo>([&](WindowDriver& w) {
        EXPECT_EQ(Of<CGPSDlgInfo>(w).GetGrid().GetRowCount(), 0);
        w.click(IDOK);
    });
    CGPSDlgInfo dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST_F(StatusDialogs, PositionInformationShowsTheFixAndRedWithoutOne)
{
    kvtest::StatusDriver& fake = Connect();
    fake.Publish(Fix());
    session().on<CGPSDlgDatumInfo>([&](WindowDriver& w) {
        CGridCtrl& grid = Of<CGPSDlgDatumInfo>(w).GetGrid();
        ASSERT_EQ(grid.GetRowCount(), 17);
        EXPECT_EQ(grid.GetItemText(0, 0), CString(L"Latitude"));
        // Rows 13 to 16 are PDOP, satellite count, date and time, all taken from the epoch that
        // Fix() supplies.
        EXPECT_EQ(grid.GetItemText(13, 1), CString(L"1.84"));
        EXPECT_EQ(grid.GetItemText(14, 1), CString(L"14"));
        EXPECT_EQ(grid.GetItemText(15, 1), CString(L"2021-01-30"));
        EXPECT_EQ(grid.GetItemText(16, 1), CString(L"12:00:00"));
        EXPECT_NE(grid.GetCell(0, 1)->m_crFgClr, RGB(255, 0, 0));
        Look(w, "gnss_position_info");
        // The receiver loses its fix: the position rows turn red on the
        // next tick; the date stays.
        G2Data none = Fix();
        // Only the solution type changes, 2 meaning no solution. The coordinates and the time are
        // still in the epoch, so the red rows must come from the type alone, and the date has a
        // value to keep.
        none.position.solutionType = 2;
        fake.Publish(none);
        session().advance(1000);
        EXPECT_EQ(grid.GetItemText(0, 1), gnssui::CLoadText(26692));
        EXPECT_EQ(grid.GetCell(0, 1)->m_crFgClr, RGB(255, 0, 0));
        EXPECT_EQ(grid.GetCell(13, 1)->m_crFgClr, RGB(255, 0, 0));
        EXPECT_EQ(grid.GetItemText(15, 1), CString(L"2021-01-30"));
        // The colour is stored in the cell, so the dialog has to reset it when a number returns.
        // It also makes sure the red checked further down comes from the lost link and not from
        // the earlier epoch.
        fake.Publish(Fix());
        session().advance(1000);
        EXPECT_NE(grid.GetCell(0, 1)->m_crFgClr, RGB(255, 0, 0)) << "a number is in the default colour again";
        // The receiver's link is lost: on the next tick nothing of its last
        // epoch shows, neither position, PDOP, satellites nor date.
        fake.HandleFrame("COM_DEAD", 8);
        session().advance(1000);
        for (int r : {0, 1, 2, 11, 12, 13, 14}) {
            EXPECT_EQ(grid.GetItemText(r, 1), gnssui::CLoadText(26692)) << r;
            EXPECT_EQ(grid.GetCell(r, 1)->m_crFgClr, RGB(255, 0, 0)) << r;
        }
        // Date and time go blank as a single space, not as the substitute text the rows above use.
        // This is what tells a lost link from a lost fix, where the date stayed.
        EXPECT_EQ(grid.GetItemText(15, 1), CString(L" "));
        EXPECT_EQ(grid.GetItemText(16, 1), CString(L" "));
        w.click(IDOK);
    });
    CGPSDlgDatumInfo dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST_F(StatusDialogs, LinkInformationBuildsItsRowsOnTheFirstTick)
{
    kvtest::StatusDriver& fake = Connect();
    G2Data d = Fix();
    d.correction.format = L"RTCM 3";
    d.correction.age = 1.0;
    d.correction.messages = 312;
    d.correction.linkQuality = 0;
    d.correction.referenceStation = L"0042";
    fake.Publish(d);
    session().on<CGPSDlgLinkInfo>([&](WindowDriver& w) {
        CGridCtrl& grid = Of<CGPSDlgLinkInfo>(w).GetGrid();
        EXPECT_EQ(grid.GetRowCount(), 0) << "empty until the first tick";
        session().advance(250);
        // Row 0 is the heading of the link group, so its values start at row 1. Row 6 heads the
        // station group, which puts the station's name in row 7 and its three coordinates in rows
        // 8 to 10.
        ASSERT_EQ(grid.GetRowCount(), 11);
        EXPECT_EQ(fake.referenceQueries, 1);
        EXPECT_EQ(grid.GetItemText(1, 1), CString(L"RTCM 3"));
        EXPECT_EQ(grid.GetItemText(2, 1), CString(L"312"));
        EXPECT_EQ(grid.GetItemText(4, 1), gnssui::CLoadText(26745)) << "a quality of 0 is unknown";
        EXPECT_EQ(grid.GetItemText(7, 1), CString(L"0042"));
        for (int r : {8, 9, 10})
            EXPECT_EQ(grid.GetItemText(r, 1), gnssui::CLoadText(26745)) << "no reference position";
        Look(w, "gnss_link_info");
        // The rows stay as built even when the receiver's mask changes.
        fake.linkItems = 0x1FFFF;
        session().advance(1000);
        EXPECT_EQ(grid.GetRowCount(), 11);
        // The second tick asked the receiver again, so only the set of rows is fixed after the
        // first tick; the queries go on.
        EXPECT_EQ(fake.referenceQueries, 2);
        w.click(IDOK);
    });
    CGPSDlgLinkInfo dlg;
    // The mode picks the set of rows: 8 gives the correction link, 2048 the licensed service
    // tested further down.
    EXPECT_EQ(dlg.DoModalWithMode(8), IDOK);
}

TEST_F(StatusDialogs, LinkInformationTicksDoNothingWhenTheReceiverWent)
{
    kvtest::StatusDriver& fake = Connect();
    fake.Publish(Fix());
    session().on<CGPSDlgLinkInfo>([&](WindowDriver& w) {
        // Disconnects before the clock moves, because the rows would be built at the first tick.
        // The 1250 ms cover that tick at 250 ms and a later one 1000 ms after it.
        g2().Disconnect(0);
        session().advance(1250);
        EXPECT_EQ(Of<CGPSDlgLinkInfo>(w).GetGrid().GetRowCount(), 0);
        w.click(IDOK);
    });
    CGPSDlgLinkInfo dlg;
    EXPECT_EQ(dlg.DoModalWithMode(8), IDOK);
}

TEST_F(StatusDialogs, ZephlarStatusAsksTheServiceAndFormatsTheLicence)
{
    kvtest::StatusDriver& fake = Connect();
    G2Data d = Fix();
    // A reference into d, so changing l.flag inside the handler changes the epoch that the next
    // Publish(d) hands over.
    G2DataLBand& l = d.lband;
    l.values[0] = 771234;
    l.text = L"PAC-W, 143.5E";
    l.reals[0] = 12.5;
    l.reals[1] = -3.25;
    l.signal = 41.75;
    l.accuracyText = L"Precise";
    l.subscriptionKind = L"Calendar";
    l.flag = 1;
    l.subscriptionDates[0] = 36161.0;  // 1999-01-01: no date
    l.subscriptionDates[1] = 46000.0;  // 2025-12-09
    l.moreReals[0] = 0.125;
    l.moreReals[1] = 2.5;
    fake.Publish(d);
    session().on<CGPSDlgLinkInfo>([&](WindowDriver& w) {
        CGridCtrl& grid = Of<CGPSDlgLinkInfo>(w).GetGrid();
        EXPECT_EQ(Of<CGPSDlgLinkInfo>(w).GetTitle(), gnssui::CLoadText(35567));
        session().advance(250);
        ASSERT_EQ(grid.GetRowCount(), 16);
        // In this mode a tick asks for the service's status with code 6 and leaves the reference
        // station alone. The next tick adds a second 6 to the list.
        EXPECT_EQ(fake.serviceCodes, (std::vector<int>{6}));
        EXPECT_EQ(fake.referenceQueries, 0);
        EXPECT_EQ(grid.GetItemText(0, 0), gnssui::CLoadText(25569));
        EXPECT_EQ(grid.GetItemText(0, 1), CString(L"771234"));
        EXPECT_EQ(grid.GetItemText(2, 1), CString(L"12.50"));
        EXPECT_EQ(grid.GetItemText(3, 1), CString(L"-3.25"));
        // 41.75 shown with one decimal becomes 41.8.
        EXPECT_EQ(grid.GetItemText(4, 1), CString(L"41.8 dB"));
        EXPECT_EQ(grid.GetItemText(5, 1), gnssui::CLoadText(26745)) << "no tracking status yet";
        EXPECT_EQ(grid.GetItemText(9, 1), gnssui::CLoadText(35552));
        // Day 36161.0 and earlier count as no date, so row 12 shows the substitute; 36162.0 would
        // already read 1999-01-02. Row 13 holds the second date, which is a real one.
        EXPECT_EQ(grid.GetItemText(12, 1), gnssui::CLoadText(26745));
        EXPECT_EQ(grid.GetItemText(13, 1), CString(L"2025-12-09"));
        EXPECT_EQ(grid.GetItemText(15, 1), CString(L"0.125 / 2.500"));
        // An unlicensed service says so once the receiver reports it.
        l.flag = 0;
        fake.Publish(d);
        session().advance(1000);
        EXPECT_EQ(grid.GetItemText(9, 1), gnssui::CLoadText(35553));
        EXPECT_EQ(fake.serviceCodes, (std::vector<int>{6, 6}));
        w.click(IDOK);
    });
    CGPSDlgLinkInfo dlg;
    EXPECT_EQ(dlg.DoModalWithMode(2048), IDOK);
}

TEST_F(StatusDialogs, NmeaOutputRowsAndWhatOkSends)
{
    // Bit i offers sentence i, and the same index is used for the tree item, the reported rate and
    // the place in what is sent. 0x82 has bits 1 and 7 set, hence Sentence0 + 1 and Sentence0 + 7.
    model().nmeaSentences = 0x82;  // GGA and RMC
    model().nmeaPorts = 0x2 | 0x4;
    model().nmeaBauds = 0x800 | 0x20000 | 0x40000;
    model().nmeaIntervals = 16 | 32 | 1024;
    kvtest::StatusDriver& fake = Connect();
    fake.nmeaPort = 4;
    fake.nmeaBaud = 0x20000;
    fake.nmeaRates[1] = 16;     // GGA 1 sec
    fake.nmeaRates[7] = 0x800;  // RMC at a rate the model does not offer
    session().on<CGPSDlgNMEA>([&](WindowDriver& w) {
        CGPSDlgNMEA& dlg = Of<CGPSDlgNMEA>(w);
        session().pump();
        ASSERT_NE(dlg.GetItem(CGPSDlgNMEA::Sentence0 + 1), nullptr);
        ASSERT_NE(dlg.GetItem(CGPSDlgNMEA::Sentence0 + 7), nullptr);
        for (int i : {0, 2, 3, 4, 5, 6, 8})
            EXPECT_EQ(dlg.GetItem(CGPSDlgNMEA::Sentence0 + i), nullptr) << i;
        auto* rmc = dynamic_cast<COptionTreeItemComboBox*>(dlg.GetItem(CGPSDlgNMEA::Sentence0 + 7));
        EXPECT_EQ(rmc->GetCurSel(), -1) << "a rate the model does not offer selects nothing";
        auto* baud = dynamic_cast<COptionTreeItemComboBox*>(dlg.GetItem(CGPSDlgNMEA::Baud));
        ASSERT_EQ(baud->GetCount(), 3);
        // The list goes by speed, not by bit value: 0x800 is entry 0, 0x40000 (57600) entry 1 and
        // 0x20000 (115200) entry 2.
        EXPECT_EQ(baud->GetItemData(1), 0x40000u) << "57600 before 115200";
        Look(w, "gnss_nmea_output");
        kt::choose_item(session(), dlg.GetTree(), dlg.GetItem(CGPSDlgNMEA::Sentence0 + 1), L"2 sec");
        // Refused once: the dialog stays open with the choices.
        fake.nmeaAccept = 0;
        // Registered before the click, because the refusal prompt opens while OK is being handled.
        session().on<CPrompt>([&](WindowDriver& p) { p.click(IDCANCEL); });
        w.click(IDOK);
        fake.nmeaAccept = 1;
        w.click(IDOK);
    });
    CGPSDlgNMEA dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // The refused attempt is recorded too, so entry 0 is the refusal and entry 1 the accepted one.
    // Sentence i sits at position 2 + i: GGA at 3 with 32 for the chosen 2 sec, RMC at 9 with
    // 0x800.
    ASSERT_EQ(fake.nmeaSent.size(), 2u);
    // Port, baud, then ZDA GGA GSA GSV VTG GLL GNS RMC GST; the unselected
    // RMC row keeps what the receiver reported.
    EXPECT_EQ(fake.nmeaSent[1], (std::vector<int>{4, 0x20000, 0, 32, 0, 0, 0, 0, 0, 0x800, 0}));
}

// No handler is registered for the dialog itself: the prompt is the only window answered, and the
// dialog then ends with IDCANCEL by itself.
TEST_F(StatusDialogs, NmeaOutputUnreadableClosesAsCancelled)
{
    model().nmeaSentences = 2;
    kvtest::StatusDriver& fake = Connect();
    fake.nmeaRead = 0;
    session().on<CPrompt>([&](WindowDriver& p) {
        EXPECT_EQ(Of<CPrompt>(p).GetMessage(), gnssui::CLoadText(15887));
        p.click(IDCANCEL);
    });
    CGPSDlgNMEA dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(fake.nmeaSent.empty());
}

namespace {

// Five satellites, deliberately out of list order, with the plot's extremes among them: number 2
// at the zenith and number 5 on the eastern horizon. Three are used in the solution and two only
// tracked; 12 and 131 have no second signal level.
G2Data Sky()
{
    G2Data d = kvtest::StatusDialogTest::Fix();
    auto sat = [&](int id, int system, int az, int el, double snr1, double snr2, int used) {
        G2DataSatellite s;
        s.id = id;
        s.system = system;
        s.azimuth = az;
        s.elevation = el;
        s.snr[0] = snr1;
        s.snr[1] = snr2;
        s.used = used;
        d.satellites.AddSatellite(s);
    };
    sat(12, 4, 300, 40, 38.0, 0.0, 1);
    sat(5, 2, 90, 0, 41.27, 35.0, 1);
    sat(2, 2, 0, 90, 47.0, 44.5, 1);
    sat(131, 32, 200, 30, 39.0, 0.0, 0);
    sat(9, 8, 135, 60, 44.0, 40.0, 0);
    // Bits 0 and 1 give two signal columns, which with the four fixed ones make the six columns of
    // the list.
    d.satellites.signalMask = 3;
    return d;
}

}  // namespace

TEST_F(StatusDialogs, SkyPlotPagesListAndSystems)
{
    kvtest::StatusDriver& fake = Connect();
    // The second mask names the switchable systems, so 4 and 8 get boxes. The third is the
    // selection read from the receiver: 4 starts ticked, 8 clear, and 2 is selected without having
    // a box.
    fake.SetMasks(2 | 4 | 8 | 32, 4 | 8, 2 | 4, 10);
    fake.Publish(Sky());
    session().on<CGPSDlgSkyPlot>([&](WindowDriver& w) {
        CGPSDlgSkyPlot& dlg = Of<CGPSDlgSkyPlot>(w);
        EXPECT_EQ(dlg.GetPage(), CGPSDlgSkyPlot::PagePlot);
        EXPECT_EQ(fake.satelliteRequests, 1);
        EXPECT_TRUE(w.is_visible(IDC_XG_EXTRA)) << "the receiver has selectable systems";
        Look(w, "gnss_sky_plot");
        // On the plot page OK turns to the list instead of closing the dialog; Cancel closes it.
        w.click(IDOK);
        EXPECT_EQ(dlg.GetPage(), CGPSDlgSkyPlot::PageList);
        CGridCtrl& grid = dlg.GetGrid();
        ASSERT_EQ(grid.GetRowCount(), 6);
        ASSERT_EQ(grid.GetColumnCount(), 6);
        EXPECT_EQ(grid.GetItemText(0, 4), gnssui::CLoadText(27008));
        EXPECT_EQ(grid.GetItemText(0, 5), gnssui::CLoadText(27009));
        // Sorted by system, then number.
        EXPECT_EQ(Column(grid, 0), (std::vector<CString>{gnssui::CLoadText(27005), L"2", L"5", L"12", L"9", L"131"}));
        EXPECT_EQ(grid.GetItemText(2, 4), CString(L"41.3"));
        EXPECT_EQ(grid.GetItemText(3, 5), CString()) << "a level of exactly 0 is empty";
        Look(w, "gnss_satellite_list");
        // Used in the solution or only tracked, by the picture in column 0.
        std::vector<int> images;
        for (int r = 1; r < grid.GetRowCount(); ++r)
            images.push_back(grid.GetItemImage(r, 0));
        // 13 marks a satellite used in the solution, 12 one only tracked. The rows are 2, 5, 12, 9
        // and 131, and the first three are used.
        EXPECT_EQ(images, (std::vector<int>{13, 13, 13, 12, 12}));
        ASSERT_NE(grid.GetGridImageList(), nullptr);
        EXPECT_GT(grid.GetGridImageList()->GetImageCount(), 13);
        // The systems page: the read selection, GPS not switchable.
        w.click(IDC_XG_EXTRA);
        EXPECT_EQ(dlg.GetPage(), CGPSDlgSkyPlot::PageSystems);
        EXPECT_EQ(dlg.GetSystemItem(2), nullptr);
        ASSERT_NE(dlg.GetSystemItem(4), nullptr);
        EXPECT_TRUE(dlg.GetSystemItem(4)->GetCheck());
        EXPECT_FALSE(dlg.GetSystemItem(8)->GetCheck());
        EXPECT_FALSE(w.is_visible(IDCANCEL));
        Look(w, "gnss_sky_systems");
        // OK without a change still sends: GPS has no box, so it counts as
        // cleared against the read selection.
        w.click(IDOK);
        // The boxes add up to 4 while the read selection is 2 | 4 = 6; the two differ, so 4 is
        // sent.
        EXPECT_EQ(fake.sentMasks, (std::vector<int>{4}));
        EXPECT_EQ(dlg.GetPage(), CGPSDlgSkyPlot::PageList) << "back where it came from";
        // Now the read selection is 4: the same boxes send nothing.
        w.click(IDC_XG_EXTRA);
        w.click(IDOK);
        EXPECT_EQ(fake.sentMasks.size(), 1u);
        // A refused switch tells so and still goes back.
        fake.acceptConstellations = 0;
        w.click(IDC_XG_EXTRA);
        dlg.GetSystemItem(8)->SetCheck(TRUE);
        session().on<CPrompt>([&](WindowDriver& p) {
            EXPECT_EQ(Of<CPrompt>(p).GetMessage(), gnssui::CLoadText(28819));
            p.click(IDCANCEL);
        });
        w.click(IDOK);
        // The refused mask is recorded as well: 4 was still ticked and 8 was added, which makes
        // 12.
        EXPECT_EQ(fake.sentMasks.back(), 4 | 8);
        EXPECT_EQ(dlg.GetPage(), CGPSDlgSkyPlot::PageList);
        // The timer refreshes the list: a satellite taken into the solution
        // changes its picture, its texts stay.
        G2Data later = Sky();
        // Satellite 9 of system 8 is in row 4 of the list, below the heading and 2, 5 and 12; its
        // picture should go from 12 to 13.
        later.satellites.SetUsed(9, 1, 8);
        fake.Publish(later);
        session().advance(5000);
        EXPECT_EQ(fake.satelliteRequests, 2);
        EXPECT_EQ(grid.GetItemImage(4, 0), 13);
        EXPECT_EQ(grid.GetItemText(4, 0), CString(L"9"));
        w.click(IDCANCEL);
    });
    CGPSDlgSkyPlot dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(StatusDialogs, SkyPlotWithoutSelectableSystemsHasNoThirdButton)
{
    kvtest::StatusDriver& fake = Connect();
    fake.SetMasks(2, 0, 2, 0);
    fake.readConstellations = 0;
    fake.Publish(Sky());
    session().on<CGPSDlgSkyPlot>([&](WindowDriver& w) {
        EXPECT_FALSE(w.is_visible(IDC_XG_EXTRA));
        EXPECT_TRUE(w.is_visible(IDCANCEL));
        w.click(IDOK);
        // Checked again on the list page, since changing pages also changes which buttons show.
        EXPECT_FALSE(w.is_visible(IDC_XG_EXTRA));
        w.click(IDCANCEL);
    });
    CGPSDlgSkyPlot dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}
