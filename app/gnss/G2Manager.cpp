// The GNSS manager's side of the data flow: the new-data hook on the
// driver's monitor thread, the handlers the main window runs for its posted
// messages, the follow button and the measure command.
#include <cmath>

#include "app/core/SurveyUtility.h"
#include "app/gnss/G2.h"
#include "app/gnss/G2Profile.h"
#include "compute/Pnt.h"
#include "compute/cogo_angles.h"
#include "ui/CLoadStr.h"

namespace {

constexpr DWORD kDoublePressMs = 750;
constexpr int kReferenceQueryEvery = 15;

bool IsHeltra(UINT model) { return model == 0x20000001u || model == 0x20000002u; }

// The fixed solutions of a receiver family: losing all of them is the
// "fixed lost" alert.
bool IsFixed(UINT model, int type)
{
    if (IsHeltra(model))
        return type == 32768 || type == 65536 || type == 131072;
    return type == 32768;
}

}  // namespace

void G2::OnNewData(const G2Data& data)
{
    G2Host& host = Host();
    if (data.valid != 1) {
        if (data.valid == 16)
            host.PlaySound(0);
        // A lost link: the windows that show the receiver's epochs show
        // them gone.
        if (data.valid == G2Data::kLinkGone) {
            if (m_measureWantsData.load() == 1)
                host.PostRegistered(G2Host::MeasureDialog, "G2_Message");
            if (m_referenceWantsData.load() == 1)
                host.PostRegistered(G2Host::ReferenceDialog, "G2_Message");
        }
        return;
    }
    const G2DataPosition& position = data.position;
    const int solution = static_cast<int>(position.solutionType);
    const UINT model = m_config.GetActiveProfile().Model;

    if (m_connected.load() == 1 && m_csChecked.load() == 0 && solution != 2) {
        const G2DataPosGeod& g = position.position;
        const int result = m_position.GeodeticToGrid(g.latitude, g.longitude, g.height, nullptr, nullptr, nullptr);
        if (result == 2)
            host.PostMessageBox(CString(CLoadStr(28465)), CString(CLoadStr(26446)), 1, 0);
        else if (result == 4)
            host.PostMessageBox(CString(CLoadStr(28465)), m_position.GetErrorText(), 1, 0);
        m_csChecked.store(1);
    }

    if (m_driver && m_driver->GetCorrectionState() != 0 &&
        (!IsHeltra(model) || data.correction.referenceStation.IsEmpty()) && CheckReferenceStation(1, &data) == 0) {
        CString text;
        text.Format(CString(CLoadStr(15611)), m_lastReceivedStation.load(), m_lastExpectedStation.load());
        host.PostMessageBox(CString(CLoadStr(15610)), text, 0, 1);
    }

    if (m_measureWantsData.load() == 1)
        host.PostRegistered(G2Host::MeasureDialog, "G2_Message");
    if (m_referenceWantsData.load() == 1)
        host.PostRegistered(G2Host::ReferenceDialog, "G2_Message");
    if (m_autoRecordActive.load() == 1)
        host.PostRegistered(G2Host::MainWindow, "G2_AutoRecord");
    if (m_connected.load() == 1) {
        if (m_follow.load() == 1)
            host.PostRegistered(G2Host::MainWindow, "G2_Pan");
        host.PostRegistered(G2Host::MainWindow, "G2_SetTrack");
    }

    const int last = m_lastSolutionType.exchange(solution);
    if (last != solution && IsFixed(model, last) && !IsFixed(model, solution))
        host.PlaySound(1);
}

int G2::GetShownData(G2Data& out) const
{
    if (m_driver && m_driver->IsLinkAlive() == 1)
        return m_driver->GetData(out);
    out.ForgetReceiverEpochs();
    return 1;
}

