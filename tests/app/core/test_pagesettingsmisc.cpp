// The units and scale page as a surveyor uses it: for the open project (the
// families fixed), for a new project, and to store the defaults.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../../support/RefusedEntry.h"
#include "StartedApp.h"
#include "app/core/PageSettingsMisc.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/Prompt.h"
#include "app/rawdata/TDSRaw.h"

using kvtest::ProgramFolder;
using kvtest::StartedApp;
using kv::ui::test::WindowDriver;

namespace {

enum : int {
    kAnglePrec = 2805,
    kAngleUnit = 2803,
    kAngleFamily = 2779,
    kLengthPrec = 2804,
    kLengthUnit = 2802,
    kLengthFamily = 897,
    kDirection = 893,
    kScale = 3038,
    kCorrection = 1402,
    kSaveDefault = 2624,
};

struct UnitsPage : ::testing::Test {
    UnitsPage() : run(folder)
    {
        // The start-up's quit request is not for the dialogs run here.
        MSG m;
        while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
        units = run.app->GetSurveyUtility();
    }
    // Runs the page with the handler acting on it; the page's result.
    INT_PTR show(CPageSettingsMisc& page, const std::function<void(WindowDriver&)>& act)
    {
        run.session.on<CPageSettingsMisc>([&](WindowDriver& d) { act(d); });
        const INT_PTR result = page.DoModal();
        EXPECT_EQ(run.session.pending_handlers(), 0u);
        return result;
    }
    ProgramFolder folder;
    StartedApp run;
    CSurveyUtility* units = nullptr;
};

}  // namespace

TEST_F(UnitsPage, InitTakesCurrentOrDefaultValuesFromTheRightPlace)
{
    ASSERT_NE(units, nullptr);
    units->SetLengthUnit(0, 2);
    units->SetLengthPrec(0, 4);
    units->SetAngleUnit(0, 12);
    units->SetAnglePrec(0, 3);
    units->SetDirection(0, 2);
    units->SetScaleFactor(0, 0.9996);
    units->SetCorrection(0, 1);
    units->SetLengthUnit(1, 4);
    units->SetLengthPrec(1, 2);
    units->SetAngleUnit(1, 8);
    units->SetAnglePrec(1, 1);
    units->SetDirection(1, 1);
    units->SetScaleFactor(1, 1.0002);
    units->SetCorrection(1, 0);

    CPageSettingsMisc fromApp;
    fromApp.Init(0, 0, nullptr);
    EXPECT_EQ(fromApp.m_mode, 0);
    EXPECT_EQ(fromApp.m_lengthUnit, 2);
    EXPECT_EQ(fromApp.m_lengthPrec, 4);
    EXPECT_EQ(fromApp.m_angleUnit, 12);
    EXPECT_EQ(fromApp.m_anglePrec, 3);
    EXPECT_EQ(fromApp.m_direction, 2);
    EXPECT_DOUBLE_EQ(fromApp.m_scaleFactor, 0.9996);
    EXPECT_EQ(fromApp.m_correction, 1);

    // A new project starts in the defaults, which the engine's units take
    // as their current values.
    CSurveyUtility engineUnits;
    CPageSettingsMisc newProject;
    newProject.Init(1, 1, &engineUnits);
    EXPECT_EQ(newProject.m_mode, 1);
    EXPECT_EQ(newProject.m_lengthUnit, 4);
    EXPECT_EQ(newProject.m_direction, 1);
    EXPECT_DOUBLE_EQ(newProject.m_scaleFactor, 1.0002);
    EXPECT_EQ(engineUnits.GetLengthUnit(0), 4);
    EXPECT_EQ(engineUnits.GetLengthPrec(0), 2);
    EXPECT_EQ(engineUnits.GetAngleUnit(0), 8);
    EXPECT_EQ(engineUnits.GetAnglePrec(0), 1);
    EXPECT_EQ(engineUnits.GetDirection(0), 1);
    EXPECT_DOUBLE_EQ(engineUnits.GetScaleFactor(0), 1.0002);

    // Loading from units reads their current values, not the application's.
    engineUnits.SetLengthUnit(0, 1);
    CPageSettingsMisc fromUnits;
    fromUnits.Init(1, 0, &engineUnits);
    EXPECT_EQ(fromUnits.m_lengthUnit, 1);
    EXPECT_EQ(fromUnits.m_angleUnit, 8);

    // ApplyTo touches only the units given.
    CSurveyUtility other;
    fromApp.ApplyTo(&other);
    EXPECT_EQ(other.GetLengthUnit(0), 2);
    EXPECT_EQ(other.GetAngleUnit(0), 12);
    EXPECT_EQ(other.GetDirection(0), 2);
    EXPECT_EQ(units->GetLengthUnit(1), 4);
}

