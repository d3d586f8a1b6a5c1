// The import and export commands of the application and the COGO history.
#include <cstdio>
#include <memory>

#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/KestrovaView.h"
#include "app/core/SettingsXML.h"
#include "app/figures/ImportShape.h"
#include "app/mainframe/FileBrowse.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/points/AsciiOutEngine.h"
#include "app/points/AsciiOutFormat.h"
#include "app/points/AsciiOutSpec.h"
#include "app/points/AsciiOutSpecDlg.h"
#include "app/points/DlgExportDXF.h"
#include "app/points/DlgImportXYZ.h"
#include "app/points/DlgResults.h"
#include "app/points/FeatureDB.h"
#include "app/points/FieldBookExport.h"
#include "app/project/LXDocKV.h"
#include "app/rawdata/ProjectFiles.h"
#include "app/rawdata/TDSRaw.h"
#include "compute/file_utils.h"
#include "core/wcrt.h"
#include "kits/CProgressWnd.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT kAsciiFileTitle = 16054;
constexpr UINT kAsciiExportTitle = 16055;
constexpr UINT kLandXMLTitle = 22011;
constexpr UINT kFieldBookTitle = 22013;
constexpr UINT kQVR33Title = 22050;
constexpr UINT kQVR33LeftOut = 29480, kQVR33LeftOutOne = 29481;
constexpr UINT kQVR33DescriptionsLeftOut = 31444, kQVR33DescriptionsLeftOutOne = 31445;
constexpr UINT kQVR33JobNameCut = 38192;
constexpr UINT kShapefileImportTitle = 15596;
constexpr UINT kShapefileExportTitle = 21898;
constexpr UINT kCogoHistoryTitle = 22024;
constexpr UINT kExportFailed = 16316;
constexpr UINT kExportCancelled = 16302;
constexpr UINT kAndMore = 31443;
constexpr int kFlagsSave = 20;
constexpr int kFlagsOpen = 2;

// The map view of the main window: its active view, else the open
// document's first one.
CKestrovaView* MapView(CKestrovaApp& app)
{
    auto* frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd);
    if (frame)
        if (auto* view = dynamic_cast<CKestrovaView*>(frame->GetActiveView()))
            return view;
    CKestrovaDoc* doc = app.GetDocument();
    return doc ? dynamic_cast<CKestrovaView*>(doc->GetFirstView()) : nullptr;
}

// One modal file question; 1 when a file was chosen.
int AskForFile(CFileBrowse& browse, UINT title, const wchar_t* help, int flags, const wchar_t* filter,
               const wchar_t* pattern, const CString& folder)
{
    browse.SetTitle(CString(CLoadStr(title)));
    if (help)
        browse.SetHelpFile(help);
    browse.SetFlags(flags);
    browse.SetFilter(pattern, filter);
    browse.SetFolder(folder);
    return browse.DoModal() == 1 ? 1 : 0;
}

void ShowResult(UINT title, const CString& text)
{
    CPrompt prompt(CString(CLoadStr(title)), 4);
    prompt.ShowMessage(text, CString(), nullptr, 594, 628);
}

// "Written to" only for a file that was written (1): a surveyor who reads it
// leaves the field believing the export is there. A run the surveyor
// stopped (-1) is told as stopped, not as a file that failed.
void ReportExport(int written, CFileBrowse& browse, UINT title)
{
    if (written == 1) {
        browse.ShowPathMessage();
        return;
    }
    if (written < 0) {
        ShowResult(title, CString(CLoadStr(kExportCancelled)));
        return;
    }
    CString text;
    text.Format(CString(CLoadStr(kExportFailed)), browse.GetPathName().GetString());
    ShowResult(title, text);
}

}  // namespace

void CKestrovaApp::ImportAscii()
{
    {
        CDlgImportXYZ dialog(nullptr);
        // The exports write into the project folder: the file to read back
        // is there.
        dialog.SetFolder(GetProjectPath().IsEmpty() ? GetDataPath() : GetProjectPath());
        dialog.DoModal();
    }
    if (CKestrovaView* view = MapView(*this))
        view->FitToExtents();
}

