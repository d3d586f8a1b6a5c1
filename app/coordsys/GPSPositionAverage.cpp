// The averaging side of the conversion service: the weighted least-squares
// mean of GNSS epochs in a local east-north-up frame, the acceptance of each
// epoch against the profile's tolerance set, the occupation timer and the
// automatic-recording decision.
#include <cmath>
#include <iterator>
#include <cstdlib>
#include <string>

#include "app/coordsys/GPSPosition.h"
#include "app/gnss/G2.h"
#include "compute/matrix.h"
#include "core/timeapi.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_TOO_FEW_SATELLITES = 27044;
constexpr UINT IDS_CORRECTIONS_OLD = 27045;
constexpr UINT IDS_WRONG_REFERENCE = 27046;
constexpr UINT IDS_SOLUTION_LOW = 27047;
constexpr UINT IDS_PDOP_HIGH = 27048;
constexpr UINT IDS_DEVIATION_HIGH = 27049;
constexpr UINT IDS_GRID_FAILED = 27051;
constexpr UINT IDS_AVERAGE_FAILED = 27052;
constexpr UINT IDS_EPOCHS_NEEDED = 27054;
constexpr UINT IDS_COMPLETE = 27056;
constexpr UINT IDS_RECORDING = 27062;
constexpr UINT IDS_WAIT_SECONDS = 27063;
constexpr UINT IDS_DISTANCE_TO_GO = 27064;

// Degrees to radians with pi taken as 3.1415926535898, as the survey
// utility converts.
constexpr double kRadian = 0.017453292519943334;
// An average of more epochs than this would cost too much to hold: every list entry adds three
// rows and the weight matrix is square, so 30 entries already mean 90 by 90. At the 30th entry two
// are folded into one, leaving 29, and the next epoch brings the list to 30 again.
constexpr std::size_t kWindow = 30;

// Solutions that need no reference station: their correction age is not
// checked.
bool needs_no_reference(int solution)
{
    switch (solution) {
    case 8:
    case 64:
    case 256:
    case 512:
    case 1024:
    case 4096:
    case 8192:
    case 16384:
        return true;
    default:
        return false;
    }
}

// The station number of a reference-station text: every character other
// than a digit, '.', '-' or '+' is dropped, the rest read and truncated.
int station_number(const CString& text)
{
    // Letters and blanks vanish, so "ID 0123" is read as 123 and leading zeros do not matter when
    // the number is compared with the profile's.
    std::string kept;
    for (int i = 0; i < text.GetLength(); ++i) {
        const wchar_t c = text[i];
        if ((c >= L'0' && c <= L'9') || c == L'.' || c == L'-' || c == L'+')
            kept.push_back(static_cast<char>(c));
    }
    // strtod stops at the first character that does not fit, so "1.2.3" gives 1.2 and then 1; an
    // empty text gives 0. The bound keeps the cast to int defined, and larger values count as 0.
    const double v = std::strtod(kept.c_str(), nullptr);
    return std::isfinite(v) && std::fabs(v) < 2.0e9 ? static_cast<int>(v) : 0;
}

bool deviations_exceed(const G2DataPosGeod& p, const CGPSTolerance& t)
{
    // A deviation equal to its limit still passes. The same test serves a single epoch before it
    // is averaged and the mean afterwards.
    return p.HorizontalDeviation() > t.StdDevHorz || p.sdHeight > t.StdDevVert;
}

// Matrices of the computation library, freed on every path.
struct Matrix {
    Matrix(unsigned r, unsigned c) : rows(r), cols(c), m(dalloc2d(r, c)) { dclear2d(m, r, c); }
    ~Matrix() { dfree2d(m); }
    // The destructor frees m, so a copy would free the same block twice.
    Matrix(const Matrix&) = delete;
    Matrix& operator=(const Matrix&) = delete;
    double* operator[](unsigned i) const { return m[i]; }
    unsigned rows;
    unsigned cols;
    double** m;
};

