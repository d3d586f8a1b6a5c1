#include <gtest/gtest.h>

#include "../support/TestApp.h"
#include "ui/CPntNames.h"
#include "ui/CSvPnts_KVBase.h"

TEST(KVBaseApp, WithoutAProgramTheStandInAnswersTheDefaults) {
    ASSERT_EQ(AfxGetApp(), nullptr);
    CKVBaseApp* app = KVGetApp();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(AfxGetApp(), nullptr);  // the stand-in never installs itself
    EXPECT_DOUBLE_EQ(app->Util_GetScale(0), 1.0);
    EXPECT_EQ(app->Util_GetOldUnits(0), -1);
    EXPECT_EQ(app->GetPointsBase(), nullptr);
    EXPECT_EQ(app->GetState(), nullptr);
    EXPECT_EQ(app->LxDoc_ResolvePntRefBase(L"1"), nullptr);
    EXPECT_EQ(app->EdFcfDoc_FindFeatNotDefault(CString(L"TREE")), nullptr);
}

TEST(KVBaseApp, AnInstalledProgramIsAskedUntilItEnds) {
    {
        TestApp app;
        app.scale = 0.9996;
        app.units = 2;
        EXPECT_EQ(KVGetApp(), &app);
        EXPECT_DOUBLE_EQ(KVGetApp()->Util_GetScale(0), 0.9996);
        EXPECT_EQ(KVGetApp()->Util_GetOldUnits(0), 2);
    }
    EXPECT_DOUBLE_EQ(KVGetApp()->Util_GetScale(0), 1.0);
    EXPECT_EQ(KVGetApp()->Util_GetOldUnits(0), -1);
}

TEST(PntNames, CompareRightAligned) {
    CPntNames names;
    struct Case { const wchar_t* a; const wchar_t* b; int expected; };
    const Case cases[] = {
        {L"10", L"9", 1}, {L"9", L"10", -1}, {L"abc", L"abc", 0}, {L"B2", L"A10", -1},
        {L"", L"0", -1},  {L"", L"", 0},     {L"a", L"A", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(names.CompareNames(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    }
}

TEST(PntNames, RangeIncludesBoundsInEitherOrder) {
    CPntNames names;
    struct Case { const wchar_t* name; const wchar_t* first; const wchar_t* second; int expected; };
    const Case cases[] = {
        {L"5", L"1", L"9", 1}, {L"5", L"9", L"1", 1}, {L"1", L"1", L"9", 1}, {L"9", L"1", L"9", 1},
        {L"0", L"1", L"9", 0}, {L"5", L"3", L"3", 0}, {L"3", L"3", L"3", 1}, {L"10", L"1", L"9", 0},
        {L"P5", L"P1", L"P10", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(names.IsInList(c.name, c.first, c.second), c.expected)
            << c.name << " in " << c.first << ".." << c.second;
    }
}

TEST(SvPntsBase, BaseFindsNoPointAndHoldsTheNameRules) {
    CSvPnts_KVBase store;
    EXPECT_EQ(store.IdLookup(1), nullptr);
    EXPECT_EQ(store.GetPntNames().GetMaxNameLen(), 32);
}
