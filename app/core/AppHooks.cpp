// The tools library's hooks that reach into the open project, the
// instruments and the tool dialogs, and the application's accessors and
// services built on them.
#include <new>
#include <string>

#include "app/cogo/AreaCalcDlg.h"
#include "app/cogo/CalculatorDlg.h"
#include "app/cogo/FindDlg.h"
#include "app/cogo/TriangleDlg.h"
#include "app/coordsys/PageRotTrans.h"
#include "app/core/KestrovaApp.h"
#include "app/core/ProjectFolderCheck.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/PageProjJob.h"
#include "app/core/PageSettingsMisc.h"
#include "app/core/ResourceImages.h"
#include "app/core/SurveyUtility.h"
#include "app/figures/Figures.h"
#include "app/mainframe/KeyPadDlg.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/SettingsDlg.h"
#include "app/mainframe/TopoToolbar1.h"
#include "app/mapview/BackGndMgrDlg.h"
#include "app/mapview/NDCView.h"
#include "app/mapview/SuspendRedraw.h"
#include "app/points/DlgAutomapList.h"
#include "app/points/DlgEditPnts.h"
#include "app/points/EdFcfDoc.h"
#include "app/project/CgPointKV.h"
#include "app/project/LXDocKV.h"
#include "app/project/SurfacesKV.h"
#include "app/rawdata/RawToolbar.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "app/roads/SurfaceMgrDlg.h"
#include "app/roads/SurfaceVolumeDlg.h"
#include "app/setup/SetupManager.h"
#include "app/staking/StakeHgtDlg.h"
#include "app/staking/StakeListDlg.h"
#include "app/totalstation/GPSSerial.h"
#include "app/totalstation/T2.h"
#include "core/codepage.h"
#include "framework/winuser.h"
#include "kits/CGridCtrl.h"
#include "nvdatabase/nvdatabase.h"
#include "nvsurface/nvsurface.h"
#include "ui/CEditEx.h"
#include "ui/ResourceImage.h"

namespace {

constexpr int kInstTypeTotalStation = 2;
constexpr UINT kTemplateRotTransLandscape = 2142;
constexpr UINT kTemplateRotTransPortrait = 155;
constexpr UINT kTemplateFindLandscape = 2781;
constexpr UINT kTemplateFindPortrait = 2785;
// Lower end of the command range SetLineCommand accepts. The test runs from this value to
// kLineCommandArc with both ends included, so 2333 counts as a line command too.
constexpr int kLineCommandLine = 2332;
constexpr int kLineCommandArc = 2334;
constexpr int kUiModeLineCommands = 6;
// Control id of the description entry field. KeyPad matches it together with the parent window,
// since an id says nothing outside its own parent.
constexpr int kDescriptionField = 1282;
constexpr LONG kReadOnlyStyle = 0x0800;
constexpr int kShowNormal = 5;
constexpr int kClassNameMax = 200;
constexpr int kStorePointFlags = 4;
constexpr int kTraceUser = 3;

// Empty for a null pointer or an object without a window, so the caller's comparisons simply match
// no class. The buffer is zeroed and one character longer than the limit passed on, so the text
// stays terminated even when GetClassName fails or fills it.
CString class_name(CWnd* wnd)
{
    if (!wnd || !wnd->m_hWnd)
        return CString();
    wchar_t name[kClassNameMax + 1] = {};
    ::GetClassName(wnd->m_hWnd, name, kClassNameMax);
    return CString(name);
}

// Hands the keypad's text to the entry field the way typing would: the
// field's change notices are held while the text goes in, and Enter, posted
// after, makes its owner take the value.
void give_text(CWnd* field, const CString& text, bool postEnter)
{
    // Null for a field that is not a CEditEx. Such a field still gets the text and the Enter, only
    // without holding notices.
    auto* edit = dynamic_cast<CEditEx*>(field);
    if (edit)
        edit->SetOnChange(0);
    field->SetFocus();
    field->SetWindowText(text);
    if (!postEnter)
        return;
    // Posted, not sent: the key waits in the message queue until this function has returned. The
    // notices are therefore switched on again below before the owner handles the Enter.
    field->PostMessage(WM_KEYDOWN, VK_RETURN, 0);
    if (edit)
        edit->SetOnChange(1);
}

}  // namespace

