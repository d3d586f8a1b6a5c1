/*
 * Opens the file browser on a temporary folder of files with chosen names and sizes, and checks
 * what it lists, when its buttons are enabled and which path it hands back. The fixture writes the
 * files before a test starts, and each dialog test queues a handler that drives the browser and
 * then calls DoModal, which runs it. Prompts and viewers opened from the browser get handlers of
 * their own, queued inside the first one just before the click that opens them. The static text
 * helpers are tested without any dialog.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DialogKitApp.h"
#include "app/mainframe/FileBrowse.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/TextDlg.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;
using kvtest::DialogKitTest;
namespace fs = std::filesystem;

namespace {

void write_file(const fs::path& path, size_t bytes)
{
    // Binary mode keeps the size on disk equal to the byte count asked for, which the size column
    // is checked against.
    std::ofstream out(path, std::ios::binary);
    out << std::string(bytes, 'x');
}

// A text file of that many bytes in lines of 80 (the last one shorter).
void write_text(const fs::path& path, size_t bytes)
{
    // The current length decides the next character: offsets 78 and 79 of each 80 become CR and
    // LF, so a line is 78 letters and its end. 500000 is 6250 whole lines; 500001 adds a single
    // letter after the last line end.
    std::string text;
    text.reserve(bytes);
    while (text.size() < bytes)
        text += text.size() % 80 == 78 ? '\r' : text.size() % 80 == 79 ? '\n' : 'x';
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before anything reads it.
    std::ofstream(path, std::ios::binary) << text;
}

// A folder of survey files beside the program folder.
struct FileBrowseTest : DialogKitTest {
    FileBrowseTest()
    {
        data = folder.root / "Data";
        fs::create_directories(data / "Sub");
        write_file(data / "b.JPG", 10);
        // 1023 and 1536 bytes sit on either side of the step from bytes to KB, and the mixed-case
        // extension of b.JPG tests the pattern matching.
        write_file(data / "a.tif", 1023);
        write_file(data / "c.jpg", 1536);
        write_file(data / "notes.txt", 5);
        // These two sizes are the last one the viewer accepts and the first one it refuses.
        write_text(data / "view.txt", 500000);
        write_text(data / "big.txt", 500001);
    }
    // The closing slash is part of the folder form the browser takes and returns, so a file name
    // can be appended directly.
    CString data_folder() const { return CString::FromUtf8(data.string()) + L"/"; }
    // The tree's texts from its root down to the data folder.
    std::vector<CString> tree_path() const
    {
        // The first entry is the tree root's caption from the string table. relative_path leaves
        // out the leading slash, so the rest is one entry per folder: /tmp/x/Data would give tmp,
        // x, Data.
        std::vector<CString> path = {CString(CLoadStr(22338))};
        for (const auto& part : data.relative_path())
            path.push_back(CString::FromUtf8(part.string()));
        return path;
    }
    // The file names the list shows, in order.
    static std::vector<CString> listed(WindowDriver& d)
    {
        auto* list = static_cast<CListCtrl*>(CWnd::FromHandle(d.item(IDC_FB_LIST)));
        std::vector<CString> names;
        for (int i = 0; i < list->GetItemCount(); ++i)
            names.push_back(list->GetItemText(i, 0));
        return names;
    }
    fs::path data;
};

}  // namespace

TEST(FileBrowseTexts, SizeTextByMagnitude)
{
    // KB and MB values are rounded: 1536 / 1024 is 1.5 and shows as 2 KB. The unit is chosen from
    // the unrounded size, so 1048575 shows as 1024 KB and only one byte more gives 1 MB. There is
    // no larger unit: 5 << 30 bytes are 5120 MB, and the ULL keeps that shift from overflowing an
    // int.
    const struct {
        unsigned long long bytes;
        const wchar_t* text;
    } cases[] = {{0, L"0 bytes"},          {1023, L"1023 bytes"},       {1024, L"1 KB"},
                 {1536, L"2 KB"},          {1048575, L"1024 KB"},       {1048576, L"1 MB"},
                 {5ULL << 30, L"5120 MB"}};
    for (const auto& c : cases)
        EXPECT_EQ(CFileBrowseKV::SizeText(c.bytes), c.text) << c.bytes;
}

TEST(FileBrowseTexts, SaveNameGetsThePatternsExtensionOnlyWhenItHasNone)
{
    // An extension is added only when the name has none and the pattern names a definite one. The
    // wildcards *.* and *, and a pattern without a dot, leave the name as typed; survey.txt keeps
    // its own ending even under *.xml.
    const struct {
        const wchar_t *name, *patterns, *result;
    } cases[] = {
        {L"survey", L"*.xml", L"survey.xml"},   {L"survey.txt", L"*.xml", L"survey.txt"},
        {L"survey", L"*.*", L"survey"},         {L"survey", L"*", L"survey"},
        {L"survey", L"*.csv", L"survey.csv"},   {L"survey", L"points", L"survey"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CFileBrowseKV::CompleteSaveName(c.name, c.patterns), c.result) << c.name << " " << c.patterns;
}

TEST(FileBrowseTexts, NamesWithForbiddenCharactersAreRefused)
{
    // The apostrophe is refused along with the characters that file systems commonly forbid.
    for (const wchar_t* bad : {L"a*b", L"a?b", L"a\\b", L"a/b", L"a:b", L"a\"b", L"o'clock", L"a<b", L"a>b", L"a|b"})
        EXPECT_EQ(CFileBrowseKV::HasInvalidChars(bad), 1) << bad;
    EXPECT_EQ(CFileBrowseKV::HasInvalidChars(L"job 12-b.xml"), 0);
}

TEST_F(FileBrowseTest, OpenListsEveryPatternSortedIgnoringCaseAndChoosesAFile)
{
    CFileBrowse browse;
    browse.SetTitle(L"Import Photos");
    browse.SetFlags(FB_OPEN);
    browse.SetFilter(L"*.jpg,*.tif");
    browse.SetFolder(data_folder());
    run.session.on<CFileBrowseKV>([&](WindowDriver& d) {
        EXPECT_EQ(d.text(IDOK), CString(CLoadStr(28537)));
        EXPECT_FALSE(d.is_enabled(IDOK));
        EXPECT_FALSE(d.is_visible(IDC_FB_NAME));
        // *.jpg also takes b.JPG, so matching ignores case. The tif comes first although its
        // pattern is second: the matches of all patterns are sorted together, not listed pattern
        // by pattern.
        const std::vector<CString> expected = {L"a.tif", L"b.JPG", L"c.jpg"};
        EXPECT_EQ(listed(d), expected);
        auto* list = static_cast<CListCtrl*>(CWnd::FromHandle(d.item(IDC_FB_LIST)));
        EXPECT_EQ(list->GetItemText(0, 1), L"1023 bytes");
        EXPECT_EQ(list->GetItemText(2, 1), L"2 KB");
        d.select_row(IDC_FB_LIST, L"b.JPG");
        EXPECT_TRUE(d.is_enabled(IDOK));
        // A tap in the tree takes the choice back until a file is chosen again.
        d.select_tree_item(IDC_FB_TREE, tree_path());
        EXPECT_FALSE(d.is_enabled(IDOK));
        d.select_row(IDC_FB_LIST, L"c.jpg");
        EXPECT_TRUE(d.is_enabled(IDOK));
        d.click(IDOK);
    });
    EXPECT_EQ(browse.DoModal(), IDOK);
    // The browse object keeps the result after its dialog has closed: the folder with its closing
    // slash, the extension without its dot.
    EXPECT_EQ(browse.GetPathName(), data_folder() + L"c.jpg");
    EXPECT_EQ(browse.GetFileName(), L"c.jpg");
    EXPECT_EQ(browse.GetFolder(), data_folder());
    EXPECT_EQ(browse.GetFileExt(), L"jpg");
}

TEST_F(FileBrowseTest, AFileMatchingSeveralPatternsIsListedOnce)
{
    CFileBrowse browse;
    browse.SetFlags(FB_OPEN);
    // notes.txt matches both *.* and *.txt, and c.jpg both *.* and *.jpg. The expected list also
    // shows that the folder Sub is not listed as a file.
    browse.SetFilter(L"*.*,*.txt,*.jpg");
    browse.SetFolder(data_folder());
    run.session.on<CFileBrowseKV>([&](WindowDriver& d) {
        const std::vector<CString> expected = {L"a.tif", L"b.JPG", L"big.txt", L"c.jpg", L"notes.txt", L"view.txt"};
        EXPECT_EQ(listed(d), expected);
        d.click(IDCANCEL);
    });
    browse.DoModal();
}

TEST_F(FileBrowseTest, ChoosingAnotherFolderListsItsFiles)
{
    write_file(data / "Sub" / "inner.jpg", 3);
    CFileBrowse browse;
    // With the date and size columns left out the name is still column 0, the one listed() reads.
    browse.SetFlags(FB_OPEN | FB_NO_DATE | FB_NO_SIZE);
    browse.SetFilter(L"*.jpg");
    browse.SetFolder(data_folder());
    run.session.on<CFileBrowseKV>([&](WindowDriver& d) {
        auto path = tree_path();
        path.push_back(L"Sub");
        d.select_tree_item(IDC_FB_TREE, path);
        const std::vector<CString> expected = {L"inner.jpg"};
        EXPECT_EQ(listed(d), expected);
        d.select_row(IDC_FB_LIST, L"inner.jpg");
        d.click(IDOK);
    });
    EXPECT_EQ(browse.DoModal(), IDOK);
    EXPECT_EQ(browse.GetPathName(), data_folder() + L"Sub/inner.jpg");
}

TEST_F(FileBrowseTest, FolderChoiceHidesTheListAndAcceptsAtOnce)
{
    CFileBrowse browse;
    browse.SetFlags(FB_FOLDER);
    browse.SetFolder(data_folder());
    run.session.on<CFileBrowseKV>([&](WindowDriver& d) {
        EXPECT_EQ(d.text(IDOK), CString(CLoadStr(28536)));
        // The starting folder already counts as a choice, so OK needs no tap first, unlike when
        // opening a file.
        EXPECT_TRUE(d.is_enabled(IDOK));
        EXPECT_FALSE(d.is_visible(IDC_FB_LIST));
        d.click(IDOK);
    });
    EXPECT_EQ(browse.DoModal(), IDOK);
    EXPECT_EQ(browse.GetFolder(), data_folder());
}

TEST_F(FileBrowseTest, SaveAddsTheExtensionAndRefusesBadNames)
{
    CFileBrowse browse;
    browse.SetTitle(L"Export");
    browse.SetFlags(FB_SAVE);
    browse.SetFilter(L"*.xml");
    browse.SetFolder(data_folder());
    run.session.on<CFileBrowseKV>([&](WindowDriver& d) {
        EXPECT_TRUE(d.is_visible(IDC_FB_NAME));
        EXPECT_EQ(d.focus_id(), IDC_FB_NAME);
        EXPECT_FALSE(d.is_enabled(IDOK));
        // Any text enables OK; the characters are checked only when it is pressed. The refusal
        // leaves the browser open, so another name can be typed.
        d.type(IDC_FB_NAME, L"o'clock");
        EXPECT_TRUE(d.is_enabled(IDOK));
        run.session.on<CPrompt>([&](WindowDriver& box) {
            EXPECT_EQ(box.text(IDC_PROMPT_MESSAGE), CString(CLoadStr(28539)));
            box.click(IDCANCEL);
        });
        d.click(IDOK);
        EXPECT_TRUE(d.exists());
        d.type(IDC_FB_NAME, L"survey");
        d.click(IDOK);
    });
    EXPECT_EQ(browse.DoModal(), IDOK);
    EXPECT_EQ(browse.GetPathName(), data_folder() + L"survey.xml");
}

TEST_F(FileBrowseTest, ExistingFileIsRefusedOrReplacedOnlyAfterTheQuestion)
{
    {
        CFileBrowse browse;
        browse.SetFlags(FB_SAVE);
        browse.SetFilter(L"*.txt");
        browse.SetFolder(data_folder());
        run.session.on<CFileBrowseKV>([&](WindowDriver& d) {
            // The typed name gets its extension before the check for an existing file: notes
            // becomes notes.txt, which is there. Without FB_ASK_OVERWRITE the message offers no
            // way to replace it.
            d.type(IDC_FB_NAME, L"notes");
            run.session.on<CPrompt>([&](WindowDriver& box) {
                EXPECT_EQ(box.text(IDC_PROMPT_MESSAGE), CString(CLoadStr(28541)));
                box.click(IDCANCEL);
            });
            d.click(IDOK);
            EXPECT_TRUE(d.exists());
            d.click(IDCANCEL);
        });
        EXPECT_EQ(browse.DoModal(), IDCANCEL);
    }
    {
        CFileBrowse browse;
        browse.SetFlags(FB_SAVE | FB_ASK_OVERWRITE);
        browse.SetFilter(L"*.txt");
        browse.SetFolder(data_folder());
        run.session.on<CFileBrowseKV>([&](WindowDriver& d) {
            // In save mode choosing a row copies its name into the name field, so pressing OK
            // meets the existing file.
            d.select_row(IDC_FB_LIST, L"notes.txt");
            EXPECT_EQ(d.text(IDC_FB_NAME), L"notes.txt");
            run.session.on<CPrompt>([&](WindowDriver& box) {
                EXPECT_EQ(box.text(IDC_PROMPT_MESSAGE), CString(CLoadStr(28540)));
                box.click(IDCANCEL);
            });
            d.click(IDOK);
            EXPECT_TRUE(d.exists());
            // Declining left the browser open, and the next press asks again, so a second handler
            // is queued, this time accepting.
            run.session.on<CPrompt>([&](WindowDriver& box) { box.click(IDOK); });
            d.click(IDOK);
        });
        EXPECT_EQ(browse.DoModal(), IDOK);
        EXPECT_EQ(browse.GetPathName(), data_folder() + L"notes.txt");
    }
    // A name that differs from an existing file only in letter case names
    // another file on Linux: neither refused nor asked about.
    for (const int flags : {int(FB_SAVE), FB_SAVE | FB_ASK_OVERWRITE}) {
        CFileBrowse browse;
        browse.SetFlags(flags);
        browse.SetFilter(L"*.txt");
        browse.SetFolder(data_folder());
        run.session.on<CFileBrowseKV>([&](WindowDriver& d) {
            d.type(IDC_FB_NAME, L"Notes");
            d.click(IDOK);
        });
        EXPECT_EQ(browse.DoModal(), IDOK) << flags;
        EXPECT_EQ(browse.GetPathName(), data_folder() + L"Notes.txt") << flags;
        EXPECT_EQ(run.session.pending_handlers(), 0u) << flags;
    }
}

// The View reads a file as the ASCII import does: UTF-8 without a mark (as
// most are), UTF-8 with its mark and Windows-1252 all show the words as they
// were written.
TEST_F(FileBrowseTest, ViewShowsEachEncodingAsWritten)
{
    // A folder of its own keeps the list down to these three files.
    const fs::path words = data / "Words";
    fs::create_directories(words);
    // The literals are split after each escape because \x takes every hex digit that follows:
    // "\xFCber" would read the b as part of the number. DF and FC are the Windows-1252 bytes of
    // the two special letters, C3 9F and C3 BC their UTF-8 forms, and EF BB BF is the UTF-8 mark.
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"ansi.txt", "Stra\xDF" "enecke \xFC" "ber Br\xFC" "cke"},
        {"marked.txt", "\xEF\xBB\xBF" "Stra\xC3\x9F" "enecke \xC3\xBC" "ber Br\xC3\xBC" "cke"},
        {"utf8.txt", "Stra\xC3\x9F" "enecke \xC3\xBC" "ber Br\xC3\xBC" "cke"},
    };
    for (const auto& f : files)
        std::ofstream(words / f.name, std::ios::binary) << f.bytes;
    CFileBrowse browse;
    browse.SetFlags(FB_OPEN | FB_VIEW);
    browse.SetFilter(L"*.txt");
    browse.SetFolder(CString::FromUtf8(words.string()) + L"/");
    std::vector<CString> shown;
    run.session.on<CFileBrowseKV>([&](WindowDriver& d) {
        for (const auto& f : files) {
            d.select_row(IDC_FB_LIST, CString::FromUtf8(f.name));
            run.session.on<CTextDlg>([&](WindowDriver& viewer) {
                shown.push_back(viewer.text(IDC_TEXT_FIELD));
                viewer.click(IDCANCEL);
            });
            d.click(IDC_XG_EXTRA);
        }
        d.click(IDCANCEL);
    });
    EXPECT_EQ(browse.DoModal(), IDCANCEL);
    const CString street(L"Stra\u00DFenecke \u00FCber Br\u00FCcke");
    // The extra parentheses keep the macro from taking the commas in the braces as separators
    // between its arguments.
    EXPECT_EQ(shown, (std::vector<CString>{street, street, street}));
}

TEST_F(FileBrowseTest, ViewingStopsAtHalfAMillionBytes)
{
    CFileBrowse browse;
    browse.SetFlags(FB_OPEN | FB_VIEW);
    browse.SetFilter(L"*.txt");
    browse.SetFolder(data_folder());
    run.session.on<CFileBrowseKV>([&](WindowDriver& d) {
        // Viewing needs a chosen row, so the button starts disabled.
        EXPECT_FALSE(d.is_enabled(IDC_XG_EXTRA));
        d.select_row(IDC_FB_LIST, L"view.txt");
        EXPECT_TRUE(d.is_enabled(IDC_XG_EXTRA));
        run.session.on<CTextDlg>([&](WindowDriver& viewer) {
            // The length equals the byte count: each letter is one byte, and both characters of
            // every line end are kept.
            EXPECT_EQ(viewer.text(IDC_TEXT_FIELD).GetLength(), 500000);
            viewer.click(IDCANCEL);
        });
        d.click(IDC_XG_EXTRA);
        // One byte over the limit leaves the button enabled, but pressing it brings a message
        // instead of the viewer.
        d.select_row(IDC_FB_LIST, L"big.txt");
        run.session.on<CPrompt>([&](WindowDriver& box) {
            EXPECT_EQ(box.text(IDC_PROMPT_MESSAGE), CString(CLoadStr(28542)));
            box.click(IDCANCEL);
        });
        d.click(IDC_XG_EXTRA);
        d.click(IDCANCEL);
    });
    EXPECT_EQ(browse.DoModal(), IDCANCEL);
    // Nothing left in the queue means that the viewer and the message each really appeared;
    // otherwise their checks would have been skipped silently.
    EXPECT_EQ(run.session.pending_handlers(), 0u);
}
