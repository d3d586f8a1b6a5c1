/*
 * Lists the project folders of one data folder in a grid and lets the user open, create or delete
 * a project or move to another data folder. The caller sets the data folder and the recent project
 * first, because both Run and OnInitDialog read them. FillList rebuilds the grid from disk, then
 * sorts it and selects the recent project; it runs at the start and again after a deletion or a
 * change of folder. Opening and creating both end in EndWithProject, which records the path and
 * the name before the dialog closes, so the caller can fetch them after Run.
 */
#include "app/core/DlgStart.h"

#include <sys/stat.h>

#include <algorithm>
#include <clocale>
#include <ctime>
#include <filesystem>
#include <locale.h>
#include <system_error>

#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/NewProjEngine.h"
#include "app/core/NewProjNameDlg.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/FileBrowse.h"
#include "app/mainframe/Prompt.h"
#include "core/files.h"
#include "core/tformat.h"
#include "draw/Png.h"
#include "kits/GridDefs.h"
#include "ui/CHiDpi.h"
#include "ui/CLoadStr.h"
#include "ui/ResourceImage.h"

namespace {

constexpr UINT IDS_TITLE = 21706;
constexpr UINT IDS_COL_NAME = 21722;
constexpr UINT IDS_COL_DATE = 21723;
constexpr UINT IDS_NO_FOLDER_TITLE = 21724;
constexpr UINT IDS_NO_FOLDER_1 = 21725;
constexpr UINT IDS_NO_FOLDER_2 = 21726;
constexpr UINT IDS_NO_DATE = 21727;
constexpr UINT IDS_DELETE_ASK = 21730;
constexpr UINT IDS_DELETE_OPEN = 21733;
constexpr UINT IDS_ALREADY_OPEN = 21734;
constexpr UINT IDS_DELETE_FAILED = 21735;
constexpr UINT IDS_OPEN = 21736;
constexpr UINT IDS_EXIT = 21737;
constexpr UINT IDS_CHOOSE_PROJECT = 21738;
constexpr UINT IDS_EXIT_AFTER_NEW = 15026;

constexpr int kImageDelete = 695;
constexpr int kImageDeleteDisabled = 3259;
constexpr int kImageNew = 568;
constexpr int kImageFolder = 696;
constexpr int kImageSide = 32;  // design pixels

static_assert(sizeof(LPARAM) >= sizeof(long long), "the date key needs 64 bits of item data");

CKestrovaApp* the_app() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

// A folder text without its closing separators.
CString without_trailing_separator(const CString& folder)
{
    // At least one character is kept, so "/data//" becomes "/data" but the root "/" survives.
    CString out = folder;
    while (out.GetLength() > 1 && (out.Right(1) == L"/" || out.Right(1) == L"\\"))
        out = out.Left(out.GetLength() - 1);
    return out;
}

CString with_trailing_separator(const CString& folder)
{
    // An empty folder stays empty; adding the separator would turn "not set" into the root folder.
    if (folder.IsEmpty())
        return folder;
    return without_trailing_separator(folder) + L"/";
}

std::filesystem::path to_path(const CString& text) { return std::filesystem::path(text.ToUtf8()); }

// The user's short date; the fixed numeric form when the system has none.
CString short_date_text(const struct tm& local)
{
    char buf[64] = {};
    size_t n = 0;
    // A separate locale object gives the user's date format without changing the locale of the
    // whole process.
    if (locale_t user = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr))) {
        n = strftime_l(buf, sizeof(buf), "%x", &local, user);
        freelocale(user);
    }
    // strftime_l returns 0 when the text does not fit, so this test covers that case as well as a
    // locale that could not be created.
    if (n == 0) {
        CString text;
        // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 print as 2024-03.
        text.Format(L"%4d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
        return text;
    }
    return CString::FromUtf8(std::string(buf, n));
}

