// The staking manager's road dialogs: alignment staking without a road opens
// the road list, the road settings open on the alignment with the job's
// LandXML file, and the alignment editor and the curve calculator open from
// the manager.
#include <gtest/gtest.h>

#include "StakingFixture.h"
#include "app/core/KestrovaDoc.h"
#include "app/project/AlignmentKV.h"
#include "app/project/CoordGeomKV.h"
#include "app/project/LXDocKV.h"
#include "app/project/LineKV.h"
#include "app/roads/AlignEditor.h"
#include "app/roads/AlignSettings.h"
#include "app/roads/AlignmentDlg.h"
#include "app/roads/AlignStakeDlg.h"
#include "app/roads/CurveEditor.h"
#include "app/roads/RoadHolder.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/XGDialog.h"
#include "app/project/ProfAlignKV.h"
#include "app/project/LandXML.h"

#include <cstdio>
#include <unistd.h>

using namespace kvtest;
using kv::ui::test::WindowDriver;

namespace {

struct RoadCalls : StakingTest {
    void TearDown() override
    {
        stk->DeleteDialogs();
        TheLXDoc().AlignmentGroups().DeleteAll();
        StakingTest::TearDown();
    }
    AlignmentKV* MakeRoad()
    {
        auto* group = new Alignments(nullptr);
        TheLXDoc().AlignmentGroups().SetAt(L"G", group);
        auto* road = new AlignmentKV(group);
        road->InitNew(group, L"CL");
        road->setStaStart(1000.0);
        road->setLength(400.0);
        auto* line = new LineKV(road->getCoordGeoms().First());
        line->SetFromPoints(Pnt(0, 0, 0), Pnt(0, 400, 0));
        road->Elements()->AddTail(line);
        group->alignment().SetAt(L"CL", road);
        return road;
    }
    static bool Shown(CWnd* window) { return window && window->m_hWnd && ::IsWindowVisible(window->m_hWnd); }
};

}  // namespace

TEST_F(RoadCalls, AlignmentStakingWithoutARoadOpensTheRoadList)
{
    EXPECT_EQ(stk->HasAlignmentDlg(), 0);
    stk->StakeAlignment(nullptr, 0);
    session().pump();
    ASSERT_EQ(stk->HasAlignmentDlg(), 1);
    EXPECT_TRUE(Shown(stk->GetAlignmentDlg()));
    // The job's LandXML file: the project folder and name.
    CString name;
    app().GetDocument()->GetProjectName(name);
    EXPECT_EQ(stk->GetRoadListFile(), app().GetProjectPath() + name + L".xml");
    // One list for the program: asking again shows the same dialog.
    CAlignmentDlg* first = stk->GetAlignmentDlg();
    stk->ShowAlignmentList(0);
    EXPECT_EQ(stk->GetAlignmentDlg(), first);
}

TEST_F(RoadCalls, RoadSettingsEditorAndCurveCalculator)
{
    AlignmentKV* road = MakeRoad();
    // Without a road the editor has nothing to edit: the road list instead.
    EXPECT_EQ(stk->ShowAlignEditor(), 0);
    EXPECT_TRUE(Shown(stk->GetAlignmentDlg()));
    stk->GetAlignmentDlg()->HideModeless();

    // The road settings open on the road with the job's LandXML file.
    EXPECT_EQ(stk->ShowAlignSettings(road, CString()), 1);
    session().pump();
    ASSERT_EQ(stk->HasAlignSettings(), 1);
    CAlignSettings* settings = stk->GetAlignSettings();
    EXPECT_TRUE(Shown(settings));
    EXPECT_EQ(settings->Road(), road);
    EXPECT_EQ(stk->GetSettingsAlignment(), road);
    WindowDriver d = session().window(settings);
    EXPECT_NE(d.text(CAlignSettings::IDC_RS_STATION).Find(L"1+000"), -1);

    // Cancel goes back to the road list, which has shown the job's roads.
    d.click(IDCANCEL);
    EXPECT_FALSE(Shown(settings));
    EXPECT_TRUE(Shown(stk->GetAlignmentDlg()));
    stk->GetAlignmentDlg()->HideModeless();
    EXPECT_EQ(stk->ShowAlignSettings(road, CString()), 1);
    session().pump();
    EXPECT_TRUE(Shown(settings));

    // The editor edits the road the settings hold.
    EXPECT_EQ(stk->ShowAlignEditor(), 1);
    session().pump();
    CAlignEditor* editor = settings->GetAlignEditor();
    EXPECT_TRUE(Shown(editor));
    EXPECT_EQ(editor->Logic().Alignment(), road);

    stk->ShowCurveCalculator();
    session().pump();
    EXPECT_TRUE(Shown(&editor->CurveEditor()));
    editor->CurveEditor().HideModeless();
    editor->HideModeless();

    // A road being deleted: the settings let go of it and stay hidden.
    settings->HideModeless();
    EXPECT_EQ(stk->ShowAlignSettings(nullptr, CString()), 1);
    EXPECT_EQ(settings->Road(), nullptr);
    EXPECT_EQ(stk->GetSettingsAlignment(), nullptr);
    EXPECT_FALSE(Shown(settings));
}

