/*
 * Keeps a figure of points, lines and arcs, computes its closed area and perimeter, and finds a
 * dividing line that cuts off a target area. Input goes from the fields through TakeTarget and
 * TakeDirection to OnCompute, which runs the hinge or the parallel solver; these slide end points
 * of m_figure itself, measure their trials with ComputeArea(1) and put the points back.
 * m_bResultHeld guards the two result points: the solvers set it, and a new target, unit, hinge or
 * point clears it. RefreshResults brings the controls up to date, DrawFigure the map.
 */
#include "app/cogo/AreaCalcDlg.h"

#include <algorithm>
#include <cmath>

#include "app/cogo/CogoCommon.h"
#include "app/core/EntryRefusal.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/NDCModel.h"
#include "framework/DDX.h"
#include "app/points/DlgEditPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "compute/cogo_angles.h"
#include "compute/cogo_area.h"
#include "compute/stacalc.h"
#include "ui/CKVBaseApp.h"
#include "ui/CLoadStr.h"

// IDC_AC_STORE of the hinge method and IDC_AC_STORE1 of the parallel one share a handler, because
// both solvers leave their first calculated point in m_firstResult.
IMPLEMENT_DYNAMIC(CAreaCalcDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CAreaCalcDlg, CXGDialog)
ON_WM_PAINT()
ON_COMMAND(IDC_XG_EXTRA, OnMap)
ON_BN_CLICKED(IDC_AC_PAGE_AREA, OnPageArea)
ON_BN_CLICKED(IDC_AC_PAGE_SUBDIVIDE, OnPageSubdivide)
ON_BN_CLICKED(IDC_AC_HINGE_METHOD, OnHingeMethod)
ON_BN_CLICKED(IDC_AC_PARALLEL_METHOD, OnParallelMethod)
ON_BN_CLICKED(IDC_AC_COMPUTE, OnComputeCmd)
ON_BN_CLICKED(IDC_AC_STORE, OnStoreFirstCmd)
ON_BN_CLICKED(IDC_AC_STORE1, OnStoreFirstCmd)
ON_BN_CLICKED(IDC_AC_STORE2, OnStoreSecondCmd)
ON_EN_KILLFOCUS(IDC_AC_TARGET, OnTargetLeft)
ON_EN_KILLFOCUS(IDC_AC_DIRECTION, OnDirectionLeft)
ON_CBN_SELCHANGE(IDC_AC_UNIT, OnUnitChange)
ON_CBN_SELCHANGE(IDC_AC_HINGE, OnHingeChange)
END_MESSAGE_MAP()

using namespace kv::cogo;

namespace {
constexpr UINT kTemplateLandscape = 2697;
constexpr UINT kTemplatePortrait = 2695;

constexpr UINT IDS_TITLE = 20516, IDS_OK = 20517, IDS_MAP = 20518, IDS_CANCEL = 26296;
constexpr UINT IDS_HINGE_FIRST = 20536, IDS_HINGE_LAST = 20537, IDS_NEW_FIGURE = 20543;
constexpr UINT IDS_NO_AREA = 20534, IDS_NO_PERIMETER = 20535;
constexpr UINT IDS_TITLE_FIRST = 20538, IDS_TITLE_LAST = 20539;
constexpr UINT IDS_TITLE_HINGE = 20540, IDS_TITLE_PARALLEL1 = 20541, IDS_TITLE_PARALLEL2 = 20542;
constexpr UINT IDS_HINGE_FAILED = 20544, IDS_HINGE_DONE = 20545;
constexpr UINT IDS_PARALLEL_FAILED = 20546, IDS_PARALLEL_DONE = 20547;

// A subdivision is taken when it cuts off the target within this much area.
constexpr double kAreaTolerance = 0.5;
// A dividing line is parallel within this many degrees.
constexpr double kParallelTolerance = 0.0001;
// The tail's search along a straight course gives up beyond this station.
constexpr double kStationLimit = 1000000.0;

// Compares the plan position only; two points that differ just in elevation count as the same
// place.
bool SamePlace(const Pnt& a, const Pnt& b)
{
    return std::fabs(a.easting - b.easting) < 1e-6 && std::fabs(a.northing - b.northing) < 1e-6;
}

// Relies on the arc types standing together in the enum, from CentreShort to OnArc.
bool IsArc(const structAreaRec& r) { return r.type >= structAreaRec::CentreShort && r.type <= structAreaRec::OnArc; }

// Carries over the coordinates and nothing else, so a result does not inherit the other fields of
// the figure point it was moved from.
Pnt Fresh(const Pnt& at)
{
    Pnt p;
    p.InitPnt();
    p.SetCoords(at.easting, at.northing, at.elevation);
    return p;
}

int BitmapOf(int normal, int legacy)
{
    CKVBaseApp* app = KVGetApp();
    return app && app->IsHD_UseLegacyBitmap() ? legacy : normal;
}
}  // namespace

