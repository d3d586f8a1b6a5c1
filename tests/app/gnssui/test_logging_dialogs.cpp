// Raw-data logging in the receiver and its file list, driven through the
// test driver with a scripted receiver.
#include "StatusDialogFixture.h"
#include "app/gnssui/GPSDlgLogCtrl.h"
#include "app/gnssui/GPSDlgLogView.h"
#include "app/gnssui/GnssUiSupport.h"
#include "app/mainframe/Prompt.h"

using kv::ui::test::WindowDriver;

namespace {

// Fixture for the raw-data logging tests. A test changes the model or profile first and then opens
// the dialog, because the dialogs take their starting state from both and from the scripted
// receiver. Handlers go into the session before DoModal, which blocks until a handler closes the
// window.
struct Logging : kvtest::StatusDialogTest {
    Logging()
    {
        model().rawLogFormats = 1;
        model().logFileNameLength = 8;
        model().logIntervals = 2046;
        // Entry 3 is off here and is turned on by the auto-start test. Entry 6 is on here and is
        // turned off by the test that keeps the logging state in the profile.
        const int options[7] = {1, 1, 1, 0, 1, 1, 1};
        std::copy(options, options + 7, model().logOptions);
        // Rates are stored as codes, not seconds: 16 shows as text 26814, the 1 s entry, and 32 as
        // text 26815, the 2 s entry.
        active().RawLogging.Rate = 16;
    }
    static G2DataFile File(const wchar_t* name, int size, double time)
    {
        G2DataFile f;
        f.name = name;
        f.size = size;
        f.time = time;
        return f;
    }
    // Answers the next prompt with the button and checks its text.
    void Expect(UINT text, int button)
    {
        // The text and the button are captured by value because the handler runs after Expect has
        // returned. Call it before the click that opens the prompt, since that click does not come
        // back until the prompt is answered.
        session().on<CPrompt>([text, button](WindowDriver& p) {
            EXPECT_EQ(dynamic_cast<CPrompt*>(p.wnd())->GetMessage(), gnssui::CLoadText(text));
            p.click(button);
        });
    }
};

// The cast relies on the handler having been registered for the same class T.
template <class T>
T& Of(WindowDriver& d)
{
    return *dynamic_cast<T*>(d.wnd());
}

}  // namespace

