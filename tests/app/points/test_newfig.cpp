// The new figure dialog: the code and number it proposes, the code picker
// and the length of the name.
#include <gtest/gtest.h>

#include "../../support/PictureReference.h"
#include "../core/ExchangeProject.h"
#include "PictureProject.h"
#include "app/points/DlgAutomapList.h"
#include "app/points/DlgNewFig.h"
#include "screen/WindowSurfaces.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;
using kvtest::ExchangeProject;

namespace {

struct NewFigure : ::testing::Test {
    ExchangeProject project;
    void SetUp() override
    {
        ASSERT_TRUE(project.opened);
        project.app().SetCurrentDescription(CString());
    }
};

}  // namespace

TEST_F(NewFigure, CodeNumberAndName)
{
    CDlgNewFig dlg;
    const CString none = CLoadStr(22087);
    project.session().on<CDlgNewFig>([&](WindowDriver& d) {
        // The topo bar hands an empty description over as the no-code name.
        EXPECT_EQ(d.text(CDlgNewFig::IDC_NF_LABEL), none + L":0");
        EXPECT_EQ(d.text(CDlgNewFig::IDC_NF_CODE), none);
        // A picker that ends without a code changes nothing.
        project.session().on<CDlgAutomapList>([](WindowDriver& list) { list.click(IDCANCEL); });
        d.click(CDlgNewFig::IDC_NF_CODE);
        EXPECT_EQ(dlg.GetCode(), none);
        EXPECT_EQ(dlg.GetNumber(), 0);
        // Leaving the name shows the values again.
        d.type(CDlgNewFig::IDC_NF_NAME, L"Kerb");
        project.session().on<CDlgAutomapList>([](WindowDriver& list) { list.click(IDCANCEL); });
        d.click(CDlgNewFig::IDC_NF_CODE);
        EXPECT_EQ(d.text(CDlgNewFig::IDC_NF_LABEL), none + L":0");

        dlg.SetCode(L"FENCE");
        CString label;
        label.Format(L"FENCE:%d", dlg.GetNumber());
        EXPECT_EQ(d.text(CDlgNewFig::IDC_NF_LABEL), label);
        EXPECT_EQ(d.text(CDlgNewFig::IDC_NF_CODE), L"FENCE");

        // The name holds 32 characters at most.
        d.type(CDlgNewFig::IDC_NF_NAME, CString(L'K', 33));
        EXPECT_EQ(d.text(CDlgNewFig::IDC_NF_NAME), CString(L'K', 32));
        d.click(IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetName(), CString(L'K', 32));
    EXPECT_EQ(dlg.GetCode(), L"FENCE");
}

using NewFigurePicture = kvtest::PictureProject;

TEST_F(NewFigurePicture, LooksRight)
{
    kv::screen::WindowSurfaces surfaces;
    project->app().SetCurrentDescription(L"KERB");
    CDlgNewFig dlg;
    int looked = 0;
    project->session().on<CDlgNewFig>([&](WindowDriver& d) {
        d.type(CDlgNewFig::IDC_NF_NAME, L"North kerb");
        project->session().pump();
        const kv::draw::OwnedImage picture = surfaces.capture(d.hwnd());
        ASSERT_FALSE(picture.view().empty());
        EXPECT_TRUE(kvtest::matches_reference(picture.view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/new_figure.png"));
        ++looked;
        d.click(IDCANCEL);
    });
    dlg.DoModal();
    EXPECT_EQ(looked, 1);
}
