// The L-band service set-up dialog: the receiver's L-band correction service
// (and the precise-point service on it) read from the active receiver, shown
// as a property tree laid out per receiver family (Altus receivers, the
// OmniSTAR receiver, the Heltra receivers with the Zephlar service and its
// datum), copied into the driver's L-band configuration and the active
// profile, and written to the receiver on OK.
#pragma once

#include "app/gnss/G2Data.h"
#include "app/mainframe/XGDialog.h"
#include "kits/COptionTree.h"

class CGPSConfig;
class G2Base;
struct structProfileG2;

class CGPSDlgLBand : public CXGDialog {
    DECLARE_DYNAMIC(CGPSDlgLBand)
public:
    enum { IDD = 2890 };
    enum : int { IDC_TREE = 2578 };
    enum Family { None, Altus, OmniStar, Heltra };
    // The tree's items, one role per item of the three families.
    enum Role {
        ServiceCategory, ServiceOn, UserId, AccessCtrl, AccessInfo, Beam, UserBeam1, UserBeam2, UserBeam3,
        SeedCategory, AutoSeed, OffsetCategory, Offset1, Offset2, Offset3,
        OmniId, Frequency, UserFrequency, DataRate, Vbs, Hp, MaskCategory, Station1,
        GeneralCategory = Station1 + 6, Source, AutoIp, RtkQ, RtkQThirdParty, QuickResume, QuickResumeFom,
        SatelliteCategory, Channel, SatId, SatFrequency, IpCategory, PrimaryCaster, BackupCaster, Mountpoint,
        DatumCategory, Datum, DatumParameter1,
        RoleCount = DatumParameter1 + 15
    };
    static constexpr int kDatumParameters = 15;

    explicit CGPSDlgLBand(CWnd* parent = nullptr);
    ~CGPSDlgLBand() override;

    static Family FamilyOf(UINT modelCode);
    Family GetFamily() const;
    COptionTree& GetTree() { return m_tree; }
    // Null when the family's tree has no such item.
    COptionTreeItem* GetItem(int role) const { return role >= 0 && role < RoleCount ? m_items[role] : nullptr; }

    void BuildTree();
    void ApplyVisibility();
    void ShowBeamValues();
    void ShowDatumParameters();
    // The tree's entries into the settings. An entry that does not read
    // whole leaves its value as it was; the first such is kept (its role
    // and what to tell) and the answer is false.
    bool ReadTree();
    // Tells the surveyor what the last reading refused, its entry selected.
    void TellRefusal();
    // 1 when the settings may be written.
    int ValidateServiceSettings();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnPaint();
    afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnItemClicked(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg LRESULT OnG2Message(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    G2Base* Driver() const;
    void BuildAltus();
    void BuildOmniStar();
    void BuildHeltra();
    // The data of a choice item; none when it has no selection or no item.
    int Choice(int role, int none = -1) const;
    CString EntryText(int role) const;
    // The number of entry role read whole, a unit the tree shows with it
    // allowed after it; an empty entry is 0. One that does not read leaves
    // value alone and is noted for TellRefusal: false.
    bool EntryNumber(int role, double* value, const wchar_t* unit = nullptr);
    bool EntryWhole(int role, int* value);
    int m_refusedRole = -1;
    CString m_refusal;
    void SetEntry(int role, const CString& text);
    void PostTreeUpdate();

    structProfileG2* m_profile = nullptr;
    G2DataLBandConfig* m_config = nullptr;
    COptionTree m_tree;
    COptionTreeItem* m_items[RoleCount] = {};
};
