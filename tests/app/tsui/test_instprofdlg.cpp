// The instrument type and profile dialog through the test driver: opening
// keeps a connection, another profile ends it, a new name that begins an
// existing one is refused, Cancel writes the settings and the log note,
// and its picture.
#include <gtest/gtest.h>

#include <string>

#include "../../support/PictureReference.h"
#include "../core/ExchangeProject.h"
#include "../core/FakePort.h"
#include "app/mainframe/Prompt.h"
#include "app/totalstation/InstProfDlg.h"
#include "app/totalstation/T2.h"
#include "draw/Canvas.h"
#include "screen/WindowSurfaces.h"

using kv::ui::test::WindowDriver;

namespace {

// Each test queues handlers with session().on before it calls DoModal. The dialog then runs its
// handler while the modal call is in progress, and the handler must end by clicking a closing
// button or DoModal would not return. Results are carried out through captured locals and checked
// afterwards.
class InstProf : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The project comes first because app(), session() and t2() all reach through it.
        project = std::make_unique<kvtest::ExchangeProject>();
        ASSERT_TRUE(project->opened);
        surfaces = std::make_unique<kv::screen::WindowSurfaces>();
        // Two total-station profiles, the first current.
        while (t2().GetProfileCount() > 1)
            t2().DeleteProfile(t2().GetProfileCount() - 1);
        // The loop above deletes from the last index down and stops at one profile, but it would
        // also pass over an empty list, so at least one is required here.
        ASSERT_GE(t2().GetProfileCount(), 1);
        t2().AddProfile(L"Site A", 0);
        ASSERT_EQ(t2().GetProfileCount(), 2);
        // Selected explicitly, so the starting profile does not depend on which one AddProfile
        // leaves current.
        t2().SelectProfile(0);
        first = t2().GetProfileName();
    }
    void TearDown() override
    {
        // TearDown also runs after a failed SetUp, when project may still be null and t2() could
        // not be reached. The disconnect has to come before project.reset() for the same reason.
        if (project)
            t2().Disconnect(0);
        surfaces.reset();
        project.reset();
        kv::draw::release_font_caches();
    }
    CKestrovaApp& app() { return project->app(); }
    kv::ui::test::Session& session() { return project->session(); }
    T2& t2() { return *app().GetT2(); }
    // The type and model are chosen and the fake port is put in place before Connect, which then
    // has no real port to open. A failed assertion here leaves only this helper, not the calling
    // test.
    void ConnectManualModel()
    {
        app().SetInstType(2);
        ASSERT_TRUE(t2().SelectModel(kvtest::kModelManual, 1));
        kvtest::use_fake_port(app(), port);
        ASSERT_EQ(t2().Connect(nullptr), 1);
    }
    void Look(WindowDriver& d, const char* name)
    {
        // Waiting messages are handled first, so the capture shows the dialog after its pending
        // updates.
        session().pump();
        const kv::draw::OwnedImage picture = surfaces->capture(d.hwnd());
        ASSERT_FALSE(picture.view().empty()) << name;
        EXPECT_TRUE(kvtest::matches_reference(picture.view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/" + name + ".png"));
    }

    std::unique_ptr<kvtest::ExchangeProject> project;
    std::unique_ptr<kv::screen::WindowSurfaces> surfaces;
    // A member rather than a local of ConnectManualModel, because the connection goes on using it
    // after that helper returns.
    kvtest::FakePort port;
    CString first;
};

}  // namespace

