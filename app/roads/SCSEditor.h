// The spiral-curve-spiral editor: an entering spiral, a circular curve and an
// exiting spiral defined together from the rotation, the two spiral lengths,
// the common radius and the curve length, each element starting where the
// one before ends. Works on working copies: OK copies them into the three
// elements, Cancel discards them.
#pragma once

#include <functional>

#include "app/mainframe/XGDialog.h"
#include "kits/CGridCtrl.h"

class AlignmentKV;
class CurveKV;
class SpiralKV;

class CSCSEditor : public CXGDialog {
    DECLARE_DYNAMIC(CSCSEditor)
public:
    enum { IDD = 2583 };
    enum : int { IDC_SCS_GRID = 1150 };
    enum Row {
        RowRotation = 0,
        RowSpiralInLength,
        RowSpiralOutLength,
        RowRadius,
        RowCurveLength,
        RowInStation,
        RowInNorthing,
        RowInEasting,
        RowInDirection,
        RowCurveStation,
        RowCurveNorthing,
        RowCurveEasting,
        RowOutStation,
        RowOutNorthing,
        RowOutEasting,
        RowEndStation,
        RowEndNorthing,
        RowEndEasting,
        RowEndDirection,
        RowCount
    };
    // Told on closing: 1 after OK, 0 after Cancel.
    using Done = std::function<void(int ok)>;

    explicit CSCSEditor(CWnd* parent = nullptr);
    ~CSCSEditor() override;

    // Called after the editor is shown. Nothing without a curve.
    void Open(SpiralKV* spiralIn, CurveKV* curve, SpiralKV* spiralOut, const AlignmentKV* alignment, Done done);
    // The end of editing a value cell (rows 0 to 4); a refused entry keeps
    // the value. 1 when applied.
    int ApplyEntry(int row, const CString& text);
    SpiralKV* WorkingIn() const { return m_workIn; }
    CurveKV* WorkingCurve() const { return m_workCurve; }
    SpiralKV* WorkingOut() const { return m_workOut; }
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
    // Chains the three computations. 1 all computed; 0 with *zero 1 while a
    // length or the radius is still zero; 0 with *zero 0 for a group that
    // cannot be.
    int Compute(int* zero);
    void FillGrid(int report);
    // The working group on the map with its four markers.
    void DrawSelected(int clearOnly);
    CString ValueText(int row) const;
    void CloseEditor(int ok);
    void DeleteCopies();

    CGridCtrl m_grid;
    SpiralKV *m_spiralIn = nullptr, *m_spiralOut = nullptr;
    CurveKV* m_curve = nullptr;
    SpiralKV *m_workIn = nullptr, *m_workOut = nullptr;
    CurveKV* m_workCurve = nullptr;
    Done m_done;
    // The road the element belongs to, whose station equations the
    // stations shown pass through; none for an element on its own.
    const AlignmentKV* m_alignment = nullptr;
};
