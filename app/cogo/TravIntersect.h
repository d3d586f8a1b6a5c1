// The traverse and intersection tool bar of the map: coordinate geometry
// from picked and typed points.
#pragma once

#include "ui/CXGToolbar.h"

constexpr UINT IDD_TRAV_INTERSECT = 2032;

class CTravIntersect : public CXGToolbar {
    DECLARE_DYNAMIC(CTravIntersect)
public:
    CTravIntersect();
    ~CTravIntersect() override;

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
