// What road staking asks of the staking manager.
#include "app/core/KestrovaApp.h"
#include "app/gnss/G2.h"
#include "app/staking/StkManager.h"
#include "app/totalstation/T2.h"

int StkManager::EnsureInstrumentConnected()
{
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    if (!app)
        return 0;
    const UINT type = app->GetInstType();
    if (type == 4 || type == 16 || type == 32)
        return app->GetG2() && app->GetG2()->IsConnected() ? 1 : 0;
    return app->GetT2() && app->GetT2()->IsConnected() ? 1 : 0;
}
