// Prism targets: one target (name, make, kind, height, EDM mode, prism
// constant) and the library of them with the current foresight and backsight
// choice.
#pragma once

#include <vector>

#include "core/CString.h"

class CProfileT2;

class CTarget {
public:
    static constexpr int kPrism = 0;
    static constexpr int kReflectorless = 1;
    static constexpr int kTape = 2;

    CString m_name;
    int m_manufacturer = 0;    // 0..4
    int m_type = kPrism;       // 0 prism, 1 reflectorless, 2 tape
    double m_height = 0.0;     // metres
    int m_edmMode = -1;        // EDM mode index, -1 none
    int m_icon = 4;            // 0..9
    int m_define = 9;
    double m_prismConstant = 0.0;  // millimetres
};

class CTargetCollection {
public:
    static constexpr int kBacksight = 0;
    static constexpr int kForesight = 1;

    // Appends a copy; 0 (nothing added) when a target of that name and
    // manufacturer is listed already or none is given.
    int Add(const CTarget* target);
    int GetCount() const { return static_cast<int>(m_targets.size()); }
    const CTarget* GetAt(int index) const;
    // The current target of side (1 foresight, 0 backsight), or null.
    const CTarget* GetCurrentTarget(int side) const;
    CTarget* GetCurrentTarget(int side);
    // Its kind; 1 without a current target.
    int GetCurrentTargetType(int side) const;
    // The current indexes from the profile.
    void LoadCurrentIndexes(const CProfileT2& profile);
    int GetCurrentIndex(int side) const { return side == kForesight ? m_foresight : m_backsight; }
    // The link the connected instrument is reached by (the driver's onboard
    // link type): which make's targets apply.
    void SetLinkType(int type) { m_linkType = type; }
    int GetLinkType() const { return m_linkType; }

private:
    std::vector<CTarget> m_targets;
    int m_foresight = 0;
    int m_backsight = 0;
    int m_linkType = 0;
};
