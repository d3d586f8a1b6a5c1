/*
 * Offsets from a figure in three modes: a point at a typed station and offset, the station and
 * offset of a named point, or parallel copies of the whole figure. Field texts are read into
 * numbers; Compute draws the result as a sketch and sets the flag that storing needs. The two
 * point modes work on a private alignment built from the figure, which must be rebuilt when the
 * figure changes direction; the figure mode works on the nodes themselves. Negative offsets lie to
 * the left. SetObject sets up window, figure and alignment, in that order.
 */
#include "app/cogo/OffsetToolbar.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/cogo/CogoCommon.h"
#include "app/core/EntryRefusal.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/figures/Figures.h"
#include "app/mainframe/ComboEx.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/PickBars.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/SelectLineToolbar.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/SuspendRedraw.h"
#include "app/points/DlgEditPnts.h"
#include "app/project/AlignmentKV.h"
#include "app/project/CoordGeomKV.h"
#include "app/rawdata/TDSRaw.h"
#include "compute/cogo_angles.h"
#include "framework/DDX.h"
#include "model/CgPoint.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"
#include "ui/CKVBaseApp.h"
#include "ui/SegmentPnt.h"

IMPLEMENT_DYNAMIC(COffsetToolbar, CXGToolbar)

using namespace kv::cogo;

BEGIN_MESSAGE_MAP(COffsetToolbar, CXGToolbar)
ON_WM_PAINT()
ON_CBN_SELCHANGE(IDC_OF_MODE, OnModeChange)
ON_CBN_SETFOCUS(IDC_OF_MODE, OnEndPickFocus)
ON_EN_SETFOCUS(IDC_OF_START, OnEndPickFocus)
ON_EN_SETFOCUS(IDC_OF_POINT, OnPointFocus)
ON_EN_KILLFOCUS(IDC_OF_POINT, OnPointKillFocus)
ON_EN_CHANGE(IDC_OF_START, OnStartChange)
ON_EN_KILLFOCUS(IDC_OF_START, OnStartKillFocus)
ON_EN_CHANGE(IDC_OF_STATION, OnStationChange)
ON_EN_KILLFOCUS(IDC_OF_STATION, OnStationKillFocus)
ON_EN_CHANGE(IDC_OF_OFFSET, OnOffsetChange)
ON_EN_KILLFOCUS(IDC_OF_OFFSET, OnOffsetKillFocus)
ON_BN_CLICKED(IDC_OF_LEFT, OnLeft)
ON_BN_CLICKED(IDC_OF_RIGHT, OnRight)
ON_BN_CLICKED(IDC_OF_BOTH, OnBoth)
ON_BN_CLICKED(IDC_OF_STORE, OnStoreCmd)
ON_BN_CLICKED(IDC_OF_REVERSE, OnReverseCmd)
ON_BN_CLICKED(IDC_OF_SELECT, OnSelectLine)
ON_BN_CLICKED(IDC_OF_CLOSE, OnClose)
ON_COMMAND(IDC_BAR_CLOSE, OnClose)
ON_UPDATE_COMMAND_UI(IDC_OF_STORE, OnUpdateStore)
ON_UPDATE_COMMAND_UI(IDC_OF_SELECT, OnUpdateAlways)
ON_UPDATE_COMMAND_UI(IDC_OF_REVERSE, OnUpdateAlways)
ON_UPDATE_COMMAND_UI(IDC_OF_CLOSE, OnUpdateAlways)
END_MESSAGE_MAP()

namespace {

constexpr UINT IDS_MODE_POINT = 32103, IDS_HUD_POINT = 32106, IDS_LIMIT_TITLE = 32120, IDS_LIMIT = 32121,
               IDS_LIMIT_LEFT = 32122, IDS_LIMIT_RIGHT = 32123;
constexpr UINT IDS_TIP_SELECT = 32124, IDS_TIP_REVERSE = 32125, IDS_TIP_STORE = 32126, IDS_TIP_CLOSE = 32127;
constexpr int kPickCode = 2382;
constexpr int kOffsetMode = 12;
const wchar_t* const kSketch = L"offset";

bool IsArcNodeType(int type) { return type == 1 || type == 2 || type == 3; }

CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(AfxGetMainWnd()); }

CFigures* Figures()
{
    CKestrovaApp* app = App();
    return app ? app->GetFigures() : nullptr;
}

double PlanDistance(const Pnt& a, const Pnt& b) { return std::hypot(a.easting - b.easting, a.northing - b.northing); }

// The segment's point at its start or end (job units), offset to its right.
int SegmentEnd(const SegmentPnt* start, int atEnd, double offset, Pnt* out)
{
    const double station = atEnd ? CFigures::GetSegmentLength(start, 1) : 0.0;
    return CFigures::PointAtStationOffset(start, station, offset, out);
}

}  // namespace

COffsetToolbar::COffsetToolbar() : Object(nullptr)
{
    m_result.InitPnt();
    m_foot.InitPnt();
    // A working alignment of its own, never entered into the job's list.
    m_pAlignment = new AlignmentKV(nullptr);
}

COffsetToolbar::~COffsetToolbar()
{
    // The offset copies belong to the bar, not to the job's figures, so they are freed here along
    // with the alignment.
    DeleteOffsetFigures();
    delete m_pAlignment;
}

void COffsetToolbar::DeleteOffsetFigures()
{
    CFigures::FreeFigure(m_leftFigure);
    CFigures::FreeFigure(m_rightFigure);
    // Nulled because this runs before each rebuild as well as in the destructor; a second run must
    // not free the same figures again.
    m_leftFigure = m_rightFigure = nullptr;
}

void COffsetToolbar::StartOffset(FigInfo* figure, CgPoint* point)
{
    // A caller without a figure gets the active one; if there is none either, SetObject clears the
    // bar.
    if (!figure)
        if (CFigures* figures = Figures())
            figure = figures->GetActiveFigure();
    SetObject(figure, point);
}

