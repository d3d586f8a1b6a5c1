// Code that is handed only a file name, not the document, still has to find
// the project it belongs to.
#pragma once

#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "framework/CWinApp.h"

// The folder of the project the running program has open; empty without one.
inline CString CurrentProjectFolder()
{
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    CString folder;
    if (doc)
        doc->GetProjectFolder(folder);
    return folder;
}
