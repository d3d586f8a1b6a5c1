// The automap library list as the code picker: completion of typed codes,
// the in-use filter, and codes added and deleted.
#include <gtest/gtest.h>

#include <sstream>

#include "../core/ExchangeProject.h"
#include "../../support/PictureReference.h"
#include "../../support/RefusedEntry.h"
#include "PictureProject.h"
#include "app/mainframe/Prompt.h"
#include "app/points/DlgAutomapAttr.h"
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

// Loads the codes into the application's own table and hands the file's path back through path.
// The codes stand unsorted in the file, one of them in lower case, so that the order in the grid
// is the list's doing. Fixtures with different project types share this, so the project is passed
// in.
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
        // The filter is static and outlives a dialog, so a test that left it on would hide codes
        // from the next one.
        CDlgAutomapList::s_usedOnly = 0;
    }
    // Takes the grid from the window being driven, because PickAutomapCode is called without the
    // fixture's list. The window must be a CDlgAutomapList.
    CGridCtrl& grid(WindowDriver& d) { return dynamic_cast<CDlgAutomapList*>(d.wnd())->GetGrid(); }
    std::vector<CString> codes(WindowDriver& d)
    {
        std::vector<CString> out;
        // Row 0 is the header, so the codes begin at row 1.
        for (int row = 1; row < grid(d).GetRowCount(); ++row)
            out.push_back(grid(d).GetItemText(row, 0));
        return out;
    }
    // Answers the next prompt with the button, keeping its message.
    void answer(int button, CString* told = nullptr)
    {
        // The handler runs later, when the box appears, so the string behind told must still exist
        // then.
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
        // Capitals sort before small letters, which puts abc behind TREE.
        EXPECT_EQ(codes(d), (std::vector<CString>{L"SIGN", L"STA", L"STB", L"TREE", L"abc"}));
        EXPECT_TRUE(grid(d).IsCellSelected(4, 0));
        // The typed "s" becomes S and is completed to the first match in sort order, SIGN. The "t"
        // that follows replaces the completed part, not the S: ST is completed to STA, which sorts
        // before STB.
        d.type(kSearch, L"s");
        EXPECT_EQ(d.text(kSearch), L"SIGN");
        d.type(L"t");
        EXPECT_EQ(d.text(kSearch), L"STA");
        EXPECT_TRUE(grid(d).IsCellSelected(2, 0));
        // Backspace removes the completed A and the text is not completed again; otherwise the
        // surveyor could never get back to ST.
        d.press(VK_BACK);
        EXPECT_EQ(d.text(kSearch), L"ST");
        EXPECT_FALSE(grid(d).IsCellSelected(2, 0));
        // Lower-case codes are never reached by typing.
        d.press(VK_RIGHT);
        d.type(kSearch, L"ab");
        // Typed letters are turned into capitals, and AB does not match abc, so no row is
        // selected.
        EXPECT_EQ(d.text(kSearch), L"AB");
        EXPECT_EQ(grid(d).GetSelectedCount(), 0);
        d.type(kSearch, CString(L'X', 40));
        EXPECT_EQ(d.text(kSearch), CString(L'X', CDlgAutomapList::kMaxSearch));
        // The header row is no code.
        double_click_cell(project.session(), grid(d), 0, 0);
        EXPECT_TRUE(d.exists());
        // A tap in the description column picks the code of its row: row 3 is STB, after SIGN and
        // STA.
        click_cell(project.session(), grid(d), 3, 1);
        EXPECT_EQ(d.text(kSearch), L"STB");
        d.click(IDOK);
    });
    // The dialog runs inside this call, so its handler is registered first. The argument carries
    // the offered code in and the picked one out.
    EXPECT_EQ(project.app().PickAutomapCode(code), 1);
    EXPECT_EQ(code, L"STB");
    CString current;
    // The picked code has also become the current description.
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
    // A value other than 0 in slot5 marks the code as in use, which is what the filter goes by.
    TheLXDoc().Automap().Find(L"STA")->getFeature()->slot5 = 1;
    project.session().on<CDlgAutomapList>([&](WindowDriver& d) {
        d.click(CDlgAutomapList::IDC_AL_USED);
        EXPECT_EQ(codes(d), (std::vector<CString>{L"STA"}));
        d.click(CDlgAutomapList::IDC_AL_USED);
        EXPECT_EQ(codes(d).size(), 5u);

        // Adding asks for the code first and then opens its attributes. Both handlers must be
        // waiting before the click, since the click returns only after both windows have closed.
        project.session().on<CPrompt>([](WindowDriver& p) {
            p.type(IDC_PROMPT_INPUT, L"wall");
            p.click(IDOK);
        });
        project.session().on<CDlgAutomapAttr>([](WindowDriver& a) { a.click(IDOK); });
        d.click(CDlgAutomapList::IDC_AL_ADD);
        // The new code is stored in capitals and sorted in, between TREE and abc.
        EXPECT_EQ(codes(d), (std::vector<CString>{L"SIGN", L"STA", L"STB", L"TREE", L"WALL", L"abc"}));
        EXPECT_EQ(d.text(kSearch), L"WALL");

        // "sta" becomes STA, which is already listed, and a comma would split the code into two
        // fields of the file.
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
            // The second prompt is the refusal. It is registered after the one that types the
            // code, in the order in which they appear.
            answer(IDCANCEL, &told);
            d.click(CDlgAutomapList::IDC_AL_ADD);
            // Only the start of the message is compared, so what follows the first eight
            // characters may differ.
            EXPECT_NE(told.Find(CString(CLoadStr(r.message)).Left(8)), -1) << CString(r.typed).ToUtf8();
        }

        click_cell(project.session(), grid(d), 4, 0);
        EXPECT_EQ(d.text(kSearch), L"TREE");
        // Deleting asks first, and only OK goes through with it.
        answer(IDOK);
        d.click(CDlgAutomapList::IDC_AL_DELETE);
        EXPECT_EQ(codes(d), (std::vector<CString>{L"SIGN", L"STA", L"STB", L"WALL", L"abc"}));
        d.click(IDCANCEL);
    });
    CString code;
    // The handler above runs inside Pick, so the file can be checked only after this line.
    list.Pick(code);
    const std::string file = read_bytes(path);
    // The line break in front and the comma behind make sure that a whole code at the start of a
    // line is found, not a part of some other text.
    EXPECT_NE(file.find("\nWALL,"), std::string::npos);
    EXPECT_EQ(file.find("\nTREE,"), std::string::npos);
    EXPECT_NE(file.find("\nSTB,"), std::string::npos);
}

