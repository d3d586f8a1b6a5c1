// An application object for tests: constructing one installs it as the
// current application with the job settings a test chooses; it uninstalls
// itself when destroyed.
#pragma once

#include <functional>

#include <gtest/gtest.h>

#include "ui/CKVBaseApp.h"

class TestApp : public CKVBaseApp {
public:
    double scale = 1.0;         // Util_GetScale(0)
    double secondScale = 1.0;   // Util_GetScale(1)
    int units = -1;             // Util_GetOldUnits: 0 ft, 1 US ft, 2 m, -1 none
    int english = 1;
    CSvPnts_KVBase* points = nullptr;
    TscStat* state = nullptr;
    std::function<CgPoint*(const wchar_t*)> resolvePoint;
    std::function<FeatureControl*(const CString&)> findFeature;

    double Util_GetScale(int kind) override { return kind == 1 ? secondScale : scale; }
    int Util_GetOldUnits(int) override { return units; }
    CSvPnts_KVBase* GetPointsBase() override { return points; }
    TscStat* GetState() override { return state; }
    int IsLanguageEnglish() override { return english; }
    CgPoint* LxDoc_ResolvePntRefBase(const wchar_t* name) override {
        return resolvePoint ? resolvePoint(name) : nullptr;
    }
    FeatureControl* EdFcfDoc_FindFeatNotDefault(const CString& code) override {
        return findFeature ? findFeature(code) : nullptr;
    }
};

// A test with an application installed for its whole run; set its fields in
// the test body or in SetUp.
class WithTestApp : public ::testing::Test {
protected:
    TestApp app;
};
