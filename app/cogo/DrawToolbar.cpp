/*
 * Draws line and arc segments from a start point, or joins stored points into figures, from the
 * fields of a tool bar. Field texts are read into numeric members, ComputeSegment derives the end
 * point and centre from them, and UpdatePreview sketches the result and sets m_bPreviewValid,
 * without which the store commands do nothing. Storing writes points, observation and linework,
 * pushes an undo entry, and MoveOn makes the end the next start. Join mode has no store step:
 * naming the next point connects it at once. FirstSetup has to run before the field handlers
 * react, and m_bPushing marks texts the bar writes itself.
 */
#include "app/cogo/DrawToolbar.h"

#include <algorithm>
#include <cmath>

#include "app/cogo/CogoCommon.h"
#include "app/core/EntryRefusal.h"
#include "ui/CLoadStr.h"
#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/SurveyUtility.h"
#include "app/figures/Figures.h"
#include "app/mainframe/ComboEx.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/PickBars.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/NDCModel.h"
#include "app/points/DlgEditPnts.h"
#include "app/project/CgPointKV.h"
#include "app/project/CgPointsKV.h"
#include "app/project/CurveKV.h"
#include "app/project/LXDocKV.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/SetupManager.h"
#include "app/totalstation/T2.h"
#include "compute/Shot.h"
#include "compute/cogo_angles.h"
#include "framework/DDX.h"
#include "model/EnumTypes.h"
#include "model/PointType.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"
#include "ui/CKVBaseApp.h"
#include "ui/FigureDB.h"
#include "ui/SegmentPnt.h"

IMPLEMENT_DYNAMIC(CDrawToolbar, CXGToolbar)

using namespace kv::cogo;

namespace {
// Windows gives the same message number to everyone who registers the same text, so the sender has
// to register exactly this string for the message to arrive here.
const UINT WM_T2_MESSAGE = ::RegisterWindowMessage(L"T2_Message");
}  // namespace

BEGIN_MESSAGE_MAP(CDrawToolbar, CXGToolbar)
ON_WM_PAINT()
ON_BN_CLICKED(IDC_DR_CLOSE, OnClose)
ON_COMMAND(IDC_BAR_CLOSE, OnClose)
ON_BN_CLICKED(IDC_DR_TURN_LEFT, OnTurnLeft)
ON_BN_CLICKED(IDC_DR_TURN_RIGHT, OnTurnRight)
ON_BN_CLICKED(IDC_DR_CCW, OnCcw)
ON_BN_CLICKED(IDC_DR_CW, OnCw)
ON_BN_CLICKED(IDC_DR_STORE, OnStoreCmd)
ON_BN_CLICKED(IDC_DR_STORE_EDIT, OnStoreEditCmd)
ON_BN_CLICKED(IDC_DR_UNDO, OnUndoCmd)
ON_CBN_SELCHANGE(IDC_DR_MODE, OnModeChange)
ON_CBN_SELCHANGE(IDC_DR_STEP, OnStepSelect)
ON_CBN_KILLFOCUS(IDC_DR_STEP, OnStepKillFocus)
ON_CBN_SELCHANGE(IDC_DR_ARC_QUANTITY, OnQuantitySelect)
ON_CBN_SELCHANGE(IDC_DR_JOIN_TYPE, OnJoinSelect)
ON_CONTROL_RANGE(EN_CHANGE, IDC_DR_DISTANCE, IDC_DR_DISTANCE, OnValueChange)
ON_CONTROL_RANGE(EN_CHANGE, IDC_DR_DIRECTION, IDC_DR_DIRECTION, OnValueChange)
ON_CONTROL_RANGE(EN_CHANGE, IDC_DR_ARC_DIRECTION, IDC_DR_ARC_DIRECTION, OnValueChange)
ON_CONTROL_RANGE(EN_CHANGE, IDC_DR_RADIUS, IDC_DR_RADIUS, OnValueChange)
ON_CONTROL_RANGE(EN_CHANGE, IDC_DR_ARC_VALUE, IDC_DR_ARC_VALUE, OnValueChange)
ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_DR_DISTANCE, IDC_DR_DISTANCE, OnValueKillFocus)
ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_DR_DIRECTION, IDC_DR_DIRECTION, OnValueKillFocus)
ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_DR_ARC_DIRECTION, IDC_DR_ARC_DIRECTION, OnValueKillFocus)
ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_DR_RADIUS, IDC_DR_RADIUS, OnValueKillFocus)
ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_DR_ARC_VALUE, IDC_DR_ARC_VALUE, OnValueKillFocus)
ON_EN_KILLFOCUS(IDC_DR_START, OnStartKillFocus)
ON_EN_KILLFOCUS(IDC_DR_NEXT, OnNextKillFocus)
ON_EN_KILLFOCUS(IDC_DR_THIRD, OnThirdKillFocus)
ON_EN_SETFOCUS(IDC_DR_START, OnStartFocus)
ON_EN_SETFOCUS(IDC_DR_NEXT, OnNextFocus)
ON_EN_SETFOCUS(IDC_DR_THIRD, OnThirdFocus)
ON_EN_SETFOCUS(IDC_DR_DISTANCE, OnOtherFocus)
ON_EN_SETFOCUS(IDC_DR_DIRECTION, OnOtherFocus)
ON_EN_SETFOCUS(IDC_DR_ARC_DIRECTION, OnOtherFocus)
ON_EN_SETFOCUS(IDC_DR_RADIUS, OnOtherFocus)
ON_EN_SETFOCUS(IDC_DR_ARC_VALUE, OnOtherFocus)
ON_CBN_SETFOCUS(IDC_DR_MODE, OnOtherFocus)
ON_CBN_SETFOCUS(IDC_DR_STEP, OnOtherFocus)
ON_CBN_SETFOCUS(IDC_DR_ARC_QUANTITY, OnOtherFocus)
ON_CBN_SETFOCUS(IDC_DR_JOIN_TYPE, OnOtherFocus)
ON_UPDATE_COMMAND_UI(IDC_DR_STORE, OnUpdateStore)
ON_UPDATE_COMMAND_UI(IDC_DR_STORE_EDIT, OnUpdateStore)
ON_UPDATE_COMMAND_UI(IDC_DR_UNDO, OnUpdateUndo)
ON_UPDATE_COMMAND_UI(IDC_DR_CLOSE, OnUpdateAlways)
ON_REGISTERED_MESSAGE(WM_T2_MESSAGE, OnT2MessageHandler)
END_MESSAGE_MAP()

namespace {

// The mode and join texts are loaded as the first id plus an index from 0 to 4, so each run of
// five ids has to stay consecutive and in the order of the mode and join numbers.
constexpr UINT IDS_MODE_FIRST = 32001, IDS_QUANTITY_DELTA = 32006, IDS_QUANTITY_CHORD = 32007,
               IDS_QUANTITY_LENGTH = 32008, IDS_JOIN_FIRST = 32009;
constexpr UINT IDS_HUD_START = 32014, IDS_JOIN_NEXT = 32015, IDS_JOIN_CENTRE = 32016, IDS_JOIN_THROUGH = 32017,
               IDS_HUD_NEXT = 32018, IDS_HUD_CENTRE = 32019, IDS_HUD_THROUGH = 32020, IDS_CENTRE_TITLE = 32021,
               IDS_END_TITLE = 32022, IDS_JOIN_CENTRE_PORTRAIT = 32024, IDS_JOIN_PORTRAIT = 32025,
               IDS_EXISTING_TITLE = 32026, IDS_EXISTING_CENTRE = 32027, IDS_EXISTING_END = 32028;
constexpr UINT IDS_TIP_STORE = 32029, IDS_TIP_STORE_EDIT = 32030, IDS_TIP_UNDO = 32031, IDS_TIP_CLOSE = 32032,
               IDS_TIP_LEFT = 32033, IDS_TIP_RIGHT = 32034, IDS_TIP_CW = 32035, IDS_TIP_CCW = 32036;
constexpr UINT IDS_HUD_SPLINE_NEXT = 15277, IDS_NEGATIVE_TITLE = 15498, IDS_NEGATIVE = 15496;
// UpdatePreview sketches only while the main frame reports this UI mode; in another mode it just
// removes the old sketch.
constexpr int kDrawMode = 16;
// The title of a refused step angle: the angle evaluator's.
constexpr UINT kStepTitle = 15595;
constexpr unsigned kEditFlags = 0x1064;
// The preview is deleted and rebuilt under this one name, so there is at most one sketch of the
// bar on the map.
const wchar_t* const kSketch = L"drawtoolbar";

CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(AfxGetMainWnd()); }

CSvPnts* Store()
{
    CKestrovaApp* app = App();
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    return doc ? doc->GetPointStore() : nullptr;
}

CFigures* Figures()
{
    CKestrovaApp* app = App();
    return app ? app->GetFigures() : nullptr;
}

// The two arc modes compute and preview alike. They part in AddLinework, which adds to a figure
// for ModeArc and not for ModeArcOnly; the line modes differ in the same way.
bool IsArcMode(int mode) { return mode == CDrawToolbar::ModeArc || mode == CDrawToolbar::ModeArcOnly; }
bool IsLineMode(int mode) { return mode == CDrawToolbar::ModeLine || mode == CDrawToolbar::ModeLineOnly; }

