/*
 * Runs the dialog in which a surveyor picks a station and offset on a road and hands the resulting
 * point over to staking. The numbers live in m_logic. A field handler reads its field through
 * ReadDistance, passes the value to m_logic, then calls ToControls to show the result and
 * DrawGuidance to redraw the section graphic and the map lines. SetAlignment gives the dialog its
 * road and must come before anything can be staked. Stake goes through ReadEntries and then
 * HandOver, which hides the dialog, checks instrument and setup, computes the target and opens the
 * staking view. The dialog is hidden rather than ended on Cancel, so m_logic keeps its state
 * between showings.
 */
#include "app/roads/AlignStakeDlg.h"

#include <algorithm>
#include <cmath>

#include "app/roads/RoadDialogAids.h"
#include "app/roads/RoadStakeSetup.h"

#include "app/core/EntryRefusal.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"
#include "app/project/AlignmentKV.h"
#include "app/project/CrossSectsKV.h"
#include "app/project/ProjectStrings.h"
#include "app/setup/SetupManager.h"
#include "app/staking/StkManager.h"
#include "compute/crds.h"
#include "framework/CDC.h"
#include "model/Surface.h"
#include "ui/CHiDpi.h"
#include "ui/CLoadStr.h"

namespace {

using roads::app_object;
using roads::sx;
using roads::sy;
using roads::utility;

constexpr UINT IDS_RIGHT = 20243, IDS_LEFT = 20244, IDS_ON_LINE = 20245, IDS_TITLE = 20246;
constexpr UINT IDS_BEYOND_DESIGN = 31450;
constexpr UINT IDS_STAKE_TITLE = 20261, IDS_SOURCE_SECTIONS = 20262, IDS_SOURCE_TEMPLATE = 20263,
               IDS_SOURCE_SURFACE = 20264, IDS_SOURCE_PROFILE = 20272;
constexpr int kStakeImage = 637, kSettingsImage = 589;
constexpr int kEntryMode = 256;
// Map guidance: the section line and the line from the centre line to the
// target, and the markers of both points.
constexpr int kSectionLine = 83, kTargetLine = 84, kGuidanceMarkers = 9;
constexpr int kMarkerBitmap = 1443, kMarkerBitmapLegacy = 3176;

// Formats a length for display; a nonzero station switches the formatter to its station mode. With
// no survey utility the value is shown with three decimals, so 12.3456 becomes 12.346.
CString Distance(double value, int station = 0)
{
    CString out;
    if (CSurveyUtility* u = utility()) {
        CSurveyUtility::DistanceOptions options;
        options.mode = station ? 1 : 0;
        u->FormatDistance(out, value, options);
    } else {
        out.Format(L"%.3f", value);
    }
    return out;
}

}  // namespace

IMPLEMENT_DYNAMIC(CAlignStakeDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CAlignStakeDlg, CXGDialog)
ON_WM_PAINT()
ON_BN_CLICKED(CAlignStakeDlg::IDC_AS_STAKE, OnStake)
ON_BN_CLICKED(CAlignStakeDlg::IDC_AS_STAKE_DESIGN, OnStakeDesignPoint)
ON_BN_CLICKED(CAlignStakeDlg::IDC_AS_SETTINGS, OnRoadSettings)
ON_BN_CLICKED(CAlignStakeDlg::IDC_AS_MAP, OnMap)
ON_BN_CLICKED(CAlignStakeDlg::IDC_AS_ENLARGE, OnEnlarge)
ON_BN_CLICKED(CAlignStakeDlg::IDC_AS_REDUCE, OnReduce)
ON_BN_CLICKED(CAlignStakeDlg::IDC_AS_FIT, OnFitView)
ON_BN_CLICKED(CAlignStakeDlg::IDC_AS_NEXT_POINT, OnNextPoint)
ON_BN_CLICKED(CAlignStakeDlg::IDC_AS_PREV_POINT, OnPreviousPoint)
ON_BN_CLICKED(CAlignStakeDlg::IDC_AS_NEXT_STATION, OnNextStation)
ON_BN_CLICKED(CAlignStakeDlg::IDC_AS_PREV_STATION, OnPreviousStation)
ON_CBN_SELCHANGE(CAlignStakeDlg::IDC_AS_STATION_LIST, OnStationSelected)
ON_EN_KILLFOCUS(CAlignStakeDlg::IDC_AS_STATION, OnStationChanged)
ON_EN_KILLFOCUS(CAlignStakeDlg::IDC_AS_OFFSET, OnOffsetChanged)
ON_EN_KILLFOCUS(CAlignStakeDlg::IDC_AS_TOTAL, OnTotalOffsetChanged)
ON_EN_KILLFOCUS(CAlignStakeDlg::IDC_AS_ELEVATION, OnElevationChanged)
ON_EN_KILLFOCUS(CAlignStakeDlg::IDC_AS_VERTICAL, OnVerticalOffsetChanged)
ON_EN_KILLFOCUS(CAlignStakeDlg::IDC_AS_EXTRA, OnExtraOffsetChanged)
ON_EN_KILLFOCUS(CAlignStakeDlg::IDC_AS_INTERVAL, OnIntervalChanged)
ON_COMMAND(CAlignStakeDlg::IDC_AS_CLEAR_MARKERS, OnClearMarkers)
END_MESSAGE_MAP()

CAlignStakeDlg::CAlignStakeDlg(CWnd* parent) : CXGDialog(IDD, parent)
{
    // The first opening of the run stakes on the left until the surveyor
    // decides otherwise.
    m_logic.sideFactor = -1.0;
    if (CKestrovaApp* app = app_object())
        if (const CSurveyUtility* u = app->GetSurveyUtility())
            m_halfWidth = u->ConvertLength(10.0, UNIT_METRE, 0);
}

CAlignStakeDlg::~CAlignStakeDlg() = default;

