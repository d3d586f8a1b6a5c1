/*
 * Runs two wizard dialogs that fill the direction list of a shared CScanParameters record, one by
 * measuring with the instrument, the other from four typed angles for a partial dome. The record
 * goes in through SetParameters before a dialog is shown, as OnInitDialog already reads it. In the
 * measuring dialog the handlers change the record and then call UpdateDisplay, which works out
 * afresh whether Next is enabled. In the typed one SaveToParameters and LoadFromParameters move
 * values between fields and record. Next sits on the Cancel button, so IDCANCEL means go on.
 */
#include "app/setup/ScanExtentsDlg.h"

#include <cmath>

#include "app/core/EntryRefusal.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/Prompt.h"
#include "app/setup/Rotator.h"
#include "app/setup/ScanDriver.h"
#include "app/setup/ScanParameters.h"
#include "app/totalstation/T2.h"
#include "framework/DDX.h"
#include "framework/controls.h"
#include "ui/CBtn.h"
#include "ui/CLoadStr.h"

namespace {

constexpr int IDC_HINT = 821;
constexpr int IDC_COUNT = 825;
constexpr int IDC_MEASURE = 1151;
constexpr int IDC_CLEAR = 3367;
constexpr int IDC_LASER = 2935;
constexpr int IDC_FULL_CIRCLE = 1401;
constexpr UINT kKeypadMode = 256;
constexpr double kRadiansToDegrees = 57.295779513082195;

T2* Driver()
{
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    return app ? app->GetT2() : nullptr;
}

CSurveyUtility* Util()
{
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    return app ? app->GetSurveyUtility() : nullptr;
}

void Show(CWnd* dlg, int id, bool show)
{
    if (CWnd* w = dlg->GetDlgItem(id))
        w->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

}  // namespace

// --- Extents --------------------------------------------------------------

IMPLEMENT_DYNAMIC(CScanExtentsDlg, CXGDialog)

CScanExtentsDlg::CScanExtentsDlg(CWnd* pParent) : CXGDialog(3336, pParent) {}

// Defined here, where CBtnRotator is complete: the header only forward-declares it, and the
// unique_ptr array needs the full type to delete the buttons.
CScanExtentsDlg::~CScanExtentsDlg() = default;

void CScanExtentsDlg::SetParameters(CScanParameters* record)
{
    if (record)
        record->ClearPoints();
    m_pRecord = record;
}

BOOL CScanExtentsDlg::OnInitDialog()
{
    SetTitle(CString(CLoadStr(15726)));
    SetOkButton(L"Back", 516);
    SetCancelButton(L"Next", 2653);
    SetHelpFile(L"scan_extents.htm");
    CXGDialog::OnInitDialog();
    const struct {
        int id;
        UINT caption;
    } buttons[] = {{IDC_MEASURE, 15728}, {IDC_CLEAR, 15774}, {IDC_LASER, 15775}};
    for (const auto& b : buttons)
        if (CWnd* w = GetDlgItem(b.id))
            w->SetWindowText(CLoadStr(b.caption));
    // The turning buttons are made and set up but stay hidden, with the
    // two controls that would go with them.
    const struct {
        int id;
        int direction;
        int image;
        const wchar_t* caption;
    } rotate[] = {{1157, CRotator::kUp, 3323, L"Rotate Up"},
                  {1153, CRotator::kDown, 3322, L"Rotate Down"},
                  {1158, CRotator::kLeft, 3321, L"Rotate Left"},
                  {1159, CRotator::kRight, 3320, L"Rotate Right"}};
    T2* driver = KVGetApp() ? KVGetApp()->GetT2() : nullptr;
    for (size_t i = 0; i < std::size(rotate); ++i) {
        const auto& r = rotate[i];
        m_rotateButtons[i] = std::make_unique<CBtnRotator>(driver ? driver->GetRotator() : nullptr, r.direction);
        if (GetDlgItem(r.id) && m_rotateButtons[i]->SubclassDlgItem(r.id, this)) {
            m_rotateButtons[i]->Initialize(this, r.id, r.image, CString(r.caption), 0, 32, 1);
            m_rotateButtons[i]->SetWindowText(r.caption);
        }
        Show(this, r.id, false);
    }
    for (int id : {1163, 3277})
        Show(this, id, false);
    // A full dome needs no corners, so the count and the buttons for measuring, clearing and the
    // laser go away; UpdateDisplay leaves Next enabled for it.
    if (m_pRecord && m_pRecord->GetAreaType() == CScanParameters::kFullDome)
        for (int id : {IDC_COUNT, IDC_MEASURE, IDC_CLEAR, IDC_LASER})
            Show(this, id, false);
    UpdateDisplay();
    return TRUE;
}

void CScanExtentsDlg::UpdateDisplay()
{
    if (!m_pRecord || !GetSafeHwnd())
        return;
    const int type = m_pRecord->GetAreaType();
    const int count = m_pRecord->GetPointCount();
    UINT hint = 0;
    if (type == CScanParameters::kRectangle)
        hint = 15729;
    else if (type == CScanParameters::kPolygon)
        hint = 15730;
    else if (type == CScanParameters::kFullDome)
        hint = 15965;
    SetDlgItemText(IDC_HINT, hint ? CString(CLoadStr(hint)) : CString());
    CString text;
    // The loaded text serves as the format string, so resource 15731 has to take one int, the
    // count.
    text.Format(CString(CLoadStr(15731)), count);
    SetDlgItemText(IDC_COUNT, text);
    // A rectangle needs two directions and a polygon three: with 2, a rectangle enables Next while
    // a polygon keeps it disabled. Other area types pass with any count. A rectangle with 3 or
    // more also passes here and is turned back in OnCancel.
    bool next = true;
    if (type == CScanParameters::kRectangle)
        next = count >= 2;
    else if (type == CScanParameters::kPolygon)
        next = count >= 3;
    if (CWnd* button = GetCancelButton())
        button->EnableWindow(next ? TRUE : FALSE);
}

BOOL CScanExtentsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_MEASURE:
            OnMeasurePoint();
            return TRUE;
        case IDC_CLEAR:
            OnClearPoints();
            return TRUE;
        case IDC_LASER:
            OnLaserPointer();
            return TRUE;
        default:
            break;
        }
    }
    return CXGDialog::OnCommand(wParam, lParam);
}

