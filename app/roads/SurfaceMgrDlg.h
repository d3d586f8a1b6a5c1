// The surface manager: the job's surface sets (one per opened binary surface
// file) and the entries the project settings file remembers them by.
#pragma once

#include "app/mainframe/XGDialog.h"
#include "core/CString.h"

class CComboBox;
class Surfaces;

class CSurfaceMgrDlg : public CXGDialog {
public:
    static constexpr UINT IDD = 2039;

    CSurfaceMgrDlg();
    ~CSurfaceMgrDlg() override;

    // Opens a surface file as a set of the job, keyed by its file name; a
    // name with an extension and no folder is taken from the project folder.
    // The configuration text is not used. 1 when the set is there.
    int AddSurfaceFile(const CString& file, const CString& conf);
    int OpenSetFile(const CString& file, const CString& conf) { return AddSurfaceFile(file, conf); }
    // The current surface file (relative to the project folder when it lies
    // there) while the job has more than n sets; else empty.
    CString GetSurfaceFile(int index) const;
    CString GetSetFileName(int index) const { return GetSurfaceFile(index); }
    // "%d" of the n-th set's text display flag, then "," and the name of
    // every set; empty when there is no n-th set.
    CString GetSurfaceConf(int index) const;
    CString GetSetConfig(int index) const { return GetSurfaceConf(index); }
    // Deletes every surface set of the job and closes the manager's window.
    void RemoveAllSurfaces();
    void RemoveAllSets() { RemoveAllSurfaces(); }
    int GetSetCount() const;
    // The manager shows the sets as they are now.
    void RefreshSurfaceList();
    // Refills combo with every surface of the job (item data the surface),
    // keeping the surface it showed selected when it is still there.
    static void FillSurfaceCombo(CComboBox* combo);

    // The surface file last opened or restored (full path).
    CString m_surfaceFile;

private:
    Surfaces* SetAt(int index) const;
};