// --- Hooks ---------------------------------------------------------------

BOOL CKestrovaApp::OnIdle(LONG count)
{
    // Idle calls are numbered from 0 each time the message queue runs empty, so these two checks
    // run once per idle spell and not on every further call. The base class's answer is passed on
    // because it decides whether more idle calls follow.
    if (count == 0) {
        CheckProjectFolder(*this);
        SurfaceKV::RefreshStale();
    }
    return CKVBaseApp::OnIdle(count);
}

CSvPnts_KVBase* CKestrovaApp::GetPointsBase()
{
    CKestrovaDoc* doc = GetDocument();
    return doc ? doc->GetPointStore() : nullptr;
}

// Made on first use and then shared by all callers until DeleteToolDialogs closes it. Null when
// memory is short; the pointer then stays null and the next call tries again.
Code4* CKestrovaApp::GetCodebase()
{
    if (!m_pCodebase)
        m_pCodebase = new (std::nothrow) Code4();
    return m_pCodebase;
}

FeatureControl* CKestrovaApp::EdFcfDoc_FindFeatNotDefault(const CString& code)
{
    CEdFcfDoc* codes = GetFeatureCodeDoc();
    return codes ? codes->FindCode(code) : nullptr;
}

// Returns 0 when the open project has a point of this name and 1 when it has none, which also
// covers a null name and no open project. With 1, out is left untouched, so callers must test the
// result before they use it.
int CKestrovaApp::crds_IsPntInUse(const wchar_t* name, long* out)
{
    // Stops the build on a platform where long is narrower than a pointer, such as 64-bit Windows,
    // instead of letting the cast below cut the address short.
    static_assert(sizeof(long) >= sizeof(CgPoint*), "the point travels in a long");
    CKestrovaDoc* doc = GetDocument();
    CSvPnts* store = doc ? doc->GetPointStore() : nullptr;
    CgPoint* point = store && name ? store->FindPoint(CString(name)) : nullptr;
    if (!point)
        return 1;
    // The caller gets the address of the store's own point, not a copy, and must cast it back to
    // CgPoint*. The conversion is made from a CgPoint*, so a cast to a derived class would skip
    // the pointer adjustment.
    if (out)
        *out = reinterpret_cast<long>(point);
    return 0;
}

// The argument serves both ways: its id text names the point to look up, and the stored point then
// overwrites it. Success is 1 here, the reverse of crds_IsPntInUse; on 0 the argument has not been
// filled.
int CKestrovaApp::crds_readPnt(Pnt* pnt)
{
    if (!pnt)
        return 0;
    CKestrovaDoc* doc = GetDocument();
    CSvPnts* store = doc ? doc->GetPointStore() : nullptr;
    CgPointKV* point = store ? store->FindPoint(pnt->GetIdTxt()) : nullptr;
    if (!point)
        return 0;
    point->getPnt(pnt);
    return 1;
}

// Looks in the document behind TheLXDoc, not in the project's point store that crds_IsPntInUse and
// crds_readPnt search.
CgPoint* CKestrovaApp::LxDoc_ResolvePntRefBase(const wchar_t* name)
{
    return name ? TheLXDoc().FindPoint(CString(name)) : nullptr;
}

// Answers 1 even when bar is null or no CXGDialog and nothing was opened, so the result does not
// tell whether a dialog is showing.
int CKestrovaApp::CEditEx_OpenDialogBar(CWnd* bar)
{
    if (auto* dialog = dynamic_cast<CXGDialog*>(bar))
        dialog->ShowModeless(1);
    return 1;
}

int CKestrovaApp::CEditEx_HideDialogBar(CWnd* bar)
{
    if (auto* dialog = dynamic_cast<CXGDialog*>(bar))
        dialog->HideModeless();
    return 1;
}

