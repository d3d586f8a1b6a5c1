// The calculator worked through its keypad picture: keys tapped at their
// rectangles, results read from the stack and from what the caller gets back.
// Expected values are worked by hand (unit factors, packed angles).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "../core/ExchangeProject.h"
#include "app/cogo/CalculatorDlg.h"
#include "app/cogo/CogoCommon.h"
#include "app/mainframe/Prompt.h"
#include "draw/Png.h"
#include "ui/ResourceImage.h"

using kv::ui::test::WindowDriver;
using kvtest::ExchangeProject;

namespace {

struct Calculator : ::testing::Test {
    ExchangeProject project{"Site", std::string(), 480, 640};
    std::vector<CString> notices;

    void SetUp() override
    {
        ASSERT_TRUE(project.opened);
        std::error_code ec;
        std::filesystem::remove(CalcFile(), ec);
    }
    std::filesystem::path CalcFile()
    {
        return std::filesystem::path(project.app().GetProgramPath().ToUtf8()) / "CalcStack.bin";
    }
    CCalculatorDlg* Dlg() { return project.app().GetCalculatorDlg(); }
    // Opens the calculator with text, runs work on it and closes it with
    // Done; the text the caller gets back.
    CString Run(const CString& text, int wantResult, const std::function<void(WindowDriver&)>& work,
                bool done = true)
    {
        project.session().on<CCalculatorDlg>([&](WindowDriver& d) {
            work(d);
            if (done)
                d.click(IDC_CALC_DONE);
            else
                d.click(IDCANCEL);
        });
        return project.app().Calculator(text, wantResult);
    }
    // A tap at the middle of the key's rectangle where it is drawn.
    void Tap(WindowDriver& d, int code)
    {
        const CRect r = Dlg()->GetKeyRect(code);
        ASSERT_FALSE(r.IsRectEmpty()) << "no key " << code;
        d.tap(r.CenterPoint().x, r.CenterPoint().y);
    }
    void Keys(WindowDriver& d, const wchar_t* typed)
    {
        for (const wchar_t* c = typed; *c; ++c) {
            if (*c >= L'0' && *c <= L'9')
                Tap(d, 1 + (*c - L'0'));
            else if (*c == L'.')
                Tap(d, CCalculatorDlg::KeyPoint);
            else if (*c == L'E')
                Tap(d, CCalculatorDlg::KeyExponent);
        }
    }
    void ExpectNotice()
    {
        project.session().on<CPrompt>([this](WindowDriver& p) {
            notices.push_back(p.text(IDC_PROMPT_MESSAGE));
            p.click(IDCANCEL);
        });
    }
    static CString X(CCalculatorDlg* dlg)
    {
        const auto& l = dlg->GetLevel(1);
        return l.code ? CCalculatorDlg::FormatValue(l.value) : CString(L"(empty)");
    }
};

}  // namespace

TEST_F(Calculator, EveryKeyIsFoundAtItsRectangle)
{
    // A key's corners, edges included, belong to it; the header to none.
    CCalculatorDlg dlg;
    for (const auto& key : CCalculatorDlg::kKeys) {
        const CRect r = dlg.GetKeyRect(key.code);
        EXPECT_EQ(r.Width(), kv::cogo::ScaleX(kv::cogo::IsLandscape() ? key.landscape[2] : key.portrait[2]));
        EXPECT_EQ(dlg.KeyAt(r.left, r.top), key.code);
        EXPECT_EQ(dlg.KeyAt(r.right, r.bottom), key.code);
    }
    EXPECT_EQ(dlg.KeyAt(0, 0), 0);
    EXPECT_TRUE(dlg.GetKeyRect(25).IsRectEmpty()) << "there is no key 25";
}

