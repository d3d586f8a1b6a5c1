// Message boxes and beeps through the headless handler and a replaced one.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/msgbox.h"

namespace {

// The box record, the queued answers and the handler live outside the fixture and would carry over
// from one test to the next. Clearing on both sides lets a test count its boxes from zero,
// whatever ran before it.
class MsgBox : public ::testing::Test {
protected:
    void SetUp() override { kv::msgbox::clear(); }
    void TearDown() override
    {
        // Null puts the headless handler back. This runs after the test body has returned, so a
        // lambda left installed could still refer to locals of that body, such as the vector a
        // handler records into.
        kv::msgbox::set_handler(nullptr);
        kv::msgbox::clear();
    }
};

TEST_F(MsgBox, HeadlessAnswersTheDefaultButtonOfEachSet)
{
    struct Case {
        // Button set, default button, icon and window flags share this one value in separate bits.
        // MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2 is 0x4 | 0x30 | 0x100 = 0x134: the set is
        // Yes/No, the second button is the default, and the answer is IDNO whatever the icon.
        UINT type;
        int answer;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_ABORTRETRYIGNORE, IDABORT},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
        {MB_YESNOCANCEL | MB_ICONQUESTION, IDYES},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, IDNO},
        {MB_RETRYCANCEL | MB_ICONERROR, IDRETRY},
        {MB_RETRYCANCEL | MB_DEFBUTTON2 | MB_TOPMOST | MB_SETFOREGROUND, IDCANCEL},
        // No such button: the first.
        {MB_OK | MB_DEFBUTTON2, IDOK},
        {MB_YESNO | MB_DEFBUTTON3, IDYES},
        {MB_YESNOCANCEL | MB_DEFBUTTON4, IDYES},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MessageBox(nullptr, L"q", L"t", c.type), c.answer) << std::hex << c.type;
        EXPECT_EQ(AfxMessageBox(L"q", c.type), c.answer) << std::hex << c.type;
    }
    // Both calls in the loop add a record, so the 14 rows leave 28.
    EXPECT_EQ(kv::msgbox::shown().size(), 2 * std::size(cases));
}

TEST_F(MsgBox, RecordsWhatWasShown)
{
    EXPECT_EQ(AfxMessageBox(L"Corrupt Installation, missing nvresources.dll"), IDOK);
    EXPECT_EQ(MessageBox(nullptr, L"Delete?", L"Kestrova", MB_YESNO | MB_ICONQUESTION), IDYES);
    EXPECT_EQ(MessageBox(nullptr, L"No caption", nullptr, MB_OK), IDOK);
    EXPECT_EQ(AfxMessageBox(L"With help", MB_OKCANCEL, 1234), IDOK);
    auto shown = kv::msgbox::shown();
    // Stops the test here on a wrong count, because the checks below index up to shown[3].
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].text, L"Corrupt Installation, missing nvresources.dll");
    // AfxMessageBox takes no caption, and the record keeps it empty. A null caption given to
    // MessageBox is different: it is recorded as "Error", as the third box shows.
    EXPECT_EQ(shown[0].caption, L"");
    EXPECT_EQ(shown[0].type, MB_OK);
    EXPECT_EQ(shown[1].caption, L"Kestrova");
    EXPECT_EQ(shown[1].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(shown[1].answer, IDYES);
    EXPECT_EQ(shown[2].caption, L"Error");
    EXPECT_EQ(shown[3].helpId, 1234u);
    kv::msgbox::clear();
    EXPECT_TRUE(kv::msgbox::shown().empty());
}

TEST_F(MsgBox, QueuedAnswersAreUsedInOrderOnePerBox)
{
    kv::msgbox::queue_answer(IDNO);
    kv::msgbox::queue_answer(IDCANCEL);
    // The third box meets this answer, cannot give it, and falls back to its own default, IDOK.
    // The record holds the answer really given, not the queued one.
    kv::msgbox::queue_answer(IDYES);  // not offered by an OK box
    EXPECT_EQ(AfxMessageBox(L"1", MB_YESNO), IDNO);
    EXPECT_EQ(AfxMessageBox(L"2", MB_YESNOCANCEL), IDCANCEL);
    EXPECT_EQ(AfxMessageBox(L"3", MB_OK), IDOK);
    EXPECT_EQ(AfxMessageBox(L"4", MB_YESNO), IDYES) << "queue is empty again: the default";
    auto shown = kv::msgbox::shown();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].answer, IDNO);
    EXPECT_EQ(shown[2].answer, IDOK);

    kv::msgbox::queue_answer(IDNO);
    kv::msgbox::clear();
    EXPECT_EQ(AfxMessageBox(L"5", MB_YESNO), IDYES) << "clear drops queued answers";
}

