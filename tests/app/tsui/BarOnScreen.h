// The instrument bar as it stands beside the map in the field layout: only
// a shown bar has its commands updated.
#pragma once

#include "app/mainframe/MainFrame.h"
#include "app/tsui/T2DialogBar.h"
#include "framework/CWnd.h"
#include "framework/TestDriver.h"

namespace kvtest {

inline void ShowInstrumentBar(CMainFrame* frame, kv::ui::test::Session& session)
{
    frame->SetUIMode(3);
    session.idle();
    CT2DialogBar* bar = frame->GetT2DialogBar();
    if (!(bar->GetStyle() & WS_VISIBLE))
        bar->SetWindowPos(nullptr, 0, 0, 110, 400, SWP_NOZORDER | SWP_SHOWWINDOW);
    session.idle();
}

}  // namespace kvtest
