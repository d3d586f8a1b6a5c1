// Checks from an oriented station: the backsight sighted again, a shot to a
// known point, and the elevation carried to the station from a benchmark.
#pragma once

#include "app/mainframe/XGDialog.h"
#include "compute/Pnt.h"
#include "compute/Shot.h"
#include "core/CString.h"
#include "ui/CEditEx.h"

// The backsight observed again and compared with the setup's observation.
class CDlgCheckBs : public CXGDialog {
    DECLARE_DYNAMIC(CDlgCheckBs)
public:
    enum { IDD = 177 };
    enum : int {
        IDC_RESET = 1783,
        IDC_HZ_DIFF = 1855,
        IDC_HZ_CHECK = 1854,
        IDC_HZ_SETUP = 1853,
        IDC_DIST_COMPUTED = 1856,
        IDC_DIST_DIFF = 1858,
        IDC_DIST_MEASURED = 1857,
        IDC_ELEV_DIFF = 3302,
        IDC_V_SETUP = 823,
        IDC_V_CHECK = 3263,
        IDC_V_DIFF = 825
    };

    explicit CDlgCheckBs(CWnd* pParent = nullptr);
    ~CDlgCheckBs() override;

    void SetCheckShot(Shot* shot) { m_checkShot = shot; }
    // Elevation of the check reduction minus that of the setup observation
    // (job units), both reduced with the current setup; 0 when either fails.
    static double ComputeHeightDifference(const Shot& setup, const Shot& check);
    // Fills the read-outs from the current setup and the check observation.
    void ComputeValues();
    void WriteNotes();
    void OnResetBacksight();

    CString m_strHzDiff, m_strHzCheck, m_strHzSetup, m_strDistComputed, m_strDistDiff, m_strDistMeasured,
        m_strElevDiff, m_strVSetup, m_strVCheck, m_strVDiff;
    CString m_strObservation;
    int m_backsightReset = 0;
    int m_notesWritten = 0;

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()

private:
    Shot* m_checkShot = nullptr;  // not owned
};

// A shot to a known point: known minus measured in the job's order.
class CDlgCheckShot : public CXGDialog {
    DECLARE_DYNAMIC(CDlgCheckShot)
public:
    enum { IDD = 180 };
    enum : int {
        IDC_DIFF1 = 1848,
        IDC_DIFF2 = 1849,
        IDC_DIFF3 = 1851,
        IDC_HDIST = 1850,
        IDC_MEAS1 = 1070,
        IDC_MEAS2 = 1071,
        IDC_MEAS3 = 1514,
        IDC_DIFF_LABEL1 = 2702,
        IDC_DIFF_LABEL2 = 2703,
        IDC_DIFF_LABEL3 = 2928,
        IDC_COORD_LABEL1 = 2704,
        IDC_COORD_LABEL2 = 2705,
        IDC_COORD_LABEL3 = 2929,
        IDC_KNOWN_DESC = 1564,
        IDC_KNOWN_ID = 949
    };

    explicit CDlgCheckShot(CWnd* pParent = nullptr);
    ~CDlgCheckShot() override;

    // One of observation and measured is given; 1 for OK.
    INT_PTR DoCheck(Pnt* known, Shot* observation, Pnt* measured);
    // Without running: the pointers and the read-outs (tests and callers
    // that only need the comparison).
    void Prepare(Pnt* known, Shot* observation, Pnt* measured);
    CString FormatObservation() const;
    void WriteNotes();
    const Pnt& GetMeasuredPoint() const { return m_measuredPoint; }
    // 1 when the measured position has coordinates to compare.
    int HasMeasurement() const;

    CString m_strDiff[3], m_strHDist, m_strMeas[3], m_strDiffLabel[3], m_strCoordLabel[3], m_strKnownDesc,
        m_strKnownId;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()

private:
    void ComputeValues();

    Pnt* m_known = nullptr;     // not owned
    Pnt* m_givenPoint = nullptr;  // not owned
    Shot* m_observation = nullptr;  // not owned
    Pnt m_measuredPoint;
    CString m_strObservation;
};

// The station's elevation from a sighted benchmark.
class CDlgShootBm : public CXGDialog {
    DECLARE_DYNAMIC(CDlgShootBm)
public:
    enum { IDD = 199 };
    enum : int {
        IDC_POINT = 765,
        IDC_BM_ELEV = 783,
        IDC_HT = 838,
        IDC_HI = 861,
        IDC_PICK = 1842,
        IDC_TYPED = 1843,
        IDC_STORED = 1844,
        IDC_ELEV_DIFF = 1841,
        IDC_ELEV_COMPUTED = 1839,
        IDC_ELEV_CURRENT = 1840
    };
    static constexpr INT_PTR kPick = 3;

    explicit CDlgShootBm(CWnd* pParent = nullptr);
    ~CDlgShootBm() override;

    void SetBenchmarkPoint(Pnt* point) { m_benchmarkPoint = point; }
    void SetObservation(Shot* shot) { m_observation = shot; }
    void SetInstrumentHeight(double* height) { m_instrumentHeight = height; }
    // (target height + benchmark) - vertical distance - instrument height,
    // job units, no curvature or refraction; unset without a slope distance
    // or vertical angle.
    static double ComputeStationElevation(double benchmark, double targetHeight, double instrumentHeight,
                                          const Shot& shot);
    void UpdateValues();
    // The confirmed result into the project and the raw-data log.
    void Apply();
    double GetStationElevation() const { return m_stationElevation; }
    int GetSource() const { return m_source; }
    void SetSource(int source) { m_source = source ? 1 : 0; }
    void SetBenchmarkElevation(double value) { m_benchmarkElevation = value; }
    int CanAccept() const { return m_canAccept; }

    CString m_strElevDiff, m_strElevComputed, m_strElevCurrent, m_strHi, m_strHt, m_strPoint, m_strBmElev;

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnTyped();
    afx_msg void OnStored();
    afx_msg void OnPick();
    afx_msg void OnKillFocusHi();
    afx_msg void OnKillFocusHt();
    afx_msg void OnKillFocusElev();
    afx_msg void OnKillFocusPoint();
    DECLARE_MESSAGE_MAP()

private:
    // Reads the field's entry into the value it stands for; false when the
    // entry was refused (the value held stays).
    bool ReadField(int id);
    void FieldLeft(int id);

    int m_source = 1;  // 1 typed, 0 a stored point
    double m_benchmarkElevation = 0.0;
    double m_stationElevation = UNSET_VALUE;
    int m_canAccept = 0;
    Pnt* m_benchmarkPoint = nullptr;  // not owned
    Shot* m_observation = nullptr;    // not owned
    double* m_instrumentHeight = nullptr;  // not owned
    CEditEx m_editPoint, m_editElev, m_editHt, m_editHi;
};