TEST_F(Calculator, UnitsAnglesAndPackedDegrees)
{
    struct Case {
        const char* what;
        const wchar_t* y;  // pushed first, or null
        const wchar_t* x;  // typed into the entry
        std::vector<int> keys;
        bool shift;
        const wchar_t* expected;  // value text of level 1
        int code;
    };
    const Case cases[] = {
        {"plain 5 tagged as feet", nullptr, L"5", {34}, false, L"5", 3},
        {"5 m in feet", nullptr, L"5", {33, 34}, false, L"16.40419948", 3},
        {"5 m in US feet", nullptr, L"5", {33, 35}, false, L"16.40416667", 4},
        {"100 grad in degrees", nullptr, L"100", {38, 36}, false, L"90", 6},
        {"sine of 180 is 0", nullptr, L"180", {28}, false, L"0", 1},
        {"cosine of 60", nullptr, L"60", {29}, false, L"0.5", 1},
        {"packed 45.3015 to degrees", nullptr, L"45.3015", {40}, false, L"45.50416667", 6},
        {"degrees 45.50425 packed", nullptr, L"45.50425", {40}, true, L"45.30153", 1},
        {"seconds carry into degrees", nullptr, L"10.99999999", {40}, true, L"11", 1},
        {"packed sum", L"10.3", L"0.45", {41}, false, L"11.15", 1},
        {"packed difference", L"10.3", L"0.45", {41}, true, L"9.45", 1},
        {"arcsine in degrees", nullptr, L"0.5", {28}, true, L"30", 6},
        {"polar to rectangular", L"10", L"30", {39}, false, L"5", 1},
        {"power", L"2", L"10", {31}, true, L"1024", 1},
        {"square root", nullptr, L"2.25", {32}, false, L"1.5", 1},
        {"divide", L"1", L"3", {16}, false, L"0.3333333333", 1},
    };
    for (const Case& c : cases) {
        Run(CString(), 1, [&](WindowDriver& d) {
            Tap(d, CCalculatorDlg::KeyClear);
            if (c.y) {
                Keys(d, c.y);
                Tap(d, CCalculatorDlg::KeyEnter);
            }
            Keys(d, c.x);
            for (size_t i = 0; i < c.keys.size(); ++i) {
                if (c.shift && i + 1 == c.keys.size())
                    d.click(IDC_CALC_SHIFT);
                Tap(d, c.keys[i]);
            }
            EXPECT_EQ(X(Dlg()), CString(c.expected)) << c.what;
            EXPECT_EQ(Dlg()->GetLevel(1).code, c.code) << c.what;
            EXPECT_EQ(Dlg()->GetShift(), 0) << c.what << ": the shift is used once";
        });
    }
}

TEST_F(Calculator, BadResultsLeaveTheStackAsItWas)
{
    struct Case {
        const char* what;
        const wchar_t* y;
        const wchar_t* x;
        int key;
        const wchar_t* message;
    };
    const Case cases[] = {
        {"tangent of a right angle", nullptr, L"90", 30, L"infinite"},
        {"reciprocal of 0", nullptr, L"0", 24, L"infinite"},
        {"0 divided by 0", L"0", L"0", 16, L"not a number"},
        {"square root of -4", nullptr, nullptr, 32, L"not a number"},
        {"logarithm of 0", nullptr, L"0", 26, L"infinite"},
    };
    for (const Case& c : cases) {
        notices.clear();
        ExpectNotice();
        Run(CString(), 1, [&](WindowDriver& d) {
            Tap(d, CCalculatorDlg::KeyClear);
            if (c.y) {
                Keys(d, c.y);
                Tap(d, CCalculatorDlg::KeyEnter);
            }
            if (c.x) {
                Keys(d, c.x);
            } else {
                Keys(d, L"4");
                Tap(d, CCalculatorDlg::KeyChangeSign);
                Tap(d, CCalculatorDlg::KeyEnter);
            }
            Tap(d, c.key);
        });
        ASSERT_EQ(notices.size(), 1u) << c.what;
        EXPECT_NE(notices[0].Find(c.message), -1) << c.what << ": " << notices[0].ToUtf8();
        EXPECT_EQ(X(Dlg()), CString(c.x ? c.x : L"-4")) << c.what;
    }
    // A length where an angle is needed.
    notices.clear();
    ExpectNotice();
    Run(CString(), 1, [&](WindowDriver& d) {
        Keys(d, L"3");
        Tap(d, 33);
        Tap(d, 28);
        EXPECT_EQ(Dlg()->GetLevel(1).code, 2);
    });
    EXPECT_EQ(notices.size(), 1u);
    // A key that needs two levels with one.
    notices.clear();
    ExpectNotice();
    Run(CString(), 1, [&](WindowDriver& d) {
        Tap(d, CCalculatorDlg::KeyClear);
        Keys(d, L"3");
        Tap(d, CCalculatorDlg::KeyAdd);
        EXPECT_EQ(X(Dlg()), CString(L"3"));
    });
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].Find(L"Not enough"), -1);
}

