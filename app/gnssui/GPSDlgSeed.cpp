/*
 * Edits a seed position with its standard deviations, in geodetic or grid form, for a caller that
 * runs the dialog modally. Two copies of the position exist side by side: m_seed in latitude,
 * longitude and height, and m_grid in northing, easting and elevation. The mode decides which copy
 * the fields edit, and the other is brought up to date on a mode change, on taking a job point or,
 * for the seed, on OK. UpdateFields turns the numbers into texts, and OnValueChanged turns a
 * changed text back into a number. A field that cannot be read, or a grid position that cannot be
 * converted, keeps the dialog open.
 */
#include "app/gnssui/GPSDlgSeed.h"

#include "app/coordsys/GPSPosition.h"
#include "app/core/EntryRefusal.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/gnss/G2.h"
#include "app/mainframe/Prompt.h"
#include "framework/DDX.h"
#include "model/CgPoint.h"
#include "ui/CKVBaseMainFrame.h"
#include "ui/CLoadStr.h"

IMPLEMENT_DYNAMIC(CGPSDlgSeed, CXGDialog)

namespace {

constexpr UINT kKeypadMode = 256;

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(KVGetApp()); }

// Null without the application; formatting and parsing then fall back to plain numbers.
CSurveyUtility* Units()
{
    CKestrovaApp* app = App();
    return app ? app->GetSurveyUtility() : nullptr;
}

CString Text(UINT id) { return CString(CLoadStr(id)); }

// The index is shared by these ids, the edits, the values, the labels and the shown texts: 0 to 2
// are the position, 3 to 5 its deviations. Reordering one means reordering all.
constexpr int kValueIds[6] = {CGPSDlgSeed::IDC_VALUE1, CGPSDlgSeed::IDC_VALUE2, CGPSDlgSeed::IDC_VALUE3,
                              CGPSDlgSeed::IDC_VALUE4, CGPSDlgSeed::IDC_VALUE5, CGPSDlgSeed::IDC_VALUE6};
constexpr int kLabelIds[6] = {CGPSDlgSeed::IDC_LABEL1, CGPSDlgSeed::IDC_LABEL2, CGPSDlgSeed::IDC_LABEL3,
                              CGPSDlgSeed::IDC_LABEL4, CGPSDlgSeed::IDC_LABEL5, CGPSDlgSeed::IDC_LABEL6};

}  // namespace

BEGIN_MESSAGE_MAP(CGPSDlgSeed, CXGDialog)
ON_CBN_SELCHANGE(CGPSDlgSeed::IDC_MODE, OnModeChange)
ON_EN_KILLFOCUS(CGPSDlgSeed::IDC_VALUE1, OnValue1Changed)
ON_EN_KILLFOCUS(CGPSDlgSeed::IDC_VALUE2, OnValue2Changed)
ON_EN_KILLFOCUS(CGPSDlgSeed::IDC_VALUE3, OnValue3Changed)
ON_EN_KILLFOCUS(CGPSDlgSeed::IDC_VALUE4, OnValue4Changed)
ON_EN_KILLFOCUS(CGPSDlgSeed::IDC_VALUE5, OnValue5Changed)
ON_EN_KILLFOCUS(CGPSDlgSeed::IDC_VALUE6, OnValue6Changed)
END_MESSAGE_MAP()

CGPSDlgSeed::CGPSDlgSeed(CWnd* parent) : CXGDialog(OrientedTemplate(IDD, IDD_LANDSCAPE), parent) {}

INT_PTR CGPSDlgSeed::RunModal(int showDeviations)
{
    // Must be set before DoModal, since OnInitDialog reads it to decide whether the deviation
    // fields are visible.
    m_showDeviations = showDeviations;
    return DoModal();
}

void CGPSDlgSeed::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MODE, m_modeChoice);
    for (int i = 0; i < 6; ++i) {
        DDX_Control(pDX, kValueIds[i], m_edits[i]);
        // A field holding a refused entry keeps it while the fields are
        // written anew: the surveyor is correcting it.
        kv::entry::DDX_Entry(pDX, kValueIds[i], m_values[i]);
        DDX_Text(pDX, kLabelIds[i], m_labels[i]);
    }
    DDX_Text(pDX, IDC_SYSTEM, m_system);
}

