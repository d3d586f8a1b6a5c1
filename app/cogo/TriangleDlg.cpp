/*
 * Solves a plane triangle from three known parts in one of five cases and shows the result as a
 * text report, beside a fixed sketch that marks the known parts in red. The chosen case decides
 * through kCaseParts which part each of the three fields holds. Leaving a field commits its entry
 * to the shared array of six parts, sides first and angles in radians after them. OK commits what
 * is still being typed, solves, and hands the report to a viewer. The report relies on the areas
 * and the second-solution flag left by the last successful solve.
 */
#include "app/cogo/TriangleDlg.h"

#include <cmath>

#include "app/cogo/CogoCommon.h"
#include "app/core/EntryRefusal.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/TextDlg.h"
#include "framework/DDX.h"
#include "ui/CKVBaseApp.h"
#include "ui/CKVBaseMainFrame.h"

using namespace kv::cogo;

IMPLEMENT_DYNAMIC(CTriangleDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CTriangleDlg, CXGDialog)
ON_WM_PAINT()
ON_EN_KILLFOCUS(IDC_TRI_FIELD1, OnField1KillFocus)
ON_EN_KILLFOCUS(IDC_TRI_FIELD2, OnField2KillFocus)
ON_EN_KILLFOCUS(IDC_TRI_FIELD3, OnField3KillFocus)
ON_CBN_SELCHANGE(IDC_TRI_CASE, OnCaseChange)
END_MESSAGE_MAP()

namespace {

constexpr UINT IDS_TITLE = 26183, IDS_SOLVE = 26184, IDS_CANCEL = 26296, IDS_FIRST_CASE = 26186;
constexpr UINT IDS_NO_TRIANGLE = 26240, IDS_TWO_SOLUTIONS = 26212, IDS_SECOND = 26226, IDS_AREA = 26225;
// Both label tables are indexed by part number, so their order must stay that of SideA to AngC.
constexpr UINT kReportLabel[6] = {26213, 26215, 26217, 26219, 26221, 26223};
constexpr UINT kFieldLabel[6] = {26197, 26198, 26199, 26200, 26202, 26207};
constexpr int kMenuToolClosed = 2589;

// What the three fields hold in each case.
constexpr int kCaseParts[5][3] = {
    {CTriangleDlg::SideA, CTriangleDlg::SideB, CTriangleDlg::SideC},
    {CTriangleDlg::AngA, CTriangleDlg::SideC, CTriangleDlg::AngB},
    {CTriangleDlg::SideA, CTriangleDlg::AngA, CTriangleDlg::AngB},
    {CTriangleDlg::SideA, CTriangleDlg::AngC, CTriangleDlg::SideB},
    {CTriangleDlg::SideA, CTriangleDlg::SideB, CTriangleDlg::AngA},
};

// Relies on the three sides being numbered before the three angles.
bool IsSide(int part) { return part <= CTriangleDlg::SideC; }
// The comparison is exact, which works because the marker is stored as it is and not computed. The
// marker cannot be NaN, since NaN differs from itself and would count as set.
bool IsSet(double v) { return v != CTriangleDlg::kUnset; }

// Heron's formula on the three sides.
double Heron(double a, double b, double c)
{
    // Half the perimeter. Sides 3, 4 and 5 give s = 6 and the root of 1 * 2 * 3 * 6 = 36, an area
    // of 6.
    const double s = (c + b + a) * 0.5;
    return std::sqrt((s - c) * (s - b) * (s - a) * s);
}

// A triangle exists only when every part is a positive number: angles that
// add up to pi can still hold a negative one (two angles of 100 degrees).
// An angle within the closing tolerance of 0 (about 0.1 second of arc) is
// a rounding remainder, not a corner.
bool AllPositive(const std::array<double, 6>& parts)
{
    for (size_t i = 0; i < parts.size(); ++i) {
        const double floor = i >= CTriangleDlg::AngA ? 4.85e-07 : 0.0;
        // Written as a negated comparison so that NaN fails too; isfinite then stops an infinite
        // side, as from a division by a zero sine.
        if (!(parts[i] > floor) || !std::isfinite(parts[i]))
            return false;
    }
    return true;
}

}  // namespace

