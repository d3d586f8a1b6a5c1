/*
 * Finds an instrument station from shots to the two ends of a line whose three segment lengths and
 * azimuth are typed in. Each entry, measurement or reset changes the members and then calls
 * Refresh, which recomputes everything, rewrites the texts and enables the buttons. Measuring
 * hides the dialog until OnMeasured files the shot under the end chosen beforehand. The geometry
 * lives in a local system that starts at the first end. Accepting stores the five points and fills
 * the setup manager's orientation; accepting and cancelling both leave through OnClose.
 */
#include "app/setup/ReferenceLineDlg.h"

#include <cmath>

#include "app/core/EntryRefusal.h"
#include "app/core/JobFrame.h"
#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/PickBars.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/SetupManager.h"
#include "app/totalstation/T2.h"
#include "app/tsui/T2DialogBar.h"
#include "compute/cogo_angles.h"
#include "compute/crds.h"
#include "framework/DDX.h"
#include "ui/CLoadStr.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

bool IsSet(double v) { return v != UNSET_VALUE && std::isfinite(v); }
// A zero length counts as not entered, so Compute waits for all three segments.
bool IsLength(double v) { return IsSet(v) && v != 0.0; }

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(KVGetApp()); }
CSurveyUtility* Util()
{
    CKestrovaApp* app = App();
    return app ? app->GetSurveyUtility() : nullptr;
}
CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(AfxGetMainWnd()); }

// The point d along the azimuth from `from`, at from's elevation.
Pnt Along(const Pnt& from, double azimuth, double d)
{
    Pnt to;
    dcalc_trav(&from, azimuth, d, &to, 1);
    // The line is laid out level; Compute sets the elevations of the second end and the station
    // afterwards.
    to.elevation = from.elevation;
    return to;
}

// The circle reading of face one.
double FaceOne(const Shot& shot)
{
    // A face-two sight at zenith 272 and circle 30 looks the same way as face one at circle 210.
    return shot.zenith >= 180.0 ? normang(shot.hz + 180.0) : normang(shot.hz);
}

} // namespace

IMPLEMENT_DYNAMIC(CReferenceLineDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CReferenceLineDlg, CXGDialog)
ON_EN_KILLFOCUS(CReferenceLineDlg::IDC_HEIGHT, OnHeightChanged)
ON_EN_KILLFOCUS(CReferenceLineDlg::IDC_MIDDLE_SEGMENT, OnMiddleChanged)
ON_EN_KILLFOCUS(CReferenceLineDlg::IDC_FIRST_SEGMENT, OnFirstChanged)
ON_EN_KILLFOCUS(CReferenceLineDlg::IDC_LAST_SEGMENT, OnLastChanged)
ON_EN_KILLFOCUS(CReferenceLineDlg::IDC_AZIMUTH, OnAzimuthChanged)
ON_BN_CLICKED(CReferenceLineDlg::IDC_MEASURE_FIRST, OnMeasureFirst)
ON_BN_CLICKED(CReferenceLineDlg::IDC_MEASURE_SECOND, OnMeasureSecond)
ON_BN_CLICKED(IDC_XG_EXTRA, OnShowMap)
END_MESSAGE_MAP()

CReferenceLineDlg::CReferenceLineDlg(CWnd* pParent)
    : CXGDialog(KVGetApp() && KVGetApp()->GetLayoutMode() ? IDD_ALTERNATE : IDD, pParent)
{
}

CReferenceLineDlg::~CReferenceLineDlg() = default;

void CReferenceLineDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    // An entry refused and being corrected stays as typed.
    kv::entry::DDX_Entry(pDX, IDC_AZIMUTH, azimuthText);
    kv::entry::DDX_Entry(pDX, IDC_HEIGHT, heightText);
    kv::entry::DDX_Entry(pDX, IDC_MIDDLE_SEGMENT, middleSegmentText);
    kv::entry::DDX_Entry(pDX, IDC_FIRST_SEGMENT, firstSegmentText);
    kv::entry::DDX_Entry(pDX, IDC_LAST_SEGMENT, lastSegmentText);
    DDX_Text(pDX, IDC_STATUS, statusText);
}

