// The coordinate-system choice: the project's system out of the user list of
// keys and its geoid, kept as the defaults for new projects when asked, and
// made the application's own by ApplySelection.
#pragma once

#include <vector>

#include "app/mainframe/XGDialog.h"
#include "core/CString.h"
#include "framework/controls.h"
#include "ui/CBtn.h"

class CSurveyUtility;

class CGeoSelectDlg : public CXGDialog {
    DECLARE_DYNAMIC(CGeoSelectDlg)
public:
    enum { IDD = 2790, IDD_LANDSCAPE = 2791 };

    explicit CGeoSelectDlg(CWnd* parent = nullptr);
    ~CGeoSelectDlg() override;

    // mode 1 may be cancelled, 0 asks for a choice (message says why); list
    // null: the application's user list.
    void Init(int mode, const CString& message, const std::vector<CString>* list, const CString& key,
              const CString& geoid);
    // The offered keys (list emptied first), key and geoid; 0 when an output
    // is missing.
    int GetSelection(std::vector<CString>* list, CString* key, CString* geoid) const;
    // The list, key and geoid become the application's and the raw-data log
    // records the system; the program settings are written.
    void ApplySelection();
    // The choice offered on the application's list, system and geoid (it
    // may be cancelled) and applied on OK; 1 when applied.
    static int ChooseForApplication(CWnd* parent = nullptr);

    const std::vector<CString>& GetOfferedKeys() const { return m_offered; }
    // User-defined systems deleted in the list editor, deleted from the
    // dictionaries only when the choice is applied.
    const std::vector<CString>& GetRemovedKeys() const { return m_removed; }
    int GetUserSystemsChanged() const { return m_userSystemsChanged; }
    const CString& GetKey() const { return m_key; }
    const CString& GetGeoid() const { return m_geoid; }
    // The units of the project being created, whose length unit the chosen
    // system's is compared with (not owned; null: the open project's).
    void SetProjectUnits(const CSurveyUtility* units) { m_projectUnits = units; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnSystemChanged();
    afx_msg void OnGeoidChanged();
    afx_msg void OnSetDefault();
    afx_msg void OnDetails();
    afx_msg void OnEditList();
    DECLARE_MESSAGE_MAP()

private:
    void Refresh();
    // Offers to turn the map display for a south-oriented system, or back
    // to normal for any other.
    void CheckOrientation();
    // Tells the surveyor when the chosen system's grid counts in another
    // unit than the project (nothing changes the project's unit).
    void TellUnitDifference();

    CComboBox m_geoidList;
    CComboBox m_systemList;
    CString m_description;
    CString m_key;
    CString m_geoid;
    int m_mode = 1;
    std::vector<CString> m_offered;
    std::vector<CString> m_removed;
    CBtn m_btnDetails, m_btnEditList;
    CString m_message;
    int m_userSystemsChanged = 0;
    const CSurveyUtility* m_projectUnits = nullptr;
};