// The disabled picture of a button, from the image module.
void set_disabled_image(CBtn& button, int imageId, int side)
{
    CKVBaseApp* app = KVGetApp();
    if (!app || !app->GetHiDpi())
        return;
    kv::draw::PngPicture picture;
    if (!kv::nvui::LoadResourceImage(imageId, picture))
        return;
    button.SetDisabledIcon(picture.pixels(), app->GetHiDpi()->ScaleX(side), app->GetHiDpi()->ScaleY(side));
}

// The grid hands over pointers to cells, and the key is each cell's item data. A null cell counts
// as 0 and so sorts as the oldest. The keys are compared and not subtracted, as a difference of
// two 64-bit keys may not fit the int result.
int CALLBACK compare_date_keys(LPARAM lParam1, LPARAM lParam2, LPARAM)
{
    const auto* a = reinterpret_cast<const CGridCell*>(lParam1);
    const auto* b = reinterpret_cast<const CGridCell*>(lParam2);
    const long long ka = a ? static_cast<long long>(a->m_lParam) : 0;
    const long long kb = b ? static_cast<long long>(b->m_lParam) : 0;
    return ka < kb ? -1 : ka > kb ? 1 : 0;
}

// Returns 1 when the entry is gone, or 0 with failed naming the entry that stopped the work. The
// first failure ends the whole walk, and whatever was deleted before it stays deleted.
int remove_tree(const std::filesystem::path& path, std::filesystem::path& failed)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // symlink_status describes a link itself and not its target. A link to a folder is therefore
    // no directory here, and its target is never entered.
    const fs::file_status status = fs::symlink_status(path, ec);
    if (ec) {
        failed = path;
        return 0;
    }
    if (fs::is_directory(status)) {
        fs::directory_iterator it(path, ec);
        if (ec) {
            failed = path;
            return 0;
        }
        for (const fs::directory_entry& entry : it) {
            if (!remove_tree(entry.path(), failed))
                return 0;
        }
    }
    // A link, a file or an emptied folder: the entry itself goes.
    if (!fs::remove(path, ec) || ec) {
        failed = path;
        return 0;
    }
    return 1;
}

}  // namespace

IMPLEMENT_DYNCREATE(CDlgStart, CXGDialog)

BEGIN_MESSAGE_MAP(CDlgStart, CXGDialog)
ON_WM_PAINT()
ON_COMMAND(CDlgStart::IDC_START_NEW, OnNewProject)
ON_COMMAND(CDlgStart::IDC_START_DELETE, OnDeleteProject)
ON_COMMAND(CDlgStart::IDC_START_FOLDER, OnDataFolder)
ON_NOTIFY(NM_CLICK, CDlgStart::IDC_START_LIST, OnListClick)
ON_NOTIFY(NM_DBLCLK, CDlgStart::IDC_START_LIST, OnListDblClick)
END_MESSAGE_MAP()

CDlgStart::CDlgStart(CWnd* parent) : CXGDialog(IDD, parent) {}

CDlgStart::~CDlgStart() = default;

long long CDlgStart::DateKey(int year, int month, int day, int hour, int minute)
{
    // Each part after the year takes two decimal digits, so the parts cannot overlap. 2024-03-15
    // 14:30 becomes 202400000000 + 3000000 + 150000 + 1400 + 30 = 202403151430.
    return static_cast<long long>(year) * 100000000LL + static_cast<long long>(month) * 1000000LL +
           static_cast<long long>(day) * 10000LL + static_cast<long long>(hour) * 100LL + minute;
}

