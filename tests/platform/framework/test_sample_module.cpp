// A sample dialog made from a template in a packed resource module and
// driven through every kind of control, as a person would use it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "draw/Canvas.h"
#include "framework/CDialog.h"
#include "framework/CWinApp.h"
#include "framework/DDX.h"
#include "framework/TestDriver.h"
#include "framework/commonctrls.h"
#include "framework/controls.h"
#include "framework/menu.h"
#include "resources/ResScript.h"
#include "resources/resources.h"

namespace fs = std::filesystem;
using kv::ui::test::Session;
using kv::ui::test::WindowDriver;

namespace {

const char kScript[] = R"(
DIALOG 5001 0 0 240 320
  CAPTION "Every control"
  STYLE WS_POPUP | WS_CAPTION
  FONT 8 "Tahoma"
  CONTROL 5002 STATIC "Name:" SS_LEFT 4 4 50 14
  CONTROL 5003 EDIT "" WS_BORDER | WS_TABSTOP 56 4 100 14
  CONTROL 5004 BUTTON "Metric" BS_AUTOCHECKBOX | WS_TABSTOP 4 22 80 14
  CONTROL 5005 BUTTON "Mode" BS_GROUPBOX 120 18 116 30
  CONTROL 5006 BUTTON "Fast" BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP 124 28 50 14
  CONTROL 5007 BUTTON "Fine" BS_AUTORADIOBUTTON 178 28 50 14
  CONTROL 5008 COMBOBOX "" CBS_DROPDOWNLIST | WS_TABSTOP | WS_GROUP 4 40 100 70
  CONTROL 5009 COMBOBOX "" CBS_DROPDOWN | WS_TABSTOP 4 58 100 70
  CONTROL 5010 LISTBOX "" LBS_NOTIFY | WS_BORDER | WS_TABSTOP 4 76 100 40
  CONTROL 5011 SysListView32 "" LVS_REPORT | LVS_SINGLESEL | WS_BORDER | WS_TABSTOP 110 52 126 64
  CONTROL 5012 SysTreeView32 "" TVS_HASBUTTONS | TVS_LINESATROOT | WS_BORDER | WS_TABSTOP 4 120 116 70
  CONTROL 5013 msctls_progress32 "" 0 124 120 112 10
  CONTROL 5014 msctls_trackbar32 "" WS_TABSTOP 124 134 112 16
  CONTROL 5015 SCROLLBAR "" SBS_VERT 226 154 10 40
  CONTROL 5017 BUTTON "Tools" WS_TABSTOP 124 154 60 16
  CONTROL 5016 SysTabControl32 "" WS_TABSTOP 4 196 232 40
  CONTROL 1 BUTTON "OK" BS_DEFPUSHBUTTON | WS_TABSTOP 4 296 50 18
  CONTROL 2 BUTTON "Cancel" WS_TABSTOP 60 296 50 18
END

MENU 5100
  POPUP "Tools"
    ITEM 5101 "Measure"
    ITEM 5102 "Stake" MF_GRAYED
    SEPARATOR
    POPUP "More"
      ITEM 5103 "Export"
    END
  END
END
)";