// Brings an angle into 0 up to but not including 360. fmod keeps the sign, so -90 stays -90 and
// becomes 270, while 725 becomes 5. The last test catches a tiny negative value, for which adding
// 360 rounds to exactly 360.
double Normalize(double degrees)
{
    double d = std::fmod(degrees, 360.0);
    if (d < 0.0)
        d += 360.0;
    return d >= 360.0 ? 0.0 : d;
}

// The bar draws along grid azimuths; a direction is typed (or handed back by
// the inverse tool) as the job shows directions.
double GridDirection(double shown)
{
    CSurveyUtility* u = Utility();
    return u ? u->FromDisplayDirection(shown) : shown;
}

}  // namespace

CDrawToolbar::CDrawToolbar() : Object(nullptr)
{
    m_end.InitPnt();
    m_centre.InitPnt();
}

CDrawToolbar::~CDrawToolbar() = default;

void CDrawToolbar::StartDraw(const Pnt* point, FigInfo* figure) { Init(point, figure); }

// Removes the sketch and nothing else. The start point, direction and mode stay in the members,
// which is how Init can find a start kept from before.
void CDrawToolbar::EndDraw(int) { UpdatePreview(1); }

// Runs once, as soon as there is a window. The controls have to be attached first: the casts on
// GetDlgItem below find a CBtn, CComboEx or CEditEx only after that.
void CDrawToolbar::FirstSetup()
{
    if (!m_hWnd || m_bSetUp)
        return;
    m_controls.AttachAll<CBtn>(this, {IDC_DR_STORE, IDC_DR_STORE_EDIT, IDC_DR_UNDO, IDC_DR_CLOSE, IDC_DR_TURN_LEFT,
                                      IDC_DR_TURN_RIGHT, IDC_DR_CW, IDC_DR_CCW});
    m_controls.AttachAll<CComboEx>(this, {IDC_DR_MODE, IDC_DR_STEP, IDC_DR_ARC_QUANTITY, IDC_DR_JOIN_TYPE});
    m_controls.AttachAll<CEditEx>(this, {IDC_DR_START, IDC_DR_DISTANCE, IDC_DR_DIRECTION, IDC_DR_ARC_DIRECTION,
                                         IDC_DR_ARC_VALUE, IDC_DR_RADIUS, IDC_DR_NEXT, IDC_DR_THIRD});
    const struct {
        int id, image, check;
        UINT tip;
    } buttons[] = {{IDC_DR_STORE, 0, 0, IDS_TIP_STORE},       {IDC_DR_STORE_EDIT, 0, 0, IDS_TIP_STORE_EDIT},
                   {IDC_DR_UNDO, 0, 0, IDS_TIP_UNDO},         {IDC_DR_CLOSE, 593, 0, IDS_TIP_CLOSE},
                   {IDC_DR_TURN_LEFT, 2903, 0, IDS_TIP_LEFT}, {IDC_DR_TURN_RIGHT, 2904, 0, IDS_TIP_RIGHT},
                   {IDC_DR_CCW, 2903, 1, IDS_TIP_CCW},        {IDC_DR_CW, 2904, 1, IDS_TIP_CW}};
    for (const auto& b : buttons)
        if (auto* btn = dynamic_cast<CBtn*>(GetDlgItem(b.id)))
            btn->Initialize(this, b.id, b.image, LoadText(b.tip), b.check, 16, 1);
    SetEscapeCmd(IDC_DR_CLOSE);
    if (auto* mode = dynamic_cast<CComboEx*>(GetDlgItem(IDC_DR_MODE))) {
        // The index is stored as the item's data and is the mode number itself, so
        // ModeListSelection and OnModeChange can use the data without a table.
        for (UINT k = 0; k < 5; ++k)
            mode->AddItem(LoadText(IDS_MODE_FIRST + k), k);
        mode->SelectData(m_nMode);
    }
    if (auto* step = dynamic_cast<CComboEx*>(GetDlgItem(IDC_DR_STEP))) {
        step->AddItem(L"90\u00B0", 90);
        step->AddItem(L"45\u00B0", 45);
        step->AddItem(L"30\u00B0", 30);
        step->SelectData(static_cast<int>(m_dStepAngle));
    }
    if (auto* quantity = dynamic_cast<CComboEx*>(GetDlgItem(IDC_DR_ARC_QUANTITY))) {
        quantity->AddItem(LoadText(IDS_QUANTITY_DELTA), QuantityDelta);
        quantity->AddItem(LoadText(IDS_QUANTITY_CHORD), QuantityChord);
        quantity->AddItem(LoadText(IDS_QUANTITY_LENGTH), QuantityLength);
        quantity->SelectData(m_nArcQuantity);
    }
    if (auto* join = dynamic_cast<CComboEx*>(GetDlgItem(IDC_DR_JOIN_TYPE))) {
        for (UINT k = 0; k < 5; ++k)
            join->AddItem(LoadText(IDS_JOIN_FIRST + k), k);
        join->SelectData(m_nJoinType);
    }
    // The arc value is set up as an angle for delta and with the kind of the distance fields for
    // chord and length. SetArcQuantity switches it when the quantity changes later.
    const struct {
        int id;
        UINT kind;
    } fields[] = {{IDC_DR_START, 304},        {IDC_DR_DISTANCE, 260}, {IDC_DR_DIRECTION, 258},
                  {IDC_DR_ARC_DIRECTION, 258}, {IDC_DR_RADIUS, 260},   {IDC_DR_NEXT, 304},
                  {IDC_DR_THIRD, 304},         {IDC_DR_ARC_VALUE, m_nArcQuantity == QuantityDelta ? 256u : 260u}};
    for (const auto& f : fields)
        if (auto* e = dynamic_cast<CEditEx*>(GetDlgItem(f.id)))
            e->Init(f.kind, this);
    CKVBaseApp* app = KVGetApp();
    if (app && app->IsHD() && m_font.GetSafeHandle())
        for (CWnd* c = GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT))
            c->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.GetSafeHandle()), TRUE);
    // Up to here the field handlers ignore notifications, so texts set during setup are not read
    // back as input. The flag has to be set before SetJoinType, which can hand the focus to a join
    // field, because ArmPick refuses to work without it.
    m_bSetUp = 1;
    SetInitialized(1);
    ShowGroups();
    SetJoinType(m_nJoinType);
}

// Chooses where drawing begins: a given start that resolves comes first, then the last node of a
// given figure together with its direction, and failing both, the start the bar already had. A
// start that does not resolve falls through to the figure.
int CDrawToolbar::Init(const Pnt* start, FigInfo* figure)
{
    Hud(CString());
    CKestrovaApp* app = App();
    if (T2* t2 = app ? app->GetT2() : nullptr) {
        const UINT type = app->GetInstType();
        if ((type == 2 || type == 256) && t2->IsRangefinder() == 1 && t2->IsConnected() == 1 && m_hWnd)
            t2->SetRanvexPost(this);
    }
    FirstSetup();
    // Linework goes into a new figure unless the branch below takes over the one given.
    m_pFigure = nullptr;
    CgPoint* resolved = nullptr;
    CSurveyUtility* u = Utility();
    if (start && u && u->ResolvePointRef(start->GetIdTxt(), &resolved, 0) == 1 && resolved) {
        m_strStart = resolved->getName();
        m_strStartId = m_strStart;
        if (m_nMode == ModeJoin)
            FocusJoinField();
    } else if (figure) {
        m_pFigure = figure;
        CFigures* figures = Figures();
        SegmentPnt* last = figures ? figures->GetLastNode(figure) : nullptr;
        if (last && u && u->ResolvePointRef(last->pnt.GetIdTxt(), &resolved, 0) == 1 && resolved) {
            m_strStart = resolved->getName();
            m_strStartId = m_strStart;
        }
        if (last) {
            // A continued figure goes on in the direction it has at its last node, so a first
            // segment drawn without a change of direction runs straight on. A node without a
            // direction leaves the present one.
            const double direction = CFigures::GetDirectionAtNode(last);
            if (direction != UNSET_VALUE)
                m_dDirection = Normalize(direction);
        }
        resolved = nullptr;
    }
    if (CFigures* figures = Figures())
        figures->ShowActiveFigure(nullptr);
    RefreshFields();
    // Undo reaches back only to this opening of the bar. The entries point at figure nodes they do
    // not own, so they are not carried over into another session.
    ClearUndo();
    m_bLayoutDue = 1;
    Pnt p;
    if (LookupStart(&p) == 1) {
        m_strStartId = p.GetIdTxt();
        // A start kept from before asks for the next point as a start
        // given does: the bar opened again takes the next tap.
        if (m_nMode == ModeJoin)
            FocusJoinField();
    } else if (m_hWnd) {
        GiveFocus(GetDlgItem(IDC_DR_START));
    }
    if (m_hWnd)
        Invalidate(FALSE);
    return 1;
}

// Goes by the resolved id, not by the text in the field, so a name half typed does not move the
// start. Returns 0 and leaves out untouched when the id is empty or the store has no such point;
// out may be null for a mere test.
int CDrawToolbar::LookupStart(Pnt* out) const
{
    CSvPnts* store = Store();
    CgPointKV* point = store && !m_strStartId.IsEmpty() ? store->LookupPoint(m_strStartId) : nullptr;
    if (!point)
        return 0;
    if (out)
        point->getPnt(out);
    return 1;
}

