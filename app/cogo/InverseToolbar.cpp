/*
 * Turns point names, typed or picked on the map, into a chain of straight and arc legs and reports
 * directions, distances, turned angles and areas along it. A finished entry reaches FieldLeft,
 * which resolves the name and calls Advance; Advance adds a leg once its points are known and
 * moves on to the next entry. Recompute then walks the chain from its start, because the previous
 * direction, the running total and the area accumulator carry over from leg to leg. DrawSketch
 * redraws the chain on the map. Most window access is guarded, so the chain can also be driven
 * without a window.
 */
#include "app/cogo/InverseToolbar.h"

#include <algorithm>
#include <cmath>

#include "app/cogo/CogoCommon.h"
#include "app/core/EntryRefusal.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/figures/Figures.h"
#include "app/mainframe/ComboEx.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/PickBars.h"
#include "app/mainframe/StaticEx.h"
#include "app/mainframe/TextDlg.h"
#include "app/mapview/NDCModel.h"
#include "compute/cogo_angles.h"
#include "compute/cogo_arc.h"
#include "compute/cogo_area.h"
#include "compute/tsc3ptc.h"
#include "framework/DDX.h"
#include "model/CgPoint.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"
#include "ui/CKVBaseApp.h"

IMPLEMENT_DYNAMIC(CInverseToolbar, CXGToolbar)

using namespace kv::cogo;

BEGIN_MESSAGE_MAP(CInverseToolbar, CXGToolbar)
ON_WM_PAINT()
ON_COMMAND(IDC_IN_CLOSE, OnClose)
ON_COMMAND(IDC_BAR_CLOSE, OnClose)
ON_COMMAND(IDC_IN_REPORT, OnReport)
ON_UPDATE_COMMAND_UI(IDC_IN_REPORT, OnUpdateReport)
ON_UPDATE_COMMAND_UI(IDC_IN_CLOSE, OnUpdateAlways)
ON_CBN_SELCHANGE(IDC_IN_TYPE, OnTypeChange)
ON_CBN_SELCHANGE(IDC_IN_MODE, OnModeChange)
ON_EN_SETFOCUS(IDC_IN_FROM, OnFromFocus)
ON_EN_SETFOCUS(IDC_IN_TO, OnToFocus)
ON_EN_SETFOCUS(IDC_IN_THIRD, OnThirdFocus)
ON_EN_KILLFOCUS(IDC_IN_FROM, OnFromLeft)
ON_EN_KILLFOCUS(IDC_IN_TO, OnToLeft)
ON_EN_KILLFOCUS(IDC_IN_THIRD, OnThirdLeft)
END_MESSAGE_MAP()

namespace {

constexpr const wchar_t* kSketch = L"inversetoolbar";
constexpr UINT IDS_CLOSE_TIP = 22458, IDS_TITLE = 22515, IDS_HISTORY = 22477;
constexpr UINT IDS_HEAD_GROUND = 22516, IDS_HEAD_GRID = 22517;
constexpr UINT IDS_NO_CIRCLE = 26242;
// Prompts for pick targets 0 and 1; the prompt for the third point depends on the leg type and is
// chosen in ArmPick.
constexpr UINT kHud[] = {22459, 22519};

struct Item {
    UINT text;
    int data;
};
// The data values are the Type constants and go unchanged to SetElementType; the start type is not
// offered.
constexpr Item kTypes[] = {{22454, 1}, {22457, 2}, {22460, 3}, {22518, 4}};
constexpr Item kModes[] = {{22456, 1}, {22455, 0}};

// Without a utility object the factor is 1.0, so the second pass of a report repeats the distances
// of the first.
double JobScale()
{
    CSurveyUtility* u = Utility();
    return u ? u->GetScaleFactor(0) : 1.0;
}

double T(double azimuth)
{
    CSurveyUtility* u = Utility();
    return u ? u->ToDisplayDirection(azimuth) : azimuth;
}

// A null point gives a Pnt that has only been through InitPnt, so callers need no null check of
// their own.
Pnt PntOf(CgPoint* p)
{
    Pnt out;
    out.InitPnt();
    if (p)
        p->getPnt(&out);
    return out;
}

}  // namespace

CInverseToolbar::CInverseToolbar() : Object(nullptr) {}

CInverseToolbar::~CInverseToolbar() = default;