// Asked for anew at each use and null when the application or its GNSS manager is absent; the
// conversions treat that as a failure.
CGPSPosition* CGPSDlgSeed::Position()
{
    CKestrovaApp* app = App();
    G2* g2 = app ? app->GetG2() : nullptr;
    return g2 ? g2->GetGPSPosition() : nullptr;
}

// Null when the main window is not of the expected kind, which OnFromPoint handles like a browse
// without a choice.
CgPoint* CGPSDlgSeed::BrowsePoint()
{
    auto* frame = dynamic_cast<CKVBaseMainFrame*>(AfxGetMainWnd());
    return frame ? frame->DBFBrowseSelect() : nullptr;
}

BOOL CGPSDlgSeed::OnInitDialog()
{
    SetTitle(Text(26496));
    SetButtonLayout(3);
    SetOkButton(Text(26497));
    SetExtraButton(Text(26498));
    SetHelpFile(L"GPS_HelTraZephlarQuickStart.htm");
    CXGDialog::OnInitDialog();
    m_modeChoice.ResetContent();
    m_modeChoice.SetItemData(m_modeChoice.AddString(L"Geodetic"), 0);
    m_modeChoice.SetItemData(m_modeChoice.AddString(L"Cartesian"), 1);
    // The entry is found by its item data, not its place in the list, so the order of the strings
    // does not matter to m_mode.
    for (int i = 0; i < m_modeChoice.GetCount(); ++i)
        if (static_cast<int>(m_modeChoice.GetItemData(i)) == m_mode)
            m_modeChoice.SetCurSel(i);
    // Setting the selection from code sends no change notification, so the handler is called
    // directly.
    OnModeChange();
    for (CEditEx& edit : m_edits)
        edit.SetMode(kKeypadMode);
    // The second half of the fields is hidden with its labels. The deviations in m_seed keep their
    // values and are still formatted.
    if (m_showDeviations == 0)
        for (int i = 3; i < 6; ++i) {
            if (CWnd* w = GetDlgItem(kValueIds[i]))
                w->ShowWindow(SW_HIDE);
            if (CWnd* w = GetDlgItem(kLabelIds[i]))
                w->ShowWindow(SW_HIDE);
        }
    UpdateFields();
    return TRUE;
}

// Fills m_grid from m_seed. On failure all three coordinates become zero, so no half-written
// result or earlier position is left to be taken for the current one.
void CGPSDlgSeed::ToGrid()
{
    CGPSPosition* position = Position();
    if (!position ||
        position->GeodeticToGrid(m_seed.latitude, m_seed.longitude, m_seed.height, &m_grid[0], &m_grid[1],
                                 &m_grid[2]) != 1)
        m_grid[0] = m_grid[1] = m_grid[2] = 0.0;
}

// Fills the position in m_seed from m_grid, with the same zeros on failure. The deviations are not
// touched.
void CGPSDlgSeed::ToGeodetic()
{
    CGPSPosition* position = Position();
    if (!position || position->GridToGeodetic(m_grid[0], m_grid[1], m_grid[2], &m_seed.latitude, &m_seed.longitude,
                                               &m_seed.height) != 1)
        m_seed.latitude = m_seed.longitude = m_seed.height = 0.0;
}