// The name is output only: the dialog starts from a freshly initialised point, and name is written
// only when the edit ends with 1.
int CKestrovaApp::CEditEx_PopupEditPntsDlg(CString* name)
{
    Pnt pnt;
    pnt.InitPnt();
    CDlgEditPnts dlg(nullptr);
    if (dlg.EditPoint(&pnt, kStorePointFlags, nullptr, nullptr, CString()) != 1)
        return 0;
    if (name)
        *name = dlg.GetPoint().GetIdTxt();
    return 1;
}

HBITMAP CKestrovaApp::LoadBitmapNV(UINT id)
{
    HBITMAP bitmap = nullptr;
    // The callback can only answer whether the data was usable, so the handle itself leaves
    // through the captured variable. It stays null when no data is offered or none can be decoded.
    kv::nvui::LoadResourceImage(kv::res::Kind::Bitmap, static_cast<int>(id), [&bitmap](const BYTE* data, size_t size) {
        bitmap = kv::app::DecodeBitmap(data, size);
        return bitmap != nullptr;
    });
    return bitmap;
}

HICON CKestrovaApp::LoadIconNV(UINT id)
{
    HICON icon = nullptr;
    kv::nvui::LoadResourceImage(kv::res::Kind::Icon, static_cast<int>(id), [&icon](const BYTE* data, size_t size) {
        icon = kv::app::DecodeIcon(data, size);
        return icon != nullptr;
    });
    return icon;
}

TscStat* CKestrovaApp::GetState() { return m_pSetupManager ? m_pSetupManager->GetStatus() : nullptr; }

// Gives 0 only when all four conditions hold. A rangefinder that is selected but not connected
// still gives 1.
int CKestrovaApp::CEditEx_IsValidRanvex()
{
    // A rangefinder that is itself the connected instrument is measured
    // with, not read from entry fields.
    if (m_instType == kInstTypeTotalStation && m_pT2 && m_pT2->IsRangefinder() && m_pT2->IsConnected())
        return 0;
    return 1;
}

int CKestrovaApp::CEditEx_GetRanvexDist(CString* out)
{
    if (!out || !m_pT2 || !m_pSurveyUtility)
        return 0;
    m_pSurveyUtility->FormatDistance(*out, m_pT2->GetRanvexReading().distance,
                                     CSurveyUtility::DistanceOptions{0, 0, 0, -1});
    return 1;
}

void CKestrovaApp::CEditEx_SetRanvexPost(CWnd* wnd)
{
    if (m_pT2)
        m_pT2->SetRanvexPost(wnd);
}

// Needs only the instrument object, not the survey utility that the distance needs. The dots are
// always added, so an empty reading text comes out as "...".
int CKestrovaApp::CEditEx_GetRanvexDeviceStr(CString* out)
{
    if (!out || !m_pT2)
        return 0;
    *out = m_pT2->GetRanvexReading().text + L"...";
    return 1;
}

void CKestrovaApp::PrintTrace(CString text)
{
    if (!m_pT2 || !m_pT2->IsConnected())
        return;
    // Kept in a local so the bytes outlive the call that takes their address. The length is taken
    // from the converted text, since a character may need more than one byte.
    const std::string bytes = text.ToAnsi();
    m_pT2->GetPort()->WriteTrace(bytes.c_str(), static_cast<int>(bytes.size()), kTraceUser);
}

// One dialog is kept for the whole run. With an empty text SetInput is skipped and the dialog
// keeps the input it has. The result is read whichever way the dialog was closed.
CString CKestrovaApp::Calculator(CString text, int wantResult)
{
    if (!m_pCalculatorDlg)
        m_pCalculatorDlg = new (std::nothrow) CCalculatorDlg(nullptr);
    if (!m_pCalculatorDlg)
        return CString();
    if (!text.IsEmpty())
        m_pCalculatorDlg->SetInput(text);
    m_pCalculatorDlg->m_nMode = wantResult;
    m_pCalculatorDlg->SetStackFile(1, m_programPath);
    m_pCalculatorDlg->DoModal();
    return m_pCalculatorDlg->GetResult();
}

