// The vertical profile editor of a road: the design profile's elements with
// their stations, elevations, grades and curve lengths, a graph of the
// profile and its high and low points. Opened by the road settings on the
// road's profile; OK (with a valid profile) and Cancel hand the result back
// to them, Cancel with the profile as it was when the editor opened.
#pragma once

#include <functional>
#include <memory>

#include "app/mainframe/XGDialog.h"
#include "app/mapview/NDCControl.h"
#include "framework/controls.h"
#include "kits/CGridCtrl.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"

class AlignmentKV;
class Object;
class ProfAlignKV;

class CProfileEditor : public CXGDialog {
    DECLARE_DYNAMIC(CProfileEditor)
public:
    enum { IDD = 2185 };
    enum : int {
        IDC_PE_GRID = 1150,
        IDC_PE_ADD = 1190,
        IDC_PE_INSERT = 1191,
        IDC_PE_DELETE = 1188,
        IDC_PE_GRAPH_TOGGLE = 2916,
        IDC_PE_LIST_TOGGLE = 2917,
        IDC_PE_STATION = 2905,
        IDC_PE_ELEVATION = 1284,
        IDC_PE_STATION_LABEL = 2918,
        IDC_PE_ELEVATION_LABEL = 2919,
        IDC_PE_GRAPH = 2611,
    };
    // The element menu of Add and Insert.
    enum : UINT { ID_NEW_PVI = 31513, ID_NEW_PARA_CURVE = 31514, ID_NEW_UNSYM_CURVE = 31515 };
    // Told on closing: 1 after OK, 0 after Cancel.
    using Done = std::function<void(int ok)>;

    explicit CProfileEditor(CWnd* parent = nullptr);
    ~CProfileEditor() override;

    // Called after the editor is shown; takes the copy Cancel goes back to.
    void Open(AlignmentKV* alignment, ProfAlignKV* profile, Done done);
    CGridCtrl& GetGrid() { return m_grid; }
    Object* GetSelected() const { return m_selected; }
    // Current station (equated, as the surveyor reads it) and the design
    // elevation there (job units; unset when none).
    double GetStation() const { return m_station; }
    double GetElevation() const { return m_elevation; }
    int IsListMode() const;

    // What the end of a cell edit does with the text left in the cell: 1
    // when a value was stored.
    int ApplyCell(int row, int col, const CString& text);
    // A tap on a cell of the grid.
    void ClickCell(int row, int col);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL DestroyWindow() override;

protected:
    afx_msg void OnPaint();
    afx_msg void OnAdd();
    afx_msg void OnInsert();
    afx_msg void OnDelete();
    afx_msg void OnGraphToggle();
    afx_msg void OnListToggle();
    afx_msg void OnStationKillFocus();
    afx_msg void OnNewPVI();
    afx_msg void OnNewParaCurve();
    afx_msg void OnNewUnsymCurve();
    afx_msg void OnGridClick(NMHDR* header, LRESULT* result);
    afx_msg void OnGridEndEdit(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    void FillElementGrid();
    void FillHighLowList();
    void UpdateButtons();
    void DrawGraph();
    void LoadBoxes();
    void ElevationAtStation();
    void ShowMenu(CBtn& button);
    void AddElement(UINT command);
    void SelectRow(int row);
    // The equated station shown for an element's internal one (unset
    // stays unset).
    double Shown(double internal) const;
    void Layout();
    void Close();

    CStatic m_stationLabel, m_elevationLabel;
    CBtn m_btnAdd, m_btnInsert, m_btnDelete, m_btnGraph, m_btnList;
    CEditEx m_stationBox, m_elevationBox;
    int m_result = 0;
    std::unique_ptr<ProfAlignKV> m_backup;
    Object* m_selected = nullptr;
    int m_appendMode = 0;
    CNDCControl m_graph;
    double m_station = -99999999.0;
    double m_elevation = -99999999.0;
    ProfAlignKV* m_profile = nullptr;
    AlignmentKV* m_alignment = nullptr;
    CGridCtrl m_grid;
    Done m_done;
};