int G2::CheckReferenceStation(int notify, const G2Data* data)
{
    const structProfileG2& profile = m_config.GetActiveProfile();
    if (m_connected.load() != 1 || Host().InstrumentType() != 4 || profile.Correction.Mode == 1)
        return 1;
    G2Data read;
    if (!data) {
        if (!m_driver || m_driver->GetData(read) != 1)
            return 0;
        data = &read;
    }
    if (data->correction.referenceStation.IsEmpty())
        return 1;
    const double number = CSurveyUtility::ParseNumber(data->correction.referenceStation);
    const int received = std::isfinite(number) && std::fabs(number) < 2e9 ? static_cast<int>(number) : -1;
    const int expected = profile.Reference.ID;
    int accepted = expected == -1 || expected == received ? 1 : 0;
    // A mismatch is reported once per pair of stations.
    if (notify == 1 && !accepted && expected == m_lastExpectedStation.load() &&
        received == m_lastReceivedStation.load())
        accepted = 1;
    m_lastExpectedStation.store(expected);
    m_lastReceivedStation.store(received);
    return accepted;
}

int G2::OnSetTrack(G2Data& data)
{
    G2Host& host = Host();
    G2DataPosition& position = data.position;
    const G2DataPosGeod& g = position.position;
    double north = 0.0, east = 0.0, elevation = 0.0;
    const int result = m_position.GeodeticToGrid(g.latitude, g.longitude, g.height, &north, &east, &elevation);
    host.ToJobGrid(north, east, elevation);
    const int solution = static_cast<int>(position.solutionType);

    if (solution != 2 && position.speed <= -99.0 && position.course <= -99.0) {
        const DWORD now = host.TickCount();
        const double n = host.JobToMetres(north), e = host.JobToMetres(east);
        if (m_lastTrackTime != 0) {
            const double seconds = static_cast<DWORD>(now - m_lastTrackTime) * 0.001;
            // Two positions in the same tick give no speed: the last one stays.
            if (seconds > 0.0) {
                const Pnt from(m_lastTrackEast, m_lastTrackNorth, 0.0), to(e, n, 0.0);
                m_lastCourse = azm(&from, &to);
                m_lastSpeed = dist(&from, &to, 1) / seconds;
            }
        } else {
            m_lastSpeed = 0.0;
            m_lastCourse = 0.0;
        }
        m_lastTrackTime = now;
        m_lastTrackNorth = n;
        m_lastTrackEast = e;
        position.speed = m_lastSpeed;
        position.course = m_lastCourse;
    }
    if (solution > 2 && result != 4)
        host.ShowTrack(north, east, elevation, position.speed, position.course);
    host.ShowReadout(data);
    return 1;
}

void G2::PanToPosition()
{
    G2Host& host = Host();
    if (host.IsSkyPlotShown())
        return;
    G2Data data;
    if (GetData(data) != 1 || data.valid != 1 || data.position.solutionType <= 2)
        return;
    const G2DataPosGeod& g = data.position.position;
    double north = 0.0, east = 0.0, elevation = 0.0;
    if (m_position.GeodeticToGrid(g.latitude, g.longitude, g.height, &north, &east, &elevation) == 4)
        return;
    host.ToJobGrid(north, east, elevation);
    host.CenterMap(north, east, elevation);
}

double G2::TimeOfDayNumber(double date)
{
    if (!std::isfinite(date) || std::fabs(date) > 3.0e6)
        return -1 * 10000.0 - 100.0 - 1.0;
    // To a tenth of a millisecond, the raw-data log's precision (an epoch of
    // a 10 Hz receiver keeps its tenths), rounded so that 23:59:59.99996
    // does not become :60.
    constexpr long long kTicksPerSecond = 10000, kTicksPerDay = 86400 * kTicksPerSecond;
    long long ticks = std::llround(date * static_cast<double>(kTicksPerDay)) % kTicksPerDay;
    if (ticks < 0)
        ticks += kTicksPerDay;
    const long long seconds = ticks / kTicksPerSecond;
    const double fraction = static_cast<double>(ticks % kTicksPerSecond) / kTicksPerSecond;
    return static_cast<double>(seconds / 3600 * 10000 + seconds / 60 % 60 * 100 + seconds % 60) + fraction;
}

