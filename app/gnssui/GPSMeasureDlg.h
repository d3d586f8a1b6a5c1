// The occupation of a point with a GNSS receiver: every epoch judged and
// averaged against the profile's tolerance mode, its quality and progress
// shown, and the point stored as the measurement mode asks (a topographic
// point, an offset point, a localisation point), with begin and end marks in
// the receiver's log and the GNSS records in the job's raw data.
#pragma once

#include <functional>

#include "app/gnss/G2Data.h"
#include "app/gnss/G2Profile.h"
#include "app/gnssui/GnssStatusRows.h"
#include "app/mainframe/StaticEx.h"
#include "app/mainframe/XGDialog.h"
#include "compute/Pnt.h"
#include "ui/CBtn.h"

class G2;

class CGPSMeasureDlg : public CXGDialog {
    DECLARE_DYNAMIC(CGPSMeasureDlg)
public:
    enum { IDD = 4170, IDD_LANDSCAPE = 4171 };
    enum : int {
        IDC_SOLUTION = 4101,
        IDC_PDOP = 4102,
        IDC_SATELLITES = 4103,
        IDC_WARNING = 4104,
        IDC_RT_STATUS = 4105,
        IDC_HORZ = 4106,
        IDC_VERT = 4107,
        IDC_PP_STATUS = 4108,
        IDC_PP_TIME = 4109,
        IDC_START = 4110,
    };
    // Measurement modes.
    enum { ModeStake = 17, ModeCheck = 23, ModeStore = 29, ModeOffset = 31, ModeLocalisation = 32 };

    explicit CGPSMeasureDlg(CWnd* parent = nullptr);
    ~CGPSMeasureDlg() override;

    // Runs the occupation for the mode with a copy of the active profile.
    virtual INT_PTR DoModalForMode(int mode);
    afx_msg LRESULT OnG2Message(WPARAM wParam, LPARAM lParam);

    // State for the caller and the tests.
    int IsComplete() const { return m_complete; }
    int IsBeginMarkSent() const { return m_beginMarkSent; }
    int WasOverrideUsed() const { return m_overrideUsed; }
    const G2DataStatistics& GetStatistics() const { return m_stats; }
    const Pnt& GetPoint() const { return m_point; }
    COLORREF GetValueColour(int id) const;
    // The raw offset written with the records: azimuth, zenith (degrees),
    // slope distance (job units).
    double GetOffsetAzimuth() const { return m_offsetAzimuth; }
    double GetOffsetZenith() const { return m_offsetZenith; }
    double GetOffsetSlope() const { return m_offsetSlope; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnStartPostProcess();
    DECLARE_MESSAGE_MAP()

private:
    const structToleranceG2& Tolerance() const { return m_profile.CurrentTolerance(); }
    void SendOccupationStart();
    int StoreForMode();
    int AutoStorePoint();
    // The occupation's records, for the point as it is stored (or the
    // stake without a stored point).
    void WriteGnssRecords(const Pnt& point);
    // The stored point takes the occupation's geodetic position.
    void KeepGeodetic();
    // The store-point dialog for the point with the statistics; 1 stored.
    // The occupation's records are the point's, written as it is stored,
    // after those of before (a stake's) when given.
    int RunStoreDialog(unsigned options, const std::function<void(const Pnt&)>& before = {});
    void SetWantsData(int on);
    void EndOccupation(int result);
    void SetColour(int id, COLORREF colour);
    // 1 when the receiver's link was lost (or the receiver replaced) since
    // the occupation began.
    int LinkLostSinceStart() const;
    // Epochs from before a lost link are not this occupation's: it begins
    // again with the receiver's epochs from now on, and the surveyor is told.
    void RestartOccupation();
    void NoteReceiverLink();
    // The receiver's link was lost: none of its figures shows as live.
    void ShowReceiverGone();

    G2* m_g2 = nullptr;
    int m_mode = ModeStore;
    structProfileG2 m_profile;
    G2Data m_data;
    G2DataStatistics m_stats;
    Pnt m_point;
    double m_offsetAzimuth = 0.0, m_offsetZenith = 90.0, m_offsetSlope = 0.0;
    double m_startTime = 0.0, m_endTime = 0.0;
    // The epoch time of the last epoch the occupation took (0 none): the
    // time its records carry.
    double m_lastEpochTime = 0.0;
    // The receiver's publication last read (G2Data::publication).
    unsigned long long m_publicationSeen = 0;
    // The occupation's time as it shows: the epochs averaged until it was
    // complete.
    gnssui::OccupationClock m_occupied;
    // An epoch with the receiver's own deviations was taken: the
    // occupation's precision is shown.
    int m_precisionTaken = 0;
    // The receiver driver and its count of lost links when the occupation
    // began.
    const void* m_driverSeen = nullptr;
    int m_lossesSeen = 0;
    int m_startPressed = 0, m_startCaptured = 0, m_complete = 0, m_completionHandled = 0;
    int m_overrideUsed = 0, m_beginMarkSent = 0, m_siteEntered = 0;
    COLORREF m_colours[10] = {};
    // The value labels 4101 to 4109, bold, each in the colour of its test.
    CStaticEx m_values[9];
    CBtn m_start;
};
