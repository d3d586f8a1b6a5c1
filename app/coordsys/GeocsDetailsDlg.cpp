/*
 * Shows one coordinate system as a tree of ellipsoid, datum and projection values and, where
 * editing is allowed, stores it in the dictionaries on OK. Load hands over the source before the
 * dialog opens; the fields are then built from it and the tree rows from the fields. The fields
 * hold the values and the rows only text, so an edited row goes back through SetFromText. Choosing
 * another projection or datum technique posts a message that rebuilds that section's fields and
 * the whole tree. OK gathers the fields into a fresh CGeoCoordSys, checks it and saves it.
 */
#include "app/coordsys/GeocsDetailsDlg.h"

#include <cmath>
#include <cwchar>

#include "app/coordsys/GeoCoordSys.h"
#include "app/core/EntryRefusal.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/Prompt.h"
#include "framework/CWinApp.h"
#include "framework/DDX.h"
#include "ui/CHiDpi.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_NEW = 15456, IDS_USER = 15457, IDS_PREDEFINED = 15458, IDS_INVALID = 15459;
constexpr UINT IDS_STORE_FAILED_TEXT = 15460, IDS_STORE_FAILED = 15461;
constexpr UINT IDS_ELLIPSOID = 15462, IDS_DATUM = 15463, IDS_PROJECTION = 15464;
constexpr UINT IDS_PROJECTION_CHOICE = 15465, IDS_DATUM_CHOICE = 15466, IDS_NOTHING_CHOSEN = 15467;
// A value outside what any survey has (the name, the range, the text).
constexpr UINT kOutsideRange = 38190;
constexpr UINT IDS_NO_PROJECTION = 15468, IDS_PROJECTION_MISSING = 15469, IDS_NO_DATUM = 15470;
constexpr UINT IDS_DATUM_MISSING = 15471, IDS_ELLIPSOID_MISSING = 15472, IDS_NO_FLATTENING = 15473;
constexpr UINT IDS_COPY = 15551, IDS_STORED_AGAIN = 15488;
// Posted by OnTreeNotify to this same dialog, so that the tree is rebuilt after the notification
// has returned.
constexpr UINT WM_PROJECTION_CHANGED = WM_USER + 2002;
constexpr UINT WM_DATUM_CHANGED = WM_USER + 2003;
constexpr UINT kKeypadMode = 256;

// Null when the running application is of another class or there is none, so the callers test it.
CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

CSurveyUtility* Utility()
{
    CKestrovaApp* app = App();
    return app ? app->GetSurveyUtility() : nullptr;
}

}  // namespace

// --- One value ---

void CGeocsField::Init(int id, const CString& label, int kind)
{
    m_id = id;
    m_label = label;
    m_kind = kind;
}

void CGeocsField::SetValue(double value)
{
    // Being set is kept apart from the value, so a rotation of 0 counts as given while an emptied
    // field does not.
    m_value = value;
    m_set = 1;
}

void CGeocsField::SetLink(int role, CGeocsField* flattening)
{
    // Role 1 is the equatorial radius and role 2 the polar one; the pointer leads to the
    // flattening field that follows them. It is not owned and must not outlive that field.
    m_linkRole = role;
    m_linked = flattening;
}

CString CGeocsField::Format() const
{
    CString out;
    // Kind 6 holds the flattening but shows its inverse: 0.004 is shown as 250.000000. A value
    // under 0.001 in size, zero included, gets a text instead, which also keeps the division away
    // from zero.
    if (m_kind == 6) {
        if (!m_set || std::fabs(m_value) < 0.001)
            return CString(CLoadStr(IDS_NO_FLATTENING));
        out.Format(L"%.*f", 6, 1.0 / m_value);
        return out;
    }
    if (!m_set)
        return out;
    // Angles are held in radians and need the survey utility to be written out. Without it they
    // come out empty, while a length falls back to three decimals.
    CSurveyUtility* u = Utility();
    switch (m_kind) {
    case 0:
        if (u)
            u->FormatAngle(out, m_value, 0, UNIT_RADIAN, UNIT_DMS, u->GetAnglePrec(0));
        break;
    case 1:
        out.Format(L"%.*f", u ? u->GetLengthPrec(0) : 3, m_value);
        break;
    case 2:
        out.Format(L"%.*f", 6, m_value);
        break;
    case 3:
        if (u)
            u->FormatAngle(out, m_value, 0, UNIT_RADIAN, UNIT_LONGITUDE, -1);
        break;
    case 4:
        if (u)
            u->FormatAngle(out, m_value, 0, UNIT_RADIAN, UNIT_LATITUDE, -1);
        break;
    case 5:
        out.Format(L"%d", static_cast<int>(m_value));
        break;
    case 7:
        out.Format(L"%.6f\"", m_value);
        break;
    default:
        break;
    }
    return out;
}

