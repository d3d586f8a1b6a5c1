// The ASCII export dialog.
#include "app/points/AsciiOutSpecDlg.h"

#include "app/points/AsciiOutFormat.h"
#include "app/points/AsciiOutFormatDlg.h"
#include "app/points/AsciiOutSpec.h"
#include "app/points/ExchangeStrings.h"
#include "framework/DDX.h"
#include "ui/CLoadStr.h"

namespace {

// In the order of the buttons array in OnInitDialog: new, edit, delete.
constexpr UINT kHelpTips[] = {16306, 16307, 16308};

}  // namespace

IMPLEMENT_DYNAMIC(CAsciiOutSpecDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CAsciiOutSpecDlg, CXGDialog)
ON_BN_CLICKED(CAsciiOutSpecDlg::IDC_AO_NEW, OnNewFormat)
ON_BN_CLICKED(CAsciiOutSpecDlg::IDC_AO_EDIT, OnEditFormat)
ON_BN_CLICKED(CAsciiOutSpecDlg::IDC_AO_DELETE, OnDeleteFormat)
ON_CBN_SELCHANGE(CAsciiOutSpecDlg::IDC_AO_FORMAT, OnFormatChanged)
END_MESSAGE_MAP()

CAsciiOutSpecDlg::CAsciiOutSpecDlg(CWnd* pParent) : CXGDialog(IDD, pParent) {}

CAsciiOutSpecDlg::~CAsciiOutSpecDlg() = default;

// A null spec changes nothing, so the collection passed with it is not taken either.
void CAsciiOutSpecDlg::LoadFromSpec(const CAsciiOutSpec* spec, CAsciiOutFormatCollection* formats)
{
    if (!spec)
        return;
    m_strPointRange = spec->GetPointRange();
    m_nPrecDef = static_cast<int>(spec->GetPrecDef());
    m_nDelimType = spec->GetDelimType();
    m_nAngularFormat = spec->GetAngularFormat();
    m_nIncludeHeader = spec->GetIncludeHeader();
    m_strOutputFormat = spec->GetOutputFormat();
    m_pFormats = formats;
}

int CAsciiOutSpecDlg::StoreToSpec(CAsciiOutSpec* spec, CString* error) const
{
    if (!spec)
        return 0;
    // Set stores before it checks, so spec already holds the dialog's values when 0 comes back.
    return spec->Set(m_strPointRange, static_cast<unsigned int>(m_nPrecDef), m_nDelimType, m_nAngularFormat,
                     m_nIncludeHeader, m_strOutputFormat, m_pFormats, error);
}

void CAsciiOutSpecDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_AO_RANGE, m_range);
    DDX_Control(pDX, IDC_AO_PRECISION, m_precision);
    DDX_Control(pDX, IDC_AO_DELIMITER, m_delimiter);
    DDX_Control(pDX, IDC_AO_ANGLE, m_angle);
    DDX_Control(pDX, IDC_AO_FORMAT, m_format);
    // Of the values, just the range and the header flag travel by DDX; the combo boxes are read in
    // ReadControls and set in Refresh.
    DDX_Text(pDX, IDC_AO_RANGE, m_strPointRange);
    DDX_Check(pDX, IDC_AO_HEADER, m_nIncludeHeader);
}

BOOL CAsciiOutSpecDlg::OnInitDialog()
{
    CXGDialog::OnInitDialog();
    SetTitle(CString(CLoadStr(kStrAsciiExportTitle)));
    m_range.SetLimitText(kMaxRange);

    CString text;
    // The item data is the index itself, not the number shown: the entry for index 7 reads 12 but
    // carries 7, and that is what SelectData and GetSelData exchange with m_nPrecDef.
    for (unsigned int i = 0; i < 8; ++i)
        if (CAsciiOutSpec::GetPrecisionText(i, &text))
            m_precision.AddItem(text, i);
    for (int i = 0; i < 2; ++i) {
        if (CAsciiOutSpec::GetDelimText(i, &text, nullptr))
            m_delimiter.AddItem(text, static_cast<UINT>(i));
        if (CAsciiOutSpec::GetAngularFormatText(i, &text))
            m_angle.AddItem(text, static_cast<UINT>(i));
    }
    CBtn* buttons[] = {&m_btnNew, &m_btnEdit, &m_btnDelete};
    const int ids[] = {IDC_AO_NEW, IDC_AO_EDIT, IDC_AO_DELETE};
    for (int i = 0; i < 3; ++i)
        if (buttons[i]->SubclassDlgItem(ids[i], this))
            buttons[i]->Initialize(this, ids[i], 0, CString(CLoadStr(kHelpTips[i])), 0, 0, 1);
    Refresh();
    m_range.SetFocus();
    m_range.SetSel(0, -1);
    // FALSE tells the dialog manager that the focus has been set here; with TRUE it would move it
    // to its own default control.
    return FALSE;
}

