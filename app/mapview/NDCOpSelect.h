// The map's selection operators: the tap (aperture) pick and the dragged
// window selection. Both report to the project view.
#pragma once

#include <vector>

#include "app/mapview/NDCOperator.h"

// A tap picks the job object nearest to it within the aperture.
class NDCOpSelectAperture : public HBaseOperator {
public:
    // mode: the pick mode, 0 to 5.
    NDCOpSelectAperture(NDCView* view, int mode, int doRepeat = 0, int doCapture = 1);
    int OnLButtonDown(HEventInfo& event) override;
    int OnLButtonUp(HEventInfo& event) override;
    int GetMode() const { return m_mode; }
    // Pixels around the tap that count as a hit (at 100 % display scale).
    static constexpr int kAperture = 15;

private:
    int m_mode;
};

// A dragged window selects the job objects wholly inside it.
class NDCOpSelectArea : public HBaseOperator {
public:
    // mode: the pick mode, 6 to 8.
    NDCOpSelectArea(NDCView* view, int mode, int doRepeat = 0, int doCapture = 1);
    int OnLButtonDown(HEventInfo& event) override;
    int OnMouseMove(HEventInfo& event) override;
    int OnLButtonUp(HEventInfo& event) override;
    int GetMode() const { return m_mode; }
    // What the last window selected.
    const std::vector<void*>& GetSelection() const { return m_selection; }

private:
    int m_mode;
    std::vector<void*> m_selection;
};
