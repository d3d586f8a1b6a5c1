/*
 * Carries observed grid positions into the project's control coordinates by an origin, a shift, a
 * clockwise rotation, a scale and a tilted height correction. These parameters are reached through
 * m_params, which points into the application's state when there is one, so a grid edit, a GNSS
 * scale or a fit is in force at once. UpdateResiduals marks which pairs are usable, and
 * ComputeParameters fits those and replaces the parameters in one step. m_changed records that the
 * raw file still lacks the new values; WriteClosingRecords writes them and clears it when the
 * dialog closes or Apply is pressed.
 */
#include "app/coordsys/LTParamDlg.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/coordsys/GPSPosition.h"
#include "app/coordsys/LTPairsDlg.h"
#include "app/core/EntryRefusal.h"
#include "app/core/SurveyUtility.h"
#include "app/figures/Figures.h"
#include "app/mainframe/Prompt.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/SetupManager.h"
#include "framework/CWinApp.h"
#include "ui/CHiDpi.h"
#include "app/core/KestrovaApp.h"
#include "app/gnss/G2.h"
#include "app/project/CgPointKV.h"
#include "app/project/CgPointsKV.h"
#include "app/rawdata/SvPnts.h"
#include "compute/cogo_angles.h"
#include "ui/CKVBaseApp.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_SCALE_KEPT = 23032;
constexpr UINT IDS_SCALE_NOTE = 23035;
constexpr UINT IDS_TITLE = 23018;
// First of a run of consecutive strings: row r takes its label from this ID plus r, so the strings
// must stay in the order of the row constants.
constexpr UINT IDS_ROW_LABELS = 23020;
constexpr UINT IDS_TIP_SCALE = 23029, IDS_TIP_APPLY = 23030, IDS_TIP_PAIRS = 23031;
// The same string as IDS_SCALE_KEPT, so a scale that could not be computed and a missing position
// read alike to the user.
constexpr UINT IDS_NO_POSITION = 23032;
constexpr UINT IDS_ASK_APPLY = 23033, IDS_APPLY_NOTE = 23034;
constexpr UINT IDS_NOT_A_NUMBER = 23036, IDS_SCALE_NOT_POSITIVE = 23037, IDS_NOT_AN_ANGLE = 23038;
constexpr UINT IDS_FIT_COINCIDENT = 23039, IDS_FIT_COLLINEAR = 23040, IDS_FIT_CONTROL_COINCIDENT = 23041,
               IDS_FIT_NO_ROTATION = 23042, IDS_FIT_NO_PAIR = 23043;
constexpr UINT IDS_CLOSE = 26296;
constexpr UINT ID_SHOW_MENU_AGAIN = 2589;
// Degrees and radians with pi taken as 3.1415926535898, as the computation
// library converts.
constexpr double kRadian = 0.017453292519943334;
constexpr double kDegree = 57.295779513082195;
// Positions closer than this (project length units) to their centroid
// fix no direction.
constexpr double kCoincident = 0.001;

// Compares exactly, so a value must carry UNSET_VALUE itself to count as missing; 0 is a real
// coordinate or height.
bool set(double v) { return v != UNSET_VALUE; }

// The parameters that leave a point where it is. The scale has to be 1: with 0 TransformPoint
// would put every point on the shift.
void identity(CalibStat& p)
{
    p.originE = p.originN = 0.0;
    p.transE = p.transN = 0.0;
    p.rotation = 0.0;
    p.scale = 1.0;
    p.vertShift = p.vertSlopeA = p.vertSlopeO = 0.0;
}

// useMode 3 takes part in plan only, 2 in height only and 4 in both; other values keep the pair
// out of the fit. The valid flag comes from UpdateResiduals, which must therefore run before this
// is asked.
bool horizontal(const CtrlPnt& p) { return p.valid == 1 && (p.useMode == 3 || p.useMode == 4); }

// A vertical pair needs a control elevation: an unset one would enter the
// fit as -99999999.
bool vertical(const CtrlPnt& p)
{
    return p.valid == 1 && (p.useMode == 2 || p.useMode == 4) && set(p.controlPoint.elevation) && set(p.refElevation);
}

// Null when there is no application or its points base is of another type; callers treat that as
// having no points.
CSvPnts* point_store()
{
    CKVBaseApp* app = KVGetApp();
    return app ? dynamic_cast<CSvPnts*>(app->GetPointsBase()) : nullptr;
}

}  // namespace