// Two routes. A plain entry field is read, edited and written directly. A grid, or an entry field
// inside one, goes through the grid's focus cell, because the field may vanish while the keypad is
// up. Both routes end with a posted Enter, except for the topographic bar's description.
void CKestrovaApp::KeyPad(CWnd* control, int numericOnly, int password)
{
    if (!m_pKeyPadDlg)
        m_pKeyPadDlg = new (std::nothrow) CKeyPadDlg(nullptr);
    if (!m_pKeyPadDlg || !control)
        return;
    CWnd* parent = control->m_hWnd ? control->GetParent() : nullptr;
    const CString controlClass = class_name(control);
    const CString parentClass = class_name(parent);
    // Window class names are compared as the system does, ignoring case.
    const bool controlIsGrid = controlClass.CompareNoCase(GRIDCTRL_CLASSNAME) == 0;
    const bool parentIsGrid = parentClass.CompareNoCase(GRIDCTRL_CLASSNAME) == 0;

    if (!controlIsGrid && !parentIsGrid) {
        // Controls of any other class, such as buttons or lists, are ignored without a message.
        if (controlClass.CompareNoCase(L"Edit") != 0 && controlClass.CompareNoCase(L"WCE_EDIT") != 0)
            return;
        if (!control->IsWindowEnabled() || (control->GetStyle() & kReadOnlyStyle))
            return;
        CString text;
        control->GetWindowText(text);
        // The handle is copied before the keypad runs its own message loop, so the check
        // afterwards need not read it from an object whose window may be gone.
        const HWND field = control->m_hWnd;
        const int accepted = m_pKeyPadDlg->Run(text, numericOnly, 0, -1, password);
        // A field whose window went while the keypad was up takes nothing.
        if (!::IsWindow(field))
            return;
        // Anything but 1 leaves the field's text as it was; the field only gets the focus back.
        if (accepted != 1) {
            control->ShowWindow(kShowNormal);
            control->SetFocus();
            return;
        }
        // The topographic bar's field takes the text without an Enter: its
        // value is read when the point is stored.
        auto* edit = dynamic_cast<CEditEx*>(control);
        if (edit)
            edit->SetOnChange(0);
        control->SetFocus();
        control->SetWindowText(m_pKeyPadDlg->GetResult());
        CTopoToolbar1* bar = GetTopoToolbar();
        // Read after the SetFocus above, so it normally names the field just filled. The id must
        // match and the parent must be the bar itself, as another dialog could use the same id.
        CWnd* focus = CWnd::GetFocus();
        const bool description =
            bar && focus && focus->GetDlgCtrlID() == kDescriptionField && focus->GetParent() == bar;
        if (!description) {
            control->PostMessage(WM_KEYDOWN, VK_RETURN, 0);
            if (edit)
                edit->SetOnChange(1);
        }
        return;
    }

    // The grid is the parent when the control is a cell's entry field, and the control itself
    // otherwise.
    auto* grid = dynamic_cast<CGridCtrl*>(parentIsGrid ? parent : control);
    if (!grid)
        return;
    const CCellID cell = grid->GetFocusCell();
    if (!grid->IsCellEditable(cell.row, cell.col))
        return;
    const HWND field = control->m_hWnd;
    const HWND gridWindow = grid->m_hWnd;
    // The keypad starts from the text the grid holds for the cell, not from the entry field's
    // window text.
    if (m_pKeyPadDlg->Run(grid->GetItemText(cell.row, cell.col), numericOnly, 0, -1, password) != 1)
        return;
    if (!::IsWindow(gridWindow))
        return;
    CWnd* target = control;
    if (!::IsWindow(field)) {
        // The cell's entry field ended its edit when the keypad took the
        // focus, and is gone: the cell is opened again, so the number goes
        // in the way a typed one would and the grid's owner is told.
        if (!grid->EditCell(cell.row, cell.col, 1))
            return;
        // EditCell is expected to leave the focus in the new entry field. Checking that its parent
        // is this grid keeps the number out of an unrelated window that holds the focus instead.
        target = CWnd::GetFocus();
        if (!target || target->GetParent() != grid)
            return;
    }
    // The grid itself has no change notices to hold.
    give_text(target, m_pKeyPadDlg->GetResult(), true);
}

