// Resource and language libraries: the language-file scan of the settings
// file, loading as data files, and the version checks.
#include "app/core/LanguageLibraries.h"

#include <cstdio>
#include <string>

#include "app/core/SurveyUtility.h"
#include "core/codepage.h"
#include "core/files.h"
#include "core/msgbox.h"
#include "framework/CWinApp.h"
#include "resources/resources.h"

namespace {

constexpr const wchar_t* kLanguageKey = L"Language=";
constexpr const wchar_t* kCheckKey = L"CheckLanguageVersion=";
// Characters read at a time; a longer line is read, and tested, in pieces.
constexpr int kPieceChars = 1998;

// Both slash kinds count, since paths from the host may use either one.
bool IsSeparator(wchar_t ch) { return ch == L'/' || ch == L'\\'; }

// The settings file is written as UTF-8; an older one may hold
// Windows-1252 bytes.
CString DecodePiece(const std::string& bytes) { return CString(kv::utf8_or_ansi_to_wstring(bytes)); }

// Case-sensitive and anchored at the first character, so an indented key is not recognised. Left
// on a line shorter than the key returns the whole line, which then compares unequal.
bool StartsWith(const CString& line, const wchar_t* key) {
    return line.Left(static_cast<int>(wcslen(key))) == CString(key);
}

}  // namespace

CLanguageLibraries::CLanguageLibraries(ILanguageLibrariesHost* host) : m_host(host) {}

CLanguageLibraries::~CLanguageLibraries() {
    if (m_languageLibrary)
        FreeLibrary(m_languageLibrary);
    m_languageLibrary = nullptr;
    if (m_resourceLibrary)
        FreeLibrary(m_resourceLibrary);
    m_resourceLibrary = nullptr;
}

// The host's path wins; the fallback serves a null host or an empty answer. The result ends in a
// separator, so callers append a file name directly.
CString CLanguageLibraries::ProgramFolder() const {
    CString folder = m_host ? m_host->GetProgramPath() : CString();
    if (folder.IsEmpty())
        folder = kv::program_folder();
    if (!IsSeparator(folder[folder.GetLength() - 1]))
        folder += L"/";
    return folder;
}

// One separator anywhere makes the name a path that is returned unchanged. "Res_x.dll" gets the
// program folder in front, "lang/Res_x.dll" does not.
CString CLanguageLibraries::LibraryPath(const CString& file) const {
    for (int i = 0; i < file.GetLength(); ++i)
        if (IsSeparator(file[i]))
            return file;
    return ProgramFolder() + file;
}

// Scan 0 only reads the member. Any other value searches afresh and may also change
// m_checkLanguageVersion and m_languageFile. The returned reference is out itself, so it lives as
// long as the caller's string.
CString& CLanguageLibraries::GetLanguageFile(CString& out, int scan) {
    if (scan == 0) {
        out = m_languageFile;
        return out;
    }
    out.Empty();
    bool languageSeen = false;
    bool checkSeen = false;
    CString language;
    const std::string native = kv::resolve_path(ProgramFolder() + L"norvix.ini");
    if (std::FILE* file = native.empty() ? nullptr : std::fopen(native.c_str(), "r")) {
        char buffer[kPieceChars + 1];
        // Reading stops once both keys are found, and the first line of each key wins. fgets keeps
        // one byte for the terminator, which gives pieces of at most 1998 bytes.
        while ((!languageSeen || !checkSeen) && std::fgets(buffer, sizeof buffer, file)) {
            CString line = DecodePiece(buffer);
            if (!languageSeen && StartsWith(line, kLanguageKey)) {
                languageSeen = true;
                line.Replace(kLanguageKey, L"");
                // fgets leaves the line end in the buffer; kept, it would become part of the file
                // name.
                line.Remove(L'\r');
                line.Remove(L'\n');
                language = line;
            } else if (!checkSeen && StartsWith(line, kCheckKey)) {
                checkSeen = true;
                // "NO" in capitals or a zero anywhere in the line switches the check off. No value
                // switches it on here, so a check that is already off stays off.
                if (line.Find(L"NO") >= 0 || line.Find(L'0') >= 0)
                    m_checkLanguageVersion = 0;
            }
        }
        std::fclose(file);
    }
    // A line with nothing after the key still counts as seen. It returns an empty name, which
    // means English, and the search for a library in the folder is skipped.
    if (languageSeen) {
        out = language;
        return out;
    }
    CSurveyUtility search;
    if (search.FindFile(ProgramFolder() + L"Res*.dll")) {
        out = search.GetFoundFile();
        // Only a library found by the search is remembered for scan 0; a name from the settings
        // file is not.
        m_languageFile = out;
    }
    return out;
}