// Derives m_end and m_dEndDirection, and for an arc m_centre, from the start point and the numeric
// members. On 0 these members keep their earlier contents, so a caller must check the result
// before using them. Join mode gives 0, as its end is a stored point and not a computed one.
int CDrawToolbar::ComputeSegment()
{
    Pnt start;
    start.InitPnt();
    if (LookupStart(&start) != 1)
        return 0;
    CSurveyUtility* u = Utility();
    if (IsLineMode(m_nMode)) {
        // Written as a negated comparison so that a value that is not a number is turned away
        // along with zero and negative ones.
        if (!(m_dDistance > 0.0))
            return 0;
        const double scale = u ? u->GetScaleFactor(0) : 1.0;
        const double a = m_dDirection * M_PI / 180.0;
        // The whole start is copied before the coordinates are replaced, so the end keeps the
        // start's elevation and the segment is level.
        m_end = start;
        // Directions count clockwise from north, so the cosine goes to northing and the sine to
        // easting. A distance of 100 in direction 90 with a scale factor of 0.9996 moves the end
        // 99.96 east and practically nothing north.
        m_end.northing = start.northing + scale * m_dDistance * std::cos(a);
        m_end.easting = start.easting + scale * m_dDistance * std::sin(a);
        m_dEndDirection = m_dDirection;
        return 1;
    }
    if (IsArcMode(m_nMode)) {
        if (!(m_dRadius > 0.0) || !(m_dArcValue > 0.0))
            return 0;
        CurveKV curve(static_cast<Object*>(nullptr));
        curve.Init();
        unsigned method = 3097;
        // The quantity set on the curve and the method number go together: changing one without
        // the other would have the curve calculated from a value it was not given. Delta is the
        // default pair.
        switch (m_nArcQuantity) {
        case QuantityLength:
            curve.setLength(m_dArcValue);
            method = 2105;
            break;
        case QuantityChord:
            curve.setChord(m_dArcValue);
            method = 2137;
            break;
        default: curve.setDelta(m_dArcValue); break;
        }
        curve.SetCalcMethod(method);
        if (Start* s = curve.getStart()) {
            s->setNorthing(start.northing);
            s->setEasting(start.easting);
            s->setElevation(start.elevation);
        }
        curve.setDirStart(m_dDirection);
        curve.setRadius(m_dRadius);
        curve.setRot(m_nRotation == 0 ? EnumClockwise::cw : EnumClockwise::ccw);
        // A curve that cannot be calculated leaves before any member is changed.
        if (curve.CalcCurv() != 1 || !curve.getEnd() || !curve.getCenter())
            return 0;
        // The tangent at the arc's end becomes the direction of the next segment. A clockwise arc
        // that starts in direction 0 and turns through 90 degrees ends in direction 90.
        m_dEndDirection = Normalize(curve.getDirEnd());
        // The arc's end point takes the start point's texts, as a line's
        // end point does.
        m_end = start;
        m_end.northing = curve.getEnd()->getNorthing();
        m_end.easting = curve.getEnd()->getEasting();
        m_end.elevation = start.elevation;
        m_centre.InitPnt();
        m_centre.northing = curve.getCenter()->getNorthing();
        m_centre.easting = curve.getCenter()->getEasting();
        m_centre.elevation = start.elevation;
        return 1;
    }
    return 0;
}

// Throws away the old sketch and the old verdict, then rebuilds both from the current members.
// Every change of a value ends up here, so m_bPreviewValid tells whether the present entries give
// a segment. With clearOnly set, only the removal is done.
void CDrawToolbar::UpdatePreview(int clearOnly)
{
    m_bPreviewValid = 0;
    NDCModel* model = Model();
    if (model)
        model->DeleteSketch(kSketch);
    CMainFrame* frame = Frame();
    if (!clearOnly && frame && frame->GetUIMode() == kDrawMode && !m_strStartId.IsEmpty()) {
        Pnt start;
        start.InitPnt();
        const bool haveStart = LookupStart(&start) == 1;
        const nvgraphics::Key sketch = model ? model->ResetSketch(kSketch) : 0;
        if (haveStart && model && sketch)
            model->InsertSketchMarker(sketch, start, 1, L"(*)", 4, 0, 0);
        if (IsLineMode(m_nMode) && ComputeSegment() == 1) {
            if (model && sketch)
                model->InsertStyledLine(sketch, start, m_end, 1, 1, 1, 1);
            // Validity follows from the computation and not from the drawing, so a segment can be
            // stored even when there is no map model to sketch it in.
            m_bPreviewValid = 1;
        } else if (IsArcMode(m_nMode) && ComputeSegment() == 1) {
            if (model && sketch) {
                model->InsertStyledArc(sketch, start, m_end, m_centre, m_nRotation, 1, 1, 1, 1);
                // The two radii are sketched as well, in another line style, so that the centre
                // can be seen before it is stored.
                model->InsertStyledLine(sketch, m_centre, start, 5, 1, 1, 0);
                model->InsertStyledLine(sketch, m_centre, m_end, 5, 1, 1, 0);
            }
            // Only the line and arc branches set this. The join branch sketches a line to the next
            // point but leaves the flag 0, so OnStore has nothing to act on there.
            m_bPreviewValid = 1;
        } else if (m_nMode == ModeJoin && haveStart) {
            CSvPnts* store = Store();
            if (CgPointKV* next = store && !m_strNextId.IsEmpty() ? store->LookupPoint(m_strNextId) : nullptr) {
                Pnt p;
                next->getPnt(&p);
                if (model && sketch)
                    model->InsertStyledLine(sketch, start, p, 1, 1, 1, 0);
            }
        }
    }
    UpdateMap();
}

// Writes the members out to the fields: numbers are formatted as texts, while for the three points
// the text is resolved again and gives the id. The preview comes last because it uses those ids.
void CDrawToolbar::RefreshFields()
{
    CSurveyUtility* u = Utility();
    if (u) {
        u->FormatDistance(m_strDistance, m_dDistance, CSurveyUtility::DistanceOptions{});
        u->FormatDistance(m_strRadius, m_dRadius, CSurveyUtility::DistanceOptions{});
        u->FormatDirection(m_strDirection, m_dDirection);
        // Line and arc share a single direction; the second field just shows it in the arc group.
        m_strArcDirection = m_strDirection;
        u->FormatAngle(m_strStep, m_dStepAngle, 0, 0, 0, -1);
        if (m_nArcQuantity == QuantityDelta)
            u->FormatAngle(m_strArcValue, m_dArcValue, 0, 0, 0, -1);
        else
            u->FormatDistance(m_strArcValue, m_dArcValue, CSurveyUtility::DistanceOptions{});
    }
    if (m_hWnd) {
        if (auto* cw = dynamic_cast<CBtn*>(GetDlgItem(IDC_DR_CW)))
            cw->SetCheck(m_nRotation == 0 ? 1 : 0);
        if (auto* ccw = dynamic_cast<CBtn*>(GetDlgItem(IDC_DR_CCW)))
            ccw->SetCheck(m_nRotation == 1 ? 1 : 0);
    }
    const struct {
        CString* text;
        CString* id;
    } points[] = {{&m_strStart, &m_strStartId}, {&m_strNext, &m_strNextId}, {&m_strThird, &m_strThirdId}};
    // A reference that no longer resolves loses both text and id, so the bar does not go on
    // drawing from a point that has been deleted, for instance by OnUndo.
    for (const auto& p : points) {
        CgPoint* point = nullptr;
        if (u && !p.text->IsEmpty() && u->ResolvePointRef(*p.text, &point, 0) == 1 && point) {
            *p.id = point->getName();
        } else {
            p.text->Empty();
            p.id->Empty();
        }
    }
    // Writing to an edit field sends its change notification at once. Without the flag
    // OnValueChange would read the formatted text back and lose precision: 10.12345 shown with two
    // decimals would become 10.12.
    if (m_hWnd)
        { m_bPushing = 1; UpdateData(FALSE); m_bPushing = 0; }
    UpdatePreview(0);
}

// ---------------------------------------------------------------- fields

double CDrawToolbar::ReadValue(int id, const CString& text, int messages, CString* error) const
{
    CSurveyUtility* u = Utility();
    if (!u)
        return 0.0;
    // The arc value changes its nature with the quantity: a chord or a length is read as a
    // distance, a delta as an angle.
    const bool distance = id == IDC_DR_DISTANCE || id == IDC_DR_RADIUS ||
                          (id == IDC_DR_ARC_VALUE && m_nArcQuantity != QuantityDelta);
    if (distance)
        return u->EvalDistanceInput(text, 0, 0, messages, error, 1, 1);
    const bool direction = id == IDC_DR_DIRECTION || id == IDC_DR_ARC_DIRECTION;
    // Directions and plain angles share this evaluator and differ in its last argument, 0 for the
    // two direction fields and 1 for the delta.
    return u->EvalDirectionInput(text, 0, 0, 0, error, 1, 1, direction ? 0 : 1);
}

// Any id not listed ends at the arc value, so this must be called with one of the five value
// fields only.
CString& CDrawToolbar::FieldText(int id)
{
    switch (id) {
    case IDC_DR_DISTANCE: return m_strDistance;
    case IDC_DR_DIRECTION: return m_strDirection;
    case IDC_DR_ARC_DIRECTION: return m_strArcDirection;
    case IDC_DR_RADIUS: return m_strRadius;
    default: return m_strArcValue;
    }
}

