#include "app/roads/SurfaceMgrDlg.h"

#include "app/core/CurrentProject.h"
#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/project/LXDocKV.h"
#include "app/rawdata/ProjectFiles.h"
#include "framework/CWinApp.h"
#include "app/project/SurfacesKV.h"
#include "framework/controls.h"
#include "model/Surfaces.h"

CSurfaceMgrDlg::CSurfaceMgrDlg() : CXGDialog(IDD, nullptr) {}

CSurfaceMgrDlg::~CSurfaceMgrDlg() = default;

int CSurfaceMgrDlg::AddSurfaceFile(const CString& file, const CString&)
{
    if (file.IsEmpty())
        return 0;
    CString path = file;
    if (path.Find(L'.') >= 0 && CProjectFiles::LastSeparator(path) < 0)
        path = CurrentProjectFolder() + path;
    const CString name = CProjectFiles::ExtractFileName(path);
    OwnedStringMap<Surfaces>& sets = TheLXDoc().SurfaceGroups();
    Surfaces* set = nullptr;
    if (sets.Lookup(name, set))
        return 1;
    // A file that cannot be read gives no set.
    if (!CProjectFiles::FileExists(path))
        return 0;
    set = new Surfaces(&TheLXDoc());
    set->setName(name);
    set->setCache();
    sets.SetAt(name, set);
    return 1;
}

int CSurfaceMgrDlg::GetSetCount() const { return static_cast<int>(TheLXDoc().SurfaceGroups().GetCount()); }

Surfaces* CSurfaceMgrDlg::SetAt(int index) const
{
    if (index < 0)
        return nullptr;
    OwnedStringMap<Surfaces>& sets = TheLXDoc().SurfaceGroups();
    int n = 0;
    for (POSITION pos = sets.GetStartPosition(); pos;) {
        CString key;
        Surfaces* set = nullptr;
        sets.GetNextAssoc(pos, key, set);
        if (!set)
            continue;
        if (n++ == index)
            return set;
    }
    return nullptr;
}

CString CSurfaceMgrDlg::GetSurfaceFile(int index) const
{
    if (!SetAt(index))
        return CString();
    CString path = m_surfaceFile;
    CString folder = CurrentProjectFolder();
    CString lower = path;
    lower.MakeLower();
    folder.MakeLower();
    if (!folder.IsEmpty() && lower.Find(folder) == 0)
        path = path.Mid(folder.GetLength());
    return path;
}

CString CSurfaceMgrDlg::GetSurfaceConf(int index) const
{
    Surfaces* set = SetAt(index);
    if (!set)
        return CString();
    CString conf;
    conf.Format(L"%d", set->textVisible());
    for (int i = 0; Surfaces* each = SetAt(i); ++i) {
        conf += L",";
        conf += each->getName();
    }
    return conf;
}

void CSurfaceMgrDlg::RemoveAllSurfaces()
{
    TheLXDoc().SurfaceGroups().DeleteAll();
    if (GetSafeHwnd())
        CloseModeless();
}

void CSurfaceMgrDlg::RefreshSurfaceList()
{
    if (m_hWnd)
        Invalidate(FALSE);
}

void CSurfaceMgrDlg::FillSurfaceCombo(CComboBox* combo)
{
    if (!combo || !combo->m_hWnd)
        return;
    const int was = combo->GetCurSel();
    const DWORD_PTR chosen = was >= 0 ? combo->GetItemData(was) : 0;
    combo->ResetContent();
    SurfacesCollectionKV& sets = TheLXDoc().SurfaceGroups();
    for (POSITION pos = sets.GetStartPosition(); pos;) {
        CString key;
        Surfaces* set = nullptr;
        sets.GetNextAssoc(pos, key, set);
        auto* owned = dynamic_cast<SurfacesKV*>(set);
        if (!owned)
            continue;
        for (POSITION sp = owned->surfaces().GetStartPosition(); sp;) {
            CString name;
            SurfaceKV* surface = nullptr;
            owned->surfaces().GetNextAssoc(sp, name, surface);
            if (!surface)
                continue;
            const int index = combo->AddString(name);
            if (index < 0)
                continue;
            combo->SetItemData(index, reinterpret_cast<DWORD_PTR>(static_cast<Surface*>(surface)));
            if (reinterpret_cast<DWORD_PTR>(static_cast<Surface*>(surface)) == chosen)
                combo->SetCurSel(index);
        }
    }
}
