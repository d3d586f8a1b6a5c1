#include <gtest/gtest.h>

#include <filesystem>
#include <chrono>
#include <fstream>
#include <thread>
#include <iterator>
#include <vector>

#include "StartedApp.h"
#include "app/core/KestrovaApp.h"
#include "app/core/NoteDlg.h"
#include "app/mainframe/Prompt.h"
#include "audio/audio.h"
#include "compute/Pnt.h"
#include "ui/CLoadStr.h"

namespace fs = std::filesystem;
using kv::ui::test::WindowDriver;

namespace {

class NoteDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        started = std::make_unique<kvtest::StartedApp>(folder);
        ASSERT_TRUE(started->started);
        // The quit the start-up left queued (the project manager was left)
        // is not for the dialogs run here.
        MSG m;
        while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
        project = folder.root / "Job 1";
        fs::create_directories(project);
        kv::audio::set_device(&device);
        point.SetIdTxt(L"P7");
        point.SetNote(L"kerb");
        std::vector<std::uint8_t> samples(5000);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<std::uint8_t>(i);
        device.SetInput(samples);
    }
    void TearDown() override
    {
        kv::audio::set_device(nullptr);
        started.reset();
    }
    kv::ui::test::Session& session() { return started->session; }
    CString ProjectFolder() const { return CString::FromUtf8(project.string() + "/"); }
    fs::path VoiceFile() const { return project / (CLoadStr(23285).ToUtf8() + "P7.wav"); }
    std::vector<std::uint8_t> VoiceBytes() const
    {
        std::ifstream in(VoiceFile(), std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    // Record, play, stop, delete enabled.
    static std::vector<bool> Buttons(WindowDriver& d)
    {
        return {d.is_enabled(CNoteDlg::IDC_NOTE_RECORD), d.is_enabled(CNoteDlg::IDC_NOTE_PLAY),
                d.is_enabled(CNoteDlg::IDC_NOTE_STOP), d.is_enabled(CNoteDlg::IDC_NOTE_DELETE)};
    }

    kvtest::ProgramFolder folder;
    std::unique_ptr<kvtest::StartedApp> started;
    fs::path project;
    kv::audio::MemoryDevice device;
    Pnt point;
};

}  // namespace

TEST_F(NoteDialog, RecordPlayDeleteAndTheNote)
{
    CNoteDlg dlg;
    dlg.SetFolder(ProjectFolder());
    dlg.SetPoint(&point);
    session().on<CNoteDlg>([&](WindowDriver& d) {
        EXPECT_NE(dlg.GetTitle().Find(L"P7"), -1);
        EXPECT_EQ(d.text(CNoteDlg::IDC_NOTE_EDIT), CString(L"kerb"));
        EXPECT_EQ(Buttons(d), (std::vector<bool>{true, false, false, false}));

        d.click(CNoteDlg::IDC_NOTE_RECORD);
        EXPECT_TRUE(dlg.GetSound().IsRecording());
        EXPECT_EQ(Buttons(d), (std::vector<bool>{true, false, true, false}));
        d.click(CNoteDlg::IDC_NOTE_STOP);
        EXPECT_FALSE(dlg.GetSound().IsRecording());
        EXPECT_FALSE(d.is_checked(CNoteDlg::IDC_NOTE_RECORD));
        EXPECT_EQ(Buttons(d), (std::vector<bool>{false, true, false, true}));
        EXPECT_EQ(VoiceBytes().size(), 5044u);

        d.click(CNoteDlg::IDC_NOTE_PLAY);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (dlg.GetSound().IsPlaying() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_EQ(device.Played().size(), 5000u);

        // Asked first; No keeps the file.
        session().on<CPrompt>([](WindowDriver& p) { p.click(IDCANCEL); });
        d.click(CNoteDlg::IDC_NOTE_DELETE);
        EXPECT_TRUE(fs::exists(VoiceFile()));
        session().on<CPrompt>([](WindowDriver& p) {
            EXPECT_EQ(dynamic_cast<CPrompt*>(p.wnd())->GetMessage(), CString(CLoadStr(23296)));
            p.click(IDOK);
        });
        d.click(CNoteDlg::IDC_NOTE_DELETE);
        EXPECT_FALSE(fs::exists(VoiceFile()));
        EXPECT_EQ(Buttons(d), (std::vector<bool>{true, false, false, false}));

        // A long note stops at the 32 characters the point table holds,
        // and all 32 are kept when the field loses the focus.
        d.type(CNoteDlg::IDC_NOTE_EDIT, L"0123456789012345678901234567890123456789");
        d.check(CNoteDlg::IDC_NOTE_KEEP);
        EXPECT_EQ(d.text(CNoteDlg::IDC_NOTE_EDIT), CString(L"01234567890123456789012345678901"));
        d.click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strNote, CString(L"01234567890123456789012345678901"));
    EXPECT_EQ(dlg.m_bKeepNote, 1);
}

TEST_F(NoteDialog, ClosingWhileRecordingCompletesTheFile)
{
    CNoteDlg dlg;
    dlg.SetFolder(ProjectFolder());
    dlg.SetPoint(&point);
    session().on<CNoteDlg>([&](WindowDriver& d) {
        d.click(CNoteDlg::IDC_NOTE_RECORD);
        d.click(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_FALSE(dlg.GetSound().IsRecording());
    const auto bytes = VoiceBytes();
    ASSERT_EQ(bytes.size(), 5044u);
    EXPECT_EQ(bytes[40] | (bytes[41] << 8), 5000);

    // Opened again, the point has its voice note.
    CNoteDlg again;
    again.SetFolder(ProjectFolder());
    again.SetPoint(&point);
    EXPECT_EQ(again.HasVoiceNote(), 1);
}

TEST_F(NoteDialog, AFailedRecordingLeavesNothing)
{
    device.SetOpenError("device busy");
    CNoteDlg dlg;
    dlg.SetFolder(ProjectFolder());
    dlg.SetPoint(&point);
    session().on<CNoteDlg>([&](WindowDriver& d) {
        session().on<CPrompt>([](WindowDriver& p) {
            EXPECT_EQ(dynamic_cast<CPrompt*>(p.wnd())->GetMessage(), CString(L"device busy"));
            p.click(IDCANCEL);
        });
        d.click(CNoteDlg::IDC_NOTE_RECORD);
        EXPECT_FALSE(d.is_checked(CNoteDlg::IDC_NOTE_RECORD));
        EXPECT_EQ(Buttons(d), (std::vector<bool>{true, false, false, false}));
        d.click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FALSE(fs::exists(VoiceFile()));
}

TEST_F(NoteDialog, HeaderOffersTheNotesHelpPage)
{
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    ASSERT_NE(app, nullptr);
    // The help folder is the one beside the program whose name starts with "Help".
    fs::create_directories(folder.programs / "Help");
    const CString helpFolder = app->GetHelpPath();
    ASSERT_FALSE(helpFolder.IsEmpty());
    std::ofstream(fs::path(helpFolder.ToUtf8()) / "notes.htm") << "<html></html>";

    CNoteDlg dlg;
    dlg.SetFolder(ProjectFolder());
    dlg.SetPoint(&point);
    session().on<CNoteDlg>([&](WindowDriver& d) {
        EXPECT_FALSE(dlg.GetHelpFile().IsEmpty());
        EXPECT_NE(dlg.GetHeader()->GetImages() & XGH_HELP, 0);
        d.click(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}
