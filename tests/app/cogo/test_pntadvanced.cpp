// The advanced point attributes: the four lists preset from the point, the
// zone number as typed (refused when it does not read whole), and a list
// without a selection keeping its value.
#include <gtest/gtest.h>

#include "../../support/PictureReference.h"
#include "../../support/RefusedEntry.h"
#include "../core/ExchangeProject.h"
#include "../points/PictureProject.h"
#include "app/cogo/PntEditAdvanced.h"
#include "screen/WindowSurfaces.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;
using kvtest::ExchangeProject;

namespace {

struct AdvancedDialog : ::testing::Test {
    ExchangeProject project;
    void SetUp() override { ASSERT_TRUE(project.opened); }
};

}  // namespace

TEST_F(AdvancedDialog, ListsAndZone)
{
    const struct {
        const wchar_t* zone;
        int expected;
    } zones[] = {{L"7", 7}, {L"", 0}, {L"-3", -3}};
    for (const auto& z : zones) {
        CPntEditAdvanced dlg;
        dlg.m_nRole = 4;
        dlg.m_nDtmAttribute = 5;  // no item has it
        dlg.m_nSurvPntType = 2;
        dlg.m_nPointGeometry = 1;
        dlg.m_nZoneNumber = 9;
        dlg.SetTimeStamp(L"2026-12-12T08:00:00");
        project.session().on<CPntEditAdvanced>([&](WindowDriver& d) {
            EXPECT_EQ(d.selected_text(CPntEditAdvanced::IDC_PA_ROLE), CLoadStr(22034));
            EXPECT_EQ(d.selected_text(CPntEditAdvanced::IDC_PA_DTM), L"");
            EXPECT_EQ(d.selected_text(CPntEditAdvanced::IDC_PA_SURV), CLoadStr(22044));
            EXPECT_EQ(d.text(CPntEditAdvanced::IDC_PA_ZONE), L"9");
            EXPECT_EQ(d.text(CPntEditAdvanced::IDC_PA_TIMESTAMP), L"2026-12-12T08:00:00");
            d.choose(CPntEditAdvanced::IDC_PA_ROLE, CString(CLoadStr(22058)));
            d.choose(CPntEditAdvanced::IDC_PA_GEOMETRY, CString(CLoadStr(22049)));
            // A zone is a whole number read whole: "12a" is no zone 12 and
            // "-3.7" no -3; OK stays refused while such an entry stands.
            for (const wchar_t* typed : {L"12a", L"-3.7", L"1,5"}) {
                kvtest::ExpectRefused(project.session(), d, CPntEditAdvanced::IDC_PA_ZONE, typed,
                                      [&] { d.click(IDOK); });
                EXPECT_TRUE(d.exists());
            }
            d.type(CPntEditAdvanced::IDC_PA_ZONE, z.zone);
            if (!*z.zone)
                d.wnd()->SetDlgItemText(CPntEditAdvanced::IDC_PA_ZONE, L"");
            d.click(IDOK);
        });
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.m_nRole, 8);
        EXPECT_EQ(dlg.m_nDtmAttribute, 5);
        EXPECT_EQ(dlg.m_nSurvPntType, 2);
        EXPECT_EQ(dlg.m_nPointGeometry, 2);
        EXPECT_EQ(dlg.m_nZoneNumber, z.expected) << CString(z.zone).ToUtf8();
    }
}

using AdvancedPicture = kvtest::PictureProject;

TEST_F(AdvancedPicture, LooksRight)
{
    kv::screen::WindowSurfaces surfaces;
    CPntEditAdvanced dlg;
    dlg.m_nRole = 1;
    dlg.m_nDtmAttribute = 12;
    dlg.m_nPointGeometry = 1;
    dlg.SetTimeStamp(L"2026-12-12 08:00:00");
    int looked = 0;
    project->session().on<CPntEditAdvanced>([&](WindowDriver& d) {
        project->session().pump();
        const kv::draw::OwnedImage picture = surfaces.capture(d.hwnd());
        ASSERT_FALSE(picture.view().empty());
        EXPECT_TRUE(kvtest::matches_reference(picture.view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/point_advanced.png"));
        ++looked;
        d.click(IDCANCEL);
    });
    dlg.DoModal();
    EXPECT_EQ(looked, 1);
}
