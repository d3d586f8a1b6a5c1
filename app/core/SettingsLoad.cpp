// Reading of the program settings file "norvix.ini".
#include <algorithm>
#include <dirent.h>
#include <strings.h>

#include <string>

#include "app/core/KestrovaApp.h"
#include "app/core/SettingsXML.h"
#include "app/core/SurveyUtility.h"
#include "app/gnss/G2.h"
#include "app/mainframe/KeyMapDlg.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/SetupManager.h"
#include "app/totalstation/T2.h"
#include "compute/config.h"
#include "os/serial.h"

namespace {

// An item absent from the file reads back as this number, and the test against it is exact. Zero
// and negative numbers therefore remain valid settings, which matters for coordinates and slopes.
constexpr double kUnset = -99999999.0;

// The program folder's settings file: an existing file of that name in any
// letter case (files copied from the device say "Norvix.ini"), else
// "norvix.ini".
CString settings_path(const CString& folder)
{
    // An empty folder is scanned as ".", since opendir fails on an empty name. A folder that can't
    // be opened isn't an error here: the scan is skipped and the lower-case name is returned.
    const std::string dir = folder.ToUtf8();
    if (DIR* d = opendir(dir.empty() ? "." : dir.c_str())) {
        while (dirent* e = readdir(d)) {
            // The first match wins. If two spellings stand side by side, the order in which
            // readdir delivers them decides, and that order isn't sorted.
            if (strcasecmp(e->d_name, "norvix.ini") == 0) {
                // The name must be copied before closedir, because the entry belongs to the
                // directory stream and is gone once that is closed.
                CString found = folder + L"/" + CString::FromUtf8(e->d_name);
                closedir(d);
                return found;
            }
        }
        closedir(d);
    }
    return folder + L"/norvix.ini";
}

// Read rules of the settings tables.
struct Reader {
    // Only the group's name is held here. The values live in the configuration calls' own store,
    // so a Reader is of use only between config_loadAllGroups and config_freeAll.
    const wchar_t* group;
    // A flag reads as 1, 0 or -1, and -1 means no entry. Callers use this test where a setter has
    // to be left uncalled so that its object keeps its present value.
    bool missing(const wchar_t* key) const { return config_getItemBoolValue(group, key) == -1; }
    void flag(const wchar_t* key, int& member) const
    {
        // The member keeps its value when there is no entry, so whatever it held before loading
        // acts as the default.
        const int v = config_getItemBoolValue(group, key);
        if (v != -1)
            member = v;
    }
    // Missing reads as false.
    int flag_or(const wchar_t* key, int fallback) const
    {
        // Unlike flag(), this always yields a value, so the caller's fallback replaces what the
        // member held. With no entry, Turn3D becomes 1 and AutoRanvex becomes 0.
        const int v = config_getItemBoolValue(group, key);
        return v == -1 ? fallback : v;
    }
    void int_not0(const wchar_t* key, int& member) const
    {
        // Zero counts as no entry, so a 0 written in the file can't set the member. Items for
        // which 0 is a real choice are tested with has_text and read with integer() instead.
        if (int v = config_getItemIntValue(group, key))
            member = v;
    }
    bool has_text(const wchar_t* key) const { return config_getItemValue(group, key)[0] != L'\0'; }
    int integer(const wchar_t* key) const { return config_getItemIntValue(group, key); }
    void text_not_empty(const wchar_t* key, CString& member) const
    {
        // An entry that is present but blank is treated like a missing one. Use text() where a
        // blank should clear the member.
        if (has_text(key))
            member = config_getItemValue(group, key);
    }
    CString text(const wchar_t* key) const { return config_getItemValue(group, key); }
    void dbl(const wchar_t* key, double& member) const
    {
        const double v = config_getItemDblValue(group, key);
        if (v != kUnset)
            member = v;
    }
    bool dbl_set(const wchar_t* key, double& out) const
    {
        // The output is written even when the result is false and then holds kUnset, so callers
        // may use it only after a true result.
        out = config_getItemDblValue(group, key);
        return out != kUnset;
    }
};

// Makes a folder ready to have a file name appended directly: "/data/jobs" becomes "/data/jobs/",
// while a folder already ending in either slash is unchanged. An empty folder would become "/", so
// callers test for text first.
CString with_separator(CString folder)
{
    const CString last = folder.Right(1);
    if (last != L"/" && last != L"\\")
        folder += L"/";
    return folder;
}

}  // namespace

