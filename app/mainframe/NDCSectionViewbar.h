// The section view bar: a small graphics window above the map in which the
// stake bar draws the cross-section during alignment slope staking.
#pragma once

#include "app/mapview/NDCControl.h"
#include "ui/CXGToolbar.h"

constexpr UINT IDD_SECTION_VIEWBAR = 2636;
constexpr int IDC_SECTION_VIEW = 2611;

class CNDCSectionViewbar : public CXGToolbar {
    DECLARE_DYNAMIC(CNDCSectionViewbar)
public:
    CNDCSectionViewbar();
    ~CNDCSectionViewbar() override;

    // The graphics segment the stake bar draws the section into; 0 while the
    // control has no window.
    nvgraphics::Key Activate();
    CNDCControl& GetControl() { return m_control; }

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CNDCControl m_control;
    int m_relayout = 0;
};
