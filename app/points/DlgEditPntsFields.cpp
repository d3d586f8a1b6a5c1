// The store point dialog while it is open: description completion from the
// automap codes, the height field, and the note, attribute, advanced, code
// picker and details buttons.
#include <algorithm>

#include "app/cogo/PntEditAdvanced.h"
#include "app/core/EntryRefusal.h"
#include "app/core/JobFrame.h"
#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/NoteDlg.h"
#include "app/core/SurveyUtility.h"
#include "app/gnss/G2.h"
#include "app/gnss/G2Data.h"
#include "app/gnss/GPSConfig.h"
#include "app/mainframe/TextDlg.h"
#include "app/points/DlgEditPnts.h"
#include "app/points/EdFcfDoc.h"
#include "app/points/FeatureDB.h"
#include "app/project/AutomapCollectionKV.h"
#include "app/project/CgPointsKV.h"
#include "app/project/LXDocKV.h"
#include "app/rawdata/SvPnts.h"
#include "compute/FeatureControl.h"
#include "compute/Shot.h"
#include "compute/tscalc.h"
#include "model/CgPoint.h"
#include "ui/CHiDpi.h"
#include "ui/CKVBaseApp.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_DETAILS_TITLE = 29120;
// Labels of the details text, in the order they are shown.
constexpr UINT IDS_HZ = 29121, IDS_VA = 29122, IDS_SD = 29123, IDS_HD = 29124, IDS_VD = 29125;
constexpr UINT IDS_LATITUDE = 29126, IDS_LONGITUDE = 29127, IDS_ELLIPSOID = 29128;
constexpr UINT IDS_SD_NORTH = 29129, IDS_SD_EAST = 29130, IDS_SD_UP = 29131;
constexpr UINT IDS_SOLUTION = 29132, IDS_EPOCHS = 29133, IDS_SATELLITES = 29134;
constexpr UINT IDS_PDOP = 29135, IDS_HDOP = 29136, IDS_VDOP = 29137;

constexpr wchar_t kLineEnd[] = L"\r\n";

// Null when the running application object is of another class, since dynamic_cast then yields no
// pointer. The handlers below test for it before they use the result.
CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

CSurveyUtility* Utility()
{
    CKestrovaApp* app = App();
    return app ? app->GetSurveyUtility() : nullptr;
}

// Scales a vertical size given in unscaled pixels to the screen's density. Without the application
// object or its scaling helper the value comes back unchanged.
int sy(int v)
{
    CKVBaseApp* app = KVGetApp();
    return app && app->GetHiDpi() ? app->GetHiDpi()->ScaleY(v) : v;
}

// Formats a length for the details text. fromUnit tells the utility which unit the value is in: 0
// is the job's own, as for shot distances, and 1 is used for the metre values of a GNSS position.
// Without the utility the bare number is shown with three decimals and no conversion.
CString Distance(double value, int fromUnit = 0)
{
    CString text;
    CSurveyUtility::DistanceOptions o;
    o.fromUnit = fromUnit;
    if (CSurveyUtility* util = Utility())
        util->FormatDistance(text, value, o);
    else
        text.Format(L"%.3f", value);
    return text;
}

CString Angle(double degrees)
{
    CString text;
    if (CSurveyUtility* util = Utility())
        util->FormatAngle(text, degrees, 0, 0, 0, -1);
    else
        text.Format(L"%.4f", degrees);
    return text;
}

// The three display fields of the utility's current point, as report lines.
CString CoordinateLines(bool closeLast)
{
    // The lines come from the point last given to the utility by SetCoordValuesFromPnt, so that
    // call has to come first. Without a utility the loop does not run and the text stays empty.
    CString text;
    CSurveyUtility* util = Utility();
    for (int i = 0; i < 3 && util; ++i) {
        CString label, value;
        util->GetUnitName(label, i, 0, 1, -1);
        util->FormatCoordField(value, i, 0, 0, -1);
        text += label + L" " + value;
        if (i < 2 || closeLast)
            text += kLineEnd;
    }
    return text;
}