class CEveryDlg : public CDialog {
public:
    CEveryDlg() : CDialog(5001) {}
    CString m_name;
    int m_metric = 0;
    int m_mode = 0;
    int m_unit = 0;
    CString m_material = L"Iron";
    CString m_code;
    std::vector<std::string> heard;
    UINT toolChosen = 0;
    int scrolls = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Text(pDX, 5003, m_name);
        DDX_Check(pDX, 5004, m_metric);
        DDX_Radio(pDX, 5006, m_mode);
        DDX_CBIndex(pDX, 5008, m_unit);
        DDX_CBString(pDX, 5009, m_material);
        DDX_LBString(pDX, 5010, m_code);
    }
    BOOL OnInitDialog() override {
        auto* unit = static_cast<CComboBox*>(GetDlgItem(5008));
        for (const wchar_t* s : {L"Metres", L"Feet", L"Chains"}) unit->AddString(s);
        auto* material = static_cast<CComboBox*>(GetDlgItem(5009));
        for (const wchar_t* s : {L"Iron", L"Wood", L"Stone"}) material->AddString(s);
        auto* codes = static_cast<CListBox*>(GetDlgItem(5010));
        for (const wchar_t* s : {L"TREE", L"WALL", L"FENCE", L"KERB"}) codes->AddString(s);
        auto* points = static_cast<CListCtrl*>(GetDlgItem(5011));
        points->InsertColumn(0, L"Point", LVCFMT_LEFT, 120);
        points->InsertColumn(1, L"Code", LVCFMT_LEFT, 120);
        for (int i = 1; i <= 6; ++i) {
            points->InsertItem(i - 1, (L"P" + std::to_wstring(i)).c_str());
            points->SetItemText(i - 1, 1, L"TREE");
        }
        auto* tree = static_cast<CTreeCtrl*>(GetDlgItem(5012));
        HTREEITEM job = tree->InsertItem(L"Job");
        tree->InsertItem(L"Stations", job);
        tree->InsertItem(L"Targets", job);
        auto* progress = static_cast<CProgressCtrl*>(GetDlgItem(5013));
        progress->SetRange32(0, 4);
        auto* slider = static_cast<CSliderCtrl*>(GetDlgItem(5014));
        slider->SetRange(0, 20);
        SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE, 0, 9, 3, 0, 0};
        ::SetScrollInfo(GetDlgItem(5015)->m_hWnd, SB_CTL, &si, TRUE);
        auto* tabs = static_cast<CTabCtrl*>(GetDlgItem(5016));
        tabs->InsertItem(0, L"Raw");
        tabs->InsertItem(1, L"Reduced");
        return CDialog::OnInitDialog();
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        const UINT code = HIWORD(wParam);
        if (lParam && (code == CBN_SELCHANGE || code == LBN_SELCHANGE || code == BN_CLICKED))
            heard.push_back(std::to_string(LOWORD(wParam)));
        // Each thing done moves the progress bar on.
        if (lParam && code == CBN_SELCHANGE) static_cast<CProgressCtrl*>(GetDlgItem(5013))->StepIt();
        return CDialog::OnCommand(wParam, lParam);
    }
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        if (hdr->code == LVN_ITEMCHANGED || hdr->code == TVN_SELCHANGED || hdr->code == TCN_SELCHANGE)
            heard.push_back(std::to_string(hdr->idFrom));
        return CDialog::OnNotify(wParam, lParam, pResult);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_VSCROLL && LOWORD(wParam) == SB_LINEDOWN) {
            HWND bar = reinterpret_cast<HWND>(lParam);
            ::SetScrollPos(bar, SB_CTL, ::GetScrollPos(bar, SB_CTL) + 1, TRUE);
            ++scrolls;
        }
        return CDialog::WindowProc(message, wParam, lParam);
    }
    afx_msg void OnTools() {
        CMenu menu;
        if (!menu.LoadMenu(5100)) return;
        CRect r;
        GetDlgItem(5017)->GetWindowRect(&r);
        toolChosen = static_cast<UINT>(menu.GetSubMenu(0)->TrackPopupMenu(TPM_RETURNCMD, r.left, r.bottom, this));
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CEveryDlg, CDialog)
ON_BN_CLICKED(5017, OnTools)
END_MESSAGE_MAP()

TEST(SampleFromModule, EveryControlKindIsDrivenByTheScript) {
    const fs::path dir = fs::temp_directory_path() / ("kvfw_sample_" + std::to_string(getpid()));
    fs::create_directories(dir);
    kv::res::ResourceSet set;
    std::string error;
    ASSERT_TRUE(kv::res::parse_script(kScript, dir.string(), set, error)) << error;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(kv::res::pack(set, bytes, error)) << error;
    {
        std::ofstream out(dir / "nvresources.dll", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    HMODULE module = LoadLibraryEx((dir / "nvresources.dll").wstring().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);

    CWinApp app;
    Session session;
    const HINSTANCE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(module);
    CEveryDlg dlg;
    session.on_template(5001, [&](WindowDriver& d) {
        EXPECT_EQ(d.title(), L"Every control");
        EXPECT_EQ(d.text(5002), L"Name:");
        EXPECT_EQ(d.selected_text(5008), L"Metres");
        EXPECT_EQ(d.text(5009), L"Iron");
        d.type(5003, L"Site 4");
        d.check(5004);
        d.check(5007);
        EXPECT_FALSE(d.is_checked(5006)) << "the other radio button of the group";
        d.choose(5008, L"Chains");
        d.choose(5009, L"Stone");
        d.select(5010, L"KERB");
        d.select_row(5011, L"P6");
        d.select_tree_item(5012, {L"Job", L"Targets"});
        d.slide(5014, 15);
        const CRect bar = d.rect(5015);
        d.tap(bar.CenterPoint().x, bar.bottom - 3);
        d.choose_tab(5016, L"Reduced");
        session.on_menu([](WindowDriver& m) {
            EXPECT_EQ(m.menu_texts(), (std::vector<CString>{L"Measure", L"Stake", L"More"}));
            m.choose_command(5103);
        });
        d.click(5017);
        EXPECT_EQ(d.focus_id(), 5017);
        d.click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);

    EXPECT_EQ(dlg.m_name, L"Site 4");
    EXPECT_EQ(dlg.m_metric, 1);
    EXPECT_EQ(dlg.m_mode, 1);
    EXPECT_EQ(dlg.m_unit, 2);
    EXPECT_EQ(dlg.m_material, L"Stone");
    EXPECT_EQ(dlg.m_code, L"KERB");
    EXPECT_EQ(dlg.toolChosen, 5103u);
    EXPECT_EQ(dlg.scrolls, 1);
    // Each control told the dialog, in the order they were used.
    const std::vector<std::string> order{"5004", "5007", "5008", "5009", "5010", "5011", "5012", "5016", "5017", "1"};
    std::vector<std::string> firsts;
    for (const auto& h : dlg.heard)
        if (std::find(firsts.begin(), firsts.end(), h) == firsts.end()) firsts.push_back(h);
    EXPECT_EQ(firsts, order);

    AfxSetResourceHandle(previous);
    FreeLibrary(module);
    fs::remove_all(dir);
    kv::draw::release_font_caches();  // menus measure their texts
}

}  // namespace
