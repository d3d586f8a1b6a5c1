// The two categories of the settings dialog whose rows depend on one
// another: the default units of new projects and the staking settings.
#include <vector>

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/SettingsDlg.h"
#include "app/mainframe/SettingsDlgRows.h"
#include "app/staking/StkManager.h"
#include "app/totalstation/T2.h"
#include "app/project/LXDocKV.h"
#include "app/project/SurfacesKV.h"
#include "model/Surface.h"
#include "ui/CLoadStr.h"

namespace {

using namespace settingsdlg;

// Null when the application object is missing or of another class, so callers test the result
// before going to the survey utility or the staking manager.
CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
CString Text(UINT id) { return CString(CLoadStr(id)); }

constexpr UINT IDS_NONE = 28897;
// The list data behind the single "1/16" entry; ReadDefaultUnits hands it to SetLengthPrec as it
// is, in place of a number of decimals.
constexpr int kFeetInchesPrec = 16;

// Codes 3 and 5 are the second entries of the two foot families, 2 and 4. Their precision is a
// fixed fraction, not a count of decimals.
int IsFeetAndInches(int unit) { return unit == 3 || unit == 5; }

// Formats with the utility's default distance options; EvalDisplayDistance takes the edited text
// back. Without a utility the result is an empty string.
CString FormatDisplayDistance(double value)
{
    CString out;
    CKestrovaApp* app = App();
    if (CSurveyUtility* util = app ? app->GetSurveyUtility() : nullptr)
        util->FormatDistance(out, value, CSurveyUtility::DistanceOptions());
    return out;
}

// Reads back a distance typed into a row. The value counts only when ok is 1, which needs both an
// empty error text and a finite number. Without a utility it returns 0.0 with ok at 0, so a caller
// must test ok and not the value, as 0.0 can also be a real entry.
double EvalDisplayDistance(const CString& text, int* ok)
{
    *ok = 0;
    CKestrovaApp* app = App();
    CSurveyUtility* util = app ? app->GetSurveyUtility() : nullptr;
    if (!util)
        return 0.0;
    CString error;
    const double v = util->EvalDistanceInput(text, 0, 0, 0, &error, 0, 1);
    *ok = error.IsEmpty() && CSurveyUtility::IsFiniteNumber(v) ? 1 : 0;
    return v;
}

// Writes the check state to target and returns 1 if it changed. Both sides are reduced to 0 or 1
// first, so a stored 5 with the box checked is no change, though target becomes 1. A row that was
// not built arrives as null, fails the cast and leaves target alone.
int StoreCheck(COptionTreeItem* item, int& target)
{
    auto* row = dynamic_cast<COptionTreeItemCheckBox*>(item);
    if (!row)
        return 0;
    const int value = row->GetCheck() ? 1 : 0;
    const int changed = value != (target ? 1 : 0) ? 1 : 0;
    target = value;
    return changed;
}

// Stores the data of the chosen entry, not its position in the list. With no row or no selection
// the old setting stays.
void StoreList(COptionTreeItem* item, int& target)
{
    auto* row = dynamic_cast<COptionTreeItemComboBox*>(item);
    if (row && row->GetCurSel() >= 0)
        target = static_cast<int>(row->GetSelectedData());
}

}  // namespace

// ---- Default units

COptionTreeItem* CSettingsDlg::BuildDefaultUnits()
{
    // These defaults belong to no single page, so they appear only when all categories are shown.
    if (m_nPage != PageAll)
        return nullptr;
    CKestrovaApp* app = App();
    CSurveyUtility* util = app ? app->GetSurveyUtility() : nullptr;
    COptionTreeItem* cat = AddCategory(CAT_UNITS);
    // The six unit lists get their choices from FillUnitLists.
    for (UINT label :
         {ROW_LENGTH_FAMILY, ROW_LENGTH_UNIT, ROW_LENGTH_PREC, ROW_ANGLE_FAMILY, ROW_ANGLE_UNIT, ROW_ANGLE_PREC})
        AddList(cat, label, {}, -1);
    // Without a survey utility the rows show neutral values: direction 0, scale 1.000000 and
    // correction off. ReadDefaultUnits then writes nothing back.
    AddList(cat, ROW_DIRECTION, {{23590, 0}, {23591, 1}, {23592, 2}}, util ? util->GetDirection(1) : 0);
    CString scale;
    scale.Format(L"%.6f", util ? util->GetScaleFactor(1) : 1.0);
    AddEdit(cat, ROW_SCALE, scale, OT_EDIT_NUMERICAL);
    AddCheck(cat, ROW_CORRECTION, util ? util->GetCorrection(1) : 0);
    // Must follow the AddList calls above, because the refill returns at once unless all six rows
    // exist.
    FillUnitLists();
    return cat;
}