void CGPSDlgSeed::UpdateFields()
{
    CSurveyUtility* u = Units();
    const double deviations[3] = {m_seed.sdNorth, m_seed.sdEast, m_seed.sdHeight};
    auto distance = [u](double metres) {
        CString text;
        if (u)
            u->FormatDistance(text, metres, CSurveyUtility::DistanceOptions{});
        else
            text.Format(L"%.3f", metres);
        return text;
    };
    if (m_mode == 0) {
        m_system.Empty();
        for (int i = 0; i < 3; ++i) {
            // The texts are consecutive resources: 26499 to 26501 label the position and 26502 to
            // 26504 the deviations, so their numbering must stay in this order.
            m_labels[i] = Text(26499 + i);
            m_labels[3 + i] = Text(26502 + i);
            m_values[3 + i] = distance(deviations[i]);
        }
        if (u) {
            u->FormatAngle(m_values[0], m_seed.latitude, 0, UNIT_DEG_DECIMAL, UNIT_LATITUDE, -1);
            u->FormatAngle(m_values[1], m_seed.longitude, 0, UNIT_DEG_DECIMAL, UNIT_LONGITUDE, -1);
        } else {
            m_values[0].Format(L"%.9f", m_seed.latitude);
            m_values[1].Format(L"%.9f", m_seed.longitude);
        }
        m_values[2] = distance(m_seed.height);
    } else {
        CGPSPosition* position = Position();
        m_system = position ? position->GetCoordSysKey() : CString();
        if (u) {
            for (int i = 0; i < 3; ++i) {
                u->GetUnitName(m_labels[i], i, 1, 0, -1);
                CString name;
                u->GetUnitName(name, i, i < 2 ? 2 : 0, 0, -1);
                m_labels[3 + i] = Text(26505) + name;
            }
            // The utility holds one set of coordinates, which FormatCoordField then reads by
            // index. The position must therefore be formatted before the deviations are loaded in
            // its place.
            u->SetCoordValues(m_grid[0], m_grid[1], m_grid[2]);
            for (int i = 0; i < 3; ++i)
                u->FormatCoordField(m_values[i], i, 0, 0, -1);
            u->SetCoordValues(deviations[0], deviations[1], deviations[2]);
            for (int i = 0; i < 3; ++i)
                u->FormatCoordField(m_values[3 + i], i, 0, 0, -1);
        } else {
            for (int i = 0; i < 3; ++i) {
                m_values[i].Format(L"%.3f", m_grid[i]);
                m_values[3 + i] = distance(deviations[i]);
            }
        }
    }
    // Remembers the texts as displayed, which is how OnValueChanged recognises a field nobody
    // edited.
    for (int i = 0; i < 6; ++i)
        m_shown[i] = m_values[i];
    UpdateData(FALSE);
}

void CGPSDlgSeed::OnModeChange()
{
    // With nothing selected the index is negative and the mode stays as it was.
    const int sel = m_modeChoice.GetCurSel();
    if (sel >= 0)
        m_mode = static_cast<int>(m_modeChoice.GetItemData(sel));
    // The triple of the newly chosen mode is computed from the other one, so both modes show the
    // same position.
    if (m_mode == 0)
        ToGeodetic();
    else
        ToGrid();
    UpdateFields();
}

// Reads one field back into the seed or the grid; entry counts from 1 to 6, unlike the arrays. It
// returns false just for a refused entry; unchanged and emptied fields count as good.
bool CGPSDlgSeed::OnValueChanged(int entry)
{
    UpdateData(TRUE);
    CString text = m_values[entry - 1];
    // A field left as it was shown keeps the value behind it, not the value
    // rounded to what the field shows.
    if (text == m_shown[entry - 1])
        return true;
    // An emptied field takes back the value it stands for.
    if (text.Trim().IsEmpty()) {
        UpdateFields();
        return true;
    }
    CSurveyUtility* u = Units();
    // The seed is never taken from a value the surveyor did not give: what
    // does not read stays in its field, refused.
    CString error;
    double value = 0.0;
    // Without the utility the text is read as a plain number, latitude and longitude included.
    if (!u)
        kv::entry::ReadNumberText(text, &value, {}, &error);
    else if (m_mode == 0 && entry <= 2)
        value = u->EvalDirectionInput(text, entry == 1 ? UNIT_LATITUDE : UNIT_LONGITUDE, UNIT_DEG_DECIMAL, 0, &error,
                                      0, 0, 1);
    else
        value = u->EvalDistanceInput(text, 0, 0, 0, &error, 0, 1);
    // Returning before anything is stored keeps the old number behind the refused text.
    if (!error.IsEmpty()) {
        kv::entry::Refuse(GetDlgItem(kValueIds[entry - 1]), GetTitle(), error);
        return false;
    }
    if (m_mode == 0) {
        double* const targets[6] = {&m_seed.latitude, &m_seed.longitude, &m_seed.height,
                                    &m_seed.sdNorth,  &m_seed.sdEast,    &m_seed.sdHeight};
        *targets[entry - 1] = value;
    } else {
        // In grid mode the same code serves both halves: entries 1 to 3 go to m_grid, 4 to 6 to
        // the deviations.
        double* target[2] = {entry <= 3 ? &m_grid[0] : &m_seed.sdNorth, entry <= 3 ? &m_grid[1] : &m_seed.sdEast};
        // Position within its half: entry 5 gives (5 - 1) % 3 = 1, the second field, and so works
        // on sdEast. The first two fields go through the utility with both targets; the third is
        // stored directly.
        const int field = (entry - 1) % 3;
        if (field == 2)
            (entry <= 3 ? m_grid[2] : m_seed.sdHeight) = value;
        else if (u && field == 0)
            u->SetCoordField1(value, nullptr, target[0], target[1]);
        else if (u && field == 1)
            u->SetCoordField2(value, nullptr, target[0], target[1]);
        else
            *target[field] = value;
    }
    // The other copy of the position is not recomputed here; that waits for a mode change or OK.
    UpdateFields();
    return true;
}

