// The advanced point attributes dialog.
#include "app/cogo/PntEditAdvanced.h"

#include <cmath>

#include "app/core/EntryRefusal.h"
#include "app/core/SurveyUtility.h"
#include "framework/DDX.h"
#include "model/EnumTypes.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_TITLE = 23769;

struct Item {
    int code;
    UINT text;
};
// The document model's codes in the order the lists offer them.
constexpr Item RoleItem(int role) { return {role, FindSurveyRole(role)->textId}; }
// The table is constexpr, so FindSurveyRole runs at compile time; a null result for one of these
// codes would stop the build.
constexpr Item kRoles[] = {RoleItem(0), RoleItem(5), RoleItem(4), RoleItem(7), RoleItem(1),
                           RoleItem(3), RoleItem(8), RoleItem(2), RoleItem(6)};
// Code 12 stands third, so a position in the list is not a code. Fill and Read therefore go
// through the item data.
constexpr Item kDtm[] = {{0, 22030}, {1, 22038}, {12, 22041}, {2, 22039}};
constexpr Item kSurv[] = {{0, 22030}, {2, 22044}, {1, 22045}, {3, 22046}};
constexpr Item kGeometry[] = {{0, 22030}, {1, 22048}, {2, 22049}};
// In the order of m_strLabel: time, zone, role, DTM.
constexpr UINT kLabels[] = {27586, 15858, 15856, 15857};

// Selects the entry whose item data equals value. A value that is not in the list leaves the combo
// without a selection, and Read then keeps it.
template <size_t N>
void Fill(CComboEx& combo, const Item (&items)[N], int value)
{
    combo.ResetContent();
    for (const Item& item : items)
        combo.AddItem(CLoadStr(item.text), static_cast<UINT>(item.code));
    combo.SetCurSel(-1);
    for (int i = 0; i < combo.GetCount(); ++i)
        if (static_cast<int>(combo.GetItemData(i)) == value)
            combo.SetCurSel(i);
}

// Leaves value alone when nothing is selected, so a code the list does not offer survives OK.
void Read(const CComboEx& combo, int& value)
{
    const int sel = combo.GetCurSel();
    if (sel >= 0)
        value = static_cast<int>(combo.GetItemData(sel));
}

}  // namespace

IMPLEMENT_DYNAMIC(CPntEditAdvanced, CXGDialog)

BEGIN_MESSAGE_MAP(CPntEditAdvanced, CXGDialog)
END_MESSAGE_MAP()

CPntEditAdvanced::CPntEditAdvanced(CWnd* parent) : CXGDialog(IDD, parent) {}

CPntEditAdvanced::~CPntEditAdvanced() = default;

void CPntEditAdvanced::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    // The zone is bound twice: as a control for its keypad and as text for its content.
    DDX_Control(pDX, IDC_PA_ZONE, m_zone);
    DDX_Control(pDX, IDC_PA_DTM, m_dtm);
    DDX_Control(pDX, IDC_PA_ROLE, m_role);
    DDX_Control(pDX, IDC_PA_SURV, m_surv);
    DDX_Control(pDX, IDC_PA_GEOMETRY, m_geometry);
    DDX_Text(pDX, IDC_PA_TIMESTAMP, m_strTimeStamp);
    DDX_Text(pDX, IDC_PA_ZONE, m_strZone);
    DDX_Text(pDX, IDC_PA_LABEL_ROLE, m_strLabel[2]);
    DDX_Text(pDX, IDC_PA_LABEL_DTM, m_strLabel[3]);
    DDX_Text(pDX, IDC_PA_LABEL_ZONE, m_strLabel[1]);
    DDX_Text(pDX, IDC_PA_LABEL_TIME, m_strLabel[0]);
}

BOOL CPntEditAdvanced::OnInitDialog()
{
    SetTitle(CLoadStr(IDS_TITLE));
    SetHelpFile(L"Store_Edit_Points.htm");
    // The base call comes before Fill, because the data exchange it runs attaches the combo
    // members to their windows.
    CXGDialog::OnInitDialog();
    Fill(m_role, kRoles, m_nRole);
    Fill(m_dtm, kDtm, m_nDtmAttribute);
    Fill(m_surv, kSurv, m_nSurvPntType);
    Fill(m_geometry, kGeometry, m_nPointGeometry);
    m_strZone.Format(L"%d", m_nZoneNumber);
    m_zone.Init(EDITEX_KEYPAD, this);
    for (int i = 0; i < 4; ++i)
        m_strLabel[i] = CLoadStr(kLabels[i]);
    // Sends the zone, the labels and the time stamp set above to the window.
    UpdateData(FALSE);
    return TRUE;
}

void CPntEditAdvanced::OnOK()
{
    UpdateData(TRUE);
    Read(m_role, m_nRole);
    Read(m_dtm, m_nDtmAttribute);
    Read(m_surv, m_nSurvPntType);
    Read(m_geometry, m_nPointGeometry);
    // A zone is a whole number read whole ("1,5" is no zone 15); an empty
    // field is none.
    int zone = 0;
    // The zone label without its colon serves as the title for ReadWholeNumber.
    CString title = m_strLabel[1];
    title.Remove(L':');
    // A refused zone returns before the base OnOK, so the dialog stays open and m_nZoneNumber is
    // unchanged.
    if (!kv::entry::ReadWholeNumber(GetDlgItem(IDC_PA_ZONE), title, &zone))
        return;
    m_nZoneNumber = m_strZone.Trim().IsEmpty() ? 0 : zone;
    CXGDialog::OnOK();
}
