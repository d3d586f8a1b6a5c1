// The third topographic tool bar: the companion of the second.
#pragma once

#include "ui/CXGToolbar.h"

constexpr UINT IDD_TOPO_TOOLBAR3 = 2901;

class CTopoToolbar3 : public CXGToolbar {
    DECLARE_DYNAMIC(CTopoToolbar3)
public:
    CTopoToolbar3();
    ~CTopoToolbar3() override;

    // The post-creation setup the main frame runs once.
    void InitBar();
};
