// The project settings file (the project name and ".ini" in the project
// folder): the project's files, job texts, unit and grid settings and the
// background layers and surfaces shown with it.
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/MainFrame.h"
#include "app/mapview/BackGndMgrDlg.h"
#include "app/rawdata/ProjectFiles.h"
#include "app/roads/SurfaceMgrDlg.h"
#include "compute/StatusRecords.h"
#include "compute/config.h"
#include "core/codepage.h"
#include "framework/CWinApp.h"
#include "ui/CLoadStr.h"

namespace {

constexpr double kUnset = -99999999.0;

constexpr const wchar_t* kJobKeys[8] = {L"CrewMembers", L"InstrumentName", L"InstrumentSN", L"Temperature",
                                        L"Pressure",    L"PPM",            L"Note1",        L"Note2"};
constexpr const wchar_t* kUnitKeys[4] = {L"LengthUnit", L"LengthPrec", L"AngleUnit", L"AnglePrec"};
constexpr const wchar_t* kGridKeys[7] = {L"GridHorzOriginX", L"GridHorzOriginY",   L"GridHorzOriginZ",
                                         L"GridHorzLengthX", L"GridHorzLengthY",   L"GridHorzIntervalX",
                                         L"GridHorzIntervalY"};

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

CMainFrame* Frame()
{
    CKestrovaApp* app = App();
    return app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr;
}

std::array<CString*, 8> JobTexts(TscStat& s)
{
    return {&s.crewMembers, &s.instrumentName, &s.instrumentSN, &s.temperature,
            &s.pressure,    &s.ppm,            &s.note1,        &s.note2};
}

std::array<double*, 7> GridValues(CMainFrame& f)
{
    return {&f.m_gridHorzOriginX, &f.m_gridHorzOriginY,   &f.m_gridHorzOriginZ,  &f.m_gridHorzLengthX,
            &f.m_gridHorzLengthY, &f.m_gridHorzIntervalX, &f.m_gridHorzIntervalY};
}

// Everything the file holds, read in one pass so that the file is closed
// before anything is applied: applying loads layers and surfaces and writes
// other settings files through the same one-file-at-a-time configuration
// calls.
constexpr const wchar_t* kOwnSurfacesKey = L"UserSurfaces";
// The surfaces shown of the job's sets that have no file (a LandXML layer's).
constexpr const wchar_t* kJobSurfacesKey = L"JobSurfaces";
constexpr const wchar_t* kDescriptionKey = L"CurrentDescription";
constexpr UINT IDS_DESCRIPTION_NONE = 22087;

// The settings file is Windows-1252, cuts a value at ";" and trims its ends:
// a description is kept as UTF-8 with those characters, "%", quotes,
// controls and everything beyond ASCII written as %XX.
CString KeepText(const CString& text)
{
    const std::string bytes = text.ToUtf8();
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        const bool end = (i == 0 || i + 1 == bytes.size()) && (c == ' ' || c == '\t');
        if (c < 0x20 || c >= 0x7F || c == '%' || c == ';' || c == '"' || end) {
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", c);
            out += code;
        } else {
            out += static_cast<char>(c);
        }
    }
    return CString::FromUtf8(out);
}

// KeepText's inverse; a character written into the file by hand is taken
// as it stands.
CString KeptText(const CString& kept)
{
    auto hex = [](wchar_t c) -> int {
        if (c >= L'0' && c <= L'9')
            return c - L'0';
        if (c >= L'A' && c <= L'F')
            return c - L'A' + 10;
        return c >= L'a' && c <= L'f' ? c - L'a' + 10 : -1;
    };
    std::string bytes;
    for (int i = 0; i < kept.GetLength(); ++i) {
        const wchar_t c = kept[i];
        if (c == L'%' && i + 2 < kept.GetLength() && hex(kept[i + 1]) >= 0 && hex(kept[i + 2]) >= 0) {
            bytes += static_cast<char>(hex(kept[i + 1]) * 16 + hex(kept[i + 2]));
            i += 2;
        } else {
            bytes += CString(std::wstring(1, c)).ToUtf8();
        }
    }
    return CString::FromUtf8(bytes);
}

