/*
 * Keeps the paths that belong to one project and derives the names that were not set from the
 * project folder. SetProjectPath comes first: a change of folder drops the raw and automap names,
 * and the automap setter builds on the folder. TakeFolderIdentity then records which folder lies
 * at that path, so that IsFolderTheOneOpened can later tell whether it is still the same one. The
 * static helpers check names and create or look for files; they report failure by returning 0,
 * with a text for the user where the caller passed a message.
 */
#include "app/rawdata/ProjectFiles.h"

#include <sys/stat.h>

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <regex>

#include "app/core/KestrovaApp.h"
#include "core/files.h"
#include "core/wcrt.h"
#include "framework/CWinApp.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_FILE_CANNOT_CREATE = 16072;
constexpr UINT IDS_AUTOMAP_NAME_EMPTY = 16073;
constexpr UINT IDS_AUTOMAP_EXTENSION = 16074;
constexpr UINT IDS_RAW_NAME_EMPTY = 16075;
constexpr UINT IDS_RAW_PLAIN_EXTENSION = 16076;
constexpr UINT IDS_RAW_ENCIPHERED_EXTENSION = 16077;
constexpr UINT IDS_NAME_HAS_FOLDER = 16190;
constexpr UINT IDS_NO_EXPECTED_EXTENSION = 16087;
constexpr UINT IDS_REMOVE_EXTENSION_EMPTY = 16088;
constexpr UINT IDS_FOLDER_CANNOT_CREATE = 22110;
constexpr UINT IDS_PATH_NOT_FOUND = 22115;
constexpr UINT IDS_FOLDER_READ_ONLY = 37585;

// Callers that want no text pass null.
void set_message(CString* message, const CString& text)
{
    if (message)
        *message = text;
}

// Takes off one separator at most: "/Jobs/Job1/" becomes "/Jobs/Job1", and "/" becomes empty.
CString without_trailing_separator(const CString& path)
{
    CString out = path;
    if (!out.IsEmpty() && CProjectFiles::IsSeparator(out[out.GetLength() - 1]))
        out.Truncate(out.GetLength() - 1);
    return out;
}

}  // namespace

CProjectFiles::CProjectFiles() { Reset(); }

void CProjectFiles::Reset()
{
    m_folder.Empty();
    m_rawFile.Empty();
    m_copyRawFile.Empty();
    m_rawFileMode = kRawModeUnset;
    m_reprocess = 0;
    m_reprocessOverwrite = 0;
    m_automapFile.Empty();
    m_automapTemplate.Empty();
    m_copyAutomapTemplate = 0;
    m_featureFile.Empty();
    // Both numbers at zero mean that no identity has been recorded.
    m_folderDevice = m_folderInode = 0;
    m_folderLost = false;
    // Without an application object of this class the template stays empty, as cleared above.
    if (auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp()))
        m_automapTemplate = app->GetDefaultAutomap();
}

// Searches from the end and returns the index: 5 for "/Jobs/Job1", -1 when there is no separator.
int CProjectFiles::LastSeparator(const CString& path)
{
    for (int i = path.GetLength() - 1; i >= 0; --i) {
        if (IsSeparator(path[i]))
            return i;
    }
    return -1;
}

void CProjectFiles::SetProjectPath(const CString& path)
{
    CString folder = without_trailing_separator(path);
    // Names held for another project would point into the wrong folder;
    // their defaults follow the new one.
    if (folder.CompareNoCase(m_folder) != 0) {
        m_rawFile.Empty();
        m_automapFile.Empty();
        m_folderDevice = m_folderInode = 0;
        m_folderLost = false;
    }
    // Stored outside the test, so a path that differs only in case takes the new spelling while
    // the names are kept. The folder is held without a trailing separator.
    m_folder = folder;
}

// Device and inode number together identify a folder apart from its path. If the folder is unset
// or cannot be read, the identity is cleared, and IsFolderTheOneOpened then answers 1.
void CProjectFiles::TakeFolderIdentity()
{
    m_folderLost = false;
    struct stat st {};
    if (m_folder.IsEmpty() || ::stat(kv::resolve_path(m_folder).c_str(), &st) != 0) {
        m_folderDevice = m_folderInode = 0;
        return;
    }
    m_folderDevice = static_cast<unsigned long long>(st.st_dev);
    m_folderInode = static_cast<unsigned long long>(st.st_ino);
}

