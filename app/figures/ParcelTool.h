// The parcel tool bar: shown when a parcel's boundary is picked on the map;
// tells the parcel's description and owner, highlights its boundary and
// offers storing its corners and the parcels dialog.
#pragma once

#include "core/CString.h"
#include "ui/CBtn.h"
#include "ui/CXGToolbar.h"

class ParcelKV;

constexpr UINT IDD_PARCEL_TOOL = 2028;

class CParcelTool : public CXGToolbar {
    DECLARE_DYNAMIC(CParcelTool)
public:
    enum : int {
        IDC_PT_STAKE = 1016,
        IDC_PT_STORE = 1771,
        IDC_PT_LIST = 923,
        IDC_PT_CLOSE = 52,
        IDC_PT_INFO = 1774,
        IDC_PT_INFO2 = 1635,
    };
    // The main frame's command that opens the parcels dialog.
    static constexpr UINT kParcelsCommand = 1913;

    CParcelTool();
    ~CParcelTool() override;

    // Shows the parcel: its description and owner, its boundary highlighted.
    void SetParcel(ParcelKV* parcel);
    ParcelKV* GetParcel() const { return m_parcel; }
    CString GetInfoText() const { return m_strInfo; }

    // Stores the parcel's corners after asking whether as points only.
    void StoreCorners();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPaint();
    afx_msg void OnLeave();
    afx_msg void OnStore();
    afx_msg void OnParcelList();
    DECLARE_MESSAGE_MAP()

private:
    void SetUpButtons();
    void Highlight();
    void Layout();

    CBtn m_btnStake, m_btnList, m_btnClose, m_btnStore;
    CString m_strInfo;
    ParcelKV* m_parcel = nullptr;
    // The buttons are set up by the first parcel shown.
    int m_bButtonsToSetUp = 1;
};
