// The automap library list as the code picker: completion of typed codes,
// the in-use filter, and codes added and deleted.
#include <gtest/gtest.h>

#include "../core/ExchangeProject.h"
#include "../../support/PictureReference.h"
#include "PictureProject.h"
#include "app/mainframe/Prompt.h"
#include "app/points/DlgAutomapList.h"
#include "app/points/EdFcfDoc.h"
#include "app/project/AutomapCollectionKV.h"
#include "app/project/LXDocKV.h"
#include "compute/FeatureControl.h"
#include "kits/CGridCtrl.h"
#include "kits/KitsDriver.h"
#include "screen/WindowSurfaces.h"
#include "ui/CLoadStr.h"

using kv::kits::test::click_cell;
using kv::kits::test::double_click_cell;
using kv::ui::test::WindowDriver;
using kvtest::ExchangeProject;
using kvtest::read_bytes;
using kvtest::W;

namespace {

constexpr int kSearch = CDlgAutomapList::IDC_AL_SEARCH;

void LoadCodes(ExchangeProject& project, std::filesystem::path& path)
{
    path = project.dir / "Site_codes.csv";
    kvtest::write_bytes(path, "KEY,DESC TEXT\nTREE,Tree\nSTB,Bench\nabc,Lower\nSTA,Station\nSIGN,Sign\n");
    ASSERT_EQ(project.app().GetFeatureCodeDoc()->Load(W(path)), 1);
}

struct AutomapList : ::testing::Test {
    ExchangeProject project;
    std::filesystem::path path;
    CDlgAutomapList list;

    void SetUp() override
    {
        ASSERT_TRUE(project.opened);
        LoadCodes(project, path);
        CDlgAutomapList::s_usedOnly = 0;
    }
    CGridCtrl& grid(WindowDriver& d) { return dynamic_cast<CDlgAutomapList*>(d.wnd())->GetGrid(); }
    std::vector<CString> codes(WindowDriver& d)
    {
        std::vector<CString> out;
        for (int row = 1; row < grid(d).GetRowCount(); ++row)
            out.push_back(grid(d).GetItemText(row, 0));
        return out;
    }
    // Answers the next prompt with the button, keeping its message.
    void answer(int button, CString* told = nullptr)
    {
        project.session().on<CPrompt>([button, told](WindowDriver& p) {
            if (told)
                *told = p.text(IDC_PROMPT_MESSAGE);
            p.click(button);
        });
    }
};

}  // namespace

TEST_F(AutomapList, TypingCompletesAndTheTappedCodeIsPicked)
{
    CString code = L"TREE";
    project.session().on<CDlgAutomapList>([&](WindowDriver& d) {
        // The offered code is found and selected; rows sort by code.
        EXPECT_EQ(d.text(kSearch), L"TREE");
        EXPECT_EQ(codes(d), (std::vector<CString>{L"SIGN", L"STA", L"STB", L"TREE", L"abc"}));
        EXPECT_TRUE(grid(d).IsCellSelected(4, 0));
        d.type(kSearch, L"s");
        EXPECT_EQ(d.text(kSearch), L"SIGN");
        d.type(L"t");
        EXPECT_EQ(d.text(kSearch), L"STA");
        EXPECT_TRUE(grid(d).IsCellSelected(2, 0));
        d.press(VK_BACK);
        EXPECT_EQ(d.text(kSearch), L"ST");
        EXPECT_FALSE(grid(d).IsCellSelected(2, 0));
        // Lower-case codes are never reached by typing.
        d.press(VK_RIGHT);
        d.type(kSearch, L"ab");
        EXPECT_EQ(d.text(kSearch), L"AB");
        EXPECT_EQ(grid(d).GetSelectedCount(), 0);
        d.type(kSearch, CString(L'X', 40));
        EXPECT_EQ(d.text(kSearch), CString(L'X', CDlgAutomapList::kMaxSearch));
        // The header row is no code.
        double_click_cell(project.session(), grid(d), 0, 0);
        EXPECT_TRUE(d.exists());
        click_cell(project.session(), grid(d), 3, 1);
        EXPECT_EQ(d.text(kSearch), L"STB");
        d.click(IDOK);
    });
    EXPECT_EQ(project.app().PickAutomapCode(code), 1);
    EXPECT_EQ(code, L"STB");
    CString current;
    project.app().GetCurrentDescription(current);
    EXPECT_EQ(current, L"STB");

    // A no-code text offers nothing; Cancel keeps the code.
    CString none = CLoadStr(22087);
    project.session().on<CDlgAutomapList>([&](WindowDriver& d) {
        EXPECT_EQ(d.text(kSearch), L"");
        d.click(IDCANCEL);
    });
    EXPECT_NE(project.app().PickAutomapCode(none), 1);
    EXPECT_EQ(none, CLoadStr(22087));
}

