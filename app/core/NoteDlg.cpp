// A point's note text and voice note.
#include "app/core/NoteDlg.h"

#include "app/core/CurrentProject.h"
#include "app/core/KestrovaApp.h"
#include "app/mainframe/Prompt.h"
#include "compute/Pnt.h"
#include "draw/Png.h"
#include "framework/DDX.h"
#include "ui/CHiDpi.h"
#include "ui/CLoadStr.h"
#include "ui/ResourceImage.h"

namespace {

constexpr UINT kTitleFormat = 23286;
constexpr UINT kTitleDelete = 23295;
constexpr UINT kAskDelete = 23296;
// Entry mode of the note field: plain text.
constexpr UINT kTextEntryMode = 256;
constexpr int kImageSize = 32;

struct ButtonSpec {
    int id;
    UINT tip;
    int image, disabledImage;
    int check;
};
const ButtonSpec kButtons[] = {
    {CNoteDlg::IDC_NOTE_RECORD, 23287, 646, 3290, 1},
    {CNoteDlg::IDC_NOTE_PLAY, 23289, 645, 3289, 0},
    {CNoteDlg::IDC_NOTE_STOP, 23291, 647, 3291, 0},
    {CNoteDlg::IDC_NOTE_DELETE, 23293, 695, 3259, 0},
};

void SetDisabledImage(CBtn& button, int imageId, int side)
{
    kv::draw::PngPicture picture;
    if (!kv::nvui::LoadResourceImage(imageId, picture))
        return;
    CHiDpi* dpi = KVGetApp()->GetHiDpi();
    button.SetDisabledIcon(picture.pixels(), dpi ? dpi->ScaleX(side) : side, dpi ? dpi->ScaleY(side) : side);
}

}  // namespace

IMPLEMENT_DYNAMIC(CNoteDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CNoteDlg, CXGDialog)
ON_BN_CLICKED(CNoteDlg::IDC_NOTE_RECORD, OnRecord)
ON_BN_CLICKED(CNoteDlg::IDC_NOTE_PLAY, OnPlay)
ON_BN_CLICKED(CNoteDlg::IDC_NOTE_STOP, OnStop)
ON_BN_CLICKED(CNoteDlg::IDC_NOTE_DELETE, OnDeleteVoice)
ON_EN_KILLFOCUS(CNoteDlg::IDC_NOTE_EDIT, OnNoteKillFocus)
END_MESSAGE_MAP()

CNoteDlg::CNoteDlg(CWnd* pParent) : CXGDialog(IDD, pParent) {}

CNoteDlg::~CNoteDlg() = default;

void CNoteDlg::SetPoint(Pnt* point)
{
    m_pPoint = point;
    if (!point)
        return;
    m_strPointId = point->GetIdTxt();
    m_strNote = point->GetNote();
    CString folder = m_strFolder;
    // The project folder as the point store knows it, so that deleting the
    // point finds the same file.
    if (folder.IsEmpty())
        folder = CurrentProjectFolder();
    m_sound.SetFolder(folder);
    // The point store finds the same file through the same naming.
    m_bVoiceExists = m_sound.SetPointName(m_strPointId);
}

void CNoteDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_NOTE_EDIT, m_editNote);
    DDX_Text(pDX, IDC_NOTE_EDIT, m_strNote);
    DDX_Check(pDX, IDC_NOTE_KEEP, m_bKeepNote);
}

BOOL CNoteDlg::OnInitDialog()
{
    CString title;
    title.Format(CLoadStr(kTitleFormat), m_strPointId.GetString());
    SetTitle(title);
    // Known before the header is made, so that it offers the page.
    SetHelpFile(L"notes.htm");
    CXGDialog::OnInitDialog();

    CBtn* buttons[] = {&m_btnRecord, &m_btnPlay, &m_btnStop, &m_btnDelete};
    for (size_t i = 0; i < 4; ++i) {
        const ButtonSpec& spec = kButtons[i];
        CBtn& button = *buttons[i];
        if (!button.SubclassDlgItem(spec.id, this))
            continue;
        button.Initialize(this, spec.id, spec.image, CString(CLoadStr(spec.tip)), spec.check, kImageSize, 1);
        button.SetAlign(1, TRUE);
        SetDisabledImage(button, spec.disabledImage, kImageSize);
    }
    m_editNote.SetMode(kTextEntryMode);
    m_editNote.SetLimitText(kNoteChars);

    UpdateNoteButtons();
    ShowData();
    return TRUE;
}

void CNoteDlg::UpdateNoteButtons()
{
    const BOOL pressed = m_btnRecord.m_hWnd && m_btnRecord.GetCheck() ? TRUE : FALSE;
    if (m_btnRecord.m_hWnd)
        m_btnRecord.EnableWindow(m_bVoiceExists ? FALSE : TRUE);
    if (m_btnPlay.m_hWnd)
        m_btnPlay.EnableWindow(m_bVoiceExists ? TRUE : FALSE);
    if (m_btnStop.m_hWnd)
        m_btnStop.EnableWindow(pressed);
    if (m_btnDelete.m_hWnd)
        m_btnDelete.EnableWindow(m_bVoiceExists ? TRUE : FALSE);
}

void CNoteDlg::ShowData()
{
    if (m_hWnd)
        UpdateData(FALSE);
}

void CNoteDlg::OnNoteKillFocus()
{
    CString text;
    m_editNote.GetWindowText(text);
    if (text.GetLength() > kNoteChars)
        m_editNote.SetWindowText(text.Left(kNoteChars));
    UpdateData(TRUE);
    ShowData();
}

void CNoteDlg::OnRecord()
{
    if (m_btnRecord.GetCheck()) {
        if (!m_sound.Record()) {
            m_sound.Stop();
            m_btnRecord.SetCheck(0);
            m_sound.DeleteFile();
        }
    } else {
        const bool wasRecording = m_sound.IsRecording();
        m_sound.Stop();
        if (wasRecording)
            m_bVoiceExists = m_sound.FileExists();
    }
    ShowData();
    UpdateNoteButtons();
}

void CNoteDlg::OnStop()
{
    const bool wasRecording = m_sound.IsRecording();
    m_sound.Stop();
    if (wasRecording)
        m_bVoiceExists = m_sound.FileExists();
    m_btnRecord.SetCheck(0);
    ShowData();
    UpdateNoteButtons();
}

void CNoteDlg::OnPlay()
{
    m_sound.Play();
    ShowData();
    UpdateNoteButtons();
}

void CNoteDlg::OnDeleteVoice()
{
    CPrompt prompt{CString(CLoadStr(kTitleDelete))};
    if (prompt.AskYesNo(CString(CLoadStr(kAskDelete)), 0) == 1) {
        m_sound.DeleteFile();
        m_bVoiceExists = 0;
    }
    ShowData();
    UpdateNoteButtons();
}

void CNoteDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    m_sound.Stop();
    CXGDialog::OnOK();
}

void CNoteDlg::OnCancel()
{
    m_sound.Stop();
    CXGDialog::OnCancel();
}
