#include "app/cogo/TravIntersect.h"

#include <algorithm>

#include "app/cogo/CogoCommon.h"
#include "app/core/EntryRefusal.h"
#include "app/cogo/CogoControls.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/ComboEx.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/PickBars.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/TextDlg.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"
#include "app/points/DlgEditPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "compute/cogo_angles.h"
#include "compute/cogo_intersect.h"
#include "compute/crds.h"
#include "framework/DDX.h"
#include "model/CgPoint.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"
#include "ui/CHiDpi.h"
#include "ui/CKVBaseApp.h"
#include "ui/CLoadStr.h"

IMPLEMENT_DYNAMIC(CTravIntersect, CXGToolbar)

using namespace kv::cogo;

BEGIN_MESSAGE_MAP(CTravIntersect, CXGToolbar)
ON_WM_PAINT()
ON_COMMAND(IDC_TI_CLOSE, OnClose)
ON_COMMAND(IDC_BAR_CLOSE, OnClose)
ON_COMMAND(IDC_TI_STORE, OnStoreCmd)
ON_COMMAND(IDC_TI_RESULTS, OnResultsCmd)
ON_UPDATE_COMMAND_UI(IDC_TI_STORE, OnUpdateStore)
ON_UPDATE_COMMAND_UI(IDC_TI_RESULTS, OnUpdateResults)
ON_UPDATE_COMMAND_UI(IDC_TI_CLOSE, OnUpdateAlways)
ON_CBN_SELCHANGE(IDC_TI_MODE, OnModeChange)
ON_EN_SETFOCUS(IDC_TI_POINT1, OnPoint1Focus)
ON_EN_SETFOCUS(IDC_TI_POINT2, OnPoint2Focus)
ON_EN_SETFOCUS(IDC_TI_VALUE1, OnValueFocus)
ON_EN_SETFOCUS(IDC_TI_VALUE2, OnValueFocus)
ON_EN_KILLFOCUS(IDC_TI_POINT1, OnPoint1Left)
ON_EN_KILLFOCUS(IDC_TI_POINT2, OnPoint2Left)
ON_EN_KILLFOCUS(IDC_TI_VALUE1, OnValue1Left)
ON_EN_KILLFOCUS(IDC_TI_VALUE2, OnValue2Left)
END_MESSAGE_MAP()

namespace {

constexpr const wchar_t* kSketch = L"traversetoolbar";

constexpr UINT IDS_STORE_TIP = 26051, IDS_CLOSE_TIP = 26052, IDS_STORE = 26053, IDS_CLOSE = 26054;
constexpr UINT IDS_FAILED_LANDSCAPE = 32113, IDS_FAILED_PORTRAIT = 32112;
constexpr UINT IDS_HUD_DONE = 32114, IDS_HUD_FAILED = 32115;
constexpr UINT IDS_SOLUTION1 = 26075, IDS_SOLUTION2 = 26076;
constexpr UINT IDS_CHOICE_TITLE = 26070, IDS_CHOICE_OK = 26071, IDS_CHOICE_CANCEL = 26072, IDS_CHOICE = 26073;
constexpr UINT IDS_RESULTS_TITLE = 26171;

struct ModeEntry {
    int mode;
    UINT item;
    UINT labels[4];  // 2757, 2758, 2755, 2756; 0 clears
};
constexpr ModeEntry kModes[] = {
    {CTravIntersect::ModeTraverse, 26055, {26063, 0, 26061, 26062}},
    {CTravIntersect::ModeDirDist, 26056, {26059, 26060, 26061, 26062}},
    {CTravIntersect::ModeDirDir, 26057, {26059, 26060, 26061, 26061}},
    {CTravIntersect::ModeDistDist, 26058, {26059, 26060, 26062, 26062}},
    {CTravIntersect::ModeAngleDist, 26162, {26063, 26164, 15104, 26062}},
};

void ClearPnt(Pnt& p) { p.InitPnt(); }

}  // namespace

CTravIntersect::CTravIntersect()
    : Object(nullptr), m_dir1(UNSET_VALUE), m_dir2(UNSET_VALUE), m_dist1(UNSET_VALUE), m_dist2(UNSET_VALUE)
{
    for (Pnt* p : {&m_newPoint, &m_solution1, &m_solution2, &m_point1, &m_point2})
        ClearPnt(*p);
}

CTravIntersect::~CTravIntersect() = default;

double CTravIntersect::T(double direction) const
{
    CSurveyUtility* u = Utility();
    return u && defined(direction) ? u->ToDisplayDirection(direction) : direction;
}