IMPLEMENT_DYNAMIC(CLTParamDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CLTParamDlg, CXGDialog)
ON_WM_PAINT()
ON_BN_CLICKED(CLTParamDlg::IDC_SCALE_GNSS, OnScaleFromGnss)
ON_BN_CLICKED(CLTParamDlg::IDC_PAIRS, OnPairs)
ON_BN_CLICKED(CLTParamDlg::IDC_APPLY, OnApply)
ON_NOTIFY(GVN_ENDLABELEDIT, CLTParamDlg::IDC_GRID, OnGridEndEdit)
END_MESSAGE_MAP()

CLTParamDlg::CLTParamDlg(CWnd* parent) : CXGDialog(IDD, parent) { m_params = CurrentParameters(); }

CLTParamDlg::~CLTParamDlg() { ClearPairs(); }

// Falls back to the dialog's own set when there is no application state, so m_params can be
// dereferenced without a check.
CalibStat* CLTParamDlg::CurrentParameters()
{
    CKVBaseApp* app = KVGetApp();
    TscStat* state = app ? app->GetState() : nullptr;
    return state ? &state->calib : &m_ownParams;
}

// Moves a point by p' = scale * R * (p - origin) + shift. The results go to the out pointers only
// if all three are given; if one is null, the inputs are overwritten instead.
void CLTParamDlg::TransformPoint(double* east, double* north, double* elevation, double* outEast, double* outNorth,
                                 double* outElevation) const
{
    if (!east || !north || !elevation)
        return;
    const CalibStat& p = *m_params;
    const double dE = *east - p.originE;
    const double dN = *north - p.originN;
    // The stored angle is clockwise and the formulas below turn counter-clockwise, hence the
    // minus. With rotation 90, scale 1 and no shift, a point 10 north of the origin gets a = -90
    // degrees, so e = 10 and n = 0: north has turned to east.
    const double a = -p.rotation * kRadian;
    const double e = p.scale * (std::cos(a) * dE - std::sin(a) * dN) + p.transE;
    const double n = p.scale * (std::sin(a) * dE + std::cos(a) * dN) + p.transN;
    // The slopes apply to the observed offsets, before scale and rotation, which is also how
    // ComputeParameters fits them. An unset elevation passes through untouched, since adding the
    // shift would turn it into a number that looks real.
    const double z = set(*elevation) ? p.vertSlopeO * dN + p.vertSlopeA * dE + p.vertShift + *elevation : *elevation;
    if (outEast && outNorth && outElevation) {
        *outEast = e;
        *outNorth = n;
        *outElevation = z;
    } else {
        *east = e;
        *north = n;
        *elevation = z;
    }
}

// Compares exactly with the values identity() sets, so the smallest departure in one of the nine
// counts as a localisation.
int CLTParamDlg::HasParameters() const
{
    const CalibStat& p = *m_params;
    return p.transE != 0.0 || p.transN != 0.0 || p.vertShift != 0.0 || p.originE != 0.0 || p.originN != 0.0 ||
                   p.rotation != 0.0 || p.vertSlopeA != 0.0 || p.vertSlopeO != 0.0 || p.scale != 1.0
               ? 1
               : 0;
}

// The list owns its pairs, so this destroys them; a pointer taken from the list must not be used
// afterwards.
void CLTParamDlg::ClearPairs() { m_pairs.clear(); }

void CLTParamDlg::ResetParameters()
{
    // The pairs go as well, because a later fit over them would bring the old localisation back.
    ClearPairs();
    m_params = CurrentParameters();
    identity(*m_params);
}

// Changes every pair of that name, so duplicates stay alike, and appends a new one only when there
// is none.
void CLTParamDlg::SetPairUse(const CString& name, int useMode)
{
    bool found = false;
    for (auto& pair : m_pairs)
        if (pair->controlPoint.GetIdTxt() == name) {
            pair->useMode = useMode;
            found = true;
        }
    if (found)
        return;
    auto pair = std::make_unique<CtrlPnt>();
    pair->controlPoint.SetIdTxt(name);
    pair->useMode = useMode;
    m_pairs.push_back(std::move(pair));
}

void CLTParamDlg::SetPairReference(const CString& name, double north, double east, double elevation)
{
    bool found = false;
    for (auto& pair : m_pairs)
        if (pair->controlPoint.GetIdTxt() == name) {
            pair->refNorth = north;
            pair->refEast = east;
            pair->refElevation = elevation;
            found = true;
        }
    if (found)
        return;
    auto pair = std::make_unique<CtrlPnt>();
    pair->controlPoint.SetIdTxt(name);
    pair->refNorth = north;
    pair->refEast = east;
    pair->refElevation = elevation;
    // A pair first seen through its observed position starts as used for plan and height; a pair
    // already listed keeps the use it was given. In both cases valid and the residuals stay as
    // they were until UpdateResiduals runs.
    pair->useMode = 4;
    m_pairs.push_back(std::move(pair));
}