TEST_F(InstProf, OpeningKeepsTheConnectionAndAnotherProfileEndsIt)
{
    ConnectManualModel();
    // Starts false, so the test also fails if the handler never runs.
    bool keptOnOpening = false;
    session().on<CInstProfDlg>([&](WindowDriver& d) {
        // Read before anything is clicked, so it reflects opening alone.
        keptOnOpening = t2().IsConnected() == 1;
        EXPECT_TRUE(d.is_checked(CInstProfDlg::IDC_TYPE_TS));
        EXPECT_EQ(dynamic_cast<CXGDialog*>(d.wnd())->GetOkCaption(), CString(L"Disconnect"));
        EXPECT_FALSE(d.is_visible(CInstProfDlg::IDC_ADD));
        EXPECT_FALSE(d.is_visible(CInstProfDlg::IDC_NAME));
        EXPECT_TRUE(d.is_enabled(CInstProfDlg::IDC_NEW));
        Look(d, "tsui_instprof");
        // The checks and the picture above describe the connected state, so they must come before
        // this choice, which ends it.
        d.choose(CInstProfDlg::IDC_PROFILES, L"Site A");
        EXPECT_EQ(t2().IsConnected(), 0);
        EXPECT_EQ(t2().GetProfileName(), CString(L"Site A"));
        d.click(IDCANCEL);
    });
    CInstProfDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(keptOnOpening);
}

TEST_F(InstProf, ANewNameThatBeginsAnExistingOneIsRefused)
{
    app().SetInstType(2);
    std::vector<CString> told;
    int asked = 0;
    // First "Site", refused; then "Pit", taken.
    session().on<CInstProfDlg>([&](WindowDriver& d) {
        // The three prompt handlers are taken in the order they are queued: name entry, refusal
        // notice, name entry again. They must all be queued before the click on IDC_NEW, since the
        // prompts open while that click is being handled.
        session().on<CPrompt>([&](WindowDriver& p) {
            ++asked;
            p.type(IDC_PROMPT_INPUT, L"Site");
            p.click(IDOK);
        });
        session().on<CPrompt>([&](WindowDriver& p) {
            told.push_back(dynamic_cast<CPrompt*>(p.wnd())->GetMessage());
            p.click(IDCANCEL);
        });
        session().on<CPrompt>([&](WindowDriver& p) {
            ++asked;
            p.type(IDC_PROMPT_INPUT, L"Pit");
            p.click(IDOK);
        });
        d.click(CInstProfDlg::IDC_NEW);
        d.click(IDCANCEL);
    });
    CInstProfDlg dlg;
    dlg.DoModal();
    // Only the name entries count here; the refusal is counted in told.
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(told.size(), 1u);
    // Two profiles from SetUp plus "Pit" make three, so the refused "Site", which begins "Site A",
    // added none.
    EXPECT_EQ(t2().GetProfileCount(), 3);
    EXPECT_EQ(t2().GetProfileName(), CString(L"Pit"));
}

TEST_F(InstProf, CancelWritesTheSettingsAndTheNote)
{
    app().SetInstType(3);
    // With the old file gone, the AutoReconnect line found below can only have been written during
    // this test.
    std::filesystem::remove(project->folder.programs / "norvix.ini");
    session().on<CInstProfDlg>([](WindowDriver& d) {
        EXPECT_TRUE(d.is_checked(CInstProfDlg::IDC_TYPE_MANUAL));
        // The manual instrument has no profiles to choose.
        EXPECT_FALSE(d.is_enabled(CInstProfDlg::IDC_PROFILES));
        d.click(CInstProfDlg::IDC_AUTO_RECONNECT);
        d.click(IDCANCEL);
    });
    CInstProfDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // One click toggles the box, so a value of 1 means it opened unticked.
    EXPECT_EQ(app().m_autoReconnect, 1);
    EXPECT_NE(project->folder.ini_text().find("AutoReconnect=YES"), std::string::npos) << project->folder.ini_text();
    const std::string raw = kvtest::read_bytes(project->dir / "Site.raw");
    EXPECT_NE(raw.find("--Instrument Selected: Type=Total Station,Profile=None,Model=Demo"), std::string::npos) << raw;
}