CAreaCalcDlg::CAreaCalcDlg(CWnd* parent)
    : CXGDialog(KVGetApp()->IsLandscape() == 1 ? kTemplateLandscape : kTemplatePortrait, parent)
{
    m_firstResult.InitPnt();
    m_secondResult.InitPnt();
}

CAreaCalcDlg::~CAreaCalcDlg() = default;

// Appends a single point, a line, or an arc as three records: vertex, arc point, vertex. The other
// methods count on that layout. A course that touches the figure's last point is joined there:
// with the figure ending at B, adding C to B swaps the ends, drops the old B and appends B, C, so
// B stands once.
void CAreaCalcDlg::AddPoints(const Pnt& first, const Pnt* second, const Pnt* arc, int type)
{
    Pnt a = first;
    Pnt b = second ? *second : Pnt();
    if (second && !m_figure.empty()) {
        const Pnt& last = m_figure.back()->point;
        if (SamePlace(last, a)) {
            m_figure.pop_back();
        } else if (SamePlace(last, b)) {
            std::swap(a, b);
            m_figure.pop_back();
        }
    }
    auto append = [this](const Pnt& p, int t) {
        auto r = std::make_unique<structAreaRec>();
        r->point = p;
        r->type = t;
        m_figure.push_back(std::move(r));
    };
    if (second && arc) {
        append(a, structAreaRec::Vertex);
        append(*arc, type);
        append(b, structAreaRec::Vertex);
    } else if (second) {
        append(a, type);
        append(b, type);
    } else {
        append(a, type);
    }
    DrawFigure(0);
    m_bResultHeld = 0;
}

void CAreaCalcDlg::RemoveLastPoint()
{
    if (m_figure.empty())
        return;
    m_figure.pop_back();
    // An arc's end takes its arc record along, so the figure is not left ending on an arc without
    // an end point: A, M, B becomes A.
    if (!m_figure.empty() && IsArc(*m_figure.back()))
        m_figure.pop_back();
    DrawFigure(0);
    m_bResultHeld = 0;
}

// Turns the last course round by exchanging its ends: A, B becomes B, A. For an arc the ends lie
// on both sides of the arc record, so A, M, B becomes B, M, A.
void CAreaCalcDlg::ReverseLastCourse()
{
    const size_t n = m_figure.size();
    if (n < 2)
        return;
    if (m_figure[n - 2]->type == structAreaRec::Vertex)
        std::swap(m_figure[n - 1], m_figure[n - 2]);
    else if (n >= 3)
        std::swap(m_figure[n - 1], m_figure[n - 3]);
    DrawFigure(0);
}

// Adds up the figure course by course and closes it back to the first point. With silent set it
// returns the area and leaves the members alone, which is what the solvers need for their trials;
// otherwise it stores area and perimeter, refreshes the controls and returns 0.0, so the area must
// then be read from m_dArea.
double CAreaCalcDlg::ComputeArea(int silent)
{
    if (m_figure.size() < 2) {
        if (silent)
            return 0.0;
        m_dArea = 0.0;
        m_dPerimeter = 0.0;
        m_bAreaValid = 0;
        FillHingeList();
        RefreshResults();
        return 0.0;
    }
    // The cogoArea_ calls take no handle: one running figure is shared, so init, the courses and
    // close must follow each other without another figure in between.
    cogoArea_init(&m_figure.front()->point);
    for (size_t i = 1; i < m_figure.size(); ++i) {
        const structAreaRec& p = *m_figure[i - 1];
        const structAreaRec& r = *m_figure[i];
        // The type of the earlier record decides. For A, M, B with M an arc record, the step A to
        // M adds nothing and the step M to B adds the whole arc, starting from the point reached
        // so far.
        switch (p.type) {
        case structAreaRec::Vertex:
            if (r.type == structAreaRec::Vertex)
                cogoArea_addLine(&r.point);
            break;
        case structAreaRec::CentreShort: cogoArea_addArc(&p.point, &r.point, 0); break;
        case structAreaRec::CentreLong: cogoArea_addArc(&p.point, &r.point, 1); break;
        case structAreaRec::OnArc: cogoArea_add3ptArc(&p.point, &r.point); break;
        default: break;
        }
    }
    cogoArea_addLine(&m_figure.front()->point);
    double area = 0.0, perimeter = 0.0;
    if (silent) {
        cogoArea_closeArea(&area, nullptr, nullptr);
        return area;
    }
    cogoArea_closeArea(&area, &perimeter, nullptr);
    m_dArea = area;
    m_dPerimeter = perimeter;
    m_bAreaValid = 1;
    FillHingeList();
    RefreshResults();
    return 0.0;
}

