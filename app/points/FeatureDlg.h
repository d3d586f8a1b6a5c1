// The attribute entry dialog: the surveyor chooses the feature of the point
// being stored and enters its attribute values, one grid row per attribute.
// OK leaves the checked values in the feature and the choice in the
// CFeatureDB; the tables are written when the point itself is stored.
#pragma once

#include "app/mainframe/ComboEx.h"
#include "app/mainframe/XGDialog.h"
#include "app/points/FeatureDB.h"
#include "core/CString.h"
#include "kits/CGridCtrl.h"

class CFeatureDlg : public CXGDialog {
    DECLARE_DYNAMIC(CFeatureDlg)
public:
    enum { IDD = 518 };
    enum : int { IDC_FD_FEATURE = 1571, IDC_FD_GRID = 1150 };
    // Images of the name column by attribute kind, and of a fixed value.
    enum : int { kImageFixed = 2, kImageNumeric = 5, kImageText = 6, kImageMenu = 7, kImageLogical = 8 };

    CFeatureDlg(CFeatureDB* features, const CString& title, CWnd* pParent = nullptr);
    ~CFeatureDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    CGridCtrl& GetGrid() { return m_grid; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPaint();
    afx_msg void OnFeatureSelChange();
    afx_msg void OnGridClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnGridDblClick(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    void FillGrid();
    // Below the feature list over the rest of the free area (dialog client
    // pixels).
    void PlaceGrid(const CRect& free);
    void LoadImages();
    // Tells what is wrong with the row's value and selects its cell.
    void RefuseRow(int row, const structATTR& attr, const CString& message);

    CFeatureDB* m_pFeatures;
    structFEAT m_shown;
    CComboEx m_combo;
    CGridCtrl m_grid;
    CGridImageList m_images;
    int m_showDefaults = 0;
    int m_firstPaintDone = 0;
    CString m_title;
};