// Resets the bar for a new use. Entries, chain, results and leg type are cleared, while the
// continuous or radial mode is kept from the last use.
void CInverseToolbar::Start(CgPoint* from)
{
    // The controls are attached once per bar, at the first Start that finds a window; the combo
    // boxes below are refilled on each Start.
    if (m_hWnd && !m_bControlsMade) {
        m_bControlsMade = 1;
        m_controls.AttachAll<CBtn>(this, {IDC_IN_REPORT, IDC_IN_CLOSE});
        m_controls.AttachAll<CEditEx>(this, {IDC_IN_FROM, IDC_IN_TO, IDC_IN_THIRD});
        m_controls.AttachAll<CComboEx>(this, {IDC_IN_TYPE, IDC_IN_MODE});
        m_controls.Attach<CStaticEx>(this, IDC_IN_SUMMARY);
        if (auto* report = dynamic_cast<CBtn*>(GetDlgItem(IDC_IN_REPORT)))
            report->Initialize(this, IDC_IN_REPORT, 2888, CString(), 0, 16, 1);
        if (auto* close = dynamic_cast<CBtn*>(GetDlgItem(IDC_IN_CLOSE)))
            close->Initialize(this, IDC_IN_CLOSE, 595, LoadText(IDS_CLOSE_TIP), 0, 32, 1);
    }
    SetEscapeCmd(IDC_IN_CLOSE);
    if (m_hWnd) {
        if (auto* mode = dynamic_cast<CComboEx*>(GetDlgItem(IDC_IN_MODE))) {
            mode->ResetContent();
            for (const Item& i : kModes)
                mode->AddItem(LoadText(i.text), static_cast<UINT>(i.data));
            mode->SelectNearestData(m_nMode, 1);
        }
        if (auto* type = dynamic_cast<CComboEx*>(GetDlgItem(IDC_IN_TYPE))) {
            type->ResetContent();
            for (const Item& i : kTypes)
                type->AddItem(LoadText(i.text), static_cast<UINT>(i.data));
            type->SelectNearestData(TypeLine, 1);
        }
        for (int id : {IDC_IN_FROM, IDC_IN_TO, IDC_IN_THIRD})
            if (auto* e = dynamic_cast<CEditEx*>(GetDlgItem(id)))
                e->Init(272, this);
        if (auto* summary = dynamic_cast<CStaticEx*>(GetDlgItem(IDC_IN_SUMMARY)))
            summary->SetBold(1);
    }
    m_nType = TypeLine;
    if (NDCModel* model = Model())
        model->DeleteSketch(L"*");
    RemoveElements(0);
    m_strFrom.Empty();
    m_strTo.Empty();
    m_strThird.Empty();
    m_from = m_to = m_third = nullptr;
    m_strDirection.Empty();
    m_strDistance.Empty();
    if (from) {
        m_from = from;
        m_strFrom = from->getName();
    }
    // The title stands as the summary until the first leg is computed, since Recompute does not
    // replace it with an empty text.
    m_strSummary = LoadText(IDS_TITLE);
    m_strReport.Empty();
    // This has to come before Advance and the focus change below: ArmPick and the handlers for
    // leaving a field return at once while the bar is not initialized.
    SetInitialized(1);
    m_bLayoutDue = 1;
    PushTexts();
    if (m_hWnd)
        Invalidate(FALSE);
    // With a start point Advance opens the chain and asks for the next point; without one the
    // surveyor begins in the from field.
    if (from)
        Advance();
    else if (m_hWnd)
        GiveFocus(GetDlgItem(IDC_IN_FROM));
}

// Only texts are exchanged here. The type and mode combo boxes are read by their own change
// handlers.
void CInverseToolbar::DoDataExchange(CDataExchange* pDX)
{
    CXGToolbar::DoDataExchange(pDX);
    const struct {
        int id;
        CString* text;
    } fields[] = {{IDC_IN_FROM, &m_strFrom},
                  {IDC_IN_TO, &m_strTo},
                  {IDC_IN_THIRD, &m_strThird},
                  {IDC_IN_SUMMARY, &m_strSummary}};
    for (const auto& f : fields)
        if (GetDlgItem(f.id))
            DDX_Text(pDX, f.id, *f.text);
}

// Writes all the texts to the controls at once, so anything typed but not yet read with
// UpdateData(TRUE) is overwritten. The members must be current before the call.
void CInverseToolbar::PushTexts()
{
    if (m_hWnd)
        UpdateData(FALSE);
}

CString CInverseToolbar::GetFieldText(int field) const
{
    return field == 0 ? m_strFrom : field == 1 ? m_strTo : m_strThird;
}

