// A reference receiver set up on a point of known position: typed as WGS84
// latitude, longitude and height, as project grid coordinates or taken from
// a job point; checked against the receiver's own fix, stored as the
// profile's reference position and in the raw data, then handed to the
// correction-link start.
#pragma once

#include "app/mainframe/XGDialog.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"

class CgPoint;
class CgPointKV;

class CGPSDlgRefKnown : public CXGDialog {
    DECLARE_DYNAMIC(CGPSDlgRefKnown)
public:
    enum { IDD = 2683, IDD_LANDSCAPE = 2681 };
    enum : int {
        IDC_GEODETIC = 1197,
        IDC_GRID = 1511,
        IDC_LATITUDE = 1275,
        IDC_LONGITUDE = 1277,
        IDC_HEIGHT = 772,
        IDC_NORTHING = 1885,
        IDC_EASTING = 766,
        IDC_ELEVATION = 746,
        IDC_SELECT = 1151,
        IDC_ANTENNA = 1152,
    };
    // Farther (metres) than this from the receiver's own fix, a typed
    // position is refused as a likely typing error.
    static constexpr double kMaxDistanceFromFix = 900.0;

    explicit CGPSDlgRefKnown(CWnd* parent = nullptr);
    ~CGPSDlgRefKnown() override;

    // The profile's reference position, geodetic entry, no chosen point.
    void ResetPosition();
    // Derives the other triple from the typed one and shows both.
    void UpdatePosition();
    // The select-point tool's answer (point null: cancelled).
    static void OnPointSelected(int result, CgPointKV* point);
    void TakePoint(CgPoint* point);

    int GetEntryMode() const { return m_entryMode; }
    double GetLatitude() const { return m_latitude; }
    double GetLongitude() const { return m_longitude; }
    double GetHeight() const { return m_height; }
    double GetNorthing() const { return m_northing; }
    double GetEasting() const { return m_easting; }
    double GetElevation() const { return m_elevation; }
    CgPoint* GetChosenPoint() const { return m_chosen; }
    static CGPSDlgRefKnown* Instance() { return s_instance; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnKillFocusLatitude();
    afx_msg void OnKillFocusLongitude();
    afx_msg void OnKillFocusHeight();
    afx_msg void OnKillFocusNorthing();
    afx_msg void OnKillFocusEasting();
    afx_msg void OnKillFocusElevation();
    afx_msg void OnGeodeticEntry();
    afx_msg void OnGridEntry();
    afx_msg void OnSelectPoint();
    afx_msg void OnAntenna();
    DECLARE_MESSAGE_MAP()

private:
    // A typed field into its value; direction kind 9/10 or 0 for a length.
    // The entry of field id into value; false when it does not read (refused
    // in its field, value kept). An empty field leaves value as it is.
    bool EvaluateField(int id, const CString& text, double& value, int angleKind);
    void FieldChanged(int id);

    static CGPSDlgRefKnown* s_instance;
    int m_entryMode = 0;
    double m_latitude = 0.0, m_longitude = 0.0, m_height = 0.0;  // degrees, metres
    double m_northing = 0.0, m_easting = 0.0, m_elevation = 0.0;  // metres
    CgPoint* m_chosen = nullptr;
    CString m_texts[6];
    // What each field showed last: an untouched field keeps its exact value
    // instead of the rounded one it shows.
    CString m_shown[6];
    void ShowTexts();
    CEditEx m_edits[6];
    CBtn m_select, m_antenna;
};
