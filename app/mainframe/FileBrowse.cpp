/*
 * Lets the user pick a folder or file from a tree that reads folders as they are opened, and hands
 * back the path. CFileBrowse owns the dialog and passes the caller's settings to it; they must be
 * set before DoModal, because OnInitDialog turns them into buttons, columns and the opening
 * folder. Selecting a tree item rewrites m_strFolder, forgets the chosen file and, for open and
 * save requests, refills the list; clicking a list row then sets m_strFileName and m_strPath. OnOK
 * does the final checks by request kind and keeps the dialog open by returning without calling the
 * base. The getters read the same members after the window has closed.
 */
#include "app/mainframe/FileBrowse.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "app/core/KestrovaApp.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/TextDlg.h"
#include "core/codepage.h"
#include "core/files.h"
#include "core/timeapi.h"
#include "draw/Png.h"
#include "framework/CDC.h"
#include "framework/DDX.h"
#include "framework/commctrl.h"
#include "framework/winuser.h"
#include "ui/CBtn.h"
#include "ui/CHiDpi.h"
#include "ui/CKVBaseApp.h"
#include "ui/CLoadStr.h"
#include "ui/ResourceImage.h"

#ifndef TVIS_DROPHILITED
#define TVIS_DROPHILITED 0x0008
#endif