CTriangleDlg::CTriangleDlg(CWnd* parent) : CXGDialog(IDD_TRIANGLE, parent)
{
    // With every part unset the fields start empty and Solve returns 0 until three parts are
    // entered.
    m_parts.fill(kUnset);
    m_second.fill(kUnset);
}

CTriangleDlg::~CTriangleDlg() = default;

// Law of cosines: the angle between x and y, opposite z. Sides 3, 4 and 5 give acos(0), 90
// degrees. Sides that cannot close, such as 1, 1 and 3, give acos(-3.5), which is NaN and is
// turned down later by CheckAngles.
double CTriangleDlg::AngleFromSides(double x, double y, double z)
{
    return std::acos((x * x + y * y - z * z) / (2.0 * x * y));
}

// Law of cosines for the side opposite gamma, the angle enclosed by x and y. With 3, 4 and a right
// angle the result is 5.
double CTriangleDlg::SideFromSAS(double x, double y, double gamma)
{
    return std::sqrt(x * x + y * y - 2.0 * x * y * std::cos(gamma));
}

// Law of sines: s lies opposite alpha and the result opposite beta. With alpha 30 degrees, s 5 and
// beta 90 degrees it gives 10.
double CTriangleDlg::SideBySines(double alpha, double s, double beta) { return s * std::sin(beta) / std::sin(alpha); }

// The angle opposite t. asin yields at most 90 degrees, so an obtuse answer has to be formed by
// the caller as the supplement. If t * sin(alpha) exceeds s, the side is too short to reach and
// the result is NaN.
double CTriangleDlg::AngleBySines(double alpha, double s, double t) { return std::asin(t * std::sin(alpha) / s); }

bool CTriangleDlg::CheckAngles(double alpha, double beta, double gamma)
{
    if (std::isnan(alpha) || std::isnan(beta) || std::isnan(gamma))
        return false;
    // The tolerance is about 0.1 second of arc. Where the third angle was derived as the remainder
    // to pi, the sum fits by construction, even with a negative angle, so Solve needs AllPositive
    // as well.
    return std::fabs(kPi - ((alpha + beta) + gamma)) <= 4.85e-07;
}

// Fields count from 1. SetupCase and OnPaint use the result as an index without testing for -1, so
// m_nCase must stay within 0 to 4.
int CTriangleDlg::FieldPart(int kase, int field)
{
    if (kase < 0 || kase > 4 || field < 1 || field > 3)
        return -1;
    return kCaseParts[kase][field - 1];
}

