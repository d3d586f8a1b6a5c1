// The reference line setup: the station placed in a local frame from two
// observations to the ends of a line of known azimuth and segment lengths
// (first line point at easting 5000, northing 5000, elevation 100).
#pragma once

#include "app/mainframe/XGDialog.h"
#include "compute/Pnt.h"
#include "compute/Shot.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"

class CReferenceLineDlg : public CXGDialog {
    DECLARE_DYNAMIC(CReferenceLineDlg)
public:
    enum { IDD = 2988, IDD_ALTERNATE = 2987 };
    enum : int {
        IDC_MEASURE_FIRST = 1157,
        IDC_MEASURE_SECOND = 1158,
        IDC_LAST_SEGMENT = 746,
        IDC_FIRST_SEGMENT = 772,
        IDC_MIDDLE_SEGMENT = 2999,
        IDC_HEIGHT = 2657,
        IDC_AZIMUTH = 1887,
        IDC_STATUS = 1553,
        IDC_FIRST_LABEL = 821,
        IDC_SECOND_LABEL = 823,
    };
    // Status text of a station the two observations cannot place.
    static constexpr unsigned kDegenerate = 25893;

    explicit CReferenceLineDlg(CWnd* pParent = nullptr);
    ~CReferenceLineDlg() override;

    BOOL OnInitDialog() override;
    // Accepts the setup (enabled only with a station).
    void OnOK() override;
    void OnCancel() override;

    // Entered values and flags unset; the observations are kept.
    void Reset();
    // One observation for the line point the measure buttons chose.
    void OnMeasured(const Shot& shot);
    // Computes and shows the values.
    void Refresh();
    // The line, and the station once both ends are observed since Reset.
    void Compute();
    // The angle (degrees) opposite side c of a triangle with sides a, b, c;
    // -1 when the sides make no triangle.
    static double AngleFromSides(double a, double b, double c);
    // Flag 0 draws the sketch anew, 1 only removes it.
    void Draw(int flag);
    // Stores the station, the line points and the marks and makes the setup.
    void OnAccept();
    void OnClose();

    // Entered values (job units, degrees) and the measuring target (0 the
    // first line point, 1 the second).
    double instrumentHeight = UNSET_VALUE;
    double middleSegment = UNSET_VALUE;
    double lineAzimuth = UNSET_VALUE;
    double firstSegment = UNSET_VALUE;
    double lastSegment = UNSET_VALUE;
    double misclosure = 0.0;
    int measureTarget = -1;
    Shot firstShot, secondShot;
    int firstMeasured = 0, secondMeasured = 0;
    Pnt firstPoint, secondPoint, firstMark, secondMark, station;
    int lineComputed = 0;
    int stationComputed = 0;
    // Set when both ends are observed but no station follows from them.
    int degenerate = 0;
    CString statusText;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnHeightChanged();
    afx_msg void OnMiddleChanged();
    afx_msg void OnFirstChanged();
    afx_msg void OnLastChanged();
    afx_msg void OnAzimuthChanged();
    afx_msg void OnMeasureFirst();
    afx_msg void OnMeasureSecond();
    afx_msg void OnShowMap();
    DECLARE_MESSAGE_MAP()

private:
    void ReadDistance(int id, double* value);
    void WriteTexts();
    void MeasureMode(int target, unsigned prompt);

    CBtn measureFirstButton, measureSecondButton;
    CEditEx lastSegmentEntry, firstSegmentEntry, middleSegmentEntry, heightEntry, azimuthEntry;
    CString azimuthText, heightText, middleSegmentText, firstSegmentText, lastSegmentText;
};