void CAreaCalcDlg::RefreshResults()
{
    CSurveyUtility* u = Utility();
    m_strTarget.Format(L"%.6f", m_dTargetArea);
    if (u)
        u->FormatAngle(m_strDirection, m_dDirection, 1, 0, 0, 6);
    if (m_bAreaValid && u) {
        const int source = u->GetDistUnitCode();
        // The area appears in two units of one pair: with distance unit code 14 they are 13 and
        // 14. A code outside 13 to 18 shows the set area unit in both fields.
        int small = u->GetAreaUnit(), large = u->GetAreaUnit();
        if (source == 13 || source == 14) {
            small = 13;
            large = 14;
        } else if (source == 15 || source == 16) {
            small = 15;
            large = 16;
        } else if (source == 17 || source == 18) {
            small = 17;
            large = 18;
        }
        u->FormatArea(m_strArea1, m_dArea, source, small);
        u->FormatArea(m_strArea2, m_dArea, source, large);
        m_strPerimeter = Distance(m_dPerimeter);
    } else {
        m_strArea1 = CString(CLoadStr(IDS_NO_AREA));
        m_strArea2.Empty();
        m_strPerimeter = CString(CLoadStr(IDS_NO_PERIMETER));
    }
    if (!m_hWnd)
        return;
    CheckDlgButton(IDC_AC_PAGE_AREA, m_nPage == 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_AC_PAGE_SUBDIVIDE, m_nPage == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_AC_HINGE_METHOD, m_nMethod == MethodHinge ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_AC_PARALLEL_METHOD, m_nMethod == MethodParallel ? BST_CHECKED : BST_UNCHECKED);
    for (int id : {IDC_AC_HINGE, IDC_AC_COMPUTE})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(m_bAreaValid);
    for (int id : {IDC_AC_STORE, IDC_AC_STORE1, IDC_AC_STORE2})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(m_bResultHeld);
    UpdateData(FALSE);
    // The layout waits for the next OnPaint, so several refreshes in a row move the controls once.
    m_bLayoutDue = 1;
    Invalidate(FALSE);
}

void CAreaCalcDlg::FillHingeList()
{
    if (!m_hingeList.m_hWnd)
        return;
    m_hingeList.ResetContent();
    if (m_bAreaValid && !m_figure.empty()) {
        m_hingeList.AddItem(Format(IDS_HINGE_FIRST, m_figure.front()->point.GetIdTxt()), HingeAtFirst);
        m_hingeList.AddItem(Format(IDS_HINGE_LAST, m_figure.back()->point.GetIdTxt()), HingeAtLast);
        // Refilling goes back to the first point as hinge, in the list and in m_nHinge, so that
        // the two agree.
        m_hingeList.SetCurSel(0);
        m_nHinge = HingeAtFirst;
    }
}

BOOL CAreaCalcDlg::OnInitDialog()
{
    SetTitle(LoadText(IDS_TITLE));
    SetButtonLayout(3);
    SetOkButton(LoadText(IDS_OK));
    SetExtraButton(LoadText(IDS_MAP), 2712, 3199);
    SetCancelButton(LoadText(IDS_CANCEL));
    SetHelpFile(L"area.htm");
    CXGDialog::OnInitDialog();
    const struct {
        CBtn& button;
        int id;
        UINT tip;
        int check;
    } buttons[] = {{m_btnPageArea, IDC_AC_PAGE_AREA, 20522, 1}, {m_btnPageSubdivide, IDC_AC_PAGE_SUBDIVIDE, 20523, 1},
                   {m_btnCompute, IDC_AC_COMPUTE, 20524, 0},     {m_btnStore, IDC_AC_STORE, 20525, 0},
                   {m_btnStore1, IDC_AC_STORE1, 20526, 0},       {m_btnStore2, IDC_AC_STORE2, 20527, 0}};
    for (const auto& b : buttons)
        if (b.button.SubclassDlgItem(b.id, this))
            b.button.Initialize(this, b.id, 0, LoadText(b.tip), b.check, 32, 1);
    m_unitList.SubclassDlgItem(IDC_AC_UNIT, this);
    m_hingeList.SubclassDlgItem(IDC_AC_HINGE, this);
    if (m_editTarget.SubclassDlgItem(IDC_AC_TARGET, this))
        m_editTarget.Init(256, this);
    if (m_editDirection.SubclassDlgItem(IDC_AC_DIRECTION, this))
        m_editDirection.Init(258, this);
    if (m_unitList.m_hWnd) {
        static constexpr struct {
            UINT text;
            int code;
        } kUnits[] = {{20528, 18}, {20529, 17}, {20530, 14}, {20531, 13}, {20532, 16}, {20533, 15}};
        // The entries carry their unit code as data, so GetSelData gives the code and not the
        // position.
        for (const auto& u : kUnits)
            m_unitList.AddItem(LoadText(u.text), static_cast<UINT>(u.code));
        CSurveyUtility* util = Utility();
        m_unitList.SelectNearestData(util ? util->GetAreaUnit() : 13, 1);
        m_nTargetUnit = m_unitList.GetSelData();
    }
    // The dialog opens on an empty figure: with fewer than two points ComputeArea(0) marks the
    // area invalid and puts the no-area texts in place.
    ClearPoints();
    ComputeArea(0);
    FillHingeList();
    RefreshResults();
    return TRUE;
}

