/*
 * Checks the wait dialog that the main thread shows while a worker thread does a long job.
 * BeginWaitDlg opens the wait; the worker then reports texts, errors, warnings and its end through
 * the application. RunWaitDlg shows the dialog until that end arrives, tells the first error or
 * warning in a prompt, and returns 0 after an error and 1 otherwise. BeginWaitDlg has to come
 * before the worker's first call, because calls made with no wait open do nothing. Promises and
 * joins fix the order of the two threads, so the results do not rest on timing.
 */
#include <chrono>
#include <future>
#include <thread>

#include "StartedApp.h"
#include "app/mainframe/CWaitDlg.h"
#include "app/mainframe/Prompt.h"

using kvtest::ProgramFolder;
using kvtest::StartedApp;
using kv::ui::test::WindowDriver;

namespace {

constexpr int kTitleField = 2932;
constexpr int kTextField = 1270;
// An upper limit, not a delay: a worker goes on as soon as its promise is set. If that never
// happens it gives up after this time, so that joining it cannot hang for good.
constexpr auto kGenerous = std::chrono::seconds(30);

// A started application with the worker thread of one long job.
struct WaitFixture : ::testing::Test {
    WaitFixture() : run(folder)
    {
        // The start-up's quit request (the user left the project manager)
        // is not for the dialogs run here.
        MSG m;
        while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    ~WaitFixture() override
    {
        // Destroying a std::thread that is still joinable ends the process. This covers a test
        // that left early; where the test has joined already, nothing is done.
        if (worker.joinable())
            worker.join();
    }
    // run is built from folder, so folder has to be declared first.
    ProgramFolder folder;
    StartedApp run;
    std::thread worker;
};

using WaitDialog = WaitFixture;

// The program's prompt that tells the error or warning: its title and text
// go into the strings, and it is closed.
void ExpectPrompt(kv::ui::test::Session& session, CString& title, CString& text)
{
    // This only queues the handler. The strings are filled when the prompt comes up inside
    // RunWaitDlg, so they have to live until then and can be read only afterwards.
    session.on<CPrompt>([&title, &text](WindowDriver& p) {
        title = static_cast<CPrompt*>(p.wnd())->GetTitle();
        text = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
}

}  // namespace

TEST_F(WaitDialog, WorkerThatEndsBeforeTheDialogIsUpStillEndsIt)
{
    ASSERT_TRUE(run.started);
    CKestrovaApp& app = *run.app;
    app.BeginWaitDlg();
    worker = std::thread([&app] {
        app.UpdateWaitText(L"Configuring");
        app.EndWaitDlg(L"");
    });
    // Joining here guarantees that both calls of the worker are over before the dialog exists.
    worker.join();
    // No handler is queued: a dialog left open would fail the test.
    EXPECT_EQ(app.RunWaitDlg(L"Connecting", L"Please wait"), 1);
    EXPECT_EQ(app.GetWaitDlg(), nullptr);
    EXPECT_TRUE(run.session.message_boxes().empty());
}

TEST_F(WaitDialog, WorkerUpdatesTheTextThenEndsTheRunningDialog)
{
    CKestrovaApp& app = *run.app;
    std::promise<void> shown, finish;
    app.BeginWaitDlg();
    // The futures are moved into the thread because they cannot be copied; the promises stay here,
    // where the dialog's handler sets them.
    worker = std::thread([&app, shownFuture = shown.get_future(), finishFuture = finish.get_future()]() mutable {
        if (shownFuture.wait_for(kGenerous) != std::future_status::ready)
            return;
        app.UpdateWaitText(L"Stage 2");
        if (finishFuture.wait_for(kGenerous) != std::future_status::ready)
            return;
        app.EndWaitDlg(L"");
    });
    run.session.on<CWaitDlg>([&](WindowDriver& d) {
        // The heading goes into a field inside the dialog, while the window's own title stays
        // empty.
        EXPECT_EQ(d.title(), L"");
        EXPECT_EQ(d.text(kTitleField), L"Connecting");
        EXPECT_EQ(d.text(kTextField), L"Please wait");
        EXPECT_NE(app.GetWaitDlg(), nullptr);
        shown.set_value();
        // The worker may still be on its way to UpdateWaitText, so the new text is waited for
        // rather than read once.
        EXPECT_TRUE(run.session.wait_for([&] { return d.text(kTextField) == L"Stage 2"; }));
        // The worker cannot have ended the wait yet, as it is held until finish is set. A dialog
        // gone by now would have been closed by the text update.
        EXPECT_TRUE(d.exists());
        finish.set_value();
        // The worker's end is posted; the dialog takes it once this returns.
        worker.join();
    });
    EXPECT_EQ(app.RunWaitDlg(L"Connecting", L"Please wait"), 1);
    EXPECT_EQ(run.session.pending_handlers(), 0u);
    // With no wait open the worker's calls do nothing.
    app.UpdateWaitText(L"late");
    app.SetWaitError(L"late");
    app.EndWaitDlg(L"late");
}

TEST_F(WaitDialog, FirstErrorIsShownAndTheRunFails)
{
    CKestrovaApp& app = *run.app;
    std::promise<void> shown;
    app.BeginWaitDlg();
    worker = std::thread([&app, shownFuture = shown.get_future()] {
        if (shownFuture.wait_for(kGenerous) != std::future_status::ready)
            return;
        // Four reports compete here, and the first error wins over the second one, the warning and
        // the end text.
        app.SetWaitError(L"Receiver did not answer");
        app.SetWaitError(L"second error");
        app.SetWaitWarning(L"a warning");
        app.EndWaitDlg(L"end error");
    });
    run.session.on<CWaitDlg>([&](WindowDriver&) {
        shown.set_value();
        worker.join();
    });
    CString title, told;
    ExpectPrompt(run.session, title, told);
    EXPECT_EQ(app.RunWaitDlg(L"GNSS", L"Connecting"), 0);
    EXPECT_EQ(told, L"Receiver did not answer");
    // The prompt takes its title from the heading given to RunWaitDlg.
    EXPECT_EQ(title, L"GNSS");
    EXPECT_TRUE(run.session.message_boxes().empty()) << "no system box";
}

TEST_F(WaitDialog, EndTextIsTheErrorWhenNoneWasSet)
{
    CKestrovaApp& app = *run.app;
    app.BeginWaitDlg();
    // No error was set before, so the text given at the end becomes the error and the run returns
    // 0.
    worker = std::thread([&app] { app.EndWaitDlg(L"Port busy"); });
    worker.join();
    CString title, told;
    ExpectPrompt(run.session, title, told);
    EXPECT_EQ(app.RunWaitDlg(L"Link", L"Opening"), 0);
    EXPECT_EQ(told, L"Port busy");
}

TEST_F(WaitDialog, FirstWarningIsShownAndTheRunSucceeds)
{
    CKestrovaApp& app = *run.app;
    app.BeginWaitDlg();
    worker = std::thread([&app] {
        app.SetWaitWarning(L"Low signal");
        app.SetWaitWarning(L"second warning");
        app.EndWaitDlg(L"");
    });
    worker.join();
    CString title, told;
    ExpectPrompt(run.session, title, told);
    // A warning is told in the same kind of prompt but does not make the run fail.
    EXPECT_EQ(app.RunWaitDlg(L"GNSS", L"Connecting"), 1);
    EXPECT_EQ(told, L"Low signal");
    EXPECT_TRUE(run.session.message_boxes().empty()) << "no system box";
}

TEST_F(WaitDialog, EndOfAFinishedWaitDoesNotEndTheNextOne)
{
    CKestrovaApp& app = *run.app;
    app.BeginWaitDlg();
    app.EndWaitDlg(L"");
    EXPECT_EQ(app.RunWaitDlg(L"First", L""), 1);
    // A late end from the first worker finds no wait open.
    app.EndWaitDlg(L"stale");
    app.BeginWaitDlg();
    run.session.on<CWaitDlg>([&](WindowDriver& d) {
        EXPECT_EQ(d.text(kTitleField), L"Second");
        app.EndWaitDlg(L"");
    });
    // Had the stale end been kept, this run would have had "stale" as its error and returned 0.
    EXPECT_EQ(app.RunWaitDlg(L"Second", L""), 1);
}

TEST_F(WaitDialog, EnterAndEscapeDoNotEndAWaitTheWorkerHasNotEnded)
{
    CKestrovaApp& app = *run.app;
    std::promise<void> keysPressed;
    app.BeginWaitDlg();
    worker = std::thread([&app, pressed = keysPressed.get_future()] {
        if (pressed.wait_for(kGenerous) != std::future_status::ready)
            return;
        app.EndWaitDlg(L"");
    });
    run.session.on<CWaitDlg>([&](WindowDriver& d) {
        // By default Enter and Escape close a dialog as OK and Cancel, so this one has to ignore
        // both.
        d.press(VK_RETURN);
        d.press(VK_ESCAPE);
        EXPECT_TRUE(d.exists());
        EXPECT_NE(app.GetWaitDlg(), nullptr);
        // The worker is released only after the checks, so its own end cannot be mistaken for an
        // effect of the keys.
        keysPressed.set_value();
        worker.join();
    });
    EXPECT_EQ(app.RunWaitDlg(L"Connecting", L"Please wait"), 1);
    EXPECT_TRUE(run.session.message_boxes().empty());
}

TEST_F(WaitDialog, TextTheWorkerSetBeforeTheDialogCameUpIsShown)
{
    CKestrovaApp& app = *run.app;
    std::promise<void> shown;
    app.BeginWaitDlg();
    app.UpdateWaitText(L"Stage 2");  // the worker was quicker than the dialog
    worker = std::thread([&app, shownFuture = shown.get_future()] {
        if (shownFuture.wait_for(kGenerous) != std::future_status::ready)
            return;
        app.EndWaitDlg(L"");
    });
    run.session.on<CWaitDlg>([&](WindowDriver& d) {
        EXPECT_EQ(d.text(kTitleField), L"Connecting");
        // The earlier update wins over the "Please wait" passed to RunWaitDlg, while the heading
        // still comes from that call.
        EXPECT_EQ(d.text(kTextField), L"Stage 2");
        shown.set_value();
        worker.join();
    });
    EXPECT_EQ(app.RunWaitDlg(L"Connecting", L"Please wait"), 1);
}