// The title, button layout and help file are set before the base class call, while the child
// controls are subclassed after it, because SubclassDlgItem needs a dialog window that already has
// its children.
BOOL CAlignStakeDlg::OnInitDialog()
{
    SetTitle(CString(CLoadStr(IDS_TITLE)));
    SetButtonLayout(2);
    SetHelpFile(L"alignment_staking_-_part_1.htm");
    CXGDialog::OnInitDialog();
    struct {
        CBtn& button;
        int id;
        UINT tooltip;
        int image;
        UINT caption;
    } buttons[] = {
        {m_btnSettings, IDC_AS_SETTINGS, 20247, kSettingsImage, 20248},
        {m_btnStake, IDC_AS_STAKE, 20249, kStakeImage, 20250},
        {m_btnStakeDesign, IDC_AS_STAKE_DESIGN, 20251, kStakeImage, 20252},
        {m_btnMap, IDC_AS_MAP, 20253, 0, 0},
        {m_btnEnlarge, IDC_AS_ENLARGE, 20254, 0, 0},
        {m_btnReduce, IDC_AS_REDUCE, 20255, 0, 0},
        {m_btnFit, IDC_AS_FIT, 20256, 0, 0},
        {m_btnPrevStation, IDC_AS_PREV_STATION, 20257, 0, 0},
        {m_btnNextStation, IDC_AS_NEXT_STATION, 20258, 0, 0},
        {m_btnNextPoint, IDC_AS_NEXT_POINT, 20259, 0, 0},
        {m_btnPrevPoint, IDC_AS_PREV_POINT, 20260, 0, 0},
    };
    for (auto& b : buttons) {
        if (!b.button.SubclassDlgItem(b.id, this))
            continue;
        // The text from the dialog template is read before Initialize and put back afterwards for
        // buttons with no caption in the table. A row with caption 0 therefore keeps its template
        // text.
        CString template_text;
        b.button.GetWindowText(template_text);
        b.button.Initialize(this, b.id, b.image, CString(CLoadStr(b.tooltip)), 0, b.image ? 32 : 0, 1);
        b.button.SetWindowText(b.caption ? CString(CLoadStr(b.caption)) : template_text);
    }
    m_stationList.SubclassDlgItem(IDC_AS_STATION_LIST, this);
    const int edits[7] = {IDC_AS_STATION, IDC_AS_OFFSET, IDC_AS_EXTRA, IDC_AS_VERTICAL,
                          IDC_AS_INTERVAL, IDC_AS_ELEVATION, IDC_AS_TOTAL};
    for (int i = 0; i < 7; ++i)
        if (m_edits[i].SubclassDlgItem(edits[i], this))
            m_edits[i].SetMode(kEntryMode);
    m_graphic.SubclassDlgItem(IDC_AS_GRAPHIC, this);
    // EM_SETREADONLY keeps the side text from being typed over, since ToControls derives it from
    // the offset and the side factor.
    if (CWnd* side = GetDlgItem(IDC_AS_SIDE))
        side->SendMessage(EM_SETREADONLY, TRUE, 0);
    m_logic.vertexIndex = -1;
    // Nothing is placed here. The flag makes the next OnPaint run Layout.
    m_bLayoutDirty = 1;
    ToControls();
    return TRUE;
}

BOOL CAlignStakeDlg::DestroyWindow()
{
    for (CBtn* b : {&m_btnStake, &m_btnStakeDesign, &m_btnSettings, &m_btnMap})
        b->Clear();
    return CXGDialog::DestroyWindow();
}

// Restore runs before m_logic takes the road, so that the logic starts from the set-up put back on
// it. A null road is still passed to the logic, but the titles, the source text and the map are
// then left as they were.
void CAlignStakeDlg::SetAlignment(AlignmentKV* road, int fresh)
{
    // A road read into the job takes up the set-up the project kept for it;
    // its first staking then starts where the surveyor left it.
    if (road) {
        RoadStakeSetup::Restore(*road);
        // A mark of 2 overrides the caller's fresh once and drops to 1. A first call with fresh =
        // 1 thus goes on with fresh = 0, and a later call that finds the mark at 1 keeps the fresh
        // it was given.
        if (road->stakeSetupLooked == 2) {
            fresh = 0;
            road->stakeSetupLooked = 1;
        }
    }
    CKestrovaApp* app = app_object();
    const double interval = app ? app->GetStkManager()->m_stationInterval : 0.0;
    m_logic.SetAlignment(road, fresh, interval);
    if (!road)
        return;
    m_bLayoutDirty = 1;
    const CString title = CString(CLoadStr(IDS_STAKE_TITLE)) + road->getName();
    SetTitle(title);
    SetWindowText(title);
    CString source;
    // The first matching source wins, in the order sections, template, surface, profile. A road
    // with both sections and a template is therefore described by its sections. With none of them
    // the source text is empty.
    if (road->roadCrossSectFlag == 1) {
        source = CString(CLoadStr(IDS_SOURCE_SECTIONS)) + road->roadSectionSurfName;
        if (m_stationList.m_hWnd) {
            road->FillSectionStations(&m_stationList, &road->roadSectionSurfName);
            // Row 0 is a starting choice. ToControls, called further down, moves the selection to
            // the row that matches the station in m_logic, if there is one.
            if (m_stationList.GetCount() > 0)
                m_stationList.SetCurSel(0);
        }
    } else if (road->roadTemplateFlag == 1) {
        source = CString(CLoadStr(IDS_SOURCE_TEMPLATE)) + road->roadTemplateName;
    } else if (road->roadSurfaceFlag == 1 && road->roadSurface) {
        source = CString(CLoadStr(IDS_SOURCE_SURFACE)) + road->roadSurface->getName();
        if (app)
            app->SetActiveSurface(road->roadSurface);
    } else if (road->activeProfile) {
        source = CString(CLoadStr(IDS_SOURCE_PROFILE)) + road->activeProfileName;
    }
    SetDlgItemText(IDC_AS_SOURCE, source);
    // UpdateControls must follow m_logic.SetAlignment, as it shows and enables controls by the
    // road's flags and the interval held there.
    UpdateControls();
    ToControls();
    DrawGuidance();
    Invalidate();
}