namespace {

// Stored as item data in the tree. An unloaded folder owns one placeholder child, which gives it
// an expand button before its real children are read; a loaded folder needs no further reading.
// The root stands for "/" and adds no name to a path.
enum : int { kItemRoot = 0, kItemLoaded = 1, kItemUnloaded = 2, kItemPlaceholder = 3 };
// The limit is inclusive: a file of 500000 bytes is shown, one of 500001 is refused.
constexpr unsigned long long kMaxViewBytes = 500000;
constexpr UINT kFolderGone = 37630;

const CHiDpi* dpi() { return KVGetApp()->GetHiDpi(); }
int sx(int n) { return dpi()->ScaleX(n); }

bool is_folder(const WIN32_FIND_DATA& d) { return (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

// Folders as the program spells them: '/' between names, '/' at the end.
CString normal_folder(const CString& folder)
{
    // Backslashes are turned first, so that a trailing one already counts as the closing slash:
    // "\sd\Jobs\" becomes "/sd/Jobs/", not "/sd/Jobs//". An empty folder becomes "/". The closing
    // slash lets callers append a name or a pattern directly.
    CString f = folder;
    f.Replace(L'\\', L'/');
    if (f.IsEmpty() || f[f.GetLength() - 1] != L'/')
        f += L'/';
    return f;
}

// Stops at the first folder found, so a big directory need not be read to its end. The path must
// end in '/', since the pattern is simply appended. A folder that cannot be searched counts as
// having none.
bool has_subfolder(const CString& path)
{
    WIN32_FIND_DATA d{};
    HANDLE h = ::FindFirstFile(path + L"*", &d);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    bool found = false;
    do {
        if (is_folder(d)) {
            found = true;
            break;
        }
    } while (::FindNextFile(h, &d));
    ::FindClose(h);
    return found;
}

bool starts_with_nocase(const CString& text, const CString& prefix)
{
    // Equal texts count as a match too, which AddFolders needs to read the initial folder's own
    // children. Because both paths end in '/', "/sd/" is a prefix of "/SD/Jobs/" while "/sd2/" is
    // not.
    return text.GetLength() >= prefix.GetLength() && text.Left(prefix.GetLength()).CompareNoCase(prefix) == 0;
}

CString date_text(const FILETIME& ft)
{
    SYSTEMTIME st{};
    // A time that cannot be converted gives an empty cell instead of a made-up date.
    if (!::FileTimeToSystemTime(&ft, &st))
        return CString();
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0: March 2024 is stored as 124 and 2.
    tm.tm_year = st.wYear - 1900;
    tm.tm_mon = st.wMonth - 1;
    tm.tm_mday = st.wDay;
    tm.tm_hour = st.wHour;
    tm.tm_min = st.wMinute;
    char date[64] = {}, time[32] = {};
    CString text;
    // strftime returns 0 when the result does not fit, and its buffer is then not to be used. That
    // part is left out, and the separating blank is added only when a date precedes the time.
    if (std::strftime(date, sizeof(date), "%x", &tm) > 0)
        text = CString::FromUtf8(date);
    if (std::strftime(time, sizeof(time), "%H:%M", &tm) > 0) {
        if (!text.IsEmpty())
            text += L' ';
        text += CString::FromUtf8(time);
    }
    return text;
}

// Paints the picture over a magenta ground and adds the result with magenta as the mask colour, so
// the uncovered pixels turn transparent. False means that no slot was added; the caller then has
// to fill the slot itself to keep the later indexes right.
bool add_png(CImageList& list, int imageId, int cx, int cy)
{
    kv::draw::PngPicture picture;
    if (!kv::nvui::LoadResourceImage(imageId, picture))
        return false;
    CClientDC screen(nullptr);
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&screen, cx, cy);
    CBitmap* old = dc.SelectObject(&bitmap);
    const COLORREF mask = RGB(255, 0, 255);
    dc.FillSolidRect(0, 0, cx, cy, mask);
    CRect r(0, 0, cx, cy);
    dc.DrawPicture(picture.pixels(), &r);
    // The bitmap must be out of the device context before the image list reads it, as GDI does not
    // allow a selected bitmap to be used elsewhere.
    dc.SelectObject(old);
    return list.Add(&bitmap, mask) >= 0;
}

}  // namespace

// ---------------------------------------------------------------- dialog

IMPLEMENT_DYNAMIC(CFileBrowseKV, CXGDialog)

BEGIN_MESSAGE_MAP(CFileBrowseKV, CXGDialog)
ON_WM_PAINT()
ON_NOTIFY(TVN_SELCHANGED, IDC_FB_TREE, OnTreeSelChanged)
ON_NOTIFY(TVN_ITEMEXPANDING, IDC_FB_TREE, OnTreeItemExpanding)
ON_NOTIFY(NM_CLICK, IDC_FB_TREE, OnTreeClick)
ON_NOTIFY(NM_DBLCLK, IDC_FB_TREE, OnTreeDblClk)
ON_NOTIFY(NM_CLICK, IDC_FB_LIST, OnListClick)
ON_NOTIFY(NM_DBLCLK, IDC_FB_LIST, OnListDblClk)
ON_EN_CHANGE(IDC_FB_NAME, OnNameChange)
ON_EN_KILLFOCUS(IDC_FB_NAME, OnNameChange)
ON_COMMAND(IDC_XG_EXTRA, OnViewFile)
END_MESSAGE_MAP()

CFileBrowseKV::CFileBrowseKV(CWnd* pParent) : CXGDialog(IDD_FILEBROWSE, pParent) {}

CFileBrowseKV::~CFileBrowseKV() = default;

// The controls are bound before the text is exchanged. m_strTyped goes to the name field with
// UpdateData(FALSE), so a proposed name has to be settled before that call.
void CFileBrowseKV::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FB_TREE, m_tree);
    DDX_Control(pDX, IDC_FB_LIST, m_list);
    DDX_Control(pDX, IDC_FB_NAME_LABEL, m_nameLabel);
    DDX_Control(pDX, IDC_FB_NAME, m_nameField);
    DDX_Text(pDX, IDC_FB_NAME, m_strTyped);
}

// Works on m_strPath, so it is empty until a file has been chosen. "/sd/Site.DXF" gives "dxf", and
// a path ending in '.' gives an empty text.
CString CFileBrowseKV::GetFileExt() const
{
    const int dot = m_strPath.ReverseFind(L'.');
    if (dot < 0)
        return CString();
    CString ext = m_strPath.Mid(dot + 1);
    ext.MakeLower();
    return ext;
}

void CFileBrowseKV::ShowPathMessage()
{
    CString text;
    text.Format(CLoadStr(28544), static_cast<LPCTSTR>(m_strPath));
    CPrompt prompt(GetTitle(), 4);
    prompt.ShowMessage(text, CString(), nullptr, 594, 628);
}

