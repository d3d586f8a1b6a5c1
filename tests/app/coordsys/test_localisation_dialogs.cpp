// Localisation in the surveyor's hands: the fit against closed forms on
// noisy pairs and its refusals, the parameters dialog's cell edits and the
// records it writes, the pairs dialog's views and records, with pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <numbers>

#include "../../support/PictureReference.h"
#include "../../support/RefusedEntry.h"
#include "../gnssui/StatusDriver.h"
#include "../mainframe/ProjectFrame.h"
#include "UserSystems.h"
#include "app/coordsys/GeoCoordSys.h"
#include "app/gnss/G2.h"
#include "app/mainframe/SelectPointToolbar.h"
#include "app/project/CgPointKV.h"
#include "app/coordsys/LTPairsDlg.h"
#include "app/coordsys/LTParamDlg.h"
#include "app/core/KestrovaApp.h"
#include "app/mainframe/Prompt.h"
#include "app/rawdata/SvPnts.h"
#include "draw/Canvas.h"
#include "screen/WindowSurfaces.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;

namespace {

// The fit over a point store of its own.
class Localisation : public CLTParamDlg {
public:
    std::map<CString, Pnt> points;
    void Pair(const char* name, double controlE, double controlN, double controlZ, double e, double n, double z,
              int use = 4)
    {
        Pnt p(controlE, controlN, controlZ);
        p.SetIdTxt(CString::FromUtf8(name));
        points[CString::FromUtf8(name)] = p;
        SetPairReference(CString::FromUtf8(name), n, e, z);
        SetPairUse(CString::FromUtf8(name), use);
    }

protected:
    bool FindControlPoint(const CString& name, Pnt& point) const override
    {
        const auto it = points.find(name);
        if (it == points.end())
            return false;
        point = it->second;
        return true;
    }
};

struct Obs {
    double e, n, E, N;  // observed grid, known local
};

// Least squares of a similarity (or, rigid, a rotation alone) about the
// observed centroid in closed form: with x, y the observed and X, Y the known
// positions reduced to their centroids, a = sum(xX + yY) / sum(x2 + y2) and
// b = sum(xY - yX) / sum(x2 + y2) give scale hypot(a, b) and the counter-
// clockwise turn atan2(b, a); the rigid turn is atan2 of the two sums alone.
struct Helmert {
    double rotationCw;  // degrees in [0, 360)
    double scale;
    double transE, transN;
};

Helmert ClosedForm(const std::vector<Obs>& obs, bool similarity)
{
    double ce = 0, cn = 0, cE = 0, cN = 0;
    for (const Obs& o : obs) {
        ce += o.e;
        cn += o.n;
        cE += o.E;
        cN += o.N;
    }
    const double m = static_cast<double>(obs.size());
    ce /= m;
    cn /= m;
    cE /= m;
    cN /= m;
    double p = 0, q = 0, r = 0;
    for (const Obs& o : obs) {
        const double x = o.e - ce, y = o.n - cn, X = o.E - cE, Y = o.N - cN;
        p += x * X + y * Y;
        q += x * Y - y * X;
        r += x * x + y * y;
    }
    const double turn = std::atan2(q, p);
    double cw = -turn * 180.0 / std::numbers::pi;
    if (cw < 0.0)
        cw += 360.0;
    return {cw, similarity ? std::hypot(p / r, q / r) : 1.0, cE, cN};
}

TEST(LocalisationFitCases, NoisyPairsAgreeWithTheClosedForm)
{
    // Four to six pairs around a site, the known positions a turned, scaled
    // and shifted copy with a few millimetres of disagreement.
    const std::vector<std::vector<Obs>> sites = {
        {{1000.0, 2000.0, 5012.311, 7003.902}, {1150.2, 1990.7, 5161.877, 6966.443},
         {1120.5, 2140.3, 5156.318, 7116.694}, {990.1, 2120.0, 5023.990, 7122.955}},
        {{500000.0, 4000000.0, 1000.004, 2000.001}, {500250.0, 4000010.0, 1249.962, 2009.998},
         {500240.0, 4000260.0, 1239.998, 2260.003}, {499990.0, 4000250.0, 989.997, 2250.004},
         {500120.0, 4000130.0, 1119.996, 2129.999}, {500300.0, 4000300.0, 1299.999, 2300.006}},
        {{10.0, 10.0, 10.0, -10.003}, {20.0, 10.0, 10.001, -20.0}, {20.0, 20.0, 20.0, -20.002},
         {10.0, 20.0, 19.998, -9.999}},
    };
    for (size_t s = 0; s < sites.size(); ++s)
        for (int method : {0, 1}) {
            Localisation fit;
            fit.ResetParameters();
            int i = 0;
            for (const Obs& o : sites[s]) {
                const std::string name = "P" + std::to_string(++i);
                fit.Pair(name.c_str(), o.E, o.N, 0.0, o.e, o.n, 0.0, 3);
            }
            ASSERT_EQ(fit.ComputeParameters(method, 1), 1) << s;
            const Helmert want = ClosedForm(sites[s], method == 0);
            const CalibStat& p = *fit.GetParameters();
            double dr = std::fabs(p.rotation - want.rotationCw);
            dr = std::min(dr, 360.0 - dr);
            EXPECT_LT(dr, 1e-9) << "site " << s << " method " << method;
            EXPECT_NEAR(p.scale, want.scale, 1e-12) << "site " << s << " method " << method;
            EXPECT_NEAR(p.transE, want.transE, 1e-7) << "site " << s << " method " << method;
            EXPECT_NEAR(p.transN, want.transN, 1e-7) << "site " << s << " method " << method;
            EXPECT_TRUE(fit.GetFitError().IsEmpty());
        }
}

TEST(LocalisationFitCases, DegenerateInputIsRefusedOrToldNeverStoredWrong)
{
    // Two pairs observed at one position, or within half a millimetre:
    // refused with a reason, the parameters before are kept.
    for (double apart : {0.0, 0.0004}) {
        Localisation fit;
        fit.ResetParameters();
        fit.GetParameters()->rotation = 12.0;
        fit.Pair("A", 10, 10, 0, 5, 5, 0);
        fit.Pair("B", 20, 20, 0, 5 + apart, 5, 0);
        EXPECT_EQ(fit.ComputeParameters(0, 1), 0) << apart;
        EXPECT_EQ(fit.GetParameters()->rotation, 12.0) << apart;
        EXPECT_EQ(fit.GetFitError(), CString(CLoadStr(23039))) << apart;
        EXPECT_EQ(fit.GetChanged(), 0);
    }
    // An inclined plane asked of height pairs on one line (not through the
    // origin's axes): a constant shift, the mean, and the surveyor is told.
    Localisation line;
    line.ResetParameters();
    line.Pair("A", 100, 100, 11.0, 900, 1900, 10.0);
    line.Pair("B", 200, 200, 12.5, 1000, 2000, 10.0);
    line.Pair("C", 300, 300, 13.0, 1100, 2100, 10.0);
    line.Pair("D", 250, 250, 12.9, 1050, 2050, 10.0);
    ASSERT_EQ(line.ComputeParameters(0, 0), 1);
    EXPECT_EQ(line.GetParameters()->vertSlopeA, 0.0);
    EXPECT_EQ(line.GetParameters()->vertSlopeO, 0.0);
    EXPECT_NEAR(line.GetParameters()->vertShift, (1.0 + 2.5 + 3.0 + 2.9) / 4.0, 1e-12);
    EXPECT_EQ(line.GetFitNotice(), CString(CLoadStr(23040)));
    // Off the line by a metre the plane is fitted and matches exactly.
    Localisation plane;
    plane.ResetParameters();
    const auto z = [](double e, double n) { return 2.0 + 0.001 * (e - 1000.0) - 0.002 * (n - 2000.0); };
    plane.Pair("A", 100, 100, 10.0 + z(900, 1900), 900, 1900, 10.0);
    plane.Pair("B", 200, 200, 10.0 + z(1000, 2000), 1000, 2000, 10.0);
    plane.Pair("C", 300, 300, 10.0 + z(1100, 2101), 1100, 2101, 10.0);
    ASSERT_EQ(plane.ComputeParameters(0, 0), 1);
    EXPECT_TRUE(plane.GetFitNotice().IsEmpty());
    plane.UpdateResiduals();
    for (const auto& pair : plane.GetPairs())
        EXPECT_NEAR(pair->residualVertical, 0.0, 1e-9);
}

TEST(LocalisationFitCases, CellEditsTakeNumbersAndRefuseTheRest)
{
    Localisation dlg;
    dlg.ResetParameters();
    const struct {
        int row;
        const wchar_t* text;
        int taken;
        double value;  // the field afterwards
    } cases[] = {
        {CLTParamDlg::RowOriginNorth, L"1234.5", 1, 1234.5},
        // Nothing is dropped to make the rest read: a comma, a thousands
        // sign, an exponent or a unit between digits is refused whole.
        {CLTParamDlg::RowOriginNorth, L"12,345.6m", 0, 1234.5},
        {CLTParamDlg::RowOriginNorth, L"5427520,125", 0, 1234.5},
        {CLTParamDlg::RowOriginNorth, L"1e3", 0, 1234.5},
        {CLTParamDlg::RowOriginNorth, L"54m27", 0, 1234.5},
        {CLTParamDlg::RowOriginNorth, L"5427520.125", 1, 5427520.125},
        {CLTParamDlg::RowOriginNorth, L"abc", 0, 5427520.125},
        {CLTParamDlg::RowOriginNorth, L"", 0, 5427520.125},
        {CLTParamDlg::RowShiftEast, L"-0.25", 1, -0.25},
        {CLTParamDlg::RowShiftEast, L"-2,5", 0, -0.25},
        {CLTParamDlg::RowShiftEast, L"-2-5", 0, -0.25},
        {CLTParamDlg::RowScale, L"1.0002", 1, 1.0002},
        {CLTParamDlg::RowScale, L"0,99985", 0, 1.0002},
        {CLTParamDlg::RowScale, L"1,0002", 0, 1.0002},
        {CLTParamDlg::RowScale, L"1.0002x", 0, 1.0002},
        {CLTParamDlg::RowScale, L"0", 0, 1.0002},
        {CLTParamDlg::RowScale, L"-1", 0, 1.0002},
        {CLTParamDlg::RowSlopeNorth, L"0.00015", 1, 0.00015},
        {CLTParamDlg::RowSlopeNorth, L"1.5e-4", 1, 0.00015},
        {CLTParamDlg::RowSlopeEast, L"0,00015", 0, 0.0},
        {CLTParamDlg::RowHeightShift, L"--", 0, 0.0},
    };
    for (const auto& c : cases) {
        dlg.SetChanged(0);
        CString error;
        EXPECT_EQ(dlg.SetParameterText(c.row, c.text, &error), c.taken) << CString(c.text).ToUtf8();
        EXPECT_EQ(dlg.GetChanged(), c.taken) << CString(c.text).ToUtf8();
        EXPECT_EQ(error.IsEmpty(), c.taken == 1) << CString(c.text).ToUtf8();
        const CalibStat& p = *dlg.GetParameters();
        const double fields[] = {p.originN, p.originE, p.transN, p.transE, p.rotation,
                                 p.scale,   p.vertShift, p.vertSlopeO, p.vertSlopeA};
        EXPECT_DOUBLE_EQ(fields[c.row], c.value) << CString(c.text).ToUtf8();
    }
    // The same value again still counts as an edit.
    dlg.SetChanged(0);
    EXPECT_EQ(dlg.SetParameterText(CLTParamDlg::RowScale, L"1.0002"), 1);
    EXPECT_EQ(dlg.GetChanged(), 1);
    EXPECT_EQ(dlg.FormatParameter(CLTParamDlg::RowScale), CString(L"1.0002000000"));
    EXPECT_EQ(dlg.FormatParameter(CLTParamDlg::RowSlopeNorth), CString(L"0.00015"));
}

// --- The dialogs in the started program ---

struct LocalisationUi : kvtest::ProjectFrameTest {
    void SetUp() override
    {
        kvtest::ProjectFrameTest::SetUp();
        if (HasFatalFailure())
            return;
        params = app().GetLTParamDlg();
        pairs = app().GetLTPairsDlg();
        ASSERT_NE(params, nullptr);
        ASSERT_NE(pairs, nullptr);
        params->ResetParameters();
        params->SetChanged(0);
        ASSERT_EQ(project.store_point(L"CP1", 7000.0, 5000.0, 100.0), 1);
        ASSERT_EQ(project.store_point(L"CP2", 7000.0, 5100.0, 101.0), 1);
        ASSERT_EQ(project.store_point(L"CP3", 7100.0, 5100.0, 102.0), 1);
    }
    void TearDown() override
    {
        params->ResetParameters();
        kv::draw::release_font_caches();
    }
    std::string Raw() { return kvtest::read_bytes(project.dir / "Site.raw"); }
    static size_t Count(const std::string& text, const std::string& what)
    {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
    // Edits a parameter cell as the surveyor does: tap, type, Enter.
    void EditCell(int row, const wchar_t* text)
    {
        CGridCtrl& grid = params->GetGrid();
        grid.SetFocusCell(row, 1);
        ASSERT_TRUE(grid.EditCell(row, 1, 1));
        session().pump();
        CWnd* field = CWnd::GetFocus();
        ASSERT_NE(field, nullptr);
        ::SendMessage(field->m_hWnd, EM_SETSEL, 0, -1);
        session().window(field).type(text);
        session().window(field).press(VK_RETURN);
        session().pump();
    }
    CLTParamDlg* params = nullptr;
    CLTPairsDlg* pairs = nullptr;
};

TEST_F(LocalisationUi, ParameterEditsWriteOneHaAndOneVaOnClosing)
{
    kv::screen::WindowSurfaces surfaces;
    ASSERT_EQ(params->ShowModeless(1), 1);
    params->ShowParameters();
    session().pump();
    WindowDriver d = session().window(params);
    EXPECT_EQ(params->GetTitle(), CString(CLoadStr(23018)));
    // No receiver: no scale from GNSS.
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(d.hwnd(), CLTParamDlg::IDC_SCALE_GNSS)));
    EXPECT_TRUE(kvtest::matches_reference(surfaces.capture(d.hwnd()).view(),
                                          std::string(KV_TEST_DATA_DIR) + "/pictures/localisation_params.png"));

