// Applying the job's localisation to points already stored.
#include "app/core/KestrovaApp.h"
#include "app/coordsys/LTParamDlg.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/XGDialog.h"
#include "app/project/CgPointsKV.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "compute/Pnt.h"
#include "framework/CWinApp.h"
#include "kits/CProgressWnd.h"
#include "ui/CLoadStr.h"

namespace {
constexpr UINT IDS_LOCALISED = 29175, IDS_LOCALISED_ONE = 37660;
constexpr UINT IDS_LOCALISE_NOTE = 29176;
constexpr UINT IDS_LOCALISE_TITLE = 29177;
}  // namespace

// Each name is looked up only when its turn comes and transformed from its coordinates as stored
// then, so a name listed twice is carried through the localisation twice.
int CSvPnts::LocaliseSelectedPoints(const std::vector<CString>& names)
{
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    CLTParamDlg* parameters = app ? app->GetLTParamDlg() : nullptr;
    // Leaving here, ahead of the note, keeps an empty selection from writing to the log or showing
    // a message.
    if (!parameters || !m_points || names.empty())
        return 0;
    if (CTDSRaw* raw = app->GetRawFile())
        raw->WriteNote(CString(CLoadStr(IDS_LOCALISE_NOTE)));
    CProgressWnd progress(app->m_pMainWnd, CLoadStr(IDS_LOCALISE_TITLE), FALSE, TRUE);
    progress.SetRange(0, static_cast<int>(names.size()), 1);
    int changed = 0;
    for (const CString& name : names) {
        CgPointKV* point = FindPoint(name);
        if (point) {
            // The transform works on copies: the stored point keeps its old coordinates until
            // MoveStoredPoint has logged the new ones.
            double east = point->getEasting(), north = point->getNorthing(), elevation = point->getElevation();
            parameters->TransformPoint(&east, &north, &elevation);
            // A refused move is left out of the count and the loop goes on.
            if (MoveStoredPoint(point, east, north, elevation))
                ++changed;
        }
        // Unknown names step too, so three names with one unknown still end at 3 of 3.
        progress.StepIt();
        progress.PeekAndPump(FALSE);
    }
    progress.Hide();
    CString text;
    text.Format(CLoadStr::ForCount(IDS_LOCALISED, IDS_LOCALISED_ONE, changed), changed);
    CPrompt told(CXGDialog::GetAppTitle(), 4);
    told.ShowMessage(text);
    return changed;
}