TEST_F(MsgBox, UnknownButtonSetFailsWithoutShowing)
{
    SetLastError(0);
    // The value after MB_RETRYCANCEL (5) is not an accepted set here. The call gives 0, which is
    // no button id, and leaves no record.
    EXPECT_EQ(AfxMessageBox(L"x", 0x6), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(kv::msgbox::shown().empty());
}

TEST_F(MsgBox, BeepsAreRecorded)
{
    EXPECT_TRUE(MessageBeep(MB_ICONHAND));
    EXPECT_TRUE(MessageBeep(MB_ICONEXCLAMATION));
    EXPECT_TRUE(MessageBeep(0xFFFFFFFFu));
    // The type is kept unchanged: MB_ICONHAND is 16, MB_ICONEXCLAMATION is 0x30, and the all-ones
    // value is not mapped to anything else.
    EXPECT_EQ(kv::msgbox::beeps(), (std::vector<UINT>{16u, 0x30u, 0xFFFFFFFFu}));
    EXPECT_TRUE(kv::msgbox::shown().empty());
}

TEST_F(MsgBox, ReplacedHandlerSeesEveryRequestAndAnswers)
{
    std::vector<kv::msgbox::Request> seen;
    // One callback serves both kinds of request, and its result becomes the caller's: a button id
    // for a box, nonzero for a beep that succeeded. It holds a reference to seen, so it must be
    // replaced before seen goes away.
    auto previous = kv::msgbox::set_handler([&seen](const kv::msgbox::Request& r) {
        seen.push_back(r);
        return r.kind == kv::msgbox::Request::Kind::Box ? IDRETRY : 1;
    });
    // The handler in force before was the headless one, which is reported as an empty function.
    EXPECT_FALSE(previous);
    // Only a recognisable value to compare later; nothing in the test uses it as a window.
    HWND owner = reinterpret_cast<HWND>(0x10);
    EXPECT_EQ(MessageBox(owner, L"Link lost", L"T", MB_RETRYCANCEL), IDRETRY);
    EXPECT_TRUE(MessageBeep(MB_ICONASTERISK));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].owner, owner);
    EXPECT_EQ(seen[0].text, L"Link lost");
    EXPECT_EQ(seen[1].kind, kv::msgbox::Request::Kind::Beep);
    EXPECT_EQ(seen[1].type, MB_ICONASTERISK);
    EXPECT_TRUE(kv::msgbox::shown().empty()) << "the headless record is not involved";
    EXPECT_TRUE(kv::msgbox::beeps().empty());

    // A handler may itself show a box through the layer without deadlock.
    kv::msgbox::set_handler([](const kv::msgbox::Request& r) {
        // The handler replaces itself while it is still running, then reads r, so the request has
        // to outlive the replacement. The inner box reaches the headless handler, whose IDNO
        // travels back out through the outer call; only the inner box is recorded, hence one
        // entry.
        kv::msgbox::set_handler(nullptr);
        return AfxMessageBox(r.text.c_str(), r.type);
    });
    EXPECT_EQ(AfxMessageBox(L"nested", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(kv::msgbox::shown().size(), 1u);
}

TEST_F(MsgBox, BoxesFromManyThreadsAreAllRecorded)
{
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([] {
            for (int k = 0; k < 100; ++k) {
                AfxMessageBox(L"t", MB_OKCANCEL);
                MessageBeep(MB_OK);
            }
        });
    for (auto& t : threads)
        t.join();
    // Four threads of 100 rounds give 400 of each kind. The counts are read after the joins, when
    // no thread can still be adding.
    EXPECT_EQ(kv::msgbox::shown().size(), 400u);
    EXPECT_EQ(kv::msgbox::beeps().size(), 400u);
}

}  // namespace