void CGPSDlgSeed::OnOK()
{
    // The entry still being typed (Enter in the field) is read as leaving
    // the field reads it; one refused and still there stops here.
    if (!kv::entry::ReadPendingEntries(this, kValueIds, [this](int id) {
            int entry = 0;
            while (entry < 5 && kValueIds[entry] != id)
                ++entry;
            // An unchanged text makes OnValueChanged return true, so the field is also asked
            // whether it still holds a refused entry.
            return OnValueChanged(entry + 1) && !kv::entry::HoldsRefusedEntry(GetDlgItem(id));
        }))
        return;
    // Typing in grid mode changes m_grid alone, so the seed's position has to be derived before
    // the caller can read it. In geodetic mode it is already current.
    if (m_mode == 1) {
        CGPSPosition* position = Position();
        // Converting into locals leaves m_seed intact when the conversion fails; ToGeodetic would
        // set the position to zero.
        double lat = 0, lon = 0, h = 0;
        if (!position || position->GridToGeodetic(m_grid[0], m_grid[1], m_grid[2], &lat, &lon, &h) != 1) {
            CPrompt prompt(GetAppTitle());
            prompt.ShowNotice(Text(26506));
            return;
        }
        m_seed.latitude = lat;
        m_seed.longitude = lon;
        m_seed.height = h;
    }
    CXGDialog::OnOK();
}

BOOL CGPSDlgSeed::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The point button is caught here because it has no entry in the message map. Other commands
    // must go on to the base class, or the map's handlers would not run.
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_FROM_POINT) {
        OnFromPoint();
        return TRUE;
    }
    return CXGDialog::OnCommand(wParam, lParam);
}

void CGPSDlgSeed::OnFromPoint()
{
    CgPoint* point = BrowsePoint();
    if (!point)
        return;
    // Both branches fill m_seed and m_grid, so the fields are right in either mode. A point with a
    // geodetic position also brings its own deviations.
    if (point->HasGeodetic() == 1) {
        m_seed.latitude = point->GetLat();
        m_seed.longitude = point->GetLon();
        m_seed.height = point->GetHgt();
        m_seed.sdNorth = point->GetLatStdDev();
        m_seed.sdEast = point->GetLonStdDev();
        m_seed.sdHeight = point->GetHgtStdDev();
        ToGrid();
    } else {
        m_grid[0] = point->getNorthing();
        m_grid[1] = point->getEasting();
        m_grid[2] = point->getElevation();
        // A point without a geodetic position supplies no deviations here; zeros keep those of an
        // earlier point from being attached to it.
        m_seed.sdNorth = m_seed.sdEast = m_seed.sdHeight = 0.0;
        ToGeodetic();
    }
    UpdateFields();
}
