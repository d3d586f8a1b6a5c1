#include "app/roads/SurfaceMgrDlg.h"

#include <algorithm>
#include <cwchar>
#include <string>

#include "app/roads/RoadDialogAids.h"
#include "app/roads/SurfaceSettingDlg.h"
#include "app/roads/SurfaceVolumeDlg.h"

#include "app/core/CurrentProject.h"
#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/mainframe/FileBrowse.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/TextDlg.h"
#include "app/mapview/NDCView.h"
#include "app/project/AlignmentKV.h"
#include "app/project/LXDocKV.h"
#include "app/project/SurfacesKV.h"
#include "app/rawdata/ProjectFiles.h"
#include "app/staking/StkManager.h"
#include "core/codepage.h"
#include "draw/Png.h"
#include "framework/CDC.h"
#include "framework/CWinApp.h"
#include "model/Surfaces.h"
#include "nvgraphics/GraphicsDatabase.h"
#include "nvsurface/nvsurface.h"
#include "ui/CLoadStr.h"
#include "ui/ResourceImage.h"

namespace {

using roads::app_object;
using roads::sx;
using roads::sy;

constexpr UINT IDS_TITLE = 28785, IDS_LINES = 28786, IDS_EDGES = 28787, IDS_FACES = 28788;
constexpr UINT IDS_STATISTICS = 28789, IDS_BUILD_FAILED = 28790, IDS_NOT_BUILT = 28791, IDS_NONE_SELECTED = 28792;
constexpr UINT IDS_EXPORT_NAME = 28793, IDS_EXPORT_FAILED = 28794, IDS_REMOVE_NONE = 28845;
constexpr UINT IDS_VOLUME = 15634, IDS_SETTINGS = 15077, IDS_OPEN = 15635, IDS_EXPORT = 15636, IDS_REMOVE = 15637;
constexpr UINT IDS_EXPORT_TITLE = 22003, IDS_OPEN_TITLE = 22004;
constexpr UINT IDS_OPEN_DASH = 26560, IDS_EXPORT_FILE_DASH = 26561, IDS_EXPORT_NAME_DASH = 26562;
constexpr const wchar_t* kUserSurfaces = L"User Surfaces";
constexpr const wchar_t* kFilter = L"Dunemesh Binary (*.dmb)|*.dmb||";

template <typename F>
void ForEachSet(F f)
{
    SurfacesCollectionKV& sets = TheLXDoc().SurfaceGroups();
    for (POSITION pos = sets.GetStartPosition(); pos;) {
        CString key;
        Surfaces* set = nullptr;
        sets.GetNextAssoc(pos, key, set);
        if (set)
            f(set);
    }
}

template <typename F>
void ForEachSurface(SurfacesKV* set, F f)
{
    if (!set)
        return;
    for (POSITION pos = set->surfaces().GetStartPosition(); pos;) {
        CString name;
        SurfaceKV* surface = nullptr;
        set->surfaces().GetNextAssoc(pos, name, surface);
        if (surface)
            f(surface);
    }
}

int Shown(const Surface* s) { return s->linesVisible() + s->edgesVisible() + s->facesVisible(); }

bool add_png(CImageList& list, int imageId, int cx, int cy)
{
    kv::draw::PngPicture picture;
    CClientDC screen(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&screen, cx, cy);
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    CBitmap* old = dc.SelectObject(&bitmap);
    // The pictures' soft edges are blended onto the tree's own background,
    // so no mask colour shows round them.
    const COLORREF mask = RGB(255, 0, 255);
    dc.FillSolidRect(0, 0, cx, cy, ::GetSysColor(COLOR_WINDOW));
    // A missing picture keeps its slot so the indexes stay right.
    if (kv::nvui::LoadResourceImage(imageId, picture)) {
        CRect r(0, 0, cx, cy);
        dc.DrawPicture(picture.pixels(), &r);
    }
    dc.SelectObject(old);
    return list.Add(&bitmap, mask) >= 0;
}

void RedrawMap()
{
    CKestrovaApp* app = app_object();
    if (NDCView* view = app ? app->GetNDCView() : nullptr)
        view->UpdateDisplay(0);
}

// A surface that leaves the job is no longer the active, staking or a
// road's surface.
void ForgetSurface(Surface* surface)
{
    CKestrovaApp* app = app_object();
    if (app && app->GetActiveSurface() == surface) {
        app->SetActiveSurface(nullptr);
        if (StkManager* stk = app->GetStkManager())
            stk->m_stakeToSurface = 0;
    }
    AlignmentsCollectionKV& groups = TheLXDoc().AlignmentGroups();
    for (POSITION pos = groups.GetStartPosition(); pos;) {
        CString key;
        Alignments* group = nullptr;
        groups.GetNextAssoc(pos, key, group);
        if (!group)
            continue;
        for (POSITION ap = group->alignment().GetStartPosition(); ap;) {
            CString name;
            AlignmentKV* road = nullptr;
            group->alignment().GetNextAssoc(ap, name, road);
            if (road && road->roadSurface == surface) {
                road->roadSurface = nullptr;
                road->roadSurfaceFlag = 0;
            }
        }
    }
}

std::string Ansi(const CString& text) { return kv::wstring_to_ansi(std::wstring_view(text.GetString())); }

}  // namespace