int CGeocsField::SetFromText(const CString& text, CString* refusal)
{
    // Text equal to what is shown is taken without being read, because the display is rounded. A
    // factor of 1.23456789 shows as 1.234568, and reading that back would lose the last digits. It
    // also lets the flattening's text for no value pass, and it drops an earlier refusal.
    if (text == Format()) {
        m_refused.Empty();
        return 1;
    }
    CString t = text;
    t.Trim();
    // Emptying a row unsets the field, which CheckFields later reports as missing. For a radius,
    // the 0.0 passed on tells the flattening that this radius is absent.
    if (t.IsEmpty()) {
        m_refused.Empty();
        m_value = 0.0;
        m_set = 0;
        if (m_linkRole && m_linked)
            m_linked->UpdateFromAxis(m_linkRole, 0.0);
        return 1;
    }
    // An unknown kind is neither taken nor refused: value and refused text stay as they were, and
    // OnTreeNotify shows no message for 0.
    if (m_kind < 0 || m_kind > 7)
        return 0;
    // Every kind reads its whole text or nothing: a rotation of "1,5" is no
    // 1", a scale of "2ft" no 0.6096, and what does not read leaves the
    // value in force with the reason told.
    CSurveyUtility* u = Utility();
    double value = 0.0;
    CString why;
    switch (m_kind) {
    case 0:
    case 3:
    case 4: {
        // A longitude or latitude takes its hemisphere letter, in front or
        // behind: S and W are negative.
        const int unit = m_kind == 3 ? UNIT_LONGITUDE : m_kind == 4 ? UNIT_LATITUDE : UNIT_DMS;
        if (u)
            value = u->EvalDirectionInput(t, unit, UNIT_RADIAN, 0, &why, 0, 0, 1);
        else
            kv::entry::ReadNumberText(t, &value, {}, &why);
        break;
    }
    case 1:
        // A length in metres, or with its unit.
        if (u)
            value = u->EvalDistanceInput(t, UNIT_METRE, UNIT_METRE, 0, &why, 0, 1);
        else
            kv::entry::ReadNumberText(t, &value, {}, &why);
        break;
    case 2:
    case 6: {
        // A factor or an inverse flattening is a plain number, with no unit.
        kv::entry::NumberRules rules;
        rules.positive = m_kind == 6;
        kv::entry::ReadNumberText(t, &value, rules, &why);
        // The entry is the inverse and the field holds the flattening: 250 is kept as 0.004.
        // Refused text has no number to invert, hence the test on the reason.
        if (why.IsEmpty() && m_kind == 6)
            value = 1.0 / value;
        break;
    }
    case 5: {
        int whole = 0;
        if (kv::entry::ReadWholeText(t, &whole, {}, &why))
            value = whole;
        break;
    }
    case 7: {
        // Arc seconds, as shown: the seconds sign may end the number.
        CString bare = t;
        // Format ends an arc-second value with this sign, so what is shown can be edited and read
        // again: 1.5" gives 1.5. An entry of the sign alone leaves nothing to read and is refused
        // below rather than taken as 0.
        if (bare.Right(1) == L"\"")
            bare = bare.Left(bare.GetLength() - 1);
        kv::entry::ReadNumberText(bare, &value, {}, &why);
        if (why.IsEmpty() && bare.Trim().IsEmpty())
            why = kv::entry::NumberRefusalText(t, kv::number::Refusal::NotANumber);
        break;
    }
    default:
        break;
    }
    // Also catches an inverse flattening so small that dividing by it overflows to infinity.
    if (why.IsEmpty() && !std::isfinite(value))
        why = kv::entry::NumberRefusalText(t, kv::number::Refusal::OutOfRange);
    // Values no definition of a survey has: a datum's scale is parts per
    // million, a few of them, and a factor read as a ratio (1.0000012) is a
    // million times too large as parts per million.
    struct Range {
        int id;
        double low, high;
        const wchar_t* lowText;
        const wchar_t* highText;
    };
    // Matched by field id, not by kind, so other fields are not limited. The bounds themselves are
    // allowed: 1000 passes and 1000.5 is refused.
    static constexpr Range kRanges[] = {{112, -1000.0, 1000.0, L"-1000", L"1000"}};
    for (const Range& r : kRanges)
        if (why.IsEmpty() && m_id == r.id && !(value >= r.low && value <= r.high))
            why.Format(CLoadStr(kOutsideRange), m_label.GetString(), r.lowText, r.highText, t.GetString());
    if (!why.IsEmpty()) {
        // The text is kept exactly as typed, while the value and its set mark stay untouched.
        // CheckFields finds this text and holds up OK until the entry is corrected or emptied.
        m_refused = text;
        if (refusal)
            *refusal = why;
        return -1;
    }
    m_refused.Empty();
    SetValue(value);
    // The flattening row cannot be edited, so its text is refreshed from here when a radius
    // changes. The field may have no row yet; the cast then gives null and only the value is
    // updated.
    if ((m_linkRole == 1 || m_linkRole == 2) && m_linked) {
        m_linked->UpdateFromAxis(m_linkRole, m_value);
        if (auto* edit = dynamic_cast<COptionTreeItemEdit*>(m_linked->GetItem()))
            edit->SetWindowText(m_linked->Format());
    }
    return 1;
}

