// The measurement modes built on lines through measured points: line and
// angle offset (mode 12), line and distance offset (13), two-line
// intersection (11) and the perpendicular point (14). One grid of
// observations, a current row, the measure request and the store; each mode
// adds what it asks for and how its point is computed.
#pragma once

#include "app/mainframe/XGDialog.h"
#include "compute/Pnt.h"
#include "compute/Shot.h"
#include "core/CString.h"
#include "kits/CGridCtrl.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"

#include <vector>

class CLineModeDlg : public CXGDialog {
    DECLARE_DYNAMIC(CLineModeDlg)
public:
    enum : int { IDC_GRID = 1150, IDC_PROMPT = 2653, IDC_STORE = 2624 };
    static constexpr int kMaxRows = 4;

    CLineModeDlg(UINT templateId, int rows, CWnd* pParent = nullptr);

    // The add operation: reset 1 empties every row; an observation fills the
    // current row; with neither the current row steps back so that the next
    // refresh keeps it.
    virtual void ResetShots(const Shot* shot, int reset);
    // 1 when row (0-based) counts for the store.
    virtual int IsRowComplete(int row) const;
    // The mode's point (kOk) or the reason there is none (mmgeo results).
    virtual int ComputePoint(Pnt* out) const = 0;
    void Refresh();
    int GetCurrentRow() const { return m_currentRow; }
    void SetCurrentRow(int row) { m_currentRow = row; }
    int GetRowCount() const { return m_rows; }
    // The raw note of a row: with a distance "...,SD%.4f,--<label>".
    CString RowNote(int row, const CString& label) const;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    // Computes, asks for the point, writes the raw notes and resets; 1 stored.
    int Store();

    Shot m_shots[kMaxRows];
    Pnt m_points[kMaxRows];
    double m_instrumentHeights[kMaxRows] = {0, 0, 0, 0};

protected:
    // Texts of the mode: title, OK, store, help, grid headers (6), row labels.
    struct Texts {
        UINT title, ok, store, headerFirst, rowFirst, hudFirst, noteTitle;
        const wchar_t* help;
    };
    virtual Texts GetTexts() const = 0;
    // The rows' raw notes after the title note.
    virtual void WriteRowNotes() const;
    // The page under the header, in design pixels: the prompt's height, the
    // grid's top and height, and how far the mode's own controls below the
    // grid move down (once per opening) to make room for it.
    struct PageLayout {
        int promptHeight, gridTop, gridHeight, moveDown;
    };
    virtual PageLayout GetPageLayout(int landscape) const;
    // The mode's own controls below the grid.
    virtual std::vector<int> ControlsBelowGrid() const { return {}; }
    // The measure kind the bar uses for the current row.
    virtual int MeasureKindForRow(int row) const;
    void ComputeRowPoint(int row);
    // Markers at the measured line points and the lines between them.
    void DrawMarkers() const;
    static void ClearMarkers();
    void Hud(const CString& text) const;

    afx_msg void OnStore();
    afx_msg void OnPaint();
    afx_msg void OnGridClick(NMHDR* nm, LRESULT* result);
    DECLARE_MESSAGE_MAP()

    int m_rows;
    int m_currentRow = -1;
    int m_resetRow = -1;
    // Set once the first paint of this opening has laid the page out.
    int m_controlsMoved = 0;
    CGridCtrl m_grid;
};

class CLineAngOffsetDlg : public CLineModeDlg {
    DECLARE_DYNAMIC(CLineAngOffsetDlg)
public:
    enum { IDD = 2655 };
    explicit CLineAngOffsetDlg(CWnd* pParent = nullptr) : CLineModeDlg(IDD, 3, pParent) {}
    void ResetShots(const Shot* shot, int reset) override;
    int IsRowComplete(int row) const override;
    int ComputePoint(Pnt* out) const override;

protected:
    Texts GetTexts() const override;
    void WriteRowNotes() const override;
    int MeasureKindForRow(int row) const override;
};