// Rebuilds the lists from m_nLengthUnit and m_nAngleUnit, not from what the rows show, so a caller
// changes those members first. With length unit 5, for example, the family list selects 4, the
// unit list offers 4 and 5 and selects 5, and the precision is locked at 1/16.
void CSettingsDlg::FillUnitLists()
{
    COptionTreeItemComboBox* lengthFamily = List(ROW_LENGTH_FAMILY);
    COptionTreeItemComboBox* lengthUnit = List(ROW_LENGTH_UNIT);
    COptionTreeItemComboBox* lengthPrec = List(ROW_LENGTH_PREC);
    COptionTreeItemComboBox* angleFamily = List(ROW_ANGLE_FAMILY);
    COptionTreeItemComboBox* angleUnit = List(ROW_ANGLE_UNIT);
    COptionTreeItemComboBox* anglePrec = List(ROW_ANGLE_PREC);
    if (!lengthFamily || !lengthUnit || !lengthPrec || !angleFamily || !angleUnit || !anglePrec)
        return;
    CKestrovaApp* app = App();
    CSurveyUtility* util = app ? app->GetSurveyUtility() : nullptr;
    CString number;

    lengthFamily->ResetContent();
    for (const auto& [text, family] : {std::pair<UINT, int>{23593, 1}, {23595, 2}, {23596, 4}})
        lengthFamily->AddString(Text(text), static_cast<DWORD_PTR>(family));
    const int lengthGroup = CSurveyUtility::GetLengthUnitGroup(m_nLengthUnit);
    lengthFamily->SelectByData(static_cast<DWORD_PTR>(lengthGroup));

    lengthUnit->ResetContent();
    // Family 1 has no second unit to choose between, so its unit list stays empty and locked.
    lengthUnit->ReadOnly(lengthGroup == 1 ? TRUE : FALSE);
    if (lengthGroup == 2 || lengthGroup == 4) {
        // The data are the unit codes themselves: 2 and 3 for family 2, 4 and 5 for family 4.
        lengthUnit->AddString(Text(23600), static_cast<DWORD_PTR>(lengthGroup == 2 ? 2 : 4));
        lengthUnit->AddString(Text(23601), static_cast<DWORD_PTR>(lengthGroup == 2 ? 3 : 5));
    }
    lengthUnit->SelectByData(static_cast<DWORD_PTR>(m_nLengthUnit));

    lengthPrec->ResetContent();
    if (IsFeetAndInches(m_nLengthUnit)) {
        // The only entry is selected by position, as the stored precision may still be a number of
        // decimals from another unit.
        lengthPrec->EnableItem(FALSE);
        lengthPrec->AddString(L"1/16", kFeetInchesPrec);
        lengthPrec->SetCurSel(0);
    } else {
        lengthPrec->EnableItem(TRUE);
        for (int i = 0; i <= 6; ++i) {
            number.Format(L"%d", i);
            lengthPrec->AddString(number, static_cast<DWORD_PTR>(i));
        }
        // The stored precision is offered again here. A stored 16 from feet and inches has no
        // entry among 0 to 6; if the list is then left without a selection, ReadDefaultUnits
        // passes -1.
        lengthPrec->SelectByData(static_cast<DWORD_PTR>(util ? util->GetLengthPrec(1) : 3));
    }

    angleFamily->ResetContent();
    for (const auto& [text, family] : {std::pair<UINT, int>{23602, 8}, {23603, 12}, {23604, 11}})
        angleFamily->AddString(Text(text), static_cast<DWORD_PTR>(family));
    const int angleGroup = CSurveyUtility::GetAngleUnitGroup(m_nAngleUnit);
    angleFamily->SelectByData(static_cast<DWORD_PTR>(angleGroup));

    angleUnit->ResetContent();
    // Only family 8 has several notations, codes 8, 7 and 6; for the other two the family alone
    // settles the unit.
    angleUnit->ReadOnly(angleGroup == 8 ? FALSE : TRUE);
    if (angleGroup == 8) {
        angleUnit->AddString(L"DDD\u00B0MM'SS.s\"", 8);
        angleUnit->AddString(L"DDD\u00B0MM.m'", 7);
        angleUnit->AddString(L"DDD.d\u00B0", 6);
    }
    angleUnit->SelectByData(static_cast<DWORD_PTR>(m_nAngleUnit));

    anglePrec->ResetContent();
    for (int i = 0; i <= 8; ++i) {
        number.Format(L"%d", i);
        anglePrec->AddString(number, static_cast<DWORD_PTR>(i));
    }
    anglePrec->SelectByData(static_cast<DWORD_PTR>(util ? util->GetAnglePrec(1) : 0));

    // The first fill can run while the tree is still being built, and Invalidate needs an existing
    // window.
    if (m_pTree->m_hWnd)
        m_pTree->Invalidate(FALSE);
}

