// The raw-data editor: the project's raw-data log shown line by line in a
// list, the selected line in the box above it; a line can be corrected, an
// instrument-height record or a note inserted, and the project re-processed
// from the corrected log. Every accepted change rewrites the log after a
// numbered backup copy.
#pragma once

#include <vector>

#include "app/mainframe/XGDialog.h"
#include "app/mapview/NDCControl.h"
#include "core/CString.h"
#include "kits/CGridCtrl.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"

constexpr UINT IDD_RAWEDITOR = 3415;
constexpr int IDC_RAWEDITOR_LIST = 1150;
constexpr int IDC_RAWEDITOR_LINE = 2023;
constexpr int IDC_RAWEDITOR_ACCEPT = 1601;
constexpr int IDC_RAWEDITOR_CANCEL_EDIT = 2384;
constexpr int IDC_RAWEDITOR_EDIT_LINE = 1015;
constexpr int IDC_RAWEDITOR_HEIGHTS = 1017;
constexpr int IDC_RAWEDITOR_INSERT_NOTE = 2714;
constexpr int IDC_RAWEDITOR_APPEND_NOTE = 2715;
constexpr int IDC_RAWEDITOR_PREVIEW = 2611;

class CRawToolbar : public CXGDialog {
    DECLARE_DYNAMIC(CRawToolbar)
public:
    // A line longer than this is shown cut (characters).
    static constexpr int kMaxShown = 256;
    // What opened the edit box.
    enum EditMode { kNotEditing = 0, kEditLine, kInsertHeights, kInsertNote, kAppendNote };

    CRawToolbar();
    ~CRawToolbar() override;

    // Fills the list from the application's raw-data log, selects the last
    // line and shows it.
    void LoadLines();
    // One line as the log reader hands it over, line ends dropped.
    void AddLine(const CString& line);
    int GetLineCount() const { return static_cast<int>(m_lines.size()); }
    // Empty past the end.
    CString GetLine(int index) const;
    // The line as held (index within the lines), without a copy.
    const CString& GetLineRef(int index) const { return m_lines[static_cast<size_t>(index)]; }

    int GetEditMode() const { return m_mode; }
    // 1 after an edited record or an inserted height record was saved and
    // the project was not re-processed since.
    int GetModified() const { return m_modified; }
    int GetMapShown() const { return m_mapShown; }
    int GetTargetLine() const { return m_targetLine; }

    BOOL OnInitDialog() override;
    // The first bottom button switches between the list and the map layout.
    void OnOK() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnListClick(NMHDR* notify, LRESULT* result);
    afx_msg void OnAccept();
    afx_msg void OnCancelEdit();
    afx_msg void OnEditLine();
    afx_msg void OnInsertHeights();
    afx_msg void OnInsertNote();
    afx_msg void OnAppendNote();
    afx_msg void OnReprocess();
    afx_msg void OnLineUpdate();
    afx_msg void OnPaint();
    // A double tap on the map preview opens the map in the editor's place.
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    static BOOL CellText(GV_DISPINFO* info, LPARAM self);
    void ShowSelectedLine();
    // Draws on the map the station, backsight and foresight of a line and
    // centres the preview on what it observed.
    void ShowLineOnPreview(int row);
    // Takes the preview's markers, rays and orientation off the map.
    void ClearPreview();
    // The single selected row, -1 when none or several.
    int SelectedRow() const;
    void StartEdit(EditMode mode, const CString& text, const CString& label);
    void EndEdit();
    void UpdateButtonState();
    void Relayout();
    void SetRowCount();

    CString m_strLine;
    CEditEx m_edit;
    CGridCtrl m_grid;
    CBtn m_accept;
    CBtn m_cancelEdit;
    CBtn m_editLine;
    CBtn m_heights;
    CBtn m_insertNote;
    CBtn m_appendNote;
    // The small map of what the shown line observed.
    CNDCControl m_preview;
    std::vector<CString> m_lines;
    // The note kept with an edit: it goes in above the edited line or the
    // inserted height record.
    CString m_label;
    CString m_savedNextPoint;
    EditMode m_mode = kNotEditing;
    int m_modified = 0;
    int m_targetLine = -1;
    int m_mapShown = 0;
    int m_relayout = 1;
    int m_firstView = 0;
    int m_loaded = 0;
    int m_initialised = 0;
};