void CGeocsField::UpdateFromAxis(int role, double radius)
{
    if (m_id != 206)
        return;
    // A radius of practically zero means it is not given. Losing the equatorial one unsets the
    // flattening but leaves the polar one remembered, so typing the equatorial radius again brings
    // the flattening back.
    if (role == 1) {
        if (std::fabs(radius) < 1e-6) {
            m_equatorial = 0.0;
            m_equatorialPresent = 0;
            m_set = 0;
            return;
        }
        m_equatorial = radius;
        m_equatorialPresent = 1;
    } else if (role == 2) {
        if (std::fabs(radius) < 1e-6) {
            m_polar = 0.0;
            m_polarPresent = 0;
        } else {
            m_polar = radius;
            m_polarPresent = 1;
        }
        // The equatorial radius is the divisor below, so without it there is no flattening
        // whatever the polar radius is.
        if (!m_equatorialPresent) {
            m_set = 0;
            return;
        }
    }
    // With radii of 6000000 and 5980000 the flattening is 20000 / 6000000, about 0.003333, which
    // Format shows as 300.000000.
    if (m_equatorialPresent && m_polarPresent)
        SetValue((m_equatorial - m_polar) / m_equatorial);
    else
        m_set = 0;
}

// --- The dialog ---

IMPLEMENT_DYNAMIC(CGeocsDetailsDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CGeocsDetailsDlg, CXGDialog)
ON_NOTIFY(OT_NOTIFY_ITEMCHANGED, CGeocsDetailsDlg::IDC_TREE, OnTreeNotify)
ON_WM_PAINT()
ON_MESSAGE(WM_PROJECTION_CHANGED, OnProjectionChanged)
ON_MESSAGE(WM_DATUM_CHANGED, OnDatumTechniqueChanged)
END_MESSAGE_MAP()

CGeocsDetailsDlg::CGeocsDetailsDlg(CWnd* parent) : CXGDialog(OrientedTemplate(IDD, IDD_LANDSCAPE), parent) {}

CGeocsDetailsDlg::~CGeocsDetailsDlg() = default;

void CGeocsDetailsDlg::Load(CGeoCoordSys* definition, int readOnly)
{
    if (!definition)
        return;
    // Only the pointer is kept and it is used again whenever fields are rebuilt, so the definition
    // must live as long as the dialog is in use. Without a source the dialog works as one for a
    // new system.
    m_source = definition;
    m_datumTechnique = definition->GetDatumTechnique();
    m_projection = definition->GetProjectionCode();
    m_key = definition->GetName();
    m_description = definition->GetDescription();
    m_readOnly = readOnly;
}

int CGeocsDetailsDlg::CanStore() const
{
    // Also 1 for a user-defined system opened read-only. This steers the title and buttons; OnOK
    // tests m_readOnly as well and stores nothing for such a view.
    return !m_readOnly || (m_source && m_source->IsUserDefined() == 1) ? 1 : 0;
}