// On failure the point passed in is left as it was, so the caller must go by the return value.
bool CLTParamDlg::FindControlPoint(const CString& name, Pnt& point) const
{
    CSvPnts* store = point_store();
    CgPointKV* stored = store ? store->FindPoint(name) : nullptr;
    if (!stored)
        return false;
    stored->getPnt(point);
    return true;
}

// Reads each control point afresh from the store, so coordinates edited there reach the residuals
// and the next fit. A pair becomes valid only if its point is found and all three observed values
// are set.
void CLTParamDlg::UpdateResiduals()
{
    for (auto& pair : m_pairs) {
        Pnt p;
        const bool stored = FindControlPoint(pair->controlPoint.GetIdTxt(), p);
        if (stored)
            pair->controlPoint = p;
        if (stored && set(pair->refNorth) && set(pair->refEast) && set(pair->refElevation)) {
            double e = pair->refEast;
            double n = pair->refNorth;
            double z = pair->refElevation;
            double te = 0.0, tn = 0.0, tz = 0.0;
            TransformPoint(&e, &n, &z, &te, &tn, &tz);
            // The horizontal residual is a distance and never negative. The vertical one keeps its
            // sign, transformed minus control: 100.03 against 100.00 gives +0.03, meaning the
            // transformed height is too high.
            pair->residualHorizontal = std::hypot(te - pair->controlPoint.easting, tn - pair->controlPoint.northing);
            pair->residualVertical = set(pair->controlPoint.elevation) ? tz - pair->controlPoint.elevation : 0.0;
            pair->valid = 1;
        } else {
            pair->residualHorizontal = 0.0;
            pair->residualVertical = 0.0;
            pair->valid = 0;
        }
    }
}

Pnt& CLTParamDlg::FindNearestPoint(Pnt& result, const Pnt& target, double maximum) const
{
    // Cleared before the target is read, so result and target must not be the same object. A blank
    // point is also the answer when nothing lies within reach.
    result = Pnt();
    CSvPnts* store = point_store();
    CgPointsKV* group = store ? store->GetPoints() : nullptr;
    if (!group)
        return result;
    bool have = false;
    double best = 0.0;
    for (const auto& [name, point] : group->GetPointCollection()) {
        // A point with the target's own name is passed over; otherwise a stored target would find
        // itself at distance 0.
        if (!point || name == target.GetIdTxt())
            continue;
        Pnt candidate;
        point->getPnt(candidate);
        const double d = dist(&candidate, &target, 1);
        // Of equal distances the first name wins, whatever order the group
        // keeps its points in.
        if (!have || d < best || (d == best && name.Compare(result.GetIdTxt()) < 0)) {
            result = candidate;
            best = d;
            have = true;
        }
    }
    // The limit is applied to the winner after the search, and a point exactly at the maximum is
    // still accepted.
    if (have && best > maximum)
        result = Pnt();
    return result;
}

CString CLTParamDlg::ScaleFromPosition(double latitude, double longitude, double height)
{
    CKVBaseApp* base = KVGetApp();
    auto* app = dynamic_cast<CKestrovaApp*>(base);
    G2* gnss = app ? app->GetG2() : nullptr;
    if (!gnss)
        return CString(CLoadStr(IDS_SCALE_KEPT));
    return ScaleFromPosition(*gnss->GetGPSPosition(), latitude, longitude, height);
}

// Changes only the scale, and only when both factors were obtained; otherwise the "kept" text is
// returned and the parameters stay as they are. It does not set m_changed, which is left to the
// caller.
CString CLTParamDlg::ScaleFromPosition(CGPSPosition& service, double latitude, double longitude, double height)
{
    double elevationFactor = 0.0;
    double inverseScale = 0.0;
    if (service.GetElevationFactor(latitude, longitude, height, &elevationFactor) != 1 ||
        service.GetInverseScaleFactor(latitude, longitude, &inverseScale) != 1)
        return CString(CLoadStr(IDS_SCALE_KEPT));
    // The height reduction and the projection's inverse scale combine as a product: 0.9999 and
    // 1.0004 give 1.00029996.
    m_params->scale = inverseScale * elevationFactor;
    CString note;
    note.Format(CLoadStr(IDS_SCALE_NOTE), elevationFactor, inverseScale);
    return note;
}

