// The stake bar: guides the rod to a point, a station and offset, an
// alignment, a design value or the active surface, beside the instrument bar.
#pragma once

#include "compute/Pnt.h"
#include "ui/CXGToolbar.h"

class Alignment;
class Object;

constexpr UINT IDD_STAKE_BAR = 2076;

class CStakeBar : public CXGToolbar {
    DECLARE_DYNAMIC(CStakeBar)
public:
    // What the bar stakes.
    enum { StakeNone = 0, StakingPoint, StakingStation, StakingAlignment, StakingObject, StakingSurface };

    CStakeBar();
    ~CStakeBar() override;
    // The design point while a point is staked.
    const Pnt* GetFieldPoint() const override { return m_kind == StakingPoint ? &m_design : nullptr; }

    // Each resets the bar for its kind of staking (buttons built on the
    // first one of the run).
    void StakePoint(const Pnt& point);
    // station, offset: job units along and across alignment; point: the
    // design point there; flag 1: a line.
    void StakeStation(Alignment* alignment, const Pnt* point, int flag, double station, double offset);
    // value: the design station to start at (job units); line: 1 staking
    // the line itself; designStation: 1 when value is a design station.
    void StakeAlignment(Alignment* alignment, double value, int line, int designStation);
    // data: the design value (an elevation, job units) for object.
    void StakeObject(double data, Object* object);
    // Stakes against the application's active surface.
    void StakeSurface();
    // Redraws the staking target, with the guidance when guidance is 1.
    void RefreshTarget(int guidance);

    int GetStakeKind() const { return m_kind; }
    const Pnt& GetDesignPoint() const { return m_design; }

protected:
    // The close button (and Escape) ends the staking through the main frame.
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()

private:
    void Begin(int kind);

    int m_kind = StakeNone;
    Pnt m_design;
    Alignment* m_alignment = nullptr;
    Object* m_object = nullptr;
    double m_station = 0.0, m_offset = 0.0, m_data = 0.0;
};
