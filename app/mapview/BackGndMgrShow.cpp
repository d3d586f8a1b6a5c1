// The background layer manager's window: the tree of layers with its
// pictures, the taps that show and hide layers, and the add, remove and
// properties buttons.
#include <algorithm>

#include "app/core/CurrentProject.h"
#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/mainframe/FileBrowse.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/BackGndDlgs.h"
#include "app/mapview/BackGndMgrDlg.h"
#include "app/mapview/NDCView.h"
#include "app/project/DXFCollectionKV.h"
#include "app/project/LXDocKV.h"
#include "app/rawdata/ProjectFiles.h"
#include "draw/Png.h"
#include "framework/CDC.h"
#include "framework/CWinApp.h"
#include "ui/CHiDpi.h"
#include "ui/CLoadStr.h"
#include "ui/ResourceImage.h"

namespace {

constexpr UINT IDS_TITLE = 28839, IDS_ADD_TITLE = 28841;
constexpr UINT IDS_ADD = 15006, IDS_REMOVE = 15007, IDS_PROPERTIES = 15008;
constexpr UINT IDS_REMOVE_NONE = 28845, IDS_PROPERTIES_NONE = 15640, IDS_LOADED = 15018, IDS_OTHER_TYPE = 15278;

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

// Design measures pass through here on their way to pixels. Without an app object or its DPI
// helper the value comes back unscaled, so callers need no check of their own.
int sx(int v)
{
    CKestrovaApp* app = App();
    return app && app->GetHiDpi() ? app->GetHiDpi()->ScaleX(v) : v;
}

int sy(int v)
{
    CKestrovaApp* app = App();
    return app && app->GetHiDpi() ? app->GetHiDpi()->ScaleY(v) : v;
}

// One tree picture, blended on the tree's background so no mask colour
// shows round its soft edges; a missing picture keeps its slot.
void AddPicture(CImageList& list, int imageId, int cx, int cy)
{
    kv::draw::PngPicture picture;
    CClientDC screen(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&screen, cx, cy);
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    CBitmap* old = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, cx, cy, ::GetSysColor(COLOR_WINDOW));
    if (kv::nvui::LoadResourceImage(imageId, picture)) {
        CRect r(0, 0, cx, cy);
        dc.DrawPicture(picture.pixels(), &r);
    }
    // The bitmap has to leave the DC before the image list gets it, since a bitmap still selected
    // into a DC cannot be read reliably by another GDI call.
    dc.SelectObject(old);
    list.Add(&bitmap, RGB(255, 0, 255));
}

// Does nothing while there is no app or no map view, so the handlers below can call it at any
// time.
void Redraw()
{
    if (CKestrovaApp* app = App(); app && app->GetNDCView())
        app->GetNDCView()->UpdateDisplay(0);
}

// The child kind of a file kind, the file kind of a root.
int ChildKind(int fileKind)
{
    switch (fileKind) {
    case CBackGndMgrDlg::LayerKindDxfFile: return CBackGndMgrDlg::LayerKindDxfLayer;
    case CBackGndMgrDlg::LayerKindDatabase: return CBackGndMgrDlg::LayerKindDatabaseLayer;
    case CBackGndMgrDlg::LayerKindLandXmlFile: return CBackGndMgrDlg::LayerKindLandXmlGroup;
    // Pictures end up here: they have no child records and stay leaves in the tree.
    default: return -1;
    }
}

}  // namespace

// Taps on the layer pictures are not routed through this map; PreTranslateMessage takes them
// before the tree sees the mouse message.
BEGIN_MESSAGE_MAP(CBackGndMgrDlg, CXGDialog)
ON_WM_PAINT()
ON_NOTIFY(NM_CLICK, CBackGndMgrDlg::IDC_BG_TREE, OnClickTree)
ON_BN_CLICKED(CBackGndMgrDlg::IDC_BG_ADD, OnAdd)
ON_BN_CLICKED(CBackGndMgrDlg::IDC_BG_REMOVE, OnRemove)
ON_BN_CLICKED(CBackGndMgrDlg::IDC_BG_PROPERTIES, OnProperties)
ON_NOTIFY(NM_DBLCLK, CBackGndMgrDlg::IDC_BG_TREE, OnDblClickTree)
END_MESSAGE_MAP()

void CBackGndMgrDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    // DoDataExchange runs on each UpdateData call, but a control may be subclassed just once per
    // window; the handle test keeps later calls from attaching again.
    if (!m_tree.m_hWnd)
        m_tree.SubclassDlgItem(IDC_BG_TREE, this);
}

BOOL CBackGndMgrDlg::OnInitDialog()
{
    SetTitle(CString(CLoadStr(IDS_TITLE)));
    SetHelpFile(L"DXF_Layer_Manager.htm");
    SetButtonLayout(2);
    CXGDialog::OnInitDialog();
    struct {
        CBtn& button;
        int id;
        UINT caption;
    } buttons[] = {{m_btnAdd, IDC_BG_ADD, IDS_ADD},
                   {m_btnRemove, IDC_BG_REMOVE, IDS_REMOVE},
                   {m_btnProperties, IDC_BG_PROPERTIES, IDS_PROPERTIES}};
    for (auto& b : buttons) {
        // A button already attached goes straight to its setup. One whose control cannot be
        // subclassed is skipped, and the others are still prepared.
        if (!b.button.m_hWnd && !b.button.SubclassDlgItem(b.id, this))
            continue;
        b.button.Initialize(this, b.id, 0, CString(), 0, 0, 1);
        b.button.SetWindowText(CLoadStr(b.caption));
        b.button.SetSpecialFont(11, 0);
    }
    // The image list member can still hold the list of an earlier window, so that one is deleted
    // before Create makes another at the current scale.
    m_images.DeleteImageList();
    m_images.Create(sx(16), sy(16), ILC_COLOR32 | ILC_MASK, 16, 16);
    // Order matters: each picture takes the next index, so 2843 becomes image 0, 2841 image 1,
    // 2842 image 2 and 2844 image 3. The image numbers in the records refer to these positions.
    for (int image : {2843, 2841, 2842, 2844})
        AddPicture(m_images, image, sx(16), sy(16));
    // This runs DoDataExchange, which attaches m_tree if that has not happened yet; the image list
    // can be set only after it.
    UpdateData(FALSE);
    if (m_tree.m_hWnd)
        m_tree.SetImageList(&m_images, TVSIL_NORMAL);
    // The window is new: every record's item went with the old one.
    for (auto& r : m_layers)
        r->item = nullptr;
    // The records in m_layers outlive the window, so the fixed ones are built once per dialog
    // object. ShowManager reads the same flag to tell whether there are records to refresh.
    if (m_treeBuilt == 0) {
        BuildRootItems();
        m_treeBuilt = 1;
    }
    // The controls are placed at the first OnPaint, which finds this flag set.
    m_bLayoutDirty = 1;
    RefreshDatabaseLayers();
    // Comes last, because it draws the tree from whatever records the steps above have left in
    // m_layers.
    SyncTree();
    return TRUE;
}

// Only fills m_layers and creates no tree items; SyncTree does that later. The database and its
// default layer are looked up before they are added, so a second run makes no duplicates of them.
void CBackGndMgrDlg::BuildRootItems()
{
    // The project-data node first, with the default layer of the
    // feature-code file; then the DXF, LandXML and picture roots.
    RecTree* projectRoot = Root(LayerKindProjectRoot);
    projectRoot->image = kImageRoot;
    RecTree* database = FindRecord(LayerKindDatabase);
    if (!database) {
        auto record = std::make_unique<RecTree>();
        record->kind = LayerKindDatabase;
        record->label = CString(CLoadStr(28838));
        // The database node has no file of its own, so its label doubles as its path. The default
        // layer below copies that path, which is how SyncTree finds its parent.
        record->path = record->label;
        // The plain pointer is taken before ownership moves into m_layers. It stays valid when
        // further records are pushed, because only the unique_ptr moves and not the record.
        database = record.get();
        m_layers.push_back(std::move(record));
    }
    const CString defaultLabel = CString(CLoadStr(28840));
    if (!FindRecord(LayerKindDatabaseLayer, defaultLabel)) {
        auto record = std::make_unique<RecTree>();
        record->kind = LayerKindDatabaseLayer;
        record->label = defaultLabel;
        record->path = database->path;
        record->visible = 1;
        m_layers.push_back(std::move(record));
    }
    for (int kind : {LayerKindDxfRoot, LayerKindLandXmlRoot, LayerKindImageRoot})
        Root(kind)->image = kImageRoot;
}