BOOL CReferenceLineDlg::OnInitDialog()
{
    SetTitle(CString(CLoadStr(15050)));
    SetHelpFile(L"reference-line.htm");
    SetButtonLayout(3);
    SetOkButton(CString(CLoadStr(15051)));
    SetExtraButton(CString(CLoadStr(15052)), 2712, 3199);
    CXGDialog::OnInitDialog();
    for (auto [button, id] : {std::pair{&measureFirstButton, int(IDC_MEASURE_FIRST)},
                              std::pair{&measureSecondButton, int(IDC_MEASURE_SECOND)}}) {
        // An attached control is not subclassed a second time; the handle test comes first and
        // goes straight on to the initialisation.
        if (button->m_hWnd || button->SubclassDlgItem(id, this))
            button->Initialize(this, id, 0, CString(), 0, 0, 1);
    }
    struct Entry {
        CEditEx* edit;
        int id;
        UINT mode;
    };
    for (const Entry& e : {Entry{&lastSegmentEntry, IDC_LAST_SEGMENT, 260}, Entry{&firstSegmentEntry, IDC_FIRST_SEGMENT, 260},
                           Entry{&middleSegmentEntry, IDC_MIDDLE_SEGMENT, 260}, Entry{&heightEntry, IDC_HEIGHT, 256},
                           Entry{&azimuthEntry, IDC_AZIMUTH, 258}}) {
        if (e.edit->m_hWnd || e.edit->SubclassDlgItem(e.id, this))
            e.edit->Init(e.mode, this);
    }
    Refresh();
    return TRUE;
}

// The two shots themselves stay in memory; clearing the measured flags is what keeps Compute from
// using them. This also works before the window exists, since Refresh then stops after the texts.
void CReferenceLineDlg::Reset()
{
    instrumentHeight = UNSET_VALUE;
    middleSegment = UNSET_VALUE;
    lineAzimuth = UNSET_VALUE;
    firstSegment = UNSET_VALUE;
    lastSegment = UNSET_VALUE;
    firstMeasured = 0;
    secondMeasured = 0;
    lineComputed = 0;
    stationComputed = 0;
    Refresh();
}

// Measuring an end again simply replaces its shot. A target other than 0 or 1 leaves everything as
// it was.
void CReferenceLineDlg::OnMeasured(const Shot& shot)
{
    if (measureTarget == 0) {
        firstShot = shot;
        firstMeasured = 1;
    } else if (measureTarget == 1) {
        secondShot = shot;
        secondMeasured = 1;
    } else {
        return;
    }
    if (m_hWnd)
        ShowModeless(1);
    Refresh();
}

// Law of cosines: the angle in degrees between sides a and b, opposite c. Sides 3, 4 and 5 give x
// = (9 + 16 - 25) / 24 = 0 and so 90. Valid results run from 0 to 180, which leaves -1 free to
// mean that no triangle exists.
double CReferenceLineDlg::AngleFromSides(double a, double b, double c)
{
    // The negated comparisons also turn away NaN, and a zero side that would divide by zero below.
    if (!(a > 0.0) || !(b > 0.0) || !std::isfinite(c))
        return -1.0;
    double x = (a * a + b * b - c * c) / (2.0 * a * b);
    // Round-off of a station on the line carries x just past 1.
    if (std::fabs(x) > 1.0 + 1e-9 || !std::isfinite(x))
        return -1.0;
    x = std::fmax(-1.0, std::fmin(1.0, x));
    return std::acos(x) * 180.0 / kPi;
}