// A rectangle is full with two directions, so measuring a third first offers to turn the area into
// a polygon. Declining measures nothing. After a yes the area is a polygon with 2 of its 3 needed
// directions, and Next stays disabled until the third arrives.
void CScanExtentsDlg::OnMeasurePoint()
{
    if (!UpdateData(TRUE) || !m_pRecord)
        return;
    if (m_pRecord->GetAreaType() == CScanParameters::kRectangle && m_pRecord->GetPointCount() == 2) {
        CPrompt prompt(CString(CLoadStr(15769)), 4);
        if (prompt.AskYesNo(CString(CLoadStr(15768)), 1) != 1)
            return;
        m_pRecord->SetAreaType(CScanParameters::kPolygon);
    }
    if (T2* t2 = Driver()) {
        CScanDriver* driver = t2->GetScanDriver();
        // MeasurePoint takes no arguments, so the driver must be given this record first.
        driver->SetParameters(m_pRecord);
        driver->MeasurePoint();
    }
    UpdateDisplay();
}

void CScanExtentsDlg::OnClearPoints()
{
    if (!UpdateData(TRUE) || !m_pRecord)
        return;
    m_pRecord->ClearPoints();
    UpdateDisplay();
}

void CScanExtentsDlg::OnLaserPointer()
{
    if (!UpdateData(TRUE))
        return;
    // The laser pointer shows the surveyor where the instrument points.
    if (T2* t2 = Driver(); t2 && t2->IsConnected()) {
        t2->SendAndWait("%R1Q,1004,1004:1\r\n");
    }
    UpdateDisplay();
}