// The figures are rounded, not cut: 1023 stays "1023 bytes", 1536 becomes "2 KB" and 1048576 "1
// MB". There is no larger unit, so 3 GB reads "3072 MB". The cast to int is reached only below
// 1024 and cannot overflow.
CString CFileBrowseKV::SizeText(unsigned long long bytes)
{
    CString text;
    if (bytes < 1024)
        text.Format(L"%d bytes", static_cast<int>(bytes));
    else if (bytes / 1024 < 1024)
        text.Format(L"%.0f KB", static_cast<double>(bytes) / 1024.0);
    else
        text.Format(L"%.0f MB", static_cast<double>(bytes) / 1048576.0);
    return text;
}

// A dot anywhere in the name counts as an extension and leaves it alone. Otherwise the pattern
// text without its stars is appended: "Site" with "*.dxf" gives "Site.dxf". "*" has no extension
// to offer, and "*.*" shrinks to a bare ".", so both return the name unchanged.
CString CFileBrowseKV::CompleteSaveName(const CString& name, const CString& patterns)
{
    if (name.Find(L'.') >= 0 || patterns == L"*" || patterns.Find(L'.') < 0)
        return name;
    CString ext = patterns;
    ext.Remove(L'*');
    if (ext == L".")
        return name;
    return name + ext;
}

int CFileBrowseKV::HasInvalidChars(const CString& name)
{
    // Both slashes are in the set, so a typed name cannot lead into another folder; OnOK joins it
    // directly to m_strFolder.
    return name.FindOneOf(L"*?\\/:\"'<>|") >= 0 ? 1 : 0;
}

// The view button follows OK, because both need a chosen file. The window tests let this be called
// while a button does not exist.
void CFileBrowseKV::EnableAccept(BOOL enable)
{
    if (CBtn* ok = GetOkButton(); ok && ok->m_hWnd)
        ok->EnableWindow(enable);
    if (m_nFlags & FB_VIEW)
        if (CBtn* extra = GetExtraButton(); extra && extra->m_hWnd)
            extra->EnableWindow(enable);
}

