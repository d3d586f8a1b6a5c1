// The spiral element editor: the surveyor sets the rotation, the start and
// end radius (one of them infinite) and the length of a clothoid of a
// horizontal alignment; its deflection, end and PI are computed at once on a
// working copy. OK keeps the result (refused while it does not compute),
// Cancel leaves the element as it was.
#pragma once

#include <functional>

#include "app/mainframe/XGDialog.h"
#include "kits/CGridCtrl.h"

class AlignmentKV;
class Object;
class SpiralKV;

class CSpiralEditor : public CXGDialog {
    DECLARE_DYNAMIC(CSpiralEditor)
public:
    enum { IDD = 2181 };
    enum : int { IDC_SE_GRID = 1150 };
    enum Row {
        RowRotation = 0,
        RowRadiusStart,
        RowRadiusEnd,
        RowLength,
        RowTheta,
        RowStartStation,
        RowStartNorthing,
        RowStartEasting,
        RowStartDirection,
        RowEndStation,
        RowEndNorthing,
        RowEndEasting,
        RowEndDirection,
        RowPINorthing,
        RowPIEasting,
        RowCount
    };
    using Done = std::function<void(Object* element, double directionChange, int changed)>;

    explicit CSpiralEditor(CWnd* parent = nullptr);
    ~CSpiralEditor() override;

    // Called after the editor is shown. Nothing without a spiral.
    void Open(SpiralKV* spiral, AlignmentKV* alignment, Done done);
    // The end of editing a value cell (rows 0 to 3). A text the evaluator
    // refuses leaves the value. 1 when applied.
    int ApplyEntry(int row, const CString& text);
    SpiralKV* Working() const { return m_work; }
    CString ValueText(int row) const;
    CGridCtrl& GetGrid() { return m_grid; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

protected:
    afx_msg void OnPaint();
    afx_msg void OnGridClick(NMHDR* header, LRESULT* result);
    afx_msg void OnGridEndEdit(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    // Computes the working copy; 1 when it computed. With report 1 a spiral
    // that cannot be computed is told.
    int Compute(int report);
    void FillGrid(int report);
    // The working copy on the map with its start and end markers.
    void DrawSelected(int clearOnly);
    void CloseEditor(int changed);

    CGridCtrl m_grid;
    SpiralKV* m_spiral = nullptr;
    // The road the element belongs to, whose station equations the
    // stations shown pass through; none for an element on its own.
    const AlignmentKV* m_alignment = nullptr;
    SpiralKV* m_work = nullptr;
    Done m_done;
};