// Takes a finished entry: it sets the number behind the field and then has RefreshFields rewrite
// all texts in the job's format. OnValueChange does the lighter work during typing.
void CDrawToolbar::SetValueText(int id, const CString& text)
{
    FieldText(id) = text;
    double value = ReadValue(id, text, 1);
    // A value the inverse tool handed back keeps its full precision.
    if (auto* edit = m_hWnd ? dynamic_cast<CEditEx*>(GetDlgItem(id)) : nullptr)
        if ((id == IDC_DR_DISTANCE || id == IDC_DR_DIRECTION || id == IDC_DR_ARC_DIRECTION) && edit->HasValue())
            value = edit->GetValue();
    switch (id) {
    case IDC_DR_DISTANCE:
        // The small allowance lets rounding noise around zero through. A distance of -0.0005 is
        // accepted, but it gives no segment, since ComputeSegment asks for more than zero.
        if (value < -0.001) {
            m_dDistance = 0.0;
            CPrompt prompt(LoadText(IDS_NEGATIVE_TITLE), 4);
            prompt.ShowNotice(LoadText(IDS_NEGATIVE));
            if (m_hWnd)
                if (CWnd* field = GetDlgItem(IDC_DR_DISTANCE))
                    field->SetFocus();
        } else {
            m_dDistance = value;
            Hud(CString());
        }
        break;
    case IDC_DR_DIRECTION:
    case IDC_DR_ARC_DIRECTION:
        // Both direction fields end in the same member, turned from the job's way of showing
        // directions into a grid azimuth from 0 to 360.
        m_dDirection = Normalize(GridDirection(value));
        Hud(CString());
        break;
    case IDC_DR_RADIUS:
        m_dRadius = value;
        Hud(CString());
        break;
    default:
        m_dArcValue = value;
        Hud(CString());
        break;
    }
    RefreshFields();
}

void CDrawToolbar::Turn(int right)
{
    // A step typed and refused turns nothing: the direction stays.
    if (m_bSetUp && !kv::entry::ReadPendingEntries(this, {IDC_DR_STEP}, [this](int) { return ReadStepAngle(); }))
        return;
    EndPick();
    // Turning left by 45 from direction 30 gives -15, which Normalize turns into 345.
    m_dDirection = Normalize(right ? m_dDirection + m_dStepAngle : m_dDirection - m_dStepAngle);
    RefreshFields();
}

void CDrawToolbar::SetStepAngle(double degrees)
{
    m_dStepAngle = degrees;
}

void CDrawToolbar::SetRotation(int rotation)
{
    EndPick();
    // 0 is clockwise and 1 counterclockwise; other values are folded to 1, so the comparisons with
    // 0 and 1 elsewhere hold.
    m_nRotation = rotation ? 1 : 0;
    RefreshFields();
}

// The mode the surveyor chose in the list, which can differ from m_nMode: storing onto an existing
// point sets m_nMode to ModeJoin for that segment and leaves the list alone. MoveOn and OnUndo use
// this to return to the chosen mode. Falls back to m_nMode when there is no list or no selection.
int CDrawToolbar::ModeListSelection() const
{
    auto* mode = m_hWnd ? dynamic_cast<CComboEx*>(GetDlgItem(IDC_DR_MODE)) : nullptr;
    return mode && mode->GetCurSel() >= 0 ? mode->GetSelData() : m_nMode;
}

// An unknown mode changes nothing beyond ending a pick in progress. For a valid one the list is
// brought into line first, so that ModeListSelection and m_nMode agree.
void CDrawToolbar::SetMode(int mode)
{
    EndPick();
    if (mode < 0 || mode > 4)
        return;
    if (auto* list = m_hWnd ? dynamic_cast<CComboEx*>(GetDlgItem(IDC_DR_MODE)) : nullptr)
        list->SelectData(mode);
    m_nMode = mode;
    ShowGroups();
    UpdatePreview(0);
    if (m_nMode == ModeJoin && !m_strStartId.IsEmpty())
        FocusJoinField();
}

// Layout places the line, arc and join controls over one another in the same cells, so just one
// group may be visible at a time.
void CDrawToolbar::ShowGroups()
{
    if (!m_hWnd)
        return;
    const bool line = IsLineMode(m_nMode), arc = IsArcMode(m_nMode), join = m_nMode == ModeJoin;
    for (int id : {IDC_DR_DISTANCE, IDC_DR_DIRECTION, IDC_DR_DISTANCE_LABEL, IDC_DR_DIRECTION_LABEL, IDC_DR_STEP,
                   IDC_DR_TURN_LEFT, IDC_DR_TURN_RIGHT})
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(line ? SW_SHOW : SW_HIDE);
    for (int id : {IDC_DR_ARC_DIRECTION, IDC_DR_ARC_QUANTITY, IDC_DR_ARC_VALUE, IDC_DR_RADIUS, IDC_DR_ARC_LABEL1,
                   IDC_DR_RADIUS_LABEL, IDC_DR_CW, IDC_DR_CCW})
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(arc ? SW_SHOW : SW_HIDE);
    for (int id : {IDC_DR_JOIN_TYPE, IDC_DR_NEXT, IDC_DR_THIRD, IDC_DR_JOIN_LABEL1, IDC_DR_NEXT_LABEL,
                   IDC_DR_THIRD_LABEL})
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(join ? SW_SHOW : SW_HIDE);
    if (!IsLandscape())
        if (CWnd* w = GetDlgItem(IDC_DR_JOIN_LABEL1))
            w->SetWindowText(LoadText(IDS_JOIN_PORTRAIT));
    // The new arrangement is left to the next paint, where OnPaint finds this flag.
    m_bLayoutDue = 1;
    Invalidate();
}

// Types 0 and 4 need only the next point, 1 and 2 also a centre, and 3 a point the arc passes
// through. The third field is shared by the last three, so its caption and its enabled state
// follow the type.
void CDrawToolbar::SetJoinType(int type)
{
    EndPick();
    if (type < 0 || type > 4)
        return;
    if (auto* list = m_hWnd ? dynamic_cast<CComboEx*>(GetDlgItem(IDC_DR_JOIN_TYPE)) : nullptr)
        list->SelectData(type);
    m_nJoinType = type;
    UINT caption = IDS_JOIN_NEXT;
    if (type == 1 || type == 2)
        caption = IsLandscape() ? IDS_JOIN_CENTRE : IDS_JOIN_CENTRE_PORTRAIT;
    else if (type == 3)
        caption = IDS_JOIN_THROUGH;
    if (m_hWnd) {
        if (CWnd* label = GetDlgItem(IDC_DR_THIRD_LABEL))
            label->SetWindowText(LoadText(caption));
        if (CWnd* third = GetDlgItem(IDC_DR_THIRD))
            third->EnableWindow(type >= 1 && type <= 3);
    }
    // Ids and texts are cleared together. Otherwise a centre named for one type could be taken as
    // the through point of another.
    m_strNextId.Empty();
    m_strThirdId.Empty();
    m_strNext.Empty();
    m_strThird.Empty();
    RefreshFields();
    FocusJoinField();
}

void CDrawToolbar::SetArcQuantity(int quantity)
{
    EndPick();
    m_nArcQuantity = std::clamp(quantity, 0, 2);
    // The old number would mean something else under the new quantity, so it is dropped. Delta
    // starts at 90 degrees; chord and length start at 0, which gives no preview until a value is
    // typed.
    m_dArcValue = m_nArcQuantity == QuantityDelta ? 90.0 : 0.0;
    if (auto* e = m_hWnd ? dynamic_cast<CEditEx*>(GetDlgItem(IDC_DR_ARC_VALUE)) : nullptr)
        e->SetMode(m_nArcQuantity == QuantityDelta ? 256 : 260);
    if (auto* list = m_hWnd ? dynamic_cast<CComboEx*>(GetDlgItem(IDC_DR_ARC_QUANTITY)) : nullptr)
        list->SelectData(m_nArcQuantity);
    RefreshFields();
}

void CDrawToolbar::FocusJoinField()
{
    if (!m_hWnd || m_nMode != ModeJoin)
        return;
    // Types with a centre or through point ask for that one first, because naming the next point
    // is what triggers the connection in SetNextText.
    const int id = (m_nJoinType == 0 || m_nJoinType == 4) ? IDC_DR_NEXT : IDC_DR_THIRD;
    GiveFocus(GetDlgItem(id));
}

// Puts a typed or picked point reference in its field without the field's
// own change handler reading it back.
void CDrawToolbar::ShowPointText(CString& field, const CString& text)
{
    Hud(CString());
    field = text;
    if (!m_hWnd)
        return;
    // The flag covers the moment of writing, as in RefreshFields.
    m_bPushing = 1;
    UpdateData(FALSE);
    m_bPushing = 0;
}

// The point a typed or picked reference names, if any.
CgPoint* CDrawToolbar::ResolveReference(const CString& text)
{
    CgPoint* point = nullptr;
    CSurveyUtility* u = Utility();
    if (u && !text.IsEmpty() && u->ResolvePointRef(text, &point, 1) == 1 && point)
        return point;
    return nullptr;
}

// A reference naming no point stays selected in its field to be typed again.
void CDrawToolbar::SelectFieldAgain(int id)
{
    if (!m_hWnd)
        return;
    if (auto* field = dynamic_cast<CEdit*>(GetDlgItem(id))) {
        field->SetFocus();
        field->SetSel(0, -1);
    }
}