// Turns a tree item back into its record. The pointer stored in the item is compared with the
// addresses in m_layers before anything reads through it, so an item whose record has been removed
// yields null.
RecTree* CBackGndMgrDlg::RecordOf(HTREEITEM item) const
{
    if (!item || !m_tree.m_hWnd)
        return nullptr;
    auto* held = reinterpret_cast<RecTree*>(m_tree.GetItemData(item));
    for (const auto& r : m_layers)
        if (r.get() == held)
            return held;
    return nullptr;
}

// An empty label matches any record of the kind and returns the first in list order; this is how
// roots and the database node are found.
RecTree* CBackGndMgrDlg::FindRecord(int kind, const CString& label) const
{
    for (const auto& r : m_layers)
        if (r->kind == kind && (label.IsEmpty() || r->label == label))
            return r.get();
    return nullptr;
}

// Throws the tree away and rebuilds it from m_layers, so callers change the records first and then
// call this. Nodes the user had collapsed come back expanded.
void CBackGndMgrDlg::SyncTree()
{
    if (!m_tree.m_hWnd)
        return;
    // The selection is remembered as a record, since item handles die with DeleteAllItems while
    // records do not.
    RecTree* selected = RecordOf(m_tree.GetSelectedItem());
    m_tree.DeleteAllItems();
    for (auto& r : m_layers)
        r->item = nullptr;
    auto insert = [&](RecTree* r, HTREEITEM parent) {
        r->item = m_tree.InsertItem(r->label, r->image, r->image, parent, TVI_LAST);
        m_tree.SetItemData(r->item, reinterpret_cast<DWORD_PTR>(r));
    };
    // Each pair names a root kind and the kind of file listed under it; the order of the rows is
    // the order of the roots on screen.
    static const int kRoots[][2] = {{LayerKindProjectRoot, LayerKindDatabase},
                                    {LayerKindDxfRoot, LayerKindDxfFile},
                                    {LayerKindLandXmlRoot, LayerKindLandXmlFile},
                                    {LayerKindImageRoot, LayerKindImage}};
    for (const auto& [rootKind, fileKind] : kRoots) {
        RecTree* root = FindRecord(rootKind);
        if (!root)
            continue;
        root->image = kImageRoot;
        insert(root, TVI_ROOT);
        for (const auto& file : m_layers) {
            if (file->kind != fileKind)
                continue;
            insert(file.get(), root->item);
            const int childKind = ChildKind(fileKind);
            // Records are flat: a child belongs to a file when its kind fits and both carry the
            // same path. For a DXF file with path P, these are the LayerKindDxfLayer records whose
            // path is P.
            for (const auto& child : m_layers)
                if (child->kind == childKind && child->path == file->path)
                    insert(child.get(), file->item);
            // Layers of DXF files and of the database are sorted by name; LandXML groups keep the
            // order of their records.
            if (fileKind == LayerKindDxfFile || fileKind == LayerKindDatabase)
                m_tree.SortChildren(file->item);
            // Expanding works only once the children exist, so it follows their insertion.
            m_tree.Expand(file->item, TVE_EXPAND);
        }
        m_tree.Expand(root->item, TVE_EXPAND);
    }
    // All item handles were cleared above, so a non-null one here was set by this rebuild. A
    // record that got no item leaves nothing selected.
    if (selected && selected->item)
        m_tree.SelectItem(selected->item);
}