BOOL CFileBrowseKV::OnInitDialog()
{
    // The open project's folder is where its files are chosen; with it gone
    // (its card taken out) the chooser would open at the top of the device.
    // The surveyor is told instead, and the project is opened again from
    // the card once it is back (or closed).
    if (auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp()); app && app->IsProjectReady() && !app->ProjectFolderHolds()) {
        CString folder = app->GetProjectPath();
        // The closing slash is dropped for the message text only; the project path itself is
        // untouched.
        if (folder.Right(1) == L"/")
            folder = folder.Left(folder.GetLength() - 1);
        CString text;
        text.Format(CLoadStr(kFolderGone), folder.GetString());
        TellSurveyor(GetTitle(), text);
        // Leaves before the base initialisation, so the tree, list and name field are never bound
        // in this case.
        EndDialog(IDCANCEL);
        return FALSE;
    }
    if (m_nFlags & FB_VIEW) {
        SetButtonLayout(3);
        SetExtraButton(CLoadStr(28535));
    } else {
        SetButtonLayout(1);
    }
    // Tested in this order, so FB_FOLDER decides the caption when it is combined with another
    // request, and FB_OPEN comes before FB_SAVE.
    if (m_nFlags & FB_FOLDER)
        SetOkButton(CLoadStr(28536));
    else if (m_nFlags & FB_OPEN)
        SetOkButton(CLoadStr(28537));
    else if (m_nFlags & FB_SAVE)
        SetOkButton(CLoadStr(28538));
    // The surveyor's files are in the open project's folder, never among
    // the program's own; a file to save is proposed under the project's
    // name with the one pattern's extension.
    if (auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp())) {
        const CString project = app->GetProjectPath();
        if (!project.IsEmpty()) {
            if (m_strFolder.IsEmpty())
                m_strFolder = project;
            // Project "/sd/Jobs/Site7" with the pattern "*.dxf" proposes "Site7.dxf": the path is
            // closed with '/', the slash is cut off again and the part after the last '/' is kept.
            // A name the caller proposed wins, and a list of patterns offers no single extension,
            // so nothing is proposed for it. A project path of "/" leaves no name.
            if ((m_nFlags & FB_SAVE) && m_strTyped.IsEmpty() && m_strPatterns.Find(L',') < 0) {
                CString name = normal_folder(project);
                name = name.Left(name.GetLength() - 1);
                name = name.Mid(name.ReverseFind(L'/') + 1);
                if (!name.IsEmpty())
                    m_strTyped = CompleteSaveName(name, m_strPatterns);
            }
        }
    }
    CXGDialog::OnInitDialog();
    UpdateData(FALSE);

    // AddFolders compares this with paths that use '/' and end in '/'; an unnormalised folder
    // would never be found in the tree.
    m_strFolder = normal_folder(m_strFolder);

    m_images.Create(sx(16), dpi()->ScaleY(16), ILC_COLOR32 | ILC_MASK, 3, 1);
    // The order gives the image indexes: the root item uses 0 and folder items use 2.
    for (int image : {2894, 2891, 2893})
        if (!add_png(m_images, image, sx(16), dpi()->ScaleY(16))) {
            // A missing picture keeps its slot so the indexes stay right.
            CBitmap blank;
            CClientDC screen(nullptr);
            blank.CreateCompatibleBitmap(&screen, sx(16), dpi()->ScaleY(16));
            m_images.Add(&blank, RGB(0, 0, 0));
        }
    // The tree does not take ownership of the list, which is therefore a member and lives as long
    // as the dialog object.
    m_tree.SetImageList(&m_images, TVSIL_NORMAL);

    // AddFolders sets this when it meets m_strFolder on its way. It stays null when the folder is
    // "/" or does not exist; nothing is selected then, and m_strFolder keeps the text it was
    // given.
    m_hInitialItem = nullptr;
    HTREEITEM root = m_tree.InsertItem(CLoadStr(22338), 0, 0, TVI_ROOT, TVI_LAST);
    m_tree.SetItemData(root, kItemRoot);
    AddFolders(L"/", L"*", root);
    m_tree.Expand(root, TVE_EXPAND);
    if (m_hInitialItem) {
        m_tree.EnsureVisible(m_hInitialItem);
        m_tree.Expand(m_hInitialItem, TVE_EXPAND);
        m_tree.SelectItem(m_hInitialItem);
        // The drop highlight marks the current folder in addition to the selection. The item is
        // remembered so that OnTreeSelChanged can take the mark away again.
        m_tree.SetItemState(m_hInitialItem, TVIS_DROPHILITED, TVIS_DROPHILITED);
        m_hHighlighted = m_hInitialItem;
        // The match ignored letter case, so the path is taken back from the tree in the spelling
        // found on the device: "/sd/jobs/" may become "/sd/Jobs/".
        m_strFolder = GetItemPath(m_hInitialItem);
    }

    if (m_nFlags & (FB_OPEN | FB_SAVE)) {
        // Columns are numbered as they are added, so leaving one out closes the gap: with
        // FB_NO_SIZE the date is column 1. FillFileList counts in the same way, and the two must
        // stay in step.
        int column = 0;
        m_list.InsertColumn(column++, CLoadStr(22339), LVCFMT_LEFT, sx(120));
        if (!(m_nFlags & FB_NO_SIZE))
            m_list.InsertColumn(column++, CLoadStr(22340), LVCFMT_LEFT, sx(60));
        if (!(m_nFlags & FB_NO_DATE))
            m_list.InsertColumn(column++, CLoadStr(22341), LVCFMT_LEFT, sx(120));
        FillFileList(m_strFolder, m_strPatterns);
    }
    // A proposed name can be saved as it stands.
    if (!(m_nFlags & FB_FOLDER))
        EnableAccept((m_nFlags & FB_SAVE) && !m_strTyped.IsEmpty() ? TRUE : FALSE);
    if (m_nFlags & FB_SAVE)
        m_nameField.SetFocus();
    m_nameField.Init(EDITEX_KEYPAD, this);
    // The controls get their places in OnPaint, which does the layout while this is set.
    m_bLayoutDirty = 1;
    return FALSE;
}

