#include "app/coordsys/PageRotTrans.h"

#include <cmath>
#include <numbers>

#include "app/core/EntryRefusal.h"
#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/SurveyUtility.h"
#include "app/figures/Figures.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/TopoToolbar1.h"
#include "app/mapview/NDCView.h"
#include "app/project/CgPointsKV.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/SetupManager.h"
#include "compute/cogo_angles.h"
#include "compute/crds.h"
#include "compute/parse_ids.h"
#include "framework/CWinApp.h"
#include "framework/DDX.h"
#include "kits/CProgressWnd.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_HEADER = 23410, IDS_APPLY = 23411, IDS_UNDO = 23412;
constexpr UINT IDS_TIP_ROTATE = 23415, IDS_TIP_TRANSLATE = 23416, IDS_TIP_SCALE = 23417;
constexpr UINT IDS_ASK_RESET = 23418, IDS_TITLE = 23419;
constexpr UINT IDS_NOTE_PIVOT = 23420, IDS_NOTE_ANGLE = 23421, IDS_NOTE_AZIMUTH1 = 23422, IDS_NOTE_AZIMUTH2 = 23423;
constexpr UINT IDS_NOTE_FROM = 23424, IDS_NOTE_TO = 23425;
constexpr UINT IDS_NOTE_OFFSET[3] = {23426, 23427, 23428};
constexpr UINT IDS_NOTE_DIRECTION = 23429, IDS_NOTE_DISTANCE = 23430, IDS_NOTE_BASE = 23431, IDS_NOTE_SCALE = 23432;
constexpr UINT IDS_MOVED = 23433, IDS_MOVED_ONE = 37654;
constexpr UINT IDS_PASS_TRANSLATE = 23435, IDS_PASS_ROTATE = 23436, IDS_PASS_SCALE = 23437, IDS_PASS_OTHER = 23438;
constexpr UINT IDS_PASS_TRANSLATE_ONE = 37673, IDS_PASS_ROTATE_ONE = 37674, IDS_PASS_SCALE_ONE = 37675,
               IDS_PASS_OTHER_ONE = 37676, IDS_UNDOING_ONE = 37677;
constexpr UINT IDS_ASK_LIST = 23444, IDS_SETUP_MOVED = 23445, IDS_ASK_UNDO = 23446, IDS_UNDOING = 23448;
constexpr UINT IDS_NOTE_UNDO = 23449, IDS_NOTHING_TO_UNDO = 23450, IDS_STORE_FAILED = 23451;
constexpr UINT IDS_SCALE_ABOVE_ZERO = 37650;
constexpr UINT IDS_CLOSE = 26296;

constexpr UINT ID_POINT_DATABASE = 1573;
constexpr UINT ID_SHOW_MENU_AGAIN = 2589;

constexpr double kUnset = -99999999.0;
constexpr double kDegree = std::numbers::pi / 180.0;

// Entry-field modes: point fields offer the point tools, direction and
// distance fields the inverse tools.
constexpr UINT kPointMode = 312, kDirectionMode = 258, kDistanceMode = 260, kNumberMode = 256;

// The entry fields, in tab order.
constexpr int kEntryFields[] = {CPageRotTrans::IDC_PIVOT_POINT,    CPageRotTrans::IDC_ANGLE,
                                CPageRotTrans::IDC_FIRST_AZIMUTH,  CPageRotTrans::IDC_SECOND_AZIMUTH,
                                CPageRotTrans::IDC_FROM_POINT,     CPageRotTrans::IDC_TO_POINT,
                                CPageRotTrans::IDC_OFFSET_0,       CPageRotTrans::IDC_OFFSET_1,
                                CPageRotTrans::IDC_OFFSET_2,       CPageRotTrans::IDC_DIRECTION,
                                CPageRotTrans::IDC_DISTANCE,       CPageRotTrans::IDC_BASE_POINT,
                                CPageRotTrans::IDC_SCALE_FACTOR};

// The statics of each mode.
constexpr int kRotateStatics[] = {2730, 2739};
constexpr int kAngleStatics[] = {2733};
constexpr int kAzimuthStatics[] = {2736, 2737};
constexpr int kTranslateStatics[] = {2732, 2740, 2741, 2734, 2735, 2801, 2708, 2709};
constexpr int kScaleStatics[] = {2731, 2742, 1049};

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

CSurveyUtility* Utility()
{
    CKestrovaApp* app = App();
    return app ? app->GetSurveyUtility() : nullptr;
}

CSvPnts* Store()
{
    CKestrovaApp* app = App();
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    return doc ? doc->GetPointStore() : nullptr;
}

CTDSRaw* Raw()
{
    CKestrovaApp* app = App();
    return app ? app->GetRawFile() : nullptr;
}

bool IsSet(double v) { return v != kUnset && std::isfinite(v); }

bool HasLink(const Pnt& p) { return p.key != 0; }

