// The surface manager: every surface of the job in its set, with the three
// displays of each (contours, triangle edges, shaded faces) switched by a tap
// on their images; a surface is built in the surface library while one of
// its displays is on. Opens surface files as sets, exports a surface to one,
// removes file sets, and leads to the surface settings and volumes. Also the
// project settings' way to remember and reopen the surface files.
#pragma once

#include <utility>
#include <vector>

#include "app/mainframe/XGDialog.h"
#include "core/CString.h"
#include "framework/commonctrls.h"
#include "framework/controls.h"
#include "ui/CBtn.h"

class CComboBox;
class Surface;
class SurfaceKV;
class Surfaces;
class SurfacesKV;

class CSurfaceMgrDlg : public CXGDialog {
public:
    static constexpr UINT IDD = 2039;
    enum : int {
        IDC_SM_VOLUME = 1152,
        IDC_SM_SETTINGS = 1151,
        IDC_SM_EXPORT = 1263,
        IDC_SM_OPEN = 1153,
        IDC_SM_REMOVE = 1157,
        IDC_SM_TREE = 1375,
    };
    // Tree images.
    enum : int { kImageOff = 0, kImageOn = 1, kImagePartly = 2, kImageSet = 3 };
    // Item data of the display items: which display they switch.
    enum : int { kDisplayLines = 0, kDisplayEdges = 1, kDisplayFaces = 2 };

    CSurfaceMgrDlg();
    ~CSurfaceMgrDlg() override;

    // Opens a surface file as a set of the job through the job's surface
    // collection; a name with an extension and no folder is taken from the
    // project folder. The configuration (GetSetConfig's text) shows again
    // the surfaces that were shown. 1 when the set is there (its path
    // remembered for the project settings), 0 when the file cannot be read.
    int OpenSetFile(const CString& file, const CString& conf);
    // The n-th opened surface file that is still a set of the job (relative
    // to the project folder when it lies there); empty past the last.
    CString GetSetFileName(int index) const;
    // "%d" of that set's text display flag, then "," and the name of every
    // set of the job, then for every surface of the set that is shown ","
    // its name, ":" and what it shows (lines 1, edges 2, faces 4, added);
    // empty when there is no such file.
    CString GetSetConfig(int index) const;
    // The same ",name:bits" list for the program's own set ("User
    // Surfaces"), kept beside the layers; RestoreOwnSet shows and builds
    // them again when the project is opened.
    CString GetOwnSetConfig() const;
    void RestoreOwnSet(const CString& conf);
    // The same for the sets that come with the job and have no file of
    // their own (the surfaces of a LandXML background layer): for each set
    // with a surface shown, its name and its ",name:bits" list, the sets
    // separated by "|"; RestoreJobSets shows and builds them again once the
    // layers are read.
    CString GetJobSetsConfig() const;
    void RestoreJobSets(const CString& conf);
    // Project closed: every set of the job goes, with the tree, the
    // remembered files and the manager's window.
    void RemoveAllSets();
    int GetSetCount() const;
    // The tree shows the sets: rebuilt after a new job scene, else the new
    // sets added.
    void RefreshSurfaceList();
    // A new job scene: the next refresh rebuilds the tree.
    void ResetTreeFilled() { m_treeFilled = 0; }
    // The job's surfaces were made anew or some deleted: the tree's items
    // point at surfaces that may be gone, so they go with the tree-filled
    // flag; an open manager shows the sets that are left at once.
    void ClearCachedSurface();
    // Builds or clears every surface as its displays ask (force 1: builds
    // every displayed surface again); a failed build is told and the others
    // go on.
    void RefreshAllSurfaces(int force);
    // Fills combo with the built surfaces of the job (item data the
    // surface), the active one selected, else the first; disabled when
    // empty.
    static void FillSurfaceCombo(CComboBox* combo);
    // Refilled when the manager closes.
    void SetPendingCombo(CComboBox* combo) { m_pendingCombo = combo; }
    CComboBox* GetPendingCombo() const { return m_pendingCombo; }

    CTreeCtrl& GetTree() { return m_tree; }
    // The tree item of that set, surface or display (null when none).
    HTREEITEM FindSetItem(const Surfaces* set) const;
    HTREEITEM FindSurfaceItem(const Surface* surface) const;
    HTREEITEM FindDisplayItem(const Surface* surface, int display) const;
    // What a tap on an item's image does; 1 when it switched a display.
    int TapImage(HTREEITEM item);
    // The selected built surface (messages shown with showMessages 1).
    SurfaceKV* GetSelectedSurface(int showMessages);
    // The surface file path last opened or restored (full path).
    CString m_surfaceFile;

    BOOL OnInitDialog() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPaint();
    afx_msg void OnVolume();
    afx_msg void OnSettings();
    afx_msg void OnExport();
    afx_msg void OnOpen();
    afx_msg void OnRemove();
    afx_msg void OnTreeClick(NMHDR* header, LRESULT* result);
    afx_msg void OnTreeDblClk(NMHDR* header, LRESULT* result);
    afx_msg void OnTreeSelChanged(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    // Shows the set's surfaces as the configuration says and builds them.
    void RestoreDisplays(SurfacesKV* set, const CString& conf);
    void FillTree(int keep);
    void AddDisplayItems(HTREEITEM surfaceItem);
    void UpdateCheckImages();
    void UpdateRemoveButton();
    void Tell(UINT message, const CString& detail = CString());
    SurfacesKV* FileSetAt(int index, CString* path) const;
    // Takes the set out of the job: its surfaces are cleared from the
    // library, forgotten as active, staking or road surface, and deleted.
    void RemoveSet(SurfacesKV* set);
    void Layout();

    CBtn m_btnVolume, m_btnSettings, m_btnExport, m_btnOpen, m_btnRemove;
    CTreeCtrl m_tree;
    CImageList m_images;
    int m_treeFilled = 0;
    CComboBox* m_pendingCombo = nullptr;
    // Each opened surface file: its set's name and its full path, in the
    // order opened.
    std::vector<std::pair<CString, CString>> m_setFiles;
};