void CReferenceLineDlg::Compute()
{
    // Cleared before the first return, so an entry that becomes invalid cannot leave an old
    // station behind for OnAccept to store.
    lineComputed = 0;
    stationComputed = 0;
    degenerate = 0;
    if (!IsLength(middleSegment) || !IsLength(firstSegment) || !IsLength(lastSegment) || !IsSet(lineAzimuth))
        return;
    const double total = firstSegment + middleSegment + lastSegment;
    // Typed as the job shows directions; laid off as a grid azimuth.
    const JobFrame frame = JobFrame::Current();
    const double gridAzimuth = frame.FromShown(lineAzimuth);
    // An arbitrary local origin; all other points and elevations are relative to it.
    firstPoint = Pnt(5000.0, 5000.0, 100.0);
    firstMark = Along(firstPoint, gridAzimuth, firstSegment);
    // The marks are the two inner segment joints. Segments of 2, 10 and 3 put them 2 and 12 from
    // the first end, with a typed total of 15.
    secondMark = Along(firstPoint, gridAzimuth, firstSegment + middleSegment);

    // The station needs both ends observed since the last reset: with only
    // the second, the first observation would be an old run's.
    const bool observed = firstMeasured && secondMeasured && IsSet(instrumentHeight) && IsSet(firstShot.slopeDist) &&
                          IsSet(secondShot.slopeDist) && IsSet(firstShot.zenith) && IsSet(secondShot.zenith) &&
                          IsSet(firstShot.hz) && IsSet(secondShot.hz);
    if (!observed) {
        // Without a full pair of observations the typed total alone places the second end. That is
        // enough to draw the line on the map, but gives no station.
        secondPoint = Along(firstPoint, gridAzimuth, total);
        lineComputed = 1;
        return;
    }

    // The two ends relative to the station, as observed (ground distances),
    // each shot reduced as every measured shot is.
    const double rad = kPi / 180.0;
    double hd1 = 0.0, vd1 = 0.0, hd2 = 0.0, vd2 = 0.0;
    frame.Reduce(firstShot.zenith, firstShot.slopeDist, &hd1, &vd1);
    frame.Reduce(secondShot.zenith, secondShot.slopeDist, &hd2, &vd2);
    // The sine of a face-two zenith is negative, so a horizontal distance can come out below zero;
    // FaceOne already turns the direction. Height differences need no such step, because 360 - z
    // has the same cosine as z.
    hd1 = std::fabs(hd1);
    hd2 = std::fabs(hd2);
    const double a1 = FaceOne(firstShot) * rad, a2 = FaceOne(secondShot) * rad;
    // Circle readings serve as directions here. The circle need not be oriented, since only the
    // distance between the two ends is taken from these coordinates.
    const double e1 = hd1 * std::sin(a1), n1 = hd1 * std::cos(a1);
    const double e2 = hd2 * std::sin(a2), n2 = hd2 * std::cos(a2);
    const double H = 100.0;
    const double I = H + vd1 + instrumentHeight - firstShot.targetHt;
    const double K = H + vd2 + instrumentHeight - secondShot.targetHt;
    // F and G are the distances from the station to the first and second end, J the measured
    // length between the ends. Distances of 30 and 40 at a right angle give J = 50.
    const double F = hd1, G = hd2, J = std::hypot(e2 - e1, n2 - n1);

    // The second end goes at the measured length, while the marks keep their typed distances.
    secondPoint = Along(firstPoint, gridAzimuth, J);
    secondPoint.elevation = 100.0 + (K - I);
    // Typed minus measured: a total of 15 against a measured 14.98 leaves 0.02.
    misclosure = total - J;
    // Set before the triangle is tested, so the line can still be shown when no station results.
    lineComputed = 1;

    // The angle at the first end between the line and the ray to the station. Distances 30, 50 and
    // 40 give x = 1800 / 3000 = 0.6, about 53.13 degrees. The limits of 1e-6 refuse a station
    // practically on the first end, or ends that coincide, where the angle means nothing.
    const double alpha = AngleFromSides(F, J, G);
    if (alpha < 0.0 || F < 1e-6 || J < 1e-6) {
        degenerate = 1;
        return;
    }
    // The station lies right of the line from the first to the second
    // point when the second is seen clockwise of the first.
    const double turn = difazm(FaceOne(firstShot), FaceOne(secondShot));
    // Adding alpha turns clockwise, to the right of the line: at a grid azimuth of 90, an alpha of
    // 53.13 gives 143.13, on the left 36.87. For a station on the line alpha is 0 or 180 and both
    // choices give the same direction.
    const double azimuth = turn < 0.0 ? gridAzimuth - alpha : gridAzimuth + alpha;
    station = Along(firstPoint, azimuth, F);
    station.elevation = 100.0 + (H - I);
    stationComputed = 1;
}

void CReferenceLineDlg::WriteTexts()
{
    CSurveyUtility* util = Util();
    auto distance = [&](double v) {
        CString out;
        if (util)
            return util->FormatDistance(out, v, {});
        // Without the survey utility set values get three decimals and unset ones stay blank.
        if (IsSet(v))
            out.Format(L"%.3f", v);
        return out;
    };
    heightText = distance(instrumentHeight);
    middleSegmentText = distance(middleSegment);
    firstSegmentText = distance(firstSegment);
    lastSegmentText = distance(lastSegment);
    azimuthText.Empty();
    if (util && IsSet(lineAzimuth))
        util->FormatAngle(azimuthText, lineAzimuth, 1, 0, 0, -1);
    // The status stays blank while only the line is known; the misclosure appears once there is a
    // station.
    statusText.Empty();
    if (stationComputed)
        statusText.Format(L"Error: %s", distance(misclosure).GetString());
    else if (degenerate)
        statusText = CLoadStr(kDegenerate);
}