// Takes one dialog through two refused names, a start and a stop. The same button starts and
// stops, so its caption is checked along with IsLogging.
TEST_F(Logging, StartRefusedNamesThenStartAndStop)
{
    kvtest::StatusDriver& fake = Connect();
    // With no current file reported by the receiver, the dialog opens in the stopped state.
    fake.currentFile.Empty();
    session().on<CGPSDlgLogCtrl>([&](WindowDriver& w) {
        CGPSDlgLogCtrl& dlg = Of<CGPSDlgLogCtrl>(w);
        dlg.SetStateWait(0);
        EXPECT_EQ(dlg.IsLogging(), 0);
        EXPECT_EQ(w.text(CGPSDlgLogCtrl::IDC_START), gnssui::CLoadText(26825));
        EXPECT_FALSE(w.is_visible(CGPSDlgLogCtrl::IDC_FORMAT)) << "a model with its own format only";
        EXPECT_EQ(w.selected_text(CGPSDlgLogCtrl::IDC_RATE), gnssui::CLoadText(26814));
        // The memory arrives with the first tick.
        session().advance(1000);
        EXPECT_EQ(w.text(CGPSDlgLogCtrl::IDC_SIZE), CString(L"512000 kB"));
        Look(w, "gnss_logging");
        // The name is still empty here, which gives prompt 26805. The name with a blank further
        // down gives a different one, 26826.
        Expect(26805, IDCANCEL);
        w.click(CGPSDlgLogCtrl::IDC_START);
        w.type(CGPSDlgLogCtrl::IDC_NAME, L"a b");
        Expect(26826, IDCANCEL);
        w.click(CGPSDlgLogCtrl::IDC_START);
        // Both refusals have to come before the receiver is asked to start.
        EXPECT_TRUE(fake.started.empty());
        w.type(CGPSDlgLogCtrl::IDC_NAME, L"base01");
        w.choose(CGPSDlgLogCtrl::IDC_RATE, gnssui::CLoadText(26815));
        EXPECT_EQ(active().RawLogging.Rate, 32) << "the rate goes into the profile at once";
        w.click(CGPSDlgLogCtrl::IDC_START);
        ASSERT_EQ(fake.started.size(), 1u);
        // The fake notes the name first and then the rate, which is the 32 chosen a moment ago and
        // not the 16 the profile began with.
        EXPECT_EQ(fake.started[0], "base01/32/1");
        EXPECT_EQ(dlg.IsLogging(), 1);
        EXPECT_EQ(w.text(CGPSDlgLogCtrl::IDC_START), gnssui::CLoadText(26824));
        EXPECT_FALSE(w.is_enabled(CGPSDlgLogCtrl::IDC_NAME));
        w.click(CGPSDlgLogCtrl::IDC_START);
        EXPECT_EQ(fake.stops, 1);
        EXPECT_EQ(dlg.IsLogging(), 0);
        w.click(IDCANCEL);
    });
    CGPSDlgLogCtrl dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(Logging, ExistingNameAsksToAppendAndRequiredRateAsks)
{
    kvtest::StatusDriver& fake = Connect();
    fake.currentFile.Empty();
    // The name typed below is "base01", so the match has to ignore both the case and the extension
    // of the listed file.
    fake.files.push_back(File(L"BASE01.T02", 120, 45000.25));
    g2().m_bRawLoggingRequired = 1;
    session().on<CGPSDlgLogCtrl>([&](WindowDriver& w) {
        Of<CGPSDlgLogCtrl>(w).SetStateWait(0);
        w.type(CGPSDlgLogCtrl::IDC_NAME, L"base01");
        // 2 s with raw data required: the question first; Yes stops.
        w.choose(CGPSDlgLogCtrl::IDC_RATE, gnssui::CLoadText(26815));
        // IDOK is the Yes button of this question, and Yes means do not start, so the list of
        // starts stays empty.
        Expect(26507, IDOK);
        w.click(CGPSDlgLogCtrl::IDC_START);
        EXPECT_TRUE(fake.started.empty());
        // 1 s does not ask; the same name in other letters asks to append.
        w.choose(CGPSDlgLogCtrl::IDC_RATE, gnssui::CLoadText(26814));
        session().on<CPrompt>([](WindowDriver& p) { p.click(IDCANCEL); });  // No
        w.click(CGPSDlgLogCtrl::IDC_START);
        EXPECT_TRUE(fake.started.empty()) << "a declined append is silent and starts nothing";
        session().on<CPrompt>([](WindowDriver& p) { p.click(IDOK); });  // Yes
        w.click(CGPSDlgLogCtrl::IDC_START);
        // One start in all shows that neither the stopped attempt nor the declined append reached
        // the receiver.
        EXPECT_EQ(fake.started.size(), 1u);
        w.click(IDCANCEL);
    });
    CGPSDlgLogCtrl dlg;
    dlg.DoModal();
}

// With entry 6 off, the dialog writes the running log into the profile and reads it back from
// there. It takes two dialogs to show that the state outlives the window.
TEST_F(Logging, ModelWithoutCurrentFileKeepsTheStateInTheProfile)
{
    model().logOptions[6] = 0;
    kvtest::StatusDriver& fake = Connect();
    session().on<CGPSDlgLogCtrl>([&](WindowDriver& w) {
        w.type(CGPSDlgLogCtrl::IDC_NAME, L"pt77");
        w.click(CGPSDlgLogCtrl::IDC_START);
        EXPECT_EQ(active().RawLogging.Active, 1);
        EXPECT_STREQ(active().RawLogging.Filename, "pt77");
        w.click(IDCANCEL);
    });
    CGPSDlgLogCtrl first;
    first.DoModal();
    // Reopened: the profile says a log runs.
    session().on<CGPSDlgLogCtrl>([&](WindowDriver& w) {
        EXPECT_EQ(Of<CGPSDlgLogCtrl>(w).IsLogging(), 1);
        EXPECT_EQ(w.text(CGPSDlgLogCtrl::IDC_NAME), CString(L"pt77"));
        w.click(CGPSDlgLogCtrl::IDC_START);
        EXPECT_EQ(active().RawLogging.Active, 0);
        // Stopping clears the name together with the flag, so the profile holds no trace of the
        // finished log.
        EXPECT_STREQ(active().RawLogging.Filename, "");
        w.click(IDCANCEL);
    });
    CGPSDlgLogCtrl second;
    second.DoModal();
    // The one stop is the click in the second dialog. Closing the first dialog while the log ran
    // must not stop it, or the count would be 2.
    EXPECT_EQ(fake.stops, 1);
}

TEST_F(Logging, FileListDeletesOneAndAll)
{
    kvtest::StatusDriver& fake = Connect();
    fake.files.push_back(File(L"BASE01.T02", 120, 45000.25));
    // A size of -1 and the GPS epoch as time mean that the value is not known. Both must come out
    // as empty cells.
    fake.files.push_back(File(L"ROVER7.T02", -1, G2DataStatistics::kGpsEpoch));
    session().on<CGPSDlgLogView>([&](WindowDriver& w) {
        CGridCtrl& grid = Of<CGPSDlgLogView>(w).GetGrid();
        // Row 0 is the header, so two files make three rows and the first file is in row 1.
        ASSERT_EQ(grid.GetRowCount(), 3);
        EXPECT_EQ(grid.GetItemText(1, 1), CString(L"120 kB"));
        // The time counts days from 1899-12-30: 45000 is 2023-03-15, and the fraction .25 is a
        // quarter of a day, 06:00.
        EXPECT_EQ(grid.GetItemText(1, 2), CString(L"2023-03-15"));
        EXPECT_EQ(grid.GetItemText(1, 3), CString(L"06:00:00"));
        EXPECT_EQ(grid.GetItemText(2, 1), CString()) << "no size given";
        EXPECT_EQ(grid.GetItemText(2, 2), CString()) << "the 1980 date is no date";
        Look(w, "gnss_log_files");
        // Nothing selected.
        Expect(26868, IDCANCEL);
        w.click(IDOK);
        grid.SetSelectedRange(2, 0, 2, 3);
        session().on<CPrompt>([](WindowDriver& p) { p.click(IDOK); });
        w.click(IDOK);
        EXPECT_EQ(fake.deleted, (std::vector<std::string>{"ROVER7.T02@1"}));
        EXPECT_EQ(grid.GetRowCount(), 2) << "the list is read again";
        // A refused delete tells so and reads the list again all the same.
        fake.deleteResult = 0;
        grid.SetSelectedRange(1, 0, 1, 3);
        // Two prompts follow one click, and their handlers are queued in the order they appear:
        // first the question whether to delete, then the message that it failed.
        session().on<CPrompt>([](WindowDriver& p) { p.click(IDOK); });
        Expect(26864, IDCANCEL);
        w.click(IDOK);
        EXPECT_EQ(grid.GetRowCount(), 2);
        fake.deleteResult = 1;
        session().on<CPrompt>([](WindowDriver& p) { p.click(IDOK); });
        w.click(IDC_XG_EXTRA);
        // Deleting all goes out as one request with a star for the name, not file by file. Only
        // the header row is left afterwards.
        EXPECT_EQ(fake.deleted.back(), "*@-1");
        EXPECT_EQ(grid.GetRowCount(), 1);
        w.click(IDCANCEL);
    });
    CGPSDlgLogView dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// No handler for the dialog is registered, since it ends by itself once the message about the
// unreadable list is answered.
TEST_F(Logging, FileListUnreadableEndsTheDialog)
{
    kvtest::StatusDriver& fake = Connect();
    fake.listResult = 0;
    Expect(26858, IDCANCEL);
    CGPSDlgLogView dlg;
    EXPECT_EQ(dlg.DoModal(), 1);
}

TEST_F(Logging, DeleteAllRefusedWhileTheProfileRecordsALog)
{
    kvtest::StatusDriver& fake = Connect();
    // This flag in the profile is what makes the dialog refuse. The message must come before any
    // delete request reaches the receiver.
    active().RawLogging.Active = 1;
    session().on<CGPSDlgLogView>([&](WindowDriver& w) {
        Expect(26827, IDCANCEL);
        w.click(IDC_XG_EXTRA);
        EXPECT_TRUE(fake.deleted.empty());
        w.click(IDCANCEL);
    });
    CGPSDlgLogView dlg;
    dlg.DoModal();
}

TEST_F(Logging, AutoStartBoxShowsAndSetsTheReceiversState)
{
    struct Case {
        int supported, read, state;
        bool shown, checked;
    } cases[] = {
        {1, 1, 1, true, true},   // the receiver's answer becomes the box state
        {1, 1, 0, true, false},
        {1, 0, 1, false, false},  // a receiver that cannot answer hides the box
        {0, 1, 1, false, false},  // a model without it never shows it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.supported << c.read << c.state);
        model().logOptions[3] = c.supported;
        kvtest::StatusDriver& fake = Connect();
        // Both values are set before the dialog opens, because it asks the receiver for the state
        // while opening.
        fake.autoStart = c.state;
        fake.autoStartRead = c.read;
        session().on<CGPSDlgLogCtrl>([&](WindowDriver& w) {
            EXPECT_EQ(w.is_visible(CGPSDlgLogCtrl::IDC_AUTOSTART), c.shown);
            EXPECT_EQ(w.is_checked(CGPSDlgLogCtrl::IDC_AUTOSTART), c.checked);
            // A hidden box counts as off: in the third case the receiver's state is 1, yet
            // GetAutoStart gives 0.
            EXPECT_EQ(Of<CGPSDlgLogCtrl>(w).GetAutoStart(), c.checked ? 1 : 0);
            w.click(IDCANCEL);
        });
        CGPSDlgLogCtrl dlg;
        dlg.DoModal();
    }

    // Clicking the box sends its new state; a refusal puts the box back.
    model().logOptions[3] = 1;
    kvtest::StatusDriver& fake = Connect();
    fake.autoStart = 0;
    session().on<CGPSDlgLogCtrl>([&](WindowDriver& w) {
        w.click(CGPSDlgLogCtrl::IDC_AUTOSTART);
        EXPECT_TRUE(w.is_checked(CGPSDlgLogCtrl::IDC_AUTOSTART));
        EXPECT_EQ(fake.autoStart, 1);
        w.click(CGPSDlgLogCtrl::IDC_AUTOSTART);
        EXPECT_EQ(fake.autoStart, 0);
        // From here the fake refuses the change. The box was off, the click turns it on, and the
        // refusal has to turn it off again.
        fake.autoStartResult = 0;
        w.click(CGPSDlgLogCtrl::IDC_AUTOSTART);
        EXPECT_FALSE(w.is_checked(CGPSDlgLogCtrl::IDC_AUTOSTART)) << "the receiver kept logging at power-up off";
        EXPECT_EQ(Of<CGPSDlgLogCtrl>(w).GetAutoStart(), 0);
        w.click(IDCANCEL);
    });
    CGPSDlgLogCtrl dlg;
    dlg.DoModal();
    // The last 1 is the refused request: it was sent and noted although the state did not change.
    EXPECT_EQ(fake.autoStartSets, (std::vector<int>{1, 0, 1}));
}