// The stored point of that name as a field point, emptied when none.
void LookUp(Pnt& p)
{
    const CString name = p.GetIdTxt();
    CSvPnts* store = Store();
    Pnt found;
    if (!name.IsEmpty() && store && store->ReadPoint(&found, name) == 1)
        p = found;
    else
        p.InitPnt();
}

CString AngleText(double degrees, int direction)
{
    CString out;
    if (CSurveyUtility* u = Utility())
        u->FormatAngle(out, degrees, direction, 0, 0, -1);
    else if (IsSet(degrees))
        out.Format(L"%.6f", degrees);
    return out;
}

CString DistanceText(double value)
{
    CString out;
    if (CSurveyUtility* u = Utility())
        u->FormatDistance(out, value, CSurveyUtility::DistanceOptions());
    else if (IsSet(value))
        out.Format(L"%.4f", value);
    return out;
}

CString CoordCaption(int field)
{
    CString out;
    if (CSurveyUtility* u = Utility())
        u->GetUnitName(out, field, 0, 1, -1);
    return out;
}

}  // namespace

IMPLEMENT_DYNAMIC(CPageRotTrans, CXGDialog)

BEGIN_MESSAGE_MAP(CPageRotTrans, CXGDialog)
ON_WM_PAINT()
ON_BN_CLICKED(CPageRotTrans::IDC_MODE_ROTATE, OnModeRotate)
ON_BN_CLICKED(CPageRotTrans::IDC_MODE_TRANSLATE, OnModeTranslate)
ON_BN_CLICKED(CPageRotTrans::IDC_MODE_SCALE, OnModeScale)
ON_BN_CLICKED(CPageRotTrans::IDC_ANGLE_TYPED, OnAngleTyped)
ON_BN_CLICKED(CPageRotTrans::IDC_ANGLE_AZIMUTHS, OnAngleAzimuths)
ON_BN_CLICKED(CPageRotTrans::IDC_UNDO, OnUndo)
ON_EN_KILLFOCUS(CPageRotTrans::IDC_OFFSET_0, OnKillFocusOffset0)
ON_EN_KILLFOCUS(CPageRotTrans::IDC_OFFSET_1, OnKillFocusOffset1)
ON_EN_KILLFOCUS(CPageRotTrans::IDC_OFFSET_2, OnKillFocusOffset2)
ON_EN_KILLFOCUS(CPageRotTrans::IDC_FROM_POINT, OnKillFocusFrom)
ON_EN_KILLFOCUS(CPageRotTrans::IDC_TO_POINT, OnKillFocusTo)
ON_EN_KILLFOCUS(CPageRotTrans::IDC_PIVOT_POINT, OnKillFocusPivot)
ON_EN_KILLFOCUS(CPageRotTrans::IDC_BASE_POINT, OnKillFocusBase)
ON_EN_KILLFOCUS(CPageRotTrans::IDC_SCALE_FACTOR, OnKillFocusScale)
ON_EN_KILLFOCUS(CPageRotTrans::IDC_ANGLE, OnKillFocusAngle)
ON_EN_KILLFOCUS(CPageRotTrans::IDC_DIRECTION, OnKillFocusDirection)
ON_EN_KILLFOCUS(CPageRotTrans::IDC_FIRST_AZIMUTH, OnKillFocusFirstAzimuth)
ON_EN_KILLFOCUS(CPageRotTrans::IDC_SECOND_AZIMUTH, OnKillFocusSecondAzimuth)
ON_EN_KILLFOCUS(CPageRotTrans::IDC_DISTANCE, OnKillFocusDistance)
END_MESSAGE_MAP()

CPageRotTrans::CPageRotTrans(UINT nIDTemplate, CWnd* parent) : CXGDialog(nIDTemplate, parent) {}

CPageRotTrans::~CPageRotTrans() = default;

void CPageRotTrans::SetPointList(const std::vector<CString>* points)
{
    m_hasSelection = points ? 1 : 0;
    if (points)
        m_selected = *points;
    else
        m_selected.clear();
    if (!m_initialised) {
        m_initialised = 1;
        return;
    }
    CPrompt ask(GetAppTitle(), 4);
    if (ask.AskYesNo(CString(CLoadStr(IDS_ASK_RESET)), 1) == 1)
        ResetValues();
}

void CPageRotTrans::ResetValues()
{
    m_fromPoint.InitPnt();
    m_toPoint.InitPnt();
    m_scaleBase.InitPnt();
    m_pivot.InitPnt();
    m_scaleFactor = 1.0;
    m_offsetEast = m_offsetNorth = m_offsetElevation = 0.0;
    m_direction = m_distance = 0.0;
    m_firstAzimuth = m_secondAzimuth = 0.0;
    m_angle = 0.0;
    UpdateFields();
}

void CPageRotTrans::SetPivot(const CString& name)
{
    m_pivot.InitPnt();
    m_pivot.SetIdTxt(name);
    LookUp(m_pivot);
}