void CDrawToolbar::SetStartText(const CString& text)
{
    ShowPointText(m_strStart, text);
    // Kept so that the end of this method can tell whether the start really changed.
    const CString before = m_strStartId;
    CSvPnts* store = Store();
    if (store && !text.IsEmpty() && store->LookupPoint(text)) {
        // The id is replaced only by a name the store knows; after an unknown one the bar goes on
        // from the earlier start.
        m_strStartId = text;
        UpdatePreview(0);
        // The focus moves on only for a different start. Leaving the field unchanged must not pull
        // the focus to a join field.
        if (m_nMode == ModeJoin && text != before)
            FocusJoinField();
    } else if (!text.IsEmpty()) {
        SelectFieldAgain(IDC_DR_START);
    }
    // Another start point begins another figure.
    if (m_strStartId != before)
        m_pFigure = nullptr;
}

void CDrawToolbar::SetNextText(const CString& text)
{
    ShowPointText(m_strNext, text);
    if (CgPoint* point = ResolveReference(text)) {
        // The id has to be set before ConnectPoints, which looks the next point up by it. On
        // success ConnectPoints clears it again and makes the point the new start.
        m_strNextId = point->getName();
        m_strNext = m_strNextId;
        // No connection although the next point resolved usually means the centre or through point
        // is still open, so the focus goes to that field for the types that have one.
        if (ConnectPoints() != 1 && m_nJoinType >= 1 && m_nJoinType <= 3 && m_hWnd)
            if (CWnd* third = GetDlgItem(IDC_DR_THIRD))
                third->SetFocus();
        return;
    }
    m_strNextId.Empty();
    if (!text.IsEmpty())
        SelectFieldAgain(IDC_DR_NEXT);
}

// Naming the centre or through point does not connect anything by itself. It passes the focus to
// the next point, and the connection follows once that one is read.
void CDrawToolbar::SetThirdText(const CString& text)
{
    ShowPointText(m_strThird, text);
    if (CgPoint* point = ResolveReference(text)) {
        m_strThirdId = point->getName();
        m_strThird = m_strThirdId;
        if (m_hWnd)
            if (CWnd* next = GetDlgItem(IDC_DR_NEXT))
                next->SetFocus();
        return;
    }
    m_strThirdId.Empty();
    if (!text.IsEmpty())
        SelectFieldAgain(IDC_DR_THIRD);
}

void CDrawToolbar::ShowPrompt()
{
    CWnd* focus = m_hWnd ? GetFocus() : nullptr;
    // The focus on a map button says nothing of what the bar asks for.
    if (focus && !IsChild(focus))
        focus = nullptr;
    // With no focus inside the bar the id is 0, which leads to the default branch, where the armed
    // pick decides the prompt. The three point fields end there too.
    const int id = focus ? focus->GetDlgCtrlID() : 0;
    UINT text = 0;
    switch (id) {
    case IDC_DR_DISTANCE: text = 15279; break;
    case IDC_DR_DIRECTION: text = 15280; break;
    case IDC_DR_MODE: text = 15281; break;
    case IDC_DR_STEP: text = 15282; break;
    case IDC_DR_ARC_QUANTITY: text = 15283; break;
    case IDC_DR_JOIN_TYPE: text = 15284; break;
    case IDC_DR_ARC_DIRECTION: text = 15285; break;
    case IDC_DR_ARC_VALUE: text = m_nArcQuantity == QuantityDelta ? 15286 : m_nArcQuantity == QuantityLength ? 15287 : 15288; break;
    case IDC_DR_RADIUS: text = 15276; break;
    default:
        if (m_nPickTarget == 1)
            text = IDS_HUD_START;
        else if (m_nPickTarget == 2)
            text = m_nJoinType == 4 ? IDS_HUD_SPLINE_NEXT : IDS_HUD_NEXT;
        else if (m_nPickTarget == 3 && (m_nJoinType == 1 || m_nJoinType == 2))
            text = IDS_HUD_CENTRE;
        else if (m_nPickTarget == 3 && m_nJoinType == 3)
            text = IDS_HUD_THROUGH;
        break;
    }
    if (text)
        Hud(LoadText(text));
}

void CDrawToolbar::ArmPick(int target)
{
    if (!m_bSetUp)
        return;
    // Set before the prompt is chosen, because ShowPrompt reads it when the focus is in a point
    // field.
    m_nPickTarget = target;
    if (CMainFrame* frame = Frame())
        frame->SetPickMode(2, this);
    ShowPrompt();
}

// Called by commands that change what is being drawn, so that a later tap on the map does not fill
// a field the surveyor has left.
void CDrawToolbar::EndPick()
{
    if (!m_bSetUp)
        return;
    pickbars::EndMapPick();
    m_nPickTarget = 0;
}

void CDrawToolbar::InputCallback(int code, void* data, LONG, DWORD)
{
    if (code != kMapPickCode || !data || m_nPickTarget == 0)
        return;
    // An object that is not a point is ignored without ending the pick, so the surveyor can tap
    // again.
    auto* point = dynamic_cast<CgPoint*>(static_cast<Object*>(data));
    if (!point)
        return;
    // Copied because the member is cleared before the name is passed on.
    const int target = m_nPickTarget;
    const CString name = point->getName();
    // The pick has to be over before the setters run: SetNextText can connect the points and arm
    // the pick for the following one, and clearing afterwards would undo that.
    pickbars::EndMapPick();
    m_nPickTarget = 0;
    if (target == 1) {
        m_strStart = name;
        if (m_hWnd)
            { m_bPushing = 1; UpdateData(FALSE); m_bPushing = 0; }
        SetStartText(name);
    } else if (target == 2) {
        m_strNext = name;
        if (m_hWnd)
            { m_bPushing = 1; UpdateData(FALSE); m_bPushing = 0; }
        SetNextText(name);
    } else {
        m_strThird = name;
        if (m_hWnd)
            { m_bPushing = 1; UpdateData(FALSE); m_bPushing = 0; }
        SetThirdText(name);
    }
}

// ---------------------------------------------------------------- storing

int CDrawToolbar::UseExistingPoint(Pnt* p, const CString& question)
{
    // Looks for a stored point at the computed position. On 1, p has been overwritten with that
    // point, so the caller goes on with its id and coordinates; on 0, p is as it was and the
    // caller stores a new point.
    CSurveyUtility* u = Utility();
    CgPointsKV* points = TheLXDoc().GetActivePoints();
    if (!p || !u || !points)
        return 0;
    // One millimetre, converted to the job's length unit.
    const double tolerance = u->ConvertLength(0.001, UNIT_METRE, 0);
    CgPointKV* found = points->FindNearestPoint(tolerance, p->northing, p->easting, p->elevation, 1);
    if (!found)
        return 0;
    // An empty question takes the point found without asking, which OnStoreEdit relies on.
    // Answering anything but yes counts as no point found.
    if (!question.IsEmpty()) {
        CPrompt prompt(LoadText(IDS_EXISTING_TITLE), 4);
        if (prompt.AskYesNo(question, 1) != 1)
            return 0;
    }
    found->getPnt(p);
    return 1;
}

int CDrawToolbar::StoreNew(Pnt* p) { return StoreNextPoint(p); }

void CDrawToolbar::WriteObservation(const Pnt& start, const Pnt& end)
{
    CTDSRaw* raw = Raw();
    if (!raw)
        return;
    CSurveyUtility* u = Utility();
    const double scale = u ? u->GetScaleFactor(0) : 1.0;
    Shot shot;
    shot.hz = azm(&start, &end);
    // A level sight, so that the slope distance equals the horizontal one computed from the
    // coordinates.
    shot.zenith = 90.0;
    // Takes the scale factor out again, the reverse of the line case in ComputeSegment: 99.96
    // between the coordinates at 0.9996 is logged as 100. A factor of zero or less is treated as 1
    // to avoid dividing by it.
    shot.slopeDist = std::hypot(end.easting - start.easting, end.northing - start.northing) / (scale > 0.0 ? scale : 1.0);
    shot.targetHt = 0.0;
    raw->WriteAzimuthObs(start, end, shot);
}

// Prepares the next segment: the end becomes the start, and the direction becomes the one the
// segment ended with. An end that does not resolve leaves the start where it was.
void CDrawToolbar::MoveOn(const CString& endId)
{
    CgPoint* point = nullptr;
    CSurveyUtility* u = Utility();
    if (u && !endId.IsEmpty() && u->ResolvePointRef(endId, &point, 0) == 1 && point) {
        m_strStart = point->getName();
        m_strStartId = m_strStart;
    }
    m_dDirection = m_dEndDirection;
    // Leaves the join mode that storing onto an existing point switched to. When the list itself
    // stands on join, the mode is left alone.
    const int selected = ModeListSelection();
    if (selected != ModeJoin)
        m_nMode = selected;
    RefreshFields();
}

bool CDrawToolbar::ReadPendingFields()
{
    // The entry still being typed (Store tapped or Enter pressed in the
    // field) is read as leaving the field reads it; one refused and still
    // there stops the command.
    if (!m_bSetUp)
        return true;
    return kv::entry::ReadPendingEntries(this,
                                         {IDC_DR_START, IDC_DR_NEXT, IDC_DR_THIRD, IDC_DR_DISTANCE, IDC_DR_DIRECTION,
                                          IDC_DR_ARC_DIRECTION, IDC_DR_RADIUS, IDC_DR_ARC_VALUE},
                                         [this](int id) {
                                             // The same handlers run as when the focus leaves the
                                             // field, so a pending entry gets the same checks
                                             // whichever way it is finished.
                                             if (id == IDC_DR_START)
                                                 OnStartKillFocus();
                                             else if (id == IDC_DR_NEXT)
                                                 OnNextKillFocus();
                                             else if (id == IDC_DR_THIRD)
                                                 OnThirdKillFocus();
                                             else
                                                 OnValueKillFocus(static_cast<UINT>(id));
                                             return !kv::entry::HoldsRefusedEntry(GetDlgItem(id));
                                         });
}

