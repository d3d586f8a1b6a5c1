/*
 * Lets the surveyor enter a base position either as WGS84 latitude, longitude and height or as
 * project grid coordinates, and stores it as the reference position of the active profile. The
 * numeric members hold the position in degrees and metres; the texts are what the edits show of
 * them. Leaving a field sends its text through FieldChanged into a member, and UpdatePosition then
 * derives the other triple, with the entry mode deciding which one is the source. A job point can
 * supply the position instead, through a static callback that finds the open dialog by its
 * instance pointer. OnOK compares the result with the receiver's fix, updates the profile, writes
 * the raw data records and opens the profile editor.
 */
#include "app/gnssui/GPSDlgRefKnown.h"

#include <cmath>

#include "app/core/EntryRefusal.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/gnss/G2.h"
#include "app/gnssui/GnssStatusRows.h"
#include "app/gnssui/GnssUiSupport.h"
#include "app/mainframe/Prompt.h"
#include "app/points/DlgEditPnts.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "framework/DDX.h"
#include "app/project/CgPointKV.h"
#include "ui/CKVBaseMainFrame.h"
#include "ui/CBtn.h"

IMPLEMENT_DYNAMIC(CGPSDlgRefKnown, CXGDialog)

BEGIN_MESSAGE_MAP(CGPSDlgRefKnown, CXGDialog)
ON_EN_KILLFOCUS(CGPSDlgRefKnown::IDC_LATITUDE, OnKillFocusLatitude)
ON_EN_KILLFOCUS(CGPSDlgRefKnown::IDC_LONGITUDE, OnKillFocusLongitude)
ON_EN_KILLFOCUS(CGPSDlgRefKnown::IDC_HEIGHT, OnKillFocusHeight)
ON_EN_KILLFOCUS(CGPSDlgRefKnown::IDC_NORTHING, OnKillFocusNorthing)
ON_EN_KILLFOCUS(CGPSDlgRefKnown::IDC_EASTING, OnKillFocusEasting)
ON_EN_KILLFOCUS(CGPSDlgRefKnown::IDC_ELEVATION, OnKillFocusElevation)
ON_BN_CLICKED(CGPSDlgRefKnown::IDC_GEODETIC, OnGeodeticEntry)
ON_BN_CLICKED(CGPSDlgRefKnown::IDC_GRID, OnGridEntry)
ON_BN_CLICKED(CGPSDlgRefKnown::IDC_SELECT, OnSelectPoint)
ON_BN_CLICKED(CGPSDlgRefKnown::IDC_ANTENNA, OnAntenna)
END_MESSAGE_MAP()

CGPSDlgRefKnown* CGPSDlgRefKnown::s_instance = nullptr;

namespace {

// The edits in the order of the display texts.
constexpr int kFields[6] = {CGPSDlgRefKnown::IDC_LATITUDE,  CGPSDlgRefKnown::IDC_LONGITUDE,
                            CGPSDlgRefKnown::IDC_HEIGHT,    CGPSDlgRefKnown::IDC_NORTHING,
                            CGPSDlgRefKnown::IDC_EASTING,   CGPSDlgRefKnown::IDC_ELEVATION};
// A grid coordinate this large is the unset value, not a position.
constexpr double kUnsetGrid = 50000000.0;

// Null when there is no application object or it is of another type, so callers test the result.
CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(KVGetApp()); }
CSurveyUtility* Utility()
{
    CKestrovaApp* app = App();
    return app ? app->GetSurveyUtility() : nullptr;
}

// Takes metres and formats them through the survey utility. Without the utility the text is plain
// metres to three decimals, so 12.34567 shows as 12.346.
CString Distance(double metres)
{
    CString out;
    if (CSurveyUtility* su = Utility()) {
        CSurveyUtility::DistanceOptions o;
        o.fromUnit = UNIT_METRE;
        su->FormatDistance(out, metres, o);
    } else {
        out.Format(L"%.3f", metres);
    }
    return out;
}

// Takes decimal degrees; kind tells the utility whether a latitude or a longitude is meant. The
// fallback ignores kind and prints eight decimals.
CString Angle(double degrees, int kind)
{
    CString out;
    if (CSurveyUtility* su = Utility())
        su->FormatAngle(out, degrees, 0, UNIT_DEG_DECIMAL, kind, -1);
    else
        out.Format(L"%.8f", degrees);
    return out;
}

// The members of this dialog are in metres, while point records and raw data lengths are in the
// job's unit, so lengths leaving the dialog pass through here. Without the utility the value
// passes unchanged.
double ToJob(double metres)
{
    CSurveyUtility* su = Utility();
    return su ? su->ConvertLength(metres, UNIT_METRE, 0) : metres;
}