TEST_F(RoadCalls, AlignmentStakingFromTheMenusNeedsACompleteRoadDefinition)
{
    AlignmentKV* current = MakeRoad();
    AlignmentKV* definition = stk->GetRoad();
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->getParent(), &TheLXDoc().alignments());
    stk->SetCurrentAlignment(current);
    const auto stakes = [&] {
        if (stk->GetAlignStakeDlg())
            stk->GetAlignStakeDlg()->HideModeless();
        if (stk->HasAlignmentDlg())
            stk->GetAlignmentDlg()->HideModeless();
        stk->StakeAlignment(nullptr, 0);
        session().pump();
        return Shown(stk->GetAlignStakeDlg()) && !Shown(stk->GetAlignmentDlg());
    };
    // A fresh definition has no length.
    EXPECT_EQ(stk->IsRoadComplete(), 0);
    EXPECT_FALSE(stakes());
    EXPECT_TRUE(Shown(stk->GetAlignmentDlg()));

    struct Case {
        const char* what;
        double length;
        int sections;
        const wchar_t* sectionName;
        bool profile;
        const wchar_t* templateName;
        int complete;
    };
    const Case cases[] = {
        {"sections named", 400.0, 1, L"EG", false, L"", 1},
        {"sections without a name", 400.0, 1, L"", true, L"T1", 0},
        {"profile and template", 400.0, 0, L"", true, L"T1", 1},
        {"template without a profile", 400.0, 0, L"EG", false, L"T1", 0},
        {"profile without a template", 400.0, 0, L"EG", true, L"", 0},
        {"no length", 0.0, 1, L"EG", true, L"T1", 0},
    };
    ProfAlignKV* profile = current->FirstGradeLine(nullptr);
    ProfAlignKV anyProfile(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        definition->setLength(c.length);
        definition->roadCrossSectFlag = c.sections;
        definition->roadSectionSurfName = c.sectionName;
        definition->activeProfile = c.profile ? (profile ? profile : &anyProfile) : nullptr;
        definition->roadTemplateName = c.templateName;
        EXPECT_EQ(stk->IsRoadComplete(), c.complete);
        EXPECT_EQ(stakes(), c.complete == 1);
        if (c.complete) {
            EXPECT_EQ(stk->GetAlignStakeDlg()->Logic().Road(), current);
        }
    }
    definition->activeProfile = nullptr;

    // A complete definition without a current alignment: the road list.
    definition->setLength(400.0);
    definition->roadCrossSectFlag = 1;
    definition->roadSectionSurfName = L"EG";
    stk->SetCurrentAlignment(nullptr);
    EXPECT_FALSE(stakes());
    EXPECT_TRUE(Shown(stk->GetAlignmentDlg()));

    // Once the manager's objects are deleted there is no definition.
    stk->DeleteDialogs();
    EXPECT_EQ(stk->GetRoad(), nullptr);
    EXPECT_EQ(stk->IsRoadComplete(), 0);
}

TEST_F(RoadCalls, TheCurrentAlignmentIsTheFirstReadAndGoesWithTheJob)
{
    AlignmentKV* first = MakeRoad();
    AlignmentKV second(nullptr);
    EXPECT_EQ(stk->GetCurrentAlignment(), nullptr);
    stk->AlignmentRead(first);
    stk->AlignmentRead(&second);
    EXPECT_EQ(stk->GetCurrentAlignment(), first);
    // Another alignment being deleted leaves it; its own deletion drops it.
    RoadHolder::ForgetEverywhere(&second);
    EXPECT_EQ(stk->GetCurrentAlignment(), first);
    RoadHolder::ForgetEverywhere(first);
    EXPECT_EQ(stk->GetCurrentAlignment(), nullptr);
    // Closing the job empties its collections: none again.
    stk->AlignmentRead(first);
    app().GetDocument()->DeleteContents();
    EXPECT_EQ(stk->GetCurrentAlignment(), nullptr);
    // Settings defaults leave it and the road definition alone.
    stk->AlignmentRead(&second);
    AlignmentKV* definition = stk->GetRoad();
    stk->SetDefaults();
    EXPECT_EQ(stk->GetCurrentAlignment(), &second);
    EXPECT_EQ(stk->GetRoad(), definition);
    stk->SetCurrentAlignment(nullptr);
}

