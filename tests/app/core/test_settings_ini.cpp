/*
 * Checks how the application's settings file is read and written, through whole started
 * applications rather than a parser on its own. A file that must be seen at the start is put into
 * the program folder before StartedApp is built, since building it already loads the settings;
 * other files are handed to LoadSettings afterwards. Results are read back from the application
 * and its managers, or from the text that was saved. Members keep their values from one load to
 * the next, so the order of loads within a test matters.
 */
#include "StartedApp.h"
#include "app/core/SurveyUtility.h"
#include "app/gnss/G2.h"
#include "app/mainframe/KeyMapDlg.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/SetupManager.h"
#include "app/totalstation/T2.h"

using kvtest::ProgramFolder;
using kvtest::StartedApp;
namespace fs = std::filesystem;

namespace {

// Joins the name to the folder's root, not to its programs folder, where the settings file used at
// the start lies. A file named here is therefore read only when it is passed to LoadSettings.
CString path_in(const ProgramFolder& f, const char* name) { return CString::FromUtf8((f.root / name).string()); }

// Loads the text as a settings file into a started application.
void load_text(StartedApp& run, const std::string& text)
{
    const fs::path p = run.folder.root / "case.ini";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // it is loaded. Opening it also empties the file, so nothing is left from the previous case
    // under the same name.
    std::ofstream(p) << text;
    run.app->LoadSettings(CString::FromUtf8(p.string()), nullptr);
}

}  // namespace

TEST(SettingsIni, FirstRunWritesTheDefaults)
{
    ProgramFolder folder;
    StartedApp run(folder);
    ASSERT_TRUE(run.started);
    const std::string ini = folder.ini_text();
    // The newline added to each search text pins the end of the value: MapColour=2 would not be
    // found in a line MapColour=20.
    for (const char* line :
         {"CheckLanguageVersion=YES", "PointIDRangeMax=999999", "StationInterval=10.0000000000",
          "T2Test(seconds)=-1.0000000000", "MemoryStatusCheck=0", "DXFExportIDLayer=PNT_ID",
          "DXFExportTextHgt=0.2000000000", "MapColour=2", "ViewRes=10", "HUDFontSize=7", "DatumHorz=UTM83-11",
          "DatumVert=Ellipsoidal", "OcID=1", "OcX=100.0000000000", "UseNewBrowse=NO", "MeasPnt=0x0D",
          "UserButton=24", "CutSlope=1.0000000000", "SortStakeListById=YES", "CSListCount=1",
          "CSList00=UTM83-11"})
        EXPECT_NE(ini.find(std::string(line) + "\n"), std::string::npos) << line;
    // Both keys are understood when read, as ReadRules shows, but the settings are written under
    // MapColour and DataPath instead.
    EXPECT_EQ(ini.find("WhiteBackground"), std::string::npos);
    EXPECT_EQ(ini.find("DataDir"), std::string::npos);
}

