// The program settings dialog; it opens on the page chosen before it shows.
#pragma once

#include "app/mainframe/XGDialog.h"

class CSettingsDlg : public CXGDialog {
    DECLARE_DYNAMIC(CSettingsDlg)
public:
    explicit CSettingsDlg(CWnd* parent = nullptr);
    ~CSettingsDlg() override;

    // page: index from 0 of the page shown first.
    void SetFirstPage(int page) { m_nFirstPage = page; }
    int GetFirstPage() const { return m_nFirstPage; }

private:
    int m_nFirstPage = 0;
};