CString Line(UINT label, const CString& value) { return CString(CLoadStr(label)) + L" " + value + kLineEnd; }

}  // namespace

void CDlgEditPnts::FillCodeList()
{
    // Emptied first, so that a second fill does not double the codes.
    m_codeList.ResetContent();
    AutomapCollectionKV& automap = TheLXDoc().Automap();
    for (int i = 0; i < automap.GetCount(); ++i) {
        AutomapObjectKV* entry = automap.GetAt(i);
        // An entry without a feature or with an empty name is left out. List positions can
        // therefore differ from automap positions, and the handlers take a code by its text, not
        // by its index.
        if (entry && entry->getFeature() && !entry->getName().IsEmpty())
            m_codeList.AddString(entry->getName());
    }
}

void CDlgEditPnts::ShowCodeList(int show)
{
    if (!m_hWnd)
        return;
    if (show) {
        // Placed before its rectangle is read, because the overlap test below needs the size the
        // list will really have.
        PlaceCodeList();
        // The list stands clear of the coordinate fields (its place is the
        // template's), so they stay in sight and a tap on one reaches it.
        // What it does cover is hidden while it shows: a tap meant for a
        // button must not pick a code, nor one meant for a code a button.
        CRect list;
        m_codeList.GetWindowRect(&list);
        CWnd* candidates[] = {&m_heightLabel, &m_height,      &m_coord[0],     &m_coord[1], &m_coord[2],
                              &m_btnNote,     &m_btnAttributes, &m_btnAdvanced, &m_btnDetails, &m_btnArc,
                              &m_btnLine,     &m_btnSpline};
        for (CWnd* w : candidates) {
            // A control that is already hidden is passed over. One the dialog itself keeps hidden
            // is thus not brought up when the list goes, and a second call while the list is
            // showing does not enter a control twice.
            if (!w->m_hWnd || !w->IsWindowVisible())
                continue;
            CRect rect, both;
            // Both rectangles are in screen coordinates, so they can be compared without
            // conversion.
            w->GetWindowRect(&rect);
            if (both.IntersectRect(&rect, &list)) {
                w->ShowWindow(SW_HIDE);
                m_hiddenByCodeList.push_back(w);
            }
        }
        m_codeList.ShowWindow(SW_SHOW);
        m_codeList.BringWindowToTop();
        return;
    }
    for (CWnd* w : m_hiddenByCodeList)
        if (w->m_hWnd)
            w->ShowWindow(SW_SHOW);
    // Emptied once the controls are back, so that the next hiding does not show controls that were
    // hidden for another reason in the meantime.
    m_hiddenByCodeList.clear();
    m_codeList.ShowWindow(SW_HIDE);
    Invalidate();
}

void CDlgEditPnts::PlaceCodeList()
{
    if (!m_codeList.m_hWnd)
        return;
    CRect area;
    GetClientRect(&area);
    LayoutFrame(area);
    CRect list;
    m_codeList.GetWindowRect(&list);
    ScreenToClient(&list);
    const int bottom = static_cast<int>(area.bottom) - 2;
    // Keeps the list's left edge, top and width and stretches it down to 2 pixels above the bottom
    // of the area. With its top at 100 and the area ending at 242 it becomes 140 high. The lower
    // limit of 20 scaled pixels keeps the height from going to nothing or negative when there is
    // little room.
    m_codeList.MoveWindow(list.left, list.top, list.Width(), std::max(sy(20), bottom - static_cast<int>(list.top)));
}

void CDlgEditPnts::OnPaint()
{
    // Done ahead of the base class's painting, so that the list is not drawn at a place from
    // before the layout change.
    if (m_bLayoutDirty && m_codeList.m_hWnd)
        PlaceCodeList();
    CXGDialog::OnPaint();
}