void CDrawToolbar::OnStore()
{
    // Comes before the test of the preview, since reading a field still being typed can make the
    // preview valid or invalid.
    if (!ReadPendingFields())
        return;
    EndPick();
    if (!m_bPreviewValid)
        return;
    // Working copies, because the calls below can overwrite a point with an existing one, while
    // the members belong to the preview.
    Pnt start, end = m_end, centre = m_centre;
    start.InitPnt();
    if (LookupStart(&start) != 1)
        return;
    // Remembered for the undo entry, as MoveOn replaces the member at the end.
    const double direction = m_dDirection;
    // Remembered now, because m_nMode may become ModeJoin below and would no longer tell that an
    // arc is being stored.
    const bool arc = IsArcMode(m_nMode);
    int stored = 1;
    if (arc) {
        if (UseExistingPoint(&centre, LoadText(IDS_EXISTING_CENTRE)) == 1)
            m_nMode = ModeJoin;
        else
            stored = StoreNew(&centre);
    }
    // A new end point's record is the observation that reaches it; a point
    // used as it is gets the observation after.
    bool endLogged = false;
    if (UseExistingPoint(&end, LoadText(IDS_EXISTING_END)) == 1) {
        // The undo entry takes this mode as its kind, and OnUndo deletes no points for ModeJoin,
        // so a point that was there before the segment survives an undo.
        m_nMode = ModeJoin;
    } else {
        const CSvPnts::LogAs log([this, &start, &endLogged](const Pnt& reached) {
            WriteObservation(start, reached);
            endLogged = true;
        });
        // StoreNew stands on the left so that it runs even if storing the centre failed; the
        // result is 1 only when both worked.
        stored = StoreNew(&end) && stored;
    }
    if (stored == 1) {
        const int kind = m_nMode;
        // The ids in start, end and centre are final by now, so linework and undo entry refer to
        // the points as stored.
        SegmentPnt* node = AddLinework(start, end, arc ? &centre : nullptr, m_nRotation, 0);
        PushUndo(kind, direction, start.GetIdTxt(), end.GetIdTxt(), arc ? centre.GetIdTxt() : CString(), node);
        if (!endLogged)
            WriteObservation(start, end);
    }
    MoveOn(end.GetIdTxt());
}

void CDrawToolbar::OnStoreEdit()
{
    if (!ReadPendingFields())
        return;
    EndPick();
    if (!m_bPreviewValid)
        return;
    Pnt start, end = m_end, centre = m_centre;
    start.InitPnt();
    if (LookupStart(&start) != 1)
        return;
    const double direction = m_dDirection;
    bool withCentre = false;
    bool endLogged = false;
    // The empty question makes an existing end point count without a prompt, and then no point
    // dialog opens.
    if (UseExistingPoint(&end, CString()) == 1) {
        m_nMode = ModeJoin;
    } else {
        CDlgEditPnts edit(nullptr);
        if (IsArcMode(m_nMode)) {
            // Cancelled at the centre, nothing has been stored yet, so there is nothing to take
            // back.
            if (edit.EditPoint(&centre, kEditFlags, nullptr, nullptr, LoadText(IDS_CENTRE_TITLE)) != 1)
                return;
            withCentre = true;
        }
        // The observation callback below is set up only after the centre's dialog is done. Set up
        // earlier, it would log the centre as an observed end point.
        CDlgEditPnts endEdit(nullptr);
        // A new end point's record is the observation that reaches it.
        const CSvPnts::LogAs log([this, &start, &endLogged](const Pnt& reached) {
            WriteObservation(start, reached);
            endLogged = true;
        });
        if (endEdit.EditPoint(&end, kEditFlags, nullptr, nullptr, LoadText(IDS_END_TITLE)) != 1) {
            // Cancelling the end point ends the store: the centre stored for
            // it goes again, with its delete record.
            if (withCentre) {
                CSvPnts* store = Store();
                if (CgPointKV* stored = store ? store->LookupPoint(centre.GetIdTxt()) : nullptr) {
                    if (CTDSRaw* raw = Raw())
                        raw->WriteDeletePoint(centre.GetIdTxt());
                    store->DeletePoint(stored, 0);
                }
            }
            return;
        }
    }
    const int kind = m_nMode;
    SegmentPnt* node = AddLinework(start, end, withCentre ? &centre : nullptr, m_nRotation, 0);
    PushUndo(kind, direction, start.GetIdTxt(), end.GetIdTxt(), withCentre ? centre.GetIdTxt() : CString(), node);
    if (!endLogged)
        WriteObservation(start, end);
    MoveOn(end.GetIdTxt());
}

// Adds one segment to the current figure, beginning a figure when there is none. Returns the node
// that was last before the segment, which OnUndo needs to cut the figure back, or null when no
// linework was made.
SegmentPnt* CDrawToolbar::AddLinework(const Pnt& start, const Pnt& end, const Pnt* centre, int kind, int spline)
{
    CFigures* figures = Figures();
    // ModeLineOnly and ModeArcOnly store points without linework. The current figure is dropped as
    // well, so later linework does not jump across the gap from an old end.
    if (m_nMode != ModeLine && m_nMode != ModeArc && m_nMode != ModeJoin) {
        m_pFigure = nullptr;
        return nullptr;
    }
    if (!figures)
        return nullptr;
    CKestrovaApp* app = App();
    FeatureControl* feature = app ? app->GetCurrentFeature() : nullptr;
    if (!m_pFigure)
        m_pFigure = figures->AddPoint(&start, 2332, feature, nullptr, 0, 0);
    if (!m_pFigure)
        return nullptr;
    // Read after a new figure has its start point and before the segment's own points are added.
    // For a new figure it is therefore the start node.
    SegmentPnt* node = figures->GetLastNode(m_pFigure);
    if (centre) {
        // Here kind -1 marks a point the arc passes through, while 0 and 1 give the rotation
        // around a centre, for which the direction is checked against the three points. The arc's
        // middle node has to go in before its end.
        if (kind == -1)
            figures->AddPoint(centre, 2334, feature, m_pFigure, 0, 0);
        else
            figures->AddPoint(centre, 2336, feature, m_pFigure, 0,
                              CFigures::CheckArcDirection(&start, centre, &end, kind));
    }
    figures->AddPoint(&end, spline ? 2333 : 2332, feature, m_pFigure, 0, 0);
    return node;
}

void CDrawToolbar::PushUndo(int kind, double direction, const CString& startId, const CString& endId,
                            const CString& centreId, SegmentPnt* node)
{
    auto entry = std::make_unique<DrawUndo>();
    entry->kind = kind;
    entry->direction = direction;
    entry->startId = startId;
    entry->endId = endId;
    entry->centreId = centreId;
    // Not owned and possibly null; a null node tells OnUndo that there is no linework to remove.
    entry->node = node;
    m_undo.push_back(std::move(entry));
}

void CDrawToolbar::ClearUndo() { m_undo.clear(); }

// Joins the start to the next point once all the points the type needs are known, and returns 1.
// With one missing it only renews the preview and returns 0, so it may be called after each entry.
int CDrawToolbar::ConnectPoints()
{
    const bool needsThird = m_nJoinType >= 1 && m_nJoinType <= 3;
    CSvPnts* store = Store();
    CgPointKV* a = store && !m_strStartId.IsEmpty() ? store->LookupPoint(m_strStartId) : nullptr;
    CgPointKV* b = store && !m_strNextId.IsEmpty() ? store->LookupPoint(m_strNextId) : nullptr;
    CgPointKV* c = store && needsThird && !m_strThirdId.IsEmpty() ? store->LookupPoint(m_strThirdId) : nullptr;
    if (!a || !b || (needsThird && !c)) {
        UpdatePreview(0);
        return 0;
    }
    Pnt start, end, third;
    a->getPnt(&start);
    b->getPnt(&end);
    if (c)
        c->getPnt(&third);
    // Turns the join type into the kind AddLinework expects: type 1 gives 0 and type 2 gives 1,
    // the two rotations, and type 3 gives -1 for a through point. Types 0 and 4 pass no third
    // point, so their value is not looked at.
    const int kind = m_nJoinType == 1 ? 0 : m_nJoinType == 2 ? 1 : m_nJoinType == 3 ? -1 : 0;
    SegmentPnt* node = AddLinework(start, end, c ? &third : nullptr, kind, m_nJoinType == 4 ? 1 : 0);
    // The end and centre ids stay empty because these points existed before the join; undoing it
    // removes linework only.
    PushUndo(ModeJoin, m_dDirection, m_strStartId, CString(), CString(), node);
    // The point just reached becomes the start, so a chain of points is joined by naming each
    // once: from A, naming B and then C gives A to B and B to C.
    m_strStartId = m_strNextId;
    m_strStart = m_strStartId;
    m_strNextId.Empty();
    m_strThirdId.Empty();
    m_strNext.Empty();
    m_strThird.Empty();
    RefreshFields();
    FocusJoinField();
    m_nPickTarget = 2;
    ArmPick(2);
    UpdatePreview(0);
    return 1;
}

