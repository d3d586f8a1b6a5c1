// A point's note text and voice note: typed, recorded, played and deleted.
#pragma once

#include "app/core/Sound.h"
#include "app/mainframe/XGDialog.h"
#include "core/CString.h"
#include "model/CCgPointDB.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"

class Pnt;

class CNoteDlg : public CXGDialog {
    DECLARE_DYNAMIC(CNoteDlg)
public:
    enum { IDD = 2105 };
    enum : int {
        IDC_NOTE_EDIT = 1286,
        IDC_NOTE_KEEP = 1411,
        IDC_NOTE_RECORD = 1723,
        IDC_NOTE_PLAY = 1732,
        IDC_NOTE_STOP = 1333,
        IDC_NOTE_DELETE = 1735,
    };
    // The longest note kept (characters): what the point table holds.
    static constexpr int kNoteChars = CCgPointDB::kNoteWidth;

    explicit CNoteDlg(CWnd* pParent = nullptr);
    ~CNoteDlg() override;

    // The folder the voice file lives in; the open project's folder when
    // none is set. Set before SetPoint.
    void SetFolder(const CString& folder) { m_strFolder = folder; }
    // The point annotated (not owned): its identifier, note and voice file.
    void SetPoint(Pnt* point);
    CSound& GetSound() { return m_sound; }
    int HasVoiceNote() const { return m_bVoiceExists; }

    // Read by the caller after OK.
    CString m_strNote;
    int m_bKeepNote = 0;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnRecord();
    afx_msg void OnPlay();
    afx_msg void OnStop();
    afx_msg void OnDeleteVoice();
    afx_msg void OnNoteKillFocus();
    DECLARE_MESSAGE_MAP()

private:
    void UpdateNoteButtons();
    void ShowData();

    CBtn m_btnRecord;
    CBtn m_btnPlay;
    CBtn m_btnStop;
    CBtn m_btnDelete;
    CEditEx m_editNote;
    CString m_strPointId;
    CString m_strFolder;
    CSound m_sound;
    Pnt* m_pPoint = nullptr;
    int m_bVoiceExists = 0;
};