// An empty folder name, or one that cannot be searched, gives an empty list and no error.
std::vector<CDlgStart::ProjectEntry> CDlgStart::FindProjects(const CString& dataFolder)
{
    std::vector<ProjectEntry> projects;
    const CString folder = without_trailing_separator(dataFolder);
    if (folder.IsEmpty())
        return projects;
    WIN32_FIND_DATA found{};
    HANDLE find = ::FindFirstFile(folder + L"/*", &found);
    if (find == INVALID_HANDLE_VALUE)
        return projects;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        const CString name = found.cFileName;
        const CString settings = folder + L"/" + name + L"/" + name + L".ini";
        const DWORD attrs = ::GetFileAttributes(settings);
        // The folder "Site" counts as a project only if "Site/Site.ini" exists and is a file; a
        // subfolder of that name does not qualify.
        if (attrs == INVALID_FILE_ATTRIBUTES || (attrs & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        ProjectEntry entry;
        entry.name = name;
        struct stat st {};
        struct tm local {};
        const std::string native = kv::resolve_path(settings);
        // A project whose time cannot be read is still listed. It keeps hasDate false and key 0
        // and shows the "no date" text.
        if (!native.empty() && stat(native.c_str(), &st) == 0 && localtime_r(&st.st_mtime, &local)) {
            entry.hasDate = true;
            entry.dateText = short_date_text(local);
            entry.dateKey =
                DateKey(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min);
        } else {
            entry.dateText = CLoadStr(IDS_NO_DATE);
        }
        projects.push_back(entry);
    } while (::FindNextFile(find, &found));
    ::FindClose(find);
    return projects;
}

int CDlgStart::DeleteFolderTree(const CString& folder, CString* failed)
{
    std::filesystem::path failedPath;
    // The closing separator must go: a path such as "link/" would resolve to the link's target,
    // and remove_tree would no longer see a link.
    const std::filesystem::path path = to_path(without_trailing_separator(folder));
    // An empty path is refused before anything is touched.
    if (path.empty()) {
        if (failed)
            *failed = folder;
        return 0;
    }
    if (remove_tree(path, failedPath))
        return 1;
    if (failed)
        *failed = CString::FromUtf8(failedPath.string());
    return 0;
}

int CDlgStart::Run(CNewProjEngine* engine, int automatic)
{
    m_pEngine = engine;
    // The automatic choice opens no window and builds the path from the two stored names: "/data"
    // and "Site" give "/data/Site/".
    if (automatic == 1) {
        m_chosenPath = with_trailing_separator(m_dataFolder) + m_recentProject + L"/";
        return RESULT_OPEN;
    }
    const INT_PTR result = DoModal();
    // Any other value from DoModal, including -1 for a dialog that could not be created, is
    // reported as IDCANCEL.
    if (result == RESULT_NEW || result == RESULT_OPEN)
        return static_cast<int>(result);
    return IDCANCEL;
}

// Empty when there is no application, no document or no project name. The dialog uses an empty
// result as its test for "no project is open".
CString CDlgStart::OpenProjectName() const
{
    CString name;
    if (CKestrovaApp* app = the_app()) {
        if (CKestrovaDoc* doc = app->GetDocument())
            doc->GetProjectName(name);
    }
    return name;
}

BOOL CDlgStart::OnInitDialog()
{
    CKestrovaApp* app = the_app();
    SetTitle(CLoadStr(IDS_TITLE));
    SetButtonLayout(1);
    SetOkButton(CLoadStr(IDS_OPEN));
    // With no project open there is nothing to return to, so Cancel is labelled as the exit.
    if (OpenProjectName().IsEmpty())
        SetCancelButton(CLoadStr(IDS_EXIT));
    SetHelpFile(L"project_manager.htm");
    SetGrid(&m_list);
    CXGDialog::OnInitDialog();

    // The list may already be attached to its window by now, and one object must not be subclassed
    // twice.
    if (!m_list.m_hWnd)
        m_list.SubclassDlgItem(IDC_START_LIST, this);
    const int landscape = app ? app->IsLandscape() : 0;
    if (m_deleteButton.SubclassDlgItem(IDC_START_DELETE, this)) {
        // Outside landscape the delete and new buttons get image 0; only the folder button has its
        // picture in both orientations.
        m_deleteButton.Initialize(this, IDC_START_DELETE, landscape ? kImageDelete : 0, CString(), 0, kImageSide, 1);
        set_disabled_image(m_deleteButton, kImageDeleteDisabled, kImageSide);
        m_deleteButton.EnableLargeFont(TRUE);
    }
    if (m_newButton.SubclassDlgItem(IDC_START_NEW, this)) {
        m_newButton.Initialize(this, IDC_START_NEW, landscape ? kImageNew : 0, CString(), 0, kImageSide, 1);
        m_newButton.EnableLargeFont(TRUE);
    }
    if (m_folderButton.SubclassDlgItem(IDC_START_FOLDER, this)) {
        m_folderButton.Initialize(this, IDC_START_FOLDER, kImageFolder, CString(), 0, kImageSide, 1);
        // The folder button doubles as the display of the current data folder.
        m_folderButton.SetWindowText(m_dataFolder);
    }

    // A recent name with a separator names no folder of the data folder.
    if (m_recentProject.Find(L'\\') >= 0 || m_recentProject.Find(L'/') >= 0)
        m_recentProject.Empty();

    // Must follow the check of the recent name, which it looks for in the list, and come before
    // the choice of focus, which depends on the m_selectedProject it sets.
    FillList();

    CWnd* focus = nullptr;
    // If the recent project was found, Enter opens it straight away; otherwise the focus starts on
    // the new button.
    if (!m_selectedProject.IsEmpty())
        focus = GetOkButton();
    else
        focus = &m_newButton;
    if (focus && focus->m_hWnd)
        focus->SetFocus();
    SetForegroundWindow();
    // FALSE tells the dialog manager that the focus has been set here; TRUE would let it move the
    // focus to its own default control.
    return FALSE;
}

void CDlgStart::FillList()
{
    m_list.DeleteAllItems();
    m_list.SetListMode(TRUE);
    m_list.SetSingleRowSelection(TRUE);
    m_list.SetEditable(FALSE);
    m_list.SetHeaderSort(FALSE);
    m_list.SetColumnCount(2);
    // Row 0 is the fixed header, so projects start at row 1 in every loop over the list.
    m_list.SetRowCount(1);
    m_list.SetFixedRowCount(1);
    m_list.SetFixedColumnCount(0);
    m_list.SetItemText(0, 0, CLoadStr(IDS_COL_NAME));
    m_list.SetItemText(0, 1, CLoadStr(IDS_COL_DATE));
    // Emptied, the list has lost its column widths too.
    SizeColumns();
    // Set again below only if the recent project turns up among the folders, so a deleted project
    // cannot linger as the selection.
    m_selectedProject.Empty();

    CKestrovaApp* app = the_app();
    CSurveyUtility* utility = app ? app->GetSurveyUtility() : nullptr;
    const int exists = utility ? utility->FindFolder(without_trailing_separator(m_dataFolder))
                               : (::GetFileAttributes(without_trailing_separator(m_dataFolder)) != INVALID_FILE_ATTRIBUTES);
    if (m_dataFolder.IsEmpty() || !exists) {
        CPrompt prompt(CLoadStr(IDS_NO_FOLDER_TITLE), 4);
        CString text;
        text.Format(L"%s %s. %s", static_cast<LPCTSTR>(CLoadStr(IDS_NO_FOLDER_1)), static_cast<LPCTSTR>(m_dataFolder),
                    static_cast<LPCTSTR>(CLoadStr(IDS_NO_FOLDER_2)));
        const int yes = prompt.AskYesNo(text, 1);
        // Both buttons are disabled before another folder is offered. If the user picks one, the
        // nested FillList sets them anew; if not, they stay disabled over the empty list.
        if (m_deleteButton.m_hWnd)
            m_deleteButton.EnableWindow(FALSE);
        if (CBtn* ok = GetOkButton())
            ok->EnableWindow(FALSE);
        if (yes == 1)
            ChooseDataFolder();
        // ChooseDataFolder may already have filled the list through a nested FillList, so going on
        // here would add rows a second time.
        return;
    }

    for (const ProjectEntry& entry : FindProjects(m_dataFolder)) {
        const int row = m_list.InsertRow(entry.name);
        if (row < 0)
            continue;
        m_list.SetItemText(row, 1, entry.dateText);
        if (entry.hasDate)
            m_list.SetItemData(row, 1, static_cast<LPARAM>(entry.dateKey));
        if (entry.name == m_recentProject)
            m_selectedProject = entry.name;
    }
    // Sorting comes first because the selection is made by row number, and sorting moves the rows.
    SortList();
    SelectRecentRow();

    // The header counts as a row: one project makes two rows, while an empty folder leaves one and
    // disables both buttons.
    const BOOL any = m_list.GetRowCount() > 1;
    if (CBtn* ok = GetOkButton())
        ok->EnableWindow(any);
    if (m_deleteButton.m_hWnd)
        m_deleteButton.EnableWindow(any);
    Invalidate();
}

void CDlgStart::SortList()
{
    // Dates are compared by their numeric key, since the displayed text follows the user's locale
    // and need not sort in time order.
    m_list.SetCompareFunction(m_sortColumn == 1 ? compare_date_keys : CGridCtrl::pfnCellTextCompare);
    m_list.SortItems(m_sortColumn, m_sortAscending ? TRUE : FALSE);
}

void CDlgStart::SelectRecentRow()
{
    if (!m_list.m_hWnd)
        return;
    for (int row = 1; row < m_list.GetRowCount(); ++row) {
        if (m_list.GetItemText(row, 0) == m_recentProject && !m_recentProject.IsEmpty()) {
            m_list.SetSelectedRange(row, 0, row, m_list.GetColumnCount() - 1, TRUE);
            m_list.SetFocusCell(row, 0);
            m_list.EnsureVisible(row, 0);
            return;
        }
    }
    // Without a recent project in the list nothing is selected, so OK asks the user to choose
    // first.
    m_list.ResetSelectedRange();
}

// Takes the top row of the selected range. The header and rows past the end yield an empty name.
CString CDlgStart::SelectedName() const
{
    const CCellRange range = m_list.GetSelectedCellRange();
    if (!range.IsValid() || range.GetMinRow() < m_list.GetFixedRowCount() ||
        range.GetMinRow() >= m_list.GetRowCount())
        return CString();
    return m_list.GetItemText(range.GetMinRow(), 0);
}

void CDlgStart::OnListClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto* nm = reinterpret_cast<const NM_GRIDVIEW*>(pNMHDR);
    if (nm && nm->iRow == 0 && nm->iColumn >= 0 && nm->iColumn < 2) {
        // A click on the current sort column reverses the order; a click on the other column sorts
        // by it ascending. From the initial state, date descending, a click on the date header
        // gives oldest first.
        if (nm->iColumn == m_sortColumn) {
            m_sortAscending = m_sortAscending ? 0 : 1;
        } else {
            m_sortColumn = nm->iColumn;
            m_sortAscending = 1;
        }
        // Remembered by name before sorting, because the row number will belong to another project
        // afterwards.
        const CString keep = SelectedName();
        SortList();
        // The row that was chosen stays chosen where the sort put it.
        for (int row = 1; row < m_list.GetRowCount() && !keep.IsEmpty(); ++row) {
            if (m_list.GetItemText(row, 0) == keep) {
                m_list.SetSelectedRange(row, 0, row, m_list.GetColumnCount() - 1, TRUE);
                m_list.EnsureVisible(row, 0);
                break;
            }
        }
    }
    if (pResult)
        *pResult = 0;
}

