// The background layer manager as the menus and the key map open it.
#include "app/core/CurrentProject.h"
#include "app/mainframe/FileBrowse.h"
#include "app/mapview/BackGndMgrDlg.h"

namespace {
// The add-file dialog's patterns by file kind.
const wchar_t* PatternsOf(int kind)
{
    switch (kind) {
    case 1:
        return L"*.dxf";
    case 2:
        return L"*.xml";
    case 3:
        return L"*.jpg;*.tif";
    default:
        return nullptr;
    }
}
}  // namespace

void CBackGndMgrDlg::ShowManager(int refresh, int addFile, int kind)
{
    ShowModeless(1);
    if (refresh && m_hWnd)
        Invalidate(FALSE);
    const wchar_t* patterns = PatternsOf(kind);
    if (!addFile || !patterns)
        return;
    CFileBrowse browse;
    browse.SetFilter(patterns);
    browse.SetFolder(CurrentProjectFolder());
    if (browse.DoModal() == 1 && !browse.GetPathName().IsEmpty())
        AddLayerFromFile(browse.GetPathName(), CString());
}