// Moves text only; TakeTarget and TakeDirection turn it into numbers and refuse what does not
// read.
void CAreaCalcDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    const struct {
        int id;
        CString* text;
    } texts[] = {{IDC_AC_TARGET, &m_strTarget}, {IDC_AC_AREA1, &m_strArea1}, {IDC_AC_AREA2, &m_strArea2},
                 {IDC_AC_PERIMETER, &m_strPerimeter}, {IDC_AC_DIRECTION, &m_strDirection}};
    for (const auto& t : texts)
        if (GetDlgItem(t.id))
            kv::entry::DDX_Entry(pDX, t.id, *t.text);
}

void CAreaCalcDlg::OnPaint()
{
    CXGDialog::OnPaint();
    if (m_bLayoutDue)
        LayoutPage();
}

// GetWindowRect gives screen coordinates while a child window is moved in its parent's, hence
// ScreenToClient before the offset is added.
void CAreaCalcDlg::MoveControl(int id, int dx, int dy)
{
    CWnd* w = GetDlgItem(id);
    if (!w)
        return;
    CRect r;
    w->GetWindowRect(&r);
    ScreenToClient(&r);
    r.OffsetRect(dx, dy);
    if (auto* combo = dynamic_cast<CComboEx*>(w))
        combo->MoveWindow(r, TRUE);
    else
        w->MoveWindow(r.left, r.top, r.Width(), r.Height(), TRUE);
}

void CAreaCalcDlg::LayoutPage()
{
    CRect frame;
    GetClientRect(&frame);
    LayoutFrame(frame);
    const bool area = m_nPage == 0;
    const bool hinge = !area && m_nMethod == MethodHinge;
    const bool parallel = !area && m_nMethod == MethodParallel;
    auto show = [this](std::initializer_list<int> ids, bool on) {
        for (int id : ids)
            if (CWnd* w = GetDlgItem(id))
                w->ShowWindow(on ? SW_SHOW : SW_HIDE);
    };
    show({IDC_AC_AREA1_LABEL, IDC_AC_AREA2_LABEL, IDC_AC_AREA1, IDC_AC_AREA2, IDC_AC_PERIMETER_LABEL,
          IDC_AC_PERIMETER},
         area);
    show({IDC_AC_TARGET_LABEL, IDC_AC_HINGE_METHOD, IDC_AC_PARALLEL_METHOD, IDC_AC_METHOD_LABEL, IDC_AC_TARGET,
          IDC_AC_UNIT, IDC_AC_COMPUTE},
         !area);
    show({IDC_AC_HINGE_LABEL, IDC_AC_HINGE, IDC_AC_STORE}, hinge);
    show({IDC_AC_DIRECTION_LABEL, IDC_AC_DIRECTION, IDC_AC_STORE1, IDC_AC_STORE2}, parallel);
    // The subdivision page shares the area page's place: its controls move
    // up to where the area page begins.
    CWnd* first = GetDlgItem(IDC_AC_TARGET_LABEL);
    CWnd* anchor = GetDlgItem(IDC_AC_AREA1_LABEL);
    if (first && anchor && !m_bMoved) {
        CRect a, b;
        first->GetWindowRect(&a);
        anchor->GetWindowRect(&b);
        // Both rectangles are in screen coordinates, so their difference serves as a client offset
        // too. Labels at y 200 and y 60 give dy = -140 for the whole group, which keeps its inner
        // spacing; hidden controls move along.
        const int dx = b.left - a.left, dy = b.top - a.top;
        if (dx || dy)
            for (int id : {IDC_AC_TARGET_LABEL, IDC_AC_HINGE_METHOD, IDC_AC_PARALLEL_METHOD, IDC_AC_METHOD_LABEL,
                           IDC_AC_TARGET, IDC_AC_UNIT, IDC_AC_COMPUTE, IDC_AC_HINGE_LABEL, IDC_AC_HINGE, IDC_AC_STORE,
                           IDC_AC_DIRECTION_LABEL, IDC_AC_DIRECTION, IDC_AC_STORE1, IDC_AC_STORE2})
                MoveControl(id, dx, dy);
        m_bMoved = 1;
    }
    m_bLayoutDue = 0;
}