void CDlgStart::OnListDblClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto* nm = reinterpret_cast<const NM_GRIDVIEW*>(pNMHDR);
    // Set before the early return, so the notification has a result on every path.
    if (pResult)
        *pResult = 0;
    if (!nm || nm->iRow < m_list.GetFixedRowCount() || nm->iRow >= m_list.GetRowCount())
        return;
    // OnOK reads the project from the grid's selection, so the double-clicked row must be selected
    // first.
    m_list.SetSelectedRange(nm->iRow, 0, nm->iRow, m_list.GetColumnCount() - 1, TRUE);
    OnOK();
}

CString CDlgStart::SelectedOtherProject(UINT refusalId)
{
    const CString name = SelectedName();
    if (name.IsEmpty()) {
        CPrompt prompt(GetAppTitle(), 4);
        prompt.ShowMessage(CLoadStr(IDS_CHOOSE_PROJECT));
        return name;
    }
    // Remembered even if the project is then refused for being open; only the returned name is
    // empty in that case.
    m_selectedProject = name;
    if (name == OpenProjectName()) {
        CPrompt prompt(GetAppTitle(), 4);
        prompt.ShowMessage(CLoadStr(refusalId));
        return CString();
    }
    return name;
}

void CDlgStart::OnOK()
{
    const CString name = SelectedOtherProject(IDS_ALREADY_OPEN);
    // The user has already been told why, and the dialog stays up for another choice.
    if (name.IsEmpty())
        return;
    EndWithProject(name, RESULT_OPEN);
}