void CAlignStakeDlg::ForgetAlignment(const AlignmentKV* road)
{
    // A null road means forget whatever is held, while a road other than the one held changes
    // nothing. The test has to come before m_logic lets its road go.
    if (road && road != m_logic.Road())
        return;
    m_logic.ForgetAlignment(road);
    // The rows were filled from the road being forgotten, so they go with it.
    if (m_stationList.m_hWnd)
        m_stationList.ResetContent();
}

// Writes the whole state of m_logic into the fields. Handlers call it even when their entry was
// not accepted, which puts the value still in force back into an emptied field.
void CAlignStakeDlg::ToControls()
{
    if (!m_hWnd)
        return;
    const AlignStakeLogic& v = m_logic;
    // A field holding a refused entry keeps it: the surveyor is correcting it.
    const auto put = [this](int id, const CString& text) {
        if (!kv::entry::HoldsRefusedEntry(GetDlgItem(id)))
            SetDlgItemText(id, text);
    };
    put(IDC_AS_STATION, Distance(v.station, 1) + StationSideSuffix(v.stationSide));
    // The offset field carries the side as its sign: a design offset of 3.5 with a side factor of
    // -1 is shown as -3.5. The total offset below is shown without the factor, and the side field
    // tells which side it is on.
    put(IDC_AS_OFFSET, Distance(v.designOffset * v.sideFactor));
    put(IDC_AS_EXTRA, Distance(v.extraOffset));
    put(IDC_AS_VERTICAL, Distance(v.verticalOffset));
    put(IDC_AS_INTERVAL, Distance(v.stationInterval));
    // No design height (off the surface, off the road): an empty field.
    put(IDC_AS_ELEVATION, defined(v.stakeElevation) ? Distance(v.stakeElevation) : CString());
    put(IDC_AS_TOTAL, Distance(v.totalOffset));
    // An offset of exactly zero reads as on the line whatever the side factor is, because the
    // factor keeps its last sign even there.
    UINT side = IDS_ON_LINE;
    if (v.designOffset != 0.0)
        side = v.sideFactor > 0 ? IDS_RIGHT : IDS_LEFT;
    SetDlgItemText(IDC_AS_SIDE, CString(CLoadStr(side)));
    if (m_stationList.m_hWnd && v.Road() && v.Road()->roadCrossSectFlag == 1) {
        // The row is looked up by the same text that the station field shows, side suffix
        // included. No match leaves the list's selection alone.
        const int index = m_stationList.FindStringExact(-1, Distance(v.station, 1) + StationSideSuffix(v.stationSide));
        if (index >= 0)
            m_stationList.SetCurSel(index);
    }
}

// Returns 1 only when an entry was read and evaluated. An empty text, no selected row, no survey
// utility or a rejected entry returns 0 and leaves *value and *side untouched, so callers must
// test the result before they use either.
int CAlignStakeDlg::ReadDistance(int id, double* value, int station, int* side)
{
    CString text;
    if (id == IDC_AS_STATION_LIST) {
        const int index = m_stationList.m_hWnd ? m_stationList.GetCurSel() : -1;
        if (index < 0)
            return 0;
        m_stationList.GetLBText(index, text);
    } else {
        GetDlgItemText(id, text);
    }
    text.Trim();
    if (text.IsEmpty())
        return 0;
    CSurveyUtility* u = utility();
    if (!u)
        return 0;
    // A station may end in the letter of its side (StationSide.h).
    const int typedSide = station ? TakeStationSide(text) : kStationOnce;
    CString error;
    // For a station the text has been through TakeStationSide first, so that a side letter at its
    // end does not reach the evaluation as part of the number.
    const double v = u->EvalDistanceInput(text, 0, 0, 0, &error, 1, station ? 0 : 1);
    // A rejected entry keeps the value the field had, and stays in its field
    // for the surveyor to correct.
    if (!error.IsEmpty()) {
        // A list row was picked and not typed, so there is no text to hold for correction. It just
        // yields 0.
        if (id != IDC_AS_STATION_LIST)
            kv::entry::Refuse(GetDlgItem(id), CString(CLoadStr(IDS_TITLE)), error);
        return 0;
    }
    *value = v;
    if (side)
        *side = typedSide;
    return 1;
}

bool CAlignStakeDlg::ReadEntries()
{
    // The entry still being typed (Stake tapped from the field) is read as
    // leaving the field reads it; one refused and still there stops here.
    return kv::entry::ReadPendingEntries(
        this, {IDC_AS_STATION, IDC_AS_OFFSET, IDC_AS_TOTAL, IDC_AS_ELEVATION, IDC_AS_VERTICAL, IDC_AS_EXTRA, IDC_AS_INTERVAL},
        [this](int id) {
            // These are the handlers that leaving a field runs, so an entry read on the way to
            // staking gets the same checks and updates. The default case stands for the interval,
            // the one id of the list not named above it. A field added to the list needs its own
            // case, or it would be read as an interval.
            switch (id) {
            case IDC_AS_STATION: OnStationChanged(); break;
            case IDC_AS_OFFSET: OnOffsetChanged(); break;
            case IDC_AS_TOTAL: OnTotalOffsetChanged(); break;
            case IDC_AS_ELEVATION: OnElevationChanged(); break;
            case IDC_AS_VERTICAL: OnVerticalOffsetChanged(); break;
            case IDC_AS_EXTRA: OnExtraOffsetChanged(); break;
            default: OnIntervalChanged(); break;
            }
            return !kv::entry::HoldsRefusedEntry(GetDlgItem(id));
        });
}