// Inserts the folders matching path + pattern under parent, in the order the search returns them.
// The path must end in '/'. The names are gathered and the search closed first, so the recursion
// below does not hold one open search per level.
void CFileBrowseKV::AddFolders(const CString& path, const CString& pattern, HTREEITEM parent)
{
    WIN32_FIND_DATA d{};
    HANDLE h = ::FindFirstFile(path + pattern, &d);
    if (h == INVALID_HANDLE_VALUE)
        return;
    std::vector<CString> names;
    do {
        if (is_folder(d))
            names.emplace_back(d.cFileName);
    } while (::FindNextFile(h, &d));
    ::FindClose(h);

    // Each new item goes behind the last one that was inserted; an item that fails is skipped
    // without breaking the chain.
    HTREEITEM after = TVI_FIRST;
    for (const CString& name : names) {
        HTREEITEM item = m_tree.InsertItem(name, 2, 2, parent, after);
        if (!item)
            continue;
        after = item;
        m_tree.SetItemData(item, kItemLoaded);
        const CString full = path + name + L"/";
        if (full.CompareNoCase(m_strFolder) == 0)
            m_hInitialItem = item;
        // Only the branch that leads to the initial folder, and the initial
        // folder's own children, are read now; everything else waits until
        // it is opened, so a whole device is never walked at once.
        if (m_strFolder.GetLength() > 1 && starts_with_nocase(m_strFolder, full)) {
            AddFolders(full, L"*", item);
        } else if (has_subfolder(full)) {
            // The text of this child is not used: OnTreeItemExpanding deletes it before the real
            // children are added. A folder without subfolders gets no such child and stays marked
            // as loaded.
            HTREEITEM more = m_tree.InsertItem(L"More", 2, 2, item, TVI_LAST);
            m_tree.SetItemData(more, kItemPlaceholder);
            m_tree.SetItemData(item, kItemUnloaded);
        }
    }
}

// Climbs from the item to the root collecting names, then joins them in reverse: A under Jobs
// under sd gives "/sd/Jobs/A/". A placeholder stands for its parent, and the root gives "/". A
// null item gives an empty text, which is not the same as "/".
CString CFileBrowseKV::GetItemPath(HTREEITEM item) const
{
    if (!item)
        return CString();
    if (m_tree.GetItemData(item) == kItemPlaceholder)
        item = m_tree.GetParentItem(item);
    CString path = L"/";
    std::vector<CString> names;
    while (item) {
        const DWORD_PTR kind = m_tree.GetItemData(item);
        if (kind != kItemLoaded && kind != kItemUnloaded)
            break;
        names.push_back(m_tree.GetItemText(item));
        item = m_tree.GetParentItem(item);
    }
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        path += *it + L"/";
    return path;
}

void CFileBrowseKV::OnTreeItemExpanding(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
    HTREEITEM item = nm->itemNew.hItem;
    // Reads a folder's children the first time it opens. The kind then changes to loaded, so later
    // expanding or collapsing does not read it again, and folders created meanwhile do not show up
    // there.
    if (item && m_tree.GetItemData(item) == kItemUnloaded) {
        if (HTREEITEM child = m_tree.GetChildItem(item)) {
            m_tree.DeleteItem(child);
            AddFolders(GetItemPath(item), L"*", item);
            m_tree.SetItemData(item, kItemLoaded);
        }
    }
    *pResult = 0;
}

void CFileBrowseKV::OnTreeSelChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
    HTREEITEM item = nm->itemNew.hItem;
    if (item) {
        m_strFolder = GetItemPath(item);
        // A file of the previous folder must not remain chosen under the new one. A typed name is
        // kept, since OnOK joins it to whatever folder is current by then.
        m_strFileName.Empty();
        m_strPath.Empty();
        if (m_nFlags & (FB_OPEN | FB_SAVE))
            FillFileList(m_strFolder, m_strPatterns);
        // The old mark is cleared before the new one is set. Both can be the same item, and the
        // reverse order would then leave it unmarked.
        if (m_hHighlighted)
            m_tree.SetItemState(m_hHighlighted, 0, TVIS_DROPHILITED);
        m_tree.SetItemState(item, TVIS_DROPHILITED, TVIS_DROPHILITED);
        m_hHighlighted = item;
        if (m_nFlags & FB_OPEN)
            EnableAccept(FALSE);
    }
    *pResult = 0;
}

