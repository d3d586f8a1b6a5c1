// The triangle solver: the five cases against closed forms worked here (law
// of sines and cosines, Heron), triangles that cannot exist, and the dialog
// driven as a surveyor uses it.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "../../support/RefusedEntry.h"
#include "../core/ExchangeProject.h"
#include "app/cogo/TriangleDlg.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/TextDlg.h"

using kv::ui::test::WindowDriver;
using kvtest::ExchangeProject;

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
constexpr double kUnset = CTriangleDlg::kUnset;

struct Given {
    int kase;
    double p1, p2, p3;  // fields 1 to 3; angles in degrees
};

// Puts the given parts into the solver, whose case is already chosen, and
// solves.
int SolveCase(CTriangleDlg& t, const Given& g)
{
    const double values[3] = {g.p1, g.p2, g.p3};
    for (int part = 0; part < 6; ++part)
        t.SetPart(part, kUnset);
    for (int field = 1; field <= 3; ++field) {
        const int part = CTriangleDlg::FieldPart(g.kase, field);
        t.SetPart(part, part >= CTriangleDlg::AngA ? values[field - 1] * kDeg : values[field - 1]);
    }
    return t.Solve();
}

}  // namespace

// The case is chosen in the shown dialog's list, as the surveyor does.
struct Triangle : ::testing::Test {
    ExchangeProject project{"Site", std::string(), 480, 640};
    CTriangleDlg* dlg = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(project.opened);
        dlg = project.app().GetTriangleDlg();
        ASSERT_NE(dlg, nullptr);
        dlg->ShowModeless(1);
        project.session().pump();
    }
    void TearDown() override
    {
        if (dlg)
            dlg->HideModeless();
    }
    WindowDriver driver() { return project.session().window(dlg); }
    void ChooseCase(int kase)
    {
        static const wchar_t* names[] = {L"Three sides (SSS)", L"Two angles, side between (ASA)",
                                         L"Side, two angles (AAS)", L"Two sides, angle between (SAS)",
                                         L"Two sides, opposite angle (SSA)"};
        driver().choose(CTriangleDlg::IDC_TRI_CASE, names[kase]);
        ASSERT_EQ(dlg->GetCase(), kase);
    }
    int Solve(const Given& g)
    {
        ChooseCase(g.kase);
        return SolveCase(*dlg, g);
    }
};

