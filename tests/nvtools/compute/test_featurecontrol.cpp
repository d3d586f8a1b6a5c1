/*
 * Checks that a FeatureControl starts with its default values, returns to them through
 * InitFeatureControl and copies by value. expectDefaults holds the one list of defaults, which a
 * new object and a reset one must both meet.
 */
#include <gtest/gtest.h>

#include "compute/FeatureControl.h"

namespace {
void expectDefaults(const FeatureControl& f) {
    EXPECT_TRUE(f.numberText.IsEmpty());
    EXPECT_TRUE(f.code.IsEmpty());
    EXPECT_TRUE(f.description.IsEmpty());
    EXPECT_TRUE(f.extraText.IsEmpty());
    EXPECT_EQ(f.slot1, 0);
    EXPECT_EQ(f.slot2, 0);
    EXPECT_EQ(f.slot3, 0);
    EXPECT_EQ(f.slot4, 0);
    EXPECT_EQ(f.slot5, 0);
    // Not every default is zero: flag1 and flag2 start at 1, both scales at 1.0 and the marker
    // size at 0.5, so merely zeroing the fields would fail here.
    EXPECT_EQ(f.flag1, 1);
    EXPECT_EQ(f.flag2, 1);
    EXPECT_EQ(f.flag3, 0);
    EXPECT_FLOAT_EQ(f.a.scale, 1.0f);
    EXPECT_FLOAT_EQ(f.b.markerSize, 0.5f);
    EXPECT_FLOAT_EQ(f.d.scale, 1.0f);
    EXPECT_EQ(f.b.markerSymbol, 0);
    EXPECT_EQ(f.c.lineFlag, 0);
    EXPECT_TRUE(f.c.layer.IsEmpty());
    EXPECT_EQ(f.c.spline, 0);
    EXPECT_EQ(f.d.value5, 0);
}
}  // namespace

TEST(FeatureControl, ConstructedAndResetEntriesHoldTheDefaults) {
    FeatureControl fresh;
    expectDefaults(fresh);

    FeatureControl used;
    used.code = L"TREE";
    used.c.layer = L"VEG";
    used.c.lineFlag = L'y';
    used.b.markerSize = 2.0f;
    used.a.value4 = 9;
    used.slot2 = 77;
    used.flag1 = 0;
    used.flag3 = 12;
    used.InitFeatureControl();
    expectDefaults(used);
}

TEST(FeatureControl, CopiesAreIndependent) {
    FeatureControl source;
    source.code = L"TREE";
    source.c.layer = L"VEG";
    source.d.text2 = L"d";
    source.slot2 = 1234;
    source.flag3 = 17;

    FeatureControl assigned;
    assigned = source;
    FeatureControl copied(source);
    // The source changes only after both copies exist; a copy that shared its text would now read
    // BUSH, X or y.
    source.code = L"BUSH";
    source.c.layer = L"X";
    source.d.text2 = L"y";
    for (const FeatureControl* f : {&assigned, &copied}) {
        EXPECT_EQ(f->code, CString(L"TREE"));
        EXPECT_EQ(f->c.layer, CString(L"VEG"));
        EXPECT_EQ(f->d.text2, CString(L"d"));
        EXPECT_EQ(f->slot2, 1234);
        EXPECT_EQ(f->flag3, 17);
    }
}
