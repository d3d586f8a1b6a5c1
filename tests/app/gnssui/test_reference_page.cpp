/*
 * Drives the CPageGPSCfgRef dialog through its controls and checks the limits it leaves in the
 * first tolerance entry of the active profile. A test first queues a handler for the page and then
 * makes the call that opens it; the handler types and clicks while that call is still running. The
 * fixture fills the entry with defaults beforehand, and the expected values in the tests build on
 * them. Covered are range checks on OK, unreadable numbers, and cancelling.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../../support/PictureReference.h"
#include "../../support/RefusedEntry.h"
#include "../core/StartedApp.h"
#include "app/gnss/G2.h"
#include "app/gnssui/PageGPSCfgRef.h"
#include "app/mainframe/Prompt.h"
#include "draw/Canvas.h"
#include "screen/WindowSurfaces.h"

using kv::ui::test::WindowDriver;

namespace {

using Page = CPageGPSCfgRef;

struct ReferencePage : kvtest::StartedAppTest {
    ReferencePage() : surfaces(std::make_unique<kv::screen::WindowSurfaces>())
    {
        config().ResetActiveProfile();
        active().Model = 0x00100040;
        config().AddProfile(L"Base", 16);
        config().ValidateProfile();
        // limits() looks up the active profile on every call, so this comes after the profile
        // steps and fills the entry the page will edit. The tests count on these defaults:
        // elevation 10, PDOP 4.0, 5 satellites.
        limits() = structToleranceG2();
    }
    ~ReferencePage() override
    {
        // Without this reset the member would be destroyed only after the destructor body, and so
        // after the font caches are released.
        surfaces.reset();
        kv::draw::release_font_caches();
    }
    CGPSConfig& config() { return *app().GetG2()->GetConfig(); }
    structProfileG2& active() { return config().GetActiveProfile(); }
    structToleranceG2& limits() { return active().Tolerances.Tolerance[0]; }
    kv::ui::test::Session& session() { return run.session; }
    // Types the values of the three fields, leaving each.
    void Enter(WindowDriver& d, const wchar_t* elevation, const wchar_t* pdop, const wchar_t* satellites)
    {
        d.type(Page::IDC_ELEVATION, elevation);
        d.type(Page::IDC_PDOP, pdop);
        d.type(Page::IDC_SATELLITES, satellites);
        // Typing in the next field leaves the one before. Satellites has no next field, so this
        // click takes the focus out of it.
        d.click(Page::IDC_ELEVATION);
    }
    // The page has no Cancel button; it is cancelled when the program
    // closes it.
    static void Cancel(WindowDriver& d) { ::SendMessage(d.hwnd(), WM_COMMAND, IDCANCEL, 0); }
    std::unique_ptr<kv::screen::WindowSurfaces> surfaces;
};

}  // namespace

TEST_F(ReferencePage, LimitsAreCheckedInOrderOnOk)
{
    struct Case {
        const wchar_t *elevation, *pdop, *satellites;
        int refusedField;  // 0: accepted
        CString notice;
    };
    // The rows sit on both sides of the limits: 89, 1.0 and 3 pass, while 90, 0.99 and 2 are
    // refused.
    const Case cases[] = {
        {L"89", L"1.0", L"3", 0, L""},
        {L"90", L"4", L"5", Page::IDC_ELEVATION, CString(L"The elevation mask must be from 0 to 89 degrees.")},
        {L"-1", L"4", L"5", Page::IDC_ELEVATION, CString(L"The elevation mask must be from 0 to 89 degrees.")},
        {L"10", L"0.99", L"5", Page::IDC_PDOP, CString(L"The PDOP must be 1.0 or more.")},
        {L"10", L"4", L"2", Page::IDC_SATELLITES, CString(L"At least 3 satellites are needed.")},
        // Only the first failing check speaks.
        {L"95", L"0.5", L"1", Page::IDC_ELEVATION, CString(L"The elevation mask must be from 0 to 89 degrees.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.elevation).ToUtf8() + " " + CString(c.pdop).ToUtf8());
        session().on<Page>([&](WindowDriver& d) {
            Enter(d, c.elevation, c.pdop, c.satellites);
            if (c.refusedField) {
                CString shown;
                // Queued before OK is clicked, because the notice appears during that click. The
                // handler fills shown, which is compared once the click has returned.
                session().on<CPrompt>([&](WindowDriver& m) {
                    shown = m.text(2626);
                    m.click(IDCANCEL);
                });
                d.click(IDOK);
                EXPECT_EQ(shown, c.notice);
                EXPECT_EQ(::GetFocus(), d.item(c.refusedField));
                // Put right, the page closes.
                Enter(d, L"10", L"4", L"5");
            }
            // For an accepted row this is the first OK; for a refused one it is the second, sent
            // with the corrected values.
            d.click(IDOK);
        });
        Page page(&config());
        EXPECT_EQ(page.DoModal(), IDOK);
        // A count of zero shows that the page, and the notice where one was expected, really came
        // up.
        EXPECT_EQ(session().pending_handlers(), 0u);
    }
}

TEST_F(ReferencePage, NumbersAreReadWholeOrRefusedInTheirField)
{
    session().on<Page>([&](WindowDriver& d) {
        EXPECT_EQ(d.text(Page::IDC_ELEVATION), CString(L"10 \u00B0"));
        EXPECT_EQ(d.text(Page::IDC_PDOP), CString(L"4.00"));
        // Nothing is dropped to make the rest read: a PDOP of "2,5" is no 25
        // and "6.7" satellites no 6. Each is refused however the field is
        // left, and the limit stays.
        const auto unchanged = [&] {
            EXPECT_EQ(limits().SVElevation, 10);
            EXPECT_DOUBLE_EQ(limits().PDOP, 4.0);
            EXPECT_EQ(limits().SVComputed, 5);
        };
        const struct {
            int field, other;
            const wchar_t* typed[3];
            const wchar_t* corrected;
        } refused[] = {
            {Page::IDC_PDOP, Page::IDC_SATELLITES, {L"2,5", L"2.5x", L"2.5.1"}, L"4"},
            {Page::IDC_ELEVATION, Page::IDC_PDOP, {L"1,5", L"1\u00B05", L"12.5"}, L"10"},
            {Page::IDC_SATELLITES, Page::IDC_PDOP, {L"6.7", L"abc", L"6,0"}, L"5"},
        };
        for (const auto& r : refused) {
            for (const wchar_t* typed : r.typed)
                kvtest::ExpectRefusedEveryWay(session(), d, r.field, typed, r.other, IDOK, unchanged);
            // The corrected values equal the defaults, so the unchanged check still holds for the
            // next row: PDOP is back at 4 before the elevation entries are tried.
            d.type(r.field, r.corrected);
        }
        kvtest::ExpectRefused(session(), d, Page::IDC_PDOP, L"2,5", [&] { d.click(Page::IDC_ELEVATION); },
                              L"decimal point");
        // Enter begins with the elevation field, so PDOP first gets a number that can be read.
        d.type(Page::IDC_PDOP, L"4");
        // The degree sign the page shows is no slip.
        Enter(d, L"12\u00B0", L"2.5", L"6");
        // The page rewrites the entry once it is left: 12 with the sign attached is shown with a
        // space before the sign.
        EXPECT_EQ(d.text(Page::IDC_ELEVATION), CString(L"12 \u00B0"));
        d.click(IDOK);
    });
    Page page(&config());
    EXPECT_EQ(page.DoModal(), IDOK);
    EXPECT_EQ(limits().SVElevation, 12);
    EXPECT_DOUBLE_EQ(limits().PDOP, 2.5);
    EXPECT_EQ(limits().SVComputed, 6);
}

TEST_F(ReferencePage, CancelPutsBackOnlyTheUnusableLimits)
{
    session().on<Page>([&](WindowDriver& d) {
        Enter(d, L"95", L"2", L"1");
        Cancel(d);
    });
    Page page(&config());
    EXPECT_EQ(page.DoModal(), IDCANCEL);
    // Cancelling is no full undo. Elevation 95 and 1 satellite are out of range and return to 10
    // and 5, while the valid PDOP of 2 stays.
    EXPECT_EQ(limits().SVElevation, 10);
    EXPECT_DOUBLE_EQ(limits().PDOP, 2.0);
    EXPECT_EQ(limits().SVComputed, 5);

    // Through the menu's opener, which saves: the file holds no bad mask.
    limits().SVElevation = 15;
    // The mask is now 15, not the default 10, so the final check can tell the value held at
    // opening from the default.
    session().on<Page>([&](WindowDriver& d) {
        Enter(d, L"120", L"2", L"5");
        Cancel(d);
    });
    // This call opens the page itself, so the handler must already be queued.
    config().EditReference();
    EXPECT_EQ(limits().SVElevation, 15);
}