// Returns 1 when the field's text names a point and leaves that point in the matching member; on 0
// the member is null. With message set, an unknown name is reported, but an empty field is not.
int CInverseToolbar::Resolve(int field, int message)
{
    CString& text = field == 0 ? m_strFrom : field == 1 ? m_strTo : m_strThird;
    CgPoint*& point = field == 0 ? m_from : field == 1 ? m_to : m_third;
    // The point found earlier is reused while its name still equals the text. With point 12 held,
    // the text 12 needs no search, and changing it to 13 does.
    if (point && point->getName() == text && !text.IsEmpty())
        return 1;
    point = FindPoint(text);
    if (point)
        return 1;
    if (message && !text.IsEmpty()) {
        static constexpr int ids[] = {IDC_IN_FROM, IDC_IN_TO, IDC_IN_THIRD};
        kv::entry::RefuseMissingPoint(m_hWnd ? GetDlgItem(ids[field]) : nullptr, text);
    }
    return 0;
}

// Empties the chain, or keeps its start element alone when keepStart is set. The leg reports are
// cut to the same length, so a leg added afterwards counts as new and is written to the history
// again.
void CInverseToolbar::RemoveElements(int keepStart)
{
    const size_t keep = keepStart && !m_chain.empty() ? 1 : 0;
    m_chain.resize(keep);
    m_legReports.resize(keep);
}

void CInverseToolbar::AddElement(int type, CgPoint* point, CgPoint* third)
{
    auto e = std::make_unique<InverseSelect>();
    e->type = type;
    e->point = point;
    // A straight leg or a start never carries a third point, even if one is still held from the
    // entry fields.
    e->third = type >= TypeArcRight ? third : nullptr;
    m_chain.push_back(std::move(e));
}

void CInverseToolbar::SetFieldText(int field, const CString& text)
{
    (field == 0 ? m_strFrom : field == 1 ? m_strTo : m_strThird) = text;
    FieldLeft(field);
}

// Runs when an entry is finished by leaving the field, by a map pick or through SetFieldText. An
// unknown name stops here, while an emptied field goes on to Advance, where an empty from field
// clears the chain.
void CInverseToolbar::FieldLeft(int field)
{
    if (!Resolve(field, 1)) {
        (field == 0 ? m_from : field == 1 ? m_to : m_third) = nullptr;
        // A name typed that no point has stays for the surveyor to correct;
        // the chain goes on only from points of the project.
        if (!(field == 0 ? m_strFrom : field == 1 ? m_strTo : m_strThird).IsEmpty()) {
            // The chain itself is unchanged; its figures and sketch are only refreshed from the
            // points as they are now.
            Recompute();
            DrawSketch();
            return;
        }
    }
    Advance();
}

// Applies to the next leg only, since each leg in the chain holds its own type. Values outside the
// straight and arc types are ignored.
void CInverseToolbar::SetElementType(int type)
{
    if (type < TypeLine || type > TypeArcThrough)
        return;
    pickbars::EndMapPick();
    // Set before the focus moves, because the focus handler arms the pick and chooses its prompt
    // by this type.
    m_nType = type;
    if (auto* combo = m_hWnd ? dynamic_cast<CComboEx*>(GetDlgItem(IDC_IN_TYPE)) : nullptr)
        if (combo->GetSelData() != type)
            combo->SelectNearestData(type, 1);
    m_bLayoutDue = 1;
    if (m_hWnd)
        Invalidate(FALSE);
    if (Resolve(0, 0) && m_hWnd)
        if (CWnd* next = GetDlgItem(type == TypeLine ? IDC_IN_TO : IDC_IN_THIRD))
            next->SetFocus();
}

// Any value other than ModeRadial means continuous. The chain starts again from the from field,
// which in continuous mode holds the last leg's end: after 1, 2, 3 a change to radial makes 3 the
// centre of the rays.
void CInverseToolbar::SetMode(int mode)
{
    pickbars::EndMapPick();
    m_nMode = mode == ModeRadial ? ModeRadial : ModeContinuous;
    if (auto* combo = m_hWnd ? dynamic_cast<CComboEx*>(GetDlgItem(IDC_IN_MODE)) : nullptr)
        if (combo->GetSelData() != m_nMode)
            combo->SelectNearestData(m_nMode, 1);
    RemoveElements(0);
    Advance();
    if (Resolve(0, 0) && m_hWnd)
        if (CWnd* to = GetDlgItem(IDC_IN_TO))
            to->SetFocus();
}

