// The chain element editor: the ordered job points that form a chain element
// of a horizontal alignment. Points are added by name (picked on the map or
// from a picked line), deleted or cleared; OK may turn the points into a new
// vertical profile of the alignment; Cancel puts the chain back.
#pragma once

#include <functional>

#include "app/mainframe/XGDialog.h"
#include "kits/CGridCtrl.h"
#include "ui/CBtn.h"

class AlignmentKV;
class ChainKV;
class Object;
class CgPointKV;
class FigInfo;
class ProfAlignKV;

class CChainEditor : public CXGDialog {
    DECLARE_DYNAMIC(CChainEditor)
public:
    enum { IDD = 2630 };
    enum : int {
        IDC_CH_PICK = 2607,
        IDC_CH_DELETE = 1721,
        IDC_CH_LINE = 2606,
        IDC_CH_CLEAR = 1602,
        IDC_CH_GRID = 1150,
    };
    using Done = std::function<void(Object* element, double directionChange, int changed)>;

    explicit CChainEditor(CWnd* parent = nullptr);
    ~CChainEditor() override;

    // Called after the editor is shown.
    void Open(ChainKV* chain, AlignmentKV* alignment, Done done);
    // Appends the name unless it is empty or already in the chain.
    void AddPoint(const CString& name, int refresh);
    // Removes the first entry of that name.
    void RemovePoint(const CString& name);
    // The chain's job points as a new profile of the alignment named name:
    // one PVI per point found, at the chain's start station and then at the
    // running horizontal distance. Null, with nothing made, when the
    // alignment already has a profile of that name.
    ProfAlignKV* CreateProfileFromChain(const CString& name);
    // The first free default name for such a profile.
    CString DefaultProfileName() const;
    CGridCtrl& GetGrid() { return m_grid; }
    // The vertices of a line picked on the map (none: nothing) join the
    // chain; the editor comes back.
    void AddLinePoints(const FigInfo* line);
    // The select-point tool's answer to the point pick.
    static int OnPointPicked(int result, CgPointKV* point);
    // The editor that asks the map for points and lines (null when none).
    static CChainEditor* Instance();

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    void OnOK() override;
    void OnCancel() override;

protected:
    afx_msg void OnPaint();
    afx_msg void OnDeletePoint();
    afx_msg void OnClearAll();
    afx_msg void OnPickPoint();
    afx_msg void OnSelectLine();
    afx_msg void OnListClick(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    void FillList();
    // The chain on the map.
    void DrawSelected(int clearOnly);
    void UpdateButtons();
    void CloseEditor();
    bool HasProfile(const CString& name) const;

    CBtn m_btnPick, m_btnDelete, m_btnLine, m_btnClear;
    CGridCtrl m_grid;
    CGridImageList m_images;
    int m_selectedRow = 0;
    ChainKV* m_backup = nullptr;
    ChainKV* m_chain = nullptr;
    AlignmentKV* m_alignment = nullptr;
    Done m_done;
};