void CReferenceLineDlg::Refresh()
{
    // Must run before WriteTexts, which reads the flags and misclosure it sets. Without a window
    // the members and texts are still brought up to date.
    Compute();
    WriteTexts();
    if (!m_hWnd)
        return;
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(stationComputed ? TRUE : FALSE);
    if (CWnd* extra = GetDlgItem(IDC_XG_EXTRA))
        extra->EnableWindow(lineComputed ? TRUE : FALSE);
    UpdateButtons();
    // Comes after WriteTexts, as it carries the new texts into the controls.
    UpdateData(FALSE);
}

void CReferenceLineDlg::ReadDistance(int id, double* value)
{
    // Fetches the typed text into the members first; the evaluation below reads those, not the
    // controls.
    UpdateData(TRUE);
    const CString* text = id == IDC_HEIGHT           ? &heightText
                          : id == IDC_MIDDLE_SEGMENT ? &middleSegmentText
                          : id == IDC_FIRST_SEGMENT  ? &firstSegmentText
                                                     : &lastSegmentText;
    CSurveyUtility* util = Util();
    // An emptied or unreadable field unsets the value instead of keeping the last good one, so
    // Refresh disables OK until the entry is valid again.
    if (text->IsEmpty())
        *value = UNSET_VALUE;
    else if (util) {
        CString error;
        const double v = util->EvalDistanceInput(*text, 0, 0, 0, &error, 1, 1);
        *value = error.IsEmpty() ? v : UNSET_VALUE;
        // Told where it was typed; the text stays for the surveyor to correct.
        if (!error.IsEmpty())
            kv::entry::Refuse(GetDlgItem(id), GetTitle(), error);
    } else if (!kv::entry::ReadNumberText(*text, value)) {
        *value = UNSET_VALUE;
    }
    Refresh();
}

void CReferenceLineDlg::OnHeightChanged() { ReadDistance(IDC_HEIGHT, &instrumentHeight); }
void CReferenceLineDlg::OnMiddleChanged() { ReadDistance(IDC_MIDDLE_SEGMENT, &middleSegment); }
void CReferenceLineDlg::OnFirstChanged() { ReadDistance(IDC_FIRST_SEGMENT, &firstSegment); }
void CReferenceLineDlg::OnLastChanged() { ReadDistance(IDC_LAST_SEGMENT, &lastSegment); }

void CReferenceLineDlg::OnAzimuthChanged()
{
    UpdateData(TRUE);
    CSurveyUtility* util = Util();
    if (azimuthText.IsEmpty())
        lineAzimuth = UNSET_VALUE;
    else if (util) {
        CString error;
        const double v = util->EvalDirectionInput(azimuthText, 0, 0, 0, &error, 1, 1, 0);
        // Kept in the job's shown reference; Compute converts it to a grid azimuth.
        lineAzimuth = error.IsEmpty() ? v : UNSET_VALUE;
        if (!error.IsEmpty())
            kv::entry::Refuse(GetDlgItem(IDC_AZIMUTH), GetTitle(), error);
    }
    Refresh();
}

void CReferenceLineDlg::MeasureMode(int target, unsigned prompt)
{
    // OnMeasured files the coming shot by this value, so it is set before the dialog gives way to
    // measuring.
    measureTarget = target;
    CKestrovaApp* app = App();
    if (NDCView* view = app ? app->GetNDCView() : nullptr)
        view->SetHudMessage(CString(CLoadStr(prompt)), 0);
    if (CMainFrame* frame = Frame())
        frame->ShowTopoBar(0);
    HideModeless();
}

void CReferenceLineDlg::OnMeasureFirst() { MeasureMode(0, 15053); }
void CReferenceLineDlg::OnMeasureSecond() { MeasureMode(1, 15054); }

void CReferenceLineDlg::OnShowMap()
{
    Draw(0);
    pickbars::SetHud(CString());
    HideModeless();
    if (CMainFrame* frame = Frame())
        frame->ShowMapViewBar(1, this);
}