void COffsetToolbar::EndOffset(int) { Compute(1); }

void COffsetToolbar::FirstSetup()
{
    // Runs once, at the first SetObject that finds a window; without a window the numbers and
    // modes still work.
    if (!m_hWnd || m_bSetUp)
        return;
    UpdateData(FALSE);
    m_controls.AttachAll<CBtn>(this, {IDC_OF_SELECT, IDC_OF_REVERSE, IDC_OF_STORE, IDC_OF_CLOSE});
    m_controls.Attach<CComboEx>(this, IDC_OF_MODE);
    m_controls.AttachAll<CEditEx>(this, {IDC_OF_POINT, IDC_OF_START, IDC_OF_STATION, IDC_OF_OFFSET});
    const struct {
        int id, image, disabled, size;
        UINT tip;
    } buttons[] = {{IDC_OF_SELECT, 0, 0, 32, IDS_TIP_SELECT},
                   {IDC_OF_REVERSE, 0, 0, 32, IDS_TIP_REVERSE},
                   {IDC_OF_STORE, 559, 3219, 16, IDS_TIP_STORE},
                   {IDC_OF_CLOSE, 593, 0, 16, IDS_TIP_CLOSE}};
    for (const auto& b : buttons)
        if (auto* btn = dynamic_cast<CBtn*>(GetDlgItem(b.id)))
            btn->Initialize(this, b.id, b.image, LoadText(b.tip), 0, b.size, 1);
    if (auto* store = dynamic_cast<CBtn*>(GetDlgItem(IDC_OF_STORE)))
        SetFocusCmd(store, IDC_OF_STORE);
    SetEscapeCmd(IDC_OF_CLOSE);
    if (auto* combo = dynamic_cast<CComboEx*>(GetDlgItem(IDC_OF_MODE))) {
        combo->ResetContent();
        for (UINT k = 0; k < 3; ++k)
            combo->AddItem(LoadText(IDS_MODE_POINT + k), k);
        combo->SelectData(m_nMode);
    }
    if (auto* e = dynamic_cast<CEditEx*>(GetDlgItem(IDC_OF_POINT)))
        e->Init(256 | 16 | 32, this);
    for (int id : {IDC_OF_START, IDC_OF_STATION, IDC_OF_OFFSET})
        if (auto* e = dynamic_cast<CEditEx*>(GetDlgItem(id)))
            e->Init(260, this);
    CKVBaseApp* app = KVGetApp();
    if (app && app->IsHD() && m_font.GetSafeHandle())
        for (CWnd* c = GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT))
            c->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.GetSafeHandle()), TRUE);
    // Set after the fields have been given their formats and before ApplyMode. Until then the edit
    // fields' change and focus handlers return at once, so notices raised by this setup are not
    // read as input.
    m_bSetUp = 1;
    ApplyMode(m_nMode);
    SetInitialized(1);
}

void COffsetToolbar::SetObject(FigInfo* figure, CgPoint* point)
{
    FirstSetup();
    m_pNamedPoint = point;
    if (point) {
        m_strPoint = point->getName();
        // A point handed in forces the mode that answers for a named point; the list, m_nMode and
        // the visible fields must change together.
        if (auto* combo = m_hWnd ? dynamic_cast<CComboEx*>(GetDlgItem(IDC_OF_MODE)) : nullptr)
            combo->SelectData(ModeStationOffset);
        const int old = m_nMode;
        m_nMode = ModeStationOffset;
        ApplyMode(old);
    } else {
        m_strPoint.Empty();
    }
    m_figure = figure;
    if (!figure) {
        m_dOffset = m_dStartStation = m_dStation = 0.0;
        m_strPoint.Empty();
        m_pNamedPoint = nullptr;
    }
    // Built after the figure and the start station are settled and before RefreshFields, whose
    // Compute asks the alignment for positions.
    BuildAlignment();
    m_bLayoutDue = 1;
    RefreshFields();
    if (m_nMode == ModeStationOffset && m_hWnd)
        GiveFocus(GetDlgItem(IDC_OF_POINT));
}

void COffsetToolbar::BuildAlignment()
{
    if (!m_figure || !m_pAlignment)
        return;
    CoordGeomCollectionKV& groups = m_pAlignment->getCoordGeoms();
    // Emptied first, or the geometry of the former figure or direction would stay in front of the
    // new one.
    groups.DeleteAll();
    auto* group = new CoordGeomKV(&groups);
    groups.AddTail(group);
    m_pAlignment->setStaStart(m_dStartStation);
    group->BuildFromFigure(m_figure->first);
}

// Reads a distance or, with station set, a station. A text that reads sets value and gives true; a
// blank text gives true but leaves value as it was; one that does not read gives false and also
// leaves value alone. So an offset field blanked after 5 still means 5.
bool COffsetToolbar::Eval(const CString& text, int station, double* value, CString* error) const
{
    CSurveyUtility* u = Utility();
    CString typed = text;
    if (!u || typed.Trim().IsEmpty())
        return true;
    CString reason;
    const double read = u->EvalDistanceInput(typed, 0, 0, 0, &reason, 1, station ? 0 : 1);
    if (!reason.IsEmpty()) {
        if (error)
            *error = reason;
        return false;
    }
    *value = read;
    return true;
}

bool COffsetToolbar::ReadField(int id)
{
    if (!m_hWnd || !m_bSetUp)
        return true;
    UpdateData(TRUE);
    CWnd* field = GetDlgItem(id);
    // What does not read, or a name the project does not hold, is refused in
    // its field: nothing is computed or stored from a value the surveyor did
    // not give.
    if (id == IDC_OF_POINT) {
        SetPointText(m_strPoint);
        return !kv::entry::HoldsRefusedEntry(field);
    }
    CString& text = id == IDC_OF_OFFSET ? m_strOffset : id == IDC_OF_STATION ? m_strStation : m_strStartStation;
    double value = 0.0;
    CString error;
    // value serves this trial alone; the setters below evaluate the text again into their own
    // member, reformat the field and compute.
    if (!Eval(text, id != IDC_OF_OFFSET, &value, &error)) {
        // The result shown while the entry was typed goes with it.
        Compute(1);
        kv::entry::Refuse(field, LoadText(15594), error);
        return false;
    }
    if (id == IDC_OF_OFFSET)
        SetOffsetText(text);
    else if (id == IDC_OF_STATION)
        SetStationText(text);
    else
        SetStartStationText(text);
    return true;
}

