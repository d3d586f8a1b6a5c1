// The user coordinate-system list at start-up, and the user-defined systems'
// export, import and backup, driven as a surveyor would.
#include <filesystem>

#include "../coordsys/UserSystems.h"
#include "StartedApp.h"
#include "app/coordsys/GeoCoordSys.h"
#include "app/coordsys/GeocsCollection.h"
#include "app/mainframe/FileBrowse.h"
#include "app/mainframe/Prompt.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;
using kvtest::ProgramFolder;
namespace fs = std::filesystem;

namespace {

constexpr UINT IDS_CHECK_MISSING = 15402;
constexpr UINT IDS_DEFAULT_MISSING = 15392;
constexpr UINT IDS_IMPORTED = 15397;
constexpr UINT IDS_EXPORTED = 15398;
// A count of one has a text of its own; the test that imports two systems expects IDS_IMPORTED.
constexpr UINT IDS_IMPORTED_ONE = 37661;

// A program folder with its dictionary folder; the application is started
// by the test once it has queued what the surveyor will do.
struct UserCoordSys : ::testing::Test {
    UserCoordSys()
    {
        fs::create_directories(folder.programs / "mapping");
        mapping = CString::FromUtf8((folder.programs / "mapping").string());
        // Set through a temporary, so the setting has to outlast the object. It is made here
        // because a test may file systems in this folder before it calls start().
        CGeoCoordSys().SetDictionaryFolder(mapping);
    }
    ~UserCoordSys() override
    {
        kvtest::shut_down(session, app);
        // The cache belongs to the class, not to one object. Without this, a definition read in
        // one test could still be found in the next, whose folder does not hold it.
        CGeoCoordSys::ClearDefinitionCache();
        drain();
    }
    // Messages left queued, the start-up's quit among them (the project
    // manager was left), are not for the dialogs that follow.
    static void drain()
    {
        MSG m;
        while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    // Two names A and B give CSListCount=2, CSList00=A and CSList01=B. The extra text follows
    // directly, so it has to open with its own group header or its keys would fall into the list's
    // group.
    void write_list(const std::vector<std::string>& names, const std::string& extra = std::string())
    {
        std::string ini = "[COORDSYSLIST]\nCSListCount=" + std::to_string(names.size()) + "\n";
        for (size_t i = 0; i < names.size(); ++i) {
            char key[32];
            std::snprintf(key, sizeof key, "CSList%02zu", i);
            ini += std::string(key) + "=" + names[i] + "\n";
        }
        folder.write_ini(ini + extra);
    }
    // Starts the program; the start-up project manager is left at once.
    void start()
    {
        // Queued before InitInstance, because the project manager comes up inside that call. For
        // the same reason a test has to queue its handlers for start-up prompts before it calls
        // start().
        session.on<CDlgStart>([](WindowDriver& w) { w.click(IDCANCEL); });
        app = std::make_unique<kvtest::TestApp>(folder);
        app->InitInstance();
        session.pump();
        drain();
    }
    std::vector<CString> list() const { return *app->GetCoordSysList(); }
    CString backup() const { return mapping + L"/BackupUserCoordSys.csmap"; }
    // The chooser's tree texts from its root down to the dictionary folder.
    std::vector<CString> mapping_tree_path() const
    {
        // The path starts with the tree's root text, then takes one entry per folder:
        // /tmp/x/mapping gives the root, "tmp", "x" and "mapping".
        std::vector<CString> path = {CString(CLoadStr(22338))};
        for (const auto& part : (folder.programs / "mapping").relative_path())
            path.push_back(CString::FromUtf8(part.string()));
        return path;
    }

    // The order of these members matters. They are destroyed from last to first, so the
    // application goes before the session that answers its dialogs and the folder that holds its
    // files.
    ProgramFolder folder;
    CString mapping;
    kv::ui::test::Session session;
    std::unique_ptr<kvtest::TestApp> app;
};

// The prompt shows its message in one of two fields, by its length.
CString shown_message(WindowDriver& d)
{
    return d.is_visible(IDC_PROMPT_LONG_MESSAGE) ? d.text(IDC_PROMPT_LONG_MESSAGE) : d.text(IDC_PROMPT_MESSAGE);
}

// Builds the expected message from the same string resource, so the checks do not depend on its
// wording.
CString count_text(UINT format, int count)
{
    CString text;
    text.Format(CLoadStr(format), count);
    return text;
}

}  // namespace

TEST_F(UserCoordSys, MissingSystemsAreShownFourAtATimeAndLeaveTheListWhateverTheAnswer)
{
    // Seven of the eight entries are unknown, but gone:2 and GONE:2 are one name in two spellings.
    // That leaves six missing systems, of which the prompt shows the first four.
    write_list({"GONE:1", "UTM83-11", "gone:2", "GONE:3", "GONE:4", "GONE:5", "GONE:6", "GONE:2"});
    CString asked;
    session.on<CPrompt>([&](WindowDriver& d) {
        asked = shown_message(d);
        d.click(IDCANCEL);  // No
    });
    start();
    for (const wchar_t* shown : {L"GONE:1\r\n", L"gone:2\r\n", L"GONE:3\r\n", L"GONE:4\r\n"})
        EXPECT_NE(asked.Find(shown), -1) << CString(shown).ToUtf8();
    EXPECT_EQ(asked.Find(L"GONE:5"), -1);
    // The prompt ends by offering the backup file, named with its full path.
    EXPECT_NE(asked.Find(backup() + L"?"), -1);
    // Both spellings of the twice-listed name go.
    EXPECT_EQ(list(), std::vector<CString>{L"UTM83-11"});
}

TEST_F(UserCoordSys, SettingsWithoutAListGiveTheFallbackAlone)
{
    // The list's group is absent altogether here, which is a different case from a list with a
    // count of 0.
    folder.write_ini("[SETTINGS]\nTraceLog=0\n");
    start();
    EXPECT_EQ(list(), std::vector<CString>{L"UTM83-11"});
    EXPECT_TRUE(session.message_boxes().empty());
}

TEST_F(UserCoordSys, ListOfKnownSystemsIsNotQuestioned)
{
    // No prompt handler is queued, so a question at start-up would find no answer.
    write_list({"UTM83-11", "LL84"});
    start();
    EXPECT_EQ(list(), (std::vector<CString>{L"UTM83-11", L"LL84"}));
}

TEST_F(UserCoordSys, RestoredSystemsStayInTheListAndOnlyTheStillMissingGo)
{
    // A user system backed up, then lost from the dictionaries.
    ASSERT_EQ(kvtest::file_user_system(mapping, "SITE:A"), 1);
    {
        CGeocsCollection systems;
        systems.AddNames({L"SITE:A"}, nullptr);
        // The backup has to be written while the system is still in the dictionaries; after the
        // deletion below there would be nothing to write, and the count would not be 1.
        ASSERT_EQ(systems.WriteUserFile(backup()), 1);
        CGeoCoordSys gone;
        gone.SetName(L"SITE:A");
        ASSERT_EQ(gone.DeleteFromDictionaries(nullptr), 1);
    }
    write_list({"SITE:A", "GONE:1", "UTM83-11"});

    CString result;
    session.on<CPrompt>([](WindowDriver& d) { d.click(IDOK); });  // restore: Yes
    session.on<CFileBrowseKV>([](WindowDriver& d) {
        d.select_row(IDC_FB_LIST, L"BackupUserCoordSys.csmap");
        d.click(IDOK);
    });
    // The second prompt reports the result. The two prompt handlers are taken in the order in
    // which they were queued.
    session.on<CPrompt>([&](WindowDriver& d) {
        result = shown_message(d);
        d.click(IDCANCEL);
    });
    start();
    EXPECT_EQ(result, count_text(IDS_IMPORTED_ONE, 1));
    // SITE:A keeps its place at the front, and GONE:1 leaves without a further question.
    EXPECT_EQ(list(), (std::vector<CString>{L"SITE:A", L"UTM83-11"}));
    EXPECT_TRUE(kvtest::known(mapping, L"SITE:A"));
    // The settings file written at the end keeps the restored system.
    EXPECT_NE(folder.ini_text().find("SITE:A"), std::string::npos);
    EXPECT_EQ(folder.ini_text().find("GONE:1"), std::string::npos);
}

TEST_F(UserCoordSys, UnknownDefaultSystemIsKeptAndTheUserIsTold)
{
    // The list itself is complete, so the single prompt can only be about the default system named
    // by DatumHorz.
    write_list({"UTM83-11"}, "[DEFAULTS]\nDatumHorz=LOST:9\n");
    CString told;
    session.on<CPrompt>([&](WindowDriver& d) {
        told = shown_message(d);
        d.click(IDCANCEL);
    });
    start();
    CString expected;
    expected.Format(CLoadStr(IDS_DEFAULT_MISSING), L"LOST:9");
    EXPECT_EQ(told, expected);
    EXPECT_EQ(app->GetDefaultCoordSysName(), CString(L"LOST:9"));
    // The name was in the file before the start too. This write is the step that would replace it
    // if the program had switched to another default.
    app->SaveSettings();
    EXPECT_NE(folder.ini_text().find("DatumHorz=LOST:9"), std::string::npos);
}

TEST_F(UserCoordSys, ExportThenImportBringsTheSystemsBackAndWritesTheBackup)
{
    write_list({"UTM83-11"});
    start();
    ASSERT_EQ(kvtest::file_user_system(mapping, "SITE:E", 10.0), 1);
    ASSERT_EQ(kvtest::file_user_system(mapping, "SITE:F", 20.0), 1);

    CString message;
    session.on<CFileBrowseKV>([&](WindowDriver& d) {
        d.select_tree_item(IDC_FB_TREE, mapping_tree_path());
        // Typed without an extension; the chooser's result is looked for as mine.csmap.
        d.type(IDC_FB_NAME, L"mine");
        d.click(IDOK);
    });
    session.on<CPrompt>([&](WindowDriver& d) {
        message = shown_message(d);
        d.click(IDCANCEL);
    });
    app->ExportUserCoordSys();
    EXPECT_EQ(message, count_text(IDS_EXPORTED, 2));
    const fs::path exported = folder.programs / "mapping" / "mine.csmap";
    ASSERT_TRUE(fs::exists(exported));
    // The file has a header of 5 bytes and 1300 bytes for each system: 5 + 2 * 1300 = 2605.
    EXPECT_EQ(fs::file_size(exported), 5u + 2u * 1300u);

    // Both lost, then imported from the export: the backup follows.
    for (const wchar_t* key : {L"SITE:E", L"SITE:F"}) {
        CGeoCoordSys gone;
        gone.SetName(key);
        // Both systems have to be gone first, or finding them after the import would prove
        // nothing.
        ASSERT_EQ(gone.DeleteFromDictionaries(nullptr), 1);
    }
    session.on<CFileBrowseKV>([&](WindowDriver& d) {
        d.select_row(IDC_FB_LIST, L"mine.csmap");
        d.click(IDOK);
    });
    session.on<CPrompt>([&](WindowDriver& d) {
        message = shown_message(d);
        d.click(IDCANCEL);
    });
    app->ImportUserCoordSys();
    EXPECT_EQ(message, count_text(IDS_IMPORTED, 2));
    EXPECT_TRUE(kvtest::known(mapping, L"SITE:E"));
    EXPECT_TRUE(kvtest::known(mapping, L"SITE:F"));
    ASSERT_TRUE(fs::exists(backup().ToUtf8()));
    // The same size as the export, since the backup written after the import holds the same two
    // systems.
    EXPECT_EQ(fs::file_size(backup().ToUtf8()), 5u + 2u * 1300u);
    // The import leaves the list as it was.
    EXPECT_EQ(list(), std::vector<CString>{L"UTM83-11"});
}

TEST_F(UserCoordSys, CancelledChoosersShowNoMessageAndWriteNothing)
{
    write_list({"UTM83-11"});
    start();
    session.on<CFileBrowseKV>([](WindowDriver& d) { d.click(IDCANCEL); });
    app->ExportUserCoordSys();
    session.on<CFileBrowseKV>([](WindowDriver& d) { d.click(IDCANCEL); });
    app->ImportUserCoordSys();
    // A cancelled import has to stop before the step that writes the backup after a successful
    // one.
    EXPECT_FALSE(fs::exists(backup().ToUtf8()));
    EXPECT_TRUE(session.message_boxes().empty());
}

TEST_F(UserCoordSys, BackupWithNoUserSystemHoldsTheHeaderAlone)
{
    write_list({"UTM83-11"});
    start();
    app->BackupUserCoordSys();
    ASSERT_TRUE(fs::exists(backup().ToUtf8()));
    // With no user system the size formula leaves its constant part: 5 + 0 * 1300.
    EXPECT_EQ(fs::file_size(backup().ToUtf8()), 5u);
}