// Returns 1 when the known parts form a triangle and 0 otherwise. The missing parts are written
// through references straight into m_parts, where BuildReport finds them.
int CTriangleDlg::Solve()
{
    // Cleared before any early return, so a second solution from an earlier run cannot linger.
    m_bSecond = 0;
    if (m_nCase < 0 || m_nCase > 4)
        return 0;
    for (int part : kCaseParts[m_nCase])
        if (!IsSet(GetPart(part)))
            return 0;
    double& a = m_parts[SideA];
    double& b = m_parts[SideB];
    double& c = m_parts[SideC];
    double& A = m_parts[AngA];
    double& B = m_parts[AngB];
    double& C = m_parts[AngC];
    switch (m_nCase) {
    case SSS:
        A = AngleFromSides(b, c, a);
        B = AngleFromSides(a, c, b);
        C = AngleFromSides(a, b, c);
        break;
    case ASA:
        // The third angle comes first because both sides are scaled by its sine. A = 50 and B = 60
        // degrees leave C = 70.
        C = (kPi - A) - B;
        a = SideBySines(C, c, A);
        b = SideBySines(C, c, B);
        break;
    case AAS:
        C = (kPi - A) - B;
        b = SideBySines(A, a, B);
        c = SideBySines(A, a, C);
        break;
    case SAS:
        c = SideFromSAS(a, b, C);
        // The angles are taken from the sides, not by sines, because acos also returns obtuse
        // angles. Side c must therefore be computed first.
        A = AngleFromSides(b, c, a);
        B = AngleFromSides(a, c, b);
        break;
    case SSA: {
        // Two triangles can fit here. With A = 30 degrees, a = 5 and b = 8, sin B is 0.8, so B is
        // 53.13 and C 96.87 degrees with c = 9.93; the supplement B2 = 126.87 leaves C2 = 23.13
        // and c = 3.93. With a = 10 instead, B2 is 156.42 and C2 is -6.42, so the second is
        // dropped below.
        B = AngleBySines(A, a, b);
        C = (kPi - A) - B;
        c = SideBySines(A, a, C);
        const double B2 = kPi - B;
        const double C2 = (kPi - A) - B2;
        // The order of the initialisers must match the part numbers: three sides, then three
        // angles.
        m_second = {a, b, SideBySines(A, a, C2), A, B2, C2};
        break;
    }
    default:
        return 0;
    }
    // Tested before the area, so that Heron gets three positive, finite sides.
    if (!CheckAngles(A, B, C) || !AllPositive(m_parts))
        return 0;
    m_dArea = Heron(a, b, c);
    if (m_nCase == SSA) {
        // The second triangle exists only when B's supplement still leaves
        // room for C; at B = 90 degrees it is the first one again.
        m_bSecond = CheckAngles(m_second[AngA], m_second[AngB], m_second[AngC]) && AllPositive(m_second) &&
                            std::fabs(m_second[AngB] - B) > 4.85e-07
                        ? 1
                        : 0;
        m_dArea2 = m_bSecond ? Heron(m_second[SideA], m_second[SideB], m_second[SideC]) : 0.0;
    }
    return 1;
}

// An unset part gives an empty text, which is how SetupCase blanks its field.
CString CTriangleDlg::PartText(int part, double value) const
{
    CString out;
    if (!IsSet(value))
        return out;
    if (CSurveyUtility* u = Utility()) {
        if (IsSide(part))
            u->FormatDistance(out, value, CSurveyUtility::DistanceOptions{});
        else
            u->FormatAngle(out, value, 0, UNIT_RADIAN, 0, -1);
    }
    return out;
}

// Meaningful after Solve has returned 1, which sets the areas and m_bSecond. The same block is
// written once, or twice under their own headings when there are two solutions.
CString CTriangleDlg::BuildReport() const
{
    auto block = [this](const std::array<double, 6>& parts, double area) {
        CString text;
        for (int part = SideA; part <= AngC; ++part) {
            text += LoadText(kReportLabel[part]) + PartText(part, parts[static_cast<size_t>(part)]);
            text += (part == SideC || part == AngC) ? L"\r\n\r\n" : L"\r\n";
        }
        CString areaText;
        if (CSurveyUtility* u = Utility())
            u->FormatArea(areaText, area, u->GetDistUnitCode(), u->GetAreaUnit());
        return text + LoadText(IDS_AREA) + areaText;
    };
    CString report;
    if (m_bSecond)
        report += LoadText(IDS_TWO_SOLUTIONS);
    report += block(m_parts, m_dArea);
    if (m_bSecond)
        report += LoadText(IDS_SECOND) + block(m_second, m_dArea2);
    return report;
}

BOOL CTriangleDlg::OnInitDialog()
{
    SetTitle(LoadText(IDS_TITLE));
    SetButtonLayout(1);
    SetOkButton(LoadText(IDS_SOLVE), -1, -1);
    SetCancelButton(LoadText(IDS_CANCEL));
    SetHelpFile(L"Triangle.htm");
    CXGDialog::OnInitDialog();
    const int ids[3] = {IDC_TRI_FIELD1, IDC_TRI_FIELD2, IDC_TRI_FIELD3};
    for (int i = 0; i < 3; ++i) {
        CEditEx& edit = m_fields[static_cast<size_t>(i)];
        // A wrapper that already has a window must not be subclassed again, hence the handle test.
        if (!edit.m_hWnd && GetDlgItem(ids[i]))
            edit.SubclassDlgItem(ids[i], this);
        if (edit.m_hWnd)
            edit.Init(256, this);
    }
    if (!m_caseList.m_hWnd && GetDlgItem(IDC_TRI_CASE))
        m_caseList.SubclassDlgItem(IDC_TRI_CASE, this);
    if (m_caseList.m_hWnd) {
        m_caseList.ResetContent();
        // The item data is the case number that OnCaseChange reads back, so the five name strings
        // must be consecutive and in the order of kCaseParts.
        for (UINT k = 0; k < 5; ++k)
            m_caseList.AddItem(LoadText(IDS_FIRST_CASE + k), k);
        m_caseList.SetCurSel(0);
    }
    // Set by hand, because selecting an entry from code sends no selection-change message.
    m_nCase = 0;
    SetupCase();
    return TRUE;
}

void CTriangleDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    const int fields[3] = {IDC_TRI_FIELD1, IDC_TRI_FIELD2, IDC_TRI_FIELD3};
    const int labels[3] = {IDC_TRI_LABEL1, IDC_TRI_LABEL2, IDC_TRI_LABEL3};
    for (size_t i = 0; i < 3; ++i) {
        // DDX throws when the control is missing, so fields and labels absent from the template
        // are skipped.
        if (GetDlgItem(fields[i]))
            kv::entry::DDX_Entry(pDX, fields[i], m_strField[i]);
        if (GetDlgItem(labels[i]))
            DDX_Text(pDX, labels[i], m_strLabel[i]);
    }
}

// Shows the stored parts in the fields of the current case. It overwrites whatever text is there,
// so entries must be committed first. As parts outlive a change of case, angles solved from three
// sides appear as ready input when a case with angles is chosen.
void CTriangleDlg::SetupCase()
{
    for (int field = 1; field <= 3; ++field) {
        const int part = FieldPart(m_nCase, field);
        const auto i = static_cast<size_t>(field - 1);
        m_strLabel[i] = LoadText(kFieldLabel[part]);
        m_strField[i] = PartText(part, GetPart(part));
        m_fields[i].SetMode(IsSide(part) ? 260 : 256);
    }
    if (m_hWnd)
        UpdateData(FALSE);
}

// Returns false when the entry was refused, in which case the stored part is unchanged. Otherwise
// the part is stored and the fields are rewritten in formatted form.
bool CTriangleDlg::CommitField(int field)
{
    if (!m_hWnd)
        return true;
    UpdateData(TRUE);
    const int part = FieldPart(m_nCase, field);
    const auto i = static_cast<size_t>(field - 1);
    CEditEx& edit = m_fields[i];
    double value = 0.0;
    if (edit.m_hWnd && edit.HasValue()) {
        // The pick tool's value keeps its full precision.
        value = edit.GetValue();
        // The handed-over angle is in degrees while parts are kept in radians: 90 becomes 1.5708.
        if (!IsSide(part))
            value *= kPi / 180.0;
    } else if (!m_strField[i].IsEmpty()) {
        if (CSurveyUtility* u = Utility()) {
            CString error;
            value = IsSide(part) ? u->EvalDistanceInput(m_strField[i], 0, 0, 0, &error, 1, 1)
                                 : u->EvalDirectionInput(m_strField[i], 0, UNIT_RADIAN, 0, &error, 1, 1, 1);
            // What does not read stays in its field, refused, and the part
            // keeps the value it had: nothing is solved from it.
            if (!error.IsEmpty()) {
                kv::entry::Refuse(&edit, GetTitle(), error);
                return false;
            }
        }
    }
    // A side of nothing or less, or an angle no triangle has, is refused in
    // its field as what does not read is, not emptied.
    const bool typed = (edit.m_hWnd && edit.HasValue()) || !m_strField[i].IsEmpty();
    if (typed && IsSide(part) && !(value > 0.0)) {
        kv::entry::Refuse(&edit, GetTitle(), kv::entry::NotAboveZeroText(m_strField[i]));
        return false;
    }
    if (typed && !IsSide(part) && !(value > 0.0 && value < kPi)) {
        CString low, high;
        if (CSurveyUtility* u = Utility()) {
            u->FormatAngle(low, 0.0, 0, 0, 0, -1);
            u->FormatAngle(high, 180.0, 0, 0, 0, -1);
        } else {
            low = L"0";
            high = L"180";
        }
        kv::entry::RefuseOutOfRange(&edit, GetTitle(), low, high);
        return false;
    }
    if (IsSide(part))
        SetPart(part, value > 0.0 ? value : kUnset);
    else
        SetPart(part, value > 0.0 && value < kPi ? value : kUnset);
    SetupCase();
    return true;
}