void CDlgEditPnts::OnDescChange()
{
    if (!m_bInitialised || m_bWritingFields)
        return;
    CString text;
    m_desc.GetWindowText(text);
    int caret = 0, caretEnd = 0;
    m_desc.GetSel(caret, caretEnd);
    // SetWindowText on an edit control sends its change notification at once, which would enter
    // this handler again. The counter makes that inner call return at its first test.
    ++m_bWritingFields;
    if (m_bComplete) {
        text.MakeUpper();
        // FindString looks for the first code that begins with the text, whatever its case. An
        // empty text is kept from the search, so that clearing the field does not bring back a
        // code.
        const int found = text.IsEmpty() ? LB_ERR : m_codeList.FindString(-1, text);
        if (found != LB_ERR) {
            CString name;
            m_codeList.GetText(found, name);
            m_codeList.SetCurSel(found);
            m_codeList.SetTopIndex(found);
            ShowCodeList(1);
            text = name;
            m_desc.SetWindowText(text);
            // The completed part is selected, so the next key typed replaces it. With "tr" typed
            // and a code TREE, the field shows TREE with the caret start at 2 and "EE" selected;
            // typing "A" then gives "TRA", which is searched anew.
            m_desc.SetSel(caret, text.GetLength());
        } else {
            m_codeList.SetCurSel(-1);
            m_desc.SetWindowText(text);
            m_desc.SetSel(caret, caret);
        }
    } else {
        // After Backspace or Delete the text stays as the surveyor left it, because completing it
        // would put back what was just removed. This holds for one change only; completion is then
        // on again.
        m_codeList.SetCurSel(-1);
        m_bComplete = 1;
    }
    m_pnt.SetDesc(text);
    m_strDesc = text;
    --m_bWritingFields;
}

BOOL CDlgEditPnts::PreTranslateMessage(MSG* pMsg)
{
    // Keys for the description field are seen here before the edit control gets them, so
    // m_bComplete is already set when the change they cause reaches OnDescChange.
    if (pMsg->message == WM_KEYDOWN && m_desc.m_hWnd && pMsg->hwnd == m_desc.m_hWnd) {
        switch (pMsg->wParam) {
        case VK_BACK:
        case VK_DELETE:
            m_bComplete = 0;
            m_desc.SetModify(TRUE);
            break;
        case VK_UP:
        case VK_DOWN: {
            const int sel = m_codeList.GetCurSel();
            // With no code selected there is nothing to step from, and the key goes on to its
            // normal handling.
            if (sel == LB_ERR)
                break;
            const int last = m_codeList.GetCount() - 1;
            // Stops at both ends without wrapping: with five codes, Down on index 4 stays at 4. A
            // selection exists here, so last is at least 0 and the range is valid.
            const int next = std::clamp(sel + (pMsg->wParam == VK_UP ? -1 : 1), 0, last);
            m_codeList.SetCurSel(next);
            CString name;
            m_codeList.GetText(next, name);
            // The point is set here directly, since the guard around SetWindowText keeps
            // OnDescChange from doing it.
            m_pnt.SetDesc(name);
            m_strDesc = name;
            ++m_bWritingFields;
            m_desc.SetWindowText(name);
            m_desc.SetSel(name.GetLength(), name.GetLength());
            --m_bWritingFields;
            // The key is used up, otherwise the edit control would also move its caret.
            return TRUE;
        }
        case VK_RETURN:
        case VK_TAB:
            // Only hides the list; the key itself still goes on to the base class.
            ShowCodeList(0);
            break;
        default:
            m_bComplete = 1;
            break;
        }
    }
    return CXGDialog::PreTranslateMessage(pMsg);
}

void CDlgEditPnts::OnDescKillFocus()
{
    if (!m_bInitialised)
        return;
    CString text;
    m_desc.GetWindowText(text);
    m_pnt.SetDesc(text);
    m_strDesc = text;
    if (m_nTimer)
        KillTimer(m_nTimer);
    // The list is not hidden at once, because the focus may have gone to the list itself through a
    // tap on a code. Hiding it then would take it away before the tap could select anything.
    // OnCodeListSetFocus calls the hiding off within the delay.
    m_nTimer = SetTimer(kHideTimer, kHideDelay);
    m_bHidePending = 1;
}

// The timer keeps running, but OnTimer finds nothing pending and leaves the list in place.
void CDlgEditPnts::OnCodeListSetFocus() { m_bHidePending = 0; }

void CDlgEditPnts::OnCodeListKillFocus()
{
    if (m_bInitialised)
        ShowCodeList(0);
}