    // Closing without an edit writes nothing.
    std::string before = Raw();
    d.click(IDCANCEL);
    session().pump();
    EXPECT_EQ(Raw(), before);

    params->ShowModeless(1);
    params->ShowParameters();
    session().pump();
    EditCell(CLTParamDlg::RowScale, L"1.00015");
    EXPECT_DOUBLE_EQ(params->GetParameters()->scale, 1.00015);
    EXPECT_EQ(params->GetGrid().GetItemText(CLTParamDlg::RowScale, 1), CString(L"1.0001500000"));
    // A refused entry: told, and the cell shows the value kept.
    CString said;
    session().on<CPrompt>([&](WindowDriver& p) {
        said = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    EditCell(CLTParamDlg::RowScale, L"0");
    EXPECT_EQ(said, CString(CLoadStr(23037)));
    EXPECT_DOUBLE_EQ(params->GetParameters()->scale, 1.00015);
    EXPECT_EQ(params->GetGrid().GetItemText(CLTParamDlg::RowScale, 1), CString(L"1.0001500000"));
    EditCell(CLTParamDlg::RowShiftNorth, L"2.5");
    session().pump();
    EXPECT_TRUE(kvtest::matches_reference(surfaces.capture(d.hwnd()).view(),
                                          std::string(KV_TEST_DATA_DIR) + "/pictures/localisation_params_edited.png"));

    before = Raw();
    d.click(IDCANCEL);
    session().pump();
    const std::string written = Raw().substr(before.size());
    EXPECT_EQ(Count(written, "HA,"), 1u) << written;
    EXPECT_EQ(Count(written, "VA,"), 1u) << written;
    EXPECT_NE(written.find("TH2.5000"), std::string::npos) << written;
    EXPECT_NE(written.find("SC1.0001500000"), std::string::npos) << written;
    EXPECT_EQ(params->GetChanged(), 0);
    EXPECT_FALSE(::IsWindowVisible(d.hwnd()));
}

// Applied parameters are in force whatever the answer about processing the
// log again: declined, their records are in the log at once (a kill before
// the dialog closes keeps them); accepted, the log is processed through
// them, and parameters already written are not written twice.
TEST_F(LocalisationUi, ApplyWritesTheParametersThenAsksToProcessTheRawData)
{
    params->SetParameterText(CLTParamDlg::RowShiftEast, L"1.5");
    ASSERT_EQ(params->ShowModeless(1), 1);
    params->ShowParameters();
    session().pump();
    WindowDriver d = session().window(params);
    std::string before = Raw();
    session().on<CPrompt>([](WindowDriver& p) { p.click(IDCANCEL); });
    d.click(CLTParamDlg::IDC_APPLY);
    std::string declined = Raw().substr(before.size());
    EXPECT_EQ(Count(declined, "HA,"), 1u) << declined;
    EXPECT_EQ(Count(declined, "VA,"), 1u) << declined;
    EXPECT_NE(declined.find("TE1.5000"), std::string::npos) << declined;
    EXPECT_EQ(declined.find("--" + CString(CLoadStr(23034)).ToUtf8()), std::string::npos) << declined;
    EXPECT_EQ(params->GetChanged(), 0);

    before = Raw();
    session().on<CPrompt>([](WindowDriver& p) { p.click(IDOK); });
    // Processing the log again asks for the coordinate system the test's
    // program folder does not hold.
    session().on<CPrompt>([](WindowDriver& p) { p.click(IDCANCEL); });
    d.click(CLTParamDlg::IDC_APPLY);
    std::string written = Raw().substr(before.size());
    EXPECT_EQ(Count(written, "HA,"), 0u) << written;
    EXPECT_NE(written.find("--" + CString(CLoadStr(23034)).ToUtf8() + "\n"), std::string::npos) << written;

    // Changed again and applied with processing: written once, then processed.
    params->SetParameterText(CLTParamDlg::RowShiftEast, L"1.75");
    before = Raw();
    session().on<CPrompt>([](WindowDriver& p) { p.click(IDOK); });
    session().on<CPrompt>([](WindowDriver& p) { p.click(IDCANCEL); });
    d.click(CLTParamDlg::IDC_APPLY);
    written = Raw().substr(before.size());
    EXPECT_EQ(Count(written, "HA,"), 1u) << written;
    EXPECT_NE(written.find("TE1.7500"), std::string::npos) << written;
    EXPECT_LT(written.find("HA,"), written.find("--" + CString(CLoadStr(23034)).ToUtf8())) << written;
    EXPECT_EQ(params->GetChanged(), 0);
    d.click(IDCANCEL);
    session().pump();
}

TEST_F(LocalisationUi, PairsAreEnteredFittedAndWrittenOnClosing)
{
    kv::screen::WindowSurfaces surfaces;
    // From a GNSS measurement: a new pair with the observed values.
    ASSERT_EQ(pairs->ShowModeless(1), 1);
    pairs->ShowPairs(1, 2000.0, 1000.0, 50.0);
    session().pump();
    WindowDriver d = session().window(pairs);
    ASSERT_EQ(pairs->GetMode(), CLTPairsDlg::ModeNew);
    ASSERT_NE(pairs->GetCurrentPair(), nullptr);
    EXPECT_EQ(pairs->GetCurrentPair()->refNorth, 2000.0);
    EXPECT_EQ(pairs->IsDlgButtonChecked(CLTPairsDlg::IDC_HORIZONTAL_USE), BST_CHECKED);
    EXPECT_EQ(pairs->IsDlgButtonChecked(CLTPairsDlg::IDC_VERTICAL_USE), BST_CHECKED);
    // OK without a control point is refused and stays in the view.
    CString said;
    session().on<CPrompt>([&](WindowDriver& p) {
        said = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    d.click(IDOK);
    EXPECT_EQ(said, CString(CLoadStr(22993)));
    EXPECT_EQ(pairs->GetMode(), CLTPairsDlg::ModeNew);
    d.type(CLTPairsDlg::IDC_CONTROL_POINT, L"CP1");
    d.type(CLTPairsDlg::IDC_OBSERVED_NORTH, L"2000");
    session().pump();
    EXPECT_TRUE(kvtest::matches_reference(surfaces.capture(d.hwnd()).view(),
                                          std::string(KV_TEST_DATA_DIR) + "/pictures/localisation_pair_entry.png"));
    d.click(IDOK);
    ASSERT_EQ(pairs->GetMode(), CLTPairsDlg::ModeList);
    ASSERT_EQ(params->GetPairs().size(), 1u);

    // Two more by the new button, the second observed east only and used
    // vertically alone.
    const struct {
        const wchar_t* name;
        const wchar_t *n, *e, *z;
    } more[] = {{L"CP2", L"2000", L"1100", L"51"}, {L"CP3", L"2100", L"1100", L"52"}};
    for (const auto& m : more) {
        d.click(CLTPairsDlg::IDC_NEW);
        d.type(CLTPairsDlg::IDC_CONTROL_POINT, m.name);
        d.type(CLTPairsDlg::IDC_OBSERVED_NORTH, m.n);
        d.type(CLTPairsDlg::IDC_OBSERVED_EAST, m.e);
        d.type(CLTPairsDlg::IDC_OBSERVED_ELEVATION, m.z);
        d.type(CLTPairsDlg::IDC_CONTROL_POINT, m.name);
        d.click(IDOK);
    }
    ASSERT_EQ(params->GetPairs().size(), 3u);
    // A control point that has a pair already is refused.
    d.click(CLTPairsDlg::IDC_NEW);
    session().on_message_box(IDOK, CString(CLoadStr(22990)));
    d.type(CLTPairsDlg::IDC_CONTROL_POINT, L"CP2");
    // Leaving the field: told, the name kept for correcting and the focus
    // back in it.
    ::SetFocus(::GetDlgItem(d.hwnd(), CLTPairsDlg::IDC_OBSERVED_NORTH));
    session().pump();
    EXPECT_EQ(session().pending_handlers(), 0u);
    EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), CLTPairsDlg::IDC_CONTROL_POINT);
    EXPECT_EQ(d.text(CLTPairsDlg::IDC_CONTROL_POINT), CString(L"CP2"));
    EXPECT_TRUE(pairs->GetCurrentPair()->controlPoint.GetIdTxt().IsEmpty());
    // Cancel in the new view drops the pair.
    d.click(IDCANCEL);
    EXPECT_EQ(pairs->GetMode(), CLTPairsDlg::ModeList);
    EXPECT_EQ(params->GetPairs().size(), 3u);

    // Fitted: a shift of (4000, 5000) and 50 in height, residuals nil.
    d.click(CLTPairsDlg::IDC_COMPUTE);
    const CalibStat& p = *params->GetParameters();
    EXPECT_NEAR(p.scale, 1.0, 1e-12);
    EXPECT_NEAR(p.rotation, 0.0, 1e-9);
    CGridCtrl& grid = pairs->GetGrid();
    ASSERT_EQ(grid.GetRowCount(), 4);
    EXPECT_EQ(grid.GetItemText(1, 0), CString(L"CP1"));
    for (int row = 1; row <= 3; ++row)
        for (int col = 3; col <= 5; ++col)
            EXPECT_EQ(grid.GetItemText(row, col), CString(L"0.000")) << row << "," << col;
    session().pump();
    EXPECT_TRUE(kvtest::matches_reference(surfaces.capture(d.hwnd()).view(),
                                          std::string(KV_TEST_DATA_DIR) + "/pictures/localisation_pairs.png"));

    // Closing writes the note, then CT and RP for each valid pair.
    const std::string before = Raw();
    d.click(IDCANCEL);
    session().pump();
    const std::string written = Raw().substr(before.size());
    EXPECT_NE(written.find("--" + CString(CLoadStr(22995)).ToUtf8() + "\n"), std::string::npos) << written;
    EXPECT_EQ(Count(written, "CT,PN"), 3u) << written;
    EXPECT_EQ(Count(written, "RP,PN"), 3u) << written;
    EXPECT_NE(written.find("CT,PNCP1,DM4,"), std::string::npos) << written;
    EXPECT_NE(written.find("RP,PNCP3,N 2100.0000,E 1100.0000,EL52.0000,--"), std::string::npos) << written;
    EXPECT_EQ(pairs->GetChanged(), 0);
    // The parameters dialog is back.
    EXPECT_TRUE(::IsWindowVisible(params->GetSafeHwnd()));
    // Its closing then writes HA and VA: the fit changed them.
    const std::string later = Raw();
    session().window(params).click(IDCANCEL);
    EXPECT_EQ(Count(Raw().substr(later.size()), "HA,"), 1u);
}

TEST_F(LocalisationUi, ResidualTextsRoundAndMissingControlShowsNotFound)
{
    CtrlPnt pair;
    pair.controlPoint.SetIdTxt(L"CP1");
    pair.controlPoint.SetCoords(5000.0, 7000.0, 100.0);
    pair.refNorth = 7000.0 - 0.0004;
    pair.refEast = 5000.0 + 0.0126;
    pair.refElevation = 100.0;
    pair.useMode = 3;
    pair.valid = 1;
    EXPECT_EQ(CLTPairsDlg::CellText(pair, 3, *params), CString(L"0.000"));
    EXPECT_EQ(CLTPairsDlg::CellText(pair, 4, *params), CString(L"0.013"));
    EXPECT_EQ(CLTPairsDlg::CellText(pair, 1, *params), CString(CLoadStr(22985)));
    EXPECT_EQ(CLTPairsDlg::CellText(pair, 2, *params), CString(CLoadStr(22986)));
    pair.valid = 0;
    for (int col = 1; col <= 5; ++col)
        EXPECT_EQ(CLTPairsDlg::CellText(pair, col, *params), CString(CLoadStr(22987)));
}


// An entry a field cannot read (a name the project does not hold, letters
// for an observed value) is refused whichever way the field is left: told
// once, the text and the focus stay, and OK stores no pair while it is there.
TEST_F(LocalisationUi, RefusedEntriesKeepTheirTextAndStoreNoPair)
{
    ASSERT_EQ(pairs->ShowModeless(1), 1);
    pairs->ShowPairs(1, 2000.0, 1000.0, 50.0);
    session().pump();
    WindowDriver d = session().window(pairs);
    ASSERT_EQ(pairs->GetMode(), CLTPairsDlg::ModeNew);
    const struct {
        int field, other;
        const wchar_t *refused, *good;
    } fields[] = {
        {CLTPairsDlg::IDC_CONTROL_POINT, CLTPairsDlg::IDC_OBSERVED_NORTH, L"NOPE", L"CP1"},
        {CLTPairsDlg::IDC_OBSERVED_NORTH, CLTPairsDlg::IDC_OBSERVED_EAST, L"abc", L"2000.12345"},
        {CLTPairsDlg::IDC_OBSERVED_EAST, CLTPairsDlg::IDC_CONTROL_POINT, L"12x", L"1000"},
        {CLTPairsDlg::IDC_OBSERVED_ELEVATION, CLTPairsDlg::IDC_OBSERVED_NORTH, L"abc", L"50"},
    };
    const struct {
        const char* name;
        std::function<void(WindowDriver&, int other)> leave;
    } ways[] = {
        {"a tap on another field", [](WindowDriver& w, int other) { w.click(other); }},
        {"a tap on OK", [](WindowDriver& w, int) { w.click(IDOK); }},
        {"Tab", [](WindowDriver& w, int) { w.press(VK_TAB); }},
        {"Enter", [](WindowDriver& w, int) { w.press(VK_RETURN); }},
    };
    for (const auto& f : fields) {
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string(way.name) + " from field " + std::to_string(f.field));
            kvtest::ExpectRefused(session(), d, f.field, f.refused, [&] {
                way.leave(d, f.other);
            });
            EXPECT_EQ(pairs->GetMode(), CLTPairsDlg::ModeNew);
            EXPECT_TRUE(params->GetPairs().empty());
        }
        const size_t before = session().message_boxes().size();
        d.type(f.field, f.good);
        d.press(VK_TAB);
        EXPECT_EQ(session().message_boxes().size(), before) << f.field;
    }
    // Corrected, the pair holds what was typed, to its last decimal, though
    // the field shows fewer and is left again.
    d.click(CLTPairsDlg::IDC_OBSERVED_NORTH);
    d.press(VK_TAB);
    d.click(IDOK);
    ASSERT_EQ(params->GetPairs().size(), 1u);
    const CtrlPnt& pair = *params->GetPairs().front();
    EXPECT_EQ(pair.controlPoint.GetIdTxt(), CString(L"CP1"));
    EXPECT_DOUBLE_EQ(pair.refNorth, 2000.12345);
    EXPECT_DOUBLE_EQ(pair.refEast, 1000.0);
    EXPECT_DOUBLE_EQ(pair.refElevation, 50.0);
    session().on<CPrompt>([](WindowDriver& p) { p.click(IDCANCEL); });
    d.click(IDCANCEL);
    session().window(params).click(IDCANCEL);
}

