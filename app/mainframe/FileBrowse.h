// The program's file and folder chooser: a request object the caller fills,
// runs and reads, over the dialog with the device's folder tree, the files of
// the chosen folder and, for saving, a name field.
#pragma once

#include <functional>

#include "app/mainframe/XGDialog.h"
#include "core/CString.h"
#include "framework/commonctrls.h"
#include "ui/CEditEx.h"

constexpr UINT IDD_FILEBROWSE = 2801;
constexpr int IDC_FB_NAME = 2822;
constexpr int IDC_FB_NAME_LABEL = 2823;
constexpr int IDC_FB_TREE = 2824;
constexpr int IDC_FB_LIST = 2825;

// Request flags, combined by OR.
enum : int {
    FB_FOLDER = 1,          // choose a folder
    FB_OPEN = 2,            // open an existing file
    FB_SAVE = 4,            // save: a name may be typed
    FB_ASK_OVERWRITE = 0x10,  // with FB_SAVE: ask before replacing a file
    FB_VIEW = 0x20,         // a third button shows the chosen file as text
    FB_NO_SIZE = 0x100,
    FB_NO_DATE = 0x200,
};

class CFileBrowseKV : public CXGDialog {
    DECLARE_DYNAMIC(CFileBrowseKV)
public:
    explicit CFileBrowseKV(CWnd* pParent = nullptr);
    ~CFileBrowseKV() override;

    void SetFlags(int flags) { m_nFlags = flags; }
    int GetFlags() const { return m_nFlags; }
    // folder: where the tree opens ('/'-separated path).
    void SetFolder(const CString& folder) { m_strFolder = folder; }
    // patterns: comma-separated, such as "*.dxf,*.xml".
    void SetPattern(const CString& patterns) { m_strPatterns = patterns.IsEmpty() ? CString(L"*") : patterns; }
    // name: proposed in the name field when saving ("Site.dxf").
    void SetProposedName(const CString& name) { m_strTyped = name; }
    // Saving: the reason a full path may not be chosen, empty when it may;
    // a refused name is told and the chooser stays open.
    using AcceptCheck = std::function<CString(const CString& path)>;
    void SetAcceptCheck(AcceptCheck check) { m_acceptCheck = std::move(check); }
    CString GetFolder() const { return m_strFolder; }
    CString GetFileName() const { return m_strFileName; }
    CString GetPathName() const { return m_strPath; }
    // The text after the last '.' of the path, lower case; empty without one.
    CString GetFileExt() const;
    void ShowPathMessage();

    // Size text of a file of `bytes` bytes: bytes, KB or MB.
    static CString SizeText(unsigned long long bytes);
    // The name typed for saving with the patterns' extension added when it
    // has none.
    static CString CompleteSaveName(const CString& name, const CString& patterns);
    // 1 when the name holds a character a file name may not have.
    static int HasInvalidChars(const CString& name);

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPaint();
    afx_msg void OnTreeSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnTreeItemExpanding(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnTreeClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnTreeDblClk(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnListClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnListDblClk(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnNameChange();
    afx_msg void OnViewFile();
    DECLARE_MESSAGE_MAP()

private:
    void AddFolders(const CString& path, const CString& pattern, HTREEITEM parent);
    CString GetItemPath(HTREEITEM item) const;
    void FillFileList(const CString& folder, const CString& patterns);
    void EnableAccept(BOOL enable);
    void TakeListSelection();

    CTreeCtrl m_tree;
    CListCtrl m_list;
    CStatic m_nameLabel;
    CEditEx m_nameField;
    CString m_strTyped;
    int m_nFlags = 0;
    CString m_strFolder;
    CString m_strFileName;
    CString m_strPath;
    CString m_strPatterns = L"*";
    CImageList m_images;
    AcceptCheck m_acceptCheck;
    HTREEITEM m_hInitialItem = nullptr;
    HTREEITEM m_hHighlighted = nullptr;
};

class CFileBrowse {
public:
    CFileBrowse();
    virtual ~CFileBrowse();

    void SetTitle(const CString& title);
    void SetHelpFile(const CString& page);
    void SetFlags(int flags);
    // patterns for the program's own dialog; the description is not used.
    void SetFilter(const CString& patterns, const CString& description = CString());
    void SetFilterIndex(int index) { m_nFilterIndex = index; }
    void SetFolder(const CString& folder);
    // The name proposed for saving.
    void SetProposedName(const CString& name);
    // See CFileBrowseKV::SetAcceptCheck.
    void SetAcceptCheck(CFileBrowseKV::AcceptCheck check);
    // 1 when a choice was made, 2 when cancelled.
    int DoModal();
    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFolder() const;
    CString GetFileExt() const;
    // Tells the user the chosen path (text 28544).
    void ShowPathMessage();
    CFileBrowseKV* GetDialog() const { return m_pDialog; }

private:
    CFileBrowseKV* m_pDialog = nullptr;
    CString m_strFilterDescription;
    int m_nFilterIndex = 0;
};