TEST_F(UnitsPage, ProjectModeKeepsTheFamiliesAndFeetAndInchesShowSixteenths)
{
    units->SetLengthUnit(0, 2);
    units->SetLengthPrec(0, 3);
    CPageSettingsMisc page;
    page.Init(0, 0, nullptr);
    EXPECT_EQ(show(page,
                   [](WindowDriver& d) {
                       EXPECT_FALSE(d.is_enabled(kLengthFamily));
                       EXPECT_FALSE(d.is_enabled(kAngleFamily));
                       EXPECT_TRUE(d.is_enabled(kLengthUnit));
                       EXPECT_EQ(d.selected_text(kLengthFamily), L"Feet");
                       EXPECT_EQ(d.selected_text(kLengthPrec), L"3");
                       d.choose(kLengthUnit, L"Feet and Inches");
                       EXPECT_EQ(d.selected_text(kLengthPrec), L"1/16");
                       EXPECT_FALSE(d.is_enabled(kLengthPrec));
                       d.click(IDOK);
                   }),
              IDOK);
    EXPECT_EQ(page.m_lengthUnit, 3);
    // Nothing reaches the program's units before the caller applies them.
    EXPECT_EQ(units->GetLengthUnit(0), 2);
    page.Apply();
    EXPECT_EQ(units->GetLengthUnit(0), 3);
}

TEST_F(UnitsPage, ChoosingAFamilyTakesItsFirstUnitAndThatUnitsDefaultPrecision)
{
    struct Case {
        int combo;
        const wchar_t* item;
        int lengthUnit, lengthPrec, angleUnit, anglePrec;
        bool unitComboEnabled;
        int unitCombo;
    } cases[] = {
        {kLengthFamily, L"US Survey Feet", 4, 2, 8, 0, true, kLengthUnit},
        {kLengthFamily, L"Feet", 2, 2, 8, 0, true, kLengthUnit},
        {kAngleFamily, L"Gons", 1, 3, 12, 4, false, kAngleUnit},
        {kAngleFamily, L"Radians", 1, 3, 11, 7, false, kAngleUnit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.item)));
        CSurveyUtility engineUnits;  // metres and DMS
        CPageSettingsMisc page;
        page.Init(1, 0, &engineUnits);
        EXPECT_EQ(show(page,
                       [&](WindowDriver& d) {
                           EXPECT_TRUE(d.is_enabled(kLengthFamily));
                           EXPECT_FALSE(d.is_enabled(kLengthUnit));  // metres: no choice
                           d.choose(c.combo, c.item);
                           EXPECT_EQ(d.is_enabled(c.unitCombo), c.unitComboEnabled);
                           if (!c.unitComboEnabled) {
                               auto* combo = dynamic_cast<CComboBox*>(CWnd::FromHandle(d.item(c.unitCombo)));
                               ASSERT_NE(combo, nullptr);
                               EXPECT_EQ(combo->GetCount(), 0);
                           }
                           d.click(IDOK);
                       }),
                  IDOK);
        EXPECT_EQ(page.m_lengthUnit, c.lengthUnit);
        EXPECT_EQ(page.m_lengthPrec, c.lengthPrec);
        EXPECT_EQ(page.m_angleUnit, c.angleUnit);
        EXPECT_EQ(page.m_anglePrec, c.anglePrec);
    }
}