// The inverse of ToJob, for coordinates read from a job point before they go to the conversion.
double ToMetres(double job)
{
    CSurveyUtility* su = Utility();
    return su ? su->ConvertLength(job, 0, UNIT_METRE) : job;
}

// Null without a GNSS manager; UpdatePosition and TakePoint then treat the conversion as failed.
CGPSPosition* Conversion()
{
    G2* g2 = gnssui::Manager();
    return g2 ? g2->GetGPSPosition() : nullptr;
}

}  // namespace

CGPSDlgRefKnown::CGPSDlgRefKnown(CWnd* parent) : CXGDialog(OrientedTemplate(IDD, IDD_LANDSCAPE), parent)
{
    // The dialog constructed last receives the select-point answer, since that callback carries no
    // object of its own.
    s_instance = this;
}

CGPSDlgRefKnown::~CGPSDlgRefKnown()
{
    // Destroyed while this class still stands: the edits' focus messages of
    // the teardown reach handlers that read this object's controls.
    if (m_hWnd)
        DestroyWindow();
    // A dialog created later may have taken over the pointer, and its registration must survive
    // the end of this one.
    if (s_instance == this)
        s_instance = nullptr;
}

void CGPSDlgRefKnown::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    for (int i = 0; i < 6; ++i) {
        DDX_Control(pDX, kFields[i], m_edits[i]);
        // A field holding a refused entry keeps it while the fields are
        // written anew: the surveyor is correcting it.
        kv::entry::DDX_Entry(pDX, kFields[i], m_texts[i]);
    }
    DDX_Control(pDX, IDC_SELECT, m_select);
    DDX_Control(pDX, IDC_ANTENNA, m_antenna);
}

BOOL CGPSDlgRefKnown::OnInitDialog()
{
    SetTitle(gnssui::CLoadText(26967));
    SetOkButton(gnssui::CLoadText(26968));
    SetHelpFile(L"Reference_Receiver_Position.htm");
    CXGDialog::OnInitDialog();
    // The buttons and edits are set up after the base class has run, because the data exchange
    // attaches these members to their windows and they have nothing to act on before that.
    m_select.Initialize(this, IDC_SELECT, 0, CString(), 0, 32, 1);
    m_antenna.Initialize(this, IDC_ANTENNA, 0, CString(), 0, 32, 1);
    for (CEditEx& e : m_edits)
        e.Init(256, this);
    ResetPosition();
    return TRUE;
}

void CGPSDlgRefKnown::ResetPosition()
{
    CheckDlgButton(IDC_GEODETIC, BST_CHECKED);
    CheckDlgButton(IDC_GRID, BST_UNCHECKED);
    m_entryMode = 0;
    // Without a manager the members keep what they held, which is zero in a new dialog. The grid
    // triple is not read from the profile; UpdatePosition derives it below.
    if (G2* g2 = gnssui::Manager()) {
        const structProfileG2& p = g2->GetConfig()->GetActiveProfile();
        m_latitude = p.Reference.Latitude;
        m_longitude = p.Reference.Longitude;
        m_height = p.Reference.Height;
    }
    m_chosen = nullptr;
    // The members are the truth here: the controls take them first.
    m_texts[0] = Angle(m_latitude, UNIT_LATITUDE);
    m_texts[1] = Angle(m_longitude, UNIT_LONGITUDE);
    m_texts[2] = Distance(m_height);
    ShowTexts();
    UpdatePosition();
}