void CBackGndMgrDlg::Layout()
{
    CRect r;
    GetClientRect(&r);
    LayoutFrame(r);
    // Add, Remove and Properties share the bottom row with the dialog's own
    // button, which takes the rest of it.
    const int w = std::min(sx(100), r.Width() / 4 - 1);
    const int h = GetButtonBarHeight() > 0 ? GetButtonBarHeight() : sy(32);
    const int y = r.bottom - 1;
    // For r from 0 to 400 at 100% scale, w is min(100, 99) = 99. The three buttons start at 1, 101
    // and 201, and the cancel button starts at 301 with a width of 98.
    int x = r.left + 1;
    for (CBtn* b : {&m_btnAdd, &m_btnRemove, &m_btnProperties}) {
        if (b->m_hWnd)
            b->MoveWindow(x, y, w, h, TRUE);
        // Advances even when the button has no window, so the others keep their places.
        x += w + 1;
    }
    if (CBtn* cancel = GetCancelButton(); cancel && cancel->m_hWnd)
        cancel->MoveWindow(x, y, r.right - x - 1, h, TRUE);
    if (m_tree.m_hWnd)
        m_tree.MoveWindow(r.left + 1, r.top + 1, r.Width() - 2, r.Height() - 3, TRUE);
    m_bLayoutDirty = 0;
}

void CBackGndMgrDlg::OnPaint()
{
    // The paint DC is needed although nothing is drawn with it: constructing it validates the
    // window, and without that WM_PAINT would keep arriving.
    CPaintDC dc(this);
    if (m_bLayoutDirty)
        Layout();
}

// Switches the visible flags in the records and leaves it to ApplyVisibility to carry them
// further. A tap on a file changes its children, a tap on a layer or picture changes just that
// record.
void CBackGndMgrDlg::TapImage(RecTree* record)
{
    if (!record)
        return;
    switch (record->kind) {
    case LayerKindDxfFile:
    case LayerKindDatabase:
    case LayerKindLandXmlFile: {
        // A file shown in full or in part hides all its layers; a hidden
        // one shows them all.
        const int to = record->visible ? 0 : 1;
        const int childKind = ChildKind(record->kind);
        // For the database all records of the child kind follow, whatever their path; for DXF and
        // LandXML files only those sharing the file's path do. The file's own flag is read above
        // but not written here.
        for (auto& r : m_layers)
            if (r->kind == childKind && (record->kind == LayerKindDatabase || r->path == record->path))
                r->visible = to;
        break;
    }
    case LayerKindImage:
    case LayerKindDxfLayer:
    case LayerKindDatabaseLayer:
    case LayerKindLandXmlGroup:
        record->visible = record->visible ? 0 : 1;
        break;
    // Roots have nothing to switch, so ApplyVisibility is not run for them.
    default:
        return;
    }
    ApplyVisibility();
}

BOOL CBackGndMgrDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg && pMsg->message == WM_LBUTTONDOWN && m_tree.m_hWnd && pMsg->hwnd == m_tree.m_hWnd) {
        UINT flags = 0;
        // The casts to short keep the sign of the coordinates, which can be negative while the
        // mouse is captured or on a screen to the left.
        const CPoint at(static_cast<short>(LOWORD(pMsg->lParam)), static_cast<short>(HIWORD(pMsg->lParam)));
        HTREEITEM item = m_tree.HitTest(at, &flags);
        // Only a hit on the picture itself toggles; a click on the label or the expand button just
        // goes on to the tree.
        if (item && flags == TVHT_ONITEMICON)
            TapImage(RecordOf(item));
    }
    // The tap also selects: the tree hears of it as well.
    return CXGDialog::PreTranslateMessage(pMsg);
}

