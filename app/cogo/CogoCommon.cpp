/*
 * Gives the COGO tools access to the running application's services, and holds a step search that
 * works through callbacks alone. The helpers that need the application fetch it afresh on each
 * call and go on from it to the service they want. When either is absent they do nothing or return
 * a neutral result: null, 0, an empty string or the unscaled number. No pointer is kept between
 * calls.
 */
#include "app/cogo/CogoCommon.h"

#include <algorithm>

#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/setup/SetupManager.h"
#include "compute/crds.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/XGDialog.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "draw/GdiObjects.h"
#include "framework/CWnd.h"
#include "model/CgPoint.h"
#include "ui/CHiDpi.h"
#include "ui/CKVBaseApp.h"
#include "ui/CLoadStr.h"

namespace kv::cogo {

// The cast gives null both when there is no application object and when it is of another class, so
// callers test the result.
CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

CSurveyUtility* Utility()
{
    CKestrovaApp* app = App();
    return app ? app->GetSurveyUtility() : nullptr;
}

CTDSRaw* Raw()
{
    CKestrovaApp* app = App();
    return app ? app->GetRawFile() : nullptr;
}

NDCModel* Model() { return NDCModel::Get(); }

CgPoint* FindPoint(const CString& name)
{
    return name.IsEmpty() ? nullptr : CSvPnts::FindDocPoint(name);
}

int ReadPointById(const CString& name, Pnt* pnt, int message)
{
    if (!pnt)
        return 0;
    // A match leaves pnt as it is without a new look-up, so later changes to the stored point are
    // not picked up. The empty-name test stops a blank pnt from matching a blank name.
    if (!name.IsEmpty() && pnt->GetIdTxt() == name)
        return 1;
    if (CgPoint* found = CSvPnts::FindDocPoint(name)) {
        found->getPnt(pnt);
        return 1;
    }
    // Not in the job: the utility's own look-up tells the surveyor.
    CSurveyUtility* u = Utility();
    return u ? u->ReadPointById(name, pnt, message) : 0;
}

int StoreNextPoint(Pnt* pnt)
{
    CKestrovaApp* app = App();
    CSetupManager* setup = app ? app->GetSetupManager() : nullptr;
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    CSvPnts* store = doc ? doc->GetPointStore() : nullptr;
    if (!pnt || !setup || !store)
        return 0;
    CString id = setup->GetNextPointId();
    if (id.IsEmpty()) {
        setup->SetNextPointId(CString());
        id = setup->GetNextPointId();
    }
    // pnt is changed before the store, so after a failed one it still carries this identifier and
    // a zero key.
    pnt->SetIdTxt(id);
    pnt->key = 0;
    const int stored = store->StorePoint(pnt, 0, 1, crds_roleEntered(), crds_dtmNull(), 0, 1, 0, 0, 1) ? 1 : 0;
    // Runs only on success, so a failed store does not use up the identifier.
    if (stored)
        setup->SetNextPointId(id);
    return stored;
}

WaitCursor::WaitCursor()
{
    if (CKestrovaApp* app = App())
        app->DoWaitCursor(1);
}

WaitCursor::~WaitCursor()
{
    if (CKestrovaApp* app = App())
        app->DoWaitCursor(-1);
}

int ScaleX(int v)
{
    CKVBaseApp* app = KVGetApp();
    CHiDpi* dpi = app ? app->GetHiDpi() : nullptr;
    return dpi ? dpi->ScaleX(v) : v;
}

int ScaleY(int v)
{
    CKVBaseApp* app = KVGetApp();
    CHiDpi* dpi = app ? app->GetHiDpi() : nullptr;
    return dpi ? dpi->ScaleY(v) : v;
}

bool IsLandscape()
{
    CKVBaseApp* app = KVGetApp();
    return app && app->IsLandscape() == 1;
}

void ScaleToolbar(CWnd* bar, CFont& font)
{
    CKVBaseApp* app = KVGetApp();
    CHiDpi* dpi = app ? app->GetHiDpi() : nullptr;
    if (!bar || !bar->m_hWnd || !app || app->IsHD() != 1 || !dpi)
        return;
    CRect r;
    bar->GetWindowRect(&r);
    // The height is read from the window as it stands, so a second call on the same bar scales it
    // again; the font is created only once.
    bar->SetWindowPos(nullptr, 0, 0, r.Width(), dpi->ScaleY2(static_cast<int>(r.Height())), SWP_NOMOVE | SWP_NOZORDER);
    if (!font.GetSafeHandle())
        font.CreatePointFont(dpi->ScaleY2(80), L"Tahoma");
}

int Bitmap(int normal, int legacy)
{
    CKVBaseApp* app = KVGetApp();
    return app && app->IsHD_UseLegacyBitmap() ? legacy : normal;
}

void Hud(const CString& text)
{
    CKestrovaApp* app = App();
    if (NDCView* view = app ? app->GetNDCView() : nullptr)
        view->SetHudMessage(text, 0);
}

void UpdateMap()
{
    CKestrovaApp* app = App();
    if (NDCView* view = app ? app->GetNDCView() : nullptr)
        view->UpdateDisplay(0);
}

CString Distance(double value)
{
    CString out;
    if (CSurveyUtility* u = Utility())
        u->FormatDistance(out, value, CSurveyUtility::DistanceOptions{});
    return out;
}

CString Direction(double azimuth)
{
    CString out;
    if (CSurveyUtility* u = Utility())
        u->FormatAngle(out, azimuth, 1, 0, 0, -1);
    return out;
}

CString Angle(double degrees)
{
    CString out;
    if (CSurveyUtility* u = Utility())
        u->FormatAngle(out, degrees, 0, 0, 0, -1);
    return out;
}

CString LoadText(UINT id) { return CString(CLoadStr(id)); }

void Notice(const CString& text)
{
    CPrompt prompt(CXGDialog::GetAppTitle(), 4);
    prompt.ShowNotice(text);
}

void AppendHistory(const CString& text)
{
    if (CKestrovaApp* app = App())
        app->AppendCogoHistory(text);
}

StepResult StepSearch(const std::function<double(double)>& trial, const std::function<bool(double, double)>& worse,
                      const std::function<int(double&)>& advanced, int maxTrials)
{
    static constexpr double kSteps[] = {100.0, 10.0, 1.0, 0.1, 0.01, 0.001, 0.0001};
    constexpr int kRefinements = 6;
    StepResult r;
    double s = 0.0;
    int refinement = 0;
    bool first = true;
    double best = 0.0;
    for (int n = 0; n < maxTrials; ++n) {
        const double step = kSteps[refinement];
        const double v = trial(s);
        if (!first && worse(v, best)) {
            // Six refinements take the step from 100 to 0.0001, the last entry of kSteps. The test
            // also keeps the index inside the table.
            if (refinement >= kRefinements) {
                r.settled = 1;
                return r;
            }
            // Unless advanced moved it, s is one step past the best station, so two steps back
            // lets the finer pass cover both sides. With the best at 300 and a worse trial at 400,
            // s becomes 200 and goes on by 10. The floor matters when the trial at 100 is already
            // worse.
            s = std::max(0.0, s - 2.0 * step);
            ++refinement;
            // The restart station may be worse than the old best, so its trial is accepted without
            // comparison and overwrites r.
            first = true;
            continue;
        }
        first = false;
        best = v;
        r.value = v;
        r.at = s;
        s += step;
        // r.at was recorded before the step, so stopping here returns the last accepted trial,
        // unsettled.
        if (!advanced(s))
            return r;
    }
    return r;
}

}  // namespace kv::cogo