void CDlgEditPnts::OnCodeListSelChange()
{
    if (!m_bInitialised)
        return;
    const int sel = m_codeList.GetCurSel();
    if (sel == LB_ERR)
        return;
    CString name;
    m_codeList.GetText(sel, name);
    m_pnt.SetDesc(name);
    m_strDesc = name;
    ++m_bWritingFields;
    m_desc.SetWindowText(name);
    --m_bWritingFields;
    // Hidden last, after the chosen code has been read and written to the field.
    ShowCodeList(0);
}

void CDlgEditPnts::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kHideTimer) {
        if (m_bHidePending)
            ShowCodeList(0);
        m_bHidePending = 0;
        // Windows timers repeat until they are killed, and this one is wanted once.
        KillTimer(kHideTimer);
        m_nTimer = 0;
    }
    CXGDialog::OnTimer(nIDEvent);
}

double CDlgEditPnts::CurrentHeight() const
{
    // A shot takes precedence over an occupation, as it does in SetHeight. An undefined target
    // height counts as 0.
    if (m_pShot)
        return defined(m_pShot->targetHt) ? m_pShot->targetHt : 0.0;
    CGPSConfig* config = m_pStats ? CGPSConfig::GetManagerConfig() : nullptr;
    return config ? config->GetActiveProfile().Antenna.Height : 0.0;
}

void CDlgEditPnts::SetHeight(double value)
{
    CSurveyUtility* util = Utility();
    if (m_pShot) {
        // Only the elevation depends on the target height: the reduction
        // from the station moves it by the change of height, curvature and
        // refraction aside.
        const double before = defined(m_pShot->targetHt) ? m_pShot->targetHt : 0.0;
        // The point moves by the difference from the height held so far, so repeated calls do not
        // add up. From 2.000 to 1.800 the elevation rises by 0.200, and setting 2.000 again takes
        // it back. An undefined elevation stays undefined.
        m_pShot->targetHt = value;
        if (defined(m_pnt.elevation))
            m_pnt.elevation += before - value;
        return;
    }
    CGPSConfig* config = m_pStats ? CGPSConfig::GetManagerConfig() : nullptr;
    if (!config)
        return;
    // The measured height is the profile's own; the reduced ones follow
    // from the antenna's geometry.
    auto reduced = [&]() {
        const int kind = m_pStats->antennaHeightKind;
        return kind == CGPSConfig::HeightMeasured ? config->GetActiveProfile().Antenna.Height
                                                  : config->GetAntennaHeight(kind);
    };
    // Taken before the profile changes; the second call below has to come after. Comparing reduced
    // heights matters because a change in the measured height need not change the reduced one by
    // the same amount.
    const double before = reduced();
    config->GetActiveProfile().Antenna.Height = value;
    config->StoreActiveProfile();
    const double shift = before - reduced();
    m_pStats->position.height += shift;
    // The occupation's height is in metres and the point's elevation in the job's unit, so the
    // same shift is applied in two units. A measured height raised by 0.200 m lowers a point in a
    // metre job by 0.200, and one in a foot job by about 0.656.
    const double shiftJob = util ? util->ConvertLength(shift, 1, util->GetLengthUnit(0)) : shift;
    m_pStats->firstCartesian[2] += shiftJob;
    if (defined(m_pnt.elevation))
        m_pnt.elevation += shiftJob;
}