BEGIN_MESSAGE_MAP(CSurfaceMgrDlg, CXGDialog)
ON_WM_PAINT()
ON_BN_CLICKED(CSurfaceMgrDlg::IDC_SM_VOLUME, OnVolume)
ON_BN_CLICKED(CSurfaceMgrDlg::IDC_SM_SETTINGS, OnSettings)
ON_BN_CLICKED(CSurfaceMgrDlg::IDC_SM_EXPORT, OnExport)
ON_BN_CLICKED(CSurfaceMgrDlg::IDC_SM_OPEN, OnOpen)
ON_BN_CLICKED(CSurfaceMgrDlg::IDC_SM_REMOVE, OnRemove)
ON_NOTIFY(NM_CLICK, CSurfaceMgrDlg::IDC_SM_TREE, OnTreeClick)
ON_NOTIFY(NM_DBLCLK, CSurfaceMgrDlg::IDC_SM_TREE, OnTreeDblClk)
ON_NOTIFY(TVN_SELCHANGED, CSurfaceMgrDlg::IDC_SM_TREE, OnTreeSelChanged)
END_MESSAGE_MAP()

CSurfaceMgrDlg::CSurfaceMgrDlg() : CXGDialog(IDD, nullptr) {}

CSurfaceMgrDlg::~CSurfaceMgrDlg() = default;

void CSurfaceMgrDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    if (!m_tree.m_hWnd)
        m_tree.SubclassDlgItem(IDC_SM_TREE, this);
}

BOOL CSurfaceMgrDlg::OnInitDialog()
{
    SetTitle(CString(CLoadStr(IDS_TITLE)));
    SetHelpFile(L"surface_sets.htm");
    SetButtonLayout(2);
    CXGDialog::OnInitDialog();
    struct {
        CBtn& button;
        int id;
        UINT caption;
    } buttons[] = {{m_btnVolume, IDC_SM_VOLUME, IDS_VOLUME},
                   {m_btnSettings, IDC_SM_SETTINGS, IDS_SETTINGS},
                   {m_btnExport, IDC_SM_EXPORT, IDS_EXPORT},
                   {m_btnOpen, IDC_SM_OPEN, IDS_OPEN},
                   {m_btnRemove, IDC_SM_REMOVE, IDS_REMOVE}};
    for (auto& b : buttons) {
        if (b.button.SubclassDlgItem(b.id, this)) {
            b.button.Initialize(this, b.id, 0, CString(), 0, 0, 1);
            b.button.SetWindowText(CLoadStr(b.caption));
            b.button.SetSpecialFont(11, 0);
        }
    }
    m_images.DeleteImageList();
    m_images.Create(sx(16), sy(16), ILC_COLOR32 | ILC_MASK, 16, 16);
    for (int image : {2843, 2841, 2842, 2844})
        add_png(m_images, image, sx(16), sy(16));
    UpdateData(FALSE);
    if (m_tree.m_hWnd)
        m_tree.SetImageList(&m_images, TVSIL_NORMAL);
    m_treeFilled = 0;
    UpdateRemoveButton();
    m_bLayoutDirty = 1;
    return TRUE;
}

// ------------------------------------------------------------ the tree

HTREEITEM CSurfaceMgrDlg::FindSetItem(const Surfaces* set) const
{
    if (!m_tree.m_hWnd)
        return nullptr;
    for (HTREEITEM item = m_tree.GetRootItem(); item; item = m_tree.GetNextSiblingItem(item))
        if (reinterpret_cast<const Surfaces*>(m_tree.GetItemData(item)) == set)
            return item;
    return nullptr;
}

HTREEITEM CSurfaceMgrDlg::FindSurfaceItem(const Surface* surface) const
{
    if (!m_tree.m_hWnd)
        return nullptr;
    for (HTREEITEM set = m_tree.GetRootItem(); set; set = m_tree.GetNextSiblingItem(set))
        for (HTREEITEM item = m_tree.GetChildItem(set); item; item = m_tree.GetNextSiblingItem(item))
            if (reinterpret_cast<const Surface*>(m_tree.GetItemData(item)) == surface)
                return item;
    return nullptr;
}