TEST_F(Calculator, EntryLineSignsAndStack)
{
    Run(CString(), 1, [&](WindowDriver& d) {
        Tap(d, CCalculatorDlg::KeyClear);
        // Enter with nothing typed and an empty level 1 does nothing.
        Tap(d, CCalculatorDlg::KeyEnter);
        EXPECT_EQ(Dlg()->GetLevel(1).code, 0);
        Keys(d, L"1.5E3");
        Tap(d, CCalculatorDlg::KeyChangeSign);
        EXPECT_EQ(Dlg()->GetEntryText(), CString(L"1.5E-3"));
        Tap(d, CCalculatorDlg::KeyChangeSign);
        EXPECT_EQ(Dlg()->GetEntryText(), CString(L"1.5E+3"));
        // With the caret before the "E" the mantissa's sign changes.
        d.press(VK_LEFT);
        d.press(VK_LEFT);
        d.press(VK_LEFT);
        Tap(d, CCalculatorDlg::KeyChangeSign);
        EXPECT_EQ(Dlg()->GetEntryText(), CString(L"-1.5E+3"));
        Tap(d, CCalculatorDlg::KeyEnter);
        EXPECT_EQ(X(Dlg()), CString(L"-1500"));
        // Enter again duplicates level 1.
        Tap(d, CCalculatorDlg::KeyEnter);
        EXPECT_EQ(CCalculatorDlg::FormatValue(Dlg()->GetLevel(2).value), CString(L"-1500"));
        // 2.5 m in level 3 reads "3:", 15 no-break spaces and "2.5_m".
        Keys(d, L"2.5");
        Tap(d, 33);
        Keys(d, L"7");
        Tap(d, CCalculatorDlg::KeyEnter);
        Keys(d, L"8");
        Tap(d, CCalculatorDlg::KeyEnter);
        const CString row = Dlg()->RowText(3);
        EXPECT_EQ(row, CString(L"3:") + CString(L'\u00A0', 15) + L"2.5_m");
        EXPECT_EQ(row.GetLength(), 22);
        CString shown;
        if (auto* list = dynamic_cast<CListBox*>(CWnd::FromHandle(d.item(IDC_CALC_STACK))))
            list->GetText(20 - 3, shown);
        EXPECT_EQ(shown, row);
        EXPECT_EQ(Dlg()->RowText(20), CString(L"20:") + CString(L'\u00A0', 19));
        // Drop leaves level 20 empty; backspace takes the last character.
        Tap(d, CCalculatorDlg::KeyDrop);
        EXPECT_EQ(X(Dlg()), CString(L"7"));
        EXPECT_EQ(Dlg()->GetLevel(20).code, 0);
        Keys(d, L"12");
        Tap(d, CCalculatorDlg::KeyBackspace);
        EXPECT_EQ(Dlg()->GetEntryText(), CString(L"1"));
        Tap(d, CCalculatorDlg::KeyRoll);
        EXPECT_EQ(X(Dlg()), CString(L"7")) << "roll waits while a number is typed";
    });
}

TEST_F(Calculator, WhatTheCallerGetsBack)
{
    // The caller's text is pushed at opening.
    EXPECT_EQ(Run(L"1+234.5", 1, [](WindowDriver&) {}), CString(L"1234.5"));
    EXPECT_EQ(Run(L"N45\u00B030'15\"E", 1, [](WindowDriver&) {}), CString(L"45.3015"));
    // A number still typed when Done is pressed is returned and kept.
    EXPECT_EQ(Run(CString(), 1, [&](WindowDriver& d) { Keys(d, L"7"); }), CString(L"7"));
    CCalculatorDlg reread;
    reread.SetStackFile(1, project.app().GetProgramPath());
    reread.LoadStack();
    EXPECT_EQ(reread.GetLevel(1).value, 7.0) << "nothing typed is lost";
    // Done with the shift on returns nothing, whatever level 1 holds.
    EXPECT_EQ(Run(CString(), 1, [](WindowDriver& d) { d.click(IDC_CALC_SHIFT); }), CString());
    // A typed entry that cannot be read returns nothing rather than a 0.
    EXPECT_EQ(Run(CString(), 1, [&](WindowDriver& d) { Keys(d, L"1.2.3"); }), CString());
    EXPECT_EQ(Dlg()->GetLevel(1).value, 7.0);
    // The keyboard's digits and Return work as the keys do.
    EXPECT_EQ(Run(CString(), 1,
                  [](WindowDriver& d) {
                      d.press('4');
                      d.press('2');
                      d.press(VK_RETURN);
                      d.press('2');
                      d.press(VK_MULTIPLY);
                  }),
              CString(L"84"));
    // Without a result wanted nothing comes back.
    EXPECT_EQ(Run(L"5", 0, [](WindowDriver&) {}), CString());
}

