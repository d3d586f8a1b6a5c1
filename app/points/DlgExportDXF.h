// The DXF export: what goes into the drawing (points, linework, contours,
// point labels each on a layer of its own), the output file, and the
// options kept for next time.
#pragma once

#include "app/mainframe/XGDialog.h"
#include "core/CString.h"
#include "ui/CEditEx.h"

class CDlgExportDXF : public CXGDialog {
    DECLARE_DYNAMIC(CDlgExportDXF)
public:
    enum { IDD = 3342 };
    enum : int {
        IDC_DX_POINTS = 1418,
        IDC_DX_LINES = 1407,
        IDC_DX_CONTOURS = 1402,
        IDC_DX_ID = 1419,
        IDC_DX_ID_LAYER = 1282,
        IDC_DX_DESC = 1422,
        IDC_DX_DESC_LAYER = 1286,
        IDC_DX_NOTE = 1421,
        IDC_DX_NOTE_LAYER = 758,
        IDC_DX_ELEV = 1420,
        IDC_DX_ELEV_LAYER = 1284,
        IDC_DX_TEXT_HEIGHT = 2659,
        IDC_DX_TEXT_HEIGHT_LABEL = 1515,
    };
    static constexpr int kMaxText = 256;

    explicit CDlgExportDXF(CWnd* pParent = nullptr);
    ~CDlgExportDXF() override;

    void SetFolder(const CString& folder) { m_strFolder = folder; }
    CString GetFolder() const { return m_strFolder; }

    int m_points = 1, m_lines = 1, m_contours = 1;
    int m_id = 0, m_desc = 0, m_note = 0, m_elev = 0;
    CString m_idLayer, m_descLayer, m_noteLayer, m_elevLayer, m_textHeight;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void UpdateControls();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnOptionChanged();
    afx_msg void OnKillFocusTextHeight();
    DECLARE_MESSAGE_MAP()

private:
    // The text height typed, when the field is in use; refused in its field
    // (false) when it is not a number above 0.
    bool ReadTextHeight(double* height);
    CEditEx m_edits[5];
    CString m_strFolder;
};