int CLanguageLibraries::LoadResourceLibraries() {
    const HINSTANCE previous = AfxGetResourceHandle();
    // The resource library stays loaded across calls, while the language library is released below
    // and chosen anew each time.
    if (!m_resourceLibrary)
        m_resourceLibrary = LoadLibraryEx(ProgramFolder() + L"nvresources.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!m_resourceLibrary) {
        AfxMessageBox(L"Corrupt Installation, missing nvresources.dll", MB_OK);
        return 0;
    }
    if (m_languageLibrary) {
        FreeLibrary(m_languageLibrary);
        m_languageLibrary = nullptr;
    }

    CString language;
    // This must run before the version test below, because the scan may clear
    // m_checkLanguageVersion.
    GetLanguageFile(language, 1);
    if (language.IsEmpty()) {
        AfxSetResourceHandle(m_resourceLibrary);
        return 1;
    }
    const CString path = LibraryPath(language);

    CString exeVersion;
    CString languageVersion;
    // The tests run left to right, and a version that cannot be read ends them, so such a library
    // is still loaded. Only two readable versions that compare as different refuse it. The result
    // is then still 1, as the English resources are usable.
    if (m_checkLanguageVersion == 1 && m_host && m_host->GetExeVersion(&exeVersion) &&
        m_host->GetDllVersion(path, &languageVersion) &&
        !m_host->CompareFileVersions(&languageVersion, &exeVersion)) {
        CString message;
        message.Format(L"The language resource file \"%s\" version number \"%s\" does not match the application "
                       L"version number \"%s\".\r\n\r\nThe language will default to English.",
                       language.GetString(), languageVersion.GetString(), exeVersion.GetString());
        AfxMessageBox(message, MB_OK);
        AfxSetResourceHandle(m_resourceLibrary);
        return 1;
    }

    // Loaded as a data file, the library gives access to its resources without its code being run.
    m_languageLibrary = LoadLibraryEx(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (m_languageLibrary) {
        AfxSetResourceHandle(m_languageLibrary);
    } else {
        AfxSetResourceHandle(previous);
        AfxMessageBox(L"Failed to load the language resource. The language will default to English.", MB_OK);
        AfxSetResourceHandle(m_resourceLibrary);
    }
    return 1;
}

// Without a host or a readable program version there is nothing to compare against, and the check
// passes.
int CLanguageLibraries::CheckDllVersions(int show) {
    if (m_checkLanguageVersion == 0 || !m_host)
        return 1;
    CString exeVersion;
    if (!m_host->GetExeVersion(&exeVersion))
        return 1;
    std::vector<CString> libraries;
    m_host->GetDllList(&libraries);
    for (const CString& library : libraries) {
        CString version;
        // A library without a readable version is passed over and does not count as a mismatch.
        if (!m_host->GetDllVersion(LibraryPath(library), &version))
            continue;
        if (m_host->CompareFileVersions(&version, &exeVersion))
            continue;
        if (show == 1) {
            CString message;
            message.Format(L"The version number \"%s\" of the application file \"%s\" does not match the application "
                           L"version number \"%s\".\r\n\r\nPlease re-install \"%s\".",
                           version.GetString(), library.GetString(), exeVersion.GetString(), L"Norvane Kestrova");
            AfxMessageBox(message, MB_OK);
        }
        return 0;
    }
    return 1;
}