void COffsetToolbar::PushTexts()
{
    if (!m_hWnd)
        return;
    // The fields' own change notices must not read the texts back while
    // they are written.
    m_bPushing = 1;
    UpdateData(FALSE);
    m_bPushing = 0;
}

// Brings fields, side buttons and result in line with the numbers. Texts are made from the numbers
// first, then the point's name is resolved, then all fields are written together. Compute comes
// last and may rewrite station and offset in the named-point mode.
void COffsetToolbar::RefreshFields()
{
    if (CSurveyUtility* u = Utility()) {
        CSurveyUtility::DistanceOptions station;
        station.mode = 1;
        u->FormatDistance(m_strStartStation, m_dStartStation, station);
        u->FormatDistance(m_strStation, m_dStation, station);
        u->FormatDistance(m_strOffset, m_dOffset, CSurveyUtility::DistanceOptions{});
    }
    ResolvePoint(0);
    PushTexts();
    UpdateSideButtons();
    Compute(0);
}

// message selects what happens to a name that does not resolve: 0 clears the name and the point, 1
// passes a flag on to the lookup, and 2 changes nothing here and leaves the refusal to
// SetPointText. A name that resolves is replaced by the point's own name.
int COffsetToolbar::ResolvePoint(int message)
{
    CgPoint* point = nullptr;
    CSurveyUtility* u = Utility();
    if (!m_strPoint.IsEmpty() && u && u->ResolvePointRef(m_strPoint, &point, message == 1 ? 1 : 0) == 1 && point) {
        m_pNamedPoint = point;
        m_strPoint = point->getName();
        return 1;
    }
    if (message == 0) {
        m_strPoint.Empty();
        m_pNamedPoint = nullptr;
    }
    return 0;
}

void COffsetToolbar::UpdateSideButtons()
{
    // Both sides at once make sense for whole figures; the other modes give a single point, so the
    // choice falls back to left.
    if (m_nMode != ModeFigure && m_nSide == 2)
        m_nSide = 0;
    if (!m_hWnd)
        return;
    const int ids[3] = {IDC_OF_LEFT, IDC_OF_RIGHT, IDC_OF_BOTH};
    for (int i = 0; i < 3; ++i)
        if (GetDlgItem(ids[i]))
            CheckDlgButton(ids[i], i == m_nSide ? BST_CHECKED : BST_UNCHECKED);
}

void COffsetToolbar::ApplyMode(int oldMode)
{
    if (m_nMode == ModePoint && oldMode == ModeStationOffset) {
        // The signed offset of a measured point becomes a side and a
        // distance.
        m_nSide = m_dOffset < 0.0 ? 0 : 1;
        // An offset of -3.5 has become side 0 and 3.5. Compute negates the offset on side 0, so a
        // value left at -3.5 would land on the right.
        m_dOffset = std::fabs(m_dOffset);
    }
    if (m_hWnd) {
        // The three columns are the modes 0, 1 and 2, read with m_nMode as the index, so the mode
        // must stay in that range; SetMode turns others away.
        const struct {
            int id;
            bool shown[3];
        } shown[] = {{IDC_OF_POINT, {false, true, false}},  {IDC_OF_POINT_LABEL, {false, true, false}},
                     {IDC_OF_START, {true, true, false}},   {IDC_OF_START_LABEL, {true, true, false}},
                     {IDC_OF_STATION, {true, true, false}}, {IDC_OF_STATION_LABEL, {true, true, false}},
                     {IDC_OF_LEFT, {true, false, true}},    {IDC_OF_RIGHT, {true, false, true}},
                     {IDC_OF_BOTH, {false, false, true}}};
        for (const auto& s : shown)
            if (CWnd* w = GetDlgItem(s.id))
                w->ShowWindow(s.shown[m_nMode] ? SW_SHOW : SW_HIDE);
        // In the named-point mode station and offset are results, so they cannot be typed.
        for (int id : {IDC_OF_STATION, IDC_OF_OFFSET})
            if (auto* e = dynamic_cast<CEdit*>(GetDlgItem(id)))
                e->SetReadOnly(m_nMode == ModeStationOffset);
        Invalidate();
    }
    m_bLayoutDue = 1;
}

void COffsetToolbar::SetMode(int mode)
{
    if (mode < 0 || mode > 2)
        return;
    if (auto* combo = m_hWnd ? dynamic_cast<CComboEx*>(GetDlgItem(IDC_OF_MODE)) : nullptr)
        combo->SelectData(mode);
    const int old = m_nMode;
    m_nMode = mode;
    ApplyMode(old);
    RefreshFields();
    if (m_nMode == ModeStationOffset && m_hWnd)
        GiveFocus(GetDlgItem(IDC_OF_POINT));
}

void COffsetToolbar::SetSide(int side)
{
    m_nSide = std::clamp(side, 0, 2);
    m_bWarnOnce = 1;
    UpdateSideButtons();
    Compute(0);
}

void COffsetToolbar::SetOffsetText(const CString& text)
{
    m_strOffset = text;
    Eval(text, 0, &m_dOffset);
    RefreshFields();
}

void COffsetToolbar::SetStationText(const CString& text)
{
    m_strStation = text;
    Eval(text, 1, &m_dStation);
    RefreshFields();
}