TEST_F(UnitsPage, PrecisionsDirectionAndCorrectionAreTakenAsChosen)
{
    CSurveyUtility engineUnits;
    CPageSettingsMisc page;
    page.Init(1, 0, &engineUnits);
    EXPECT_EQ(show(page,
                   [](WindowDriver& d) {
                       d.choose(kLengthPrec, L"5");
                       d.choose(kAngleUnit, L"DDD.d\u00b0");
                       d.choose(kAnglePrec, L"6");
                       d.choose(kDirection, L"Bearings");
                       d.check(kCorrection, true);
                       d.click(IDOK);
                   }),
              IDOK);
    page.ApplyTo(&engineUnits);
    EXPECT_EQ(engineUnits.GetLengthPrec(0), 5);
    EXPECT_EQ(engineUnits.GetAngleUnit(0), 6);
    EXPECT_EQ(engineUnits.GetAnglePrec(0), 6);
    EXPECT_EQ(engineUnits.GetDirection(0), 2);
    EXPECT_EQ(engineUnits.GetCorrection(0), 1);
}

TEST_F(UnitsPage, ALengthPrecisionAboveSixBecomesTheUnitsDefaultWhenShown)
{
    CSurveyUtility engineUnits;
    engineUnits.SetLengthPrec(0, 9);
    CPageSettingsMisc page;
    page.Init(1, 0, &engineUnits);
    EXPECT_EQ(page.m_lengthPrec, 9);
    EXPECT_EQ(show(page,
                   [](WindowDriver& d) {
                       EXPECT_EQ(d.selected_text(kLengthPrec), L"3");
                       d.click(IDOK);
                   }),
              IDOK);
    page.Apply();
    EXPECT_EQ(units->GetLengthPrec(0), 3);
}

TEST_F(UnitsPage, TheScaleFactorIsReadWholeWhenTheFieldIsLeftOrRefused)
{
    {
        CSurveyUtility engineUnits;
        CPageSettingsMisc page;
        page.Init(1, 0, &engineUnits);
        EXPECT_EQ(show(page,
                       [&](WindowDriver& d) {
                           d.type(kScale, L"0.99960");
                           d.click(kCorrection);  // the field loses the focus
                           EXPECT_EQ(d.text(kScale), L"0.999600");
                           d.click(IDOK);
                       }),
                  IDOK);
        EXPECT_DOUBLE_EQ(page.m_scaleFactor, 0.9996);
    }
    // Nothing of a text that does not read whole is taken, and nothing,
    // zero or a negative factor would ruin every distance: each is refused
    // in its field however it is left, and the factor before stays.
    CSurveyUtility engineUnits;
    CPageSettingsMisc page;
    page.Init(1, 0, &engineUnits);
    EXPECT_EQ(show(page,
                   [&](WindowDriver& d) {
                       kvtest::ExpectRefused(run.session, d, kScale, L"1,0002", [&] { d.click(kCorrection); },
                                             L"decimal point");
                       kvtest::ExpectRefused(run.session, d, kScale, L"1,00012", [&] { d.click(IDOK); },
                                             L"decimal point");
                       for (const wchar_t* typed : {L"1.0002x", L"abc", L"5m5", L"0", L"-1.5", L"1e"})
                           kvtest::ExpectRefusedEveryWay(run.session, d, kScale, typed, kCorrection, IDOK,
                                                         [&] { EXPECT_DOUBLE_EQ(page.m_scaleFactor, 1.0); });
                       d.type(kScale, L"1.0002");
                       d.click(IDOK);
                   }),
              IDOK);
    EXPECT_DOUBLE_EQ(page.m_scaleFactor, 1.0002);
}