void CReferenceLineDlg::Draw(int flag)
{
    NDCModel* model = NDCModel::Get();
    CKestrovaApp* app = App();
    NDCView* view = app ? app->GetNDCView() : nullptr;
    if (model) {
        // The old sketch goes first in either case. Flag 0 then draws the current line; OnClose
        // passes 1 to erase only.
        model->DeleteSketch(L"referenceline");
        if (flag == 0 && lineComputed) {
            const nvgraphics::Key sketch = model->ResetSketch(L"referenceline");
            model->InsertSketchMarker(sketch, firstMark, 1, L"(*)", 3.0, 0.0, 0);
            model->InsertSketchMarker(sketch, secondMark, 1, L"(*)", 3.0, 0.0, 0);
            model->InsertStyledLine(sketch, firstPoint, secondPoint, 3, 1, 1, 1);
            // The symbol is inserted into the open sketch segment, so the segment is opened just
            // for it and closed again when that succeeded.
            if (stationComputed && model->GetDatabase() && model->GetDatabase()->OpenSegmentByKey(sketch)) {
                model->InsertSymbolPnt(station, 2866, 1);
                model->GetDatabase()->CloseSegment();
            }
            if (view && sketch != nvgraphics::kNoKey)
                view->ZoomToItem(sketch);
        }
    }
    if (view)
        view->UpdateDisplay(0);
}

void CReferenceLineDlg::OnOK() { OnAccept(); }

void CReferenceLineDlg::OnAccept()
{
    // OnOK comes here directly, so the test does not rely on the button being disabled.
    if (!stationComputed)
        return;
    CKestrovaApp* app = App();
    CSetupManager* setup = app ? app->GetSetupManager() : nullptr;
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    CSvPnts* store = doc ? doc->GetPointStore() : nullptr;
    if (!setup || !store)
        return;
    COrientate* o = setup->GetOrientate();
    // Has to come before the assignments below, because it resets the flags and both point
    // pointers.
    o->Clear();
    o->backsightAzimuth = firstShot.hz;
    o->stationSet = 1;
    o->backsightShot = firstShot;
    o->backsightObserved = 1;
    o->instrumentHeight = instrumentHeight;
    o->heightSet = 1;
    // The height typed here is the one the shots after this setup are
    // reduced with: the driver holds it, as every setup puts it.
    if (T2* t2 = app->GetT2())
        t2->SetTargetHeight(app->GetSurveyUtility()->ConvertLength(instrumentHeight, 0, 1), 4);
    Pnt* points[] = {&station, &firstPoint, &firstMark, &secondMark, &secondPoint};
    for (Pnt* p : points) {
        p->SetIdTxt(setup->GetNextPointId());
        // A point that is not stored is skipped before the id moves on, so the next point asks
        // with the same id.
        if (store->StorePoint(p, 0, 1, crds_roleCalcd(), crds_dtmNull(), 0, 0, 0, 0, 1) != 1)
            continue;
        // The orientation must hold the store's own element, not this dialog's record, so the
        // point is looked up again by its id.
        if (p == &station)
            o->stationPoint = store->FindPoint(p->GetIdTxt());
        else if (p == &firstPoint)
            o->backsightPoint = store->FindPoint(p->GetIdTxt());
        CString next = p->GetIdTxt();
        setup->SetNextPointId(next);
    }
    // Follows the loop so that the orientation already has its points when the setup is written.
    if (CTDSRaw* raw = app->GetRawFile())
        raw->WriteCurrentSetup();
    setup->DrawOrientation(nullptr);
    OnClose();
}

void CReferenceLineDlg::OnCancel() { OnClose(); }

void CReferenceLineDlg::OnClose()
{
    // Removes the sketch, then brings back the bar that MeasureMode hid. A modeless dialog is only
    // hidden, so its entries and shots remain until Reset.
    Draw(1);
    pickbars::SetHud(CString());
    if (CMainFrame* frame = Frame()) {
        frame->ShowTopoBar(1);
        if (CT2DialogBar* bar = frame->GetT2DialogBar())
            bar->RestoreMeasurementMode();
    }
    if (m_hWnd && IsModal())
        EndDialog(IDCANCEL);
    else if (m_hWnd)
        HideModeless();
}