// A pair is stored only with the observed position its use needs: north and
// east for a horizontal pair (and for one used for neither, which the list
// still places), the elevation for a vertical one. A field the surveyor
// cleared is refused with a word on OK: the view stays, the focus goes to
// the first field missing and no pair is stored. What the use does not need
// may stay empty. The entry view drawn over a list of pairs shows nothing
// of the list through its frame.
TEST_F(LocalisationUi, APairIsRefusedWithoutTheObservedPositionItsUseNeeds)
{
    kv::screen::WindowSurfaces surfaces;
    ASSERT_EQ(pairs->ShowModeless(1), 1);
    pairs->ShowPairs(0);
    session().pump();
    WindowDriver d = session().window(pairs);
    constexpr int kStored = 0;
    const struct {
        const char* what;
        bool horizontal, vertical;
        const wchar_t *control, *n, *e, *z;
        int missing;
    } cases[] = {
        {"both uses, no north", true, true, L"CP3", L"", L"5000000.250", L"101.5", CLTPairsDlg::IDC_OBSERVED_NORTH},
        {"both uses, no elevation", true, true, L"CP3", L"7000000.125", L"5000000.250", L"",
         CLTPairsDlg::IDC_OBSERVED_ELEVATION},
        {"horizontal, no east", true, false, L"CP3", L"7000000.125", L"", L"101.5", CLTPairsDlg::IDC_OBSERVED_EAST},
        {"vertical, no elevation", false, true, L"CP3", L"7000000.125", L"5000000.250", L"",
         CLTPairsDlg::IDC_OBSERVED_ELEVATION},
        {"neither use, no north", false, false, L"CP3", L"", L"5000000.250", L"101.5", CLTPairsDlg::IDC_OBSERVED_NORTH},
        {"horizontal, no elevation", true, false, L"CP1", L"7000000.125", L"5000000.250", L"", kStored},
        {"vertical, no north nor east", false, true, L"CP2", L"", L"", L"101.5", kStored},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = params->GetPairs().size();
        d.click(CLTPairsDlg::IDC_NEW);
        ASSERT_EQ(pairs->GetMode(), CLTPairsDlg::ModeNew);
        d.type(CLTPairsDlg::IDC_CONTROL_POINT, c.control);
        d.type(CLTPairsDlg::IDC_OBSERVED_NORTH, c.n);
        d.type(CLTPairsDlg::IDC_OBSERVED_EAST, c.e);
        d.type(CLTPairsDlg::IDC_OBSERVED_ELEVATION, c.z);
        // A new pair starts used both ways.
        if (!c.horizontal)
            d.click(CLTPairsDlg::IDC_HORIZONTAL_USE);
        if (!c.vertical)
            d.click(CLTPairsDlg::IDC_VERTICAL_USE);
        CString said;
        if (c.missing != kStored)
            session().on<CPrompt>([&](WindowDriver& p) {
                said = p.text(IDC_PROMPT_MESSAGE);
                p.click(IDCANCEL);
            });
        d.click(IDOK);
        EXPECT_EQ(session().pending_handlers(), 0u);
        if (c.missing != kStored) {
            EXPECT_EQ(said, CString(CLoadStr(30010)));
            EXPECT_EQ(pairs->GetMode(), CLTPairsDlg::ModeNew);
            EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), c.missing);
            EXPECT_EQ(params->GetPairs().size(), before);
            d.click(IDCANCEL);
            ASSERT_EQ(pairs->GetMode(), CLTPairsDlg::ModeList);
            continue;
        }
        ASSERT_EQ(pairs->GetMode(), CLTPairsDlg::ModeList);
        ASSERT_EQ(params->GetPairs().size(), before + 1);
        const CtrlPnt& pair = *params->GetPairs().back();
        EXPECT_EQ(pair.controlPoint.GetIdTxt(), CString(c.control));
        EXPECT_EQ(pair.refNorth == UNSET_VALUE, *c.n == 0);
        EXPECT_EQ(pair.refEast == UNSET_VALUE, *c.e == 0);
        EXPECT_EQ(pair.refElevation == UNSET_VALUE, *c.z == 0);
    }
    // Over the two pairs listed, the entry view is its own all over.
    d.click(CLTPairsDlg::IDC_NEW);
    session().pump();
    EXPECT_TRUE(kvtest::matches_reference(surfaces.capture(d.hwnd()).view(),
                                          std::string(KV_TEST_DATA_DIR) + "/pictures/localisation_pair_over_list.png"));
    d.click(IDCANCEL);
    session().on<CPrompt>([](WindowDriver& p) { p.click(IDCANCEL); });
    d.click(IDCANCEL);
    session().window(params).click(IDCANCEL);
}

