// The import walk: the real KVLumoTS under Xvfb, driven by real X input
// events. A coordinate file of 100,000 lines imported from the
// import/export menu shows its progress window, which holds the dialog
// beneath (a second tap on Import starts nothing); its Cancel ends the
// import after the point in hand, the message says so, and the project's
// point table and raw log hold exactly the points stored before it, in the
// file's order.
#include "ScreenWalkHarness.h"

namespace {

using namespace kvwalk;

constexpr Box kMenuButton{1, 385, 114, 68};
constexpr Box kMenuImportExport{323, 263, 313, 68};
constexpr Box kImportAscii{4, 43, 310, 70};
// The ASCII import: the file button; the chooser's first file and Open;
// Import.
constexpr Box kBrowse{412, 56, 60, 36};
constexpr Box kFirstFile{324, 70, 236, 26};
constexpr Box kChooserOk{1, 414, 210, 64};
constexpr Box kDialogOk{1, 414, 318, 64};
// The progress window: its bar, which moves, and its Cancel button.
constexpr Box kProgressBar{170, 240, 300, 24};
constexpr Box kProgressCancel{260, 271, 120, 36};
// The closing message's first line: the count, which depends on where the
// Cancel was taken.
constexpr Box kCountLine{0, 44, 640, 28};

constexpr int kLines = 100000;

// The names of the store records of a raw log, in its order.
std::vector<std::string> LoggedNames(const fs::path& log) {
    std::ifstream in(log, std::ios::binary);
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("SP,PN", 0) == 0) names.push_back(line.substr(5, line.find(',', 5) - 5));
    return names;
}

// Whole records of a table file, from its header's lengths and its size.
long TableRecords(const fs::path& table) {
    std::ifstream in(table, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12) return 0;
    const auto u16 = [&bytes](size_t at) {
        return static_cast<long>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    const long header = u16(8), length = u16(10);
    return length > 0 && static_cast<long>(bytes.size()) > header ? (static_cast<long>(bytes.size()) - header) / length : 0;
}

// The ASCII import of a 100,000-line grid, taken up to its progress window.
class ImportWalk : public ScreenWalk {
protected:
    void StartLargeImport() {
        ASSERT_NO_FATAL_FAILURE(new_project("Grid"));
        {
            // In the project's folder, where the chooser opens, first in its list.
            std::ofstream out(m_projects / "Grid" / "00grid.csv", std::ios::binary);
            for (int i = 1; i <= kLines; ++i)
                out << i << ',' << 5000 + (i / 316) * 2.5 << ',' << 1000 + (i % 316) * 2.5 << ",100.0,TOPO:grid\n";
        }
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kMenuButton, "main menu"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kMenuImportExport, "import/export menu"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kImportAscii, "ASCII import"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kBrowse, "file chooser"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kFirstFile, "grid.csv chosen"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kChooserOk, "file taken"));
        // The progress window over the dialog, its bar on its way.
        ASSERT_NO_FATAL_FAILURE(tap(kDialogOk, "import_progress", {.ignore = &kProgressBar}));
    }
    // The points stored before the import stopped, each in the table and
    // the log: a beginning of the file, ended before its end.
    void ExpectABeginningStored() {
        const fs::path project = m_projects / "Grid";
        const std::vector<std::string> logged = LoggedNames(project / "Grid.raw");
        ASSERT_GT(logged.size(), 0u);
        EXPECT_LT(logged.size(), static_cast<size_t>(kLines));
        for (size_t i = 0; i < logged.size(); ++i) ASSERT_EQ(logged[i], std::to_string(i + 1));
        EXPECT_EQ(TableRecords(project / "Grid.dbf"), static_cast<long>(logged.size()));
    }
    // The desktop's close over the main menu is its Exit: asked, then done.
    void CloseFromTheMainMenu() {
        close_window();
        ASSERT_NO_FATAL_FAILURE(expect_screen("import_close_asked"));
        ASSERT_NO_FATAL_FAILURE(key(XK_Return));
        ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());
    }
};

}  // namespace

// A second tap on Import, beneath the progress window, starts nothing: the
// one import stops at Cancel with the file's beginning stored once, in order.
TEST_F(ImportWalk, ALargeImportShowsItsProgressAndStopsAtCancel) {
    ASSERT_NO_FATAL_FAILURE(StartLargeImport());
    click(kDialogOk);
    ASSERT_NO_FATAL_FAILURE(tap(kProgressCancel, "import_cancelled", {.ignore = &kCountLine}));
    ASSERT_NO_FATAL_FAILURE(key_and_settle(XK_Return, "import told"));
    ASSERT_NO_FATAL_FAILURE(ExpectABeginningStored());
    ASSERT_NO_FATAL_FAILURE(CloseFromTheMainMenu());
}

// The desktop's close box in the middle of the import: the import stops as
// at its Cancel, with what it stored whole, and nothing is torn down under
// it; closed again, the program asks as its Exit does.
TEST_F(ImportWalk, TheDesktopsCloseDuringAnImportStopsItAndLosesNothing) {
    ASSERT_NO_FATAL_FAILURE(StartLargeImport());
    close_window();
    ASSERT_NO_FATAL_FAILURE(expect_screen("import_cancelled", {.ignore = &kCountLine}));
    ASSERT_NO_FATAL_FAILURE(key_and_settle(XK_Return, "import told"));
    ASSERT_NO_FATAL_FAILURE(ExpectABeginningStored());
    ASSERT_NO_FATAL_FAILURE(CloseFromTheMainMenu());
}