// The figure is kept unless the user asks for a new one; drawing comes after the question so that
// the map shows the answer.
void CAreaCalcDlg::OnOK()
{
    if (!m_figure.empty()) {
        CPrompt prompt(GetAppTitle(), 4);
        if (prompt.AskYesNo(LoadText(IDS_NEW_FIGURE), 1) == 1)
            ClearPoints();
    }
    DrawFigure(0);
    HideModeless();
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ToggleAreaMode(1);
}

void CAreaCalcDlg::OnCancel()
{
    // Only the drawing goes; m_figure keeps its points.
    DrawFigure(1);
    HideModeless();
    if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd)
        main->PostMessage(WM_COMMAND, 2589, 0);
}

void CAreaCalcDlg::OnMap()
{
    DrawFigure(0);
    HideModeless();
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ShowMapViewBar(1, this);
}

void CAreaCalcDlg::OnPageArea()
{
    m_nPage = 0;
    RefreshResults();
}

void CAreaCalcDlg::OnPageSubdivide()
{
    m_nPage = 1;
    RefreshResults();
}

void CAreaCalcDlg::OnHingeMethod()
{
    SetMethod(MethodHinge);
    RefreshResults();
}

void CAreaCalcDlg::OnParallelMethod()
{
    SetMethod(MethodParallel);
    RefreshResults();
}

bool CAreaCalcDlg::TakeTarget()
{
    // An area read whole and above 0: "2,500" is no 2 m².
    kv::entry::NumberRules rules;
    rules.form.exponent = false;
    rules.required = true;
    rules.positive = true;
    // The number is read into a local, so a refused entry leaves m_dTargetArea as it was.
    double area = m_dTargetArea;
    if (!kv::entry::ReadNumber(GetDlgItem(IDC_AC_TARGET), CString(CLoadStr(IDS_TITLE)), &area, rules))
        return false;
    m_dTargetArea = area;
    return true;
}

bool CAreaCalcDlg::TakeDirection()
{
    CSurveyUtility* u = Utility();
    CWnd* field = GetDlgItem(IDC_AC_DIRECTION);
    if (!u || !field)
        return true;
    CString text;
    field->GetWindowText(text);
    // No direction is no 0°: a subdivision needs one.
    if (text.Trim().IsEmpty()) {
        kv::entry::Refuse(field, CString(CLoadStr(15595)),
                          kv::entry::NumberRefusalText(text, kv::number::Refusal::Empty));
        return false;
    }
    return kv::entry::ReadDirection(*u, field, CString(CLoadStr(15595)), &m_dDirection);
}

bool CAreaCalcDlg::ReadPendingEntries()
{
    return kv::entry::ReadPendingEntries(this, {IDC_AC_TARGET, IDC_AC_DIRECTION}, [this](int id) {
        if (id == IDC_AC_TARGET) {
            const double before = m_dTargetArea;
            if (!TakeTarget())
                return false;
            // A held result belongs to the old target. Dropping it here makes a Store command that
            // follows store nothing, as OnStoreFirstPoint checks the flag.
            if (m_dTargetArea != before)
                m_bResultHeld = 0;
            return true;
        }
        return TakeDirection();
    });
}

void CAreaCalcDlg::OnComputeCmd()
{
    // A target or direction being typed, or refused, is read first: a
    // refused one computes nothing.
    if (!ReadPendingEntries())
        return;
    if (m_unitList.m_hWnd)
        m_nTargetUnit = m_unitList.GetSelData();
    // An empty list has no selection; m_nHinge then stays as it is.
    if (m_hingeList.m_hWnd && m_hingeList.GetCurSel() >= 0)
        m_nHinge = m_hingeList.GetSelData();
    OnCompute();
}