HTREEITEM CSurfaceMgrDlg::FindDisplayItem(const Surface* surface, int display) const
{
    HTREEITEM parent = FindSurfaceItem(surface);
    for (HTREEITEM item = parent ? m_tree.GetChildItem(parent) : nullptr; item; item = m_tree.GetNextSiblingItem(item))
        if (static_cast<int>(m_tree.GetItemData(item)) == display)
            return item;
    return nullptr;
}

void CSurfaceMgrDlg::AddDisplayItems(HTREEITEM surfaceItem)
{
    const UINT texts[] = {IDS_LINES, IDS_EDGES, IDS_FACES};
    for (int d = 0; d < 3; ++d) {
        HTREEITEM item = m_tree.InsertItem(CString(CLoadStr(texts[d])), kImageOff, kImageOff, surfaceItem, TVI_LAST);
        m_tree.SetItemData(item, static_cast<DWORD_PTR>(d));
    }
}

void CSurfaceMgrDlg::FillTree(int keep)
{
    if (!m_tree.m_hWnd)
        return;
    if (!keep)
        m_tree.DeleteAllItems();
    // Items of sets that left the job go first.
    for (HTREEITEM item = m_tree.GetRootItem(); item;) {
        HTREEITEM next = m_tree.GetNextSiblingItem(item);
        const auto* held = reinterpret_cast<const Surfaces*>(m_tree.GetItemData(item));
        bool present = false;
        ForEachSet([&](Surfaces* set) { present = present || set == held; });
        if (!present)
            m_tree.DeleteItem(item);
        item = next;
    }
    ForEachSet([&](Surfaces* set) {
        if (FindSetItem(set))
            return;
        // An item of that name holding another set is stale.
        for (HTREEITEM item = m_tree.GetRootItem(); item;) {
            HTREEITEM next = m_tree.GetNextSiblingItem(item);
            if (m_tree.GetItemText(item) == set->getName())
                m_tree.DeleteItem(item);
            item = next;
        }
        HTREEITEM setItem = m_tree.InsertItem(set->getName(), kImageSet, kImageSet, TVI_ROOT, TVI_LAST);
        m_tree.SetItemData(setItem, reinterpret_cast<DWORD_PTR>(set));
        ForEachSurface(dynamic_cast<SurfacesKV*>(set), [&](SurfaceKV* surface) {
            HTREEITEM item = m_tree.InsertItem(surface->getName(), kImageOff, kImageOff, setItem, TVI_LAST);
            m_tree.SetItemData(item, reinterpret_cast<DWORD_PTR>(static_cast<Surface*>(surface)));
            AddDisplayItems(item);
        });
        m_tree.Expand(setItem, TVE_EXPAND);
    });
    UpdateCheckImages();
    m_bLayoutDirty = 1;
    Invalidate();
}

void CSurfaceMgrDlg::UpdateCheckImages()
{
    if (!m_tree.m_hWnd)
        return;
    for (HTREEITEM set = m_tree.GetRootItem(); set; set = m_tree.GetNextSiblingItem(set)) {
        for (HTREEITEM item = m_tree.GetChildItem(set); item; item = m_tree.GetNextSiblingItem(item)) {
            auto* surface = reinterpret_cast<Surface*>(m_tree.GetItemData(item));
            if (!surface)
                continue;
            HTREEITEM display = m_tree.GetChildItem(item);
            if (!display) {
                m_tree.SetItemImage(item, kImageOff, kImageOff);
                continue;
            }
            for (; display; display = m_tree.GetNextSiblingItem(display)) {
                const int which = static_cast<int>(m_tree.GetItemData(display));
                const int on = which == kDisplayLines   ? surface->linesVisible()
                               : which == kDisplayEdges ? surface->edgesVisible()
                                                        : surface->facesVisible();
                m_tree.SetItemImage(display, on ? kImageOn : kImageOff, on ? kImageOn : kImageOff);
            }
            const int shown = Shown(surface);
            const int image = shown == 0 ? kImageOff : shown == 3 ? kImageOn : kImagePartly;
            m_tree.SetItemImage(item, image, image);
        }
    }
    m_tree.Invalidate();
}

void CSurfaceMgrDlg::UpdateRemoveButton()
{
    if (!m_btnRemove.m_hWnd)
        return;
    HTREEITEM item = m_tree.m_hWnd ? m_tree.GetSelectedItem() : nullptr;
    const bool root = item && !m_tree.GetParentItem(item);
    m_btnRemove.EnableWindow(root && m_tree.GetItemText(item) != kUserSurfaces);
}