// Reading the job's file makes its first alignment the current one; a
// background layer's file, read into a document of its own, does not.
TEST_F(RoadCalls, TheJobFilesFirstAlignmentBecomesCurrent)
{
    char path[] = "/tmp/kv_roads_XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    const std::string xml =
        "<?xml version=\"1.0\"?><LandXML><Alignments name=\"G\">"
        "<Alignment name=\"A1\" length=\"10\" staStart=\"0\"><CoordGeom><Line><Start>0 0</Start><End>0 10</End></Line></CoordGeom></Alignment>"
        "<Alignment name=\"A2\" length=\"10\" staStart=\"0\"><CoordGeom><Line><Start>5 0</Start><End>5 10</End></Line></CoordGeom></Alignment>"
        "</Alignments></LandXML>";
    ASSERT_EQ(::write(fd, xml.data(), xml.size()), static_cast<ssize_t>(xml.size()));
    ::close(fd);

    LXDocKV layer;
    EXPECT_EQ(LandXML().Import(CString::FromUtf8(path), &layer, nullptr), 1);
    EXPECT_EQ(stk->GetCurrentAlignment(), nullptr);

    EXPECT_EQ(LandXML().Import(CString::FromUtf8(path), &TheLXDoc(), nullptr), 1);
    ::unlink(path);
    Alignment* current = stk->GetCurrentAlignment();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->getName(), CString(L"A1"));
    stk->SetCurrentAlignment(nullptr);
}

TEST_F(RoadCalls, AlignmentLengthIsCheckedWithAMessage)
{
    AlignmentKV* road = MakeRoad();
    int messages = 0;
    CString said;
    const auto answer = [&] {
        session().on<CPrompt>([&](WindowDriver& p) {
            ++messages;
            said = p.text(IDC_PROMPT_MESSAGE);
            p.click(IDCANCEL);
        });
    };
    EXPECT_EQ(stk->CheckAlignmentLength(road), 1);
    EXPECT_EQ(messages, 0);
    for (double length : {0.0, -5.0}) {
        road->setLength(length);
        answer();
        EXPECT_EQ(stk->CheckAlignmentLength(road), 0);
    }
    EXPECT_EQ(messages, 2);
    EXPECT_EQ(said, Res(20147));
    // An alignment that never had a length is refused too.
    AlignmentKV bare(nullptr);
    answer();
    EXPECT_EQ(stk->CheckAlignmentLength(&bare), 0);
    EXPECT_EQ(messages, 3);

    // The road settings offer staking only with a length; with one, staking
    // starts afresh on the road.
    road->setLength(0.0);
    EXPECT_EQ(stk->ShowAlignSettings(road, CString()), 1);
    session().pump();
    CAlignSettings* settings = stk->GetAlignSettings();
    WindowDriver d = session().window(settings);
    EXPECT_FALSE(d.is_enabled(IDC_XG_EXTRA));
    road->setLength(400.0);
    settings->LoadAlignment(0, 0);
    ASSERT_TRUE(d.is_enabled(IDC_XG_EXTRA));
    d.click(IDC_XG_EXTRA);
    EXPECT_EQ(messages, 3);
    EXPECT_FALSE(Shown(settings));
    ASSERT_TRUE(Shown(stk->GetAlignStakeDlg()));
    EXPECT_EQ(stk->GetAlignStakeDlg()->Logic().Road(), road);

    // Without a road definition nothing is accepted, and nothing is said.
    stk->DeleteDialogs();
    EXPECT_EQ(stk->CheckAlignmentLength(road), 0);
    EXPECT_EQ(messages, 3);
}

TEST(StkManagerSlopes, ZeroIsStoredAsOneAndSaysSo)
{
    StkManager stk;
    EXPECT_EQ(stk.SetCutSlope(0.0), 1);
    EXPECT_EQ(stk.GetCutSlope(), 1.0);
    EXPECT_EQ(stk.SetCutSlope(1.5), 0);
    EXPECT_EQ(stk.GetCutSlope(), 1.5);
    EXPECT_EQ(stk.SetFillSlope(0.0), 1);
    EXPECT_EQ(stk.GetFillSlope(), 1.0);
    EXPECT_EQ(stk.SetFillSlope(2.0), 0);
    EXPECT_EQ(stk.GetFillSlope(), 2.0);
    // A manager starts without a stake type, with its road definition;
    // defaults clear the run-time state too.
    EXPECT_EQ(stk.GetStakeType(), 0);
    EXPECT_NE(stk.GetRoad(), nullptr);
    stk.SetStakeType(3);
    stk.m_restakeConfirmed = 1;
    stk.m_stakeToSurface = 1;
    stk.SetDefaults();
    EXPECT_EQ(stk.GetStakeType(), 0);
    EXPECT_EQ(stk.m_restakeConfirmed, 0);
    EXPECT_EQ(stk.m_stakeToSurface, 0);
    EXPECT_EQ(stk.GetCutSlope(), 1.0);
}
