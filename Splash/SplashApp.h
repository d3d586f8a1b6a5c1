// The launcher's application object: runs the splash, which starts the main
// program, and ends without a message loop.
#pragma once

#include "framework/CWinApp.h"

class CSplashApp : public CWinApp {
public:
    BOOL InitInstance() override;
};
