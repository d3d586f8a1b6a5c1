// The started application in a program folder of its own, for the dialog kit's
// tests: its resource library, scaling and main window are the program's.
#pragma once

#include <gtest/gtest.h>

#include "../core/StartedApp.h"
#include "ui/CHiDpi.h"

namespace kvtest {

struct DialogKitTest : ::testing::Test {
    DialogKitTest() : run(folder)
    {
        // The start-up's quit request (the user left the project manager)
        // is not for the dialogs run here.
        MSG m;
        while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    int sx(int n) const { return run.app->GetHiDpi()->ScaleX(n); }
    int sy(int n) const { return run.app->GetHiDpi()->ScaleY(n); }

    ProgramFolder folder;
    StartedApp run;
};

}  // namespace kvtest
