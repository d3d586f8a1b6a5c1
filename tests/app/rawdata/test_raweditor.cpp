// The raw-data editor loads the project's log: every line in file order in
// its list, the last one selected and shown above it.
#include "../core/StartedApp.h"
#include "../../nvtools/support/TempDir.h"
#include "app/rawdata/RawToolbar.h"
#include "app/rawdata/TDSRaw.h"

using kv::ui::test::WindowDriver;

namespace {

CString W(const std::string& s) { return CString::FromUtf8(s); }

struct RawEditor : ::testing::Test {
    RawEditor() : run(folder)
    {
        MSG m;
        while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    ~RawEditor() override { run.app->GetRawFile()->SetFileName(CString()); }
    void TearDown() override { EXPECT_EQ(run.session.pending_handlers(), 0u); }

    kvtest::ProgramFolder folder;
    kvtest::StartedApp run;
    TempDir dir;
};

TEST_F(RawEditor, LoadShowsEveryLineAndTheLastOneSelected)
{
    CTDSRaw* raw = run.app->GetRawFile();
    raw->SetFileName(W(dir.file("Job1.rae")));
    raw->SetEnciphered(1);
    const std::vector<CString> logged = {L"JB,NMJob1,DT09-03-2014,TM14:05:09", L"--", L"SP,PN1,N 1.0,E 2.0,EL3.0,--CP",
                                         L"--last ~"};
    for (const CString& line : logged)
        raw->WriteLine(line);

    CRawToolbar editor;
    // Lines read before (or without) a window count as well.
    editor.AddLine(L"x\r\n");
    EXPECT_EQ(editor.GetLine(0), CString(L"x"));
    run.session.on<CRawToolbar>([&](WindowDriver& d) {
        editor.LoadLines();
        ASSERT_EQ(editor.GetLineCount(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(editor.GetLine(i), logged[static_cast<size_t>(i)]) << i;
        EXPECT_TRUE(editor.GetLine(4).IsEmpty());
        EXPECT_EQ(d.text(IDC_RAWEDITOR_LINE), CString(L"--last ~"));
        auto* grid = static_cast<CGridCtrl*>(CWnd::FromHandle(d.item(IDC_RAWEDITOR_LIST)));
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->GetRowCount(), 4);
        EXPECT_EQ(grid->GetItemText(2, 0), logged[2]);
        EXPECT_EQ(grid->GetSelectedCellRange().GetMinRow(), 3);

        // A tap on another line shows it.
        grid->SetSelectedRange(2, 0, 2, 0, TRUE);
        NMHDR hdr{grid->GetSafeHwnd(), static_cast<UINT_PTR>(IDC_RAWEDITOR_LIST), NM_CLICK};
        ::SendMessage(d.hwnd(), WM_NOTIFY, IDC_RAWEDITOR_LIST, reinterpret_cast<LPARAM>(&hdr));
        EXPECT_EQ(d.text(IDC_RAWEDITOR_LINE), logged[2]);
        d.click(IDCANCEL);
    });
    editor.DoModal();
    EXPECT_EQ(editor.GetLineCount(), 0);
    raw->SetEnciphered(0);
}

}  // namespace