void CAlignStakeDlg::UpdateControls()
{
    const AlignmentKV* road = m_logic.Road();
    const int section = m_logic.HasSectionView();
    for (int id : {IDC_AS_ENLARGE, IDC_AS_REDUCE, IDC_AS_FIT, IDC_AS_MAP, IDC_AS_GRAPHIC})
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(section ? SW_SHOW : SW_HIDE);
    // With cross sections the stations come from the section list, so an interval has no use and
    // its field and caption are disabled.
    const int sections = road && road->roadCrossSectFlag == 1;
    for (int id : {IDC_AS_INTERVAL, IDC_AS_INTERVAL_CAPTION})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(!sections);
    // Roads staked off a surface have stepping from point to point disabled. Without a road the
    // two buttons stay enabled.
    const int points = !road || road->roadSurfaceFlag == 0;
    for (int id : {IDC_AS_NEXT_POINT, IDC_AS_PREV_POINT})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(points);
    // Stepping needs either a list of sections to walk or an interval above zero. An interval of 0
    // on a road without sections disables both station buttons.
    const int stepping = sections || m_logic.stationInterval > 0.0;
    for (int id : {IDC_AS_PREV_STATION, IDC_AS_NEXT_STATION})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(stepping);
    // The station list and the station field replace each other: with sections the list is shown
    // and the field hidden, otherwise the reverse.
    if (CWnd* list = GetDlgItem(IDC_AS_STATION_LIST))
        list->ShowWindow(sections ? SW_SHOW : SW_HIDE);
    if (CWnd* edit = GetDlgItem(IDC_AS_STATION))
        edit->ShowWindow(sections ? SW_HIDE : SW_SHOW);
}

void CAlignStakeDlg::OnClearMarkers()
{
    ClearMapMarkers();
}

void CAlignStakeDlg::ClearMapMarkers()
{
    NDCModel* model = NDCModel::Get();
    if (!model)
        return;
    // Clears more than DrawGuidance draws: marker classes 0 to 3 and construction line group 1 go
    // as well as the dialog's own groups.
    for (int cls : {0, 1, 2, 3, kGuidanceMarkers})
        model->ClearMarkers(cls);
    for (int line : {1, kTargetLine, kSectionLine})
        model->ClearConstructionLines(line);
    if (CKestrovaApp* app = app_object())
        if (NDCView* view = app->GetNDCView())
            view->UpdateDisplay(0);
}

namespace {
// One fit of the section graphic per program run: later openings keep the
// surveyor's view unless a re-fit is asked for.
bool g_sectionNeverFitted = true;
// The extents start inverted so that the first sample replaces both. An elevation of 102.5 gives
// min(99999999, 102.5) and max(-99999999, 102.5), both 102.5. Values still near these limits later
// on mean that nothing was measured.
constexpr double kUnsetMin = 99999999.0, kUnsetMax = -99999999.0;
}  // namespace