// Writes to the same set, index 1, that BuildDefaultUnits read from. The result is always 0, as no
// change here calls for the restart notice.
int CSettingsDlg::ReadDefaultUnits()
{
    CKestrovaApp* app = App();
    CSurveyUtility* util = app ? app->GetSurveyUtility() : nullptr;
    // Without the category there are no rows to read, and the defaults must stay as they are.
    if (!util || !GetRow(CAT_UNITS))
        return 0;
    // The units first: a precision left unchosen takes the new unit's own.
    util->SetLengthUnit(1, m_nLengthUnit);
    util->SetAngleUnit(1, m_nAngleUnit);
    if (COptionTreeItemComboBox* row = List(ROW_LENGTH_PREC))
        util->SetLengthPrec(1, row->GetCurSel() >= 0 ? static_cast<int>(row->GetSelectedData()) : -1);
    if (COptionTreeItemComboBox* row = List(ROW_ANGLE_PREC))
        util->SetAnglePrec(1, row->GetCurSel() >= 0 ? static_cast<int>(row->GetSelectedData()) : -1);
    if (COptionTreeItemComboBox* row = List(ROW_DIRECTION); row && row->GetCurSel() >= 0)
        util->SetDirection(1, static_cast<int>(row->GetSelectedData()));
    if (COptionTreeItemEdit* row = Edit(ROW_SCALE)) {
        double factor = 0.0;
        // FindInvalidRow has refused anything but a number above 0.
        if (row->GetEditDouble(factor) && factor > 0.0)
            util->SetScaleFactor(1, factor);
    }
    if (COptionTreeItemCheckBox* row = Check(ROW_CORRECTION))
        util->SetCorrection(1, row->GetCheck() ? 1 : 0);
    return 0;
}

// ---- Staking

