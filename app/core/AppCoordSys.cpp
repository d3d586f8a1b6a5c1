// The user coordinate-system list, the user-defined systems' export, import
// and backup, and the start-up check of the list against the dictionaries.
#include <vector>

#include "app/coordsys/GeoCoordSys.h"
#include "app/coordsys/GeocsCollection.h"
#include "app/core/KestrovaApp.h"
#include "app/mainframe/FileBrowse.h"
#include "app/mainframe/Prompt.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_IMPORT_TITLE = 15393;
constexpr UINT IDS_IMPORT_RESULT_TITLE = 15394;
constexpr UINT IDS_EXPORT_TITLE = 15395;
constexpr UINT IDS_EXPORT_RESULT_TITLE = 15396;
constexpr UINT IDS_IMPORTED = 15397, IDS_IMPORTED_ONE = 37661;
constexpr UINT IDS_EXPORTED = 15398, IDS_EXPORTED_ONE = 37662;
constexpr UINT IDS_IMPORT_REFUSED = 15487;
constexpr UINT IDS_CHECK_TITLE = 15401;
constexpr UINT IDS_CHECK_MISSING = 15402;
constexpr UINT IDS_CHECK_RESTORE = 15403;
constexpr UINT IDS_DEFAULT_MISSING = 15392;
constexpr int kFlagsOpen = FB_OPEN;
constexpr int kFlagsSave = FB_SAVE | FB_ASK_OVERWRITE;
constexpr int kMissingNamesShown = 4;

bool dictionaries_know(const CString& key)
{
    CGeoCoordSys sys;
    sys.SetName(key);
    return sys.IsValid() == 1;
}

void tell(UINT title, UINT format, UINT formatOne, int count)
{
    CString text;
    text.Format(CLoadStr::ForCount(format, formatOne, count), count);
    CPrompt prompt(CLoadStr(title), 4);
    prompt.ShowMessage(text, CString(), nullptr, 594, 628);
}

// The user-defined systems the dictionaries can set up, written to path:
// the number written; 0 and nothing written when there is none or one
// cannot be listed; -1 when the file cannot be made.
int write_user_systems(const CString& path)
{
    std::vector<CString> names;
    CGeocsCollection systems;
    if (CGeocsCollection::ListUserSystems(names) != 1 || systems.AddNames(names, nullptr) != 1)
        return 0;
    return systems.WriteUserFile(path);
}

}  // namespace

CString CKestrovaApp::GetBackupUserCoordSysPath() const
{
    CString folder = m_programPath;
    if (folder.Right(1) != L"/")
        folder += L"/";
    return folder + L"mapping/BackupUserCoordSys.csmap";
}

void CKestrovaApp::ExportUserCoordSys()
{
    CFileBrowse browse;
    browse.SetTitle(CLoadStr(IDS_EXPORT_TITLE));
    browse.SetFlags(kFlagsSave);
    browse.SetFilter(L"*.csmap", L"User Coordinate System File (*.csmap)|*.csmap||");
    browse.SetFolder(GetProjectPath());
    if (browse.DoModal() != 1)
        return;
    tell(IDS_EXPORT_RESULT_TITLE, IDS_EXPORTED, IDS_EXPORTED_ONE, write_user_systems(browse.GetPathName()));
}

void CKestrovaApp::BackupUserCoordSys()
{
    // The backup is written even with no user system: it then says so.
    std::vector<CString> names;
    CGeocsCollection systems;
    CGeocsCollection::ListUserSystems(names);
    systems.AddNames(names, nullptr);
    systems.WriteUserFile(GetBackupUserCoordSysPath());
}

void CKestrovaApp::ImportUserCoordSys()
{
    CFileBrowse browse;
    browse.SetTitle(CLoadStr(IDS_IMPORT_TITLE));
    browse.SetFlags(kFlagsOpen);
    browse.SetFilter(L"*.csmap", L"User CoordSys (*.csmap)|*.csmap||");
    CString folder = m_programPath;
    if (folder.Right(1) != L"/")
        folder += L"/";
    browse.SetFolder(folder + L"mapping");
    if (browse.DoModal() != 1)
        return;
    CGeocsCollection systems;
    const int count = systems.ReadUserFile(browse.GetPathName(), 0);
    if (count > 0)
        BackupUserCoordSys();
    CString text;
    text.Format(CLoadStr::ForCount(IDS_IMPORTED, IDS_IMPORTED_ONE, count), count);
    if (!systems.GetRefused().empty()) {
        text += CString(CLoadStr(IDS_IMPORT_REFUSED));
        for (const CString& key : systems.GetRefused())
            text += L"\r\n" + key;
    }
    CPrompt prompt(CLoadStr(IDS_IMPORT_RESULT_TITLE), 4);
    prompt.ShowMessage(text, CString(), nullptr, 594, 628);
}

void CKestrovaApp::CheckUserCoordSysList()
{
    std::vector<CString>* list = GetCoordSysList();
    if (list) {
        std::vector<CString> failed;
        CGeocsCollection check;
        if (check.AddNames(*list, &failed) != 1 && !failed.empty()) {
            CString text = CLoadStr(IDS_CHECK_MISSING);
            for (size_t i = 0; i < failed.size() && i < static_cast<size_t>(kMissingNamesShown); ++i)
                text += failed[i] + L"\r\n";
            text += CLoadStr(IDS_CHECK_RESTORE);
            text += GetBackupUserCoordSysPath() + L"?";
            CPrompt prompt(CLoadStr(IDS_CHECK_TITLE), 4);
            if (prompt.AskYesNo(text, 1) == 1)
                ImportUserCoordSys();

            // Only what is still missing after a restore leaves the list.
            std::vector<CString> missing;
            for (const CString& name : failed)
                if (!dictionaries_know(name))
                    missing.push_back(name);
            for (size_t i = list->size(); i-- > 0;) {
                for (const CString& name : missing)
                    if ((*list)[i].CompareNoCase(name) == 0) {
                        list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
                        break;
                    }
            }
        }
    }

    // The default system of new projects stays as the user chose it, even
    // when the dictionaries have lost it; the user is told once here.
    if (!m_datumHorz.IsEmpty() && !dictionaries_know(m_datumHorz)) {
        CString text;
        text.Format(CLoadStr(IDS_DEFAULT_MISSING), m_datumHorz);
        CPrompt prompt(CLoadStr(IDS_CHECK_TITLE), 4);
        prompt.ShowMessage(text, CString(), nullptr, 594, 628);
    }
}
