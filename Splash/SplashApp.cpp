#include "Splash/SplashApp.h"

#include "Splash/LaunchMainProgram.h"
#include "Splash/SplashDlg.h"
#include "core/files.h"
#include "resources/resources.h"

BOOL CSplashApp::InitInstance()
{
    // The splash's own resource module lies beside the launcher.
    if (!AfxGetResourceHandle())
        if (HMODULE module = LoadLibraryEx(kv::program_folder() + L"SplashLumoTS.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE))
            AfxSetResourceHandle(module);
    {
        CSplashDlg dlg;
        m_pMainWnd = &dlg;
        // Without its picture the splash cannot show, but the program is
        // still started.
        if (dlg.DoModal() == -1) {
            CLauncherSystem machine;
            LaunchMainProgram(machine);
        }
        m_pMainWnd = nullptr;
    }
    return FALSE;
}