int CSurfaceMgrDlg::TapImage(HTREEITEM item)
{
    if (!item || !m_tree.m_hWnd)
        return 0;
    HTREEITEM parent = m_tree.GetParentItem(item);
    if (!parent)
        return 0;  // a set's image switches nothing
    CKestrovaApp* app = app_object();
    if (!m_tree.GetParentItem(parent)) {
        auto* surface = reinterpret_cast<Surface*>(m_tree.GetItemData(item));
        if (!surface)
            return 0;
        if (Shown(surface) == 0) {
            surface->setLinesVisible();
            surface->setEdgesVisible();
            surface->setFacesVisible();
            // Showing a surface is a display choice: it never makes staking
            // take its cut/fill from it, nor takes the place of a surface
            // the surveyor chose to stake to.
            StkManager* stk = app ? app->GetStkManager() : nullptr;
            if (app && !(stk && stk->m_stakeToSurface == 1 && app->GetActiveSurface()))
                app->SetActiveSurface(surface);
        } else {
            surface->resetLinesVisible();
            surface->resetEdgesVisible();
            surface->resetFacesVisible();
            // A surface that is built no more cannot stay the one staking
            // works on.
            if (app && app->GetActiveSurface() == surface) {
                app->SetActiveSurface(nullptr);
                if (StkManager* stk = app->GetStkManager())
                    stk->m_stakeToSurface = 0;
            }
        }
    } else {
        auto* surface = reinterpret_cast<Surface*>(m_tree.GetItemData(parent));
        if (!surface)
            return 0;
        switch (static_cast<int>(m_tree.GetItemData(item))) {
        case kDisplayLines:
            surface->linesVisible() ? surface->resetLinesVisible() : surface->setLinesVisible();
            break;
        case kDisplayEdges:
            surface->edgesVisible() ? surface->resetEdgesVisible() : surface->setEdgesVisible();
            break;
        default:
            surface->facesVisible() ? surface->resetFacesVisible() : surface->setFacesVisible();
            break;
        }
        // A surface whose last display goes off is built no more; it cannot
        // stay the one staking works on.
        if (Shown(surface) == 0 && app && app->GetActiveSurface() == surface) {
            app->SetActiveSurface(nullptr);
            if (StkManager* stk = app->GetStkManager())
                stk->m_stakeToSurface = 0;
        }
    }
    RefreshAllSurfaces(0);
    UpdateCheckImages();
    // What is shown is in force (a road staked to the surface takes its
    // heights from it): the project's settings keep it at once, so that a
    // program killed meanwhile starts again with it.
    if (CKestrovaDoc* doc = app && app->IsProjectReady() == 1 ? app->GetDocument() : nullptr)
        doc->SaveProjectSettings();
    return 1;
}

BOOL CSurfaceMgrDlg::PreTranslateMessage(MSG* pMsg)
{
    // A second quick tap on an image comes as a double tap: it switches the
    // display again, as a tap does.
    if (pMsg && (pMsg->message == WM_LBUTTONDOWN || pMsg->message == WM_LBUTTONDBLCLK) && m_tree.m_hWnd &&
        pMsg->hwnd == m_tree.m_hWnd) {
        UINT flags = 0;
        const CPoint at(static_cast<short>(LOWORD(pMsg->lParam)), static_cast<short>(HIWORD(pMsg->lParam)));
        HTREEITEM item = m_tree.HitTest(at, &flags);
        if (item && flags == TVHT_ONITEMICON && m_tree.GetParentItem(item)) {
            TapImage(item);
            UpdateRemoveButton();
            return TRUE;
        }
    }
    const BOOL handled = CXGDialog::PreTranslateMessage(pMsg);
    UpdateRemoveButton();
    return handled;
}

void CSurfaceMgrDlg::OnTreeClick(NMHDR*, LRESULT* result)
{
    if (result)
        *result = 0;
}

void CSurfaceMgrDlg::OnTreeSelChanged(NMHDR*, LRESULT* result)
{
    UpdateRemoveButton();
    if (result)
        *result = 0;
}

void CSurfaceMgrDlg::OnTreeDblClk(NMHDR*, LRESULT* result)
{
    if (result)
        *result = 0;
    SurfaceKV* surface = GetSelectedSurface(0);
    if (!surface)
        return;
    CString text;
    surface->GetStatisticsText(text);
    CTextDlg viewer(this);
    viewer.ShowText(CString(CLoadStr(IDS_STATISTICS)), text, 0);
}

