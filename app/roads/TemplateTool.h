// The road template editor: the zones of each side of the road's template
// with their widths and slopes. Opened by the road settings on the road's
// template; OK and Cancel hand the result back to them.
#pragma once

#include <functional>

#include "app/mainframe/XGDialog.h"
#include "kits/CGridCtrl.h"

class AlignmentKV;

class CTemplateTool : public CXGDialog {
    DECLARE_DYNAMIC(CTemplateTool)
public:
    enum { IDD = 2111 };
    enum : int { IDC_TT_GRID = 1150 };
    // Told on closing: 1 after OK, 0 after Cancel.
    using Done = std::function<void(int ok)>;

    explicit CTemplateTool(CWnd* parent = nullptr);
    ~CTemplateTool() override;

    // Called after the editor is shown: the road's template.
    void Open(AlignmentKV* alignment, Done done);
    CGridCtrl& GetGrid() { return m_grid; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    void FillGrid();
    void Close(int ok);

    CGridCtrl m_grid;
    AlignmentKV* m_alignment = nullptr;
    Done m_done;
};
