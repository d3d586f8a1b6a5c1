// The map's selection operators: the tap (aperture) pick and the dragged
// window selection. What they pick goes to the project view and the main
// window by its kind.
#pragma once

#include <vector>

#include "app/mapview/NDCOperator.h"

// A tap picks the job object under it within the aperture.
class NDCOpSelectAperture : public HBaseOperator {
public:
    // mode: the pick mode, 0 to 5 (0 nothing of the model, 1 the default
    // pick, 2 points, 3 lines, 4 points and lines, 5 the raw graphics key to
    // the main window). Sets the model's selectability for the mode and
    // empties the view's selection set.
    NDCOpSelectAperture(NDCView* view, int mode, int doRepeat = 0, int doCapture = 1);
    ~NDCOpSelectAperture() override = default;
    int OnLButtonDown(HEventInfo& event) override;
    int OnLButtonUp(HEventInfo& event) override;
    HBaseOperator* Clone() override;
    const char* GetName() override { return "Select By Aperture"; }
    int GetMode() const { return m_mode; }
    // Uses the tapped place as a position: the point's own coordinates when
    // object is a point, else the place under the pixel (project
    // coordinates, the model's origin added). False when position picks are
    // not in use or the pixel cannot be converted.
    bool PickPosition(CPoint pixel, void* object);
    // The project position of the last PickPosition (easting, northing,
    // elevation); valid while HasPickedPosition.
    bool HasPickedPosition() const { return m_havePosition; }
    const double* GetPickedPosition() const { return m_position; }
    // Pixels around the tap that count as a hit (at 100 % display scale).
    static constexpr int kAperture = 15;
    // The model selectability a pick mode sets (markersSelectable,
    // linesSelectable: the view's flags, read by mode 1).
    static const char* SelectabilityFor(int mode, int markersSelectable, int linesSelectable, char* buffer,
                                        std::size_t size);

private:
    int m_mode;
    bool m_havePosition = false;
    double m_position[3] = {0, 0, 0};
};

// A dragged window selects the job objects wholly inside it; a tap selects
// at its point. Shift adds to the selection set without handing anything on;
// control keeps the previous selection.
class NDCOpSelectArea : public HBaseOperator {
public:
    // mode: the pick mode, 6 points, 7 lines, 8 both.
    NDCOpSelectArea(NDCView* view, int mode, int doRepeat = 0, int doCapture = 1);
    ~NDCOpSelectArea() override = default;
    int OnLButtonDown(HEventInfo& event) override;
    int OnLButtonDownAndMove(HEventInfo& event) override;
    int OnLButtonUp(HEventInfo& event) override;
    HBaseOperator* Clone() override;
    const char* GetName() override { return "Select By Window"; }
    int GetMode() const { return m_mode; }
    // The job objects the last window handed on, in the order found.
    const std::vector<void*>& GetSelection() const { return m_selection; }

private:
    int m_mode;
    std::vector<void*> m_selection;
};
