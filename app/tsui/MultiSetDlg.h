// Multiple sets: the points of one series with their readings in both
// faces, the point list the surveyor observes from, and the review of one
// point's readings with its means, spreads and storing.
#pragma once

#include <list>
#include <memory>
#include <vector>

#include "app/mainframe/XGDialog.h"
#include "app/setup/Orientate.h"
#include "app/totalstation/T2.h"
#include "compute/Pnt.h"
#include "compute/Shot.h"
#include "core/CString.h"
#include "kits/CGridCtrl.h"

// One reading of a point; a face-right reading is held reduced to face left.
struct structMultiSetObsRec {
    int face = 0;  // 0 face left, 1 face right
    int used = 1;
    Shot reading;  // degrees, degrees, job units, job units
};

// One point of a series.
struct structMultiSetListRec {
    structMultiSetListRec();

    CString name;
    CString type;  // "BS" or "FS"
    int faceCount[2] = {0, 0};
    int observable = 1;
    int stored = 0;
    Shot mean;
    Shot sigma;  // degrees, degrees, job units
    int backsightApplied = 0;
    std::vector<structMultiSetObsRec> readings;
};

// The point list of a multiple-set series. The records live here between
// the modal runs; the setup manager feeds it the readings.
class CMultiSetListDlg : public CXGDialog {
    DECLARE_DYNAMIC(CMultiSetListDlg)
public:
    enum { IDD = 663 };
    enum : int {
        IDC_NAME = 1282,
        IDC_ADD = 1190,
        IDC_NEXT_FREE = 1739,
        IDC_TURN_TO = 1402,
        IDC_GRID = 1150,
        IDC_READINGS = 2624
    };

    explicit CMultiSetListDlg(CWnd* pParent = nullptr);
    ~CMultiSetListDlg() override;

    // Forgets every point and starts with the backsight of that name.
    void StartSeries(const CString& name);
    // false when no point of that name is in the list (exact case).
    bool AddObservation(const CString& name, const Shot& shot);
    CString GetCurrentPointName() const;
    // null when the name is in the list already.
    structMultiSetListRec* NewPoint(const CString& name);
    // hz and zenith (degrees) to the other face; the same transformation
    // works both ways.
    static void ReduceToFaceLeft(double& hz, double& zenith);
    // Search mode 32 on the robotic model while the list turns the
    // instrument; the saved settings come back on RestoreSearchMode.
    void SwitchSearchMode();
    void RestoreSearchMode();
    // The reading the instrument turns to for the point: its first used one,
    // on the face with fewer readings (equal: face left). false when none.
    static bool GetTurnReading(const structMultiSetListRec& rec, double& hz, double& zenith);

    std::list<structMultiSetListRec>& GetPoints() { return m_points; }
    structMultiSetListRec* GetBacksight() const { return m_backsight; }
    structMultiSetListRec* GetCurrentPoint() const { return m_current; }
    structMultiSetListRec* FindPoint(const CString& name);
    void SetCurrentPoint(structMultiSetListRec* rec) { m_current = rec; }
    int IsSearchModeSwitched() const { return m_searchSwitched; }
    CGridCtrl& GetGrid() { return m_grid; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnAdd();
    afx_msg void OnNextFree();
    afx_msg void OnTurnTo();
    afx_msg void OnReadings();
    afx_msg void OnGridClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnGridDoubleClick(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    void FillGrid();
    // The point-kind pictures, cut from their strip (16 design pixels each).
    void LoadImages();
    void EnableButtons();
    void SelectRow(int row);
    CString EmptyName() const;

    CGridCtrl m_grid;
    CGridImageList m_images;
    std::list<structMultiSetListRec> m_points;
    structMultiSetListRec* m_current = nullptr;
    structMultiSetListRec* m_backsight = nullptr;
    CString m_strName;
    int m_turnTo = 0;
    int m_searchSwitched = 0;
    CSearchSettings m_savedSearch;
};

// The readings of one point of a series: residuals, means and spreads;
// stores a foresight point from its mean or applies the backsight set.
class CMultiSetObsDlg : public CXGDialog {
    DECLARE_DYNAMIC(CMultiSetObsDlg)
public:
    enum { IDD = 664 };
    enum : int { IDC_SUMMARY = 2809, IDC_GRID = 1150 };

    explicit CMultiSetObsDlg(CWnd* pParent = nullptr);
    ~CMultiSetObsDlg() override;

    void Init(structMultiSetListRec* point, structMultiSetListRec* backsight);
    // Means and population standard deviations over the used readings into
    // rec.mean and rec.sigma; the mean angles end in [0, 360).
    static void ComputeStatistics(structMultiSetListRec& rec);
    // A held reading as the instrument read it (face right restored).
    static Shot ToObservedFace(const structMultiSetObsRec& obs);
    // The grid row texts of one reading: hz, zenith and distance residuals
    // (empty strings for unset values are replaced by the caller's texts).
    void Refresh();
    int CanApplyBacksight();
    // The multiple-set records of the point just stored by the setup manager.
    void WriteRawRecords(const Pnt& stored);
    CGridCtrl& GetGrid() { return m_grid; }
    // Toggles the in-use mark of reading index (0-based) and refreshes.
    void SetReadingUsed(int index, int used);
    CString GetSummaryText() const { return m_strSummary; }
    SetupSummary& GetSetupSummary() { return m_summary; }

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnGridClick(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    void RefreshSummary();

    CGridCtrl m_grid;
    structMultiSetListRec* m_point = nullptr;
    structMultiSetListRec* m_backsight = nullptr;
    SetupSummary m_summary;
    int m_checksComputed = 0;
    CString m_strSummary;
};