// Recomputes the triple that is not being typed. It works from the numeric members and does not
// parse the texts, so a typed value has to go through FieldChanged first or it is replaced by the
// old one.
void CGPSDlgRefKnown::UpdatePosition()
{
    UpdateData(TRUE);
    CGPSPosition* conversion = Conversion();
    // Stands for failure until a conversion answers 1, so a missing conversion object ends in the
    // same branch as a failed one.
    int result = 4;
    if (m_entryMode == 0) {
        if (conversion)
            result = conversion->GeodeticToGrid(m_latitude, m_longitude, m_height, &m_northing, &m_easting,
                                                &m_elevation);
    } else if (conversion) {
        result = conversion->GridToGeodetic(m_northing, m_easting, m_elevation, &m_latitude, &m_longitude,
                                            &m_height);
    }
    const bool failed = result != 1;
    // The edits follow kFields: 0 to 2 are geodetic, 3 to 5 grid. The derived triple is disabled,
    // so typing reaches just the source triple.
    for (int i = 0; i < 3; ++i) {
        m_edits[i].EnableWindow(m_entryMode == 0);
        m_edits[3 + i].EnableWindow(m_entryMode == 1);
    }
    // On failure the notice replaces the derived triple alone; the typed one stays visible so that
    // it can be corrected.
    if (m_entryMode == 1 && failed) {
        for (int i = 0; i < 3; ++i)
            m_texts[i] = gnssui::CLoadText(26969);
    } else {
        m_texts[0] = Angle(m_latitude, UNIT_LATITUDE);
        m_texts[1] = Angle(m_longitude, UNIT_LONGITUDE);
        m_texts[2] = Distance(m_height);
    }
    if (m_entryMode == 0 && failed) {
        for (int i = 3; i < 6; ++i)
            m_texts[i] = gnssui::CLoadText(26969);
    } else if (std::fabs(m_northing) < kUnsetGrid && std::fabs(m_easting) < kUnsetGrid) {
        // Reached when both horizontal coordinates are below the limit in size: 4500000 is shown
        // as it is, while a northing of 50000000 sends all three fields to the zero text below.
        // The members themselves are not changed by that.
        m_texts[3] = Distance(m_northing);
        m_texts[4] = Distance(m_easting);
        m_texts[5] = Distance(m_elevation);
    } else {
        m_texts[3] = m_texts[4] = m_texts[5] = Distance(0.0);
    }
    // OK depends on the conversion because OnOK uses both triples, the geodetic one for the
    // profile and the grid one for the point record.
    if (CBtn* ok = GetOkButton())
        ok->EnableWindow(failed ? FALSE : TRUE);
    ShowTexts();
}

// Records what is about to be shown before writing it, so FieldChanged can tell an edited field
// from an untouched one. Texts written without passing here would look like typing.
void CGPSDlgRefKnown::ShowTexts()
{
    for (int i = 0; i < 6; ++i)
        m_shown[i] = m_texts[i];
    UpdateData(FALSE);
}

// Returns true for a blank text without touching value, and FieldChanged then writes the old value
// back into the field. A nonzero angleKind selects the direction parser, zero the length parser.
// On a refusal value is likewise unchanged.
bool CGPSDlgRefKnown::EvaluateField(int id, const CString& text, double& value, int angleKind)
{
    CSurveyUtility* su = Utility();
    CString typed = text;
    if (!su || typed.Trim().IsEmpty())
        return true;
    CString error;
    const double read = angleKind ? su->EvalDirectionInput(typed, angleKind, 0, 0, &error, 1, 1, 1)
                                  : su->EvalDistanceInput(typed, 0, UNIT_METRE, 0, &error, 1, 1);
    // The base's position is never taken from a value the surveyor did not
    // give: what does not read stays in its field, refused.
    if (!error.IsEmpty()) {
        kv::entry::Refuse(m_hWnd ? GetDlgItem(id) : nullptr, GetTitle(), error);
        return false;
    }
    value = read;
    return true;
}

// Called as an edit loses focus, and by OnOK for an entry still pending. It finds the field's
// slot, skips unchanged text, stores the parsed value and derives the other triple.
void CGPSDlgRefKnown::FieldChanged(int id)
{
    UpdateData(TRUE);
    int index = 0;
    // The slot found here serves the texts, the value pointers and the kinds alike, so their
    // orders must match kFields. IDC_NORTHING, for example, stops at slot 3 and leads to
    // m_northing.
    while (index < 5 && kFields[index] != id)
        ++index;
    // Without this test, tabbing through a field would round its value: with the eight-decimal
    // format, 45.123456789 is shown as 45.12345679 and would be read back as that.
    if (m_texts[index] == m_shown[index])
        return;
    double* const values[6] = {&m_latitude, &m_longitude, &m_height, &m_northing, &m_easting, &m_elevation};
    const int kinds[6] = {UNIT_LATITUDE, UNIT_LONGITUDE, 0, 0, 0, 0};
    // On a refusal the shown texts are not updated, so the entry still counts as changed and is
    // judged again the next time the field is left.
    if (!EvaluateField(id, m_texts[index], *values[index], kinds[index]))
        return;
    // The typed value must survive the controls being read again.
    m_texts[0] = Angle(m_latitude, UNIT_LATITUDE);
    m_texts[1] = Angle(m_longitude, UNIT_LONGITUDE);
    m_texts[2] = Distance(m_height);
    m_texts[3] = Distance(m_northing);
    m_texts[4] = Distance(m_easting);
    m_texts[5] = Distance(m_elevation);
    ShowTexts();
    UpdatePosition();
    // A position changed by hand is no longer that of the chosen job point. Dropping the point
    // makes OnOK ask whether to store a new one instead of logging the base under the old name.
    m_chosen = nullptr;
}