CGeocsDetailsDlg::Fields& CGeocsDetailsDlg::GetFields(Section section)
{
    return section == SectionEllipsoid ? m_ellipsoidFields : section == SectionDatum ? m_datumFields : m_projectionFields;
}

CGeocsField* CGeocsDetailsDlg::FindField(int id)
{
    // The first match in this order wins, so an id is expected in one section only.
    for (Fields* fields : {&m_projectionFields, &m_datumFields, &m_ellipsoidFields})
        for (auto& f : *fields)
            if (f->GetId() == id)
                return f.get();
    return nullptr;
}

namespace {
void CreateFields(CGeocsDetailsDlg::Fields& fields, const std::vector<int>& ids, const std::vector<CString>& labels,
            const std::vector<double>& values, const std::vector<int>& kinds)
{
    // Destroys the old fields, so pointers to them, links included, must not be used afterwards.
    // The shortest of the id, label and kind lists sets the number of fields; a field without a
    // value starts unset, so four labels with two values give two fields still to be filled in.
    fields.clear();
    for (size_t i = 0; i < labels.size() && i < ids.size() && i < kinds.size(); ++i) {
        auto f = std::make_unique<CGeocsField>();
        f->Init(ids[i], labels[i], kinds[i]);
        if (!values.empty() && i < values.size())
            f->SetValue(values[i]);
        fields.push_back(std::move(f));
    }
}
}  // namespace

void CGeocsDetailsDlg::SetProjection(int code)
{
    m_projection = code;
    std::vector<int> ids, kinds;
    std::vector<CString> labels;
    std::vector<double> values;
    // With no projection chosen, code -1, the lists stay empty and the section has no fields.
    // Otherwise the values come from the list built on the source, so entries typed for the
    // previous projection are gone.
    if (code >= 0)
        CGeoCoordSys::BuildProjectionParameterList(m_source, code, ids, labels, values, kinds);
    CreateFields(m_projectionFields, ids, labels, values, kinds);
}

void CGeocsDetailsDlg::SetDatumTechnique(int technique)
{
    m_datumTechnique = technique;
    std::vector<int> ids, kinds;
    std::vector<CString> labels;
    std::vector<double> values;
    // As for the projection: a technique of -1 leaves the section without fields.
    if (technique >= 0)
        CGeoCoordSys::BuildDatumParameterList(m_source, technique, ids, labels, values, kinds);
    CreateFields(m_datumFields, ids, labels, values, kinds);
}

void CGeocsDetailsDlg::LinkEllipsoid()
{
    CGeocsField *a = nullptr, *b = nullptr, *f = nullptr;
    for (auto& field : m_ellipsoidFields) {
        if (field->GetId() == 204)
            a = field.get();
        else if (field->GetId() == 205)
            b = field.get();
        else if (field->GetId() == 206)
            f = field.get();
    }
    // A read-only view needs no links, since nothing in it changes, and its flattening stays as it
    // was loaded.
    if (m_readOnly || !a || !b || !f)
        return;
    a->SetLink(1, f);
    b->SetLink(2, f);
    // The flattening is worked out anew from the two radii and replaces the loaded value. An unset
    // radius is passed as 0.0, which UpdateFromAxis takes as absent.
    f->UpdateFromAxis(1, a->IsSet() ? a->GetValue() : 0.0);
    f->UpdateFromAxis(2, b->IsSet() ? b->GetValue() : 0.0);
}

void CGeocsDetailsDlg::BuildFields()
{
    std::vector<int> ids, kinds;
    std::vector<CString> labels;
    std::vector<double> values;
    CGeoCoordSys::BuildEllipsoidParameterList(m_source, ids, labels, values, kinds);
    CreateFields(m_ellipsoidFields, ids, labels, values, kinds);
    // Has to follow the creation of the ellipsoid fields, because the links point into that very
    // list. The two sections below are rebuilt on their own later without disturbing it.
    LinkEllipsoid();
    SetDatumTechnique(m_datumTechnique);
    SetProjection(m_projection);
}

int CGeocsDetailsDlg::ApplyText(CGeocsField& field, const CString& text, CString* refusal)
{
    return field.SetFromText(text, refusal);
}