// Runs one search per pattern and collects the results before touching the list. For "*.dxf,*.xml"
// the comma is at 5, so the first search uses "*.dxf" and the next starts at 6 with "*.xml".
// Blanks after a comma are not trimmed. The folder must end in '/'.
void CFileBrowseKV::FillFileList(const CString& folder, const CString& patterns)
{
    struct Entry {
        CString name;
        unsigned long long size;
        FILETIME written;
    };
    std::vector<Entry> entries;
    // Patterns overlap ("*.*" and "*.txt"): a file is listed once.
    std::set<CString> seen;
    int start = 0;
    while (true) {
        const int comma = patterns.Find(L',', start);
        const CString pattern = comma < 0 ? patterns.Mid(start) : patterns.Mid(start, comma - start);
        WIN32_FIND_DATA d{};
        HANDLE h = ::FindFirstFile(folder + pattern, &d);
        // A pattern without matches gives no handle and is passed over; the other patterns still
        // count.
        if (h != INVALID_HANDLE_VALUE) {
            do {
                // Hidden files (a leading '.', as a project's lock file)
                // are the program's own, not the surveyor's.
                if (!is_folder(d) && d.cFileName[0] != L'.' && seen.insert(CString(d.cFileName)).second)
                    entries.push_back({CString(d.cFileName),
                                       (static_cast<unsigned long long>(d.nFileSizeHigh) << 32) | d.nFileSizeLow,
                                       d.ftLastWriteTime});
            } while (::FindNextFile(h, &d));
            ::FindClose(h);
        }
        if (comma < 0)
            break;
        start = comma + 1;
    }
    // Letter case is ignored, and the stable sort keeps names that differ only in case in the
    // order they were found.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.name.CompareNoCase(b.name) < 0; });
    m_list.DeleteAllItems();
    int index = 0;
    for (const Entry& e : entries) {
        const int row = m_list.InsertItem(index, e.name);
        if (row < 0)
            continue;
        // The index grows only for rows that were inserted, so the numbers stay without gaps.
        m_list.SetItemData(row, static_cast<DWORD_PTR>(index));
        int column = 1;
        if (!(m_nFlags & FB_NO_SIZE))
            m_list.SetItemText(row, column++, SizeText(e.size));
        if (!(m_nFlags & FB_NO_DATE))
            m_list.SetItemText(row, column++, date_text(e.written));
        ++index;
    }
}

// Without a selected row nothing changes, so a click on the empty part of the list keeps the
// earlier choice. When saving, the file's name is copied into the name field, because OnOK reads
// the name from there.
void CFileBrowseKV::TakeListSelection()
{
    const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0)
        return;
    m_strFileName = m_list.GetItemText(row, 0);
    m_strPath = m_strFolder + m_strFileName;
    if (m_nFlags & FB_SAVE) {
        m_strTyped = m_strFileName;
        m_nameField.SetWindowText(m_strTyped);
    }
    EnableAccept(TRUE);
}

void CFileBrowseKV::OnListClick(NMHDR*, LRESULT* pResult)
{
    TakeListSelection();
    *pResult = 0;
}

void CFileBrowseKV::OnListDblClk(NMHDR*, LRESULT* pResult)
{
    TakeListSelection();
    // The selection is tested again because TakeListSelection returns silently without one; a
    // double click on empty space would otherwise accept the file chosen before.
    if ((m_nFlags & (FB_OPEN | FB_SAVE)) && m_list.GetNextItem(-1, LVNI_SELECTED) >= 0)
        OnOK();
    *pResult = 0;
}

void CFileBrowseKV::OnTreeClick(NMHDR*, LRESULT* pResult)
{
    // A click on the folder that is already selected causes no selection change, so OK is disabled
    // here too until a file row is clicked again.
    if (m_nFlags & FB_OPEN)
        EnableAccept(FALSE);
    *pResult = 0;
}

void CFileBrowseKV::OnTreeDblClk(NMHDR*, LRESULT* pResult)
{
    if (m_nFlags & FB_FOLDER)
        OnOK();
    *pResult = 0;
}

void CFileBrowseKV::OnNameChange()
{
    // Only a name to save is typed; the hidden field of the other requests
    // (emptied when the dialog shows its data) must not disable OK.
    if (!m_nameField.m_hWnd || !(m_nFlags & FB_SAVE))
        return;
    m_nameField.GetWindowText(m_strTyped);
    // Any text enables OK, even blanks alone; OnOK trims the name and ignores an empty result.
    EnableAccept(m_strTyped.IsEmpty() ? FALSE : TRUE);
}

