// The curve calculator's fifteen ways of defining a circular curve, each
// solving back to the same curve from the parts it lets the surveyor give;
// the rows each way opens; curves the solver refuses; and what OK hands
// back to the alignment editor.
#include <cmath>

#include <gtest/gtest.h>

#include "app/project/CurveKV.h"
#include "app/roads/CurveCalcLogic.h"
#include "compute/Pnt.h"
#include "model/PointType.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = kPi / 180.0;
using L = CurveCalcLogic;

// R 250 through 30 degrees to the right from E 1000 N 2000 at azimuth 45,
// station 1000: solved by radius and length, then checked by closed forms.
struct Reference {
    CurveKV curve{static_cast<Object*>(nullptr)};
    L logic;
    Reference()
    {
        curve.Init();
        curve.getStart()->setEasting(1000.0);
        curve.getStart()->setNorthing(2000.0);
        curve.setStaStart(1000.0);
        logic.Open(&curve, 0);
        logic.SetMethod(2105);
        logic.SetValue(L::RowRotation, 1);
        logic.SetValue(L::RowRadius, 250.0);
        logic.SetValue(L::RowLength, 250.0 * 30.0 * kRad);
        logic.SetValue(L::RowStartDirection, 45.0);
    }
};

}  // namespace

TEST(CurveCalc, ReferenceAgainstClosedForms)
{
    Reference ref;
    ASSERT_EQ(ref.logic.Solve(), 1);
    const L& c = ref.logic;
    EXPECT_NEAR(c.Value(L::RowLength), 130.8996938995747, 1e-9);
    EXPECT_NEAR(c.Value(L::RowTangent), 250.0 * std::tan(15.0 * kRad), 1e-9);   // 66.9873
    EXPECT_NEAR(c.Value(L::RowChord), 2 * 250.0 * std::sin(15.0 * kRad), 1e-9);  // 129.4095
    EXPECT_NEAR(c.Value(L::RowDelta), 30.0, 1e-9);
    EXPECT_NEAR(c.Value(L::RowChordDir), 60.0, 1e-9);
    EXPECT_NEAR(c.Value(L::RowEndDirection), 75.0, 1e-9);
    const double chord = 2 * 250.0 * std::sin(15.0 * kRad);
    EXPECT_NEAR(c.Value(L::RowEndEasting), 1000 + chord * std::sin(60 * kRad), 1e-9);
    EXPECT_NEAR(c.Value(L::RowEndNorthing), 2000 + chord * std::cos(60 * kRad), 1e-9);
    // The centre 250 to the right of the start tangent.
    EXPECT_NEAR(c.Value(L::RowCentreEasting), 1000 + 250 * std::sin(135 * kRad), 1e-9);
    EXPECT_NEAR(c.Value(L::RowCentreNorthing), 2000 + 250 * std::cos(135 * kRad), 1e-9);
    EXPECT_NEAR(c.Value(L::RowEndStation), 1130.8996938995747, 1e-9);
    EXPECT_NEAR(c.Value(L::RowPIStation), 1000 + 250.0 * std::tan(15.0 * kRad), 1e-9);
}

TEST(CurveCalc, EveryMethodSolvesBackToTheSameCurve)
{
    Reference ref;
    ASSERT_EQ(ref.logic.Solve(), 1);
    const int compared[] = {L::RowLength,         L::RowRadius,        L::RowChord,       L::RowDelta,
                            L::RowTangent,        L::RowCentreNorthing, L::RowCentreEasting, L::RowEndNorthing,
                            L::RowEndEasting,     L::RowEndDirection,  L::RowDegreeArc,   L::RowChordDir};
    for (const L::Method& m : L::kMethods) {
        CurveKV fresh{static_cast<Object*>(nullptr)};
        fresh.Init();
        L logic;
        logic.Open(&fresh, 0);
        logic.SetMethod(m.method);
        int given = 0;
        for (int row = 0; row < L::RowCount; ++row) {
            if (!logic.Editable(row) || ref.logic.Value(row) == UNSET_VALUE)
                continue;
            EXPECT_EQ(logic.SetValue(row, ref.logic.Value(row)), 1) << m.method << " row " << row;
            ++given;
        }
        EXPECT_GE(given, 4) << m.method;
        ASSERT_EQ(logic.Solve(), 1) << m.method;
        for (int row : compared)
            EXPECT_NEAR(logic.Value(row), ref.logic.Value(row), 1e-6) << m.method << " row " << row;
    }
}

