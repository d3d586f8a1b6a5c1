// The offset intersection tool bar: the point where two offset lines meet.
#pragma once

#include "ui/CXGToolbar.h"

constexpr UINT IDD_OFFSET_X = 2057;

class COffsetX : public CXGToolbar {
    DECLARE_DYNAMIC(COffsetX)
public:
    COffsetX();
    ~COffsetX() override;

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
