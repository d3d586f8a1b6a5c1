// The line element editor: the start of a line of a horizontal alignment is
// shown, its direction and length, end coordinates, end station or end point
// are entered in a value grid and applied at once. OK keeps the line, Cancel
// puts it back as it was opened; either tells the opener how its start
// direction changed so the elements behind it follow.
#pragma once

#include <functional>

#include "app/mainframe/XGDialog.h"
#include "kits/CGridCtrl.h"

class AlignmentKV;
class LineKV;
class Object;
class CgPointKV;

class CLineEditor : public CXGDialog {
    DECLARE_DYNAMIC(CLineEditor)
public:
    enum { IDD = 2177 };
    enum : int { IDC_LE_GRID = 1150 };
    enum Row {
        RowStartStation = 0,
        RowStartPoint,
        RowStartNorthing,
        RowStartEasting,
        RowDirection,
        RowLength,
        RowEndNorthing,
        RowEndEasting,
        RowEndStation,
        RowEndPoint,
        RowCount
    };
    // What the opener is told on closing: the line, its start-direction
    // change (degrees, new less old) and 1 when the elements behind it must
    // follow.
    using Done = std::function<void(Object* element, double directionChange, int changed)>;

    explicit CLineEditor(CWnd* parent = nullptr);
    ~CLineEditor() override;

    // Called after the editor is shown. Nothing without a line.
    void Open(LineKV* line, AlignmentKV* alignment, Done done);
    // The end of editing a value cell: the entry applied to the line. A
    // text the evaluators refuse changes nothing. 1 when applied.
    int ApplyEntry(int row, const CString& text);
    // The value cell's text as the grid shows it.
    CString ValueText(int row);
    LineKV* Line() const { return m_line; }
    CGridCtrl& GetGrid() { return m_grid; }
    // The select-point tool's answer to the end point pick: the editor comes back.
    static void OnMapPick(int result, CgPointKV* point);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

protected:
    afx_msg void OnPaint();
    afx_msg void OnGridClick(NMHDR* header, LRESULT* result);
    afx_msg void OnGridEndEdit(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    void FillGrid();
    void Close();

    CGridCtrl m_grid;
    LineKV* m_line = nullptr;
    LineKV* m_backup = nullptr;
    // The road the element belongs to, whose station equations the
    // stations shown pass through; none for an element on its own.
    const AlignmentKV* m_alignment = nullptr;
    Done m_done;
};
