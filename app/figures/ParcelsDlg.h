// The parcels dialog: the parcel collections of the job, shown or hidden on
// the map, with the parcel the surveyor selected.
#pragma once

#include "app/mainframe/XGDialog.h"

class Parcel;
class Parcels;

constexpr UINT IDD_PARCELS = 2559;

class CParcelsDlg : public CXGDialog {
public:
    explicit CParcelsDlg(CWnd* parent = nullptr);
    ~CParcelsDlg() override;

    Parcel* GetSelectedParcel() const { return m_selected; }
    void SetSelectedParcel(Parcel* parcel) { m_selected = parcel; }
    // The job's parcel collections (not owned); null for none.
    Parcels* GetParcelCollection() const { return m_parcels; }
    void SetParcelCollection(Parcels* parcels) { m_parcels = parcels; }

private:
    Parcel* m_selected = nullptr;
    Parcels* m_parcels = nullptr;
};
