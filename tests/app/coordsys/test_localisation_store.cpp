// The localisation against a project's own point store: control points
// found for the residuals, and the nearest stored point to a target.
#include <gtest/gtest.h>

#include "../core/ExchangeProject.h"
#include "app/coordsys/LTParamDlg.h"
#include "app/core/KestrovaDoc.h"
#include "app/rawdata/SvPnts.h"

using kvtest::ExchangeProject;

TEST(LocalisationStore, ResidualsUseTheStoredControlPoints)
{
    ExchangeProject project;
    ASSERT_TRUE(project.opened);
    ASSERT_EQ(project.store_point(L"CP1", 2000.0, 1000.0, 50.0), 1);
    CLTParamDlg dlg;
    // Bound to the open project's status record.
    EXPECT_EQ(dlg.GetParameters(), &project.app().GetState()->calib);
    dlg.ResetParameters();
    dlg.SetPairReference(L"CP1", 2000.5, 1000.0, 49.0);
    dlg.SetPairReference(L"MISSING", 1.0, 1.0, 1.0);
    dlg.UpdateResiduals();
    const auto& first = *dlg.GetPairs().front();
    EXPECT_EQ(first.valid, 1);
    EXPECT_DOUBLE_EQ(first.controlPoint.northing, 2000.0);
    EXPECT_NEAR(first.residualHorizontal, 0.5, 1e-9);
    EXPECT_NEAR(first.residualVertical, -1.0, 1e-9);
    EXPECT_EQ(dlg.GetPairs().back()->valid, 0);
    EXPECT_EQ(dlg.GetPairs().back()->residualHorizontal, 0.0);
}

TEST(LocalisationStore, NearestPointIsNeverTheTargetAndWithinTheMaximum)
{
    ExchangeProject project;
    ASSERT_TRUE(project.opened);
    ASSERT_EQ(project.store_point(L"T", 0.0, 0.0, 0.0), 1);
    ASSERT_EQ(project.store_point(L"B", 0.0, 30.0, 0.0), 1);
    ASSERT_EQ(project.store_point(L"A", 30.0, 0.0, 0.0), 1);  // as near as B, first by name
    ASSERT_EQ(project.store_point(L"C", 80.0, 0.0, 0.0), 1);
    CLTParamDlg dlg;
    Pnt target(0.0, 0.0, 0.0);
    target.SetIdTxt(L"T");
    Pnt result;
    dlg.FindNearestPoint(result, target, 50.0);
    EXPECT_EQ(result.GetIdTxt(), L"A");
    dlg.FindNearestPoint(result, target, 20.0);
    EXPECT_EQ(result.GetIdTxt(), CString());
    EXPECT_EQ(result.key, 0);
}
