// The second topographic tool bar: the smaller measuring page.
#pragma once

#include "ui/CXGToolbar.h"

constexpr UINT IDD_TOPO_TOOLBAR2 = 2147;

class CTopoToolbar2 : public CXGToolbar {
    DECLARE_DYNAMIC(CTopoToolbar2)
public:
    CTopoToolbar2();
    ~CTopoToolbar2() override;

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