void multiply(const Matrix& a, const Matrix& b, Matrix& c, unsigned mode)
{
    // Mode 0 is the plain product, 1 transposes the first factor and 2 the second, as the shapes
    // at the calls show. The caller sizes c for the result.
    dmult2d(a.m, a.rows, a.cols, b.m, b.rows, b.cols, c.m, mode);
}

}  // namespace

// ---- Matrices and the local frame ----------------------------------------

double* CGPSPosition::RotationMatrix(double angle, char axis, double* m)
{
    // The angle is in radians. The x and z matrices turn the axes and not the point: 90 degrees
    // about z takes (1, 0, 0) to (0, -1, 0).
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    switch (axis) {
    case 'x':
    case 'X': {
        const double r[9] = {1, 0, 0, 0, c, s, 0, -s, c};
        std::copy(r, r + 9, m);
        break;
    }
    case 'y':
    case 'Y': {
        const double r[9] = {c, 0, s, 0, 1, 0, -s, 0, c};
        std::copy(r, r + 9, m);
        break;
    }
    case 'z':
    case 'Z': {
        const double r[9] = {c, s, 0, -s, c, 0, 0, 0, 1};
        std::copy(r, r + 9, m);
        break;
    }
    // An unknown axis letter leaves m as the caller passed it, with no sign of failure.
    default:
        break;
    }
    return m;
}