TEST(SettingsIni, EveryGroupRoundTrips)
{
    ProgramFolder folder;
    const CString file = path_in(folder, "round.ini");
    {
        // The inner block destroys this application before the second one starts, so the values
        // checked below have passed through text on disk and not through a shared object.
        StartedApp run(folder);
        ASSERT_TRUE(run.started);
        CKestrovaApp& a = *run.app;
        a.SetDataPath(L"/data/jobs/");
        a.SetRecentProject(L"Bridge");
        a.SetLanguageFile(L"ResFR.dll");
        a.SetCheckLanguageVersion(0);
        // The values differ from the first-run defaults wherever those are known, such as 5000
        // against 999999 here or 25 against 10 for the station interval. A key that was not saved
        // or loaded would show up as the default.
        a.m_pointIdMin = 5;
        a.m_pointIdMax = 5000;
        a.m_showToolTips = 0;
        a.GetSurveyUtility()->SetStationFormat(2);
        a.GetSurveyUtility()->SetCoordinateOrder(2);
        a.GetStkManager()->m_stationInterval = 25.0;
        a.GetSetupManager()->SetDefaultMeasureMode(1);
        a.GetG2()->m_bOnPOZTagging = 1;
        a.GetRawFile()->SetTimeStamp(1);
        DXFExportSettings dxf;
        // The current settings are fetched first because the whole structure is set again below;
        // fields not changed here keep their values.
        a.GetDXFExportSettings(dxf);
        dxf.id = 1;
        dxf.idLayer = L"IDS";
        dxf.textHeight = 0.5;
        a.SetDXFExportSettings(dxf);
        a.m_mapColour = 1;
        a.m_viewRes = 40;
        a.SetCoordinatesOriented(12.5);
        a.m_labelElev = 1;
        a.m_resolutionTestH = 800;
        a.GetSurveyUtility()->SetLengthUnit(1, 4);
        a.GetSurveyUtility()->SetAnglePrec(1, 2);
        a.m_occupied.SetIdTxt(L"OC7");
        a.m_occupied.SetDesc(L"iron pin");
        a.m_occupied.easting = 1000.25;
        a.m_backsight.SetIdTxt(L"BS9");
        a.m_defaultAutomap = L"roads.csv";
        a.m_datumVert = L"NAVD88";
        a.m_geoCalcVert1 = L"GEOID";
        a.GetT2()->SetHeightPrism(1.8);
        a.GetT2()->SetForesightTargetIndex(3);
        a.GetT2()->SetBacksightTargetIndex(4);
        a.GetKeyMap()->SetShortcutsDisable(1);
        a.GetKeyMap()->SetUserButton(18);
        a.GetKeyMap()->GetItem(0)->key = 0x1B;
        a.GetStkManager()->SetAddToId(L"S");
        a.GetStkManager()->SetFillSlope(3.0);
        a.GetStkManager()->SetCutSlope(2.0);
        // Just one of the two sort flags is set, because a load does not keep both: with both on,
        // sorting by path wins.
        a.GetStkManager()->m_sortStakeListById = 0;
        a.GetStkManager()->m_sortStakeListByPath = 1;
        *a.GetUserCoordSysList() = {L"UTM83-10", L"CA83-III"};
        a.SaveSettings(file);
    }
    StartedApp run(folder);
    ASSERT_TRUE(run.started);
    CKestrovaApp& b = *run.app;
    b.LoadSettings(file, nullptr);
    EXPECT_EQ(b.GetDataPath(), L"/data/jobs/");
    EXPECT_EQ(b.GetRecentProject(), L"Bridge");
    CString language;
    EXPECT_EQ(b.GetLanguageFile(language, 0), L"ResFR.dll");
    EXPECT_EQ(b.GetCheckLanguageVersion(), 0);
    EXPECT_EQ(b.m_pointIdMin, 5);
    EXPECT_EQ(b.m_pointIdMax, 5000);
    EXPECT_EQ(b.m_showToolTips, 0);
    EXPECT_EQ(b.GetSurveyUtility()->GetStationFormat(), 2);
    EXPECT_EQ(b.GetSurveyUtility()->GetCoordinateOrder(), 2);
    EXPECT_DOUBLE_EQ(b.GetStkManager()->m_stationInterval, 25.0);
    EXPECT_EQ(b.GetSetupManager()->GetDefaultMeasureMode(), 1);
    EXPECT_EQ(b.GetG2()->m_bOnPOZTagging, 1);
    EXPECT_EQ(b.GetRawFile()->GetTimeStamp(), 1);
    DXFExportSettings dxf;
    b.GetDXFExportSettings(dxf);
    EXPECT_EQ(dxf.id, 1);
    EXPECT_EQ(dxf.idLayer, L"IDS");
    EXPECT_DOUBLE_EQ(dxf.textHeight, 0.5);
    EXPECT_EQ(b.m_mapColour, 1);
    // The two colours were never set above. They follow from the map colour on loading: 1 gives
    // foreground 255 on background 0, while 2 gives a background of 255.
    EXPECT_EQ(b.m_mapForeground, 255);
    EXPECT_EQ(b.m_mapBackground, 0);
    EXPECT_EQ(b.m_viewRes, 40);
    EXPECT_DOUBLE_EQ(b.GetCoordinatesOriented(), 12.5);
    EXPECT_EQ(b.m_labelElev, 1);
    EXPECT_EQ(b.m_resolutionTestH, 800);
    EXPECT_EQ(b.GetSurveyUtility()->GetLengthUnit(1), 4);
    EXPECT_EQ(b.GetSurveyUtility()->GetAnglePrec(1), 2);
    EXPECT_EQ(b.m_occupied.GetIdTxt(), L"OC7");
    EXPECT_EQ(b.m_occupied.GetDesc(), L"iron pin");
    EXPECT_DOUBLE_EQ(b.m_occupied.easting, 1000.25);
    EXPECT_EQ(b.m_backsight.GetIdTxt(), L"BS9");
    EXPECT_EQ(b.GetDefaultAutomap(), L"roads.csv");
    EXPECT_EQ(b.m_datumVert, L"NAVD88");
    EXPECT_EQ(b.m_geoCalcVert1, L"GEOID");
    EXPECT_EQ(b.m_geoCalcHorz1, L"UTM83-11");  // an unknown (empty) key is replaced when written
    EXPECT_DOUBLE_EQ(b.GetT2()->GetHeightPrism(), 1.8);
    EXPECT_EQ(b.GetT2()->GetForesightTargetIndex(), 3);
    EXPECT_EQ(b.GetT2()->GetBacksightTargetIndex(), 4);
    EXPECT_EQ(b.GetKeyMap()->GetShortcutsDisable(), 1);
    EXPECT_EQ(b.GetKeyMap()->GetUserButton(), 18);
    EXPECT_EQ(b.GetKeyMap()->GetItem(0)->key, 0x1B);
    EXPECT_EQ(b.GetStkManager()->GetAddToId(), L"S");
    EXPECT_DOUBLE_EQ(b.GetStkManager()->GetFillSlope(), 3.0);
    EXPECT_DOUBLE_EQ(b.GetStkManager()->GetCutSlope(), 2.0);
    EXPECT_EQ(b.GetStkManager()->m_sortStakeListById, 0);
    EXPECT_EQ(b.GetStkManager()->m_sortStakeListByPath, 1);
    // The start has already filled this list, with one entry on a first run. Exactly two entries
    // show that loading replaces the list instead of appending to it.
    ASSERT_EQ(b.GetUserCoordSysList()->size(), 2u);
    EXPECT_EQ((*b.GetUserCoordSysList())[1], L"CA83-III");
}