CString CKestrovaApp::GetSettingsFile() { return settings_path(GetProgramPath()); }

// Fills the program's members and its helper objects from one settings file. Helpers that don't
// exist are skipped along with their items, so they must be created before this call if their
// settings are to arrive. The store may be null; the profile loaders are then given no device
// list.
void CKestrovaApp::LoadSettings(const wchar_t* path, CSettingsXML* store)
{
    const CString file = path && *path ? CString(path) : GetSettingsFile();
    config_setIniFileName(file);
    if (config_openIniFile() != 1) {
        // With no file to open, one is written from the values now in memory and loading ends
        // here, so the instrument and GNSS profile steps at the end don't run either.
        SaveSettings(file);
        return;
    }
    // If the groups can't be loaded, every member keeps its value, but the file is still released
    // and the profile steps still run.
    if (config_loadAllGroups() == 1) {
        m_settingsVersion = config_getItemValue(L"VERSION", L"VersionNumber");

        const Reader s{L"SETTINGS"};
        // DataPath takes precedence; DataDir is looked at only when DataPath is missing or blank.
        if (s.has_text(L"DataPath"))
            m_dataPath = with_separator(s.text(L"DataPath"));
        else if (s.has_text(L"DataDir"))
            m_dataPath = with_separator(s.text(L"DataDir"));
        s.text_not_empty(L"RecentProject", m_recentProject);
        if (s.has_text(L"Language"))
            SetLanguageFile(s.text(L"Language"));
        if (!s.missing(L"CheckLanguageVersion"))
            SetCheckLanguageVersion(s.flag_or(L"CheckLanguageVersion", 1));
        s.flag(L"PrefixCode", m_prefixCode);
        // Tested by text rather than by value, so that a format of 0 in the file is still passed
        // on.
        if (m_pSurveyUtility && s.has_text(L"StationFormat"))
            m_pSurveyUtility->SetStationFormat(s.integer(L"StationFormat"));
        s.dbl(L"StationInterval", m_stkManager.m_stationInterval);
        s.dbl(L"OffsetInterval", m_stkManager.m_offsetInterval);
        s.flag(L"ForceTangential", m_stkManager.m_forceTangential);
        s.flag(L"DynamicHorizontal", m_stkManager.m_dynamicHorizontal);
        s.flag(L"TraceLog", m_traceLog);
        s.flag(L"AutoReconnect", m_autoReconnect);
        const Reader ports{L"PORTS"};
        // The keys run from COM1 to COM10. A port without text keeps the device it already has.
        for (int port = 1; port <= 10; ++port) {
            CString key;
            key.Format(L"COM%d", port);
            if (ports.has_text(key))
                kv::os::set_com_device(port, ports.text(key).ToUtf8());
        }
        if (m_pSetupManager) {
            m_pSetupManager->SetDefaultMeasureMode(s.integer(L"DefaultMeasureMode"));
            s.flag(L"QuickMeasureMode", m_pSetupManager->m_quickMeasureMode);
            s.flag(L"TraverseReciprocate", m_pSetupManager->m_traverseReciprocate);
        }
        if (m_pRawFile && !s.missing(L"EP+Record"))
            m_pRawFile->SetEPRecord(s.flag_or(L"EP+Record", 1));
        if (m_pG2) {
            s.flag(L"GPSOnPOZTagging", m_pG2->m_bOnPOZTagging);
            s.flag(L"GPSPromptRawLogging", m_pG2->m_bPromptRawLogging);
            s.flag(L"GPSSkipModemSetting", m_pG2->m_bSkipModemSetting);
        }
        if (m_pSurveyUtility) {
            if (int order = s.integer(L"CoordinateOrder"))
                m_pSurveyUtility->SetCoordinateOrder(order);
        }
        s.flag(L"AlphaNumericIds", m_alphaNumericIds);
        // 0 or no number keeps the present limit, and a negative one is raised to 1: -5 gives 1.
        // The upper limit below works alike with a floor of 2.
        if (int v = s.integer(L"PointIDRangeMin"))
            m_pointIdMin = v < 1 ? 1 : v;
        if (int v = s.integer(L"PointIDRangeMax"))
            m_pointIdMax = v < 2 ? 2 : v;
        s.flag(L"PromptNewDesc", m_promptNewDesc);
        if (m_pRawFile && !s.missing(L"TimeStamp"))
            m_pRawFile->SetTimeStamp(s.flag_or(L"TimeStamp", 0));
        s.flag(L"ShowToolTips", m_showToolTips);
        s.flag(L"ViewDebug", m_viewDebug);
        s.flag(L"LogAutoLocator", m_logAutoLocator);
        if (m_pSetupManager)
            s.flag(L"ShowUseLastSetup", m_pSetupManager->m_showUseLastSetup);
        if (m_pG2)
            s.flag(L"ShowGPSRefSetup", m_pG2->m_bShowGPSRefSetup);
        SetMemoryStatusCheck(static_cast<UINT>(s.integer(L"MemoryStatusCheck")));

        const Reader x{L"DXF"};
        x.flag(L"DXFExportPoints", m_dxf.points);
        x.flag(L"DXFExportLines", m_dxf.lines);
        x.flag(L"DXFExportContours", m_dxf.contours);
        x.flag(L"DXFExportID", m_dxf.id);
        x.flag(L"DXFExportDesc", m_dxf.desc);
        x.flag(L"DXFExportNote", m_dxf.note);
        x.flag(L"DXFExportElev", m_dxf.elev);
        x.text_not_empty(L"DXFExportIDLayer", m_dxf.idLayer);
        x.text_not_empty(L"DXFExportDescLayer", m_dxf.descLayer);
        x.text_not_empty(L"DXFExportNoteLayer", m_dxf.noteLayer);
        x.text_not_empty(L"DXFExportElevLayer", m_dxf.elevLayer);
        x.dbl(L"DXFExportTextHgt", m_dxf.textHeight);

        const Reader d{L"DISPLAY"};
        m_displayTheme = d.integer(L"DisplayTheme");
        // WhiteBackground is applied first and MapColour second, so a non-zero MapColour wins.
        // WhiteBackground=1 alone gives colour 2; together with MapColour=1 the result is 1.
        const int white = config_getItemBoolValue(L"DISPLAY", L"WhiteBackground");
        if (white == 1)
            m_mapColour = 2;
        else if (white == 0)
            m_mapColour = 1;
        d.int_not0(L"MapColour", m_mapColour);
        // Derived from the final colour, so this must follow both items above. Colour 1 gives
        // foreground 255 on background 0; every other value gives 0 on 255.
        m_mapForeground = m_mapColour == 1 ? 255 : 0;
        m_mapBackground = m_mapColour == 1 ? 0 : 255;
        // Capped at 96, so 120 becomes 96; 0 leaves the present value.
        if (int v = d.integer(L"ViewRes"))
            m_viewRes = v > 96 ? 96 : v;
        double oriented;
        if (d.dbl_set(L"CoordinatesOriented", oriented))
            SetCoordinatesOriented(oriented);
        d.int_not0(L"HUDFontSize", m_hudFontSize);
        d.int_not0(L"ObservationFontSize", m_observationFontSize);
        d.flag(L"LargeFont", m_largeFont);
        if (!d.missing(L"MenuShortcuts"))
            m_menuApp.SetMenuShortcuts(d.flag_or(L"MenuShortcuts", 0));
        d.flag(L"InstControls", m_instControls);
        d.int_not0(L"SIPType", m_sipType);
        d.flag(L"MapToolbar", m_mapToolbar);
        d.int_not0(L"ExtendedEditEnable", m_extendedEditEnable);
        d.flag(L"SurfacePreserveTIN", m_surfacePreserveTIN);
        d.flag(L"SurfaceColours", m_surfaceColours);
        d.flag(L"LabelID", m_labelId);
        d.flag(L"LabelDesc", m_labelDesc);
        d.flag(L"LabelElev", m_labelElev);
        d.flag(L"LabelLOD", m_labelLOD);
        d.int_not0(L"ResolutionTestH", m_resolutionTestH);
        d.int_not0(L"ResolutionTestV", m_resolutionTestV);

        const Reader f{L"DEFAULTS"};
        if (m_pSurveyUtility) {
            // The first argument 1 selects the program's defaults. The project settings file sets
            // the same units with 0, so loading one doesn't overwrite the other through these
            // calls.
            CSurveyUtility* u = m_pSurveyUtility;
            if (f.has_text(L"DefaultLengthUnit"))
                u->SetLengthUnit(1, f.integer(L"DefaultLengthUnit"));
            if (f.has_text(L"DefaultLengthPrec"))
                u->SetLengthPrec(1, f.integer(L"DefaultLengthPrec"));
            if (f.has_text(L"DefaultAngleUnit"))
                u->SetAngleUnit(1, f.integer(L"DefaultAngleUnit"));
            if (f.has_text(L"DefaultAnglePrec"))
                u->SetAnglePrec(1, f.integer(L"DefaultAnglePrec"));
            if (f.has_text(L"DefaultDirection"))
                u->SetDirection(1, f.integer(L"DefaultDirection"));
            if (!f.missing(L"DefaultCorr"))
                u->SetCorrection(1, f.flag_or(L"DefaultCorr", 0));
            double scale;
            if (f.dbl_set(L"DefaultScale", scale))
                u->SetScaleFactor(1, scale);
        }
        // The description is taken only together with an ID, so an old description can't be joined
        // to a new point. The coordinates below are read independently of the ID.
        if (f.has_text(L"OcID")) {
            m_occupied.SetIdTxt(f.text(L"OcID"));
            m_occupied.SetDesc(f.text(L"OcDesc"));
        }
        f.dbl(L"OcX", m_occupied.easting);
        f.dbl(L"OcY", m_occupied.northing);
        f.dbl(L"OcZ", m_occupied.elevation);
        if (f.has_text(L"BsID")) {
            m_backsight.SetIdTxt(f.text(L"BsID"));
            m_backsight.SetDesc(f.text(L"BsDesc"));
        }
        if (f.has_text(L"DefaultAutomap")) {
            CString automap = f.text(L"DefaultAutomap");
            // Only backslashes are cut at: "C:\Jobs\survey.csv" leaves "survey.csv", while a path
            // with forward slashes stays whole.
            const int cut = automap.ReverseFind(L'\\');
            if (cut >= 0)
                automap = automap.Mid(cut + 1);
            m_defaultAutomap = automap;
        }
        f.text_not_empty(L"DatumHorz", m_datumHorz);
        f.text_not_empty(L"DatumVert", m_datumVert);
        // These four are assigned without a test, so a missing item clears the text, unlike the
        // datum names above.
        m_geoCalcHorz1 = f.text(L"GeoCalcHorz1");
        m_geoCalcHorz2 = f.text(L"GeoCalcHorz2");
        m_geoCalcVert1 = f.text(L"GeoCalcVert1");
        m_geoCalcVert2 = f.text(L"GeoCalcVert2");
        f.flag(L"UseNewBrowse", m_useNewBrowse);
        if (m_pT2) {
            double h;
            if (f.dbl_set(L"HeightPrism", h))
                m_pT2->SetHeightPrism(h);
            if (f.dbl_set(L"HeightRL", h))
                m_pT2->SetHeightRL(h);
            if (f.dbl_set(L"HeightTemp", h))
                m_pT2->SetHeightTemp(h);
            if (int i = f.integer(L"CurrentForesightIndex"))
                m_pT2->SetForesightTargetIndex(i);
            if (int i = f.integer(L"CurrentBacksightIndex"))
                m_pT2->SetBacksightTargetIndex(i);
        }

        const Reader k{L"SHORTCUTS"};
        if (m_pKeyMap) {
            // Starts from the present state, so that writing it back changes nothing when the file
            // has no entry.
            int off = m_pKeyMap->GetShortcutsDisable();
            k.flag(L"ShortcutsDisable", off);
            m_pKeyMap->SetShortcutsDisable(off);
            if (int b = k.integer(L"UserButton"))
                m_pKeyMap->SetUserButton(b);
            for (int i = 0; i < CKeyMapDlg::GetShortcutCount(); ++i) {
                // The item's own name is the key in the file, so renaming an item loses the
                // shortcut saved for it. A blank value keeps the present key.
                KeyMapItem* item = m_pKeyMap->GetItem(i);
                const CString value = k.text(item->name);
                if (value.IsEmpty())
                    continue;
                // "0x1B" and "1B" alike: the last two characters are the code.
                item->key = static_cast<int>(wcstol(value.Right(2), nullptr, 16));
            }
        }

        const Reader t{L"STAKING"};
        StkManager& stk = m_stkManager;
        // Records whether the file really held these two items. It has to be asked here, because
        // the reads below turn a missing item into an ordinary value: RoboticMode, for one,
        // becomes 1.
        m_keptAtStart.refModeTS = config_ItemValid(L"STAKING", L"RefModeTS") == 1;
        m_keptAtStart.roboticMode = config_ItemValid(L"STAKING", L"RoboticMode") == 1;
        stk.m_refModeTS = t.integer(L"RefModeTS");
        stk.m_refModeGS = t.integer(L"RefModeGS");
        stk.SetAddToId(t.text(L"AddToId"));
        double v;
        if (t.dbl_set(L"Tolerance", v))
            stk.SetTolerance(v, 1);
        if (t.dbl_set(L"CompassThreshold", v))
            stk.SetCompassThreshold(v, 1);
        stk.m_autoRanvex = t.flag_or(L"AutoRanvex", 0);
        if (t.dbl_set(L"CutSlope", v))
            stk.SetCutSlope(v);
        if (t.dbl_set(L"FillSlope", v))
            stk.SetFillSlope(v);
        stk.SetRefPnt(t.text(L"RefPnt"));
        stk.m_refLine1 = t.text(L"RefLine1");
        stk.m_refLine2 = t.text(L"RefLine2");
        stk.m_turn3D = t.flag_or(L"Turn3D", 1);
        stk.m_roboticMode = t.flag_or(L"RoboticMode", 1);
        stk.m_lineMode = t.integer(L"LineMode");
        t.flag(L"FadeStakedOut", stk.m_fadeStakedOut);
        t.flag(L"ShowPointResultsDlg", stk.m_showPointResultsDlg);
        t.flag(L"ShowPointLayoutDlg", stk.m_showPointLayoutDlg);
        t.flag(L"StoreStakePoint", stk.m_storeStakePoint);
        t.flag(L"ShowStakedStoredPoints", stk.m_showStakedStoredPoints);
        t.flag(L"UseStakeList", stk.m_useStakeList);
        // The two sort orders exclude each other: switching one on switches the other off. The
        // path order is read second, so with both set to 1 the list ends up sorted by path.
        // Switching one off leaves the other alone.
        if (!t.missing(L"SortStakeListById")) {
            stk.m_sortStakeListById = t.flag_or(L"SortStakeListById", 1);
            if (stk.m_sortStakeListById)
                stk.m_sortStakeListByPath = 0;
        }
        if (!t.missing(L"SortStakeListByPath")) {
            stk.m_sortStakeListByPath = t.flag_or(L"SortStakeListByPath", 0);
            if (stk.m_sortStakeListByPath)
                stk.m_sortStakeListById = 0;
        }
        t.flag(L"FindNextNearest", stk.m_findNextNearest);
        if (!t.missing(L"StakeDisplay"))
            stk.SetStakeDisplay(t.integer(L"StakeDisplay"));

        // The count comes from the file: a damaged one must not make start-up
        // walk billions of keys.
        constexpr int kMaxCoordSysList = 1000;
        // A zero or negative count passes the cap but fails the test below, so the present list is
        // kept rather than emptied.
        const int count = std::min(config_getItemIntValue(L"COORDSYSLIST", L"CSListCount"), kMaxCoordSysList);
        if (std::vector<CString>* list = GetUserCoordSysList(); list && count > 0) {
            list->clear();
            for (int i = 0; i < count; ++i) {
                CString key;
                // Two digits are a minimum, not a limit: 7 gives CSList07 and 100 gives CSList100.
                // Blank entries are skipped, so the list can be shorter than the count.
                key.Format(L"CSList%02d", i);
                const CString value = config_getItemValue(L"COORDSYSLIST", key);
                if (!value.IsEmpty())
                    list->push_back(value);
            }
        }
    }
    // Every read through a Reader must come before this. The file is released first because the
    // profile loaders below are handed the same file by name.
    config_freeAll();
    config_closeFile();

    if (m_pT2) {
        m_pT2->LoadProfiles(file, store ? store->GetBTDevices() : nullptr);
        // A type of 0 means none was loaded, and the present instrument type stays.
        if (const UINT type = m_pT2->GetLoadedInstType())
            m_instType = type;
    }
    // Older files kept the GNSS profiles here; they move to Settings.xml.
    if (m_pG2)
        m_pG2->GetConfig()->MigrateIni(file, store ? store->GetBTDevices() : nullptr);
}

CString CKestrovaApp::GetDefaultAutomap()
{
    // The fallback is built on first use and then kept, so a later change of the data path doesn't
    // move it. The name is appended directly, relying on the separator that loading puts at the
    // end: "/data/" gives "/data/survey.csv".
    if (m_defaultAutomap.IsEmpty())
        m_defaultAutomap = m_dataPath + L"survey.csv";
    return m_defaultAutomap;
}