void CSurfaceMgrDlg::Tell(UINT message, const CString& detail)
{
    CString text = CString(CLoadStr(message));
    if (!detail.IsEmpty()) {
        CString formatted;
        formatted.Format(text.GetString(), detail.GetString());
        text = formatted;
    }
    CPrompt prompt{GetAppTitle(), 4};
    prompt.ShowMessage(text);
}

SurfaceKV* CSurfaceMgrDlg::GetSelectedSurface(int showMessages)
{
    HTREEITEM item = m_tree.m_hWnd ? m_tree.GetSelectedItem() : nullptr;
    HTREEITEM parent = item ? m_tree.GetParentItem(item) : nullptr;
    if (parent && m_tree.GetParentItem(parent))
        item = parent;  // a display stands for its surface
    else if (!parent)
        item = nullptr;  // a set is no surface
    auto* surface = item ? dynamic_cast<SurfaceKV*>(reinterpret_cast<Surface*>(m_tree.GetItemData(item))) : nullptr;
    if (!surface) {
        if (showMessages)
            Tell(IDS_NONE_SELECTED);
        return nullptr;
    }
    if (!surface->getSurfaceLoaded()) {
        if (showMessages)
            Tell(IDS_NOT_BUILT);
        return nullptr;
    }
    return surface;
}

// --------------------------------------------------------- the surfaces

void CSurfaceMgrDlg::RefreshSurfaceList()
{
    FillTree(m_treeFilled);
    m_treeFilled = 1;
}

void CSurfaceMgrDlg::ClearCachedSurface()
{
    m_treeFilled = 0;
    if (m_tree.m_hWnd)
        m_tree.DeleteAllItems();
    if (GetSafeHwnd() && IsWindowVisible())
        RefreshSurfaceList();
}

void CSurfaceMgrDlg::RefreshAllSurfaces(int force)
{
    CKestrovaApp* app = app_object();
    if (app)
        app->DoWaitCursor(1);
    ForEachSet([&](Surfaces* set) {
        ForEachSurface(dynamic_cast<SurfacesKV*>(set), [&](SurfaceKV* surface) {
            if (!surface->RefreshTin(force, this))
                Tell(IDS_BUILD_FAILED, surface->getName());
        });
    });
    if (app)
        app->DoWaitCursor(-1);
}

void CSurfaceMgrDlg::FillSurfaceCombo(CComboBox* combo)
{
    if (!combo || !combo->m_hWnd)
        return;
    combo->ResetContent();
    CKestrovaApp* app = app_object();
    Surface* active = app ? app->GetActiveSurface() : nullptr;
    ForEachSet([&](Surfaces* set) {
        ForEachSurface(dynamic_cast<SurfacesKV*>(set), [&](SurfaceKV* surface) {
            if (!surface->getSurfaceLoaded())
                return;
            const int index = combo->AddString(surface->getName());
            if (index < 0)
                return;
            combo->SetItemData(index, reinterpret_cast<DWORD_PTR>(static_cast<Surface*>(surface)));
            if (static_cast<Surface*>(surface) == active)
                combo->SetCurSel(index);
        });
    });
    const bool any = combo->GetCount() > 0;
    combo->EnableWindow(any);
    if (any && combo->GetCurSel() < 0)
        combo->SetCurSel(0);
}

// ------------------------------------------------ the project's surface files

namespace {
// What a surface shows, as the set's configuration keeps it: lines 1,
// edges 2, faces 4.
int DisplayBits(const Surface* s)
{
    return (s->linesVisible() ? 1 : 0) | (s->edgesVisible() ? 2 : 0) | (s->facesVisible() ? 4 : 0);
}
}  // namespace

int CSurfaceMgrDlg::OpenSetFile(const CString& file, const CString& conf)
{
    if (file.IsEmpty())
        return 0;
    CString path = file;
    if (path.Find(L'.') >= 0 && CProjectFiles::LastSeparator(path) < 0)
        path = CurrentProjectFolder() + path;
    // The set lives in the job's collection; the manager's window is not
    // needed for it and is made when the manager is first shown.
    SurfacesKV* set = TheLXDoc().SurfaceGroups().LoadSurfaceFile(path);
    if (!set)
        return 0;
    const CString name = set->getName();
    auto held = std::find_if(m_setFiles.begin(), m_setFiles.end(), [&](const auto& f) { return f.first == name; });
    if (held != m_setFiles.end())
        held->second = path;
    else
        m_setFiles.emplace_back(name, path);
    RestoreDisplays(set, conf);
    return 1;
}