// Zero lets the tree carry on with its own click handling; the toggling has already been done on
// the button-down message.
void CBackGndMgrDlg::OnClickTree(NMHDR*, LRESULT* result)
{
    if (result)
        *result = 0;
}

void CBackGndMgrDlg::OnDblClickTree(NMHDR*, LRESULT* result)
{
    if (result)
        *result = 0;
    RecTree* r = RecordOf(m_tree.GetSelectedItem());
    // Other kinds stop here, because OnProperties would answer them with a message, and a double
    // click on them should just expand or collapse.
    if (r && (r->kind == LayerKindDxfFile || r->kind == LayerKindImage))
        OnProperties();
}

void CBackGndMgrDlg::Tell(UINT message) { Message(CString(CLoadStr(message))); }

void CBackGndMgrDlg::RemoveRecordsOf(const CString& path, int fileKind, int childKind)
{
    // The records move here first and die when the function returns. A path that refers to a
    // member of one of them therefore stays readable during the scan, and RecordOf no longer finds
    // these records while their items are deleted.
    std::vector<std::unique_ptr<RecTree>> taken;
    for (auto it = m_layers.begin(); it != m_layers.end();) {
        if (((*it)->kind == fileKind || (*it)->kind == childKind) && (*it)->path == path) {
            taken.push_back(std::move(*it));
            it = m_layers.erase(it);
        } else {
            ++it;
        }
    }
    // Children before their file, so no item is deleted twice.
    for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
        if ((*it)->kind == LayerKindDxfLayer && (*it)->dxfObject)
            (*it)->dxfObject->CacheUnload();
        if ((*it)->item && m_tree.m_hWnd)
            m_tree.DeleteItem((*it)->item);
    }
}

// Whole DXF files, pictures and LandXML files can be removed. Single layers, the database node,
// the roots and an empty selection get the message instead, and the tree is left as it is.
void CBackGndMgrDlg::OnRemove()
{
    RecTree* r = RecordOf(m_tree.GetSelectedItem());
    switch (r ? r->kind : -1) {
    case LayerKindDxfFile:
        RemoveDxfFile(r);
        break;
    case LayerKindImage:
        RemoveImageLayer(r);
        break;
    case LayerKindLandXmlFile: {
        const CString path = r->path;
        // This destroys the record r points to, so r must not be used afterwards.
        RemoveRecordsOf(path, LayerKindLandXmlFile, LayerKindLandXmlGroup);
        TheLXDoc().ResetCollections();
        Redraw();
        break;
    }
    default:
        Tell(IDS_REMOVE_NONE);
        return;
    }
    SyncTree();
}

void CBackGndMgrDlg::OnProperties()
{
    RecTree* r = RecordOf(m_tree.GetSelectedItem());
    if (r && r->kind == LayerKindDxfFile) {
        CBackGndDXFDlg dialog;
        if (dialog.EditLayer(r) == IDOK) {
            // Applied before the redraw, so that the view is drawn with the new text setting.
            ApplyDxfTextFlag(r);
            Redraw();
        }
        return;
    }
    if (r && r->kind == LayerKindImage) {
        CBackGndImageDlg dialog;
        if (dialog.EditLayer(r) == IDOK)
            Redraw();
        return;
    }
    Tell(IDS_PROPERTIES_NONE);
}

// Uses the selection to preselect a file type. The numbers are positions in the combined filter
// list of AddFile: 1 for DXF, 2 for LandXML, 3 for JPEG, so reordering that list means changing
// them here too.
void CBackGndMgrDlg::OnAdd()
{
    RecTree* r = RecordOf(m_tree.GetSelectedItem());
    int filter = 1;
    switch (r ? r->kind : -1) {
    case LayerKindImageRoot:
    case LayerKindImage: filter = 3; break;
    case LayerKindLandXmlRoot:
    case LayerKindLandXmlFile: filter = 2; break;
    default: filter = 1; break;
    }
    AddFile(0, filter);
}