TEST_F(Triangle, CasesAgainstClosedForms)
{
    // Expected parts worked independently: sides by the law of sines from the
    // closed-form angles, checked against the law of cosines below.
    struct Case {
        const char* what;
        Given given;
        double a, b, c, A, B, C, area;  // angles in degrees
    };
    const double sinC4 = std::sin((180.0 - 30.0 - std::asin(4.0 * 0.5 / 3.0) / kDeg) * kDeg);
    const Case cases[] = {
        {"SSS 3-4-5", {CTriangleDlg::SSS, 3, 4, 5}, 3, 4, 5, 36.86989765, 53.13010235, 90, 6},
        {"ASA 50-10-60",
         {CTriangleDlg::ASA, 50, 10, 60},
         10 * std::sin(50 * kDeg) / std::sin(70 * kDeg),
         10 * std::sin(60 * kDeg) / std::sin(70 * kDeg),
         10,
         50,
         60,
         70,
         0.5 * 10 * (10 * std::sin(60 * kDeg) / std::sin(70 * kDeg)) * std::sin(50 * kDeg)},
        {"AAS 10-30-60", {CTriangleDlg::AAS, 10, 30, 60}, 10, 10 * std::sqrt(3.0), 20, 30, 60, 90,
         0.5 * 10 * 10 * std::sqrt(3.0)},
        {"SAS 1-60-1", {CTriangleDlg::SAS, 1, 60, 1}, 1, 1, 1, 60, 60, 60, std::sqrt(3.0) / 4},
        {"SSA 3-4-30", {CTriangleDlg::SSA, 3, 4, 30}, 3, 4, 6 * sinC4, 30, 41.8103149, 108.1896851,
         0.5 * 3 * 4 * sinC4},
        {"SSA 5-3-90 (one triangle)", {CTriangleDlg::SSA, 5, 3, 90}, 5, 3, 4, 90, 36.86989765, 53.13010235, 6},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Solve(c.given), 1) << c.what;
        EXPECT_NEAR(dlg->GetPart(CTriangleDlg::SideA), c.a, 1e-9) << c.what;
        EXPECT_NEAR(dlg->GetPart(CTriangleDlg::SideB), c.b, 1e-9) << c.what;
        EXPECT_NEAR(dlg->GetPart(CTriangleDlg::SideC), c.c, 1e-9) << c.what;
        EXPECT_NEAR(dlg->GetPart(CTriangleDlg::AngA) / kDeg, c.A, 1e-7) << c.what;
        EXPECT_NEAR(dlg->GetPart(CTriangleDlg::AngB) / kDeg, c.B, 1e-7) << c.what;
        EXPECT_NEAR(dlg->GetPart(CTriangleDlg::AngC) / kDeg, c.C, 1e-7) << c.what;
        EXPECT_NEAR(dlg->GetArea(), c.area, 1e-8) << c.what;
        // A second check on the result: the law of cosines closes.
        const double a = dlg->GetPart(CTriangleDlg::SideA), b = dlg->GetPart(CTriangleDlg::SideB),
                     cc = dlg->GetPart(CTriangleDlg::SideC), C = dlg->GetPart(CTriangleDlg::AngC);
        EXPECT_NEAR(cc * cc, a * a + b * b - 2 * a * b * std::cos(C), 1e-8) << c.what;
    }
    // The published figures of the 3-4-30 case to their printed digits.
    ASSERT_EQ(Solve({CTriangleDlg::SSA, 3, 4, 30}), 1);
    EXPECT_NEAR(dlg->GetPart(CTriangleDlg::SideC), 5.70017, 5e-6);
    ASSERT_EQ(dlg->HasSecondSolution(), 1);
    EXPECT_NEAR(dlg->GetSecondPart(CTriangleDlg::AngB) / kDeg, 138.1896851, 1e-7);
    EXPECT_NEAR(dlg->GetSecondPart(CTriangleDlg::AngC) / kDeg, 11.8103149, 1e-7);
    EXPECT_NEAR(dlg->GetSecondPart(CTriangleDlg::SideC), 1.22803, 5e-6);
    ASSERT_EQ(Solve({CTriangleDlg::ASA, 50, 10, 60}), 1);
    EXPECT_NEAR(dlg->GetPart(CTriangleDlg::SideA), 8.15207, 5e-6);
    EXPECT_NEAR(dlg->GetPart(CTriangleDlg::SideB), 9.21605, 5e-6);
}

TEST_F(Triangle, OnlyTrianglesWithEveryPartAboveZeroAreSolved)
{
    struct Case {
        const char* what;
        Given given;
        int solved, second;
    };
    const Case cases[] = {
        {"sides 1, 1, 3 do not close", {CTriangleDlg::SSS, 1, 1, 3}, 0, 0},
        // The angles add up to 180 with C = -20: no triangle.
        {"A = B = 100", {CTriangleDlg::ASA, 100, 10, 100}, 0, 0},
        {"A + B = 180", {CTriangleDlg::AAS, 10, 90, 90}, 0, 0},
        {"b sin A above a", {CTriangleDlg::SSA, 1, 4, 30}, 0, 0},
        // The second triangle's C would be -16.26 degrees.
        {"a = 5, b = 3, A = 90", {CTriangleDlg::SSA, 5, 3, 90}, 1, 0},
        // b sin A = a: one right triangle, not two equal ones.
        {"a = 2, b = 4, A = 30", {CTriangleDlg::SSA, 2, 4, 30}, 1, 0},
        {"a = 3, b = 4, A = 30", {CTriangleDlg::SSA, 3, 4, 30}, 1, 1},
        {"a part missing", {CTriangleDlg::SAS, 1, 60, kUnset}, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Solve(c.given), c.solved) << c.what;
        EXPECT_EQ(dlg->HasSecondSolution(), c.second) << c.what;
    }
    EXPECT_TRUE(CTriangleDlg::CheckAngles(1.0, 1.0, CTriangleDlg::kPi - 2.0 + 4.8e-7));
    EXPECT_FALSE(CTriangleDlg::CheckAngles(1.0, 1.0, CTriangleDlg::kPi - 2.0 + 4.9e-7));
    EXPECT_FALSE(CTriangleDlg::CheckAngles(std::nan(""), 1.0, 1.0));
}

