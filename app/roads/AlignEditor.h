// The horizontal alignment editor: the elements of a road alignment in a
// grid with their lengths and end stations; add, edit and delete elements;
// OK keeps the edits, Cancel puts back the list as it was opened. The work
// on the list is AlignEditLogic's; the element editors are owned here.
#pragma once

#include <functional>

#include "app/mainframe/XGDialog.h"
#include "app/roads/RoadHolder.h"
#include "app/mapview/NDCControl.h"
#include "app/roads/AlignEditLogic.h"
#include "app/roads/ChainEditor.h"
#include "app/roads/CurveEditor.h"
#include "app/roads/LineEditor.h"
#include "app/roads/SCSEditor.h"
#include "app/roads/SpiralEditor.h"
#include "kits/CGridCtrl.h"
#include "ui/CBtn.h"

class AlignmentKV;

class CAlignEditor : public CXGDialog, public RoadHolder {
    DECLARE_DYNAMIC(CAlignEditor)
public:
    enum { IDD = 2114 };
    enum : int {
        IDC_AE_DELETE = 1721,
        IDC_AE_ADD = 1718,
        IDC_AE_EDIT = 1015,
        IDC_AE_PREVIEW_TOGGLE = 1722,
        IDC_AE_MAP = 1723,
        IDC_AE_PREVIEW = 2611,
        IDC_AE_GRID = 1150,
    };
    enum : UINT { ID_NEW_LINE = 31508, ID_NEW_CURVE, ID_NEW_SPIRAL, ID_NEW_SCS, ID_NEW_CHAIN };
    // Told on closing: 1 after OK, 0 after Cancel.
    using Done = std::function<void(int ok)>;

    explicit CAlignEditor(CWnd* parent = nullptr);
    ~CAlignEditor() override;

    // Called after the editor is shown: edits alignment's elements.
    void SetAlignment(AlignmentKV* alignment, Done done);
    // What an element editor hands back on closing.
    void OnElementEdited(Object* element, double directionChange, int changed);
    // The alignment is being deleted (null: any).
    void ForgetAlignment(const AlignmentKV* alignment) override;

    AlignEditLogic& Logic() { return m_logic; }
    CLineEditor& LineEditor() { return m_lineEditor; }
    // Also the curve calculator of the calculations menu.
    CCurveEditor& CurveEditor() { return m_curveEditor; }
    CChainEditor& ChainEditor() { return m_chainEditor; }
    CSpiralEditor& SpiralEditor() { return m_spiralEditor; }
    CSCSEditor& GroupEditor() { return m_scsEditor; }
    CGridCtrl& GetGrid() { return m_grid; }
    void SelectRow(int row);
    // Opens the editor of the selected element; 0 when it has none.
    int EditSelected();

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    void OnOK() override;
    void OnCancel() override;

    // 1 while the editor's small preview is shown.
    int IsPreviewShown() const { return m_previewShown; }

protected:
    afx_msg void OnPaint();
    afx_msg void OnPreviewToggle();
    afx_msg void OnMap();
    afx_msg void OnAdd();
    afx_msg void OnNewLine();
    afx_msg void OnNewCurve();
    afx_msg void OnNewChain();
    afx_msg void OnNewSpiral();
    afx_msg void OnNewSpiralCurveSpiral();
    afx_msg void OnEdit();
    afx_msg void OnDelete();
    afx_msg void OnGridClick(NMHDR* header, LRESULT* result);
    afx_msg void OnGridDblClick(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    void FillGrid();
    void UpdateButtons();
    void Finish(int ok);
    void Layout();
    // The alignment on the map's road work segment (whole 1: all of it drawn
    // again) with the selected element highlighted; the preview follows.
    void DrawPreview(int whole);
    // While the editor is open the elements show in its drawing only: their
    // own segments are emptied; on closing they are drawn there again.
    void EmptyElementSegments();
    static void RedrawElementSegments(AlignmentKV* alignment);

    int m_previewShown = 0;
    int m_previewReady = 0;

    CBtn m_btnDelete, m_btnAdd, m_btnEdit, m_btnPreview, m_btnMap;
    CNDCControl m_preview;
    CGridCtrl m_grid;
    CGridImageList m_images;
    AlignEditLogic m_logic;
    CLineEditor m_lineEditor;
    CCurveEditor m_curveEditor;
    CChainEditor m_chainEditor;
    CSpiralEditor m_spiralEditor;
    CSCSEditor m_scsEditor;
    Done m_done;
};
