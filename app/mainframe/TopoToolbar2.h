// The second page of the topographic bar: back to the first page, the main
// menu, and the two switches that choose the companion bars of its mode.
#pragma once

#include <array>

#include "ui/CBtn.h"
#include "ui/CXGToolbar.h"

constexpr UINT IDD_TOPO_TOOLBAR2 = 2147;
constexpr int IDC_TOPO2_MENU = 1726;
constexpr int IDC_TOPO2_BACK = 1889;
constexpr int IDC_TOPO2_VIEW_CONTROL = 1892;
constexpr int IDC_TOPO2_INSTRUMENT_BAR = 1890;

class CTopoToolbar2 : public CXGToolbar {
    DECLARE_DYNCREATE(CTopoToolbar2)
public:
    CTopoToolbar2();
    ~CTopoToolbar2() override;

    // Every switch to mode 4: the buttons are made on the first call; the
    // switches show the frame's flags.
    void InitBar();
    // Tall screens: the bar keeps its width and grows in height.
    void ApplyScaling() override;

protected:
    afx_msg void OnBack();
    afx_msg void OnMenu();
    afx_msg void OnViewControl();
    afx_msg void OnInstrumentBar();
    afx_msg void OnUpdateEnabled(CCmdUI* pCmdUI);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    enum { Menu, Back, ViewControl, InstrumentBar, ButtonCount };
    std::array<CBtn, ButtonCount> m_buttons;
    int m_layoutPending = 1;
};
