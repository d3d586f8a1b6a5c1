// The template zone editor: one zone of a road template with its own values
// (read-only) and the records that change its slope, width and cut and fill
// slopes over ranges of stations. Opened from the template editor, which it
// hides; OK keeps the changes, Cancel puts the records back as they were.
#pragma once

#include <memory>

#include "app/mainframe/XGDialog.h"
#include "kits/CGridCtrl.h"
#include "ui/CBtn.h"

class CTemplateTool;
class Zone;

class CZoneEditorDlg : public CXGDialog {
    DECLARE_DYNAMIC(CZoneEditorDlg)
public:
    enum { IDD = 2628 };
    enum : int {
        IDC_ZE_GRID = 1150,
        IDC_ZE_SLOPES = 2618,
        IDC_ZE_WIDTHS = 2619,
        IDC_ZE_CUTFILL = 1610,
        IDC_ZE_ADD = 2587,
        IDC_ZE_DELETE = 1721,
        IDC_ZE_DELETE_ALL = 1602,
    };
    enum Mode { ModeZone = 0, ModeSlopes = 1, ModeWidths = 2, ModeCutFill = 3 };

    explicit CZoneEditorDlg(CWnd* parent = nullptr);
    ~CZoneEditorDlg() override;

    // Called after the editor is shown; takes the copy Cancel goes back to.
    void Open(Zone* zone, CTemplateTool* owner);
    CGridCtrl& GetGrid() { return m_grid; }
    int GetMode() const { return m_mode; }
    int GetSelected() const { return m_selected; }
    Zone* GetZone() const { return m_zone; }

    // What the end of a cell edit does with the text left in the cell.
    void ApplyCell(int row, int col, const CString& text);
    void ClickCell(int row, int col);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

protected:
    afx_msg void OnPaint();
    afx_msg void OnSlopes();
    afx_msg void OnWidths();
    afx_msg void OnCutFill();
    afx_msg void OnAdd();
    afx_msg void OnDelete();
    afx_msg void OnDeleteAll();
    afx_msg void OnGridClick(NMHDR* header, LRESULT* result);
    afx_msg void OnGridEndEdit(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    // The equated station shown for a zone's internal one, and the internal
    // station kept for one typed (as they are without a road).
    double Shown(double internal) const;
    double Stored(double station) const;
    void SwitchMode(int mode);
    void FillGrid();
    void UpdateButtons();
    int RecordCount(int mode) const;
    void Close();
    void Layout();

    CBtn m_btnSlopes, m_btnWidths, m_btnCutFill, m_btnAdd, m_btnDelete, m_btnDeleteAll;
    CTemplateTool* m_owner = nullptr;
    int m_mode = ModeZone;
    int m_selected = -1;
    std::unique_ptr<Zone> m_backup;
    Zone* m_zone = nullptr;
    CGridCtrl m_grid;
};
