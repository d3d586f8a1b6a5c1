// The invert tool bar: adds pipe inverts below picked points.
#pragma once

#include "ui/CXGToolbar.h"

constexpr UINT IDD_INVERT_TOOL = 2113;

class CInvertTool : public CXGToolbar {
    DECLARE_DYNAMIC(CInvertTool)
public:
    CInvertTool();
    ~CInvertTool() override;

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
