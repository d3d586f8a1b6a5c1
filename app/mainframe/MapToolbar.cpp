/*
 * Runs the bar that works on a tapped map position: it marks the position, shows its coordinates,
 * and can measure from it, turn the instrument to it or store it as a point. Positions come in
 * through Activate, called by the frame on opening and by OnMapPosition for later taps; it leaves
 * them in m_current, which turning and storing then read. While the measure button is down, a new
 * position adds a leg to a running distance. Texts are kept in members and pushed to the controls,
 * and OnPaint places the controls once Activate has asked for a layout.
 */
#include "app/mainframe/MapToolbar.h"

#include <algorithm>

#include "app/core/JobFrame.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/MainFrame.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"
#include "app/points/DlgEditPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/SetupManager.h"
#include "app/totalstation/T2.h"
#include "compute/cogo_angles.h"
#include "compute/tscalc.h"
#include "framework/CDC.h"
#include "ui/CHiDpi.h"
#include "ui/CLoadStr.h"

namespace {

constexpr int kImageCancel = 595;
constexpr int kImageSize = 32;
constexpr UINT IDS_MEASURE = 23103;
constexpr UINT IDS_TURN = 23104;
constexpr UINT IDS_STORE = 23105;
constexpr UINT IDS_CLOSE = 23106;
constexpr UINT IDS_POSITION = 23108;
constexpr UINT IDS_DISTANCE = 23109;
// The picked position's marker and its place among the marker classes.
constexpr int kPickBitmap = 1448;
constexpr int kPickBitmapLegacy = 3178;
constexpr int kMarkerClasses = 14;
constexpr int kStoreFlags = 4;
constexpr int kMaxWidth = 400;

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

int PickBitmap()
{
    CKestrovaApp* app = App();
    return app && app->IsHD_UseLegacyBitmap() ? kPickBitmapLegacy : kPickBitmap;
}

// A total station that can turn, linked and set up on a known station.
T2* TurningInstrument()
{
    CKestrovaApp* app = App();
    if (!app)
        return nullptr;
    const UINT type = app->GetInstType();
    if (type != 2 && type != 256)
        return nullptr;
    T2* t2 = app->GetT2();
    // Null unless every condition holds. The Turn button's update and its command both ask here,
    // so a link lost between the two stops the turn as well.
    return t2 && t2->HasPositioning() && t2->IsConnected() && t2->IsStationOriented() ? t2 : nullptr;
}

}  // namespace

IMPLEMENT_DYNAMIC(CMapToolbar, CXGToolbar)

