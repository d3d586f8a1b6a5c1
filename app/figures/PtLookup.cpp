/*
 * Looks a point name up in the application's document and keeps the point store's error texts when
 * it rejects the name. ptlookup_find validates first and asks whether the name is in use only
 * then; a rejected name that is not empty goes on to ptlookup_keepError, which fills texts shared
 * by the whole file. ptlookup_showError and ptlookup_keptText read them without clearing, so they
 * last until the next kept error replaces them.
 */
#include "app/figures/PtLookup.h"

#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/rawdata/SvPnts.h"
#include "compute/msg_utils.h"
#include "framework/CWinApp.h"

namespace {

// Room of each text as the point tool bar has always kept it, terminator
// included.
constexpr int kTextRoom = 80;
CString g_texts[3];

CSvPnts* point_store()
{
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    return doc ? doc->GetPointStore() : nullptr;
}

}  // namespace

void ptlookup_keepError(CSvPnts* store)
{
    if (!store)
        return;
    CString message, detail, third;
    if (!store->GetErrorText(message, detail, third))
        return;
    g_texts[0] = message.Left(kTextRoom - 1);
    g_texts[1] = detail.Left(kTextRoom - 1);
    g_texts[2] = third.Left(kTextRoom - 1);
}

int ptlookup_find(const wchar_t* name, CgPoint** point)
{
    CSvPnts* store = point_store();
    if (store && name && store->ValidatePointName(name)) {
        auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
        long found = 0;
        const int free = app ? app->crds_IsPntInUse(name, &found) : 1;
        if (point)
            *point = free ? nullptr : reinterpret_cast<CgPoint*>(found);
        return free;
    }
    if (point)
        *point = nullptr;
    // A null or empty name also gives 0 and a null point, but leaves the kept texts untouched.
    if (name && *name)
        ptlookup_keepError(store);
    return 0;
}

int ptlookup_showError(int value)
{
    if (g_texts[0].IsEmpty() && g_texts[1].IsEmpty() && g_texts[2].IsEmpty())
        return value;
    return err_box(g_texts[0], g_texts[1], g_texts[2]);
}

CString ptlookup_keptText(int which) { return which >= 0 && which < 3 ? g_texts[which] : CString(); }
