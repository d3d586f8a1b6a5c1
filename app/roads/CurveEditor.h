// The curve editor and curve calculator: the surveyor picks one of fifteen
// ways of defining a circular curve, types the parts it needs into a value
// grid (or a job point's name, or picks the point) and sees the solved
// curve. As the alignment editor's curve editor OK writes the solved curve
// into the alignment (refused while it does not solve); Cancel leaves the
// alignment's curve untouched. As the calculator OK stores the curve's end
// point and the third button its centre point, both as new job points;
// Close returns to the menu.
#pragma once

#include <functional>

#include "app/mainframe/XGDialog.h"
#include "app/mapview/NDCControl.h"
#include "app/roads/CurveCalcLogic.h"
#include "framework/controls.h"
#include "kits/CGridCtrl.h"

class CgPointKV;
class AlignmentKV;
class CurveKV;
class Object;
class Pnt;

class CCurveEditor : public CXGDialog {
    DECLARE_DYNAMIC(CCurveEditor)
public:
    enum { IDD = 2179 };
    enum : int { IDC_CE_METHOD = 2605, IDC_CE_GRID = 1150, IDC_CE_PREVIEW = 2611 };
    using Done = std::function<void(Object* element, double directionChange, int changed)>;

    explicit CCurveEditor(CWnd* parent = nullptr);
    ~CCurveEditor() override;

    // Called after the editor is shown: the alignment's curve with the
    // opener's completion and the alignment, or no curve and no completion
    // for the calculator.
    void Open(CurveKV* curve, Done done, const AlignmentKV* alignment = nullptr);
    // The end of editing a value cell: the text read for the row and the
    // curve solved again. 0 when the row is not editable or the text is
    // refused (the value stays).
    int ApplyEntry(int row, const CString& text);
    // Chooses the way of defining the curve by its calc method.
    void ChooseMethod(unsigned method);
    CString ValueText(int row) const;
    CurveCalcLogic& Logic() { return m_logic; }
    // The select-point tool's answer to a centre, start or end pick: the editor comes back.
    static void OnMapPick(int result, CgPointKV* point);
    int GetPickRow() const { return m_pickRow; }
    CGridCtrl& GetGrid() { return m_grid; }
    CNDCControl& GetPreview() { return m_preview; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

protected:
    afx_msg void OnPaint();
    afx_msg void OnMethodChanged();
    afx_msg void OnGridClick(NMHDR* header, LRESULT* result);
    afx_msg void OnGridEndEdit(NMHDR* header, LRESULT* result);
    afx_msg void OnStoreCentre();
    DECLARE_MESSAGE_MAP()

private:
    // Title and bottom buttons of the use: editor (OK, Cancel) or
    // calculator (store end, store centre, close).
    void ApplyUse();
    // A typed name of a job point for the centre, start or end point; an
    // unknown name is told and cleared.
    int ApplyPointName(int row, const CString& name);
    // Offers the solved point to the point store dialog as a new calculated
    // point and logs it; 1 when stored.
    int StorePoint(const Pnt& solved);
    // Solves and writes the cells; with report 1 a curve that does not
    // solve is told, unless it has no radius yet (or one of exactly 0).
    void FillGrid(int report);
    void SizeColumns();
    // The working curve on the map, with lines from its centre to its ends
    // and marks at its ends, and in the editor's own preview below the
    // grid (the editor covers the map); clearOnly 1 takes them away.
    void DrawPreview(int clearOnly);
    void Close(double change, int changed);

    CComboBox m_method;
    CGridCtrl m_grid;
    CNDCControl m_preview;
    CurveCalcLogic m_logic;
    int m_pickRow = -1;
    Done m_done;
    // The road the element belongs to, whose station equations the
    // stations shown pass through; none for an element on its own.
    const AlignmentKV* m_alignment = nullptr;
    int m_withOwner = 0;
};
