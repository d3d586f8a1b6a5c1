// The observation tool bar above the map: the live observation of the
// total station.
#pragma once

#include "ui/CXGToolbar.h"

constexpr UINT IDD_OBSERVATION_TOOLBAR = 2992;

class CObservationToolbar : public CXGToolbar {
    DECLARE_DYNAMIC(CObservationToolbar)
public:
    CObservationToolbar();
    ~CObservationToolbar() override;

    // Builds the buttons on first use.
    void Activate();

protected:
    // The close button (and Escape) closes the tool through the main frame.
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()

private:
    // The bar takes its keys from now on and lays itself out again.
    void BeginTool();

};