// Brings the chain in line with the entry fields. Continuous mode appends each leg and makes its
// end the next start; radial mode keeps the start and holds one leg at a time. Whatever happens,
// the figures and the sketch are renewed at the end.
void CInverseToolbar::Advance()
{
    bool changed = false;
    const bool arc = m_nType >= TypeArcRight;
    auto clearToAndThird = [&] {
        m_strTo.Empty();
        m_strThird.Empty();
        m_to = m_third = nullptr;
        // The controls must show the cleared texts before the focus moves, because leaving a field
        // reads them back and would otherwise bring the old names in again.
        PushTexts();
    };
    bool focusStep = true;
    if (!Resolve(0, 0)) {
        RemoveElements(0);
        focusStep = false;
    } else if (m_nMode == ModeContinuous) {
        // The chain must end at the from point. With the chain 1, 2, 3 the from field shows 3;
        // entering 7 there drops the chain and starts a new one at 7.
        if (m_chain.empty() || m_chain.back()->point != m_from) {
            RemoveElements(0);
            AddElement(TypeStart, m_from, nullptr);
            changed = true;
        }
        if (Resolve(1, 0)) {
            // An arc leg waits until both its end and its third point are known; a straight leg
            // needs only the end.
            if (!arc || Resolve(2, 0)) {
                AddElement(m_nType, m_to, m_third);
                // The leg's end becomes the next start: from 1 and to 2 give the leg 1 to 2, then
                // from shows 2 and to is empty. This precedes the clearing, which empties m_to and
                // sends the texts to the controls.
                m_strFrom = m_strTo;
                m_from = m_to;
                clearToAndThird();
                changed = true;
            }
        } else if (Resolve(2, 0)) {
            // No leg is added yet; a known third point counts as a change only so that the step
            // below moves on to the to point.
            changed = true;
        }
    } else {
        // In radial mode the from point is compared with the chain's first element, as the from
        // field does not move along with the legs.
        if (m_chain.empty() || m_chain.front()->point != m_from) {
            RemoveElements(0);
            AddElement(TypeStart, m_from, nullptr);
            changed = true;
        }
        if (Resolve(1, 0)) {
            if (!arc || Resolve(2, 0)) {
                // The previous ray is replaced, so the chain never holds more than the start and
                // one leg in this mode.
                RemoveElements(1);
                AddElement(m_nType, m_to, m_third);
                clearToAndThird();
                changed = true;
            }
        } else if (FindPoint(m_strThird)) {
            // Entering the third point begins a new ray, so the old one is dropped before its end
            // point is known.
            RemoveElements(1);
            changed = true;
        }
    }
    if (focusStep && changed && m_hWnd) {
        if (m_nType == TypeLine) {
            if (CWnd* to = GetDlgItem(IDC_IN_TO))
                to->SetFocus();
            ArmPick(1, false);
        } else if (Resolve(2, 0)) {
            // With the third point known, only the map pick goes on to the to point; the keyboard
            // focus stays where it is.
            ArmPick(1, false);
        } else {
            if (CWnd* third = GetDlgItem(IDC_IN_THIRD))
                third->SetFocus();
            ArmPick(2, false);
        }
    }
    Recompute();
    DrawSketch();
}

// Computes every leg again from the start, as each depends on the totals left by the one before.
// Afterwards the summary and m_strReport are those of the last leg.
void CInverseToolbar::Recompute()
{
    // The reverse of 180 is 0, so the first leg's turned angle is measured from direction 0.
    m_dPrevDirection = 180.0;
    m_dTotal = 0.0;
    CString summary;
    m_legReports.resize(m_chain.size());
    for (size_t i = 0; i < m_chain.size(); ++i) {
        const InverseSelect& e = *m_chain[i];
        if (i == 0) {
            const Pnt start = PntOf(e.point);
            // The area accumulator is shared state outside this class. It must be started at the
            // first point before a leg is added, and the legs must follow in chain order.
            cogoArea_init(&start);
            continue;
        }
        const Pnt from = PntOf(m_chain[i - 1]->point);
        const Pnt to = PntOf(e.point);
        summary = e.type == TypeLine ? LineInverse(from, to) : CurveInverse(from, to, PntOf(e.third), e.type);
        ReportStep(m_strReport, i);
    }
    // A chain with only its start yields no summary, so the text of the last computed leg stays on
    // display.
    if (!summary.IsEmpty() && summary != m_strSummary) {
        m_strSummary = summary;
        PushTexts();
    }
}

// The whole report text is compared. Since it contains the running total and the turned angle, a
// moved point can also bring later legs into the history, not just the legs that touch it.
void CInverseToolbar::ReportStep(const CString& report, size_t leg)
{
    if (leg >= m_legReports.size())
        m_legReports.resize(leg + 1);
    if (report == m_legReports[leg])
        return;
    m_legReports[leg] = report;
    AppendHistory(LoadText(IDS_HISTORY) + report);
}