void CDlgStart::EndWithProject(const CString& name, int result)
{
    // Path and name are stored before the dialog ends, as the caller reads them once Run has
    // returned. Data folder "/data/" and name "Site" give "/data/Site/".
    m_chosenPath = with_trailing_separator(m_dataFolder) + name + L"/";
    m_recentProject = name;
    EndWithChoice(result);
}

void CDlgStart::EndWithChoice(int result)
{
    StopBatteryTimer();
    // EndDialog only marks the modal loop to finish, so the lines after it still run and the open
    // project is emptied before Run returns.
    EndDialog(result);
    if (!OpenProjectName().IsEmpty()) {
        if (CWinApp* app = AfxGetApp())
            app->OnFileNew();
    }
}

void CDlgStart::OnNewProject()
{
    // The engine carries the new project's name and settings to the caller;
    // without one there is nothing to create.
    if (!m_pEngine)
        return;
    CKestrovaApp* app = the_app();
    CString error;
    // Run on each attempt with the current data folder, so a folder changed in this dialog is the
    // one the new project goes into.
    if (!m_pEngine->Init(m_dataFolder, app ? app->GetSurveyUtility() : nullptr, app ? app->GetState() : nullptr,
                         error)) {
        CPrompt prompt(GetAppTitle(), 4);
        prompt.ShowMessage(error);
        return;
    }
    CNewProjNameDlg dlg(this);
    dlg.SetEngine(m_pEngine);
    if (dlg.DoModal() == IDOK) {
        CString name;
        // The name is known only after the name dialog ended with OK; until then neither the
        // recent project nor the path changes.
        m_pEngine->GetProjectName(name);
        EndWithProject(name, RESULT_NEW);
        return;
    }
    // The name dialog was cancelled. This dialog stays open with another caption on Cancel, and
    // the button bar is refreshed to show it.
    SetCancelButton(CLoadStr(IDS_EXIT_AFTER_NEW));
    UpdateButtons();
}