void CPageRotTrans::SetFromTo(const CString& from, const CString& to)
{
    m_fromPoint.InitPnt();
    m_fromPoint.SetIdTxt(from);
    LookUp(m_fromPoint);
    m_toPoint.InitPnt();
    m_toPoint.SetIdTxt(to);
    LookUp(m_toPoint);
}

void CPageRotTrans::SetScaleBase(const CString& name)
{
    m_scaleBase.InitPnt();
    m_scaleBase.SetIdTxt(name);
    LookUp(m_scaleBase);
}

// --- The point operations ---

void CPageRotTrans::RotatePoint(Pnt& p, const Pnt& pivot, double angle)
{
    if (!HasLink(p) || p.key == pivot.key || !crds_xyDefined(&p) || !crds_xyDefined(&pivot))
        return;
    // The plan offset turned clockwise about the pivot: the same as setting
    // out azimuth + angle at the same grid distance, without going through
    // the job's ground scale on the way out and back.
    const double a = angle * kDegree;
    const double dE = p.easting - pivot.easting, dN = p.northing - pivot.northing;
    const double c = std::cos(a), s = std::sin(a);
    p.easting = pivot.easting + dE * c + dN * s;
    p.northing = pivot.northing - dE * s + dN * c;
}

void CPageRotTrans::TranslatePoint(Pnt& p, double dE, double dN, double dZ)
{
    if (IsSet(p.easting))
        p.easting += dE;
    if (IsSet(p.northing))
        p.northing += dN;
    if (IsSet(p.elevation))
        p.elevation += dZ;
}

void CPageRotTrans::ScalePoint(Pnt& p, const Pnt& base, double factor)
{
    if (!HasLink(p) || p.key == base.key || !crds_xyDefined(&p) || !crds_xyDefined(&base))
        return;
    p.easting = base.easting - (base.easting - p.easting) * factor;
    p.northing = base.northing - (base.northing - p.northing) * factor;
}

// --- The application ---

void CPageRotTrans::ComputeExplicitShift()
{
    const bool offsetsSet = IsSet(m_offsetEast) && IsSet(m_offsetNorth);
    m_shiftEast = offsetsSet ? m_offsetEast : 0.0;
    m_shiftNorth = offsetsSet ? m_offsetNorth : 0.0;
    m_shiftElevation = IsSet(m_offsetElevation) ? m_offsetElevation : 0.0;
    if (IsSet(m_direction) && IsSet(m_distance) && m_distance != 0.0) {
        Pnt start(m_shiftEast, m_shiftNorth, 0.0);
        Pnt end;
        // A typed distance is a ground distance: the job's scale applies.
        // The direction is held as typed, in the job's direction reference.
        CSurveyUtility* u = Utility();
        const double azimuth = u ? u->FromDisplayDirection(m_direction) : m_direction;
        if (dcalc_trav(&start, azimuth, m_distance, &end, 1)) {
            m_shiftEast = end.easting;
            m_shiftNorth = end.northing;
        }
    }
}

std::vector<CString> CPageRotTrans::CollectNames() const
{
    std::vector<CString> names;
    CSvPnts* store = Store();
    if (!store)
        return names;
    if (m_hasSelection) {
        for (const CString& name : m_selected)
            if (store->FindPoint(name))
                names.push_back(name);
        return names;
    }
    CString list = m_pointList;
    list.Replace(L",", L" ");
    parse_listStr(0, list);
    if (CgPointsKV* group = store->GetPoints())
        for (const auto& entry : group->GetPointCollection())
            if (entry.second && parse_nameIsInList(entry.first) == 1)
                names.push_back(entry.first);
    parse_freeMem();
    return names;
}

bool CPageRotTrans::RunPass(const std::vector<CString>& names, bool rotate, bool translate, bool scale, double dE,
                            double dN, double dZ, bool writeRaw, int& handled, CString& failed)
{
    handled = 0;
    CSvPnts* store = Store();
    CKestrovaApp* app = App();
    if (!store || !app)
        return true;
    const UINT textId = translate ? IDS_PASS_TRANSLATE : rotate ? IDS_PASS_ROTATE : scale ? IDS_PASS_SCALE : IDS_PASS_OTHER;
    const UINT oneId = translate ? IDS_PASS_TRANSLATE_ONE
                       : rotate  ? IDS_PASS_ROTATE_ONE
                       : scale   ? IDS_PASS_SCALE_ONE
                                 : IDS_PASS_OTHER_ONE;
    CString text;
    const int count = static_cast<int>(names.size());
    text.Format(CLoadStr::ForCount(textId, oneId, count), count);
    CProgressWnd progress(app->m_pMainWnd, CLoadStr(IDS_TITLE), FALSE, TRUE);
    progress.SetRange(0, static_cast<int>(names.size()), 1);
    progress.SetText(text);
    CTDSRaw* raw = Raw();
    CSetupManager* setup = app->GetSetupManager();
    for (const CString& name : names) {
        progress.StepIt();
        progress.PeekAndPump(FALSE);
        CgPointKV* point = store->FindPoint(name);
        if (!point)
            continue;
        Pnt p;
        point->getPnt(&p);
        if (rotate)
            RotatePoint(p, m_pivot, m_angle);
        if (translate)
            TranslatePoint(p, dE, dN, dZ);
        if (scale)
            ScalePoint(p, m_scaleBase, m_scaleFactor);
        bool moved = false;
        if (rotate || translate || scale) {
            // A moved point's record is the adjusted-point record, when the
            // log is to have one.
            const CSvPnts::LogAs log(store, [&](const Pnt& adjusted) {
                if (writeRaw && raw)
                    raw->WriteAdjustedPoint(adjusted);
            });
            if (store->StorePoint(&p, 1, 1, point->getRole(), point->getDTMAttribute(), point->getPntSurv(),
                                  point->getPointGeometry(), static_cast<int>(point->getZoneNumber()), 0, 0) != 1) {
                failed = name;
                progress.Hide();
                return false;
            }
            moved = true;
            if (setup && setup->GetOrientate()->IsSetupPoint(name, app->GetInstType()))
                m_setupMoved = 1;
        }
        ++handled;
        if (writeRaw && raw && !moved) {
            if (CgPointKV* stored = store->FindPoint(name)) {
                stored->getPnt(&p);
                raw->WriteAdjustedPoint(p);
            }
        }
    }
    progress.Hide();
    return true;
}

