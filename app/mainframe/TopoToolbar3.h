// The third topographic bar: six image buttons (menu, drawing, staking
// menu, inverse, offsets, point patterns). Made and set up with the other
// bars; no mode of the main window shows it.
#pragma once

#include <array>

#include "ui/CBtn.h"
#include "ui/CXGToolbar.h"

constexpr UINT IDD_TOPO_TOOLBAR3 = 2901;
constexpr int IDC_TOPO3_MENU = 49;
constexpr int IDC_TOPO3_DRAW = 50;
constexpr int IDC_TOPO3_STAKING = 1995;
constexpr int IDC_TOPO3_INVERSE = 2683;
constexpr int IDC_TOPO3_OFFSET = 2684;
constexpr int IDC_TOPO3_PATTERN = 2685;

class CTopoToolbar3 : public CXGToolbar {
    DECLARE_DYNCREATE(CTopoToolbar3)
public:
    CTopoToolbar3();
    ~CTopoToolbar3() override;

    // The buttons are made on the first call of the run.
    void InitBar();
    void ApplyScaling() override;

protected:
    afx_msg void OnMenu();
    // Drawing; a project without points first asks for one to start from.
    afx_msg void OnDraw();
    afx_msg void OnStaking();
    afx_msg void OnInverse();
    afx_msg void OnOffset();
    afx_msg void OnPattern();
    afx_msg void OnUpdateEnabled(CCmdUI* pCmdUI);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    static constexpr int kButtonCount = 6;
    std::array<CBtn, kButtonCount> m_buttons;
};