struct SettingsText {
    CString version;
    CString fcf, featureList, raw, units;
    int rawEncrypt = 0;
    CString lxml, dxf;
    CString job[8];
    CString unitText[4];
    int unitValue[4] = {};
    double grid[7] = {kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset};
    std::vector<std::pair<CString, CString>> layers;  // file, configuration
    CString ownSurfaces;  // the program's own surfaces shown
    CString jobSurfaces;  // the job's sets' surfaces shown
    CString description;  // the description in force
};

CString Item(const wchar_t* group, const wchar_t* key) { return CString(config_getItemValue(group, key)); }

// The settings file's texts are UTF-8, said by this item, so that a name or
// path outside Windows-1252 (a project folder, a feature file in a user's
// folder) comes back as it was written. A file without it was written by an
// earlier build in Windows-1252 (each such character a '?'), or by hand: a
// value is then UTF-8 when its bytes are, else Windows-1252, as an imported
// text file is read.
constexpr const wchar_t* kEncodingKey = L"TextEncoding";
constexpr const wchar_t* kUtf8 = L"UTF-8";

// A text item of a file in that encoding.
CString Text(const wchar_t* group, const wchar_t* key, bool utf8)
{
    const std::string bytes = config_getItemCharValue(group, key);
    return utf8 ? CString::FromUtf8(bytes) : CString(kv::decode_text(bytes, kv::TextKind::utf8));
}

// A text item written as UTF-8: its bytes go through the configuration
// calls' 8-bit path untouched.
void SetText(const wchar_t* group, const wchar_t* key, const CString& value)
{
    config_setItemCharValue(group, key, value.ToUtf8().c_str());
}

// The file of the project folder an earlier build's settings file names
// with '?' where the name held a character outside Windows-1252: the one
// file that name matches with each '?' standing for such a character (the
// name itself when it is there, or when none or more than one match).
CString FileNamedInAnsi(const CString& folder, const CString& name)
{
    namespace fs = std::filesystem;
    if (name.Find(L'?') < 0 || folder.IsEmpty())
        return name;
    std::error_code ec;
    if (fs::exists(fs::path((folder + name).ToUtf8()), ec))
        return name;
    CString match;
    int matches = 0;
    fs::directory_iterator it(fs::path(folder.ToUtf8()), ec);
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        const CString candidate = CString::FromUtf8(it->path().filename().string());
        if (candidate.GetLength() != name.GetLength())
            continue;
        bool same = true;
        for (int i = 0; same && i < name.GetLength(); ++i) {
            unsigned char byte = 0;
            same = name[i] == L'?' ? candidate[i] == L'?' || !kv::wide_to_ansi(candidate[i], byte)
                                   : name[i] == candidate[i];
        }
        if (same) {
            match = candidate;
            ++matches;
        }
    }
    return matches == 1 ? match : name;
}

CString PairKey(const wchar_t* stem, int n)
{
    CString key;
    key.Format(L"%s%02d", stem, n);
    return key;
}

void ReadAll(SettingsText& s)
{
    config_loadGroup(L"VERSION");
    s.version = Item(L"VERSION", L"VersionNumber");
    const bool utf8 = Item(L"VERSION", kEncodingKey).CompareNoCase(kUtf8) == 0;
    config_loadGroup(L"FILES");
    s.fcf = Text(L"FILES", L"FCF", utf8);
    s.featureList = Text(L"FILES", L"FEATURELIST", utf8);
    s.raw = Text(L"FILES", L"RAW", utf8);
    s.rawEncrypt = config_getItemIntValue(L"FILES", L"RAWEncrypt");
    s.units = Item(L"FILES", L"Units");
    s.lxml = Text(L"FILES", L"LXML", utf8);
    if (s.lxml.IsEmpty())
        s.lxml = Text(L"FILES", L"LandXML", utf8);
    s.dxf = Text(L"FILES", L"DXF", utf8);

    config_loadGroup(L"JOB");
    for (int i = 0; i < 8; ++i)
        s.job[i] = Text(L"JOB", kJobKeys[i], utf8);

    config_loadGroup(L"SETTINGS");
    for (int i = 0; i < 4; ++i) {
        s.unitText[i] = Item(L"SETTINGS", kUnitKeys[i]);
        s.unitValue[i] = config_getItemIntValue(L"SETTINGS", kUnitKeys[i]);
    }
    for (int i = 0; i < 7; ++i)
        s.grid[i] = config_getItemDblValue(L"SETTINGS", kGridKeys[i]);

    // The writer gives each of its 50 slots up to two pairs, so numbers run
    // to 99; every one is tried, gaps allowed.
    config_loadGroup(L"LAYERS");
    for (int n = 0; n < CKestrovaDoc::kMaxLayerPairs; ++n) {
        CString file = Text(L"LAYERS", PairKey(L"File", n), utf8);
        if (!file.IsEmpty())
            s.layers.emplace_back(file, Text(L"LAYERS", PairKey(L"Conf", n), utf8));
    }
    s.ownSurfaces = Text(L"LAYERS", kOwnSurfacesKey, utf8);
    s.jobSurfaces = Text(L"LAYERS", kJobSurfacesKey, utf8);
    s.description = KeptText(Item(L"SETTINGS", kDescriptionKey));
}