void COffsetToolbar::SetStartStationText(const CString& text)
{
    m_strStartStation = text;
    Eval(text, 1, &m_dStartStation);
    // The alignment holds its own start station, so a change is passed on before RefreshFields
    // computes.
    if (m_pAlignment)
        m_pAlignment->setStaStart(m_dStartStation);
    RefreshFields();
}

void COffsetToolbar::SetPointText(const CString& text)
{
    m_strPoint = text;
    m_strPoint.Trim();
    if (!m_strPoint.IsEmpty() && ResolvePoint(2) != 1) {
        // No station and offset of a point the project does not hold: the
        // last point's result goes with it.
        m_pNamedPoint = nullptr;
        Compute(0);
        kv::entry::RefuseMissingPoint(m_hWnd ? GetDlgItem(IDC_OF_POINT) : nullptr, m_strPoint);
        return;
    }
    Compute(0);
}

void COffsetToolbar::EndPick()
{
    if (!m_bSetUp)
        return;
    Hud(CString());
    pickbars::EndMapPick();
}

// ---------------------------------------------------------------- compute

bool COffsetToolbar::CheckOffsetLimit()
{
    m_bTooLarge = 0;
    // The test applies to figure copies whose first segment is an arc; anything else passes here.
    if (!m_figure || !m_figure->first || m_nMode != ModeFigure)
        return true;
    const SegmentPnt* first = m_figure->first;
    Pnt centre;
    centre.InitPnt();
    if (!first->next || !IsArcNodeType(first->next->type) || CFigures::GetArcCentre(first, &centre) != 1)
        return true;
    const SegmentPnt* end = CFigures::GetSegmentEndNode(first);
    Pnt middle;
    middle.InitPnt();
    if (!end || CFigures::PointAtStationOffset(first, CFigures::GetSegmentLength(first, 1) * 0.5, 0.0, &middle) != 1)
        return true;
    // Compares the direction to the arc's end with the direction to its middle, both seen from the
    // start. A quarter circle turning right from north has its end at 45 degrees and its middle at
    // 22.5, so turn is 22.5.
    double turn = azm(&first->pnt, &end->pnt) - azm(&first->pnt, &middle);
    // Brought into the range -180 to 180 so that the sign holds across north: 10 - 350 = -340
    // becomes 20.
    while (turn > 180.0)
        turn -= 360.0;
    while (turn < -180.0)
        turn += 360.0;
    // right names the side to which the arc bulges from its chord; the centre is on the other
    // side. In the quarter circle it is false and the centre lies to the right, so side 1 is the
    // one with a limit.
    const bool right = turn < 0.0;
    double limit = kNoLimit;
    // An offset towards the centre of at least the radius folds the arc.
    if (!right && (m_nSide == 1 || m_nSide == 2)) {
        // The limit is the radius, taken as the distance from centre to start: at radius 20 an
        // offset of 19.9 passes and 20 is refused.
        limit = PlanDistance(centre, first->pnt);
        // m_nLimitedSide holds the bulging side, opposite to the side that is limited, which is
        // why ShowLimitMessage pairs 1 with the left text.
        m_nLimitedSide = 0;
    } else if (right && (m_nSide == 0 || m_nSide == 2)) {
        limit = PlanDistance(centre, first->pnt);
        m_nLimitedSide = 1;
    }
    const double offset = std::fabs(m_dOffset);
    if (offset < limit)
        return true;
    if (NDCModel* model = Model())
        model->DeleteSketch(kSketch);
    m_bTooLarge = 1;
    return false;
}

void COffsetToolbar::ShowLimitMessage()
{
    // Compute runs at each keystroke, so the notice is shown once and then stays quiet until
    // SetSide arms it again.
    if (!m_bWarnOnce)
        return;
    m_bWarnOnce = 0;
    CString text = LoadText(IDS_LIMIT);
    if (m_nSide == 2)
        text += LoadText(m_nLimitedSide == 1 ? IDS_LIMIT_LEFT : IDS_LIMIT_RIGHT);
    CPrompt prompt(LoadText(IDS_LIMIT_TITLE), 4);
    prompt.ShowNotice(text);
}

void COffsetToolbar::Compute(int clearOnly)
{
    // A pass starts with no result and no sketch, and the branches below set the flag again on
    // success. With clearOnly, that clearing and the map update are all that happens.
    m_bResultReady = 0;
    NDCModel* model = Model();
    if (model)
        model->DeleteSketch(kSketch);
    CMainFrame* frame = Frame();
    const bool active = frame && frame->GetUIMode() == kOffsetMode;
    if (!clearOnly && active && m_figure && CheckOffsetLimit()) {
        nvgraphics::Key sketch = model ? model->ResetSketch(kSketch) : 0;
        if (model && sketch)
            CFigures::DrawFigureCopy(m_figure, model->OpenStyledSegment(sketch, 1, 1, 2), 1);
        if (m_nMode == ModePoint) {
            const double offset = m_nSide == 0 ? -m_dOffset : m_dOffset;
            m_result.InitPnt();
            m_foot.InitPnt();
            // m_foot is the point on the figure at the same station. Both must be found: without a
            // foot there is no offset line to draw and no result.
            if (m_pAlignment->StaOffsetToPoint(&m_result, m_dStation, offset, 0) == 1 &&
                m_pAlignment->StaOffsetToPoint(&m_foot, m_dStation, 0.0, 0) == 1) {
                if (model && sketch) {
                    model->InsertStyledLine(sketch, m_foot, m_result, 1, 1, 1, 0);
                    model->InsertSketchMarker(sketch, m_result, 5, L"(*)", 4, 1, 3);
                }
                m_bResultReady = 1;
            }
        } else if (m_nMode == ModeStationOffset) {
            m_result.InitPnt();
            m_foot.InitPnt();
            if (m_pNamedPoint) {
                m_pNamedPoint->getPnt(&m_result);
                if (model && sketch)
                    model->InsertSketchMarker(sketch, m_result, 5, L"(*)", 4, 1, 1);
                double station = 0.0, offset = 0.0;
                // The reverse of the mode above: the point gives station and offset, and the
                // station then gives the foot on the figure, which is what OnStore stores in this
                // mode.
                if (m_pAlignment->PointToStaOffset(&station, &offset, m_result, 0) == 1 &&
                    m_pAlignment->StaOffsetToPoint(&m_foot, station, 0.0, 0) == 1) {
                    m_dStation = station;
                    m_dOffset = offset;
                    if (model && sketch) {
                        model->InsertStyledLine(sketch, m_foot, m_result, 1, 1, 1, 0);
                        model->InsertSketchMarker(sketch, m_foot, 5, L"(*)", 4, 1, 3);
                    }
                    if (CSurveyUtility* u = Utility()) {
                        CSurveyUtility::DistanceOptions options;
                        options.mode = 1;
                        u->FormatDistance(m_strStation, m_dStation, options);
                        u->FormatDistance(m_strOffset, m_dOffset, CSurveyUtility::DistanceOptions{});
                    }
                    // Shows the station and offset just found in their read-only fields. PushTexts
                    // writes the start field too, whose change notice would lead back into Compute
                    // if it were not muted.
                    PushTexts();
                    m_bResultReady = 1;
                }
            }
        } else {
            m_bResultReady = BuildOffsetFigures();
        }
    }
    UpdateMap();
    if (!clearOnly && m_bTooLarge)
        ShowLimitMessage();
}

