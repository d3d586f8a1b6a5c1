// The background layer manager as the menus and the key map open it.
#include "app/core/CurrentProject.h"
#include "app/mainframe/FileBrowse.h"
#include "app/mapview/BackGndMgrDlg.h"
#include "app/rawdata/ProjectFiles.h"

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
    if (browse.DoModal() != 1 || browse.GetPathName().IsEmpty())
        return;
    // The surveyor's choice is loaded at once, each kind by its loader; a
    // file listed already (the same path exactly) is not loaded twice.
    const CString path = browse.GetPathName();
    for (const auto& layer : m_layers)
        if (layer->path == path)
            return;
    CString extension = CProjectFiles::GetFileExtension(path);
    extension.MakeLower();
    if (extension == L"dxf")
        AddDxfFile(path, CString());
    else if (extension == L"xml")
        AddLandXmlFile(path, CString(), 0, 1);
    else if (extension == L"jpg" || extension == L"tif")
        AddImageFile(path, extension, CString());
}