// Next: checks the counts again before leaving. For a rectangle, 0 or 1 direction brings a
// message, 2 closes the dialog, and 3 or more empties the list, as nothing tells which two are the
// corners. A polygon with 2 is refused but keeps them, so measuring can go on.
void CScanExtentsDlg::OnCancel()
{
    if (!UpdateData(TRUE) || !m_pRecord)
        return;
    const int type = m_pRecord->GetAreaType();
    const int count = m_pRecord->GetPointCount();
    CPrompt prompt(CString(CLoadStr(15732)), 4);
    if (type == CScanParameters::kRectangle && count >= 3) {
        prompt.ShowMessage(CString(CLoadStr(15733)));
        m_pRecord->ClearPoints();
        UpdateDisplay();
        return;
    }
    if (type == CScanParameters::kRectangle && count <= 1) {
        prompt.ShowMessage(CString(CLoadStr(15734)));
        return;
    }
    if (type == CScanParameters::kPolygon && count < 3) {
        prompt.ShowMessage(CString(CLoadStr(15735)));
        return;
    }
    EndDialog(IDCANCEL);
}

// --- Manual (partial dome) ------------------------------------------------

const int CScanManualDlg::kIds[CScanManualDlg::kFields] = {744, 747, 772, 746};

IMPLEMENT_DYNAMIC(CScanManualDlg, CXGDialog)

CScanManualDlg::CScanManualDlg(CWnd* pParent) : CXGDialog(3433, pParent) {}

CScanManualDlg::~CScanManualDlg() = default;

// Two existing directions are kept, unlike in CScanExtentsDlg, but while m_fullCircle is 1, its
// initial value, their horizontal angles are replaced: 10/80 and 50/100 become 0/80 and
// 359.9996/100.
void CScanManualDlg::SetParameters(CScanParameters* record)
{
    if (record && record->GetPointCount() != 2) {
        record->ClearPoints();
        record->AddPoint(0.0, 90.0);
        record->AddPoint(359.9996, 130.0);
    }
    m_pRecord = record;
    ApplyFullCircle();
}

void CScanManualDlg::ApplyFullCircle()
{
    if (!m_pRecord || m_fullCircle != 1 || m_pRecord->GetPointCount() < 2)
        return;
    double hz = 0.0;
    double zen1 = 0.0;
    double zen2 = 0.0;
    // GetPointRadians gives radians and SetPoint takes degrees, so a zenith of 130 degrees comes
    // out as 2.2689 and is scaled back to 130.
    m_pRecord->GetPointRadians(0, &hz, &zen1);
    m_pRecord->GetPointRadians(1, &hz, &zen2);
    m_pRecord->SetPoint(0, 0.0, zen1 * kRadiansToDegrees);
    // 360 would be the same direction as 0, so the circle ends just short of it.
    m_pRecord->SetPoint(1, 359.9996, zen2 * kRadiansToDegrees);
}

BOOL CScanManualDlg::OnInitDialog()
{
    SetTitle(CString(CLoadStr(15726)));
    SetOkButton(L"Back", 516);
    SetCancelButton(L"Next", 2653);
    SetHelpFile(L"scan_extents_partial_dome.htm");
    CXGDialog::OnInitDialog();
    SetDlgItemText(3276, L"Partial Dome (Donut): A scan will be made within the constraints specified below:");
    // kIds, m_edits and m_texts share one index: 744 and 747 are the horizontal angles, 772 and
    // 746 the zeniths.
    for (int i = 0; i < kFields; ++i) {
        m_edits[static_cast<size_t>(i)].SubclassDlgItem(kIds[i], this);
        m_edits[static_cast<size_t>(i)].SetMode(kKeypadMode);
    }
    LoadFromParameters();
    return TRUE;
}

void CScanManualDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_FULL_CIRCLE, m_fullCircle);
    for (int i = 0; i < kFields; ++i)
        kv::entry::DDX_Entry(pDX, kIds[i], m_texts[static_cast<size_t>(i)]);
}