// Returns 1 when the path is new. Child records carry their file's path, so they count as a match
// as well.
int CBackGndMgrDlg::CheckNotLoaded(const CString& path)
{
    for (const auto& r : m_layers) {
        if (r->path == path) {
            Tell(IDS_LOADED);
            return 0;
        }
    }
    return 1;
}

// Returns 1 once the file has been handed to one of the add functions, and 0 when the user
// cancels, the file is already listed or its type is unknown. A fileType of 1 to 3 limits the
// browser to that type; other values offer all types.
int CBackGndMgrDlg::AddFile(int fileType, int filterIndex)
{
    CFileBrowse browse;
    browse.SetTitle(CString(CLoadStr(IDS_ADD_TITLE)));
    browse.SetFlags(2);
    CKestrovaApp* app = App();
    browse.SetFolder(app && !app->GetDataPath().IsEmpty() ? app->GetDataPath() : CurrentProjectFolder());
    switch (fileType) {
    case 1:
        browse.SetFilter(L"*.dxf", L"AutoCad Dxf(*.dxf)|*.dxf||");
        browse.SetFilterIndex(1);
        break;
    case 2:
        browse.SetFilter(L"*.xml", L"LandXML (*.xml)|*.xml||");
        browse.SetFilterIndex(1);
        break;
    case 3:
        browse.SetFilter(L"*.jpg,*.tif", L"Jpeg Image (*.jpg)|*.jpg| Tiff Image (*.tif)|*.tif||");
        browse.SetFilterIndex(1);
        break;
    default:
        browse.SetFilter(L"*.dxf,*.xml,*.jpg,*.tif", L"AutoCAD Dxf(*.dxf)|*.dxf| LandXML (*.xml)|*.xml| Jpeg "
                                                     L"Image (*.jpg)|*.jpg| Tiff Image (*.tif)|*.tif||");
        // Anything outside 1 to 3 falls back to DXF; ShowManager passes 0 and ends up there.
        browse.SetFilterIndex(filterIndex >= 1 && filterIndex <= 3 ? filterIndex : 1);
        break;
    }
    if (browse.DoModal() != 1)
        return 0;
    const CString path = browse.GetPathName();
    if (path.IsEmpty() || !CheckNotLoaded(path))
        return 0;
    // The extension of the chosen file decides, not the filter it was picked with. Lower case
    // makes PLAN.DXF and plan.dxf take the same branch.
    CString extension = CProjectFiles::GetFileExtension(path);
    extension.MakeLower();
    if (extension == L"dxf")
        AddDxfFile(path, CString());
    else if (extension == L"xml")
        AddLandXmlFile(path, CString(), 0, 1);
    else if (extension == L"jpg" || extension == L"tif")
        AddImageFile(path, extension, CString());
    else {
        Message(path + L"\r\n\r\n" + CString(CLoadStr(IDS_OTHER_TYPE)));
        return 0;
    }
    SyncTree();
    return 1;
}

int CBackGndMgrDlg::ShowManager(int show, int openAdd, int fileType)
{
    // Before the first opening there is nothing to refresh, as OnInitDialog does it after building
    // the records.
    if (m_treeBuilt == 1)
        RefreshDatabaseLayers();
    const int shown = ShowModeless(show);
    if (openAdd == 1)
        AddFile(fileType, 0);
    return shown;
}

// Hides the window instead of ending the dialog, so the records stay for the next opening.
// Settings are saved only when a document and a project folder exist.
void CBackGndMgrDlg::CloseManager()
{
    CKestrovaApp* app = App();
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    if (doc && !CurrentProjectFolder().IsEmpty())
        doc->SaveProjectSettings();
    HideModeless();
    // Posted rather than sent, so the frame reacts after this handler has returned.
    if (CWnd* frame = AfxGetMainWnd(); frame && frame->m_hWnd)
        frame->PostMessage(WM_COMMAND, ID_TOOL_CLOSED, 0);
}

// Escape arrives here too, so it also saves the settings and tells the frame.
void CBackGndMgrDlg::OnCancel() { CloseManager(); }