TEST_F(InstProf, ConnectingTheManualInstrumentClosesTheDialog)
{
    app().SetInstType(3);
    session().on<CInstProfDlg>([](WindowDriver& d) {
        EXPECT_TRUE(d.is_enabled(IDOK));
        d.click(IDOK);
    });
    CInstProfDlg dlg;
    // The handler never clicks Cancel, so DoModal returning IDOK shows that the connect button
    // itself closed the dialog.
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(t2().IsConnected(), 1);
}

// The box shows the automatic reconnect the settings file holds, and what the
// surveyor leaves ticked is in force and written back, whichever way it went.
TEST_F(InstProf, TheReconnectBoxShowsTheKeptChoiceAndKeepsTheNewOne)
{
    // Each row gives the value in the file, whether the box is clicked, then the setting and text
    // expected afterwards. For example, "YES" with a click opens ticked, is toggled off, and must
    // leave 0 and "AutoReconnect=NO".
    const struct {
        const char* kept;
        bool clicked;
        int inForce;
        const char* written;
    } cases[] = {
        {"YES", false, 1, "AutoReconnect=YES"},
        {"YES", true, 0, "AutoReconnect=NO"},
        {"NO", false, 0, "AutoReconnect=NO"},
        {"NO", true, 1, "AutoReconnect=YES"},
    };
    app().SetInstType(3);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kept) + (c.clicked ? ", clicked" : ", left"));
        project->folder.write_ini(std::string("[SETTINGS]\nAutoReconnect=") + c.kept + "\n");
        // Loaded again for each row, so the choice left by the row before does not carry over.
        app().LoadSettings(nullptr, nullptr);
        bool shown = !c.inForce;
        session().on<CInstProfDlg>([&](WindowDriver& d) {
            shown = d.is_checked(CInstProfDlg::IDC_AUTO_RECONNECT);
            if (c.clicked)
                d.click(CInstProfDlg::IDC_AUTO_RECONNECT);
            d.click(IDCANCEL);
        });
        CInstProfDlg dlg;
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(shown, std::string(c.kept) == "YES");
        EXPECT_EQ(app().m_autoReconnect, c.inForce);
        EXPECT_NE(project->folder.ini_text().find(c.written), std::string::npos) << project->folder.ini_text();
    }
}

// Laid out for 640 pixels, the dialog shown wider keeps its drop-down's right
// margin at its own right edge; buttons stay where the layout puts them.
TEST(InstProfScreens, TheProfileListFollowsTheDialogsWidth)
{
    const struct {
        int width, height;
    } screens[] = {{640, 480}, {800, 600}};
    // A negative value marks the first pass. Later passes cannot be mistaken for it, because a
    // margin is asserted positive before it is stored.
    int margin640 = -1;
    CRect new640;
    for (const auto& s : screens) {
        SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
        // The screen size is fixed when the project is built, so each size gets its own project,
        // destroyed before the next pass begins.
        kvtest::ExchangeProject project("Site", std::string(), s.width, s.height);
        ASSERT_TRUE(project.opened);
        project.app().SetInstType(2);
        int margin = -1;
        CRect newButton;
        project.session().on<CInstProfDlg>([&](WindowDriver& d) {
            CRect client;
            d.wnd()->GetClientRect(&client);
            EXPECT_EQ(client.Width(), s.width);
            // Measured from the right edge, so it stays constant only if the list grows with the
            // dialog: a list ending at 630 of 640 would have to end at 790 of 800.
            margin = client.right - d.rect(CInstProfDlg::IDC_PROFILES).right;
            newButton = d.rect(CInstProfDlg::IDC_NEW);
            d.click(IDCANCEL);
        });
        CInstProfDlg dlg;
        dlg.DoModal();
        ASSERT_GT(margin, 0);
        if (margin640 < 0) {
            margin640 = margin;
            new640 = newButton;
        } else {
            EXPECT_EQ(margin, margin640);
            // The whole rectangle is compared, so the button may neither move nor change size.
            EXPECT_EQ(newButton, new640);
        }
    }
}