// The text after the last '.', as it stands.
CString Extension(const CString& file)
{
    const int dot = file.ReverseFind(L'.');
    return dot < 0 ? CString() : file.Mid(dot + 1);
}

}  // namespace

CString CKestrovaDoc::SettingsFilePath() const { return m_pProjectFiles->MakeProjectFilePath(L".ini"); }

void CKestrovaDoc::TakeDescription()
{
    if (CKestrovaApp* app = App())
        app->SetCurrentDescription(m_description);
    m_descriptionShown = true;
}

void CKestrovaDoc::KeepDescription()
{
    CKestrovaApp* app = App();
    CString shown;
    if (!m_descriptionShown || !app || !app->GetCurrentDescription(shown))
        return;
    if (shown == CString(CLoadStr(IDS_DESCRIPTION_NONE)))
        shown.Empty();
    if (shown == m_description)
        return;
    SaveProjectSettings();
}

int CKestrovaDoc::LoadProjectSettings(int layers)
{
    const CString title = CLoadStr(22111);
    const CString folder = m_pProjectFiles->GetFolder(1);
    CString message;
    if (folder.IsEmpty() || !CProjectFiles::PathExists(folder.Left(folder.GetLength() - 1), &message)) {
        Tell(title, CLoadStr(22118) + CLoadStr(22115));
        return 0;
    }
    config_setIniFileName(SettingsFilePath());
    if (!config_openIniFile()) {
        config_freeAll();
        Tell(title, CLoadStr(22118) + CLoadStr(22116));
        return 0;
    }
    SettingsText s;
    ReadAll(s);
    config_freeAll();

    CKestrovaApp* app = App();
    if (layers) {
        CBackGndMgrDlg* backgrounds = app ? app->GetBackGndMgrDlg() : nullptr;
        CSurfaceMgrDlg* surfaces = app ? app->GetSurfaceMgrDlg() : nullptr;
        if (backgrounds) {
            if (!s.lxml.IsEmpty())
                backgrounds->RestoreLayer(s.lxml, CString());
            if (!s.dxf.IsEmpty())
                backgrounds->RestoreLayer(s.dxf, CString());
        }
        for (const auto& [file, conf] : s.layers) {
            // Only the lower-case extension names a surface file.
            if (Extension(file) == L"dmb") {
                if (surfaces) {
                    surfaces->m_surfaceFile = file;
                    surfaces->OpenSetFile(file, conf);
                }
            } else if (backgrounds) {
                backgrounds->RestoreLayer(file, conf);
            }
        }
        // After the layers: the points' surface is built from the points.
        if (surfaces) {
            surfaces->RestoreOwnSet(s.ownSurfaces);
            surfaces->RestoreJobSets(s.jobSurfaces);
        }
        return 1;
    }

    m_description = s.description;
    m_descriptionShown = false;
    CProjectFiles& files = *m_pProjectFiles;
    if (!s.version.IsEmpty() && !s.fcf.IsEmpty())
        files.SetAutomapFile(FileNamedInAnsi(files.GetFolder(1), CProjectFiles::ExtractFileName(s.fcf)));
    files.SetFeatureFile(s.featureList);
    files.SetRawFileMode(s.rawEncrypt);
    if (!s.raw.IsEmpty()) {
        // Only the name counts: the log always lies in the project folder.
        // A name an earlier build wrote with '?' finds the log it meant,
        // never a new empty one that every later record would go to.
        const CString folder = files.GetFolder(1);
        files.SetRawFile(folder + FileNamedInAnsi(folder, CProjectFiles::ExtractFileName(s.raw)));
        if (s.rawEncrypt == 0)
            files.SetRawFileMode(CProjectFiles::kRawModePlain);
    } else {
        files.SetRawFile(CString());
        files.SetRawFileMode(CProjectFiles::kRawModeUnset);
    }

    CSurveyUtility* units = app ? app->GetSurveyUtility() : nullptr;
    if (units) {
        if (s.units == L"METERS")
            units->SetLengthUnit(0, UNIT_METRE);
        else if (s.units == L"FEET")
            units->SetLengthUnit(0, UNIT_FOOT);
        else if (s.units == L"USFEET")
            units->SetLengthUnit(0, UNIT_US_FOOT);
    }

    if (TscStat* state = app ? app->GetState() : nullptr) {
        auto texts = JobTexts(*state);
        for (int i = 0; i < 8; ++i)
            *texts[i] = s.job[i];
    }

    if (units) {
        if (!s.unitText[0].IsEmpty())
            units->SetLengthUnit(0, s.unitValue[0]);
        if (!s.unitText[1].IsEmpty())
            units->SetLengthPrec(0, s.unitValue[1]);
        if (!s.unitText[2].IsEmpty())
            units->SetAngleUnit(0, s.unitValue[2]);
        if (!s.unitText[3].IsEmpty())
            units->SetAnglePrec(0, s.unitValue[3]);
    }
    if (CMainFrame* frame = Frame()) {
        auto grid = GridValues(*frame);
        for (int i = 0; i < 7; ++i) {
            if (s.grid[i] != kUnset)
                *grid[i] = s.grid[i];
        }
    }
    return 1;
}

