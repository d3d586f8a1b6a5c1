// Message boxes while the application runs are shown on the screen and
// answered by the person there: the framework's own box (before the program
// has a main window of its own), or the main frame's when it shows boxes in
// its own manner.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/msgbox.h"
#include "framework/CFrameWnd.h"
#include "framework/CWinApp.h"
#include "framework/MessageBoxDialog.h"
#include "framework/TestDriver.h"

namespace {

using kv::msgbox::Request;
using kv::ui::test::Session;
using kv::ui::test::WindowDriver;

Request box(const wchar_t* text, const wchar_t* caption, UINT type)
{
    Request r;
    r.text = text;
    r.caption = caption;
    r.type = type;
    return r;
}

bool shows(const WindowDriver& d, const wchar_t* text)
{
    const std::vector<CString> texts = d.visible_texts();
    return std::find(texts.begin(), texts.end(), CString(text)) != texts.end();
}

TEST(MessageBoxDialog, ShowsTheTextAndTheButtonsOfItsTypeAndAnswersTheOneTapped)
{
    CWinApp app;
    Session session;
    session.on_title(L"Save", [](WindowDriver& d) {
        EXPECT_TRUE(shows(d, L"Keep the changes?"));
        for (const wchar_t* button : {L"Yes", L"No", L"Cancel"})
            EXPECT_TRUE(shows(d, button)) << "no button " << Session::narrow(button);
        EXPECT_EQ(d.focus_id(), IDNO) << "the focus starts on the default button";
        d.click(IDCANCEL);
    });
    EXPECT_EQ(kv::ui::ShowMessageBoxDialog(box(L"Keep the changes?", L"Save", MB_YESNOCANCEL | MB_DEFBUTTON2)),
              IDCANCEL);

    // Without a Cancel button Escape does not end the box; a button does.
    session.on_title(L"Delete", [](WindowDriver& d) {
        d.press(VK_ESCAPE);
        ASSERT_TRUE(d.exists()) << "Escape answered a box that offers no Cancel";
        EXPECT_FALSE(shows(d, L"Cancel"));
        d.press(VK_RETURN);
    });
    EXPECT_EQ(kv::ui::ShowMessageBoxDialog(box(L"Delete point 7?", L"Delete", MB_YESNO)), IDYES);
}

// A main frame that shows boxes its own way answers them; the framework's box
// is left for the rest.
class CAnsweringFrame : public CFrameWnd {
public:
    UINT handled = MB_OK;
    std::vector<std::wstring> asked;
    int ShowMessageBox(const Request& request) override
    {
        asked.push_back(request.text);
        return (request.type & MB_TYPEMASK) == handled ? IDRETRY : 0;
    }
};

TEST(MessageBoxDialog, TheMainFrameShowsTheBoxesItKnowsAndTheFrameworkTheOthers)
{
    CWinApp app;
    Session session;
    auto* frame = new CAnsweringFrame;
    ASSERT_TRUE(frame->Create(nullptr, L"Main"));
    app.m_pMainWnd = frame;
    EXPECT_EQ(kv::ui::ScreenMessageBox(box(L"Stored.", L"Store", MB_OK)), IDRETRY);
    session.on_title(L"Retry", [](WindowDriver& d) { d.click(IDRETRY); });
    frame->handled = MB_YESNO;
    EXPECT_EQ(kv::ui::ScreenMessageBox(box(L"Try again?", L"Retry", MB_RETRYCANCEL)), IDRETRY);
    EXPECT_EQ(frame->asked, (std::vector<std::wstring>{L"Stored.", L"Try again?"}));
    app.m_pMainWnd = nullptr;
    frame->DestroyWindow();
}

// The application's run shows its boxes on the screen, unless someone (a
// test) answers them already; afterwards the earlier handler is back.
class CBoxApp : public CWinApp {
public:
    kv::msgbox::Handler during;
    BOOL InitInstance() override
    {
        during = kv::msgbox::set_handler(nullptr);
        kv::msgbox::set_handler(during);
        return FALSE;
    }
};

TEST(MessageBoxDialog, TheApplicationsRunShowsItsBoxesOnTheScreen)
{
    using Show = int (*)(const Request&);
    {
        CBoxApp app;
        AfxWinMain();
        ASSERT_TRUE(app.during);
        const Show* shown = app.during.target<Show>();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(*shown, &kv::ui::ScreenMessageBox);
        EXPECT_FALSE(kv::msgbox::set_handler(nullptr)) << "the run left its handler behind";
    }
    Session session;
    CBoxApp app;
    AfxWinMain();
    ASSERT_TRUE(app.during);
    EXPECT_EQ(app.during.target<Show>(), nullptr) << "the test's answers were replaced";
}

}  // namespace