// Must run once per leg, in chain order: it adds to the running total and the area and leaves its
// direction for the next leg. The report has two passes, first with scale 1, then with the job's
// scale factor; the summary and the results for a waiting field come from the first.
CString CInverseToolbar::LineInverse(const Pnt& from, const Pnt& to)
{
    CString report, summary;
    const double plan = dist(&from, &to, 1);
    const double D = T(azm(&from, &to));
    // The angle is turned from the previous leg seen backwards. Going straight on gives 180:
    // previous direction 90, reversed 270, new direction 90.
    const double A = normang(difazm(rvrs_azm(&m_dPrevDirection), D));
    const bool levels = defined(from.elevation) && defined(to.elevation);
    const double dZ = levels ? to.elevation - from.elevation : UNSET_VALUE;
    const double scales[] = {1.0, JobScale()};
    for (int pass = 0; pass < 2; ++pass) {
        const double s = scales[pass];
        const double HD = plan * s;
        if (pass == 0) {
            // The total is kept unscaled and grows in the first pass only; each pass scales it
            // when printing. A total of 1000 with factor 0.9996 prints as 1000 and then 999.6.
            m_dTotal += plan;
            m_strDistance = Distance(HD);
            m_strDirection = Direction(D);
            m_dDirection = D;
            m_dDistance = HD;
            summary = Format(22474, from.GetIdTxt(), to.GetIdTxt(), m_strDistance, m_strDirection);
        }
        report += Format(pass == 0 ? IDS_HEAD_GROUND : IDS_HEAD_GRID, from.GetIdTxt(), to.GetIdTxt());
        report += Format(22465, Direction(D));
        report += Format(22466, Distance(HD));
        if (levels) {
            // The slope distance and grade use this pass's horizontal distance: HD 4 and dZ 3 give
            // a slope distance of 5 and a grade of 75 percent. A falling leg has a negative dZ and
            // grade.
            report += Format(22467, Distance(std::sqrt(dZ * dZ + HD * HD)));
            report += Format(22468, Distance(dZ));
            // A vertical leg has no grade.
            if (HD > 0.0)
                report += Format(22469, dZ / HD * 100.0);
        }
        report += Format(22470, Distance(to.northing - from.northing));
        report += Format(22464, Distance(to.easting - from.easting));
        if (levels)
            report += Format(22471, Distance(dZ));
        report += Format(22473, Angle(A));
        report += Format(22475, Distance(m_dTotal * s));
        // The pass test comes first so that the leg enters the accumulator only once.
        if (pass == 0 && cogoArea_addLine(&to) == 1)
            report += AreaText();
    }
    m_dPrevDirection = D;
    m_strReport = report;
    return summary;
}

