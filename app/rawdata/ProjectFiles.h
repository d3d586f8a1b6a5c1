// The project's file set: the project folder and the names of its raw-data
// log, automap list, automap template and feature attribute file, with the
// default names and the path utilities the project dialogs share.
//
// Paths are kept with '/' between components; a '\' typed or read from an
// older settings file is taken as a separator too.
#pragma once

#include <vector>

#include "core/CString.h"
#include "core/wintypes.h"

class CProjectFiles {
public:
    // Raw file modes.
    enum { kRawModeUnset = 1, kRawModeEnciphered = 2, kRawModePlain = 3 };

    CProjectFiles();
    CProjectFiles(const CProjectFiles&) = default;
    CProjectFiles& operator=(const CProjectFiles&) = default;
    virtual ~CProjectFiles() = default;

    // Every name and flag cleared, raw file mode 1, the automap template the
    // application's default automap list.
    void Reset();

    // Drops one trailing separator; a folder other than the one held (letter
    // case ignored) clears the raw file and automap file names first.
    void SetProjectPath(const CString& path);
    // fullPath 1: the folder with one trailing '/', empty when none; else
    // the project name (the folder's last component).
    CString GetFolder(int fullPath) const;
    CString& GetFolder(CString& out, int fullPath) const { return out = GetFolder(fullPath); }
    // The folder above the project folder with a trailing '/'; empty when
    // there is none.
    CString GetProjectsRoot() const;
    CString& GetProjectsRoot(CString& out) const { return out = GetProjectsRoot(); }
    // folder/name + suffix, carriage returns and line feeds removed; empty
    // without a folder.
    CString MakeProjectFilePath(const CString& suffix) const;
    CString& MakeProjectFilePath(CString& out, const CString& suffix) const
    {
        return out = MakeProjectFilePath(suffix);
    }
    // Creates the project folder (an existing one is success); 0 without a
    // folder or when it cannot be made, then with the reason in message.
    int EnsureFolder(CString* message) const;
    int FolderExists(CString* message) const;
    // The folder as the project opens it: its device and inode, which stay
    // while it is there. A card taken out takes the folder with it; put back
    // (mounted anew) or with a folder of the same name made meanwhile, the
    // path names another folder, and what was written through the files
    // opened before never reached it.
    void TakeFolderIdentity();
    // 1 while no identity was taken or the folder's path still names the
    // folder of TakeFolderIdentity; 0 when it names none (gone) or another
    // one, and from then on until the identity is taken again (the project
    // opened again): what went to the files opened before is not trusted
    // even when the folder seems back. Every writer of the open project
    // checks it before it says what it stored.
    int IsFolderTheOneOpened() const;

    // Raw-data log. The getters give the default name while none is held;
    // fullPath 1 the whole path, else the file name only.
    void SetRawFile(const CString& path) { m_rawFile = path; }
    CString GetRawFile(int fullPath) const;
    CString& GetRawFile(CString& out, int fullPath) const { return out = GetRawFile(fullPath); }
    int HasRawFile() const { return m_rawFile.IsEmpty() ? 0 : 1; }
    void SetRawFileMode(int mode) { m_rawFileMode = mode; }
    int GetRawFileMode() const { return m_rawFileMode; }
    void SetCopyRawFile(const CString& path) { m_copyRawFile = path; }
    CString GetCopyRawFile(int fullPath) const { return Pick(m_copyRawFile, fullPath); }
    CString& GetCopyRawFile(CString& out, int fullPath) const { return out = GetCopyRawFile(fullPath); }
    // 1 when a raw file to copy is held and exists.
    int CopyRawFileExists() const;
    void SetReprocessOnOpen(int on) { m_reprocess = on ? 1 : 0; }
    int GetReprocessOnOpen() const { return m_reprocess; }
    void SetReprocessOverwrite(int on) { m_reprocessOverwrite = on ? 1 : 0; }
    int GetReprocessOverwrite() const { return m_reprocessOverwrite; }

