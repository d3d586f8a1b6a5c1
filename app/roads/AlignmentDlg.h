// The road list: the job's horizontal alignments grouped by road, with new,
// edit (the road settings), delete and a preview of the selected alignment.
#pragma once

#include "app/mainframe/XGDialog.h"
#include "app/roads/RoadHolder.h"
#include "app/mapview/NDCControl.h"
#include "kits/CGridCtrl.h"
#include "ui/CBtn.h"

class AlignmentKV;
class Alignments;
class AlignmentsCollectionKV;

class CAlignmentDlg : public CXGDialog, public RoadHolder {
    DECLARE_DYNAMIC(CAlignmentDlg)
public:
    enum { IDD = 2171 };
    enum : int {
        IDC_AL_NEW = 2807,
        IDC_AL_EDIT = 1184,
        IDC_AL_DELETE = 1188,
        IDC_AL_MAP = 1186,
        IDC_AL_PREVIEW = 2611,
        IDC_AL_LIST = 1150,
    };
    // Images of the shared road image strip.
    enum { kImageCollapsed = 26, kImageExpanded = 27, kImageAlignment = 28 };

    explicit CAlignmentDlg(CWnd* parent = nullptr);
    ~CAlignmentDlg() override;

    // Called after the dialog is shown: the job's groups, the group new
    // alignments go to (null: chosen by the list), the job file handed on to
    // the road settings.
    void SetAlignments(AlignmentsCollectionKV* groups, Alignments* current, const CString& roadFile);
    void FillList();
    void UpdateButtons();
    // The selected alignment drawn into the map's work area; clearOnly 1
    // just empties it.
    void DrawSelected(int clearOnly);
    void OpenRoadSettings(AlignmentKV* alignment);
    // Drops every pointer into alignment (it is being deleted), or into any
    // alignment when null, and empties the list when the groups go.
    void ForgetAlignment(const AlignmentKV* alignment) override;
    void ForgetGroups();

    // A click on column 0 of row (what the grid's click hands on).
    void ClickRow(int row);
    void DoubleClickRow(int row);

    AlignmentKV* GetSelected() const { return m_selected; }
    Alignments* GetCurrentGroup() const { return m_currentGroup; }
    int GetListShown() const { return m_listShown; }
    CGridCtrl& GetGrid() { return m_grid; }

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;

protected:
    afx_msg void OnPaint();
    afx_msg void OnNew();
    afx_msg void OnEdit();
    afx_msg void OnDelete();
    afx_msg void OnMap();
    afx_msg void OnCancelButton();
    afx_msg void OnListClick(NMHDR* header, LRESULT* result);
    afx_msg void OnListDblClick(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    void LoadImages();
    void Layout();

    CBtn m_btnNew, m_btnEdit, m_btnDelete, m_btnMap;
    CGridImageList m_images;
    CString m_roadFile;
    CNDCControl m_preview;
    CGridCtrl m_grid;
    Alignments* m_currentGroup = nullptr;
    AlignmentKV* m_selected = nullptr;
    AlignmentsCollectionKV* m_groups = nullptr;
    int m_listShown = 0;
};
