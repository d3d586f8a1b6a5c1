// The electronic level's bubbles, tolerance check and tilt texts on worked
// examples.
#include <gtest/gtest.h>

#include "app/setup/LevelBubbleLogic.h"
#include "app/setup/ProfileT2.h"
#include "app/totalstation/T2.h"
#include "ui/CKVBaseApp.h"

namespace {

// The bubble test sets the level division on this driver's profile and never hands the driver to
// the logic, yet the expected vial offsets change with it.
class DriverApp : public CKVBaseApp {
public:
    T2* GetT2() override { return &driver; }
    T2 driver;
};

// Tilts are in degrees, cross before length; GetTiltTexts returns them the other way round.
CTiltReading Reading(double cross, double length, int status = 0)
{
    CTiltReading r;
    r.crossTilt = cross;
    r.lengthTilt = length;
    r.status = status;
    return r;
}

CLevelBubbleLogic Logic(const CTiltReading& reading)
{
    CLevelBubbleLogic logic;
    // 0.15 degrees over 45 px gives 300 px a degree for the first bubble pair; the second pair
    // stops at 45 - 5 = 40 px.
    logic.SetDisplay(0.15, 1.0 / 15.0, 45, 5, 1);
    logic.SetReading(reading);
    return logic;
}

}  // namespace

TEST(LevelBubble, BubblePositions)
{
    DriverApp app;
    const struct {
        double cross, length;
        int secDiv, flip;
        int a, b, c, d;
    } cases[] = {
        {0.0, 0.05, 30, 0, -15, 0, -30, 0},    // 300 px a degree
        {0.0, 0.2, 30, 0, -45, 0, -40, 0},     // both at their edge
        {0.2, 0.0, 30, 0, 0, 45, 0, 40},
        {0.0, 0.1, 30, 0, -30, 0, -40, 0},     // vial range 0.0667 degrees: its end
        {0.0, 0.05, 30, 1, 15, 0, 30, 0},      // flipped
        {0.03, -0.04, 30, 0, 12, 9, 24, 18},
        {0.0, 0.1, 60, 0, -30, 0, -30, 0},     // vial range 0.1333 degrees
        {0.0, 0.01, 20, 0, -3, 0, -9, 0},
    };
    for (const auto& c : cases) {
        // The vial range follows the division: 30 gives 0.0667 degrees over 40 px, so a tilt of
        // 0.05 lands at 30; 20 gives 0.0444, so 0.01 lands at 9.
        app.driver.GetProfile()->SetLevelSecDiv(c.secDiv);
        CLevelBubbleLogic logic = Logic(Reading(c.cross, c.length));
        logic.SetFlip(c.flip);
        // 99 lies beyond either edge, so an output left unwritten fails the comparison.
        int a = 99, b = 99, cc = 99, d = 99;
        // Length drives the first and third outputs with its sign reversed, cross the second and
        // fourth with its own: 0.03 and -0.04 give 12, 9 and 24, 18.
        ASSERT_EQ(logic.ComputeBubbles(&a, &b, &cc, &d), 1);
        EXPECT_EQ(a, c.a) << c.cross << " " << c.length;
        EXPECT_EQ(b, c.b) << c.cross << " " << c.length;
        EXPECT_EQ(cc, c.c) << c.cross << " " << c.length << " " << c.secDiv;
        EXPECT_EQ(d, c.d) << c.cross << " " << c.length;
    }
    CLevelBubbleLogic unread;
    EXPECT_EQ(unread.ComputeBubbles(nullptr, nullptr, nullptr, nullptr), 0);
    // One unset axis is enough to refuse, and the null outputs must not be written then.
    EXPECT_EQ(Logic(Reading(T2::kUnset, 0.0)).ComputeBubbles(nullptr, nullptr, nullptr, nullptr), 0);
}

TEST(LevelBubble, Tolerance)
{
    const struct {
        double cross, length, minutes;
        int level, lengthOut, crossOut;
    } cases[] = {
        {0.0, 0.1, 6.0, 1, 0, 0},
        {0.0, 0.1000001, 6.0, 0, 1, 0},
        {-0.1000001, -0.1, 6.0, 0, 0, 1},
        {0.04, -0.04, 2.0, 0, 1, 1},
        {0.03, -0.03, 2.0, 1, 0, 0},
    };
    for (const auto& c : cases) {
        CLevelBubbleLogic logic = Logic(Reading(c.cross, c.length));
        // The limit is inclusive and applies to each axis by magnitude: 6 minutes is 0.1 degrees.
        // This call comes first because the two queries below take no limit and report its
        // outcome.
        EXPECT_EQ(logic.CheckTolerance(c.minutes), c.level) << c.cross << " " << c.length;
        EXPECT_EQ(logic.IsLengthOut(), c.lengthOut);
        EXPECT_EQ(logic.IsCrossOut(), c.crossOut);
    }
    EXPECT_EQ(Logic(Reading(0.0, T2::kUnset)).CheckTolerance(6.0), 0);
}

TEST(LevelBubble, TiltTexts)
{
    CLevelBubbleLogic logic = Logic(Reading(0.0012345, -0.5));
    const struct {
        double value;
        int mode;
        const wchar_t* text;
    } cases[] = {
        {0.0012345, 1, L"0\u00B000'04.5\""},   // 4.44 s to the half
        {-0.5, 1, L"-0\u00B030'00.0\""},
        {0.0348056, 1, L"0\u00B002'05.5\""},
        {0.0348644, 3, L"0\u00B002'05.512\""},
        {0.0, 1, L"0\u00B000'00.0\""},
        {1.0 / 3600.0 * 0.75, 1, L"0\u00B000'01.0\""},  // a quarter rounds up
    };
    for (const auto& c : cases) {
        // The last argument picks the format: 1 rounds to half seconds, 3 shows thousandths. For
        // -0.5 the sign must stand before a zero degree figure.
        logic.SetDisplay(0.15, 1.0 / 15.0, 45, 5, c.mode);
        EXPECT_EQ(logic.FormatTilt(c.value), CString(c.text)) << c.value;
    }
    logic.SetDisplay(0.15, 1.0 / 15.0, 45, 5, 1);
    CString length, cross;
    logic.GetTiltTexts(&length, &cross);
    EXPECT_EQ(length, CString(L"-0\u00B030'00.0\""));
    EXPECT_EQ(cross, CString(L"0\u00B000'04.5\""));

    CLevelBubbleLogic unread;
    unread.GetTiltTexts(&length, &cross);
    EXPECT_EQ(length, L"Invalid Level Data");
    EXPECT_EQ(cross, L"Invalid Level Data");
    // Both tilts are valid here; the non-zero status alone makes the reading unusable.
    CLevelBubbleLogic outside = Logic(Reading(0.0, 0.0, 4096));
    outside.GetTiltTexts(&length, &cross);
    EXPECT_NE(length, L"Invalid Level Data");
    EXPECT_EQ(length, cross);
    EXPECT_EQ(outside.IsUsable(), 0);
}

TEST(LevelBubble, VerdictWithoutALevelFunction)
{
    DriverApp app;  // no model chosen: no level command
    CLevelBubbleLogic logic;
    // The preset text shows whether Update writes to the message.
    CString message = L"unchanged";
    EXPECT_EQ(logic.Update(&message), 1);
    EXPECT_EQ(message, L"unchanged");
}