int CGeocsDetailsDlg::CheckFields(CString& text, int& code)
{
    // A field still holding a refused entry stops the store on it: the
    // value it stands for is not the one typed.
    for (Fields* fields : {&m_projectionFields, &m_datumFields, &m_ellipsoidFields})
        for (auto& f : *fields)
            if (!f->GetRefusedText().IsEmpty()) {
                // Only the refused text was stored, not the reason, so the text is read once more
                // to get the message. The label goes in front of it to name the field.
                f->SetFromText(f->GetRefusedText(), &text);
                text = f->GetLabel() + L"\n" + text;
                code = f->GetId();
                return 0;
            }
    // Tested on its own because without a projection there are no fields, and the loop below would
    // find nothing missing. The code 17 leads FocusField to the projection section.
    if (m_projection == -1) {
        text = CLoadStr(IDS_NO_PROJECTION);
        code = 17;
        return 0;
    }
    for (auto& f : m_projectionFields)
        if (!f->IsSet()) {
            text = CString(CLoadStr(IDS_PROJECTION_MISSING)) + f->GetLabel();
            code = f->GetId();
            return 0;
        }
    // The same holds for the datum: no technique means no fields to find empty. FocusField takes
    // 114 to the datum section.
    if (m_datumTechnique == -1) {
        text = CLoadStr(IDS_NO_DATUM);
        code = 114;
        return 0;
    }
    for (auto& f : m_datumFields)
        if (!f->IsSet()) {
            text = CString(CLoadStr(IDS_DATUM_MISSING)) + f->GetLabel();
            code = f->GetId();
            return 0;
        }
    for (auto& f : m_ellipsoidFields)
        if (!f->IsSet()) {
            text = CString(CLoadStr(IDS_ELLIPSOID_MISSING)) + f->GetLabel();
            code = f->GetId();
            return 0;
        }
    return 1;
}

int CGeocsDetailsDlg::BuildDefinition(CString& text, int& code)
{
    // Each try starts from a new object and a failure discards it, so m_result holds a definition
    // only when this returns 1. Whichever step fails fills in the text and code for the message
    // and the focus.
    m_result = std::make_unique<CGeoCoordSys>();
    if (!m_result->NewUserDefinition(m_key, m_description, &text, &code) || !CheckFields(text, code)) {
        m_result.reset();
        return 0;
    }
    // Ids and values are added in pairs, so the two lists stay in step. They are cleared between
    // sections, or one section's values would be passed on with the next.
    auto collect = [](const Fields& fields, std::vector<int>& ids, std::vector<double>& values) {
        for (const auto& f : fields)
            if (f->IsSet()) {
                ids.push_back(f->GetId());
                values.push_back(f->GetValue());
            }
    };
    std::vector<int> ids;
    std::vector<double> values;
    collect(m_projectionFields, ids, values);
    m_result->SetProjectionParameters(m_projection, ids, values);
    ids.clear();
    values.clear();
    collect(m_datumFields, ids, values);
    // The technique is the one chosen in the dialog.
    if (const cs_Dtdef_* dt = m_result->GetDtdef())
        const_cast<cs_Dtdef_*>(dt)->to84_via = static_cast<short>(m_datumTechnique);
    m_result->SetDatumParameters(m_datumTechnique, ids, values);
    ids.clear();
    values.clear();
    collect(m_ellipsoidFields, ids, values);
    m_result->SetEllipsoidParameters(ids, values);
    std::vector<int> problems;
    std::vector<CString> messages;
    if (m_result->CheckDefinition(problems, messages) != 1) {
        text = messages.empty() ? CString(CLoadStr(IDS_INVALID)) : messages.front();
        // When the check names no field, 53 sends the focus to the projection section.
        code = problems.empty() ? 53 : problems.front();
        m_result.reset();
        return 0;
    }
    return 1;
}

void CGeocsDetailsDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    // Only the key and description pass through here, in both directions. The tree's values reach
    // their fields row by row in OnTreeNotify.
    DDX_Control(pDX, IDC_KEY, m_editKey);
    DDX_Control(pDX, IDC_DESCRIPTION, m_editDescription);
    DDX_Text(pDX, IDC_KEY, m_key);
    DDX_Text(pDX, IDC_DESCRIPTION, m_description);
}