void CAreaCalcDlg::OnStoreFirstCmd()
{
    if (ReadPendingEntries())
        OnStoreFirstPoint();
}

void CAreaCalcDlg::OnStoreSecondCmd()
{
    if (ReadPendingEntries())
        OnStoreSecondPoint();
}

void CAreaCalcDlg::OnTargetLeft()
{
    UpdateData(TRUE);
    // On refusal the refresh is skipped, since it would overwrite the typed text with the last
    // good target.
    if (!TakeTarget())
        return;
    m_bResultHeld = 0;
    RefreshResults();
}

void CAreaCalcDlg::OnDirectionLeft()
{
    UpdateData(TRUE);
    // A direction that does not read is refused in its field, never taken
    // as 0°.
    if (!TakeDirection())
        return;
    RefreshResults();
}

void CAreaCalcDlg::OnUnitChange()
{
    m_nTargetUnit = m_unitList.GetSelData();
    // The same number in another unit is another area.
    m_bResultHeld = 0;
    RefreshResults();
}

void CAreaCalcDlg::OnHingeChange()
{
    m_nHinge = m_hingeList.GetSelData();
    // The other end point now moves, so the old dividing point no longer applies.
    m_bResultHeld = 0;
    RefreshResults();
}

void CAreaCalcDlg::DrawFigure(int clearOnly)
{
    NDCModel* model = Model();
    if (!model)
        return;
    model->ClearConstructionLines(1);
    model->ClearConstructionLines(0);
    model->ClearMarkers(0);
    model->ClearMarkers(1);
    if (!clearOnly && !m_figure.empty()) {
        // Holds the vertex before an arc record: in A, M, B the first step only notes A, and the
        // second draws the arc from A to B with M.
        const Pnt* start = nullptr;
        for (size_t i = 1; i < m_figure.size(); ++i) {
            const structAreaRec& p = *m_figure[i - 1];
            const structAreaRec& r = *m_figure[i];
            switch (p.type) {
            case structAreaRec::Vertex:
                if (r.type == structAreaRec::Vertex)
                    model->InsertConstructionLine(p.point, r.point, 1, 1, 0);
                else
                    start = &p.point;
                break;
            case structAreaRec::CentreShort:
            case structAreaRec::CentreLong:
                if (start)
                    model->InsertConstructionArc(*start, p.point, r.point, p.type == structAreaRec::CentreLong, 1, 1,
                                                 0);
                break;
            case structAreaRec::OnArc:
                if (start)
                    model->InsertConstructionArcThrough(*start, p.point, r.point, 0, 1, 1, 0);
                break;
            default: break;
            }
        }
        // On the subdivision page the side from the last point to the first is left open, because
        // there the dividing line closes the figure.
        if (m_nPage == 0)
            model->InsertConstructionLine(m_figure.back()->point, m_figure.front()->point, 1, 1, 0);
        model->InsertImageMarker(m_figure.front()->point, BitmapOf(2742, 3186), 0, 1,
                                 CString(CLoadStr(IDS_TITLE_FIRST)), 1);
        model->InsertImageMarker(m_figure.back()->point, BitmapOf(2743, 3187), 0, 1,
                                 CString(CLoadStr(IDS_TITLE_LAST)), 1);
        if (m_nPage == 1 && m_bResultHeld) {
            model->InsertConstructionLine(m_firstResult, m_secondResult, 5, 1, 1);
            model->InsertImageMarker(m_firstResult, BitmapOf(1443, 3176), 1, 1,
                                     CString(CLoadStr(m_nMethod == MethodHinge ? IDS_TITLE_HINGE : IDS_TITLE_PARALLEL1)),
                                     1);
            // The hinge method's second result is the hinge, which already carries a first or last
            // marker.
            if (m_nMethod == MethodParallel)
                model->InsertImageMarker(m_secondResult, BitmapOf(1443, 3176), 1, 1,
                                         CString(CLoadStr(IDS_TITLE_PARALLEL2)), 1);
        }
    }
    UpdateMap();
}

void CAreaCalcDlg::ClearPoints()
{
    m_figure.clear();
    m_bResultHeld = 0;
}

// Picks the end course whose outer point a solver may slide: moving is that point's index, far the
// other end, arc the arc record between them. With A, B, M, D and M an arc record, atEnd gives
// moving 3, arc 2, far 1. Fewer than two points give the default Course, which SolveHinge knows by
// a negative moving.
CAreaCalcDlg::Course CAreaCalcDlg::MovedCourse(int atEnd) const
{
    Course c;
    const int n = GetPointCount();
    if (n < 2)
        return c;
    if (atEnd) {
        c.moving = n - 1;
        c.far = n - 2;
        if (IsArc(*m_figure[static_cast<size_t>(n - 2)]) && n >= 3) {
            c.arc = n - 2;
            c.far = n - 3;
        }
    } else {
        c.moving = 0;
        c.far = 1;
        if (IsArc(*m_figure[1]) && n >= 3) {
            c.arc = 1;
            c.far = 2;
        }
    }
    return c;
}