bool CDlgEditPnts::ApplyHeight(bool tell)
{
    CSurveyUtility* util = Utility();
    // With no observation behind the point there is no height to apply, which counts as success
    // and does not hold up the caller.
    if (!util || (!m_pShot && !m_pStats))
        return true;
    CString text;
    m_height.GetWindowText(text);
    // A height that does not read leaves the one in force: "2,5" after "2"
    // is no 0, and a GNSS profile's antenna height is never replaced by it.
    CString error;
    double value = 0.0;
    // Trimmed on a copy, so that the refusal text gets the entry as it was typed. An empty field
    // is refused and not read as 0.
    if (CString(text).Trim().IsEmpty())
        error = kv::entry::NumberRefusalText(text, kv::number::Refusal::Empty);
    else
        // Typed in the job's unit, as the field shows it; the antenna height
        // is held in metres.
        value = util->EvalDistanceInput(text, 0, m_pShot ? 0 : UNIT_METRE, 0, &error, 0, 1);
    if (error.IsEmpty()) {
        SetHeight(value);
        // Left with it (or stored): it is the height in force.
        if (tell)
            m_heightInForce = value;
        return true;
    }
    if (tell) {
        // While typing, a start of the text that read ("12" of "12abc")
        // moved the point: the height in force comes back.
        SetHeight(m_heightInForce);
        CString title = m_strHeightLabel;
        // Strips the colon and blanks that end the field's label, so "Height: " serves as the
        // title "Height".
        title.TrimRight(L": ");
        kv::entry::Refuse(&m_height, title, error);
    }
    return false;
}

void CDlgEditPnts::OnHeightChange()
{
    if (!m_bInitialised || m_bWritingFields)
        return;
    // While typing, a text that does not read yet changes nothing.
    if (ApplyHeight(false))
        FillFields(0);
}

void CDlgEditPnts::OnHeightKillFocus()
{
    if (!m_bInitialised)
        return;
    // A refused height stays as typed for the surveyor to correct; the
    // coordinates show the height in force.
    FillFields(ApplyHeight(true) ? 1 : 0);
}

void CDlgEditPnts::OnPickCode()
{
    CKestrovaApp* app = App();
    if (!m_bInitialised || !app)
        return;
    CString code = m_pnt.GetDesc();
    if (app->PickAutomapCode(code) == 1) {
        m_pnt.SetDesc(code);
        CEdFcfDoc* codes = app->GetDocument() ? app->GetFeatureCodeDoc() : nullptr;
        // A zone number below 0 becomes 0, since -1 cast to unsigned would be a huge number. When
        // the code is not found the zone number stays as it was.
        if (FeatureControl* entry = codes ? codes->FindCode(code) : nullptr)
            m_nZoneNumber = static_cast<unsigned>(std::max(0, entry->flag3));
    }
    FillFields(1);
}

void CDlgEditPnts::OnNote()
{
    if (!m_bInitialised)
        return;
    CNoteDlg note(this);
    if (CKestrovaApp* app = App())
        note.SetFolder(app->GetProjectPath());
    note.SetPoint(&m_pnt);
    note.m_bKeepNote = s_keepNote;
    if (note.DoModal() == IDOK) {
        s_keepNote = note.m_bKeepNote ? 1 : 0;
        // The remembered note is replaced only while the setting is on; turning it off leaves the
        // earlier text as it is. Cancelling the note dialog changes neither of them, nor the
        // point's note.
        if (s_keepNote)
            s_rememberedNote = note.m_strNote;
        m_pnt.SetNote(note.m_strNote);
    }
    FillFields(1);
}

void CDlgEditPnts::OnAttributes()
{
    CKestrovaApp* app = App();
    if (!m_bInitialised || !app || !app->IsFeatureTablesLoaded() || !app->GetDocument())
        return;
    CFeatureDB* db = app->GetFeatureDB();
    if (!db)
        return;
    CSvPnts* store = app->GetDocument()->GetPointStore();
    // Looked up at each press, because the identifier may have been edited since the dialog
    // opened. A stored point is edited under its identifier alone; for one not in the store the
    // description is passed along too.
    m_pStoredPoint = store ? store->FindPoint(m_pnt.GetIdTxt()) : nullptr;
    if (m_pStoredPoint)
        db->EditPointAttributes(1, m_pnt.GetIdTxt(), CString());
    else
        db->EditPointAttributes(0, m_pnt.GetIdTxt(), m_pnt.GetDesc());
}