void CGPSDlgRefKnown::OnKillFocusLatitude() { FieldChanged(IDC_LATITUDE); }
void CGPSDlgRefKnown::OnKillFocusLongitude() { FieldChanged(IDC_LONGITUDE); }
void CGPSDlgRefKnown::OnKillFocusHeight() { FieldChanged(IDC_HEIGHT); }
void CGPSDlgRefKnown::OnKillFocusNorthing() { FieldChanged(IDC_NORTHING); }
void CGPSDlgRefKnown::OnKillFocusEasting() { FieldChanged(IDC_EASTING); }
void CGPSDlgRefKnown::OnKillFocusElevation() { FieldChanged(IDC_ELEVATION); }

void CGPSDlgRefKnown::OnGeodeticEntry()
{
    // The latitude, longitude and height now held become the source, and the grid triple is
    // computed anew from them.
    m_entryMode = 0;
    UpdatePosition();
}

void CGPSDlgRefKnown::OnGridEntry()
{
    // The grid triple now held becomes the source, and latitude, longitude and height are at once
    // replaced by values converted from it.
    m_entryMode = 1;
    UpdatePosition();
}

void CGPSDlgRefKnown::OnSelectPoint()
{
    CKestrovaApp* app = App();
    CKVBaseMainFrame* frame = app ? app->GetMainFrame() : nullptr;
    if (!frame)
        return;
    // The tool gets a plain static function, which is why the answer has to find its dialog
    // through s_instance.
    frame->ActivateSelectPointTool(1, gnssui::CLoadText(26975).GetString(), nullptr, &CGPSDlgRefKnown::OnPointSelected,
                                   0, nullptr);
    // The dialog is hidden, not closed, so its entries are still there when TakePoint shows it
    // again.
    HideModeless();
}

void CGPSDlgRefKnown::OnPointSelected(int, CgPointKV* point)
{
    CKestrovaApp* app = App();
    // The tool is switched off whatever the answer was, even when the dialog has gone in the
    // meantime; in that case the point is dropped.
    if (CKVBaseMainFrame* frame = app ? app->GetMainFrame() : nullptr)
        frame->ActivateSelectPointTool(0, nullptr, nullptr, nullptr, 0, nullptr);
    if (s_instance)
        s_instance->TakePoint(point);
}

// Every path ends by showing the dialog that OnSelectPoint hid. A null point does nothing else,
// leaving position and chosen point as they were.
void CGPSDlgRefKnown::TakePoint(CgPoint* point)
{
    // A point known by grid coordinates alone is converted first. If that fails, the surveyor is
    // told and the dialog returns with its previous position.
    if (point && !point->HasGeodetic()) {
        double lat = 0, lon = 0, h = 0;
        CGPSPosition* conversion = Conversion();
        const int result = conversion ? conversion->GridToGeodetic(ToMetres(point->getNorthing()),
                                                                   ToMetres(point->getEasting()),
                                                                   ToMetres(point->getElevation()), &lat, &lon, &h)
                                      : 4;
        if (result != 1) {
            CPrompt prompt(GetAppTitle(), 4);
            prompt.ShowNotice(gnssui::CLoadText(26976));
            ShowModeless(1);
            return;
        }
        // The converted position is set on the job point itself, which lets the code below read
        // both kinds of point in the same way.
        point->SetGeodetic(lat, lon, h, 0.0, 0.0, 0.0);
    }
    if (point) {
        m_chosen = point;
        m_latitude = point->GetLat();
        m_longitude = point->GetLon();
        m_height = point->GetHgt();
        // The point's geodetic values must be the source here; in grid mode UpdatePosition would
        // overwrite them from the previous grid entry.
        m_entryMode = 0;
        CheckDlgButton(IDC_GEODETIC, BST_CHECKED);
    CheckDlgButton(IDC_GRID, BST_UNCHECKED);
        m_texts[0] = Angle(m_latitude, UNIT_LATITUDE);
        m_texts[1] = Angle(m_longitude, UNIT_LONGITUDE);
        m_texts[2] = Distance(m_height);
        ShowTexts();
        UpdatePosition();
    }
    ShowModeless(1);
}

void CGPSDlgRefKnown::OnAntenna()
{
    // OnOK reads the antenna heights from the same configuration when it runs, so a change made
    // here reaches the raw data records.
    if (G2* g2 = gnssui::Manager())
        g2->GetConfig()->EditAntenna();
}