TEST_F(AutomapList, TheInUseFilterAndCodesAddedAndDeleted)
{
    TheLXDoc().Automap().Find(L"STA")->getFeature()->slot5 = 1;
    project.session().on<CDlgAutomapList>([&](WindowDriver& d) {
        d.click(CDlgAutomapList::IDC_AL_USED);
        EXPECT_EQ(codes(d), (std::vector<CString>{L"STA"}));
        d.click(CDlgAutomapList::IDC_AL_USED);
        EXPECT_EQ(codes(d).size(), 5u);

        project.session().on<CPrompt>([](WindowDriver& p) {
            p.type(IDC_PROMPT_INPUT, L"wall");
            p.click(IDOK);
        });
        d.click(CDlgAutomapList::IDC_AL_ADD);
        EXPECT_EQ(codes(d), (std::vector<CString>{L"SIGN", L"STA", L"STB", L"TREE", L"WALL", L"abc"}));
        EXPECT_EQ(d.text(kSearch), L"WALL");

        const struct {
            const wchar_t* typed;
            UINT message;
        } refused[] = {{L"sta", 29146}, {L"A,B", 29147}};
        for (const auto& r : refused) {
            CString told;
            project.session().on<CPrompt>([&](WindowDriver& p) {
                p.type(IDC_PROMPT_INPUT, r.typed);
                p.click(IDOK);
            });
            answer(IDCANCEL, &told);
            d.click(CDlgAutomapList::IDC_AL_ADD);
            EXPECT_NE(told.Find(CString(CLoadStr(r.message)).Left(8)), -1) << CString(r.typed).ToUtf8();
        }

        click_cell(project.session(), grid(d), 4, 0);
        EXPECT_EQ(d.text(kSearch), L"TREE");
        answer(IDOK);
        d.click(CDlgAutomapList::IDC_AL_DELETE);
        EXPECT_EQ(codes(d), (std::vector<CString>{L"SIGN", L"STA", L"STB", L"WALL", L"abc"}));
        d.click(IDCANCEL);
    });
    CString code;
    list.Pick(code);
    const std::string file = read_bytes(path);
    EXPECT_NE(file.find("\nWALL,"), std::string::npos);
    EXPECT_EQ(file.find("\nTREE,"), std::string::npos);
    EXPECT_NE(file.find("\nSTB,"), std::string::npos);
}

using AutomapListPicture = kvtest::PictureProject;

TEST_F(AutomapListPicture, LooksRight)
{
    std::filesystem::path path;
    LoadCodes(*project, path);
    kv::screen::WindowSurfaces surfaces;
    CDlgAutomapList list;
    int looked = 0;
    project->session().on<CDlgAutomapList>([&](WindowDriver& d) {
        project->session().pump();
        const kv::draw::OwnedImage picture = surfaces.capture(d.hwnd());
        ASSERT_FALSE(picture.view().empty());
        EXPECT_TRUE(kvtest::matches_reference(picture.view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/automap_list.png"));
        ++looked;
        d.click(IDCANCEL);
    });
    CString code = L"STA";
    list.Pick(code);
    EXPECT_EQ(looked, 1);
}