// --- Accessors -----------------------------------------------------------

CTopoToolbar1* CKestrovaApp::GetTopoToolbar()
{
    // The cast gives null while there is no main window or it is of another class, so callers have
    // to expect null here.
    auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd);
    return frame ? frame->GetTopoToolbar1() : nullptr;
}

CFigures* CKestrovaApp::GetFigures()
{
    CKestrovaDoc* doc = GetDocument();
    return doc ? doc->GetFigures() : nullptr;
}

// Null without an open project. ExportShapefile in AppCommands.cpp then falls back to an empty set
// of definitions.
CFeatureDB* CKestrovaApp::GetFeatureDB()
{
    CKestrovaDoc* doc = GetDocument();
    return doc ? doc->GetFeatureDB() : nullptr;
}

CEdFcfDoc* CKestrovaApp::GetFeatureCodeDoc()
{
    CKestrovaDoc* doc = GetDocument();
    return doc ? doc->GetFeatureCodeDoc() : nullptr;
}

// Empty without an open project, and callers rely on that: ImportAscii falls back to the data
// folder and GetCogoHistoryPath returns no path.
CString CKestrovaApp::GetProjectPath() const
{
    CString folder;
    if (CKestrovaDoc* doc = GetDocument())
        doc->GetProjectFolder(folder);
    return folder;
}

// The screen orientation picks the template only when the page is first made. Later calls return
// that same page until DeleteToolDialogs has released it.
CPageRotTrans* CKestrovaApp::GetRotTransPage()
{
    if (!m_pRotTransPage)
        m_pRotTransPage =
            new (std::nothrow) CPageRotTrans(m_landscape == 1 ? kTemplateRotTransLandscape : kTemplateRotTransPortrait);
    return m_pRotTransPage;
}

CAreaCalcDlg* CKestrovaApp::GetAreaCalcDlg()
{
    if (!m_pAreaCalcDlg)
        m_pAreaCalcDlg = new (std::nothrow) CAreaCalcDlg(nullptr);
    return m_pAreaCalcDlg;
}

CTriangleDlg* CKestrovaApp::GetTriangleDlg()
{
    if (!m_pTriangleDlg)
        m_pTriangleDlg = new (std::nothrow) CTriangleDlg(nullptr);
    return m_pTriangleDlg;
}

CFindDlg* CKestrovaApp::GetFindDlg()
{
    if (!m_pFindDlg)
        m_pFindDlg = new (std::nothrow) CFindDlg(m_landscape == 1 ? kTemplateFindLandscape : kTemplateFindPortrait);
    return m_pFindDlg;
}

CSurfaceMgrDlg* CKestrovaApp::GetSurfaceMgrDlg()
{
    if (!m_pSurfaceMgrDlg)
        m_pSurfaceMgrDlg = new (std::nothrow) CSurfaceMgrDlg();
    return m_pSurfaceMgrDlg;
}

CSurfaceVolumeDlg* CKestrovaApp::GetSurfaceVolumeDlg()
{
    if (!m_pSurfaceVolumeDlg)
        m_pSurfaceVolumeDlg = new (std::nothrow) CSurfaceVolumeDlg(nullptr);
    return m_pSurfaceVolumeDlg;
}

CBackGndMgrDlg* CKestrovaApp::GetBackGndMgrDlg()
{
    if (!m_pBackGndMgrDlg)
        m_pBackGndMgrDlg = new (std::nothrow) CBackGndMgrDlg();
    return m_pBackGndMgrDlg;
}

