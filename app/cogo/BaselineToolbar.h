// The baseline tool bar: station and offset of points along a baseline.
#pragma once

#include "ui/CXGToolbar.h"

constexpr UINT IDD_BASELINE_TOOLBAR = 2813;

class CBaselineToolbar : public CXGToolbar {
    DECLARE_DYNAMIC(CBaselineToolbar)
public:
    CBaselineToolbar();
    ~CBaselineToolbar() override;

    // Builds the bar's buttons on the first start of the run and resets the
    // tool.
    void Start();

protected:
    // The close button (and Escape) closes the tool through the main frame.
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()

private:
    // The bar takes its keys from now on and lays itself out again.
    void BeginTool();

};
