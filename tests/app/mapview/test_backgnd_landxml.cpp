// A LandXML file as a background layer: listed with its four groups, one at
// a time, and the unit question whose refusal takes out only what the read
// brought.
#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>
#include <vector>

#include "../core/ExchangeProject.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/BackGndMgrDlg.h"
#include "app/project/AlignmentCollectionsKV.h"
#include "app/project/AlignmentKV.h"
#include "app/project/LXDocKV.h"
#include "app/project/ParcelsKV.h"
#include "ui/CLoadStr.h"

using kvtest::ExchangeProject;
using kvtest::W;
namespace fs = std::filesystem;

namespace {

std::string Job(const char* group, const char* alignment)
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" version=\"1.2\">\n"
                       " <Units><Metric areaUnit=\"squareMeter\" linearUnit=\"meter\" volumeUnit=\"cubicMeter\" "
                       "angularUnit=\"decimal degrees\" directionUnit=\"decimal degrees\"/></Units>\n"
                       " <Alignments name=\"") +
           group + "\">\n  <Alignment name=\"" + alignment +
           "\" length=\"100\" staStart=\"0\">\n   <CoordGeom>\n"
           "    <Line><Start>1000 2000</Start><End>1100 2000</End></Line>\n"
           "   </CoordGeom>\n  </Alignment>\n </Alignments>\n</LandXML>\n";
}

struct BackgroundLandXml : ::testing::Test {
    ExchangeProject project;
    void SetUp() override { ASSERT_TRUE(project.opened); }
    CString Write(const char* name, const std::string& text)
    {
        const fs::path file = project.dir / name;
        kvtest::write_bytes(file, text);
        return W(file);
    }
    bool HasAlignment(const wchar_t* group, const wchar_t* name)
    {
        Alignments* g = nullptr;
        AlignmentKV* a = nullptr;
        return TheLXDoc().alignments().Lookup(group, g) && g && g->alignment().Lookup(name, a) && a;
    }
};

}  // namespace