void CTravIntersect::Show()
{
    CKVBaseApp* app = KVGetApp();
    if (m_hWnd && !m_bControlsMade) {
        m_bControlsMade = 1;
        m_controls.AttachAll<CBtn>(this, {IDC_TI_STORE, IDC_TI_CLOSE, IDC_TI_RESULTS});
        m_controls.AttachAll<CEditEx>(this, {IDC_TI_POINT1, IDC_TI_POINT2, IDC_TI_VALUE1, IDC_TI_VALUE2});
        m_controls.Attach<CComboEx>(this, IDC_TI_MODE);
        if (auto* results = dynamic_cast<CBtn*>(GetDlgItem(IDC_TI_RESULTS)))
            results->Initialize(this, IDC_TI_RESULTS, 2888, CString(), 0, 16, 1);
        if (auto* store = dynamic_cast<CBtn*>(GetDlgItem(IDC_TI_STORE))) {
            store->Initialize(this, IDC_TI_STORE, 0, CString(CLoadStr(IDS_STORE_TIP)), 0, 32, 1);
            SetFocusCmd(store, IDC_TI_STORE);
        }
        if (auto* close = dynamic_cast<CBtn*>(GetDlgItem(IDC_TI_CLOSE)))
            close->Initialize(this, IDC_TI_CLOSE, 595, CString(CLoadStr(IDS_CLOSE_TIP)), 0, 32, 1);
        if (IsLandscape()) {
            SetDlgItemText(IDC_TI_STORE, CString(CLoadStr(IDS_STORE)));
            SetDlgItemText(IDC_TI_CLOSE, CString(CLoadStr(IDS_CLOSE)));
        }
        if (app && app->IsHD() && m_font.GetSafeHandle()) {
            for (int id : {IDC_TI_MODE, IDC_TI_VALUE1, IDC_TI_VALUE2, IDC_TI_POINT1, IDC_TI_POINT2, IDC_TI_MIDLABEL2,
                           IDC_TI_MIDLABEL3, IDC_TI_LEFTLABEL2, IDC_TI_LEFTLABEL3, IDC_TI_STORE, IDC_TI_CLOSE})
                if (CWnd* w = GetDlgItem(id))
                    w->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.GetSafeHandle()), TRUE);
        }
    }
    SetEscapeCmd(IDC_TI_CLOSE);

    m_bPoint1Valid = FindPoint(m_strPoint1) ? 1 : 0;
    if (!m_bPoint1Valid)
        ClearPnt(m_point1);
    m_bPoint2Valid = FindPoint(m_strPoint2) ? 1 : 0;
    if (!m_bPoint2Valid)
        ClearPnt(m_point2);

    if (auto* combo = m_hWnd ? dynamic_cast<CComboEx*>(GetDlgItem(IDC_TI_MODE)) : nullptr) {
        combo->ResetContent();
        for (const ModeEntry& m : kModes)
            combo->AddItem(CString(CLoadStr(m.item)), static_cast<UINT>(m.mode));
        combo->SelectNearestData(m_nMode, 1);
    }
    Refresh(0);
    m_bLayoutDue = 1;
    // Ready before the first field takes the focus: its focus handler arms
    // the map for the point's tap, and a bar not yet ready ignores it.
    SetInitialized(1);
    if (m_hWnd)
        GiveFocus(GetDlgItem(IDC_TI_POINT1));
    if (m_hWnd)
        Invalidate(FALSE);
}

void CTravIntersect::DoDataExchange(CDataExchange* pDX)
{
    CXGToolbar::DoDataExchange(pDX);
    const struct {
        int id;
        CString* text;
    } fields[] = {{IDC_TI_POINT1, &m_strPoint1}, {IDC_TI_POINT2, &m_strPoint2}, {IDC_TI_VALUE1, &m_strValue1},
                  {IDC_TI_VALUE2, &m_strValue2}, {IDC_TI_LEFTLABEL2, &m_strLabel[0]},
                  {IDC_TI_LEFTLABEL3, &m_strLabel[1]}, {IDC_TI_MIDLABEL2, &m_strLabel[2]},
                  {IDC_TI_MIDLABEL3, &m_strLabel[3]}};
    for (const auto& f : fields)
        if (GetDlgItem(f.id))
            DDX_Text(pDX, f.id, *f.text);
}

void CTravIntersect::PushTexts()
{
    if (m_hWnd)
        UpdateData(FALSE);
}

void CTravIntersect::UpdateLabels()
{
    for (const ModeEntry& m : kModes)
        if (m.mode == m_nMode)
            for (int i = 0; i < 4; ++i)
                m_strLabel[i] = m.labels[i] ? CString(CLoadStr(m.labels[i])) : CString();
}