BEGIN_MESSAGE_MAP(CMapToolbar, CXGToolbar)
ON_UPDATE_COMMAND_UI(IDC_MAPTB_TURN, OnUpdateTurn)
ON_UPDATE_COMMAND_UI(IDC_BAR_CLOSE, OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(IDC_MAPTB_MEASURE, OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(IDC_MAPTB_STORE, OnUpdateStore)
ON_COMMAND(IDC_MAPTB_TURN, OnTurnToPoint)
ON_COMMAND(IDC_BAR_CLOSE, OnClose)
ON_COMMAND(IDC_MAPTB_MEASURE, OnMeasureToggle)
ON_COMMAND(IDC_MAPTB_STORE, OnStorePoint)
ON_COMMAND(ID_MAP_POSITION, OnMapPosition)
ON_WM_PAINT()
END_MESSAGE_MAP()

CMapToolbar::CMapToolbar()
{
    m_previous.InitPnt();
    m_current.InitPnt();
}

CMapToolbar::~CMapToolbar() = default;

void CMapToolbar::InitButtons()
{
    // Leaves m_buttonsReady unset while there is no window, so a later Activate tries again; once
    // it is set, the controls are not subclassed a second time.
    if (m_buttonsReady || !m_hWnd)
        return;
    m_buttonsReady = 1;
    struct Spec {
        CBtn* button;
        int id;
        UINT text;
        int check;
        int image;
    } specs[] = {
        {&m_btnMeasure, IDC_MAPTB_MEASURE, IDS_MEASURE, 1, 0},
        {&m_btnTurn, IDC_MAPTB_TURN, IDS_TURN, 0, 0},
        {&m_btnStore, IDC_MAPTB_STORE, IDS_STORE, 0, 0},
        {&m_btnClose, IDC_BAR_CLOSE, IDS_CLOSE, 0, kImageCancel},
    };
    for (const Spec& s : specs) {
        if (!s.button->SubclassDlgItem(s.id, this))
            continue;
        const CString text(CLoadStr(s.text));
        s.button->Initialize(this, s.id, s.image, text, s.check, kImageSize, 1);
        s.button->SetWindowText(text);
    }
    SetEscapeCmd(IDC_BAR_CLOSE);
}

int CMapToolbar::IsMeasuring() const { return m_btnMeasure.m_hWnd && m_btnMeasure.GetCheck() ? 1 : 0; }

void CMapToolbar::PushTexts()
{
    if (!m_hWnd)
        return;
    SetDlgItemText(IDC_MAPTB_POSITION, m_positionText);
    SetDlgItemText(IDC_MAPTB_DISTANCE, m_distanceText);
}

void CMapToolbar::Activate(const Pnt* point)
{
    InitButtons();
    const bool measuring = IsMeasuring() == 1;
    // Tap A, press Measure, tap B: m_previous takes A before m_current is reset and filled with B,
    // giving the leg from A to B. Without measuring, m_previous stays as it was and no leg is
    // added.
    if (measuring)
        m_previous = m_current;
    m_current.InitPnt();
    if (point)
        m_current = *point;

    CKestrovaApp* app = App();
    NDCModel* model = NDCModel::Get();
    if (model) {
        // Clears classes 0 to 13, which leaves the current marker and, when measuring, the leg's
        // start. Construction lines are not cleared here, so the earlier legs stay in sight.
        for (int c = 0; c < kMarkerClasses; ++c)
            model->ClearMarkers(c);
        model->InsertImageMarker(m_current, PickBitmap(), 0, 0, CString(), 1);
    }

    CSurveyUtility* units = app ? app->GetSurveyUtility() : nullptr;
    m_positionText.Empty();
    // A coordinate of -99999999.0 is treated as not set; the position text then stays empty.
    if (units && m_current.easting != -99999999.0 && m_current.northing != -99999999.0) {
        units->SetCoordValuesFromPnt(m_current);
        CString name0, value0, name1, value1;
        units->GetUnitName(name0, 0, 1, 0, -1);
        units->FormatCoordField(value0, 0, 0, 0, -1);
        units->GetUnitName(name1, 1, 1, 0, -1);
        units->FormatCoordField(value1, 1, 0, 0, -1);
        m_positionText.Format(CLoadStr(IDS_POSITION), name0.GetString(), value0.GetString(), name1.GetString(),
                              value1.GetString());
    }
    if (measuring && m_previous.easting != -99999999.0 && m_current.easting != -99999999.0) {
        if (model) {
            model->InsertImageMarker(m_previous, PickBitmap(), 0, 0, CString(), 1);
            model->InsertConstructionLine(m_previous, m_current, 5, 0, 0);
        }
        // The distance adds up over the legs while the direction is that of the last one: legs of
        // 30 and 40 show 70 with the second leg's direction.
        m_runningDistance += dist(&m_previous, &m_current, 0);
        const double azimuth = azm(&m_previous, &m_current);
        if (units) {
            CString distance, direction;
            units->FormatDistance(distance, m_runningDistance, CSurveyUtility::DistanceOptions{});
            units->FormatAngle(direction, units->ToDisplayDirection(azimuth), 1, 0, 0, -1);
            m_distanceText.Format(CLoadStr(IDS_DISTANCE), distance.GetString(), direction.GetString());
        }
    }
    if (NDCView* map = app ? app->GetNDCView() : nullptr)
        map->UpdateDisplay(0);
    PushTexts();
    m_relayout = 1;
    SetInitialized(1);
    if (m_hWnd)
        Invalidate(FALSE);
}

void CMapToolbar::OnMeasureToggle()
{
    // Ending a measurement wipes its lines, total and text, so the next one counts from 0;
    // starting one clears nothing.
    if (!IsMeasuring()) {
        if (NDCModel* model = NDCModel::Get())
            model->ClearConstructionLines();
        CKestrovaApp* app = App();
        if (NDCView* map = app ? app->GetNDCView() : nullptr)
            map->UpdateDisplay(0);
        m_runningDistance = 0.0;
        m_distanceText.Empty();
    }
    PushTexts();
}

void CMapToolbar::OnMapPosition()
{
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        Activate(&frame->GetMapPosition());
}

void CMapToolbar::OnTurnToPoint()
{
    T2* t2 = TurningInstrument();
    CKestrovaApp* app = App();
    CSurveyUtility* su = app ? app->GetSurveyUtility() : nullptr;
    CSetupManager* setup = app ? app->GetSetupManager() : nullptr;
    if (!t2 || !su || !setup || !defined(m_current.northing) || !defined(m_current.easting))
        return;
    // The driver holds the heights in metres.
    const double targetHt = su->ConvertLength(t2->GetTargetHeight(t2->GetTargetType()), UNIT_METRE, 0);
    // Type 4 is read for the instrument's own height. Both heights are converted from metres
    // before Sight combines them with the station and the target.
    const double instHt = su->ConvertLength(t2->GetTargetHeight(4), UNIT_METRE, 0);
    COrientate* o = setup->GetOrientate();
    const Pnt* station = o->GetStationPnt();
    if (!station)
        return;
    // Aimed as the job reduces a shot: with curvature and refraction where
    // it applies them, as the staking's turn to a design point.
    Shot shot;
    JobFrame::Current().Sight(o->backsightShot.hz, o->GridBacksightAzimuth(), *station, instHt, targetHt, m_current,
                              &shot);
    if (!defined(shot.hz))
        return;
    // A position without an elevation is aimed at level.
    const double vertical = defined(shot.zenith) ? shot.zenith : 90.0;
    t2->TurnTo(shot.hz, vertical, 1, nullptr, nullptr);
}

void CMapToolbar::OnClose()
{
    // The frame's close passes no clean-up step for this bar, so its markers and lines are taken
    // off the map here first.
    if (NDCModel* model = NDCModel::Get()) {
        for (int c = 0; c < kMarkerClasses; ++c)
            model->ClearMarkers(c);
        model->ClearConstructionLines();
    }
    CKestrovaApp* app = App();
    if (NDCView* map = app ? app->GetNDCView() : nullptr)
        map->UpdateDisplay(0);
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ShowMapToolbar(0, nullptr);
}

void CMapToolbar::OnStorePoint()
{
    // The dialog edits a copy with key 0 and no description, so m_current keeps its own key and
    // text whatever is entered.
    Pnt pnt = m_current;
    pnt.key = 0;
    pnt.desc.Empty();
    CDlgEditPnts dialog(nullptr);
    if (dialog.EditPoint(&pnt, kStoreFlags, nullptr, nullptr, CString()) != 1)
        return;
}

void CMapToolbar::OnUpdateTurn(CCmdUI* pCmdUI) { pCmdUI->Enable(TurningInstrument() ? TRUE : FALSE); }

void CMapToolbar::OnUpdateEnabled(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void CMapToolbar::OnUpdateStore(CCmdUI* pCmdUI) { pCmdUI->Enable(m_current.key == 0 ? TRUE : FALSE); }

void CMapToolbar::OnPaint()
{
    // Constructed even when no layout is due: it validates the window, and without it Windows
    // would keep sending WM_PAINT.
    CPaintDC dc(this);
    if (!(m_relayout || GetLayoutPending()) || !GetInitialized() || !m_btnClose.m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    // At scale 1 with a client of 350 by 100, width is 2 * 350 / 7 = 100, height is 100 / 2 - 1 =
    // 49 and top is 51. The first three buttons start at 0, 101 and 202; Close starts at 303 and
    // takes the rest, 350 - 303 - 1 = 46.
    const int usable = std::min(client.Width(), AppScaleX(kMaxWidth));
    const int height = client.Height() / 2 - AppScaleY(1);
    const int width = (2 * usable) / 7;
    const int top = client.bottom - height;
    CBtn* row[] = {&m_btnMeasure, &m_btnTurn, &m_btnStore, &m_btnClose};
    int x = 0;
    for (CBtn* b : row) {
        const int w = b == &m_btnClose ? usable - x - AppScaleX(1) : width;
        if (b->m_hWnd)
            b->MoveWindow(x, top, w, height);
        x += width + AppScaleX(1);
    }
    if (CWnd* first = GetDlgItem(IDC_MAPTB_POSITION)) {
        CRect r;
        // Window rectangles are in screen coordinates, so only their width and height are used.
        // The second text goes under the first: with a height of 20, at 2 + 20 + 2 = 24.
        first->GetWindowRect(&r);
        first->MoveWindow(AppScaleX(2), AppScaleY(2), r.Width(), r.Height());
        if (CWnd* second = GetDlgItem(IDC_MAPTB_DISTANCE)) {
            CRect r2;
            second->GetWindowRect(&r2);
            second->MoveWindow(AppScaleX(2), AppScaleY(2) + r.Height() + AppScaleY(2), r2.Width(), r2.Height());
        }
    }
    // Both requests are dropped once served, so further paints leave the controls alone until a
    // new layout is asked for.
    m_relayout = 0;
    SetLayoutPending(0);
}
