// The resection tool bar: the station from observations to known points,
// recomputed after every measurement, and the list of observations with
// their residuals.
#pragma once

#include <memory>

#include "app/mainframe/StaticEx.h"
#include "app/mainframe/XGDialog.h"
#include "app/setup/Resection.h"
#include "kits/CGridCtrl.h"
#include "model/Object.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"
#include "ui/CXGToolbar.h"

constexpr UINT IDD_RESECTION_TOOLBAR = 2975;

class CgPoint;
class CResectionDlg;

class CResectionToolbar : public CXGToolbar, public Object {
    DECLARE_DYNAMIC(CResectionToolbar)
public:
    enum : int {
        IDC_ACCEPT = 2837,
        IDC_LIST = 2815,
        IDC_CLOSE = 2691,
        IDC_POINT = 2654,
        IDC_HEIGHT = 2657,
        IDC_STATUS = 2799,
        IDC_POINT_LABEL = 939,
        IDC_HEIGHT_LABEL = 2981,
    };

    CResectionToolbar();
    ~CResectionToolbar() override;

    // Each start of the mode: the observations emptied, the instrument
    // height kept.
    void Activate();
    void StartResection() { Activate(); }
    // Ends the mode's map work; discard 1 also drops the observations.
    void EndResection(int discard);
    int IsRunning() const { return m_running; }

    // 1 while a known point is named: the measure command is offered.
    int HasSelectedPoint() const { return selectedPoint ? 1 : 0; }
    // The observation to the named point; the station is solved again.
    void AddMeasurement(const Shot& shot);
    void Recompute();
    // Flag 0 draws the sketch anew, 1 only removes it.
    void Draw(int flag);
    // A point picked in the map (code 2382) becomes the point to observe.
    void InputCallback(int code, void* data, LONG lParam, DWORD wParam) override;

    CResection& GetResection() { return resection; }
    CgPoint* GetSelectedPoint() const { return selectedPoint; }
    void SetSelectedPoint(CgPoint* point) { selectedPoint = point; }
    const CString& GetStatusText() const { return statusText; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPaint();
    afx_msg void OnAccept();
    afx_msg void OnUpdateAccept(CCmdUI* pCmdUI);
    afx_msg void OnList();
    afx_msg void OnUpdateList(CCmdUI* pCmdUI);
    afx_msg void OnClose();
    afx_msg void OnUpdateAlways(CCmdUI* pCmdUI);
    afx_msg void OnPointFocus();
    afx_msg void OnPointChanged();
    afx_msg void OnHeightFocus();
    afx_msg void OnHeightChanged();
    DECLARE_MESSAGE_MAP()

private:
    // Reads the height field; false when the entry was refused (the height
    // held stays).
    bool ReadHeight();
    void SetUpControls();
    void Layout();

    CBtn acceptButton, listButton, closeButton;
    CEditEx pointEntry, heightEntry;
    CString pointText, heightText, statusText;
    CStaticEx statusLine;
    CStatic pointLabel, heightLabel;
    CResection resection;
    std::unique_ptr<CResectionDlg> listDialog;
    CgPoint* selectedPoint = nullptr;
    int m_running = 0;
    int m_writing = 0;
};

// The observations of a resection with their use flags and residuals.
class CResectionDlg : public CXGDialog {
    DECLARE_DYNAMIC(CResectionDlg)
public:
    enum { IDD = 2973 };
    enum : int { IDC_STATUS = 2799, IDC_GRID = 1150 };

    explicit CResectionDlg(CWnd* pParent = nullptr);
    ~CResectionDlg() override;

    // Runs the list on the tool bar's resection (not owned).
    virtual INT_PTR EditObservations(CResection* resection);
    BOOL OnInitDialog() override;
    void InitGrid();
    void Refresh();
    CGridCtrl& GetGrid() { return grid; }
    // A check cell of a data row changed (columns 1 backsight, 2 plan, 3
    // elevation).
    void CellChanged(int row, int column, int checked);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPaint();
    afx_msg void OnGridNotify(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg LRESULT OnSync(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    CStatic statusStatic;
    CString statusText;
    CGridCtrl grid;
    CResection* resection = nullptr;
};
