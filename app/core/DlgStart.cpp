#include "app/core/DlgStart.h"

#include "framework/DialogTemplate.h"

namespace {

constexpr int IDC_DATA_FOLDER = 2806;

// The layout used when the resource library carries no template of its own
// (design pixels of the quarter-VGA screen).
const kv::ui::DialogTemplate& fallback_template()
{
    static const kv::ui::DialogTemplate t = [] {
        kv::ui::DialogTemplate d;
        d.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
        d.cx = 240;
        d.cy = 300;
        d.caption = L"Kestrova";
        d.fontFace = L"Tahoma";
        d.pointSize = 8;
        kv::ui::DialogItem folder;
        folder.className = L"STATIC";
        folder.id = IDC_DATA_FOLDER;
        folder.style = WS_VISIBLE;
        folder.x = 8;
        folder.y = 8;
        folder.cx = 224;
        folder.cy = 20;
        d.items.push_back(folder);
        kv::ui::DialogItem cancel;
        cancel.className = L"BUTTON";
        cancel.id = IDCANCEL;
        cancel.text = L"Cancel";
        cancel.style = WS_VISIBLE | WS_TABSTOP;
        cancel.x = 160;
        cancel.y = 268;
        cancel.cx = 72;
        cancel.cy = 24;
        d.items.push_back(cancel);
        return d;
    }();
    return t;
}

}  // namespace

IMPLEMENT_DYNCREATE(CDlgStart, CDialog)

BEGIN_MESSAGE_MAP(CDlgStart, CDialog)
END_MESSAGE_MAP()

CDlgStart::CDlgStart(CWnd* parent) : CDialog(IDD, parent) {}

CDlgStart::~CDlgStart() = default;

INT_PTR CDlgStart::Run(CNewProjEngine* engine)
{
    m_pEngine = engine;
    m_chosenPath.Empty();
    if (!FindTemplate())
        InitModalIndirect(&fallback_template(), m_pParentWnd);
    return DoModal();
}

BOOL CDlgStart::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CWnd* folder = GetDlgItem(IDC_DATA_FOLDER))
        folder->SetWindowText(m_dataFolder);
    return TRUE;
}