TEST(CurveCalc, EachMethodOpensItsOwnRows)
{
    CurveKV curve{static_cast<Object*>(nullptr)};
    curve.Init();
    L logic;
    logic.Open(&curve, 1);  // in the alignment editor: the start is fixed
    struct Case {
        unsigned method;
        std::initializer_list<int> rows;
    } cases[] = {
        {3097, {L::RowRotation, L::RowRadius, L::RowDelta, L::RowStartDirection}},
        {15, {L::RowRotation, L::RowCentrePoint, L::RowCentreNorthing, L::RowCentreEasting, L::RowStartDirection,
              L::RowEndPoint, L::RowEndNorthing, L::RowEndEasting}},
        {2601, {L::RowRotation, L::RowLength, L::RowDegreeChord, L::RowStartDirection}},
        {2123, {L::RowRotation, L::RowChord, L::RowCentrePoint, L::RowCentreNorthing, L::RowCentreEasting,
                L::RowStartDirection}},
    };
    for (const Case& c : cases) {
        logic.SetMethod(c.method);
        for (int row = 0; row < L::RowCount; ++row) {
            bool want = false;
            for (int r : c.rows)
                want = want || r == row;
            EXPECT_EQ(logic.Editable(row) != 0, want) << c.method << " row " << row;
        }
    }
    // The calculator also takes the start point.
    L calculator;
    calculator.Open(nullptr, 0);
    EXPECT_EQ(calculator.Editable(L::RowStartNorthing), 1);
    EXPECT_EQ(calculator.Editable(L::RowStartStation), 0);
}

TEST(CurveCalc, OkRefusesAnUnsolvedCurveAndReportsTurnsAndMovedEnds)
{
    Reference ref;
    ASSERT_EQ(ref.logic.Solve(), 1);
    double change = 0;
    int changed = -1;
    ASSERT_EQ(ref.logic.Accept(&change, &changed), 1);
    ref.logic.Close();
    const double endEasting = ref.curve.getEnd()->getEasting();

    // A chord longer than the diameter makes no curve: OK is refused and
    // the alignment's curve stays.
    L logic;
    logic.Open(&ref.curve, 1);
    logic.SetMethod(2137);
    logic.SetValue(L::RowChord, 600.0);
    EXPECT_EQ(logic.Solve(), 0);
    EXPECT_EQ(logic.Accept(&change, &changed), 0);
    EXPECT_DOUBLE_EQ(ref.curve.getEnd()->getEasting(), endEasting);
    // A radius of exactly 0 is not solved.
    logic.SetMethod(2105);
    logic.SetValue(L::RowRadius, 0.0);
    EXPECT_EQ(logic.Solve(), 0);

    struct Case {
        double radius, dirStart, change;
        int changed;
    } cases[] = {
        {250.0, 45.0, 0.0, 0},  // as it was
        {300.0, 45.0, 0.0, 1},  // same start direction, but the end moved
        {250.0, 47.0, 2.0, 1},  // turned
    };
    for (const Case& c : cases) {
        logic.Open(&ref.curve, 1);
        logic.SetMethod(2105);
        logic.SetValue(L::RowRadius, c.radius);
        logic.SetValue(L::RowLength, 250.0 * 30.0 * kRad);
        logic.SetValue(L::RowStartDirection, c.dirStart);
        ASSERT_EQ(logic.Accept(&change, &changed), 1) << c.radius;
        EXPECT_NEAR(change, c.change, 1e-12) << c.radius;
        EXPECT_EQ(changed, c.changed) << c.radius;
        EXPECT_NEAR(ref.curve.getRadius(), c.radius, 1e-12);
        // Back to the reference for the next case.
        logic.Open(&ref.curve, 1);
        logic.SetMethod(2105);
        logic.SetValue(L::RowRadius, 250.0);
        logic.SetValue(L::RowStartDirection, 45.0);
        ASSERT_EQ(logic.Accept(nullptr, nullptr), 1);
    }
}