// Lays the stationing along the course from its far point towards end, so that stacalc_xy can turn
// a station into a position. The stacalc_ calls take no handle and share one course: setting a new
// one replaces the last, so a course must be set again after the other has been used.
int CAreaCalcDlg::SetStationing(const Course& c, const Pnt& end) const
{
    const Pnt& start = m_figure[static_cast<size_t>(c.far)]->point;
    if (c.arc < 0)
        return stacalc_initWithPnts(STACALC_LINE, 0, 0.0, &start, nullptr, nullptr, nullptr, &end);
    const structAreaRec& arc = *m_figure[static_cast<size_t>(c.arc)];
    if (arc.type == structAreaRec::OnArc)
        return stacalc_initWithPnts(STACALC_ARC_3PNT, 0, 0.0, &start, nullptr, &arc.point, nullptr, &end);
    return stacalc_initWithPnts(STACALC_ARC, arc.type == structAreaRec::CentreLong ? 1 : 0, 0.0, &start, nullptr,
                                &arc.point, nullptr, &end);
}

// The refresh must come after solving, because it enables the Store button from m_bResultHeld.
int CAreaCalcDlg::SubdivideHinge(double target)
{
    SolveHinge(target);
    Notice(CString(CLoadStr(m_bResultHeld ? IDS_HINGE_DONE : IDS_HINGE_FAILED)));
    RefreshResults();
    return m_bResultHeld;
}

// Slides the end opposite the hinge along its own course until the closed figure has the target
// area. Example: square A (0, 0), B (100, 0), C (100, 100), D (0, 100) with hinge A. D moves on
// the line from C, and at station s the area is 5000 + 50 s, so a target of 7500 is met at s = 50,
// at (50, 100).
int CAreaCalcDlg::SolveHinge(double target)
{
    m_bResultHeld = 0;
    const Course c = MovedCourse(m_nHinge == HingeAtFirst ? 1 : 0);
    if (c.moving < 0)
        return 0;
    structAreaRec& moving = *m_figure[static_cast<size_t>(c.moving)];
    const Pnt saved = moving.point;
    const int hinge = m_nHinge == HingeAtFirst ? 0 : GetPointCount() - 1;
    int placed = SetStationing(c, saved);
    Pnt best = saved;
    const StepResult r = StepSearch(
        [&](double s) {
            Pnt at = saved;
            // One failed placing leaves placed at 0 for good, and the whole search is then
            // refused.
            placed = placed && stacalc_xy(s, 0.0, &at);
            // The trial is written into the figure because ComputeArea measures m_figure.
            moving.point.SetCoords(at.easting, at.northing, at.elevation);
            return std::fabs(target - ComputeArea(1));
        },
        [](double v, double b) { return v > b; }, [](double&) { return 1; }, kMaxTrials);
    if (placed && r.settled && r.value <= kAreaTolerance) {
        // The last trial need not be the best one, so the position is worked out again from the
        // best station.
        Pnt at = saved;
        stacalc_xy(r.at, 0.0, &at);
        best = at;
        m_firstResult = Fresh(best);
        m_secondResult = m_figure[static_cast<size_t>(hinge)]->point;
        m_bResultHeld = 1;
    }
    // The figure gets its own point back whether or not a solution was found.
    moving.point = saved;
    return m_bResultHeld;
}

int CAreaCalcDlg::SubdivideParallel(double target)
{
    SolveParallel(target);
    Notice(CString(CLoadStr(m_bResultHeld ? IDS_PARALLEL_DONE : IDS_PARALLEL_FAILED)));
    RefreshResults();
    return m_bResultHeld;
}