void CDlgStart::OnDeleteProject()
{
    const CString name = SelectedOtherProject(IDS_DELETE_OPEN);
    if (name.IsEmpty())
        return;
    // The list only holds names of entries of the data folder; anything else
    // would reach beyond it.
    if (name == L"." || name == L".." || name.Find(L'/') >= 0 || name.Find(L'\\') >= 0)
        return;
    CPrompt ask(GetAppTitle(), 4);
    // Only an explicit yes, the value 1, lets the deletion go ahead.
    if (ask.AskYesNo(CString(CLoadStr(IDS_DELETE_ASK)) + name + L"'?", 1) != 1)
        return;
    const CString folder = with_trailing_separator(m_dataFolder) + name;
    CString failed;
    if (!DeleteFolderTree(folder, &failed)) {
        CPrompt prompt(GetAppTitle(), 4);
        CString text;
        text.Format(L"%s %s.", static_cast<LPCTSTR>(CLoadStr(IDS_DELETE_FAILED)), static_cast<LPCTSTR>(folder));
        prompt.ShowMessage(text);
        return;
    }
    // Reading the folder again drops the row and also disables OK and delete when the last project
    // has gone.
    FillList();
    Invalidate();
}

void CDlgStart::OnDataFolder() { ChooseDataFolder(); }