// Fits plan and height in turn and returns 1, or 0 with the reason in m_fitError. m_fitNotice
// reports a fit that was accepted in a simpler form. Horizontal method 0 leaves the scale free and
// others hold it at 1; vertical method 0 asks for a plane and others for a mean shift.
int CLTParamDlg::ComputeParameters(int horizontalMethod, int verticalMethod)
{
    // Sets the valid flags that horizontal() and vertical() test. The residuals it stores belong
    // to the parameters before the fit, so it has to run again afterwards for them to show the new
    // ones.
    UpdateResiduals();
    m_fitError.Empty();
    m_fitNotice.Empty();
    // All work goes into this copy. A refusal further down returns without touching *m_params, so
    // a failed fit leaves the localisation in force complete, never half replaced.
    CalibStat fitted = *m_params;
    if (m_pairs.empty()) {
        // With no pairs at all the answer is no localisation, and that counts as a success. It
        // differs from having pairs of which none is usable, which is refused below.
        identity(fitted);
        *m_params = fitted;
        m_changed = 1;
        return 1;
    }
    // Borrowed pointers into m_pairs, good only as long as the list is not changed; a pair used
    // for both goes into both vectors.
    std::vector<const CtrlPnt*> plan, height;
    for (const auto& p : m_pairs) {
        if (horizontal(*p))
            plan.push_back(p.get());
        if (vertical(*p))
            height.push_back(p.get());
    }
    // Pairs none of which can take part (control points missing from the
    // project, no observed position, or set to be used for neither) fit
    // nothing: the localisation in force is not thrown away for it.
    if (plan.empty() && height.empty()) {
        m_fitError = CLoadStr(IDS_FIT_NO_PAIR);
        return 0;
    }

    // The origin: the centroid of the observed horizontal positions.
    const double m = static_cast<double>(plan.size());
    double sumE = 0.0, sumN = 0.0;
    for (const CtrlPnt* p : plan) {
        sumE += p->refEast;
        sumN += p->refNorth;
    }
    // With no horizontal pair m is 0 and the mean would be 0 times infinity, which is not a
    // number; the origin is then (0, 0).
    fitted.originE = plan.empty() ? 0.0 : sumE * (1.0 / m);
    fitted.originN = plan.empty() ? 0.0 : sumN * (1.0 / m);

    // Plan: E = s (cos t x - sin t y) + tE, N = s (sin t x + cos t y) + tN
    // with x, y the observed offsets from the origin. It is linear in
    // a = s cos t and b = s sin t, and the offsets sum to 0, so least
    // squares has a closed form: tE, tN the centroid of the control points
    // and, with X, Y the control points about it, a = P / S, b = Q / S for
    // P = sum(xX + yY), Q = sum(xY - yX), S = sum(x2 + y2). The rigid fit's
    // turn minimises the same sums with s = 1: t = atan2(Q, P) again. Nothing
    // is left to iterate.
    fitted.transE = fitted.transN = fitted.rotation = 0.0;
    // The plan part is reset even if only height pairs exist, so a height-only fit replaces an
    // earlier horizontal localisation by none.
    fitted.scale = 1.0;
    // One pair fixes a shift only. Observed east 1000 on control east 5000 gives origin 1000 and
    // shift 5000, so a point observed at 1010 lands on 5010.
    if (plan.size() == 1) {
        fitted.transE = plan.front()->controlPoint.easting;
        fitted.transN = plan.front()->controlPoint.northing;
    } else if (plan.size() >= 2) {
        double controlE = 0.0, controlN = 0.0;
        for (const CtrlPnt* p : plan) {
            controlE += p->controlPoint.easting;
            controlN += p->controlPoint.northing;
        }
        controlE *= 1.0 / m;
        controlN *= 1.0 / m;
        double P = 0.0, Q = 0.0, S = 0.0, C = 0.0;
        double observedSpread = 0.0, controlSpread = 0.0;
        // Example: offsets (0, 5) and (0, -5) observed, with controls at (10, 0) and (-10, 0)
        // about their centroid, sum to P = 0, Q = -100 and S = 50. The angle is then -90 degrees,
        // stored as 90 clockwise, and the free scale is 100 / 50 = 2.
        for (const CtrlPnt* p : plan) {
            const double x = p->refEast - fitted.originE;
            const double y = p->refNorth - fitted.originN;
            const double X = p->controlPoint.easting - controlE;
            const double Y = p->controlPoint.northing - controlN;
            P += x * X + y * Y;
            Q += x * Y - y * X;
            S += x * x + y * y;
            C += X * X + Y * Y;
            observedSpread = std::max(observedSpread, std::hypot(x, y));
            controlSpread = std::max(controlSpread, std::hypot(X, Y));
        }
        // Positions that all lie within a millimetre of their centroid fix
        // no rotation or scale, on either side.
        if (observedSpread < kCoincident) {
            m_fitError = CLoadStr(IDS_FIT_COINCIDENT);
            return 0;
        }
        if (controlSpread < kCoincident) {
            m_fitError = CLoadStr(IDS_FIT_CONTROL_COINCIDENT);
            return 0;
        }
        // |(P, Q)| <= sqrt(S C), equal for a perfect similarity; near 0 no
        // turn carries one set onto the other (a mirrored set, east and
        // north exchanged) and the angle would be round-off.
        const double fit = std::hypot(P, Q);
        // The limit is relative to the size of both sets, so it holds for small and large sites
        // alike. Written as a negation so that a sum that is not a number is refused too.
        if (!(fit > 1e-9 * std::sqrt(S * C))) {
            m_fitError = CLoadStr(IDS_FIT_NO_ROTATION);
            return 0;
        }
        // The stored rotation turns clockwise, in [0, 360).
        double rotation = std::fmod(-std::atan2(Q, P) * kDegree, 360.0);
        if (rotation < 0.0)
            rotation += 360.0;
        // A tiny negative angle plus 360 can round to exactly 360, which is brought back to 0 here
        // to keep the range half open.
        if (rotation >= 360.0)
            rotation -= 360.0;
        fitted.rotation = rotation;
        // a = P / S and b = Q / S, so the scale is the length of (a, b), which is fit / S. S
        // cannot be 0 here, because the spread test above has already refused that case.
        fitted.scale = horizontalMethod == 0 ? fit / S : 1.0;
        fitted.transE = controlE;
        fitted.transN = controlN;
    }

    // Height: a mean difference, or an inclined plane z = c + aE x + aN y
    // about the same origin. The plane is solved about the height pairs' own
    // centroid and carried to the origin: without a horizontal pair the
    // origin is (0, 0), and normal equations in grid coordinates of millions
    // lose the slopes to cancellation.
    fitted.vertShift = fitted.vertSlopeA = fitted.vertSlopeO = 0.0;
    if (!height.empty()) {
        // A separate count from m: the height pairs may be more, fewer or entirely different ones
        // from those of the plan.
        const double k = static_cast<double>(height.size());
        double mx = 0.0, my = 0.0, mz = 0.0;
        for (const CtrlPnt* p : height) {
            mx += p->refEast - fitted.originE;
            my += p->refNorth - fitted.originN;
            mz += p->controlPoint.elevation - p->refElevation;
        }
        mx /= k;
        my /= k;
        mz /= k;
        // The mean of control minus observed height, which stands unless a plane replaces it.
        // Differences of 1.98, 2.00 and 2.02 give a shift of 2.00.
        fitted.vertShift = mz;
        // A plane has three unknowns, so one or two pairs get the mean shift even when the plane
        // was asked for, and no notice is given.
        if (height.size() >= 3 && verticalMethod == 0) {
            double cxx = 0.0, cyy = 0.0, cxy = 0.0, cxz = 0.0, cyz = 0.0;
            for (const CtrlPnt* p : height) {
                const double x = p->refEast - fitted.originE - mx;
                const double y = p->refNorth - fitted.originN - my;
                const double z = p->controlPoint.elevation - p->refElevation - mz;
                cxx += x * x;
                cyy += y * y;
                cxy += x * y;
                cxz += x * z;
                cyz += y * z;
            }
            // Pairs along one line leave the plane free to turn about it:
            // under a millimetre of spread across the line counts as on it.
            const double half = 0.5 * (cxx + cyy);
            // The smaller eigenvalue of the 2 x 2 scatter matrix divided by the count: the mean
            // squared distance of the pairs from their best line. That is why it is compared with
            // the square of kCoincident.
            const double across = (half - std::sqrt(0.25 * (cxx - cyy) * (cxx - cyy) + cxy * cxy)) / k;
            const double determinant = cxx * cyy - cxy * cxy;
            if (!(across > kCoincident * kCoincident) || !(determinant > 0.0)) {
                // Not a failure: the slopes stay 0, the mean shift stands and the function still
                // returns 1, so the caller has to look at the notice to learn of it.
                m_fitNotice = CLoadStr(IDS_FIT_COLLINEAR);
            } else {
                const double aE = (cxz * cyy - cyz * cxy) / determinant;
                const double aN = (cyz * cxx - cxz * cxy) / determinant;
                fitted.vertSlopeA = aE;
                fitted.vertSlopeO = aN;
                // Moves the plane's constant from the height centroid to the origin that
                // TransformPoint measures from. With mz = 2, aE = 0.01, mx = 100 and aN = 0 the
                // shift is 1, and 100 east of the origin the correction is 2 again.
                fitted.vertShift = mz - aE * mx - aN * my;
            }
        }
    }
    *m_params = fitted;
    m_changed = 1;
    return 1;
}