// Runs two searches, one inside the other: the outer slides the head along the first course, and
// for each head position the inner slides the tail along the last course to bring the line between
// them onto the direction; only then is the area measured. In the 100 by 100 square of SolveHinge
// with the direction of side BC, head and tail end at (25, 0) and (25, 100) for a target of 7500.
int CAreaCalcDlg::SolveParallel(double target)
{
    m_bResultHeld = 0;
    const Course first = MovedCourse(0);
    const Course last = MovedCourse(1);
    if (GetPointCount() < 3)
        return 0;
    structAreaRec& head = *m_figure[static_cast<size_t>(first.moving)];
    structAreaRec& tail = *m_figure[static_cast<size_t>(last.moving)];
    const Pnt savedHead = head.point, savedTail = tail.point;
    const bool lastIsArc = last.arc >= 0;

    // Places the tail where the line head -> tail runs along the direction;
    // 1 when such a place was found.
    auto placeTail = [&]() {
        const StepResult inner = StepSearch(
            [&](double u) {
                // placeHead has left the stationing on the first course, so the last one is laid
                // again; savedTail keeps it fixed while tail.point moves.
                SetStationing(last, savedTail);
                Pnt at = savedTail;
                stacalc_xy(u, 0.0, &at);
                tail.point.SetCoords(at.easting, at.northing, at.elevation);
                const double a = azm(&head.point, &tail.point);
                const double b = azm(&tail.point, &head.point);
                // A line has no sense of travel: for a direction of 10°, an azimuth of 10° or 190°
                // fits.
                return std::min(std::fabs(difazm(m_dDirection, a)), std::fabs(difazm(m_dDirection, b)));
            },
            [](double v, double b) { return v >= b; },
            [&](double& u) {
                // On an arc the station is held to the arc's length, so the tail does not run past
                // its end; a straight course may be extended up to kStationLimit, where 0 ends the
                // search.
                if (lastIsArc) {
                    SetStationing(last, savedTail);
                    u = std::min(u, stacalc_getTotallen());
                }
                return u > kStationLimit ? 0 : 1;
            },
            kMaxTrials);
        SetStationing(last, savedTail);
        Pnt at = savedTail;
        stacalc_xy(inner.at, 0.0, &at);
        tail.point.SetCoords(at.easting, at.northing, at.elevation);
        return inner.settled && inner.value <= kParallelTolerance;
    };
    auto placeHead = [&](double v) {
        SetStationing(first, savedHead);
        Pnt at = savedHead;
        stacalc_xy(v, 0.0, &at);
        head.point.SetCoords(at.easting, at.northing, at.elevation);
    };

    const StepResult outer = StepSearch(
        [&](double v) {
            placeHead(v);
            placeTail();
            return std::fabs(target - ComputeArea(1));
        },
        [](double v, double b) { return v > b; }, [](double&) { return 1; }, kMaxOuterTrials);
    if (outer.settled && outer.value <= kAreaTolerance) {
        placeHead(outer.at);
        // The outer search ignores whether the tail became parallel, so the best head is placed
        // again and both conditions are tested here.
        if (placeTail() && std::fabs(target - ComputeArea(1)) <= kAreaTolerance) {
            m_firstResult = Fresh(head.point);
            m_secondResult = Fresh(tail.point);
            m_bResultHeld = 1;
        }
    }
    // The results were copied out above; the figure's own ends come back on success and failure
    // alike.
    head.point = savedHead;
    tail.point = savedTail;
    return m_bResultHeld;
}

void CAreaCalcDlg::SetTarget(double area, int unitCode)
{
    m_dTargetArea = area;
    m_nTargetUnit = unitCode;
    m_bResultHeld = 0;
    if (m_unitList.m_hWnd)
        m_unitList.SelectNearestData(unitCode, 1);
    if (m_hWnd)
        RefreshResults();
}

void CAreaCalcDlg::OnCompute()
{
    CSurveyUtility* u = Utility();
    // The computed area is in the distance unit's code, so the target is converted from its own
    // unit first. Without the utility it is taken as it stands.
    const double target = u ? u->ConvertArea(m_dTargetArea, m_nTargetUnit, u->GetDistUnitCode()) : m_dTargetArea;
    if (m_nMethod == MethodHinge)
        SubdivideHinge(target);
    else
        SubdivideParallel(target);
}

int CAreaCalcDlg::StoreResult(const Pnt& result)
{
    // The editor works on a copy, so changes made there do not alter the held result.
    Pnt p = result;
    CDlgEditPnts edit(nullptr);
    if (edit.EditPoint(&p, EDITPNT_ROLE_CALCULATED, nullptr, nullptr, CString()) != 1)
        return 0;
    return 1;
}

int CAreaCalcDlg::OnStoreFirstPoint() { return m_bResultHeld ? StoreResult(m_firstResult) : 0; }

// Only the parallel method calculates a second point; with a hinge it is a point of the figure
// already.
int CAreaCalcDlg::OnStoreSecondPoint()
{
    return m_bResultHeld && m_nMethod == MethodParallel ? StoreResult(m_secondResult) : 0;
}
