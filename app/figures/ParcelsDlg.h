// The parcels dialog: the job's parcel collections and their parcels in a
// list; a collection is shown or hidden on the map, one parcel is marked,
// and the corners of the chosen parcel are stored as points, optionally
// joined into a figure.
#pragma once

#include "app/mainframe/XGDialog.h"
#include "kits/CGridCtrl.h"

class ParcelKV;
class ParcelsCollectionKV;

constexpr UINT IDD_PARCELS = 2559;

class CParcelsDlg : public CXGDialog {
    DECLARE_DYNAMIC(CParcelsDlg)
public:
    enum : int { IDC_PARCEL_GRID = 1150 };
    // Images of the list, from the road dialogs' strip.
    enum : int {
        kImageCollapsed = 26,
        kImageExpanded = 27,
        kImageParcel = 28,
        kImageEmptyBox = 32,
        kImageTickedBox = 33,
    };

    explicit CParcelsDlg(CWnd* parent = nullptr);
    ~CParcelsDlg() override;

    ParcelKV* GetChosenParcel() const { return m_chosen; }
    void SetChosenParcel(ParcelKV* parcel) { m_chosen = parcel; }
    // The job's parcel collections (not owned); null for none.
    ParcelsCollectionKV* GetParcelCollections() const { return m_collections; }
    void SetParcelCollections(ParcelsCollectionKV* collections) { m_collections = collections; }
    // The parcel whose box is ticked, or null.
    ParcelKV* GetMarkedParcel() const { return m_marked; }
    CGridCtrl& GetGrid() { return m_grid; }

    BOOL OnInitDialog() override;
    // Every showing lists the collections as they are now: the rows of an
    // earlier showing may name parcels of a project since closed.
    int ShowModeless(int show) override;
    // Stores the chosen parcel's corners.
    void OnOK() override;
    // Hides the dialog.
    void OnCancel() override;

    // A tap on the list at row and column (what the grid's click does).
    void ClickCell(int row, int col);

protected:
    afx_msg void OnPaint();
    afx_msg void OnStake();
    afx_msg void OnGridClick(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    void LoadImages();
    void FillList();
    void UpdateButtons();
    void Layout();

    CGridCtrl m_grid;
    CGridImageList m_images;
    ParcelKV* m_chosen = nullptr;
    ParcelsCollectionKV* m_collections = nullptr;
    ParcelKV* m_marked = nullptr;
};
