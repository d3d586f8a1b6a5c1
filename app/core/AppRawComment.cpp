#include "app/core/FileTexts.h"
#include "app/core/KestrovaApp.h"
#include "app/mainframe/Prompt.h"
#include "app/rawdata/TDSRaw.h"
#include "ui/CLoadStr.h"

namespace {
constexpr UINT IDS_RAW_COMMENT_LABEL = 24112;
constexpr UINT IDS_RAW_COMMENT_TITLE = 24113;
}

void CKestrovaApp::AddRawComment()
{
    CTDSRaw* raw = GetRawFile();
    if (!raw)
        return;
    CString text;
    // A character the log cannot hold is refused with the note kept for
    // mending, never written as '?'.
    for (;;) {
        CPrompt prompt{CString(CLoadStr(IDS_RAW_COMMENT_TITLE))};
        prompt.SetHelpFile(L"Raw_File_Comment.htm");
        if (prompt.AskText(CString(CLoadStr(IDS_RAW_COMMENT_LABEL)), text) != 1)
            return;
        text = prompt.GetInputText();
        if (kv::filetext::NotInAnsi(text).IsEmpty())
            break;
        CPrompt refusal{CString(CLoadStr(IDS_RAW_COMMENT_TITLE)), 4};
        refusal.ShowMessage(kv::filetext::TextMessage(text));
    }
    // An empty note says nothing in the log.
    if (!text.IsEmpty())
        raw->WriteNote(text);
}
