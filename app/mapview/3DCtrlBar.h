// The 3D control bar: standard views, orbit and the map grid.
#pragma once

#include "ui/CXGToolbar.h"

constexpr UINT IDD_3D_CTRL_BAR = 2109;

class C3DCtrlBar : public CXGToolbar {
    DECLARE_DYNAMIC(C3DCtrlBar)
public:
    C3DCtrlBar();
    ~C3DCtrlBar() override;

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