// --- The dialog ---

namespace {

CKestrovaApp* kestrova() { return dynamic_cast<CKestrovaApp*>(KVGetApp()); }

CSurveyUtility* utility()
{
    CKestrovaApp* app = kestrova();
    return app ? app->GetSurveyUtility() : nullptr;
}

// Without an application or its DPI helper the value is returned unscaled, so layout still works.
int scaled_x(int v)
{
    CKestrovaApp* app = kestrova();
    return app && app->GetHiDpi() ? app->GetHiDpi()->ScaleX(v) : v;
}

int scaled_y(int v)
{
    CKestrovaApp* app = kestrova();
    return app && app->GetHiDpi() ? app->GetHiDpi()->ScaleY(v) : v;
}

}  // namespace

// Hands out a pointer into the parameters in force, although the method is const: writing through
// it changes the localisation at once. Returns null for a row it does not know.
double* CLTParamDlg::Field(int row) const
{
    CalibStat& p = *m_params;
    switch (row) {
    case RowOriginNorth: return &p.originN;
    case RowOriginEast: return &p.originE;
    case RowShiftNorth: return &p.transN;
    case RowShiftEast: return &p.transE;
    case RowRotation: return &p.rotation;
    case RowScale: return &p.scale;
    case RowHeightShift: return &p.vertShift;
    case RowSlopeNorth: return &p.vertSlopeO;
    case RowSlopeEast: return &p.vertSlopeA;
    default: return nullptr;
    }
}