// Sets joint, the copy's node between two segments, to the corner of their offset lines or arcs.
// arriving and leaving are the start nodes of the two source segments, and a segment's type sits
// on the node after its start. 0 means that a segment is incomplete or an end could not be offset;
// without a leaving segment or a joint there is nothing to do and the answer is 1.
int COffsetToolbar::ComputeCorner(double offset, const SegmentPnt* arriving, const SegmentPnt* leaving,
                                  SegmentPnt* joint)
{
    if (!leaving || !joint)
        return 1;
    if (!arriving || !arriving->next || !leaving->next)
        return 0;
    Pnt as, ae, ls, le;
    as.InitPnt();
    ae.InitPnt();
    ls.InitPnt();
    le.InitPnt();
    if (SegmentEnd(arriving, 0, offset, &as) != 1 || SegmentEnd(arriving, 1, offset, &ae) != 1 ||
        SegmentEnd(leaving, 0, offset, &ls) != 1 || SegmentEnd(leaving, 1, offset, &le) != 1)
        return 0;
    const int arrivingType = arriving->next->type;
    const int leavingType = leaving->next->type;
    // The offset end of the arriving segment stands in when no intersection is found, as with two
    // lines running in one direction.
    double e = ae.easting, n = ae.northing;
    auto nearer = [&](const Pnt& to, double xa, double ya, double xb, double yb) {
        // A line that touches the circle meets it where the two roots
        // merge; their middle is the touching point free of the root's
        // rounding.
        if (std::hypot(xa - xb, ya - yb) < 0.002) {
            e = (xa + xb) * 0.5;
            n = (ya + yb) * 0.5;
            return;
        }
        // Of two crossings, the one nearer to the arc's own offset end is the corner; the other is
        // where the line cuts the circle elsewhere.
        const bool first = std::hypot(xa - to.easting, ya - to.northing) <= std::hypot(xb - to.easting, yb - to.northing);
        e = first ? xa : xb;
        n = first ? ya : yb;
    };
    if (IsArcNodeType(arrivingType)) {
        // Arc first: the default is the arc's offset end, which also serves when another arc
        // follows.
        e = ae.easting;
        n = ae.northing;
        Pnt centre;
        centre.InitPnt();
        if (leavingType == SegmentPnt::kLine && CFigures::GetArcCentre(arriving, &centre) == 1) {
            double xa = 0, ya = 0, xb = 0, yb = 0;
            // The offset arc keeps its centre, so its radius is the distance from there to its
            // offset end: an arc of radius 20 offset 5 outwards is met as a circle of radius 25.
            if (CSurveyUtility::LineCircleIntersect(ls.easting, ls.northing, le.easting, le.northing, centre.easting,
                                                    centre.northing, PlanDistance(centre, ae), &xa, &ya, &xb, &yb))
                nearer(ae, xa, ya, xb, yb);
        }
    } else if (IsArcNodeType(leavingType)) {
        // Line into arc is the mirror case, with the offset start of the leaving arc as the
        // default and as the place to stay near.
        e = ls.easting;
        n = ls.northing;
        Pnt centre;
        centre.InitPnt();
        if (arrivingType == SegmentPnt::kLine && CFigures::GetArcCentre(leaving, &centre) == 1) {
            double xa = 0, ya = 0, xb = 0, yb = 0;
            if (CSurveyUtility::LineCircleIntersect(as.easting, as.northing, ae.easting, ae.northing, centre.easting,
                                                    centre.northing, PlanDistance(centre, ls), &xa, &ya, &xb, &yb))
                nearer(ls, xa, ya, xb, yb);
        }
    } else {
        double x = 0, y = 0;
        // Lines running north from 0,0 to 0,100 and then east to 100,100, offset 5 to the right,
        // lie along easting 5 and northing 95, so their corner is at easting 5, northing 95.
        if (CSurveyUtility::LineLineIntersect(as.easting, as.northing, ae.easting, ae.northing, ls.easting,
                                              ls.northing, le.easting, le.northing, &x, &y)) {
            e = x;
            n = y;
        }
    }
    joint->pnt.easting = e;
    joint->pnt.northing = n;
    // An arc through three points also has a node between its ends, which must move with the
    // corner. It keeps its station and shifts by the same offset. joint->next can be set here
    // because the caller has copied the whole node list beforehand.
    if (leavingType == SegmentPnt::kArc3Point && joint->next) {
        double station = 0.0;
        Pnt placed;
        placed.InitPnt();
        if (CFigures::StationOffsetToFigure(leaving, leaving->next->pnt, &station, nullptr, nullptr) == 1 &&
            CFigures::PointAtStationOffset(leaving, station, offset, &placed) == 1) {
            joint->next->pnt.easting = placed.easting;
            joint->next->pnt.northing = placed.northing;
        }
    }
    return 1;
}