TEST_F(BackgroundLandXml, ListedWithItsGroupsOneAtATime)
{
    CBackGndMgrDlg manager;
    manager.AddLandXmlFile(Write("design.xml", Job("Design", "CL")), L"Chains,Parcels", 0, 0);
    EXPECT_TRUE(HasAlignment(L"Design", L"CL"));
    std::vector<CString> groups;
    std::vector<int> shown;
    for (const auto& r : manager.Layers()) {
        if (r->kind == CBackGndMgrDlg::LayerKindLandXmlGroup) {
            groups.push_back(r->label);
            shown.push_back(r->visible);
        }
    }
    const std::vector<CString> expected = {L"Points", L"Chains", L"Alignments", L"Parcels"};
    EXPECT_EQ(groups, expected);
    EXPECT_EQ(shown, (std::vector<int>{1, 0, 1, 0}));
    EXPECT_EQ(manager.GetLandXmlFile(), Write("design.xml", Job("Design", "CL")));
    EXPECT_FALSE(TheLXDoc().parcels().isVisible());

    CString message;
    project.session().on<CPrompt>([&](kv::ui::test::WindowDriver& p) {
        message = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    manager.AddLandXmlFile(Write("other.xml", Job("Other", "X")), CString(), 0, 0);
    EXPECT_EQ(message, CString(CLoadStr(15010)));
    EXPECT_FALSE(HasAlignment(L"Other", L"X"));
}

TEST_F(BackgroundLandXml, DecliningTheUnitQuestionKeepsTheAlignmentsThatWereThere)
{
    CBackGndMgrDlg first;
    first.AddLandXmlFile(Write("old.xml", Job("Old", "A1")), CString(), 0, 0);
    ASSERT_TRUE(HasAlignment(L"Old", L"A1"));

    CSurveyUtility* units = project.app().GetSurveyUtility();
    const int before = units->GetLengthUnit(0);
    units->SetLengthUnit(0, UNIT_US_FOOT);
    CString question, title;
    project.session().on<CPrompt>([&](kv::ui::test::WindowDriver& p) {
        question = p.text(IDC_PROMPT_MESSAGE);
        if (auto* box = dynamic_cast<CXGDialog*>(p.wnd()))
            title = box->GetTitle();
        p.click(IDCANCEL);
    });
    CBackGndMgrDlg second;
    second.AddLandXmlFile(Write("new.xml", Job("New", "B1")), CString(), 0, 0);
    units->SetLengthUnit(0, before);
    EXPECT_EQ(project.session().pending_handlers(), 0u);
    EXPECT_NE(question.Find(L"Units do not match!"), -1) << question.ToUtf8();
    EXPECT_EQ(title, CXGDialog::GetAppTitle());
    EXPECT_TRUE(HasAlignment(L"Old", L"A1"));
    EXPECT_FALSE(HasAlignment(L"New", L"B1"));
    EXPECT_TRUE(second.GetLandXmlFile().IsEmpty());
}

// A road file the surveyor brings in tells of its station equations, each by
// the stations read on either side of it; the same file read again as the
// project opens, and a road without equations, say nothing.
TEST_F(BackgroundLandXml, StationEquationsAreToldWhenARoadIsBroughtIn)
{
    std::string job = Job("Roads", "CL");
    job.insert(job.find("  </Alignment>"), "   <StaEquation staAhead=\"150\" staBack=\"40\" staInternal=\"40\"/>\n"
                                           "   <StaEquation staAhead=\"165\" staBack=\"170\" staInternal=\"60\"/>\n");
    const CString file = Write("roads.xml", job);
    CString message;
    project.session().on<CPrompt>([&](kv::ui::test::WindowDriver& p) {
        message = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    {
        CBackGndMgrDlg manager;
        manager.AddLandXmlFile(file, CString(), 0, 1);
    }
    EXPECT_EQ(project.session().pending_handlers(), 0u);
    EXPECT_EQ(message.Find(L"Road CL has station equations"), 0) << message.ToUtf8();
    // A line per equation: 40 back = 150 ahead, 170 back = 165 ahead; the
    // second goes back, and a line under it names the stations it gives
    // twice and how each side is entered.
    std::vector<CString> lines;
    for (int at = 0, next = 0; at >= 0; at = next < 0 ? -1 : next + 2) {
        next = message.Find(L"\r\n", at);
        lines.push_back(next < 0 ? message.Mid(at) : message.Mid(at, next - at));
    }
    ASSERT_EQ(lines.size(), 4u) << message.ToUtf8();
    const auto station = [&](double value) {
        CString text;
        CSurveyUtility::DistanceOptions options;
        options.mode = 1;
        project.app().GetSurveyUtility()->FormatDistance(text, value, options);
        return text;
    };
    for (const auto& [line, back, ahead] : {std::tuple{1, 40.0, 150.0}, std::tuple{2, 170.0, 165.0}})
        EXPECT_EQ(lines[line], station(back) + L" back = " + station(ahead) + L" ahead");
    EXPECT_EQ(lines[3], L"    Stations " + station(165.0) + L" to " + station(170.0) +
                            L" exist twice: back of this equation (entered as " + station(165.0) +
                            L"B) and ahead of it (" + station(165.0) + L"A).");

    // Read again as the project opens: the roads are known, nothing is said
    // (an unanswered box would fail the test).
    TheLXDoc().alignments().DeleteAll();
    CBackGndMgrDlg reopened;
    reopened.AddLandXmlFile(file, CString(), 0, 0);
    EXPECT_TRUE(HasAlignment(L"Roads", L"CL"));
    CBackGndMgrDlg plain;
    TheLXDoc().alignments().DeleteAll();
    plain.AddLandXmlFile(Write("plain.xml", Job("Plain", "P")), CString(), 0, 1);
    EXPECT_TRUE(HasAlignment(L"Plain", L"P"));
}

// A file that cannot be read is told: the reader says what it found, and the
// manager's own box, under the product's name, says that nothing was loaded;
// no layer is left behind.
TEST_F(BackgroundLandXml, AFileThatCannotBeReadIsToldUnderTheProductName)
{
    const struct {
        const char* name;
        std::string text;
    } files[] = {
        {"cut.xml", Job("Cut", "C1").substr(0, 300)},
        {"notxml.xml", "Point 1, 1000.0, 2000.0\n"},
        {"empty.xml", ""},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        std::vector<CString> titles, messages;
        const int boxes = 2;  // the reader's, then the manager's
        for (int i = 0; i < boxes; ++i)
            project.session().on<CPrompt>([&](kv::ui::test::WindowDriver& p) {
                messages.push_back(p.text(IDC_PROMPT_MESSAGE));
                auto* box = dynamic_cast<CXGDialog*>(p.wnd());
                titles.push_back(box ? box->GetTitle() : CString());
                p.click(IDCANCEL);
            });
        CBackGndMgrDlg manager;
        manager.AddLandXmlFile(Write(f.name, f.text), CString(), 0, 0);
        EXPECT_EQ(project.session().pending_handlers(), 0u);
        ASSERT_EQ(messages.size(), static_cast<size_t>(boxes));
        for (const CString& title : titles)
            EXPECT_FALSE(title.IsEmpty());
        EXPECT_EQ(messages.back(), CString(CLoadStr(15009)));
        EXPECT_EQ(titles.back(), CXGDialog::GetAppTitle());
        EXPECT_TRUE(manager.GetLandXmlFile().IsEmpty());
    }
}

// Reopening a project: a LandXML file beside the project is read again with
// its hidden groups; files that are not there keep their entries, so the
// settings written next still name them.
TEST_F(BackgroundLandXml, RestoredLayersAreReadOrKeptAndWrittenBack)
{
    CBackGndMgrDlg manager;
    Write("design.xml", Job("Design", "CL"));
    manager.RestoreLayer(L"design.xml", L"Parcels");
    manager.RestoreLayer(L"gone.dxf", L"0,Walls");
    manager.RestoreLayer(L"C:\\photos\\site.jpg", L"0,40");
    manager.RestoreLayer(L"gone.dxf", L"1");
    manager.RestoreLayer(L"notes.txt", L"1");
    EXPECT_TRUE(HasAlignment(L"Design", L"CL"));
    // The project-data node comes first: it is always written.
    ASSERT_EQ(manager.GetLayerCount(), 4);
    EXPECT_EQ(manager.GetLayerFile(0), CString(L"Database"));
    EXPECT_EQ(manager.GetLayerFile(1), CString(L"design.xml"));
    EXPECT_EQ(manager.GetLayerConf(1), CString(L"Parcels"));
    EXPECT_EQ(manager.GetLayerFile(2), CString(L"gone.dxf"));
    EXPECT_EQ(manager.GetLayerConf(2), CString(L"0,Walls"));
    EXPECT_EQ(manager.GetLayerFile(3), CString(L"C:\\photos\\site.jpg"));
    EXPECT_EQ(manager.GetLayerConf(3), CString(L"0,40"));
    EXPECT_FALSE(TheLXDoc().parcels().isVisible());

    // Hiding a group now changes what is written.
    for (const auto& r : manager.Layers())
        if (r->kind == CBackGndMgrDlg::LayerKindLandXmlGroup && r->label == L"Points")
            r->visible = 0;
    EXPECT_EQ(manager.GetLayerConf(1), CString(L"Points,Parcels"));
}