CString CLTParamDlg::FormatParameter(int row) const
{
    const double* field = Field(row);
    CString out;
    if (!field)
        return out;
    CSurveyUtility* u = utility();
    switch (row) {
    case RowRotation:
        if (u)
            u->FormatAngle(out, *field, 0, 0, 0, -1);
        else
            out.Format(L"%.6f", *field);
        break;
    // Ten decimals, because the scale multiplies long offsets: one unit in the last place moves a
    // point 1,000,000 from the origin by 0.0001.
    case RowScale: out.Format(L"%.10f", *field); break;
    case RowSlopeNorth:
    case RowSlopeEast: out.Format(L"%.5f", *field); break;
    default:
        if (u)
            u->FormatDistance(out, *field, CSurveyUtility::DistanceOptions());
        else if (set(*field))
            out.Format(L"%.4f", *field);
        break;
    }
    return out;
}

// Parses by the kind of row and stores only after every check has passed, so a refused text leaves
// the old value and m_changed alone. An unknown row returns 0 without setting an error text.
int CLTParamDlg::SetParameterText(int row, const CString& text, CString* error)
{
    double* field = Field(row);
    if (!field)
        return 0;
    double value = 0.0;
    if (row == RowRotation) {
        CSurveyUtility* u = utility();
        CString reason;
        CString t = text;
        t.Trim();
        // Without the survey utility there is no angle parser, so the value stays unset and the
        // entry is refused below.
        value = u && !t.IsEmpty() ? u->EvalDirectionInput(t, 0, 0, 0, &reason, 0, 0, 1) : UNSET_VALUE;
        if (!reason.IsEmpty() || !set(value) || !std::isfinite(value)) {
            if (error)
                *error = CLoadStr(IDS_NOT_AN_ANGLE);
            return 0;
        }
    } else if (row == RowScale || row == RowSlopeNorth || row == RowSlopeEast) {
        // A factor or slope is read whole: "0,99985" is no 99985 and "1e3" no
        // 13.
        kv::entry::NumberRules rules;
        rules.required = true;
        CString reason;
        if (!kv::entry::ReadNumberText(text, &value, rules, &reason)) {
            if (error)
                *error = reason;
            return 0;
        }
        // A scale of 0 would collapse all points into one and a negative one would turn them half
        // round; slopes may take either sign.
        if (row == RowScale && !(value > 0.0)) {
            if (error)
                *error = CLoadStr(IDS_SCALE_NOT_POSITIVE);
            return 0;
        }
    } else {
        // A coordinate, shift or height in the job's unit, a unit only at its
        // end: "5427520,125" is no 5427520125.
        CSurveyUtility* u = utility();
        CString t = text;
        t.Trim();
        if (t.IsEmpty()) {
            if (error)
                *error = CLoadStr(IDS_NOT_A_NUMBER);
            return 0;
        }
        CString reason;
        if (u)
            value = u->EvalDistanceInput(t, 0, 0, 0, &reason, 0, 1);
        else if (kv::entry::NumberRules plain; plain.form.exponent = false,
                 !kv::entry::ReadNumberText(t, &value, plain, &reason))
            value = UNSET_VALUE;
        // Three ways to fail are caught together: a reason given by the parser, the unset marker,
        // and infinity or not a number. The parser's own reason is shown in preference to the
        // general text.
        if (!reason.IsEmpty() || !set(value) || !std::isfinite(value)) {
            if (error)
                *error = reason.IsEmpty() ? CString(CLoadStr(IDS_NOT_A_NUMBER)) : reason;
            return 0;
        }
    }
    *field = value;
    m_changed = 1;
    return 1;
}