TEST(SettingsIni, ReadRules)
{
    ProgramFolder folder;
    StartedApp run(folder);
    ASSERT_TRUE(run.started);
    CKestrovaApp& a = *run.app;

    // The range is corrected so that the minimum stays below the maximum: -4 is raised to 1, and
    // the maximum of 1 becomes 2.
    load_text(run, "[SETTINGS]\nPointIDRangeMax=1\nPointIDRangeMin=-4\nShowToolTips=NO\n");
    EXPECT_EQ(a.m_pointIdMax, 2);
    EXPECT_EQ(a.m_pointIdMin, 1);
    EXPECT_EQ(a.m_showToolTips, 0);
    load_text(run, "[SETTINGS]\nViewDebug=YES\n");
    EXPECT_EQ(a.m_showToolTips, 0) << "a missing key leaves the member";

    // 200 is cut to the upper limit of 96. The 0 in the next load is not stored either, and the
    // member still reads 96.
    load_text(run, "[DISPLAY]\nViewRes=200\n");
    EXPECT_EQ(a.m_viewRes, 96);
    load_text(run, "[DISPLAY]\nViewRes=0\n");
    EXPECT_EQ(a.m_viewRes, 96);

    // WhiteBackground alone selects the map colour, NO giving 1. When MapColour is present too, as
    // in the next load, it takes precedence.
    load_text(run, "[DISPLAY]\nWhiteBackground=NO\n");
    EXPECT_EQ(a.m_mapColour, 1);
    EXPECT_EQ(a.m_mapBackground, 0);
    load_text(run, "[DISPLAY]\nWhiteBackground=NO\nMapColour=2\n");
    EXPECT_EQ(a.m_mapColour, 2);
    EXPECT_EQ(a.m_mapBackground, 255);

    // An empty DataPath falls back on DataDir. A closing slash is added, but the backslash already
    // there is not converted.
    load_text(run, "[SETTINGS]\nDataPath=\nDataDir=\\Data\n");
    EXPECT_EQ(a.GetDataPath(), L"\\Data/");

    // Only the part after the last backslash is kept, so the folder is dropped.
    load_text(run, "[DEFAULTS]\nDefaultAutomap=\\My Documents\\codes.csv\n");
    EXPECT_EQ(a.GetDefaultAutomap(), L"codes.csv");

    // An empty entry is skipped and does not end the list: a count of 2 yields one system, taken
    // from the second key.
    load_text(run, "[COORDSYSLIST]\nCSListCount=2\nCSList00=\nCSList01=UTM83-10\n");
    ASSERT_EQ(a.GetUserCoordSysList()->size(), 1u);
    EXPECT_EQ(a.GetUserCoordSysList()->front(), L"UTM83-10");
    // A damaged count is bounded instead of walking billions of keys.
    load_text(run, "[COORDSYSLIST]\nCSListCount=2000000000\nCSList00=UTM83-11\n");
    ASSERT_EQ(a.GetUserCoordSysList()->size(), 1u);
    EXPECT_EQ(a.GetUserCoordSysList()->front(), L"UTM83-11");

    // Key codes are hexadecimal with or without the 0x prefix: 1B is 1 * 16 + 11 = 27.
    load_text(run, "[SHORTCUTS]\nMeasPnt=1B\nSideshot(Auto)=0x41\n");
    EXPECT_EQ(a.GetKeyMap()->GetItem(0)->key, 27);
    EXPECT_EQ(a.GetKeyMap()->GetItem(1)->key, 0x41);

    load_text(run, "[STAKING]\nSortStakeListById=YES\nSortStakeListByPath=YES\n");
    EXPECT_EQ(a.GetStkManager()->m_sortStakeListById, 0);
    EXPECT_EQ(a.GetStkManager()->m_sortStakeListByPath, 1);

    load_text(run, "[INSTRUMENT]\nType=4\n");
    EXPECT_EQ(a.GetInstType(), 4u);

    // Neither value survives saving: 5 and 12 are written as 0 and -1, the same as on a first run.
    load_text(run, "[SETTINGS]\nMemoryStatusCheck=5\nT2Test(seconds)=12\n");
    const CString out = path_in(folder, "after.ini");
    a.SaveSettings(out);
    std::ifstream in(out.ToUtf8());
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_NE(s.str().find("MemoryStatusCheck=0\n"), std::string::npos);
    EXPECT_NE(s.str().find("T2Test(seconds)=-1.0000000000\n"), std::string::npos);
    // This path comes from the DataDir load further up; the loads since then had no path key and
    // left it alone.
    EXPECT_NE(s.str().find("DataPath=\\Data/\n"), std::string::npos);
    EXPECT_EQ(s.str().find("DataDir"), std::string::npos);
}