// Works like LineInverse on the same running state, but does not touch the direction and distance
// a waiting field takes back. Its direction is that of the chord, so turned angles at either end
// are measured to chords, not tangents.
CString CInverseToolbar::CurveInverse(const Pnt& from, const Pnt& to, const Pnt& third, int type)
{
    CString report, summary;
    Pnt centre = third;
    int side = type == TypeArcLeft ? -1 : 1;
    int isLong = 0;
    bool circle = true;
    if (type == TypeArcThrough) {
        centre.InitPnt();
        // The curve must be calculated first: c3ptc_getCurveInfo below is given no points and
        // reports on the curve just computed.
        circle = tsc3ptc_calc3PntCurve(0, &from, &third, &to, &centre) == 1;
        centre.SetIdTxt(third.GetIdTxt());
        // The arc through the given point: its own turning side and length.
        int dir = 0;
        if (circle && c3ptc_getCurveInfo(nullptr, nullptr, &dir, &isLong) == 1)
            side = dir;
        else
            circle = false;
    } else {
        // A centre that coincides with either end gives no arc.
        circle = dist(&from, &centre, 1) > 0.0 && dist(&to, &centre, 1) > 0.0;
        if (circle)
            isLong = CFigures::CheckArcDirection(&from, &centre, &to, side == 1 ? 0 : 1);
    }
    const double C = T(azm(&from, &to));
    const double turned = normang(difazm(rvrs_azm(&m_dPrevDirection), C));
    const double chord = dist(&from, &to, 1);
    const double radius = dist(&from, &centre, 1);
    const double arcLength = circle ? std::fabs(isLong ? arc_longLen(&from, &centre, &to) : arc_len(&from, &centre, &to))
                                    : 0.0;
    // The central angle of the arc that is used, signed by its turning side.
    double central = UNSET_VALUE;
    if (circle) {
        const double shorter = std::fabs(shrtang(&from, &centre, &to));
        // A left arc whose shorter angle is 90 but which runs the long way gives -1 * (360 - 90) =
        // -270.
        central = side * (isLong ? 360.0 - shorter : shorter);
    }
    const double scales[] = {1.0, JobScale()};
    auto line = [&](UINT label, const CString& value) { report += LoadText(label) + value + L"\r\n"; };
    bool closed = false;
    for (int pass = 0; pass < 2; ++pass) {
        const double s = scales[pass];
        report += Format(pass == 0 ? IDS_HEAD_GROUND : IDS_HEAD_GRID, from.GetIdTxt(), to.GetIdTxt());
        line(22478, from.GetIdTxt());
        // Without a circle both passes still print their heading, the start point and a notice.
        // The running total does not grow, and the summary carries an empty length.
        if (!circle) {
            report += LoadText(IDS_NO_CIRCLE) + L"\r\n";
            if (pass == 0) {
                summary = Format(22492, from.GetIdTxt(), to.GetIdTxt(), CString());
                // The chain goes on from the arc's end as if it were reached.
                cogoArea_addLine(&to);
            }
            continue;
        }
        line(22482, LoadText(side == 1 ? 22480 : 22481));
        line(22484, Direction(C));
        line(22486, Distance(chord * s));
        line(22488, Distance(radius * s));
        line(22490, Distance(arcLength * s));
        if (pass == 0) {
            m_dTotal += arcLength;
            summary = Format(22492, from.GetIdTxt(), to.GetIdTxt(), Distance(arcLength));
        }
        line(22493, Angle(central));
        line(type == TypeArcThrough ? 22497 : 22495, third.GetIdTxt());
        // The arc is added here, in the first pass, but its area lines are held back until after
        // the total. An arc through a point is handed over by that point, the others by centre and
        // long-way flag.
        if (pass == 0)
            closed = (type == TypeArcThrough ? cogoArea_add3ptArc(&third, &to) : cogoArea_addArc(&centre, &to, isLong)) ==
                     1;
        line(22499, to.GetIdTxt());
        line(22501, Angle(turned));
        line(22503, Distance(m_dTotal * s));
        if (pass == 0 && closed)
            report += AreaText();
    }
    // The chord's direction is the next leg's back direction, even when no circle was found.
    m_dPrevDirection = C;
    m_strReport = report;
    return summary;
}

// Reads the accumulator as it stands after the last leg added, so it belongs directly after that
// leg. Without a utility object the text is empty.
CString CInverseToolbar::AreaText()
{
    double area = 0.0, perimeter = 0.0;
    cogoArea_closeArea(&area, &perimeter, nullptr);
    CSurveyUtility* u = Utility();
    if (!u)
        return CString();
    const int a = u->GetDistUnitCode();
    int first = u->GetAreaUnit(), second = u->GetAreaUnit();
    // These unit codes form pairs, and either member of a pair shows the area in both: distance
    // unit 16 gives area units 15 and 16. Any other distance unit shows the configured area unit
    // on both lines.
    if (a == 13 || a == 14) {
        first = 13;
        second = 14;
    } else if (a == 15 || a == 16) {
        first = 15;
        second = 16;
    } else if (a == 17 || a == 18) {
        first = 17;
        second = 18;
    }
    CString one, two, out;
    u->FormatArea(one, area, a, first);
    u->FormatArea(two, area, a, second);
    out.Format(L"%s%s\r\n", LoadText(22506), one);
    out.AppendFormat(L"%s%s\r\n", LoadText(22506), two);
    out.AppendFormat(L"%s%s\r\n", LoadText(22507), Distance(perimeter));
    return out;
}

void CInverseToolbar::DrawSketch()
{
    NDCModel* model = Model();
    if (!model)
        return;
    // The old sketch goes first in any case, so an emptied chain also disappears from the map.
    model->DeleteSketch(kSketch);
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (frame && frame->GetUIMode() == 18 && !m_chain.empty()) {
        const nvgraphics::Key sketch = model->ResetSketch(kSketch);
        // The start marker shares the last leg's colour while there is at most one leg, and the
        // earlier legs' colour from the second leg on.
        model->InsertSketchMarkerCg(sketch, m_chain.front()->point, m_chain.size() < 3 ? 1 : 20, L"(*)", 4, 0, 0);
        for (size_t i = 1; i < m_chain.size(); ++i) {
            const InverseSelect& e = *m_chain[i];
            const bool last = i + 1 == m_chain.size();
            const int colour = last ? 1 : 20;
            CgPoint* from = m_chain[i - 1]->point;
            switch (e.type) {
            case TypeLine: model->InsertStyledLineCg(sketch, from, e.point, colour, 1, 2, last ? 1 : 0); break;
            case TypeArcRight:
            case TypeArcLeft:
                model->InsertStyledArc(sketch, PntOf(from), PntOf(e.point), PntOf(e.third), e.type == TypeArcLeft ? 1 : 0,
                                       colour, 1, 2, last ? 1 : 0);
                break;
            case TypeArcThrough:
                model->InsertStyledCurve(sketch, PntOf(from), PntOf(e.point), PntOf(e.third), colour, 1, 2,
                                         last ? 1 : 0);
                break;
            default: break;
            }
        }
        // The third entry is emptied when a leg is added, so this marks a point entered for an arc
        // still to be completed.
        if (CgPoint* third = FindPoint(m_strThird))
            model->InsertSketchMarkerCg(sketch, third, 3, L"(*)", 4, 0, 0);
    }
    UpdateMap();
}

