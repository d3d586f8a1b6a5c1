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
#include "app/roads/CurveEditor.h"

using namespace kvtest;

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

    // The editor edits the road the settings hold.
    CAlignSettings* settings = stk->GetAlignSettings();
    ASSERT_NE(settings, nullptr);
    settings->ShowModeless(1);
    settings->SetAlignment(road, StkManager::JobRoadFile());
    session().pump();
    ASSERT_EQ(settings->Road(), road);
    EXPECT_EQ(stk->ShowAlignSettings(road, CString()), 1);
    EXPECT_EQ(stk->GetSettingsAlignment(), road);

    EXPECT_EQ(stk->ShowAlignEditor(), 1);
    session().pump();
    CAlignEditor* editor = settings->GetAlignEditor();
    EXPECT_TRUE(Shown(editor));
    EXPECT_EQ(editor->Logic().Alignment(), road);

    stk->ShowCurveCalculator();
    session().pump();
    EXPECT_TRUE(Shown(&editor->CurveEditor()));

    // A road being deleted: the settings let go of it.
    EXPECT_EQ(stk->ShowAlignSettings(nullptr, CString()), 1);
    EXPECT_EQ(settings->Road(), nullptr);
    EXPECT_EQ(stk->GetSettingsAlignment(), nullptr);
}
