// The make, model and communication dialog: the makes of each instrument
// type, the second port of the radio-handle robot and what a model change
// stores in the profile.
#include "InstDialogFixture.h"
#include "app/tsui/T2CfgMakeDlg.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;
using kvtest::InstDialogTest;

TEST(MakeList, LaserMetersOfferOnlyTheirMake)
{
    EXPECT_EQ(CT2CfgMakeDlg::MakesFor(256), (std::vector<UINT>{0x20000000}));
    const std::vector<UINT> all = CT2CfgMakeDlg::MakesFor(2);
    ASSERT_EQ(all.size(), 17u);
    EXPECT_EQ(all.front(), 0x200000u);
    // Every make offered has models in the table.
    for (UINT make : all)
        EXPECT_NE(T2::GetNextModelCode(make), 0xFFFFFFFFu) << std::hex << make;
}

TEST_F(InstDialogTest, AModelChangeResetsTheSecondPort)
{
    t2().Disconnect(1);
    ASSERT_EQ(t2().SelectModel(0x20001, 1), 1);
    CT2CfgMakeDlg dlg;
    session().on<CT2CfgMakeDlg>([&](WindowDriver& d) {
        EXPECT_EQ(d.selected_text(CT2CfgMakeDlg::IDC_MODEL), T2::GetModelName(0x20001));
        EXPECT_TRUE(d.is_visible(CT2CfgMakeDlg::IDC_SECOND_PORT));
        EXPECT_EQ(d.text(CT2CfgMakeDlg::IDC_STATUS), CString(CLoadStr(25538)));
        d.choose(CT2CfgMakeDlg::IDC_SECOND_PORT, L"COM2");
        EXPECT_EQ(t2().GetPortSettings(1).m_port, 2);
        d.choose(CT2CfgMakeDlg::IDC_PORT, L"COM3");
        EXPECT_EQ(t2().GetPortSettings(0).m_port, 3);
        d.choose(CT2CfgMakeDlg::IDC_BAUD, L"38400");
        EXPECT_EQ(t2().GetPortSettings(0).m_baud, 38400u);
        Look(d, "make_and_communication");
        d.choose(CT2CfgMakeDlg::IDC_MODEL, T2::GetModelName(0x20008));
        EXPECT_EQ(t2().GetModelCode(), 0x20008u);
        EXPECT_EQ(t2().GetPortSettings(1).m_port, 0);
        EXPECT_FALSE(d.is_visible(CT2CfgMakeDlg::IDC_SECOND_PORT));
        d.click(IDCANCEL);
    });
    dlg.DoModal();
}
