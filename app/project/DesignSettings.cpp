/*
 * Reads two drawing and alignment settings from the running program, or from the settings groups
 * when there is none.
 */
#include "app/project/DesignSettings.h"

#include "app/core/KestrovaApp.h"
#include "compute/config.h"
#include "framework/CWinApp.h"

namespace {
CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
}  // namespace

int DesignViewRes()
{
    int n = 10;
    // A settings value of 0 reads like a missing one and leaves 10.
    if (CKestrovaApp* app = App())
        n = app->m_viewRes;
    else if (int v = config_getItemIntValue(L"DISPLAY", L"ViewRes"))
        n = v;
    // 200 becomes 96 and -5 becomes 1.
    return n < 1 ? 1 : (n > 96 ? 96 : n);
}

int DesignForceTangential()
{
    if (CKestrovaApp* app = App())
        return app->GetStkManager()->m_forceTangential ? 1 : 0;
    return config_getItemBoolValue(L"SETTINGS", L"ForceTangential") == 0 ? 0 : 1;
}