void CDlgStart::ChooseDataFolder()
{
    CFileBrowse browse;
    browse.SetFlags(FB_FOLDER);
    browse.SetTitle(GetAppTitle());
    browse.SetFolder(m_dataFolder);
    // Any result other than 1 leaves the data folder and the list as they were.
    if (browse.DoModal() != 1)
        return;
    m_dataFolder = with_trailing_separator(browse.GetFolder());
    if (m_folderButton.m_hWnd)
        m_folderButton.SetWindowText(m_dataFolder);
    // FillList calls back here if the new folder is missing too and the user agrees to choose
    // again.
    FillList();
}

void CDlgStart::OnPaint()
{
    // The layout waits for the first paint after it was marked dirty, and clearing the flag keeps
    // later paints from repeating it.
    if (m_bLayoutDirty && m_hWnd) {
        LayoutControls();
        m_bLayoutDirty = 0;
    }
    // Needed although nothing is drawn: its constructor and destructor validate the window, and
    // without that WM_PAINT would keep arriving.
    CPaintDC dc(this);
}

void CDlgStart::SizeColumns()
{
    if (!m_hWnd || !m_list.m_hWnd || m_list.GetColumnCount() < 2)
        return;
    CKestrovaApp* app = the_app();
    CHiDpi* dpi = app ? app->GetHiDpi() : nullptr;
    CRect rect;
    GetClientRect(&rect);
    LayoutFrame(rect);
    // The name column gets 55 percent and the date what is left. A frame 400 wide at scale 1 gives
    // 220 and 400 - 2 - 220 - 2 = 176, two pixels less than the list's own width of 398.
    const int nameWidth = static_cast<int>(rect.Width() * 0.55);
    m_list.SetColumnWidth(0, nameWidth);
    m_list.SetColumnWidth(1, rect.Width() - (dpi ? dpi->ScaleX(2) : 2) - nameWidth - 2);
}

void CDlgStart::LayoutControls()
{
    CKestrovaApp* app = the_app();
    CHiDpi* dpi = app ? app->GetHiDpi() : nullptr;
    auto sx = [dpi](int v) { return dpi ? dpi->ScaleX(v) : v; };
    auto sy = [dpi](int v) { return dpi ? dpi->ScaleY(v) : v; };
    CRect rect;
    GetClientRect(&rect);
    LayoutFrame(rect);

    CRect client;
    GetClientRect(&client);
    const int buttonHeight = GetButtonBarHeight();
    // The bottom row: the base's strip, which reaches a pixel into the area
    // it leaves; the list ends above it.
    const int y = client.bottom - sy(1) - buttonHeight;

    if (m_folderButton.m_hWnd)
        m_folderButton.MoveWindow(rect.left + 1, rect.top, rect.Width() - sx(2), buttonHeight);
    const int listTop = rect.top + buttonHeight + 1;
    if (m_list.m_hWnd) {
        // The list stops at the frame's bottom or at the button row, whichever is higher on the
        // screen, so it never covers the buttons.
        m_list.MoveWindow(rect.left + 1, listTop, rect.Width() - sx(2), std::min<int>(rect.bottom, y) - listTop);
        SizeColumns();
    }

    // OK, new, delete and Cancel share the bottom row.
    const int width = client.Width();
    const int landscape = app ? app->IsLandscape() : 0;
    // The last share is not used: Cancel takes whatever remains, which absorbs the rounding of the
    // other three. In landscape, 400 wide at scale 1, the first three are 99 wide at x = 1, 101
    // and 201, and Cancel gets 400 - 1 - 301 = 98.
    const double shares[4] = {landscape ? 0.25 : 0.30, landscape ? 0.25 : 0.20, landscape ? 0.25 : 0.20, 0.0};
    CWnd* buttons[4] = {GetOkButton(), &m_newButton, &m_deleteButton, GetCancelButton()};
    int x = client.left + sx(1);
    for (int i = 0; i < 4; ++i) {
        const int w = i < 3 ? static_cast<int>(width * shares[i]) - sx(1) : client.right - sx(1) - x;
        if (buttons[i] && buttons[i]->m_hWnd)
            buttons[i]->MoveWindow(x, y, w, buttonHeight);
        x += w + sx(1);
    }
    // The list has a new size, so the recent project is selected and scrolled into view again.
    SelectRecentRow();
}
