// Naming a Bluetooth device.
#include "app/core/BTDeviceDlg.h"

#include "app/core/BTDevice.h"
#include "app/mainframe/Prompt.h"
#include "framework/DDX.h"
#include "ui/CLoadStr.h"

namespace {

// Edits copies of a device's texts and leaves the device itself alone. The caller passes the
// device and list to SetData before DoModal and, after IDOK, fetches the results with GetData and
// stores them itself. OK closes the dialog only once Validate accepts the user name and PIN.
constexpr UINT kTitleNew = 15906;
constexpr UINT kTitleEdit = 15907;
constexpr UINT kTitleMessage = 15908;
constexpr UINT kMsgNameTaken = 15919;
// Entry mode of the three fields: plain text.
constexpr UINT kTextEntryMode = 256;

}  // namespace

IMPLEMENT_DYNAMIC(CBTDeviceDlg, CXGDialog)

CBTDeviceDlg::CBTDeviceDlg(CWnd* pParent) : CXGDialog(IDD, pParent) {}

CBTDeviceDlg::~CBTDeviceDlg() = default;

// Only the pointers are kept, so device and list must outlive the dialog. With a null device the
// texts stay as they were.
void CBTDeviceDlg::SetData(int mode, const CBTDevice* device, CBTDeviceCollection* devices)
{
    m_nMode = mode;
    m_pDevice = device;
    m_pDevices = devices;
    if (device) {
        m_strUserName = device->GetUserName();
        m_strName = device->GetName();
        m_strPIN = device->GetPIN();
    }
}

void CBTDeviceDlg::GetData(CString& userName, CString& pin) const
{
    userName = m_strUserName;
    pin = m_strPIN;
}

void CBTDeviceDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_BT_USERNAME, m_editUserName);
    DDX_Control(pDX, IDC_BT_NAME, m_editName);
    DDX_Control(pDX, IDC_BT_PIN, m_editPIN);
    DDX_Text(pDX, IDC_BT_USERNAME, m_strUserName);
    DDX_Text(pDX, IDC_BT_NAME, m_strName);
    DDX_Text(pDX, IDC_BT_PIN, m_strPIN);
}

BOOL CBTDeviceDlg::OnInitDialog()
{
    CXGDialog::OnInitDialog();
    SetTitle(CLoadStr(m_nMode == 1 ? kTitleNew : kTitleEdit));
    m_editUserName.SetMode(kTextEntryMode);
    m_editName.SetMode(kTextEntryMode);
    m_editPIN.SetMode(kTextEntryMode);
    // The reported name is display only; Validate does not check it and GetData does not return
    // it.
    m_editName.EnableWindow(FALSE);
    UpdateData(FALSE);
    return TRUE;
}

int CBTDeviceDlg::Validate()
{
    if (!UpdateData(TRUE))
        return 0;
    CString error;
    CEditEx* faulty = nullptr;
    // A new name is compared with the whole list here. For an edited device the list is withheld,
    // because its own entry would count as a clash; the loop below skips that entry by its
    // pointer.
    if (!CBTDevice::IsValidName(m_strUserName, m_nMode != 0 ? m_pDevices : nullptr, &error)) {
        faulty = &m_editUserName;
    } else if (m_nMode == 0 && m_pDevices) {
        // An edited device keeps its own name but may not take another's.
        for (int i = 0; i < m_pDevices->GetCount(); ++i) {
            const CBTDevice* other = m_pDevices->GetAt(i);
            if (other && other != m_pDevice && other->GetUserName().CompareNoCase(m_strUserName) == 0) {
                error = CLoadStr(kMsgNameTaken);
                faulty = &m_editUserName;
                break;
            }
        }
    }
    // Runs only while no fault is known: a passing PIN check empties error and would wipe out the
    // message about the name.
    if (!faulty && !CBTDevice::IsValidPIN(m_strPIN, &error))
        faulty = &m_editPIN;
    if (!faulty)
        return 1;

    CPrompt prompt{CString(CLoadStr(kTitleMessage))};
    prompt.ShowMessage(error);
    faulty->SetFocus();
    // Selecting the whole text also scrolls the caret into view.
    faulty->SetSel(0, -1);
    return 0;
}

void CBTDeviceDlg::OnOK()
{
    // Skipping the base call keeps the dialog open with the faulty field selected.
    if (Validate())
        CXGDialog::OnOK();
}