void CScanManualDlg::LoadFromParameters()
{
    if (!m_pRecord || !GetSafeHwnd())
        return;
    if (m_pRecord->GetPointCount() == 2) {
        CSurveyUtility* util = Util();
        auto angle = [util](double radians) {
            CString out;
            if (util)
                util->FormatAngle(out, radians * kRadiansToDegrees, 0, 0, 0, -1);
            else
                out.Format(L"%.4f", radians * kRadiansToDegrees);
            return out;
        };
        double hz1 = 0.0, zen1 = 0.0, hz2 = 0.0, zen2 = 0.0;
        m_pRecord->GetPointRadians(0, &hz1, &zen1);
        m_pRecord->GetPointRadians(1, &hz2, &zen2);
        // The order must follow the enum: both horizontal angles, then both zeniths. The default
        // zenith of 90 degrees arrives as 1.5708 radians and reads 90.0000 when there is no
        // utility.
        m_texts = {angle(hz1), angle(hz2), angle(zen1), angle(zen2)};
    }
    // While the full circle is ticked, the horizontal fields are disabled, since ApplyFullCircle
    // sets those angles.
    const BOOL free = m_fullCircle == 0 ? TRUE : FALSE;
    for (int id : {821, 744, 823, 747})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(free);
    UpdateData(FALSE);
}

// Evaluates the four fields into v before touching the record, so a refusal in the last field
// leaves the stored directions as they were. UpdateData also brings in the full circle tick. The
// horizontal fields are evaluated even while disabled.
int CScanManualDlg::SaveToParameters()
{
    if (!m_pRecord || !UpdateData(TRUE))
        return 0;
    CSurveyUtility* util = Util();
    double v[kFields] = {};
    for (int i = 0; i < kFields; ++i) {
        CString error;
        const CString& text = m_texts[static_cast<size_t>(i)];
        if (util)
            v[i] = util->EvalDirectionInput(text, 0, 0, 0, &error, 0, 1, 1);
        else
            kv::entry::ReadNumberText(text, &v[i], {}, &error);
        // A field that does not evaluate keeps the direction it had rather
        // than turning into 0 degrees, and is refused where it was typed.
        if (!error.IsEmpty() || text.IsEmpty() || !std::isfinite(v[i])) {
            if (error.IsEmpty())
                error = kv::entry::NumberRefusalText(text, kv::number::Refusal::Empty);
            kv::entry::Refuse(GetDlgItem(kIds[i]), CString(CLoadStr(15715)), error);
            return 0;
        }
    }
    if (m_pRecord->GetPointCount() != 2) {
        m_pRecord->ClearPoints();
        m_pRecord->AddPoint(v[kHz1], v[kZen1]);
        m_pRecord->AddPoint(v[kHz2], v[kZen2]);
    } else {
        m_pRecord->SetPoint(0, v[kHz1], v[kZen1]);
        m_pRecord->SetPoint(1, v[kHz2], v[kZen2]);
    }
    return 1;
}

BOOL CScanManualDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_FULL_CIRCLE && HIWORD(wParam) == BN_CLICKED) {
        OnFullCircle();
        return TRUE;
    }
    return CXGDialog::OnCommand(wParam, lParam);
}

// Saving comes first: it picks up the new tick and the typed zeniths, which the reload would
// overwrite. With the circle ticked, 20/80 and 70/110 become 0/80 and 359.9996/110. Unticking
// frees the horizontal fields but does not bring 20 and 70 back, as ApplyFullCircle then does
// nothing.
void CScanManualDlg::OnFullCircle()
{
    if (!SaveToParameters())
        return;
    ApplyFullCircle();
    LoadFromParameters();
}

void CScanManualDlg::OnOK()
{
    // A refused direction ends nothing: the scan would take the one before.
    if (SaveToParameters())
        EndDialog(IDOK);
}

void CScanManualDlg::OnCancel()
{
    if (SaveToParameters())
        EndDialog(IDCANCEL);
}