void CTriangleDlg::OnField1KillFocus() { CommitField(1); }
void CTriangleDlg::OnField2KillFocus() { CommitField(2); }
void CTriangleDlg::OnField3KillFocus() { CommitField(3); }

void CTriangleDlg::OnCaseChange()
{
    if (!m_caseList.m_hWnd)
        return;
    const int data = m_caseList.GetSelData();
    if (data < 0 || data > 4)
        return;
    m_nCase = data;
    SetupCase();
    // The known parts differ from case to case, so the sketch needs repainting in its new colours.
    Invalidate();
}

// The base handler is not called, so the dialog stays open for another triangle.
void CTriangleDlg::OnOK()
{
    // The part still being typed (Enter in its field) is read as leaving the
    // field reads it; one refused and still there solves nothing.
    const int fields[3] = {IDC_TRI_FIELD1, IDC_TRI_FIELD2, IDC_TRI_FIELD3};
    // The callback turns the control id into the field number that CommitField expects.
    if (!kv::entry::ReadPendingEntries(this, std::span<const int>(fields), [this, &fields](int id) {
            const int field = id == fields[0] ? 1 : id == fields[1] ? 2 : 3;
            return CommitField(field) && !kv::entry::HoldsRefusedEntry(GetDlgItem(id));
        }))
        return;
    if (Solve() != 1) {
        CPrompt prompt(GetAppTitle(), 4);
        prompt.ShowNotice(LoadText(IDS_NO_TRIANGLE));
        return;
    }
    SetupCase();
    CTextDlg viewer(this);
    viewer.ShowText(GetAppTitle(), BuildReport(), 0);
}

void CTriangleDlg::OnCancel()
{
    HideModeless();
    // The command is posted, not sent, so the main frame handles it after this handler has
    // returned.
    if (CKVBaseApp* app = KVGetApp())
        if (CKVBaseMainFrame* frame = app->GetMainFrame())
            frame->PostMessage(WM_COMMAND, kMenuToolClosed, 0);
}

// Angles run anticlockwise from the right. The sine is subtracted because y grows downwards on the
// screen: 90 degrees lies above the centre, 270 below it.
CPoint CTriangleDlg::PolarPoint(CPoint centre, int radius, double degrees)
{
    const double t = degrees * kPi / 180.0;
    return CPoint(centre.x + static_cast<int>(radius * std::cos(t)), centre.y - static_cast<int>(radius * std::sin(t)));
}