    // Automap list: always in the project folder, under the path's file name.
    void SetAutomapFile(const CString& path);
    CString GetAutomapFile(int fullPath) const;
    CString& GetAutomapFile(CString& out, int fullPath) const { return out = GetAutomapFile(fullPath); }
    void SetAutomapTemplate(const CString& path) { m_automapTemplate = path; }
    CString GetAutomapTemplate(int fullPath) const { return Pick(m_automapTemplate, fullPath); }
    CString& GetAutomapTemplate(CString& out, int fullPath) const { return out = GetAutomapTemplate(fullPath); }
    void SetCopyAutomapTemplate(int on) { m_copyAutomapTemplate = on ? 1 : 0; }
    int GetCopyAutomapTemplate() const { return m_copyAutomapTemplate; }

    // Feature attribute definitions (".fea"); empty: none.
    void SetFeatureFile(const CString& path) { m_featureFile = path; }
    CString GetFeatureFile(int fullPath) const { return Pick(m_featureFile, fullPath); }
    CString& GetFeatureFile(CString& out, int fullPath) const { return out = GetFeatureFile(fullPath); }

    // Utilities that need no file set.
    // The text after the last separator (one trailing separator dropped).
    static CString ExtractFileName(const CString& path);
    static CString& ExtractFileName(CString& out, const CString& path) { return out = ExtractFileName(path); }
    // The text after the last '.' of the whole path, in lower case; empty
    // without one.
    static CString GetFileExtension(const CString& path);
    static CString& GetFileExtension(CString& out, const CString& path) { return out = GetFileExtension(path); }
    static int RemoveExtension(CString* path, CString* message);
    static int CreateFolder(const CString& path, CString* message);
    // Creates or empties the file; 0 with the system error and the path in
    // message when it cannot.
    static int CreateEmptyFile(const CString& path, CString* message);
    // What the surveyor is told when path could not be created for the
    // system's reason error (an errno value): a folder that is read-only is
    // named so; any other reason by its number.
    static CString CreationFailureText(const CString& path, int error);
    static int FileExists(const CString& path);
    // Removes from the folder the temporary files the program's writers
    // leave when they are cut off before their file takes its name (a
    // power cut, a kill): an export's "<file>.tmp" and "<file>.part", a
    // document stream's "<file>.~<pid>.<n>.<stamp>" of a program that no
    // longer runs, the atomic writes' ".~<file>.XXXXXX" and the point
    // table's and its index's "<table>.dbf.XXXXXX", ".kvk.XXXXXX",
    // ".kvx.XXXXXX". The names removed, in order.
    static std::vector<CString> RemoveStrayTemporaries(const CString& folder);
    static int PathExists(const CString& path, CString* message);
    // Appends the missing extension (".rae" enciphered, ".raw" plain) or
    // refuses a wrong one; a name with a folder in it is refused too, as the
    // file lies in the project folder (so for the automap name).
    static int ValidateRawFileName(CString* name, int enciphered, CString* message);
    static int ValidateAutomapFileName(CString* name, CString* message);
    static int ValidateXmlFileName(CString* name, const CString& expected, CString* message);

    // Separator tests shared with the project dialogs.
    static bool IsSeparator(wchar_t ch) { return ch == L'/' || ch == L'\\'; }
    static int LastSeparator(const CString& path);

private:
    static CString Pick(const CString& path, int fullPath)
    {
        return fullPath == 1 ? path : ExtractFileName(path);
    }
    static int ValidateName(CString* name, const wchar_t* extension, UINT emptyId, UINT wrongId,
                            CString* message);

    CString m_folder;
    CString m_rawFile;
    CString m_copyRawFile;
    int m_rawFileMode = kRawModeUnset;
    int m_reprocess = 0;
    int m_reprocessOverwrite = 0;
    CString m_automapFile;
    CString m_automapTemplate;
    int m_copyAutomapTemplate = 0;
    CString m_featureFile;
    // Of TakeFolderIdentity; 0 and 0 while none was taken.
    unsigned long long m_folderDevice = 0;
    unsigned long long m_folderInode = 0;
    mutable bool m_folderLost = false;
};
