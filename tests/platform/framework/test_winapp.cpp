#include <gtest/gtest.h>

#include "framework/CWinApp.h"

TEST(WinApp, ConstructionInstallsAndDestructionClears) {
    EXPECT_EQ(AfxGetApp(), nullptr);
    {
        CWinApp app;
        EXPECT_EQ(AfxGetApp(), &app);
    }
    EXPECT_EQ(AfxGetApp(), nullptr);
}

TEST(WinApp, DestroyingAnOlderObjectKeepsTheNewerCurrent) {
    auto* first = new CWinApp;
    CWinApp second;
    EXPECT_EQ(AfxGetApp(), &second);
    delete first;
    EXPECT_EQ(AfxGetApp(), &second);
}
