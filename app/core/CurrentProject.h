// Code that is handed only a file name, not the application, still has to
// find the project it belongs to.
#pragma once

#include "app/core/KestrovaApp.h"
#include "framework/CWinApp.h"

// The folder of the project the running program has open; empty without one.
inline CString CurrentProjectFolder()
{
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    return app ? app->GetProjectPath() : CString();
}