void CSurfaceMgrDlg::RestoreDisplays(SurfacesKV* set, const CString& conf)
{
    // "text shown" then ",name:bits" for each surface that was shown when
    // the project was saved; a token without bits (older files list the
    // set names there) changes nothing.
    int start = conf.Find(L',');
    bool any = false;
    while (set && start >= 0 && start < conf.GetLength()) {
        int end = conf.Find(L',', start + 1);
        if (end < 0)
            end = conf.GetLength();
        const CString token = conf.Mid(start + 1, end - start - 1);
        start = end < conf.GetLength() ? end : -1;
        const int colon = token.ReverseFind(L':');
        if (colon <= 0)
            continue;
        const int bits = static_cast<int>(std::wcstol(token.Mid(colon + 1).GetString(), nullptr, 10));
        SurfaceKV* surface = nullptr;
        const CString named = token.Left(colon);
        // By its key in the set; settings kept before that name it as shown.
        if (!set->surfaces().Lookup(named, surface))
            ForEachSurface(set, [&](SurfaceKV* each) {
                if (!surface && each->getName() == named)
                    surface = each;
            });
        if (bits <= 0 || bits > 7 || !surface)
            continue;
        (bits & 1) ? surface->setLinesVisible() : surface->resetLinesVisible();
        (bits & 2) ? surface->setEdgesVisible() : surface->resetEdgesVisible();
        (bits & 4) ? surface->setFacesVisible() : surface->resetFacesVisible();
        if (!surface->RefreshTin(0, GetSafeHwnd() ? this : nullptr))
            Tell(IDS_BUILD_FAILED, surface->getName());
        any = true;
    }
    if (any && GetSafeHwnd())
        UpdateCheckImages();
}

int CSurfaceMgrDlg::GetSetCount() const { return static_cast<int>(TheLXDoc().SurfaceGroups().GetCount()); }

SurfacesKV* CSurfaceMgrDlg::FileSetAt(int index, CString* path) const
{
    int n = 0;
    for (const auto& [name, full] : m_setFiles) {
        Surfaces* set = nullptr;
        if (!TheLXDoc().SurfaceGroups().Lookup(name, set) || !set)
            continue;
        if (n++ != index)
            continue;
        if (path)
            *path = full;
        return dynamic_cast<SurfacesKV*>(set);
    }
    return nullptr;
}

CString CSurfaceMgrDlg::GetSetFileName(int index) const
{
    CString path;
    if (index < 0 || !FileSetAt(index, &path))
        return CString();
    const CString folder = CurrentProjectFolder();
    CString lower = path, lowerFolder = folder;
    lower.MakeLower();
    lowerFolder.MakeLower();
    if (!folder.IsEmpty() && lower.Find(lowerFolder) == 0)
        path = path.Mid(folder.GetLength());
    return path;
}

namespace {
// ",key:bits" for every surface of the set that is shown, by its key in the
// set (its name in its file): the name shown may be one of its own where
// another surface has the file's.
CString ShownTokens(SurfacesKV* set)
{
    CString tokens;
    if (!set)
        return tokens;
    for (POSITION pos = set->surfaces().GetStartPosition(); pos;) {
        CString key;
        SurfaceKV* surface = nullptr;
        set->surfaces().GetNextAssoc(pos, key, surface);
        if (const int bits = surface ? DisplayBits(surface) : 0) {
            CString token;
            token.Format(L",%s:%d", key.GetString(), bits);
            tokens += token;
        }
    }
    return tokens;
}

SurfacesKV* OwnSet()
{
    Surfaces* set = nullptr;
    return TheLXDoc().SurfaceGroups().Lookup(kUserSurfaces, set) ? dynamic_cast<SurfacesKV*>(set) : nullptr;
}
}  // namespace

CString CSurfaceMgrDlg::GetSetConfig(int index) const
{
    SurfacesKV* set = index >= 0 ? FileSetAt(index, nullptr) : nullptr;
    if (!set)
        return CString();
    CString conf;
    conf.Format(L"%d", set->textVisible());
    ForEachSet([&](Surfaces* each) { conf += L"," + each->getName(); });
    // The surfaces shown, so that the project opens as it was left.
    return conf + ShownTokens(set);
}

CString CSurfaceMgrDlg::GetOwnSetConfig() const
{
    // The program's own set (the surface of the project's points) has no
    // file to sit beside, yet a surface ticked there is as much in force.
    return ShownTokens(OwnSet());
}

void CSurfaceMgrDlg::RestoreOwnSet(const CString& conf)
{
    if (!conf.IsEmpty())
        RestoreDisplays(OwnSet(), conf);
}