void CGPSPosition::MultiplyMatrix3(const double* a, const double* b, double* c)
{
    // The product is built aside, so c may be the same array as a or b.
    double r[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[3 * i + j] = a[3 * i] * b[j] + a[3 * i + 1] * b[3 + j] + a[3 * i + 2] * b[6 + j];
    std::copy(r, r + 9, c);
}

void CGPSPosition::MultiplyMatrixVector3(const double* a, const double* v, double* w)
{
    // The vector is read out before anything is written, since both callers pass one array as v
    // and w. Only elements 0, 3 and 6 of w are written.
    const double x = v[0];
    const double y = v[3];
    const double z = v[6];
    w[0] = a[0] * x + a[1] * y + a[2] * z;
    w[3] = a[3] * x + a[4] * y + a[5] * z;
    w[6] = a[6] * x + a[7] * y + a[8] * z;
}

int CGPSPosition::GeodeticToLocal(double originLatitude, double originLongitude, double latitude, double longitude,
                                  double height, double* east, double* north, double* up)
{
    double x0[3];
    double x[3];
    if (GeodeticToCartesian(originLatitude, originLongitude, 0.0, &x0[0], &x0[1], &x0[2]) != 1)
        return 4;
    double rx[9];
    double rz[9];
    double r[9];
    // The turn about z brings the x axis to east, then the turn about x lifts the z axis to the
    // vertical, so the product must be rx times rz. At latitude 0, longitude 0 the rows become (0,
    // 1, 0), (0, 0, 1), (1, 0, 0): east is the geocentric Y difference, north the Z and up the X.
    RotationMatrix((90.0 - originLatitude) * kRadian, 'x', rx);
    RotationMatrix((originLongitude + 90.0) * kRadian, 'z', rz);
    MultiplyMatrix3(rx, rz, r);
    if (GeodeticToCartesian(latitude, longitude, height, &x[0], &x[1], &x[2]) != 1)
        return 4;
    // The difference is laid out as the first column of a 3 x 3 matrix, the form
    // MultiplyMatrixVector3 reads and writes.
    double d[9] = {x[0] - x0[0], 0, 0, x[1] - x0[1], 0, 0, x[2] - x0[2], 0, 0};
    MultiplyMatrixVector3(r, d, d);
    if (east)
        *east = d[0];
    if (north)
        *north = d[3];
    if (up)
        *up = d[6];
    return 1;
}

int CGPSPosition::LocalToGeodetic(double originLatitude, double originLongitude, double east, double north, double up,
                                  double* latitude, double* longitude, double* height)
{
    double x0[3];
    if (GeodeticToCartesian(originLatitude, originLongitude, 0.0, &x0[0], &x0[1], &x0[2]) != 1)
        return 4;
    double rz[9];
    double rx[9];
    double rt[9];
    // This undoes GeodeticToLocal: the same two angles negated and the matrices multiplied in the
    // opposite order. A change to either method's rotation must be made in both, or averaged
    // points shift.
    RotationMatrix((-90.0 - originLongitude) * kRadian, 'z', rz);
    RotationMatrix((originLatitude - 90.0) * kRadian, 'x', rx);
    MultiplyMatrix3(rz, rx, rt);
    double v[9] = {east, 0, 0, north, 0, 0, up, 0, 0};
    MultiplyMatrixVector3(rt, v, v);
    return CartesianToGeodetic(x0[0] + v[0], x0[1] + v[3], x0[2] + v[6], latitude, longitude, height) == 1 ? 1 : 4;
}

// ---- Weighted least-squares average -----------------------------------------

int CGPSPosition::AverageEpochs(const G2Data* epoch, std::list<G2DataPosGeod>& list, G2DataPosGeod& out)
{
    if (!epoch || static_cast<unsigned>(epoch->position.solutionType) < 8u)
        return 0;
    const G2DataPosGeod& e = epoch->position.position;
    // The deviations are squared and inverted to weights here and again in FoldEntries, so a zero
    // on any axis would mean an infinite weight.
    if (e.sdNorth == 0.0 || e.sdEast == 0.0 || e.sdHeight == 0.0)
        return 0;
    // The new epoch is the origin of the frame. As the origin moves with each call, the list keeps
    // geodetic positions and every entry is converted afresh.
    const double lat0 = e.latitude;
    const double lon0 = e.longitude;
    list.push_back(e);
    // A fresh entry stands for one epoch with no scatter of its own; only FoldEntries produces
    // entries with more.
    list.back().epochs = 1;
    list.back().scatter = 0.0;
    // Each failure below takes the new epoch out again, so the list is as the caller gave it. This
    // holds because nothing else in the list changes before the result is written.
    auto failed = [&list]() {
        list.pop_back();
        return 0;
    };
    const auto n = static_cast<unsigned>(list.size());
    const unsigned m = 3 * n;
    // The unknowns and the three rows of each entry run north, east, up, while the local-frame
    // methods take east first; l, P and x must keep the one order.
    Matrix A(m, 3), l(m, 1), P(m, m), AtP(3, m), N(3, 3), NAt(3, m), NAtP(3, m), x(3, 1), Ax(m, 1), r(m, 1),
        Pr(m, 1), omega(1, 1);
    unsigned k = 0;
    for (const G2DataPosGeod& p : list) {
        const unsigned row = 3 * k;
        // Every entry observes the position directly, so A is a stack of 3 x 3 identity blocks.
        A[row][0] = A[row + 1][1] = A[row + 2][2] = 1.0;
        double east = 0.0;
        double north = 0.0;
        double up = 0.0;
        if (GeodeticToLocal(lat0, lon0, p.latitude, p.longitude, p.height, &east, &north, &up) != 1)
            return failed();
        l[row][0] = north;
        l[row + 1][0] = east;
        l[row + 2][0] = up;
        P[row][row] = p.sdNorth * p.sdNorth;
        P[row + 1][row + 1] = p.sdEast * p.sdEast;
        P[row + 2][row + 2] = p.sdHeight * p.sdHeight;
        ++k;
    }
    // The weights are the inverse variances.
    if (dinvert2d(P.m, m) != 0)
        return failed();
    multiply(A, P, AtP, 1);
    // Once inverted, N is the covariance of the mean. Two epochs with a north deviation of 0.02 m
    // weigh 2500 each; the sum 5000 inverts to 0.0002, a deviation of 0.014 m.
    multiply(AtP, A, N, 0);
    if (dinvert2d(N.m, 3) != 0)
        return failed();
    // The solution is x = N A' P l, which with this A is the weighted mean of each axis.
    multiply(N, A, NAt, 2);
    multiply(NAt, P, NAtP, 0);
    multiply(NAtP, l, x, 0);
    multiply(A, x, Ax, 0);
    for (unsigned i = 0; i < m; ++i)
        r[i][0] = l[i][0] - Ax[i][0];
    multiply(P, r, Pr, 0);
    // The weighted square sum of the residuals: how far the entries lie from the mean, measured
    // against their own reported deviations.
    multiply(r, Pr, omega, 1);
    // Entries that stand for folded epochs bring the scatter among those
    // epochs and their count: the factor is that of every epoch, each once.
    double scatter = omega[0][0];
    long long epochs = 0;
    for (const G2DataPosGeod& p : list) {
        scatter += p.scatter;
        epochs += p.epochs > 0 ? p.epochs : 1;
    }
    // Folded entries count with all their epochs, so the divisor is the number of epochs less one
    // and not the number of entries. Five epochs with a scatter of 8 give 8 / 4 = 2, and the
    // deviations grow by the square root of 2.
    double variance = epochs > 1 ? scatter / static_cast<double>(epochs - 1) : 1.0;
    // A set that scatters less than its reported precision keeps it.
    if (variance < 1.0 || epochs <= 1)
        variance = 1.0;
    G2DataPosGeod result;
    // x holds north in row 0 and east in row 1, hence the swapped order of the arguments.
    if (LocalToGeodetic(lat0, lon0, x[1][0], x[0][0], x[2][0], &result.latitude, &result.longitude, &result.height) !=
        1)
        return failed();
    result.sdNorth = std::sqrt(N[0][0] * variance);
    result.sdEast = std::sqrt(N[1][1] * variance);
    result.sdHeight = std::sqrt(N[2][2] * variance);
    out = result;
    // The window: the two oldest entries fold into one that is their own
    // weighted mean, with their summed weights, their count and their
    // scatter about it. Every epoch keeps its weight in the estimate, once:
    // the average is the same as if no entry had been folded.
    if (list.size() == kWindow) {
        // The folded entry goes back to the front, so the list stays oldest first. If the fold
        // fails, both entries remain and the average already written to out still stands.
        G2DataPosGeod folded;
        if (FoldEntries(lat0, lon0, *list.begin(), *std::next(list.begin()), folded)) {
            list.pop_front();
            list.pop_front();
            list.push_front(folded);
        }
    }
    return 1;
}

int CGPSPosition::FoldEntries(double lat0, double lon0, const G2DataPosGeod& a, const G2DataPosGeod& b,
                              G2DataPosGeod& out)
{
    double ea = 0.0, na = 0.0, ua = 0.0, eb = 0.0, nb = 0.0, ub = 0.0;
    if (GeodeticToLocal(lat0, lon0, a.latitude, a.longitude, a.height, &ea, &na, &ua) != 1 ||
        GeodeticToLocal(lat0, lon0, b.latitude, b.longitude, b.height, &eb, &nb, &ub) != 1)
        return 0;
    // Per axis: the inverse-variance mean, its deviation, and the weighted
    // square sum of the two about it.
    double scatter = a.scatter + b.scatter;
    auto axis = [&scatter](double xa, double sa, double xb, double sb, double& sd) {
        // For 10.00 with deviation 0.01 and 10.03 with 0.02 the weights are 10000 and 2500: the
        // mean is 10.006, the scatter grows by 0.36 + 1.44 = 1.80 and the new deviation is 0.0089.
        // That deviation is not scaled by the scatter, so its inverse square remains the sum of
        // both weights.
        const double wa = 1.0 / (sa * sa);
        const double wb = 1.0 / (sb * sb);
        const double mean = (wa * xa + wb * xb) / (wa + wb);
        scatter += wa * (xa - mean) * (xa - mean) + wb * (xb - mean) * (xb - mean);
        sd = std::sqrt(1.0 / (wa + wb));
        return mean;
    };
    G2DataPosGeod f;
    const double north = axis(na, a.sdNorth, nb, b.sdNorth, f.sdNorth);
    const double east = axis(ea, a.sdEast, eb, b.sdEast, f.sdEast);
    const double up = axis(ua, a.sdHeight, ub, b.sdHeight, f.sdHeight);
    if (LocalToGeodetic(lat0, lon0, east, north, up, &f.latitude, &f.longitude, &f.height) != 1)
        return 0;
    // A count of zero or less is taken as one epoch, as in AverageEpochs, so both methods agree on
    // the total.
    f.epochs = (a.epochs > 0 ? a.epochs : 1) + (b.epochs > 0 ? b.epochs : 1);
    f.scatter = scatter;
    out = f;
    return 1;
}

// ---- Acceptance ---------------------------------------------------------------

const structProfileG2* CGPSPosition::Profile() const
{
    // The pointer leads into the owner's configuration and is not a copy. It is null without an
    // owner, which callers must test.
    return m_owner ? &m_owner->GetConfig()->GetActiveProfile() : nullptr;
}

void CGPSPosition::ResetAveraging(const CGPSTolerance& tolerance)
{
    // Replaces the whole set, including the three limits SetAutoRecord writes into it; the
    // automatic-recording mode, interval and last record are not touched.
    m_tolerance = tolerance;
    m_occupationStart = 0;
    m_realTimeEpochs.clear();
    m_timerEpochs.clear();
    m_epochTimes.clear();
    m_statistics.Clear();
}

// 1 when the epoch's reference station is the one the profile expects (or
// either does not say), 0 when it differs.
int CGPSPosition::CheckReference(const G2Data& epoch, bool skipReferenceMode) const
{
    const structProfileG2* profile = Profile();
    if (!profile || profile->Reference.ID == -1 || epoch.correction.referenceStation.IsEmpty())
        return 1;
    // AddEpoch asks for this exemption, CheckAutoRecord does not.
    if (skipReferenceMode && profile->Mode == structProfileG2::ModeReference)
        return 1;
    return station_number(epoch.correction.referenceStation) == profile->Reference.ID ? 1 : 0;
}

int CGPSPosition::AverageInto(const G2Data& epoch, std::list<G2DataPosGeod>& list)
{
    // Averaging into a local leaves the statistics untouched on failure. Both epoch lists report
    // through the same m_statistics.position, so it holds the mean of whichever list was averaged
    // last.
    G2DataPosGeod average;
    if (AverageEpochs(&epoch, list, average) != 1)
        return 0;
    m_statistics.position = average;
    return 1;
}

int CGPSPosition::AddEpoch(const G2Data* epoch, G2DataStatistics* statistics, int start)
{
    // A reference to the member: the statistics build up from call to call, and the caller
    // receives a copy at the end.
    G2DataStatistics& st = m_statistics;
    const CGPSTolerance& t = m_tolerance;
    // An epoch the receiver sent again (its time taken already, in or out
    // of order) adds nothing: each epoch is in the mean once, however often
    // it came. An undated one cannot be told from another.
    const bool dated = epoch && epoch->position.time > G2DataStatistics::kGpsEpoch;
    // A repeated epoch skips all the work below, yet the caller still gets the current statistics
    // and completion state.
    const bool repeated = dated && m_epochTimes.count(epoch->position.time) != 0;
    // Called only once an average has succeeded, so the time of a refused epoch stays free.
    auto taken = [&] {
        if (dated)
            m_epochTimes.insert(epoch->position.time);
    };
    if (epoch && !repeated) {
        const DWORD now = ::GetTickCount();
        if (m_occupationStart == 0)
            m_occupationStart = now;
        const G2DataPosition& pos = epoch->position;
        const G2DataSatelliteList& sats = epoch->satellites;
        const int solution = static_cast<int>(pos.solutionType);

        // The first check that fails names the reason, so their order decides what the user reads.
        // The age check is waived by the solution the tolerance asks for, not by the one the epoch
        // has. Once realTime is 1, this whole block is passed over.
        if (t.RealTime == 1 && st.realTime == 0) {
            UINT reason = 0;
            if (sats.satellitesUsed < t.SVComputed)
                reason = IDS_TOO_FEW_SATELLITES;
            else if (epoch->correction.age > t.CorrectionAge && !needs_no_reference(t.Solution))
                reason = IDS_CORRECTIONS_OLD;
            else if (!CheckReference(*epoch, true) && (solution == 32 || solution == 2048 || solution == 32768))
                reason = IDS_WRONG_REFERENCE;
            else if (solution < t.Solution)
                reason = IDS_SOLUTION_LOW;
            else if (sats.pdop > t.PDOP)
                reason = IDS_PDOP_HIGH;
            else if (deviations_exceed(pos.position, t)) {
                // The display shows the failing values.
                st.position.sdNorth = pos.position.sdNorth;
                st.position.sdEast = pos.position.sdEast;
                st.position.sdHeight = pos.position.sdHeight;
                reason = IDS_DEVIATION_HIGH;
            } else if (t.Solution == 1024 && solution == 1024 && m_owner &&
                       (m_owner->GetConfig()->GetModel().lbandOptions & 32u)) {
                const structProfileG2* profile = Profile();
                // Each non-zero entry wanted must occur in the epoch's table; zeros are skipped.
                // With 3, 0, 7 wanted and 7, 5 present, the epoch is refused because 3 is absent.
                // The owner was tested above, so the profile is not null here.
                for (int want : profile->OmniSTAR.HPReferenceMask) {
                    if (want == 0)
                        continue;
                    bool found = false;
                    for (int have : epoch->lband.tables[0])
                        found = found || have == want;
                    if (!found)
                        reason = IDS_WRONG_REFERENCE;
                }
            }
            if (reason) {
                st.realTimeText = CLoadStr(reason);
                ++st.rejectedEpochs;
            } else {
                // An accepted epoch forgives up to four rejections. From five on the count stays,
                // which lets the fallback timer below keep running once it has begun.
                if (st.rejectedEpochs < 5)
                    st.rejectedEpochs = 0;
                double n = 0.0;
                double e = 0.0;
                double h = 0.0;
                const bool averaged = AverageInto(*epoch, m_realTimeEpochs);
                if (averaged) {
                    ++st.observations;
                    taken();
                }
                if (!averaged) {
                    st.realTimeText = CLoadStr(IDS_AVERAGE_FAILED);
                } else if (GeodeticToGrid(st.position.latitude, st.position.longitude, st.position.height, &n, &e,
                                          &h) == 4) {
                    // The average and its count stay; this epoch's summary does not.
                    st.realTimeText = CLoadStr(IDS_GRID_FAILED);
                } else {
                    // Grid values of the running mean, stored east before north, and replaced with
                    // every averaged epoch.
                    st.firstCartesian[0] = e;
                    st.firstCartesian[1] = n;
                    st.firstCartesian[2] = h;
                    st.antennaHeight = pos.antennaHeight;
                    st.antennaHeightKind = pos.antennaHeightKind;
                    // The first epoch sets the summary, later ones only worsen it: 9 satellites
                    // then 7 leaves 7, a PDOP of 1.8 then 2.4 leaves 2.4.
                    if (st.observations == 1) {
                        st.solutionType = solution;
                        st.receiverSolutionCode = pos.receiverSolutionCode;
                        st.satellites = sats.satellitesUsed;
                        st.pdop = sats.pdop;
                        st.hdop = sats.hdop;
                        st.vdop = sats.vdop;
                    } else {
                        if (static_cast<unsigned>(solution) < static_cast<unsigned>(st.solutionType))
                            st.solutionType = solution;
                        st.satellites = std::min(st.satellites, sats.satellitesUsed);
                        st.pdop = Max(st.pdop, sats.pdop);
                        st.hdop = Max(st.hdop, sats.hdop);
                        st.vdop = Max(st.vdop, sats.vdop);
                    }
                    if (static_cast<unsigned>(solution) >= 2048u) {
                        // Vectors have their own count, since epochs with lower solution codes
                        // bring none. With two averaged to 4.0, a third of 7.0 gives (4.0 * 2 +
                        // 7.0) / 3 = 5.0. The count rises only after both means have used it.
                        const int count = st.vectorPresent;
                        for (int i = 0; i < 3; ++i)
                            st.vector[i] = RunningMean(st.vector[i], count, pos.vector[i]);
                        for (int i = 0; i < 9; ++i)
                            st.covariance[i] = RunningMean(st.covariance[i], count, pos.covariance[i]);
                        ++st.vectorPresent;
                    }
                    st.referenceId = epoch->correction.referenceStation;
                    st.referencePosition = epoch->correction.referencePosition;
                    st.correctionFormat = epoch->correction.format;
                    // Completion needs enough epochs and also a mean within the deviation limits;
                    // until both hold, further epochs are averaged in.
                    if (st.observations < t.Observations) {
                        st.realTimeText.Format(CLoadStr(IDS_EPOCHS_NEEDED), t.Observations - st.observations);
                    } else if (deviations_exceed(st.position, t)) {
                        st.realTimeText = CLoadStr(IDS_DEVIATION_HIGH);
                    } else {
                        st.realTimeText = CLoadStr(IDS_COMPLETE);
                        st.realTime = 1;
                    }
                }
            }
        }

        if (t.PostProcess == 1) {
            bool runs = false;
            switch (t.PPUsage) {
            case 0:
                runs = true;
                break;
            case 1:
                // As a fallback, the timer runs when real time is off or after more than five
                // rejections: the fifth still reads "Not Required", the sixth starts it.
                runs = !(t.RealTime != 0 && st.rejectedEpochs <= 5);
                if (!runs)
                    st.timerText = L"Not Required";
                break;
            case 2:
                runs = start == 1;
                if (!runs)
                    st.timerText = L"Waiting to start";
                break;
            default:
                break;
            }
            st.timerRunning = runs ? 1 : 0;
            if (runs) {
                // The timer's epochs go to their own list without the real-time checks. This stops
                // once real time is complete, so the finished mean is not overwritten.
                if (st.realTime == 0 && static_cast<unsigned>(solution) >= 8u) {
                    double n = 0.0;
                    double e = 0.0;
                    double h = 0.0;
                    const bool averaged = AverageInto(*epoch, m_timerEpochs);
                    if (averaged)
                        taken();
                    if (averaged &&
                        GeodeticToGrid(st.position.latitude, st.position.longitude, st.position.height, &n, &e,
                                       &h) != 4) {
                        st.firstCartesian[0] = e;
                        st.firstCartesian[1] = n;
                        st.firstCartesian[2] = h;
                    }
                    st.antennaHeight = pos.antennaHeight;
                    st.antennaHeightKind = pos.antennaHeightKind;
                    st.solutionType = solution;
                    st.satellites = sats.satellitesUsed;
                    st.pdop = sats.pdop;
                    st.hdop = sats.hdop;
                    st.vdop = sats.vdop;
                }
                if (st.timerStart == 0) {
                    st.ppSatellites = sats.satellitesUsed;
                    st.timerStart = now;
                } else {
                    st.ppSatellites = std::min(st.ppSatellites, sats.satellitesUsed);
                }
                st.ppDuration = static_cast<int>(now - st.timerStart);
                // With fewer than four satellites the clock starts again from this epoch.
                if (sats.satellitesUsed < 4) {
                    st.timerStart = now;
                    st.timerText = CLoadStr(IDS_TOO_FEW_SATELLITES);
                } else {
                    // The fewest satellites seen decide the length: a drop from 8 to 6 during the
                    // occupation calls for PPTime6SV.
                    const int minutes = st.ppSatellites < 5   ? t.PPTime4SV
                                        : st.ppSatellites < 6 ? t.PPTime5SV
                                        : st.ppSatellites < 7 ? t.PPTime6SV
                                        : st.ppSatellites < 8 ? t.PPTime7SV
                                                              : t.PPTime8SV;
                    // The tick count is in milliseconds and wraps; unsigned subtraction still
                    // gives the elapsed time. Ten minutes with 570000 ms gone leave 600 - 570 = 30
                    // seconds.
                    const double remaining =
                        minutes * 60.0 - static_cast<double>(static_cast<DWORD>(now - st.timerStart)) * 0.001;
                    if (remaining < 0.0) {
                        st.timerText = CLoadStr(IDS_COMPLETE);
                        st.postProcessing = 1;
                    } else {
                        CString left;
                        if (remaining < 60.0)
                            left.Format(L"%.0f sec", remaining);
                        else
                            left.Format(L"%.0f min", remaining / 60.0);
                        st.timerText.Format(L"%s Remain", left.GetString());
                    }
                }
            }
        }
    }
    if (statistics)
        *statistics = st;
    if (!epoch)
        return 4;
    // When both ways are enabled, either one being complete is enough.
    return (t.RealTime == 1 && st.realTime == 1) || (t.PostProcess == 1 && st.postProcessing == 1) ? 1 : 4;
}

// ---- Automatic recording -------------------------------------------------------

void CGPSPosition::SetAutoRecord(int solution, int satellites, double pdop, int mode, double timeSpacing,
                                 double distanceSpacing)
{
    // The limits go into the tolerance set that AddEpoch also reads, so the later of this call and
    // ResetAveraging decides them.
    m_tolerance.Solution = solution;
    m_tolerance.SVComputed = satellites;
    m_tolerance.PDOP = pdop;
    m_autoRecordMode = mode;
    m_autoRecordInterval = mode == 1 ? distanceSpacing : timeSpacing;
    // Zeros mean that nothing has been recorded yet, so the next epoch that passes the checks is
    // recorded at once.
    m_lastRecordNorth = 0.0;
    m_lastRecordEast = 0.0;
    m_lastRecordTime = 0;
}

int CGPSPosition::CheckAutoRecord(const G2Data* epoch, double* north, double* east, double* elevation, CString* text)
{
    if (text)
        text->Empty();
    auto refuse = [text](UINT id) {
        if (text && id)
            *text = CLoadStr(id);
        return 4;
    };
    if (!epoch || !north || !east || !elevation)
        return 4;
    const int solution = static_cast<int>(epoch->position.solutionType);
    if (epoch->satellites.satellitesUsed < m_tolerance.SVComputed)
        return refuse(IDS_TOO_FEW_SATELLITES);
    if (!CheckReference(*epoch, false) && solution != 8 && solution != 64)
        return refuse(IDS_WRONG_REFERENCE);
    if (solution < m_tolerance.Solution)
        return refuse(IDS_SOLUTION_LOW);
    if (epoch->satellites.pdop > m_tolerance.PDOP)
        return refuse(IDS_PDOP_HIGH);
    const G2DataPosGeod& p = epoch->position.position;
    // The outputs are filled before the spacing is tested, so the caller has the current grid
    // position even when the answer is "not now". Result 2 is accepted.
    if (GeodeticToGrid(p.latitude, p.longitude, p.height, north, east, elevation) == 4)
        return 4;
    if (text)
        *text = CLoadStr(IDS_RECORDING);
    if (m_autoRecordMode == 1) {
        // Only the horizontal distance counts. With an interval of 5 m, a move of 3 m north and 3
        // m east is 4.24 m, leaving 0.76 m to go.
        const double distance = std::hypot(*north - m_lastRecordNorth, *east - m_lastRecordEast);
        if ((m_lastRecordNorth == 0.0 && m_lastRecordEast == 0.0) || distance >= m_autoRecordInterval) {
            // The reference point moves only when a record is made, so slow movement adds up over
            // many epochs.
            m_lastRecordNorth = *north;
            m_lastRecordEast = *east;
            return 1;
        }
        if (text)
            text->Format(CLoadStr(IDS_DISTANCE_TO_GO), m_autoRecordInterval - distance);
        return 4;
    }
    const DWORD now = ::GetTickCount();
    // The subtraction wraps with the tick counter: from 4294967000 to 704 is 1000 ms, thus 1
    // second.
    const double waited = static_cast<double>(static_cast<DWORD>(now - m_lastRecordTime)) * 0.001;
    if (m_lastRecordTime == 0 || waited >= m_autoRecordInterval) {
        m_lastRecordTime = now;
        return 1;
    }
    if (text)
        text->Format(CLoadStr(IDS_WAIT_SECONDS), m_autoRecordInterval - waited);
    return 4;
}
