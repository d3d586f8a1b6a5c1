/*
 * Offers the kind of backsight setup as picture buttons and leaves the answer in three public int
 * flags for the caller to read once the dialog closes. OnInitDialog attaches and labels the
 * buttons from one table, hides the multi-distance one and starts from the single backsight. Each
 * click handler passes its own pattern to Choose, which writes the flags and the button checks
 * together so that they cannot drift apart.
 */
#include "app/tsui/DlgBacksightMethod.h"

#include "ui/CLoadStr.h"

namespace {
constexpr UINT IDS_TITLE = 15980;
constexpr UINT IDS_SINGLE = 15996;
constexpr UINT IDS_MULTI_DISTANCE = 15997;
constexpr UINT IDS_MULTI_ANGLES = 15998;
constexpr int kImageSingle = 3417;
constexpr int kImageMultiAngles = 3418;
constexpr int kImageMultiDistance = 3419;
constexpr int kImageSize = 32;
}  // namespace

IMPLEMENT_DYNAMIC(CDlgBacksightMethod, CXGDialog)

BEGIN_MESSAGE_MAP(CDlgBacksightMethod, CXGDialog)
ON_BN_CLICKED(CDlgBacksightMethod::IDC_SINGLE, OnSingle)
ON_BN_CLICKED(CDlgBacksightMethod::IDC_MULTI_DISTANCE, OnMultiDistance)
ON_BN_CLICKED(CDlgBacksightMethod::IDC_MULTI_ANGLES, OnMultiAngles)
END_MESSAGE_MAP()

CDlgBacksightMethod::CDlgBacksightMethod(CWnd* pParent) : CXGDialog(IDD, pParent) {}

BOOL CDlgBacksightMethod::OnInitDialog()
{
    SetTitle(CString(CLoadStr(IDS_TITLE)));
    SetHelpFile(L"Backsight_Method.htm");
    SetButtonLayout(1);
    CXGDialog::OnInitDialog();
    struct {
        CBtn& button;
        int id;
        UINT tip;
        int image;
    } buttons[] = {{m_btnSingle, IDC_SINGLE, IDS_SINGLE, kImageSingle},
                   {m_btnMultiDistance, IDC_MULTI_DISTANCE, IDS_MULTI_DISTANCE, kImageMultiDistance},
                   {m_btnMultiAngles, IDC_MULTI_ANGLES, IDS_MULTI_ANGLES, kImageMultiAngles}};
    for (auto& b : buttons) {
        // A control that cannot be attached is passed over, so the remaining buttons still get
        // their picture and words.
        if (!b.button.SubclassDlgItem(b.id, this))
            continue;
        const CString tip(CLoadStr(b.tip));
        b.button.Initialize(this, b.id, b.image, tip, 1, kImageSize, 1);
        // The words stay beside the picture: they tell the choice.
        b.button.SetWindowText(tip);
    }
    // With this button hidden the surveyor picks between single and multi-angles; its flag and
    // handler stay in place.
    if (CWnd* distance = GetDlgItem(IDC_MULTI_DISTANCE))
        distance->ShowWindow(SW_HIDE);
    // Every setup starts from the single backsight.
    Choose(1, 0, 0);
    return TRUE;
}

// The caller must pass a single 1, as nothing here checks it. OnMultiAngles passes 0, 0, 1:
// m_multiAngles becomes 1, the other two flags become 0, and IDC_MULTI_ANGLES is left as the one
// checked button.
void CDlgBacksightMethod::Choose(int single, int distance, int angles)
{
    m_single = single;
    m_multiDistance = distance;
    m_multiAngles = angles;
    CheckDlgButton(IDC_SINGLE, single ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_MULTI_DISTANCE, distance ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_MULTI_ANGLES, angles ? BST_CHECKED : BST_UNCHECKED);
}

void CDlgBacksightMethod::OnSingle() { Choose(1, 0, 0); }

void CDlgBacksightMethod::OnMultiDistance() { Choose(0, 1, 0); }

void CDlgBacksightMethod::OnMultiAngles() { Choose(0, 0, 1); }