CString CSurfaceMgrDlg::GetJobSetsConfig() const
{
    // Each set by its key in the job, which a file's name for its surface
    // set does not change (a LandXML file's sets are all the one set).
    CString conf;
    SurfacesCollectionKV& sets = TheLXDoc().SurfaceGroups();
    for (POSITION pos = sets.GetStartPosition(); pos;) {
        CString key;
        Surfaces* each = nullptr;
        sets.GetNextAssoc(pos, key, each);
        auto* set = dynamic_cast<SurfacesKV*>(each);
        if (!set || set == OwnSet())
            continue;
        if (std::any_of(m_setFiles.begin(), m_setFiles.end(), [&](const auto& f) { return f.first == key; }))
            continue;
        const CString tokens = ShownTokens(set);
        if (!tokens.IsEmpty())
            conf += (conf.IsEmpty() ? L"" : L"|") + key + tokens;
    }
    return conf;
}

void CSurfaceMgrDlg::RestoreJobSets(const CString& conf)
{
    for (int start = 0; start < conf.GetLength();) {
        int end = conf.Find(L'|', start);
        if (end < 0)
            end = conf.GetLength();
        // The set's name stands where a file set keeps its text switch.
        const CString part = conf.Mid(start, end - start);
        start = end + 1;
        const int comma = part.Find(L',');
        if (comma <= 0)
            continue;
        const CString named = part.Left(comma);
        Surfaces* set = nullptr;
        // Settings kept before sets were kept by their key name the set as
        // the surface manager lists it.
        if (!TheLXDoc().SurfaceGroups().Lookup(named, set))
            ForEachSet([&](Surfaces* each) {
                if (!set && each->getName() == named)
                    set = each;
            });
        if (set)
            RestoreDisplays(dynamic_cast<SurfacesKV*>(set), part);
    }
}

void CSurfaceMgrDlg::RemoveSet(SurfacesKV* set)
{
    if (!set)
        return;
    std::vector<CString> names;
    ForEachSurface(set, [&](SurfaceKV* surface) {
        ForgetSurface(surface);
        if (surface->getNDCkey() != 0)
            nvgraphics::GraphicsDatabase::Default().DeleteByKey(static_cast<nvgraphics::Key>(surface->getNDCkey()));
        surface->setNDCkey(0);
        if (surface->getSourceType() == kSurfaceFromFile)
            dmClearSurface(surface->getNameChar());
    });
    set->surfaces().DeleteAll();
    const CString key = set->getName();
    SurfacesCollectionKV& sets = TheLXDoc().SurfaceGroups();
    if (set->getNDCkey() != 0)
        nvgraphics::GraphicsDatabase::Default().DeleteByKey(static_cast<nvgraphics::Key>(set->getNDCkey()));
    set->setNDCkey(0);
    for (POSITION pos = sets.GetStartPosition(); pos;) {
        CString name;
        Surfaces* held = nullptr;
        sets.GetNextAssoc(pos, name, held);
        if (held == set) {
            sets.RemoveKey(name);
            break;
        }
    }
    delete set;
    m_setFiles.erase(std::remove_if(m_setFiles.begin(), m_setFiles.end(),
                                    [&](const auto& f) { return f.first == key; }),
                     m_setFiles.end());
}

void CSurfaceMgrDlg::RemoveAllSets()
{
    if (m_tree.m_hWnd)
        m_tree.DeleteAllItems();
    ForEachSet([](Surfaces* set) {
        ForEachSurface(dynamic_cast<SurfacesKV*>(set), [](SurfaceKV* surface) { ForgetSurface(surface); });
    });
    TheLXDoc().SurfaceGroups().DeleteAll();
    m_setFiles.clear();
    m_treeFilled = 0;
    if (GetSafeHwnd())
        CloseModeless();
}

// ------------------------------------------------------------ the buttons

void CSurfaceMgrDlg::OnVolume()
{
    CKestrovaApp* app = app_object();
    CSurfaceVolumeDlg* volume = app ? app->GetSurfaceVolumeDlg() : nullptr;
    if (!volume)
        return;
    HideModeless();
    volume->ShowModeless(1);
    volume->RefreshSurfaceLists();
}

void CSurfaceMgrDlg::OnSettings()
{
    CSurfaceSettingDlg settings(this);
    if (settings.DoModal() == IDOK)
        RefreshAllSurfaces(1);
}

