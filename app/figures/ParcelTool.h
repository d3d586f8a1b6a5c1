// The parcel tool bar: builds and edits a land parcel from the map.
#pragma once

#include "ui/CXGToolbar.h"

class Parcel;

constexpr UINT IDD_PARCEL_TOOL = 2028;

class CParcelTool : public CXGToolbar {
    DECLARE_DYNAMIC(CParcelTool)
public:
    CParcelTool();
    ~CParcelTool() override;

    // Starts on parcel (null: a new parcel).
    void StartParcel(Parcel* parcel);
    Parcel* GetParcel() const { return m_parcel; }

protected:
    // The close button (and Escape) closes the tool through the main frame.
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()

private:
    // The bar takes its keys from now on and lays itself out again.
    void BeginTool();

    Parcel* m_parcel = nullptr;
};
