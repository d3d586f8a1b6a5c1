// The traverse definition of the station-setup manager: the traverse run so
// far as a list of records rebuilt from the raw-data log, the traverse part
// of the setup status record, and how the traverse closes.
#pragma once

#include <memory>
#include <vector>

#include "app/mainframe/XGDialog.h"
#include "compute/Pnt.h"
#include "compute/Shot.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"

class COrientate;
class TscStat;

// Kinds of a traverse record.
enum TravRecType {
    kTravBacksight = 0,   // backsight point of the first setup
    kTravStart = 1,       // first station
    kTravStation = 2,     // station reached by a traverse shot
    kTravLast = 3,        // last station (direction check) or closing observation
    kTravClose4 = 4,      // closing observation, closing mode 4
    kTravClose5 = 5,      // closing observation, closing mode 5
};

// One point of the traverse and the observation that reached it.
struct structTravRec {
    Pnt pnt;
    Shot shot;  // unset readings when the record has none
    int type = kTravBacksight;
};

class CTravDefineDlg : public CXGDialog {
    DECLARE_DYNAMIC(CTravDefineDlg)
public:
    enum { IDD = 711 };
    enum : int {
        IDC_AZIMUTH = 853,
        IDC_CLOSING_STATION = 852,
        IDC_CLOSING_REFERENCE = 1822,
        IDC_CURRENT_STATION = 1824,
        IDC_LAST_FORESIGHT = 1823,
        IDC_PICK_REFERENCE = 1821,
        IDC_PICK_STATION = 1758,
        IDC_MODE_STATION = 1424,
        IDC_MODE_OBSERVE = 2762,
        IDC_MODE_AZIMUTH = 2763,
        IDC_AZIMUTH_LABEL = 848,
    };
    // Results of a closing dialog that asks for a map pick.
    enum { kPickReference = 3, kPickStation = 4 };

    explicit CTravDefineDlg(CWnd* pParent = nullptr);
    ~CTravDefineDlg() override;

    BOOL OnInitDialog() override;
    // Opens the closure of the traverse; this dialog stays open.
    void OnOK() override;
    // Removes the drawn traverse and closes with result 2.
    void OnCancel() override;
    // The picked point (result kPickStation: the closing station, else the
    // closing reference).
    void SetClosingPoints(int result, const Pnt& picked);
    // Lines from each record to the next, then to the last foresight.
    void DrawTraverse();
    int GetMode() const { return m_mode; }

    // Binds the definition to the status record (null: the application's)
    // and starts its traverse part afresh: no traverse counted, station,
    // backsight, previous station and previous foresight emptied; the first
    // call also empties the closing points, which later re-processings keep.
    void ResetTraverse(TscStat* status);
    // Empties the records; when the orientation is ready (station and
    // heights set, backsight observed) the traverse starts at its station:
    // the backsight point (kind 0, when there is one) and the station
    // (kind 1) are the first records, length and legs 0, and one more
    // traverse is counted.
    void StartTraverse(COrientate* orientation);
    // Appends a record with a copy of the point; observation null gives one
    // with unset readings.
    void AddRecord(const Pnt& point, const Shot* observation, int kind);
    // Deletes every record.
    void ClearRecords() { m_records.clear(); }
    // Deletes the last record, when there is one.
    void RemoveLastRecord();

    int GetRecordCount() const { return static_cast<int>(m_records.size()); }
    structTravRec* GetRecord(int index) const;
    TscStat* GetStatus() const { return m_status; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnModeStation();
    afx_msg void OnModeObserve();
    afx_msg void OnModeAzimuth();
    afx_msg void OnEntryChanged();
    afx_msg void OnReferenceChanged();
    afx_msg void OnStationChanged();
    afx_msg void OnAzimuthChanged();
    afx_msg void OnPickReference();
    afx_msg void OnPickStation();
    DECLARE_MESSAGE_MAP()

private:
    // Reads the closing azimuth field; false when the entry was refused (the
    // azimuth held stays). An empty field is no closing azimuth.
    bool ReadAzimuth();
    void SetMode(int mode);
    void UpdateControls();

    CEditEx m_azimuthEntry, m_stationEntry, m_referenceEntry;
    CString m_currentText, m_foresightText, m_referenceId, m_stationId, m_azimuthText;
    CBtn m_pickReference, m_pickStation;
    TscStat* m_status = nullptr;
    int m_mode = 0;
    int m_endPointsSet = 0;
    int m_busy = 0;
    std::vector<std::unique_ptr<structTravRec>> m_records;
};