void CKestrovaApp::ShowStakeList(CWnd* wnd, const CString& point)
{
    if (!m_pStakeListDlg)
        m_pStakeListDlg = new (std::nothrow) CStakeListDlg(nullptr);
    if (!m_pStakeListDlg)
        return;
    m_pStakeListDlg->ShowModeless(1);
    // The list selects the owner's point when the job has one of that name.
    Pnt pnt;
    // The name must be non-empty and the lookup must succeed; otherwise Open gets a null point.
    // The point is a local here, so its address is good only for the duration of the Open call.
    const bool known = !point.IsEmpty() && GetSurveyUtility() && GetSurveyUtility()->ReadPointById(point, &pnt, 0) == 1;
    m_pStakeListDlg->Open(dynamic_cast<CXGDialog*>(wnd), known ? &pnt : nullptr);
}

void CKestrovaApp::ShowStakeHeight(CXGDialog* returnDialog)
{
    if (!m_pStakeHgtDlg)
        m_pStakeHgtDlg = new (std::nothrow) CStakeHgtDlg(nullptr);
    if (!m_pStakeHgtDlg)
        return;
    m_pStakeHgtDlg->ShowModeless(1);
    m_pStakeHgtDlg->SetReturnDialog(returnDialog);
}

int CKestrovaApp::PickAutomapCode(CString& text)
{
    if (!m_pAutomapListDlg)
        m_pAutomapListDlg = new (std::nothrow) CDlgAutomapList(nullptr);
    if (!m_pAutomapListDlg)
        return 0;
    // Pick works on a copy, so a choice that is given up leaves the caller's text as it was.
    CString offered = text;
    const int result = m_pAutomapListDlg->Pick(offered);
    if (result == 1)
        text = m_pAutomapListDlg->GetSelectedCode();
    return result;
}

// Unlike the other tool dialogs, this one is rebuilt on each call, so nothing left on its pages
// carries over. The old pointer is cleared before the allocation, so a failed one leaves null and
// not a deleted dialog.
void CKestrovaApp::ShowSettingsDlg(int page)
{
    if (m_pSettingsDlg) {
        m_pSettingsDlg->DestroyWindow();
        delete m_pSettingsDlg;
        m_pSettingsDlg = nullptr;
    }
    m_pSettingsDlg = new (std::nothrow) CSettingsDlg(nullptr);
    if (!m_pSettingsDlg)
        return;
    m_pSettingsDlg->SetFirstPage(page);
    m_pSettingsDlg->ShowModeless(1);
}

void CKestrovaApp::DeleteToolDialogs()
{
    // Takes the member pointer by reference so that it can be cleared: a second call then does
    // nothing, and the getters can make a new dialog. The window is destroyed before the delete
    // because, once a base destructor runs, virtual calls no longer reach the derived dialog.
    auto release = [](auto*& dialog) {
        if (!dialog)
            return;
        if (dialog->m_hWnd)
            dialog->DestroyWindow();
        delete dialog;
        dialog = nullptr;
    };
    release(m_pCalculatorDlg);
    release(m_pKeyPadDlg);
    release(m_pAutomapListDlg);
    release(m_pRotTransPage);
    release(m_pAreaCalcDlg);
    release(m_pTriangleDlg);
    release(m_pFindDlg);
    release(m_pSurfaceMgrDlg);
    release(m_pSurfaceVolumeDlg);
    release(m_pBackGndMgrDlg);
    release(m_pStakeListDlg);
    release(m_pStakeHgtDlg);
    release(m_pSettingsDlg);
    if (m_pCodebase) {
        // The open tables are closed while the object still exists; the next GetCodebase call
        // makes a new one.
        m_pCodebase->closeAll();
        delete m_pCodebase;
        m_pCodebase = nullptr;
    }
}

// --- Services --------------------------------------------------------------

void CKestrovaApp::SetCoordinatesOriented(double angle)
{
    // Stored first, so the arrow is refreshed with the new angle already in place. Without a view
    // the angle is still kept.
    m_coordinatesOriented = angle;
    if (m_pNDCView) {
        m_pNDCView->RefreshNorthArrow();
        m_pNDCView->UpdateDisplay(0);
    }
}

