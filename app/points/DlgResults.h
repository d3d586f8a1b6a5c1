// A read-only, fixed-pitch view of a text file with its end in view: the
// COGO history and files the file browser shows.
#pragma once

#include "app/mainframe/XGDialog.h"
#include "core/CString.h"
#include "ui/CEditEx.h"

class CDlgResults : public CXGDialog {
    DECLARE_DYNAMIC(CDlgResults)
public:
    enum { IDD = 170 };
    enum : int { IDC_RESULTS_TEXT = 1015 };
    // Characters the view holds; a longer text shows its end after a marker.
    static constexpr int kMaxShown = 64512;

    explicit CDlgResults(CWnd* pParent = nullptr, UINT nIDTemplate = IDD);
    ~CDlgResults() override;

    void SetFile(const CString& path) { m_strFile = path; }
    void SetFileName(const CString& path) { SetFile(path); }
    CString GetFile() const { return m_strFile; }
    // What the view shows once it is open.
    CString GetShownText() const { return m_strShown; }

    // The file's text as the view reads it (8-bit characters of the system
    // code page), its last tailBytes only when that is above 0; empty for a
    // missing file.
    static CString ReadFileText(const CString& path, long tailBytes = 0);
    // The text cut to the view's size, behind the marker when it was cut.
    static CString ShownText(const CString& text);

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()

private:
    CEditEx m_edit;
    CString m_strText;
    CString m_strShown;
    CString m_strFile;
};