int CProjectFiles::IsFolderTheOneOpened() const
{
    // A loss is remembered: the answer stays 0, even if the folder comes back, until the identity
    // is taken again, another project path is set or Reset runs.
    if (m_folderLost)
        return 0;
    // With no identity recorded there is nothing to compare, so the folder is taken as the same.
    if (m_folderDevice == 0 && m_folderInode == 0)
        return 1;
    struct stat st {};
    // Lost means gone, no longer a folder, or a different one at the same path, such as another
    // volume mounted there, which has its own device number.
    m_folderLost = ::stat(kv::resolve_path(m_folder).c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
                   static_cast<unsigned long long>(st.st_dev) != m_folderDevice ||
                   static_cast<unsigned long long>(st.st_ino) != m_folderInode;
    return m_folderLost ? 0 : 1;
}

// Only 1 gives the path, always with a closing separator so that a file name can be added
// directly: "/Jobs/Job1/". Other values give the last part, "Job1". An unset folder gives an empty
// string in both cases.
CString CProjectFiles::GetFolder(int fullPath) const
{
    if (fullPath == 1) {
        CString out = m_folder;
        if (!out.IsEmpty() && !IsSeparator(out[out.GetLength() - 1]))
            out += L'/';
        return out;
    }
    return ExtractFileName(m_folder);
}

// The parent of the project folder, with a closing separator: "/Jobs/Job1" gives "/Jobs/". Empty
// when no folder is set or its path has no parent part, as in "Job1".
CString CProjectFiles::GetProjectsRoot() const
{
    if (m_folder.IsEmpty())
        return CString();
    const CString folder = without_trailing_separator(m_folder);
    const int sep = LastSeparator(folder);
    if (sep < 0)
        return CString();
    CString root = folder.Left(sep);
    // "/Job1": the root folder itself.
    if (root.IsEmpty() && sep == 0)
        return CString(L"/");
    if (root.IsEmpty() || root == m_folder)
        return CString();
    return root + L"/";
}

// Names a file after its project: "/Jobs/Job1" with "_automap.csv" gives
// "/Jobs/Job1/Job1_automap.csv". Line breaks are taken out of the whole path.
CString CProjectFiles::MakeProjectFilePath(const CString& suffix) const
{
    if (m_folder.IsEmpty())
        return CString();
    CString path = GetFolder(1) + GetFolder(0) + suffix;
    path.Remove(L'\r');
    path.Remove(L'\n');
    return path;
}

int CProjectFiles::EnsureFolder(CString* message) const
{
    // Here message is left as it was, while a failure in CreateFolder fills it.
    if (m_folder.IsEmpty())
        return 0;
    return CreateFolder(m_folder, message);
}

int CProjectFiles::FolderExists(CString* message) const
{
    return PathExists(without_trailing_separator(m_folder), message);
}

CString CProjectFiles::GetRawFile(int fullPath) const
{
    CString path = m_rawFile;
    // The default is worked out at each call and not stored, so it follows the mode: ".rae" when
    // enciphered, ".raw" when plain or unset. A path that was set keeps its own extension.
    if (path.IsEmpty() && !m_folder.IsEmpty())
        path = MakeProjectFilePath(m_rawFileMode == kRawModeEnciphered ? L".rae" : L".raw");
    return Pick(path, fullPath);
}

int CProjectFiles::CopyRawFileExists() const
{
    return !m_copyRawFile.IsEmpty() && FileExists(m_copyRawFile) ? 1 : 0;
}

void CProjectFiles::SetAutomapFile(const CString& path)
{
    // Only the name is taken from path: "/Other/list.csv" becomes "/Jobs/Job1/list.csv". The
    // project folder must therefore be set before this call.
    m_automapFile = GetFolder(1) + ExtractFileName(path);
}

CString CProjectFiles::GetAutomapFile(int fullPath) const
{
    CString path = m_automapFile;
    if (path.IsEmpty() && !m_folder.IsEmpty())
        path = MakeProjectFilePath(L"_automap.csv");
    return Pick(path, fullPath);
}

// A closing separator does not count, so "/Jobs/Job1/" gives "Job1"; GetFolder relies on this for
// the project name. A path without separators comes back whole.
CString CProjectFiles::ExtractFileName(const CString& path)
{
    const CString trimmed = without_trailing_separator(path);
    const int sep = LastSeparator(trimmed);
    return sep < 0 ? trimmed : trimmed.Mid(sep + 1);
}

// Returned in lower case and without the dot, "raw" for "Job1.RAW", so callers must compare it
// with a lower-case text.
CString CProjectFiles::GetFileExtension(const CString& path)
{
    const int dot = path.ReverseFind(L'.');
    if (dot < 0)
        return CString();
    CString ext = path.Mid(dot + 1);
    ext.MakeLower();
    return ext;
}

int CProjectFiles::RemoveExtension(CString* path, CString* message)
{
    if (!path)
        return 0;
    if (path->IsEmpty()) {
        set_message(message, CLoadStr(IDS_REMOVE_EXTENSION_EMPTY));
        return 0;
    }
    // Only the last extension goes: "Job1.old.raw" becomes "Job1.old". A name without a dot is
    // left alone and still counts as success.
    const int dot = path->ReverseFind(L'.');
    if (dot >= 0)
        path->Truncate(dot);
    return 1;
}

int CProjectFiles::CreateFolder(const CString& path, CString* message)
{
    // Tries to create first and asks questions only after a failure, so a folder made by someone
    // else in between still counts as success. One level is made; the parent has to exist.
    if (!path.IsEmpty() && _wmkdir(path) == 0)
        return 1;
    // A folder that is there already is what was asked for; a file of that
    // name is not.
    const DWORD attributes = path.IsEmpty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributes(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return 1;
    CString text;
    text.Format(L"%s %s.", CString(CLoadStr(IDS_FOLDER_CANNOT_CREATE)), path);
    set_message(message, text);
    return 0;
}

// The mode "w+b" empties a file that is already there, so a caller that must keep its contents has
// to check beforehand.
int CProjectFiles::CreateEmptyFile(const CString& path, CString* message)
{
    // Cleared so that an old error is not reported. An empty path never reaches _wfopen and leaves
    // errno at 0, which is then reported as ENOENT.
    errno = 0;
    FILE* file = path.IsEmpty() ? nullptr : _wfopen(path, L"w+b");
    if (!file) {
        set_message(message, CreationFailureText(path, errno ? errno : ENOENT));
        return 0;
    }
    fclose(file);
    return 1;
}

CString CProjectFiles::CreationFailureText(const CString& path, int error)
{
    CString text;
    // These three errors point to a folder that cannot be written, so the message names the folder
    // too; others give the error number and the path.
    if (error == EACCES || error == EROFS || error == EPERM) {
        const int cut = LastSeparator(path);
        // For "/Job1.raw" the cut is at 0 and the part before it would be empty, so the root is
        // named instead.
        const CString folder = cut > 0 ? path.Left(cut) : CString(L"/");
        text.Format(CLoadStr(IDS_FOLDER_READ_ONLY), path.GetString(), folder.GetString());
    } else {
        text.Format(CLoadStr(IDS_FILE_CANNOT_CREATE), error, path.GetString());
    }
    return text;
}

int CProjectFiles::FileExists(const CString& path)
{
    // Tests only that the path has attributes, so a folder of that name also gives 1.
    return !path.IsEmpty() && GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES ? 1 : 0;
}

int CProjectFiles::PathExists(const CString& path, CString* message)
{
    if (!path.IsEmpty() && kv::path_exists(path))
        return 1;
    set_message(message, CLoadStr(IDS_PATH_NOT_FOUND));
    return 0;
}

// May change the name: "Job1" becomes "Job1.raw" when extension is "raw". "Job1.RAW" passes
// unchanged, because case is ignored; "Job1.v2" and "Job1." are refused with wrongId. The
// extension is passed in lower case and without its dot.
int CProjectFiles::ValidateName(CString* name, const wchar_t* extension, UINT emptyId, UINT wrongId,
                                CString* message)
{
    // Emptied first, so that a text from an earlier check does not survive a successful one.
    if (message)
        message->Empty();
    if (!name)
        return 0;
    if (name->IsEmpty()) {
        set_message(message, CLoadStr(emptyId));
        return 0;
    }
    // These files lie in the project folder, and only their names are kept
    // in the project's settings: a name reaching into another folder would
    // be written there now and looked for in the project folder next time.
    if (LastSeparator(*name) >= 0) {
        set_message(message, CLoadStr(IDS_NAME_HAS_FOLDER));
        return 0;
    }
    const CString fileName = *name;
    if (fileName.Find(L'.') < 0) {
        *name += L".";
        *name += extension;
        return 1;
    }
    if (GetFileExtension(fileName) != CString(extension)) {
        set_message(message, CLoadStr(wrongId));
        return 0;
    }
    return 1;
}

int CProjectFiles::ValidateRawFileName(CString* name, int enciphered, CString* message)
{
    return enciphered ? ValidateName(name, L"rae", IDS_RAW_NAME_EMPTY, IDS_RAW_ENCIPHERED_EXTENSION, message)
                      : ValidateName(name, L"raw", IDS_RAW_NAME_EMPTY, IDS_RAW_PLAIN_EXTENSION, message);
}

int CProjectFiles::ValidateAutomapFileName(CString* name, CString* message)
{
    return ValidateName(name, L"csv", IDS_AUTOMAP_NAME_EMPTY, IDS_AUTOMAP_EXTENSION, message);
}

int CProjectFiles::ValidateXmlFileName(CString* name, const CString& expected, CString* message)
{
    if (!name)
        return 0;
    if (expected.IsEmpty()) {
        set_message(message, CLoadStr(IDS_NO_EXPECTED_EXTENSION));
        return 0;
    }
    const int dot = name->ReverseFind(L'.');
    // A dot at the very end starts no extension, so "Job1." skips this and is completed below.
    // Where ValidateName would refuse another extension, this takes it off: with "xml" expected,
    // "Job1.old" becomes "Job1" and then "Job1.xml".
    if (dot >= 0 && dot + 1 < name->GetLength()) {
        if (GetFileExtension(*name) == expected)
            return 1;
        if (!RemoveExtension(name, message))
            return 0;
    }
    // A name that ends in a dot needs only the letters, so "Job1." does not become "Job1..xml".
    const int last = name->ReverseFind(L'.');
    if (last + 1 == name->GetLength())
        *name += L"xml";
    else
        *name += L".xml";
    return 1;
}

// Looks through this one folder, not its subfolders, and returns the names of the files it did
// remove. A folder that cannot be read gives an empty list, not an exception.
std::vector<CString> CProjectFiles::RemoveStrayTemporaries(const CString& folder)
{
    namespace fs = std::filesystem;
    std::vector<CString> removed;
    const std::string at = kv::resolve_path(folder);
    if (at.empty())
        return removed;
    // Each writer's own form of a temporary name, never a name a surveyor
    // gives a file of the project.
    static const std::regex kExport(R"(.+\.[A-Za-z0-9]{1,5}\.(tmp|part))");
    // The shapefile export's table, written beside its name.
    static const std::regex kShapeTable(R"(.+\.part\.[dD][bB][fF])");
    // Matches "Job1.raw.~1f4.a.b". The first group is a process id in hexadecimal, here 500, and
    // is checked below.
    static const std::regex kStream(R"(.+\.~([0-9a-f]{1,8})\.[0-9a-f]+\.[0-9a-f]+)");
    // Matches a name with the mark in front and six random characters behind, such as
    // ".~Job1.raw.aB3xYz".
    static const std::regex kAtomic(R"(\.~.+\.[A-Za-z0-9]{6})");
    // Matches the mark before the random part, as in "Job1.dbf.~aB3xYz". The mark is what lets
    // these go without the test for mixed characters that the unmarked form needs.
    static const std::regex kTable(R"(.+\.([dD][bB][fF]|kv[kx])\.~[A-Za-z0-9]{6})");
    // The table's temporaries of earlier versions, without the mark.
    static const std::regex kTableUnmarked(R"(.+\.([dD][bB][fF]|kv[kx])\.[A-Za-z0-9]{6})");
    std::error_code ec;
    // Collected first and removed after the loop, so the folder does not change while it is being
    // read.
    std::vector<fs::path> stray;
    for (fs::directory_iterator it(at, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        const std::string name = it->path().filename().string();
        std::smatch match;
        // An unmarked random suffix has a capital or a digit but for one in
        // about two hundred; a name of all small letters ("Job.dbf.backup")
        // is the surveyor's.
        const auto mixed = [&name] {
            // The pattern has matched before this runs, so the name has at least six characters.
            // "Job.dbf.a3xk9q" counts as mixed because of its digits.
            const std::string tail = name.substr(name.size() - 6);
            return std::any_of(tail.begin(), tail.end(), [](char c) { return c < 'a' || c > 'z'; });
        };
        bool ours = std::regex_match(name, kExport) || std::regex_match(name, kShapeTable) ||
                    std::regex_match(name, kAtomic) ||
                    std::regex_match(name, kTable) || (std::regex_match(name, kTableUnmarked) && mixed());
        if (!ours && std::regex_match(name, match, kStream)) {
            // A stream of a program still running is still being written.
            const long pid = std::strtol(match[1].str().c_str(), nullptr, 16);
            // Signal 0 sends nothing and only asks whether the process exists. Only ESRCH proves
            // that it is gone; a refusal for lack of permission means it is running, and the file
            // stays. Zero and negative ids would address process groups, hence the test for pid >
            // 0.
            ours = pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
        }
        if (ours)
            stray.push_back(it->path());
    }
    // A folder is read in no fixed order; sorting gives the returned list a stable one.
    std::sort(stray.begin(), stray.end());
    for (const fs::path& path : stray)
        if (fs::remove(path, ec))
            removed.push_back(CString::FromUtf8(path.filename().string()));
    return removed;
}