int CKestrovaDoc::SaveProjectSettings()
{
    const CString title = CLoadStr(22111);
    if (m_pProjectFiles->GetFolder(1).IsEmpty()) {
        Tell(title, L"Project settings file not properly defined.");
        return 0;
    }
    // The folder of an open project is never made again, nor written when
    // a folder of its name stands in its place: gone, its card was taken
    // out, and a new one would split the project in two.
    if (!m_pProjectFiles->IsFolderTheOneOpened()) {
        CString folder = m_pProjectFiles->GetFolder(1);
        if (folder.Right(1) == L"/")
            folder = folder.Left(folder.GetLength() - 1);
        CString message;
        message.Format(CLoadStr(37584), folder.GetString());
        Tell(title, message);
        return 0;
    }

    // What goes into the file is gathered before the file is taken, as the
    // managers asked may use the configuration calls themselves.
    CKestrovaApp* app = App();
    std::vector<std::pair<CString, CString>> layers;
    CBackGndMgrDlg* backgrounds = app ? app->GetBackGndMgrDlg() : nullptr;
    CSurfaceMgrDlg* surfaces = app ? app->GetSurfaceMgrDlg() : nullptr;
    for (int n = 0; n < kMaxLayerPairs / 2; ++n) {
        const CString layer = backgrounds ? backgrounds->GetLayerFile(n) : CString();
        if (!layer.IsEmpty())
            layers.emplace_back(layer, backgrounds->GetLayerConf(n));
        const CString surface = surfaces ? surfaces->GetSetFileName(n) : CString();
        if (!surface.IsEmpty())
            layers.emplace_back(surface, surfaces->GetSetConfig(n));
        if (layer.IsEmpty() && surface.IsEmpty())
            break;
    }
    const CString ownSurfaces = surfaces ? surfaces->GetOwnSetConfig() : CString();
    const CString jobSurfaces = surfaces ? surfaces->GetJobSetsConfig() : CString();
    // Once the bar holds this project's description, the bar's is in force.
    if (CString shown; m_descriptionShown && app && app->GetCurrentDescription(shown))
        m_description = shown == CString(CLoadStr(IDS_DESCRIPTION_NONE)) ? CString() : shown;

    const CString path = SettingsFilePath();
    config_setIniFileName(path);
    if (!config_openIniFile()) {
        CString message;
        // The folder of an open project is never made again: gone, its card
        // was taken out, and a new one would split the project in two.
        if (!m_pProjectFiles->FolderExists(nullptr)) {
            CString folder = m_pProjectFiles->GetFolder(1);
            if (folder.Right(1) == L"/")
                folder = folder.Left(folder.GetLength() - 1);
            message.Format(CLoadStr(37584), folder.GetString());
        }
        if (!message.IsEmpty() || !CProjectFiles::CreateEmptyFile(path, &message)) {
            config_freeAll();
            Tell(title, message);
            return 0;
        }
        if (!config_openIniFile() || !config_loadGroup(L"FILES")) {
            config_freeAll();
            Tell(title, CLoadStr(22112));
            return 0;
        }
    }

    const CProjectFiles& files = *m_pProjectFiles;
    config_setItemValue(L"VERSION", L"VersionNumber", app ? app->GetBuildVer() : CString());
    config_setItemValue(L"VERSION", kEncodingKey, kUtf8);
    config_setItemValue(L"FILES", L"ProjectType", L"KV2004");
    SetText(L"FILES", L"FCF", files.GetAutomapFile(0));
    SetText(L"FILES", L"FEATURELIST", files.GetFeatureFile(1));
    SetText(L"FILES", L"RAW", files.GetRawFile(0));
    config_setItemIntValue(L"FILES", L"RAWEncrypt", files.GetRawFileMode());

    bool job = false, settings = false;
    if (TscStat* state = app ? app->GetState() : nullptr) {
        auto texts = JobTexts(*state);
        for (int i = 0; i < 8; ++i)
            SetText(L"JOB", kJobKeys[i], *texts[i]);
        job = true;
    }
    if (CSurveyUtility* units = app ? app->GetSurveyUtility() : nullptr) {
        config_setItemIntValue(L"SETTINGS", kUnitKeys[0], units->GetLengthUnit(0));
        config_setItemIntValue(L"SETTINGS", kUnitKeys[1], units->GetLengthPrec(0));
        config_setItemIntValue(L"SETTINGS", kUnitKeys[2], units->GetAngleUnit(0));
        config_setItemIntValue(L"SETTINGS", kUnitKeys[3], units->GetAnglePrec(0));
        settings = true;
    }
    config_setItemValue(L"SETTINGS", kDescriptionKey, KeepText(m_description));
    settings = true;
    if (CMainFrame* frame = Frame(); frame && frame->m_gridHorzOriginX != kUnset) {
        auto grid = GridValues(*frame);
        for (int i = 0; i < 7; ++i)
            config_setItemDblValue(L"SETTINGS", kGridKeys[i], *grid[i]);
        settings = true;
    }
    for (size_t n = 0; n < layers.size(); ++n) {
        SetText(L"LAYERS", PairKey(L"File", static_cast<int>(n)), layers[n].first);
        SetText(L"LAYERS", PairKey(L"Conf", static_cast<int>(n)), layers[n].second);
    }
    if (!ownSurfaces.IsEmpty())
        SetText(L"LAYERS", kOwnSurfacesKey, ownSurfaces);
    if (!jobSurfaces.IsEmpty())
        SetText(L"LAYERS", kJobSurfacesKey, jobSurfaces);

    // Written to a new file that replaces the old one only when whole.
    bool written = config_openIniFileForWrite() != 0;
    written = written && config_wrtGroupToIniFile(L"VERSION") && config_wrtGroupToIniFile(L"FILES");
    if (written && job)
        written = config_wrtGroupToIniFile(L"JOB") != 0;
    if (written && settings)
        written = config_wrtGroupToIniFile(L"SETTINGS") != 0;
    if (written && (!layers.empty() || !ownSurfaces.IsEmpty() || !jobSurfaces.IsEmpty()))
        written = config_wrtGroupToIniFile(L"LAYERS") != 0;
    config_freeAll();
    if (!written) {
        Tell(title, CLoadStr(22112));
        return 0;
    }
    return 1;
}