TEST(SettingsIni, FileNameInAnyLetterCaseIsTheSettingsFile)
{
    ProgramFolder folder;
    std::ofstream(folder.programs / "Norvix.ini") << "[SETTINGS]\nRecentProject=Dam\n";
    StartedApp run(folder);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.app->GetRecentProject(), L"Dam");
    // The start uses the file it found and makes no second one in lower case. The check needs a
    // file system that tells letter case apart.
    EXPECT_FALSE(fs::exists(folder.programs / "norvix.ini"));
    EXPECT_TRUE(fs::exists(folder.programs / "Norvix.ini"));
}

TEST(SettingsIni, GroupsOfOtherPartsAreDroppedAndFontSizesChecked)
{
    ProgramFolder folder;
    folder.write_ini("[OLDGROUP]\nX=1\n[DISPLAY]\nHUDFontSize=30\nObservationFontSize=12\nDisplayTheme=3\n");
    StartedApp run(folder);
    ASSERT_TRUE(run.started);
    // Too large a size is limited, not reset: 30 becomes 10, although the first-run default is 7.
    // The theme, in contrast, goes from 3 to 0.
    EXPECT_EQ(run.app->m_hudFontSize, 10);
    EXPECT_EQ(run.app->m_observationFontSize, 11);
    EXPECT_EQ(run.app->m_displayTheme, 0);
    // The text is read from the program folder without any explicit save, so the start itself has
    // rewritten the file without the unknown group.
    EXPECT_EQ(folder.ini_text().find("OLDGROUP"), std::string::npos);
}
