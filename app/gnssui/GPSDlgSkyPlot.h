// The satellites of the connected receiver in three pages of one dialog: a
// polar sky plot by azimuth and elevation, a list with the signal levels, and
// the choice of the satellite systems the receiver tracks.
#pragma once

#include <memory>

#include "app/gnss/G2Data.h"
#include "app/mainframe/XGDialog.h"
#include "kits/CGridCtrl.h"
#include "kits/COptionTree.h"

class CSTScreenBuffer;
class CFont;

class CGPSDlgSkyPlot : public CXGDialog {
    DECLARE_DYNAMIC(CGPSDlgSkyPlot)
public:
    enum { IDD = 2792 };
    enum : int { IDC_GRID = 1150, IDC_TREE = 2578 };
    enum Page { PagePlot = 0, PageList = 1, PageSystems = 2 };

    explicit CGPSDlgSkyPlot(CWnd* parent = nullptr);
    ~CGPSDlgSkyPlot() override;

    void ShowPage(int page);
    int GetPage() const { return m_page; }
    // Asks the receiver for satellites and redraws the page with the new
    // snapshot; the old one stays when none comes.
    void Refresh();
    void FillList();
    void BuildSystemTree();
    // The plot of the dialog's snapshot into dc at rect (client pixels).
    void DrawPlot(CDC* dc, const CRect& rect);
    CGridCtrl& GetGrid() { return m_grid; }
    COptionTree& GetTree() { return m_tree; }
    // The check box of a system code (2, 4, 8, 16, 32); null when absent.
    COptionTreeItemCheckBox* GetSystemItem(int system) const;
    const G2Data& GetData() const { return m_data; }
    int GetSelection() const { return m_selection; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnSystems();
    DECLARE_MESSAGE_MAP()

private:
    void BuildListHeader();
    void ApplyFilter();
    int SelectableSystems() const;

    int m_page = PagePlot;
    int m_previousPage = PagePlot;
    int m_selection = 0;
    COptionTree m_tree;
    COptionTreeItem* m_root = nullptr;
    COptionTreeItemCheckBox* m_systems[5] = {};
    CGridCtrl m_grid;
    G2Data m_data;
    int m_signalMask = 0;
    int m_headerBuilt = 0;
    // The two satellite-state pictures of the list: used in the solution or not.
    CGridImageList m_images;
    int m_imagesMade = 0;
    CRect m_plotRect;
    std::unique_ptr<CSTScreenBuffer> m_background, m_composite;
    int m_backgroundDrawn = 0;
    // The systems the drawn legend names.
    int m_legendMask = -1;
    std::unique_ptr<CFont> m_font;
    int m_fontMade = 0;
};
