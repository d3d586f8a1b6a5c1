// Localisation by point pairs: the modeless dialog in which the surveyor
// builds the control pairs (a known point and the grid position observed on
// it), fits the localisation parameters to them and checks the residuals.
// The pair list itself belongs to the localisation parameters dialog.
#pragma once

#include <memory>

#include "app/coordsys/CtrlPnt.h"
#include "app/mainframe/XGDialog.h"
#include "core/CString.h"
#include "kits/CGridCtrl.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"

class CgPointKV;
class CLTParamDlg;

class CLTPairsDlg : public CXGDialog {
    DECLARE_DYNAMIC(CLTPairsDlg)
public:
    enum { IDD = 677 };
    enum : int {
        IDC_VERTICAL_METHOD = 1422,
        IDC_HORIZONTAL_METHOD = 1412,
        IDC_CONTROL_POINT = 746,
        IDC_OBSERVED_NORTH = 1885,
        IDC_OBSERVED_ELEVATION = 1284,
        IDC_OBSERVED_EAST = 766,
        IDC_VERTICAL_USE = 1402,
        IDC_HORIZONTAL_USE = 1403,
        IDC_EDIT = 1184,
        IDC_COMPUTE = 2566,
        IDC_NEW = 1190,
        IDC_PICK = 1157,
        IDC_GRID = 1150,
    };
    enum Mode { ModeList = 0, ModeEdit = 1, ModeNew = 2 };
    // Columns of the pair grid.
    enum { kColumns = 6 };

    explicit CLTPairsDlg(CWnd* parent = nullptr);
    ~CLTPairsDlg() override;

    // Refreshes the list (the caller shows the dialog); flag 1 starts a new
    // pair with the observed north, east, elevation (job units).
    void ShowPairs(int flag, double north = UNSET_VALUE, double east = UNSET_VALUE,
                   double elevation = UNSET_VALUE);
    int GetMode() const { return m_mode; }
    int GetChanged() const { return m_changed; }
    CtrlPnt* GetCurrentPair() const { return m_current; }
    CGridCtrl& GetGrid() { return m_grid; }
    // The texts a pair's row shows, column by column.
    static CString CellText(const CtrlPnt& pair, int column, const CLTParamDlg& parameters);
    // Writes the note and one CT and one RP record per valid pair when the
    // pairs changed since they were last written; usable without a window.
    void WritePairs();

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPaint();
    afx_msg void OnCompute();
    afx_msg void OnEditPair();
    afx_msg void OnNewPair();
    afx_msg void OnPickFromMap();
    afx_msg void OnControlPointChanged();
    afx_msg void OnNorthChanged();
    afx_msg void OnEastChanged();
    afx_msg void OnElevationChanged();
    afx_msg void OnMethodChanged();
    afx_msg void OnGridDblClick(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    static void OnMapPick(int result, CgPointKV* point);
    CLTParamDlg* Parameters() const;
    void SetMode(int mode);
    void FillGrid();
    void RefreshEntry();
    // Focus left an observed field (id): its value is read, then the entry
    // is refreshed.
    void OnObservedChanged(int id);
    // Each reads its field into the value it stands for; false when the
    // entry was refused (the value held stays).
    bool ReadObserved(int id);
    bool ReadControlPoint();
    int UseMode() const;

    int m_verticalMethod = 0;
    int m_horizontalMethod = 0;
    CEditEx m_editControl, m_editNorth, m_editElevation, m_editEast;
    CBtn m_btnEdit, m_btnCompute, m_btnNew, m_btnPick;
    int m_horizontalUse = 0;
    int m_verticalUse = 0;
    CString m_strEast, m_strElevation, m_strNorth, m_strControl;
    int m_mode = ModeList;
    CGridCtrl m_grid;
    double m_north = UNSET_VALUE, m_east = UNSET_VALUE, m_elevation = UNSET_VALUE;
    // The texts last written into the observed fields (north, east,
    // elevation): left as they are, they stand for the values held, which
    // may carry more decimals than they show.
    CString m_strWritten[3];
    // The pair being edited (owned by the list) or entered (owned here
    // until it is appended).
    CtrlPnt* m_current = nullptr;
    std::unique_ptr<CtrlPnt> m_newPair;
    int m_changed = 0;
    int m_valuesSupplied = 0;
    static CLTPairsDlg* s_instance;
};
