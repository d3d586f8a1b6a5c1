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
    CPrompt prompt{CString(CLoadStr(IDS_RAW_COMMENT_TITLE))};
    prompt.SetHelpFile(L"Raw_File_Comment.htm");
    if (prompt.AskText(CString(CLoadStr(IDS_RAW_COMMENT_LABEL)), CString()) != 1)
        return;
    const CString text = prompt.GetInputText();
    // An empty note says nothing in the log.
    if (!text.IsEmpty())
        raw->WriteNote(text);
}
