// Rotate, translate and scale points: the moves against closed forms, the
// log they leave, undo, and the page as the surveyor uses it with its
// pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <map>
#include <numbers>

#include "../../support/PictureReference.h"
#include "../../support/RefusedEntry.h"
#include "../mainframe/ProjectFrame.h"
#include "app/coordsys/PageRotTrans.h"
#include "app/core/KestrovaApp.h"
#include "app/mainframe/Prompt.h"
#include "app/rawdata/SvPnts.h"
#include "app/setup/SetupManager.h"
#include "draw/Canvas.h"
#include "screen/WindowSurfaces.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;

namespace {

// Stands for an elevation that is not set. A move must carry it through unchanged, so it is
// compared exactly and no offset may be added to it.
constexpr double kUnset = -99999999.0;

// East comes first here, while store_point takes north first, so the calls below pass p.n before
// p.e.
struct Xyz {
    double e, n, z;
};

// The starting positions: a pivot, and points around it, one without an
// elevation.
const std::map<std::wstring, Xyz> kStart = {
    {L"P", {1000.0, 2000.0, 50.0}},
    {L"A", {1000.0, 2010.0, 5.0}},
    {L"B", {1030.0, 1990.0, kUnset}},
    {L"C", {990.5, 2003.25, 7.0}},
};

// Clockwise by degrees about c: the plan offset as a complex number e + i n
// multiplied by exp(-i a).
Xyz Rotated(const Xyz& p, const Xyz& c, double degrees)
{
    // With A about P at 90 degrees the offset is 0 + 10i. Multiplied by exp(-i 90°) = -i it
    // becomes 10, so A lands at east 1010, north 2000. The negative angle makes the turn
    // clockwise, and the elevation passes through untouched.
    const std::complex<double> z(p.e - c.e, p.n - c.n);
    const std::complex<double> r = z * std::polar(1.0, -degrees * std::numbers::pi / 180.0);
    return {c.e + r.real(), c.n + r.imag(), p.z};
}

// Each test starts from a newly opened project holding the four points of kStart. The helpers
// apply a page to them, read positions back from the store and read the raw file.
struct RotTrans : kvtest::ProjectFrameTest {
    void SetUp() override
    {
        kvtest::ProjectFrameTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it is checked here
        // before the project is used.
        if (HasFatalFailure())
            return;
        for (const auto& [name, p] : kStart)
            ASSERT_EQ(project.store_point(name.c_str(), p.n, p.e, p.z), 1);
    }
    void TearDown() override { kv::draw::release_font_caches(); }
    Xyz At(const wchar_t* name)
    {
        // EXPECT_NE does not stop the test, so a missing point is reported and zeros are returned
        // instead of following a null pointer.
        CgPointKV* p = project.store()->FindPoint(name);
        EXPECT_NE(p, nullptr) << CString(name).ToUtf8();
        return p ? Xyz{p->getEasting(), p->getNorthing(), p->getElevation()} : Xyz{0, 0, 0};
    }
    // Returns the whole file. Tests that look at new records note its size first and cut the
    // earlier part off.
    std::string Raw() { return kvtest::read_bytes(project.dir / "Site.raw"); }
    // Applies with every point of kStart; the message shown is kept.
    int Apply(CPageRotTrans& page, CString* shown = nullptr, bool told = true)
    {
        // The page is given the address of this vector, so it has to live until
        // ApplyTransformations has returned.
        std::vector<CString> names;
        for (const auto& entry : kStart)
            names.emplace_back(entry.first.c_str());
        page.SetPointList(&names);
        // Callers have already set their values on the page. The shift is computed from those
        // before the points are moved.
        page.ComputeExplicitShift();
        // The prompt appears inside ApplyTransformations, so its handler must be waiting
        // beforehand. With told false none is registered, for runs that should end without a
        // message.
        if (told)
            session().on<CPrompt>([shown](WindowDriver& p) {
                if (shown)
                    *shown = p.text(IDC_PROMPT_MESSAGE);
                p.click(IDCANCEL);
            });
        // The result is the number of points moved, or -1 when no transformation is active. No
        // handler left pending proves that the expected prompt was really shown.
        const int n = page.ApplyTransformations();
        EXPECT_EQ(session().pending_handlers(), 0u);
        return n;
    }
    // Points without an elevation must still hold exactly kUnset, while all other values may
    // differ by 1e-9 from rounding.
    void ExpectAt(const std::map<std::wstring, Xyz>& expected, const std::string& label)
    {
        for (const auto& [name, want] : expected) {
            const Xyz got = At(name.c_str());
            EXPECT_NEAR(got.e, want.e, 1e-9) << label << " " << CString(name.c_str()).ToUtf8();
            EXPECT_NEAR(got.n, want.n, 1e-9) << label << " " << CString(name.c_str()).ToUtf8();
            if (want.z == kUnset)
                EXPECT_EQ(got.z, kUnset) << label << " " << CString(name.c_str()).ToUtf8();
            else
                EXPECT_NEAR(got.z, want.z, 1e-9) << label << " " << CString(name.c_str()).ToUtf8();
        }
    }
};

// Builds the expected positions by applying f to the starting values, never to the store, so an
// error in a move cannot leak into what it is compared with.
std::map<std::wstring, Xyz> Map(const std::function<Xyz(const std::wstring&, const Xyz&)>& f)
{
    std::map<std::wstring, Xyz> out;
    for (const auto& [name, p] : kStart)
        out[name] = f(name, p);
    return out;
}

// Each case sets up its own page, moves all four points and compares them with a formula worked
// out apart from the page.
TEST_F(RotTrans, MovesAgreeWithClosedForms)
{
    const Xyz P = kStart.at(L"P"), A = kStart.at(L"A"), B = kStart.at(L"B");
    struct Case {
        const char* label;
        std::function<void(CPageRotTrans&)> set;
        std::map<std::wstring, Xyz> expected;
    };
    // In the first case B, 30 east and 10 south of the pivot, turns to 10 west and 30 south of it,
    // at east 990, north 1970.
    const Case cases[] = {
        {"rotate 90 about the pivot",
         [](CPageRotTrans& p) {
             p.SetPivot(L"P");
             p.SetAngle(90.0);
         },
         Map([&](const std::wstring&, const Xyz& q) { return Rotated(q, P, 90.0); })},
        {"azimuths 350 to 10 turn +20",
         [](CPageRotTrans& p) {
             // The turn is the second azimuth less the first, brought to the short way round: 10 -
             // 350 = -340 becomes +20. Angle input 1 makes the page use the azimuths instead of
             // the typed angle.
             p.SetPivot(L"P");
             p.SetAngleInput(1);
             p.SetAzimuths(350.0, 10.0);
         },
         Map([&](const std::wstring&, const Xyz& q) { return Rotated(q, P, 20.0); })},
        {"azimuths 10 to 350 turn -20",
         [](CPageRotTrans& p) {
             // The other way across north: 350 - 10 = 340 becomes -20, an anticlockwise turn.
             p.SetPivot(L"P");
             p.SetAngleInput(1);
             p.SetAzimuths(10.0, 350.0);
         },
         Map([&](const std::wstring&, const Xyz& q) { return Rotated(q, P, -20.0); })},
        {"from A to B plus typed offsets",
         [](CPageRotTrans& p) {
             // A to B is 30 east and -20 north, so with the typed offsets each point moves by 31
             // and -18. Only the typed 0.5 changes elevations; B has none and must stay without
             // one.
             p.SetFromTo(L"A", L"B");
             p.SetOffsets(1.0, 2.0, 0.5);
         },
         Map([&](const std::wstring&, const Xyz& q) {
             return Xyz{q.e + (B.e - A.e) + 1.0, q.n + (B.n - A.n) + 2.0, q.z == kUnset ? kUnset : q.z + 0.5};
         })},
        {"direction 90 distance 5",
         [](CPageRotTrans& p) { p.SetPolar(90.0, 5.0); },
         Map([](const std::wstring&, const Xyz& q) { return Xyz{q.e + 5.0, q.n, q.z}; })},
        {"direction 30 distance 10 added to typed offsets",
         [](CPageRotTrans& p) {
             // Directions run clockwise from north, so 10 at 30 degrees is 5 east and 8.660 north.
             // Both shifts add up, giving 4 east and 9.660 north in all.
             p.SetOffsets(-1.0, 1.0, 0.0);
             p.SetPolar(30.0, 10.0);
         },
         Map([](const std::wstring&, const Xyz& q) { return Xyz{q.e - 1.0 + 5.0, q.n + 1.0 + 10.0 * std::sqrt(3.0) / 2.0, q.z}; })},
        {"scale 2 about the pivot",
         [](CPageRotTrans& p) {
             // Scaling acts on the plan only: A goes from 10 to 20 north of the pivot, at north
             // 2020, and keeps its elevation of 5.
             p.SetScaleBase(L"P");
             p.SetScaleFactor(2.0);
         },
         Map([&](const std::wstring&, const Xyz& q) {
             return Xyz{P.e + 2.0 * (q.e - P.e), P.n + 2.0 * (q.n - P.n), q.z};
         })},
        {"rotate then translate from the rotated A onto P",
         [](CPageRotTrans& p) {
             // The shift starts from A where the rotation has put it, at 1010, 2000, so it is 10
             // west and A lands on P. Taken from the old A it would be 10 south instead. The
             // elevations of A and P differ by 45, yet no elevation changes.
             p.SetPivot(L"P");
             p.SetAngle(90.0);
             p.SetFromTo(L"A", L"P");
         },
         Map([&](const std::wstring&, const Xyz& q) {
             const Xyz r = Rotated(q, P, 90.0), a = Rotated(A, P, 90.0);
             return Xyz{r.e + (P.e - a.e), r.n + (P.n - a.n), q.z};
         })},
    };
    for (const Case& c : cases) {
        // Back to the start before each case.
        for (const auto& [name, p] : kStart)
            ASSERT_EQ(project.store_point(name.c_str(), p.n, p.e, p.z), 1);
        // A new page for each case keeps values set by one case from acting in the next.
        CPageRotTrans page;
        c.set(page);
        CString shown;
        // All four points count, including a pivot that stays where it is.
        EXPECT_EQ(Apply(page, &shown), 4) << c.label;
        CString four;
        four.Format(CLoadStr(23433), 4);
        EXPECT_EQ(shown, four) << c.label;
        ExpectAt(c.expected, c.label);
    }
}

TEST_F(RotTrans, RotationLeavesThePivotAndLogsEveryPointOnce)
{
    CPageRotTrans page;
    page.SetPivot(L"P");
    page.SetAngle(90.0);
    // The raw file already holds records from before the move, so only what follows this size
    // belongs to it.
    const size_t before = Raw().size();
    ASSERT_EQ(Apply(page), 4);
    const Xyz a = At(L"A");
    EXPECT_NEAR(a.e, 1010.0, 1e-9);
    EXPECT_NEAR(a.n, 2000.0, 1e-9);
    EXPECT_EQ(a.z, 5.0);
    // The pivot is compared exactly: its offset from itself is zero, so the rotation may not leave
    // even a rounding error.
    EXPECT_EQ(At(L"P").e, 1000.0);
    const std::string log = Raw().substr(before);
    EXPECT_NE(log.find("--" + CString(CLoadStr(23419)).ToUtf8() + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find("--" + CString(CLoadStr(23420)).ToUtf8() + "P\n"), std::string::npos) << log;
    // A record gives north before east with four decimals, and its description after the final
    // dashes is empty.
    EXPECT_NE(log.find("AP,PNA,N 2000.0000,E 1010.0000,EL5.0000,--\n"), std::string::npos) << log;
    size_t records = 0;
    // The search resumes one character on so that it advances past each match. Four records for
    // four points means the unmoved pivot is logged too and no point twice.
    for (size_t at = log.find("AP,PN"); at != std::string::npos; at = log.find("AP,PN", at + 1))
        ++records;
    EXPECT_EQ(records, 4u);
}

// Each value is just too small to count as a transformation. The angle alone would shift B, about
// 31.6 from the pivot, by some 0.0000028, well above the tolerance of ExpectAt, so a move made by
// mistake would show.
TEST_F(RotTrans, BelowTheThresholdsNothingMovesNorIsLogged)
{
    CPageRotTrans page;
    page.SetPivot(L"P");
    page.SetAngle(0.000005);
    page.SetScaleBase(L"P");
    page.SetScaleFactor(1.000000005);
    page.SetOffsets(0.0000009, -0.0000009, 0.0000009);
    const std::string before = Raw();
    EXPECT_EQ(Apply(page, nullptr, false), -1);
    // The whole file is compared, so not even a heading may have been written.
    EXPECT_EQ(Raw(), before);
    ExpectAt(kStart, "inactive");
    EXPECT_EQ(page.GetUndoCount(), 0u);
}

TEST_F(RotTrans, UndoPutsThePointsBackOnceThenHasNothing)
{
    CPageRotTrans page;
    page.SetScaleBase(L"P");
    page.SetScaleFactor(3.0);
    ASSERT_EQ(Apply(page), 4);
    // A lies 10 north of the base, and three times that gives north 2030.
    EXPECT_NEAR(At(L"A").n, 2030.0, 1e-9);
    ASSERT_EQ(page.GetUndoCount(), 4u);
    // Taken after the move, so the text cut out below holds only what Undo writes.
    const size_t before = Raw().size();
    // Asked first: No keeps the moved points.
    session().on<CPrompt>([](WindowDriver& p) { p.click(IDCANCEL); });
    // The vector that Apply passed is gone by now, so Undo has to work from what the page itself
    // has kept.
    page.Undo();
    EXPECT_NEAR(At(L"A").n, 2030.0, 1e-9);
    session().on<CPrompt>([](WindowDriver& p) { p.click(IDOK); });
    page.Undo();
    ExpectAt(kStart, "undone");
    const std::string log = Raw().substr(before);
    // The undo is logged as well: a note first, then the points at their restored positions.
    EXPECT_NE(log.find("--" + CString(CLoadStr(23449)).ToUtf8() + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find("AP,PNA,N 2010.0000,E 1000.0000,EL5.0000,--\n"), std::string::npos) << log;
    // The second undo finds nothing.
    CString said;
    // The confirmed undo used up the kept positions, so this prompt only tells that there is
    // nothing to undo, and the store stays as it is.
    session().on<CPrompt>([&](WindowDriver& p) {
        said = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    page.Undo();
    EXPECT_EQ(said, CString(CLoadStr(23450)));
    ExpectAt(kStart, "second undo");
}

TEST_F(RotTrans, ReopeningAsksWhetherTheValuesAreReset)
{
    CPageRotTrans page;
    // The page still has its initial values here, so no handler is set up for a question. Once
    // values have been changed, the same call asks.
    page.SetPointList(nullptr);
    page.SetScaleFactor(2.5);
    page.SetPivot(L"P");
    session().on<CPrompt>([](WindowDriver& p) { p.click(IDCANCEL); });
    page.SetPointList(nullptr);
    // Cancel keeps both values; OK below brings back a factor of 1 and an empty pivot.
    EXPECT_EQ(page.GetScaleFactor(), 2.5);
    EXPECT_EQ(page.GetPivot().GetIdTxt(), CString(L"P"));
    session().on<CPrompt>([](WindowDriver& p) { p.click(IDOK); });
    page.SetPointList(nullptr);
    EXPECT_EQ(page.GetScaleFactor(), 1.0);
    EXPECT_EQ(page.GetPivot().GetIdTxt(), CString());
}

// From the menu: the page as the surveyor fills it in; OK asks for the
// points by names and ranges.
TEST_F(RotTrans, PageTranslatesTheListedPoints)
{
    kv::screen::WindowSurfaces surfaces;
    CPageRotTrans* page = app().GetRotTransPage();
    ASSERT_NE(page, nullptr);
    // Without a list the page has no points of its own, which is why OK has to ask for them at the
    // end.
    page->SetPointList(nullptr);
    ASSERT_EQ(page->ShowModeless(1), 1);
    session().pump();
    WindowDriver d = session().window(page);
    EXPECT_EQ(page->GetTitle(), CString(CLoadStr(23410)));
    EXPECT_TRUE(kvtest::matches_reference(surfaces.capture(d.hwnd()).view(),
                                          std::string(KV_TEST_DATA_DIR) + "/pictures/rottrans_rotate.png"));
    d.click(CPageRotTrans::IDC_ANGLE_AZIMUTHS);
    EXPECT_EQ(page->GetAngleInput(), 1);
    session().pump();
    EXPECT_TRUE(kvtest::matches_reference(surfaces.capture(d.hwnd()).view(),
                                          std::string(KV_TEST_DATA_DIR) + "/pictures/rottrans_azimuths.png"));
    d.click(CPageRotTrans::IDC_MODE_TRANSLATE);
    EXPECT_EQ(page->GetMode(), 1);
    d.type(CPageRotTrans::IDC_FROM_POINT, L"A");
    d.type(CPageRotTrans::IDC_TO_POINT, L"C");
    d.type(CPageRotTrans::IDC_DIRECTION, L"90");
    d.type(CPageRotTrans::IDC_DISTANCE, L"2");
    d.type(CPageRotTrans::IDC_FROM_POINT, L"A");  // the distance field loses the focus
    // A value is taken over when its field loses the focus, so all of these can be read only after
    // the typing has moved on.
    EXPECT_EQ(page->GetFromPoint().GetIdTxt(), CString(L"A"));
    EXPECT_EQ(page->GetToPoint().GetIdTxt(), CString(L"C"));
    EXPECT_NEAR(page->GetDistance(), 2.0, 1e-12);
    EXPECT_NEAR(page->GetDirection(), 90.0, 1e-12);
    session().pump();
    EXPECT_TRUE(kvtest::matches_reference(surfaces.capture(d.hwnd()).view(),
                                          std::string(KV_TEST_DATA_DIR) + "/pictures/rottrans_translate.png"));
    d.click(CPageRotTrans::IDC_MODE_SCALE);
    session().pump();
    EXPECT_TRUE(kvtest::matches_reference(surfaces.capture(d.hwnd()).view(),
                                          std::string(KV_TEST_DATA_DIR) + "/pictures/rottrans_scale.png"));
    // Scale factors of zero or below are refused and the factor stays.
    session().on_message_box(IDOK, CString(CLoadStr(37650)));
    // The refused text stays in its field while the page keeps the last good factor.
    d.type(CPageRotTrans::IDC_SCALE_FACTOR, L"-2");
    d.press(VK_TAB);
    EXPECT_EQ(session().pending_handlers(), 0u);
    EXPECT_EQ(page->GetScaleFactor(), 1.0);
    EXPECT_EQ(d.text(CPageRotTrans::IDC_SCALE_FACTOR), CString(L"-2"));
    // The field has to be put right before OK, as an entry still refused would stop the points
    // from being moved.
    d.type(CPageRotTrans::IDC_SCALE_FACTOR, L"1");
    d.press(VK_TAB);

    CString moved;
    // Prompts are answered in the order the handlers are registered: the first asks for the
    // points, the second reports how many moved.
    session().on<CPrompt>([](WindowDriver& p) {
        p.type(IDC_PROMPT_INPUT, L"A,B");
        p.click(IDOK);
    });
    session().on<CPrompt>([&](WindowDriver& p) {
        moved = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    d.click(IDOK);
    session().pump();
    CString two;
    two.Format(CLoadStr(23433), 2);
    EXPECT_EQ(moved, two);
    EXPECT_EQ(page->GetListText(), CString(L"A,B"));
    const Xyz a = kStart.at(L"A"), c = kStart.at(L"C");
    // A to C is -9.5 east and -6.75 north, and 2 at 90 degrees adds 2 east, so the shift is -7.5
    // and -6.75. A ends at 992.5, 2003.25.
    const double dE = c.e - a.e + 2.0, dN = c.n - a.n;
    EXPECT_NEAR(At(L"A").e, a.e + dE, 1e-9);
    EXPECT_NEAR(At(L"A").n, a.n + dN, 1e-9);
    EXPECT_NEAR(At(L"B").e, kStart.at(L"B").e + dE, 1e-9);
    // C gives the shift and P lies nearby, but neither was listed, so both stay exactly where they
    // were.
    EXPECT_EQ(At(L"C").e, c.e);
    EXPECT_EQ(At(L"P").e, kStart.at(L"P").e);
    EXPECT_FALSE(::IsWindowVisible(d.hwnd()));
}

// An entry a field cannot read (a name the project does not hold, letters
// for a number, a factor of zero or below) is refused whichever way the
// field is left: told once, the text and the focus stay, the field is not
// written over by the page, and Apply moves nothing while it is there.
TEST_F(RotTrans, RefusedEntriesKeepTheirTextAndTheFocusAndMoveNothing)
{
    CPageRotTrans* page = app().GetRotTransPage();
    ASSERT_NE(page, nullptr);
    page->SetPointList(nullptr);
    ASSERT_EQ(page->ShowModeless(1), 1);
    session().pump();
    WindowDriver d = session().window(page);
    // Every row names a field, another field of the same mode to tap, a refused text and a good
    // one. The good entries stay on the page from row to row and are checked together at the end.
    const struct {
        int mode, field, other;
        const wchar_t *refused, *good;
        UINT message;  // 0: the reader's own reason
    } fields[] = {
        {CPageRotTrans::IDC_MODE_ROTATE, CPageRotTrans::IDC_PIVOT_POINT, CPageRotTrans::IDC_ANGLE, L"NOPE", L"P", 0},
        {CPageRotTrans::IDC_MODE_ROTATE, CPageRotTrans::IDC_ANGLE, CPageRotTrans::IDC_PIVOT_POINT, L"abc", L"30", 0},
        {CPageRotTrans::IDC_MODE_TRANSLATE, CPageRotTrans::IDC_FROM_POINT, CPageRotTrans::IDC_TO_POINT, L"NOPE", L"A", 0},
        {CPageRotTrans::IDC_MODE_TRANSLATE, CPageRotTrans::IDC_OFFSET_0, CPageRotTrans::IDC_FROM_POINT, L"abc", L"0", 0},
        {CPageRotTrans::IDC_MODE_TRANSLATE, CPageRotTrans::IDC_DIRECTION, CPageRotTrans::IDC_DISTANCE, L"abc", L"90", 0},
        {CPageRotTrans::IDC_MODE_TRANSLATE, CPageRotTrans::IDC_DISTANCE, CPageRotTrans::IDC_DIRECTION, L"abc", L"2", 0},
        {CPageRotTrans::IDC_MODE_SCALE, CPageRotTrans::IDC_BASE_POINT, CPageRotTrans::IDC_SCALE_FACTOR, L"NOPE", L"P", 0},
        {CPageRotTrans::IDC_MODE_SCALE, CPageRotTrans::IDC_SCALE_FACTOR, CPageRotTrans::IDC_BASE_POINT, L"-2", L"2", 37650},
    };
    const struct {
        const char* name;
        std::function<void(WindowDriver&, int other)> leave;
    } ways[] = {
        {"a tap on another field", [](WindowDriver& w, int other) { w.click(other); }},
        {"a tap on Apply", [](WindowDriver& w, int) { w.click(IDOK); }},
        {"Tab", [](WindowDriver& w, int) { w.press(VK_TAB); }},
        {"Enter", [](WindowDriver& w, int) { w.press(VK_RETURN); }},
    };
    for (const auto& f : fields) {
        // The mode can change here because the previous field was left with a good entry.
        d.click(f.mode);
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string(way.name) + " from field " + std::to_string(f.field));
            kvtest::ExpectRefused(
                session(), d, f.field, f.refused,
                // Apply reached with the entry refused would ask for the points.
                [&] { way.leave(d, f.other); }, f.message ? CString(CLoadStr(f.message)) : CString());
            // A completed OK hides the page, so a page still visible shows that Apply did not go
            // through.
            EXPECT_TRUE(::IsWindowVisible(d.hwnd()));
        }
        // Corrected, the field reads and is left without a word.
        const size_t before = session().message_boxes().size();
        // Leaving the corrected field must add no message box to those already counted.
        d.type(f.field, f.good);
        d.press(VK_TAB);
        EXPECT_EQ(session().message_boxes().size(), before) << f.field;
    }
    // These are the good entries of the table, so correcting a field after four refusals still
    // stores its value.
    EXPECT_EQ(page->GetScaleFactor(), 2.0);
    EXPECT_NEAR(page->GetDistance(), 2.0, 1e-12);
    EXPECT_EQ(page->GetPivot().GetIdTxt(), CString(L"P"));
    for (const auto& [name, p] : kStart)
        EXPECT_EQ(At(name.c_str()).e, p.e) << CString(name.c_str()).ToUtf8();
    d.click(IDCANCEL);
    session().pump();
}

}  // namespace

namespace {

// The occupied station among the moved points: the setup is no longer
// valid, and OK clears it and says so.
TEST_F(RotTrans, MovingTheOccupiedStationClearsTheSetup)
{
    // Set before the setup manager is fetched, and set to 64 again at the end of the test.
    app().SetInstType(2);
    CSetupManager* setup = app().GetSetupManager();
    ASSERT_NE(setup, nullptr);
    // The setup refers to the stored point itself, and A is also in the list to be moved.
    setup->GetOrientate()->stationPoint = project.store()->FindPoint(L"A");
    setup->GetOrientate()->stationSet = 1;
    CPageRotTrans* page = app().GetRotTransPage();
    ASSERT_NE(page, nullptr);
    std::vector<CString> names = {L"A", L"C"};
    page->SetPointList(&names);
    // Only A and C are listed, and 1 at 90 degrees moves them 1 east. As the list is given, OK
    // does not ask for points.
    page->SetPolar(90.0, 1.0);
    ASSERT_EQ(page->ShowModeless(1), 1);
    session().pump();
    CString moved, notice;
    // Two prompts follow each other, first the count and then the notice about the setup, so both
    // handlers must be waiting before OK is clicked.
    session().on<CPrompt>([&](WindowDriver& p) {
        moved = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    session().on<CPrompt>([&](WindowDriver& p) {
        notice = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    session().window(page).click(IDOK);
    session().pump();
    EXPECT_EQ(page->GetSetupMoved(), 1);
    EXPECT_EQ(notice, CString(CLoadStr(23445)));
    // The link to the station is dropped, though the point itself remains in the store at its new
    // position.
    EXPECT_EQ(setup->GetOrientate()->stationPoint, nullptr);
    EXPECT_NEAR(At(L"A").e, kStart.at(L"A").e + 1.0, 1e-9);
    app().SetInstType(64);
}

}  // namespace

namespace {

// The landscape layouts of the page and the calculator, on a screen wider
// than it is tall.
struct Landscape : ::testing::Test {
    // The screen size is fixed when the project is constructed, so this fixture holds its own
    // project, 640 wide and 480 high.
    Landscape() : project("Site", std::string(), 640, 480) {}
    void SetUp() override
    {
        ASSERT_TRUE(project.opened);
        // The application is told of the opened project by hand and the messages are worked off
        // before any test asks for the page.
        project.app().OnProjectOpened(nullptr);
        project.session().pump();
        for (const auto& [name, p] : kStart)
            ASSERT_EQ(project.store_point(name.c_str(), p.n, p.e, p.z), 1);
    }
    void TearDown() override { kv::draw::release_font_caches(); }
    kvtest::ExchangeProject project;
};

TEST_F(Landscape, PageInItsLandscapeLayout)
{
    kv::screen::WindowSurfaces surfaces;
    CPageRotTrans* page = project.app().GetRotTransPage();
    ASSERT_NE(page, nullptr);
    // The page must have chosen the landscape template from the screen by itself, since nothing
    // here selects it.
    EXPECT_EQ(page->GetTemplateId(), static_cast<UINT>(CPageRotTrans::IDD_LANDSCAPE));
    page->SetPointList(nullptr);
    ASSERT_EQ(page->ShowModeless(1), 1);
    project.session().pump();
    WindowDriver d = project.session().window(page);
    d.click(CPageRotTrans::IDC_MODE_TRANSLATE);
    project.session().pump();
    EXPECT_TRUE(kvtest::matches_reference(surfaces.capture(d.hwnd()).view(),
                                          std::string(KV_TEST_DATA_DIR) + "/pictures/rottrans_translate_landscape.png"));
    // Leaves the page without moving anything, before the fixture takes the project down.
    d.click(IDCANCEL);
    project.session().pump();
}

}  // namespace