void CKestrovaApp::ExportAscii()
{
    CSettingsXML* store = GetSettingsXML();
    CKestrovaDoc* doc = GetDocument();
    if (!store || !doc)
        return;
    CAsciiOutFormatCollection formats(store);
    formats = *store->GetAsciiOutputFormats();
    CAsciiOutSpec spec(&formats);
    spec = *store->GetAsciiOutputSpec();

    CString error;
    {
        CAsciiOutSpecDlg dialog(nullptr);
        dialog.LoadFromSpec(&spec, &formats);
        if (dialog.DoModal() != IDOK)
            return;
        // The verdict of the check stays in error for the failure message.
        dialog.StoreToSpec(&spec, &error);
    }
    *store->GetAsciiOutputFormats() = formats;
    store->SetAsciiOutputSpec(spec);
    // The program folder's "Settings.xml".
    store->SaveAs(CSettingsXML::DefaultPath());

    CFileBrowse browse;
    if (!AskForFile(browse, kAsciiFileTitle, nullptr, kFlagsSave, L"Text Files (*.txt)|*.txt||", L"*.txt",
                    GetProjectPath()))
        return;
    CProgressWnd progress(m_pMainWnd, CString(CLoadStr(kAsciiExportTitle)), FALSE, TRUE);
    CProjectFiles* files = doc->GetProjectFiles();
    CAsciiOutEngine engine;
    CString message;
    const int ok = engine.Run(browse.GetPathName(), files ? files->GetRawFile(1) : CString(), &spec,
                              doc->GetPointStore(), &message, &error, &progress);
    ShowResult(kAsciiExportTitle, ok == 1 ? message : error);
}

void CKestrovaApp::ExportDXF()
{
    CDlgExportDXF dialog(nullptr);
    dialog.SetFolder(GetProjectPath());
    dialog.DoModal();
}

void CKestrovaApp::ExportLandXML()
{
    CFileBrowse browse;
    if (!AskForFile(browse, kLandXMLTitle, L"LandXML_Export.htm", kFlagsSave, L"LandXML (*.xml)|*.xml||", L"*.xml",
                    GetProjectPath()))
        return;
    // The job's points are the table's as they stand; only the survey block
    // is made from the log, and the log is read again only when that can
    // change it.
    if (m_pRawFile)
        m_pRawFile->RefreshSurvey();
    if (TheLXDoc().ExportLandXML(browse.GetPathName(), 0, 1, 1, 0, 0, 0) == 1)
        browse.ShowPathMessage();
}

void CKestrovaApp::ExportFieldBook()
{
    CKestrovaDoc* doc = GetDocument();
    CFileBrowse browse;
    if (!AskForFile(browse, kFieldBookTitle, L"FBK_Export.htm", kFlagsSave, L"Fieldbook (*.fbk)|*.fbk||", L"*.fbk",
                    GetProjectPath()))
        return;
    CString name;
    if (doc)
        doc->GetProjectName(name);
    ReportExport(::ExportFieldBook(browse.GetPathName(), name), browse, kFieldBookTitle);
}

