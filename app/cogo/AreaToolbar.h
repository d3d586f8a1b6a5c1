// The area tool bar: the area and perimeter of picked points.
#pragma once

#include "ui/CXGToolbar.h"

constexpr UINT IDD_AREA_TOOLBAR = 2696;

class CAreaToolbar : public CXGToolbar {
    DECLARE_DYNAMIC(CAreaToolbar)
public:
    CAreaToolbar();
    ~CAreaToolbar() override;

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