void CTravIntersect::ApplyTabOrder()
{
    if (!m_hWnd)
        return;
    static const int kPointValue[] = {IDC_TI_POINT1, IDC_TI_VALUE1, IDC_TI_POINT2, IDC_TI_VALUE2};
    static const int kPointsFirst[] = {IDC_TI_POINT1, IDC_TI_POINT2, IDC_TI_VALUE1, IDC_TI_VALUE2};
    const int* order = m_nMode == ModeAngleDist ? kPointsFirst : kPointValue;
    CWnd* after = GetDlgItem(order[0]);
    for (int i = 1; i < 4 && after; ++i) {
        CWnd* w = GetDlgItem(order[i]);
        if (!w)
            break;
        w->SetWindowPos(after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        after = w;
    }
}

void CTravIntersect::SetMode(int mode)
{
    bool known = false;
    for (const ModeEntry& m : kModes)
        known = known || m.mode == mode;
    if (!known)
        return;
    m_nMode = mode;
    if (auto* combo = m_hWnd ? dynamic_cast<CComboEx*>(GetDlgItem(IDC_TI_MODE)) : nullptr)
        if (combo->GetSelData() != mode)
            combo->SelectNearestData(mode, 1);
    ApplyTabOrder();
    m_bLayoutDue = 1;
    Reset(0);
    Refresh(0);
    if (m_hWnd)
        Invalidate(FALSE);
}

void CTravIntersect::ReadPoint(int k)
{
    Pnt& p = k == 1 ? m_point1 : m_point2;
    const CString& text = k == 1 ? m_strPoint1 : m_strPoint2;
    ClearPnt(p);
    const int ok = kv::cogo::ReadPointById(text, &p, 0);
    (k == 1 ? m_bPoint1Valid : m_bPoint2Valid) = ok == 1 ? 1 : 0;
    if (ok != 1) {
        ClearPnt(p);
        // The name stays for the surveyor to correct, the field keeps the focus.
        if (!text.IsEmpty())
            kv::entry::RefuseMissingPoint(m_hWnd ? GetDlgItem(k == 1 ? IDC_TI_POINT1 : IDC_TI_POINT2) : nullptr, text);
    }
}

void CTravIntersect::SetPointText(int k, const CString& text)
{
    (k == 1 ? m_strPoint1 : m_strPoint2) = text;
    ReadPoint(k);
    Refresh(0);
}

void CTravIntersect::EvaluateValue(int k, const CString& text, int fromTool, double toolValue)
{
    if (k == 1) {
        m_dir1 = m_dist1 = UNSET_VALUE;
        m_strValue1 = text;
    } else {
        m_dir2 = m_dist2 = UNSET_VALUE;
        m_strValue2 = text;
    }
    if (text.IsEmpty() && !fromTool)
        return;
    const bool direction = k == 1 ? FirstIsDirection() : SecondIsDirection();
    double value = toolValue;
    if (!fromTool) {
        CSurveyUtility* u = Utility();
        if (!u)
            return;
        CString error;
        if (direction)
            value = u->EvalDirectionInput(text, 0, 0, 0, &error, 1, 1, m_nMode == ModeAngleDist ? 1 : 0);
        else
            value = u->EvalDistanceInput(text, 0, 0, 0, &error, 1, 1);
        if (!error.IsEmpty()) {
            // Nothing is computed from an entry that does not read; it stays
            // in its field for the surveyor to correct.
            kv::entry::Refuse(m_hWnd ? GetDlgItem(k == 1 ? IDC_TI_VALUE1 : IDC_TI_VALUE2) : nullptr,
                              CString(CLoadStr(direction ? 15595 : 15594)), error);
            return;
        }
    }
    if (k == 1)
        (direction ? m_dir1 : m_dist1) = value;
    else
        (direction ? m_dir2 : m_dist2) = value;
}

void CTravIntersect::SetValueText(int k, const CString& text)
{
    EvaluateValue(k, text, 0, 0.0);
    Refresh(0);
}

void CTravIntersect::SetToolValue(int k, double value)
{
    EvaluateValue(k, k == 1 ? m_strValue1 : m_strValue2, 1, value);
    Refresh(0);
}

void CTravIntersect::Reset(int keep)
{
    const Pnt newPoint = m_newPoint, point1 = m_point1, point2 = m_point2;
    m_dir1 = m_dir2 = m_dist1 = m_dist2 = UNSET_VALUE;
    m_bPoint1Valid = m_bPoint2Valid = m_bComputed = m_bTwoSolutions = 0;
    for (Pnt* p : {&m_newPoint, &m_solution1, &m_solution2, &m_point1, &m_point2})
        ClearPnt(*p);
    m_strReport.Empty();
    // The fields start empty; what is kept below shows again at the refresh.
    for (CString* text : {&m_strPoint1, &m_strPoint2, &m_strValue1, &m_strValue2})
        text->Empty();
    if (keep != 1)
        return;
    switch (m_nMode) {
    case ModeTraverse:
        m_point1 = newPoint;
        m_bPoint1Valid = 1;
        break;
    case ModeAngleDist:
        m_point1 = newPoint;
        m_point2 = point1;
        m_bPoint1Valid = m_bPoint2Valid = 1;
        break;
    default:
        m_point1 = point1;
        m_point2 = point2;
        m_bPoint1Valid = m_bPoint2Valid = 1;
        break;
    }
}

void CTravIntersect::Recalculate()
{
    const bool p1 = m_bPoint1Valid && crds_xyDefined(&m_point1);
    const bool p2 = m_bPoint2Valid && crds_xyDefined(&m_point2);
    bool ready = false;
    switch (m_nMode) {
    case ModeTraverse: ready = defined(m_dir1) && defined(m_dist2) && p1; break;
    case ModeDirDist: ready = defined(m_dir1) && defined(m_dist2) && p1 && p2; break;
    case ModeDistDist: ready = defined(m_dist1) && defined(m_dist2) && p1 && p2; break;
    case ModeDirDir: ready = defined(m_dir1) && defined(m_dir2) && p1 && p2; break;
    case ModeAngleDist: ready = defined(m_dir1) && defined(m_dist2) && p1 && p2; break;
    default: break;
    }
    if (ready)
        Compute();
    else
        m_bComputed = 0;
    if (m_bComputed)
        BuildReport(m_strReport, 0);
    else
        m_strReport.Empty();
}

void CTravIntersect::Compute()
{
    int result = 0;
    m_bTwoSolutions = 0;
    ClearPnt(m_solution1);
    ClearPnt(m_solution2);
    const CString id = m_newPoint.GetIdTxt();
    ClearPnt(m_newPoint);
    switch (m_nMode) {
    case ModeTraverse: {
        const double az = T(m_dir1);
        trav(&m_point1, &az, &m_dist2, &m_solution1);
        result = 1;
        break;
    }
    case ModeDirDist:
        result = intersect(&m_point1, &m_point2, 2, &m_solution1, &m_solution2, T(m_dir1), m_dist2);
        break;
    case ModeDistDist:
        result = intersect(&m_point1, &m_point2, 3, &m_solution1, &m_solution2, m_dist1, m_dist2);
        break;
    case ModeDirDir:
        result = intersect(&m_point1, &m_point2, 1, &m_solution1, nullptr, T(m_dir1), T(m_dir2));
        break;
    case ModeAngleDist: {
        // The angle is turned from the backsight's true azimuth; it is an
        // angle, not a direction, so the direction reference leaves it alone.
        const double az = normang(azm(&m_point1, &m_point2) + m_dir1);
        trav(&m_point1, &az, &m_dist2, &m_solution1);
        result = 1;
        break;
    }
    default: break;
    }
    if (m_nMode == ModeDirDist || m_nMode == ModeDistDist) {
        m_solution1.elevation = m_point1.elevation;
        m_solution2.elevation = m_point1.elevation;
    } else if (result >= 1) {
        m_newPoint.SetCoords(m_solution1.easting, m_solution1.northing, m_point1.elevation);
    }
    m_bComputed = result >= 1 && crds_xyDefined(&m_solution1) ? 1 : 0;
    if (m_bComputed && (m_nMode == ModeDirDist || m_nMode == ModeDistDist))
        m_bTwoSolutions = 1;
    (void)id;
}

void CTravIntersect::Refresh(int closing)
{
    NDCModel* model = Model();
    if (model)
        model->DeleteSketch(kSketch);
    NDCView* view = App() ? App()->GetNDCView() : nullptr;
    if (closing) {
        if (model)
            model->ClearMarkers(8);
        if (view)
            view->SetHudMessage(CString(), 0);
        UpdateMap();
        return;
    }
    UpdateLabels();
    Recalculate();
    nvgraphics::Key sketch = model ? model->ResetSketch(kSketch) : 0;
    if (model)
        model->ClearMarkers(8);
    CKVBaseApp* app = KVGetApp();
    const bool legacy = app && app->IsHD_UseLegacyBitmap();
    if (m_bComputed) {
        if (model && !m_bTwoSolutions) {
            model->InsertSketchMarker(sketch, m_newPoint, 3, L"(*)", 4, 0, 2);
        } else if (model) {
            model->InsertImageMarker(m_solution1, legacy ? 3183 : 2560, 8, 1, CString(CLoadStr(IDS_SOLUTION1)), 1);
            model->InsertImageMarker(m_solution2, legacy ? 3183 : 2560, 8, 1, CString(CLoadStr(IDS_SOLUTION2)), 1);
        }
        if (m_hWnd)
            SetDlgItemText(IDC_TI_STORE, CString(CLoadStr(IsLandscape() ? IDS_STORE_TIP : IDS_STORE)));
        if (view)
            view->SetHudMessage(CString(CLoadStr(IDS_HUD_DONE)), 0);
    } else if (m_bPoint1Valid && (defined(m_dir1) || defined(m_dist1)) &&
               (defined(m_dir2) || defined(m_dist2)) && (m_nMode == ModeTraverse || m_bPoint2Valid)) {
        // Complete inputs without a result: no intersection.
        if (m_hWnd)
            SetDlgItemText(IDC_TI_STORE,
                           CString(CLoadStr(IsLandscape() ? IDS_FAILED_LANDSCAPE : IDS_FAILED_PORTRAIT)));
        if (view)
            view->SetHudMessage(CString(CLoadStr(IDS_HUD_FAILED)), 0);
    }
    if (model && sketch) {
        auto construction = [&](const Pnt& p, double v, double length, bool trueAzimuth = false) {
            if (!crds_xyDefined(&p))
                return;
            if (defined(v)) {
                bool arrow = true;
                if (!defined(length)) {
                    if (m_bComputed) {
                        const double d1 = crds_xyDefined(&m_solution1) ? dist(&p, &m_solution1, 1) : 0.0;
                        const double d2 = crds_xyDefined(&m_solution2) ? dist(&p, &m_solution2, 1) : 0.0;
                        length = std::max(d1, d2);
                        arrow = !(d1 != 0.0 && d2 != 0.0);
                    } else {
                        length = 1000.0;
                    }
                }
                Pnt end;
                end.InitPnt();
                dcalc_trav(&p, trueAzimuth ? v : T(v), length, &end, 0);
                end.elevation = p.elevation;
                model->InsertStyledLine(sketch, p, end, 1, 1, 1, arrow ? 1 : 0);
            } else if (defined(length)) {
                Pnt west = p, east = p;
                const double r = length * (app ? app->Util_GetScale(0) : 1.0);
                west.easting -= r;
                east.easting += r;
                model->InsertStyledArc(sketch, west, east, p, 0, 1, 1, 1, 0);
                model->InsertStyledArc(sketch, west, east, p, 1, 1, 1, 1, 0);
            }
        };
        switch (m_nMode) {
        case ModeTraverse: construction(m_point1, m_dir1, m_dist2); break;
        case ModeAngleDist: {
            double d = UNSET_VALUE;
            if (defined(m_dir1) && crds_xyDefined(&m_point1) && crds_xyDefined(&m_point2))
                d = normang(azm(&m_point1, &m_point2) + m_dir1);
            // The angle gives a true azimuth, drawn without the direction
            // reference's turn.
            construction(m_point1, d, m_dist2, true);
            break;
        }
        default:
            construction(m_point1, m_dir1, m_dist1);
            construction(m_point2, m_dir2, m_dist2);
            break;
        }
        if (m_bPoint1Valid)
            model->InsertSketchMarker(sketch, m_point1, 1, L"(*)", 4, 0, 2);
        if (m_bPoint2Valid)
            model->InsertSketchMarker(sketch, m_point2, 1, L"(*)", 4, 0, 2);
        if (m_nMode == ModeAngleDist && m_bPoint1Valid && m_bPoint2Valid)
            model->InsertStyledLine(sketch, m_point1, m_point2, 5, 1, 1, 1);
    }
    // The fields show what was taken, in the job's formats: a typed "90"
    // comes back as a direction; a refused entry stays as it was typed.
    const auto shown = [](double v, CString (*format)(double), const CString& typed) {
        return defined(v) ? format(v) : typed;
    };
    switch (m_nMode) {
    case ModeDistDist:
        m_strValue1 = shown(m_dist1, &kv::cogo::Distance, m_strValue1);
        m_strValue2 = shown(m_dist2, &kv::cogo::Distance, m_strValue2);
        break;
    case ModeDirDir:
        m_strValue1 = shown(m_dir1, &kv::cogo::Direction, m_strValue1);
        m_strValue2 = shown(m_dir2, &kv::cogo::Direction, m_strValue2);
        break;
    case ModeAngleDist:
        m_strValue1 = shown(m_dir1, &kv::cogo::Angle, m_strValue1);
        m_strValue2 = shown(m_dist2, &kv::cogo::Distance, m_strValue2);
        break;
    default:
        m_strValue1 = shown(m_dir1, &kv::cogo::Direction, m_strValue1);
        m_strValue2 = shown(m_dist2, &kv::cogo::Distance, m_strValue2);
        break;
    }
    if (m_bPoint1Valid)
        m_strPoint1 = m_point1.GetIdTxt();
    if (m_bPoint2Valid)
        m_strPoint2 = m_point2.GetIdTxt();
    PushTexts();
    UpdateMap();
}

void CTravIntersect::BuildReport(CString& out, int variant)
{
    out.Empty();
    CSurveyUtility* u = Utility();
    auto line = [&](UINT id) { out += LoadText(id); };
    auto lineS = [&](UINT id, const CString& v) { out += Format(id, v); };
    auto block = [&](const Pnt& p, UINT text) {
        if (!u)
            return;
        u->SetCoordValuesFromPnt(p);
        for (int i = 0; i < 3; ++i) {
            CString label, value;
            u->GetUnitName(label, i, 1, 1, 10);
            u->FormatCoordField(value, i, 0, 0, -1);
            out += Format(text, label, value);
        }
    };
    // A direction worked out from the coordinates, shown as the typed ones.
    auto az = [this](const Pnt& a, const Pnt& b) { return Direction(T(azm(&a, &b))); };
    auto di = [](const Pnt& a, const Pnt& b) { return Distance(dist(&a, &b, 1)); };
    const Pnt& P1 = m_point1;
    const Pnt& P2 = m_point2;
    const Pnt& N = m_newPoint;
    if (variant == 1) {
        switch (m_nMode) {
        case ModeTraverse:
            line(26079);
            lineS(26080, P1.GetIdTxt());
            lineS(26081, Direction(m_dir1));
            lineS(26082, Distance(m_dist2));
            break;
        case ModeDirDist:
            line(26098);
            lineS(26099, P1.GetIdTxt());
            lineS(26081, Direction(m_dir1));
            lineS(26082, di(P1, N));
            lineS(26102, P2.GetIdTxt());
            lineS(26081, az(P2, N));
            lineS(26082, Distance(m_dist2));
            break;
        case ModeDistDist:
            line(26127);
            lineS(26080, P1.GetIdTxt());
            lineS(26081, az(P1, N));
            lineS(26082, Distance(m_dist1));
            lineS(26080, P2.GetIdTxt());
            lineS(26081, az(P2, N));
            lineS(26082, Distance(m_dist2));
            break;
        case ModeDirDir:
            line(26087);
            lineS(26080, P1.GetIdTxt());
            lineS(26081, Direction(m_dir1));
            lineS(26082, di(P1, N));
            lineS(26080, P2.GetIdTxt());
            lineS(26081, Direction(m_dir2));
            lineS(26082, di(P2, N));
            break;
        case ModeAngleDist:
            line(26166);
            lineS(26080, P1.GetIdTxt());
            lineS(26168, P2.GetIdTxt());
            lineS(26169, Angle(m_dir1));
            lineS(26082, Distance(m_dist2));
            break;
        default: break;
        }
        lineS(26156, N.GetIdTxt());
        block(N, 15106);
        return;
    }
    switch (m_nMode) {
    case ModeTraverse:
        lineS(26080, P1.GetIdTxt());
        lineS(26081, Direction(m_dir1));
        lineS(26082, Distance(m_dist2));
        line(26083);
        block(N, 15106);
        break;
    case ModeDirDir:
        lineS(26080, P1.GetIdTxt());
        lineS(26081, Direction(m_dir1));
        lineS(26082, di(P1, N));
        lineS(26080, P2.GetIdTxt());
        lineS(26081, Direction(m_dir2));
        lineS(26082, di(P2, N));
        line(26083);
        block(N, 15106);
        break;
    case ModeAngleDist:
        lineS(26080, P1.GetIdTxt());
        lineS(26168, P2.GetIdTxt());
        lineS(26169, Angle(m_dir1));
        lineS(26082, Distance(m_dist2));
        line(26083);
        block(N, 15106);
        break;
    case ModeDirDist:
    case ModeDistDist: {
        line(26105);
        const Pnt* sols[] = {&m_solution1, &m_solution2};
        for (int k = 0; k < 2; ++k) {
            const Pnt& S = *sols[k];
            if (k == 1)
                line(26116);
            if (m_nMode == ModeDirDist) {
                lineS(26106, P1.GetIdTxt());
                lineS(26107, Direction(m_dir1));
                lineS(26108, di(P1, S));
                lineS(26109, P2.GetIdTxt());
                lineS(26107, az(P2, S));
                lineS(26108, Distance(m_dist2));
            } else {
                lineS(26135, P1.GetIdTxt());
                lineS(26107, az(P1, S));
                lineS(26108, Distance(m_dist1));
                lineS(26135, P2.GetIdTxt());
                lineS(26107, az(P2, S));
                lineS(26108, Distance(m_dist2));
            }
            line(26112);
            block(S, 15105);
        }
        break;
    }
    default: break;
    }
}

int CTravIntersect::OnStore()
{
    if (m_bStoring || !m_bComputed)
        return 0;
    m_bStoring = 1;
    if (m_bTwoSolutions) {
        CPrompt prompt(LoadText(IDS_CHOICE_TITLE), 4);
        // The two answers are two solutions, neither a yes nor a no: no
        // pictures.
        prompt.SetOkButton(LoadText(IDS_CHOICE_OK), 0, 0);
        prompt.SetCancelButton(LoadText(IDS_CHOICE_CANCEL), 0, 0);
        const Pnt& chosen = prompt.DoPrompt(LoadText(IDS_CHOICE), 1) == 1 ? m_solution1 : m_solution2;
        m_newPoint.SetCoords(chosen.easting, chosen.northing, chosen.elevation);
    }
    int stored = 0;
    {
        Pnt p = m_newPoint;
        CDlgEditPnts edit(nullptr);
        if (edit.EditPoint(&p, EDITPNT_ROLE_CALCULATED, nullptr, nullptr, CString()) == 1) {
            m_newPoint = p;
            CString report;
            BuildReport(report, 1);
            AppendHistory(report);
            Reset(1);
            stored = 1;
        }
    }
    Refresh(0);
    if (m_hWnd)
        if (CWnd* v1 = GetDlgItem(IDC_TI_VALUE1))
            v1->SetFocus();
    m_bStoring = 0;
    return stored;
}

void CTravIntersect::OnResults()
{
    if (m_strReport.IsEmpty())
        return;
    CTextDlg dlg(this);
    dlg.ShowText(LoadText(IDS_RESULTS_TITLE), m_strReport, 0, CString());
}

void CTravIntersect::InputCallback(int code, void* data, LONG, DWORD)
{
    if (code != 2382 || !data)
        return;
    auto* element = dynamic_cast<CgPoint*>(static_cast<Object*>(data));
    if (!element)
        return;
    if (m_nPickTarget == 1 || m_nPickTarget == 2) {
        const int k = m_nPickTarget;
        (k == 1 ? m_strPoint1 : m_strPoint2) = element->getName();
        PushTexts();
        ReadPoint(k);
        Refresh(0);
    } else {
        return;
    }
    pickbars::EndMapPick();
    if (m_hWnd)
        if (CWnd* field = GetDlgItem(m_nPickTarget == 1 ? IDC_TI_POINT1 : IDC_TI_POINT2))
            if (CWnd* next = GetNextDlgTabItem(field, FALSE))
                next->SetFocus();
}

void CTravIntersect::ArmPick(int target)
{
    if (!GetInitialized())
        return;
    m_nPickTarget = target;
    UINT message = 0;
    if (target == 1)
        message = (m_nMode == ModeTraverse || m_nMode == ModeAngleDist) ? 22508 : 22509;
    else if (m_nMode == ModeAngleDist)
        message = 26165;
    else if (m_nMode != ModeTraverse)
        message = 22510;
    NDCView* view = App() ? App()->GetNDCView() : nullptr;
    if (view && message)
        view->SetHudMessage(LoadText(message), 0);
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->SetPickMode(2, this);
}

void CTravIntersect::OnPoint1Focus() { ArmPick(1); }
void CTravIntersect::OnPoint2Focus() { ArmPick(2); }

void CTravIntersect::OnValueFocus()
{
    if (!GetInitialized())
        return;
    pickbars::EndMapPick();
}

void CTravIntersect::OnPoint1Left()
{
    if (!GetInitialized())
        return;
    UpdateData(TRUE);
    SetPointText(1, m_strPoint1);
}

void CTravIntersect::OnPoint2Left()
{
    if (!GetInitialized())
        return;
    UpdateData(TRUE);
    SetPointText(2, m_strPoint2);
}

void CTravIntersect::OnValue1Left()
{
    if (!GetInitialized())
        return;
    UpdateData(TRUE);
    auto* field = dynamic_cast<CEditEx*>(GetDlgItem(IDC_TI_VALUE1));
    if (field && field->HasValue())
        EvaluateValue(1, m_strValue1, 1, field->GetValue());
    else
        EvaluateValue(1, m_strValue1, 0, 0.0);
    Refresh(0);
}

void CTravIntersect::OnValue2Left()
{
    if (!GetInitialized())
        return;
    UpdateData(TRUE);
    auto* field = dynamic_cast<CEditEx*>(GetDlgItem(IDC_TI_VALUE2));
    if (field && field->HasValue())
        EvaluateValue(2, m_strValue2, 1, field->GetValue());
    else
        EvaluateValue(2, m_strValue2, 0, 0.0);
    Refresh(0);
}

void CTravIntersect::OnModeChange()
{
    auto* combo = dynamic_cast<CComboEx*>(GetDlgItem(IDC_TI_MODE));
    if (combo)
        SetMode(combo->GetSelData());
}

void CTravIntersect::OnStoreCmd() { OnStore(); }
void CTravIntersect::OnResultsCmd() { OnResults(); }

void CTravIntersect::OnUpdateStore(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_bComputed);
    if (m_bComputed && !m_bStoreWasEnabled && m_hWnd)
        if (CWnd* store = GetDlgItem(IDC_TI_STORE))
            store->SetFocus();
    m_bStoreWasEnabled = m_bComputed;
}