int CPageRotTrans::ApplyTransformations()
{
    m_moveVector.InitPnt();
    m_undo.clear();
    if (m_angleInput == 1)
        m_angle = difazm(m_firstAzimuth, m_secondAzimuth);

    // The reference points as they are stored now.
    LookUp(m_pivot);
    LookUp(m_fromPoint);
    LookUp(m_toPoint);
    LookUp(m_scaleBase);
    const bool rotate = IsSet(m_angle) && std::fabs(m_angle) > 0.00001 && HasLink(m_pivot);
    const bool scale = IsSet(m_scaleFactor) && std::fabs(1.0 - m_scaleFactor) > 0.00000001 && HasLink(m_scaleBase);
    const bool pointShift = HasLink(m_fromPoint) && HasLink(m_toPoint) && m_fromPoint.key != m_toPoint.key;
    const bool explicitShift = std::fabs(m_shiftEast) > 0.000001 || std::fabs(m_shiftNorth) > 0.000001 ||
                               std::fabs(m_shiftElevation) > 0.000001;
    if (m_angleInput == 1 && !IsSet(m_angle))
        m_angle = 0.0;
    if (!rotate && !scale && !pointShift && !explicitShift)
        return -1;

    if (CTDSRaw* raw = Raw()) {
        raw->WriteNote(CString(CLoadStr(IDS_TITLE)));
        if (!m_pivot.GetIdTxt().IsEmpty()) {
            raw->WriteNote(CString(CLoadStr(IDS_NOTE_PIVOT)) + m_pivot.GetIdTxt());
            if (m_angleInput == 1) {
                raw->WriteNote(CString(CLoadStr(IDS_NOTE_AZIMUTH1)) + AngleText(m_firstAzimuth, 1));
                raw->WriteNote(CString(CLoadStr(IDS_NOTE_AZIMUTH2)) + AngleText(m_secondAzimuth, 1));
            } else {
                raw->WriteNote(CString(CLoadStr(IDS_NOTE_ANGLE)) + AngleText(m_angle, 0));
            }
        }
        if (!m_fromPoint.GetIdTxt().IsEmpty() && !m_toPoint.GetIdTxt().IsEmpty()) {
            raw->WriteNote(CString(CLoadStr(IDS_NOTE_FROM)) + m_fromPoint.GetIdTxt());
            raw->WriteNote(CString(CLoadStr(IDS_NOTE_TO)) + m_toPoint.GetIdTxt());
        }
        if (m_offsetEast != 0.0 || m_offsetNorth != 0.0 || m_offsetElevation != 0.0) {
            if (CSurveyUtility* u = Utility()) {
                u->SetCoordValues(m_offsetNorth, m_offsetEast, m_offsetElevation);
                for (int field = 0; field < 3; ++field) {
                    CString value;
                    u->FormatCoordField(value, field, 0, 0, -1);
                    raw->WriteNote(CString(CLoadStr(IDS_NOTE_OFFSET[field])) + CoordCaption(field) + value);
                }
            }
        }
        if (m_distance != 0.0 && IsSet(m_distance)) {
            raw->WriteNote(CString(CLoadStr(IDS_NOTE_DIRECTION)) + AngleText(m_direction, 1));
            raw->WriteNote(CString(CLoadStr(IDS_NOTE_DISTANCE)) + DistanceText(m_distance));
        }
        if (!m_scaleBase.GetIdTxt().IsEmpty()) {
            CString factor;
            factor.Format(L"%.6f", m_scaleFactor);
            raw->WriteNote(CString(CLoadStr(IDS_NOTE_BASE)) + m_scaleBase.GetIdTxt());
            raw->WriteNote(CString(CLoadStr(IDS_NOTE_SCALE)) + factor);
        }
    }

    const std::vector<CString> names = CollectNames();
    CSvPnts* store = Store();
    // The whole set as it is before any pass, so that an undo after a
    // failed pass still finds every point that moved.
    for (const CString& name : names)
        if (CgPointKV* point = store ? store->FindPoint(name) : nullptr) {
            if (CKestrovaApp* app = App())
                app->CheckFreeMemory(1024.0, 1);
            auto copy = std::make_unique<Pnt>();
            point->getPnt(copy.get());
            m_undo.push_back(std::move(copy));
        }

    CgPointsKV* group = store ? store->GetPoints() : nullptr;
    if (group)
        group->SetAutoFlush(0);
    int handled = 0;
    CString failed;
    bool ok = true;
    // Each pass takes its reference points as the earlier passes left them.
    LookUp(m_pivot);
    ok = RunPass(names, rotate, false, false, 0.0, 0.0, 0.0, false, handled, failed);
    if (ok) {
        LookUp(m_fromPoint);
        LookUp(m_toPoint);
        double dE = 0.0, dN = 0.0, dZ = 0.0;
        if (pointShift && crds_xyDefined(&m_fromPoint) && crds_xyDefined(&m_toPoint)) {
            dE = m_toPoint.easting - m_fromPoint.easting;
            dN = m_toPoint.northing - m_fromPoint.northing;
        }
        if (explicitShift) {
            dE += m_shiftEast;
            dN += m_shiftNorth;
            dZ = m_shiftElevation;
        }
        m_moveVector.SetCoords(dE, dN, dZ);
        ok = RunPass(names, false, pointShift || explicitShift, false, dE, dN, dZ, false, handled, failed);
    }
    if (ok) {
        LookUp(m_scaleBase);
        ok = RunPass(names, false, false, scale, 0.0, 0.0, 0.0, true, handled, failed);
    }
    if (group)
        group->SetAutoFlush(1);

    CPrompt told(GetAppTitle(), 4);
    CString text;
    if (!ok) {
        text.Format(CLoadStr(IDS_STORE_FAILED), static_cast<const wchar_t*>(failed));
        told.ShowMessage(text);
        return -2;
    }
    text.Format(CLoadStr::ForCount(IDS_MOVED, IDS_MOVED_ONE, handled), handled);
    told.ShowMessage(text);
    return handled;
}