// Redraws the section graphic as four named segments: the section itself, the centre line, the
// design point and the offset target. Each is emptied when opened, so repeated calls do not pile
// up geometry. The extents gathered while drawing the section then decide the length of the centre
// line and the fitted view.
void CAlignStakeDlg::DrawSection(int refit)
{
    AlignmentKV* road = m_logic.Road();
    const nvgraphics::Key segment = m_graphic.GetSegmentKey();
    if (!road || !m_logic.HasSectionView() || segment == nvgraphics::kNoKey)
        return;
    nvgraphics::GraphicsDatabase& db = roads::Graphics();
    // The segment opened here is the parent of the named ones below and is closed by the last
    // CloseSegment before the view is set. A return added in between would leave it open.
    if (!db.OpenSegmentByKey(segment))
        return;
    // The graphic's axes are offset and elevation, drawn as they are: the
    // section surface draws itself so, and the map's origin (an easting and
    // northing) has nothing to do with them.
    const double ox = 0.0, oy = 0.0;
    const auto fx = [&](double x) { return static_cast<float>(x - ox); };
    const auto fy = [&](double y) { return static_cast<float>(y - oy); };
    double minOffset = kUnsetMin, maxOffset = kUnsetMax, minElevation = kUnsetMin, maxElevation = kUnsetMax;

    db.FlushContents(db.OpenSegment("section"), "everything");
    db.SetColour("markers=blue,lines=blue");
    db.SetMarkerSymbol("(*)");
    db.SetMarkerSize(1.0);
    if (auto* surface = dynamic_cast<CrossSectSurfKV*>(m_logic.currentSurf)) {
        surface->DrawSection(1.0);
        minOffset = surface->getMinOffset();
        maxOffset = surface->getMaxOffset();
        minElevation = surface->getMinElevation();
        maxElevation = surface->getMaxElevation();
    } else if (road->roadSurface) {
        const double h = m_halfWidth;
        std::vector<nvgraphics::Point3> vertices;
        // Bounded: the half-width is fixed at 10 m, so at most a few hundred samples in any unit.
        for (int i = 0; i <= 2000; ++i) {
            // Samples lie one length unit apart from the left edge. With h = 10 they run from -10
            // to 10, 21 in all. With h = 32.808 the last is at 32.192, as the next, 33.192, lies
            // beyond the edge. The small tolerance keeps rounding from dropping a sample right on
            // the edge.
            const double offset = -h + i;
            if (offset > h + 1e-9)
                break;
            Pnt at;
            double z = 0.0;
            // An offset with no road point or no surface height is skipped, so the polyline joins
            // its neighbours straight across the hole.
            if (road->PointAtDistance(&at, m_logic.Distance(), offset, 1) && m_logic.SurfaceElevation(at, &z)) {
                vertices.push_back({fx(offset), fy(z), 0.0f});
                minElevation = std::min(minElevation, z);
                maxElevation = std::max(maxElevation, z);
            }
        }
        if (vertices.size() >= 2)
            db.InsertPolyline(vertices);
        // The width shown is the full strip even where samples are missing at its edges. With no
        // sample at all, heights from -2 to 2 keep the view usable.
        minOffset = -h;
        maxOffset = h;
        if (vertices.empty()) {
            minElevation = -2.0;
            maxElevation = 2.0;
        }
    }
    db.CloseSegment();

    // Extents nothing gave are made up so that the view still has a shape.
    if (minOffset > 99999998.0)
        minOffset = maxOffset < -99999989.0 ? -50.0 : -maxOffset;
    // The limits tested sit just inside the unset values, so an extent that was never filled is
    // caught along with one that has no width.
    if (maxOffset == minOffset || maxOffset < -99999989.0)
        maxOffset = minOffset + 0.1;
    if (minElevation > 99999998.0)
        minElevation = -20.0;
    // A level section has no height of its own. At elevation 100 throughout, the maximum becomes
    // 102, so d below is 2 and not zero, and the view keeps a height.
    if (maxElevation == minElevation || maxElevation < -99999989.0)
        maxElevation = minElevation + 2.0;
    const double d = maxElevation - minElevation;
    db.FlushContents(db.OpenSegment("cl"), "everything");
    db.SetColour("line=black");
    // The centre line overshoots the section by twenty times its height at both ends, so that it
    // still crosses the view after zooming out. For elevations 100 to 102 it runs from 60 to 142.
    db.InsertPolyline({{fx(0.0), fy(minElevation - 20 * d), 0.0f}, {fx(0.0), fy(maxElevation + 20 * d), 0.0f}});
    db.CloseSegment();

    const double markOffset = m_logic.designOffset * m_logic.sideFactor;
    db.FlushContents(db.OpenSegment("current"), "everything");
    // The picture is loaded on the first draw and kept. If loading gives nothing, a plain marker
    // is drawn instead and the next draw tries again.
    if (m_currentImage.empty()) {
        CKestrovaApp* app = app_object();
        const int bitmap = app && app->IsHD_UseLegacyBitmap() ? 3177 : 1445;
        m_currentImage = NDCModel::BitmapToRGB(bitmap, m_currentImageW, m_currentImageH);
    }
    // Without a design height there is nothing to mark.
    if (defined(m_logic.designElevation)) {
        if (!m_currentImage.empty())
            db.InsertImage(fx(markOffset), fy(m_logic.designElevation), 0.0f, "rgb", m_currentImageW,
                           m_currentImageH, m_currentImage);
        else
            db.InsertMarker(fx(markOffset), fy(m_logic.designElevation), 0.0f);
    }
    db.CloseSegment();

    // The red target mark appears only when an extra or vertical offset moves the target away from
    // the design point and the target has a height.
    if ((m_logic.extraOffset != 0.0 || m_logic.verticalOffset != 0.0) && defined(m_logic.stakeElevation)) {
        db.FlushContents(db.OpenSegment("offset"), "everything");
        db.SetMarkerSymbol("()");
        db.SetMarkerSize(3.0);
        db.SetColour("markers=red");
        db.InsertMarker(fx(m_logic.totalOffset * m_logic.sideFactor), fy(m_logic.stakeElevation), 0.0f);
        db.CloseSegment();
    } else {
        // The segment is emptied even with nothing to draw. Otherwise the mark of an earlier
        // offset would stay after the offset is set back to zero.
        db.FlushContents(db.OpenSegment("offset"), "everything");
        db.CloseSegment();
    }
    db.CloseSegment();

    // A tenth of the section's height is left free above and below: elevations 100 to 102 are
    // fitted as 99.8 to 102.2.
    const double m = std::fabs(d) * 0.1;
    // As long as the surveyor has not zoomed, each draw fits the whole section. After a zoom the
    // scale is kept and the view only moves to centre on the design point, and without a design
    // height it does not move at all.
    if (refit || g_sectionNeverFitted || m_magnified == 0) {
        m_view[0] = minOffset - ox;
        m_view[1] = maxOffset - ox;
        m_view[2] = minElevation - m - oy;
        m_view[3] = maxElevation + m - oy;
        m_graphic.SetViewExtents(m_view[0], m_view[1], m_view[2], m_view[3], 0.05, 0);
        g_sectionNeverFitted = false;
    } else if (defined(m_logic.designElevation)) {
        m_graphic.CenterOn(markOffset - ox, m_logic.designElevation - oy);
    }
    m_graphic.Refresh();
}

// Scales the stored view about its centre. A factor above 1 shrinks the extents and so enlarges
// the drawing: a width of 20 with factor 1.5 becomes 13.33, and with 0.75 it becomes 26.67. Zero
// would divide by zero and a negative factor would swap the edges, so both are turned away.
void CAlignStakeDlg::ZoomGraphic(double factor)
{
    if (m_graphic.GetSegmentKey() == nvgraphics::kNoKey || factor <= 0.0)
        return;
    const double cx = 0.5 * (m_view[0] + m_view[1]), cy = 0.5 * (m_view[2] + m_view[3]);
    const double hx = 0.5 * (m_view[1] - m_view[0]) / factor, hy = 0.5 * (m_view[3] - m_view[2]) / factor;
    m_view[0] = cx - hx;
    m_view[1] = cx + hx;
    m_view[2] = cy - hy;
    m_view[3] = cy + hy;
    m_graphic.SetViewExtents(m_view[0], m_view[1], m_view[2], m_view[3], 0.05, 0);
    // Keeps DrawSection from fitting the section again at the next change, which would undo the
    // zoom.
    m_magnified = 1;
    m_graphic.Refresh();
}