void CLTParamDlg::RefreshGrid()
{
    if (!m_grid.GetSafeHwnd())
        return;
    for (int row = 0; row < RowCount; ++row)
        m_grid.SetItemText(row, 1, FormatParameter(row));
    m_grid.Refresh();
}

void CLTParamDlg::ShowParameters()
{
    // Looked up again on every showing, so that the dialog does not go on with a set that is no
    // longer the application's. This happens even without a window, while the rest needs the
    // controls.
    m_params = CurrentParameters();
    if (!GetSafeHwnd())
        return;
    CKestrovaApp* app = kestrova();
    G2* gnss = app ? app->GetG2() : nullptr;
    // The button's state is taken only when the dialog is shown; ScaleFromGnss therefore checks
    // the receiver again when pressed.
    m_btnScale.EnableWindow(gnss && gnss->IsReceiverActive() == 1);
    RefreshGrid();
    m_btnPairs.SetFocus();
}

// Returns 1 when a scale was taken, 0 when there is no usable position or factor, and -1 when no
// receiver is active.
int CLTParamDlg::ScaleFromGnss()
{
    CKestrovaApp* app = kestrova();
    G2* gnss = app ? app->GetG2() : nullptr;
    if (!gnss || gnss->IsReceiverActive() != 1)
        return -1;
    G2Data data;
    if (gnss->GetData(data) != 1 || data.valid != 1 || data.position.solutionType == 2)
        return 0;
    const double before = m_params->scale;
    const CString note = ScaleFromPosition(data.position.position.latitude, data.position.position.longitude,
                                           data.position.position.height);
    // Failure is recognised by the returned text, so the wording of the success note must never
    // equal the "kept" string.
    if (note == CString(CLoadStr(IDS_SCALE_KEPT))) {
        m_params->scale = before;
        return 0;
    }
    // Held back until the records are written, so that scales tried and replaced before closing
    // leave only the last note in the raw file.
    m_pendingNote = note;
    m_changed = 1;
    return 1;
}

void CLTParamDlg::WriteClosingRecords()
{
    if (m_changed != 1)
        return;
    CKestrovaApp* app = kestrova();
    CTDSRaw* raw = app ? app->GetRawFile() : nullptr;
    // Without a raw file m_changed stays 1 and the note stays pending, so a later call can still
    // write both.
    if (!raw)
        return;
    if (!m_pendingNote.IsEmpty()) {
        raw->WriteNote(m_pendingNote);
        m_pendingNote.Empty();
    }
    // The records are taken from the application's state, which m_params points into, so they
    // carry the edited values.
    raw->WriteHorizontalAdjustment(app->GetState());
    raw->WriteVerticalAdjustment(app->GetState(), app->GetGeoidName());
    m_changed = 0;
}

void CLTParamDlg::ApplyToProject()
{
    CKestrovaApp* app = kestrova();
    CTDSRaw* raw = app ? app->GetRawFile() : nullptr;
    if (!raw)
        return;
    // Records not yet written must be in the raw file before ProcessFile runs. Coming from OnApply
    // they already are, and this is skipped.
    if (m_changed == 1) {
        raw->WriteHorizontalAdjustment(app->GetState());
        raw->WriteVerticalAdjustment(app->GetState(), app->GetGeoidName());
        m_changed = 0;
    }
    raw->WriteNote(CString(CLoadStr(IDS_APPLY_NOTE)));
    raw->ProcessFile(4, CString(), 1);
    raw->ProcessFile(3, CString(), 1);
    if (CSetupManager* setup = app->GetSetupManager()) {
        // The orientation held by the setup is dropped and redrawn after processing, and the
        // figures are drawn again, so that the map does not keep showing the earlier state.
        setup->GetOrientate()->Clear();
        setup->DrawOrientation(nullptr);
    }
    if (CFigures* figures = app->GetFigures())
        figures->DrawAll();
}