void CPageRotTrans::Undo()
{
    CPrompt ask(GetAppTitle(), 4);
    if (m_undo.empty()) {
        ask.ShowNotice(CString(CLoadStr(IDS_NOTHING_TO_UNDO)));
        return;
    }
    if (ask.AskYesNo(CString(CLoadStr(IDS_ASK_UNDO)), 1) != 1)
        return;
    CKestrovaApp* app = App();
    CSvPnts* store = Store();
    CTDSRaw* raw = Raw();
    CString text;
    text.Format(CLoadStr::ForCount(IDS_UNDOING, IDS_UNDOING_ONE, static_cast<long long>(m_undo.size())),
                static_cast<int>(m_undo.size()));
    CProgressWnd progress(app ? app->m_pMainWnd : nullptr, CLoadStr(IDS_TITLE), FALSE, TRUE);
    progress.SetRange(0, static_cast<int>(m_undo.size()), 1);
    progress.SetText(text);
    if (raw)
        raw->WriteNote(CString(CLoadStr(IDS_NOTE_UNDO)));
    for (auto& copy : m_undo) {
        progress.StepIt();
        progress.PeekAndPump(FALSE);
        // Role, DTM attribute and kind as the point has them now: an undo
        // moves a point back, it does not change what the point is.
        const CSvPnts::LogAs log(store, [raw](const Pnt& adjusted) {
            if (raw)
                raw->WriteAdjustedPoint(adjusted);
        });
        if (store)
            store->StorePoint(copy.get(), 1, 1, 0, 0, 0, 1, 0, 0, 0);
    }
    progress.Hide();
    m_undo.clear();
    if (CFigures* figures = app ? app->GetFigures() : nullptr)
        figures->DrawAll();
}

// --- The page ---