class CLineDistOffsetDlg : public CLineModeDlg {
    DECLARE_DYNAMIC(CLineDistOffsetDlg)
public:
    enum { IDD = 2654 };
    enum : int { IDC_ALONG = 746, IDC_ACROSS = 745, IDC_VERTICAL = 1284, IDC_ALONG_SIGN = 1153,
                 IDC_ACROSS_SIGN = 1152, IDC_VERTICAL_SIGN = 1151 };
    explicit CLineDistOffsetDlg(CWnd* pParent = nullptr) : CLineModeDlg(IDD, 2, pParent) {}
    void ResetShots(const Shot* shot, int reset) override;
    int ComputePoint(Pnt* out) const override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    // Magnitudes (display length unit) and factors +1 / -1.
    double m_along = 0.0, m_across = 0.0, m_vertical = 0.0;
    double m_alongFactor = 1.0, m_acrossFactor = 1.0, m_verticalFactor = 1.0;

protected:
    Texts GetTexts() const override;
    void WriteRowNotes() const override;
    PageLayout GetPageLayout(int landscape) const override;
    std::vector<int> ControlsBelowGrid() const override;
    void DoDataExchange(CDataExchange* pDX) override;
    void ShowOffsets();
    afx_msg void OnKillFocusAlong();
    afx_msg void OnKillFocusAcross();
    afx_msg void OnKillFocusVertical();
    afx_msg void OnToggleAlong();
    afx_msg void OnToggleAcross();
    afx_msg void OnToggleVertical();
    DECLARE_MESSAGE_MAP()

private:
    // The size typed in field id into value (an empty field reads as 0);
    // false when it does not read: refused in its field, value kept.
    bool Evaluate(int id, double* value);
    CString m_strAlong, m_strAcross, m_strVertical;
    CEditEx m_editAlong, m_editAcross, m_editVertical;
    CBtn m_btnAlong, m_btnAcross, m_btnVertical;
};

class CLineIntersectDlg : public CLineModeDlg {
    DECLARE_DYNAMIC(CLineIntersectDlg)
public:
    enum { IDD = 2652 };
    explicit CLineIntersectDlg(CWnd* pParent = nullptr) : CLineModeDlg(IDD, 4, pParent) {}
    void AddShot(const Shot* shot, int reset) { ResetShots(shot, reset); }
    int ComputePoint(Pnt* out) const override;

protected:
    Texts GetTexts() const override;
    void WriteRowNotes() const override;
    PageLayout GetPageLayout(int landscape) const override;
};

class CLinePerpPntDlg : public CLineModeDlg {
    DECLARE_DYNAMIC(CLinePerpPntDlg)
public:
    enum { IDD = 2656 };
    enum : int { IDC_POINT_ID = 2654, IDC_PICK = 1151 };
    explicit CLinePerpPntDlg(CWnd* pParent = nullptr) : CLineModeDlg(IDD, 3, pParent) {}
    // As the other line modes, and a picked point (no observation) becomes row 3.
    void ResetShots(const Shot* shot, const Pnt* picked, int reset);
    void ResetShots(const Shot* shot, int reset) override { ResetShots(shot, nullptr, reset); }
    int IsRowComplete(int row) const override;
    int ComputePoint(Pnt* out) const override;
    // Row 3 from the point store by its identifier (not found: row 3 emptied).
    void LookUpPointId(const CString& id);
    BOOL OnInitDialog() override;

protected:
    Texts GetTexts() const override;
    void WriteRowNotes() const override;
    PageLayout GetPageLayout(int landscape) const override;
    std::vector<int> ControlsBelowGrid() const override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnKillFocusPointId();
    afx_msg void OnPickPoint();
    DECLARE_MESSAGE_MAP()

private:
    CString m_strPointId;
    CEditEx m_editPointId;
    CBtn m_btnPick;
};
