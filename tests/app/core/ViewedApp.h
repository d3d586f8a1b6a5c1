// The application started in its own folder, then given its main window and
// project view again (the start-up left with Cancel closes them), as a
// running program has them: the map view on a fresh graphics model.
#pragma once

#include "StartedApp.h"
#include "app/core/KestrovaView.h"
#include "app/mainframe/MainFrame.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"
#include "nvgraphics/GraphicsDatabase.h"

namespace kvtest {

struct ViewedApp {
    explicit ViewedApp(ProgramFolder& f, int width = 480, int height = 640) : run(f, width, height)
    {
        // The start-up's quit request is not for what the tests run.
        MSG m;
        while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
        // The first map view belonged to the window the start-up closed.
        delete run.app->GetNDCView();
        run.app->SetNDCView(nullptr);
        nvgraphics::GraphicsDatabase::Default().Reset();
        run.app->OnFileNew();
        run.session.pump();
        frame = dynamic_cast<CMainFrame*>(run.app->m_pMainWnd);
        view = frame ? dynamic_cast<CKestrovaView*>(frame->GetActiveView()) : nullptr;
        map = run.app->GetNDCView();
        // The drawing model lives for the run; its origin came from whatever
        // an earlier test drew, and goes with the database it was reset with.
        if (NDCModel* model = NDCModel::Get())
            model->Reset();
    }
    StartedApp run;
    CMainFrame* frame = nullptr;
    CKestrovaView* view = nullptr;
    NDCView* map = nullptr;
};

}  // namespace kvtest