int COffsetToolbar::BuildOffsetFigures()
{
    // The copies of the last pass are released first, so an early return below leaves both
    // pointers null and nothing stale to store.
    DeleteOffsetFigures();
    if (!m_figure || !m_figure->first)
        return 0;
    const bool closed = CFigures::IsClosedByIds(m_figure) == 1;
    std::vector<const SegmentPnt*> source;
    // The cap ends the walk should the node list run in a circle.
    for (const SegmentPnt* n = m_figure->first; n && source.size() < 100000; n = n->next)
        source.push_back(n);
    // The segments' start nodes, in order, and their index in source.
    std::vector<size_t> starts;
    for (const SegmentPnt* s = m_figure->first; s && CFigures::GetSegmentEndNode(s);
         s = CFigures::GetNextSegmentStart(s)) {
        // The search gives the start's position in source. nodes is filled in the same order, so
        // one index serves the original and the copy.
        starts.push_back(static_cast<size_t>(std::find(source.begin(), source.end(), s) - source.begin()));
        if (starts.size() > source.size())
            break;
    }
    if (starts.empty())
        return 0;
    int result = 1;
    for (int copy = 0; copy < 2; ++copy) {
        // Copy 0 is the left one and copy 1 the right one; side 2 builds both.
        if ((copy == 0 && m_nSide == 1) || (copy == 1 && m_nSide == 0))
            continue;
        const double offset = copy == 0 ? -m_dOffset : m_dOffset;
        FigInfo* figure = CFigures::NewFigInfo();
        figure->fc = m_figure->fc;
        std::vector<SegmentPnt*> nodes;
        SegmentPnt* previous = nullptr;
        for (const SegmentPnt* n : source) {
            SegmentPnt* node = CFigures::NewNode(figure, &n->pnt, n->type, previous);
            // Nodes that will lie at new places lose key, identifier and description, so that they
            // do not pass for the source points. Arc centres keep theirs, since an offset arc has
            // the same centre.
            if (n->type == SegmentPnt::kLine || n->type == SegmentPnt::kArc3Point) {
                node->pnt.key = 0;
                node->pnt.SetIdTxt(L"");
                node->pnt.SetDesc(L"");
            }
            if (!previous)
                figure->first = node;
            previous = node;
            nodes.push_back(node);
        }
        figure->count = static_cast<std::int32_t>(nodes.size());
        const SegmentPnt* firstSegment = source[starts.front()];
        const SegmentPnt* lastSegment = source[starts.back()];
        Pnt p;
        p.InitPnt();
        // The ends of an open figure touch just one segment, so they are offset from that segment
        // alone; a closed figure gets a true corner there.
        if (!closed) {
            if (SegmentEnd(firstSegment, 0, offset, &p) == 1) {
                nodes.front()->pnt.easting = p.easting;
                nodes.front()->pnt.northing = p.northing;
            }
        } else {
            // The closing corner: the last segment arrives where the first
            // one leaves.
            ComputeCorner(offset, lastSegment, firstSegment, nodes.front());
        }
        // ComputeCorner places the middle node of the segment that leaves a corner. The first
        // segment of an open figure leaves no corner, so its middle node is placed here.
        if (firstSegment->next && firstSegment->next->type == SegmentPnt::kArc3Point) {
            double station = 0.0;
            if (CFigures::StationOffsetToFigure(firstSegment, firstSegment->next->pnt, &station, nullptr, nullptr) ==
                    1 &&
                CFigures::PointAtStationOffset(firstSegment, station, offset, &p) == 1) {
                nodes[starts.front() + 1]->pnt.easting = p.easting;
                nodes[starts.front() + 1]->pnt.northing = p.northing;
            }
        }
        // Inner corners: with three segments, k = 0 joins segments 0 and 1 at the start node of 1,
        // and k = 1 joins 1 and 2 at the start of 2.
        for (size_t k = 0; k + 1 < starts.size(); ++k)
            result = ComputeCorner(offset, source[starts[k]], source[starts[k + 1]], nodes[starts[k + 1]]);
        const SegmentPnt* lastEnd = CFigures::GetSegmentEndNode(lastSegment);
        const size_t lastIndex =
            static_cast<size_t>(std::find(source.begin(), source.end(), lastEnd) - source.begin());
        // The search gives source.size() for an end node that is not in the list; this test keeps
        // that from being used as an index.
        if (lastIndex < nodes.size()) {
            if (!closed) {
                if (SegmentEnd(lastSegment, 1, offset, &p) == 1) {
                    nodes[lastIndex]->pnt.easting = p.easting;
                    nodes[lastIndex]->pnt.northing = p.northing;
                }
            } else {
                // The last node repeats the first one's position instead of being computed anew,
                // so the copy closes without a rounding gap.
                nodes[lastIndex]->pnt.easting = nodes.front()->pnt.easting;
                nodes[lastIndex]->pnt.northing = nodes.front()->pnt.northing;
            }
        }
        (copy == 0 ? m_leftFigure : m_rightFigure) = figure;
    }
    NDCModel* model = Model();
    if (model && (m_leftFigure || m_rightFigure)) {
        const nvgraphics::Key sketch = model->ResetSketch(kSketch);
        CFigures::DrawFigureCopy(m_figure, model->OpenStyledSegment(sketch, 1, 1, 2), 1);
        for (FigInfo* f : {m_leftFigure, m_rightFigure})
            if (f)
                CFigures::DrawFigureCopy(f, model->OpenStyledSegment(sketch, 3, 1, 1), 0);
    }
    return result;
}

