// Writing of the program settings file "norvix.ini": every group, whole,
// through the configuration writer (a new file renamed into place).
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/gnss/G2.h"
#include "app/mainframe/KeyMapDlg.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/SetupManager.h"
#include "app/totalstation/T2.h"
#include "compute/config.h"
#include "os/serial.h"

namespace {
// Stands in for an empty horizontal key only. The vertical keys, such as m_datumVert, are written
// as they are, so an empty one stays empty in the file.
const wchar_t* kFallbackCoordSys = L"UTM83-11";

// Keys the coordinate-system library must know; without the library an
// empty key is the one that is certainly unknown.
CString checked_coord_sys(CString& member)
{
    // The member comes in by reference, so the replacement changes the running application as well
    // as the file: if m_datumHorz is empty when the settings are saved, it holds "UTM83-11"
    // afterwards. A key that is not empty passes through unchanged.
    if (member.IsEmpty())
        member = kFallbackCoordSys;
    return member;
}
}  // namespace

// Works in three stages: the file name is set, the items are handed to the configuration writer
// group by group, and only at the end is the file opened and written in one go. Objects reached
// through a pointer may not exist yet, so each is tested first. Without its object an item is
// either left out or, for two of them, written with a default.
void CKestrovaApp::SaveSettings(const wchar_t* path)
{
    // A null or empty path selects the normal settings file. The pointer is tested before its
    // first character is read, so null is a valid argument.
    const CString file = path && *path ? CString(path) : GetSettingsFile();
    config_setIniFileName(file);

    config_setItemValue(L"VERSION", L"VersionNumber", GetBuildVer());

    // g names the group for the calls that follow and is reassigned where the next group starts. A
    // line moved past one of those assignments ends up under a different group in the file.
    const wchar_t* g = L"SETTINGS";
    config_setItemValue(g, L"DataPath", m_dataPath);
    config_setItemValue(g, L"RecentProject", m_recentProject);
    CString language;
    config_setItemValue(g, L"Language", GetLanguageFile(language, 0));
    config_setItemBoolValue(g, L"CheckLanguageVersion", GetCheckLanguageVersion());
    config_setItemBoolValue(g, L"TraceLog", m_traceLog);
    config_setItemBoolValue(g, L"AutoReconnect", m_autoReconnect);
    // The device the surveyor chose for each port; none: found devices in order.
    for (int port = 1; port <= 10; ++port) {
        CString key;
        // The port number is not padded, so the keys run from "COM1" to "COM10".
        key.Format(L"COM%d", port);
        // The group is named directly here instead of through g, so g still means SETTINGS for
        // PrefixCode and the items after the loop.
        config_setItemValue(L"PORTS", key, CString::FromUtf8(kv::os::chosen_com_device(port)));
    }
    config_setItemBoolValue(g, L"PrefixCode", m_prefixCode);
    // Without a survey utility this item is still written, as 1. CoordinateOrder below does the
    // same, whereas the items inside an "if" are not handed over at all when their object is
    // missing.
    config_setItemIntValue(g, L"StationFormat", m_pSurveyUtility ? m_pSurveyUtility->GetStationFormat() : 1);
    // These four values belong to the stake-out manager but are stored under SETTINGS, while its
    // other values go to STAKING further down. Code that reads them has to look in both groups.
    config_setItemDblValue(g, L"StationInterval", m_stkManager.m_stationInterval);
    config_setItemDblValue(g, L"OffsetInterval", m_stkManager.m_offsetInterval);
    config_setItemBoolValue(g, L"ForceTangential", m_stkManager.m_forceTangential);
    config_setItemBoolValue(g, L"DynamicHorizontal", m_stkManager.m_dynamicHorizontal);
    // The three setup items go together: with no setup manager, none of them is handed over in
    // this save.
    if (m_pSetupManager) {
        config_setItemIntValue(g, L"DefaultMeasureMode", m_pSetupManager->GetDefaultMeasureMode());
        config_setItemBoolValue(g, L"QuickMeasureMode", m_pSetupManager->m_quickMeasureMode);
        config_setItemBoolValue(g, L"TraverseReciprocate", m_pSetupManager->m_traverseReciprocate);
    }
    if (m_pG2) {
        config_setItemBoolValue(g, L"GPSOnPOZTagging", m_pG2->m_bOnPOZTagging);
        config_setItemBoolValue(g, L"GPSPromptRawLogging", m_pG2->m_bPromptRawLogging);
        config_setItemBoolValue(g, L"GPSSkipModemSetting", m_pG2->m_bSkipModemSetting);
    }
    if (m_pRawFile)
        config_setItemBoolValue(g, L"EP+Record", m_pRawFile->GetEPRecord());
    config_setItemIntValue(g, L"CoordinateOrder", m_pSurveyUtility ? m_pSurveyUtility->GetCoordinateOrder() : 1);
    config_setItemBoolValue(g, L"AlphaNumericIds", m_alphaNumericIds);
    config_setItemIntValue(g, L"PointIDRangeMin", m_pointIdMin);
    config_setItemIntValue(g, L"PointIDRangeMax", m_pointIdMax);
    config_setItemBoolValue(g, L"PromptNewDesc", m_promptNewDesc);
    if (m_pRawFile)
        config_setItemBoolValue(g, L"TimeStamp", m_pRawFile->GetTimeStamp());
    config_setItemBoolValue(g, L"ShowToolTips", m_showToolTips);
    config_setItemBoolValue(g, L"ViewDebug", m_viewDebug);
    config_setItemBoolValue(g, L"LogAutoLocator", m_logAutoLocator);
    // A constant, not the value of a member, so each save puts -1 here whatever the file held
    // before.
    config_setItemDblValue(g, L"T2Test(seconds)", -1.0);
    if (m_pSetupManager)
        config_setItemBoolValue(g, L"ShowUseLastSetup", m_pSetupManager->m_showUseLastSetup);
    if (m_pG2)
        config_setItemBoolValue(g, L"ShowGPSRefSetup", m_pG2->m_bShowGPSRefSetup);
    config_setItemIntValue(g, L"MemoryStatusCheck", static_cast<int>(GetMemoryStatusCheck()));

    g = L"DXF";
    config_setItemBoolValue(g, L"DXFExportPoints", m_dxf.points);
    config_setItemBoolValue(g, L"DXFExportLines", m_dxf.lines);
    config_setItemBoolValue(g, L"DXFExportContours", m_dxf.contours);
    config_setItemBoolValue(g, L"DXFExportID", m_dxf.id);
    config_setItemBoolValue(g, L"DXFExportDesc", m_dxf.desc);
    config_setItemBoolValue(g, L"DXFExportNote", m_dxf.note);
    config_setItemBoolValue(g, L"DXFExportElev", m_dxf.elev);
    config_setItemValue(g, L"DXFExportIDLayer", m_dxf.idLayer);
    config_setItemValue(g, L"DXFExportDescLayer", m_dxf.descLayer);
    config_setItemValue(g, L"DXFExportNoteLayer", m_dxf.noteLayer);
    config_setItemValue(g, L"DXFExportElevLayer", m_dxf.elevLayer);
    config_setItemDblValue(g, L"DXFExportTextHgt", m_dxf.textHeight);

    g = L"DISPLAY";
    config_setItemIntValue(g, L"DisplayTheme", m_displayTheme);
    config_setItemIntValue(g, L"MapColour", m_mapColour);
    config_setItemIntValue(g, L"ViewRes", m_viewRes);
    config_setItemDblValue(g, L"CoordinatesOriented", m_coordinatesOriented);
    config_setItemIntValue(g, L"HUDFontSize", m_hudFontSize);
    config_setItemIntValue(g, L"ObservationFontSize", m_observationFontSize);
    config_setItemBoolValue(g, L"LargeFont", m_largeFont);
    config_setItemBoolValue(g, L"MenuShortcuts", m_menuApp.GetMenuShortcuts());
    config_setItemBoolValue(g, L"InstControls", m_instControls);
    config_setItemIntValue(g, L"SIPType", m_sipType);
    config_setItemBoolValue(g, L"MapToolbar", m_mapToolbar);
    config_setItemIntValue(g, L"ExtendedEditEnable", m_extendedEditEnable);
    config_setItemBoolValue(g, L"SurfaceColours", m_surfaceColours);
    config_setItemBoolValue(g, L"SurfacePreserveTIN", m_surfacePreserveTIN);
    config_setItemBoolValue(g, L"LabelID", m_labelId);
    config_setItemBoolValue(g, L"LabelDesc", m_labelDesc);
    config_setItemBoolValue(g, L"LabelElev", m_labelElev);
    config_setItemBoolValue(g, L"LabelLOD", m_labelLOD);
    config_setItemIntValue(g, L"ResolutionTestH", m_resolutionTestH);
    config_setItemIntValue(g, L"ResolutionTestV", m_resolutionTestV);

    g = L"DEFAULTS";
    config_setItemValue(g, L"DefaultAutomap", m_defaultAutomap);
    // The seven unit, direction, correction and scale defaults depend on the survey utility and
    // are left out together without it. The other items of DEFAULTS do not need it.
    if (CSurveyUtility* u = m_pSurveyUtility) {
        config_setItemIntValue(g, L"DefaultLengthUnit", u->GetLengthUnit(1));
        config_setItemIntValue(g, L"DefaultLengthPrec", u->GetLengthPrec(1));
        config_setItemIntValue(g, L"DefaultAngleUnit", u->GetAngleUnit(1));
        config_setItemIntValue(g, L"DefaultAnglePrec", u->GetAnglePrec(1));
        config_setItemIntValue(g, L"DefaultDirection", u->GetDirection(1));
        config_setItemBoolValue(g, L"DefaultCorr", u->GetCorrection(1));
        config_setItemDblValue(g, L"DefaultScale", u->GetScaleFactor(1));
    }
    // The occupied point is stored with its coordinates, easting as OcX, northing as OcY and
    // elevation as OcZ. For the backsight only the id and description are written, so its position
    // cannot be restored from this group alone.
    config_setItemValue(g, L"OcID", m_occupied.GetIdTxt());
    config_setItemValue(g, L"OcDesc", m_occupied.GetDesc());
    config_setItemDblValue(g, L"OcX", m_occupied.easting);
    config_setItemDblValue(g, L"OcY", m_occupied.northing);
    config_setItemDblValue(g, L"OcZ", m_occupied.elevation);
    config_setItemValue(g, L"BsID", m_backsight.GetIdTxt());
    config_setItemValue(g, L"BsDesc", m_backsight.GetDesc());
    config_setItemValue(g, L"DatumHorz", checked_coord_sys(m_datumHorz));
    config_setItemValue(g, L"DatumVert", m_datumVert);
    config_setItemValue(g, L"GeoCalcHorz1", checked_coord_sys(m_geoCalcHorz1));
    config_setItemValue(g, L"GeoCalcHorz2", checked_coord_sys(m_geoCalcHorz2));
    config_setItemValue(g, L"GeoCalcVert1", m_geoCalcVert1);
    config_setItemValue(g, L"GeoCalcVert2", m_geoCalcVert2);
    // Written as a fixed 0, with no member behind it.
    config_setItemBoolValue(g, L"UseNewBrowse", 0);
    if (m_pT2) {
        config_setItemDblValue(g, L"HeightPrism", m_pT2->GetHeightPrism());
        config_setItemDblValue(g, L"HeightRL", m_pT2->GetHeightRL());
        config_setItemDblValue(g, L"HeightTemp", m_pT2->GetHeightTemp());
        config_setItemIntValue(g, L"CurrentForesightIndex", m_pT2->GetForesightTargetIndex());
        config_setItemIntValue(g, L"CurrentBacksightIndex", m_pT2->GetBacksightTargetIndex());
    }

    g = L"SHORTCUTS";
    if (m_pKeyMap) {
        config_setItemBoolValue(g, L"ShortcutsDisable", m_pKeyMap->GetShortcutsDisable());
        config_setItemIntValue(g, L"UserButton", m_pKeyMap->GetUserButton());
        for (int i = 0; i < CKeyMapDlg::GetShortcutCount(); ++i) {
            // The item is used without a null test, so GetItem must return one for every index
            // below GetShortcutCount().
            const KeyMapItem* item = m_pKeyMap->GetItem(i);
            CString code;
            // Only the low byte of the key is kept, as at least two uppercase hex digits: key 13
            // becomes "0x0D", and 0x170 would become "0x70". The item's name serves as the key in
            // the file.
            code.Format(L"0x%02X", item->key & 0xFF);
            config_setItemValue(g, item->name, code);
        }
    }

    g = L"STAKING";
    // A const view of the same manager that supplied the four values under SETTINGS. Through it,
    // only const methods can be called, so writing this group cannot use one that modifies the
    // manager.
    const StkManager& stk = m_stkManager;
    config_setItemIntValue(g, L"RefModeTS", stk.m_refModeTS);
    config_setItemIntValue(g, L"RefModeGS", stk.m_refModeGS);
    config_setItemValue(g, L"AddToId", stk.GetAddToId());
    config_setItemDblValue(g, L"Tolerance", stk.GetTolerance(1));
    config_setItemDblValue(g, L"CompassThreshold", stk.GetCompassThreshold(1));
    config_setItemBoolValue(g, L"AutoRanvex", stk.m_autoRanvex);
    config_setItemDblValue(g, L"CutSlope", stk.GetCutSlope());
    config_setItemDblValue(g, L"FillSlope", stk.GetFillSlope());
    config_setItemValue(g, L"RefPnt", stk.GetRefPnt());
    config_setItemValue(g, L"RefLine1", stk.m_refLine1);
    config_setItemValue(g, L"RefLine2", stk.m_refLine2);
    config_setItemBoolValue(g, L"Turn3D", stk.m_turn3D);
    config_setItemBoolValue(g, L"RoboticMode", stk.m_roboticMode);
    config_setItemIntValue(g, L"LineMode", stk.m_lineMode);
    config_setItemBoolValue(g, L"FadeStakedOut", stk.m_fadeStakedOut);
    config_setItemBoolValue(g, L"ShowPointResultsDlg", stk.m_showPointResultsDlg);
    config_setItemBoolValue(g, L"ShowPointLayoutDlg", stk.m_showPointLayoutDlg);
    config_setItemBoolValue(g, L"StoreStakePoint", stk.m_storeStakePoint);
    config_setItemBoolValue(g, L"ShowStakedStoredPoints", stk.m_showStakedStoredPoints);
    config_setItemBoolValue(g, L"UseStakeList", stk.m_useStakeList);
    config_setItemBoolValue(g, L"SortStakeListById", stk.m_sortStakeListById);
    config_setItemBoolValue(g, L"SortStakeListByPath", stk.m_sortStakeListByPath);
    config_setItemBoolValue(g, L"FindNextNearest", stk.m_findNextNearest);
    config_setItemIntValue(g, L"StakeDisplay", stk.m_stakeDisplay);

    g = L"COORDSYSLIST";
    // A null list writes neither the count nor any entry, while an empty list writes a count of 0.
    if (const std::vector<CString>* list = GetUserCoordSysList()) {
        config_setItemIntValue(g, L"CSListCount", static_cast<int>(list->size()));
        for (size_t i = 0; i < list->size(); ++i) {
            CString key;
            // Entries are numbered from 0 and padded to two digits: "CSList00", "CSList09",
            // "CSList10". The padding is a minimum, so index 100 gives "CSList100". With a count
            // of 3, the last key is "CSList02".
            key.Format(L"CSList%02d", static_cast<int>(i));
            config_setItemValue(g, key, (*list)[i]);
        }
    }

    // Stays ahead of the writing below: an item set after the groups are written and freed could
    // not reach this file.
    if (m_pT2)
        m_pT2->SaveProfiles();

    // The order matters: the file must be open before the groups are written, and the groups must
    // be written before config_freeAll releases them. An item added to this function therefore
    // belongs above this line.
    config_openIniFileForWrite();
    config_wrtAllGroupsToIniFile();
    config_freeAll();
    config_closeFile();
}