// A field's text is pushed only when it reads whole, as the field would read
// it: "12abc" is no 12, "5'6" no 5, and "10+3" no 103.
TEST_F(Calculator, TheFieldsTextIsPushedOnlyWhenItReadsWhole)
{
    const double nan = std::nan("");
    const struct {
        const wchar_t* text;
        double value;  // NaN: nothing pushed
    } cases[] = {
        {L"12.5", 12.5},           {L"-742512.345", -742512.345}, {L"1+234.5", 1234.5},
        {L"N45\u00B030'15\"E", 45.3015}, {L"45\u00B030'15\"", 45.3015}, {L"2m", 2.0},
        {L"5'6", 5.5 * 0.3048},    {L"10+3", 13.0},
        {L"12abc", nan},           {L"1,5", nan},               {L"5m5", nan},
        {L"1'234.5", nan},         {L"2+5", 7.0},               {L"N4x\u00B030'E", nan},
        {L"45\u00B030'15\"N5", nan}, {L"1e3", nan},
    };
    for (const auto& c : cases) {
        const double got = CCalculatorDlg::InitialValue(c.text);
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(got)) << CString(c.text).ToUtf8() << " gave " << got;
        else
            EXPECT_NEAR(got, c.value, 1e-9) << CString(c.text).ToUtf8();
    }
    // Nothing pushed: the stack stays as it was.
    EXPECT_EQ(Run(L"7", 1, [](WindowDriver&) {}), CString(L"7"));
    EXPECT_EQ(Run(L"12abc", 1, [](WindowDriver&) {}), CString(L"7"));
}

namespace {

// The calculator on the screens the program runs on: the layout centres the
// controls, and the keypad must stand beside them, its keys taking taps
// where they are drawn.
struct ScreenSize {
    const char* name;
    int width, height;
};
class CalculatorOnScreen : public ::testing::TestWithParam<ScreenSize> {};

void PrintTo(const ScreenSize& s, std::ostream* os) { *os << s.name; }

}  // namespace

TEST_P(CalculatorOnScreen, KeysStandBesideTheControlsAndTakeTapsWhereDrawn)
{
    const ScreenSize& s = GetParam();
    ExchangeProject project{"Site", std::string(), s.width, s.height};
    ASSERT_TRUE(project.opened);
    const bool landscape = s.width > s.height;
    int looked = 0;
    project.session().on<CCalculatorDlg>([&](WindowDriver& d) {
        auto* dlg = dynamic_cast<CCalculatorDlg*>(d.wnd());
        ASSERT_NE(dlg, nullptr);
        project.session().pump();  // painted: laid out
        dlg->RunKey(CCalculatorDlg::KeyClear);
        kv::draw::PngPicture picture;
        ASSERT_TRUE(kv::nvui::LoadResourceImage(landscape ? 2878 : 2880, picture));
        const CPoint origin = dlg->GetKeypadOrigin();
        const CRect drawn(origin.x, origin.y, origin.x + picture.width(), origin.y + picture.height());
        CRect client;
        dlg->GetClientRect(&client);
        EXPECT_GE(drawn.top, dlg->GetHeaderHeight()) << "the keypad is drawn under the header";
        EXPECT_LE(drawn.right, client.right);
        EXPECT_LE(drawn.bottom, client.bottom);
        // Every key lies in the picture and under none of the controls.
        for (const auto& key : CCalculatorDlg::kKeys) {
            const CRect r = dlg->GetKeyRect(key.code);
            CRect inside;
            EXPECT_TRUE(inside.IntersectRect(&r, &drawn) && inside == r) << "key " << key.code << " off the picture";
            for (int id : {IDC_CALC_STACK, IDC_CALC_ENTRY, IDC_CALC_SHIFT, IDC_CALC_DONE}) {
                const CRect control = d.rect(id);
                CRect both;
                EXPECT_FALSE(both.IntersectRect(&r, &control)) << "control " << id << " lies over key " << key.code;
            }
        }
        if (landscape) {
            // 7, 8 and 5 tapped in the middle of their cells of the layout's
            // grid (gap 4, row 23, column 35 design pixels, scaled by 2),
            // counted from the stack list's corner: columns 0, 1 and 1 of
            // rows 4, 4 and 5 (the entry line takes row 3).
            const CRect list = d.rect(IDC_CALC_STACK);
            const int g = 8, h = 46, w = 70;
            auto cell = [&](int column, int row) {
                d.tap(list.left + column * (w + g) + w / 2, list.top + row * (h + g) + h / 2);
            };
            cell(0, 4);
            cell(1, 4);
            cell(1, 5);
            EXPECT_EQ(dlg->GetEntryText(), CString(L"785"));
        }
        ++looked;
        d.click(IDC_CALC_DONE);
    });
    project.app().Calculator(CString(), 0);
    EXPECT_EQ(looked, 1);
}

INSTANTIATE_TEST_SUITE_P(Sizes, CalculatorOnScreen,
                         ::testing::Values(ScreenSize{"handheld_640x480", 640, 480},
                                           ScreenSize{"controller_800x600", 800, 600},
                                           ScreenSize{"portrait_480x640", 480, 640}),
                         [](const ::testing::TestParamInfo<ScreenSize>& info) { return std::string(info.param.name); });