void COffsetToolbar::StoreOffsetFigures()
{
    CFigures* figures = Figures();
    if (!figures || !m_figure)
        return;
    WaitCursor wait;
    CSuspendRedraw suspend(1);
    CKestrovaApp* app = App();
    FeatureControl* feature = app ? app->GetCurrentFeature() : nullptr;
    const bool closed = CFigures::IsClosedByIds(m_figure) == 1;
    for (FigInfo* copy : {m_leftFigure, m_rightFigure}) {
        if (!copy)
            continue;
        FigInfo* built = nullptr;
        Pnt firstPoint;
        firstPoint.InitPnt();
        for (const SegmentPnt* n = copy->first; n; n = n->next) {
            Pnt p = n->pnt;
            if (n->type == SegmentPnt::kLine || n->type == SegmentPnt::kArc3Point) {
                // The closing node reuses the first stored point with its identifier, so the new
                // figure closes on one point instead of storing a second at the same place.
                if (!n->next && built && closed) {
                    p = firstPoint;
                } else if (StoreNextPoint(&p) != 1) {
                    continue;
                }
            }
            int command = 0, longArc = 0;
            switch (n->type) {
            case SegmentPnt::kLine: command = 2332; break;
            case SegmentPnt::kArc1: command = 2336; break;
            case SegmentPnt::kArc2:
                command = 2336;
                longArc = 1;
                break;
            case SegmentPnt::kArc3Point: command = 2334; break;
            default: break;
            }
            FigInfo* was = built;
            built = command ? figures->AddPoint(&p, command, feature, built, 0, longArc) : nullptr;
            // The node that starts the figure supplies the closing point. p is taken after it has
            // been stored, so it carries the identifier it was stored under.
            if (built && !was)
                firstPoint = p;
        }
    }
    UpdateMap();
}

void COffsetToolbar::OnStore()
{
    // The entry still being typed (Store tapped or Enter pressed in the
    // field) is read as leaving the field reads it; one refused and still
    // there stops here.
    if (m_bSetUp && !kv::entry::ReadPendingEntries(this, {IDC_OF_POINT, IDC_OF_START, IDC_OF_STATION, IDC_OF_OFFSET},
                                                   [this](int id) {
                                                       // In the named-point mode these two fields show
                                                       // results and are not read as entries.
                                                       if ((id == IDC_OF_STATION || id == IDC_OF_OFFSET) &&
                                                           m_nMode == ModeStationOffset)
                                                           return true;
                                                       return ReadField(id);
                                                   }))
        return;
    if (!m_bResultReady)
        return;
    EndPick();
    if (m_nMode == ModeFigure) {
        StoreOffsetFigures();
        Compute(0);
        return;
    }
    // The point mode stores the offset point; the named-point mode stores the foot on the figure,
    // as the point itself is in the project already.
    Pnt p = m_nMode == ModePoint ? m_result : m_foot;
    CDlgEditPnts edit(nullptr);
    edit.EditPoint(&p, EDITPNT_ROLE_CALCULATED, nullptr, nullptr, CString());
    Compute(0);
}

void COffsetToolbar::OnReverse()
{
    EndPick();
    if (!m_figure)
        return;
    {
        WaitCursor wait;
        if (CFigures* figures = Figures())
            figures->ReverseFigure(m_figure, nullptr);
        // The alignment still runs in the old direction. Without the rebuild, stations would count
        // from the former start and the sides would be swapped.
        BuildAlignment();
    }
    Compute(0);
}

void COffsetToolbar::InputCallback(int code, void* data, LONG, DWORD)
{
    if (code != kPickCode || !data)
        return;
    // The pointer arrives untyped and is taken for an Object, so a sender must pass an Object
    // pointer; the dynamic cast then turns away objects that are not points.
    auto* point = dynamic_cast<CgPoint*>(static_cast<Object*>(data));
    if (!point)
        return;
    m_strPoint = point->getName();
    PushTexts();
    SetPointText(m_strPoint);
    if (m_hWnd)
        if (CWnd* field = GetDlgItem(IDC_OF_POINT))
            field->SetFocus();
}

// ---------------------------------------------------------------- messages

void COffsetToolbar::DoDataExchange(CDataExchange* pDX)
{
    CXGToolbar::DoDataExchange(pDX);
    const struct {
        int id;
        CString* text;
    } fields[] = {{IDC_OF_OFFSET, &m_strOffset},
                  {IDC_OF_POINT, &m_strPoint},
                  {IDC_OF_STATION, &m_strStation},
                  {IDC_OF_START, &m_strStartStation}};
    for (const auto& f : fields)
        if (GetDlgItem(f.id))
            kv::entry::DDX_Entry(pDX, f.id, *f.text);
}

void COffsetToolbar::OnModeChange()
{
    auto* combo = dynamic_cast<CComboEx*>(GetDlgItem(IDC_OF_MODE));
    if (combo)
        SetMode(combo->GetSelData());
}

void COffsetToolbar::OnLeft() { SetSide(0); }
void COffsetToolbar::OnRight() { SetSide(1); }
void COffsetToolbar::OnBoth() { SetSide(2); }
void COffsetToolbar::OnStoreCmd() { OnStore(); }
void COffsetToolbar::OnReverseCmd() { OnReverse(); }

void COffsetToolbar::OnSelectLine()
{
    EndPick();
    if (CMainFrame* frame = Frame()) {
        frame->ShowOffsetToolbar(0, nullptr, 0, nullptr, 0);
        frame->ShowSelectLineToolbar(1, this, 0);
    }
}

void COffsetToolbar::OnClose()
{
    EndPick();
    if (CMainFrame* frame = Frame())
        frame->ShowOffsetToolbar(0, nullptr, 0, nullptr, 1);
}

void COffsetToolbar::OnEndPickFocus() { EndPick(); }

void COffsetToolbar::OnPointFocus()
{
    if (!m_bSetUp)
        return;
    Hud(LoadText(IDS_HUD_POINT));
    // The bar names itself as the receiver, so that map picks can come back through InputCallback.
    if (CMainFrame* frame = Frame())
        frame->SetPickMode(2, this);
}

