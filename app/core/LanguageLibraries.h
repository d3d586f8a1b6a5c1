// The resource library "nvresources.dll" and the language library of the
// program folder: which language library to use, loading both as data, the
// framework's resource handle, and the version checks of the companion
// libraries.
#pragma once

#include <vector>

#include "core/CString.h"
#include "core/wintypes.h"

// What the libraries need of the application: its folder and the version
// operations of the application base. The application object implements it.
class ILanguageLibrariesHost {
public:
    virtual ~ILanguageLibrariesHost() = default;
    // The program folder.
    virtual CString GetProgramPath() = 0;
    // The running program's version: 1, or 0 when it cannot be read.
    virtual int GetExeVersion(CString* out) = 0;
    // A file's FileVersion value: 1, or 0 when it has none.
    virtual int GetDllVersion(const CString& file, CString* out) = 0;
    // The companion libraries, by file name.
    virtual int GetDllList(std::vector<CString>* list) = 0;
    // 1 when the two versions count as equal, else 0.
    virtual int CompareFileVersions(const CString* a, const CString* b) = 0;
};

class CLanguageLibraries {
public:
    explicit CLanguageLibraries(ILanguageLibrariesHost* host);
    CLanguageLibraries(const CLanguageLibraries&) = delete;
    CLanguageLibraries& operator=(const CLanguageLibraries&) = delete;
    // Releases the language library, then the resource library.
    ~CLanguageLibraries();

    // scan 0: the language-file setting. scan 1: the "Language" line of the
    // program settings file "norvix.ini", else the first "Res*.dll" of the
    // program folder (which then becomes the setting); empty for English.
    CString& GetLanguageFile(CString& out, int scan);
    void SetLanguageFile(const CString& file) { m_languageFile = file; }
    // 1: language and companion library versions must be the program's.
    int GetCheckLanguageVersion() const { return m_checkLanguageVersion; }
    void SetCheckLanguageVersion(int check) { m_checkLanguageVersion = check; }

    // Loads both libraries and makes the language library (when it loads and
    // its version matches) or the resource library the framework's resource
    // handle. 0 only when "nvresources.dll" cannot be loaded.
    int LoadResourceLibraries();
    // 1 when every companion library carries the program's version (or the
    // check is off); 0 at the first that does not, after a message when
    // show is 1.
    int CheckDllVersions(int show);

    // The language library when one is loaded, else the resource library.
    HINSTANCE GetResourceHandle() const { return m_languageLibrary ? m_languageLibrary : m_resourceLibrary; }
    // Images and sounds always come from the English resource library.
    HINSTANCE GetResourceHandleImage() const { return m_resourceLibrary; }
    int IsLanguageEnglish() const { return m_languageLibrary ? 0 : 1; }

private:
    CString ProgramFolder() const;
    // A bare file name lies in the program folder.
    CString LibraryPath(const CString& file) const;

    ILanguageLibrariesHost* m_host;
    CString m_languageFile;
    int m_checkLanguageVersion = 1;
    HMODULE m_resourceLibrary = nullptr;
    HMODULE m_languageLibrary = nullptr;
};