COptionTreeItem* CSettingsDlg::BuildStaking()
{
    if (m_nPage != PageAll && m_nPage != PageStaking)
        return nullptr;
    CKestrovaApp* app = App();
    if (!app)
        return nullptr;
    StkManager& stk = *app->GetStkManager();
    COptionTreeItem* cat = AddCategory(CAT_STAKING);
    AddEdit(cat, ROW_TOLERANCE, FormatDisplayDistance(stk.GetTolerance(0)));
    std::vector<UINT> texts;
    std::vector<int> modes;
    StkManager::GetReferenceModesTS(texts, modes);
    COptionTreeItemComboBox* ts = AddList(cat, ROW_REF_MODE_TS, {}, -1);
    // The two vectors run in parallel, label and mode code at the same index; the double bound
    // stops at the shorter one.
    for (size_t i = 0; i < texts.size() && i < modes.size(); ++i)
        ts->AddString(Text(texts[i]), static_cast<DWORD_PTR>(modes[i]));
    ts->SelectByData(static_cast<DWORD_PTR>(stk.m_refModeTS));
    StkManager::GetReferenceModesGS(texts, modes);
    COptionTreeItemComboBox* gs = AddList(cat, ROW_REF_MODE_GS, {}, -1);
    for (size_t i = 0; i < texts.size() && i < modes.size(); ++i)
        gs->AddString(Text(texts[i]), static_cast<DWORD_PTR>(modes[i]));
    gs->SelectByData(static_cast<DWORD_PTR>(stk.m_refModeGS));
    // The reference rows name job points: only with a project open.
    if (app->GetDocument() && app->IsProjectReady()) {
        // When these rows are left out, ReadStaking finds no edit for them and keeps the stored
        // reference names.
        AddEdit(cat, ROW_REF_PNT, stk.GetRefPnt())->SetEditMode(kPointEntryMode);
        AddEdit(cat, ROW_REF_LINE1, stk.GetRefLine1())->SetEditMode(kPointEntryMode);
        AddEdit(cat, ROW_REF_LINE2, stk.GetRefLine2())->SetEditMode(kPointEntryMode);
    }
    AddEdit(cat, ROW_COMPASS, FormatDisplayDistance(stk.GetCompassThreshold(0)));
    AddEdit(cat, ROW_ADD_TO_ID, stk.GetAddToId());
    AddList(cat, ROW_TURN_3D, {{28941, 0}, {28942, 1}}, stk.m_turn3D);
    AddList(cat, ROW_LINE_MODE, {{28944, 0}, {28945, 1}, {28946, 2}}, stk.m_lineMode);
    // The robotic row is left out only for a T2 that reports the integrated model. StoreCheck then
    // gets null and m_roboticMode keeps its value.
    T2* t2 = app->GetT2();
    if (!t2 || !t2->IsIntegratedModel(1))
        AddCheck(cat, ROW_ROBOTIC, stk.m_roboticMode);
    CString slope;
    slope.Format(L"%.*f", 3, stk.GetCutSlope());
    AddEdit(cat, ROW_CUT_SLOPE, slope, OT_EDIT_NUMERICAL);
    slope.Format(L"%.*f", 3, stk.GetFillSlope());
    AddEdit(cat, ROW_FILL_SLOPE, slope, OT_EDIT_NUMERICAL);

    // The staking surface: none only while the observation bar is off,
    // then every surface of the job whose triangulation is loaded.
    COptionTreeItemComboBox* surfaces = AddList(cat, ROW_SURFACE, {}, -1);
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    // A missing main frame counts as the bar being off, so the empty choice is offered then too.
    if (!frame || !frame->IsObservationToolbarShown()) {
        surfaces->AddString(Text(IDS_NONE), 0);
        m_surfaces[0] = nullptr;
    }
    // Starts at 0, the empty choice, when no surface is active. With one active it starts at -1
    // and becomes that surface's number only if the loop meets it.
    int current = app->GetActiveSurface() ? -1 : 0;
    if (app->GetDocument() && app->IsProjectReady()) {
        OwnedStringMap<Surfaces>& sets = TheLXDoc().SurfaceGroups();
        for (POSITION pos = sets.GetStartPosition(); pos;) {
            CString setName;
            Surfaces* set = nullptr;
            sets.GetNextAssoc(pos, setName, set);
            auto* held = dynamic_cast<SurfacesKV*>(set);
            if (!held)
                continue;
            for (POSITION at = held->surfaces().GetStartPosition(); at;) {
                CString name;
                SurfaceKV* surface = nullptr;
                held->surfaces().GetNextAssoc(at, name, surface);
                if (!surface || !surface->getSurfaceLoaded())
                    continue;
                // Data 0 is reserved for the empty choice, so surfaces number from 1 whether or
                // not that entry exists. With it, the map holds one item and the first surface
                // gets 1 + 0 = 1; without it, 0 + 1 = 1. The next gets 2 in both cases.
                const int data = static_cast<int>(m_surfaces.size()) + (m_surfaces.count(0) ? 0 : 1);
                surfaces->AddString(name, static_cast<DWORD_PTR>(data));
                m_surfaces[data] = surface;
                if (surface == app->GetActiveSurface())
                    current = data;
            }
        }
    }
    // At -1 the active surface is not among the loaded ones, so nothing is selected here.
    // ReadStaking changes the active surface only when the list has a selection.
    if (current >= 0)
        surfaces->SelectByData(static_cast<DWORD_PTR>(current));

    AddCheck(cat, ROW_FADE, stk.m_fadeStakedOut);
    // The layout dialog cannot be left out while it holds the offset of
    // the point being staked.
    AddCheck(cat, ROW_LAYOUT_DLG, stk.m_showPointLayoutDlg)->ReadOnly(stk.HasActiveValues() ? TRUE : FALSE);
    AddCheck(cat, ROW_RESULTS_DLG, stk.m_showPointResultsDlg);
    AddCheck(cat, ROW_STORE_STAKE, stk.m_storeStakePoint);
    AddCheck(cat, ROW_SHOW_STAKED, stk.m_showStakedStoredPoints);
    AddCheck(cat, ROW_STAKE_LIST, stk.m_useStakeList);
    AddCheck(cat, ROW_NEXT_NEAREST, stk.m_findNextNearest);
    // Needs both mode lists filled and the reference rows added, since it reads the former to lock
    // or unlock the latter.
    UpdateReferenceRowsState();
    return cat;
}