TEST_F(LocalisationUi, EditedPairsAndAMissingControlPoint)
{
    params->SetPairReference(L"CP1", 2000.0, 1000.0, 50.0);
    params->SetPairReference(L"GONE", 2100.0, 1100.0, 52.0);
    ASSERT_EQ(pairs->ShowModeless(1), 1);
    pairs->ShowPairs(0);
    session().pump();
    WindowDriver d = session().window(pairs);
    CGridCtrl& grid = pairs->GetGrid();
    ASSERT_EQ(grid.GetRowCount(), 3);
    EXPECT_EQ(grid.GetItemText(2, 0), CString(L"GONE"));
    for (int col = 1; col <= 5; ++col)
        EXPECT_EQ(grid.GetItemText(2, col), CString(CLoadStr(22987)));
    // Edit without a chosen row is refused.
    grid.SetSelectedRange(-1, -1, -1, -1);
    CString said;
    session().on<CPrompt>([&](WindowDriver& p) {
        said = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    d.click(CLTPairsDlg::IDC_EDIT);
    EXPECT_EQ(said, CString(CLoadStr(22991)));
    // Cancel in the edit view keeps the pair as it was.
    grid.SetSelectedRange(1, 0, 1, CLTPairsDlg::kColumns - 1);
    d.click(CLTPairsDlg::IDC_EDIT);
    ASSERT_EQ(pairs->GetMode(), CLTPairsDlg::ModeEdit);
    d.type(CLTPairsDlg::IDC_OBSERVED_NORTH, L"1999");
    d.click(IDCANCEL);
    EXPECT_EQ(params->GetPairs().front()->refNorth, 2000.0);
    EXPECT_EQ(pairs->GetChanged(), 0);
    // OK stores the edit: used horizontally only now.
    d.click(CLTPairsDlg::IDC_EDIT);
    d.type(CLTPairsDlg::IDC_OBSERVED_NORTH, L"1999.5");
    d.check(CLTPairsDlg::IDC_VERTICAL_USE, false);
    d.click(IDOK);
    EXPECT_EQ(params->GetPairs().front()->refNorth, 1999.5);
    EXPECT_EQ(params->GetPairs().front()->useMode, 3);
    EXPECT_EQ(pairs->GetChanged(), 1);
    // Closing without a new fit says so, and writes only the valid pair.
    const std::string before = Raw();
    session().on<CPrompt>([&](WindowDriver& p) {
        said = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    d.click(IDCANCEL);
    session().pump();
    EXPECT_EQ(said, CString(CLoadStr(22994)));
    const std::string written = Raw().substr(before.size());
    EXPECT_EQ(Count(written, "CT,PN"), 1u) << written;
    EXPECT_NE(written.find("CT,PNCP1,DM3,"), std::string::npos) << written;
    EXPECT_EQ(written.find("GONE"), std::string::npos) << written;
    session().window(params).click(IDCANCEL);
}

}  // namespace

TEST_F(LocalisationUi, ScaleFromTheLiveReceiverOrToldThereIsNoPosition)
{
    kvtest::DictionaryFolder mapping;
    G2& g2 = *app().GetG2();
    CGPSPosition& gps = *g2.GetGPSPosition();
    gps.SetMappingFolder(mapping.folder);
    CGeoCoordSys().SetDictionaryFolder(mapping.folder);
    CString error;
    ASSERT_EQ(gps.SetCoordSysAndGeoid(L"UTM84-11N", L"Ellipsoidal", error), 1) << error.ToUtf8();
    auto owned = std::make_unique<kvtest::StatusDriver>(g2.GetConfig());
    kvtest::StatusDriver& fake = *owned;
    g2.AdoptDriver(G2BasePtr(owned.release()), 1);
    struct Disconnect {
        G2& g2;
        ~Disconnect() { g2.Disconnect(0); }
    } disconnect{g2};

    ASSERT_EQ(params->ShowModeless(1), 1);
    params->ShowParameters();
    session().pump();
    WindowDriver d = session().window(params);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(d.hwnd(), CLTParamDlg::IDC_SCALE_GNSS))) << "a receiver is active";

    // No position yet: told, the scale and the changed flag kept.
    G2Data none;
    none.position.solutionType = 2;
    fake.Publish(none);
    CString said;
    session().on<CPrompt>([&](WindowDriver& p) {
        said = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    d.click(CLTParamDlg::IDC_SCALE_GNSS);
    EXPECT_EQ(said, CString(CLoadStr(23032)));
    EXPECT_DOUBLE_EQ(params->GetParameters()->scale, 1.0);
    EXPECT_EQ(params->GetChanged(), 0);

    // A fix: the grid scale at the receiver times the elevation factor.
    G2Data fix;
    fix.position.solutionType = 8;
    fix.position.position.latitude = 34.5;
    fix.position.position.longitude = -116.2;
    fix.position.position.height = 500.0;
    fake.Publish(fix);
    double r = 0.0, k = 0.0;
    ASSERT_EQ(gps.GetElevationFactor(34.5, -116.2, 500.0, &r), 1);
    ASSERT_EQ(gps.GetInverseScaleFactor(34.5, -116.2, &k), 1);
    said.Empty();
    d.click(CLTParamDlg::IDC_SCALE_GNSS);
    EXPECT_TRUE(said.IsEmpty()) << said.ToUtf8();
    EXPECT_NEAR(params->GetParameters()->scale, r * k, 1e-15);
    EXPECT_EQ(params->GetChanged(), 1);
    CString shown;
    shown.Format(L"%.10f", r * k);
    EXPECT_EQ(params->GetGrid().GetItemText(CLTParamDlg::RowScale, 1), shown);

    // Closing writes the note with both factors, then HA with the scale.
    const std::string before = Raw();
    d.click(IDCANCEL);
    session().pump();
    const std::string written = Raw().substr(before.size());
    CString note;
    note.Format(CLoadStr(23035), r, k);
    EXPECT_NE(written.find("--" + note.ToUtf8()), std::string::npos) << written;
    EXPECT_NE(written.find("SC" + shown.ToUtf8()), std::string::npos) << written;
    EXPECT_EQ(Count(written, "HA,"), 1u) << written;
}

TEST_F(LocalisationUi, ObservedValuesPickedFromTheMapOrKeptOnCancel)
{
    ASSERT_EQ(project.store_point(L"OB1", 2345.5, 1234.25, 42.125), 1);
    CgPointKV* picked = project.store()->FindPoint(L"OB1");
    ASSERT_NE(picked, nullptr);
    ASSERT_EQ(pairs->ShowModeless(1), 1);
    pairs->ShowPairs(1, 2000.0, 1000.0, 50.0);
    session().pump();
    WindowDriver d = session().window(pairs);
    CSelectPointToolbar* select = frame()->GetSelectPointToolbar();
    ASSERT_NE(select, nullptr);

    // Cancelling the pick: the dialog is back with the values it had.
    d.click(CLTPairsDlg::IDC_PICK);
    EXPECT_FALSE(::IsWindowVisible(d.hwnd())) << "hidden while the map is picked";
    EXPECT_EQ(frame()->GetUIMode(), 9);
    constexpr int kPickCancel = 52;  // the pick bar's cancel button
    ::SendMessage(select->m_hWnd, WM_COMMAND, kPickCancel, 0);
    session().pump();
    EXPECT_TRUE(::IsWindowVisible(d.hwnd()));
    EXPECT_EQ(d.text(CLTPairsDlg::IDC_OBSERVED_NORTH).ToUtf8(), "2000.000m");

    // A point tapped on the map and accepted gives north, east, elevation.
    d.click(CLTPairsDlg::IDC_PICK);
    select->SetAcceptAtOnce(1);
    select->InputCallback(2382, static_cast<Object*>(picked), 0, 0);
    session().pump();
    EXPECT_TRUE(::IsWindowVisible(d.hwnd()));
    EXPECT_EQ(frame()->GetUIMode(), 3) << "the pick tool ended";
    EXPECT_EQ(d.text(CLTPairsDlg::IDC_OBSERVED_NORTH).ToUtf8(), "2345.500m");
    EXPECT_EQ(d.text(CLTPairsDlg::IDC_OBSERVED_EAST).ToUtf8(), "1234.250m");
    EXPECT_EQ(d.text(CLTPairsDlg::IDC_OBSERVED_ELEVATION).ToUtf8(), "42.125m");
    EXPECT_EQ(pairs->GetMode(), CLTPairsDlg::ModeNew);
    d.click(IDCANCEL);
    d.click(IDCANCEL);
    session().pump();
}
