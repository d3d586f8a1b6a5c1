// The coordinate database browser: the job's point table, browsed modeless
// from the main window (mode 0) or run modally to choose one point (mode 1).
#pragma once

#include <array>
#include <vector>

#include "app/mainframe/XGDialog.h"
#include "core/CString.h"
#include "kits/CGridCtrl.h"
#include "ui/CBtn.h"

class CgPoint;
class CgPointsKV;

constexpr UINT IDD_CGPOINT_DBF = 2141;

class CCgPointDBFDlg : public CXGDialog {
    DECLARE_DYNAMIC(CCgPointDBFDlg)
public:
    enum { ModeBrowse = 0, ModeSelect = 1 };
    enum : int {
        IDC_DBF_EDIT = 1184,
        IDC_DBF_DELETE = 1188,
        IDC_DBF_KEYIN = 1190,
        IDC_DBF_FIND = 1157,
        IDC_DBF_ROTATE = 2801,
        IDC_DBF_LOCALISE = 2800,
        IDC_DBF_SUMMARY = 1158,
        IDC_DBF_SHOW = 1186,
        IDC_DBF_AVERAGE = 3235,
        IDC_DBF_NEXT = 1739,
        IDC_DBF_GRID = 1150,
    };
    static constexpr int kButtonCount = 10;
    static constexpr int kPageCount = 3;

    explicit CCgPointDBFDlg(CWnd* parent = nullptr);
    ~CCgPointDBFDlg() override;

    // Runs the dialog modally in mode; 1 when a point was chosen (then
    // GetChosenPoint holds it).
    virtual INT_PTR RunModal(int mode);
    // Switches between browsing and choosing and reloads the grid.
    void SetMode(int mode);
    int GetMode() const { return m_mode; }
    CgPoint* GetChosenPoint() const { return m_chosen; }
    void SetChosenPoint(CgPoint* point) { m_chosen = point; }
    CGridCtrl& GetGrid() { return m_grid; }
    int GetPage() const { return m_page; }

    // Shows the buttons of page 0, 1 or 2 (browse mode).
    void ShowPage(int page);
    // Enables the commands by the rows the selection spans.
    void UpdateButtonStates();
    // Clears the browser's markers; hides it (notify 1: the main window
    // shows its menu again), or ends it when modal.
    void CloseBrowser(int notifyFrame);
    // Rows from the first to the last selected row; 0 without a selection.
    int SelectionSpan() const;
    // Width of each command button for a control area of that width
    // (pixels): a sixth less one, at most 100 scaled.
    static int ButtonWidth(int areaWidth);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL DestroyWindow() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPaint();
    afx_msg void OnGridClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnGridDblClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnGridSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnEdit();
    afx_msg void OnDelete();
    afx_msg void OnKeyIn();
    afx_msg void OnFind();
    afx_msg void OnRotate();
    afx_msg void OnLocalise();
    afx_msg void OnSummary();
    afx_msg void OnShowOnMap();
    afx_msg void OnAverage();
    afx_msg void OnNextPage();
    afx_msg void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()

private:
    void PlaceControls();
    CgPointsKV* Group() const;
    // The names of the points of the selected rows, in row order.
    std::vector<CString> SelectedNames();
    // The grid shows the table again (rows added or removed).
    void Reload();
    // While the grid's view is still read and sorted, a timer reads on.
    void KeepFilling();

    std::array<CBtn, kButtonCount> m_buttons;
    int m_modal = 0;
    CGridCtrl m_grid;
    int m_mode = ModeBrowse;
    CgPoint* m_chosen = nullptr;
    int m_page = 0;
    std::array<int, kPageCount> m_pageShow{5, 0, 0};
};