int CAsciiOutSpecDlg::ReadControls()
{
    if (!UpdateData(TRUE))
        return 0;
    // A negative result is not stored, so a box without a usable selection leaves the earlier
    // value in place.
    if (m_precision.GetSelData() >= 0)
        m_nPrecDef = m_precision.GetSelData();
    if (m_delimiter.GetSelData() >= 0)
        m_nDelimType = m_delimiter.GetSelData();
    if (m_angle.GetSelData() >= 0)
        m_nAngularFormat = m_angle.GetSelData();
    return 1;
}

void CAsciiOutSpecDlg::Refresh()
{
    m_precision.SelectData(m_nPrecDef);
    m_delimiter.SelectData(m_nDelimType);
    m_angle.SelectData(m_nAngularFormat);

    // The list is built anew each time, because the handlers may have added or removed a format
    // since the last call.
    m_format.ResetContent();
    const int count = m_pFormats ? m_pFormats->GetCount() : 0;
    for (int i = 0; i < count; ++i)
        m_format.AddItem(m_pFormats->GetAt(i)->GetName(), static_cast<UINT>(i));
    int position = -1;
    CAsciiOutFormat* format = m_pFormats ? m_pFormats->FindByName(m_strOutputFormat, &position) : nullptr;
    // A single format is selected even when m_strOutputFormat is empty or names another one. The
    // member is corrected with it, so that StoreToSpec passes on the name the list shows.
    if (count == 1) {
        m_format.SetCurSel(0);
        m_strOutputFormat = m_pFormats->GetAt(0)->GetName();
        format = m_pFormats->GetAt(0);
    } else if (position >= 0) {
        m_format.SelectNearestData(position, 1);
    } else {
        m_format.SetCurSel(-1);
    }
    if (format) {
        // Built-in formats can be chosen, but neither edited nor deleted from here.
        const BOOL user = format->IsBuiltIn() ? FALSE : TRUE;
        m_btnEdit.EnableWindow(user);
        m_btnDelete.EnableWindow(user);
    }
    // This writes the members over the controls. The handlers therefore run ReadControls before
    // Refresh, otherwise a range just typed would be lost.
    UpdateData(FALSE);
}

void CAsciiOutSpecDlg::OnFormatChanged()
{
    if (!ReadControls())
        return;
    // The name is taken before Refresh empties the list; Refresh then finds the selection again by
    // that name.
    m_strOutputFormat = m_format.GetSelText();
    Refresh();
}

void CAsciiOutSpecDlg::OnNewFormat()
{
    if (!ReadControls() || !m_pFormats)
        return;
    // The new format belongs to this method until ApplyToFormat returns 1; on cancel or refusal it
    // is deleted below.
    auto* format = new CAsciiOutFormat;
    CAsciiOutFormatDlg dialog(this);
    dialog.Init(1, format, m_pFormats);
    if (dialog.DoModal() == IDOK) {
        // The collection takes the format only when its name is valid.
        if (dialog.ApplyToFormat(format))
            m_strOutputFormat = format->GetName();
        else
            delete format;
    } else {
        delete format;
    }
    Refresh();
}

void CAsciiOutSpecDlg::OnEditFormat()
{
    if (!ReadControls() || !m_pFormats)
        return;
    if (CAsciiOutFormat* format = m_pFormats->FindByName(m_strOutputFormat)) {
        CAsciiOutFormatDlg dialog(this);
        // The format edited is the collection's own object, so it is changed in place and not
        // deleted here. Its name stays, and m_strOutputFormat goes on matching it.
        dialog.Init(0, format, m_pFormats);
        if (dialog.DoModal() == IDOK)
            dialog.ApplyToFormat(format);
    }
    Refresh();
}

void CAsciiOutSpecDlg::OnDeleteFormat()
{
    if (!ReadControls() || !m_pFormats)
        return;
    int position = -1;
    // If RemoveAt refuses, the choice stays as it was. After a removal the old name matches
    // nothing, so the first remaining format takes its place, or an empty name when none is left,
    // which CheckOutputFormat refuses.
    if (m_pFormats->FindByName(m_strOutputFormat, &position) && m_pFormats->RemoveAt(position)) {
        CAsciiOutFormat* first = m_pFormats->GetAt(0);
        m_strOutputFormat = first ? first->GetName() : CString();
    }
    Refresh();
}

void CAsciiOutSpecDlg::OnOK()
{
    // If the controls cannot be read the dialog stays open. The values are only in the members
    // after this; the check comes with StoreToSpec.
    if (!ReadControls())
        return;
    CXGDialog::OnOK();
}