// Works from the current list selections, not from the stored modes, so it also follows choices
// not yet saved. One list asking for a reference is enough: with 4 in one and 7 in the other, the
// point row and both line rows are editable.
void CSettingsDlg::UpdateReferenceRowsState()
{
    auto mode = [this](UINT label) {
        COptionTreeItemComboBox* row = List(label);
        // -1 stands for no row or no selection and equals neither reference mode, so the rows stay
        // locked.
        return row && row->GetCurSel() >= 0 ? static_cast<int>(row->GetSelectedData()) : -1;
    };
    const int ts = mode(ROW_REF_MODE_TS), gs = mode(ROW_REF_MODE_GS);
    if (COptionTreeItem* row = GetRow(ROW_REF_PNT))
        row->ReadOnly(ts == kRefModePoint || gs == kRefModePoint ? FALSE : TRUE);
    for (UINT label : {ROW_REF_LINE1, ROW_REF_LINE2})
        if (COptionTreeItem* row = GetRow(label))
            row->ReadOnly(ts == kRefModeLine || gs == kRefModeLine ? FALSE : TRUE);
}

// Each setting is written only if its row exists and, for numbers and lists, yields a value;
// otherwise the old one stays. Returns 1 when fading or the display of staked points changed, the
// two that call for the restart notice.
int CSettingsDlg::ReadStaking()
{
    CKestrovaApp* app = App();
    if (!app || !GetRow(CAT_STAKING))
        return 0;
    StkManager& stk = *app->GetStkManager();
    int ok = 0;
    if (COptionTreeItemEdit* row = Edit(ROW_TOLERANCE)) {
        const double v = EvalDisplayDistance(row->GetText(), &ok);
        if (ok)
            stk.SetTolerance(v, 0);
    }
    StoreList(GetRow(ROW_REF_MODE_TS), stk.m_refModeTS);
    StoreList(GetRow(ROW_REF_MODE_GS), stk.m_refModeGS);
    // The text is stored even while the row is read-only, so a reference name outlives a switch to
    // a mode that does not use it.
    if (COptionTreeItemEdit* row = Edit(ROW_REF_PNT))
        stk.SetRefPnt(row->GetText());
    if (COptionTreeItemEdit* row = Edit(ROW_REF_LINE1))
        stk.SetRefLine1(row->GetText());
    if (COptionTreeItemEdit* row = Edit(ROW_REF_LINE2))
        stk.SetRefLine2(row->GetText());
    if (COptionTreeItemEdit* row = Edit(ROW_COMPASS)) {
        const double v = EvalDisplayDistance(row->GetText(), &ok);
        if (ok)
            stk.SetCompassThreshold(v, 0);
    }
    if (COptionTreeItemEdit* row = Edit(ROW_ADD_TO_ID))
        stk.SetAddToId(row->GetText());
    StoreList(GetRow(ROW_TURN_3D), stk.m_turn3D);
    StoreList(GetRow(ROW_LINE_MODE), stk.m_lineMode);
    StoreCheck(GetRow(ROW_ROBOTIC), stk.m_roboticMode);
    double slope = 0.0;
    if (COptionTreeItemEdit* row = Edit(ROW_CUT_SLOPE); row && row->GetEditDouble(slope))
        stk.SetCutSlope(slope);
    if (COptionTreeItemEdit* row = Edit(ROW_FILL_SLOPE); row && row->GetEditDouble(slope))
        stk.SetFillSlope(slope);
    if (COptionTreeItemComboBox* row = List(ROW_SURFACE); row && row->GetCurSel() >= 0) {
        // Turns the choice data back into the pointer noted by BuildStaking. Using find keeps an
        // unknown number from adding an entry; it gives null, just as 0 does.
        const auto it = m_surfaces.find(static_cast<int>(row->GetSelectedData()));
        auto* surface = it == m_surfaces.end() ? nullptr : static_cast<Surface*>(it->second);
        app->SetActiveSurface(surface);
        // No surface, nothing to stake against.
        stk.m_stakeToSurface = surface ? 1 : 0;
    }
    int notice = StoreCheck(GetRow(ROW_FADE), stk.m_fadeStakedOut);
    StoreCheck(GetRow(ROW_LAYOUT_DLG), stk.m_showPointLayoutDlg);
    StoreCheck(GetRow(ROW_RESULTS_DLG), stk.m_showPointResultsDlg);
    StoreCheck(GetRow(ROW_STORE_STAKE), stk.m_storeStakePoint);
    // The bitwise form always runs the store; a short-circuiting "or" would skip it once fading
    // had changed.
    notice |= StoreCheck(GetRow(ROW_SHOW_STAKED), stk.m_showStakedStoredPoints);
    StoreCheck(GetRow(ROW_STAKE_LIST), stk.m_useStakeList);
    // This setting goes through its setter, so StoreCheck, which writes straight into an int, is
    // not used.
    if (auto* row = dynamic_cast<COptionTreeItemCheckBox*>(GetRow(ROW_NEXT_NEAREST)))
        stk.SetFindNextNearest(row->GetCheck() ? 1 : 0);
    return notice;
}
