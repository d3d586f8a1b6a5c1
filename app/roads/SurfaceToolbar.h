// The surface tool bar of the map: volumes and surface checks.
#pragma once

#include "ui/CXGToolbar.h"

constexpr UINT IDD_SURFACE_TOOLBAR = 2850;

class CSurfaceToolbar : public CXGToolbar {
    DECLARE_DYNAMIC(CSurfaceToolbar)
public:
    CSurfaceToolbar();
    ~CSurfaceToolbar() override;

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