BOOL CGeocsDetailsDlg::OnInitDialog()
{
    // The cases are tried in order: no source is a new system, an editable copy comes next, then
    // what CanStore allows, and the rest is predefined and only shown.
    UINT title = IDS_PREDEFINED;
    bool lockKey = false;
    if (!m_source) {
        title = IDS_NEW;
    } else if (!m_readOnly && m_copy == 1) {
        title = IDS_COPY;
    } else if (CanStore()) {
        title = IDS_USER;
        // The key stays fixed so that storing again goes to the same system. A copy or a new
        // system keeps its key open for typing.
        lockKey = true;
    }
    SetTitle(CString(CLoadStr(title)));
    SetButtonLayout(m_readOnly && !CanStore() ? 2 : 1);
    if (m_readOnly && !CanStore())
        SetCancelButton(CString(CLoadStr(26296)));
    SetHelpFile(L"coordinate_system_details.htm");
    CXGDialog::OnInitDialog();
    m_editKey.Init(kKeypadMode, this);
    m_editDescription.Init(kKeypadMode, this);
    if (lockKey)
        m_editKey.EnableWindow(FALSE);
    CRect client;
    GetClientRect(&client);
    // A provisional size: OnPaint moves the tree to its real place.
    client.DeflateRect(20, 20);
    if (!m_tree.Create(WS_CHILD | WS_VISIBLE, client, this, 24, IDC_TREE)) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    BuildTree();
    m_tree.SetFocus();
    m_layoutPending = 1;
    if (m_readOnly) {
        m_editKey.SetReadOnly(1);
        m_editDescription.SetReadOnly(1);
    }
    WriteControls();
    // FALSE tells Windows that the focus has already been set, here to the tree; TRUE would move
    // it to the default control.
    return FALSE;
}

void CGeocsDetailsDlg::OnPaint()
{
    CXGDialog::OnPaint();
    // Done once, at the first paint after the tree exists, and the flag is then cleared. Later
    // paints leave the tree where it is.
    if (m_layoutPending && m_tree.GetSafeHwnd()) {
        CRect client, description;
        GetClientRect(&client);
        if (CWnd* d = GetDlgItem(IDC_DESCRIPTION)) {
            d->GetWindowRect(&description);
            ScreenToClient(&description);
        }
        CKestrovaApp* app = App();
        CHiDpi* dpi = app ? app->GetHiDpi() : nullptr;
        const int top = description.bottom + (dpi ? dpi->ScaleY(6) : 6);
        const int bottom = client.bottom - GetButtonBarHeight() - (dpi ? dpi->ScaleY(4) : 4);
        const int x = client.left + (dpi ? dpi->ScaleX(4) : 4);
        // The margin on the left is repeated on the right: a client width of 400 with a margin of
        // 4 gives a tree 392 wide. On a very low window the height stops at 0 instead of turning
        // negative.
        m_tree.MoveWindow(x, top, client.Width() - 2 * (x - client.left), std::max(0, bottom - top));
        m_layoutPending = 0;
    }
}

void CGeocsDetailsDlg::InsertFieldItems(COptionTreeItem* section, Fields& fields)
{
    for (auto& f : fields) {
        auto* item = new COptionTreeItemEdit;
        item->SetLabelText(f->GetLabel());
        m_tree.InsertItem(item, section);
        item->CreateEditItem(0);
        item->SetWindowText(f->Format());
        // The flattening is locked even in an editable dialog, because it follows from the two
        // radii.
        item->ReadOnly(m_readOnly || f->GetKind() == 6 ? TRUE : FALSE);
        // This pointer is how OnTreeNotify gets from an edited row back to its field, and
        // FocusField from a field to its row.
        f->SetItem(item);
    }
}

void CGeocsDetailsDlg::BuildTree()
{
    BuildFields();
    InsertTree();
}