void CPageRotTrans::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_BASE_POINT, m_editBase);
    DDX_Control(pDX, IDC_TO_POINT, m_editTo);
    DDX_Control(pDX, IDC_FROM_POINT, m_editFrom);
    DDX_Control(pDX, IDC_PIVOT_POINT, m_editPivot);
    DDX_Control(pDX, IDC_FIRST_AZIMUTH, m_editFirstAzimuth);
    DDX_Control(pDX, IDC_SECOND_AZIMUTH, m_editSecondAzimuth);
    DDX_Control(pDX, IDC_SCALE_FACTOR, m_editScale);
    DDX_Control(pDX, IDC_ANGLE, m_editAngle);
    DDX_Control(pDX, IDC_OFFSET_0, m_editOffset0);
    DDX_Control(pDX, IDC_OFFSET_1, m_editOffset1);
    DDX_Control(pDX, IDC_OFFSET_2, m_editOffset2);
    DDX_Control(pDX, IDC_DISTANCE, m_editDistance);
    DDX_Control(pDX, IDC_DIRECTION, m_editDirection);
    kv::entry::DDX_Entry(pDX, IDC_BASE_POINT, m_strBase);
    kv::entry::DDX_Entry(pDX, IDC_TO_POINT, m_strTo);
    kv::entry::DDX_Entry(pDX, IDC_FROM_POINT, m_strFrom);
    kv::entry::DDX_Entry(pDX, IDC_PIVOT_POINT, m_strPivot);
    kv::entry::DDX_Entry(pDX, IDC_FIRST_AZIMUTH, m_strFirstAzimuth);
    kv::entry::DDX_Entry(pDX, IDC_SECOND_AZIMUTH, m_strSecondAzimuth);
    kv::entry::DDX_Entry(pDX, IDC_SCALE_FACTOR, m_strScale);
    kv::entry::DDX_Entry(pDX, IDC_ANGLE, m_strAngle);
    kv::entry::DDX_Entry(pDX, IDC_OFFSET_0, m_strOffset0);
    kv::entry::DDX_Entry(pDX, IDC_OFFSET_1, m_strOffset1);
    kv::entry::DDX_Entry(pDX, IDC_OFFSET_2, m_strOffset2);
    kv::entry::DDX_Entry(pDX, IDC_DISTANCE, m_strDistance);
    kv::entry::DDX_Entry(pDX, IDC_DIRECTION, m_strDirection);
}