// Edit and Delete with no code chosen say so and change nothing.
TEST_F(AutomapList, EditAndDeleteWithNoCodeChosenSaySo)
{
    project.session().on<CDlgAutomapList>([&](WindowDriver& d) {
        // Clears the selection, so that both buttons are pressed with no row chosen.
        grid(d).ResetSelectedRange();
        const std::vector<CString> before = codes(d);
        for (int button : {static_cast<int>(CDlgAutomapList::IDC_AL_EDIT),
                           static_cast<int>(CDlgAutomapList::IDC_AL_DELETE)}) {
            SCOPED_TRACE(button);
            CString told;
            answer(IDCANCEL, &told);  // the box's only button
            d.click(button);
            EXPECT_EQ(told, CString(CLoadStr(29152)));
            EXPECT_EQ(codes(d), before);
        }
        d.click(IDCANCEL);
    });
    CString code;
    list.Pick(code);
    EXPECT_NE(read_bytes(path).find("\nTREE,"), std::string::npos);
}

using AutomapListPicture = kvtest::PictureProject;

TEST_F(AutomapListPicture, LooksRight)
{
    std::filesystem::path path;
    LoadCodes(*project, path);
    kv::screen::WindowSurfaces surfaces;
    CDlgAutomapList list;
    // Counts the handler's runs. If the dialog did not open, or the ASSERT left the handler early,
    // the count would stay 0 and the test would fail instead of passing without a comparison.
    int looked = 0;
    project->session().on<CDlgAutomapList>([&](WindowDriver& d) {
        // Lets waiting messages be handled before the picture is taken.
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

namespace {

using A = CDlgAutomapAttr;

// The fields of the file's line of a code, as a CSV reader splits them.
std::vector<std::string> FileFields(const std::filesystem::path& path, const std::string& code)
{
    std::istringstream in(read_bytes(path));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The comma belongs to the comparison: without it STA would also match a longer code that
        // begins the same way.
        if (line.rfind(code + ",", 0) != 0)
            continue;
        std::vector<std::string> fields;
        std::string field;
        std::istringstream cells(line);
        while (std::getline(cells, field, ','))
            fields.push_back(field);
        // getline yields nothing after a final comma, so the last empty field is added by hand.
        // "STA,," gives "STA" and "" from the loop and the third field here.
        if (!line.empty() && line.back() == ',')
            fields.emplace_back();
        return fields;
    }
    return {};
}

}  // namespace

TEST_F(AutomapList, AttributesPickedAndTypedReachTheFile)
{
    AutomapObjectKV* sta = TheLXDoc().Automap().Find(L"STA");
    ASSERT_NE(sta, nullptr);
    // The record is watched directly, which shows when a change takes effect: the pickers' choices
    // are in it before OK is clicked.
    FeatureControl* record = sta->getFeature();
    project.session().on<CDlgAutomapList>([&](WindowDriver& d) {
        click_cell(project.session(), grid(d), 2, 0);
        // Registered inside the list's handler, but run only when Edit is clicked further down.
        project.session().on<A>([&](WindowDriver& a) {
            A& dlg = *dynamic_cast<A*>(a.wnd());
            EXPECT_FALSE(a.is_visible(A::IDC_AA_PICKER));
            // The symbol picker replaces the attributes until a symbol is
            // tapped.
            a.click(A::IDC_AA_SYMBOL);
            EXPECT_EQ(dlg.GetPickerMode(), A::PickSymbol);
            EXPECT_TRUE(a.is_visible(A::IDC_AA_PICKER));
            EXPECT_FALSE(a.is_visible(A::IDC_AA_SIZE));
            EXPECT_EQ(dlg.GetPicker().GetRowCount(), 5);  // 27 symbols, 6 a row
            // The 27 symbols fill four rows of 6 and leave 3 for row 4, so its column 3 is empty
            // and has no index.
            EXPECT_EQ(dlg.PickerIndex(4, 3), -1);
            // The index is row times 6 plus column, here 1 * 6 + 2 = 8.
            click_cell(project.session(), dlg.GetPicker(), 1, 2);  // symbol 8
            EXPECT_EQ(dlg.GetPickerMode(), A::PickNone);
            EXPECT_TRUE(a.is_visible(A::IDC_AA_SIZE));
            EXPECT_EQ(record->b.markerSymbol, 8);

            a.click(A::IDC_AA_MARKER_COLOUR);
            // 255 colours at 6 a row need 42.5 rows, rounded up to 43.
            EXPECT_EQ(dlg.GetPicker().GetRowCount(), 43);  // 255 colours
            click_cell(project.session(), dlg.GetPicker(), 0, 1);  // red
            a.click(A::IDC_AA_LINE_COLOUR);
            // Row 2, column 0 is 2 * 6 + 0 = 12, counted as for the symbols.
            click_cell(project.session(), dlg.GetPicker(), 2, 0);  // 12
            EXPECT_EQ(record->b.markerColour, 1);
            EXPECT_EQ(record->c.lineColour, 12);

            a.click(A::IDC_AA_LINEWORK);
            // The record holds the switch as the letter Y, while the file's connect field holds it
            // as 1.
            EXPECT_EQ(record->c.lineFlag, L'Y');
            a.type(A::IDC_AA_SIZE, L"1.25");
            a.type(A::IDC_AA_DESC, L"Station mark");
            a.type(A::IDC_AA_LAYER, L"SURVEY");
            a.click(IDOK);
        });
        d.click(CDlgAutomapList::IDC_AL_EDIT);
        EXPECT_EQ(grid(d).GetItemText(2, 1), CString(L"Station mark"));
        EXPECT_EQ(grid(d).GetItemText(2, 2), CString(L"SURVEY"));

        // A size outside (0, 9.99], or one that does not read whole, is
        // refused in its field and the size in force kept; the pickers'
        // changes stay after Cancel.
        click_cell(project.session(), grid(d), 2, 0);
        project.session().on<A>([&](WindowDriver& a) {
            EXPECT_EQ(a.text(A::IDC_AA_SIZE), L"1.25");
            // 12 is too large, and 0 and -1 are too small. The others begin with a number that a
            // lenient reader would accept: "1,5" as 1, "5m5" as 5. "1e0" is refused although its
            // value, 1, is in range.
            for (const wchar_t* typed : {L"12", L"1,5", L"12abc", L"5m5", L"0", L"-1", L"1e0"})
                kvtest::ExpectRefusedEveryWay(project.session(), a, A::IDC_AA_SIZE, typed, A::IDC_AA_DESC, IDOK,
                                              [&] { EXPECT_FLOAT_EQ(record->b.markerSize, 1.25f); });
            a.click(IDCANCEL);
        });
        d.click(CDlgAutomapList::IDC_AL_EDIT);
        d.click(IDCANCEL);
    });
    CString code;
    list.Pick(code);
    EXPECT_FLOAT_EQ(record->b.markerSize, 1.25f);
    const std::vector<std::string> fields = FileFields(path, "STA");
    // Stops here if the line is missing or short, before the fields are indexed.
    ASSERT_EQ(fields.size(), 32u);
    EXPECT_EQ(fields[AutomapObjectKV::kDescription], "Station mark");
    EXPECT_EQ(fields[AutomapObjectKV::kMarkerSymbol], "8");
    EXPECT_EQ(fields[AutomapObjectKV::kMarkerColour], "1");
    EXPECT_EQ(fields[AutomapObjectKV::kLineColour], "12");
    EXPECT_EQ(fields[AutomapObjectKV::kConnect], "1");
    // Compared as a number, so the count of decimals in the file does not matter.
    EXPECT_DOUBLE_EQ(std::stod(fields[AutomapObjectKV::kMarkerSize]), 1.25);
}

// A change the list cannot save (the card full or gone) is told, and the box
// goes with a tap on its button, also when the change came from a tap on the
// picker: a surveyor without a keyboard is not left in front of it.
TEST_F(AutomapList, AListThatCannotBeSavedIsToldAndATapClosesTheBox)
{
    AutomapCollectionKV& automap = TheLXDoc().Automap();
    const CString was = automap.GetFilePath();
    // The folder "gone" is never created, so every attempt to write the list fails.
    automap.SetFilePath(W(project.dir / "gone" / "Site_codes.csv"));
    std::vector<CString> told;
    // Registers one handler for one box, so it is called again before each change that should be
    // told.
    auto expectBox = [&] {
        project.session().on<CPrompt>([&](WindowDriver& p) {
            told.push_back(p.text(IDC_PROMPT_MESSAGE));
            // A box the tap leaves open fails the test.
            p.click(IDCANCEL);
        });
    };
    project.session().on<CDlgAutomapList>([&](WindowDriver& d) {
        click_cell(project.session(), grid(d), 2, 0);
        project.session().on<A>([&](WindowDriver& a) {
            A& dlg = *dynamic_cast<A*>(a.wnd());
            a.click(A::IDC_AA_SYMBOL);
            expectBox();
            // This change comes from a tap on the picker, the next one from the linework button;
            // each must bring exactly one box.
            click_cell(project.session(), dlg.GetPicker(), 1, 2);
            EXPECT_EQ(told.size(), 1u);
            expectBox();
            a.click(A::IDC_AA_LINEWORK);
            EXPECT_EQ(told.size(), 2u);
            a.click(IDCANCEL);
        });
        d.click(CDlgAutomapList::IDC_AL_EDIT);
        d.click(IDCANCEL);
    });
    CString code;
    list.Pick(code);
    // Puts the real path back before the project is taken down.
    automap.SetFilePath(was);
    for (const CString& text : told)
        EXPECT_EQ(text, CString(CLoadStr(27446)));
    // A box that was expected but did not appear would leave its handler waiting here.
    EXPECT_EQ(project.session().pending_handlers(), 0u);
}

// A code added, with its attributes, to a list that cannot be saved (its
// card read-only or gone) is one change: it is told once, not once for every
// field the attributes set.
TEST_F(AutomapList, ACodeAddedToAListThatCannotBeSavedIsToldOnce)
{
    AutomapCollectionKV& automap = TheLXDoc().Automap();
    const CString was = automap.GetFilePath();
    automap.SetFilePath(W(project.dir / "gone" / "Site_codes.csv"));
    std::vector<CString> told;
    project.session().on<CDlgAutomapList>([&](WindowDriver& d) {
        // Two prompts are expected in this test: the first takes the code, the second, registered
        // below, is the failure message. They are answered in the order of registration.
        project.session().on<CPrompt>([](WindowDriver& p) {
            p.type(IDC_PROMPT_INPUT, L"kerb");
            p.click(IDOK);
        });
        // Three fields are set at once, so a save for each would bring three boxes.
        project.session().on<A>([](WindowDriver& a) {
            a.type(A::IDC_AA_DESC, L"Kerb line");
            a.type(A::IDC_AA_SIZE, L"1.5");
            a.type(A::IDC_AA_LAYER, L"KERBS");
            a.click(IDOK);
        });
        project.session().on<CPrompt>([&](WindowDriver& p) {
            told.push_back(p.text(IDC_PROMPT_MESSAGE));
            p.click(IDCANCEL);
        });
        d.click(CDlgAutomapList::IDC_AL_ADD);
        d.click(IDCANCEL);
    });
    CString code;
    list.Pick(code);
    automap.SetFilePath(was);
    // Comparing the whole vector checks the text and also that there was just one message.
    EXPECT_EQ(told, std::vector<CString>{CString(CLoadStr(27446))});
    EXPECT_EQ(project.session().pending_handlers(), 0u);
    // The code stays in the list in memory although the file could not be written.
    EXPECT_NE(automap.Find(L"KERB"), nullptr);
}

TEST_F(AutomapList, ACodeAddedAndCancelledIsTakenOutAgain)
{
    project.session().on<CDlgAutomapList>([&](WindowDriver& d) {
        // Round 0 adds the code and cancels its attributes, which takes the entry out of the list.
        // Round 1 types the same code again and is refused, so the attributes do not open and a
        // prompt is expected in their place.
        for (int round = 0; round < 2; ++round) {
            project.session().on<CPrompt>([](WindowDriver& p) {
                p.type(IDC_PROMPT_INPUT, L"kerb");
                p.click(IDOK);
            });
            CString told;
            if (round == 0)
                project.session().on<A>([](WindowDriver& a) { a.click(IDCANCEL); });
            else
                answer(IDCANCEL, &told);
            d.click(CDlgAutomapList::IDC_AL_ADD);
            EXPECT_EQ(codes(d).size(), 5u);
            // The feature-code table keeps the record: adding it again is
            // refused.
            if (round == 1) {
                EXPECT_NE(told.Find(CString(CLoadStr(29146)).Left(8)), -1);
            }
        }
        d.click(IDCANCEL);
    });
    CString code;
    list.Pick(code);
    // The entry is gone from the automap list, even though the feature-code table still knows the
    // code.
    EXPECT_EQ(TheLXDoc().Automap().Find(L"KERB"), nullptr);
}

using AutomapAttrPicture = kvtest::PictureProject;

TEST_F(AutomapAttrPicture, LooksRight)
{
    std::filesystem::path path;
    LoadCodes(*project, path);
    AutomapObjectKV* sta = TheLXDoc().Automap().Find(L"STA");
    ASSERT_NE(sta, nullptr);
    sta->ChangeMarkerColour(1);
    sta->ChangeLineColour(5);
    sta->ChangeMarkerSymbol(5);
    kv::screen::WindowSurfaces surfaces;
    int looked = 0;
    project->session().on<A>([&](WindowDriver& d) {
        project->session().pump();
        EXPECT_TRUE(kvtest::matches_reference(surfaces.capture(d.hwnd()).view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/automap_attr.png"));
        // The same window is pictured twice, first with the attributes and then with the symbol
        // picker in their place.
        d.click(A::IDC_AA_SYMBOL);
        project->session().pump();
        EXPECT_TRUE(kvtest::matches_reference(surfaces.capture(d.hwnd()).view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/automap_attr_symbols.png"));
        ++looked;
        d.click(IDCANCEL);
    });
    CDlgAutomapAttr attributes;
    // Opens the attributes on the entry directly, without the list dialog; the handler above runs
    // inside this call.
    attributes.EditEntry(sta);
    EXPECT_EQ(looked, 1);
}