BOOL CLTParamDlg::OnInitDialog()
{
    SetTitle(CString(CLoadStr(IDS_TITLE)));
    SetButtonLayout(2);
    SetCancelButton(CString(CLoadStr(IDS_CLOSE)));
    SetHelpFile(L"transformation_setup.htm");
    CXGDialog::OnInitDialog();
    // A window may be subclassed only once per object, hence the check on the handle.
    if (!m_grid.m_hWnd)
        m_grid.SubclassDlgItem(IDC_GRID, this);
    m_grid.SetRowCount(0);
    m_grid.SetColumnCount(2);
    m_grid.SetFixedColumnCount(1);
    m_grid.SetFixedRowCount(0);
    m_grid.SetRowCount(RowCount);
    m_grid.SetListMode(FALSE);
    m_grid.SetEditable(TRUE);
    // The row number selects the parameter in Field, so sorting the rows would attach edits to the
    // wrong values.
    m_grid.SetHeaderSort(FALSE);
    for (int row = 0; row < RowCount; ++row)
        m_grid.SetItemText(row, 0, CString(CLoadStr(IDS_ROW_LABELS + row)));
    m_grid.SetColumnWidth(0, scaled_x(100));
    m_grid.ShowWindow(SW_SHOW);
    const struct {
        CBtn* button;
        int id;
        UINT tip;
    } buttons[] = {{&m_btnScale, IDC_SCALE_GNSS, IDS_TIP_SCALE},
                   {&m_btnApply, IDC_APPLY, IDS_TIP_APPLY},
                   {&m_btnPairs, IDC_PAIRS, IDS_TIP_PAIRS}};
    // Has to come before ShowParameters, which enables one of these buttons and gives another the
    // focus.
    for (const auto& b : buttons) {
        b.button->SubclassDlgItem(b.id, this);
        b.button->Initialize(this, b.id, 0, CString(CLoadStr(b.tip)), 0, 32, 1);
        b.button->SetWindowText(CString(CLoadStr(b.tip)));
    }
    ShowParameters();
    // FALSE because ShowParameters has already set the focus; TRUE would let Windows move it to
    // the first control.
    return FALSE;
}

void CLTParamDlg::OnPaint()
{
    if (m_bLayoutDirty && m_grid.GetSafeHwnd()) {
        CRect area;
        GetClientRect(&area);
        LayoutFrame(area);
        // Pairs, scale and apply in one row, the grid below them.
        const int height = scaled_y(30);
        const int third = area.Width() / 3;
        CBtn* order[] = {&m_btnPairs, &m_btnScale, &m_btnApply};
        // The last button takes what integer division leaves over: a width of 320 gives 106, 106
        // and 108, with no gap at the right.
        for (int i = 0; i < 3; ++i)
            order[i]->MoveWindow(area.left + i * third, area.top, i == 2 ? area.Width() - 2 * third : third, height);
        m_grid.MoveWindow(area.left, area.top + height, area.Width(), std::max(0, area.Height() - height));
        m_grid.ExpandLastColumn();
        // Cleared so that ordinary repaints do not move the controls again.
        m_bLayoutDirty = 0;
    }
    CXGDialog::OnPaint();
}

void CLTParamDlg::OnGridEndEdit(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    const auto* info = reinterpret_cast<const GV_DISPINFO*>(pNMHDR);
    // Column 0 holds the labels; only the value column is read back.
    if (!info || info->item.col != 1)
        return;
    CString error;
    if (!SetParameterText(info->item.row, info->item.strText, &error)) {
        CPrompt told(GetAppTitle(), 4);
        told.ShowMessage(error);
    }
    // The cell always shows the value kept, never the refused text.
    RefreshGrid();
}

void CLTParamDlg::OnScaleFromGnss()
{
    // With no active receiver the press is ignored without a message; only a missing position or
    // factor is reported.
    const int taken = ScaleFromGnss();
    if (taken < 0)
        return;
    if (taken == 0) {
        CPrompt told(GetAppTitle(), 4);
        told.ShowMessage(CString(CLoadStr(IDS_NO_POSITION)));
        return;
    }
    RefreshGrid();
}

void CLTParamDlg::OnPairs()
{
    CKestrovaApp* app = kestrova();
    CLTPairsDlg* pairs = app ? app->GetLTPairsDlg() : nullptr;
    if (!pairs)
        return;
    HideModeless();
    pairs->ShowModeless(1);
    pairs->ShowPairs(0);
}

void CLTParamDlg::OnApply()
{
    // The parameters are in force from now on, whether or not the log is
    // processed through them: their records go to the log first, so that
    // a restart or a later re-processing takes them and not older ones.
    WriteClosingRecords();
    CPrompt ask(GetAppTitle(), 4);
    // Declining skips only the reprocessing; the records written above stay.
    if (ask.AskYesNo(CString(CLoadStr(IDS_ASK_APPLY)), 1) != 1)
        return;
    ApplyToProject();
    RefreshGrid();
}

void CLTParamDlg::OnOK()
{
    WriteClosingRecords();
    HideModeless();
}

// Undoes nothing: edits went straight into the parameters in force, so their records are written
// just as for OK. The difference is the command sent to the main window.
void CLTParamDlg::OnCancel()
{
    WriteClosingRecords();
    HideModeless();
    CKestrovaApp* app = kestrova();
    CWnd* frame = app ? app->m_pMainWnd : nullptr;
    if (frame && frame->GetSafeHwnd())
        frame->PostMessage(WM_COMMAND, ID_SHOW_MENU_AGAIN, 0);
}