// For saving, the checks run in a fixed order: trim, add the extension, look for forbidden
// characters, ask m_acceptCheck, then look for an existing file. The extension comes early so that
// the later checks see the final name: " Site7 " with "*.dxf" is checked as "Site7.dxf".
void CFileBrowseKV::OnOK()
{
    if (!(m_nFlags & FB_SAVE)) {
        // The OK key of the key map reaches here even while OK is disabled:
        // opening needs a file.
        if ((m_nFlags & FB_OPEN) && !(m_nFlags & FB_FOLDER) && m_strPath.IsEmpty())
            return;
        CXGDialog::OnOK();
        return;
    }
    if (m_nameField.m_hWnd)
        m_nameField.GetWindowText(m_strTyped);
    CString name = m_strTyped;
    name.Trim();
    if (name.IsEmpty())
        return;
    name = CompleteSaveName(name, m_strPatterns);
    if (HasInvalidChars(name)) {
        CPrompt prompt(GetTitle(), 4);
        prompt.ShowMessage(CLoadStr(28539), CString(), nullptr, 594, 628);
        return;
    }
    // No check set means that any name passes this step. A refusal leaves m_strFileName and
    // m_strPath as they were and selects the whole typed text, so that typing replaces it.
    if (m_acceptCheck) {
        const CString refusal = m_acceptCheck(m_strFolder + name);
        if (!refusal.IsEmpty()) {
            CPrompt prompt(GetTitle(), 4);
            prompt.ShowMessage(refusal, CString(), nullptr, 594, 628);
            m_nameField.SetFocus();
            m_nameField.SetSel(0, -1);
            return;
        }
    }
    m_strFileName = name;
    m_strPath = m_strFolder + name;
    // The name is the surveyor's: only a file of exactly this name is
    // replaced, one differing in letter case is another file.
    if (kv::named_path_exists(m_strPath)) {
        // With FB_ASK_OVERWRITE the user may agree to replace the file, and any answer but 1
        // returns to the dialog. Without the flag an existing name is refused outright.
        if (m_nFlags & FB_ASK_OVERWRITE) {
            CPrompt prompt(GetTitle(), 4);
            if (prompt.AskYesNo(CLoadStr(28540), 1) != 1)
                return;
        } else {
            CPrompt prompt(GetTitle(), 4);
            prompt.ShowMessage(CLoadStr(28541), CString(), nullptr, 594, 628);
            return;
        }
    }
    CXGDialog::OnOK();
}

void CFileBrowseKV::OnViewFile()
{
    // The file may have gone since it was listed, so its existence is tested again.
    if (m_strPath.IsEmpty() || !kv::path_exists(m_strPath))
        return;
    const std::string disk = kv::resolve_path(m_strPath);
    std::ifstream in(disk, std::ios::binary | std::ios::ate);
    if (!in)
        return;
    // The stream was opened at its end, so the position is the file size; a failed query gives -1,
    // which is refused along with files that are too big.
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<unsigned long long>(size) > kMaxViewBytes) {
        CPrompt prompt(GetTitle(), 4);
        prompt.ShowMessage(CLoadStr(28542), CString(), nullptr, 594, 628);
        return;
    }
    // Reading would otherwise start at the end and yield nothing.
    in.seekg(0);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CTextDlg viewer(nullptr);
    // Read as the import reads it: UTF-8 with or without its mark, else the
    // ANSI code page.
    viewer.ShowText(CLoadStr(28543), CString(kv::decode_text(bytes, kv::text_kind(bytes))), 0);
}