TEST_F(UnitsPage, AScaleTypedAndConfirmedAtOnceIsNotLost)
{
    // Enter in the field moves on to the next field, which reads the factor.
    {
        CSurveyUtility engineUnits;
        CPageSettingsMisc page;
        page.Init(1, 0, &engineUnits);
        EXPECT_EQ(show(page,
                       [](WindowDriver& d) {
                           d.type(kScale, L"0.9999");
                           d.press(VK_RETURN);
                           EXPECT_TRUE(d.exists());
                           EXPECT_NE(d.focus_id(), kScale);
                           EXPECT_EQ(d.text(kScale), L"0.999900");
                           d.click(IDOK);
                       }),
                  IDOK);
        EXPECT_DOUBLE_EQ(page.m_scaleFactor, 0.9999);
    }
    // The keypad's OK key ends the page while the field still has the
    // focus: the typed factor counts all the same.
    {
        CSurveyUtility engineUnits;
        CPageSettingsMisc page;
        page.Init(1, 0, &engineUnits);
        EXPECT_EQ(show(page,
                       [](WindowDriver& d) {
                           d.type(kScale, L"1.0003");
                           ASSERT_EQ(d.focus_id(), kScale);
                           d.wnd()->SendMessage(WM_COMMAND, IDOK, 0);
                       }),
                  IDOK);
        EXPECT_DOUBLE_EQ(page.m_scaleFactor, 1.0003);
    }
}

TEST_F(UnitsPage, CancelLeavesTheProgramsUnitsAlone)
{
    units->SetLengthUnit(0, 1);
    CPageSettingsMisc page;
    page.Init(1, 0, nullptr);
    EXPECT_EQ(show(page,
                   [](WindowDriver& d) {
                       d.choose(kLengthFamily, L"Feet");
                       d.click(IDCANCEL);
                   }),
              IDCANCEL);
    EXPECT_EQ(units->GetLengthUnit(0), 1);
}

TEST_F(UnitsPage, SaveAsDefaultStoresTheDefaultsWritesTheSettingsFileAndEndsAsOk)
{
    units->SetLengthUnit(0, 2);
    units->SetLengthUnit(1, 1);
    units->SetDirection(1, 0);
    CPageSettingsMisc page;
    page.Init(0, 0, nullptr);
    bool prompted = false;
    run.session.on<CPrompt>([&](WindowDriver& d) {
        prompted = true;
        d.click(IDCANCEL);
    });
    EXPECT_EQ(show(page,
                   [](WindowDriver& d) {
                       d.choose(kDirection, L"South Azimuth");
                       d.type(kScale, L"1.00015");
                       d.click(kSaveDefault);
                   }),
              IDOK);
    EXPECT_TRUE(prompted);
    EXPECT_EQ(units->GetLengthUnit(1), 2);
    EXPECT_EQ(units->GetDirection(1), 1);
    EXPECT_DOUBLE_EQ(units->GetScaleFactor(1), 1.00015);
    // The program settings file carries them at once.
    const std::string ini = folder.ini_text();
    EXPECT_NE(ini.find("DefaultLengthUnit=2"), std::string::npos) << ini;
    // The project's own units change only when the caller applies the page.
    EXPECT_EQ(units->GetDirection(0), 0);
    page.Apply();
    EXPECT_EQ(units->GetDirection(0), 1);
}

TEST_F(UnitsPage, OnlyTheOpenProjectsUnitsAreRecordedInTheRawDataLog)
{
    const std::filesystem::path log = folder.root / "units.raw";
    CTDSRaw* raw = run.app->GetRawFile();
    ASSERT_NE(raw, nullptr);
    raw->SetFileName(CString::FromUtf8(log.string()));
    auto logged = [&] {
        std::ifstream in(log);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };

    // A new project's units are not the open project's: nothing is logged.
    CPageSettingsMisc newProject;
    newProject.Init(1, 0, nullptr);
    newProject.m_lengthUnit = 2;
    newProject.Apply();
    EXPECT_EQ(units->GetLengthUnit(0), 2);
    EXPECT_EQ(logged().find("MO,"), std::string::npos) << logged();

    CPageSettingsMisc project;
    project.Init(0, 0, nullptr);
    project.m_direction = 2;
    project.m_scaleFactor = 0.9996;
    project.Apply();
    const std::string text = logged();
    // The log names international feet 0 (its own unit numbers).
    EXPECT_NE(text.find("MO,AD2,UN0,SF0.999600"), std::string::npos) << text;

    // ApplyTo another set of units never writes to the log.
    CSurveyUtility other;
    project.ApplyTo(&other);
    EXPECT_EQ(logged(), text);
    raw->SetFileName(CString());
}