void CTravIntersect::OnUpdateResults(CCmdUI* pCmdUI) { pCmdUI->Enable(!m_strReport.IsEmpty()); }
void CTravIntersect::OnUpdateAlways(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void CTravIntersect::OnPaint()
{
    CPaintDC dc(this);
    if (m_bLayoutDue && GetInitialized())
        Layout();
}

void CTravIntersect::Layout()
{
    CRect client;
    GetClientRect(&client);
    const int width = std::min(client.Width(), ScaleX(400));
    const int left = client.right - width;
    const int h = (client.Height() - 5) / 3;
    const bool landscape = IsLandscape();
    const int buttonH = client.Height() / 2 - 2;
    const int buttonW = landscape ? ScaleX(95) : buttonH;
    const int right = client.right - buttonW - 2;
    auto place = [this](int id, int x, int y, int w, int hh) {
        if (CWnd* c = GetDlgItem(id))
            c->MoveWindow(x, y, std::max(w, 1), std::max(hh, 1), TRUE);
    };
    int y = client.top + 1;
    if (auto* combo = dynamic_cast<CComboEx*>(GetDlgItem(IDC_TI_MODE)))
        combo->SetWindowPos(nullptr, left + 1, y, right - left - h - 2, h, SWP_NOZORDER);
    place(IDC_TI_RESULTS, right - h, y, h, h);
    const int rows[2][4] = {{IDC_TI_LEFTLABEL2, IDC_TI_POINT1, IDC_TI_MIDLABEL2, IDC_TI_VALUE1},
                            {IDC_TI_LEFTLABEL3, IDC_TI_POINT2, IDC_TI_MIDLABEL3, IDC_TI_VALUE2}};
    for (int r = 0; r < 2; ++r) {
        y += h + (r == 0 ? 1 : 2);
        int x = left + 1;
        const int lw = ScaleX(30), pw = ScaleX(48), mw = ScaleX(50);
        place(rows[r][0], x, y + 2, lw, h - 2);
        x += lw + 1;
        place(rows[r][1], x, y, pw, h);
        x += pw + 1;
        place(rows[r][2], x, y + 2, mw, h - 2);
        x += mw + 1;
        place(rows[r][3], x, y, right - x - 1, h);
    }
    place(IDC_TI_STORE, right, client.top + 1, buttonW, buttonH);
    place(IDC_TI_CLOSE, right, client.top + 1 + buttonH + 2, buttonW, buttonH);
    // Point 2 has no role in the traverse.
    if (CWnd* p2 = GetDlgItem(IDC_TI_POINT2))
        p2->ShowWindow(m_nMode == ModeTraverse ? SW_HIDE : SW_SHOW);
    for (int id : {IDC_TI_POINT1, IDC_TI_POINT2})
        if (auto* e = dynamic_cast<CEditEx*>(GetDlgItem(id)))
            e->Init(304, this);
    for (int id : {IDC_TI_VALUE1, IDC_TI_VALUE2})
        if (auto* e = dynamic_cast<CEditEx*>(GetDlgItem(id)))
            e->Init(256, this);
    m_bLayoutDue = 0;
}

void CTravIntersect::OnClose()
{
    Refresh(1);
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd())) {
        pickbars::EndMapPick();
        frame->SetMapColors(1);
        frame->ShowTravIntersect(0);
    }
}

void CTravIntersect::ApplyScaling() { kv::cogo::ScaleToolbar(this, m_font); }
