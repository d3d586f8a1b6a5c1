// The pick bars on a high-resolution screen: the first activation sizes their
// controls from the template by the second scale factor and gives them the
// tool bars' font, once; later activations leave them as they are.
#include <map>
#include <vector>

#include "ProjectFrame.h"
#include "app/mainframe/FileBrowse.h"
#include "app/mainframe/MainFrame.h"
#include "ui/CHiDpi.h"

using kv::ui::test::WindowDriver;

namespace {

struct Control {
    int id;
    bool scaledWidth, scaledHeight;  // false: the layout or the template decides
};

struct BarCase {
    const char* name;
    CMainFrame::Bar bar;
    UINT templateId;
    std::vector<Control> controls;
    std::vector<int> fonted;
};

void PrintTo(const BarCase& c, std::ostream* os) { *os << c.name; }

class PickBarsHd : public kvtest::ProjectFrameTest, public ::testing::WithParamInterface<BarCase> {
protected:
    void open(CMainFrame::Bar bar, int show)
    {
        switch (bar) {
        case CMainFrame::BarSelectPoint:
            frame()->ActivateSelectPointTool(show, L"Point", L"", nullptr, 1, nullptr);
            break;
        case CMainFrame::BarSelectLine:
            frame()->ShowSelectLineToolbar(show, nullptr, 0);
            break;
        case CMainFrame::BarTemplateSave:
            frame()->ShowTemplateSaveToolbar(show);
            break;
        default:
            // The open bar asks for a file first; without one it closes.
            if (show)
                session().on<CFileBrowseKV>([](WindowDriver& b) { b.click(IDCANCEL); });
            frame()->ShowTemplateOpenToolbar(show);
            break;
        }
        session().pump();
    }
    static CSize SizeOf(CWnd* bar, int id)
    {
        CRect r(0, 0, 0, 0);
        if (CWnd* control = bar->GetDlgItem(id))
            control->GetWindowRect(&r);
        return r.Size();
    }
};

}  // namespace

TEST_P(PickBarsHd, FirstActivationScalesFromTheTemplateOnce)
{
    const BarCase& c = GetParam();
    CHiDpi* dpi = app().GetHiDpi();
    ASSERT_NE(dpi, nullptr);
    ASSERT_EQ(app().IsHD(), 1) << "the test application runs on a high-resolution screen";
    CDialogBar* bar = frame()->GetBar(c.bar);
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(frame()->GetBarFont(), nullptr);

    // The template's own sizes, from a bar made of it without any scaling.
    std::map<int, CSize> before;
    {
        CDialogBar probe;
        ASSERT_TRUE(probe.Create(frame(), c.templateId, CBRS_BOTTOM, 0xE9FF));
        for (const Control& control : c.controls) {
            before[control.id] = SizeOf(&probe, control.id);
            ASSERT_GT(before[control.id].cx, 0) << control.id;
            EXPECT_EQ(SizeOf(bar, control.id), before[control.id]) << control.id << " scaled before the activation";
        }
        probe.DestroyWindow();
    }
    open(c.bar, 1);
    for (const Control& control : c.controls) {
        SCOPED_TRACE(control.id);
        const CSize now = SizeOf(bar, control.id);
        if (control.scaledWidth) {
            EXPECT_EQ(now.cx, dpi->ScaleX2(before[control.id].cx));
        }
        if (control.scaledHeight) {
            EXPECT_EQ(now.cy, dpi->ScaleY2(before[control.id].cy));
        }
    }
    // Laid out, every control lies within the bar: nothing was scaled twice.
    bar->UpdateWindow();
    session().pump();
    CRect client;
    bar->GetClientRect(&client);
    for (int id : c.fonted) {
        CWnd* control = bar->GetDlgItem(id);
        ASSERT_NE(control, nullptr) << id;
        if (!control->IsWindowVisible())
            continue;
        CRect r;
        control->GetWindowRect(&r);
        bar->ScreenToClient(&r);
        EXPECT_LE(r.right, client.right) << id;
        EXPECT_LE(r.bottom, client.bottom) << id;
    }
    const HFONT font = static_cast<HFONT>(frame()->GetBarFont()->GetSafeHandle());
    for (int id : c.fonted) {
        CWnd* control = bar->GetDlgItem(id);
        ASSERT_NE(control, nullptr) << id;
        EXPECT_EQ(reinterpret_cast<HFONT>(::SendMessage(control->m_hWnd, WM_GETFONT, 0, 0)), font) << id;
    }

    // Closed and opened again: nothing grows a second time.
    std::map<int, CSize> first;
    for (const Control& control : c.controls)
        first[control.id] = SizeOf(bar, control.id);
    open(c.bar, 0);
    open(c.bar, 1);
    for (const Control& control : c.controls)
        EXPECT_EQ(SizeOf(bar, control.id), first[control.id]) << control.id;
    open(c.bar, 0);
}

const BarCase kBarCases[] = {
    {"select_point",
     CMainFrame::BarSelectPoint,
     2069,
     {{1619, true, true}, {2912, true, true}, {2869, true, true}, {2872, true, true}, {1402, true, true}},
     {1, 52, 1158, 2807, 1619, 2916, 2912, 2869, 1402}},
    {"select_line", CMainFrame::BarSelectLine, 2905, {}, {1481, 1501, 1983, 1246, 2804, 2939, 2947, 2949, 1084, 2799}},
    {"template_save", CMainFrame::BarTemplateSave, 2983, {}, {2996, 2779, 2692, 1263, 1501}},
    // The target row is taller; the layout gives the next button its height.
    {"template_open",
     CMainFrame::BarTemplateOpen,
     2986,
     {{2952, false, true}, {1739, false, true}},
     {2951, 2952, 2998, 1739, 1501}},
};

INSTANTIATE_TEST_SUITE_P(Bars, PickBarsHd, ::testing::ValuesIn(kBarCases),
                         [](const ::testing::TestParamInfo<BarCase>& info) { return std::string(info.param.name); });