// The tree from the fields as they stand: a rebuild after a new projection
// or technique keeps what was typed in the other sections.
void CGeocsDetailsDlg::InsertTree()
{
    m_tree.ShowWindow(SW_HIDE);
    m_tree.DeleteAllItems();
    // These pointers and those in the fields refer to rows just deleted. They are cleared before
    // new rows are made, and FillSection and InsertFieldItems set them again.
    m_datumChoice = m_projectionChoice = nullptr;
    for (Fields* fields : {&m_projectionFields, &m_datumFields, &m_ellipsoidFields})
        for (auto& f : *fields)
            f->SetItem(nullptr);
    auto section = [this](UINT label) {
        auto* item = new COptionTreeItem;
        item->SetLabelText(CString(CLoadStr(label)));
        m_tree.InsertItem(item);
        return item;
    };
    m_ellipsoidSection = section(IDS_ELLIPSOID);
    InsertFieldItems(m_ellipsoidSection, m_ellipsoidFields);
    m_datumSection = section(IDS_DATUM);
    FillSection(SectionDatum, 1);
    m_projectionSection = section(IDS_PROJECTION);
    FillSection(SectionProjection, 1);
    m_tree.ExpandAllItems();
    m_tree.ShowWindow(SW_SHOW);
    m_tree.UpdateTree();
}

void CGeocsDetailsDlg::FillSection(Section which, int)
{
    const bool projection = which == SectionProjection;
    COptionTreeItem* section = projection ? m_projectionSection : m_datumSection;
    if (!section)
        return;
    const int code = projection ? m_projection : m_datumTechnique;
    if (!m_readOnly) {
        auto* choice = new COptionTreeItemComboBox;
        choice->SetLabelText(CString(CLoadStr(projection ? IDS_PROJECTION_CHOICE : IDS_DATUM_CHOICE)));
        m_tree.InsertItem(choice, section);
        choice->CreateComboItem();
        // The entry for no choice is offered only in a new definition still without one. Choosing
        // a real entry rebuilds the tree, and this one is then left out.
        if (!m_source && code == -1)
            choice->AddString(CString(CLoadStr(IDS_NOTHING_CHOSEN)), static_cast<DWORD_PTR>(-1));
        std::vector<int> codes;
        std::vector<CString> names;
        if (projection)
            CGeoCoordSys::GetProjectionChoices(codes, names);
        else
            CGeoCoordSys::GetDatumTechniqueChoices(codes, names);
        for (size_t i = 0; i < codes.size() && i < names.size(); ++i)
            choice->AddString(names[i], static_cast<DWORD_PTR>(codes[i]));
        if (code == -1)
            choice->SetCurSel(0);
        else
            choice->SelectByData(static_cast<DWORD_PTR>(code));
        (projection ? m_projectionChoice : m_datumChoice) = choice;
    } else {
        CString name;
        const int named = projection ? CGeoCoordSys::GetProjectionKey(code, name)
                                     : CGeoCoordSys::GetDatumTechniqueName(code, name);
        // A read-only view shows the choice as plain text. A code without a name gets no row, but
        // the section's fields still follow.
        if (named) {
            auto* item = new COptionTreeItemEdit;
            item->SetLabelText(CString(CLoadStr(projection ? IDS_PROJECTION_CHOICE : IDS_DATUM_CHOICE)));
            m_tree.InsertItem(item, section);
            item->CreateEditItem(0);
            item->SetWindowText(name);
            item->ReadOnly(TRUE);
        }
    }
    InsertFieldItems(section, projection ? m_projectionFields : m_datumFields);
}

// After a new projection or technique the tree is built anew; the row of
// the choice keeps the focus, so that keys go on from it to its parameters.
LRESULT CGeocsDetailsDlg::OnProjectionChanged(WPARAM, LPARAM)
{
    // The new code is already in m_projection, set by OnTreeNotify. The fields must be replaced
    // before the tree, which is drawn from them.
    SetProjection(m_projection);
    InsertTree();
    if (m_projectionChoice)
        m_tree.EnsureVisible(m_projectionChoice);
    return 0;
}

LRESULT CGeocsDetailsDlg::OnDatumTechniqueChanged(WPARAM, LPARAM)
{
    SetDatumTechnique(m_datumTechnique);
    InsertTree();
    if (m_datumChoice)
        m_tree.EnsureVisible(m_datumChoice);
    return 0;
}

