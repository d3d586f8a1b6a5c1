// The vertical profile editor of a road: the design profile's elements with
// their stations, elevations and grades. Opened by the road settings on the
// road's profile; OK and Cancel hand the result back to them.
#pragma once

#include <functional>

#include "app/mainframe/XGDialog.h"
#include "kits/CGridCtrl.h"

class AlignmentKV;
class ProfAlignKV;

class CProfileEditor : public CXGDialog {
    DECLARE_DYNAMIC(CProfileEditor)
public:
    enum { IDD = 2185 };
    enum : int { IDC_PE_GRID = 1150 };
    // Told on closing: 1 after OK, 0 after Cancel.
    using Done = std::function<void(int ok)>;

    explicit CProfileEditor(CWnd* parent = nullptr);
    ~CProfileEditor() override;

    // Called after the editor is shown.
    void Open(AlignmentKV* alignment, ProfAlignKV* profile, Done done);
    CGridCtrl& GetGrid() { return m_grid; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    void FillGrid();
    void SizeColumns();
    void Close(int ok);

    CGridCtrl m_grid;
    AlignmentKV* m_alignment = nullptr;
    ProfAlignKV* m_profile = nullptr;
    Done m_done;
};