void CFileBrowseKV::OnPaint()
{
    // Constructed even when there is nothing to lay out: it validates the window area, and without
    // it Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    if (!m_bLayoutDirty || !m_hWnd)
        return;
    CRect f;
    GetClientRect(&f);
    LayoutFrame(f);
    const int L = f.left, T = f.top;
    const int W = f.Width(), H = f.Height();
    CRect nameClient(0, 0, 0, 0);
    if (m_nameField.m_hWnd)
        m_nameField.GetClientRect(&nameClient);
    const int e = nameClient.Height();
    const bool save = (m_nFlags & FB_SAVE) != 0;
    const bool folderOnly = (m_nFlags & FB_FOLDER) != 0;
    if (KVGetApp()->IsLandscape()) {
        // For H = 400 and a name field 30 high, saving gives p = 366: tree and list cover 1 to 367
        // and the name row 368 to 398. Without saving they use the whole height.
        const int p = save ? H - e - 4 : H - 2;
        m_tree.MoveWindow(L + 1, T + 1, folderOnly ? W - 2 : W / 2, p);
        m_list.MoveWindow(L + W / 2 + 2, T + 1, W - W / 2 - L - 3, p);
        m_nameLabel.MoveWindow(L + 8, T + p + 2, sx(90), e);
        m_nameField.MoveWindow(L + 8 + sx(90), T + p + 2, W - L - sx(90) - 9, e);
    } else {
        // Tree and list share the height one above the other. For H = 600 and a field 30 high, p
        // is 282: the tree covers 1 to 283, the list 284 to 566 and the name row 567 to 597.
        const int p = save ? (H - e - 2) / 2 - 2 : H / 2 - 2;
        m_tree.MoveWindow(L + 1, T + 1, W - 2, folderOnly ? H - 2 : p);
        m_list.MoveWindow(L + 1, T + p + 2, W - 2, p);
        m_nameLabel.MoveWindow(L + 8, T + 2 * p + 3, sx(90), e);
        m_nameField.MoveWindow(L + 8 + sx(90), T + 2 * p + 3, W - L - sx(90) - 9, e);
    }
    m_nameLabel.ShowWindow(save ? SW_SHOW : SW_HIDE);
    m_nameField.ShowWindow(save ? SW_SHOW : SW_HIDE);
    m_list.ShowWindow(folderOnly ? SW_HIDE : SW_SHOW);
    m_bLayoutDirty = 0;
}

// ---------------------------------------------------------------- request

CFileBrowse::CFileBrowse() : m_pDialog(new CFileBrowseKV(nullptr)) {}

// The dialog object lives as long as the request, so the results can be read after its window is
// gone.
CFileBrowse::~CFileBrowse() { delete m_pDialog; }

void CFileBrowse::SetTitle(const CString& title)
{
    if (m_pDialog)
        m_pDialog->SetTitle(title);
}

void CFileBrowse::SetHelpFile(const CString& page)
{
    if (m_pDialog)
        m_pDialog->SetHelpFile(page);
}

void CFileBrowse::SetFlags(int flags)
{
    if (m_pDialog)
        m_pDialog->SetFlags(flags);
}

void CFileBrowse::SetFilter(const CString& patterns, const CString& description)
{
    // The description is merely stored. Empty patterns become "*" in SetPattern.
    m_strFilterDescription = description;
    if (m_pDialog)
        m_pDialog->SetPattern(patterns);
}

void CFileBrowse::SetFolder(const CString& folder)
{
    if (m_pDialog)
        m_pDialog->SetFolder(folder);
}

void CFileBrowse::SetProposedName(const CString& name)
{
    if (m_pDialog)
        m_pDialog->SetProposedName(name);
}

void CFileBrowse::SetAcceptCheck(CFileBrowseKV::AcceptCheck check)
{
    // The callable is moved into the dialog; passing an empty one removes the check.
    if (m_pDialog)
        m_pDialog->SetAcceptCheck(std::move(check));
}

int CFileBrowse::DoModal()
{
    // 2 equals IDCANCEL, so a missing dialog looks like a cancelled one to the caller.
    if (!m_pDialog)
        return 2;
    return static_cast<int>(m_pDialog->DoModal());
}

// Read these after DoModal has returned 1, since cancelling does not clear them. A plain folder
// request leaves path and file name empty and answers through GetFolder, whose result ends in '/'.
CString CFileBrowse::GetPathName() const { return m_pDialog ? m_pDialog->GetPathName() : CString(); }
CString CFileBrowse::GetFileName() const { return m_pDialog ? m_pDialog->GetFileName() : CString(); }
CString CFileBrowse::GetFolder() const { return m_pDialog ? m_pDialog->GetFolder() : CString(); }
CString CFileBrowse::GetFileExt() const { return m_pDialog ? m_pDialog->GetFileExt() : CString(); }

void CFileBrowse::ShowPathMessage()
{
    if (m_pDialog)
        m_pDialog->ShowPathMessage();
}