// An empty text is the sign that there is no result; text and value are then left as the caller
// had them.
int CInverseToolbar::GetFirstResult(CString& text, double& value) const
{
    if (m_strDirection.IsEmpty())
        return 0;
    text = m_strDirection;
    value = m_dDirection;
    return 1;
}

int CInverseToolbar::GetSecondResult(CString& text, double& value) const
{
    if (m_strDistance.IsEmpty())
        return 0;
    text = m_strDistance;
    value = m_dDistance;
    return 1;
}

// The next straight leg computed, also by a recomputation, replaces these values.
void CInverseToolbar::SetResults(const CString& directionText, double direction, const CString& distanceText,
                                  double distance)
{
    m_strDirection = directionText;
    m_dDirection = direction;
    m_strDistance = distanceText;
    m_dDistance = distance;
}

void CInverseToolbar::InputCallback(int code, void* data, LONG, DWORD)
{
    if (code != 2382 || !data)
        return;
    // The sender must pass an Object pointer as data, since a void pointer can only be turned back
    // into the type it came from; the dynamic cast then turns away objects that are not points.
    auto* point = dynamic_cast<CgPoint*>(static_cast<Object*>(data));
    if (!point)
        return;
    const int field = std::clamp(m_nPickTarget, 0, 2);
    (field == 0 ? m_strFrom : field == 1 ? m_strTo : m_strThird) = point->getName();
    // The controls get the picked name before FieldLeft, which may move the focus and so cause the
    // fields to be read back. The pick is ended first too, because Advance arms the next one.
    PushTexts();
    pickbars::EndMapPick();
    FieldLeft(field);
}

void CInverseToolbar::ArmPick(int target, bool moveFocus)
{
    (void)moveFocus;
    if (!GetInitialized())
        return;
    // InputCallback reads this to know which field a picked point belongs to.
    m_nPickTarget = target;
    UINT message = 0;
    if (target < 2)
        message = kHud[target];
    else if (m_nType == TypeArcRight || m_nType == TypeArcLeft)
        message = 22476;
    else if (m_nType == TypeArcThrough)
        message = 22461;
    if (message)
        Hud(LoadText(message));
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->SetPickMode(2, this);
}

void CInverseToolbar::OnFromFocus() { ArmPick(0, false); }
void CInverseToolbar::OnToFocus() { ArmPick(1, false); }
void CInverseToolbar::OnThirdFocus() { ArmPick(2, false); }

// UpdateData reads all the fields, not just the one left, so the other entries are current too
// when Advance looks at them.
void CInverseToolbar::OnFromLeft()
{
    if (!GetInitialized())
        return;
    UpdateData(TRUE);
    FieldLeft(0);
}

void CInverseToolbar::OnToLeft()
{
    if (!GetInitialized())
        return;
    UpdateData(TRUE);
    FieldLeft(1);
}

void CInverseToolbar::OnThirdLeft()
{
    if (!GetInitialized())
        return;
    UpdateData(TRUE);
    FieldLeft(2);
}

void CInverseToolbar::OnTypeChange()
{
    if (auto* combo = dynamic_cast<CComboEx*>(GetDlgItem(IDC_IN_TYPE)))
        SetElementType(combo->GetSelData());
}

void CInverseToolbar::OnModeChange()
{
    if (auto* combo = dynamic_cast<CComboEx*>(GetDlgItem(IDC_IN_MODE)))
        SetMode(combo->GetSelData());
}

// Shows the report of the last computed leg only; the earlier legs are in the history.
void CInverseToolbar::OnReport()
{
    if (m_strReport.IsEmpty())
        return;
    CTextDlg dlg(this);
    dlg.ShowText(LoadText(IDS_TITLE), m_strReport, 0, CString());
}