// Takes back the latest entry in the reverse order of storing: first the linework, then the points
// it ran through, and last the start, direction and mode the bar had before.
void CDrawToolbar::OnUndo()
{
    EndPick();
    if (m_undo.empty())
        return;
    std::unique_ptr<DrawUndo> entry = std::move(m_undo.back());
    m_undo.pop_back();
    CFigures* figures = Figures();
    if (entry->node && figures) {
        FigInfo* figure = entry->node->fig;
        if (figures->CountNodes(figure) < 4)
            m_pFigure = nullptr;
        // The segment added after the node is the figure's tail.
        while (entry->node->next) {
            // Nodes are taken from the tail until the remembered node is last again. A line has
            // added one node after it, an arc two, the middle one and the end.
            SegmentPnt* last = entry->node;
            while (last->next)
                last = last->next;
            figures->RemoveNode(last, 1);
        }
        if (figure && figures->CountNodes(figure) <= 1) {
            // The pointer is cleared before the figure is deleted, so that the next segment does
            // not add to a figure that is gone. A figure with a single node left is just its start
            // point and is not kept.
            if (m_pFigure == figure)
                m_pFigure = nullptr;
            figures->DeleteFigure(figure, 1);
        } else if (figure) {
            figures->DrawFigure(figure, nvgraphics::kNoKey, 0);
        }
    }
    // Points are deleted only if the segment stored them itself; an entry of kind ModeJoin used
    // points that were there already.
    if (entry->kind != ModeJoin) {
        CSvPnts* store = Store();
        CSurveyUtility* u = Utility();
        auto remove = [&](const CString& id) {
            CgPoint* point = nullptr;
            if (!store || !u || id.IsEmpty() || u->ResolvePointRef(id, &point, 0) != 1 || !point)
                return;
            // The delete record is written first, while the point and its name still exist.
            if (CTDSRaw* raw = Raw())
                raw->WriteDeletePoint(point->getName());
            if (CgPointKV* stored = store->LookupPoint(point->getName()))
                store->DeletePoint(stored, 0);
        };
        remove(entry->endId);
        if (IsArcMode(entry->kind))
            remove(entry->centreId);
    }
    // Text and id are set together, as RefreshFields resolves the text again and would otherwise
    // restore the wrong start.
    m_strStart = entry->startId;
    m_strStartId = entry->startId;
    m_dDirection = entry->direction;
    const int selected = ModeListSelection();
    if (selected != ModeJoin)
        m_nMode = selected;
    RefreshFields();
}

LRESULT CDrawToolbar::OnT2Message(WPARAM wParam, LPARAM)
{
    CKestrovaApp* app = App();
    T2* t2 = app ? app->GetT2() : nullptr;
    const RanvexReading reading = t2 ? t2->GetRanvexReading() : RanvexReading{};
    // wParam tells which part of the reading has arrived: 0 a distance, 1 a direction. An unset
    // value, or another wParam, only rewrites the fields.
    if (wParam == 0 && reading.distance != UNSET_VALUE) {
        CSurveyUtility* u = Utility();
        m_dDistance = u ? u->ConvertLength(reading.distance, UNIT_METRE, 0) : reading.distance;
        // Renews the preview with the measured distance, which OnStore needs to find valid. The
        // segment is then stored at once in the present direction, without a tap on Store.
        RefreshFields();
        OnStore();
    } else if (wParam == 1 && reading.direction != UNSET_VALUE) {
        m_dDirection = Normalize(reading.direction);
        RefreshFields();
    } else {
        RefreshFields();
    }
    return 0;
}

// ---------------------------------------------------------------- messages

void CDrawToolbar::DoDataExchange(CDataExchange* pDX)
{
    CXGToolbar::DoDataExchange(pDX);
    const struct {
        int id;
        CString* text;
    } fields[] = {{IDC_DR_START, &m_strStart},         {IDC_DR_DISTANCE, &m_strDistance},
                  {IDC_DR_DIRECTION, &m_strDirection}, {IDC_DR_ARC_DIRECTION, &m_strArcDirection},
                  {IDC_DR_ARC_VALUE, &m_strArcValue},  {IDC_DR_RADIUS, &m_strRadius},
                  {IDC_DR_NEXT, &m_strNext},           {IDC_DR_THIRD, &m_strThird}};
    // A field holding a refused entry keeps it while the bar writes its
    // fields anew: the surveyor is correcting it.
    for (const auto& f : fields)
        if (GetDlgItem(f.id))
            kv::entry::DDX_Entry(pDX, f.id, *f.text);
}

// The pick is ended and the undo entries are dropped before the frame hides the bar, so no map tap
// comes back to it and no entry outlives the session.
void CDrawToolbar::OnClose()
{
    EndPick();
    ClearUndo();
    if (CMainFrame* frame = Frame())
        frame->ShowDrawToolbar(0, nullptr, nullptr);
}

void CDrawToolbar::OnTurnLeft() { Turn(0); }
void CDrawToolbar::OnTurnRight() { Turn(1); }
void CDrawToolbar::OnCcw() { SetRotation(1); }
void CDrawToolbar::OnCw() { SetRotation(0); }
void CDrawToolbar::OnStoreCmd() { OnStore(); }
void CDrawToolbar::OnStoreEditCmd() { OnStoreEdit(); }
void CDrawToolbar::OnUndoCmd() { OnUndo(); }

void CDrawToolbar::OnModeChange()
{
    if (auto* list = dynamic_cast<CComboEx*>(GetDlgItem(IDC_DR_MODE)))
        SetMode(list->GetSelData());
}

void CDrawToolbar::OnStepSelect()
{
    EndPick();
    if (auto* list = dynamic_cast<CComboEx*>(GetDlgItem(IDC_DR_STEP)))
        if (list->GetCurSel() >= 0)
            SetStepAngle(list->GetSelData());
}

// True when the step was read and taken over. Turn uses the result to stop before the direction
// changes, and OnStepKillFocus to leave the fields alone.
bool CDrawToolbar::ReadStepAngle()
{
    CSurveyUtility* u = Utility();
    CWnd* field = GetDlgItem(IDC_DR_STEP);
    if (!u || !field)
        return false;
    // An angle that does not read is refused where it was typed: the step
    // stays as it was, never 0.
    double step = m_dStepAngle;
    if (!kv::entry::ReadDirection(*u, field, CString(CLoadStr(kStepTitle)), &step, 0, 1))
        return false;
    SetStepAngle(step);
    return true;
}

void CDrawToolbar::OnStepKillFocus()
{
    // Leaves before the fields are rewritten, since the refused text is still to be corrected.
    if (!ReadStepAngle())
        return;
    Hud(CString());
    RefreshFields();
}

void CDrawToolbar::OnQuantitySelect()
{
    if (auto* list = dynamic_cast<CComboEx*>(GetDlgItem(IDC_DR_ARC_QUANTITY)))
        SetArcQuantity(list->GetSelData());
}

void CDrawToolbar::OnJoinSelect()
{
    if (auto* list = dynamic_cast<CComboEx*>(GetDlgItem(IDC_DR_JOIN_TYPE)))
        SetJoinType(list->GetSelData());
}

// Runs on each keystroke, so the preview follows the typing. It sets the number and renews the
// preview, but does not call RefreshFields, which would reformat the text under the cursor.
void CDrawToolbar::OnValueChange(UINT id)
{
    // Texts written by the bar itself are not read back.
    if (!m_bSetUp || m_bPushing)
        return;
    CString text;
    GetDlgItemText(static_cast<int>(id), text);
    FieldText(static_cast<int>(id)) = text;
    CString error;
    // The error goes into the string and no message is asked for: a half typed value is normal
    // here.
    const double value = ReadValue(static_cast<int>(id), text, 0, &error);
    // A text that does not read (yet), or a negative distance, leaves the
    // value before it.
    if (!error.IsEmpty() || (id == IDC_DR_DISTANCE && value < -0.001))
        return;
    switch (id) {
    case IDC_DR_DISTANCE: m_dDistance = value; break;
    case IDC_DR_DIRECTION:
    case IDC_DR_ARC_DIRECTION: m_dDirection = Normalize(GridDirection(value)); break;
    case IDC_DR_RADIUS: m_dRadius = value; break;
    default: m_dArcValue = value; break;
    }
    UpdatePreview(0);
}

void CDrawToolbar::OnValueKillFocus(UINT id)
{
    // Texts written by the bar itself are not read back.
    if (!m_bSetUp || m_bPushing)
        return;
    CString text;
    GetDlgItemText(static_cast<int>(id), text);
    // What does not read, or a negative distance, is refused in its field:
    // nothing is drawn by a value the surveyor did not give.
    CString error, typed = text;
    const double value = ReadValue(static_cast<int>(id), text, 0, &error);
    CWnd* field = GetDlgItem(static_cast<int>(id));
    // A blank field is not refused even if it does not evaluate; it goes on to SetValueText. Only
    // the copy is trimmed, so the text passed on is the one typed.
    if (!error.IsEmpty() && !typed.Trim().IsEmpty()) {
        kv::entry::Refuse(field, LoadText(id == IDC_DR_DISTANCE || id == IDC_DR_RADIUS ? 15594 : 15595), error);
        return;
    }
    if (id == IDC_DR_DISTANCE && value < -0.001) {
        kv::entry::Refuse(field, LoadText(IDS_NEGATIVE_TITLE), LoadText(IDS_NEGATIVE));
        return;
    }
    SetValueText(static_cast<int>(id), text);
}