// Redraws the section graphic and the map guidance from m_logic. Its own line groups and marker
// class are cleared before anything is inserted, so one set is on the map however often it is
// called.
void CAlignStakeDlg::DrawGuidance(int refit)
{
    NDCModel* model = NDCModel::Get();
    AlignmentKV* road = m_logic.Road();
    if (!model || !road)
        return;
    // The section graphic is skipped while the map button is checked. The map guidance below is
    // drawn either way.
    if (m_graphic.GetSegmentKey() != nvgraphics::kNoKey && IsDlgButtonChecked(IDC_AS_MAP) != BST_CHECKED)
        DrawSection(refit);
    model->ClearConstructionLines(kSectionLine);
    model->ClearConstructionLines(kTargetLine);
    model->ClearMarkers(kGuidanceMarkers);
    Pnt a, b;
    // With a section surface the line joins its first and last points. For a road on a surface it
    // spans m_halfWidth to each side of the centre line, and it is left out if either end has no
    // road point.
    if (auto* surface = dynamic_cast<CrossSectSurfKV*>(m_logic.currentSurf)) {
        const int n = surface->getCount();
        if (n > 0 && surface->GetElevationAt(&a, 0, 0.0, 0) && surface->GetElevationAt(&b, n - 1, 0.0, 0))
            model->InsertConstructionLine(a, b, 1, 1, kSectionLine);
    } else if (road->roadSurfaceFlag == 1) {
        const double h = m_halfWidth;
        if (road->PointAtDistance(&a, m_logic.Distance(), -h, 1) && road->PointAtDistance(&b, m_logic.Distance(), h, 1))
            model->InsertConstructionLine(a, b, 1, 1, kSectionLine);
    }
    CKestrovaApp* app = app_object();
    const int bitmap = app && app->IsHD_UseLegacyBitmap() ? kMarkerBitmapLegacy : kMarkerBitmap;
    Pnt centre;
    if (road->PointAtDistance(&centre, m_logic.Distance(), 0.0, 1)) {
        model->InsertImageMarker(centre, bitmap, kGuidanceMarkers, 0, CString(), 0);
        // The centre marker needs only a point on the road. The target marker and the line to it
        // also need a target with coordinates, since m_logic can hold none.
        if (crds_xyDefined(&m_logic.stakePoint)) {
            model->InsertImageMarker(m_logic.stakePoint, bitmap, kGuidanceMarkers, 0, CString(), 0);
            model->InsertConstructionLine(centre, m_logic.stakePoint, 1, 1, kTargetLine);
        }
    }
    if (app)
        if (NDCView* view = app->GetNDCView())
            view->UpdateDisplay(0);
}

void CAlignStakeDlg::OnCancel()
{
    ClearMapMarkers();
    HideModeless();
}

// Carries the current target over to staking. The order matters: connection, hiding, station
// setup, reading the fields, computing, storing, and last opening the staking view. A nonzero
// designPoint stakes the design point itself without the extra offset.
void CAlignStakeDlg::HandOver(int designPoint)
{
    CKestrovaApp* app = app_object();
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    AlignmentKV* road = m_logic.Road();
    if (!app || !road)
        return;
    if (frame)
        frame->ShowMapViewBar(0, nullptr);
    StkManager* stk = app->GetStkManager();
    CSetupManager* setup = app->GetSetupManager();
    // Staking the design point skips the connection check here, because the nonzero flag settles
    // the condition before EnsureInstrumentConnected is called.
    const bool connected = designPoint || stk->EnsureInstrumentConnected();
    // Hidden before the station setup is offered: the setup's own dialog
    // comes up in its place, and hiding this one afterwards would bring the
    // map up over the setup.
    HideModeless();
    if (!connected || !setup)
        return;
    // A setup that is offered and accepted goes on to stake this target; the
    // dialog is looked up again then, as the road may have been staked
    // afresh meanwhile.
    const auto resume = [stk, designPoint] {
        // The whole hand-over runs again from its start, so road, fields and target are taken from
        // the dialog found at that time and not from this call.
        if (CAlignStakeDlg* dialog = stk->GetAlignStakeDlg(); dialog && dialog->Logic().Road())
            dialog->HandOver(designPoint);
    };
    if (!setup->EnsureStationSetup(0, resume))
        return;
    // Every field is read again from what it shows.
    double v = 0.0;
    // A field that is empty or rejected leaves the value m_logic already has.
    if (ReadDistance(IDC_AS_VERTICAL, &v))
        m_logic.verticalOffset = v;
    if (ReadDistance(IDC_AS_EXTRA, &v))
        m_logic.extraOffset = v;
    // Must stand before ComputeTarget. It drops the extra offset from the total, so that a design
    // offset of 3.5 with 1.0 extra is staked at 3.5.
    if (designPoint)
        m_logic.totalOffset = m_logic.designOffset;
    m_logic.ComputeTarget();
    // Nothing to stake where the road has no point.
    if (!m_logic.offRoad.IsEmpty()) {
        CPrompt prompt(CString(CLoadStr(IDS_TITLE)), 4);
        prompt.ShowMessage(m_logic.offRoad);
        // The dialog was hidden above, so it has to be brought back for the surveyor to choose
        // another place.
        ShowModeless(1);
        return;
    }
    // The flag and the stake values are set before Keep is called, so that what it keeps is this
    // staking and not the one before.
    road->roadDesignPointFlag = designPoint ? 1 : 0;
    m_logic.StoreStakeValues();
    RoadStakeSetup::Keep(*road);
    if (frame)
        frame->ShowStakeStation(1, road, &m_logic.stakePoint, 0, m_logic.station,
                                m_logic.totalOffset * m_logic.sideFactor, m_logic.stationSide);
}

void CAlignStakeDlg::OnStake()
{
    // A refused entry ends here with the dialog still open, so the surveyor can correct it in
    // place.
    if (ReadEntries())
        HandOver(0);
}

void CAlignStakeDlg::OnStakeDesignPoint()
{
    if (ReadEntries())
        HandOver(1);
}

void CAlignStakeDlg::OnRoadSettings()
{
    HideModeless();
    if (CKestrovaApp* app = app_object())
        app->GetStkManager()->ShowAlignSettings(m_logic.Road(), CString());
}

void CAlignStakeDlg::OnMap()
{
    HideModeless();
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ShowMapViewBar(1, this);
}

void CAlignStakeDlg::OnEnlarge() { ZoomGraphic(1.5); }

void CAlignStakeDlg::OnReduce() { ZoomGraphic(0.75); }

void CAlignStakeDlg::OnFitView()
{
    // Clearing the flag does more than fit once: later draws go on fitting the section until the
    // next zoom.
    m_magnified = 0;
    DrawGuidance(1);
}

// The four stepping handlers share one pattern: m_logic moves first, then the fields and the
// guidance are refreshed from it. Refreshing earlier would show the place just left.
void CAlignStakeDlg::OnNextPoint()
{
    m_logic.NextPoint();
    ToControls();
    DrawGuidance();
}