void CKestrovaApp::SetCurrentDescription(const CString& text)
{
    if (CTopoToolbar1* bar = GetTopoToolbar())
        bar->SetCurrentDescription(text);
}

// Returns 0 and leaves out untouched when there is no topographic bar, so an empty description can
// be told from a missing one.
int CKestrovaApp::GetCurrentDescription(CString& out)
{
    CTopoToolbar1* bar = GetTopoToolbar();
    if (!bar)
        return 0;
    bar->GetCurrentDescription(&out);
    return 1;
}

FeatureControl* CKestrovaApp::GetCurrentFeature()
{
    CTopoToolbar1* bar = GetTopoToolbar();
    return bar ? bar->GetFeatureCode() : nullptr;
}

void CKestrovaApp::SetLineCommand(int command)
{
    // One redraw for the whole change, and none at its end.
    CSuspendRedraw suspend(1);
    // For example, 2333 becomes the current command, while 2335 or 0 sets it to 0 and lets go of
    // the active figure.
    if (command >= kLineCommandLine && command <= kLineCommandArc) {
        m_lineCommand = command;
    } else {
        m_lineCommand = 0;
        if (CFigures* figures = GetFigures())
            figures->SetActiveFigure(0);
        // The line command bar works on the figure just let go.
        auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd);
        if (frame && frame->GetUIMode() == 6)
            frame->ShowLineCmdBar(0, nullptr);
    }
    if (CTopoToolbar1* bar = GetTopoToolbar())
        bar->UpdateLineState();
}

void CKestrovaApp::OpenRawEditor()
{
    auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd);
    CRawToolbar* editor = frame ? frame->GetRawToolbar() : nullptr;
    if (!editor)
        return;
    editor->ShowModeless(1);
    editor->LoadLines();
}

bool CKestrovaApp::EditJobInfo()
{
    TscStat* status = GetState();
    CPageProjJob page(nullptr);
    page.LoadFrom(status);
    if (page.DoModal() != IDOK)
        return false;
    // The notes are written while status has not yet received the page's values; SaveTo stores
    // them only afterwards. Keep this order, since both calls work on the same status object.
    page.WriteJobNotes(status, m_pRawFile);
    page.SaveTo(status);
    if (CKestrovaDoc* doc = GetDocument())
        doc->SaveProjectSettings();
    return true;
}

// Returns false on cancel with nothing applied. On OK the units take effect before the project
// settings are saved, so the save comes after the change.
bool CKestrovaApp::EditUnits()
{
    CPageSettingsMisc page(nullptr);
    page.Init(0, 0, nullptr);
    if (page.DoModal() != IDOK)
        return false;
    page.Apply();
    if (CKestrovaDoc* doc = GetDocument())
        doc->SaveProjectSettings();
    return true;
}

// These settings live in the surface library and not in this object, so a change made through any
// of these calls holds for every user of the library.
double CKestrovaApp::GetContourInterval() { return dmGetContourInterval(); }
void CKestrovaApp::SetContourInterval(double value) { dmSetContourInterval(value); }
double CKestrovaApp::GetMinZ() { return dmGetMinZ(); }
void CKestrovaApp::SetMinZ(double value) { dmSetMinZ(value); }
double CKestrovaApp::GetGridSize() { return dmGetGridSize(); }
void CKestrovaApp::SetGridSize(double value) { dmSetGridSize(value); }
double CKestrovaApp::GetMaxside() { return dmGetMaxside(); }
void CKestrovaApp::SetMaxside(double value) { dmSetMaxside(value); }
int CKestrovaApp::SetTinOrTgrid(int tin) { return dmSetTinOrTgrid(tin); }

void CKestrovaApp::ResetSurfaceSettings()
{
    // Triangles first: the library refuses a grid size of 0 while it builds
    // grids.
    dmSetTinOrTgrid(0);
    dmSetContourInterval(2.0);
    // The library's own marker for "not set" is used because 0 is a valid elevation and would act
    // as a real minimum.
    dmSetMinZ(dmUnsetElevation);
    dmSetGridSize(0.0);
    dmSetMaxside(0.0);
}