void CKestrovaApp::ExportQVR33()
{
    CFileBrowse browse;
    if (!AskForFile(browse, kQVR33Title, L"QVR_File_Export.htm", kFlagsSave, L" QVR (*.qvr)|*.qvr||", L"*.qvr",
                    GetProjectPath()))
        return;
    int written = m_pRawFile ? m_pRawFile->ProcessFile(CTDSRaw::kQVR33, browse.GetPathName(), 1) : 0;
    if (!written && m_pRawFile && m_pRawFile->GetStoppedAtLine() > 0)
        written = -1;
    ReportExport(written, browse, kQVR33Title);
    // A name the format's field cannot hold is left out whole, never cut
    // into another point's name: the surveyor learns which, the first few
    // by name and the rest counted.
    auto tell = [&](const std::vector<CString>& names, int count, UINT many, UINT one) {
        if (written != 1 || count <= 0)
            return;
        CString list;
        for (const CString& name : names)
            list += (list.IsEmpty() ? L"" : L", ") + name;
        if (count > static_cast<int>(names.size()))
            list.AppendFormat(CString(CLoadStr(kAndMore)).GetString(), count - static_cast<int>(names.size()));
        CString text;
        text.Format(CLoadStr::ForCount(many, one, count), count, list.GetString());
        ShowResult(kQVR33Title, text);
    };
    if (m_pRawFile) {
        tell(m_pRawFile->GetQvr33LeftOut(), m_pRawFile->GetQvr33LeftOutCount(), kQVR33LeftOut, kQVR33LeftOutOne);
        tell(m_pRawFile->GetQvr33DescriptionsLeftOut(), m_pRawFile->GetQvr33DescriptionsLeftOutCount(),
             kQVR33DescriptionsLeftOut, kQVR33DescriptionsLeftOutOne);
    }
    // The job record's name field holds 16 characters: a longer project
    // name is told with what the record holds of it.
    if (const CString job = m_pRawFile ? m_pRawFile->GetQvr33JobNameCut() : CString(); written && !job.IsEmpty()) {
        CString text;
        text.Format(CLoadStr(kQVR33JobNameCut), job.GetString(), job.Left(16).GetString());
        ShowResult(kQVR33Title, text);
    }
}

void CKestrovaApp::ExportShapefile()
{
    // Without attribute definitions the points and figures still go out.
    CFeatureDB empty;
    CFeatureDB* tables = GetFeatureDB() ? GetFeatureDB() : &empty;
    // Proposed in the project folder under a name of its own: the
    // project's name alone is its point table's. A name that would reach
    // one of the project's tables is refused while the chooser stays open.
    CString name;
    if (CKestrovaDoc* doc = GetDocument())
        doc->GetProjectName(name);
    CFileBrowse browse;
    if (!name.IsEmpty())
        browse.SetProposedName(name + L"_GIS.shp");
    browse.SetAcceptCheck([tables](const CString& path) { return tables->RefusedShapefileName(path); });
    if (!AskForFile(browse, kShapefileExportTitle, L"shape_file_export.htm", kFlagsSave, L"Shapefile (*.shp)|*.shp||",
                    L"*.shp", GetProjectPath()))
        return;
    tables->ExportShapefiles(browse.GetPathName());
}

void CKestrovaApp::ImportShapefile()
{
    CImportShape importer;
    CFileBrowse browse;
    if (!AskForFile(browse, kShapefileImportTitle, nullptr, kFlagsOpen, L"Shapefile (*.shp)|*.shp||", L"*.shp",
                    GetDataPath()))
        return;
    CString message, error;
    int ok = 0;
    {
        CProgressWnd progress(m_pMainWnd, CString(CLoadStr(kShapefileImportTitle)), FALSE, TRUE);
        ok = importer.Import(browse.GetPathName(), &message, &error, &progress);
    }
    ShowResult(kShapefileImportTitle, ok == 1 ? message : error);
}

CString CKestrovaApp::GetCogoHistoryPath() const
{
    const CString folder = GetProjectPath();
    return folder.IsEmpty() ? CString() : folder + L"CogoCalcs.txt";
}

void CKestrovaApp::AppendCogoHistory(const CString& text)
{
    const CString path = GetCogoHistoryPath();
    if (path.IsEmpty() || text.IsEmpty())
        return;
    FILE* file = _wfopen(path, L"a+c");
    if (!file)
        return;
    fldrpt_cogoResults(text.GetString(), file);
    std::fclose(file);
}

void CKestrovaApp::ViewCogoHistory(const CString& title)
{
    CDlgResults viewer(nullptr, CDlgResults::IDD);
    viewer.SetTitle(title.IsEmpty() ? CString(CLoadStr(kCogoHistoryTitle)) : title);
    viewer.SetFileName(GetCogoHistoryPath());
    viewer.SetHelpFile(L"COGO_History.htm");
    viewer.DoModal();
}