void CAlignStakeDlg::OnPreviousPoint()
{
    m_logic.PreviousPoint();
    ToControls();
    DrawGuidance();
}

void CAlignStakeDlg::OnNextStation()
{
    m_logic.NextStation();
    ToControls();
    DrawGuidance();
}

void CAlignStakeDlg::OnPreviousStation()
{
    m_logic.PreviousStation();
    ToControls();
    DrawGuidance();
}

void CAlignStakeDlg::OnStationSelected()
{
    double station = 0.0;
    int side = kStationOnce;
    // The 0 tells TakeStation that nothing was typed, so a refusal comes up as a message and not
    // as an entry held in the field.
    if (ReadDistance(IDC_AS_STATION_LIST, &station, 1, &side))
        TakeStation(station, 0, side);
    ToControls();
    DrawGuidance();
}

void CAlignStakeDlg::OnStationChanged()
{
    double station = 0.0;
    int side = kStationOnce;
    CString before;
    GetDlgItemText(IDC_AS_STATION, before);
    // The field left as it was shown names the place staked: the side it
    // shows is not asked again.
    const bool unchanged = before == Distance(m_logic.station, 1) + StationSideSuffix(m_logic.stationSide);
    // Comparing texts also protects the value itself. A station of 12.3456 shown as 12.346 would
    // otherwise become 12.346 merely by leaving the field.
    if (!unchanged && ReadDistance(IDC_AS_STATION, &station, 1, &side))
        TakeStation(station, 1, side);
    ToControls();
    DrawGuidance();
}

// Asks which of two places is meant when the road carries the station twice. For any other number
// of places it returns kStationOnce without asking.
int CAlignStakeDlg::AskStationSide(double station)
{
    const AlignmentKV* road = m_logic.Road();
    double back = 0.0, ahead = 0.0;
    if (!road || road->StationPlaces(station, &back, &ahead) != 2)
        return kStationOnce;
    const CString typed = Distance(station, 1);
    CString text;
    // The arguments follow the placeholders of the resource text: the typed station, the internal
    // distance of the back place, that of the ahead place, then the typed station twice more. A
    // changed text must keep this order and number.
    text.Format(CString(CLoadStr(IDS_STATION_TWICE)).GetString(), typed.GetString(),
                Distance(road->DistanceToInternal(back).value, 1).GetString(),
                Distance(road->DistanceToInternal(ahead).value, 1).GetString(), typed.GetString(),
                typed.GetString());
    CPrompt prompt(CString(CLoadStr(IDS_TITLE)), 4);
    // Two places, neither a yes nor a no: no pictures on the buttons. Any
    // other end (Escape) takes the ahead place, as a station typed without
    // a side always did.
    prompt.SetButtonLayout(1);
    prompt.SetOkButton(CString(CLoadStr(IDS_STATION_BACK)), 0, 0);
    prompt.SetCancelButton(CString(CLoadStr(IDS_STATION_AHEAD)), 0, 0);
    return prompt.DoPrompt(text, 1) == 1 ? kStationBack : kStationAhead;
}

// Settles the side first, then tries the station, and explains a refusal last. A station in an
// equation's gap is not asked about, since it has no place on either side to choose from.
void CAlignStakeDlg::TakeStation(double station, int fromField, int side)
{
    // A station the road reads twice, typed without its side: the surveyor
    // says which.
    if (side == kStationOnce && m_logic.Road() && !m_logic.Road()->StationInGap(station))
        side = AskStationSide(station);
    if (m_logic.SetStation(station, side))
        return;
    // Refused: the station lies in an equation's gap, or the road has no
    // point there. The station staked so far stays, a typed one stays in its
    // field to correct, and the surveyor is told why.
    CString text = roads::StationInGapText(m_logic.Road(), station);
    // The gap is the more precise reason and is tried first. If neither source has a text, the
    // refusal passes without a message and the station stays as it was.
    if (text.IsEmpty())
        text = m_logic.NoPointText(station, side);
    if (text.IsEmpty())
        return;
    if (fromField) {
        kv::entry::Refuse(GetDlgItem(IDC_AS_STATION), CString(CLoadStr(IDS_TITLE)), text);
        return;
    }
    CPrompt prompt(CString(CLoadStr(IDS_TITLE)), 4);
    prompt.ShowMessage(text);
}

void CAlignStakeDlg::OnOffsetChanged()
{
    double v = 0.0;
    if (ReadDistance(IDC_AS_OFFSET, &v)) {
        m_logic.SetOffset(v);
        // Called only after an entry was accepted. Leaving the field empty or with a rejected
        // entry does not repeat an earlier notice.
        TellBeyondDesign();
    }
    ToControls();
    DrawGuidance();
}

void CAlignStakeDlg::OnTotalOffsetChanged()
{
    double v = 0.0;
    if (ReadDistance(IDC_AS_TOTAL, &v)) {
        m_logic.SetTotalOffset(v);
        TellBeyondDesign();
    }
    ToControls();
    DrawGuidance();
}

// Warns that the target lies outside the design when m_logic has flagged it. The offset is kept;
// the notice gives it with its side, followed by the edge of the design.
void CAlignStakeDlg::TellBeyondDesign()
{
    if (!m_logic.beyondDesign || !m_hWnd)
        return;
    CString text;
    text.Format(CString(CLoadStr(IDS_BEYOND_DESIGN)).GetString(),
                (Distance(m_logic.totalOffset) + L" " + CString(CLoadStr(m_logic.sideFactor > 0 ? IDS_RIGHT : IDS_LEFT)))
                    .GetString(),
                Distance(m_logic.designEdge).GetString());
    CPrompt prompt(CString(CLoadStr(IDS_TITLE)), 4);
    prompt.ShowNotice(text);
}

void CAlignStakeDlg::OnElevationChanged()
{
    double v = 0.0;
    // An emptied field does not clear the height: ReadDistance returns 0 and ToControls writes the
    // current one back.
    if (ReadDistance(IDC_AS_ELEVATION, &v))
        m_logic.SetStakeElevation(v);
    ToControls();
    DrawGuidance();
}

