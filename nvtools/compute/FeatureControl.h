// One entry of the job's feature-code table: a code with its texts and the
// display and linework settings of points and lines of that code.
#pragma once

#include <cstdint>

#include "core/CString.h"

// Symbol settings block.
struct FeatureControlBlockA {
    CString text;
    float scale = 1.0f;
    std::int16_t value1 = 0;
    std::int16_t value2 = 0;
    std::int32_t value3 = 0;
    std::int32_t value4 = 0;

    void Reset() { *this = FeatureControlBlockA(); }
};

// Marker block: how points of the code are marked.
struct FeatureControlBlockB {
    CString text;
    float markerSize = 0.5f;          // also the code's line weight
    std::int16_t markerColour = 0;    // palette index
    std::int16_t markerSymbol = 0;    // symbol index
    CString text2;
    CString text3;

    void Reset() { *this = FeatureControlBlockB(); }
};

// Linework block: whether and how points of the code are joined.
struct FeatureControlBlockC {
    wchar_t lineFlag = 0;             // 'y'/'Y' joined, 'n'/'N' not
    CString layer;
    std::int16_t lineColour = 0;      // palette index
    std::int16_t value = 0;
    CString text;
    std::int16_t spline = 0;          // 1: drawn as a smooth curve

    void Reset() { *this = FeatureControlBlockC(); }
};

// Further display settings block.
struct FeatureControlBlockD {
    CString text;
    float scale = 1.0f;
    std::int16_t value1 = 0;
    std::int16_t value2 = 0;
    CString text2;
    CString text3;
    std::int32_t value3 = 0;
    std::int32_t value4 = 0;
    std::int32_t value5 = 0;

    void Reset() { *this = FeatureControlBlockD(); }
};

class FeatureControl {
public:
    FeatureControl() { InitFeatureControl(); }
    FeatureControl(const FeatureControl&) = default;
    FeatureControl& operator=(const FeatureControl&) = default;
    ~FeatureControl() = default;

    // Back to the defaults: texts empty, slots 0, flags 1, 1, 0, blocks reset.
    void InitFeatureControl();

    CString numberText;   // running number of the entry in the code file
    CString code;
    CString description;
    FeatureControlBlockA a;
    FeatureControlBlockB b;
    FeatureControlBlockC c;
    FeatureControlBlockD d;
    CString extraText;
    // Values the program attaches to the entry, copied as they are.
    long slot1 = 0;
    long slot2 = 0;       // the default entry: key of its graphics style
    long slot3 = 0;
    int slot4 = 0;        // surface-exclusion flag from the code file
    int slot5 = 0;
    int flag1 = 1;
    int flag2 = 1;
    int flag3 = 0;        // zone number from the code file
};