// Tells whether a typed name has to be refused, and refuses it in its field. Blank is allowed, and
// so is a name that either the reference lookup or the point store knows.
bool CDrawToolbar::RefusedPoint(int id, const CString& text)
{
    CString name = text;
    name.Trim();
    if (name.IsEmpty())
        return false;
    CgPoint* point = nullptr;
    CSurveyUtility* u = Utility();
    if (u && u->ResolvePointRef(name, &point, 0) == 1 && point)
        return false;
    if (CSvPnts* store = Store(); store && store->LookupPoint(name))
        return false;
    kv::entry::RefuseMissingPoint(GetDlgItem(id), name);
    return true;
}

void CDrawToolbar::OnStartKillFocus()
{
    // Texts written by the bar itself are not read back.
    if (!m_bSetUp || m_bPushing)
        return;
    UpdateData(TRUE);
    // A refused name does not reach SetStartText, so the earlier start id and the current figure
    // stay as they are.
    if (!RefusedPoint(IDC_DR_START, m_strStart))
        SetStartText(m_strStart);
    // Left for a map button (Fit, a zoom), the pick still waits for its point.
    if (m_nPickTarget != 0)
        ShowPrompt();
}

void CDrawToolbar::OnNextKillFocus()
{
    // Texts written by the bar itself are not read back.
    if (!m_bSetUp || m_bPushing)
        return;
    UpdateData(TRUE);
    // Leaving the field with a valid name can connect the points straight away, through
    // SetNextText. That arms the pick for the following point, which is why the target is tested
    // afterwards.
    if (!RefusedPoint(IDC_DR_NEXT, m_strNext))
        SetNextText(m_strNext);
    // Left for a map button (Fit, a zoom), the pick still waits for its point.
    if (m_nPickTarget != 0)
        ShowPrompt();
}

void CDrawToolbar::OnThirdKillFocus()
{
    // Texts written by the bar itself are not read back.
    if (!m_bSetUp || m_bPushing)
        return;
    UpdateData(TRUE);
    if (!RefusedPoint(IDC_DR_THIRD, m_strThird))
        SetThirdText(m_strThird);
    // Left for a map button (Fit, a zoom), the pick still waits for its point.
    if (m_nPickTarget != 0)
        ShowPrompt();
}

// Entering a point field arms the map for it, so the surveyor can type a name or tap the point.
void CDrawToolbar::OnStartFocus() { ArmPick(1); }
void CDrawToolbar::OnNextFocus() { ArmPick(2); }
void CDrawToolbar::OnThirdFocus() { ArmPick(3); }

void CDrawToolbar::OnOtherFocus()
{
    // A tap on the map while a value or a list has the focus must not land in the point field used
    // before.
    EndPick();
    ShowPrompt();
}

// Join mode makes its linework in ConnectPoints, so there is nothing to store. In the other modes
// the button stays enabled even without a valid preview, and OnStore then returns without doing
// anything.
void CDrawToolbar::OnUpdateStore(CCmdUI* pCmdUI) { pCmdUI->Enable(m_nMode != ModeJoin); }
void CDrawToolbar::OnUpdateUndo(CCmdUI* pCmdUI) { pCmdUI->Enable(!m_undo.empty()); }
void CDrawToolbar::OnUpdateAlways(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

LRESULT CDrawToolbar::OnT2MessageHandler(WPARAM wParam, LPARAM lParam) { return OnT2Message(wParam, lParam); }

void CDrawToolbar::OnPaint()
{
    // Needed even though nothing is drawn with it: it marks the window as painted, and without it
    // Windows would go on sending paint messages.
    CPaintDC dc(this);
    if (m_bSetUp && m_bLayoutDue)
        Layout();
}

// Places the controls in four columns: a caption and a field on the left, a caption and a field on
// the right. The alternative groups share the right-hand cells, and ShowGroups decides which one
// is seen.
void CDrawToolbar::Layout()
{
    CRect client;
    GetClientRect(&client);
    const int width = std::min(client.Width(), ScaleX(400));
    const int row = ScaleY(21), gap = ScaleY(1);
    // At 400 wide and no scaling: a quarter is 395 / 4 = 98, a caption 78 and a field 117. The
    // columns then begin at 1, 80, 198 and 277.
    const int quarter = (width - ScaleX(5)) / 4;
    const int captionW = static_cast<int>(quarter * 0.8);
    const int secondW = static_cast<int>(quarter * 1.2);
    const int x0 = client.left + ScaleX(1);
    const int x1 = x0 + captionW + ScaleX(1);
    const int x2 = x1 + secondW + ScaleX(1);
    const int x3 = x2 + captionW + ScaleX(1);
    const int right = client.left + width - ScaleX(1);
    // The last column takes what is left, so the fractions cut off above end up here: 399 - 277 =
    // 122 in the same example. The minimum keeps it usable in a narrow window.
    const int fourth = std::max(right - x3, ScaleX(20));
    auto place = [this](int id, int x, int y, int w, int h) {
        CWnd* c = GetDlgItem(id);
        if (!c)
            return;
        if (auto* combo = dynamic_cast<CComboEx*>(c)) {
            CRect r(x, y, x + w, y + h);
            combo->MoveWindow(r, TRUE);
        } else {
            // A tight window can give a size of zero or less, which is raised to one pixel.
            c->MoveWindow(x, y, std::max(w, 1), std::max(h, 1), TRUE);
        }
    };
    // Captions sit a little lower than their fields and are shortened by the same amount, so they
    // do not reach into the next row.
    auto caption = [&](int id, int x, int y, int w) { place(id, x, y + ScaleY(3), w, row - ScaleY(3)); };
    const int y1 = client.top + gap, y2 = y1 + row + gap, y3 = y2 + row + gap;
    caption(IDC_DR_START_LABEL, x0, y1, captionW);
    place(IDC_DR_START, x1, y1, secondW, row);
    caption(IDC_DR_MODE_LABEL, x0, y2, captionW);
    place(IDC_DR_MODE, x1, y2, secondW, row);
    caption(IDC_DR_DISTANCE_LABEL, x2, y1, captionW);
    caption(IDC_DR_ARC_LABEL1, x2, y1, captionW);
    caption(IDC_DR_JOIN_LABEL1, x2, y1, captionW);
    place(IDC_DR_DISTANCE, x3, y1, fourth, row);
    place(IDC_DR_ARC_DIRECTION, x3, y1, fourth, row);
    place(IDC_DR_JOIN_TYPE, x3, y1, fourth, row);
    caption(IDC_DR_DIRECTION_LABEL, x2, y2, captionW);
    place(IDC_DR_ARC_QUANTITY, x2, y2, captionW, row);
    caption(IDC_DR_THIRD_LABEL, x2, y2, captionW);
    place(IDC_DR_DIRECTION, x3, y2, fourth, row);
    place(IDC_DR_ARC_VALUE, x3, y2, fourth, row);
    place(IDC_DR_THIRD, x3, y2, fourth, row);
    caption(IDC_DR_RADIUS_LABEL, x2, y3, captionW);
    place(IDC_DR_RADIUS, x3, y3, fourth, row);
    caption(IDC_DR_NEXT_LABEL, x2, y3, captionW);
    place(IDC_DR_NEXT, x3, y3, fourth, row);
    // Two rows of two buttons below the fields of the first two columns.
    const int buttonsH = std::max((client.bottom - y3 - 2 * gap) / 2, ScaleY(12));
    // Two buttons share the width of the first two columns with a gap between them: (198 - 1 - 2)
    // / 2 = 97 in the example.
    const int bw = (x2 - x0 - ScaleX(2)) / 2;
    place(IDC_DR_STORE, x0, y3, bw, buttonsH);
    place(IDC_DR_STORE_EDIT, x0 + bw + ScaleX(1), y3, bw, buttonsH);
    place(IDC_DR_UNDO, x0, y3 + buttonsH + gap, bw, buttonsH);
    place(IDC_DR_CLOSE, x0 + bw + ScaleX(1), y3 + buttonsH + gap, bw, buttonsH);
    const int y4 = y3 + row + gap;
    const int bottomH = std::max(client.bottom - y4 - gap, ScaleY(12));
    const int halfFourth = fourth / 2;
    place(IDC_DR_CCW, x3, y4, halfFourth, bottomH);
    // The second button gets the remainder, so an odd width such as 121 splits into 60 and 61 and
    // the pair still fills the column.
    place(IDC_DR_CW, x3 + halfFourth, y4, fourth - halfFourth, bottomH);
    place(IDC_DR_TURN_LEFT, x3, y3, halfFourth, row);
    place(IDC_DR_TURN_RIGHT, x3 + halfFourth, y3, fourth - halfFourth, row);
    // The step list is kept at least one row high, even where the space left below is less.
    place(IDC_DR_STEP, x3, y4, fourth, std::max(bottomH, row));
    // Cleared at the end, so later paints skip the layout until ShowGroups or Init asks for it
    // again.
    m_bLayoutDue = 0;
}

void CDrawToolbar::ApplyScaling() { kv::cogo::ScaleToolbar(this, m_font); }