void CAlignStakeDlg::OnVerticalOffsetChanged()
{
    double v = 0.0;
    if (ReadDistance(IDC_AS_VERTICAL, &v))
        m_logic.SetVerticalOffset(v);
    ToControls();
    DrawGuidance();
}

void CAlignStakeDlg::OnExtraOffsetChanged()
{
    double v = 0.0;
    if (ReadDistance(IDC_AS_EXTRA, &v)) {
        m_logic.SetExtraOffset(v);
        TellBeyondDesign();
    }
    ToControls();
    DrawGuidance();
}

void CAlignStakeDlg::OnIntervalChanged()
{
    double v = 0.0;
    CKestrovaApp* app = app_object();
    // Zero is accepted and turns station stepping off on a road without sections. A negative
    // interval is dropped, and ToControls shows the former one again.
    if (ReadDistance(IDC_AS_INTERVAL, &v) && v >= 0.0) {
        m_logic.stationInterval = v;
        // Losing focus triggers this even when nothing was edited, so the settings are saved only
        // when the interval really differs.
        if (app && app->GetStkManager()->m_stationInterval != v) {
            app->GetStkManager()->m_stationInterval = v;
            app->SaveSettings();
        }
    }
    // Comes after the interval is stored, because the state of the station buttons depends on it.
    UpdateControls();
    ToControls();
    DrawGuidance();
}

// Places the button row along the bottom first, then fits the graphic and its view buttons into
// the room left. The fields themselves are not moved here; their present positions serve as the
// measure.
void CAlignStakeDlg::Layout()
{
    CRect r;
    GetClientRect(&r);
    if (r.Width() > sx(400))
        r.right = r.left + sx(400);
    LayoutFrame(r);
    // Integer division can leave up to three pixels over. The last button is therefore sized from
    // the right edge and takes them, while the other three have equal widths.
    const int w = r.Width() / 4;
    const int h = sy(32);
    const int y = r.bottom - h - sy(1);
    struct {
        int id, x, width;
    } row[] = {{IDC_AS_STAKE, r.left + 1, w - 1},
               {IDC_AS_STAKE_DESIGN, r.left + w + 1, w - 1},
               {IDC_AS_SETTINGS, r.left + 2 * w + 1, w - 1},
               {IDCANCEL, r.left + 3 * w + 1, r.right - sx(1) - (r.left + 3 * w + 1)}};
    for (const auto& b : row)
        if (CWnd* wnd = GetDlgItem(b.id))
            wnd->MoveWindow(b.x, y, b.width, h, TRUE);
    // The section graphic and its view buttons share what lies between the
    // last field and the button row; a landscape screen is too low for that,
    // and there the graphic takes the room beside the lower fields and its
    // buttons the room beside the upper ones.
    const auto rectOf = [this](int id) {
        CRect c;
        if (CWnd* wnd = GetDlgItem(id)) {
            wnd->GetWindowRect(&c);
            ScreenToClient(&c);
        }
        return c;
    };
    const int views[] = {IDC_AS_ENLARGE, IDC_AS_REDUCE, IDC_AS_FIT, IDC_AS_MAP};
    CWnd* graphic = GetDlgItem(IDC_AS_GRAPHIC);
    const CRect interval = rectOf(IDC_AS_INTERVAL);
    const int below = y - sy(2) - (interval.bottom + sy(4));
    const int side = sx(64);
    // The stacked arrangement is used only if each of the four view buttons can get about twelve
    // scaled units of height.
    if (below > 4 * sy(12)) {
        const int top = interval.bottom + sy(4);
        if (graphic)
            graphic->MoveWindow(r.left + 2, top, r.Width() - side - 6, below, TRUE);
        // Four buttons with three one-pixel gaps fill the height: 203 pixels give 50 each, and 4 *
        // 50 + 3 is 203 again.
        const int each = (below - 3) / 4;
        int by = top;
        for (int id : views) {
            if (CWnd* b = GetDlgItem(id))
                b->MoveWindow(r.right - side - 1, by, side, each, TRUE);
            by += each + 1;
        }
    } else {
        const CRect total = rectOf(IDC_AS_TOTAL), station = rectOf(IDC_AS_STATION);
        // The view buttons must clear the widest of these rows, so the furthest right edge of the
        // three counts.
        const int fieldsRight = std::max({static_cast<int>(rectOf(IDC_AS_NEXT_STATION).right),
                                          static_cast<int>(rectOf(IDC_AS_NEXT_POINT).right),
                                          static_cast<int>(rectOf(IDC_AS_SIDE).right)});
        if (graphic)
            graphic->MoveWindow(total.right + sx(4), total.top, std::max(1, r.right - sx(1) - total.right - sx(4)),
                                std::max(1, y - sy(2) - total.top), TRUE);
        // The four view buttons two by two.
        const int left = fieldsRight + sx(4), width = (r.right - sx(1) - left - sx(1)) / 2;
        const int height = (total.top - sy(3) - station.top - sy(1)) / 2;
        // The index is split into column (i % 2) and row (i / 2): enlarge and reduce come in the
        // upper row, fit and map in the lower. The minimum of 1 keeps a cramped screen from giving
        // a zero or negative size.
        for (int i = 0; i < 4; ++i)
            if (CWnd* b = GetDlgItem(views[i]))
                b->MoveWindow(left + (i % 2) * (width + sx(1)), station.top + (i / 2) * (height + sy(1)),
                              std::max(1, width), std::max(1, height), TRUE);
    }
    UpdateControls();
    m_bLayoutDirty = 0;
}

void CAlignStakeDlg::OnPaint()
{
    // The paint DC is created although nothing is drawn with it. It validates the window's update
    // region, and without that Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    // Layout waits until the controls exist, with one of them tested for the rest, and runs once
    // for each time the flag is set.
    if (m_bLayoutDirty && GetDlgItem(IDC_AS_PREV_STATION))
        Layout();
}