void CInverseToolbar::OnUpdateReport(CCmdUI* pCmdUI) { pCmdUI->Enable(!m_strReport.IsEmpty()); }
void CInverseToolbar::OnUpdateAlways(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void CInverseToolbar::OnPaint()
{
    // Constructed even when no layout is due, because it validates the window; without it Windows
    // would keep sending paint messages.
    CPaintDC dc(this);
    if (m_bLayoutDue && GetInitialized())
        Layout();
}

// Places two rows of height h, then a taller strip for the combo boxes and the close button. With
// a client height of 100 and ScaleY(32) = 32, h is 32, the rows start at 1 and 34 and the strip at
// 67.
void CInverseToolbar::Layout()
{
    CRect client;
    GetClientRect(&client);
    const int W = std::min(client.Width(), ScaleX(400));
    const int L = client.left, Tp = client.top, B = client.bottom;
    const int h = std::max((B - Tp - 1 - ScaleY(32)) / 2 - 1, 4);
    auto place = [this](int id, int x, int y, int cx, int cy) {
        if (CWnd* c = GetDlgItem(id))
            c->MoveWindow(x, y, std::max(cx, 1), std::max(cy, 1), TRUE);
    };
    place(IDC_IN_SUMMARY, L + 5, Tp + 1, W - 2 - h - 5, h);
    place(IDC_IN_REPORT, L + W + 1 - 2 - h, Tp + 1, h, h);
    const int y2 = Tp + 1 + h + 1;
    const bool arc = m_nType != TypeLine;
    // An arc needs six cells for three labelled fields, a straight leg four. For W = 400 a cell is
    // 65 or 99 wide, and the to field takes whatever remains up to the right edge.
    const int c = arc ? W / 6 - 1 : W / 4 - 1;
    int x = L + 1;
    place(IDC_IN_FROM_LABEL, x, y2 + 2, c, h - 2);
    x += c + 1;
    place(IDC_IN_FROM, x, y2, c, h);
    x += c + 1;
    if (CWnd* label = GetDlgItem(IDC_IN_THIRD_LABEL))
        label->ShowWindow(arc ? SW_SHOW : SW_HIDE);
    if (CWnd* third = GetDlgItem(IDC_IN_THIRD))
        third->ShowWindow(arc ? SW_SHOW : SW_HIDE);
    if (arc) {
        place(IDC_IN_THIRD_LABEL, x, y2 + 2, c, h - 2);
        x += c + 1;
        place(IDC_IN_THIRD, x, y2, c, h);
        x += c + 1;
    }
    place(IDC_IN_TO_LABEL, x, y2 + 2, c, h - 2);
    x += c + 1;
    place(IDC_IN_TO, x, y2, L + W - 1 - x, h);
    SetDlgItemText(IDC_IN_FROM_LABEL, LoadText(arc ? 22511 : 22513));
    SetDlgItemText(IDC_IN_TO_LABEL, LoadText(arc ? 22512 : 22514));
    SetDlgItemText(IDC_IN_THIRD_LABEL, LoadText(m_nType == TypeArcThrough ? 22463 : 22462));
    const int y3 = y2 + h + 1;
    // The two combo boxes share what the close button leaves. For W = 400 and ScaleX(70) = 70 each
    // is 163 wide, and the button starts at 329 with a width of 70.
    const int N = (W - 4 - ScaleX(70)) / 2;
    if (auto* mode = dynamic_cast<CComboEx*>(GetDlgItem(IDC_IN_MODE)))
        mode->SetWindowPos(nullptr, L + 1, y3 + 6, N, B - 6 - 1 - y3, SWP_NOZORDER);
    if (auto* type = dynamic_cast<CComboEx*>(GetDlgItem(IDC_IN_TYPE)))
        type->SetWindowPos(nullptr, L + 2 + N, y3 + 6, N, B - 6 - 1 - y3, SWP_NOZORDER);
    place(IDC_IN_CLOSE, L + 3 + 2 * N, y3, L + W - 1 - (L + 3 + 2 * N), B - 1 - y3);
    m_bLayoutDue = 0;
}

// Removes the pick and the sketch but keeps the chain and the last results, so a waiting field can
// still be served; the next Start clears them.
void CInverseToolbar::OnClose()
{
    pickbars::EndMapPick();
    if (NDCModel* model = Model())
        model->DeleteSketch(kSketch);
    UpdateMap();
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ActivateInverseTool(0, nullptr, nullptr, 0);
}

void CInverseToolbar::ApplyScaling() { kv::cogo::ScaleToolbar(this, m_font); }