void CGPSDlgRefKnown::OnOK()
{
    // The entry still being typed (Enter in the field) is read as leaving
    // the field reads it; one refused and still there stops here.
    if (!kv::entry::ReadPendingEntries(this, kFields, [this](int id) {
            FieldChanged(id);
            return !kv::entry::HoldsRefusedEntry(GetDlgItem(id));
        }))
        return;
    G2* g2 = gnssui::Manager();
    if (!g2)
        return;
    CGPSPosition* conversion = g2->GetGPSPosition();
    G2Data fix;
    // The comparison needs a current fix; when GetData answers anything but 1 the entered position
    // is taken without it.
    if (g2->GetData(fix) == 1) {
        const G2DataPosGeod& p = fix.position.position;
        double a[3] = {}, b[3] = {};
        // The check must not vanish with the conversion library: the closed
        // form stands in for it.
        if (conversion->GeodeticToCartesian(m_latitude, m_longitude, m_height, &a[0], &a[1], &a[2]) != 1 ||
            conversion->GeodeticToCartesian(p.latitude, p.longitude, p.height, &b[0], &b[1], &b[2]) != 1) {
            gnssui::Wgs84ToCartesian(m_latitude, m_longitude, m_height, a);
            gnssui::Wgs84ToCartesian(p.latitude, p.longitude, p.height, b);
        }
        {
            // Straight-line distance in metres, so a height error counts as much as a horizontal
            // one. Differences of 600, 600 and 300 give exactly 900, which is still accepted.
            const double d =
                std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
            // A micrometre for the rounding of the two conversions, so that a
            // position exactly at the limit is taken.
            if (d > kMaxDistanceFromFix + 1e-6) {
                CString text;
                // The notice gives the distance in kilometres: 1500 m appears as 1.5.
                text.Format(gnssui::CLoadText(26977), d * 0.001);
                CPrompt prompt(GetAppTitle(), 4);
                prompt.ShowNotice(text);
                return;
            }
        }
    }
    // The profile is changed once the distance check has passed, and before the question about
    // storing a point, so declining to store does not undo it.
    structProfileG2& profile = g2->GetConfig()->GetActiveProfile();
    profile.Reference.Latitude = m_latitude;
    profile.Reference.Longitude = m_longitude;
    profile.Reference.Height = m_height;

    Pnt record;
    record.InitPnt();
    record.easting = ToJob(m_easting);
    record.northing = ToJob(m_northing);
    record.elevation = ToJob(m_elevation);
    // A base point that was not stored is written as point "0" without its
    // grid record, so the raw data never carry a nameless stored point.
    const CGPSConfig& config = *g2->GetConfig();
    // Height 0 of the configuration is the measured value and height 1 goes into l1, but
    // WriteGnssBase takes l1 first. Swapping these two doubles would compile without complaint.
    const double measured = ToJob(config.GetAntennaHeight(0));
    const double l1 = ToJob(config.GetAntennaHeight(1));
    CKestrovaApp* app = App();
    CTDSRaw* raw = app ? app->GetRawFile() : nullptr;
    bool named = false;
    bool baseLogged = false;
    if (m_chosen) {
        record.SetIdTxt(m_chosen->getName());
        named = true;
    } else {
        CPrompt ask(GetAppTitle(), 4);
        if (ask.AskYesNo(gnssui::CLoadText(26978), 1) == 1) {
            // The base's records are the stored point's, written as it is
            // stored.
            const CSvPnts::LogAs log([&](const Pnt& stored) {
                if (raw)
                    raw->WriteGnssBase(&stored, l1, measured, m_latitude, m_longitude, ToJob(m_height));
                baseLogged = true;
            });
            CDlgEditPnts store;
            if (store.EditPoint(&record, 1, nullptr, nullptr, gnssui::CLoadText(26979)) == 1) {
                named = true;
                // The point is looked up by the name the record carries after editing, and then
                // given the position entered here.
                auto* points = app ? dynamic_cast<CSvPnts*>(app->GetPointsBase()) : nullptr;
                if (CgPointKV* stored = points ? points->FindPoint(record.GetIdTxt()) : nullptr)
                    stored->SetGeodetic(m_latitude, m_longitude, m_height, 0.0, 0.0, 0.0);
            }
        }
    }
    // Covers a chosen job point, a declined question and a point that was not stored. The name is
    // passed on in the first case; otherwise the record is null.
    if (raw && !baseLogged)
        raw->WriteGnssBase(named ? &record : nullptr, l1, measured, m_latitude, m_longitude, ToJob(m_height));
    Invalidate();
    // The driver is told about the reference position after the profile holds it, and before the
    // profile editor opens.
    if (G2Base* driver = g2->GetDriver())
        driver->SetReferencePositionFlag(1);
    g2->GetConfig()->EditProfile();
    CXGDialog::OnOK();
}