void CGeocsDetailsDlg::OnTreeNotify(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    const auto* nm = reinterpret_cast<const NMOPTIONTREE*>(pNMHDR);
    if (!nm || !nm->otiItem)
        return;
    if (nm->otiItem == m_projectionChoice) {
        const int code = static_cast<int>(m_projectionChoice->GetSelectedData(static_cast<DWORD_PTR>(-1)));
        // A notification without a change of code is ignored; rebuilding for it would throw away
        // the parameters typed in this section.
        if (code != m_projection) {
            m_projection = code;
            // Posted rather than called, since the rebuild deletes the very row whose notification
            // is being handled.
            PostMessage(WM_PROJECTION_CHANGED, 0, 0);
        }
        return;
    }
    if (nm->otiItem == m_datumChoice) {
        const int code = static_cast<int>(m_datumChoice->GetSelectedData(static_cast<DWORD_PTR>(-1)));
        if (code != m_datumTechnique) {
            m_datumTechnique = code;
            PostMessage(WM_DATUM_CHANGED, 0, 0);
        }
        return;
    }
    auto* edit = dynamic_cast<COptionTreeItemEdit*>(nm->otiItem);
    if (!edit)
        return;
    for (Fields* fields : {&m_projectionFields, &m_datumFields, &m_ellipsoidFields})
        for (auto& f : *fields)
            if (f->GetItem() == edit) {
                CString refusal;
                const int taken = ApplyText(*f, edit->GetText(), &refusal);
                // The accepted value is written back in its standard form: with three decimals a
                // length typed as 1.5 becomes 1.500. Should that text come in again, SetFromText
                // recognises it as unchanged.
                if (taken == 1)
                    edit->SetWindowText(f->Format());
                m_tree.UpdateTree();
                if (taken == -1) {
                    // The entry stays as typed for the surveyor to correct;
                    // the value in force is the one before it.
                    CPrompt told(GetAppTitle(), 4);
                    told.ShowMessage(f->GetLabel() + L"\n" + refusal);
                }
                return;
            }
}

int CGeocsDetailsDlg::ReadControls() { return UpdateData(TRUE) ? 1 : 0; }

void CGeocsDetailsDlg::WriteControls() { UpdateData(FALSE); }

void CGeocsDetailsDlg::FocusField(int code)
{
    m_tree.SetFocusedItem(nullptr);
    COptionTreeItem* target = nullptr;
    // In an editable dialog the first row of the datum or projection section is its choice box. A
    // section that is absent or has no rows gives null.
    auto first = [](COptionTreeItem* section) {
        return section && !section->GetChildren().empty() ? section->GetChildren().front() : nullptr;
    };
    // A few codes stand for a text box or a whole section; every other one is looked up as a field
    // id. They come from BuildDefinition, CheckFields and the checks these call.
    switch (code) {
    case 11:
        m_editKey.SetFocus();
        return;
    case 13:
        m_editDescription.SetFocus();
        return;
    case 17:
    case 53:
        target = first(m_projectionSection);
        break;
    case 113:
    case 114:
        target = first(m_datumSection);
        break;
    case 207:
        target = first(m_ellipsoidSection);
        break;
    default:
        if (CGeocsField* f = FindField(code))
            target = f->GetItem();
        break;
    }
    // An unknown id, or a field without a row, leaves the tree with no focused row.
    if (!target)
        return;
    m_tree.SetFocusedItem(target);
    m_tree.EnsureVisible(target);
    m_tree.SetFocus();
}

void CGeocsDetailsDlg::OnOK()
{
    if (!ReadControls())
        return;
    // A view only closes: the dictionary keeps the definition as it is.
    if (!m_readOnly && (!m_source || CanStore())) {
        // A failure in building or saving returns before the base class closes the dialog, so the
        // entries stay for another try.
        CString text;
        int code = 0;
        if (!BuildDefinition(text, code)) {
            CPrompt told(CString(CLoadStr(IDS_INVALID)), 4);
            told.ShowMessage(text);
            FocusField(code);
            return;
        }
        // A general text set beforehand, shown when the save fails without putting its own reason
        // there.
        CString error = CLoadStr(IDS_STORE_FAILED_TEXT);
        if (m_result->SaveToDictionaries(&error) != 1) {
            CPrompt told(CString(CLoadStr(IDS_STORE_FAILED)), 4);
            told.ShowMessage(error);
            m_result.reset();
            return;
        }
        // Set only after the dictionaries have accepted the definition, so a cancelled or failed
        // attempt does not count as stored.
        m_stored = 1;
        // The notice is for an existing system stored over itself; a new one or a copy closes
        // without it.
        if (m_source && m_copy != 1) {
            CPrompt told(CString(CLoadStr(IDS_USER)), 4);
            told.ShowNotice(CString(CLoadStr(IDS_STORED_AGAIN)));
        }
    }
    CXGDialog::OnOK();
}