void CTriangleDlg::DrawLabel(CDC& dc, const CString& text, CPoint at, int align)
{
    // The rectangle is one pixel wide and serves as an anchor; DT_NOCLIP lets the text run past
    // it. Without bit 8 the text hangs below the point, and with neither bit 1 nor 2 it is centred
    // on it.
    CRect r(at.x, at.y, at.x + 1, at.y + 1);
    UINT format = DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX;
    format |= (align & 1) ? DT_LEFT : (align & 2) ? DT_RIGHT : DT_CENTER;
    if (align & 8) {
        // Standing above the point: the text's height is measured first.
        CRect m(0, 0, 0, 0);
        CString copy = text;
        dc.DrawText(copy, &m, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        r.top = at.y - m.Height();
        r.bottom = at.y;
    }
    CString copy = text;
    dc.DrawText(copy, &r, format);
}

void CTriangleDlg::DrawArc(CDC& dc, CPoint centre, double fromDegrees, double sweepDegrees)
{
    constexpr int kRadius = 15;
    dc.MoveTo(PolarPoint(centre, kRadius, fromDegrees));
    // Chords of 5 degrees, with the last one ending exactly at the sweep: 12 degrees gives points
    // at 0, 5, 10 and 12.
    for (double d = 5.0; d < sweepDegrees; d += 5.0)
        dc.LineTo(PolarPoint(centre, kRadius, fromDegrees + d));
    dc.LineTo(PolarPoint(centre, kRadius, fromDegrees + sweepDegrees));
}

void CTriangleDlg::OnPaint()
{
    if (m_bLayoutDirty && m_hWnd) {
        CRect r;
        GetClientRect(&r);
        LayoutFrame(r);
        m_bLayoutDirty = 0;
    }
    CPaintDC dc(this);
    const bool landscape = IsLandscape();
    const CPoint A = landscape ? CPoint(ScaleX(180), ScaleY(180)) : CPoint(ScaleX(60), ScaleY(215));
    const CPoint C = landscape ? CPoint(ScaleX(300), ScaleY(180)) : CPoint(ScaleX(160), ScaleY(215));
    // B stands over the middle of the base, so the angles at A and C are equal and one value o
    // serves both. Unscaled, the height and half base are 90 and 60, or 75 and 50 upright, so o is
    // about 56.3 degrees either way.
    const CPoint B(A.x + (C.x - A.x) / 2, landscape ? ScaleY(90) : ScaleY(140));
    const float o = static_cast<float>(std::atan(static_cast<double>(A.y - B.y) / ((C.x - A.x) * 0.5)) *
                                       57.295779513082195);
    bool given[6] = {};
    for (int field = 1; field <= 3; ++field)
        given[FieldPart(m_nCase, field)] = true;

    CPen red(PS_SOLID, 2, RGB(255, 0, 0));
    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* old = dc.SelectObject(&black);
    HGDIOBJ oldFont = nullptr;
    // A new device context starts with the system font, so the dialog's own is selected for the
    // labels.
    if (auto font = reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT, 0, 0)))
        oldFont = dc.SelectObject(font);
    dc.SetBkMode(TRANSPARENT);
    auto use = [&](int part) {
        dc.SelectObject(given[part] ? &red : &black);
        dc.SetTextColor(given[part] ? RGB(255, 0, 0) : RGB(0, 0, 0));
    };
    constexpr int kLeft = 1, kRight = 2, kTop = 4, kBottom = 8;
    use(AngA);
    DrawLabel(dc, LoadText(26191), PolarPoint(A, ScaleX(17), 0.3 * o), kLeft | kBottom);
    DrawArc(dc, A, 0.0, o);
    use(AngB);
    DrawLabel(dc, LoadText(26192), PolarPoint(B, ScaleX(17), 270.0), kTop);
    // From B, the direction to A is 180 + o and to C is 360 - o, which leaves a sweep of about
    // 67.4 degrees for o = 56.3.
    DrawArc(dc, B, 180.0 + o, 2.0 * (90.0 - o));
    use(AngC);
    DrawLabel(dc, LoadText(26193), PolarPoint(C, ScaleX(17), 180.0 - 0.3 * o), kRight | kBottom);
    DrawArc(dc, C, 180.0 - o, o);
    // Side a lies opposite corner A, so it runs from B to C; the other two follow the same rule.
    use(SideA);
    DrawLabel(dc, LoadText(26194), CPoint((B.x + C.x) / 2, (B.y + C.y) / 2), kLeft | kBottom);
    dc.MoveTo(B);
    dc.LineTo(C);
    use(SideB);
    DrawLabel(dc, LoadText(26195), CPoint((A.x + C.x) / 2, C.y), kTop);
    dc.MoveTo(C);
    dc.LineTo(A);
    use(SideC);
    DrawLabel(dc, LoadText(26196), CPoint((A.x + B.x) / 2, (A.y + B.y) / 2), kRight | kBottom);
    dc.MoveTo(A);
    dc.LineTo(B);
    // The pens are destroyed before dc, and a pen must not be deleted while selected, so the old
    // one goes back first.
    dc.SelectObject(old);
    if (oldFont)
        dc.SelectObject(oldFont);
}