BOOL CPageRotTrans::OnInitDialog()
{
    SetTitle(CString(CLoadStr(IDS_HEADER)));
    SetButtonLayout(3);
    SetOkButton(CString(CLoadStr(IDS_APPLY)));
    SetExtraButton(CString(CLoadStr(IDS_UNDO)));
    SetCancelButton(CString(CLoadStr(IDS_CLOSE)));
    SetHelpFile(L"rotate_translate_scale_points.htm");
    CXGDialog::OnInitDialog();
    const struct {
        CBtn* button;
        int id;
        UINT tip;
    } modes[] = {{&m_btnRotate, IDC_MODE_ROTATE, IDS_TIP_ROTATE},
                 {&m_btnTranslate, IDC_MODE_TRANSLATE, IDS_TIP_TRANSLATE},
                 {&m_btnScale, IDC_MODE_SCALE, IDS_TIP_SCALE}};
    for (const auto& m : modes) {
        m.button->SubclassDlgItem(m.id, this);
        m.button->Initialize(this, m.id, 0, CString(CLoadStr(m.tip)), 1, 32, 1);
        m.button->SetWindowText(CString(CLoadStr(m.tip)));
    }
    CheckDlgButton(IDC_ANGLE_TYPED, m_angleInput ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(IDC_ANGLE_AZIMUTHS, m_angleInput ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(2734, CoordCaption(0));
    SetDlgItemText(2735, CoordCaption(1));
    SetDlgItemText(2801, CoordCaption(2));
    SetMode(m_mode);
    UpdateFields();
    return TRUE;
}

void CPageRotTrans::UpdateFields()
{
    m_strBase = m_scaleBase.GetIdTxt();
    m_strTo = m_toPoint.GetIdTxt();
    m_strFrom = m_fromPoint.GetIdTxt();
    m_strPivot = m_pivot.GetIdTxt();
    if (CSurveyUtility* u = Utility()) {
        u->SetCoordValues(m_offsetNorth, m_offsetEast, m_offsetElevation);
        u->FormatCoordField(m_strOffset0, 0, 0, 0, -1);
        u->FormatCoordField(m_strOffset1, 1, 0, 0, -1);
        u->FormatCoordField(m_strOffset2, 2, 0, 0, -1);
    }
    m_strDistance = DistanceText(m_distance);
    m_strDirection = AngleText(m_direction, 1);
    m_strFirstAzimuth = AngleText(m_firstAzimuth, 1);
    m_strSecondAzimuth = AngleText(m_secondAzimuth, 1);
    m_strAngle = AngleText(m_angle, 0);
    m_strScale.Format(L"%.6f", m_scaleFactor);
    if (!GetSafeHwnd())
        return;
    UpdateData(FALSE);
    const struct {
        CEditEx* edit;
        UINT mode;
    } fields[] = {{&m_editBase, kPointMode},        {&m_editTo, kPointMode},
                  {&m_editFrom, kPointMode},        {&m_editPivot, kPointMode},
                  {&m_editFirstAzimuth, kDirectionMode}, {&m_editSecondAzimuth, kDirectionMode},
                  {&m_editScale, kNumberMode},      {&m_editAngle, kNumberMode},
                  {&m_editOffset0, kNumberMode},    {&m_editOffset1, kNumberMode},
                  {&m_editOffset2, kNumberMode},    {&m_editDistance, kDistanceMode},
                  {&m_editDirection, kDirectionMode}};
    for (const auto& f : fields)
        f.edit->Init(f.mode, this);
}

void CPageRotTrans::SetMode(int mode)
{
    m_mode = mode < 0 || mode > 2 ? 0 : mode;
    if (!GetSafeHwnd())
        return;
    m_btnRotate.SetCheck(m_mode == ModeRotate ? 1 : 0);
    m_btnTranslate.SetCheck(m_mode == ModeTranslate ? 1 : 0);
    m_btnScale.SetCheck(m_mode == ModeScale ? 1 : 0);
    ShowModeControls();
}

void CPageRotTrans::ShowModeControls()
{
    auto show = [this](int id, bool on) {
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(on ? SW_SHOW : SW_HIDE);
    };
    const bool rotate = m_mode == ModeRotate, translate = m_mode == ModeTranslate, scale = m_mode == ModeScale;
    for (int id : kRotateStatics)
        show(id, rotate);
    show(IDC_PIVOT_POINT, rotate);
    show(IDC_ANGLE_TYPED, rotate);
    show(IDC_ANGLE_AZIMUTHS, rotate);
    for (int id : kAngleStatics)
        show(id, rotate && m_angleInput == 0);
    show(IDC_ANGLE, rotate && m_angleInput == 0);
    for (int id : kAzimuthStatics)
        show(id, rotate && m_angleInput == 1);
    show(IDC_FIRST_AZIMUTH, rotate && m_angleInput == 1);
    show(IDC_SECOND_AZIMUTH, rotate && m_angleInput == 1);
    for (int id : kTranslateStatics)
        show(id, translate);
    for (int id : {IDC_FROM_POINT, IDC_TO_POINT, IDC_OFFSET_0, IDC_OFFSET_1, IDC_OFFSET_2, IDC_DIRECTION, IDC_DISTANCE})
        show(id, translate);
    for (int id : kScaleStatics)
        show(id, scale);
    show(IDC_BASE_POINT, scale);
    show(IDC_SCALE_FACTOR, scale);
    m_bLayoutDirty = 1;
    Invalidate();
}

void CPageRotTrans::OnPaint() { CXGDialog::OnPaint(); }

void CPageRotTrans::OnModeRotate() { SetMode(ModeRotate); }
void CPageRotTrans::OnModeTranslate() { SetMode(ModeTranslate); }
void CPageRotTrans::OnModeScale() { SetMode(ModeScale); }

void CPageRotTrans::OnAngleTyped()
{
    m_angleInput = 0;
    ShowModeControls();
}

void CPageRotTrans::OnAngleAzimuths()
{
    m_angleInput = 1;
    ShowModeControls();
}

void CPageRotTrans::OnUndo() { Undo(); }

bool CPageRotTrans::ReadPointField(CWnd* field, CString& text, Pnt& point)
{
    text.Trim();
    point.InitPnt();
    if (text.IsEmpty())
        return true;
    // The project's point store decides; a name it does not hold stays in
    // the field, refused, and the page moves nothing by it.
    point.SetIdTxt(text);
    LookUp(point);
    if (HasLink(point))
        return true;
    kv::entry::RefuseMissingPoint(field, text);
    return false;
}

bool CPageRotTrans::ReadField(int id)
{
    CSurveyUtility* u = Utility();
    CWnd* field = m_hWnd ? GetDlgItem(id) : nullptr;
    if (!u || !field)
        return true;
    const CString title = GetTitle();
    // A value handed back by a map tool is taken as it is, unrounded.
    auto direction = [&](CEditEx& edit, double& value, int noBearing) {
        if (edit.HasValue()) {
            value = edit.GetValue();
            return true;
        }
        return kv::entry::ReadDirection(*u, field, title, &value, 0, noBearing);
    };
    // An offset left empty is no offset.
    auto offset = [&](double& read) {
        CString text;
        field->GetWindowText(text);
        read = 0.0;
        return text.Trim().IsEmpty() || kv::entry::ReadDistance(*u, field, title, &read);
    };
    double read = 0.0;
    switch (id) {
    case IDC_FROM_POINT:
        return ReadPointField(field, m_strFrom, m_fromPoint);
    case IDC_TO_POINT:
        return ReadPointField(field, m_strTo, m_toPoint);
    case IDC_PIVOT_POINT:
        return ReadPointField(field, m_strPivot, m_pivot);
    case IDC_BASE_POINT:
        return ReadPointField(field, m_strBase, m_scaleBase);
    case IDC_OFFSET_0:
        if (!offset(read))
            return false;
        u->SetCoordField1(read, nullptr, &m_offsetNorth, &m_offsetEast);
        return true;
    case IDC_OFFSET_1:
        if (!offset(read))
            return false;
        u->SetCoordField2(read, nullptr, &m_offsetNorth, &m_offsetEast);
        return true;
    case IDC_OFFSET_2:
        if (!offset(read))
            return false;
        u->SetCoordField3(read, nullptr, &m_offsetNorth, &m_offsetEast, &m_offsetElevation);
        return true;
    case IDC_SCALE_FACTOR:
        read = m_scaleFactor;
        if (!kv::entry::ReadDistance(*u, field, title, &read))
            return false;
        // A factor of zero or below would fold every point onto the base or
        // through it.
        if (!(read > 0.0) || !IsSet(read)) {
            kv::entry::Refuse(field, title, CString(CLoadStr(IDS_SCALE_ABOVE_ZERO)));
            return false;
        }
        m_scaleFactor = read;
        return true;
    case IDC_ANGLE:
        return direction(m_editAngle, m_angle, 1);
    case IDC_DIRECTION:
        return direction(m_editDirection, m_direction, 0);
    case IDC_FIRST_AZIMUTH:
        return direction(m_editFirstAzimuth, m_firstAzimuth, 0);
    case IDC_SECOND_AZIMUTH:
        return direction(m_editSecondAzimuth, m_secondAzimuth, 0);
    case IDC_DISTANCE:
        if (m_editDistance.HasValue()) {
            m_distance = m_editDistance.GetValue();
            return true;
        }
        return kv::entry::ReadDistance(*u, field, title, &m_distance);
    default:
        return true;
    }
}

void CPageRotTrans::FieldLeft(int id)
{
    UpdateData(TRUE);
    ReadField(id);
    // A refused field keeps its entry (the data exchange leaves it).
    UpdateFields();
}

void CPageRotTrans::OnKillFocusOffset0() { FieldLeft(IDC_OFFSET_0); }
void CPageRotTrans::OnKillFocusOffset1() { FieldLeft(IDC_OFFSET_1); }
void CPageRotTrans::OnKillFocusOffset2() { FieldLeft(IDC_OFFSET_2); }
void CPageRotTrans::OnKillFocusFrom() { FieldLeft(IDC_FROM_POINT); }
void CPageRotTrans::OnKillFocusTo() { FieldLeft(IDC_TO_POINT); }
void CPageRotTrans::OnKillFocusPivot() { FieldLeft(IDC_PIVOT_POINT); }
void CPageRotTrans::OnKillFocusBase() { FieldLeft(IDC_BASE_POINT); }
void CPageRotTrans::OnKillFocusScale() { FieldLeft(IDC_SCALE_FACTOR); }
void CPageRotTrans::OnKillFocusAngle() { FieldLeft(IDC_ANGLE); }
void CPageRotTrans::OnKillFocusDirection() { FieldLeft(IDC_DIRECTION); }
void CPageRotTrans::OnKillFocusFirstAzimuth() { FieldLeft(IDC_FIRST_AZIMUTH); }
void CPageRotTrans::OnKillFocusSecondAzimuth() { FieldLeft(IDC_SECOND_AZIMUTH); }
void CPageRotTrans::OnKillFocusDistance() { FieldLeft(IDC_DISTANCE); }

bool CPageRotTrans::ReadEntries()
{
    // The entry still being typed (Apply from the field) is read as leaving
    // the field reads it; one refused and still there stops the page.
    return kv::entry::ReadPendingEntries(this, kEntryFields, [this](int id) { return ReadField(id); });
}

void CPageRotTrans::OnOK()
{
    if (!ReadEntries())
        return;
    ComputeExplicitShift();
    if (!m_hasSelection) {
        CPrompt ask(GetAppTitle(), 4);
        if (ask.AskText(CString(CLoadStr(IDS_ASK_LIST)), m_pointList) != 1)
            return;
        CString list = ask.GetInputText();
        list.Trim();
        if (list.IsEmpty())
            return;
        m_pointList = list;
    }
    m_setupMoved = 0;
    ApplyTransformations();
    CKestrovaApp* app = App();
    if (app) {
        if (CTopoToolbar1* bar = app->GetTopoToolbar())
            bar->SetActiveFigure(nullptr);
        app->SetLineCommand(0);
        if (CFigures* figures = app->GetFigures())
            figures->DrawAll();
    }
    if (m_setupMoved == 1 && app) {
        if (CSetupManager* setup = app->GetSetupManager()) {
            setup->GetOrientate()->Clear();
            setup->DrawOrientation(nullptr);
        }
        if (NDCView* view = app->GetNDCView())
            view->ClearTargetArrow();
        CPrompt told(GetAppTitle(), 4);
        told.ShowNotice(CString(CLoadStr(IDS_SETUP_MOVED)));
    }
    OnCancel();
}

void CPageRotTrans::OnCancel()
{
    HideModeless();
    CKestrovaApp* app = App();
    CWnd* frame = app ? app->m_pMainWnd : nullptr;
    if (!frame || !frame->GetSafeHwnd())
        return;
    if (m_hasSelection)
        frame->SendMessage(WM_COMMAND, ID_POINT_DATABASE, 0);
    else
        frame->PostMessage(WM_COMMAND, ID_SHOW_MENU_AGAIN, 0);
}