TEST_F(Triangle, TypedPartsSolveAndReport)
{
    ChooseCase(CTriangleDlg::SSS);
    WindowDriver d = driver();
    d.type(CTriangleDlg::IDC_TRI_FIELD1, L"3");
    d.type(CTriangleDlg::IDC_TRI_FIELD2, L"4");
    d.type(CTriangleDlg::IDC_TRI_FIELD3, L"5");
    d.type(CTriangleDlg::IDC_TRI_FIELD1, L"3");
    CString report;
    project.session().on<CTextDlg>([&](WindowDriver& t) {
        report = t.text(IDC_TEXT_FIELD);
        t.click(IDCANCEL);
    });
    d.click(IDOK);
    EXPECT_NEAR(dlg->GetPart(CTriangleDlg::AngC), std::numbers::pi / 2, 1e-12);
    EXPECT_NE(report.Find(L"a = 3"), -1) << report.ToUtf8();
    EXPECT_NE(report.Find(L"Area = "), -1) << report.ToUtf8();
    EXPECT_EQ(report.Find(L"Second solution"), -1) << report.ToUtf8();

    // The computed angles and side c show in the next case's fields.
    ChooseCase(CTriangleDlg::ASA);
    EXPECT_FALSE(d.text(CTriangleDlg::IDC_TRI_FIELD1).IsEmpty());
    EXPECT_FALSE(d.text(CTriangleDlg::IDC_TRI_FIELD2).IsEmpty());
    EXPECT_FALSE(d.text(CTriangleDlg::IDC_TRI_FIELD3).IsEmpty());
    EXPECT_NEAR(dlg->GetPart(CTriangleDlg::SideC), 5.0, 1e-12);

    // A side of 0 or below and an angle of 200 degrees are refused in their
    // fields, their text kept, never emptied (see below); sides that do not
    // close fail the solve with its notice.
    ChooseCase(CTriangleDlg::SSS);
    kvtest::ExpectRefused(project.session(), d, CTriangleDlg::IDC_TRI_FIELD2, L"-4",
                          [&] { d.click(CTriangleDlg::IDC_TRI_FIELD1); });
    EXPECT_NEAR(dlg->GetPart(CTriangleDlg::SideB), 4.0, 1e-12);
    d.type(CTriangleDlg::IDC_TRI_FIELD2, L"4");
    ChooseCase(CTriangleDlg::SSA);
    kvtest::ExpectRefused(project.session(), d, CTriangleDlg::IDC_TRI_FIELD3, L"200",
                          [&] { d.click(CTriangleDlg::IDC_TRI_FIELD1); });
    d.type(CTriangleDlg::IDC_TRI_FIELD3, L"30");
    ChooseCase(CTriangleDlg::SSS);
    d.type(CTriangleDlg::IDC_TRI_FIELD1, L"1");
    d.type(CTriangleDlg::IDC_TRI_FIELD2, L"1");
    d.type(CTriangleDlg::IDC_TRI_FIELD3, L"3");
    d.click(CTriangleDlg::IDC_TRI_FIELD1);
    CString notice;
    project.session().on<CPrompt>([&](WindowDriver& p) {
        notice = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    d.click(IDOK);
    EXPECT_NE(notice.Find(L"No triangle"), -1) << notice.ToUtf8();
}

// A side or an angle that does not read, a side of nothing or less and an
// angle no triangle has are refused in their field however it is left: told
// once, the text and the focus stay, the part keeps the value given before
// and Solve reports nothing; corrected, the triangle is solved from it.
TEST_F(Triangle, PartsThatDoNotReadStayInTheirFields)
{
    int reports = 0;
    project.session().on<CTextDlg>([&](WindowDriver& t) {
        ++reports;
        t.click(IDCANCEL);
    });
    WindowDriver d = driver();
    const struct {
        int kase, field, other, part;
        const wchar_t* refused[6];
    } fields[] = {
        {CTriangleDlg::SSS,
         CTriangleDlg::IDC_TRI_FIELD2,
         CTriangleDlg::IDC_TRI_FIELD1,
         CTriangleDlg::SideB,
         {L"4x", L"0", L"-4", L"4,5", L"4m5", L"0.000"}},
        {CTriangleDlg::ASA,
         CTriangleDlg::IDC_TRI_FIELD1,
         CTriangleDlg::IDC_TRI_FIELD3,
         CTriangleDlg::AngA,
         {L"3O", L"0", L"180", L"-30", L"30,5", nullptr}},
    };
    for (const auto& f : fields) {
        ChooseCase(f.kase);
        if (f.kase == CTriangleDlg::SSS) {
            d.type(CTriangleDlg::IDC_TRI_FIELD1, L"3");
            d.type(CTriangleDlg::IDC_TRI_FIELD2, L"4");
            d.type(CTriangleDlg::IDC_TRI_FIELD3, L"5");
            d.click(CTriangleDlg::IDC_TRI_FIELD1);
        } else {
            d.type(CTriangleDlg::IDC_TRI_FIELD1, L"40");
            d.click(CTriangleDlg::IDC_TRI_FIELD2);
        }
        const double given = dlg->GetPart(f.part);
        ASSERT_NE(given, kUnset);
        const CString written = d.text(f.field);
        auto nothingSolved = [&] {
            EXPECT_EQ(reports, 0) << "nothing solved";
            EXPECT_EQ(dlg->GetPart(f.part), given);
        };
        for (const wchar_t* refused : f.refused) {
            if (!refused)
                continue;
            kvtest::ExpectRefusedEveryWay(project.session(), d, f.field, refused, f.other, IDOK, nothingSolved);
            kvtest::ExpectRefused(project.session(), d, f.field, refused, [&] { d.press(VK_RETURN); });
            nothingSolved();
        }
        d.type(f.field, written);
        d.click(f.other);
    }
    ChooseCase(CTriangleDlg::SSS);
    d.type(CTriangleDlg::IDC_TRI_FIELD2, L"4.5");
    d.click(IDOK);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(dlg->GetPart(CTriangleDlg::SideB), 4.5);
}

TEST_F(Triangle, TwoSolutionsAreBothReported)
{
    ChooseCase(CTriangleDlg::SSA);
    WindowDriver d = driver();
    d.type(CTriangleDlg::IDC_TRI_FIELD1, L"3");
    d.type(CTriangleDlg::IDC_TRI_FIELD2, L"4");
    d.type(CTriangleDlg::IDC_TRI_FIELD3, L"30");
    d.type(CTriangleDlg::IDC_TRI_FIELD1, L"3");
    CString report;
    project.session().on<CTextDlg>([&](WindowDriver& t) {
        report = t.text(IDC_TEXT_FIELD);
        t.click(IDCANCEL);
    });
    d.click(IDOK);
    EXPECT_NE(report.Find(L"Two triangles"), -1) << report.ToUtf8();
    EXPECT_NE(report.Find(L"Second solution"), -1) << report.ToUtf8();
    // Cancel hides the dialog; the parts stay for the next showing.
    d.click(IDCANCEL);
    EXPECT_FALSE(::IsWindowVisible(dlg->m_hWnd));
    EXPECT_NEAR(dlg->GetPart(CTriangleDlg::SideA), 3.0, 1e-12);
    dlg = nullptr;
}