void CDlgEditPnts::OnAdvanced()
{
    if (!m_bInitialised)
        return;
    CPntEditAdvanced advanced(nullptr);
    advanced.SetTimeStamp(m_pStoredPoint ? m_pStoredPoint->getTimeStamp() : CString());
    // The dialog works on copies, which are taken back only after OK, so cancelling leaves the
    // point's settings untouched.
    advanced.m_nRole = m_nRole;
    advanced.m_nDtmAttribute = m_nDtmAttribute;
    advanced.m_nSurvPntType = m_nSurvPntType;
    advanced.m_nPointGeometry = m_nPointGeometry;
    advanced.m_nZoneNumber = static_cast<int>(m_nZoneNumber);
    if (advanced.DoModal() != IDOK)
        return;
    m_nRole = advanced.m_nRole;
    m_nDtmAttribute = advanced.m_nDtmAttribute;
    m_nSurvPntType = advanced.m_nSurvPntType;
    m_nPointGeometry = advanced.m_nPointGeometry;
    m_nZoneNumber = static_cast<unsigned>(std::max(0, advanced.m_nZoneNumber));
    ApplyFieldStates();
    // Set after ApplyFieldStates, so these two conditions decide the final state of the two
    // buttons.
    m_btnDetails.EnableWindow(m_pShot || m_pStats ? TRUE : FALSE);
    m_btnAttributes.EnableWindow(App() && App()->IsFeatureTablesLoaded() ? TRUE : FALSE);
}

void CDlgEditPnts::OnDetails()
{
    if (!m_bInitialised || (!m_pShot && !m_pStats))
        return;
    CSurveyUtility* util = Utility();
    // Has to come before the texts are built: CoordinateLines reads the utility's current point,
    // not m_pnt.
    if (util)
        util->SetCoordValuesFromPnt(m_pnt);
    const CString title = CLoadStr(IDS_DETAILS_TITLE);
    if (m_pShot) {
        // Reduced as the point was.
        const JobFrame frame = JobFrame::Current();
        CString text = Line(IDS_HZ, Angle(m_pShot->hz)) + Line(IDS_VA, Angle(m_pShot->zenith)) +
                       Line(IDS_SD, Distance(m_pShot->slopeDist)) +
                       Line(IDS_HD, Distance(frame.GroundHorizontal(*m_pShot))) +
                       Line(IDS_VD, Distance(frame.HeightDifference(*m_pShot))) + kLineEnd + CoordinateLines(false);
        CTextDlg viewer(this);
        viewer.ShowText(title, text, 0);
    }
    if (m_pStats) {
        auto number = [](const wchar_t* format, double v) {
            CString t;
            t.Format(format, v);
            return t;
        };
        CString solution;
        CKestrovaApp* app = App();
        if (G2* g2 = app ? app->GetG2() : nullptr)
            solution = g2->GetSolutionTypeText(static_cast<UINT>(m_pStats->solutionType), 0);
        CString epochs, satellites;
        epochs.Format(L"%d", m_pStats->observations);
        satellites.Format(L"%d", m_pStats->satellites);
        // Position height and deviations are given in metres, hence the unit 1. The last line is
        // put together without Line, so that the text does not end in an empty line.
        CString text = Line(IDS_LATITUDE, number(L"%.9f", m_pStats->position.latitude)) +
                       Line(IDS_LONGITUDE, number(L"%.9f", m_pStats->position.longitude)) +
                       Line(IDS_ELLIPSOID, Distance(m_pStats->position.height, 1)) + kLineEnd +
                       CoordinateLines(true) + kLineEnd +
                       Line(IDS_SD_NORTH, Distance(m_pStats->position.sdNorth, 1)) +
                       Line(IDS_SD_EAST, Distance(m_pStats->position.sdEast, 1)) +
                       Line(IDS_SD_UP, Distance(m_pStats->position.sdHeight, 1)) + kLineEnd +
                       Line(IDS_SOLUTION, solution) + Line(IDS_EPOCHS, epochs) + Line(IDS_SATELLITES, satellites) +
                       Line(IDS_PDOP, number(L"%.2f", m_pStats->pdop)) +
                       Line(IDS_HDOP, number(L"%.2f", m_pStats->hdop)) + CString(CLoadStr(IDS_VDOP)) + L" " +
                       number(L"%.2f", m_pStats->vdop);
        CTextDlg viewer(this);
        viewer.ShowText(title, text, 0);
    }
}