void COffsetToolbar::OnPointKillFocus()
{
    if (m_bPushing || !m_bSetUp)
        return;
    ReadField(IDC_OF_POINT);
}

void COffsetToolbar::OnStartChange()
{
    if (m_bPushing || !m_bSetUp)
        return;
    UpdateData(TRUE);
    // A text that does not read (yet) leaves the value before it and shows
    // no result.
    if (!Eval(m_strStartStation, 1, &m_dStartStation)) {
        Compute(1);
        return;
    }
    m_pAlignment->setStaStart(m_dStartStation);
    // While typing, the number and the result follow, but the text is formatted when the field is
    // left, as reformatting it now would disturb the entry.
    Compute(0);
}

void COffsetToolbar::OnStartKillFocus()
{
    if (m_bPushing || !m_bSetUp)
        return;
    ReadField(IDC_OF_START);
}

void COffsetToolbar::OnStationChange()
{
    if (m_bPushing || !m_bSetUp || m_nMode == ModeStationOffset)
        return;
    UpdateData(TRUE);
    // Draws with a text that reads and just clears otherwise; a refusal waits until the field is
    // left.
    Compute(Eval(m_strStation, 1, &m_dStation) ? 0 : 1);
}

void COffsetToolbar::OnStationKillFocus()
{
    if (m_bPushing || !m_bSetUp || m_nMode == ModeStationOffset)
        return;
    ReadField(IDC_OF_STATION);
}

void COffsetToolbar::OnOffsetChange()
{
    if (m_bPushing || !m_bSetUp || m_nMode == ModeStationOffset)
        return;
    UpdateData(TRUE);
    Compute(Eval(m_strOffset, 0, &m_dOffset) ? 0 : 1);
}

void COffsetToolbar::OnOffsetKillFocus()
{
    if (m_bPushing || !m_bSetUp || m_nMode == ModeStationOffset)
        return;
    ReadField(IDC_OF_OFFSET);
}

void COffsetToolbar::OnUpdateStore(CCmdUI* pCmdUI) { pCmdUI->Enable(m_bResultReady == 1); }
void COffsetToolbar::OnUpdateAlways(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void COffsetToolbar::OnPaint()
{
    CPaintDC dc(this);
    if (m_bSetUp && m_bLayoutDue)
        Layout();
}

void COffsetToolbar::Layout()
{
    CRect client;
    GetClientRect(&client);
    const int width = std::min(client.Width(), ScaleX(400));
    const int row = ScaleY(21), gap = ScaleY(1);
    const int left = client.left + ScaleX(1);
    auto place = [this](int id, int x, int y, int w, int h) {
        CWnd* c = GetDlgItem(id);
        if (!c)
            return;
        if (auto* combo = dynamic_cast<CComboEx*>(c)) {
            CRect r(x, y, x + w, y + h);
            combo->MoveWindow(r, TRUE);
        } else {
            c->MoveWindow(x, y, std::max(w, 1), std::max(h, 1), TRUE);
        }
    };
    const int column = ScaleX(110);
    int y = client.top + gap;
    place(IDC_OF_MODE_LABEL, left, y + ScaleY(3), ScaleX(30), row - ScaleY(3));
    place(IDC_OF_MODE, left + ScaleX(30), y, column - ScaleX(30), row);
    y += row + gap;
    place(IDC_OF_SELECT, left, y, column, row);
    y += row + gap;
    place(IDC_OF_REVERSE, left, y, column, row);
    y += row + gap;
    const int half = column / 2;
    place(IDC_OF_STORE, left, y, half - 1, std::max(client.bottom - y - gap, row));
    place(IDC_OF_CLOSE, left + half, y, column - half, std::max(client.bottom - y - gap, row));
    const int x0 = left + column + ScaleX(IsLandscape() ? 30 : 2);
    const int labelWidth = ScaleX(55);
    const int valueX = x0 + labelWidth + ScaleX(2);
    const int valueWidth = std::max(client.left + width - valueX - ScaleX(1), ScaleX(20));
    int r = 0;
    auto rowOf = [&](int label, int value) {
        // Rows start at top + gap + r * (row + gap); unscaled, with row 21 and gap 1, that is 1,
        // 23, 45 and 67 below the top. The lambda moves r on, so the order of the calls is the
        // order on screen.
        const int ry = client.top + gap + r * (row + gap);
        place(label, x0, ry + ScaleY(3), labelWidth, row - ScaleY(3));
        place(value, valueX, ry, valueWidth, row);
        ++r;
    };
    if (m_nMode == ModePoint) {
        rowOf(IDC_OF_START_LABEL, IDC_OF_START);
        rowOf(IDC_OF_STATION_LABEL, IDC_OF_STATION);
        rowOf(IDC_OF_OFFSET_LABEL, IDC_OF_OFFSET);
        const int ry = client.top + gap + r * (row + gap);
        place(IDC_OF_LEFT, x0, ry, labelWidth, row);
        place(IDC_OF_RIGHT, valueX, ry, valueWidth, row);
    } else if (m_nMode == ModeStationOffset) {
        rowOf(IDC_OF_POINT_LABEL, IDC_OF_POINT);
        rowOf(IDC_OF_START_LABEL, IDC_OF_START);
        rowOf(IDC_OF_STATION_LABEL, IDC_OF_STATION);
        rowOf(IDC_OF_OFFSET_LABEL, IDC_OF_OFFSET);
    } else {
        rowOf(IDC_OF_OFFSET_LABEL, IDC_OF_OFFSET);
        for (int id : {IDC_OF_LEFT, IDC_OF_RIGHT, IDC_OF_BOTH}) {
            const int ry = client.top + gap + r * (row + gap);
            place(id, valueX, ry, valueWidth, row);
            ++r;
        }
    }
    m_bLayoutDue = 0;
}

void COffsetToolbar::ApplyScaling() { kv::cogo::ScaleToolbar(this, m_font); }