int G2::AutoRecord()
{
    G2Host& host = Host();
    // A "G2_AutoRecord" still queued when recording stopped records nothing.
    if (m_autoRecordActive.load() != 1)
        return 0;
    G2Data data;
    if (!m_driver || m_driver->GetData(data) != 1)
        return 0;
    double north = 0.0, east = 0.0, elevation = 0.0;
    if (m_position.CheckAutoRecord(&data, &north, &east, &elevation, nullptr) != 1)
        return 0;

    Pnt point;
    point.InitPnt();
    const int kind = host.PrepareRecordedPoint(point);
    m_autoRecordFirst = 0;
    host.ToJobGrid(north, east, elevation);
    point.SetCoords(east, north, elevation);
    const CString id = point.GetIdTxt();
    // Nothing of the point reaches the log or the linework unless the job
    // holds it; recording every following epoch into the same refusal would
    // only repeat it, so recording stops and the surveyor is told once.
    G2DataStatistics statistics;
    data.MakeStatistics(statistics);
    // The epoch's record is the point's, written as it is stored.
    const auto record = [&](const Pnt& stored) {
        host.WriteGnssPoint(stored, host.MetresToJob(m_config.GetAntennaHeight(1)),
                            host.MetresToJob(m_config.GetAntennaHeight(0)), TimeOfDayNumber(data.position.time),
                            statistics);
    };
    if (id.IsEmpty() || host.StoreMeasuredPoint(point, kind, record) != 1) {
        SetTracking(0);
        host.ShowRecordingStopped(id);
        return 0;
    }
    host.AdvancePointId(point.GetIdTxt());
    host.AddToLinework(point);
    if (m_follow.load() != 1)
        host.RedrawMap();
    host.PlaySound(2);
    return 1;
}

void G2::OnTick()
{
    G2Host& host = Host();
    const DWORD now = host.TickCount();
    if (static_cast<DWORD>(now - m_lastFollowPress) < kDoublePressMs) {
        m_follow.store(1);
        host.SetFollowButton(1);
    } else {
        m_follow.store(0);
        PanToPosition();
        host.RefreshMap();
        host.SetFollowButton(0);
    }
    m_lastFollowPress = host.TickCount();
}

void G2::SetTracking(int on)
{
    m_autoRecordActive.store(on);
    m_measuring = on;
    if (on == 1)
        m_autoRecordFirst = 1;
}

void G2::Measure(int mode)
{
    G2Host& host = Host();
    if (host.InstrumentType() == 4) {
        if (m_referenceQueryCounter == 0 && m_driver)
            m_driver->QueryReferenceStation();
        m_referenceQueryCounter = (m_referenceQueryCounter + 1) % kReferenceQueryEvery;
    }
    // A receiver whose link is down has no current position to measure.
    if (m_connected.load() != 1 || IsReceiverActive() != 1)
        return;
    if (m_autoRecordActive.load() == 1) {
        m_autoRecordActive.store(0);
        m_measuring = 0;
    } else {
        switch (mode) {
        case 17:
        case 23:
        case 29:
        case 31:
        case 32:
            m_measuring = 1;
            host.RunGnssDialog(mode);
            m_measuring = 0;
            break;
        case 30: {
            const structProfileG2& profile = m_config.GetActiveProfile();
            const structToleranceG2& tolerance = profile.CurrentTolerance();
            m_position.SetAutoRecord(tolerance.Solution, tolerance.SVComputed, tolerance.PDOP,
                                     profile.AutoRecord.Mode, profile.AutoRecord.Time, profile.AutoRecord.Distance);
            m_autoRecordActive.store(1);
            m_measuring = 1;
            m_autoRecordFirst = 1;
            break;
        }
        case 33:
        case 34:
        case 35:
            host.RunGnssDialog(mode);
            break;
        default:
            break;
        }
    }
    if (m_follow.load() != 1)
        host.RedrawMap();
}

int G2::CheckPositionForUpload(int upload)
{
    if (upload != 1)
        return 1;
    G2Data data;
    if (GetData(data) == 1 && data.position.solutionType != 1 && data.position.solutionType != 2)
        return 1;
    Host().ShowNoPositionMessage();
    return 0;
}