void CSurfaceMgrDlg::OnExport()
{
    SurfaceKV* surface = GetSelectedSurface(1);
    if (!surface)
        return;
    CString question;
    question.Format(CString(CLoadStr(IDS_EXPORT_NAME)).GetString(), surface->getName().GetString());
    CPrompt ask{GetAppTitle(), 4};
    if (ask.AskText(question, CString(), 0) != IDOK)
        return;
    const CString typed = ask.GetInputText();
    if (typed.Find(L" -") >= 0) {
        Tell(IDS_EXPORT_NAME_DASH);
        return;
    }
    for (int tries = 0; tries < 100; ++tries) {
        CFileBrowse chooser;
        chooser.SetTitle(CString(CLoadStr(IDS_EXPORT_TITLE)));
        chooser.SetFlags(20);
        chooser.SetFolder(CurrentProjectFolder());
        chooser.SetFilter(L"*.dmb", kFilter);
        if (chooser.DoModal() != 1)
            return;
        if (chooser.GetFileName().Find(L" -") >= 0) {
            Tell(IDS_EXPORT_FILE_DASH);
            continue;
        }
        const CString path = chooser.GetPathName();
        // Names and paths go whole to the library, however long.
        if (!dmWriteDMBfile(surface->getNameChar(), path.ToUtf8().c_str(), Ansi(typed).c_str())) {
            Tell(IDS_EXPORT_FAILED, path);
            return;
        }
        chooser.ShowPathMessage();
        return;
    }
}

void CSurfaceMgrDlg::OnOpen()
{
    CKestrovaApp* app = app_object();
    CFileBrowse chooser;
    chooser.SetTitle(CString(CLoadStr(IDS_OPEN_TITLE)));
    chooser.SetFlags(2);
    chooser.SetFolder(app ? app->GetDataPath() : CString());
    chooser.SetFilter(L"*.dmb", kFilter);
    if (chooser.DoModal() != 1)
        return;
    m_surfaceFile = chooser.GetPathName();
    if (chooser.GetFileName().Find(L" -") >= 0) {
        CPrompt prompt{CString(CLoadStr(IDS_OPEN_TITLE)), 4};
        prompt.ShowMessage(CString(CLoadStr(IDS_OPEN_DASH)));
        return;
    }
    OpenSetFile(m_surfaceFile, CString());
    // Whether read or refused, the tree follows the job's sets.
    FillTree(1);
}

void CSurfaceMgrDlg::OnRemove()
{
    HTREEITEM item = m_tree.m_hWnd ? m_tree.GetSelectedItem() : nullptr;
    if (!item) {
        Tell(IDS_REMOVE_NONE);
        return;
    }
    // The selected set goes, and with it its items.
    if (m_tree.GetParentItem(item) || m_tree.GetItemText(item) == kUserSurfaces)
        return;
    auto* held = reinterpret_cast<Surfaces*>(m_tree.GetItemData(item));
    SurfacesKV* set = nullptr;
    ForEachSet([&](Surfaces* each) {
        if (each == held)
            set = dynamic_cast<SurfacesKV*>(each);
    });
    m_tree.DeleteItem(item);
    if (set)
        RemoveSet(set);
    RedrawMap();
    UpdateRemoveButton();
}

void CSurfaceMgrDlg::OnCancel()
{
    // The dialog that opened the manager for its list takes the surveyor
    // back.
    CWnd* opener = nullptr;
    if (m_pendingCombo) {
        FillSurfaceCombo(m_pendingCombo);
        opener = m_pendingCombo->GetParent();
        m_pendingCombo = nullptr;
    }
    CKestrovaApp* app = app_object();
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    if (doc && !CurrentProjectFolder().IsEmpty())
        doc->SaveProjectSettings();
    HideModeless();
    if (opener && opener->m_hWnd) {
        opener->BringWindowToTop();
        opener->SetActiveWindow();
    }
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->PostMessage(WM_COMMAND, ID_TOOL_CLOSED, 0);
}

void CSurfaceMgrDlg::Layout()
{
    CRect r;
    GetClientRect(&r);
    LayoutFrame(r);
    // Settings, Volume, Open, Remove and Export along the bottom row, then
    // Cancel in the rest of it.
    const int h = sy(32);
    const int y = r.bottom - sy(1);
    const int w = std::min(r.Width() / 6 - sx(1), sx(100));
    int x = r.left + sx(1);
    for (CBtn* b : {&m_btnSettings, &m_btnVolume, &m_btnOpen, &m_btnRemove, &m_btnExport}) {
        if (b->m_hWnd)
            b->MoveWindow(x, y, w, h, TRUE);
        x += w + sx(1);
    }
    if (CBtn* cancel = GetCancelButton(); cancel && cancel->m_hWnd)
        cancel->MoveWindow(x, y, r.right - sx(1) - x, h, TRUE);
    if (m_tree.m_hWnd)
        m_tree.MoveWindow(r.left + sx(1), r.top + sy(1), r.Width() - sx(2), r.Height() - sy(3), TRUE);
    m_bLayoutDirty = 0;
}

void CSurfaceMgrDlg::OnPaint()
{
    CPaintDC dc(this);
    if (m_bLayoutDirty)
        Layout();
}
